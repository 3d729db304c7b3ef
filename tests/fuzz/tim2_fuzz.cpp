// TIM2 picture and palette files read in place: the size check, the readers of pictures, levels and
// palettes, and the texture and palette objects that prepare a picture for drawing where it lies.
#include "FuzzInput.h"
#include "k5w/K5WTexture.h"
#include "k5w/K5WTim2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ConsoleInput in(data, size);
  if (!in.ok() || !K5WTim2__CheckSize(in.bytes(), size)) return 0;
  void* file = in.bytes();
  K5WTim2__Check(file);
  const int count = in.as<K5WTim2File>()->pictureCount;
  for (int i = 0; i < count && i < 16; i++) {
    K5WTim2Picture* pic = K5WTim2__GetPicture(file, i);
    for (int level = 0; level < pic->levelCount; level++) {
      int w, h;
      K5WTim2__GetLevelSize(pic, level, &w, &h);
      K5WTim2__GetLevelData(pic, level);
    }
    K5WTim2__GetPaletteCount(pic);
    K5WTim2__GetPaletteData(pic);
    uint32_t words[64];
    K5WTexture tex;
    K5WTexture__Init(&tex);
    if (K5WTexture__LoadTim2(&tex, file, i) == 0) K5WTexture__EmitState(words, &tex);
    K5WTexture__Release(&tex);
    K5WPalette pal;
    K5WPalette__Init(&pal);
    if (K5WPalette__LoadTim2Clut(&pal, file, i) == 0) K5WPalette__EmitState(words, &pal, 0);
    K5WPalette__Release(&pal);
  }
  return 0;
}
