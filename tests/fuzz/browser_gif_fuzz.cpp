// The browser's GIF decoder: header step and image count, then every frame.
#include <cstdint>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/imgdec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !fuzz::BrowserPool()) return 0;
  std::vector<uint8_t> copy(data, data + size);
  if (imgdec_getType(copy.data(), static_cast<int>(size)) != IMGDEC_GIF) return 0;
  gif_isComplete(copy.data(), static_cast<int>(size));
  gif_Decoder* d = nullptr;
  if (gif_create(&d) != 1) return 0;
  gif_Info info{};
  gif_setData(d, copy.data(), static_cast<int>(size));
  if (gif_getInfo(d, &info) == 1 && gif_decode(d, &info) == 1) {
    unsigned sum = 0;
    for (const gif_Frame* f = info.frame; f; f = f->next)
      if (f->pixels) sum += f->pixels[0] + f->pixels[static_cast<size_t>(f->width) * f->height * 3 - 1];
    volatile unsigned sink = sum;
    (void)sink;
  }
  gif_destroy(d);
  return 0;
}
