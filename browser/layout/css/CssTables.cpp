// The style engine's name tables (properties, keywords, units), its character classes and name
// look-ups, and the records of primitive values and values: made, copied and freed.
#include <cstdlib>
#include <cstring>

#include "browser/host/base/Wstr.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssValues.h"

// Turns property names into their index in a sorted table, and builds, copies and releases the
// value records that hold parsed CSS data. css_lookupProperty narrows the search by first letter
// through kFirstOfLetter, then bisects with css_asciiCaseCmp, so table order, letter index and
// comparison must agree. Value records own their strings and nested primitives: copying goes down
// through them and freeing mirrors it. A copy that runs out of memory is undone completely, so
// callers get a whole copy or none.
const char* const css_propertyTable[CSS_PROPERTY_COUNT] = {
    "azimuth",
    "background",
    "background-attachment",
    "background-color",
    "background-image",
    "background-position",
    "background-repeat",
    "border",
    "border-bottom",
    "border-bottom-color",
    "border-bottom-style",
    "border-bottom-width",
    "border-collapse",
    "border-color",
    "border-left",
    "border-left-color",
    "border-left-style",
    "border-left-width",
    "border-right",
    "border-right-color",
    "border-right-style",
    "border-right-width",
    "border-spacing",
    "border-style",
    "border-top",
    "border-top-color",
    "border-top-style",
    "border-top-width",
    "border-width",
    "bottom",
    "caption-side",
    "clear",
    "clip",
    "color",
    "content",
    "counter-increment",
    "counter-reset",
    "cue",
    "cue-after",
    "cue-before",
    "cursor",
    "direction",
    "display",
    "elevation",
    "empty-cells",
    "float",
    "font",
    "font-family",
    "font-size",
    "font-size-adjust",
    "font-stretch",
    "font-style",
    "font-variant",
    "font-weight",
    "height",
    "left",
    "letter-spacing",
    "line-height",
    "list-style",
    "list-style-image",
    "list-style-position",
    "list-style-type",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "marker-offset",
    "marks",
    "max-height",
    "max-width",
    "min-height",
    "min-width",
    "orphans",
    "outline",
    "outline-color",
    "outline-style",
    "outline-width",
    "overflow",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "@page",
    "page-break-after",
    "page-break-before",
    "page-break-inside",
    "pause",
    "pause-after",
    "pause-before",
    "pitch",
    "pitch-range",
    "play-during",
    "position",
    "quotes",
    "richness",
    "right",
    "size",
    "speak",
    "speak-header",
    "speak-numeral",
    "speak-punctuation",
    "speech-rate",
    "stress",
    "table-layout",
    "text-align",
    "text-decoration",
    "text-indent",
    "text-shadow",
    "text-transform",
    "top",
    "unicode-bidi",
    "vertical-align",
    "visibility",
    "voice-family",
    "volume",
    "white-space",
    "widows",
    "width",
    "word-spacing",
    "z-index",
};

// Kept in ascending ASCII order, where digits and the hyphen sort before letters: "x-soft"
// precedes "xx-large". Inserting a word shifts the index of each later one. A list shorter than
// CSS_KEYWORD_COUNT still compiles but leaves null pointers at the end.
const char* const css_keywordTable[CSS_KEYWORD_COUNT] = {
    "100",
    "200",
    "300",
    "400",
    "500",
    "600",
    "700",
    "800",
    "900",
    "above",
    "absolute",
    "always",
    "armenian",
    "attr",
    "auto",
    "avoid",
    "baseline",
    "behind",
    "below",
    "bidi-override",
    "blink",
    "block",
    "bold",
    "bolder",
    "both",
    "bottom",
    "capitalize",
    "caption",
    "center",
    "center-left",
    "center-right",
    "child",
    "circle",
    "cjk-ideographic",
    "close-quote",
    "code",
    "collapse",
    "compact",
    "condensed",
    "continuous",
    "counter",
    "counters",
    "crop",
    "cross",
    "crosshair",
    "cursive",
    "dashed",
    "decimal",
    "decimal-leading-zero",
    "default",
    "digits",
    "disc",
    "dotted",
    "double",
    "e-resize",
    "embed",
    "expanded",
    "extra-condensed",
    "extra-expanded",
    "fantasy",
    "far-left",
    "far-right",
    "fast",
    "faster",
    "female",
    "fixed",
    "georgian",
    "groove",
    "hebrew",
    "help",
    "hidden",
    "hide",
    "high",
    "higher",
    "hiragana",
    "hiragana-iroha",
    "icon",
    "inherit",
    "inline",
    "inline-table",
    "inset",
    "inside",
    "invert",
    "italic",
    "justify",
    "katakana",
    "katakana-iroha",
    "landscape",
    "large",
    "larger",
    "left",
    "left-side",
    "leftwards",
    "level",
    "lighter",
    "line-through",
    "list-item",
    "loud",
    "low",
    "lower",
    "lower-alpha",
    "lower-greek",
    "lower-latin",
    "lower-roman",
    "lowercase",
    "ltr",
    "male",
    "marker",
    "medium",
    "menu",
    "message-box",
    "middle",
    "mix",
    "monospace",
    "move",
    "n-resize",
    "narrower",
    "ne-resize",
    "no-close-quote",
    "no-open-quote",
    "no-repeat",
    "none",
    "normal",
    "nowrap",
    "nw-resize",
    "oblique",
    "once",
    "open-quote",
    "outset",
    "outside",
    "overline",
    "pointer",
    "portrait",
    "pre",
    "rect",
    "relative",
    "repeat",
    "repeat-x",
    "repeat-y",
    "rgb",
    "ridge",
    "right",
    "right-side",
    "rightwards",
    "rtl",
    "run-in",
    "s-resize",
    "sans-serif",
    "scroll",
    "se-resize",
    "semi-condensed",
    "semi-expanded",
    "separate",
    "serif",
    "show",
    "silent",
    "slow",
    "slower",
    "small",
    "small-caps",
    "small-caption",
    "smaller",
    "soft",
    "solid",
    "spell-out",
    "square",
    "static",
    "status-bar",
    "sub",
    "super",
    "sw-resize",
    "table",
    "table-caption",
    "table-cell",
    "table-column",
    "table-column-group",
    "table-footer-group",
    "table-header-group",
    "table-row",
    "table-row-group",
    "text",
    "text-bottom",
    "text-top",
    "thick",
    "thin",
    "top",
    "transparent",
    "ultra-condensed",
    "ultra-expanded",
    "underline",
    "upper-alpha",
    "upper-latin",
    "upper-roman",
    "uppercase",
    "url",
    "visible",
    "w-resize",
    "wait",
    "wider",
    "x-fast",
    "x-high",
    "x-large",
    "x-loud",
    "x-low",
    "x-slow",
    "x-small",
    "x-soft",
    "xx-large",
    "xx-small",
};

// Unlike the two name tables this one is not in alphabetical order, so it cannot be bisected.
const css_Unit css_unitTable[15] = {
    {"pt", CSS_T_PT},     {"pc", CSS_T_PC}, {"in", CSS_T_IN}, {"cm", CSS_T_CM},   {"mm", CSS_T_MM},
    {"em", CSS_T_EM},     {"ex", CSS_T_EX}, {"px", CSS_T_PX}, {"deg", CSS_T_DEG}, {"rad", CSS_T_RAD},
    {"grad", CSS_T_GRAD}, {"s", CSS_T_S},   {"ms", CSS_T_MS}, {"Hz", CSS_T_HZ},   {"kHz", CSS_T_KHZ},
};

// For each letter a-z the first property beginning with it (-1: none), then the property count.
static const int16_t kFirstOfLetter[27] = {0,  1,  30, 41, 43, 45,  -1,  54,  -1,  -1, -1, 55,  62, -1,
                                           73, 79, 95, 96, 98, 105, 112, 113, 117, -1, -1, 121, 122};

// The byte-order mark 0xFEFF counts as white space here, while the no-break space 0xA0 does not.
bool css_isSpace(uint16_t u) { return u == 0x20 || u == 0x09 || u == 0x0D || u == 0x0A || u == 0x0C || u == 0xFEFF; }

static bool IsLetter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }

// Only ASCII letters qualify, so an accented letter ends an identifier. Digits are accepted by
// css_isIdentUnit but not as the first unit.
bool css_isIdentStart(uint16_t u) { return IsLetter(u) || u == '_' || u == '-'; }
bool css_isIdentUnit(uint16_t u) { return css_isIdentStart(u) || (u >= '0' && u <= '9'); }
// Folds ASCII only, as in 'A' 65 to 'a' 97; other units come back unchanged, so the result does
// not depend on a locale.
uint16_t css_lower(uint16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<uint16_t>(u + 32) : u; }

// Returns the difference of the first unequal units, so the sign gives the order the bisection
// needs. A shorter name sorts first: "font" against "font-size" gives 0 - 45 = -45.
int css_asciiCaseCmp(const uint16_t* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = css_lower(*a);
    const int y = css_lower(static_cast<uint8_t>(*b));
    // Once x equals y, a zero x means both strings ended together, and the result is 0.
    if (x != y || !x) return x - y;
  }
}

// Tests a prefix, not a whole word: "inherited" starts with "inherit". If the text ends first, its
// terminator differs from the word's letter and stops the loop before anything beyond it is read.
// An empty word matches any text.
bool css_startsWith(const uint16_t* p, const char* word) {
  for (; *word; ++p, ++word) {
    if (css_lower(*p) != css_lower(static_cast<uint8_t>(*word))) return false;
  }
  return true;
}

// Widens each byte to one unit without decoding UTF-8. The caller owns the result and releases it
// with E_free; null means the allocation failed.
uint16_t* css_wideFromAscii(const char* text) {
  const size_t n = std::strlen(text);
  auto* out = static_cast<uint16_t*>(E_malloc(nullptr, 2 * n + 2));
  if (!out) return nullptr;
  // Running to i == n copies the terminator too, which the extra 2 bytes make room for.
  for (size_t i = 0; i <= n; ++i) out[i] = static_cast<uint8_t>(text[i]);
  return out;
}

// Returns the index in css_propertyTable, or -1 for a null, empty or unknown name. "@page" has an
// entry but is not found here, because its first unit is not a letter.
int css_lookupProperty(const uint16_t* name) {
  if (!name || !IsLetter(name[0])) return -1;
  // The letter test above keeps this within 0 to 25, so it is a valid index into kFirstOfLetter.
  const int letter = css_lower(name[0]) - 'a';
  int lo = kFirstOfLetter[letter];
  if (lo < 0) return -1;
  int hi = CSS_PROPERTY_COUNT;
  // The range ends where the next letter that has properties begins. For "font", lo is 45, the -1
  // of 'g' is skipped and 'h' gives hi = 54. The 27th entry holds the property count and closes
  // the range of 'z'.
  for (int l = letter + 1; l < 27; ++l) {
    if (kFirstOfLetter[l] >= 0) {
      hi = kFirstOfLetter[l];
      break;
    }
  }
  // Half-open range [lo, hi).
  while (lo < hi) {
    // For "font" in [45, 54) the probes are 49 "font-size-adjust", 47 "font-family", then 46, the
    // match. "@page" sorts below its neighbours, so adding a property under 'p' can move a probe
    // onto it and send the search the wrong way; check those names afterwards.
    const int mid = (lo + hi) / 2;
    const int c = css_asciiCaseCmp(name, css_propertyTable[mid]);
    if (c == 0) return mid;
    if (c < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

// Primitives and values.

css_Primitive* css_newPrimitive() { return static_cast<css_Primitive*>(E_calloc(nullptr, sizeof(css_Primitive))); }

// Frees what the primitive owns but not the record itself, so it also suits primitives embedded in
// a css_Value. The final reset nulls the pointers, so clearing twice does not free twice.
void css_clearPrimitive(css_Primitive* p) {
  if (!p) return;
  E_free(nullptr, p->text);
  E_free(nullptr, p->listStyle);
  E_free(nullptr, p->separator);
  for (css_Primitive* part : p->parts) css_freePrimitive(part);
  *p = {};
}

// Only for primitives allocated on their own, such as those from css_newPrimitive; embedded ones
// must go through css_clearPrimitive.
void css_freePrimitive(css_Primitive* p) {
  if (!p) return;
  css_clearPrimitive(p);
  E_free(nullptr, p);
}

// A null source is a success that leaves null, so -1 is returned only when the duplication failed.
static int DupText(uint16_t** dst, const uint16_t* src) {
  *dst = nullptr;
  if (!src) return 0;
  *dst = wstr_dup(src);
  return *dst ? 0 : -1;
}

// Deep copy that overwrites dst without freeing it, so dst must not own anything on entry and must
// not be src. A new field has to be copied here, and released in css_clearPrimitive if it owns
// memory.
int css_copyPrimitive(css_Primitive* dst, const css_Primitive* src) {
  *dst = {};
  dst->type = src->type;
  dst->number = src->number;
  dst->keyword = src->keyword;
  int bad = DupText(&dst->text, src->text) | DupText(&dst->listStyle, src->listStyle) |
            DupText(&dst->separator, src->separator);
  for (int i = 0; i < 4; ++i) {
    // Recurses through css_clonePrimitive, so nested parts are duplicated at any depth instead of
    // being shared with the source.
    if (src->parts[i] && !(dst->parts[i] = css_clonePrimitive(src->parts[i]))) bad = -1;
  }
  if (bad) css_clearPrimitive(dst);
  return bad ? -1 : 0;
}

// The argument must not be null, which is why callers test each slot first.
css_Primitive* css_clonePrimitive(const css_Primitive* p) {
  css_Primitive* copy = css_newPrimitive();
  if (copy && css_copyPrimitive(copy, p) != 0) {
    // css_copyPrimitive has already cleared its partial work on failure, so only the record is
    // left to free.
    E_free(nullptr, copy);
    copy = nullptr;
  }
  return copy;
}

css_Value* css_newValue(int16_t kind) {
  auto* v = static_cast<css_Value*>(css_newNode(CSS_NODE_VALUE, sizeof(css_Value)));
  if (v) v->valueKind = kind;
  return v;
}

// The two primitives lie inside the value and are only cleared, while the shadow entries are
// separate allocations and are freed. The node goes last because the pointers are read from it.
void css_freeValue(css_Value* v) {
  if (!v) return;
  css_clearPrimitive(&v->prim[0]);
  css_clearPrimitive(&v->prim[1]);
  E_free(nullptr, v->text);
  for (css_Primitive* s : v->shadow) css_freePrimitive(s);
  css_freeNode(v);
}

// Duplicates the kind, amount, primitives, text and shadow entries; other node fields stay as
// css_newNode set them. The source must not be null.
css_Value* css_cloneValue(const css_Value* v) {
  css_Value* copy = css_newValue(v->valueKind);
  if (!copy) return nullptr;
  copy->amount = v->amount;
  int bad = css_copyPrimitive(&copy->prim[0], &v->prim[0]) | css_copyPrimitive(&copy->prim[1], &v->prim[1]) |
            DupText(&copy->text, v->text);
  for (int i = 0; i < 4; ++i) {
    // Empty source slots are not written, so the copy relies on css_newNode having left them null.
    if (v->shadow[i] && !(copy->shadow[i] = css_clonePrimitive(v->shadow[i]))) bad = -1;
  }
  if (bad) {
    // Works on a half-built copy because a failed primitive copy is left cleared and a failed text
    // or shadow copy is left null.
    css_freeValue(copy);
    return nullptr;
  }
  return copy;
}
