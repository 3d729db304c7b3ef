// Game texts are Shift-JIS (CP932) at run time: tests write their expected texts in UTF-8 and convert
// them here. A text that cannot be converted fails the test that asked.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace quj_test {

inline std::string Sjis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert UTF-8 to CP932";
    return {};
  }
  std::string in = utf8, out(utf8.size() * 2 + 4, '\0');  // CP932 takes at most two bytes a character
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (done == size_t(-1) || srcLeft != 0) ADD_FAILURE() << "no Shift-JIS form for \"" << utf8 << "\"";
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace quj_test
