// Progressive JPEG: every scan is decoded into a store holding every coefficient block of the picture;
// after the last scan (or after damage) the blocks are transformed and converted like a baseline
// picture of the final coefficients.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "browser/host/image/imgdecMemory.h"
#include "browser/host/image/jpgDecoderInternal.h"

namespace {

// Zeroes the store of component i up to MCU row my. The store is zeroed a row at a time as the scans
// first reach it rather than all at once, so that a large picture's store is not written twice over
// before the first scan has used it.
__attribute__((noinline)) void ZeroStoreRows(jpg_Decoder* d, int i, int my) {
  const size_t rowBlocks = static_cast<size_t>(d->mcusPerRow) * d->comp[i].h * d->comp[i].v;
  const size_t from = d->storeRowsZeroed[i];
  std::memset(d->coefStore[i] + from * rowBlocks * 64, 0, (static_cast<size_t>(my) + 1 - from) * rowBlocks * 128);
  d->storeRowsZeroed[i] = static_cast<uint16_t>(my + 1);
}

constexpr int kPrefetchBlocks = 8;

// Block (bx, by) inside MCU (mx, my) of component i, or NULL outside the MCU grid.
int16_t* jpg_getBlock(jpg_Decoder* d, int i, int mx, int my, int bx, int by) {
  const jpg_Component& c = d->comp[i];
  if (!d->coefStore[i] || mx < 0 || my < 0 || mx >= d->mcusPerRow || my >= d->mcuRows || bx >= c.h || by >= c.v)
    return nullptr;
  if (my >= d->storeRowsZeroed[i]) ZeroStoreRows(d, i, my);
  size_t index = (static_cast<size_t>(my) * d->mcusPerRow + mx) * c.h * c.v + static_cast<size_t>(by) * c.h + bx;
  int16_t* block = d->coefStore[i] + index * 64;
  // The scans go through the store in order: the block a few ahead is fetched while this one is
  // worked (a fetch past the store's end is only a hint and reads nothing).
  __builtin_prefetch(block + kPrefetchBlocks * 64, 1);
  return block;
}

JPG_SHIFT_CLONES int jpg_decodeDcFirst(jpg_Decoder* d, jpg_Bits* b, int i, int sc, int16_t* coef) {
  const jpg_Huffman* dc = d->huff[0][d->scanComp[sc].dcTable];
  if (!dc) return IMGDEC_ERR_DATA;
  int diff = 0;
  const uint32_t e = jpg_peekEntry(b, dc);
  if (int n = jpg_resolvedBits(b, e)) {  // the size and the difference in one lookup
    b->buffer <<= n;
    b->count -= n;
    diff = jpg_entryValue(e);
  } else if (jpg_haveFastBits(b)) {
    const int s = jpg_decodeSymbolFast(b, dc);
    if (s < 0 || s > 16) return IMGDEC_ERR_DATA;
    if (s) diff = jpg_extend(jpg_takeBits(b, s), s);
  } else {
    int s = jpg_decodeHuffman(b, dc);
    if (s < 0 || s > 16) return IMGDEC_ERR_DATA;
    if (s) {
      int bits = jpg_readBits(b, s);
      if (bits < 0) return IMGDEC_ERR_DATA;
      diff = jpg_extend(bits, s);
    }
  }
  d->dcPred[i] = static_cast<int16_t>(d->dcPred[i] + diff);
  coef[0] = static_cast<int16_t>(static_cast<uint32_t>(static_cast<int32_t>(d->dcPred[i])) << d->al);
  return IMGDEC_OK;
}

int jpg_decodeDcRefine(jpg_Decoder* d, jpg_Bits* b, int16_t* coef) {
  int bit = jpg_readBits(b, 1);
  if (bit < 0) return IMGDEC_ERR_DATA;
  if (bit) coef[0] = static_cast<int16_t>(coef[0] | (1 << d->al));
  return IMGDEC_OK;
}

JPG_SHIFT_CLONES int jpg_decodeAcFirst(jpg_Decoder* d, jpg_Bits* b, int sc, int16_t* coef) {
  if (d->eobRun) {
    d->eobRun--;
    return IMGDEC_OK;
  }
  const jpg_Huffman* ac = d->huff[1][d->scanComp[sc].acTable];
  if (!ac) return IMGDEC_ERR_DATA;
  for (int k = d->ss; k <= d->se;) {
    if (jpg_haveFastBits(b)) {
      // A code of the lookup with a value: the value from the bits after the code, as in baseline.
      const uint32_t e = ac->lookup[b->buffer >> (64 - jpg_Huffman::kLookupBits)];
      const int sym = jpg_entrySymbol(e);
      if (const int total = jpg_entryTotal(e); total && (sym & 15)) {
        const int r = sym >> 4, sz = sym & 15;
        const int bits = static_cast<int>((b->buffer << jpg_entryLength(e)) >> (64 - sz));
        const int value = bits + (((bits >> (sz - 1)) - 1) & (1 - (1 << sz)));
        b->buffer <<= total;
        b->count -= total;
        if (k + r > 63) return IMGDEC_ERR_DATA;
        coef[kJpgZigzag[k + r]] = static_cast<int16_t>(static_cast<uint32_t>(value) << d->al);
        k += r + 1;
        continue;
      }
    }
    const uint32_t e = jpg_peekEntry(b, ac);
    if (int n = jpg_resolvedBits(b, e)) {  // a run and a value in one lookup
      b->buffer <<= n;
      b->count -= n;
      const int r = jpg_entryRun(e);
      if (k + r > 63) return IMGDEC_ERR_DATA;
      coef[kJpgZigzag[k + r]] = static_cast<int16_t>(static_cast<uint32_t>(jpg_entryValue(e)) << d->al);
      k += r + 1;
      continue;
    }
    // With 32 bits in the buffer, the symbol and the bits after it (up to 15) need no checks.
    const bool fast = jpg_haveFastBits(b);
    int sym = fast ? jpg_decodeSymbolFast(b, ac) : jpg_decodeHuffman(b, ac);
    if (sym < 0) return IMGDEC_ERR_DATA;
    int r = sym >> 4, s = sym & 15;
    int value = 0;
    if (s) {
      int bits = fast ? jpg_takeBits(b, s) : jpg_readBits(b, s);
      if (bits < 0) return IMGDEC_ERR_DATA;
      value = static_cast<int>(static_cast<uint32_t>(jpg_extend(bits, s)) << d->al);
    } else if (r != 15) {
      int bits = fast ? jpg_takeBits(b, r) : jpg_readBits(b, r);
      if (bits < 0) return IMGDEC_ERR_DATA;
      d->eobRun = (1u << r) + static_cast<uint32_t>(bits) - 1;
      return IMGDEC_OK;
    }
    if (k + r > 63) return IMGDEC_ERR_DATA;
    coef[kJpgZigzag[k + r]] = static_cast<int16_t>(value);
    k += r + 1;
  }
  return IMGDEC_OK;
}

// The scan ran into a 0xFF 0xFF pair (the bit reader answers minus the byte after 0xFF).
constexpr int kPairEndsScan = 2;
constexpr int kFFAfterFF = -0xFF;

// Result of a refinement read: 1 or 0 for the bit, IMGDEC_ERR_DATA, or kPairEndsScan.
int RefineBit(jpg_Bits* b, bool pairEndsScan) {
  int bit = jpg_readBits(b, 1);
  if (bit >= 0) return bit;
  if (bit == kFFAfterFF && pairEndsScan) return kPairEndsScan;
  return IMGDEC_ERR_DATA;
}

// Zigzag position of each natural position.
constexpr struct ZigzagOf {
  uint8_t v[64];
  constexpr ZigzagOf() : v() {
    constexpr uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    for (int k = 0; k < 64; k++) v[zigzag[k]] = static_cast<uint8_t>(k);
  }
} kZigzagOf;

// The zigzag positions of a block's non-zero coefficients, one bit each.
uint64_t NonZeroZigzag(const int16_t* coef) {
  uint64_t natural = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int k = 0; k < 64; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + k + 8));
    const __m128i isZero = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
    natural |= static_cast<uint64_t>(~_mm_movemask_epi8(isZero) & 0xFFFF) << k;
  }
#else
  for (int k = 0; k < 64; k++) natural |= static_cast<uint64_t>(coef[k] != 0) << k;
#endif
  uint64_t zigzag = 0;
  for (; natural; natural &= natural - 1) zigzag |= 1ull << kZigzagOf.v[__builtin_ctzll(natural)];
  return zigzag;
}

// Whether the buffer holds `bits` bits, filling it first where it does not.
inline bool HaveBits(jpg_Bits* b, int bits) {
  if (b->count >= bits) return true;
  jpg_bitsFillFast(b);
  return b->count >= bits;
}

// Refines the coefficients at the zigzag positions of `nonZero` with one bit each, taken from the
// buffer at once and in zigzag order; the buffer holds them.
inline void RefineFromBuffer(jpg_Bits* b, int16_t* coef, uint64_t nonZero, int p) {
  const uint64_t bits = b->buffer;
  int n = 0;
  for (; nonZero; nonZero &= nonZero - 1, n++) {
    // Without a branch on the sign or on the bit (either is as likely as not): a non-zero c steps by
    // p when positive and by m = -p when negative, where its bit is set.
    int16_t& c = coef[kJpgZigzag[__builtin_ctzll(nonZero)]];
    const int v = c, sign = v >> 15;
    const int step = (p ^ sign) - sign;
    c = static_cast<int16_t>(v + (step & -static_cast<int>((bits << n) >> 63)));
  }
  b->buffer = bits << n;
  b->count -= n;
}

// Refines every non-zero coefficient from zigzag position `from` to se, in zigzag order (the zero ones
// are passed over through a mask rather than one by one): IMGDEC_OK, IMGDEC_ERR_DATA or kPairEndsScan.
// nonZero: the zigzag positions of the block's non-zero coefficients.
int RefineRest(jpg_Decoder* d, jpg_Bits* b, int16_t* coef, uint64_t nonZero, int from, bool pairEndsScan) {
  const int p = 1 << d->al, m = -(1 << d->al);
  if (from > d->se) return IMGDEC_OK;
  uint64_t left = nonZero & (~0ull << from) & (~0ull >> (63 - d->se));
  if (HaveBits(b, d->se - from + 1)) {  // no bit of them can meet a marker or the end
    RefineFromBuffer(b, coef, left, p);
    return IMGDEC_OK;
  }
  for (; left; left &= left - 1) {
    int16_t& c = coef[kJpgZigzag[__builtin_ctzll(left)]];
    int bit = RefineBit(b, pairEndsScan);
    if (bit < 0 || bit == kPairEndsScan) return bit < 0 ? IMGDEC_ERR_DATA : kPairEndsScan;
    if (bit) c = static_cast<int16_t>(c + (c > 0 ? p : m));
  }
  return IMGDEC_OK;
}

// The scan met 0xFF 0xFF: step over one byte of it; the rest of the scan is passed over.
int EndScanAtPair(jpg_Decoder* d, jpg_Bits* b) {
  b->buffer = 0;
  b->count = 0;
  b->marker = 0;
  if (b->p < b->end) b->p++;
  d->scanEnded = 1;
  return IMGDEC_OK;
}

JPG_SHIFT_CLONES int jpg_decodeAcRefine(jpg_Decoder* d, jpg_Bits* b, int sc, int16_t* coef) {
  const int p = 1 << d->al, m = -(1 << d->al);
  uint64_t nonZero = NonZeroZigzag(coef);
  if (d->eobRun) {
    int rc = RefineRest(d, b, coef, nonZero, d->ss, true);
    if (rc == kPairEndsScan) return EndScanAtPair(d, b);
    if (rc < 0) return IMGDEC_ERR_DATA;
    d->eobRun--;
    return IMGDEC_OK;
  }
  const jpg_Huffman* ac = d->huff[1][d->scanComp[sc].acTable];
  int k = d->ss;
  while (k <= d->se) {
    int sym = ac && jpg_haveFastBits(b) ? jpg_decodeSymbolFast(b, ac) : jpg_decodeHuffman(b, ac);
    if (sym < 0) return IMGDEC_ERR_DATA;
    int r = sym >> 4, s = sym & 15;
    int value = 0;
    if (s) {
      if (s != 1) return IMGDEC_ERR_DATA;
      int bit = jpg_readBits(b, 1);
      if (bit < 0) return IMGDEC_ERR_DATA;
      value = bit ? p : m;
    } else if (r != 15) {
      int bits = 0;
      if (r > 0) {
        bits = jpg_readBits(b, r);
        if (bits == kFFAfterFF) return EndScanAtPair(d, b);
        if (bits < 0) return IMGDEC_ERR_DATA;
      }
      int rc = RefineRest(d, b, coef, nonZero, k, true);
      if (rc == kPairEndsScan) return EndScanAtPair(d, b);
      if (rc < 0) return IMGDEC_ERR_DATA;
      d->eobRun = (1u << r) + static_cast<uint32_t>(bits) - 1;
      return IMGDEC_OK;
    }
    if (k + r > 63) return IMGDEC_ERR_DATA;
    // The (r + 1)th zero coefficient from k on, found through the mask, and the non-zero ones before
    // it refined from the buffer at once where it holds a bit for each.
    uint64_t zeros = ~nonZero & (~0ull << k);
    for (int i = 0; i < r; i++) zeros &= zeros - 1;
    if (zeros) {
      const int pos = __builtin_ctzll(zeros);
      if (HaveBits(b, pos - k)) {
        RefineFromBuffer(b, coef, nonZero & ~(~0ull << pos) & (~0ull << k), p);
        if (s) {
          coef[kJpgZigzag[pos]] = static_cast<int16_t>(value);
          nonZero |= 1ull << pos;
        }
        k = pos + 1;
        continue;
      }
    }
    int pos = k;
    for (;; pos++) {
      if (pos > 63) return IMGDEC_ERR_DATA;
      int16_t& c = coef[kJpgZigzag[pos]];
      if (c) {
        int bit = jpg_readBits(b, 1);
        if (bit < 0) return IMGDEC_ERR_DATA;
        if (bit) c = static_cast<int16_t>(c + (c > 0 ? p : m));
      } else if (--r < 0) {
        break;
      }
    }
    if (s) {
      coef[kJpgZigzag[pos]] = static_cast<int16_t>(value);
      nonZero |= 1ull << pos;
    }
    k = pos + 1;
  }
  return IMGDEC_OK;
}

// One block of a single-component scan; coef is NULL outside the MCU grid.
int jpg_decodeBlockProgressive(jpg_Decoder* d, jpg_Bits* b, int i, int16_t* coef) {
  if (!coef) return IMGDEC_ERR_DATA;
  if (d->ss == 0) return d->ah == 0 ? jpg_decodeDcFirst(d, b, i, 0, coef) : jpg_decodeDcRefine(d, b, coef);
  return d->ah == 0 ? jpg_decodeAcFirst(d, b, 0, coef) : jpg_decodeAcRefine(d, b, 0, coef);
}

int jpg_decodeMcuProgressive(jpg_Decoder* d, jpg_Bits* b, int mx, int my) {
  for (int i = 0; i < d->components; i++) {
    const jpg_Component& c = d->comp[i];
    for (int by = 0; by < c.v; by++) {
      for (int bx = 0; bx < c.h; bx++) {
        int16_t* coef = jpg_getBlock(d, i, mx, my, bx, by);
        if (!coef) return IMGDEC_ERR_DATA;
        int rc = d->ah == 0 ? jpg_decodeDcFirst(d, b, i, i, coef) : jpg_decodeDcRefine(d, b, coef);
        if (rc < 0) return IMGDEC_ERR_DATA;
      }
    }
  }
  return IMGDEC_OK;
}

int jpg_readToScan(jpg_Decoder* d) {
  for (;;) {
    int m = jpg_processMarker(d);
    if (m < 0) return IMGDEC_ERR_DATA;
    if (m == JPG_EOI || m == JPG_SOS) return m;
  }
}

// After a unit: count it for the restart interval and take the marker at the interval's end.
void AfterUnit(jpg_Decoder* d, jpg_Bits* b, bool lastUnit) {
  if (!d->restartInterval || ++d->restartCount < d->restartInterval) return;
  d->restartCount = 0;
  if (lastUnit) return;
  jpg_bitsToReader(d, b);
  int m = jpg_nextMarker(d);
  if (m >= JPG_RST0 && m <= JPG_RST7) std::memset(d->dcPred, 0, sizeof d->dcPred);
  jpg_bitsFromReader(d, b);
}

// The coefficient store: every block of every component, zero as far as anything reads it.
int AllocateStore(jpg_Decoder* d) {
  // Sizes are checked before anything is allocated.
  for (int i = 0; i < d->components; i++) {
    uint64_t count = static_cast<uint64_t>(d->mcusPerRow) * d->mcuRows * d->comp[i].h * d->comp[i].v;
    if (count * 128 > static_cast<uint64_t>(INT32_MAX - 64)) return IMGDEC_ERR_MEMORY;
  }
  for (int i = 0; i < d->components; i++) {
    size_t count = static_cast<size_t>(d->mcusPerRow) * d->mcuRows * d->comp[i].h * d->comp[i].v;
    imgdec_free(d->coefStore[i]);
    d->coefStore[i] = static_cast<int16_t*>(imgdec_alloc(count * 128));
    d->storeRowsZeroed[i] = 0;  // zeroed as the scans reach it (jpg_getBlock)
    if (!d->coefStore[i]) return IMGDEC_ERR_MEMORY;
  }
  return IMGDEC_OK;
}

// Where a scan stopped: the unit row and column of a failure, and the rows of its grid.
struct ScanStop {
  bool failed = false;
  int row = 0;
  int col = 0;
  int rows = 0;
};

// A scan of one component, block by block over the component's own grid.
ScanStop DecodeComponentScan(jpg_Decoder* d, jpg_Bits* bits) {
  ScanStop stop;
  int i = d->comp[0].id != 0 ? d->scanComp[0].selector - 1 : d->scanComp[0].selector;
  int hb = 0, wb = 0;
  if (i >= 0 && i < d->components) {
    hb = d->comp[i].heightBlocks;
    wb = d->comp[i].widthBlocks;
    if (d->components == 1) {  // the grid of a one-component frame is its blocks
      hb = d->heightBlocks;
      wb = d->widthBlocks;
    }
  }
  stop.rows = hb;
  const int h = hb ? d->comp[i].h : 1, v = hb ? d->comp[i].v : 1;
  for (int by = 0; by < hb && !stop.failed && !d->scanEnded; by++) {
    // Block (bx, by) of the component's grid is block (bx % h, by % v) of MCU (bx / h, by / v).
    const int my = by / v, byi = by % v;
    for (int bx = 0, mx = 0, bxi = 0; bx < wb; bx++) {
      int16_t* coef = jpg_getBlock(d, i, mx, my, bxi, byi);
      if (++bxi == h) {
        bxi = 0;
        mx++;
      }
      if (jpg_decodeBlockProgressive(d, bits, i, coef) < 0) {
        stop.failed = true;
        stop.row = by;
        stop.col = bx;
        break;
      }
      if (d->scanEnded) break;
      AfterUnit(d, bits, by == hb - 1 && bx == wb - 1);
    }
  }
  return stop;
}

// An interleaved scan (DC only), MCU by MCU.
ScanStop DecodeInterleavedScan(jpg_Decoder* d, jpg_Bits* bits) {
  ScanStop stop;
  stop.rows = d->mcuRows;
  for (int my = 0; my < d->mcuRows && !stop.failed; my++) {
    for (int mx = 0; mx < d->mcusPerRow; mx++) {
      if (jpg_decodeMcuProgressive(d, bits, mx, my) < 0) {
        stop.failed = true;
        stop.row = my;
        stop.col = mx;
        break;
      }
      AfterUnit(d, bits, my == d->mcuRows - 1 && mx == d->mcusPerRow - 1);
    }
  }
  return stop;
}

// Every scan up to the end of the picture, damage or another marker; the number of scans read and
// where the first one stopped.
int DecodeScans(jpg_Decoder* d, ScanStop* first) {
  int scans = 0;
  jpg_Bits bits;
  for (;;) {
    d->eobRun = 0;
    d->scanEnded = 0;
    scans++;
    jpg_bitsFromReader(d, &bits);
    const ScanStop stop = d->scanComponents == 1 ? DecodeComponentScan(d, &bits) : DecodeInterleavedScan(d, &bits);
    if (scans == 1) {
      first->row = stop.failed ? stop.row : stop.rows;
      first->col = stop.failed ? stop.col : 0;
    }
    if (stop.failed) break;
    jpg_bitsToReader(d, &bits);
    if (jpg_readToScan(d) != JPG_SOS) break;
    std::memset(d->dcPred, 0, sizeof d->dcPred);
    d->restartCount = 0;
  }
  return scans;
}

// Transforms every block of MCU (mx, my) from the coefficient stores into the planes.
void jpg_outputMcu(jpg_Decoder* d, int mx, int my) {
  for (int i = 0; i < d->components; i++) {
    const jpg_Component& c = d->comp[i];
    for (int by = 0; by < c.v; by++)
      for (int bx = 0; bx < c.h; bx++) jpg_idctToPlane(d, jpg_getBlock(d, i, mx, my, bx, by), i, mx, by, bx);
  }
}

// Transforms and converts the MCUs up to row lastRow (whole) and, in that row, up to column lastCol.
void WriteMcus(jpg_Decoder* d, int lastRow, int lastCol) {
  for (int my = 0; my < d->mcuRows && my <= lastRow; my++) {
    // A first scan of one component stops at a block column, which can lie past the last MCU.
    int cols = my < lastRow || lastCol > d->mcusPerRow ? d->mcusPerRow : lastCol;
    for (int mx = 0; mx < cols; mx++) {
      jpg_outputMcu(d, mx, my);
      jpg_convertMcu(d, mx, my);
    }
    jpg_convertMcuRow(d, my, cols);
  }
  if (lastRow >= d->mcuRows) {
    jpg_fillUnconverted(d, 0, d->mcuRows);
  } else {
    jpg_fillUnconverted(d, lastCol, lastRow);
  }
}

}  // namespace

int jpg_onSOF2(jpg_Decoder* d) {
  int rc = jpg_readFrame(d, true);
  if (rc < 0) return rc;
  for (int i = 0; i < d->components; i++) {
    jpg_Component& c = d->comp[i];
    c.width = static_cast<uint16_t>(std::ceil(static_cast<double>(d->width) * c.h / d->hMax));
    c.height = static_cast<uint16_t>(std::ceil(static_cast<double>(d->height) * c.v / d->vMax));
    c.widthBlocks = static_cast<uint16_t>((c.width + 7) / 8);
    c.heightBlocks = static_cast<uint16_t>((c.height + 7) / 8);
  }
  return IMGDEC_OK;
}

int jpg_decodeProgressive(jpg_Decoder* d, int mcuRows) {
  if (mcuRows <= 0) return IMGDEC_ERR_DATA;
  int rc = AllocateStore(d);
  if (rc < 0) return rc;
  rc = jpg_allocateOutput(d, mcuRows);
  if (rc < 0) return rc;
  if (d->mcuRowsDone == 0) {
    std::memset(d->dcPred, 0, sizeof d->dcPred);
    d->restartCount = 0;
  }
  ScanStop first;
  const int scans = DecodeScans(d, &first);
  d->noBlock = scans < 2 && first.row == 0 && first.col == 0;
  // Output: after a single scan only what it reached; otherwise every MCU.
  if (scans < 2) {
    WriteMcus(d, first.row < d->mcuRows ? first.row : d->mcuRows, first.col);
  } else {
    WriteMcus(d, d->mcuRows, 0);
  }
  d->mcuRowsDone += static_cast<uint32_t>(mcuRows);
  for (int16_t*& s : d->coefStore) {
    imgdec_free(s);
    s = nullptr;
  }
  jpg_freePlanes(d);
  return IMGDEC_OK;
}
