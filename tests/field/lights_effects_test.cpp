// The lights and fog moving between the presets of the time bands, and the screen effects: the colour
// fade, the iris wipe and its fade bit, the dim sprite.
#include <gtest/gtest.h>

#include <cmath>

#include "field/FieldFixture.h"
#include "game/field/qujLight.h"
#include "game/field/qujScreenFx.h"
#include "game/state/wemGameData.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/kmMain.h"

namespace {

class LightsEffects : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterField(22, KM_MODE_FIELD);
  }
};

TEST_F(LightsEffects, ABandChangeMovesLightsAndFogInSixtyEqualSteps) {
  // the day preset at once, then evening (band 4) over 60 frames: the field's band change
  K5WVector dir{}, colour{};
  qujLightGetPresetDir0(22, 3, &dir);
  qujLightGetPresetColor0(22, 4, &colour);
  EXPECT_FLOAT_EQ(dir.y, -1.0f);
  EXPECT_FLOAT_EQ(colour.x, 0.48f);
  qujLightTaskFrame();
  const K5WVector day = qujLightGetState(0)->colour.current;
  EXPECT_FLOAT_EQ(day.y, 0.56f);
  K5WVector evening{}, eveningDir{};
  qujLightGetPresetColor0(22, 4, &evening);
  qujLightGetPresetDir0(22, 4, &eveningDir);
  qujLightSetColor0(&evening, 60.0f);
  qujLightSetDir0(&eveningDir, 60.0f);
  QujFog fog;
  qujFogGetPreset(4, &fog);
  qujFogSet(&fog, 60.0f);
  const float step = (evening.y - day.y) / 60.0f;
  float last = day.y;
  for (int f = 1; f <= 60; f++) {
    qujLightTaskFrame();
    const qujLightState* l = qujLightGetState(0);
    if (f < 60) {
      EXPECT_NEAR(l->colour.current.y - last, step, 1e-5f) << f;
      EXPECT_TRUE(l->colour.active);
    }
    last = l->colour.current.y;
  }
  EXPECT_FLOAT_EQ(qujLightGetState(0)->colour.current.y, 0.09f);
  EXPECT_FLOAT_EQ(qujLightGetState(0)->dir.current.x, 0.30f);
  EXPECT_FALSE(qujLightGetState(0)->colour.active);
  EXPECT_FLOAT_EQ(qujFogGetState()->current.farAmount, 0.50f);
  EXPECT_FALSE(qujFogGetState()->active);
  // and the 3D layer has them
  K5WVector handed{};
  K5WColor handedColour{};
  Gxo3DGetDirLight(0, &handed, &handedColour);
  EXPECT_FLOAT_EQ(handedColour.g, 0.09f);
  EXPECT_FLOAT_EQ(Gxo3DFogDesc.f2, 0.50f);
}

TEST_F(LightsEffects, PresetsByMapAndBand) {
  struct Case {
    int32_t map, band;
    float colour0Red;
  } cases[] = {{1, 2, 0.43f}, {1, 4, 0.48f},  {1, 0, 0.13f},  {18, 2, 0.50f}, {18, 5, 0.13f},
               {3, 0, 0.43f}, {80, 2, 0.25f}, {81, 5, 0.25f}, {99, 0, 0.49f}, {103, 4, 0.49f}};
  for (const Case& c : cases) {
    K5WVector v{};
    qujLightGetPresetColor0(c.map, c.band, &v);
    EXPECT_FLOAT_EQ(v.x, c.colour0Red) << c.map << " " << c.band;
  }
  K5WVector untouched = {7, 7, 7, 7};
  qujLightGetPresetColor0(1, 6, &untouched);
  EXPECT_FLOAT_EQ(untouched.x, 7.0f);
  // fog by band on the player's map (22): day, evening, night; a band outside 0-5 gives the day
  struct FogCase {
    int32_t band;
    float far;
  } fogs[] = {{2, 0.63f}, {4, 0.50f}, {5, 0.70f}, {0, 0.70f}, {9, 0.63f}};
  for (const FogCase& c : fogs) {
    QujFog f;
    qujFogGetPreset(c.band, &f);
    EXPECT_FLOAT_EQ(f.farAmount, c.far) << c.band;
    EXPECT_FLOAT_EQ(f.nearDistance, 300.0f);
  }
}

TEST_F(LightsEffects, TheIrisWipeHoldsTheFadeBitForItsFrames) {
  // the field's own opening wipe first
  for (int i = 0; i < 40 && (kmStatusFlags & KM_STATUS_FADE); i++) qujScreenFxTaskFrame();
  ASSERT_FALSE(kmStatusFlags & KM_STATUS_FADE);
  const float black[4] = {0, 0, 0, 1};
  struct Case {
    int32_t close;
    int clearedIn;
    bool shownAfter;
  } cases[] = {{1, 32, true}, {0, 31, false}};
  for (const Case& c : cases) {
    qujWipeStart(black, c.close, 240.0f, 136.0f, 30.0f);
    int cleared = 0;
    for (int f = 1; f <= 40 && !cleared; f++) {
      qujScreenFxTaskFrame();
      if (!(kmStatusFlags & KM_STATUS_FADE)) cleared = f;
    }
    EXPECT_EQ(cleared, c.clearedIn) << c.close;
    const QujWipeState* w = qujWipeGetState();
    EXPECT_EQ(Gxo2DGetSpriteDisp(w->sprite[0]) != 0, c.shownAfter) << c.close;
    // closed: the square is one step below nothing, so the four bands cover the screen
    if (c.close) {
      EXPECT_FLOAT_EQ(w->side, -24.0f);
      EXPECT_FLOAT_EQ(Gxo2DGetSpriteW(w->sprite[1]) + Gxo2DGetSpriteW(w->sprite[2]), 480.0f + 24.0f);
    }
  }
  // the square shows the "scope" mask
  EXPECT_GE(qujScreenFxGetPicture(), 0);
  EXPECT_EQ(Gxo2DGetSpriteTex(qujWipeGetState()->sprite[0]), qujScreenFxGetPicture());
}

TEST_F(LightsEffects, FadesAndTheDimSprite) {
  for (int i = 0; i < 40 && (kmStatusFlags & KM_STATUS_FADE); i++) qujScreenFxTaskFrame();
  const float black[4] = {0, 0, 0, 1}, clear[4] = {0, 0, 0, 0};
  qujFadeStart(black, clear, 30.0f);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_FADE);
  const int32_t sprite = qujFadeGetState()->sprite;
  for (int f = 1; f <= 29; f++) {
    qujScreenFxTaskFrame();
    EXPECT_TRUE(kmStatusFlags & KM_STATUS_FADE) << f;
    EXPECT_TRUE(Gxo2DGetSpriteDisp(sprite)) << f;
  }
  qujScreenFxTaskFrame();  // the 30th frame: alpha 0, hidden, the bit clear
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_FADE);
  EXPECT_FALSE(Gxo2DGetSpriteDisp(sprite));
  EXPECT_FALSE(qujFadeGetState()->active);
  // a fade that is not busy never touches the bit
  qujFadeStartEx(clear, black, 0, 10.0f);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_FADE);
  for (int f = 0; f < 12; f++) qujScreenFxTaskFrame();
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_FADE);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteAlpha(sprite), 1.0f);
  // the dim sprite: on twice keeps one sprite, off leaves none
  const int32_t dim = qujDimScreen(1);
  ASSERT_GE(dim, 0);
  EXPECT_EQ(qujDimScreen(1), dim);
  EXPECT_FLOAT_EQ(Gxo2DGetSpriteAlpha(dim), 0.8f);
  qujDimScreen(0);
  EXPECT_EQ(qujDimScreenGetSprite(), -1);
  EXPECT_TRUE(Gxo2DIsSpriteFree(dim));
}

}  // namespace
