// Picture type sniffing and the byte and bit reader of the GIF and JPEG decoders.
#include "browser/host/image/imgdec.h"

#include <cstring>

// Compares leading signature bytes to pick a picture type, and walks one borrowed buffer with a
// cursor, cur, and the next bit within its byte, bitPos (7 for an untouched byte, -1 for a used-up
// one). imgdec_readerSet has to supply the data before reads can deliver anything. The byte,
// integer and copy reads first drop a partly read byte, so they can follow bit reads. more falls
// to 0 once the last byte is consumed, while over is set when such a read wants bytes beyond it.
int imgdec_sniff(const uint8_t* data, int length) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!data || length <= 0) return IMGDEC_NONE;
  switch (data[0]) {
    case 0x89: return length >= 8 && std::memcmp(data, kPng, 8) == 0 ? IMGDEC_PNG : IMGDEC_NONE;
    case 'G':
      return length >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0) ? IMGDEC_GIF
                                                                                                         : IMGDEC_NONE;
    case 0xFF: return length >= 3 && data[1] == 0xD8 && data[2] == 0xFF ? IMGDEC_JPEG : IMGDEC_NONE;
    default: return IMGDEC_NONE;
  }
}

int imgdec_getType(const uint8_t* data, int length) { return imgdec_sniff(data, length); }

void imgdec_readerInit(imgdec_Reader* r) {
  std::memset(r, 0, sizeof *r);
  r->bitPos = 7;
  r->stuffed = 1;
  r->more = 1;
}

void imgdec_readerSet(imgdec_Reader* r, const uint8_t* data, int length) {
  if (length < 0) length = 0;
  r->cur = r->start = data;
  r->end = data + length;
  r->length = length;
  r->bitPos = 7;
  r->stuffed = 1;
  r->more = length > 0 ? 1 : 0;
  r->over = 0;
}

// At the last byte the cursor stays put, so more going to 0 is the only sign that this byte is
// spent.
void imgdec_advance(imgdec_Reader* r) {
  if (r->cur + 1 < r->end) {
    r->cur++;
  } else {
    r->more = 0;
  }
}

namespace {
void DropPartialByte(imgdec_Reader* r) {
  // After eight bits bitPos is -1 with cur still on the spent byte, so this steps off fully used
  // bytes too.
  if (r->bitPos != 7) {
    imgdec_advance(r);
    r->bitPos = 7;
  }
}
}  // namespace

namespace {
// The byte at the cursor, stepping on; past the end 0, and the reader records that it ran out.
int NextByte(imgdec_Reader* r) {
  if (!r->more) {
    r->over = 1;
    return 0;
  }
  const int b = *r->cur;
  imgdec_advance(r);
  return b;
}
}  // namespace

int imgdec_readByte(imgdec_Reader* r) {
  if (!r->more) {
    r->over = 1;
    return 0;
  }
  DropPartialByte(r);
  const int b = NextByte(r);
  r->stuffed = 1;
  return b;
}

int imgdec_readU16(imgdec_Reader* r, int bigEndian) {
  if (!r->more) {
    r->over = 1;
    return 0;
  }
  DropPartialByte(r);
  const int a = NextByte(r);
  // With the single byte 0x12 left, this gives 0 and sets over; the result is 0x1200 big-endian or
  // 0x0012 little-endian.
  const int b = NextByte(r);
  return bigEndian ? (a << 8) | b : (b << 8) | a;
}

uint32_t imgdec_readU32(imgdec_Reader* r, int bigEndian) {
  if (!r->more) {
    r->over = 1;
    return 0;
  }
  DropPartialByte(r);
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) {
    const uint32_t b = uint32_t(NextByte(r));
    v = bigEndian ? (v << 8) | b : v | b << (8 * i);
  }
  return v;
}

int imgdec_readBit(imgdec_Reader* r, int order) {
  if (r->bitPos < 0) {
    imgdec_advance(r);
    r->bitPos = 7;
  }
  // No data, or a reader moved past its last byte, has no bit to give.
  if (!r->cur || r->cur >= r->end) return 0;
  // A positive order takes the lowest bit first: for 0x01 the first bit is then 1, otherwise 0.
  const int shift = order > 0 ? 7 - r->bitPos : r->bitPos;
  r->bitPos--;
  return (*r->cur >> shift) & 1;
}

int imgdec_align(imgdec_Reader* r) {
  if (r->bitPos == 7) return 7;
  DropPartialByte(r);
  return 0;
}

int imgdec_readBytes(imgdec_Reader* r, uint8_t* buffer, int count) {
  DropPartialByte(r);
  if (count < 0) return IMGDEC_ERR_DATA;
  // more is tested as well because after a single-byte read of the last byte cur still points at
  // it, and it would be copied again.
  if (!r->more || r->end - r->cur < count) {
    r->over = 1;
    return IMGDEC_ERR_DATA;
  }
  std::memcpy(buffer, r->cur, static_cast<size_t>(count));
  r->cur += count;
  if (r->cur >= r->end) r->more = 0;
  return IMGDEC_READ_OK;
}

int imgdec_skip(imgdec_Reader* r, int count) {
  if (count < 0 || !r->cur) return IMGDEC_ERR_DATA;
  if (r->end - r->cur < count) {
    r->over = 1;
    return IMGDEC_ERR_DATA;
  }
  r->cur += count;
  if (r->cur >= r->end) r->more = 0;
  return IMGDEC_READ_OK;
}

const uint8_t* imgdec_tell(const imgdec_Reader* r) {
  if (r->bitPos == 7) return r->cur;
  return r->cur + 1 < r->end ? r->cur + 1 : nullptr;
}

int imgdec_offset(const imgdec_Reader* r) { return static_cast<int>(r->cur - r->start); }

int imgdec_seek(imgdec_Reader* r, int offset) {
  // An offset equal to length is accepted and leaves the reader at its end, with more at 0.
  if (!r->start || offset < 0 || offset > r->length) return IMGDEC_ERR_DATA;
  r->cur = r->start + offset;
  r->bitPos = 7;
  r->stuffed = 1;
  r->more = r->cur < r->end ? 1 : 0;
  return IMGDEC_READ_OK;
}

int imgdec_readBits(imgdec_Reader* r, int count) {
  if (count < 0 || !r->more) return IMGDEC_BITS_END;
  if (r->bitPos == 7 && *r->cur == 0xFF) {
    if (r->cur + 1 >= r->end) return IMGDEC_BITS_END;
    // 0xFF followed by a nonzero byte is a JPEG marker, returned negated: FF D9 gives -217. The
    // cursor stays on the 0xFF, so the next call reports it again.
    if (r->cur[1] != 0) return -r->cur[1];
    r->stuffed = 0;
  }
  int value = 0;
  for (int i = 0; i < count; i++) {
    if (r->bitPos < 0) {
      r->bitPos = 7;
      imgdec_advance(r);
      if (!r->more) return IMGDEC_BITS_END;
      // stuffed at 0 means the byte just finished was an 0xFF whose following 0x00 is padding;
      // without this second step that zero would be read as picture bits.
      if (!r->stuffed) {
        imgdec_advance(r);
        if (!r->more) return IMGDEC_BITS_END;
        r->stuffed = 1;
      }
      if (*r->cur == 0xFF) {
        if (r->cur + 1 >= r->end) return IMGDEC_BITS_END;
        if (r->cur[1] != 0) return -r->cur[1];
        r->stuffed = 0;
      }
    }
    value = (value << 1) | ((*r->cur >> r->bitPos) & 1);
    r->bitPos--;
  }
  return value;
}
