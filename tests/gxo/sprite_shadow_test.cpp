// 3D sprites and ground shadows: the pools' limits, the frames a hidden sprite waits, the draw passes
// of stage 1 (a quad per shown sprite in its blend preset, the lit colour from the scene's ambient and
// directional lights only), and shadows whose corners follow the ground height, held within 10 units
// of the centre's, fading with the height, recomputed only when moved or recoloured.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ObjectsTestUtil.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

using namespace layers_test;
using namespace objects_test;

// Ground of one node: a floor at y 0 over x, z 0-100 with a wall top at y -30 over x 50-100, z 60-100
// and a dip at y 4 over x 0-20, z 0-20, in one collision group named after the node.
const char* const kGround =
    "node ground -\n"
    "material m lighting 1\n"
    "mesh floor ground normal float\n"
    "use m\n"
    "box 0 0 0 100 1 100\n";
const char* const kGroundCollision =
    "group ground\n"
    "part floor\n"
    "mesh group ground\n"
    "v 20 0 0\nv 100 0 0\nv 100 0 60\nv 20 0 60\nf 0 1 2\nf 0 2 3\n"
    "v 0 0 20\nv 50 0 20\nv 50 0 100\nv 0 0 100\nf 4 5 6\nf 4 6 7\n"
    "v 0 4 0\nv 20 4 0\nv 20 4 20\nv 0 4 20\nf 8 9 10\nf 8 10 11\n"
    "v 50 -30 60\nv 100 -30 60\nv 100 -30 100\nv 50 -30 100\nf 12 13 14\nf 12 14 15\n";

class SpriteShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();
    Serve({{"ground.k5r", ModelFile(kGround)}, {"ground.k5c", CollisionFile(kGroundCollision)}}, 2);
  }
  // The stage-1 draws of the last frame that are not the 2D layers'.
  std::vector<GeDrawRecord> Draws3D() {
    std::vector<GeDrawRecord> out;
    for (const GeDrawRecord& r : log_->draws)
      if (!(r.draw.vertexType & GE_VT_THROUGH)) out.push_back(r);
    return out;
  }
  void Frame() {
    log_->draws.clear();
    kmFrameLoopOnce();
    ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  }
  GeDrawLog* log_ = nullptr;
};

TEST_F(SpriteShadowTest, SpritePoolAndTheFramesAHiddenSpriteWaits) {
  std::vector<int32_t> slots;
  for (int i = 0; i < kGxo3DSpriteMax; i++) slots.push_back(Gxo3DEntrySprite());
  for (int i = 0; i < kGxo3DSpriteMax; i++) ASSERT_EQ(slots[size_t(i)], i);
  EXPECT_EQ(Gxo3DEntrySprite(), -1);
  const GXO3DSPRITE* s = Gxo3DGetSprite(7);
  EXPECT_EQ(s->used, 1);
  EXPECT_EQ(s->shown, 1);
  EXPECT_EQ(s->lit, 1);
  EXPECT_EQ(s->blend, 16);
  Frame();  // every sprite drawn: countdowns 2
  Gxo3DSetSpriteDisp(7, 0);
  Gxo3DResetSprite(7);  // no longer used; its countdown stays
  EXPECT_EQ(Gxo3DIsSpriteFree(7), 0);
  EXPECT_EQ(Gxo3DEntrySprite(), -1) << "frame N";
  Frame();
  EXPECT_EQ(Gxo3DEntrySprite(), -1) << "frame N + 1";
  Frame();
  EXPECT_EQ(Gxo3DIsSpriteFree(7), 1);
  EXPECT_EQ(Gxo3DEntrySprite(), 7) << "frame N + 2";
}

TEST_F(SpriteShadowTest, SpritesDrawAQuadEachInTheirBlendAndLitByAmbientAndDirectionalLights) {
  LookAt({0, -20, -100, 1}, {0, -20, 0, 1});
  const int32_t effect = Gxo3DLoadTexture("effect", kEffectPath, GXO_MEM_SECTION, 0);
  const K5WColor ambient = {0.1f, 0.2f, 0.3f, 1};
  const K5WColor dir0 = {0.4f, 0.3f, 0.2f, 1}, dir1 = {0.1f, 0.1f, 0.1f, 1}, point = {1, 1, 1, 1};
  const K5WVector sideways = {1, 0, 0, 0}, down = {0, 1, 0, 0}, near = {0, -20, -90, 1};
  Gxo3DSetAmbient(&ambient);
  Gxo3DSetDirLightFollow(0, 0);
  Gxo3DSetDirLight(0, &sideways, &dir0);
  Gxo3DSetDirLightOn(1, 1);
  Gxo3DSetDirLight(1, &down, &dir1);
  Gxo3DSetPointLightOn(0, 1);
  Gxo3DSetPointLight(0, &near, &point, 100);
  const struct {
    float x;
    uint8_t lit, billboard;
    int32_t blend;
  } sprites[] = {{-30, 1, 1, 16}, {0, 0, 1, 17}, {30, 1, 0, 2}};
  const K5WVector rect = {0, 0, 0.125f, 0.25f};
  const K5WColor own = {0.9f, 0.5f, 0.25f, 0.75f};
  std::vector<int32_t> slots;
  for (const auto& sp : sprites) {
    const int32_t slot = Gxo3DEntrySprite();
    const K5WVector pos = {sp.x, -20, 0, 1}, scale = {10, 10, 10, 1};
    Gxo3DSetSpriteTexture(slot, effect, &rect);
    Gxo3DSetSpritePos(slot, &pos);
    Gxo3DSetSpriteScale(slot, &scale);
    Gxo3DSetSpriteLight(slot, sp.lit);
    Gxo3DSetSpriteBillboard(slot, sp.billboard);
    Gxo3DSetSpriteBlend(slot, sp.blend);
    Gxo3DSetSpriteColor(slot, &own);
    slots.push_back(slot);
  }
  const int32_t hidden = Gxo3DEntrySprite();
  Gxo3DSetSpriteDisp(hidden, 0);
  Frame();
  std::vector<GeDrawRecord> draws = Draws3D();
  ASSERT_EQ(draws.size(), 3u) << "one quad per shown sprite";
  // lit: ambient plus every directional light's colour, whatever its direction, no point light
  K5WColor c;
  Gxo3DGetSpriteColor(slots[0], &c);
  EXPECT_NEAR(c.r, 0.6f, 1e-6f);
  EXPECT_NEAR(c.g, 0.6f, 1e-6f);
  EXPECT_NEAR(c.b, 0.6f, 1e-6f);
  EXPECT_FLOAT_EQ(c.a, 0.75f);
  Gxo3DGetSpriteColor(slots[1], &c);
  EXPECT_FLOAT_EQ(c.r, 0.9f) << "unlit: its own colour";
  for (size_t i = 0; i < draws.size(); i++) {
    SCOPED_TRACE(i);
    const GeState& st = draws[i].state;
    EXPECT_EQ(draws[i].draw.vertexType, 0x183u);
    EXPECT_EQ(st.reg[GE_TEXTURE_ENABLE] & 1, 1u);
    EXPECT_EQ(st.reg[GE_DEPTH_MASK] & 1, 1u) << "depth writes off";
    EXPECT_FLOAT_EQ(st.world[9], sprites[i].x);
    EXPECT_FLOAT_EQ(st.world[10], -20.0f);
  }
  // each in its blend preset: 17 adds, 2 replaces
  EXPECT_EQ(draws[1].state.reg[GE_BLEND], 0x0A2u);
  EXPECT_EQ(draws[2].state.reg[GE_BLEND], 0x0AAu);
  EXPECT_EQ(draws[2].state.reg[GE_BLEND_FIXED_A], 0xFFFFFFu);
  EXPECT_NE(draws[0].state.reg[GE_BLEND], draws[1].state.reg[GE_BLEND]);
  // a camera-facing sprite takes the camera's rows scaled; one placed in the world its own
  EXPECT_NEAR(draws[0].state.world[0], 10.0f, 1e-4f);
  EXPECT_NEAR(draws[2].state.world[0], 10.0f, 1e-4f);
  const K5WVector turned = {0, 1.0f, 0, 1};
  Gxo3DSetSpriteRot(slots[2], &turned);
  Frame();
  draws = Draws3D();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_NEAR(draws[2].state.world[0], 10.0f * std::cos(1.0f), 1e-4f);
  EXPECT_NEAR(draws[0].state.world[0], 10.0f, 1e-4f) << "the camera has not turned";
}

TEST_F(SpriteShadowTest, ShadowsFollowTheGround) {
  const GxoObjID ground = Gxo3DCreateObject("ground.k5r", kTestDir, 1, GXO_MEM_SECTION, 0);
  ASSERT_EQ(Gxo3DLoadObjCollision(ground, (std::string(kTestDir) + "ground.k5c").c_str(), GXO_MEM_SECTION, 0), 0);
  Gxo3DSetObjVisible(ground, 0);  // only the shadows draw
  LookAt({50, -150, -50, 1}, {50, 0, 50, 1});
  const int32_t effect = Gxo3DLoadTexture("effect", kEffectPath, GXO_MEM_SECTION, 0);
  Gxo3DSetShadowGround(ground);

  std::vector<int32_t> slots;
  for (int i = 0; i < kGxo3DShadowMax; i++) slots.push_back(Gxo3DCreateShadow());
  for (int i = 0; i < kGxo3DShadowMax; i++) ASSERT_EQ(slots[size_t(i)], i);
  EXPECT_EQ(Gxo3DCreateShadow(), -1);
  for (int i = 2; i < kGxo3DShadowMax; i++) Gxo3DResetShadow(i);
  EXPECT_EQ(Gxo3DCreateShadow(), 2) << "shadows wait no frames";
  Gxo3DResetShadow(2);

  // no texture, no shadow
  const K5WVector onFloor = {40, -5, 40, 1};
  Gxo3DSetShadowPos(0, &onFloor);
  Frame();
  EXPECT_TRUE(Draws3D().empty());
  Gxo3DSetShadowTexture(effect);

  // Shadow 0 on the open floor, 8 units wide; shadow 1 straddles the edge of the wall, whose top at
  // -30 meets its far corner, held at 10 above the centre's height.
  const K5WVector straddle = {45, 0, 55, 1};
  Gxo3DSetShadowSize(1, 20);
  Gxo3DSetShadowOffset(1, -1);
  Gxo3DSetShadowPos(1, &straddle);
  Frame();
  std::vector<GeDrawRecord> draws = Draws3D();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].draw.count, 4u);
  EXPECT_EQ(draws[1].state.reg[GE_DEPTH_MASK] & 1, 1u) << "depth writes off";
  const GXOSHADOW* s0 = Gxo3DGetShadow(0);
  const GXOSHADOW* s1 = Gxo3DGetShadow(1);
  EXPECT_FLOAT_EQ(s0->strip[0].x, 36.0f);
  EXPECT_FLOAT_EQ(s0->strip[0].y, -2.0f) << "the ground and the offset of -2";
  // corners (0, 0) (1, 0) (0, 1) (1, 1) at x 35/55, z 45/65; the centre's ground 0, less 1
  const float want[4] = {-1, -1, -1, -11};
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(s1->strip[k].y, want[k]) << k;
  EXPECT_FLOAT_EQ(s1->strip[3].x, 55.0f);
  EXPECT_FLOAT_EQ(s1->strip[3].z, 65.0f);
  // faded by the height of the last corner over the shadow's own y
  EXPECT_NEAR(s1->drawColour.a, 0.5f - (-11.0f - 0.0f) * 0.003f, 1e-6f);

  // put where it is, a shadow is not recomputed: a new size shows at the next move
  Gxo3DSetShadowSize(0, 20);
  Gxo3DSetShadowPos(0, &onFloor);
  Frame();
  EXPECT_FLOAT_EQ(s0->strip[0].x, 36.0f);
  // high above the ground a shadow fades, not below 0.2
  const K5WVector high = {30, -400, 30, 1};
  Gxo3DSetShadowPos(0, &high);
  Frame();
  EXPECT_FLOAT_EQ(s0->strip[0].x, 20.0f);
  EXPECT_NEAR(s0->drawColour.a, 0.2f, 1e-6f);
  const K5WVector lower = {30, -50, 30, 1};
  Gxo3DSetShadowPos(0, &lower);
  Frame();
  EXPECT_NEAR(s0->drawColour.a, 0.5f - 48.0f * 0.003f, 1e-6f);

  // in the dip, 4 below the floor
  const K5WVector dip = {10, 0, 10, 1};
  Gxo3DSetShadowSize(0, 8);
  Gxo3DSetShadowPos(0, &dip);
  Frame();
  for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(s0->strip[k].y, 2.0f) << k;

  // hidden, or the texture cleared: not drawn
  Gxo3DSetShadowDisp(1, 0);
  Frame();
  EXPECT_EQ(Draws3D().size(), 1u);
  Gxo3DClearShadows();
  EXPECT_EQ(Gxo3DGetShadowTexture(), -1);
  Frame();
  EXPECT_TRUE(Draws3D().empty());
}

}  // namespace
