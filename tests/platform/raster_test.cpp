#include <gtest/gtest.h>

#include <cmath>

#include "GeRasterTestUtil.h"
#include "platform/ge/GeRasterCapture.h"

using namespace raster_test;

namespace {

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }
uint32_t Rgb(uint32_t c) { return c & 0xFFFFFF; }

int CountPixels(uint32_t colour, int x0 = 0, int y0 = 0, int x1 = 479, int y1 = 271) {
  int n = 0;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) n += Rgb(Pixel(x, y)) == Rgb(colour);
  return n;
}

class GeRasterTest : public testing::Test {
 protected:
  void SetUp() override { r.SetUp(); }
  Raster r;
};

// The texel cases: the first four texels of a texture, their colours and the palette that maps them.
struct TexelCase {
  const char* name;
  uint32_t format;
  uint32_t texel[4];  // the first four texels (raw values)
  uint32_t want[4];   // their colours
  int clutFormat;     // -1 none
  uint32_t clut[4];   // entries 0-3 (or 16-19 with start 1)
  uint32_t shift, mask, start;
};
// clang-format off
const TexelCase kTexelCases[] = {
    {"5650", GE_TPF_5650, {0x001F, 0x07E0, 0xF800, 0x8410},
     {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(132, 130, 132)}, -1, {}, 0, 0, 0},
    {"5551", GE_TPF_5551, {0x801F, 0x83E0, 0xFC00, 0x7FFF},
     {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255, 0)}, -1, {}, 0, 0, 0},
    {"4444", GE_TPF_4444, {0xF00F, 0xF0F0, 0xFF00, 0x8421},
     {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(17, 34, 68, 136)}, -1, {}, 0, 0, 0},
    {"8888", GE_TPF_8888, {0xFF0000FF, 0x80FF0000, 0x00123456, 0xFFFFFFFF},
     {Rgba(255, 0, 0), Rgba(0, 0, 255, 128), Rgba(0x56, 0x34, 0x12, 0), Rgba(255, 255, 255)}, -1, {}, 0, 0, 0},
    {"T4 5551 palette", GE_TPF_T4, {1, 2, 3, 0},
     {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(0, 0, 0, 0)}, 1, {0x0000, 0x801F, 0x83E0, 0xFC00}, 0, 0xFF, 0},
    {"T8 8888 palette", GE_TPF_T8, {0, 1, 2, 3},
     {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8), Rgba(9, 10, 11, 12), Rgba(13, 14, 15, 16)}, 3, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, 0, 0xFF, 0},
    {"T8 shifted and masked", GE_TPF_T8, {0x04, 0x08, 0x0C, 0xF0},
     {Rgba(5, 6, 7, 8), Rgba(9, 10, 11, 12), Rgba(13, 14, 15, 16), Rgba(1, 2, 3, 4)}, 3, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, 2, 0x3, 0},
    {"T4 palette start", GE_TPF_T4, {0, 1, 2, 3},
     {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8), Rgba(9, 10, 11, 12), Rgba(13, 14, 15, 16)}, 3, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, 0, 0xFF, 1},
    {"T16", GE_TPF_T16, {0x0100, 0x0101, 0x0102, 0x0103},
     {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8), Rgba(9, 10, 11, 12), Rgba(13, 14, 15, 16)}, 3, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, 0, 0xFF, 0},
    {"T32", GE_TPF_T32, {0x1000, 0x1001, 0x1002, 0x1003},
     {Rgba(1, 2, 3, 4), Rgba(5, 6, 7, 8), Rgba(9, 10, 11, 12), Rgba(13, 14, 15, 16)}, 3, {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}, 0, 0xFF, 0},
};
// clang-format on

// A texture of each pixel format drawn 1:1 shows its texels' colours (red in the lowest bits), with
// palettes of both colour formats, palette shift, mask and start, and swizzled storage.
TEST_F(GeRasterTest, TexelsOfEveryFormat) {
  constexpr uint32_t kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  for (bool swizzled : {false, true}) {
    for (const TexelCase& c : kTexelCases) {
      SCOPED_TRACE(testing::Message() << c.name << (swizzled ? " swizzled" : ""));
      r.SetUp();
      // a 32 x 8 texture: texel (x, y) = texel[(x + y) % 4]; stored as rows of 16-byte blocks
      const int w = 32, h = 8;
      uint32_t bits = kBits[c.format];
      uint32_t rowBytes = w * bits / 8;
      uint8_t* tex = r.scratch.Take<uint8_t>(rowBytes * h);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          uint32_t v = c.texel[(x + y) % 4];
          uint32_t bitPos = x * bits;
          uint32_t byte = bitPos / 8;
          uint32_t off = swizzled ? ((byte / 16) * 128 + y * 16 + byte % 16) : y * rowBytes + byte;
          for (uint32_t k = 0; k < (bits + 7) / 8; k++) {
            if (bits == 4)
              tex[off] |= uint8_t(v << (bitPos % 8));
            else
              tex[off + k] = uint8_t(v >> (8 * k));
          }
        }
      if (c.clutFormat >= 0) {
        uint32_t entry = c.clutFormat == 3 ? 4 : 2;
        uint8_t* clut = r.scratch.Take<uint8_t>(1024, 64);
        for (int i = 0; i < 4; i++)
          for (uint32_t k = 0; k < entry; k++) clut[(i + c.start * 16) * entry + k] = uint8_t(c.clut[i] >> (8 * k));
        r.Clut(clut, uint32_t(c.clutFormat), 32, c.shift, c.mask, c.start);
      }
      r.Texture(tex, c.format, 5, 3, w, swizzled);
      r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, 100, 50, w, h, 0, 0, w, h, 0xFFFFFFFF), 6);
      ASSERT_EQ(r.lastResult, GE_RASTER_OK);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          uint32_t want = c.want[(x + y) % 4];
          ASSERT_EQ(Pixel(100 + x, 50 + y), want) << "texel " << x << ", " << y;
        }
    }
  }
}

// The 2D layer's rectangle (two triangles) covers exactly its pixels, maps texels 1:1 and draws no
// pixel twice along the shared edge; neighbouring rectangles meet without gaps or overlaps.
TEST_F(GeRasterTest, RectanglesCoverTheirPixelsOnce) {
  r.Blend(GE_BE_ADD << 8 | GE_BF_FIXED << 4 | GE_BF_FIXED, 0xFFFFFF, 0xFFFFFF);  // add
  struct {
    int x, y, w, h;
  } rects[] = {{10, 10, 16, 16}, {26, 10, 5, 16}, {10, 26, 21, 3}, {200, 100, 1, 1}, {300, 200, 37, 11}};
  for (auto& q : rects)
    r.Draw(
        GE_PRIM_TRIANGLES, kVt2DColour,
        [&] {
          V2DColour* v = r.scratch.Take<V2DColour>(6);
          uint32_t c = 0xFF101010;
          V2DColour k[4] = {{c, int16_t(q.x), int16_t(q.y), 0, 0},
                            {c, int16_t(q.x + q.w), int16_t(q.y), 0, 0},
                            {c, int16_t(q.x), int16_t(q.y + q.h), 0, 0},
                            {c, int16_t(q.x + q.w), int16_t(q.y + q.h), 0, 0}};
          v[0] = k[0], v[1] = k[1], v[2] = k[2], v[3] = k[1], v[4] = k[2], v[5] = k[3];
          return v;
        }(),
        6);
  int expected = 0;
  for (auto& q : rects) expected += q.w * q.h;
  EXPECT_EQ(CountPixels(0x101010), expected);
  EXPECT_EQ(CountPixels(0x202020), 0);  // nothing drawn twice
  EXPECT_EQ(Rgb(Pixel(9, 10)), 0u);
  EXPECT_EQ(Rgb(Pixel(31, 10)), 0u);
  EXPECT_EQ(Rgb(Pixel(30, 28)), 0x101010u);
}

// Triangles of every shape cover exactly the pixels whose centres the fill rule puts inside: vertices
// snapped to 1/16 pixel, centres at (x + 0.5, y + 0.5), a centre on an edge inside only for a top or
// left edge. The triangles (random, from a fixed seed, with slivers, level edges and vertices on pixel
// centres among them) are checked pixel by pixel against the edge functions.
TEST_F(GeRasterTest, TrianglesCoverThePixelsTheFillRulePutsInside) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  const uint32_t vt = GE_VT_THROUGH | GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;
  uint32_t seed = 12345;
  auto next = [&seed](int n) {  // 0 .. n - 1
    seed = seed * 1103515245u + 12345u;
    return int(seed >> 16) % n;
  };
  constexpr int kSize = 48;  // the triangles lie within kSize x kSize pixels at (16, 16)
  auto coordinate = [&](int kind) {
    switch (kind) {
      case 0: return 16.0f + float(next(kSize * 16)) / 16.0f;       // a sixteenth
      case 1: return 16.0f + float(next(kSize)) + 0.5f;             // a pixel centre
      default: return 16.0f + float(next(kSize * 1000)) / 1000.0f;  // between sixteenths
    }
  };
  auto snap = [](float v) {
    float f = v * 16.0f;
    return int64_t(f + (f >= 0 ? 0.5f : -0.5f));
  };
  for (int t = 0; t < 600; t++) {
    V* v = r.scratch.Take<V>(3);
    const int kind = next(3);
    for (int i = 0; i < 3; i++) v[i] = {0xFFFFFFFF, coordinate(kind), coordinate(kind), 0};
    if (t % 5 == 1) v[1].y = v[0].y;  // a level edge
    if (t % 5 == 2) v[2].x = v[0].x + float(next(3)) / 16.0f, v[2].y = v[0].y + float(next(kSize * 16)) / 16.0f;
    for (int y = 0; y < 16 + kSize + 2; y++) std::memset(&Frame()[y * 512], 0, 4 * (16 + kSize + 2));
    r.Draw(GE_PRIM_TRIANGLES, vt, v, 3);
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; i++) X[i] = snap(v[i].x), Y[i] = snap(v[i].y);
    if ((X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]) < 0) std::swap(X[1], X[2]), std::swap(Y[1], Y[2]);
    int wrong = 0;
    for (int py = 0; py < 16 + kSize + 2; py++)
      for (int px = 0; px < 16 + kSize + 2; px++) {
        const int64_t cx = 16 * px + 8, cy = 16 * py + 8;
        bool inside = (X[1] - X[0]) * (Y[2] - Y[0]) != (X[2] - X[0]) * (Y[1] - Y[0]);
        for (int e = 0; e < 3; e++) {
          const int i = e, j = (e + 1) % 3;
          const int64_t f = (X[j] - X[i]) * (cy - Y[i]) - (Y[j] - Y[i]) * (cx - X[i]);
          const int64_t a = Y[i] - Y[j], b = X[j] - X[i];
          inside &= f > 0 || (f == 0 && (a > 0 || (a == 0 && b > 0)));
        }
        wrong += inside != (Pixel(px, py) != 0);
      }
    EXPECT_EQ(wrong, 0) << "triangle " << t << ": (" << v[0].x << ", " << v[0].y << ") (" << v[1].x << ", " << v[1].y
                        << ") (" << v[2].x << ", " << v[2].y << ")";
    if (wrong) break;
    if (r.scratch.next + 64 > kScratchEnd) r.scratch = Scratch{};
  }
}

// Nearest texels of a magnified texture, linear filtering between two texels, repeat and clamp.
TEST_F(GeRasterTest, FilteringAndWrapping) {
  uint32_t* tex = r.scratch.Take<uint32_t>(4 * 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) tex[y * 4 + x] = x == 0 ? 0xFF000000 : 0xFFFFFFFF;  // first column black
  r.Texture(tex, GE_TPF_8888, 2, 2, 4);
  // sprite of 8 x 8 pixels over texels 0..8 (two repeats): black at pixels 0 and 4
  V2DUV* v = r.scratch.Take<V2DUV>(2);
  v[0] = {0, 0, 10, 10, 0}, v[1] = {8, 8, 18, 18, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DUV, v, 2);
  EXPECT_EQ(Rgb(Pixel(10, 12)), 0u);
  EXPECT_EQ(Rgb(Pixel(14, 12)), 0u);
  EXPECT_EQ(Rgb(Pixel(13, 12)), 0xFFFFFFu);
  // clamped: only the first column is black
  r.W(GE_TEX_WRAP, 1 | 1 << 8);
  V2DUV* c = r.scratch.Take<V2DUV>(2);
  c[0] = {0, 0, 30, 10, 0}, c[1] = {8, 8, 38, 18, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DUV, c, 2);
  EXPECT_EQ(Rgb(Pixel(30, 12)), 0u);
  EXPECT_EQ(Rgb(Pixel(34, 12)), 0xFFFFFFu);
  // linear, two texels (black, white) stretched over 8 pixels: a ramp from black to white
  uint32_t* ramp = r.scratch.Take<uint32_t>(2);
  ramp[0] = 0xFF000000, ramp[1] = 0xFFFFFFFF;
  r.Texture(ramp, GE_TPF_8888, 1, 0, 2);
  r.W(GE_TEX_WRAP, 1 | 1 << 8);
  r.W(GE_TEX_FILTER, 1 | 1 << 8);
  V2DUV* l = r.scratch.Take<V2DUV>(2);
  l[0] = {0, 0, 50, 10, 0}, l[1] = {2, 1, 58, 11, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DUV, l, 2);
  uint32_t prev = 0;
  for (int x = 50; x < 58; x++) {
    uint32_t g = Pixel(x, 10) & 0xFF;
    EXPECT_GE(g, prev) << x;
    prev = g;
  }
  EXPECT_EQ(Pixel(50, 10) & 0xFF, 0u);                    // clamped below the first texel centre
  EXPECT_EQ(Pixel(57, 10) & 0xFF, 255u);                  // and above the last
  EXPECT_NEAR(double(Pixel(54, 10) & 0xFF), 159.0, 2.0);  // u 1.125: 5/8 of the way from texel 0 to 1
}

// The blend presets of the engine: source and destination with known colours and alpha; the result
// follows the preset's equation within one step of rounding.
TEST_F(GeRasterTest, BlendPresets) {
  struct Case {
    const char* name;
    uint32_t alpha, fixA, fixB;
    double (*f)(double s, double sa, double d, double da);
  };
  const Case cases[] = {
      {"keep destination", 0x0AA, 0x000000, 0xFFFFFF, [](double, double, double d, double) { return d; }},
      {"replace", 0x0AA, 0xFFFFFF, 0x000000, [](double s, double, double, double) { return s; }},
      {"normal", 0x032, 0, 0, [](double s, double sa, double d, double) { return s * sa + d * (1 - sa); }},
      {"add", 0x0A2, 0x000000, 0xFFFFFF, [](double s, double sa, double d, double) { return d + s * sa; }},
      {"subtract", 0x2A2, 0x000000, 0xFFFFFF, [](double s, double sa, double d, double) { return d - s * sa; }},
      {"by destination alpha", 0x054, 0, 0,
       [](double s, double, double d, double da) { return s * da + d * (1 - da); }},
      {"add by destination alpha", 0x0A4, 0x000000, 0xFFFFFF,
       [](double s, double, double d, double da) { return d + s * da; }},
      {"subtract by destination alpha", 0x2A4, 0x000000, 0xFFFFFF,
       [](double s, double, double d, double da) { return d - s * da; }},
      {"minimum", 0x300, 0, 0, [](double s, double, double d, double) { return std::min(s, d); }},
      {"maximum", 0x400, 0, 0, [](double s, double, double d, double) { return std::max(s, d); }},
      {"difference", 0x500, 0, 0, [](double s, double, double d, double) { return std::fabs(s - d); }},
      {"double source alpha", 0x0A6, 0x000000, 0x000000,
       [](double s, double sa, double, double) { return s * std::min(2 * sa, 2.0); }},
  };
  const uint32_t src[3] = {200, 100, 30}, dst[3] = {60, 120, 250};
  const uint32_t srcAlpha = 96, dstAlpha = 160;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.SetUp();
    for (int y = 0; y < 4; y++)
      for (int x = 0; x < 4; x++) Frame()[y * 512 + x] = Rgba(dst[0], dst[1], dst[2], dstAlpha);
    r.Blend(c.alpha, c.fixA, c.fixB);
    V2DColour* v = r.scratch.Take<V2DColour>(2);
    uint32_t colour = Rgba(src[0], src[1], src[2], srcAlpha);
    v[0] = {colour, 0, 0, 0, 0}, v[1] = {colour, 4, 4, 0, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
    for (int ch = 0; ch < 3; ch++) {
      double want = c.f(src[ch], srcAlpha / 255.0, dst[ch], dstAlpha / 255.0);
      want = std::clamp(want, 0.0, 255.0);
      EXPECT_NEAR(double(Pixel(1, 1) >> (8 * ch) & 0xFF), want, 1.01) << "channel " << ch;
    }
    EXPECT_EQ(Pixel(1, 1) >> 24, srcAlpha);  // the alpha written is the fragment's
  }
}

// Alpha test, colour and alpha write masks, and the scissor.
TEST_F(GeRasterTest, TestsMasksAndScissor) {
  uint32_t* tex = r.scratch.Take<uint32_t>(2);
  tex[0] = 0x00FFFFFF, tex[1] = 0xFF00FF00;  // transparent white, opaque green
  r.Texture(tex, GE_TPF_8888, 1, 0, 2);
  r.W(GE_ALPHA_TEST_ENABLE, 1);
  r.W(GE_ALPHA_TEST, GE_TEST_GREATER | 0 << 8 | 0xFF << 16);
  V2DUV* v = r.scratch.Take<V2DUV>(2);
  v[0] = {0, 0, 0, 0, 0}, v[1] = {2, 1, 2, 1, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DUV, v, 2);
  EXPECT_EQ(Pixel(0, 0), 0u);  // alpha 0 failed the test
  EXPECT_EQ(Pixel(1, 0), 0xFF00FF00u);
  r.W(GE_ALPHA_TEST_ENABLE, 0);
  r.W(GE_TEXTURE_ENABLE, 0);

  // masks: green and alpha are not written
  for (int x = 0; x < 4; x++) Frame()[10 * 512 + x] = 0x11223344;
  r.W(GE_PIXEL_MASK_RGB, 0x00FF00);
  r.W(GE_PIXEL_MASK_ALPHA, 0xFF);
  V2DColour* m = r.scratch.Take<V2DColour>(2);
  m[0] = {0xAABBCCDD, 0, 10, 0, 0}, m[1] = {0xAABBCCDD, 4, 11, 0, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, m, 2);
  EXPECT_EQ(Pixel(0, 10), 0x11BB33DDu);
  r.W(GE_PIXEL_MASK_RGB, 0);
  r.W(GE_PIXEL_MASK_ALPHA, 0);

  // scissor (100, 100)-(109, 104): a big rectangle writes 10 x 5 pixels
  r.W(GE_SCISSOR1, 100 | 100 << 10);
  r.W(GE_SCISSOR2, 109 | 104 << 10);
  V2DColour* big = r.scratch.Take<V2DColour>(2);
  big[0] = {0xFF0000FF, -50, -50, 0, 0}, big[1] = {0xFF0000FF, 400, 250, 0, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, big, 2);
  EXPECT_EQ(CountPixels(0x0000FF), 50);
  EXPECT_EQ(Rgb(Pixel(100, 100)), 0xFFu);
  EXPECT_EQ(Rgb(Pixel(109, 104)), 0xFFu);
}

// Clear mode writes the named buffers with the vertex values and no tests; depth clears to the
// vertex depth.
TEST_F(GeRasterTest, ClearMode) {
  for (int x = 0; x < 8; x++) Frame()[x] = 0x11223344, DepthBuf()[x] = 1234;
  r.W(GE_ALPHA_TEST_ENABLE, 1);
  r.W(GE_ALPHA_TEST, GE_TEST_NEVER);
  r.Blend(0x032, 0, 0);
  struct {
    uint32_t flags;
    uint32_t pixel;
    uint16_t depth;
  } cases[] = {
      {GE_CLEAR_COLOR, 0x1100CCDD, 1234},
      {GE_CLEAR_STENCIL, 0xAA223344, 1234},
      {GE_CLEAR_DEPTH, 0x11223344, 777},
      {GE_CLEAR_COLOR | GE_CLEAR_STENCIL | GE_CLEAR_DEPTH, 0xAA00CCDD, 777},
  };
  for (auto& c : cases) {
    Frame()[0] = 0x11223344, DepthBuf()[0] = 1234;
    r.W(GE_CLEAR_MODE, GE_CLEAR_ON | c.flags);
    V2DColour* v = r.scratch.Take<V2DColour>(2);
    v[0] = {0xAA00CCDD, 0, 0, 777, 0}, v[1] = {0xAA00CCDD, 1, 1, 777, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
    EXPECT_EQ(Pixel(0, 0), c.pixel) << std::hex << c.flags;
    EXPECT_EQ(DepthAt(0, 0), c.depth) << std::hex << c.flags;
  }
}

// Transformed triangles: the nearer one wins under the engine's reversed depth (greater or equal)
// whatever the drawing order; the depth write mask keeps the buffer; pixels outside the depth range
// are dropped.
TEST_F(GeRasterTest, DepthTestAndWriteMask) {
  r.W(GE_DEPTH_TEST_ENABLE, 1);
  r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  auto tri = [&](uint32_t colour, float z) {
    V* v = r.scratch.Take<V>(3);
    v[0] = {colour, -0.5f, -0.5f, z}, v[1] = {colour, 0.5f, -0.5f, z}, v[2] = {colour, 0.0f, 0.5f, z};
    return v;
  };
  const uint32_t vt = GE_VT_FLOAT << GE_VT_POS_SHIFT | GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT;
  // z = -0.5 is nearer (depth 49151) than z = 0.5 (depth 16383)
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(0xFF0000FF, -0.5f), 3);
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(0xFF00FF00, 0.5f), 3);
  EXPECT_EQ(Rgb(Pixel(240, 136)), 0x0000FFu);
  EXPECT_EQ(DepthAt(240, 136), 49151);
  r.SetUp();
  r.W(GE_DEPTH_TEST_ENABLE, 1);
  r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(0xFF00FF00, 0.5f), 3);
  r.W(GE_DEPTH_MASK, 1);
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(0xFF0000FF, -0.5f), 3);
  EXPECT_EQ(Rgb(Pixel(240, 136)), 0x0000FFu);
  EXPECT_EQ(DepthAt(240, 136), 16383);  // not written by the masked draw
  // a range of 20000-40000 drops the nearer triangle
  r.W(GE_DEPTH_MASK, 0);
  r.W(GE_MIN_DEPTH, 20000);
  r.W(GE_MAX_DEPTH, 40000);
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(0xFFFF0000, -0.5f), 3);
  EXPECT_EQ(Rgb(Pixel(240, 136)), 0x0000FFu);
}

// Through-mode drawing (the 2D and font layers) ignores the depth buffer: drawing order alone decides.
TEST_F(GeRasterTest, ThroughModeIgnoresDepth) {
  for (int x = 0; x < 4; x++) DepthBuf()[x] = 65535;
  r.W(GE_DEPTH_TEST_ENABLE, 1);
  r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  V2DColour* v = r.scratch.Take<V2DColour>(2);
  v[0] = {0xFF00FF00, 0, 0, 0, 0}, v[1] = {0xFF00FF00, 4, 1, 0, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
  EXPECT_EQ(Rgb(Pixel(0, 0)), 0x00FF00u);
  EXPECT_EQ(DepthAt(0, 0), 65535);
}

// Triangles reaching behind the near plane are cut at it; a triangle wholly behind draws nothing;
// back faces are culled by the chosen winding.
TEST_F(GeRasterTest, NearPlaneClippingAndCulling) {
  // a perspective projection: near 1, far 100, 90 degrees
  const float n = 1, f = 100;
  const float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (n + f) / (f - n), 1, 0, 0, -2 * n * f / (f - n), 0};
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
  struct V {
    float x, y, z;
  };
  const uint32_t vt = GE_VT_FLOAT << GE_VT_POS_SHIFT;
  r.W(GE_MATERIAL_AMBIENT, 0x00FFFF);
  r.W(GE_MATERIAL_ALPHA, 0xFF);
  // a floor-like triangle from z = -5 (behind) to z = 10
  V* v = r.scratch.Take<V>(3);
  v[0] = {-4, -1, 10}, v[1] = {4, -1, 10}, v[2] = {0, -1, -5};
  EXPECT_EQ(r.Draw(GE_PRIM_TRIANGLES, vt, v, 3), GE_RASTER_OK);
  int drawn = CountPixels(0x00FFFF);
  EXPECT_GT(drawn, 1000);
  EXPECT_EQ(Rgb(Pixel(240, 271)), 0x00FFFFu);  // the cut edge reaches the bottom of the screen
  EXPECT_EQ(Rgb(Pixel(240, 100)), 0u);         // nothing above the horizon
  // wholly behind the eye: nothing
  r.SetUp();
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
  V* b = r.scratch.Take<V>(3);
  b[0] = {-4, -1, -2}, b[1] = {4, -1, -2}, b[2] = {0, 1, -3};
  r.Draw(GE_PRIM_TRIANGLES, vt, b, 3);
  EXPECT_EQ(CountPixels(0), 480 * 272);
  // culling: the same triangle in both windings, with each cull face setting
  const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, ident, 16);
  r.W(GE_MATERIAL_AMBIENT, 0xFFFFFF);
  r.W(GE_CULL_ENABLE, 1);
  V* cw = r.scratch.Take<V>(3);  // clockwise on the screen (y grows downward there)
  cw[0] = {-0.5f, 0.5f, 0}, cw[1] = {0.5f, 0.5f, 0}, cw[2] = {0, -0.5f, 0};
  V* ccw = r.scratch.Take<V>(3);
  ccw[0] = cw[0], ccw[1] = cw[2], ccw[2] = cw[1];
  for (uint32_t face : {0u, 1u}) {
    r.W(GE_FRONT_FACE, face);
    for (int order = 0; order < 2; order++) {
      std::memset(Frame(), 0, 512 * 272 * 4);
      r.Draw(GE_PRIM_TRIANGLES, vt, order ? ccw : cw, 3);
      bool drawn = Rgb(Pixel(240, 136)) != 0;
      EXPECT_EQ(drawn, face == 0 ? order == 0 : order == 1) << "face " << face << " order " << order;
    }
  }
}

// Strips and fans make the triangles of their vertices; indexed draws pick vertices by index.
TEST_F(GeRasterTest, StripsFansAndIndices) {
  V2DColour* v = r.scratch.Take<V2DColour>(6);
  uint32_t c = 0xFFFFFFFF;
  // a strip of two quads: 0..20 x 0..10
  int16_t xs[6] = {0, 0, 10, 10, 20, 20}, ys[6] = {0, 10, 0, 10, 0, 10};
  for (int i = 0; i < 6; i++) v[i] = {c, xs[i], ys[i], 0, 0};
  r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt2DColour, v, 6);
  EXPECT_EQ(CountPixels(0xFFFFFF), 200);
  // a fan around (50, 50): a square 40..60
  V2DColour* f = r.scratch.Take<V2DColour>(6);
  int16_t fx[6] = {50, 40, 60, 60, 40, 40}, fy[6] = {50, 40, 40, 60, 60, 40};
  for (int i = 0; i < 6; i++) f[i] = {0xFF0000FF, fx[i], fy[i], 0, 0};
  r.Draw(GE_PRIM_TRIANGLE_FAN, kVt2DColour, f, 6);
  EXPECT_EQ(CountPixels(0x0000FF), 400);
  // indexed: the square 100..110 from four vertices and six u16 indices
  V2DColour* q = r.scratch.Take<V2DColour>(4);
  q[0] = {0xFF00FF00, 100, 100, 0, 0}, q[1] = {0xFF00FF00, 110, 100, 0, 0};
  q[2] = {0xFF00FF00, 100, 110, 0, 0}, q[3] = {0xFF00FF00, 110, 110, 0, 0};
  uint16_t* idx = r.scratch.Take<uint16_t>(6);
  const uint16_t order[6] = {0, 1, 2, 1, 2, 3};
  std::memcpy(idx, order, sizeof order);
  r.Draw(GE_PRIM_TRIANGLES, kVt2DColour | 2 << GE_VT_INDEX_SHIFT, q, 6, idx);
  EXPECT_EQ(CountPixels(0x00FF00), 100);
  // lines and points
  V2DColour* l = r.scratch.Take<V2DColour>(3);
  l[0] = {0xFFFF0000, 200, 200, 0, 0}, l[1] = {0xFFFF0000, 210, 200, 0, 0}, l[2] = {0xFFFF0000, 210, 205, 0, 0};
  r.Draw(GE_PRIM_LINE_STRIP, kVt2DColour, l, 3);
  EXPECT_EQ(CountPixels(0xFF0000), 15);
  V2DColour* p = r.scratch.Take<V2DColour>(1);
  p[0] = {0xFF808080, 300, 250, 0, 0};
  r.Draw(GE_PRIM_POINTS, kVt2DColour, p, 1);
  EXPECT_EQ(Rgb(Pixel(300, 250)), 0x808080u);
}

// Vertex lighting: ambient plus a directional light on a face turned towards it and away from it;
// fog moves the colour towards the fog colour with distance.
TEST_F(GeRasterTest, LightingAndFog) {
  struct V {
    float nx, ny, nz, x, y, z;
  };
  const uint32_t vt = GE_VT_FLOAT << GE_VT_POS_SHIFT | GE_VT_FLOAT << GE_VT_NORMAL_SHIFT;
  auto tri = [&](float nz, float xoff) {
    V* v = r.scratch.Take<V>(3);
    v[0] = {0, 0, nz, xoff - 0.2f, -0.2f, 0}, v[1] = {0, 0, nz, xoff + 0.2f, -0.2f, 0},
    v[2] = {0, 0, nz, xoff, 0.2f, 0};
    return v;
  };
  r.W(GE_LIGHTING_ENABLE, 1);
  r.W(GE_LIGHT0_ENABLE, 1);
  r.W(GE_LIGHT_TYPE0, GE_LIGHT_DIRECTIONAL << 8 | GE_LIGHT_DIFFUSE_SPECULAR);
  r.F(GE_LIGHT_POS0, 0), r.F(GE_LIGHT_POS0 + 1, 0), r.F(GE_LIGHT_POS0 + 2, 1);  // towards +z
  r.W(GE_LIGHT_DIFFUSE0, 0xCCCCCC);                                             // 0.8
  r.W(GE_AMBIENT_COLOR, 0x333333);                                              // 0.2
  r.W(GE_AMBIENT_ALPHA, 0xFF);
  r.W(GE_MATERIAL_AMBIENT, 0x0000FF);
  r.W(GE_MATERIAL_DIFFUSE, 0x0000FF);
  r.W(GE_MATERIAL_ALPHA, 0xFF);
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(1, -0.5f), 3);          // faces the light
  r.Draw(GE_PRIM_TRIANGLES, vt, tri(-1, 0.5f), 3);          // faces away
  EXPECT_NEAR(double(Pixel(120, 136) & 0xFF), 255.0, 1.0);  // 0.2 + 0.8
  EXPECT_NEAR(double(Pixel(360, 136) & 0xFF), 51.0, 1.0);   // ambient only
  EXPECT_EQ(Pixel(120, 136) >> 8 & 0xFFFF, 0u);

  // fog: end 10, range 1/10; the view looks along -z, so a point at view z = -5 is half fogged
  r.SetUp();
  r.W(GE_FOG_ENABLE, 1);
  r.F(GE_FOG_END, 10);
  r.F(GE_FOG_RANGE, 0.1f);
  r.W(GE_FOG_COLOR, 0xFF0000);  // blue
  r.W(GE_MATERIAL_AMBIENT, 0x0000FF);
  r.W(GE_MATERIAL_ALPHA, 0xFF);
  const float world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -5};
  r.Matrix(GE_WORLD_START, GE_WORLD_DATA, world, 12);
  struct P {
    float x, y, z;
  };
  P* t = r.scratch.Take<P>(3);
  t[0] = {-0.5f, -0.5f, 0}, t[1] = {0.5f, -0.5f, 0}, t[2] = {0, 0.5f, 0};
  // an orthographic projection that ignores z, so the triangle stays on the screen
  const float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
  r.Draw(GE_PRIM_TRIANGLES, GE_VT_FLOAT << GE_VT_POS_SHIFT, t, 3);
  uint32_t p = Pixel(240, 136);
  EXPECT_NEAR(double(p & 0xFF), 127.5, 1.5);
  EXPECT_NEAR(double(p >> 16 & 0xFF), 127.5, 1.5);
}

// Vertices under directional lights alone are lit four at a time: every vertex gets the colours,
// to the bit, that the one-at-a-time lighting gives it, which a point light of no colour added last
// brings into play (it adds +0 to every sum).
TEST_F(GeRasterTest, DirectionalLightsLightEveryVertexAsTheGeneralLightingDoes) {
  struct V {
    uint32_t colour;
    float nx, ny, nz, x, y, z;
  };
  struct Case {
    const char* name;
    uint32_t source;         // GE_MATERIAL_VERTEX_* from the vertex colour
    bool vertexColour;       // the vertices carry colours
    uint32_t components[3];  // of lights 0-2 (all on, directional)
    bool separate, reverse;
    float power;
  };
  const uint32_t D = GE_LIGHT_AMBIENT_DIFFUSE, DS = GE_LIGHT_DIFFUSE_SPECULAR, PD = GE_LIGHT_POWERED_DIFFUSE;
  const Case cases[] = {
      {"material colours, two specular lights", 0, false, {DS, DS, D}, false, false, 12},
      {"vertex colours for every term", 7, true, {DS, D, DS}, false, false, 3},
      {"material ambient colour for vertices without one", 1, false, {DS, DS, DS}, false, false, 1},
      {"separate specular colour", 4, true, {DS, DS, D}, true, false, 20},
      {"powered diffuse", 2, true, {PD, DS, PD}, false, false, 0.5f},
      {"reversed normals", 3, true, {DS, PD, D}, true, true, 7},
  };
  // nine vertices: two blocks of four and one left over; normals towards, across and away from the
  // lights, one of no length
  const float normals[9][3] = {{0, 0, 1}, {0.6f, 0, 0.8f},       {0, -0.28f, 0.96f},   {0, 0, -1},   {1, 0, 0},
                               {0, 0, 0}, {-0.6f, 0.64f, 0.48f}, {0.36f, 0.48f, 0.8f}, {-0.0f, 0, 1}};
  const float lights[3][3] = {{0, 0, 1}, {0.3f, -0.4f, 0.5f}, {-1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ge_raster::ScreenVertex> seen[2];
    for (int withPoint = 0; withPoint < 2; withPoint++) {
      r.SetUp();
      r.W(GE_LIGHTING_ENABLE, 1);
      r.W(GE_MATERIAL_SOURCE, c.source);
      r.W(GE_MATERIAL_EMISSIVE, 0x102030);
      r.W(GE_MATERIAL_AMBIENT, 0x405060);
      r.W(GE_MATERIAL_ALPHA, 0xC0);
      r.W(GE_MATERIAL_DIFFUSE, 0x80A0FF);
      r.W(GE_MATERIAL_SPECULAR, 0xFFE0C0);
      r.W(GE_AMBIENT_COLOR, 0x202428);
      r.W(GE_AMBIENT_ALPHA, 0xE0);
      r.F(GE_SPECULAR_POWER, c.power);
      r.W(GE_LIGHT_MODE, c.separate);
      r.W(GE_REVERSE_NORMAL, c.reverse);
      for (int i = 0; i < 3; i++) {
        r.W(GE_LIGHT0_ENABLE + i, 1);
        r.W(GE_LIGHT_TYPE0 + i, GE_LIGHT_DIRECTIONAL << 8 | c.components[i]);
        for (int k = 0; k < 3; k++) r.F(GE_LIGHT_POS0 + 3 * i + k, lights[i][k]);
        r.W(GE_LIGHT_AMBIENT0 + 3 * i, 0x101010 * uint32_t(i + 1));
        r.W(GE_LIGHT_DIFFUSE0 + 3 * i, 0xC08040 >> (4 * i));
        r.W(GE_LIGHT_SPECULAR0 + 3 * i, 0xFFFFFF - 0x302010 * uint32_t(i));
      }
      if (withPoint) {
        r.W(GE_LIGHT0_ENABLE + 3, 1);
        r.W(GE_LIGHT_TYPE0 + 3, GE_LIGHT_POINT << 8 | GE_LIGHT_DIFFUSE_SPECULAR);
        r.F(GE_LIGHT_POS0 + 9, 0), r.F(GE_LIGHT_POS0 + 10, 0), r.F(GE_LIGHT_POS0 + 11, 1);
      }
      V* v = r.scratch.Take<V>(9);
      for (int i = 0; i < 9; i++)
        v[i] = {0xFF000000u | 0x1F3D5Bu * uint32_t(i + 1),
                normals[i][0],
                normals[i][1],
                normals[i][2],
                -0.8f + 0.2f * float(i),
                i % 3 == 1 ? 0.5f : -0.5f,
                0.1f * float(i % 4)};
      const uint32_t vt = (c.vertexColour ? GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT : 0) |
                          GE_VT_FLOAT << GE_VT_NORMAL_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;
      if (!c.vertexColour)  // the same layout without the colour: the normal and position move up
        for (int i = 0; i < 9; i++) std::memmove(reinterpret_cast<float*>(v) + 6 * i, &v[i].nx, 6 * sizeof(float));
      GeRasterSetFillHook(
          [](void* user, const ge_raster::Draw&, int count, const ge_raster::ScreenVertex* sv) {
            for (int i = 0; i < 3 && i < count; i++)
              static_cast<std::vector<ge_raster::ScreenVertex>*>(user)->push_back(sv[i]);
          },
          &seen[withPoint]);
      r.Draw(GE_PRIM_TRIANGLES, vt, v, 9);
      GeRasterSetFillHook(nullptr, nullptr);
    }
    ASSERT_EQ(seen[0].size(), 9u);
    ASSERT_EQ(seen[1].size(), 9u);
    bool specular = false;
    for (int i = 0; i < 9; i++) {
      const ge_raster::ScreenVertex &a = seen[0][i], &b = seen[1][i];
      EXPECT_EQ(std::memcmp(&a.r, &b.r, 7 * sizeof(float)), 0)
          << "vertex " << i << ": " << a.r << " " << a.g << " " << a.b << " " << a.a << " " << a.sr << " " << a.sg
          << " " << a.sb << " against " << b.r << " " << b.g << " " << b.b << " " << b.a << " " << b.sr << " " << b.sg
          << " " << b.sb;
      specular |= a.sr > 0;
    }
    EXPECT_EQ(specular, c.separate);  // the separate specular colour is there and taken apart
  }
}

// Data outside console memory never reaches the rasteriser (the executor refuses the draw); a frame
// buffer outside is refused by the rasteriser; texture rows that run past the end of memory read as
// transparent black; nothing is drawn by a refused draw.
TEST_F(GeRasterTest, BadAddressesAreRefused) {
  V2DColour* ok = r.scratch.Take<V2DColour>(2);
  ok[0] = {0xFFFFFFFF, 0, 0, 0, 0}, ok[1] = {0xFFFFFFFF, 4, 4, 0, 0};
  // vertices beyond the end of main memory
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, GePointer(0x0C000000 - 8), 2);
  EXPECT_EQ(r.lastError, GE_ERROR_BAD_ADDRESS);
  // an index that reaches past the end of video memory
  r.SetUp();
  uint8_t* idx = r.scratch.Take<uint8_t>(2);
  idx[0] = 0, idx[1] = 255;
  r.Draw(GE_PRIM_SPRITES, kVt2DColour | 1 << GE_VT_INDEX_SHIFT, GePointer(0x04200000 - 12 * 10), 2, idx);
  EXPECT_EQ(r.lastError, GE_ERROR_BAD_ADDRESS);
  // a frame buffer outside
  r.SetUp();
  r.W(GE_FRAME_BUFFER, 0xFF0000);
  r.W(GE_FRAME_WIDTH, 512 | 0xB << 16);
  EXPECT_EQ(r.Draw(GE_PRIM_SPRITES, kVt2DColour, ok, 2), GE_RASTER_BAD_FRAME_BUFFER);
  EXPECT_EQ(r.lastError, GE_OK);
  EXPECT_EQ(CountPixels(0), 480 * 272);
  // primitive type 7 handed over directly
  GeDraw d{};
  d.command = GE_PRIM;
  d.primitive = 7;
  d.count = 2;
  d.vertexType = kVt2DColour;
  d.vertexAddress = GeAddressOf(ok);
  EXPECT_EQ(GeRasterDraw(d, r.s), GE_RASTER_BAD_PRIMITIVE);

  // a 4 x 4 texture whose first row is the last 16 bytes of video memory: the rows after it read as 0
  r.SetUp();
  uint32_t* last = static_cast<uint32_t*>(GePointer(0x04200000 - 16));
  for (int i = 0; i < 4; i++) last[i] = 0xFF00FF00;
  r.Texture(last, GE_TPF_8888, 2, 2, 4);
  V2DUV* v = r.scratch.Take<V2DUV>(2);
  v[0] = {0, 0, 0, 0, 0}, v[1] = {4, 4, 4, 4, 0};
  EXPECT_EQ(r.Draw(GE_PRIM_SPRITES, kVt2DUV, v, 2), GE_RASTER_OK);
  EXPECT_EQ(r.lastError, GE_OK);
  EXPECT_EQ(Pixel(3, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(3, 3), 0u);
}

// A flat rectangle of one colour over the pixels x0..x1-1, y0..y1-1, transformed (so that the depth
// test applies) at depth 32767 (z 0).
void PixelRect(Raster& r, int x0, int y0, int x1, int y1, uint32_t colour) {
  struct V {
    uint32_t colour;
    float x, y, z;
  };
  auto nx = [](int x) { return float(x) / 240 - 1; };
  auto ny = [](int y) { return 1 - float(y) / 136; };
  V* v = r.scratch.Take<V>(4);
  v[0] = {colour, nx(x0), ny(y0), 0}, v[1] = {colour, nx(x1), ny(y0), 0};
  v[2] = {colour, nx(x0), ny(y1), 0}, v[3] = {colour, nx(x1), ny(y1), 0};
  r.Draw(GE_PRIM_TRIANGLE_STRIP, GE_VT_FLOAT << GE_VT_POS_SHIFT | GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT, v, 4);
}

// Every stencil operation on stored stencils 0, 128 and 255 (the frame buffer's alpha), on each of the
// three outcomes: the stencil test failed, the depth test failed, both passed.
TEST_F(GeRasterTest, StencilOperations) {
  const uint32_t ref = 0x5A, fragment = 0xFFC08040, background = 0x102030;
  const uint32_t stored[3] = {0, 128, 255};
  struct Case {
    const char* name;
    uint32_t op;
    uint32_t want[3];  // the new stencil of each stored one
  } cases[] = {
      {"keep", GE_SOP_KEEP, {0, 128, 255}},           {"zero", GE_SOP_ZERO, {0, 0, 0}},
      {"replace", GE_SOP_REPLACE, {ref, ref, ref}},   {"invert", GE_SOP_INVERT, {255, 127, 0}},
      {"increment", GE_SOP_INCREMENT, {1, 129, 255}}, {"decrement", GE_SOP_DECREMENT, {0, 127, 254}},
  };
  enum { kStencilFails, kDepthFails, kBothPass };
  for (const Case& c : cases) {
    for (int outcome : {kStencilFails, kDepthFails, kBothPass}) {
      SCOPED_TRACE(testing::Message() << c.name << ", outcome " << outcome);
      r.SetUp();
      for (int i = 0; i < 3; i++)
        for (int y = 0; y < 8; y++)
          for (int x = 0; x < 8; x++) Frame()[y * 512 + 8 * i + x] = stored[i] << 24 | background;
      r.W(GE_STENCIL_TEST_ENABLE, 1);
      r.W(GE_STENCIL_TEST, (outcome == kStencilFails ? GE_TEST_NEVER : GE_TEST_ALWAYS) | ref << 8 | 0xFF << 16);
      r.W(GE_STENCIL_OP, outcome == kStencilFails ? c.op : outcome == kDepthFails ? c.op << 8 : c.op << 16);
      r.W(GE_DEPTH_TEST_ENABLE, outcome == kDepthFails ? 1 : 0);
      r.W(GE_DEPTH_TEST, GE_TEST_NEVER);
      PixelRect(r, 0, 0, 24, 8, fragment);
      for (int i = 0; i < 3; i++) {
        uint32_t p = Pixel(8 * i + 4, 4);
        EXPECT_EQ(p >> 24, c.want[i]) << "stored " << stored[i];
        EXPECT_EQ(Rgb(p), outcome == kBothPass ? Rgb(fragment) : background) << "stored " << stored[i];
      }
    }
  }
}

// Every stencil test function with the reference below, equal to and above the stored stencil (128),
// and a mask that makes two different values equal.
TEST_F(GeRasterTest, StencilTestFunctions) {
  const bool passes[8][3] = {
      {false, false, false}, {true, true, true},  {false, true, false}, {true, false, true},
      {true, false, false},  {true, true, false}, {false, false, true}, {false, true, true},
  };  // never, always, equal, not equal, less, less or equal, greater, greater or equal
  const uint32_t fragment = 0xFFC08040, background = 0x102030;
  for (uint32_t func = 0; func < 8; func++) {
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(testing::Message() << "function " << func << ", reference " << 127 + k);
      r.SetUp();
      Frame()[0] = 128u << 24 | background;
      r.W(GE_STENCIL_TEST_ENABLE, 1);
      r.W(GE_STENCIL_TEST, func | uint32_t(127 + k) << 8 | 0xFF << 16);
      V2DColour* v = r.scratch.Take<V2DColour>(2);
      v[0] = {fragment, 0, 0, 0, 0}, v[1] = {fragment, 1, 1, 0, 0};
      r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
      EXPECT_EQ(Rgb(Pixel(0, 0)), passes[func][k] ? Rgb(fragment) : background);
      EXPECT_EQ(Pixel(0, 0) >> 24, 128u);  // kept
    }
  }
  r.SetUp();
  Frame()[0] = 0x85u << 24 | background;
  r.W(GE_STENCIL_TEST_ENABLE, 1);
  r.W(GE_STENCIL_TEST, GE_TEST_EQUAL | 0x8A << 8 | 0xF0 << 16);  // 0x80 under the mask, both
  V2DColour* v = r.scratch.Take<V2DColour>(2);
  v[0] = {fragment, 0, 0, 0, 0}, v[1] = {fragment, 1, 1, 0, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
  EXPECT_EQ(Rgb(Pixel(0, 0)), Rgb(fragment));
}

// U and V wrapped differently: a 4 x 4 texture whose first column is black and whose first row is red
// elsewhere, drawn 1:1 over two repeats in each direction.
TEST_F(GeRasterTest, WrapOfUAndVApart) {
  uint32_t* tex = r.scratch.Take<uint32_t>(4 * 4);
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) tex[y * 4 + x] = x == 0 ? 0xFF000000 : y == 0 ? 0xFF0000FF : 0xFFFFFFFF;
  r.Texture(tex, GE_TPF_8888, 2, 2, 4);
  struct Case {
    const char* name;
    uint32_t wrap;
    bool blackAt4, redAt4;  // column 4 black (U repeats), row 4 red (V repeats)
  } cases[] = {{"U clamped, V repeated", 1, false, true}, {"U repeated, V clamped", 1 << 8, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.W(GE_TEX_WRAP, c.wrap);
    V2DUV* v = r.scratch.Take<V2DUV>(2);
    v[0] = {0, 0, 10, 10, 0}, v[1] = {8, 8, 18, 18, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DUV, v, 2);
    EXPECT_EQ(Rgb(Pixel(10, 12)), 0u);
    EXPECT_EQ(Rgb(Pixel(14, 12)), c.blackAt4 ? 0u : 0xFFFFFFu);
    EXPECT_EQ(Rgb(Pixel(12, 10)), 0x0000FFu);
    EXPECT_EQ(Rgb(Pixel(12, 14)), c.redAt4 ? 0x0000FFu : 0xFFFFFFu);
    EXPECT_EQ(Rgb(Pixel(17, 17)), 0xFFFFFFu);
  }
}

// Each 16-bit frame buffer format: a colour written as it is (channels cut to the format's bits, red
// lowest) and blended over what the buffer holds (read back with its bits widened).
TEST_F(GeRasterTest, SixteenBitFrameBuffers) {
  // 8-bit channels from n bits, as the engine widens them (the top bits repeated below)
  auto widen = [](uint32_t v, int bits) { return bits == 4 ? v * 17 : bits == 5 ? v << 3 | v >> 2 : v << 2 | v >> 4; };
  struct Case {
    const char* name;
    uint32_t format;
    int bits[4];  // red, green, blue, alpha
    int shift[4];
    uint16_t held;  // what the buffer holds before the blend
  } cases[] = {
      {"5650", 0, {5, 6, 5, 0}, {0, 5, 11, 0}, 0x4A69},
      {"5551", 1, {5, 5, 5, 1}, {0, 5, 10, 15}, 0x2A4B},
      {"4444", 2, {4, 4, 4, 4}, {0, 4, 8, 12}, 0x5A3C},
  };
  const uint32_t colour = 0xC0F08010;  // red 0x10, green 0x80, blue 0xF0, alpha 0xC0
  auto* fb = reinterpret_cast<uint16_t*>(Frame());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.SetUp();
    r.W(GE_PIXEL_FORMAT, c.format);
    fb[0] = 0, fb[512] = c.held;
    V2DColour* v = r.scratch.Take<V2DColour>(2);
    v[0] = {colour, 0, 0, 0, 0}, v[1] = {colour, 1, 1, 0, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
    uint16_t want = 0;
    for (int ch = 0; ch < 4; ch++) want |= uint16_t((colour >> (8 * ch) & 0xFF) >> (8 - c.bits[ch]) << c.shift[ch]);
    EXPECT_EQ(fb[0], want);
    EXPECT_EQ(fb[1], 0) << "one pixel of two bytes";

    // the normal blend over the second row's pixel
    r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
    V2DColour* b = r.scratch.Take<V2DColour>(2);
    b[0] = {colour, 0, 1, 0, 0}, b[1] = {colour, 1, 2, 0, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, b, 2);
    const double a = 0xC0 / 255.0;
    for (int ch = 0; ch < 3; ch++) {
      uint32_t mask = (1u << c.bits[ch]) - 1;
      double held = widen(c.held >> c.shift[ch] & mask, c.bits[ch]);
      double blended = (colour >> (8 * ch) & 0xFF) * a + held * (1 - a);
      double got = widen(fb[512] >> c.shift[ch] & mask, c.bits[ch]);
      EXPECT_NEAR(got, blended, 256.0 / (1 << c.bits[ch]) + 1) << "channel " << ch;
    }
    // the fragment's alpha is written unblended
    if (c.bits[3]) {
      EXPECT_EQ(fb[512] >> c.shift[3], 0xC0u >> (8 - c.bits[3]));
    }
  }
}

}  // namespace
