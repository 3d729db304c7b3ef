// The style engine's vocabulary: the CSS level 2 properties and keywords, units and primitive types,
// the records of parsed values, the value grammars and one value parser per property.
#pragma once

#include <cstdint>

#include "browser/layout/css/CssTree.h"

enum css_PropertyId : int16_t {
  CSS_P_AZIMUTH = 0,
  CSS_P_BACKGROUND = 1,
  CSS_P_BACKGROUND_ATTACHMENT = 2,
  CSS_P_BACKGROUND_COLOR = 3,
  CSS_P_BACKGROUND_IMAGE = 4,
  CSS_P_BACKGROUND_POSITION = 5,
  CSS_P_BACKGROUND_REPEAT = 6,
  CSS_P_BORDER = 7,
  CSS_P_BORDER_BOTTOM = 8,
  CSS_P_BORDER_BOTTOM_COLOR = 9,
  CSS_P_BORDER_BOTTOM_STYLE = 10,
  CSS_P_BORDER_BOTTOM_WIDTH = 11,
  CSS_P_BORDER_COLLAPSE = 12,
  CSS_P_BORDER_COLOR = 13,
  CSS_P_BORDER_LEFT = 14,
  CSS_P_BORDER_LEFT_COLOR = 15,
  CSS_P_BORDER_LEFT_STYLE = 16,
  CSS_P_BORDER_LEFT_WIDTH = 17,
  CSS_P_BORDER_RIGHT = 18,
  CSS_P_BORDER_RIGHT_COLOR = 19,
  CSS_P_BORDER_RIGHT_STYLE = 20,
  CSS_P_BORDER_RIGHT_WIDTH = 21,
  CSS_P_BORDER_SPACING = 22,
  CSS_P_BORDER_STYLE = 23,
  CSS_P_BORDER_TOP = 24,
  CSS_P_BORDER_TOP_COLOR = 25,
  CSS_P_BORDER_TOP_STYLE = 26,
  CSS_P_BORDER_TOP_WIDTH = 27,
  CSS_P_BORDER_WIDTH = 28,
  CSS_P_BOTTOM = 29,
  CSS_P_CAPTION_SIDE = 30,
  CSS_P_CLEAR = 31,
  CSS_P_CLIP = 32,
  CSS_P_COLOR = 33,
  CSS_P_CONTENT = 34,
  CSS_P_COUNTER_INCREMENT = 35,
  CSS_P_COUNTER_RESET = 36,
  CSS_P_CUE = 37,
  CSS_P_CUE_AFTER = 38,
  CSS_P_CUE_BEFORE = 39,
  CSS_P_CURSOR = 40,
  CSS_P_DIRECTION = 41,
  CSS_P_DISPLAY = 42,
  CSS_P_ELEVATION = 43,
  CSS_P_EMPTY_CELLS = 44,
  CSS_P_FLOAT = 45,
  CSS_P_FONT = 46,
  CSS_P_FONT_FAMILY = 47,
  CSS_P_FONT_SIZE = 48,
  CSS_P_FONT_SIZE_ADJUST = 49,
  CSS_P_FONT_STRETCH = 50,
  CSS_P_FONT_STYLE = 51,
  CSS_P_FONT_VARIANT = 52,
  CSS_P_FONT_WEIGHT = 53,
  CSS_P_HEIGHT = 54,
  CSS_P_LEFT = 55,
  CSS_P_LETTER_SPACING = 56,
  CSS_P_LINE_HEIGHT = 57,
  CSS_P_LIST_STYLE = 58,
  CSS_P_LIST_STYLE_IMAGE = 59,
  CSS_P_LIST_STYLE_POSITION = 60,
  CSS_P_LIST_STYLE_TYPE = 61,
  CSS_P_MARGIN = 62,
  CSS_P_MARGIN_BOTTOM = 63,
  CSS_P_MARGIN_LEFT = 64,
  CSS_P_MARGIN_RIGHT = 65,
  CSS_P_MARGIN_TOP = 66,
  CSS_P_MARKER_OFFSET = 67,
  CSS_P_MARKS = 68,
  CSS_P_MAX_HEIGHT = 69,
  CSS_P_MAX_WIDTH = 70,
  CSS_P_MIN_HEIGHT = 71,
  CSS_P_MIN_WIDTH = 72,
  CSS_P_ORPHANS = 73,
  CSS_P_OUTLINE = 74,
  CSS_P_OUTLINE_COLOR = 75,
  CSS_P_OUTLINE_STYLE = 76,
  CSS_P_OUTLINE_WIDTH = 77,
  CSS_P_OVERFLOW = 78,
  CSS_P_PADDING = 79,
  CSS_P_PADDING_BOTTOM = 80,
  CSS_P_PADDING_LEFT = 81,
  CSS_P_PADDING_RIGHT = 82,
  CSS_P_PADDING_TOP = 83,
  CSS_P_PAGE = 84,
  CSS_P_PAGE_BREAK_AFTER = 85,
  CSS_P_PAGE_BREAK_BEFORE = 86,
  CSS_P_PAGE_BREAK_INSIDE = 87,
  CSS_P_PAUSE = 88,
  CSS_P_PAUSE_AFTER = 89,
  CSS_P_PAUSE_BEFORE = 90,
  CSS_P_PITCH = 91,
  CSS_P_PITCH_RANGE = 92,
  CSS_P_PLAY_DURING = 93,
  CSS_P_POSITION = 94,
  CSS_P_QUOTES = 95,
  CSS_P_RICHNESS = 96,
  CSS_P_RIGHT = 97,
  CSS_P_SIZE = 98,
  CSS_P_SPEAK = 99,
  CSS_P_SPEAK_HEADER = 100,
  CSS_P_SPEAK_NUMERAL = 101,
  CSS_P_SPEAK_PUNCTUATION = 102,
  CSS_P_SPEECH_RATE = 103,
  CSS_P_STRESS = 104,
  CSS_P_TABLE_LAYOUT = 105,
  CSS_P_TEXT_ALIGN = 106,
  CSS_P_TEXT_DECORATION = 107,
  CSS_P_TEXT_INDENT = 108,
  CSS_P_TEXT_SHADOW = 109,
  CSS_P_TEXT_TRANSFORM = 110,
  CSS_P_TOP = 111,
  CSS_P_UNICODE_BIDI = 112,
  CSS_P_VERTICAL_ALIGN = 113,
  CSS_P_VISIBILITY = 114,
  CSS_P_VOICE_FAMILY = 115,
  CSS_P_VOLUME = 116,
  CSS_P_WHITE_SPACE = 117,
  CSS_P_WIDOWS = 118,
  CSS_P_WIDTH = 119,
  CSS_P_WORD_SPACING = 120,
  CSS_P_Z_INDEX = 121,
  CSS_PROPERTY_COUNT = 122,
};

enum css_Keyword : int32_t {
  CSS_K_100 = 0,
  CSS_K_200 = 1,
  CSS_K_300 = 2,
  CSS_K_400 = 3,
  CSS_K_500 = 4,
  CSS_K_600 = 5,
  CSS_K_700 = 6,
  CSS_K_800 = 7,
  CSS_K_900 = 8,
  CSS_K_ABOVE = 9,
  CSS_K_ABSOLUTE = 10,
  CSS_K_ALWAYS = 11,
  CSS_K_ARMENIAN = 12,
  CSS_K_ATTR = 13,
  CSS_K_AUTO = 14,
  CSS_K_AVOID = 15,
  CSS_K_BASELINE = 16,
  CSS_K_BEHIND = 17,
  CSS_K_BELOW = 18,
  CSS_K_BIDI_OVERRIDE = 19,
  CSS_K_BLINK = 20,
  CSS_K_BLOCK = 21,
  CSS_K_BOLD = 22,
  CSS_K_BOLDER = 23,
  CSS_K_BOTH = 24,
  CSS_K_BOTTOM = 25,
  CSS_K_CAPITALIZE = 26,
  CSS_K_CAPTION = 27,
  CSS_K_CENTER = 28,
  CSS_K_CENTER_LEFT = 29,
  CSS_K_CENTER_RIGHT = 30,
  CSS_K_CHILD = 31,
  CSS_K_CIRCLE = 32,
  CSS_K_CJK_IDEOGRAPHIC = 33,
  CSS_K_CLOSE_QUOTE = 34,
  CSS_K_CODE = 35,
  CSS_K_COLLAPSE = 36,
  CSS_K_COMPACT = 37,
  CSS_K_CONDENSED = 38,
  CSS_K_CONTINUOUS = 39,
  CSS_K_COUNTER = 40,
  CSS_K_COUNTERS = 41,
  CSS_K_CROP = 42,
  CSS_K_CROSS = 43,
  CSS_K_CROSSHAIR = 44,
  CSS_K_CURSIVE = 45,
  CSS_K_DASHED = 46,
  CSS_K_DECIMAL = 47,
  CSS_K_DECIMAL_LEADING_ZERO = 48,
  CSS_K_DEFAULT = 49,
  CSS_K_DIGITS = 50,
  CSS_K_DISC = 51,
  CSS_K_DOTTED = 52,
  CSS_K_DOUBLE = 53,
  CSS_K_E_RESIZE = 54,
  CSS_K_EMBED = 55,
  CSS_K_EXPANDED = 56,
  CSS_K_EXTRA_CONDENSED = 57,
  CSS_K_EXTRA_EXPANDED = 58,
  CSS_K_FANTASY = 59,
  CSS_K_FAR_LEFT = 60,
  CSS_K_FAR_RIGHT = 61,
  CSS_K_FAST = 62,
  CSS_K_FASTER = 63,
  CSS_K_FEMALE = 64,
  CSS_K_FIXED = 65,
  CSS_K_GEORGIAN = 66,
  CSS_K_GROOVE = 67,
  CSS_K_HEBREW = 68,
  CSS_K_HELP = 69,
  CSS_K_HIDDEN = 70,
  CSS_K_HIDE = 71,
  CSS_K_HIGH = 72,
  CSS_K_HIGHER = 73,
  CSS_K_HIRAGANA = 74,
  CSS_K_HIRAGANA_IROHA = 75,
  CSS_K_ICON = 76,
  CSS_K_INHERIT = 77,
  CSS_K_INLINE = 78,
  CSS_K_INLINE_TABLE = 79,
  CSS_K_INSET = 80,
  CSS_K_INSIDE = 81,
  CSS_K_INVERT = 82,
  CSS_K_ITALIC = 83,
  CSS_K_JUSTIFY = 84,
  CSS_K_KATAKANA = 85,
  CSS_K_KATAKANA_IROHA = 86,
  CSS_K_LANDSCAPE = 87,
  CSS_K_LARGE = 88,
  CSS_K_LARGER = 89,
  CSS_K_LEFT = 90,
  CSS_K_LEFT_SIDE = 91,
  CSS_K_LEFTWARDS = 92,
  CSS_K_LEVEL = 93,
  CSS_K_LIGHTER = 94,
  CSS_K_LINE_THROUGH = 95,
  CSS_K_LIST_ITEM = 96,
  CSS_K_LOUD = 97,
  CSS_K_LOW = 98,
  CSS_K_LOWER = 99,
  CSS_K_LOWER_ALPHA = 100,
  CSS_K_LOWER_GREEK = 101,
  CSS_K_LOWER_LATIN = 102,
  CSS_K_LOWER_ROMAN = 103,
  CSS_K_LOWERCASE = 104,
  CSS_K_LTR = 105,
  CSS_K_MALE = 106,
  CSS_K_MARKER = 107,
  CSS_K_MEDIUM = 108,
  CSS_K_MENU = 109,
  CSS_K_MESSAGE_BOX = 110,
  CSS_K_MIDDLE = 111,
  CSS_K_MIX = 112,
  CSS_K_MONOSPACE = 113,
  CSS_K_MOVE = 114,
  CSS_K_N_RESIZE = 115,
  CSS_K_NARROWER = 116,
  CSS_K_NE_RESIZE = 117,
  CSS_K_NO_CLOSE_QUOTE = 118,
  CSS_K_NO_OPEN_QUOTE = 119,
  CSS_K_NO_REPEAT = 120,
  CSS_K_NONE = 121,
  CSS_K_NORMAL = 122,
  CSS_K_NOWRAP = 123,
  CSS_K_NW_RESIZE = 124,
  CSS_K_OBLIQUE = 125,
  CSS_K_ONCE = 126,
  CSS_K_OPEN_QUOTE = 127,
  CSS_K_OUTSET = 128,
  CSS_K_OUTSIDE = 129,
  CSS_K_OVERLINE = 130,
  CSS_K_POINTER = 131,
  CSS_K_PORTRAIT = 132,
  CSS_K_PRE = 133,
  CSS_K_RECT = 134,
  CSS_K_RELATIVE = 135,
  CSS_K_REPEAT = 136,
  CSS_K_REPEAT_X = 137,
  CSS_K_REPEAT_Y = 138,
  CSS_K_RGB = 139,
  CSS_K_RIDGE = 140,
  CSS_K_RIGHT = 141,
  CSS_K_RIGHT_SIDE = 142,
  CSS_K_RIGHTWARDS = 143,
  CSS_K_RTL = 144,
  CSS_K_RUN_IN = 145,
  CSS_K_S_RESIZE = 146,
  CSS_K_SANS_SERIF = 147,
  CSS_K_SCROLL = 148,
  CSS_K_SE_RESIZE = 149,
  CSS_K_SEMI_CONDENSED = 150,
  CSS_K_SEMI_EXPANDED = 151,
  CSS_K_SEPARATE = 152,
  CSS_K_SERIF = 153,
  CSS_K_SHOW = 154,
  CSS_K_SILENT = 155,
  CSS_K_SLOW = 156,
  CSS_K_SLOWER = 157,
  CSS_K_SMALL = 158,
  CSS_K_SMALL_CAPS = 159,
  CSS_K_SMALL_CAPTION = 160,
  CSS_K_SMALLER = 161,
  CSS_K_SOFT = 162,
  CSS_K_SOLID = 163,
  CSS_K_SPELL_OUT = 164,
  CSS_K_SQUARE = 165,
  CSS_K_STATIC = 166,
  CSS_K_STATUS_BAR = 167,
  CSS_K_SUB = 168,
  CSS_K_SUPER = 169,
  CSS_K_SW_RESIZE = 170,
  CSS_K_TABLE = 171,
  CSS_K_TABLE_CAPTION = 172,
  CSS_K_TABLE_CELL = 173,
  CSS_K_TABLE_COLUMN = 174,
  CSS_K_TABLE_COLUMN_GROUP = 175,
  CSS_K_TABLE_FOOTER_GROUP = 176,
  CSS_K_TABLE_HEADER_GROUP = 177,
  CSS_K_TABLE_ROW = 178,
  CSS_K_TABLE_ROW_GROUP = 179,
  CSS_K_TEXT = 180,
  CSS_K_TEXT_BOTTOM = 181,
  CSS_K_TEXT_TOP = 182,
  CSS_K_THICK = 183,
  CSS_K_THIN = 184,
  CSS_K_TOP = 185,
  CSS_K_TRANSPARENT = 186,
  CSS_K_ULTRA_CONDENSED = 187,
  CSS_K_ULTRA_EXPANDED = 188,
  CSS_K_UNDERLINE = 189,
  CSS_K_UPPER_ALPHA = 190,
  CSS_K_UPPER_LATIN = 191,
  CSS_K_UPPER_ROMAN = 192,
  CSS_K_UPPERCASE = 193,
  CSS_K_URL = 194,
  CSS_K_VISIBLE = 195,
  CSS_K_W_RESIZE = 196,
  CSS_K_WAIT = 197,
  CSS_K_WIDER = 198,
  CSS_K_X_FAST = 199,
  CSS_K_X_HIGH = 200,
  CSS_K_X_LARGE = 201,
  CSS_K_X_LOUD = 202,
  CSS_K_X_LOW = 203,
  CSS_K_X_SLOW = 204,
  CSS_K_X_SMALL = 205,
  CSS_K_X_SOFT = 206,
  CSS_K_XX_LARGE = 207,
  CSS_K_XX_SMALL = 208,
  CSS_KEYWORD_COUNT = 209,
};

extern const char* const css_propertyTable[CSS_PROPERTY_COUNT];  // "page" is named "@page": never found
extern const char* const css_keywordTable[CSS_KEYWORD_COUNT];

// Primitive types: the numbers of DOM Level 2 Style CSSPrimitiveValue, and a colour text of our own.
enum css_PrimitiveType : int16_t {
  CSS_T_NONE = 0,
  CSS_T_NUMBER = 1,
  CSS_T_PERCENTAGE = 2,
  CSS_T_EM = 3,
  CSS_T_EX = 4,
  CSS_T_PX = 5,
  CSS_T_CM = 6,
  CSS_T_MM = 7,
  CSS_T_IN = 8,
  CSS_T_PT = 9,
  CSS_T_PC = 10,
  CSS_T_DEG = 11,
  CSS_T_RAD = 12,
  CSS_T_GRAD = 13,
  CSS_T_MS = 14,
  CSS_T_S = 15,
  CSS_T_HZ = 16,
  CSS_T_KHZ = 17,
  CSS_T_STRING = 19,
  CSS_T_URI = 20,
  CSS_T_KEYWORD = 21,
  CSS_T_ATTR = 22,
  CSS_T_COUNTER = 23,
  CSS_T_RECT = 24,
  CSS_T_RGB = 25,
  CSS_T_COLOR_TEXT = 26,
};

inline bool css_isNumberType(int type) { return type >= CSS_T_NUMBER && type <= CSS_T_KHZ; }

struct css_Primitive {
  int16_t type;  // css_PrimitiveType
  double number;
  int32_t keyword;          // css_Keyword
  uint16_t* text;           // string, URI, attribute name, colour text, counter name
  css_Primitive* parts[4];  // rgb: red, green, blue; rect: top, right, bottom, left
  uint16_t* listStyle;      // counter: may be absent
  uint16_t* separator;      // counter: may be absent
};

enum css_ValueKind : int16_t {
  CSS_V_INHERIT = 1,
  CSS_V_PRIMITIVE = 2,
  CSS_V_TEXT = 3,
  CSS_V_POSITION = 4,
  CSS_V_LENGTH_PAIR = 5,
  CSS_V_COUNTER_INCREMENT = 6,
  CSS_V_COUNTER_RESET = 7,
  CSS_V_SHADOW = 8,
};

enum css_ShadowPart { CSS_SHADOW_COLOR = 0, CSS_SHADOW_X = 1, CSS_SHADOW_Y = 2, CSS_SHADOW_BLUR = 3 };

// A value: the children of a declaration, in order.
struct css_Value : css_Node {
  int16_t valueKind;         // css_ValueKind
  css_Primitive prim[2];     // inherit and primitive: [0]; pairs: horizontal, vertical
  uint16_t* text;            // text value; counter name
  int16_t amount;            // counter amount
  css_Primitive* shadow[4];  // css_ShadowPart, each may be absent
};

// The unit names and their types, in search order.
struct css_Unit {
  const char* name;
  int16_t type;
};
extern const css_Unit css_unitTable[15];

// A property's id for its name (ASCII case folded), or -1.
int css_lookupProperty(const uint16_t* name);

// Value grammar. Each returns the position after what it read, or NULL when there is nothing of its
// kind (the primitive is then left empty).
const uint16_t* css_parseNumber(const uint16_t* p, css_Primitive* out);
const uint16_t* css_matchKeyword(const uint16_t* p, int keyword, css_Primitive* out);
const uint16_t* css_parseColor(const uint16_t* p, css_Primitive* out);
const uint16_t* css_parseUri(const uint16_t* p, css_Primitive* out);
const uint16_t* css_parseRect(const uint16_t* p, css_Primitive* out);
const uint16_t* css_parseCounter(const uint16_t* p, css_Primitive* out);
const uint16_t* css_parseAttr(const uint16_t* p, css_Primitive* out);
// A quoted string as a type-19 primitive; NULL for none or an empty string.
const uint16_t* css_parseStringPrimitive(const uint16_t* p, css_Primitive* out);

// A value parser: appends the values it reads to the declaration; returns where it stopped (on failure,
// the next ";" or "}").
typedef const uint16_t* (*css_ValueParser)(css_Declaration* declaration, const uint16_t* p);
// The parser of a property, NULL for the properties whose declarations are skipped.
css_ValueParser css_valueParser(int property);

css_Primitive* css_newPrimitive();
void css_clearPrimitive(css_Primitive* p);  // frees what the primitive holds, leaves it empty
void css_freePrimitive(css_Primitive* p);   // and the record
// Deep copies; NULL on no memory.
css_Primitive* css_clonePrimitive(const css_Primitive* p);
int css_copyPrimitive(css_Primitive* dst, const css_Primitive* src);  // 0, or -1 on no memory
css_Value* css_newValue(int16_t kind);
css_Value* css_cloneValue(const css_Value* v);
void css_freeValue(css_Value* v);

// Helpers shared by the scanner, the parsers and the text output.
bool css_isSpace(uint16_t u);
bool css_isIdentStart(uint16_t u);
bool css_isIdentUnit(uint16_t u);
uint16_t css_lower(uint16_t u);
// Compares a NUL-terminated UTF-16 text with an ASCII text, A-Z folded; like wstr_casecmp.
int css_asciiCaseCmp(const uint16_t* a, const char* b);
// Whether the text at p begins with the ASCII word (folded).
bool css_startsWith(const uint16_t* p, const char* word);
// A new UTF-16 copy of an ASCII text; NULL on no memory.
uint16_t* css_wideFromAscii(const char* text);
