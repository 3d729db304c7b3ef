// A whole frame of the program: the list the frame loop submits, checked by the executor and drawn,
// with a 2D sprite and a line of Japanese text; the frame's length in vertical blanks; the debug
// text overlay and the load meter.
#include <gtest/gtest.h>

#include <fstream>

#include "LayersTestUtil.h"
#include "gxo/GxoTiming.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "platform/PlatformDisplay.h"

namespace {

using namespace layers_test;

std::vector<uint8_t> ReadStaged(const std::string& path) {
  std::ifstream in(std::string(QUJ_BINARY_DIR) + "/disc/stage/PSP_GAME/USRDIR/" + path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = &StartProgram();
    kmFrameLoopOnce();  // enters the start mode
    log_->draws.clear();
  }
  GeDrawLog* log_ = nullptr;
};

TEST_F(FrameTest, ASpriteAndALineOfJapaneseTextMakeAValidList) {
  RegisterFontPagesFromStage();
  static std::vector<uint8_t> icon = ReadStaged("data/window/2d/icon000.gim");
  ASSERT_FALSE(icon.empty());
  int32_t tex = Gxo2DEntryMemTexture("icon000", icon.data(), uint32_t(icon.size()), GXO_MEM_SECTION, 0);
  ASSERT_GE(tex, 0);
  GXO2DSPRITE t{};
  t.x = 20, t.y = 20, t.w = 32, t.h = 32, t.u1 = 32, t.v1 = 32;
  t.r = t.g = t.b = t.a = 1.0f;
  t.key = 0;
  t.disp = 1;
  int32_t sprite = Gxo2DEntrySprite(tex, &t);
  ASSERT_GE(sprite, 0);
  std::string text = Sjis("ようこそ、島へ");
  float x = 100;
  for (size_t i = 0; i < text.size(); i += 2, x += 16) {
    GxoFontGlyph g{};
    const float xs[4] = {x, x + 16, x, x + 16}, ys[4] = {120, 120, 136, 136};
    for (int k = 0; k < 4; k++) {
      g.corner[k] = {xs[k], ys[k], -16.0f, 1.0f};
      g.colour[k] = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    ASSERT_EQ(GxoFontPutChar(&text[i], &g, 1, 5), 1);
  }

  uint32_t runs = PlatformGuRunCount();
  kmFrameLoopOnce();
  EXPECT_EQ(PlatformGuRunCount(), runs + 1) << "one list a frame";
  ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  // The sprite (stage 1, two triangles), then seven glyphs with their shadows (stage 5).
  ASSERT_EQ(draws.size(), 2u + 7u * 4u);
  EXPECT_EQ(draws[0].draw.vertexType, 0x80011Eu);
  EXPECT_EQ(GeStateTextureAddress(draws[0].state, 0), uint32_t(uintptr_t(Gxo3DGetTextureImage(tex, 0))));
  for (size_t i = 2; i < draws.size(); i++) {
    EXPECT_EQ(draws[i].draw.vertexType, 0x80011Eu);
    float rect[4];
    int32_t page = GxoFontCellRect(GxoFontGetGlyph(1, int32_t(i - 2) / 4), rect);
    EXPECT_EQ(page, (i - 2) / 4 == 5 ? GxoFontGetGlyph(1, 5)->glyph / 1024 : 6)
        << "hiragana and the comma live on font7, 島 among the first-level kanji";
    EXPECT_EQ(GeStateTextureAddress(draws[i].state, 0),
              uint32_t(uintptr_t(Gxo3DGetTextureImage(GxoFontGetTextureID(page), 0))));
  }
  EXPECT_EQ(GxoFontFullTable[GxoFontGetGlyph(1, 6)->glyph].code, 0x82D6);  // へ
  // The engine's list is called from the immediate list (scissor, clear, call).
  EXPECT_GE(PlatformGuLastRun().maxDepth, 1u);

  // Shown after the next swap: white text over the cleared black screen.
  kmFrameLoopOnce();
  std::vector<uint32_t> shown(size_t(kDisplayWidth) * kDisplayHeight);
  ASSERT_TRUE(PlatformDisplayCopyShown(shown.data()));
  int lit = 0;
  for (int y = 120; y < 136; y++) {
    for (int px = 100; px < 100 + 7 * 16; px++) lit += (shown[size_t(y) * kDisplayWidth + px] & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(lit, 100);
}

TEST_F(FrameTest, AFrameLastsAtLeastTwoVerticalBlanks) {
  for (int i = 0; i < 3; i++) {
    unsigned before = sceDisplayGetVcount();
    kmFrameLoopOnce();
    EXPECT_GE(sceDisplayGetVcount() - before, 2u);
  }
  // The buffers alternate at every swap.
  uint32_t draw = PlatformGuDrawBuffer();
  kmFrameLoopOnce();
  EXPECT_EQ(PlatformGuDisplayBuffer(), draw);
  EXPECT_EQ(PlatformGuDrawBuffer() == 0 ? PlatformGuDisplayBuffer() : PlatformGuDrawBuffer(), 0x88000u);
}

TEST_F(FrameTest, DebugTextAndTheLoadMeter) {
  // Overlay off: no debug text; debug mode still makes the meter's stage with an empty marker.
  kmStatusFlags |= KM_STATUS_DEBUG;
  kmFrameLoopOnce();
  EXPECT_EQ(PlatformGuDebugLineCount(), 0);
  std::vector<GeDrawRecord> draws = ThroughDraws(*log_);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].draw.primitive, uint32_t(GE_PRIM_SPRITES));
  Vertex a = ReadVertex(draws[0].draw, 0), b = ReadVertex(draws[0].draw, 1);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);

  // Overlay on: 60 lines of the two columns, the two meter lines, bars and the blinking marker.
  GxoSetDebugDisp(1);
  GxoDebugTextLine(0, "column one");
  GxoDebugTextLine(1, "column two");
  const int markerX[4] = {456, 462, 462, 456}, markerY[4] = {248, 248, 254, 254};
  int blink = GxoGetLoadFigures()->blink;
  for (int f = 0; f < 4; f++) {
    log_->draws.clear();
    uint32_t flushed = PlatformGuDebugFlushedCount();
    kmFrameLoopOnce();
    if (f > 0) {
      EXPECT_EQ(PlatformGuDebugFlushedCount() - flushed, 62u) << "the frame start flushes the last frame's text";
    }
    ASSERT_EQ(PlatformGuDebugLineCount(), 62);
    ASSERT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
    draws = ThroughDraws(*log_);
    ASSERT_EQ(draws.size(), 3u);
    Vertex m = ReadVertex(draws[2].draw, 0), n = ReadVertex(draws[2].draw, 1);
    int k = (blink + f) % 4;
    EXPECT_EQ(m.x, markerX[k]);
    EXPECT_EQ(m.y, markerY[k]);
    EXPECT_EQ(n.x - m.x, 7);
    EXPECT_EQ(m.z, -1);
    EXPECT_EQ(draws[0].state.reg[GE_MATERIAL_AMBIENT], 0x00ffffu);  // the processor bar, yellow
    EXPECT_EQ(draws[1].state.reg[GE_MATERIAL_AMBIENT], 0xffff00u);  // the graphics bar, cyan
    if (f == 0) {
      // Lines from the last to the first; column two is cleared after it is drawn, column one kept.
      EXPECT_STREQ(PlatformGuDebugLine(29), "column one");
      EXPECT_STREQ(PlatformGuDebugLine(59), "column two");
      EXPECT_EQ(std::string(PlatformGuDebugLine(60)).rfind("SMEM = ", 0), 0u);
      EXPECT_NE(std::string(PlatformGuDebugLine(61)).find("Hcpu = "), std::string::npos);
    } else {
      EXPECT_STREQ(PlatformGuDebugLine(29), "column one");
      EXPECT_STREQ(PlatformGuDebugLine(59), "");
    }
  }
  const GXOLOADFIGURES* load = GxoGetLoadFigures();
  EXPECT_GE(load->cpuMax, load->cpuTime);
  EXPECT_GT(load->heapFree, 0);
  GxoSetDebugDisp(0);
  kmStatusFlags &= ~KM_STATUS_DEBUG;
}

TEST_F(FrameTest, DebugTextStopsAtItsLineLimits) {
  GxoSetDebugDisp(1);
  // one line more than a column holds, the first one longer than a line
  const std::string longLine = "0123456789012345678901234567890123456789TAIL";
  GxoDebugTextLine(0, longLine.c_str());
  for (int i = 1; i <= kGxoDebugLines; i++) GxoDebugTextLine(0, ("line " + std::to_string(i)).c_str());
  GxoDebugTextLine(1, "column two");
  kmFrameLoopOnce();
  ASSERT_EQ(PlatformGuDebugLineCount(), 2 * kGxoDebugLines);
  // drawn from the last line to the first: the column's first line comes 30th, cut to 40 characters
  EXPECT_EQ(std::string(PlatformGuDebugLine(kGxoDebugLines - 1)), longLine.substr(0, kGxoDebugColumns));
  EXPECT_EQ(std::string(PlatformGuDebugLine(0)), "line " + std::to_string(kGxoDebugLines - 1));
  // the line past the limit is dropped and column two is untouched
  for (int i = 0; i < 2 * kGxoDebugLines; i++) {
    EXPECT_NE(std::string(PlatformGuDebugLine(i)), "line " + std::to_string(kGxoDebugLines)) << i;
  }
  EXPECT_STREQ(PlatformGuDebugLine(2 * kGxoDebugLines - 1), "column two");
  EXPECT_STREQ(PlatformGuDebugLine(2 * kGxoDebugLines - 2), "");
  GxoSetDebugDisp(0);
  GxoClearDebugText();
}

TEST_F(FrameTest, DisplayGeometryOfStartUp) {
  const GXODISPLAYGEOMETRY* g = GxoGetDisplayGeometry();
  EXPECT_EQ(g->screenW, 480);
  EXPECT_EQ(g->screenH, 272);
  EXPECT_EQ(g->offsetX, 28928);
  EXPECT_EQ(g->offsetY, 30592);
  EXPECT_EQ(GxoGetDebugDisp(), 0);
}

}  // namespace
