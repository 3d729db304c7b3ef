// The global functions with URI coding, the Error built-ins, and Function and Array: tables of
// results, the error texts and kinds, and the array length rules.
#include <string>

#include "ScriptRun.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsNumber.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

class GlobalErrorArrayBuiltinTest : public ScriptProgramTest {};

TEST_F(GlobalErrorArrayBuiltinTest, ParseIntParseFloatIsNaNIsFinite) {
  const Case cases[] = {
      {"parseInt('0x1F') + ' ' + parseInt('010') + ' ' + parseInt('08') + ' ' + parseInt('10', 16)", "31 8 8 16"},
      {"parseInt('12abc') + ' ' + 1 / parseInt('-0') + ' ' + parseInt('--5') + ' ' + parseInt('-+5')",
       "12 -Infinity -5 -5"},
      {"parseInt('1', 1) + ' ' + parseInt('1', 37) + ' ' + parseInt('\\n1') + ' ' + parseInt()", "NaN NaN NaN NaN"},
      {"parseInt('  z', 36) + ' ' + parseInt('ff', 16) + ' ' + parseInt('0x') + ' ' + parseInt('9', 8)",
       "35 255 NaN NaN"},
      // decimal digits and those of a power-of-two radix are read into the nearest double
      {"parseInt('9007199254740993') + ' ' + parseInt('100111122133144155') + ' ' + parseInt('20000000000003', 16) +"
       " ' ' + parseInt('100000000000000000000000000000000000000000000000000011', 2)",
       "9007199254740992 100111122133144160 9007199254740996 9007199254740996"},
      {"parseFloat('3.5e2px') + ' ' + parseFloat('1e') + ' ' + parseFloat('') + ' ' + parseFloat('0x1A')",
       "350 NaN NaN 0"},
      {"isFinite('12') + ' ' + isFinite(Infinity) + ' ' + isFinite(NaN) + ' ' + isNaN(undefined) + ' ' + isNaN('5')",
       "true false false true false"},
      {"eval(5) + eval('1 + 2') + typeof eval", "8function"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(GlobalErrorArrayBuiltinTest, EscapeAndUriCoding) {
  const Case cases[] = {
      {"escape(' ') + escape('\\u3042') + escape('a@*_+-./')", "%20%u3042a@*_+-./"},
      {"unescape('%u3042') === '\\u3042' && unescape('%41%4') === 'A%4'", "true"},
      {"unescape('%zz') + unescape('%u12')", "%zz%u12"},
      {"encodeURIComponent('/') + ' ' + encodeURI('/') + ' ' + encodeURI('\\u00e9')", "%2F / %C3%A9"},
      {"encodeURIComponent('\\ud83d\\ude00') + ' ' + encodeURI(';/?#') + ' ' + encodeURIComponent(';/?#')",
       "%F0%9F%98%80 ;/?# %3B%2F%3F%23"},
      {"decodeURI('%2F') + ' ' + decodeURIComponent('%2F') + ' ' + (decodeURIComponent('%E3%81%82') === '\\u3042')",
       "%2F / true"},
      {"decodeURIComponent('%F0%9F%98%80') === '\\ud83d\\ude00'", "true"},
      // malformed text: a URIError whose message is the input
      {"try { decodeURI('%E3%81') } catch (e) { e.name + ' ' + e.message }", "URIError %E3%81"},
      {"try { decodeURI('%') } catch (e) { e instanceof URIError }", "true"},
      {"try { decodeURI('%C0%AF') } catch (e) { e instanceof URIError }", "true"},
      {"try { decodeURI('%ED%A0%80') } catch (e) { e instanceof URIError }", "true"},
      {"try { decodeURI('%FF') } catch (e) { e instanceof URIError }", "true"},
      {"try { encodeURI('\\ud800') } catch (e) { e instanceof URIError }", "true"},
      {"try { encodeURIComponent('\\udc00x') } catch (e) { e instanceof URIError }", "true"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(GlobalErrorArrayBuiltinTest, ErrorTextsAndKinds) {
  const Case cases[] = {
      {"new Error('x').toString()", "Error: x"},
      {"'[' + new Error().toString() + ']'", "[Error: ]"},
      {"var e = new RangeError('r'); e.name + ' ' + e + ' ' + Object.prototype.toString.call(e)",
       "RangeError RangeError: r [object Error]"},
      {"new TypeError(42).hasOwnProperty('message') + ' ' + new RangeError(42).message", "false 42"},
      {"TypeError('t') instanceof TypeError && new SyntaxError('s') instanceof Error", "true"},
      {"var e = new Error('m'); delete Error.prototype.name; var t = e.toString(); Error.prototype.name = 'Error'; t",
       "Error: m"},
      {"try { eval('x = (1;') } catch (e) { e.toString() }", "SyntaxError: expect ')' at line 1 column 7"},
      {"try { (5)() } catch (e) { e instanceof TypeError && e.name === 'TypeError' }", "true"},
      {"try { missingName } catch (e) { e.name + ' ' + e.message }", "ReferenceError missingName"},
      {"EvalError.prototype.name + URIError.prototype.name + InternalError.prototype.message.length",
       "EvalErrorURIError0"},
  };
  RunTable(cases, std::size(cases));
}

// A program that fills the memory pool gets an InternalError "out of memory" with its message, whatever
// kind of value ran out (a cell, a property node, a text), and no later store is lost without an error.
TEST_F(GlobalErrorArrayBuiltinTest, FullMemoryGivesTheOutOfMemoryError) {
  const char* fillers[] = {
      "{k: a.length}",      "{p: 1, q: 2, r: 3, s: 4, t: 5, u: a}",
      "'text ' + a.length", "[a.length, 1, 2, 3, 4, 5, 6, 7, 8]",
      "a.length + 0.5",     "new Error('e' + a.length)",
  };
  for (const char* fill : fillers) {
    // each filler on an engine of its own: the cell blocks a full pool grew stay with their pools
    TearDown();
    SetUp();
    // after it, with what memory is left, stores are kept or fail with the error, never lost silently
    const std::string program = std::string("var a = [], r, b = []; try { for (;;) { a[a.length] = ") + fill +
                                "; } } catch (e) { a = null; r = e; }"
                                " try { for (var i = 0; i < 1000; i++) b[i] = {i: i}; } catch (f) { b = f; }"
                                " r instanceof InternalError && r.message === 'out of memory' && (b instanceof "
                                "InternalError || b[999].i === 999)";
    EXPECT_EQ(Run(program), "true") << fill;
  }
}

// Built-ins that build text or arrays with memory full end with the out-of-memory error, never with
// undefined or with text silently cut short (the test's pool holds 4 MB).
TEST_F(GlobalErrorArrayBuiltinTest, BuiltInsWithoutMemoryRaiseTheOutOfMemoryError) {
  const Case cases[] = {
      {"var a = []; a.length = 3e6; try { a.join('abc'); 'joined' } catch (e) { e.message }", "out of memory"},
      {"var a = []; a.length = 3e6; try { a.toString(); 'joined' } catch (e) { e.message }", "out of memory"},
      {"var a = []; a.length = 3e6; try { String(a.concat(a)); 'joined' } catch (e) { e.message }", "out of memory"},
      {"var a = [], b = []; a.length = 1e5; b.length = 1e4; a.slice(0).length + ':' + b.sort().length", "100000:10000"},
      {"var a = []; for (var i = 0; i < 1e5; i++) a[i] = i; try { a.sort(); 'sorted' } catch (e) { e.message }",
       "out of memory"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    EXPECT_EQ(Run(c.text), c.result) << c.text;
  }
}

// slice and splice convert their positions first: an exception there ends the call with it.
TEST_F(GlobalErrorArrayBuiltinTest, PositionsThatThrowEndSliceAndSplice) {
  const Case cases[] = {
      {"try { [1, 2, 3].slice({valueOf: function () { throw 1 }}) } catch (e) { 'caught ' + e }", "caught 1"},
      {"try { [1, 2, 3].slice(0, {valueOf: function () { throw 2 }}) } catch (e) { 'caught ' + e }", "caught 2"},
      {"var a = [1, 2, 3]; try { a.splice({valueOf: function () { throw 3 }}, 1) } catch (e) { e + ':' + a }",
       "3:1,2,3"},
      {"[1, 2, 3].slice(NaN) + ';' + [1, 2, 3].slice(0, NaN) + ';' + [1, 2, 3].slice(-Infinity, Infinity)",
       "1,2,3;;1,2,3"},
  };
  RunTable(cases, std::size(cases));
}

// On a sparse array of a huge length the methods walk only the elements there are (its own and its
// prototypes'), so each call here takes a few steps of the budget and gives what a walk over every
// index would give. The array has length 4,000,000,000 and elements at 1 and 3,999,999,990.
TEST_F(GlobalErrorArrayBuiltinTest, MethodsOnHugeSparseLengthsWalkOnlyTheirElements) {
  const Case cases[] = {
      {"a.reverse() === a && a[3999999998] + a[9] + a.length + (1 in a) + (3999999990 in a)", "bz4000000000falsefalse"},
      {"a.shift() + ' ' + a[0] + a[3999999989] + ' ' + a.length + (1 in a)", "undefined bz 3999999999false"},
      {"a.unshift('x', 'y') + ' ' + a[0] + a[1] + a[3] + a[3999999992] + (2 in a) + (3999999990 in a)",
       "4000000002 xybzfalsefalse"},
      {"a.splice(0, 0, 'x').length + ' ' + a[0] + a[2] + a[3999999991] + ' ' + a.length + (1 in a)",
       "0 xbz 4000000001false"},
      {"a.splice(2, 0, 'x', 'y').length + ' ' + a[1] + a[2] + a[3] + a[3999999992] + ' ' + a.length",
       "0 bxyz 4000000002"},
      {"var r = a.splice(0, 2); r.length + ' ' + (0 in r) + r[1] + ' ' + a[3999999988] + ' ' + a.length + (0 in a)",
       "2 falseb z 3999999998false"},
      {"a.splice(3999999990, 1) + ' ' + a.length + (3999999990 in a) + a[1]", "z 3999999999falseb"},
      {"var r = a.splice(1, 3999999980); r.length + ' ' + r[0] + ' ' + a.length + a[10] + (1 in a)",
       "3999999980 b 20zfalse"},
      {"var r = a.slice(1); r.length + ' ' + r[0] + r[3999999989]", "3999999999 bz"},
      {"var r = a.slice(3999999980); r.length + ' ' + r[10] + (0 in r)", "20 zfalse"},
      {"var r = [0].concat(a, 'e'); r.length + ' ' + r[0] + r[2] + r[3999999991] + r[4000000001] + (1 in r)",
       "4000000002 0bzefalse"},
      {"a.sort() === a && a[0] + a[1] + ' ' + a.length + (2 in a) + (3999999990 in a)", "bz 4000000000falsefalse"},
      {"a.sort(function (x, y) { return x < y ? 1 : -1 }); a[0] + a[1] + (2 in a) + (3999999990 in a)", "zbfalsefalse"},
      {"a.join('')", "bz"},
      {"a.pop() + ' ' + a.length", "undefined 3999999999"},
      // elements of the prototype count, and a plain object of length 2^32 - 1 is walked alike
      {"function A(){} A.prototype = {3: 'p'}; var o = new A(); o.length = 4000000000;"
       " Array.prototype.reverse.call(o); o[3999999996] + o[3] + o.hasOwnProperty(3) + o.hasOwnProperty(3999999996)",
       "ppfalsetrue"},
      {"var o = {length: -1, 0: 'f'}; Array.prototype.reverse.call(o); o[4294967294] + (0 in o)", "ffalse"},
      {"var o = {length: -1, 4294967294: 'l'}; Array.prototype.unshift.call(o, 'f');"
       " o[0] + o[4294967295] + o.length",
       "fl4294967296"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    js_setInstructionBudget(page_, 10000);
    EXPECT_EQ(Run(std::string("var a = []; a.length = 4000000000; a[1] = 'b'; a[3999999990] = 'z'; ") + c.text),
              c.result)
        << c.text;
  }
  js_setInstructionBudget(page_, -1);
}

// The walk by keys gives what a walk over every index gives: each method runs on an object of length
// 5,000 with a few elements (own, inherited, undefined, one beyond the length) whose prototype is a
// plain object, so its elements are walked by their keys, and on the same object whose prototype
// is a regular expression holding the same elements, so every index is walked; the results and the
// objects' own elements and lengths must agree.
TEST_F(GlobalErrorArrayBuiltinTest, WalksByKeysAgreeWithWalksOverEveryIndex) {
  const std::string prelude =
      "function fill(o, proto) { o.length = 5000; o[0] = 'a'; o[5] = undefined; o[999] = 'm'; o[1000] = 'n';"
      " o[2500] = 'h'; o[4994] = 'y'; o[4999] = 'z'; o[5003] = 'past'; proto[7] = 'p7'; proto[4995] = 'p4995';"
      " o.__proto__ = proto; return o }\n"
      "function dump(v) { if (typeof v != 'object' || v === null) return String(v); var t = v.length + ':';"
      " for (var i = 0; i < 5010; i++) if (v.hasOwnProperty(i)) t += i + '=' + v[i] + ',';"
      " return t }\n"
      "function same(base1, base2, f) { var s = fill(base1, {}), d = fill(base2, /x/); var rs = f(s), rd = f(d);"
      " var a = dump(rs) + '|' + dump(s), b = dump(rd) + '|' + dump(d); return a == b ? 'same' : a + ' <> ' + b }\n";
  const char* calls[] = {
      "function (o) { return Array.prototype.reverse.call(o) === o }",
      "function (o) { return Array.prototype.shift.call(o) }",
      "function (o) { return Array.prototype.unshift.call(o, 'u', 'v') }",
      "function (o) { return Array.prototype.splice.call(o, 3, 2) }",
      "function (o) { return Array.prototype.splice.call(o, 3, 0, 'i') }",
      "function (o) { return Array.prototype.splice.call(o, 990, 20, 'i', 'j') }",
      "function (o) { return Array.prototype.splice.call(o, 1, 3000) }",
      "function (o) { return Array.prototype.splice.call(o, 4990, 5) }",
      "function (o) { return Array.prototype.slice.call(o, 2) }",
      "function (o) { return Array.prototype.slice.call(o, 995, 4997) }",
      "function (o) { return Array.prototype.sort.call(o) === o }",
      "function (o) { return Array.prototype.sort.call(o, function (x, y) { return x < y ? 1 : x > y ? -1 : 0 }) === o "
      "}",
      "function (o) { return Array.prototype.join.call(o, '-') }",
      "function (o) { return Array.prototype.join.call(o, '') }",
      "function (o) { return Array.prototype.toString.call(o) }",
      "function (o) { return Array.prototype.pop.call(o) }",
      "function (o) { return [1].concat(o, 2) }",
  };
  for (const char* call : calls) {
    for (const char* bases : {"{}, {}", "[], []"}) {
      // concat takes the elements of arrays only (of the object, its text, which the regular
      // expression's methods refuse)
      if (std::string(call).find("concat") != std::string::npos && bases[0] == '{') continue;
      EXPECT_EQ(Run(prelude + "same(" + bases + ", " + call + ")"), "same") << call << " on " << bases;
    }
  }
}

// What does walk every index counts against the instruction budget, one step an index, so a length of
// 2^32 - 1 ends with the budget's error instead of running for hours: text with a separator for each
// index, and objects whose elements cannot be listed (here a regular expression, whose properties
// a hook of its own answers).
TEST_F(GlobalErrorArrayBuiltinTest, WalksOverEveryIndexCountAgainstTheBudget) {
  const char* calls[] = {
      "a.join('-')",
      "a.toString()",
      "a.toLocaleString()",
      "Array.prototype.join.call({length: 4294967295}, ',')",
      "Array.prototype.reverse.call(r)",
      "Array.prototype.shift.call(r)",
      "Array.prototype.unshift.call(r, 1)",
      "Array.prototype.slice.call(r, 0)",
      "Array.prototype.splice.call(r, 0, 0, 1)",
      "Array.prototype.sort.call(r)",
      "Array.prototype.join.call(r, '')",
  };
  for (const char* call : calls) {
    TearDown();
    SetUp();
    js_setInstructionBudget(page_, 10000);
    EXPECT_EQ(Run(std::string("var a = [], r = /x/; a.length = 4294967295; r.length = 4294967295; ") + call),
              "throw: instruction budget exhausted")
        << call;
  }
  js_setInstructionBudget(page_, -1);
}

// A stop asked while a built-in loops over elements ends it: here the length's own valueOf, a native
// function, asks for the stop, so no instruction of the interpreter runs between the request and the
// built-in's loop.
js_Value StopAndAnswerLength(js_Context* cx, const js_CallRecord*) {
  js_requestStop(cx);
  return js_newNumber(cx, 4294967295.0);
}

TEST_F(GlobalErrorArrayBuiltinTest, ArrayLoopsEndOnAStop) {
  const js_Value name = js_atomizeName(page_, "stopLength");
  js_NativeFunction* f = js_newNativeFunction(page_, name, StopAndAnswerLength, 0, 0);
  ASSERT_NE(f, nullptr);
  js_defineProperty(js_objectOf(page_->global), name, js_objectValue(&f->header), JS_PROP_DONTENUM);
  const char* methods[] = {"join", "reverse", "shift", "unshift", "slice", "splice", "sort", "toString"};
  for (const char* method : methods) {
    const std::string program = std::string("Array.prototype.") + method + ".call({length: {valueOf: stopLength}}" +
                                (std::string(method) == "sort" ? ")" : ", 0, 0, 1)");
    EXPECT_EQ(Run(program), "throw: script stopped") << method;
    js_clearStop(page_);
  }
}

// A string built by appending in a loop leaves a garbage string behind at each step; long ones fill the
// memory pool before enough string cells are made to start a collection, so a collection makes room
// when a string's characters find no memory (in the test's 4 MB pool the loop ran out of memory without it).
TEST_F(GlobalErrorArrayBuiltinTest, AppendingToALongStringCollectsItsOldCopies) {
  EXPECT_EQ(Run("var s = ''; for (var i = 0; i < 100000; i++) s += 'ab'; s.length + ':' + s.slice(-4)"), "200000:abab");
}

// A pool of 1 MiB for the tests that fill it: with memory full, every allocation that finds none first
// collects garbage, marking the whole filler, so a smaller filler keeps them quick.
class FullMemoryTest : public ScriptProgramTest {
 protected:
  FullMemoryTest() : ScriptProgramTest(1u << 20) {}
};

// With memory full (a filler holds it all), a compile ends with the out-of-memory error, never with a
// syntax error or a program missing what could not be allocated; stores into a native function, a
// regular expression and an activation are kept or end with that error, never dropped.
TEST_F(FullMemoryTest, WithoutMemoryCompilesAndStoresEndWithTheError) {
  const struct {
    const char* prepare;  // runs before memory is filled
    const char* work;     // runs after; leaves its result in r unless it throws
  } cases[] = {
      {"var src = ''; for (var i = 0; i < 3000; i++) src += 'var v' + i + ' = ' + i + ';'; src += 'v2999'",
       "r = eval(src)"},
      {"var src = 'var s = \"\"'; for (var i = 0; i < 3000; i++) src += '+\"t' + i + '\"'; src += '; s.length'",
       "r = eval(src)"},
      {"var src = '(function (p0'; for (var i = 1; i < 500; i++) src += ', p' + i;"
       " src += ') { var q = p499; return q })'",
       "r = eval(src)"},
      {"var f = Math.max", "for (var i = 0; i < 3000; i++) f['p' + i] = i; r = f.p2999"},
      {"var re = /x/", "for (var i = 0; i < 3000; i++) re['p' + i] = i; r = re.p2999"},
      {"", "r = (function () { for (var i = 0; i < 3000; i++) eval('var p' + i + ' = i'); return p2999 })()"},
  };
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    const std::string program =
        std::string(c.prepare) +
        "; var a = [], r = 'not run'; try { for (;;) a[a.length] = {k: a.length}; } catch (e) {}"
        " try { " +
        c.work +
        " } catch (e) { r = e }"
        " a = null; r instanceof InternalError ? r.name + ': ' + r.message : typeof r";
    EXPECT_EQ(Run(program), "InternalError: out of memory") << c.work;
  }
}

// Element stores along the prototype chain still meet a read-only integer key that native code made,
// on the array itself, on Array.prototype and on Object.prototype.
TEST_F(GlobalErrorArrayBuiltinTest, ReadOnlyIntegerKeysRefuseElementStores) {
  EXPECT_EQ(Run("var a = [1, 2, 3]; a[1] = 5; a[5] = 6; a.join()"), "1,5,3,,,6");
  const struct {
    js_Object* owner;
    int key;
  } fixed[] = {
      {js_standardPrototype(JS_ATOM_Array), 7},
      {js_standardPrototype(JS_ATOM_Object), 8},
  };
  for (const auto& f : fixed) js_defineProperty(f.owner, js_makeInt(f.key), js_makeInt(f.key), JS_PROP_READONLY);
  EXPECT_EQ(Run("var b = []; b[7] = 1; b[8] = 1; b[6] = 1; [b.length, b[7], b[8], b.hasOwnProperty(7)].join()"),
            "7,7,8,false");
  EXPECT_EQ(Run("var o = {}; o[8] = 0; o[9] = 0; o.hasOwnProperty(8) + ' ' + o[9]"), "false 0");
  js_Value mine = js_objectValue(js_newArray(page_, 3));
  js_push(page_, mine);
  js_defineProperty(js_objectOf(mine), js_makeInt(1), js_makeInt(4), JS_PROP_READONLY);
  EXPECT_EQ(js_putProperty(page_, mine, js_makeInt(1), js_makeInt(5)), 0);
  EXPECT_EQ(js_getProperty(page_, mine, js_makeInt(1)), js_makeInt(4));
  js_pop(page_);
}

TEST_F(GlobalErrorArrayBuiltinTest, FunctionConstructorApplyCallToString) {
  const Case cases[] = {
      {"var f = new Function('a', 'b', 'return a + b'); f(2, 3) + ' ' + f.length", "5 2"},
      {"Function('a, b', 'c', 'return a + b + c')(1, 2, 3)", "6"},
      {"Function()() + ' ' + typeof Function('return 1')", "undefined function"},
      {"Function('var v = 4; return v * 2')()", "8"},
      {"try { Function('return (') } catch (e) { e instanceof SyntaxError }", "true"},
      {"try { Function('a b', '') } catch (e) { e instanceof SyntaxError }", "true"},
      {"var f = Function('return 1'); f.prototype.constructor === f", "true"},
      {"Math.max.apply(null, [1, 5, 2]) + Math.max.apply(null) + Math.min.call(null, 4, 3)", "-Infinity"},
      {"(function () { return this }).call(5) instanceof Number", "true"},
      {"(function () { return this }).call(null) === this", "true"},
      {"(function () { return Array.prototype.slice.call(arguments, 1) }).apply(null, [1, 2, 3]).join()", "2,3"},
      {"(function () { return Math.max.apply(null, arguments) })(1, 7, 3)", "7"},
      {"try { Function.prototype.call.call(5) } catch (e) { e instanceof TypeError }", "true"},
      {"try { Math.max.apply(null, 5) } catch (e) { e instanceof TypeError }", "true"},
      {"function m(x, y) { return 1 } String(m)", "function m(x,y){[byte code]}"},
      {"String(Math.atan2) + ' ' + String(Function('a', 'return a'))",
       "function atan2(a,b){[native]} function(a){[byte code]}"},
      {"Function.prototype.toString.call({})", "function(){}"},
  };
  RunTable(cases, std::size(cases));
}

// The Function constructor's parameter names outlive the collections that making thousands of them
// starts: each stays the name of its slot.
TEST_F(GlobalErrorArrayBuiltinTest, FunctionConstructorNamesOutliveCollections) {
  EXPECT_EQ(Run("var p = 'q0', args = [1]; for (var i = 1; i < 3000; i++) { p += ',q' + i; args.push(i + 1) }"
                "var f = new Function(p, 'return q0 + q1500 + q2999'); f.length + ' ' + f.apply(null, args)"),
            "3000 4502");
}

TEST_F(GlobalErrorArrayBuiltinTest, ArrayConstructorAndLength) {
  const Case cases[] = {
      {"var a = Array(3); a.length + ' ' + (0 in a) + ' ' + Array('3').length + ' ' + new Array(1, 2).length",
       "3 false 1 2"},
      {"try { Array(-1) } catch (e) { e.name + ' ' + e.message }", "RangeError -1"},
      {"try { new Array(1.5) } catch (e) { e.name + ' ' + e.message }", "RangeError 1.5"},
      {"var c = []; c[9] = 1; var s = c.length; c['10'] = 1; s += ' ' + c.length; c['010'] = 1; s + ' ' + c.length",
       "10 11 11"},
      {"var c = [1, 2, 3, 4]; c.length = 2; c.length + ' ' + c[3] + ' ' + (2 in c)", "2 undefined false"},
      {"var c = [1, 2]; try { c.length = -1 } catch (e) { e.name + ' ' + c.length }", "RangeError 2"},
      {"var c = [1, 2]; c.length = '1'; c.length", "1"},
      {"var c = [1, 2]; c.length = new Number(1); c.length", "1"},
      // a huge sparse length shrinks at once
      {"var z = [1]; z[4294967294] = 5; var s = z.length; z.length = 0; s + ' ' + z.length + ' ' + z[4294967294]",
       "4294967295 0 undefined"},
      {"Object.prototype.toString.call([]) + ' ' + Array.prototype.length + ' ' + Array.length", "[object Array] 0 1"},
  };
  RunTable(cases, std::size(cases));
}

// Arrays keep the elements stored from 0 up side by side and the others in their property table: every
// operation sees one set of elements whichever way an array was filled.
TEST_F(GlobalErrorArrayBuiltinTest, ArrayElementsSideBySideAndInTheTable) {
  // the integer keys a for-in loop meets, in their order, then the other keys
  const std::string keys =
      "function keys(a) { var n = [], o = []; for (var k in a) (String(Number(k)) == k && k >= 0 ? n : o).push(k);"
      " return n.join() + '|' + o.join() } ";
  const Case cases[] = {
      // a hole from delete, a gap filled later, a far index, a name, and appends after them
      {"var a = [0, 1, 2, 3]; delete a[1]; a[10] = 10; a.x = 'x'; a[100] = 100; a[4] = 4; a[11] = 11;"
       " keys(a) + '|' + (1 in a) + a[1] + a[9] + '|' + a.length",
       "0,2,3,4,10,11,100|x|falseundefinedundefined|101"},
      // filled from the end: near the start side by side with holes, far from it in the table
      {"var b = []; for (var i = 9; i >= 0; i--) b[i] = i; b.push(10); delete b[10];"
       " keys(b) + '|' + b.join() + '|' + b.length",
       "0,1,2,3,4,5,6,7,8,9||0,1,2,3,4,5,6,7,8,9,|11"},
      {"var b = []; for (var i = 199; i >= 0; i--) b[i] = i; b.push(200); delete b[200];"
       " var ks = keys(b).split('|')[0].split(','), asc = true;"
       " for (var j = 0; j < ks.length; j++) asc = asc && ks[j] == j; [asc, ks.length, b.length, b[150]].join()",
       "true,200,201,150"},
      // a shorter length drops them; storing past the end again leaves holes
      {"var c = [1, 2, 3, 4, 5]; c.length = 2; c[4] = 'e'; c.join() + ' ' + (2 in c) + ' ' + (3 in c) + keys(c)",
       "1,2,,,e false false0,1,4|"},
      {"var d = []; d[0] = 1; d[300] = 3; d[1] = 2; d.reverse();"
       " [d[0], d[299], d[300], 1 in d, d.length].join() + '|' + keys(d)",
       "3,2,1,false,301|0,299,300|"},
      {"var e = [5, 1, 4]; e[40] = 0; e.sort(); e.shift(); e.unshift(9); e.splice(1, 1); keys(e) + '|' + e.join('')",
       "0,1,2||945"},
      {"var g = [1]; g[-1] = 5; g[536870911] = 7; [g.length, g[-1], g[536870911]].join() + '|' + keys(g)",
       "536870912,5,7|0,536870911|-1"},
      // the elements keep what they hold alive through the collections their stores start
      {"var h = []; for (var i = 0; i < 5000; i++) h[i] = {v: i + 0.5}; var s = 0;"
       " for (i = 0; i < 5000; i++) s += h[i].v; s",
       "12500000"},
  };
  RunTable(cases, std::size(cases), keys);
}

TEST_F(GlobalErrorArrayBuiltinTest, ArrayMethods) {
  const Case cases[] = {
      {"[1, undefined, 2, null].join() + '|' + [1, 2].join(' - ') + '|' + [].join()", "1,,2,|1 - 2|"},
      {"[1, 2, 3].slice(1) + '|' + [1, 2, 3].slice(-2) + '|' + [1, 2, 3].slice(0, -1) + '|' + [1, 2].slice(5)",
       "2,3|2,3|1,2|"},
      {"var b = [1, 2, 3]; var r = b.splice(1, 1); r + '|' + b + '|' + b.length", "2|1,3|2"},
      {"var b = [1, 2, 3]; b.splice(1, 0, 9); b + '|' + b.length", "1,9,2,3|4"},
      {"var b = [1, 2, 3, 4]; var r = b.splice(-3, 2, 'x', 'y', 'z'); r + '|' + b", "2,3|1,x,y,z,4"},
      {"var b = [1, 2, 3]; b.splice(1); b.length", "3"},
      {"[10, 9, 1, undefined, 2].sort() + '|' + [3, 1, 2].sort(function (x, y) { return x - y })", "1,10,2,9,|1,2,3"},
      {"var s = []; s[3] = 'a'; s[0] = undefined; s[1] = 'b'; s.sort(); s.length + ' ' + s[0] + s[1] + s[2] + ' ' + "
       "(3 in s)",
       "4 abundefined false"},
      // stable: equal keys keep their order
      {"var p = [[1, 'a'], [0, 'b'], [1, 'c'], [0, 'd']];"
       " p.sort(function (x, y) { return x[0] - y[0] }); p.join(';')",
       "0,b;0,d;1,a;1,c"},
      {"try { [2, 1].sort(function () { throw 'stop' }) } catch (e) { e }", "stop"},
      {"var big = []; for (var i = 0; i < 5000; i++) big.push((i * 7919) % 5000);"
       " big.sort(function (x, y) { return x - y }); big[0] + ' ' + big[4999] + ' ' + big[2500]",
       "0 4999 2500"},
      {"[].pop() + ' ' + [].shift() + ' ' + [1, 2].pop() + ' ' + [1, 2].shift()", "undefined undefined 2 1"},
      {"var b = [1, 2]; b.push(3, 4) + '|' + b + '|' + b.unshift(0) + '|' + b + '|' + b.unshift()",
       "4|1,2,3,4|5|0,1,2,3,4|5"},
      {"[1, 2, 3].reverse() + '|' + [1, , 3, 4].reverse().length", "3,2,1|4"},
      {"[1].concat([2, 3], 4, [[5]]).length + ' ' + Array.prototype.concat.call(1, 2).length", "5 2"},
      {"var o = {length: 2, 0: 'a', 1: 'b'}; Array.prototype.join.call(o, '+') + ' ' + Array.prototype.pop.call(o) +"
       " ' ' + o.length",
       "a+b b 1"},
      {"var o = {}; Array.prototype.push.call(o, 'x'); o.length + o[0]", "1x"},
      {"[1, [2, 3]].toString() + ' ' + [{toLocaleString: function () { return 'L' }}, null].toLocaleString()",
       "1,2,3 L,"},
  };
  RunTable(cases, std::size(cases));
}

}  // namespace
}  // namespace quj_test
