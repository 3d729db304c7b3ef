// Error values.
#include "browser/script/jsError.h"

#include "browser/script/jsConvert.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsString.h"

namespace {

// Errors are made when the value stack may be full (a stack overflow): what cannot be rooted there is
// kept alive by growing the pools instead of collecting until the error is made.
class CollectorPause {
 public:
  CollectorPause() : was_(js_gcEnabled()) {}
  void Hold() { js_enableGc(false); }
  ~CollectorPause() { js_enableGc(was_); }

 private:
  bool was_;
};

}  // namespace

js_Object* js_newError(js_Context* cx, js_Value message, int kind) {
  js_RootGuard guard(cx);
  CollectorPause pause;
  if (!guard.push(message)) pause.Hold();
  js_Object* error = js_newObject(cx, JS_ATOM_Error, js_standardPrototype(kind));
  if (!error || message == JS_UNDEFINED) return error;
  if (!guard.push(js_objectValue(error))) pause.Hold();
  js_Value text = js_toString(cx, message);
  if (text == JS_UNDEFINED) return nullptr;
  js_defineProperty(error, js_predefinedAtom(JS_ATOM_message), text, 0);
  return error;
}

js_Object* js_newTypeError(js_Context* cx, js_Value value) {
  return js_newError(cx, js_isString(value) ? value : JS_UNDEFINED, JS_ATOM_TypeError);
}

js_Object* js_newErrorText(js_Context* cx, const char* message, int kind) {
  js_Value text = js_newStringFromCString(cx, message, 0);
  if (text == JS_UNDEFINED) return nullptr;
  return js_newError(cx, text, kind);
}

js_Object* js_newStackError(js_Context* cx, int overflow) {
  return js_newErrorText(cx, overflow ? "stack overflow" : "stack underflow", JS_ATOM_InternalError);
}
