// Value grammars and the per-property value parsers.
#include "browser/layout/css/CssValues.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssParser.h"

namespace {

// Turns the text of a CSS declaration's value into value objects hung on that declaration.
// css_valueParser hands out a single entry point, ParseByGrammar, which looks up the declaration's
// property in css_parserTable and runs the parse function for its shape. Those functions read
// pieces of text with ParseItem or the css_parse functions, attach the results as child values,
// and return the position where reading stopped. A low-level reader returns NULL when the text is
// not in its form, so another can be tried at the same place; a property parser that cannot go on
// skips the rest of the declaration instead, and values appended before that stay.
bool IsDigit(uint16_t u) { return u >= '0' && u <= '9'; }
bool IsLetter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
// Gives 0 to 15, or -1 for a unit that is not a hex digit. The zero that ends the text also gives
// -1, so loops that stop on a negative result cannot run past the end.
int HexDigit(uint16_t u) {
  if (IsDigit(u)) return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Where a declaration's value ends.
bool AtValueEnd(const uint16_t* p) { return !*p || *p == ';' || *p == '}' || *p == '!'; }

// Allocates the number on the heap because a composite primitive refers to its parts by pointer.
// The caller owns the result and must handle NULL when there is no memory.
css_Primitive* NumberPart(double n) {
  css_Primitive* part = css_newPrimitive();
  if (part) {
    part->type = CSS_T_NUMBER;
    part->number = n;
  }
  return part;
}

// An rgb primitive with three number parts.
bool MakeRgb(css_Primitive* out, int r, int g, int b) {
  *out = {};
  out->type = CSS_T_RGB;
  const int parts[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) {
    // Since out was emptied beforehand, a failure partway leaves the remaining part pointers null,
    // and clearing it releases just the parts made so far.
    if (!(out->parts[i] = NumberPart(parts[i]))) {
      css_clearPrimitive(out);
      return false;
    }
  }
  return true;
}

}  // namespace

// Reads an optional sign, digits and dots, then a percent sign or a unit, after skipping leading
// space and comments. Without a digit or dot it returns NULL and leaves out untouched, so callers
// can try another form with the same primitive. "-1.5%" gives the number -1.5 with the percentage
// type.
const uint16_t* css_parseNumber(const uint16_t* p, css_Primitive* out) {
  p = css_skipSpaceAndComments(p);
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  // Tested separately from the minus, so a plus directly after a minus is also accepted and the
  // value stays negative.
  if (*p == '+') ++p;
  // Room for 256 characters and the terminator. Only ASCII digits and dots are copied, so
  // narrowing the 16-bit units to char loses nothing; a longer run is cut at 256 and the rest
  // stays unread.
  char run[257];
  int n = 0;
  while (n < 256 && (IsDigit(*p) || *p == '.')) run[n++] = static_cast<char>(*p++);
  if (!n) return nullptr;
  run[n] = 0;
  // strtod stops at a second dot although the whole run has been consumed: "1.2.3" gives 1.2 and
  // reading goes on after the 3.
  double value = std::strtod(run, nullptr);
  if (negative) value = -value;
  *out = {};
  out->number = value;
  out->type = CSS_T_NUMBER;
  if (*p == '%') {
    out->type = CSS_T_PERCENTAGE;
    return p + 1;
  }
  // Takes the whole run of letters before looking at the table, so that a unit has to match
  // completely rather than as the start of a longer word.
  const uint16_t* end = p;
  while (IsLetter(*end)) ++end;
  if (end == p) return p;
  for (const css_Unit& unit : css_unitTable) {
    const char* name = unit.name;
    const uint16_t* q = p;
    while (q < end && *name && css_lower(*q) == css_lower(static_cast<uint8_t>(*name))) ++q, ++name;
    // Both the text and the table name must be used up. This keeps "p" from matching a unit "pt",
    // and "ptx" from matching it too.
    if (q == end && !*name) {
      out->type = unit.type;
      return end;
    }
  }
  // An unknown unit is not an error: the result stays a plain number and the letters are left for
  // the caller to read.
  return p;
}

// Compares without regard to letter case and returns the position after the word, or NULL. Passing
// NULL for out only tests for the word, which the functional notations use. On a mismatch out is
// not touched.
const uint16_t* css_matchKeyword(const uint16_t* p, int keyword, css_Primitive* out) {
  if (keyword < 0 || keyword >= CSS_KEYWORD_COUNT) return nullptr;
  const char* name = css_keywordTable[keyword];
  for (; *name; ++p, ++name) {
    // Only the text is lowered, so the names in css_keywordTable must be stored in lower case to
    // match. The terminating zero of the text differs from each name character, which ends the
    // loop in time.
    if (css_lower(*p) != static_cast<uint8_t>(*name)) return nullptr;
  }
  // The word must end here, otherwise a keyword would match the beginning of a longer identifier,
  // such as "counter" in "counters".
  if (css_isIdentUnit(*p)) return nullptr;
  if (out) {
    *out = {};
    out->type = CSS_T_KEYWORD;
    out->keyword = keyword;
  }
  return p;
}

// Tries, in this order, a "#" colour, rgb(), an identifier and six bare hex digits. The order
// matters because "rgb" is itself an identifier. The identifier branch accepts a word without
// comparing it with known colour names, so callers must try their own keywords before calling
// this.
const uint16_t* css_parseColor(const uint16_t* p, css_Primitive* out) {
  if (*p == '#') {
    ++p;
    // A second "#" is tolerated.
    if (*p == '#') ++p;
    int n = 0;
    while (HexDigit(p[n]) >= 0) ++n;
    if (n != 3 && n != 6) return nullptr;
    int c[3];
    for (int i = 0; i < 3; ++i) {
      // Multiplying by 17 doubles a short digit: "a" is 10 and gives 170, the same as "aa" (10 *
      // 16 + 10). So "#fa0" becomes 255, 170, 0.
      c[i] = n == 3 ? HexDigit(p[i]) * 17 : HexDigit(p[2 * i]) * 16 + HexDigit(p[2 * i + 1]);
    }
    return MakeRgb(out, c[0], c[1], c[2]) ? p + n : nullptr;
  }
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_RGB, nullptr)) {
    // Starts from black so that a component that cannot be read keeps the value 0.
    if (!MakeRgb(out, 0, 0, 0)) return nullptr;
    q = css_skipSpace(q);
    // Parentheses and commas are optional here, so "rgb 1 2 3" reads the same as "rgb(1, 2, 3)".
    if (*q == '(') ++q;
    for (int i = 0; i < 3; ++i) {
      css_Primitive part = {};
      // The parsed part replaces the preset number together with its type, so a percentage stays a
      // percentage. Nothing is clamped here; out-of-range components are stored as written.
      if (const uint16_t* r = css_parseNumber(q, &part)) {
        *out->parts[i] = part;
        q = r;
      }
      q = css_skipSpace(q);
      if (i < 2 && *q == ',') ++q;
    }
    q = css_skipSpace(q);
    if (*q == ')') ++q;
    return q;
  }
  // Kept as text under its own type. Hex digits without "#" that begin with a letter, such as
  // "ff0000", also end up here as text.
  if (css_isIdentStart(*p)) {
    uint16_t* text = nullptr;
    const uint16_t* q = css_readIdent(p, &text);
    if (!q || !text) return nullptr;
    *out = {};
    out->type = CSS_T_COLOR_TEXT;
    out->text = text;
    return q;
  }
  // Reached when the first unit does not start an identifier, so this serves bare hex that begins
  // with a digit, such as "00ff00". The check stops at the first unit that is not a hex digit, so
  // a short text is not read past its end.
  for (int i = 0; i < 6; ++i) {
    if (HexDigit(p[i]) < 0) return nullptr;
  }
  int c[3];
  for (int i = 0; i < 3; ++i) c[i] = HexDigit(p[2 * i]) * 16 + HexDigit(p[2 * i + 1]);
  return MakeRgb(out, c[0], c[1], c[2]) ? p + 6 : nullptr;
}

const uint16_t* css_parseStringPrimitive(const uint16_t* p, css_Primitive* out) {
  uint16_t* text = nullptr;
  const uint16_t* q = css_readString(p, &text);
  if (!q || !text) return nullptr;
  *out = {};
  out->type = CSS_T_STRING;
  out->text = text;
  return q;
}

// A quoted string or else a bare token as a text primitive of the type; NULL when neither.
static const uint16_t* StringOrToken(const uint16_t* p, int16_t type, css_Primitive* out) {
  uint16_t* text = nullptr;
  // A quote at the start decides between the two readers. Both return the text through the same
  // pointer, and on success the primitive takes it over.
  const uint16_t* q = (*p == '"' || *p == '\'') ? css_readString(p, &text) : css_readBareToken(p, &text);
  if (!q || !text) {
    // Releases text that a reader may have handed over along with a failure, since no primitive
    // will own it.
    E_free(nullptr, text);
    return nullptr;
  }
  *out = {};
  out->type = type;
  out->text = text;
  return q;
}

// The keyword of a functional notation, white space, one "(" and white space; NULL without the keyword.
static const uint16_t* OpenFunction(const uint16_t* p, int keyword) {
  const uint16_t* q = css_matchKeyword(p, keyword, nullptr);
  if (!q) return nullptr;
  q = css_skipSpace(q);
  // The "(" is optional, so the keyword alone is enough to commit to the function; callers see
  // NULL only when the keyword is absent.
  if (*q == '(') ++q;
  return css_skipSpace(q);
}

// White space and one ")".
static const uint16_t* CloseFunction(const uint16_t* q) {
  q = css_skipSpace(q);
  // A missing ")" is accepted and the position stays where it was, after the skipped white space.
  return *q == ')' ? q + 1 : q;
}

// Accepts a quoted or bare address. NULL means that the word url is not there.
const uint16_t* css_parseUri(const uint16_t* p, css_Primitive* out) {
  const uint16_t* q = OpenFunction(p, CSS_K_URL);
  if (!q) return nullptr;
  const uint16_t* r = StringOrToken(q, CSS_T_URI, out);
  // If no address can be read, the result is the plain url keyword and reading resumes right after
  // that word, so an opening "(" is still ahead for the caller.
  return r ? CloseFunction(r) : css_matchKeyword(p, CSS_K_URL, out);
}

// Needs four parts, each a number or auto, with optional commas between them. It returns NULL if
// one is missing.
const uint16_t* css_parseRect(const uint16_t* p, css_Primitive* out) {
  const uint16_t* q = OpenFunction(p, CSS_K_RECT);
  if (!q) return nullptr;
  // Built in a local so that out changes only when the four parts are complete; a failure clears
  // the local and the parts already attached to it.
  css_Primitive rect = {};
  rect.type = CSS_T_RECT;
  for (int i = 0; i < 4; ++i) {
    css_Primitive part = {};
    q = css_skipSpace(q);
    const uint16_t* r = css_parseNumber(q, &part);
    // Numbers go first, but the order does not affect the result, because auto contains no digit
    // and a number does not match the word.
    if (!r) r = css_matchKeyword(q, CSS_K_AUTO, &part);
    if (!r || !(rect.parts[i] = css_newPrimitive())) {
      css_clearPrimitive(&rect);
      return nullptr;
    }
    *rect.parts[i] = part;
    q = css_skipSpace(r);
    if (*q == ',') ++q;
  }
  *out = rect;
  return CloseFunction(q);
}

// Handles both counter() and counters(); only the second takes a separator string. After the name
// the remaining arguments are optional, and a missing one leaves its field null. For
// "counters(item, '.', decimal)" text is "item", separator is "." and listStyle is "decimal".
const uint16_t* css_parseCounter(const uint16_t* p, css_Primitive* out) {
  const uint16_t* q = OpenFunction(p, CSS_K_COUNTERS);
  // Remembers which keyword matched. The words cannot be confused, because css_matchKeyword
  // insists on a whole word.
  const bool list = q != nullptr;
  if (!q) q = OpenFunction(p, CSS_K_COUNTER);
  if (!q) return nullptr;
  css_Primitive c = {};
  c.type = CSS_T_COUNTER;
  q = css_readIdent(q, &c.text);
  if (!q) return nullptr;
  q = css_skipSpace(q);
  if (*q != ')') {
    // For counter() this comma stands before the list style, for counters() before the separator.
    if (*q == ',') ++q;
    if (list) {
      q = css_skipSpace(q);
      if (const uint16_t* r = css_readString(q, &c.separator)) q = r;
      q = css_skipSpace(q);
    }
    if (*q != ')') {
      // The counters() form has a second comma, between the separator and the list style;
      // counter() has already passed its only one.
      if (list && *q == ',') ++q;
      q = css_skipSpace(q);
      if (const uint16_t* r = css_readIdent(q, &c.listStyle)) q = r;
      q = css_skipSpace(q);
    }
  }
  if (*q == ')') ++q;
  *out = c;
  return q;
}

// Stores the attribute name, quoted or bare, as the text of an attr primitive. Unlike css_parseUri
// it has no keyword to fall back on, so without a name it returns NULL.
const uint16_t* css_parseAttr(const uint16_t* p, css_Primitive* out) {
  const uint16_t* q = OpenFunction(p, CSS_K_ATTR);
  if (q) q = StringOrToken(q, CSS_T_ATTR, out);
  return q ? CloseFunction(q) : nullptr;
}

// The property grammars.

namespace {

// Bits combined in Item::accept. They switch on extra forms that ParseItem tries after the keyword
// list, except A_NO_INHERIT, which switches off the inherit keyword that is otherwise accepted.
enum Accept : uint16_t {
  A_LEN = 1,
  A_COLOR = 2,
  A_URI = 4,
  A_STRING = 8,
  A_RECT = 16,
  A_NO_INHERIT = 32,
  A_WEIGHT = 64,  // a weight: step of the font-weight grammar
  A_POSITION = 128,
  A_GENERIC = 256,  // items of content: counter(), counters(), attr()
};

// Valid keywords are table indexes from 0 up, so -1 cannot be mistaken for one. MatchKeywords has
// no other way to find the end, so each list must finish with it.
constexpr int16_t E = -1;  // ends a keyword list

// An empty list for items without keywords of their own. MatchKeywords reads the first entry
// unconditionally, so an item needs this rather than a null pointer.
const int16_t kNone[] = {E};
const int16_t kAttachment[] = {CSS_K_SCROLL, CSS_K_FIXED, E};
const int16_t kTransparent[] = {CSS_K_TRANSPARENT, E};
const int16_t kNoneOnly[] = {CSS_K_NONE, E};
const int16_t kRepeat[] = {CSS_K_REPEAT, CSS_K_REPEAT_X, CSS_K_REPEAT_Y, CSS_K_NO_REPEAT, E};
const int16_t kBorderStyle[] = {CSS_K_NONE,
                                CSS_K_SOLID,
                                CSS_K_DOUBLE,
                                CSS_K_GROOVE,
                                CSS_K_RIDGE,
                                CSS_K_INSET,
                                CSS_K_OUTSET,
                                CSS_K_DASHED,
                                CSS_K_DOTTED,
                                CSS_K_HIDDEN,
                                E};
// The border styles without hidden.
const int16_t kOutlineStyle[] = {CSS_K_NONE,  CSS_K_SOLID,  CSS_K_DOUBLE, CSS_K_GROOVE, CSS_K_RIDGE,
                                 CSS_K_INSET, CSS_K_OUTSET, CSS_K_DASHED, CSS_K_DOTTED, E};
const int16_t kBorderWidth[] = {CSS_K_THIN, CSS_K_MEDIUM, CSS_K_THICK, E};
const int16_t kCollapse[] = {CSS_K_COLLAPSE, CSS_K_SEPARATE, E};
const int16_t kTransparentInherit[] = {CSS_K_TRANSPARENT, CSS_K_INHERIT, E};
const int16_t kAuto[] = {CSS_K_AUTO, E};
const int16_t kAutoInherit[] = {CSS_K_AUTO, CSS_K_INHERIT, E};
const int16_t kSides[] = {CSS_K_TOP, CSS_K_BOTTOM, CSS_K_LEFT, CSS_K_RIGHT, E};
const int16_t kClear[] = {CSS_K_NONE, CSS_K_LEFT, CSS_K_RIGHT, CSS_K_BOTH, E};
const int16_t kDirection[] = {CSS_K_LTR, CSS_K_RTL, E};
const int16_t kDisplay[] = {CSS_K_INLINE,
                            CSS_K_BLOCK,
                            CSS_K_LIST_ITEM,
                            CSS_K_RUN_IN,
                            CSS_K_COMPACT,
                            CSS_K_MARKER,
                            CSS_K_TABLE,
                            CSS_K_INLINE_TABLE,
                            CSS_K_TABLE_ROW_GROUP,
                            CSS_K_TABLE_HEADER_GROUP,
                            CSS_K_TABLE_FOOTER_GROUP,
                            CSS_K_TABLE_ROW,
                            CSS_K_TABLE_COLUMN_GROUP,
                            CSS_K_TABLE_COLUMN,
                            CSS_K_TABLE_CELL,
                            CSS_K_TABLE_CAPTION,
                            CSS_K_NONE,
                            E};
const int16_t kEmptyCells[] = {CSS_K_SHOW, CSS_K_HIDE, E};
const int16_t kFloat[] = {CSS_K_LEFT, CSS_K_RIGHT, CSS_K_NONE, E};
const int16_t kFontSize[] = {CSS_K_XX_SMALL, CSS_K_X_SMALL,  CSS_K_SMALL,  CSS_K_MEDIUM,  CSS_K_LARGE,
                             CSS_K_X_LARGE,  CSS_K_XX_LARGE, CSS_K_LARGER, CSS_K_SMALLER, E};
const int16_t kStretch[] = {CSS_K_NORMAL,          CSS_K_WIDER,          CSS_K_NARROWER,       CSS_K_ULTRA_CONDENSED,
                            CSS_K_EXTRA_CONDENSED, CSS_K_CONDENSED,      CSS_K_SEMI_CONDENSED, CSS_K_SEMI_EXPANDED,
                            CSS_K_EXPANDED,        CSS_K_EXTRA_EXPANDED, CSS_K_ULTRA_EXPANDED, E};
const int16_t kFontStyle[] = {CSS_K_NORMAL, CSS_K_ITALIC, CSS_K_OBLIQUE, E};
const int16_t kFontVariant[] = {CSS_K_NORMAL, CSS_K_SMALL_CAPS, E};
const int16_t kNormal[] = {CSS_K_NORMAL, E};
const int16_t kListPosition[] = {CSS_K_INSIDE, CSS_K_OUTSIDE, E};
const int16_t kListType[] = {CSS_K_NONE,
                             CSS_K_DISC,
                             CSS_K_CIRCLE,
                             CSS_K_SQUARE,
                             CSS_K_DECIMAL,
                             CSS_K_DECIMAL_LEADING_ZERO,
                             CSS_K_LOWER_ROMAN,
                             CSS_K_UPPER_ROMAN,
                             CSS_K_LOWER_GREEK,
                             CSS_K_LOWER_ALPHA,
                             CSS_K_LOWER_LATIN,
                             CSS_K_UPPER_ALPHA,
                             CSS_K_UPPER_LATIN,
                             CSS_K_HEBREW,
                             CSS_K_ARMENIAN,
                             CSS_K_GEORGIAN,
                             CSS_K_CJK_IDEOGRAPHIC,
                             CSS_K_HIRAGANA,
                             CSS_K_KATAKANA,
                             CSS_K_HIRAGANA_IROHA,
                             CSS_K_KATAKANA_IROHA,
                             E};
const int16_t kInvert[] = {CSS_K_INVERT, E};
const int16_t kOverflow[] = {CSS_K_VISIBLE, CSS_K_HIDDEN, CSS_K_SCROLL, CSS_K_AUTO, E};
const int16_t kPageBreak[] = {CSS_K_AUTO, CSS_K_ALWAYS, CSS_K_AVOID, CSS_K_LEFT, CSS_K_RIGHT, E};
const int16_t kPageBreakInside[] = {CSS_K_AVOID, CSS_K_AUTO, E};
const int16_t kPosition[] = {CSS_K_STATIC, CSS_K_RELATIVE, CSS_K_ABSOLUTE, CSS_K_FIXED, E};
const int16_t kTableLayout[] = {CSS_K_AUTO, CSS_K_FIXED, E};
const int16_t kTextAlign[] = {CSS_K_LEFT, CSS_K_RIGHT, CSS_K_CENTER, CSS_K_JUSTIFY, E};
const int16_t kTextTransform[] = {CSS_K_CAPITALIZE, CSS_K_UPPERCASE, CSS_K_LOWERCASE, CSS_K_NONE, E};
const int16_t kBidi[] = {CSS_K_NORMAL, CSS_K_EMBED, CSS_K_BIDI_OVERRIDE, E};
const int16_t kVerticalAlign[] = {CSS_K_BASELINE, CSS_K_MIDDLE,   CSS_K_SUB,
                                  CSS_K_SUPER,    CSS_K_TEXT_TOP, CSS_K_TEXT_BOTTOM,
                                  CSS_K_TOP,      CSS_K_BOTTOM,   E};
const int16_t kVisibility[] = {CSS_K_VISIBLE, CSS_K_HIDDEN, CSS_K_COLLAPSE, E};
const int16_t kWhiteSpace[] = {CSS_K_NORMAL, CSS_K_PRE, CSS_K_NOWRAP, E};
const int16_t kWeight[] = {CSS_K_NORMAL, CSS_K_BOLDER, CSS_K_BOLD, CSS_K_LIGHTER, E};
const int16_t kFamily[] = {CSS_K_SERIF, CSS_K_SANS_SERIF, CSS_K_CURSIVE, CSS_K_FANTASY, CSS_K_MONOSPACE, E};
const int16_t kSystemFont[] = {CSS_K_CAPTION,       CSS_K_ICON,       CSS_K_MENU, CSS_K_MESSAGE_BOX,
                               CSS_K_SMALL_CAPTION, CSS_K_STATUS_BAR, E};
const int16_t kQuotes[] = {CSS_K_OPEN_QUOTE, CSS_K_CLOSE_QUOTE, CSS_K_NO_OPEN_QUOTE, CSS_K_NO_CLOSE_QUOTE, E};
const int16_t kDecoration[] = {CSS_K_UNDERLINE, CSS_K_OVERLINE, CSS_K_LINE_THROUGH, CSS_K_BLINK, E};
const int16_t kMarks[] = {CSS_K_CROP, CSS_K_CROSS, E};

// One item's grammar: the keywords, then what else it takes.
struct Item {
  const int16_t* keywords;
  uint16_t accept;
};

// Items used by both the single-property rows of css_parserTable and the shorthand component
// lists, so that border-top-width and the width inside border-top follow the same rule.
const Item kLenItem = {kNone, A_LEN};
const Item kWidthItem = {kBorderWidth, A_LEN};
const Item kStyleItem = {kBorderStyle, 0};
// Listing transparent as a keyword matters: css_parseColor would otherwise take the word as colour
// text.
const Item kColorItem = {kTransparent, A_COLOR};

// Returns the position after the first keyword that matches. Because matching is by whole word,
// "repeat-x" is not cut short by an earlier "repeat" in its list.
const uint16_t* MatchKeywords(const uint16_t* p, const int16_t* keywords, css_Primitive* out) {
  for (; *keywords != E; ++keywords) {
    if (const uint16_t* q = css_matchKeyword(p, *keywords, out)) return q;
  }
  return nullptr;
}

// font-weight's numeric forms: "1"-"9" followed by "00", the keyword 100 ... 900.
const uint16_t* MatchWeight(const uint16_t* p, css_Primitive* out) {
  if (const uint16_t* q = MatchKeywords(p, kWeight, out)) return q;
  // The tests run left to right and stop at the first mismatch, so p[2] is not read when the text
  // has already ended.
  if (p[0] >= '1' && p[0] <= '9' && p[1] == '0' && p[2] == '0') {
    *out = {};
    out->type = CSS_T_KEYWORD;
    // Relies on the keywords for 100 to 900 being numbered consecutively: "400" gives CSS_K_100 +
    // 3.
    out->keyword = CSS_K_100 + (p[0] - '1');
    return p + 3;
  }
  return nullptr;
}

// One item at p (no white space skipped before keywords): NULL when the grammar does not take it.
const uint16_t* ParseItem(const uint16_t* p, const Item& item, css_Primitive* out) {
  *out = {};
  const uint16_t* q = nullptr;
  // Inherit is tried before the other forms, since a colour item would otherwise swallow the word
  // as an identifier.
  if (!(item.accept & A_NO_INHERIT) && (q = css_matchKeyword(p, CSS_K_INHERIT, out))) return q;
  if ((q = MatchKeywords(p, item.keywords, out))) return q;
  if ((item.accept & A_WEIGHT) && (q = MatchWeight(p, out))) return q;
  // The remaining forms run from specific to general. Functions such as url() have to come before
  // the colour, which accepts an identifier of its own accord; strings can come last because they
  // begin with a quote.
  if ((item.accept & A_LEN) && (q = css_parseNumber(p, out))) return q;
  if ((item.accept & A_URI) && (q = css_parseUri(p, out))) return q;
  if ((item.accept & A_RECT) && (q = css_parseRect(p, out))) return q;
  if ((item.accept & A_GENERIC) &&
      ((q = css_parseCounter(p, out)) || (q = css_parseAttr(p, out)) || (q = css_parseUri(p, out)))) {
    return q;
  }
  if ((item.accept & A_COLOR) && (q = css_parseColor(p, out))) return q;
  if ((item.accept & A_STRING) && (q = css_parseStringPrimitive(p, out))) return q;
  return nullptr;
}

// Appends a value holding the primitive (taken over); inherit gives an inherit value. False on no
// memory (the primitive is then freed).
bool AppendPrimitive(css_Declaration* d, css_Primitive* prim) {
  // The primitive's type decides the kind of value, so callers need no special case for inherit.
  const bool inherit = prim->type == CSS_T_KEYWORD && prim->keyword == CSS_K_INHERIT;
  css_Value* v = css_newValue(inherit ? CSS_V_INHERIT : CSS_V_PRIMITIVE);
  if (!v) {
    css_clearPrimitive(prim);
    return false;
  }
  v->prim[0] = *prim;
  *prim = {};
  css_appendChild(d, v);
  return true;
}

// The shared way out for property parsers: the rest of the declaration is skipped, while values
// already appended remain on it. The result is the position from which the caller carries on.
const uint16_t* Fail(const uint16_t* p) { return css_skipDeclaration(p); }

// "inherit" with nothing after it but the value's end: one inherit value.
const uint16_t* InheritAlone(css_Declaration* d, const uint16_t* p) {
  css_Primitive prim = {};
  const uint16_t* q = css_matchKeyword(p, CSS_K_INHERIT, &prim);
  // NULL here means "not this case" rather than an error. The calling parser then reads the same
  // text from p with its own grammar, so "inherit" followed by something else is judged there.
  if (!q || !AtValueEnd(css_skipSpaceAndComments(q))) return nullptr;
  return AppendPrimitive(d, &prim) ? q : Fail(q);
}

// Stores exactly one item. What follows it is not examined; the returned position stands right
// behind the item and the caller deals with the rest.
const uint16_t* ParseOne(css_Declaration* d, const uint16_t* p, const Item& item) {
  css_Primitive prim = {};
  const uint16_t* q = ParseItem(p, item, &prim);
  if (!q) return Fail(p);
  return AppendPrimitive(d, &prim) ? q : Fail(q);
}

// Box-edge shorthands: one to four items stored as top, right, bottom, left.
const uint16_t* ParseEdges(css_Declaration* d, const uint16_t* p, const Item& item) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  css_Primitive items[4];
  int n = 0;
  const uint16_t* q = p;
  while (n < 4) {
    // Space is skipped into a separate pointer, so that q stays directly behind the last accepted
    // item if the next one does not parse.
    const uint16_t* at = n ? css_skipSpaceAndComments(q) : q;
    const uint16_t* r = ParseItem(at, item, &items[n]);
    // The first item that does not fit ends the collection without failing the declaration,
    // provided at least one was read. A fifth item is likewise left unread.
    if (!r) break;
    q = r;
    ++n;
  }
  if (!n) return Fail(p);
  // Row n tells which item each side takes, in the order top, right, bottom, left. With three
  // items, "1px 2px 3px" uses row {0, 1, 2, 1}: top 1px, right 2px, bottom 3px, left 2px again.
  static const int kFrom[5][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  bool ok = true;
  for (int side = 0; side < 4 && ok; ++side) {
    // One item may serve several sides, and each value owns its primitive, so every side gets a
    // copy. The originals are released after the loop, whether or not it succeeded.
    css_Primitive copy;
    ok = css_copyPrimitive(&copy, &items[kFrom[n][side]]) == 0 && AppendPrimitive(d, &copy);
  }
  for (int i = 0; i < n; ++i) css_clearPrimitive(&items[i]);
  return ok ? q : Fail(q);
}

// A position pair (horizontal, vertical) from numbers or keywords; kind 4 (or 5 with lengths only).
const uint16_t* ParsePair(css_Declaration* d, const uint16_t* p, bool keywords, int16_t kind) {
  css_Primitive first = {}, second = {};
  const uint16_t* q = css_parseNumber(p, &first);
  if (q) {
    const uint16_t* r = css_skipSpaceAndComments(q);
    if (*r == ',') ++r;
    if ((r = css_parseNumber(r, &second))) {
      q = r;
    } else {
      // A single number counts for both directions: "5px" is stored as 5px, 5px. q still stands
      // behind the first number, so a comma looked at in between is not consumed.
      second = first;
    }
  } else {
    static const int16_t kPlaces[] = {CSS_K_TOP, CSS_K_CENTER, CSS_K_BOTTOM, CSS_K_RIGHT, CSS_K_LEFT, E};
    // Nothing has been appended yet when this returns NULL, so ParseComponents can go on and offer
    // the same text to another component.
    if (!keywords || !(q = MatchKeywords(p, kPlaces, &first))) return nullptr;
    const uint16_t* r = css_skipSpaceAndComments(q);
    if (*r == ',') r = css_skipSpaceAndComments(r + 1);
    if ((r = MatchKeywords(r, kPlaces, &second))) {
      q = r;
    } else {
      // A lone keyword is paired with center. The swap below then puts it on the right axis: "top"
      // becomes center, top.
      second = {};
      second.type = CSS_T_KEYWORD;
      second.keyword = CSS_K_CENTER;
    }
    auto vertical = [](const css_Primitive& k) { return k.keyword == CSS_K_TOP || k.keyword == CSS_K_BOTTOM; };
    auto horizontal = [](const css_Primitive& k) { return k.keyword == CSS_K_LEFT || k.keyword == CSS_K_RIGHT; };
    // Two keywords for the same axis, such as "top bottom", do not make a position.
    if ((vertical(first) && vertical(second)) || (horizontal(first) && horizontal(second))) return nullptr;
    // Stores the horizontal keyword first whatever the order in the text: "top left" becomes left,
    // top, and "center right" becomes right, center. Keywords own no memory, so plain copies are
    // enough to swap them.
    if (vertical(first) || horizontal(second)) {
      const css_Primitive t = first;
      first = second;
      second = t;
    }
  }
  // Both halves go into one value, unlike the box edges, which are appended as separate values.
  css_Value* v = css_newValue(kind);
  if (!v) return nullptr;
  v->prim[0] = first;
  v->prim[1] = second;
  css_appendChild(d, v);
  return q;
}

// ParsePair returns NULL without skipping; the failure is turned into a skipped declaration here.
const uint16_t* ParsePosition(css_Declaration* d, const uint16_t* p) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  const uint16_t* q = ParsePair(d, p, true, CSS_V_POSITION);
  return q ? q : Fail(p);
}

// Component shorthands: each component at most once, in any order.
struct Component {
  const Item* item;  // NULL: the background position
};

// Each round offers the next piece of text to the components not yet seen, in table order, and
// marks the first that accepts it. For "1px solid red" with the border parts, the rounds set bits
// 0, 1 and 2, and seen reaches 7, which equals all. Values are appended in the order of the text,
// not of the table.
const uint16_t* ParseComponents(css_Declaration* d, const uint16_t* p, const Component* parts, int count) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  unsigned seen = 0;
  const unsigned all = (1u << count) - 1;
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    // Once each component has been found, reading stops even if text remains; that text is left to
    // the caller.
    if (AtValueEnd(q) || seen == all) return q;
    const uint16_t* r = nullptr;
    for (int i = 0; i < count && !r; ++i) {
      if (seen & (1u << i)) continue;
      if (!parts[i].item) {
        r = ParsePair(d, q, true, CSS_V_POSITION);
      } else {
        css_Primitive prim = {};
        Item item = *parts[i].item;
        // Inherit applies to a shorthand as a whole and was handled by InheritAlone, so it is
        // switched off for the single component. The change is made on a copy because the items
        // are shared constants.
        item.accept |= A_NO_INHERIT;
        if ((r = ParseItem(q, item, &prim)) && !AppendPrimitive(d, &prim)) return Fail(r);
      }
      if (r) seen |= 1u << i;
    }
    // The text fits none of the components still open. Those already appended stay on the
    // declaration.
    if (!r) return Fail(q);
    p = css_skipSpaceAndComments(r);
    if (*p == ',') ++p;
  }
}

// A list of items separated by white space and optional commas; an unknown item ends the parse (the
// rest of the declaration is skipped), or only stops it when stopQuietly is set.
const uint16_t* ParseList(css_Declaration* d, const uint16_t* p, const Item& item, bool stopQuietly) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  // Tells a quiet stop after some items from a value that had no usable item at all; the second
  // still fails.
  bool any = false;
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    // An empty value returns here on the first round without appending anything.
    if (AtValueEnd(q)) return q;
    css_Primitive prim = {};
    const uint16_t* r = ParseItem(q, item, &prim);
    if (!r) return stopQuietly && any ? q : Fail(q);
    if (!AppendPrimitive(d, &prim)) return Fail(r);
    any = true;
    p = css_skipSpaceAndComments(r);
    // With stopQuietly a comma is not a separator: it stays in place, the next round cannot read
    // it as an item, and the list ends there.
    if (*p == ',' && !stopQuietly) ++p;
  }
}

// Appends one value for each family name, with optional commas between them. Generic names are
// tried first and become keywords, whereas the same word in quotes stays a string. Other names may
// be quoted or bare, and both are stored as strings.
const uint16_t* ParseFamily(css_Declaration* d, const uint16_t* p) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    if (AtValueEnd(q)) return q;
    css_Primitive prim = {};
    const uint16_t* r = MatchKeywords(q, kFamily, &prim);
    if (!r) r = css_parseStringPrimitive(q, &prim);
    if (!r) r = StringOrToken(q, CSS_T_STRING, &prim);
    if (!r) return Fail(q);
    if (!AppendPrimitive(d, &prim)) return Fail(r);
    p = css_skipSpaceAndComments(r);
    if (*p == ',') ++p;
  }
}

// Reads either one system font keyword or a run of font components. Components are not marked as
// seen, so a repeated one is appended again. For "bold 12px/14px serif" the values are the keyword
// bold, 12px, 14px and the keyword serif, in that order.
const uint16_t* ParseFont(css_Declaration* d, const uint16_t* p) {
  css_Primitive prim = {};
  if (const uint16_t* q = MatchKeywords(p, kSystemFont, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  static const Item kLineHeight = {kNormal, A_LEN};
  static const Item kStyle = {kFontStyle, 0};
  static const Item kVariant = {kFontVariant, 0};
  static const Item kWeightItem = {kNone, A_WEIGHT};
  static const Item kSize = {kFontSize, A_LEN};
  static const Item kFamilyItem = {kFamily, A_STRING};
  // The first item that fits wins. "normal" is therefore always taken as a font style, and the
  // weight stands before the size because css_parseNumber would read "700" as a plain number.
  static const Item* const kTries[] = {&kStyle, &kVariant, &kWeightItem, &kSize, &kFamilyItem};
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    if (AtValueEnd(q)) return q;
    const uint16_t* r = nullptr;
    // A slash introduces the line height and a comma another family. The sign itself is not
    // stored, so the order of the values is the only trace of it.
    if (*q == '/' || *q == ',') {
      r = ParseItem(css_skipSpaceAndComments(q + 1), *q == '/' ? kLineHeight : kFamilyItem, &prim);
    } else {
      for (const Item* item : kTries) {
        if ((r = ParseItem(q, *item, &prim))) break;
      }
    }
    if (!r) return Fail(q);
    if (!AppendPrimitive(d, &prim)) return Fail(r);
    p = r;
  }
}

// Reads a comma-separated list in which each shadow has up to three lengths and one colour, in any
// order. The shadow being built belongs to this function until a comma, the value's end or its
// last free slot completes it; only then is it attached to the declaration.
const uint16_t* ParseShadows(css_Declaration* d, const uint16_t* p) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  css_Primitive prim = {};
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_NONE, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  css_Value* shadow = nullptr;
  int lengths = 0;
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    // With three lengths and a colour there is no slot left, so the shadow is finished even
    // without a comma. If none follows, parsing ends here.
    const bool full = shadow && lengths == 3 && shadow->shadow[CSS_SHADOW_COLOR];
    if (AtValueEnd(q) || *q == ',' || full) {
      // A shadow with fewer parts is accepted as it is, its unused slots left unset. Between two
      // commas with nothing in between there is no shadow to append.
      if (shadow) css_appendChild(d, shadow);
      shadow = nullptr;
      lengths = 0;
      if (*q != ',') return q;
      p = q + 1;
      continue;
    }
    if (!shadow && !(shadow = css_newValue(CSS_V_SHADOW))) return Fail(q);
    const uint16_t* r = css_parseNumber(q, &prim);
    // The lengths fill consecutive slots from CSS_SHADOW_X on, in the order written, so the three
    // constants must stay adjacent.
    int part = CSS_SHADOW_X + lengths;
    if (r) {
      // A fourth length is refused. The slot number computed above would then lie beyond the
      // lengths, but it is not used once r is null.
      if (lengths == 3) r = nullptr;
      ++lengths;
    } else if ((r = css_parseColor(q, &prim))) {
      part = CSS_SHADOW_COLOR;
      // A second colour for the same shadow is refused instead of overwriting the first, whose
      // memory the slot owns.
      if (shadow->shadow[part]) r = nullptr;
    }
    if (r && !(shadow->shadow[part] = css_newPrimitive())) r = nullptr;
    if (!r) {
      // The parsed primitive may own a colour's text or parts and the unfinished shadow is not yet
      // attached, so both are released here. Shadows completed earlier stay on the declaration.
      css_clearPrimitive(&prim);
      css_freeValue(shadow);
      return Fail(q);
    }
    *shadow->shadow[part] = prim;
    prim = {};
    p = r;
  }
}

// A counter's number truncated to the 16 bits it is kept in. A number beyond the int range has no
// defined conversion: it is held at the nearer end of the 16-bit range (NaN gives 0).
int16_t CounterAmount(double number) {
  // Must come first: comparisons with NaN are false, so it would pass both range tests and reach
  // the cast.
  if (std::isnan(number)) return 0;
  if (number >= 2147483648.0) return INT16_MAX;
  if (number < -2147483648.0) return INT16_MIN;
  // Within the int range the number is truncated toward zero and then cut to its low 16 bits, not
  // clamped: -1.9 gives -1, and 70000 gives 70000 - 65536 = 4464.
  return static_cast<int16_t>(static_cast<int32_t>(number));
}

// Reads names, each with an optional number, as one value per name; kind tells counter-increment
// from counter-reset. "none" is recognised only at the start and is stored as a keyword value.
const uint16_t* ParseCounters(css_Declaration* d, const uint16_t* p, int16_t kind) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  css_Primitive prim = {};
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_NONE, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  for (;;) {
    const uint16_t* q = css_skipSpaceAndComments(p);
    if (AtValueEnd(q)) return q;
    uint16_t* name = nullptr;
    const uint16_t* r = css_readIdent(q, &name);
    if (!r) return Fail(q);
    css_Value* v = css_newValue(kind);
    if (!v) {
      // The name has no owner until it is put into a value, so it is released when the value
      // cannot be made.
      E_free(nullptr, name);
      return Fail(r);
    }
    // The value takes over the name. If no number follows, amount keeps what css_newValue gave it;
    // no default is set here.
    v->text = name;
    if (const uint16_t* s = css_parseNumber(r, &prim)) {
      // Only the number is used; a unit or percent sign after it is read and dropped.
      v->amount = CounterAmount(prim.number);
      r = s;
    }
    css_appendChild(d, v);
    p = css_skipSpaceAndComments(r);
    if (*p == ',') ++p;
  }
}

// Keeps a single keyword. After crop or cross the rest of the declaration is skipped whether or
// not the value could be appended, which is why that result is not checked.
const uint16_t* ParseMarks(css_Declaration* d, const uint16_t* p) {
  css_Primitive prim = {};
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_INHERIT, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_NONE, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  const uint16_t* q = MatchKeywords(p, kMarks, &prim);
  if (!q) return Fail(p);
  AppendPrimitive(d, &prim);
  return css_skipDeclaration(q);
}

// None is taken here, on its own, and is not part of kDecoration, so it cannot appear among the
// lines of a list.
const uint16_t* ParseDecoration(css_Declaration* d, const uint16_t* p) {
  css_Primitive prim = {};
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_NONE, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  return ParseList(d, p, Item{kDecoration, 0}, false);
}

// Takes none or a run of quoted strings. The quiet stop leaves text after the last string unread
// instead of skipping it, but a value that does not begin with a string fails.
const uint16_t* ParseQuotes(css_Declaration* d, const uint16_t* p) {
  css_Primitive prim = {};
  if (const uint16_t* q = css_matchKeyword(p, CSS_K_NONE, &prim)) return AppendPrimitive(d, &prim) ? q : Fail(q);
  return ParseList(d, p, Item{kNone, A_STRING | A_NO_INHERIT}, true);
}

// The empty keyword list is enough because MatchWeight goes through kWeight itself before trying
// the numeric forms.
const uint16_t* ParseWeight(css_Declaration* d, const uint16_t* p) { return ParseOne(d, p, Item{kNone, A_WEIGHT}); }

// Takes lengths only. A single number is used for both directions by ParsePair.
const uint16_t* ParseSpacing(css_Declaration* d, const uint16_t* p) {
  if (const uint16_t* q = InheritAlone(d, p)) return q;
  const uint16_t* q = ParsePair(d, p, false, CSS_V_LENGTH_PAIR);
  return q ? q : Fail(p);
}

// The grammar of each property.
enum Shape : uint8_t {
  S_SKIP,
  S_ONE,
  S_EDGES,
  S_LIST,
  S_BACKGROUND,
  S_BORDER,
  S_BORDER_SIDE,
  S_LIST_STYLE,
  S_OUTLINE,
  S_POSITION,
  S_SPACING,
  S_COUNTER_INCREMENT,
  S_COUNTER_RESET,
  S_FONT,
  S_FAMILY,
  S_WEIGHT,
  S_MARKS,
  S_QUOTES,
  S_DECORATION,
  S_SHADOW,
};

// The item is read only for S_ONE, S_EDGES and S_LIST. The other shapes bring their own grammar
// and carry an empty item as filler.
struct Grammar {
  Shape shape;
  Item item;
};

const Grammar kLen = {S_ONE, {kNone, A_LEN}};
const Grammar kLenAuto = {S_ONE, {kAuto, A_LEN}};
const Grammar kLenNone = {S_ONE, {kNoneOnly, A_LEN}};
const Grammar kLenNormal = {S_ONE, {kNormal, A_LEN}};
const Grammar kSkip = {S_SKIP, {kNone, 0}};
const Grammar kBorderSide = {S_BORDER_SIDE, {kNone, 0}};
const Grammar kSideColor = {S_ONE, kColorItem};
const Grammar kSideStyle = {S_ONE, kStyleItem};
const Grammar kSideWidth = {S_ONE, kWidthItem};
// Shorthand for a row that takes one keyword from the list, or inherit, since no accept bit is
// set.
constexpr Grammar Keys(const int16_t* k) { return Grammar{S_ONE, {k, 0}}; }
constexpr Grammar Shaped(Shape s) { return Grammar{s, {kNone, 0}}; }

// Indexed by property number, so the rows must stand in exactly the order of the property
// constants. The names beside them are only comments: a row inserted in the wrong place would
// shift the grammars after it without a compile error.
const Grammar css_parserTable[CSS_PROPERTY_COUNT] = {
    kSkip,                                                     // azimuth
    Shaped(S_BACKGROUND),                                      // background
    Keys(kAttachment),                                         // background-attachment
    {S_ONE, kColorItem},                                       // background-color
    {S_ONE, {kNoneOnly, A_URI}},                               // background-image
    Shaped(S_POSITION),                                        // background-position
    Keys(kRepeat),                                             // background-repeat
    Shaped(S_BORDER),                                          // border
    kBorderSide,                                               // border-bottom
    kSideColor,                                                // border-bottom-color
    kSideStyle,                                                // border-bottom-style
    kSideWidth,                                                // border-bottom-width
    Keys(kCollapse),                                           // border-collapse
    {S_EDGES, {kTransparentInherit, A_COLOR}},                 // border-color
    kBorderSide,                                               // border-left
    kSideColor,                                                // border-left-color
    kSideStyle,                                                // border-left-style
    kSideWidth,                                                // border-left-width
    kBorderSide,                                               // border-right
    kSideColor,                                                // border-right-color
    kSideStyle,                                                // border-right-style
    kSideWidth,                                                // border-right-width
    Shaped(S_SPACING),                                         // border-spacing
    {S_EDGES, {kBorderStyle, A_NO_INHERIT}},                   // border-style
    kBorderSide,                                               // border-top
    kSideColor,                                                // border-top-color
    kSideStyle,                                                // border-top-style
    kSideWidth,                                                // border-top-width
    {S_EDGES, {kBorderWidth, A_LEN | A_NO_INHERIT}},           // border-width
    kLenAuto,                                                  // bottom
    Keys(kSides),                                              // caption-side
    Keys(kClear),                                              // clear
    {S_ONE, {kAuto, A_RECT}},                                  // clip
    {S_ONE, {kNone, A_COLOR}},                                 // color
    {S_LIST, {kQuotes, A_STRING | A_GENERIC | A_NO_INHERIT}},  // content
    Shaped(S_COUNTER_INCREMENT),                               // counter-increment
    Shaped(S_COUNTER_RESET),                                   // counter-reset
    kSkip,                                                     // cue
    kSkip,                                                     // cue-after
    kSkip,                                                     // cue-before
    kSkip,                                                     // cursor
    Keys(kDirection),                                          // direction
    Keys(kDisplay),                                            // display
    kSkip,                                                     // elevation
    Keys(kEmptyCells),                                         // empty-cells
    Keys(kFloat),                                              // float
    Shaped(S_FONT),                                            // font
    Shaped(S_FAMILY),                                          // font-family
    {S_ONE, {kFontSize, A_LEN}},                               // font-size
    kLenNone,                                                  // font-size-adjust
    Keys(kStretch),                                            // font-stretch
    Keys(kFontStyle),                                          // font-style
    Keys(kFontVariant),                                        // font-variant
    Shaped(S_WEIGHT),                                          // font-weight
    kLenAuto,                                                  // height
    kLenAuto,                                                  // left
    kLenNormal,                                                // letter-spacing
    kLenNormal,                                                // line-height
    Shaped(S_LIST_STYLE),                                      // list-style
    {S_ONE, {kNoneOnly, A_URI}},                               // list-style-image
    Keys(kListPosition),                                       // list-style-position
    Keys(kListType),                                           // list-style-type
    {S_EDGES, {kAutoInherit, A_LEN}},                          // margin
    kLenAuto,                                                  // margin-bottom
    kLenAuto,                                                  // margin-left
    kLenAuto,                                                  // margin-right
    kLenAuto,                                                  // margin-top
    kLenAuto,                                                  // marker-offset
    Shaped(S_MARKS),                                           // marks
    kLenNone,                                                  // max-height
    kLenNone,                                                  // max-width
    kLen,                                                      // min-height
    kLen,                                                      // min-width
    kLen,                                                      // orphans
    Shaped(S_OUTLINE),                                         // outline
    {S_ONE, {kInvert, A_COLOR}},                               // outline-color
    {S_ONE, {kOutlineStyle, A_NO_INHERIT}},                    // outline-style
    kSideWidth,                                                // outline-width
    Keys(kOverflow),                                           // overflow
    {S_EDGES, {kNone, A_LEN | A_NO_INHERIT}},                  // padding
    kLen,                                                      // padding-bottom
    kLen,                                                      // padding-left
    kLen,                                                      // padding-right
    kLen,                                                      // padding-top
    kSkip,                                                     // page
    Keys(kPageBreak),                                          // page-break-after
    Keys(kPageBreak),                                          // page-break-before
    Keys(kPageBreakInside),                                    // page-break-inside
    kSkip,                                                     // pause
    kSkip,                                                     // pause-after
    kSkip,                                                     // pause-before
    kSkip,                                                     // pitch
    kSkip,                                                     // pitch-range
    kSkip,                                                     // play-during
    Keys(kPosition),                                           // position
    Shaped(S_QUOTES),                                          // quotes
    kSkip,                                                     // richness
    kLenAuto,                                                  // right
    kSkip,                                                     // size
    kSkip,                                                     // speak
    kSkip,                                                     // speak-header
    kSkip,                                                     // speak-numeral
    kSkip,                                                     // speak-punctuation
    kSkip,                                                     // speech-rate
    kSkip,                                                     // stress
    Keys(kTableLayout),                                        // table-layout
    {S_ONE, {kTextAlign, A_STRING}},                           // text-align
    Shaped(S_DECORATION),                                      // text-decoration
    kLen,                                                      // text-indent
    Shaped(S_SHADOW),                                          // text-shadow
    Keys(kTextTransform),                                      // text-transform
    kLenAuto,                                                  // top
    Keys(kBidi),                                               // unicode-bidi
    {S_ONE, {kVerticalAlign, A_LEN}},                          // vertical-align
    Keys(kVisibility),                                         // visibility
    kSkip,                                                     // voice-family
    kSkip,                                                     // volume
    Keys(kWhiteSpace),                                         // white-space
    kLen,                                                      // widows
    kLenAuto,                                                  // width
    kLenNormal,                                                // word-spacing
    kLenAuto,                                                  // z-index
};

// Items for the shorthands below. They do not set A_NO_INHERIT themselves because ParseComponents
// adds it.
const Item kListTypeItem = {kListType, 0};
const Item kListPositionItem = {kListPosition, 0};
const Item kImageItem = {kNoneOnly, A_URI};
const Item kAttachmentItem = {kAttachment, 0};
const Item kRepeatItem = {kRepeat, 0};
// Has no transparent keyword, unlike kColorItem, so inside border that word is kept as colour
// text, whereas border-top and the other sides store a keyword.
const Item kBorderColorItem = {kNone, A_COLOR};
const Item kOutlineStyleItem = {kOutlineStyle, 0};
const Item kOutlineColorItem = {kInvert, A_COLOR};

// The order decides who gets an ambiguous word. The colour must come last because it accepts an
// identifier such as "repeat" or "left" that belongs to another part. The null entry stands for
// the position.
const Component kBackgroundParts[] = {{&kImageItem}, {&kAttachmentItem}, {&kRepeatItem}, {nullptr}, {&kColorItem}};
const Component kBorderParts[] = {{&kWidthItem}, {&kStyleItem}, {&kBorderColorItem}};
const Component kBorderSideParts[] = {{&kWidthItem}, {&kStyleItem}, {&kColorItem}};
// "none" fits both the type and the image. The type comes first, so in "none none" the first sets
// the type and the second the image.
const Component kListStyleParts[] = {{&kListTypeItem}, {&kListPositionItem}, {&kImageItem}};
const Component kOutlineParts[] = {{&kWidthItem}, {&kOutlineStyleItem}, {&kOutlineColorItem}};

// Uses d->property as an index without checking it, so the declaration must carry a valid property
// number before this is called; css_valueParser makes that check for the number it is given.
const uint16_t* ParseByGrammar(css_Declaration* d, const uint16_t* p) {
  const Grammar& g = css_parserTable[d->property];
  switch (g.shape) {
    case S_SKIP: return Fail(p);
    case S_ONE: return ParseOne(d, p, g.item);
    case S_EDGES: return ParseEdges(d, p, g.item);
    case S_LIST: return ParseList(d, p, g.item, false);
    // The counts passed for the shorthands must equal the lengths of their component arrays.
    // ParseComponents uses them both as the loop limit and to know when nothing is left to find.
    case S_BACKGROUND: return ParseComponents(d, p, kBackgroundParts, 5);
    case S_BORDER: return ParseComponents(d, p, kBorderParts, 3);
    case S_BORDER_SIDE: return ParseComponents(d, p, kBorderSideParts, 3);
    case S_LIST_STYLE: return ParseComponents(d, p, kListStyleParts, 3);
    case S_OUTLINE: return ParseComponents(d, p, kOutlineParts, 3);
    case S_POSITION: return ParsePosition(d, p);
    case S_SPACING: return ParseSpacing(d, p);
    case S_COUNTER_INCREMENT: return ParseCounters(d, p, CSS_V_COUNTER_INCREMENT);
    case S_COUNTER_RESET: return ParseCounters(d, p, CSS_V_COUNTER_RESET);
    case S_FONT: return ParseFont(d, p);
    case S_FAMILY: return ParseFamily(d, p);
    case S_WEIGHT: return ParseWeight(d, p);
    case S_MARKS: return ParseMarks(d, p);
    case S_QUOTES: return ParseQuotes(d, p);
    case S_DECORATION: return ParseDecoration(d, p);
    case S_SHADOW: return ParseShadows(d, p);
  }
  return Fail(p);
}

}  // namespace

// Returns the same function for each supported property, so the caller must also set that property
// on the declaration, where ParseByGrammar looks it up. NULL means that the number is out of range
// or that the property's values are not parsed. The range test has to precede the table access.
css_ValueParser css_valueParser(int property) {
  if (property < 0 || property >= CSS_PROPERTY_COUNT || css_parserTable[property].shape == S_SKIP) return nullptr;
  return ParseByGrammar;
}
