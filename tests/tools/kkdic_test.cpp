// The kana-kanji dictionary writer: what it keeps of an SKK dictionary, the stem dictionary's layout
// and order, and the budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Sjis.h"
#include "tools/kkdic/KkDic.h"

namespace {

using quj_test::Sjis;

uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
  return uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 | uint32_t(v[at + 3]) << 24;
}

const char kSkk[] =
    ";; okuri-ari entries.\n"
    "あるk /歩/\n"
    ";; okuri-nasi entries.\n"
    "かんじ /漢字/感じ;feeling/(concat \"x\")/幹事/\n"
    "てんき /天気/天氣/\n"  // 氣 is no first-level kanji
    "abc /ABC/\n"           // no hiragana reading
    "ぐーぐる /グーグル/\n"
    "ばか /🐴/\n"                                    // nothing left in Shift-JIS
    "ながいながいながいながいよみですね /長い/\n";  // over 16 characters

TEST(KkDicTest, ReadsTheOkuriNasiEntries) {
  const std::vector<kkdic::Entry> got = kkdic::ReadSkk(kSkk, kkdic::Limits{});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].reading, Sjis("かんじ"));
  EXPECT_EQ(got[0].candidates, (std::vector<std::string>{Sjis("漢字"), Sjis("感じ"), Sjis("幹事")}));
  EXPECT_EQ(got[1].candidates, (std::vector<std::string>{Sjis("天気")}));
  EXPECT_EQ(got[2].reading, Sjis("ぐーぐる"));
  kkdic::Limits limits;
  limits.maxCandidates = 1;
  limits.maxReadingChars = 3;
  const std::vector<kkdic::Entry> few = kkdic::ReadSkk(kSkk, limits);
  ASSERT_EQ(few.size(), 2u);
  EXPECT_EQ(few[0].candidates.size(), 1u);
}

TEST(KkDicTest, StemDictionaryIsSortedAndJoinsReadings) {
  std::vector<kkdic::Entry> entries = {
      {Sjis("き"), {Sjis("木")}}, {Sjis("かんじ"), {Sjis("漢字")}}, {Sjis("き"), {Sjis("気"), Sjis("木")}}};
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(kkdic::WriteStem(entries, &out, &error)) << error;
  EXPECT_EQ(U32(out, 0), 0x534B4B51u);
  EXPECT_EQ(U32(out, 8), 2u);  // two readings
  const uint32_t text = U32(out, 16);
  auto str = [&](uint32_t off) { return std::string(reinterpret_cast<const char*>(out.data() + text + off)); };
  EXPECT_EQ(str(U32(out, 32)), Sjis("かんじ"));  // 0x82A9 sorts before 0x82AB
  EXPECT_EQ(str(U32(out, 44)), Sjis("き"));
  EXPECT_EQ(out[44 + 10], 2);  // 木 and 気, the repeat dropped
  EXPECT_EQ(str(U32(out, 48)), Sjis("木"));
  EXPECT_EQ(out.size(), text + U32(out, 20));
  std::vector<kkdic::Entry> bad = {{"", {Sjis("木")}}};
  EXPECT_FALSE(kkdic::WriteStem(bad, &out, &error));
}

TEST(KkDicTest, BudgetKeepsShortReadingsThenCommonWords) {
  const char skk[] =
      ";; okuri-nasi entries.\n"
      "ああああ /鬱/\n"
      "にほんご /日本語/\n"
      "にほん /日本/\n"
      "ほん /本/\n"
      "ご /語/\n";
  kkdic::Limits limits;
  limits.commonKanjiOnly = false;
  limits.budget = 32 + (12 + 7 + 5) + (12 + 5 + 3) + (12 + 3 + 3) + (12 + 9 + 7);
  const std::vector<kkdic::Entry> got = kkdic::ReadSkk(skk, limits);
  ASSERT_EQ(got.size(), 4u);  // ああああ (rare characters) is left out
  EXPECT_EQ(got[3].reading, Sjis("にほんご"));
}

}  // namespace
