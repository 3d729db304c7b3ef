// Font pages of the font layer: the full-width pages "font1" to "font7" (512 x 512 texels, 16 x 16
// cells, 32 cells a row, 1024 a page) and the half-width page "fontA" (8 x 16 cells), drawn from a
// bitmap font in the .hex form (one line a code point: "XXXX:" and 32 hex digits for an 8 x 16 glyph or
// 64 for a 16 x 16 one), with the glyph tables the program is compiled with.
//
// Full-width cell order: the first-level kanji from 0x889F, the second-level kanji, hiragana,
// katakana, the full-width Latin letters, the digits, then the symbols (punctuation, Greek, Cyrillic,
// box drawing) with the full-width space last, so that glyph 6878 is the full-width space. Cells past
// the last character stay empty. Half-width order: "A", "a", "B", "b" ... "Z", "z", the digits, the
// ASCII symbols in code order, the yen sign 0xA5 and the space last.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/picwrite/PicWrite.h"

namespace fontpages {

constexpr int kFullCount = 6879;  // every double-byte character of the Shift-JIS table
constexpr int kHalfCount = 96;
constexpr int kPageCount = 7;
constexpr int kPageSize = 512;
constexpr int kHalfWidth = 256;
constexpr int kHalfHeight = 64;  // three rows of cells, rounded up to a power of two

struct Glyph {
  int width = 0;           // 8 or 16
  uint16_t rows[16] = {};  // bit 15 is the leftmost texel
};
using HexFont = std::map<uint32_t, Glyph>;

bool ReadHexFont(const std::string& text, HexFont* font, std::string* error);

// The Shift-JIS codes of the full-width cells, in cell order, and the one-byte characters of the
// half-width cells.
std::vector<uint16_t> FullWidthOrder();
std::vector<uint8_t> HalfWidthOrder();
// The Unicode code point drawn for a Shift-JIS code (0 when it has none) and for a half-width byte.
uint32_t FullWidthUnicode(uint16_t code);
uint32_t HalfWidthUnicode(uint8_t c);

// Cell positions in texels, as the glyph tables hold them.
inline int FullCellX(int i) { return (i % 32) * 16; }
inline int FullCellY(int i) { return (i / 32) * 16; }  // page = y / 512
inline int HalfCellX(int i) { return (i % 32) * 8; }
inline int HalfCellY(int i) { return (i / 32) * 16 + 2; }

struct Pages {
  std::vector<picwrite::Picture> full;  // kPageCount pictures
  picwrite::Picture half;
  std::vector<uint32_t> missing;  // code points the font lacks (their cells stay empty)
};
Pages DrawPages(const HexFont& font);

// The C++ text of the glyph tables.
std::string TableSource();

}  // namespace fontpages
