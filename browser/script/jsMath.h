// The Math object with its constants and functions, and the Boolean constructor with
// Boolean.prototype.
//
// Every Math function converts its arguments to numbers and settles -0, the infinities and NaN
// itself before the C library sees an ordinary double; results go through js_newNumber, so integral
// results stay immediate.
#pragma once

#include "browser/script/jsHost.h"

// Math on the global object; 0 when out of memory.
int js_initMathObject(js_Context* cx, js_Object* global);
// Boolean and Boolean.prototype (a Boolean object holding false); 0 when out of memory.
int js_initBooleanClass(js_Context* cx, js_Object* global);

js_Value js_booleanConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_booleanToString(js_Context* cx, const js_CallRecord* call);
js_Value js_booleanValueOf(js_Context* cx, const js_CallRecord* call);
