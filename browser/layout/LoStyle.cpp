// Initial style of a new box: inherited from its parent box, or the browser's defaults for a root.
#include "browser/layout/LoStyle.h"

#include <algorithm>
#include <cstring>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/view/ColValue.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoTask.h"

namespace {

constexpr int16_t kInitialBorderWidth = 2;

// Boxes that start from the browser's defaults rather than from their parent.
bool startsFresh(const lo_Box* box) {
  // The parent tests come first because lo_initStyle reads box->parent->style unchecked whenever
  // this returns false.
  return !box->parent || !box->parent->style || box->elementId == LO_EL_FRAME || box->elementId == LO_EL_FRAMESET;
}

uint32_t configuredBackground() {
  char* text = nullptr;
  // text stays null without a configuration, so a missing and an empty setting both end up as
  // white.
  if (core_config) config_getText(core_config, BGCOLOR, &text);
  return uint32_t(col_parse(text && *text ? text : "white"));
}

}  // namespace

const fnt_Obj* lo_styleFont(int face, int size) {
  // Only the combined index is checked, so size must already be within 0..6: face 3 with size 2
  // gives 23, but face 0 with size 7 would land on face 1, size 0.
  const int index = face * CSS_FONT_SIZES + size;
  if (!lo_state.setup || index < 0 || index >= CSS_FONT_COUNT) return nullptr;
  return static_cast<const fnt_Obj*>(lo_state.setup->fonts[index]);
}

int lo_fontIndex(int size) {
  const int setting = lo_state.setup ? lo_state.setup->fontSizeIndex : LO_FONT_SETTING_NORMAL;
  // Size 2 under setting 5 becomes 4; size 6 under setting 5 would be 8 and is held at 6.
  return std::clamp(size + setting - LO_FONT_SETTING_NORMAL, 0, CSS_FONT_SIZES - 1);
}

const fnt_Obj* lo_settingFont(int face, int size) { return lo_styleFont(face, lo_fontIndex(size)); }

void lo_setStyleFont(css_Style* style) {
  // Tested here because lo_fontIndex clamps and would turn a bad size into a valid font.
  if (style->fontSize < 0 || style->fontSize >= CSS_FONT_SIZES) return;
  style->font = lo_settingFont(style->fontStyle, style->fontSize);
}

void lo_initStyle(lo_Box* box) {
  css_Style* s = box->style;
  if (!s) return;
  // Fields not assigned below rely on this zero: no margins or padding, automatic sizes, static
  // position, baseline alignment.
  std::memset(s, 0, sizeof *s);
  for (int16_t& w : s->borderWidth) w = kInitialBorderWidth;
  if (startsFresh(box)) {
    s->bgColor = configuredBackground();
    s->color = uint32_t(col_parse("black"));
    s->linkColor = uint32_t(col_parse("blue"));
    s->visitedColor = uint32_t(col_parse("purple"));
    s->focusColor = uint32_t(col_parse("blue"));
    s->fontSize = CSS_FONT_SIZE_NORMAL;
    s->font = lo_settingFont(0, CSS_FONT_SIZE_NORMAL);
  } else {
    const css_Style* p = box->parent->style;
    s->bgColor = p->bgColor;
    s->linkColor = p->linkColor;
    s->visitedColor = p->visitedColor;
    s->focusColor = p->focusColor;
    s->textAlign = p->textAlign;
    s->noFocusColor = p->noFocusColor;
    s->visibility = p->visibility;
    if (box->elementId == LO_EL_TABLEWRAP) {
      // Face, decoration and white-space are not copied in this branch, so they keep their zero
      // values.
      const lo_Box* doc = lo_documentOf(box->parent);
      s->color = doc && doc->style ? doc->style->color : p->color;
      s->font = lo_settingFont(0, CSS_FONT_SIZE_NORMAL);
    } else {
      s->color = p->color;
      s->textDecoration = p->textDecoration;
      s->fontStyle = p->fontStyle;
      s->whiteSpace = p->whiteSpace;
      // Derived from the parent's unadjusted size, so the page text size setting is applied once,
      // not again at each nesting level.
      s->font = lo_settingFont(p->fontStyle, p->fontSize);
    }
    if (p->verticalAlign == CSS_VALIGN_SUB || p->verticalAlign == CSS_VALIGN_SUPER) s->verticalAlign = p->verticalAlign;
    s->fontSize = p->fontSize;
  }
  // Runs after both branches because it needs the final text colour.
  for (uint32_t& c : s->borderColor) c = s->color;
  if (s->fontSize < 0) s->fontSize = 0;
  if (s->fontSize >= CSS_FONT_SIZES) s->fontSize = CSS_FONT_SIZES - 1;
}
