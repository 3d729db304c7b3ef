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

// The natives of the Object constructor and of Object.prototype.
js_Value js_objectConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_objectToString(js_Context* cx, const js_CallRecord* call);
js_Value js_objectValueOf(js_Context* cx, const js_CallRecord* call);
js_Value js_hasOwnProperty(js_Context* cx, const js_CallRecord* call);
js_Value js_isPrototypeOf(js_Context* cx, const js_CallRecord* call);
js_Value js_propertyIsEnumerable(js_Context* cx, const js_CallRecord* call);
