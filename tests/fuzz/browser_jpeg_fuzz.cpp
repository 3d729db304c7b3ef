// The browser's JPEG decoder, baseline and progressive: header step, then the whole decode; then
// baseline pictures again in bands of MCU rows on a decoder of their own.
#include <cstdint>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/image/imgdec.h"
#include "browser/host/image/jpgDecoder.h"

namespace {

void DecodeBands(const std::vector<uint8_t>& file) {
  jpg_Decoder* d = nullptr;
  if (jpg_create(&d) != 1) return;
  jpg_Info info{};
  jpg_setData(d, file.data(), static_cast<int>(file.size()));
  if (jpg_getInfo(d, &info) == 0xDA && !info.progressive &&
      static_cast<uint64_t>(info.width) * info.height <= (1u << 20)) {
    const int n = 1 + file.back() % 4;
    unsigned sum = 0;
    for (int calls = 0; calls < 4096; calls++) {
      int rows = jpg_decodeRows(d, &info, n);
      if (rows <= 0) break;
      sum += info.rgb[0] + info.rgb[static_cast<size_t>(rows) * info.width * 3 - 1];
    }
    volatile unsigned sink = sum;
    (void)sink;
  }
  jpg_destroy(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !fuzz::BrowserPool()) return 0;
  std::vector<uint8_t> copy(data, data + size);
  if (imgdec_getType(copy.data(), static_cast<int>(size)) != IMGDEC_JPEG) return 0;
  jpg_Decoder* d = nullptr;
  if (jpg_create(&d) != 1) return 0;
  jpg_Info info{};
  jpg_setData(d, copy.data(), static_cast<int>(size));
  // Pictures above a million pixels only cost time here.
  if (jpg_getInfo(d, &info) == 0xDA && static_cast<uint64_t>(info.width) * info.height <= (1u << 20) &&
      jpg_decode(d, &info) == 1) {
    size_t n = static_cast<size_t>(info.width) * info.height * 3;
    unsigned sum = 0;
    for (size_t i = 0; i < n; i += 7) sum += info.rgb[i];
    volatile unsigned sink = sum;
    (void)sink;
  }
  jpg_destroy(d);
  DecodeBands(copy);
  return 0;
}
