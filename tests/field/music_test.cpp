// The choice of the field's music by mode, map, time band and weather, and its volumes.
#include <gtest/gtest.h>

#include <string>

#include "game/field/qujSeason.h"

namespace {

// The cases overlap on purpose, so the order of the rules matters. Map 34 in weather 1 gives bg14,
// not the bg08 of map 22, and on map 22 band 0 beats weather 1 and gives bg05. Band 6 matches no
// rule and gives null.
TEST(AreaMusic, FirstMatchWins) {
  const struct {
    int32_t mode, map, band, weather;
    const char* file;
  } cases[] = {
      {2, 99, 3, 0, "bg05.at3"}, {1, 100, 3, 0, "bg09.at3"}, {1, 99, 3, 1, "bg10.at3"}, {1, 103, 0, 0, "bg13.at3"},
      {1, 86, 3, 1, "bg12.at3"}, {1, 80, 3, 0, "bg01.at3"},  {1, 81, 3, 0, "bg11.at3"}, {1, 34, 3, 1, "bg14.at3"},
      {1, 48, 0, 0, "bg02.at3"}, {1, 49, 5, 1, "bg02.at3"},  {1, 48, 3, 0, "bg04.at3"}, {1, 5, 3, 1, "bg06.at3"},
      {1, 3, 0, 0, "bg10.at3"},  {1, 22, 4, 1, "bg08.at3"},  {1, 22, 2, 2, "bg08.at3"}, {1, 22, 0, 1, "bg05.at3"},
      {1, 22, 4, 0, "bg03.at3"}, {1, 22, 1, 3, "bg04.at3"},  {1, 22, 5, 0, "bg05.at3"}, {1, 22, 6, 0, nullptr},
  };
  for (const auto& c : cases) {
    const char* file = qujChooseAreaMusic(c.mode, c.map, c.band, c.weather);
    if (c.file == nullptr)
      EXPECT_EQ(file, nullptr);
    else
      EXPECT_STREQ(file, c.file) << c.mode << " " << c.map << " " << c.band << " " << c.weather;
  }
  // The chooser returns a bare file name, but the volume is asked for with the full disc path.
  EXPECT_EQ(qujGetMusicVolume("disc0:/PSP_GAME/USRDIR/data/sound/bg04.at3"), 9500);
  EXPECT_EQ(qujGetMusicVolume("disc0:/PSP_GAME/USRDIR/data/sound/bg08.at3"), 10000);
  EXPECT_EQ(qujGetMusicVolume("disc0:/PSP_GAME/USRDIR/data/sound/bg07.at3"), 10000);
  EXPECT_EQ(qujGetMusicVolume("disc0:/PSP_GAME/USRDIR/data/sound/bg05.at3"), 10922);
}

TEST(AreaMusic, PauseAndResumeOnlyFromTheirStates) {
  // The reset gives a known start with no music; from there neither argument of qujMusicPause may
  // change the state.
  qujMusicReset();
  qujMusicPause(0);
  EXPECT_EQ(qujMusicGetState(), QUJ_MUSIC_NONE);
  qujMusicPause(1);
  EXPECT_EQ(qujMusicGetState(), QUJ_MUSIC_NONE);
}

}  // namespace
