// Text code conversion: Shift-JIS <-> UCS-2 through the indexed table (agreeing with a search of the
// pairs from the first), UCS-2 <-> UTF-8 by rule, and the string forms kept inside their input and
// output buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "common/SjisLinear.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSjis.h"
#include "gxo/GxoSjisTable.h"
#include "platform/PlatformLog.h"

namespace {

using quj_test::Sjis;

std::vector<uint16_t> Ucs2(const std::string& sjis) {
  std::vector<uint16_t> out(sjis.size() + 1, 0xEEEE);
  const int32_t n = GxoSjisToUcs2String(out.data(), sjis.c_str(), int32_t(out.size() * 2));
  out.resize(size_t(n / 2));
  return out;
}

TEST(TextCodeTest, EveryPairRoundTripsAndAgreesWithTheLinearSearch) {
  for (int i = 0; i < kGxoSjisPairCount; ++i) {
    const GxoSjisPair& p = GxoSjisUcs2Table[i];
    ASSERT_EQ(GxoSjisToUcs2(p.sjis), p.ucs2) << std::hex << p.sjis;
    ASSERT_EQ(GxoUcs2ToSjis(p.ucs2), p.sjis) << std::hex << p.ucs2;
  }
  // codes outside the table, and the ones around its edges, both ways
  for (uint32_t c = 0; c <= 0x10001; c += (c < 0x100 ? 1 : 61)) {
    ASSERT_EQ(GxoSjisToUcs2(c), quj_test::LinearSjisToUcs2(c)) << std::hex << c;
    ASSERT_EQ(GxoUcs2ToSjis(c), quj_test::LinearUcs2ToSjis(c)) << std::hex << c;
  }
}

TEST(TextCodeTest, SingleCodes) {
  struct Case {
    uint32_t sjis, ucs2, back;
  } cases[] = {
      {0x41, 0x41, 0x41},        // "A"
      {0x5C, 0xA5, 0x5C},        // the yen sign
      {0x815F, 0x5C, 0x815F},    // the full-width backslash
      {0x7E, 0x203E, 0x7E},      // the overline
      {0x82A0, 0x3042, 0x82A0},  // あ
      {0xB1, 0xFF71, 0xB1},      // half-width ｱ
      {10, 10, 0},               // a line feed passes one way only
      {0x8740, 0, 0},            // CP932's NEC row is not in the table
      {0x20000, 0, 0},           // no code of more than 16 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GxoSjisToUcs2(c.sjis), c.ucs2) << std::hex << c.sjis;
    if (c.ucs2 != 0) {
      EXPECT_EQ(GxoUcs2ToSjis(c.ucs2), c.back) << std::hex << c.ucs2;
    }
  }
}

TEST(TextCodeTest, ShiftJisTextToUcs2) {
  EXPECT_EQ(Ucs2("A"), (std::vector<uint16_t>{0x41}));
  EXPECT_EQ(Ucs2(Sjis("吉吉の島")), (std::vector<uint16_t>{0x5409, 0x5409, 0x306E, 0x5CF6}));
  EXPECT_EQ(Ucs2("a\nb"), (std::vector<uint16_t>{0x61, 10, 0x62}));
  // a lead byte with the text's end as its trail: the text ends before it
  EXPECT_EQ(Ucs2(std::string("A\x82")), (std::vector<uint16_t>{0x41}));
  // a character the table lacks becomes 0
  EXPECT_EQ(Ucs2(std::string("\x87\x40Z")), (std::vector<uint16_t>{0, 0x5A}));
  // the output limit: whole units only, nothing written past it
  uint8_t out[8];
  std::memset(out, 0xCC, sizeof out);
  EXPECT_EQ(GxoSjisToUcs2String(out, "ABCD", 5), 4);
  EXPECT_EQ(out[4], 0xCC);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[2], 0x42);
}

TEST(TextCodeTest, Ucs2ToShiftJisText) {
  // the yen sign and the full-width backslash come back as they were; the line feed becomes 0
  const std::string text =
      "\xB1"
      "A" +
      Sjis("吉") + "\x5C\x81\x5F\n";
  std::vector<uint16_t> u = Ucs2(text);
  char out[32];
  const int32_t n = GxoUcs2ToSjisString(out, u.data(), int32_t(u.size() * 2), sizeof out);
  const std::string expect =
      "\xB1"
      "A" +
      Sjis("吉") + "\x5C\x81\x5F";
  EXPECT_EQ(n, int32_t(expect.size() + 1));
  EXPECT_EQ(std::string(out, size_t(n)), expect + std::string(1, '\0'));
  EXPECT_EQ(out[n], 0);
  // a two-byte character that no longer fits is left out whole; the NUL always fits
  char small[4];
  const uint16_t two[] = {0x41, 0x5409};
  EXPECT_EQ(GxoUcs2ToSjisString(small, two, 4, 3), 1);
  EXPECT_STREQ(small, "A");
}

TEST(TextCodeTest, Ucs2ToUtf8OfOneToThreeBytes) {
  struct Case {
    std::vector<uint16_t> ucs2;
    std::string utf8;
  } cases[] = {
      {{0x41}, "A"},
      {{0x7F, 0x80}, "\x7F\xC2\x80"},
      {{0xA5, 0x7FF}, "\xC2\xA5\xDF\xBF"},
      {{0x800, 0x5409, 0xFFFF}, "\xE0\xA0\x80\xE5\x90\x89\xEF\xBF\xBF"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    char out[16];
    const int32_t n = GxoUcs2ToUtf8(out, c.ucs2.data(), int32_t(c.ucs2.size() * 2), sizeof out);
    EXPECT_EQ(std::string(out, size_t(n)), c.utf8);
    EXPECT_EQ(out[n], 0);
    // and back
    uint16_t back[16];
    const int32_t m = GxoUtf8ToUcs2(back, c.utf8.c_str(), sizeof back);
    ASSERT_EQ(m, int32_t(c.ucs2.size() * 2 + 1));
    EXPECT_EQ(std::vector<uint16_t>(back, back + c.ucs2.size()), c.ucs2);
    EXPECT_EQ(back[c.ucs2.size()], 0);
  }
}

TEST(TextCodeTest, Utf8OutputStaysInsideItsBuffer) {
  // 255 half-width katakana take 765 bytes of UTF-8: a 512-byte message keeps 170 of them whole
  std::vector<uint16_t> kana(255, 0xFF71);
  std::vector<char> out(600, '\x55');
  const int32_t n = GxoUcs2ToUtf8(out.data(), kana.data(), 510, 512);
  EXPECT_EQ(n, 510);
  EXPECT_EQ(out[510], 0);
  EXPECT_EQ(out[511], '\x55');
  EXPECT_EQ(GxoUcs2ToUtf8(out.data(), kana.data(), 510, 0), 0);
}

TEST(TextCodeTest, InvalidUtf8TakesTheRuleAndNeverReadsPastTheEnd) {
  struct Case {
    std::string utf8;
    std::vector<uint16_t> ucs2;
  } cases[] = {
      {"\x80\x41", {0x01}},            // a continuation byte leads a two-byte form: its low bits
      {"\xF0\x9F\x98\x80", {0x07D8}},  // a four-byte form: three bytes, then a lead cut by the end
      {"A\xE3\x81", {0x41}},           // a cut three-byte form ends the text
      {"A\xC3", {0x41}},               // a cut two-byte form too
  };
  for (const Case& c : cases) {
    // the text exactly as long as it is, so that a read past its NUL is caught by the sanitizers
    std::vector<char> text(c.utf8.begin(), c.utf8.end());
    text.push_back(0);
    uint16_t out[8];
    const int32_t m = GxoUtf8ToUcs2(out, text.data(), sizeof out);
    ASSERT_GE(m, 1);
    EXPECT_EQ(std::vector<uint16_t>(out, out + (m - 1) / 2), c.ucs2) << c.utf8;
  }
  // the output limit keeps room for the terminator
  uint16_t out[3] = {0xEEEE, 0xEEEE, 0xEEEE};
  EXPECT_EQ(GxoUtf8ToUcs2(out, "ABC", 4), 3);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0xEEEE);
}

// The log prints the game's Shift-JIS lines as UTF-8: kanji, kana, half-width kana and ASCII (a
// backslash stays one), a lead byte with no trail and a code the table lacks as U+FFFD; a line longer
// than the first buffer whole.
TEST(TextCodeTest, TheLogPrintsShiftJisLinesAsUtf8) {
  struct Case {
    std::string sjis, utf8;
  };
  const std::vector<Case> cases = {
      {Sjis("展開!! REVO.BIN 226606"), "展開!! REVO.BIN 226606"},
      {Sjis("ｶﾀｶﾅ と C:\\path ~"), "ｶﾀｶﾅ と C:\\path ~"},
      {std::string("end\x82"), "end\xEF\xBF\xBD"},
      {std::string("\x85\x40"), "\xEF\xBF\xBD"},  // a code outside the table
      {Sjis(std::string(300, 'a') + std::string("島") + std::string(300, 'b')),
       std::string(300, 'a') + "島" + std::string(300, 'b')},
  };
  const bool was = PlatformLogEnabled();
  PlatformSetLogEnabled(true);
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    GxoPrintf("[%s\n", c.sjis.c_str());  // the line feed is no trail byte
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[" + c.utf8 + "\n");
  }
  PlatformSetLogEnabled(false);
  ::testing::internal::CaptureStderr();
  GxoPrintf("%s\n", Sjis("島").c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  PlatformSetLogEnabled(was);
}

}  // namespace
