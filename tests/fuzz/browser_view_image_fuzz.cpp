// The view's picture loading: the probe, the still decoding of whatever type the probe names (and of
// the other types too), and an animation composed from the same bytes and stepped through two loops.
#include <cstdint>
#include <vector>

#include "BrowserPool.h"
#include "browser/host/view/ViewImage.h"

namespace {

unsigned Touch(const img_Obj* image) {
  if (!image || !image->pixels) return 0;
  return image->pixels[0] + image->pixels[size_t(image->width) * image->height - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 20) || !fuzz::BrowserPool()) return 0;
  // The first byte picks the conversion; the rest is the picture.
  img_setNoDither(data[0] & 1 ? IMG_PLAIN : IMG_DITHER);
  std::vector<uint8_t> copy(data + 1, data + size);
  const int length = static_cast<int>(copy.size());
  int w = 0, h = 0, frames = 0;
  const int type = img_probe(copy.data(), length, &w, &h, &frames);
  unsigned sum = 0;
  for (int t : {type, int(IMG_TYPE_GIF), int(IMG_TYPE_PNG), int(IMG_TYPE_JPEG)}) {
    img_Obj* image = img_decode(copy.data(), length, t);
    sum += Touch(image);
    img_free(image);
    if (t == type && type != IMG_TYPE_GIF) break;  // PNG and JPEG: the one decoding is enough
  }
  if (anm_Obj* a = anm_decode(copy.data(), length)) {
    for (int step = 0; step < 2 * a->frameCount + 2; ++step) sum += Touch(anm_nextFrame(a, ANM_STEP));
    int x, y, fw, fh, delay;
    anm_getFrameInfo(a, &x, &y, &fw, &fh, &delay);
    anm_free(a);
  }
  img_setNoDither(IMG_PLAIN);
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
