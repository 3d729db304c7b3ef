// The conversion table searched from its first pair, as the console's conversion did: the reference
// that the indexed lookups must agree with (tests and the conversion benchmark).
#pragma once

#include <cstdint>

#include "gxo/GxoSjisTable.h"

namespace quj_test {

inline uint32_t LinearSjisToUcs2(uint32_t sjis) {
  if (sjis == 10) return 10;
  for (const GxoSjisPair* p = GxoSjisUcs2Table; p->sjis != 0 || p->ucs2 != 0; ++p) {
    if (p->sjis == sjis) return p->ucs2;
  }
  return 0;
}

inline uint32_t LinearUcs2ToSjis(uint32_t ucs2) {
  for (const GxoSjisPair* p = GxoSjisUcs2Table; p->sjis != 0 || p->ucs2 != 0; ++p) {
    if (p->ucs2 == ucs2) return p->sjis;
  }
  return 0;
}

}  // namespace quj_test
