/*
 * Checks the GIM, TIM2, BMP and TGA writers, the PNG reader and the swizzle routine against
 * hand-computed offsets and sizes. Generated pictures with a chosen number of colours are encoded
 * in memory, and header fields are then read back at fixed positions. Refusal tests change one
 * options object step by step, so earlier settings stay in force until they are reset. The last
 * test runs the built program and compares its output with what the library gives for the same
 * options.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "common/TempFiles.h"
#include "tools/picwrite/PicWrite.h"

namespace {

using picwrite::Layout;
using picwrite::Picture;

// Colours repeat in order, so pixel i has colour i % colors, and a picture with at least that many
// pixels holds exactly that number of colours. Red and green carry the low and high byte of the
// index: colour 256 is (0, 1, 0) and stays distinct from colour 0, although its blue byte wraps to
// 0.
Picture Solid(int w, int h, int colors) {
  Picture p;
  p.width = w;
  p.height = h;
  for (int i = 0; i < w * h; i++) {
    int k = i % colors;
    p.rgba.insert(p.rgba.end(), {uint8_t(k), uint8_t(k >> 8), uint8_t(7 * k), 255});
  }
  return p;
}

// Reads in host order without a bounds check, so the values expected below assume a little-endian
// machine.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  uint32_t v;
  std::memcpy(&v, &f[at], 4);
  return v;
}
uint16_t U16(const std::vector<uint8_t>& f, size_t at) {
  uint16_t v;
  std::memcpy(&v, &f[at], 2);
  return v;
}

using quj_test::ReadFile;

std::string Temp(const std::string& name) { return quj_test::TempPath(name); }

bool WritePng(const std::string& path, const Picture& p) {
  png_image image;
  // libpng's simplified interface needs the structure cleared and its version set before use. The
  // zero row stride passed below means tightly packed rows.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(p.width);
  image.height = uint32_t(p.height);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, p.rgba.data(), 0, nullptr) != 0;
}

TEST(PicwriteTest, PngRoundTripAndRefusals) {
  // Fifteen pixels with fifteen colours make each pixel unique, so a swapped or shifted one shows
  // up in the comparison.
  Picture p = Solid(5, 3, 15);
  std::string path = Temp("in.png");
  ASSERT_TRUE(WritePng(path, p));
  Picture got;
  std::string error;
  ASSERT_TRUE(picwrite::ReadPng(path, &got, &error)) << error;
  EXPECT_EQ(got.width, 5);
  EXPECT_EQ(got.height, 3);
  EXPECT_EQ(got.rgba, p.rgba);
  std::ofstream(Temp("bad.png")) << "not a picture";
  EXPECT_FALSE(picwrite::ReadPng(Temp("bad.png"), &got, &error));
  EXPECT_NE(error.find("bad.png"), std::string::npos);
  std::remove(path.c_str());
  std::remove(Temp("bad.png").c_str());
}

TEST(PicwriteTest, WritersRefuseWhatTheyCannotWrite) {
  std::vector<uint8_t> out;
  std::string error;
  picwrite::GimOptions gim;
  gim.layout = Layout::kT8;
  // 20 x 20 gives 400 pixels, enough to hold all 257 colours, one more than an 8-bit index can
  // name.
  EXPECT_FALSE(picwrite::WriteGim({Solid(20, 20, 257)}, gim, &out, &error));
  EXPECT_NE(error.find("256"), std::string::npos);
  gim.layout = Layout::kRgb24;
  EXPECT_FALSE(picwrite::WriteGim({Solid(4, 4, 2)}, gim, &out, &error));
  // The layout is set back to k8888 so that the level count is what remains to be refused. Levels
  // go back to 1 below for the same reason.
  gim.layout = Layout::k8888;
  gim.levels = 9;
  EXPECT_FALSE(picwrite::WriteGim({Solid(4, 4, 2)}, gim, &out, &error));
  gim.levels = 1;
  EXPECT_FALSE(picwrite::WriteGim({Solid(513, 1, 2)}, gim, &out, &error));
  EXPECT_NE(error.find("512"), std::string::npos);
  // The pictures of one file must share a size; 4 x 4 and 4 x 5 differ by a single row.
  EXPECT_FALSE(picwrite::WriteGim({Solid(4, 4, 2), Solid(4, 5, 2)}, gim, &out, &error));
  EXPECT_FALSE(picwrite::WriteGim({}, gim, &out, &error));

  picwrite::Tim2Options tim2;
  tim2.layout = Layout::k4444;
  EXPECT_FALSE(picwrite::WriteTim2({Solid(4, 4, 2)}, tim2, &out, &error));
  tim2.layout = Layout::kT8;
  tim2.swizzle = true;
  // Swizzling works in blocks of 16 bytes by 8 rows. At one byte per texel the height of 16 fits,
  // but a width of 20 does not.
  EXPECT_FALSE(picwrite::WriteTim2({Solid(20, 16, 2)}, tim2, &out, &error));
  EXPECT_NE(error.find("swizzled"), std::string::npos);
  tim2.swizzle = false;
  tim2.version = 5;
  EXPECT_FALSE(picwrite::WriteTim2({Solid(4, 4, 2)}, tim2, &out, &error));

  picwrite::BmpOptions bmp;
  bmp.layout = Layout::k4444;
  EXPECT_FALSE(picwrite::WriteBmp(Solid(4, 4, 2), bmp, &out, &error));
  bmp.layout = Layout::kRgb24;
  bmp.rle = true;
  EXPECT_FALSE(picwrite::WriteBmp(Solid(4, 4, 2), bmp, &out, &error));
  bmp.layout = Layout::kT4;
  // 5 x 4 gives 20 pixels, enough to show all 17 colours, one more than a 4-bit index can name.
  EXPECT_FALSE(picwrite::WriteBmp(Solid(5, 4, 17), bmp, &out, &error));

  picwrite::TgaOptions tga;
  tga.layout = Layout::kT4;
  EXPECT_FALSE(picwrite::WriteTga(Solid(4, 4, 2), tga, &out, &error));
}

TEST(PicwriteTest, SwizzleOrder) {
  // 32 bytes x 16 rows: byte (x, y) goes to block (y / 8) * 2 + x / 16, row y % 8, column x % 16
  std::vector<uint8_t> level(32 * 16);
  for (size_t i = 0; i < level.size(); i++) level[i] = uint8_t(i);
  std::vector<uint8_t> s = level;
  // Works in place and takes the width in bytes, not texels.
  picwrite::Swizzle(s.data(), 32, 16);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 32; x++) {
      // Each block is 16 x 8 = 128 bytes. For x = 17, y = 9 the block is 1 * 2 + 1 = 3, so the
      // byte lands at 384 + 16 + 1 = 401, having come from 9 * 32 + 17 = 305.
      size_t at = size_t((y / 8) * 2 + x / 16) * 128 + (y % 8) * 16 + x % 16;
      ASSERT_EQ(s[at], level[size_t(y) * 32 + x]) << x << "," << y;
    }
  }
}

TEST(PicwriteTest, Tim2Layout) {
  picwrite::Tim2Options o;
  o.layout = Layout::kT8;
  o.header128 = true;
  o.version = 3;
  std::vector<uint8_t> out;
  std::string error;
  Picture p = Solid(16, 16, 40);
  ASSERT_TRUE(picwrite::WriteTim2({p, p}, o, &out, &error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "TIM2");
  EXPECT_EQ(out[4], 3);
  EXPECT_EQ(out[5], 1);
  EXPECT_EQ(U16(out, 6), 2);
  // With header128 the first picture starts at byte 128; without it, as in the second half of this
  // test, it starts at 16.
  size_t pic = 128;
  EXPECT_EQ(U16(out, pic + 12), 48);   // header size
  EXPECT_EQ(U16(out, pic + 14), 256);  // palette colours
  // The palette is written at its full 256 entries although the picture uses only 40 colours.
  EXPECT_EQ(out[pic + 18], 3);         // 32-bit palette, stored order
  EXPECT_EQ(out[pic + 19], 5);         // 8-bit image
  EXPECT_EQ(U32(out, pic + 8), 256u);  // image bytes
  // The total is the 48-byte header, 16 x 16 one-byte texels and 256 palette entries of 4 bytes.
  EXPECT_EQ(U32(out, pic + 0), 48u + 256 + 1024);
  // palette entries 8-15 and 16-23 of every 32 change places; alpha 255 is stored as 128
  size_t clut = pic + 48 + 256;
  EXPECT_EQ(out[clut + 8 * 4], 16);  // colour 16 sits at entry 8 (red = index here)
  EXPECT_EQ(out[clut + 16 * 4], 8);
  EXPECT_EQ(out[clut + 3], 128);
  // The first word of a picture is its total size, so adding it to the picture's position reaches
  // the next one. Both pictures are the same, so the word found there must be equal.
  EXPECT_EQ(U32(out, 128 + U32(out, 128)), U32(out, 128));  // second picture follows the first

  o.layout = Layout::k8888;
  o.swizzle = true;
  o.linear = true;
  o.levels = 2;
  o.header128 = false;
  ASSERT_TRUE(picwrite::WriteTim2({Solid(32, 16, 3)}, o, &out, &error)) << error;
  EXPECT_EQ(out[16 + 16], 0x04);  // texels already swizzled
  EXPECT_EQ(out[16 + 17], 2);
  EXPECT_EQ(U32(out, 16 + 32), 1u << 5 | 3u << 6);
  // Two 4-byte level sizes after the first 64 bytes make 72, which rounds up to 80.
  EXPECT_EQ(U16(out, 16 + 12), 80);  // 64 + two level sizes, rounded to 16
  // The level sizes are in bytes at 4 per texel: 2048 for 32 x 16, then 512 for the halved 16 x 8.
  EXPECT_EQ(U32(out, 16 + 64), 32u * 16 * 4);
  EXPECT_EQ(U32(out, 16 + 68), 16u * 8 * 4);
}

TEST(PicwriteTest, BmpAndTgaHeaders) {
  std::vector<uint8_t> out;
  std::string error;
  picwrite::BmpOptions b;
  b.layout = Layout::k5650;
  ASSERT_TRUE(picwrite::WriteBmp(Solid(3, 2, 2), b, &out, &error));
  EXPECT_EQ(U32(out, 10), 66u);  // pixels after the three bit masks
  EXPECT_EQ(U16(out, 28), 16);
  EXPECT_EQ(U32(out, 30), 3u);
  EXPECT_EQ(out.size(), 66u + 2 * 8);  // rows of 6 bytes padded to 8
  b.layout = Layout::kT8;
  b.rle = true;
  // A width of 300 is more than the 255 texels one run can count, so a row cannot be written as a
  // single piece.
  ASSERT_TRUE(picwrite::WriteBmp(Solid(300, 2, 3), b, &out, &error));
  EXPECT_EQ(U32(out, 30), 1u);
  // The 54 header bytes are followed by 256 palette entries of 4 bytes, though only three colours
  // occur.
  EXPECT_EQ(U32(out, 10), 54u + 1024);
  EXPECT_EQ(out[out.size() - 2], 0);  // closes with the end-of-picture escape
  EXPECT_EQ(out[out.size() - 1], 1);

  picwrite::TgaOptions t;
  t.layout = Layout::kT8;
  t.rle = true;
  t.topDown = true;
  ASSERT_TRUE(picwrite::WriteTga(Solid(4, 4, 1), t, &out, &error));
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(U16(out, 5), 256);
  EXPECT_EQ(out[7], 24);
  EXPECT_EQ(out[17], 0x20);
  // sixteen equal texels across four rows make one run packet
  ASSERT_EQ(out.size(), 18u + 768 + 2);
  // The top bit marks a run and the low seven bits hold its length less one, so 0x80 + 15 stands
  // for 16 texels. The packet follows the 18-byte header and 256 palette entries of 3 bytes.
  EXPECT_EQ(out[18 + 768], 0x8F);
}

// The tool itself: a good run writes what the library writes; bad input is refused with a message.
TEST(PicwriteTest, CommandLine) {
  const std::string tool = std::string(QUJ_BINARY_DIR) + "/tools/picwrite/picwrite";
  Picture p = Solid(8, 8, 5);
  std::string in = Temp("cli.png"), out = Temp("cli.gim"), err = Temp("cli.err");
  ASSERT_TRUE(WritePng(in, p));
  ASSERT_EQ(std::system((tool + " gim --layout t4 --levels 2 -o " + out + " " + in).c_str()), 0);
  // These options must mirror the arguments above. Settings given in neither place have to default
  // to the same values in the tool and the library, or the bytes will differ.
  picwrite::GimOptions o;
  o.layout = Layout::kT4;
  o.levels = 2;
  std::vector<uint8_t> want;
  std::string error;
  ASSERT_TRUE(picwrite::WriteGim({p}, o, &want, &error));
  EXPECT_EQ(ReadFile(out), want);
  // Upper-case OUT and IN are placeholders for the real paths. Lower-case x and in are passed on
  // as they stand, and the expected messages there are about the arguments, not about files.
  struct {
    const char* args;
    const char* message;
  } bad[] = {
      {"gif -o x", "unknown format"},
      {"gim --layout 9999 -o x in", "--layout"},
      {"gim --frobnicate -o x in", "unknown option"},
      {"bmp -o x", "no input"},
      {"tga --layout t4 -o OUT IN", "no t4 layout"},
      {"gim -o OUT missing.png", "missing.png"},
  };
  for (auto& b : bad) {
    std::string args = b.args;
    for (auto [from, to] : {std::pair<std::string, std::string>{"OUT", out}, {"IN", in}}) {
      size_t at = args.find(from);
      // Several rows lack one or both placeholders, and replace would throw if it were given npos.
      if (at != std::string::npos) args.replace(at, from.size(), to);
    }
    int rc = std::system((tool + " " + args + " 2>" + err).c_str());
    EXPECT_NE(rc, 0) << b.args;
    std::vector<uint8_t> msg = ReadFile(err);
    EXPECT_NE(std::string(msg.begin(), msg.end()).find(b.message), std::string::npos) << b.args;
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
}

}  // namespace
