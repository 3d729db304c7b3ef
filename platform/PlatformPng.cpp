/*
 * Converts between RGBA words and PNG data in memory, with thin wrappers that add the file access.
 * Encoding filters all rows, deflates them into a single IDAT chunk and puts a header and an end
 * chunk around it. Decoding walks the chunks and checks each sum, joins the picture data, inflates
 * it in one go and then undoes the filters row by row. Failures return false and write to *error,
 * which therefore must point at a string.
 */
#include "platform/PlatformPng.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Highest byte first, as PNG stores its numbers: 0x01020304 goes out as 1, 2, 3, 4.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  Put32(out, uint32_t(size));
  // Taken after the length is written, because the check sum covers the type and the data but not
  // the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  Put32(out, uint32_t(crc));
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Picks whichever of left, above and above-left lies nearest to a + b - c, with ties going to a,
// then b. For 10, 20 and 15 the estimate is 15, so c is chosen.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::vector<uint8_t> PlatformPngEncode(const uint32_t* pixels, int width, int height, int stride, bool alpha) {
  int bpp = alpha ? 4 : 3;
  size_t rowBytes = size_t(width) * bpp;
  // every row with the "sub" filter: small files for flat pictures, cheap to make
  std::vector<uint8_t> raw((rowBytes + 1) * height);
  for (int y = 0; y < height; y++) {
    uint8_t* row = &raw[(rowBytes + 1) * y];
    row[0] = 1;
    const uint32_t* src = pixels + size_t(y) * stride;
    for (int x = 0; x < width; x++)
      for (int c = 0; c < bpp; c++) {
        uint8_t v = uint8_t(src[x] >> (8 * c));
        uint8_t left = x ? uint8_t(src[x - 1] >> (8 * c)) : 0;
        // The difference wraps at 256: 4 after 250 is stored as 10, and the reader gets 250 + 10 =
        // 260, which is 4 again in a byte.
        row[1 + x * bpp + c] = uint8_t(v - left);
      }
  }
  // The worst-case size, so compress2 has room for any picture. It then sets zsize to the bytes
  // really used, and only those go into the chunk.
  uLongf zsize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zsize);
  compress2(z.data(), &zsize, raw.data(), uLong(raw.size()), 6);
  std::vector<uint8_t> out(kSignature, kSignature + 8);
  uint8_t ihdr[13];
  uint32_t w = uint32_t(width), h = uint32_t(height);
  // Width and height, high byte first: a width of 480 becomes 0, 0, 1, 224.
  for (int i = 0; i < 4; i++) ihdr[i] = uint8_t(w >> (24 - 8 * i)), ihdr[4 + i] = uint8_t(h >> (24 - 8 * i));
  ihdr[8] = 8;              // bit depth
  ihdr[9] = alpha ? 6 : 2;  // colour type
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  Chunk(out, "IHDR", ihdr, 13);
  Chunk(out, "IDAT", z.data(), zsize);
  Chunk(out, "IEND", nullptr, 0);
  return out;
}

bool PlatformPngWrite(const std::string& path, const uint32_t* pixels, int width, int height, int stride, bool alpha,
                      std::string* error) {
  std::vector<uint8_t> png = PlatformPngEncode(pixels, width, height, stride, alpha);
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  // The flush forces buffered bytes out here, where a full disk can still be reported; the result
  // of the later fclose is not looked at.
  if (!f || std::fwrite(png.data(), 1, png.size(), f.get()) != png.size() || std::fflush(f.get()) != 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

// Width and height are set only on success, but pixels may already be partly filled when a later
// row turns out bad.
bool PlatformPngDecode(const uint8_t* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height,
                       std::string* error) {
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    *error = "not a PNG file";
    return false;
  }
  size_t pos = 8;
  uint32_t w = 0, h = 0;
  int colourType = -1;
  std::vector<uint8_t> idat;
  bool end = false;
  while (!end) {
    // 12 bytes are the length, type and check sum of an empty chunk. pos never passes size, so the
    // subtraction cannot wrap.
    if (size - pos < 12) {
      *error = "PNG data ends inside a chunk";
      return false;
    }
    uint32_t len = Get32(data + pos);
    const uint8_t* type = data + pos + 4;
    // Compared by subtraction, since adding a huge len to pos could overflow where size_t has 32
    // bits.
    if (len > size - pos - 12) {
      *error = "PNG chunk runs past the end of the data";
      return false;
    }
    const uint8_t* body = data + pos + 8;
    if (uint32_t(crc32(0, type, len + 4)) != Get32(body + len)) {
      *error = "PNG chunk with a wrong check sum";
      return false;
    }
    if (!std::memcmp(type, "IHDR", 4)) {
      if (len != 13) {
        *error = "PNG header of a wrong size";
        return false;
      }
      w = Get32(body), h = Get32(body + 4);
      colourType = body[9];
      if (body[8] != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0 ||
          (colourType != 0 && colourType != 2 && colourType != 4 && colourType != 6)) {
        *error = "PNG other than 8-bit grey, grey and alpha, RGB or RGBA without interlacing";
        return false;
      }
      // Also bounds the memory: at four bytes a pixel the filtered rows take at most 65537 * 16384
      // bytes, about 1 GiB.
      if (w == 0 || h == 0 || w > 16384 || h > 16384) {
        *error = "PNG picture size out of range";
        return false;
      }
    } else if (!std::memcmp(type, "IDAT", 4)) {
      // Several IDAT chunks make up one zlib stream that may be cut at any byte, so they are
      // joined before inflating.
      idat.insert(idat.end(), body, body + len);
    } else if (!std::memcmp(type, "IEND", 4)) {
      end = true;
    }
    pos += 12 + len;
  }
  if (colourType < 0) {
    *error = "PNG without a header";
    return false;
  }
  int bpp = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
  size_t rowBytes = size_t(w) * bpp;
  std::vector<uint8_t> raw((rowBytes + 1) * h);
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK || rawSize != raw.size()) {
    *error = "PNG picture data that does not inflate to the picture's size";
    return false;
  }
  // The row above the first one counts as zeros.
  std::vector<uint8_t> prev(rowBytes, 0), cur(rowBytes);
  pixels->assign(size_t(w) * h, 0);
  for (uint32_t y = 0; y < h; y++) {
    const uint8_t* row = &raw[(rowBytes + 1) * y];
    uint8_t filter = row[0];
    for (size_t i = 0; i < rowBytes; i++) {
      // a is the byte one pixel to the left, b the one above and c the one above a. All are
      // already unfiltered, so the row has to be rebuilt from left to right.
      int a = i >= size_t(bpp) ? cur[i - bpp] : 0, b = prev[i], c = i >= size_t(bpp) ? prev[i - bpp] : 0;
      int v = row[1 + i];
      switch (filter) {
        case 0: break;
        case 1: v += a; break;
        case 2: v += b; break;
        // Summed as int: 200 and 100 average to 150, where a sum cut to a byte would give 22.
        case 3: v += (a + b) / 2; break;
        case 4: v += Paeth(a, b, c); break;
        default: *error = "PNG row with an unknown filter"; return false;
      }
      cur[i] = uint8_t(v);
    }
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t* p = &cur[size_t(x) * bpp];
      uint32_t r, g, b, al = 255;
      if (bpp <= 2) {
        r = g = b = p[0];
        if (bpp == 2) al = p[1];
      } else {
        r = p[0], g = p[1], b = p[2];
        if (bpp == 4) al = p[3];
      }
      (*pixels)[size_t(y) * w + x] = r | g << 8 | b << 16 | al << 24;
    }
    // The finished row becomes the one above; the old buffer is fully overwritten by the next row.
    std::swap(prev, cur);
  }
  *width = int(w), *height = int(h);
  return true;
}

bool PlatformPngRead(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height,
                     std::string* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) {
    *error = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) data.insert(data.end(), buf, buf + n);
  if (!PlatformPngDecode(data.data(), data.size(), pixels, width, height, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}
