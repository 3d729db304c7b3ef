// Computed style (see CssStyle.h): the length conversions, one resolver per property and the two
// cascade steps the element box builders run.
#include "browser/layout/css/CssStyle.h"
#include "browser/layout/LoPicture.h"

#include <cmath>
#include <initializer_list>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/ColValue.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/css/CssCascade.h"
#include "browser/layout/css/CssParser.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/page/PsTask.h"

namespace {

// A product truncated toward zero, kept inside the 32-bit range (NaN gives 0).
int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  // The range tests come before the cast because converting an out-of-range double to an integer
  // is undefined in C++.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// NULL for a root box and also for a parent without a style, so callers need only one test.
const css_Style* ParentStyle(const lo_Box* box) { return box->parent ? box->parent->style : nullptr; }

// Looks only at the first primitive of the value, and is false for inherit.
bool IsKeyword(const css_Value* v, int keyword) {
  return v->valueKind == CSS_V_PRIMITIVE && v->prim[0].type == CSS_T_KEYWORD && v->prim[0].keyword == keyword;
}
bool IsInherit(const css_Value* v) { return v->valueKind == CSS_V_INHERIT; }
// NULL for inherit and every other non-primitive kind, so callers can test it before reading a
// type.
const css_Primitive* Prim(const css_Value* v) { return v->valueKind == CSS_V_PRIMITIVE ? &v->prim[0] : nullptr; }

int TextHeight(const fnt_Obj* font, const char* text) {
  int w = 0, h = 0;
  fnt_getTextExtent(font, text, 1, &w, &h);
  return h;
}

// Pixels of an absolute unit; false for the other types.
bool Absolute(const css_Primitive* p, int32_t* out) {
  double per = 0;
  switch (p->type) {
    case CSS_T_CM: per = CSS_PX_PER_CM; break;
    case CSS_T_MM: per = CSS_PX_PER_MM; break;
    case CSS_T_IN: per = CSS_PX_PER_IN; break;
    case CSS_T_PT: per = CSS_PX_PER_PT; break;
    case CSS_T_PC: per = CSS_PX_PER_PC; break;
    // *out is not written here, so a caller must not read it after false.
    default: return false;
  }
  *out = Trunc(p->number * per);
  return true;
}

// em and ex: the height of "m" (or half the height of "x") in the parent's font, or without a parent
// a height from the box's own size index.
int32_t FontRelative(const css_Primitive* p, const lo_Box* box) {
  const css_Style* parent = ParentStyle(box);
  const bool em = p->type == CSS_T_EM;
  if (parent) {
    // The half for ex is taken in whole pixels before multiplying: an "x" 9 pixels high gives 4,
    // so 2ex is 8.
    const int h = em ? TextHeight(parent->font, "m") : TextHeight(parent->font, "x") / 2;
    return Trunc(h * p->number);
  }
  // Size index i stands for 4 * i + 4 points, so index 2 is 12 points. The scale turns points into
  // pixels, and ex takes half of that.
  const double scale = em ? CSS_PX_PER_PT : CSS_PX_PER_PT / 2;
  return Trunc((4 * box->style->fontSize + 4) * scale * p->number);
}

// A length for margins, paddings and offsets; false leaves the field as it is. parentValue is the
// parent's value of the same field (used for inherit; 0 without a parent).
bool css_toPixels(const css_Value* v, const lo_Box* box, int32_t parentValue, int32_t* out) {
  if (IsInherit(v)) {
    *out = ParentStyle(box) ? parentValue : 0;
    return true;
  }
  const css_Primitive* p = Prim(v);
  if (!p) return false;
  switch (p->type) {
    // A number without a unit counts as pixels.
    case CSS_T_NUMBER:
    case CSS_T_PX: *out = Trunc(p->number); return true;
    case CSS_T_PERCENTAGE:
      // Percentages refer to the parent's width, for top and bottom sides as well: 50% of a parent
      // 200 wide is 100. Without a parent box there is nothing to measure, and the field stays as
      // it is.
      if (!box->parent) return false;
      *out = Trunc(box->parent->width * 0.01 * p->number);
      return true;
    case CSS_T_EM:
    case CSS_T_EX: *out = FontRelative(p, box); return true;
    // Keywords and other types end up here and give false, so for instance a margin keyword
    // changes nothing.
    default: return Absolute(p, out);
  }
}

// ---- Side setters (side in css_Side order)

using SideSetter = void (*)(lo_Box* box, const css_Value* v, int side);

void SetMargin(lo_Box* box, const css_Value* v, int side) {
  // Cells take no margins; the declaration is ignored.
  if (box->kind == LO_BOX_CELL) return;
  const css_Style* parent = ParentStyle(box);
  int32_t px;
  // Negative margins are accepted, unlike negative paddings.
  if (css_toPixels(v, box, parent ? parent->margin[side] : 0, &px)) box->style->margin[side] = int16_t(px);
}

void SetPadding(lo_Box* box, const css_Value* v, int side) {
  // Tables take no padding of their own.
  if (box->kind == LO_BOX_TABLE) return;
  const css_Style* parent = ParentStyle(box);
  int32_t px;
  // px has a value only when css_toPixels returned true, so the order of the two tests matters. A
  // negative padding leaves the old one in place.
  if (css_toPixels(v, box, parent ? parent->padding[side] : 0, &px) && px >= 0) box->style->padding[side] = int16_t(px);
}

void css_toBorderWidth(lo_Box* box, const css_Value* v, int side) {
  if (box->kind == LO_BOX_ROW) return;
  const css_Style* parent = ParentStyle(box);
  // Starts below zero so that a value of an unhandled kind fails the last test and leaves the
  // width alone. Negative lengths are dropped by the same test.
  int32_t px = -1;
  if (IsInherit(v)) {
    px = parent ? parent->borderWidth[side] : 0;
  } else if (IsKeyword(v, CSS_K_THIN)) {
    // The keywords thin, medium and thick are 1, 3 and 5 pixels.
    px = 1;
  } else if (IsKeyword(v, CSS_K_MEDIUM)) {
    px = 3;
  } else if (IsKeyword(v, CSS_K_THICK)) {
    px = 5;
  } else if (const css_Primitive* p = Prim(v)) {
    if (p->type == CSS_T_NUMBER || p->type == CSS_T_PX) {
      px = Trunc(p->number);
    } else if (p->type == CSS_T_EM || p->type == CSS_T_EX) {
      // Percentages are not taken for borders: they match neither this branch nor Absolute, and
      // the function returns.
      px = FontRelative(p, box);
    } else if (!Absolute(p, &px)) {
      return;
    }
  }
  if (px >= 0) box->style->borderWidth[side] = int16_t(px);
}

void css_borderStyleCode(lo_Box* box, const css_Value* v, int side) {
  if (box->kind == LO_BOX_ROW) return;
  if (IsInherit(v)) {
    const css_Style* parent = ParentStyle(box);
    // Inherit on a box without a styled parent means no border.
    box->style->borderStyle[side] = parent ? parent->borderStyle[side] : int16_t(CSS_BORDER_NONE);
    return;
  }
  static const struct {
    int keyword;
    int16_t style;
  } kStyles[] = {
      {CSS_K_NONE, CSS_BORDER_NONE},     {CSS_K_SOLID, CSS_BORDER_SOLID},   {CSS_K_DOUBLE, CSS_BORDER_DOUBLE},
      {CSS_K_GROOVE, CSS_BORDER_GROOVE}, {CSS_K_RIDGE, CSS_BORDER_RIDGE},   {CSS_K_INSET, CSS_BORDER_INSET},
      {CSS_K_OUTSET, CSS_BORDER_OUTSET}, {CSS_K_DOTTED, CSS_BORDER_DOTTED}, {CSS_K_DASHED, CSS_BORDER_DASHED}};
  // A keyword outside the table matches no row, so the side keeps its style.
  for (const auto& s : kStyles) {
    if (IsKeyword(v, s.keyword)) box->style->borderStyle[side] = s.style;
  }
}

// A colour from an rgb triple or a colour text; false for every other value.
bool css_toColor(const css_Value* v, uint32_t* out) {
  const css_Primitive* p = Prim(v);
  if (!p) return false;
  if (p->type == CSS_T_RGB) {
    uint32_t c = 0;
    // Packs the parts as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. A missing part or one of another
    // type counts as 0.
    for (const css_Primitive* part : {p->parts[0], p->parts[1], p->parts[2]}) {
      int32_t n = 0;
      if (part && part->type == CSS_T_NUMBER) n = Trunc(part->number);
      // A percentage is scaled to 255 and truncated, so 100% is 255 and 50% is 127.
      if (part && part->type == CSS_T_PERCENTAGE) n = Trunc(part->number * 255 / 100);
      c = c << 8 | (uint32_t(n) & 0xFF);
    }
    *out = c;
    return true;
  }
  if (p->type == CSS_T_COLOR_TEXT && p->text) {
    char narrow[512];
    int n = 0;
    // col_parse takes bytes, so each unit keeps its low byte. Text beyond 511 units is cut to
    // leave room for the terminator.
    for (const uint16_t* t = p->text; *t && n < 511; ++t) narrow[n++] = char(*t & 0xFF);
    narrow[n] = 0;
    *out = uint32_t(col_parse(narrow));
    return true;
  }
  return false;
}

void SetBorderColor(lo_Box* box, const css_Value* v, int side) {
  if (IsInherit(v)) {
    const css_Style* parent = ParentStyle(box);
    // Without a styled parent, inherit falls back to the box's own text colour as it stands at
    // that moment.
    box->style->borderColor[side] = parent ? parent->borderColor[side] : box->style->color;
    return;
  }
  // css_toColor writes only on success, so a value that is no colour keeps the old one.
  css_toColor(v, &box->style->borderColor[side]);
}

// Edge distribution of one to four values over the four sides.
void css_setBoxEdges(lo_Box* box, const css_Value* first, int count, SideSetter set) {
  // Row count, column side: which value a side takes. With two values, sides 0 and 2 take the
  // first and sides 1 and 3 the second; with three, side 3 shares the second value with side 1.
  static const int kSideOf[5][4] = {{0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  // More than four values make the whole declaration void.
  if (count < 1 || count > 4) return;
  const css_Value* values[4] = {};
  const css_Value* v = first;
  // The chain may be shorter than count. The slots not reached stay NULL, and their sides are left
  // untouched below.
  for (int i = 0; i < count && v; ++i, v = static_cast<const css_Value*>(v->next)) values[i] = v;
  for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
    if (const css_Value* value = values[kSideOf[count][side]]) set(box, value, side);
  }
}

// The border shorthand of one side: the style back to none, then each value to its setter.
void css_applyBorderSide(lo_Box* box, const css_Value* v, int side) {
  // The shorthand resets only the style. "1px red" names no style, so the side stays at none and
  // css_dropNoneBorders later takes its width away. Width and colour keep earlier values unless
  // they are given.
  box->style->borderStyle[side] = CSS_BORDER_NONE;
  static const int kStyles[] = {CSS_K_SOLID, CSS_K_DOUBLE, CSS_K_GROOVE, CSS_K_RIDGE,
                                CSS_K_INSET, CSS_K_OUTSET, CSS_K_DOTTED, CSS_K_DASHED};
  for (; v; v = static_cast<const css_Value*>(v->next)) {
    const css_Primitive* p = Prim(v);
    if (IsInherit(v)) {
      css_toBorderWidth(box, v, side);
      css_borderStyleCode(box, v, side);
      SetBorderColor(box, v, side);
    } else if (!p) {
      continue;
    } else if ((css_isNumberType(p->type) && p->type != CSS_T_PERCENTAGE) || IsKeyword(v, CSS_K_THIN) ||
               IsKeyword(v, CSS_K_MEDIUM) || IsKeyword(v, CSS_K_THICK)) {
      css_toBorderWidth(box, v, side);
    } else if (p->type == CSS_T_RGB || p->type == CSS_T_COLOR_TEXT) {
      SetBorderColor(box, v, side);
    } else {
      // "none" is not in the list because the reset above has already set it.
      for (int k : kStyles) {
        if (IsKeyword(v, k)) css_borderStyleCode(box, v, side);
      }
    }
  }
}

// ---- Resolvers

void SetFont(css_Style* s) { lo_setStyleFont(s); }

// Turns the value into an index into the fixed font sizes, not into a pixel height. Lengths go
// through css_fontIndexForHeight, and keywords name an index or step it. Inherit and unknown
// keywords leave the index as it is.
void css_resolveFontSize(lo_Box* box, const css_Value* v) {
  css_Style* s = box->style;
  const css_Style* parent = ParentStyle(box);
  const css_Primitive* p = Prim(v);
  if (p && css_isNumberType(p->type)) {
    int32_t px = 0;
    // The parent's height by the rule 4 * index + 4: index 4 gives 20, so 150% asks for a height
    // of 30 and 2ex for 20. Without a parent the relative units change nothing.
    const int base = parent ? 4 * parent->fontSize + 4 : 0;
    switch (p->type) {
      case CSS_T_NUMBER:
      case CSS_T_PX: s->fontSize = int16_t(css_fontIndexForHeight(Trunc(p->number))); break;
      case CSS_T_PERCENTAGE:
        if (parent) s->fontSize = int16_t(css_fontIndexForHeight(Trunc(base * 0.01 * p->number)));
        break;
      case CSS_T_EM:
        // The em number counts whole: 1.5em is 1em.
        if (parent) s->fontSize = int16_t(css_fontIndexForHeight(base * Trunc(p->number)));
        break;
      case CSS_T_EX:
        if (parent) s->fontSize = int16_t(css_fontIndexForHeight(Trunc(base * 0.5 * p->number)));
        break;
      default:
        if (Absolute(p, &px)) s->fontSize = int16_t(css_fontIndexForHeight(px));
        break;
    }
  } else if (p && p->type == CSS_T_KEYWORD) {
    static const struct {
      int keyword;
      int16_t size;
    } kSizes[] = {{CSS_K_XX_SMALL, 0}, {CSS_K_X_SMALL, 0}, {CSS_K_SMALL, 1},   {CSS_K_MEDIUM, 2},
                  {CSS_K_LARGE, 3},    {CSS_K_X_LARGE, 4}, {CSS_K_XX_LARGE, 5}};
    for (const auto& k : kSizes) {
      if (p->keyword == k.keyword) s->fontSize = k.size;
    }
    // The step starts from the box's own current index, not the parent's, and stops at the largest
    // size; smaller stops at 0 in the same way.
    if (p->keyword == CSS_K_LARGER && s->fontSize < CSS_FONT_SIZES - 1) ++s->fontSize;
    if (p->keyword == CSS_K_SMALLER && s->fontSize > 0) --s->fontSize;
  }
  SetFont(s);
}

// Numeric weights are compared as keywords here. 600 and above count as bold, since the style
// holds a single bold bit.
bool IsBoldKeyword(const css_Value* v) {
  for (int k : {CSS_K_600, CSS_K_700, CSS_K_800, CSS_K_900, CSS_K_BOLD, CSS_K_BOLDER}) {
    if (IsKeyword(v, k)) return true;
  }
  return false;
}

void SetFaceBit(css_Style* s, int bit, bool on) {
  // Changes only the given bit, so bold and italic can be set independently.
  s->fontStyle = int16_t(on ? (s->fontStyle | bit) : (s->fontStyle & ~bit));
}

void ResolveFontWeight(dom_Node*, lo_Box* box, const css_Value* v, int) {
  css_Style* s = box->style;
  if (IsBoldKeyword(v)) {
    SetFaceBit(s, CSS_FONT_BOLD, true);
  } else if (IsInherit(v)) {
    // Copies just the bold bit from the parent. Without a styled parent the bit stays as it is.
    if (const css_Style* parent = ParentStyle(box)) SetFaceBit(s, CSS_FONT_BOLD, parent->fontStyle & CSS_FONT_BOLD);
  } else {
    // The light weights are listed so that an unknown keyword does not clear bold by accident.
    for (int k : {CSS_K_100, CSS_K_200, CSS_K_300, CSS_K_400, CSS_K_500, CSS_K_NORMAL, CSS_K_LIGHTER}) {
      if (IsKeyword(v, k)) SetFaceBit(s, CSS_FONT_BOLD, false);
    }
  }
  SetFont(s);
}

void ResolveFontStyle(dom_Node*, lo_Box* box, const css_Value* v, int) {
  css_Style* s = box->style;
  if (IsKeyword(v, CSS_K_ITALIC) || IsKeyword(v, CSS_K_OBLIQUE)) {
    // Oblique has no face of its own and is shown as italic.
    SetFaceBit(s, CSS_FONT_ITALIC, true);
  } else if (IsKeyword(v, CSS_K_NORMAL)) {
    SetFaceBit(s, CSS_FONT_ITALIC, false);
  } else if (IsInherit(v)) {
    if (const css_Style* parent = ParentStyle(box)) SetFaceBit(s, CSS_FONT_ITALIC, parent->fontStyle & CSS_FONT_ITALIC);
  }
  SetFont(s);
}

void ResolveFont(dom_Node*, lo_Box* box, const css_Value* v, int) {
  css_Style* s = box->style;
  // The shorthand starts from a plain face and the normal size, so parts that are left out fall
  // back to normal instead of keeping earlier settings. A "larger" in it steps up from the normal
  // size.
  s->fontStyle = 0;
  s->fontSize = CSS_FONT_SIZE_NORMAL;
  for (; v; v = static_cast<const css_Value*>(v->next)) {
    if (IsBoldKeyword(v)) {
      SetFaceBit(s, CSS_FONT_BOLD, true);
    } else if (IsKeyword(v, CSS_K_ITALIC) || IsKeyword(v, CSS_K_OBLIQUE)) {
      SetFaceBit(s, CSS_FONT_ITALIC, true);
    } else {
      // Every remaining value is tried as a size. One that is no size, such as a family name,
      // changes nothing there.
      css_resolveFontSize(box, v);
    }
  }
  SetFont(s);
}

void ResolveFontSizeProperty(dom_Node*, lo_Box* box, const css_Value* v, int) { css_resolveFontSize(box, v); }

// Inherit is no colour to css_toColor, so it leaves the box's colour as it stands.
void ResolveColor(dom_Node*, lo_Box* box, const css_Value* v, int) { css_toColor(v, &box->style->color); }

void BackgroundColor(lo_Box* box, const css_Value* v) {
  css_Style* s = box->style;
  if (IsInherit(v)) {
    const css_Style* parent = ParentStyle(box);
    // bgSet tells a given colour from none at all, so it has to be copied together with the
    // colour.
    s->bgSet = parent ? parent->bgSet : 0;
    s->bgColor = parent ? parent->bgColor : 0;
  } else if (css_toColor(v, &s->bgColor)) {
    s->bgSet = 1;
  }
}

void BackgroundRepeat(lo_Box* box, const css_Value* v) {
  css_Style* s = box->style;
  if (IsInherit(v)) {
    const css_Style* parent = ParentStyle(box);
    // Without a styled parent, inherit means repeat, the CSS initial value.
    s->bgRepeat = parent ? parent->bgRepeat : uint8_t(CSS_REPEAT);
    return;
  }
  static const struct {
    int keyword;
    uint8_t repeat;
  } kRepeats[] = {{CSS_K_REPEAT, CSS_REPEAT},
                  {CSS_K_REPEAT_X, CSS_REPEAT_X},
                  {CSS_K_REPEAT_Y, CSS_REPEAT_Y},
                  {CSS_K_NO_REPEAT, CSS_NO_REPEAT}};
  for (const auto& r : kRepeats) {
    if (IsKeyword(v, r.keyword)) s->bgRepeat = r.repeat;
  }
}

// Background pictures: only a block box takes one. The URI's units are narrowed to bytes (the low byte
// of each) and the picture is requested for the box.
void BackgroundImage(lo_Box* box, const css_Value* v) {
  const css_Primitive* p = Prim(v);
  // Other box flows and empty addresses are ignored without a trace in the style.
  if (!box || box->flow != LO_FLOW_BLOCK || !p || p->type != CSS_T_URI || !p->text) return;
  size_t n = 0;
  while (p->text[n]) ++n;
  auto* bytes = static_cast<char*>(E_malloc(nullptr, n + 1));
  if (!bytes) return;
  for (size_t i = 0; i < n; ++i) bytes[i] = char(p->text[i] & 0xFF);
  bytes[n] = 0;
  lo_requestBackground(box, bytes);
  // The bytes are freed as soon as the request returns, so lo_requestBackground must not keep the
  // pointer.
  E_free(nullptr, bytes);
}

void ResolveBackgroundColor(dom_Node*, lo_Box* box, const css_Value* v, int) { BackgroundColor(box, v); }
void ResolveBackgroundRepeat(dom_Node*, lo_Box* box, const css_Value* v, int) { BackgroundRepeat(box, v); }
void ResolveBackgroundImage(dom_Node*, lo_Box* box, const css_Value* v, int) { BackgroundImage(box, v); }
// Stands for a property that is recognised but has no effect.
void ResolveNothing(dom_Node*, lo_Box*, const css_Value*, int) {}

void ResolveBackground(dom_Node*, lo_Box* box, const css_Value* v, int) {
  // Each value goes to its part by type, in any order. Parts that are not mentioned keep their
  // earlier settings, since nothing is reset first. Inherit covers colour and repeat but not the
  // picture.
  for (; v; v = static_cast<const css_Value*>(v->next)) {
    const css_Primitive* p = Prim(v);
    if (IsInherit(v)) {
      BackgroundColor(box, v);
      BackgroundRepeat(box, v);
    } else if (!p) {
      continue;
    } else if (p->type == CSS_T_URI) {
      BackgroundImage(box, v);
    } else if (p->type == CSS_T_RGB || p->type == CSS_T_COLOR_TEXT) {
      BackgroundColor(box, v);
    } else {
      // Whatever is left is tried as a repeat keyword; position words and the like match nothing
      // there.
      BackgroundRepeat(box, v);
    }
  }
}

void css_toSize(lo_Box* box, const css_Value* v, bool width) {
  // Width and height do not apply to plain inline boxes. Kinds other than LO_BOX_PLAIN pass
  // whatever their flow is.
  if (box->kind == LO_BOX_PLAIN && box->flow != LO_FLOW_BLOCK && box->flow != LO_FLOW_INLINE_BLOCK) return;
  css_Style* s = box->style;
  int32_t value = 0;
  bool percent = false;
  if (IsInherit(v)) {
    // Takes the parent box's current measure in pixels, not the width or height declared for it.
    value = box->parent ? (width ? box->parent->width : box->parent->height) : 0;
  } else if (const css_Primitive* p = Prim(v)) {
    if (p->type == CSS_T_NUMBER || p->type == CSS_T_PX || p->type == CSS_T_PERCENTAGE) {
      // A percentage is stored as it stands and marked in sizeUnits, not resolved here: 50% gives
      // the value 50 with CSS_WIDTH_PERCENT.
      value = Trunc(p->number);
      percent = p->type == CSS_T_PERCENTAGE;
    } else if (p->type == CSS_T_EM || p->type == CSS_T_EX) {
      value = FontRelative(p, box);
    } else if (!Absolute(p, &value)) {
      // Keywords come this way, so "auto" leaves an earlier size in force.
      return;
    }
  } else {
    return;
  }
  if (value < 0) return;
  // Capped after the negative test, so the stored size lies between 0 and LO_MAX_LENGTH.
  if (value > LO_MAX_LENGTH) value = LO_MAX_LENGTH;
  if (width) {
    s->width = value;
    // Width and height units share one word, so only the width bits are cleared and the height's
    // unit survives.
    s->sizeUnits = (s->sizeUnits & ~uint32_t(CSS_WIDTH_MASK)) | (percent ? CSS_WIDTH_PERCENT : CSS_WIDTH_PX);
  } else {
    s->height = value;
    s->sizeUnits = (s->sizeUnits & ~uint32_t(CSS_HEIGHT_MASK)) | (percent ? CSS_HEIGHT_PERCENT : CSS_HEIGHT_PX);
  }
}

void ResolveWidth(dom_Node*, lo_Box* box, const css_Value* v, int) { css_toSize(box, v, true); }
void ResolveHeight(dom_Node*, lo_Box* box, const css_Value* v, int) { css_toSize(box, v, false); }

// The member pointer lets top and left share one body. A value that css_toPixels refuses leaves
// the offset alone, and negative offsets are allowed.
void ResolveOffset(lo_Box* box, const css_Value* v, int16_t css_Style::*field) {
  const css_Style* parent = ParentStyle(box);
  int32_t px;
  if (css_toPixels(v, box, parent ? parent->*field : 0, &px)) box->style->*field = int16_t(px);
}
void ResolveTop(dom_Node*, lo_Box* box, const css_Value* v, int) { ResolveOffset(box, v, &css_Style::top); }
void ResolveLeft(dom_Node*, lo_Box* box, const css_Value* v, int) { ResolveOffset(box, v, &css_Style::left); }

// One keyword of a table into a byte field; inherit takes the parent's (0 without a parent).
struct KeywordMap {
  // One row of a keyword table: the keyword and the byte to store for it.
  int keyword;
  uint8_t value;
};
// N is deduced from the table, so rows can be added without a count to keep in step.
template <size_t N>
void MapKeyword(lo_Box* box, const css_Value* v, uint8_t css_Style::*field, const KeywordMap (&map)[N], bool inherit) {
  if (IsInherit(v)) {
    // With the flag off, inherit is ignored and the field keeps what it has. ResolveTextAlign uses
    // it that way.
    if (inherit) box->style->*field = ParentStyle(box) ? ParentStyle(box)->*field : 0;
    return;
  }
  // A keyword missing from the table leaves the field unchanged.
  for (const KeywordMap& m : map) {
    if (IsKeyword(v, m.keyword)) box->style->*field = m.value;
  }
}

void ResolvePosition(dom_Node*, lo_Box* box, const css_Value* v, int) {
  static const KeywordMap kMap[] = {{CSS_K_STATIC, CSS_POS_STATIC},
                                    {CSS_K_RELATIVE, CSS_POS_RELATIVE},
                                    {CSS_K_ABSOLUTE, CSS_POS_ABSOLUTE},
                                    {CSS_K_FIXED, CSS_POS_FIXED}};
  MapKeyword(box, v, &css_Style::position, kMap, true);
}

void ResolveTextAlign(dom_Node*, lo_Box* box, const css_Value* v, int) {
  // Justified text is set flush left, as there is no value for justification in this table.
  static const KeywordMap kMap[] = {{CSS_K_LEFT, CSS_ALIGN_LEFT},
                                    {CSS_K_JUSTIFY, CSS_ALIGN_LEFT},
                                    {CSS_K_CENTER, CSS_ALIGN_CENTER},
                                    {CSS_K_RIGHT, CSS_ALIGN_RIGHT}};
  MapKeyword(box, v, &css_Style::textAlign, kMap, false);
}

void ResolveVerticalAlign(dom_Node*, lo_Box* box, const css_Value* v, int) {
  static const KeywordMap kMap[] = {{CSS_K_BASELINE, CSS_VALIGN_BASELINE}, {CSS_K_SUB, CSS_VALIGN_SUB},
                                    {CSS_K_SUPER, CSS_VALIGN_SUPER},       {CSS_K_TOP, CSS_VALIGN_TOP},
                                    {CSS_K_TEXT_TOP, CSS_VALIGN_TEXT_TOP}, {CSS_K_MIDDLE, CSS_VALIGN_MIDDLE},
                                    {CSS_K_BOTTOM, CSS_VALIGN_BOTTOM},     {CSS_K_TEXT_BOTTOM, CSS_VALIGN_TEXT_BOTTOM}};
  MapKeyword(box, v, &css_Style::verticalAlign, kMap, true);
}

void ResolveVisibility(dom_Node*, lo_Box* box, const css_Value* v, int) {
  static const KeywordMap kMap[] = {{CSS_K_VISIBLE, CSS_VISIBLE}, {CSS_K_HIDDEN, CSS_HIDDEN}};
  MapKeyword(box, v, &css_Style::visibility, kMap, true);
}

void ResolveTextDecoration(dom_Node*, lo_Box* box, const css_Value* v, int) {
  css_Style* s = box->style;
  static const KeywordMap kBits[] = {{CSS_K_OVERLINE, CSS_DECO_OVERLINE},
                                     {CSS_K_UNDERLINE, CSS_DECO_UNDERLINE},
                                     {CSS_K_LINE_THROUGH, CSS_DECO_LINE_THROUGH},
                                     {CSS_K_BLINK, CSS_DECO_BLINK}};
  // Bits add up: "underline overline" sets both. They also add to bits from earlier declarations,
  // and only none or inherit replaces what was there.
  for (; v; v = static_cast<const css_Value*>(v->next)) {
    if (IsInherit(v)) {
      s->textDecoration = ParentStyle(box) ? ParentStyle(box)->textDecoration : 0;
    } else if (IsKeyword(v, CSS_K_NONE)) {
      s->textDecoration = 0;
    }
    for (const KeywordMap& b : kBits) {
      if (IsKeyword(v, b.keyword)) s->textDecoration = uint8_t(s->textDecoration | b.value);
    }
  }
}

// Resolvers over the four sides.
template <SideSetter Set>
void ResolveEdges(dom_Node*, lo_Box* box, const css_Value* v, int count) {
  // count picks the distribution row in css_setBoxEdges, so it must be the number of values in the
  // chain.
  css_setBoxEdges(box, v, count, Set);
}
// The setter and the side are template arguments, so each single-side property gets a plain
// function with the css_Resolver signature and needs no side passed at run time.
template <SideSetter Set, int Side>
void ResolveOneSide(dom_Node*, lo_Box* box, const css_Value* v, int) {
  Set(box, v, Side);
}
template <int Side>
void ResolveBorderSide(dom_Node*, lo_Box* box, const css_Value* v, int) {
  css_applyBorderSide(box, v, Side);
}
void ResolveBorder(dom_Node*, lo_Box* box, const css_Value* v, int) {
  // Each side walks the whole value chain by itself, so all four end up with the same border.
  for (int side : {CSS_SIDE_TOP, CSS_SIDE_RIGHT, CSS_SIDE_LEFT, CSS_SIDE_BOTTOM}) css_applyBorderSide(box, v, side);
}

// The one place that ties property codes to resolvers. A property without an entry gives NULL,
// which both cascade steps skip, so a new property needs a case here to have any effect.
css_Resolver ResolverOf(int property) {
  switch (property) {
    case CSS_P_BACKGROUND: return ResolveBackground;
    case CSS_P_BACKGROUND_ATTACHMENT: return ResolveNothing;
    case CSS_P_BACKGROUND_COLOR: return ResolveBackgroundColor;
    case CSS_P_BACKGROUND_IMAGE: return ResolveBackgroundImage;
    case CSS_P_BACKGROUND_REPEAT: return ResolveBackgroundRepeat;
    case CSS_P_BORDER: return ResolveBorder;
    case CSS_P_BORDER_TOP: return ResolveBorderSide<CSS_SIDE_TOP>;
    case CSS_P_BORDER_RIGHT: return ResolveBorderSide<CSS_SIDE_RIGHT>;
    case CSS_P_BORDER_BOTTOM: return ResolveBorderSide<CSS_SIDE_BOTTOM>;
    case CSS_P_BORDER_LEFT: return ResolveBorderSide<CSS_SIDE_LEFT>;
    case CSS_P_BORDER_COLOR: return ResolveEdges<SetBorderColor>;
    case CSS_P_BORDER_STYLE: return ResolveEdges<css_borderStyleCode>;
    case CSS_P_BORDER_WIDTH: return ResolveEdges<css_toBorderWidth>;
    case CSS_P_BORDER_TOP_COLOR: return ResolveOneSide<SetBorderColor, CSS_SIDE_TOP>;
    case CSS_P_BORDER_RIGHT_COLOR: return ResolveOneSide<SetBorderColor, CSS_SIDE_RIGHT>;
    case CSS_P_BORDER_BOTTOM_COLOR: return ResolveOneSide<SetBorderColor, CSS_SIDE_BOTTOM>;
    case CSS_P_BORDER_LEFT_COLOR: return ResolveOneSide<SetBorderColor, CSS_SIDE_LEFT>;
    case CSS_P_BORDER_TOP_STYLE: return ResolveOneSide<css_borderStyleCode, CSS_SIDE_TOP>;
    case CSS_P_BORDER_RIGHT_STYLE: return ResolveOneSide<css_borderStyleCode, CSS_SIDE_RIGHT>;
    case CSS_P_BORDER_BOTTOM_STYLE: return ResolveOneSide<css_borderStyleCode, CSS_SIDE_BOTTOM>;
    case CSS_P_BORDER_LEFT_STYLE: return ResolveOneSide<css_borderStyleCode, CSS_SIDE_LEFT>;
    case CSS_P_BORDER_TOP_WIDTH: return ResolveOneSide<css_toBorderWidth, CSS_SIDE_TOP>;
    case CSS_P_BORDER_RIGHT_WIDTH: return ResolveOneSide<css_toBorderWidth, CSS_SIDE_RIGHT>;
    case CSS_P_BORDER_BOTTOM_WIDTH: return ResolveOneSide<css_toBorderWidth, CSS_SIDE_BOTTOM>;
    case CSS_P_BORDER_LEFT_WIDTH: return ResolveOneSide<css_toBorderWidth, CSS_SIDE_LEFT>;
    case CSS_P_COLOR: return ResolveColor;
    case CSS_P_FONT: return ResolveFont;
    case CSS_P_FONT_SIZE: return ResolveFontSizeProperty;
    case CSS_P_FONT_STYLE: return ResolveFontStyle;
    case CSS_P_FONT_WEIGHT: return ResolveFontWeight;
    case CSS_P_HEIGHT: return ResolveHeight;
    case CSS_P_WIDTH: return ResolveWidth;
    case CSS_P_LEFT: return ResolveLeft;
    case CSS_P_TOP: return ResolveTop;
    // Marker offset is handled as if it were the margin shorthand.
    case CSS_P_MARGIN:
    case CSS_P_MARKER_OFFSET: return ResolveEdges<SetMargin>;
    case CSS_P_MARGIN_TOP: return ResolveOneSide<SetMargin, CSS_SIDE_TOP>;
    case CSS_P_MARGIN_RIGHT: return ResolveOneSide<SetMargin, CSS_SIDE_RIGHT>;
    case CSS_P_MARGIN_BOTTOM: return ResolveOneSide<SetMargin, CSS_SIDE_BOTTOM>;
    case CSS_P_MARGIN_LEFT: return ResolveOneSide<SetMargin, CSS_SIDE_LEFT>;
    case CSS_P_PADDING: return ResolveEdges<SetPadding>;
    case CSS_P_PADDING_TOP: return ResolveOneSide<SetPadding, CSS_SIDE_TOP>;
    case CSS_P_PADDING_RIGHT: return ResolveOneSide<SetPadding, CSS_SIDE_RIGHT>;
    case CSS_P_PADDING_BOTTOM: return ResolveOneSide<SetPadding, CSS_SIDE_BOTTOM>;
    case CSS_P_PADDING_LEFT: return ResolveOneSide<SetPadding, CSS_SIDE_LEFT>;
    case CSS_P_POSITION: return ResolvePosition;
    case CSS_P_TEXT_ALIGN: return ResolveTextAlign;
    case CSS_P_TEXT_DECORATION: return ResolveTextDecoration;
    case CSS_P_VERTICAL_ALIGN: return ResolveVerticalAlign;
    case CSS_P_VISIBILITY: return ResolveVisibility;
    default: return nullptr;
  }
}

// Carries the element and its box through the untyped context pointer of css_forEachDeclaration.
// It lives on the stack for the length of that call.
struct ApplyContext {
  dom_Node* element;
  lo_Box* box;
};

// Called once for each declaration that applies, in cascade order. Resolvers write straight into
// the box's style, so a later declaration overwrites an earlier one simply by coming later.
void ApplyDeclaration(void* context, css_Declaration* d) {
  auto* c = static_cast<ApplyContext*>(context);
  if (css_Resolver r = css_resolver(d->property)) r(c->element, c->box, static_cast<css_Value*>(d->first), d->count);
}

// Has no terminator; the dom_String built from it gives the length of 5.
uint16_t kStyleName[] = {'S', 'T', 'Y', 'L', 'E'};

}  // namespace

css_Resolver css_resolver(int property) { return ResolverOf(property); }

int css_fontIndexForHeight(int pixels) {
  // Goes from the largest size down and takes the first whose "A" is no taller than asked. If
  // indexes 3 and 4 were 14 and 18 high, a request for 16 would give 3. When even the smallest is
  // too tall the result is 0.
  for (int i = CSS_FONT_SIZES - 1; i >= 0; --i) {
    if (TextHeight(lo_styleFont(0, i), "A") <= pixels) return i;
  }
  return 0;
}

// Takes the width of borders without a style out of the box. For example, a box 100 wide with a
// left border width of 3 and style none becomes 97 wide.
void css_dropNoneBorders(lo_Box* box) {
  css_Style* s = box ? box->style : nullptr;
  if (!s) return;
  for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
    if (s->borderStyle[side] != CSS_BORDER_NONE) continue;
    if (side == CSS_SIDE_TOP || side == CSS_SIDE_BOTTOM) {
      box->height -= s->borderWidth[side];
    } else {
      box->width -= s->borderWidth[side];
    }
    // Zeroing makes the function repeatable: it runs after the sheets and again after the STYLE
    // attribute, and the second run must not subtract the same width twice.
    s->borderWidth[side] = 0;
  }
}

void css_applyStyleSheets(dom_Node* element, lo_Box* box) {
  if (!box || !box->style) return;
  OS_mutex_t mutex = ps_mutex;
  // Held from the lookup of the page's sheets to the end of the walk, so that other holders of
  // ps_mutex cannot change them in between. There may be no mutex, in which case nothing is
  // locked.
  if (mutex) OS_mutex_lock(mutex);
  lo_Box* document = lo_documentOf(box);
  // The sheets belong to the page, which is reached from the box through its document's frame
  // context. If any link is missing there are no sheets to apply.
  HST_Node* page = document && document->data ? lo_docData(document)->frameContext : nullptr;
  auto* sheets = static_cast<css_StyleSheet*>(page ? HST_getStyleSheets(page) : nullptr);
  if (sheets && sheets->kind == CSS_NODE_SHEET && element) {
    ApplyContext context{element, box};
    css_forEachDeclaration(sheets, element, ApplyDeclaration, &context);
  }
  // Runs even when there are no sheets, as the style may already hold border widths without a
  // style.
  css_dropNoneBorders(box);
  if (mutex) OS_mutex_unlock(mutex);
}

// Has to run after css_applyStyleSheets for the STYLE attribute to win, because the resolvers
// overwrite the fields and nothing here compares priorities.
void css_applyInlineStyle(dom_Node* element, lo_Box* box) {
  if (!element || !box || !box->style) return;
  const dom_String name{5, 5, kStyleName};
  const dom_String value = dom_getAttribute(element, &name);
  // A missing or empty attribute ends here, before css_dropNoneBorders runs.
  if (!value.length || !value.data) return;
  // A private copy: the attribute's own text stays as the document has it.
  auto* copy = static_cast<uint16_t*>(E_malloc(nullptr, 2 * size_t(value.length) + 2));
  if (!copy) return;
  for (uint32_t i = 0; i < value.length; ++i) copy[i] = value.data[i];
  // The attribute text is counted by length, while the parser stops at a zero unit.
  copy[value.length] = 0;
  css_Declaration* list = css_parseDeclarationList(copy);
  E_free(nullptr, copy);
  // Source order, so the last of two declarations for the same property counts.
  for (css_Declaration* d = list; d; d = static_cast<css_Declaration*>(d->next)) {
    if (css_Resolver r = css_resolver(d->property)) r(element, box, static_cast<css_Value*>(d->first), d->count);
  }
  css_dropNoneBorders(box);
  // Freed only after the last resolver has run, since the values they read belong to this list.
  css_freeDeclarationChain(list);
}
