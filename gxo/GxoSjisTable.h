// The Shift-JIS / UCS-2 pairs of the game's text code conversion: the standard Shift_JIS mapping of
// JIS X 0201 and JIS X 0208 (0x5C is U+00A5, 0x7E U+203E, 0x815F U+005C), 7,037 pairs in code order,
// ended by a pair of zeros. A one-byte code is the byte, a two-byte code lead x 256 + trail. The data
// (GxoSjisTable.inc) was generated once by tools/sjistable/make_sjis_table.py and is committed.
#pragma once

#include <cstdint>

struct GxoSjisPair {
  uint32_t sjis;
  uint32_t ucs2;
};

constexpr int kGxoSjisPairCount = 7037;
extern const GxoSjisPair GxoSjisUcs2Table[kGxoSjisPairCount + 1];
