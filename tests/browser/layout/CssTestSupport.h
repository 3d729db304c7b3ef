// Helpers of the style engine's tests: UTF-16 texts from ASCII, texts handed back by the engine read
// as narrow strings, and a sheet parsed from text with its rule text.
#pragma once

#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssText.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace css_test {

inline std::u16string W(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
inline const uint16_t* U(const std::u16string& s) { return reinterpret_cast<const uint16_t*>(s.c_str()); }

// The text as a narrow string (each unit's low byte); the engine's string is freed.
inline std::string Take(uint16_t* text) {
  std::string out;
  for (const uint16_t* p = text; p && *p; ++p) out += static_cast<char>(*p);
  E_free(nullptr, text);
  return out;
}

// The text of every rule of the sheet, in order.
inline std::string SheetText(const css_StyleSheet* sheet) {
  std::string out;
  for (const css_Node* n = sheet ? sheet->first : nullptr; n; n = n->next) out += Take(css_ruleText(n));
  return out;
}

inline css_StyleSheet* Parse(const std::string& css, css_StyleSheet* into = nullptr) {
  return css_parseStyleSheet(CSS_SHEET_PAGE, U(W(css)), 0, into, 0, 0, 0, nullptr);
}

// Tests with a default pool; every sheet made through Sheet() is freed after the test, and the pool
// must then hold no more than it did before the test (nothing leaked).
class CssTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    used_ = pool()->usedBytes;
  }
  void TearDown() override {
    css_freeStyleSheet(sheet_);
    sheet_ = nullptr;
    EXPECT_EQ(pool()->usedBytes, used_);
  }
  css_StyleSheet* Sheet(const std::string& css) {
    css_freeStyleSheet(sheet_);
    sheet_ = Parse(css);
    return sheet_;
  }
  css_StyleSheet* sheet_ = nullptr;
  int used_ = 0;
};

}  // namespace css_test
