// Runs script text end to end on a context with the global object: the completion value as text, or
// "throw: " and the exception's message.
#pragma once

#include <string>

#include "ScriptFixture.h"
#include "ScriptSource.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsNative.h"

namespace quj_test {

// eval for the tests (the global functions come with the other built-ins).
inline js_Value TestEval(js_Context* cx, const js_CallRecord* call) {
  return js_evalString(cx, call->args[0], js_callerThis(cx));
}

// A program and the text of its completion value.
struct ScriptCase {
  const char* text;
  const char* result;
};

class ScriptProgramTest : public ScriptEngineTest {
 protected:
  using ScriptEngineTest::ScriptEngineTest;
  void SetUp() override {
    ScriptEngineTest::SetUp();
    js_setStackGuard(512 * 1024);
    page_ = js_newContext(JS_STACK_SLOTS);
    ASSERT_NE(page_, nullptr);
    js_Value name = js_atomizeName(page_, "eval");
    js_NativeFunction* eval = js_newNativeFunction(page_, name, TestEval, 1, 0);
    ASSERT_NE(eval, nullptr);
    js_defineProperty(js_objectOf(page_->global), name, js_objectValue(&eval->header), JS_PROP_DONTENUM);
  }

  // The text of a value; for an exception, "throw: " and its message (or its text).
  std::string Describe(js_Value v) {
    js_Value s = js_toString(page_, v);
    page_->exception = JS_UNDEFINED;
    return Text(s);
  }
  std::string Run(const std::string& text) {
    ByteSource src{text};
    page_->exception = JS_UNDEFINED;
    js_Value v = js_runScript(page_, js_newReader(&ByteSource::Read, &src, JS_ENC_UTF8));
    if (page_->exception != JS_UNDEFINED) {
      js_Value e = page_->exception;
      page_->exception = JS_UNDEFINED;
      js_push(page_, e);
      js_Value m = js_isObject(e) ? js_getProperty(page_, e, js_predefinedAtom(JS_ATOM_message)) : e;
      std::string out = "throw: " + Describe(m == JS_NOVALUE ? JS_UNDEFINED : m);
      js_pop(page_);
      return out;
    }
    js_push(page_, v);
    std::string out = Describe(v);
    js_pop(page_);
    return out;
  }

  // Runs each case after the prelude (definitions the cases call); its completion must read as given.
  void RunTable(const ScriptCase* cases, size_t count, const std::string& prelude = std::string()) {
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(Run(prelude + cases[i].text), cases[i].result) << cases[i].text;
  }

  js_Context* page_ = nullptr;
};

}  // namespace quj_test
