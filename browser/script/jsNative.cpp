// Native function objects and calls into them.
#include "browser/script/jsNative.h"

#include "browser/script/jsError.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsString.h"

// Creates native function objects and carries out calls to function values. js_callFunction is the
// common entry: a script function goes to CallScript, which runs the interpreter over a fresh
// activation, while a native has its arguments moved to the value stack and is run by
// js_callNative through a call record. The argument array belongs to the callee side from the
// moment of the call, so the paths that fail early free it. Errors travel in the context's pending
// exception, not in the result.
const js_Class js_nativeClass = {
    "native", JS_CLASS_NATIVE, js_nativeMark, js_nativeFinalize, js_nativeGetProperty, js_nativeSetProperty,
    nullptr,  nullptr};

js_NativeFunction* js_newNativeFunction(js_Context* cx, js_Value name, js_Native native, int argCount,
                                        int constructorFlag) {
  // Refusing a null function here lets js_callNative call through the pointer without a test.
  if (!native) return nullptr;
  auto* f = static_cast<js_NativeFunction*>(js_allocCell(cx, JS_CLASS_NATIVE));
  if (!f) return nullptr;
  js_initObject(&f->header, JS_ATOM_Function, js_standardPrototype(JS_ATOM_Function));
  f->name = name;
  f->native = native;
  // Clamped to the size of the record's args array: 9 becomes 7 and -1 becomes 0.
  f->argCount = static_cast<uint8_t>(argCount < 0 ? 0 : argCount > JS_NATIVE_MAX_ARGS ? JS_NATIVE_MAX_ARGS : argCount);
  f->construct = constructorFlag ? 1 : 0;
  return f;
}

namespace {

// A script function runs in the interpreter over an activation of its own (natives run without one).
js_Value CallScript(js_Context* cx, js_Value f, js_ValueArray* args, js_Value thisv, int fromNative) {
  const int argc = args ? args->count : 0;
  // Checked before anything is pushed: with 3 arguments at least 15 value stack slots must be
  // free.
  if (js_checkStack(cx) || js_stackFree(cx) < argc + 4 + 8) {
    js_freeValueArray(args);
    js_Object* error = js_newStackError(cx, 1);
    // When even the error object cannot be made, the out-of-memory atom serves as the exception,
    // so the caller still sees a failure.
    cx->exception = error ? js_objectValue(error) : js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  js_RootGuard guard(cx);
  js_Scope* saved = cx->scope;
  // cx->scope is about to point at the new activation, so the caller's scope is rooted here to
  // survive until it is restored.
  guard.push(saved ? js_objectValue(&saved->header) : JS_UNDEFINED);
  js_Scope* act = js_newActivation(cx, f, args, thisv);
  if (!act) {
    js_freeValueArray(args);
    // An exception already set while making the activation is kept.
    if (cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  act->noVar = fromNative ? 1 : 0;
  cx->scope = act;
  js_Value result = js_interpret(cx);
  // Restored before the result is looked at, so a call that ended in an exception also leaves the
  // caller's scope in place.
  cx->scope = saved;
  // Freed at once only when it is not held and the call ended normally; otherwise the cell is left
  // alone here.
  if (!act->held && cx->exception == JS_UNDEFINED) js_freeCell(&act->header);
  return result;
}

}  // namespace

js_NativeFunction* js_nativeFunctionOf(js_Value v) {
  // The class is compared before the cast, since only cells of this class have the native fields
  // after their object header.
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_nativeClass) return nullptr;
  return reinterpret_cast<js_NativeFunction*>(js_objectOf(v));
}

int js_isFunction(js_Value v) {
  if (!js_isObject(v)) return 0;
  int id = js_classOf(js_objectOf(v))->id;
  return id == JS_CLASS_NATIVE || id == JS_CLASS_BYTECODE;
}

js_Value js_callNative(js_Context* cx, js_NativeFunction* f, const js_Value* argv, int argc, js_Value thisv,
                       int construct) {
  js_CallRecord call;
  // argv is read only below argc, so it may be null for an empty call. With 2 arguments args[2] to
  // args[6] are undefined; with 9, the last two are reachable only through argv.
  for (int i = 0; i < JS_NATIVE_MAX_ARGS; ++i) call.args[i] = i < argc ? argv[i] : JS_UNDEFINED;
  call.argc = argc;
  call.argv = argv;
  call.thisv = thisv;
  call.callee = js_objectValue(&f->header);
  call.construct = construct;
  return f->native(cx, &call);
}

js_Value js_callFunction(js_Context* cx, js_Value f, js_ValueArray* args, js_Value thisv, int fromNative) {
  js_NativeFunction* native = js_nativeFunctionOf(f);
  const int argc = args ? args->count : 0;
  if (js_functionOf(f)) return CallScript(cx, f, args, thisv, fromNative);
  // A value that is not callable is reported by JS_NOVALUE alone; no exception is set here.
  if (!native) {
    js_freeValueArray(args);
    return JS_NOVALUE;
  }
  // the arguments, this and the callee stay on the value stack during the call
  if (js_checkStack(cx) || js_stackFree(cx) < argc + 2 + 8) {
    js_freeValueArray(args);
    js_Object* error = js_newStackError(cx, 1);
    if (error) cx->exception = js_objectValue(error);
    return JS_UNDEFINED;
  }
  js_RootGuard guard(cx);
  guard.push(f);
  guard.push(thisv);
  // Pushed last to first because the value stack grows downwards: after pushing c, b, a the top
  // points at a, and argv[0] to argv[2] read a, b, c.
  for (int i = argc - 1; i >= 0; --i) guard.push(js_valueArrayData(args)[i]);
  const js_Value* argv = cx->stackTop;
  // The values now live on the stack and argv points there, so the array can go before the call.
  js_freeValueArray(args);
  const js_Value result = js_callNative(cx, native, argv, argc, thisv, 0);
  // a built-in that ran out of memory left the bare mark, which the caller (the host, or a built-in
  // calling back) reads as the error, as a script does
  js_settleOutOfMemory(cx);
  return result;
}

js_Value js_nativeGetProperty(js_Context* cx, js_Object* obj, js_Value key) {
  (void)cx;
  auto* f = reinterpret_cast<js_NativeFunction*>(obj);
  js_Object* functionProto = js_standardPrototype(JS_ATOM_Function);
  // functions made before Function.prototype existed get it on their first read
  if (!js_isObject(obj->proto) && functionProto && functionProto != obj) obj->proto = js_objectValue(functionProto);
  // Answered from argCount, ahead of the object's own properties; js_nativeSetProperty silently
  // ignores writes to the same key.
  if (key == js_predefinedAtom(JS_ATOM_length)) return js_makeInt(f->argCount);
  return js_getOwnProperty(obj, key);
}

void js_nativeSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  if (key == js_predefinedAtom(JS_ATOM_length)) return;
  js_defineOrRaise(cx, obj, key, value, JS_PROP_KEEP);
}

void js_nativeMark(void* cell) {
  js_objectMark(cell);
  // The name lies outside the object header, so js_objectMark does not reach it.
  js_mark(static_cast<js_NativeFunction*>(cell)->name);
}

void js_nativeFinalize(void* cell) { js_objectFinalize(cell); }
