// Helpers for the rasteriser's tests: a state with the frame and depth buffers of the console's
// layout, scratch memory in video memory for vertices and textures, a display list that the executor
// runs with the rasteriser as its draw hook at every PRIM, and the comparison with stored pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeExecutor.h"
#include "platform/ge/GeRaster.h"

namespace raster_test {

constexpr uint32_t kFrame = 0x04000000, kDepth = 0x04110000, kScratch = 0x04160000;
constexpr uint32_t kScratchEnd = 0x041F0000, kList = 0x041F0000, kListEnd = 0x04200000;

inline uint32_t* Frame() { return static_cast<uint32_t*>(GePointer(kFrame)); }
inline uint16_t* DepthBuf() { return static_cast<uint16_t*>(GePointer(kDepth)); }
inline uint32_t Pixel(int x, int y) { return Frame()[y * 512 + x]; }
inline uint16_t DepthAt(int x, int y) { return DepthBuf()[y * 512 + x]; }

// Bytes handed out from the scratch area (reset by Raster::SetUp).
struct Scratch {
  uint32_t next = kScratch;
  template <typename T>
  T* Take(size_t count, uint32_t align = 16) {
    next = (next + align - 1) / align * align;
    T* p = static_cast<T*>(GePointer(next));
    next += uint32_t(count * sizeof(T));
    EXPECT_LE(next, kScratchEnd);
    std::memset(p, 0, count * sizeof(T));
    return p;
  }
};

// A display list written word by word; every PRIM runs what was written since the last run through
// the executor, which hands each draw to the rasteriser. The state is kept across runs.
struct Raster {
  GeState s;
  Scratch scratch;
  uint32_t pos = 0, start = 0;  // words written, first word of the next run
  int lastResult = GE_RASTER_OK;
  GeError lastError = GE_OK;
  GeRunResult run{};

  // The state the engine's frame starts from: 8888 buffers at the console's addresses, the full
  // scissor, blending off, depth test off, smooth shading, a transform that maps x, y in -1..1 to
  // the screen (y up) and z in -1..1 to depth 0..65535.
  void SetUp() {
    GeState__Reset(&s);
    for (int i = 0; i < 12; i += 4) s.world[i] = s.view[i] = s.tgen[i] = 1;
    for (int i = 0; i < 16; i += 5) s.proj[i] = 1;
    std::memset(Frame(), 0, 512 * 272 * 4);
    std::memset(DepthBuf(), 0, 512 * 272 * 2);
    scratch = Scratch{};
    pos = start = 0;
    lastResult = GE_RASTER_OK;
    lastError = GE_OK;
    W(GE_FRAME_BUFFER, kFrame & 0xFFFFFF);
    W(GE_FRAME_WIDTH, 512 | (kFrame >> 24 & 0xF) << 16);
    W(GE_DEPTH_BUFFER, kDepth & 0xFFFFFF);
    W(GE_DEPTH_WIDTH, 512 | (kDepth >> 24 & 0xF) << 16);
    W(GE_PIXEL_FORMAT, 3);
    W(GE_SCISSOR1, 0);
    W(GE_SCISSOR2, 479 | 271 << 10);
    W(GE_SHADE_MODEL, 1);
    W(GE_OFFSET_X, 1808 << 4);
    W(GE_OFFSET_Y, 1912 << 4);
    F(GE_VIEWPORT_SX, 240), F(GE_VIEWPORT_SY, -136), F(GE_VIEWPORT_SZ, -32767.5f);
    F(GE_VIEWPORT_TX, 2048), F(GE_VIEWPORT_TY, 2048), F(GE_VIEWPORT_TZ, 32767.5f);
    W(GE_MIN_DEPTH, 0), W(GE_MAX_DEPTH, 65535);
    F(GE_TEX_SCALE_U, 1), F(GE_TEX_SCALE_V, 1);
    W(GE_ALPHA_TEST, 0xFF0000 | GE_TEST_ALWAYS);
    Run();
  }
  void W(uint32_t cmd, uint32_t arg) { Word(GeWord(cmd, arg)); }
  void F(uint32_t cmd, float f) { Word(GeFloatWord(cmd, f)); }
  uint32_t* List() { return static_cast<uint32_t*>(GePointer(kList)); }
  void Word(uint32_t w) {
    ASSERT_LT(kList + 4 * (pos + 1), kListEnd);
    List()[pos++] = w;
    if (GeCommandOf(w) == GE_PRIM) Run();
  }
  static void Hook(void* user, const GeDraw& d, const GeState& st) {
    static_cast<Raster*>(user)->lastResult = GeRasterDraw(d, st);
  }
  // Runs the words written since the last run, up to an END.
  void Run() {
    List()[pos] = GeWord(GE_END, 0);
    GeRunOptions o;
    o.onDraw = &Hook;
    o.user = this;
    o.called = false;
    lastResult = GE_RASTER_OK;
    lastError = GeExecuteList(&s, kList + 4 * start, o, &run);
    start = pos;
  }
  void Addr(uint32_t cmd, const void* p) {
    uint32_t a = GeAddressOf(p);
    Word(GeBaseWord(a));
    W(cmd, a & 0xFFFFFF);
  }
  // A draw of `count` vertices at `vertices` with the vertex type: the rasteriser's result (the
  // executor's refusal is in lastError).
  int Draw(uint32_t prim, uint32_t vtype, const void* vertices, uint32_t count, const void* indices = nullptr) {
    W(GE_VTYPE, vtype);
    if (indices) Addr(GE_IADDR, indices);
    Addr(GE_VADDR, vertices);
    W(GE_PRIM, prim << 16 | count);
    return lastResult;
  }
  void Matrix(uint32_t start, uint32_t data, const float* m, int n) {
    W(start, 0);
    for (int i = 0; i < n; i++) F(data, m[i]);
  }
  // A texture of one level at p (width and height powers of two).
  void Texture(const void* p, uint32_t format, int log2w, int log2h, uint32_t bufWidth, bool swizzled = false) {
    uint32_t a = GeAddressOf(p);
    W(GE_TEXTURE_ENABLE, 1);
    W(GE_TEX_MODE, swizzled ? 1 : 0);
    W(GE_TEX_FORMAT, format);
    W(GE_TEX_ADDR0, a & 0xFFFFFF);
    W(GE_TEX_WIDTH0, bufWidth | (a >> 24 & 0xF) << 16);
    W(GE_TEX_SIZE0, uint32_t(log2w) | uint32_t(log2h) << 8);
    W(GE_TEX_FUNC, GE_TFX_REPLACE | 1 << 8);
    W(GE_TEX_FILTER, 0);
    W(GE_TEX_WRAP, 0);
  }
  void Clut(const void* p, uint32_t format, uint32_t blocks, uint32_t shift = 0, uint32_t mask = 0xFF,
            uint32_t start = 0) {
    uint32_t a = GeAddressOf(p);
    W(GE_CLUT_MODE, format | shift << 2 | mask << 8 | start << 16);
    W(GE_CLUT_ADDR, a & 0xFFFFFF);
    W(GE_CLUT_ADDR_HIGH, (a >> 8) & 0x0F0000);
    W(GE_CLUT_LOAD, blocks);
  }
  void Blend(uint32_t alpha, uint32_t fixA, uint32_t fixB) {
    W(GE_BLEND_ENABLE, 1);
    W(GE_BLEND, alpha);
    W(GE_BLEND_FIXED_A, fixA);
    W(GE_BLEND_FIXED_B, fixB);
  }
};

// Through-mode vertices of the engine's 2D formats.
#pragma pack(push, 1)
struct V2D {  // 0x800100
  int16_t x, y, z;
};
struct V2DUV {  // 0x800102
  int16_t u, v, x, y, z;
};
struct V2DColour {  // 0x80011C
  uint32_t colour;
  int16_t x, y, z, pad;
};
struct V2DColourUV {  // 0x80011E
  int16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
#pragma pack(pop)
constexpr uint32_t kVt2D = 0x800100, kVt2DUV = 0x800102, kVt2DColour = 0x80011C, kVt2DColourUV = 0x80011E;

// The rectangle of the 2D layer: two triangles (0, 1, 2) and (1, 2, 3) with one colour.
inline V2DColourUV* Quad(Raster& r, int x, int y, int w, int h, int u0, int v0, int u1, int v1, uint32_t colour) {
  V2DColourUV* q = r.scratch.Take<V2DColourUV>(6);
  V2DColourUV c[4] = {{int16_t(u0), int16_t(v0), colour, int16_t(x), int16_t(y), 0, 0},
                      {int16_t(u1), int16_t(v0), colour, int16_t(x + w), int16_t(y), 0, 0},
                      {int16_t(u0), int16_t(v1), colour, int16_t(x), int16_t(y + h), 0, 0},
                      {int16_t(u1), int16_t(v1), colour, int16_t(x + w), int16_t(y + h), 0, 0}};
  q[0] = c[0], q[1] = c[1], q[2] = c[2], q[3] = c[1], q[4] = c[2], q[5] = c[3];
  return q;
}

// Compares the displayed area (480 x 272) of the frame buffer at VRAM 0 with a stored picture of
// tests/platform/golden/ (common/GoldenPicture.h).
inline void ExpectGolden(const std::string& name) {
  quj_test::ExpectGoldenPicture(Frame(), 512, std::string(QUJ_SOURCE_DIR) + "/tests/platform/golden/" + name + ".png",
                                name);
}

}  // namespace raster_test
