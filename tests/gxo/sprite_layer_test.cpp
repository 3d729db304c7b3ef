// The 2D sprite layer: drawing order by sort key, what is skipped, the draw countdown of freed and
// hidden sprites, the full pool, and the rectangle's corners, rotation and colour as drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "LayersTestUtil.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

using namespace layers_test;

GXO2DSPRITE Template(float prio) {
  GXO2DSPRITE t{};
  t.w = 10;
  t.h = 20;
  t.prio = prio;
  t.r = t.g = t.b = t.a = 1.0f;
  t.key = 0;
  t.disp = 1;
  return t;
}

class SpriteLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();  // enters the start mode
    Gxo2DExit();        // without the sprites the game's windows built there
    log_->draws.clear();
  }
  int32_t Make(float prio) {
    GXO2DSPRITE t = Template(prio);
    return Gxo2DEntrySprite(-1, &t);
  }
  GeDrawLog* log_ = nullptr;
};

TEST_F(SpriteLayerTest, SortKeysTruncatedPositiveFirstThenNegative) {
  // keys:            0       1      2     3     4      5
  const float keys[] = {1000.0f, -1.0f, 0.9f, 0.1f, -0.5f, 5.0f};
  for (float k : keys) ASSERT_GE(Make(k), 0);
  kmFrameLoopOnce();
  int32_t got[16];
  int32_t n = Gxo2DGetDrawOrder(1, got, 16);
  // 0.9 and 0.1 share key 0 and keep their creation order; -0.5 truncates to 0 but is negative, so it
  // follows every key of 0 or above, after -1.
  EXPECT_EQ(std::vector<int32_t>(got, got + n), (std::vector<int32_t>{2, 3, 5, 0, 1, 4}));
}

TEST_F(SpriteLayerTest, SkippedSpritesAmongTheDrawnOnesLeaveTheirOrderAlone) {
  // Drawn sprites of equal truncated keys with hidden, other-key and other-stage sprites of the same
  // and lower keys between them: the drawn ones keep their creation order within each key.
  struct Case {
    float prio;
    int what;  // 0 drawn, 1 hidden, 2 key 1, 3 stage 5
  };
  const Case cases[] = {{2.5f, 0},  {0.5f, 1}, {2.1f, 2}, {2.9f, 0},  {-0.5f, 3}, {0.2f, 0}, {2.0f, 1},
                        {-3.0f, 0}, {2.2f, 0}, {0.7f, 3}, {-3.5f, 0}, {0.9f, 0},  {1.0f, 2}};
  std::vector<int32_t> ids;
  for (const Case& c : cases) {
    const int32_t id = Make(c.prio);
    ASSERT_GE(id, 0);
    if (c.what == 1) Gxo2DSetSpriteDisp(id, 0);
    if (c.what == 2) Gxo2DSetSpriteKey(id, 1);
    if (c.what == 3) Gxo2DSetSpriteStage(id, 5);
    ids.push_back(id);
  }
  kmFrameLoopOnce();
  int32_t got[16];
  const int32_t n = Gxo2DGetDrawOrder(1, got, 16);
  EXPECT_EQ(std::vector<int32_t>(got, got + n),
            (std::vector<int32_t>{ids[5], ids[11], ids[0], ids[3], ids[8], ids[7], ids[10]}));
}

TEST_F(SpriteLayerTest, OnlyUsedShownSpritesOfTheKeyAndStageAreDrawn) {
  int32_t shown = Make(1.0f);
  int32_t hidden = Make(2.0f);
  Gxo2DSetSpriteDisp(hidden, 0);
  int32_t key1 = Make(3.0f);
  Gxo2DSetSpriteKey(key1, 1);  // the reset value: never drawn by the frame
  int32_t stage5 = Make(4.0f);
  Gxo2DSetSpriteStage(stage5, 5);
  int32_t stage6 = Make(5.0f);
  Gxo2DSetSpriteStage(stage6, 6);
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  // Two triangles each for the shown sprite (stage 1), the stage 5 one and the stage 6 one, in
  // stage order.
  ASSERT_EQ(draws.size(), 6u);
  EXPECT_EQ(ReadVertex(draws[0].draw, 0).x, 0);
  int32_t got[8];
  ASSERT_EQ(Gxo2DGetDrawOrder(1, got, 8), 1);
  EXPECT_EQ(got[0], shown);
  ASSERT_EQ(Gxo2DGetDrawOrder(5, got, 8), 1);
  EXPECT_EQ(got[0], stage5);
  ASSERT_EQ(Gxo2DGetDrawOrder(6, got, 8), 1);
  EXPECT_EQ(got[0], stage6);
  for (const GeDrawRecord& r : draws) {
    EXPECT_EQ(r.draw.primitive, uint32_t(GE_PRIM_TRIANGLES));
    EXPECT_EQ(r.draw.vertexType, 0x80011Cu);  // untextured: colour and 16-bit position
    EXPECT_EQ(r.state.reg[GE_CULL_ENABLE] & 1, 0u);
    EXPECT_EQ(r.state.reg[GE_BLEND] & 0xFFF, 0x032u);  // normal alpha blending (preset 16)
  }
}

TEST_F(SpriteLayerTest, FreedAndHiddenSlotsWaitForTheirCountdown) {
  int32_t a = Make(0.0f);
  ASSERT_EQ(a, 0);
  kmFrameLoopOnce();  // drawn: countdown 2
  Gxo2DClearSprite(a);
  EXPECT_EQ(Gxo2DIsSpriteFree(a), 0);
  EXPECT_NE(Make(0.0f), a) << "not handed out in the frame it was freed";
  kmFrameLoopOnce();  // countdown 1
  EXPECT_EQ(Gxo2DIsSpriteFree(a), 0);
  int32_t b = Make(0.0f);
  EXPECT_NE(b, a);
  kmFrameLoopOnce();  // countdown 0
  EXPECT_EQ(Gxo2DIsSpriteFree(a), 1);
  EXPECT_EQ(Make(0.0f), a);

  // A hidden sprite stays used: its slot is not free.
  Gxo2DSetSpriteDisp(b, 0);
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  EXPECT_EQ(Gxo2DIsSpriteFree(b), 1);
  EXPECT_NE(Make(0.0f), b);
}

TEST_F(SpriteLayerTest, AFullPoolGivesMinusOne) {
  GXO2DSPRITE t = Template(0.0f);
  for (int i = 0; i < kGxo2DSpriteMax; i++) ASSERT_EQ(Gxo2DEntrySprite(-1, &t), i);
  EXPECT_EQ(Gxo2DEntrySprite(-1, &t), -1);
  EXPECT_EQ(Gxo2DEntrySpriteList(-1, &t), -1);
  EXPECT_EQ(Gxo2DCountSprites(), kGxo2DSpriteMax);
  // a mode exit resets every sprite
  Gxo2DExit();
  EXPECT_EQ(Gxo2DCountSprites(), 0);
  EXPECT_EQ(Gxo2DGetSpriteKey(0), 1);
  EXPECT_EQ(Gxo2DGetSpriteTex(0), -1);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteRot(0), 1.0f);
}

TEST_F(SpriteLayerTest, CornersRotationCentreAndColourAsDrawn) {
  struct Case {
    const char* name;
    float rot;
    uint8_t centre;
    int x[4], y[4];  // corners top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      {"plain", 1.0f, 0, {100, 110, 100, 110}, {50, 50, 70, 70}},
      {"no turn", 0.0f, 0, {100, 110, 100, 110}, {50, 50, 70, 70}},
      {"quarter turn about the corner", 0.25f, 0, {100, 100, 80, 80}, {50, 60, 50, 60}},
      {"centred", 1.0f, 1, {95, 105, 95, 105}, {40, 40, 60, 60}},
      {"quarter turn about the centre", 0.25f, 1, {110, 110, 90, 90}, {45, 55, 45, 55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gxo2DStartUp();
    int32_t s = Make(0.0f);
    Gxo2DSetSpritePos(s, 100.0f, 50.0f);
    Gxo2DSetSpriteRot(s, c.rot);
    Gxo2DSetSpriteCenter(s, c.centre);
    Gxo2DSetSpriteRGB(s, 2.0f, 0.5f, -1.0f);  // saturated when drawn
    Gxo2DSetSpriteAlpha(s, 1.0f);
    log_->draws.clear();
    kmFrameLoopOnce();
    std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
    ASSERT_EQ(draws.size(), 2u);
    // triangles (0, 1, 2) and (1, 2, 3)
    const int corner[2][3] = {{0, 1, 2}, {1, 2, 3}};
    for (int t = 0; t < 2; t++) {
      for (int k = 0; k < 3; k++) {
        Vertex v = ReadVertex(draws[size_t(t)].draw, uint32_t(k));
        EXPECT_NEAR(v.x, c.x[corner[t][k]], 1) << "triangle " << t << " vertex " << k;
        EXPECT_NEAR(v.y, c.y[corner[t][k]], 1) << "triangle " << t << " vertex " << k;
        EXPECT_EQ(v.colour, 0xff007fffu);
      }
    }
  }
}

TEST_F(SpriteLayerTest, TexturedCornersTakeTheCornersOfTheTextureRectangle) {
  static std::vector<uint8_t> gim = SolidGim(64, 64, 0xff204080);
  int32_t tex = Gxo2DEntryMemTexture("uvtest", gim.data(), uint32_t(gim.size()), GXO_MEM_SECTION, 0);
  ASSERT_GE(tex, 0);
  struct Case {
    const char* name;
    float rot;
    uint8_t centre;
  } cases[] = {{"plain", 1.0f, 0}, {"quarter turn about the centre", 0.25f, 1}};
  // left 4, top 8, right 36, bottom 24: corners top-left, top-right, bottom-left, bottom-right
  const int u[4] = {4, 36, 4, 36}, v[4] = {8, 8, 24, 24};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gxo2DStartUp();
    GXO2DSPRITE t = Template(0.0f);
    int32_t s = Gxo2DEntrySprite(tex, &t);
    ASSERT_GE(s, 0);
    Gxo2DSetSpritePos(s, 100.0f, 50.0f);
    Gxo2DSetSpriteUV(s, 4.0f, 8.0f, 36.0f, 24.0f);
    Gxo2DSetSpriteRot(s, c.rot);
    Gxo2DSetSpriteCenter(s, c.centre);
    log_->draws.clear();
    kmFrameLoopOnce();
    std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
    ASSERT_EQ(draws.size(), 2u);
    const int corner[2][3] = {{0, 1, 2}, {1, 2, 3}};
    for (int tri = 0; tri < 2; tri++) {
      EXPECT_EQ(draws[size_t(tri)].draw.vertexType, 0x80011Eu);  // texture coordinates, colour, position
      for (int k = 0; k < 3; k++) {
        Vertex vx = ReadVertex(draws[size_t(tri)].draw, uint32_t(k));
        EXPECT_EQ(vx.u, u[corner[tri][k]]) << "triangle " << tri << " vertex " << k;
        EXPECT_EQ(vx.v, v[corner[tri][k]]) << "triangle " << tri << " vertex " << k;
      }
    }
  }
}

TEST(GxoRoundFloat, HalvesRoundUpNegativesTruncate) {
  struct Case {
    float in;
    int32_t out;
  } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {2.5f, 3}, {-0.5f, 0}, {-2.7f, -2}};
  for (const Case& c : cases) EXPECT_EQ(GxoRoundFloat(c.in), c.out) << c.in;
}

}  // namespace
