// The font page builder: cell order, glyph placement, the GIM pages as the picture loader reads them,
// and the committed glyph tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/TempFiles.h"
#include "k5w/K5WPicture.h"
#include "tools/fontpages/FontPages.h"

namespace {

using fontpages::FullWidthOrder;
using fontpages::HalfWidthOrder;

// A 16-wide glyph with only its top-left texel set, and an 8-wide one with only its bottom-right.
const std::string kCorner16 = "8000" + std::string(60, '0');
const std::string kCorner8 = std::string(30, '0') + "01";

bool Texel(const picwrite::Picture& p, int x, int y) { return p.rgba[(size_t(y) * p.width + x) * 4 + 3] != 0; }

int IndexOf(uint16_t code) {
  std::vector<uint16_t> order = FullWidthOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == code) return int(i);
  }
  return -1;
}

TEST(FontPagesTest, CellOrder) {
  std::vector<uint16_t> full = FullWidthOrder();
  ASSERT_EQ(full.size(), size_t(fontpages::kFullCount));
  struct Case {
    uint16_t code;
    int index;
  } cases[] = {
      {0x889F, 0},     // 亜, first of the first-level kanji
      {0x9872, 2964},  // 腕, last of them
      {0x989F, 2965},  // 弌, first of the second-level kanji
      {0x829F, 6355},  // ぁ, first hiragana
      {0x8340, 6438},  // ァ, first katakana
      {0x8260, 6524},  // Ａ
      {0x824F, 6576},  // ０
      {0x8141, 6586},  // 、 first symbol
      {0x8140, 6878},  // the full-width space, last
  };
  for (const Case& c : cases) EXPECT_EQ(IndexOf(c.code), c.index) << std::hex << c.code;

  std::vector<uint8_t> half = HalfWidthOrder();
  ASSERT_EQ(half.size(), size_t(fontpages::kHalfCount));
  EXPECT_EQ(std::string(half.begin(), half.begin() + 6), "AaBbCc");
  EXPECT_EQ(half[51], 'z');
  EXPECT_EQ(half[52], '0');
  EXPECT_EQ(half[62], '!');
  EXPECT_EQ(half[94], 0xA5);
  EXPECT_EQ(half[95], ' ');
}

TEST(FontPagesTest, GlyphsLandInTheirCells) {
  std::string hex = "4E9C:" + kCorner16 + "\n" +  // 亜, cell 0 of page 0
                    "3041:" + kCorner16 + "\n" +  // ぁ, cell 6355: page 6
                    "03B1:" + kCorner8 + "\n" +   // α, an 8-wide glyph centred in its cell
                    "0041:" + kCorner8 + "\n" +   // A, half-width cell 0
                    "00A5:" + kCorner8 + "\r\n";  // the yen sign, half-width cell 94
  fontpages::HexFont font;
  std::string error;
  ASSERT_TRUE(fontpages::ReadHexFont(hex, &font, &error)) << error;
  fontpages::Pages pages = fontpages::DrawPages(font);
  ASSERT_EQ(pages.full.size(), size_t(fontpages::kPageCount));
  EXPECT_EQ(pages.missing.size(), size_t(fontpages::kFullCount + fontpages::kHalfCount - 5));

  EXPECT_TRUE(Texel(pages.full[0], 0, 0));
  int i = IndexOf(0x829F);
  int x = fontpages::FullCellX(i), y = fontpages::FullCellY(i);
  EXPECT_EQ(y / 512, 6);
  EXPECT_TRUE(Texel(pages.full[6], x, y % 512));
  EXPECT_FALSE(Texel(pages.full[6], x + 1, y % 512));
  i = IndexOf(0x83BF);  // α
  x = fontpages::FullCellX(i);
  y = fontpages::FullCellY(i);
  EXPECT_TRUE(Texel(pages.full[size_t(y / 512)], x + 4 + 7, y % 512 + 15));

  EXPECT_TRUE(Texel(pages.half, 7, 15));
  EXPECT_TRUE(Texel(pages.half, fontpages::HalfCellX(94) + 7, fontpages::HalfCellY(94) - 2 + 15));
  int lit = 0;
  for (size_t k = 3; k < pages.half.rgba.size(); k += 4) lit += pages.half.rgba[k] != 0;
  EXPECT_EQ(lit, 2);
}

TEST(FontPagesTest, BrokenFontLinesAreRefused) {
  for (const char* text : {"4E9C\n",
                           "XYZW:"
                           "00000000000000000000000000000000\n",
                           "0041:0000\n",
                           "0041:"
                           "0000000000000000000000000000000G\n"}) {
    fontpages::HexFont font;
    std::string error;
    EXPECT_FALSE(fontpages::ReadHexFont(text, &font, &error)) << text;
    EXPECT_NE(error.find("line 1"), std::string::npos);
  }
}

TEST(FontPagesTest, PagesAreFourBitGimPictures) {
  std::string tool = std::string(QUJ_BINARY_DIR) + "/tools/fontpages/quj_fontpages";
  std::string dir = quj_test::TempPath("fontpages");
  std::string font = dir + "/font.hex";
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  std::ofstream(font) << "4E9C:" << kCorner16 << "\n0041:" << kCorner8 << "\n";
  ASSERT_EQ(std::system((tool + " --font " + font + " --out-dir " + dir + " 2>/dev/null").c_str()), 0);
  struct Page {
    const char* name;
    int width, height;
  } pagesExpected[] = {{"font1", 512, 512}, {"font7", 512, 512}, {"fontA", 256, 64}};
  for (const Page& page : pagesExpected) {
    std::ifstream in(dir + "/" + page.name + ".gim", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    K5WPicture* pic = K5WPicture__Create(nullptr);
    ASSERT_EQ(K5WPicture__Load(pic, bytes.data(), int(bytes.size()), 0), 1) << page.name;
    K5WImageBlock* image = K5WPicture__GetImage(pic);
    EXPECT_EQ(image->format, K5W_PIXEL_T4) << page.name;
    EXPECT_EQ(image->width, page.width);
    EXPECT_EQ(image->height, page.height);
    ASSERT_NE(K5WPicture__GetPalette(pic), nullptr);
    K5WPicture__Release(pic);
  }
  // A font that is not a .hex file fails the run.
  std::ofstream(font) << "not a font\n";
  EXPECT_NE(std::system((tool + " --font " + font + " --out-dir " + dir + " 2>/dev/null").c_str()), 0);
}

TEST(FontPagesTest, CommittedTablesMatchTheBuilder) {
  std::ifstream in(std::string(QUJ_SOURCE_DIR) + "/gxo/gxofont/GxoFontTables.inc", std::ios::binary);
  std::stringstream committed;
  committed << in.rdbuf();
  EXPECT_EQ(committed.str(), fontpages::TableSource())
      << "gxo/gxofont/GxoFontTables.inc is stale: rewrite it with quj_fontpages --table";
}

}  // namespace
