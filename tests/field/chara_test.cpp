// The character registry: slots and the spare record, moving, turning, the collision sweeps against
// the map's walls (the house of map 22 is a box), other characters and map objects, and the ground.
#include <gtest/gtest.h>

#include <cmath>

#include "field/FieldFixture.h"
#include "game/field/qujChara.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DObject.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

class Chara : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterField(22, KM_MODE_FIELD);
  }
  // A figure of the tree's model (on the disc), placed at once; size 0 never collides.
  static qujCharaID Figure(float x, float z, float size = 0.0f) {
    const qujCharaID s = qujCharaRegist(qujGetModelInfo(1399), GXO_MEM_SECTION, 3);
    qujCharaGet(s)->size = size;
    const K5WVector at = {x, 0.0f, z, 1.0f};
    qujCharaSetPos(s, &at);
    return s;
  }
  static K5WVector Pos(qujCharaID s) {
    K5WVector p;
    qujCharaGetPos(s, &p);
    return p;
  }
};

TEST_F(Chara, MovingStepsBySpeedAndSnapsOnTheTarget) {
  const qujCharaID s = Figure(400.0f, 300.0f);
  const K5WVector to = {410.0f, 0.0f, 300.0f, 1.0f};
  qujCharaMoveTo(s, &to);
  const float expected[] = {404.0f, 408.0f, 410.0f};
  for (float x : expected) {
    EXPECT_TRUE(qujCharaIsMoving(s));
    qujCharaTaskFrame();
    EXPECT_FLOAT_EQ(Pos(s).x, x);
  }
  EXPECT_FALSE(qujCharaIsMoving(s));
  // less than one unit away snaps in the same frame; a figure that does not follow the ground moves
  // its height by the full speed
  const K5WVector near = {410.8f, 0.0f, 300.0f, 1.0f};
  qujCharaMoveTo(s, &near);
  qujCharaTaskFrame();
  EXPECT_FLOAT_EQ(Pos(s).x, 410.8f);
  EXPECT_FALSE(qujCharaIsMoving(s));
  qujCharaSetGroundFollow(s, 0);
  const K5WVector up = {410.8f, -10.0f, 300.0f, 1.0f};
  qujCharaMoveTo(s, &up);
  qujCharaTaskFrame();
  EXPECT_FLOAT_EQ(Pos(s).y, -4.0f);
}

TEST_F(Chara, TurningTakesTheShortWayAndEndsOnTheTarget) {
  const qujCharaID s = Figure(400.0f, 300.0f);
  const K5WVector from = {0.0f, 170.0f * kDeg, 0.0f, 1.0f};
  const K5WVector to = {0.0f, -170.0f * kDeg, 0.0f, 1.0f};
  qujCharaSetRot(s, &from);
  qujCharaTurnTo(s, &to);
  qujCharaTaskFrame();
  K5WVector r;
  qujCharaGetRot(s, &r);
  EXPECT_NEAR(r.y, 182.0f * kDeg, 1e-4f);  // through 180 degrees, not back through 0
  EXPECT_TRUE(qujCharaIsTurning(s));
  qujCharaTaskFrame();
  qujCharaGetRot(s, &r);
  EXPECT_FLOAT_EQ(r.y, to.y);
  EXPECT_FALSE(qujCharaIsTurning(s));
}

TEST_F(Chara, AFullRegistryFillsTheSpareRecord) {
  int32_t registered = 0;
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) registered += qujCharaIsUsed(i);
  EXPECT_GE(registered, 4);  // the player's body and parts
  std::vector<qujCharaID> slots;
  while (registered < QUJ_CHARA_MAX) {
    slots.push_back(Figure(100.0f + 40.0f * registered, 100.0f));
    ASSERT_GE(slots.back(), 0);
    registered++;
  }
  const K5WVector before = Pos(slots.back());
  EXPECT_EQ(qujCharaRegist(qujGetModelInfo(1399), GXO_MEM_SECTION, 3), -1);
  // the spare record took it; operations on -1 stay there, the slots are untouched
  EXPECT_TRUE(qujCharaIsUsed(-1));
  const K5WVector far = {9.0f, 9.0f, 9.0f, 1.0f};
  qujCharaSetPos(-1, &far);
  EXPECT_FLOAT_EQ(Pos(-1).x, 9.0f);
  EXPECT_FLOAT_EQ(Pos(slots.back()).x, before.x);
  EXPECT_EQ(qujCharaFindFreeSlot(), -1);
  qujCharaRelease(slots.front());
  EXPECT_EQ(qujCharaFindFreeSlot(), slots.front());
}

TEST_F(Chara, TheHouseStopsAFigureAndItSlidesAlongTheWall) {
  // the house's west face is x = 700 (z 450-560); radius 10
  const qujCharaID s = Figure(650.0f, 505.0f, 20.0f);
  const K5WVector to = {760.0f, 0.0f, 505.0f, 1.0f};
  qujCharaMoveTo(s, &to);
  for (int i = 0; i < 40; i++) {
    qujCharaTaskFrame();
    EXPECT_LE(Pos(s).x, 690.0f + 0.5f) << i;
  }
  EXPECT_GT(Pos(s).x, 690.0f - 4.0f);  // within the last step of 4
  EXPECT_TRUE(qujCharaIsCollided(s));
  // diagonally into the wall: the figure slides north along it
  const K5WVector slide = {760.0f, 0.0f, 445.0f, 1.0f};
  qujCharaMoveTo(s, &slide);
  const float z0 = Pos(s).z;
  for (int i = 0; i < 5; i++) qujCharaTaskFrame();
  EXPECT_LE(Pos(s).x, 690.5f);
  EXPECT_LT(Pos(s).z, z0 - 5.0f);
}

TEST_F(Chara, TheMeshSweepCutsTheMoveAtTheFace) {
  const int32_t wall = qujFieldGetObject(QUJ_FIELD_OBJ_WALL_COLLISION);
  ASSERT_GE(wall, 0);
  struct Case {
    K5WVector origin, u;
    float allowed;
    int32_t hit;
  } cases[] = {
      {{670, -2, 505, 1}, {1, 0, 0, 0}, 30.0f, 1},   // straight into the face
      {{670, -2, 505, 1}, {-1, 0, 0, 0}, 30.0f, 0},  // away from it
      {{600, -2, 505, 1}, {1, 0, 0, 0}, 30.0f, 0},   // short of it
      {{670, -2, 300, 1}, {1, 0, 0, 0}, 30.0f, 0},   // beside the house
  };
  for (const Case& c : cases) {
    float allowed = c.allowed, push = 0.0f;
    K5WVector n{};
    EXPECT_EQ(qujCharaSweepMeshOf(wall, &c.origin, &c.u, &allowed, &n, &push, 10.0f), c.hit) << c.origin.x;
    if (c.hit) {
      EXPECT_LE(c.origin.x + allowed, 690.0f + 0.01f);
      EXPECT_NEAR(std::fabs(n.x), 1.0f, 1e-3f);
    } else {
      EXPECT_FLOAT_EQ(allowed, c.allowed);
    }
  }
}

TEST_F(Chara, TouchingFiguresCannotCloseInButCanMoveApart) {
  const qujCharaID a = Figure(300.0f, 300.0f, 20.0f);
  const qujCharaID b = Figure(318.0f, 300.0f, 20.0f);  // centres 18 apart, radii 10 + 10
  const K5WVector origin = Pos(a);
  K5WVector centre{};
  const K5WVector toward = {1, 0, 0, 0}, away = {-1, 0, 0, 0};
  float allowed = 5.0f;
  EXPECT_EQ(qujCharaSweepCharacters(a, &origin, &toward, &allowed, &centre, 10.0f), 1);
  EXPECT_FLOAT_EQ(allowed, 0.0f);
  EXPECT_FLOAT_EQ(centre.x, 318.0f);
  allowed = 5.0f;
  EXPECT_EQ(qujCharaSweepCharacters(a, &origin, &away, &allowed, &centre, 10.0f), 0);
  EXPECT_FLOAT_EQ(allowed, 5.0f);
  // a figure ahead is met at its cylinder: 58 units away, a move of 50 stops at 58 - 20.1
  const K5WVector at = {358.0f, 0.0f, 300.0f, 1.0f};
  qujCharaSetPos(b, &at);
  allowed = 50.0f;
  EXPECT_EQ(qujCharaSweepCharacters(a, &origin, &toward, &allowed, &centre, 10.0f), 1);
  EXPECT_NEAR(allowed, 58.0f - 20.1f, 0.05f);
  // an invisible figure neither blocks nor is blocked
  qujCharaSetVisible(b, 0);
  EXPECT_FLOAT_EQ(qujCharaGetCollisionRadius(b), 0.0f);
  allowed = 30.0f;
  EXPECT_EQ(qujCharaSweepCharacters(a, &origin, &toward, &allowed, &centre, 10.0f), 0);
}

// A map object ahead cuts a figure's move at its circle (its row's size, scaled); a hidden or deleted
// object is passed through.
TEST_F(Chara, AMapObjectAheadCutsTheMoveUnlessHiddenOrDeleted) {
  const qujObjectID rock = qujObjectCreate(qujGetModelInfo(1426), GXO_MEM_SECTION, 6);
  ASSERT_GE(rock, 0);
  const K5WVector at = {358.0f, 0.0f, 300.0f, 1.0f};
  qujObjectSetPos(rock, &at);
  const float radius = qujObjectGetCollisionRadius(rock);
  ASSERT_GT(radius, 0.0f);
  ASSERT_LT(radius, 20.0f);
  const K5WVector origin = {300.0f, 0.0f, 300.0f, 1.0f}, toward = {1, 0, 0, 0};
  K5WVector centre{};
  float allowed = 50.0f;
  EXPECT_EQ(qujCharaSweepObjects(&origin, &toward, &allowed, &centre, 10.0f), 1);
  EXPECT_NEAR(allowed, 58.0f - (radius + 10.1f), 0.05f);
  EXPECT_FLOAT_EQ(centre.x, 358.0f);
  const K5WVector twice = {2.0f, 2.0f, 2.0f, 1.0f};
  qujObjectSetScale(rock, &twice);
  allowed = 50.0f;
  EXPECT_EQ(qujCharaSweepObjects(&origin, &toward, &allowed, &centre, 10.0f), 1);
  EXPECT_NEAR(allowed, 58.0f - (2.0f * radius + 10.1f), 0.05f);
  qujObjectSetVisible(rock, 0);
  allowed = 50.0f;
  EXPECT_EQ(qujCharaSweepObjects(&origin, &toward, &allowed, &centre, 10.0f), 0);
  EXPECT_FLOAT_EQ(allowed, 50.0f);
  qujObjectSetVisible(rock, 1);
  qujObjectDelete(rock);
  allowed = 50.0f;
  EXPECT_EQ(qujCharaSweepObjects(&origin, &toward, &allowed, &centre, 10.0f), 0);
}

TEST_F(Chara, AFigureFollowsTheGroundUpTheSlope) {
  const qujCharaID s = Figure(529.0f, 1250.0f, 20.0f);
  const int32_t ground = qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION);
  const K5WVector to = {529.0f, 0.0f, 1450.0f, 1.0f};
  qujCharaMoveTo(s, &to);
  float last = 1e9f;
  for (int i = 0; i < 50; i++) {
    qujCharaTaskFrame();
    const K5WVector p = Pos(s);
    K5WVector hit;
    ASSERT_TRUE(Gxo3DGetObjCollisionY(ground, &hit, &p));
    EXPECT_NEAR(p.y, hit.y - 2.0f, 0.01f) << i;  // a colliding figure stands 2 above the ground
    EXPECT_LE(p.y, last + 0.01f);
    last = p.y;
  }
  EXPECT_LT(last, -20.0f);  // higher up (y grows downward)
}

}  // namespace
