// Filling: triangles, sprites, lines and points, and the per-pixel work (texture function, fog,
// tests, blending, write masks) into the frame and depth buffers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/ge/GeCommands.h"
#include "platform/ge/GeRasterInternal.h"

namespace ge_raster {
namespace {

inline uint32_t Ch(uint32_t c, int i) { return c >> (8 * i) & 0xFF; }

inline bool Compare(uint32_t func, uint32_t a, uint32_t b) {
  switch (func) {
    case GE_TEST_NEVER: return false;
    case GE_TEST_ALWAYS: return true;
    case GE_TEST_EQUAL: return a == b;
    case GE_TEST_NOT_EQUAL: return a != b;
    case GE_TEST_LESS: return a < b;
    case GE_TEST_LESS_EQUAL: return a <= b;
    case GE_TEST_GREATER: return a > b;
    default: return a >= b;
  }
}

// A test function as a mask of the outcomes of comparing a with b that it passes.
constexpr uint32_t kBelow = 1, kEqual = 2, kAbove = 4;
constexpr uint32_t TestMask(uint32_t func) {
  // never, always, ==, !=, <, <=, >, >=
  constexpr uint32_t masks[8] = {0,      kBelow | kEqual | kAbove, kEqual, kBelow | kAbove,
                                 kBelow, kBelow | kEqual,          kAbove, kEqual | kAbove};
  return masks[func & 7];
}
inline bool Passes(uint32_t mask, uint32_t a, uint32_t b) { return mask >> (uint32_t(a >= b) + uint32_t(a > b)) & 1; }

// The frame buffer's pixel as RGBA8888, and back.
inline uint32_t ReadPixel(const Fragment& f, const uint8_t* p) {
  switch (f.pixelFormat) {
    case GE_PF_8888: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case GE_PF_5650: return From5650(uint32_t(p[0] | p[1] << 8));
    case GE_PF_5551: return From5551(uint32_t(p[0] | p[1] << 8));
    default: return From4444(uint32_t(p[0] | p[1] << 8));
  }
}

inline void StorePixel(const Fragment& f, uint8_t* p, uint32_t c) {
  uint32_t v;
  switch (f.pixelFormat) {
    case GE_PF_8888: std::memcpy(p, &c, 4); return;
    case GE_PF_5650: v = (Ch(c, 0) >> 3) | (Ch(c, 1) >> 2) << 5 | (Ch(c, 2) >> 3) << 11; break;
    case GE_PF_5551: v = (Ch(c, 0) >> 3) | (Ch(c, 1) >> 3) << 5 | (Ch(c, 2) >> 3) << 10 | (Ch(c, 3) >> 7) << 15; break;
    default: v = (Ch(c, 0) >> 4) | (Ch(c, 1) >> 4) << 4 | (Ch(c, 2) >> 4) << 8 | (Ch(c, 3) >> 4) << 12; break;
  }
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}

inline uint32_t StencilOp(uint32_t op, uint32_t old, uint32_t ref) {
  switch (op) {
    case GE_SOP_ZERO: return 0;
    case GE_SOP_REPLACE: return ref;
    case GE_SOP_INVERT: return ~old & 0xFF;
    case GE_SOP_INCREMENT: return old < 255 ? old + 1 : 255;
    case GE_SOP_DECREMENT: return old > 0 ? old - 1 : 0;
    default: return old;
  }
}

inline uint32_t Factor(uint32_t code, uint32_t other, uint32_t ownAlpha, uint32_t dstAlpha, uint32_t fixed, int ch) {
  switch (code) {
    case GE_BF_SRC_COLOR: return Ch(other, ch);
    case GE_BF_ONE_MINUS_SRC_COLOR: return 255 - Ch(other, ch);
    case GE_BF_SRC_ALPHA: return ownAlpha;
    case GE_BF_ONE_MINUS_SRC_ALPHA: return 255 - ownAlpha;
    case GE_BF_DST_ALPHA: return dstAlpha;
    case GE_BF_ONE_MINUS_DST_ALPHA: return 255 - dstAlpha;
    case GE_BF_DOUBLE_SRC_ALPHA: return 2 * ownAlpha;
    case GE_BF_ONE_MINUS_DOUBLE_SRC_ALPHA: return 2 * ownAlpha >= 255 ? 0 : 255 - 2 * ownAlpha;
    case GE_BF_DOUBLE_DST_ALPHA: return 2 * dstAlpha;
    case GE_BF_ONE_MINUS_DOUBLE_DST_ALPHA: return 2 * dstAlpha >= 255 ? 0 : 255 - 2 * dstAlpha;
    default: return Ch(fixed, ch);
  }
}

// Blends source colour s over destination d (RGB; the alpha channel is written unblended).
inline uint32_t Blend(const Fragment& f, uint32_t s, uint32_t d) {
  uint32_t sa = Ch(s, 3), da = Ch(d, 3);
  uint32_t out = 0;
  for (int ch = 0; ch < 3; ch++) {
    int cs = int(Ch(s, ch)), cd = int(Ch(d, ch)), v;
    switch (f.blendEq) {
      case GE_BE_MIN: v = std::min(cs, cd); break;
      case GE_BE_MAX: v = std::max(cs, cd); break;
      case GE_BE_ABS_DIFFERENCE: v = std::abs(cs - cd); break;
      default: {
        // the source factor's colour code names the destination colour, and the other way round
        int ts = int((uint32_t(cs) * Factor(f.blendSrc, d, sa, da, f.fixA, ch) + 255) >> 8);
        int td = int((uint32_t(cd) * Factor(f.blendDst, s, sa, da, f.fixB, ch) + 255) >> 8);
        v = f.blendEq == GE_BE_SUBTRACT ? ts - td : f.blendEq == GE_BE_REVERSE_SUBTRACT ? td - ts : ts + td;
        break;
      }
    }
    out |= uint32_t(std::clamp(v, 0, 255)) << (8 * ch);
  }
  return out | (s & 0xFF000000u);
}

// Everything after the colour of a fragment is known: the tests, blending and the write.
inline void Output(const Fragment& f, int x, int y, uint32_t z, uint32_t c) {
  if (f.alphaTest && !Compare(f.alphaFunc, Ch(c, 3) & f.alphaMask, f.alphaRef & f.alphaMask)) return;
  if (f.colourTest) {
    bool eq = (c & f.colourMask) == (f.colourRef & f.colourMask);
    if (f.colourFunc == GE_TEST_NEVER || (f.colourFunc == GE_TEST_EQUAL && !eq) ||
        (f.colourFunc == GE_TEST_NOT_EQUAL && eq))
      return;
  }
  if (!f.through && (z < f.depthMin || z > f.depthMax)) return;
  uint8_t* p = f.frame + (size_t(y) * f.frameWidth + x) * PixelBytes(f.pixelFormat);
  uint32_t dst = ReadPixel(f, p);
  uint32_t alpha = Ch(c, 3);
  if (f.stencilTest) {
    uint32_t st = Ch(dst, 3);
    if (!Compare(f.stencilFunc, f.stencilRef & f.stencilMask, st & f.stencilMask)) {
      alpha = StencilOp(f.stencilFail, st, f.stencilRef);
      c = (dst & 0xFFFFFF) | alpha << 24;
      uint32_t keep = uint32_t(f.alphaMask8) << 24 | 0xFFFFFF;
      StorePixel(f, p, (c & ~keep) | (dst & keep));
      return;
    }
  }
  uint16_t* zp = nullptr;
  if (f.depthTest) {
    zp = f.depth + size_t(y) * f.depthWidth + x;
    if (!Compare(f.depthFunc, z, *zp)) {
      if (f.stencilTest) {
        alpha = StencilOp(f.stencilZFail, Ch(dst, 3), f.stencilRef);
        uint32_t keep = uint32_t(f.alphaMask8) << 24 | 0xFFFFFF;
        StorePixel(f, p, (((dst & 0xFFFFFF) | alpha << 24) & ~keep) | (dst & keep));
      }
      return;
    }
  }
  if (f.stencilTest) alpha = StencilOp(f.stencilPass, Ch(dst, 3), f.stencilRef);
  if (f.blend) c = Blend(f, c, dst);
  c = (c & 0xFFFFFF) | alpha << 24;
  uint32_t keep = f.rgbMask | uint32_t(f.alphaMask8) << 24;
  StorePixel(f, p, (c & ~keep) | (dst & keep));
  if (f.depthWrite) *zp = uint16_t(z);
  gStats.pixels++;
}

// Clear mode: the vertex colour, alpha and depth go straight to the buffers named by the flags.
inline void ClearPixel(const Fragment& f, int x, int y, uint32_t z, uint32_t c) {
  uint8_t* p = f.frame + (size_t(y) * f.frameWidth + x) * PixelBytes(f.pixelFormat);
  if (f.clearColour || f.clearAlpha) {
    uint32_t keep = (f.clearColour ? 0 : 0xFFFFFFu) | (f.clearAlpha ? 0 : 0xFF000000u);
    uint32_t dst = keep ? ReadPixel(f, p) : 0;
    StorePixel(f, p, (c & ~keep) | (dst & keep));
  }
  if (f.clearDepth) f.depth[size_t(y) * f.depthWidth + x] = uint16_t(z);
  gStats.pixels++;
}

inline uint32_t ToByte(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : uint32_t(v + 0.5f); }
inline uint32_t ToDepth(float z) { return z <= 0 ? 0 : z >= 65535 ? 65535 : uint32_t(z); }

// The colour of a fragment from its interpolated values.
struct Shade {
  float r, g, b, a, sr, sg, sb, fog;
};

__attribute__((always_inline)) inline uint32_t TextureFunction(const Texture& t, uint32_t tc, uint32_t pc) {
  if (t.function == GE_TFX_MODULATE && !t.colourDouble) {
    uint32_t a = t.alphaUsed ? Mul8(Ch(pc, 3), Ch(tc, 3)) : Ch(pc, 3);
    return Mul8(Ch(pc, 0), Ch(tc, 0)) | Mul8(Ch(pc, 1), Ch(tc, 1)) << 8 | Mul8(Ch(pc, 2), Ch(tc, 2)) << 16 | a << 24;
  }
  uint32_t out = 0;
  uint32_t ta = Ch(tc, 3), pa = Ch(pc, 3);
  for (int ch = 0; ch < 3; ch++) {
    uint32_t ct = Ch(tc, ch), cf = Ch(pc, ch), v;
    switch (t.function) {
      case GE_TFX_MODULATE: v = Mul8(cf, ct); break;
      case GE_TFX_DECAL: v = t.alphaUsed ? (cf * (255 - ta) + ct * ta + 127) / 255 : ct; break;
      case GE_TFX_BLEND: v = (cf * (255 - ct) + Ch(t.envColour, ch) * ct + 127) / 255; break;
      case GE_TFX_REPLACE: v = ct; break;
      default: v = std::min<uint32_t>(cf + ct, 255); break;
    }
    if (t.colourDouble) v = std::min<uint32_t>(2 * v, 255);
    out |= v << (8 * ch);
  }
  uint32_t a;
  if (t.function == GE_TFX_DECAL)
    a = pa;
  else if (t.function == GE_TFX_REPLACE)
    a = t.alphaUsed ? ta : pa;
  else
    a = t.alphaUsed ? Mul8(pa, ta) : pa;
  return out | a << 24;
}

// The colour weighted by fog (its own share 0-1) against the fog colour; alpha unchanged.
__attribute__((always_inline)) inline uint32_t Fog(uint32_t c, uint32_t fogColour, float share) {
  uint32_t k = uint32_t(std::clamp(share, 0.0f, 1.0f) * 256.0f), j = 256 - k;
  uint32_t rb = (((c & 0xFF00FFu) * k + (fogColour & 0xFF00FFu) * j) >> 8) & 0xFF00FFu;
  uint32_t g = (((c >> 8 & 0xFF) * k + (fogColour >> 8 & 0xFF) * j) >> 8) & 0xFF;
  return rb | g << 8 | (c & 0xFF000000u);
}

struct Sampler {
  int level;  // level for the nearest-level filters
  bool linear;
  bool blendLevels;
  int level2;
  uint32_t levelWeight;  // weight of level2 out of 256
};

inline uint32_t Sample(const Texture& t, const Sampler& s, float u, float v) {
  uint32_t c = SampleTexture(t, s.level, u, v, s.linear);
  if (!s.blendLevels) return c;
  uint32_t c2 = SampleTexture(t, s.level2, u, v, s.linear);
  uint32_t out = 0;
  for (int ch = 0; ch < 4; ch++)
    out |= ((Ch(c, ch) * (256 - s.levelWeight) + Ch(c2, ch) * s.levelWeight) >> 8) << (8 * ch);
  return out;
}

// Level and filter for a primitive whose texture footprint is `texels` (texels of level 0) over
// `pixels` screen pixels; w is a typical 1 / rw of it (for the slope mode).
Sampler ChooseSampler(const Texture& t, float texels, float pixels, float w) {
  Sampler s{0, t.magFilter == GE_TFLT_LINEAR, false, 0, 0};
  float lod;
  switch (t.levelMode) {
    case GE_TLEVEL_CONSTANT: lod = t.levelBias; break;
    case GE_TLEVEL_SLOPE: lod = (t.slope > 0 && w > 0 ? std::log2(t.slope * w) : 0) + t.levelBias; break;
    default:
      // without a bias, a footprint of at most one texel a pixel is magnified (log2 of it is <= 0)
      if (t.levelBias == 0 && texels <= pixels) return s;
      if (t.levelBias == 0 && (!(t.minFilter & GE_TFLT_MIPMAP_BIT) || t.levelCount == 1)) {
        // one level: only whether the level of detail below is above 0 counts, that is whether the
        // quotient's log2 is (or is not a number)
        if (pixels > 0 && texels > 0 && !(texels / pixels <= 1.0f)) s.linear = t.minFilter & GE_TFLT_LINEAR_BIT;
        return s;
      }
      lod = (pixels > 0 && texels > 0 ? 0.5f * std::log2(texels / pixels) : 0) + t.levelBias;
      break;
  }
  if (lod <= 0) return s;  // magnified: level 0 with the magnifying filter
  uint32_t minf = t.minFilter;
  s.linear = minf & GE_TFLT_LINEAR_BIT;
  if (!(minf & GE_TFLT_MIPMAP_BIT) || t.levelCount == 1) return s;
  float maxLevel = float(t.levelCount - 1);
  lod = std::min(lod, maxLevel);
  if (minf & GE_TFLT_BETWEEN_LEVELS_BIT) {
    s.level = int(lod);
    s.level2 = std::min(s.level + 1, t.levelCount - 1);
    s.levelWeight = uint32_t((lod - float(s.level)) * 256.0f);
    s.blendLevels = s.level2 != s.level && s.levelWeight;
  } else {
    s.level = std::min(int(lod + 0.5f), t.levelCount - 1);
  }
  return s;
}

// Whether ChooseSampler's choice depends on a primitive's footprint: not under a constant level, nor
// for one level whose two filters are the same without a bias.
bool FootprintCounts(const Texture& t) {
  if (t.levelMode == GE_TLEVEL_CONSTANT) return false;
  if (t.levelMode == GE_TLEVEL_SLOPE || t.levelBias != 0) return true;
  if ((t.minFilter & GE_TFLT_MIPMAP_BIT) && t.levelCount > 1) return true;
  return bool(t.minFilter & GE_TFLT_LINEAR_BIT) != (t.magFilter == GE_TFLT_LINEAR);
}

inline uint32_t FragmentColour(const Draw& d, const Sampler& sm, const Shade& sh, float u, float v) {
  uint32_t c = Pack(ToByte(sh.r), ToByte(sh.g), ToByte(sh.b), ToByte(sh.a));
  const Fragment& f = d.frag;
  if (d.tex.enabled) c = TextureFunction(d.tex, Sample(d.tex, sm, u, v), c);
  if (f.secondary) {
    uint32_t s = Pack(ToByte(sh.sr), ToByte(sh.sg), ToByte(sh.sb), 0);
    uint32_t o = c & 0xFF000000u;
    for (int ch = 0; ch < 3; ch++) o |= std::min<uint32_t>(Ch(c, ch) + Ch(s, ch), 255) << (8 * ch);
    c = o;
  }
  if (f.fog) c = Fog(c, f.fogColour, sh.fog);
  return c;
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The attributes of a screen vertex, in the order they follow its z.
enum Attr { A_Z, A_RW, A_U, A_V, A_R, A_G, A_B, A_A, A_SR, A_SG, A_SB, A_FOG, A_COUNT };
static_assert(offsetof(ScreenVertex, fog) - offsetof(ScreenVertex, z) == A_FOG * sizeof(float) &&
              offsetof(ScreenVertex, r) - offsetof(ScreenVertex, z) == A_R * sizeof(float));
inline const float* Attrs(const ScreenVertex& s) { return &s.z; }

// Attribute planes of a primitive: value i = base[i] + dx[i] (x - x0) + dy[i] (y - y0).
struct Planes {
  alignas(16) float base[A_COUNT];
  alignas(16) float dx[A_COUNT];
  alignas(16) float dy[A_COUNT];
  float At(int i, float fx, float fy) const { return base[i] + dx[i] * fx + dy[i] * fy; }
  void Set(int i, float b, float x, float y) { base[i] = b, dx[i] = x, dy[i] = y; }
};

Shade ShadeOf(const ScreenVertex& s) { return {s.r, s.g, s.b, s.a, s.sr, s.sg, s.sb, s.fog}; }

inline uint32_t PackShade(const Shade& s) { return Pack(ToByte(s.r), ToByte(s.g), ToByte(s.b), ToByte(s.a)); }

// What every row of one primitive shares: the attribute planes (value at (x0, y0) plus slopes), the
// sampler, and the colour when it is the same all over.
struct Span {
  const Draw* d;
  Sampler sm;
  float x0, y0;
  Planes pl;
  bool perspective;
  bool constColour;  // flat shading, or every vertex of the same colour
  Shade flat;
  uint32_t colour;          // PackShade(flat)
  const uint32_t* decoded;  // the sampled level as RGBA8888 rows (one level, nearest or linear), or nullptr
  uint32_t decodedShift;    // log2 of its row stride in texels
};

// The pixels xl to xr (inclusive, xl <= xr) of row y of a primitive. The scissor's rows and columns
// number at most 1024.
constexpr int kMaxRows = 1024, kMaxRowPixels = 1024;
struct Row {
  int y, xl, xr;
};

// Fills the rows of a primitive (top to bottom).
using SpanFn = void (*)(const Span& s, const Row* rows, int count);

// Any state: the per-pixel pipeline of Output.
void GenericRow(const Span& s, int py, int xl, int xr) {
  const Draw& d = *s.d;
  const Fragment& f = d.frag;
  float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
  float val[A_COUNT], step[A_COUNT];
  for (int i = 0; i < A_COUNT; i++) {
    val[i] = s.pl.At(i, fx, fy);
    step[i] = s.pl.dx[i];
  }
  for (int px = xl; px <= xr; px++) {
    uint32_t z = ToDepth(val[A_Z]);
    if (f.clearMode) {
      ClearPixel(f, px, py, z, s.colour);
    } else {
      Shade sh;
      if (s.constColour) {
        sh = s.flat;
        sh.fog = val[A_FOG];
      } else {
        sh = {val[A_R], val[A_G], val[A_B], val[A_A], val[A_SR], val[A_SG], val[A_SB], val[A_FOG]};
      }
      float u = val[A_U], v = val[A_V];
      if (s.perspective) {
        float w = 1.0f / val[A_RW];
        u *= w, v *= w;
      }
      Output(f, px, py, z, FragmentColour(d, s.sm, sh, u, v));
    }
    for (int i = 0; i < A_COUNT; i++) val[i] += step[i];
  }
}

void GenericSpan(const Span& s, const Row* rows, int count) {
  for (int i = 0; i < count; i++) GenericRow(s, rows[i].y, rows[i].xl, rows[i].xr);
}

// Colours as four 16-bit lanes (red lowest) in the low half of a register, for the linear filtering of
// a decoded level, the modulating texture function and fog: the same integer steps as the scalar
// functions above (every product and sum stays below 65536), four channels at once.
inline __m128i Lanes(uint32_t c) { return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), _mm_setzero_si128()); }
// (a (256 - w) + b w) / 256 in every lane, as (256 a + (b - a) w) / 256: the sum lies in 0..65280, so
// the lanes' wrap-around on the way does not change it.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w)), 8);
}
// A level as RGBA8888 rows: decoded (the decoded-texture cache) or as it lies in memory.
struct DecodedView {
  const uint32_t* texels;
  uint32_t width, height, widthMask, heightMask;
  uint32_t rowShift;  // log2 of the row stride in texels
  bool clampU, clampV;
};
// Mul8 in every lane; the alpha lanes (3 and 7) keep the fragment's alpha unless `alphaUsed`.
inline __m128i ModulateLanes(__m128i fragment, __m128i texel, bool alphaUsed) {
  __m128i m = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fragment, texel), _mm_set1_epi16(255)), 8);
  if (alphaUsed) return m;
  const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  return _mm_or_si128(_mm_andnot_si128(alpha, m), _mm_and_si128(alpha, fragment));
}
// Fog of two colours in lanes by their weights k (0-256, each repeated over its colour's four lanes);
// the alpha lanes keep the colours' alpha. The fog colour's alpha lanes are 0: weighed by 256 there,
// the colour's alpha comes out as it is.
inline __m128i FogLanes(__m128i c, __m128i fogColour, __m128i k) {
  return LerpLanes(fogColour, c, _mm_max_epi16(k, _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0)));
}

// Four pixels at once: the same values as the scalar helpers, lane by lane (a NaN turns out as there).
// _mm_max_ps(v, x) gives x where v is a NaN.
inline __m128i ToBytes(__m128 v) {
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
  return _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
}
inline __m128i ToDepths(__m128 z) {
  return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), _mm_set1_ps(65535.0f)));
}
// FloorToInt in every lane.
inline __m128i FloorToInts(__m128 x) {
  // x kept as the second operand: a NaN passes the clamps as it does in FloorToInt
  x = _mm_min_ps(_mm_set1_ps(1e9f), _mm_max_ps(_mm_set1_ps(-1e9f), x));
  __m128i i = _mm_cvttps_epi32(x);
  return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), x)));  // minus one where above
}
// The fog weights of four pixels as uint32_t(clamp(share, 0, 1) * 256).
inline __m128i FogWeights(__m128 share) {
  __m128 k = _mm_min_ps(_mm_max_ps(share, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  return _mm_cvttps_epi32(_mm_mul_ps(k, _mm_set1_ps(256.0f)));
}
// WrapTexel in every lane.
inline __m128i WrapTexels(__m128i i, uint32_t size, uint32_t mask, bool clamp) {
  if (!clamp) return _mm_and_si128(i, _mm_set1_epi32(int(mask)));
  i = _mm_andnot_si128(_mm_cmplt_epi32(i, _mm_setzero_si128()), i);
  __m128i last = _mm_set1_epi32(int(size - 1));
  __m128i over = _mm_cmpgt_epi32(i, last);
  return _mm_or_si128(_mm_andnot_si128(over, i), _mm_and_si128(over, last));
}
// A test function (as TestMask) in lanes: the lanes where `a` compared with `b` passes, all ones.
struct LaneTest {
  uint32_t mask;
  __m128i operator()(__m128i a, __m128i b) const {
    const __m128i all = _mm_set1_epi32(-1);
    switch (mask) {
      case 0: return _mm_setzero_si128();
      case kBelow: return _mm_cmplt_epi32(a, b);
      case kEqual: return _mm_cmpeq_epi32(a, b);
      case kBelow | kEqual: return _mm_andnot_si128(_mm_cmpgt_epi32(a, b), all);
      case kAbove: return _mm_cmpgt_epi32(a, b);
      case kBelow | kAbove: return _mm_andnot_si128(_mm_cmpeq_epi32(a, b), all);
      case kEqual | kAbove: return _mm_andnot_si128(_mm_cmplt_epi32(a, b), all);
      default: return all;
    }
  }
};
// 32-bit lanes of 0-65535 as four 16-bit values in the low half.
inline __m128i Pack16(__m128i v) {
  const __m128i bias = _mm_set1_epi32(0x8000);
  return _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias)), _mm_set1_epi16(-0x8000));
}

// The fast loops' choices. Texturing: none, the nearest texels of one level, any other sampling, or
// linear filtering of one level. Blending: off, the normal preset (source alpha, one minus source
// alpha, add), or any other.
enum class FastTex { kNone, kNearest, kSampled, kLinear };
enum class FastBlend { kOff, kNormal, kOther };

// What the fast loop of one span keeps at hand. It lives in the loop's locals: read from the draw, the
// state would be read anew for every pixel after each store into the frame buffer.
struct FastState {
  bool rangeTest, depthTest, depthWrite, fog, alphaTest;
  bool constColour, perspective;
  bool opaqueColour;  // every pixel of alpha 255 (untextured in one colour, or a colour the texel keeps)
  bool passTexel;     // the texel is the fragment's colour
  bool modulate, alphaUsed;
  LaneTest depthPasses, alphaPasses;
  __m128i depthMin, depthMax, alphaBits, alphaRef, fogColour;
  __m128i fogBase, fogStep;  // untextured in one colour c: 256 f and c - f of FogLanes, alpha 256 c and 0
  __m128i colour;            // the span's one colour in every pixel (constColour)
  // [z, fog, u, v] and [r, g, b, a] of the planes: value at (x0, y0), and steps along x and y
  __m128 zBase, zDx, zDy, cBase, cDx, cDy;
  const TexLevel* level;
  DecodedView view;
  float levelScale;
  uint32_t* fb;  // the span's row of the frame and depth buffers
  uint16_t* zb;
};

// The running values of a span, four pixels at once: each pixel's values are the one before plus the
// step, [z, fog, u, v] and [r, g, b, a] in lanes, and 1 / w.
struct Walk {
  __m128 za, dza, ca, dca;
  float rw, drw;
};

// Four neighbouring pixels of a span on their way through the loop.
struct Quad {
  int x, n;         // the first pixel, and how many of the four lie in the span
  __m128 zq[4];     // z, fog, u and v of the four pixels
  __m128 cq[4];     // r, g, b and a of the four pixels (interpolated colours)
  __m256 cwide[2];  // the wide loop's: [r, g, b, a] of pixels 0 and 2, and of pixels 1 and 3
  __m128 rw;        // 1 / w of the four pixels (perspective only)
  __m128i m;        // the pixels still drawn, all ones
  int bits;         // the same as a mask of bits
  __m128i zi;       // the pixels' depths
  __m128i depths;   // the depth buffer's (under a depth test)
  __m128i c;        // the colours, and as 16-bit lanes: two pixels in lo, two in hi
  __m128i lo, hi;
};

// The state of a primitive's spans. False when no pixel of it can pass: untextured in one colour, fog
// keeps the alpha, so the alpha test and whether the pixels are opaque hold for the whole primitive.
template <FastTex Tex>
__attribute__((always_inline)) inline bool StartSpans(const Span& s, FastState* st) {
  const Draw& d = *s.d;
  const Fragment& f = d.frag;
  const Texture& t = d.tex;
  st->constColour = s.constColour;
  st->perspective = Tex != FastTex::kNone && s.perspective;
  st->rangeTest = !f.through && (f.depthMin > 0 || f.depthMax < 65535);  // depths lie in 0-65535
  st->depthTest = f.depthTest, st->depthWrite = f.depthWrite, st->fog = f.fog;
  st->alphaTest = f.alphaTest;
  st->opaqueColour = false;
  if (Tex == FastTex::kNone && st->constColour) {
    if (st->alphaTest && !Passes(TestMask(f.alphaFunc), Ch(s.colour, 3) & f.alphaMask, f.alphaRef & f.alphaMask))
      return false;
    st->alphaTest = false;
    st->opaqueColour = Ch(s.colour, 3) == 255;
  }
  st->depthPasses = LaneTest{TestMask(f.depthFunc)}, st->alphaPasses = LaneTest{TestMask(f.alphaFunc)};
  st->depthMin = _mm_set1_epi32(int(f.depthMin)), st->depthMax = _mm_set1_epi32(int(f.depthMax));
  st->alphaBits = _mm_set1_epi32(int(f.alphaMask)), st->alphaRef = _mm_set1_epi32(int(f.alphaRef & f.alphaMask));
  __m128i fog = Lanes(f.fogColour & 0xFFFFFFu);
  st->fogColour = _mm_unpacklo_epi64(fog, fog);
  const __m128i alpha = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  __m128i colour = Lanes(s.colour);
  colour = _mm_unpacklo_epi64(colour, colour);
  st->fogBase = _mm_or_si128(_mm_slli_epi16(st->fogColour, 8), _mm_and_si128(alpha, _mm_slli_epi16(colour, 8)));
  st->fogStep = _mm_andnot_si128(alpha, _mm_sub_epi16(colour, st->fogColour));
  const TexLevel* level = &t.level[s.sm.level];
  st->level = level;
  st->view = DecodedView{s.decoded,         level->width,   level->height, level->widthMask,
                         level->heightMask, s.decodedShift, t.clampU,      t.clampV};
  st->levelScale = 1.0f / float(1 << s.sm.level);
  // a white colour under modulate (or replace with the texel's alpha) leaves the texel as it is
  st->modulate = t.function == GE_TFX_MODULATE && !t.colourDouble;
  st->passTexel = st->constColour && ((s.colour == 0xFFFFFFFFu && st->modulate) ||
                                      (t.function == GE_TFX_REPLACE && t.alphaUsed && !t.colourDouble));
  st->alphaUsed = t.alphaUsed;
  st->colour = _mm_set1_epi32(int(s.colour));
  const Planes& pl = s.pl;
  constexpr bool textured = Tex != FastTex::kNone;
  auto zfuv = [](const float* p) {
    return _mm_setr_ps(p[A_Z], p[A_FOG], textured ? p[A_U] : 0, textured ? p[A_V] : 0);
  };
  st->zBase = zfuv(pl.base), st->zDx = zfuv(pl.dx), st->zDy = zfuv(pl.dy);
  st->cBase = _mm_load_ps(pl.base + A_R), st->cDx = _mm_load_ps(pl.dx + A_R), st->cDy = _mm_load_ps(pl.dy + A_R);
  return true;
}

// A span's values at its first pixel, and its rows of the frame and depth buffers.
template <FastTex Tex>
__attribute__((always_inline)) inline void StartRow(const Span& s, int py, int xl, FastState* st, Walk* w) {
  const Fragment& f = s.d->frag;
  float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
  // each value base + dx fx + dy fy, four planes at once
  const __m128 vx = _mm_set1_ps(fx), vy = _mm_set1_ps(fy);
  w->rw = 1, w->drw = 0;
  if (Tex != FastTex::kNone && st->perspective) {
    w->rw = s.pl.At(A_RW, fx, fy);
    w->drw = s.pl.dx[A_RW];
  }
  w->za = _mm_add_ps(_mm_add_ps(st->zBase, _mm_mul_ps(st->zDx, vx)), _mm_mul_ps(st->zDy, vy));
  w->dza = st->zDx;
  w->ca = w->dca = _mm_setzero_ps();
  if (!st->constColour) {
    w->ca = _mm_add_ps(_mm_add_ps(st->cBase, _mm_mul_ps(st->cDx, vx)), _mm_mul_ps(st->cDy, vy));
    w->dca = st->cDx;
  }
  st->fb = reinterpret_cast<uint32_t*>(f.frame) + size_t(py) * f.frameWidth;
  st->zb = f.depth ? f.depth + size_t(py) * f.depthWidth : nullptr;
}

// The values of the next four pixels.
template <FastTex Tex>
__attribute__((always_inline)) inline void StepQuad(const FastState& st, Walk& w, Quad& q) {
  for (int k = 0; k < 4; k++) q.zq[k] = w.za, w.za = _mm_add_ps(w.za, w.dza);
  if (!st.constColour)
    for (int k = 0; k < 4; k++) q.cq[k] = w.ca, w.ca = _mm_add_ps(w.ca, w.dca);
  if (Tex != FastTex::kNone && st.perspective) {
    float rw[4];
    for (int k = 0; k < 4; k++) rw[k] = w.rw, w.rw += w.drw;
    q.rw = _mm_setr_ps(rw[0], rw[1], rw[2], rw[3]);
  }
  if constexpr (Tex != FastTex::kNone) {
    _MM_TRANSPOSE4_PS(q.zq[0], q.zq[1], q.zq[2], q.zq[3]);  // z, fog, u and v of the four pixels
  } else {
    __m128 low = _mm_unpacklo_ps(q.zq[0], q.zq[1]), high = _mm_unpacklo_ps(q.zq[2], q.zq[3]);
    q.zq[0] = _mm_movelh_ps(low, high), q.zq[1] = _mm_movehl_ps(high, low);  // z and fog
  }
}

// The depth range and the depth test: the pixels in front. `GreaterEqual`: the test is on and passes
// the depths at or above the buffer's (the engine's reversed depth).
template <bool GreaterEqual>
__attribute__((always_inline)) inline void TestDepth(const FastState& st, Quad& q) {
  const __m128i zero = _mm_setzero_si128();
  q.m = _mm_cmpgt_epi32(_mm_set1_epi32(q.n), _mm_setr_epi32(0, 1, 2, 3));
  q.zi = ToDepths(q.zq[0]);
  if (st.rangeTest)
    q.m = _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi32(q.zi, st.depthMin), _mm_cmpgt_epi32(q.zi, st.depthMax)), q.m);
  q.depths = zero;
  if (GreaterEqual || st.depthTest) {
    const uint16_t* zb = st.zb + q.x;
    if (q.n == 4) {
      q.depths = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zb)), zero);
    } else {
      // n is 1 to 3: built in registers (a vector load of values just stored stalls)
      q.depths = _mm_setr_epi32(zb[0], q.n > 1 ? zb[1] : 0, q.n > 2 ? zb[2] : 0, 0);
    }
    if (GreaterEqual)
      q.m = _mm_andnot_si128(_mm_cmplt_epi32(q.zi, q.depths), q.m);
    else
      q.m = _mm_and_si128(q.m, st.depthPasses(q.zi, q.depths));
  }
  q.bits = _mm_movemask_ps(_mm_castsi128_ps(q.m));
}

// The texels of four pixels as 16-bit lanes, two pixels in each half (as the colours in Quad::lo and
// Quad::hi).
struct TexelLanes {
  __m128i lo, hi;
};
inline TexelLanes LanesOf(__m128i texels) {
  const __m128i zero = _mm_setzero_si128();
  return {_mm_unpacklo_epi8(texels, zero), _mm_unpackhi_epi8(texels, zero)};
}
// The texels at four indices of a level's rows, in registers (a vector load of the four values stored
// one by one would wait for the stores).
inline __m128i Gather(const uint32_t* l, const int32_t* index) {
  return _mm_setr_epi32(int(l[index[0]]), int(l[index[1]]), int(l[index[2]]), int(l[index[3]]));
}
// Weights of four pixels (0-255 in 32-bit lanes) as 16-bit lanes, each over its pixel's four lanes:
// pixels 0 and 1, and pixels 2 and 3.
inline TexelLanes WeightLanes(__m128i w) {
  w = _mm_packs_epi32(w, w);     // w0 w1 w2 w3 w0 w1 w2 w3
  w = _mm_unpacklo_epi16(w, w);  // w0 w0 w1 w1 w2 w2 w3 w3
  return {_mm_unpacklo_epi32(w, w), _mm_unpackhi_epi32(w, w)};
}

// The columns of each pixel's left and right texels and the row offsets of its upper and lower ones,
// wrapped or clamped into the level, for the texel pairs that linear filtering reads.
struct PairIndices {
  __m128i xa, xb, ya, yb;
};
__attribute__((always_inline)) inline PairIndices PairIndicesOf(const DecodedView& view, __m128i x0s, __m128i y0s) {
  const __m128i one = _mm_set1_epi32(1);
  const int shift = int(view.rowShift);
  return {WrapTexels(x0s, view.width, view.widthMask, view.clampU),
          WrapTexels(_mm_add_epi32(x0s, one), view.width, view.widthMask, view.clampU),
          _mm_slli_epi32(WrapTexels(y0s, view.height, view.heightMask, view.clampV), shift),
          _mm_slli_epi32(WrapTexels(_mm_add_epi32(y0s, one), view.height, view.heightMask, view.clampV), shift)};
}

// Linear filtering of the level's rows for four pixels: the same weights (1/256 of a texel between the
// texel centres) and steps as the sampler's own filtering. Every index is wrapped or clamped into the
// level, so the pixels that are not drawn read texels of the level too.
__attribute__((always_inline)) inline TexelLanes FilterDecoded(const FastState& st, __m128 tu, __m128 tv) {
  const DecodedView& view = st.view;
  const __m128 scale = _mm_set1_ps(st.levelScale), k256 = _mm_set1_ps(256.0f);
  const __m128i half = _mm_set1_epi32(128), one = _mm_set1_epi32(1), low = _mm_set1_epi32(255);
  __m128i fu = _mm_sub_epi32(FloorToInts(_mm_mul_ps(_mm_mul_ps(tu, scale), k256)), half);
  __m128i fv = _mm_sub_epi32(FloorToInts(_mm_mul_ps(_mm_mul_ps(tv, scale), k256)), half);
  __m128i x0s = _mm_srai_epi32(fu, 8), y0s = _mm_srai_epi32(fv, 8);
  TexelLanes wx = WeightLanes(_mm_and_si128(fu, low)), wy = WeightLanes(_mm_and_si128(fv, low));
  alignas(16) int32_t i00[4], i01[4], i10[4], i11[4];
  const PairIndices pi = PairIndicesOf(view, x0s, y0s);
  const __m128i xa = pi.xa, xb = pi.xb, ya = pi.ya, yb = pi.yb;
  const uint32_t* l = view.texels;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(xb, _mm_add_epi32(xa, one))) == 0xFFFF) {
    // no pixel's pair of columns wraps or is clamped: each pair lies side by side in its row and is
    // read in one load, two pixels' pairs to a register
    _mm_store_si128(reinterpret_cast<__m128i*>(i00), _mm_add_epi32(ya, xa));
    _mm_store_si128(reinterpret_cast<__m128i*>(i10), _mm_add_epi32(yb, xa));
    auto pairs = [l](const int32_t* index, int k) {
      __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + index[k]));
      v = _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(v), reinterpret_cast<const double*>(l + index[k + 1])));
      return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));  // left texels of both pixels, then right ones
    };
    const __m128i zero = _mm_setzero_si128();
    __m128i a01 = pairs(i00, 0), a23 = pairs(i00, 2), b01 = pairs(i10, 0), b23 = pairs(i10, 2);
    __m128i top01 = LerpLanes(_mm_unpacklo_epi8(a01, zero), _mm_unpackhi_epi8(a01, zero), wx.lo);
    __m128i top23 = LerpLanes(_mm_unpacklo_epi8(a23, zero), _mm_unpackhi_epi8(a23, zero), wx.hi);
    __m128i bottom01 = LerpLanes(_mm_unpacklo_epi8(b01, zero), _mm_unpackhi_epi8(b01, zero), wx.lo);
    __m128i bottom23 = LerpLanes(_mm_unpacklo_epi8(b23, zero), _mm_unpackhi_epi8(b23, zero), wx.hi);
    return {LerpLanes(top01, bottom01, wy.lo), LerpLanes(top23, bottom23, wy.hi)};
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(i00), _mm_add_epi32(ya, xa));
  _mm_store_si128(reinterpret_cast<__m128i*>(i01), _mm_add_epi32(ya, xb));
  _mm_store_si128(reinterpret_cast<__m128i*>(i10), _mm_add_epi32(yb, xa));
  _mm_store_si128(reinterpret_cast<__m128i*>(i11), _mm_add_epi32(yb, xb));
  // the upper pair across, the lower pair across, then down: two pixels in each register
  TexelLanes c00 = LanesOf(Gather(l, i00)), c01 = LanesOf(Gather(l, i01));
  TexelLanes c10 = LanesOf(Gather(l, i10)), c11 = LanesOf(Gather(l, i11));
  return {LerpLanes(LerpLanes(c00.lo, c01.lo, wx.lo), LerpLanes(c10.lo, c11.lo, wx.lo), wy.lo),
          LerpLanes(LerpLanes(c00.hi, c01.hi, wx.hi), LerpLanes(c10.hi, c11.hi, wx.hi), wy.hi)};
}

// The nearest texels of the level's rows for four pixels: the same texels as the sampler's.
__attribute__((always_inline)) inline TexelLanes NearestDecoded(const FastState& st, __m128 tu, __m128 tv) {
  const DecodedView& view = st.view;
  const __m128 scale = _mm_set1_ps(st.levelScale);
  __m128i x = WrapTexels(FloorToInts(_mm_mul_ps(tu, scale)), view.width, view.widthMask, view.clampU);
  __m128i y = WrapTexels(FloorToInts(_mm_mul_ps(tv, scale)), view.height, view.heightMask, view.clampV);
  alignas(16) int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(_mm_slli_epi32(y, int(view.rowShift)), x));
  return LanesOf(Gather(view.texels, index));
}

// The texels of the pixels in `bits`, one by one through the texture's own readers. The loop is kept
// rolled: the values the span's loop holds in registers are then set aside once for the four calls.
template <FastTex Tex>
__attribute__((always_inline)) inline void SampleTexels(const Span& s, const TexLevel& level, float levelScale,
                                                        const float* tus, const float* tvs, int bits,
                                                        uint32_t* texels) {
  const Texture& t = s.d->tex;
#pragma GCC unroll 1
  for (int k = 0; k < 4; k++) {
    if (!(bits >> k & 1)) continue;
    if constexpr (Tex == FastTex::kLinear) {
      texels[k] = t.bilinear(t, level, tus[k] * levelScale, tvs[k] * levelScale);
    } else if constexpr (Tex == FastTex::kNearest) {
      uint32_t tx = WrapTexel(FloorToInt(tus[k] * levelScale), level.width, level.widthMask, t.clampU);
      uint32_t ty = WrapTexel(FloorToInt(tvs[k] * levelScale), level.height, level.heightMask, t.clampV);
      texels[k] = t.fetch(t, level, tx, ty);
    } else {
      texels[k] = Sample(t, s.sm, tus[k], tvs[k]);
    }
  }
}

// The texels of the pixels in front.
template <FastTex Tex>
__attribute__((always_inline)) inline TexelLanes FetchTexels(const Span& s, const FastState& st, const Quad& q) {
  TexelLanes lanes{_mm_setzero_si128(), _mm_setzero_si128()};
  if constexpr (Tex != FastTex::kNone) {
    __m128 tu = q.zq[2], tv = q.zq[3];
    if (st.perspective) {
      __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), q.rw);
      tu = _mm_mul_ps(tu, w), tv = _mm_mul_ps(tv, w);
    }
    if (Tex == FastTex::kLinear && st.view.texels) return FilterDecoded(st, tu, tv);
    if (Tex == FastTex::kNearest && st.view.texels) return NearestDecoded(st, tu, tv);
    alignas(16) float tus[4], tvs[4];
    alignas(16) uint32_t texels[4] = {};
    _mm_store_ps(tus, tu), _mm_store_ps(tvs, tv);
    SampleTexels<Tex>(s, *st.level, st.levelScale, tus, tvs, q.bits, texels);
    lanes = LanesOf(_mm_load_si128(reinterpret_cast<const __m128i*>(texels)));
  }
  return lanes;
}

// The shaded colours of the four pixels, packed.
__attribute__((always_inline)) inline __m128i QuadColours(const FastState& st, Quad& q) {
  if (st.constColour) return st.colour;
  _MM_TRANSPOSE4_PS(q.cq[0], q.cq[1], q.cq[2], q.cq[3]);  // r, g, b and a of the four pixels
  return _mm_or_si128(_mm_or_si128(ToBytes(q.cq[0]), _mm_slli_epi32(ToBytes(q.cq[1]), 8)),
                      _mm_or_si128(_mm_slli_epi32(ToBytes(q.cq[2]), 16), _mm_slli_epi32(ToBytes(q.cq[3]), 24)));
}

// The colours of the pixels: the shade, the texture function and fog.
template <FastTex Tex>
__attribute__((always_inline)) inline void ShadeQuad(const Span& s, const FastState& st, const TexelLanes& tex,
                                                     Quad& q) {
  const __m128i zero = _mm_setzero_si128();
  __m128i c = QuadColours(st, q);
  __m128i lo = _mm_unpacklo_epi8(c, zero), hi = _mm_unpackhi_epi8(c, zero);  // two pixels each
  if constexpr (Tex != FastTex::kNone) {
    if (st.passTexel) {
      lo = tex.lo, hi = tex.hi;
    } else if (st.modulate) {
      lo = ModulateLanes(lo, tex.lo, st.alphaUsed);
      hi = ModulateLanes(hi, tex.hi, st.alphaUsed);
    } else {
      alignas(16) uint32_t cs[4], ts[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(cs), c);
      _mm_store_si128(reinterpret_cast<__m128i*>(ts), _mm_packus_epi16(tex.lo, tex.hi));
      for (int k = 0; k < 4; k++) cs[k] = TextureFunction(s.d->tex, ts[k], cs[k]);
      c = _mm_load_si128(reinterpret_cast<const __m128i*>(cs));
      lo = _mm_unpacklo_epi8(c, zero), hi = _mm_unpackhi_epi8(c, zero);
    }
  }
  if (st.fog) {
    TexelLanes k = WeightLanes(FogWeights(q.zq[1]));
    if (Tex == FastTex::kNone && st.constColour) {  // FogLanes with its parts that hold for the span
      lo = _mm_srli_epi16(_mm_add_epi16(st.fogBase, _mm_mullo_epi16(st.fogStep, k.lo)), 8);
      hi = _mm_srli_epi16(_mm_add_epi16(st.fogBase, _mm_mullo_epi16(st.fogStep, k.hi)), 8);
    } else {
      lo = FogLanes(lo, st.fogColour, k.lo);
      hi = FogLanes(hi, st.fogColour, k.hi);
    }
  }
  q.lo = lo, q.hi = hi;
  q.c = _mm_packus_epi16(lo, hi);
}

// The alpha test: false when no pixel is left.
__attribute__((always_inline)) inline bool TestAlpha(const FastState& st, Quad& q) {
  q.m = _mm_and_si128(q.m, st.alphaPasses(_mm_and_si128(_mm_srli_epi32(q.c, 24), st.alphaBits), st.alphaRef));
  q.bits = _mm_movemask_ps(_mm_castsi128_ps(q.m));
  return q.bits != 0;
}

// The normal blend of four pixels over dst: per channel (s a + 255) / 256 + (d (255 - a) + 255) / 256,
// the alpha the source's.
__attribute__((always_inline)) inline __m128i BlendNormal(const Quad& q, __m128i dst) {
  const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
  auto mix = [&](__m128i src, __m128i under) {
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    __m128i own = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(src, alpha), k255), 8);
    return _mm_add_epi16(own,
                         _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(under, _mm_sub_epi16(k255, alpha)), k255), 8));
  };
  __m128i blended = _mm_packus_epi16(mix(q.lo, _mm_unpacklo_epi8(dst, zero)), mix(q.hi, _mm_unpackhi_epi8(dst, zero)));
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  return _mm_or_si128(_mm_andnot_si128(alpha, blended), _mm_and_si128(alpha, q.c));
}

// Blending and the writes of the pixels left into the frame and depth buffers.
template <FastBlend BlendKind>
__attribute__((always_inline)) inline void WriteQuad(const Fragment& f, const FastState& st, const Quad& q) {
  uint32_t* p = st.fb + q.x;
  // the depth row is null when the draw has no depth buffer; depth writes are off then
  uint16_t* zb = st.depthWrite ? st.zb + q.x : nullptr;
  __m128i c = q.c;
  // four opaque pixels written whole: the normal blend leaves a colour of alpha 255 as it is, and
  // nothing under them is read
  if (q.bits == 15 && BlendKind != FastBlend::kOther) {
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    if (BlendKind == FastBlend::kOff || st.opaqueColour ||
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(c, opaque), opaque)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c);
      if (st.depthWrite) _mm_storel_epi64(reinterpret_cast<__m128i*>(zb), Pack16(q.zi));
      return;
    }
  }
  const bool whole = q.n == 4;
  __m128i dst;
  if (whole) {
    dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else {
    dst = _mm_setr_epi32(int(p[0]), q.n > 1 ? int(p[1]) : 0, q.n > 2 ? int(p[2]) : 0, 0);
  }
  if constexpr (BlendKind == FastBlend::kNormal) {
    c = BlendNormal(q, dst);
  } else if constexpr (BlendKind == FastBlend::kOther) {
    alignas(16) uint32_t cs[4], ds[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cs), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(ds), dst);
    for (int k = 0; k < 4; k++) cs[k] = Blend(f, cs[k], ds[k]);
    c = _mm_load_si128(reinterpret_cast<const __m128i*>(cs));
  }
  c = _mm_or_si128(_mm_and_si128(q.m, c), _mm_andnot_si128(q.m, dst));
  __m128i depth = _mm_setzero_si128();
  if (st.depthWrite) depth = Pack16(_mm_or_si128(_mm_and_si128(q.m, q.zi), _mm_andnot_si128(q.m, q.depths)));
  if (whole) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), c);
    if (st.depthWrite) _mm_storel_epi64(reinterpret_cast<__m128i*>(zb), depth);
  } else {
    alignas(16) uint32_t part[4];
    alignas(16) uint16_t zpart[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(part), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(zpart), depth);
    for (int k = 0; k < q.n; k++) {
      p[k] = part[k];
      if (st.depthWrite) zb[k] = zpart[k];
    }
  }
}

// The common states: an 8888 colour buffer, no stencil or colour test, no write masks, no separate
// specular colour. Without a stencil test the tests have no side effects, so the depth tests come
// first and a hidden pixel reads no texels. A pixel touches only its own colour and depth, and nothing
// it reads is written by the span (the caller sees to that), so the pixels go four at a time through
// the depth tests, the texels of the pixels in front, the colours, the alpha test and the writes.
// The pixels are the same as those of GenericSpan. Texturing and blending pick the loop; the other
// choices are flags of the span, tested on the way.
// The state is set up once for all the rows of a primitive.
template <FastTex Tex, FastBlend BlendKind, bool GreaterEqual>
__attribute__((always_inline)) inline void FastRows(const Span& s, FastState st, const Row* rows, int count) {
  uint64_t written = 0;
  for (int r = 0; r < count; r++) {
    const int xl = rows[r].xl, xr = rows[r].xr;
    Walk w;
    StartRow<Tex>(s, rows[r].y, xl, &st, &w);
    for (int x = xl; x <= xr; x += 4) {
      Quad q;
      q.x = x, q.n = std::min(4, xr - x + 1);
      StepQuad<Tex>(st, w, q);
      TestDepth<GreaterEqual>(st, q);
      if (!q.bits) continue;
      ShadeQuad<Tex>(s, st, FetchTexels<Tex>(s, st, q), q);
      if (st.alphaTest && !TestAlpha(st, q)) continue;
      written += uint64_t(0x4332322132212110ull >> (4 * q.bits) & 15);  // the bits set in `bits`
      WriteQuad<BlendKind>(s.d->frag, st, q);
    }
  }
  gStats.pixels += written;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define GE_FAST_SPAN_AVX2 1
// Linear filtering of a decoded level for processors with AVX2: the four pixels' channels in the
// sixteen 16-bit lanes of one register (pixel 0's red lowest) through the filtering, the texture
// function and fog, with the same lane steps as the two registers of pixel pairs above.
#define GE_AVX2 __attribute__((target("avx2"), always_inline)) inline
GE_AVX2 __m256i LerpWide(__m256i a, __m256i b, __m256i w) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w)), 8);
}
// Four pixels' weights (32-bit lanes of 0-256), each over its pixel's four lanes.
GE_AVX2 __m256i WeightsWide(__m128i w) {
  const __m256i spread =
      _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9);
  return _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(w), spread);
}
GE_AVX2 __m256i Widen(__m128i c) { return _mm256_cvtepu8_epi16(c); }

// The texel pairs at four indices of a level's rows (each with the texel to its right), gathered: the
// four left texels and the four right ones in 32-bit lanes, [l0, l1, r0, r1] low and [l2, l3, r2, r3]
// high.
GE_AVX2 __m256i PairsWide(const uint32_t* l, __m128i index) {
  const __m256i pairs = _mm256_i32gather_epi64(reinterpret_cast<const long long*>(l), index, 4);
  return _mm256_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
}

// The texels at four indices of a level's rows, gathered.
GE_AVX2 __m128i GatherWide(const uint32_t* l, __m128i index) {
  return _mm_i32gather_epi32(reinterpret_cast<const int*>(l), index, 4);
}

// FilterDecoded with the four pixels in one register.
// tuv: the four pixels' u (low half) and v (high half).
GE_AVX2 __m256i FilterDecodedWide(const FastState& st, __m256 tuv) {
  const DecodedView& view = st.view;
  const __m128i one = _mm_set1_epi32(1);
  // FloorToInts of u and v at once: within the clamps the floor is a whole number that converts
  // exactly, and a NaN converts as there
  __m256 x = _mm256_mul_ps(_mm256_mul_ps(tuv, _mm256_set1_ps(st.levelScale)), _mm256_set1_ps(256.0f));
  x = _mm256_min_ps(_mm256_set1_ps(1e9f), _mm256_max_ps(_mm256_set1_ps(-1e9f), x));
  const __m256i i = _mm256_cvttps_epi32(_mm256_floor_ps(x));
  const __m256i f = _mm256_sub_epi32(i, _mm256_set1_epi32(128));
  const __m256i first = _mm256_srai_epi32(f, 8), weights = _mm256_and_si256(f, _mm256_set1_epi32(255));
  const __m128i x0s = _mm256_castsi256_si128(first), y0s = _mm256_extracti128_si256(first, 1);
  const __m256i wx = WeightsWide(_mm256_castsi256_si128(weights));
  const __m256i wy = WeightsWide(_mm256_extracti128_si256(weights, 1));
  const PairIndices pi = PairIndicesOf(view, x0s, y0s);
  const __m128i xa = pi.xa, xb = pi.xb, ya = pi.ya, yb = pi.yb;
  const uint32_t* l = view.texels;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(xb, _mm_add_epi32(xa, one))) == 0xFFFF) {
    // each pixel's pair of columns side by side in its row, gathered as one 64-bit value; then the
    // pairs' left texels and right ones, pixels 0 and 1 in the low half and 2 and 3 in the high one
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = PairsWide(l, _mm_add_epi32(ya, xa)), b = PairsWide(l, _mm_add_epi32(yb, xa));
    const __m256i top = LerpWide(_mm256_unpacklo_epi8(a, zero), _mm256_unpackhi_epi8(a, zero), wx);
    const __m256i bottom = LerpWide(_mm256_unpacklo_epi8(b, zero), _mm256_unpackhi_epi8(b, zero), wx);
    return LerpWide(top, bottom, wy);
  }
  // the four texels of each pixel on their own
  const __m256i c00 = Widen(GatherWide(l, _mm_add_epi32(ya, xa))), c01 = Widen(GatherWide(l, _mm_add_epi32(ya, xb)));
  const __m256i c10 = Widen(GatherWide(l, _mm_add_epi32(yb, xa))), c11 = Widen(GatherWide(l, _mm_add_epi32(yb, xb)));
  return LerpWide(LerpWide(c00, c01, wx), LerpWide(c10, c11, wx), wy);
}

// ToBytes of the eight values.
GE_AVX2 __m256i ToBytesWide(__m256 v) {
  v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
  return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}

// FetchTexels and ShadeQuad of a linearly filtered decoded level with the four pixels in one register.
// The pixels' colours are in q.cwide (StepQuadWide).
GE_AVX2 void ShadeLinearWide(const Span& s, const FastState& st, Quad& q) {
  __m256 tuv = _mm256_set_m128(q.zq[3], q.zq[2]);
  if (st.perspective) {
    const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), q.rw);
    tuv = _mm256_mul_ps(tuv, _mm256_set_m128(w, w));
  }
  const __m256i texels = FilterDecodedWide(st, tuv);
  // the pixels' colours as 16-bit lanes, pixel 0's red lowest (the packing takes pixels 0 and 1 from
  // the low halves, 2 and 3 from the high ones)
  const __m256i shaded =
      st.constColour ? Widen(st.colour) : _mm256_packus_epi32(ToBytesWide(q.cwide[0]), ToBytesWide(q.cwide[1]));
  __m256i cw;
  if (st.passTexel) {
    cw = texels;
  } else if (st.modulate) {
    cw = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(shaded, texels), _mm256_set1_epi16(255)), 8);
    if (!st.alphaUsed) cw = _mm256_blend_epi16(cw, shaded, 0x88);  // the fragment's alpha
  } else {
    alignas(16) uint32_t cs[4], ts[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cs),
                    _mm_packus_epi16(_mm256_castsi256_si128(shaded), _mm256_extracti128_si256(shaded, 1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(ts),
                    _mm_packus_epi16(_mm256_castsi256_si128(texels), _mm256_extracti128_si256(texels, 1)));
    for (int k = 0; k < 4; k++) cs[k] = TextureFunction(s.d->tex, ts[k], cs[k]);
    cw = Widen(_mm_load_si128(reinterpret_cast<const __m128i*>(cs)));
  }
  if (st.fog) {
    // FogLanes: the alpha lanes weigh the colour by 256
    const __m256i alpha256 = _mm256_set1_epi64x(int64_t(256) << 48);
    const __m256i k = _mm256_max_epi16(WeightsWide(FogWeights(q.zq[1])), alpha256);
    cw = LerpWide(_mm256_broadcastsi128_si256(st.fogColour), cw, k);
  }
  q.lo = _mm256_castsi256_si128(cw), q.hi = _mm256_extracti128_si256(cw, 1);
  q.c = _mm_packus_epi16(q.lo, q.hi);
}

// StepQuad with [z, fog, u, v] and [r, g, b, a] in the halves of one register (a, da): z, fog, u and v
// turned to the four pixels' values in lanes, the colours left as they are, pixel by pixel.
GE_AVX2 void StepQuadWide(const FastState& st, __m256& a, __m256 da, Walk& w, Quad& q) {
  __m256 v[4];
  for (int k = 0; k < 4; k++) v[k] = a, a = _mm256_add_ps(a, da);
  if (!st.constColour) {
    q.cwide[0] = _mm256_permute2f128_ps(v[0], v[2], 0x31);
    q.cwide[1] = _mm256_permute2f128_ps(v[1], v[3], 0x31);
  }
  if (st.perspective) {
    float rw[4];
    for (int k = 0; k < 4; k++) rw[k] = w.rw, w.rw += w.drw;
    q.rw = _mm_setr_ps(rw[0], rw[1], rw[2], rw[3]);
  }
  for (int k = 0; k < 4; k++) q.zq[k] = _mm256_castps256_ps128(v[k]);
  _MM_TRANSPOSE4_PS(q.zq[0], q.zq[1], q.zq[2], q.zq[3]);  // z, fog, u and v of the four pixels
}

// The usual states of the linear loop get loops of their own, with their flags known: perspective,
// fog, a modulating texture function that keeps the fragment's alpha, opaque pixels of an alpha the
// alpha test passes, and the first level repeated both ways; shaded or in one colour.
enum class LinearKind { kAny, kShaded, kOneColour };

// The four pixels from x (n of them in the span) through the linear loop; adds the pixels written.
template <FastBlend BlendKind, bool GreaterEqual>
GE_AVX2 void QuadLinearWide(const Span& s, const FastState& st, __m256& a, __m256 da, Walk& w, int x, int n,
                            uint64_t* written) {
  Quad q;
  q.x = x, q.n = n;
  StepQuadWide(st, a, da, w, q);
  TestDepth<GreaterEqual>(st, q);
  if (!q.bits) return;
  ShadeLinearWide(s, st, q);
  if (st.alphaTest && !TestAlpha(st, q)) return;
  *written += uint64_t(0x4332322132212110ull >> (4 * q.bits) & 15);  // the bits set in `bits`
  WriteQuad<BlendKind>(s.d->frag, st, q);
}

// FastRows for a linearly filtered decoded level. A row's whole quads go through a loop of their own,
// which knows that all four pixels lie in the span.
template <FastBlend BlendKind, bool GreaterEqual, LinearKind Kind>
GE_AVX2 void FastRowsLinearWide(const Span& s, FastState st, const Row* rows, int count) {
  if constexpr (Kind != LinearKind::kAny) {
    st.perspective = st.fog = st.modulate = st.opaqueColour = true;
    st.alphaUsed = st.passTexel = st.alphaTest = false;
    st.constColour = Kind == LinearKind::kOneColour;
    st.view.clampU = st.view.clampV = false;
    st.levelScale = 1.0f;
  }
  uint64_t written = 0;
  for (int r = 0; r < count; r++) {
    const int xl = rows[r].xl, xr = rows[r].xr;
    Walk w;
    StartRow<FastTex::kLinear>(s, rows[r].y, xl, &st, &w);
    __m256 a = _mm256_set_m128(w.ca, w.za);
    const __m256 da = _mm256_set_m128(w.dca, w.dza);
    int x = xl;
    for (; x <= xr - 3; x += 4) QuadLinearWide<BlendKind, GreaterEqual>(s, st, a, da, w, x, 4, &written);
    if (x <= xr) QuadLinearWide<BlendKind, GreaterEqual>(s, st, a, da, w, x, xr - x + 1, &written);
  }
  gStats.pixels += written;
}

// The linear loop's state past StartSpans: under a modulating texture function that keeps the
// fragment's alpha, fog keeps it too, so a fragment alpha that is the same all over the primitive (one
// colour, or a flat alpha plane) decides the alpha test and whether the pixels are opaque once. False
// when no pixel can pass.
GE_AVX2 bool StartLinearWide(const Span& s, FastState* st) {
  const Fragment& f = s.d->frag;
  if (!st->modulate || st->alphaUsed || st->passTexel) return true;
  uint32_t alpha;
  if (st->constColour) {
    alpha = Ch(s.colour, 3);
  } else if (s.pl.dx[A_A] == 0 && s.pl.dy[A_A] == 0) {
    // every pixel's alpha is the plane's value at (x0, y0) plus zeros
    alpha = uint32_t(_mm_cvtsi128_si32(ToBytes(_mm_set1_ps(s.pl.base[A_A]))));
  } else {
    return true;
  }
  if (st->alphaTest && !Passes(TestMask(f.alphaFunc), alpha & f.alphaMask, f.alphaRef & f.alphaMask)) return false;
  st->alphaTest = false;
  st->opaqueColour = alpha == 255;
  return true;
}
#else
#define GE_FAST_SPAN_AVX2 0
#endif

#if GE_FAST_SPAN_AVX2
// Untextured spans of one colour for processors with AVX2: eight pixels to a register, from a
// four-pixel boundary. A buffer's row holds whole groups of four pixels (its width is a multiple of
// four), so a block reads and writes only the groups that hold pixels of the span, and writes back
// unchanged the pixels of them outside it.

// A row's values are its first pixel's plus the step, added once per pixel. While every sum stays
// inside one binade (away from its lowest value) and the step is not half an ulp off a whole number of
// ulps, each addition rounds to the same move of a whole number of ulps, so pixel k's value is the
// first one plus k times that move, exactly: the products are whole numbers of ulps below 2^24 and the
// sums lie in the binade. True with the move when the n pixels of a row keep to that; with one pixel
// the move is -0, which leaves any value as it is.
inline bool SteadyMove(float v0, float step, int n, float* move) {
  *move = -0.0f;
  if (n == 1) return true;
  const float v1 = v0 + step;
  uint32_t b0, b1;
  std::memcpy(&b0, &v0, 4), std::memcpy(&b1, &v1, 4);
  // the bits of a float of one sign and exponent move with its value: pixel k's are b0 + k (b1 - b0)
  const int64_t last = int64_t(b0) + (int64_t(b1) - int64_t(b0)) * (n - 1);
  const uint32_t exponent = b0 >> 23 & 0xFF;
  if (last < 0 || last > 0xFFFFFFFF || uint32_t(last) >> 23 != b0 >> 23 || exponent < 25 || exponent == 255 ||
      (b0 & 0x7FFFFF) == 0 || (uint32_t(last) & 0x7FFFFF) == 0)
    return false;
  const float moved = v1 - v0;                      // exact: both in the binade
  const uint32_t halfBits = (exponent - 24) << 23;  // half an ulp of the binade
  float half;
  std::memcpy(&half, &halfBits, 4);
  if (!(std::fabs(step - moved) < half)) return false;  // the difference is exact
  *move = moved;
  return true;
}

// The fog of colour c over eight pixels by their fog values: the steps of FogWeights and FogLanes as
// ShadeQuad takes them for one colour, the pixels in the order of the register.
GE_AVX2 __m256i FogWide(const FastState& st, __m256 fog) {
  __m256 k = _mm256_min_ps(_mm256_max_ps(fog, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
  __m256i w = _mm256_cvttps_epi32(_mm256_mul_ps(k, _mm256_set1_ps(256.0f)));
  w = _mm256_packs_epi32(w, w);     // in each half: w0 w1 w2 w3 w0 w1 w2 w3
  w = _mm256_unpacklo_epi16(w, w);  // w0 w0 w1 w1 w2 w2 w3 w3
  const __m256i base = _mm256_broadcastsi128_si256(st.fogBase), step = _mm256_broadcastsi128_si256(st.fogStep);
  __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(base, _mm256_mullo_epi16(step, _mm256_unpacklo_epi32(w, w))), 8);
  __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(base, _mm256_mullo_epi16(step, _mm256_unpackhi_epi32(w, w))), 8);
  return _mm256_packus_epi16(lo, hi);
}

// BlendNormal for eight pixels: a source's colours as 16-bit lanes over a destination's.
GE_AVX2 __m256i MixNormalWide(__m256i src, __m256i under) {
  const __m256i k255 = _mm256_set1_epi16(255);
  __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src, 0xFF), 0xFF);
  __m256i own = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(src, alpha), k255), 8);
  return _mm256_add_epi16(
      own, _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(under, _mm256_sub_epi16(k255, alpha)), k255), 8));
}
GE_AVX2 __m256i BlendNormalWide(__m256i c, __m256i dst) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i blended = _mm256_packus_epi16(MixNormalWide(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(dst, zero)),
                                        MixNormalWide(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(dst, zero)));
  const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
  return _mm256_or_si256(_mm256_andnot_si256(alpha, blended), _mm256_and_si256(alpha, c));
}

// FastRows for an untextured primitive of one colour under no blend or the normal one. Rows whose
// depth or fog do not move steadily take the serial sums from a row of their own.
template <FastBlend BlendKind, bool GreaterEqual>
GE_AVX2 void FastRowsOneColourWide(const Span& s, FastState st, const Row* rows, int count) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 lanesF = _mm256_cvtepi32_ps(lanes);
  const __m256i depthMin = _mm256_broadcastsi128_si256(st.depthMin);
  const __m256i depthMax = _mm256_broadcastsi128_si256(st.depthMax);
  // the depth test's outcomes below, at and above the buffer's depth, as masks
  const uint32_t passes = st.depthPasses.mask;
  const __m256i below = _mm256_set1_epi32(passes & kBelow ? -1 : 0),
                level = _mm256_set1_epi32(passes & kEqual ? -1 : 0),
                above = _mm256_set1_epi32(passes & kAbove ? -1 : 0);
  const __m256i colour = _mm256_set1_epi32(int(s.colour));
  const bool opaque = BlendKind == FastBlend::kOff || st.opaqueColour;
  const bool fog = st.fog;
  const float dz = _mm_cvtss_f32(st.zDx), dfog = _mm_cvtss_f32(_mm_shuffle_ps(st.zDx, st.zDx, 1));
  alignas(32) float zs[kMaxRowPixels + 16], fogs[kMaxRowPixels + 16];
  uint64_t written = 0;
  for (int r = 0; r < count; r++) {
    const int xl = rows[r].xl, xr = rows[r].xr, n = xr - xl + 1;
    Walk w;
    StartRow<FastTex::kNone>(s, rows[r].y, xl, &st, &w);
    const float z0 = _mm_cvtss_f32(w.za), fog0 = _mm_cvtss_f32(_mm_shuffle_ps(w.za, w.za, 1));
    const int x0 = xl & ~3;
    float zMove = -0.0f, fogMove = -0.0f;
    const bool steady = SteadyMove(z0, dz, n, &zMove) && (!fog || SteadyMove(fog0, dfog, n, &fogMove));
    if (!steady) {
      // the serial sums, from the block's first pixel on (0 outside the row)
      std::memset(zs, 0, sizeof(float) * 4), std::memset(fogs, 0, sizeof(float) * 4);
      float z = z0, f = fog0;
      for (int k = xl - x0; k < xl - x0 + n; k++) zs[k] = z, fogs[k] = f, z += dz, f += dfog;
      std::memset(zs + xl - x0 + n, 0, sizeof(float) * 8), std::memset(fogs + xl - x0 + n, 0, sizeof(float) * 8);
    }
    const __m256 z0s = _mm256_set1_ps(z0), zMoves = _mm256_set1_ps(zMove);
    const __m256 fog0s = _mm256_set1_ps(fog0), fogMoves = _mm256_set1_ps(fogMove);
    const __m256i first = _mm256_set1_epi32(xl - 1), end = _mm256_set1_epi32(xr + 1);
    for (int x = x0; x <= xr; x += 8) {
      // the second group of four where it holds pixels of the row, else the first again (read and
      // written first, so the first group's values win)
      const int x4 = x + 4 <= xr ? x + 4 : x;
      const __m256i at = _mm256_add_epi32(_mm256_set1_epi32(x), lanes);
      __m256i m = _mm256_and_si256(_mm256_cmpgt_epi32(at, first), _mm256_cmpgt_epi32(end, at));
      __m256 zv, fogv = _mm256_setzero_ps();
      if (steady) {
        const __m256 k = _mm256_add_ps(_mm256_set1_ps(float(x - xl)), lanesF);
        zv = _mm256_add_ps(z0s, _mm256_mul_ps(k, zMoves));
        if (fog) fogv = _mm256_add_ps(fog0s, _mm256_mul_ps(k, fogMoves));
      } else {
        zv = _mm256_load_ps(zs + (x - x0)), fogv = _mm256_load_ps(fogs + (x - x0));
      }
      const __m256i zi =
          _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zv, _mm256_setzero_ps()), _mm256_set1_ps(65535.0f)));
      if (st.rangeTest)
        m = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(depthMin, zi), _mm256_cmpgt_epi32(zi, depthMax)), m);
      __m256i depths = _mm256_setzero_si256();
      if (GreaterEqual || st.depthTest) {
        const __m128i d = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(st.zb + x)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(st.zb + x4)));
        depths = _mm256_cvtepu16_epi32(d);
        const __m256i nearer = _mm256_cmpgt_epi32(depths, zi);  // the fragment below the buffer's depth
        if (GreaterEqual) {
          m = _mm256_andnot_si256(nearer, m);
        } else {
          const __m256i farther = _mm256_cmpgt_epi32(zi, depths);
          const __m256i pass =
              _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(nearer, below), _mm256_and_si256(farther, above)),
                              _mm256_andnot_si256(_mm256_or_si256(nearer, farther), level));
          m = _mm256_and_si256(m, pass);
        }
      }
      const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(m));
      if (!bits) continue;
      written += uint64_t(__builtin_popcount(unsigned(bits)));
      __m256i c = fog ? FogWide(st, fogv) : colour;
      uint32_t* p = st.fb;
      if (opaque && bits == 0xFF) {  // eight pixels of the row written whole: nothing under them is read
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x), c);
        if (st.depthWrite) {
          const __m256i z = _mm256_packus_epi32(zi, zi);  // in each half: the four depths twice
          _mm_storeu_si128(reinterpret_cast<__m128i*>(st.zb + x),
                           _mm256_castsi256_si128(_mm256_permute4x64_epi64(z, _MM_SHUFFLE(3, 1, 2, 0))));
        }
        continue;
      }
      const __m256i dst = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x4)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x)));
      if (!opaque) c = BlendNormalWide(c, dst);
      c = _mm256_blendv_epi8(dst, c, m);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x4), _mm256_extracti128_si256(c, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x), _mm256_castsi256_si128(c));
      if (st.depthWrite) {
        __m256i z = _mm256_blendv_epi8(depths, zi, m);
        z = _mm256_packus_epi32(z, z);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(st.zb + x4), _mm256_extracti128_si256(z, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(st.zb + x), _mm256_castsi256_si128(z));
      }
    }
  }
  gStats.pixels += written;
}
#endif

// The usual depth test has a loop of its own.
template <FastTex Tex, FastBlend BlendKind>
__attribute__((always_inline)) inline void FastSpanBody(const Span& s, const Row* rows, int count) {
  FastState st;
  if (!StartSpans<Tex>(s, &st)) return;
  if (st.depthTest && s.d->frag.depthFunc == GE_TEST_GREATER_EQUAL)
    FastRows<Tex, BlendKind, true>(s, st, rows, count);
  else
    FastRows<Tex, BlendKind, false>(s, st, rows, count);
}

template <FastTex Tex, FastBlend BlendKind>
void FastSpan(const Span& s, const Row* rows, int count) {
  FastSpanBody<Tex, BlendKind>(s, rows, count);
}

// The same loops built a second time for processors with AVX2, chosen at run time: the same
// operations in three-operand encodings, which spare the register copies of the two-operand ones, and
// the loops of a linearly filtered decoded level with four pixels to a register and of untextured
// primitives of one colour with eight (no fused multiply-add, so every value is the same).
#if GE_FAST_SPAN_AVX2
template <FastTex Tex, FastBlend BlendKind>
__attribute__((target("avx2"))) void FastSpanAvx2(const Span& s, const Row* rows, int count) {
  if constexpr (Tex == FastTex::kNone && BlendKind != FastBlend::kOther) {
    if (s.constColour) {
      FastState st;
      if (!StartSpans<Tex>(s, &st)) return;
      if (st.depthTest && s.d->frag.depthFunc == GE_TEST_GREATER_EQUAL)
        FastRowsOneColourWide<BlendKind, true>(s, st, rows, count);
      else
        FastRowsOneColourWide<BlendKind, false>(s, st, rows, count);
      return;
    }
  }
  if constexpr (Tex == FastTex::kLinear) {
    if (s.decoded) {
      FastState st;
      if (!StartSpans<Tex>(s, &st)) return;
      if (!StartLinearWide(s, &st)) return;
      const bool usual = st.perspective && st.fog && st.modulate && !st.alphaUsed && !st.passTexel && !st.alphaTest &&
                         st.opaqueColour && !st.view.clampU && !st.view.clampV && s.sm.level == 0;
      if (st.depthTest && s.d->frag.depthFunc == GE_TEST_GREATER_EQUAL) {
        if (usual && st.constColour)
          FastRowsLinearWide<BlendKind, true, LinearKind::kOneColour>(s, st, rows, count);
        else if (usual)
          FastRowsLinearWide<BlendKind, true, LinearKind::kShaded>(s, st, rows, count);
        else
          FastRowsLinearWide<BlendKind, true, LinearKind::kAny>(s, st, rows, count);
      } else {
        FastRowsLinearWide<BlendKind, false, LinearKind::kAny>(s, st, rows, count);
      }
      return;
    }
  }
  FastSpanBody<Tex, BlendKind>(s, rows, count);
}
bool gWideSpans = true;  // cleared by tests to run the loops of processors without AVX2
bool HaveAvx2() {
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return have && gWideSpans;
}
#endif

template <FastTex Tex, FastBlend BlendKind>
SpanFn FastSpanFor() {
#if GE_FAST_SPAN_AVX2
  if (HaveAvx2()) return &FastSpanAvx2<Tex, BlendKind>;
#endif
  return &FastSpan<Tex, BlendKind>;
}

template <FastTex Tex>
SpanFn PickBlend(const Fragment& f) {
  if (!f.blend) return FastSpanFor<Tex, FastBlend::kOff>();
  if (f.blendSrc == GE_BF_SRC_ALPHA && f.blendDst == GE_BF_ONE_MINUS_SRC_ALPHA && f.blendEq == GE_BE_ADD)
    return FastSpanFor<Tex, FastBlend::kNormal>();
  return FastSpanFor<Tex, FastBlend::kOther>();
}

// Clear mode on an 8888 buffer: the colour and depth of the primitive, no tests.
void ClearRow(const Span& s, int py, int xl, int xr) {
  const Fragment& f = s.d->frag;
  uint32_t keep = (f.clearColour ? 0 : 0xFFFFFFu) | (f.clearAlpha ? 0 : 0xFF000000u);
  uint32_t* fb = reinterpret_cast<uint32_t*>(f.frame) + size_t(py) * f.frameWidth;
  if (keep == 0)
    std::fill(fb + xl, fb + xr + 1, s.colour);
  else if (keep != 0xFFFFFFFFu)
    for (int x = xl; x <= xr; x++) fb[x] = (s.colour & ~keep) | (fb[x] & keep);
  if (f.clearDepth) {
    float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
    float z = s.pl.At(A_Z, fx, fy);
    uint16_t* zb = f.depth + size_t(py) * f.depthWidth;
    if (s.pl.dx[A_Z] == 0)  // a flat depth (a sprite's) stays as it is from pixel to pixel
      std::fill(zb + xl, zb + xr + 1, uint16_t(ToDepth(z)));
    else
      for (int x = xl; x <= xr; x++, z += s.pl.dx[A_Z]) zb[x] = uint16_t(ToDepth(z));
  }
  gStats.pixels += uint64_t(xr - xl + 1);
}
void ClearSpan(const Span& s, const Row* rows, int count) {
  for (int i = 0; i < count; i++) ClearRow(s, rows[i].y, rows[i].xl, rows[i].xr);
}

// The span loop for a primitive of about `pixels` pixels.
SpanFn PickSpan(Span& s, float pixels) {
  const Draw& d = *s.d;
  s.decoded = nullptr;
  s.decodedShift = 0;
  const Fragment& f = d.frag;
  if (f.clearMode && f.pixelFormat == GE_PF_8888) return &ClearSpan;
  // the fast spans take their pixels in batches: a draw whose texture or depth buffer it writes over
  // goes pixel by pixel
  bool overlapping = d.tex.enabled && d.tex.noCache;
  if (f.depth && f.frame) {
    size_t rows = size_t(f.scissorY1 + 1);
    const uint8_t* depth = reinterpret_cast<const uint8_t*>(f.depth);
    overlapping |= f.frame < depth + rows * f.depthWidth * 2 && depth < f.frame + rows * f.frameWidth * 4;
  }
  bool fast = f.pixelFormat == GE_PF_8888 && !f.clearMode && !f.stencilTest && !f.colourTest && !f.rgbMask &&
              !f.alphaMask8 && !f.secondary && !overlapping;
  if (!fast) return &GenericSpan;
  if (!d.tex.enabled) return PickBlend<FastTex::kNone>(f);
  if (s.sm.blendLevels) return PickBlend<FastTex::kSampled>(f);
  s.decoded = DirectLevel(d.tex, s.sm.level, &s.decodedShift);
  if (!s.decoded) {
    // a nearest texel costs a quarter of a filtered one to read as it lies
    s.decoded = DecodedLevel(d.tex, s.sm.level, s.sm.linear ? pixels : pixels / 4);
    s.decodedShift = uint32_t(__builtin_ctz(d.tex.level[s.sm.level].width));
  }
  if (!s.sm.linear) return PickBlend<FastTex::kNearest>(f);
  return PickBlend<FastTex::kLinear>(f);
}

// A triangle's edges in 12.4 fixed point, wound clockwise on the screen: inside is where every edge
// function e(p) = A px + B py + C is positive (the top-left rule folded into C).
struct Edges {
  int64_t X[3], Y[3];
  const ScreenVertex* v[3];  // the vertices in the same order
  int64_t A[3], B[3], C[3];
};

// False for a triangle of no area.
bool SetUpEdges(const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0, Edges* g) {
  auto fx = [](float v) {
    float f = std::clamp(v, -8192.0f, 8192.0f) * 16.0f;
    return int64_t(f + (f >= 0 ? 0.5f : -0.5f));  // to the nearest sixteenth, halves away from zero
  };
  int64_t *X = g->X, *Y = g->Y;
  X[0] = fx(a0.x), X[1] = fx(b0.x), X[2] = fx(c0.x);
  Y[0] = fx(a0.y), Y[1] = fx(b0.y), Y[2] = fx(c0.y);
  g->v[0] = &a0, g->v[1] = &b0, g->v[2] = &c0;
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  if (area < 0)  // make the winding clockwise on the screen: inside is where every edge is positive
    std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(g->v[1], g->v[2]);
  for (int e = 0; e < 3; e++) {
    int i = e, j = (e + 1) % 3;
    // e(p) = (Xj - Xi)(py - Yi) - (Yj - Yi)(px - Xi) = A px + B py + C
    g->A[e] = Y[i] - Y[j];
    g->B[e] = X[j] - X[i];
    g->C[e] = -g->A[e] * X[i] - g->B[e] * Y[i];
    bool topLeft = g->A[e] > 0 || (g->A[e] == 0 && g->B[e] > 0);
    if (!topLeft) g->C[e] -= 1;
  }
  return true;
}

// The attribute planes of a triangle, its colour and its sampler; returns twice its area in pixels.
float SetUpPlanes(const Draw& d, const Edges& g, const ScreenVertex& provoking, Span* s) {
  const Fragment& f = d.frag;
  const ScreenVertex* const* v = g.v;
  float px[3], py[3];
  for (int k = 0; k < 3; k++) px[k] = float(g.X[k]) / 16.0f, py[k] = float(g.Y[k]) / 16.0f;
  float dx1 = px[1] - px[0], dy1 = py[1] - py[0], dx2 = px[2] - px[0], dy2 = py[2] - py[0];
  float det = dx1 * dy2 - dx2 * dy1;
  auto same = [](const ScreenVertex& p, const ScreenVertex& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a && p.sr == q.sr && p.sg == q.sg && p.sb == q.sb;
  };
  s->constColour = f.flat || f.clearMode || (same(*v[0], *v[1]) && same(*v[0], *v[2]));
  // only the planes that the pixels will read
  bool need[A_COUNT] = {};
  need[A_Z] = need[A_FOG] = true;
  need[A_RW] = need[A_U] = need[A_V] = d.tex.enabled;
  for (int i = A_R; i <= A_A; i++) need[i] = !s->constColour;
  for (int i = A_SR; i <= A_SB; i++) need[i] = !s->constColour && f.secondary;  // read only when added
  // four planes at once: (f1 dy2 - f2 dy1) / det and (f2 dx1 - f1 dx2) / det of the differences f1, f2
  // from the first vertex; a plane that is not read keeps the first vertex's value
  const __m128 rdet = _mm_set1_ps(1.0f / det);
  const __m128 vdx1 = _mm_set1_ps(dx1), vdy1 = _mm_set1_ps(dy1), vdx2 = _mm_set1_ps(dx2), vdy2 = _mm_set1_ps(dy2);
  const float *a0 = Attrs(*v[0]), *a1 = Attrs(*v[1]), *a2 = Attrs(*v[2]);
  for (int i = 0; i < A_COUNT; i += 4) {
    const __m128 b = _mm_loadu_ps(a0 + i);
    const __m128 f1 = _mm_sub_ps(_mm_loadu_ps(a1 + i), b), f2 = _mm_sub_ps(_mm_loadu_ps(a2 + i), b);
    const __m128 read =
        _mm_castsi128_ps(_mm_setr_epi32(-int(need[i]), -int(need[i + 1]), -int(need[i + 2]), -int(need[i + 3])));
    _mm_store_ps(s->pl.base + i, b);
    _mm_store_ps(s->pl.dx + i,
                 _mm_and_ps(read, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(f1, vdy2), _mm_mul_ps(f2, vdy1)), rdet)));
    _mm_store_ps(s->pl.dy + i,
                 _mm_and_ps(read, _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(f2, vdx1), _mm_mul_ps(f1, vdx2)), rdet)));
  }
  s->x0 = px[0], s->y0 = py[0];
  s->sm = Sampler{};
  s->perspective = !d.through;
  if (d.tex.enabled && !FootprintCounts(d.tex)) {
    s->sm = ChooseSampler(d.tex, 0, 0, 0);
  } else if (d.tex.enabled) {
    float uvs[3][2];
    float wsum = 0;
    for (int k = 0; k < 3; k++) {
      float w = s->perspective ? 1.0f / v[k]->rw : 1.0f;
      uvs[k][0] = v[k]->u * w, uvs[k][1] = v[k]->v * w;
      wsum += w;
    }
    float texels = std::fabs((uvs[1][0] - uvs[0][0]) * (uvs[2][1] - uvs[0][1]) -
                             (uvs[2][0] - uvs[0][0]) * (uvs[1][1] - uvs[0][1]));
    s->sm = ChooseSampler(d.tex, texels, std::fabs(det), wsum / 3);
  }
  s->flat = ShadeOf(f.flat || f.clearMode ? provoking : *v[0]);
  s->colour = PackShade(s->flat);
  return det;
}

// Each edge bounds a row on one side: for A > 0 the pixels x >= ceil(-K / 16A), for A < 0 the pixels
// x <= floor(K / -16A), where K = 8A + B yc + C grows by 16B a row. The bounds are stepped row by row
// as a quotient and remainder, exactly; a horizontal edge (A = 0) leaves the rows where K < 0 empty.
struct EdgeStep {
  int64_t q, rem, d;  // bound q; numerator = q d - rem (left) or q d + rem (right), 0 <= rem < d
  int64_t sq, sr;     // the numerator's step per row divided by d: sq d + sr, 0 <= sr < d
};

// An edge's bound on the first row: K its value there, dK its step per row, a16 = 16A (not 0).
inline EdgeStep StartEdge(int64_t K, int64_t dK, int64_t a16) {
  EdgeStep g;
  g.d = a16 > 0 ? a16 : -a16;
  // left: numerator N = -K, bound ceil(N / d); right: numerator M = K, bound floor(M / d)
  int64_t num = a16 > 0 ? -K : K, step = a16 > 0 ? -dK : dK;
  // quotients estimated in double precision through one reciprocal, then made exact
  const double reciprocal = 1.0 / double(g.d);
  // (truncation leaves a negative quotient one above the floor about half the time: that step is taken
  // without a branch, and the loops catch what is left, rarely)
  g.sq = int64_t(double(step) * reciprocal), g.sr = step - g.sq * g.d;
  g.q = int64_t(double(num) * reciprocal), g.rem = num - g.q * g.d;
  const int64_t stepUnder = g.sr >> 63, numUnder = g.rem >> 63;  // all ones when negative
  g.sr += g.d & stepUnder, g.sq += stepUnder;
  g.rem += g.d & numUnder, g.q += numUnder;
  while (g.sr < 0) g.sr += g.d, g.sq--;
  while (g.sr >= g.d) g.sr -= g.d, g.sq++;
  while (g.rem < 0) g.rem += g.d, g.q--;
  while (g.rem >= g.d) g.rem -= g.d, g.q++;
  const bool up = a16 > 0 && g.rem;  // left: ceiling, numerator = q d - rem (without a branch)
  g.q += up, g.rem = up ? g.d - g.rem : g.rem;
  return g;
}

// The columns of a triangle's rows, one row after the other.
struct RowBounds {
  EdgeStep left[3], right[3];
  int lefts = 0, rights = 0;
  int64_t flatK[3], flatStep[3];
  int flats = 0;

  RowBounds(const Edges& g, int ymin) {
    int64_t yc0 = int64_t(ymin) * 16 + 8;
    for (int e = 0; e < 3; e++) {
      int64_t K = 8 * g.A[e] + g.B[e] * yc0 + g.C[e], a16 = 16 * g.A[e], dK = 16 * g.B[e];
      if (a16 == 0) {
        flatK[flats] = K, flatStep[flats++] = dK;
        continue;
      }
      if (a16 > 0)
        left[lefts++] = StartEdge(K, dK, a16);
      else
        right[rights++] = StartEdge(K, dK, a16);
    }
  }

  // The rows ymin to ymax that hold pixels of the columns x0 to x1, into `rows`; returns how many.
  int Collect(int ymin, int ymax, int64_t x0, int64_t x1, Row* rows) {
    // a triangle has one edge on one side and two on the other, or one on each side and a horizontal
    // one: these take loops of as many edges, whose bounds stay in registers
    // (the counts as one number: a load of two counts together just after their stores would wait)
    const int shape = lefts << 4 | rights << 2 | flats;
    if (shape == (1 << 4 | 2 << 2)) return CollectOf<1, 2, 0>(ymin, ymax, x0, x1, rows);
    if (shape == (2 << 4 | 1 << 2)) return CollectOf<2, 1, 0>(ymin, ymax, x0, x1, rows);
    if (shape == (1 << 4 | 1 << 2 | 1)) return CollectOf<1, 1, 1>(ymin, ymax, x0, x1, rows);
    int count = 0;
    for (int y = ymin; y <= ymax; y++) {
      int64_t xl = x0, xr = x1;
      Next(&xl, &xr);
      if (xl <= xr) rows[count++] = Row{y, int(xl), int(xr)};
    }
    return count;
  }

  template <int Lefts, int Rights, int Flats>
  int CollectOf(int ymin, int ymax, int64_t x0, int64_t x1, Row* rows) const {
    std::array<EdgeStep, Lefts> l;
    std::array<EdgeStep, Rights> r;
    std::array<int64_t, Flats> k, dk;
    for (int e = 0; e < Lefts; e++) l[e] = left[e];
    for (int e = 0; e < Rights; e++) r[e] = right[e];
    for (int e = 0; e < Flats; e++) k[e] = flatK[e], dk[e] = flatStep[e];
    int count = 0;
    for (int y = ymin; y <= ymax; y++) {
      int64_t xl = x0, xr = x1;
      bool empty = false;
      for (int e = 0; e < Lefts; e++) xl = std::max(xl, l[e].q);
      for (int e = 0; e < Rights; e++) xr = std::min(xr, r[e].q);
      for (int e = 0; e < Flats; e++) empty |= k[e] < 0, k[e] += dk[e];
      rows[count] = Row{y, int(xl), int(xr)};
      count += int(!empty && xl <= xr);
      for (int e = 0; e < Lefts; e++) StepLeft(l[e]);
      for (int e = 0; e < Rights; e++) StepRight(r[e]);
    }
    return count;
  }

  // The bound of the next row: a remainder that leaves [0, d) moves it by one, without branches.
  static void StepLeft(EdgeStep& g) {  // N' = N + sq d + sr = (q + sq) d - (rem - sr)
    g.q += g.sq, g.rem -= g.sr;
    int64_t under = g.rem >> 63;  // all ones when negative
    g.rem += g.d & under, g.q -= under;
  }
  static void StepRight(EdgeStep& g) {  // M' = (q + sq) d + rem + sr
    g.q += g.sq, g.rem += g.sr - g.d;
    int64_t under = g.rem >> 63;  // all ones when rem + sr was below d
    g.rem += g.d & under, g.q += 1 + under;
  }

  // Narrows [xl, xr] to the row's pixels (none when xl > xr) and moves on to the next row.
  void Next(int64_t* xl, int64_t* xr) {
    for (int e = 0; e < lefts; e++) *xl = std::max(*xl, left[e].q);
    for (int e = 0; e < rights; e++) *xr = std::min(*xr, right[e].q);
    for (int e = 0; e < flats; e++) {
      if (flatK[e] < 0) *xr = *xl - 1;
      flatK[e] += flatStep[e];
    }
    for (int e = 0; e < lefts; e++) StepLeft(left[e]);
    for (int e = 0; e < rights; e++) StepRight(right[e]);
  }
};

}  // namespace

void DrawTriangle(const Draw& d, const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0,
                  const ScreenVertex& provoking) {
  const Fragment& f = d.frag;
  Edges g;
  if (!SetUpEdges(a0, b0, c0, &g)) return;
  int64_t minY = std::min({g.Y[0], g.Y[1], g.Y[2]}), maxY = std::max({g.Y[0], g.Y[1], g.Y[2]});
  int ymin = int(std::max<int64_t>(FloorDiv(minY - 8 + 15, 16), f.scissorY0));
  int ymax = int(std::min<int64_t>(FloorDiv(maxY - 8, 16), f.scissorY1));
  // pixel centres lie within the vertices' columns: none of them between the scissor's is drawn
  int64_t minX = std::min({g.X[0], g.X[1], g.X[2]}), maxX = std::max({g.X[0], g.X[1], g.X[2]});
  if (ymin > ymax || maxX < int64_t(f.scissorX0) * 16 + 8 || minX > int64_t(f.scissorX1) * 16 + 8) return;
  Span s;
  s.d = &d;
  float det = SetUpPlanes(d, g, provoking, &s);
  SpanFn span = PickSpan(s, 0.5f * std::fabs(det));
  RowBounds bounds(g, ymin);
  Row rows[kMaxRows];
  int count = bounds.Collect(ymin, ymax, f.scissorX0, f.scissorX1, rows);
  if (count) span(s, rows, count);
}

void DrawSprite(const Draw& d, const ScreenVertex& a, const ScreenVertex& b) {
  const Fragment& f = d.frag;
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // pixels whose centre lies in [x0, x1) x [y0, y1)
  int pxa = std::max(int(std::ceil(std::clamp(x0, -8192.0f, 8192.0f) - 0.5f)), f.scissorX0);
  int pxb = std::min(int(std::ceil(std::clamp(x1, -8192.0f, 8192.0f) - 0.5f)) - 1, f.scissorX1);
  int pya = std::max(int(std::ceil(std::clamp(y0, -8192.0f, 8192.0f) - 0.5f)), f.scissorY0);
  int pyb = std::min(int(std::ceil(std::clamp(y1, -8192.0f, 8192.0f) - 0.5f)) - 1, f.scissorY1);
  if (pxa > pxb || pya > pyb) return;
  gStats.triangles++;
  // texture coordinates run from corner a to corner b; colour, depth and fog are corner b's
  Span s;
  s.d = &d;
  s.x0 = a.x, s.y0 = a.y;
  float ua = a.u / a.rw, va = a.v / a.rw, ub = b.u / b.rw, vb = b.v / b.rw;
  float du = a.x != b.x ? (ub - ua) / (b.x - a.x) : 0, dv = a.y != b.y ? (vb - va) / (b.y - a.y) : 0;
  const float* bv = Attrs(b);
  for (int i = 0; i < A_COUNT; i++) s.pl.Set(i, bv[i], 0, 0);
  s.pl.Set(A_RW, 1, 0, 0);
  s.pl.Set(A_U, ua, du, 0);
  s.pl.Set(A_V, va, 0, dv);
  s.perspective = false;
  s.sm = Sampler{};
  if (d.tex.enabled)
    s.sm = ChooseSampler(d.tex, std::fabs((ub - ua) * (vb - va)), std::fabs((x1 - x0) * (y1 - y0)),
                         0.5f * (1.0f / a.rw + 1.0f / b.rw));
  s.constColour = true;
  s.flat = ShadeOf(b);
  s.colour = PackShade(s.flat);
  SpanFn span = PickSpan(s, float(pxb - pxa + 1) * float(pyb - pya + 1));
  Row rows[kMaxRows];
  int count = 0;
  for (int py = pya; py <= pyb; py++) rows[count++] = Row{py, pxa, pxb};
  span(s, rows, count);
}

void DrawLine(const Draw& d, const ScreenVertex& a, const ScreenVertex& b) {
  const Fragment& f = d.frag;
  float dx = b.x - a.x, dy = b.y - a.y;
  int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  if (steps <= 0 || steps > 16384) return;
  gStats.triangles++;
  float at[2][A_COUNT];
  std::memcpy(at[0], Attrs(a), sizeof at[0]);
  std::memcpy(at[1], Attrs(b), sizeof at[1]);
  Sampler sm{0, d.tex.enabled && d.tex.magFilter == GE_TFLT_LINEAR, false, 0, 0};
  Shade flat = ShadeOf(b);
  // the last point is left out, so that the lines of a strip meet without overlapping
  for (int i = 0; i < steps; i++) {
    float t = float(i) / float(steps);
    int px = int(std::floor(a.x + dx * t)), py = int(std::floor(a.y + dy * t));
    if (px < f.scissorX0 || px > f.scissorX1 || py < f.scissorY0 || py > f.scissorY1) continue;
    float val[A_COUNT];
    for (int k = 0; k < A_COUNT; k++) val[k] = at[0][k] + (at[1][k] - at[0][k]) * t;
    Shade sh =
        f.flat ? flat : Shade{val[A_R], val[A_G], val[A_B], val[A_A], val[A_SR], val[A_SG], val[A_SB], val[A_FOG]};
    float w = d.through ? 1.0f : 1.0f / val[A_RW];
    uint32_t z = ToDepth(val[A_Z]);
    if (f.clearMode)
      ClearPixel(f, px, py, z, Pack(ToByte(sh.r), ToByte(sh.g), ToByte(sh.b), ToByte(sh.a)));
    else
      Output(f, px, py, z, FragmentColour(d, sm, sh, val[A_U] * w, val[A_V] * w));
  }
}

void DrawPoint(const Draw& d, const ScreenVertex& a) {
  const Fragment& f = d.frag;
  int px = int(std::floor(a.x)), py = int(std::floor(a.y));
  if (px < f.scissorX0 || px > f.scissorX1 || py < f.scissorY0 || py > f.scissorY1) return;
  gStats.triangles++;
  Sampler sm{0, d.tex.enabled && d.tex.magFilter == GE_TFLT_LINEAR, false, 0, 0};
  Shade sh = ShadeOf(a);
  uint32_t z = ToDepth(a.z);
  if (f.clearMode)
    ClearPixel(f, px, py, z, Pack(ToByte(sh.r), ToByte(sh.g), ToByte(sh.b), ToByte(sh.a)));
  else
    Output(f, px, py, z, FragmentColour(d, sm, sh, a.u / a.rw, a.v / a.rw));
}

}  // namespace ge_raster

void GeRasterAllowWideSpans(bool allow) {
#if GE_FAST_SPAN_AVX2
  ge_raster::gWideSpans = allow;
#else
  (void)allow;
#endif
}
