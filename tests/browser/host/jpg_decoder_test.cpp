// JPEG decoder: baseline sampling forms against libjpeg-turbo within a measured tolerance, progressive
// files identical to the baseline of the same coefficients, refused forms, damage and truncation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ImageTestUtil.h"
#include "browser/host/image/jpgDecoder.h"
#include "browser/host/image/jpgDecoderInternal.h"
#include "common/JpegFiles.h"

using jpeg_test::Bytes;
using jpeg_test::EncodeOptions;

namespace {

struct Decoded {
  int info = 0, decode = 0;
  jpg_Info header{};
  Bytes rgb;  // width x height x 3
};

Decoded Decode(const Bytes& file) {
  Decoded r;
  jpg_Decoder* d = nullptr;
  EXPECT_EQ(jpg_create(&d), 1);
  EXPECT_EQ(jpg_setData(d, file.data(), static_cast<int>(file.size())), 1);
  r.info = jpg_getInfo(d, &r.header);
  if (r.info == 0xDA) {
    jpg_Info info = r.header;
    r.decode = jpg_decode(d, &info);
    if (r.decode == 1) {
      EXPECT_GE(info.rowsDone, info.height);
      r.rgb.assign(info.rgb, info.rgb + static_cast<size_t>(info.width) * info.height * 3);
    }
  }
  EXPECT_EQ(jpg_destroy(d), 1);
  return r;
}

class JpgDecoderTest : public ::testing::Test {
 protected:
  image_test::PoolScope pool_;
};

struct Difference {
  int maxDiff = 0;
  double psnr = 0;
};

Difference Compare(const Bytes& a, const Bytes& b) {
  Difference d;
  double se = 0;
  for (size_t i = 0; i < a.size(); i++) {
    int e = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    d.maxDiff = std::max(d.maxDiff, e);
    se += e * e;
  }
  double mse = se / static_cast<double>(a.size());
  d.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  return d;
}

// Measured once against libjpeg-turbo (integer transform, no smoothed upsampling): the transforms
// differ only by rounding (a few units); chroma upsampling adds differences at 4:2:x chroma edges.
TEST_F(JpgDecoderTest, BaselineFormsStayCloseToLibjpeg) {
  struct Case {
    const char* what;
    int w, h;
    EncodeOptions o;
    int maxDiff;
    double minPsnr;
  };
  EncodeOptions e444, e422, e420, grey, restart, everyMcu, optimized, exif, odd;
  e422.h0 = 2;
  e420.h0 = e420.v0 = 2;
  grey.grey = true;
  restart.h0 = restart.v0 = 2;
  restart.restart = 3;
  everyMcu.h0 = 2;  // 4:2:2 with a marker after every MCU
  everyMcu.restart = 1;
  optimized.optimize = true;
  exif.jfif = false;
  exif.exif = true;
  odd.h0 = odd.v0 = 2;
  const Case cases[] = {
      {"4:4:4", 64, 48, e444, 6, 40},
      {"4:2:2", 64, 48, e422, 6, 40},
      {"4:2:0", 64, 48, e420, 6, 40},
      {"greyscale", 64, 48, grey, 3, 45},
      {"restart every 3 MCUs", 97, 41, restart, 6, 40},
      {"restart every MCU: 47 markers, RST7 wraps to RST0", 96, 64, everyMcu, 6, 40},
      {"optimised tables", 40, 40, optimized, 6, 40},
      {"Exif and no APP0", 40, 24, exif, 6, 40},
      {"17 x 9 at 4:2:0", 17, 9, odd, 6, 38},
      {"1 x 1", 1, 1, e420, 6, 30},
      {"1023 x 1", 1023, 1, e444, 6, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes px = jpeg_test::TestPicture(c.w, c.h, c.o.grey ? 1 : 3);
    Bytes file = jpeg_test::Encode(px, c.w, c.h, c.o);
    Decoded got = Decode(file);
    ASSERT_EQ(got.info, 0xDA);
    ASSERT_EQ(got.decode, 1);
    EXPECT_EQ(got.header.width, static_cast<uint32_t>(c.w));
    EXPECT_EQ(got.header.height, static_cast<uint32_t>(c.h));
    int w = 0, h = 0;
    Bytes ref = jpeg_test::LibjpegDecode(file, &w, &h);
    ASSERT_EQ(ref.size(), got.rgb.size());
    Difference diff = Compare(got.rgb, ref);
    EXPECT_LE(diff.maxDiff, c.maxDiff);
    EXPECT_GE(diff.psnr, c.minPsnr);
  }
}

// The decoder's arithmetic written out plainly over the whole picture, from the coefficients
// libjpeg-turbo reads: the LLM transform with 13-bit constants and truncating shifts, its short
// forms for zero columns and rows, nearest-neighbour upsampling and the fixed-point colours.
int32_t W(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

void Llm(const int32_t c[8], int32_t out[8]) {
  int32_t t0 = W((int64_t{c[0]} + c[4]) * 8192), t1 = W((int64_t{c[0]} - c[4]) * 8192);
  int32_t t3 = W(int64_t{c[2]} * 10703 + int64_t{c[6]} * 4433), t2 = W(int64_t{c[2]} * 4433 - int64_t{c[6]} * 10704);
  int32_t z1 = W(int64_t{c[7]} + c[1]), z2 = W(int64_t{c[5]} + c[3]), z3 = W(int64_t{c[7]} + c[3]),
          z4 = W(int64_t{c[5]} + c[1]);
  int32_t z5 = W((int64_t{z3} + z4) * 9633);
  int32_t o0 = W(int64_t{c[7]} * 2446), o1 = W(int64_t{c[5]} * 16819), o2 = W(int64_t{c[3]} * 25172),
          o3 = W(int64_t{c[1]} * 12299);
  z1 = W(int64_t{z1} * -7373);
  z2 = W(int64_t{z2} * -20995);
  z3 = W(int64_t{z3} * -16069 + z5);
  z4 = W(int64_t{z4} * -3196 + z5);
  o0 = W(int64_t{o0} + z1 + z3);
  o1 = W(int64_t{o1} + z2 + z4);
  o2 = W(int64_t{o2} + z2 + z3);
  o3 = W(int64_t{o3} + z1 + z4);
  int32_t e10 = W(int64_t{t0} + t3), e13 = W(int64_t{t0} - t3), e11 = W(int64_t{t1} + t2), e12 = W(int64_t{t1} - t2);
  const int32_t r[8] = {W(int64_t{e10} + o3), W(int64_t{e11} + o2), W(int64_t{e12} + o1), W(int64_t{e13} + o0),
                        W(int64_t{e13} - o0), W(int64_t{e12} - o1), W(int64_t{e11} - o2), W(int64_t{e10} - o3)};
  std::memcpy(out, r, sizeof r);
}

void ReferenceIdct(const JCOEF* coef, const UINT16* q, int16_t out[64]) {
  int32_t ws[64];
  for (int x = 0; x < 8; x++) {
    int32_t c[8], o[8];
    bool zero = true;
    for (int k = 0; k < 8; k++) {
      c[k] = W(int64_t{coef[k * 8 + x]} * q[k * 8 + x]);
      if (k && coef[k * 8 + x]) zero = false;
    }
    Llm(c, o);
    for (int k = 0; k < 8; k++) ws[k * 8 + x] = zero ? W(int64_t{c[0]} * 4) : o[k] >> 11;
  }
  for (int y = 0; y < 8; y++) {
    int32_t o[8];
    bool zero = true;
    for (int k = 1; k < 8; k++) zero = zero && ws[y * 8 + k] == 0;
    Llm(ws + y * 8, o);
    for (int x = 0; x < 8; x++)
      out[y * 8 + x] = static_cast<int16_t>(zero ? (ws[y * 8] >> 5) + 128 : (o[x] >> 18) + 128);
  }
}

Bytes ReferenceDecode(const Bytes& file) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
  const int w = static_cast<int>(d.image_width), h = static_cast<int>(d.image_height), n = d.num_components;
  int hMax = 1, vMax = 1;
  for (int i = 0; i < n; i++) {
    hMax = std::max(hMax, d.comp_info[i].h_samp_factor);
    vMax = std::max(vMax, d.comp_info[i].v_samp_factor);
  }
  if (n == 1) hMax = vMax = 1;
  std::vector<std::vector<int16_t>> planes(n);
  std::vector<int> pw(n);
  for (int i = 0; i < n; i++) {
    jpeg_component_info& c = d.comp_info[i];
    int bw = static_cast<int>(c.width_in_blocks), bh = static_cast<int>(c.height_in_blocks);
    pw[i] = bw * 8;
    planes[i].assign(static_cast<size_t>(bw) * 8 * bh * 8, 0);
    for (int by = 0; by < bh; by++) {
      JBLOCKARRAY row = d.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&d), arrays[i],
                                                  static_cast<JDIMENSION>(by), 1, FALSE);
      for (int bx = 0; bx < bw; bx++) {
        int16_t px[64];
        ReferenceIdct(row[0][bx], c.quant_table->quantval, px);
        for (int y = 0; y < 8; y++)
          for (int x = 0; x < 8; x++) planes[i][static_cast<size_t>(by * 8 + y) * pw[i] + bx * 8 + x] = px[y * 8 + x];
      }
    }
  }
  auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  Bytes rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      int s[3] = {0, 128, 128};
      for (int i = 0; i < n; i++) {
        int fx = n == 1 ? 1 : hMax / d.comp_info[i].h_samp_factor,
            fy = n == 1 ? 1 : vMax / d.comp_info[i].v_samp_factor;
        s[i] = planes[i][static_cast<size_t>(y / fy) * pw[i] + x / fx];
      }
      uint8_t* o = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      o[0] = clamp(s[0] + ((s[2] * 11485 - 1465984) >> 13));
      o[1] = clamp(s[0] - ((s[1] * 2819 - 356736) >> 13) - ((s[2] * 5850 - 748800) >> 13));
      o[2] = clamp(s[0] + ((s[1] * 14516 - 1853952) >> 13));
    }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return rgb;
}

TEST_F(JpgDecoderTest, PixelsFollowTheFixedPointArithmeticExactly) {
  struct Case {
    const char* what;
    int w, h, h0, v0;
    bool grey;
    int quality;
  };
  const Case cases[] = {
      {"4:4:4", 40, 24, 1, 1, false, 90},
      {"4:2:2", 47, 21, 2, 1, false, 75},
      {"4:2:0", 64, 48, 2, 2, false, 85},
      {"4:4:0", 33, 30, 1, 2, false, 60},
      {"4:1:1", 70, 18, 4, 1, false, 80},
      {"4:2:0 odd size", 17, 9, 2, 2, false, 95},
      {"greyscale", 29, 31, 1, 1, true, 70},
      {"quality 100", 24, 16, 2, 2, false, 100},
      {"quality 5: large coefficients", 32, 32, 2, 2, false, 5},
      {"quality 98 over many blocks: codes longer than the lookup", 160, 96, 1, 1, false, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EncodeOptions o;
    o.h0 = c.h0;
    o.v0 = c.v0;
    o.grey = c.grey;
    o.quality = c.quality;
    Bytes file = jpeg_test::Encode(jpeg_test::TestPicture(c.w, c.h, c.grey ? 1 : 3), c.w, c.h, o);
    Decoded got = Decode(file);
    ASSERT_EQ(got.decode, 1);
    Bytes want = ReferenceDecode(file);
    ASSERT_EQ(got.rgb.size(), want.size());
    size_t bad = 0, first = 0;
    for (size_t i = 0; i < want.size(); i++)
      if (got.rgb[i] != want[i] && !bad++) first = i;
    EXPECT_EQ(bad, 0u) << "first at byte " << first;
  }
}

// Both forms of the transform against the model on one block, written with a stride wider than the
// block; the vector form where the processor has it.
void ExpectTransformsFollowTheModel(const int16_t* coef, const uint32_t* q, bool haveVector) {
  JCOEF coefModel[64];
  UINT16 qModel[64];
  for (int k = 0; k < 64; k++) {
    coefModel[k] = static_cast<JCOEF>(coef[k]);
    qModel[k] = static_cast<UINT16>(q[k]);
  }
  int16_t want[64];
  ReferenceIdct(coefModel, qModel, want);
  int16_t plain[8 * 11], vectorOut[8 * 11];
  jpg_idctScalar(coef, q, plain, 11);
  if (haveVector) {
    ASSERT_TRUE(jpg_idctVector(coef, q, vectorOut, 11));
  }
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      ASSERT_EQ(plain[y * 11 + x], want[y * 8 + x]) << "plain form at " << x << "," << y;
      if (haveVector) {
        ASSERT_EQ(vectorOut[y * 11 + x], want[y * 8 + x]) << "vector form at " << x << "," << y;
      }
    }
}

// `rounds` blocks, each filled by fill(round, next, coef, q) from a pseudo-random source next() of
// 24-bit values, through ExpectTransformsFollowTheModel.
template <class Fill>
void CheckTransformsOnBlocks(uint32_t seed, int rounds, Fill fill) {
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>(seed >> 8);
  };
  int16_t out[64];
  const int16_t zeroBlock[64] = {};
  const uint32_t ones[64] = {1};
  const bool haveVector = jpg_idctVector(zeroBlock, ones, out, 8);
  if (!haveVector) std::printf("no AVX2 here: the plain form alone is checked\n");
  for (int round = 0; round < rounds; round++) {
    SCOPED_TRACE(round);
    int16_t coef[64] = {};
    uint32_t q[64] = {};
    fill(round, next, coef, q);
    ExpectTransformsFollowTheModel(coef, q, haveVector);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// The transform's plain and vector forms against the model on blocks no encoder makes: extreme and
// random coefficients that wrap the 32-bit arithmetic, zero columns and rows next to full ones, DC
// only, and a stride wider than the block.
TEST(JpgKernelTest, BothTransformFormsFollowTheModelOnEveryBlock) {
  CheckTransformsOnBlocks(12345, 4000, [](int round, auto& next, int16_t* coef, uint32_t* q) {
    const int kind = round % 6;
    for (int k = 0; k < 64; k++) {
      q[k] = static_cast<uint32_t>(kind == 5 ? 255 : 1 + next() % 255);
      int v = 0;
      switch (kind) {
        case 0: v = next() % 4 == 0 ? next() % 2047 - 1023 : 0; break;  // sparse
        case 1: v = next() % 65536 - 32768; break;                      // anything
        case 2: v = (k % 8 == round % 8 || k / 8 == round % 8 || k == 0) ? next() % 65536 - 32768 : 0; break;
        case 3: v = k == 0 ? next() % 65536 - 32768 : 0; break;                    // DC only
        case 4: v = k % 8 == (round / 6) % 8 ? next() % 65536 - 32768 : 0; break;  // one column
        default: v = next() % 2 ? 32767 : -32768; break;                           // extremes
      }
      coef[k] = static_cast<int16_t>(v);
    }
  });
}

// Blocks at the edges of the vector form's 16-bit lanes, which it takes only where every dequantised
// coefficient and every output of the column pass fits them: blocks such as encoders make, blocks whose
// column pass reaches past 16 bits or just not, products of exactly 32767 and -32768 and one past
// them, table entries around 32767.
TEST(JpgKernelTest, TheVectorTransformHoldsAtTheEdgesOfItsShortLanes) {
  CheckTransformsOnBlocks(4242, 3000, [](int round, auto& next, int16_t* coef, uint32_t* q) {
    const int kind = round % 5;
    for (int k = 0; k < 64; k++) {
      const int quant = kind == 4 ? 32767 + next() % 3 : 1 + next() % (kind == 0 ? 8 : 255);
      const int most = 32767 / quant, least = -32768 / quant;
      int v = 0;
      switch (kind) {
        case 0: v = (least + next() % (most - least + 1)) / 32; break;  // as encoders make them
        case 1: v = (least + next() % (most - least + 1)) / 8; break;   // the column pass near its edge
        case 2: v = next() % 2 ? most : least; break;                   // products at the edge
        case 3: v = (next() % 2 ? most : least) + (k == round % 64 ? (next() % 2 ? 1 : -1) : 0); break;
        default: v = next() % 3 - 1; break;  // entries around 32767
      }
      q[k] = static_cast<uint32_t>(quant);
      coef[k] = static_cast<int16_t>(v);
    }
    if (round % 7 == 0) q[round % 64] = 1, coef[round % 64] = -32768;
  });
}

// The colour conversion's plain and vector forms on rows of every length up to a few vectors, at full
// and half chroma resolution, with samples and terms far outside 0-255 (damaged data keeps them).
TEST(JpgKernelTest, BothColourFormsGiveTheSameBytes) {
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>(seed >> 8);
  };
  std::vector<int16_t> Y(80);
  std::vector<int32_t> tr(80), tg(80), tb(80);
  for (int round = 0; round < 400; round++) {
    const bool wide = round % 2 != 0;  // samples and terms over their whole range, or near 0-255
    for (int k = 0; k < 80; k++) {
      Y[k] = static_cast<int16_t>(wide ? next() % 65536 - 32768 : next() % 300 - 20);
      tr[k] = wide ? next() % 100000 - 50000 : next() % 400 - 200;
      tg[k] = wide ? next() % 100000 - 50000 : next() % 400 - 200;
      tb[k] = wide ? next() % 100000 - 50000 : next() % 400 - 200;
    }
    const int cols = 1 + round % 67;
    const bool half = round % 4 >= 2;
    std::vector<uint8_t> plain(80 * 3, 0), vec(80 * 3, 0);
    jpg_convertRowScalar(Y.data(), tr.data(), tg.data(), tb.data(), cols, half, plain.data());
    const int t = half ? (cols - 1) / 2 : cols - 1;
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    ASSERT_EQ(plain[(cols - 1) * 3 + 1], clamp(Y[cols - 1] - tg[t])) << round;
    if (!jpg_convertRowVector(Y.data(), tr.data(), tg.data(), tb.data(), cols, half, vec.data()))
      GTEST_SKIP() << "no AVX2 here";
    ASSERT_EQ(plain, vec) << "round " << round << ", " << cols << " columns";
  }
}

// The vector conversion works in 16-bit lanes where a row's samples allow: samples at and past the
// lowest it takes there, against terms at and past 16 bits of either sign, at full and half chroma
// resolution.
TEST(JpgKernelTest, TheColourFormsAgreeAtTheEdgesOfShortLanes) {
  const int samples[] = {-32768, -32513, -32512, -32511, -256, 0, 255, 32511, 32767};
  const int terms[] = {-50000, -33023, -32769, -32768, -32767, -300, 0, 300, 32767, 32768, 32769, 33023, 40000};
  const int cols = 35;  // two vectors and a tail
  std::vector<int16_t> Y(cols);
  std::vector<int32_t> tr(cols), tg(cols), tb(cols);
  for (int sample : samples)
    for (int term : terms)
      for (bool half : {false, true}) {
        for (int k = 0; k < cols; k++) {
          Y[k] = static_cast<int16_t>(k == 20 ? 100 : sample);  // one sample in range in the second vector
          tr[k] = term;
          tg[k] = -term;
          tb[k] = k % 2 ? term : -term;
        }
        std::vector<uint8_t> plain(cols * 3), vec(cols * 3);
        jpg_convertRowScalar(Y.data(), tr.data(), tg.data(), tb.data(), cols, half, plain.data());
        if (!jpg_convertRowVector(Y.data(), tr.data(), tg.data(), tb.data(), cols, half, vec.data()))
          GTEST_SKIP() << "no AVX2 here";
        ASSERT_EQ(plain, vec) << "sample " << sample << ", term " << term << (half ? ", half" : "");
      }
}

TEST_F(JpgDecoderTest, ProgressiveFilesEqualTheBaselineOfTheSameCoefficients) {
  // Scripts of our own: spectral selection in small bands, successive approximation down to bit 0,
  // and a script whose first scan carries only the luminance DC.
  std::vector<jpeg_scan_info> approximation = {
      {3, {0, 1, 2}, 0, 0, 0, 2}, {1, {0}, 1, 5, 0, 3},  {1, {2}, 1, 63, 0, 1},      {1, {1}, 1, 63, 0, 1},
      {1, {0}, 6, 63, 0, 3},      {1, {0}, 1, 63, 3, 2}, {3, {0, 1, 2}, 0, 0, 2, 1}, {3, {0, 1, 2}, 0, 0, 1, 0},
      {1, {2}, 1, 63, 1, 0},      {1, {1}, 1, 63, 1, 0}, {1, {0}, 1, 63, 2, 1},      {1, {0}, 1, 63, 1, 0}};
  std::vector<jpeg_scan_info> bands = {{1, {0}, 0, 0, 0, 0},  {1, {1}, 0, 0, 0, 0}, {1, {2}, 0, 0, 0, 0},
                                       {1, {0}, 1, 2, 0, 0},  {1, {0}, 3, 9, 0, 0}, {1, {0}, 10, 63, 0, 0},
                                       {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0}};
  std::vector<jpeg_scan_info> greyBands = {{1, {0}, 0, 0, 0, 1},  {1, {0}, 1, 8, 0, 2}, {1, {0}, 9, 63, 0, 2},
                                           {1, {0}, 1, 63, 2, 1}, {1, {0}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0}};
  struct Case {
    const char* what;
    int w, h;
    EncodeOptions o;
    const std::vector<jpeg_scan_info>* script;
    int restart;
  };
  EncodeOptions e420, e444, grey;
  e420.h0 = e420.v0 = 2;
  grey.grey = true;
  const Case cases[] = {
      {"standard script 4:2:0", 80, 56, e420, nullptr, 0},
      {"standard script 4:4:4", 33, 17, e444, nullptr, 0},
      {"standard script greyscale", 41, 23, grey, nullptr, 0},
      {"successive approximation", 80, 56, e420, &approximation, 0},
      {"spectral bands", 49, 31, e444, &bands, 0},
      {"greyscale bands and refinements", 64, 40, grey, &greyBands, 0},
      {"standard script with restarts", 80, 56, e420, nullptr, 2},
      {"successive approximation with restarts", 72, 40, e420, &approximation, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes px = jpeg_test::TestPicture(c.w, c.h, c.o.grey ? 1 : 3);
    Bytes baseline = jpeg_test::Encode(px, c.w, c.h, c.o);
    Bytes progressive = jpeg_test::Transcode(baseline, true, c.script, c.restart);
    Decoded a = Decode(baseline);
    Decoded b = Decode(progressive);
    ASSERT_EQ(a.decode, 1);
    ASSERT_EQ(b.info, 0xDA);
    EXPECT_EQ(b.header.progressive, 1);
    ASSERT_EQ(b.decode, 1);
    EXPECT_EQ(a.rgb, b.rgb);
  }
}

TEST_F(JpgDecoderTest, RefusedFormsFailInTheHeader) {
  Bytes px = jpeg_test::TestPicture(32, 16, 3);
  EncodeOptions plain, arithmetic, cmyk;
  arithmetic.arithmetic = true;
  cmyk.cmyk = true;
  Bytes good = jpeg_test::Encode(px, 32, 16, plain);
  auto patched = [&](uint8_t marker, size_t offsetInSegment, uint8_t value) {
    Bytes b = good;
    for (size_t i = 2; i + 1 < b.size(); i++) {
      if (b[i] == 0xFF && b[i + 1] == marker) {
        b[i + 2 + offsetInSegment] = value;
        break;
      }
    }
    return b;
  };
  auto withMarker = [&](uint8_t from, uint8_t to) {
    Bytes b = good;
    for (size_t i = 2; i + 1 < b.size(); i++)
      if (b[i] == 0xFF && b[i + 1] == from) {
        b[i + 1] = to;
        break;
      }
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"arithmetic coding", jpeg_test::Encode(px, 32, 16, arithmetic)},
      {"CMYK", jpeg_test::Encode(px, 32, 16, cmyk)},
      {"SOF1", withMarker(0xC0, 0xC1)},
      {"SOF3", withMarker(0xC0, 0xC3)},
      {"12-bit samples", patched(0xC0, 2, 12)},
      {"16-bit quantisation table", patched(0xDB, 2, 0x10)},
      {"APP0 that is neither JFIF nor JFXX", patched(0xE0, 2, 'A')},
      {"APP0 length 2", patched(0xE0, 1, 2)},
      {"component identifier 4", patched(0xC0, 8, 4)},
      {"sampling factor 5", patched(0xC0, 9, 0x51)},
      {"two components", patched(0xC0, 7, 2)},
      {"zero width",
       [&] {
         Bytes b = patched(0xC0, 5, 0);
         for (size_t i = 2; i + 1 < b.size(); i++)
           if (b[i] == 0xFF && b[i + 1] == 0xC0) b[i + 2 + 6] = 0;
         return b;
       }()},
      {"two frame headers",
       [&] {
         Bytes b = good;
         for (size_t i = 2; i + 1 < b.size(); i++) {
           if (b[i] == 0xFF && b[i + 1] == 0xC0) {
             size_t len = static_cast<size_t>(b[i + 2] << 8 | b[i + 3]);
             Bytes sof(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i + 2 + len));
             b.insert(b.begin() + static_cast<long>(i), sof.begin(), sof.end());
             break;
           }
         }
         return b;
       }()},
      {"no start of image", Bytes(good.begin() + 2, good.end())},
      {"fill bytes before a marker",
       [&] {
         Bytes b = good;
         for (size_t i = 2; i + 1 < b.size(); i++)
           if (b[i] == 0xFF && b[i + 1] == 0xDB) {
             b.insert(b.begin() + static_cast<long>(i), 0xFF);
             break;
           }
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded got = Decode(c.file);
    EXPECT_LT(got.info, 0);
  }
}

TEST_F(JpgDecoderTest, DamagedAndTruncatedDataGivePartialPictures) {
  Bytes px = jpeg_test::TestPicture(64, 64, 3);
  EncodeOptions e420;
  e420.h0 = e420.v0 = 2;
  Bytes baseline = jpeg_test::Encode(px, 64, 64, e420);
  Decoded whole = Decode(baseline);
  ASSERT_EQ(whole.decode, 1);
  // Baseline cut in the middle of the scan: the top part decodes, the rest is white.
  Bytes cut(baseline.begin(), baseline.begin() + static_cast<long>(baseline.size() * 2 / 3));
  Decoded top = Decode(cut);
  ASSERT_EQ(top.decode, 1);
  size_t row = 64 * 3;
  EXPECT_TRUE(std::equal(top.rgb.begin(), top.rgb.begin() + static_cast<long>(16 * row), whole.rgb.begin()));
  EXPECT_TRUE(std::all_of(top.rgb.end() - static_cast<long>(row), top.rgb.end(), [](uint8_t v) { return v == 255; }));

  // Progressive cut after its first (DC) scan: block averages, result 1.
  Bytes progressive = jpeg_test::Transcode(baseline, true);
  size_t secondScan = 0;
  int scans = 0;
  for (size_t i = 2; i + 1 < progressive.size(); i++)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA && ++scans == 2) {
      secondScan = i;
      break;
    }
  ASSERT_GT(secondScan, 0u);
  Decoded dcOnly = Decode(Bytes(progressive.begin(), progressive.begin() + static_cast<long>(secondScan)));
  ASSERT_EQ(dcOnly.decode, 1);
  // Every 8 x 8 luminance block is flat: a block's pixels differ only by chroma steps.
  Difference d = Compare(dcOnly.rgb, whole.rgb);
  EXPECT_GT(d.maxDiff, 0);
  EXPECT_GT(d.psnr, 15);
  // Cuts at many offsets never crash and always give a picture or a refusal (a cut before the first
  // block is one).
  for (const Bytes& file : {baseline, progressive}) {
    for (size_t keep = 0; keep < file.size(); keep += 1 + keep / 9) {
      Decoded got = Decode(Bytes(file.begin(), file.begin() + static_cast<long>(keep)));
      EXPECT_TRUE(got.decode == 1 || got.info < 0 || got.decode == 0 || got.decode == -1) << keep;
    }
  }
  // Flipped bits anywhere never crash.
  uint32_t seed = 9;
  for (int i = 0; i < 200; i++) {
    Bytes bad = i % 2 ? progressive : baseline;
    seed = seed * 1103515245 + 12345;
    bad[20 + (seed >> 8) % (bad.size() - 20)] ^= static_cast<uint8_t>(1 + (seed >> 3) % 255);
    Decoded got = Decode(bad);
    EXPECT_TRUE(got.decode == 1 || got.decode == -1 || got.info < 0 || got.decode == 0);
  }
}

TEST_F(JpgDecoderTest, HeightComesFromTheLastDnlAndStaysThere) {
  // Height 0 in the frame header, a DNL of 2304 rows before the scan and one of 16 after it: the
  // look-ahead takes the last one, and the DNL the marker walk meets later leaves the height alone
  // (the buffer was made for 16 rows; a caller reading 2304 rows would read far past it).
  EncodeOptions o;
  o.grey = true;
  Bytes px = jpeg_test::TestPicture(16, 16, 1);
  Bytes file = jpeg_test::Encode(px, 16, 16, o);
  Decoded plain = Decode(file);
  ASSERT_EQ(plain.decode, 1);
  size_t sof = 0;
  for (size_t i = 0; i + 1 < file.size(); i++)
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  ASSERT_GT(sof, 0u);
  file[sof + 5] = file[sof + 6] = 0;
  const size_t afterSof = sof + 2 + (file[sof + 2] << 8 | file[sof + 3]);
  const Bytes early = {0xFF, 0xDC, 0x00, 0x04, 0x09, 0x00}, late = {0xFF, 0xDC, 0x00, 0x04, 0x00, 0x10};
  ASSERT_EQ(file[file.size() - 1], 0xD9);
  file.insert(file.end() - 2, late.begin(), late.end());
  file.insert(file.begin() + static_cast<long>(afterSof), early.begin(), early.end());
  Decoded got = Decode(file);
  EXPECT_EQ(got.header.height, 16u);
  ASSERT_EQ(got.decode, 1);
  EXPECT_EQ(got.rgb, plain.rgb);
}

TEST_F(JpgDecoderTest, DcOnlyBlocksAreFlat) {
  // One 8 x 8 grey block whose only coefficient is DC: (DC x quant x 4 >> 5) + 128.
  Bytes grey(64, 200);
  EncodeOptions o;
  o.grey = true;
  o.quality = 100;
  Bytes file = jpeg_test::Encode(grey, 8, 8, o);
  Decoded got = Decode(file);
  ASSERT_EQ(got.decode, 1);
  // quality 100 gives quant 1; DC = (200 - 128) x 8 = 576: (576 x 4 >> 5) + 128 = 200.
  for (size_t i = 0; i < got.rgb.size(); i++) ASSERT_EQ(got.rgb[i], 200) << i;
}

TEST(JpgDecoderApiTest, NullContextsAreRefused) {
  image_test::PoolScope pool;
  EXPECT_EQ(jpg_setData(nullptr, nullptr, 0), -1);
  EXPECT_EQ(jpg_destroy(nullptr), -1);
}

}  // namespace
