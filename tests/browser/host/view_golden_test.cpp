// The page view's pictures (512 x 272, stored in tests/browser/host/golden): every control's looks with
// the 12-pixel patterns, focus rings, disabled and pressed states, text from the game's font (ASCII,
// kana, kanji, full-width forms, wrapping), the open drop-down list and the key-mode list cursor.
#include <gtest/gtest.h>

#include <string>

#include "browser/host/view/View.h"
#include "common/GoldenPicture.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tools/viewpic/ViewPic.h"

namespace quj_test {
namespace {

const viewpic::GlyphSet& Glyphs() {
  static viewpic::GlyphSet glyphs;
  static bool loaded = false;
  if (!loaded) {
    std::string error;
    loaded = viewpic::LoadGameGlyphs(viewpic::GameFontPath(), &glyphs, &error);
    EXPECT_TRUE(loaded) << error;
  }
  return glyphs;
}

void ExpectScene(const std::string& scene, const char* name) {
  BrowserPool pool;
  ASSERT_TRUE(pool.ok());
  std::vector<uint32_t> pixels;
  std::string error;
  ASSERT_TRUE(viewpic::RenderScene(scene, Glyphs(), &pixels, &error)) << error;
  ExpectGoldenPicture(pixels.data(), viewpic::kWidth,
                      std::string(QUJ_SOURCE_DIR) + "/tests/browser/host/golden/" + name + ".png", name,
                      viewpic::kWidth, viewpic::kHeight);
}

TEST(ViewGolden, ControlLooks) {
  ExpectScene(R"(# buttons: plain, focused, focused and pressed (2 pixels down and right), disabled
button 8 8 "Send"
button 70 8 "Pressed" focus pressed
button 220 8 "Off" disabled
checkbox 8 40
checkbox 28 40 checked
radio 48 40
radio 68 40 checked
input 8 60 120 16 "typed text"
input 140 60 120 16 "secret" password
input 272 60 120 16 "long text that runs past the end of the box"
input 404 60 100 16 "grey" disabled
textarea 8 84 160 64 "A text area wraps its text at the box's width and shows the lines from its top line."
textarea 180 84 160 64 "A read-only area has its own scroll bar.\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7" readonly top=2
listbox 352 84 150 64 cursor=1 "apple" "banana" "cherry" "damson" "elder" "fig"
listbox 8 160 150 64 multiple select=0 select=2 "one" "two" "three" "four"
dropdown 180 160 120 16 selected=1 "first" "second" "third"
dropdown 320 160 120 16 "no choice"
)",
              "controls");
}

TEST(ViewGolden, TextFromTheGameFont) {
  ExpectScene(R"(text 8 8 "ASCII: The quick brown fox jumps over the lazy dog 0123456789"
text 8 28 "ひらがな カタカナ 漢字の島 ＡＢＣ１２３" colour=0000C0
text 8 48 "Mixed 島 text, then a code point with no glyph: Ω." colour=C00000
text 8 72 "Wrapped text breaks at the given width whatever the words, and a line feed\nstarts a new line." wrap=200
input 8 160 240 16 "入力された文字"
button 260 160 "送信する"
)",
              "text");
}

TEST(ViewGolden, PopupModes) {
  // The list opens below a box in the upper half of the view and above one in the lower half.
  ExpectScene(R"(dropdown 8 8 140 16 selected=2 open "January" "February" "March" "April" "May" "June" "July"
)",
              "popup-below");
  ExpectScene(R"(dropdown 200 230 140 16 selected=0 open "above: the box is low" "second"
)",
              "popup-above");
  ExpectScene(R"(mode key
listbox 8 8 160 80 multiple cursor=2 select=0 select=3 "alpha" "beta" "gamma" "delta" "epsilon" "zeta" "eta" "theta"
)",
              "keymode-list");
}

// The six control patterns in their three sizes (font sizes 12, 14 and 16), each drawn four times
// as large, on a mid-grey ground, with red as the caller's colour.
TEST(ViewGolden, ControlPatternsInEverySize) {
  BrowserPool pool;
  ASSERT_TRUE(pool.ok());
  std::vector<uint16_t> screen(size_t(viewpic::kWidth) * 512, 0);
  std::vector<uint16_t> cell(16 * 16);
  const int sizes[3] = {12, 14, 16};
  for (int row = 0; row < 3; ++row) {
    const view_Display d{screen.data(), viewpic::kWidth, 512, viewpic::kWidth, viewpic::kHeight, 0, sizes[row]};
    std::vector<uint16_t> keep(screen);
    ASSERT_EQ(view_init(&d), 0);  // clears the buffer: the rows drawn so far are put back
    screen = keep;
    if (row == 0) drw_fillRect(0, 0, viewpic::kWidth, viewpic::kHeight, 0x4210);
    const int p = ctl_patternSize();
    for (int k = 0; k < 6; ++k) {
      cell.assign(cell.size(), 0);
      drw_setTarget(cell.data(), 0, 0, p, p, p, p);
      drw_pattern(0, 0, k, 0x001F);
      drw_resetTarget();
      drw_imageScaled(8 + k * 80, 8 + row * 88, p, p, 4 * p, 4 * p, cell.data(), DRW_BLOCK_TRANSPARENT);
    }
    view_term();
  }
  std::vector<uint32_t> pixels(size_t(viewpic::kWidth) * viewpic::kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = viewpic::ToRgba(screen[i]);
  ExpectGoldenPicture(pixels.data(), viewpic::kWidth,
                      std::string(QUJ_SOURCE_DIR) + "/tests/browser/host/golden/patterns.png", "patterns",
                      viewpic::kWidth, viewpic::kHeight);
}

}  // namespace
}  // namespace quj_test
