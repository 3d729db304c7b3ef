// The whole browser started and stopped through the host interface: the core, the page-loading task,
// the layout task with the script task, and the I/O manager.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/api/PspBrowser.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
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

}  // namespace
