// Zlib stream inflater: byte-exact against zlib for every level and strategy, with the input split
// into random pieces; truncations, refused streams and the bit reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "ImageTestUtil.h"
#include "browser/host/image/zinInflate.h"

using image_test::Bytes;

namespace {

class ZinInflateTest : public ::testing::Test {
 protected:
  image_test::PoolScope pool_;
};

// Holds its own copy of the output, so a test can still compare it after the stream is closed.
struct Result {
  int rc;
  Bytes out;
};

// Inflates `z` given as pieces cut at the offsets in `cuts` (ascending).
Result Inflate(const Bytes& z, const std::vector<size_t>& cuts = {}) {
  // The edges run from 0 to the stream's size and strictly rise, because repeated or out-of-range
  // cuts are dropped. For 5 bytes, cuts {1, 1, 9} give edges 0, 1, 5: pieces of 1 and 4 bytes,
  // none of them empty.
  std::vector<size_t> edges = {0};
  for (size_t c : cuts)
    if (c > edges.back() && c < z.size()) edges.push_back(c);
  edges.push_back(z.size());
  // The first piece opens the stream and the rest are appended before inflating starts. The pieces
  // point into `z`, which outlives the stream here.
  zin_Stream* s = zin_open(z.data(), static_cast<int>(edges[1] - edges[0]));
  EXPECT_NE(s, nullptr);
  for (size_t i = 1; i + 1 < edges.size(); i++)
    EXPECT_EQ(zin_append(s, z.data() + edges[i], static_cast<int>(edges[i + 1] - edges[i])), 0);
  uint8_t* out = nullptr;
  int length = 0;
  Result r;
  r.rc = zin_inflate(s, &out, &length);
  // Copied even when `rc` is negative, since the tests also check what a failed stream produced,
  // and before zin_close, after which `out` must not be used. With length 0 the pointer may still
  // be null.
  if (length > 0) r.out.assign(out, out + length);
  zin_close(s);
  return r;
}

// A positive `windowBits` makes zlib write its two-byte header and the Adler-32 trailer around the
// deflate data, which is the format the tests feed to zin_open.
Bytes Compress(const Bytes& raw, int level, int strategy, int windowBits = 15) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, windowBits, 8, strategy), Z_OK);
  // deflateBound leaves room for the whole result, so one call with Z_FINISH must reach
  // Z_STREAM_END; a smaller buffer would need a loop.
  Bytes out(deflateBound(&zs, raw.size()) + 16);
  zs.next_in = const_cast<Bytef*>(raw.data());
  zs.avail_in = static_cast<uInt>(raw.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Text-like data with long and short repeats, runs and noise.
Bytes SampleData(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  // The entry of four NUL bytes carries its length explicitly, because a string_view made from a
  // plain C string would stop at the first NUL and be empty.
  const std::string_view words[] = {"island ", "fortune ",      "resident ",   "puzzle ",
                                    "\x89PNG", {"\0\0\0\0", 4}, "zzzzzzzzzzzz"};
  while (b.size() < n) {
    switch (rng() % 4) {
      case 0: {
        const std::string_view w = words[rng() % 7];
        b.insert(b.end(), w.data(), w.data() + std::min<size_t>(w.size(), 7));
        break;
      }
      case 1: b.push_back(static_cast<uint8_t>(rng())); break;
      case 2:
        if (b.size() > 300) {
          // The distance back is 1 to 300 and the length 3 to 302. The size check above keeps
          // `from` from going below zero: at 301 bytes the farthest start is 301 - 1 - 299 = 1.
          size_t from = b.size() - 1 - rng() % 300, len = 3 + rng() % 300;
          // The source may run into bytes this loop has just added, as in a deflate match whose
          // length exceeds its distance. At distance 1 the last byte is repeated `len` times.
          for (size_t i = 0; i < len; i++) b.push_back(b[from + i]);
        }
        break;
      default: b.insert(b.end(), rng() % 40, static_cast<uint8_t>(rng()));
    }
  }
  // The last step may overshoot `n`, so the surplus is cut off.
  b.resize(n);
  return b;
}

// Gives ascending offsets from 1 to size - 1, the order Inflate needs; repeats are possible and
// Inflate drops them. The size test also prevents a modulo by zero when size is 1.
std::vector<size_t> RandomCuts(size_t size, std::mt19937* rng, int count) {
  std::vector<size_t> cuts;
  for (int i = 0; i < count && size > 1; i++) cuts.push_back(1 + (*rng)() % (size - 1));
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

TEST_F(ZinInflateTest, EveryLevelAndStrategyInflatesExactlyInRandomPieces) {
  std::mt19937 rng(33);
  // The strategies steer zlib to different block contents: Z_HUFFMAN_ONLY emits no matches, Z_RLE
  // limits them to distance 1, and Z_FIXED avoids dynamic code tables. Level 0 adds stored blocks.
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (size_t size : {static_cast<size_t>(1), static_cast<size_t>(1000), static_cast<size_t>(200000)}) {
    Bytes raw = SampleData(size, static_cast<uint32_t>(size));
    for (int level = 0; level <= 9; level++) {
      for (int strategy : strategies) {
        SCOPED_TRACE(testing::Message() << "size " << size << " level " << level << " strategy " << strategy);
        Bytes z = Compress(raw, level, strategy);
        // The unsplit stream goes first, so a decoding error shows here and a failure below points
        // at the piece boundaries.
        Result whole = Inflate(z);
        ASSERT_EQ(whole.rc, 0);
        ASSERT_EQ(whole.out, raw);
        Result pieces = Inflate(z, RandomCuts(z.size(), &rng, 1 + static_cast<int>(rng() % 40)));
        ASSERT_EQ(pieces.rc, 0);
        ASSERT_EQ(pieces.out, raw);
      }
    }
  }
}

TEST_F(ZinInflateTest, SmallWindowsAndOneBytePieces) {
  Bytes raw = SampleData(5000, 7);
  for (int bits = 9; bits <= 15; bits += 3) {
    Bytes z = Compress(raw, 9, Z_DEFAULT_STRATEGY, bits);
    // A cut at every offset makes each piece one byte long, so any field or code that spans two
    // bytes also spans two pieces.
    std::vector<size_t> every;
    for (size_t i = 1; i < z.size(); i++) every.push_back(i);
    Result r = Inflate(z, every);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, raw);
  }
}

TEST_F(ZinInflateTest, StoredBlocksAcrossPiecesMatchTheJoinedStream) {
  Bytes raw = SampleData(70000, 3);  // two stored blocks
  Bytes z = Compress(raw, 0, Z_DEFAULT_STRATEGY);
  // Cuts 1 to 7 split the 2-byte zlib header and the 5-byte header of the first stored block. With
  // a full first block of 65535 bytes, 65535 + 7 is where the second block's header starts; + 11
  // to + 13 isolate that header's last byte and the first data byte.
  for (std::vector<size_t> cuts : {std::vector<size_t>{1, 2, 3, 4, 5, 6, 7}, std::vector<size_t>{65535 + 7},
                                   std::vector<size_t>{65535 + 11, 65535 + 12, 65535 + 13}}) {
    Result r = Inflate(z, cuts);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, raw);
  }
}

TEST_F(ZinInflateTest, HandMadeStreams) {
  struct Case {
    const char* what;
    Bytes z;
    // The expected codes: 0 for a complete stream, -1 when the input runs out, -3 when the data
    // breaks the format.
    int rc;
    Bytes out;
  };
  // Fixed block: literal 'a' (code 0x91, 8 bits), length 258 (symbol 285, code 11000101),
  // distance 1 (code 00000), end of block (0000000).
  auto fixed258 = [] {
    Bytes z = {0x78, 0x9C};
    uint64_t bits = 0;
    int n = 0;
    // Appends `count` bits from the lowest free position up, as deflate fills its bytes. Huffman
    // codes go in from their top bit, other fields from their bottom bit, hence the flag.
    auto put = [&](uint32_t v, int count, bool msbFirst) {
      for (int i = 0; i < count; i++) {
        uint32_t bit = msbFirst ? (v >> (count - 1 - i)) & 1 : (v >> i) & 1;
        bits |= static_cast<uint64_t>(bit) << n++;
      }
    };
    put(1, 1, false);          // BFINAL
    put(1, 2, false);          // fixed codes
    put(0x30 + 'a', 8, true);  // literal
    put(0xC5, 8, true);        // 285: length 258
    put(0, 5, true);           // distance 1
    put(0, 7, true);           // end of block
    // The block has 1 + 2 + 8 + 8 + 5 + 7 = 31 bits, so four bytes follow the header, the last one
    // padded with a zero bit.
    for (int i = 0; i < n; i += 8) z.push_back(static_cast<uint8_t>(bits >> i));
    return z;
  };
  // The two header bytes, read as a big-endian number, must be a multiple of 31. 0x789C is 31 *
  // 996, so 0x789D fails; 0x7709 is 31 * 983, so that case passes the check and is refused for its
  // method alone.
  std::vector<Case> cases = {
      {"78 9C header with an empty stored block", {0x78, 0x9C, 0x01, 0x00, 0x00, 0xFF, 0xFF}, 0, {}},
      {"78 9D fails the header check", {0x78, 0x9D, 0x01, 0x00, 0x00, 0xFF, 0xFF}, -3, {}},
      {"compression method 7", {0x77, 0x09, 0x01, 0x00, 0x00, 0xFF, 0xFF}, -3, {}},
      {"length 258 at distance 1", fixed258(), 0, Bytes(259, 'a')},
      {"block type 3", {0x78, 0x9C, 0x07}, -3, {}},
      {"stored length and its complement disagree", {0x78, 0x9C, 0x01, 0x05, 0x00, 0xFA, 0xFE, 1, 2, 3, 4, 5}, -3, {}},
      {"stored block cut short keeps what arrived", {0x78, 0x9C, 0x01, 0x05, 0x00, 0xFA, 0xFF, 1, 2}, -1, {1, 2}},
      {"header only", {0x78, 0x9C}, -1, {}},
      {"one byte", {0x78}, -1, {}},
      // Fixed block: literal 'x', then length 3 (257: 0000001) at distance 2 with only 1 byte out.
      {"distance beyond the output", {0x78, 0x9C, 0xAB, 0x00, 0x42, 0x00}, -3, {'x'}},
      {"a preset dictionary is skipped; its reference fails",
       [] {
         // 0x20 in the second byte announces a preset dictionary, and the next four bytes are its
         // id. The block is the one from the case above: its distance of 2 would reach into the
         // dictionary, which is not there.
         Bytes z = {0x78, 0x20, 0, 0, 0, 1, 0xAB, 0x00, 0x42, 0x00};
         return z;
       }(),
       -3,
       {'x'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Inflate(c.z);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(ZinInflateTest, TruncatedStreamsGiveAPrefixOfTheOutput) {
  Bytes raw = SampleData(30000, 11);
  Bytes z = Compress(raw, 6, Z_DEFAULT_STRATEGY);
  // The first length loses the 4-byte trailer and one byte of block data; the last keeps the
  // header and a single byte after it.
  for (size_t keep : {z.size() - 5, z.size() / 2, z.size() / 7, static_cast<size_t>(3)}) {
    SCOPED_TRACE(keep);
    Result r = Inflate(Bytes(z.begin(), z.begin() + keep), {keep / 3});
    EXPECT_EQ(r.rc, -1);
    ASSERT_LE(r.out.size(), raw.size());
    EXPECT_TRUE(std::equal(r.out.begin(), r.out.end(), raw.begin()));
    // True for the first length only, where nearly all the compressed data is present and a
    // near-empty output would be wrong.
    if (keep > z.size() / 2) {
      EXPECT_GT(r.out.size(), raw.size() / 3);
    }
  }
  // Without the Adler-32 trailer every symbol is still there.
  Result r = Inflate(Bytes(z.begin(), z.end() - 4));
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, raw);
}

TEST_F(ZinInflateTest, DamagedStreamsNeverReadOutsideTheirPieces) {
  std::mt19937 rng(5);
  Bytes raw = SampleData(4000, 2);
  Bytes z = Compress(raw, 9, Z_DEFAULT_STRATEGY);
  for (int i = 0; i < 300; i++) {
    Bytes bad = z;
    // Starting at offset 2 spares the zlib header, so the stream is not simply refused there. XOR
    // with 1 to 255 changes the byte it hits.
    for (int k = 0; k < 3; k++) bad[2 + rng() % (bad.size() - 2)] ^= static_cast<uint8_t>(1 + rng() % 255);
    Result r = Inflate(bad, RandomCuts(bad.size(), &rng, 3));
    // The output is not compared, because altered data may still decode, just to something else.
    EXPECT_TRUE(r.rc == 0 || r.rc == -1 || r.rc == -3) << r.rc;
  }
}

// Inflates `z` with its output sized first for `reserve` bytes.
Result InflateReserved(const Bytes& z, int reserve, int* reserveRc) {
  zin_Stream* s = zin_open(z.data(), static_cast<int>(z.size()));
  EXPECT_NE(s, nullptr);
  *reserveRc = zin_reserve(s, reserve);
  uint8_t* out = nullptr;
  int length = 0;
  Result r;
  r.rc = zin_inflate(s, &out, &length);
  if (length > 0) r.out.assign(out, out + length);
  zin_close(s);
  return r;
}

TEST_F(ZinInflateTest, AnOutputSizedAheadGivesTheSameResultWhateverTheSize) {
  // Long repeats at short distances (runs of one to seven bytes, rows) and short matches far back.
  Bytes raw = SampleData(60000, 21);
  // The period grows by one every 3000 bytes: zeros at first, then 0 1 0 1, up to a period of 7
  // from byte 18000 on.
  for (size_t i = 0; i < 20000; i++) raw[i] = static_cast<uint8_t>(i % (1 + i / 3000));
  const Bytes z = Compress(raw, 9, Z_DEFAULT_STRATEGY);
  const int n = static_cast<int>(raw.size());
  // 40000 bytes that do not compress: up to 40 MB of output, more than the pool holds.
  std::mt19937 rng(4);
  Bytes noise(40000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  noise = Compress(noise, 6, Z_DEFAULT_STRATEGY);
  struct Case {
    const char* what;
    Bytes z;
    int reserve;
    int reserveRc;
  };
  const std::vector<Case> cases = {
      {"the exact size", z, n, 0},
      {"too small: the buffer grows past it", z, n / 3, 0},
      {"one byte short", z, n - 1, 0},
      {"larger than the output", z, n + 5000, 0},
      {"more than the data can give is cut to what it can", z, 2000000000, 0},
      {"beyond the pool: refused, and the buffer grows as it goes", noise, 2000000000, -2},
      {"a stream cut short", Bytes(z.begin(), z.begin() + static_cast<ptrdiff_t>(z.size() / 2)), n, 0},
      {"a damaged stream",
       [&] {
         Bytes bad = z;
         bad[bad.size() / 3] ^= 0x5A;
         return bad;
       }(),
       n, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The unsized run is the reference, so the cut and damaged streams need no expected output
    // written by hand.
    const Result plain = Inflate(c.z);
    int reserveRc = 0;
    const Result sized = InflateReserved(c.z, c.reserve, &reserveRc);
    EXPECT_EQ(reserveRc, c.reserveRc);
    EXPECT_EQ(sized.rc, plain.rc);
    EXPECT_EQ(sized.out, plain.out);
  }
  int reserveRc = 0;
  // The loop shows only that both ways agree; this ties the sized one to the original data.
  EXPECT_EQ(InflateReserved(z, n, &reserveRc).out, raw);
}

TEST_F(ZinInflateTest, AnUnsizedOutputEndsCloseToWhatTheStreamGave) {
  // Streams as compressible all through: after the first move the buffer is sized for the whole
  // stream, so it ends within an eighth (and the slack of the last move) of the output.
  Bytes rows(600000);
  // Rows of 1500 bytes: 700 equal ones, then a cycle of seven values. As 1500 % 7 is 2, the cycle
  // is shifted by two in each new row.
  for (size_t i = 0; i < rows.size(); i++) rows[i] = static_cast<uint8_t>(i % 1500 < 700 ? 0x20 : i % 7);
  struct Case {
    const char* what;
    Bytes raw;
    int level;
  };
  const std::vector<Case> cases = {
      {"flat rows", rows, 9},
      {"text-like", SampleData(300000, 5), 6},
      {"stored", SampleData(200000, 6), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes z = Compress(c.raw, c.level, Z_DEFAULT_STRATEGY);
    zin_Stream* s = zin_open(z.data(), static_cast<int>(z.size()));
    ASSERT_NE(s, nullptr);
    uint8_t* out = nullptr;
    int length = 0;
    EXPECT_EQ(zin_inflate(s, &out, &length), 0);
    EXPECT_EQ(Bytes(out, out + length), c.raw);
    // Looser than the eighth named above: for the 600000 bytes of flat rows the limit is 754096.
    EXPECT_LE(s->outCapacity, length + length / 4 + 4096);
    zin_close(s);
  }
}

TEST_F(ZinInflateTest, BitReadingAndOutput) {
  const uint8_t a[] = {0xB5}, b[] = {0x01, 0xFF};
  zin_Stream* s = zin_open(a, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(zin_append(s, b, 2), 0);
  uint32_t v = 0;
  // Peeking consumes nothing, so the zin_getBits call below reads the same three bits.
  EXPECT_EQ(zin_peekBits(s, 3, 0, &v), 0);
  EXPECT_EQ(v, 5u);  // 0xB5 = 1011 0101: bits 1, 0, 1 from the bottom
  EXPECT_EQ(zin_getBits(s, 3, 1, &v), 0);
  EXPECT_EQ(v, 5u);  // 1, 0, 1 read most significant first
  EXPECT_EQ(zin_getBits(s, 6, 0, &v), 0);
  EXPECT_EQ(v, 0x16u | (1u << 5));  // 0 1 1 0 1 from 0xB5, then bit 0 of 0x01
  // More bits than the 32-bit result can hold is an argument error, -5, not the end of input, -1.
  EXPECT_EQ(zin_getBits(s, 33, 0, &v), -5);
  EXPECT_EQ(zin_getBits(s, 16, 0, &v), -1);  // 15 bits remain: nothing consumed
  EXPECT_EQ(zin_getBits(s, 15, 0, &v), 0);
  // Seven zero bits left from 0x01 fill the bottom, and the eight ones of 0xFF land above them:
  // 0xFF << 7.
  EXPECT_EQ(v, 0x7F80u);
  EXPECT_EQ(zin_getBits(s, 1, 0, &v), -1);
  // The output grows from a tiny first buffer, and may copy from itself.
  EXPECT_EQ(zin_output(s, reinterpret_cast<const uint8_t*>("ab"), 2), 0);
  // The source is the stream's own buffer, which may move while growing, so the bytes must survive
  // that. Ten doublings turn 2 bytes into 2048, with 'b' at the odd offsets.
  for (int i = 0; i < 10; i++) EXPECT_EQ(zin_output(s, s->out, s->outLength), 0);
  EXPECT_EQ(s->outLength, 2048);
  EXPECT_EQ(s->out[2047], 'b');
  EXPECT_EQ(zin_output(s, a, 0), -5);
  zin_close(s);
}

}  // namespace

// The code set of RFC 1951's example (lengths 3 3 3 3 3 2 4 4 for A-H) with unused symbols between:
// left-aligned to 4 bits and sorted, the codes run from F (00) to H (1111) with their symbols.
TEST(ZinCodes, AssignedCodesSortByValueWithTheirSymbols) {
  // Indexed by symbol; a length of 0 marks an unused symbol, which gets no code.
  const uint32_t lengths[] = {0, 3, 3, 0, 3, 3, 3, 2, 0, 4, 4, 0};
  zin_Code codes[12] = {};
  for (int s = 0; s < 12; s++) codes[s].length = lengths[s];
  ASSERT_EQ(zin_assignCodes(codes, 4, 12, 1), 0);
  // The return value counts the used symbols, 12 less the four with length 0, and these are the
  // entries at the front that the loop below reads.
  ASSERT_EQ(zin_sortCodes(codes, 12), 8);
  std::vector<std::vector<uint32_t>> got;
  for (int i = 0; i < 8; i++) got.push_back({codes[i].code, codes[i].length, codes[i].symbol});
  // Rows are code, length, symbol. Symbol 1 has the 3-bit code 010, which left-aligned to 4 bits
  // is 0100, or 4.
  const std::vector<std::vector<uint32_t>> want = {{0, 2, 7},  {4, 3, 1},  {6, 3, 2},  {8, 3, 4},
                                                   {10, 3, 5}, {12, 3, 6}, {14, 4, 9}, {15, 4, 10}};
  EXPECT_EQ(got, want);
  zin_Code none[3] = {};
  EXPECT_EQ(zin_sortCodes(none, 3), 0);
}
