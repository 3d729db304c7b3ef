// Error values.
#include "browser/script/jsError.h"

#include <string>

#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsString.h"

// Errors are made when the value stack may be full (a stack overflow): what cannot be rooted there is
// kept alive by growing the pools instead of collecting until the error is made.
js_Object* js_newError(js_Context* cx, js_Value message, int kind) {
  // The steps run in a fixed order: root the message, make the object, root the object, convert
  // the message. The conversion can allocate, so both values must be protected before it starts.
  js_RootGuard guard(cx);
  js_CollectorPause pause;
  if (!guard.push(message)) pause.Hold();
  // The object is of kind "Error" whatever the error kind is; only the prototype differs, so a
  // RangeError is an "Error" object that inherits from the RangeError prototype.
  js_Object* error = js_newObject(cx, JS_ATOM_Error, js_standardPrototype(kind));
  // Without a message there is no own property, and a read of "message" reaches the empty string
  // on the prototype.
  if (!error || message == JS_UNDEFINED) return error;
  if (!guard.push(js_objectValue(error))) pause.Hold();
  js_Value text = js_toString(cx, message);
  if (text == JS_UNDEFINED) return nullptr;
  // an error without the message it was made for is no error of ours: out of memory instead
  js_Property* entry = js_findOrAddEntry(error, js_predefinedAtom(JS_ATOM_message));
  if (!entry) return nullptr;
  entry->value = text;
  entry->flags = 0;
  return error;
}

// A value that is not a string is dropped instead of converted: for the number 5 a TypeError gets
// no own message, while js_newRangeError would store "5".
js_Object* js_newTypeError(js_Context* cx, js_Value value) {
  return js_newError(cx, js_isString(value) ? value : JS_UNDEFINED, JS_ATOM_TypeError);
}

js_Object* js_newErrorText(js_Context* cx, const char* message, int kind) {
  js_Value text = js_newStringFromCString(cx, message, 0);
  // The new string is not rooted here; js_newError roots it, or holds the collector, before it
  // allocates anything.
  if (text == JS_UNDEFINED) return nullptr;
  return js_newError(cx, text, kind);
}

js_Object* js_newOutOfMemoryError(js_Context* cx) {
  js_Object* e = js_newErrorText(cx, "out of memory", JS_ATOM_InternalError);
  // The spare is one shared object, so two failures under short memory can deliver the very same
  // error.
  return e ? e : js_spareOutOfMemoryError();
}

void js_settleOutOfMemory(js_Context* cx) {
  // Any other pending exception is left alone, which makes a repeated call harmless: after the
  // first replacement the comparison fails.
  if (cx->exception != js_predefinedAtom(JS_ATOM_OutOfMemory)) return;
  js_Object* e = js_newOutOfMemoryError(cx);
  if (e) cx->exception = js_objectValue(e);
}

js_Object* js_newStackError(js_Context* cx, int overflow) {
  return js_newErrorText(cx, overflow ? "stack overflow" : "stack underflow", JS_ATOM_InternalError);
}

js_Object* js_newEvalError(js_Context* cx, js_Value message) { return js_newError(cx, message, JS_ATOM_EvalError); }
js_Object* js_newRangeError(js_Context* cx, js_Value message) { return js_newError(cx, message, JS_ATOM_RangeError); }
js_Object* js_newReferenceError(js_Context* cx, js_Value message) {
  return js_newError(cx, message, JS_ATOM_ReferenceError);
}
js_Object* js_newSyntaxError(js_Context* cx, js_Value message) { return js_newError(cx, message, JS_ATOM_SyntaxError); }
js_Object* js_newURIError(js_Context* cx, js_Value message) { return js_newError(cx, message, JS_ATOM_URIError); }
js_Object* js_newInternalError(js_Context* cx, js_Value message) {
  return js_newError(cx, message, JS_ATOM_InternalError);
}

js_Object* js_newSyntaxErrorAt(js_Context* cx, const char* message, int line, int column) {
  js_Object* e = js_newErrorText(cx, message, JS_ATOM_SyntaxError);
  if (!e) return nullptr;
  js_defineProperty(e, js_predefinedAtom(JS_ATOM_line), js_makeInt(line), 0);
  js_defineProperty(e, js_predefinedAtom(JS_ATOM_column), js_makeInt(column), 0);
  return e;
}

namespace {

// The constructor of an error kind: a new error, called with or without new.
template <int kKind>
js_Value ErrorConstructor(js_Context* cx, const js_CallRecord* call) {
  js_Object* e =
      kKind == JS_ATOM_TypeError ? js_newTypeError(cx, call->args[0]) : js_newError(cx, call->args[0], kKind);
  if (!e) {
    // The mark is set only when nothing is pending, so an exception raised while the message was
    // converted reaches the script unchanged.
    if (cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  return js_objectValue(e);
}

const js_MethodSpec kErrorMethods[] = {{"toString", js_errorToString, 0}};

// Error must stay the first row: js_initErrorClasses takes the prototype made for that row as the
// parent of the others.
constexpr struct {
  int kind;
  js_Native constructor;
} kKinds[] = {
    {JS_ATOM_Error, ErrorConstructor<JS_ATOM_Error>},
    {JS_ATOM_EvalError, ErrorConstructor<JS_ATOM_EvalError>},
    {JS_ATOM_RangeError, ErrorConstructor<JS_ATOM_RangeError>},
    {JS_ATOM_ReferenceError, ErrorConstructor<JS_ATOM_ReferenceError>},
    {JS_ATOM_SyntaxError, ErrorConstructor<JS_ATOM_SyntaxError>},
    {JS_ATOM_TypeError, ErrorConstructor<JS_ATOM_TypeError>},
    {JS_ATOM_URIError, ErrorConstructor<JS_ATOM_URIError>},
    {JS_ATOM_InternalError, ErrorConstructor<JS_ATOM_InternalError>},
};

}  // namespace

int js_initErrorClasses(js_Context* cx, js_Object* global) {
  js_Object* base = nullptr;
  for (const auto& k : kKinds) {
    // In the first round base is null and the parent is the Object prototype; later rounds inherit
    // from Error.prototype and get toString through it.
    js_Object* proto = js_newObject(cx, JS_ATOM_Error, base ? base : js_standardPrototype(JS_ATOM_Object));
    if (!proto) return 0;
    js_defineProperty(proto, js_predefinedAtom(JS_ATOM_message), js_emptyString(), 0);
    js_defineProperty(proto, js_predefinedAtom(JS_ATOM_name), js_predefinedAtom(k.kind), 0);
    const bool isBase = base == nullptr;
    if (!js_initStandardClass(cx, global, k.kind, proto, k.constructor, 1, isBase ? kErrorMethods : nullptr,
                              isBase ? 1 : 0)) {
      return 0;
    }
    if (isBase) base = proto;
  }
  // The spare is made once, after the loop has set up InternalError, and a later context finds it
  // already there.
  if (!js_spareOutOfMemoryError()) {
    js_Object* spare = js_newErrorText(cx, "out of memory", JS_ATOM_InternalError);
    if (!spare) return 0;
    js_setSpareOutOfMemoryError(spare);
  }
  return 1;
}

js_Value js_errorToString(js_Context* cx, const js_CallRecord* call) {
  if (!js_isObject(call->thisv)) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  // The buffer is freed by hand, so once it exists each way out must be a break that reaches
  // js_freeTextBuf, not a return.
  js_TextBuf* buf = js_newTextBuf();
  if (!buf) {
    cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  js_Value result = JS_UNDEFINED;
  do {
    js_Value name = js_getProperty(cx, call->thisv, js_predefinedAtom(JS_ATOM_name));
    if (cx->exception != JS_UNDEFINED) break;
    if (name == JS_NOVALUE) {
      js_textBufAppendAscii(buf, "Error");
    } else {
      guard.push(name);
      js_Value text = js_toString(cx, name);
      if (cx->exception != JS_UNDEFINED) break;
      js_textBufAppendString(buf, text);
    }
    js_Value message = js_getProperty(cx, call->thisv, js_predefinedAtom(JS_ATOM_message));
    if (cx->exception != JS_UNDEFINED) break;
    // Only a message missing from the whole prototype chain omits the colon; the inherited empty
    // message still adds it, so an Error made without a message prints as "Error: ".
    if (message != JS_NOVALUE) {
      guard.push(message);
      js_Value text = js_toString(cx, message);
      if (cx->exception != JS_UNDEFINED) break;
      js_textBufAppendAscii(buf, ": ");
      js_textBufAppendString(buf, text);
    }
    js_Value line = js_getProperty(cx, call->thisv, js_predefinedAtom(JS_ATOM_line));
    if (js_isInt(line)) {
      js_textBufAppendAscii(buf, " at line ");
      js_textBufAppendAscii(buf, std::to_string(js_intValue(line)).c_str());
      js_Value column = js_getProperty(cx, call->thisv, js_predefinedAtom(JS_ATOM_column));
      // The column is looked up only after an integer line, so an error with a column alone prints
      // neither.
      if (js_isInt(column)) {
        js_textBufAppendAscii(buf, " column ");
        js_textBufAppendAscii(buf, std::to_string(js_intValue(column)).c_str());
      }
    }
    result = js_newStringFromBuf(cx, buf);
  } while (false);
  js_freeTextBuf(buf);
  return result;
}
