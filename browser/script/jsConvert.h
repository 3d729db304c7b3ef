// Conversions between value types, the type codes of equality and "typeof", and the operators the
// interpreter applies to values.
//
// A conversion that may call script code (an object's valueOf or toString) leaves any exception of
// that code pending in the context and returns what it got, often 0 (undefined): callers check the
// context's pending exception after the operation. Values a conversion makes stay on the context's
// value stack while it makes the next one.
#pragma once

#include <cstdint>

#include "browser/script/jsGc.h"

// Hints of js_toPrimitive: a number, a string, or none (a string for dates, a number otherwise).
enum js_Hint : int {
  JS_HINT_NONE = 0,
  JS_HINT_NUMBER = 57,  // the index of "number"
  JS_HINT_STRING = 62,  // the index of "string"
};

// JS_TRUE or JS_FALSE.
js_Value js_toBoolean(js_Value v);
// A value that is no object, or 0 after a TypeError when neither valueOf nor toString gave one.
js_Value js_toPrimitive(js_Context* cx, js_Value v, int hint);
// A number value (an integer, a boxed number, -0, an infinity or NaN).
js_Value js_toNumber(js_Context* cx, js_Value v);
// js_toNumber with NaN made 0 and a boxed number truncated toward zero.
js_Value js_toInteger(js_Context* cx, js_Value v);
int32_t js_toInt32(js_Context* cx, js_Value v);
uint32_t js_toUint32(js_Context* cx, js_Value v);
// A string value; 0 on failure.
js_Value js_toString(js_Context* cx, js_Value v);
// The string cell of js_toString(v), its value left pushed on the context's stack for the caller to
// pop; NULL (nothing pushed) on failure.
js_String* js_toStringCell(js_Context* cx, js_Value v);
// An object: wrappers of kinds Boolean, Number and String for primitives; 0 after a TypeError for
// undefined and null.
js_Value js_toObject(js_Context* cx, js_Value v);
// An atom: predefined names for the constants, integers for integer keys, interned strings otherwise.
js_Value js_toPropertyKey(js_Context* cx, js_Value v);

// The index of the type's name among the predefined names: 66 undefined, 56 null, 36 boolean,
// 57 number, 62 string, 58 object (JS_NOVALUE included).
int js_typeAtomIndex(js_Value v);
// The name "typeof" gives: as above, except 58 object for null and 45 function for objects of the
// script and native function classes.
int js_typeofAtomIndex(js_Value v);

// 1 or 0.
int js_looseEquals(js_Context* cx, js_Value a, js_Value b);
int js_strictEquals(js_Value a, js_Value b);

// Sets the pending exception to a new TypeError (the value its message when it is a string); 0.
js_Value js_throwTypeError(js_Context* cx, js_Value v);

// The operators. Results are values (booleans JS_TRUE and JS_FALSE); 0 with an exception pending.
js_Value js_lessThan(js_Context* cx, js_Value a, js_Value b);
js_Value js_greaterThan(js_Context* cx, js_Value a, js_Value b);
js_Value js_lessEqual(js_Context* cx, js_Value a, js_Value b);
js_Value js_greaterEqual(js_Context* cx, js_Value a, js_Value b);
js_Value js_add(js_Context* cx, js_Value a, js_Value b);
js_Value js_subtract(js_Context* cx, js_Value a, js_Value b);
js_Value js_multiply(js_Context* cx, js_Value a, js_Value b);
js_Value js_divide(js_Context* cx, js_Value a, js_Value b);
js_Value js_remainder(js_Context* cx, js_Value a, js_Value b);
js_Value js_negate(js_Context* cx, js_Value a);
js_Value js_increment(js_Context* cx, js_Value a);
js_Value js_decrement(js_Context* cx, js_Value a);
js_Value js_bitAnd(js_Context* cx, js_Value a, js_Value b);
js_Value js_bitOr(js_Context* cx, js_Value a, js_Value b);
js_Value js_bitXor(js_Context* cx, js_Value a, js_Value b);
js_Value js_bitNot(js_Context* cx, js_Value a);
js_Value js_shiftLeft(js_Context* cx, js_Value a, js_Value b);
js_Value js_shiftRight(js_Context* cx, js_Value a, js_Value b);
js_Value js_shiftRightUnsigned(js_Context* cx, js_Value a, js_Value b);
js_Value js_logicalNot(js_Value a);

// The strings of a and b joined (each converted with js_toString first); 0 on failure, with the
// "OutOfMemory" marker pending when the joined string cannot be made.
js_Value js_concat(js_Context* cx, js_Value a, js_Value b);
