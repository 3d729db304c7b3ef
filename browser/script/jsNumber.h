// Script numbers: building them in their compact form, the arithmetic the operators apply to two
// numbers, and the conversions between numbers and text.
//
// An integer of 30 bits is an immediate word, -0, the infinities and NaN are constants, every other
// double is boxed in a number cell. Every double a computation makes goes through js_newNumber, which
// picks the immediate form whenever it can (an integral -0.0 included, which becomes +0).
//
// Text is read into the nearest double (correct rounding, however many digits and whatever the
// exponent), and a number is written with the fewest significant digits that read back as the same
// double (0.1 + 0.2 is written 0.30000000000000004).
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

// The digits of a decimal number text gathered for one correctly rounded reading: the significant
// digits (the first JS_DECIMAL_KEPT of them, which decide the rounding of any double; whether a nonzero
// digit followed is remembered) and the power of ten of the last kept one.
constexpr int JS_DECIMAL_KEPT = 800;
struct js_DecimalDigits {
  char digits[JS_DECIMAL_KEPT];
  int count = 0;
  int64_t exponent = 0;
  bool dropped = false;  // a nonzero digit beyond the kept ones
};
// Adds the next digit (0-9) of the integer part, or of the fraction when fraction is set.
void js_addDecimalDigit(js_DecimalDigits* d, int digit, bool fraction);
// The nearest double to the digits times 10^exponent10 (+0 for no nonzero digit).
double js_decimalValue(const js_DecimalDigits* d, int64_t exponent10);

// The bits of an integer written in a radix that is a power of two (hexadecimal, octal, binary),
// gathered for one correctly rounded reading.
struct js_BinaryDigits {
  uint64_t bits = 0;    // the first 64 significant bits
  int used = 0;         // how many of them there are
  int64_t dropped = 0;  // bits beyond those
  bool nonzeroDropped = false;
};
// Adds the next digit, of bitCount bits (4 hexadecimal, 3 octal).
void js_addBinaryDigit(js_BinaryDigits* b, int digit, int bitCount);
// The nearest double to the integer (ties to even).
double js_binaryValue(const js_BinaryDigits* b);

// Number to text: the constants give "0" (for -0), "Infinity", "-Infinity" and "NaN"; everything else
// is js_formatNumber with precision 0. 0 when out of memory.
js_Value js_numberToString(js_Context* cx, js_Value number);
// Precision 0: the fewest significant digits that read back as v (the nearest such when there are
// several), fixed notation from 1e-6 up to below 1e21, exponential notation outside. Precision p (1-21): p significant
// digits, fixed notation while the exponent lies from -6 up to below p.
js_Value js_formatNumber(js_Context* cx, double v, int precision);
// The same text as ASCII into out (at least JS_NUMBER_TEXT_MAX bytes, NUL-terminated); its length.
constexpr int JS_NUMBER_TEXT_MAX = 48;
// The text of a finite v in a radix from 2 to 36: the integer part's digits exactly, then as many
// fraction digits as set v apart from its neighbours (lower-case letters above 9). Into out (at least
// JS_RADIX_TEXT_MAX bytes, NUL-terminated); its length.
constexpr int JS_RADIX_TEXT_MAX = 2200;
int js_formatRadixAscii(double v, int radix, char* out);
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
