// Game procedure commands: the crossword monuments and their hint view, the tarot reading, the plain
// and yes/no dialogs, the message that an item was got, the item exchanges of Sarao (by the personal
// fortune) and Kurere (by the love fortune), the stamp merchant's prize ladder, the guardian angel's
// renewal and the co-op boss start.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/coop/bixLanState.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujMap.h"
#include "game/hobi/hobiDialog.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiTarotWin.h"
#include "game/script/scpFeatures.h"
#include "game/script/voraScript.h"
#include "game/script/voraTag.h"
#include "game/script/voraWorld.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

// Pad bit that scpCrossHintWait tests in the buttons pressed on pad 0.
constexpr uint32_t kCross = 0x400;
// Bounds the id scan in PickItem and sizes its candidate array, so the two must change together.
// Ids 0-288 are valid, and scpHiyopyProc rejects a looked-up id outside that range.
constexpr int32_t kItemMax = 289;

// The commands pass their results to each other and to the script through this shared record, so a
// work field holds its value just until a later command overwrites it. A command that returns pc
// stays where it is and is tried again; pc + 1 moves on.
VoraScriptRecord& E = voraScript;

int32_t Random() { return voraWorld().random(); }

// The stamp merchant's ladder: points needed and the prize's code digits, by rank 0-24.
constexpr int32_t kStampPoints[25] = {30,  40,  50,  65,  75,  90,  105, 120, 140, 165, 185, 210, 240,
                                      270, 300, 340, 380, 420, 470, 525, 585, 650, 750, 850, 1000};
// These are digits of an item data code, not item ids: 316 would already lie past kItemMax.
// scpHiyopyProc turns 120 into "i120" and looks the id up.
constexpr int32_t kStampPrize[25] = {120, 130, 290, 115, 275, 248, 103, 284, 154, 312, 274, 251, 155,
                                     300, 114, 263, 142, 167, 250, 127, 249, 137, 316, 113, 306};

// The item that was chosen becomes the work item, with its model for the hand-over.
void TakeItem(int32_t id) {
  // Overwrites the handed item, so a caller that still needs the old item's rank must read it
  // first, as scpSaraoItemProc does.
  E.iItemID = id;
  E.work_item = id;
  E.work_num = 1;
  // A positive sub id takes precedence as the model; with zero or less the item's own model id is
  // used.
  const int32_t sub = kmwemGetItemDataSubID(id);
  E.iItemModelID = sub > 0 ? sub : kmwemGetItemDataModelID(id);
}

// A random item of rank `rank` whose data flags include `flag`; the handed item itself when none.
int32_t PickItem(uint32_t flag, int32_t rank) {
  // Has room for every id, so the scan cannot overrun it even if all items match.
  int32_t candidate[kItemMax];
  int32_t n = 0;
  for (int32_t id = 0; id < kItemMax; id++) {
    if (kmwemCheckItemDataFlag(id, flag) && kmwemGetItemDataRank(id) == rank) candidate[n++] = id;
  }
  // Leaving here on an empty list also keeps the modulo below from dividing by zero.
  if (n == 0) {
    voraDebugPrintf("Item Data Error!!\n");
    return E.iItemID;
  }
  return candidate[Random() % n];
}

// The crossword cell of a world position (3 x 3 cells a map, maps tiling the crossword).
void CrossCell(const K5WVector& pos, int32_t* x, int32_t* y) {
  // Grid columns 0-8, 9-16 and 17 up give cells 0, 1 and 2. The z axis runs the other way, so a
  // low gz gives row 2 and a high one row 0.
  int32_t gx, gz;
  qujWorldToGrid(&pos, &gx, &gz);
  *x = gx < 9 ? 0 : gx <= 16 ? 1 : 2;
  *y = gz < 9 ? 2 : gz <= 16 ? 1 : 0;
  const int32_t m = kmwemGetPlayerMapID();
  if (qujIsSecondIsland()) {
    // Maps 82-90 form three rows of three. Map 86 has offset 4, which adds 3 to x and 3 to y.
    // Elsewhere the tens digit 3-6 picks the row and the units digit 1-4 the column, so map 43
    // adds 6 and 3. On other maps the cell stays within 0-2.
    if (m >= 82 && m <= 90) {
      *x += 3 * ((m - 82) % 3);
      *y += 3 * ((m - 82) / 3);
    }
  } else if (m >= 31 && m <= 64 && m % 10 >= 1 && m % 10 <= 4) {
    *x += 3 * (m % 10 - 1);
    *y += 3 * (m / 10 - 3);
  }
}

}  // namespace

// Fills both coordinates and returns the crossword index made from them; scpCrossHintOpen needs
// just the coordinates and drops the index.
int32_t voraGetCrossCell(const K5WVector* pos, int32_t* x, int32_t* y) {
  CrossCell(*pos, x, y);
  return kmvoraGetCrosswordPos2Idx(*x, *y);
}

// ---- Crossword

int32_t scpCrossHintOpen(int32_t pc) {
  K5WVector pos;
  voraWorld().charaGetPos(E.iNPCChrID, &pos);
  int32_t x, y;
  voraGetCrossCell(&pos, &x, &y);
  // The piece is chosen by work_common, which must be set before this command runs.
  kmhobiOpenCrossPiece(x, y, E.work_common);
  return scpFrameEnd(pc);
}

int32_t scpCrossHintWait(int32_t pc) {
  // the piece view closes itself on cross
  if (!(voraWorld().padPressed(0) & kCross)) return pc;
  return pc + 1;
}

int32_t scpCrossCompProc(int32_t pc) {
  voraDebugPrintf("scpCrossCompProc\n");
  return pc + 1;
}

int32_t scpCrossAnswerProc(int32_t pc) {
  // The model of the handed item tells which monument is answered: 438, 439 or 440 gives 0, 1 or
  // 2. For the last two, the second or third NPC also becomes the current one, so later commands
  // act on it. Another model leaves work_common and the NPC as they were.
  switch (E.iItemModelID) {
    case 438: E.work_common = 0; break;
    case 439:
      E.work_common = 1;
      E.iNPCChrID = E.iNPC2ChrID;
      E.iNPCID = E.iNPC2ID;
      break;
    case 440:
      E.work_common = 2;
      E.iNPCChrID = E.iNPC3ChrID;
      E.iNPCID = E.iNPC3ID;
      break;
    default: break;
  }
  return pc + 1;
}

// ---- Tarot

int32_t scpTarotOpen(int32_t pc) {
  kmhobiOpenTarot();
  return scpFrameEnd(pc);
}

int32_t scpTarotWait(int32_t pc) {
  if (kmhobiGetTarotOpen()) return pc;
  // The card is read once the view is no longer open; scpTarotViewOpen later takes it from
  // work_common.
  E.work_common = kmhobiGetTarotCard();
  voraDebugPrintf("work_common=%d\n", E.work_common);
  return pc + 1;
}

namespace {
// OpenTarotView is passed as a callback and returns nothing, so it reports a missing entry through
// this flag.
int32_t gTarotRefused;
void OpenTarotView() {
  const int32_t card = E.work_common;
  // An entry is three texts of 360 bytes, 1080 in all, so card 2 starts 2160 bytes into the data
  // area. A negative card is refused before the cast to unsigned could turn it into a huge offset.
  const uint8_t* entry = card >= 0 ? scpDataRecord(uint64_t(kVoraDataOffset) + 1080u * uint64_t(card), 1080) : nullptr;
  if (entry == nullptr) {
    gTarotRefused = 1;
    return;
  }
  // One byte more than a slot leaves room for the terminator when a text fills all 360 bytes.
  char text[3][361];
  for (int32_t k = 0; k < 3; k++) scpCopySlot(text[k], sizeof text[k], entry + 360 * k, 360);
  kmhobiOpenFTD_Tarot(card, text[0], text[1], text[2], 0);
  kmvoraSetTarotCard(int8_t(card));
  kmvoraSetTarotText(text[2]);
}
}  // namespace

int32_t scpTarotViewOpen(int32_t pc) {
  // Cleared on each run, or a refusal from an earlier reading would end this one too.
  gTarotRefused = 0;
  const int32_t next = scpStateWaitOpen(pc, kmhobiGetFTD_TarotStat(), OpenTarotView);
  return gTarotRefused ? scpRefuse(pc, "tarot entry", E.work_common) : next;
}

int32_t scpTarotViewWait(int32_t pc) {
  if (kmhobiGetFTD_TarotStat() == 0) return pc + 1;
  voraScriptState.frame_end = 1;
  return pc;
}

// ---- Dialogs

int32_t scpDialog2Open(int32_t pc) {
  char text[1024];
  // The text is copied because the tags are expanded in place. Anything past 1023 bytes is cut.
  std::snprintf(text, sizeof text, "%s", voraGetScriptText(voraArg(pc, 0)));
  voraExpandTextTags(text, sizeof text);
  kmhobiOpenDialog2(text);
  return scpFrameEnd(pc);
}

int32_t scpDialog2Wait(int32_t pc) {
  if (kmhobiGetDialog2Stat() != HOBI_DIALOG_NONE) {
    voraScriptState.frame_end = 1;
    return pc;
  }
  // The choice is read after the dialog has gone and is left in work_value8 for the script.
  E.work_value8 = kmhobiGetDialog2Select();
  return pc + 1;
}

int32_t scpDialog1Open(int32_t pc) {
  char text[1024];
  std::snprintf(text, sizeof text, "%s", voraGetScriptText(voraArg(pc, 0)));
  voraExpandTextTags(text, sizeof text);
  kmhobiOpenDialog1(text);
  return scpFrameEnd(pc);
}

int32_t scpDialog1Wait(int32_t pc) { return kmhobiGetDialog1Stat() != HOBI_DIALOG_NONE ? pc : pc + 1; }

// Builds the message with its tags still in it; scpItemGetDialog expands them. Kind 0 is an item
// received, and an unknown kind gives an empty text.
std::string voraItemGetMessage(int32_t kind) {
  if (kind == 1) return "持ち物がいっぱいです";
  if (kind == 2) return "<ITEM>を置きました";
  if (kind != 0) return "";
  if (E.iItemID == 16) return "ジグソーパズルの<n>ピースを手に入れた";
  // Items of category 6 go on to name each fortune 0-5 for which they have points, joined by a
  // Japanese comma.
  if (kmwemGetItemDataCategory(E.iItemID) != 6) return "<ITEM>を手に入れた";
  std::string text = "<ITEM>を手に入れた<n>";
  bool first = true;
  for (int32_t k = 0; k <= 5; k++) {
    if (kmwemGetItemDataFortunePoint(E.iItemID, k) == 0) continue;
    if (!first) text += "、";
    text += kmbixGetFortuneName(k);
    first = false;
  }
  return text + "が上がりそうだ";
}

int32_t scpItemGetDialog(int32_t pc) {
  voraDebugPrintf("scpItemGetDialog:%d\n", voraArg(pc, 0));
  char text[1024];
  std::snprintf(text, sizeof text, "%s", voraItemGetMessage(voraArg(pc, 0)).c_str());
  voraExpandTextTags(text, sizeof text);
  kmhobiOpenDialog1(text);
  return scpFrameEnd(pc);
}

// ---- Item exchanges

int32_t scpSaraoItemProc(int32_t pc) {
  E.iRank = kmwemGetItemDataRank(E.iItemID);
  voraDebugPrintf("throw item = %d\n", E.iItemID);
  voraDebugPrintf("voraScript.iRank = %d\n", E.iRank);
  int32_t level = kmvoraGetFortuneLevel(kmwemGetPlayerFortune(5));
  // A level outside 0-4 counts as the middle one, which leaves the rank unchanged.
  if (level < 0 || level > 4) level = 2;
  E.work_common = level;
  // Level 2 is neutral and each step shifts the rank by one, held within 0-9. Rank 8 at level 4
  // gives 10, cut to 9; rank 1 at level 0 gives -1, raised to 0.
  int32_t target = E.iRank + (level - 2);
  target = target < 0 ? 0 : target > 9 ? 9 : target;
  voraDebugPrintf("iRank = %d\n", target);
  TakeItem(PickItem(8, target));
  voraDebugPrintf("sarao item = %d\n", E.iItemID);
  voraDebugPrintf("sarao item model = %d\n", E.iItemModelID);
  return pc + 1;
}

int32_t scpKurereItemProc(int32_t pc) {
  // Flag 4 adds up the ranks handed over since the last return, so the chance grows with each
  // gift. The rank is taken from iRank and not worked out here.
  const int32_t s = kmvoraGetEventFlag16(4) + E.iRank;
  kmvoraSetEventFlag16(4, int16_t(s));
  E.work_flag = 0;
  const int32_t love = kmwemGetPlayerFortune(1);
  const double p = s + love * E.kurere_A * 0.1;
  voraDebugPrintf("返す確率:%f\n", p);
  // With a sum of 20 and a love fortune of 0, p is 20 and draws 0-20 succeed. A miss leaves
  // work_flag at 0 and keeps the sum.
  if (Random() % 100 > p) return pc + 1;
  E.work_flag = 1;
  kmvoraSetEventFlag16(4, 0);
  static constexpr int8_t kLow[9] = {0, 0, 0, 1, 1, 1, 2, 2, 3};
  static constexpr int8_t kMid[10] = {2, 3, 3, 4, 4, 5, 5, 6, 6, 7};
  static constexpr int8_t kHigh[10] = {3, 4, 5, 5, 6, 6, 7, 7, 8, 9};
  const int32_t d = Random();
  // Each modulus matches its table's length. With love 0 and a draw of 25, kMid[5] gives rank 5;
  // love 30 already uses the high table.
  const int32_t h = love < -30 ? kLow[d % 9] : love < 30 ? kMid[d % 10] : kHigh[d % 10];
  TakeItem(PickItem(16, h));
  return pc + 1;
}

// ---- Stamp merchant

int32_t scpStampRankProc(int32_t pc) {
  // scpHiyopyProc compares this count with the ladder, so this command has to run before it.
  E.work_common = kmwemGetPlayerStamp();
  E.work_common2 = kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM);
  voraDebugPrintf("現在のスタンプアイテムのランク:work_common2=%d\n", E.work_common2);
  return pc + 1;
}

int32_t scpHiyopyProc(int32_t pc) {
  E.work_flag = 0;
  const int32_t r = kmvoraGetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM);
  voraDebugPrintf("スタンプ数:work_common=%d\n", E.work_common);
  voraDebugPrintf("現在のスタンプアイテムのランク:item_rank=%d\n", r);
  // Rank 25 means the ladder is finished; work_flag then stays 0.
  if (r < 0 || r >= 25) return pc + 1;
  voraDebugPrintf("tbl[item_rank] = %d\n", kStampPoints[r]);
  // One run gives at most one prize. At rank 0 with 30 stamps the prize is "i120", and the next
  // run needs 40.
  if (E.work_common < kStampPoints[r]) return pc + 1;
  char code[5];
  std::snprintf(code, sizeof code, "i%03d", kStampPrize[r]);
  const int32_t id = kmwemFindItemDataCode(code);
  if (id < 0 || id >= kItemMax) return pc + 1;
  TakeItem(id);
  E.work_flag = 1;
  // The rank moves on after the item was found, so a failed lookup does not use up a step. No
  // stamps are deducted here.
  kmvoraSetEventFlag16(QX_EVENT_FLAG_INT16_HIYOPY_ITEM, int16_t(r + 1));
  return pc + 1;
}

// ---- Guardian angel and co-op boss

int32_t scpPreGAProc(int32_t pc) {
  // The value goes to both work variables, so the script can test it and also show it as a number.
  E.work_common = E.work_num = kmbixGetGuardAngelPreValue();
  voraDebugPrintf("work_common = %d\n", E.work_common);
  return pc + 1;
}

int32_t scpGAProc(int32_t pc) {
  kmbixGuardAngelDepart();
  return pc + 1;
}

int32_t scpLanBossProc(int32_t pc) {
  // Argument 0 starts the parent side, 1 the child side and 2 resets the link. The script moves on
  // at once, without waiting for a connection.
  switch (voraArg(pc, 0)) {
    case 0: kmbixLanStartParent(); break;
    case 1: kmbixLanStartChild(); break;
    case 2: kmbixLanReset(); break;
    default: break;
  }
  return pc + 1;
}
