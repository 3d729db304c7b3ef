// The field grid and its cell tables, the room furniture, the clothing, the position record and their
// save blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "common/StateImportFake.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformLog.h"

namespace {

// The reset covers the player record alone. Grid, furniture, clothing and moon age keep what an
// earlier test left, so a test that depends on them sets them itself.
class Room : public ::testing::Test {
 protected:
  void SetUp() override { kmwemResetPlayerData(); }
};

// A choice from 0 to 9 is turned into two numbers. The player's item is 138 + 10 * slot + choice,
// and the model is the base of that kind plus the choice. The model bases do not follow from the
// slot: the mirror has 635 and the wall 655.
TEST_F(Room, FurnitureSlots) {
  struct Case {
    int32_t (*set)(int32_t);
    int32_t (*get)();
    int32_t (*model)();
    int32_t slot, modelBase;
  } cases[] = {
      {kmqujSetFurnitureBed, kmqujGetFurnitureBed, kmqujGetFurnitureBedItem, 0, 585},
      {kmqujSetFurnitureFloor, kmqujGetFurnitureFloor, kmqujGetFurnitureFloorItem, 1, 595},
      {kmqujSetFurnitureCloset, kmqujGetFurnitureCloset, kmqujGetFurnitureClosetItem, 2, 605},
      {kmqujSetFurnitureStand, kmqujGetFurnitureStand, kmqujGetFurnitureStandItem, 3, 615},
      {kmqujSetFurnitureDesk, kmqujGetFurnitureDesk, kmqujGetFurnitureDeskItem, 4, 625},
      {kmqujSetFurnitureMirror, kmqujGetFurnitureMirror, kmqujGetFurnitureMirrorItem, 5, 635},
      {kmqujSetFurnitureWall, kmqujGetFurnitureWall, kmqujGetFurnitureWallItem, 6, 655},
      {kmqujSetFurnitureCurtain, kmqujGetFurnitureCurtain, kmqujGetFurnitureCurtainItem, 7, 665},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(3), 1);
    EXPECT_EQ(c.get(), 3);
    EXPECT_EQ(c.model(), c.modelBase + 3);
    EXPECT_EQ(kmwemGetPlayerFurnitureItem(c.slot), 138 + 10 * c.slot + 3);
    EXPECT_EQ(kmwemGetPlayerFurnitureColor(c.slot), kmwemGetItemDataColor(138 + 10 * c.slot + 3));
    // These lie just outside 0 to 9. They are refused and the earlier choice of 3 remains.
    for (int32_t bad : {-1, 10}) {
      EXPECT_EQ(c.set(bad), 0);
      EXPECT_EQ(c.get(), 3);
    }
  }
  // Plain numbers for the wall guard against a mistake shared with the formula above: 138 + 60 + 3
  // = 201 and 655 + 3 = 658.
  EXPECT_EQ(kmwemGetPlayerFurnitureItem(6), 201);
  EXPECT_EQ(kmqujGetFurnitureWallItem(), 658);
}

TEST_F(Room, Clothing) {
  struct Case {
    int32_t (*set)(int32_t);
    int32_t (*get)();
    int32_t (*model)();
    // The number of choices differs by kind, 20 for the head and 30 for upper and lower, so the
    // limit is part of the case. Upper items run from 46 to 75 and lower ones follow from 76.
    int32_t slot, max, itemBase, modelBase;
  } cases[] = {
      {kmqujSetClothHead, kmqujGetClothHead, kmqujGetClothHeadItem, 0, 19, 113, 558},
      {kmqujSetClothUpper, kmqujGetClothUpper, kmqujGetClothUpperItem, 1, 29, 46, 490},
      {kmqujSetClothLower, kmqujGetClothLower, kmqujGetClothLowerItem, 2, 29, 76, 520},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(5), 1);
    EXPECT_EQ(c.get(), 5);
    EXPECT_EQ(c.model(), c.modelBase + 5);
    EXPECT_EQ(kmwemGetPlayerEquipItem(c.slot), c.itemBase + 5);
    EXPECT_EQ(c.set(c.max + 1), 0);
    EXPECT_EQ(c.set(-1), 0);
    EXPECT_EQ(c.get(), 5);
    EXPECT_EQ(c.set(c.max), 1);
  }
  EXPECT_EQ(kmqujSetClothMegane(2), 1);
  EXPECT_EQ(kmwemGetPlayerEquipItem(3), 107);
  EXPECT_EQ(kmqujGetClothMeganeItem(), 552);
  // Unlike the other clothing, this slot accepts a negative number and keeps it as given. It then
  // means that nothing is worn, so both the item and the model read -1.
  EXPECT_EQ(kmqujSetClothMegane(-5), 1);
  EXPECT_EQ(kmqujGetClothMegane(), -5);
  EXPECT_EQ(kmwemGetPlayerEquipItem(3), -1);
  EXPECT_EQ(kmqujGetClothMeganeItem(), -1);
}

TEST_F(Room, GridCells) {
  kmqujGridClearAll();
  kmqujGridSetCell(7, 39, 0, 1500, 90, 150, 80);
  EXPECT_EQ(kmqujGridGetModel(0, 39, 0), 1500);  // the map id is ignored
  const QUJGRIDCELL* c = kmqujGridGetCell(39, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->rotation, 90);
  EXPECT_EQ(c->scaleXZ, 150);
  EXPECT_EQ(c->scaleY, 80);
  EXPECT_EQ(c, kmqujGridGetCell(0, 0) + 39 * 40);  // cell (x, z) at x * 40 + z
  // The pointer taken above still refers to the same cell, so the cleared scale can be read
  // through it.
  kmqujGridClearCell(0, 39, 0);
  EXPECT_EQ(kmqujGridGetModel(0, 39, 0), -1);
  EXPECT_EQ(c->scaleY, 0);
  // Cells off the grid (room doors lie at z -1 and -2) are neither written nor read.
  kmqujGridSetCell(0, 5, -1, 1500, 0, 100, 100);
  kmqujGridSetCell(0, 40, 0, 1500, 0, 100, 100);
  // Without a range check the write to (5, -1) would reach index 5 * 40 - 1 = 199, which is cell
  // (4, 39). That neighbour must still be empty.
  EXPECT_EQ(kmqujGridGetModel(0, 4, 39), -1);
  EXPECT_EQ(kmqujGridGetModel(0, 5, -1), -1);
  EXPECT_EQ(kmqujGridGetCell(-1, 0), nullptr);
}

// A table file has rows of 40 values with the highest z first, so cell (x, z) is value (25 - z) *
// 40 + x. Cell (4, 0) is thus value 1004. The same bytes go into both tables, which lets one list
// of cases check both.
TEST_F(Room, PlacementAndAttributeTables) {
  int16_t file[40 * 40] = {};
  file[3] = 10;            // first row, fourth value: cell (3, 25)
  file[25 * 40 + 3] = 2;   // 26th row: cell (3, 0)
  file[25 * 40 + 4] = 11;  // cell (4, 0)
  file[24 * 40 + 0] = 1;   // cell (0, 1)
  // The extra byte lets the data start one byte into the buffer, where 16-bit values are not
  // aligned. The loaders must cope with that.
  std::vector<unsigned char> unaligned(sizeof file + 1);
  std::memcpy(unaligned.data() + 1, file, sizeof file);
  kmqujGridLoadPutStat(unaligned.data() + 1, sizeof file);
  kmqujGridLoadAttr(unaligned.data() + 1, sizeof file);
  struct Case {
    int32_t x, z, value, canPut;
  } cases[] = {{3, 25, 10, 1}, {3, 0, 2, 0},  {4, 0, 11, 1}, {0, 1, 1, 1},  {5, 5, 0, 0},
               {-1, 25, 0, 0}, {40, 0, 0, 0}, {0, 26, 0, 0}, {0, -15, 0, 0}};
  // The last four cases fall outside the table. Taken straight through the formula, (-1, 25) would
  // be value -1 and (0, -15) value 1600, one past the end. They have to read as 0, where nothing
  // can be put. Within the table, 1, 10 and 11 allow placing, while 0 and 2 do not.
  for (const Case& c : cases) {
    EXPECT_EQ(kmqujGridGetPutStat(0, c.x, c.z), c.value) << c.x << "," << c.z;
    EXPECT_EQ(kmqujGridGetAttr(0, c.x, c.z), c.value) << c.x << "," << c.z;
    EXPECT_EQ(kmqujGridCanPut(0, c.x, c.z), c.canPut) << c.x << "," << c.z;
  }
  kmqujGridSetAttr(0, 2, 3, 12);
  EXPECT_EQ(kmqujGridGetAttr(0, 2, 3), 12);
  kmqujGridSetPutStat(0, -1, 25, 1);  // outside the table: ignored
  kmqujGridLoadPutStat(file, 80);     // a short file: the rest is zero
  // 80 bytes hold forty values, which is just the row for z 25. Its value 10 is loaded again,
  // while the 11 from the longer file is gone.
  EXPECT_EQ(kmqujGridGetPutStat(0, 3, 25), 10);
  EXPECT_EQ(kmqujGridGetPutStat(0, 4, 0), 0);
}

// The result is 0 on a full moon night, which covers the ages 13 to 16, and 1 otherwise.
TEST_F(Room, FullMoonNights) {
  for (int32_t age = 0; age < 30; age++) {
    kmwemSetMoonAge(age);
    EXPECT_EQ(kmqujIsNotFullMoon(), age >= 13 && age <= 16 ? 0 : 1) << age;
  }
  // A negative age gives 0 as well, the same answer as a full moon.
  kmwemSetMoonAge(-1);
  EXPECT_EQ(kmqujIsNotFullMoon(), 0);
  // The age is kept outside the fixture's reset, so it is put back for the tests that follow.
  kmwemSetMoonAge(0);
}

TEST_F(Room, FurnitureAndClothingBlocksRoundTrip) {
  kmqujSetFurnitureDesk(9);
  kmqujSetClothLower(12);
  kmqujSetClothMegane(-1);
  int32_t fsize = 0, csize = 0;
  void* furniture = kmqujGetSaveFurniture(&fsize);
  void* cloth = kmqujGetSaveCloth(&csize);
  ASSERT_EQ(fsize, 32);
  ASSERT_EQ(csize, 16);
  UnalignedBlock savedF(furniture, fsize), savedC(cloth, csize);
  // Other values than the saved ones, so that the checks below can pass only if the blocks were
  // loaded.
  kmqujSetFurnitureDesk(0);
  kmqujSetClothLower(0);
  kmqujSetSaveFurniture(savedF.data(), fsize);
  kmqujSetSaveCloth(savedC.data(), csize);
  EXPECT_EQ(kmqujGetFurnitureDesk(), 9);
  EXPECT_EQ(kmqujGetClothLower(), 12);
  EXPECT_EQ(kmqujGetClothMegane(), -1);

  // Numbers that choose model rows are read back within their ranges.
  const int32_t badCloth[4] = {20, -1, 30, 8};
  kmqujSetSaveCloth(badCloth, 16);
  EXPECT_EQ(kmqujGetClothHead(), 0);
  EXPECT_EQ(kmqujGetClothUpper(), 0);
  EXPECT_EQ(kmqujGetClothLower(), 0);
  EXPECT_EQ(kmqujGetClothMeganeItem(), -1);
  // The two bad numbers become 0, while 9 is the highest valid choice and is kept: 665 + 9 = 674.
  const int32_t badFurniture[8] = {10, -3, 0, 0, 0, 0, 0, 9};
  kmqujSetSaveFurniture(badFurniture, 32);
  EXPECT_EQ(kmqujGetFurnitureBedItem(), 585);
  EXPECT_EQ(kmqujGetFurnitureFloorItem(), 595);
  EXPECT_EQ(kmqujGetFurnitureCurtainItem(), 674);
}

// The map is changed in the player record alone. The getter must bring the position block up to
// date before handing it out, or a save would hold the old map.
TEST_F(Room, PositionBlockRefreshesFromThePlayer) {
  kmwemSetPlayerMapID(41);
  int32_t size = 0;
  const void* info = kmtezGetSavePlayerInfo(&size);
  ASSERT_EQ(size, 12);
  EXPECT_EQ(ReadI32(info, 0), 41);
}

// A stored block of another size is refused with the error line, and that record takes its defaults;
// the game goes on.
TEST_F(Room, BlocksOfAWrongSizeGiveTheirRecordsDefaults) {
  // These choices differ from the defaults, so a refused block that simply left the record as it
  // was would fail the checks below.
  kmqujSetFurnitureWall(3);
  kmqujSetClothHead(5);
  kmqujSetClothMegane(2);
  const float stored[3] = {9, 100.0f, 200.0f};
  std::vector<unsigned char> position(16);
  std::memcpy(position.data(), stored, sizeof stored);
  unsigned char bytes[64] = {};
  // If a block were copied in spite of its size, its words would be 0x07070707 and not 0.
  for (unsigned char& b : bytes) b = 7;
  PlatformSetLogEnabled(true);
  ::testing::internal::CaptureStderr();
  kmqujSetSaveCloth(bytes, 20);
  kmqujSetSaveFurniture(bytes, 31);
  kmtezSetSavePlayerInfo(position.data(), 16);
  const std::string log = ::testing::internal::GetCapturedStderr();
  PlatformSetLogEnabled(false);
  // The two numbers at the end of an error line are the size given and the size expected.
  EXPECT_NE(log.find("[QUJ MAP] ERROR. qujCloth 20 16"), std::string::npos) << log;
  EXPECT_NE(log.find("[QUJ MAP] ERROR. qujFurniture 31 32"), std::string::npos) << log;
  EXPECT_NE(log.find("[QUJ SAVE] ERROR. tezPlayerInfo 16 12"), std::string::npos) << log;
  EXPECT_EQ(kmqujGetFurnitureWall(), 0);
  EXPECT_EQ(kmqujGetFurnitureWallItem(), 655);
  EXPECT_EQ(kmqujGetClothHead(), 0);
  EXPECT_EQ(kmqujGetClothMeganeItem(), -1);
  // the position: the new game's start on map 22
  ResetStateFake();
  // The getter would refresh the map from the player, so the stored position is observed through
  // the restore call and the map that the fake saw. The fake is reset just before, so the 22 must
  // come from this call.
  kmtezRestorePlayerInfo();
  EXPECT_EQ(StateFake().lastFieldMap, 22);
}

}  // namespace
