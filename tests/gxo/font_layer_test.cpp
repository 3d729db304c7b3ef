// The font layer: Shift-JIS text to glyph records and cells, the drop shadow, the glyph cache, the
// buffers' limits and lifetimes, and the glyphs as drawn.
#include <gtest/gtest.h>

#include "LayersTestUtil.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxofont/GxoFont.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"

namespace {

using namespace layers_test;

GxoFontGlyph Template(float x, float y, float alpha) {
  GxoFontGlyph g{};
  const float xs[4] = {x, x + 16, x, x + 16}, ys[4] = {y, y, y + 16, y + 16};
  for (int k = 0; k < 4; k++) {
    g.corner[k] = {xs[k], ys[k], -16.0f, 1.0f};
    g.colour[k] = {1.0f, 1.0f, 1.0f, alpha};
  }
  return g;
}

// Puts a Shift-JIS line one character at a time, as the text code does; returns how many were taken.
int PutLine(const std::string& sjis, int32_t buffer, int32_t stage, float x = 40, float y = 100) {
  int taken = 0;
  for (size_t i = 0; i < sjis.size();) {
    uint8_t c = uint8_t(sjis[i]);
    bool full = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    GxoFontGlyph g = Template(x, y, 1.0f);
    g.halfWidth = full ? 0 : 1;
    taken += GxoFontPutChar(&sjis[i], &g, buffer, stage);
    x += full ? 16 : 8;
    i += full ? 2 : 1;
  }
  return taken;
}

class FontLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();  // enters the start mode
    GxoFontResetColor();
    GxoFontClearBuffer(0);
    GxoFontClearBuffer(1);
  }
  GeDrawLog* log_ = nullptr;
};

TEST_F(FontLayerTest, JapaneseTextBecomesTheGlyphsOfItsCells) {
  std::string line = Sjis("亜あア日Ａ1x");
  ASSERT_EQ(PutLine(line, 1, 1), 7);
  ASSERT_EQ(GxoFontGetCount(1), 7);
  struct Want {
    int32_t glyph, page;
    float left, top;
  } want[] = {
      {0, 0, 0, 0},                                                   // 亜: the first cell of the first page
      {6356, 6, (6356 % 32) * 16.0f, float((6356 / 32) * 16 % 512)},  // あ
      {6439, 6, (6439 % 32) * 16.0f, float((6439 / 32) * 16 % 512)},  // ア
      {-1, -1, 0, 0},                                                 // 日: somewhere among the first-level kanji
      {6524, 6, (6524 % 32) * 16.0f, float((6524 / 32) * 16 % 512)},  // Ａ
      {53, 7, (53 % 32) * 8.0f, float((53 / 32) * 16)},               // half-width 1 (after the letters)
      {47, 7, (47 % 32) * 8.0f, float((47 / 32) * 16)},               // half-width x
  };
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    const GxoFontGlyph* g = GxoFontGetGlyph(1, i);
    float rect[4];
    int32_t page = GxoFontCellRect(g, rect);
    EXPECT_EQ(g->stage, 1);
    if (want[i].glyph < 0) {
      EXPECT_GT(g->glyph, 0);
      EXPECT_LT(g->glyph, 2965);
      EXPECT_LT(page, 3);
      continue;
    }
    EXPECT_EQ(g->glyph, want[i].glyph);
    EXPECT_EQ(page, want[i].page);
    EXPECT_FLOAT_EQ(rect[0], want[i].left);
    EXPECT_FLOAT_EQ(rect[1], want[i].top);
    EXPECT_FLOAT_EQ(rect[2] - rect[0], g->halfWidth ? 8.0f : 16.0f);
    EXPECT_FLOAT_EQ(rect[3] - rect[1], 16.0f);
  }
  // The table names the character of every cell.
  EXPECT_EQ(GxoFontFullTable[GxoFontGetGlyph(1, 3)->glyph].code, 0x93FA);  // 日
  EXPECT_EQ(GxoFontHalfTable[53].c, '1');
  EXPECT_EQ(GxoFontHalfTable[47].c, 'x');
}

TEST_F(FontLayerTest, SpecialGlyphsMissingCharactersAndCellVariants) {
  GxoFontGlyph g = Template(0, 0, 1.0f);
  g.glyph = kGxoFontSpaceGlyph;
  ASSERT_EQ(GxoFontPutChar(Sjis("亜").c_str(), &g, 0, 5), 1);
  EXPECT_EQ(GxoFontGetGlyph(0, 0)->glyph, kGxoFontSpaceGlyph) << "used as it is, whatever the character";
  EXPECT_EQ(GxoFontFullTable[kGxoFontSpaceGlyph].code, 0x8140);
  g.glyph = 0;
  const char nec[] = "\x87\x40";  // a CP932 extension: not in the tables
  GxoFontPutChar(nec, &g, 0, 5);
  EXPECT_EQ(GxoFontGetGlyph(0, 1)->glyph, 0);

  struct Case {
    int32_t variant;
    float rect[4];
  } cases[] = {{0, {0, 0, 16, 16}}, {1, {0, 16, 16, 0}}, {2, {16, 0, 0, 16}}, {3, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    GxoFontGlyph v = *GxoFontGetGlyph(0, 1);
    v.variant = c.variant;
    float rect[4];
    GxoFontCellRect(&v, rect);
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(rect[k], c.rect[k]) << "variant " << c.variant;
  }
  // Half-width cells are 8 x 16 on page 7, their table y carrying +2.
  GxoFontGlyph h = Template(0, 0, 1.0f);
  h.halfWidth = 1;
  GxoFontPutChar("B", &h, 0, 5);
  float rect[4];
  EXPECT_EQ(GxoFontCellRect(GxoFontGetGlyph(0, 2), rect), 7);
  EXPECT_EQ(GxoFontHalfTable[2].y, 2);
  EXPECT_FLOAT_EQ(rect[0], 16.0f);
  EXPECT_FLOAT_EQ(rect[1], 0.0f);
  EXPECT_FLOAT_EQ(rect[3], 16.0f);
}

TEST_F(FontLayerTest, ShadowColourComesFromTheFontColourAndTheLastCornerAlpha) {
  GxoFontGlyph g = Template(0, 0, 1.0f);
  g.colour[3].a = 0.5f;
  GxoFontPutChar(Sjis("亜").c_str(), &g, 0, 1);
  const GxoFontGlyph* got = GxoFontGetGlyph(0, 0);
  EXPECT_EQ(got->shadow[0], 10);
  EXPECT_EQ(got->shadow[1], 10);
  EXPECT_EQ(got->shadow[2], 10);
  EXPECT_EQ(got->shadow[3], 64);
  GxoFontSetColor(200, 100, 50, 128);
  GxoFontPutChar(Sjis("亜").c_str(), &g, 0, 1);
  EXPECT_EQ(GxoFontGetGlyph(0, 1)->shadow[0], 200);
  EXPECT_EQ(GxoFontGetGlyph(0, 1)->shadow[3], 64);
}

TEST_F(FontLayerTest, TheCachePushesOutItsOldestEntry) {
  // Distinct first-level kanji 0x889F, 0x88A0, ...: put 512 of them, then one more.
  std::vector<std::string> chars;
  for (int i = 0; chars.size() < size_t(kGxoFontCacheSize) + 1; i++) {
    int32_t code = GxoFontFullTable[i].code;
    chars.push_back(std::string{char(code >> 8), char(code & 0xFF)});
  }
  // The cache already holds whatever start-up put there: begin from characters of our own.
  GxoFontGlyph g = Template(0, 0, 1.0f);
  for (int i = 0; i < kGxoFontCacheSize; i++) GxoFontPutChar(chars[size_t(i)].c_str(), &g, 0, 1);
  EXPECT_EQ(GxoFontCacheFind(chars[0].c_str()), kGxoFontCacheSize - 1);
  EXPECT_EQ(GxoFontCacheFind(chars[511].c_str()), 0);
  // A hit changes nothing.
  GxoFontPutChar(chars[0].c_str(), &g, 0, 1);
  EXPECT_EQ(GxoFontCacheFind(chars[0].c_str()), kGxoFontCacheSize - 1);
  // The 513th distinct character pushes the first out.
  GxoFontPutChar(chars[512].c_str(), &g, 0, 1);
  EXPECT_EQ(GxoFontCacheFind(chars[0].c_str()), -1);
  EXPECT_EQ(GxoFontCacheFind(chars[1].c_str()), kGxoFontCacheSize - 1);
  EXPECT_EQ(GxoFontCacheFind(chars[512].c_str()), 0);
  // Looked up again, it is still the right cell.
  GxoFontPutChar(chars[0].c_str(), &g, 0, 1);
  EXPECT_EQ(GxoFontGetGlyph(0, GxoFontGetCount(0) - 1)->glyph, 0);
}

TEST_F(FontLayerTest, BufferLimitsAndLifetimes) {
  GxoFontGlyph g = Template(0, 0, 1.0f);
  std::string a = Sjis("あ");
  for (int i = 0; i < kGxoFontBufferGlyphs; i++) ASSERT_EQ(GxoFontPutChar(a.c_str(), &g, 0, 1), 1);
  EXPECT_EQ(GxoFontPutChar(a.c_str(), &g, 0, 1), 0) << "the 1025th glyph is refused";
  EXPECT_EQ(GxoFontGetCount(0), kGxoFontBufferGlyphs);
  ASSERT_EQ(GxoFontPutChar(a.c_str(), &g, 1, 1), 1);

  kmFrameLoopOnce();
  EXPECT_EQ(GxoFontGetCount(0), 0) << "buffer 0 holds one frame's text";
  EXPECT_EQ(GxoFontGetCount(1), 1) << "buffer 1 keeps its glyphs";
  GxoFontClearBuffer(1);
  EXPECT_EQ(GxoFontGetCount(1), 0);
}

// A memory layout applied at a mode entry gives the sections their new sizes; the engine's work area
// and the font pages stay where they are, in use: the next frame draws its glyphs from them (under
// the sanitizer, from live memory).
TEST_F(FontLayerTest, AMemoryLayoutKeepsTheEngineWorkAreaAndThePages) {
  RegisterFontPagesFromStage();
  const int32_t page = GxoFontGetTextureID(0);
  ASSERT_GE(page, 0);
  const int32_t vramFree = GxoGetVramFreeSize();
  kmApplyMemLayout(1);
  EXPECT_EQ(GxoGetVramFreeSize(), vramFree);
  EXPECT_EQ(GxoGetMemSection(GXO_MEM_SECTION, 0)->size, (2044723u + 63) & ~63u);
  EXPECT_EQ(GxoGetMemSection(GXO_MEM_SECTION, 5)->size, 0u);
  GxoFontInit();
  EXPECT_EQ(GxoFontGetTextureID(0), page);
  ASSERT_EQ(PutLine(Sjis("亜"), 1, 5, 40, 100), 1);
  log_->draws.clear();
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  EXPECT_FALSE(ThroughDraws(*log_).empty());
}

TEST_F(FontLayerTest, GlyphsAreDrawnWithTheirShadowBufferOneFirst) {
  RegisterFontPagesFromStage();
  ASSERT_GE(GxoFontGetTextureID(0), 0);
  ASSERT_EQ(PutLine(Sjis("亜"), 1, 5, 40, 100), 1);
  GxoFontGlyph plain = Template(60, 100, 1.0f);
  plain.noShadow = 1;
  ASSERT_EQ(GxoFontPutChar(Sjis("あ").c_str(), &plain, 1, 5), 1);
  ASSERT_EQ(PutLine(Sjis("亜"), 1, 1, 200, 10), 1);  // another stage
  log_->draws.clear();
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  // Stage 1: shadow and glyph of one character; stage 5: shadow and glyph, then the shadowless glyph.
  ASSERT_EQ(draws.size(), 10u);
  Vertex shadow = ReadVertex(draws[4].draw, 0), glyph = ReadVertex(draws[6].draw, 0);
  EXPECT_EQ(shadow.x, 41);
  EXPECT_EQ(shadow.y, 101);
  EXPECT_EQ(shadow.z, -16);
  EXPECT_EQ(shadow.colour, 0xff0a0a0au);
  EXPECT_EQ(glyph.x, 40);
  EXPECT_EQ(glyph.y, 100);
  EXPECT_EQ(glyph.colour, 0xffffffffu);
  EXPECT_EQ(glyph.u, 0);
  EXPECT_EQ(ReadVertex(draws[8].draw, 0).x, 60);
  EXPECT_EQ(ReadVertex(draws[8].draw, 0).u, (6356 % 32) * 16);
  // Every glyph is drawn from its page: 亜 from font1 (4-bit indexed), あ from font7.
  EXPECT_EQ(draws[6].state.reg[GE_TEX_FORMAT], uint32_t(GE_TPF_T4));
  EXPECT_EQ(GeStateTextureAddress(draws[6].state, 0),
            uint32_t(uintptr_t(Gxo3DGetTextureImage(GxoFontGetTextureID(0), 0))));
  EXPECT_EQ(GeStateTextureAddress(draws[8].state, 0),
            uint32_t(uintptr_t(Gxo3DGetTextureImage(GxoFontGetTextureID(6), 0))));
}

TEST_F(FontLayerTest, GlyphsOfAPageThatIsNotRegisteredDoNotShow) {
  // A first page that cannot be read: an archive serves "font1.gim" as an empty file, so the page
  // fails to register when the program starts again.
  const uint32_t kDataArea = 2048, kSize = kDataArea + 64;
  auto* archive = static_cast<uint8_t*>(PlatformHeapAlloc(kSize, 64));
  ASSERT_NE(archive, nullptr);
  std::memset(archive, 0, kSize);
  std::memcpy(archive, "CTS", 4);
  archive[4] = 1;  // one entry, of 0 bytes
  std::strcpy(reinterpret_cast<char*>(archive + 8 + 16), "font1.gim");
  ASSERT_GT(GxoEntryCTListSize(archive, kSize, 4), 0);
  Gxo3DTextureShutDown();  // the pages of the first start-up go
  GxoFontReqRegTextures();
  log_ = &StartProgram(/*resetHeap=*/false);
  kmFrameLoopOnce();
  ASSERT_LT(GxoFontGetTextureID(0), 0);
  ASSERT_GE(GxoFontGetTextureID(6), 0);

  ASSERT_EQ(PutLine(Sjis("亜あ"), 1, 1), 2);
  log_->draws.clear();
  kmFrameLoopOnce();
  EXPECT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  // only あ of the last page is drawn (with its shadow); 亜 of the missing page is left out
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  EXPECT_FALSE(draws.empty());
  for (const GeDrawRecord& d : draws) {
    EXPECT_EQ(GeStateTextureAddress(d.state, 0), uint32_t(uintptr_t(Gxo3DGetTextureImage(GxoFontGetTextureID(6), 0))));
  }
  Gxo3DTextureShutDown();
  PlatformHeapFree(archive);
}

}  // namespace
