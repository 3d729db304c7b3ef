// A heavy 2D frame: up to 1024 textured sprites in stage 1 and 1024 glyphs with their drop shadows in
// stage 5, built by the 2D and font layers into the engine's frame (one 512 KB slot of the 1 MB work
// area). Reports the build time, the display-list bytes and the frame-memory bytes, and whether the
// frame fit its slot (a frame that does not is dropped whole by the engine: frame_failed = 1).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/kmGame.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/gxofont/GxoFont.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "tools/picwrite/PicWrite.h"

namespace {

std::vector<uint8_t> Gim(int w, int h, bool indexed) {
  picwrite::Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; i++) {
    uint8_t v = (i % 3) ? 255 : 0;
    p.rgba.insert(p.rgba.end(), {v, v, v, v});
  }
  picwrite::GimOptions options;
  options.layout = indexed ? picwrite::Layout::kT4 : picwrite::Layout::k8888;
  std::vector<uint8_t> out;
  std::string error;
  picwrite::WriteGim({p}, options, &out, &error);
  return out;
}

struct Scene {
  Scene() {
    PlatformClockUseVirtualTime(ScePspDateTime{2005, 9, 30, 12, 0, 0, 0});
    kmInstallGame();
    kmAppStartUp();
    // Font pages under their keys, whatever the disc served.
    static const char* const kKeys[] = {"font1", "font2", "font3", "font4", "font5", "font6", "font7", "fontA"};
    page = Gim(512, 512, true);
    for (int i = 0; i < 8; i++) Gxo3DEntryMemTexture(kKeys[i], page.data(), uint32_t(page.size()), GXO_MEM_HEAP, 0);
    GxoFontReqRegTextures();
    GxoFontInit();
    icon = Gim(32, 32, false);
    tex = Gxo2DEntryMemTexture("bench", icon.data(), uint32_t(icon.size()), GXO_MEM_HEAP, 0);
  }
  void Fill(int sprites, int glyphs) {
    Gxo2DExit();
    GxoFontClearBuffer(1);
    GXO2DSPRITE t{};
    t.w = t.h = 32;
    t.u1 = t.v1 = 32;
    t.r = t.g = t.b = t.a = 1.0f;
    t.disp = 1;
    for (int i = 0; i < sprites; i++) {
      t.x = float(i % 15) * 32, t.y = float(i / 15 % 8) * 32, t.prio = float(i % 97);
      Gxo2DEntrySprite(tex, &t);
    }
    // A page of mixed text: kana, kanji and half-width characters.
    static const char kText[] =
        "\x82\xa0\x82\xa2\x88\x9f\x93\xfa\x96\x7b"
        "ABC";
    GxoFontGlyph g{};
    for (int i = 0; i < glyphs; i++) {
      float x = float(i % 30) * 16, y = float(i / 30 % 17) * 16;
      const float xs[4] = {x, x + 16, x, x + 16}, ys[4] = {y, y, y + 16, y + 16};
      for (int k = 0; k < 4; k++) {
        g.corner[k] = {xs[k], ys[k], -16.0f, 1.0f};
        g.colour[k] = {1.0f, 1.0f, 1.0f, 1.0f};
      }
      int c = i % 13;
      g.halfWidth = c >= 10 ? 1 : 0;
      GxoFontPutChar(&kText[c >= 10 ? c : c - c % 2], &g, 1, 5);
    }
  }
  std::vector<uint8_t> page, icon;
  int32_t tex = -1;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_Heavy2DFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.Fill(int(state.range(0)), int(state.range(1)));
  K5WContext* ctx = Gxo3DGetContext();
  double listBytes = 0, frameBytes = 0, overrun = 0, failed = 0;
  for (auto _ : state) {
    Gxo3DInstallTextureTable();
    Gxo3DBeginFrame();
    for (int s = 0; s <= 5; s++) Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DSceneLights, float(s));
    Gxo2DDrawSprites(1, 0);
    GxoFontDraw(1);
    Gxo2DDrawSprites(5, 0);
    GxoFontDraw(5);
    Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DFixedLights, 6.0f);
    Gxo2DDrawSprites(6, 0);
    listBytes = double(ctx->listPos - ctx->slotStart);
    frameBytes = double(ctx->slotEnd - ctx->frameTop);
    overrun = double(K5WContext__GetOverrunBytes(ctx));
    failed = Gxo3DEndFrame() == K5W_ERR_FRAME ? 1 : 0;
  }
  state.counters["list_bytes"] = listBytes;
  state.counters["frame_memory_bytes"] = frameBytes;
  state.counters["overrun_bytes"] = overrun;
  state.counters["slot_bytes"] = double(kGxo3DWorkSize / 2);
  state.counters["frame_failed"] = failed;
}
BENCHMARK(BM_Heavy2DFrame)
    ->Args({1024, 0})
    ->Args({0, 256})
    ->Args({0, 512})
    ->Args({0, 1024})
    ->Args({512, 512})
    ->Args({1024, 1024})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
