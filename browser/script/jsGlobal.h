// The global environment: a context's global object over the shared one that holds the built-ins,
// and the Object constructor with the methods of Object.prototype.
//
// The first context of an engine builds the shared environment once: Object.prototype,
// Function.prototype, the shared global object with "undefined" and the Object constructor; every
// context then gets its own global object (kind 17) whose prototype is the shared one, so globals a
// page's scripts create land in its own.
#pragma once

#include "browser/script/jsHost.h"

// A context ready to run scripts; NULL when out of memory.
js_Context* js_newContext(int stackSlots);

// An empty native function: calling it gives undefined (the constructor of the host classes).
js_Value js_nullHook(js_Context* cx, const js_CallRecord* call);

// Object.prototype: a plain object of kind 9 without prototype; NULL when out of memory.
js_Object* js_newObjectPrototype(js_Context* cx);
// The Object constructor bound on the global object, and the methods of Object.prototype. 0 when out
// of memory.
int js_initObjectClass(js_Context* cx, js_Object* global);

// Installs a standard class: the prototype (kept in the prototype table at the kind) gets the
// constructor, a native function named after the kind with the argument count and the constructor
// flag, bound on the global object and given "prototype" (both fixed) and bound back as the
// prototype's "constructor" (not enumerable), then the prototype's methods. The constructor, or NULL
// when out of memory.
js_NativeFunction* js_initStandardClass(js_Context* cx, js_Object* global, int kind, js_Object* proto,
                                        js_Native constructor, int argCount, const js_MethodSpec* methods, int count);

// The natives of the Object constructor and of Object.prototype.
js_Value js_objectConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_objectToString(js_Context* cx, const js_CallRecord* call);
js_Value js_objectValueOf(js_Context* cx, const js_CallRecord* call);
js_Value js_hasOwnProperty(js_Context* cx, const js_CallRecord* call);
js_Value js_isPrototypeOf(js_Context* cx, const js_CallRecord* call);
js_Value js_propertyIsEnumerable(js_Context* cx, const js_CallRecord* call);
