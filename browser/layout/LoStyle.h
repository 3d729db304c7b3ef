// The computed style of a layout box (css_Style): what layout, table layout and painting read. Every
// box made with its own style carries one directly behind the box; text runs point at the style of the
// box they share it with. lo_initStyle gives a new box its initial values, inherited from its parent
// box; the element box builders then set the element's presentation defaults, and the style engine
// (browser/layout/css/) overwrites fields with the declarations of the page's style sheets and of the
// element's STYLE attribute.
#pragma once

#include <cstdint>

struct fnt_Obj;
struct lo_Box;

// Sides, in the order of the four-entry arrays of the record.
enum css_Side : int { CSS_SIDE_TOP = 0, CSS_SIDE_RIGHT = 1, CSS_SIDE_BOTTOM = 2, CSS_SIDE_LEFT = 3 };
constexpr int CSS_SIDE_COUNT = 4;

// sizeUnits: bits 0-1 the unit of width, bits 2-3 the unit of height (0: auto).
enum css_SizeUnit : uint32_t {
  CSS_WIDTH_PX = 1,
  CSS_WIDTH_PERCENT = 2,
  CSS_WIDTH_MASK = 3,
  CSS_HEIGHT_PX = 4,
  CSS_HEIGHT_PERCENT = 8,
  CSS_HEIGHT_MASK = 12,
};

enum css_BorderStyle : int16_t {
  CSS_BORDER_NONE = 0,
  CSS_BORDER_SOLID = 1,
  CSS_BORDER_DOUBLE = 2,
  CSS_BORDER_GROOVE = 3,
  CSS_BORDER_RIDGE = 4,
  CSS_BORDER_INSET = 5,
  CSS_BORDER_OUTSET = 6,
  CSS_BORDER_DOTTED = 7,
  CSS_BORDER_DASHED = 8,
};

enum css_BgRepeat : uint8_t { CSS_REPEAT = 0, CSS_REPEAT_X = 1, CSS_REPEAT_Y = 2, CSS_NO_REPEAT = 3 };

// fontStyle bits (the face: font object fontStyle x 7 + fontSize).
enum css_FontStyleBit : int16_t { CSS_FONT_BOLD = 1, CSS_FONT_ITALIC = 2 };
constexpr int CSS_FONT_SIZES = 7;        // size indices 0..6
constexpr int CSS_FONT_SIZE_NORMAL = 2;  // the size of plain text
// The page text size setting (FONT_SIZE, 1 tiny .. 5 large) that leaves the style sizes as they are;
// each step above or below it makes every font of a page one size larger or smaller.
constexpr int LO_FONT_SETTING_NORMAL = 3;
constexpr int CSS_FONT_COUNT = 28;  // 4 faces x 7 sizes

// textDecoration bits.
enum css_DecorationBit : uint8_t {
  CSS_DECO_OVERLINE = 1,
  CSS_DECO_UNDERLINE = 2,
  CSS_DECO_LINE_THROUGH = 4,
  CSS_DECO_BLINK = 8,
};

enum css_TextAlign : uint8_t { CSS_ALIGN_UNSET = 0, CSS_ALIGN_LEFT = 1, CSS_ALIGN_CENTER = 2, CSS_ALIGN_RIGHT = 3 };

enum css_VerticalAlign : uint8_t {
  CSS_VALIGN_BASELINE = 0,
  CSS_VALIGN_SUB = 1,
  CSS_VALIGN_SUPER = 2,
  CSS_VALIGN_TOP = 3,
  CSS_VALIGN_TEXT_TOP = 4,
  CSS_VALIGN_MIDDLE = 5,
  CSS_VALIGN_BOTTOM = 6,
  CSS_VALIGN_TEXT_BOTTOM = 7,
};

enum css_FloatSide : uint8_t { CSS_FLOAT_NONE = 0, CSS_FLOAT_LEFT = 1, CSS_FLOAT_RIGHT = 2 };

enum css_Position : uint8_t { CSS_POS_STATIC = 0, CSS_POS_RELATIVE = 1, CSS_POS_ABSOLUTE = 2, CSS_POS_FIXED = 3 };

enum css_Visibility : uint8_t { CSS_VISIBLE = 0, CSS_HIDDEN = 1 };

enum css_WhiteSpace : uint8_t { CSS_WS_NORMAL = 0, CSS_WS_PRE = 1, CSS_WS_NOWRAP = 2 };

// Colours are 0x00RRGGBB.
struct css_Style {
  uint32_t bgColor;
  void* bgPicture;     // lo_Picture, NULL until the background picture arrives
  uint8_t bgSet;       // 1: a background colour was given for this box
  uint8_t bgRepeat;    // css_BgRepeat
  uint32_t sizeUnits;  // css_SizeUnit bits
  int32_t width;       // pixels, or the percentage number
  int32_t height;
  int16_t margin[CSS_SIDE_COUNT];  // css_Side order; may be negative
  int16_t padding[CSS_SIDE_COUNT];
  int16_t borderWidth[CSS_SIDE_COUNT];
  uint32_t borderColor[CSS_SIDE_COUNT];
  int16_t borderStyle[CSS_SIDE_COUNT];  // css_BorderStyle
  int16_t top;                          // offsets of the CSS top and left properties
  int16_t left;
  uint32_t color;
  uint32_t linkColor;
  uint32_t visitedColor;
  uint32_t focusColor;
  const fnt_Obj* font;     // lo_styleFont(fontStyle, fontSize)
  int16_t fontSize;        // 0..6
  int16_t fontStyle;       // css_FontStyleBit bits
  uint8_t textDecoration;  // css_DecorationBit bits
  uint8_t focusMark;       // 1 while the box is shown focused
  uint8_t noFocusColor;    // 1 when FOCUSCOLOR gave the colour 0
  uint8_t textAlign;       // css_TextAlign
  uint8_t verticalAlign;   // css_VerticalAlign
  uint8_t floatSide;       // css_FloatSide
  uint8_t position;        // css_Position
  uint8_t visibility;      // css_Visibility
  uint8_t whiteSpace;      // css_WhiteSpace
};

// The font object of lo_Setup for a face (css_FontStyleBit bits) and a size index; NULL before the
// layout task's fonts exist or for an index outside 0..27.
const fnt_Obj* lo_styleFont(int face, int size);
// The font size index a style size takes under the page text size setting: 0..6.
int lo_fontIndex(int size);
// The font a style of the face and size gets under the page text size setting.
const fnt_Obj* lo_settingFont(int face, int size);
// Stores the font of the style's face and size index again (after either changed); a size outside
// 0..6 leaves the font as it is.
void lo_setStyleFont(css_Style* style);

// Initialises the style of a new box from its parent box (the box must be linked already). A box
// without a parent, a FRAME and a FRAMESET box start from the configured background colour (white when
// none is configured), black text, blue links and focus, purple visited links, the plain font of size
// 2. Every other box inherits the background, link, visited and focus colours, the text alignment, the
// focus-colour switch and the visibility; the outer box of a table starts its text from the document
// box's colour with the plain size-2 font, every other box takes the parent's colour, decoration,
// face, size and white-space. Vertical-align is inherited only when it is sub or super. The four
// border widths are 2 (styles none) and the border colours the text colour.
void lo_initStyle(lo_Box* box);
