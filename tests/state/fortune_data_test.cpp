/*
 * Checks the fortune record through its setters and getters, along with the fixed look-ups for
 * certificate names and fortune levels. kmvoraGetFortuneData hands out the live record, so the
 * tests can empty it, look at single bytes and compare it whole with a saved block. The two
 * fortune kinds are kept in the event flag record instead, which is why the set-up clears both
 * records before each test.
 */
#include "game/state/voraFortuneData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

using quj_test::Sjis;

// Each test starts from the empty records a new game's process starts with, whatever ran before it.
class voraFortuneData : public ::testing::Test {
 protected:
  void SetUp() override {
    int32_t size = 0;
    void* record = kmvoraGetFortuneData(&size);
    std::memset(record, 0, size_t(size));
    kmvoraClearEventFlagData();
  }
};

// There are 25 names, 0 to 24. The index is unsigned, so -1 arrives as 0xffffffff, and like 25 it
// falls back to name 0.
TEST_F(voraFortuneData, CertNames) {
  EXPECT_EQ(std::string(kmvoraGetCertName(0)), Sjis("ruzu国５級英語試験"));
  EXPECT_EQ(std::string(kmvoraGetCertName(25)), Sjis("ruzu国５級英語試験"));
  EXPECT_EQ(std::string(kmvoraGetCertName(0xffffffffu)), Sjis("ruzu国５級英語試験"));
  EXPECT_EQ(std::string(kmvoraGetCertName(13)), Sjis("ruzu国ＦＰ試験"));
  EXPECT_EQ(std::string(kmvoraGetCertName(24)), Sjis("ruzu国インテリア試験"));
}

// The pairs sit on both sides of each limit: up to -66 is level 0, up to -26 level 1, up to 25
// level 2, up to 65 level 3. Note that -101 gives level 4, not 0, so a value below the range does
// not count as the worst fortune.
TEST_F(voraFortuneData, FortuneLevel) {
  const int32_t cases[][2] = {{-100, 0}, {-66, 0}, {-65, 1}, {-26, 1}, {-25, 2},  {25, 2},
                              {26, 3},   {65, 3},  {66, 4},  {100, 4}, {-101, 4}, {1000, 4}};
  for (const auto& c : cases) EXPECT_EQ(kmvoraGetFortuneLevel(c[0]), c[1]) << c[0];
}

TEST_F(voraFortuneData, TextsAreAbsentWhenEmptyAndCutToTheirField) {
  kmvoraSetZodiacText("");
  EXPECT_EQ(kmvoraGetZodiacText(), nullptr);
  std::string jp = Sjis("今日は良い日");
  kmvoraSetZodiacText(jp.c_str());
  EXPECT_EQ(std::string(kmvoraGetZodiacText()), jp);

  std::string tooLong(400, 'x');
  // The same 400 characters are cut to 323 in the tarot field but fit whole in the Marianne field,
  // so each text has its own limit.
  kmvoraSetTarotText(tooLong.c_str());
  EXPECT_EQ(std::strlen(kmvoraGetTarotText()), 323u);
  kmvoraSetMarianneText(tooLong.c_str());
  EXPECT_EQ(std::strlen(kmvoraGetMarianneText()), 400u);

  // With these two, all five texts are filled, so the nulls below come from the clear and not from
  // fields that were empty anyway.
  kmvoraSetGeneralText("g");
  kmvoraSetBloodText("b");
  kmvoraClearFortuneTexts();
  EXPECT_EQ(kmvoraGetMarianneText(), nullptr);
  EXPECT_EQ(kmvoraGetGeneralText(), nullptr);
  EXPECT_EQ(kmvoraGetZodiacText(), nullptr);
  EXPECT_EQ(kmvoraGetBloodText(), nullptr);
  EXPECT_EQ(kmvoraGetTarotText(), nullptr);
}

// The kinds are the 16-bit event values 0 and 15, so clearing the event flag record also resets
// them.
TEST_F(voraFortuneData, KindsLiveInTheEventValues) {
  kmvoraSetMarianneKind(4);
  kmvoraSetGeneralKind(2);
  EXPECT_EQ(kmvoraGetEventFlag16(0), 4);
  EXPECT_EQ(kmvoraGetEventFlag16(15), 2);
  EXPECT_EQ(kmvoraGetMarianneKind(), 4);
  EXPECT_EQ(kmvoraGetGeneralKind(), 2);
}

TEST_F(voraFortuneData, NicknameCategoriesAreRangeChecked) {
  kmvoraSetAdanaName(49, "name");
  kmvoraSetAdanaCategoryName(49, "category-name-that-is-long");
  kmvoraSetAdanaText(0, "text");
  kmvoraSetAdanaIdx(49, 3);
  EXPECT_STREQ(kmvoraGetAdanaName(49), "name");
  EXPECT_STREQ(kmvoraGetAdanaCategoryName(49), "category-name-t");  // 15 bytes and the NUL
  EXPECT_STREQ(kmvoraGetAdanaText(0), "text");
  EXPECT_EQ(kmvoraGetAdanaIdx(49), 3);

  // Categories run from 0 to 49. Writes outside are dropped, and reads outside give -1 for the
  // index and null for the texts.
  kmvoraSetAdanaIdx(50, 9);
  kmvoraSetAdanaIdx(-1, 9);
  kmvoraSetAdanaName(50, "x");
  kmvoraSetAdanaName(-1, "x");
  EXPECT_EQ(kmvoraGetAdanaIdx(50), -1);
  EXPECT_EQ(kmvoraGetAdanaIdx(-1), -1);
  EXPECT_EQ(kmvoraGetAdanaName(50), nullptr);
  EXPECT_EQ(kmvoraGetAdanaName(-1), nullptr);
  EXPECT_EQ(kmvoraGetAdanaText(50), nullptr);
  EXPECT_EQ(kmvoraGetAdanaCategoryName(-5), nullptr);
  EXPECT_EQ(kmvoraGetAdanaName(48), nullptr);  // untouched, empty
}

// The setter takes a rank counted from 0 and the getter returns it counted from 1, so 11 reads
// back as 12. The raw byte for sign 3, at 2944 + 3, still holds 11.
TEST_F(voraFortuneData, SignRankIsStoredAsIndex) {
  kmvoraSetSignRank(11, 0);
  kmvoraSetSignRank(3, 11);
  EXPECT_EQ(kmvoraGetSignRank(11), 1);
  EXPECT_EQ(kmvoraGetSignRank(3), 12);
  EXPECT_EQ(kmvoraGetSignRank(12), -1);
  int32_t size;
  const uint8_t* bytes = (const uint8_t*)kmvoraGetFortuneData(&size);
  EXPECT_EQ(bytes[2944 + 3], 11);
}

TEST_F(voraFortuneData, SaveBlockRoundTripsFromUnalignedBytes) {
  int32_t size = 0;
  uint8_t* record = (uint8_t*)kmvoraGetFortuneData(&size);
  ASSERT_EQ(size, 17006);
  kmvoraSetLuckyColor(6);
  kmvoraSetTarotCard(43);
  kmvoraSetMarianneLevel(4);
  kmvoraSetGeneralText("general");
  std::vector<uint8_t> saved(record, record + size);
  EXPECT_EQ(saved[2942], 6);
  EXPECT_EQ(saved[2943], 43);
  EXPECT_EQ(saved[2934], 4);
  // Eight bytes are compared, seven letters and the closing NUL, so the text must also end at the
  // right place.
  EXPECT_EQ(std::memcmp(&saved[990], "general", 8), 0);

  std::vector<uint8_t> file(size + 3);
  std::memcpy(file.data() + 3, saved.data(), size);  // blocks lie back to back, unaligned
  // Filling the live record with a pattern first means the full comparison below passes only if
  // loading rewrites every byte.
  std::memset(record, 0x5a, size);
  kmvoraSetFortuneData(file.data() + 3, size);
  EXPECT_EQ(std::memcmp(record, saved.data(), size), 0);
  EXPECT_EQ(kmvoraGetLuckyColor(), 6);
  EXPECT_STREQ(kmvoraGetGeneralText(), "general");
}

}  // namespace
