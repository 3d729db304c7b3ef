// A picture's texture state sent through the graphics utility library: the same words as the engine's
// list writer, then the state the option mask chooses; the list runs through the executor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k5w/K5WPicture.h"
#include "platform/ConsoleHeap.h"
#include "platform/GeRasterTestUtil.h"
#include "platform/PlatformGu.h"
#include "platform/ge/GeCommands.h"
#include "tools/picwrite/PicWrite.h"

namespace {

// A GIM picture of `frames` frames and `levels` levels written by the picture writer, loaded.
K5WPicture* Picture(picwrite::Layout layout, int levels, int frames) {
  std::vector<picwrite::Picture> pictures(frames);
  for (int f = 0; f < frames; f++) {
    pictures[f].width = 32, pictures[f].height = 16;
    for (int i = 0; i < 32 * 16; i++)
      for (uint8_t c : {uint8_t(i % 4 * 60 + f), uint8_t(f * 64), uint8_t(i % 4 * 20), uint8_t(255)})
        pictures[f].rgba.push_back(c);
  }
  picwrite::GimOptions options;
  options.layout = layout;
  options.levels = levels;
  std::vector<uint8_t> gim;
  std::string error;
  EXPECT_TRUE(picwrite::WriteGim(pictures, options, &gim, &error)) << error;
  K5WPicture* p = K5WPicture__Create(nullptr);
  EXPECT_NE(K5WPicture__Load(p, gim.data(), int(gim.size()), 0), 0);
  return p;
}

// What Submit puts into an open list, after the words that open it.
std::vector<uint32_t> Submitted(K5WPicture* picture, uint32_t* list) {
  sceGuInit();
  sceGuStart(GU_DIRECT, list);
  const int opening = sceGuFinish() / 4 - 2;  // without FINISH and END
  sceGuStart(GU_DIRECT, list);
  K5WPicture__Submit(picture);
  const int words = sceGuFinish() / 4 - 2;
  EXPECT_EQ(PlatformGuLastRun().error, GE_OK) << PlatformGuLastRun().message;
  return std::vector<uint32_t>(list + opening, list + words);
}

std::vector<uint32_t> ListState(K5WPicture* picture) {
  uint32_t words[64];
  return std::vector<uint32_t>(words, K5WPicture__EmitTextureState(words, picture));
}

class K5WPictureSubmit : public testing::Test {
 protected:
  void SetUp() override { list_ = static_cast<uint32_t*>(PlatformHeapAlloc(4096, 64)); }
  void TearDown() override { PlatformHeapFree(list_); }
  uint32_t* list_ = nullptr;
};

TEST_F(K5WPictureSubmit, ThePictureAloneSendsTheListWritersWords) {
  struct Case {
    const char* name;
    picwrite::Layout layout;
    int levels, frames;
  };
  for (const Case& c : {Case{"one level", picwrite::Layout::k8888, 1, 1},
                        Case{"8-bit palette, three levels", picwrite::Layout::kT8, 3, 1},
                        Case{"two frames of 4-bit texels", picwrite::Layout::kT4, 1, 2}}) {
    SCOPED_TRACE(c.name);
    K5WPicture* p = Picture(c.layout, c.levels, c.frames);
    std::vector<uint32_t> want = ListState(p);
    EXPECT_GE(want.size(), 5u);
    EXPECT_EQ(Submitted(p, list_), want);
    if (c.frames == 2) {  // blending the two frames by level
      K5WPicture__SetOptions(p, 1, 1);
      EXPECT_EQ(Submitted(p, list_), ListState(p));
    }
    K5WPicture__Release(p);
  }
}

TEST_F(K5WPictureSubmit, TheOptionMaskChoosesTheState) {
  K5WPicture* p = Picture(picwrite::Layout::k5650, 2, 2);
  K5WPicture__SetBlendPreset(p, 3);  // subtract
  K5WPicture__SetTexFunction(p, 1, 0);
  K5WPicture__SetFilter(p, 6, 1);
  K5WPicture__SetWrap(p, 1, 0);
  K5WPicture__SetFrameBlend(p, 0.75f);
  const std::vector<uint32_t> image = ListState(p);
  auto after = [&](std::vector<uint32_t> state) {
    std::vector<uint32_t> v = image;
    v.insert(v.end(), state.begin(), state.end());
    return v;
  };
  K5WPicture__SetOptions(p, 0xFFFFFFFFu, 0x2 | 0x4 | 0x100 | 0x200 | 0x400 | 0x800);
  EXPECT_EQ(Submitted(p, list_),
            after({GeWord(GE_TEX_LEVEL, 0), GeFloatWord(GE_TEX_OFFSET_U, 0), GeFloatWord(GE_TEX_OFFSET_V, 0),
                   GeFloatWord(GE_TEX_SCALE_U, 1), GeFloatWord(GE_TEX_SCALE_V, 1), GeWord(GE_BLEND, 0x2A2),
                   GeWord(GE_BLEND_FIXED_A, 0xFFFFFF), GeWord(GE_BLEND_FIXED_B, 0xFFFFFF), GeWord(GE_TEX_FUNC, 1),
                   GeWord(GE_TEX_FILTER, 6 | 1 << 8), GeWord(GE_TEX_WRAP, 1)}));
  // blending two frames: level mode 1 with the blend as the bias (0.75 x 16 = 12); a UV transform
  p->uvTransform = {0.25f, 0.5f, 2, 3};
  p->flags |= 0x20;
  K5WPicture__SetOptions(p, 0xFFFFFFFFu, 0x1 | 0x2 | 0x4);
  std::vector<uint32_t> blended = ListState(p);
  blended.insert(blended.end(),
                 {GeWord(GE_TEX_LEVEL, 1 | 12 << 16), GeFloatWord(GE_TEX_OFFSET_U, 0.25f),
                  GeFloatWord(GE_TEX_OFFSET_V, 0.5f), GeFloatWord(GE_TEX_SCALE_U, 2), GeFloatWord(GE_TEX_SCALE_V, 3)});
  EXPECT_EQ(Submitted(p, list_), blended);
  // the bias is clamped; a preset outside the table writes nothing
  K5WPicture__SetFrameBlend(p, -20);
  K5WPicture__SetBlendPreset(p, 9);
  K5WPicture__SetOptions(p, 0xFFFFFFFFu, 0x1 | 0x2 | 0x100);
  blended = ListState(p);
  blended.push_back(GeWord(GE_TEX_LEVEL, 1 | 0x80 << 16));
  EXPECT_EQ(Submitted(p, list_), blended);
  K5WPicture__Release(p);
}

TEST_F(K5WPictureSubmit, NothingForAnEmptyPicture) {
  K5WPicture* p = K5WPicture__Create(nullptr);
  EXPECT_TRUE(Submitted(p, list_).empty());
  K5WPicture__SubmitState(nullptr);
  K5WPicture__Release(p);
}

// Blending two frames: the palette memory receives frame A's palette and, where it can, frame B's
// after it. Every palette load reads inside the palette's block (none starts before its first frame
// or asks for more than the palette memory holds), the executor takes the list, and a sprite drawn
// with the state shows frame A's texels in frame A's colours.
TEST(K5WPictureFrameBlend, PaletteLoadsStayInsideThePalette) {
  struct Case {
    const char* name;
    int colours, imageFrames, paletteFrames, a, b;
    std::vector<uint32_t> loads;  // blocks of each palette load, in order
  };
  const Case cases[] = {
      {"one picture frame, one palette of 256 colours", 256, 1, 1, 0, 1, {32}},
      {"one palette for two picture frames", 16, 2, 1, 0, 1, {2}},
      {"B the palette frame after A", 16, 2, 2, 0, 1, {4}},
      {"B a palette frame before A", 16, 3, 3, 2, 1, {4, 2}},
      {"B the first palette frame, A the last", 16, 3, 3, 2, 0, {2}},
      {"frames of 16 blocks, B the first", 128, 2, 2, 1, 0, {16}},
      {"two palette frames of 256 colours", 256, 2, 2, 0, 1, {32}},
  };
  auto index = [](int x, int y, int frame, int colours) { return (x * 17 + y * 5 + frame) % colours; };
  auto colour = [](int frame, int i) {
    return 0xFF000000u | uint32_t(frame * 80 + 20) << 16 | uint32_t(i & 0xFF) << 8 | uint32_t(i * 13 & 0xFF);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WPicture* p = K5WPicture__Create(nullptr);
    ASSERT_EQ(K5WPicture__CreateImage(p, K5W_PIXEL_T8, 16, 16, 1, c.imageFrames, nullptr), 1);
    ASSERT_EQ(K5WPicture__CreatePalette(p, K5W_PIXEL_8888, c.colours, 1, c.paletteFrames, nullptr), 1);
    for (int f = 0; f < c.imageFrames; f++) {
      uint8_t* texels = K5WPicture__GetImagePixels(p, 0, f);
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) texels[y * 16 + x] = uint8_t(index(x, y, f, c.colours));
    }
    for (int f = 0; f < c.paletteFrames; f++) {
      uint32_t* entries = reinterpret_cast<uint32_t*>(K5WPicture__GetPalettePixels(p, 0, f));
      for (int i = 0; i < c.colours; i++) entries[i] = colour(f, i);
    }
    const K5WVector whole = {0, 0, 1, 1};
    K5WPicture__SetUVTransform(p, &whole);  // a state flag, so that a picture of one frame blends too
    K5WPicture__SetOptions(p, 1, 1);
    K5WPicture__SetImageFrame(p, c.a), K5WPicture__SetImageFrame2(p, c.b);
    K5WPicture__SetPaletteFrame(p, c.a), K5WPicture__SetPaletteFrame2(p, c.b);

    std::vector<uint32_t> words = ListState(p);
    const K5WImageBlock* palette = K5WPicture__GetPalette(p);
    const uintptr_t first = reinterpret_cast<uintptr_t>(K5WPicture__GetPalettePixels(p, 0, 0));
    const uintptr_t end = reinterpret_cast<uintptr_t>(palette) + palette->totalSize;
    std::vector<uint32_t> loads;
    uint32_t low = 0, high = 0;
    for (uint32_t w : words) {
      if (GeCommandOf(w) == GE_CLUT_ADDR) low = w & 0xFFFFFF;
      if (GeCommandOf(w) == GE_CLUT_ADDR_HIGH) high = w & 0x0F0000;
      if (GeCommandOf(w) != GE_CLUT_LOAD) continue;
      const uintptr_t at = reinterpret_cast<uintptr_t>(GePointer(GeAddressFromHigh(high, low)));
      const uint32_t blocks = w & 0xFFFFFF;
      loads.push_back(blocks);
      EXPECT_GE(at, first);
      EXPECT_LE(at + blocks * 32, end);
    }
    EXPECT_EQ(loads, c.loads);

    raster_test::Raster r;
    r.SetUp();
    for (uint32_t w : words) r.Word(w);
    r.W(GE_TEXTURE_ENABLE, 1);
    r.W(GE_TEX_FUNC, GE_TFX_REPLACE | 1 << 8);
    r.W(GE_TEX_FILTER, 0);
    auto* quad = raster_test::Quad(r, 0, 0, 16, 16, 0, 0, 16, 16, 0xFFFFFFFF);
    r.Draw(GE_PRIM_TRIANGLES, raster_test::kVt2DColourUV, quad, 6);
    ASSERT_EQ(r.lastError, GE_OK) << r.run.message;
    const int imageFrame = c.a % c.imageFrames, paletteFrame = c.a % c.paletteFrames;
    int wrong = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++)
        wrong += raster_test::Pixel(x, y) != colour(paletteFrame, index(x, y, imageFrame, c.colours));
    EXPECT_EQ(wrong, 0);
    K5WPicture__Release(p);
  }
}

}  // namespace
