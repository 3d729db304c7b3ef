/*
 * Checks the rules that prepare a day: the field sounds listed for a map, hour and weather, the
 * crossword a Monday brings, and the names of star signs and characters. The sound list depends on
 * the scheduler's mode, so those tests enter one first: mode 0 gives a fixed list, and mode 1 adds
 * the ambience and voices of the player's map. The crossword tests start a new game, set the list
 * position and, where wanted, the statue flag, then read the chosen number and the new position.
 */
#include "game/state/wemDayRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DaysTestUtil.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"

namespace {

// Enters a mode of a scheduler table with no task (the sound list looks only at the mode).
void EnterMode(int32_t mode) {
  // Being static, these arrays outlive the call, so a pointer kept by the scheduler stays valid.
  static const int32_t priority[17] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static const GxoTaskFunc none[1] = {nullptr};
  GxoSetTaskTable(priority, none, none, none, 17, 1);
  GxoSetMode(mode);
  GxoTaskInit();
}

std::string SoundPath(const char* code) { return std::string("disc0:/PSP_GAME/USRDIR/data/sound/se_") + code + ".vag"; }

TEST(wemDayRules, FieldSoundsOutsideTheFieldAreTheFixedList) {
  EnterMode(0);
  // The fixed sounds fill entries 0 to 55, so the count 56 is also the index of the first free
  // entry.
  EXPECT_EQ(kmwemMakeFieldSoundTable(), 56);
  EXPECT_EQ(kmwemGetFieldAmbience(), -1);
  const GXOSFXSOUND* t = kmwemGetFieldSoundTable();
  EXPECT_EQ(t[0].number, 0);
  EXPECT_EQ(std::string(t[0].path), SoundPath("000"));
  EXPECT_EQ(t[0].volumeLeft, 1666);
  EXPECT_EQ(t[0].volumeRight, 1666);
  EXPECT_EQ(t[0].pitch, 2048);
  EXPECT_EQ(t[0].mode, 0);
  EXPECT_EQ(t[0].effectLeft, 1000);
  EXPECT_EQ(t[0].attack, 0x40000000);
  EXPECT_EQ(t[42].number, 112);
  EXPECT_EQ(t[42].volumeLeft, 1250);
  EXPECT_EQ(t[55].number, 195);
  EXPECT_EQ(std::string(t[55].path), SoundPath("956"));
  // Entries past the count are cleared to number -1 and an empty path, but keep the default pitch
  // 2048 and volume 2500.
  EXPECT_EQ(t[56].number, -1);
  EXPECT_EQ(t[56].path[0], 0);
  EXPECT_EQ(t[56].pitch, 2048);
  EXPECT_EQ(t[99].volumeLeft, 2500);
}

TEST(wemDayRules, FieldSoundsOfAMapAtATimeAndWeather) {
  struct Case {
    const char* what;
    int32_t map, hour, weather;
    int32_t ambience;
    std::vector<int32_t> voices;
  };
  const Case cases[] = {
      {"afternoon rain on map 11", 11, 14, 2, 143, {}},
      {"evening rain on map 11", 11, 20, 2, 143, {}},
      {"clear afternoon on map 11", 11, 14, 0, 135, {}},
      {"no weather above map 81", 82, 14, 2, 135, {}},
      {"the last area holding the map, no weather above 81", 87, 10, 1, 123, {}},
      {"the voices not yet listed", 32, 10, 0, 139, {24, 25, 196, 197, 198}},
      {"two groups of one map", 46, 3, 0, 151, {44, 45, 47, 48, 49, 50, 51, 53}},
      {"seven groups with one new voice", 2, 10, 0, 139, {69}},
      {"a map of no area", 100, 10, 0, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnterMode(1);
    SetGameClock(2005, 10, 1, c.hour);
    kmwemSetPlayerMapID(c.map);
    kmwemSetWeather(c.weather);
    const int32_t count = kmwemMakeFieldSoundTable();
    const GXOSFXSOUND* t = kmwemGetFieldSoundTable();
    EXPECT_EQ(kmwemGetFieldAmbience(), c.ambience);
    // Tracks where the voices begin: at 56 without an ambience, at 58 behind its left and right
    // halves. Map 32 has an ambience and five voices, so its count is 58 + 5 = 63.
    int32_t at = 56;
    if (c.ambience >= 0) {
      EXPECT_EQ(t[56].number, c.ambience);
      EXPECT_EQ(t[57].number, c.ambience + 1);
      EXPECT_EQ(t[56].mode, 1);
      EXPECT_EQ(t[57].mode, 1);
      EXPECT_NE(std::string(t[56].path).find("_22k_L.vag"), std::string::npos);
      EXPECT_NE(std::string(t[57].path).find("_22k_R.vag"), std::string::npos);
      at = 58;
    }
    // Has to stop the test on a mismatch, because the loop below indexes the table by the expected
    // voices.
    ASSERT_EQ(count, at + (int32_t)c.voices.size());
    for (size_t v = 0; v < c.voices.size(); v++) {
      EXPECT_EQ(t[at + v].number, c.voices[v]);
      EXPECT_EQ(t[at + v].volumeLeft, 2500);
      EXPECT_EQ(t[at + v].mode, 0);
    }
  }
  // Leaves mode 1, so that later tests do not run with the field mode still set.
  EnterMode(-1);
}

TEST(wemDayRules, CrosswordOfTheWeekOnMondays) {
  struct Case {
    const char* what;
    int32_t monday[3];
    int32_t birthday[2];  // month, day
    int32_t listPos;
    int32_t cross, nextPos;
  };
  // A birthday in the week gives 27, even at Christmas; Christmas gives 111; a month's first
  // Monday gives a number that differs by month. Other Mondays take the next number from the list,
  // and only they move its position, from 4 to 5 or from the last, 71, back to 0. Within a month
  // the week reaches Sunday, so October 16 counts for Monday the 10th. Across a month's end it
  // reaches only Friday: from October 31, November 4 counts and November 5 does not.
  const Case cases[] = {
      {"the month's first Monday", {2005, 10, 3}, {5, 5}, 4, 45, 4},
      {"January's first Monday", {2006, 1, 2}, {5, 5}, 4, 71, 4},
      {"another Monday takes the list's next", {2005, 10, 10}, {5, 5}, 4, 3, 5},
      {"the list's last, then its first again", {2005, 10, 17}, {5, 5}, 71, 105, 0},
      {"Christmas week", {2005, 12, 19}, {5, 5}, 4, 111, 4},
      {"Christmas Day, the last day of the week", {2006, 12, 25}, {5, 5}, 4, 111, 4},
      {"the Monday before Christmas week", {2006, 12, 18}, {5, 5}, 4, 3, 5},
      {"the Monday after Christmas week", {2005, 12, 26}, {5, 5}, 4, 3, 5},
      {"a birthday in Christmas week wins", {2005, 12, 19}, {12, 25}, 4, 27, 4},
      {"a birthday on the Monday", {2005, 10, 10}, {10, 10}, 4, 27, 4},
      {"a birthday on the Sunday after", {2005, 10, 10}, {10, 16}, 4, 27, 4},
      {"a birthday on the Sunday before", {2005, 10, 10}, {10, 9}, 4, 3, 5},
      {"a birthday a week later", {2005, 10, 10}, {10, 17}, 4, 3, 5},
      {"a birthday by the Friday in the next month", {2005, 10, 31}, {11, 4}, 4, 27, 4},
      {"a birthday on the next month's first day", {2005, 10, 31}, {11, 1}, 4, 27, 4},
      {"a birthday after that Friday", {2005, 10, 31}, {11, 5}, 4, 3, 5},
      {"across the year end", {2007, 12, 31}, {1, 4}, 4, 27, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts a new game, so nothing carries over from the one before. The birthday, flag
    // and position are set afterwards, or the new game could replace them.
    StartUpAt(2005, 9, 1);
    const int32_t birthday[6] = {1980, c.birthday[0], c.birthday[1], 0, 0, 0};
    kmwemSetPlayerBirthday(birthday);
    // Without this flag no crossword is chosen and the position does not move, as the next test
    // shows.
    kmwemSetStatueFlag(6);
    kmwemSetCrossListPos(c.listPos);
    const wemGameTime monday = DateOf(c.monday[0], c.monday[1], c.monday[2]);
    kmwemChooseWeekCross(&monday);
    EXPECT_EQ(kmwemGetCrossMapID(), c.cross);
    EXPECT_EQ(kmwemGetCrossListPos(), c.nextPos);
  }
}

TEST(wemDayRules, NoCrosswordIsChosenWithoutTheStatue) {
  StartUpAt(2005, 9, 1);
  kmwemSetCrossListPos(4);
  const wemGameTime monday = DateOf(2005, 10, 10);
  kmwemChooseWeekCross(&monday);
  EXPECT_EQ(kmwemGetCrossMapID(), 1);
  // The position stays at 4, so no number of the list is used up while the flag is unset.
  EXPECT_EQ(kmwemGetCrossListPos(), 4);
}

TEST(wemDayRules, TheListCyclesAfterItsLastNumber) {
  StartUpAt(2005, 9, 1);
  kmwemSetStatueFlag(6);
  kmwemSetCrossListPos(0);
  const wemGameTime monday = DateOf(2005, 10, 10);
  int32_t first = -1;
  // The list has 72 numbers at positions 0 to 71. October 10 is not the month's first Monday, so
  // each call takes one number, and call 73 is back at position 0.
  for (int32_t n = 0; n < 73; n++) {
    kmwemChooseWeekCross(&monday);
    if (n == 0) first = kmwemGetCrossMapID();
  }
  EXPECT_EQ(kmwemGetCrossMapID(), first);  // the 73rd is the first again
  EXPECT_EQ(first, 1);
}

TEST(wemDayRules, Names) {
  EXPECT_EQ(std::string(kmwemGetHoroscopeName(0)), Sjis("牡羊座"));
  EXPECT_EQ(std::string(kmwemGetHoroscopeName(11)), Sjis("魚座"));
  // Valid indexes are 0 to 11 for star signs and 0 to 137 for characters. Outside them a name is a
  // null pointer and a model is -1.
  EXPECT_EQ(kmwemGetHoroscopeName(12), nullptr);
  EXPECT_EQ(kmwemGetHoroscopeName(-1), nullptr);
  EXPECT_EQ(std::string(kmwemGetCharaName(0)), Sjis("吉吉先生"));
  EXPECT_EQ(std::string(kmwemGetCharaName(1)), Sjis("マリアン"));
  EXPECT_EQ(std::string(kmwemGetCharaName(54)), Sjis("ガイコツナンバーズ50"));
  EXPECT_EQ(std::string(kmwemGetCharaName(57)), Sjis("ノックス"));
  EXPECT_EQ(std::string(kmwemGetCharaName(88)), Sjis("ブタ"));
  EXPECT_EQ(std::string(kmwemGetCharaName(135)), Sjis("ストーニー"));
  EXPECT_EQ(std::string(kmwemGetCharaName(136)), Sjis("ガイコツナンバーズBOSS"));
  EXPECT_EQ(std::string(kmwemGetCharaName(137)), Sjis("風船"));
  EXPECT_EQ(kmwemGetCharaName(138), nullptr);
  EXPECT_EQ(kmwemGetCharaName(-1), nullptr);
  EXPECT_EQ(kmwemGetCharaModel(138), -1);
  // Compares pointers, not characters: the lookup by model has to return the very text the lookup
  // by index gives.
  EXPECT_EQ(kmwemGetCharaNameByModel(kmwemGetCharaModel(1)), kmwemGetCharaName(1));
  EXPECT_EQ(kmwemGetCharaNameByModel(-5), nullptr);
}

TEST(wemDayRules, NoLuckyNumberTextBeforeThePsychologyResults) {
  StartUpAt(2005, 9, 1);  // a new game leaves the three results unknown
  EXPECT_EQ(kmwemMakeLuckyNumberText(), nullptr);
}

}  // namespace
