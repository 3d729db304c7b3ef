// NUL-terminated UTF-16 strings (16-bit units, no surrogate handling) in which the browser's style code
// keeps property names, selectors and values: the usual string operations carried over to 16-bit units.
// Copies come from the default pool (E_malloc) and are freed by the caller with E_free.
#pragma once

#include <cstdint>

typedef uint16_t* wstr_t;

int wstr_len(const uint16_t* s);
// Copies src with its 0; returns dst.
uint16_t* wstr_cpy(uint16_t* dst, const uint16_t* src);
// Copies until n units are copied or a 0 has been copied: no padding, and no 0 when n runs out first.
uint16_t* wstr_ncpy(uint16_t* dst, const uint16_t* src, int n);
// The difference of the first differing pair (or of the pair at a's 0) as a signed 16-bit number, so
// units more than 0x7FFF apart compare the other way round.
int wstr_cmp(const uint16_t* a, const uint16_t* b);
int wstr_ncmp(const uint16_t* a, const uint16_t* b, int n);  // 0 when n is 0
// Compares with A-Z folded to a-z; at a 0 of either string, a's unit minus b's unit.
int wstr_casecmp(const uint16_t* a, const uint16_t* b);
int wstr_ncasecmp(const uint16_t* a, const uint16_t* b, int n);
uint16_t* wstr_dup(const uint16_t* s);  // null when out of memory
// A new block of n + 1 units holding wstr_ncpy(block, s, n) and a 0 at unit n; null when out of memory.
uint16_t* wstr_ndup(const uint16_t* s, int n);
// The first occurrence of needle in haystack; haystack itself for an empty needle; null when none.
const uint16_t* wstr_str(const uint16_t* haystack, const uint16_t* needle);
