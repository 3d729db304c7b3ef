// View images: colour conversion and the ordered dither, the cached off-screen image, the background
// builders, probing and decoding into images, animations composed frame by frame against ImageMagick's
// own composition of the same files, stepping on the platform clock, and the size limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BrowserPoolFixture.h"
#include "ImageTestUtil.h"
#include "browser/host/view/ViewImage.h"
#include "common/GoldenPicture.h"
#include "common/JpegFiles.h"
#include "common/TempFiles.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

using image_test::Bytes;
using quj_test::BrowserPool;
using quj_test::BrowserPoolTest;

const std::string kAnimDir = std::string(QUJ_SOURCE_DIR) + "/tests/browser/host/data/anim/";

uint16_t Plain(const uint8_t* rgb) {
  return uint16_t((rgb[0] >> 3) | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10 | 0x8000);
}

// Sets the conversion switch for a test and puts the initial (plain) value back after it.
class ConversionScope {
 public:
  explicit ConversionScope(int value) { img_setNoDither(value); }
  ~ConversionScope() { img_setNoDither(IMG_PLAIN); }
};

// An image given back however the test ends.
struct ImageHolder {
  img_Obj* image;
  ~ImageHolder() { img_free(image); }
};

class ViewImageTest : public BrowserPoolTest {};

TEST_F(ViewImageTest, ConversionPlainAndDithered) {
  struct Case {
    int conversion, x, y, r, g, b;
    uint16_t want;
  } cases[] = {
      {IMG_PLAIN, 0, 0, 255, 0, 0, 0x801F},      {IMG_PLAIN, 5, 3, 128, 128, 128, 0xC210},
      {IMG_PLAIN, 0, 0, 0, 0, 255, 0xFC00},      {IMG_DITHER, 0, 0, 128, 128, 128, 0xB18C},  // matrix 0: -32
      {IMG_DITHER, 1, 0, 128, 128, 128, 0xC210},                                             // matrix 32: +0
      {IMG_DITHER, 9, 8, 128, 128, 128, 0xC210},                                             // positions repeat every 8
      {IMG_DITHER, 0, 7, 250, 10, 0, 0x8CBF},   // matrix 63: +31, red clamped at 255
      {IMG_DITHER, 0, 0, 20, 255, 31, 0x8360},  // -32, red and blue clamped at 0
  };
  for (const Case& c : cases) {
    ConversionScope scope(c.conversion);
    EXPECT_EQ(img_ditherPixel(c.x, c.y, c.r, c.g, c.b), c.want)
        << c.conversion << " at " << c.x << "," << c.y << ": " << c.r << " " << c.g << " " << c.b;
  }
  EXPECT_EQ(img_getNoDither(), IMG_PLAIN);
}

TEST_F(ViewImageTest, DitherMatrixByRecursiveDoubling) {
  const int8_t want[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
                           6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
                           49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
  EXPECT_EQ(std::memcmp(img_ditherMatrix(), want, 64), 0);
  int8_t small[16] = {};
  ASSERT_EQ(img_buildDither(small, 2), 1);
  EXPECT_EQ(std::vector<int8_t>(small, small + 4), std::vector<int8_t>({0, 2, 3, 1}));
  ASSERT_EQ(img_buildDither(small, 4), 1);
  EXPECT_EQ(std::vector<int8_t>(small, small + 4), std::vector<int8_t>({0, 8, 2, 10}));
  for (int size : {0, 1, 3, 6, 16}) EXPECT_EQ(img_buildDither(small, size), 0) << size;
}

// A horizontal grey ramp and three colour ramps, converted plainly (top half) and dithered (bottom
// half), each 15-bit pixel shown at 8 bits per channel.
TEST_F(ViewImageTest, DitheredGradientGolden) {
  constexpr int kW = 256, kBand = 16, kRamps = 4, kH = kBand * kRamps * 2;
  std::vector<uint32_t> out(size_t(kW) * kH);
  for (int half = 0; half < 2; ++half) {
    ConversionScope scope(half == 0 ? IMG_PLAIN : IMG_DITHER);
    for (int y = 0; y < kBand * kRamps; ++y) {
      const int ramp = y / kBand;
      for (int x = 0; x < kW; ++x) {
        const int v = x * 255 / (kW - 1) / 4 + 96;  // a shallow ramp, where 15-bit colour bands show
        const int r = ramp == 0 || ramp == 1 ? v : 40, g = ramp == 0 || ramp == 2 ? v : 40;
        const int b = ramp == 0 || ramp == 3 ? v : 40;
        const int row = half * kBand * kRamps + y;
        const uint16_t p = img_ditherPixel(x, row, r, g, b);
        auto c8 = [](int c5) { return uint32_t(c5 << 3 | c5 >> 2); };
        out[size_t(row) * kW + x] = 0xFF000000 | c8(p & 31) | c8(p >> 5 & 31) << 8 | c8(p >> 10 & 31) << 16;
      }
    }
  }
  quj_test::ExpectGoldenPicture(out.data(), kW, std::string(QUJ_SOURCE_DIR) + "/tests/browser/host/golden/dither.png",
                                "dither", kW, kH);
}

TEST_F(ViewImageTest, CachedImageIsLentToOneBorrower) {
  ASSERT_EQ(img_cacheInit(512, 272), 0);
  img_Obj* lent = img_create(600, 10);  // area 6000 fits the 512 x 272 capacity
  ASSERT_NE(lent, nullptr);
  int w = 0, h = 0;
  EXPECT_EQ(img_getSize(lent, &w, &h), 0);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 10);
  gc_Obj* gc = gc_create(nullptr, lent);
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->areaW, 600);
  gc_Obj* second = gc_create(nullptr, lent);  // the cached context is out: a context of its own
  ASSERT_NE(second, gc);
  EXPECT_EQ(gc_release(second), 0);

  img_Obj* other = img_create(600, 10);  // the cached image is out: an image of its own
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, lent);
  img_release(other);

  EXPECT_EQ(gc_release(gc), 0);
  img_release(lent);
  ImageHolder larger{img_create(512, 273)};  // one row more than the capacity: an image of its own
  ASSERT_NE(larger.image, nullptr);
  EXPECT_NE(larger.image, lent);
  EXPECT_EQ(img_create(1, 1), lent);  // free again after the release
  img_release(lent);
  img_cacheTerm();
}

TEST_F(ViewImageTest, BackgroundBuilders) {
  ImageHolder filled{img_createFilled(0xFF8000, 4, 3, 9, 2)};  // fw > w: whole rows of 4
  ASSERT_NE(filled.image, nullptr);
  EXPECT_EQ(filled.image->pixelKind, IMG_PIXELS_KEYED);
  const uint16_t c = 0x801F | (0x80 >> 3) << 5;
  EXPECT_EQ(std::vector<uint16_t>(filled.image->pixels, filled.image->pixels + 12),
            std::vector<uint16_t>({c, c, c, c, c, c, c, c, 0, 0, 0, 0}));
  for (auto size : {std::vector<int>{0, 3, 1, 1}, {4, 0, 1, 1}, {4, 3, 0, 1}, {4, 3, 1, -1}}) {
    EXPECT_EQ(img_createFilled(0xFFFFFF, size[0], size[1], size[2], size[3]), nullptr);
  }
  ImageHolder checker{img_createChecker(0xFFFFFF, 0x000080)};
  ASSERT_NE(checker.image, nullptr);
  EXPECT_EQ(checker.image->pixelKind, IMG_PIXELS_OPAQUE);
  EXPECT_EQ(std::vector<uint16_t>(checker.image->pixels, checker.image->pixels + 4),
            std::vector<uint16_t>({0x7FFF, 0x4000, 0x4000, 0x7FFF}));

  img_Obj notAnImage{};
  int w = 7, h = 7;
  EXPECT_EQ(img_getSize(&notAnImage, &w, &h), -1);
  EXPECT_EQ(w + h, 0);
  EXPECT_EQ(img_free(&notAnImage), 0);
}

// ---- Probing and decoding

Bytes Fixture(const std::string& name) { return quj_test::ReadFile(kAnimDir + name); }

// ImageMagick's composition of every frame as 15-bit pixels (transparent = 0), frame after frame.
std::vector<std::vector<uint16_t>> Reference(const std::string& name, int w, int h) {
  image_test::Reference ref = image_test::LibpngDecode(Fixture(name + ".ref.png"));
  EXPECT_TRUE(ref.ok);
  EXPECT_EQ(int(ref.width), w);
  std::vector<std::vector<uint16_t>> frames(ref.height / h, std::vector<uint16_t>(size_t(w) * h));
  for (size_t k = 0; k < frames.size(); ++k) {
    for (size_t i = 0; i < frames[k].size(); ++i) {
      const uint8_t* px = ref.rgba.data() + (k * w * h + i) * 4;
      frames[k][i] = px[3] == 0 ? 0 : Plain(px);
    }
  }
  return frames;
}

std::vector<uint16_t> PixelsOf(const img_Obj* image) {
  return std::vector<uint16_t>(image->pixels, image->pixels + size_t(image->width) * image->height);
}

TEST_F(ViewImageTest, ProbeTellsTheKindAndTheGifSizes) {
  const Bytes png = image_test::PngBuilder().Header(3, 2, 8, 2).Data(Bytes(2 * 10, 0)).End().bytes();
  const Bytes jpeg = jpeg_test::Encode(jpeg_test::TestPicture(8, 8, 3), 8, 8, {});
  struct Case {
    const char* what;
    Bytes data;
    int result, w, h, frames;
  } cases[] = {
      {"animated GIF", Fixture("anim_keep.gif"), IMG_TYPE_GIF_ANIMATED, 16, 12, 3},
      {"still GIF", Fixture("still.gif"), IMG_TYPE_GIF, 5, 3, 1},
      {"GIF header cut short", {'G', 'I', 'F', '8', '9', 'a', 16, 0}, IMG_TYPE_NONE, 32, 32, 0},
      {"PNG (sizes untouched)", png, IMG_TYPE_PNG, -5, -5, -5},
      {"JPEG (sizes untouched)", jpeg, IMG_TYPE_JPEG, -5, -5, -5},
      {"BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, IMG_TYPE_NONE, -5, -5, -5},
  };
  for (const Case& c : cases) {
    int w = -5, h = -5, frames = -5;
    EXPECT_EQ(img_probe(c.data.data(), int(c.data.size()), &w, &h, &frames), c.result) << c.what;
    EXPECT_EQ(std::vector<int>({w, h, frames}), std::vector<int>({c.w, c.h, c.frames})) << c.what;
  }
}

TEST_F(ViewImageTest, PngTransparencyIsAllOrNothing) {
  // RGBA: opaque, alpha 0, half transparent; then RGB without alpha.
  const Bytes rgba = image_test::PngBuilder()
                         .Header(3, 1, 8, 6)
                         .Data({0, 255, 0, 0, 255, 10, 20, 30, 0, 0, 0, 255, 128})
                         .End()
                         .bytes();
  ImageHolder keyed{img_decode(rgba.data(), int(rgba.size()), IMG_TYPE_PNG)};
  ASSERT_NE(keyed.image, nullptr);
  EXPECT_EQ(keyed.image->pixelKind, IMG_PIXELS_KEYED);
  EXPECT_EQ(PixelsOf(keyed.image), std::vector<uint16_t>({0x801F, 0, 0xFC00}));

  const Bytes rgb = image_test::PngBuilder().Header(2, 1, 8, 2).Data({0, 0, 0, 0, 128, 128, 128}).End().bytes();
  ImageHolder opaque{img_decode(rgb.data(), int(rgb.size()), IMG_TYPE_PNG)};
  ASSERT_NE(opaque.image, nullptr);
  EXPECT_EQ(opaque.image->pixelKind, IMG_PIXELS_OPAQUE);
  EXPECT_EQ(PixelsOf(opaque.image), std::vector<uint16_t>({0x8000, 0xC210}));

  // Damage, a wrong type code, and no data give no image.
  Bytes cut(rgb.begin(), rgb.begin() + 20);
  EXPECT_EQ(img_decode(cut.data(), int(cut.size()), IMG_TYPE_PNG), nullptr);
  EXPECT_EQ(img_decode(rgb.data(), int(rgb.size()), IMG_TYPE_JPEG), nullptr);
  EXPECT_EQ(img_decode(rgb.data(), int(rgb.size()), IMG_TYPE_GIF_ANIMATED), nullptr);
  EXPECT_EQ(img_decode(nullptr, 10, IMG_TYPE_PNG), nullptr);
}

// An odd width whose MCU rows are wider than the picture: every row of the image comes from its own
// row of the decoder's buffer.
TEST_F(ViewImageTest, JpegRowsComeFromTheDecodersRows) {
  const int w = 17, h = 9;
  const Bytes file = jpeg_test::Encode(jpeg_test::TestPicture(w, h, 3), w, h, {});
  ImageHolder image{img_decode(file.data(), int(file.size()), IMG_TYPE_JPEG)};
  ASSERT_NE(image.image, nullptr);
  ASSERT_EQ(image.image->width, w);
  ASSERT_EQ(image.image->height, h);
  EXPECT_EQ(image.image->pixelKind, IMG_PIXELS_OPAQUE);
  int lw = 0, lh = 0;
  const Bytes ref = jpeg_test::LibjpegDecode(file, &lw, &lh);
  int far = 0;
  for (int i = 0; i < w * h; ++i) {
    const uint16_t p = image.image->pixels[i];
    for (int c = 0; c < 3; ++c) far += std::abs(int(p >> (5 * c) & 31) - (ref[i * 3 + c] >> 3)) > 1;
  }
  EXPECT_EQ(far, 0);
}

// ---- Animations

struct AnimCase {
  const char* name;
  int frames, loopCount;
  std::vector<int> delays;
  int clearedFrame;  // the frame disposed to the background, or -1
};

const AnimCase kAnimations[] = {
    {"anim_keep", 3, 0, {10, 20, 30}, -1},  // played once: no looping extension
    {"anim_background", 3, ANM_LOOP_FOREVER, {10, 20, 30}, 1},
    {"anim_previous", 3, 1, {10, 20, 30}, -1},  // played twice
    {"anim_offset", 2, ANM_LOOP_FOREVER, {10, 10}, -1},
};

TEST_F(ViewImageTest, FramesComposedAsImageMagickComposesThem) {
  for (const AnimCase& c : kAnimations) {
    SCOPED_TRACE(c.name);
    const Bytes file = Fixture(std::string(c.name) + ".gif");
    anm_Obj* a = anm_decode(file.data(), int(file.size()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frameCount, c.frames);
    EXPECT_EQ(a->loopCount, c.loopCount);
    std::vector<std::vector<uint16_t>> want = Reference(c.name, 16, 12);
    ASSERT_EQ(int(want.size()), c.frames);
    if (c.clearedFrame >= 1) {
      // ImageMagick clears the disposed frame's whole rectangle; here only the pixels it painted go,
      // and where it was transparent the picture from before it stays.
      const int k = c.clearedFrame;
      for (size_t i = 0; i < want[k + 1].size(); ++i) {
        if (want[k + 1][i] == 0 && want[k][i] == want[k - 1][i]) want[k + 1][i] = want[k - 1][i];
      }
    }
    int k = 0;
    for (anm_Frame* f = a->frames; f; f = f->next, ++k) {
      ASSERT_LT(k, c.frames);
      EXPECT_EQ(std::vector<int>({f->x, f->y, f->width, f->height, f->delay}),
                std::vector<int>({0, 0, 16, 12, c.delays[k]}));
      EXPECT_EQ(f->image->pixelKind, IMG_PIXELS_KEYED);
      EXPECT_EQ(PixelsOf(f->image), want[k]) << "frame " << k;
    }
    EXPECT_EQ(k, c.frames);
    anm_free(a);
  }
}

TEST_F(ViewImageTest, StillGifPlacesAFirstFrameSmallerThanTheScreen) {
  const Bytes file = Fixture("anim_offset.gif");
  ImageHolder image{img_decode(file.data(), int(file.size()), IMG_TYPE_GIF)};
  ASSERT_NE(image.image, nullptr);
  EXPECT_EQ(image.image->pixelKind, IMG_PIXELS_KEYED);
  EXPECT_EQ(PixelsOf(image.image), Reference("anim_offset", 16, 12)[0]);

  // Dithered, a still picture takes its positions from the image and an animation frame from the
  // frame's own rectangle: the sprite's green at screen (6, 5) is its pixel (1, 1).
  {
    ConversionScope scope(IMG_DITHER);
    ImageHolder dithered{img_decode(file.data(), int(file.size()), IMG_TYPE_GIF)};
    anm_Obj* a = anm_decode(file.data(), int(file.size()));
    ASSERT_NE(dithered.image, nullptr);
    ASSERT_NE(a, nullptr);
    const size_t at = 5 * 16 + 6;
    EXPECT_EQ(dithered.image->pixels[at], img_ditherPixel(6, 5, 0x20, 0xC0, 0x40));
    EXPECT_EQ(a->frames->image->pixels[at], img_ditherPixel(1, 1, 0x20, 0xC0, 0x40));
    EXPECT_NE(img_ditherPixel(6, 5, 0x20, 0xC0, 0x40), img_ditherPixel(1, 1, 0x20, 0xC0, 0x40));
    anm_free(a);
  }

  const Bytes still = Fixture("still.gif");
  ImageHolder full{img_decode(still.data(), int(still.size()), IMG_TYPE_GIF)};
  ASSERT_NE(full.image, nullptr);
  EXPECT_EQ(full.image->pixelKind, IMG_PIXELS_OPAQUE);
  EXPECT_EQ(PixelsOf(full.image), std::vector<uint16_t>(15, Plain((const uint8_t[]){0x20, 0xC0, 0x40})));
}

// Frames shown as a renderer shows them: each for its delay on the platform clock (virtual here),
// the loops played, then the last frame held.
TEST_F(ViewImageTest, PlaybackOnThePlatformClock) {
  const Bytes file = Fixture("anim_previous.gif");  // three frames, 10, 20 and 30 hundredths, played twice
  anm_Obj* a = anm_decode(file.data(), int(file.size()));
  ASSERT_NE(a, nullptr);
  int x, y, w, h, delay;
  anm_getFrameInfo(a, &x, &y, &w, &h, &delay);  // before any step: the first frame
  EXPECT_EQ(std::vector<int>({x, y, w, h, delay}), std::vector<int>({0, 0, 16, 12, 10}));
  std::vector<img_Obj*> images;
  for (anm_Frame* f = a->frames; f; f = f->next) images.push_back(f->image);

  const int64_t start = PlatformClockNowUs();
  std::vector<std::pair<int64_t, int>> shown;  // (milliseconds, frame)
  for (int step = 0; step < 10; ++step) {
    img_Obj* image = anm_nextFrame(a, ANM_STEP);
    shown.emplace_back((PlatformClockNowUs() - start) / 1000,
                       int(std::find(images.begin(), images.end(), image) - images.begin()));
    anm_getFrameInfo(a, &x, &y, &w, &h, &delay);
    if (delay == ANM_DELAY_HOLD) break;
    sceKernelDelayThread(SceUInt(delay) * 10000);
  }
  const std::vector<std::pair<int64_t, int>> want = {{0, 0}, {100, 1}, {300, 2}, {600, 0}, {700, 1}, {900, 2}};
  EXPECT_EQ(shown, want);
  EXPECT_EQ(anm_nextFrame(a, ANM_STEP), images[2]);  // held

  EXPECT_EQ(anm_nextFrame(a, ANM_REWIND), nullptr);
  EXPECT_EQ(anm_nextFrame(a, ANM_STEP), images[0]);
  anm_free(a);

  // A loop count of 0 plays the frames once and then holds the last one.
  const Bytes once = Fixture("anim_keep.gif");
  a = anm_decode(once.data(), int(once.size()));
  ASSERT_NE(a, nullptr);
  std::vector<int> delays;
  for (int i = 0; i < 4; ++i) {
    anm_nextFrame(a, ANM_STEP);
    anm_getFrameInfo(a, &x, &y, &w, &h, &delay);
    delays.push_back(delay);
  }
  EXPECT_EQ(delays, std::vector<int>({10, 20, ANM_DELAY_HOLD, ANM_DELAY_HOLD}));
  EXPECT_EQ(a->current, a->frames->next->next);
  anm_free(a);

  const Bytes forever = Fixture("anim_offset.gif");
  a = anm_decode(forever.data(), int(forever.size()));
  ASSERT_NE(a, nullptr);
  std::vector<img_Obj*> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(anm_nextFrame(a, ANM_STEP));
  EXPECT_EQ(seen, std::vector<img_Obj*>({a->frames->image, a->frames->next->image, a->frames->image,
                                         a->frames->next->image, a->frames->image}));
  anm_getFrameInfo(a, &x, &y, &w, &h, &delay);
  EXPECT_EQ(delay, 10);
  anm_free(a);

  EXPECT_EQ(anm_decode(file.data(), 1), nullptr);
  EXPECT_EQ(anm_nextFrame(nullptr, ANM_STEP), nullptr);
  anm_getFrameInfo(nullptr, &x, &y, &w, &h, &delay);
  EXPECT_EQ(std::vector<int>({x, y, w, h, delay}), std::vector<int>({0, 0, 0, 0, 0}));
}

// ---- Size limits

// A GIF of one-pixel LZW streams: each frame (x, y, w, h) carries the codes clear, 0, end only, so a
// frame of any size costs eleven bytes of file.
Bytes TinyFramesGif(int sw, int sh, const std::vector<std::vector<int>>& frames) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  auto le = [&f](int v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  le(sw);
  le(sh);
  f.insert(f.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  for (const std::vector<int>& r : frames) {
    f.push_back(0x2C);
    for (int v : r) le(v);
    f.insert(f.end(), {0, 2, 2, 0x44, 0x01, 0});
  }
  f.push_back(0x3B);
  return f;
}

// The dimensions in a JPEG's frame header changed: the data is that of a small picture.
Bytes JpegClaiming(int w, int h) {
  Bytes file = jpeg_test::Encode(jpeg_test::TestPicture(16, 16, 1), 16, 16, jpeg_test::EncodeOptions{.grey = true});
  for (size_t i = 0; i + 8 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = uint8_t(h >> 8), file[i + 6] = uint8_t(h);
      file[i + 7] = uint8_t(w >> 8), file[i + 8] = uint8_t(w);
      break;
    }
  }
  return file;
}

Bytes GreyPng(int w, int h) {
  return image_test::PngBuilder()
      .Header(uint32_t(w), uint32_t(h), 8, 0)
      .Data(Bytes(size_t(w + 1) * h, 0))
      .End()
      .bytes();
}

// A pool big enough that every bomb below would decode if its size were not refused first.
class ViewImageLimitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pool_.ok()); }
  int Peak() const { return pool_.pool()->peak; }
  BrowserPool pool_{48u << 20};
};

TEST_F(ViewImageLimitTest, PictureBombsAreRefusedBeforeTheirPixelsAreAllocated) {
  constexpr int kSmall = 1 << 20;  // decoder contexts and tables stay far below this
  struct Case {
    const char* what;
    Bytes data;
    bool animation;
    int type;
  } cases[] = {
      {"PNG 2100 x 2100", GreyPng(2100, 2100), false, IMG_TYPE_PNG},
      {"PNG 9000 x 1", GreyPng(9000, 1), false, IMG_TYPE_PNG},
      {"PNG 60000 x 60000 (header only)", image_test::PngBuilder().Header(60000, 60000, 8, 6).End().bytes(), false,
       IMG_TYPE_PNG},
      {"JPEG claiming 2100 x 2100", JpegClaiming(2100, 2100), false, IMG_TYPE_JPEG},
      {"GIF screen 2100 x 2100", TinyFramesGif(2100, 2100, {{0, 0, 1, 1}}), false, IMG_TYPE_GIF},
      {"GIF frame 3000 x 3000 on a small screen", TinyFramesGif(16, 16, {{0, 0, 3000, 3000}}), false, IMG_TYPE_GIF},
      {"GIF animation of 9 frames on 1024 x 1024",
       TinyFramesGif(1024, 1024, std::vector<std::vector<int>>(9, {0, 0, 1, 1})), true, 0},
  };
  for (const Case& c : cases) {
    const int before = Peak();
    if (c.animation) {
      EXPECT_EQ(anm_decode(c.data.data(), int(c.data.size())), nullptr) << c.what;
    } else {
      EXPECT_EQ(img_decode(c.data.data(), int(c.data.size()), c.type), nullptr) << c.what;
    }
    EXPECT_LT(Peak() - before, kSmall) << c.what;
  }
  // At the limits pictures still decode: the pool would have held the bombs too.
  const Bytes edge = GreyPng(2048, 2048);
  ImageHolder largest{img_decode(edge.data(), int(edge.size()), IMG_TYPE_PNG)};
  EXPECT_NE(largest.image, nullptr);
  const Bytes eight = TinyFramesGif(1024, 1024, std::vector<std::vector<int>>(8, {0, 0, 1, 1}));
  anm_Obj* a = anm_decode(eight.data(), int(eight.size()));
  EXPECT_NE(a, nullptr);
  anm_free(a);
}

}  // namespace
