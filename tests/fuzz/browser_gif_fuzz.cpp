// The browser's GIF decoder: header step and image count, then every frame; then the first frame again
// in bands of rows on a decoder of its own.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/imgdec.h"

namespace {

// Band decoding of the first frame, in at most about twenty bands (an interlaced frame is decoded
// again for every band).
void DecodeBands(const std::vector<uint8_t>& file) {
  gif_Decoder* d = nullptr;
  if (gif_create(&d) != 1) return;
  gif_Info info{};
  gif_setData(d, file.data(), static_cast<int>(file.size()));
  if (gif_getInfo(d, &info) == 1 && info.frame &&
      static_cast<uint64_t>(info.frame->width) * info.frame->height <= (1u << 20)) {
    const int n = std::max(1, info.frame->height / 16) + file.back() % 4;
    unsigned sum = 0;
    for (int calls = 0; calls < 24; calls++) {
      int rows = gif_decodeRows(d, &info, n);
      if (rows <= 0) break;
      sum += info.frame->pixels[0] + info.frame->pixels[static_cast<size_t>(rows) * info.frame->width * 3 - 1];
    }
    volatile unsigned sink = sum;
    (void)sink;
  }
  gif_destroy(d);
}

}  // namespace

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
    // Every frame delivered was decoded: a frame the end of the data left empty is not in the list.
    unsigned sum = 0;
    int frames = 0;
    for (const gif_Frame* f = info.frame; f; f = f->next, frames++) {
      if (!f->pixels) __builtin_trap();
      sum += f->pixels[0] + f->pixels[static_cast<size_t>(f->width) * f->height * 3 - 1];
    }
    if (frames == 0 || frames != info.frameCount) __builtin_trap();
    volatile unsigned sink = sum;
    (void)sink;
  }
  gif_destroy(d);
  DecodeBands(copy);
  return 0;
}
