// UTF-16 string helpers (see Wstr.h).
#include "browser/host/base/Wstr.h"

#include "browser/host/os/EMem.h"

namespace {

// Returns an int so that differences of folded units keep their sign.
int fold(uint16_t u) { return (u >= 'A' && u <= 'Z') ? u + 0x20 : u; }

}  // namespace

int wstr_len(const uint16_t* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

uint16_t* wstr_cpy(uint16_t* dst, const uint16_t* src) {
  int i = 0;
  while ((dst[i] = src[i]) != 0) ++i;
  return dst;
}

uint16_t* wstr_ncpy(uint16_t* dst, const uint16_t* src, int n) {
  for (int i = 0; i < n; ++i) {
    if ((dst[i] = src[i]) == 0) break;
  }
  return dst;
}

int wstr_ncmp(const uint16_t* a, const uint16_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Testing a's 0 is enough, since a 0 in b alone is already a difference. 0x9000 against 0x0041
    // gives 0x8FBF, which is negative as 16 bits.
    if (a[i] != b[i] || a[i] == 0) return static_cast<int16_t>(static_cast<uint16_t>(a[i] - b[i]));
  }
  return 0;
}

int wstr_cmp(const uint16_t* a, const uint16_t* b) {
  for (int i = 0;; ++i) {
    if (a[i] != b[i] || a[i] == 0) return static_cast<int16_t>(static_cast<uint16_t>(a[i] - b[i]));
  }
}

int wstr_ncasecmp(const uint16_t* a, const uint16_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    // The units are not folded here: an ended string against "A" gives -65, not -97.
    if (a[i] == 0 || b[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return fold(a[i]) - fold(b[i]);
  }
  return 0;
}

int wstr_casecmp(const uint16_t* a, const uint16_t* b) {
  for (int i = 0;; ++i) {
    if (a[i] == 0 || b[i] == 0) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return fold(a[i]) - fold(b[i]);
  }
}

uint16_t* wstr_dup(const uint16_t* s) {
  // Two bytes for each unit and two for the 0.
  auto* copy = static_cast<uint16_t*>(E_malloc(nullptr, 2 * static_cast<size_t>(wstr_len(s)) + 2));
  return copy ? wstr_cpy(copy, s) : nullptr;
}

uint16_t* wstr_ndup(const uint16_t* s, int n) {
  if (n < 0) return nullptr;
  auto* copy = static_cast<uint16_t*>(E_malloc(nullptr, 2 * static_cast<size_t>(n) + 2));
  if (!copy) return nullptr;
  wstr_ncpy(copy, s, n);
  // wstr_ncpy writes no 0 when `s` has n or more units: "abc" with n = 2 needs this one to become
  // "ab". When `s` is shorter, the units between its 0 and this one stay unset.
  copy[n] = 0;
  return copy;
}

const uint16_t* wstr_str(const uint16_t* haystack, const uint16_t* needle) {
  const int nl = wstr_len(needle);
  if (nl == 0) return haystack;
  const int hl = wstr_len(haystack);
  // A needle longer than the haystack makes the bound negative, so the loop does not run and the
  // answer is null.
  for (int p = 0; p <= hl - nl; ++p) {
    if (wstr_ncmp(haystack + p, needle, nl) == 0) return haystack + p;
  }
  return nullptr;
}
