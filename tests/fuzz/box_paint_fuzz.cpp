// Page bytes built, laid out and painted: the first byte picks the rectangle of the document that is
// painted (its top row in steps of 16 pixels); the rest of the input is the page. Boxes of any style a
// page can give (huge or negative borders, margins and paddings, odd border styles) must paint without
// touching memory outside the off-screen image; every block goes back to the pool.
#include <cstdint>
#include <string>

#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoPaint.h"
#include "tests/fuzz/BoxPageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::OnBoxPage(data, size, [](lo_test::BoxPage& page, uint8_t first, const std::string& html) {
    lo_Box* d = page.Build(html);
    if (!d) return;
    lo_layoutDocument(d, 1);
    constexpr int kW = 480, kH = 272;
    const int top = first * 16;
    img_Obj* image = img_create(kW, kH);
    gc_Obj* gc = image ? gc_create(nullptr, image) : nullptr;
    if (gc) {
      lo_drawBoxes(gc, 0, top, kW, kH, d, 0, -top);
      gc_release(gc);
    }
    if (image) img_release(image);
  });
}
