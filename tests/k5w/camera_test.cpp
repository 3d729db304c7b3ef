/*
 * Checks a camera built from the default description: which boxes and spheres it culls, how it
 * scales depth, the matrices it derives and the registers it emits. A fixture makes a fresh
 * context, description and camera for each test; tests needing another camera alter a copy of the
 * description or pass their own view matrix. The last test sends the camera through a render stage
 * packet and reads back the engine state recorded at a draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "k5w/K5WCamera.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WPrim.h"

namespace {

class K5WCameraTest : public K5WFrameTest {
 protected:
  // The order matters: the base fixture's setup runs first, and the description must be filled in
  // before the camera is created from it.
  void SetUp() override {
    K5WFrameTest::SetUp();
    K5WContext__BeginFrame(&ctx_);
    K5WCameraDesc__InitDefault(&desc_);
    camera_ = K5WCamera__Create(&ctx_, &desc_, K5WMatrix__GetIdentity());
  }
  // The diagonal holds the half extents and row 3 the centre, so Box(0, 0, 100, 1) spans z from 99
  // to 101.
  static K5WMatrix Box(float x, float y, float z, float half) {
    K5WMatrix m;
    K5WMatrix__Identity(&m);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = half;
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
  }
  // The view-space x at depth z that the default camera shows at viewport pixel column px.
  float XAtPixel(float px, float z) const { return (px - 239.5f) / 240.5f * z / camera_->visibleProj.m[0][0]; }
  K5WCameraDesc desc_;
  K5WCamera* camera_;
};

// Expected codes: 0 for a box outside the clip volume, 1 for one that passes whole, 2 for one that
// crosses the guard band. The pixel cases use a half extent of 0.0001 because a tenth of a pixel
// at depth 100 is only about 0.017 units.
TEST_F(K5WCameraTest, BoxCulling) {
  struct Case {
    const char* name;
    K5WMatrix box;
    int want;
  } cases[] = {
      {"in front", Box(0, 0, 100, 1), 1},
      {"between the eye and the near plane", Box(0, 0, 1, 1), 0},
      {"crossing the guard band", Box(0, 0, 100, 1000), 2},
      {"behind the camera", Box(0, 0, -100, 1), 0},
      {"beyond the far plane", Box(0, 0, 70000, 1), 0},
      {"far to the left", Box(-1000, 0, 100, 1), 0},
      // the clip volume reaches one pixel past the viewport: 479 / 481 of the frustum's edge
      {"just inside the right edge", Box(XAtPixel(479.9f, 100), 0, 100, 0.0001f), 1},
      {"just past the right edge", Box(XAtPixel(480.1f, 100), 0, 100, 0.0001f), 0},
      {"just inside the left edge", Box(XAtPixel(-0.9f, 100), 0, 100, 0.0001f), 1},
      {"just past the left edge", Box(XAtPixel(-1.1f, 100), 0, 100, 0.0001f), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(K5WCamera__TestBox(camera_, &c.box), c.want) << c.name;

  // the margins: 479 / 481 and 271 / 273
  EXPECT_FLOAT_EQ(camera_->visibleProj.m[0][0], 2 * 5.0f * (479.0f / 481.0f) / (2 * 2.0943949f));
  // The margin lowers the y scale from about 4.213 to 4.182, which widens the volume by 273 / 271.
  EXPECT_FLOAT_EQ(camera_->visibleProj.m[1][1], 2 * 5.0f * (271.0f / 273.0f) / (2 * 1.1868240f));
}

TEST_F(K5WCameraTest, DepthAndSpheres) {
  // Depth is linear in view z, (z - 5) / (65536 - 5), so the near point's x and y must not change
  // its 0.
  K5WVector nearPoint = {3, -2, 5, 1}, farPoint = {0, 0, 65536, 1}, mid = {0, 0, 5 + (65536 - 5) / 2.0f, 1};
  EXPECT_NEAR(K5WCamera__Depth(camera_, &nearPoint), 0.0f, 1e-6f);
  EXPECT_NEAR(K5WCamera__Depth(camera_, &farPoint), 1.0f, 1e-6f);
  EXPECT_NEAR(K5WCamera__Depth(camera_, &mid), 0.5f, 1e-6f);

  K5WVector ahead = {0, 0, 100, 1}, behind = {0, 0, -100, 1}, onNear = {0, 0, 5, 1};
  float depth = -1;
  EXPECT_EQ(K5WCamera__TestSphere(camera_, &ahead, &depth, 1.0f), 1);
  EXPECT_NEAR(depth, (100.0f - 5) / (65536 - 5), 1e-6f);
  EXPECT_EQ(K5WCamera__TestSphere(camera_, &behind, nullptr, 1.0f), 0);
  // The centre lies on the near plane, so the sphere reaches from z = 4 to 6 and counts as
  // crossing. The depth output may be null.
  EXPECT_EQ(K5WCamera__TestSphere(camera_, &onNear, nullptr, 1.0f), 2);
}

TEST_F(K5WCameraTest, DerivedFields) {
  EXPECT_EQ(camera_->viewport[0], 0);
  EXPECT_EQ(camera_->viewport[1], 0);
  EXPECT_EQ(camera_->viewport[2], 480);
  EXPECT_EQ(camera_->viewport[3], 272);
  // the visible viewport maps the frustum's edges onto the screen rectangle and depth near to zn
  K5WVector edge = {-479.0f / 481.0f, -271.0f / 273.0f, -1, 1}, s;
  K5WMatrix__TransformVector(&s, &camera_->visibleViewport, &edge);
  // 2047.5 - 240.5 * 479 / 481 = 2047.5 - 239.5 = 1808, which is pixel column 0.
  EXPECT_NEAR(s.x, 1808.0f, 1e-3f);
  EXPECT_NEAR(s.y, 1912.0f, 1e-3f);
  EXPECT_NEAR(s.z, 65535.0f - 65534.0f / 4096, 1e-2f);
  // graphics-engine view: y and z negated; the viewer vector points back along the view axis
  EXPECT_EQ(camera_->geView.m[1][1], -1.0f);
  EXPECT_EQ(camera_->geView.m[2][2], -1.0f);
  EXPECT_EQ(camera_->viewer.z, -1.0f);

  // a viewport of one column is widened to half a pixel
  K5WCameraDesc thin = desc_;
  thin.x0 = thin.x1 = 10;
  K5WCamera* c = K5WCamera__Create(&ctx_, &thin, K5WMatrix__GetIdentity());
  EXPECT_EQ(c->viewport[0], 9);
  EXPECT_EQ(c->viewport[2], 1);
  // Half a pixel plus a margin of one on each side is 2.5 wide, so the left edge sits at -0.2, and
  // 10 - 0.2 * 1.25 = 9.75.
  K5WVector left = {-0.5f / 2.5f, 0, 0, 1};
  K5WMatrix__TransformVector(&s, &c->visibleViewport, &left);
  EXPECT_NEAR(s.x, 9.75f + 1808, 1e-3f);
  // a zero-sized frustum does not divide by zero
  thin.l = thin.r = 0;
  c = K5WCamera__Create(&ctx_, &thin, K5WMatrix__GetIdentity());
  EXPECT_TRUE(std::isfinite(c->visibleProj.m[0][0]));
}

TEST_F(K5WCameraTest, AMovedCameraCullsInWorldSpace) {
  // eye at (1000, 0, 0) looking along -x
  K5WVector pos = {1000, 0, 0, 1}, fwd = {-1, 0, 0, 0}, up = {0, 1, 0, 0};
  K5WMatrix view;
  K5WMatrix__LookDir(&view, &pos, &fwd, &up);
  K5WCamera* c = K5WCamera__Create(&ctx_, &desc_, &view);
  K5WMatrix ahead = Box(900, 0, 0, 1), behind = Box(1100, 0, 0, 1);
  EXPECT_EQ(K5WCamera__TestBox(c, &ahead), 1);
  EXPECT_EQ(K5WCamera__TestBox(c, &behind), 0);
  K5WVector p = {900, 0, 0, 1};
  // The point is 100 units ahead of the eye, and the near distance of 5 comes off: 100 - 5 = 95.
  EXPECT_NEAR(K5WCamera__Depth(c, &p), 95.0f / (65536 - 5), 1e-6f);
  EXPECT_NEAR(c->inverseView.m[3][0], 1000.0f, 1e-3f);
}

TEST_F(K5WCameraTest, CameraStateReachesTheEngine) {
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  K5WRenderStage__SetCamera(stage, camera_);
  uint32_t* p = K5WRenderStage__BeginPacket(stage, 0);
  // Emitting returns the advanced write pointer, which the marker and then EndPacket must continue
  // from. State is recorded per draw, so the marker's draw is what makes the registers readable
  // below.
  p = K5WRenderStage__EmitCamera(p, stage);
  K5WRenderStage__EndPacket(stage, Marker(p, 1));
  auto w = EndAndWalk();
  ASSERT_EQ(w->log.draws.size(), 1u);
  const GeState& s = w->log.draws[0].state;
  EXPECT_NEAR(GeStateFloat(s, GE_VIEWPORT_SX), camera_->visibleViewport.m[0][0], 0.01f);
  EXPECT_NEAR(GeStateFloat(s, GE_VIEWPORT_TX), 2047.5f, 0.01f);
  EXPECT_EQ(s.reg[GE_MIN_DEPTH], 1u);
  EXPECT_EQ(s.reg[GE_MAX_DEPTH], 65535u);
  EXPECT_EQ(s.reg[GE_SCISSOR1], 0u);
  // The scissor's corner is inclusive, with x in the low bits and y from bit 10: 480 by 272 pixels
  // end at 479 and 271.
  EXPECT_EQ(s.reg[GE_SCISSOR2], 479u | 271u << 10);
  EXPECT_NEAR(s.proj[5], -camera_->visibleProj.m[1][1], 1e-3f);  // y negated
  EXPECT_EQ(K5WGe__GetState()->scissorEnabled, 1);
  EXPECT_EQ(K5WGe__GetState()->x1, 479);
}

}  // namespace
