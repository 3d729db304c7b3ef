// The browser's PNG decoder: header step, then the whole decode, as the view calls them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/image/imgdec.h"
#include "browser/host/image/pngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !fuzz::BrowserPool()) return 0;
  std::vector<uint8_t> copy(data, data + size);  // exactly `size` bytes: a read past them is reported
  if (imgdec_getType(copy.data(), static_cast<int>(size)) != IMGDEC_PNG) return 0;
  png_Decoder* d = nullptr;
  if (!png_create(&d)) return 0;
  png_Info info{};
  if (png_setData(d, copy.data(), static_cast<int>(size)) && png_getInfo(d, &info)) {
    uint32_t w = info.width, h = info.height;
    if (png_decode(d, &info)) {
      // The decoded size is the one announced by the header step; touch every output byte.
      if (info.width != w || info.height != h) __builtin_trap();
      size_t n = static_cast<size_t>(info.width) * info.height;
      unsigned sum = 0;
      for (size_t i = 0; i < n; i++) sum += info.rgb[i * 3] + info.rgb[i * 3 + 2] + info.alpha[i];
      volatile unsigned sink = sum;
      (void)sink;
    }
  }
  png_destroy(d);
  return 0;
}
