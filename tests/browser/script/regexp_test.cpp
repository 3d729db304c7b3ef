// Regular expressions: the parser and the matcher's cases, the RegExp object and its methods, and the
// step budget that ends catastrophic backtracking with an error.
#include <string>

#include "ScriptRun.h"
#include "browser/script/jsRegExp.h"

namespace quj_test {
namespace {

using Case = ScriptCase;

// An exec result as "text|capture1|capture2@index", or "null".
constexpr const char* kExec =
    "function ex(re, s) { var m = re.exec(s); if (m === null) return 'null'; var t = m[0];"
    " for (var i = 1; i < m.length; i++) t += '|' + m[i]; return t + '@' + m.index }\n";

class RegExpTest : public ScriptProgramTest {
 protected:
  void RunTable(const Case* cases, size_t count) { ScriptProgramTest::RunTable(cases, count, kExec); }
};

TEST_F(RegExpTest, MatcherCases) {
  const Case cases[] = {
      {"ex(/a*?b/, 'aab')", "aab@0"},
      {"ex(/(a|ab)c/, 'abc')", "abc|ab@0"},
      {"ex(/(a)*/, 'aaa')", "aaa|a@0"},
      {"ex(/(a)|b/, 'b')", "b|undefined@0"},
      {"ex(/(?=(a))a/, 'a')", "a|a@0"},
      {"ex(/(?!a)b/, 'ab')", "b@1"},
      {"ex(/a(?!b)/, 'abac')", "a@2"},
      {"ex(/\\bfoo\\b/, 'a foo b')", "foo@2"},
      {"ex(/\\bfoo\\b/, 'afoob')", "null"},
      {"ex(/\\Boo/, 'foo')", "oo@1"},
      {"ex(/^b/m, 'a\\nb')", "b@2"},
      {"ex(/^b/, 'a\\nb')", "null"},
      {"ex(/a$/m, 'a\\nb')", "a@0"},
      {"ex(/(a*)*/, 'b')", "|undefined@0"},
      {"ex(/(a*)*b/, 'aab')", "aab|aa@0"},
      {"ex(/(a*)+/, 'b')", "|@0"},
      {"ex(/[a-z]/i, 'Q')", "Q@0"},
      {"ex(/[^\\d]/, '5')", "null"},
      {"ex(/[]/, 'abc')", "null"},
      {"ex(/[^]/, 'x')", "x@0"},
      {"ex(/a{2,1}/, 'aaa')", "aa@0"},
      {"ex(/a{2}/, 'a')", "null"},
      {"ex(/a{1,}?/, 'aaa')", "a@0"},
      {"ex(/a{,2}/, 'aaa')", "aa@0"},
      {"ex(/x{0}/, 'x')", "@0"},
      {"ex(/(a)\\1/, 'aa')", "aa|a@0"},
      {"ex(/\\1(a)/, 'a')", "a|a@0"},
      {"ex(/(A)\\1/i, 'Aa')", "Aa|A@0"},
      {"ex(/(?:ab)+/, 'ababx')", "abab@0"},
      {"ex(/ab+/, 'abbb')", "abbb@0"},
      {"ex(/abc?/, 'ab')", "ab@0"},
      {"ex(/./, '\\n\\ra')", "a@2"},
      {"ex(/\\x41\\u0042\\103\\0/, 'ABC\\0')", "null"},
      {"ex(/\\x41\\u0042/, 'AB')", "AB@0"},
      {"ex(/\\cJ/, '\\n')", "\n@0"},
      {"ex(/[\\s][\\S][\\w][\\W]/, ' a_!')", " a_!@0"},
      {"ex(/\\d\\D\\s\\S\\w\\W/, '1x a_-')", "1x a_-@0"},
      {"ex(/[a\\-z]+/, 'a-z')", "a-z@0"},
      {"ex(/[\\x41-\\x43]+/, 'ABCD')", "ABC@0"},
      {"ex(/[\\b]/, '\\b')", "\b@0"},
      {"ex(/[a-]/, '-')", "-@0"},
      {"ex(/((a)|(b))+/, 'ab')", "ab|b|undefined|b@0"},
      {"ex(/(z)((a+)?(b+)?(c))*/, 'zaacbbbcac')", "zaacbbbcac|z|ac|a|undefined|c@0"},
      {"ex(/a|ab|abc/, 'abc')", "a@0"},
      {"ex(/\\u00e0/i, '\\u00c0') != 'null'", "true"},
      {"ex(/x)y/, 'x')", "x@0"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(RegExpTest, ObjectsAndMethods) {
  const Case cases[] = {
      {"var r = /a/gim; r.global + ',' + r.ignoreCase + ',' + r.multiline + ',' + r.source + ',' + r.lastIndex",
       "true,true,true,a,0"},
      {"var r = /a/; r.source = 'b'; r.global = true; r.source + r.global", "afalse"},
      {"var r = /a/; r.lastIndex = 0 / 0; r.lastIndex + ',' + (r.lastIndex = 3.5, r.lastIndex)", "0,3.5"},
      {"String(/a\\/b/g) + String(new RegExp('x', 'mi'))", "/a\\/b/g/x/im"},
      {"var r = /a/g, s = ''; while (r.exec('aXaa')) s += r.lastIndex; s + ',' + r.lastIndex", "134,0"},
      {"var r = /a/; r.lastIndex = 2; ex(r, 'aa') + r.lastIndex", "a@02"},
      {"var r = /a/g; r.test('ba') + ',' + r.lastIndex + ',' + r.test('ba') + ',' + r.lastIndex", "true,2,false,0"},
      {"var r = /b/g; r.lastIndex = -1; r.test('b')", "false"},
      {"var r = /a/; RegExp(r) === r", "true"},
      {"var r = /a/; new RegExp(r) === r", "false"},
      {"var r = /a/g; new RegExp(r).global", "true"},
      {"new RegExp(/a/, 'g')", "throw: "},
      {"new RegExp('a', 'x')", "throw: x"},
      {"new RegExp('a{')", "throw: /a{/"},
      {"new RegExp('(a')", "throw: /(a/"},
      {"new RegExp('[a')", "throw: /[a/"},
      {"new RegExp('(?:a')", "throw: /(?:a/"},
      {"RegExp().source + '|' + new RegExp(undefined).source + '|' + RegExp(1).source", "||1"},
      {"/(a)(b)?/.exec('a'); RegExp.$1 + '|' + RegExp.$2 + '|' + RegExp.$9", "a||"},
      {"/(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)/.exec('abcdefghij'); RegExp.$9 + RegExp.$1 + typeof RegExp.$10", "iaundefined"},
      {"RegExp.input = 'xay'; /a/.exec()[0]", "a"},
      {"var o = {e: /a/.exec}; o.e('a')", "throw: "},
      {"RegExp.prototype.exec.length + RegExp.prototype.test.length + RegExp.length", "4"},
      {"var s = ''; for (var k in /a/) s += k; s", ""},
      {"var r = /(b)/; r('abc')[1] + ',' + (function () { return r('x') })()", "b,null"},
      {"var r = /a/g; r('aa'); r.lastIndex + ',' + ex(r, 'aa')", "1,a@1"},
      {"var o = {r: /c/}; o.r('abc').index", "2"},
      {"new (/a/)()", "throw: "},
  };
  RunTable(cases, std::size(cases));
}

// A scan passes over positions where no match can start (by the units a match may begin with, and by
// a literal every match holds); each case has matches at positions those rules must not skip.
TEST_F(RegExpTest, ScansFindEveryMatchTheRulesMightSkip) {
  const Case cases[] = {
      // a literal inside the match, near the end of the subject or only before lastIndex
      {"ex(/\\d+px/, 'a 12 b 34px')", "34px@7"},
      {"var r = /x(\\d)y/g; r.lastIndex = 3; ex(r, 'x1y x2y') + ',' + r.lastIndex", "x2y|2@4,7"},
      {"var r = /x(\\d)y/g; r.lastIndex = 1; ex(r, 'x1y') + ',' + r.lastIndex", "null,0"},
      {"'a-b--c'.replace(/(\\w)--?/g, '[$1]')", "[a][b]c"},
      {"'ab12cd345'.split(/\\d+/).join('|')", "ab|cd|"},
      {"'xx-yz-'.search(/yz-/)", "3"},
      // a literal only in one branch, or inside an optional group, is not required
      {"ex(/ab|c/, 'zzc')", "c@2"},
      {"ex(/(?:ab)?c/, 'zc')", "c@1"},
      {"ex(/a(?:bc)*d/, 'ad')", "ad@0"},
      // what a match may start with: case, classes, nullable starts, lookahead, back references
      {"ex(/b/i, 'aB')", "B@1"},
      {"ex(/[^a]/i, 'aAb')", "b@2"},
      {"ex(/[b-d]x/i, 'aCx')", "Cx@1"},
      {"ex(/\\W/, 'a_ b')", " @2"},
      {"/\\u0100b/.exec('x\\u0100b').index + ',' + /[^\\x00-\\xff]/.exec('ab\\u0100').index", "1,2"},
      {"ex(/x*$/, 'ab')", "@2"},
      {"ex(/(?=b)\\w/, 'ab')", "b@1"},
      {"ex(/(?!a)\\w/, 'ab')", "b@1"},
      {"ex(/\\b\\w/, ' b')", "b@1"},
      {"ex(/(a)?\\1b/, 'cb')", "b|undefined@1"},
      {"ex(/^b/m, 'a\\nb')", "b@2"},
      {"ex(/(|a)b/, 'cb')", "b|@1"},
      {"ex(/a{0}b/, 'cb')", "b@1"},
      {"'aXbX'.replace(/x/gi, '-')", "a-b-"},
  };
  RunTable(cases, std::size(cases));
}

// A pattern that backtracks exponentially ends with an error instead of holding the thread; a
// script can catch it and go on.
TEST_F(RegExpTest, CatastrophicPatternEndsWithAnError) {
  const Case cases[] = {
      {"var s = ''; for (var i = 0; i < 30; i++) s += 'a'; /(a*)*b/.test(s + '!b')",
       "throw: regular expression too complex"},
      {"var s = ''; for (var i = 0; i < 30; i++) s += 'a';"
       " try { (s + '!b').replace(/(a|aa)+b/, 'x'); 'no' } catch (e) { e.message + ',' + s.length }",
       "regular expression too complex,30"},
      {"var s = ''; for (var i = 0; i < 30; i++) s += 'a'; s += '!b'; s.split(/(a+)+b/).length",
       "throw: regular expression too complex"},
      {"var s = ''; for (var i = 0; i < 2000; i++) s += 'ab'; s.replace(/(ab)*c|b/g, '').length", "2000"},
  };
  RunTable(cases, std::size(cases));
}

// The stop flag another thread raises ends a long match too.
TEST_F(RegExpTest, StopFlagEndsAMatch) {
  js_requestStop(page_);
  js_Value subject = js_newStringFromCString(page_, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!b", 0);
  js_push(page_, subject);
  js_Value re = js_toRegExp(page_, js_newStringFromCString(page_, "(a*)*b", 0), JS_UNDEFINED, 1);
  ASSERT_NE(js_regExpOf(re), nullptr);
  js_push(page_, re);
  js_Match m;
  EXPECT_EQ(js_regexpMatchAt(page_, re, subject, 0, &m), -1);
  EXPECT_EQ(Describe(js_getProperty(page_, page_->exception, js_predefinedAtom(JS_ATOM_message))), "script stopped");
  page_->exception = JS_UNDEFINED;
  js_clearStop(page_);
  js_pop(page_, 2);
}

}  // namespace
}  // namespace quj_test
