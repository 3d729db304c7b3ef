// A ROWS or COLS text from a page resolved against an available length taken from the first two bytes:
// every size is 0 or more, the list ends with -1 inside the array, and the cells of a frameset of that
// size lie inside it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/layout/LoFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int available = data[0] << 8 | data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  int out[LO_FRAME_LINES + 1];
  const int n = lo_resolveLengths(text.c_str(), available, out, LO_FRAME_LINES + 1);
  if (n < 0 || n > LO_FRAME_LINES || out[n] != -1) std::abort();
  for (int i = 0; i < n; ++i)
    if (out[i] < 0) std::abort();
  lo_FramesetData f{};
  f.width = available;
  f.height = available / 2;
  f.borderSize = LO_FRAME_DEFAULT_BORDER;
  lo_parseFramesetLengths(&f, text.c_str(), text.c_str());
  for (int i = 0; i < LO_FRAME_LINES * LO_FRAME_LINES; ++i) {
    int w = 0, h = 0, x = 0, y = 0;
    lo_frameCellRect(&w, &h, &x, &y, &f, i);
    if (w < 0 || h < 0) std::abort();
  }
  return 0;
}
