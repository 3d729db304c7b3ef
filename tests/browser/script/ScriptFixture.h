// An engine started over a default browser pool for each test, and shut down after it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "browser/host/BrowserPoolFixture.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsString.h"

// Values print as their words in failure messages.
inline void PrintTo(js_Value v, std::ostream* os) { *os << "js_Value(" << v.word() << ")"; }

namespace quj_test {

class ScriptEngineTest : public BrowserPoolTest {
 protected:
  explicit ScriptEngineTest(size_t poolBytes = 4u << 20) : BrowserPoolTest(poolBytes) {}
  void SetUp() override {
    BrowserPoolTest::SetUp();
    js_initAtoms();
    js_resetClassPools();
    RegisterExtraClasses();
    ASSERT_EQ(js_initEngine(), 1);
    cx_ = js_allocContext(1024);
    ASSERT_NE(cx_, nullptr);
  }
  void TearDown() override { js_shutdownEngine(); }
  // Classes a test adds before the engine starts.
  virtual void RegisterExtraClasses() {}

  // A string value from ASCII or Latin-1 text.
  js_Value Str(const char* text) { return js_newStringFromCString(cx_, text, 0); }
  static std::string Text(js_Value v) {
    if (!js_isString(v)) return "<not a string>";
    const js_String* s = js_stringOf(v);
    std::string out;
    for (int i = 0; i < s->length; ++i) {
      uint16_t u = js_stringChars(s)[i];
      out += u < 128 ? static_cast<char>(u) : '?';
    }
    return out;
  }

  js_Context* cx_ = nullptr;
};

}  // namespace quj_test
