// The host's drawing helpers (see PspBrowser.h): wrappers over the view's drawing.
#include <atomic>

#include "browser/host/api/PspBrowser.h"
#include "browser/host/view/Draw.h"

namespace {
// Written by pspBrowserSetDrawTarget alone; the other helpers test it first and return 0 without
// drawing while it is false.
std::atomic<bool> gEnabled{false};
}  // namespace

int pspBrowserSetDrawTarget(uint16_t* pixels, int width, int height) {
  // A null buffer turns the helpers off just as a zero width or height does, and the call still
  // returns 0.
  const bool on = pixels && width != 0 && height != 0;
  gEnabled = on;
  drw_setHostTarget(on ? pixels : nullptr, on ? width : 0, on ? height : 0);
  if (!on) drw_resetTarget();  // the host's buffer is no target any more
  return 0;
}

int pspBrowserSetDrawClip(int x, int y, int w, int h) {
  if (!gEnabled) return 0;
  drw_useHostTarget();
  drw_setClip(x, y, w, h);
  return 0;
}

int pspBrowserDrawText(int x, int y, const char* text, int length, int colour) {
  if (!gEnabled) return 0;
  // The colour keeps only its low 16 bits, the size of a pixel in the host's buffer: 0x12345 is
  // drawn as 0x2345.
  drw_text(nullptr, x, y, text, uint16_t(colour), length);
  return 0;
}

int pspBrowserDrawTextBox(int x, int y, const char* text, int length, int colour, int width, int lineLimit) {
  if (!gEnabled) return 0;
  return drw_textWrapped(nullptr, x, y, text, uint16_t(colour), width, length, lineLimit);
}

int pspBrowserDrawNothing() {
  if (!gEnabled) return 0;
  drw_noop(0, 0, 0, 0, 0);
  return 0;
}
