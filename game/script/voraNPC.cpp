// The resident manager at map entry and every frame: the characters, map objects and item objects of
// the current map from today's layout, the wander machine, the lookups of the script and the item,
// puzzle piece and crossword operations.
#include <cmath>
#include <cstdlib>

#include "game/events/bixEffect.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujWarpDoor.h"
#include "game/menu/hobiCrossword.h"
#include "game/script/voraNPC.h"
#include "game/script/voraNPCInternal.h"
#include "game/script/voraScript.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/qujCrossword.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kSection = 6;       // the field's memory section: given back by the mode change
constexpr int32_t kWalkMotion = 2;    // the residents' walk (motion slots: talk, rest, walk)
constexpr int32_t kWanderDraws = 50;  // draws of a walk target before the resident stands instead
constexpr float kPi = 3.14159265f;
constexpr int32_t kTexAnimSlot = 0;  // the texture of kind 314's figure that its texture animation swaps

// A draw from 0 to n - 1; a range of zero or less gives 0 without calling rand, which also keeps
// the modulo from dividing by zero.
int32_t Rand(int32_t n) { return n > 0 ? rand() % n : 0; }

// Turns a list index into its entry, or null outside 0 to iMapChrCnt - 1. The index is the place
// in voraNPC.chr, not the character slot, and the public lookups below lean on the null for their
// default results.
voraNPCMapChr* Chr(int32_t npc) { return npc >= 0 && npc < voraNPC.iMapChrCnt ? &voraNPC.chr[npc] : nullptr; }

// The ground height is written after the grid conversion, so it replaces whatever y the conversion
// left.
void CellCentre(int32_t x, int32_t y, K5WVector* out) {
  qujGridToWorld(out, x, y);
  out->y = qujGetCellGroundHeight(x, y);
}

// Creates a map object on a cell's ground and returns its id, or -1 when there is none to be had.
// Past VORA_NPC_OBJECT_MAX the object is still created and its id returned, but it isn't listed,
// so the lookups by model don't find it.
int32_t AddObject(int32_t model, int32_t x, int32_t y, float heading, bool grid) {
  const qujObjectID id = qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kSection);
  if (id < 0) {
    voraDebugPrintf("voraNPC: no map object of model %d\n", model);
    return -1;
  }
  K5WVector p{}, rot = {0.0f, heading, 0.0f, 0.0f};
  CellCentre(x, y, &p);
  qujObjectSetPos(id, &p);
  qujObjectSetRot(id, &rot);
  if (voraNPC.objectCnt < VORA_NPC_OBJECT_MAX) {
    voraNPC.object[voraNPC.objectCnt] = id;
    voraNPC.objectModel[voraNPC.objectCnt++] = model;
  }
  // With grid set, the model is entered in the cell, and the searches that want a cell with model
  // -1 then pass it over. Callers leave it out when a character already holds the cell.
  if (grid) kmqujGridSetCell(kmwemGetPlayerMapID(), x, y, (int16_t)model, 0, 100, 100);
  return id;
}

// A hidden object of an effect model at a character's position (at the map's origin for none), not
// following the ground.
void AddHiddenEffect(int32_t model, int32_t chr) {
  const qujObjectID id = qujObjectCreate(qujGetModelInfo(model), GXO_MEM_SECTION, kSection);
  if (id < 0) return;
  K5WVector p{};
  if (chr >= 0) qujCharaGetPos(chr, &p);
  qujObjectSetPos(id, &p);
  qujObjectSetGroundFollow(id, 0);
  qujObjectSetVisible(id, 0);
  if (voraNPC.objectCnt < VORA_NPC_OBJECT_MAX) {
    voraNPC.object[voraNPC.objectCnt] = id;
    voraNPC.objectModel[voraNPC.objectCnt++] = model;
  }
}

// Registers a character of the map list; -1 when the map holds 16 already or no slot is free.
int32_t Register(int32_t kind, uint8_t flag, uint8_t wander, int32_t script, int32_t resident, int32_t motion,
                 uint8_t loop, int32_t x, int32_t y, float heading) {
  voraDebugPrintf("NPC Resist = %d\n", kind);
  // Tested before a slot is asked for, so that no character is created that the list can't hold.
  if (voraNPC.iMapChrCnt >= VORA_NPC_MAP_MAX) {
    voraDebugPrintf("voraNPC BUFFER OVER: kind %d not placed (%d characters on the map)\n", kind, VORA_NPC_MAP_MAX);
    return -1;
  }
  const qujCharaID chr = qujCharaRegist(qujGetModelInfo(kind), GXO_MEM_SECTION, kSection);
  if (chr < 0) {
    voraDebugPrintf("voraNPC: no character slot for kind %d\n", kind);
    return -1;
  }
  qujCharaSetTalkAnim(chr, 0);
  // The count grows only once the slot is known to be good, so the list has no holes and a
  // returned index can be used at once.
  const int32_t npc = voraNPC.iMapChrCnt++;
  // The two zeros are the starting state and counter of the wander machine.
  voraNPC.chr[npc] = {chr, kind, flag, wander, script, 0, 0, resident};
  qujCharaPlayMotion(chr, motion, loop);
  // A motion that plays once starts at a random frame: with an end of 90 it starts somewhere from
  // 0 to 89. Looped motions start at their beginning.
  if (!loop) {
    const float end = qujCharaGetMotionEnd(chr, motion);
    if (end > 0.0f) qujCharaSetMotionFrame(chr, (float)Rand((int32_t)end));
  }
  K5WVector p{}, rot = {0.0f, heading, 0.0f, 0.0f};
  CellCentre(x, y, &p);
  qujCharaSetPos(chr, &p);
  qujCharaSetRot(chr, &rot);
  // Characters may stand outside the 40 by 40 grid, as the scene figure of map 5 at x 48 does.
  // Such a one is placed in the world but not entered in the grid.
  if (x >= 0 && x < 40 && y >= 0 && y < 40) kmqujGridSetCell(kmwemGetPlayerMapID(), x, y, (int16_t)kind, 0, 100, 100);
  return npc;
}

int32_t RegisterRecord(const voraNPCInitData& r) {
  return Register(r.chrID, r.flag, r.wander, r.script, r.resident, r.motion, r.loop, r.x, r.y, r.heading);
}

// A cell is near a resident when a main-table row of the map (other than the wandering ones) shares its
// x or y, or a field-object row shares its x or y or stands one column off.
bool NearResident(int32_t map, int32_t x, int32_t y) {
  // The rows run up to one with kind 0. Sharing one coordinate is enough: a row at (10, 12) rules
  // out the whole of column 10 and the whole of row 12, not just its own cell.
  for (const voraNPCInitData* r = voraNPCMainTable(); r->chrID != 0; r++)
    if (r->map == map && r->wander != 1 && (r->x == x || r->y == y)) return true;
  // Field objects rule out a wider strip: one at (10, 12) takes columns 9 to 11 and row 12.
  for (const voraNPCInitData* r = voraNPCFieldObjectTable(); r->chrID != 0; r++)
    if (r->map == map && (r->x == x || r->y == y || std::abs(r->x - x) == 1)) return true;
  return false;
}

// Puts a record's item on its own cell or, when both coordinates are VORA_NPC_NO_CELL, on a drawn
// one. The drawn cell isn't written back to the record, so the next entry draws again. The
// record's index goes along with the item so that kmvoraNPCDelItemObject can later empty the
// record.
void PlaceItem(int32_t index, voraNPCInitData& r, int32_t map) {
  int32_t x = r.x, y = r.y;
  if (x == VORA_NPC_NO_CELL && y == VORA_NPC_NO_CELL && !voraNPCFindFreeCell(map, r.chrID, &x, &y)) {
    voraDebugPrintf("voraNPC: no free cell for kind %d (record %d)\n", r.chrID, index);
    return;
  }
  const int32_t item = voraNPCItemPut(r.chrID, x, y, index);
  // Kind 455 is tipped by a quarter turn about x once its item object exists.
  if (item >= 0 && r.chrID == 455) {
    const K5WVector rot = {-kPi / 2, 0.0f, 0.0f, 0.0f};
    qujItemObjectSetRot(item, &rot);
  }
}

// Puts a jigsaw piece on the map; the record's motion field holds the piece number here. The
// position is stored only after the item object was created, so a failed placement leaves the
// earlier stored position as it was.
void PlacePiece(int32_t index, voraNPCInitData& r, int32_t map) {
  int32_t x = r.x, y = r.y;
  if (x == VORA_NPC_NO_CELL && y == VORA_NPC_NO_CELL && !voraNPCFindFreeCell(map, r.chrID, &x, &y)) {
    voraDebugPrintf("voraNPC: no free cell for puzzle piece %d\n", r.motion);
    return;
  }
  if (voraNPCItemPut(456, x, y, index) >= 0) kmvoraSetJigsawPiecePos(r.motion, map, x, y);
}

// Puts out the received bottles, held to 0 to 3, and below 3 perhaps one more by the fortune
// level. With 1 received and level 2 the rate is 20, so a second bottle comes when Rand(100) gives
// 0 to 19. In debug mode the rate is 100 and the extra one is certain.
void PlaceBottles(int32_t index, const voraNPCInitData& r, int32_t map) {
  int32_t n = kmhobiGetBMRNum();
  if (n > 3) n = 3;
  if (n < 0) n = 0;
  voraDebugPrintf("ボトルメール受信しているか:%d\n", n);
  if (n < 3) {
    static const int32_t kRate[5] = {0, 10, 20, 30, 70};
    const int32_t lv = kmvoraGetFortuneLevel(kmwemGetPlayerFortune(5));
    const int32_t rate = kmvoraGetDebugMode() ? 100 : kRate[lv];
    voraDebugPrintf("空き瓶 配置する lv:%d rate:%d\n", lv, rate);
    if (Rand(100) < rate) n++;
  }
  voraDebugPrintf("max:%d\n", n);
  for (int32_t b = 0; b < n; b++) {
    bool placed = false;
    for (int32_t t = 0; t < VORA_NPC_FREE_CELL_TRIES && !placed; t++) {
      const int32_t x = Rand(26), y = Rand(26);
      // A bottle needs an empty cell of attribute 9 that isn't near a resident. The draws cover
      // cells 0 to 25 both ways.
      if (kmqujGridGetModel(map, x, y) != -1 || kmqujGridGetAttr(map, x, y) != 9 || NearResident(map, x, y)) continue;
      const int32_t item = voraNPCItemPut(r.chrID, x, y, index);
      if (item >= 0) {
        // Each axis gets its own tilt in whole degrees: a draw of 0 gives -50 and a draw of 99
        // gives 49, turned into radians.
        const K5WVector rot = {(Rand(100) - 50) * kPi / 180, (Rand(100) - 50) * kPi / 180, (Rand(100) - 50) * kPi / 180,
                               0.0f};
        qujItemObjectSetRot(item, &rot);
      }
      // Entered at once, so that the next bottle of this loop finds the cell taken.
      kmqujGridSetCell(map, x, y, r.chrID, 0, 100, 100);
      voraDebugPrintf("ボトルメール配布 x:%d y:%d %d\n", x, y, b);
      placed = true;
    }
    if (!placed) voraDebugPrintf("ボトルメール配布失敗:%d\n", b);
  }
}

// Whether the crossword counts as solved for a map: maps 82 to 92 go by event flag 23, the others
// by flag 1 or flag 25.
bool CrossFlagSet(int32_t map) {
  if (map >= 82 && map <= 92) return kmvoraGetEventFlag(23) != 0;
  return kmvoraGetEventFlag(1) || kmvoraGetEventFlag(25);
}

// The net crossword is in play on the second island: one is held and co-op play is off.
bool NetCrosswordActive() { return kmtezGetNetCrossWorldFlag() == 1 && (kmStatusFlags & KM_STATUS_LAN) == 0; }

// The bounds come first, because the callers add and subtract random offsets and a cell off the
// grid must not reach the grid calls.
bool MonumentCellFree(int32_t map, int32_t x, int32_t y) {
  return x >= 0 && x < 40 && y >= 0 && y < 40 && kmqujGridCanPut(map, x, y) && kmqujGridGetModel(map, x, y) == -1;
}

// The caller's flag is shared by the record loop and PlaceNetCrossword within one map entry, so
// several crossword cells on a map bring the three characters only once.
void RegisterTrioOnce(bool& trioPlaced) {
  if (trioPlaced) return;
  for (int32_t i = 0; i < 3; i++) RegisterRecord(voraNPCCrossTrio()[i]);
  trioPlaced = true;
}

// A crossword monument on cell (x, y), entered in the grid, its node 2 hidden until the crossword is
// solved.
void AddMonument(int32_t map, int32_t x, int32_t y) {
  const int32_t id = AddObject(1559, x, y, 0.0f, true);
  // When the flag is set while the map is up, kmvoraRefreshCrossObjects shows the node.
  if (id >= 0 && !CrossFlagSet(map)) qujObjectSetNodeVisible(id, 2, 0);
}

// A monument on a free cell near (x, y) (x + 0-5, y - 0-5, 50 tries); the cell is given back (false
// when none was found).
bool PlaceMonumentNear(int32_t map, int32_t* x, int32_t* y) {
  for (int32_t t = 0; t < VORA_NPC_FREE_CELL_TRIES; t++) {
    // Drawn from the starting cell each time, so failed tries don't drift away: from (10, 20) the
    // candidates stay within x 10 to 15 and y 15 to 20. The caller's cell changes only on success.
    const int32_t cx = *x + Rand(6), cy = *y - Rand(6);
    if (!MonumentCellFree(map, cx, cy)) continue;
    AddMonument(map, cx, cy);
    *x = cx;
    *y = cy;
    return true;
  }
  voraDebugPrintf("voraNPC: no cell for a crossword monument\n");
  return false;
}

// A crossword cell's record (with the crossword trio, once per entry): the cell chosen at an earlier
// entry of the day (byte 6) stays; else one is chosen near the record's and stored, so that the
// monument stands still from one entry to the next.
void PlaceCrossword(voraNPCInitData& r, int32_t map, bool& trioPlaced) {
  RegisterTrioOnce(trioPlaced);
  // The stored cell is tested again because something else may hold it by now. In that case the
  // search below starts from the stored cell, since x and y no longer hold the record's first one.
  if (r.chosen == 1 && MonumentCellFree(map, r.x, r.y)) {
    AddMonument(map, r.x, r.y);
    return;
  }
  int32_t x = r.x, y = r.y;
  if (!PlaceMonumentNear(map, &x, &y)) return;
  // Written only after a monument stands; a failed search leaves the record as it was and the next
  // entry tries again.
  r.x = (uint8_t)x;
  r.y = (uint8_t)y;
  r.chosen = 1;
}

// The second island's monuments, one on each cell of the net crossword that belongs to this map. The
// nine maps 82-90 lie three by three (north-west to south-east) and each takes three by three cells of
// the grid, placed as the crossword guide's cells of the first island are (from its master row's
// cell); cells beyond the ninth row or column have no map. Nothing is stored: the net crossword has no
// records of the day.
void PlaceNetCrossword(int32_t map, bool& trioPlaced) {
  // Cells per side for sizes 1 to 4; index 0 serves sizes outside that range with 8.
  static const int32_t kSide[5] = {8, 5, 8, 10, 12};
  const int32_t size = kmhobiGetCrosswordSize();
  const int32_t side = kSide[size >= 1 && size <= 4 ? size : 0];
  const voraNPCInitData* guide = voraNPCMainTable();
  while (guide->chrID != 0 && guide->chrID != 289) guide++;
  // Without a row of kind 289 there is no base cell to measure from, so no monuments are placed.
  if (guide->chrID == 0) return;
  const int32_t baseX = guide->x, baseY = guide->y;
  for (int32_t r = 0; r < side && r < 9; r++)
    for (int32_t c = 0; c < side && c < 9; c++) {
      // Each map takes a block of three rows and three columns. Row 4, column 7 gives 82 + 3 * 1 +
      // 2 = 87, so that cell is handled only on map 87. A nonzero answer from
      // kmhobiCanPutCrossPiece, which takes the column first, skips the cell.
      if (82 + 3 * (r / 3) + c / 3 != map || kmhobiCanPutCrossPiece(c, r) != 0) continue;
      // Columns go up in x and rows go down in y, 8 cells apart. Row 4, column 7 starts at baseX +
      // 9, baseY - 9. The search reaches 5 cells further, so the areas of neighbouring monuments
      // (offsets 1-6, 9-14, 17-22) don't overlap.
      int32_t x = baseX + 8 * (c % 3) + 1, y = baseY - 8 * (r % 3) - 1;
      voraDebugPrintf("base:%d %d\n", x, y);
      RegisterTrioOnce(trioPlaced);
      PlaceMonumentNear(map, &x, &y);
    }
}

// The costume figures of both sexes where the player's figure (kind 257, hidden) stands: the head,
// upper and lower of each sex's costume, each from its sex's folder, hidden until shown.
void BuildCostumes(int32_t chr) {
  static constexpr int32_t kModels[2][3] = {{574, 514, 544}, {575, 515, 545}};
  K5WVector pos{}, rot{};
  qujCharaGetPos(chr, &pos);
  qujCharaGetRot(chr, &rot);
  for (int32_t sex = 0; sex < 2; sex++)
    for (int32_t part = 0; part < 3; part++) {
      const qujCharaID slot = qujCharaRegistSex(qujGetModelInfo(kModels[sex][part]), GXO_MEM_SECTION, kSection, 0, sex);
      // Stored even when negative; voraNPCModelChange skips such entries. These slots are kept
      // outside voraNPC.chr, so they don't use up the map's character list and the wander machine
      // and talk search don't see them.
      voraNPC.costume[sex][part] = slot;
      if (slot < 0) {
        voraDebugPrintf("voraNPC: no character slot for a costume figure (model %d)\n", kModels[sex][part]);
        continue;
      }
      qujCharaSetPos(slot, &pos);
      qujCharaSetRot(slot, &rot);
      qujCharaSetVisible(slot, 0);
    }
}

// What some kinds need beyond their character: hidden nodes, effect objects, costumes. It runs
// after Register has placed the character, because several cases read its position back.
void KindExtras(int32_t npc, int32_t map) {
  const voraNPCMapChr& c = voraNPC.chr[npc];
  switch (c.chrID) {
    case 257:
      qujCharaSetVisible(c.chr, 0);
      BuildCostumes(c.chr);
      break;
    case 259: AddHiddenEffect(427, c.chr); break;
    case 271:
      qujCharaSetNodeVisible(c.chr, 32, 0);
      qujCharaSetNodeVisible(c.chr, 33, 0);
      break;
    case 281:
      // Outside map 5 the character itself starts hidden, and object 1467 is put at the fixed cell
      // (14, 18), a quarter turn round. Effects plays nothing for the character until it is made
      // visible.
      if (map != 5) {
        qujCharaSetGroundFollow(c.chr, 0);
        qujCharaSetVisible(c.chr, 0);
        AddObject(1467, 14, 18, -kPi / 2, true);
      }
      break;
    case 303: {
      int32_t x, y;
      // The cell is worked back from the character's position. Register has already entered that
      // cell in the grid, so the object isn't entered a second time.
      K5WVector p{};
      qujCharaGetPos(c.chr, &p);
      qujWorldToGrid(&p, &x, &y);
      AddObject(1680, x, y, 0.0f, false);
      qujCharaSetNodeVisible(c.chr, 33, 0);
      break;
    }
    case 304:
      qujCharaSetVisible(c.chr, 0);
      AddHiddenEffect(428, c.chr);
      break;
    case 314:
      if (map == 3 || map == 5) break;
      qujCharaSetNodeVisible(c.chr, 34, 0);
      // On weekdays 2, 4 and 6 the figure gets two hidden effect objects; on the other days it
      // gets the next script number and a texture animation instead.
      if (voraNPC.weekday == 2 || voraNPC.weekday == 4 || voraNPC.weekday == 6) {
        AddHiddenEffect(434, c.chr);
        AddHiddenEffect(436, c.chr);
      } else {
        // Raises the map character's copy, not the layout record, so a new entry starts from the
        // record's number again and the step doesn't add up.
        voraNPC.chr[npc].script++;
        static const char* const kFrames[3] = {"c092_t05", "c092_t07", "c092_t08"};
        // The handle and the character slot are kept together, since voraNPCSetTexAnimFrame needs
        // both.
        voraNPC.texAnim =
            Gxo3DEntryTexAnim("disc0:/PSP_GAME/USRDIR/data/script/", kFrames, 3, GXO_MEM_SECTION, kSection);
        voraNPC.texAnimChr = c.chr;
      }
      break;
    case 315:
    case 316: qujCharaSetNodeVisible(c.chr, 34, 0); break;
    default: break;
  }
}

// Starts a resident walking to a point whose height the caller has already set. The counter
// restarts here, so the timings in Wander count from the start of the walk.
void StepToward(int32_t npc, const K5WVector& target, float speed) {
  const int32_t chr = voraNPC.chr[npc].chr;
  qujCharaSetMoveSpeed(chr, speed);
  qujCharaTurnToPoint(chr, &target);
  qujCharaMoveTo(chr, &target);
  qujCharaPlayMotion(chr, kWalkMotion, 1);
  voraNPC.chr[npc].counter = 0;
}

// Picks a random cell at about the resident's height and sends it there. Success leaves it in
// VORA_NPC_WALKING; each other way out leaves it standing.
void ChooseWalk(int32_t npc) {
  voraNPCMapChr& c = voraNPC.chr[npc];
  // With one of the five low status bits set no new walk begins.
  if (kmStatusFlags & 0x1f) {
    voraNPCStopForTalk(npc);
    return;
  }
  // Kind 261 walks at 0.8; the others walk at 2.0 one time in four and at 1.0 otherwise.
  const float speed = c.chrID == 261 ? 0.8f : (Rand(4) == 0 ? 2.0f : 1.0f);
  K5WVector pos{};
  qujCharaGetPos(c.chr, &pos);
  for (int32_t t = 0; t < kWanderDraws; t++) {
    const int32_t x = Rand(26), y = Rand(26);
    K5WVector target{};
    CellCentre(x, y, &target);
    // A height difference of more than 10 either way is refused: from height 12, a cell at 22 will
    // do and one at 23 won't.
    if (std::fabs(target.y - pos.y) > 10.0f) continue;
    StepToward(npc, target, speed);
    c.iState = VORA_NPC_WALKING;
    return;
  }
  // no cell at the resident's height: it stands and tries again later
  voraNPCStopForTalk(npc);
  c.counter = 0;
}

// Random effects around two kinds while they are visible, drawn anew each frame: about one frame
// in 30 for kind 281 and one in 15 for kind 301.
void Effects(const voraNPCMapChr& c, int32_t map) {
  if (c.chrID == 281 && qujCharaIsVisible(c.chr) && Rand(30) == 0) {
    K5WVector p{};
    qujCharaGetPos(c.chr, &p);
    if (map == 5) {
      p.y += 3.5f;
      bixPlayEffect(32, &p);
    } else {
      bixPlayEffect(31, &p);
    }
  }
  if (c.chrID == 301 && qujCharaIsVisible(c.chr) && Rand(15) == 0) {
    K5WVector p{};
    qujCharaGetPos(c.chr, &p);
    // The effect is scattered about the character: x and z move by -15 to 14, and 0 to 39 is taken
    // off y.
    p.x += (float)(Rand(30) - 15);
    p.y -= (float)Rand(40);
    p.z += (float)(Rand(30) - 15);
    bixPlayEffect(12, &p);
  }
}

// One frame of a resident's wander machine. The usual round is choose, walk, stop, stand and
// choose again; kinds 320 and 321 go from standing to following instead. The counter measures time
// in a state, and advance says whether this frame counts.
void Wander(int32_t npc) {
  voraNPCMapChr& c = voraNPC.chr[npc];
  const bool event = (kmStatusFlags & KM_STATUS_EVENT) != 0;
  bool advance = true;
  switch (c.iState) {
    case VORA_NPC_CHOOSE_WALK: ChooseWalk(npc); break;
    case VORA_NPC_WALKING:
      // From count 121 on, every 40th count (121, 161, 201) has a 1 in 12 chance of ending the
      // walk early.
      if (c.counter >= 121 && (c.counter - 121) % 40 == 0 && Rand(12) == 0) c.iState = VORA_NPC_STOP;
      // Arriving and bumping into something both end the walk.
      if (!qujCharaIsMoving(c.chr) || qujCharaIsCollided(c.chr)) c.iState = VORA_NPC_STOP;
      break;
    // Lasts one frame: voraNPCStopForTalk moves the state on to standing, and the cleared counter
    // starts the wait from 0.
    case VORA_NPC_STOP:
      voraNPCStopForTalk(npc);
      c.counter = 0;
      // Has to follow the stop above, which starts the idle motion and would replace this one.
      if (c.chrID >= 263 && c.chrID <= 266 && Rand(5) == 0) qujCharaPlayMotion(c.chr, 7, 0);
      advance = false;
      break;
    case VORA_NPC_STANDING:
      // These two kinds set off again quickly: at counts 11, 21, 31 and so on, with 9 chances in
      // 10. The other kinds wait for 41, 71, 101 and so on, with 1 chance in 3. An event holds the
      // counter, so the wait goes on afterwards from where it was.
      if (c.chrID == 320 || c.chrID == 321) {
        if (c.counter >= 11 && (c.counter - 11) % 10 == 0 && Rand(10) < 9)
          c.iState = event ? VORA_NPC_WALKING : VORA_NPC_FOLLOW;
      } else if (event) {
        advance = false;
      } else if (c.counter >= 41 && (c.counter - 41) % 30 == 0 && Rand(3) == 0) {
        c.iState = VORA_NPC_CHOOSE_WALK;
      }
      if (event && (c.chrID == 320 || c.chrID == 321)) advance = false;
      break;
    // Nothing in this machine leaves the held state; it ends through voraNPCSetState or when
    // voraUpdateNPC stops the resident.
    case VORA_NPC_HELD: break;
    case VORA_NPC_RUN_TO_PLAYER: {
      K5WVector target{};
      qujPlayerGetPos(&target);
      int32_t x, y;
      qujWorldToGrid(&target, &x, &y);
      // The height comes from the ground of the player's cell, not from the player's own position.
      target.y = qujGetCellGroundHeight(x, y);
      StepToward(npc, target, 2.0f);
      c.iState = VORA_NPC_RUNNING;
      advance = false;
      break;
    }
    case VORA_NPC_RUNNING:
      // The run ends on arrival, or at count 40 if the player's old position hasn't been reached.
      // Collisions don't end it.
      if (!qujCharaIsMoving(c.chr) || c.counter >= 40) c.iState = VORA_NPC_STOP;
      break;
    case VORA_NPC_FOLLOW: {
      K5WVector target{};
      // The one followed is the entry just before in the map list, so the order of the records
      // decides who walks behind whom. Entry 0 has none before it and takes its own position.
      qujCharaGetPos(npc > 0 ? voraNPC.chr[npc - 1].chr : c.chr, &target);
      int32_t x, y;
      qujWorldToGrid(&target, &x, &y);
      target.y = qujGetCellGroundHeight(x, y);
      StepToward(npc, target, 1.3333f);
      // One time in 64 the next frame picks a random walk instead, which replaces the target just
      // set.
      c.iState = Rand(64) < 63 ? VORA_NPC_FOLLOWING : VORA_NPC_CHOOSE_WALK;
      advance = false;
      break;
    }
    case VORA_NPC_FOLLOWING:
      // As for a walk, but sooner and more often: counts 61, 81, 101 and so on.
      if (c.counter >= 61 && (c.counter - 61) % 20 == 0 && Rand(12) == 0) c.iState = VORA_NPC_STOP;
      if (!qujCharaIsMoving(c.chr) || qujCharaIsCollided(c.chr)) c.iState = VORA_NPC_STOP;
      break;
    default: break;
  }
  if (advance) c.counter++;
}

// Within reach and 60 degrees of the player's facing.
bool InFront(const K5WVector& player, float yaw, const K5WVector& p, float reach, float* dist2) {
  // Measured on the ground plane; a difference in height plays no part. The squared distance is
  // written only for a point within reach, so callers may read it only after a true result.
  const float dx = p.x - player.x, dz = p.z - player.z;
  const float d2 = dx * dx + dz * dz;
  if (d2 > reach * reach) return false;
  *dist2 = d2;
  // A point on the player's own spot has no direction, and the division below would be by zero; it
  // counts as in front.
  if (d2 == 0.0f) return true;
  // a figure turned by yaw faces (-sin yaw, -cos yaw): yaw pi faces +z
  const float cosAngle = -(dx * std::sin(yaw) + dz * std::cos(yaw)) / std::sqrt(d2);
  // 0.5 is the cosine of 60 degrees. At yaw 0 a point 10 off towards -z gives 1 and passes, while
  // one 10 off towards +z gives -1 and is refused.
  return cosAngle >= 0.5f;
}

// Kinds that voraNPCFindNearest passes over when it looks for a character.
bool SpeaksElsewhere(int32_t kind) {
  switch (kind) {
    case 260:
    case 271:
    case 278:
    case 280:
    case 281:
    case 289:
    case 290:
    case 291:
    case 293:
    case 304: return true;
    default: return kind >= 415 && kind <= 426;
  }
}

}  // namespace

// Today's skeleton maps from the layout: the first records of kinds 263-265 outside the cave.
void voraNPCRebuildSkulMaps() {
  // Cleared first, so a kind without a matching record reads as map 0.
  for (int32_t s = 0; s < 3; s++) voraNPC.skulMap[s] = 0;
  bool found[3] = {};
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    const voraNPCInitData* r = voraNPCGetRecord(i);
    if (r->chrID == 0) break;
    const int32_t s = r->chrID - 263;
    // Kinds 263, 264 and 265 become 0, 1 and 2. Only a record with resident 5 on a map up to 103
    // counts, which also drops emptied records, and the found mark keeps the first match.
    if (s < 0 || s > 2 || found[s] || r->map == 80 || r->map > 103 || r->resident != 5) continue;
    voraNPC.skulMap[s] = r->map;
    found[s] = true;
  }
}

// Builds the current map's population from the layout. The counts go back to zero first, since the
// helpers append to these lists. Then come the jigsaw pieces, the other records, the net
// crossword, the field objects and the scene figures; each step sees the grid cells taken by those
// before it.
void voraInitNPC() {
  voraDebugPrintf("enter voraInitNPC.\n");
  voraNPC.iMapChrCnt = 0;
  voraNPC.iItemCnt = 0;
  voraNPC.objectCnt = 0;
  voraNPC.texAnim = -1;
  voraNPC.texAnimChr = -1;
  for (auto& sex : voraNPC.costume)
    for (int32_t& slot : sex) slot = -1;
  const wemGameTime* now = kmwemGetGameTime();
  voraNPC.weekday = now->week;
  // Whole weeks from the day count. The weekday has to be set before the records are placed,
  // because KindExtras chooses by it.
  voraNPC.week = kmvoraGetDayCount(now) / 7;
  // Six zeros mean that no layout time is stored yet, so a day is started before the records are
  // read.
  const int32_t* last = kmvoraGetNPCLayoutTime();
  if (last[0] == 0 && last[1] == 0 && last[2] == 0 && last[3] == 0 && last[4] == 0 && last[5] == 0)
    kmvoraInitNPCDayStart();
  voraNPCRebuildSkulMaps();
  const int32_t map = kmwemGetPlayerMapID();

  if (map == 62) AddObject(1485, 6, 4, 0.0f, true);
  // map 36's event object stands until its event is done and a nickname has been obtained
  if (map == 36 && !(kmvoraGetEventFlag(28) && kmvoraGetAdanaNum() > 0)) qujPutEventMapObject();

  // The pieces go first, so an item that draws its cell in the next pass finds theirs already
  // taken. A record of kind 0 ends the layout in both passes.
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    voraNPCInitData& r = *voraNPCGetRecord(i);
    if (r.chrID == 0) break;
    if (r.chrID != 456 || !voraNPCIsValidRecord(&r) || !voraNPCIsPresent(&r, map)) continue;
    PlacePiece(i, r, map);
  }

  bool trioPlaced = false;
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    voraNPCInitData& r = *voraNPCGetRecord(i);
    if (r.chrID == 0) break;
    if (r.map != map) continue;
    if (!voraNPCIsValidRecord(&r)) {
      voraDebugPrintf("voraNPC: record %d refused (kind %d, script %d, cell %d %d)\n", i, r.chrID, r.script, r.x, r.y);
      continue;
    }
    if (r.chrID == 456 || !voraNPCIsPresent(&r, map)) continue;
    voraDebugPrintf("voraNPCInitData[%d].chrID:%d\n", i, r.chrID);
    const int32_t kind = r.chrID;
    // With these five scripts kind 266 appears only once event flag 6 is set, or in debug mode.
    if (kind == 266 && (r.script == 39 || r.script == 58 || r.script == 61 || r.script == 62 || r.script == 65) &&
        !kmvoraGetEventFlag(6) && !kmvoraGetDebugMode())
      continue;
    if ((kind >= 438 && kind <= 451) || kind == 455 || (kind >= 482 && kind <= 484) || (kind >= 578 && kind <= 583)) {
      PlaceItem(i, r, map);
      continue;
    }
    if (kind == 454) {
      PlaceBottles(i, r, map);
      continue;
    }
    if (kind == 1655 || kind == 1666 || kind == 1667) continue;
    // The loop setting is written into the record at each entry, so it follows event flag 7 even
    // if the flag changed since the last visit.
    if (kind == 280) r.loop = kmvoraGetEventFlag(7) == 1 ? 1 : 0;
    if (kind == 289) {
      // Records of this kind serve the first island only; the second island's monuments come from
      // PlaceNetCrossword after this loop.
      const bool firstIsland = !qujIsSecondIslandID(map);
      const bool show = firstIsland && kmwemGetStatueFlag(6);
      voraDebugPrintf(show ? "配置する\n" : "配置しない\n");
      if (show) PlaceCrossword(r, map, trioPlaced);
      continue;
    }
    if (kind == 293) {
      // The first island asks for statue flag 6, the second for an active net crossword.
      if (!qujIsSecondIslandID(map) ? !kmwemGetStatueFlag(6) : !NetCrosswordActive()) continue;
      if (RegisterRecord(r) < 0) continue;
      // The two objects come only with the character. The first takes the cell next to it, at y -
      // 1, in the grid; the second shares the character's cell, which Register has already
      // entered.
      AddObject(1468, r.x, r.y - 1, r.heading, true);
      AddObject(1560, r.x, r.y, 0.0f, false);
      continue;
    }
    const int32_t npc = RegisterRecord(r);
    if (npc >= 0) KindExtras(npc, map);
  }

  // Runs after the records, so the monuments avoid the cells those took, and trioPlaced carries
  // over.
  if (map >= 82 && map <= 90 && NetCrosswordActive()) PlaceNetCrossword(map, trioPlaced);

  for (const voraNPCInitData* r = voraNPCFieldObjectTable(); r->chrID != 0; r++) {
    if (r->map != map) continue;
    // Kind 1655 is a character although it stands in the object table, so it goes into the
    // character list.
    if (r->chrID == 1655)
      RegisterRecord(*r);
    else
      AddObject(r->chrID, r->x, r->y, r->heading, true);
  }

  // the scenes' hidden effect object, which their scripts take (the object command's which 10) and
  // show where they need it
  if (map == 3 || map == 5) AddHiddenEffect(437, -1);
  if (map == 5) {
    static const struct {
      int32_t kind, motion, x, y;
    } kScene[6] = {{258, 1, 3, 13},  {314, 1, 12, 14}, {281, 2, 21, 14},
                   {302, 1, 30, 14}, {284, 1, 39, 14}, {263, 1, 48, 14}};
    // Registered directly with wander 0 and without KindExtras, so the figures stay at their
    // places, 9 cells apart, with none of the extras of their kinds.
    for (const auto& s : kScene) Register(s.kind, 0, 0, 0, 0, s.motion, 1, s.x, s.y, 0.0f);
  }
  voraDebugPrintf("voraNPC.iMapChrCnt:%d\n", voraNPC.iMapChrCnt);
  voraDebugPrintf("exit voraNPC.\n");
}

void voraUpdateNPC() {
  const int32_t map = kmwemGetPlayerMapID();
  for (int32_t npc = 0; npc < voraNPC.iMapChrCnt; npc++) {
    voraNPCMapChr& c = voraNPC.chr[npc];
    Effects(c, map);
    if (!c.wander) continue;
    // The mask covers bits 0, 1, 2 and 4. While one is set, a moving resident is stopped, and a
    // standing one still goes through Wander. Bit 3 alone lets a walk finish, but ChooseWalk,
    // whose mask is 0x1f, starts no new one.
    if ((kmStatusFlags & 0x17) && c.iState != VORA_NPC_STANDING) {
      voraNPCStopForTalk(npc);
      c.counter++;
      continue;
    }
    Wander(npc);
  }
}

void voraTermNPC() {}

// Gives the list index of the first character of a kind; with several of the same kind the later
// ones aren't reached this way.
int32_t voraNPCFindKind(int32_t kind) {
  for (int32_t i = 0; i < voraNPC.iMapChrCnt; i++)
    if (voraNPC.chr[i].chrID == kind) return i;
  return -1;
}

int32_t voraNPCGetChr(int32_t npc) { return Chr(npc) ? Chr(npc)->chr : -1; }
int32_t voraNPCGetCharaSlot(int32_t npc) { return voraNPCGetChr(npc); }
int32_t voraNPCGetScript(int32_t npc) { return Chr(npc) ? Chr(npc)->script : -1; }
// An index outside the list asks for the name of resident 0.
const char* voraNPCGetName(int32_t npc) { return kmvoraGetNPCName(Chr(npc) ? Chr(npc)->resident : 0); }
int32_t voraNPCGetCount() { return voraNPC.iMapChrCnt; }
int32_t voraNPCGetState(int32_t npc) { return Chr(npc) ? Chr(npc)->iState : 0; }
// Changes the state alone: motion and counter stay, and the new state is acted on at the
// resident's next Wander step.
void voraNPCSetState(int32_t npc, int32_t state) {
  if (Chr(npc)) Chr(npc)->iState = state;
}
// Gives 0 while the resident is stopping or standing, and 1 in the other states as well as for an
// index outside the list.
int32_t voraNPCIsResting(int32_t npc) {
  const voraNPCMapChr* c = Chr(npc);
  return c && (c->iState == VORA_NPC_STOP || c->iState == VORA_NPC_STANDING) ? 0 : 1;
}

// Halts a character where it is and puts it in the standing state. The counter is left alone;
// callers that want a fresh wait clear it themselves, after this call.
void voraNPCStopForTalk(int32_t npc) {
  voraNPCMapChr* c = Chr(npc);
  if (!c || !qujCharaIsUsed(c->chr)) return;
  K5WVector p{};
  qujCharaGetPos(c->chr, &p);
  qujCharaSetPos(c->chr, &p);
  qujCharaStop(c->chr);
  if (c->chrID == 297)
    qujCharaPlayMotion(c->chr, 2, 1);
  else
    qujCharaPlayIdleMotion(c->chr, 1);
  c->iState = VORA_NPC_STANDING;
}

// The run begins at the next Wander step, so it works for residents whose wander field is set.
void voraNPCRunToPlayer(int32_t npc) { voraNPCSetState(npc, VORA_NPC_RUN_TO_PLAYER); }

// Finds the nearest thing in front of the player and leaves at most one of the three results
// different from -1. One best distance runs through the three searches, so a later hit clears the
// earlier result: an item at 30 (900) beats a character at 50 (2500). On equal distance the
// earlier search wins.
void voraNPCFindNearest(int32_t* npc, int32_t* object, int32_t* itemObject) {
  *npc = *object = *itemObject = -1;
  K5WVector player{};
  qujPlayerGetPos(&player);
  const float yaw = qujPlayerGetRotY();
  float best = 0.0f, d2 = 0.0f;
  bool found = false;
  for (int32_t i = 0; i < voraNPC.iMapChrCnt; i++) {
    if (SpeaksElsewhere(voraNPC.chr[i].chrID)) continue;
    K5WVector p{};
    qujCharaGetPos(voraNPC.chr[i].chr, &p);
    if (InFront(player, yaw, p, 80.0f, &d2) && (!found || d2 < best)) {
      best = d2;
      found = true;
      *npc = i;
    }
  }
  for (int32_t id = 0; id < QUJ_OBJECT_MAX; id++) {
    if (!qujObjectIsUsed(id)) continue;
    const int32_t m = qujObjectGetModelId(id);
    // Of the map objects, only these three models can be a target.
    if (m != 1559 && m != 1666 && m != 1667) continue;
    K5WVector p{};
    qujObjectGetPos(id, &p);
    if (InFront(player, yaw, p, 80.0f, &d2) && (!found || d2 < best)) {
      best = d2;
      found = true;
      *npc = -1;
      *object = id;
    }
  }
  // an item object a mini event claims (its hidden flag) is not a target
  for (int32_t id = 0; id < QUJ_ITEM_OBJECT_MAX; id++) {
    if (!qujItemObjectIsUsed(id) || !kmtezItemObjectGetVisibleFlag(id) || qujItemObjectGetHiddenFlag(id)) continue;
    K5WVector p{};
    qujItemObjectGetPos(id, &p);
    // Items have half the reach of characters and objects, 40 instead of 80.
    if (InFront(player, yaw, p, 40.0f, &d2) && (!found || d2 < best)) {
      best = d2;
      found = true;
      *npc = *object = -1;
      *itemObject = id;
    }
  }
}

// Draws a cell and, on success, enters the kind in the grid at once, so the next call can't return
// the same one. On failure it returns 0 and leaves x and y untouched.
int32_t voraNPCFindFreeCell(int32_t map, int32_t kind, int32_t* x, int32_t* y) {
  for (int32_t t = 0; t < VORA_NPC_FREE_CELL_TRIES; t++) {
    const int32_t cx = Rand(26), cy = Rand(26);
    if (!kmqujGridCanPut(map, cx, cy) || kmqujGridGetModel(map, cx, cy) != -1 || NearResident(map, cx, cy)) continue;
    kmqujGridSetCell(map, cx, cy, (int16_t)kind, 0, 100, 100);
    *x = cx;
    *y = cy;
    return 1;
  }
  return 0;
}

// Creates an item object on a cell and lists it with its record and cell; the grid is left to the
// caller. It returns the item object's id, not the list position, or -1 when the list is full or
// no object was created.
int32_t voraNPCItemPut(int32_t kind, int32_t x, int32_t y, int32_t record) {
  voraDebugPrintf("voraNPCItemPut\n");
  if (voraNPC.iItemCnt >= VORA_NPC_ITEM_MAX) return -1;
  const int32_t item = qujItemObjectCreate(qujGetModelInfo(kind));
  if (item < 0) return -1;
  K5WVector p{};
  CellCentre(x, y, &p);
  qujItemObjectSetPos(item, &p);
  voraNPC.iItem[voraNPC.iItemCnt] = item;
  voraNPC.iItemRec[voraNPC.iItemCnt] = record;
  voraNPC.iItemX[voraNPC.iItemCnt] = (uint8_t)x;
  voraNPC.iItemY[voraNPC.iItemCnt] = (uint8_t)y;
  voraDebugPrintf("voraNPC.iItem[%d]:%d\n", voraNPC.iItemCnt, item);
  voraNPC.iItemCnt++;
  return item;
}

// Forgets a listed item and empties its record, so that it isn't placed again at the next entry; a
// jigsaw piece also loses its stored position. The item object itself isn't deleted here.
void kmvoraNPCDelItemObject(int32_t itemObject) {
  voraDebugPrintf("kmvoraNPCDelItemObject:%d\n", itemObject);
  for (int32_t i = 0; i < voraNPC.iItemCnt; i++) {
    // Removed entries hold -1, so a negative id must not be allowed to match them.
    if (voraNPC.iItem[i] != itemObject || itemObject < 0) continue;
    voraNPCInitData* r = voraNPCGetRecord(voraNPC.iItemRec[i]);
    if (r) {
      r->map = VORA_NPC_NO_MAP;
      if (r->chrID == 456) kmvoraSetJigsawPiecePos(r->motion, VORA_JIGSAW_NO_MAP, -1, -1);
    }
    voraNPC.iItem[i] = -1;
    return;
  }
}

// Gives the cell an item was put on, not one worked out from where it is now. For an item that
// isn't listed it returns 0 and leaves x and y as they were.
int32_t kmvoraNPCGetItemCell(int32_t itemObject, int32_t* x, int32_t* y) {
  for (int32_t i = 0; i < voraNPC.iItemCnt; i++) {
    if (voraNPC.iItem[i] != itemObject || itemObject < 0) continue;
    *x = voraNPC.iItemX[i];
    *y = voraNPC.iItemY[i];
    return 1;
  }
  return 0;
}

// Makes a layout record for each piece with a stored map from 0 to 103. Only the map is carried
// over: the cell stays VORA_NPC_NO_CELL, so PlacePiece draws one when the piece is put out.
void voraNPCPlacePieces() {
  const int32_t map = kmwemGetPlayerMapID();
  for (int32_t p = 0; p < VORA_JIGSAW_PIECES; p++) {
    int32_t pm, px, pz;
    kmvoraGetJigsawPiecePos(p, &pm, &px, &pz);
    if (pm == VORA_JIGSAW_NO_MAP || pm < 0 || pm > 103) continue;
    int32_t slot = -1;
    for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
      const voraNPCInitData* r = voraNPCGetRecord(i);
      // Takes the first emptied record, or the end of the layout when none comes before it.
      if (r->chrID == 0 || r->map == VORA_NPC_NO_MAP) {
        slot = i;
        break;
      }
    }
    if (slot < 0) return;
    voraNPCInitData& r = *voraNPCGetRecord(slot);
    // Read before the record is overwritten; only a record added at the end may raise the count.
    const bool end = r.chrID == 0;
    r = voraNPCInitData{};
    r.chrID = 456;
    r.motion = (uint8_t)p;
    r.map = (uint8_t)pm;
    r.x = r.y = VORA_NPC_NO_CELL;
    r.script = 29;
    if (end && slot >= voraNPC.iChrCnt) voraNPC.iChrCnt = slot + 1;
    // Piece 0 appears at once if it belongs to the current map. The others wait for voraInitNPC at
    // the next entry.
    if (p == 0 && pm == map) PlacePiece(slot, r, map);
  }
}

void voraNPCClearPieces() {
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    voraNPCInitData* r = voraNPCGetRecord(i);
    if (r->chrID == 0) break;
    if (r->chrID != 456) continue;
    // Only the map is cleared. The kind must stay nonzero, because a kind of 0 would end the
    // layout here and hide the records behind it.
    r->map = VORA_NPC_NO_MAP;
    kmvoraSetJigsawPiecePos(r->motion, VORA_JIGSAW_NO_MAP, -1, -1);
  }
}

// 0 stands both for a number outside 0 to 2 and for a kind without a matching record today.
int32_t kmvoraGetSkulMap(int32_t n) { return n >= 0 && n < 3 ? voraNPC.skulMap[n] : 0; }

void kmvoraRefreshCrossObjects() {
  const bool show = CrossFlagSet(kmwemGetPlayerMapID());
  for (int32_t i = 0; i < voraNPC.objectCnt; i++)
    if (voraNPC.objectModel[i] == 1559) qujObjectSetNodeVisible(voraNPC.object[i], 2, show ? 1 : 0);
}

void voraNPCSetTexAnimFrame(int32_t frame) {
  // Does nothing unless kind 314's figure was given its texture animation at this entry and is
  // still in use.
  if (voraNPC.texAnim < 0 || !qujCharaIsUsed(voraNPC.texAnimChr)) return;
  Gxo3DSetTexAnimFrame(qujCharaGetModel(voraNPC.texAnimChr), kTexAnimSlot, voraNPC.texAnim, frame);
}

// Gives the id of the first listed object of a model, which is how the hidden effect objects can
// be reached; -1 when there is none.
int32_t kmvoraNPCGetExtraObject(int32_t model) {
  for (int32_t i = 0; i < voraNPC.objectCnt; i++)
    if (voraNPC.objectModel[i] == model) return voraNPC.object[i];
  return -1;
}

// Works on the costume figures of the player's sex. Variant 0 shows them with motion 44 looped,
// variant 1 plays motion 45 once without changing their visibility, and other values do nothing.
void voraNPCModelChange(int32_t variant) {
  const int32_t sex = kmwemGetPlayerSex() == 0 ? 0 : 1;
  for (const qujCharaID slot : voraNPC.costume[sex]) {
    if (slot < 0 || !qujCharaIsUsed(slot)) continue;
    if (variant == 0) {
      qujCharaSetVisible(slot, 1);
      qujCharaPlayMotion(slot, 44, 1);
    } else if (variant == 1) {
      qujCharaPlayMotion(slot, 45, 0);
    }
  }
}

// Gives -1 for a sex or part out of range, and also for a figure that hasn't been built on this
// map.
int32_t voraNPCGetCostume(int32_t sex, int32_t part) {
  return sex >= 0 && sex < 2 && part >= 0 && part < 3 ? voraNPC.costume[sex][part] : -1;
}
