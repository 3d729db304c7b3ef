// Character-set conversion between the Japanese byte encodings, UTF-8, 8-bit text and UCS-2, and the
// detection of a document's character set. Pure functions over caller buffers (see ChrConvert.h).
#include "browser/host/base/ChrConvert.h"

#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "browser/host/os/EMem.h"

namespace {

constexpr uint16_t kUnknown = '?';

// Writes one unit or byte when there is an output; counts either way.
template <typename T>
inline void put(T* out, int& n, int value) {
  if (out) out[n] = static_cast<T>(value);
  ++n;
}

uint16_t lookupJis(int table, int row, int cell) {
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return kUnknown;
  uint16_t u = chrJisToUcs2Table[table * 94 * 94 + (row - 0x21) * 94 + (cell - 0x21)];
  return u ? u : kUnknown;
}

uint16_t reverseJis(const uint16_t* const* rows, uint16_t unit) {
  const uint16_t* row = rows[unit >> 8];
  return row ? row[unit & 0xFF] : 0;
}

bool isSjisLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// The JIS X 0208 code of a Shift_JIS pair by the standard arithmetic; the trail is not checked, so an
// impossible pair gives a code outside the table.
int sjisPairToJis(int lead, int trail) {
  int v = lead * 256 + trail;
  if (v > 0xDFFF) v -= 0x4000;
  int jis = ((v >> 8) - 0x81) * 0x200;
  int t = trail;
  if (t >= 0x80) t -= 1;
  jis += t < 0x9E ? t - 0x40 : t + 0x62;
  return jis + 0x2121;
}

// Decodes one Shift_JIS character at in[i]; returns the bytes it took (0: a lead byte cut off at the end).
// `pairedHigh` selects the decoder's rule for 0xF0-0xFF (the byte and the next, one "?" each) over the
// direct conversion's (the byte alone, one "?").
int decodeSjis(const uint8_t* in, int i, int count, bool pairedHigh, uint16_t* units, int* nunits) {
  int b = in[i];
  if (isSjisLead(b)) {
    if (i + 1 >= count) return 0;
    units[0] = chr_jisX0208ToUcs2(sjisPairToJis(b, in[i + 1]));
    *nunits = 1;
    return 2;
  }
  if (b >= 0xF0) {
    units[0] = units[1] = kUnknown;
    if (pairedHigh && i + 1 < count) {
      *nunits = 2;
      return 2;
    }
    *nunits = 1;
    return 1;
  }
  units[0] = chr_jisX0201ToUcs2(b);
  *nunits = 1;
  return 1;
}

// Decodes one EUC-JP character at in[i]; returns the bytes it took (0: cut off at the end).
int decodeEucjp(const uint8_t* in, int i, int count, uint16_t* unit) {
  int b = in[i];
  if (b < 0x80) {
    *unit = static_cast<uint16_t>(b);
    return 1;
  }
  if (b == 0x8E) {
    if (i + 1 >= count) return 0;
    *unit = chr_jisX0201ToUcs2(in[i + 1]);
    return 2;
  }
  if (b == 0x8F) {
    if (i + 2 >= count) return 0;
    *unit = lookupJis(1, in[i + 1] - 0x80, in[i + 2] - 0x80);
    return 3;
  }
  if (i + 1 >= count) return 0;
  *unit = lookupJis(0, b - 0x80, in[i + 1] - 0x80);
  return 2;
}

// Decodes one UTF-8 sequence at in[i] without checking continuation bytes. Returns the bytes taken
// (0: cut off at the end) and the sequence's length class in *len (1, 2 or 3; 0 for a byte that starts
// no sequence, which takes one byte).
int decodeUtf8(const uint8_t* in, int i, int count, uint16_t* unit, int* len) {
  int b = in[i];
  if (b < 0x80) {
    *unit = static_cast<uint16_t>(b);
    *len = 1;
    return 1;
  }
  if (b >= 0xC0 && b <= 0xDF) {
    if (i + 1 >= count) return 0;
    *unit = static_cast<uint16_t>((b & 0x1F) * 64 + (in[i + 1] & 0x3F));
    *len = 2;
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    if (i + 2 >= count) return 0;
    *unit = static_cast<uint16_t>((b & 0x0F) * 4096 + (in[i + 1] & 0x3F) * 64 + (in[i + 2] & 0x3F));
    *len = 3;
    return 3;
  }
  *unit = ' ';
  *len = 0;
  return 1;
}

void putSjisFromJis(uint8_t* out, int& n, int jis) {
  int r = jis >> 8, c = jis & 0xFF;
  int lead = ((r - 0x21) >> 1) + 0x81;
  if (lead >= 0xA0) lead += 0x40;
  int trail = (r & 1) ? c + 0x1F : c + 0x7D;
  if (trail >= 0x7F) trail += 1;
  put(out, n, lead);
  put(out, n, trail);
}

// The JIS X 0208 code an encoder writes for a unit: the reverse table's, and for the full-width cent,
// pound and not signs (U+FFE0-U+FFE2, as text typed on PCs carries them) the cells 0x2171, 0x2172 and
// 0x224C, which the decoders read as U+00A2, U+00A3 and U+00AC. 0 when there is none.
int encodeJisX0208(uint16_t u) {
  switch (u) {
    case 0xFFE0: return 0x2171;
    case 0xFFE1: return 0x2172;
    case 0xFFE2: return 0x224C;
    default: return chr_ucs2ToJisX0208(u);
  }
}

void encodeSjis(uint8_t* out, int& n, uint16_t u) {
  if (u < 0x7F || (u >= 0xFF61 && u <= 0xFF9F)) {
    put(out, n, chr_ucs2ToJisX0201(u));
    return;
  }
  int jis = encodeJisX0208(u);
  if (jis) {
    putSjisFromJis(out, n, jis);
  } else if (u >= 0x100) {
    put(out, n, '?');
    put(out, n, '?');
  } else {
    put(out, n, u & 0xFF);
  }
}

// EUC-JP of one unit. `fromTwoByteUtf8` applies the rule of the direct conversion for a two-byte UTF-8
// sequence: JIS X 0212 is not consulted and an unmapped value below 0x100 is written as its low byte.
void encodeEucjp(uint8_t* out, int& n, uint16_t u, bool fromTwoByteUtf8) {
  if (u < 0x7F) {
    put(out, n, u);
    return;
  }
  if (u >= 0xFF61 && u <= 0xFF9F) {
    put(out, n, 0x8E);
    put(out, n, chr_ucs2ToJisX0201(u));
    return;
  }
  int jis = encodeJisX0208(u);
  if (jis) {
    put(out, n, (jis >> 8) + 0x80);
    put(out, n, (jis & 0xFF) + 0x80);
    return;
  }
  if (!fromTwoByteUtf8 && !(u >= 0xA0 && u <= 0xDF)) {
    jis = chr_ucs2ToJisX0212(u);
    if (jis) {
      put(out, n, 0x8F);
      put(out, n, (jis >> 8) + 0x80);
      put(out, n, (jis & 0xFF) + 0x80);
      return;
    }
  }
  if (u == 0xA0) {
    put(out, n, ' ');
  } else if (u >= 0xA1 && u <= 0xDF) {
    put(out, n, 0x8E);
    put(out, n, u);
  } else if (fromTwoByteUtf8 && u < 0x100) {
    put(out, n, u);
  } else {
    put(out, n, '?');
    put(out, n, '?');
  }
}

void encodeUtf8(uint8_t* out, int& n, uint16_t u) {
  if (u < 0x80) {
    put(out, n, u);
  } else if (u < 0x800) {
    put(out, n, 0xC0 | (u >> 6));
    put(out, n, 0x80 | (u & 0x3F));
  } else {
    put(out, n, 0xE0 | (u >> 12));
    put(out, n, 0x80 | ((u >> 6) & 0x3F));
    put(out, n, 0x80 | (u & 0x3F));
  }
}

// One character of ISO-2022-JP text at in[i] in the given mode (0 ASCII, 1 JIS X 0201 Roman, 2 JIS X
// 0208, 3 JIS X 0212); advances i. False when a two-byte character is cut off by the end.
bool readIso2022Char(uint16_t* out, int& n, const uint8_t* in, int& i, int count, int mode) {
  if (mode == 0) {
    put(out, n, in[i++]);
  } else if (mode == 1) {
    put(out, n, chr_jisX0201ToUcs2(in[i++]));
  } else {
    if (i + 1 >= count) return false;
    int code = in[i] * 256 + in[i + 1];
    put(out, n, mode == 2 ? chr_jisX0208ToUcs2(code) : chr_jisX0212ToUcs2(code));
    i += 2;
  }
  return true;
}

bool isText7(int b) { return (b >= 0x07 && b <= 0x0D) || (b >= 0x20 && b <= 0x7E); }

// The Shift_JIS double-byte characters by lead byte and trail byte: row leadRow[lead] (-1 for a byte
// that leads no pair) holds the unit of every trail, "?" where the pair has no character.
struct SjisTable {
  int8_t leadRow[256];
  uint16_t units[47][256];
};

const SjisTable& sjisTable() {
  static const SjisTable table = [] {
    SjisTable t{};
    int row = 0;
    for (int lead = 0; lead < 256; ++lead) {
      t.leadRow[lead] = -1;
      if (!isSjisLead(lead)) continue;
      t.leadRow[lead] = static_cast<int8_t>(row);
      for (int trail = 0; trail < 256; ++trail) t.units[row][trail] = chr_jisX0208ToUcs2(sjisPairToJis(lead, trail));
      ++row;
    }
    return t;
  }();
  return table;
}

// Copies the run of bytes below `limit` (0x7F or 0x80) at the start of in[0..count) as units, 16 at a time
// where SSE2 is there; returns its length.
int copyAsciiRun(uint16_t* out, const uint8_t* in, int count, int limit) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(static_cast<char>(limit - 1));
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= count) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // a byte is in the run when it is at most limit - 1 (unsigned)
    const int inRun = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, top), top));
    if (inRun != 0xFFFF) break;  // the rest one by one: nothing is written past the run
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    i += 16;
  }
#endif
  while (i < count && in[i] < limit) {
    out[i] = in[i];
    ++i;
  }
  return i;
}

// Flags 4 and 8 of a JIS X 0208 row (1-94) as the checks report them.
int rowFlags(int row) {
  if (row == 13 || (row >= 89 && row <= 92)) return 4;
  if ((row >= 9 && row <= 15) || row >= 85) return 8;
  return 0;
}

}  // namespace

uint16_t chr_jisX0201ToUcs2(int byte) {
  if (byte >= 0 && byte < 0x7F) return static_cast<uint16_t>(byte);
  if (byte >= 0xA1 && byte <= 0xDF) return static_cast<uint16_t>(byte + 0xFEC0);
  return kUnknown;
}

uint8_t chr_ucs2ToJisX0201(uint16_t unit) {
  if (unit < 0xFF) return static_cast<uint8_t>(unit);
  if (unit >= 0xFF61 && unit <= 0xFF9F) return static_cast<uint8_t>(unit - 0xFEC0);
  return 0;
}

uint16_t chr_jisX0208ToUcs2(int code) {
  if (code < 0 || code > 0xFFFF) return kUnknown;
  return lookupJis(0, code >> 8, code & 0xFF);
}

uint16_t chr_jisX0212ToUcs2(int code) {
  if (code < 0 || code > 0xFFFF) return kUnknown;
  return lookupJis(1, code >> 8, code & 0xFF);
}

uint16_t chr_ucs2ToJisX0208(uint16_t unit) { return reverseJis(chrUcs2ToJisX0208Rows, unit); }
uint16_t chr_ucs2ToJisX0212(uint16_t unit) { return reverseJis(chrUcs2ToJisX0212Rows, unit); }

int chr_sjisToUcs2(uint16_t* out, const uint8_t* in, int count) {
  if (!out) {
    int n = 0;
    for (int i = 0; i < count;) {
      uint16_t units[2];
      int nunits = 0;
      int took = decodeSjis(in, i, count, true, units, &nunits);
      if (took == 0) break;
      n += nunits;
      i += took;
    }
    return n;
  }
  const SjisTable& table = sjisTable();
  int n = 0;
  int i = 0;
  while (i < count) {
    const int b = in[i];
    if (b < 0x7F) {
      const int run = copyAsciiRun(out + n, in + i, count - i, 0x7F);
      n += run;
      i += run;
    } else if (table.leadRow[b] >= 0) {
      if (i + 1 >= count) break;
      out[n++] = table.units[table.leadRow[b]][in[i + 1]];
      i += 2;
    } else if (b >= 0xF0) {
      out[n++] = kUnknown;
      if (i + 1 < count) {
        out[n++] = kUnknown;
        ++i;
      }
      ++i;
    } else {
      out[n++] = chr_jisX0201ToUcs2(b);
      ++i;
    }
  }
  return n;
}

namespace {

int sjisPiece(uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece) {
  const SjisTable& table = sjisTable();
  int n = 0;
  int i = 0;
  while (i < count) {
    const int b = in[i];
    if (b < 0x7F) {
      const int run = copyAsciiRun(out + n, in + i, count - i, 0x7F);
      n += run;
      i += run;
      continue;
    }
    uint16_t u;
    int took = 1;
    if (table.leadRow[b] >= 0) {
      if (i + 1 >= count) break;
      u = table.units[table.leadRow[b]][in[i + 1]];
      took = 2;
    } else if (b >= 0xF0) {
      if (strict) piece->invalid = true;
      if (strict || i + 1 >= count) break;
      out[n++] = kUnknown;
      u = kUnknown;
      took = 2;
    } else {
      u = chr_jisX0201ToUcs2(b);
    }
    if (strict && u == kUnknown) {
      piece->invalid = true;
      break;
    }
    out[n++] = u;
    i += took;
  }
  piece->used = i;
  return n;
}

int eucjpPiece(uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece) {
  int n = 0;
  int i = 0;
  while (i < count) {
    const int b = in[i];
    if (b < 0x80) {
      const int run = copyAsciiRun(out + n, in + i, count - i, 0x80);
      n += run;
      i += run;
      continue;
    }
    uint16_t u;
    const int took = decodeEucjp(in, i, count, &u);
    if (took == 0) break;
    if (strict && (u == kUnknown || (b == 0x8E && (in[i + 1] < 0xA1 || in[i + 1] > 0xDF)))) {
      piece->invalid = true;
      break;
    }
    out[n++] = u;
    i += took;
  }
  piece->used = i;
  return n;
}

// Whether the UTF-8 sequence of `len` bytes at p is well formed: no overlong form, no surrogate.
bool wellFormedUtf8(const uint8_t* p, int len) {
  if (len == 2) return p[0] >= 0xC2 && (p[1] & 0xC0) == 0x80;
  if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
  if (p[0] == 0xE0) return p[1] >= 0xA0;
  if (p[0] == 0xED) return p[1] <= 0x9F;
  return true;
}

int utf8Piece(uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece) {
  int n = 0;
  int i = 0;
  while (i < count) {
    if (in[i] < 0x80) {
      const int run = copyAsciiRun(out + n, in + i, count - i, 0x80);
      n += run;
      i += run;
      continue;
    }
    const int b = in[i];
    if (b >= 0xE0 && b <= 0xEF && i + 2 < count) {  // the common case of Japanese text, inline
      if (strict && !wellFormedUtf8(in + i, 3)) {
        piece->invalid = true;
        break;
      }
      out[n++] = static_cast<uint16_t>((b & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    uint16_t u;
    int len;
    const int took = decodeUtf8(in, i, count, &u, &len);
    if (took == 0) break;
    if (strict && (len == 0 || !wellFormedUtf8(in + i, len))) {
      piece->invalid = true;
      break;
    }
    out[n++] = u;
    i += took;
  }
  piece->used = i;
  return n;
}

// One ISO-2022-JP character at in[i] in `mode`: the bytes it takes, 0 when cut off by the end, -1 when
// strict and the decoder has no character for it.
int iso2022Char(uint16_t* out, int& n, const uint8_t* in, int i, int count, int mode, bool strict) {
  int k = i, m = 0;
  uint16_t unit;
  if (!readIso2022Char(&unit, m, in, k, count, mode)) return 0;
  // an 8-bit byte has no place in the 7-bit coding; "?" is what the decoder shows for a code it lacks
  if (strict && (in[i] >= 0x80 || (mode == 1 && in[i] == 0x7F) || (mode >= 2 && unit == kUnknown))) return -1;
  out[n++] = unit;
  return k - i;
}

int iso2022jpPiece(uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece) {
  int mode = piece->mode;
  int n = 0;
  int i = 0;
  while (i < count) {
    int at = i;  // the start of what a character needs: a cut-off or bad one leaves it unread
    if (in[i] == 0x1B) {
      if (i + 1 >= count) break;
      if (in[i + 1] != '(' && in[i + 1] != '$') {  // ESC x leaves x
        if (strict) {
          piece->invalid = true;
          break;
        }
        at = i + 1;
      } else {
        const int len = (in[i + 1] == '$' && i + 2 < count && in[i + 2] == '(') ? 3 : 2;
        if (i + len >= count) break;
        const int last = in[i + len];
        if (in[i + 1] == '(' && (last == 'B' || last == 'J')) {
          mode = last == 'B' ? 0 : 1;
          i += len + 1;
          continue;
        }
        if (len == 2 && in[i + 1] == '$' && (last == 'B' || last == '@')) {
          mode = 2;
          i += len + 1;
          continue;
        }
        if (len == 3 && last == 'D') {
          mode = 3;
          i += len + 1;
          continue;
        }
        if (strict) {
          piece->invalid = true;
          break;
        }
        at = i + len;  // ESC ( x, ESC $ x and ESC $ ( x leave x
      }
    }
    const int took = iso2022Char(out, n, in, at, count, mode, strict);
    if (took < 0) piece->invalid = true;
    if (took <= 0) break;
    i = at + took;
  }
  piece->used = i;
  piece->mode = mode;
  return n;
}

}  // namespace

int chr_decodePiece(int code, uint16_t* out, const uint8_t* in, int count, bool strict, chr_Piece* piece) {
  piece->invalid = false;
  piece->used = 0;
  if (count <= 0) return 0;
  switch (code) {
    case CHR_CODE_SJIS: return sjisPiece(out, in, count, strict, piece);
    case CHR_CODE_EUCJP: return eucjpPiece(out, in, count, strict, piece);
    case CHR_CODE_ISO2022JP: return iso2022jpPiece(out, in, count, strict, piece);
    case CHR_CODE_UTF8: return utf8Piece(out, in, count, strict, piece);
    default: return 0;
  }
}

int chr_eucjpToUcs2(uint16_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t unit;
    int took = decodeEucjp(in, i, count, &unit);
    if (took == 0) break;
    put(out, n, unit);
    i += took;
  }
  return n;
}

int chr_iso2022jpToUcs2(uint16_t* out, const uint8_t* in, int count) {
  enum { ASCII, ROMAN, X0208, X0212 } mode = ASCII;
  int n = 0;
  int i = 0;
  while (i < count) {
    if (in[i] == 0x1B) {
      // A recognised escape switches the mode. An unrecognised one is dropped up to the byte that made
      // it so, and that byte is read as a character of the current mode. One cut off by the end ends.
      if (i + 1 >= count) break;
      if (in[i + 1] != '(' && in[i + 1] != '$') {  // ESC x leaves x
        ++i;
        if (!readIso2022Char(out, n, in, i, count, mode)) break;
        continue;
      }
      int len = (in[i + 1] == '$' && i + 2 < count && in[i + 2] == '(') ? 3 : 2;
      if (i + len >= count) break;
      int last = in[i + len];
      if (in[i + 1] == '(' && (last == 'B' || last == 'J')) {
        mode = last == 'B' ? ASCII : ROMAN;
      } else if (len == 2 && in[i + 1] == '$' && (last == 'B' || last == '@')) {
        mode = X0208;
      } else if (len == 3 && last == 'D') {
        mode = X0212;
      } else {
        i += len;  // ESC ( x, ESC $ x and ESC $ ( x leave x
        if (!readIso2022Char(out, n, in, i, count, mode)) break;
        continue;
      }
      i += len + 1;
      continue;
    }
    if (!readIso2022Char(out, n, in, i, count, mode)) break;
  }
  return n;
}

int chr_utf8ToUcs2(uint16_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t unit;
    int len;
    int took = decodeUtf8(in, i, count, &unit, &len);
    if (took == 0) break;
    put(out, n, unit);
    i += took;
  }
  return n;
}

int chr_latin1ToUcs2(uint16_t* out, const uint8_t* in, int count) {
  for (int i = 0; out && i < count; ++i) out[i] = in[i];
  return count > 0 ? count : 0;
}

int chr_ucs2ToSjis(uint8_t* out, const uint16_t* in, int count) {
  int n = 0;
  if (!out) {
    for (int i = 0; i < count; ++i) encodeSjis(out, n, in[i]);
    return n;
  }
  // every unit's bytes, worked out once: below 0x100 one byte, else a pair (a lead never is 0)
  static const std::unique_ptr<uint16_t[]> table = [] {
    std::unique_ptr<uint16_t[]> t(new uint16_t[65536]);
    for (int u = 0; u < 65536; ++u) {
      uint8_t bytes[2];
      int k = 0;
      encodeSjis(bytes, k, static_cast<uint16_t>(u));
      t[u] = static_cast<uint16_t>(k == 1 ? bytes[0] : bytes[0] << 8 | bytes[1]);
    }
    return t;
  }();
  for (int i = 0; i < count; ++i) {
    const uint16_t v = table[in[i]];
    if (v < 0x100) {
      out[n++] = static_cast<uint8_t>(v);
    } else {
      out[n] = static_cast<uint8_t>(v >> 8);
      out[n + 1] = static_cast<uint8_t>(v);
      n += 2;
    }
  }
  return n;
}

int chr_ucs2ToEucjp(uint8_t* out, const uint16_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) encodeEucjp(out, n, in[i], false);
  return n;
}

int chr_ucs2ToIso2022jp(uint8_t* out, const uint16_t* in, int count) {
  enum { ASCII, X0208, X0212 } mode = ASCII;
  int n = 0;
  auto ascii = [&](uint16_t u) {
    if (mode != ASCII) {
      put(out, n, 0x1B);
      put(out, n, '(');
      put(out, n, 'B');
      mode = ASCII;
    }
    put(out, n, chr_ucs2ToJisX0201(u));
  };
  for (int i = 0; i < count; ++i) {
    uint16_t u = in[i];
    int jis = 0;
    // The few signs below U+0100 that JIS X 0208 holds (the degree, plus-minus, multiplication and
    // division signs, section, pilcrow, acute, diaeresis, cent, pound, not) go through it: an 8-bit
    // byte in ASCII mode is not ISO-2022-JP and no decoder would read it back.
    if (u < 0x100 && (u < 0x80 || (jis = chr_ucs2ToJisX0208(u)) == 0)) {
      ascii(u);
    } else if (jis || (jis = encodeJisX0208(u)) != 0) {
      if (mode != X0208) {
        put(out, n, 0x1B);
        put(out, n, '$');
        put(out, n, 'B');
        mode = X0208;
      }
      put(out, n, jis >> 8);
      put(out, n, jis & 0xFF);
    } else if ((jis = chr_ucs2ToJisX0212(u)) != 0) {
      if (mode != X0212) {
        put(out, n, 0x1B);
        put(out, n, '$');
        put(out, n, '(');
        put(out, n, 'D');
        mode = X0212;
      }
      put(out, n, jis >> 8);
      put(out, n, jis & 0xFF);
    } else {
      ascii('?');
      ascii('?');
    }
  }
  return n;
}

int chr_ucs2ToUtf8(uint8_t* out, const uint16_t* in, int count) {
  int n = 0;
  if (!out) {
    for (int i = 0; i < count; ++i) n += in[i] < 0x80 ? 1 : in[i] < 0x800 ? 2 : 3;
    return n;
  }
  for (int i = 0; i < count; ++i) {
    const unsigned u = in[i];
    if (u < 0x80) {
      out[n++] = static_cast<uint8_t>(u);
    } else if (u < 0x800) {
      out[n] = static_cast<uint8_t>(0xC0 | (u >> 6));
      out[n + 1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      n += 2;
    } else {
      out[n] = static_cast<uint8_t>(0xE0 | (u >> 12));
      out[n + 1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
      out[n + 2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      n += 3;
    }
  }
  return n;
}

int chr_ucs2ToAscii(uint8_t* out, const uint16_t* in, int count) {
  for (int i = 0; out && i < count; ++i) out[i] = static_cast<uint8_t>(in[i]);
  return count > 0 ? count : 0;
}

int chr_sjisToUtf8(uint8_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t units[2];
    int nunits = 0;
    int took = decodeSjis(in, i, count, false, units, &nunits);
    if (took == 0) break;
    encodeUtf8(out, n, units[0]);
    i += took;
  }
  return n;
}

int chr_eucjpToUtf8(uint8_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t unit;
    int took = decodeEucjp(in, i, count, &unit);
    if (took == 0) break;
    encodeUtf8(out, n, unit);
    i += took;
  }
  return n;
}

int chr_utf8ToSjis(uint8_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t unit;
    int len;
    int took = decodeUtf8(in, i, count, &unit, &len);
    if (took == 0 || len == 0) break;
    encodeSjis(out, n, unit);
    i += took;
  }
  return n;
}

int chr_utf8ToEucjp(uint8_t* out, const uint8_t* in, int count) {
  int n = 0;
  for (int i = 0; i < count;) {
    uint16_t unit;
    int len;
    int took = decodeUtf8(in, i, count, &unit, &len);
    if (took == 0 || len == 0) break;
    encodeEucjp(out, n, unit, len == 2);
    i += took;
  }
  return n;
}

int chr_utf8FitLength(const char* text, int limit) {
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  int fit = 0;
  if (!s) return 0;
  while (s[fit]) {
    int len = (s[fit] >= 0xC0 && s[fit] <= 0xDF) ? 2 : (s[fit] >= 0xE0 && s[fit] <= 0xEF) ? 3 : 1;
    // A character cut off by the terminator is not whole: stop before it rather than read past the end.
    for (int k = 1; k < len; ++k) {
      if (!s[fit + k]) return fit;
    }
    if (fit + len > limit) break;
    fit += len;
  }
  return fit;
}

bool chr_checkUtf8(const uint8_t* in, int count) {
  int sequences = 0;
  for (int i = 0; i < count;) {
    int b = in[i];
    int more = b < 0x80 ? 0 : (b >= 0xC0 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : -1;
    if (more < 0) return false;
    for (int k = 1; k <= more; ++k) {
      if (i + k >= count || in[i + k] < 0x80 || in[i + k] > 0xBF) return false;
    }
    i += more + 1;
    if (more > 0 && ++sequences >= 5) return true;
  }
  return false;
}

int chr_scanMarkers(const uint8_t* in, int count) {
  bool eightBit = false;
  for (int i = 0; i < count; ++i) {
    int b = in[i];
    if (b == 0x1B) {
      eightBit = true;
      if (i + 2 < count) {
        int a = in[i + 1], c = in[i + 2];
        if ((a == '$' && (c == '@' || c == 'B')) || (a == '(' && (c == 'B' || c == 'I' || c == 'J'))) {
          return CHR_DOC_ISO2022JP;
        }
      }
    } else if ((b >= 0x80 && b <= 0x8D) || (b >= 0x90 && b <= 0xA0)) {
      return CHR_DOC_SJIS;
    } else if (b == 0xFE) {
      return CHR_DOC_EUCJP;
    } else if (b == 0x8E || b == 0x8F || (b >= 0xA1 && b <= 0xFD)) {
      eightBit = true;
    }
  }
  return eightBit ? CHR_DOC_UNDECIDED : CHR_DOC_ASCII;
}

int chr_checkSjis(const uint8_t* in, int count) {
  int flags = 0;
  for (int i = 0; i < count; ++i) {
    int b = in[i];
    if (isText7(b)) continue;
    if (b >= 0xA1 && b <= 0xDF) {
      flags |= 2;
    } else if (isSjisLead(b)) {
      if (i + 1 >= count) break;  // a character cut off by the end of what was read
      int t = in[++i];
      if (t < 0x40 || t == 0x7F || t > 0xFC) return CHR_NOT_THIS_CODING;
      flags |= 1 | rowFlags((sjisPairToJis(b, t) >> 8) - 0x20);
    } else {
      return CHR_NOT_THIS_CODING;
    }
  }
  return flags;
}

int chr_checkEucjp(const uint8_t* in, int count) {
  int flags = 0;
  for (int i = 0; i < count; ++i) {
    int b = in[i];
    if (isText7(b)) continue;
    if (b != 0x8E && !(b >= 0xA1 && b <= 0xFE)) return CHR_NOT_THIS_CODING;
    if (i + 1 >= count) break;
    int t = in[++i];
    if (t < 0xA1 || t > 0xFE) return CHR_NOT_THIS_CODING;
    flags |= b == 0x8E ? 2 : 1 | rowFlags(b - 0xA0);
  }
  return flags;
}

int chr_checkIso2022jp(const uint8_t* in, int count) {
  enum { SINGLE, KANA, DOUBLE } mode = SINGLE;
  int flags = 0;
  for (int i = 0; i < count; ++i) {
    int b = in[i];
    if (b == 0x1B) {
      if (i + 2 >= count) return CHR_NOT_THIS_CODING;
      int a = in[i + 1], c = in[i + 2];
      if (a == '(' && (c == 'B' || c == 'J')) {
        mode = SINGLE;
      } else if (a == '(' && c == 'I') {
        mode = KANA;
        flags |= 2;
      } else if (a == '$' && (c == '@' || c == 'B')) {
        mode = DOUBLE;
        flags |= 1;
      } else if (a == '$' && c == '(' && i + 3 < count && in[i + 3] == 'D') {
        mode = DOUBLE;
        flags |= 1;
        ++i;
      } else {
        return CHR_NOT_THIS_CODING;
      }
      i += 2;
    } else if (b == '\r' || b == '\n') {
      continue;
    } else if (mode == SINGLE) {
      if (b >= 0x80) return CHR_NOT_THIS_CODING;
    } else if (mode == KANA) {
      if (b < 0x21 || b > 0x5F) return CHR_NOT_THIS_CODING;
    } else {
      if (b < 0x21 || b > 0x7E || i + 1 >= count || in[i + 1] < 0x21 || in[i + 1] > 0x7E) return CHR_NOT_THIS_CODING;
      flags |= rowFlags(b - 0x20);
      ++i;
    }
  }
  return flags;
}

int chr_isSevenBit(const uint8_t* in, int count) {
  for (int i = 0; i < count; ++i) {
    if (!isText7(in[i])) return CHR_NOT_THIS_CODING;
  }
  return 0;
}

int chr_detect(const uint8_t* in, int count) {
  if (chr_checkUtf8(in, count)) return CHR_DOC_UTF8;
  int marked = chr_scanMarkers(in, count);
  if (marked != CHR_DOC_UNDECIDED) return marked;
  int sjis = chr_checkSjis(in, count);
  int eucjp = chr_checkEucjp(in, count);
  if (sjis < 0) return eucjp >= 0 ? CHR_DOC_EUCJP : CHR_DOC_SJIS;
  if (eucjp < 0) return CHR_DOC_SJIS;
  if (!(sjis & 1)) return CHR_DOC_EUCJP;
  return CHR_DOC_UNDECIDED;
}

char* chr_base64Encode(const char* text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const size_t n = strlen(text);
  char* out = static_cast<char*>(E_malloc(nullptr, 4 * ((n + 2) / 3) + 1));
  if (!out) return nullptr;
  const auto* in = reinterpret_cast<const uint8_t*>(text);
  size_t o = 0;
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t v = in[i] << 16 | (i + 1 < n ? in[i + 1] << 8 : 0) | (i + 2 < n ? in[i + 2] : 0);
    out[o++] = kAlphabet[v >> 18];
    out[o++] = kAlphabet[(v >> 12) & 63];
    out[o++] = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    out[o++] = i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  out[o] = 0;
  return out;
}
