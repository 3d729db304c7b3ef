// The JPEG decoder's kernels: the inverse transform of a block (the integer LLM form) and the colour
// conversion of a row, each in plain C++ (which the compiler vectorises as it can) and in AVX2
// intrinsics, chosen by the processor at load time. The two forms give the same output for every
// input, damaged ones included: the transform keeps the 32-bit wrapping arithmetic and its short forms
// lane by lane, the conversion saturates only where the clamp to 0-255 gives the same byte.
#include <cstring>

#include "browser/host/image/jpgDecoderInternal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define JPG_HAVE_AVX2 1
#include <immintrin.h>
#define JPG_AVX2 __attribute__((target("avx2")))
#endif

namespace {

// The LLM transform over eight lanes at once: c[k][lane] is input k of each lane, out[k][lane] its
// output k before the final shift. 32-bit arithmetic that wraps, as the fixed-point design has it;
// written lane by lane so that the compiler keeps all eight lanes in vector registers.
inline void Llm8(uint32_t (&c)[8][8], uint32_t (&out)[8][8]) {
  for (int l = 0; l < 8; l++) {
    uint32_t t0 = (c[0][l] + c[4][l]) * 8192u, t1 = (c[0][l] - c[4][l]) * 8192u;
    uint32_t t3 = c[2][l] * 10703u + c[6][l] * 4433u;
    uint32_t t2 = c[2][l] * 4433u - c[6][l] * 10704u;
    uint32_t e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;
    uint32_t z1 = c[7][l] + c[1][l], z2 = c[5][l] + c[3][l], z3 = c[7][l] + c[3][l], z4 = c[5][l] + c[1][l];
    uint32_t z5 = (z3 + z4) * 9633u;
    uint32_t o0 = c[7][l] * 2446u, o1 = c[5][l] * 16819u, o2 = c[3][l] * 25172u, o3 = c[1][l] * 12299u;
    z1 *= static_cast<uint32_t>(-7373);
    z2 *= static_cast<uint32_t>(-20995);
    z3 = z3 * static_cast<uint32_t>(-16069) + z5;
    z4 = z4 * static_cast<uint32_t>(-3196) + z5;
    o0 += z1 + z3;
    o1 += z2 + z4;
    o2 += z2 + z3;
    o3 += z1 + z4;
    out[0][l] = e10 + o3;
    out[7][l] = e10 - o3;
    out[1][l] = e11 + o2;
    out[6][l] = e11 - o2;
    out[2][l] = e12 + o1;
    out[5][l] = e12 - o1;
    out[3][l] = e13 + o0;
    out[4][l] = e13 - o0;
  }
}

}  // namespace

// Columns first (dequantising), then rows. A column whose coefficients 1-7 are zero gives c0 x 4 in
// all eight places, and a row whose entries 1-7 are zero gives (c0 >> 5) + 128: these short forms
// equal the full transform except where damaged data makes it wrap, so both are computed and the
// short form chosen, lane by lane. The samples keep the low 16 bits, unclamped.
void jpg_idctScalar(const int16_t* __restrict coef, const uint32_t* __restrict q, int16_t* __restrict out, int stride) {
  // A block with only its DC coefficient: every column but the first is zero, every row holds only
  // its first entry, so both short forms give (DC x quant x 4 >> 5) + 128 everywhere.
  int16_t ac = 0;
  for (int k = 1; k < 64; k++) ac |= coef[k];
  if (!ac) {
    const int16_t v =
        static_cast<int16_t>((static_cast<int32_t>(static_cast<uint32_t>(coef[0]) * q[0] * 4u) >> 5) + 128);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) out[y * stride + x] = v;
    return;
  }
  uint32_t c[8][8], o[8][8];
  for (int k = 0; k < 8; k++)
    for (int x = 0; x < 8; x++) c[k][x] = static_cast<uint32_t>(static_cast<int32_t>(coef[k * 8 + x])) * q[k * 8 + x];
  int32_t acZero[8];
  for (int x = 0; x < 8; x++)
    acZero[x] =
        (coef[8 + x] | coef[16 + x] | coef[24 + x] | coef[32 + x] | coef[40 + x] | coef[48 + x] | coef[56 + x]) == 0;
  Llm8(c, o);
  // Transposed for the row pass: r[k][y] is the column-pass output of row y, column k.
  uint32_t r[8][8];
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      int32_t full = static_cast<int32_t>(o[y][x]) >> 11;
      int32_t dc = static_cast<int32_t>(c[0][x] * 4u);
      r[x][y] = static_cast<uint32_t>(acZero[x] ? dc : full);
    }
  int32_t rowZero[8];
  for (int y = 0; y < 8; y++) rowZero[y] = (r[1][y] | r[2][y] | r[3][y] | r[4][y] | r[5][y] | r[6][y] | r[7][y]) == 0;
  Llm8(r, o);
  for (int x = 0; x < 8; x++)
    for (int y = 0; y < 8; y++) {
      int32_t full = (static_cast<int32_t>(o[x][y]) >> 18) + 128;
      int32_t dc = (static_cast<int32_t>(r[0][y]) >> 5) + 128;
      out[y * stride + x] = static_cast<int16_t>(rowZero[y] ? dc : full);
    }
}

void jpg_convertRowScalar(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                          bool halfTerms, uint8_t* rgb) {
  const int shift = halfTerms ? 1 : 0;
  auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int x = 0; x < cols; x++) {
    const int yy = Y[x], t = x >> shift;
    rgb[x * 3] = clamp(yy + tr[t]);
    rgb[x * 3 + 1] = clamp(yy - tg[t]);
    rgb[x * 3 + 2] = clamp(yy + tb[t]);
  }
}

#ifdef JPG_HAVE_AVX2
namespace {

JPG_AVX2 inline __m256i Mul(__m256i a, int k) { return _mm256_mullo_epi32(a, _mm256_set1_epi32(k)); }

// The LLM transform's last step: its outputs from the even part's e10-e13 and the odd part's o0-o3.
JPG_AVX2 inline void LlmOutputs(__m256i e10, __m256i e11, __m256i e12, __m256i e13, __m256i o0, __m256i o1, __m256i o2,
                                __m256i o3, __m256i* out) {
  out[0] = _mm256_add_epi32(e10, o3);
  out[7] = _mm256_sub_epi32(e10, o3);
  out[1] = _mm256_add_epi32(e11, o2);
  out[6] = _mm256_sub_epi32(e11, o2);
  out[2] = _mm256_add_epi32(e12, o1);
  out[5] = _mm256_sub_epi32(e12, o1);
  out[3] = _mm256_add_epi32(e13, o0);
  out[4] = _mm256_sub_epi32(e13, o0);
}

// The same LLM transform, one vector per input: lane l of c[k] is input k of lane l.
JPG_AVX2 inline void Llm8Avx2(const __m256i* c, __m256i* out) {
  const __m256i t0 = _mm256_slli_epi32(_mm256_add_epi32(c[0], c[4]), 13);
  const __m256i t1 = _mm256_slli_epi32(_mm256_sub_epi32(c[0], c[4]), 13);
  const __m256i t3 = _mm256_add_epi32(Mul(c[2], 10703), Mul(c[6], 4433));
  const __m256i t2 = _mm256_sub_epi32(Mul(c[2], 4433), Mul(c[6], 10704));
  const __m256i e10 = _mm256_add_epi32(t0, t3), e13 = _mm256_sub_epi32(t0, t3);
  const __m256i e11 = _mm256_add_epi32(t1, t2), e12 = _mm256_sub_epi32(t1, t2);
  __m256i z1 = _mm256_add_epi32(c[7], c[1]), z2 = _mm256_add_epi32(c[5], c[3]);
  __m256i z3 = _mm256_add_epi32(c[7], c[3]), z4 = _mm256_add_epi32(c[5], c[1]);
  const __m256i z5 = Mul(_mm256_add_epi32(z3, z4), 9633);
  __m256i o0 = Mul(c[7], 2446), o1 = Mul(c[5], 16819), o2 = Mul(c[3], 25172), o3 = Mul(c[1], 12299);
  z1 = Mul(z1, -7373);
  z2 = Mul(z2, -20995);
  z3 = _mm256_add_epi32(Mul(z3, -16069), z5);
  z4 = _mm256_add_epi32(Mul(z4, -3196), z5);
  o0 = _mm256_add_epi32(o0, _mm256_add_epi32(z1, z3));
  o1 = _mm256_add_epi32(o1, _mm256_add_epi32(z2, z4));
  o2 = _mm256_add_epi32(o2, _mm256_add_epi32(z2, z3));
  o3 = _mm256_add_epi32(o3, _mm256_add_epi32(z1, z4));
  LlmOutputs(e10, e11, e12, e13, o0, o1, o2, o3, out);
}

// Transposes the 8 x 8 matrix whose row k is r[k].
JPG_AVX2 inline void Transpose(__m256i* r) {
  const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
  r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// The short-lane form of the transform. Where every dequantised coefficient fits 16 bits, and so does
// every output of the column pass, each LLM output is a sum of 16-bit products, taken two at a time by
// madd: the factors below are the LLM's own, gathered per input (o0 = 2446 c7 - 7373 (c7 + c1) - ...),
// and all fit 16 bits. The sums wrap as the 32-bit form's do, so the samples are the same; the short
// forms of zero columns and rows need no choosing, as nothing wraps there. A block that does not fit
// goes the 32-bit way.
JPG_AVX2 inline __m256i Madd(__m256i pairs, int16_t first, int16_t second) {
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint16_t>(first)) |
                                                    static_cast<int32_t>(static_cast<uint32_t>(second) << 16)));
}

// Rows a and b of the block, dequantised in 16-bit lanes and interleaved for madd (32-bit lane x holds
// column x of row a in its low half, of row b in its high half). *bad gathers the bits of products
// whose high half is not their low half's sign, *quant the table entries (one above 32767 is too big).
JPG_AVX2 inline __m256i DequantisedPairs(const int16_t* coef, const uint32_t* q, int a, int b, __m256i* bad,
                                         __m256i* quant) {
  const __m256i rows = _mm256_permute4x64_epi64(
      _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + a * 8))),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + b * 8)), 1),
      0xD8);  // a0-3 b0-3 | a4-7 b4-7
  const __m256i qs = _mm256_packus_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + a * 8)),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + b * 8)));
  const __m256i low = _mm256_mullo_epi16(rows, qs), high = _mm256_mulhi_epi16(rows, qs);
  *bad = _mm256_or_si256(*bad, _mm256_xor_si256(high, _mm256_srai_epi16(low, 15)));
  *quant = _mm256_or_si256(*quant, qs);
  const __m256i interleave = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3,
                                              10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  return _mm256_shuffle_epi8(low, interleave);
}

// The LLM transform from pairs of 16-bit inputs (p04: inputs 0 and 4, ...), outputs in 32-bit lanes.
JPG_AVX2 inline void Llm8Short(__m256i p04, __m256i p26, __m256i p13, __m256i p57, __m256i* out) {
  const __m256i t0 = Madd(p04, 8192, 8192), t1 = Madd(p04, 8192, -8192);
  const __m256i t3 = Madd(p26, 10703, 4433), t2 = Madd(p26, 4433, -10704);
  const __m256i e10 = _mm256_add_epi32(t0, t3), e13 = _mm256_sub_epi32(t0, t3);
  const __m256i e11 = _mm256_add_epi32(t1, t2), e12 = _mm256_sub_epi32(t1, t2);
  const __m256i o0 = _mm256_add_epi32(Madd(p13, 2260, -6436), Madd(p57, 9633, -11363));
  const __m256i o1 = _mm256_add_epi32(Madd(p13, 6437, -11362), Madd(p57, 2261, 9633));
  const __m256i o2 = _mm256_add_epi32(Madd(p13, 9633, -2259), Madd(p57, -11362, -6436));
  const __m256i o3 = _mm256_add_epi32(Madd(p13, 11363, 9633), Madd(p57, 6437, 2260));
  LlmOutputs(e10, e11, e12, e13, o0, o1, o2, o3, out);
}

// Two 32-bit vectors whose values fit 16 bits as madd pairs: a in the low halves, b in the high.
JPG_AVX2 inline __m256i ShortPairs(__m256i a, __m256i b) {
  return _mm256_blend_epi16(a, _mm256_slli_epi32(b, 16), 0xAA);
}

// The transform in 16-bit lanes: false (nothing written) where the block does not fit them.
JPG_AVX2 inline bool IdctShortAvx2(const int16_t* coef, const uint32_t* q, int16_t* out, int stride) {
  __m256i bad = _mm256_setzero_si256(), quant = _mm256_setzero_si256();
  const __m256i p04 = DequantisedPairs(coef, q, 0, 4, &bad, &quant);
  const __m256i p26 = DequantisedPairs(coef, q, 2, 6, &bad, &quant);
  const __m256i p13 = DequantisedPairs(coef, q, 1, 3, &bad, &quant);
  const __m256i p57 = DequantisedPairs(coef, q, 5, 7, &bad, &quant);
  bad = _mm256_or_si256(bad, _mm256_srai_epi16(quant, 15));
  if (!_mm256_testz_si256(bad, bad)) return false;
  __m256i r[8];
  Llm8Short(p04, p26, p13, p57, r);
  // The column pass's outputs must fit 16 bits too: (v >> 15) + 1 is 0 or 1 where they do.
  const __m256i one = _mm256_set1_epi32(1);
  __m256i wide = _mm256_setzero_si256();
  for (int k = 0; k < 8; k++) {
    r[k] = _mm256_srai_epi32(r[k], 11);
    wide = _mm256_or_si256(wide, _mm256_add_epi32(_mm256_srai_epi32(r[k], 15), one));
  }
  if (!_mm256_testz_si256(wide, _mm256_set1_epi32(-2))) return false;
  Transpose(r);  // r[k] lane y: the column pass's output at row y, column k
  __m256i o[8];
  Llm8Short(ShortPairs(r[0], r[4]), ShortPairs(r[2], r[6]), ShortPairs(r[1], r[3]), ShortPairs(r[5], r[7]), o);
  // Inputs of 16 bits keep every sum within 31 bits: the samples fit 16 bits and pack unsaturated.
  const __m256i bias = _mm256_set1_epi32(128);
  for (int x = 0; x < 8; x++) o[x] = _mm256_add_epi32(_mm256_srai_epi32(o[x], 18), bias);
  Transpose(o);  // o[y] lane x: the sample at row y, column x
  for (int y = 0; y < 8; y += 2) {
    const __m256i pair = _mm256_permute4x64_epi64(_mm256_packs_epi32(o[y], o[y + 1]), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride), _mm256_castsi256_si128(pair));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (y + 1) * stride), _mm256_extracti128_si256(pair, 1));
  }
  return true;
}

JPG_AVX2 void IdctAvx2(const int16_t* coef, const uint32_t* q, int16_t* out, int stride) {
  __m128i raw[8];
  for (int k = 0; k < 8; k++) raw[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef + k * 8));
  // Columns whose coefficients 1-7 are zero (from the coefficients themselves, as the plain form).
  __m128i acOr = raw[1];
  for (int k = 2; k < 8; k++) acOr = _mm_or_si128(acOr, raw[k]);
  const __m128i firstRowAc = _mm_and_si128(raw[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
  if (_mm_testz_si128(_mm_or_si128(acOr, firstRowAc), _mm_set1_epi16(-1))) {
    // Only the DC coefficient: (DC x quant x 4 >> 5) + 128 everywhere.
    const int16_t v =
        static_cast<int16_t>((static_cast<int32_t>(static_cast<uint32_t>(coef[0]) * q[0] * 4u) >> 5) + 128);
    const __m128i row = _mm_set1_epi16(v);
    for (int y = 0; y < 8; y++) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride), row);
    return;
  }
  if (IdctShortAvx2(coef, q, out, stride)) return;
  __m256i c[8], o[8], r[8];
  for (int k = 0; k < 8; k++)
    c[k] = _mm256_mullo_epi32(_mm256_cvtepi16_epi32(raw[k]),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + k * 8)));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i acZero = _mm256_cmpeq_epi32(_mm256_cvtepi16_epi32(acOr), zero);
  Llm8Avx2(c, o);
  const __m256i dcColumn = _mm256_slli_epi32(c[0], 2);
  for (int k = 0; k < 8; k++) r[k] = _mm256_blendv_epi8(_mm256_srai_epi32(o[k], 11), dcColumn, acZero);
  Transpose(r);  // r[k] lane y: the column pass's output at row y, column k
  __m256i rowOr = r[1];
  for (int k = 2; k < 8; k++) rowOr = _mm256_or_si256(rowOr, r[k]);
  const __m256i rowZero = _mm256_cmpeq_epi32(rowOr, zero);
  Llm8Avx2(r, o);
  const __m256i bias = _mm256_set1_epi32(128);
  const __m256i dcRow = _mm256_add_epi32(_mm256_srai_epi32(r[0], 5), bias);
  for (int x = 0; x < 8; x++)
    o[x] = _mm256_blendv_epi8(_mm256_add_epi32(_mm256_srai_epi32(o[x], 18), bias), dcRow, rowZero);
  Transpose(o);  // o[y] lane x: the sample at row y, column x
  // The low 16 bits of each sample, two rows at a time.
  const __m256i low = _mm256_set1_epi32(0xFFFF);
  for (int y = 0; y < 8; y += 2) {
    __m256i pair = _mm256_packus_epi32(_mm256_and_si256(o[y], low), _mm256_and_si256(o[y + 1], low));
    pair = _mm256_permute4x64_epi64(pair, 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + y * stride), _mm256_castsi256_si128(pair));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (y + 1) * stride), _mm256_extracti128_si256(pair, 1));
  }
}

// Sixteen 32-bit sums (lo: the first eight) clamped to bytes: saturated to 16 bits first, which keeps
// every value below 0 below it and every value above 255 above it.
JPG_AVX2 inline __m128i ClampBytes(__m256i lo, __m256i hi) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Byte shuffles that interleave 16 R, G and B bytes into 48 RGB bytes: kInterleave[chunk][channel].
struct InterleaveMasks {
  alignas(16) int8_t m[3][3][16];
  InterleaveMasks() {
    for (int chunk = 0; chunk < 3; chunk++)
      for (int channel = 0; channel < 3; channel++)
        for (int p = 0; p < 16; p++) {
          const int g = chunk * 16 + p;
          m[chunk][channel][p] = static_cast<int8_t>(g % 3 == channel ? g / 3 : -128);
        }
  }
};
const InterleaveMasks kInterleave;

// The terms of pixels x to x + 15: lo the first eight, hi the next.
template <bool kHalf>
JPG_AVX2 inline void Terms16(const int32_t* t, int x, __m256i* lo, __m256i* hi) {
  if (kHalf) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x / 2));
    *lo = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
    *hi = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
  } else {
    *lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x));
    *hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x + 8));
  }
}

// Stores 16 pixels from their R, G and B bytes as 48 RGB bytes.
JPG_AVX2 inline void StoreInterleaved(const __m128i (&masks)[3][3], __m128i R, __m128i G, __m128i B, uint8_t* rgb) {
  for (int chunk = 0; chunk < 3; chunk++) {
    const __m128i v =
        _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(R, masks[chunk][0]), _mm_shuffle_epi8(G, masks[chunk][1])),
                     _mm_shuffle_epi8(B, masks[chunk][2]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + chunk * 16), v);
  }
}

JPG_AVX2 inline void LoadInterleaveMasks(__m128i (&masks)[3][3]) {
  for (int chunk = 0; chunk < 3; chunk++)
    for (int channel = 0; channel < 3; channel++)
      masks[chunk][channel] = _mm_load_si128(reinterpret_cast<const __m128i*>(kInterleave.m[chunk][channel]));
}

template <bool kHalf>
JPG_AVX2 void ConvertRowAvx2(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                             uint8_t* rgb) {
  __m128i masks[3][3];
  LoadInterleaveMasks(masks);
  int x = 0;
  for (; x + 16 <= cols; x += 16) {
    const __m256i y0 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + x)));
    const __m256i y1 = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Y + x + 8)));
    __m256i lo, hi;
    Terms16<kHalf>(tr, x, &lo, &hi);
    const __m128i R = ClampBytes(_mm256_add_epi32(y0, lo), _mm256_add_epi32(y1, hi));
    Terms16<kHalf>(tg, x, &lo, &hi);
    const __m128i G = ClampBytes(_mm256_sub_epi32(y0, lo), _mm256_sub_epi32(y1, hi));
    Terms16<kHalf>(tb, x, &lo, &hi);
    const __m128i B = ClampBytes(_mm256_add_epi32(y0, lo), _mm256_add_epi32(y1, hi));
    StoreInterleaved(masks, R, G, B, rgb + x * 3);
  }
  // The last pixels of the row (the terms of a half-resolution row stay aligned: x is even).
  if (x < cols) {
    const int t = kHalf ? x / 2 : x;
    jpg_convertRowScalar(Y + x, tr + t, tg + t, tb + t, cols - x, kHalf, rgb + x * 3);
  }
}

// The terms of pixels x to x + 15 in 16-bit lanes, saturated.
template <bool kHalf>
JPG_AVX2 inline __m256i ShortTerms16(const int32_t* t, int x) {
  if (kHalf) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x / 2));
    const __m256i words = _mm256_packs_epi32(v, v);  // t0-3 t0-3 | t4-7 t4-7
    return _mm256_unpacklo_epi16(words, words);
  }
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x)),
                                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x + 8))),
                                  0xD8);
}

// The conversion in 16-bit lanes with saturating sums, whole vectors of the row only: the clamp to
// 0-255 of a saturated sum is that of the exact one, and a term saturated to 16 bits still gives the
// exact byte for every sample from -32512 up (a sample below that and a term beyond 16 bits can be on
// either side of 0-255). False where the row holds such a sample; the bytes written are then redone.
template <bool kHalf>
JPG_AVX2 bool ConvertRowShortAvx2(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                                  uint8_t* rgb) {
  __m128i masks[3][3];
  LoadInterleaveMasks(masks);
  const __m256i lowest = _mm256_set1_epi16(-32512);
  __m256i below = _mm256_setzero_si256();
  for (int x = 0; x + 16 <= cols; x += 16) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Y + x));
    below = _mm256_or_si256(below, _mm256_cmpgt_epi16(lowest, y));
    const __m256i r = _mm256_adds_epi16(y, ShortTerms16<kHalf>(tr, x));
    const __m256i g = _mm256_subs_epi16(y, ShortTerms16<kHalf>(tg, x));
    const __m256i b = _mm256_adds_epi16(y, ShortTerms16<kHalf>(tb, x));
    const __m256i rg = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, g), 0xD8);  // R0-15 | G0-15
    const __m256i bb = _mm256_permute4x64_epi64(_mm256_packus_epi16(b, b), 0x08);  // B0-15 | -
    StoreInterleaved(masks, _mm256_castsi256_si128(rg), _mm256_extracti128_si256(rg, 1), _mm256_castsi256_si128(bb),
                     rgb + x * 3);
  }
  return _mm256_testz_si256(below, below);
}

// The row in 16-bit lanes where its samples allow, else in 32-bit lanes.
template <bool kHalf>
JPG_AVX2 void ConvertRowBestAvx2(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                                 uint8_t* rgb) {
  if (!ConvertRowShortAvx2<kHalf>(Y, tr, tg, tb, cols, rgb)) {
    ConvertRowAvx2<kHalf>(Y, tr, tg, tb, cols, rgb);
    return;
  }
  const int x = cols & ~15;
  if (x < cols) {
    const int t = kHalf ? x / 2 : x;
    jpg_convertRowScalar(Y + x, tr + t, tg + t, tb + t, cols - x, kHalf, rgb + x * 3);
  }
}

bool HaveAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool kHaveAvx2 = HaveAvx2();

}  // namespace

bool jpg_idctVector(const int16_t* coef, const uint32_t* q, int16_t* out, int stride) {
  if (!kHaveAvx2) return false;
  IdctAvx2(coef, q, out, stride);
  return true;
}

void jpg_idct(const int16_t* coef, const uint32_t* q, int16_t* out, int stride) {
  if (kHaveAvx2) {
    IdctAvx2(coef, q, out, stride);
  } else {
    jpg_idctScalar(coef, q, out, stride);
  }
}
bool jpg_convertRowVector(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols,
                          bool halfTerms, uint8_t* rgb) {
  if (!kHaveAvx2) return false;
  if (halfTerms) {
    ConvertRowBestAvx2<true>(Y, tr, tg, tb, cols, rgb);
  } else {
    ConvertRowBestAvx2<false>(Y, tr, tg, tb, cols, rgb);
  }
  return true;
}

void jpg_convertRow(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols, bool halfTerms,
                    uint8_t* rgb) {
  if (!jpg_convertRowVector(Y, tr, tg, tb, cols, halfTerms, rgb))
    jpg_convertRowScalar(Y, tr, tg, tb, cols, halfTerms, rgb);
}
#else
bool jpg_convertRowVector(const int16_t*, const int32_t*, const int32_t*, const int32_t*, int, bool, uint8_t*) {
  return false;
}
void jpg_convertRow(const int16_t* Y, const int32_t* tr, const int32_t* tg, const int32_t* tb, int cols, bool halfTerms,
                    uint8_t* rgb) {
  jpg_convertRowScalar(Y, tr, tg, tb, cols, halfTerms, rgb);
}
bool jpg_idctVector(const int16_t*, const uint32_t*, int16_t*, int) { return false; }
void jpg_idct(const int16_t* coef, const uint32_t* q, int16_t* out, int stride) {
  jpg_idctScalar(coef, q, out, stride);
}
#endif
