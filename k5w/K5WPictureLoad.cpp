#include "k5w/K5WPictureLoad.h"

#include <algorithm>
#include <cstring>

#include "k5w/K5WTim2.h"

namespace {

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Level 0 of frame 0 of the picture's image: its rows and their pitch.
struct Rows {
  uint8_t* base;
  uint32_t pitch;
  uint8_t* Row(int y) const { return base + size_t(y) * pitch; }
};

Rows ImageRows(K5WPicture* picture) {
  const K5WImageBlock* b = picture->image;
  return {K5WPicture__GetImagePixels(picture, 0, 0), K5WImageBlock__Pitch(b->width, b->bitsPerPixel)};
}

// ---- TIM2 ----

// Pixel format of a TIM2 colour type: 16-bit, 24-bit, 32-bit, 4-bit and 8-bit; -1 for none.
int Tim2Format(int type) {
  static constexpr int kFormats[6] = {-1, K5W_PIXEL_5551, K5W_PIXEL_8888, K5W_PIXEL_8888, K5W_PIXEL_T4, K5W_PIXEL_T8};
  return type >= 0 && type < 6 ? kFormats[type] : -1;
}

// Converts one row of w texels of TIM2 colour type into the picture's layout.
void ConvertTim2Row(uint8_t* dst, const uint8_t* src, int type, uint32_t w) {
  switch (type) {
    case K5W_TIM2_RGB16: std::memcpy(dst, src, size_t(w) * 2); break;
    case K5W_TIM2_RGB24:
      for (uint32_t x = 0; x < w; x++) {
        dst[4 * x] = src[3 * x];
        dst[4 * x + 1] = src[3 * x + 1];
        dst[4 * x + 2] = src[3 * x + 2];
        dst[4 * x + 3] = 255;
      }
      break;
    case K5W_TIM2_RGB32:
      for (uint32_t x = 0; x < w; x++) {
        std::memcpy(dst + 4 * x, src + 4 * x, 3);
        dst[4 * x + 3] = K5WTim2__ExpandAlpha(src[4 * x + 3]);
      }
      break;
    case K5W_TIM2_IDTEX4: std::memcpy(dst, src, (w + 1) / 2); break;
    case K5W_TIM2_IDTEX8: std::memcpy(dst, src, w); break;
    default: break;
  }
}

// ---- BMP ----

// Escape codes of run-length BMP data (a zero count followed by one of these; any other value starts
// that many literal values).
constexpr int kBmpEndOfRow = 0;
constexpr int kBmpEndOfPicture = 1;
constexpr int kBmpDelta = 2;

// Writes one 4-bit texel (first texel of a byte in the low nibble).
void PutNibble(uint8_t* row, int x, int v) {
  uint8_t& b = row[x / 2];
  b = (x & 1) ? uint8_t((b & 0x0F) | (v & 0x0F) << 4) : uint8_t((b & 0xF0) | (v & 0x0F));
}

// Run-length BMP data (8-bit, or 4-bit with rle4) into the picture's rows, bottom row first. False
// when the data ends before the picture does.
bool DecodeBmpRle(const Rows& rows, int w, int h, const uint8_t* data, size_t size, size_t pos, bool rle4) {
  int x = 0, y = h - 1;
  auto put = [&](int v) {
    if (x < w) {
      if (rle4) {
        PutNibble(rows.Row(y), x, v);
      } else {
        rows.Row(y)[x] = uint8_t(v);
      }
    }
    x++;
  };
  while (y >= 0) {
    if (pos > size || size - pos < 2) return false;
    int count = data[pos], value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count && x < w; i++) put(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    switch (value) {
      case kBmpEndOfRow:
        y--;
        x = 0;
        break;
      case kBmpEndOfPicture: return true;
      case kBmpDelta:  // its two bytes are skipped, nothing moves
        if (size - pos < 2) return false;
        pos += 2;
        break;
      default: {  // literal values, padded to 16 bits
        size_t bytes = rle4 ? (size_t(value) + 1) / 2 : size_t(value);
        if (size - pos < bytes) return false;
        for (int i = 0; i < value; i++) {
          int v = rle4 ? ((i & 1) ? data[pos + i / 2] & 0x0F : data[pos + i / 2] >> 4) : data[pos + i];
          put(v);
        }
        pos += (bytes + 1) & ~size_t(1);
        break;
      }
    }
  }
  return true;
}

// ---- TGA ----

// TGA image types: colour-mapped or true-colour, with the run-length bit.
constexpr int kTgaColourMapped = 1;
constexpr int kTgaTrueColour = 2;
constexpr int kTgaRunLength = 8;

// One TGA pixel of bytesPerPixel bytes into the picture's layout.
void ConvertTgaPixel(uint8_t* dst, const uint8_t* src, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: dst[0] = src[0]; break;
    case 2: {
      uint32_t v = ReadU16(src);
      uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
      uint16_t out = uint16_t(r | g << 5 | b << 10 | 0x8000);
      dst[0] = uint8_t(out);
      dst[1] = uint8_t(out >> 8);
      break;
    }
    case 3:
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
      break;
    default:
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = src[3];
      break;
  }
}

}  // namespace

int K5WPicture__ReadTim2(K5WPicture* picture, const uint8_t* data, size_t size, int index) {
  if (size < sizeof(K5WTim2File)) return 0;
  int count = int16_t(ReadU16(data + 6));
  if (index < 0 || index >= count) return 0;
  if (!K5WTim2__CheckSize(data, size)) return 0;
  K5WPicture__Clear(picture);
  const K5WTim2Picture* pic = K5WTim2__GetPicture(data, index);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(pic);
  int levels = pic->levelCount;
  if (levels != 0) {
    if (!K5WPicture__CreateImage(picture, Tim2Format(pic->imageType), pic->width, pic->height, levels, 1, nullptr)) {
      return 0;
    }
    const uint8_t* src = base + pic->headerSize;
    uint32_t w = pic->width, h = pic->height;
    for (int l = 0; l < levels; l++) {
      uint8_t* dst = K5WPicture__GetImagePixels(picture, l, 0);
      uint32_t pitch = K5WImageBlock__Pitch(w, picture->image->bitsPerPixel);
      uint32_t rowBytes = K5WTim2__RowBytes(pic->imageType, w);
      for (uint32_t y = 0; y < h; y++)
        ConvertTim2Row(dst + size_t(y) * pitch, src + size_t(y) * rowBytes, pic->imageType, w);
      if (levels >= 2) {
        src += ReadU32(base + kK5WTim2LevelSizeOffset + 4 * size_t(l));
        w = (w + 1) / 2;
        h = (h + 1) / 2;
      }
    }
  }
  int c = pic->clutType & 7;
  if (c != 0) {
    int format = Tim2Format(c);
    int colors = pic->clutColors;
    if (!K5WPicture__CreatePalette(picture, format, colors, 1, 1, nullptr)) return 0;
    uint8_t* dst = K5WPicture__GetPalettePixels(picture, 0, 0);
    ConvertTim2Row(dst, base + pic->headerSize + pic->imageSize, c, uint32_t(colors));
    if (!(pic->clutType & 0x80) && (format == K5W_PIXEL_5551 || format == K5W_PIXEL_8888) && colors == 256) {
      K5WTim2__SwapClutRuns(dst, colors, format == K5W_PIXEL_8888 ? 4 : 2);
    }
  }
  return 1;
}

int K5WPicture__ReadBmp(K5WPicture* picture, const uint8_t* data, size_t size) {
  constexpr size_t kHeaders = 54;  // file header and a 40-byte information header
  if (size < kHeaders) return 0;
  uint32_t offset = ReadU32(data + 10);
  int32_t width = int32_t(ReadU32(data + 18));
  int32_t height = int32_t(ReadU32(data + 22));
  int bpp = ReadU16(data + 28);
  uint32_t compression = ReadU32(data + 30);
  K5WPicture__Clear(picture);

  int64_t n = (int64_t(offset) - int64_t(kHeaders)) / 4;
  if (n > 0 && bpp < 16) {
    int colors = n <= 16 ? 16 : 256;
    size_t copy = size_t(std::min<int64_t>(n, colors));
    if (size - kHeaders < copy * 4) return 0;
    if (!K5WPicture__CreatePalette(picture, K5W_PIXEL_8888, colors, 1, 1, nullptr)) return 0;
    uint8_t* dst = K5WPicture__GetPalettePixels(picture, 0, 0);
    for (size_t i = 0; i < copy; i++) {
      const uint8_t* e = data + kHeaders + 4 * i;
      dst[4 * i] = e[2];
      dst[4 * i + 1] = e[1];
      dst[4 * i + 2] = e[0];
      dst[4 * i + 3] = 255;
    }
  }

  int format;
  switch (bpp) {
    case 4: format = K5W_PIXEL_T4; break;
    case 8: format = K5W_PIXEL_T8; break;
    case 16: format = compression ? K5W_PIXEL_5650 : K5W_PIXEL_5551; break;
    case 24:
    case 32: format = K5W_PIXEL_8888; break;
    default: return 0;
  }
  if (!K5WPicture__CreateImage(picture, format, width, height, 1, 1, nullptr)) return 0;
  Rows rows = ImageRows(picture);
  int w = width, h = height;
  if (offset > size) return 0;
  if ((bpp == 4 || bpp == 8) && compression != 0) {
    return DecodeBmpRle(rows, w, h, data, size, offset, bpp == 4) ? 1 : 0;
  }
  size_t srcPitch = (size_t(w) * bpp + 31) / 32 * 4;
  if ((size - offset) / srcPitch < size_t(h)) return 0;
  for (int y = 0; y < h; y++) {
    const uint8_t* s = data + offset + size_t(h - 1 - y) * srcPitch;
    uint8_t* d = rows.Row(y);
    switch (bpp) {
      case 4:
        for (int i = 0; i < (w + 1) / 2; i++) d[i] = uint8_t(s[i] >> 4 | s[i] << 4);
        break;
      case 8: std::memcpy(d, s, size_t(w)); break;
      case 16:
        for (int x = 0; x < w; x++) {
          uint32_t v = ReadU16(s + 2 * x), out;
          if (compression) {  // 5-6-5 with blue low: red and blue change places
            out = (v & 0x07E0) | (v >> 11) | (v & 31) << 11;
          } else {  // x-5-5-5 with blue low: red low, blue high, alpha set
            out = (v >> 10 & 31) | (v & 0x03E0) | (v & 31) << 10 | 0x8000;
          }
          d[2 * x] = uint8_t(out);
          d[2 * x + 1] = uint8_t(out >> 8);
        }
        break;
      default:
        for (int x = 0; x < w; x++) {
          const uint8_t* p = s + size_t(x) * (bpp / 8);
          d[4 * x] = p[2];
          d[4 * x + 1] = p[1];
          d[4 * x + 2] = p[0];
          d[4 * x + 3] = bpp == 32 ? p[3] : 255;
        }
        break;
    }
  }
  return 1;
}

int K5WPicture__ReadTga(K5WPicture* picture, const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 18;
  if (size < kHeader) return 0;
  int idLength = data[0], mapType = data[1], type = data[2];
  int mapLength = ReadU16(data + 5), mapEntryBits = data[7];
  int width = ReadU16(data + 12), height = ReadU16(data + 14);
  int depth = data[16], descriptor = data[17];
  if ((type & ~kTgaRunLength) != kTgaColourMapped && (type & ~kTgaRunLength) != kTgaTrueColour) return 0;
  bool rle = (type & kTgaRunLength) != 0;
  size_t pos = kHeader + size_t(idLength);
  if (pos > size) return 0;
  K5WPicture__Clear(picture);

  if (mapType != 0) {
    if (!K5WPicture__CreatePalette(picture, K5W_PIXEL_8888, mapLength, 1, 1, nullptr)) return 0;
    int entryBytes = mapEntryBits == 24 ? 3 : 4;
    if ((size - pos) / size_t(entryBytes) < size_t(mapLength)) return 0;
    uint8_t* dst = K5WPicture__GetPalettePixels(picture, 0, 0);
    for (int i = 0; i < mapLength; i++) ConvertTgaPixel(dst + 4 * i, data + pos + size_t(i) * entryBytes, entryBytes);
    pos += size_t(mapLength) * entryBytes;
  }

  int format, bytesPerPixel;
  if (depth <= 8) {
    format = K5W_PIXEL_T8;
    bytesPerPixel = 1;
  } else if (depth <= 16) {
    format = K5W_PIXEL_5551;
    bytesPerPixel = 2;
  } else if (depth <= 24) {
    format = K5W_PIXEL_8888;
    bytesPerPixel = 3;
  } else {
    format = K5W_PIXEL_8888;
    bytesPerPixel = 4;
  }
  if (!K5WPicture__CreateImage(picture, format, width, height, 1, 1, nullptr)) return 0;
  Rows rows = ImageRows(picture);
  int outBytes = picture->image->bitsPerPixel / 8;
  bool topDown = (descriptor & 0x20) != 0;
  size_t total = size_t(width) * height;
  auto dest = [&](size_t i) {
    int r = int(i / size_t(width)), x = int(i % size_t(width));
    return rows.Row(topDown ? r : height - 1 - r) + size_t(x) * outBytes;
  };
  if (!rle) {
    if ((size - pos) / size_t(bytesPerPixel) < total) return 0;
    for (size_t i = 0; i < total; i++) ConvertTgaPixel(dest(i), data + pos + i * bytesPerPixel, bytesPerPixel);
    return 1;
  }
  size_t i = 0;
  while (i < total) {
    if (pos >= size) return 0;
    int h = data[pos++];
    size_t n = size_t(h & 0x7F) + 1;
    if (h & 0x80) {
      if (size - pos < size_t(bytesPerPixel)) return 0;
      for (size_t k = 0; k < n && i < total; k++) ConvertTgaPixel(dest(i++), data + pos, bytesPerPixel);
      pos += bytesPerPixel;
    } else {
      if ((size - pos) / size_t(bytesPerPixel) < n) return 0;
      for (size_t k = 0; k < n && i < total; k++)
        ConvertTgaPixel(dest(i++), data + pos + k * bytesPerPixel, bytesPerPixel);
      pos += n * bytesPerPixel;
    }
  }
  return 1;
}
