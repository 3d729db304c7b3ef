// The browser's glyphs, made from the game's own font: the full-width pages "font1" to "font7" (16 x 16
// cells) and the half-width page "fontA" (8 x 16 cells) that the font layer keeps registered as
// textures. Each cell is reduced to the browser's cell of the configured font size (12: full-width
// 12 x 12, half-width 6 x 12), a pixel being ink when any texel it covers is, and handed over as seven
// glyph ranges: two half-width ranges in code order (U+0020-U+00FF and U+FF62-U+FF9F) and five
// full-width ranges reached through index tables (U+0391-U+0451, U+2010-U+266F, U+3000-U+30FF,
// U+4E00-U+9FAF, U+FF00-U+FFEF).
//
// ASCII and the yen sign come from the half-width page; the other half-width characters (Latin-1
// signs, half-width katakana) are the full-width glyph of the same or the matching character, narrowed.
// A code point the font lacks has no glyph (index 0xFFFF) or a blank half-width cell. The bitmaps live
// in this module until the next build, as long as the browser may draw them.
#pragma once

#include <cstdint>

#include "browser/host/view/Draw.h"

enum : int32_t {
  VORA_FONT_SIZE = 12,  // the browser's font size: full-width cells of 12 x 12 pixels
  VORA_FONT_RANGES = 7,
};

// Ink of a texel of a font page (0-6 full-width, 7 half-width; texel coordinates in the page).
using voraFontInkFunc = bool (*)(int32_t page, int32_t x, int32_t y);

// Builds the seven ranges from the pages that `ink` reads and returns them (kept until the next build).
const pspBrowserFont* voraBuildBrowserFonts(voraFontInkFunc ink);
// Ink of a texel of the font layer's registered pages (no ink when a page is missing or unreadable).
bool voraFontPageInk(int32_t page, int32_t x, int32_t y);
// Builds the ranges from the font layer's pages and registers them with the running browser.
void voraAddBrowserFonts();
