// The String built-in: the constructor, fromCharCode and the methods of String.prototype, with the
// replace and split tables over text and RegExp patterns.
#include <string>

#include "ScriptRun.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

// Lists an array-like result as "a,b,c#3" (elements, then the length).
constexpr const char* kShow =
    "function show(a) { if (a === null) return 'null'; var s = '';"
    " for (var i = 0; i < a.length; i++) s += (i ? ',' : '') + a[i]; return s + '#' + a.length }\n";

// Each row pairs a script with the text its result should give, so lists, undefined elements and
// null must be turned into text first. Rows that return arrays call show() for that, and its
// trailing length tells [] from [''].
class StringBuiltinTest : public ScriptProgramTest {
 protected:
  // The qualified call is needed: this two-argument function hides the base's RunTable, so an
  // unqualified call with kShow would not compile.
  void RunTable(const Case* cases, size_t count) { ScriptProgramTest::RunTable(cases, count, kShow); }
};

// fromCharCode keeps the low 16 bits of each argument: 65601 is 65536 + 65 and gives 'A', while -1
// gives 65535. The sum of 5 comes from the declared argument counts, 1 for String and 2 each for
// slice and replace.
TEST_F(StringBuiltinTest, ConstructorAndConversions) {
  const Case cases[] = {
      {"String()", ""},
      {"String(12) + String(null) + String(true)", "12nulltrue"},
      {"typeof String(1)", "string"},
      {"var s = new String('ab'); typeof s + s.length + s", "object2ab"},
      {"new String('ab').valueOf() === 'ab'", "true"},
      {"String.fromCharCode(72, 105) + String.fromCharCode().length", "Hi0"},
      {"String.fromCharCode(65601)", "A"},
      {"String.fromCharCode(-1).charCodeAt(0)", "65535"},
      {"String.prototype.length + typeof String.prototype.valueOf()", "0string"},
      {"String.length + String.prototype.slice.length + String.prototype.replace.length", "5"},
      {"var o = {toString: String.prototype.toString}; o.toString()", "throw: "},
      {"String.prototype.valueOf.call(5)", "throw: "},
      {"'abc'.constructor === String", "true"},
      {"var s = 'x'; s.length = 5; s.length", "1"},
  };
  RunTable(cases, std::size(cases));
}

// Positions are truncated and then range-checked without wrapping. 1.9 reads index 1, and
// 4294967296 reads nothing instead of index 0. Searches clamp instead: indexOf('', 9) stops at the
// length, 3, and a NaN start makes lastIndexOf search from the end. A missing argument to
// localeCompare gives 0, so it is not compared as the text 'undefined'.
TEST_F(StringBuiltinTest, CharactersAndSearching) {
  const Case cases[] = {
      {"'abc'.charAt(1) + 'abc'.charAt(-1) + 'abc'.charAt(3) + '|'", "b|"},
      {"'abc'.charAt() + 'abc'.charAt(4294967296) + '|'", "a|"},
      {"'abc'.charCodeAt(3)", "NaN"},
      {"'abc'.charCodeAt()", "97"},
      {"'abc'.charCodeAt(1 / 0)", "NaN"},
      {"'abc'.charCodeAt(1.9)", "98"},
      {"'ab'.concat('c', 1, null)", "abc1null"},
      {"'abcabc'.indexOf('c') + ',' + 'abcabc'.indexOf('c', 3) + ',' + 'abc'.indexOf('x')", "2,5,-1"},
      {"'abc'.indexOf('', 9) + ',' + 'abc'.indexOf('a', -5)", "3,0"},
      {"'abcabc'.lastIndexOf('c') + ',' + 'abcabc'.lastIndexOf('c', 4) + ',' + 'abcabc'.lastIndexOf('c', 0 / 0)",
       "5,2,5"},
      {"'ab'.lastIndexOf('abc') + ',' + 'ab'.lastIndexOf('abc', -3)", "-1,-1"},
      {"'abc'.lastIndexOf('a', -1 / 0) + ',' + 'abc'.lastIndexOf('', 1)", "0,1"},
      {"'a'.localeCompare('b') + ',' + 'b'.localeCompare('a') + ',' + 'ab'.localeCompare('a') + ','"
       " + 'a'.localeCompare('a') + ',' + 'a'.localeCompare()",
       "-1,1,1,0,0"},
  };
  RunTable(cases, std::size(cases));
}

// The three cutting methods treat odd bounds differently. slice counts negatives from the end and
// gives nothing when the bounds cross. substring turns negatives and NaN into 0 and swaps crossed
// bounds, so (2, NaN) becomes (0, 2) and gives 'ab'. substr takes a length: (-3, 2) starts at 3
// and gives 'de'.
TEST_F(StringBuiltinTest, SlicesAndCase) {
  const Case cases[] = {
      {"'abcdef'.slice(2) + ',' + 'abcdef'.slice(-2) + ',' + 'abcdef'.slice(1, -2) + ',' + 'abcdef'.slice(4, 2) + '|'",
       "cdef,ef,bcd,|"},
      {"'abcdef'.slice(0, undefined) + ',' + 'abcdef'.slice(-99, 2)", "abcdef,ab"},
      {"'abcdef'.substring(4, 1) + ',' + 'abcdef'.substring(-3, 2) + ',' + 'abcdef'.substring(2, 0 / 0)", "bcd,ab,ab"},
      {"'abcdef'.substring(1 / 0) + '|' + 'abcdef'.substring(3)", "|def"},
      {"'abcdef'.substr(-3, 2) + ',' + 'abcdef'.substr(2) + ',' + 'abcdef'.substr(1, 1 / 0) + ','"
       " + 'abcdef'.substr(6) + '|' + 'abcdef'.substr(1, -1) + '|'",
       "de,cdef,bcdef,||"},
      {"'AbC \\u00c0\\u0101'.toLowerCase() === 'abc \\u00e0\\u0101'", "true"},
      {"'abc \\u00e9\\uff41'.toUpperCase() === 'ABC \\u00c9\\uff21'", "true"},
      {"''.toUpperCase() + '|' + 'q'.toLocaleUpperCase() + 'Q'.toLocaleLowerCase()", "|Qq"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(StringBuiltinTest, ReplaceTable) {
  const Case cases[] = {
      {"'aXbXc'.replace('X', '-')", "a-bXc"},
      {"'aXbXc'.replace(/X/g, '-')", "a-b-c"},
      {"'abc'.replace('b', '[$`|$&|$\\']')", "a[a|b|c]c"},
      {"'abc'.replace(/(b)/, '$5')", "ac"},
      {"'abc'.replace(/b/, '$x$$')", "ax$c"},
      {"'abc'.replace('b', '$')", "a$c"},
      {"'b'.replace(/(a)|b/, '[$1]')", "[]"},
      {"'john smith'.replace(/(\\w+)\\s(\\w+)/, '$2, $1')", "smith, john"},
      {"'abcdefghijk'.replace(/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)/, '$11$10$1')", "kja"},
      {"'abc'.replace(/(a)/, '$10')", "a0bc"},
      {"'abc'.replace(/x*/g, '-')", "-a-b-c-"},
      {"'aaa'.replace(/a/g, function (m, i, s) { return i })", "012"},
      {"'x1y22'.replace(/(\\d)(\\d)?/g, function (m, a, b, i) { return '<' + a + b + i + '>' })",
       "x<1undefined1>y<223>"},
      {"'abc'.replace('b', function () { return 5 })", "a5c"},
      {"'abc'.replace('', '-')", "-abc"},
      {"'a.b.c'.replace('.', '')", "ab.c"},
      {"var r = /a/g; r.lastIndex = 2; 'aaa'.replace(r, 'b') + r.lastIndex", "bbb0"},
      {"'abc'.replace(/B/i, 'x')", "axc"},
  };
  RunTable(cases, std::size(cases));
}

// Captures are spliced into the result and count towards the limit, so limit 2 on 'a1b2c' keeps
// 'a' and '1'. A group that took no part adds undefined. Splitting an empty subject gives one
// empty element, unless the separator can match it, which gives none. A limit of -1 does not cut
// the list.
TEST_F(StringBuiltinTest, SplitTable) {
  const Case cases[] = {
      {"show('a,,b'.split(','))", "a,,b#3"},
      {"show('abc'.split(''))", "a,b,c#3"},
      {"show('abc'.split('', 0))", "#0"},
      {"show(''.split(','))", "#1"},
      {"show(''.split(''))", "#0"},
      {"show('abc'.split())", "abc#1"},
      {"show('a,b,c'.split(',', 2))", "a,b#2"},
      {"show('a1b22c'.split(/\\d+/))", "a,b,c#3"},
      {"show('a1b2c'.split(/(\\d)/))", "a,1,b,2,c#5"},
      {"show('a1b2c'.split(/(\\d)/, 2))", "a,1#2"},
      {"show('ab'.split(/(x)?/))", "a,undefined,b#3"},
      {"show(',a,'.split(','))", ",a,#3"},
      {"show('abc'.split(/b*/))", "a,c#2"},
      {"show('test'.split('test'))", ",#2"},
      {"show('a b'.split(' ', -1))", "a,b#2"},
  };
  RunTable(cases, std::size(cases));
}

// With the g flag match lists whole matches, or gives null when there are none; without it the
// result has the captures, index and input. Text arguments are compiled as patterns, so '.'
// matches the 'a' of 'a.c', whereas replace takes '.' literally. search starts at 0 whatever
// lastIndex says and leaves it at 2.
TEST_F(StringBuiltinTest, MatchAndSearch) {
  const Case cases[] = {
      {"show('a1b22'.match(/\\d+/g))", "1,22#2"},
      {"show('abc'.match(/\\d/g))", "null"},
      {"var m = 'xaby'.match(/a(b)/); show(m) + m.index + m.input", "ab,b#21xaby"},
      {"show('abc'.match(/x*/g))", ",,,#4"},
      {"show('a.c'.match('.'))", "a#1"},
      {"show('aaa'.match())", "#1"},
      {"'abcabc'.search(/c/) + ',' + 'abc'.search(/x/) + ',' + 'a.c'.search('.')", "2,-1,0"},
      {"var r = /b/g; r.lastIndex = 2; 'abab'.search(r) + ',' + r.lastIndex", "1,2"},
      {"'abc'.match('(')", "throw: /(/"},
  };
  RunTable(cases, std::size(cases));
}

}  // namespace
}  // namespace quj_test
