// Helpers of the browser's character-set tests: byte and unit strings, and glibc's iconv(3) as the
// reference converter.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace charset_test {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<uint16_t>;

inline Bytes B(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }
inline Units U(std::initializer_list<int> v) { return Units(v.begin(), v.end()); }
inline Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Converts with iconv; false when iconv refuses (an unmapped or malformed input).
inline bool Iconv(const char* to, const char* from, const Bytes& in, Bytes* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no " << from << " -> " << to;
    return false;
  }
  Bytes src = in;
  out->assign(in.size() * 4 + 16, 0);
  char* ip = reinterpret_cast<char*>(src.data());
  char* op = reinterpret_cast<char*>(out->data());
  size_t il = src.size(), ol = out->size();
  bool ok =
      iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && iconv(cd, nullptr, nullptr, &op, &ol) != size_t(-1);
  iconv_close(cd);
  out->resize(out->size() - ol);
  return ok;
}

// A UTF-8 text in another character set, through iconv (the text must have a form there).
inline Bytes Encode(const char* charset, const std::string& utf8) {
  Bytes out;
  EXPECT_TRUE(Iconv(charset, "UTF-8", B(utf8), &out)) << utf8 << " has no " << charset << " form";
  return out;
}

// The UCS-2 units of a UTF-8 text (BMP only).
inline Units Ucs2(const std::string& utf8) {
  Bytes le;
  EXPECT_TRUE(Iconv("UCS-2LE", "UTF-8", B(utf8), &le));
  Units u;
  for (size_t i = 0; i + 1 < le.size(); i += 2) u.push_back(static_cast<uint16_t>(le[i] | le[i + 1] << 8));
  return u;
}

// Runs a decoder twice, counting and then into a buffer of exactly the counted size (the sanitizer
// build reports any write past it), and checks that both passes agree.
template <typename Out, typename In>
std::vector<Out> Convert(int (*fn)(Out*, const In*, int), const std::vector<In>& in) {
  const In* src = in.empty() ? nullptr : in.data();
  int n = fn(nullptr, src, static_cast<int>(in.size()));
  std::vector<Out> out(static_cast<size_t>(n));
  int m = fn(out.empty() ? nullptr : out.data(), src, static_cast<int>(in.size()));
  EXPECT_EQ(n, m) << "counting and converting disagree";
  if (out.empty()) {
    // a zero count must also mean nothing written: give a real one-element buffer to be sure
    Out guard[1] = {Out(0x5A)};
    EXPECT_EQ(0, fn(guard, src, static_cast<int>(in.size())));
    EXPECT_EQ(Out(0x5A), guard[0]);
  }
  return out;
}

}  // namespace charset_test
