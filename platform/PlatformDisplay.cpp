/*
 * Keeps one record of the shown frame buffer and presents it each time sceDisplaySetFrameBuf
 * accepts a buffer. A presentation goes from validating the address to storing it, then, if a
 * screenshot is due or a hook is set, through Convert to a PNG file and the hook. Functions that
 * touch the record take its mutex, but the presentation converts, writes and calls the hook
 * outside it. A screenshot plan or hook must therefore be set before the swap it is meant to
 * catch.
 */
#include "platform/PlatformDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformPad.h"
#include "platform/PlatformPng.h"

namespace {

constexpr int kErrorInvalidPointer = int(0x80000103);
constexpr int kErrorInvalidFormat = int(0x80000104);
constexpr int kErrorInvalidSize = int(0x80000120);

struct Display {
  std::mutex lock;
  int mode = 0, width = kDisplayWidth, height = kDisplayHeight;
  // Borrowed pointer into console memory, not a copy of the picture; null means the picture is
  // off.
  const uint8_t* shown = nullptr;
  int bufferWidth = 512;
  int format = kPspDisplayPixelFormat8888;
  PlatformScreenshotPlan plan;
  std::vector<std::string> written;
  std::string error;
  void (*hook)(const uint32_t*, int) = nullptr;
};

// Allocated on first use and never freed, so it stays usable while other static objects are
// destroyed at exit.
Display& TheDisplay() {
  static Display* d = new Display;
  return *d;
}

// Widens a channel to 8 bits by repeating its top bits below it, so zero stays 0 and full scale
// becomes 255: for 5 bits, 16 gives 128 | 4 = 132 and 31 gives 248 | 7 = 255.
uint32_t Expand(uint32_t v, int bits) {
  return bits == 5 ? (v << 3 | v >> 2) : bits == 6 ? (v << 2 | v >> 4) : (v << 4 | v);
}

void Convert(const uint8_t* src, int bufferWidth, int format, uint32_t* out) {
  for (int y = 0; y < kDisplayHeight; y++)
    for (int x = 0; x < kDisplayWidth; x++) {
      // Rows are bufferWidth pixels apart, not 480: with 512, row 1 starts at pixel 512 and the
      // last 32 pixels of each row are skipped.
      size_t i = size_t(y) * bufferWidth + x;
      uint32_t c;
      if (format == kPspDisplayPixelFormat8888) {
        std::memcpy(&c, src + 4 * i, 4);
      } else {
        uint32_t v = uint32_t(src[2 * i] | src[2 * i + 1] << 8);
        if (format == kPspDisplayPixelFormat565)
          c = Expand(v & 31, 5) | Expand(v >> 5 & 63, 6) << 8 | Expand(v >> 11 & 31, 5) << 16;
        else if (format == kPspDisplayPixelFormat5551)
          c = Expand(v & 31, 5) | Expand(v >> 5 & 31, 5) << 8 | Expand(v >> 10 & 31, 5) << 16;
        else
          c = Expand(v & 15, 4) | Expand(v >> 4 & 15, 4) << 8 | Expand(v >> 8 & 15, 4) << 16;
      }
      // Alpha is forced to 255 whatever the buffer holds there.
      out[size_t(y) * kDisplayWidth + x] = c | 0xFF000000u;
    }
}

bool Chosen(const PlatformScreenshotPlan& plan, long frame) {
  if (frame <= 0) return false;
  if (plan.every > 0 && frame % plan.every == 0) return true;
  return std::find(plan.frames.begin(), plan.frames.end(), frame) != plan.frames.end();
}

}  // namespace

int sceDisplaySetMode(int mode, int width, int height) {
  // The stored size is only reported back by sceDisplayGetMode; conversion always uses 480 x 272.
  if (width <= 0 || height <= 0 || width > 512 || height > 512) return kErrorInvalidSize;
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  d.mode = mode, d.width = width, d.height = height;
  return 0;
}

int sceDisplayGetMode(int* mode, int* width, int* height) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  if (mode) *mode = d.mode;
  if (width) *width = d.width;
  if (height) *height = d.height;
  return 0;
}

int sceDisplaySetFrameBuf(const void* topaddr, int bufferwidth, int pixelformat, int) {
  if (pixelformat < 0 || pixelformat > 3) return kErrorInvalidFormat;
  Display& d = TheDisplay();
  if (!topaddr) {
    std::lock_guard<std::mutex> g(d.lock);
    d.shown = nullptr;
    return 0;
  }
  // The last row needs only its 480 visible pixels: a width of 512 gives 512 * 271 + 480 = 139232
  // pixels, or 556928 bytes at 4 bytes each.
  size_t bytes = size_t(bufferwidth) * (kDisplayHeight - 1) + kDisplayWidth;
  bytes *= pixelformat == kPspDisplayPixelFormat8888 ? 4 : 2;
  if (bufferwidth < kDisplayWidth || bufferwidth > 1024 || !PlatformIsConsoleMemory(topaddr, bytes))
    return kErrorInvalidPointer;
  static uint32_t picture[kDisplayWidth * kDisplayHeight];
  PlatformScreenshotPlan plan;
  void (*hook)(const uint32_t*, int);
  bool failed;
  {
    // Plan and hook are copied so the lock can be released before the slow work; the mutex is not
    // recursive, so a hook called under it could not call back into the display.
    std::lock_guard<std::mutex> g(d.lock);
    d.shown = static_cast<const uint8_t*>(topaddr);
    d.bufferWidth = bufferwidth;
    d.format = pixelformat;
    hook = d.hook;
    plan = d.plan;
    failed = !d.error.empty();
  }
  int frame = PlatformPadFramesRead();
  bool shot = Chosen(plan, frame) && !failed;
  if (!shot && !hook) return 0;
  Convert(static_cast<const uint8_t*>(topaddr), bufferwidth, pixelformat, picture);
  if (shot) {
    char name[32];
    std::snprintf(name, sizeof name, "-%06d.png", frame);
    std::string path = plan.dir + "/" + plan.prefix + name;
    std::string error;
    // the picture as the player sees it: a system dialog shown draws its panel over it
    static uint32_t seen[kDisplayWidth * kDisplayHeight];
    // The dialog panel is drawn on a copy, so the hook below still gets the picture without it.
    std::memcpy(seen, picture, sizeof seen);
    PlatformDialogDrawOverlay(seen);
    bool ok = PlatformPngWrite(path, seen, kDisplayWidth, kDisplayHeight, kDisplayWidth, false, &error);
    std::lock_guard<std::mutex> g(d.lock);
    if (ok) {
      d.written.push_back(path);
      PlatformLog("display: frame %d written to %s\n", frame, path.c_str());
    } else {
      // one line for the first failure, not one a frame
      if (d.error.empty()) std::fprintf(stderr, "screenshot: %s (no further screenshots are written)\n", error.c_str());
      // A stored message makes `failed` true on later swaps; only PlatformDisplayReset clears it.
      d.error = error;
    }
  }
  if (hook) hook(picture, frame);
  return 0;
}

int sceDisplayGetFrameBuf(void** topaddr, int* bufferwidth, int* pixelformat, int) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  if (topaddr) *topaddr = const_cast<uint8_t*>(d.shown);
  if (bufferwidth) *bufferwidth = d.bufferWidth;
  if (pixelformat) *pixelformat = d.format;
  return 0;
}

bool PlatformParseScreenshotFrames(const std::string& text, PlatformScreenshotPlan* plan, std::string* error) {
  auto number = [](const std::string& s, long* out) {
    // Nine digits at most keeps the value within a 32-bit long, so std::stol cannot throw for
    // range.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stol(s);
    return *out > 0;
  };
  if (text.rfind("every:", 0) == 0) {
    long n;
    if (!number(text.substr(6), &n)) {
      *error = "'every:N' needs a whole number N from 1, not '" + text.substr(6) + "'";
      return false;
    }
    plan->every = n;
    return true;
  }
  size_t start = 0;
  // Collected apart from the plan, so a bad entry late in the list leaves the plan unchanged.
  // "3,,5" and "3," fail because an empty part is not a number.
  std::vector<long> frames;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long n;
    if (!number(part, &n)) {
      *error = "screenshot frames are numbers from 1 separated by commas, or every:N; not '" + text + "'";
      return false;
    }
    frames.push_back(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Listed frames are added to those already in the plan, whereas "every:N" replaces the earlier
  // interval.
  plan->frames.insert(plan->frames.end(), frames.begin(), frames.end());
  return true;
}

void PlatformDisplaySetScreenshots(const PlatformScreenshotPlan& plan) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  d.plan = plan;
}

std::vector<std::string> PlatformDisplayScreenshotsWritten() {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  return d.written;
}

std::string PlatformDisplayScreenshotError() {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  return d.error;
}

// Converts the buffer's present contents, which may have changed since the swap; `out` must hold
// 480 * 272 pixels.
bool PlatformDisplayCopyShown(uint32_t* out) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  if (!d.shown) return false;
  Convert(d.shown, d.bufferWidth, d.format, out);
  return true;
}

// A swap that has already copied the old hook may still call it after this returns.
void PlatformDisplaySetPresentHook(void (*hook)(const uint32_t* pixels, int frame)) {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  d.hook = hook;
}

void PlatformDisplayReset() {
  Display& d = TheDisplay();
  std::lock_guard<std::mutex> g(d.lock);
  d.shown = nullptr;
  d.bufferWidth = 512;
  d.format = kPspDisplayPixelFormat8888;
  d.plan = PlatformScreenshotPlan{};
  d.written.clear();
  d.error.clear();
  d.hook = nullptr;
}
