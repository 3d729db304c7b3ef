// The field task on the sample disc, run in this process: what an entry builds on map 22 (objects,
// grid, cell queries, hidden collision), the maps that hide their terrain, and a stored request that
// waits for the fade before it becomes a mode request.
#include <gtest/gtest.h>

#include <cmath>

#include "field/FieldFixture.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujScreenFx.h"
#include "game/kmGame.h"
#include "game/state/qujGrid.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"
#include "k5w/K5WMath.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformDiscImage.h"
#include "platform/PlatformPad.h"

namespace {

// The field fixture starts the game as a new process would (the ini keys cleared, the sample disc).
class FieldTask : public FieldFixture {
 protected:
  static bool Visible(QUJ_FIELD_OBJ kind) {
    const int32_t id = qujFieldGetObject(kind);
    return id >= 0 && Gxo3DGetObjVisible(id) != 0;
  }
};

TEST_F(FieldTask, Map22IsBuiltFromItsFiles) {
  EnterField(22, KM_MODE_FIELD);
  for (QUJ_FIELD_OBJ k : {QUJ_FIELD_OBJ_TERRAIN, QUJ_FIELD_OBJ_FINE, QUJ_FIELD_OBJ_RAIN, QUJ_FIELD_OBJ_GROUND_COLLISION,
                          QUJ_FIELD_OBJ_WALL_COLLISION})
    EXPECT_GE(qujFieldGetObject(k), 0) << k;
  EXPECT_EQ(qujFieldGetObject(QUJ_FIELD_OBJ_TIDE), -1);  // map 22 has no tide row
  EXPECT_EQ(Gxo3DGetObjUserID(qujFieldGetObject(QUJ_FIELD_OBJ_TERRAIN)), 748);
  // the collision objects are hidden on the first frame; the terrain stays
  EXPECT_TRUE(Visible(QUJ_FIELD_OBJ_TERRAIN));
  EXPECT_FALSE(Visible(QUJ_FIELD_OBJ_GROUND_COLLISION));
  EXPECT_FALSE(Visible(QUJ_FIELD_OBJ_WALL_COLLISION));
  // the grid of field22.bin: trees of kind 0 (model 1399) at (4, 2) and, turned by 45 degrees, (5, 7)
  EXPECT_EQ(kmqujGridGetModel(0, 4, 2), 1399);
  EXPECT_EQ(kmqujGridGetModel(0, 13, 9), -1);
  EXPECT_EQ(qujFieldGetObjectCount(), 16);
  const int32_t tree = qujFindModelAtCell(4, 2);
  ASSERT_GE(tree, 0);
  EXPECT_EQ(Gxo3DGetObjUserID(tree), 1399);
  K5WVector at{};
  Gxo3DGetObjTrs(tree, &at);
  EXPECT_FLOAT_EQ(at.x, 4 * 39.2f + 19.6f);
  EXPECT_FLOAT_EQ(at.z, 2 * 39.2f + 19.6f);
  EXPECT_NEAR(qujGetObjectRotDeg(5, 7), 45.0f, 1e-3f);
  EXPECT_EQ(qujFindModelAtCell(13, 9), -1);  // the terrain does not count
  // the ground under the flat meadow, and the placement map of putstat22.bin
  EXPECT_NEAR(qujGetCellGroundHeight(13, 9), 0.0f, 1e-3f);
  EXPECT_EQ(kmqujGridCanPut(0, 13, 9), 1);
  EXPECT_EQ(kmqujGridCanPut(0, 2, 2), 0);
  EXPECT_EQ(kmqujGridGetAttr(0, 0, 0), 5);
  EXPECT_EQ(kmqujGridGetAttr(0, 13, 9), 3);
}

TEST_F(FieldTask, MapsThreeAndTheRoomHideTheirTerrain) {
  EnterField(3, KM_MODE_FIELD);
  ASSERT_GE(qujFieldGetObject(QUJ_FIELD_OBJ_TERRAIN), 0);
  EXPECT_FALSE(Visible(QUJ_FIELD_OBJ_TERRAIN));
  EXPECT_EQ(qujFieldGetObject(QUJ_FIELD_OBJ_FINE), -1);
  EXPECT_EQ(qujFieldGetObject(QUJ_FIELD_OBJ_WALL_COLLISION), -1);
  EnterField(99, KM_MODE_FIELD);
  ASSERT_GE(qujFieldGetObject(QUJ_FIELD_OBJ_TERRAIN), 0);
  EXPECT_FALSE(Visible(QUJ_FIELD_OBJ_TERRAIN));
  EXPECT_EQ(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), -1);
  EXPECT_GE(qujFieldGetObject(QUJ_FIELD_OBJ_WALL_COLLISION), 0);
  EnterField(5, KM_MODE_FIELD);
  EXPECT_TRUE(Visible(QUJ_FIELD_OBJ_TERRAIN));
}

TEST_F(FieldTask, ARequestWaitsForTheFadeAndKeepsWhatItIsNotGiven) {
  EnterField(22, KM_MODE_FIELD);
  // everything kept: the current mode and map
  qujChangeField(-1, -1, -1, -1, -1, -1, -1, -1, -1.0f, 0);
  EXPECT_EQ(qujFieldGetNextMode(), KM_MODE_FIELD);
  EXPECT_EQ(qujFieldGetNextMap(), 22);
  // a fade holds the request back frame after frame: a closing wipe of 5 frames ends in its 7th
  const float black[4] = {0, 0, 0, 1};
  qujWipeStart(black, 1, 240.0f, 136.0f, 5.0f);
  for (int i = 0; i < 6; i++) {
    kmFrameLoopOnce();
    EXPECT_EQ(qujFieldGetNextMode(), KM_MODE_FIELD) << i;
    EXPECT_EQ(GxoGetMode(), KM_MODE_FIELD);
  }
  kmFrameLoopOnce();
  EXPECT_EQ(qujFieldGetNextMode(), -1);
  // through the transition mode into the field again
  for (int i = 0; i < 6 && GxoGetMode() != KM_MODE_CHANGE; i++) kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), KM_MODE_CHANGE);
  for (int i = 0; i < 6 && GxoGetMode() != KM_MODE_FIELD; i++) kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), KM_MODE_FIELD);
  EXPECT_EQ(kmwemGetPlayerMapID(), 22);
  EXPECT_EQ(qujFieldGetObjectCount(), 16);
}

TEST_F(FieldTask, AMapIdOutsideTheTableKeepsThePreviousMap) {
  EnterField(22, KM_MODE_FIELD);
  qujChangeField(KM_MODE_FIELD, 104, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  EXPECT_EQ(qujFieldGetNextMap(), 104);
  qujChangeField(KM_MODE_FIELD, -5, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD_POSE);
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  EXPECT_EQ(GxoGetMode(), KM_MODE_FIELD_POSE);
  EXPECT_EQ(kmwemGetPlayerMapID(), 22);
  EXPECT_EQ(Gxo3DGetObjUserID(qujFieldGetObject(QUJ_FIELD_OBJ_TERRAIN)), 748);
  EXPECT_FALSE(Visible(QUJ_FIELD_OBJ_TERRAIN));  // the mirror view hides the terrain
}

}  // namespace
