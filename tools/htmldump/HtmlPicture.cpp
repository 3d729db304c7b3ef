// The page pictures: the browser started over a host folder holding the page, driven a frame at a time
// as the online task drives it (every picture taken, the page's dialogs answered as the task answers
// them) until it has settled with every picture of the page arrived or failed, and its frame buffer
// read. A page the browser gives up on, as the online task sees it, has no picture.
#include "tools/htmldump/HtmlPicture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "browser/host/api/PspBrowser.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "game/online/voraFont.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformHostFiles.h"
#include "tools/fontpages/FontPages.h"

namespace htmldump {

namespace {

constexpr int kBuffer = 512;  // the frame buffer's lines and their pixels, as netquj's textures
constexpr int kHeapSize = 0x400000, kWorkSize = 0x10000;
constexpr int kSettledFrames = 100;  // frames without a new picture, the browser idle
constexpr int kFrameLimit = 20000;   // frames of a run that load nothing: a page that never settles has no picture
constexpr uint32_t kFlags = 0x27000000;

// The game's font pages, drawn from the bitmap font as the sample disc's are.
fontpages::Pages gPages;

bool PageInk(int32_t page, int32_t x, int32_t y) {
  const picwrite::Picture* p = page == 7 ? &gPages.half : page >= 0 && page < 7 ? &gPages.full[size_t(page)] : nullptr;
  if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height) return false;
  return p->rgba[(size_t(y) * size_t(p->width) + size_t(x)) * 4 + 3] >= 0x80;
}

uint32_t ToRgba(uint16_t p) {
  const uint32_t r = p & 31, g = (p >> 5) & 31, b = (p >> 10) & 31;
  return 0xFF000000u | (((b << 3) | (b >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((r << 3) | (r >> 2));
}

// The browser's answers to what a page asks of its host, as the online task gives them (no dialog of
// its own is shown): alerts acknowledged, confirms and the secure-site notices accepted, prompts, text
// input and downloads declined.
void Answer(int code) {
  switch (code) {
    case PSPBROWSER_EXEC_UPDATE: pspBrowserSetState(PSPBROWSER_EXEC_UPDATE, nullptr); break;
    case PSPBROWSER_ALERT: pspBrowserSetState(PSPBROWSER_ALERT, nullptr); break;
    case PSPBROWSER_CONFIRM:
    case PSPBROWSER_SSL_OUT: {
      int yes = 0;
      pspBrowserSetState(code, &yes);
      break;
    }
    case PSPBROWSER_SSL_IN: pspBrowserSetState(PSPBROWSER_SSL_IN, nullptr); break;
    case PSPBROWSER_PROMPT: {
      api_PromptAnswer no{nullptr, 1};
      pspBrowserSetState(PSPBROWSER_PROMPT, &no);
      break;
    }
    case PSPBROWSER_PASSWORD: {
      api_PasswordAnswer no{};
      no.cancel = 1;
      pspBrowserSetState(PSPBROWSER_PASSWORD, &no);
      break;
    }
    case PSPBROWSER_INPUT_REQUEST: pspBrowserSetState(PSPBROWSER_INPUT_REQUEST, nullptr); break;
    default: break;
  }
}

// Why the page's load ended in an error, as the online task tells the error it shows.
std::string ReadError() {
  int detail = 0;
  pspBrowserGetState(PSPBROWSER_READ_ERROR, &detail);
  if (detail >= PSPBROWSER_READ_ERROR_STATUS && detail <= PSPBROWSER_READ_ERROR_STATUS_LAST)
    return "the page could not be loaded: the server answered with status " +
           std::to_string(400 + detail - PSPBROWSER_READ_ERROR_STATUS);
  if (detail >= PSPBROWSER_READ_ERROR_CERT && detail <= PSPBROWSER_READ_ERROR_CERT_LAST)
    return "the page could not be loaded: the server's certificate was refused";
  return "the page could not be loaded (a communication error)";
}

int gFrames = 0;  // frames of the run so far that loaded nothing

// Frames (with the pointer resting in the screen's bottom right corner) until the browser is idle, no
// picture of the page is awaited and it has drawn no new picture for a while. False with the reason
// when the browser gives up on the page: it runs out of memory, the page's load ends in an error, the
// page is still loading after `loadLimit` seconds, or it never settles.
bool Settle(int loadLimit, std::string* why) {
  static const view_Input rest{kScreenWidth - 1, kScreenHeight - 1, 0};
  int quiet = 0;
  auto loadingSince = std::chrono::steady_clock::now();
  bool loading = false;
  while (quiet < kSettledFrames) {
    const uint32_t status = pspBrowserUpdate(&rest);
    const int code = int(status & PSPBROWSER_STATUS_CODE);
    if (code == PSPBROWSER_FATAL_ERROR) {
      pspBrowserSetState(PSPBROWSER_FATAL_ERROR, nullptr);
      *why = "the browser ran out of memory on the page";
      return false;
    }
    if (code == PSPBROWSER_READ_ERROR) {
      *why = ReadError();
      return false;
    }
    Answer(code);
    const bool wasLoading = loading;
    loading = (status & PSPBROWSER_STATUS_BUSY) || lo_picturesAwaited() > 0;
    if (loading && !wasLoading) loadingSince = std::chrono::steady_clock::now();
    if (loading && std::chrono::steady_clock::now() - loadingSince > std::chrono::seconds(loadLimit)) {
      *why = "the page was still loading after " + std::to_string(loadLimit) + " s";
      return false;
    }
    if (!loading && ++gFrames > kFrameLimit) {
      *why = "the page did not settle within " + std::to_string(kFrameLimit) + " frames";
      return false;
    }
    // Quiet: nothing to load or show, and every task waiting for a message (a page's load handler, for
    // one, has run).
    quiet = loading || code != PSPBROWSER_NONE || OS_mq_pendingWork() > 0 ? 0 : quiet + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The whole page: the view scrolled down a screen at a time, each screen's lines copied.
bool WholePage(const std::vector<uint16_t>& buffer, int loadLimit, PagePictures* out, std::string* why) {
  const view_Inspect v = view_inspect();
  const int height = v.mainFrame ? std::max(v.mainFrame->contentH, kScreenHeight) : kScreenHeight;
  out->cut = height > kMaxPageHeight;
  out->pageHeight = std::min(height, kMaxPageHeight);
  out->page.assign(size_t(kScreenWidth) * size_t(out->pageHeight), 0);
  for (int top = 0; top < out->pageHeight; top += kScreenHeight) {
    int to[2] = {0, top};
    pspBrowserSetState(PSPBROWSER_CMD_SCROLL, to);
    if (!Settle(loadLimit, why)) return false;
    int at[4] = {0, 0, 0, 0};
    pspBrowserGetState(PSPBROWSER_QUERY_GEOMETRY, at);
    for (int row = top; row < std::min(top + kScreenHeight, out->pageHeight); ++row) {
      const int line = row - at[1];
      if (line < 0 || line >= kScreenHeight) continue;
      for (int x = 0; x < kScreenWidth; ++x)
        out->page[size_t(row) * kScreenWidth + size_t(x)] = ToRgba(buffer[size_t(line) * kBuffer + size_t(x)]);
    }
  }
  return true;
}

}  // namespace

bool RenderPage(const std::string& path, const std::string& font, bool wholePage, int loadLimit, PagePictures* out,
                std::string* error) {
  fontpages::HexFont glyphs;
  std::string why;
  if (font.empty() || !fontpages::ReadHexFont(font, &glyphs, &why)) {
    *error = "the font is not a .hex font" + (why.empty() ? std::string() : ": " + why);
    return false;
  }
  gPages = fontpages::DrawPages(glyphs);
  // The page's folder is the host device, so that its pictures and style sheets load beside it.
  const size_t slash = path.find_last_of('/');
  PlatformHostFilesSetRoot("host0:", slash == std::string::npos ? "." : path.substr(0, slash));
  const std::string url = "file://host0:/" + (slash == std::string::npos ? path : path.substr(slash + 1));
  // A fixed clock: a page's dates are the same in every run, and its timers do not run.
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});

  std::vector<uint16_t> buffer(size_t(kBuffer) * kBuffer, 0);
  void* heap = PlatformHeapAlloc(kHeapSize, 64);
  void* work = PlatformHeapAlloc(kWorkSize, 64);
  pspBrowserInitData d{};
  d.frameBuffer = buffer.data();
  d.bufferWidth = d.bufferHeight = d.viewWidth = kBuffer;
  d.viewHeight = kScreenHeight;
  d.workBlock = work;
  d.workSize = kWorkSize;
  d.heapBlock = heap;
  d.heapSize = kHeapSize;
  d.cacheSize = 0x40000;
  d.bgColor = "#FFFFFF";
  d.flags = kFlags;
  d.threadPriority = 65;
  d.fontSize = VORA_FONT_SIZE;
  ps_install(lo_main, iom_main);
  js_installTask();
  if (!heap || !work || pspBrowserInit(&d) != PSPBROWSER_OK) {
    *error = "the browser did not start";
    PlatformHeapFree(work);
    PlatformHeapFree(heap);
    return false;
  }
  const pspBrowserFont* ranges = voraBuildBrowserFonts(PageInk);
  for (int i = 0; i < VORA_FONT_RANGES; ++i) pspBrowserAddFont(&ranges[i]);
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url.c_str()));
  gFrames = 0;
  bool settled = Settle(loadLimit, error);
  if (settled) {
    out->screen.assign(size_t(kScreenWidth) * kScreenHeight, 0);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        out->screen[size_t(y) * kScreenWidth + size_t(x)] = ToRgba(buffer[size_t(y) * kBuffer + size_t(x)]);
    if (wholePage) settled = WholePage(buffer, loadLimit, out, error);
  }
  pspBrowserExit();
  PlatformHeapFree(work);
  PlatformHeapFree(heap);
  return settled;
}

}  // namespace htmldump
