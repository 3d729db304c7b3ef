// Sample pictures for the picture tests and benchmarks: synthetic RGBA patterns with a chosen number
// of colours, written through the picture writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/picwrite/PicWrite.h"

namespace samples {

// A w x h pattern of at most `colors` distinct colours (bands, a diagonal and a checker, so that rows,
// columns and both directions differ). Alpha: 255 everywhere, or (withAlpha) also 0 and 127, which
// survive every format's alpha precision.
inline picwrite::Picture Pattern(int w, int h, int colors, bool withAlpha = false, int seed = 0) {
  picwrite::Picture p;
  p.width = w;
  p.height = h;
  p.rgba.resize(size_t(w) * h * 4);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      int k = ((x / 7) * 3 + (y / 5) * 5 + ((x + y) % 11 == 0 ? 1 : 0) + ((x ^ y) & 1) + seed) % colors;
      uint8_t* d = &p.rgba[(size_t(y) * w + x) * 4];
      // colours chosen so that 5-bit and 6-bit channels keep them apart
      d[0] = uint8_t((k * 37 + 11) * 8 % 256);
      d[1] = uint8_t((k * 53 + 5) * 4 % 256);
      d[2] = uint8_t((k * 91 + 3) * 8 % 256);
      d[3] = withAlpha ? (k % 5 == 0 ? 0 : k % 5 == 1 ? 127 : 255) : 255;
    }
  }
  return p;
}

inline std::vector<uint8_t> Gim(const std::vector<picwrite::Picture>& frames, picwrite::GimOptions o) {
  std::vector<uint8_t> out;
  std::string error;
  if (!picwrite::WriteGim(frames, o, &out, &error)) out.clear();
  return out;
}

inline std::vector<uint8_t> Tim2(const std::vector<picwrite::Picture>& pictures, picwrite::Tim2Options o) {
  std::vector<uint8_t> out;
  std::string error;
  if (!picwrite::WriteTim2(pictures, o, &out, &error)) out.clear();
  return out;
}

inline std::vector<uint8_t> Bmp(const picwrite::Picture& p, picwrite::BmpOptions o) {
  std::vector<uint8_t> out;
  std::string error;
  if (!picwrite::WriteBmp(p, o, &out, &error)) out.clear();
  return out;
}

inline std::vector<uint8_t> Tga(const picwrite::Picture& p, picwrite::TgaOptions o) {
  std::vector<uint8_t> out;
  std::string error;
  if (!picwrite::WriteTga(p, o, &out, &error)) out.clear();
  return out;
}

}  // namespace samples
