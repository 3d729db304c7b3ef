// viewpic: renders a widget tree of the browser's page view into its 512 x 272 picture, for golden
// pictures and for people. The glyphs come from the game's own bitmap font (the .hex font the font
// pages are drawn from), reduced to the browser's 12-pixel cells. A scene is a text, one widget a line:
//
//   mode key|pointer                      the view's input mode (pointer by default)
//   text X Y "..." [colour=RRGGBB] [wrap=W]   text on the page (a frame over the whole view)
//   button X Y "label" [focus] [pressed] [disabled]
//   checkbox X Y [checked] [focus]        radio X Y [checked] [focus] (radios of a scene share a group)
//   listbox X Y W H [multiple] [cursor=N] [select=N]... "item"...
//   dropdown X Y W H [selected=N] [open] "option"...
//   input X Y W H "text" [password] [max=N] [focus] [disabled]
//   textarea X Y W H "text" [readonly] [top=N]
//
// Texts are double-quoted, with \n for a line feed and \" for a quote; "#" starts a comment line.
// The browser's memory pool must be set up first (picdecode::PoolBlock does it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "browser/host/view/Draw.h"

namespace viewpic {

constexpr int kWidth = 512;
constexpr int kHeight = 272;
constexpr int kFontSize = 12;

// Glyph ranges of the game's font at the browser's cell size: the half-width ASCII characters and the
// full-width kana, CJK symbols, kanji and full-width forms (indexed).
struct GlyphSet {
  std::vector<uint8_t> half;
  std::vector<uint8_t> full;
  std::vector<uint16_t> index[3];
  std::vector<pspBrowserFont> ranges;
};
bool LoadGameGlyphs(const std::string& hexPath, GlyphSet* out, std::string* error);
// The font the sample disc's pages are drawn from (the build's configured path).
std::string GameFontPath();

// Renders a scene: the view is started over a 512 x 512 buffer, the glyph ranges registered, the
// widgets built and one frame drawn; the view is stopped again. pixels gets 512 x 272 pixels
// (0xAABBGGRR). False with a one-line error for a scene it cannot read.
bool RenderScene(const std::string& scene, const GlyphSet& glyphs, std::vector<uint32_t>* pixels, std::string* error);

// A 15-bit view pixel as 0xAABBGGRR (opaque).
uint32_t ToRgba(uint16_t pixel);

}  // namespace viewpic
