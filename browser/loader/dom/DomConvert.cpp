// DOM text to and from the byte strings of the rest of the browser, joining, and comparisons with ASCII
// letters folded (how HTML names match).
#include <climits>
#include <cstring>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// Converts DOM text to 0-ended byte strings and back, joins two texts and compares texts without
// regard to ASCII case. The outgoing conversions all run through ToBytes, which sizes the block
// from a worst-case byte count per unit and hands it to a converter; dom_strToCharset only picks
// among them. The comparisons fold both sides unit by unit, and the equality tests check the
// lengths before they ask for an order. No state is kept between calls: each result is a fresh
// block that the caller frees.
dom_String Empty() { return {0, 0, nullptr}; }

// The longest text a conversion takes: every block size below stays within an int.
constexpr uint32_t kMaxUnits = (INT_MAX - 8) / 6;

// Only a to z change (0x61 becomes 0x41), so accented and full-width letters match only
// themselves.
uint16_t Fold(uint16_t unit) { return unit >= 0x61 && unit <= 0x7A ? static_cast<uint16_t>(unit - 0x20) : unit; }

// A block of perUnit x length + extra bytes filled by the converter and ended with a 0 byte.
char* ToBytes(const dom_String* s, size_t perUnit, size_t extra, int (*convert)(uint8_t*, const uint16_t*, int)) {
  // A null or empty text still yields a block holding just the 0 byte, so a null result means the
  // text was too long or memory ran out.
  uint32_t length = s ? s->length : 0;
  if (length > kMaxUnits) return nullptr;
  auto* out = static_cast<uint8_t*>(E_malloc(nullptr, perUnit * length + extra));
  if (!out) return nullptr;
  int n = length ? convert(out, s->data, static_cast<int>(length)) : 0;
  // The converter may fill at most perUnit x length + extra - 1 bytes, as the 0 byte needs the
  // last one. A negative count gives an empty string, not a failure.
  out[n < 0 ? 0 : n] = 0;
  return reinterpret_cast<char*>(out);
}

}  // namespace

dom_String dom_strFromUTF8(const char* bytes) {
  if (!bytes || !*bytes) return Empty();
  size_t length = std::strlen(bytes);
  if (length > kMaxUnits) return Empty();
  // UTF-8 never yields more units than it has bytes, so one unit per byte is enough.
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, 2 * length + 2));
  if (!units) return Empty();
  int n = chr_utf8ToUcs2(units, reinterpret_cast<const uint8_t*>(bytes), static_cast<int>(length));
  if (n <= 0) {
    E_free(nullptr, units);
    return Empty();
  }
  return {static_cast<uint32_t>(n), static_cast<uint32_t>(n), units};
}

dom_String dom_strFromASCII(const char* bytes) {
  if (!bytes || !*bytes) return Empty();
  size_t length = std::strlen(bytes);
  if (length > kMaxUnits) return Empty();
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, 2 * length));
  if (!units) return Empty();
  // The mask drops the top bit: byte 0xE1 becomes 0x61.
  for (size_t i = 0; i < length; ++i) units[i] = static_cast<uint8_t>(bytes[i]) & 0x7F;
  return {static_cast<uint32_t>(length), static_cast<uint32_t>(length), units};
}

// out must be neither a nor b, because it is emptied before they are read. Units it already held
// are not freed.
void dom_strConcat(dom_String* out, const dom_String* a, const dom_String* b) {
  if (!out) return;
  *out = Empty();
  // The lengths are added in 64 bits so that the sum cannot wrap before it is checked against the
  // limit.
  uint64_t aLength = a ? a->length : 0;
  uint64_t bLength = b ? b->length : 0;
  uint64_t total = aLength + bLength;
  if (!total || total > kMaxUnits) return;
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, 2 * total));
  if (!units) return;
  if (aLength) std::memcpy(units, a->data, 2 * aLength);
  if (bLength) std::memcpy(units + aLength, b->data, 2 * bLength);
  *out = {static_cast<uint32_t>(total), static_cast<uint32_t>(total), units};
}

// The string is emptied after the free, so a second call on it does nothing; other copies of the
// struct still hold the old pointer.
void dom_freeString(dom_String* s) {
  if (!s || !s->data) return;
  E_free(nullptr, s->data);
  *s = Empty();
}

uint32_t dom_strLength(const dom_String* s) { return s ? s->length : 0; }

char* dom_strToUTF8(const dom_String* s) { return ToBytes(s, 3, 1, chr_ucs2ToUtf8); }
// Six bytes per unit leave room for escape sequences between character sets, and the extra four
// for a closing escape and the 0 byte.
char* dom_strToISO2022JP(const dom_String* s) { return ToBytes(s, 6, 4, chr_ucs2ToIso2022jp); }
char* dom_strToShiftJIS(const dom_String* s) { return ToBytes(s, 2, 1, chr_ucs2ToSjis); }
char* dom_strToEUCJP(const dom_String* s) { return ToBytes(s, 3, 1, chr_ucs2ToEucjp); }
char* dom_strToBytes(const dom_String* s) { return ToBytes(s, 2, 1, chr_ucs2ToAscii); }

char* dom_strToCharset(const dom_String* s, int selector) {
  switch (selector) {
    case 1: return dom_strToISO2022JP(s);
    case 2: return dom_strToShiftJIS(s);
    case 3: return dom_strToEUCJP(s);
    case 5: return dom_strToUTF8(s);
    default: return dom_strToBytes(s);
  }
}

// "LI" against "link" agrees on both shared units, so the shorter one sorts first and the result
// is -1.
int dom_strcaseorder(const dom_String* a, const dom_String* b) {
  uint32_t aLength = a ? a->length : 0;
  uint32_t bLength = b ? b->length : 0;
  uint32_t n = aLength < bLength ? aLength : bLength;
  for (uint32_t i = 0; i < n; ++i) {
    int x = Fold(a->data[i]);
    int y = Fold(b->data[i]);
    if (x != y) return x - y;
  }
  if (aLength == bLength) return 0;
  return aLength > bLength ? 1 : -1;
}

// Not fit for sorting: "ab" against "b" gives 1 by length alone, while dom_strcaseorder gives -1.
int dom_strcasecmp(const dom_String* a, const dom_String* b) {
  if ((a ? a->length : 0) != (b ? b->length : 0)) return 1;
  return dom_strcaseorder(a, b);
}

int dom_strcasecmpC(const dom_String* s, const char* c) {
  uint32_t sLength = s ? s->length : 0;
  size_t cLength = c ? std::strlen(c) : 0;
  size_t n = sLength < cLength ? sLength : cLength;
  for (size_t i = 0; i < n; ++i) {
    int x = Fold(s->data[i]);
    // The cast keeps bytes above 0x7F positive where char is signed, so they compare as units 0x80
    // to 0xFF.
    int y = Fold(static_cast<uint8_t>(c[i]));
    if (x != y) return x - y;
  }
  if (cLength == sLength) return 0;
  return cLength < sLength ? 1 : -1;
}

int dom_strcaseeqC(const dom_String* s, const char* c) {
  if ((s ? s->length : 0) != (c ? std::strlen(c) : 0)) return 1;
  return dom_strcasecmpC(s, c);
}
