// Number building, arithmetic and the number-text conversions.
#include "browser/script/jsNumber.h"

#include <algorithm>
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

// The first count (1 to 17) significant digits of v (finite, above 0) correctly rounded by the C
// library, into digits; answers the decimal exponent of the first digit.
int RoundedDigits(double v, int count, char* digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", count - 1, v);
  digits[0] = text[0];
  for (int i = 1; i < count; ++i) digits[i] = text[i + 1];
  const char* e = std::strchr(text, 'e');
  return e ? std::atoi(e + 1) : 0;
}

// Whether the count digits with the first at decimal exponent n read back as v.
bool ReadsBack(const char* digits, int count, int n, double v) {
  char text[48];
  int len = 0;
  for (int i = 0; i < count; ++i) text[len++] = digits[i];
  std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "e%d", n - count + 1);
  return std::strtod(text, nullptr) == v;
}

// The count digits moved one unit of the last digit up or down (the other neighbour of v on the grid
// of count digits); answers the new exponent of the first digit. Digits of all zeros never come here.
int StepDigits(char* digits, int count, int n, bool up) {
  int i = count - 1;
  if (up) {
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
      return n;
    }
    digits[0] = '1';
    return n + 1;
  }
  while (i >= 0 && digits[i] == '0') digits[i--] = '9';
  --digits[i];
  if (digits[0] == '0') {  // 10..0 stepped down: 99..9 one place lower
    for (int k = 0; k < count; ++k) digits[k] = '9';
    return n - 1;
  }
  return n;
}

// The shortest digits that read back as v (finite, above 0), the nearest to v among those of that
// length: their count and the decimal exponent of the first. For a normal double that is not a power
// of two the neighbours lie at equal distances, and a text of 15 or fewer digits that reads back is
// also the rounding to 15 digits (it lies far closer to v than that grid's spacing), so the rounding
// to 15 digits without its trailing zeros is the answer when it reads back, else 16 or 17 digits.
// Below the normal range and at powers of two (whose lower neighbour is nearer) every length is tried,
// with the grid point on the other side of v as well.
int ShortestDigits(double v, char* digits, int* count) {
  int exponent2 = 0;
  const bool powerOfTwo = std::frexp(v, &exponent2) == 0.5;
  if (!powerOfTwo && v >= std::numeric_limits<double>::min()) {
    for (int k = 15; k <= 17; ++k) {
      const int n = RoundedDigits(v, k, digits);
      if (k == 17 || ReadsBack(digits, k, n, v)) {
        *count = k;
        while (*count > 1 && digits[*count - 1] == '0') --*count;
        return n;
      }
    }
  }
  for (int k = 1;; ++k) {
    int n = RoundedDigits(v, k, digits);
    if (k == 17 || ReadsBack(digits, k, n, v)) {
      *count = k;
      return n;
    }
    char other[20];
    std::memcpy(other, digits, static_cast<size_t>(k));
    char text[48];
    std::snprintf(text, sizeof text, "%.*se%d", k, digits, n - k + 1);
    const bool below = std::strtod(text, nullptr) < v;
    const int m = StepDigits(other, k, n, below);
    if (ReadsBack(other, k, m, v)) {
      std::memcpy(digits, other, static_cast<size_t>(k));
      *count = k;
      return m;
    }
  }
}

// The digits of a finite value's integer part (at most 2^1024) in a radix, most significant first,
// by exact division of its binary digits; their count.
int IntegerRadixDigits(double ip, int radix, char* out) {
  constexpr int kLimbs = 34;
  uint32_t limbs[kLimbs] = {};  // little-endian 32-bit limbs
  int exponent2 = 0;
  const double mantissa = std::frexp(ip, &exponent2);
  uint64_t m = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  int shift = exponent2 - 53;  // ip = m * 2^shift
  while (shift < 0) {
    m >>= 1;
    ++shift;
  }
  const int limb = shift / 32, bit = shift % 32;
  const unsigned __int128 wide = static_cast<unsigned __int128>(m) << bit;
  for (int i = 0; i < 3 && limb + i < kLimbs; ++i) limbs[limb + i] = static_cast<uint32_t>(wide >> (32 * i));
  int top = kLimbs;
  while (top > 0 && limbs[top - 1] == 0) --top;
  char reversed[1100];
  int count = 0;
  do {
    uint64_t rest = 0;
    for (int i = top - 1; i >= 0; --i) {
      const uint64_t cur = (rest << 32) | limbs[i];
      limbs[i] = static_cast<uint32_t>(cur / static_cast<uint64_t>(radix));
      rest = cur % static_cast<uint64_t>(radix);
    }
    reversed[count++] = static_cast<char>(rest < 10 ? '0' + rest : 'a' + rest - 10);
    while (top > 0 && limbs[top - 1] == 0) --top;
  } while (top > 0 && count < static_cast<int>(sizeof reversed));
  for (int i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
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
  const double product = js_numberToDouble(a) * js_numberToDouble(b);
  // a product too small for a double keeps its sign: -0.1 * 5e-324 is -0
  if (product == 0) return Zero(IsNegative(a) != IsNegative(b));
  return js_newNumber(cx, product);
}

js_Value js_numberDiv(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN) return JS_NAN;
  if ((IsInfinite(a) && IsInfinite(b)) || (IsZero(a) && IsZero(b))) return JS_NAN;
  bool negative = IsNegative(a) != IsNegative(b);
  if (IsInfinite(a)) return Infinity(negative);
  if (IsInfinite(b)) return Zero(negative);
  if (IsZero(b)) return Infinity(negative);
  if (IsZero(a)) return Zero(negative);
  const double quotient = js_numberToDouble(a) / js_numberToDouble(b);
  if (quotient == 0) return Zero(negative);  // too small for a double, with its sign
  return js_newNumber(cx, quotient);
}

js_Value js_numberMod(js_Context* cx, js_Value a, js_Value b) {
  if (a == JS_NAN || b == JS_NAN || IsInfinite(a) || IsZero(b)) return JS_NAN;
  if (IsInfinite(b) || IsZero(a)) return a;
  const double r = js_fmod(js_numberToDouble(a), js_numberToDouble(b));
  // a zero remainder keeps the dividend's sign: -4 % 2 is -0
  if (r == 0 && IsNegative(a)) return JS_NEGZERO;
  return js_newNumber(cx, r);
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

void js_addDecimalDigit(js_DecimalDigits* d, int digit, bool fraction) {
  if (d->count == 0 && digit == 0) {  // a leading zero only moves the point
    if (fraction) --d->exponent;
    return;
  }
  if (d->count < JS_DECIMAL_KEPT) {
    d->digits[d->count++] = static_cast<char>('0' + digit);
    if (fraction) --d->exponent;
    return;
  }
  if (digit != 0) d->dropped = true;
  if (!fraction) ++d->exponent;
}

double js_decimalValue(const js_DecimalDigits* d, int64_t exponent10) {
  if (d->count == 0) return 0;
  // far beyond any double's range either way, so the sum cannot wrap
  constexpr int64_t kCap = 1000000000;
  const int64_t e = std::clamp(d->exponent, -kCap, kCap) + std::clamp(exponent10, -kCap, kCap);
  // Up to 15 digits are an exact double, and so is 10^k up to 22: one multiplication or division
  // then rounds once, correctly.
  if (d->count <= 15 && !d->dropped && e >= -22 && e <= 22) {
    double m = 0;
    for (int i = 0; i < d->count; ++i) m = m * 10 + (d->digits[i] - '0');
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return e >= 0 ? m * kPowers[e] : m / kPowers[-e];
  }
  // Otherwise the C library's correctly rounded reading of the same digits; a dropped nonzero digit is
  // kept as a final 1, which decides a tie the same way.
  char text[JS_DECIMAL_KEPT + 32];
  std::memcpy(text, d->digits, static_cast<size_t>(d->count));
  int len = d->count;
  int64_t last = e;
  if (d->dropped) {
    text[len++] = '1';
    --last;
  }
  std::snprintf(text + len, sizeof text - static_cast<size_t>(len), "e%lld", static_cast<long long>(last));
  return std::strtod(text, nullptr);
}

void js_addBinaryDigit(js_BinaryDigits* b, int digit, int bitCount) {
  for (int i = bitCount - 1; i >= 0; --i) {
    const unsigned bit = (static_cast<unsigned>(digit) >> i) & 1u;
    if (b->used == 0 && bit == 0) continue;
    if (b->used < 64) {
      b->bits = (b->bits << 1) | bit;
      ++b->used;
    } else {
      ++b->dropped;
      if (bit) b->nonzeroDropped = true;
    }
  }
}

double js_binaryValue(const js_BinaryDigits* b) {
  if (b->used <= 53)
    return std::ldexp(static_cast<double>(b->bits), static_cast<int>(std::min<int64_t>(b->dropped, 4096)));
  const int shift = b->used - 53;
  uint64_t keep = b->bits >> shift;
  const uint64_t rest = b->bits & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (b->nonzeroDropped || (keep & 1)))) ++keep;
  return std::ldexp(static_cast<double>(keep), static_cast<int>(std::min<int64_t>(b->dropped + shift, 4096)));
}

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

  if (!prefixMode && end - i >= 2 && u[i] == '0' && (u[i + 1] == 'x' || u[i + 1] == 'X')) {
    i += 2;
    js_BinaryDigits bits;
    for (int d; i < end && (d = js_hexDigit(u[i])) >= 0; ++i) js_addBinaryDigit(&bits, d, 4);
    if (wholeMode && i < end) return JS_NAN;
    const double v = js_binaryValue(&bits);
    return js_newNumber(cx, negative ? -v : v);
  }

  static const char kInfinity[] = "Infinity";
  if (end - i >= 8 && js_equalCharsAscii(u + i, kInfinity, 8)) {
    if (wholeMode && end - i > 8) return JS_NAN;
    return negative ? JS_NEGINF : JS_POSINF;
  }

  bool noDigits = true;
  js_DecimalDigits digits;
  for (int d; i < end && (d = js_decimalDigit(u[i])) >= 0; ++i) {
    js_addDecimalDigit(&digits, d, false);
    noDigits = false;
  }
  if (i < end && u[i] == '.') {
    ++i;
    for (int d; i < end && (d = js_decimalDigit(u[i])) >= 0; ++i) {
      js_addDecimalDigit(&digits, d, true);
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

  if (noDigits) return JS_NAN;
  if (wholeMode && i < end) return JS_NAN;
  const double v = js_decimalValue(&digits, exponentNegative ? -x : x);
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
  char digits[24];
  if (p == 0) {
    // the shortest digits: fixed notation pads an integer with zeros up to its point
    int count = 0;
    const int n = ShortestDigits(v, digits, &count);
    if (n >= -6 && n < 21) {
      if (n + 1 >= count) {
        w.Write(digits, count, 0);
        for (int k = count; k < n + 1; ++k) w.Put('0');
      } else {
        w.Write(digits, count, count - n - 1);
      }
    } else {
      w.Write(digits, count, count - 1);
      w.Exponent(n);
    }
    return w.Finish();
  }
  const int d = p - 1;
  const int n = SignificantDigits(v, d + 1, digits);
  if (n >= -6 && n < p) {
    w.Write(digits, d + 1, p - n - 1);
  } else {
    w.Write(digits, d + 1, d);
    w.Exponent(n);
  }
  return w.Finish();
}

int js_formatRadixAscii(double v, int radix, char* out) {
  int len = 0;
  if (v < 0) {
    out[len++] = '-';
    v = -v;
  }
  double ip = std::floor(v);
  double fraction = v - ip;  // exact
  // Fraction digits while they still tell v from its neighbours: delta is half the gap to the next
  // double, scaled along with the fraction; the last digit is rounded up when the rest is above half
  // (or half with an odd digit) and rounding up stays within delta.
  char frac[1100];
  int count = 0;
  double delta = 0.5 * (std::nextafter(v, HUGE_VAL) - v);
  delta = std::max(delta, std::numeric_limits<double>::denorm_min());
  if (fraction >= delta) {
    do {
      fraction *= radix;
      delta *= radix;
      const int digit = static_cast<int>(fraction);
      frac[count++] = static_cast<char>(digit);
      fraction -= digit;
      if (fraction > 0.5 || (fraction == 0.5 && (digit & 1))) {
        if (fraction + delta > 1) {
          // round up, carrying through digits of radix - 1 (and into the integer part past the first)
          for (;;) {
            if (count == 0) {
              ip += 1;
              break;
            }
            if (frac[count - 1] + 1 < radix) {
              ++frac[count - 1];
              break;
            }
            --count;
          }
          break;
        }
      }
    } while (fraction >= delta && count < static_cast<int>(sizeof frac));
  }
  len += IntegerRadixDigits(ip, radix, out + len);
  if (count > 0) {
    out[len++] = '.';
    for (int i = 0; i < count; ++i) out[len++] = static_cast<char>(frac[i] < 10 ? '0' + frac[i] : 'a' + frac[i] - 10);
  }
  out[len] = '\0';
  return len;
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
  // a radix other than 10 (2 to 36) writes the number's digits in that radix, with no prefix
  int radix = 10;
  if (call->argc > 0 && call->args[0] != JS_UNDEFINED) {
    const js_Value r = js_toInteger(cx, call->args[0]);
    if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
    if (js_isInt(r) && js_intValue(r) >= 2 && js_intValue(r) <= 36) radix = js_intValue(r);
  }
  if (radix == 10 || IsSpecial(v)) {
    js_Value s = js_numberToString(cx, v);
    return js_isString(s) ? s : JS_UNDEFINED;
  }
  char text[JS_RADIX_TEXT_MAX];
  const int len = js_formatRadixAscii(js_numberToDouble(v), radix, text);
  return Ascii(cx, text, len);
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
  // The integer n nearest to x * 10^digits, the larger one of two equally near, from x's exact
  // expansion (no double ever holds the scaled value); then the point before its last digits.
  char exact[1200];
  const int width = std::snprintf(exact, sizeof exact, "%.1080f", x);
  const char* point = std::strchr(exact, '.');
  char whole[64];
  int count = 0;
  for (const char* c = exact; c < point && count < 40; ++c) whole[count++] = *c;
  for (int k = 0; k < digits; ++k) whole[count++] = point[1 + k];
  if (point + 1 + digits < exact + width && point[1 + digits] >= '5') {
    int k = count - 1;
    while (k >= 0 && whole[k] == '9') whole[k--] = '0';
    if (k >= 0) {
      ++whole[k];
    } else {
      std::memmove(whole + 1, whole, static_cast<size_t>(count));
      whole[0] = '1';
      ++count;
    }
  }
  int skip = 0;  // the leading zeros of the integer (Write adds back those the point needs)
  while (skip < count - 1 && whole[skip] == '0') ++skip;
  DigitWriter w(text + len, static_cast<int>(sizeof text) - len);
  w.Write(whole + skip, count - skip, digits);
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
  // Without an argument as many digits as tell the number apart (the shortest that read back); an
  // explicit 0 writes none.
  const bool omitted = call->args[0] == JS_UNDEFINED;
  char text[JS_NUMBER_TEXT_MAX + 24];
  DigitWriter w(text, static_cast<int>(sizeof text));
  if (x < 0) {
    w.Put('-');
    x = -x;
  }
  char sig[24];
  int count = digits + 1;
  const int n = omitted ? ShortestDigits(x, sig, &count) : SignificantDigits(x, count, sig);
  w.Write(sig, count, count - 1);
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
