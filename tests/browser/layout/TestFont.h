// A fixed-metric font for layout tests: every half-width character 8 pixels wide, every full-width one
// 16, every line 16 high, for all 28 faces and sizes, so that geometry can be worked out by hand. It
// fills the layout task's setup record (made when missing) and gives it back afterwards.
#pragma once

#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"

namespace lo_test {

constexpr int kHalfWidth = 8;
constexpr int kFullWidth = 16;
constexpr int kLineHeight = 16;

class FixedFont {
 public:
  FixedFont() {
    if (!lo_state.setup) {
      lo_state.setup = static_cast<lo_Setup*>(E_calloc(nullptr, sizeof(lo_Setup)));
      ownSetup_ = true;
    }
    fnt_setMetrics(0, kFullWidth, kHalfWidth, kLineHeight);
    // Latin-1 is half width, everything above it full width (no glyphs: only the metrics count).
    const pspBrowserFont half{FNT_RANGE_HALF, 0x20, 0xFF, nullptr, nullptr};
    const pspBrowserFont full{FNT_RANGE_FULL, 0x100, 0xFFFF, nullptr, nullptr};
    fnt_addRange(&half);
    fnt_addRange(&full);
    lo_Setup* s = lo_state.setup;
    for (int i = 0; s && i < CSS_FONT_COUNT; ++i)
      s->fonts[i] = fnt_create(nullptr, i % CSS_FONT_SIZES, i / CSS_FONT_SIZES);
    if (!s) return;
    s->fontSizeIndex = LO_FONT_SETTING_NORMAL;
    s->emWidth = kHalfWidth;
    s->viewWidth = 480;
    s->viewHeight = 272;
  }
  ~FixedFont() {
    lo_Setup* s = lo_state.setup;
    if (!s) return;
    for (void*& f : s->fonts) {
      if (f) E_hostFree(f);
      f = nullptr;
    }
    if (ownSetup_) {
      E_free(nullptr, s);
      lo_state.setup = nullptr;
    }
  }
  FixedFont(const FixedFont&) = delete;
  FixedFont& operator=(const FixedFont&) = delete;

 private:
  bool ownSetup_ = false;
};

}  // namespace lo_test
