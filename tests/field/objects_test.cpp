// Map objects (the pool, the table, see-through fading), item objects (the pool, the cell search, the
// delete order) and field items (the ten records and their save block).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "field/FieldFixture.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/state/bixSaveData.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"
#include "k5w/K5WCollision.h"

namespace {

class Objects : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    // no hidden item of the day on map 22 (the day's draw depends on the random numbers used before it)
    for (int32_t slot = 0; slot < 5; slot++) kmbixSetHiddenItemMap(slot, -1);
    EnterAfterTheWipe(22);
  }
  static int32_t Acorn(int32_t x, int32_t z) {
    const int32_t slot = qujItemObjectCreate(qujGetModelInfo(438));
    K5WVector at;
    qujGridToWorld(&at, x, z);
    qujItemObjectSetPos(slot, &at);
    return slot;
  }
};

TEST_F(Objects, TheMapObjectTable) {
  struct Case {
    int32_t model;
    const char* name;
    int32_t seeThrough, node;
  } cases[] = {{1399, "O001 TREE A1", 1, -1},     {1467, "O100 PLATE1", 0, -1}, {1497, "O140 star table red", 1, 2},
               {1504, "O150 player house", 1, 3}, {1507, "O153 biyouin", 0, 4}, {1638, "O518 CHAINA LIGHTS M34", 0, -1},
               {1702, "R006 mat01", 0, -1},       {1707, "O570 DOOR", 1, -1}};
  for (const Case& c : cases) {
    const QUJOBJINFO* row = qujObjInfoFind(c.model);
    ASSERT_NE(row, nullptr) << c.model;
    EXPECT_STREQ(row->name, c.name);
    EXPECT_EQ(row->seeThrough, c.seeThrough) << c.model;
    EXPECT_EQ(row->referenceNode, c.node) << c.model;
  }
  EXPECT_EQ(qujObjInfoFind(1510), nullptr);
  EXPECT_EQ(qujObjInfoFind(-1), nullptr);
  EXPECT_EQ(qujObjInfoGetSeeThrough(1510), 0);
  int rows = 0;
  while (qujObjInfoTable[rows].model != -1) rows++;
  EXPECT_EQ(rows, QUJ_OBJINFO_COUNT);
  // the map's trees are in the pool, found on their cells
  const qujObjectID tree = qujObjectFindAtCell(4, 2);
  ASSERT_GE(tree, 0);
  EXPECT_EQ(qujObjectGetModelId(tree), 1399);
  EXPECT_EQ(qujObjInfoModelAtCell(4, 2), 1399);
  EXPECT_EQ(qujObjectFindAtCell(13, 9), -1);
  EXPECT_EQ(qujObjectGetModel(QUJ_OBJECT_MAX), -1);
}

TEST_F(Objects, TheMapObjectPoolFillsTheSpareRecordWhenFull) {
  int32_t used = 0;
  for (qujObjectID i = 0; i < QUJ_OBJECT_MAX; i++) used += qujObjectIsUsed(i);
  EXPECT_EQ(used, 72);  // the map's 13 trees, 2 rocks, the house and its five doors with their markers,
                        // the hidden effect of a resident (259), the field effects' 36 prepared models and
                        // the three statues' pedestals, plates and hidden statues
  std::vector<qujObjectID> made;
  for (int32_t i = used; i < QUJ_OBJECT_MAX; i++)
    made.push_back(qujObjectCreate(qujGetModelInfo(1426), GXO_MEM_SECTION, 6));
  for (qujObjectID id : made) ASSERT_GE(id, 0);
  EXPECT_EQ(qujObjectCreate(qujGetModelInfo(1426), GXO_MEM_SECTION, 6), -1);
  EXPECT_TRUE(qujObjectIsUsed(-1));
  EXPECT_EQ(qujObjectGetModel(-1), -1);  // the spare record is no object of the pool
  qujObjectDelete(made.back());
  EXPECT_FALSE(qujObjectIsUsed(made.back()));
  EXPECT_EQ(qujObjectCreate(qujGetModelInfo(1426), GXO_MEM_SECTION, 6), made.back());
}

TEST_F(Objects, AnObjectInTheWayFadesToSixTenthsAndBack) {
  // camera type 1 behind the player (eye 115 behind); a tree 60 units in front of the camera, between
  // it and the player
  qujCameraSetType(1);
  qujCameraSetTarget(qujPlayerGetCharaSlot());
  for (int i = 0; i < 30; i++) kmFrameLoopOnce();
  K5WVector player, eye;
  qujPlayerGetPos(&player);
  qujCameraGetPos(&eye);
  const qujObjectID tree = qujObjectCreate(qujGetModelInfo(1399), GXO_MEM_SECTION, 6);
  const K5WVector between = {player.x, 0.0f, (player.z + eye.z) / 2.0f, 1.0f};
  qujObjectSetPos(tree, &between);
  std::vector<float> alphas;
  for (int f = 0; f < 11; f++) {
    qujObjectTaskFrame();
    alphas.push_back(qujObjectGetAlpha(tree));
  }
  EXPECT_NEAR(alphas[0], 0.96f, 1e-5f);
  EXPECT_NEAR(alphas[8], 0.64f, 1e-5f);
  EXPECT_FLOAT_EQ(alphas[9], 0.6f);  // the 10th frame
  EXPECT_FLOAT_EQ(alphas[10], 0.6f);
  EXPECT_FLOAT_EQ(Gxo3DGetObject(qujObjectGetModel(tree))->alpha[0], 0.6f);
  // out of the way (behind the player): back to 1.0 in 20 frames
  const K5WVector behind = {player.x, 0.0f, player.z + 200.0f, 1.0f};
  qujObjectSetPos(tree, &behind);
  for (int f = 1; f <= 19; f++) {
    qujObjectTaskFrame();
    EXPECT_LT(qujObjectGetAlpha(tree), 0.99f) << f;
  }
  qujObjectTaskFrame();
  EXPECT_NEAR(qujObjectGetAlpha(tree), 1.0f, 1e-5f);
  // at the end of an event every object takes its target at once
  qujObjectSetPos(tree, &between);
  kmStatusFlags |= KM_STATUS_EVENT;
  qujObjectTaskFrame();
  kmStatusFlags &= ~KM_STATUS_EVENT;
  qujObjectTaskFrame();
  EXPECT_FLOAT_EQ(qujObjectGetAlpha(tree), 0.6f);
  // an object whose see-through is off stays opaque
  qujObjectSetSeeThrough(tree, 0);
  qujObjectTaskFrame();
  EXPECT_GT(qujObjectGetAlpha(tree), 0.6f);
}

// A still object asks the ground the same question every frame; whatever changes the ground's answer
// (the ground moved, a part of its collision switched off) reaches the object on the next frame. A
// plate (a signboard) sits 2 below the ground and keeps its height less 2 where no ground is found.
TEST_F(Objects, AStillObjectFollowsEveryChangeOfTheGroundUnderIt) {
  const int32_t ground = qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION);
  ASSERT_GE(ground, 0);
  K5WCollision* collision = Gxo3DGetObjCollision(ground);
  ASSERT_NE(collision, nullptr);
  QUJMODELINFO row = *qujGetModelInfo(1426);  // the sample disc's rock under the first plate's id
  row.id = 1467;
  const qujObjectID plate = qujObjectCreate(&row, GXO_MEM_SECTION, 6);
  ASSERT_GE(plate, 0);
  K5WVector at;
  qujGridToWorld(&at, 10, 12);
  at.y = 100.0f;
  qujObjectSetPos(plate, &at);
  auto height = [&] {
    qujObjectTaskFrame();
    K5WVector p;
    qujObjectGetPos(plate, &p);
    return p.y;
  };
  ASSERT_EQ(qujObjectGetModelId(plate), 1467);
  height();  // the ground's height found from above, then again from the plate's own height
  height();
  const float settled = height();
  EXPECT_LT(settled, 90.0f);
  EXPECT_EQ(height(), settled);
  EXPECT_EQ(height(), settled);
  // the ground raised by 8
  K5WVector base;
  Gxo3DGetObjTrs(ground, &base);
  const K5WVector raised = {base.x, base.y + 8.0f, base.z, base.w};
  Gxo3DSetObjTrs(ground, &raised);
  EXPECT_NEAR(height(), settled + 8.0f, 1e-3f);
  const float high = height();
  // no ground any more: the plate sinks by 2 a frame
  const int32_t parts = K5WCollision__GetPartCount(collision);
  std::vector<int32_t> was;
  for (int32_t i = 0; i < parts; i++) was.push_back(K5WCollision__SetPartActive(collision, i, 0));
  EXPECT_EQ(height(), high - 2.0f);
  EXPECT_EQ(height(), high - 4.0f);
  for (int32_t i = 0; i < parts; i++) K5WCollision__SetPartActive(collision, i, was[size_t(i)]);
  Gxo3DSetObjTrs(ground, &base);
  EXPECT_NEAR(height(), settled, 1e-3f);
}

TEST_F(Objects, TheItemObjectPoolTheCellSearchAndTheDeleteOrder) {
  const int32_t a = Acorn(13, 9);  // on the player's own cell
  ASSERT_GE(a, 0);
  EXPECT_EQ(qujItemObjectFindAtCell(13, 9), a);  // the player's figure is passed over
  qujItemObjectSetHiddenFlag(a, 1);
  EXPECT_EQ(qujItemObjectFindAtCell(13, 9), a);  // hidden items are found too
  EXPECT_EQ(qujItemObjectFindAtCell(14, 9), -1);
  EXPECT_EQ(qujItemObjectFindAtCell(4, 2), -1);  // a tree is no item
  // the puzzle piece refuses its delete order; a second order replaces the first
  const int32_t puzzle = qujItemObjectCreate(qujGetModelInfo(456));
  qujItemObjectDeleteOrder(a);
  qujItemObjectDeleteOrder(puzzle);
  qujItemObjectTaskFrame();
  EXPECT_TRUE(qujItemObjectIsUsed(a));
  EXPECT_TRUE(qujItemObjectIsUsed(puzzle));
  qujItemObjectDeleteOrder(a);
  qujItemObjectTaskFrame();
  EXPECT_FALSE(qujItemObjectIsUsed(a));
  // the pool: 64 slots, then the spare record
  int32_t made = 1;
  while (made < QUJ_ITEM_OBJECT_MAX) {
    ASSERT_GE(Acorn(20, 20), 0);
    made++;
  }
  EXPECT_EQ(qujItemObjectCreate(qujGetModelInfo(438)), -1);
  EXPECT_TRUE(qujItemObjectIsUsed(-1));
  EXPECT_EQ(qujItemObjectGetObject(-1), -1);
  EXPECT_EQ(qujItemObjectGetModelId(QUJ_ITEM_OBJECT_MAX), -1);
}

TEST_F(Objects, TheItemNameTable) {
  int rows = 0;
  while (qujItemNameTable()[rows].model != -1) rows++;
  EXPECT_EQ(rows, QUJ_ITEM_NAME_COUNT);
  struct Case {
    int32_t model;
    const char* name;
  } cases[] = {{438, "Donguri1"}, {456, "Puzzle"},      {0, "LuckyItem1"}, {488, "ExpBall4"}, {644, "Mirror10"},
               {679, "500yen"},   {706, "FishingTree"}, {710, "Stamp"},    {53, "Upper29"},   {256, "statue59"}};
  for (const Case& c : cases) EXPECT_STREQ(qujItemNameFind(c.model), c.name) << c.model;
  EXPECT_FALSE(qujIsItemModel(-1));
  EXPECT_FALSE(qujIsItemModel(1399));
  EXPECT_TRUE(qujIsClothModel(490) && !qujIsClothModel(550));
  EXPECT_TRUE(qujIsGlassesModel(557) && qujIsFurnitureModel(585) && !qujIsFurnitureModel(675));
}

TEST_F(Objects, FieldItemsKeepTheLastTenAndTheirSaveBlock) {
  qujFieldItemStartUp();
  for (int32_t i = 0; i < 10; i++) qujAddFieldItem(Acorn(2 + i, 5), 22, 2 + i, 5, 438);
  const int32_t oldest = qujGetFieldItem(0)->itemObject;
  EXPECT_EQ(qujGetFieldItemCount(), 10);
  // the 11th drops the oldest record and its item object
  qujAddFieldItem(-1, 30, 1, 1, 441);
  EXPECT_EQ(qujGetFieldItemCount(), 10);
  EXPECT_FALSE(qujItemObjectIsUsed(oldest));
  EXPECT_EQ(qujGetFieldItem(0)->cellX, 3);
  EXPECT_EQ(qujGetFieldItem(9)->map, 30);
  // deleting record 3 moves the later ones down and empties the last
  const int32_t fifth = qujGetFieldItem(4)->itemObject;
  qujDeleteFieldItem(3);
  EXPECT_EQ(qujGetFieldItem(3)->itemObject, fifth);
  EXPECT_EQ(qujGetFieldItem(9)->model, -1);
  // picking up a shown item deletes its record
  qujItemObjectDelete(fifth);
  EXPECT_EQ(qujFindFieldItem(fifth), -1);
  EXPECT_FALSE(qujItemObjectIsUsed(fifth));
  qujMoveFieldItem(12345, 0, 0);  // no record shows it: nothing changes
  // the block: 200 bytes, ten records of five little-endian int32, round trip
  int32_t size = 0;
  const auto* block = static_cast<const uint8_t*>(qujGetSaveFieldItem(&size));
  ASSERT_EQ(size, 200);
  std::vector<uint8_t> saved(block, block + size);
  EXPECT_EQ(saved[4], 22);  // record 0's map, low byte first
  EXPECT_EQ(saved[16], 438 & 0xff);
  EXPECT_EQ(saved[17], 438 >> 8);
  qujFieldItemStartUp();
  EXPECT_EQ(qujSetSaveFieldItem(saved.data(), 200), 1);
  EXPECT_EQ(std::memcmp(qujGetSaveFieldItem(&size), saved.data(), 200), 0);
  // another size is refused and the records stay
  EXPECT_EQ(qujSetSaveFieldItem(saved.data(), 199), 0);
  EXPECT_EQ(std::memcmp(qujGetSaveFieldItem(&size), saved.data(), 200), 0);
  // a record naming no map, cell or model of the game is dropped; the others close up
  std::vector<uint8_t> bad = saved;
  bad[4] = 104;             // record 0: map 104
  bad[20 + 8] = 40;         // record 1: cell x 40
  bad[40 + 16 + 1] = 0x40;  // record 2: model 438 + 0x4000
  EXPECT_EQ(qujSetSaveFieldItem(bad.data(), 200), 1);
  EXPECT_EQ(std::memcmp(qujGetSaveFieldItem(&size), saved.data() + 60, 140), 0);
  EXPECT_EQ(qujGetFieldItem(9)->model, -1);
}

TEST_F(Objects, FieldItemsAppearOnTheirMapAtTheNextEntry) {
  qujFieldItemStartUp();
  qujAddFieldItem(-1, 22, 13, 11, 441);
  qujAddFieldItem(-1, 30, 13, 11, 438);
  qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  qujStartFieldChange(KM_MODE_FIELD);
  for (int i = 0;
       i < 60 && !(GxoGetMode() == KM_MODE_FIELD && qujFieldGetNextMode() < 0 && qujGetFieldItem(0)->itemObject >= 0);
       i++)
    kmFrameLoopOnce();
  const int32_t shown = qujGetFieldItem(0)->itemObject;
  ASSERT_GE(shown, 0);
  EXPECT_EQ(qujItemObjectGetModelId(shown), 441);
  EXPECT_EQ(qujItemObjectFindAtCell(13, 11), shown);
  EXPECT_EQ(qujGetFieldItem(1)->itemObject, -1);  // map 30's item is not shown
}

}  // namespace
