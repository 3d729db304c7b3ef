// Native functions: script-callable function objects backed by a C++ function, and the calls into
// them.
//
// Every native has one signature: it gets the context and a call record holding its declared
// arguments (missing ones undefined, at most 7), all actual arguments, this, the callee and whether
// the call is a "new" expression. To throw, it stores the exception in the context's pending slot and
// returns undefined. Cells it makes stay alive while it pushes them on the context's value stack
// (js_RootGuard); the call's arguments, this and callee are kept alive by the caller.
#pragma once

#include <cstdint>

#include "browser/script/jsGc.h"
#include "browser/script/jsObject.h"

constexpr int JS_NATIVE_MAX_ARGS = 7;

struct js_CallRecord {
  js_Value args[JS_NATIVE_MAX_ARGS];  // the first actual arguments, undefined beyond them
  int32_t argc;                       // the number of actual arguments
  const js_Value* argv;               // all actual arguments (argc of them)
  js_Value thisv;
  js_Value callee;
  int construct;  // 1 when called by "new"
};

using js_Native = js_Value (*)(js_Context* cx, const js_CallRecord* call);

// A native function object: the object header (kind 5 "Function") and what it calls.
struct js_NativeFunction {
  js_Object header;
  js_Value name;      // an atom
  js_Native native;   // never NULL
  uint8_t argCount;   // declared arguments, 0-7; what its "length" reads
  uint8_t construct;  // 1 for the functions bound to a constructor name
};

extern const js_Class js_nativeClass;

// NULL when the pool is exhausted (the allocator has then set the pending exception). The prototype
// is Function.prototype once it exists, else set on the first property read.
js_NativeFunction* js_newNativeFunction(js_Context* cx, js_Value name, js_Native native, int argCount,
                                        int constructorFlag);
// The native function of a value, or NULL.
js_NativeFunction* js_nativeFunctionOf(js_Value v);
// 1 for objects of the script and native function classes.
int js_isFunction(js_Value v);

// Calls a native function with argc actual arguments at argv (which the caller keeps alive).
js_Value js_callNative(js_Context* cx, js_NativeFunction* f, const js_Value* argv, int argc, js_Value thisv,
                       int construct);
// Calls a function value with the arguments (adopted and freed; NULL for none) and this. JS_NOVALUE
// when the value cannot be called; 0 with an exception pending when the call failed; InternalError
// "stack overflow" when the native stack or the value stack is nearly used up. A script function runs
// in the interpreter over a new activation (fromNative: one that name lookup and var declarations
// skip, as for programs and eval code; a function that a built-in or the host calls back passes 0, so
// that it sees its own arguments and name).
js_Value js_callFunction(js_Context* cx, js_Value f, js_ValueArray* args, js_Value thisv, int fromNative);

// The class hooks.
js_Value js_nativeGetProperty(js_Context* cx, js_Object* obj, js_Value key);
void js_nativeSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value);
void js_nativeMark(void* cell);
void js_nativeFinalize(void* cell);
