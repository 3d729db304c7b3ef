// Milliseconds per frame of the software rasteriser (run by hand, never in CI):
//   - a 2D title-like frame: a full-screen 8888 picture, 64 sprites of 4- and 8-bit indexed pictures
//     with the normal blend preset, and 300 glyphs with their drop shadows from a 4-bit font page;
//   - a textured 3D field-like frame: a lit, fogged, textured ground of 2048 triangles in perspective,
//     twelve lit textured objects of 960 triangles each, depth tested, and a few 2D windows on top.
// Each frame is one display list run by the executor with the rasteriser as its draw hook.
//
// BM_ReplayVersus/title and /field capture each frame's fills once (triangles and sprites in screen
// space, with their states) and, when the benchmark was built with Mesa's off-screen renderer, fill
// them with the rasteriser and with Mesa's llvmpipe on one thread in interleaved rounds: the median
// CPU times and their ratio. BM_FrameVersus/title and /field do the same with the whole frame on our
// side (the executor, vertex reading, transform, lighting, textures and spans from the display list)
// against Mesa drawing the captured fills with its textures uploaded once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformPng.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeExecutor.h"
#include "platform/ge/GeRaster.h"

#include "CallgrindCount.h"
#include "FrameCapture.h"
#if QUJ_BENCH_OSMESA
#include "MesaReplay.h"
#endif

namespace {

constexpr uint32_t kFrame = 0x04000000, kDepth = 0x04110000;

// Bump allocation in main memory.
struct Arena {
  uint32_t next = 0x08000000;
  template <typename T>
  T* Take(size_t n) {
    next = (next + 63) & ~63u;
    T* p = static_cast<T*>(GePointer(next));
    next += uint32_t(n * sizeof(T));
    std::memset(p, 0, n * sizeof(T));
    return p;
  }
};

struct List {
  std::vector<uint32_t> w;
  void W(uint32_t c, uint32_t a) { w.push_back(GeWord(c, a)); }
  void F(uint32_t c, float f) { w.push_back(GeFloatWord(c, f)); }
  void Addr(uint32_t c, const void* p) {
    uint32_t a = GeAddressOf(p);
    w.push_back(GeBaseWord(a));
    W(c, a & 0xFFFFFF);
  }
  void Draw(uint32_t prim, uint32_t vt, const void* v, uint32_t n) {
    W(GE_VTYPE, vt);
    Addr(GE_VADDR, v);
    W(GE_PRIM, prim << 16 | n);
  }
  void Texture(const void* p, uint32_t format, int lw, int lh, uint32_t bufw, bool swizzled) {
    uint32_t a = GeAddressOf(p);
    W(GE_TEXTURE_ENABLE, 1);
    W(GE_TEX_MODE, swizzled);
    W(GE_TEX_FORMAT, format);
    W(GE_TEX_ADDR0, a & 0xFFFFFF);
    W(GE_TEX_WIDTH0, bufw | (a >> 24 & 0xF) << 16);
    W(GE_TEX_SIZE0, uint32_t(lw) | uint32_t(lh) << 8);
    W(GE_TEX_FLUSH, 0);
  }
  void Clut(const void* p, uint32_t blocks) {
    uint32_t a = GeAddressOf(p);
    W(GE_CLUT_MODE, 3 | 0xFF << 8);
    W(GE_CLUT_ADDR, a & 0xFFFFFF);
    W(GE_CLUT_ADDR_HIGH, (a >> 8) & 0x0F0000);
    W(GE_CLUT_LOAD, blocks);
  }
  void Matrix(uint32_t start, uint32_t data, const float* m, int n) {
    W(start, 0);
    for (int i = 0; i < n; i++) F(data, m[i]);
  }
  // What the framework's frame opens with: buffers, clear, the engine's opening state.
  void Open() {
    W(GE_FRAME_BUFFER, kFrame & 0xFFFFFF);
    W(GE_FRAME_WIDTH, 512 | (kFrame >> 24 & 0xF) << 16);
    W(GE_DEPTH_BUFFER, kDepth & 0xFFFFFF);
    W(GE_DEPTH_WIDTH, 512 | (kDepth >> 24 & 0xF) << 16);
    W(GE_PIXEL_FORMAT, 3);
    W(GE_OFFSET_X, 1808 << 4);
    W(GE_OFFSET_Y, 1912 << 4);
    W(GE_SCISSOR1, 0);
    W(GE_SCISSOR2, 479 | 271 << 10);
    W(GE_SHADE_MODEL, 1);
    W(GE_CLEAR_MODE, GE_CLEAR_ON | GE_CLEAR_COLOR | GE_CLEAR_STENCIL | GE_CLEAR_DEPTH);
    static int16_t clear[6] = {0, 0, 0, 480, 272, 0};
    W(GE_MATERIAL_AMBIENT, 0);
    Draw(GE_PRIM_SPRITES, 0x800100, clear, 2);
    W(GE_CLEAR_MODE, 0);
    W(GE_BLEND_ENABLE, 1);
    W(GE_BLEND, 0x032);
    W(GE_ALPHA_TEST_ENABLE, 1);
    W(GE_ALPHA_TEST, GE_TEST_GREATER | 0xFF << 16);
    W(GE_DEPTH_TEST_ENABLE, 1);
    W(GE_DEPTH_TEST, GE_TEST_GREATER_EQUAL);
    W(GE_TEX_FUNC, GE_TFX_MODULATE | 1 << 8);
    W(GE_TEX_FILTER, 0);
  }
};

#pragma pack(push, 1)
struct V2 {
  int16_t u, v;
  uint32_t colour;
  int16_t x, y, z, pad;
};
struct V3 {
  float u, v;
  float nx, ny, nz;
  float x, y, z;
};
#pragma pack(pop)

V2* Quad(Arena& a, int x, int y, int w, int h, int u0, int v0, int u1, int v1, uint32_t c) {
  V2* q = a.Take<V2>(6);
  V2 k[4] = {{int16_t(u0), int16_t(v0), c, int16_t(x), int16_t(y), 0, 0},
             {int16_t(u1), int16_t(v0), c, int16_t(x + w), int16_t(y), 0, 0},
             {int16_t(u0), int16_t(v1), c, int16_t(x), int16_t(y + h), 0, 0},
             {int16_t(u1), int16_t(v1), c, int16_t(x + w), int16_t(y + h), 0, 0}};
  q[0] = k[0], q[1] = k[1], q[2] = k[2], q[3] = k[1], q[4] = k[2], q[5] = k[3];
  return q;
}

struct Frame {
  uint32_t list = 0;
};

uint32_t Finish(Arena& a, List& l) {
  l.W(GE_END, 0);
  uint32_t* words = a.Take<uint32_t>(l.w.size());
  std::memcpy(words, l.w.data(), l.w.size() * 4);
  return GeAddressOf(words);
}

// A 2D title-like frame.
uint32_t TitleFrame(Arena& a) {
  List l;
  l.Open();
  // a 512 x 512 8888 title picture
  uint32_t* title = a.Take<uint32_t>(512 * 512);
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) title[y * 512 + x] = 0xFF000000u | uint32_t(x / 2) | uint32_t(y / 2) << 8 | 0x400000;
  l.Texture(title, GE_TPF_8888, 9, 9, 512, false);
  l.Draw(GE_PRIM_TRIANGLES, 0x80011E, Quad(a, 0, 0, 480, 272, 0, 0, 480, 272, 0xFFFFFFFF), 6);
  // window parts: 8-bit indexed 128 x 128 pictures
  uint8_t* parts = a.Take<uint8_t>(128 * 128);
  for (int i = 0; i < 128 * 128; i++) parts[i] = uint8_t(i * 7 + i / 128);
  uint32_t* clut = a.Take<uint32_t>(256);
  for (int i = 0; i < 256; i++) clut[i] = 0xC0000000u | uint32_t(i * 0x010203);
  l.Clut(clut, 32);
  l.Texture(parts, GE_TPF_T8, 7, 7, 128, false);
  for (int i = 0; i < 64; i++)
    l.Draw(GE_PRIM_TRIANGLES, 0x80011E, Quad(a, (i % 8) * 56 + 8, (i / 8) * 30 + 20, 48, 24, 0, 0, 64, 32, 0xFFFFFFFF),
           6);
  // a 512 x 512 4-bit font page, glyphs of 16 x 16 with a shadow each
  uint8_t* font = a.Take<uint8_t>(256 * 512);
  for (int i = 0; i < 256 * 512; i++) font[i] = uint8_t((i * 13) ^ (i >> 9));
  uint32_t* fclut = a.Take<uint32_t>(16);
  for (int i = 0; i < 16; i++) fclut[i] = i ? 0xFFFFFFFF : 0;
  l.Clut(fclut, 2);
  l.Texture(font, GE_TPF_T4, 9, 9, 512, false);
  for (int i = 0; i < 300; i++) {
    int x = 20 + (i % 25) * 17, y = 40 + (i / 25) * 18, u = (i * 16) % 512, v = (i / 32) * 16;
    l.Draw(GE_PRIM_TRIANGLES, 0x80011E, Quad(a, x + 1, y + 1, 16, 16, u, v, u + 16, v + 16, 0x800A0A0A), 6);
    l.Draw(GE_PRIM_TRIANGLES, 0x80011E, Quad(a, x, y, 16, 16, u, v, u + 16, v + 16, 0xFFFFFFFF), 6);
  }
  return Finish(a, l);
}

// Appends a lit textured mesh of n x n quads as triangle strips, one strip per row.
void Mesh(Arena& a, List& l, int n, float size, float bump) {
  const uint32_t vt = GE_VT_FLOAT | GE_VT_FLOAT << GE_VT_NORMAL_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;
  for (int row = 0; row < n; row++) {
    V3* v = a.Take<V3>(2 * (n + 1));
    for (int i = 0; i <= n; i++)
      for (int k = 0; k < 2; k++) {
        float x = (float(i) / n - 0.5f) * size, z = (float(row + k) / n - 0.5f) * size;
        float y = bump * std::sin(x * 0.05f) * std::cos(z * 0.05f);
        v[2 * i + k] = {float(i) / 4, float(row + k) / 4, 0, 1, 0, x, y, z};
      }
    l.Draw(GE_PRIM_TRIANGLE_STRIP, vt, v, 2 * (n + 1));
  }
}

// A closed column of `segments` x `rows` quads (2 x segments x rows triangles): radius r, height h.
void Column(Arena& a, List& l, int segments, int rows, float r, float h) {
  const uint32_t vt = GE_VT_FLOAT | GE_VT_FLOAT << GE_VT_NORMAL_SHIFT | GE_VT_FLOAT << GE_VT_POS_SHIFT;
  for (int row = 0; row < rows; row++) {
    V3* v = a.Take<V3>(2 * (segments + 1));
    for (int i = 0; i <= segments; i++)
      for (int k = 0; k < 2; k++) {
        float t = float(row + k) / rows, ang = 6.2831853f * float(i) / segments;
        float rr = r * (1.0f - 0.4f * t), c = std::cos(ang), sn = std::sin(ang);
        v[2 * i + k] = {float(i) / segments, t, c, 0.3f, sn, rr * c, h * t, rr * sn};
      }
    l.Draw(GE_PRIM_TRIANGLE_STRIP, vt, v, 2 * (segments + 1));
  }
}

// The view of a camera at `eye` looking at `target` (y up), in the graphics engine's convention:
// the view looks along -z.
void LookAt(const float* eye, const float* target, float* m) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (float& x : f) x /= fl;
  float r[3] = {-f[2], 0, f[0]};  // f x (0, 1, 0)
  float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
  r[0] /= rl, r[2] /= rl;
  float u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
  const float* axes[3] = {r, u, f};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m[i * 3 + j] = j == 2 ? -axes[j][i] : axes[j][i];
  for (int j = 0; j < 3; j++) m[9 + j] = -(eye[0] * m[j] + eye[1] * m[3 + j] + eye[2] * m[6 + j]);
}

uint32_t FieldFrame(Arena& a) {
  List l;
  l.Open();
  // the engine's camera: near 5, far 65536, about 45 degrees; depth reversed (near 65535)
  const float n = 5, f = 65536, r = 2.0943949f, t = 1.1868240f;
  const float mx = 479.0f / 481, my = 271.0f / 273;
  const float proj[16] = {
      2 * n * mx / (2 * r), 0, 0, 0, 0, -2 * n * my / (2 * t), 0, 0, 0, 0, -(n + f) / (f - n), -1, 0, 0,
      -2 * n * f / (f - n), 0};
  const float eye[3] = {0, 90, 420}, target[3] = {0, 0, 0};
  float view[12];
  LookAt(eye, target, view);
  l.Matrix(GE_PROJ_START, GE_PROJ_DATA, proj, 16);
  l.Matrix(GE_VIEW_START, GE_VIEW_DATA, view, 12);
  l.F(GE_VIEWPORT_SX, 240 / mx), l.F(GE_VIEWPORT_SY, 136 / my), l.F(GE_VIEWPORT_SZ, -32767 + 16);
  l.F(GE_VIEWPORT_TX, 2048), l.F(GE_VIEWPORT_TY, 2048), l.F(GE_VIEWPORT_TZ, 32768);
  l.W(GE_MIN_DEPTH, 1), l.W(GE_MAX_DEPTH, 65535);
  // lights, material, fog
  l.W(GE_LIGHTING_ENABLE, 1);
  l.W(GE_LIGHT0_ENABLE, 1);
  l.W(GE_LIGHT_TYPE0, GE_LIGHT_DIRECTIONAL << 8 | GE_LIGHT_DIFFUSE_SPECULAR);
  l.F(GE_LIGHT_POS0, 0.3f), l.F(GE_LIGHT_POS0 + 1, 1), l.F(GE_LIGHT_POS0 + 2, 0.2f);
  l.W(GE_LIGHT_DIFFUSE0, 0xCCCCCC);
  l.W(GE_AMBIENT_COLOR, 0x333333), l.W(GE_AMBIENT_ALPHA, 0xFF);
  l.W(GE_MATERIAL_AMBIENT, 0xFFFFFF), l.W(GE_MATERIAL_ALPHA, 0xFF), l.W(GE_MATERIAL_DIFFUSE, 0xFFFFFF);
  l.W(GE_FOG_ENABLE, 1);
  l.F(GE_FOG_END, 4500), l.F(GE_FOG_RANGE, 1.0f / 7000), l.W(GE_FOG_COLOR, 0xB2CCB2);
  l.F(GE_TEX_SCALE_U, 1), l.F(GE_TEX_SCALE_V, 1);
  // a 256 x 256 5650 ground picture, swizzled, linear filtering
  uint16_t* ground = a.Take<uint16_t>(256 * 256);
  for (int i = 0; i < 256 * 256; i++) ground[i] = uint16_t(i * 2654435761u >> 16);
  l.Texture(ground, GE_TPF_5650, 8, 8, 256, true);
  l.W(GE_TEX_FILTER, 1 | 1 << 8);
  const float world[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  l.Matrix(GE_WORLD_START, GE_WORLD_DATA, world, 12);
  Mesh(a, l, 32, 1600, 10);  // 2048 triangles
  // objects: 8888 pictures 64 x 64 on columns of 960 triangles, back faces culled
  l.W(GE_CULL_ENABLE, 1);
  l.W(GE_FRONT_FACE, 1);
  uint32_t* skin = a.Take<uint32_t>(64 * 64);
  for (int i = 0; i < 64 * 64; i++) skin[i] = 0xFF000000u | uint32_t(i * 2246822519u);
  l.Texture(skin, GE_TPF_8888, 6, 6, 64, false);
  for (int k = 0; k < 12; k++) {
    float obj[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, float(k % 4) * 110 - 165, 0, float(k / 4) * 140 - 180};
    l.Matrix(GE_WORLD_START, GE_WORLD_DATA, obj, 12);
    Column(a, l, 24, 20, 14, 60);
  }
  // 2D windows on top
  l.W(GE_CULL_ENABLE, 0);
  l.W(GE_LIGHTING_ENABLE, 0);
  l.W(GE_FOG_ENABLE, 0);
  l.W(GE_TEXTURE_ENABLE, 0);
  for (int i = 0; i < 4; i++)
    l.Draw(GE_PRIM_TRIANGLES, 0x80011E, Quad(a, 10 + i * 116, 200, 110, 60, 0, 0, 0, 0, 0xC0402010), 6);
  return Finish(a, l);
}

// With QUJ_BENCH_PICTURES=DIR the last frame of each benchmark is written there for a look.
void Picture(const char* name) {
  const char* dir = std::getenv("QUJ_BENCH_PICTURES");
  if (!dir || !*dir) return;
  std::string error;
  PlatformPngWrite(std::string(dir) + "/" + name + ".png", static_cast<uint32_t*>(GePointer(kFrame)), 480, 272, 512,
                   false, &error);
}

// A frame's list, run by the executor with the rasteriser as its draw hook.
struct FrameList {
  Arena a;
  uint32_t list;
  GeState ge;
  GeRunOptions o;
  GeRunResult result;
  explicit FrameList(uint32_t (*make)(Arena&)) : list(make(a)) {
    o.onDraw = &GeRasterDrawHook;
    o.called = false;
  }
  GeError Once() {
    GeState__Reset(&ge);
    return GeExecuteList(&ge, list, o, &result);
  }
};

void Run(benchmark::State& state, uint32_t (*make)(Arena&), const char* name) {
  FrameList frame(make);
  frame.Once();  // the textures decoded once, as on every later frame
  GeRasterResetStats();
  CallgrindCount count;
  for (auto _ : state) {
    if (frame.Once() != GE_OK) {
      state.SkipWithError(frame.result.message);
      break;
    }
  }
  GeRasterStats s = GeRasterGetStats();
  double frames = double(state.iterations());
  state.counters["draws"] = double(s.draws) / frames;
  state.counters["triangles"] = double(s.triangles) / frames;
  state.counters["pixels"] = double(s.pixels) / frames;
  state.counters["refused"] = double(s.refused);
  Picture(name);
}

void BM_RasterTitleFrame(benchmark::State& state) { Run(state, TitleFrame, "title"); }
void BM_RasterFieldFrame(benchmark::State& state) { Run(state, FieldFrame, "field"); }
BENCHMARK(BM_RasterTitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterFieldFrame)->Unit(benchmark::kMillisecond);

#if QUJ_BENCH_OSMESA
// The fills of one run of the frame's list.
CapturedFrame Capture(uint32_t (*make)(Arena&)) {
  FrameList list(make);
  CapturedFrame frame;
  FrameCaptureBegin(&frame);
  list.Once();
  FrameCaptureEnd();
  return frame;
}

void BM_ReplayVersus(benchmark::State& state, uint32_t (*make)(Arena&)) {
  const CapturedFrame frame = Capture(make);
  ReplayVersusMesa(state, frame, "llvmpipe");
}
BENCHMARK_CAPTURE(BM_ReplayVersus, title, TitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplayVersus, field, FieldFrame)->Unit(benchmark::kMillisecond);

void BM_FrameVersus(benchmark::State& state, uint32_t (*make)(Arena&)) {
  const CapturedFrame captured = Capture(make);
  FrameList frame(make);
  GeError error = GE_OK;
  VersusMesa(state, captured, "llvmpipe", [&] {
    if (error == GE_OK) error = frame.Once();
  });
  if (error != GE_OK) state.SkipWithError(frame.result.message);
}
BENCHMARK_CAPTURE(BM_FrameVersus, title, TitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameVersus, field, FieldFrame)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
