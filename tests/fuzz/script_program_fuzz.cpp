// Page script text through the whole engine: the first byte picks the reader's encoding (low three
// bits) and whether the text is a program or a handler body (bit 3); the rest is parsed, compiled and
// run under an instruction budget on a fresh context, with eval available. Whatever the text does,
// the run ends with a value or a pending exception, and the value stack is back where it started.
#include <cstdint>
#include <cstdlib>

#include "ScriptFuzzEngine.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsString.h"

namespace {

js_Value Eval(js_Context* cx, const js_CallRecord* call) { return js_evalString(cx, call->args[0], js_callerThis(cx)); }

struct Input {
  const uint8_t* at;
  const uint8_t* end;
  static int Read(void* arg) {
    auto* in = static_cast<Input*>(arg);
    return in->at < in->end ? *in->at++ : -1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096 || !fuzz::ScriptEngineReady()) return 0;
  js_setStackGuard(256 * 1024);
  js_Context* cx = js_newContext(JS_STACK_SLOTS);
  if (!cx) return 0;
  js_Value name = js_atomizeName(cx, "eval");
  js_NativeFunction* eval = name != JS_UNDEFINED ? js_newNativeFunction(cx, name, Eval, 1, 0) : nullptr;
  if (eval) js_defineProperty(js_objectOf(cx->global), name, js_objectValue(&eval->header), JS_PROP_DONTENUM);
  js_setInstructionBudget(cx, 20000);
  const int encoding = data[0] & 7;
  Input input{data + 1, data + size};
  js_Reader* reader = js_newReader(&Input::Read, &input, encoding > JS_ENC_DBCS ? JS_ENC_UTF8 : encoding);
  js_Value* top = cx->stackTop;
  if (data[0] & 8) {
    js_Function* f = js_compileText(cx, reader, 1);
    if (f) {
      js_push(cx, js_objectValue(&f->header));
      js_callFunction(cx, js_objectValue(&f->header), nullptr, cx->global, 1);
      js_pop(cx);
    }
  } else {
    js_runScript(cx, reader);
  }
  if (cx->stackTop != top || cx->scope != nullptr) std::abort();
  js_freeContext(cx);
  js_gc();
  return 0;
}
