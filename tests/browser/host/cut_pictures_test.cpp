// Pictures cut at every length: each decoder says that its data ended early, and what it delivers is
// what decoded before the cut (the rest left as its Part fills it) or nothing at all, never a picture
// of another size or of bytes it invented.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/jpgDecoder.h"
#include "browser/host/image/pngDecoder.h"
#include "common/JpegFiles.h"

namespace {

using image_test::Bytes;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
  Bytes rgb;
};

// What the decoder API gave: success, whether it said that the data ended early, the frames.
struct Decoded {
  bool ok = false;
  bool cut = false;
  std::vector<Frame> frames;
};

Decoded DecodePng(const Bytes& file) {
  Decoded r;
  png_Decoder* d = nullptr;
  EXPECT_EQ(png_create(&d), 1);
  png_Info info{};
  if (png_setData(d, file.data(), static_cast<int>(file.size())) == 1 && png_getInfo(d, &info) == 1) {
    r.ok = png_decode(d, &info) == 1;
    if (r.ok) {
      const int w = static_cast<int>(info.width), h = static_cast<int>(info.height);
      r.frames.push_back({0, 0, w, h, Bytes(info.rgb, info.rgb + size_t(w) * h * 3)});
    }
  }
  r.cut = info.cut != 0;
  png_destroy(d);
  return r;
}

Decoded DecodeGif(const Bytes& file) {
  Decoded r;
  gif_Decoder* d = nullptr;
  EXPECT_EQ(gif_create(&d), 1);
  gif_setData(d, file.data(), static_cast<int>(file.size()));
  gif_Info info{};
  if (gif_getInfo(d, &info) == 1) {
    r.ok = gif_decode(d, &info) == 1;
    for (const gif_Frame* f = r.ok ? info.frame : nullptr; f; f = f->next) {
      EXPECT_TRUE(f->pixels);
      if (!f->pixels) continue;
      r.frames.push_back({f->x, f->y, f->width, f->height, Bytes(f->pixels, f->pixels + size_t(f->size))});
    }
    if (r.ok) {
      EXPECT_EQ(info.frameCount, static_cast<int>(r.frames.size()));
    }
  }
  r.cut = info.cut != 0;
  gif_destroy(d);
  return r;
}

Decoded DecodeJpeg(const Bytes& file) {
  Decoded r;
  jpg_Decoder* d = nullptr;
  EXPECT_EQ(jpg_create(&d), 1);
  jpg_setData(d, file.data(), static_cast<int>(file.size()));
  jpg_Info info{};
  if (jpg_getInfo(d, &info) == 0xDA) {
    r.ok = jpg_decode(d, &info) == 1 && info.rgb;
    if (r.ok) {
      const int w = static_cast<int>(info.width), h = static_cast<int>(info.height);
      r.frames.push_back({0, 0, w, h, Bytes(info.rgb, info.rgb + size_t(w) * h * 3)});
    }
  }
  r.cut = info.cut != 0;
  jpg_destroy(d);
  return r;
}

Bytes RgbPng(int w, int h, bool interlaced) {
  Bytes raw;
  for (int y = 0; y < h; y++) {
    raw.push_back(static_cast<uint8_t>(y % 5));  // every filter type
    for (int x = 0; x < w; x++) raw.insert(raw.end(), {uint8_t(20 + 9 * x), uint8_t(30 + 13 * y), uint8_t(x * y)});
  }
  image_test::PngBuilder png;
  png.Header(w, h, 8, 2, interlaced ? 1 : 0);
  if (!interlaced) return png.Data(raw).End().bytes();
  // Adam7 rows of the same filter-free picture, in two IDAT chunks.
  Bytes passes;
  for (int pass = 0; pass < 7; pass++) {
    const int y0[7] = {0, 0, 4, 0, 2, 0, 1}, x0[7] = {0, 4, 0, 2, 0, 1, 0};
    const int dy[7] = {8, 8, 8, 4, 4, 2, 2}, dx[7] = {8, 8, 4, 4, 2, 2, 1};
    if (x0[pass] >= w) continue;
    for (int y = y0[pass]; y < h; y += dy[pass]) {
      passes.push_back(0);
      for (int x = x0[pass]; x < w; x += dx[pass]) passes.insert(passes.end(), {uint8_t(7 * x), uint8_t(11 * y), 99});
    }
  }
  const Bytes z = image_test::Deflate(passes, 9);
  const size_t half = z.size() / 2;
  return png.Chunk("IDAT", Bytes(z.begin(), z.begin() + long(half)))
      .Chunk("IDAT", Bytes(z.begin() + long(half), z.end()))
      .End()
      .bytes();
}

// Two frames: the first over several data sub-blocks, the second with a local table and a
// transparent colour.
Bytes TwoFrameGif() {
  image_test::GifPlan plan{40, 30, image_test::Palette(16, 1), 0, {}};
  plan.frames.push_back({0, 0, 40, 30, false, {}, false, 0, 0, -1, image_test::Raster(40, 30, 16, 0)});
  plan.frames.push_back(
      {5, 4, 12, 9, true, image_test::Palette(8, 3), true, 1, 20, 2, image_test::Raster(12, 9, 8, 1)});
  return image_test::WriteGif(plan);
}

struct Kind {
  const char* name;
  Bytes file;
  std::function<Decoded(const Bytes&)> decode;
  size_t sniffed;  // the bytes its kind is recognised by
  uint8_t fill;    // what a pixel no data reached holds, in every channel
  bool exact;      // each decoded pixel is the whole picture's (not a coarser pass of it)
};

TEST(CutPictures, EveryCutLengthIsReportedAndKeepsOnlyWhatDecoded) {
  image_test::PoolScope pool;
  const Bytes photo = jpeg_test::TestPicture(32, 24, 3);
  const Bytes baseline = jpeg_test::Encode(photo, 32, 24, jpeg_test::EncodeOptions{});
  const Kind kinds[] = {
      {"plain PNG", RgbPng(13, 9, false), DecodePng, 8, 0, true},
      {"interlaced PNG in two IDAT chunks", RgbPng(11, 10, true), DecodePng, 8, 0, false},
      {"two-frame GIF", TwoFrameGif(), DecodeGif, 6, 255, true},
      {"baseline JPEG", baseline, DecodeJpeg, 3, 255, true},
      {"progressive JPEG", jpeg_test::Transcode(baseline, true), DecodeJpeg, 3, 0x80, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    const Decoded whole = k.decode(k.file);
    ASSERT_TRUE(whole.ok);
    EXPECT_FALSE(whole.cut);
    int pictures = 0;
    for (size_t n = k.sniffed; n < k.file.size(); n++) {
      SCOPED_TRACE("cut to " + std::to_string(n) + " of " + std::to_string(k.file.size()) + " bytes");
      const Decoded got = k.decode(Bytes(k.file.begin(), k.file.begin() + long(n)));
      EXPECT_TRUE(got.cut);
      if (!got.ok) continue;
      pictures++;
      ASSERT_GE(got.frames.size(), 1u);
      ASSERT_LE(got.frames.size(), whole.frames.size());
      for (size_t i = 0; i < got.frames.size(); i++) {
        const Frame &f = got.frames[i], &w = whole.frames[i];
        ASSERT_EQ(std::vector<int>({f.x, f.y, f.width, f.height}), std::vector<int>({w.x, w.y, w.width, w.height}));
        ASSERT_EQ(f.rgb.size(), w.rgb.size());
        // something of the frame decoded: a frame of nothing but fill is no picture
        EXPECT_TRUE(std::any_of(f.rgb.begin(), f.rgb.end(), [&](uint8_t b) { return b != k.fill; })) << "frame " << i;
        if (!k.exact) continue;
        for (size_t p = 0; p < f.rgb.size(); p += 3) {
          const bool same = std::equal(f.rgb.begin() + long(p), f.rgb.begin() + long(p) + 3, w.rgb.begin() + long(p));
          const bool filled = f.rgb[p] == k.fill && f.rgb[p + 1] == k.fill && f.rgb[p + 2] == k.fill;
          ASSERT_TRUE(same || filled) << "frame " << i << " pixel " << p / 3;
        }
      }
    }
    EXPECT_GT(pictures, 0);  // a cut past the first rows still shows them
  }
}

}  // namespace
