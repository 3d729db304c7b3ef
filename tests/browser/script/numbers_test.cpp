// Script numbers: the compact forms, the arithmetic on the special values, and the number-text
// conversions (text read into the nearest double; numbers written with the shortest text that reads back).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsNumber.h"

namespace {

using quj_test::ScriptEngineTest;

// The immediate integer form of +0. The tests compare js_Value words, so an expected kZero also
// demands this compact form and is a different word from JS_NEGZERO.
const js_Value kZero = js_makeInt(0);

// Helpers that turn C++ doubles and text into script numbers and back, so that the tables below
// can be written with plain literals.
class NumberTest : public ScriptEngineTest {
 protected:
  // This goes through js_newNumber, so the result may be an immediate, a constant or a boxed cell.
  // Num(-0.0) gives kZero, so rows that need a negative zero name JS_NEGZERO directly.
  js_Value Num(double d) { return js_newNumber(cx_, d); }
  // The number written with precision p, as text.
  static std::string Format(double v, int p = 0) {
    char text[JS_NUMBER_TEXT_MAX];
    // Precision 0 asks for the shortest text that reads back. A positive precision is the number
    // of significant digits, so 123.456 with 4 gives "123.5".
    js_formatNumberAscii(v, p, text);
    return text;
  }
  // The flags 0, 1 demand that the entire text is one number: "12px" gives NaN, and empty or blank
  // text gives 0.
  js_Value Whole(const char* text) { return js_stringToNumber(cx_, Str(text), 0, 1); }
  // The flags 1, 0 read the number the text begins with and ignore the rest: "12px" gives 12, but
  // text without a leading number, the empty one included, gives NaN.
  js_Value Prefix(const char* text) { return js_stringToNumber(cx_, Str(text), 1, 0); }
  // A number value as a double (the constants included) for comparisons.
  static double D(js_Value v) { return js_valueToDouble(v); }
};

TEST_F(NumberTest, DoublesTakeTheImmediateFormWheneverTheyCan) {
  EXPECT_EQ(Num(0.0), kZero);
  EXPECT_EQ(Num(-0.0), kZero);  // a computed -0.0 becomes +0
  // The immediate range is -2^29 to 2^29-1, and both ends must still fit without a cell.
  EXPECT_EQ(Num(536870911.0), js_makeInt(JS_INT_MAX));
  EXPECT_EQ(Num(-536870912.0), js_makeInt(JS_INT_MIN));
  // JS_NAN can be compared with EXPECT_EQ because the word is compared. A NaN double would never
  // equal itself.
  EXPECT_EQ(Num(std::nan("")), JS_NAN);
  EXPECT_EQ(Num(HUGE_VAL), JS_POSINF);
  EXPECT_EQ(Num(-HUGE_VAL), JS_NEGINF);
  // Values that just miss the immediate form: one step past either end, a fraction, and extreme
  // magnitudes. 4294967295.0 also catches a cut to 32 bits, which would turn it into -1, a value
  // that fits.
  for (double d : {536870912.0, -536870913.0, 0.5, -1e300, 4294967295.0, 5e-324}) {
    js_Value v = Num(d);
    ASSERT_TRUE(js_isBoxedNumber(v)) << d;
    EXPECT_EQ(js_numberToDouble(v), d);
  }
  EXPECT_EQ(js_newNumberFromInt(cx_, JS_INT_MAX), js_makeInt(JS_INT_MAX));
  // INT32_MIN is a valid int32_t but lies below JS_INT_MIN, so the integer constructor has to box
  // as well.
  EXPECT_TRUE(js_isBoxedNumber(js_newNumberFromInt(cx_, INT32_MIN)));
  EXPECT_EQ(js_numberToDouble(js_newNumberFromInt(cx_, INT32_MIN)), -2147483648.0);
  // The unsigned constructor must keep the value above INT32_MAX. Read as signed, the same bits
  // would be -1 and come back as an immediate.
  js_Value big = js_newNumberFromUint(cx_, 0xffffffffu);
  ASSERT_TRUE(js_isBoxedNumber(big));
  EXPECT_EQ(js_numberToDouble(big), 4294967295.0);
  // js_numberToDouble gives 0.0 for this constant and not a NaN, so a caller has to rule the
  // constants out first or use js_valueToDouble, as D does.
  EXPECT_EQ(js_numberToDouble(JS_NAN), 0.0);  // the constants are tested before
}

// Each operation over the special values; the result is compared as a word for constants and
// integers and by its double otherwise.
TEST_F(NumberTest, ArithmeticOnTheSpecialValues) {
  using Op = js_Value (*)(js_Context*, js_Value, js_Value);
  const js_Value one = js_makeInt(1), minusOne = js_makeInt(-1), two = js_makeInt(2);
  struct Row {
    const char* what;
    // The four binary operations and the remainder share one signature, which lets a single table
    // drive them all.
    Op op;
    // JS_UNDEFINED in expected is a marker and no real result: it stands for a boxed 2^29.
    js_Value a, b, expected;
  };
  // Zero results carry a sign. -0.1 * 5e-324 is about -4.9e-325, less than half the smallest
  // subnormal, so it rounds to zero and stays negative. The remainder truncates the quotient and
  // takes the dividend's sign: -7 % 2 has quotient -3 and remainder -1, while -4 % 2 leaves a zero
  // that must be JS_NEGZERO. Integer operands therefore need the sign check too, as in 0 * -1.
  const Row rows[] = {
      {"NaN + 1", js_numberAdd, JS_NAN, one, JS_NAN},
      {"Inf + -Inf", js_numberAdd, JS_POSINF, JS_NEGINF, JS_NAN},
      {"-Inf + Inf", js_numberAdd, JS_NEGINF, JS_POSINF, JS_NAN},
      {"Inf + 1", js_numberAdd, JS_POSINF, one, JS_POSINF},
      {"1 + -Inf", js_numberAdd, one, JS_NEGINF, JS_NEGINF},
      {"-0 + -0", js_numberAdd, JS_NEGZERO, JS_NEGZERO, JS_NEGZERO},
      {"-0 + 0", js_numberAdd, JS_NEGZERO, kZero, kZero},
      {"0 + -0", js_numberAdd, kZero, JS_NEGZERO, kZero},
      {"2^29-1 + 1 boxes", js_numberAdd, js_makeInt(JS_INT_MAX), one, JS_UNDEFINED},
      {"Inf - Inf", js_numberSub, JS_POSINF, JS_POSINF, JS_NAN},
      {"-Inf - -Inf", js_numberSub, JS_NEGINF, JS_NEGINF, JS_NAN},
      {"Inf - -Inf", js_numberSub, JS_POSINF, JS_NEGINF, JS_POSINF},
      {"1 - Inf", js_numberSub, one, JS_POSINF, JS_NEGINF},
      {"1 - -Inf", js_numberSub, one, JS_NEGINF, JS_POSINF},
      {"-0 - 0", js_numberSub, JS_NEGZERO, kZero, JS_NEGZERO},
      {"0 - -0", js_numberSub, kZero, JS_NEGZERO, kZero},
      {"1 - 1", js_numberSub, one, one, kZero},
      {"Inf * 0", js_numberMul, JS_POSINF, kZero, JS_NAN},
      {"-0 * -Inf", js_numberMul, JS_NEGZERO, JS_NEGINF, JS_NAN},
      {"-Inf * -2", js_numberMul, JS_NEGINF, js_makeInt(-2), JS_POSINF},
      {"Inf * -Inf", js_numberMul, JS_POSINF, JS_NEGINF, JS_NEGINF},
      {"-0 * -0", js_numberMul, JS_NEGZERO, JS_NEGZERO, kZero},
      {"-0 * 2", js_numberMul, JS_NEGZERO, two, JS_NEGZERO},
      {"-0 * -1", js_numberMul, JS_NEGZERO, minusOne, kZero},
      {"-1 * -0", js_numberMul, minusOne, JS_NEGZERO, kZero},
      {"2 * -0", js_numberMul, two, JS_NEGZERO, JS_NEGZERO},
      {"0 * -1 (a zero product takes the sign of the operands)", js_numberMul, kZero, minusOne, JS_NEGZERO},
      {"-0.1 * 5e-324 (an underflow keeps its sign)", js_numberMul, Num(-0.1), Num(5e-324), JS_NEGZERO},
      {"5e-324 * 0.1", js_numberMul, Num(5e-324), Num(0.1), kZero},
      {"5e-324 / -2.1", js_numberDiv, Num(5e-324), Num(-2.1), JS_NEGZERO},
      {"-5e-324 / -3", js_numberDiv, Num(-5e-324), js_makeInt(-3), kZero},
      {"Inf / Inf", js_numberDiv, JS_POSINF, JS_NEGINF, JS_NAN},
      {"0 / -0", js_numberDiv, kZero, JS_NEGZERO, JS_NAN},
      {"-Inf / 2", js_numberDiv, JS_NEGINF, two, JS_NEGINF},
      {"Inf / -0", js_numberDiv, JS_POSINF, JS_NEGZERO, JS_NEGINF},
      {"1 / Inf", js_numberDiv, one, JS_POSINF, kZero},
      {"-1 / Inf", js_numberDiv, minusOne, JS_POSINF, JS_NEGZERO},
      {"1 / 0", js_numberDiv, one, kZero, JS_POSINF},
      {"1 / -0", js_numberDiv, one, JS_NEGZERO, JS_NEGINF},
      {"-1 / 0", js_numberDiv, minusOne, kZero, JS_NEGINF},
      {"0 / -1", js_numberDiv, kZero, minusOne, JS_NEGZERO},
      {"-0 / -1", js_numberDiv, JS_NEGZERO, minusOne, kZero},
      {"Inf % 2", js_numberMod, JS_POSINF, two, JS_NAN},
      {"1 % 0", js_numberMod, one, kZero, JS_NAN},
      {"1 % -0", js_numberMod, one, JS_NEGZERO, JS_NAN},
      {"-1 % Inf", js_numberMod, minusOne, JS_POSINF, minusOne},
      {"-0 % 2", js_numberMod, JS_NEGZERO, two, JS_NEGZERO},
      {"-7 % 2", js_numberMod, js_makeInt(-7), two, minusOne},
      {"7 % -2", js_numberMod, js_makeInt(7), js_makeInt(-2), one},
      {"-4 % 2 (a zero remainder keeps the dividend's sign)", js_numberMod, js_makeInt(-4), two, JS_NEGZERO},
      {"-4.5 % 1.5", js_numberMod, Num(-4.5), Num(1.5), JS_NEGZERO},
      {"-4 % -2", js_numberMod, js_makeInt(-4), js_makeInt(-2), JS_NEGZERO},
      {"4 % -2", js_numberMod, js_makeInt(4), js_makeInt(-2), kZero},
  };
  for (const Row& r : rows) {
    js_Value got = r.op(cx_, r.a, r.b);
    // A boxed result is a cell whose word the table can't know in advance, so it is checked by its
    // double: 536870911 + 1 = 536870912, one past JS_INT_MAX.
    if (r.expected == JS_UNDEFINED) {
      // This has to stop the test on failure, since the next line reads the value as a boxed
      // number.
      ASSERT_TRUE(js_isBoxedNumber(got)) << r.what;
      EXPECT_EQ(js_numberToDouble(got), 536870912.0) << r.what;
    } else {
      EXPECT_EQ(got, r.expected) << r.what;
    }
  }
  // 0.5, 0.25 and 0.75 are exact in binary, so the sum can be compared without a tolerance.
  js_Value sum = js_numberAdd(cx_, Num(0.5), Num(0.25));
  EXPECT_EQ(js_numberToDouble(sum), 0.75);
  // A quotient that comes out whole returns to the immediate form: 6 / 3 must be the same word as
  // js_makeInt(2).
  EXPECT_EQ(js_numberDiv(cx_, js_makeInt(6), js_makeInt(3)), two);
  EXPECT_EQ(js_numberToDouble(js_numberDiv(cx_, one, js_makeInt(4))), 0.25);
  // The remainder works on fractions too: 5.5 - 2 * 2 = 1.5.
  EXPECT_EQ(js_numberToDouble(js_numberMod(cx_, Num(5.5), two)), 1.5);
}

TEST_F(NumberTest, NegationSwapsZerosAndInfinities) {
  // The immediate integer 0 has no sign bit to flip, so negating it has to switch to the
  // JS_NEGZERO constant, and negating that has to switch back.
  EXPECT_EQ(js_numberNeg(cx_, kZero), JS_NEGZERO);
  EXPECT_EQ(js_numberNeg(cx_, JS_NEGZERO), kZero);
  EXPECT_EQ(js_numberNeg(cx_, JS_POSINF), JS_NEGINF);
  EXPECT_EQ(js_numberNeg(cx_, JS_NEGINF), JS_POSINF);
  EXPECT_EQ(js_numberNeg(cx_, JS_NAN), JS_NAN);
  EXPECT_EQ(js_numberNeg(cx_, js_makeInt(5)), js_makeInt(-5));
  js_Value v = js_numberNeg(cx_, js_makeInt(JS_INT_MIN));  // 2^29 no longer fits
  ASSERT_TRUE(js_isBoxedNumber(v));
  EXPECT_EQ(js_numberToDouble(v), 536870912.0);
}

TEST_F(NumberTest, EqualityAndOrderOfNumbers) {
  const js_Value half = Num(0.5), otherHalf = Num(0.5);
  // If both were the same cell, the first row would pass on equal words alone and would not show
  // that the doubles are compared.
  ASSERT_NE(half, otherHalf);  // two cells
  struct Row {
    js_Value a, b;
    // The expected results of js_numberEquals with flag 0 and 1, then of js_numberLess with flag 0
    // and 1.
    int equal, equalStrict, less, lessOrdered;
  };
  // The flag matters for the zeros. With 0, -0 and +0 are equal and neither is less. With 1 they
  // are unequal and -0 comes before +0, so the pair is listed in both orders: lessOrdered is 1 for
  // (-0, +0) and 0 for (+0, -0).
  const Row rows[] = {
      {half, otherHalf, 1, 1, 0, 0},        {JS_NEGZERO, kZero, 1, 0, 0, 1},
      {kZero, JS_NEGZERO, 1, 0, 0, 0},      {js_makeInt(1), js_makeInt(2), 0, 0, 1, 1},
      {js_makeInt(-3), half, 0, 0, 1, 1},   {JS_POSINF, JS_POSINF, 1, 1, 0, 0},
      {JS_POSINF, Num(1e308), 0, 0, 0, 0},  {Num(1e308), JS_POSINF, 0, 0, 1, 1},
      {JS_NEGINF, Num(-1e308), 0, 0, 1, 1}, {Num(-1e308), JS_NEGINF, 0, 0, 0, 0},
      {JS_NEGZERO, half, 0, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << D(r.a) << " vs " << D(r.b));
    EXPECT_EQ(js_numberEquals(r.a, r.b, 0), r.equal);
    EXPECT_EQ(js_numberEquals(r.a, r.b, 1), r.equalStrict);
    EXPECT_EQ(js_numberLess(r.a, r.b, 0), r.less);
    EXPECT_EQ(js_numberLess(r.a, r.b, 1), r.lessOrdered);
  }
}

// The shortest text that reads back as the same double (the nearest of that length), with the hard
// cases: sums that land beside a short decimal, 17-digit values, integers beyond 2^53 padded with
// zeros, powers of two (whose lower neighbour is nearer than the upper), the ends of the normal and
// subnormal ranges.
TEST_F(NumberTest, NumbersAreWrittenWithTheShortestTextThatReadsBack) {
  struct Row {
    double v;
    int precision;
    const char* text;
  };
  // Shortest form switches to an exponent at 1e21 and below 1e-6. With a precision, the exponent
  // form starts when the digits before the point outnumber it: 123456 with 2 gives "1.2e+5".
  // Rounding can carry first: 99.99 with 2 becomes 100, written "1.0e+2". The literal
  // 9007199254740993.0 is already rounded to ...992 by the compiler.
  const Row rows[] = {
      {0.1 + 0.2, 0, "0.30000000000000004"},
      {0.1, 0, "0.1"},
      {1e21, 0, "1e+21"},
      {1e20, 0, "100000000000000000000"},
      {123456789012345678.0, 0, "123456789012345680"},
      {100111122133144155.0, 0, "100111122133144160"},
      {0.000001, 0, "0.000001"},
      {0.0000001, 0, "1e-7"},
      {1.5e-7, 0, "1.5e-7"},
      {123.456, 0, "123.456"},
      {-123.456, 0, "-123.456"},
      {0.5, 0, "0.5"},
      {-0.0, 0, "0"},
      {42, 0, "42"},
      {536870912, 0, "536870912"},
      {4294967295.0, 0, "4294967295"},
      {1.0 / 3, 0, "0.3333333333333333"},
      {2.0 / 3, 0, "0.6666666666666666"},
      {1e100, 0, "1e+100"},
      {1e23, 0, "1e+23"},
      {5e-324, 0, "5e-324"},
      {1e-323, 0, "1e-323"},
      {2.2250738585072014e-308, 0, "2.2250738585072014e-308"},
      {2.225073858507201e-308, 0, "2.225073858507201e-308"},
      {1.7976931348623157e308, 0, "1.7976931348623157e+308"},
      {9007199254740992.0, 0, "9007199254740992"},
      {9007199254740994.0, 0, "9007199254740994"},
      {18014398509481984.0, 0, "18014398509481984"},
      {0x1p-1021, 0, "4.450147717014403e-308"},
      {0x1p+100, 0, "1.2676506002282294e+30"},
      {0x1p-100, 0, "7.888609052210118e-31"},
      {0x1p+1023, 0, "8.98846567431158e+307"},
      {5.0e-22, 0, "5e-22"},
      {1.0000000000000002, 0, "1.0000000000000002"},
      {0.9999999999999999, 0, "0.9999999999999999"},
      {-1e-10, 0, "-1e-10"},
      {9007199254740993.0, 0, "9007199254740992"},
      {0.00015, 2, "0.00015"},
      {123456, 2, "1.2e+5"},
      {123.456, 4, "123.5"},
      {1, 3, "1.00"},
      {0.000001234, 2, "0.0000012"},
      {99.99, 2, "1.0e+2"},
      {5, 21, "5.00000000000000000000"},
      {std::nan(""), 0, "NaN"},
      {-HUGE_VAL, 0, "-Infinity"},
  };
  for (const Row& r : rows) EXPECT_EQ(Format(r.v, r.precision), r.text) << r.v << " precision " << r.precision;
}

// Every double written reads back as itself: a sweep over the exponents and over random bit patterns.
TEST_F(NumberTest, EveryWrittenNumberReadsBackExactly) {
  // A fixed seed makes each run test the same values. It must not be zero, because the shifts and
  // xors below would then give zero forever.
  uint64_t state = 0x9e3779b97f4a7c15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<double> values;
  // Steps of 7 reach from -1074 to 1019. At the low end 1.37 * 2^-1074 rounds to the smallest
  // subnormal, so even the first value is not zero.
  for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.37, e));
  for (int i = 0; i < 3000; ++i) {
    // The mask clears the sign bit, so this sweep covers positive values only.
    const uint64_t bits = next() & 0x7fffffffffffffffu;
    double d;
    // Copying the bytes reinterprets the bits as a double without breaking the aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    // An exponent field of all ones gives an infinity or a NaN, and a NaN would fail every
    // equality below, so such patterns are skipped.
    if (std::isfinite(d) && d != 0) values.push_back(d);
  }
  for (double v : values) {
    const std::string text = Format(v);
    // The C library reads the text first as an independent judge. With the engine's reader alone,
    // matching errors in writing and reading could cancel out.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    EXPECT_EQ(D(Whole(text.c_str())), v) << text;
  }
}

TEST_F(NumberTest, NumberToStringGivesStringValues) {
  // These results are compared by word with predefined atoms, so an equal string in another cell
  // would fail. Negative zero is written without its sign.
  EXPECT_EQ(js_numberToString(cx_, JS_NEGZERO), js_predefinedAtom(JS_ATOM_Zero));
  EXPECT_EQ(js_numberToString(cx_, JS_POSINF), js_predefinedAtom(JS_ATOM_Infinity));
  EXPECT_EQ(js_numberToString(cx_, JS_NEGINF), js_predefinedAtom(JS_ATOM_MinusInfinity));
  EXPECT_EQ(js_numberToString(cx_, JS_NAN), js_predefinedAtom(JS_ATOM_NaN));
  EXPECT_EQ(Text(js_numberToString(cx_, js_makeInt(-17))), "-17");
  EXPECT_EQ(Text(js_numberToString(cx_, Num(0.1))), "0.1");
  EXPECT_EQ(Text(js_formatNumber(cx_, 1e21, 0)), "1e+21");
}

TEST_F(NumberTest, TextIsReadAsOneNumberOrByItsPrefix) {
  const double nan = std::nan("");
  struct Row {
    const char* text;
    // The expected values of Whole and Prefix. NaN stands for JS_NAN.
    double whole, prefix;
  };
  // Only whole mode reads hexadecimal: for "0x1A" the prefix reader stops at the x and gives 0,
  // and for "-0x10" it gives -0. An unfinished exponent spoils both modes, so "1e" is NaN and
  // doesn't fall back to 1. The byte \xa0 counts as white space, \xe3 does not. An exponent too
  // large for 64 bits still gives infinity, while a zero mantissa stays 0 with any exponent, as in
  // "0e600".
  const Row rows[] = {
      {"  12  ", 12, 12},
      {"\t\n\v\f\r 12 \xa0", 12, 12},
      {"12px", nan, 12},
      {"", 0, nan},
      {"   ", 0, nan},
      {"-0", -0.0, -0.0},
      {"+5", 5, 5},
      {"0x1A", 26, 0},
      {"0X1a", 26, 0},
      {"-0x10", -16, -0.0},
      {"0x", 0, 0},
      {"0x1g", nan, 0},
      {"0xffffffff", 4294967295.0, 0},
      {"Infinity", HUGE_VAL, HUGE_VAL},
      {"-Infinity", -HUGE_VAL, -HUGE_VAL},
      {"Infinityx", nan, HUGE_VAL},
      {"infinity", nan, nan},
      {"1e3", 1000, 1000},
      {"1E+3", 1000, 1000},
      {"1e-3", 0.001, 0.001},
      {"1e", nan, nan},
      {"1e+", nan, nan},
      {"e5", nan, nan},
      {".", nan, nan},
      {".5", 0.5, 0.5},
      {"5.", 5, 5},
      {"1.5e2", 150, 150},
      {"12.5e1", 125, 125},
      {"1.25e-1", 0.125, 0.125},
      {"1.2.3", nan, 1.2},
      {"--5", nan, nan},
      {"1e400", HUGE_VAL, HUGE_VAL},
      {"1e-400", 0, 0},
      {"0e600", 0, 0},
      {"1e99999999999999999999", HUGE_VAL, HUGE_VAL},
      {"4294967296", 4294967296.0, 4294967296.0},
      {"-2147483649", -2147483649.0, -2147483649.0},
      {"0.1", 0.1, 0.1},
      {"\xe3", nan, nan},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    js_Value whole = Whole(r.text), prefix = Prefix(r.text);
    ASSERT_TRUE(js_isNumber(whole));
    ASSERT_TRUE(js_isNumber(prefix));
    // NaN never equals itself as a double, so this case is compared with the constant's word.
    if (std::isnan(r.whole)) {
      EXPECT_EQ(whole, JS_NAN);
    } else {
      EXPECT_EQ(D(whole), r.whole);
      // -0.0 == 0.0 holds for doubles, so only the sign bit shows that "-0" kept its sign.
      EXPECT_EQ(std::signbit(D(whole)), std::signbit(r.whole));
    }
    if (std::isnan(r.prefix)) {
      EXPECT_EQ(prefix, JS_NAN);
    } else {
      EXPECT_EQ(D(prefix), r.prefix);
      EXPECT_EQ(std::signbit(D(prefix)), std::signbit(r.prefix));
    }
  }
  // neither mode (the reading of constants): a value that is no string gives +0, the empty string +0
  EXPECT_EQ(js_stringToNumber(cx_, JS_NULL, 0, 0), kZero);
  // With the whole flag set, the same non-string value gives NaN and not +0.
  EXPECT_EQ(js_stringToNumber(cx_, JS_NULL, 0, 1), JS_NAN);
  EXPECT_EQ(js_stringToNumber(cx_, js_emptyString(), 0, 0), kZero);
}

// Text is read into the nearest double, however many digits it has and however far it is scaled: the
// hard cases are ties between two doubles (decided to even, or by a digit far beyond the seventeenth),
// the ends of the range, subnormals, and text of many digits.
TEST_F(NumberTest, TextIsReadIntoTheNearestDouble) {
  // The final 1 stands 901 places after the point, far below half the gap between doubles near 1,
  // so the result must stay exactly 1.0.
  const std::string longOne = "1." + std::string(900, '0') + "1";
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and alone goes to the even ...992.
  // The 1 in the 851st decimal lifts it above the tie, so it must become ...994. A reader that
  // drops late digits gets this wrong.
  const std::string longHalf = "9007199254740993." + std::string(850, '0') + "1";
  struct Row {
    std::string text;
    double value;
  };
  // 9007199254740995 lies between ...994 and ...996 and goes to ...996, whose significand is even.
  // 2.4703282292062327e-324 is just under half the smallest subnormal and gives 0, while a last
  // digit of 8 is just over and gives 5e-324. Hexadecimal text rounds the same way:
  // 0x1FFFFFFFFFFFFF1 is 2^57 - 15, doubles there are 16 apart, and the result is 2^57 - 16. 260 f
  // digits come to about 2^1040, past the range.
  const Row rows[] = {
      {"6.02214076e23", 6.02214076e23},
      {"0.1", 0.1},
      {"0.3", 0.3},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      {longHalf, 9007199254740994.0},
      {longOne, 1.0},
      {"1.7976931348623157E+308", 1.7976931348623157e308},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", HUGE_VAL},
      {"179769313486231570000000000000000E+276", 1.7976931348623157e308},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"5e-324", 5e-324},
      {"2.4703282292062328e-324", 5e-324},
      {"2.4703282292062327e-324", 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"100111122133144155", 100111122133144155.0},
      {"8.98846567431158e307", 8.98846567431158e307},
      {"0x20000000000001", 9007199254740992.0},
      {"0x20000000000003", 9007199254740996.0},
      {"0x1FFFFFFFFFFFFF1", 144115188075855856.0},
      {"0x" + std::string(260, 'f'), HUGE_VAL},
  };
  for (const Row& r : rows) EXPECT_EQ(D(Whole(r.text.c_str())), r.value) << r.text;
}

// Text written by the engine reads back as a number that writes the same text.
TEST_F(NumberTest, WrittenTextReadsBackToTheSameText) {
  // None of these fits the immediate form, 1e21 and 1e300 being whole but far above 2^29, so each
  // must come back boxed before js_numberToDouble may read it.
  for (double v : {0.1, 0.3, 123.456, 1e-7, 2.5e-5, 1e21, 1.0 / 3, 1e300, 98765.4321}) {
    std::string text = Format(v);
    js_Value back = js_stringToNumber(cx_, Str(text.c_str()), 0, 1);
    ASSERT_TRUE(js_isBoxedNumber(back)) << text;
    EXPECT_EQ(Format(js_numberToDouble(back)), text);
  }
}

}  // namespace
