// The player on map 22, driven by a pad script from the start cell (13, 9): the walk and run speeds,
// the cell, the wall at the north edge, the ground, the camera behind; the same input gives the same
// walk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field/FieldFixture.h"
#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujPlayer.h"
#include "game/state/qujGrid.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/kmMain.h"

namespace {

class Player : public FieldFixture {
 protected:
  // Enters the field and waits for the opening wipe, which holds the player still.
  void Enter(int32_t x = 13, int32_t z = 9) { EnterAfterTheWipe(22, x, z); }
  static K5WVector Pos() {
    K5WVector p;
    qujPlayerGetPos(&p);
    return p;
  }
  struct Step {
    float applied, factor, x, y, z;
    int32_t cellX, cellZ;
  };
  // Stick fully up for the frames; what each frame left.
  std::vector<Step> RunUp(int frames) {
    Hold("stick:128,0", frames);
    std::vector<Step> out;
    for (int i = 0; i < frames; i++) {
      kmFrameLoopOnce();
      const qujPlayerState* s = qujPlayerGetState();
      const K5WVector p = Pos();
      out.push_back({s->appliedSpeed, s->turnFactor, p.x, p.y, p.z, kmwemGetPlayerGridX(), kmwemGetPlayerGridZ()});
    }
    return out;
  }
};

TEST_F(Player, StartsOnItsCellWithItsFigureAndTheCameraBehind) {
  EnterField(22, KM_MODE_FIELD);
  const qujPlayerState* s = qujPlayerGetState();
  EXPECT_TRUE(s->loaded);
  for (qujCharaID slot : {s->body, s->head, s->upper, s->lower}) {
    ASSERT_GE(slot, 0);
    EXPECT_GE(qujCharaGetModel(slot), 0) << "model " << qujCharaGetModelId(slot);
  }
  EXPECT_EQ(s->glasses, -1);
  EXPECT_EQ(qujCharaGetModelId(s->body), 257);
  EXPECT_FALSE(qujCharaIsVisible(s->body));
  EXPECT_TRUE(qujCharaIsVisible(s->head));
  EXPECT_NEAR(Pos().x, 13 * 39.2f + 19.6f, 1e-3f);
  EXPECT_NEAR(Pos().z, 9 * 39.2f + 19.6f, 1e-3f);
  EXPECT_EQ(kmwemGetPlayerGridX(), 13);
  EXPECT_EQ(kmwemGetPlayerGridZ(), 9);
  EXPECT_EQ(qujCameraGetType(), 0);
  for (int i = 0; i < 30; i++) kmFrameLoopOnce();
  K5WVector eye;
  qujCameraGetPos(&eye);
  EXPECT_NEAR(eye.x, Pos().x, 0.01f);
  EXPECT_NEAR(eye.z, Pos().z - 420.0f, 1.0f);
  EXPECT_EQ(qujCharaGetMotion(s->body), 1);  // standing
}

TEST_F(Player, TheStickRunsItNorthUntilTheWallStopsIt) {
  Enter();
  const std::vector<Step> steps = RunUp(200);
  // applied speed 0, then 4, 8, 9.6 (the target speed was 0 in the first frame)
  const float speeds[] = {0.0f, 4.0f, 8.0f, 9.6f, 9.6f};
  for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(steps[i].applied, speeds[i]) << i;
  // the figure turns to face north first: the walk slows toward 0.2 of its speed meanwhile
  EXPECT_LT(steps[5].factor, 1.0f);
  // each frame the character task moves the body by the step the control set in the frame before,
  // along +z only; the cell follows the position
  for (size_t i = 1; i < steps.size(); i++) {
    const Step& a = steps[i - 1];
    const Step& b = steps[i];
    EXPECT_FLOAT_EQ(b.x, steps[0].x) << i;
    if (b.z < 1500.0f) {
      EXPECT_NEAR(b.z - a.z, a.applied * a.factor, 1e-3f) << i;
    }
    EXPECT_EQ(b.cellZ, static_cast<int32_t>(b.z / 39.2f)) << i;
    EXPECT_EQ(b.cellX, 13);
  }
  // the north edge's wall (z 1568) stops the figure of radius 10; up the slope the ground is higher
  const Step& last = steps.back();
  EXPECT_LE(last.z, 1568.0f - 10.0f + 0.01f);
  EXPECT_GT(last.z, 1568.0f - 10.0f - 9.6f);
  EXPECT_NEAR(steps[steps.size() - 2].z, last.z, 0.2f);  // held at the wall (the push keeps 0.1 off it)
  EXPECT_TRUE(qujCharaIsCollided(qujPlayerGetCharaSlot()));
  EXPECT_LT(last.y, -30.0f);
  EXPECT_EQ(qujCharaGetMotion(qujPlayerGetCharaSlot()), 2);  // running
  // letting go: the speed falls by 4 a frame and the figure stands
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  EXPECT_FLOAT_EQ(qujPlayerGetState()->appliedSpeed, 5.6f);
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  EXPECT_FLOAT_EQ(qujPlayerGetState()->appliedSpeed, 0.0f);
  EXPECT_EQ(qujCharaGetMotion(qujPlayerGetCharaSlot()), 1);
}

TEST_F(Player, TheSameInputGivesTheSameWalk) {
  std::vector<std::vector<Step>> runs;
  for (int run = 0; run < 2; run++) {
    if (run > 0) {
      StopFieldSound();
      SetUp();
    }
    if (run == 0) FieldRunNotLeakChecked(true);
    Enter();
    Hold("stick:200,40", 60);
    kmFrameLoopOnce();
    std::vector<Step> steps;
    for (int i = 0; i < 80; i++) {
      kmFrameLoopOnce();
      const K5WVector p = Pos();
      steps.push_back({qujPlayerGetState()->appliedSpeed, 0, p.x, p.y, p.z, 0, 0});
    }
    runs.push_back(steps);
    if (run == 0) FieldRunNotLeakChecked(false);
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); i++) {
    EXPECT_EQ(runs[0][i].x, runs[1][i].x) << i;
    EXPECT_EQ(runs[0][i].z, runs[1][i].z) << i;
  }
  EXPECT_GT(runs[0].back().x, runs[0].front().x + 50.0f);  // it went north-east
}

TEST_F(Player, TheFollowCameraKeepsItsEyeInsideTheMap) {
  // at the west edge (x 19.6) the eye stays at x 130 (type 0), 72 (type 1), 50 (type 2)
  Enter(0, 20);
  const float limits[] = {130.0f, 72.0f, 50.0f};
  for (int type = 0; type < 3; type++) {
    if (type > 0) {
      Hold("tap:r", 1);
      kmFrameLoopOnce();
      EXPECT_EQ(qujCameraGetType(), type);
    }
    for (int i = 0; i < 40; i++) kmFrameLoopOnce();
    K5WVector eye;
    qujCameraGetPos(&eye);
    EXPECT_FLOAT_EQ(eye.x, limits[type]) << type;
  }
}

// The field effects make the "effect" sheet the shadows' texture and the ground collision their ground:
// the figure's three shadows lie on the ground under it.
TEST_F(Player, ItsShadowsLieOnTheGroundUnderIt) {
  Enter();
  EXPECT_GE(Gxo3DGetShadowTexture(), 0);
  EXPECT_EQ(Gxo3DGetShadowGround(), qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION));
  ASSERT_GE(Gxo3DGetShadowGround(), 0);
  const K5WVector p = Pos();
  const float sizes[3] = {18.0f, 14.0f, 14.0f};
  for (int i = 0; i < 3; i++) {
    const int32_t slot = qujPlayerGetState()->shadow[i];
    ASSERT_GE(slot, 0) << i;
    const GXOSHADOW* s = Gxo3DGetShadow(slot);
    EXPECT_TRUE(s->used && s->shown) << i;
    EXPECT_EQ(s->size, sizes[i]) << i;
    EXPECT_NEAR(s->pos.x, p.x, 10.0f) << i;
    EXPECT_NEAR(s->pos.z, p.z, 10.0f) << i;
    // drawn: the corners follow the ground (y grows downward; the offset lifts them a little)
    for (const K5WVector& c : s->strip) EXPECT_NEAR(c.y, p.y, 3.0f) << i;
  }
}

TEST_F(Player, TheCellAndDirectionQueries) {
  EnterField(22, KM_MODE_FIELD);
  struct Case {
    float degrees;
    int32_t dir4, dir8, frontX, frontZ;
  } cases[] = {
      {0.0f, 2, 4, 13, 8},  {90.0f, 3, 6, 12, 9},    {180.0f, 0, 0, 13, 10}, {-90.0f, 1, 2, 14, 9},
      {45.0f, 2, 5, 12, 8}, {-135.0f, 0, 1, 14, 10}, {-50.0f, 1, 3, 14, 8},  {130.0f, 3, 7, 12, 10},
  };
  for (const Case& c : cases) {
    qujPlayerSetRotY(c.degrees * 3.14159265f / 180.0f);
    EXPECT_EQ(qujPlayerGetDir4(), c.dir4) << c.degrees;
    EXPECT_EQ(qujPlayerGetDir8(), c.dir8) << c.degrees;
    int32_t x, z;
    qujPlayerGetFrontCell(&x, &z);
    EXPECT_EQ(x, c.frontX) << c.degrees;
    EXPECT_EQ(z, c.frontZ) << c.degrees;
  }
  // footstep sounds by the ground attribute: grass (3) inside, sand (5) on the edge
  EXPECT_EQ(qujPlayerGetFootstepSE(13, 9), 114);
  EXPECT_EQ(qujPlayerGetFootstepSE(0, 0), 116);
  // every attribute, put on the player's cell
  const int16_t kept = kmqujGridGetAttr(22, 13, 9);
  const int32_t sounds[][2] = {{-1, 112}, {0, 112},  {1, 112},  {2, 112},  {3, 114},  {4, 114},
                               {5, 116},  {6, 116},  {7, 115},  {8, 115},  {9, 115},  {10, 117},
                               {11, 117}, {12, 117}, {13, 112}, {14, 112}, {22, 112}, {23, 112}};
  for (const auto& c : sounds) {
    kmqujGridSetAttr(22, 13, 9, int16_t(c[0]));
    EXPECT_EQ(qujPlayerGetFootstepSE(13, 9), c[1]) << c[0];
  }
  kmqujGridSetAttr(22, 13, 9, kept);
}

}  // namespace
