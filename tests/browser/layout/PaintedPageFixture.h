// Layout tests on the screen: a started view of 480 x 272 with solid glyph cells for the half-width
// characters, the layout task's record with its data lock, and a page built, laid out and given its
// widgets as the layout task does after a document arrives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/layout/css/CssParser.h"
#include "browser/layout/css/CssStyle.h"
#include "browser/loader/html/HtmlParser.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/BoxPageFixture.h"
#include "tests/common/GoldenPicture.h"

namespace lo_test {

constexpr int kW = 480, kH = 272;

class PaintedPageTest : public BoxPageTest {
 protected:
  void SetUp() override {
    BoxPageTest::SetUp();
    // STYLE elements give the page its sheet; the sheet goes with the page's history node.
    html_imports.parseStyleText = css_parseStyleText;
    HST_setStyleSheetRelease(css_releasePageSheets);
    pixels_.assign(size_t(kW) * kH, 0x1234);
    const view_Display d{pixels_.data(), kW, kH, kW, kH, VIEW_POINTER | VIEW_SCROLL_X | VIEW_SCROLL_Y, 16};
    ASSERT_EQ(view_init(&d), 0);
    // Solid 8 x 16 cells for the half-width characters, so that text shows where it is drawn.
    glyphs_.assign(size_t(0x7E - 0x20 + 1) * 16, 0xFF);
    const pspBrowserFont half{FNT_RANGE_HALF, 0x21, 0x7E, glyphs_.data() + 16, nullptr};
    fnt_addRange(&half);
    root_ = wgt_create(nullptr);
    ASSERT_NE(root_, nullptr);
    wgt_setSize(root_, kW, kH);
    ASSERT_EQ(wgt_systemInit(root_, [](wgt_Node*, view_Event*) { return 0; }), 0);
    lo_state.setup->topWidget = root_;
    lo_setControlAccess();
    lo_task = static_cast<lo_TaskRecord*>(E_calloc(nullptr, sizeof(lo_TaskRecord)));
    ASSERT_NE(lo_task, nullptr);
    lo_task->dataLock = OS_mutex_create();
    ASSERT_EQ(OS_mutex_init(lo_task->dataLock, nullptr), 0);
  }
  void TearDown() override {
    BoxPageTest::TearDown();
    html_imports = {};
    HST_setStyleSheetRelease(nullptr);
    wgt_destroyAll();
    wgt_systemTerm();
    view_term();
    OS_mutex_delete(lo_task->dataLock);
    E_free(nullptr, lo_task);
    lo_task = nullptr;
  }

  // The page built, laid out and given its widgets, as the layout task does after a document arrives.
  lo_Box* Show(const std::string& html) { return LayOutAndPaint(Build(html)); }
  lo_Box* LayOutAndPaint(lo_Box* d) {
    if (!d) return nullptr;
    lo_beginChange();
    lo_layoutDocument(d, 1);
    EXPECT_EQ(lo_paintDocument(d), LO_WIDGET_OK);
    lo_endChange();
    return d;
  }
  int Frame() {
    const view_Input in{0, 0, 0};
    const int r = view_update(&in);
    view_framePresented();
    return r;
  }
  uint16_t Px(int x, int y) const { return pixels_[size_t(y) * kW + size_t(x)] & 0x7FFF; }
  std::vector<uint32_t> Picture() const {
    std::vector<uint32_t> out(pixels_.size());
    auto c8 = [](int c5) { return uint32_t(c5 << 3 | c5 >> 2); };
    for (size_t i = 0; i < out.size(); ++i) {
      const uint16_t p = pixels_[i];
      out[i] = 0xFF000000 | c8(p & 31) | c8(p >> 5 & 31) << 8 | c8(p >> 10 & 31) << 16;
    }
    return out;
  }
  // The screen against the golden picture tests/browser/layout/pages/<name>.png.
  void ExpectScreen(const std::string& name) const {
    const std::vector<uint32_t> picture = Picture();
    quj_test::ExpectGoldenPicture(picture.data(), kW,
                                  std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/" + name + ".png", name);
  }
  static wgt_Node* Widget(lo_Box* b) { return static_cast<wgt_Node*>(b->widget); }

  std::vector<uint16_t> pixels_;
  std::vector<uint8_t> glyphs_;
  wgt_Node* root_ = nullptr;
};

}  // namespace lo_test
