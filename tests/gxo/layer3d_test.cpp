// The 3D layer's core in the frame loop: the scene light set rebuilt from the light slots every frame,
// the camera and the fog reaching the draws of the render stages, and the 3D scene left out in the
// loading and mode-change modes (15 and 16) and while the frame loop's flag says so.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LayersTestUtil.h"
#include "ObjectsTestUtil.h"
#include "game/field/qujCamera.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/kmMain.h"

namespace {

using namespace layers_test;

// Draws of the last frames that are not through-mode: the 3D scene.
int SceneDraws(const GeDrawLog& log) {
  int n = 0;
  for (const GeDrawRecord& r : log.draws) n += !(r.draw.vertexType & GE_VT_THROUGH);
  return n;
}

void ExpectVector(const K5WVector& got, float x, float y, float z) {
  EXPECT_NEAR(got.x, x, 1e-5f);
  EXPECT_NEAR(got.y, y, 1e-5f);
  EXPECT_NEAR(got.z, z, 1e-5f);
}

void ExpectColour(const K5WColor& got, float r, float g, float b) {
  EXPECT_NEAR(got.r, r, 1e-5f);
  EXPECT_NEAR(got.g, g, 1e-5f);
  EXPECT_NEAR(got.b, b, 1e-5f);
}

// p x M for a point (row vector, translation in row 3).
K5WVector Apply(const K5WMatrix& m, const K5WVector& p) {
  K5WVector r;
  r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  r.w = 1.0f;
  return r;
}

class Layer3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();  // enters the start mode: the layer's slots as every mode entry leaves them
    log_->draws.clear();
  }
  // Requests the mode and runs frames until it is entered and has drawn one frame.
  void Enter(int32_t mode) {
    GxoSetMode(mode);
    kmFrameLoopOnce();  // the frame of the request ends with the mode exit
    kmFrameLoopOnce();  // the mode entry and its first frame
    ASSERT_EQ(GxoGetMode(), mode);
  }
  // A box in stage 0 in front of the camera.
  void PlaceBox() {
    objects_test::LookAt({0, -20, -60, 1}, {0, -5, 0, 1});
    objects_test::Place("box.k5r", 1, {0, 0, 0, 1});
  }
  GeDrawLog* log_ = nullptr;
};

TEST_F(Layer3DTest, TheSceneLightsAreRebuiltFromTheSlotsEveryFrame) {
  // a mode entry leaves one light, shining along the view, and the ambient light
  ASSERT_EQ(Gxo3DSceneLights.directionalCount, 1u);
  ExpectVector(Gxo3DSceneLights.directional[0].direction, 0, 0, -1);
  ExpectColour(Gxo3DSceneLights.directional[0].colour, 0.8f, 0.8f, 0.8f);
  ExpectColour(Gxo3DSceneLights.ambient, 0.2f, 0.2f, 0.2f);
  EXPECT_EQ(Gxo3DSceneLights.pointCount, 0u);

  // the following light turns with the camera at the next frame
  const K5WVector right = {1, 0, 0, 0};
  Gxo3DSetCameraDir(&right);
  kmFrameLoopOnce();
  ExpectVector(Gxo3DSceneLights.directional[0].direction, -1, 0, 0);

  // slots that are on, in slot order; a point light's intensity scales its colour in hundredths
  const K5WVector up = {0, 1, 0, 0}, across = {0, 0, 1, 0}, at = {1, 2, 3, 1};
  const K5WColor red = {1, 0, 0, 1}, orange = {1, 0.5f, 0.2f, 1}, grey = {0.3f, 0.3f, 0.3f, 1};
  Gxo3DSetDirLightFollow(0, 0);
  Gxo3DSetDirLight(0, &up, &grey);
  Gxo3DSetDirLightOn(2, 1);
  Gxo3DSetDirLight(2, &across, &red);
  Gxo3DSetPointLightOn(1, 1);
  Gxo3DSetPointLight(1, &at, &orange, 50);
  const K5WColor ambient = {0.1f, 0.2f, 0.3f, 1};
  Gxo3DSetAmbient(&ambient);
  kmFrameLoopOnce();
  ASSERT_EQ(Gxo3DSceneLights.directionalCount, 2u);
  ExpectVector(Gxo3DSceneLights.directional[0].direction, 0, 1, 0);
  ExpectColour(Gxo3DSceneLights.directional[0].colour, 0.3f, 0.3f, 0.3f);
  ExpectVector(Gxo3DSceneLights.directional[1].direction, 0, 0, 1);
  ExpectColour(Gxo3DSceneLights.directional[1].colour, 1, 0, 0);
  ASSERT_EQ(Gxo3DSceneLights.pointCount, 1u);
  ExpectVector(Gxo3DSceneLights.point[0].position, 1, 2, 3);
  ExpectColour(Gxo3DSceneLights.point[0].colour, 0.5f, 0.25f, 0.1f);
  ExpectColour(Gxo3DSceneLights.ambient, 0.1f, 0.2f, 0.3f);

  Gxo3DSetDirLightOn(0, 0);
  kmFrameLoopOnce();
  ASSERT_EQ(Gxo3DSceneLights.directionalCount, 1u);
  ExpectColour(Gxo3DSceneLights.directional[0].colour, 1, 0, 0);

  // the fixed lights of stages 2-6 stay as they are; the next mode starts from the defaults again
  ASSERT_EQ(Gxo3DFixedLights.directionalCount, 1u);
  ExpectVector(Gxo3DFixedLights.directional[0].direction, 0, -1, 0);
  ExpectColour(Gxo3DFixedLights.ambient, 0.5f, 0.5f, 0.5f);
  Enter(KM_MODE_BLANK);
  ASSERT_EQ(Gxo3DSceneLights.directionalCount, 1u);
  EXPECT_EQ(Gxo3DSceneLights.pointCount, 0u);
  ExpectColour(Gxo3DSceneLights.directional[0].colour, 0.8f, 0.8f, 0.8f);
}

TEST_F(Layer3DTest, TheCameraAndTheFogReachTheDrawsOfTheScene) {
  const K5WVector eye = {10, -20, -60, 1}, dir = {0, 0, 2, 0}, up = {0, 1, 0, 0};
  const K5WVector target = {10, -20, -58, 1};
  qujCameraSetType(QUJ_CAMERA_PLACED);  // the game's camera task hands this view every frame
  qujCameraSetPosTarget(&eye, &target);
  Gxo3DSetCameraPos(&eye);
  Gxo3DSetCameraDir(&dir);
  Gxo3DSetCameraUp(&up);
  const K5WFogDesc fog = {{0.2f, 0.4f, 0.6f, 0}, 100, 0, 500, 1};  // no fog at 100, all fog at 500
  Gxo3DSetFog(&fog);
  objects_test::Place("box.k5r", 1, {10, 0, 0, 1});
  kmFrameLoopOnce();

  // the view: the eye at the origin, looking along +z
  K5WMatrix view;
  Gxo3DGetViewMatrix(&view);
  ExpectVector(Apply(view, eye), 0, 0, 0);
  ExpectVector(Apply(view, {10, -20, -50, 1}), 0, 0, 10);

  const GeDrawRecord* scene = nullptr;
  for (const GeDrawRecord& r : log_->draws)
    if (!(r.draw.vertexType & GE_VT_THROUGH)) scene = &r;
  ASSERT_NE(scene, nullptr) << "the box was not drawn";
  const GeState& s = scene->state;
  // the graphics engine's view space looks along -z with y up: the camera hands it the view turned so
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 3; col++)
      EXPECT_NEAR(s.view[row * 3 + col], col == 0 ? view.m[row][col] : -view.m[row][col], 1e-3f) << row << col;
  EXPECT_EQ(s.reg[GE_FOG_ENABLE] & 1, 1u);
  EXPECT_EQ(s.reg[GE_FOG_COLOR] & 0xFFFFFF, K5WColor__ToRGBA8888(&fog.colour) & 0xFFFFFF);
  EXPECT_NEAR(GeStateFloat(s, GE_FOG_END), 500.0f, 0.5f);
  EXPECT_NEAR(GeStateFloat(s, GE_FOG_RANGE), 1.0f / 400.0f, 1e-5f);
}

TEST_F(Layer3DTest, TheLoadingAndModeChangeModesAndTheFlagLeaveTheSceneOut) {
  struct Case {
    int32_t mode;
    bool scene;
  } cases[] = {{KM_MODE_LOADING, false}, {KM_MODE_CHANGE, false}, {KM_MODE_BLANK, true}};
  PlaceBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Enter(c.mode);
    log_->draws.clear();
    kmFrameLoopOnce();
    EXPECT_EQ(SceneDraws(*log_) > 0, c.scene);
    EXPECT_FALSE(log_->draws.empty()) << "the overlay layers and the engine frame still run";
  }
  // in a mode that draws the scene, the flag leaves it out until the next mode entry sets it again
  kmDraw3DScene = 0;
  log_->draws.clear();
  kmFrameLoopOnce();
  EXPECT_EQ(SceneDraws(*log_), 0);
  Enter(KM_MODE_SAMPLE);
  EXPECT_EQ(kmDraw3DScene, 1);
  log_->draws.clear();
  kmFrameLoopOnce();
  EXPECT_GT(SceneDraws(*log_), 0);
}

}  // namespace
