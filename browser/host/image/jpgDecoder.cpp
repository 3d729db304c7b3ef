// JPEG decoder: the marker walk and segment handlers, Huffman decoding, the baseline scan, the inverse
// transform (integer LLM, 13-bit constants, truncating shifts), nearest-neighbour upsampling and the
// fixed-point YCbCr conversion.
#include "browser/host/image/jpgDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "browser/host/image/imgdecMemory.h"
#include "browser/host/image/jpgDecoderInternal.h"

const uint8_t kJpgZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// ---- bit reader -----------------------------------------------------------------------------------

void jpg_bitsFill(jpg_Bits* b) {
  while (b->count <= 56 && !b->marker) {
    if (b->p >= b->end) return;
    uint8_t byte = *b->p;
    if (byte == 0xFF) {
      if (b->p + 1 >= b->end) return;  // a lone 0xFF at the end: no further bit
      if (b->p[1] != 0) {
        b->marker = b->p[1];
        return;
      }
      b->p += 2;
    } else {
      b->p++;
    }
    b->buffer |= static_cast<uint64_t>(byte) << (56 - b->count);
    b->count += 8;
  }
}

void jpg_bitsFromReader(jpg_Decoder* d, jpg_Bits* b) {
  imgdec_Reader* r = d->reader;
  b->buffer = 0;
  b->count = 0;
  b->marker = 0;
  b->end = r->end;
  if (!r->more || !r->cur) {
    b->p = b->base = r->end;
    return;
  }
  b->base = r->cur;
  if (r->bitPos == 7) {
    b->p = r->cur;
    return;
  }
  int k = r->bitPos + 1;  // bits of the current byte still unread
  if (k > 0) {
    b->buffer = static_cast<uint64_t>(*r->cur & ((1u << k) - 1)) << (64 - k);
    b->count = k;
  }
  b->p = r->cur + 1;
  if (!r->stuffed && b->p < b->end) b->p++;  // the 0x00 after a data 0xFF
}

void jpg_bitsToReader(jpg_Decoder* d, const jpg_Bits* b) {
  imgdec_Reader* r = d->reader;
  const uint8_t* q = b->p;
  int whole = (b->count + 7) / 8;  // data bytes still (partly) unread
  for (int i = 0; i < whole; i++) {
    if (q - 2 >= b->base && q[-1] == 0 && q[-2] == 0xFF) {
      q -= 2;
    } else {
      q -= 1;
    }
  }
  r->stuffed = 1;
  if (q >= r->end) {
    r->cur = r->end - 1;
    r->bitPos = -1;
    r->more = 0;
    return;
  }
  r->cur = q;
  r->more = 1;
  r->bitPos = b->count % 8 == 0 ? 7 : b->count % 8 - 1;
  if (r->bitPos != 7 && *q == 0xFF) r->stuffed = 0;
}

int jpg_decodeHuffman(jpg_Bits* b, const jpg_Huffman* t) {
  if (!t) return IMGDEC_ERR_DATA;
  if (b->count < 16) jpg_bitsFillFast(b);
  const uint32_t e = t->lookup[b->buffer >> (64 - jpg_Huffman::kLookupBits)];
  const int len = jpg_entryLength(e);
  if (len && len <= b->count) {
    b->buffer <<= len;
    b->count -= len;
    return jpg_entrySymbol(e);
  }
  // Bit by bit: the codes longer than the lookup, and the ones cut by a marker or the end.
  int code = 0;
  for (int l = 1; l <= 16; l++) {
    int bit = jpg_readBits(b, 1);
    if (bit < 0) return bit;
    code = (code << 1) | bit;
    int offset = code - t->firstCode[l];
    if (offset >= 0 && offset < t->count[l]) return t->symbols[t->firstSymbol[l] + offset];
  }
  return IMGDEC_ERR_DATA;
}

// ---- markers --------------------------------------------------------------------------------------

int jpg_nextMarker(jpg_Decoder* d) {
  // Byte by byte this reads on until a 0xFF whose next byte is not 0; the bytes between are passed
  // over in one search, leaving the reader as the byte reads would.
  imgdec_Reader* r = d->reader;
  if (!r->more) return IMGDEC_ERR_DATA;
  if (r->bitPos != 7) {
    imgdec_advance(r);
    r->bitPos = 7;
    if (!r->more) return IMGDEC_ERR_DATA;
  }
  r->stuffed = 1;
  for (;;) {
    const uint8_t* p = static_cast<const uint8_t*>(std::memchr(r->cur, 0xFF, static_cast<size_t>(r->end - r->cur)));
    if (!p) {
      r->cur = r->end - 1;
      r->more = 0;
      return IMGDEC_ERR_DATA;
    }
    if (p + 1 >= r->end) {  // a 0xFF as the last byte: the byte after it reads as 0
      r->cur = p;
      r->more = 0;
      return IMGDEC_ERR_DATA;
    }
    const int next = p[1];
    if (p + 2 < r->end) {
      r->cur = p + 2;
    } else {
      r->cur = p + 1;
      r->more = 0;
    }
    if (next != 0) return next;
    if (!r->more) return IMGDEC_ERR_DATA;
  }
}

namespace {

int jpg_onDNL(jpg_Decoder* d) {
  if (imgdec_readU16(d->reader, 1) != 4) return IMGDEC_ERR_DATA;
  int h = imgdec_readU16(d->reader, 1);
  if (!h) return IMGDEC_ERR_DATA;
  // The frame header took its height from the look-ahead and sized the MCU grid by it; a DNL met
  // later by the marker walk must not change the height the buffers were made for.
  if (!d->mcuRows) d->height = static_cast<uint16_t>(h);
  return IMGDEC_OK;
}

int jpg_onSOF0(jpg_Decoder* d) { return jpg_readFrame(d, false); }

int jpg_onDHT(jpg_Decoder* d) {
  imgdec_Reader* r = d->reader;
  const uint8_t* start = imgdec_tell(r);
  int length = imgdec_readU16(r, 1);
  if (length < 20 || !start) return IMGDEC_ERR_DATA;
  const uint8_t* segEnd = start + length;
  while (r->more && imgdec_tell(r) && imgdec_tell(r) < segEnd) {
    int tc = imgdec_readByte(r);
    int cls = tc >> 4, id = tc & 15;
    if (cls > 1 || id >= (d->progressive ? 4 : 2)) return IMGDEC_ERR_DATA;
    imgdec_free(d->huff[cls][id]);
    d->huff[cls][id] = nullptr;
    uint8_t counts[16];
    if (imgdec_readBytes(r, counts, 16) != 0) return IMGDEC_ERR_DATA;
    int total = 0;
    for (int i = 0; i < 16; i++) total += counts[i];
    if (!total) return IMGDEC_ERR_DATA;
    jpg_Huffman* t = static_cast<jpg_Huffman*>(imgdec_alloc(sizeof(jpg_Huffman) + static_cast<size_t>(total)));
    if (!t) return IMGDEC_ERR_MEMORY;
    d->huff[cls][id] = t;
    std::memset(t->lookup, 0, sizeof t->lookup);
    t->total = total;
    int code = 0, symbol = 0;
    t->firstCode[0] = t->count[0] = t->firstSymbol[0] = 0;
    for (int l = 1; l <= 16; l++) {
      t->firstCode[l] = code;
      t->count[l] = counts[l - 1];
      t->firstSymbol[l] = symbol;
      symbol += counts[l - 1];
      code = (code + counts[l - 1]) << 1;
    }
    if (imgdec_readBytes(r, t->symbols, total) != 0) return IMGDEC_ERR_DATA;
    // Lookup entries for the codes of up to 10 bits that fit their length, resolved where the extra
    // bits fit too (DC: every size; AC: symbols with a value).
    constexpr int kBits = jpg_Huffman::kLookupBits;
    for (int l = 1; l <= kBits; l++) {
      for (int k = 0; k < t->count[l]; k++) {
        int c = t->firstCode[l] + k;
        if (c >= (1 << l)) break;
        const int shift = kBits - l;
        const int sym = t->symbols[t->firstSymbol[l] + k];
        const int size = cls == 0 ? sym : sym & 15;
        uint32_t e = static_cast<uint32_t>((l << 7) | (sym << 11));
        if (cls == 1) e |= static_cast<uint32_t>(l + size);
        uint32_t* slot = t->lookup + (c << shift);
        if ((cls == 0 || size != 0) && l + size <= kBits) {
          // Each value of the extra bits covers the entries of the bits after them.
          const int span = 1 << (shift - size);
          for (int extra = 0; extra < (1 << size); extra++) {
            const int value = size ? jpg_extend(extra, size) : 0;
            const uint32_t resolved = (e & ~jpg_Huffman::kTotalMask) | static_cast<uint32_t>(l + size) |
                                      jpg_Huffman::kResolved | (static_cast<uint32_t>(value) << 19);
            for (int f = 0; f < span; f++) *slot++ = resolved;
          }
        } else {
          for (int f = 0; f < (1 << shift); f++) *slot++ = e;
        }
      }
    }
  }
  if (!r->more && imgdec_tell(r) != segEnd) return IMGDEC_ERR_DATA;
  return IMGDEC_OK;
}

int jpg_onDQT(jpg_Decoder* d) {
  imgdec_Reader* r = d->reader;
  int length = imgdec_readU16(r, 1);
  int tables = (length - 2) / 65;
  if (tables <= 0 || !r->more || r->end - r->cur <= tables) return IMGDEC_ERR_DATA;
  for (int t = 0; t < tables; t++) {
    int pq = imgdec_readByte(r);
    if ((pq >> 4) != 0 || (pq & 15) >= 4) return IMGDEC_ERR_DATA;
    uint32_t* q = d->quant[pq & 15];
    for (int k = 0; k < 64; k++) {
      int v = imgdec_readByte(r);
      if (!v) return IMGDEC_ERR_DATA;
      q[kJpgZigzag[k]] = static_cast<uint32_t>(v);
    }
  }
  return IMGDEC_OK;
}

int jpg_onSOS(jpg_Decoder* d) {
  imgdec_Reader* r = d->reader;
  int length = imgdec_readU16(r, 1);
  if (length <= 7) return IMGDEC_ERR_DATA;
  int n = imgdec_readByte(r);
  if (n != 1 && n != 3) return IMGDEC_ERR_DATA;
  d->scanComponents = static_cast<uint8_t>(n);
  int tableLimit = d->progressive ? 4 : 2;
  for (int i = 0; i < n; i++) {
    int sel = imgdec_readByte(r);
    if (sel >= 4) return IMGDEC_ERR_DATA;
    if (sel == 0 && d->comp[0].id != 0) return IMGDEC_ERR_DATA;
    if (sel == 3 && d->comp[0].id == 0) return IMGDEC_ERR_DATA;
    int tb = imgdec_readByte(r);
    if ((tb >> 4) >= tableLimit || (tb & 15) >= tableLimit) return IMGDEC_ERR_DATA;
    d->scanComp[i] = {static_cast<uint8_t>(sel), static_cast<uint8_t>(tb >> 4), static_cast<uint8_t>(tb & 15)};
  }
  d->ss = static_cast<uint8_t>(imgdec_readByte(r));
  d->se = static_cast<uint8_t>(imgdec_readByte(r));
  int a = imgdec_readByte(r);
  d->ah = static_cast<uint8_t>(a >> 4);
  d->al = static_cast<uint8_t>(a & 15);
  if (d->progressive && (d->ss >= 64 || d->se >= 64 || d->ah >= 14 || d->al >= 14 || d->se < d->ss)) {
    return IMGDEC_ERR_DATA;
  }
  return IMGDEC_OK;
}

int jpg_onDRI(jpg_Decoder* d) {
  imgdec_readU16(d->reader, 1);
  d->restartInterval = static_cast<uint32_t>(imgdec_readU16(d->reader, 1));
  return IMGDEC_OK;
}

int jpg_onAPP0(jpg_Decoder* d) {
  imgdec_Reader* r = d->reader;
  int length = imgdec_readU16(r, 1);
  // A length below the 7 bytes read here would move the reader backwards.
  if (length < 7) return IMGDEC_ERR_DATA;
  uint8_t id[5];
  for (uint8_t& b : id) b = static_cast<uint8_t>(imgdec_readByte(r));
  if (std::memcmp(id, "JFIF", 4) == 0) {
    d->jfifKind = 1;
  } else if (std::memcmp(id, "JFXX", 4) == 0) {
    d->jfifKind = 2;
  } else {
    d->jfifKind = 0;
    return IMGDEC_ERR_DATA;
  }
  imgdec_skip(r, length - 7);
  return IMGDEC_OK;
}

int jpg_skipSegment(jpg_Decoder* d) {
  int length = imgdec_readU16(d->reader, 1);
  if (length < 2) return IMGDEC_ERR_DATA;
  imgdec_skip(d->reader, length - 2);
  return IMGDEC_OK;
}

int jpg_acceptMarker(jpg_Decoder*) { return IMGDEC_OK; }
int jpg_refuseMarker(jpg_Decoder*) { return IMGDEC_ERR_DATA; }

using MarkerHandler = int (*)(jpg_Decoder*);

constexpr MarkerHandler jpg_markerHandlerOf(int m) {
  switch (m) {
    case 0x00:
    case 0xFF: return jpg_refuseMarker;
    case JPG_SOF0: return jpg_onSOF0;
    case JPG_SOF2: return jpg_onSOF2;
    case JPG_DHT: return jpg_onDHT;
    // the other frame kinds: extended, lossless, hierarchical, arithmetic coding
    case 0xC1:
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCD:
    case 0xCE:
    case 0xCF: return jpg_refuseMarker;
    case JPG_SOS: return jpg_onSOS;
    case JPG_DQT: return jpg_onDQT;
    case JPG_DNL: return jpg_onDNL;
    case JPG_DRI: return jpg_onDRI;
    case JPG_APP0: return jpg_onAPP0;
    case JPG_COM: return jpg_skipSegment;
    default: return m >= JPG_APP1 && m <= JPG_APP14 ? jpg_skipSegment : jpg_acceptMarker;
  }
}

// The handler of each byte that can follow 0xFF.
constexpr auto jpg_markerHandlers = [] {
  std::array<MarkerHandler, 256> table{};
  for (int m = 0; m < 256; m++) table[m] = jpg_markerHandlerOf(m);
  return table;
}();

// Whether the data reaches its end-of-image marker: its segments walked by their lengths, the
// entropy-coded data after each scan header passed up to the next marker that is not a restart.
bool jpg_reachesEnd(const uint8_t* data, size_t length) {
  size_t at = 2;  // after the start-of-image marker
  while (at + 1 < length) {
    if (data[at] != 0xFF) return false;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      at++;
      continue;
    }
    if (marker == JPG_EOI) return true;
    at += 2;
    if (marker == 0x01 || (marker >= JPG_RST0 && marker <= JPG_RST7)) continue;  // no length
    if (at + 1 >= length) return false;
    at += size_t(data[at]) << 8 | data[at + 1];
    if (marker != JPG_SOS) continue;
    // entropy-coded data: 0xFF 0x00 is a data byte, 0xFF 0xD0-0xD7 a restart
    for (;;) {
      const auto* p = at < length ? static_cast<const uint8_t*>(std::memchr(data + at, 0xFF, length - at)) : nullptr;
      if (!p || size_t(p - data) + 1 >= length) return false;
      at = size_t(p - data);
      const uint8_t next = p[1];
      if (next != 0 && !(next >= JPG_RST0 && next <= JPG_RST7)) break;
      at++;
    }
  }
  return false;
}

int jpg_readHeaders(jpg_Decoder* d) {
  int m;
  do {
    m = jpg_nextMarker(d);
    if (m < 0) return IMGDEC_ERR_DATA;
  } while (m != JPG_SOI);
  for (;;) {
    m = jpg_processMarker(d);
    if (m < 0) return m;
    if (m == JPG_EOI || m == JPG_SOS) return m;
  }
}

}  // namespace

int jpg_processMarker(jpg_Decoder* d) {
  int m = jpg_nextMarker(d);
  if (m < 0) return IMGDEC_ERR_DATA;
  int rc = jpg_markerHandlers[m & 0xFF](d);
  if (rc == IMGDEC_ERR_MEMORY) return IMGDEC_ERR_MEMORY;
  return rc < 0 ? -1 : m;
}

int jpg_readFrame(jpg_Decoder* d, bool progressive) {
  imgdec_Reader* r = d->reader;
  if (d->precision != 0) return IMGDEC_ERR_DATA;
  int length = imgdec_readU16(r, 1);
  if (length <= 10) return IMGDEC_ERR_DATA;
  int precision = imgdec_readByte(r);
  if (precision != 8) return IMGDEC_ERR_DATA;
  d->precision = 8;
  d->progressive = progressive ? 1 : 0;
  d->height = static_cast<uint16_t>(imgdec_readU16(r, 1));
  // A DNL segment further on gives the height instead.
  imgdec_Reader saved = *r;
  for (;;) {
    int m = jpg_nextMarker(d);
    if (m < 0 || m == JPG_EOI) break;
    if (m == JPG_DNL && jpg_onDNL(d) < 0) {
      *r = saved;
      return IMGDEC_ERR_DATA;
    }
  }
  *r = saved;
  if (!d->height) return IMGDEC_ERR_DATA;
  d->width = static_cast<uint16_t>(imgdec_readU16(r, 1));
  if (!d->width) return IMGDEC_ERR_DATA;
  int n = imgdec_readByte(r);
  if (n != 1 && n != 3) return IMGDEC_ERR_DATA;
  if (!progressive && !r->more) return IMGDEC_ERR_DATA;
  d->components = static_cast<uint8_t>(n);
  d->hMax = d->vMax = 1;
  for (int i = 0; i < n; i++) {
    jpg_Component& c = d->comp[i];
    c.id = static_cast<uint8_t>(imgdec_readByte(r));
    if (c.id >= 4) return IMGDEC_ERR_DATA;
    int s = imgdec_readByte(r);
    c.h = static_cast<uint8_t>(s >> 4);
    c.v = static_cast<uint8_t>(s & 15);
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return IMGDEC_ERR_DATA;
    if (c.h > d->hMax) d->hMax = c.h;
    if (c.v > d->vMax) d->vMax = c.v;
    c.quantTable = static_cast<uint8_t>(imgdec_readByte(r));
    if (c.quantTable >= 4) return IMGDEC_ERR_DATA;
  }
  d->widthBlocks = static_cast<uint16_t>((d->width - 1) / 8 + 1);
  d->heightBlocks = static_cast<uint16_t>((d->height - 1) / 8 + 1);
  if (n == 1) d->comp[0].h = d->comp[0].v = d->hMax = d->vMax = 1;
  d->mcusPerRow = static_cast<uint16_t>((d->widthBlocks + d->hMax - 1) / d->hMax);
  d->mcuRows = static_cast<uint16_t>((d->heightBlocks + d->vMax - 1) / d->vMax);
  return IMGDEC_OK;
}

// ---- inverse transform, upsampling, colour ------------------------------------------------------

namespace {

inline uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

// Whether every component's sampling divides the largest one: then each plane holds the component's
// own samples (h x 8 by v x 8) and the conversion reads them at y / fy, x / fx, which gives the same
// samples as replicating them into full-size planes. Other samplings replicate as written.
bool jpg_compactPlanes(const jpg_Decoder* d) {
  for (int i = 0; i < d->components; i++) {
    const jpg_Component& c = d->comp[i];
    if (d->hMax % c.h || d->vMax % c.v) return false;
  }
  return true;
}

// A block of compact planes whose AC coefficients are all zero: every sample is the transform's
// short form of the DC coefficient, (DC x quant x 4 >> 5) + 128 in its low 16 bits.
void jpg_dcToPlane(jpg_Decoder* d, int16_t dc, int i, int mx, int r, int c) {
  const jpg_Component& comp = d->comp[i];
  const uint32_t q0 = d->quant[comp.quantTable][0];
  const int16_t v = static_cast<int16_t>((static_cast<int32_t>(static_cast<uint32_t>(dc) * q0 * 4u) >> 5) + 128);
  const int stride = d->mcusPerRow * comp.h * 8;
  int16_t* out = d->planes[i] + r * 8 * stride + (mx * comp.h + c) * 8;
  int16_t row[8];
  for (int16_t& x : row) x = v;
  for (int y = 0; y < 8; y++) std::memcpy(out + y * stride, row, sizeof row);
}

void jpg_idctToPlane(jpg_Decoder* d, const int16_t* coef, int i, int mx, int r, int c) {
  const jpg_Component& comp = d->comp[i];
  const uint32_t* q = d->quant[comp.quantTable];
  if (d->compactPlanes) {  // the planes hold a whole MCU row
    const int stride = d->mcusPerRow * comp.h * 8;
    jpg_idct(coef, q, d->planes[i] + r * 8 * stride + (mx * comp.h + c) * 8, stride);
    return;
  }
  jpg_idct(coef, q, d->idctOut, 8);
  const int fy = d->vMax / comp.v, fx = d->hMax / comp.h;
  const int planeWidth = d->hMax * 8;
  int16_t* plane = d->planes[i];
  const int y0 = r * 8 * fy, x0 = c * 8 * fx;
  for (int y = 0; y < 8; y++) {
    int16_t* row = plane + (y0 + y * fy) * planeWidth + x0;
    const int16_t* src = d->idctOut + y * 8;
    for (int x = 0; x < 8; x++)
      for (int k = 0; k < fx; k++) row[x * fx + k] = src[x];
    for (int k = 1; k < fy; k++) std::memcpy(row + k * planeWidth, row, static_cast<size_t>(8 * fx) * 2);
  }
}

namespace {
// The colour terms of one chroma sample pair: R = Y + r, G = Y - g, B = Y + b.
struct ChromaTerms {
  int r, g, b;
};
inline ChromaTerms Terms(int cb, int cr) {
  return {(cr * 11485 - 1465984) >> 13, ((cb * 2819 - 356736) >> 13) + ((cr * 5850 - 748800) >> 13),
          (cb * 14516 - 1853952) >> 13};
}
// The colour terms of a row of n chroma samples: R = Y + r, G = Y - g, B = Y + b.
JPG_VECTOR_CLONES void ChromaRowTerms(const int16_t* __restrict cb, const int16_t* __restrict cr, int n,
                                      int32_t* __restrict tr, int32_t* __restrict tg, int32_t* __restrict tb) {
  for (int k = 0; k < n; k++) {
    int cbv = cb[k], crv = cr[k];
    tr[k] = (crv * 11485 - 1465984) >> 13;
    tg[k] = ((cbv * 2819 - 356736) >> 13) + ((crv * 5850 - 748800) >> 13);
    tb[k] = (cbv * 14516 - 1853952) >> 13;
  }
}

JPG_VECTOR_CLONES void GreyRow(const int16_t* __restrict Y, int cols, uint8_t* __restrict rgb) {
  for (int x = 0; x < cols; x++) {
    int v = Y[x];
    uint8_t c = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    rgb[x * 3] = rgb[x * 3 + 1] = rgb[x * 3 + 2] = c;
  }
}
}  // namespace

void jpg_convertMcuRow(jpg_Decoder* d, int my, int mcus) {
  if (!d->compactPlanes) return;
  const int pw = d->hMax * 8, ph = d->vMax * 8;
  int cols = d->width < mcus * pw ? d->width : mcus * pw;
  if (cols <= 0) return;
  const size_t stride = static_cast<size_t>(d->width) * 3;
  int sw[3] = {0, 0, 0}, fx[3] = {1, 1, 1}, fy[3] = {1, 1, 1};
  for (int i = 0; i < d->components; i++) {
    sw[i] = d->mcusPerRow * d->comp[i].h * 8;
    fx[i] = d->hMax / d->comp[i].h;
    fy[i] = d->vMax / d->comp[i].v;
  }
  int32_t *tr = d->rowTerms, *tg = tr + d->rowWidth, *tb = tg + d->rowWidth;
  int termsRow = -1;
  for (int y = 0; y < ph; y++) {
    uint8_t* out = d->rgb + (static_cast<size_t>(my) * ph + y) * stride;
    const int16_t* Y = d->planes[0] + (y / fy[0]) * sw[0];
    if (d->components == 1) {
      GreyRow(Y, cols, out);
      continue;
    }
    const int16_t* Cb = d->planes[1] + (y / fy[1]) * sw[1];
    const int16_t* Cr = d->planes[2] + (y / fy[2]) * sw[2];
    if (fx[0] == 1 && fx[1] == fx[2] && fy[1] == fy[2] && (fx[1] == 1 || fx[1] == 2)) {
      if (y / fy[1] != termsRow) {  // chroma rows shared by several luminance rows are worked once
        ChromaRowTerms(Cb, Cr, fx[1] == 2 ? (cols + 1) / 2 : cols, tr, tg, tb);
        termsRow = y / fy[1];
      }
      jpg_convertRow(Y, tr, tg, tb, cols, fx[1] == 2, out);
      continue;
    }
    for (int x = 0; x < cols; x++) {
      int yy = Y[x / fx[0]];
      ChromaTerms t = Terms(Cb[x / fx[1]], Cr[x / fx[2]]);
      out[x * 3] = Clamp(yy + t.r);
      out[x * 3 + 1] = Clamp(yy - t.g);
      out[x * 3 + 2] = Clamp(yy + t.b);
    }
  }
}

void jpg_convertMcu(jpg_Decoder* d, int mx, int my) {
  if (d->compactPlanes) return;  // converted a row at a time (jpg_convertMcuRow)
  const int pw = d->hMax * 8, ph = d->vMax * 8;
  const int x0 = mx * pw;
  int cols = d->width - x0;
  if (cols > pw) cols = pw;
  if (cols <= 0) return;
  const size_t stride = static_cast<size_t>(d->width) * 3;
  for (int y = 0; y < ph; y++) {
    uint8_t* out = d->rgb + (static_cast<size_t>(my) * ph + y) * stride + static_cast<size_t>(x0) * 3;
    const int16_t* Y = d->planes[0] + y * pw;
    const int16_t* Cb = d->planes[1] + y * pw;
    const int16_t* Cr = d->planes[2] + y * pw;
    for (int x = 0; x < cols; x++) {
      int yy = Y[x];
      ChromaTerms t = Terms(Cb[x], Cr[x]);
      out[x * 3] = Clamp(yy + t.r);
      out[x * 3 + 1] = Clamp(yy - t.g);
      out[x * 3 + 2] = Clamp(yy + t.b);
    }
  }
}

void jpg_fillUnconverted(jpg_Decoder* d, int mx, int my) {
  const int pw = d->hMax * 8, ph = d->vMax * 8;
  const size_t stride = static_cast<size_t>(d->width) * 3;
  size_t x0 = static_cast<size_t>(mx) * pw * 3;
  if (x0 < stride) {
    for (int y = 0; y < ph; y++) {
      size_t row = (static_cast<size_t>(my) * ph + y) * stride;
      if (row >= d->rgbSize) break;
      std::memset(d->rgb + row + x0, 0xFF, std::min(stride - x0, d->rgbSize - row - x0));
    }
  }
  size_t rest = (static_cast<size_t>(my) + 1) * ph * stride;
  if (rest < d->rgbSize) std::memset(d->rgb + rest, 0xFF, d->rgbSize - rest);
}

void jpg_freePlanes(jpg_Decoder* d) {
  for (int16_t*& p : d->planes) {
    imgdec_free(p);
    p = nullptr;
  }
  imgdec_free(d->coef);
  d->coef = nullptr;
  imgdec_free(d->rowTerms);
  d->rowTerms = nullptr;
}

int jpg_allocateOutput(jpg_Decoder* d, int mcuRows) {
  // Sizes are checked before anything is allocated: the buffer must fit one pool block.
  uint64_t size = static_cast<uint64_t>(mcuRows) * d->mcusPerRow * d->hMax * d->vMax * 192;
  if (size == 0 || size > static_cast<uint64_t>(INT32_MAX - 64)) return IMGDEC_ERR_MEMORY;
  imgdec_free(d->rgb);
  d->rgb = static_cast<uint8_t*>(imgdec_alloc(size));
  d->rgbSize = d->rgb ? size : 0;
  if (!d->rgb) return IMGDEC_ERR_MEMORY;
  // The buffer starts white: jpg_fillUnconverted whitens what the decoding does not reach.
  d->compactPlanes = jpg_compactPlanes(d);
  jpg_freePlanes(d);
  // One MCU's planes, or with compact planes a whole MCU row of each component's own samples and
  // the scratch rows of the conversion.
  size_t planeSize = static_cast<size_t>(d->hMax) * d->vMax * 64;
  if (d->compactPlanes) {
    planeSize *= d->mcusPerRow;
    d->rowWidth = d->mcusPerRow * d->hMax * 8;
    d->rowTerms = static_cast<int32_t*>(imgdec_alloc(static_cast<size_t>(d->rowWidth) * 3 * 4));
    if (!d->rowTerms) return IMGDEC_ERR_MEMORY;
  }
  for (int i = 0; i < 3; i++) {
    d->planes[i] = static_cast<int16_t*>(imgdec_alloc(planeSize * 2));
    if (!d->planes[i]) return IMGDEC_ERR_MEMORY;
    int16_t fill = i == 0 ? 0 : 128;  // greyscale pictures read Cb and Cr as 128
    for (size_t k = 0; k < planeSize; k++) d->planes[i][k] = fill;
  }
  d->coef = static_cast<int16_t*>(imgdec_alloc(64 * 2));
  return d->coef ? 1 : -2;
}

// ---- baseline scan --------------------------------------------------------------------------------

namespace {

// One AC coefficient (or run) the careful way, near a marker or the end of the data: 1 go on, 0 end
// of block, or -1.
int jpg_decodeAcCareful(jpg_Bits* b, const jpg_Huffman* ac, int16_t* coef, int* k) {
  const uint32_t e = jpg_peekEntry(b, ac);
  if (int n = jpg_resolvedBits(b, e)) {  // a run and a value in one lookup
    b->buffer <<= n;
    b->count -= n;
    *k += jpg_entryRun(e);
    if (*k > 63) return IMGDEC_ERR_DATA;
    coef[kJpgZigzag[*k]] = static_cast<int16_t>(jpg_entryValue(e));
    ++*k;
    return 1;
  }
  const int len = jpg_entryLength(e);
  if (jpg_entrySymbol(e) == 0 && len && len <= b->count) {  // end of block
    b->buffer <<= len;
    b->count -= len;
    return 0;
  }
  int sym = jpg_decodeHuffman(b, ac);
  if (sym == 0) return 0;
  if (sym < 0) return IMGDEC_ERR_DATA;
  int r = sym >> 4, sz = sym & 15;
  int value = 0;
  if (!sz) {
    if (r != 15) return IMGDEC_ERR_DATA;
  } else {
    int bits = jpg_readBits(b, sz);
    if (bits < 0) return IMGDEC_ERR_DATA;
    value = jpg_extend(bits, sz);
  }
  if (*k + r > 63) return IMGDEC_ERR_DATA;
  coef[kJpgZigzag[*k + r]] = static_cast<int16_t>(value);
  *k += r + 1;
  return 1;
}

// jpg_decodeBlock's result for a block whose AC coefficients are all zero (none was decoded).
constexpr int kDcOnly = 2;

// Decodes one block: IMGDEC_OK, kDcOnly or IMGDEC_ERR_DATA.
JPG_SHIFT_CLONES int jpg_decodeBlock(jpg_Decoder* d, jpg_Bits* b, int i, int16_t* coef) {
  const jpg_ScanComponent& sc = d->scanComp[i];
  const jpg_Huffman* dc = d->huff[0][sc.dcTable];
  const jpg_Huffman* ac = d->huff[1][sc.acTable];
  // Cleared in whole 16-byte pieces, which the compiler writes as single stores rather than calling
  // memset for every block.
  for (int k = 0; k < 64; k += 8) std::memset(coef + k, 0, 16);
  if (!dc) return IMGDEC_ERR_DATA;
  int diff = 0;
  if (jpg_haveFastBits(b)) {
    const uint32_t e = dc->lookup[b->buffer >> (64 - jpg_Huffman::kLookupBits)];
    if (const int n = jpg_entryBits(e)) {  // the size and the difference in one lookup
      b->buffer <<= n;
      b->count -= n;
      diff = jpg_entryValue(e);
    } else {
      const int s = jpg_decodeSymbolFast(b, dc);
      if (s < 0 || s > 16) return IMGDEC_ERR_DATA;
      if (s) diff = jpg_extend(jpg_takeBits(b, s), s);
    }
  } else {
    uint32_t e = jpg_peekEntry(b, dc);
    if (int n = jpg_resolvedBits(b, e)) {
      b->buffer <<= n;
      b->count -= n;
      diff = jpg_entryValue(e);
    } else {
      int s = jpg_decodeHuffman(b, dc);
      if (s < 0 || s > 16) return IMGDEC_ERR_DATA;
      if (s) {
        int bits = jpg_readBits(b, s);
        if (bits < 0) return IMGDEC_ERR_DATA;
        diff = jpg_extend(bits, s);
      }
    }
  }
  d->dcPred[i] = static_cast<int16_t>(d->dcPred[i] + diff);
  coef[0] = d->dcPred[i];
  if (!ac) return IMGDEC_ERR_DATA;
  // The buffer and its count stay in locals while the buffer holds 32 bits (the reader's record
  // would go through memory on every coefficient), and go back to it for the careful steps.
  uint64_t buffer = b->buffer;
  int count = b->count;
  int rc = IMGDEC_OK;
  for (int k = 1; k <= 63;) {
    if (count < kJpgFastBits) {
      b->buffer = buffer;
      b->count = count;
      const bool fast = jpg_haveFastBits(b);
      if (!fast) {
        // Through a copy: were k's own address taken, it would live in memory all through the loop.
        int next = k;
        rc = jpg_decodeAcCareful(b, ac, coef, &next);
        k = next;
      }
      buffer = b->buffer;
      count = b->count;
      if (!fast) {
        if (rc <= 0) {
          if (rc == 0) rc = k == 1 ? kDcOnly : IMGDEC_OK;
          break;
        }
        continue;
      }
    }
    const uint32_t e = ac->lookup[buffer >> (64 - jpg_Huffman::kLookupBits)];
    if (const int total = jpg_entryTotal(e)) {  // a code of the lookup with its extra bits
      const int sym = jpg_entrySymbol(e);
      const int r = sym >> 4, sz = sym & 15;
      if (sz) {
        // The value from the bits after the code, extended without a branch, so that entries that
        // hold their value and those that do not take one path.
        const int bits = static_cast<int>((buffer << jpg_entryLength(e)) >> (64 - sz));
        const int value = bits + (((bits >> (sz - 1)) - 1) & (1 - (1 << sz)));
        buffer <<= total;
        count -= total;
        k += r;
        if (k > 63) {
          rc = IMGDEC_ERR_DATA;
          break;
        }
        coef[kJpgZigzag[k]] = static_cast<int16_t>(value);
        k++;
        continue;
      }
      buffer <<= total;
      count -= total;
      if (sym == 0) {
        rc = k == 1 ? kDcOnly : IMGDEC_OK;
        break;
      }
      if (r != 15 || k + 15 > 63) {
        rc = IMGDEC_ERR_DATA;
        break;
      }
      k += 16;  // sixteen zeros
      continue;
    }
    int len = 0;
    const int sym = jpg_longSymbol(ac, buffer, &len);
    if (sym < 0) {
      rc = IMGDEC_ERR_DATA;
      break;
    }
    buffer <<= len;
    count -= len;
    if (sym == 0) {
      rc = k == 1 ? kDcOnly : IMGDEC_OK;
      break;
    }
    const int r = sym >> 4, sz = sym & 15;
    int value = 0;
    if (!sz) {
      if (r != 15) {
        rc = IMGDEC_ERR_DATA;
        break;
      }
    } else {
      value = jpg_extend(static_cast<int>((buffer >> 1) >> (63 - sz)), sz);
      buffer <<= sz;
      count -= sz;
    }
    if (k + r > 63) {
      rc = IMGDEC_ERR_DATA;
      break;
    }
    coef[kJpgZigzag[k + r]] = static_cast<int16_t>(value);
    k += r + 1;
  }
  b->buffer = buffer;
  b->count = count;
  return rc;
}

int jpg_decodeMcu(jpg_Decoder* d, jpg_Bits* b, int mx) {
  for (int i = 0; i < d->components; i++) {
    const jpg_Component& c = d->comp[i];
    for (int r = 0; r < c.v; r++) {
      for (int col = 0; col < c.h; col++) {
        const int rc = jpg_decodeBlock(d, b, i, d->coef);
        if (rc < 0) return IMGDEC_ERR_DATA;
        if (rc == kDcOnly && d->compactPlanes) {
          jpg_dcToPlane(d, d->coef[0], i, mx, r, col);
        } else {
          jpg_idctToPlane(d, d->coef, i, mx, r, col);
        }
      }
    }
  }
  return IMGDEC_OK;
}

int jpg_decodeBaseline(jpg_Decoder* d, int n) {
  if (n <= 0) return IMGDEC_ERR_DATA;
  int rc = jpg_allocateOutput(d, n);
  if (rc < 0) return rc;
  if (d->mcuRowsDone == 0) {
    std::memset(d->dcPred, 0, sizeof d->dcPred);
    d->restartCount = 0;
  }
  jpg_Bits bits;
  jpg_bitsFromReader(d, &bits);
  bool failed = false;
  int stopX = 0, stopY = n;
  for (int my = 0; my < n && !failed; my++) {
    for (int mx = 0; mx < d->mcusPerRow; mx++) {
      if (jpg_decodeMcu(d, &bits, mx) < 0) {
        failed = true;  // the picture keeps what was decoded; the rest stays white
        stopX = mx;
        stopY = my;
        jpg_convertMcuRow(d, my, mx);
        break;
      }
      jpg_convertMcu(d, mx, my);
      if (d->restartInterval && ++d->restartCount >= d->restartInterval) {
        d->restartCount = 0;
        jpg_bitsToReader(d, &bits);
        int m = jpg_nextMarker(d);
        if (m >= JPG_RST0 && m <= JPG_RST7) std::memset(d->dcPred, 0, sizeof d->dcPred);
        jpg_bitsFromReader(d, &bits);
      }
    }
    if (!failed) jpg_convertMcuRow(d, my, d->mcusPerRow);
  }
  if (!failed) jpg_bitsToReader(d, &bits);
  d->noBlock = failed && stopX == 0 && stopY == 0 && d->mcuRowsDone == 0;
  jpg_fillUnconverted(d, stopX, stopY);
  d->mcuRowsDone += static_cast<uint32_t>(n);
  jpg_freePlanes(d);
  return IMGDEC_OK;
}

}  // namespace

// ---- the calling pattern --------------------------------------------------------------------------

int jpg_create(jpg_Decoder** decoder) {
  *decoder = static_cast<jpg_Decoder*>(imgdec_alloc(sizeof(jpg_Decoder)));
  if (!*decoder) return IMGDEC_ERR_MEMORY;
  std::memset(*decoder, 0, sizeof(jpg_Decoder));
  (*decoder)->reader = static_cast<imgdec_Reader*>(imgdec_alloc(sizeof(imgdec_Reader)));
  if (!(*decoder)->reader) {
    imgdec_free(*decoder);
    *decoder = nullptr;
    return IMGDEC_ERR_MEMORY;
  }
  imgdec_readerInit((*decoder)->reader);
  return IMGDEC_OK;
}

int jpg_setData(jpg_Decoder* decoder, const uint8_t* data, int length) {
  if (!decoder || !decoder->reader) return IMGDEC_ERR_DATA;
  imgdec_readerSet(decoder->reader, data, data ? length : 0);
  return IMGDEC_OK;
}

int jpg_getInfo(jpg_Decoder* d, jpg_Info* info) {
  if (!d || !d->reader) return IMGDEC_ERR_DATA;
  const imgdec_Reader* r = d->reader;
  d->cut = r->start && jpg_reachesEnd(r->start, size_t(r->length)) ? 0 : 1;
  info->cut = d->cut;
  int rc = jpg_readHeaders(d);
  info->width = d->width;
  info->height = d->height;
  info->mcuRows = d->mcuRows;
  info->rowsDone = 0;
  info->progressive = d->progressive;
  info->rgb = nullptr;
  return rc;
}

int jpg_decode(jpg_Decoder* d, jpg_Info* info) {
  if (!d || !d->reader) return IMGDEC_ERR_DATA;
  int rc = info->progressive ? jpg_decodeProgressive(d, d->mcuRows) : jpg_decodeBaseline(d, d->mcuRows);
  // A cut file of which no block arrived would give a picture made only of the decoder's fill.
  if (rc == IMGDEC_OK && d->cut && d->noBlock) rc = IMGDEC_ERR_DATA;
  info->cut = d->cut;
  info->width = d->width;
  info->height = d->height;
  info->mcuRows = d->mcuRows;
  info->rowsDone = d->vMax * 8u * d->mcuRowsDone;
  info->progressive = d->progressive;
  info->rgb = rc == 1 ? d->rgb : nullptr;
  return rc;
}

int jpg_decodeRows(jpg_Decoder* d, jpg_Info* info, int n) {
  if (!d || d->progressive) return IMGDEC_ERR_DATA;
  if (d->mcuRowsDone + static_cast<uint32_t>(n > 0 ? n : 0) > d->mcuRows)
    n = static_cast<int>(d->mcuRows - d->mcuRowsDone);
  if (n <= 0) return IMGDEC_ERR_DATA;
  uint32_t before = d->vMax * 8u * d->mcuRowsDone;
  int rc = jpg_decodeBaseline(d, n);
  if (rc < 0) return rc;
  info->width = d->width;
  info->height = d->height;
  info->mcuRows = d->mcuRows;
  info->rowsDone = d->vMax * 8u * d->mcuRowsDone;
  info->progressive = 0;
  info->rgb = d->rgb;
  if (d->mcuRowsDone >= d->mcuRows) {
    info->rowsDone = d->height;
    return static_cast<int>(d->height - before);
  }
  return n * d->vMax * 8;
}

namespace {
void FreeAll(jpg_Decoder* d) {
  for (auto& cls : d->huff)
    for (jpg_Huffman*& t : cls) {
      imgdec_free(t);
      t = nullptr;
    }
  imgdec_free(d->rgb);
  d->rgb = nullptr;
  for (int16_t*& s : d->coefStore) {
    imgdec_free(s);
    s = nullptr;
  }
  jpg_freePlanes(d);
}
}  // namespace

int jpg_destroy(jpg_Decoder* d) {
  if (!d) return IMGDEC_ERR_DATA;
  FreeAll(d);
  imgdec_free(d->reader);
  imgdec_free(d);
  return IMGDEC_OK;
}

int jpg_reset(jpg_Decoder* d) {
  if (!d) return IMGDEC_ERR_DATA;
  FreeAll(d);
  imgdec_Reader* reader = d->reader;
  std::memset(d, 0, sizeof *d);
  d->reader = reader;
  if (reader) {
    reader->bitPos = 7;
    reader->stuffed = 1;
    reader->more = 1;
  }
  return IMGDEC_OK;
}
