// Whole frames compared with stored pictures (tests/platform/golden): the pixels are deterministic,
// so any change shows. QUJ_UPDATE_GOLDEN=1 stores new pictures after a deliberate change.
#include <gtest/gtest.h>

#include <cmath>

#include "GeRasterTestUtil.h"

using namespace raster_test;

namespace {

// A 32 x 32 picture of 16 colours: rings over a checker, with transparent corners and a
// half-transparent border ring.
constexpr uint32_t kPalette[16] = {0x00000000, 0x80FFFFFF, 0xFF2020E0, 0xFF20E020, 0xFFE02020, 0xFF20E0E0,
                                   0xFFE020E0, 0xFFE0E020, 0xFF101010, 0xFF808080, 0xFF4080FF, 0xFFFF8040,
                                   0xFF80FF40, 0xFF4040A0, 0xFFA04040, 0xFFFFFFFF};

uint32_t PatternIndex(int x, int y) {
  float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
  float d = std::sqrt(dx * dx + dy * dy);
  if (d > 15) return 0;
  if (d > 12) return 1;
  uint32_t ring = uint32_t(d / 3);
  return 2 + (ring * 3 + ((x / 4 + y / 4) & 1) * 7) % 14;
}
uint32_t PatternTexel(int x, int y) { return kPalette[PatternIndex(x, y)]; }

uint32_t To16(uint32_t format, uint32_t c) {
  uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF, a = c >> 24;
  switch (format) {
    case GE_TPF_5650: return r >> 3 | (g >> 2) << 5 | (b >> 3) << 11;
    case GE_TPF_5551: return r >> 3 | (g >> 3) << 5 | (b >> 3) << 10 | (a >> 7) << 15;
    default: return r >> 4 | (g >> 4) << 4 | (b >> 4) << 8 | (a >> 4) << 12;
  }
}

// Writes the pattern in a format (indexed formats through a palette of the pattern's few colours).
void* MakeTexture(Raster& r, uint32_t format, bool swizzled) {
  const int w = 32, h = 32;
  const uint32_t bits[8] = {16, 16, 16, 32, 4, 8, 16, 32};
  uint32_t rowBytes = w * bits[format] / 8;
  uint8_t* tex = r.scratch.Take<uint8_t>(rowBytes * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint32_t c = PatternTexel(x, y);
      uint32_t v;
      if (format <= GE_TPF_4444)
        v = To16(format, c);
      else if (format == GE_TPF_8888)
        v = c;
      else
        v = PatternIndex(x, y);
      uint32_t bitPos = x * bits[format], byte = bitPos / 8;
      uint32_t off = swizzled ? (y / 8) * (rowBytes / 16) * 128 + (byte / 16) * 128 + (y % 8) * 16 + byte % 16
                              : y * rowBytes + byte;
      if (bits[format] == 4)
        tex[off] |= uint8_t(v << (bitPos % 8));
      else
        for (uint32_t k = 0; k < bits[format] / 8; k++) tex[off + k] = uint8_t(v >> (8 * k));
    }
  if (format >= GE_TPF_T4) {
    uint32_t* clut = r.scratch.Take<uint32_t>(256, 64);
    for (int i = 0; i < 16; i++) clut[i] = kPalette[i];
    r.Clut(clut, 3, 32);
  }
  r.Texture(tex, format, 5, 5, w, swizzled);
  r.W(GE_TEX_FUNC, GE_TFX_MODULATE | 1 << 8);
  return tex;
}

// A 2D frame as the 2D layer draws it: a gradient background, a rectangle of every texture format
// (and swizzled ones) with the normal blend preset, a rotated and a mirrored rectangle, and a row
// of the engine's blend presets over stripes.
TEST(GeRasterGolden, SpritesOfEveryFormatAndBlendPreset) {
  Raster r;
  r.SetUp();
  // background: two triangles with a colour per corner
  V2DColour* bg = r.scratch.Take<V2DColour>(6);
  V2DColour corner[4] = {
      {0xFF402010, 0, 0, 0, 0}, {0xFF804020, 480, 0, 0, 0}, {0xFF102040, 0, 272, 0, 0}, {0xFF201008, 480, 272, 0, 0}};
  bg[0] = corner[0], bg[1] = corner[1], bg[2] = corner[2], bg[3] = corner[1], bg[4] = corner[2], bg[5] = corner[3];
  r.Draw(GE_PRIM_TRIANGLES, kVt2DColour, bg, 6);

  // the opening state of the engine's frame: normal blending, alpha test greater than 0
  r.Blend(0x032, 0, 0);
  r.W(GE_ALPHA_TEST_ENABLE, 1);
  r.W(GE_ALPHA_TEST, GE_TEST_GREATER | 0xFF << 16);
  struct {
    uint32_t format;
    bool swizzled;
  } formats[] = {{GE_TPF_5650, false}, {GE_TPF_5551, false}, {GE_TPF_4444, false}, {GE_TPF_8888, false},
                 {GE_TPF_T4, false},   {GE_TPF_T8, false},   {GE_TPF_T16, false},  {GE_TPF_T32, false},
                 {GE_TPF_8888, true},  {GE_TPF_T4, true},    {GE_TPF_5551, true},  {GE_TPF_T8, true}};
  int i = 0;
  for (auto& f : formats) {
    MakeTexture(r, f.format, f.swizzled);
    int x = 16 + (i % 6) * 76, y = 16 + (i / 6) * 60;
    uint32_t tint = i == 3 ? 0xFF80FFFF : 0xFFFFFFFF;  // one of them tinted by the vertex colour
    r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, x, y, 48, 48, 0, 0, 32, 32, tint), 6);
    i++;
  }
  // mirrored (texture rectangle right to left) and semi-transparent by vertex alpha
  MakeTexture(r, GE_TPF_8888, false);
  r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, 16, 136, 64, 32, 32, 0, 0, 32, 0x80FFFFFF), 6);
  // rotated by 30 degrees about its centre, as the 2D layer writes it
  {
    V2DColourUV* q = r.scratch.Take<V2DColourUV>(6);
    const float cx = 140, cy = 152, a = 3.14159265f / 6;
    const float px[4] = {-24, 24, -24, 24}, py[4] = {-24, -24, 24, 24};
    const int16_t u[4] = {0, 32, 0, 32}, v[4] = {0, 0, 32, 32};
    V2DColourUV c[4];
    for (int k = 0; k < 4; k++) {
      float x = px[k] * std::cos(a) - py[k] * std::sin(a) + cx, y = px[k] * std::sin(a) + py[k] * std::cos(a) + cy;
      c[k] = {u[k], v[k], 0xFFFFFFFF, int16_t(std::trunc(x)), int16_t(std::trunc(y)), 0, 0};
    }
    q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = c[1], q[4] = c[2], q[5] = c[3];
    r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, q, 6);
  }

  // blend presets over black and white stripes with a destination alpha ramp
  r.W(GE_TEXTURE_ENABLE, 0);
  r.Blend(0x0AA, 0xFFFFFF, 0);  // replace
  for (int s = 0; s < 16; s++) {
    uint32_t shade = (s & 1) ? 0xFFFFFF : 0x202020;
    uint32_t colour = shade | uint32_t(s * 17) << 24;
    V2DColour* v = r.scratch.Take<V2DColour>(2);
    v[0] = {colour, int16_t(s * 30), 196, 0, 0}, v[1] = {colour, int16_t(s * 30 + 30), 272, 0, 0};
    r.Draw(GE_PRIM_SPRITES, kVt2DColour, v, 2);
  }
  struct {
    uint32_t alpha, fixA, fixB;
  } presets[] = {{0x0AA, 0x000000, 0xFFFFFF}, {0x0AA, 0xFFFFFF, 0x000000}, {0x032, 0, 0},
                 {0x0A2, 0x000000, 0xFFFFFF}, {0x2A2, 0x000000, 0xFFFFFF}, {0x054, 0, 0},
                 {0x0A4, 0x000000, 0xFFFFFF}, {0x2A4, 0x000000, 0xFFFFFF}};
  MakeTexture(r, GE_TPF_8888, false);
  int k = 0;
  for (auto& p : presets) {
    r.Blend(p.alpha, p.fixA, p.fixB);
    r.Draw(GE_PRIM_TRIANGLES, kVt2DColourUV, Quad(r, 8 + k * 59, 204, 52, 52, 0, 0, 32, 32, 0xC0FFFFFF), 6);
    k++;
  }
  ExpectGolden("sprites-formats-blends");
}

}  // namespace

namespace {

#pragma pack(push, 1)
struct V3 {
  float u, v;
  float nx, ny, nz;
  float x, y, z;
};
#pragma pack(pop)
constexpr uint32_t kVt3 = GE_VT_FLOAT | GE_VT_FLOAT << GE_VT_NORMAL_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;

// A closed column (a lit model of 2 x segments x rows triangles) as triangle strips, outward faces
// clockwise on the screen.
void Column(Raster& r, int segments, int rows, float radius, float height) {
  for (int row = 0; row < rows; row++) {
    V3* v = r.scratch.Take<V3>(2 * (segments + 1));
    for (int i = 0; i <= segments; i++)
      for (int k = 0; k < 2; k++) {
        float t = float(row + k) / float(rows), a = 6.2831853f * float(i) / float(segments);
        float rr = radius * (1.0f - 0.3f * t), c = std::cos(a), s = std::sin(a);
        v[2 * i + k] = {float(i) / float(segments) * 2, t, c, 0.3f, s, rr * c, height * t, rr * s};
      }
    r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt3, v, 2 * (segments + 1));
  }
}

// A lit, textured, fogged 3D scene in the engine's conventions (reversed depth, greater-or-equal
// test, perspective through the screen offset): a ground whose nearest triangles reach behind the
// near plane and are cut there, and two overlapping columns whose depth order decides what shows.
TEST(GeRasterGolden, LitTexturedFoggedModelsInDepthOrder) {
  Raster r;
  r.SetUp();
  // a sky by clear mode, depth cleared to 0
  r.W(GE_CLEAR_MODE, GE_CLEAR_ON | GE_CLEAR_COLOR | GE_CLEAR_STENCIL | GE_CLEAR_DEPTH);
  V2DColour* sky = r.scratch.Take<V2DColour>(2);
  sky[0] = {0xFFE0C0A0, 0, 0, 0, 0}, sky[1] = {0xFFE0C0A0, 480, 272, 0, 0};
  r.Draw(GE_PRIM_SPRITES, kVt2DColour, sky, 2);
  r.W(GE_CLEAR_MODE, 0);
  // camera: near 5, far 2000, view along -z from (0, 40, 160) looking a little down
  const float n = 5, f = 2000, k = 1.0f / std::tan(0.4f);
  const float proj[16] = {k, 0, 0, 0, 0, -k * 272 / 480, 0, 0, 0, 0, -(n + f) / (f - n), -1, 0, 0, -2 * n * f / (f - n),
                          0};
  const float c = std::cos(0.25f), s = std::sin(0.25f);
  const float view[12] = {1, 0, 0, 0, c, s, 0, -s, c, 0, -40 * c + 160 * s, -40 * s - 160 * c};
  r.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
  r.Matrix(GE_VIEW_START, GE_VIEW_DATA, view, 12);
  r.F(GE_VIEWPORT_SZ, -32751.0f), r.F(GE_VIEWPORT_TZ, 32768.0f);
  r.F(GE_VIEWPORT_SY, 136.0f);
  r.W(GE_MIN_DEPTH, 1), r.W(GE_MAX_DEPTH, 65535);
  r.W(GE_DEPTH_TEST_ENABLE, 1), r.W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
  r.Blend(0x032, 0, 0);
  // one directional light from above and the side, ambient 0.3
  r.W(GE_LIGHTING_ENABLE, 1);
  r.W(GE_LIGHT0_ENABLE, 1);
  r.W(GE_LIGHT_TYPE0, GE_LIGHT_DIRECTIONAL << 8 | GE_LIGHT_DIFFUSE_SPECULAR);
  r.F(GE_LIGHT_POS0, 0.5f), r.F(GE_LIGHT_POS0 + 1, 1), r.F(GE_LIGHT_POS0 + 2, 0.4f);
  r.W(GE_LIGHT_DIFFUSE0, 0xB0B0B0);
  r.W(GE_AMBIENT_COLOR, 0x4C4C4C), r.W(GE_AMBIENT_ALPHA, 0xFF);
  r.W(GE_MATERIAL_AMBIENT, 0xFFFFFF), r.W(GE_MATERIAL_ALPHA, 0xFF), r.W(GE_MATERIAL_DIFFUSE, 0xFFFFFF);
  // linear fog from 100 to 600
  r.W(GE_FOG_ENABLE, 1);
  r.F(GE_FOG_END, 600), r.F(GE_FOG_RANGE, 1.0f / 500), r.W(GE_FOG_COLOR, 0xE0C0A0);
  // a checker 5650 texture, swizzled, linear filtering, repeated
  uint16_t* checker = r.scratch.Take<uint16_t>(32 * 32);
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) {
      uint16_t v = ((x / 8 + y / 8) & 1) ? 0x07E0 | 0x0008 : 0x8410 | 0x001F;
      int byte = x * 2;
      checker[((y / 8) * 4 + byte / 16) * 64 + (y % 8) * 8 + (byte % 16) / 2] = v;
    }
  r.Texture(checker, GE_TPF_5650, 5, 5, 32, true);
  r.W(GE_TEX_FUNC, GE_TFX_MODULATE);
  r.W(GE_TEX_FILTER, 1 | 1 << 8);
  // the ground: quads of 40 units from z = 200 (behind the eye) to z = -600
  for (int row = 0; row < 20; row++) {
    V3* v = r.scratch.Take<V3>(2 * 21);
    for (int i = 0; i <= 20; i++)
      for (int kk = 0; kk < 2; kk++) {
        float x = float(i) * 40 - 400, z = 200 - float(row + kk) * 40;
        v[2 * i + kk] = {float(i), float(row + kk), 0, 1, 0, x, 0, z};
      }
    r.Draw(GE_PRIM_TRIANGLE_STRIP, kVt3, v, 2 * 21);
  }
  // two columns, the nearer drawn second and the farther third: the depth test keeps the nearer in front
  r.W(GE_CULL_ENABLE, 1);
  r.W(GE_FRONT_FACE, 1);
  const float nearer[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -10, 0, 20};
  const float farther[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 25, 0, -60};
  r.W(GE_MATERIAL_DIFFUSE, 0x80C0FF);
  r.Matrix(GE_WORLD_START, GE_WORLD_DATA, nearer, 12);
  Column(r, 24, 8, 18, 70);
  r.W(GE_MATERIAL_DIFFUSE, 0xFF9060);
  r.Matrix(GE_WORLD_START, GE_WORLD_DATA, farther, 12);
  Column(r, 24, 8, 24, 110);
  EXPECT_EQ(GeRasterGetStats().refused, 0u);
  ExpectGolden("lit-textured-fogged-depth");
}

}  // namespace
