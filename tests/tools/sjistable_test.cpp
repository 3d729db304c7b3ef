// The committed Shift-JIS / UCS-2 table: its size, ranges and the points where the standard Shift_JIS
// mapping differs from CP932.
#include <gtest/gtest.h>

#include "gxo/GxoSjisTable.h"

namespace {

uint32_t Lookup(uint32_t sjis) {
  for (const GxoSjisPair& p : GxoSjisUcs2Table) {
    if (p.sjis == sjis) return p.ucs2;
  }
  return 0xFFFFFFFF;
}

TEST(SjisTableTest, RangesAndEnd) {
  int singles = 0, kana = 0, doubles = 0;
  for (int i = 0; i < kGxoSjisPairCount; ++i) {
    uint32_t c = GxoSjisUcs2Table[i].sjis;
    if (i > 0) {
      EXPECT_LT(GxoSjisUcs2Table[i - 1].sjis, c);
    }
    if (c >= 0x20 && c <= 0x7E) {
      ++singles;
    } else if (c >= 0xA1 && c <= 0xDF) {
      ++kana;
    } else if (c >= 0x8140 && c <= 0xEAA4) {
      ++doubles;
    }
  }
  EXPECT_EQ(singles, 95);
  EXPECT_EQ(kana, 63);
  EXPECT_EQ(doubles, 6879);
  EXPECT_EQ(GxoSjisUcs2Table[kGxoSjisPairCount].sjis, 0u);
  EXPECT_EQ(GxoSjisUcs2Table[kGxoSjisPairCount].ucs2, 0u);
}

TEST(SjisTableTest, StandardMappingPoints) {
  struct Case {
    uint32_t sjis, ucs2;
  } cases[] = {
      {0x41, 0x41},     {0x5C, 0xA5},     {0x7E, 0x203E},   {0x815F, 0x5C}, {0x8160, 0x301C},
      {0x8161, 0x2016}, {0x817C, 0x2212}, {0x8191, 0xA2},   {0x8192, 0xA3}, {0x81CA, 0xAC},
      {0x8140, 0x3000}, {0x82A0, 0x3042}, {0x889F, 0x4E9C}, {0xB1, 0xFF71}, {0xEAA4, 0x7199},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.sjis), c.ucs2) << std::hex << c.sjis;
  EXPECT_EQ(Lookup(0x8740), 0xFFFFFFFFu);  // CP932's NEC row is not part of the mapping
}

}  // namespace
