// Rain and snow on the sample disc: the rain's strength walks up while it rains and down when it stops
// (repeatably for a seed), as many streaks show as the strength says, an event hides them all; snow
// flakes fall on a winter day and start again at the top; neither exists in the room.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "field/FieldFixture.h"
#include "game/field/qujWeather.h"
#include "game/state/wemGameData.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/kmMain.h"

namespace {

int32_t ShownDrops() {
  int32_t n = 0;
  for (int32_t s : qujWeatherGetState()->rainSprites) n += s >= 0 && Gxo2DGetSpriteDisp(s) ? 1 : 0;
  return n;
}

int32_t ShownFlakes() {
  int32_t n = 0;
  for (const QujSnowFlake& f : qujWeatherGetState()->flakes) n += f.sprite >= 0 && Gxo3DGetSpriteDisp(f.sprite) ? 1 : 0;
  return n;
}

class Weather : public FieldFixture {
 protected:
  // The day and the weather, at a time the clock does not draw the weather again (it does every ten
  // minutes).
  static void SetDay(int32_t month, int32_t day, int32_t weather) {
    kmwemSetGameTime(2006, month, day, 12, 3, 0);
    kmwemSetSeason(kmwemCalcSeason(kmwemUpdateGameTime()));
    kmwemSetWeather(weather);
  }
  // The rain's strength over the frames after a seed.
  std::vector<int32_t> Strengths(unsigned seed, int frames) {
    srand(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < frames; i++) {
      kmFrameLoopOnce();
      out.push_back(qujWeatherGetState()->rainStrength);
    }
    return out;
  }
};

TEST_F(Weather, RainStrengthWalksUpAndDownAndShowsThatManyStreaks) {
  SetDay(7, 15, 1);
  EnterField(22, KM_MODE_FIELD);
  ASSERT_TRUE(qujIsRainOn());
  for (int32_t s : qujWeatherGetState()->rainSprites) ASSERT_GE(s, 0);
  const std::vector<int32_t> up = Strengths(5, 300);
  for (size_t i = 1; i < up.size(); i++) {
    EXPECT_GE(up[i] - up[i - 1], 0) << i;
    EXPECT_LE(up[i] - up[i - 1], 1) << i;
  }
  EXPECT_EQ(up.back(), QUJ_RAIN_STRENGTH_MAX);
  EXPECT_LT(up[20], QUJ_RAIN_STRENGTH_MAX);  // it fades in, about ten frames a step
  // the opening wipe is over: as many streaks as the strength
  EXPECT_EQ(ShownDrops(), QUJ_RAIN_STRENGTH_MAX);
  // and down once it stops
  qujRainOff();
  const std::vector<int32_t> down = Strengths(9, 400);
  for (size_t i = 1; i < down.size(); i++) {
    EXPECT_LE(down[i] - down[i - 1], 0) << i;
    EXPECT_GE(down[i] - down[i - 1], -1) << i;
  }
  EXPECT_EQ(down.back(), 0);
  EXPECT_EQ(ShownDrops(), 0);
}

TEST_F(Weather, TheSameSeedWalksTheRainTheSameWay) {
  SetDay(7, 15, 1);
  EnterField(22, KM_MODE_FIELD);
  // the rain's frames alone, from a fresh start of the rain each time
  auto walk = [](unsigned seed) {
    qujRainInit();
    qujRainOn();
    srand(seed);
    std::vector<int32_t> out;
    for (int i = 0; i < 200; i++) {
      qujRainFrame();
      out.push_back(qujWeatherGetState()->rainStrength);
    }
    return out;
  };
  const std::vector<int32_t> first = walk(5);
  EXPECT_EQ(walk(5), first);
  EXPECT_NE(walk(6), first);
}

TEST_F(Weather, AnEventHidesTheRainWhileItsStrengthGoesOn) {
  SetDay(7, 15, 1);
  EnterField(22, KM_MODE_FIELD);
  Strengths(3, 200);
  ASSERT_GT(ShownDrops(), 0);
  kmStatusFlags |= KM_STATUS_EVENT;
  qujRainOff();
  const std::vector<int32_t> during = Strengths(4, 200);
  EXPECT_LT(during.back(), during.front());
  EXPECT_EQ(ShownDrops(), 0);
  kmStatusFlags &= ~KM_STATUS_EVENT;
}

TEST_F(Weather, SnowFallsOnAWinterDayAndStartsAgainAtTheTop) {
  SetDay(1, 15, 2);
  ASSERT_EQ(kmwemGetSeason(), 3);
  EnterField(22, KM_MODE_FIELD);
  const QujWeatherState* w = qujWeatherGetState();
  ASSERT_TRUE(w->snowOn);
  EXPECT_EQ(ShownFlakes(), QUJ_SNOW_FLAKES);
  EXPECT_FALSE(qujIsRainOn());
  for (const QujSnowFlake& f : w->flakes) {
    EXPECT_GE(f.height, -400.0f);
    EXPECT_LT(f.height, 0.0f);
    EXPECT_GE(f.fallSpeed, 0.0f);
    EXPECT_LT(f.fallSpeed, 9.8f);
  }
  // a flake that falls reaches the ground and starts again 400 above it
  int32_t k = 0;
  while (w->flakes[k].fallSpeed < 1.0f) k++;
  const QujSnowFlake& f = w->flakes[k];
  bool restarted = false;
  float last = f.height;
  for (int i = 0; i < 500 && !restarted; i++) {
    kmFrameLoopOnce();
    restarted = f.height < last;
    last = f.height;
  }
  EXPECT_TRUE(restarted);
  K5WVector at;
  Gxo3DGetSpritePos(f.sprite, &at);
  EXPECT_GE(at.x, -100.0f);
  EXPECT_LE(at.x, 1100.0f);
  EXPECT_EQ(ShownFlakes(), QUJ_SNOW_FLAKES);
  qujSnowOff();
  EXPECT_EQ(ShownFlakes(), 0);
}

TEST_F(Weather, NoRainOrSnowIndoors) {
  // outdoors on a dry day first: the rain starts from no strength (the room keeps what it finds)
  SetDay(7, 15, 0);
  EnterField(22, KM_MODE_FIELD);
  ASSERT_EQ(qujWeatherGetState()->rainStrength, 0);
  SetDay(7, 15, 1);
  EnterField(99, KM_MODE_FIELD);
  for (int32_t s : qujWeatherGetState()->rainSprites) EXPECT_EQ(s, -1);
  for (const QujSnowFlake& f : qujWeatherGetState()->flakes) EXPECT_EQ(f.sprite, -1);
  for (int i = 0; i < 30; i++) kmFrameLoopOnce();
  EXPECT_EQ(qujWeatherGetState()->rainStrength, 0);
}

}  // namespace
