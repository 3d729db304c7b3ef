// Programs end to end: completion values, statements, calls, scopes, closures, exceptions and limits.
#include <atomic>
#include <string>
#include <thread>

#include "ScriptRun.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

class ProgramTest : public ScriptProgramTest {};

TEST_F(ProgramTest, CompletionValuesAndOperators) {
  const Case cases[] = {
      {"1; 2", "2"},
      {"var x = 1; x + 1", "2"},
      {"", "undefined"},
      {"'a' + 1 + 2", "a12"},
      {"1 + 2 * 3 - 4 / 2", "5"},
      {"7 % 3 + (1 << 4) + (-16 >> 2) + (-1 >>> 28)", "28"},
      {"(5 & 3) + ',' + (5 | 3) + ',' + (5 ^ 3) + ',' + ~5", "1,7,6,-6"},
      {"1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 4", "false"},
      {"null || 0 || 'x'", "x"},
      {"1 == '1' && 1 !== '1' && null == undefined && !(null === undefined)", "true"},
      {"var a = 3; a += 2; a -= 1; a *= 3; a /= 2; a %= 5; a <<= 3; a >>= 1; a |= 1; a &= 7; a ^= 2; a", "7"},
      {"var i = 1; i++; ++i; i-- + ',' + --i", "3,1"},
      {"var o = {n: 1}; o.n++; ++o['n']; o.n", "3"},
      {"typeof 1 + typeof 'a' + typeof null + typeof zz + typeof {} + typeof function(){}",
       "numberstringobjectundefinedobjectfunction"},
      {"!zz", "true"},
      {"zz", "throw: zz"},
      {"zz++", "throw: zz"},
      {"void 1", "undefined"},
      {"var c = 1 ? 'y' : 'n'; c", "y"},
      {"(1, 2, 3)", "3"},
      {"({a: 1, 'b': 2, 3: 4}).b", "2"},
      {"var o = {a: 1}; delete o.a; 'a' in o", "false"},
      {"delete zz", "false"},
      {"x = 5; delete x", "true"},
      {"var o = {a: 1}; 'a' in o && !('b' in o)", "true"},
      {"'a' in 5", "throw: "},
      {"1e21 + 1", "1e+21"},
      {"0x10 + 010", "24"},
  };
  RunTable(cases, std::size(cases));
}

// A remainder that comes out zero keeps the sign of the dividend, on two small integers as on doubles,
// in an expression and in a compound assignment.
TEST_F(ProgramTest, AZeroRemainderKeepsTheDividendsSign) {
  const Case cases[] = {
      {"1 / (-4 % 2)", "-Infinity"},
      {"var a = -4, b = 2; 1 / (a % b)", "-Infinity"},
      {"var a = -4; a %= 2; 1 / a", "-Infinity"},
      {"1 / (-4.5 % 1.5)", "-Infinity"},
      {"1 / (-4 % -2)", "-Infinity"},
      {"1 / (4 % -2)", "Infinity"},
      {"var a = 4, b = 2; 1 / (a % b)", "Infinity"},
      {"-7 % 2", "-1"},
      {"var a = -1073741824, b = 2; 1 / (a % b)", "-Infinity"},
  };
  RunTable(cases, std::size(cases));
}

// The bitwise operators and shifts on numbers held outside the small integers (fractions, integers
// beyond 30 bits, either side of the 32-bit range, NaN, the infinities, -0): each operand truncated and
// wrapped to 32 bits, the shift count to its low five bits, >>> unsigned.
TEST_F(ProgramTest, BitwiseOperatorsWrapEveryOperandTo32Bits) {
  const Case cases[] = {
      {"var a = 2147483647.9, b = 0; a | b", "2147483647"},
      {"var a = -2147483648.9, b = 0; a | b", "-2147483648"},
      {"var a = 2147483648, b = 0; a | b", "-2147483648"},
      {"var a = -2147483649, b = 0; a | b", "2147483647"},
      {"var a = 4294967301, b = 0; a | b", "5"},
      {"var a = 1e21, b = 0; a | b", "-559939584"},
      {"var a = 1073741824, b = -1; a & b", "1073741824"},
      {"var a = -1073741825, b = 1073741824.5; a ^ b", "-1"},
      {"var a = -3.9, b = 0; a ^ b", "-3"},
      {"var a = 1.5, b = 31.9; a << b", "-2147483648"},
      {"var a = 3.7, b = 33.2; a << b", "6"},
      {"var a = 1.5, b = 4294967297; a << b", "2"},
      {"var a = 2147483647.5, b = -1.2; a >> b", "0"},
      {"var a = -2147483648.5, b = -1.2; a >> b", "-1"},
      {"var a = 3000000000.5, b = 4; a >> b", "-80935456"},
      {"var a = -1.5, b = 0; a >>> b", "4294967295"},
      {"var a = -1073741825, b = 0.5; a >>> b", "3221225471"},
      {"var a = -1.5, b = 31.5; a >>> b", "1"},
      {"var a = 1.5, b = 32.5; a >>> b", "1"},
      {"var a = 2147483648, b = 0.5; a >>> b", "2147483648"},
      {"var a = 0 / 0, b = 1.5; a | b", "1"},
      {"var a = -1 / 0, b = 2.5; (a ^ b) + ',' + (b << a)", "2,2"},
      {"var a = -0.5, b = -0; 1 / (a >> 0) + ',' + 1 / (b | 0) + ',' + 1 / (a >>> b)", "Infinity,Infinity,Infinity"},
      {"var a = 1073741823.5; a <<= 2.5; var u = a >>>= 0.5; a |= 0.25; u + ',' + a", "4294967292,-4"},
      {"var a = 4294967295.5; a &= 2147483648.5; a", "-2147483648"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, StatementsAndLabels) {
  const Case cases[] = {
      {"var n = 0; while (n < 5) n++; n", "5"},
      {"var n = 0; do { n++ } while (n < 3); n", "3"},
      {"var n = 0; do { n++; if (n == 2) break; continue } while (n < 5); n", "2"},
      {"var j = 0; for (var i = 0; i < 10; i++, j++); i + j", "20"},
      {"var s = ''; for (var i = 0; i < 5; i++) { if (i == 1) continue; if (i == 3) break; s += i } s", "02"},
      {"var n = 0; outer: for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) {"
       " if (j == 1) continue outer; if (i == 2) break outer; n++ } } n",
       "2"},
      {"var s = 'a'; b: { s += 'b'; break b; s += 'c' } s", "ab"},
      {"var s = ''; l1: l2: for (var i = 0; i < 3; i++) { if (i == 1) continue l1; s += i } s", "02"},
      {"function s(x){ switch (x) { case 1: return 'one'; case 2: case 3: return 'few'; default: return 'many' } }"
       " s(1) + s(3) + s(9)",
       "onefewmany"},
      {"var s = ''; switch (2) { case 1: s += 1; case 2: s += 2; case 3: s += 3; break; case 4: s += 4 } s", "23"},
      {"var s = 'x'; switch (5) { case 1: s = 1 } s", "x"},
      {"var s = ''; switch ('b') { default: s += 'd'; case 'a': s += 'a'; break; case 'c': s += 'c' } s", "da"},
      {"if (0) 1; else 2", "2"},
      {"if (1) 3", "3"},
      {"var o = {p: 1}; with (o) { p = 5; q = 6 } o.p + ',' + q", "5,6"},
      {"var o = {p: 1}, s = ''; for (var i = 0; i < 2; i++) { with (o) { s += p; break } } s", "1"},
      {"break", "throw: break"},
      {"while (0) { continue x }", "throw: continue"},
      {"return 1", "throw: return"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, ForInListsOwnKeysThenInheritedOnes) {
  const Case cases[] = {
      {"var o = {2: 'x', 1: 'y', 0: 'z'}, s = ''; for (var k in o) s += k; s", "012"},
      {"var o = {a: 1, b: 2, c: 3}, n = 0; for (var k in o) n++; n", "3"},
      {"function F(){ this[1] = 1 } F.prototype[2] = 2; var s = ''; for (var k in new F()) s += k; s", "12"},
      {"var s = ''; for (var k in {}.hasOwnProperty) s += k; s", ""},
      {"y = 1; var n = 0; for (var k in this) n++; n", "0"},
      {"var o = {}, t = {1: 0, 2: 0}; for (o.k in t); o.k", "2"},
      {"var s = ''; for (var k in {1: 0, 2: 0, 3: 0}) { if (k == 2) continue; s += k } s", "13"},
      {"var s = ''; for (var i = 0; i < 2; i++) { for (var k in {1: 0, 2: 0}) { s += k; break } } s", "11"},
      {"var s = ''; o: for (var k in {1: 0}) { for (var j in {5: 0, 6: 0}) { s += j; continue o } } s", "5"},
      {"for (var k in null) ;", "throw: "},
      // Keys are property names: strings, also for array indexes.
      {"var s = ''; for (var k in [5, 6]) s += typeof k + (k + 1) + ' '; s", "string01 string11 "},
      {"var o = {x: 1}; o[3] = 2; var s = ''; for (var k in o) s += typeof k; s", "stringstring"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, CallsArgumentsAndThis) {
  const Case cases[] = {
      {"function f(a){ return arguments.length + ',' + arguments[2] } f(1, 2, 3)", "3,3"},
      {"function g(a, b){ return typeof a + typeof b + arguments.length } g()", "undefinedundefined0"},
      {"function h(a){ arguments[0] = 9; return a } h(1)", "9"},
      {"function h(a){ a = 4; return arguments[0] } h(1)", "4"},
      {"function k(a){ return typeof arguments[3] } k(1)", "undefined"},
      {"function f(a){ var a; return a } f(3)", "3"},
      {"function f(){ return g(); function g(){ return 7 } } f()", "7"},
      {"function f(){ return 1; x() } f()", "1"},
      {"function f(){} typeof f()", "undefined"},
      {"function F(){ this.v = 1; return 5 } new F().v", "1"},
      {"function G(){ return {w: 2} } new G().w", "2"},
      {"function F(){} new F() instanceof F", "true"},
      {"function F(){} ({}) instanceof F", "false"},
      {"1 instanceof 2", "throw: "},
      {"var o = {m: function(){ return this === o }}; o.m()", "true"},
      {"var o = {m: function(){ return inner(); function inner(){ return this === o } }}; o.m()", "false"},
      {"var f = function fact(n){ return n <= 1 ? 1 : n * fact(n - 1) }; f(10)", "3628800"},
      {"function sum(n){ return n == 0 ? 0 : n + sum(n - 1) } sum(1000)", "500500"},
      {"var x = 1; x()", "throw: "},
      {"function f(){ return arguments.callee === f } f()", "true"},
      {"function f(a, b){} f.length", "2"},
      {"var o = new Object(); o.x = 1; o.x", "1"},
      {"var n = 0; function add(){ n++ } add(); add(); n", "2"},
      {"function F(){} F.prototype.constructor === F", "true"},
  };
  RunTable(cases, std::size(cases));
}

// A call without a base object runs with the global object as this: a plain f() inside a method (a
// local, a parameter, an outer variable, the function's own name), a value that is no reference (the
// comma and conditional operators, the result of a call); a call through a member keeps its object, and
// one through a with block the block's object.
TEST_F(ProgramTest, APlainCallRunsWithTheGlobalObjectAsThis) {
  const Case cases[] = {
      {"var g = this; function f(){ return this === g } var o = {m: function(){ return f() }}; o.m()", "true"},
      {"var g = this; var o = {m: function(){ function f(){ return this === g } return f() }}; o.m()", "true"},
      {"var g = this; var o = {m: function(p){ return p() }}; o.m(function(){ return this === g })", "true"},
      {"var g = this; var o = {m: function(){ var f = function(){ return this === g };"
       " return (function(){ return f() })() }}; o.m()",
       "true"},
      {"var g = this; var o = {m: function r(n){ return n ? this === o : r(1) }}; o.m(0)", "false"},
      {"var g = this; var o = {n: function(){ return this === g }, m: function(){ return (0, o.n)() }}; o.m()", "true"},
      {"var g = this; var o = {n: function(){ return this === g }, m: function(){ return (1 ? o.n : 0)() }};"
       " o.m()",
       "true"},
      {"var g = this; function mk(){ return function(){ return this === g } } var o = {m: function(){"
       " return mk()() }}; o.m()",
       "true"},
      {"var o = {n: function(){ return this === o }, m: function(){ return o.n() && o['n']() }}; o.m()", "true"},
      {"var o = {n: function(){ return this === o }}; with (o) n()", "true"},
      {"function X(){ if (!(this instanceof X)) return new X(); this.v = 1 } var o = {m: function(){"
       " return X() }}; o.m() instanceof X && o.m().v",
       "1"},
      {"var o = {m: function(){ return eval('this') === o }}; o.m()", "true"},
  };
  RunTable(cases, std::size(cases));
}

// A variable or parameter named length is an ordinary variable, also for the functions nested in its
// function; only the argument count of an activation is read-only.
TEST_F(ProgramTest, AVariableNamedLengthIsOrdinary) {
  const Case cases[] = {
      {"function o(){ var length = 3; (function(){ length = 7 })(); return length } o()", "7"},
      {"function o(length){ (function(){ length = 7 })(); return length } o(1)", "7"},
      {"function o(){ var length = 3; return (function(){ return length })() } o()", "3"},
      {"function o(){ var length = 3; length = 5; return length } o()", "5"},
      {"var length = 2; function o(){ length = 9 } o(); length", "9"},
      {"function o(a, b){ return arguments.length } o(1, 2, 3)", "3"},
  };
  RunTable(cases, std::size(cases));
}

// The arguments object holds the arguments, callee and length, not the variables of the call: a local
// named length hides nothing of arguments.length (underscore's zip met this), and arguments.x is not the
// local x. Its own properties, like an array's length and a function's, are own to hasOwnProperty.
TEST_F(ProgramTest, TheArgumentsObjectIsNotTheCallsVariables) {
  const Case cases[] = {
      {"function f(){ var length = 5; return arguments.length } f(1, 2)", "2"},
      {"function f(x){ var y = 3; return typeof arguments.y + typeof arguments.x } f(1)", "undefinedundefined"},
      {"function f(x){ arguments.x = 9; return x + ',' + arguments.x } f(1)", "1,9"},
      {"function f(a){ arguments[0] = 3; return a } f(1)", "3"},
      {"function f(){ return arguments } var a = f(1, 2); a[1] + a.length", "4"},
      {"function f(){ return [arguments.hasOwnProperty('callee'), arguments.hasOwnProperty('length'),"
       " arguments.hasOwnProperty(0), arguments.hasOwnProperty(1)] } f(7)",
       "true,true,true,false"},
      {"[[].hasOwnProperty('length'), (function (a) {}).hasOwnProperty('length'), /x/.hasOwnProperty('source'),"
       " ({}).hasOwnProperty('toString')]",
       "true,true,true,false"},
      {"function f(){ var arguments = 4; return arguments } f(1)", "4"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, ClosuresKeepTheirOwnScope) {
  const Case cases[] = {
      {"function mk(x){ return function(){ return x } } var a = mk(1), b = mk(2); a() + ',' + b() + ',' + (a === b)",
       "1,2,false"},
      {"function counter(){ var n = 0; return function(){ return ++n } }"
       " var c = counter(), d = counter(); c(); c(); d(); c() + ',' + d()",
       "3,2"},
      {"function mk(){ return function(){} } var f = mk(); f.prototype === mk().prototype", "false"},
      {"var fs = {}; for (var i = 0; i < 3; i++) fs[i] = (function(j){ return function(){ return j } })(i);"
       " '' + fs[0]() + fs[1]() + fs[2]()",
       "012"},
      {"function outer(){ var v = 'o'; function inner(){ return v } v = 'p'; return inner() } outer()", "p"},
  };
  RunTable(cases, std::size(cases));
}

// Variables of enclosing functions are reached without a lookup when nothing can come between; the
// answers stay those of a lookup along the chain.
TEST_F(ProgramTest, VariablesOfEnclosingFunctionsAnswerAsALookupWould) {
  const Case cases[] = {
      // read and written one and two functions up
      {"function f(){ var a = 1; function g(){ function h(){ a += 10; return a } return h() + a }"
       " return g() + ',' + a } f()",
       "22,11"},
      {"function f(p){ function inc(){ p = p + 1 } inc(); inc(); return p } f(5)", "7"},
      // a nearer function's parameter, local or own name comes first
      {"function f(){ var v = 'f'; function g(v){ return function(){ return v } } return g('g')() } f()", "g"},
      {"function f(){ var g = 'f'; return (function g(){ return (function(){ return typeof g })() })() } f()",
       "function"},
      // a var made by eval or a property set through arguments in a nearer activation
      {"function f(){ var v = 'f'; function g(){ eval('var v = 2'); return function(){ return v } } return g()() }"
       " f()",
       "2"},
      {"function f(){ var v = 'f'; function g(){ arguments.v = 'a'; return function(){ return v } } return g()() }"
       " f()",
       "a"},
      {"function f(){ var v = 'f'; function g(){ var s = 'eval'; window[s]('var v = 3');"
       " return function(){ return v } } return g()() } var window = this; f()",
       "3"},
      // with blocks and catch clauses between
      {"function f(){ var v = 'f'; with ({v: 'w'}) { var g = function(){ return v } } return g() } f()", "w"},
      {"function f(){ var e = 'f'; try { throw 'c' } catch (e) { var g = function(){ return e } } return g() } f()",
       "c"},
      {"function f(){ var v = 'f'; return (function(o){ with (o) return v })({v: 'w'}) } f()", "w"},
      {"function f(){ var v = 'f'; return (function(){ try { throw 1 } catch (x) { return v + x } })() } f()", "f1"},
      // a call of an enclosing function's function gets the global object as its this
      {"var self = this; function f(){ function g(){ return this === self } return (function(){ return g() })() }"
       " f()",
       "true"},
      {"function f(){ var n = 0; function g(){ return ++n } g(); return (function(){ return g() + g() })() } f()", "5"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, ActivationsReachedFromOutsideOutliveTheirCall) {
  // each escape is followed by enough calls to reuse any activation given back too early
  const char* churn = " for (var i = 0; i < 3000; i++) (function(a){ var t = {p: a}; return t.p })(i);";
  const std::string prefix[] = {
      std::string("function f(){ return arguments } var got = f(1, 2);") + churn + " got[1] + ',' + got.length",
      std::string("function f(x){ eval('var g = function(){ return x }'); return g } var got = f('e');") + churn +
          " got()",
      std::string("function f(x){ with ({y: x}) { return function(){ return y } } } var got = f('w');") + churn +
          " got()",
      std::string("function f(){ try { throw 'c' } catch (e) { return function(){ return e } } } var got = f();") +
          churn + " got()",
      std::string("function f(x){ return new Function('return typeof x') } var got = f(1);") + churn + " got()",
  };
  const char* expected[] = {"2,2", "e", "w", "c", "number"};
  for (size_t i = 0; i < std::size(prefix); ++i) EXPECT_EQ(Run(prefix[i]), expected[i]) << prefix[i];
  // plain calls hand their activations back: the scope pool keeps its first block
  Run("function g(a){ return a + 1 } var n = 0; for (var i = 0; i < 5000; i++) n = g(n); n");
  const js_Pool* scopes = js_getPool(JS_CLASS_SCOPE);
  EXPECT_LE(scopes->liveCount + scopes->freeCount, 100);
}

TEST_F(ProgramTest, FunctionsCalledBackByBuiltInsSeeTheirArguments) {
  const Case cases[] = {
      {"'abc'.replace(/b/, function(){ return arguments.length })", "a3c"},
      {"function r(m){ return arguments[0].toUpperCase() } 'abc'.replace('b', r)", "aBc"},
      {"var o = {valueOf: function(){ return arguments.length + 5 }}; o + 1", "6"},
      {"[3, 1, 2].sort(function(a, b){ return arguments[0] - arguments[1] }).join()", "1,2,3"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, ExceptionsAndFinally) {
  const Case cases[] = {
      {"try { throw 1 } catch (e) { e + 1 }", "2"},
      {"var s = ''; try { throw 1 } catch (e) { s += 'c' } finally { s += 'f' } s", "cf"},
      {"var s = ''; function f(){ try { s += 'a'; return 'r' } finally { s += 'f' } } var r = f(); s + r", "afr"},
      {"var s = ''; function f(){ try { return 'r' } finally { s += 'f' } } f() + s", "rf"},
      {"var s = ''; for (;;) { try { break } finally { s += 'f' } } s", "f"},
      {"var s = ''; for (var i = 0; i < 2; i++) { try { continue } finally { s += i } } s", "01"},
      {"var s = ''; try { try { throw 1 } finally { s += 'f' } } catch (e) { s += e } s", "f1"},
      {"var s = ''; try { try { throw 1 } catch (e) { throw 2 } finally { s += 'f' } } catch (e2) { s += e2 } s", "f2"},
      {"var s = ''; function f(){ try { throw 1 } catch (e) { return 'c' } finally { s += 'f' } } f() + s", "cf"},
      {"function a(){ b() } function b(){ throw 'x' } var r; try { a() } catch (e) { r = e } r", "x"},
      {"function a(){ try { b() } catch (e) { return 'a' + e } } function b(){ c() } function c(){ throw 'c' } a()",
       "ac"},
      {"try { throw undefined } catch (e) { typeof e }", "string"},
      {"var e = 'outer'; try { throw 'in' } catch (e) { } e", "outer"},
      {"try { zz } catch (e) { e.message }", "zz"},
      {"throw 'up'", "throw: up"},
      {"function f(){ try { return 1 } catch (e) {} } f(); try { throw 2 } catch (x) { x }", "2"},
      {"var n = 0; function g(){ try { return 1 } finally { n++ } } for (var i = 0; i < 100; i++) g(); n", "100"},
      // break and continue inside a finally block leave nothing of it on the stack
      {"var c = 0; for (var k in {a: 1, b: 2, c: 3}) { try { throw 1 } catch (e) { c++ } finally { continue } } c",
       "3"},
      {"var n = 0; for (var i = 0; i < 20000; i++) { try { n++ } finally { continue } } n", "20000"},
      {"var s = ''; for (var k in {a: 1, b: 2}) { for (;;) { try { s += k } finally { break } } } s.length", "2"},
      {"var s = ''; try { for (;;) { try { throw 'x' } finally { break } } s = 'after' } catch (e) { s = e } s",
       "after"},
      // ... also when an exception entered it (no catch, or one escaping the catch block): the jump drops it
      {"var c = 0; for (var k in {a: 1, b: 2, c: 3}) { try { c++; throw 1 } finally { continue } } c", "3"},
      {"var n = 0; for (var i = 0; i < 20000; i++) { try { throw i } finally { n++; continue } } n", "20000"},
      {"var c = 0; for (var k in {a: 1, b: 2}) { try { throw 1 } catch (e) { c++; throw 2 } finally { continue } } c",
       "2"},
      {"var s = ''; for (var k in {a: 1, b: 2}) { for (;;) { try { throw k } finally { break } } s += k } s.length",
       "2"},
      {"function f(){ for (var k in {a: 1}) { try { throw 1 } finally { break } } return 'r' } f()", "r"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, EvalPlacesVarsInTheCallingFunction) {
  const Case cases[] = {
      {"function f(){ eval('var x = 5'); return x } f() + ',' + typeof x", "5,undefined"},
      {"eval('var g1 = 3'); g1", "3"},
      {"eval('1; 2')", "2"},
      {"eval(7)", "7"},
      {"function f(a){ return eval('a + 1') } f(4)", "5"},
      {"function f(){ eval('function h(){ return 9 }'); return h() } f() + typeof h", "9undefined"},
      {"eval('x = )')", "throw: expect expression"},
      {"eval('x = ')", "undefined"},
      {"var o = {m: function(){ return eval('this') === o }}; o.m()", "true"},
      // a parenthesised function expression is an expression statement: its value is the result, and
      // its name binds nothing outside it
      {"typeof eval('(function(){})')", "function"},
      {"eval('1; (function(){ return 4 })')()", "4"},
      {"eval('(function pf(){ return typeof pf })')() + typeof pf", "functionundefined"},
      {"eval('(function(){ return 5 })\\n')()", "5"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(ProgramTest, RecursionEndsInStackOverflow) {
  EXPECT_EQ(Run("function r(n){ return r(n + 1) } r(0)"), "throw: stack overflow");
  EXPECT_EQ(Run("function r(){ r() } try { r() } catch (e) { e.message }"), "stack overflow");
  // through a native re-entering the interpreter: the native stack guard answers (in the parser or the
  // call, whichever comes first)
  EXPECT_EQ(Run("function r(){ eval('r()') } try { r() } catch (e) { 'caught' }"), "caught");
  EXPECT_EQ(Run("var o = {valueOf: function(){ return o + 1 }}; try { o + 1 } catch (e) { e.message }"),
            "stack overflow");
  // the context is usable afterwards
  EXPECT_EQ(Run("1 + 1"), "2");
  EXPECT_EQ(page_->stackTop, page_->stack + page_->stackSize);
}

TEST_F(ProgramTest, BudgetAndStopEndEvenLoopsThatCatch) {
  js_setInstructionBudget(page_, 100000);
  EXPECT_EQ(Run("while (1) {}"), "throw: instruction budget exhausted");
  js_setInstructionBudget(page_, 100000);
  EXPECT_EQ(Run("for (;;) { try { while (1) {} } catch (e) {} finally { continue } }"),
            "throw: instruction budget exhausted");
  js_setInstructionBudget(page_, 100000);
  EXPECT_EQ(Run("function f(){ while (1) {} } f()"), "throw: instruction budget exhausted");
  js_setInstructionBudget(page_, 1000);
  EXPECT_EQ(Run("var n = 0; for (var i = 0; i < 10; i++) n += i; n"), "45");
  js_setInstructionBudget(page_, -1);
  js_requestStop(page_);
  EXPECT_EQ(Run("while (1) {}"), "throw: script stopped");
  js_clearStop(page_);
  EXPECT_EQ(Run("var n = 0; for (var i = 0; i < 100000; i++) n += i; n"), "4999950000");
}

// Tells the stopping thread of the test below that the script is running.
std::atomic<int> gScriptStarted{0};
js_Value MarkStarted(js_Context*, const js_CallRecord*) {
  gScriptStarted.store(1);
  return JS_UNDEFINED;
}

TEST_F(ProgramTest, AStopFromAnotherThreadEndsARunningLoopThatCatches) {
  // the loops run no call after started(): the stop must be seen by the running loop itself
  const js_Value name = js_atomizeName(page_, "started");
  js_NativeFunction* f = js_newNativeFunction(page_, name, MarkStarted, 0, 0);
  ASSERT_NE(f, nullptr);
  js_defineProperty(js_objectOf(page_->global), name, js_objectValue(&f->header), JS_PROP_DONTENUM);
  const char* const loops[] = {
      "started(); for (;;) { try { while (1) {} } catch (e) {} }",
      "started(); var i = 0; do { try { for (;;) i = i + 1 & 7 } catch (e) {} } while (true)",
      "started(); var o = {n: 0}; for (;;) { try { while (o.n < 5 || true) o.n = (o.n + 1) % 3 } finally { continue } "
      "}",
  };
  for (const char* text : loops) {
    gScriptStarted.store(0);
    std::thread stopper([this] {
      while (!gScriptStarted.load()) std::this_thread::yield();
      js_requestStop(page_);
    });
    EXPECT_EQ(Run(text), "throw: script stopped") << text;
    stopper.join();
    js_clearStop(page_);
  }
  EXPECT_EQ(Run("var n = 0; for (var i = 0; i < 1000; i++) n += i; n"), "499500");
}

TEST_F(ProgramTest, ValuesSurviveCollectionsWhileRunning) {
  // many cells made while closures, activations and frames hold values on the stack
  EXPECT_EQ(Run("function mk(x){ return function(){ return x + 'v' } } var keep = mk('a'), s = '';"
                " for (var i = 0; i < 3000; i++) { var o = {p: mk(i)}; s = o.p() } keep() + s"),
            "av2999v");
  js_gc();
  EXPECT_EQ(Run("keep() + typeof mk"), "avfunction");
}

// The text of n terms: first, then each n - 1 times.
std::string Terms(const std::string& first, const std::string& each, int n) {
  std::string out = first;
  out.reserve(first.size() + each.size() * static_cast<size_t>(n));
  for (int i = 1; i < n; ++i) out += each;
  return out;
}

// An if ... else if chain of n tests of v, each branch setting r to its number, else r = -1.
std::string ElseIfChain(int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += (i ? " else if (v == " : "if (v == ") + std::to_string(i) + ") r = " + std::to_string(i) + ";";
  return out + " else r = -1;";
}

// The same chain written with ?: (as minifiers write it): v == 0 ? 0 : v == 1 ? 1 : ... : -1.
std::string ConditionalChain(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "v == " + std::to_string(i) + " ? " + std::to_string(i) + " : ";
  return out + "-1";
}

// Long programs: a pool that holds the tree of a 100,000-term chain.
class LongProgramTest : public ScriptProgramTest {
 protected:
  LongProgramTest() : ScriptProgramTest(48u << 20) {}
};

// What scripts see of the engine's ES3 rules: a sort comparator and a replace function are called
// with no this (so the global object), as a plain call is; generated and minified code's long flat
// chains (concatenations, sums, member, call and index chains, logical chains, if ... else if and
// ?: chains) run however long they are, while deep nesting still ends in "too complex"; a regular
// expression nested too deeply says so in a short message; and an array's length takes any value
// that converts to a whole number, with a RangeError for the others.
TEST_F(LongProgramTest, ES3CallbacksLongChainsDeepRegExpsAndArrayLengths) {
  const int n = 100000;
  const struct {
    std::string text, result;
  } cases[] = {
      // callbacks of built-ins
      {"var g = this, seen; [3, 1].sort(function(a, b){ seen = this; return a - b }); seen === g", "true"},
      {"var g = this, seen; 'ab'.replace('a', function(){ seen = this; return 'x' }); seen === g", "true"},
      {"var g = this, seen; 'abab'.replace(/b/g, function(){ seen = this; return 'x' }) + (seen === g)", "axaxtrue"},
      {"var g = this, r = ''; var o = {m: function(){ new String('ab').replace('a', function(){ r += this === g });"
       " [2, 1].sort(function(){ r += this === g; return 0 }); return r }}; o.m()",
       "truetrue"},
      // a method called on each element still has the element as this
      {"var o = {toLocaleString: function(){ return '' + (this === o) }}; [o, o].toLocaleString()", "true,true"},
      // long flat chains
      {"var x = " + Terms("'a'", " + 'a'", 10000) + "; x.length", "10000"},
      {Terms("1", " + 1", n), "100000"},
      {Terms("2", " * 2 / 2", n), "2"},
      {"var a = {}; a.b = a; " + Terms("a", ".b", n) + " === a", "true"},
      {"function f(){ return f } " + Terms("f", "()", n) + " === f", "true"},
      {"var o = {y: function(){ return this }}; " + Terms("o", ".y()", n) + " === o", "true"},
      {"var a = [0]; a[0] = a; " + Terms("a", "[0]", n) + " === a", "true"},
      {"var x = 1; " + Terms("x", " && x", n), "1"},
      {"var x = 0; " + Terms("x", " || x", n) + " || 5", "5"},
      {"var v = 99999, r; " + ElseIfChain(n) + " r", "99999"},
      {"var v = " + std::to_string(n) + ", r; " + ElseIfChain(n) + " r", "-1"},
      {"function f(){ " + Terms("if (0);", " else if (0);", n) +
           " else { var local = 7 } return local } f() + ',' + typeof local",
       "7,undefined"},
      {"var v = 99999; " + ConditionalChain(n), "99999"},
      // real nesting keeps its guard
      {Terms("(", "(", n) + "1" + Terms(")", ")", n), "throw: too complex"},
      {"x = " + Terms("!", "!", n) + "1", "throw: too complex"},
      {"var a; " + Terms("a", " = a", n) + " = 1", "throw: too complex"},
      {"var x; " + Terms("x ? ", "x ? ", n) + "1" + Terms(" : 0", " : 0", n), "throw: too complex"},
      // regular expressions nested too deeply
      {"try { new RegExp('" + Terms("(", "(", 10000) + "a" + Terms(")", ")", 10000) +
           "') } catch (e) {"
           " e.name + ': ' + e.message }",
       "SyntaxError: regular expression nested too deeply: /" + std::string(31, '(') + "..."},
      {"try { /" + Terms("(?:", "(?:", 3000) + "a" + Terms(")", ")", 3000) + "/.test('a') } catch (e) { e.message }",
       "regular expression nested too deeply: /" + Terms("(?:", "(?:", 10) + "(..."},
      {"new RegExp('" + Terms("(", "(", 150) + "a" + Terms(")", ")", 150) + "').exec('a').length", "151"},
      // array lengths
      {"var a = [1, 2, 3]; a.length = '2'; a.length + ':' + a", "2:1,2"},
      {"var a = [1, 2, 3]; a.length = true; a.length + ':' + a", "1:1"},
      {"var a = [1, 2, 3]; a.length = false; a.length + ':' + a", "0:"},
      {"var a = [1, 2, 3]; a.length = null; a.length", "0"},
      {"var a = [1, 2, 3]; a.length = new String('1'); a.length", "1"},
      {"var a = [1, 2, 3]; a.length = {valueOf: function(){ return 2 }}; a.length", "2"},
      {"var a = []; a.length = ' 0x10 '; a.length", "16"},
      {"var a = [1, 2], r = ''; var bad = ['2.5', 'x', -1, 1.5, 4294967296, NaN, Infinity, undefined, {}];"
       " for (var i = 0; i < bad.length; i++) { try { a.length = bad[i]; r += 'no ' } catch (e) { r += e.name + ' ' } }"
       " r + a.length",
       "RangeError RangeError RangeError RangeError RangeError RangeError RangeError RangeError RangeError 2"},
      {"var a = []; a.length = 4294967295; try { a.push('x') } catch (e) { e.name + ',' + a.length + ',' + "
       "a[4294967295] }",
       "RangeError,4294967295,x"},
  };
  for (const auto& c : cases) {
    // the garbage of the case before goes first: a parse does not collect to find memory for its tree
    js_gc();
    EXPECT_EQ(Run(c.text), c.result) << c.text.substr(0, 200);
  }
}

}  // namespace
}  // namespace quj_test
