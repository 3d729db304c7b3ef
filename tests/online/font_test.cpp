// The browser's glyphs made from the game's font pages: the seven ranges, which page cell each code
// point takes, and the reduction of the 16-texel cells to the browser's 12-pixel cells.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/online/voraFont.h"

namespace {

// Pages whose every full-width cell has ink only in its left column, and whose half-width cells have
// ink only in their top row.
bool StripedPages(int32_t page, int32_t x, int32_t y) { return page == 7 ? y % 16 == 0 : x % 16 == 0; }

bool Bit(const uint8_t* bits, int w, int x, int y) { return (bits[(y * w + x) >> 3] >> (7 - ((y * w + x) & 7))) & 1; }

// The bitmap of a code point's glyph (nullptr when it has none) and the width of its cell.
const uint8_t* GlyphOf(const pspBrowserFont* ranges, uint32_t code, int* width) {
  for (int r = 0; r < VORA_FONT_RANGES; r++) {
    const pspBrowserFont& f = ranges[r];
    if (code < f.first || code > f.last) continue;
    if (f.kind == FNT_RANGE_HALF) {
      *width = VORA_FONT_SIZE / 2;
      return f.bitmaps + (code - f.first) * ((VORA_FONT_SIZE / 2 * VORA_FONT_SIZE + 7) / 8);
    }
    *width = VORA_FONT_SIZE;
    const uint16_t n = f.index[code - f.first];
    return n == 0xFFFF ? nullptr : f.bitmaps + n * ((VORA_FONT_SIZE * VORA_FONT_SIZE + 7) / 8);
  }
  return nullptr;
}

TEST(OnlineBrowserFont, SevenRangesInTheirOrder) {
  const pspBrowserFont* ranges = voraBuildBrowserFonts(StripedPages);
  const struct {
    uint8_t kind;
    uint32_t first, last;
  } want[VORA_FONT_RANGES] = {{FNT_RANGE_HALF, 0x0020, 0x00FF},    {FNT_RANGE_HALF, 0xFF62, 0xFF9F},
                              {FNT_RANGE_INDEXED, 0x0391, 0x0451}, {FNT_RANGE_INDEXED, 0x2010, 0x266F},
                              {FNT_RANGE_INDEXED, 0x3000, 0x30FF}, {FNT_RANGE_INDEXED, 0x4E00, 0x9FAF},
                              {FNT_RANGE_INDEXED, 0xFF00, 0xFFEF}};
  for (int r = 0; r < VORA_FONT_RANGES; r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ranges[r].kind, want[r].kind);
    EXPECT_EQ(ranges[r].first, want[r].first);
    EXPECT_EQ(ranges[r].last, want[r].last);
    EXPECT_NE(ranges[r].bitmaps, nullptr);
    EXPECT_EQ(ranges[r].index == nullptr, want[r].kind == FNT_RANGE_HALF);
  }
}

// Where each kind of character takes its glyph from, seen through the striped pages: a full-width
// cell shows its left column, a half-width cell its top row, a blank cell nothing.
TEST(OnlineBrowserFont, EachCharacterTakesItsCell) {
  enum class Source { kFullCell, kHalfCell, kBlank, kNone };
  const struct {
    uint32_t code;
    Source source;
  } cases[] = {
      {0x4E9C, Source::kFullCell},                               // 亜, the first cell of the first page
      {0x3042, Source::kFullCell},                               // あ
      {0x0391, Source::kFullCell},                               // Greek capital alpha
      {0xFF21, Source::kFullCell},                               // full-width A
      {0x3000, Source::kFullCell},                               // the full-width space has its cell
      {0x0041, Source::kHalfCell},                               // A from the half-width page
      {0x007E, Source::kHalfCell}, {0x00A5, Source::kHalfCell},  // the yen sign is on the half-width page too
      {0x00D7, Source::kFullCell},                               // × narrowed from its full-width glyph
      {0xFF71, Source::kFullCell},                               // half-width katakana a narrowed from ア
      {0xFF9E, Source::kFullCell},                               // the voiced mark from ゛
      {0x00A0, Source::kBlank},                                  // a no-break space stays blank
      {0x0080, Source::kBlank},    {0x4E02, Source::kNone},      // a kanji outside the Shift-JIS table
      {0x9FAF, Source::kNone},
  };
  const pspBrowserFont* ranges = voraBuildBrowserFonts(StripedPages);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    int w = 0;
    const uint8_t* bits = GlyphOf(ranges, c.code, &w);
    if (c.source == Source::kNone) {
      EXPECT_EQ(bits, nullptr);
      continue;
    }
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < VORA_FONT_SIZE; y++) {
      for (int x = 0; x < w; x++) {
        bool want = false;
        if (c.source == Source::kFullCell) want = x == 0;
        if (c.source == Source::kHalfCell) want = y == 0;
        EXPECT_EQ(Bit(bits, w, x, y), want) << x << "," << y;
      }
    }
  }
}

// A 16-texel cell reduced to 12 pixels: a pixel is ink when any texel it covers is, so thin strokes
// survive and a stroke stays in its place.
TEST(OnlineBrowserFont, ReducingKeepsEveryStroke) {
  const pspBrowserFont* ranges = voraBuildBrowserFonts(
      [](int32_t page, int32_t x, int32_t y) { return page == 0 && x < 16 && y < 16 && (x == 15 || y == 7); });
  int w = 0;
  const uint8_t* bits = GlyphOf(ranges, 0x4E9C, &w);  // 亜, cell 0 of page 0
  ASSERT_NE(bits, nullptr);
  for (int y = 0; y < VORA_FONT_SIZE; y++) {
    for (int x = 0; x < VORA_FONT_SIZE; x++) {
      // Texel row 7 falls in pixel row 5 (texels 6-7), texel column 15 in pixel column 11 (texels 14-15).
      EXPECT_EQ(Bit(bits, w, x, y), x == 11 || y == 5) << x << "," << y;
    }
  }
  const uint8_t* other = GlyphOf(ranges, 0x3042, &w);  // あ lies on another page: no ink
  ASSERT_NE(other, nullptr);
  for (int i = 0; i < 18; i++) EXPECT_EQ(other[i], 0) << i;
}

}  // namespace
