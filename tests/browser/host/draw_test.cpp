// Drawing primitives, clipping, glyph text and tiling on the view's buffer.
#include <gtest/gtest.h>

#include <string>

#include "browser/host/api/PspBrowser.h"
#include "tests/browser/host/ViewFixture.h"

namespace quj_test {
namespace {

using DrawTest = ViewTest;

constexpr uint16_t kInk = 0x001F;

// The pixels of a rectangle as rows of '#' (kInk with bit 15) and '.' (anything else).
std::vector<std::string> Rows(const ViewTest& t, int x, int y, int w, int h, uint16_t ink = kInk | 0x8000) {
  std::vector<std::string> rows;
  for (int r = 0; r < h; ++r) {
    std::string s;
    for (int c = 0; c < w; ++c) s += t.Px(x + c, y + r) == ink ? '#' : '.';
    rows.push_back(s);
  }
  return rows;
}

TEST_F(DrawTest, RectOutlinesOneMoreThanItsSize) {
  drw_resetTarget();
  drw_rect(1, 1, 3, 2, kInk);
  EXPECT_EQ(Rows(*this, 0, 0, 6, 5), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));
  drw_fillRect(10, 10, 3, 2, kInk);
  EXPECT_EQ(Rows(*this, 9, 9, 5, 4), (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
}

TEST_F(DrawTest, ClipOutsideTheTargetKeepsThePreviousClip) {
  drw_resetTarget();
  drw_setClip(4, 0, 2, 10);
  drw_setClip(-50, 0, 10, 10);  // wholly left of the target
  drw_fillRect(0, 0, 10, 1, kInk);
  EXPECT_EQ(Rows(*this, 0, 0, 10, 1)[0], "....##....");
  // A clip reaching over the target's left edge is cut there.
  drw_setClip(-3, 0, 5, 10);
  drw_fillRect(0, 1, 10, 1, kInk);
  EXPECT_EQ(Rows(*this, 0, 1, 10, 1)[0], "##........");
}

TEST_F(DrawTest, GlyphAdvancesAndMarks) {
  drw_resetTarget();
  const fnt_Obj* font = fnt_getDefault();
  ASSERT_NE(font, nullptr);
  struct Case {
    uint32_t code;
    int advance;
    int inkPixels;
  };
  const Case cases[] = {
      {'A', 6, 72},     // a half-width solid cell: 6 x 12
      {0x4E00, 6, 0},   // no range covers it
      {0x3040, 12, 1},  // glyph 0: one pixel
      {0x3041, 12, 1},  // glyph 1: one pixel
      {0x30FF, 12, 0},  // no glyph in the index
      {0x3042, 12, 1},  // index entry 0: glyph 0 again
  };
  for (const Case& c : cases) {
    pixels_.assign(pixels_.size(), 0);
    EXPECT_EQ(fnt_advance(font, c.code), c.advance) << std::hex << c.code;
    EXPECT_EQ(drw_glyph(font, 20, 20, c.code, kInk), c.advance) << std::hex << c.code;
    int ink = 0;
    for (uint16_t p : pixels_) ink += p == (kInk | 0x8000);
    EXPECT_EQ(ink, c.inkPixels) << std::hex << c.code;
  }
  // Glyph 1's pixel is the cell's bottom-right corner.
  pixels_.assign(pixels_.size(), 0);
  drw_glyph(font, 20, 20, 0x3041, kInk);
  EXPECT_EQ(Px(31, 31), kInk | 0x8000);
}

TEST_F(DrawTest, TextMeasuresWrapsAndHides) {
  const fnt_Obj* font = fnt_getDefault();
  int w = 0, h = 0;
  EXPECT_EQ(fnt_getTextExtent(font, "ab", 2, &w, &h), 0);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 12);
  // Narrower than one glyph: a break before every character.
  drw_resetTarget();
  EXPECT_EQ(drw_textWrapped(font, 0, 0, "abcd", kInk, 3, 4, 200), 4);
  EXPECT_EQ(drw_textWrapped(font, 0, 0, "ab\ncd", kInk, 100, 5, 200), 1);
  // Three 3-byte characters as a password: three stars, one every half width.
  pixels_.assign(pixels_.size(), 0);
  drw_password(font, 0, 0, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", kInk, 9);
  EXPECT_EQ(Rows(*this, 0, 0, 20, 1)[0], "##################..");
  // A character cut off by the byte length ends the text: only "a" is drawn.
  pixels_.assign(pixels_.size(), 0);
  const char cut[] = {'a', '\xE3', '\x81'};
  drw_text(font, 0, 0, cut, kInk, 3);
  EXPECT_EQ(Rows(*this, 0, 0, 14, 1)[0], "######........");
  EXPECT_EQ(fnt_getTextExtent(font, cut, 3, &w, &h), 0);
  EXPECT_EQ(w, 6);
}

TEST_F(DrawTest, TilingStartsLeftOfTheAreaByTheOffset) {
  std::vector<uint16_t> tile(10 * 2, 0);
  tile[0] = 0x8000 | kInk;  // the tile's first pixel marks where each tile starts
  img_Obj image{VIEW_REC_IMAGE, 1, 10, 2, tile.data()};
  gc_Obj* gc = gc_createWindow(root_);
  ASSERT_NE(gc, nullptr);
  pixels_.assign(pixels_.size(), 0);
  EXPECT_EQ(gc_drawImageTiled(gc, &image, 0, 0, 25, 2, 12, 0), 0);
  // Tiles start at -2, 8, 18: marks at 8 and 18 (the one at -2 is clipped).
  EXPECT_EQ(Rows(*this, 0, 0, 26, 1)[0], "........#.........#.......");
  EXPECT_EQ(gc_drawImageTiled(gc, &image, -30, 0, 25, 2, 0, 0), 0);  // wholly left: nothing
  // An area far larger than the view, starting far above and left of it: the tiles on screen keep
  // their grid (from -1000005 every 10 pixels: marks at 5, 15, 25), and the call ends at once.
  pixels_.assign(pixels_.size(), 0);
  EXPECT_EQ(gc_drawImageTiled(gc, &image, -1000005, -1000000, 2000000000, 2000000000, 0, 0), 0);
  EXPECT_EQ(Rows(*this, 0, 0, 26, 1)[0], ".....#.........#.........#");
  gc_release(gc);
}

TEST_F(DrawTest, ScaledBlocksTakeTheNearestSourcePixel) {
  const uint16_t block[4] = {0x8001, 0x8002, 0x8003, 0x8004};
  drw_resetTarget();
  drw_imageScaled(0, 0, 2, 2, 4, 4, block, DRW_BLOCK_OPAQUE);
  EXPECT_EQ(Px(0, 0), 0x8001);
  EXPECT_EQ(Px(3, 0), 0x8002);
  EXPECT_EQ(Px(0, 3), 0x8003);
  EXPECT_EQ(Px(3, 3), 0x8004);
  // Clipped on the left: the skipped columns still count.
  drw_setClip(10, 0, 100, 100);
  drw_imageScaled(8, 10, 2, 2, 4, 4, block, DRW_BLOCK_OPAQUE);
  EXPECT_EQ(Px(9, 10), 0);
  EXPECT_EQ(Px(10, 10), 0x8002);
}

// The host's helpers draw into its own buffer, clipped to it, and only while a target is set.
TEST_F(DrawTest, HostHelpersDrawIntoTheHostsBuffer) {
  std::vector<uint16_t> own(16 * 8, 0);
  EXPECT_EQ(pspBrowserDrawText(0, 0, "a", 1, kInk), 0);
  ASSERT_EQ(pspBrowserSetDrawTarget(own.data(), 16, 8), 0);
  pspBrowserSetDrawClip(2, 0, 100, 100);
  EXPECT_EQ(pspBrowserDrawText(0, 0, "abc", 3, kInk), 0);
  // "a" at 0-5 is clipped to 2-5, "b" fills 6-11, "c" at 12-17 is cut at the buffer's edge.
  std::string row;
  for (int x = 0; x < 16; ++x) row += own[size_t(x)] == (kInk | 0x8000) ? '#' : '.';
  EXPECT_EQ(row, "..##############");
  EXPECT_EQ(pspBrowserDrawTextBox(0, 0, "abcd", 4, kInk, 12, 8), 1);
  EXPECT_EQ(pspBrowserDrawNothing(), 0);
  for (uint16_t p : pixels_) ASSERT_NE(p, kInk | 0x8000);  // the view's buffer is untouched
  ASSERT_EQ(pspBrowserSetDrawTarget(nullptr, 0, 0), 0);
  own.assign(own.size(), 0);
  EXPECT_EQ(pspBrowserDrawTextBox(0, 0, "abcd", 4, kInk, 12, 8), 0);
  for (uint16_t p : own) ASSERT_EQ(p, 0);
}

TEST(ViewStart, UnusableDisplaysAreRefused) {
  BrowserPool pool;
  std::vector<uint16_t> buffer(512 * 512);
  const view_Display bad[] = {
      {nullptr, 512, 512, 512, 272, 0, 12},        // no buffer
      {buffer.data(), 480, 512, 512, 272, 0, 12},  // view wider than the buffer
      {buffer.data(), 512, 200, 512, 272, 0, 12},  // view taller than the buffer
      {buffer.data(), 512, 512, 512, 272, 0, 21},  // glyph cells beyond the glyph block
      {buffer.data(), 512, 512, 512, 272, 0, 0},   // no glyph cell
  };
  for (const view_Display& d : bad) EXPECT_EQ(view_init(&d), -1);
  const view_Display good{buffer.data(), 512, 512, 512, 272, 0, 20};
  ASSERT_EQ(view_init(&good), 0);
  EXPECT_EQ(view_init(&good), -1);
  EXPECT_EQ(ctl_patternSize(), 16);
  EXPECT_EQ(view_term(), 0);
  EXPECT_EQ(view_term(), -1);
}

}  // namespace
}  // namespace quj_test
