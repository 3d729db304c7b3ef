// The global environment and the Object built-ins.
#include "browser/script/jsGlobal.h"

#include <cstdio>
#include <iterator>

#include "browser/script/jsArray.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsDate.h"
#include "browser/script/jsError.h"
#include "browser/script/jsGlobalFunctions.h"
#include "browser/script/jsMath.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsRegExp.h"
#include "browser/script/jsString.h"
#include "browser/script/jsStringBuiltins.h"

namespace {

// Builds the shared script environment and gives each new context a global object on top of it.
// js_newContext looks for the shared global in the standard prototype table and calls
// BuildSharedGlobal when the slot is empty. That function creates the base prototypes, registers
// them, then runs the class initialisers, which look prototypes up in the same table. Failures
// travel as NULL, 0 or an exception pending on the context. The rest are the natives of Object and
// its prototype, which get this and the arguments through the call record.
constexpr int kFlagsFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;

// The number is the argument count given to each native. toLocaleString shares the native of
// toString, so both give the same text.
const js_MethodSpec kObjectMethods[] = {
    {"toString", js_objectToString, 0},     {"toLocaleString", js_objectToString, 0},
    {"valueOf", js_objectValueOf, 0},       {"hasOwnProperty", js_hasOwnProperty, 1},
    {"isPrototypeOf", js_isPrototypeOf, 1}, {"propertyIsEnumerable", js_propertyIsEnumerable, 1},
};

// this as an object (primitives wrapped); NULL with a TypeError pending for undefined and null.
js_Object* ThisObject(js_Context* cx, const js_CallRecord* call) {
  js_Value o = js_toObject(cx, call->thisv);
  return js_isObject(o) ? js_objectOf(o) : nullptr;
}

// The own entry of this for the argument's key (no hooks); NULL when there is none.
js_Property* OwnEntryOfArgument(js_Context* cx, const js_CallRecord* call) {
  // The guard keeps this rooted while the key is converted. When this is a primitive, its wrapper
  // is a new object that may have no other holder.
  js_RootGuard guard(cx);
  js_Object* self = ThisObject(cx, call);
  if (!self) return nullptr;
  guard.push(js_objectValue(self));
  js_Value key = js_toPropertyKey(cx, call->args[0]);
  // A NULL from here can mean a failed key conversion as well as a missing entry; the pending
  // exception tells the two apart.
  if (cx->exception != JS_UNDEFINED) return nullptr;
  return js_findOwnEntry(self, key);
}

// Builds the shared environment; the shared global object, or NULL when out of memory.
js_Object* BuildSharedGlobal(js_Context* cx) {
  // The order of these steps matters: js_initObjectClass fails unless the Object prototype is
  // already in the table, so it is registered before any initialiser runs.
  js_Object* objectProto = js_newObjectPrototype(cx);
  if (!objectProto) return nullptr;
  js_setStandardPrototype(JS_ATOM_Object, objectProto);
  js_NativeFunction* functionProto = js_newNativeFunction(cx, js_predefinedAtom(JS_ATOM_undefined), js_nullHook, 0, 0);
  if (!functionProto) return nullptr;
  // The prototype of functions is itself a native function, linked to objectProto by hand here and
  // then registered, ahead of the initialisers that create more functions.
  functionProto->header.proto = js_objectValue(objectProto);
  js_setStandardPrototype(JS_ATOM_Function, &functionProto->header);
  js_Object* global = js_newObject(cx, JS_ATOM_global, objectProto);
  if (!global) return nullptr;
  cx->global = js_objectValue(global);
  js_defineProperty(global, js_predefinedAtom(JS_ATOM_undefined), JS_UNDEFINED, JS_PROP_DONTENUM | JS_PROP_PERMANENT);
  if (!js_initGlobalFunctions(cx, global)) return nullptr;
  if (!js_initObjectClass(cx, global)) return nullptr;
  if (!js_initFunctionClass(cx, global)) return nullptr;
  if (!js_initArrayClass(cx, global)) return nullptr;
  if (!js_initStringClass(cx, global)) return nullptr;
  if (!js_initBooleanClass(cx, global)) return nullptr;
  if (!js_initNumberClass(cx, global)) return nullptr;
  if (!js_initMathObject(cx, global)) return nullptr;
  if (!js_initDateClass(cx, global)) return nullptr;
  if (!js_initRegExpClass(cx, global)) return nullptr;
  if (!js_initErrorClasses(cx, global)) return nullptr;
  // Registered last, so a build that failed halfway leaves this slot empty and the next
  // js_newContext builds again instead of using a partial global.
  js_setStandardPrototype(JS_ATOM_global, global);
  return global;
}

}  // namespace

js_Value js_nullHook(js_Context*, const js_CallRecord*) { return JS_UNDEFINED; }

js_Object* js_newObjectPrototype(js_Context* cx) { return js_newObject(cx, JS_ATOM_Object, nullptr); }

int js_initObjectClass(js_Context* cx, js_Object* global) {
  js_Object* proto = js_standardPrototype(JS_ATOM_Object);
  // The prototype must have been registered by BuildSharedGlobal before this call.
  if (!global || !proto) return 0;
  js_RootGuard guard(cx);
  js_Value name = js_predefinedAtom(JS_ATOM_Object);
  js_NativeFunction* ctor = js_newNativeFunction(cx, name, js_objectConstructor, 1, 1);
  if (!ctor) return 0;
  const js_Value ctorValue = js_objectValue(&ctor->header);
  js_defineProperty(global, name, ctorValue, kFlagsFixed);
  js_defineProperty(&ctor->header, js_predefinedAtom(JS_ATOM_prototype), js_objectValue(proto), kFlagsFixed);
  // Unlike the two fixed bindings above, constructor is only hidden from enumeration.
  js_defineProperty(proto, js_predefinedAtom(JS_ATOM_constructor), ctorValue, JS_PROP_DONTENUM);
  js_defineMethods(cx, proto, kObjectMethods, static_cast<int>(std::size(kObjectMethods)));
  // js_defineMethods returns nothing, so a pending exception is the sign that a step failed.
  return cx->exception == JS_UNDEFINED;
}

js_NativeFunction* js_initStandardClass(js_Context* cx, js_Object* global, int kind, js_Object* proto,
                                        js_Native constructor, int argCount, const js_MethodSpec* methods, int count) {
  if (!global || !proto) return nullptr;
  js_RootGuard guard(cx);
  // proto is rooted first, because creating the constructor and the methods allocates.
  guard.push(js_objectValue(proto));
  // Registered under the kind before the constructor exists, so lookups by kind find this
  // prototype from here on, even if a later step fails.
  js_setStandardPrototype(kind, proto);
  js_Value name = js_predefinedAtom(kind);
  js_NativeFunction* ctor = js_newNativeFunction(cx, name, constructor, argCount, 1);
  if (!ctor) return nullptr;
  const js_Value ctorValue = js_objectValue(&ctor->header);
  js_defineProperty(global, name, ctorValue, kFlagsFixed);
  js_defineProperty(&ctor->header, js_predefinedAtom(JS_ATOM_prototype), js_objectValue(proto), kFlagsFixed);
  js_defineProperty(proto, js_predefinedAtom(JS_ATOM_constructor), ctorValue, JS_PROP_DONTENUM);
  if (methods) js_defineMethods(cx, proto, methods, count);
  // The constructor is returned only when no exception is pending, which also covers a method
  // table that was installed in part.
  return cx->exception == JS_UNDEFINED ? ctor : nullptr;
}

js_Context* js_newContext(int stackSlots) {
  js_Context* cx = js_allocContext(stackSlots);
  if (!cx) return nullptr;
  js_Object* shared = js_standardPrototype(JS_ATOM_global);
  if (!shared) shared = BuildSharedGlobal(cx);
  if (shared) {
    // The shared global stands in as the context's global while its own one is being created.
    cx->global = js_objectValue(shared);
    js_Object* own = js_newObject(cx, JS_ATOM_global, shared);
    if (own) {
      cx->global = js_objectValue(own);
      // A context is handed out with no exception pending, whatever the set-up left behind.
      cx->exception = JS_UNDEFINED;
      return cx;
    }
  }
  js_freeContext(cx);
  return nullptr;
}

// A plain call converts its argument or makes an empty object. With new, this is the object
// already made for the call: an object argument replaces it, undefined or null leaves it as it is,
// and another primitive turns it into a wrapper in place.
js_Value js_objectConstructor(js_Context* cx, const js_CallRecord* call) {
  const js_Value arg = call->args[0];
  const bool empty = arg == JS_UNDEFINED || arg == JS_NULL;
  if (!call->construct) {
    if (!empty) return js_toObject(cx, arg);
    js_Object* o = js_newObject(cx, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
    return o ? js_objectValue(o) : JS_UNDEFINED;
  }
  if (js_isObject(arg)) return arg;
  if (!js_isObject(call->thisv)) return call->thisv;
  js_Object* self = js_objectOf(call->thisv);
  if (empty) return call->thisv;
  // Undefined, null and objects have been dealt with above, so what is neither boolean nor number
  // is treated as a string.
  int kind = js_isBoolean(arg) ? JS_ATOM_Boolean : js_isNumber(arg) ? JS_ATOM_Number : JS_ATOM_String;
  self->kind = static_cast<uint8_t>(kind);
  // Kind, prototype and value change together, so the object behaves as a wrapper of that kind:
  // for new Object(5) the kind is Number, the prototype is that of numbers and the value is 5.
  self->proto = js_standardPrototype(kind) ? js_objectValue(js_standardPrototype(kind)) : JS_UNDEFINED;
  self->value = arg;
  if (kind == JS_ATOM_String) {
    // A string wrapper also gets a fixed length, 3 for "abc".
    js_defineProperty(self, js_predefinedAtom(JS_ATOM_length), js_makeInt(js_stringOf(arg)->length), kFlagsFixed);
  }
  return call->thisv;
}

js_Value js_objectToString(js_Context* cx, const js_CallRecord* call) {
  js_Object* self = ThisObject(cx, call);
  if (!self) return JS_UNDEFINED;
  char text[40];
  // A kind outside the name table is shown as Object. The fixed text takes 9 characters and the
  // terminator one, so names of up to 30 characters fit and longer ones are cut.
  std::snprintf(
      text, sizeof text, "[object %s]",
      js_predefinedName(self->kind < JS_KIND_COUNT ? static_cast<int>(self->kind) : static_cast<int>(JS_ATOM_Object)));
  js_Value s = js_newStringFromCString(cx, text, 0);
  // A failed allocation is made visible as a pending OutOfMemory, but an exception that is already
  // pending is kept.
  if (!js_isString(s) && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return js_isString(s) ? s : JS_UNDEFINED;
}

js_Value js_objectValueOf(js_Context*, const js_CallRecord* call) { return call->thisv; }

js_Value js_hasOwnProperty(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Object* self = ThisObject(cx, call);
  if (!self) return JS_FALSE;
  guard.push(js_objectValue(self));
  js_Value key = js_toPropertyKey(cx, call->args[0]);
  if (cx->exception != JS_UNDEFINED) return JS_FALSE;
  if (js_findOwnEntry(self, key)) return JS_TRUE;
  // what these classes keep outside the property table is the object's own too: an array's length, a
  // function's length, the arguments object's arguments, callee and length, a regular expression's flags
  const js_Class* c = js_classOf(self);
  // Only these classes are asked. The hook of user objects, for one, also answers for host
  // properties found on a prototype, which would make inherited names look like own ones.
  const bool ownHook = c->id == JS_CLASS_ARRAY || c->id == JS_CLASS_SCOPE || c->id == JS_CLASS_BYTECODE ||
                       c->id == JS_CLASS_NATIVE || c->id == JS_CLASS_REGEXP;
  return js_boolean(ownHook && c->getProperty && c->getProperty(cx, self, key) != JS_NOVALUE);
}

js_Value js_propertyIsEnumerable(js_Context* cx, const js_CallRecord* call) {
  js_Property* e = OwnEntryOfArgument(cx, call);
  // Only the property table counts, so a value supplied by a class hook, such as an array's
  // length, is reported as not enumerable.
  return js_boolean(e && !(e->flags & JS_PROP_DONTENUM));
}

js_Value js_isPrototypeOf(js_Context*, const js_CallRecord* call) {
  if (!js_isObject(call->thisv) || !js_isObject(call->args[0])) return JS_FALSE;
  js_Object* self = js_objectOf(call->thisv);
  // The walk starts at the argument's prototype, so an object is not its own prototype. A
  // primitive on either side gives false without being wrapped.
  for (js_Object* o = js_protoOf(js_objectOf(call->args[0])); o; o = js_protoOf(o)) {
    if (o == self) return JS_TRUE;
  }
  return JS_FALSE;
}
