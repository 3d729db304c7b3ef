// The whole browser over one page: the bytes are served as a file page or by a loopback server of the
// target's own as a raw HTTP response, a body with a length or a chunked body, and go through the
// page-loading task, HTML, DOM, style sheets, layout, painting and the page's scripts on the browser's
// own threads over a virtual clock, the host answering every dialog. The first byte asks for more: every
// request served the bytes (redirects, navigations, submissions, pictures, frames), a script navigation
// or submission, pointer clicks and keys once the page is done, a small pool (its out-of-memory paths)
// and a stop while the page loads. The host stops the browser at the latest after a second restart
// from out of memory or a few seconds of its own time. A fresh pool per input; every block is back in
// it once the browser has stopped.
//
// Input: flags (kFlag*), a byte for the places of the clicks and the chunk size, a byte for the keys,
// then the page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/PspBrowser.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformHostFiles.h"
#include "platform/PlatformKernel.h"

namespace {

// The first byte.
constexpr uint8_t kWayMask = 0x03;  // how the page is served: kWay*
constexpr uint8_t kFlagEveryRequest = 0x04;
constexpr uint8_t kFlagClicks = 0x08;  // pointer mode, and clicks once the page is done
constexpr uint8_t kFlagKeys = 0x10;
constexpr uint8_t kFlagSmallPool = 0x20;
constexpr uint8_t kFlagStopEarly = 0x40;
constexpr uint8_t kFlagScriptNavigation = 0x80;

enum Way : int { kWayFile = 0, kWayRaw = 1, kWayLength = 2, kWayChunked = 3 };

constexpr size_t kMaxPage = 1u << 16;
constexpr int kPoolBytes = 4 << 20;
constexpr int kSmallPoolBytes = 1 << 20;
constexpr int kCookieBytes = 0x10000;
constexpr int kViewWidth = 480, kViewHeight = 272;
constexpr SceUInt kFrameUs = 16667;
constexpr int kLoadFrames = 600;  // at most 10 virtual seconds for the page to be done
// Out of memory: the host restarts the browser and goes on when the second byte has kPlaceRestart set
// (until kRestarts restarts), else it stops the browser at once, whose pool then shows the blocks the
// failing task left.
constexpr uint8_t kPlaceRestart = 0x40;
constexpr int kRestarts = 2;
constexpr auto kInputLimit = std::chrono::seconds(8);  // host time before the host stops the browser
constexpr int kIdleFrames = 3;                         // frames without the busy bit that say it is done
constexpr int kAfterFrames = 90;                       // the page's timers run meanwhile
constexpr int kStepFrames = 120;                       // at most, after each step of the host

// The loopback server: one connection at a time, one request a connection. The page's request (the
// first of an input) is answered with the input as the way says; later ones with the same answer when
// every request is served, else with an empty 404.
class PageServer {
 public:
  bool Start() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      return false;
    }
    port_ = ntohs(a.sin_port);
    std::thread([this] { Run(); }).detach();
    return true;
  }
  int port() const { return port_; }

  void Serve(const std::string& bytes, int way, bool everyRequest, int chunk) {
    std::lock_guard<std::mutex> hold(lock_);
    bytes_ = bytes;
    way_ = way;
    everyRequest_ = everyRequest;
    chunk_ = chunk;
    served_ = 0;
  }

 private:
  void Run() {
    for (;;) {
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) continue;
      timeval limit{2, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      if (ReadRequest(c)) Send(c, Answer());
      close(c);
    }
  }

  // The head up to its blank line and a body of the length it names.
  static bool ReadRequest(int c) {
    std::string in;
    char buffer[4096];
    size_t end = std::string::npos;
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(c, buffer, sizeof buffer, 0);
      if (n <= 0 || in.size() > (1u << 20)) return false;
      in.append(buffer, size_t(n));
    }
    size_t length = 0;
    for (size_t at = 0; (at = in.find('\n', at)) != std::string::npos && at < end; ++at) {
      if (strncasecmp(in.c_str() + at + 1, "content-length:", 15) == 0)
        length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
    }
    size_t have = in.size() - end - 4;
    while (have < length && have < (1u << 20)) {
      const ssize_t n = recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      have += size_t(n);
    }
    return true;
  }

  std::string Answer() {
    std::lock_guard<std::mutex> hold(lock_);
    if (served_++ > 0 && !everyRequest_) return "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
    switch (way_) {
      case kWayLength: return head + "Content-Length: " + std::to_string(bytes_.size()) + "\r\n\r\n" + bytes_;
      case kWayChunked: {
        std::string out = head + "Transfer-Encoding: chunked\r\n\r\n";
        for (size_t at = 0; at < bytes_.size(); at += size_t(chunk_)) {
          const std::string piece = bytes_.substr(at, size_t(chunk_));
          char size[16];
          std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
          out += size + piece + "\r\n";
        }
        return out + "0\r\n\r\n";
      }
      default: return bytes_;  // the raw response, head and all
    }
  }

  static void Send(int c, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = send(c, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += size_t(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex lock_;
  std::string bytes_;
  int way_ = kWayRaw;
  bool everyRequest_ = false;
  int chunk_ = 1;
  int served_ = 0;
};

// The frame's time on the virtual clock. The clock moves only while every browser thread waits, so
// tasks that keep answering each other for ever (a click handler that clicks again) would hold a
// frame's delay for ever: a host thread of its own waits the frame out, and a frame that has not ended
// after kStallLimit of host time stalls the run, which then goes straight to the browser's stop (the
// delay ends once the browser's threads have).
class Ticker {
 public:
  static constexpr auto kStallLimit = std::chrono::seconds(2);

  Ticker() {
    std::thread([this] {
      for (;;) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return asked_ > done_; });
        hold.unlock();
        sceKernelDelayThread(kFrameUs);
        hold.lock();
        ++done_;
        changed_.notify_all();
      }
    }).detach();
  }

  // One frame's time; false when the frame stalled.
  bool Tick() {
    std::unique_lock<std::mutex> hold(lock_);
    ++asked_;
    changed_.notify_all();
    return changed_.wait_for(hold, kStallLimit, [this] { return done_ == asked_; });
  }
  // Waits for a stalled frame to end (after the browser's stop).
  bool Settle() {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, 10 * kStallLimit, [this] { return done_ == asked_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  uint64_t asked_ = 0, done_ = 0;
};

// What the target keeps for the whole run: the server, the blocks the browser is given, the folder of
// the file pages ("host0:").
struct Setting {
  PageServer server;
  Ticker ticker;
  // This input's frames are over, nothing more until the stop: a frame stalled, the browser ran out of
  // memory (for the last time), or kInputLimit of host time went by.
  bool ending = false;
  bool stalled = false;
  int restarts = 0;
  std::chrono::steady_clock::time_point started;
  bool serving = false;
  void* heap = nullptr;
  void* cookies = nullptr;
  std::vector<uint16_t> pixels;
  std::filesystem::path folder;
};

Setting& TheSetting() {
  static Setting* s = [] {
    auto* made = new Setting;
    made->serving = made->server.Start();
    made->heap = PlatformHeapAlloc(kPoolBytes, 16);
    made->cookies = PlatformHeapAlloc(kCookieBytes, 16);
    made->pixels.assign(size_t(512) * kViewHeight, 0);
    made->folder = std::filesystem::temp_directory_path() / ("quj_whole_page_" + std::to_string(getpid()));
    std::filesystem::create_directories(made->folder);
    PlatformHostFilesSetRoot("host0:", made->folder.string());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TheSetting().folder, ec);
    });
    ps_install(lo_main, iom_main);
    js_installTask();
    return made;
  }();
  return *s;
}

// The host's side of one frame: the frame, the answer to whatever the status asks, a frame's time.
// Nothing once the input's frames are over (the status then says busy).
uint32_t Frame(const view_Input& input, uint8_t answers) {
  Setting& s = TheSetting();
  if (s.ending) return PSPBROWSER_STATUS_BUSY;
  const uint32_t status = pspBrowserUpdate(&input);
  switch (int(status & PSPBROWSER_STATUS_CODE)) {
    case PSPBROWSER_EXEC_UPDATE: pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr); break;
    case PSPBROWSER_ALERT: pspBrowserSetState(PSPBROWSER_ALERT, nullptr); break;
    case PSPBROWSER_CONFIRM: {
      int answer = answers & 1;
      pspBrowserSetState(PSPBROWSER_CONFIRM, &answer);
      break;
    }
    case PSPBROWSER_PROMPT: {
      api_PromptAnswer answer{"island", answers & 2};
      pspBrowserSetState(PSPBROWSER_PROMPT, &answer);
      break;
    }
    case PSPBROWSER_PASSWORD: {
      api_PasswordAnswer answer{"user", "secret", answers & 4};
      pspBrowserSetState(PSPBROWSER_PASSWORD, &answer);
      break;
    }
    case PSPBROWSER_SSL_IN: pspBrowserSetState(PSPBROWSER_SSL_IN, nullptr); break;
    case PSPBROWSER_SSL_OUT: {
      int answer = 0;
      pspBrowserSetState(PSPBROWSER_SSL_OUT, &answer);
      break;
    }
    case PSPBROWSER_INPUT_REQUEST: pspBrowserSetState(PSPBROWSER_INPUT_REQUEST, const_cast<char*>("typed")); break;
    case PSPBROWSER_FATAL_ERROR:
      pspBrowserSetState(PSPBROWSER_FATAL_ERROR, nullptr);
      s.ending = !(answers & kPlaceRestart) || ++s.restarts >= kRestarts;
      break;
    case PSPBROWSER_SUBMIT_ERROR: pspBrowserSetState(PSPBROWSER_SUBMIT_ERROR, nullptr); break;
    case PSPBROWSER_EXEC_DOWNLOAD: pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOADING, nullptr); break;
    case PSPBROWSER_EXEC_DOWNLOAD_END: pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_END, nullptr); break;
    case PSPBROWSER_EXEC_DOWNLOAD_ERROR: pspBrowserSetState(PSPBROWSER_EXEC_DOWNLOAD_ERROR, nullptr); break;
    default: break;
  }
  s.stalled = !s.ticker.Tick();
  s.ending = s.ending || s.stalled || std::chrono::steady_clock::now() - s.started > kInputLimit;
  return status;
}

// Frames until the browser has been idle (neither busy nor asking) for a few frames, at most `limit`.
void UntilIdle(uint8_t answers, int limit) {
  const view_Input none{kViewWidth / 2, kViewHeight / 2, 0};
  int idle = 0;
  for (int i = 0; i < limit && idle < kIdleFrames && !TheSetting().ending; ++i) {
    const uint32_t status = Frame(none, answers);
    const bool quiet = !(status & PSPBROWSER_STATUS_BUSY) && (status & PSPBROWSER_STATUS_CODE) == PSPBROWSER_NONE;
    idle = quiet ? idle + 1 : 0;
  }
}

// Three clicks at places the byte spreads over the view: press and release, two frames each.
void Clicks(uint8_t places, uint8_t answers) {
  for (int i = 0; i < 3; ++i) {
    const int x = (places * (7 + 13 * i) + 31 * i) % kViewWidth;
    const int y = (places * (3 + 5 * i) + 17 * i) % kViewHeight;
    for (uint32_t buttons : {0u, uint32_t(VIEW_BTN_SELECT), 0u}) {
      Frame({x, y, buttons}, answers);
      Frame({x, y, buttons}, answers);
    }
  }
}

// Four keys, two bits each (down, right, select, cancel), each pressed for a frame and let go.
void Keys(uint8_t keys, uint8_t answers) {
  constexpr uint32_t kKeys[4] = {VIEW_BTN_DOWN, VIEW_BTN_RIGHT, VIEW_BTN_SELECT, VIEW_BTN_CANCEL};
  for (int i = 0; i < 4; ++i) {
    Frame({0, 0, kKeys[(keys >> (2 * i)) & 3]}, answers);
    Frame({0, 0, 0}, answers);
  }
}

void RunPage(const uint8_t* data, size_t size) {
  Setting& s = TheSetting();
  const uint8_t flags = data[0], places = data[1], keys = data[2];
  const std::string page(reinterpret_cast<const char*>(data) + 3, size - 3);
  const int way = flags & kWayMask;
  std::string url;
  if (way == kWayFile) {
    std::ofstream(s.folder / "page.html", std::ios::binary) << page;
    url = "file://host0:/page.html";
  } else {
    if (!s.serving) return;
    s.server.Serve(page, way, flags & kFlagEveryRequest, 1 + places % 61);
    url = "http://127.0.0.1:" + std::to_string(s.server.port()) + "/page.html";
  }

  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  pspBrowserInitData init{};
  init.frameBuffer = s.pixels.data();
  init.bufferWidth = 512;
  init.bufferHeight = kViewHeight;
  init.viewWidth = kViewWidth;
  init.viewHeight = kViewHeight;
  init.workBlock = s.cookies;
  init.workSize = kCookieBytes;
  init.heapBlock = s.heap;
  init.heapSize = (flags & kFlagSmallPool) ? kSmallPoolBytes : kPoolBytes;
  init.cacheSize = 0x10000;
  init.flags = PSPBROWSER_MODE_X | PSPBROWSER_MODE_Y | ((flags & kFlagClicks) ? PSPBROWSER_POINTER_MODE : 0);
  init.threadPriority = 65;
  init.fontSize = 12;
  init.downloadTypes[0] = "application/x-psp";
  s.ending = s.stalled = false;
  s.restarts = 0;
  s.started = std::chrono::steady_clock::now();
  if (pspBrowserInit(&init) != PSPBROWSER_OK) return;
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, url.data());
  if (flags & kFlagStopEarly) {
    // the stop comes while the page still loads
    UntilIdle(places, places % 8);
  } else {
    UntilIdle(places, kLoadFrames);
    if (flags & kFlagScriptNavigation) {
      static char kScript[] =
          "javascript:if (document.forms.length) document.forms[0].submit(); else location = 'next.html'";
      pspBrowserSetState(PSPBROWSER_CMD_OPEN, kScript);
      UntilIdle(places, kStepFrames);
    }
    if (flags & kFlagClicks) Clicks(places, places);
    if (flags & kFlagKeys) Keys(keys, places);
    if (flags & (kFlagClicks | kFlagKeys)) UntilIdle(places, kStepFrames);
    const view_Input none{0, 0, 0};
    for (int i = 0; i < kAfterFrames && !s.ending; ++i) Frame(none, places);
  }
  pspBrowserExit();
  if (s.stalled && !s.ticker.Settle()) {
    std::fprintf(stderr, "whole page: the clock never moved again after the browser stopped\n");
    std::abort();
  }
  s.ending = s.stalled = false;
}

// What the pool holds once the browser has stopped: only what a plain page leaves too (the view's
// fonts live as long as the pool), never blocks of the page's tasks. Counted in bytes and in blocks, so
// that a leftover of any size shows, and without the out-of-memory reserve, which shrinks at every
// failed allocation (the stop gives it back; a pool looked at while it lives still holds it).
struct PoolUse {
  int bytes = 0, blocks = 0;
};

PoolUse PoolLeft() {
  auto* pool = static_cast<E_Pool*>(TheSetting().heap);
  PoolUse use{pool->usedBytes, (pool->usedBytesWithHeaders - pool->usedBytes) / E_HEADER_SIZE};
  if (pool->reserve) {
    use.bytes -= E_blockPayload(pool, pool->reserve);
    use.blocks -= 1;
  }
  return use;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > kMaxPage) return 0;
  static const PoolUse plain = [] {
    const uint8_t page[] = {kWayFile, 0, 0, '<', 'p', '>', 'x'};
    RunPage(page, sizeof page);
    return PoolLeft();
  }();
  RunPage(data, size);
  const PoolUse left = PoolLeft();
  if (left.bytes > plain.bytes || left.blocks > plain.blocks) {
    std::fprintf(stderr, "whole page: %d bytes in %d blocks of the pool were never given back\n",
                 left.bytes - plain.bytes, left.blocks - plain.blocks);
    std::abort();
  }
  return 0;
}
