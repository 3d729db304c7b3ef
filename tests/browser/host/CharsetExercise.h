// Every converter of the browser's character-set library over one input: counted first, then run into a
// heap buffer of exactly the counted size (the sanitizer build reports a write past it or a read past
// the input), with the documented bounds on the output checked. Shared by the fuzz target and the
// random-input test.
#pragma once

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

}  // namespace charset_test
