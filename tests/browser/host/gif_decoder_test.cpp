// GIF decoder: files written by giflib from known index rasters (plain and interlaced, global and
// local tables, every disposal, transparency, loops), hand-made LZW streams, damage and truncation.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestUtil.h"
#include "browser/host/image/gifDecoder.h"
#include "browser/host/image/imgdec.h"

namespace {

using Bytes = std::vector<uint8_t>;

using image_test::FramePlan;
using image_test::GifPlan;
using image_test::Palette;
using image_test::Raster;
using image_test::WriteGif;

struct Decoded {
  int info = 0, decode = 0;
  gif_Info header{};
  gif_Info all{};
  struct Frame {
    gif_Frame f;
    Bytes pixels;
  };
  std::vector<Frame> frames;
};

Decoded Decode(const Bytes& file) {
  Decoded r;
  gif_Decoder* d = nullptr;
  EXPECT_EQ(gif_create(&d), 1);
  EXPECT_EQ(gif_setData(d, file.data(), static_cast<int>(file.size())), 1);
  r.info = gif_getInfo(d, &r.header);
  if (r.info == 1) {
    r.decode = gif_decode(d, &r.all);
    for (gif_Frame* f = r.all.frame; f; f = f->next) {
      Decoded::Frame fr{*f, {}};
      if (f->pixels) fr.pixels.assign(f->pixels, f->pixels + static_cast<size_t>(f->width) * f->height * 3);
      fr.f.next = nullptr;
      r.frames.push_back(fr);
    }
  }
  EXPECT_EQ(gif_destroy(d), 1);
  return r;
}

// The colours a frame must show: its table's colours, the key colour at the transparent index.
Bytes Expected(const GifPlan& s, const FramePlan& f, const gif_Frame& got) {
  const std::vector<GifColorType>& table = f.local.empty() ? s.global : f.local;
  Bytes px;
  for (uint8_t i : f.indices) {
    if (got.transparent && i == f.transparentIndex) {
      px.insert(px.end(), {got.keyR, got.keyG, got.keyB});
    } else {
      px.insert(px.end(), {table[i].Red, table[i].Green, table[i].Blue});
    }
  }
  return px;
}

class GifDecoderTest : public ::testing::Test {
 protected:
  image_test::PoolScope pool_;
};

TEST_F(GifDecoderTest, FramesMatchTheirRasters) {
  GifPlan still{37, 23, Palette(16, 1), -1, {}};
  still.frames.push_back({0, 0, 37, 23, false, {}, false, 0, 0, -1, Raster(37, 23, 16, 0)});
  GifPlan interlaced = still;
  interlaced.frames[0].interlace = true;
  GifPlan tall{3, 61, Palette(4, 2), -1, {}};
  tall.frames.push_back({0, 0, 3, 61, true, {}, false, 0, 0, -1, Raster(3, 61, 4, 5)});
  GifPlan one{5, 1, Palette(2, 3), -1, {}};
  one.frames.push_back({0, 0, 5, 1, true, {}, false, 0, 0, -1, Raster(5, 1, 2, 1)});
  // An animation: local tables, every disposal, delays, transparency, frames placed inside the screen.
  GifPlan anim{40, 30, Palette(256, 4), 0, {}};
  for (int k = 0; k < 8; k++) {
    FramePlan f{k, 2 * k, 20 + k, 10 + k, k % 3 == 1, {}, true, k, 10 * k, k % 2 ? 3 : -1, {}};
    if (k % 2 == 0) f.local = Palette(k == 0 ? 2 : 8 << (k / 4), 9 + k);
    int colours = f.local.empty() ? 256 : static_cast<int>(f.local.size());
    f.indices = Raster(f.w, f.h, colours, k);
    anim.frames.push_back(f);
  }
  GifPlan big{300, 200, Palette(256, 7), 5, {}};
  big.frames.push_back({0, 0, 300, 200, false, {}, false, 0, 0, -1, Raster(300, 200, 256, 3)});

  struct Case {
    const char* what;
    GifPlan plan;
    int loop;
  };
  const Case cases[] = {{"still", still, 0},
                        {"interlaced", interlaced, 0},
                        {"interlaced, 61 rows", tall, 0},
                        {"interlaced, one row", one, 0},
                        {"animation loops for ever", anim, -1},
                        {"large, loops 5 times", big, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = WriteGif(c.plan);
    ASSERT_EQ(imgdec_sniff(file.data(), static_cast<int>(file.size())), IMGDEC_GIF);
    Decoded got = Decode(file);
    ASSERT_EQ(got.info, 1);
    EXPECT_EQ(got.header.frameCount, static_cast<int>(c.plan.frames.size()));
    EXPECT_EQ(got.header.width, c.plan.w);
    ASSERT_EQ(got.decode, 1);
    EXPECT_EQ(got.all.loopCount, c.loop);
    ASSERT_EQ(got.frames.size(), c.plan.frames.size());
    for (size_t k = 0; k < got.frames.size(); k++) {
      SCOPED_TRACE(k);
      const FramePlan& want = c.plan.frames[k];
      const gif_Frame& f = got.frames[k].f;
      EXPECT_EQ(f.x, want.x);
      EXPECT_EQ(f.y, want.y);
      EXPECT_EQ(f.disposal, want.gce ? want.disposal : 0);
      EXPECT_EQ(f.delay, want.gce ? want.delay : 0);
      EXPECT_EQ(f.transparent, want.transparentIndex >= 0 ? 1 : 0);
      EXPECT_EQ(f.localFlag, want.local.empty() ? 0 : 1);
      EXPECT_EQ(got.frames[k].pixels, Expected(c.plan, want, f));
      if (f.transparent) {  // the key differs from every colour of the table in its top 5 bits
        const std::vector<GifColorType>& t = want.local.empty() ? c.plan.global : want.local;
        for (size_t i = 0; i < t.size(); i++) {
          if (static_cast<int>(i) == want.transparentIndex) continue;
          bool same = (t[i].Red & 0xF8) == (f.keyR & 0xF8) && (t[i].Green & 0xF8) == (f.keyG & 0xF8) &&
                      (t[i].Blue & 0xF8) == (f.keyB & 0xF8);
          EXPECT_FALSE(same) << i;
        }
      }
    }
  }
}

TEST_F(GifDecoderTest, KeyColoursAndGraphicControlThatCarriesOver) {
  GifPlan s{4, 1, {{8, 8, 8}, {1, 2, 3}}, -1, {}};
  s.frames.push_back({0, 0, 4, 1, false, {}, true, 1, 7, 1, {0, 1, 0, 1}});
  s.frames.push_back({0, 0, 4, 1, false, {}, false, 0, 0, -1, {1, 1, 0, 0}});  // no control of its own
  GifPlan plain{2, 1, {{0, 0, 0}, {255, 255, 255}}, -1, {}};
  plain.frames.push_back({0, 0, 2, 1, false, {}, true, 0, 0, 0, {0, 1}});
  Decoded a = Decode(WriteGif(s));
  ASSERT_EQ(a.decode, 1);
  ASSERT_EQ(a.frames.size(), 2u);
  for (const auto& f : a.frames) {
    EXPECT_EQ(f.f.transparent, 1);
    EXPECT_EQ(f.f.delay, 7);
    EXPECT_EQ(Bytes({f.f.keyR, f.f.keyG, f.f.keyB}), Bytes({17, 9, 9}));  // (9, 9, 9) collides with (8, 8, 8)
  }
  EXPECT_EQ(a.frames[1].pixels, Bytes({17, 9, 9, 17, 9, 9, 8, 8, 8, 8, 8, 8}));  // global entry restored
  Decoded b = Decode(WriteGif(plain));
  ASSERT_EQ(b.decode, 1);
  EXPECT_EQ(Bytes({b.frames[0].f.keyR, b.frames[0].f.keyG, b.frames[0].f.keyB}), Bytes({9, 9, 9}));
}

// A hand-made GIF around an LZW code stream (codes of minCode + 1 bits growing as the decoder's
// table grows), optionally without the leading clear code.
Bytes HandMade(int w, int h, const std::vector<int>& pixels, bool leadingClear, int minCode = 2) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0, 0x81, 0, 0};
  for (int i = 0; i < 4; i++) f.insert(f.end(), {static_cast<uint8_t>(i * 60), static_cast<uint8_t>(i * 60), 0});
  f.insert(f.end(), {0x2C, 0, 0, 0, 0, static_cast<uint8_t>(w), 0, static_cast<uint8_t>(h), 0, 0,
                     static_cast<uint8_t>(minCode)});
  // Literal codes only; the decoder adds an entry after each code but the first.
  Bytes data;
  uint32_t buf = 0;
  int bits = 0, width = minCode + 1, next = (1 << minCode) + 2;
  auto put = [&](int code) {
    buf |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      data.push_back(static_cast<uint8_t>(buf));
      buf >>= 8;
      bits -= 8;
    }
  };
  if (leadingClear) put(1 << minCode);
  // Without the clear, the decoder takes the first code as one and adds no entry for the next.
  const size_t firstAdd = leadingClear ? 1 : 2;
  for (size_t i = 0; i < pixels.size(); i++) {
    put(pixels[i]);
    if (i >= firstAdd && next < 4096) {
      next++;
      if (next > (1 << width) - 1 && width < 12) width++;
    }
  }
  put((1 << minCode) + 1);
  if (bits) data.push_back(static_cast<uint8_t>(buf));
  for (size_t i = 0; i < data.size(); i += 255) {
    size_t n = std::min<size_t>(255, data.size() - i);
    f.push_back(static_cast<uint8_t>(n));
    f.insert(f.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  f.push_back(0);
  f.push_back(0x3B);
  return f;
}

TEST_F(GifDecoderTest, HandMadeStreams) {
  // With a leading clear every literal lands in its pixel.
  std::vector<int> px = {1, 2, 3, 0, 1, 2};
  Decoded a = Decode(HandMade(3, 2, px, true));
  ASSERT_EQ(a.decode, 1);
  EXPECT_EQ(a.frames[0].pixels, Bytes({60, 60, 0, 120, 120, 0, 180, 180, 0, 0, 0, 0, 60, 60, 0, 120, 120, 0}));
  // Without it the first code is taken as a clear code and lost: the picture moves by one pixel.
  std::vector<int> shifted = {1, 2, 3, 0, 1, 2, 3};
  Decoded b = Decode(HandMade(3, 2, shifted, false));
  ASSERT_EQ(b.decode, 1);
  EXPECT_EQ(b.frames[0].pixels, Bytes({120, 120, 0, 180, 180, 0, 0, 0, 0, 60, 60, 0, 120, 120, 0, 180, 180, 0}));
}

TEST_F(GifDecoderTest, DamagedAndRefusedFiles) {
  GifPlan s{60, 60, Palette(16, 1), -1, {}};
  s.frames.push_back({0, 0, 60, 60, false, {}, false, 0, 0, -1, Raster(60, 60, 16, 2)});
  s.frames.push_back({0, 0, 60, 60, false, {}, false, 0, 0, -1, Raster(60, 60, 16, 3)});
  Bytes good = WriteGif(s);
  size_t firstImage = 13 + 48;  // header, screen, 16-entry table
  ASSERT_EQ(good[firstImage], 0x2C);
  size_t minCodeAt = firstImage + 10;

  Bytes noImage(good.begin(), good.begin() + static_cast<long>(firstImage));
  noImage.push_back(0x3B);
  Bytes wideCodes = good;
  wideCodes[minCodeAt] = 12;  // 13-bit codes would index past the tables
  Bytes zeroWidth = good;
  zeroWidth[firstImage + 5] = 0;
  Bytes earlyTerminator = good;
  earlyTerminator[minCodeAt + 1] = 2;  // a 2-byte sub-block, then a terminator long before the end code
  earlyTerminator[minCodeAt + 4] = 0;
  Bytes huge = good;
  huge[firstImage + 5] = huge[firstImage + 6] = huge[firstImage + 7] = huge[firstImage + 8] = 0xFF;
  Bytes badControl = good;
  {
    Bytes gce = {0x21, 0xF9, 4, 1, 0, 0, 0, 5};  // no terminator
    badControl.insert(badControl.begin() + static_cast<long>(firstImage), gce.begin(), gce.end());
  }
  struct Case {
    const char* what;
    Bytes file;
    int info, decode;
  };
  const Case cases[] = {
      {"no image", noImage, -1, 0},
      {"minimum code size 12", wideCodes, -1, 0},
      {"width 0", zeroWidth, 1, -1},
      {"terminator inside the data", earlyTerminator, 1, -1},
      {"65535 x 65535 is refused before allocating", huge, 1, -2},
      {"graphic control without terminator", badControl, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded got = Decode(c.file);
    EXPECT_EQ(got.info, c.info);
    EXPECT_EQ(got.decode, c.decode);
  }
  // Cut files: a picture of what arrived, never a crash; a cut in the first image's data keeps the
  // top rows of its whole sub-blocks and leaves the rest white, and fails before the first one is whole.
  Decoded whole = Decode(good);
  ASSERT_EQ(whole.decode, 1);
  ASSERT_EQ(good[minCodeAt + 1], 255);  // the first image needs more than one sub-block
  size_t firstEnd = minCodeAt + 1;
  while (good[firstEnd]) firstEnd += good[firstEnd] + 1u;
  for (size_t keep = 0; keep < good.size(); keep++) {
    Decoded got = Decode(Bytes(good.begin(), good.begin() + static_cast<long>(keep)));
    if (keep <= minCodeAt || keep > firstEnd) continue;
    ASSERT_EQ(got.decode, keep < minCodeAt + 2 + 255 ? -1 : 1) << keep;
    if (got.decode != 1) continue;
    const Bytes& px = got.frames[0].pixels;
    const Bytes& all = whole.frames[0].pixels;
    for (size_t i = 0; i < px.size(); i++) ASSERT_TRUE(px[i] == all[i] || px[i] == 255) << keep << " " << i;
    if (keep > minCodeAt + 300 && keep < minCodeAt + 400) {  // inside the second sub-block
      EXPECT_TRUE(std::equal(px.begin(), px.begin() + 60 * 3, all.begin()));
      EXPECT_EQ(px.back(), 255);
    }
  }
  uint32_t seed = 3;
  for (int i = 0; i < 300; i++) {
    Bytes bad = good;
    seed = seed * 1103515245 + 12345;
    bad[6 + (seed >> 8) % (bad.size() - 6)] = static_cast<uint8_t>(seed >> 20);
    Decode(bad);
  }
}

// Band decoding of the first frame: n rows at a time, each band into a fresh buffer.
struct Bands {
  int info = 0;
  std::vector<int> results;  // of every call, the last one past the end
  std::vector<int> rows;     // info.rows after each successful call
  Bytes pixels;              // the bands joined
  gif_Frame frame{};         // the frame's header after the last band
};

Bands DecodeBands(const Bytes& file, int n) {
  Bands b;
  gif_Decoder* d = nullptr;
  EXPECT_EQ(gif_create(&d), 1);
  gif_setData(d, file.data(), static_cast<int>(file.size()));
  gif_Info info{};
  b.info = gif_getInfo(d, &info);
  for (int guard = 0; guard < 100000; guard++) {
    int got = gif_decodeRows(d, &info, n);
    b.results.push_back(got);
    if (got <= 0) break;
    b.rows.push_back(info.rows);
    EXPECT_EQ(info.frameCount, 1);
    EXPECT_EQ(info.frame->size, got * info.frame->width * 3);
    b.pixels.insert(b.pixels.end(), info.frame->pixels, info.frame->pixels + info.frame->size);
    b.frame = *info.frame;
  }
  EXPECT_EQ(gif_destroy(d), 1);
  return b;
}

TEST_F(GifDecoderTest, BandsMatchTheFullPicture) {
  GifPlan still{37, 23, Palette(16, 1), -1, {}};
  still.frames.push_back({0, 0, 37, 23, false, {}, false, 0, 0, -1, Raster(37, 23, 16, 0)});
  GifPlan interlaced = still;
  interlaced.frames[0].interlace = true;
  GifPlan tall{3, 61, Palette(4, 2), -1, {}};
  tall.frames.push_back({0, 0, 3, 61, true, {}, false, 0, 0, -1, Raster(3, 61, 4, 5)});
  GifPlan one{5, 1, Palette(2, 3), -1, {}};
  one.frames.push_back({0, 0, 5, 1, true, {}, false, 0, 0, -1, Raster(5, 1, 2, 1)});
  // Long LZW strings that cross the ends of rows and bands.
  GifPlan big{300, 200, Palette(256, 7), -1, {}};
  big.frames.push_back({0, 0, 300, 200, false, {}, false, 0, 0, -1, Raster(300, 200, 256, 3)});
  GifPlan flat{64, 40, Palette(4, 5), -1, {}};
  flat.frames.push_back({0, 0, 64, 40, false, {}, false, 0, 0, -1, std::vector<uint8_t>(64 * 40, 2)});
  // A local table, a transparent index that takes the key colour, and a second frame.
  GifPlan local{20, 12, Palette(8, 1), -1, {}};
  local.frames.push_back({2, 3, 18, 9, true, Palette(8, 6), true, 1, 4, 3, Raster(18, 9, 8, 2)});
  local.frames.push_back({0, 0, 20, 12, false, {}, false, 0, 0, -1, Raster(20, 12, 8, 4)});

  struct Case {
    const char* what;
    GifPlan plan;
  };
  const Case cases[] = {
      {"plain", still},          {"interlaced", interlaced}, {"interlaced, 61 rows", tall},     {"one row", one},
      {"plain, 300 x 200", big}, {"one colour", flat},       {"local table, key colour", local}};
  for (const Case& c : cases) {
    const Bytes file = WriteGif(c.plan);
    const FramePlan& want = c.plan.frames[0];
    for (int n : {1, 3, 7, 8, 13, 1000}) {
      SCOPED_TRACE(testing::Message() << c.what << ", bands of " << n);
      Bands b = DecodeBands(file, n);
      ASSERT_EQ(b.info, 1);
      std::vector<int> results, rows;
      for (int done = 0; done < want.h; done += std::min(n, want.h - done)) {
        results.push_back(std::min(n, want.h - done));
        rows.push_back(done + results.back());
      }
      results.push_back(-1);  // nothing left
      EXPECT_EQ(b.results, results);
      EXPECT_EQ(b.rows, rows);
      EXPECT_EQ(b.pixels, Expected(c.plan, want, b.frame));
    }
  }
}

// A hand-made picture whose table holds two colours, with a pixel of index 3.
Bytes IndexOutsideTheTable() {
  Bytes f = HandMade(2, 2, {0, 1, 3, 1}, true);
  f[10] = 0x80;  // a global table of two entries
  f.erase(f.begin() + 13 + 6, f.begin() + 13 + 12);
  return f;
}

TEST_F(GifDecoderTest, BandDecodingRefusesDamageAndStrayCalls) {
  GifPlan s{60, 60, Palette(16, 1), -1, {}};
  s.frames.push_back({0, 0, 60, 60, false, {}, false, 0, 0, -1, Raster(60, 60, 16, 2)});
  const Bytes good = WriteGif(s);
  const size_t minCodeAt = 13 + 48 + 10;
  Bytes earlyTerminator = good;
  earlyTerminator[minCodeAt + 1] = 2;  // a 2-byte sub-block, then a terminator
  earlyTerminator[minCodeAt + 4] = 0;
  Bytes wideCodes = good;
  wideCodes[minCodeAt] = 12;
  const Bytes cut(good.begin(), good.begin() + static_cast<long>(minCodeAt + 400));
  GifPlan il = s;
  il.frames[0].interlace = true;
  const Bytes interlaced = WriteGif(il);
  const Bytes interlacedCut(interlaced.begin(), interlaced.begin() + static_cast<long>(minCodeAt + 400));

  struct Case {
    const char* what;
    Bytes file;
    int n;
    std::vector<int> results;  // of successive calls
    int decode;                // of gif_decode on the same file
  };
  const Case cases[] = {
      {"a colour index outside the table", IndexOutsideTheTable(), 2, {-1}, 1},
      {"a terminator inside the data", earlyTerminator, 10, {-1}, -1},
      {"interlaced data cut: the first band needs every pass", interlacedCut, 4, {-1}, 1},
      {"no rows asked", good, 0, {-1}, 1},
      {"a negative count", good, -5, {-1}, 1},
      {"a code size the tables cannot hold", wideCodes, 5, {-1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bands b = DecodeBands(c.file, c.n);
    EXPECT_EQ(b.results, c.results);
    EXPECT_EQ(Decode(c.file).decode, c.decode);
  }
  // Cut data: the bands before the cut are whole and match the full picture; the band that meets the
  // cut fails, where gif_decode keeps what arrived.
  Bands part = DecodeBands(cut, 4);
  Decoded whole = Decode(good);
  ASSERT_GE(part.results.size(), 2u);
  EXPECT_EQ(part.results.back(), -1);
  EXPECT_LT(part.pixels.size(), whole.frames[0].pixels.size());
  EXPECT_EQ(part.pixels.size(), (part.results.size() - 1) * 4 * 60 * 3);
  EXPECT_TRUE(std::equal(part.pixels.begin(), part.pixels.end(), whole.frames[0].pixels.begin()));
  EXPECT_EQ(Decode(cut).decode, 1);

  // Before the header step there is nothing to decode; gif_decode after bands gets a full buffer again.
  gif_Decoder* d = nullptr;
  ASSERT_EQ(gif_create(&d), 1);
  gif_setData(d, good.data(), static_cast<int>(good.size()));
  gif_Info info{};
  EXPECT_EQ(gif_decodeRows(d, &info, 5), -1);
  ASSERT_EQ(gif_getInfo(d, &info), 1);
  EXPECT_EQ(gif_decodeRows(d, &info, 5), 5);
  gif_decode(d, &info);
  ASSERT_NE(info.frame, nullptr);
  EXPECT_EQ(info.frame->size, 60 * 60 * 3);
  EXPECT_EQ(gif_reset(d), 1);
  EXPECT_EQ(gif_decodeRows(d, &info, 5), -1);
  EXPECT_EQ(gif_destroy(d), 1);
}

TEST_F(GifDecoderTest, LoopCountsAndCompleteness) {
  for (int loop : {0, 1, 5, 65535}) {
    GifPlan s{2, 2, Palette(2, 1), loop, {}};
    s.frames.push_back({0, 0, 2, 2, false, {}, false, 0, 0, -1, {0, 1, 1, 0}});
    Bytes file = WriteGif(s);
    Decoded got = Decode(file);
    EXPECT_EQ(got.all.loopCount, loop == 0 ? -1 : loop);
    EXPECT_EQ(gif_isComplete(file.data(), static_cast<int>(file.size())), 1);
    EXPECT_EQ(gif_isComplete(file.data(), static_cast<int>(file.size()) - 1), -1);
  }
}

}  // namespace
