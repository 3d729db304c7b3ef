// Stand-ins until their modules are built (see OnlinePending.h).
#include "game/online/OnlinePending.h"

#include "browser/host/api/PspBrowser.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsTask.h"
#include "browser/script/jsTask.h"
#include "gxo/GxoDebug.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformLog.h"

// KM_TASK_ONLINE: the browser runs while the online mode does, with the memory and settings the online
// task gives it; no page is opened yet.
namespace {

constexpr int kHeapSize = 0x400000;
constexpr int kWorkSize = 0x10000;
constexpr int kBufferSide = 512;

struct BrowserMemory {
  void* heap = nullptr;
  void* work = nullptr;
  uint16_t* pixels = nullptr;
  bool started = false;
} gBrowser;

void releaseMemory() {
  PlatformHeapFree(gBrowser.heap);
  PlatformHeapFree(gBrowser.work);
  PlatformHeapFree(gBrowser.pixels);
  gBrowser = BrowserMemory{};
}

}  // namespace

void voraInitBrowser() {
  if (gBrowser.started) return;
  ps_install(lo_main, iom_main);
  js_installTask();
  gBrowser.heap = PlatformHeapAlloc(kHeapSize, 16);
  gBrowser.work = PlatformHeapAlloc(kWorkSize, 16);
  gBrowser.pixels = static_cast<uint16_t*>(PlatformHeapAlloc(size_t(kBufferSide) * kBufferSide * 2, 16));
  if (!gBrowser.heap || !gBrowser.work || !gBrowser.pixels) {
    GxoPrintf("ERROR: no memory for the browser\n");
    releaseMemory();
    return;
  }
  pspBrowserInitData data{};
  data.frameBuffer = gBrowser.pixels;
  data.bufferWidth = data.bufferHeight = data.viewWidth = kBufferSide;
  data.viewHeight = 272;
  data.workBlock = gBrowser.work;
  data.workSize = kWorkSize;
  data.heapBlock = gBrowser.heap;
  data.heapSize = kHeapSize;
  data.cacheSize = 0x40000;
  data.bgColor = "#FFFFFF";
  data.flags = 0x27000000;
  data.threadPriority = 65;
  data.fontSize = 12;
  data.downloadTypes[0] = "application/x-psp";
  data.framesetPage = "file://disc0:/PSP_GAME/USRDIR/data/browser/error_f.htm";
  const int result = pspBrowserInit(&data);
  if (result != 0) {
    GxoPrintf("ERROR: pspBrowserInit %d\n", result);
    releaseMemory();
    return;
  }
  gBrowser.started = true;
  PlatformTrace("browser started\n");
}

void voraUpdateBrowser() {
  if (gBrowser.started) pspBrowserUpdate(nullptr);
}

void voraTermBrowser() {
  if (!gBrowser.started) return;
  pspBrowserExit();
  releaseMemory();
  PlatformTrace("browser stopped\n");
}
