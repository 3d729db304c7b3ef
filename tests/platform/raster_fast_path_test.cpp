// The rasteriser's fast span loops (batched pixels, decoded textures, four channels at once) give the
// same colour and depth, pixel for pixel, as its general per-pixel path. A colour test that passes
// everything sends a draw down the general path without changing what it draws, so each scene is
// drawn twice and the buffers compared whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "GeRasterTestUtil.h"

using namespace raster_test;

namespace {

#pragma pack(push, 1)
struct V3 {  // float uv, 8888 colour, float position
  float u, v;
  uint32_t colour;
  float x, y, z;
};
#pragma pack(pop)
constexpr uint32_t kVt3 = GE_VT_FLOAT | GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;

// Looking down -z: view-space z from -1 (depth 0) to -10 (depth 65535) with w = -z.
void Perspective(Raster& r) {
  const float a = -11.0f / 9, b = -20.0f / 9;
  const float proj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, a, -1, 0, 0, b, 0};
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
}

// A floor from near to far (perspective texture coordinates over several repeats) as a strip, with
// per-vertex colours or one colour.
void Floor(Raster& r, bool oneColour, float repeats) {
  V3* v = r.scratch.Take<V3>(4);
  uint32_t c[4] = {0xFFFFFFFF, 0xFF40C0FF, 0xC0FF8020, 0xFF2040FF};
  if (oneColour) c[1] = c[2] = c[3] = c[0] = 0xFFE0C0A0;
  v[0] = {0, 0, c[0], -3, -1, -1.2f};
  v[1] = {repeats, 0, c[1], 3, -1, -1.2f};
  v[2] = {0, repeats * 2, c[2], -3, -1, -9.5f};
  v[3] = {repeats, repeats * 2, c[3], 3, -1, -9.5f};
  r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt3, v, 4);
}

// A wall crossing the floor, half see-through, to test depth and blending over what is drawn.
void Wall(Raster& r) {
  V3* v = r.scratch.Take<V3>(4);
  v[0] = {0, 0, 0x80FFFFFF, -1.5f, -1.2f, -2};
  v[1] = {4, 0, 0xC0FFFFFF, 1.5f, -1.2f, -6};
  v[2] = {0, 3, 0x40FFFFFF, -1.5f, 1.5f, -2};
  v[3] = {4, 3, 0xFFFFFFFF, 1.5f, 1.5f, -6};
  r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt3, v, 4);
}

uint16_t* Noise16(Raster& r, int n, uint32_t seed) {
  uint16_t* t = r.scratch.Take<uint16_t>(size_t(n));
  for (int i = 0; i < n; i++) t[i] = uint16_t((uint32_t(i) + seed) * 2654435761u >> 16);
  return t;
}
uint32_t* Noise32(Raster& r, int n, uint32_t seed) {
  uint32_t* t = r.scratch.Take<uint32_t>(size_t(n));
  for (int i = 0; i < n; i++) t[i] = (uint32_t(i) + seed) * 2246822519u;
  return t;
}
uint8_t* Noise8(Raster& r, int n, uint32_t seed) {
  uint8_t* t = r.scratch.Take<uint8_t>(size_t(n));
  for (int i = 0; i < n; i++) t[i] = uint8_t((uint32_t(i) + seed) * 2654435761u >> 24);
  return t;
}

// Exact depths for flat rectangles: depth 30000 - 10000 z (z 0.25 gives 27500, -0.25 gives 32500).
void ExactDepths(Raster& r) { r.F(GE_VIEWPORT_SZ, -10000), r.F(GE_VIEWPORT_TZ, 30000); }

#pragma pack(push, 1)
struct VC {  // 8888 colour, float position
  uint32_t colour;
  float x, y, z;
};
#pragma pack(pop)
constexpr uint32_t kVtC = GE_VT_COLOR_8888 << GE_VT_COLOR_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;

// A flat rectangle of one colour from (x0, y0) to (x1, y1) in -1..1 at z.
void Rect(Raster& r, float x0, float y0, float x1, float y1, float z, uint32_t colour) {
  VC* v = r.scratch.Take<VC>(4);
  v[0] = {colour, x0, y0, z}, v[1] = {colour, x1, y0, z}, v[2] = {colour, x0, y1, z}, v[3] = {colour, x1, y1, z};
  r.Draw(GE_PRIM_TRIANGLE_STRIP, kVtC, v, 4);
}

// Eight columns, one per test function, of three cells (below, equal to and above the reference):
// cell (column, row) and its own colour.
void FunctionGrid(Raster& r, const std::function<void(int func)>& set, const std::function<float(int row)>& z,
                  const std::function<uint32_t(int row)>& alpha) {
  for (int func = 0; func < 8; func++) {
    set(func);
    for (int row = 0; row < 3; row++) {
      float x0 = -1 + 0.25f * float(func), y0 = -1 + 2.0f / 3 * float(row);
      uint32_t colour = alpha(row) << 24 | uint32_t(40 + 25 * func) | uint32_t(60 + 80 * row) << 8 | 0x300000u;
      Rect(r, x0 + 0.02f, y0 + 0.02f, x0 + 0.23f, y0 + 0.64f, z(row), colour);
    }
  }
}

// The outcomes of a test function for a value below, equal to and above the one it is compared with.
const bool kPasses[8][3] = {
    {false, false, false},  // never
    {true, true, true},     // always
    {false, true, false},   // equal
    {true, false, true},    // not equal
    {true, false, false},   // less
    {true, true, false},    // less or equal
    {false, false, true},   // greater
    {false, true, true},    // greater or equal
};

// The centre pixel of a cell of FunctionGrid shows the cell's colour when its fragment passed, else the
// background.
void ExpectFunctionGrid(uint32_t background, const std::function<uint32_t(int row)>& alpha) {
  for (int func = 0; func < 8; func++) {
    for (int row = 0; row < 3; row++) {
      float x = -1 + 0.25f * float(func) + 0.125f, y = -1 + 2.0f / 3 * float(row) + 0.33f;
      uint32_t colour = alpha(row) << 24 | uint32_t(40 + 25 * func) | uint32_t(60 + 80 * row) << 8 | 0x300000u;
      EXPECT_EQ(Pixel(int((x + 1) * 240), int((1 - y) * 136)), kPasses[func][row] ? colour : background)
          << "function " << func << ", row " << row;
    }
  }
}

struct Scene {
  const char* name;
  std::function<void(Raster&)> draw;
  std::function<void()> expect = nullptr;  // what either path must draw, where the scene knows it
};

void Lit(Raster& r) {
  r.W(GE_DEPTH_TEST_ENABLE, 1);
  r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  r.W(GE_TEX_FUNC, GE_TFX_MODULATE | 1 << 8);
  r.W(GE_TEX_FILTER, 1 | 1 << 8);
}

// An untextured triangle in one colour over the screen's upper left half, every depth written: x -0.9375 to
// 1.0625 to pixels 0 to 512, y 1.0625 to -0.9375 to rows 0 to 256, depth tz + sz z, z 0 on the left edge
// and z1 at the top right corner.
void DepthRamp(Raster& r, float sz, float tz, float z1, uint32_t colour) {
  r.F(GE_VIEWPORT_SX, 256), r.F(GE_VIEWPORT_SY, -128), r.F(GE_VIEWPORT_SZ, sz), r.F(GE_VIEWPORT_TZ, tz);
  r.W(GE_DEPTH_TEST_ENABLE, 1);
  r.W(GE_DEPTH_TEST, GE_TEST_ALWAYS);
  VC* v = r.scratch.Take<VC>(3);
  v[0] = {colour, -0.9375f, 1.0625f, 0}, v[1] = {colour, 1.0625f, 1.0625f, z1}, v[2] = {colour, -0.9375f, -0.9375f, 0};
  r.Draw(GE_PRIM_TRIANGLES, kVtC, v, 3);
}

// A floor and a see-through wall over it in a 16-bit frame buffer of this format.
void SixteenBitScene(Raster& r, uint32_t format) {
  r.W(GE_PIXEL_FORMAT, format);
  Perspective(r);
  r.Texture(Noise32(r, 32 * 32, 15 + format), GE_TPF_8888, 5, 5, 32);
  Lit(r);
  Floor(r, false, 3);
  r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
  Wall(r);
}

const Scene kScenes[] = {
    {"bilinear swizzled 5650, one colour, fog",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise16(r, 64 * 64, 1), GE_TPF_5650, 6, 6, 64, true);
       Lit(r);
       r.W(GE_FOG_ENABLE, 1);
       r.F(GE_FOG_END, 9), r.F(GE_FOG_RANGE, 1.0f / 8), r.W(GE_FOG_COLOR, 0xB2CCB2);
       Floor(r, true, 4);
     }},
    {"bilinear 8888, vertex colours, normal blend and alpha test over a floor",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise32(r, 32 * 32, 2), GE_TPF_8888, 5, 5, 32);
       Lit(r);
       Floor(r, false, 3);
       r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
       r.W(GE_ALPHA_TEST_ENABLE, 1);
       r.W(GE_ALPHA_TEST, GE_TEST_GREATER | 0x30 << 8 | 0xFF << 16);
       Wall(r);
     }},
    {"bilinear swizzled 8-bit palette, clamped, additive blend, nearer wins",
     [](Raster& r) {
       Perspective(r);
       uint32_t* clut = Noise32(r, 256, 3);
       r.Clut(clut, 3, 32);
       r.Texture(Noise8(r, 64 * 32, 4), GE_TPF_T8, 6, 5, 64, true);
       Lit(r);
       r.W(GE_TEX_WRAP, 1 | 1 << 8);
       Floor(r, false, 2);
       r.Blend(GE_BF_SRC_ALPHA | GE_BF_FIXED << 4 | GE_BE_ADD << 8, 0, 0x404040);
       r.W(GE_DEPTH_TEST, GE_TEST_GREATER);
       Wall(r);
     }},
    {"bilinear 4-bit palette with an odd buffer width, replace, texel alpha",
     [](Raster& r) {
       Perspective(r);
       uint16_t* clut = Noise16(r, 16, 5);
       r.Clut(clut, 2, 2);
       r.Texture(Noise8(r, 35 * 16, 6), GE_TPF_T4, 6, 4, 35);
       Lit(r);
       r.W(GE_TEX_FUNC, GE_TFX_REPLACE | 1 << 8);
       r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
       Floor(r, true, 3);
     }},
    {"nearest 4444 and 5551, depth test less with the depth write masked",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise16(r, 32 * 32, 7), GE_TPF_4444, 5, 5, 32);
       Lit(r);
       r.W(GE_TEX_FILTER, 0);
       Floor(r, false, 5);
       r.Texture(Noise16(r, 16 * 16, 8), GE_TPF_5551, 4, 4, 16, true);
       r.W(GE_TEX_FUNC, GE_TFX_DECAL | 1 << 8 | 1 << 16);
       r.W(GE_DEPTH_TEST_ENABLE, 1);
       r.W(GE_DEPTH_TEST, GE_TEST_LESS);
       r.W(GE_DEPTH_MASK, 1);
       Wall(r);
     }},
    {"linear between two mipmap levels",
     [](Raster& r) {
       Perspective(r);
       uint32_t* l0 = Noise32(r, 64 * 64, 9);
       uint32_t* l1 = Noise32(r, 32 * 32, 10);
       r.Texture(l0, GE_TPF_8888, 6, 6, 64);
       uint32_t a = GeAddressOf(l1);
       r.W(GE_TEX_ADDR0 + 1, a & 0xFFFFFF);
       r.W(GE_TEX_WIDTH0 + 1, 32 | (a >> 24 & 0xF) << 16);
       r.W(GE_TEX_SIZE0 + 1, 5 | 5 << 8);
       r.W(GE_TEX_MODE, 1 << 16);
       Lit(r);
       r.W(GE_TEX_FILTER, 7 | 1 << 8);
       r.W(GE_TEX_LEVEL, 1 | 0x08 << 16);  // constant level 0.5: half of each
       Floor(r, false, 8);
     }},
    {"a 2D picture stretched over the screen, then drawn over itself",
     [](Raster& r) {
       uint16_t* pic = Noise16(r, 64 * 64, 11);
       r.Texture(pic, GE_TPF_5650, 6, 6, 64, true);
       r.W(GE_TEX_FUNC, GE_TFX_MODULATE);
       r.W(GE_TEX_FILTER, 1 | 1 << 8);
       r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, 0, 0, 480, 272, 0, 0, 64, 40, 0xFFC0E0FF), 6);
       // the frame buffer as a texture of the same draw: its texels change as the draw goes
       r.Texture(Frame(), GE_TPF_8888, 9, 8, 512);
       r.W(GE_TEX_FUNC, GE_TFX_MODULATE);
       r.W(GE_TEX_FILTER, 1 | 1 << 8);
       r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, 10, 10, 200, 100, 3, 5, 120, 64, 0xFF8080FF), 6);
     }},
    {"every depth test function with the fragment below, at and above the stored depth",
     [](Raster& r) {
       ExactDepths(r);
       r.W(GE_DEPTH_TEST_ENABLE, 1);
       r.W(GE_DEPTH_TEST, GE_TEST_ALWAYS);
       Rect(r, -1, -1, 1, 1, 0, 0xFF808080);  // depth 30000 everywhere
       FunctionGrid(
           r, [&](int func) { r.W(GE_DEPTH_TEST, uint32_t(func)); }, [](int row) { return 0.25f - 0.25f * float(row); },
           [](int) { return 0xFFu; });
     },
     [] { ExpectFunctionGrid(0xFF808080, [](int) { return 0xFFu; }); }},
    {"every alpha test function with the alpha below, at and above the reference",
     [](Raster& r) {
       Rect(r, -1, -1, 1, 1, 0, 0xFF808080);
       r.W(GE_ALPHA_TEST_ENABLE, 1);
       FunctionGrid(
           r, [&](int func) { r.W(GE_ALPHA_TEST, uint32_t(func) | 0x80 << 8 | 0xFF << 16); }, [](int) { return 0.0f; },
           [](int row) { return uint32_t(0x7F + row); });
     },
     [] { ExpectFunctionGrid(0xFF808080, [](int row) { return uint32_t(0x7F + row); }); }},
    {"fragments at both limits of the depth range and beyond them",
     [](Raster& r) {
       ExactDepths(r);
       r.W(GE_MIN_DEPTH, 27500), r.W(GE_MAX_DEPTH, 32500);
       const float zs[5] = {0.5f, 0.25f, 0, -0.25f, -0.5f};  // 25000, 27500 (the minimum), 30000, 32500, 35000
       for (int i = 0; i < 5; i++) Rect(r, -1 + 0.4f * float(i), -1, -0.6f + 0.4f * float(i), 1, zs[i], 0xFF2080C0);
     },
     [] {
       for (int i = 0; i < 5; i++) EXPECT_EQ(Pixel(48 + 96 * i, 136), i == 0 || i == 4 ? 0u : 0xFF2080C0u) << i;
     }},
    {"bilinear 8888 floor, U clamped and V repeated",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise32(r, 32 * 32, 12), GE_TPF_8888, 5, 5, 32);
       Lit(r);
       r.W(GE_TEX_WRAP, 1);
       Floor(r, false, 3);
     }},
    {"bilinear 8888 with vertex colours and fog under add, then blend and modulate without the texel alpha",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise32(r, 32 * 32, 13), GE_TPF_8888, 5, 5, 32);
       Lit(r);
       r.W(GE_FOG_ENABLE, 1);
       r.F(GE_FOG_END, 9), r.F(GE_FOG_RANGE, 1.0f / 8), r.W(GE_FOG_COLOR, 0x4080C0);
       r.W(GE_TEX_FUNC, GE_TFX_ADD | 1 << 8);
       Floor(r, false, 3);
       r.W(GE_TEX_FUNC, GE_TFX_BLEND | 1 << 8);
       r.W(GE_TEX_ENV_COLOR, 0x2060A0);
       Wall(r);
       r.W(GE_TEX_FUNC, GE_TFX_MODULATE);
       Floor(r, false, 5);
     }},
    {"bilinear 8888 floors under fog, normal blend and an alpha test, modulated without the texel alpha: "
     "opaque vertex colours, one opaque colour, one see-through colour, one colour the test refuses, opaque "
     "vertex colours over texel coordinates below 0, and opaque vertex colours with U clamped",
     [](Raster& r) {
       auto floor = [&](float x0, float x1, const uint32_t(&c)[4], float uv0 = 0) {
         V3* v = r.scratch.Take<V3>(4);
         v[0] = {uv0, uv0, c[0], x0, -1, -1.2f}, v[1] = {uv0 + 2, uv0, c[1], x1, -1, -1.2f};
         v[2] = {uv0, uv0 + 6, c[2], x0, -1, -9.5f}, v[3] = {uv0 + 2, uv0 + 6, c[3], x1, -1, -9.5f};
         r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt3, v, 4);
       };
       Perspective(r);
       r.Texture(Noise32(r, 32 * 32, 16), GE_TPF_8888, 5, 5, 32);
       Lit(r);
       r.W(GE_TEX_FUNC, GE_TFX_MODULATE);
       r.W(GE_FOG_ENABLE, 1);
       r.F(GE_FOG_END, 9), r.F(GE_FOG_RANGE, 1.0f / 8), r.W(GE_FOG_COLOR, 0x80A0C0);
       r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
       r.W(GE_ALPHA_TEST_ENABLE, 1);
       r.W(GE_ALPHA_TEST, GE_TEST_GREATER | 0x30 << 8 | 0xFF << 16);
       floor(-3, 0.5f, {0xFFFFFFFF, 0xFF40C0FF, 0xFFFF8020, 0xFF2040FF});
       floor(-0.5f, 3, {0xFFE0C0A0, 0xFFE0C0A0, 0xFFE0C0A0, 0xFFE0C0A0});
       floor(-2, 2, {0x90A0E060, 0x90A0E060, 0x90A0E060, 0x90A0E060});
       floor(-3, 3, {0x20FFFFFF, 0x20FFFFFF, 0x20FFFFFF, 0x20FFFFFF});
       floor(-3, -1, {0xFFFFFFFF, 0xFF40C0FF, 0xFFFF8020, 0xFF2040FF}, -3.3f);  // texel coordinates below 0
       r.W(GE_TEX_WRAP, 1);
       floor(-1, 3, {0xFF2040FF, 0xFFFFFFFF, 0xFF40C0FF, 0xFFFF8020});
     }},
    {"nearest swizzled 5650 floor, U repeated and V clamped",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise16(r, 32 * 64, 13), GE_TPF_5650, 5, 6, 32, true);
       Lit(r);
       r.W(GE_TEX_FILTER, 0);
       r.W(GE_TEX_WRAP, 1 << 8);
       Floor(r, true, 3);
     }},
    // the states below go down the general path whichever way they are drawn; the comparison keeps a
    // faster path for them honest
    {"stencil operations on a floor and a wall over it",
     [](Raster& r) {
       Perspective(r);
       r.Texture(Noise32(r, 32 * 32, 14), GE_TPF_8888, 5, 5, 32);
       Lit(r);
       r.W(GE_STENCIL_TEST_ENABLE, 1);
       r.W(GE_STENCIL_TEST, GE_TEST_ALWAYS | 0x80 << 8 | 0xFF << 16);
       r.W(GE_STENCIL_OP, GE_SOP_KEEP | GE_SOP_KEEP << 8 | GE_SOP_REPLACE << 16);
       Floor(r, false, 3);
       r.W(GE_STENCIL_TEST, GE_TEST_EQUAL | 0x80 << 8 | 0xFF << 16);
       r.W(GE_STENCIL_OP, GE_SOP_INVERT | GE_SOP_DECREMENT << 8 | GE_SOP_INCREMENT << 16);
       Wall(r);
     }},
    {"untextured with fog: a floor of one colour, a see-through wall of vertex colours, and walls of one "
     "colour, solid and see-through, whose fog changes along their rows; normal blend, nearer or level wins",
     [](Raster& r) {
       auto slope = [&](float x0, float y0, float x1, float y1, uint32_t colour) {
         VC* v = r.scratch.Take<VC>(4);
         v[0] = {colour, x0, y0, -1.5f}, v[1] = {colour, x1, y0, -8}, v[2] = {colour, x0, y1, -1.5f};
         v[3] = {colour, x1, y1, -8};
         r.Draw(GE_PRIM_TRIANGLE_STRIP, kVtC, v, 4);
       };
       Perspective(r);
       r.W(GE_FOG_ENABLE, 1);
       r.F(GE_FOG_END, 9), r.F(GE_FOG_RANGE, 1.0f / 8), r.W(GE_FOG_COLOR, 0x3080E0);
       r.W(GE_DEPTH_TEST_ENABLE, 1);
       r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
       Floor(r, true, 1);
       r.Blend(GE_BF_SRC_ALPHA | GE_BF_ONE_MINUS_SRC_ALPHA << 4, 0, 0);
       Wall(r);
       slope(-1.4f, -0.9f, 1.2f, 0.1f, 0xFF204070);
       slope(-0.8f, -0.5f, 0.6f, 1.4f, 0x90405060);
     }},
    {"an untextured triangle whose depth steps by half an ulp along its rows from a first depth odd in the "
     "last place: the second sum rounds up to even and the sums stay there",
     [](Raster& r) {
       r.W(GE_SCISSOR1, 1);  // rows start at x 1.5: 40000 + 1.5 / 512 rounds to 40000 + 1 / 256
       DepthRamp(r, 2, 40000, 0.5f, 0xFF4080C0);
     },
     [] { EXPECT_EQ(DepthAt(400, 10), 40000); }},
    {"an untextured triangle whose depth crosses 32768 along its rows: past it the sums round to a move twice "
     "as coarse, so a row's sums are not its first plus a steady move",
     [](Raster& r) { DepthRamp(r, 3001, 31000, 1, 0xFF3060A0); }, [] { EXPECT_GT(DepthAt(470, 2), 32768); }},
    {"5650 frame buffer, a floor and a see-through wall", [](Raster& r) { SixteenBitScene(r, 0); }},
    {"5551 frame buffer, a floor and a see-through wall", [](Raster& r) { SixteenBitScene(r, 1); }},
    {"4444 frame buffer, a floor and a see-through wall", [](Raster& r) { SixteenBitScene(r, 2); }},
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class GeRasterFastPath : public testing::TestWithParam<Scene> {};

// Each scene three times: the fast loops this processor runs, the fast loops of processors without
// AVX2 (the same here when it has none), and the general path.
TEST_P(GeRasterFastPath, SameBuffersAsTheGeneralPath) {
  const Scene& scene = GetParam();
  enum Pass { kFast, kNarrow, kGeneral };
  const char* const names[] = {"fast path", "fast path without AVX2", "general path"};
  std::vector<uint32_t> frame[3];
  std::vector<uint16_t> depth[3];
  for (int pass = kFast; pass <= kGeneral; pass++) {
    Raster r;
    r.SetUp();
    if (pass == kGeneral) {
      r.W(GE_COLOR_TEST_ENABLE, 1);
      r.W(GE_COLOR_TEST, GE_TEST_ALWAYS);
    }
    GeRasterAllowWideSpans(pass != kNarrow);
    GeRasterResetStats();
    scene.draw(r);
    GeRasterAllowWideSpans(true);
    SCOPED_TRACE(names[pass]);
    EXPECT_EQ(GeRasterGetStats().refused, 0u) << scene.name;
    EXPECT_GT(GeRasterGetStats().pixels, 5000u) << scene.name;
    if (scene.expect) scene.expect();
    frame[pass].assign(Frame(), Frame() + 512 * 272);
    depth[pass].assign(DepthBuf(), DepthBuf() + 512 * 272);
  }
  for (int pass = kFast; pass < kGeneral; pass++) {
    int differ = 0, first = -1;
    for (int i = 0; i < 512 * 272; i++)
      if (frame[pass][i] != frame[kGeneral][i] || depth[pass][i] != depth[kGeneral][i]) {
        if (!differ++) first = i;
      }
    EXPECT_EQ(differ, 0) << scene.name << ": first at (" << first % 512 << ", " << first / 512 << ") " << names[pass]
                         << " " << std::hex << (first >= 0 ? frame[pass][first] : 0) << " general "
                         << (first >= 0 ? frame[kGeneral][first] : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, GeRasterFastPath, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& info) {
                           return "scene" + std::to_string(info.index);
                         });

}  // namespace

namespace {

// Clear mode fills the rows of an 8888 buffer whole; on a 16-bit buffer it goes pixel by pixel. Both
// write the same depths: a sprite's one depth over the screen, then a wall's depths that change
// along its rows.
TEST(GeRasterClearRows, SameDepthsAsThePixelPath) {
  std::vector<uint16_t> depth[2];
  for (int sixteen = 0; sixteen < 2; sixteen++) {
    Raster r;
    r.SetUp();
    if (sixteen) r.W(GE_PIXEL_FORMAT, GE_PF_5650);
    r.W(GE_CLEAR_MODE, GE_CLEAR_ON | GE_CLEAR_COLOR | GE_CLEAR_STENCIL | GE_CLEAR_DEPTH);
    V2DColour* v = r.scratch.Take<V2DColour>(2);
    v[0] = {0xFF302010, 0, 0, 777, 0}, v[1] = {0xFF302010, 480, 272, 777, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
    if (!sixteen) {
      EXPECT_EQ(Pixel(0, 0), 0xFF302010u);
      EXPECT_EQ(Pixel(479, 271), 0xFF302010u);
      EXPECT_EQ(DepthAt(479, 271), 777);
      EXPECT_EQ(Pixel(480, 0), 0u);  // beyond the scissor
    }
    Perspective(r);
    Wall(r);
    if (!sixteen) {  // the colour of the last vertex of either triangle
      uint32_t c = Pixel(240, 100);
      EXPECT_TRUE(c == 0x40FFFFFFu || c == 0xFFFFFFFFu) << std::hex << c;
    }
    depth[sixteen].assign(DepthBuf(), DepthBuf() + 512 * 272);
  }
  int differ = 0, walls = 0;
  for (int i = 0; i < 512 * 272; i++) differ += depth[0][i] != depth[1][i], walls += depth[0][i] > 777;
  EXPECT_EQ(differ, 0);
  EXPECT_GT(walls, 5000);
}

}  // namespace
