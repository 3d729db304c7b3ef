// Every converter of the browser's character-set library over one input: counted first, then run into a
// heap buffer of exactly the counted size (the sanitizer build reports a write past it or a read past
// the input), with the documented bounds on the output checked. Shared by the fuzz target and the
// random-input test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/host/base/ChrConvert.h"

namespace charset_test {

// Runs one conversion of `count` input elements (copied to a buffer of exactly that size); returns a
// fault description, empty when the counting and the converting pass agree and stay within `bound`.
template <typename Out, typename In>
std::string CheckConversion(const char* name, int (*fn)(Out*, const In*, int), const In* data, int count, long bound) {
  std::unique_ptr<In[]> in(new In[count > 0 ? count : 1]);
  if (count > 0) std::memcpy(in.get(), data, sizeof(In) * static_cast<size_t>(count));
  int n = fn(nullptr, in.get(), count);
  if (n < 0 || n > bound) return std::string(name) + ": count " + std::to_string(n) + " beyond its bound";
  std::unique_ptr<Out[]> out(new Out[n > 0 ? n : 1]);
  int m = fn(out.get(), in.get(), count);
  if (m != n) return std::string(name) + ": wrote " + std::to_string(m) + " after counting " + std::to_string(n);
  return {};
}

inline std::string ExerciseConverters(const uint8_t* data, size_t size) {
  const int count = static_cast<int>(size);
  const long c = count;
  struct Decoder {
    const char* name;
    int (*fn)(uint16_t*, const uint8_t*, int);
  };
  for (const Decoder& d :
       {Decoder{"sjis", chr_sjisToUcs2}, Decoder{"eucjp", chr_eucjpToUcs2}, Decoder{"iso2022jp", chr_iso2022jpToUcs2},
        Decoder{"utf8", chr_utf8ToUcs2}, Decoder{"latin1", chr_latin1ToUcs2}}) {
    std::string fault = CheckConversion(d.name, d.fn, data, count, c);
    if (!fault.empty()) return fault;
  }
  struct Direct {
    const char* name;
    int (*fn)(uint8_t*, const uint8_t*, int);
    long bound;
  };
  for (const Direct& d : {Direct{"sjis->utf8", chr_sjisToUtf8, 3 * c}, Direct{"eucjp->utf8", chr_eucjpToUtf8, 3 * c},
                          Direct{"utf8->sjis", chr_utf8ToSjis, c}, Direct{"utf8->eucjp", chr_utf8ToEucjp, 2 * c}}) {
    std::string fault = CheckConversion(d.name, d.fn, data, count, d.bound);
    if (!fault.empty()) return fault;
  }
  std::vector<uint16_t> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  const int nunits = static_cast<int>(units.size());
  const long u = nunits;
  struct Encoder {
    const char* name;
    int (*fn)(uint8_t*, const uint16_t*, int);
    long bound;
  };
  for (const Encoder& e : {Encoder{"->sjis", chr_ucs2ToSjis, 2 * u}, Encoder{"->eucjp", chr_ucs2ToEucjp, 3 * u},
                           Encoder{"->iso2022jp", chr_ucs2ToIso2022jp, 6 * u}, Encoder{"->utf8", chr_ucs2ToUtf8, 3 * u},
                           Encoder{"->ascii", chr_ucs2ToAscii, u}}) {
    std::string fault = CheckConversion(e.name, e.fn, units.data(), nunits, e.bound);
    if (!fault.empty()) return fault;
  }

  std::unique_ptr<uint8_t[]> exact(new uint8_t[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(exact.get(), data, size);
  int code = chr_detect(exact.get(), count);
  if (code < CHR_DOC_ASCII || code > CHR_DOC_UTF8) return "detect: " + std::to_string(code);
  for (int (*check)(const uint8_t*, int) : {chr_checkSjis, chr_checkEucjp, chr_checkIso2022jp}) {
    int flags = check(exact.get(), count);
    if (flags < -1 || flags > 15) return "check flags " + std::to_string(flags);
  }
  chr_isSevenBit(exact.get(), count);

  std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
  const int limit = count / 2;
  const int fit = chr_utf8FitLength(text.c_str(), limit);
  if (fit < 0 || fit > limit || fit > static_cast<int>(std::strlen(text.c_str()))) {
    return "fit length " + std::to_string(fit);
  }
  return {};
}

// Decoding in pieces (chr_decodePiece) against decoding the whole input: the input handed over `step`
// bytes at a time, what a piece leaves (a character cut by its end) handed on with the next, and at the
// end what is left decoded as the whole-input decoder ends (ISO-2022-JP drops it), gives the whole
// decode; strictly, the pieces stop at a bad character whose bytes the whole decode before it agrees
// with. Empty when they agree.
inline std::string ExercisePieces(const uint8_t* data, size_t size, int step) {
  struct Set {
    const char* name;
    int code;
    int (*whole)(uint16_t*, const uint8_t*, int);
  };
  const Set sets[] = {{"sjis", CHR_CODE_SJIS, chr_sjisToUcs2},
                      {"eucjp", CHR_CODE_EUCJP, chr_eucjpToUcs2},
                      {"iso2022jp", CHR_CODE_ISO2022JP, chr_iso2022jpToUcs2},
                      {"utf8", CHR_CODE_UTF8, chr_utf8ToUcs2}};
  auto decodeWhole = [](const Set& s, const uint8_t* p, size_t n) {
    std::vector<uint16_t> v(n + 1);
    v.resize(static_cast<size_t>(s.whole(v.data(), p, static_cast<int>(n))));
    return v;
  };
  for (const Set& s : sets) {
    for (bool strict : {false, true}) {
      std::vector<uint8_t> pending;
      std::vector<uint16_t> units;
      chr_Piece piece;
      size_t at = 0, consumed = 0;
      bool stopped = false;
      while (at < size && !stopped) {
        const size_t take = std::min(size - at, static_cast<size_t>(step));
        pending.insert(pending.end(), data + at, data + at + take);
        at += take;
        std::unique_ptr<uint16_t[]> out(new uint16_t[pending.size()]);  // one unit a byte at most
        const int n =
            chr_decodePiece(s.code, out.get(), pending.data(), static_cast<int>(pending.size()), strict, &piece);
        if (piece.used < 0 || piece.used > static_cast<int>(pending.size()) || n > piece.used + 1)
          return std::string(s.name) + ": piece used " + std::to_string(piece.used) + " gave " + std::to_string(n);
        units.insert(units.end(), out.get(), out.get() + n);
        consumed += static_cast<size_t>(piece.used);
        pending.erase(pending.begin(), pending.begin() + piece.used);
        stopped = piece.invalid;
      }
      if (stopped) {
        if (!strict) return std::string(s.name) + ": a piece was called invalid without strict";
        if (decodeWhole(s, data, consumed) != units)
          return std::string(s.name) + ": strict pieces before the bad character at " + std::to_string(consumed) +
                 " differ from the whole decode";
        continue;
      }
      if (!strict && !pending.empty() && s.code != CHR_CODE_ISO2022JP) {
        const std::vector<uint16_t> tail = decodeWhole(s, pending.data(), pending.size());
        units.insert(units.end(), tail.begin(), tail.end());
      }
      if (!strict && units != decodeWhole(s, data, size))
        return std::string(s.name) + ": pieces of " + std::to_string(step) + " differ from the whole decode";
      if (strict && decodeWhole(s, data, consumed) != units)
        return std::string(s.name) + ": strict pieces differ from the whole decode";
    }
  }
  return {};
}

}  // namespace charset_test
