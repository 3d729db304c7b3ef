// The Number, Math and Boolean built-ins: number text both ways, the formatting methods with their
// range checks, the Math special cases and the Boolean wrappers.
#include <string>

#include "ScriptRun.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

class NumberMathBuiltinTest : public ScriptProgramTest {};

TEST_F(NumberMathBuiltinTest, NumberTextBothWays) {
  const Case cases[] = {
      {"String(1e21) + ' ' + String(1e20)", "1e+21 100000000000000000000"},
      {"String(0.000001) + ' ' + String(0.0000001)", "0.000001 1e-7"},
      {"String(123.456) + ' ' + String(-0)", "123.456 0"},
      // the small integers' ends, either side of zero, and just past them (a double)
      {"[0, 7, -7, 10, -10, 536870911, -536870912, 536870912, -536870913].join(' ')",
       "0 7 -7 10 -10 536870911 -536870912 536870912 -536870913"},
      {"Number('0x1A') + ' ' + Number('-0x10') + ' ' + Number('0x')", "26 -16 0"},
      {"Number(' 12 ') + ' ' + Number('12px') + ' ' + Number('')", "12 NaN 0"},
      // ++ and -- step past the small integers' ends into doubles, on locals, globals and the stack
      {"var g = 536870911, h = -536870912; g++; --h;"
       "(function () { var i = 536870911, j = -536870912, k = -1; ++i; j--; k++;"
       "  return [i, j, 1 / k, g, h, ++g + 0.5] })().join(' ')",
       "536870912 -536870913 Infinity 536870912 -536870913 536870913.5"},
      {"var s = '7', x = 0.5, o = {valueOf: function () { return 2; }}; s++; x--; o++; [s, x, o].join(' ')",
       "8 -0.5 3"},
      {"1 / Number('-0')", "-Infinity"},
      {"Number('Infinity') + ' ' + Number('infinity') + ' ' + Number('1e3') + ' ' + Number('1e')",
       "Infinity NaN 1000 NaN"},
      {"Number('.5') + ' ' + Number()", "0.5 0"},
      {"var n = new Number(5); typeof n + (n + 1) + Object.prototype.toString.call(n)", "object6[object Number]"},
      // the largest double: finite, and one unit more in the last place overflows
      {"Number.MAX_VALUE < Infinity && Number.MAX_VALUE * (1 + Math.pow(2, -52)) === Infinity", "true"},
      {"Number.MIN_VALUE > 0 && Number.MIN_VALUE / 2 === 0", "true"},
      {"isNaN(Number.NaN) + ' ' + Number.NEGATIVE_INFINITY + ' ' + Number.POSITIVE_INFINITY",
       "true -Infinity Infinity"},
      {"Number.MAX_VALUE = 1; delete Number.NaN; Number.MAX_VALUE > 1 && isNaN(Number.NaN)", "true"},
      {"(delete NaN) + ' ' + (delete Infinity)", "false false"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(NumberMathBuiltinTest, FormattingMethods) {
  const Case cases[] = {
      {"(255).toString(16) + ' ' + (13).toString(16)", "ff d"},
      {"(-255).toString(2)", "-11111111"},
      {"(0).toString(36) + (35).toString(36)", "0z"},
      {"(0.5).toString(2) + ' ' + (-255.5).toString(16)", "0.1 -ff.8"},
      {"(4294967295).toString(16) + ' ' + Math.pow(2, 60).toString(16) + ' ' + (1e21).toString(2).length",
       "ffffffff "
       "1000000000000000 70"},
      {"(0.1).toString(2)", "0.0001100110011001100110011001100110011001100110011001101"},
      {"(35).toString('36') + (35).toString(1) + (35).toString(37)", "z3535"},
      {"(12).toString() + (12).toString(10)", "1212"},
      {"(5).toFixed(2)", "5.00"},
      {"(1.005).toFixed(2) + ' ' + (-1.5).toFixed(0) + ' ' + (0.05).toFixed(1)", "1.00 -2 0.1"},
      // rounded from the exact value, the larger of two equally near
      {"(1.45).toFixed(1) + ' ' + (8.345).toFixed(2) + ' ' + (0.5).toFixed(0) + ' ' + (2.5).toFixed(0)",
       "1.4 8.35 1 3"},
      {"(1234.5678).toFixed(20) + ' ' + (0.000001).toFixed(7)", "1234.56780000000003383320 0.0000010"},
      {"(-0).toFixed(2) + ' ' + NaN.toFixed(2) + ' ' + (1e21).toFixed(2)", "0.00 NaN 1e+21"},
      {"(123.456).toFixed()", "123"},
      {"(5).toFixed(21)", "throw: 21"},
      {"(5).toFixed(-1)", "throw: -1"},
      {"(0).toExponential(2)", "0"},
      {"(123456).toExponential(2)", "1.23e+5"},
      {"(123456).toExponential(0) + ' ' + (123.456).toExponential() + ' ' + (0.1 + 0.2).toExponential()",
       "1e+5 1.23456e+2 3.0000000000000004e-1"},
      {"(-0.00015).toExponential(1)", "-1.5e-4"},
      {"(1).toExponential(21)", "throw: 21"},
      {"(0.00015).toPrecision(2)", "0.00015"},
      {"(123456).toPrecision(2)", "1.2e+5"},
      {"(123.456).toPrecision(4) + ' ' + (1.5).toPrecision()", "123.5 1.5"},
      {"(1).toPrecision(0)", "throw: 0"},
      {"(1).toPrecision(22)", "throw: 22"},
      {"Infinity.toPrecision(50)", "Infinity"},
      {"new Number(7).toFixed(1) + new Number(8).valueOf()", "7.08"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(NumberMathBuiltinTest, MethodsRefuseOtherThis) {
  const Case cases[] = {
      {"try { Number.prototype.toString.call('1') } catch (e) { e instanceof TypeError }", "true"},
      {"try { Number.prototype.valueOf.call({}) } catch (e) { e instanceof TypeError }", "true"},
      {"try { Number.prototype.toFixed.call(true, 1) } catch (e) { e instanceof TypeError }", "true"},
      {"try { (1).toFixed(99) } catch (e) { e instanceof RangeError }", "true"},
      {"try { Boolean.prototype.toString.call(1) } catch (e) { e instanceof TypeError }", "true"},
      {"try { Boolean.prototype.valueOf.call('true') } catch (e) { e instanceof TypeError }", "true"},
  };
  RunTable(cases, std::size(cases));
}

// Operators on two small integers take a shorter way in the interpreter: their results (zero's sign,
// results past the small integer range, inexact quotients) match the general way's, reached here by
// an operand that converts through valueOf.
// A program that works every operator of ops over every pair of xs twice, once directly and once with
// the right operand behind valueOf (the general way), and leaves the pairs whose texts differ (with the
// sign of a zero) in `bad`; show(r) writes a result that way.
std::string OperatorsAgainstTheGeneralWay(const std::string& xs, const std::string& ops) {
  return "var xs = " + xs + "; var ops = " + ops +
         ";"
         "function show(r){ return String(r) + (r === 0 ? (1 / r > 0 ? '+' : '-') : '') }"
         "var bad = [];"
         "for (var k = 0; k < ops.length; k++) {"
         "  var f = new Function('x', 'y', 'return x ' + ops[k] + ' y');"
         "  for (var i = 0; i < xs.length; i++) for (var j = 0; j < xs.length; j++) {"
         "    var y = xs[j], o = {valueOf: function(){ return y }};"
         "    var fast = show(f(xs[i], y)), slow = show(f(xs[i], o));"
         "    if (fast != slow) bad.push(xs[i] + ops[k] + y + ':' + fast + '/' + slow);"
         "  }"
         "}";
}

TEST_F(NumberMathBuiltinTest, IntegerOperatorsMatchTheGeneralWay) {
  const std::string program =
      OperatorsAgainstTheGeneralWay(
          "[0, 1, -1, 7, -7, 2, -2, 31, 32, 33, 536870911, -536870912, 65536]",
          "['+', '-', '*', '/', '%', '&', '|', '^', '<<', '>>', '>>>', '==', '!=', '<', '>', '<=', '>=']") +
      "bad.join(' ') + '|' + show(536870911 + 1) + show(1 << 31) + show(-1 >>> 0) + show(7 / 2) + show(0 * -1) +"
      "show(-7 % 2) + show(7 === 7) + show(7 !== 7)";
  EXPECT_EQ(Run(program), "|536870912-214748364842949672953.50--1truefalse");
}

// Boxed numbers mixed with integers: overflow to the infinities, underflow to either zero, zero products
// and quotients of either sign, and results that come back into the integer range.
TEST_F(NumberMathBuiltinTest, FiniteNumberOperatorsMatchTheGeneralWay) {
  const std::string program =
      OperatorsAgainstTheGeneralWay(
          "[0, 1, -1, 0.5, -0.5, 2.5, 1e308, -1e308, 5e-324, -5e-324, 536870912, -536870913, 1 / 3, -0, 7]",
          "['+', '-', '*', '/', '==', '!=', '<', '>', '<=', '>=']") +
      "bad.join(' ') + '|' + show(0.5 * -0) + show(1e308 + 1e308) + show(-1e308 * 10) + show(0.5 + 0.5) +"
      "show(2.5 - 0.5) + show(1.5 / 0) + show(-1.5 / 0) + show(0.25 < 0.5)";
  EXPECT_EQ(Run(program), "|0-Infinity-Infinity12Infinity-Infinitytrue");
}

TEST_F(NumberMathBuiltinTest, MathSpecialCases) {
  const Case cases[] = {
      {"Math.max() + ' ' + Math.min()", "-Infinity Infinity"},
      {"Math.max(1, NaN, 3) + ' ' + Math.min(NaN, 1)", "NaN NaN"},
      {"1 / Math.max(-0, 0) + ' ' + 1 / Math.min(0, -0)", "Infinity -Infinity"},
      {"Math.max(1, 2, 3, 4) + ' ' + Math.min(4, 3, 2, 1)", "4 1"},
      {"Math.round(2.5) + ' ' + Math.round(-2.5) + ' ' + 1 / Math.round(-0.2) + ' ' + 1 / Math.round(0.2)",
       "3 -2 -Infinity Infinity"},
      {"Math.pow(-8, 1 / 3) + ' ' + Math.pow(-0, -3) + ' ' + Math.pow(1, Infinity)", "NaN -Infinity NaN"},
      {"Math.pow(NaN, 0) + ' ' + 1 / Math.pow(-0, 3) + ' ' + Math.pow(-Infinity, 3) + ' ' + Math.pow(2, 10)",
       "1 -Infinity -Infinity 1024"},
      {"Math.pow(0.5, -Infinity) + ' ' + Math.pow(2, -Infinity) + ' ' + 1 / Math.pow(-Infinity, -3)",
       "Infinity 0 -Infinity"},
      {"1 / Math.atan2(0, -Infinity) + ' ' + Math.atan2(0, -0) + ' ' + Math.atan2(1, 0)",
       "Infinity 3.141592653589793 1.5707963267948966"},
      {"Math.atan2(Infinity, -Infinity) + ' ' + 1 / Math.atan2(-1, Infinity)", "2.356194490192345 -Infinity"},
      {"Math.abs(-Infinity) + ' ' + 1 / Math.abs(-0) + ' ' + Math.abs(-3)", "Infinity Infinity 3"},
      {"1 / Math.ceil(-0.5) + ' ' + Math.ceil(1.1) + ' ' + 1 / Math.floor(0.5) + ' ' + Math.floor(-1.1)",
       "-Infinity 2 Infinity -2"},
      {"Math.log(0) + ' ' + Math.log(-1) + ' ' + Math.log(1) + ' ' + Math.exp(-Infinity) + ' ' + Math.exp(0)",
       "-Infinity NaN 0 0 1"},
      {"Math.sqrt(-1) + ' ' + 1 / Math.sqrt(-0) + ' ' + Math.sqrt(16) + ' ' + Math.acos(2) + ' ' + Math.acos(1)",
       "NaN -Infinity 4 NaN 0"},
      {"Math.sin(Infinity) + ' ' + Math.cos(0) + ' ' + 1 / Math.tan(-0) + ' ' + Math.atan(-Infinity)",
       "NaN 1 -Infinity -1.5707963267948966"},
      {"Math.floor('7.5') + Math.abs({ valueOf: function () { return -2 } })", "9"},
      {"var ok = true; for (var i = 0; i < 200; i++) { var r = Math.random(); ok = ok && r >= 0 && r < 1 } ok", "true"},
      {"Math.PI + ' ' + Math.E + ' ' + Math.SQRT1_2 + ' ' + typeof Math + Object.prototype.toString.call(Math)",
       "3.141592653589793 2.718281828459045 0.7071067811865476 object[object Math]"},
      {"Math.max.length + Math.random.length + Math.abs.length", "3"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(NumberMathBuiltinTest, BooleanWrappers) {
  const Case cases[] = {
      {"Boolean('') + ' ' + Boolean('0') + ' ' + Boolean() + ' ' + Boolean({})", "false true false true"},
      {"var b = new Boolean(false); typeof b + ' ' + b.valueOf() + ' ' + (b ? 'truthy' : 'falsy')",
       "object false truthy"},
      {"new Boolean(1).toString() + Boolean.prototype.valueOf() + Object.prototype.toString.call(new Boolean)",
       "truefalse[object Boolean]"},
      {"Boolean.prototype.constructor === Boolean && Boolean.length === 1", "true"},
  };
  RunTable(cases, std::size(cases));
}

}  // namespace
}  // namespace quj_test
