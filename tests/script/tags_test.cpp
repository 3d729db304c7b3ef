// Message tag expansion: the values, one bounded pass (a replacement is never expanded again), the
// cut at the buffer, the full-width numbers and the age.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "game/script/voraTag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGameData.h"

namespace {

using quj_test::Sjis;
using Tags = ScriptFixture;

std::string Expand(const std::string& utf8, size_t size = 1024) {
  std::string buf(size, '\0');
  const std::string in = Sjis(utf8);
  std::memcpy(buf.data(), in.data(), std::min(in.size(), size - 1));
  const size_t n = voraExpandTextTags(buf.data(), size);
  EXPECT_EQ(n, std::strlen(buf.c_str()));
  return buf.c_str();
}

TEST_F(Tags, ValuesOfTheGame) {
  kmwemSetPlayerNickName(Sjis("ハナコ").c_str());
  voraScript.work_num = 1234;
  voraScript.work_num2 = 0;
  voraScript.work_money = 123456789;
  voraScript.work_flag = -1;
  voraScript.work_item = 0;
  kmvoraSetPsyTestAnalyzeRatio(0.05f);
  const struct {
    int32_t common;
    const char* text;
    const char* expect;
  } cases[] = {
      {0, "<PN>さん、<PN>さん", "ハナコさん、ハナコさん"},  // both places
      {0, "<NUM>個 <HNUM>個", "１２３４個 1234個"},
      {0, "<NUM2>/<HNUM2>", "０/0"},
      {0, "<MONEY>円", "２３４５６７８９円"},  // the last eight digits
      {0, "<FLAG>", "－１"},                   // a negative value keeps its sign
      {0, "<GN>", "０"},
      {14, "<DAN>", "探し道師範"},
      {25, "<DAN>", "ゴッド・オブ・探し道"},
      {26, "[<DAN>]", "[]"},
      {0, "[<DAN>]", "[]"},
      {0, "<PSYTESTPER>%", "５．００%"},
      {0, "<n><p><col.RED>赤</col><XYZ><pn>",
       "<n><p><col.RED>赤</col><XYZ><pn>"},  // drawing tags and unknown words stay
      {0, "<ITEM2>", ""},
  };
  for (const auto& c : cases) {
    voraScript.work_common = c.common;
    voraScript.work_item2 = -5;
    EXPECT_EQ(Expand(c.text), Sjis(c.expect)) << c.text;
  }
}

TEST_F(Tags, ReplacementsAreNeverExpandedAgainAndTheResultFitsItsBuffer) {
  // a nickname typed with tags stays as typed
  kmwemSetPlayerNickName("<PN><PN>");
  EXPECT_EQ(Expand("<PN>!"), "<PN><PN>!");
  std::strcpy(voraScript.work_str, "<STR>");
  EXPECT_EQ(Expand("<STR><STR>"), "<STR><STR>");
  // a 2,000-character expansion is cut at the buffer, never inside a character
  kmwemSetPlayerNickName(Sjis("あいうえおか").c_str());
  std::string many;
  for (int i = 0; i < 100; i++) many += "<PN>";
  const std::string cut = Expand(many, 1024);
  EXPECT_EQ(cut.size(), 1022u);  // 511 two-byte characters in 1023 bytes
  EXPECT_EQ(cut.substr(0, 12), Sjis("あいうえおか"));
  voraScript.work_num = 1234;
  const std::string small = Expand("x<NUM>", 7);
  EXPECT_EQ(small, "x" + Sjis("１２"));
  // the bottle mail's 256-byte buffer
  EXPECT_LE(Expand(many, 256).size(), 255u);
}

TEST_F(Tags, WideNumbersAndAge) {
  char buf[32];
  const struct {
    int32_t value;
    const char* expect;
  } ints[] = {
      {0, "０"}, {7, "７"}, {100000000, "０"}, {99999999, "９９９９９９９９"}, {-2147483647 - 1, "－４７４８３６４８"}};
  for (const auto& c : ints) {
    voraIntToWide(c.value, buf);
    EXPECT_EQ(std::string(buf), Sjis(c.expect)) << c.value;
  }
  const struct {
    float value;
    const char* expect;
  } ratios[] = {{5.0f, "５．００"}, {45.67f, "４５．６７"}, {100.0f, "１００．００"}, {-3.0f, "０．００"}};
  for (const auto& c : ratios) {
    voraRatioToWide(buf, c.value);
    EXPECT_EQ(std::string(buf), Sjis(c.expect)) << c.value;
  }
  const int32_t birthday[7] = {1980, 12, 31, 0, 0, 0, 0};
  kmwemSetGameTime(2006, 12, 30, 12, 0, 0);
  kmwemUpdateGameTime();
  EXPECT_EQ(voraGetAge(birthday), 25);
  kmwemSetGameTime(2006, 12, 31, 12, 0, 0);
  kmwemUpdateGameTime();
  EXPECT_EQ(voraGetAge(birthday), 26);
  const int32_t future[7] = {2010, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(voraGetAge(future), 0);
}

// A damaged save's birthday at the ends of the 32-bit range: an age of 0 up to the largest int.
TEST_F(Tags, AgeOfADamagedBirthday) {
  kmwemSetGameTime(2006, 12, 30, 12, 0, 0);
  kmwemUpdateGameTime();
  const struct {
    int32_t birthday[7];
    int32_t age;
  } cases[] = {
      {{INT32_MIN, 1, 1, 0, 0, 0, 0}, INT32_MAX},
      {{INT32_MAX, 1, 1, 0, 0, 0, 0}, 0},
      {{1980, INT32_MAX, INT32_MAX, 0, 0, 0, 0}, 25},
      {{1980, INT32_MIN, INT32_MIN, 0, 0, 0, 0}, 26},
  };
  for (const auto& c : cases) EXPECT_EQ(voraGetAge(c.birthday), c.age) << c.birthday[0] << " " << c.birthday[1];
}

TEST_F(Tags, FileTextsStayInsideTheFile) {
  AddScript("pakon",
            "SetWorkCommon 0\nBreak\nExit\n"
            "data text 360 \"石碑\"\ndata text 360 \"一\"\ndata text 360 \"二\"\n");
  Disc();
  Start(1);
  ASSERT_TRUE(Running());
  voraScript.work_common2 = 0;
  EXPECT_EQ(Expand("<UC>:<UN>"), Sjis("石碑:一"));
  voraScript.work_common2 = 1;  // its second text would lie past the end of the file
  EXPECT_EQ(Expand("<UN>."), ".");
  voraScript.work_common2 = -100000000;
  EXPECT_EQ(Expand("<UN>."), ".");
}

}  // namespace
