// A browser started through the host interface over a fake page-loading task: the fake answers the
// core's start and terminate as the page loader does and logs every other request it receives; the
// test plays the other tasks by posting to "/tmp/mq_ui" itself.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/Core.h"
#include "browser/host/api/PspBrowser.h"
#include "browser/host/os/EMem.h"
#include "common/ThreadWait.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDialog.h"

namespace quj_test {

// One request the fake loader received, with its payload's bytes.
struct LoaderRequest {
  OS_mq_msg msg;
  std::vector<uint8_t> payload;
  std::string openURL;  // code 2: the open record's URL
};

class FakeLoader {
 public:
  static FakeLoader& get() {
    static FakeLoader loader;
    return loader;
  }

  static void* main(void*) {
    FakeLoader& self = get();
    const OS_mqd_t in = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
    const OS_mqd_t ui = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
    self.starts.fetch_add(1);
    for (;;) {
      OS_mq_msg msg;
      if (OS_mq_receive(in, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) break;
      // the start is answered at once, or when the test lets it go (holdStart)
      const bool start = msg.code == CORE_REQ_START && msg.source == MQ_UI && msg.payload;
      if ((start && !self.holdStart) || (msg.code == kReleaseStart && msg.source == MQ_UI)) {
        OS_mq_msg running{0, MQ_PS, 0, 0, CORE_UI_RUNNING, 0, 0, 0, p32<void>()};
        OS_mq_send(ui, &running, OS_MQ_MSG_SIZE, 0);
        continue;
      }
      if (start) continue;
      if (msg.code == CORE_REQ_TERMINATE && msg.source == MQ_UI) {
        self.terminates.fetch_add(1);
        OS_mq_msg ended{0, MQ_PS, 0, 0, CORE_UI_ENDED, 0, 0, 0, p32<void>()};
        OS_mq_send(ui, &ended, OS_MQ_MSG_SIZE, 0);
        break;
      }
      LoaderRequest r{msg, {}, {}};
      if (msg.payload && msg.length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(msg.payload.get());
        r.payload.assign(bytes, bytes + msg.length);
        if (msg.code == CORE_REQ_OPEN) {
          const auto* open = static_cast<const core_OpenRequest*>(msg.payload.get());
          if (open->url) r.openURL = open->url;
        }
      }
      if (msg.payload) E_free(nullptr, msg.payload.get());
      std::lock_guard<std::mutex> hold(self.lock);
      self.requests.push_back(std::move(r));
    }
    OS_mq_close(in);
    OS_mq_close(ui);
    OS_thread_exit(nullptr);
  }

  // Answers a start held by holdStart: the core runs from then on.
  static void releaseStart() {
    const OS_mqd_t in = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
    OS_mq_msg release{0, MQ_UI, 0, 0, kReleaseStart, 0, 0, 0, p32<void>()};
    OS_mq_send(in, &release, OS_MQ_MSG_SIZE, 0);
    OS_mq_close(in);
  }

  static int attachCookies(int keep, void*, int) {
    get().cookieKeeps.push_back(keep);
    return 0;
  }

  std::vector<LoaderRequest> take() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<LoaderRequest> out;
    out.swap(requests);
    return out;
  }
  size_t count() {
    std::lock_guard<std::mutex> hold(lock);
    return requests.size();
  }
  void reset() {
    std::lock_guard<std::mutex> hold(lock);
    requests.clear();
    cookieKeeps.clear();
    starts = 0;
    terminates = 0;
    holdStart = false;
  }

  std::mutex lock;
  std::vector<LoaderRequest> requests;
  std::vector<int> cookieKeeps;
  std::atomic<int> starts{0};
  std::atomic<int> terminates{0};
  std::atomic<bool> holdStart{false};               // the core's start waits for releaseStart
  static constexpr int kReleaseStart = 0x7F000001;  // a code of the test's own, never the core's
};

// Waits until the predicate holds; false, with a failure, when it never did.
inline bool WaitFor(const std::function<bool()>& done) {
  if (quj_test::WaitOnHost(done, std::chrono::microseconds(200))) return true;
  ADD_FAILURE() << "waited in vain";
  return false;
}

class BrowserHostTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 64, kHeight = 32;

  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    PlatformDialogReset();
    FakeLoader::get().reset();
    const core_LoaderImport import{FakeLoader::main, FakeLoader::attachCookies};
    core_setLoaderImport(&import);
    heap_ = PlatformHeapAlloc(kHeap, 16);
    work_ = PlatformHeapAlloc(0x10000, 16);
    pixels_.assign(size_t(kWidth) * kHeight, 0xFFFF);
    data_ = pspBrowserInitData{};
    data_.frameBuffer = pixels_.data();
    data_.bufferWidth = kWidth;
    data_.bufferHeight = kHeight;
    data_.viewWidth = kWidth;
    data_.viewHeight = kHeight;
    data_.workBlock = work_;
    data_.workSize = 0x10000;
    data_.heapBlock = heap_;
    data_.heapSize = kHeap;
    data_.cacheSize = 0x40000;
    data_.unitId = "ULJS00000";
    data_.flags = 0x27000000;
    data_.threadPriority = 65;
    data_.fontSize = 12;
    data_.downloadTypes[0] = "application/x-psp";
    data_.userAgentSuffix = " test";
    data_.framesetPage = "file://disc0:/PSP_GAME/USRDIR/data/browser/error_f.htm";
  }

  void TearDown() override {
    if (pspBrowserUpdate(nullptr) != PSPBROWSER_STATUS_NOT_RUNNING) {
      EXPECT_EQ(pspBrowserExit(), 0);
    }
    core_setLoaderImport(nullptr);
    PlatformHeapFree(work_);
    PlatformHeapFree(heap_);
  }

  // Starts the browser with a first page and waits until the core runs and the page was asked for;
  // the first picture is acknowledged and the loader's log emptied.
  void Start() {
    ASSERT_EQ(pspBrowserInit(&data_), 0);
    ASSERT_EQ(pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>("http://start.example/")), 0);
    std::vector<LoaderRequest> first = Requests(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].openURL, "http://start.example/");
    // The page loads (the loader reports its end), the first picture is taken, nothing is pending.
    PostUi(CORE_UI_DONE);
    // The view draws only on frames that get input: an idle pointer draws the first picture.
    static const view_Input idle{0, 0, 0};
    ASSERT_TRUE(WaitFor([] { return (pspBrowserUpdate(&idle) & PSPBROWSER_STATUS_BUSY) == 0; }));
    pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr);
    ASSERT_EQ(pspBrowserUpdate(nullptr) & PSPBROWSER_STATUS_CODE, 0u);
  }

  // Posts a task message to "/tmp/mq_ui" as a task would.
  static void PostUi(int code, int arg1 = 0, int arg3 = 0, int arg4 = 0, const void* payload = nullptr,
                     int length = 0) {
    void* copy = nullptr;
    if (payload && length > 0) {
      copy = E_malloc(nullptr, size_t(length));
      ASSERT_NE(copy, nullptr);
      memcpy(copy, payload, size_t(length));
    }
    const OS_mqd_t ui = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
    ASSERT_GE(ui, 0);
    OS_mq_msg msg{0, MQ_PS, arg1, 0, code, arg3, arg4, length, p32<void>(copy)};
    ASSERT_EQ(OS_mq_send(ui, &msg, OS_MQ_MSG_SIZE, 0), 0);
    OS_mq_close(ui);
  }

  // Frames until the status code is `code`; the last status word.
  static uint32_t UntilCode(int code, const view_Input* input = nullptr) {
    uint32_t status = 0;
    if (!WaitFor([&] {
          status = pspBrowserUpdate(input);
          return int(status & PSPBROWSER_STATUS_CODE) == code;
        })) {
      ADD_FAILURE() << "status " << std::hex << status << " never had code " << std::dec << code;
    }
    return status;
  }

  // Requests the loader received, once at least n have come.
  static std::vector<LoaderRequest> Requests(size_t n) {
    WaitFor([n] { return FakeLoader::get().count() >= n; });
    return FakeLoader::get().take();
  }

  static constexpr size_t kHeap = 4u << 20;
  void* heap_ = nullptr;
  void* work_ = nullptr;
  std::vector<uint16_t> pixels_;
  pspBrowserInitData data_{};
};

}  // namespace quj_test
