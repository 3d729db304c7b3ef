// Widget-tree scenes and page texts on the page view: the input (cut at its first NUL) is rendered as a
// scene of the picture tool, then drawn as text (one line, wrapped, as stars), measured, fitted and
// given to a length-limited input and a text area, with a small glyph set.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BrowserFuzzPool.h"
#include "browser/host/view/FormControl.h"
#include "browser/host/view/View.h"
#include "tools/viewpic/ViewPic.h"

namespace {

const viewpic::GlyphSet& Glyphs() {
  static viewpic::GlyphSet set = [] {
    viewpic::GlyphSet s;
    s.half.assign(95 * 9, 0x5A);
    s.full.assign(18, 0xA5);
    s.index[0].assign(0x100, 0);
    s.index[0][0x10] = 0xFFFF;
    s.ranges.push_back(pspBrowserFont{FNT_RANGE_HALF, 0x20, 0x7E, s.half.data(), nullptr});
    s.ranges.push_back(pspBrowserFont{FNT_RANGE_INDEXED, 0x3000, 0x30FF, s.full.data(), s.index[0].data()});
    return s;
  }();
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 12) || !fuzz::BrowserPoolReady()) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int used = fuzz::BrowserPoolUsed();
  // the scene's picture, kept between inputs: the render assigns every pixel, and a fresh half-megabyte
  // vector an input cost a mapping and its page faults
  static std::vector<uint32_t> pixels;
  std::string error;
  viewpic::RenderScene(text, Glyphs(), &pixels, &error);

  // one frame buffer for every input, cleared: a fresh 512 KiB block an input cost a third of the run
  static uint16_t buffer[512 * 512];
  std::memset(buffer, 0, sizeof buffer);
  const view_Display d{buffer, 512, 512, 512, 272, VIEW_POINTER, 12};
  if (view_init(&d) != 0) std::abort();
  for (const pspBrowserFont& r : Glyphs().ranges) fnt_addRange(&r);
  wgt_Node* root = wgt_create(nullptr);
  const fnt_Obj* font = fnt_getDefault();
  const int n = int(text.size());
  drw_resetTarget();
  drw_text(font, -3, 5, text.c_str(), 0x1F, n);
  drw_textWrapped(font, 2, -7, text.c_str(), 0x1F, 40, n, 272);
  drw_password(font, 500, 260, text.c_str(), 0x1F, n);
  int w = 0, h = 0;
  fnt_getTextExtent(font, text.c_str(), n, &w, &h);
  fctl_fitText(font, text.c_str(), n, 30, 10, &w);
  wgt_Node* input = wgt_createInput(root);
  wgt_inputSetMaxLength(input, 3);
  wgt_inputSetText(input, text.c_str());
  wgt_Node* area = wgt_createTextArea(root);
  wgt_setSize(area, 60, 30);
  wgt_textareaSetText(area, text.c_str());
  const view_Input in{1, 1, 0};
  view_update(&in);
  wgt_destroyAll();
  view_term();
  if (fuzz::BrowserPoolUsed() != used) std::abort();
  return 0;
}
