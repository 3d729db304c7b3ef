/*
 * Tests the PNG encoder and decoder without any picture files. Generated pixels go through an
 * encode and decode round trip, a small grey PNG is assembled by hand for each filter number from
 * 0 to 4, and damaged copies of a valid file must fail with a message.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/PlatformPng.h"

namespace {

// Each value seeds the next with 32-bit wraparound, so a size always gives the same picture, with
// varied alpha for the round trip.
std::vector<uint32_t> Picture(int w, int h) {
  std::vector<uint32_t> p(size_t(w) * h);
  uint32_t s = 12345;
  for (auto& v : p) v = s = s * 1103515245u + 12345u;
  return p;
}

// What is written reads back unchanged, with and without alpha and with a row stride.
TEST(PlatformPng, WritesAndReadsBack) {
  for (bool alpha : {false, true}) {
    std::vector<uint32_t> pic = Picture(37, 11);
    std::vector<uint8_t> png = PlatformPngEncode(pic.data(), 30, 11, 37, alpha);
    std::vector<uint32_t> back;
    int w, h;
    std::string error;
    ASSERT_TRUE(PlatformPngDecode(png.data(), png.size(), &back, &w, &h, &error)) << error;
    ASSERT_EQ(w, 30);
    ASSERT_EQ(h, 11);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // The source rows are 37 pixels apart but only 30 are encoded, so the decoded rows are
        // packed at w. Without alpha every pixel must come back opaque.
        uint32_t want = pic[y * 37 + x] | (alpha ? 0 : 0xFF000000u);
        ASSERT_EQ(back[y * w + x], want) << x << ", " << y;
      }
  }
}

// Every row filter of the format decodes (the pictures tests compare with may come from other tools).
TEST(PlatformPng, DecodesEveryFilter) {
  // a 3 x 2 grey picture, rows filtered with "up", "average" and "paeth" by hand
  const uint8_t pixels[2][3] = {{10, 20, 30}, {15, 25, 50}};
  for (int filter = 0; filter <= 4; filter++) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < 2; y++) {
      raw.push_back(uint8_t(filter));
      for (int x = 0; x < 3; x++) {
        // Left, above and upper left neighbours, counted as 0 outside the picture.
        int a = x ? pixels[y][x - 1] : 0, b = y ? pixels[y - 1][x] : 0, c = x && y ? pixels[y - 1][x - 1] : 0;
        int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
        // For the pixel 25 in the second row, a is 15, b 20 and c 10, so p is 25 and the distances
        // are 10, 5 and 15. Paeth picks b and stores 5; average predicts 17 and stores 8.
        int pred[5] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
        raw.push_back(uint8_t(pixels[y][x] - pred[filter]));
      }
    }
    uLongf zs = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zs);
    // compress lowers zs from the bound to the real size, so only the first zs bytes go into IDAT.
    compress(z.data(), &zs, raw.data(), uLong(raw.size()));
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends big-endian length, type, body and check sum. The sum covers type and body but not
    // the length, hence the position taken after the length.
    auto chunk = [&](const char* type, std::vector<uint8_t> body) {
      uint32_t n = uint32_t(body.size());
      for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(n >> s));
      size_t at = png.size();
      png.insert(png.end(), type, type + 4);
      png.insert(png.end(), body.begin(), body.end());
      uint32_t crc = uint32_t(crc32(0, png.data() + at, uInt(png.size() - at)));
      for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(crc >> s));
    };
    // Width 3, height 2, 8 bits per sample, colour type 0 (grey), no interlacing.
    chunk("IHDR", {0, 0, 0, 3, 0, 0, 0, 2, 8, 0, 0, 0, 0});
    chunk("IDAT", std::vector<uint8_t>(z.begin(), z.begin() + zs));
    chunk("IEND", {});
    std::vector<uint32_t> out;
    int w, h;
    std::string error;
    ASSERT_TRUE(PlatformPngDecode(png.data(), png.size(), &out, &w, &h, &error)) << filter << ": " << error;
    // The multiplication copies the grey value into three channels: 10 becomes 0xFF0A0A0A.
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 3; x++) EXPECT_EQ(out[y * 3 + x], pixels[y][x] * 0x010101u | 0xFF000000u) << filter;
  }
}

// Broken data is refused with a message, never read past its end.
TEST(PlatformPng, RefusesBrokenData) {
  std::vector<uint32_t> pic = Picture(8, 8);
  std::vector<uint8_t> good = PlatformPngEncode(pic.data(), 8, 8, 8, true);
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)});
  std::vector<uint8_t> crc = good;
  // The header's body starts at byte 16, so byte 20 is the top byte of the height, and the stored
  // check sum no longer matches.
  crc[20] ^= 1;  // inside the header chunk
  cases.push_back({"wrong check sum", crc});
  std::vector<uint8_t> sig = good;
  sig[1] = 'X';
  cases.push_back({"no signature", sig});
  std::vector<uint8_t> len = good;
  len[8] = 0x7F;  // a header length far past the end
  cases.push_back({"chunk past the end", len});
  for (const Case& c : cases) {
    std::vector<uint32_t> out;
    int w, h;
    std::string error;
    EXPECT_FALSE(PlatformPngDecode(c.data.data(), c.data.size(), &out, &w, &h, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  std::vector<uint32_t> out;
  int w, h;
  // A file that cannot be opened must be named in the message.
  EXPECT_FALSE(PlatformPngRead("/nonexistent/picture.png", &out, &w, &h, &error));
  EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
}

}  // namespace
