// GIF files for the decoder's tests and benchmark, written by giflib (GIF89a) from index rasters: each
// frame's place, interlace, local table, graphic control (disposal, delay, transparent index) and
// indices; the screen, global table and loop count.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace gif_test {

using Bytes = std::vector<uint8_t>;

struct FramePlan {
  int x = 0, y = 0, w = 0, h = 0;
  bool interlace = false;
  std::vector<GifColorType> local;  // empty: no local table
  bool gce = false;
  int disposal = 0, delay = 0, transparentIndex = -1;
  std::vector<uint8_t> indices;  // w x h, rows top to bottom
};

struct GifPlan {
  int w = 0, h = 0;
  std::vector<GifColorType> global;  // empty: no global table
  int loop = -1;                     // -1: no looping extension
  std::vector<FramePlan> frames;
};

inline ColorMapObject* MapOf(const std::vector<GifColorType>& colours) {
  return colours.empty() ? nullptr : GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

// The file; empty when giflib refused a part of it.
inline Bytes WriteGif(const GifPlan& s) {
  Bytes out;
  int err = 0;
  bool ok = true;
  GifFileType* g = EGifOpen(
      &out,
      [](GifFileType* f, const GifByteType* b, int n) {
        Bytes* o = static_cast<Bytes*>(f->UserData);
        o->insert(o->end(), b, b + n);
        return n;
      },
      &err);
  EGifSetGifVersion(g, true);
  ColorMapObject* global = MapOf(s.global);
  ok = ok && EGifPutScreenDesc(g, s.w, s.h, 8, 0, global) == GIF_OK;
  if (s.loop >= 0) {
    EGifPutExtensionLeader(g, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(g, 11, "NETSCAPE2.0");
    uint8_t loop[3] = {1, static_cast<uint8_t>(s.loop & 255), static_cast<uint8_t>(s.loop >> 8)};
    EGifPutExtensionBlock(g, 3, loop);
    EGifPutExtensionTrailer(g);
  }
  for (const FramePlan& f : s.frames) {
    if (f.gce) {
      GraphicsControlBlock gcb{f.disposal, false, f.delay, f.transparentIndex};
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = MapOf(f.local);
    ok = ok && EGifPutImageDesc(g, f.x, f.y, f.w, f.h, f.interlace, local) == GIF_OK;
    std::vector<int> order;
    if (f.interlace) {
      for (int pass = 0; pass < 4; pass++)
        for (int y = (int[]){0, 4, 2, 1}[pass]; y < f.h; y += (int[]){8, 8, 4, 2}[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.h; y++) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line(f.indices.begin() + y * f.w, f.indices.begin() + (y + 1) * f.w);
      ok = ok && EGifPutLine(g, line.data(), f.w) == GIF_OK;
    }
    if (local) GifFreeMapObject(local);
  }
  EGifCloseFile(g, &err);
  if (global) GifFreeMapObject(global);
  return ok ? out : Bytes();
}

// n colours spread by the seed.
inline std::vector<GifColorType> Palette(int n, int seed) {
  std::vector<GifColorType> p(n);
  for (int i = 0; i < n; i++)
    p[i] = {static_cast<GifByteType>(i * 37 + seed), static_cast<GifByteType>(i * 11 + 2 * seed),
            static_cast<GifByteType>(255 - i * 5)};
  return p;
}

// w x h indices below `colours`, varied by the seed.
inline std::vector<uint8_t> Raster(int w, int h, int colours, int seed) {
  std::vector<uint8_t> r(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < r.size(); i++) r[i] = static_cast<uint8_t>((i * 7 + i / w * 3 + seed + (i * i) % 5) % colours);
  return r;
}

}  // namespace gif_test
