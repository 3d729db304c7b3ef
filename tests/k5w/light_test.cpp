/*
 * Checks how light sets and fog are built from their descriptions and turned into list words.
 * Creation does the clamping and the precomputing, such as unit directions and cone cosines; the
 * emit functions read the set or fog bound to the stage and write words to the position they are
 * given. The tests emit into a buffer of their own, so no test here runs the frame opened in
 * SetUp. With nothing bound, lights and fog are still written, as switched off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "k5w/K5WFog.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WLight.h"

namespace {

using Words = std::vector<uint32_t>;

class K5WLightTest : public K5WFrameTest {
 protected:
  void SetUp() override {
    // The base fixture has to prepare ctx_ first; the frame must then be open before the stage can
    // be created in it.
    K5WFrameTest::SetUp();
    K5WContext__BeginFrame(&ctx_);
    stage_ = K5WContext__CreateRenderStage(&ctx_, 0);
  }
  template <class F>
  Words Write(F writer) {
    static uint32_t buffer[512];
    return Words(buffer, writer(buffer));
  }
  K5WRenderStage* stage_;
};

uint32_t F(uint32_t command, float f) { return GeFloatWord(command, f); }

TEST_F(K5WLightTest, SpotConesAreClamped) {
  K5WSpotLight spots[3] = {};
  // Equal angles would make the divisor cos(inner) - cos(outer) zero, so the inner angle is kept
  // at least 0.05 below the outer one: 1.0 becomes 0.95.
  spots[0].inner = 1.0f, spots[0].outer = 1.0f;
  // The outer angle is held between 0.001 and just under a quarter turn, 1.5697963, so 2.0 is cut
  // down and the 0 of the next spot is raised. This keeps the sine away from zero before it is
  // inverted.
  spots[1].inner = 0.1f, spots[1].outer = 2.0f;
  spots[2].inner = 0.0f, spots[2].outer = 0.0f;
  for (K5WSpotLight& s : spots) s.direction = {0, 0, 2, 5};
  K5WLightSetDesc desc;
  K5WLightSetDesc__Init(&desc);
  desc.spot = spots;
  desc.spotCount = 3;
  K5WLightSet* set = K5WLightSet__Create(&ctx_, &desc);
  ASSERT_EQ(set->spotCount, 3u);
  EXPECT_FLOAT_EQ(set->spot[0].invCosRange, 1.0f / (std::cos(0.95f) - std::cos(1.0f)));
  EXPECT_FLOAT_EQ(set->spot[1].cosOuter, std::cos(1.5697963f));
  EXPECT_FLOAT_EQ(set->spot[1].invSinOuter, 1.0f / std::sin(1.5697963f));
  EXPECT_FLOAT_EQ(set->spot[2].cosOuter, std::cos(0.001f));
  EXPECT_FLOAT_EQ(set->spot[2].cosOuterSq, std::cos(0.001f) * std::cos(0.001f));
  EXPECT_EQ(set->spot[0].direction.z, 1.0f);
  EXPECT_EQ(set->spot[0].direction.w, 0.0f);
  // a present array with count 0 gives no array
  desc.spotCount = 0;
  EXPECT_EQ(K5WLightSet__Create(&ctx_, &desc)->spot, nullptr);
}

TEST_F(K5WLightTest, FourLightsAtMostDirectionalFirst) {
  K5WDirectionalLight dir[5];
  for (int i = 0; i < 5; ++i) dir[i] = {{0, static_cast<float>(-1 - i), 0, 0}, {1, 0, 0, 1}};
  // A colour above 1 does not fit a byte, so the brightness moves into the attenuation: red 2 is
  // sent as 0xFF with a factor of 1 / 2 = 0.5.
  K5WPointLight point = {{1, 2, 3, 1}, {2, 0, 0, 0}};
  K5WLightSetDesc desc;
  K5WLightSetDesc__Init(&desc);
  // Each component is scaled by 255: 0.2 gives 51 = 0x33, and the 1 in the last place gives the
  // separate alpha word 0xFF.
  desc.ambient = {0.2f, 0.2f, 0.2f, 1};
  desc.point = &point;
  desc.pointCount = 1;

  struct Case {
    uint32_t directional;
    Words want;
  } cases[] = {
      // one directional light and the point light; the other two lights off
      {1,
       {0x900000FF, 0x910000FF, 0x18000001, F(0x63, 0), F(0x64, -1), F(0x65, 0), 0x5F000001,  // directional
        0x930000FF, 0x940000FF, 0x19000001, F(0x66, 1), F(0x67, 2), F(0x68, 3), 0x60000101,   // point
        F(0x7E, 0), F(0x7F, 0.5f), F(0x80, 0),                                                // attenuation
        0x1A000000, 0x1B000000}},
  };
  for (const Case& c : cases) {
    desc.directional = dir;
    desc.directionalCount = c.directional;
    K5WRenderStage__SetLightSet(stage_, K5WLightSet__Create(&ctx_, &desc));
    EXPECT_EQ(Write([&](uint32_t* p) { return K5WLightSet__EmitLights(p, stage_); }), c.want);
  }

  // five directional lights: the first four, and no light switched off
  desc.directionalCount = 5;
  K5WRenderStage__SetLightSet(stage_, K5WLightSet__Create(&ctx_, &desc));
  Words w = Write([&](uint32_t* p) { return K5WLightSet__EmitLights(p, stage_); });
  EXPECT_EQ(w.size(), 4u * 7);
  // The mask clears the low two bits of the command, so 0x18 to 0x1B all compare as 0x18. The
  // argument is kept, so only a word that switches a light off would match.
  for (uint32_t word : w) EXPECT_NE(word & 0xFCFFFFFF, 0x18000000u) << std::hex << word;
  EXPECT_EQ(w[4 * 7 - 2], F(0x6E, 0));  // light 3 is the fourth light
  // The fourth direction was given as -4 and arrives as -1, since directions are made unit length.
  EXPECT_EQ(w[4 * 7 - 3], F(0x6D, -1));

  EXPECT_EQ(Write([&](uint32_t* p) { return K5WLightSet__EmitAmbient(p, stage_); }), (Words{0x5C333333, 0x5D0000FF}));

  // no light set: every light off, no ambient
  K5WRenderStage__SetLightSet(stage_, nullptr);
  EXPECT_EQ(Write([&](uint32_t* p) { return K5WLightSet__EmitLights(p, stage_); }),
            (Words{0x18000000, 0x19000000, 0x1A000000, 0x1B000000}));
  EXPECT_TRUE(Write([&](uint32_t* p) { return K5WLightSet__EmitAmbient(p, stage_); }).empty());
}

TEST_F(K5WLightTest, SpotLightWords) {
  K5WSpotLight spot = {};
  spot.position = {1, 2, 3, 1};
  spot.direction = {0, -2, 0, 0};
  spot.colour = {0, 0, 4, 0};
  spot.inner = 0.5f;
  spot.outer = 1.0f;
  K5WLightSetDesc desc;
  K5WLightSetDesc__Init(&desc);
  desc.spot = &spot;
  desc.spotCount = 1;
  K5WRenderStage__SetLightSet(stage_, K5WLightSet__Create(&ctx_, &desc));
  // The falloff exponent is derived from the cone: the inverse of the cosine range, squared in the
  // expected words.
  float e = 1.0f / (std::cos(0.5f) - std::cos(1.0f));
  Words want = {0x90FF0000,     0x91FF0000,     0x18000001,
                F(0x63, 1),     F(0x64, 2),     F(0x65, 3),
                0x5F000201,     F(0x87, e * e), F(0x8B, std::cos(1.0f)),
                F(0x6F, -0.0f), F(0x70, 1),     F(0x71, -0.0f),
                F(0x7B, 0),     F(0x7C, 0.25f), F(0x7D, 0),
                0x19000000,     0x1A000000,     0x1B000000};
  EXPECT_EQ(Write([&](uint32_t* p) { return K5WLightSet__EmitLights(p, stage_); }), want);
}

TEST_F(K5WLightTest, DefaultFogAndItsWords) {
  // The fog is a line through two points, 0.4 at 300 and 0.5 at 1000, a slope of 1 / 7000. It
  // reaches 0 at 300 - 0.4 * 7000 = -2500 and 1 at 4500.
  K5WFogDesc desc = {{0.7f, 0.8f, 0.7f, 0}, 300, 0.4f, 1000, 0.5f};
  K5WFog* fog = K5WFog__Create(&ctx_, &desc);
  EXPECT_NEAR(fog->start, -2500.0f, 0.01f);
  EXPECT_NEAR(fog->end, 4500.0f, 0.01f);
  EXPECT_EQ(fog->colour, 0x00B2CCB2u);
  K5WRenderStage__SetFog(stage_, fog);
  EXPECT_EQ(Write([&](uint32_t* p) { return K5WFog__Emit(p, stage_); }),
            (Words{0xCFB2CCB2, F(0xCD, fog->end), F(0xCE, 1.0f / (fog->end - fog->start)), 0x1F000001}));

  // Components are clamped to 0 to 1 and cut, not rounded: 2 gives 0xFF, -1 gives 0 and 0.5 gives
  // 127 = 0x7F. The fourth component leaves no trace in the top byte.
  K5WFogDesc bright = {{2.0f, -1.0f, 0.5f, 1}, 0, 0, 10, 1};
  EXPECT_EQ(K5WFog__Create(&ctx_, &bright)->colour, 0x007F00FFu);
  K5WRenderStage__SetFog(stage_, nullptr);
  EXPECT_EQ(Write([&](uint32_t* p) { return K5WFog__Emit(p, stage_); }), (Words{0x1F000000}));
}

}  // namespace
