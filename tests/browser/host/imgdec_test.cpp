// Picture type sniffing by the first bytes and the byte and bit reader of the GIF and JPEG decoders.
#include <gtest/gtest.h>

#include <vector>

#include "browser/host/image/imgdec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks that a picture's type is recognised only from a complete signature, then exercises the
// reader that walks a byte buffer by bits, bytes and words. Reader prepares an imgdec_Reader over
// a vector, and the tests follow its state: cur and bitPos for the position, more for whether data
// is left, and over for an attempt to go past the end. Bit reads can stop inside a byte, and the
// next byte read, alignment or successful seek returns to a byte boundary.
TEST(ImgdecSniffTest, KindFromTheFirstBytesOnly) {
  struct Case {
    Bytes bytes;
    int kind;
  };
  const Case cases[] = {
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, IMGDEC_PNG},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, IMGDEC_NONE},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0B}, IMGDEC_NONE},
      {{'G', 'I', 'F', '8', '9', 'a'}, IMGDEC_GIF},
      {{'G', 'I', 'F', '8', '7', 'a', 0, 0}, IMGDEC_GIF},
      {{0x47, 0x49, 0x46, 0x39, 0x30, 0x61}, IMGDEC_NONE},
      {{'G', 'I', 'F', '8', '9'}, IMGDEC_NONE},
      {{0xFF, 0xD8, 0xFF}, IMGDEC_JPEG},
      {{0xFF, 0xD8, 0xFE}, IMGDEC_NONE},
      {{0xFF, 0xD8}, IMGDEC_NONE},
      {{0x42, 0x4D, 0, 0, 0, 0, 0, 0}, IMGDEC_NONE},  // BMP
      {{'<', 'h', 't', 'm', 'l', '>'}, IMGDEC_NONE},
  };
  for (const Case& c : cases) {
    // Both entry points must give the same answer for each row.
    EXPECT_EQ(imgdec_sniff(c.bytes.data(), static_cast<int>(c.bytes.size())), c.kind);
    EXPECT_EQ(imgdec_getType(c.bytes.data(), static_cast<int>(c.bytes.size())), c.kind);
  }
  const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The buffer at png holds a full signature, so in the two calls after this one the length alone
  // causes the refusal.
  EXPECT_EQ(imgdec_sniff(nullptr, 8), IMGDEC_NONE);
  EXPECT_EQ(imgdec_sniff(png, 0), IMGDEC_NONE);
  EXPECT_EQ(imgdec_sniff(png, -8), IMGDEC_NONE);
}

// The reader points into b and does not copy it, so the vector must outlive the reader. That is
// why the tests keep their data in named variables.
imgdec_Reader Reader(const Bytes& b) {
  imgdec_Reader r;
  imgdec_readerInit(&r);
  imgdec_readerSet(&r, b.data(), static_cast<int>(b.size()));
  return r;
}

// In JPEG data a 0x00 after 0xFF is stuffing. Nine bits of FF 00 80 are therefore the eight ones
// of 0xFF and the top bit of 0x80, 0x1FF. A marker comes back as its negated code, and the end of
// the data as -1.
TEST(ImgdecReaderTest, BitsStepOverStuffingAndStopAtMarkers) {
  Bytes stuffed = {0xFF, 0x00, 0x80};
  imgdec_Reader r = Reader(stuffed);
  EXPECT_EQ(imgdec_readBits(&r, 9), 0x1FF);

  Bytes marker = {0xFF, 0xD9};
  r = Reader(marker);
  EXPECT_EQ(imgdec_readBits(&r, 1), -0xD9);
  EXPECT_EQ(r.cur, marker.data());  // nothing consumed
  EXPECT_EQ(r.bitPos, 7);

  Bytes midway = {0xA5, 0xFF, 0xD0};
  r = Reader(midway);
  EXPECT_EQ(imgdec_readBits(&r, 4), 0xA);
  // Four bits of 0xA5 are still unread, but eight were asked for, so the marker is reported
  // instead of a short value.
  EXPECT_EQ(imgdec_readBits(&r, 8), -0xD0);

  Bytes lastFf = {0x12, 0xFF};
  r = Reader(lastFf);
  EXPECT_EQ(imgdec_readBits(&r, 8), 0x12);
  EXPECT_EQ(imgdec_readBits(&r, 1), -1);  // 0xFF with nothing after it

  Bytes two = {0x81};
  r = Reader(two);
  EXPECT_EQ(imgdec_readBits(&r, 8), 0x81);
  EXPECT_EQ(imgdec_readBits(&r, 1), -1);
  EXPECT_EQ(imgdec_readBits(&r, -1), -1);
}

TEST(ImgdecReaderTest, BytesWordsAndSkips) {
  Bytes b = {0x01, 0x02, 0x03};
  imgdec_Reader r = Reader(b);
  // The second argument picks the byte order: 1 takes the high byte first, 0 the low byte first.
  EXPECT_EQ(imgdec_readU16(&r, 1), 0x0102);
  r = Reader(b);
  EXPECT_EQ(imgdec_readU16(&r, 0), 0x0201);
  EXPECT_EQ(r.over, 0);
  EXPECT_EQ(imgdec_readU16(&r, 0), 0x0003);  // a byte past the end reads as 0, and the reader says so
  EXPECT_EQ(r.over, 1);
  EXPECT_EQ(imgdec_readByte(&r), 0);

  r = Reader(b);
  // A skip is all or nothing. Asking for 4 of 3 bytes sets over but leaves cur in place, so the
  // skip of 2 below still lands on the third byte.
  EXPECT_EQ(imgdec_skip(&r, 4), -1);
  EXPECT_EQ(r.cur, b.data());
  EXPECT_EQ(r.over, 1);
  EXPECT_EQ(imgdec_skip(&r, 2), 0);
  EXPECT_EQ(imgdec_readByte(&r), 3);
  // The flag more drops once the last byte is taken, while over waits for a read beyond it.
  EXPECT_EQ(r.more, 0);

  r = Reader(b);
  uint8_t out[3] = {};
  // The request is larger than out as well as the data, so this call relies on being refused
  // without a fourth byte being stored.
  EXPECT_EQ(imgdec_readBytes(&r, out, 4), -1);
  EXPECT_EQ(r.over, 1);
  r = Reader(b);
  EXPECT_EQ(imgdec_readBytes(&r, out, 3), 0);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(r.more, 0);
  EXPECT_EQ(r.over, 0);  // the last byte read is no read past the end
  EXPECT_EQ(imgdec_readByte(&r), 0);
  EXPECT_EQ(r.over, 1);

  // A partly read byte is dropped before a byte read.
  r = Reader(b);
  EXPECT_EQ(imgdec_readBits(&r, 3), 0);
  EXPECT_EQ(imgdec_tell(&r), b.data() + 1);
  EXPECT_EQ(imgdec_readByte(&r), 2);
}

TEST(ImgdecReaderTest, WordsOfFourBitsOneByOneAndAlignment) {
  const Bytes b = {0x01, 0x02, 0x03, 0x04, 0xA5};
  imgdec_Reader r = Reader(b);
  EXPECT_EQ(imgdec_readU32(&r, 1), 0x01020304u);
  r = Reader(b);
  EXPECT_EQ(imgdec_readU32(&r, 0), 0x04030201u);
  // Only 0xA5 is left, and in this order it is the lowest byte.
  EXPECT_EQ(imgdec_readU32(&r, 0), 0x000000A5u);  // bytes past the end read as 0
  EXPECT_EQ(imgdec_readU32(&r, 0), 0u);

  struct Case {
    int order;
    std::vector<int> bits;  // of 0xB4, then the first of 0x81
  };
  const Case cases[] = {
      {1, {0, 0, 1, 0, 1, 1, 0, 1, 1}}, {0, {1, 0, 1, 1, 0, 1, 0, 0, 1}}, {-1, {1, 0, 1, 1, 0, 1, 0, 0, 1}}};
  // 0xB4 is 10110100, read from the low end for order 1 and from the high end for 0 and -1. The
  // ninth bit proves the step to the next byte; it is 1 either way because 0x81 has both end bits
  // set.
  const Bytes bits = {0xB4, 0x81};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    r = Reader(bits);
    std::vector<int> got;
    for (size_t i = 0; i < c.bits.size(); i++) got.push_back(imgdec_readBit(&r, c.order));
    EXPECT_EQ(got, c.bits);
  }
  imgdec_Reader none;
  imgdec_readerInit(&none);
  EXPECT_EQ(imgdec_readBit(&none, 0), 0);

  r = Reader(b);
  // On a byte boundary align returns 7 and moves nothing: the bit read next still comes from the
  // first byte, and the second align then drops the rest of that byte.
  EXPECT_EQ(imgdec_align(&r), 7);
  imgdec_readBit(&r, 0);
  EXPECT_EQ(imgdec_align(&r), 0);
  EXPECT_EQ(imgdec_readByte(&r), 2);
}

TEST(ImgdecReaderTest, SeekAndOffset) {
  Bytes b = {0x01, 0x02, 0x03};
  struct Case {
    int offset, result, next, more;  // next: the byte read after the seek
  };
  // Seeking to the size itself, 3, is allowed and leaves nothing to read. Offsets 4 and -1 are
  // refused and the position stays in the partly read first byte, which the next byte read drops,
  // giving 2.
  const Case cases[] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {3, 0, 0, 0}, {4, -1, 2, 1}, {-1, -1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    imgdec_Reader r = Reader(b);
    imgdec_readBits(&r, 3);  // a partly read byte: a seek lands on a byte boundary
    EXPECT_EQ(imgdec_seek(&r, c.offset), c.result);
    EXPECT_EQ(r.more, c.more);
    if (c.result == 0) {
      EXPECT_EQ(imgdec_offset(&r), c.offset);
    }
    EXPECT_EQ(imgdec_readByte(&r), c.next);
  }
  imgdec_Reader none;
  imgdec_readerInit(&none);
  // Without data even offset 0 is refused.
  EXPECT_EQ(imgdec_seek(&none, 0), -1);
}

}  // namespace
