// The lexer: tokens with their positions, numbers, escapes, comments and the HTML comment markers.
#include <cmath>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "ScriptSource.h"

namespace quj_test {
namespace {

// Each helper lexes its text with a fresh parser on the fixture's context and frees it before
// returning, so no lexer state carries over between cases.
class LexerTest : public ScriptEngineTest {
 protected:
  // The tokens of the text up to the end of input (line breaks included, nothing tokens skipped).
  std::vector<int> Tokens(const std::string& text, int encoding = JS_ENC_UTF8) {
    ByteSource src{text};
    js_Parser* p = NewParser(cx_, src, encoding);
    std::vector<int> out;
    // The bound turns a lexer that fails to reach the end of input into a failed comparison
    // instead of a hang. Skipped JS_TOK_NONE results count towards it too.
    for (int i = 0; i < 1000; ++i) {
      int t = js_lexToken(p);
      if (t == JS_TOK_NONE) continue;
      if (t == JS_TOK_EOF) break;
      out.push_back(t);
    }
    js_freeParser(p);
    return out;
  }
  // The value of the first token, which must be a number.
  double Number(const std::string& text) {
    ByteSource src{text};
    js_Parser* p = NewParser(cx_, src);
    int t = js_lexToken(p);
    // The value lives in the parser, so it is copied out before js_freeParser.
    double d = p->number;
    js_freeParser(p);
    // ASSERT_EQ needs a function returning void, so a wrong token is only recorded here and the
    // caller still gets a number.
    EXPECT_EQ(t, JS_TOK_NUMBER) << text;
    return d;
  }
  // The text of the first token (string or identifier) as UTF-16 units.
  std::u16string TextOf(const std::string& text, int* token = nullptr) {
    ByteSource src{text};
    js_Parser* p = NewParser(cx_, src);
    int t = js_lexToken(p);
    if (token) *token = t;
    std::u16string out;
    for (int i = 0; i < p->text->length; ++i) out += static_cast<char16_t>(js_textBufCharAt(p->text, i));
    js_freeParser(p);
    return out;
  }
};

TEST_F(LexerTest, LineBreaksFoldAndPositionsCount) {
  ByteSource src{"a\r\nb"};
  js_Parser* p = NewParser(cx_, src);
  EXPECT_EQ(js_lexToken(p), JS_TOK_IDENT);
  EXPECT_EQ(js_lexToken(p), JS_TOK_NEWLINE);
  EXPECT_EQ(js_lexToken(p), JS_TOK_IDENT);
  EXPECT_EQ(p->line, 2);
  EXPECT_EQ(p->column, 1);
  EXPECT_EQ(js_lexToken(p), JS_TOK_EOF);
  js_freeParser(p);

  struct Case {
    const char* text;
    int breaks;
  };
  // A run mixing CR and LF gives one break token, even "\r\n\n", while the same character twice
  // gives two. U+2028 counts as a break as well. Its literal is split before "b" because b is a
  // hex digit and would be taken into the \xa8 escape.
  const Case cases[] = {{"a\r\rb", 2},
                        {"a\r\n\nb", 1},
                        {"a\n\rb", 1},
                        {"a\n\nb", 2},
                        {"a\xe2\x80\xa8"
                         "b",
                         1}};
  for (const Case& c : cases) {
    std::vector<int> t = Tokens(c.text);
    int breaks = 0;
    for (int x : t) breaks += x == JS_TOK_NEWLINE;
    EXPECT_EQ(breaks, c.breaks) << c.text;
  }
}

TEST_F(LexerTest, PunctuatorsAndComments) {
  struct Case {
    const char* text;
    std::vector<int> tokens;
  };
  // The expected values are raw token codes, so renumbering the tokens means updating this table.
  // 103 is a name and 101 a line break. A line comment yields a 101 of its own besides that of the
  // line's end, and a block comment containing a break yields one. "-->" opens a comment only at
  // the start of a line, after optional blanks; after "a" it is "--" and ">". A keyword spelled
  // with an escape comes out as a name.
  const Case cases[] = {
      {">>>= >>= >> >= > >>>", {92, 91, 74, 62, 60, 75}},
      {"<<= << <= < === !== == != = !", {90, 73, 61, 59, 65, 66, 63, 64, 85, 79}},
      {"++ += + -- -= - && &= & || |= | ^= ^ *= * %= % /= /",
       {71, 86, 67, 72, 87, 68, 81, 93, 76, 82, 94, 77, 95, 78, 88, 69, 89, 70, 96, 97}},
      {"{}()[].;,~?:", {50, 51, 52, 53, 54, 55, 56, 57, 58, 80, 83, 84}},
      {"a /* x */ b", {103, 103}},
      {"a /* x\n */ b", {103, 101, 103}},
      {"a // x\nb", {103, 101, 101, 103}},
      {"a --> b", {103, 72, 60, 103}},
      {"-->x\nb", {101, 101, 103}},
      {"  --> x\nb", {101, 101, 103}},
      {"a <!-- b\nc", {103, 101, 101, 103}},
      {"@ #", {30, 30}},
      {"/* never closed", {}},
      {"if \\u0069f iff in", {18, 103, 103, 21}},
      {"var const x", {4, 29, 103}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// Number literals are read into the nearest double: the plain forms, and the hard cases of correct
// rounding (ties, 17 and more digits, the ends of the range, hexadecimal and octal beyond 2^53).
TEST_F(LexerTest, NumbersAreReadIntoTheNearestDouble) {
  struct Case {
    const char* text;
    double value;
  };
  // Ties go to the even neighbour: 9007199254740993 is 2^53 + 1, halfway between 2^53 and 2^53 +
  // 2, and becomes 2^53, while 2^53 + 3 becomes 2^53 + 4 in decimal, hexadecimal and octal alike.
  // 0.000003e-318 is 3e-324, over half the smallest subnormal, so it rounds up to it. A leading
  // zero means octal unless a digit rules that out: 017 is 15, 019 is 19.
  const Case cases[] = {{"0x1F", 31},
                        {"0X", 0},
                        {"017", 15},
                        {"019", 19},
                        {"08.5", 8.5},
                        {"0.5e1", 5},
                        {"1e-2", 0.01},
                        {"5.", 5},
                        {".5", 0.5},
                        {"12.25", 12.25},
                        {"1e3", 1000},
                        {"25e-1", 2.5},
                        {"0.3", 0.3},
                        {"6.02214076e23", 6.02214076e23},
                        {"9007199254740993", 9007199254740992.0},
                        {"9007199254740995", 9007199254740996.0},
                        {"100111122133144155", 100111122133144155.0},
                        {"5e-324", 5e-324},
                        {"2.2250738585072014e-308", 2.2250738585072014e-308},
                        {"2.2250738585072011e-308", 2.2250738585072011e-308},
                        {"1.7976931348623157e308", 1.7976931348623157e308},
                        {"0.000003e-318", 5e-324},
                        {"0x20000000000003", 9007199254740996.0},
                        {"0400000000000000003", 9007199254740996.0},
                        {"0777777777777777777777", 9223372036854775807.0}};
  // The comparison is exact on purpose, since a tolerance would hide an error in the last place.
  for (const Case& c : cases) EXPECT_EQ(Number(c.text), c.value) << c.text;
  EXPECT_EQ(Number("1e600"), HUGE_VAL);
  EXPECT_EQ(Number("1e500"), HUGE_VAL);
  EXPECT_EQ(Number("1e-400"), 0.0);
  EXPECT_EQ(Number("1e99999999999999"), HUGE_VAL);  // the exponent saturates instead of wrapping
  // The dot is taken into the number, so no separate dot token stands before x.
  EXPECT_EQ(Tokens("5.x"), (std::vector<int>{104, 103}));
  EXPECT_EQ(js_powInt(2, 10), 1024);
  EXPECT_EQ(js_powInt(2, -2), 0.25);
  EXPECT_EQ(js_powInt(7, 0), 1);
}

TEST_F(LexerTest, StringsAndEscapes) {
  struct Case {
    const char* text;
    std::u16string value;
  };
  const Case cases[] = {
      {"'\\u00e9'", u"\u00e9"},
      {"'\\u00g9'", u"u00g9"},
      {"'\\x41\\x4'", u"Ax4"},
      {"'\\101'", u"A"},
      {"'\\477'", u"'7"},
      {"'\\377'", u"\u00ff"},
      {"'\\400'", u" 0"},
      {"'\\08'", std::u16string{u'\0', u'8'}},
      {"'\\1234'", u"S4"},
      {"'\\0'", std::u16string(1, u'\0')},
      {"\"a\\nb\\t\\b\\f\\v\\r\"", u"a\nb\t\b\f\v\r"},
      {"'\\q\\''", u"q'"},
      {"'cut\nrest'", u"cut"},
      {"'open", u"open"},
      {"\"it's\"", u"it's"},
      {"'\xf0\x9f\x98\x80'", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    int t = 0;
    EXPECT_EQ(TextOf(c.text, &t), c.value) << c.text;
    EXPECT_EQ(t, JS_TOK_STRING) << c.text;
  }
  int t = 0;
  EXPECT_EQ(TextOf("\\u0069f", &t), u"if");
  EXPECT_EQ(t, JS_TOK_IDENT);
  EXPECT_EQ(TextOf("$a_\xc3\xa9z", &t), u"$a_\u00e9z");
  EXPECT_EQ(t, JS_TOK_IDENT);
}

TEST_F(LexerTest, EncodingsOfTheReader) {
  // 'a' and U+3042 quoted, in each encoding
  struct Case {
    // The UTF-16 cases contain zero bytes, so they are built with an explicit length of 8; from a
    // bare literal the string would stop at the first zero.
    std::string bytes;
    int encoding;
  };
  const Case cases[] = {
      {std::string("\0'\0a\x30\x42\0'", 8), JS_ENC_UTF16BE},
      {std::string("'\0a\0\x42\x30'\0", 8), JS_ENC_UTF16LE},
      {std::string("'a\xe3\x81\x82'"), JS_ENC_UTF8},
  };
  for (const Case& c : cases) {
    ByteSource src{c.bytes};
    js_Parser* p = NewParser(cx_, src, c.encoding);
    ASSERT_EQ(js_lexToken(p), JS_TOK_STRING);
    ASSERT_EQ(p->text->length, 2);
    EXPECT_EQ(js_textBufCharAt(p->text, 0), 'a');
    EXPECT_EQ(js_textBufCharAt(p->text, 1), 0x3042);
    js_freeParser(p);
  }
  // Lead byte 0x82 and trail byte 0xa0 are joined into the single unit 0x82a0, with no mapping to
  // Unicode.
  ByteSource dbcs{std::string("'\x82\xa0z'")};
  js_Parser* p = NewParser(cx_, dbcs, JS_ENC_DBCS);
  ASSERT_EQ(js_lexToken(p), JS_TOK_STRING);
  ASSERT_EQ(p->text->length, 2);
  EXPECT_EQ(js_textBufCharAt(p->text, 0), 0x82a0);
  js_freeParser(p);

  const uint16_t units[] = {'x', 0x2028, 'y'};
  js_UnitSource us{units, units + 3};
  js_Reader* r = js_newReader(js_readUtf16Unit, &us, JS_ENC_UNITS);
  // Peeking counts from 1 and consumes nothing. U+2028 already reads as a line feed here, and past
  // the end the answer is 0.
  EXPECT_EQ(js_peekChar(r, 1), 0x0A);
  EXPECT_EQ(js_peekChar(r, 2), 'y');
  EXPECT_EQ(js_peekChar(r, 3), 0);
  // A failed match must leave the reader where it was, or the match of "x" after it would fail.
  EXPECT_EQ(js_matchAscii(r, "xz"), 0);
  EXPECT_EQ(js_matchAscii(r, "x"), 1);
  // Only "x" has been matched, yet the position is 3, so it is no count of consumed characters.
  EXPECT_EQ(r->position, 3);
  js_freeReader(r);
}

TEST_F(LexerTest, RegularExpressionBodies) {
  ByteSource src{"/a\\/b[/]/gimx"};
  js_Parser* p = NewParser(cx_, src);
  ASSERT_EQ(js_lexToken(p), JS_TOK_SLASH);
  // The opening slash has already been lexed as a token. The escaped slash stays in the body with
  // its backslash, but a slash inside brackets ends the body, which leaves "]" as the next token.
  js_lexRegExp(p, 0);
  EXPECT_TRUE(js_textBufEqualsAscii(p->text, "a\\/b["));
  ASSERT_EQ(js_lexToken(p), JS_TOK_RBRACKET);
  js_freeParser(p);

  ByteSource src2{"/=x\\\\/mg;"};
  p = NewParser(cx_, src2);
  ASSERT_EQ(js_lexToken(p), JS_TOK_DIV_ASSIGN);
  // The 1 tells that "/=" was lexed as one token, so the body gets its "=" back. The two
  // backslashes form one escaped pair, so the slash after them closes the body.
  js_lexRegExp(p, 1);
  EXPECT_TRUE(js_textBufEqualsAscii(p->text, "=x\\\\"));
  // The flags replace the body in p->text, so the body has to be read first.
  js_lexRegExpFlags(p);
  EXPECT_TRUE(js_textBufEqualsAscii(p->text, "mg"));
  EXPECT_EQ(js_lexToken(p), JS_TOK_SEMI);
  js_freeParser(p);
}

}  // namespace
}  // namespace quj_test
