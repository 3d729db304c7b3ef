// The whole browser driven headless through the host interface with the pad alone, as a player without
// a pointer browses: the browser runs in key navigation, the pad's direction buttons move the focus over
// the links and a button of a page from the loopback server (with a picture it asks for), the screen shows the focused
// one (a link inverted, the button inside the checkered focus frame) and circle opens the focused link.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/api/PspBrowser.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "common/GoldenPicture.h"
#include "common/HttpTestServer.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"

namespace {

// The frame buffer is 512 wide as the console's; the browser draws its 480 x 272 view with a pitch of 480.
constexpr int kBufferWidth = 512, kW = 480, kH = 272;

class PadBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    ps_install(lo_main, iom_main);
    js_installTask();
    heap_ = PlatformHeapAlloc(4u << 20, 16);
    work_ = PlatformHeapAlloc(0x10000, 16);
    pixels_.assign(size_t(kBufferWidth) * kH, 0);
    pspBrowserInitData data{};
    data.frameBuffer = pixels_.data();
    data.bufferWidth = kBufferWidth;
    data.bufferHeight = kH;
    data.viewWidth = kW;
    data.viewHeight = kH;
    data.workBlock = work_;
    data.workSize = 0x10000;
    data.heapBlock = heap_;
    data.heapSize = 4u << 20;
    data.cacheSize = 0x40000;
    // Scrolling both ways, without the pointer: the pad's buttons are keys.
    data.flags = PSPBROWSER_MODE_X | PSPBROWSER_MODE_Y;
    data.threadPriority = 65;
    data.fontSize = 12;
    ASSERT_EQ(pspBrowserInit(&data), 0);
    // Half-width glyphs other than the blank are solid cells, so that text shows as blocks of its colour.
    glyphs_.assign(size_t(0x7E - 0x20 + 2) * 32, 0xFF);
    half_ = pspBrowserFont{FNT_RANGE_HALF, 0x21, 0x7E, glyphs_.data(), nullptr};
    ASSERT_EQ(pspBrowserAddFont(&half_), 0);
  }
  void TearDown() override {
    pspBrowserExit();
    core_setLoaderImport(nullptr);
    ps_setTaskEntries(nullptr, nullptr);
    lo_setScriptEntries(nullptr);
    PlatformHeapFree(work_);
    PlatformHeapFree(heap_);
  }

  // One frame of the host with the buttons held, every drawn picture acknowledged.
  static uint32_t Frame(uint32_t buttons) {
    const view_Input input{kW / 2, kH / 2, buttons};
    const uint32_t status = pspBrowserUpdate(&input);
    if ((status & PSPBROWSER_STATUS_CODE) == PSPBROWSER_EXEC_UPDATE)
      pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return status;
  }
  // Frames until the test holds; false when it never did.
  static bool Until(const std::function<bool(uint32_t)>& done, int limit = 20000) {
    for (int i = 0; i < limit; ++i)
      if (done(Frame(0))) return true;
    return false;
  }
  // The screen once it has stayed the same for 50 frames with the browser idle.
  std::vector<uint16_t> Settled() {
    std::vector<uint16_t> last;
    int same = 0;
    for (int i = 0; i < 20000 && same < 50; ++i) {
      const bool idle = (Frame(0) & PSPBROWSER_STATUS_BUSY) == 0;
      same = idle && pixels_ == last ? same + 1 : 0;
      last = pixels_;
    }
    return pixels_;
  }
  // A button pressed for a frame and let go; the screen after it changed and settled again.
  std::vector<uint16_t> Press(uint32_t button) {
    const std::vector<uint16_t> before = pixels_;
    Frame(button);
    Frame(0);
    Until([&](uint32_t) { return pixels_ != before; });
    return Settled();
  }
  std::vector<uint32_t> Screen() const { return quj_test::FromRgb15(pixels_.data(), pixels_.size()); }

  void* heap_ = nullptr;
  void* work_ = nullptr;
  std::vector<uint16_t> pixels_;
  std::vector<uint8_t> glyphs_;
  pspBrowserFont half_{};
};

// Down moves from the first link to the nearest of the row below, right to its neighbour, down again to
// the button under them, which shows the focus frame; every move changes the screen, and the screen
// with the framed button is the stored picture. Up goes back to the row of links, to the one above the
// button, and circle opens that link.
TEST_F(PadBrowseTest, ThePadMovesTheFocusOverTheLinksAndOpensOne) {
  quj_test::HttpTestServer& server = quj_test::HttpTestServer::Get();
  ASSERT_TRUE(server.ok()) << server.error();
  const std::string html =
      "<html><body bgcolor=#FFFFFF>"
      "<p><a href=/pad-first.html>first</a></p>"
      "<p><a href=/pad-left.html>left</a> and <a href=/pad-right.html>right</a></p>"
      "<p style=\"margin-left: 60px\"><button style=\"width: 60px; height: 24px\">push</button></p>"
      "<p><img src=\"/pad-missing.png?status=404\" alt=gone width=80 height=30></p>"
      "</body></html>";
  std::string url = server.Url("/pad-page.html?body=" + quj_test::Encoded(html) + "&h=Content-Type:text/html");
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, url.data()), 0);
  // The picture is asked for with the page as referrer (its own site); it is missing, so the broken mark
  // and the ALT text show.
  ASSERT_TRUE(Until([&](uint32_t) { return !server.Find("/pad-missing.png").empty(); }));
  const std::vector<quj_test::LoggedRequest> picture = server.Find("/pad-missing.png");
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].Header("Referer"), url);
  // The broken mark's grey frame at (3, 93) differs from the background once the failure is painted.
  ASSERT_TRUE(Until([&](uint32_t) { return pixels_[93 * kW + 3] != pixels_[260 * kW + 470]; }));
  const std::vector<uint16_t> page = Settled();

  const std::vector<uint16_t> left = Press(VIEW_BTN_DOWN);
  EXPECT_NE(left, page);
  const std::vector<uint16_t> right = Press(VIEW_BTN_RIGHT);
  EXPECT_NE(right, left);
  const std::vector<uint16_t> button = Press(VIEW_BTN_DOWN);
  EXPECT_NE(button, right);
  const std::vector<uint32_t> screen = Screen();
  quj_test::ExpectGoldenPicture(screen.data(), kW,
                                std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/pad-focus.png", "pad-focus");
  EXPECT_EQ(Press(VIEW_BTN_UP), right);

  // Circle (the select button) pressed and let go opens the focused link, and no other.
  Frame(VIEW_BTN_SELECT);
  Frame(0);
  EXPECT_TRUE(Until([&](uint32_t) { return !server.Find("/pad-right.html").empty(); }));
  for (const char* other : {"/pad-first.html", "/pad-left.html"}) EXPECT_TRUE(server.Find(other).empty()) << other;
}

}  // namespace
