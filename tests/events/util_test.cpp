// The mini-event helpers: the in-front and nearness tests, coin values, the busy bits, the arc of the
// item throw, and on the sample disc's map 22 the free-cell search (the grid's edge included) and the
// facing of map objects.
#include <gtest/gtest.h>

#include <cmath>

#include "field/FieldFixture.h"
#include "game/events/bixItemAnim.h"
#include "game/events/bixUtil.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/state/qujGrid.h"
#include "gxo/GxoMem.h"
#include "gxo/kmMain.h"

namespace {

constexpr float kPi = 3.14159265f;

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

TEST(BixUtil, InFrontWithinSixtyDegreesAndRange) {
  // The position looks along +z when unturned; a target in front lies at -z of it (the direction from
  // the target to the position is the facing).
  struct Case {
    const char* what;
    K5WVector rot, target;
    float range;
    int32_t expected;
  };
  const float r = 50.0f;
  const auto at = [&](float degrees) {
    const float a = degrees * kPi / 180.0f;
    return V(-r * std::sin(a) * 0.5f, 0.0f, -r * std::cos(a) * 0.5f);
  };
  const Case cases[] = {
      {"straight ahead", V(0, 0, 0), at(0.0f), r, 1},
      {"59 degrees off", V(0, 0, 0), at(59.0f), r, 1},
      {"61 degrees off", V(0, 0, 0), at(61.0f), r, 0},
      {"behind", V(0, 0, 0), at(180.0f), r, 0},
      {"beyond the range", V(0, 0, 0), V(0, 0, -50.5f), r, 0},
      {"height counts in the distance", V(0, 0, 0), V(0, -40, -40), r, 0},
      {"on the position itself", V(0, 0, 0), V(0.01f, 0, 0.01f), r, 0},
      {"turned a quarter about y", V(0, kPi / 2, 0), V(-20, 0, 0), r, 1},
      {"turned a quarter, old front", V(0, kPi / 2, 0), at(0.0f), r, 0},
  };
  const K5WVector origin = V(0, 0, 0);
  for (const Case& c : cases) EXPECT_EQ(kmbixIsInFrontOf(&origin, &c.rot, &c.target, c.range), c.expected) << c.what;
}

TEST(BixUtil, NearIgnoresHeight) {
  const K5WVector a = V(0, 0, 0);
  struct Case {
    K5WVector b;
    int32_t expected;
  };
  const Case cases[] = {{V(3, -500, 3.9f), 1}, {V(3, 0, 4.2f), 0}, {V(0, 0, 5), 0}, {V(-4.9f, 0, 0), 1}};
  for (const Case& c : cases) EXPECT_EQ(kmbixIsNearXZ(&a, &c.b, 5.0f), c.expected) << c.b.x << " " << c.b.z;
}

TEST(BixUtil, CoinValues) {
  const int32_t expected[] = {0, 10, 50, 100, 500, 1000, 0, 0};
  const int32_t kinds[] = {-1, 0, 1, 2, 3, 4, 5, 1000};
  for (size_t i = 0; i < std::size(kinds); i++) EXPECT_EQ(kmbixGetCoinValue(kinds[i]), expected[i]) << kinds[i];
}

TEST(BixUtil, FreeOnlyWithoutTheFiveBusyBits) {
  const uint32_t saved = kmStatusFlags;
  struct Case {
    uint32_t flags;
    int32_t button, free, pressed;
  };
  const Case cases[] = {
      {0, 1, 1, 1},
      {0, 0x100, 1, 0},  // only the low byte of the button counts
      {KM_STATUS_DEBUG | KM_STATUS_LAN | KM_STATUS_LANBUSY, 1, 1, 1},
      {KM_STATUS_FADE, 1, 0, 0},
      {KM_STATUS_MENU, 1, 0, 0},
      {KM_STATUS_MSGWIN, 1, 0, 0},
      {KM_STATUS_EVENT, 1, 0, 0},
      {KM_STATUS_MINIGAME, 1, 0, 0},
  };
  for (const Case& c : cases) {
    kmStatusFlags = c.flags;
    EXPECT_EQ(kmbixIsFree(), c.free) << c.flags;
    EXPECT_EQ(kmbixIsActionPressed(c.button), c.pressed) << c.flags << " " << c.button;
  }
  kmStatusFlags = saved;
}

TEST(BixUtil, ThrowingArc) {
  const K5WVector start = V(10, -20, 30), end = V(40, -20, 70);  // 50 apart in x and z
  K5WVector p{};
  struct Case {
    float h, t;
    K5WVector expected;
  };
  const Case cases[] = {
      {0.03f, 0.0f, start},
      {0.03f, 1.0f, end},
      {0.0f, 0.5f, V(25, -20, 50)},                            // straight without height
      {0.03f, 0.5f, V(25, -20 - 0.03f * 2500.0f / 4.0f, 50)},  // the top, h c / 4 up
      {0.03f, 0.25f, V(17.5f, -20 - 0.03f * 2500.0f * 0.1875f, 40)},
  };
  for (const Case& c : cases) {
    bixArcLerp(&p, &start, &end, c.h, c.t);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.t;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.t;
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.t;
  }
}

class BixUtilField : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
  }
  static K5WVector Cell(int32_t x, int32_t z) {
    K5WVector c{};
    qujGridToWorld(&c, x, z);
    c.w = 1.0f;
    return c;
  }
  static void ExpectCell(const K5WVector& p, int32_t x, int32_t z) {
    int32_t i = -9, j = -9;
    qujWorldToGrid(&p, &i, &j);
    EXPECT_EQ(i, x);
    EXPECT_EQ(j, z);
  }
};

TEST_F(BixUtilField, FreeCellSearchKeepsToTheGrid) {
  // (40, 20) lies just off the grid's right edge: its first neighbours (its own, below and right of
  // it) are off the grid too, and the search goes on to (39, 20).
  const K5WVector off = Cell(40, 20);
  ASSERT_EQ(qujFindModelAtCell(39, 20), -1);
  K5WVector out = V(-1, -1, -1);
  ASSERT_EQ(kmbixFindEmptyCell(&off, &out, 13, 1), 1);
  ExpectCell(out, 39, 20);
  EXPECT_FLOAT_EQ(out.w, 1.0f);
  // with only the three cells off the grid to try, nothing is found and out is left alone
  out = V(-1, -1, -1);
  EXPECT_EQ(kmbixFindEmptyCell(&off, &out, 3, 1), 0);
  EXPECT_FLOAT_EQ(out.x, -1.0f);
  // the corner (0, 0) searched without its centre tries (0, 1) first
  const K5WVector corner = Cell(0, 0);
  if (qujFindModelAtCell(0, 1) == -1) {
    ASSERT_EQ(kmbixFindEmptyCell(&corner, &out, 13, 0), 1);
    ExpectCell(out, 0, 1);
  }
}

TEST_F(BixUtilField, FreeCellSearchCountsAndThePermission) {
  K5WVector out = V(-1, -1, -1);
  const K5WVector mid = Cell(20, 20);
  // count 1 without the centre tries nothing
  EXPECT_EQ(kmbixFindFreeCell(&mid, &out, 1, 0), 0);
  EXPECT_EQ(kmbixFindEmptyCell(&mid, &out, 1, 0), 0);
  EXPECT_FLOAT_EQ(out.x, -1.0f);
  // a cell the map forbids, with an allowed empty cell just below it: the free search passes over the
  // forbidden centre, the empty search takes it
  const int32_t map = kmwemGetPlayerMapID();
  bool found = false;
  for (int32_t x = 0; x < 40 && !found; x++)
    for (int32_t z = 0; z + 1 < 40 && !found; z++) {
      if (kmqujGridCanPut(map, x, z) || !kmqujGridCanPut(map, x, z + 1)) continue;
      if (qujFindModelAtCell(x, z) != -1 || qujFindModelAtCell(x, z + 1) != -1) continue;
      found = true;
      const K5WVector c = Cell(x, z);
      ASSERT_EQ(kmbixFindFreeCell(&c, &out, 13, 1), 1);
      ExpectCell(out, x, z + 1);
      ASSERT_EQ(kmbixFindEmptyCell(&c, &out, 13, 1), 1);
      ExpectCell(out, x, z);
      // the ground position is on the terrain under the cell's centre
      K5WVector ground{};
      kmbixGetCellGroundPos(&ground, x, z);
      EXPECT_FLOAT_EQ(out.y, ground.y);
    }
  EXPECT_TRUE(found) << "map 22 has a forbidden cell next to an allowed one";
  // more than 13 counts as 13
  K5WVector a{}, b{};
  EXPECT_EQ(kmbixFindEmptyCell(&mid, &a, 100, 1), kmbixFindEmptyCell(&mid, &b, 13, 1));
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.z, b.z);
}

TEST_F(BixUtilField, ObjectFacingQuadrants) {
  const qujObjectID id = qujObjectCreate(qujGetModelInfo(1399), GXO_MEM_SECTION, 6);
  ASSERT_GE(id, 0);
  const K5WVector at = Cell(5, 33);
  qujObjectSetPos(id, &at);
  struct Case {
    float degrees;
    int32_t quadrant;
  };
  const Case cases[] = {{0, 0}, {44.5f, 0}, {45.5f, 1}, {90, 1}, {180, 2}, {270, 3}, {-30, 0}, {-90, 3}, {314.5f, 3}};
  for (const Case& c : cases) {
    const K5WVector rot = V(0, c.degrees * kPi / 180.0f, 0);
    qujObjectSetRot(id, &rot);
    EXPECT_EQ(kmbixGetObjectFacing(5, 33, 1399), c.quadrant) << c.degrees;
  }
  EXPECT_EQ(kmbixGetObjectFacing(6, 33, 1399), -1);
  EXPECT_EQ(kmbixGetObjectFacing(5, 33, 1400), -1);
}

}  // namespace
