// Colour values (see ColValue.h): the name table and the hexadecimal reading.
#include "browser/host/view/ColValue.h"

#include <cstdint>
#include <cstring>

// Turns a colour text into a number by looking it up in a table of names and, failing that,
// reading it as hexadecimal digits. col_parse is the way in: it picks the reading by the first
// character, and findName and parseHex do the work. The lookup is a binary search, so new entries
// have to be lower case and in ASCII order. kColNameCount has to change with the table, because an
// array longer than its entries would end in null names that the search could reach. Two names may
// share a value, as aqua and cyan do.
const col_Name col_names[kColNameCount] = {
    {0xF0F8FF, "aliceblue"},
    {0xFAEBD7, "antiquewhite"},
    {0x00FFFF, "aqua"},
    {0x7FFFD4, "aquamarine"},
    {0xF0FFFF, "azure"},
    {0xF5F5DC, "beige"},
    {0xFFE4C4, "bisque"},
    {0x000000, "black"},
    {0xFFEBCD, "blanchedalmond"},
    {0x0000FF, "blue"},
    {0x8A2BE2, "blueviolet"},
    {0xB5A642, "brass"},
    {0xA52A2A, "brown"},
    {0xDEB887, "burlywood"},
    {0x5F9EA0, "cadetblue"},
    {0x7FFF00, "chartreuse"},
    {0xD2691E, "chocolate"},
    {0xBFBFDF, "coolcopper"},
    {0xBF00DF, "copper"},
    {0xFF7F50, "coral"},
    {0xBFEFDF, "cornflower"},
    {0x6090EF, "cornflowerblue"},
    {0xFFF8DC, "cornsilk"},
    {0xDC143C, "crimson"},
    {0x00FFFF, "cyan"},
    {0x00008B, "darkblue"},
    {0xDA0B00, "darkbrown"},
    {0x008B8B, "darkcyan"},
    {0xB8860B, "darkgoldenrod"},
    {0xA9A9A9, "darkgray"},
    {0x006400, "darkgreen"},
    {0xBDB76B, "darkkhaki"},
    {0x8B008B, "darkmagenta"},
    {0x556B2F, "darkolivegreen"},
    {0xFF8C00, "darkorange"},
    {0x9932CC, "darkorchid"},
    {0x8B0000, "darkred"},
    {0xE9967A, "darksalmon"},
    {0x8FBC8F, "darkseagreen"},
    {0x483D8B, "darkslateblue"},
    {0x2F4F4F, "darkslategray"},
    {0x00CDD1, "darkturquoise"},
    {0x9400D3, "darkviolet"},
    {0xFF1493, "deeppink"},
    {0x00BFFF, "deepskyblue"},
    {0x696969, "dimgray"},
    {0x1E90FF, "dodgerblue"},
    {0xFED0E0, "feldsper"},
    {0xB22222, "firebrick"},
    {0xFFFAF0, "floralwhite"},
    {0x228B22, "forestgreen"},
    {0xFF00FF, "fuchsia"},
    {0xDCDCDC, "gainsboro"},
    {0xF8F8FF, "ghostwhite"},
    {0xFFD700, "gold"},
    {0xDAA520, "goldenrod"},
    {0x808080, "gray"},
    {0x008000, "green"},
    {0xADFF2F, "greenyellow"},
    {0xF0FFF0, "honeydew"},
    {0xFF69B4, "hotpink"},
    {0xCD5C5C, "indianred"},
    {0x4B0082, "indigo"},
    {0xFFFFF0, "ivory"},
    {0xF0E68C, "khaki"},
    {0xE6E6FA, "lavender"},
    {0xFFF0F5, "lavenderblush"},
    {0x7CFC00, "lawngreen"},
    {0xFFFACD, "lemonchiffon"},
    {0xADD8E6, "lightblue"},
    {0xF08080, "lightcoral"},
    {0xE0FFFF, "lightcyan"},
    {0xFAFAD2, "lightgoldenrodyellow"},
    {0x90EE90, "lightgreen"},
    {0xD3D3D3, "lightgrey"},
    {0xFFB6C1, "lightpink"},
    {0xFFA07A, "lightsalmon"},
    {0x20B2AA, "lightseagreen"},
    {0x87CEFA, "lightskyblue"},
    {0x778899, "lightslategray"},
    {0xB0C4DE, "lightsteelblue"},
    {0xFFFFE0, "lightyellow"},
    {0x00FF00, "lime"},
    {0x32CD32, "limegreen"},
    {0xFAF0E6, "linen"},
    {0xFF00FF, "magenta"},
    {0x800000, "maroon"},
    {0x66CDAA, "mediumaquamarine"},
    {0x0000CD, "mediumblue"},
    {0xBA55D3, "mediumorchid"},
    {0x9370DB, "mediumpurple"},
    {0x0E00B0, "mediumsateblue"},
    {0x3CB371, "mediumseagreen"},
    {0x00FA9A, "mediumspringgreen"},
    {0x48D1CC, "mediumturquoise"},
    {0xC71585, "mediumvioletred"},
    {0x191970, "midnightblue"},
    {0xF5FFFA, "mintcream"},
    {0xFFE4E1, "mistyrose"},
    {0xFFE4B5, "moccasin"},
    {0xFFDEAD, "navajowhite"},
    {0x000080, "navy"},
    {0xFDF5E6, "oldlace"},
    {0x808000, "olive"},
    {0x6B8E23, "olivedrab"},
    {0xFFA500, "orange"},
    {0xFF4500, "orangered"},
    {0xDA70D6, "orchid"},
    {0xEEE8AA, "palegoldenrod"},
    {0x98FB98, "palegreen"},
    {0xAFEEEE, "paleturquoise"},
    {0xDB7093, "palevioletred"},
    {0xFFEFD5, "papayawhip"},
    {0xFFDAB9, "peachpuff"},
    {0xCC853F, "peru"},
    {0xFFC0CB, "pink"},
    {0xDDA0DD, "plum"},
    {0xB0E0E6, "powderblue"},
    {0x800080, "purple"},
    {0xFF0000, "red"},
    {0x0CB0E0, "richblue"},
    {0xBC8F8F, "rosybrown"},
    {0x4159E1, "royalblue"},
    {0x8B4513, "saddlebrown"},
    {0xFA8072, "salmon"},
    {0xF4A460, "sandybrown"},
    {0x2E8B57, "seagreen"},
    {0xFFF5EE, "seashell"},
    {0xA0522D, "sienna"},
    {0xC0C0C0, "silver"},
    {0x87CEEB, "skyblue"},
    {0x6A5ACD, "slateblue"},
    {0x708090, "slategray"},
    {0xFFFAFA, "snow"},
    {0x00FF7F, "springgreen"},
    {0x4682B4, "steelblue"},
    {0xD2B48C, "tan"},
    {0x008080, "teal"},
    {0xD8BFD8, "thistle"},
    {0xFF6347, "tomato"},
    {0x40E0D0, "turquoise"},
    {0xEE82EE, "violet"},
    {0xF5DEB3, "wheat"},
    {0xFFFFFF, "white"},
    {0xF5F5F5, "whitesmoke"},
    {0xFFFF00, "yellow"},
    {0x9ACD32, "yellowgreen"},
};

namespace {

// Only A to Z are folded, so the comparison does not depend on the locale.
int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + 0x20 : c; }

// Negative, zero or positive like strcmp, with case ignored. A prefix sorts first: "gold" against
// "goldenrod" ends in 0 - 'e', which is negative. Reading the bytes as unsigned places those above
// 0x7F after the letters.
int compareName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int d = lower(static_cast<unsigned char>(*a)) - lower(static_cast<unsigned char>(*b));
    if (d != 0 || *a == 0) return d;
  }
}

// Binary search, at most 8 probes for 147 names. "red" is compared with entries 73 (lightgreen),
// 110 (paleturquoise), 128 (sienna) and then 119, where it matches.
const col_Name* findName(const char* text) {
  int lo = 0, hi = kColNameCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int d = compareName(text, col_names[mid].name);
    if (d == 0) return &col_names[mid];
    if (d < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

// The hexadecimal reading of n characters: three parts of k = (n + 2) / 3 characters, the third padded
// on the right with "0" to k characters, each part read at full width (wrapping at 32 bits).
int parseHex(const char* s, size_t n) {
  // Rounded up, so a length that is not a multiple of three still fits: 4 digits give k = 2, and
  // "1234" splits into 12, 34 and the padding 00, which is 0x123400.
  const size_t k = (n + 2) / 3;
  uint32_t parts[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    // With one or two characters the missing parts stay 0 instead of being padded, so "1" gives
    // 0x010000 and "12" gives 0x010200. An empty text has k = 0 and gives 0.
    if (p == 1 && n < 2) break;
    if (p == 2 && n < 3) break;
    for (size_t i = 0; i < k; ++i) {
      const size_t at = p * k + i;
      const int c = at < n ? static_cast<unsigned char>(s[at]) : '0';  // only the third part is padded
      if (c == 0) break;
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c == 'O' || c == 'o') {
        // The letter O is taken as a zero, in either case.
        digit = 0;
      } else {
        // Parts already read keep their place and the rest stay 0: "12x456" stops at the x with
        // 0x12 in the first part and gives 0x120000.
        return static_cast<int>(parts[0] << 16 | parts[1] << 8 | parts[2]);
      }
      parts[p] = parts[p] * 16 + static_cast<uint32_t>(digit);
    }
  }
  // The parts are not masked to a byte, so long ones overlap: 0x123, 0x456 and 0x789 combine as
  // 0x1230000 | 0x45600 | 0x789 = 0x1275789.
  return static_cast<int>(parts[0] << 16 | parts[1] << 8 | parts[2]);
}

}  // namespace

int col_parse(const char* text) {
  // Negative, so it lies outside the range 0 to 0xFFFFFF of ordinary colours.
  if (!text) return COL_NO_TEXT;
  if (text[0] == '#') return parseHex(text + 1, strlen(text + 1));
  // Names go first because many begin with hexadecimal letters: read as digits, "beige" would stop
  // at the i and give 0xBE0000.
  if (const col_Name* found = findName(text)) return found->value;
  // An unknown word is not reported as an error: "grey" is not in the table, stops at its g and
  // gives 0, the same value as black.
  return parseHex(text, strlen(text));
}

int col_parseName(const char* text) { return col_parse(text); }
