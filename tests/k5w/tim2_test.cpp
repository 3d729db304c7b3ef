/*
 * Tests the reading of TIM2 files: recognising the header, finding pictures, levels and palettes
 * by offset, and refusing files whose sizes do not add up. The accessors step through a file by
 * the sizes stored in it and take no file length, so CheckSize is the call that compares those
 * sizes with the real length. The damaged files are copies of one valid file with a single value
 * changed.
 */
#include "k5w/K5WTim2.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/PictureSamples.h"

namespace {

// Fills in the magic, the version and the format id and leaves the other bytes zero. Four bytes
// are copied, so the string's terminator stays out.
std::vector<uint8_t> Header(const char* magic, uint8_t version, uint8_t formatId) {
  std::vector<uint8_t> f(16, 0);
  std::memcpy(f.data(), magic, 4);
  f[4] = version;
  f[5] = formatId;
  return f;
}

TEST(K5WTim2Test, CheckMagicAndVersion) {
  // The result is 1 for a picture file, 2 for a palette file and 0 for neither. Versions 3, 4 and
  // the prepared mark 0x82 pass, 5 does not; a format id of 2 is refused, and the magic must match
  // in case.
  struct Case {
    const char* magic;
    uint8_t version, formatId;
    int want;
  } cases[] = {
      {"TIM2", 3, 0, 1},    {"TIM2", 4, 1, 1}, {"TIM2", 4, 2, 0}, {"TIM2", 5, 0, 0}, {"TIM2", 0x82, 0, 1},
      {"CLT2", 0x82, 0, 2}, {"CLT2", 3, 0, 2}, {"TIM3", 3, 0, 0}, {"XIM2", 3, 0, 0}, {"TIm2", 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.magic) + " " + std::to_string(c.version) + " " + std::to_string(c.formatId));
    EXPECT_EQ(K5WTim2__Check(Header(c.magic, c.version, c.formatId).data()), c.want);
  }
}

TEST(K5WTim2Test, PicturesLevelsAndPalettes) {
  picwrite::Tim2Options o;
  o.layout = picwrite::Layout::kT8;
  o.levels = 2;
  // The file header takes 128 bytes instead of 16, which moves the first picture.
  o.header128 = true;
  std::vector<uint8_t> f = samples::Tim2({samples::Pattern(256, 256, 40), samples::Pattern(32, 16, 40)}, o);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(K5WTim2__Check(f.data()), 1);
  EXPECT_EQ(K5WTim2__CheckSize(f.data(), f.size()), 1);
  K5WTim2Picture* p0 = K5WTim2__GetPicture(f.data(), 0);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p0), f.data() + 128);
  K5WTim2Picture* p1 = K5WTim2__GetPicture(f.data(), 1);
  // Pictures lie back to back, so the next one is found by adding the total size. An index outside
  // 0 to 1 gives null here.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p1), reinterpret_cast<uint8_t*>(p0) + p0->totalSize);
  EXPECT_EQ(K5WTim2__GetPicture(f.data(), 2), nullptr);
  EXPECT_EQ(K5WTim2__GetPicture(f.data(), -1), nullptr);

  int w = 0, h = 0;
  // Level 1 of 256 x 256 is 128 x 128 at one byte per texel, 16384 bytes. It starts after the 256
  // * 256 = 65536 bytes of level 0, and the palette follows the whole image.
  EXPECT_EQ(K5WTim2__GetLevelSize(p0, 1, &w, &h), 16384u);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 128);
  EXPECT_EQ(K5WTim2__GetLevelData(p0, 0), reinterpret_cast<uint8_t*>(p0) + p0->headerSize);
  EXPECT_EQ(K5WTim2__GetLevelData(p0, 1), reinterpret_cast<uint8_t*>(p0) + p0->headerSize + 65536);
  EXPECT_EQ(K5WTim2__GetLevelData(p0, 2), nullptr);
  EXPECT_EQ(K5WTim2__GetPaletteCount(p0), 1);
  EXPECT_EQ(K5WTim2__GetPaletteData(p0), reinterpret_cast<uint8_t*>(p0) + p0->headerSize + p0->imageSize);

  // a 4-bit 30 x 10 level is 150 bytes, 160 rounded up; 32 colours make two 16-entry palettes
  K5WTim2Picture t4 = {};
  t4.imageType = K5W_TIM2_IDTEX4;
  t4.width = 30;
  t4.height = 10;
  t4.clutColors = 32;
  EXPECT_EQ(K5WTim2__GetLevelSize(&t4, 0, nullptr, nullptr), 160u);
  EXPECT_EQ(K5WTim2__GetPaletteCount(&t4), 2);
  t4.clutColors = 0;
  EXPECT_EQ(K5WTim2__GetPaletteData(&t4), nullptr);
  t4.imageType = K5W_TIM2_RGB32;
  EXPECT_EQ(K5WTim2__GetPaletteCount(&t4), 0);
  EXPECT_EQ(K5WTim2__IsEmpty(&t4), 1);
}

TEST(K5WTim2Test, CheckSizeRefusesWhatPointsPastTheEnd) {
  picwrite::Tim2Options o;
  o.layout = picwrite::Layout::k8888;
  o.levels = 3;
  std::vector<uint8_t> f = samples::Tim2({samples::Pattern(16, 8, 4), samples::Pattern(16, 8, 4)}, o);
  ASSERT_EQ(K5WTim2__CheckSize(f.data(), f.size()), 1);
  // Cuts the file at each length from 0 to one byte short of the end; no shorter prefix may pass.
  for (size_t n = 0; n < f.size(); n++) EXPECT_EQ(K5WTim2__CheckSize(f.data(), n), 0) << n;
  // Returns a copy of the valid file with four bytes replaced, so one case cannot affect the next.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> g = f;
    std::memcpy(&g[at], &v, 4);
    return g;
  };
  const size_t pic = 16;
  // The level sizes start 64 bytes into the picture. Level 0 needs 16 * 8 * 4 = 512 bytes, so 16
  // is too few. The header size has 16 bits, so its patch writes the two bytes behind it back
  // unchanged. The last patch keeps version 4 and claims 9 pictures.
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"total size past the end", patched(pic, 0x10000)},
      {"level size past the image", patched(pic + 64 + 4, 0x10000)},
      {"level smaller than its rows", patched(pic + 64, 16)},
      {"header size below the level sizes", patched(pic + 12, 48 | (f[pic + 14] | f[pic + 15] << 8) << 16)},
      {"picture count past the end", patched(4, 4 | 0 << 8 | 9 << 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(K5WTim2__CheckSize(c.file.data(), c.file.size()), 0);
  }
  // the second picture moved to an odd place, whole and inside the file: its header would be read
  // through a misaligned pointer
  uint32_t total;
  std::memcpy(&total, &f[pic], 4);
  // The total size grows by one and a filler byte goes in at the end of the first picture, so the
  // sizes still agree and alignment is the one thing wrong.
  std::vector<uint8_t> odd = patched(pic, total + 1);
  odd.insert(odd.begin() + std::ptrdiff_t(pic + total), 0);
  EXPECT_EQ(K5WTim2__CheckSize(odd.data(), odd.size()), 0);
  // The same change with 4 bytes keeps the second header aligned and must pass, which shows that
  // the padding itself was not the reason for the refusal.
  std::vector<uint8_t> even = patched(pic, total + 4);
  even.insert(even.begin() + std::ptrdiff_t(pic + total), 4, 0);
  EXPECT_EQ(K5WTim2__CheckSize(even.data(), even.size()), 1);
}

}  // namespace
