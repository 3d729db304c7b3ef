// The warp doors: lookup by cell, state and weekday, keys, the statue gates with 23 and 24 statues, the
// searches by key, and the doors the field writes into the grid (room exits outside it are skipped).
#include <gtest/gtest.h>

#include <tuple>

#include "field/FieldFixture.h"
#include "game/field/qujObject.h"
#include "game/field/qujWarpDoor.h"
#include "game/state/qujGrid.h"
#include "game/state/wemGameData.h"

namespace {

class WarpDoors : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    for (int32_t m = 0; m < QUJ_WARP_DOOR_MAPS; m++)
      for (int32_t d = 0; d < QUJ_WARP_DOORS_PER_MAP; d++) saved_[m][d] = qujWarpDoorGetMapDoors(m)[d];
  }
  // Door states last for the run: what a test opens is closed again for the next.
  void TearDown() override {
    for (int32_t m = 0; m < QUJ_WARP_DOOR_MAPS; m++)
      for (int32_t d = 0; d < QUJ_WARP_DOORS_PER_MAP; d++) qujWarpDoorGetMapDoors(m)[d] = saved_[m][d];
    for (int32_t n = 0; n < 24; n++) kmwemClearStatueFlag(n);
    FieldFixture::TearDown();
  }
  QUJWARPDOOR saved_[QUJ_WARP_DOOR_MAPS][QUJ_WARP_DOORS_PER_MAP];
};

TEST_F(WarpDoors, LookupByCellStateAndWeekday) {
  struct Case {
    const char* what;
    int32_t day;  // of July 2006: the 16th is a Sunday
    int32_t map, x, z;
    int32_t destMap;  // -1: no door
  } cases[] = {
      {"the house door of map 22", 16, 22, 13, 11, 99},
      {"the room's exit, outside the grid", 16, 99, 3, -1, 22},
      {"not the door's model cell", 16, 22, 13, 12, -1},
      {"a closed door (state 2)", 16, 22, 12, 24, -1},
      {"the salon on a Monday", 17, 76, 21, 21, 103},
      {"the salon on a Tuesday", 18, 76, 21, 21, -1},
      {"the clothes shop on a Tuesday", 18, 74, 20, 18, 102},
      {"the clothes shop on a Thursday", 20, 74, 20, 18, -1},
      {"the salon on a Thursday", 20, 76, 21, 21, 103},
      {"a warp pad to the same map", 16, 9, 7, 12, 9},
      {"a map without doors", 16, 0, 0, 0, -1},
      {"a map outside the table", 16, 104, 0, 0, -1},
      {"a negative map", 16, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kmwemSetGameTime(2006, 7, c.day, 12, 0, 0);
    kmwemUpdateGameTime();
    ASSERT_EQ(kmwemGetGameTime()->day, c.day);
    const QUJWARPDOOR* door = qujWarpDoorGetAtCell(c.map, c.x, c.z);
    if (c.destMap < 0) {
      EXPECT_EQ(door, nullptr);
    } else {
      ASSERT_NE(door, nullptr);
      EXPECT_EQ(door->destMap, c.destMap);
    }
  }
  const QUJWARPDOOR* house = qujWarpDoorGetAtCell(22, 13, 11);
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->destX, 3);
  EXPECT_EQ(house->destZ, 0);
  EXPECT_FLOAT_EQ(house->rotation, 180.0f);
  EXPECT_EQ(house->type, QUJ_DOOR_TYPE_NO_MODEL);
  EXPECT_EQ(house->key, 211);
}

TEST_F(WarpDoors, AKeyOpensAClosedDoorOnEveryMapAndTheSearchesFindIt) {
  kmwemSetGameTime(2006, 7, 16, 12, 0, 0);
  kmwemUpdateGameTime();
  EXPECT_EQ(qujWarpDoorGetAtCell(22, 12, 24), nullptr);
  qujWarpDoorOpen(103);
  const QUJWARPDOOR* door = qujWarpDoorGetAtCell(22, 12, 24);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->state, QUJ_DOOR_OPENED_BY_KEY);
  EXPECT_EQ(door->destMap, 12);
  int32_t map = -7, x = -7, z = -7;
  qujWarpDoorFindByKey(103, &map, &x, &z);
  EXPECT_EQ(map, 22);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(z, 25);
  qujWarpDoorFindTriggerByKey(226, &map, &x, &z);
  EXPECT_EQ(map, 27);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(z, 14);
  // a key no door has leaves the outputs alone
  map = x = z = -7;
  qujWarpDoorFindByKey(5000, &map, &x, &z);
  EXPECT_EQ(map, -7);
  EXPECT_EQ(x, -7);
}

TEST_F(WarpDoors, TheStatueGatesOpenOnlyWithAllTwentyFourStatues) {
  kmwemSetGameTime(2006, 7, 16, 12, 0, 0);
  kmwemUpdateGameTime();
  for (int32_t n = 0; n < 23; n++) kmwemSetStatueFlag(n);
  EXPECT_EQ(qujAreAllStatuesPlaced(), 0);
  EnterField(21, KM_MODE_FIELD);
  // the gate of map 21 stays closed: no lookup, nothing on its cells
  EXPECT_EQ(qujWarpDoorGetAtCell(21, 14, 4), nullptr);
  EXPECT_EQ(kmqujGridGetModel(21, 14, 5), -1);
  EXPECT_EQ(kmqujGridGetModel(21, 14, 4), -1);
  kmwemSetStatueFlag(23);
  EXPECT_EQ(qujAreAllStatuesPlaced(), 1);
  EnterField(21, KM_MODE_FIELD_POSE);
  for (auto [map, x, z] : {std::tuple{21, 14, 4}, {27, 9, 14}, {62, 18, 6}, {65, 20, 5}}) {
    const QUJWARPDOOR* gate = qujWarpDoorGetAtCell(map, x, z);
    ASSERT_NE(gate, nullptr) << map;
    EXPECT_EQ(gate->type, QUJ_DOOR_TYPE_STATUE_GATE);
    EXPECT_EQ(gate->state, QUJ_DOOR_OPENED_BY_KEY);
  }
  // the gate's model on its object cell and the marker on its trigger cell
  EXPECT_EQ(kmqujGridGetModel(21, 14, 5), 1707);
  EXPECT_EQ(kmqujGridGetModel(21, 14, 4), 1478);
}

TEST_F(WarpDoors, TheRoomExitIsNotWrittenIntoTheGrid) {
  EnterField(99, KM_MODE_FIELD);
  for (int32_t x = 0; x < QUJ_GRID_SIZE; x++)
    for (int32_t z = 0; z < QUJ_GRID_SIZE; z++) EXPECT_NE(kmqujGridGetModel(99, x, z), 1478) << x << "," << z;
  EXPECT_NE(qujWarpDoorGetAtCell(99, 3, -1), nullptr);
}

}  // namespace
