// Mini game commands: the penguins' spin game and money-luck guess, Rudivoz's point ladder, the star
// sign and blood type compatibility score, the jigsaw piece hunt, the question records of a talk, the
// star panel choice by weekday, the treasure search levels and the colour therapy.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/events/bixSagashi.h"
#include "game/field/qujChara.h"
#include "game/field/qujMap.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/menu/hobiProfileWin.h"
#include "game/menu/hobiTreasureWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "game/state/kmFortune.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"
#include "gxo/kmGameImport.h"

namespace {

// These commands run small games step by step for the script: a command returns pc to be called
// again, or pc + 1 when its step is done. Inputs and results pass through the record E, whose work
// fields change meaning from game to game, so the script has to read a result before another
// command reuses the field. The spin game also keeps its mark sprites in gOXSprite, and the colour
// therapy keeps its state in gTherapy across four rounds, with a wait command after each. Win and
// loss counts, puzzle progress and point totals go to the saved data through their own functions.
constexpr uint32_t kCircle = 0x200, kCross = 0x400;

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

int32_t Random() { return voraWorld().random(); }

// ---- Spin game

int32_t gOXSprite[3] = {-1, -1, -1};

// The two markers of the NPC now spinning (the hidden effect objects of models 434 and 436).
void Markers(const K5WVector& pos, const K5WVector* rot, bool show) {
  const VoraWorld& w = voraWorld();
  const int32_t marker[2] = {kmvoraNPCGetExtraObject(434), kmvoraNPCGetExtraObject(436)};
  for (int32_t i = 0; i < 2; i++) {
    // A model without an object gives a negative id and is skipped, so the game also runs without
    // the markers.
    if (marker[i] < 0) continue;
    w.objectSetPos(marker[i], &pos);
    if (show) w.objectSetVisible(marker[i], 1);
  }
  // Only the second marker, model 436, turns with the NPC; the first one just follows the
  // position.
  if (rot != nullptr && marker[1] >= 0) w.objectSetRot(marker[1], rot);
}
void HideMarkers() {
  for (int32_t model : {434, 436}) {
    const int32_t id = kmvoraNPCGetExtraObject(model);
    if (id >= 0) voraWorld().objectSetVisible(id, 0);
  }
}

int32_t SpinSlot(int32_t npc) { return npc == 0 ? E.iNPCChrID : npc == 1 ? E.iNPC2ChrID : E.iNPC3ChrID; }

// Turn per frame in radians, with the row from work_flag and the column from the NPC. The first
// row is 3, 6 and 12 degrees, the last 15, 18 and 21, so later NPCs and higher rows spin faster.
constexpr float kSpin[3][3] = {
    {0.0523599f, 0.1047198f, 0.2094395f}, {0.1570796f, 0.2094395f, 0.2617994f}, {0.2617994f, 0.3141593f, 0.3665192f}};

// Shared by the spin game and the money-luck guess, so both raise the same win count and event
// flag.
void CountWin() {
  kmvoraSetEventFlag(29);
  kmvoraIncPentagonWinNum();
  kmwemIncGambleWin();
}

// ---- Compatibility

constexpr uint8_t kSignScore[12][12] = {
    {60, 40, 80, 20, 90, 40, 90, 20, 90, 30, 80, 40},  {40, 90, 30, 70, 30, 90, 20, 90, 30, 100, 20, 90},
    {80, 30, 50, 20, 70, 20, 80, 30, 70, 20, 70, 40},  {20, 70, 20, 90, 30, 80, 40, 90, 20, 80, 10, 100},
    {90, 30, 70, 30, 60, 30, 90, 30, 100, 10, 90, 30}, {40, 90, 20, 80, 30, 80, 20, 80, 10, 80, 20, 90},
    {90, 20, 80, 40, 90, 20, 70, 20, 70, 20, 80, 20},  {20, 90, 30, 90, 30, 80, 20, 80, 10, 80, 40, 100},
    {90, 30, 70, 20, 100, 10, 70, 10, 80, 40, 90, 20}, {30, 100, 20, 80, 10, 80, 20, 80, 40, 100, 30, 80},
    {80, 20, 70, 10, 90, 20, 80, 40, 90, 30, 100, 10}, {40, 90, 40, 100, 30, 90, 20, 100, 20, 80, 10, 100},
};
// Indexed by the two blood types in the order voraRandomBloodType returns them. The highest value
// is 90, which with the sign table's 100 gives the 190 that Score divides by.
constexpr uint8_t kBloodScore[4][4] = {{90, 30, 70, 50}, {30, 90, 30, 70}, {70, 30, 90, 50}, {50, 70, 50, 90}};

int32_t Sign(int32_t s) { return s >= 0 && s < 12 ? s : 0; }
// A value outside 0 to 3 is replaced by a random type, so two calls with the same bad value can
// differ. Callers that store the result keep one draw for the later score.
int32_t Blood(int32_t b) { return b >= 0 && b < 4 ? b : voraRandomBloodType(); }

void EnteredPerson(int32_t* sign, int32_t* blood) {
  int32_t year, month, day;
  // The year is fetched because the input returns it, but the sign depends on month and day alone.
  kmhobiGetBirthdayInput(&year, &month, &day);
  *sign = kmHoroscopeSignOfDay(uint32_t(month), uint32_t(day));
  *blood = Blood(kmhobiGetBloodInput());
}

void Score() {
  const int32_t z = kSignScore[Sign(E.iAffinitySign1)][Sign(E.iAffinitySign2)];
  const int32_t b = kBloodScore[Blood(E.iAffinityBlood1)][Blood(E.iAffinityBlood2)];
  // Scales the sum so that 190 becomes 100, then rounds down. Signs 0 and 0 with blood types 0 and
  // 0 give 60 + 90 = 150, which is 78.9 and so 78.
  const double res = double(z + b) * 100.0 / 190.0;
  E.work_common = E.work_num = int32_t(std::floor(res));
  voraDebugPrintf("res = %f\n", res);
  voraDebugPrintf("work_num = %d\n", E.work_num);
}

// ---- Star panel choice

const char* const kPanelLists[7] = {
    "天秤座<n>わし座<n>ペガサス座<n>白鳥座<n>やめる",
    "牡羊座<n>さそり座<n>オリオン座<n>やめる",
    "牡牛座<n>射手座<n>こぐま座<n>やめる",
    "双子座<n>山羊座<n>おおぐま座<n>やめる",
    "蟹座<n>水瓶座<n>南十字星<n>こいぬ座<n>やめる",
    "獅子座<n>魚座<n>カシオペア座<n>一角獣座<n>やめる",
    "乙女座<n>こと座<n>アンドロメダ座<n>うさぎ座<n>やめる",
};
// Panel number for each row of the weekday's list, in the same order as kPanelLists. The -1 after
// the last panel is the quit row, and further -1 entries only fill the array, so both tables must
// be changed together.
constexpr int8_t kPanelRows[7][5] = {{7, 14, 21, 25, -1}, {1, 8, 15, -1, -1},  {2, 9, 16, -1, -1}, {3, 10, 17, -1, -1},
                                     {4, 11, 18, 22, -1}, {5, 12, 19, 23, -1}, {6, 13, 20, 24, -1}};

// ---- Colour therapy

constexpr int32_t kGroup[3][4] = {{3, 2, 1, 8}, {5, 4, 6, 7}, {0, 10, 11, 9}};
// Splits each row of kGroup into two halves: group g owns pairs 2 * g and 2 * g + 1. Rounds 3 and
// 4 rely on this order.
constexpr int32_t kPair[6][2] = {{3, 2}, {1, 8}, {5, 4}, {6, 7}, {0, 10}, {11, 9}};
// The state carried from one round to the next. The meaning of type changes on the way: in rounds
// 1 and 2 it names the two groups shown, in round 3 the chosen group, in round 4 a row of kPair.
struct Therapy {
  int32_t type;
  // The two colours on the screen, from which the wait command turns the chosen row into a colour.
  int32_t pair[2];
  int32_t a, b, c;
  // One colour drawn from each row of kPair, used in round 3.
  int32_t pick[6];
};
Therapy gTherapy;
const char kTherapyText[] = "直感で下の２色から<n>気に入った色を選んでください。";

int32_t Show(int32_t pc, int32_t c0, int32_t c1) {
  // The pair must be stored as well as shown, because scpColorTherapyWait learns only the row from
  // the window.
  gTherapy.pair[0] = c0;
  gTherapy.pair[1] = c1;
  kmhobiOpenColorTherapy(kTherapyText, c0, c1);
  return pc + 1;
}

// A colour text slot: slot r of colour c (12 blocks of 20 slots of 360 bytes) or the plain slot s.
bool ColourText(char* out, size_t size, bool plain) {
  if (plain) return scpDataSlot(out, size, E.work_select, 360);
  if (E.work_common < 0 || E.work_common > 11) {
    out[0] = '\0';
    return false;
  }
  // One of the colour's 20 texts is drawn at random: colour 3 owns slots 60 to 79.
  return scpDataSlot(out, size, int64_t(E.work_common) * 20 + Random() % 20, 360);
}

// Rudivoz's points for an experience ball by its model ("ExpBall1" to "ExpBall4"); -1 for any other.
int32_t kmwemGetRudivozPoint(int32_t model) {
  switch (model) {
    case 482: return 2;
    case 483: return 5;
    case 484: return 15;
    case 488: return 100;
    default: return -1;
  }
}

}  // namespace

int32_t voraRandomBloodType() {
  // Gives types 0, 1, 2 and 3 with 40, 20, 30 and 10 percent: a draw of 59 is type 1, and 60 is
  // type 2.
  const int32_t r = Random() % 100;
  if (r < 40) return 0;
  if (r < 60) return 1;
  if (r < 90) return 2;
  return 3;
}

// ---- Spin game and money-luck guess

int32_t scpPentagon1Proc(int32_t pc) {
  const VoraWorld& w = voraWorld();
  // Argument 1 has to run before scpPentagon2Proc, since it resets the step and the miss count and
  // loads the marks. Argument 0 places and shows the markers, and argument 2 closes and releases
  // the marks after the game.
  switch (voraArg(pc, 0)) {
    case 0: {
      K5WVector p;
      w.charaGetPos(E.iNPCChrID, &p);
      p.y -= 5.0f;
      const K5WVector zero = {0, 0, 0, 0};
      Markers(p, &zero, true);
      break;
    }
    case 1:
      for (int32_t model : {315, 316}) {
        const int32_t slot = qujCharaFindByModel(model);
        if (slot >= 0) w.charaPlayMotion(slot, 2, 1);
      }
      E.iGKPhase = 0;
      E.work_common = 0;
      hobiOXMarkReset();
      hobiOXMarkLoad();
      // -1 stands for a mark not opened yet; the spin command fills one entry at each stop.
      for (int32_t& id : gOXSprite) id = -1;
      break;
    case 2:
      for (int32_t id : gOXSprite) kmhobiCloseOXMark(id);
      hobiOXMarkRelease();
      break;
    default: break;
  }
  return pc + 1;
}

int32_t scpPentagon2Proc(int32_t pc) {
  const VoraWorld& w = voraWorld();
  // A damaged step counts as finished. This keeps the index into gOXSprite in range and lets the
  // script go on.
  if (E.iGKPhase < 0 || E.iGKPhase > 3) E.iGKPhase = 3;
  // 1. the NPCs not stopped yet turn
  if (E.work_flag >= 0 && E.work_flag <= 2) {
    // Starting at the current step leaves the stopped NPCs as they are, while the later ones keep
    // turning.
    for (int32_t npc = E.iGKPhase; npc < 3; npc++) {
      K5WVector rot;
      w.charaGetRot(SpinSlot(npc), &rot);
      rot.y += kSpin[E.work_flag][npc];
      w.charaSetRot(SpinSlot(npc), &rot);
    }
  }
  if (E.iGKPhase >= 3) return pc + 1;
  // 2. the markers follow the NPC of this step
  const int32_t slot = SpinSlot(E.iGKPhase);
  K5WVector pos, rot;
  w.charaGetPos(slot, &pos);
  w.charaGetRot(slot, &rot);
  pos.y -= 5.0f;
  // The markers were made visible by scpPentagon1Proc, so here they are only moved.
  Markers(pos, &rot, false);
  // 3. a press stops it: facing front within 30 degrees is a hit
  if (!(w.padPressed(0) & kCircle)) return pc;
  const int32_t d = int32_t(rot.y * 180.0f / 3.14159265f) % 360;
  const bool hit = d >= -30 && d <= 30;
  if (hit) {
    w.playSe(47);
  } else {
    w.playSe(48);
    // work_common counts the misses, and one is enough to lose the game.
    E.work_common += 1;
  }
  // Mark 0 is a hit and 1 a miss. The three stand side by side at x 64, 200 and 336.
  gOXSprite[E.iGKPhase] = kmhobiOpenOXMark(hit ? 0 : 1, 64.0f + 136.0f * float(E.iGKPhase), 16);
  E.iGKPhase += 1;
  if (E.iGKPhase < 3) return pc;
  // 4. after the third stop
  HideMarkers();
  if (E.work_common == 0) {
    CountWin();
  } else {
    kmwemIncGambleLose();
  }
  return pc + 1;
}

// scpPentagon3Proc3 is the counterpart that hides the same node 34 again.
int32_t scpPentagon3Proc(int32_t pc) {
  voraWorld().charaSetNodeVisible(E.iNPCChrID, 34, 1);
  return pc + 1;
}

int32_t scpPentagon3Proc3(int32_t pc) {
  voraWorld().charaSetNodeVisible(E.iNPCChrID, 34, 0);
  return pc + 1;
}

int32_t scpPentagon3Proc2(int32_t pc) {
  for (int32_t k = 0; k < 6; k++) voraDebugPrintf("fortune %d: %d\n", k, kmwemGetPlayerFortune(k));
  const int32_t m = kmwemGetPlayerFortune(4);
  // The chance is in thousandths, with a floor of 100. Fortune 10 gives 370, or 37 percent;
  // fortune -40 would give 20 and is raised to 100; from fortune 100 on the guess cannot fail.
  int32_t chance = 7 * m + 300;
  if (chance < 100) chance = 100;
  if (Random() % 1000 < chance) {
    voraDebugPrintf("あたり\n");
    E.work_common = 1;
    voraNPCSetTexAnimFrame(E.work_select);
    CountWin();
  } else {
    voraDebugPrintf("はずれ\n");
    E.work_common = 0;
    // Adds 1 or 2 to the chosen number and wraps at 3, so the frame shown is one of the two not
    // chosen: choice 2 shows 0 or 1.
    voraNPCSetTexAnimFrame((E.work_select + 1 + Random() % 2) % 3);
    kmwemIncGambleLose();
  }
  return pc + 1;
}

// ---- Rudivoz

int32_t scpPreRudivozProc(int32_t pc) {
  // Reads the total without changing it and gives the points left to the first step: a total of 12
  // leaves 18.
  E.work_common2 = kmvoraGetEventFlag16(3);
  E.work_num = 30 - E.work_common2;
  return pc + 1;
}

int32_t scpRudivozProc(int32_t pc) {
  const int32_t t0 = kmvoraGetEventFlag16(3);
  // Holds the old total for now. Below 200 it is replaced by the points still needed; from 200 on
  // no step is left and the old total stays.
  E.work_common = t0;
  const int32_t points = kmwemGetRudivozPoint(E.iItemModelID);
  E.work_num2 = points;
  int32_t t = t0 + points;
  if (t > INT16_MAX) t = INT16_MAX;  // the total is a 16-bit value
  kmvoraSetEventFlag16(3, int16_t(t));
  // True when this ball carried the total over one of the steps 30, 70, 120 or 200. From 25, a
  // ball of 15 points gives 40: the flag is 1, work_num3 is 1 and 30 points remain to 70. A big
  // ball may pass several steps and still reports once, with the rank of the new total.
  const bool reached = (t0 < 30 && t >= 30) || (t0 >= 30 && t0 < 70 && t >= 70) || (t0 >= 70 && t0 < 120 && t >= 120) ||
                       (t0 >= 120 && t0 < 200 && t >= 200);
  E.work_flag = reached ? 1 : 0;
  if (t < 30) {
    E.work_common = 30 - t;
    E.work_num3 = 0;
  } else if (t < 70) {
    E.work_common = 70 - t;
    E.work_num3 = 1;
  } else if (t < 120) {
    E.work_common = 120 - t;
    E.work_num3 = 2;
  } else if (t < 200) {
    E.work_common = 200 - t;
    E.work_num3 = 3;
  } else {
    E.work_num3 = 4;
  }
  E.work_num = E.work_common;
  voraDebugPrintf("work_common=%d work_num2=%d work_flag=%d work_num3=%d\n", E.work_common, E.work_num2, E.work_flag,
                  E.work_num3);
  return pc + 1;
}

// ---- Compatibility

int32_t scpAffinityProc(int32_t pc) {
  // Argument 0 scores the entered person against the player. For two entered people the script
  // uses argument 1 after the first input and 2 after the second, because the input fields hold
  // one person at a time. Any other argument scores the stored values again.
  switch (voraArg(pc, 0)) {
    case 0:
      EnteredPerson(&E.iAffinitySign1, &E.iAffinityBlood1);
      E.iAffinitySign2 = kmwemGetPlayerHoroscope();
      E.iAffinityBlood2 = Blood(kmwemGetPlayerBlood());
      Score();
      break;
    case 1: EnteredPerson(&E.iAffinitySign1, &E.iAffinityBlood1); break;
    case 2:
      EnteredPerson(&E.iAffinitySign2, &E.iAffinityBlood2);
      Score();
      break;
    default: Score(); break;
  }
  return pc + 1;
}

// ---- Jigsaw

namespace {

// The layout a piece operation works on is the jigsaw window's (-1 reads empty outside the grids).
int32_t JigsawGetPiece(int32_t p, int32_t column, int32_t row) { return voraJigsawGetPiece(p, column, row); }
void JigsawSetPiece(int32_t p, int32_t column, int32_t row, int32_t piece) {
  voraJigsawSetPiece(p, column, row, piece);
}

}  // namespace

void voraJigsawAddFoundPiece() {
  const int32_t n = kmvoraGetJigsawPieceNum();
  // The number of completed puzzles is also the index of the puzzle being collected.
  const int32_t p = kmwemGetJigsawCompCount();
  // a damaged count names no puzzle: nothing is laid (and nothing counted)
  if (n < 0 || n >= VORA_JIGSAW_PIECES || p < 0 || p > VORA_JIGSAW_COUNT) return;
  // The pieces have a fixed order for the hunt, and the count found so far points at the next one.
  const int32_t piece = kmvoraGetJigsawPieceNo(n);
  // the first empty cell of the spare column, else of the picture in row order
  int32_t column = -1, row = -1;
  // The loops stop as soon as column is set, so the topmost empty cell wins. The last column is
  // the spare one.
  for (int32_t r = 0; r < VORA_JIGSAW_ROWS && column < 0; r++)
    if (JigsawGetPiece(p, VORA_JIGSAW_COLUMNS - 1, r) == -1) column = VORA_JIGSAW_COLUMNS - 1, row = r;
  for (int32_t r = 0; r < VORA_JIGSAW_ROWS && column < 0; r++)
    for (int32_t c = 0; c < VORA_JIGSAW_COLUMNS - 1 && column < 0; c++)
      if (JigsawGetPiece(p, c, r) == -1) column = c, row = r;
  // With no empty cell the piece is not laid and the count stays, so the same piece comes up at
  // the next call.
  if (column < 0) return;
  JigsawSetPiece(p, column, row, piece);
  kmvoraSetJigsawPieceNum(int8_t(n + 1));
}

int32_t scpJigsawProc(int32_t pc) {
  const int32_t n = kmwemGetJigsawCompCount();
  // The hunt, the placed pieces and the flag all belong to puzzle n, the first one not completed.
  kmvoraStartJigsawHunt(n);
  voraNPCPlacePieces();
  kmvoraSetJigsawFlag(n);
  return pc + 1;
}

int32_t scpJigsawCompProc(int32_t pc) {
  kmvoraClearEventFlag(3);
  const int32_t n = kmwemGetJigsawCompCount();
  // The flag takes the old count, which is the puzzle just finished. Raising the count first would
  // mark the next puzzle instead.
  kmvoraSetJigsawCompFlag(n);
  kmwemSetJigsawCompCount(n + 1);
  return pc + 1;
}

// ---- Question records of a talk

int32_t scpQuestionProc(int32_t pc) {
  // Waits for the message window, so that the previous line is not replaced while it is still in
  // use.
  if (!voraIsMsgWinFree()) return pc;
  const int32_t part = voraArg(pc, 0);
  if (part < 0 || part > 3) return pc + 1;
  const int64_t k = E.work_rand, s = E.work_select;
  // The answer matters only for parts 1 to 3; part 0 is the text that both answers share, so
  // work_select may hold anything then.
  if (k < 0 || (part > 0 && (s < 0 || s > 1))) return scpRefuse(pc, "question record", k);
  // A record is seven texts of 96 bytes. Part 0 is at 0, answer 0 has its parts at 96, 192 and
  // 288, and answer 1 at 384, 480 and 576, which ends exactly at 672.
  const uint32_t at = part == 0 ? 0 : 96u * uint32_t(part) + 288u * uint32_t(s);
  const uint8_t* record = scpDataRecord(uint64_t(kVoraDataOffset) + 672u * uint64_t(k), 672);
  if (record == nullptr) return scpRefuse(pc, "question record", k);
  // One byte more than a slot, for the terminator of a text that fills all 96.
  char text[97];
  scpCopySlot(text, sizeof text, record + at, 96);
  voraTalkMessage(text);
  return pc + 1;
}

// ---- Star panel choice

int32_t scpPanelSelectStr(int32_t pc) {
  const VoraWorld& w = voraWorld();
  // The order of the tests counts: the talk motion is updated only once the window is fully open,
  // and the list appears after both the motion and the text have ended.
  if (!(w.msgWinStat() == MSGWIN_OPENCOMP && voraUpdateTalkMotion() == 0 && w.msgEnd() == 1)) return pc;
  wemGameTime* now = kmwemGetGameTime();
  int32_t day = kmwemGetDayOfWeek(now);
  if (day < 0 || day > 6) day = 0;
  // Kept for the wait command, so the row is looked up in the list that was shown even if the day
  // changes while it is open.
  E.iWeekday = day;
  voraDebugPrintf("iWeekday = %d\n", day);
  w.openChoiceWin(kPanelLists[day]);
  // Argument 0 decides whether cross may close the list in scpPanelSelectStrWait.
  S.select_cancel = voraArg(pc, 0) != 0 ? 1 : 0;
  return scpFrameEnd(pc);
}

int32_t scpPanelSelectStrWait(int32_t pc) {
  const VoraWorld& w = voraWorld();
  voraUpdateTalkMotion();
  const uint32_t pressed = w.padPressed(0);
  if (pressed & kCircle) {
    // The cursor is read before the window is closed.
    const int32_t row = w.getChoiceCursor();
    w.closeChoiceWin();
    w.playSe(0);
    const int32_t day = E.iWeekday >= 0 && E.iWeekday <= 6 ? E.iWeekday : 0;
    // On weekday 0, row 1 gives panel 14. The quit row gives -1, the same answer as cross.
    E.work_select = row >= 0 && row < 5 ? kPanelRows[day][row] : -1;
    voraDebugPrintf("星座パネル = %d\n", E.work_select);
    return scpFrameEnd(pc);
  }
  if ((pressed & kCross) && S.select_cancel == 1) {
    E.work_select = -1;
    w.closeChoiceWin();
    w.playSe(2);
    return scpFrameEnd(pc);
  }
  return pc;
}

int32_t scpPanelProc(int32_t pc) {
  E.work_common = E.work_select;
  kmwemSetStarPanelID(E.work_select - 1);
  // The lists number the panels from 1 to 25, the stored panel from 0: panel 14 is stored as 13.
  const int32_t panel = E.work_common - 1;
  kmhobiSetStarPanel(panel < 0 ? 0 : panel > 24 ? 24 : panel);  // the current panel is one of 0-24
  return pc + 1;
}

// ---- Treasure search

int32_t scpSagashiLevelProc(int32_t pc) {
  const int32_t l = kmbixGetSagashiLEVEL();
  // Levels are stored from 0 and passed to the script from 1. scpSagashiStartProc then takes
  // work_common as the next level.
  E.work_common = l + 1;
  E.work_common2 = l;
  E.iItemModelID = kmbixGetSagashiItemSubID();
  E.iItemID = kmwemConvIDModel2ItemData(E.iItemModelID);
  return pc + 1;
}

int32_t scpSagashiStartProc(int32_t pc) {
  // The level has to be set before the search starts, and the item is read afterwards so that it
  // belongs to the new search.
  kmbixSetSagashiNextLEVEL(E.work_common);
  kmbixStartSagashi();
  E.iItemModelID = kmbixGetSagashiItemSubID();
  E.iItemID = kmwemConvIDModel2ItemData(E.iItemModelID);
  return pc + 1;
}

int32_t scpSagashiEndProc(int32_t pc) {
  kmbixEndSagashi();
  kmwemClearSearchPath(1);
  return pc + 1;
}

namespace {
// scpStateWaitOpen takes a function without arguments, so the rank reaches the window through
// work_common.
void OpenSagashi() { kmhobiOpenSagashiWin(E.work_common); }
void CloseSagashi() { kmhobiCloseSagashiWin(); }
}  // namespace

int32_t scpSagashiOpen(int32_t pc) {
  // the plaque refuses an index outside the ranks (script data): go on instead of waiting for ever
  if (E.work_common < 1 || E.work_common > 25) return pc + 1;
  return scpStateWaitOpen(pc, kmhobiGetSagashiWinStat(), OpenSagashi);
}
int32_t scpSagashiClose(int32_t pc) { return scpStateWaitClose(pc, kmhobiGetSagashiWinStat(), CloseSagashi, true); }

// ---- Colour therapy

int32_t scpColorTherapy1(int32_t pc) {
  Therapy& t = gTherapy;
  // Each group sends one colour into the first two rounds, and all draws are made here, so the
  // colours stay the same when a group appears again.
  t.a = kGroup[0][Random() % 4];
  t.b = kGroup[1][Random() % 4];
  t.c = kGroup[2][Random() % 4];
  for (int32_t k = 0; k < 6; k++) t.pick[k] = kPair[k][Random() % 2];
  // Picks which two groups meet first: a with b, c with a, or b with c.
  t.type = Random() % 3;
  switch (t.type) {
    case 0: return Show(pc, t.a, t.b);
    case 1: return Show(pc, t.c, t.a);
    default: return Show(pc, t.b, t.c);
  }
}

int32_t scpColorTherapy2(int32_t pc) {
  Therapy& t = gTherapy;
  const int32_t row = E.work_select == 1 ? 1 : 0;
  // The chosen group meets the one not shown yet. After type 0 showed a and b, row 0 keeps type 0,
  // which here shows c and a, and row 1 gives type 1, which shows b and c.
  t.type = (t.type + row) % 3;
  voraDebugPrintf("ColorTherapyType=%d\n", t.type);
  switch (t.type) {
    case 0: return Show(pc, t.c, t.a);
    case 1: return Show(pc, t.b, t.c);
    default: return Show(pc, t.a, t.b);
  }
}

int32_t scpColorTherapy3(int32_t pc) {
  Therapy& t = gTherapy;
  const int32_t row = E.work_select == 1 ? 1 : 0;
  // the group of the colour chosen in round 2
  static constexpr int32_t kGroupOf[3][2] = {{2, 0}, {1, 2}, {0, 1}};
  t.type = kGroupOf[t.type >= 0 && t.type < 3 ? t.type : 0][row];
  voraDebugPrintf("ColorTherapyType=%d\n", t.type);
  // Shows one colour from each half of the chosen group; for group 1 these are pick[2] and
  // pick[3].
  return Show(pc, t.pick[2 * t.type], t.pick[2 * t.type + 1]);
}

int32_t scpColorTherapy4(int32_t pc) {
  Therapy& t = gTherapy;
  const int32_t row = E.work_select == 1 ? 1 : 0;
  // Turns group and row into the row of kPair that holds the chosen colour: group 1 with row 1
  // gives 3, the colours 6 and 7.
  t.type = 2 * (t.type >= 0 && t.type < 3 ? t.type : 0) + row;
  voraDebugPrintf("ColorTherapyType=%d\n", t.type);
  return Show(pc, kPair[t.type][0], kPair[t.type][1]);
}

int32_t scpColorTherapyWait(int32_t pc) {
  if (!(voraWorld().padPressed(0) & kCircle)) return pc;
  const int32_t row = kmhobiGetColorTherapySelect() == 1 ? 1 : 0;
  // work_select drives the next round, and work_common holds the colour itself, which later
  // selects the text.
  E.work_select = row;
  E.work_common = gTherapy.pair[row];
  kmhobiCloseColorTherapy();
  return scpFrameEnd(pc);
}

int32_t scpColorTherapyProc(int32_t pc) {
  voraDebugPrintf("work_common=%d\n", E.work_common);
  // The text is drawn after this test, so waiting frames do not use up random numbers.
  if (!voraIsMsgWinFree()) return pc;
  char text[1024];
  if (!ColourText(text, sizeof text, false)) return scpRefuse(pc, "colour text of colour", E.work_common);
  voraExpandTextTags(text, sizeof text);
  voraTalkMessage(text);
  return pc + 1;
}

namespace {
// Carries the request in and the result out, as OpenCondition has neither argument nor return
// value: 0 asks for a colour text, 2 for the plain slot, and 1 reports that no text was found.
int32_t gConditionRefused;
void OpenCondition() {
  char text[1024];
  if (!ColourText(text, sizeof text, gConditionRefused == 2)) {
    // The window is not opened, and scpColorTherapyOpen turns this mark into a refusal.
    gConditionRefused = 1;
    return;
  }
  voraExpandTextTags(text, sizeof text);
  kmhobiOpenColorTherapyResult("今日のあなたのコンディション", text);
}
}  // namespace

int32_t scpColorTherapyOpen(int32_t pc) {
  // Set again at each call, so a refusal from an earlier command is not seen here.
  gConditionRefused = voraArg(pc, 0) != 0 ? 2 : 0;
  const int32_t next = scpStateWaitOpen(pc, kmhobiGetColorTherapyResultStat(), OpenCondition);
  if (gConditionRefused == 1) return scpRefuse(pc, "colour text of colour", E.work_common);
  return next;
}

int32_t scpColorTherapyClose(int32_t pc) {
  return scpStateWaitClose(pc, kmhobiGetColorTherapyResultStat(), kmhobiCloseColorTherapyResult, true);
}
