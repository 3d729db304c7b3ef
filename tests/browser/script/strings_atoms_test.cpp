// Strings, atoms, the predefined names, text buffers and character tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsString.h"

namespace {

using quj_test::ScriptEngineTest;

// A text becomes an integer only when it is the plain decimal spelling of a value from -2^29 to
// 2^29 - 1, so leading zeros, a plus sign and exponents keep it a string. The one exception is
// "-0", which becomes 0. The rows on both sides of each limit pin the range.
TEST_F(ScriptEngineTest, CanonicalIntegerTextsAtomizeToIntegers) {
  struct Case {
    const char* text;
    bool integer;
    int32_t value;
  };
  // clang-format off
  const Case cases[] = {
    {"12", true, 12}, {"0", true, 0}, {"-0", true, 0}, {"-7", true, -7},
    {"536870911", true, 536870911}, {"536870912", false, 0},
    {"-536870912", true, -536870912}, {"-536870913", false, 0},
    {"012", false, 0}, {"+1", false, 0}, {"-", false, 0}, {"1e3", false, 0}, {"", false, 0},
    {"00", false, 0}, {"-01", false, 0}, {"12a", false, 0}, {"5368709110", false, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    js_Value atom = js_atomize(Str(c.text));
    if (c.integer) {
      // The kind is asserted before the value is read; a failure here ends the whole test, and the
      // streamed text names the row.
      ASSERT_TRUE(js_isInt(atom)) << c.text;
      EXPECT_EQ(js_intValue(atom), c.value) << c.text;
    } else {
      ASSERT_TRUE(js_isString(atom)) << c.text;
      EXPECT_EQ(Text(atom), c.text);
    }
  }
}

// The comparisons are between value words, not contents, so they show that every way of atomizing
// a text arrives at the same entry.
TEST_F(ScriptEngineTest, AtomsAreOneWordPerTextAndWeak) {
  js_Value a = js_atomize(Str("colour"));
  js_Value b = js_atomize(Str("colour"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(js_atomizeName(cx_, "colour"), a);
  const uint16_t units[] = {'c', 'o', 'l', 'o', 'u', 'r'};
  EXPECT_EQ(js_atomizeChars(cx_, units, 6), a);
  // Besides the comparison, this call puts "colours" into the table, and the count after the
  // collection depends on that.
  EXPECT_NE(js_atomizeName(cx_, "colours"), a);

  // predefined names: 70, the repeated ones the same atom, all surviving collections
  EXPECT_EQ(Text(js_predefinedAtom(JS_ATOM_Array)), "Array");
  EXPECT_EQ(Text(js_predefinedAtom(JS_ATOM_OutOfMemory)), "OutOfMemory");
  EXPECT_EQ(Text(js_predefinedAtom(JS_ATOM_MinusInfinity)), "-Infinity");
  EXPECT_EQ(js_predefinedAtom(JS_ATOM_RegExp2), js_predefinedAtom(JS_ATOM_RegExp));
  EXPECT_EQ(js_predefinedAtom(JS_ATOM_global2), js_predefinedAtom(JS_ATOM_global));
  EXPECT_EQ(js_predefinedAtom(JS_ATOM_Zero), js_atomizeName(cx_, "0"));  // the name table keeps no integer rule
  EXPECT_EQ(js_atomizeName(cx_, "length"), js_predefinedAtom(JS_ATOM_length));

  int before = js_atomCount();
  // The push keeps "colour" reachable through the collection, so the count drops by exactly one.
  js_push(cx_, a);
  js_gc();
  EXPECT_EQ(js_atomCount(), before - 1);  // "colours" was held by nothing
  // The same word must come back after the collection: a surviving atom is neither moved nor
  // replaced.
  EXPECT_EQ(js_atomizeName(cx_, "colour"), a);
  EXPECT_EQ(js_atomizeName(cx_, "length"), js_predefinedAtom(JS_ATOM_length));
  EXPECT_EQ(Text(js_atomizeName(cx_, "colours")), "colours");
}

// The table of names grows with them: thousands of names (kept on the stack) each stay one atom, found
// again after the growth and after a collection that drops the others.
TEST_F(ScriptEngineTest, ManyNamesStayOneAtomEachAsTheTableGrows) {
  // The array is on the script stack and holds the even names, which keeps them alive. The vector
  // kept only remembers their words for comparison.
  js_Object* holder = js_newArray(cx_, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(js_push(cx_, js_objectValue(holder)));
  std::vector<js_Value> kept;
  for (int i = 0; i < 5000; ++i) {
    js_Value a = js_atomizeName(cx_, ("name" + std::to_string(i)).c_str());
    ASSERT_TRUE(js_isString(a)) << i;
    if (i % 2 == 0) {
      js_arrayAppend(cx_, holder, a);
      kept.push_back(a);
    }
  }
  // This pass looks the names up from raw units before any explicit collection, so it tests growth
  // alone. Name i sits at kept[i / 2]: name4998 is kept[2499].
  for (int i = 0; i < 5000; i += 2) {
    const std::string name = "name" + std::to_string(i);
    const std::u16string units(name.begin(), name.end());
    const auto* u = reinterpret_cast<const uint16_t*>(units.data());
    EXPECT_EQ(js_atomizeChars(cx_, u, static_cast<int>(units.size())), kept[static_cast<size_t>(i / 2)]) << name;
  }
  js_gc();  // the odd names were held by nothing
  // The count is taken before the second round of lookups, so a lookup that added a duplicate
  // entry would show up as a larger count.
  const int after = js_atomCount();
  for (int i = 0; i < 5000; i += 2) {
    EXPECT_EQ(js_atomize(Str(("name" + std::to_string(i)).c_str())), kept[static_cast<size_t>(i / 2)]) << i;
  }
  EXPECT_EQ(js_atomCount(), after);
  // An odd name was dropped, so asking for it again must add one entry; had it survived, the count
  // would stay the same.
  js_atomizeName(cx_, "name1");
  EXPECT_EQ(js_atomCount(), after + 1);
  EXPECT_EQ(js_atomizeName(cx_, "length"), js_predefinedAtom(JS_ATOM_length));
}

// Order goes by 16-bit unit, with a prefix before the longer text: 'B' (0x42) sorts before 'a'
// (0x61). The 0xFFFF case needs an unsigned comparison, since as a signed value it would be -1 and
// sort first.
TEST_F(ScriptEngineTest, StringsCompareAndShareTheEmptyString) {
  EXPECT_LT(js_compareStrings(js_stringOf(Str("ab")), js_stringOf(Str("abc"))), 0);
  EXPECT_LT(js_compareStrings(js_stringOf(Str("B")), js_stringOf(Str("a"))), 0);
  EXPECT_GT(js_compareStrings(js_stringOf(Str("b")), js_stringOf(Str("abc"))), 0);
  EXPECT_EQ(js_compareStrings(js_stringOf(Str("same")), js_stringOf(Str("same"))), 0);
  const uint16_t high[] = {0xFFFF};
  EXPECT_GT(js_compareStrings(js_stringOf(js_newStringFromChars(cx_, high, 1)), js_stringOf(Str("a"))), 0);
  EXPECT_EQ(js_equalStrings(js_stringOf(Str("ab")), js_stringOf(Str("ab"))), 1);
  EXPECT_EQ(js_equalStrings(js_stringOf(Str("ab")), js_stringOf(Str("abc"))), 0);

  js_Value empty = js_emptyString();
  ASSERT_TRUE(js_isString(empty));
  EXPECT_EQ(js_stringOf(empty)->length, 0);
  // Every route to a zero-length string must return the one shared word, even from a null pointer
  // with length 0.
  EXPECT_EQ(js_newStringFromChars(cx_, nullptr, 0), empty);
  EXPECT_EQ(js_newStringFromCString(cx_, "", 0), empty);
  js_TextBuf* b = js_newTextBuf();
  EXPECT_EQ(js_newStringFromBuf(cx_, b), empty);
  js_freeTextBuf(b);
  // Each byte becomes one unit of the same value: 0xE9 is not decoded as UTF-8, nor sign-extended
  // to 0xFFE9.
  js_Value latin = js_newStringFromCString(cx_, "\xe9t\xe9", 0);
  EXPECT_EQ(js_stringChars(js_stringOf(latin))[0], 0xE9);
}

TEST_F(ScriptEngineTest, TextBufferGrowsInChunksAndFormatsNumbers) {
  js_TextBuf* b = js_newTextBuf();
  ASSERT_NE(b, nullptr);
  // The last two arguments are the minimum digit count and the base: 255 in base 16 is "ff",
  // padded to "00ff". A minimum of 0 still writes one digit for zero.
  js_textBufAppendNumber(b, 255, 4, 16);
  EXPECT_EQ(js_textBufEqualsAscii(b, "00ff"), 1);
  js_textBufClear(b);
  js_textBufAppendNumber(b, 0, 0, 10);
  EXPECT_EQ(js_textBufEqualsAscii(b, "0"), 1);
  EXPECT_EQ(js_textBufEqualsAscii(b, "00"), 0);
  EXPECT_EQ(js_textBufEqualsAscii(b, ""), 0);
  js_textBufClear(b);

  std::string expect;
  for (int i = 0; i < 250; ++i) {
    char c = static_cast<char>('a' + i % 26);
    js_textBufAppend(b, static_cast<uint16_t>(c));
    expect += c;
  }
  EXPECT_EQ(b->length, 250);
  // Capacity grows in steps ahead of the length, so 250 units leave room for 300.
  EXPECT_EQ(b->capacity, 300);
  EXPECT_EQ(js_textBufCharAt(b, 249), expect[249]);
  EXPECT_EQ(js_textBufCharAt(b, 3), expect[3]);  // back to the first chunk
  // Reading at the length gives 0, not an error.
  EXPECT_EQ(js_textBufCharAt(b, 250), 0);
  EXPECT_EQ(js_textBufEqualsAscii(b, expect.c_str()), 1);
  // Making a string copies the text out and leaves the buffer as it was, so s can be appended to
  // it next and double it to 500.
  js_Value s = js_newStringFromBuf(cx_, b);
  EXPECT_EQ(Text(s), expect);
  EXPECT_EQ(js_textBufEqualsString(b, s), 1);
  // a long string appended across chunk ends
  js_textBufAppendString(b, s);
  EXPECT_EQ(b->length, 500);
  EXPECT_EQ(Text(js_newStringFromBuf(cx_, b)), expect + expect);
  js_textBufClear(b);
  js_textBufAppendAscii(b, "width");
  EXPECT_EQ(js_atomizeBuf(cx_, b), js_atomizeName(cx_, "width"));
  js_freeTextBuf(b);

  // a NULL buffer is tolerated everywhere
  js_textBufAppend(nullptr, 'x');
  js_textBufAppendNumber(nullptr, 1, 1, 10);
  EXPECT_EQ(js_textBufCharAt(nullptr, 0), 0);
  EXPECT_EQ(js_textBufSeek(nullptr, 0), 0);
  // A null buffer gives undefined, unlike an empty buffer, which gives the shared empty string.
  EXPECT_EQ(js_newStringFromBuf(cx_, nullptr), JS_UNDEFINED);
}

// Mappings need not round-trip: 0x131 goes up to 'I', whose lower case is 'i'. 0xD7 and 0xF7 are
// 0x20 apart like the letter pairs around them, yet each must map to itself.
TEST(ScriptChars, CaseMappingAndClasses) {
  struct Case {
    uint16_t c, upper, lower;
  };
  // clang-format off
  const Case cases[] = {
    {'a', 'A', 'a'}, {'Z', 'Z', 'z'}, {0xFF, 0x178, 0xFF}, {0x178, 0x178, 0xFF}, {0x131, 'I', 0x131},
    {0x130, 0x130, 'i'}, {0x17F, 'S', 0x17F}, {0x101, 0x100, 0x101}, {0x100, 0x100, 0x101},
    {0x13A, 0x139, 0x13A}, {0x139, 0x139, 0x13A}, {0x430, 0x410, 0x430}, {0x401, 0x401, 0x451},
    {0x561, 0x531, 0x561}, {0x10A0, 0x10A0, 0x10D0}, {0xFF41, 0xFF21, 0xFF41}, {0xD7, 0xD7, 0xD7},
    {0xF7, 0xF7, 0xF7}, {0x3B1, 0x3B1, 0x3B1},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(js_toUpperChar(c.c), c.upper) << std::hex << c.c;
    EXPECT_EQ(js_toLowerChar(c.c), c.lower) << std::hex << c.c;
  }
  for (uint16_t c : {0x09, 0x0B, 0x0C, 0x20, 0xA0, 0x2000, 0x2001}) EXPECT_TRUE(js_isSpace(c)) << c;
  // Line feed and carriage return are line terminators and not spaces, so code that skips both has
  // to test both.
  for (uint16_t c : {0x0A, 0x0D, 0x3000, 0x2002, 0x85}) EXPECT_FALSE(js_isSpace(c)) << c;
  for (uint16_t c : {0x0A, 0x0D, 0x2028, 0x2029}) EXPECT_TRUE(js_isLineTerminator(c)) << c;
  EXPECT_EQ(js_hexDigit('F'), 15);
  EXPECT_EQ(js_hexDigit('g'), -1);
  EXPECT_EQ(js_octalDigit('8'), -1);
  // Digits run through 0-9 and then A-Z, so 35 is 'Z', and a value past that gives '?'.
  EXPECT_EQ(js_digitChar(35), 'Z');
  EXPECT_EQ(js_digitChar(36), '?');
  EXPECT_TRUE(js_isWordChar('_'));
  EXPECT_FALSE(js_isAlnum('_'));
  EXPECT_EQ(js_charInAscii('g', "gim"), 1);
  EXPECT_EQ(js_charInAscii('x', nullptr), 0);
  const uint16_t mixed[] = {'H', 'e', 'L', 'L', 'o'};
  EXPECT_EQ(js_equalCharsAsciiNoCase(mixed, "hello", 5), 1);
  EXPECT_EQ(js_equalCharsAscii(mixed, "hello", 5), 0);
}

}  // namespace
