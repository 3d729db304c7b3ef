// Conversions and operators.
#include "browser/script/jsConvert.h"

#include <cmath>
#include <cstdint>

#include "browser/host/os/EMem.h"
#include "browser/script/jsError.h"
#include "browser/script/jsNative.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsString.h"

namespace {

// The conversions below fail only with an exception pending; 0 is then their result.
bool Failed(js_Context* cx) { return cx && cx->exception != JS_UNDEFINED; }

// A number from a 32-bit operation's result.
js_Value FromInt32(js_Context* cx, int32_t n) { return js_newNumberFromInt(cx, n); }

// Both operands through js_toNumber, left first (the left result stays rooted meanwhile).
bool TwoNumbers(js_Context* cx, js_RootGuard& guard, js_Value* a, js_Value* b) {
  *a = js_toNumber(cx, *a);
  // Stopping here keeps the exception from the left operand and keeps the right operand's valueOf
  // from running after the left one has failed.
  if (Failed(cx)) return false;
  // The left result may be a freshly made number cell that nothing else refers to, and converting
  // b can run script and allocate.
  guard.push(*a);
  *b = js_toNumber(cx, *b);
  return !Failed(cx);
}

// Converts both operands modulo 2^32, left first. Just b needs rooting, because x is a plain
// integer once a is converted. When a fails, y is left unwritten, so callers must not read it
// after a false result.
bool TwoInt32(js_Context* cx, js_Value a, js_Value b, int32_t* x, int32_t* y) {
  js_RootGuard guard(cx);
  guard.push(b);
  *x = js_toInt32(cx, a);
  if (Failed(cx)) return false;
  *y = js_toInt32(cx, b);
  return !Failed(cx);
}

enum class Relation { kLess, kGreater, kLessEqual, kGreaterEqual };

// Both sides become primitives with the number hint, left before right, and only then is the kind
// of comparison chosen. Two strings go to js_compareStrings without becoming numbers; a mixed pair
// such as 10 and "9" is compared as the numbers 10 and 9.
js_Value Compare(js_Context* cx, js_Value a, js_Value b, Relation rel) {
  js_RootGuard guard(cx);
  guard.push(b);
  a = js_toPrimitive(cx, a, JS_HINT_NUMBER);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(a);
  b = js_toPrimitive(cx, b, JS_HINT_NUMBER);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(b);
  if (js_isString(a) && js_isString(b)) {
    int c = js_compareStrings(js_stringOf(a), js_stringOf(b));
    switch (rel) {
      case Relation::kLess: return js_boolean(c < 0);
      case Relation::kGreater: return js_boolean(c > 0);
      case Relation::kLessEqual: return js_boolean(c <= 0);
      case Relation::kGreaterEqual: return js_boolean(c >= 0);
    }
  }
  if (!TwoNumbers(cx, guard, &a, &b)) return JS_UNDEFINED;
  // NaN must be caught before the switch: it makes all four relations false, so "less or equal"
  // could not be written as "not greater".
  if (a == JS_NAN || b == JS_NAN) return JS_FALSE;
  switch (rel) {
    case Relation::kLess: return js_boolean(js_numberLess(a, b, 0));
    // Greater is less with the operands swapped. The swap comes after both conversions, so script
    // code in valueOf still runs for a first and then for b.
    case Relation::kGreater: return js_boolean(js_numberLess(b, a, 0));
    case Relation::kLessEqual: return js_boolean(js_numberEquals(a, b, 0) || js_numberLess(a, b, 0));
    case Relation::kGreaterEqual: return js_boolean(js_numberEquals(a, b, 0) || js_numberLess(b, a, 0));
  }
  return JS_FALSE;
}

using NumberOp = js_Value (*)(js_Context*, js_Value, js_Value);

// Shared path of subtract, multiply, divide and remainder. Strings are turned into numbers here,
// unlike in js_add, so "5" - 2 reaches op as 5 and 2.
js_Value Arithmetic(js_Context* cx, js_Value a, js_Value b, NumberOp op) {
  js_RootGuard guard(cx);
  guard.push(b);
  if (!TwoNumbers(cx, guard, &a, &b)) return JS_UNDEFINED;
  return op(cx, a, b);
}

// Step 1 of both equalities: operands of one type.
int SameTypeEquals(js_Value a, js_Value b, int type) {
  switch (type) {
    case JS_ATOM_number:
      // NaN is one fixed word, so a plain word comparison would call it equal to itself; this test
      // makes NaN unequal to everything.
      if (a == JS_NAN || b == JS_NAN) return 0;
      return js_numberEquals(a, b, 0);
    case JS_ATOM_string: return js_compareStrings(js_stringOf(a), js_stringOf(b)) == 0;
    default: return a == b;  // undefined, null, booleans and objects: the same word
  }
}

}  // namespace

// ---- conversions ----

js_Value js_toBoolean(js_Value v) {
  if (js_isInt(v)) return js_boolean(v != js_makeInt(0));
  if (js_isBoxedNumber(v)) return js_boolean(js_numberCellOf(v)->d != 0);
  if (js_isString(v)) return js_boolean(js_stringOf(v)->length != 0);
  if (js_isObject(v)) return JS_TRUE;
  // The infinities are not boxed numbers and have to be listed as true. What remains, such as NaN,
  // -0, null, undefined and JS_FALSE, is false.
  return js_boolean(v == JS_TRUE || v == JS_POSINF || v == JS_NEGINF);
}

js_Value js_toPrimitive(js_Context* cx, js_Value v, int hint) {
  if (!js_isObject(v)) return v;
  // A missing hint is settled by class: dates prefer their text and other objects their number.
  // That is why adding 1 to a date joins strings.
  if (hint != JS_HINT_NUMBER && hint != JS_HINT_STRING) {
    hint = js_classOf(js_objectOf(v))->id == JS_CLASS_DATE ? JS_HINT_STRING : JS_HINT_NUMBER;
  }
  // The hint decides which method is tried first, not which one is allowed; the other remains the
  // fallback when the first is no function or gives back an object.
  const int order[2] = {hint == JS_HINT_STRING ? JS_ATOM_toString : JS_ATOM_valueOf,
                        hint == JS_HINT_STRING ? JS_ATOM_valueOf : JS_ATOM_toString};
  js_RootGuard guard(cx);
  guard.push(v);
  for (int name : order) {
    js_Value method = js_getProperty(cx, v, js_predefinedAtom(name));
    if (!js_isFunction(method)) continue;
    guard.push(method);
    js_Value result = js_callFunction(cx, method, nullptr, v, 0);
    // A primitive result ends the search even with an exception pending, so callers have to test
    // the context and not the value.
    if (result != JS_NOVALUE && !js_isObject(result)) return result;
    // Reached when the call gave an object or JS_NOVALUE. If it also left an exception, the second
    // method must not run on top of it.
    if (Failed(cx)) return JS_UNDEFINED;
  }
  return js_throwTypeError(cx, v);
}

// Values that are already numbers come back unchanged, without allocating. Objects recurse a
// single level, because js_toPrimitive does not return an object.
js_Value js_toNumber(js_Context* cx, js_Value v) {
  if (js_isNumber(v)) return v;
  if (v == JS_NULL || v == JS_FALSE) return js_makeInt(0);
  if (v == JS_TRUE) return js_makeInt(1);
  if (js_isString(v)) return js_stringToNumber(cx, v, 0, 1);
  if (js_isObject(v)) {
    js_RootGuard guard(cx);
    js_Value p = js_toPrimitive(cx, v, JS_HINT_NUMBER);
    if (Failed(cx)) return JS_UNDEFINED;
    guard.push(p);
    return js_toNumber(cx, p);
  }
  return JS_NAN;  // undefined (and JS_NOVALUE)
}

// -0 and the infinities pass through unchanged, and so does the JS_UNDEFINED of a failed
// conversion. A boxed -3.7 becomes -3.
js_Value js_toInteger(js_Context* cx, js_Value v) {
  v = js_toNumber(cx, v);
  if (v == JS_NAN) return js_makeInt(0);
  if (js_isBoxedNumber(v)) return js_newNumber(cx, js_trunc(js_numberCellOf(v)->d));
  return v;
}

uint32_t js_toUint32(js_Context* cx, js_Value v) {
  v = js_toNumber(cx, v);
  if (js_isInt(v)) return static_cast<uint32_t>(js_intValue(v));
  if (!js_isBoxedNumber(v)) return 0;  // -0, the infinities, NaN (and a failed conversion)
  // fmod keeps the sign of its left operand, so a negative remainder is moved up by 2^32. For
  // -4294967297.5, truncation gives -4294967297, fmod gives -1 and the result is 4294967295.
  double d = js_fmod(js_trunc(js_numberCellOf(v)->d), 4294967296.0);
  if (d < 0) d += 4294967296.0;
  return static_cast<uint32_t>(d);
}

// Rereads the same 32 bits as signed, so 4294967295 becomes -1. A failed conversion gives 0, which
// looks like a real result, so callers have to check the pending exception.
int32_t js_toInt32(js_Context* cx, js_Value v) { return static_cast<int32_t>(js_toUint32(cx, v)); }

js_Value js_toString(js_Context* cx, js_Value v) {
  if (js_isString(v)) return v;
  if (js_isNumber(v)) return js_numberToString(cx, v);
  if (v == JS_NULL) return js_predefinedAtom(JS_ATOM_null);
  if (v == JS_FALSE) return js_predefinedAtom(JS_ATOM_false);
  if (v == JS_TRUE) return js_predefinedAtom(JS_ATOM_true);
  if (js_isObject(v)) {
    js_RootGuard guard(cx);
    js_Value p = js_toPrimitive(cx, v, JS_HINT_STRING);
    if (Failed(cx)) return JS_UNDEFINED;
    guard.push(p);
    return js_toString(cx, p);
  }
  return js_predefinedAtom(JS_ATOM_undefined);  // undefined (and JS_NOVALUE)
}

// Uses js_push and no guard, because the string must stay rooted after the return. Callers open
// their own guard beforehand, as DateParse does in the Date code.
js_String* js_toStringCell(js_Context* cx, js_Value v) {
  js_Value s = js_toString(cx, v);
  if (!js_isString(s) || !js_push(cx, s)) return nullptr;
  return js_stringOf(s);
}

js_Value js_toObject(js_Context* cx, js_Value v) {
  if (js_isObject(v)) return v;
  int kind;
  if (js_isBoolean(v)) {
    kind = JS_ATOM_Boolean;
  } else if (js_isNumber(v)) {
    kind = JS_ATOM_Number;
  } else if (js_isString(v)) {
    kind = JS_ATOM_String;
  } else {
    return js_throwTypeError(cx, v);
  }
  js_RootGuard guard(cx);
  guard.push(v);
  js_Object* o = js_newObject(cx, kind, js_standardPrototype(kind));
  if (!o) return JS_UNDEFINED;
  // The wrapper keeps the primitive itself in its value field. v was rooted above because making
  // the object may trigger a collection.
  o->value = v;
  if (kind == JS_ATOM_String) {
    if (!js_defineOrRaise(cx, o, js_predefinedAtom(JS_ATOM_length), js_makeInt(js_stringOf(v)->length),
                          JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT))
      return JS_UNDEFINED;
  }
  return js_objectValue(o);
}

// Integers stay integers, so indexed access needs no string. The constants map to predefined
// atoms, and other numbers and objects go through their text: 1.5 becomes the atom "1.5".
js_Value js_toPropertyKey(js_Context* cx, js_Value v) {
  if (js_isInt(v)) return v;
  // -0 and 0 have to name the same property, though their words differ.
  if (v == JS_NEGZERO) return js_makeInt(0);
  if (js_isString(v)) return js_atomize(v);
  if (v == JS_NULL) return js_predefinedAtom(JS_ATOM_null);
  if (v == JS_FALSE) return js_predefinedAtom(JS_ATOM_false);
  if (v == JS_TRUE) return js_predefinedAtom(JS_ATOM_true);
  if (v == JS_POSINF) return js_predefinedAtom(JS_ATOM_Infinity);
  if (v == JS_NEGINF) return js_predefinedAtom(JS_ATOM_MinusInfinity);
  if (v == JS_NAN) return js_predefinedAtom(JS_ATOM_NaN);
  if (js_isBoxedNumber(v) || js_isObject(v)) {
    js_Value s = js_toString(cx, v);
    // JS_UNDEFINED signals failure here. It differs from the atom "undefined", which is the proper
    // key for an undefined value.
    return js_isString(s) ? js_atomize(s) : JS_UNDEFINED;
  }
  return js_predefinedAtom(JS_ATOM_undefined);  // undefined (and JS_NOVALUE)
}

int js_typeAtomIndex(js_Value v) {
  if (v == JS_UNDEFINED) return JS_ATOM_undefined;
  if (v == JS_NULL) return JS_ATOM_null;
  if (js_isBoolean(v)) return JS_ATOM_boolean;
  if (js_isNumber(v)) return JS_ATOM_number;
  if (js_isString(v)) return JS_ATOM_string;
  return JS_ATOM_object;
}

int js_typeofAtomIndex(js_Value v) {
  // Functions are objects too, so they must be recognised before js_typeAtomIndex reports them as
  // plain objects.
  if (js_isFunction(v)) return JS_ATOM_function;
  if (v == JS_NULL) return JS_ATOM_object;
  return js_typeAtomIndex(v);
}

// ---- equality ----

int js_looseEquals(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  // each round converts one side toward a primitive and a number, so a few rounds end it
  for (;;) {
    const int ta = js_typeAtomIndex(a), tb = js_typeAtomIndex(b);
    // This is how the loop normally ends. Two objects land here at once and are compared by
    // identity, without calling their valueOf or toString.
    if (ta == tb) return SameTypeEquals(a, b, ta);
    const bool aNull = ta == JS_ATOM_null || ta == JS_ATOM_undefined;
    const bool bNull = tb == JS_ATOM_null || tb == JS_ATOM_undefined;
    if (aNull && bNull) return 1;
    // A boolean becomes a number first, whatever stands opposite. For "1" == true, round one makes
    // true 1, round two makes "1" 1 and round three compares 1 with 1. For null == false, false
    // becomes 0, and null against a number then matches no branch and gives 0.
    if ((ta == JS_ATOM_number && tb == JS_ATOM_string) || tb == JS_ATOM_boolean) {
      // The side that is not being converted is rooted as well, since it may be the result of an
      // earlier round and held nowhere else.
      guard.push(a);
      b = js_toNumber(cx, b);
      guard.push(b);
    } else if ((ta == JS_ATOM_string && tb == JS_ATOM_number) || ta == JS_ATOM_boolean) {
      guard.push(b);
      a = js_toNumber(cx, a);
      guard.push(a);
    } else if ((ta == JS_ATOM_number || ta == JS_ATOM_string) && js_isObject(b)) {
      guard.push(a);
      b = js_toPrimitive(cx, b, JS_HINT_NONE);
      guard.push(b);
    } else if (js_isObject(a) && (tb == JS_ATOM_number || tb == JS_ATOM_string)) {
      guard.push(b);
      a = js_toPrimitive(cx, a, JS_HINT_NONE);
      guard.push(a);
    } else {
      return 0;
    }
    // Without this test the JS_UNDEFINED left by a failed conversion would go into the next round
    // as a real undefined. The 0 returned here means unequal only if no exception is pending.
    if (Failed(cx)) return 0;
  }
}

// Converts nothing, so it needs no context and cannot raise an exception. Small integers and boxed
// numbers share the type number and are compared by value.
int js_strictEquals(js_Value a, js_Value b) {
  const int ta = js_typeAtomIndex(a);
  if (ta != js_typeAtomIndex(b)) return 0;
  return SameTypeEquals(a, b, ta);
}

// Gives JS_UNDEFINED so that callers can return the call directly. v is rooted because it may be
// used for the message while the error object is being made.
js_Value js_throwTypeError(js_Context* cx, js_Value v) {
  js_RootGuard guard(cx);
  guard.push(v);
  js_Object* error = js_newTypeError(cx, v);
  if (error && cx) cx->exception = js_objectValue(error);
  return JS_UNDEFINED;
}

// ---- operators ----

js_Value js_lessThan(js_Context* cx, js_Value a, js_Value b) { return Compare(cx, a, b, Relation::kLess); }
js_Value js_greaterThan(js_Context* cx, js_Value a, js_Value b) { return Compare(cx, a, b, Relation::kGreater); }
js_Value js_lessEqual(js_Context* cx, js_Value a, js_Value b) { return Compare(cx, a, b, Relation::kLessEqual); }
js_Value js_greaterEqual(js_Context* cx, js_Value a, js_Value b) { return Compare(cx, a, b, Relation::kGreaterEqual); }

js_Value js_add(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  guard.push(b);
  a = js_toPrimitive(cx, a, JS_HINT_NONE);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(a);
  b = js_toPrimitive(cx, b, JS_HINT_NONE);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(b);
  // The choice between joining and adding waits until both sides are primitive, because an object
  // may turn out to be a string. Thus 1 + "2" gives "12", while null + 1 goes on to 0 + 1.
  if (js_isString(a) || js_isString(b)) return js_concat(cx, a, b);
  if (!TwoNumbers(cx, guard, &a, &b)) return JS_UNDEFINED;
  return js_numberAdd(cx, a, b);
}

js_Value js_subtract(js_Context* cx, js_Value a, js_Value b) { return Arithmetic(cx, a, b, js_numberSub); }
js_Value js_multiply(js_Context* cx, js_Value a, js_Value b) { return Arithmetic(cx, a, b, js_numberMul); }
js_Value js_divide(js_Context* cx, js_Value a, js_Value b) { return Arithmetic(cx, a, b, js_numberDiv); }
js_Value js_remainder(js_Context* cx, js_Value a, js_Value b) { return Arithmetic(cx, a, b, js_numberMod); }

js_Value js_negate(js_Context* cx, js_Value a) {
  a = js_toNumber(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  return js_numberNeg(cx, a);
}

// Converts to a number before adding and so does not go through js_add: "5" becomes 6 and not
// "51".
js_Value js_increment(js_Context* cx, js_Value a) {
  a = js_toNumber(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  return js_numberAdd(cx, a, js_makeInt(1));
}

js_Value js_decrement(js_Context* cx, js_Value a) {
  a = js_toNumber(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  return js_numberSub(cx, a, js_makeInt(1));
}

js_Value js_bitAnd(js_Context* cx, js_Value a, js_Value b) {
  int32_t x, y;
  if (!TwoInt32(cx, a, b, &x, &y)) return JS_UNDEFINED;
  return FromInt32(cx, x & y);
}

js_Value js_bitOr(js_Context* cx, js_Value a, js_Value b) {
  int32_t x, y;
  if (!TwoInt32(cx, a, b, &x, &y)) return JS_UNDEFINED;
  return FromInt32(cx, x | y);
}

js_Value js_bitXor(js_Context* cx, js_Value a, js_Value b) {
  int32_t x, y;
  if (!TwoInt32(cx, a, b, &x, &y)) return JS_UNDEFINED;
  return FromInt32(cx, x ^ y);
}

js_Value js_bitNot(js_Context* cx, js_Value a) {
  int32_t x = js_toInt32(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  return FromInt32(cx, ~x);
}

js_Value js_shiftLeft(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  guard.push(b);
  int32_t x = js_toInt32(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  // Just the low five bits of the count matter, so a shift by 33 moves by 1. The mask also keeps
  // the C++ shift below the width of the type, beyond which it would be undefined.
  uint32_t s = js_toUint32(cx, b) & 31u;
  if (Failed(cx)) return JS_UNDEFINED;
  // The shift is done unsigned, so bits leaving the top are simply dropped and the sign bit can be
  // set: 1 shifted by 31 gives -2147483648.
  return FromInt32(cx, static_cast<int32_t>(static_cast<uint32_t>(x) << s));
}

js_Value js_shiftRight(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  guard.push(b);
  int32_t x = js_toInt32(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  uint32_t s = js_toUint32(cx, b) & 31u;
  if (Failed(cx)) return JS_UNDEFINED;
  // x is signed here, so the sign bit is copied in from the left: -8 shifted by 1 gives -4.
  return FromInt32(cx, x >> s);
}

js_Value js_shiftRightUnsigned(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  guard.push(b);
  uint32_t x = js_toUint32(cx, a);
  if (Failed(cx)) return JS_UNDEFINED;
  uint32_t s = js_toUint32(cx, b) & 31u;
  if (Failed(cx)) return JS_UNDEFINED;
  // The result may exceed the signed range, so it needs the unsigned constructor: -1 shifted by 0
  // gives 4294967295.
  return js_newNumberFromUint(cx, x >> s);
}

js_Value js_logicalNot(js_Value a) { return js_boolean(js_toBoolean(a) == JS_FALSE); }

// ---- strings ----

js_Value js_concat(js_Context* cx, js_Value a, js_Value b) {
  js_RootGuard guard(cx);
  guard.push(b);
  a = js_toString(cx, a);
  if (!js_isString(a)) return JS_UNDEFINED;
  guard.push(a);
  b = js_toString(cx, b);
  if (!js_isString(b)) return JS_UNDEFINED;
  guard.push(b);
  const js_String* sa = js_stringOf(a);
  const js_String* sb = js_stringOf(b);
  // Summed in 64 bits so that two very long strings cannot wrap around before the INT32_MAX test
  // below.
  const int64_t total = static_cast<int64_t>(sa->length) + sb->length;
  if (total == 0) return js_emptyString();
  js_Value joined = total <= INT32_MAX ? js_newStringFromChars(cx, nullptr, static_cast<int>(total)) : JS_UNDEFINED;
  if (!js_isString(joined)) {
    if (cx) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
    return JS_UNDEFINED;
  }
  // Writing through the const pointer is allowed because the cell was just made and nobody else
  // has seen it. Nothing allocates between here and the return, so joined needs no root.
  uint16_t* out = const_cast<uint16_t*>(js_stringChars(js_stringOf(joined)));
  // The inner call copies the first string and gives the position after it, where the second one
  // starts.
  js_copyStringChars(js_copyStringChars(out, sa), sb);
  return joined;
}
