/*
 * Checks the rules that choose the week's crossword for a given Monday, and the name and model
 * lookups around them. The choice depends on a statue flag, the player's birthday, the date and a
 * position in a cycling list, so each test starts a new game and sets these before asking. A
 * birthday goes before Christmas week. The month's first Monday has a number of its own, and an
 * ordinary Monday takes the next from the list. The position moves on only in that last case.
 */
#include "game/state/wemDayRules.h"

#include <gtest/gtest.h>

#include <string>

#include "DaysTestUtil.h"
#include "game/state/StatePendingFortune.h"

namespace {

TEST(wemDayRules, CrosswordOfTheWeekOnMondays) {
  struct Case {
    const char* what;
    int32_t monday[3];
    int32_t birthday[2];  // month, day
    // List position before the choice. In nextPos, an unchanged value shows that the number came
    // from a special rule and not from the list.
    int32_t listPos;
    int32_t cross, nextPos;
  };
  // The birthday week runs from Monday to Sunday: for 10 October the 16th counts and the 17th does
  // not. Where the week crosses into another month, it counts only up to Friday: from 31 October,
  // 4 November does and the 5th does not. Position 71 is the last of the list and wraps to 0.
  const Case cases[] = {
      {"the month's first Monday", {2005, 10, 3}, {5, 5}, 4, 45, 4},
      {"January's first Monday", {2006, 1, 2}, {5, 5}, 4, 71, 4},
      {"another Monday takes the list's next", {2005, 10, 10}, {5, 5}, 4, 3, 5},
      {"the list's last, then its first again", {2005, 10, 17}, {5, 5}, 71, 105, 0},
      {"Christmas week", {2005, 12, 19}, {5, 5}, 4, 111, 4},
      {"a birthday in Christmas week wins", {2005, 12, 19}, {12, 25}, 4, 27, 4},
      {"a birthday on the Monday", {2005, 10, 10}, {10, 10}, 4, 27, 4},
      {"a birthday on the Sunday after", {2005, 10, 10}, {10, 16}, 4, 27, 4},
      {"a birthday a week later", {2005, 10, 10}, {10, 17}, 4, 3, 5},
      {"a birthday by the Friday in the next month", {2005, 10, 31}, {11, 4}, 4, 27, 4},
      {"a birthday after that Friday", {2005, 10, 31}, {11, 5}, 4, 3, 5},
      {"across the year end", {2007, 12, 31}, {1, 4}, 4, 27, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUpAt(2005, 9, 1);
    const int32_t birthday[6] = {1980, c.birthday[0], c.birthday[1], 0, 0, 0};
    kmwemSetPlayerBirthday(birthday);
    // Statue flag 6 is what allows a choice at all; the next test leaves it unset.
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
  // 1 is the number a new game starts with, so neither it nor the position has moved.
  EXPECT_EQ(kmwemGetCrossMapID(), 1);
  EXPECT_EQ(kmwemGetCrossListPos(), 4);
}

TEST(wemDayRules, TheListCyclesAfterItsLastNumber) {
  StartUpAt(2005, 9, 1);
  kmwemSetStatueFlag(6);
  kmwemSetCrossListPos(0);
  const wemGameTime monday = DateOf(2005, 10, 10);
  int32_t first = -1;
  // The list has 72 positions, 0 to 71, so the call with n = 72 is back at position 0.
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
  // Both sides are pointers, so this compares addresses: the lookup by model must return the very
  // string that the lookup by id does.
  EXPECT_EQ(kmwemGetCharaNameByModel(kmwemGetCharaModel(1)), kmwemGetCharaName(1));
  EXPECT_EQ(kmwemGetCharaNameByModel(-5), nullptr);
}

TEST(wemDayRules, NoLuckyNumberTextBeforeThePsychologyResults) {
  StartUpAt(2005, 9, 1);  // a new game leaves the three results unknown
  EXPECT_EQ(kmwemMakeLuckyNumberText(), nullptr);
}

}  // namespace
