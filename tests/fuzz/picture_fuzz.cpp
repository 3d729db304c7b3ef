// The picture loader: GIM, TIM2, BMP and TGA files into picture objects (the format is found from the
// file), then what reads a loaded picture: its levels and frames, animation times, duplicates.
#include <initializer_list>

#include "FuzzInput.h"
#include "k5w/K5WPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  for (int index : {0, 1}) {
    K5WPicture* p = K5WPicture__Create(nullptr);
    if (K5WPicture__Load(p, in.bytes(), int(size), index)) {
      for (int level = 0; level < 8; level++)
        for (int frame = 0; frame < 2; frame++) {
          K5WPicture__GetImagePixels(p, level, frame);
          K5WPicture__GetPalettePixels(p, level, frame);
        }
      if (K5WPicture__IsAnimated(p)) {
        K5WPicture__SetTime(p, 1.5f);
        K5WPicture__SetFrameBlend(p, 0.5f);
      }
      K5WPicture* copy = K5WPicture__Duplicate(p, 1);
      if (copy) K5WPicture__Release(copy);
    }
    K5WPicture__Release(p);
  }
  return 0;
}
