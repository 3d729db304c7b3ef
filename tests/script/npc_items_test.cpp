// The residents' layout and the items, monuments and objects it puts on the map, with the real field of
// the sample disc's map 22: the item delete command clears the picked item's own cell, items a mini
// event claims are no target, the crossword monument keeps the cell chosen for the day, the counter of
// the second island waits for the net crossword, and the scenes of maps 3 and 5 get their hidden
// object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "field/FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/script/scpCommands.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/hobiSmallData.h"
#include "game/state/qujCrossword.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

class ResidentItems : public FieldFixture {
 protected:
  // Today's layout with one more record, laid out before the entry; its index.
  static int32_t LayOutWith(int16_t kind, uint8_t map, uint8_t x, uint8_t y) {
    kmvoraClearNPCLayoutTime();
    kmvoraInitNPCDayStart();
    int32_t free = 0;
    while (voraNPCGetRecord(free)->chrID != 0) free++;
    voraNPCInitData& r = *voraNPCGetRecord(free);
    r = voraNPCInitData{};
    r.chrID = kind;
    r.map = map;
    r.x = x;
    r.y = y;
    r.loop = 1;
    r.motion = 1;
    r.script = kind == 289 ? 3 : 29;
    return free;
  }
  void Enter() {
    srand(26);
    EnterAfterTheWipe(22);
  }
  // The item object the layout put for record `index`, -1 none.
  static int32_t ItemOfRecord(int32_t index) {
    for (int32_t i = 0; i < voraNPC.iItemCnt; i++)
      if (voraNPC.iItemRec[i] == index) return voraNPC.iItem[i];
    return -1;
  }
  // A cell of map 22 that holds a map object's model.
  static void OccupiedCell(int32_t* x, int32_t* z) {
    for (*x = 0; *x < QUJ_GRID_SIZE; ++*x)
      for (*z = 0; *z < QUJ_GRID_SIZE; ++*z)
        if (kmqujGridGetModel(22, *x, *z) >= 1399) return;
    FAIL() << "map 22 has no map object";
  }
  // Runs a command's handler on record 0 of a script made of that one record.
  static int32_t Run(int32_t (*handler)(int32_t), std::initializer_list<int32_t> args) {
    alignas(4) static uint8_t script[kVoraRecordOffset + sizeof(voraScriptCommand)];
    voraScriptCommand record{};
    int32_t k = 0;
    for (const int32_t a : args) record.arg[k++] = a;
    std::memcpy(script + kVoraRecordOffset, &record, sizeof record);
    uint8_t* const loaded = voraScriptState.voraScriptBuf;
    voraScriptState.voraScriptBuf = script;
    const int32_t next = handler(0);
    voraScriptState.voraScriptBuf = loaded;
    return next;
  }
  static void RunItemDelete(int32_t itemObject) {
    voraScript.iItemObjectID = itemObject;
    EXPECT_EQ(Run(scpFieldItemDel, {}), 1);
  }
};

// The item's cell is the one the layout or its field item record laid it on; grid_x and grid_y (the last
// put-down's cell) are left alone.
TEST_F(ResidentItems, TheItemDeleteClearsThePickedItemsOwnCell) {
  const int32_t record = LayOutWith(438, 22, VORA_NPC_NO_CELL, VORA_NPC_NO_CELL);
  Enter();
  int32_t tx = 0, tz = 0;
  OccupiedCell(&tx, &tz);
  const int32_t tree = kmqujGridGetModel(22, tx, tz);
  voraScript.grid_x = tx;
  voraScript.grid_y = tz;

  // an acorn of the layout, on the free cell chosen at the entry
  const int32_t acorn = ItemOfRecord(record);
  ASSERT_GE(acorn, 0);
  int32_t ax = -1, az = -1;
  ASSERT_EQ(kmvoraNPCGetItemCell(acorn, &ax, &az), 1);
  ASSERT_EQ(kmqujGridGetModel(22, ax, az), 438);
  RunItemDelete(acorn);
  EXPECT_EQ(kmqujGridGetModel(22, ax, az), -1);
  EXPECT_EQ(voraNPCGetRecord(record)->map, VORA_NPC_NO_MAP) << "the layout's record is removed";
  EXPECT_EQ(kmvoraNPCGetItemCell(acorn, &ax, &az), 0);

  // an item put down earlier, kept by a field item record
  const int32_t fruit = qujItemObjectCreate(qujGetModelInfo(441));
  ASSERT_GE(fruit, 0);
  qujAddFieldItem(fruit, 22, 7, 8, 441);
  kmqujGridSetCell(22, 7, 8, 441, 0, 100, 100);
  RunItemDelete(fruit);
  EXPECT_EQ(kmqujGridGetModel(22, 7, 8), -1);

  // an item object nobody laid on a cell clears nothing
  const int32_t loose = qujItemObjectCreate(qujGetModelInfo(442));
  ASSERT_GE(loose, 0);
  kmqujGridSetCell(22, 9, 9, 442, 0, 100, 100);
  RunItemDelete(loose);
  EXPECT_EQ(kmqujGridGetModel(22, 9, 9), 442);

  EXPECT_EQ(kmqujGridGetModel(22, tx, tz), tree) << "the last put-down's cell keeps its object";
}

// An item object a mini event has claimed (its hidden flag) is found neither in front of the player nor
// on the player's cell by a circle press.
TEST_F(ResidentItems, ItemsAMiniEventClaimsAreNoTarget) {
  Enter();
  for (int32_t n = 0; n < voraNPCGetCount(); n++) {
    K5WVector far = {2000.0f, 0.0f, 2000.0f, 1.0f};
    qujCharaSetPos(voraNPCGetChr(n), &far);
    voraNPCSetState(n, 4);
  }
  K5WVector p{};
  qujPlayerGetPos(&p);
  const float yaw = qujPlayerGetRotY();
  const K5WVector ahead = {p.x - 20.0f * std::sin(yaw), p.y, p.z - 20.0f * std::cos(yaw), 1.0f};
  const int32_t item = qujItemObjectCreate(qujGetModelInfo(441));
  ASSERT_GE(item, 0);
  qujItemObjectSetPos(item, &ahead);
  for (const uint8_t claimed : {uint8_t(0), uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(claimed);
    qujItemObjectSetHiddenFlag(item, claimed);
    int32_t npc, object, found;
    voraNPCFindNearest(&npc, &object, &found);
    EXPECT_EQ(found, claimed ? -1 : item);
  }
}

// The monument of a crossword cell stands on the cell chosen at the day's first entry (stored with byte
// 6) at every later entry of the day.
TEST_F(ResidentItems, TheCrosswordMonumentKeepsItsCellForTheDay) {
  kmwemSetStatueFlag(6);
  const int32_t record = LayOutWith(289, 22, 11, 16);
  // the monument's cell, entered in the grid with its model
  auto monumentCell = [](int32_t* x, int32_t* z) {
    ASSERT_GE(kmvoraNPCGetExtraObject(1559), 0);
    int32_t found = 0;
    for (int32_t i = 0; i < QUJ_GRID_SIZE; i++)
      for (int32_t j = 0; j < QUJ_GRID_SIZE; j++)
        if (kmqujGridGetModel(22, i, j) == 1559) {
          *x = i;
          *z = j;
          found++;
        }
    ASSERT_EQ(found, 1);
  };
  Enter();
  const voraNPCInitData& r = *voraNPCGetRecord(record);
  ASSERT_EQ(r.chosen, 1);
  int32_t x = -1, z = -1;
  monumentCell(&x, &z);
  EXPECT_EQ(x, r.x);
  EXPECT_EQ(z, r.y);
  EXPECT_TRUE(x >= 11 && x <= 16 && z >= 11 && z <= 16) << x << " " << z;
  EXPECT_GE(voraNPCFindKind(289), 0) << "the crossword trio comes with it";
  for (unsigned seed : {1u, 2u, 3u}) {
    srand(seed);
    EnterAfterTheWipe(22);
    int32_t again_x = -1, again_z = -1;
    monumentCell(&again_x, &again_z);
    EXPECT_EQ(again_x, x);
    EXPECT_EQ(again_z, z);
  }
}

// Kind 293 stands on the second island only while a net crossword is held and co-op play is off.
TEST_F(ResidentItems, TheSecondIslandsCounterWaitsForTheNetCrossword) {
  LayOutWith(293, 85, 12, 14);
  Enter();
  kmwemSetPlayerMapID(85);
  const struct {
    uint8_t net;
    bool coop;
    bool present;
  } kCases[] = {{0, false, false}, {1, false, true}, {1, true, false}, {0, true, false}};
  for (const auto& c : kCases) {
    kmtezSetNetCrossWorldFlag(c.net);
    if (c.coop)
      kmStatusFlags |= KM_STATUS_LAN;
    else
      kmStatusFlags &= ~KM_STATUS_LAN;
    voraInitNPC();
    EXPECT_EQ(voraNPCFindKind(293) >= 0, c.present) << "net " << int(c.net) << " co-op " << c.coop;
    EXPECT_EQ(kmvoraNPCGetExtraObject(1468) >= 0, c.present) << "its counter";
  }
  kmStatusFlags &= ~KM_STATUS_LAN;
  kmtezSetNetCrossWorldFlag(0);
}

// The scenes of maps 3 and 5 get a hidden effect object, which the object command takes as its which
// 10; other maps have none.
TEST_F(ResidentItems, TheScenesOfMaps3And5HaveTheirHiddenObject) {
  Enter();
  EXPECT_EQ(kmvoraNPCGetExtraObject(437), -1);
  for (const int32_t map : {3, 5}) {
    SCOPED_TRACE(map);
    kmwemSetPlayerMapID(map);
    voraInitNPC();
    const int32_t id = kmvoraNPCGetExtraObject(437);
    ASSERT_GE(id, 0);
    EXPECT_FALSE(qujObjectIsVisible(id));
    voraScript.work_object = -1;
    Run(scpObjGet, {4, 10});
    EXPECT_EQ(voraScript.work_object, id);
  }
}

}  // namespace

namespace {

// The script's game and debug procedures over the game state (the disc of the field tests holds the
// crosswords).
using ScriptProcedures = ResidentItems;

// A picked-up jigsaw piece goes into the current puzzle: the spare column first, then the picture in
// row order; never past 20 pieces or a full layout. Puzzle 25 is the bonus layout.
TEST_F(ScriptProcedures, APickedUpJigsawPieceIsLaidIntoTheCurrentPuzzle) {
  kmwemSetPlayerMapID(22);
  kmwemSetJigsawCompCount(3);
  kmvoraStartJigsawHunt(3);
  voraScript.iItemModelID = 456;
  voraScript.iItemID = -1;
  const int32_t item = kmwemConvIDModel2ItemData(456);
  const int32_t held = item < 0 ? 0 : kmwemCountPlayerItem(item);
  const struct { int32_t column, row; } kCells[] = {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {0, 0}, {1, 0}};
  for (int32_t n = 0; n < 6; n++) {
    Run(scpItemIn, {});
    EXPECT_EQ(kmvoraGetJigsawBoard(3, kCells[n].column, kCells[n].row), kmvoraGetJigsawPieceNo(n)) << n;
    EXPECT_EQ(kmvoraGetJigsawPieceNum(), n + 1);
  }
  if (item >= 0) {
    EXPECT_EQ(kmwemCountPlayerItem(item), held) << "the inventory is not touched";
  }

  // a full layout takes nothing more and counts nothing
  for (int32_t r = 0; r < VORA_JIGSAW_ROWS; r++)
    for (int32_t c = 0; c < VORA_JIGSAW_COLUMNS; c++)
      if (kmvoraGetJigsawBoard(3, c, r) == -1) kmvoraSetJigsawBoard(3, c, r, 0);
  Run(scpItemIn, {});
  EXPECT_EQ(kmvoraGetJigsawPieceNum(), 6);
  // the twentieth piece is the last
  kmvoraStartJigsawHunt(3);
  kmvoraSetJigsawPieceNum(20);
  Run(scpItemIn, {});
  EXPECT_EQ(kmvoraGetJigsawPieceNum(), 20);
  // after the 25 puzzles the bonus layout takes the piece
  kmwemSetJigsawCompCount(25);
  kmvoraSetJigsawPieceNum(0);
  for (int32_t r = 0; r < VORA_JIGSAW_ROWS; r++)
    for (int32_t c = 0; c < VORA_JIGSAW_COLUMNS; c++) kmvoraSetBonusJigsawBoard(c, r, -1);
  Run(scpItemIn, {});
  EXPECT_EQ(kmvoraGetBonusJigsawBoard(5, 0), kmvoraGetJigsawPieceNo(0));
  EXPECT_EQ(kmvoraGetJigsawPieceNum(), 1);
}

TEST_F(ScriptProcedures, SetWorkTwentySetsTheJigsawCompletionCount) {
  kmwemSetJigsawCompCount(0);
  Run(scpSetWork, {20, 7, 0});
  EXPECT_EQ(kmwemGetJigsawCompCount(), 7);
}

TEST_F(ScriptProcedures, DebugProceduresOfTheCrosswordAndTheNewspaper) {
  // 2: every newspaper read
  kmhobiClearNewsReadFlags();
  Run(scpDebugProc, {2});
  EXPECT_EQ(kmhobiGetNewsReadNum(), 366);
  // 3: the crossword debug word, work_common3 cleared
  voraScript.work_select = 9;
  voraScript.work_common3 = 5;
  Run(scpDebugProc, {3});
  EXPECT_EQ(voraScript.cross_debug, 9);
  EXPECT_EQ(voraScript.work_common3, 0);
  // 1: marks nobody keeps, for every cell
  Run(scpDebugProc, {1});
  // 6: crossword file work_select as the net crossword, its answers to be reset, flag 23 cleared
  kmtezSetNetCrossWorldFlag(0);
  kmhobiSetNetCrossAnswerID(5);
  kmvoraSetEventFlag(23);
  voraScript.work_select = 26;
  Run(scpDebugProc, {6});
  static qujCrossData want, got;
  std::memset(&want, 0, sizeof want);
  kmqujReadCrossData(&want, 26);
  ASSERT_GT(want.side, 0) << "the disc's crossword 26";
  kmqujGetNetCrossData(&got);
  EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0);
  EXPECT_EQ(kmtezGetNetCrossWorldFlag(), 1);
  EXPECT_EQ(kmhobiGetNetCrossAnswerID(), -2);
  EXPECT_EQ(kmvoraGetEventFlag(23), 0);
}

}  // namespace
