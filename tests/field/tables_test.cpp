// The model table's folder convention, the character tables and the placement kind table.
#include <gtest/gtest.h>

#include <string>

#include "game/field/qujFieldData.h"
#include "game/field/qujModelInfo.h"

namespace {

// The cases pin the points where the folder changes while the file number runs on. In the item
// rows the number is the id less 437: 490 gives i053 and 577 gives i140, both under item/girl, and
// 578 gives i141 back under item. A map variant's suffix stays out of the folder, so 847 is
// m022f.k5r in m022.
TEST(ModelTable, EveryRowIsItsIdInTheFolderOfItsRange) {
  const struct {
    int32_t id;
    const char* folder;
    const char* model;
  } cases[] = {
      {0, "ball/b001/", "b001.k5r"},
      {257, "chara/c001/", "c001.k5r"},
      {427, "effect/e001/", "e001.k5r"},
      {438, "item/i001/", "i001.k5r"},
      {490, "item/girl/i053/", "i053.k5r"},
      {577, "item/girl/i140/", "i140.k5r"},
      {578, "item/i141/", "i141.k5r"},
      {726, "map/normal/m000/", "m000.k5r"},
      {729, "map/normal/m300/", "m300.k5r"},
      {748, "map/normal/m022/", "m022.k5r"},
      {808, "map/normal/m100/", "m100.k5r"},
      {847, "map/normal/m022/", "m022f.k5r"},
      {1045, "map/normal/m022/", "m022r.k5r"},
      {1127, "map/normal/m200/", "m200c.k5r"},
      {1244, "map/normal/m022/", "m022cw.k5r"},
      {1223, "map/normal/m001/", "m001cw2.k5r"},
      {1399, "obj/o001/", "o001.k5r"},
      {1467, "obj/o100/", "o100.k5r"},
      {1489, "obj/o122/", "o122.k5r"},
      {1682, "room/r001/", "r001.k5r"},
      {1697, "room/r001/", "r001cw.k5r"},
      {1707, "obj/o340/", "o340.k5r"},
  };
  for (const auto& c : cases) {
    const QUJMODELINFO* row = qujGetModelInfo(c.id);
    // Fatal, because the checks after it read through the row.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, c.id);
    EXPECT_EQ(std::string(row->folder), std::string("disc0:/PSP_GAME/USRDIR/data/") + c.folder) << c.id;
    EXPECT_STREQ(row->model, c.model) << c.id;
  }
  // A row's index has to equal its id. The closing slash lets folder and model be joined as they
  // are.
  for (int32_t id = 0; id < QUJ_MODEL_COUNT; id++) {
    ASSERT_EQ(qujModelTable[id].id, id);
    ASSERT_EQ(std::string(qujModelTable[id].folder).back(), '/') << id;
  }
  // The count is the first id past the end; it and a negative id both answer null.
  EXPECT_EQ(qujGetModelInfo(QUJ_MODEL_COUNT), nullptr);
  EXPECT_EQ(qujGetModelInfo(-1), nullptr);
  EXPECT_EQ(qujModelInfoMotionCount(qujGetModelInfo(748)), 0);
  EXPECT_EQ(qujGetModelInfo(1399)->size, 30);
}

TEST(CharaTables, LookupsAndTheirAbsentRows) {
  EXPECT_FLOAT_EQ(qujCharaInfoGetShadowSize(273), 0.0f);
  EXPECT_FLOAT_EQ(qujCharaInfoGetShadowSize(257), 0.0f);
  EXPECT_FLOAT_EQ(qujCharaInfoGetShadowSize(283), 60.0f);
  // -1 stands for no motion, since 0 is a usable motion number.
  EXPECT_EQ(qujCharaInfoGetIdleMotion(260), -1);
  EXPECT_EQ(qujCharaInfoGetIdleMotion(273), -1);
  EXPECT_EQ(qujCharaInfoGetTalkMotion(257), 3);
  EXPECT_EQ(qujCharaInfoGetExtraMotion(314), 12);
  EXPECT_EQ(qujCharaInfoGetFlag(321), 1);
  EXPECT_EQ(qujCharaInfoGetFlag(322), 0);
  EXPECT_EQ(qujCharaInfoGetName(273), nullptr);
  EXPECT_STREQ(qujCharaInfoGetName(426), "ButterFly12");
  // The trailing space belongs to the stored name and has to match.
  EXPECT_STREQ(qujCharaInfoGetName(361), "Angel ");
  EXPECT_STREQ(qujCharaInfoGetName(298), "");
  int32_t rows = 0, listed = 0;
  // The walk stops at a closing row whose model is -1, which the count leaves out.
  for (const QUJCHARAINFO* r = qujCharaInfoTable; r->model != -1; r++) rows++;
  EXPECT_EQ(rows, QUJ_CHARA_INFO_COUNT);
  // The sum equals the number of models only while the call answers exactly 0 or 1.
  for (int32_t id = 0; id < QUJ_MODEL_COUNT; id++) listed += qujCharaIsCharacterModel(id);
  EXPECT_EQ(listed, QUJ_CHARA_MODEL_COUNT);
  // Having character data does not make a model a character: 257 has a talk motion and a texture
  // animation row, yet answers 0.
  for (int32_t id : {257, 273, 279, 296, 318, 362}) EXPECT_EQ(qujCharaIsCharacterModel(id), 0) << id;
  EXPECT_EQ(qujIsRealStyleModel(367), 1);
  EXPECT_EQ(qujIsRealStyleModel(415), 0);
  // The answer is a row index, so 0 is a hit and only -1 means no row.
  EXPECT_EQ(qujCharaTexAnimFind(257), 0);
  EXPECT_EQ(qujCharaTexAnimFind(278), QUJ_CHARA_TEXANIM_COUNT - 1);
  EXPECT_EQ(qujCharaTexAnimFind(279), -1);
  const QUJCHARATEXANIMINFO& marian = qujCharaTexAnimTable[qujCharaTexAnimFind(259)];
  EXPECT_STREQ(marian.folder, "disc0:/PSP_GAME/USRDIR/data/chara/c003/");
  EXPECT_EQ(marian.talk.frames, 2);
  EXPECT_STREQ(marian.talk.frame[1], "c003_t05.gim");
  EXPECT_EQ(marian.talk.slot, 4);
  // A row without blink frames still carries a slot number.
  EXPECT_EQ(qujCharaTexAnimTable[qujCharaTexAnimFind(302)].blink.frames, 0);
  EXPECT_EQ(qujCharaTexAnimTable[qujCharaTexAnimFind(302)].blink.slot, 2);
}

TEST(FieldKinds, ModelsAndDummyRows) {
  EXPECT_EQ(qujFieldKindGetModel(0), 1399);
  EXPECT_EQ(qujFieldKindGetModel(22), 1467);
  // 129 still has a model; 130 and a negative kind answer -1.
  EXPECT_EQ(qujFieldKindGetModel(129), 1510);
  EXPECT_EQ(qujFieldKindGetModel(130), -1);
  EXPECT_EQ(qujFieldKindGetModel(-1), -1);
  int32_t dummies = 0;
  for (const QUJFIELDKIND& k : qujFieldKindTable) dummies += k.dummy;
  EXPECT_EQ(dummies, 9);
  EXPECT_EQ(qujFieldKindTable[11].dummy, 1);
  // A kind's model may come from outside the obj folders: 438 is i001 of the item range, and the
  // row is no dummy.
  EXPECT_EQ(qujFieldKindTable[128].model, 438);
  EXPECT_EQ(qujFieldKindTable[128].dummy, 0);
}

}  // namespace
