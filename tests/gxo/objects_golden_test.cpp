// Whole frames of the program drawing the sample disc's objects, compared with stored pictures
// (tests/gxo/golden; QUJ_UPDATE_GOLDEN=1 stores new ones after a deliberate change): lit figures, one
// walking, one half way from its walk into its wave, one waving through alpha; 3D sprites of the effect
// sheet; ground shadows following the hill.
#include <gtest/gtest.h>

#include "ObjectsTestUtil.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

using namespace layers_test;
using namespace objects_test;

class ObjectsGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    StartProgram();
    kmFrameLoopOnce();  // enters the start mode
    // a light from above, in front and to the right (its vector points towards the light; y is down)
    const K5WVector towards = {0.45f, -0.8f, -0.4f, 0.0f};
    const K5WColor colour = {0.85f, 0.85f, 0.8f, 1.0f};
    const K5WColor ambient = {0.3f, 0.3f, 0.35f, 1.0f};
    Gxo3DSetDirLightFollow(0, 0);
    Gxo3DSetDirLight(0, &towards, &colour);
    Gxo3DSetAmbient(&ambient);
  }
  void Frames(int n) {
    for (int i = 0; i < n; i++) kmFrameLoopOnce();
  }
};

TEST_F(ObjectsGolden, FiguresLitWalkingAndMidBlend) {
  Place("ground.k5r", 1, {0, 0, 0, 1});
  Place("box.k5r", 2, {760, 0, 650, 1}, 0.4f);
  const GxoObjID walker = Place("figure.k5r", 10, {660, 0, 610, 1}, 3.6f);
  const GxoObjID blender = Place("figure.k5r", 11, {700, 0, 600, 1}, 3.1f);
  const GxoObjID ghost = Place("figure.k5r", 12, {735, 0, 590, 1}, 2.7f);
  LookAt({705, -95, 420, 1}, {705, -30, 610, 1});
  Gxo3DPlayObjMotion(walker, 0, 1);
  Gxo3DPlayObjMotion(blender, 0, 1);
  Gxo3DPlayObjMotion(ghost, 1, 1);
  Gxo3DSetObjAlpha(ghost, 0.5f);
  Frames(15);
  // the walk frozen a quarter into its step, the wave held at its start: 0.6 of the one, 0.4 of the other
  Gxo3DPlayObjMotionBlend(blender, 1, 1);
  Frames(3);
  EXPECT_EQ(Gxo3DGetObject(blender)->blending, 1);
  EXPECT_NEAR(Gxo3DGetObject(blender)->blendRate, 0.4f, 1e-5f);
  Frames(1);  // shown after the next swap
  ExpectShownGolden("objects-lit-mid-blend");
}

// 3D sprites of the effect sheet over the ground: puffs facing the camera at three sizes, sparks lit
// by the scene lights beside unlit ones, a ring standing turned in the world, an additive flash.
TEST_F(ObjectsGolden, SpritesOfTheEffectSheet) {
  Place("ground.k5r", 1, {0, 0, 0, 1});
  LookAt({692, -60, 430, 1}, {692, -26, 590, 1});
  const int32_t effect = Gxo3DLoadTexture("effect", kEffectPath, GXO_MEM_SECTION, 0);
  ASSERT_GE(effect, 0);
  struct Sprite {
    K5WVector pos, uv, scale, rot;
    uint8_t billboard, lit;
    int32_t blend;
    K5WColor colour;
  };
  const float e = 0.125f, q = 0.25f;
  const Sprite sprites[] = {
      // the puff: frames 2, 7 and 12, larger as it grows
      {{650, -40, 600, 1}, {2 * e, 0, 3 * e, q}, {24, 24, 1, 1}, {}, 1, 0, 16, {1, 1, 1, 1}},
      {{690, -40, 600, 1}, {7 * e, 0, 8 * e, q}, {32, 32, 1, 1}, {}, 1, 0, 16, {1, 1, 1, 1}},
      {{735, -40, 600, 1}, {4 * e, q, 5 * e, 2 * q}, {40, 40, 1, 1}, {}, 1, 0, 16, {1, 1, 1, 1}},
      // sparks: unlit (their own colour), then lit (ambient and directional colours, whatever the colour)
      {{650, -12, 580, 1}, {0, 2 * q, e, 3 * q}, {14, 14, 1, 1}, {}, 1, 0, 16, {1, 0.5f, 0.5f, 1}},
      {{672, -12, 580, 1}, {e, 2 * q, 2 * e, 3 * q}, {14, 14, 1, 1}, {}, 1, 1, 16, {1, 0.5f, 0.5f, 1}},
      // the ring standing in the world, turned about y; the flash added to what lies behind it
      {{730, -18, 585, 1}, {6 * e, 2 * q, 7 * e, 3 * q}, {30, 30, 30, 1}, {0, 0.8f, 0, 1}, 0, 0, 16, {1, 1, 1, 1}},
      {{700, -20, 560, 1}, {5 * e, 2 * q, 6 * e, 3 * q}, {26, 26, 1, 1}, {}, 1, 0, 17, {1, 0.8f, 0.4f, 1}},
  };
  for (const Sprite& s : sprites) {
    const int32_t slot = Gxo3DEntrySprite();
    ASSERT_GE(slot, 0);
    Gxo3DSetSpriteTexture(slot, effect, &s.uv);
    Gxo3DSetSpritePos(slot, &s.pos);
    Gxo3DSetSpriteScale(slot, &s.scale);
    Gxo3DSetSpriteRot(slot, &s.rot);
    Gxo3DSetSpriteBillboard(slot, s.billboard);
    Gxo3DSetSpriteLight(slot, s.lit);
    Gxo3DSetSpriteBlend(slot, s.blend);
    Gxo3DSetSpriteColor(slot, &s.colour);
  }
  Frames(2);
  ExpectShownGolden("sprites-3d");
}

// The hill, uneven, lit from the side: figures stand on its slopes and in a valley at its height under
// them, each over a ground shadow whose corners follow the ground; a wide shadow without
// a figure lies across a slope; a figure held high above the ground casts a fainter shadow.
TEST_F(ObjectsGolden, GroundShadowsOnUnevenGround) {
  const K5WVector side = {0.6f, -0.6f, -0.5f, 0.0f};
  const K5WColor white = {0.8f, 0.8f, 0.8f, 1.0f};
  Gxo3DSetDirLight(0, &side, &white);
  const GxoObjID hill = Place("hill.k5r", 1, {0, 0, 0, 1});
  ASSERT_EQ(Gxo3DLoadObjCollision(hill, (std::string(kModelDir) + "hill.k5c").c_str(), GXO_MEM_SECTION, 0), 0);
  LookAt({205, -215, 20, 1}, {210, -5, 220, 1});
  const int32_t effect = Gxo3DLoadTexture("effect", kEffectPath, GXO_MEM_SECTION, 0);
  ASSERT_GE(effect, 0);
  Gxo3DSetShadowTexture(effect);
  Gxo3DSetShadowGround(hill);
  struct Stand {
    float x, z, lift, size;
    bool figure;
  };
  const Stand stands[] = {{250, 200, 0, 34, true},
                          {205, 240, 0, 34, true},
                          {150, 200, 0, 34, true},
                          {165, 245, 0, 56, false},
                          {262, 232, 28, 34, true}};
  int32_t userId = 20;
  for (const Stand& s : stands) {
    K5WVector ground;
    const K5WVector high = {s.x, -200, s.z, 1};
    ASSERT_EQ(Gxo3DGetObjCollisionY(hill, &ground, &high), 1) << s.x << ", " << s.z;
    const K5WVector at = {s.x, ground.y - s.lift, s.z, 1};
    if (s.figure) Place("figure.k5r", userId++, at, 3.4f);
    const int32_t shadow = Gxo3DCreateShadow();
    ASSERT_GE(shadow, 0);
    Gxo3DSetShadowPos(shadow, &at);
    Gxo3DSetShadowSize(shadow, s.size);
    const K5WColor colour = {1, 1, 1, 1};
    Gxo3DSetShadowColor(shadow, &colour);
  }
  Frames(3);
  ExpectShownGolden("shadows-uneven-ground");
}

}  // namespace
