/*
 * Writes small pictures as GIM, TIM2, BMP and TGA bytes, loads them with K5WPicture__Load and
 * checks the resulting blocks, texels, flags and animation state. Loaded owns one picture for the
 * length of a scope, while Header, Level0, LoadedColor and Contents turn a picture into plain
 * bytes or colours that can be compared. Spoiled input is made by patching, cutting or randomly
 * overwriting the writer's bytes. The later tests also build pictures with the creation calls and
 * drive time, sequences, bit planes and shared blocks. One test swaps the image allocator, which
 * is not part of a picture, so it has to release its picture before it resets the hooks.
 */
#include "k5w/K5WPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "common/PictureSamples.h"
#include "platform/ConsoleMemory.h"

namespace {

using picwrite::Layout;

// Creates a picture, loads the bytes into it and releases it at the end of the scope, also when
// the load was refused. Copying is deleted because two holders of the same pointer would release
// one reference twice.
struct Loaded {
  K5WPicture* p = nullptr;
  // The loader's return value as it came: the tests expect exactly 1 for a loaded file and 0 for a
  // refused one.
  int ok = 0;
  Loaded() = default;
  bool untouched = true;  // the loader left the bytes it was given as they were
  // With a tail, the bytes are followed in memory by `tail` bytes of `fill` that the load is not given.
  Loaded(const std::vector<uint8_t>& bytes, int index = 0, size_t tail = 0, uint8_t fill = 0) {
    p = K5WPicture__Create(nullptr);
    // an exactly sized host copy (without a tail), so that a read past the end is caught by the sanitizers
    std::vector<uint8_t> copy(bytes);
    if (tail > 0) copy.resize(bytes.size() + tail, fill);
    // The size given is that of the file, not of the copy, so the loader cannot know of the tail.
    // The copy dies with this constructor: whatever a test reads from the picture later has to be
    // stored in the picture's own blocks.
    ok = K5WPicture__Load(p, copy.data(), int(bytes.size()), index);
    // Compares the file's bytes only; the tail is not part of the check.
    untouched = std::equal(bytes.begin(), bytes.end(), copy.begin());
  }
  ~Loaded() { K5WPicture__Release(p); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
};

// The texel bytes of level 0, frame 0 (rows of the block's pitch).
std::vector<uint8_t> Level0(const K5WPicture* p, const K5WImageBlock* b, bool palette) {
  // The level and frame arguments are both 0; the two getters take them in that order.
  uint8_t* px = palette ? K5WPicture__GetPalettePixels(p, 0, 0) : K5WPicture__GetImagePixels(p, 0, 0);
  // The pitch is in bytes and includes the padding at the end of a row, so two pictures compare
  // equal only if their padding agrees too. A 4-bit row of 300 texels needs 150 bytes and takes
  // 160.
  size_t n = size_t(K5WImageBlock__Pitch(b->width, b->bitsPerPixel)) * b->height;
  return std::vector<uint8_t>(px, px + n);
}

// The header of a block without its reference count (which tells nothing of the picture).
std::vector<uint8_t> Header(const K5WImageBlock* b) {
  // Works on a copy, since clearing the count in the block itself would upset the release of the
  // picture. The copy holds the header alone, not the texels behind it.
  K5WImageBlock h = *b;
  h.refCount = 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(&h);
  return std::vector<uint8_t>(s, s + sizeof(h));
}

// The source is tightly packed, 4 bytes a pixel with no row padding: in a picture 300 wide, pixel
// (2, 1) starts at byte (300 + 2) * 4 = 1208. The bytes are copied as they lie in memory, as
// LoadedColor does, so the two results compare directly.
uint32_t SourceColor(const picwrite::Picture& s, int x, int y) {
  uint32_t c;
  std::memcpy(&c, &s.rgba[(size_t(y) * s.width + x) * 4], 4);
  return c;
}

// The colour of texel (x, y) of a loaded picture as 8888, whatever its format.
uint32_t LoadedColor(const K5WPicture* p, int x, int y) {
  const K5WImageBlock* b = p->image;
  // Steps by the block's pitch, not by its width, because rows are padded.
  const uint8_t* row =
      K5WPicture__GetImagePixels(p, 0, 0) + size_t(y) * K5WImageBlock__Pitch(b->width, b->bitsPerPixel);
  // Takes each entry as 4 bytes, so it holds for 8888 palettes only; a palette of 16-bit entries
  // would give wrong colours here.
  auto palette = [&](int i) {
    uint32_t c;
    std::memcpy(&c, K5WPicture__GetPalettePixels(p, 0, 0) + 4 * i, 4);
    return c;
  };
  switch (b->format) {
    case K5W_PIXEL_8888: {
      uint32_t c;
      std::memcpy(&c, row + 4 * x, 4);
      return c;
    }
    case K5W_PIXEL_T8: return palette(row[x]);
    // Two texels share a byte, the even one in the low half. If row[1] is 0x5A, texel 2 is entry
    // 10 and texel 3 is entry 5.
    case K5W_PIXEL_T4: return palette((x & 1) ? row[x / 2] >> 4 : row[x / 2] & 15);
    // The 16-bit formats end here with 0, which is why their cases in SameImageCases switch the
    // colour check off.
    default: return 0;
  }
}

// One way to store the source picture: a label for the failure trace and a function that returns
// the file's bytes.
struct Variant {
  const char* name;
  std::function<std::vector<uint8_t>(const picwrite::Picture&)> write;
};

// This helper and the three after it set the named options and leave the rest at the writer's
// defaults, so that a case in a table stays one expression.
picwrite::GimOptions GimO(Layout l) {
  picwrite::GimOptions o;
  o.layout = l;
  return o;
}
picwrite::Tim2Options Tim2O(Layout l) {
  picwrite::Tim2Options o;
  o.layout = l;
  return o;
}
picwrite::BmpOptions BmpO(Layout l, bool rle = false) {
  picwrite::BmpOptions o;
  o.layout = l;
  o.rle = rle;
  return o;
}
picwrite::TgaOptions TgaO(Layout l, bool rle = false, bool topDown = false) {
  picwrite::TgaOptions o;
  o.layout = l;
  o.rle = rle;
  o.topDown = topDown;
  return o;
}

// One pixel layout and what a 300 x 200 picture in it must load as, whichever file format carried
// it.
struct SameImageCase {
  // Only a label for the trace; the layout really written is chosen inside the variants.
  const char* layout;
  // Handed to samples::Pattern. The indexed cases stay within what an index can address: 230 for 8
  // bits, 14 for 4 bits.
  int colors;
  bool alpha;
  // Expected row length in texels once the row is rounded up to 16 bytes. For 300 texels: 1200
  // bytes at 32 bits stay 300, 600 bytes at 16 bits become 608 or 304 texels, 300 at 8 bits become
  // 304, and 150 at 4 bits become 160 or 320 texels.
  int bufferWidth;
  bool checkColors;  // compare every texel with the source (8888 and indexed layouts)
  // The order matters: the first variant is the reference that the others are compared with, and
  // the only one whose texels are checked against the source.
  std::vector<Variant> variants;
};

// Each layout with the writers that can store it: name, colours, alpha, buffer width, colour check.
std::vector<SameImageCase> SameImageCases() {
  // clang-format off
  return {
      {"8888 with alpha", 200, true, 300, true,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::k8888)); }},
        {"tim2 32-bit", [](auto& s) { return samples::Tim2({s}, Tim2O(Layout::k8888)); }},
        {"bmp 32", [](auto& s) { return samples::Bmp(s, BmpO(Layout::k8888)); }},
        {"tga 32 bottom-up", [](auto& s) { return samples::Tga(s, TgaO(Layout::k8888)); }},
        {"tga 32 top-down", [](auto& s) { return samples::Tga(s, TgaO(Layout::k8888, false, true)); }},
        {"tga 32 rle", [](auto& s) { return samples::Tga(s, TgaO(Layout::k8888, true)); }}}},
      {"8888 opaque from 24-bit", 200, false, 300, true,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::k8888)); }},
        {"tim2 24-bit", [](auto& s) { return samples::Tim2({s}, Tim2O(Layout::kRgb24)); }},
        {"bmp 24", [](auto& s) { return samples::Bmp(s, BmpO(Layout::kRgb24)); }},
        {"tga 24", [](auto& s) { return samples::Tga(s, TgaO(Layout::kRgb24)); }},
        {"tga 24 rle top-down", [](auto& s) { return samples::Tga(s, TgaO(Layout::kRgb24, true, true)); }}}},
      {"5551", 200, false, 304, false,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::k5551)); }},
        {"tim2 16-bit", [](auto& s) { return samples::Tim2({s}, Tim2O(Layout::k5551)); }},
        {"bmp 16", [](auto& s) { return samples::Bmp(s, BmpO(Layout::k5551)); }},
        {"tga 16", [](auto& s) { return samples::Tga(s, TgaO(Layout::k5551)); }},
        {"tga 16 rle", [](auto& s) { return samples::Tga(s, TgaO(Layout::k5551, true)); }}}},
      {"5650", 200, false, 304, false,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::k5650)); }},
        {"bmp 16 bit fields", [](auto& s) { return samples::Bmp(s, BmpO(Layout::k5650)); }}}},
      {"t8", 230, false, 304, true,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::kT8)); }},
        {"tim2 8-bit", [](auto& s) { return samples::Tim2({s}, Tim2O(Layout::kT8)); }},
        {"bmp 8", [](auto& s) { return samples::Bmp(s, BmpO(Layout::kT8)); }},
        {"bmp 8 rle", [](auto& s) { return samples::Bmp(s, BmpO(Layout::kT8, true)); }},
        {"tga 8", [](auto& s) { return samples::Tga(s, TgaO(Layout::kT8)); }},
        {"tga 8 rle", [](auto& s) { return samples::Tga(s, TgaO(Layout::kT8, true)); }}}},
      {"t4", 14, false, 320, true,
       {{"gim", [](auto& s) { return samples::Gim({s}, GimO(Layout::kT4)); }},
        {"tim2 4-bit", [](auto& s) { return samples::Tim2({s}, Tim2O(Layout::kT4)); }},
        {"bmp 4", [](auto& s) { return samples::Bmp(s, BmpO(Layout::kT4)); }},
        {"bmp 4 rle", [](auto& s) { return samples::Bmp(s, BmpO(Layout::kT4, true)); }}}},
  };
  // clang-format on
}

// The same 300 x 200 picture in every format that has the pixel layout gives identical image and
// palette blocks, picture state and texels.
TEST(K5WPictureTest, SamePictureInEveryFormatLoadsIntoIdenticalBlocks) {
  const std::vector<SameImageCase> cases = SameImageCases();
  for (const SameImageCase& c : cases) {
    SCOPED_TRACE(c.layout);
    picwrite::Picture source = samples::Pattern(300, 200, c.colors, c.alpha);
    // Filled by variant 0 and read by the later ones. The palette vectors stay empty for a picture
    // without a palette, so a variant that has one where the reference has none, or the reverse,
    // fails the comparison.
    std::vector<uint8_t> refHeader, refPixels, refPalHeader, refPal;
    for (size_t v = 0; v < c.variants.size(); v++) {
      SCOPED_TRACE(c.variants[v].name);
      std::vector<uint8_t> file = c.variants[v].write(source);
      // Stops here if the writer gave nothing, so that this does not show up as a refusal by the
      // loader.
      ASSERT_FALSE(file.empty());
      Loaded l(file);
      ASSERT_EQ(l.ok, 1);
      const K5WPicture* p = l.p;
      ASSERT_NE(p->image, nullptr);
      EXPECT_TRUE(PlatformIsConsoleMemory(p->image, p->image->totalSize));
      EXPECT_EQ(p->image->width, 300);
      EXPECT_EQ(p->image->height, 200);
      EXPECT_EQ(p->bufferWidth, c.bufferWidth);
      // An exact comparison, so it also demands that the bits for levels, frames and animation are
      // clear. Neither 300 nor 200 is a power of two, which sets both flags.
      EXPECT_EQ(p->flags, K5W_PICTURE_UV_TRANSFORM | K5W_PICTURE_NOT_POW2);
      ASSERT_NE(K5WPicture__GetUVTransform(p), nullptr);
      // The scale maps 0 to 1 onto the used part of a power-of-two texture: 300 rounds up to 512
      // and 200 to 256, giving about 0.586 and 0.781.
      EXPECT_FLOAT_EQ(p->uvTransform.z, 300.0f / 512.0f);
      EXPECT_FLOAT_EQ(p->uvTransform.w, 200.0f / 256.0f);
      std::vector<uint8_t> header = Header(p->image), pixels = Level0(p, p->image, false);
      std::vector<uint8_t> palHeader, pal;
      if (p->palette) {
        palHeader = Header(p->palette);
        pal = Level0(p, p->palette, true);
      }
      if (v == 0) {
        refHeader = header;
        refPixels = pixels;
        refPalHeader = palHeader;
        refPal = pal;
        if (c.checkColors) {
          for (int y = 0; y < 200; y++) {
            // An ASSERT, so that the first wrong texel ends the test instead of reporting up to
            // 60000 of them.
            for (int x = 0; x < 300; x++) ASSERT_EQ(LoadedColor(p, x, y), SourceColor(source, x, y)) << x << "," << y;
          }
        }
        continue;
      }
      EXPECT_EQ(header, refHeader);
      // Compared as a bool to keep gtest from printing texel bytes on failure; the headers are
      // short enough to print.
      EXPECT_TRUE(pixels == refPixels);
      EXPECT_EQ(palHeader, refPalHeader);
      EXPECT_TRUE(pal == refPal);
    }
  }
}

TEST(K5WPictureTest, TexelFormatsOfTheReaders) {
  // one red-ish texel through each reader's conversion
  picwrite::Picture s = samples::Pattern(1, 1, 1);
  // Replaces the pattern's only pixel. The low three bits of red, green and blue are zero, so
  // cutting them down to 5 or 6 bits loses nothing and the expected values do not depend on
  // rounding.
  s.rgba = {0xF8, 0x40, 0x08, 0xFF};
  {
    Loaded l(samples::Bmp(s, BmpO(Layout::k5650)));
    ASSERT_EQ(l.ok, 1);
    EXPECT_EQ(l.p->image->format, K5W_PIXEL_5650);
    uint16_t v;
    std::memcpy(&v, K5WPicture__GetImagePixels(l.p, 0, 0), 2);
    // 0xF8 >> 3 is 0x1F, 0x40 >> 2 is 0x10 because green has 6 bits here, and 0x08 >> 3 is 1.
    // Together they make 0x0A1F.
    EXPECT_EQ(v, 0x1F | 0x10 << 5 | 0x01 << 11);  // red in the low bits
  }
  {
    Loaded l(samples::Tga(s, TgaO(Layout::k5551)));
    ASSERT_EQ(l.ok, 1);
    uint16_t v;
    std::memcpy(&v, K5WPicture__GetImagePixels(l.p, 0, 0), 2);
    // Green has 5 bits in this format, so 0x40 >> 3 is 8. The top bit is the alpha, set for an
    // opaque texel, and the word is 0x851F.
    EXPECT_EQ(v, 0x1F | 0x08 << 5 | 0x01 << 10 | 0x8000);
  }
}

TEST(K5WPictureTest, Tim2AlphaIsExpandedTo255) {
  // TIM2 keeps alpha 0-128: 0x80 becomes 255 and 0x40 becomes 127
  picwrite::Picture s = samples::Pattern(2, 1, 1);
  std::vector<uint8_t> file = samples::Tim2({s}, Tim2O(Layout::k8888));
  // The texels start after a 16-byte file header and a 48-byte picture header. With 4 bytes a
  // texel, offsets 3 and 7 from there are the two alpha bytes. They are written straight into the
  // file so that the test does not rest on how the writer scales alpha.
  size_t pixels = 16 + 48;
  file[pixels + 3] = 0x80;
  file[pixels + 7] = 0x40;
  Loaded l(file);
  ASSERT_EQ(l.ok, 1);
  EXPECT_EQ(K5WPicture__GetImagePixels(l.p, 0, 0)[3], 255);
  // 0x40 is 64, and 64 * 255 / 128 is 127.5, cut down to 127.
  EXPECT_EQ(K5WPicture__GetImagePixels(l.p, 0, 0)[7], 127);
}

TEST(K5WPictureTest, BmpWithTenPaletteEntriesGetsSixteenColours) {
  picwrite::Picture s = samples::Pattern(8, 4, 10);
  // The layout is 54 bytes of headers, then 256 entries of 4 bytes, then the texels from byte
  // 1078.
  std::vector<uint8_t> file = samples::Bmp(s, BmpO(Layout::kT8));
  // keep only 10 of the 256 palette entries
  std::vector<uint8_t> cut(file.begin(), file.begin() + 54 + 40);
  cut.insert(cut.end(), file.begin() + 54 + 1024, file.end());
  uint32_t offset = 54 + 40;
  // The header field at byte 10 says where the texels start. They have moved from byte 1078 to
  // byte 94, and the old value would point past the end of the shortened file.
  std::memcpy(&cut[10], &offset, 4);
  Loaded l(cut);
  ASSERT_EQ(l.ok, 1);
  ASSERT_NE(l.p->palette, nullptr);
  // Ten entries are rounded up to a palette of 16. The loop below shows that the indices still
  // reach the right colours.
  EXPECT_EQ(l.p->palette->width, 16);
  EXPECT_EQ(l.p->palette->format, K5W_PIXEL_8888);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 8; x++) EXPECT_EQ(LoadedColor(l.p, x, y), SourceColor(s, x, y));
  }
}

TEST(K5WPictureTest, LevelsAndFramesOfGimAndTim2) {
  picwrite::Picture a = samples::Pattern(64, 32, 100), b = samples::Pattern(64, 32, 100, false, 7);
  picwrite::GimOptions go = GimO(Layout::k8888);
  go.levels = 4;
  Loaded gim(samples::Gim({a, b}, go));
  ASSERT_EQ(gim.ok, 1);
  EXPECT_EQ(gim.p->image->levelCount, 4);
  EXPECT_EQ(gim.p->image->frameCount, 2);
  // 64 x 32 is a power of two both ways, so neither the transform bit nor the size bit is set; the
  // comparison is exact.
  EXPECT_EQ(gim.p->flags, K5W_PICTURE_IMAGE_LEVELS | K5W_PICTURE_IMAGE_FRAMES | K5W_PICTURE_ANIMATED);
  // level 3 of frame 1 is 8 x 4; frames are taken modulo the frame count
  EXPECT_EQ(K5WPicture__GetImagePixels(gim.p, 3, 1), K5WPicture__GetImagePixels(gim.p, 3, -1));
  // A frame's levels lie together, followed by the next frame's, so the same level of two frames
  // is one whole frame apart: 8192 + 2048 + 512 + 128 = 10880 bytes.
  EXPECT_EQ(K5WPicture__GetImagePixels(gim.p, 3, 1) - K5WPicture__GetImagePixels(gim.p, 3, 0),
            64 * 32 * 4 + 32 * 16 * 4 + 16 * 8 * 4 + 8 * 4 * 4);
  // Levels do not wrap as frames do: outside 0 to 3 the result is null.
  EXPECT_EQ(K5WPicture__GetImagePixels(gim.p, 4, 0), nullptr);
  EXPECT_EQ(K5WPicture__GetImagePixels(gim.p, -1, 0), nullptr);

  // the same levels from a TIM2 file (pictures from byte 128) hold the same texels
  picwrite::Tim2Options to = Tim2O(Layout::k8888);
  to.levels = 4;
  to.header128 = true;
  to.version = 3;
  // The pictures are written as b, a and index 1 is loaded, so the reader has to step over the
  // first picture with all its levels. What it finds must match frame 0 of the GIM file, which is
  // also a.
  Loaded tim2(samples::Tim2({b, a}, to), 1);
  ASSERT_EQ(tim2.ok, 1);
  EXPECT_EQ(tim2.p->image->levelCount, 4);
  for (int level = 0; level < 4; level++) {
    // The rows of these levels have no padding, as even the 8 texels of level 3 fill 32 bytes, so
    // a level can be compared in one piece.
    size_t bytes = size_t(64 >> level) * (32 >> level) * 4;
    EXPECT_EQ(
        std::memcmp(K5WPicture__GetImagePixels(tim2.p, level, 0), K5WPicture__GetImagePixels(gim.p, level, 0), bytes),
        0)
        << level;
  }
}

TEST(K5WPictureTest, Tim2PaletteOfSixteenBitEntries) {
  picwrite::Picture s = samples::Pattern(16, 16, 256);
  picwrite::Tim2Options o = Tim2O(Layout::kT8);
  o.palette32 = false;
  Loaded l(samples::Tim2({s}, o));
  ASSERT_EQ(l.ok, 1);
  EXPECT_EQ(l.p->palette->format, K5W_PIXEL_5551);
  // The load size counts blocks of 32 bytes: 256 entries of 2 bytes are 512 bytes, or 16 blocks.
  EXPECT_EQ(l.p->clutLoadSize, 16);
  picwrite::GimOptions g = GimO(Layout::kT8);
  g.palette32 = false;
  // The same picture through the GIM reader supplies the expected entries, so the test needs no
  // 5551 conversion of its own.
  Loaded ref(samples::Gim({s}, g));
  ASSERT_EQ(ref.ok, 1);
  EXPECT_EQ(std::memcmp(K5WPicture__GetPalettePixels(l.p, 0, 0), K5WPicture__GetPalettePixels(ref.p, 0, 0), 512), 0);
}

// ---- refusals ----

std::vector<uint8_t> Patch32(std::vector<uint8_t> f, size_t at, uint32_t v) {
  // Takes the file by value and returns the changed copy, so one good file can serve many cases
  // and patches can be nested. The offset is not checked: at + 4 must lie within the file.
  std::memcpy(&f[at], &v, 4);
  return f;
}
std::vector<uint8_t> Patch16(std::vector<uint8_t> f, size_t at, uint16_t v) {
  std::memcpy(&f[at], &v, 2);
  return f;
}

// In a GIM file from the writer: file header 16, root block header 16, picture block header 16,
// image block header 16, then the image data part (its 48-byte header first).
constexpr size_t kGimImage = 64;

TEST(K5WPictureTest, RefusedFiles) {
  picwrite::Picture wide = samples::Pattern(512, 16, 4);
  // The case made from this file also lowers the height to 15. A row of 513 texels takes 2064
  // bytes with padding, and 15 of them are 30960, less than the 32768 bytes stored. The refusal
  // therefore comes from the width, not from missing data.
  std::vector<uint8_t> gim512 = samples::Gim({wide}, GimO(Layout::k8888));
  std::vector<uint8_t> gimT8 = samples::Gim({samples::Pattern(16, 16, 200)}, GimO(Layout::kT8));
  // From the image's data part: 48 bytes of header, 16 up to the texels, 16 rows of 16 texels,
  // then the 16-byte header of the palette block.
  size_t gimPalette = kGimImage + 48 + 16 + 256 + 16;  // the palette's data part in gimT8
  std::vector<uint8_t> tga = samples::Tga(samples::Pattern(16, 16, 200), TgaO(Layout::kT8));
  std::vector<uint8_t> tgaMap300 = Patch16(tga, 5, 300);
  // 300 entries are 44 more than 256, at 3 bytes each. With the added bytes the file is long
  // enough for its claim, so the count alone has to cause the refusal.
  tgaMap300.resize(tgaMap300.size() + 44 * 3 + 256, 0);  // room for the map and the texels
  std::vector<uint8_t> bmp = samples::Bmp(samples::Pattern(16, 16, 200), BmpO(Layout::k8888));
  std::vector<uint8_t> tim2 = samples::Tim2({samples::Pattern(16, 16, 20)}, Tim2O(Layout::kT8));
  // a palette of one colour more than it stores; the bytes after the picture keep a reader that takes
  // the count on trust inside the copy
  std::vector<uint8_t> tim2T4 = samples::Tim2({samples::Pattern(16, 16, 12)}, Tim2O(Layout::kT4));
  uint16_t tim2Colours;
  // Reads the count the writer stored instead of assuming one, so the patched file claims exactly
  // one colour too many.
  std::memcpy(&tim2Colours, &tim2T4[16 + 14], 2);
  std::vector<uint8_t> tim2MoreColours = Patch16(tim2T4, 16 + 14, uint16_t(tim2Colours + 1));
  tim2MoreColours.resize(tim2MoreColours.size() + 64, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    int index;
  } cases[] = {
      {"GIM image 513 wide", Patch16(Patch16(gim512, kGimImage + 8, 513), kGimImage + 10, 15), 0},
      {"GIM palette of 257 colours", Patch16(gimT8, gimPalette + 8, 257), 0},
      {"GIM picture index past the count", gimT8, 1},
      {"GIM image of 0 levels", Patch16(gimT8, kGimImage + 42, 0), 0},
      {"GIM image of 0 frames", Patch16(gimT8, kGimImage + 46, 0), 0},
      {"GIM bits per pixel not of the format", Patch16(gimT8, kGimImage + 12, 4), 0},
      {"GIM level table entry past the block", Patch32(gimT8, kGimImage + 48, 0x100000), 0},
      {"GIM child block larger than its parent", Patch32(gimT8, kGimImage - 16 + 4, 0x7FFFFFFF), 0},
      {"GIM root block larger than the file", Patch32(gimT8, 16 + 4, 0x10000), 0},
      {"GIM signature", Patch16(gimT8, 8, 0x5858), 0},
      {"TGA colour map of 300 entries", tgaMap300, 0},
      {"TGA type 3", Patch16(tga, 2, 3), 0},
      {"TGA id field past the end", Patch16(samples::Tga(samples::Pattern(4, 4, 2), TgaO(Layout::kRgb24)), 0, 0xFF), 0},
      {"BMP depth 12", Patch16(bmp, 28, 12), 0},
      {"BMP top-down (negative height)", Patch32(bmp, 22, uint32_t(-16)), 0},
      {"BMP 513 wide", Patch32(bmp, 18, 513), 0},
      {"BMP pixel offset past the end", Patch32(bmp, 10, 0x100000), 0},
      {"TIM2 picture index past the count", tim2, 1},
      {"TIM2 negative picture index", tim2, -1},
      {"TIM2 image size past the end", Patch32(tim2, 16 + 8, 0x100000), 0},
      {"TIM2 header size below 48", Patch16(tim2, 16 + 12, 8), 0},
      {"TIM2 palette of 300 colours", Patch16(tim2, 16 + 14, 300), 0},
      {"TIM2 palette declaring more colours than it stores", tim2MoreColours, 0},
      {"three bytes", {'T', 'I', 'M'}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index is part of the case: some files are good and are refused only because the
    // requested picture is not in them.
    Loaded l(c.file, c.index);
    EXPECT_EQ(l.ok, 0);
  }
  // the limits of the creation calls themselves
  K5WPicture* p = K5WPicture__Create(nullptr);
  // These calls each break one limit and keep the other arguments in range: 513 texels wide, 9
  // levels, 0 frames, 257 colours. The accepted palette of 256 pins that limit, and shows that the
  // same picture can still be given blocks after refusals.
  EXPECT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 513, 16, 1, 1, nullptr), 0);
  EXPECT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 16, 16, 9, 1, nullptr), 0);
  EXPECT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 16, 16, 1, 0, nullptr), 0);
  EXPECT_EQ(K5WPicture__CreatePalette(p, K5W_PIXEL_8888, 257, 1, 1, nullptr), 0);
  EXPECT_EQ(K5WPicture__CreatePalette(p, K5W_PIXEL_8888, 256, 1, 1, nullptr), 1);
  EXPECT_EQ(K5WPicture__Load(nullptr, tim2.data(), int(tim2.size()), 0), 0);
  // Null data is refused even with a positive size.
  EXPECT_EQ(K5WPicture__Load(p, nullptr, 100, 0), 0);
  K5WPicture__Release(p);
}

// Every shorter prefix of a file is refused, and nothing past the given size is read.
TEST(K5WPictureTest, TruncatedFilesAreRefused) {
  // An odd width and height make rows end in half bytes or padding and make level sizes round. The
  // picture is small because a file of n bytes is loaded about n times.
  picwrite::Picture s = samples::Pattern(21, 13, 12, true);
  picwrite::Picture opaque = samples::Pattern(21, 13, 12);
  picwrite::GimOptions animated = GimO(Layout::kT4);
  // Levels, a second frame and a sequence put several kinds of block into one file, so the cuts
  // fall into each of them.
  animated.levels = 2;
  picwrite::GimSequence seq;
  seq.setup = {{32, 2}};
  seq.tracks.push_back({3, 0x81, {2, 0, 0, 1}});
  animated.sequences = {seq};
  picwrite::Tim2Options mip = Tim2O(Layout::kT8);
  mip.levels = 3;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"gim t4 with levels, frames and a sequence", samples::Gim({opaque, opaque}, animated)},
      {"gim 8888", samples::Gim({s}, GimO(Layout::k8888))},
      {"tim2 t8 with levels", samples::Tim2({opaque}, mip)},
      {"tim2 8888", samples::Tim2({s}, Tim2O(Layout::k8888))},
      {"bmp t4 rle", samples::Bmp(opaque, BmpO(Layout::kT4, true))},
      {"bmp t8 rle", samples::Bmp(opaque, BmpO(Layout::kT8, true))},
      {"bmp 24", samples::Bmp(s, BmpO(Layout::kRgb24))},
      {"tga t8", samples::Tga(opaque, TgaO(Layout::kT8))},
      {"tga 8888 rle", samples::Tga(s, TgaO(Layout::k8888, true))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    // The whole file has to load first; otherwise the refusals below would say nothing about the
    // cut.
    ASSERT_EQ(Loaded(c.file).ok, 1);
    // Starts with an empty file and ends one byte short of the full one.
    for (size_t n = 0; n < c.file.size(); n++) {
      std::vector<uint8_t> prefix(c.file.begin(), c.file.begin() + n);
      Loaded l(prefix);
      EXPECT_EQ(l.ok, 0) << n << " of " << c.file.size();
    }
  }
}

// What a loaded picture holds: the headers of its blocks (without their reference counts), the texels of
// every level of every frame, and the headers of its sequences.
std::vector<uint8_t> Contents(const K5WPicture* p) {
  std::vector<uint8_t> out;
  for (const bool palette : {false, true}) {
    const K5WImageBlock* b = palette ? p->palette : p->image;
    // A byte of 1 or 0 records whether the block exists, so a missing palette cannot be confused
    // with other contents.
    out.push_back(b != nullptr);
    if (b == nullptr) continue;
    const std::vector<uint8_t> header = Header(b);
    out.insert(out.end(), header.begin(), header.end());
    for (int f = 0; f < b->frameCount; f++) {
      // The size starts again from level 0 for each frame.
      uint32_t w = b->width, h = b->height;
      for (int l = 0; l < b->levelCount; l++) {
        const uint8_t* px = palette ? K5WPicture__GetPalettePixels(p, l, f) : K5WPicture__GetImagePixels(p, l, f);
        EXPECT_NE(px, nullptr) << "level " << l << " frame " << f;
        // A null pointer has been reported just above; skipping it lets the comparison go on
        // instead of crashing.
        if (px) out.insert(out.end(), px, px + size_t(K5WImageBlock__Pitch(w, b->bitsPerPixel)) * h);
        // Only level type 1 shrinks from level to level, rounding up: 5 texels become 3, then 2.
        // With other types each level keeps the full size.
        if (b->levelType == 1) w = (w + 1) / 2, h = (h + 1) / 2;
      }
    }
  }
  for (int i = 0; i < p->sequenceCount; i++) {
    // A copy again, so that the shared sequence keeps its count. Only the header is taken; the
    // data behind it is tested by Animated, which plays it.
    K5WSequenceBlock s = *p->sequences[i];
    s.refCount = 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&s);
    out.insert(out.end(), bytes, bytes + sizeof s);
  }
  return out;
}

// The animated state of a picture after its first sequence has run for a while.
std::vector<float> Animated(K5WPicture* p) {
  K5WPicture__SelectSequence(p, 0);
  // Five short steps rather than one of 1.5, so that the state is evaluated at several times along
  // the tracks. This changes the picture's time, frames and transform.
  for (int t = 0; t < 5; t++) K5WPicture__Advance(p, 0.3f);
  return {p->time,
          p->frameBlend,
          float(p->imageFrame[0]),
          float(p->imageFrame[1]),
          float(p->paletteFrame[0]),
          float(p->paletteFrame[1]),
          float(p->plane),
          p->uvTransform.x,
          p->uvTransform.y,
          p->uvTransform.z,
          p->uvTransform.w,
          float(p->flags)};
}

// Damaged files load or are refused, and a load reads only the bytes it is given: the damaged file
// followed in memory by other bytes loads the same way, to the same blocks, texels and animation, and
// the bytes are left as they were. (The sanitizer builds check every read besides.)
TEST(K5WPictureTest, DamagedFilesNeverReadOutside) {
  picwrite::Picture s = samples::Pattern(12, 10, 12);
  picwrite::GimOptions gim = GimO(Layout::kT4);
  gim.levels = 2;
  picwrite::GimSequence seq;
  seq.tracks.push_back({3, 0x81, {-2, 0, 1, 3, 0, 0, 0}});
  gim.sequences = {seq};
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } files[] = {{"gim t4 with levels and a sequence", samples::Gim({s, s}, gim)},
               {"tim2 t8", samples::Tim2({s}, Tim2O(Layout::kT8))},
               {"bmp t4 rle", samples::Bmp(s, BmpO(Layout::kT4, true))},
               {"tga 5551 rle", samples::Tga(s, TgaO(Layout::k5551, true))}};
  // The fixed seed gives the same damage on each run, so the number i in a failure message leads
  // back to the same file.
  std::mt19937 rng(5);
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 400; i++) {
      std::vector<uint8_t> f = file.file;
      int changes = 1 + int(rng() % 4);
      // Positions may repeat and a byte may be replaced by its own value, so a file can have fewer
      // real changes than drawn, or none.
      for (int k = 0; k < changes; k++) f[rng() % f.size()] = uint8_t(rng());
      // The same damaged bytes three times: with nothing behind them, followed by zeros and
      // followed by 0xFF. A loader that used a byte past the end would see different values and
      // give different results.
      Loaded l(f), zeros(f, 0, 4096, 0x00), ones(f, 0, 4096, 0xFF);
      ASSERT_TRUE(l.ok == 0 || l.ok == 1) << l.ok;
      EXPECT_TRUE(l.untouched && zeros.untouched && ones.untouched) << i;
      ASSERT_EQ(zeros.ok, l.ok) << i;
      ASSERT_EQ(ones.ok, l.ok) << i;
      if (!l.ok) {
        refused++;
        continue;
      }
      loaded++;
      // Kept as the reference for the two loads with a tail.
      const std::vector<uint8_t> contents = Contents(l.p);
      EXPECT_EQ(Contents(zeros.p), contents) << i;
      EXPECT_EQ(Contents(ones.p), contents) << i;
      const std::vector<float> animated = Animated(l.p);
      EXPECT_EQ(Animated(zeros.p), animated) << i;
      EXPECT_EQ(Animated(ones.p), animated) << i;
    }
    // the damage both spoils files and leaves some loadable
    EXPECT_GT(loaded, 0);
    // If either count were 0, half of the test would have checked nothing: without loaded files no
    // contents were compared, without refused ones the damage was too mild.
    EXPECT_GT(refused, 0);
  }
}

// ---- picture objects ----

TEST(K5WPictureTest, CreatedPictureDefaults) {
  K5WPicture* p = K5WPicture__Create(nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->refCount, 1);
  EXPECT_EQ(p->sequenceIndex, -1);
  EXPECT_EQ(p->speed, 12.0f);
  EXPECT_EQ(p->range[0], -1000000.0f);
  EXPECT_EQ(p->blendPreset, 1);
  EXPECT_EQ(p->filter[0], 1);
  EXPECT_EQ(p->filter[1], 7);
  EXPECT_EQ(p->clutMode[1], 255);
  EXPECT_EQ(K5WPicture__GetUVTransform(p), nullptr);
  // a power-of-two 8888 image: buffer width a multiple of 4, no transform
  ASSERT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 64, 32, 1, 1, nullptr), 1);
  EXPECT_EQ(p->bufferWidth, 64);
  EXPECT_EQ(p->flags, 0u);
  // The second argument selects the bits to change, the third gives their values, and the result
  // is the whole option word. 0x35 under 0x0F sets 0x05; the next call adds 0x30 under 0xF0 and
  // keeps the 5, giving 0x35.
  EXPECT_EQ(K5WPicture__SetOptions(p, 0x0F, 0x35), 0x05u);
  EXPECT_EQ(K5WPicture__SetOptions(p, 0xF0, 0x35), 0x35u);
  K5WVector uv = {0.5f, 0.25f, 2.0f, 1.0f};
  K5WPicture__SetUVTransform(p, &uv);
  ASSERT_NE(K5WPicture__GetUVTransform(p), nullptr);
  EXPECT_EQ(K5WPicture__GetUVTransform(p)->x, 0.5f);
  // Null takes the transform away again, and the getter then returns null rather than the old
  // values.
  K5WPicture__SetUVTransform(p, nullptr);
  EXPECT_EQ(K5WPicture__GetUVTransform(p), nullptr);
  K5WPicture__Release(p);
  // null pictures are tolerated
  K5WPicture__Release(nullptr);
  // The setter must do nothing on null, and the two calls after it return null.
  K5WPicture__SetTime(nullptr, 1.0f);
  EXPECT_EQ(K5WPicture__GetImage(nullptr), nullptr);
  EXPECT_EQ(K5WPicture__Duplicate(nullptr, 1), nullptr);
}

TEST(K5WPictureTest, AdvanceWithoutSequence) {
  K5WPicture* p = K5WPicture__Create(nullptr);
  ASSERT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 8, 8, 1, 3, nullptr), 1);
  ASSERT_TRUE(K5WPicture__IsAnimated(p));
  // 12 frames a second of dt
  K5WPicture__Advance(p, 0.5f);
  // 0.5 seconds at the default speed of 12 give time 6. The frame numbers are kept as they are, 6
  // and 7, although the image has 3 frames; the pixel getter reduces them, so frame 6 is frame 0.
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 6.0f);
  EXPECT_EQ(K5WPicture__GetImageFrame(p), 6);
  EXPECT_EQ(K5WPicture__GetImageFrame2(p), 7);
  EXPECT_EQ(K5WPicture__GetPaletteFrame(p), 6);
  EXPECT_EQ(K5WPicture__GetImagePixels(p, 0, 6), K5WPicture__GetImagePixels(p, 0, 0));
  K5WPicture__Advance(p, 0.1f);
  // The time is now 6 + 1.2 = 7.2 and the blend is its fraction. The comparison is loose because
  // the sum is not exact in floats.
  EXPECT_NEAR(K5WPicture__GetFrameBlend(p), 0.2f, 1e-5f);
  // looping wraps to the start, clamping stops at the end
  K5WPicture__SetRange(p, 0.0f, 2.0f);
  K5WPicture__SetTime(p, 1.5f);
  K5WPicture__Advance(p, 0.1f);
  // 1.5 + 1.2 is 2.7, past the end at 2. The loop goes to the start itself and drops the surplus:
  // the time is 0, not 0.7.
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 0.0f);
  K5WPicture__SetLoop(p, 0);
  EXPECT_EQ(K5WPicture__GetLoop(p), 0);
  K5WPicture__SetTime(p, 1.5f);
  K5WPicture__Advance(p, 0.1f);
  // The same step without looping stays on the end of the range.
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 2.0f);
  // running backwards past the start
  K5WPicture__SetSpeed(p, -12.0f);
  K5WPicture__SetTime(p, 0.5f);
  K5WPicture__Advance(p, 0.1f);
  // 0.5 - 1.2 is -0.7, which clamps to the start. With looping on, as below, the same step jumps
  // to the end of the range, 2.
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 0.0f);
  K5WPicture__SetLoop(p, 1);
  K5WPicture__SetTime(p, 0.5f);
  K5WPicture__Advance(p, 0.1f);
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 2.0f);
  K5WPicture__Release(p);

  // a still picture does not move
  K5WPicture* still = K5WPicture__Create(nullptr);
  ASSERT_EQ(K5WPicture__CreateImage(still, K5W_PIXEL_8888, 8, 8, 1, 1, nullptr), 1);
  // One frame and no sequence leave nothing to animate, so the time stays at 0 whatever the step.
  K5WPicture__Advance(still, 1.0f);
  EXPECT_EQ(K5WPicture__GetTime(still), 0.0f);
  K5WPicture__Release(still);
}

TEST(K5WPictureTest, SetParamChannels) {
  K5WPicture* p = K5WPicture__Create(nullptr);
  ASSERT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_8888, 100, 30, 1, 1, nullptr), 1);
  K5WPicture__SetParam(p, 3, -2.0f);  // truncation, then one less for negatives
  // A whole negative value also goes one lower: -2.0 gives -3, where rounding down would give -2.
  // Callers that pass negative frames depend on this.
  EXPECT_EQ(K5WPicture__GetImageFrame(p), -3);
  EXPECT_EQ(K5WPicture__GetImageFrame2(p), -3);
  K5WPicture__SetParam(p, 11, 2.7f);
  EXPECT_EQ(K5WPicture__GetPaletteFrame(p), 2);
  K5WPicture__SetParam(p, 16, 64.0f);
  K5WPicture__SetParam(p, 19, 16.0f);
  // Offsets and sizes come in texels and are divided by the image size rounded up to a power of
  // two: 100 becomes 128 and 30 becomes 32.
  EXPECT_FLOAT_EQ(p->uvTransform.x, 0.5f);  // 64 / 128
  EXPECT_FLOAT_EQ(p->uvTransform.w, 0.5f);  // 16 / 32
  K5WPicture__SetParam(p, 32, 4.0f);
  K5WPicture__SetParam(p, 35, 0.0f);
  K5WPicture__SetParam(p, 36, 5.0f);
  K5WPicture__SetParam(p, 39, 1.0f);
  K5WPicture__SetParam(p, 40, 9.0f);  // ignored
  // Still the 4 sent through channel 32, so the 9 sent to channel 40 did not reach it. Channel 35
  // is the second texture function value, 36 the first filter value and 39 the second wrap value.
  EXPECT_EQ(*K5WPicture__GetBlendPreset(p), 4);
  EXPECT_EQ(K5WPicture__GetTexFunction(p)[1], 0);
  EXPECT_EQ(K5WPicture__GetFilter(p)[0], 5);
  EXPECT_EQ(K5WPicture__GetWrap(p)[1], 1);
  K5WPicture__Release(p);
}

TEST(K5WPictureTest, PlanesOfAnIndex) {
  K5WPicture* p = K5WPicture__Create(nullptr);
  ASSERT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_T8, 16, 16, 1, 1, nullptr), 1);
  EXPECT_EQ(K5WPicture__GetPlaneCount(p), 0);
  // Written straight into the block, as a created image has no planes. The picture reads the mask
  // on each call, so no other step is needed.
  p->image->planeMask = 0xF0;  // two 4-bit planes
  EXPECT_EQ(K5WPicture__GetPlaneCount(p), 2);
  K5WPicture__SelectPlane(p, 1);
  // The pair is a shift and a mask on the texel's index. For an index of 0xA7, plane 1 gives entry
  // 10 and plane 0 gives entry 7.
  EXPECT_EQ(K5WPicture__GetClutMode(p)[0], 4);
  EXPECT_EQ(K5WPicture__GetClutMode(p)[1], 15);
  K5WPicture__SelectPlane(p, 0);
  EXPECT_EQ(K5WPicture__GetClutMode(p)[0], 0);
  EXPECT_EQ(K5WPicture__GetClutMode(p)[1], 15);
  p->image->planeMask = 0xFF;  // one 8-bit plane
  EXPECT_EQ(K5WPicture__GetPlaneCount(p), 1);
  K5WPicture__SelectPlane(p, 0);
  EXPECT_EQ(K5WPicture__GetClutMode(p)[1], 255);
  K5WPicture__Release(p);
}

TEST(K5WPictureTest, SequencesDriveTheAnimation) {
  picwrite::Picture s = samples::Pattern(8, 8, 4);
  picwrite::GimOptions o = GimO(Layout::k8888);
  picwrite::GimSequence seq;
  seq.start = 0;
  seq.end = 4;
  seq.speed = 1;
  seq.loop = 0;
  seq.setup = {{32, 3}};
  // image frames ramp from 0 to 2 over two time units, blended; uv offset steps 10, 20, 30, then 40
  seq.tracks.push_back({3, 0x81, {2, 0, 0, 2}});
  seq.tracks.push_back({16, 0, {-3, 10, 20, 30, 0, 40}});
  // The second, default sequence makes the count 2, so index 2 is the first one out of range.
  o.sequences = {seq, picwrite::GimSequence{}};
  Loaded l(samples::Gim({s, s, s}, o));
  ASSERT_EQ(l.ok, 1);
  K5WPicture* p = l.p;
  EXPECT_EQ(K5WPicture__GetSequenceCount(p), 2);
  EXPECT_EQ(K5WPicture__GetSequence(p, 2), nullptr);
  K5WPicture__SelectSequence(p, 0);
  // Selecting the sequence applies its setup pair at once, before time moves: channel 32 is the
  // blend preset.
  EXPECT_EQ(*K5WPicture__GetBlendPreset(p), 3);
  EXPECT_EQ(K5WPicture__GetLoop(p), 0);
  EXPECT_EQ(K5WPicture__GetRange(p)[1], 4.0f);
  K5WPicture__Advance(p, 1.5f);
  // At time 1.5 the ramp stands at 1.5, which splits into frame 1, next frame 2 and blend 0.5. The
  // offset track holds its value between steps, so it is still 20, divided by the width of 8.
  EXPECT_EQ(K5WPicture__GetImageFrame(p), 1);
  EXPECT_EQ(K5WPicture__GetImageFrame2(p), 2);
  EXPECT_FLOAT_EQ(K5WPicture__GetFrameBlend(p), 0.5f);
  EXPECT_FLOAT_EQ(p->uvTransform.x, 20.0f / 8.0f);
  K5WPicture__Advance(p, 3.0f);  // past the end: clamped at 4
  EXPECT_FLOAT_EQ(K5WPicture__GetTime(p), 4.0f);
  // Both tracks hold their last value at the end of the range: frame 2, and offset 40, or 5 once
  // divided by 8.
  EXPECT_EQ(K5WPicture__GetImageFrame(p), 2);
  EXPECT_FLOAT_EQ(p->uvTransform.x, 40.0f / 8.0f);
  // an invalid index keeps the rest
  K5WPicture__SelectSequence(p, 7);
  // The index is stored even though there is no such sequence, and the time goes back to 0, but
  // the range of the earlier sequence stays.
  EXPECT_EQ(K5WPicture__GetSequenceIndex(p), 7);
  EXPECT_EQ(K5WPicture__GetTime(p), 0.0f);
  EXPECT_EQ(K5WPicture__GetRange(p)[1], 4.0f);
}

TEST(K5WPictureTest, DuplicatesShareBlocks) {
  Loaded l(samples::Gim({samples::Pattern(8, 8, 4)}, GimO(Layout::kT8)));
  ASSERT_EQ(l.ok, 1);
  K5WPicture* p = l.p;
  // not animated: mode 2 becomes 0, the same picture with its count raised
  K5WPicture* same = K5WPicture__Duplicate(p, 2);
  EXPECT_EQ(same, p);
  EXPECT_EQ(p->refCount, 2);
  // Drops only the reference added by the duplicate; the picture still belongs to l, which
  // releases it at the end of the test.
  K5WPicture__Release(same);
  K5WPicture* copy = K5WPicture__Duplicate(p, 1);
  ASSERT_NE(copy, p);
  EXPECT_EQ(copy->refCount, 1);
  // The copy is a new picture that points at the same blocks and raises their counts, so changing
  // a block through one picture shows in the other.
  EXPECT_EQ(copy->image, p->image);
  EXPECT_EQ(p->image->refCount, 2);
  EXPECT_EQ(p->palette->refCount, 2);
  K5WPicture__Release(copy);
  // Releasing the copy gives back its share alone, and the blocks live on for p.
  EXPECT_EQ(p->image->refCount, 1);
  EXPECT_NE(K5WPicture__GetImagePixels(p, 0, 0), nullptr);
}

// Allocator hooks that hand out two fixed areas, as the program does for its built-in picture.
alignas(64) uint8_t gArea[2][192];
// Counts the requests served. It picks the area and the slot in gSizes, so the test has to set it
// to 0 before it loads.
int gRequests = 0;
size_t gSizes[4];
// The first request gets area 0 and later ones area 1, so a third would overlap the second; the
// test asserts that there are just two. A size over 192 is recorded but gets null and does not
// count.
void* AreaAlloc(size_t size) {
  if (gRequests < 4) gSizes[gRequests] = size;
  return size <= 192 ? gArea[gRequests++ == 0 ? 0 : 1] : nullptr;
}
// The areas are static, so there is nothing to give back.
void AreaFree(void*) {}

TEST(K5WPictureTest, DefaultPictureLoadsThroughTwoStaticAreas) {
  // an 8 x 8 4-bit picture whose texels all use entry 0 of an opaque black 16-entry palette
  picwrite::Picture black = samples::Pattern(8, 8, 1);
  black.rgba.assign(8 * 8 * 4, 0);
  for (size_t i = 3; i < black.rgba.size(); i += 4) black.rgba[i] = 255;
  std::vector<uint8_t> gim = samples::Gim({black}, GimO(Layout::kT4));
  gRequests = 0;
  // Set before the load, because the blocks are requested while the file is read: first the image,
  // then the palette.
  K5WPicture__SetImageAllocator(AreaAlloc, AreaFree);
  K5WPicture* p = K5WPicture__Create(nullptr);
  int ok = K5WPicture__Load(p, gim.data(), int(gim.size()), 0);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(gRequests, 2);
  EXPECT_EQ(gSizes[0], 192u);  // 48-byte header, table area to 64, 8 rows of 16 bytes
  EXPECT_EQ(gSizes[1], 128u);  // palette: 64 + one row of 16 x 4 bytes
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p->image), gArea[0]);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(p->palette), gArea[1]);
  EXPECT_TRUE(PlatformIsProgramImage(K5WPicture__GetImagePixels(p, 0, 0), 128));
  // The texels start 64 bytes into the block, and the 128 bytes from there fill the area exactly.
  EXPECT_EQ(K5WPicture__GetImagePixels(p, 0, 0), gArea[0] + 64);
  EXPECT_EQ(LoadedColor(p, 5, 7), 0xFF000000u);
  // 16 entries of 4 bytes are 64 bytes, or 2 blocks of 32.
  EXPECT_EQ(p->clutLoadSize, 2);
  // 8 texels of 4 bits need 4 bytes, but a row is at least 16 bytes, which holds 32 texels.
  EXPECT_EQ(p->bufferWidth, 32);
  // Has to come before the hooks are reset: the static areas must not reach another allocator's
  // free function.
  K5WPicture__Release(p);  // through the same hooks
  K5WPicture__SetImageAllocator(nullptr, nullptr);
}

}  // namespace

namespace {

// The sample disc's pictures, as the build wrote them, load.
TEST(K5WPictureTest, SampleDiscPicturesLoad) {
  const char* paths[] = {"PSP_GAME/USRDIR/data/2deffect/effect.gim", "PSP_GAME/USRDIR/data/2deffect/scope.gim",
                         "PSP_GAME/USRDIR/data/window/2d/icon000.gim"};
  for (const char* path : paths) {
    // Reads from the build directory, so the build must have staged the disc's files before this
    // test runs.
    std::FILE* f = std::fopen((std::string(QUJ_BINARY_DIR) + "/disc/stage/" + path).c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes;
    // An int, so that a byte of 0xFF is not taken for the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    Loaded l(bytes);
    EXPECT_EQ(l.ok, 1) << path;
    // The picture exists even if the load was refused, so this line can read it after a failed
    // check above.
    EXPECT_NE(l.p->palette, nullptr) << path;
  }
}

}  // namespace
