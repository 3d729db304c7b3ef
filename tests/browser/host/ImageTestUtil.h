// Support of the picture decoder tests: a browser pool large enough for big pictures, small PNG
// files built chunk by chunk, and the standard libraries' decodings as references.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BrowserPoolFixture.h"
#include "common/GifFiles.h"

namespace image_test {

using Bytes = std::vector<uint8_t>;
using gif_test::FramePlan;
using gif_test::GifPlan;
using gif_test::Palette;
using gif_test::Raster;
using gif_test::WriteGif;

// The default pool over a block of console memory for as long as the object lives; large enough for
// the big pictures of the tests.
class PoolScope {
 public:
  explicit PoolScope(size_t size = 24u << 20) : pool_(size) { EXPECT_TRUE(pool_.ok()); }

 private:
  quj_test::BrowserPool pool_;
};

inline void PutBE32(Bytes* b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b->push_back(static_cast<uint8_t>(v >> s));
}

inline Bytes Deflate(const Bytes& raw, int level = 6) {
  uLongf size = compressBound(raw.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), level), Z_OK);
  out.resize(size);
  return out;
}

// A PNG file built chunk by chunk (CRCs computed, or left zero when asked).
class PngBuilder {
 public:
  PngBuilder() { bytes_ = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }
  PngBuilder& Chunk(const char* type, const Bytes& data, bool goodCrc = true) {
    PutBE32(&bytes_, static_cast<uint32_t>(data.size()));
    size_t typeAt = bytes_.size();
    bytes_.insert(bytes_.end(), type, type + 4);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes_.data() + typeAt, static_cast<uInt>(4 + data.size())));
    PutBE32(&bytes_, goodCrc ? crc : crc ^ 1);
    return *this;
  }
  PngBuilder& Header(uint32_t w, uint32_t h, int depth, int type, int interlace = 0) {
    Bytes d;
    PutBE32(&d, w);
    PutBE32(&d, h);
    d.push_back(static_cast<uint8_t>(depth));
    d.push_back(static_cast<uint8_t>(type));
    d.push_back(0);
    d.push_back(0);
    d.push_back(static_cast<uint8_t>(interlace));
    return Chunk("IHDR", d);
  }
  PngBuilder& Gamma(uint32_t g) {
    Bytes d;
    PutBE32(&d, g);
    return Chunk("gAMA", d);
  }
  // Raw rows (each starting with its filter byte), compressed into one IDAT chunk.
  PngBuilder& Data(const Bytes& raw) { return Chunk("IDAT", Deflate(raw)); }
  PngBuilder& End() { return Chunk("IEND", {}); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// libpng's decoding as RGBA, 8 bits per channel: palettes and low depths expanded, tRNS turned into
// alpha 0/255, 16-bit samples cut to their high byte; plus the file's gAMA value (0 without one).
struct Reference {
  bool ok = false;
  uint32_t width = 0, height = 0;
  uint32_t gamma = 0;
  Bytes rgba;
};

inline Reference LibpngDecode(const Bytes& file) {
  Reference ref;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  struct Source {
    const Bytes* b;
    size_t pos;
  } src{&file, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    ref.ok = false;
    return ref;
  }
  png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
    Source* s = static_cast<Source*>(png_get_io_ptr(p));
    if (s->pos + n > s->b->size()) png_error(p, "short");
    std::memcpy(out, s->b->data() + s->pos, n);
    s->pos += n;
  });
  png_read_info(png, info);
  png_fixed_point g = 0;
  if (png_get_gAMA_fixed(png, info, &g)) ref.gamma = static_cast<uint32_t>(g);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  ref.width = png_get_image_width(png, info);
  ref.height = png_get_image_height(png, info);
  ref.rgba.resize(static_cast<size_t>(ref.width) * ref.height * 4);
  std::vector<png_bytep> rows(ref.height);
  for (uint32_t y = 0; y < ref.height; y++) rows[y] = ref.rgba.data() + static_cast<size_t>(y) * ref.width * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  ref.ok = true;
  return ref;
}

// The display gamma table the decoder applies for a gAMA value (identity without one).
inline std::vector<uint8_t> GammaTable(uint32_t gamma) {
  std::vector<uint8_t> t(256);
  for (int i = 0; i < 256; i++) {
    t[i] = gamma ? static_cast<uint8_t>(255.0 * std::pow(i / 255.0, 1.0 / (gamma / 100000.0 * 2.2)) + 0.5)
                 : static_cast<uint8_t>(i);
  }
  t[0] = 0;
  return t;
}

}  // namespace image_test
