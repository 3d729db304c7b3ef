// PNG decoder: PngSuite against libpng through the display gamma table, the accepted and refused
// forms, truncations and the size checks made before allocation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageTestUtil.h"
#include "browser/host/image/imgdec.h"
#include "browser/host/image/pngDecoder.h"

using image_test::Bytes;
using image_test::PngBuilder;

namespace {

// The trailing slash lets a bare file name be appended, as the Adam7 test does.
const std::string kSuite = std::string(QUJ_SOURCE_DIR) + "/tests/browser/host/data/pngsuite/";

// A file that cannot be opened gives an empty buffer and no error, so a missing picture only shows
// in the caller's next assertion, such as the one on ref.ok.
Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// What one run of the decoder left behind. decode stays 0 when png_getInfo failed, so a 0 there
// can mean either "refused by png_decode" or "never tried"; RefusedFilesFail tells the two apart
// with a second decoder.
struct Decoded {
  int info = 0, decode = 0;
  png_Info header{}, picture{};
  Bytes rgb, alpha;
};

// Takes a file through the whole life of a decoder: create, set data, read the header, decode,
// destroy. The checks here are EXPECT because GoogleTest's ASSERT macros need a function returning
// void. After a failure rgb and alpha are empty, so a caller has to assert decode == 1 before
// indexing them.
Decoded Decode(const Bytes& file) {
  Decoded r;
  png_Decoder* d = nullptr;
  EXPECT_EQ(png_create(&d), 1);
  EXPECT_EQ(png_setData(d, file.data(), static_cast<int>(file.size())), 1);
  r.info = png_getInfo(d, &r.header);
  if (r.info == 1) r.decode = png_decode(d, &r.picture);
  if (r.decode == 1) {
    // One operand is widened first so that the product is taken in size_t. The colour plane is
    // read as 3 bytes a pixel and the alpha plane as 1, both without padding between rows.
    size_t n = static_cast<size_t>(r.picture.width) * r.picture.height;
    // Both planes are copied before png_destroy, so that the tests never read picture.rgb or
    // picture.alpha once the decoder is gone.
    r.rgb.assign(r.picture.rgb, r.picture.rgb + n * 3);
    r.alpha.assign(r.picture.alpha, r.picture.alpha + n);
  }
  // Destroying has to succeed after a refused file too, since the failing cases also come through
  // here.
  EXPECT_EQ(png_destroy(d), 1);
  return r;
}

// GoogleTest builds a new fixture object for each test, so each one gets a PoolScope of its own
// that lives until its body has ended. The pool test at the end does not use this fixture, because
// it needs a scope with a chosen size.
class PngDecoderTest : public ::testing::Test {
 protected:
  image_test::PoolScope pool_;
};

TEST_F(PngDecoderTest, EveryPngSuitePictureMatchesLibpngThroughTheGammaTable) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    Bytes file = ReadBytes(entry.path().string());
    // An ASSERT here ends the whole test, so the files after the first one to fail in this way are
    // not looked at.
    ASSERT_EQ(imgdec_sniff(file.data(), static_cast<int>(file.size())), IMGDEC_PNG);
    image_test::Reference ref = image_test::LibpngDecode(file);
    ASSERT_TRUE(ref.ok);
    Decoded got = Decode(file);
    ASSERT_EQ(got.info, 1);
    ASSERT_EQ(got.decode, 1);
    // The loops below index the decoder's planes by the reference's size, so both dimensions have
    // to agree before any pixel is read.
    ASSERT_EQ(got.picture.width, ref.width);
    ASSERT_EQ(got.picture.height, ref.height);
    EXPECT_EQ(got.header.width, ref.width);
    std::vector<uint8_t> gamma = image_test::GammaTable(ref.gamma);
    size_t n = static_cast<size_t>(ref.width) * ref.height;
    // Mismatches are counted and checked once per plane; a wrong picture then gives one or two
    // failures and not one for every sample.
    size_t badRgb = 0, badAlpha = 0;
    for (size_t i = 0; i < n; i++) {
      // The decoder packs 3 bytes a pixel and the reference 4: the green of pixel 2 is got.rgb[7]
      // against ref.rgba[9]. The reference holds samples without the gamma step, so they go
      // through the table before the comparison.
      for (int c = 0; c < 3; c++) badRgb += got.rgb[i * 3 + c] != gamma[ref.rgba[i * 4 + c]];
      // Alpha is compared as it stands, because gamma applies to the colours only.
      badAlpha += got.alpha[i] != ref.rgba[i * 4 + 3];
    }
    EXPECT_EQ(badRgb, 0u);
    EXPECT_EQ(badAlpha, 0u);
    // The flag is checked in one direction. A pixel of alpha 0 requires transparent to be 1, but a
    // picture whose lowest alpha is, say, 128 puts no demand on it.
    bool anyTransparent = false;
    for (size_t i = 0; i < n; i++) anyTransparent |= ref.rgba[i * 4 + 3] == 0;
    if (anyTransparent) {
      EXPECT_EQ(got.picture.transparent, 1);
    }
    files++;
  }
  // With an empty directory the loop body would never run and the test would pass without having
  // compared anything.
  EXPECT_GT(files, 0) << "no PngSuite pictures in " << kSuite;
}

// The reference's RGBA written again by libpng, Adam7-interlaced and without gAMA (empty on failure).
Bytes EncodeAdam7(const image_test::Reference& ref) {
  Bytes out;
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop wi = png_create_info_struct(w);
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero. The write
  // structures are released here and the empty result tells the caller.
  if (setjmp(png_jmpbuf(w))) {
    png_destroy_write_struct(&w, &wi);
    return {};
  }
  // The encoder writes to memory: the address of out is the I/O pointer that the callback gets
  // back from png_get_io_ptr. The lambda must not capture anything, or it would no longer convert
  // to the plain function pointer libpng takes.
  png_set_write_fn(
      w, &out,
      [](png_structp p, png_bytep b, png_size_t n) {
        Bytes* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), b, b + n);
      },
      nullptr);
  // The output is 8-bit RGBA whatever the source was, since the reference has already been
  // expanded to four bytes a pixel.
  png_set_IHDR(w, wi, ref.width, ref.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w, wi);
  std::vector<png_bytep> rows(ref.height);
  // Row y starts at y * width * 4: for a width of 32, row 2 starts at byte 256. The cast is there
  // because libpng takes pointers to non-const rows.
  for (uint32_t y = 0; y < ref.height; y++)
    rows[y] = const_cast<uint8_t*>(ref.rgba.data()) + static_cast<size_t>(y) * ref.width * 4;
  // png_write_image makes all seven Adam7 passes itself, going over the rows once for each, which
  // is why it needs the pointers to every row at once.
  png_write_image(w, rows.data());
  png_write_end(w, wi);
  png_destroy_write_struct(&w, &wi);
  return out;
}

// Interlaced copies of the suite made by libpng's writer: the same pixels as the plain files.
TEST_F(PngDecoderTest, Adam7CopiesDecodeLikeThePlainPictures) {
  // The sources differ in depth and colour type, but EncodeAdam7 turns each into 8-bit RGBA. What
  // varies here is the picture content, not the pixel format of the interlaced file.
  for (const char* name : {"basn0g01.png", "basn0g04-31.png", "basn2c16.png", "basn3p02.png", "basn6a08.png",
                           "basn4a16.png", "basn0g02-29.png"}) {
    SCOPED_TRACE(name);
    Bytes plain = ReadBytes(kSuite + name);
    image_test::Reference ref = image_test::LibpngDecode(plain);
    ASSERT_TRUE(ref.ok);
    Bytes interlaced = EncodeAdam7(ref);
    ASSERT_FALSE(interlaced.empty());
    Decoded got = Decode(interlaced);
    ASSERT_EQ(got.decode, 1);
    size_t n = static_cast<size_t>(ref.width) * ref.height;
    for (size_t i = 0; i < n; i++) {
      // No gamma table is applied, unlike in the suite test: the copy has no gAMA chunk, so the
      // decoder has to hand the samples on unchanged.
      ASSERT_EQ(got.rgb[i * 3], ref.rgba[i * 4]) << i;
      ASSERT_EQ(got.rgb[i * 3 + 1], ref.rgba[i * 4 + 1]) << i;
      ASSERT_EQ(got.rgb[i * 3 + 2], ref.rgba[i * 4 + 2]) << i;
      ASSERT_EQ(got.alpha[i], ref.rgba[i * 4 + 3]) << i;
    }
  }
}

// The raw data of a one-row picture: filter type 0, then the row.
Bytes OneRow(const Bytes& row) {
  // The buffer is one byte longer than the row and zero-filled, so raw[0] already is the filter
  // type: {7, 8} becomes {0, 7, 8}.
  Bytes raw(row.size() + 1, 0);
  std::copy(row.begin(), row.end(), raw.begin() + 1);
  return raw;
}

TEST_F(PngDecoderTest, SmallFormsDecodeToTheirPixels) {
  // rgb holds colours after the gamma step. With gAMA 100000, 128 becomes 255 * (128 / 255)^(1 /
  // 2.2), about 186.4, hence 186; with 45455, which is 1 / 2.2, the two exponents cancel and the
  // samples stay as they are.
  struct Case {
    const char* what;
    Bytes file;
    Bytes rgb;    // expected, first pixels
    Bytes alpha;  // expected alpha of those pixels
  };
  // Two entries of three bytes, so indices 0 and 1 exist and index 5 in the case below lies past
  // the end.
  Bytes plte = {10, 20, 30, 40, 50, 60};
  // 0x1B is 00 01 10 11 in binary, giving the samples 0 to 3, each times 85. In the 16-bit key
  // case the pixels differ only in the last low byte, 0xBC against 0xBD: both show the same 8-bit
  // colour, yet only the first matches the key. In the 1 x 2 Adam7 case only passes 1 and 7 hold
  // pixels, so the two rows follow each other directly; a decoder that expected a filter byte for
  // an empty pass would lose its place.
  std::vector<Case> cases = {
      {"grey 2-bit maps samples to 0, 85, 170, 255",
       PngBuilder().Header(4, 1, 2, 0).Data(OneRow({0x1B})).End().bytes(),
       {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255},
       {255, 255, 255, 255}},
      {"16-bit RGB key compares whole samples",
       PngBuilder()
           .Header(2, 1, 16, 2)
           .Chunk("tRNS", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})
           .Data(OneRow({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBD}))
           .End()
           .bytes(),
       {0x12, 0x56, 0x9A, 0x12, 0x56, 0x9A},
       {0, 255}},
      {"grey key with tRNS",
       PngBuilder().Header(2, 1, 8, 0).Chunk("tRNS", {0, 7}).Data(OneRow({7, 8})).End().bytes(),
       {7, 7, 7, 8, 8, 8},
       {0, 255}},
      {"palette with tRNS alpha; an index past the palette is opaque black",
       PngBuilder().Header(3, 1, 8, 3).Chunk("PLTE", plte).Chunk("tRNS", {128}).Data(OneRow({0, 1, 5})).End().bytes(),
       {10, 20, 30, 40, 50, 60, 0, 0, 0},
       {128, 255, 255}},
      {"an unknown critical chunk is passed over",
       PngBuilder().Header(1, 1, 8, 0).Chunk("ABCD", {1, 2, 3}).Data(OneRow({99})).End().bytes(),
       {99, 99, 99},
       {255}},
      {"a missing IEND is fine", PngBuilder().Header(1, 1, 8, 0).Data(OneRow({5})).bytes(), {5, 5, 5}, {255}},
      {"bad chunk CRCs are not checked",
       PngBuilder().Header(1, 1, 8, 0).Chunk("IDAT", image_test::Deflate({0, 6}), false).End().bytes(),
       {6, 6, 6},
       {255}},
      {"gAMA 100000 brightens 128 to 186",
       PngBuilder().Header(2, 1, 8, 0).Gamma(100000).Data(OneRow({128, 0})).End().bytes(),
       {186, 186, 186, 0, 0, 0},
       {255, 255}},
      {"gAMA 45455 keeps 1, 64, 128, 200, 255",
       PngBuilder()
           .Header(5, 1, 8, 2)
           .Gamma(45455)
           .Data(OneRow({1, 64, 128, 200, 255, 1, 64, 128, 200, 255, 1, 64, 128, 200, 255}))
           .End()
           .bytes(),
       {1, 64, 128, 200, 255, 1, 64, 128, 200, 255, 1, 64, 128, 200, 255},
       {255, 255, 255, 255, 255}},
      {"Adam7 of width 1 skips the passes that start right of column 0",
       PngBuilder().Header(1, 2, 8, 0, 1).Data({0, 11, 0, 22}).End().bytes(),
       {11, 11, 11, 22, 22, 22},
       {255, 255}},
      {"an interlace byte other than 1 is plain",
       PngBuilder().Header(1, 2, 8, 0, 7).Data({0, 11, 0, 22}).End().bytes(),
       {11, 11, 11, 22, 22, 22},
       {255, 255}},
      {"a PLTE of no entries makes every index black",
       PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", {}).Data(OneRow({3})).End().bytes(),
       {0, 0, 0},
       {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded got = Decode(c.file);
    ASSERT_EQ(got.decode, 1);
    // Guards the iterators below, which would run past the end if the picture were smaller than
    // expected.
    ASSERT_GE(got.rgb.size(), c.rgb.size());
    EXPECT_EQ(Bytes(got.rgb.begin(), got.rgb.begin() + c.rgb.size()), c.rgb);
    EXPECT_EQ(Bytes(got.alpha.begin(), got.alpha.begin() + c.alpha.size()), c.alpha);
  }
}

// The predictor of the PNG standard, written as it states it.
int Paeth(int a, int b, int c) {
  // The sums need int, as p can lie between -255 and 510 for byte inputs. The order of the tests
  // settles ties, a before b before c: for a = 8, b = 11, c = 10, p is 9 and pa and pc are both 1,
  // so the result is 8 and not 10.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Rows of bytes filtered with the given filter per row (the first row has none above it).
Bytes FilterRows(const std::vector<Bytes>& rows, const std::vector<int>& filters, size_t dist) {
  // The predictions come from the unfiltered rows, not from the bytes already put in raw, because
  // a decoder also predicts from rows it has restored. dist is the distance in bytes to the same
  // sample of the pixel to the left, at least 1.
  Bytes raw;
  for (size_t y = 0; y < rows.size(); y++) {
    const Bytes& r = rows[y];
    raw.push_back(static_cast<uint8_t>(filters[y]));
    for (size_t i = 0; i < r.size(); i++) {
      // a is the byte to the left, b the one above and c the one above left; a neighbour outside
      // the picture counts as 0.
      int a = i >= dist ? r[i - dist] : 0, b = y ? rows[y - 1][i] : 0, c = y && i >= dist ? rows[y - 1][i - dist] : 0;
      // Indexed by filter type: none, left, above, average (rounded down, so 3 and 4 give 3) and
      // Paeth. The entries in filters must therefore lie within 0 to 4.
      int predicted[5] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      // The difference wraps modulo 256. A byte of 5 predicted as 250 is stored as 11, and adding
      // 250 again gives 261, which is 5 in a byte.
      raw.push_back(static_cast<uint8_t>(r[i] - predicted[filters[y]]));
    }
  }
  return raw;
}

// Every filter undone on the first row and on the rows below, for every pixel size (1 to 8 bytes, and
// samples below a byte): the decoded colours and alpha are the pixels' samples (the high byte of 16-bit
// samples).
TEST_F(PngDecoderTest, EveryFilterIsUndoneForEveryPixelSize) {
  struct Form {
    int depth, type;
    size_t channels;
  };
  // In this order the forms give filter distances of 1, 1, 2, 2, 3, 4, 4, 6 and 8 bytes.
  const Form forms[] = {{4, 0, 1}, {8, 0, 1},  {8, 4, 2},  {16, 0, 1}, {8, 2, 3},
                        {8, 6, 4}, {16, 4, 2}, {16, 2, 3}, {16, 6, 4}};
  // The odd width leaves the 4-bit rows with a half-used last byte: 13 * 4 is 52 bits in 7 bytes.
  // Six rows are one more than there are filters, so every run uses all five.
  const uint32_t w = 13, h = 6;
  for (const Form& f : forms) {
    const size_t sampleBytes = f.depth == 16 ? 2 : 1, dist = f.depth < 8 ? 1 : f.channels * sampleBytes;
    const size_t rowBytes = f.depth < 8 ? (w * f.depth + 7) / 8 : w * dist;
    std::vector<Bytes> rows(h, Bytes(rowBytes));
    // The fixed seed makes each run use the same bytes. They are taken from bit 16 upwards because
    // the low bits of such a generator repeat after short periods.
    uint32_t seed = 17;
    for (Bytes& r : rows)
      for (uint8_t& b : r) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    // first is the filter of row 0, so each filter is also tried where there is no row above.
    // Starting from 3, the rows use 3, 4, 0, 1, 2, 3.
    for (int first = 0; first < 5; first++) {
      SCOPED_TRACE(testing::Message() << "depth " << f.depth << ", colour type " << f.type << ", first filter "
                                      << first);
      std::vector<int> filters(h);
      for (uint32_t y = 0; y < h; y++) filters[y] = static_cast<int>((first + y) % 5);
      Decoded got =
          Decode(PngBuilder().Header(w, h, f.depth, f.type).Data(FilterRows(rows, filters, dist)).End().bytes());
      ASSERT_EQ(got.decode, 1);
      for (uint32_t y = 0; y < h; y++)
        for (uint32_t x = 0; x < w; x++) {
          const size_t i = static_cast<size_t>(y) * w + x;
          uint8_t want[4];
          if (f.depth == 4) {
            // Two pixels share a byte and the left one is in the high half. A byte of 0xA7 gives
            // 10 and 7, which scale to 170 and 119.
            const uint8_t v = (rows[y][x / 2] >> (x % 2 ? 0 : 4)) & 15;
            want[0] = want[1] = want[2] = static_cast<uint8_t>(v * 17), want[3] = 255;
          } else {
            const uint8_t* px = rows[y].data() + x * dist;
            // PNG stores 16-bit samples with the high byte first, so the byte at the sample's
            // start is the one wanted at either depth.
            auto sample = [&](size_t c) { return px[c * sampleBytes]; };
            const bool grey = f.channels <= 2;
            for (size_t c = 0; c < 3; c++) want[c] = sample(grey ? 0 : c);
            // Where there is alpha, it is the last channel: the second of two or the fourth of
            // four.
            want[3] = f.channels == 2 || f.channels == 4 ? sample(f.channels - 1) : 255;
          }
          ASSERT_EQ(Bytes(got.rgb.begin() + i * 3, got.rgb.begin() + i * 3 + 3), Bytes(want, want + 3))
              << x << ", " << y;
          ASSERT_EQ(got.alpha[i], want[3]) << x << ", " << y;
        }
    }
  }
}

TEST_F(PngDecoderTest, RefusedFilesFail) {
  // A file that decodes, from which the first three cases are made by one change each, so that
  // nothing else explains the refusal.
  Bytes good = PngBuilder().Header(1, 1, 8, 0).Data({0, 1}).End().bytes();
  Bytes badSignature = good;
  badSignature[1] = 'p';
  Bytes lfOnly = good;
  lfOnly[4] = 0x0A;
  // info records where a fault has to be noticed: 0 when reading the header must already fail, 1
  // when the header is accepted and only png_decode refuses. The zero width and the 65536 x 65536
  // picture belong to the second kind.
  struct Case {
    const char* what;
    Bytes file;
    int info;  // expected png_getInfo result; png_decode must fail in every case
  };
  // Some numbers behind the cases: 9 bytes of PLTE are 3 entries where depth 1 allows 2; 0x789D is
  // not a multiple of 31, as a zlib header must be; 65536 * 65536 is 2^32, which wraps to 0 in 32
  // bits.
  std::vector<Case> cases = {
      {"signature", badSignature, 0},
      {"signature with a line feed for CR LF", lfOnly, 0},
      {"7 bytes", Bytes(good.begin(), good.begin() + 7), 0},
      {"IHDR of 12 bytes", PngBuilder().Chunk("IHDR", Bytes(12)).Data({0, 1}).End().bytes(), 0},
      {"depth 3", PngBuilder().Header(1, 1, 3, 0).Data({0, 1}).End().bytes(), 0},
      {"colour type 1", PngBuilder().Header(1, 1, 8, 1).Data({0, 1}).End().bytes(), 0},
      {"palette of depth 16", PngBuilder().Header(1, 1, 16, 3).End().bytes(), 0},
      {"RGB of depth 4", PngBuilder().Header(1, 1, 4, 2).End().bytes(), 0},
      {"no IDAT", PngBuilder().Header(1, 1, 8, 0).End().bytes(), 1},
      {"palette picture without PLTE", PngBuilder().Header(1, 1, 8, 3).Data({0, 0}).End().bytes(), 1},
      {"PLTE of 4 bytes", PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", {1, 2, 3, 4}).Data({0, 0}).End().bytes(), 1},
      {"PLTE in a grey picture", PngBuilder().Header(1, 1, 8, 0).Chunk("PLTE", {1, 2, 3}).Data({0, 0}).End().bytes(),
       1},
      {"two PLTE",
       PngBuilder().Header(1, 1, 8, 3).Chunk("PLTE", {1, 2, 3}).Chunk("PLTE", {1, 2, 3}).Data({0, 0}).End().bytes(), 1},
      {"PLTE larger than the depth allows",
       PngBuilder().Header(1, 1, 1, 3).Chunk("PLTE", Bytes(9)).Data({0, 0}).End().bytes(), 1},
      {"filter type 5", PngBuilder().Header(1, 1, 8, 0).Data({5, 1}).End().bytes(), 1},
      {"short gAMA", PngBuilder().Header(1, 1, 8, 0).Chunk("gAMA", {0, 1}).Data({0, 1}).End().bytes(), 1},
      {"short pHYs", PngBuilder().Header(1, 1, 8, 0).Chunk("pHYs", Bytes(8)).Data({0, 1}).End().bytes(), 1},
      {"short grey tRNS", PngBuilder().Header(1, 1, 8, 0).Chunk("tRNS", {0}).Data({0, 1}).End().bytes(), 1},
      {"short RGB tRNS", PngBuilder().Header(1, 1, 8, 2).Chunk("tRNS", Bytes(5)).Data({0, 1, 2, 3}).End().bytes(), 1},
      {"zlib header", PngBuilder().Header(1, 1, 8, 0).Chunk("IDAT", {0x78, 0x9D, 0, 0}).End().bytes(), 1},
      {"IDAT runs interrupted by another chunk",
       [] {
         // Two filtered rows in one stream, cut in half. The halves joined would be a complete
         // stream, so the tEXt chunk between them is the only fault.
         Bytes z = image_test::Deflate({0, 1, 0, 2});
         size_t half = z.size() / 2;
         return PngBuilder()
             .Header(1, 2, 8, 0)
             .Chunk("IDAT", Bytes(z.begin(), z.begin() + half))
             .Chunk("tEXt", {'a', 0, 'b'})
             .Chunk("IDAT", Bytes(z.begin() + half, z.end()))
             .End()
             .bytes();
       }(),
       1},
      // A second header could change the size the caller took from png_getInfo.
      {"a second IHDR", PngBuilder().Header(1, 1, 8, 0).Header(64, 64, 8, 0).Data(Bytes(64 * 65)).End().bytes(), 1},
      {"a chunk before IHDR", PngBuilder().Chunk("tEXt", {'a', 0}).Header(1, 1, 8, 0).Data({0, 1}).End().bytes(), 0},
      // The buffers would overflow 32-bit sizes: refused before anything is allocated.
      {"65536 x 65536", PngBuilder().Header(65536, 65536, 8, 0).Data({0, 1}).End().bytes(), 1},
      {"width 0", PngBuilder().Header(0, 1, 8, 0).Data({0}).End().bytes(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded got = Decode(c.file);
    EXPECT_EQ(got.info, c.info);
    EXPECT_EQ(got.decode, 0);
    if (c.info == 0) {  // the decode step fails on its own as well
      // Decode skips png_decode once png_getInfo has failed, so its 0 says nothing about
      // png_decode itself. A new decoder is therefore sent straight to png_decode, without the
      // header call.
      png_Decoder* d = nullptr;
      ASSERT_EQ(png_create(&d), 1);
      png_Info info{};
      if (png_setData(d, c.file.data(), static_cast<int>(c.file.size()))) {
        EXPECT_EQ(png_decode(d, &info), 0);
      }
      png_destroy(d);
    }
  }
}

TEST_F(PngDecoderTest, SetDataRefusesNothingToRead) {
  png_Decoder* d = nullptr;
  ASSERT_EQ(png_create(&d), 1);
  uint8_t byte = 0;
  // Each call has a single fault: a null pointer with a positive length, then a valid pointer with
  // a length of zero and with a negative one.
  EXPECT_EQ(png_setData(d, nullptr, 8), 0);
  EXPECT_EQ(png_setData(d, &byte, 0), 0);
  EXPECT_EQ(png_setData(d, &byte, -1), 0);
  png_destroy(d);
}

TEST_F(PngDecoderTest, TruncatedDataKeepsTheCompleteRows) {
  // 16 x 16 grey, every row its own value, stored uncompressed so that a cut lands between rows.
  Bytes raw;
  for (int y = 0; y < 16; y++) {
    raw.push_back(0);
    for (int x = 0; x < 16; x++) raw.push_back(static_cast<uint8_t>(10 + y));
  }
  Bytes z = image_test::Deflate(raw, 0);
  // The stream is 2 + 5 + 16 * 17 + 4 = 283 bytes. The cuts take off only the four checksum bytes,
  // leave 141 bytes, or leave 20, which is less than one row.
  for (size_t keep : {z.size() - 4, z.size() / 2, static_cast<size_t>(20)}) {
    SCOPED_TRACE(keep);
    // The IDAT chunk itself is well formed and merely holds a shorter stream; the file ends after
    // it, without IEND.
    Bytes file = PngBuilder().Header(16, 16, 8, 0).Chunk("IDAT", Bytes(z.begin(), z.begin() + keep)).bytes();
    Decoded got = Decode(file);
    // A row takes 17 bytes, the filter byte and 16 samples. For 141 bytes, (141 - 7) / 17 gives 7
    // rows and the 15 bytes left over are not shown; for 20 bytes it gives 0.
    size_t complete = keep >= z.size() - 4 ? 16 : (keep - 2 - 5) / 17;  // header, stored block header
    // without a complete row there is nothing to show
    ASSERT_EQ(got.decode, complete ? 1 : 0);
    if (!complete) continue;
    for (size_t y = 0; y < 16; y++) {
      // Rows the data did not reach must come out as transparent black and not as leftover memory.
      uint8_t want = y < complete ? static_cast<uint8_t>(10 + y) : 0;
      uint8_t wantAlpha = y < complete ? 255 : 0;
      EXPECT_EQ(got.rgb[y * 16 * 3], want) << y;
      EXPECT_EQ(got.alpha[y * 16 + 15], wantAlpha) << y;
    }
  }
}

TEST(PngDecoderPoolTest, PictureLargerThanThePoolFailsCleanly) {
  // The pool gets 1 MiB, while the colours of a 1024 x 1024 picture alone take 3 MiB. The header
  // must still be readable, so the failure belongs to png_decode.
  image_test::PoolScope small(1 << 20);
  Bytes raw(1 + 1024 * 3, 0);
  Bytes rows;
  for (int y = 0; y < 1024; y++) rows.insert(rows.end(), raw.begin(), raw.end());
  Bytes file = PngBuilder().Header(1024, 1024, 8, 2).Data(rows).End().bytes();
  Decoded got = Decode(file);
  EXPECT_EQ(got.info, 1);
  EXPECT_EQ(got.decode, 0);
}

}  // namespace
