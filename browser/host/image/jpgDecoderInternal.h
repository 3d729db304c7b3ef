// What the JPEG decoder's baseline and progressive halves share: the entropy-data bit reader, Huffman
// decoding, the inverse transform with upsampling into the MCU planes, and the colour conversion.
#pragma once

#include <cstdint>
#include <cstring>

#include "browser/host/image/jpgDecoder.h"

// Huffman table: canonical codes of one DHT table, with a 10-bit lookup for the short codes. An entry
// whose code and the extra bits that follow it fit the 10 bits also holds the coefficient they give,
// so that most coefficients take one lookup:
//   bits 0-5 the code length plus its extra bits: for every AC code of up to 10 bits (EOB and runs
//   without a value: the code length alone), and for DC codes whose extra bits fit the lookup too
//   (0 otherwise); 6 set where the entry holds the value; 7-10 the code length (0: the code is
//   longer); 11-18 the symbol; 19-31 the value (DC difference or AC coefficient, two's complement).
// AC entries of EOB and of runs without a value are never resolved.
struct jpg_Huffman {
  static constexpr int kLookupBits = 10;
  static constexpr uint32_t kTotalMask = 63;
  static constexpr uint32_t kResolved = 64;
  uint32_t lookup[1 << kLookupBits];
  int32_t firstCode[17];    // first code of each length
  int32_t count[17];        // codes of each length
  int32_t firstSymbol[17];  // index of each length's first symbol
  int32_t total;
  uint8_t symbols[1];  // total entries (allocated with the table)
};
// The fields of a lookup entry.
inline int jpg_entryTotal(uint32_t e) { return static_cast<int>(e & jpg_Huffman::kTotalMask); }
inline int jpg_entryLength(uint32_t e) { return static_cast<int>((e >> 7) & 15); }
inline int jpg_entrySymbol(uint32_t e) { return static_cast<int>((e >> 11) & 0xFF); }
inline int jpg_entryRun(uint32_t e) { return static_cast<int>((e >> 15) & 15); }
inline int jpg_entryValue(uint32_t e) { return static_cast<int32_t>(e) >> 19; }
// The bits of a resolved entry (code and extra bits), 0 where the entry holds no value.
inline int jpg_entryBits(uint32_t e) { return e & jpg_Huffman::kResolved ? jpg_entryTotal(e) : 0; }

// The markers the decoder acts on (the byte after 0xFF).
enum jpg_Marker : int {
  JPG_SOF0 = 0xC0,  // baseline frame
  JPG_SOF2 = 0xC2,  // progressive frame
  JPG_DHT = 0xC4,
  JPG_RST0 = 0xD0,
  JPG_RST7 = 0xD7,
  JPG_SOI = 0xD8,
  JPG_EOI = 0xD9,
  JPG_SOS = 0xDA,
  JPG_DQT = 0xDB,
  JPG_DNL = 0xDC,
  JPG_DRI = 0xDD,
  JPG_APP0 = 0xE0,
  JPG_APP1 = 0xE1,
  JPG_APP14 = 0xEE,
  JPG_COM = 0xFE,
};

extern const uint8_t kJpgZigzag[64];  // zigzag position -> natural position

// Bit reader over entropy-coded data: a 64-bit buffer (most significant bit first) filled with data
// bytes, stepping over stuffed zero bytes and stopping at a marker or at the end of the data.
struct jpg_Bits {
  uint64_t buffer;
  int count;
  const uint8_t* p;  // next byte to fetch
  const uint8_t* end;
  const uint8_t* base;  // where this reader started (the backward walk stops there)
  int marker;           // marker byte that stopped the filling; 0 none
};

// Starts the bit reader where the decoder's byte reader stands (inside a byte too).
void jpg_bitsFromReader(jpg_Decoder* d, jpg_Bits* b);
// Puts the byte reader exactly where the bit reader stands.
void jpg_bitsToReader(jpg_Decoder* d, const jpg_Bits* b);

void jpg_bitsFill(jpg_Bits* b);
// jpg_bitsFill with the common case first: eight bytes ahead hold no 0xFF, so as many whole bytes as
// the buffer takes are added at once.
inline void jpg_bitsFillFast(jpg_Bits* b) {
  if (b->end - b->p >= 8 && !b->marker && b->count <= 56) {
    uint64_t w;
    std::memcpy(&w, b->p, 8);
    const uint64_t inv = ~w;  // a 0xFF byte is a zero byte of inv
    if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      w = __builtin_bswap64(w);
#else
      w = (uint64_t{b->p[0]} << 56) | (uint64_t{b->p[1]} << 48) | (uint64_t{b->p[2]} << 40) |
          (uint64_t{b->p[3]} << 32) | (uint64_t{b->p[4]} << 24) | (uint64_t{b->p[5]} << 16) | (uint64_t{b->p[6]} << 8) |
          uint64_t{b->p[7]};
#endif
      const int bytes = (64 - b->count) >> 3;  // 1-8
      const int bits = bytes * 8;
      const uint64_t chunk = bits == 64 ? w : w >> (64 - bits);
      b->buffer |= chunk << (64 - bits - b->count);
      b->p += bytes;
      b->count += bits;
      return;
    }
  }
  jpg_bitsFill(b);
}
// count bits (0-16): the value, or -1 at the end of the data, or minus the marker that came first.
inline int jpg_readBits(jpg_Bits* b, int count) {
  if (b->count < count) {
    jpg_bitsFillFast(b);
    if (b->count < count) return b->marker ? -b->marker : -1;
  }
  if (!count) return 0;
  int v = static_cast<int>(b->buffer >> (64 - count));
  b->buffer <<= count;
  b->count -= count;
  return v;
}
// One symbol of `table`: the symbol, or a negative value (as jpg_readBits, -1 for no code).
int jpg_decodeHuffman(jpg_Bits* b, const jpg_Huffman* table);
inline int jpg_extend(int bits, int s) { return bits < (1 << (s - 1)) ? bits - (1 << s) + 1 : bits; }
// The lookup entry of the next 10 bits, with the buffer filled first when it runs low.
inline uint32_t jpg_peekEntry(jpg_Bits* b, const jpg_Huffman* t) {
  if (b->count < 16) jpg_bitsFillFast(b);
  return t->lookup[b->buffer >> (64 - jpg_Huffman::kLookupBits)];
}
// The bits a resolved entry covers (code and extra bits), or 0 when the symbol must be decoded the
// long way; the caller then drops them from the buffer and takes the entry's value.
inline int jpg_resolvedBits(const jpg_Bits* b, uint32_t e) {
  const int n = jpg_entryBits(e);
  return n <= b->count ? n : 0;
}

// The fast steps below work on a buffer that holds at least 32 bits, enough for the longest code and
// the longest value bits after it, so that they check nothing; near a marker or the end of the data,
// where the buffer cannot be filled that far, the careful steps above take over.
constexpr int kJpgFastBits = 32;
// Fills the buffer when it holds fewer than 32 bits: whether it holds 32 now.
inline bool jpg_haveFastBits(jpg_Bits* b) {
  if (b->count >= kJpgFastBits) return true;
  jpg_bitsFillFast(b);
  return b->count >= kJpgFastBits;
}
// count bits (0-16) from a buffer that holds them.
inline int jpg_takeBits(jpg_Bits* b, int count) {
  const int v = static_cast<int>((b->buffer >> 1) >> (63 - count));
  b->buffer <<= count;
  b->count -= count;
  return v;
}
// One symbol of `table` from a buffer of at least 32 bits, as jpg_decodeHuffman gives it: the codes
// of up to 10 bits from the lookup, longer ones by their bounds, each length compared as the bit-by-bit
// search does, shortest first. -1 when no code matches.
// The symbol of a code longer than the lookup at the top of `buffer`, and its length in *length; -1
// when no code matches.
inline int jpg_longSymbol(const jpg_Huffman* t, uint64_t buffer, int* length) {
  const uint32_t peek = static_cast<uint32_t>(buffer >> 48);
  for (int len = jpg_Huffman::kLookupBits + 1; len <= 16; len++) {
    const int offset = static_cast<int>(peek >> (16 - len)) - t->firstCode[len];
    if (offset >= 0 && offset < t->count[len]) {
      *length = len;
      return t->symbols[t->firstSymbol[len] + offset];
    }
  }
  return IMGDEC_ERR_DATA;
}
inline int jpg_decodeSymbolFast(jpg_Bits* b, const jpg_Huffman* t) {
  const uint32_t e = t->lookup[b->buffer >> (64 - jpg_Huffman::kLookupBits)];
  int len = jpg_entryLength(e);
  const int sym = len ? jpg_entrySymbol(e) : jpg_longSymbol(t, b->buffer, &len);
  if (sym < 0) return sym;
  b->buffer <<= len;
  b->count -= len;
  return sym;
}

// Searches the next marker with the byte reader: its byte, or -1 at the end of the data.
int jpg_nextMarker(jpg_Decoder* d);
// Finds the next marker and runs its handler: the marker byte, or -1.
int jpg_processMarker(jpg_Decoder* d);

// Functions the compiler vectorises: built twice on x86-64 GCC (AVX2 and plain), chosen at load time.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define JPG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define JPG_VECTOR_CLONES
#endif
// The entropy decoding of a block, all shifts by counts held in registers: built a second time with
// BMI2's three-operand shifts where GCC makes clones, chosen at load time.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define JPG_SHIFT_CLONES __attribute__((target_clones("bmi2", "default")))
#else
#define JPG_SHIFT_CLONES
#endif

// The inverse transform of one block (natural order, dequantised by q) into 8 rows of 8 samples
// `stride` apart: integer LLM with 13-bit constants, 32-bit wrapping arithmetic, truncating shifts,
// samples kept to their low 16 bits unclamped. jpg_idct takes the AVX2 form where the processor has
// it; both forms give the same samples for every input.
void jpg_idct(const int16_t* coef, const uint32_t* q, int16_t* out, int stride);
void jpg_idctScalar(const int16_t* coef, const uint32_t* q, int16_t* out, int stride);
// The AVX2 form: false (and nothing written) where the processor or the build has none.
bool jpg_idctVector(const int16_t* coef, const uint32_t* q, int16_t* out, int stride);

// Converts one row of `cols` pixels to RGB from its Y samples and chroma terms (R = Y + tr,
// G = Y - tg, B = Y + tb, each clamped to 0-255): one term per pixel or, with `halfTerms`, one per
// two pixels. jpg_convertRow takes the AVX2 form where the processor has it; both give the same bytes.
void jpg_convertRow(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols, bool halfTerms,
                    uint8_t* rgb);
void jpg_convertRowScalar(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                          bool halfTerms, uint8_t* rgb);
// The AVX2 form: false (and nothing written) where the processor or the build has none.
bool jpg_convertRowVector(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                          bool halfTerms, uint8_t* rgb);

// Transforms `coef` (component i) into plane i at block (r, c) of MCU column mx (replicated as the
// sampling asks when the planes are not compact).
void jpg_idctToPlane(jpg_Decoder* d, const int16_t* coef, int i, int mx, int r, int c);
// The same for a block of compact planes whose AC coefficients are all zero, from its DC coefficient.
void jpg_dcToPlane(jpg_Decoder* d, int16_t dc, int i, int mx, int r, int c);
// Converts the planes into rgb for MCU column mx of MCU row my (counted in the rgb buffer); with
// compact planes nothing happens here and jpg_convertMcuRow converts the first `mcus` MCUs of a row.
void jpg_convertMcu(jpg_Decoder* d, int mx, int my);
void jpg_convertMcuRow(jpg_Decoder* d, int my, int mcus);
// Whitens the rgb buffer from MCU (mx, my) on, where the MCUs before it in raster order were converted.
void jpg_fillUnconverted(jpg_Decoder* d, int mx, int my);
bool jpg_compactPlanes(const jpg_Decoder* d);
// The Y/Cb/Cr planes and the rgb buffer for `mcuRows` rows, freshly allocated: 1 or -2.
int jpg_allocateOutput(jpg_Decoder* d, int mcuRows);
void jpg_freePlanes(jpg_Decoder* d);
// The marker handler of SOF2 and the progressive decoding of all scans.
int jpg_onSOF2(jpg_Decoder* d);
int jpg_decodeProgressive(jpg_Decoder* d, int mcuRows);
// The frame header shared by SOF0 and SOF2.
int jpg_readFrame(jpg_Decoder* d, bool progressive);
