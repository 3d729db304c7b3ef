// The whole browser started and stopped through the host interface: the core, the page-loading task,
// the layout task with the script task, and the I/O manager.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/api/PspBrowser.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "common/HttpTestServer.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"

namespace {

class BrowserStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    ps_install(lo_main, iom_main);
    js_installTask();
    heap_ = PlatformHeapAlloc(4u << 20, 16);
    work_ = PlatformHeapAlloc(0x10000, 16);
    pixels_.assign(512 * 512, 0);
    data_ = pspBrowserInitData{};
    data_.frameBuffer = pixels_.data();
    data_.bufferWidth = data_.bufferHeight = data_.viewWidth = 512;
    data_.viewHeight = 272;
    data_.workBlock = work_;
    data_.workSize = 0x10000;
    data_.heapBlock = heap_;
    data_.heapSize = 4u << 20;
    data_.cacheSize = 0x40000;
    data_.flags = 0x27000000;
    data_.threadPriority = 65;
    data_.fontSize = 12;
    data_.downloadTypes[0] = "application/x-psp";
  }
  void TearDown() override {
    core_setLoaderImport(nullptr);
    ps_setTaskEntries(nullptr, nullptr);
    lo_setScriptEntries(nullptr);
    PlatformHeapFree(work_);
    PlatformHeapFree(heap_);
  }

  // Runs the host's frames with the input until the test holds (acknowledging every drawn picture);
  // false when it never did.
  static bool Frames(const view_Input& input, const std::function<bool(uint32_t)>& done, int frames = 1,
                     int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      const uint32_t status = pspBrowserUpdate(&input);
      if ((status & PSPBROWSER_STATUS_CODE) == PSPBROWSER_EXEC_UPDATE)
        pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
      if (i + 1 >= frames && done(status)) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }
  // Starts the browser and shows a one-paragraph page of the test server until it has loaded.
  void StartWithAPlainPage() {
    ASSERT_EQ(pspBrowserInit(&data_), 0);
    std::string url = quj_test::HttpTestServer::Get().Url("/plain.html?body=" + quj_test::Encoded("<p>x") +
                                                          "&h=Content-Type:text/html");
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, url.data()), 0);
    ASSERT_TRUE(Frames(
        {0, 0, 0}, [](uint32_t status) { return (status & PSPBROWSER_STATUS_BUSY) == 0; }, 50));
  }
  // A pointer click: press and release of the select button at the point.
  static void Click(int x, int y) {
    auto any = [](uint32_t) { return true; };
    Frames({x, y, 0}, any, 2);
    Frames({x, y, VIEW_BTN_SELECT}, any, 2);
    Frames({x, y, 0}, any, 2);
  }

  void* heap_ = nullptr;
  void* work_ = nullptr;
  std::vector<uint16_t> pixels_;
  pspBrowserInitData data_{};
};

TEST_F(BrowserStartTest, StartsAndStopsEveryTaskTwice) {
  for (int round = 0; round < 2; ++round) {
    if (round == 1) data_.flags |= PSPBROWSER_KEEP_COOKIES;  // the block formatted in the first round
    ASSERT_EQ(pspBrowserInit(&data_), 0) << round;
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://example.com/")), 0);
    for (int i = 0; i < 5000 && (pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_BUSY) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_NOT_RUNNING);
    // Exit stops the tasks in order and waits for every thread before the pool goes.
    ASSERT_EQ(pspBrowserExit(), 0);
    EXPECT_EQ(core_record, nullptr);
    EXPECT_EQ(E_getPool(nullptr), nullptr);
    EXPECT_EQ(pspBrowserUpdate(nullptr), PSPBROWSER_STATUS_NOT_RUNNING);
  }
}

TEST_F(BrowserStartTest, StopRightAfterStart) {
  ASSERT_EQ(pspBrowserInit(&data_), 0);
  ASSERT_EQ(pspBrowserExit(), 0);
  ASSERT_EQ(pspBrowserInit(&data_), 0);
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_STOP, nullptr), 0);
  ASSERT_EQ(pspBrowserExit(), 0);
}

// A page shown and the browser stopped: the pool holds nothing but the view's fonts, which live as long
// as the pool. Every block of the tasks went back, the credential cache that the page loader and the
// layout task share among them too.
TEST_F(BrowserStartTest, APageShownAndTheBrowserStoppedLeaveOnlyTheFontsInThePool) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPlainPage());
  ASSERT_EQ(pspBrowserExit(), 0);
  const auto* pool = static_cast<const E_Pool*>(heap_);
  std::vector<int> others;  // the payload bytes of every block that is no font
  int fonts = 0;
  for (const E_Block* b = pool->used; b; b = b->link1.get()) {
    const auto* font = reinterpret_cast<const fnt_Obj*>(b + 1);
    const bool isFont = b->size == E_HEADER_SIZE + ((sizeof(fnt_Obj) + 7) & ~size_t(7)) &&
                        (font->kind == VIEW_REC_FONT || font->kind == VIEW_REC_NONE);
    if (isFont)
      ++fonts;
    else
      others.push_back(int(b->size) - E_HEADER_SIZE);
  }
  EXPECT_GE(fonts, CORE_FONT_COUNT);
  EXPECT_EQ(others, std::vector<int>{});
}

// A page that used up the pool, the out-of-memory reserve too, leaves nothing for the queued copy of the
// host's stop request: the core kept room for the stop from its start, so the request and the tasks'
// stop sequence still get through and the exit returns.
TEST_F(BrowserStartTest, ABrowserWhosePoolRanOutStillStops) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPlainPage());
  while (E_malloc(nullptr, 8) || E_getPool(nullptr)->reserve) {
  }
  std::promise<int> exited;
  std::future<int> result = exited.get_future();
  std::thread host([&exited] { exited.set_value(pspBrowserExit()); });
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    // the tasks still wait for the stop and use the pool: nothing after this can run safely
    std::fprintf(stderr, "pspBrowserExit never returned once the pool had run out\n");
    std::_Exit(1);
  }
  host.join();
  EXPECT_EQ(result.get(), 0);
  EXPECT_EQ(core_record, nullptr);
}

// A form filled and sent through the host alone, as netquj does it: a click on the text field asks the
// host for its text (status 16, with the field's IM number), the host's answer fills the field, a click
// on the submit button sends the form, and the host's event bridge confirms the submission: the server
// gets the typed text.
TEST_F(BrowserStartTest, AFormFilledAndSentThroughTheHostReachesTheServer) {
  quj_test::HttpTestServer& server = quj_test::HttpTestServer::Get();
  ASSERT_EQ(pspBrowserInit(&data_), 0);
  const std::string html =
      "<html><body style=\"margin: 0\"><form action=/host-sent.html method=post>"
      "<input name=t im=2 style=\"width: 200px; height: 30px\"><br>"
      "<input type=submit name=go value=Send style=\"width: 200px; height: 30px\"></form></body></html>";
  std::string url = server.Url("/host-form.html?body=" + quj_test::Encoded(html) + "&h=Content-Type:text/html");
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, url.data()), 0);
  auto idle = [](uint32_t status) { return (status & PSPBROWSER_STATUS_BUSY) == 0; };
  ASSERT_TRUE(Frames({300, 200, 0}, idle, 50));
  // The page may still be laid out after its load ends: the click goes again until the host is asked.
  auto asked = [](uint32_t status) { return (status & PSPBROWSER_STATUS_CODE) == PSPBROWSER_INPUT_REQUEST; };
  bool wasAsked = false;
  for (int tries = 0; tries < 10 && !wasAsked; ++tries) {
    Click(100, 15);
    wasAsked = Frames({100, 15, 0}, asked, 1, 2000);
  }
  ASSERT_TRUE(wasAsked);
  char field[64] = {};
  api_TextQuery q;
  q.buffer = field;
  q.size = sizeof field;
  ASSERT_EQ(pspBrowserGetState(PSPBROWSER_INPUT_REQUEST, &q), 0);
  EXPECT_EQ(q.first, 2);
  EXPECT_STREQ(field, "");
  ASSERT_EQ(pspBrowserSetState(PSPBROWSER_INPUT_REQUEST, const_cast<char*>("island")), 0);

  Click(100, 50);
  ASSERT_TRUE(Frames({300, 200, 0}, [&server](uint32_t) { return !server.Find("/host-sent.html").empty(); }));
  const std::vector<quj_test::LoggedRequest> sent = server.Find("/host-sent.html");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "t=island&go=Send");
  ASSERT_EQ(pspBrowserExit(), 0);
}

}  // namespace
