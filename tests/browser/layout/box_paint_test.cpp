// The box painter over hand-made boxes: border styles and their mitred corners, dotted and dashed
// sides, backgrounds, text highlight and focus inversion, focus frames, the box walk, and one golden
// picture of the border cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/host/view/Draw.h"
#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoPaint.h"
#include "browser/layout/LoStyle.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/common/GoldenPicture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;

// A box with its own zeroed style, not linked anywhere.
struct TestBox {
  lo_Box box{};
  css_Style style{};
  lo_TextData text{};
  std::string bytes;

  TestBox(int x, int y, int w, int h, int kind = LO_BOX_PLAIN) {
    box.x = x;
    box.y = y;
    box.width = w;
    box.height = h;
    box.kind = int16_t(kind);
    box.flow = LO_FLOW_BLOCK;
    box.style = &style;
  }
  void Border(int side, int style_, int width, uint32_t colour) {
    style.borderStyle[side] = int16_t(style_);
    style.borderWidth[side] = int16_t(width);
    style.borderColor[side] = colour;
  }
  void AllBorders(int style_, int width, uint32_t colour) {
    for (int side = 0; side < CSS_SIDE_COUNT; ++side) Border(side, style_, width, colour);
  }
  void Text(const std::string& t, int selStart = 0, int selEnd = 0) {
    bytes = t;
    text.text = bytes.data();
    text.length = int(bytes.size());
    text.selStart = selStart;
    text.selEnd = selEnd;
    box.data = &text;
  }
  void Add(TestBox& child) {
    child.box.parent = &box;
    lo_Box** link = &box.child;
    while (*link) {
      child.box.prev = *link;
      link = &(*link)->next;
    }
    *link = &child.box;
  }
};

class BoxPaintTest : public quj_test::BrowserPoolTest {
 protected:
  static constexpr int kSide = 64;

  void SetUp() override {
    quj_test::BrowserPoolTest::SetUp();
    // Half-width cells of 8 x 16 that are solid blocks, so that text shows where it is drawn.
    fnt_setMetrics(0, 16, 8, 16);
    glyphs_.assign(size_t(0x7E - 0x20 + 1) * 16, 0xFF);
    const pspBrowserFont half{FNT_RANGE_HALF, 0x20, 0x7E, glyphs_.data(), nullptr};
    if (fnt_getRangeCount() == 0) fnt_addRange(&half);
    font_ = fnt_create(nullptr, CSS_FONT_SIZE_NORMAL, 0);
    Canvas(kSide, kSide);
  }
  void TearDown() override {
    Release();
    if (font_) fnt_destroy(font_);
  }
  void Canvas(int w, int h) {
    Release();
    image_ = img_create(w, h);
    ASSERT_NE(image_, nullptr);
    gc_ = gc_create(nullptr, image_);
    ASSERT_NE(gc_, nullptr);
    lo_fillRect(gc_, kWhite, 0, 0, w, h);
  }
  void Release() {
    if (gc_) gc_release(gc_);
    if (image_) img_release(image_);
    gc_ = nullptr;
    image_ = nullptr;
  }
  // The colour of a pixel (bit 15 marks opaque pixels of an image).
  uint16_t Px(int x, int y) const { return image_->pixels[size_t(y) * size_t(image_->width) + size_t(x)] & 0x7FFF; }
  static uint16_t C(uint32_t rgb) { return drw_rgb15(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }
  // The colours of a row (or column) of pixels as 0/1/2... indices into a palette, for compact checks.
  std::string Run(int x, int y, int dx, int dy, int n, const std::vector<uint32_t>& palette) const {
    std::string out;
    for (int i = 0; i < n; ++i) {
      const uint16_t p = Px(x + i * dx, y + i * dy);
      char c = '?';
      for (size_t k = 0; k < palette.size(); ++k)
        if (C(palette[k]) == p) c = char('0' + k);
      out += c;
    }
    return out;
  }
  // The picture as 32-bit pixels for the golden comparison.
  std::vector<uint32_t> Picture() const {
    std::vector<uint32_t> out(size_t(image_->width) * size_t(image_->height));
    auto c8 = [](int c5) { return uint32_t(c5 << 3 | c5 >> 2); };
    for (size_t i = 0; i < out.size(); ++i) {
      const uint16_t p = image_->pixels[i];
      out[i] = 0xFF000000 | c8(p & 31) | c8(p >> 5 & 31) << 8 | c8(p >> 10 & 31) << 16;
    }
    return out;
  }

  std::vector<uint8_t> glyphs_;
  fnt_Obj* font_ = nullptr;
  img_Obj* image_ = nullptr;
  gc_Obj* gc_ = nullptr;
};

TEST_F(BoxPaintTest, DoubleAndGrooveBordersSplitTheirWidth) {
  const uint32_t dark = lo_darkColour(kRed), light = lo_lightColour(kRed);
  EXPECT_EQ(dark, 0x7F0000u);
  EXPECT_EQ(light, 0xFF7F7Fu);
  struct Case {
    const char* name;
    int style, width;
    std::string left;  // the left side's columns across the middle row, from the outer edge inwards
  } cases[] = {
      {"double 2 is solid", CSS_BORDER_DOUBLE, 2, "11"},
      {"double 3 is two bands and a gap", CSS_BORDER_DOUBLE, 3, "101"},
      {"double 6", CSS_BORDER_DOUBLE, 6, "110011"},
      {"groove 5: three dark, two light", CSS_BORDER_GROOVE, 5, "22233"},
      {"ridge 5: three light, two dark", CSS_BORDER_RIDGE, 5, "33322"},
      {"inset: dark on the left", CSS_BORDER_INSET, 3, "222"},
      {"outset: light on the left", CSS_BORDER_OUTSET, 3, "333"},
      {"solid", CSS_BORDER_SOLID, 4, "1111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas(kSide, kSide);
    TestBox b(4, 4, 40, 40);
    b.AllBorders(c.style, c.width, kRed);
    lo_drawBorders(gc_, &b.box, 0, 0);
    EXPECT_EQ(Run(4, 24, 1, 0, c.width + 1, {kWhite, kRed, dark, light}), c.left + "0");
    // The right side mirrors the left for the 3-D styles: groove is light outside there.
    std::string right = c.left;
    for (char& ch : right)
      ch = c.style >= CSS_BORDER_GROOVE && c.style <= CSS_BORDER_OUTSET ? char('2' + '3' - ch) : ch;
    EXPECT_EQ(Run(43, 24, -1, 0, c.width + 1, {kWhite, kRed, dark, light}), right + "0");
  }
}

TEST_F(BoxPaintTest, SidesAreMitredAlongTheLinesToTheInnerCorners) {
  // A left border 2 wide under a top border 6 wide whose style is none: the left side's first column
  // starts at the top edge, its second 2 pixels lower; at the bottom (no bottom border) both end at the
  // box's last row.
  TestBox b(10, 10, 30, 30);
  b.Border(CSS_SIDE_LEFT, CSS_BORDER_SOLID, 2, kRed);
  b.style.borderWidth[CSS_SIDE_TOP] = 6;
  lo_drawBorders(gc_, &b.box, 0, 0);
  EXPECT_EQ(Run(10, 8, 0, 1, 4, {kWhite, kRed}), "0011");
  EXPECT_EQ(Run(11, 8, 0, 1, 6, {kWhite, kRed}), "000011");
  EXPECT_EQ(Run(10, 38, 0, 1, 3, {kWhite, kRed}), "110");
  EXPECT_EQ(Run(11, 38, 0, 1, 3, {kWhite, kRed}), "110");

  // Two sides of different colours meet on the diagonal: the later top side covers the corner's upper
  // half, drawn row by row from its mitred edge.
  Canvas(kSide, kSide);
  TestBox c(0, 0, 20, 20);
  c.Border(CSS_SIDE_LEFT, CSS_BORDER_SOLID, 4, kRed);
  c.Border(CSS_SIDE_TOP, CSS_BORDER_SOLID, 4, kBlue);
  lo_drawBorders(gc_, &c.box, 0, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Run(0, i, 1, 0, 5, {kWhite, kRed, kBlue}), std::string(size_t(i), '1') + std::string(size_t(5 - i), '2'))
        << "row " << i;
  }
}

TEST_F(BoxPaintTest, DottedAndDashedSidesLeaveTheCornersUndrawn) {
  for (int style : {CSS_BORDER_DOTTED, CSS_BORDER_DASHED}) {
    SCOPED_TRACE(style);
    Canvas(kSide, kSide);
    TestBox b(0, 0, 60, 60);
    b.AllBorders(style, 2, kRed);
    lo_drawBorders(gc_, &b.box, 0, 0);
    const int on = style == CSS_BORDER_DASHED ? 8 : 4;
    for (int corner : {0, 1, 58, 59}) {
      EXPECT_EQ(Px(corner, corner == 0 || corner == 1 ? 0 : 59), C(kWhite));
      EXPECT_EQ(Px(corner, corner == 0 || corner == 1 ? 59 : 0), C(kWhite));
    }
    // Each side's pattern starts at its own first pixel after the corner.
    const std::string period = std::string(size_t(on), '1') + std::string(size_t(on), '0');
    EXPECT_EQ(Run(2, 0, 1, 0, 2 * on, {kWhite, kRed}), period);
    EXPECT_EQ(Run(0, 2, 0, 1, 2 * on, {kWhite, kRed}), period);
    EXPECT_EQ(Run(59, 2, 0, 1, 2 * on, {kWhite, kRed}), period);
    EXPECT_EQ(Run(2, 58, 1, 0, 2 * on, {kWhite, kRed}), period);
  }
}

TEST_F(BoxPaintTest, BackgroundFillsThePaddingBoxOnlyWhenSet) {
  TestBox b(2, 2, 40, 30);
  b.style.margin[CSS_SIDE_LEFT] = 4;
  b.style.margin[CSS_SIDE_TOP] = 3;
  b.Border(CSS_SIDE_LEFT, CSS_BORDER_SOLID, 2, kRed);
  b.style.bgColor = kGreen;
  lo_drawBackground(gc_, &b.box, 0, 0);
  EXPECT_EQ(Px(20, 20), C(kWhite)) << "no background colour given";
  b.style.bgSet = 1;
  lo_drawDecoratedBox(gc_, &b.box, 1, 0);
  // Margin (x 3..6), border (7..8), then the padding box from x 9 and y 5.
  EXPECT_EQ(Run(6, 20, 1, 0, 4, {kWhite, kRed, kGreen}), "0112");
  EXPECT_EQ(Run(20, 4, 0, 1, 2, {kWhite, kRed, kGreen}), "02");
  EXPECT_EQ(Px(42, 20), C(kGreen));
  EXPECT_EQ(Px(43, 20), C(kWhite));
}

TEST_F(BoxPaintTest, TextShowsHighlightFocusInversionAndDecorations) {
  struct Case {
    const char* name;
    int selStart, selEnd, focus;
    std::string glyphs, below;  // the six cells across the glyphs, and below them (the box is 20 high)
  } cases[] = {
      {"plain", 0, 0, 0, "111111", "000000"},
      {"highlight [2, 4)", 2, 4, 0, "110011", "004400"},
      {"highlight to the end has no third piece", 4, 6, 0, "111100", "000044"},
      {"focus fills and inverts the whole run", 0, 0, 1, "333333", "222222"},
  };
  const std::vector<uint32_t> palette{kWhite, kRed, kGreen, 0xFF00FF, kBlue};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas(kSide, kSide);
    TestBox t(0, 0, 48, 20, LO_BOX_TEXT);
    t.style.font = font_;
    t.style.color = kRed;
    t.style.focusColor = kGreen;
    t.style.focusMark = uint8_t(c.focus);
    t.Text("abcdef", c.selStart, c.selEnd);
    lo_drawBox(gc_, &t.box, 0, 0);
    // The glyphs are solid 8 x 16 cells: each shows its text colour (white in a highlight, the focus
    // colour inverted under a focus mark); the fill behind them shows in the rows below.
    EXPECT_EQ(Run(4, 8, 8, 0, 6, palette), c.glyphs);
    EXPECT_EQ(Run(4, 18, 8, 0, 6, palette), c.below);
  }
  // Underline and line-through are lines of the run's width in its colour; blinking text hidden in its
  // blink phase still shows its background.
  Canvas(kSide, kSide);
  EXPECT_EQ(lo_drawText(gc_, font_, kBlue, 0, 0, "ab\r\n", 4, CSS_DECO_UNDERLINE), 32);
  EXPECT_EQ(Run(0, 16, 1, 0, 33, {kWhite, kBlue}), std::string(32, '1') + "0");
  EXPECT_EQ(Px(20, 8), C(kWhite)) << "CR LF measured but not drawn";
  Canvas(kSide, kSide);
  TestBox blink(0, 0, 48, 16, LO_BOX_TEXT);
  blink.style.font = font_;
  blink.style.bgSet = 1;
  blink.style.bgColor = kGreen;
  blink.style.textDecoration = CSS_DECO_BLINK;
  blink.Text("ab");
  lo_blinkPhase = LO_BLINK_HIDDEN;
  lo_drawBox(gc_, &blink.box, 0, 0);
  lo_blinkPhase = LO_BLINK_SHOWN;
  EXPECT_EQ(Px(4, 4), C(kGreen));
}

TEST_F(BoxPaintTest, FocusFrameIsACheckerBandRoundTheRectangle) {
  lo_drawFocusFrame(gc_, kBlue, 4, 4, 20, 10);
  EXPECT_EQ(Run(4, 4, 1, 0, 4, {kWhite, kBlue}), "0101");
  EXPECT_EQ(Run(4, 5, 1, 0, 4, {kWhite, kBlue}), "1010");
  EXPECT_EQ(Run(4, 7, 1, 0, 4, {kWhite, kBlue}), "1010") << "left band 3 wide, inside untouched";
  EXPECT_EQ(Px(7, 7), C(kWhite));
  // A rectangle 2 high gets bands of 2; nothing outside.
  Canvas(kSide, kSide);
  lo_drawFocusFrame(gc_, kBlue, 10, 10, 20, 2);
  EXPECT_EQ(Run(10, 10, 1, 0, 2, {kWhite, kBlue}), "01");
  EXPECT_EQ(Run(10, 11, 1, 0, 2, {kWhite, kBlue}), "10");
  EXPECT_EQ(Px(10, 12), C(kWhite));
  EXPECT_EQ(Px(30, 10), C(kWhite));
}

TEST_F(BoxPaintTest, WalkSkipsHiddenBoxesAndBoxesPastTheRectangle) {
  // A document with a hidden block holding a visible child, and a block below the rectangle whose child
  // lies at the top of the page: the block is skipped with its subtree, so the child (blue) never
  // covers the visible child (green).
  TestBox doc(0, 0, 64, 400, LO_BOX_DOCUMENT);
  lo_DocumentData data{};
  doc.box.data = &data;
  TestBox hidden(0, 0, 64, 20), child(0, 0, 10, 10), below(0, 300, 64, 20), far(0, 0, 10, 10);
  for (TestBox* b : {&hidden, &child, &below, &far}) {
    b->style.bgSet = 1;
    b->style.bgColor = kRed;
  }
  hidden.style.visibility = CSS_HIDDEN;
  child.style.bgColor = kGreen;
  far.style.bgColor = kBlue;
  doc.Add(hidden);
  hidden.Add(child);
  doc.Add(below);
  below.Add(far);
  lo_drawBoxes(gc_, 0, 0, kSide, kSide, &doc.box, 0, 0);
  EXPECT_EQ(Px(5, 5), C(kGreen));
  EXPECT_EQ(Px(20, 5), C(kWhite)) << "hidden block not drawn";
  EXPECT_EQ(Px(5, 15), C(kWhite));
  // Seen from further down the page, the block at 300 is drawn at its place in the image.
  Canvas(kSide, kSide);
  lo_drawBoxes(gc_, 0, 290, kSide, kSide, &doc.box, 0, -290);
  EXPECT_EQ(Px(20, 15), C(kRed));
  EXPECT_EQ(Px(5, 5), C(kWhite)) << "entered, but the child does not meet the rectangle";
}

TEST_F(BoxPaintTest, BorderCasesGoldenPicture) {
  constexpr int kW = 200, kH = 120;
  Canvas(kW, kH);
  struct Sample {
    int x, y, style, width;
    uint32_t colour;
  } samples[] = {
      {4, 4, CSS_BORDER_DOUBLE, 2, 0x204080},   {52, 4, CSS_BORDER_DOUBLE, 3, 0x204080},
      {100, 4, CSS_BORDER_GROOVE, 5, 0xA0A0A0}, {148, 4, CSS_BORDER_RIDGE, 5, 0xA0A0A0},
      {4, 52, CSS_BORDER_DOTTED, 3, 0x008000},  {52, 52, CSS_BORDER_DASHED, 3, 0x800000},
      {100, 52, CSS_BORDER_INSET, 4, 0x6080C0}, {148, 52, CSS_BORDER_OUTSET, 4, 0x6080C0},
  };
  std::vector<TestBox*> boxes;
  for (const Sample& s : samples) {
    auto* b = new TestBox(s.x, s.y, 44, 44);
    b->AllBorders(s.style, s.width, s.colour);
    b->style.bgSet = 1;
    b->style.bgColor = 0xFFFFE0;
    lo_drawBox(gc_, &b->box, 0, 0);
    boxes.push_back(b);
  }
  // Mitred corners of unequal sides in four colours.
  TestBox m(4, 100, 60, 16);
  m.Border(CSS_SIDE_LEFT, CSS_BORDER_SOLID, 2, kRed);
  m.Border(CSS_SIDE_TOP, CSS_BORDER_SOLID, 6, kGreen);
  m.Border(CSS_SIDE_RIGHT, CSS_BORDER_SOLID, 8, kBlue);
  m.Border(CSS_SIDE_BOTTOM, CSS_BORDER_SOLID, 3, 0x808000);
  lo_drawBox(gc_, &m.box, 0, 0);
  // Highlighted and focused text.
  TestBox t(72, 100, 60, 20, LO_BOX_TEXT);
  t.style.font = font_;
  t.style.color = 0x000000;
  t.Text("ab cd", 1, 3);
  lo_drawBox(gc_, &t.box, 0, 0);
  TestBox f(140, 100, 40, 20, LO_BOX_TEXT);
  f.style.font = font_;
  f.style.focusColor = kBlue;
  f.style.focusMark = 1;
  f.Text("xy");
  lo_drawBox(gc_, &f.box, 0, 0);
  lo_drawFocusFrame(gc_, kRed, 184, 100, 14, 16);
  for (TestBox* b : boxes) delete b;
  const std::vector<uint32_t> picture = Picture();
  quj_test::ExpectGoldenPicture(
      picture.data(), kW, std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/borders.png", "borders", kW, kH);
}

}  // namespace
