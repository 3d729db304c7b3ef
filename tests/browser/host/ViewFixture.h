// A started page view for tests: a pool, a 512 x 512 buffer with a 512 x 272 view, font size 12, a
// root page widget with a recording hook, and a small glyph font: half-width ASCII cells that are
// solid blocks, and a full-width kind-16 range over U+3040-U+30FF whose U+30FF has no glyph.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "browser/host/view/View.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace quj_test {

struct HookRecord {
  int code;
  wgt_Node* target;
  int a, b, button;
};

class ViewTest : public BrowserPoolTest {
 protected:
  static constexpr int kW = 512, kH = 272;

  void SetUp() override {
    BrowserPoolTest::SetUp();
    Start(VIEW_POINTER | VIEW_SCROLL_X | VIEW_SCROLL_Y | VIEW_KEY_REPEAT);
  }
  void TearDown() override { Stop(); }

  void Start(uint32_t flags) {
    pixels_.assign(size_t(kW) * 512, 0x1234);
    const view_Display d{pixels_.data(), kW, 512, kW, kH, flags, 12};
    ASSERT_EQ(view_init(&d), 0);
    half_.assign(95 * 9, 0xFF);  // every half-width cell solid
    full_.assign(2 * 18, 0);
    full_[0] = 0x80;        // glyph 0: the top-left pixel
    full_[18 + 17] = 0x01;  // glyph 1: the bottom-right pixel
    index_.assign(0x30FF - 0x3040 + 1, 0);
    index_[1] = 1;
    index_.back() = 0xFFFF;
    const pspBrowserFont ranges[2] = {{FNT_RANGE_HALF, 0x20, 0x7E, half_.data(), nullptr},
                                      {FNT_RANGE_INDEXED, 0x3040, 0x30FF, full_.data(), index_.data()}};
    for (const pspBrowserFont& r : ranges) ASSERT_EQ(fnt_addRange(&r), 1);
    root_ = wgt_create(nullptr);
    ASSERT_NE(root_, nullptr);
    wgt_setSize(root_, kW, kH);
    records().clear();
    ASSERT_EQ(wgt_systemInit(root_, Record), 0);
    wgt_setFocus(root_, 1);
    started_ = true;
  }
  void Stop() {
    if (!started_) return;
    wgt_destroyAll();
    wgt_systemTerm();
    view_term();
    started_ = false;
  }

  static std::vector<HookRecord>& records() {
    static std::vector<HookRecord> r;
    return r;
  }
  static int Record(wgt_Node*, view_Event* e) {
    records().push_back({e->code, e->target, e->a, e->b, e->button});
    return 0;
  }
  // Codes the hook saw (key events as 1000 + key code).
  static std::vector<int> Codes() {
    std::vector<int> out;
    for (const HookRecord& r : records()) out.push_back(r.code == VIEW_EV_KEY ? 1000 + r.a : r.code);
    return out;
  }

  // One frame with the pointer at x, y and the buttons; the picture is acknowledged.
  int Frame(int x, int y, uint32_t buttons) {
    const view_Input in{x, y, buttons};
    const int r = view_update(&in);
    view_framePresented();
    return r;
  }

 public:
  uint16_t Px(int x, int y) const { return pixels_[size_t(y) * kW + size_t(x)]; }

 protected:
  std::vector<uint16_t> pixels_;
  std::vector<uint8_t> half_, full_;
  std::vector<uint16_t> index_;
  wgt_Node* root_ = nullptr;
  bool started_ = false;
};

}  // namespace quj_test
