// Colour values: every one of the 147 names in any letter case, names that are not in the table, and the
// hexadecimal reading with its odd lengths, stray letters and wide parts.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "browser/host/view/ColValue.h"

namespace {

// Checks the colour reader against a table of names with their expected values, then against short
// lists of texts that are not names. A text given to col_parse is matched as a name first, and if
// none fits it is read as hexadecimal digits, so an unknown word still yields a number instead of
// an error. The tests share no changing state and may run in any order. Their loops use EXPECT
// checks that print the text concerned, so one bad row is reported and the remaining rows still
// run.
struct Named {
  const char* name;
  // Red is in bits 16 to 23, green in bits 8 to 15 and blue in the lowest eight, so "red" is
  // 0xFF0000 and "blue" is 0x0000FF.
  int value;
};

// The browser's own table (close to the CSS keywords but not equal to them).
const Named kNames[] = {
    {"aliceblue", 0xF0F8FF},
    {"darksalmon", 0xE9967A},
    {"lightgrey", 0xD3D3D3},
    {"palevioletred", 0xDB7093},
    {"antiquewhite", 0xFAEBD7},
    {"darkseagreen", 0x8FBC8F},
    {"lightpink", 0xFFB6C1},
    {"papayawhip", 0xFFEFD5},
    {"aqua", 0x00FFFF},
    {"darkslateblue", 0x483D8B},
    {"lightsalmon", 0xFFA07A},
    {"peachpuff", 0xFFDAB9},
    {"aquamarine", 0x7FFFD4},
    {"darkslategray", 0x2F4F4F},
    {"lightseagreen", 0x20B2AA},
    {"peru", 0xCC853F},
    {"azure", 0xF0FFFF},
    {"darkturquoise", 0x00CDD1},
    {"lightskyblue", 0x87CEFA},
    {"pink", 0xFFC0CB},
    {"beige", 0xF5F5DC},
    {"darkviolet", 0x9400D3},
    {"lightslategray", 0x778899},
    {"plum", 0xDDA0DD},
    {"bisque", 0xFFE4C4},
    {"deeppink", 0xFF1493},
    {"lightsteelblue", 0xB0C4DE},
    {"powderblue", 0xB0E0E6},
    {"black", 0x000000},
    {"deepskyblue", 0x00BFFF},
    {"lightyellow", 0xFFFFE0},
    {"purple", 0x800080},
    {"blanchedalmond", 0xFFEBCD},
    {"dimgray", 0x696969},
    {"lime", 0x00FF00},
    {"red", 0xFF0000},
    {"blue", 0x0000FF},
    {"dodgerblue", 0x1E90FF},
    {"limegreen", 0x32CD32},
    {"richblue", 0x0CB0E0},
    {"blueviolet", 0x8A2BE2},
    {"feldsper", 0xFED0E0},
    {"linen", 0xFAF0E6},
    {"rosybrown", 0xBC8F8F},
    {"brass", 0xB5A642},
    {"firebrick", 0xB22222},
    {"magenta", 0xFF00FF},
    {"royalblue", 0x4159E1},
    {"brown", 0xA52A2A},
    {"floralwhite", 0xFFFAF0},
    {"maroon", 0x800000},
    {"saddlebrown", 0x8B4513},
    {"burlywood", 0xDEB887},
    {"forestgreen", 0x228B22},
    {"mediumaquamarine", 0x66CDAA},
    {"salmon", 0xFA8072},
    {"cadetblue", 0x5F9EA0},
    {"fuchsia", 0xFF00FF},
    {"mediumblue", 0x0000CD},
    {"sandybrown", 0xF4A460},
    {"chartreuse", 0x7FFF00},
    {"gainsboro", 0xDCDCDC},
    {"mediumorchid", 0xBA55D3},
    {"seagreen", 0x2E8B57},
    {"chocolate", 0xD2691E},
    {"ghostwhite", 0xF8F8FF},
    {"mediumpurple", 0x9370DB},
    {"seashell", 0xFFF5EE},
    {"coolcopper", 0xBFBFDF},
    {"gold", 0xFFD700},
    {"mediumsateblue", 0x0E00B0},
    {"sienna", 0xA0522D},
    {"copper", 0xBF00DF},
    {"goldenrod", 0xDAA520},
    {"mediumseagreen", 0x3CB371},
    {"silver", 0xC0C0C0},
    {"coral", 0xFF7F50},
    {"gray", 0x808080},
    {"mediumspringgreen", 0x00FA9A},
    {"skyblue", 0x87CEEB},
    {"cornflower", 0xBFEFDF},
    {"green", 0x008000},
    {"mediumturquoise", 0x48D1CC},
    {"slateblue", 0x6A5ACD},
    {"cornflowerblue", 0x6090EF},
    {"greenyellow", 0xADFF2F},
    {"mediumvioletred", 0xC71585},
    {"slategray", 0x708090},
    {"cornsilk", 0xFFF8DC},
    {"honeydew", 0xF0FFF0},
    {"midnightblue", 0x191970},
    {"snow", 0xFFFAFA},
    {"crimson", 0xDC143C},
    {"hotpink", 0xFF69B4},
    {"mintcream", 0xF5FFFA},
    {"springgreen", 0x00FF7F},
    {"cyan", 0x00FFFF},
    {"indianred", 0xCD5C5C},
    {"mistyrose", 0xFFE4E1},
    {"steelblue", 0x4682B4},
    {"darkblue", 0x00008B},
    {"indigo", 0x4B0082},
    {"moccasin", 0xFFE4B5},
    {"tan", 0xD2B48C},
    {"darkbrown", 0xDA0B00},
    {"ivory", 0xFFFFF0},
    {"navajowhite", 0xFFDEAD},
    {"teal", 0x008080},
    {"darkcyan", 0x008B8B},
    {"khaki", 0xF0E68C},
    {"navy", 0x000080},
    {"thistle", 0xD8BFD8},
    {"darkgoldenrod", 0xB8860B},
    {"lavender", 0xE6E6FA},
    {"oldlace", 0xFDF5E6},
    {"tomato", 0xFF6347},
    {"darkgray", 0xA9A9A9},
    {"lavenderblush", 0xFFF0F5},
    {"olive", 0x808000},
    {"turquoise", 0x40E0D0},
    {"darkgreen", 0x006400},
    {"lawngreen", 0x7CFC00},
    {"olivedrab", 0x6B8E23},
    {"violet", 0xEE82EE},
    {"darkkhaki", 0xBDB76B},
    {"lemonchiffon", 0xFFFACD},
    {"orange", 0xFFA500},
    {"wheat", 0xF5DEB3},
    {"darkmagenta", 0x8B008B},
    {"lightblue", 0xADD8E6},
    {"orangered", 0xFF4500},
    {"white", 0xFFFFFF},
    {"darkolivegreen", 0x556B2F},
    {"lightcoral", 0xF08080},
    {"orchid", 0xDA70D6},
    {"whitesmoke", 0xF5F5F5},
    {"darkorange", 0xFF8C00},
    {"lightcyan", 0xE0FFFF},
    {"palegoldenrod", 0xEEE8AA},
    {"yellow", 0xFFFF00},
    {"darkorchid", 0x9932CC},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"palegreen", 0x98FB98},
    {"yellowgreen", 0x9ACD32},
    {"darkred", 0x8B0000},
    {"lightgreen", 0x90EE90},
    {"paleturquoise", 0xAFEEEE},
};

TEST(Colour, EveryNameInAnyCase) {
  std::set<std::string> seen;
  for (const Named& n : kNames) {
    // Two names may share a value, as "aqua" and "cyan" do, but a name entered twice would hide a
    // missing one behind a correct row count, so the insertion has to succeed.
    EXPECT_TRUE(seen.insert(n.name).second) << n.name;
    EXPECT_EQ(n.value, col_parse(n.name)) << n.name;
    std::string upper = n.name, mixed = n.name;
    for (size_t i = 0; i < upper.size(); ++i) {
      // The cast to unsigned char matters because toupper is undefined for negative values other
      // than EOF, and plain char may be signed.
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
      // Only odd positions become capitals, so "red" turns into "rEd" and both letter cases meet
      // within one word.
      if (i % 2) mixed[i] = upper[i];
    }
    EXPECT_EQ(n.value, col_parse(upper.c_str())) << upper;
    // The mixed spelling goes straight to the name lookup, so a match here cannot come from the
    // hexadecimal reading that col_parse falls back on.
    EXPECT_EQ(n.value, col_parseName(mixed.c_str())) << mixed;
  }
  EXPECT_EQ(147u, seen.size());
  // The loop above proves only that each name listed here is known. Comparing the counts also
  // catches a name added to the browser's table but not to this one.
  EXPECT_EQ(std::size(kNames), static_cast<size_t>(kColNameCount));
  // The browser's table has to stay in strictly rising byte order, which also rules out
  // duplicates. Wrapping one side in std::string makes this compare the letters; two bare pointers
  // would compare addresses.
  for (int i = 1; i < kColNameCount; ++i) EXPECT_LT(std::string(col_names[i - 1].name), col_names[i].name);
}

TEST(Colour, TextsThatAreNoNames) {
  struct Case {
    const char* text;
    int want;
  };
  // A "#" is not needed for the hexadecimal reading: "beef" splits into "be", "ef" and an empty
  // third part, giving 0xBEEF00. A text with no usable digit gives 0, the same value as "black",
  // so the result alone does not tell the two apart.
  const Case cases[] = {
      {"grey", 0},                               // not in the table: read as digits, "g" ends it at once
      {"lightgray", 0},                          // only "lightgrey" has that spelling
      {"#white", 0},                             // after "#" names are not looked up
      {"rebeccapurple", 0}, {"beef", 0xBEEF00},  // no such name: its letters are hexadecimal digits
      {" red", 0},          {"redx", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, col_parse(c.text)) << c.text;
  // A null text has its own result, -100, and is not treated like the empty text, which gives 0.
  EXPECT_EQ(-100, col_parse(nullptr));
  EXPECT_EQ(-100, col_parseName(nullptr));
}

TEST(Colour, HexadecimalReading) {
  struct Case {
    const char* text;
    int want;
  };
  // The digit count is rounded up to a multiple of three and split into three equal parts, a short
  // part being padded with zeros on the right. "#12345" counts as six digits: 12, 34 and 50. The
  // parts are shifted by 16, 8 and 0 bits and joined with OR, not added: "#123456789" gives
  // 0x1230000 | 0x45600 | 0x789 = 0x1275789, where a sum would give 0x1275D89.
  const Case cases[] = {
      {"#FFFFFF", 0xFFFFFF},
      {"FFFFFF", 0xFFFFFF},
      {"#ffffff", 0xFFFFFF},
      {"#FFF", 0x0F0F0F},    // one digit a part
      {"#12345", 0x123450},  // the third part padded to "50"
      {"#FFFF", 0xFFFF00},
      {"#0O0O0O", 0},  // the letter O counts as 0
      {"#1O2o3O", 0x102030},
      {"#FFxx00", 0xFF0000},  // "x" ends the whole reading in the second part
      {"#12x456", 0x120000},
      {"#1x", 0x010000},
      {"#123456789", 0x1275789},  // parts of three digits spill into their neighbours
      {"#", 0},
      {"", 0},
      {"#F", 0x0F0000},
      {"#FF", 0x0F0F00},
      {"#8", 0x080000},
      {"#1234567", 0x1275700},  // parts 0x123, 0x456 and 0x700 (the "7" padded)
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, col_parse(c.text)) << c.text;
  // very long digit runs wrap at 32 bits instead of overflowing
  const std::string longRun = "#" + std::string(60, 'F');
  // Sixty digits make three parts of twenty F's. Each keeps only its low 32 bits, all ones, so the
  // joined value is -1 as an int. A negative result is therefore not proof of a null text.
  EXPECT_EQ(-1, col_parse(longRun.c_str()));
}

}  // namespace
