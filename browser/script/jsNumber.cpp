// Number building, arithmetic and the number-text conversions.
#include "browser/script/jsNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "browser/script/jsConvert.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsError.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsString.h"

namespace {

bool IsZero(js_Value v) { return v == js_makeInt(0) || v == JS_NEGZERO; }
bool IsInfinite(js_Value v) { return v == JS_POSINF || v == JS_NEGINF; }

// The sign of a number that is not NaN: -0 and -Infinity count as negative.
bool IsNegative(js_Value v) {
  if (v == JS_NEGZERO || v == JS_NEGINF) return true;
  if (v == JS_POSINF) return false;
  return js_numberToDouble(v) < 0;
}

js_Value Zero(bool negative) { return negative ? JS_NEGZERO : js_makeInt(0); }
js_Value Infinity(bool negative) { return negative ? JS_NEGINF : JS_POSINF; }

// 10^n by repeated squaring.
double PowerOfTen(int64_t n) {
  double result = 1.0, base = 10.0;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

// Builds the text of a number: digits written with a number of fraction digits, the trimming of
// trailing zeros and the exponent.
class DigitWriter {
 public:
  DigitWriter(char* out, int capacity) : out_(out), cap_(capacity) {}
  void Put(char c) {
    if (len_ < cap_ - 1) out_[len_++] = c;
  }
  // Writes the integer whose decimal digits are given with k fraction digits: leading zeros while k
  // is not below the number of digits, and a point before the last k digits.
  void Write(const char* digits, int count, int k) {
    const int total = count > k + 1 ? count : k + 1;
    const int pad = total - count;
    for (int i = 0; i < total; ++i) {
      Put(i < pad ? '0' : digits[i - pad]);
      if (k > 0 && total - 1 - i == k) Put('.');
    }
  }
  // Trailing zeros of the fraction, then a trailing point.
  void TrimFraction() {
    bool point = false;
    for (int i = 0; i < len_; ++i) point = point || out_[i] == '.';
    if (!point) return;
    while (len_ > 0 && out_[len_ - 1] == '0') --len_;
    if (len_ > 0 && out_[len_ - 1] == '.') --len_;
  }
  void Exponent(int n) {
    Put('e');
    Put(n < 0 ? '-' : '+');
    char digits[12];
    int count = 0;
    unsigned m = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    do {
      digits[count++] = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m > 0);
    while (count > 0) Put(digits[--count]);
  }
  int Finish() {
    out_[len_] = '\0';
    return len_;
  }

 private:
  char* out_;
  int cap_;
  int len_ = 0;
};

// The first count (1 to 22) significant decimal digits of v (finite, above 0), the last one rounded
// half up from the exact value, into digits; answers the decimal exponent of the first digit. The
// C library writes a double's exact expansion (at most 767 significant digits), so the rounding looks
// at the true remainder and not at a product already rounded.
int SignificantDigits(double v, int count, char* digits) {
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.766e", v);
  // "d.ddd...e+XX": the first digit, the point, 766 digits, the exponent
  const char* e = std::strchr(exact, 'e');
  int n = e ? std::atoi(e + 1) : 0;
  digits[0] = exact[0];
  for (int i = 1; i < count; ++i) digits[i] = exact[i + 1];
  if (exact[count + 1] >= '5') {
    int i = count - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      digits[i] += 1;
    } else {
      digits[0] = '1';  // 99..9 rounded up: 100..0 one place higher
      ++n;
    }
  }
  return n;
}

js_Value AsciiString(js_Context* cx, const char* text, int n) { return js_newStringFromCString(cx, text, n); }

}  // namespace

// ---- building ----

double js_numberToDouble(js_Value v) {
  if (js_isInt(v)) return js_intValue(v);
  if (js_isBoxedNumber(v)) return js_numberCellOf(v)->d;
  return 0.0;
}

double js_valueToDouble(js_Value v) {
  if (v == JS_NEGZERO) return -0.0;
  if (v == JS_POSINF) return HUGE_VAL;
  if (v == JS_NEGINF) return -HUGE_VAL;
  if (js_isInt(v) || js_isBoxedNumber(v)) return js_numberToDouble(v);
  return std::nan("");
}

double js_trunc(double d) { return std::trunc(d); }
double js_floorDiv(double a, double b) { return std::floor(a / b); }
double js_fmod(double a, double b) { return std::fmod(a, b); }

// ---- arithmetic ----

js_Value js_numberAdd(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN) return JS_NAN;
  if ((a == JS_POSINF && b == JS_NEGINF) || (a == JS_NEGINF && b == JS_POSINF)) return JS_NAN;
  if (IsInfinite(a)) return a;
  if (IsInfinite(b)) return b;
  if (a == JS_NEGZERO && b == JS_NEGZERO) return JS_NEGZERO;
  return js_newNumber(cx, js_numberToDouble(a) + js_numberToDouble(b));
}

js_Value js_numberSub(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN) return JS_NAN;
  if ((a == JS_POSINF && b == JS_POSINF) || (a == JS_NEGINF && b == JS_NEGINF)) return JS_NAN;
  if (a == JS_POSINF) return JS_POSINF;
  if (a == JS_NEGINF || b == JS_POSINF) return JS_NEGINF;
  if (b == JS_NEGINF) return JS_POSINF;
  if (a == JS_NEGZERO && b == js_makeInt(0)) return JS_NEGZERO;
  return js_newNumber(cx, js_numberToDouble(a) - js_numberToDouble(b));
}

js_Value js_numberNeg(js_Context* cx, js_Value a) {
  if (a == js_makeInt(0)) return JS_NEGZERO;
  if (a == JS_NEGZERO) return js_makeInt(0);
  if (a == JS_POSINF) return JS_NEGINF;
  if (a == JS_NEGINF) return JS_POSINF;
  if (a == JS_NAN) return JS_NAN;
  return js_newNumber(cx, -js_numberToDouble(a));
}

js_Value js_numberMul(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN) return JS_NAN;
  if ((IsInfinite(a) && IsZero(b)) || (IsZero(a) && IsInfinite(b))) return JS_NAN;
  if (IsInfinite(a) || IsInfinite(b)) return Infinity(IsNegative(a) != IsNegative(b));
  if (a == JS_NEGZERO && b == JS_NEGZERO) return js_makeInt(0);
  if (a == JS_NEGZERO) return Zero(js_numberToDouble(b) >= 0);
  if (b == JS_NEGZERO) return Zero(!(js_numberToDouble(a) < 0));
  return js_newNumber(cx, js_numberToDouble(a) * js_numberToDouble(b));
}

js_Value js_numberDiv(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN) return JS_NAN;
  if ((IsInfinite(a) && IsInfinite(b)) || (IsZero(a) && IsZero(b))) return JS_NAN;
  bool negative = IsNegative(a) != IsNegative(b);
  if (IsInfinite(a)) return Infinity(negative);
  if (IsInfinite(b)) return Zero(negative);
  if (IsZero(b)) return Infinity(negative);
  if (IsZero(a)) return Zero(negative);
  return js_newNumber(cx, js_numberToDouble(a) / js_numberToDouble(b));
}

js_Value js_numberMod(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN || IsInfinite(a) || IsZero(b)) return JS_NAN;
  if (IsInfinite(b) || IsZero(a)) return a;
  return js_newNumber(cx, js_fmod(js_numberToDouble(a), js_numberToDouble(b)));
}

int js_numberEquals(js_Value a, js_Value b, int distinguishZeros) {
  if (a == b) return 1;
  if (IsZero(a) && IsZero(b)) return !distinguishZeros;
  if (js_isInt(a) && js_isInt(b)) return 0;
  if (IsInfinite(a) || IsInfinite(b)) return 0;
  return js_numberToDouble(a) == js_numberToDouble(b);
}

int js_numberLess(js_Value a, js_Value b, int zerosOrdered) {
  if (a == b) return 0;
  if (a == JS_NEGZERO && b == js_makeInt(0)) return zerosOrdered != 0;
  if (a == js_makeInt(0) && b == JS_NEGZERO) return 0;
  if (a == JS_POSINF) return 0;
  if (b == JS_POSINF) return 1;
  if (b == JS_NEGINF) return 0;
  if (a == JS_NEGINF) return 1;
  if (js_isInt(a) && js_isInt(b)) return js_intValue(a) < js_intValue(b);
  return js_numberToDouble(a) < js_numberToDouble(b);
}

// ---- text to number ----

js_Value js_stringToNumber(js_Context* cx, js_Value str, int prefixMode, int wholeMode) {
  if (!js_isString(str)) return wholeMode ? JS_NAN : js_makeInt(0);
  const js_String* s = js_stringOf(str);
  if (!js_stringChars(s)) return prefixMode ? JS_NAN : js_makeInt(0);
  return js_charsToNumber(cx, js_stringChars(s), s->length, prefixMode, wholeMode);
}

js_Value js_charsToNumber(js_Context* cx, const uint16_t* u, int count, int prefixMode, int wholeMode) {
  if (!u || count < 1) return prefixMode ? JS_NAN : js_makeInt(0);
  int i = 0, end = count;
  while (i < end && js_isSpaceOrLineTerminator(u[i])) ++i;
  if (wholeMode) {
    while (end > i && js_isSpaceOrLineTerminator(u[end - 1])) --end;
  }
  if (i >= end) return prefixMode ? JS_NAN : js_makeInt(0);

  bool negative = false;
  if (u[i] == '+') {
    ++i;
  } else if (u[i] == '-') {
    negative = true;
    ++i;
  }

  double v = 0;
  if (!prefixMode && end - i >= 2 && u[i] == '0' && (u[i + 1] == 'x' || u[i + 1] == 'X')) {
    i += 2;
    for (int d; i < end && (d = js_hexDigit(u[i])) >= 0; ++i) v = v * 16 + d;
    if (wholeMode && i < end) return JS_NAN;
    return js_newNumber(cx, negative ? -v : v);
  }

  static const char kInfinity[] = "Infinity";
  if (end - i >= 8 && js_equalCharsAscii(u + i, kInfinity, 8)) {
    if (wholeMode && end - i > 8) return JS_NAN;
    return negative ? JS_NEGINF : JS_POSINF;
  }

  bool noDigits = true;
  int fraction = 0;
  for (int d; i < end && (d = js_decimalDigit(u[i])) >= 0; ++i) {
    v = v * 10 + d;
    noDigits = false;
  }
  if (i < end && u[i] == '.') {
    ++i;
    for (int d; i < end && (d = js_decimalDigit(u[i])) >= 0; ++i) {
      v = v * 10 + d;
      ++fraction;
      noDigits = false;
    }
  }

  // The exponent saturates far beyond any double's range, so a long run of digits cannot wrap it.
  constexpr int64_t kExponentCap = 100000000;
  int64_t x = 0;
  bool exponentNegative = false;
  if (!noDigits && i < end && (u[i] == 'e' || u[i] == 'E')) {
    ++i;
    noDigits = true;
    if (i < end && (u[i] == '+' || u[i] == '-')) {
      exponentNegative = u[i] == '-';
      ++i;
    }
    for (int d; i < end && (d = js_decimalDigit(u[i])) >= 0; ++i) {
      if (x < kExponentCap) x = x * 10 + d;
      noDigits = false;
    }
  }

  int64_t e;
  if (fraction > 0) {
    if (x == 0) {
      e = -fraction;
    } else if (exponentNegative) {
      e = -(x + fraction);
    } else if (x < fraction) {
      e = -(fraction - x);
    } else {
      e = x - fraction;
    }
  } else {
    e = exponentNegative ? -x : x;
  }

  // A zero mantissa stays zero whatever the exponent (10^e itself may overflow to Infinity).
  if (v != 0) {
    if (e < 0) {
      v /= PowerOfTen(-e);
    } else if (e <= 500) {
      for (int64_t k = 0; k < e; ++k) v *= 10;
    } else {
      v *= PowerOfTen(e);
    }
  }

  if (noDigits) return JS_NAN;
  if (wholeMode && i < end) return JS_NAN;
  if (v == 0) return negative ? JS_NEGZERO : js_makeInt(0);
  return js_newNumber(cx, negative ? -v : v);
}

// ---- number to text ----

int js_formatNumberAscii(double v, int p, char* out) {
  DigitWriter w(out, JS_NUMBER_TEXT_MAX);
  if (p < 0 || p > 21) p = 0;
  if (std::isnan(v)) {
    for (const char* c = "NaN"; *c; ++c) w.Put(*c);
    return w.Finish();
  }
  if (v < 0) {
    w.Put('-');
    v = -v;
  }
  if (std::isinf(v)) {
    for (const char* c = "Infinity"; *c; ++c) w.Put(*c);
    return w.Finish();
  }
  if (v == 0) {
    w.Put('0');
    return w.Finish();
  }
  const int d = p > 0 ? p - 1 : 15;
  char digits[24];
  int n = SignificantDigits(v, d + 1, digits);
  if (n >= -6 && n < (p > 0 ? p : 21)) {
    if (p > 0) {
      w.Write(digits, d + 1, p - n - 1);
    } else {
      w.Write(digits, d + 1, 15 - n);
      if (n + 1 < 16) {
        w.TrimFraction();
      } else {
        for (; n + 1 > 16; --n) w.Put('0');
      }
    }
  } else {
    w.Write(digits, d + 1, d);
    if (p == 0) w.TrimFraction();
    w.Exponent(n);
  }
  return w.Finish();
}

js_Value js_formatNumber(js_Context* cx, double v, int precision) {
  char text[JS_NUMBER_TEXT_MAX];
  int n = js_formatNumberAscii(v, precision, text);
  return AsciiString(cx, text, n);
}

js_Value js_numberToString(js_Context* cx, js_Value number) {
  if (number == JS_NEGZERO) return js_predefinedAtom(JS_ATOM_Zero);
  if (number == JS_POSINF) return js_predefinedAtom(JS_ATOM_Infinity);
  if (number == JS_NEGINF) return js_predefinedAtom(JS_ATOM_MinusInfinity);
  if (number == JS_NAN) return js_predefinedAtom(JS_ATOM_NaN);
  if (js_isInt(number)) {
    // a small integer's text is its plain decimal digits, which needs no look at a double's expansion
    char text[16];
    char* end = text + sizeof text;
    char* at = end;
    const int32_t n = js_intValue(number);
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    do {
      *--at = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m);
    if (n < 0) *--at = '-';
    return AsciiString(cx, at, static_cast<int>(end - at));
  }
  return js_formatNumber(cx, js_numberToDouble(number), 0);
}

// The Number built-ins.

namespace {

constexpr int kFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;

const js_MethodSpec kNumberMethods[] = {
    {"toString", js_numberProtoToString, 1},      {"toLocaleString", js_numberProtoToString, 1},
    {"valueOf", js_numberProtoValueOf, 0},        {"toFixed", js_numberToFixed, 1},
    {"toExponential", js_numberToExponential, 1}, {"toPrecision", js_numberToPrecision, 1},
};

// this as a number (a Number object's value); NO value with a TypeError pending otherwise.
js_Value ThisNumber(js_Context* cx, const js_CallRecord* call) {
  js_Value v = call->thisv;
  if (js_isObject(v) && js_objectOf(v)->kind == JS_ATOM_Number) v = js_objectOf(v)->value;
  if (js_isNumber(v)) return v;
  js_throwTypeError(cx, JS_UNDEFINED);
  return JS_NOVALUE;
}

bool IsSpecial(js_Value v) { return v == JS_NEGZERO || v == JS_POSINF || v == JS_NEGINF || v == JS_NAN; }

// A RangeError whose message is the number's text; undefined.
js_Value ThrowRange(js_Context* cx, js_Value n) {
  js_RootGuard guard(cx);
  guard.push(n);
  js_Value text = js_toString(cx, n);
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  js_Object* e = js_newError(cx, text, JS_ATOM_RangeError);
  if (e) cx->exception = js_objectValue(e);
  return JS_UNDEFINED;
}

// The digit count argument converted to an int32; false with a RangeError when it lies outside
// [low, high] (or with the conversion's exception).
bool DigitCount(js_Context* cx, js_Value arg, int low, int high, int* out) {
  js_RootGuard guard(cx);
  js_Value n = js_toNumber(cx, arg);
  if (cx->exception != JS_UNDEFINED) return false;
  guard.push(n);
  const int32_t d = js_toInt32(cx, n);
  if (cx->exception != JS_UNDEFINED) return false;
  if (d < low || d > high) {
    ThrowRange(cx, n);
    return false;
  }
  *out = d;
  return true;
}

js_Value Ascii(js_Context* cx, const char* text, int n) {
  js_Value s = js_newStringFromCString(cx, text, n);
  if (!js_isString(s) && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return js_isString(s) ? s : JS_UNDEFINED;
}

}  // namespace

int js_initNumberClass(js_Context* cx, js_Object* global) {
  js_Object* proto = js_newObject(cx, JS_ATOM_Number, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return 0;
  proto->value = js_makeInt(0);
  js_NativeFunction* ctor = js_initStandardClass(cx, global, JS_ATOM_Number, proto, js_numberConstructor, 1,
                                                 kNumberMethods, static_cast<int>(std::size(kNumberMethods)));
  if (!ctor) return 0;
  js_RootGuard guard(cx);
  js_Value max = js_newNumber(cx, std::numeric_limits<double>::max());
  guard.push(max);
  js_Value min = js_newNumber(cx, std::numeric_limits<double>::denorm_min());
  guard.push(min);
  if (cx->exception != JS_UNDEFINED) return 0;
  js_Object* c = &ctor->header;
  js_defineProperty(c, js_predefinedAtom(JS_ATOM_MAX_VALUE), max, kFixed);
  js_defineProperty(c, js_predefinedAtom(JS_ATOM_MIN_VALUE), min, kFixed);
  js_defineProperty(c, js_predefinedAtom(JS_ATOM_NaN), JS_NAN, kFixed);
  js_defineProperty(c, js_predefinedAtom(JS_ATOM_NEGATIVE_INFINITY), JS_NEGINF, kFixed);
  js_defineProperty(c, js_predefinedAtom(JS_ATOM_POSITIVE_INFINITY), JS_POSINF, kFixed);
  js_defineProperty(global, js_predefinedAtom(JS_ATOM_NaN), JS_NAN, JS_PROP_DONTENUM | JS_PROP_PERMANENT);
  js_defineProperty(global, js_predefinedAtom(JS_ATOM_Infinity), JS_POSINF, JS_PROP_DONTENUM | JS_PROP_PERMANENT);
  return 1;
}

js_Value js_numberConstructor(js_Context* cx, const js_CallRecord* call) {
  js_Value n = call->argc == 0 ? js_makeInt(0) : js_toNumber(cx, call->args[0]);
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  if (!call->construct || !js_isObject(call->thisv)) return n;
  js_Object* self = js_objectOf(call->thisv);
  self->kind = JS_ATOM_Number;
  self->value = n;
  return call->thisv;
}

js_Value js_numberProtoToString(js_Context* cx, const js_CallRecord* call) {
  js_Value v = ThisNumber(cx, call);
  if (v == JS_NOVALUE) return JS_UNDEFINED;
  const js_Value radix = call->args[0];
  if (js_isInt(v) && js_isInt(radix) && js_intValue(radix) >= 2 && js_intValue(radix) <= 36) {
    const int r = js_intValue(radix);
    int64_t n = js_intValue(v);
    char text[48];
    int len = 0;
    if (n < 0) {
      text[len++] = '-';
      n = -n;
    }
    if (r == 16) {
      text[len++] = '0';
      text[len++] = 'x';
    }
    char digits[40];
    int count = 0;
    do {
      const int d = static_cast<int>(n % r);
      digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
      n /= r;
    } while (n > 0);
    while (count > 0) text[len++] = digits[--count];
    return Ascii(cx, text, len);
  }
  js_Value s = js_numberToString(cx, v);
  return js_isString(s) ? s : JS_UNDEFINED;
}

js_Value js_numberProtoValueOf(js_Context* cx, const js_CallRecord* call) {
  js_Value v = ThisNumber(cx, call);
  return v == JS_NOVALUE ? JS_UNDEFINED : v;
}

js_Value js_numberToFixed(js_Context* cx, const js_CallRecord* call) {
  js_Value v = ThisNumber(cx, call);
  if (v == JS_NOVALUE) return JS_UNDEFINED;
  if (IsSpecial(v) && v != JS_NEGZERO) return js_numberToString(cx, v);
  int digits = 0;
  if (!DigitCount(cx, call->args[0], 0, 20, &digits)) return JS_UNDEFINED;
  double x = js_numberToDouble(v);
  // From 1e21 up the number's own text (the scaled value would not fit the digits).
  if (std::fabs(x) >= 1e21) return js_numberToString(cx, v);
  char text[JS_NUMBER_TEXT_MAX + 24];
  int len = 0;
  if (x < 0) {
    text[len++] = '-';
    x = -x;
  }
  // floor(x * 10^digits + 0.5), its exact integer digits, then the point before the last ones.
  const double scaled = std::floor(x * PowerOfTen(digits) + 0.5);
  char whole[48];
  int count = std::snprintf(whole, sizeof whole, "%.0f", scaled);
  DigitWriter w(text + len, static_cast<int>(sizeof text) - len);
  w.Write(whole, count, digits);
  len += w.Finish();
  return Ascii(cx, text, len);
}

js_Value js_numberToExponential(js_Context* cx, const js_CallRecord* call) {
  js_Value v = ThisNumber(cx, call);
  if (v == JS_NOVALUE) return JS_UNDEFINED;
  int digits = 0;
  if (!DigitCount(cx, call->args[0], 0, 20, &digits)) return JS_UNDEFINED;
  if (IsSpecial(v)) return js_numberToString(cx, v);
  double x = js_numberToDouble(v);
  if (x == 0) return Ascii(cx, "0", 1);
  // Without an argument as many digits as 16 significant ones need; an explicit 0 writes none.
  const bool omitted = call->args[0] == JS_UNDEFINED;
  const int d = omitted ? 16 : digits;
  char text[JS_NUMBER_TEXT_MAX + 24];
  DigitWriter w(text, static_cast<int>(sizeof text));
  if (x < 0) {
    w.Put('-');
    x = -x;
  }
  char sig[24];
  const int n = SignificantDigits(x, d + 1, sig);
  w.Write(sig, d + 1, d);
  if (omitted) w.TrimFraction();
  w.Exponent(n);
  const int len = w.Finish();
  return Ascii(cx, text, len);
}

js_Value js_numberToPrecision(js_Context* cx, const js_CallRecord* call) {
  js_Value v = ThisNumber(cx, call);
  if (v == JS_NOVALUE) return JS_UNDEFINED;
  if (IsSpecial(v) || call->args[0] == JS_UNDEFINED) return js_numberToString(cx, v);
  int precision = 0;
  if (!DigitCount(cx, call->args[0], 1, 21, &precision)) return JS_UNDEFINED;
  return js_formatNumber(cx, js_numberToDouble(v), precision);
}
