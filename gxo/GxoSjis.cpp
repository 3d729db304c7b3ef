/*
 * Converts text between Shift-JIS, UCS-2 and UTF-8. The Shift-JIS directions look each code up in
 * two arrays filled from the pair table on first use, while UTF-8 is worked out by shifting bits.
 * The string functions read one character at a time, check that it fits together with any
 * terminator they write, and then store it byte by byte.
 */
#include "gxo/GxoSjis.h"

#include <cstddef>

#include "gxo/GxoDebug.h"
#include "gxo/GxoSjisTable.h"

namespace {

// Both directions of the table as direct indexes over the 16-bit codes; 0 = not in the table (no pair
// holds a code 0). Where several pairs share a code, the first pair's partner is kept, as a search
// from the first pair finds it.
struct SjisIndex {
  uint16_t toUcs2[0x10000];
  uint16_t toSjis[0x10000];
  SjisIndex() : toUcs2(), toSjis() {
    // Running from the last pair down lets an earlier pair overwrite a later one. The closing pair
    // of zeros lies outside the count.
    for (int i = kGxoSjisPairCount - 1; i >= 0; --i) {
      const GxoSjisPair& p = GxoSjisUcs2Table[i];
      if (p.sjis <= 0xFFFF) toUcs2[p.sjis] = uint16_t(p.ucs2);
      if (p.ucs2 <= 0xFFFF) toSjis[p.ucs2] = uint16_t(p.sjis);
    }
  }
};

const SjisIndex& Index() {
  // The two arrays take 256 KB, so they live on the heap rather than on a thread's small stack.
  static const SjisIndex* index = new SjisIndex;  // built once, kept for the program's life
  return *index;
}

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Joining single bytes works at odd addresses and does not depend on the host's byte order.
uint32_t UnitAt(const void* text, int32_t i) {
  const uint8_t* p = static_cast<const uint8_t*>(text) + 2 * i;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

void PutUnit(void* text, int32_t byteOffset, uint32_t unit) {
  uint8_t* p = static_cast<uint8_t*>(text) + byteOffset;
  p[0] = uint8_t(unit);
  p[1] = uint8_t(unit >> 8);
}

}  // namespace

uint32_t GxoSjisToUcs2(uint32_t sjis) {
  if (sjis == 10) return 10;
  const uint32_t ucs2 = sjis <= 0xFFFF ? Index().toUcs2[sjis] : 0;
  if (ucs2 == 0) GxoPrintf("Not Found SjisToUcs2:%x\n", sjis);
  return ucs2;
}

uint32_t GxoSjisFindUcs2(uint32_t sjis) { return sjis <= 0xFFFF ? Index().toUcs2[sjis] : 0; }

uint32_t GxoUcs2ToSjis(uint32_t ucs2) {
  const uint32_t sjis = ucs2 <= 0xFFFF ? Index().toSjis[ucs2] : 0;
  if (sjis == 0) GxoPrintf("Not Found Ucs2ToSjis:%x\n", ucs2);
  return sjis;
}

int32_t GxoSjisToUcs2String(void* out, const char* sjis, int32_t outSize) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(sjis);
  int32_t n = 0;
  for (size_t i = 0; in[i] != 0 && n + 2 <= outSize; ++i) {
    uint32_t code = in[i];
    if (IsLeadByte(in[i])) {
      if (in[i + 1] == 0) break;  // a lead byte cut off by the end of the text
      // Bytes 0x81 0x5F form 0x815F, which the table maps to U+005C. The trail is consumed here,
      // so it is never taken for a character of its own.
      code = code << 8 | in[++i];
    }
    PutUnit(out, n, GxoSjisToUcs2(code));
    n += 2;
  }
  return n;
}

int32_t GxoUcs2ToSjisString(char* out, const void* ucs2, int32_t bytes, int32_t outSize) {
  if (outSize <= 0) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < bytes / 2; ++i) {
    const uint32_t code = GxoUcs2ToSjis(UnitAt(ucs2, i));
    const int32_t len = code > 0xFF ? 2 : 1;
    // The extra byte is kept for the NUL: an outSize of 3 holds one two-byte character.
    if (n + len + 1 > outSize) break;
    if (len == 2) out[n++] = char(code >> 8);
    out[n++] = char(code);
  }
  out[n] = 0;
  return n;
}

int32_t GxoUcs2ToUtf8(char* out, const void* ucs2, int32_t bytes, int32_t outSize) {
  if (outSize <= 0) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < bytes / 2; ++i) {
    const uint32_t c = UnitAt(ucs2, i);
    // Each unit is encoded alone. U+3042 takes three bytes: E3 81 82.
    const int32_t len = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (n + len + 1 > outSize) break;
    if (len == 1) {
      out[n++] = char(c);
    } else if (len == 2) {
      out[n++] = char(0xC0 | c >> 6);
      out[n++] = char(0x80 | (c & 0x3F));
    } else {
      out[n++] = char(0xE0 | c >> 12);
      out[n++] = char(0x80 | ((c >> 6) & 0x3F));
      out[n++] = char(0x80 | (c & 0x3F));
    }
  }
  out[n] = 0;
  return n;
}

int32_t GxoUtf8ToUcs2(void* out, const char* utf8, int32_t outSize) {
  if (outSize < 2) return 0;
  const uint8_t* in = reinterpret_cast<const uint8_t*>(utf8);
  int32_t n = 0;
  // Four bytes cover this unit and the terminator, so an outSize of 6 holds two characters and
  // returns 5.
  for (size_t i = 0; in[i] != 0 && n + 4 <= outSize;) {
    const uint8_t b = in[i];
    uint32_t code;
    if (b < 0x80) {
      code = b;
      i += 1;
    } else if (b >= 0xE0) {
      // Tested in this order, the second byte stops the check before anything past the NUL is
      // read.
      if (in[i + 1] == 0 || in[i + 2] == 0) break;
      code = (b & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
      i += 3;
    } else {
      if (in[i + 1] == 0) break;
      code = (b & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
      i += 2;
    }
    PutUnit(out, n, code);
    n += 2;
  }
  PutUnit(out, n, 0);
  return n + 1;
}
