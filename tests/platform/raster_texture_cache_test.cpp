// Decoded textures are kept from one display list run (a frame) to the next, and never shown stale:
// each case draws a small texture magnified over a square, so that the rasteriser decodes it, changes
// the texture's bytes, its palette or a register between two runs, and the second run must show the
// new texels.
#include <gtest/gtest.h>

#include <functional>

#include "GeRasterTestUtil.h"

using namespace raster_test;

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000;
constexpr int kSize = 8;               // texels a side
constexpr int kScale = 16;             // pixels a texel
constexpr int kLeft = 100, kTop = 40;  // where the square is drawn
constexpr uint32_t kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};

// What a case draws with: the texture's bytes and two palettes (entry 1 red, entry 2 green; entries 16
// and up of the first one blue).
struct Scene {
  Raster* r;
  uint32_t format;
  bool swizzled;
  uint8_t* tex = nullptr;
  uint8_t* tex2 = nullptr;  // a second texture of the same size, all green
  uint32_t* clut = nullptr;
  uint32_t* clut2 = nullptr;  // entry 1 green
  uint32_t clutStart = 0;

  // Texel (x, y) of a texture of this scene's layout set to v (a colour, or an index).
  void Put(uint8_t* t, int x, int y, uint32_t v) const {
    const uint32_t bits = kBits[format], rowBytes = kSize * bits / 8;  // swizzled: blocks of 16 bytes by 8 rows
    const uint32_t bit = uint32_t(x) * bits, byte = bit / 8;
    const uint32_t off = swizzled ? (byte / 16) * 128 + uint32_t(y) * 16 + byte % 16 : uint32_t(y) * rowBytes + byte;
    if (bits == 4) {
      t[off] = uint8_t((t[off] & ~(0xF << (bit % 8))) | v << (bit % 8));
      return;
    }
    for (uint32_t k = 0; k < bits / 8; k++) t[off + k] = uint8_t(v >> (8 * k));
  }
  // The colour or index that shows as red, or as green.
  uint32_t Red() const { return format == GE_TPF_5650 ? 0x001F : format == GE_TPF_8888 ? kRed : 1; }
  uint32_t Green() const { return format == GE_TPF_5650 ? 0x07E0 : format == GE_TPF_8888 ? kGreen : 2; }

  void Textures() {
    const uint32_t bytes = std::max<uint32_t>(kSize * kBits[format] / 8, 16) * kSize;
    tex = r->scratch.Take<uint8_t>(bytes, 64);
    tex2 = r->scratch.Take<uint8_t>(bytes, 64);
    for (int y = 0; y < kSize; y++)
      for (int x = 0; x < kSize; x++) Put(tex, x, y, Red()), Put(tex2, x, y, Green());
    clut = r->scratch.Take<uint32_t>(256, 64);
    clut2 = r->scratch.Take<uint32_t>(256, 64);
    clut[1] = kRed, clut[2] = kGreen, clut2[1] = clut2[2] = kGreen;
    for (int i = 16; i < 32; i++) clut[i] = kBlue;
  }
  void Load(uint32_t* palette) const {
    if (format >= GE_TPF_T4) r->Clut(palette, GE_TPF_8888, 8, 0, 0xFF, clutStart);
  }
  // One run: the texture's registers and a magnified square of it.
  void Draw(const uint8_t* texture, uint32_t* palette) const {
    Load(palette);
    r->Texture(texture, format, 3, 3, kSize, swizzled);
    r->Draw(GE_PRIM_TRIANGLES, kVt2DColourUV,
            Quad(*r, kLeft, kTop, kSize * kScale, kSize * kScale, 0, 0, kSize, kSize, 0xFFFFFFFF), 6);
  }
};

// The colour at the centre of texel (x, y) of the square.
uint32_t Shown(int x, int y) { return Pixel(kLeft + x * kScale + kScale / 2, kTop + y * kScale + kScale / 2); }

struct CacheCase {
  const char* name;
  uint32_t format;
  bool swizzled;
  // what changes between the two runs; the second run draws the texture and palette it returns
  std::function<void(Scene&, const uint8_t** texture, uint32_t** palette)> change;
  uint32_t corner, elsewhere;  // what the second run shows at the last texel, and at the others
};

void LastTexel(Scene& s, const uint8_t**, uint32_t**) { s.Put(s.tex, kSize - 1, kSize - 1, s.Green()); }
void FirstTexel(Scene& s, const uint8_t**, uint32_t**) { s.Put(s.tex, 0, 0, s.Green()), s.Put(s.tex, 1, 0, 0); }

const CacheCase kCases[] = {
    {"5650 texel rewritten", GE_TPF_5650, false, LastTexel, kGreen, kRed},
    {"5650 swizzled texel rewritten", GE_TPF_5650, true, LastTexel, kGreen, kRed},
    {"8888 swizzled texel rewritten", GE_TPF_8888, true, LastTexel, kGreen, kRed},
    {"T8 index rewritten", GE_TPF_T8, false, LastTexel, kGreen, kRed},
    {"T4 index rewritten", GE_TPF_T4, false, LastTexel, kGreen, kRed},
    {"T4 swizzled index rewritten", GE_TPF_T4, true, LastTexel, kGreen, kRed},
    {"T8 palette entry rewritten and loaded again", GE_TPF_T8, false,
     [](Scene& s, const uint8_t**, uint32_t**) { s.clut[1] = kGreen; }, kGreen, kGreen},
    {"T4 palette entry rewritten and loaded again", GE_TPF_T4, false,
     [](Scene& s, const uint8_t**, uint32_t**) { s.clut[1] = kGreen; }, kGreen, kGreen},
    {"T8 palette loaded from elsewhere", GE_TPF_T8, false,
     [](Scene& s, const uint8_t**, uint32_t** palette) { *palette = s.clut2; }, kGreen, kGreen},
    {"T4 palette start moved", GE_TPF_T4, false, [](Scene& s, const uint8_t**, uint32_t**) { s.clutStart = 1; }, kBlue,
     kBlue},
    {"5650 texture address changed", GE_TPF_5650, false,
     [](Scene& s, const uint8_t** texture, uint32_t**) { *texture = s.tex2; }, kGreen, kGreen},
};

TEST(GeRasterTextureCache, ChangesBetweenRunsShowInTheNextRun) {
  Raster r;
  for (const CacheCase& c : kCases) {
    SCOPED_TRACE(c.name);
    r.SetUp();
    Scene s{&r, c.format, c.swizzled};
    s.Textures();
    s.Draw(s.tex, s.clut);
    ASSERT_EQ(r.lastResult, GE_RASTER_OK);
    ASSERT_EQ(Shown(kSize - 1, kSize - 1), kRed);
    // the same texture again in a run of its own, as the next frame draws it
    s.Draw(s.tex, s.clut);
    ASSERT_EQ(Shown(kSize - 1, kSize - 1), kRed);
    const uint8_t* texture = s.tex;
    uint32_t* palette = s.clut;
    c.change(s, &texture, &palette);
    s.Draw(texture, palette);
    ASSERT_EQ(r.lastResult, GE_RASTER_OK);
    EXPECT_EQ(Shown(kSize - 1, kSize - 1), c.corner);
    EXPECT_EQ(Shown(kSize / 2, kSize / 2), c.elsewhere);
    EXPECT_EQ(Shown(kSize - 2, kSize - 1), c.elsewhere);
  }
  // a texel rewritten at the start of the level, swizzled: the first texel changes, the second one reads
  // palette entry 0 (transparent black)
  r.SetUp();
  Scene s{&r, GE_TPF_T8, true};
  s.Textures();
  s.Draw(s.tex, s.clut);
  FirstTexel(s, nullptr, nullptr);
  s.Draw(s.tex, s.clut);
  EXPECT_EQ(Shown(0, 0), kGreen);
  EXPECT_EQ(Shown(1, 0), 0u);
  EXPECT_EQ(Shown(2, 0), kRed);
}

}  // namespace
