// A page's picture as netquj shows it: the HTML file loaded into the whole browser (page loader, layout
// and script tasks) configured as the online task configures it (its 512-pixel frame buffer, the page
// drawn on the console's 480 x 272 screen, the game's own font reduced to the browser's 12-pixel
// cells), once the page has settled; and the picture of the whole page height, put together from the
// view scrolled down a screen at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace htmldump {

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 272;
constexpr int kMaxPageHeight = 16384;  // the whole-page picture is cut at this height
// The online task gives up on a page still loading after 1800 of its frames (30 s); so does the tool
// unless told another limit, pictures still on their way counting as loading.
constexpr int kDefaultLoadLimit = 30;  // seconds

struct PagePictures {
  std::vector<uint32_t> screen;  // kScreenWidth x kScreenHeight pixels, 0xAABBGGRR
  std::vector<uint32_t> page;    // kScreenWidth x pageHeight pixels
  int pageHeight = 0;
  bool cut = false;  // the page was taller than kMaxPageHeight
};

// Renders the HTML file (its pictures and style sheets are read beside it) with the glyphs drawn from
// `font`, the text of a bitmap font in the .hex form (the font of the game's font pages), once every
// picture of the page has arrived or failed. `wholePage` also makes the whole-page picture. False with
// a one-line error when the font is not one, the browser does not start or it gives up on the page
// (among others, a page still loading after `loadLimit` seconds).
bool RenderPage(const std::string& path, const std::string& font, bool wholePage, int loadLimit, PagePictures* out,
                std::string* error);

}  // namespace htmldump
