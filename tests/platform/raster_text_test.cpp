// A frame of Japanese text as the font layer draws it: glyph quads from a 4-bit font page (drawn by the
// font page builder from Debian's unifont), each with its one-pixel drop shadow first, written by the
// engine's 2D writers, run through the executor and drawn by the rasteriser; compared with a stored
// picture.
#include <gtest/gtest.h>

#include <map>

#include "GeRasterTestUtil.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WMath.h"
#include "k5w/K5WPrim.h"
#include "tools/fontpages/FontPages.h"

using namespace raster_test;

namespace {

constexpr const char* kHex = "/usr/share/unifont/unifont_jp.hex";

// The font pages the builder draws from unifont, the cell of each full-width character by its code
// point, and the pages as 4-bit pictures (index 1 where the glyph is drawn) made on first use.
struct FontPictures {
  fontpages::Pages pages;
  std::map<uint32_t, int> cell;
  std::vector<uint8_t*> page;

  void Read() {
    std::string text, error;
    FILE* f = std::fopen(kHex, "rb");
    ASSERT_NE(f, nullptr) << kHex << " (Debian package unifont)";
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    fontpages::HexFont font;
    ASSERT_TRUE(fontpages::ReadHexFont(text, &font, &error)) << error;
    pages = fontpages::DrawPages(font);
    std::vector<uint16_t> order = fontpages::FullWidthOrder();
    for (size_t i = 0; i < order.size(); i++) cell.emplace(fontpages::FullWidthUnicode(order[i]), int(i));
    page.assign(pages.full.size(), nullptr);
  }

  uint8_t* Page(Raster& r, int p) {
    if (!page[p]) {
      page[p] = r.scratch.Take<uint8_t>(256 * 512);
      const auto& rgba = pages.full[p].rgba;
      for (int i = 0; i < 512 * 512; i++)
        if (rgba[size_t(i) * 4 + 3] >= 128) page[p][i / 2] |= uint8_t(1 << (4 * (i & 1)));
    }
    return page[p];
  }
};

// The engine's initial state, blending, and the frame's state that the framework's list sets before
// calling the engine's.
uint32_t* EmitFrameState(uint32_t* p) {
  p = K5WContext__EmitInitialState(p);
  p = K5WPacket__EmitBlend(p, 16);
  *p++ = GeWord(GE_CULL_ENABLE, 0);
  *p++ = GeWord(GE_FRAME_BUFFER, kFrame & 0xFFFFFF);
  *p++ = GeWord(GE_FRAME_WIDTH, 512 | (kFrame >> 24 & 0xF) << 16);
  *p++ = GeWord(GE_DEPTH_BUFFER, kDepth & 0xFFFFFF);
  *p++ = GeWord(GE_DEPTH_WIDTH, 512 | (kDepth >> 24 & 0xF) << 16);
  *p++ = GeWord(GE_PIXEL_FORMAT, 3);
  return p;
}

// A font page as the texture, with its palette.
uint32_t* EmitPage(uint32_t* p, const uint32_t* clut, const uint8_t* page) {
  p = K5WGe__PaletteMode(p, 3, 0, 0xFF, 0);
  p = K5WGe__PaletteLoad(p, 2, clut);
  p = K5WGe__TextureMode(p, GE_TPF_T4, 0, 0, 0);
  p = K5WGe__TextureLevel(p, 0, 512, 512, 512, page);
  p = K5WGe__TextureFilter(p, 0, 0);
  p = K5WGe__TextureFunction(p, GE_TFX_MODULATE, 1, 0);
  return K5WGe__EnableTexture(p, 1);
}

// A 24 x 24 glyph box (the window text's size) at (x, y) showing the 16 x 16 cell at (cx, cy) of the
// page: its shadow one pixel down and right first, then the glyph in its colour.
uint32_t* EmitGlyph(uint32_t* p, float x, float y, int cx, int cy, const K5WColor& colour) {
  const K5WColor shadow = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1.0f};
  const float w = 24, h = 24;
  for (int pass = 0; pass < 2; pass++) {
    float d = pass == 0 ? 1.0f : 0.0f;
    K5WVector c[4] = {
        {x + d, y + d, -19, 1}, {x + w + d, y + d, -19, 1}, {x + d, y + h + d, -19, 1}, {x + w + d, y + h + d, -19, 1}};
    K5WVector uv[4] = {{float(cx), float(cy), 0, 0},
                       {float(cx + 16), float(cy), 0, 0},
                       {float(cx), float(cy + 16), 0, 0},
                       {float(cx + 16), float(cy + 16), 0, 0}};
    K5WColor k[3];
    for (K5WColor& kk : k) kk = pass == 0 ? shadow : colour;
    K5WVector t0[3] = {c[0], c[1], c[2]}, t1[3] = {c[1], c[2], c[3]};
    K5WVector u0[3] = {uv[0], uv[1], uv[2]}, u1[3] = {uv[1], uv[2], uv[3]};
    p = K5WPrim__DrawTriangle2D(p, t0, u0, k);
    p = K5WPrim__DrawTriangle2D(p, t1, u1, k);
  }
  return p;
}

TEST(GeRasterGolden, JapaneseTextWithItsShadow) {
  FontPictures font;
  ASSERT_NO_FATAL_FAILURE(font.Read());

  K5WEngine__Init();  // the 2D writers' scale and offset
  Raster r;
  r.SetUp();
  // a background the shadow shows against
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 512; x++)
      Frame()[y * 512 + x] = 0xFF000000u | uint32_t(120 + y / 4) << 16 | uint32_t(160 + x / 8) << 8 | 200;

  // the pages' palette: index 1 where the builder drew the glyph
  uint32_t* clut = r.scratch.Take<uint32_t>(16, 64);
  clut[0] = 0x00FFFFFF, clut[1] = 0xFFFFFFFF;

  const std::u32string lines[] = {U"こんにちは、島のくらしへ", U"今日の運勢：大吉", U"ＡＢＣ　かな　カナ　漢字"};
  const K5WColor colours[3] = {{1, 1, 1, 1}, {1, 0.9f, 0.3f, 1}, {0.6f, 1, 0.7f, 1}};
  uint32_t* list = static_cast<uint32_t*>(GePointer(kList));  // the list area of video memory, not the heap's
  uint32_t* p = EmitFrameState(list);
  int currentPage = -1;
  for (int line = 0; line < 3; line++) {
    float x = 24, y = 40.0f + float(line) * 40;
    for (char32_t ch : lines[line]) {
      auto it = font.cell.find(uint32_t(ch));
      ASSERT_NE(it, font.cell.end()) << "no cell for U+" << std::hex << uint32_t(ch);
      int cx = fontpages::FullCellX(it->second), cy = fontpages::FullCellY(it->second);
      int pg = cy / 512;
      cy %= 512;
      if (pg != currentPage) p = EmitPage(p, clut, font.Page(r, pg));
      currentPage = pg;
      p = EmitGlyph(p, x, y, cx, cy, colours[line]);
      x += 24;
    }
  }
  p = K5WGe__End(p);
  ASSERT_LE(GeAddressOf(p), kListEnd);
  GeState ge;
  GeState__Reset(&ge);
  GeRunOptions o;
  o.onDraw = &GeRasterDrawHook;
  o.called = false;
  GeRunResult result;
  GeRasterResetStats();
  ASSERT_EQ(GeExecuteList(&ge, GeAddressOf(list), o, &result), GE_OK) << result.message;
  EXPECT_EQ(GeRasterGetStats().refused, 0u);
  ExpectGolden("japanese-text");
}

}  // namespace
