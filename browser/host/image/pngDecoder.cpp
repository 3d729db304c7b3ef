// PNG decoder: the chunk walk, IDAT collection and inflation, unfiltering and row conversion.
#include "browser/host/image/pngDecoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "browser/host/image/imgdecMemory.h"
#include "browser/host/image/zinInflate.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Colour types of the header; bit 2 of the type says the pixels carry alpha.
enum png_ColourType : int {
  PNG_GREY = 0,
  PNG_RGB = 2,
  PNG_PALETTE = 3,
  PNG_GREY_ALPHA = 4,
  PNG_RGBA = 6,
};
constexpr int kAlphaBit = 4;

// Row filter types.
enum png_Filter : int {
  PNG_FILTER_NONE = 0,
  PNG_FILTER_SUB = 1,
  PNG_FILTER_UP = 2,
  PNG_FILTER_AVERAGE = 3,
  PNG_FILTER_PAETH = 4,
};

// What a chunk handler answers, and what one chunk step answers besides those.
constexpr int kChunkGoOn = 0;
constexpr int kChunkStop = 1;      // the image end
constexpr int kChunkRefused = -1;  // the handler refused the chunk
constexpr int kNoChunk = -1;       // no further chunk
constexpr int kChunkFailed = -2;   // a handler failed, or a chunk came before the header

// Adam7 passes 0-6.
constexpr int kStartRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kStartCol[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kColStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kBlockHeight[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kBlockWidth[7] = {8, 4, 4, 2, 2, 1, 1};

// Colours pass through unchanged without gAMA.
constexpr struct Identity {
  uint8_t v[256];
  constexpr Identity() : v() {
    for (int i = 0; i < 256; i++) v[i] = static_cast<uint8_t>(i);
  }
} kIdentity;

inline uint32_t BigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

int png_checkSignature(const png_Decoder* d) {
  return d->data && d->length >= 8 && std::memcmp(d->data, kSignature, 8) == 0;
}

int png_onIHDR(png_Decoder* d, const uint8_t* p, int len, int) {
  // The header must be the first chunk and the only one: a later one could change the size that the
  // caller took from png_getInfo, or the layout of rows already decoded.
  if (d->headerSeen || len != 13) return kChunkRefused;
  d->width = BigEndian32(p);
  d->height = BigEndian32(p + 4);
  d->bitDepth = p[8];
  d->colourType = p[9];
  d->compression = p[10];
  d->filterMethod = p[11];
  d->interlace = p[12];
  int depth = d->bitDepth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return kChunkRefused;
  switch (d->colourType) {
    case PNG_GREY: break;
    case PNG_RGB:
    case PNG_GREY_ALPHA:
    case PNG_RGBA:
      if (depth < 8) return kChunkRefused;
      break;
    case PNG_PALETTE:
      if (depth > 8) return kChunkRefused;
      break;
    default: return kChunkRefused;
  }
  if (d->colourType & kAlphaBit) d->transparent = 1;
  d->headerSeen = 1;
  return kChunkGoOn;
}

int png_onPLTE(png_Decoder* d, const uint8_t* p, int len, int) {
  if (len % 3) return kChunkRefused;
  uint32_t count = static_cast<uint32_t>(len / 3);
  if (d->colourType == PNG_GREY || d->colourType == PNG_GREY_ALPHA) return kChunkRefused;
  if (d->colourType == PNG_PALETTE && count > (1u << d->bitDepth)) return kChunkRefused;
  if (d->palette) return kChunkRefused;
  if (count > 256) count = 256;  // a colour picture's suggested palette: only the first 256 can be indexed
  d->palette = static_cast<uint8_t*>(imgdec_alloc(256 * 4));
  if (!d->palette) return kChunkRefused;
  for (int i = 0; i < 256; i++) {
    uint8_t* e = d->palette + i * 4;
    e[0] = 255;
    e[1] = e[2] = e[3] = 0;
  }
  d->paletteCount = count;
  for (uint32_t i = 0; i < count; i++) std::memcpy(d->palette + i * 4 + 1, p + i * 3, 3);
  return kChunkGoOn;
}

int png_onGAMA(png_Decoder* d, const uint8_t* p, int len, int) {
  if (len < 4) return kChunkRefused;
  d->gamma = BigEndian32(p);
  if (d->gammaTable) return kChunkGoOn;
  d->gammaTable = static_cast<uint8_t*>(imgdec_alloc(256));
  if (!d->gammaTable) return kChunkRefused;
  double exponent = 1.0 / (d->gamma / 100000.0 * 2.2);
  d->gammaTable[0] = 0;
  for (int i = 1; i < 256; i++) d->gammaTable[i] = static_cast<uint8_t>(255.0 * std::pow(i / 255.0, exponent) + 0.5);
  return kChunkGoOn;
}

int png_onPHYS(png_Decoder* d, const uint8_t* p, int len, int) {
  if (len < 9) return kChunkRefused;
  d->pixelsPerUnitX = BigEndian32(p);
  d->pixelsPerUnitY = BigEndian32(p + 4);
  d->unit = p[8];
  return kChunkGoOn;
}

int png_onTRNS(png_Decoder* d, const uint8_t* p, int len, int) {
  switch (d->colourType) {
    case PNG_GREY:
      if (len < 2) return kChunkRefused;
      d->transparent = 1;
      d->keyGrey = d->keyGreen = d->keyBlue = BigEndian16(p);
      return kChunkGoOn;
    case PNG_RGB:
      if (len < 6) return kChunkRefused;
      d->transparent = 1;
      d->keyGrey = BigEndian16(p);
      d->keyGreen = BigEndian16(p + 2);
      d->keyBlue = BigEndian16(p + 4);
      return kChunkGoOn;
    case PNG_PALETTE:
      if (d->palette) {
        d->transparent = 1;
        uint32_t n = d->paletteCount < static_cast<uint32_t>(len) ? d->paletteCount : static_cast<uint32_t>(len);
        for (uint32_t i = 0; i < n; i++) d->palette[i * 4] = p[i];
      }
      return kChunkGoOn;
    default: return kChunkGoOn;
  }
}

void png_closeChain(png_Decoder* d) {
  zin_close(d->chain);
  d->chain = nullptr;
}

// Writes one pixel: at (y, x) when plain, or the pass's block there, cut at the picture's edges.
struct PixelSink {
  png_Decoder* d;
  const uint8_t* gamma;
  int pass;  // -1 plain
  void Put(uint32_t y, uint32_t x, uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
    uint32_t w = d->width;
    uint8_t cr = gamma[r], cg = gamma[g], cb = gamma[b];
    if (pass < 0) {
      size_t i = static_cast<size_t>(y) * w + x;
      uint8_t* o = d->rgb + i * 3;
      o[0] = cr;
      o[1] = cg;
      o[2] = cb;
      d->alpha[i] = a;
      return;
    }
    uint32_t yEnd = y + kBlockHeight[pass] < d->height ? y + kBlockHeight[pass] : d->height;
    uint32_t xEnd = x + kBlockWidth[pass] < w ? x + kBlockWidth[pass] : w;
    for (uint32_t yy = y; yy < yEnd; yy++) {
      for (uint32_t xx = x; xx < xEnd; xx++) {
        size_t i = static_cast<size_t>(yy) * w + xx;
        uint8_t* o = d->rgb + i * 3;
        o[0] = cr;
        o[1] = cg;
        o[2] = cb;
        d->alpha[i] = a;
      }
    }
  }
};

// Grey samples through the gamma table to three equal colour bytes: the first w - 1 pixels are written
// four bytes at a time, each store's last byte overwritten by the next pixel, the last one byte by byte.
void png_greyToRgb(const uint8_t* grey, size_t step, uint32_t w, const uint8_t* gm, uint8_t* o) {
  uint32_t x = 0;
  for (; x + 1 < w; x++, grey += step, o += 3) {
    const uint32_t g = gm[*grey], rgb = g * 0x010101u;
    std::memcpy(o, &rgb, 4);
  }
  if (x < w) o[0] = o[1] = o[2] = gm[*grey];
}

// The common plain 8-bit forms, converted without the per-pixel dispatch.
bool png_convertRowFast(png_Decoder* d, const uint8_t* p, uint32_t y, const uint8_t* gm) {
  if (d->bitDepth != 8) return false;
  uint32_t w = d->width;
  uint8_t* o = d->rgb + static_cast<size_t>(y) * w * 3;
  uint8_t* a = d->alpha + static_cast<size_t>(y) * w;
  switch (d->colourType) {
    case PNG_GREY:
      png_greyToRgb(p, 1, w, gm, o);
      if (!d->transparent) {
        std::memset(a, 255, w);
      } else {
        for (uint32_t x = 0; x < w; x++) a[x] = p[x] == d->keyGrey ? 0 : 255;
      }
      return true;
    case PNG_GREY_ALPHA:
      png_greyToRgb(p, 2, w, gm, o);
      for (uint32_t x = 0; x < w; x++) a[x] = p[2 * x + 1];
      return true;
    case PNG_RGB:
      if (d->transparent) return false;
      for (uint32_t x = 0; x < w; x++, p += 3, o += 3) {
        o[0] = gm[p[0]];
        o[1] = gm[p[1]];
        o[2] = gm[p[2]];
      }
      std::memset(a, 255, w);
      return true;
    case PNG_RGBA:
      for (uint32_t x = 0; x < w; x++, p += 4, o += 3) {
        o[0] = gm[p[0]];
        o[1] = gm[p[1]];
        o[2] = gm[p[2]];
        a[x] = p[3];
      }
      return true;
    case PNG_PALETTE:
      for (uint32_t x = 0; x < w; x++, o += 3) {
        const uint8_t* e = d->palette + p[x] * 4;
        o[0] = gm[e[1]];
        o[1] = gm[e[2]];
        o[2] = gm[e[3]];
        a[x] = e[0];
      }
      return true;
    default: return false;
  }
}

// Converts one unfiltered row of pass `pass` (-1 plain) at picture row y.
void png_convertRow(png_Decoder* d, const uint8_t* p, int pass, uint32_t y, const uint8_t* gm) {
  if (pass < 0 && png_convertRowFast(d, p, y, gm)) return;
  PixelSink sink{d, gm, pass};
  const int depth = d->bitDepth;
  const uint32_t x0 = pass < 0 ? 0 : static_cast<uint32_t>(kStartCol[pass]);
  const uint32_t step = pass < 0 ? 1 : static_cast<uint32_t>(kColStep[pass]);
  int bitPos = 0;  // bit offset in the current byte for depths below 8
  auto nextBits = [&]() -> uint32_t {
    uint32_t v = (*p >> (8 - depth - bitPos)) & ((1u << depth) - 1);
    bitPos += depth;
    if (bitPos == 8) {
      bitPos = 0;
      p++;
    }
    return v;
  };
  // A sample of 8 or 16 bits: the whole value for key comparison, the high byte for the colour.
  auto sample = [&](uint32_t* whole) -> uint8_t {
    if (depth == 16) {
      *whole = (static_cast<uint32_t>(p[0]) << 8) | p[1];
      uint8_t hi = p[0];
      p += 2;
      return hi;
    }
    *whole = *p;
    return *p++;
  };
  for (uint32_t x = x0; x < d->width; x += step) {
    uint8_t r, g, b, a = 255;
    switch (d->colourType) {
      case PNG_PALETTE: {
        const uint8_t* e = d->palette + nextBits() * 4;  // 256 entries: never beyond the table
        r = e[1];
        g = e[2];
        b = e[3];
        a = e[0];
        break;
      }
      case PNG_GREY:
      case PNG_GREY_ALPHA: {
        uint32_t whole;
        if (depth < 8) {
          whole = nextBits();
          r = static_cast<uint8_t>(depth == 4 ? whole * 17 : depth == 2 ? whole * 85 : whole * 255);
        } else {
          r = sample(&whole);
        }
        g = b = r;
        if (d->colourType == PNG_GREY_ALPHA) {
          uint32_t wa;
          a = sample(&wa);
        } else if (d->transparent) {
          a = whole == d->keyGrey ? 0 : 255;
        }
        break;
      }
      default: {  // 2 and 6
        uint32_t wr, wg, wb;
        r = sample(&wr);
        g = sample(&wg);
        b = sample(&wb);
        if (d->colourType == PNG_RGBA) {
          uint32_t wa;
          a = sample(&wa);
        } else if (d->transparent) {
          a = wr == d->keyGrey && wg == d->keyGreen && wb == d->keyBlue ? 0 : 255;
        }
        break;
      }
    }
    sink.Put(y, x, r, g, b, a);
  }
}

// The Paeth predictor of the PNG standard: of a (left), b (above) and c (above left), the one nearest
// to a + b - c, preferring a, then b, on a tie; without branches.
inline uint32_t png_paeth(uint32_t a, uint32_t b, uint32_t c) {
  const int pa = std::abs(static_cast<int>(b) - static_cast<int>(c));
  const int pb = std::abs(static_cast<int>(a) - static_cast<int>(c));
  const int pc = std::abs(static_cast<int>(a + b) - 2 * static_cast<int>(c));
  const uint32_t best = pb < pa ? b : a;
  return pc < (pb < pa ? pb : pa) ? c : best;
}

// The filters that read the bytes to the left, one chain of `Dist` bytes per byte of a pixel: the
// bytes to the left (and above left) are kept in registers, not read back from the row just written.
template <png_Filter Filter, size_t Dist>
void png_unfilterChains(uint8_t* row, const uint8_t* prev, size_t n) {
  uint32_t left[Dist], aboveLeft[Dist];
  size_t first = n < Dist ? n : Dist;
  for (size_t k = 0; k < first; k++) {
    uint32_t up = prev ? prev[k] : 0;
    if (Filter == PNG_FILTER_AVERAGE) up >>= 1;
    row[k] = static_cast<uint8_t>(row[k] + (Filter == PNG_FILTER_SUB ? 0 : up));
    left[k] = row[k];
    aboveLeft[k] = prev ? prev[k] : 0;
  }
  size_t i = first;
  for (; i + Dist <= n; i += Dist) {
    for (size_t k = 0; k < Dist; k++) {
      const uint32_t above = prev ? prev[i + k] : 0;
      uint32_t predicted;
      if constexpr (Filter == PNG_FILTER_SUB)
        predicted = left[k];
      else if constexpr (Filter == PNG_FILTER_AVERAGE)
        predicted = (left[k] + above) >> 1;
      else
        predicted = png_paeth(left[k], above, aboveLeft[k]);
      left[k] = static_cast<uint8_t>(row[i + k] + predicted);
      row[i + k] = static_cast<uint8_t>(left[k]);
      aboveLeft[k] = above;
    }
  }
  // a row of bits whose byte count is not a multiple of the distance (none for whole-byte samples)
  for (; i < n; i++) {
    const uint32_t above = prev ? prev[i] : 0, a = row[i - Dist], c = prev ? prev[i - Dist] : 0;
    uint32_t predicted = Filter == PNG_FILTER_SUB       ? a
                         : Filter == PNG_FILTER_AVERAGE ? (a + above) >> 1
                                                        : png_paeth(a, above, c);
    row[i] = static_cast<uint8_t>(row[i] + predicted);
  }
}

template <png_Filter Filter>
void png_unfilterLeft(uint8_t* row, const uint8_t* prev, size_t n, size_t dist) {
  switch (dist) {
    case 1: return png_unfilterChains<Filter, 1>(row, prev, n);
    case 2: return png_unfilterChains<Filter, 2>(row, prev, n);
    case 3: return png_unfilterChains<Filter, 3>(row, prev, n);
    case 4: return png_unfilterChains<Filter, 4>(row, prev, n);
    case 6: return png_unfilterChains<Filter, 6>(row, prev, n);
    default: return png_unfilterChains<Filter, 8>(row, prev, n);
  }
}

// Unfilters a row in place against the previous row of its pass (NULL for the first, which reads as
// zeros); dist is the bytes of a pixel (1 for samples below 8 bits): 1, 2, 3, 4, 6 or 8.
void png_unfilter(int type, uint8_t* row, const uint8_t* prev, size_t n, size_t dist) {
  switch (type) {
    case PNG_FILTER_SUB: return png_unfilterLeft<PNG_FILTER_SUB>(row, nullptr, n, dist);
    case PNG_FILTER_UP:
      if (prev)
        for (size_t i = 0; i < n; i++) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      return;
    case PNG_FILTER_AVERAGE: return png_unfilterLeft<PNG_FILTER_AVERAGE>(row, prev, n, dist);
    case PNG_FILTER_PAETH: return png_unfilterLeft<PNG_FILTER_PAETH>(row, prev, n, dist);
    default: return;
  }
}

// The bytes of filtered rows that the header promises, for the inflater to size its output at once.
uint64_t png_rawSize(const png_Decoder* d) {
  uint64_t bitsPerPixel = d->bitDepth;
  if (d->colourType == PNG_RGB || d->colourType == PNG_RGBA) bitsPerPixel *= 3;
  if (d->colourType & 4) bitsPerPixel += d->bitDepth;
  const bool interlaced = d->interlace == 1;
  uint64_t total = 0;
  for (int pass = 0; pass < (interlaced ? 7 : 1); pass++) {
    uint64_t rowPixels =
        interlaced ? (d->width + kBlockWidth[pass] - 1) / static_cast<uint32_t>(kColStep[pass]) : d->width;
    uint64_t rowBytes = (bitsPerPixel * rowPixels + 7) / 8;
    uint32_t y0 = interlaced ? static_cast<uint32_t>(kStartRow[pass]) : 0;
    uint32_t yStep = interlaced ? static_cast<uint32_t>(kRowStep[pass]) : 1;
    if (rowBytes && d->height > y0) total += (1 + rowBytes) * ((d->height - y0 + yStep - 1) / yStep);
  }
  return total;
}

int png_onIDAT(png_Decoder* d, const uint8_t* p, int len, int nextIsIdat) {
  if (!d->chain) {
    if (len <= 0) return kChunkGoOn;
    d->chain = zin_open(p, len);
    if (!d->chain) return kChunkRefused;
  } else if (len > 0 && zin_append(d->chain, p, len) != 0) {
    return kChunkRefused;
  }
  if (nextIsIdat) return kChunkGoOn;
  if (d->colourType == PNG_PALETTE && !d->palette) {
    png_closeChain(d);
    return kChunkRefused;
  }
  uint8_t* raw = nullptr;
  int rawLength = 0;
  // Without memory for it the inflater grows its buffer as it goes, as it would unsized.
  const uint64_t expected = png_rawSize(d);
  if (expected && expected <= static_cast<uint64_t>(INT32_MAX)) zin_reserve(d->chain, static_cast<int>(expected));
  int rc = zin_inflate(d->chain, &raw, &rawLength);
  if (!(rc == 0 || (rc == -1 && rawLength > 0))) {
    png_closeChain(d);
    return kChunkRefused;
  }
  // Sizes are checked before anything is allocated: the buffers must fit one pool block.
  uint64_t pixels = static_cast<uint64_t>(d->width) * d->height;
  imgdec_free(d->rgb);
  imgdec_free(d->alpha);
  d->rgb = d->alpha = nullptr;
  if (pixels == 0 || pixels * 3 > static_cast<uint64_t>(INT32_MAX - 64)) {
    png_closeChain(d);
    return kChunkRefused;
  }
  d->rgb = static_cast<uint8_t*>(imgdec_alloc(pixels * 3));
  d->alpha = static_cast<uint8_t*>(imgdec_alloc(pixels));
  if (!d->rgb || !d->alpha) {
    imgdec_free(d->rgb);
    imgdec_free(d->alpha);
    d->rgb = d->alpha = nullptr;
    png_closeChain(d);
    return kChunkRefused;
  }
  const bool interlaced = d->interlace == 1;
  // what no row reaches stays black and transparent: a plain picture's rows are written whole, so only
  // those after the last one are cleared (below)
  if (interlaced) {
    std::memset(d->rgb, 0, pixels * 3);
    std::memset(d->alpha, 0, pixels);
  }

  uint64_t bitsPerPixel = d->bitDepth;
  if (d->colourType == PNG_RGB || d->colourType == PNG_RGBA) bitsPerPixel *= 3;
  if (d->colourType & 4) bitsPerPixel += d->bitDepth;
  size_t dist = bitsPerPixel / 8 ? bitsPerPixel / 8 : 1;
  const uint8_t* gm = d->gammaTable ? d->gammaTable : kIdentity.v;

  size_t pos = 0;
  uint32_t rowsWritten = 0;  // rows of a plain picture
  bool anyRow = false;
  const size_t available = static_cast<size_t>(rawLength);
  bool stop = false;
  for (int pass = 0; pass < (interlaced ? 7 : 1) && !stop; pass++) {
    uint64_t rowPixels =
        interlaced ? (d->width + kBlockWidth[pass] - 1) / static_cast<uint32_t>(kColStep[pass]) : d->width;
    uint64_t rowBytes = (bitsPerPixel * rowPixels + 7) / 8;
    if (!rowBytes) continue;
    uint32_t y0 = interlaced ? static_cast<uint32_t>(kStartRow[pass]) : 0;
    uint32_t yStep = interlaced ? static_cast<uint32_t>(kRowStep[pass]) : 1;
    const uint8_t* prev = nullptr;
    d->pass = interlaced ? pass : 0;
    for (uint64_t y = y0; y < d->height; y += yStep) {
      if (available - pos < 1 + rowBytes) {
        stop = true;
        break;
      }
      int filter = raw[pos];
      if (filter > 4) {
        png_closeChain(d);
        return kChunkRefused;
      }
      uint8_t* row = raw + pos + 1;
      png_unfilter(filter, row, prev, rowBytes, dist);
      d->row = static_cast<int>(y);
      png_convertRow(d, row, interlaced ? pass : -1, static_cast<uint32_t>(y), gm);
      prev = row;
      pos += 1 + rowBytes;
      rowsWritten = static_cast<uint32_t>(y) + 1;
      anyRow = true;
    }
  }
  // Compressed data that ended before a single row would give a picture of nothing but the fill.
  if (!anyRow && rc == -1) {
    png_closeChain(d);
    return kChunkRefused;
  }
  if (!interlaced) {
    const size_t written = static_cast<size_t>(rowsWritten) * d->width;
    std::memset(d->rgb + written * 3, 0, (pixels - written) * 3);
    std::memset(d->alpha + written, 0, pixels - written);
  }
  png_closeChain(d);
  return kChunkGoOn;
}

int png_onIEND(png_Decoder*, const uint8_t*, int, int) { return kChunkStop; }

struct ChunkHandler {
  char type[5];
  int (*handler)(png_Decoder*, const uint8_t*, int, int);
};

constexpr ChunkHandler png_chunkTable[] = {
    {"IDAT", png_onIDAT}, {"IEND", png_onIEND}, {"IHDR", png_onIHDR}, {"PLTE", png_onPLTE},
    {"gAMA", png_onGAMA}, {"pHYs", png_onPHYS}, {"tRNS", png_onTRNS},
};

// One chunk step: kChunkGoOn, kChunkStop, kNoChunk or kChunkFailed.
int png_readChunk(png_Decoder* d) {
  const uint8_t* end = d->data + d->length;
  if (end - d->cur < 8) {
    d->cut = 1;  // no IEND came
    return kNoChunk;
  }
  uint32_t length = BigEndian32(d->cur);
  const uint8_t* type = d->cur + 4;
  const uint8_t* body = d->cur + 8;
  if (length > static_cast<uint32_t>(end - body) || end - body - length < 4) d->cut = 1;  // cut data or CRC
  if (length > static_cast<uint32_t>(end - body)) length = static_cast<uint32_t>(end - body);
  // The header must come first: any chunk before it is refused.
  bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
  if (!d->headerSeen && !isHeader) return kChunkFailed;
  const uint8_t* next = body + length;
  d->cur = end - next < 4 ? end : next + 4;
  for (const ChunkHandler& h : png_chunkTable) {
    if (std::memcmp(type, h.type, 4) != 0) continue;
    int nextIsIdat = 0;
    if (h.handler == png_onIDAT && end - d->cur >= 8) nextIsIdat = std::memcmp(d->cur + 4, "IDAT", 4) == 0;
    int rc = h.handler(d, body, static_cast<int>(length), nextIsIdat);
    return rc < 0 ? kChunkFailed : rc;
  }
  return kChunkGoOn;
}

}  // namespace

int png_create(png_Decoder** decoder) {
  *decoder = static_cast<png_Decoder*>(imgdec_alloc(sizeof(png_Decoder)));
  if (!*decoder) return 0;
  return png_reset(*decoder);
}

int png_reset(png_Decoder* decoder) {
  std::memset(decoder, 0, sizeof *decoder);
  return 1;
}

int png_setData(png_Decoder* decoder, const uint8_t* data, int length) {
  if (!decoder || !data || length <= 0) return 0;
  decoder->data = decoder->cur = data;
  decoder->length = length;
  return 1;
}

int png_getInfo(png_Decoder* d, png_Info* info) {
  if (!png_checkSignature(d)) return 0;
  d->cur = d->data + 8;
  d->headerSeen = 0;
  d->cut = 0;
  int rc = png_readChunk(d);
  d->cur = d->data;
  info->cut = d->cut;
  if (rc < 0 || !d->headerSeen) return 0;
  info->width = d->width;
  info->height = d->height;
  info->transparent = d->transparent;
  info->rows = 0;
  info->rgb = nullptr;
  info->alpha = nullptr;
  return 1;
}

int png_decode(png_Decoder* d, png_Info* info) {
  if (!png_checkSignature(d)) return 0;
  d->cur = d->data + 8;
  d->headerSeen = 0;
  d->cut = 0;
  int rc;
  do {
    rc = png_readChunk(d);
  } while (rc == kChunkGoOn);
  if (d->chain) png_closeChain(d);
  info->cut = d->cut;
  if (rc == kChunkFailed || !d->rgb) return 0;
  info->width = d->width;
  info->height = d->height;
  info->transparent = d->transparent;
  info->rows = d->height;
  info->rgb = d->rgb;
  info->alpha = d->alpha;
  return 1;
}

int png_destroy(png_Decoder* d) {
  if (!d) return 1;
  imgdec_free(d->gammaTable);
  imgdec_free(d->rgb);
  imgdec_free(d->alpha);
  imgdec_free(d->palette);
  if (d->chain) zin_close(d->chain);
  imgdec_free(d);
  return 1;
}
