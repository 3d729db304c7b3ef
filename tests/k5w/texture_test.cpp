/*
 * Checks how textures and palettes are loaded from picture files and which command words they
 * emit. Loading fills fields such as the filters and the level count; emitting writes the
 * picture's own state first and then common words built from the current fields, so a test may
 * change a field after loading and emit again. TIM2 data is prepared in place and marked in its
 * version byte, so a later load leaves it as it is. The expected words are spelled out bit by bit.
 */
#include "k5w/K5WTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/PictureSamples.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WPicture.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTim2.h"
#include "platform/ConsoleHeap.h"
#include "platform/ge/GeCommands.h"

namespace {

using picwrite::Layout;

// A file copied into console memory (the graphics engine reads prepared TIM2 texels in place).
struct ConsoleFile {
  uint8_t* data;
  size_t size;
  // A private copy for each test, because preparing a TIM2 file rewrites its texels and its
  // version byte.
  explicit ConsoleFile(const std::vector<uint8_t>& f)
      : data(static_cast<uint8_t*>(PlatformHeapAlloc(f.size()))), size(f.size()) {
    std::memcpy(data, f.data(), f.size());
  }
  ~ConsoleFile() { PlatformHeapFree(data); }
};

// Ties Init and Release to the scope, so the texture is released even when an ASSERT leaves the
// test early. Declared after its ConsoleFile, it is also released before the file's memory is
// freed.
struct Texture {
  K5WTexture tex;
  Texture() { K5WTexture__Init(&tex); }
  ~Texture() { K5WTexture__Release(&tex); }
};

// The words EmitState writes after the picture's own texture state.
std::vector<uint32_t> CommonWords(K5WTexture* tex) {
  uint32_t buf[256];
  uint32_t* end = K5WTexture__EmitState(buf, tex);
  uint32_t scratch[256];
  // Length of the picture's own part, which is cut off the front of the full output. A picture is
  // measured by emitting its state alone into scratch, a TIM2 texture by its recorded command
  // count. With no source it stays 0 and the whole output is common words.
  size_t own = 0;
  if (tex->source == K5W_TEXTURE_PICTURE) {
    own = size_t(K5WPicture__EmitTextureState(scratch, static_cast<K5WPicture*>(tex->image)) - scratch);
  } else if (tex->source == K5W_TEXTURE_TIM2) {
    own = tex->commandCount;
  }
  return std::vector<uint32_t>(buf + own, end);
}

picwrite::GimOptions GimO(Layout l, int levels = 1) {
  picwrite::GimOptions o;
  o.layout = l;
  o.levels = levels;
  return o;
}

TEST(K5WTextureTest, OneLevelStateWords) {
  Texture t;
  std::vector<uint8_t> gim = samples::Gim({samples::Pattern(64, 32, 20)}, GimO(Layout::k8888));
  ASSERT_EQ(K5WTexture__LoadImage(&t.tex, gim.data(), int(gim.size()), 0), 0);
  EXPECT_EQ(t.tex.source, K5W_TEXTURE_PICTURE);
  EXPECT_EQ(t.tex.direct, 1u);
  EXPECT_EQ(t.tex.width, 64);
  EXPECT_EQ(t.tex.height, 32);
  EXPECT_EQ(t.tex.minFilter, 1);
  EXPECT_EQ(t.tex.magFilter, 1);
  EXPECT_EQ(t.tex.levelCount, 1);
  t.tex.levelBias = 10.0f;  // no level words with a single level
  // The C6 word carries the magnification filter in its second byte and the minification filter in
  // its lowest, both 1 here. Bit 8 of the C9 word is the alpha flag, which the 5650 picture in the
  // next test leaves clear.
  EXPECT_EQ(CommonWords(&t.tex), (std::vector<uint32_t>{0xC9000100u, 0xC7000000u, 0xCA000000u, 0xC6000101u}));
}

TEST(K5WTextureTest, SeveralLevelsStateWordsWithTheBiasClamped) {
  Texture t;
  std::vector<uint8_t> gim = samples::Gim({samples::Pattern(64, 64, 20)}, GimO(Layout::k5650, 4));
  ASSERT_EQ(K5WTexture__LoadImage(&t.tex, gim.data(), int(gim.size()), 0), 0);
  EXPECT_EQ(t.tex.minFilter, 5);
  EXPECT_EQ(t.tex.levelCount, 4);
  EXPECT_EQ(t.tex.useAlpha, 0);
  // The bias is stored as a signed byte in sixteenths: 1.5 * 16 = 24 = 0x18 and -0.5 * 16 = -8 =
  // 0xF8. 10.0 would be 160 and is held at 127, -9.0 would be -144 and is held at -128. 7.99 gives
  // 127.84, which is cut to 127.
  struct {
    float bias;
    uint32_t field;
  } cases[] = {{0.0f, 0x00}, {10.0f, 0x7F}, {-9.0f, 0x80}, {1.5f, 0x18}, {-0.5f, 0xF8}, {7.99f, 0x7F}};
  // The slope goes out as the upper 24 bits of the float: 0.25f is 0x3E800000, hence 0x3E8000 in
  // the D0 word.
  t.tex.levelSlope = 0.25f;
  t.tex.levelMode = 1;
  for (auto& c : cases) {
    t.tex.levelBias = c.bias;
    EXPECT_EQ(CommonWords(&t.tex), (std::vector<uint32_t>{0xC9000000u, 0xC7000000u, 0xCA000000u, 0xC6000105u,
                                                          0xC8000001u | c.field << 16, 0xD03E8000u}))
        << c.bias;
  }
  // Each level halves the size: 64 >> 5 is 2. 64 >> 7 would be 0, and the width is kept at 1 at
  // least.
  EXPECT_EQ(K5WTexture__GetLevelWidth(&t.tex, 5), 2);
  EXPECT_EQ(K5WTexture__GetLevelWidth(&t.tex, 7), 1);
  EXPECT_EQ(K5WTexture__GetLevelHeight(&t.tex, 1), 32);
}

// A direct format decides by itself: 5650 has no alpha bits, while 5551 and 4444 do. The indexed
// layouts go by their palette, tried here with a 32-bit and a narrower one.
TEST(K5WTextureTest, UseAlphaFollowsTheFormatOrThePalette) {
  struct {
    Layout layout;
    bool palette32;
    uint8_t want;
  } cases[] = {{Layout::k5650, true, 0},
               {Layout::k5551, true, 1},
               {Layout::k4444, true, 1},
               {Layout::kT8, true, 1},
               {Layout::kT4, false, 1}};
  for (auto& c : cases) {
    Texture t;
    picwrite::GimOptions o = GimO(c.layout);
    o.palette32 = c.palette32;
    std::vector<uint8_t> gim = samples::Gim({samples::Pattern(16, 16, 8)}, o);
    ASSERT_EQ(K5WTexture__LoadImage(&t.tex, gim.data(), int(gim.size()), 0), 0);
    EXPECT_EQ(t.tex.useAlpha, c.want) << picwrite::LayoutName(c.layout);
  }
}

TEST(K5WTextureTest, FailedLoadLeavesTheTextureEmpty) {
  Texture t;
  std::vector<uint8_t> gim = samples::Gim({samples::Pattern(16, 16, 8)}, GimO(Layout::k8888));
  // A good picture goes in first, so the failed load has something to clear: neither the old image
  // nor its source may remain.
  ASSERT_EQ(K5WTexture__LoadImage(&t.tex, gim.data(), int(gim.size()), 0), 0);
  std::vector<uint8_t> junk(40, 0x33);
  EXPECT_EQ(K5WTexture__LoadImage(&t.tex, junk.data(), int(junk.size()), 0), 1);
  EXPECT_EQ(t.tex.source, K5W_TEXTURE_NONE);
  EXPECT_EQ(t.tex.image, nullptr);
  // the common words still follow the fields
  EXPECT_EQ(CommonWords(&t.tex).size(), 4u);
}

TEST(K5WTextureTest, Tim2PreparedTwiceIsExpandedAndSwizzledOnce) {
  picwrite::Picture s = samples::Pattern(32, 16, 30, true);
  picwrite::Tim2Options o;
  o.layout = Layout::k8888;
  o.levels = 2;
  // Stored row by row, so that loading has to swizzle the texels as well as expand their alpha.
  o.linear = true;
  std::vector<uint8_t> linear = samples::Tim2({s}, o);
  ConsoleFile f(linear);
  K5WTim2Picture* pic = K5WTim2__GetPicture(f.data, 0);
  // the expected texels: alpha expanded, then swizzled
  std::vector<uint8_t> level0(K5WTim2__GetLevelData(pic, 0), K5WTim2__GetLevelData(pic, 0) + 32 * 16 * 4);
  // Alpha in the file runs to 128 for opaque. 64 becomes 64 * 255 / 128 = 127, and 128 or more
  // becomes 255.
  for (size_t i = 3; i < level0.size(); i += 4) level0[i] = level0[i] >= 128 ? 255 : uint8_t(level0[i] * 255 / 128);
  picwrite::Swizzle(level0.data(), 128, 16);

  Texture t;
  ASSERT_EQ(K5WTexture__LoadTim2(&t.tex, f.data, 0), 0);
  // Byte 4 is the version. 0x82 marks the file as prepared; without such a mark the second load
  // below would expand and swizzle the texels again.
  EXPECT_EQ(f.data[4], 0x82);
  EXPECT_EQ(std::memcmp(K5WTim2__GetLevelData(pic, 0), level0.data(), level0.size()), 0);
  uint32_t a0 = GeAddressOf(K5WTim2__GetLevelData(pic, 0)), a1 = GeAddressOf(K5WTim2__GetLevelData(pic, 1));
  std::vector<uint32_t> words(t.tex.commands, t.tex.commands + t.tex.commandCount);
  // Each level gets three words: the low 24 address bits, the row width in texels with address
  // bits 24 to 27 moved to bit 16, and the base-2 logarithms of width and height. Level 0 is 32 x
  // 16, giving 5 and 4; level 1 is 16 x 8, giving 4 and 3.
  EXPECT_EQ(words, (std::vector<uint32_t>{0xC2010001u, 0xC3000003u, 0xCB000000u, 0xA0000000u | (a0 & 0xFFFFFF),
                                          0xA8000000u | 32 | (a0 >> 24 & 0xF) << 16, 0xB8000000u | 5 | 4 << 8,
                                          0xA1000000u | (a1 & 0xFFFFFF), 0xA9000000u | 16 | (a1 >> 24 & 0xF) << 16,
                                          0xB9000000u | 4 | 3 << 8, 0xCB000000u}));
  EXPECT_EQ(t.tex.source, K5W_TEXTURE_TIM2);
  EXPECT_EQ(t.tex.useAlpha, 1);
  EXPECT_EQ(t.tex.magFilter, 1);
  EXPECT_EQ(t.tex.minFilter, 5);
  EXPECT_EQ(t.tex.levelCount, 2);

  // a second preparation changes nothing
  std::vector<uint8_t> once(f.data, f.data + f.size);
  Texture again;
  ASSERT_EQ(K5WTexture__LoadTim2(&again.tex, f.data, 0), 0);
  EXPECT_EQ(std::memcmp(f.data, once.data(), f.size), 0);
  EXPECT_EQ(std::vector<uint32_t>(again.tex.commands, again.tex.commands + again.tex.commandCount), words);
  // the prepared block is replayed before the common words
  uint32_t buf[64];
  uint32_t* end = K5WTexture__EmitState(buf, &t.tex);
  // The recorded block plus six common words: the usual four and the two level words, present
  // because there are two levels.
  ASSERT_EQ(size_t(end - buf), words.size() + 6);
  EXPECT_EQ(std::vector<uint32_t>(buf, buf + words.size()), words);
}

TEST(K5WTextureTest, Tim2TexturesRefused) {
  picwrite::Tim2Options rgb24;
  rgb24.layout = Layout::kRgb24;
  picwrite::Tim2Options t8;
  t8.layout = Layout::kT8;
  struct {
    const char* name;
    std::vector<uint8_t> file;
    int index;
  } cases[] = {
      {"24-bit", samples::Tim2({samples::Pattern(16, 16, 4)}, rgb24), 0},
      {"picture past the count", samples::Tim2({samples::Pattern(16, 16, 4)}, t8), 1},
      {"rows not whole 16-byte units", samples::Tim2({samples::Pattern(20, 16, 4)}, t8), 0},
      {"palette file",
       [] {
         auto f = samples::Tim2({samples::Pattern(16, 16, 4)}, picwrite::Tim2Options{});
         // With this magic the file counts as a palette file, not as one with pictures.
         std::memcpy(f.data(), "CLT2", 4);
         return f;
       }(),
       0},
  };
  for (auto& c : cases) {
    ConsoleFile f(c.file);
    // A refused file must stay byte for byte as it was, so the checks have to come before any
    // in-place preparation.
    std::vector<uint8_t> before(f.data, f.data + f.size);
    Texture t;
    EXPECT_EQ(K5WTexture__LoadTim2(&t.tex, f.data, c.index), 3) << c.name;
    EXPECT_EQ(std::memcmp(f.data, before.data(), f.size), 0) << c.name;
  }
}

TEST(K5WTextureTest, Tim2AlreadySwizzledIsOnlyExpanded) {
  picwrite::Picture s = samples::Pattern(16, 8, 6, true);
  picwrite::Tim2Options o;
  o.layout = Layout::k8888;
  o.swizzle = true;
  ConsoleFile f(samples::Tim2({s}, o));
  K5WTim2Picture* pic = K5WTim2__GetPicture(f.data, 0);
  std::vector<uint8_t> level(K5WTim2__GetLevelData(pic, 0), K5WTim2__GetLevelData(pic, 0) + 16 * 8 * 4);
  // Swizzling moves whole 16-byte pieces, so every fourth byte is still an alpha value and the
  // loop works on the stored order. No swizzle follows, as the texels are already in that order.
  for (size_t i = 3; i < level.size(); i += 4) level[i] = level[i] >= 128 ? 255 : uint8_t(level[i] * 255 / 128);
  Texture t;
  ASSERT_EQ(K5WTexture__LoadTim2(&t.tex, f.data, 0), 0);
  EXPECT_EQ(std::memcmp(K5WTim2__GetLevelData(pic, 0), level.data(), level.size()), 0);
}

TEST(K5WTextureTest, Tim2PaletteLoadsOnce) {
  picwrite::Picture s = samples::Pattern(16, 16, 200);
  picwrite::Tim2Options o;
  o.layout = Layout::kT8;
  ConsoleFile f(samples::Tim2({s}, o));
  std::vector<uint32_t> pal;
  std::vector<std::vector<uint8_t>> idx;
  std::string error;
  // The expected colours are built from the same picture with the same limit of 256.
  ASSERT_TRUE(picwrite::MakePalette({s}, 256, &pal, &idx, &error));
  K5WPalette p;
  K5WPalette__Init(&p);
  uint32_t words[16];
  EXPECT_EQ(K5WPalette__EmitState(words, &p, 0), words);  // nothing loaded: nothing written
  // The second round loads data already marked as prepared and must find the same entries, so
  // reordering or converting them twice would fail here.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(K5WPalette__LoadTim2Clut(&p, f.data, 0), 0);
    EXPECT_EQ(f.data[4], 0x82);
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.clutFormat, 3);
    // 256 entries of 4 bytes are 1024 bytes, loaded in blocks of 32 bytes: 1024 / 32 = 32. The
    // stride from one palette to the next is the same 1024 bytes.
    EXPECT_EQ(p.loadBlocks, 32);
    EXPECT_EQ(p.stride, 1024u);
    EXPECT_EQ(p.paletteCount, 1u);
    const uint8_t* e = static_cast<const uint8_t*>(p.clut);
    for (size_t i = 0; i < pal.size(); i++) {
      uint32_t c;
      std::memcpy(&c, e + 4 * i, 4);
      ASSERT_EQ(c, pal[i]) << "round " << round << " entry " << i;
    }
  }
  // Index 1 means one stride past the start. The B0 word takes the low 24 address bits, the B1
  // word takes bits 8 to 27 moved down by eight, and the C4 word holds the 32 load blocks as 0x20.
  uint32_t a = GeAddressOf(static_cast<uint8_t*>(p.clut) + 1024);
  uint32_t* end = K5WPalette__EmitState(words, &p, 1);
  EXPECT_EQ(std::vector<uint32_t>(words, end),
            (std::vector<uint32_t>{0xC500FF03u, 0xB0000000u | (a & 0xFFFFFF), 0xB1000000u | ((a & 0x0FFFFFFF) >> 8),
                                   0xC4000020u}));
  K5WPalette__Release(&p);
  EXPECT_EQ(K5WPalette__EmitState(words, &p, 0), words);

  // no palette; a 24-bit palette
  ConsoleFile direct(samples::Tim2({s}, picwrite::Tim2Options{}));
  EXPECT_EQ(K5WPalette__LoadTim2Clut(&p, direct.data, 0), 11);
  std::vector<uint8_t> odd = samples::Tim2({s}, o);
  // The file header is 16 bytes long, so this changes byte 18 of the first picture header, the
  // palette's type, to 24-bit.
  odd[16 + 18] = 2;
  ConsoleFile oddFile(odd);
  EXPECT_EQ(K5WPalette__LoadTim2Clut(&p, oddFile.data, 0), 3);
  EXPECT_EQ(p.state, 0);
}

TEST(K5WTextureTest, PacketEntryEmitsTheSlotsPaletteThenTexture) {
  static K5WContext ctx;
  static K5WRenderStage stage;
  // The context is static and would keep its values if the test ran again in the same process.
  ctx = K5WContext{};
  stage.ctx = &ctx;
  K5WTexture tex;
  K5WTexture__Init(&tex);
  tex.minFilter = 4;
  K5WPalette pal;
  K5WPalette__Init(&pal);
  alignas(16) static uint8_t clut[2048];
  // Filled by hand instead of loaded. Palette 3 starts at 3 * 64 = 192, well inside the array.
  pal.clut = clut;
  pal.state = K5W_PALETTE_LOADED;
  pal.clutFormat = 1;
  pal.loadBlocks = 2;
  pal.stride = 64;
  K5WTextureSlot slots[3] = {{0, &tex, nullptr, 0}, {0, &tex, &pal, 3}, {0, nullptr, nullptr, 0}};
  ctx.textureTable = slots;
  ctx.textureCount = 3;
  // The index passed to EmitTexture picks an id, and the id picks a slot. Index 0 leads to slot 1
  // with its palette, 1 to slot 0 without one, 2 to an empty slot. Index 3 gives id 7, past the
  // three slots, and index 4 is past the entry's own count; these last three must write nothing.
  uint32_t ids[4] = {1, 0, 2, 7};
  K5WPacketEntry entry{};
  entry.owner = &stage;
  entry.ids = ids;
  entry.count = 4;
  uint32_t a = GeAddressOf(clut + 3 * 64);
  const std::vector<uint32_t> texWords = {0xC9000000u, 0xC7000000u, 0xCA000000u, 0xC6000004u};
  std::vector<uint32_t> withPalette = {0xC500FF01u, 0xB0000000u | (a & 0xFFFFFF), 0xB1000000u | ((a & 0x0FFFFFFF) >> 8),
                                       0xC4000002u};
  withPalette.insert(withPalette.end(), texWords.begin(), texWords.end());
  struct {
    uint32_t i;
    std::vector<uint32_t> want;
  } cases[] = {{0, withPalette}, {1, texWords}, {2, {}}, {3, {}}, {4, {}}};
  for (auto& c : cases) {
    uint32_t buf[32];
    uint32_t* end = K5WPacketEntry__EmitTexture(buf, &entry, c.i);
    EXPECT_EQ(std::vector<uint32_t>(buf, end), c.want) << c.i;
  }
}

// Counts the bits below the sign bit that repeat it. 299 needs nine bits, leaving 31 - 9 = 22;
// INT32_MIN and INT32_MAX differ from their sign in the very next bit and give 0.
TEST(K5WTextureTest, CountLeadingSignBits) {
  struct {
    int32_t x;
    int want;
  } cases[] = {{0, 31}, {-1, 31}, {1, 30}, {299, 22}, {-2, 30}, {INT32_MIN, 0}, {INT32_MAX, 0}};
  for (auto& c : cases) EXPECT_EQ(K5W__CountLeadingSignBits(c.x), c.want) << c.x;
}

}  // namespace
