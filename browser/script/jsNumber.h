// Script numbers: building them in their compact form, the arithmetic the operators apply to two
// numbers, and the conversions between numbers and text.
//
// An integer of 30 bits is an immediate word, -0, the infinities and NaN are constants, every other
// double is boxed in a number cell. Every double a computation makes goes through js_newNumber, which
// picks the immediate form whenever it can (an integral -0.0 included, which becomes +0).
//
// Text and numbers convert the way the engine always has, not the shortest round trip: numbers are
// written with 16 significant digits (0.1 + 0.2 is written 0.3), and text is read digit by digit
// into a double and scaled by powers of ten afterwards.
#pragma once

#include <cstdint>

#include "browser/script/jsGc.h"

// Building numbers. Boxing failure gives undefined with the "OutOfMemory" marker pending.
// Inline: the arithmetic instructions call it for every result.
inline js_Value js_newNumber(js_Context* cx, double d) {
  // The common results first: an integral double of the 30-bit range (-0 included) is an integer
  // word. The range test is false for NaN, so the conversion below never sees one.
  if (d >= JS_INT_MIN && d <= JS_INT_MAX) {
    const int32_t n = static_cast<int32_t>(d);
    if (static_cast<double>(n) == d) return js_makeInt(n);
  } else if (d != d) {
    return JS_NAN;
  } else if (d - d != 0) {  // an infinity
    return d > 0 ? JS_POSINF : JS_NEGINF;
  }
  js_NumberCell* cell = js_takeNumberCell(cx);
  if (!cell) return JS_UNDEFINED;
  cell->spare = 0;
  cell->d = d;
  return js_numberCellValue(cell);
}
inline js_Value js_newNumberFromInt(js_Context* cx, int32_t n) {
  return js_intFits(n) ? js_makeInt(n) : js_newNumber(cx, static_cast<double>(n));
}
inline js_Value js_newNumberFromUint(js_Context* cx, uint32_t n) {
  return n <= static_cast<uint32_t>(JS_INT_MAX) ? js_makeInt(static_cast<int32_t>(n))
                                                : js_newNumber(cx, static_cast<double>(n));
}

// The double of an immediate integer or a boxed number; 0.0 for anything else (the constants -0,
// the infinities and NaN included: callers test those first).
double js_numberToDouble(js_Value v);
// The double of any number value, the constants included; NaN for a value that is no number.
double js_valueToDouble(js_Value v);

double js_trunc(double d);
double js_floorDiv(double a, double b);
double js_fmod(double a, double b);

// The operations on two numbers (every argument a number value).
js_Value js_numberAdd(js_Context* cx, js_Value a, js_Value b);
js_Value js_numberSub(js_Context* cx, js_Value a, js_Value b);
js_Value js_numberNeg(js_Context* cx, js_Value a);
js_Value js_numberMul(js_Context* cx, js_Value a, js_Value b);
js_Value js_numberDiv(js_Context* cx, js_Value a, js_Value b);
js_Value js_numberMod(js_Context* cx, js_Value a, js_Value b);
// Never called with NaN. distinguishZeros / zerosOrdered: -0 differs from (is below) +0.
int js_numberEquals(js_Value a, js_Value b, int distinguishZeros);
int js_numberLess(js_Value a, js_Value b, int zerosOrdered);

// Text to number. Whole mode: the text must be one number (white space around it allowed); prefix
// mode: the longest number at the start counts (parseFloat). A value that is not a string gives NaN
// in whole mode, else +0.
js_Value js_stringToNumber(js_Context* cx, js_Value str, int prefixMode, int wholeMode);
// The same reader over units (no string cell needed).
js_Value js_charsToNumber(js_Context* cx, const uint16_t* units, int count, int prefixMode, int wholeMode);

// Number to text: the constants give "0" (for -0), "Infinity", "-Infinity" and "NaN"; everything else
// is js_formatNumber with precision 0. 0 when out of memory.
js_Value js_numberToString(js_Context* cx, js_Value number);
// Precision 0: 16 significant digits without trailing zeros, fixed notation from 1e-6 up to below
// 1e21, exponential notation outside. Precision p (1-21): p significant digits, fixed notation while
// the exponent lies from -6 up to below p.
js_Value js_formatNumber(js_Context* cx, double v, int precision);
// The same text as ASCII into out (at least JS_NUMBER_TEXT_MAX bytes, NUL-terminated); its length.
constexpr int JS_NUMBER_TEXT_MAX = 48;
int js_formatNumberAscii(double v, int precision, char* out);

struct js_Object;
struct js_CallRecord;

// The Number constructor with its constants, Number.prototype with its methods, and the global "NaN"
// and "Infinity"; 0 when out of memory. Number.MAX_VALUE is the largest double itself.
int js_initNumberClass(js_Context* cx, js_Object* global);

// The natives of Number and Number.prototype.
js_Value js_numberConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_numberProtoToString(js_Context* cx, const js_CallRecord* call);
js_Value js_numberProtoValueOf(js_Context* cx, const js_CallRecord* call);
js_Value js_numberToFixed(js_Context* cx, const js_CallRecord* call);
js_Value js_numberToExponential(js_Context* cx, const js_CallRecord* call);
js_Value js_numberToPrecision(js_Context* cx, const js_CallRecord* call);
