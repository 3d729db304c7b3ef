// Filling: triangles, sprites, lines and points, and the per-pixel work (texture function, fog,
// tests, blending, write masks) into the frame and depth buffers.
#include <algorithm>
#include <cmath>
#include <cstring>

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

// The frame buffer's pixel as RGBA8888, and back.
inline uint32_t ReadPixel(const Fragment& f, const uint8_t* p) {
  switch (f.pixelFormat) {
    case 3: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case 0: return From5650(uint32_t(p[0] | p[1] << 8));
    case 1: return From5551(uint32_t(p[0] | p[1] << 8));
    default: return From4444(uint32_t(p[0] | p[1] << 8));
  }
}

inline void StorePixel(const Fragment& f, uint8_t* p, uint32_t c) {
  uint32_t v;
  switch (f.pixelFormat) {
    case 3: std::memcpy(p, &c, 4); return;
    case 0: v = (Ch(c, 0) >> 3) | (Ch(c, 1) >> 2) << 5 | (Ch(c, 2) >> 3) << 11; break;
    case 1: v = (Ch(c, 0) >> 3) | (Ch(c, 1) >> 3) << 5 | (Ch(c, 2) >> 3) << 10 | (Ch(c, 3) >> 7) << 15; break;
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
  uint8_t* p = f.frame + (size_t(y) * f.frameWidth + x) * (f.pixelFormat == 3 ? 4 : 2);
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
  uint8_t* p = f.frame + (size_t(y) * f.frameWidth + x) * (f.pixelFormat == 3 ? 4 : 2);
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

inline uint32_t TextureFunction(const Texture& t, uint32_t tc, uint32_t pc) {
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
  if (t.function == GE_TFX_DECAL) a = pa;
  else if (t.function == GE_TFX_REPLACE) a = t.alphaUsed ? ta : pa;
  else a = t.alphaUsed ? Mul8(pa, ta) : pa;
  return out | a << 24;
}

struct Sampler {
  int level;       // level for the nearest-level filters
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
  Sampler s{0, t.magFilter == 1, false, 0, 0};
  float lod;
  switch (t.levelMode) {
    case 1: lod = t.levelBias; break;
    case 2: lod = (t.slope > 0 && w > 0 ? std::log2(t.slope * w) : 0) + t.levelBias; break;
    default: lod = (pixels > 0 && texels > 0 ? 0.5f * std::log2(texels / pixels) : 0) + t.levelBias; break;
  }
  if (lod <= 0) return s;  // magnified: level 0 with the magnifying filter
  uint32_t minf = t.minFilter;
  s.linear = minf & 1;
  if (!(minf & 4) || t.levelCount == 1) return s;
  float maxLevel = float(t.levelCount - 1);
  lod = std::min(lod, maxLevel);
  if (minf & 2) {  // linear between levels
    s.level = int(lod);
    s.level2 = std::min(s.level + 1, t.levelCount - 1);
    s.levelWeight = uint32_t((lod - float(s.level)) * 256.0f);
    s.blendLevels = s.level2 != s.level && s.levelWeight;
  } else {
    s.level = std::min(int(lod + 0.5f), t.levelCount - 1);
  }
  return s;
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
  if (f.fog) {
    uint32_t k = uint32_t(std::clamp(sh.fog, 0.0f, 1.0f) * 256.0f);
    uint32_t o = c & 0xFF000000u;
    for (int ch = 0; ch < 3; ch++) o |= ((Ch(c, ch) * k + Ch(f.fogColour, ch) * (256 - k)) >> 8) << (8 * ch);
    c = o;
  }
  return c;
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Attribute planes of a triangle: value = base + dx (x - x0) + dy (y - y0).
struct Plane {
  float base, dx, dy;
};

enum Attr { A_Z, A_RW, A_U, A_V, A_R, A_G, A_B, A_A, A_SR, A_SG, A_SB, A_FOG, A_COUNT };

inline void Attrs(const ScreenVertex& s, float* o) {
  o[A_Z] = s.z, o[A_RW] = s.rw, o[A_U] = s.u, o[A_V] = s.v;
  o[A_R] = s.r, o[A_G] = s.g, o[A_B] = s.b, o[A_A] = s.a;
  o[A_SR] = s.sr, o[A_SG] = s.sg, o[A_SB] = s.sb, o[A_FOG] = s.fog;
}

template <bool Textured, bool Perspective, bool Flat>
void FillSpans(const Draw& d, const Sampler& sm, const Plane* pl, float x0, float y0, int ymin, int ymax,
               const int64_t (&A)[3], const int64_t (&B)[3], const int64_t (&C)[3], const Shade& flat) {
  const Fragment& f = d.frag;
  for (int py = ymin; py <= ymax; py++) {
    int64_t yc = int64_t(py) * 16 + 8;
    int64_t xl = f.scissorX0, xr = f.scissorX1;
    for (int e = 0; e < 3; e++) {
      int64_t K = 8 * A[e] + B[e] * yc + C[e];
      if (A[e] > 0) xl = std::max(xl, FloorDiv(-K + 16 * A[e] - 1, 16 * A[e]));
      else if (A[e] < 0) xr = std::min(xr, FloorDiv(K, -16 * A[e]));
      else if (K < 0) xr = xl - 1;
    }
    if (xl > xr) continue;
    float fx = float(xl) + 0.5f - x0, fy = float(py) + 0.5f - y0;
    float val[A_COUNT], step[A_COUNT];
    for (int i = 0; i < A_COUNT; i++) {
      val[i] = pl[i].base + pl[i].dx * fx + pl[i].dy * fy;
      step[i] = pl[i].dx;
    }
    for (int64_t px = xl; px <= xr; px++) {
      uint32_t z = ToDepth(val[A_Z]);
      if (f.clearMode) {
        const Shade& s = flat;
        ClearPixel(f, int(px), py, z, Pack(ToByte(s.r), ToByte(s.g), ToByte(s.b), ToByte(s.a)));
      } else {
        Shade sh;
        if constexpr (Flat) {
          sh = flat;
          sh.fog = val[A_FOG];
        } else {
          sh = {val[A_R], val[A_G], val[A_B], val[A_A], val[A_SR], val[A_SG], val[A_SB], val[A_FOG]};
        }
        float u = 0, v = 0;
        if constexpr (Textured) {
          if constexpr (Perspective) {
            float w = 1.0f / val[A_RW];
            u = val[A_U] * w, v = val[A_V] * w;
          } else {
            u = val[A_U], v = val[A_V];
          }
        }
        Output(f, int(px), py, z, FragmentColour(d, sm, sh, u, v));
      }
      for (int i = 0; i < A_COUNT; i++) val[i] += step[i];
    }
  }
}

Shade ShadeOf(const ScreenVertex& s) { return {s.r, s.g, s.b, s.a, s.sr, s.sg, s.sb, s.fog}; }

}  // namespace

void DrawTriangle(const Draw& d, const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0,
                  const ScreenVertex& provoking) {
  const Fragment& f = d.frag;
  // 12.4 fixed point
  auto fx = [](float v) { return int64_t(std::lround(std::clamp(v, -8192.0f, 8192.0f) * 16.0f)); };
  int64_t X[3] = {fx(a0.x), fx(b0.x), fx(c0.x)}, Y[3] = {fx(a0.y), fx(b0.y), fx(c0.y)};
  const ScreenVertex* v[3] = {&a0, &b0, &c0};
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return;
  if (area < 0) {  // make the winding clockwise on the screen: inside is where every edge is positive
    std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(v[1], v[2]);
    area = -area;
  }
  int64_t A[3], B[3], C[3];
  for (int e = 0; e < 3; e++) {
    int i = e, j = (e + 1) % 3;
    // e(p) = (Xj - Xi)(py - Yi) - (Yj - Yi)(px - Xi) = A px + B py + C
    A[e] = Y[i] - Y[j];
    B[e] = X[j] - X[i];
    C[e] = -A[e] * X[i] - B[e] * Y[i];
    bool topLeft = A[e] > 0 || (A[e] == 0 && B[e] > 0);
    if (!topLeft) C[e] -= 1;
  }
  int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  int ymin = int(std::max<int64_t>(FloorDiv(minY - 8 + 15, 16), f.scissorY0));
  int ymax = int(std::min<int64_t>(FloorDiv(maxY - 8, 16), f.scissorY1));
  if (ymin > ymax) return;

  float px[3], py[3], at[3][A_COUNT];
  for (int k = 0; k < 3; k++) {
    px[k] = float(X[k]) / 16.0f, py[k] = float(Y[k]) / 16.0f;
    Attrs(*v[k], at[k]);
  }
  float dx1 = px[1] - px[0], dy1 = py[1] - py[0], dx2 = px[2] - px[0], dy2 = py[2] - py[0];
  float det = dx1 * dy2 - dx2 * dy1;
  Plane pl[A_COUNT];
  for (int i = 0; i < A_COUNT; i++) {
    float f1 = at[1][i] - at[0][i], f2 = at[2][i] - at[0][i];
    pl[i] = {at[0][i], (f1 * dy2 - f2 * dy1) / det, (f2 * dx1 - f1 * dx2) / det};
  }
  Sampler sm{};
  bool perspective = !d.through;
  if (d.tex.enabled) {
    float uvs[3][2];
    float wsum = 0;
    for (int k = 0; k < 3; k++) {
      float w = perspective ? 1.0f / v[k]->rw : 1.0f;
      uvs[k][0] = v[k]->u * w, uvs[k][1] = v[k]->v * w;
      wsum += w;
    }
    float texels = std::fabs((uvs[1][0] - uvs[0][0]) * (uvs[2][1] - uvs[0][1]) -
                             (uvs[2][0] - uvs[0][0]) * (uvs[1][1] - uvs[0][1]));
    sm = ChooseSampler(d.tex, texels, std::fabs(det), wsum / 3);
  }
  Shade flat = ShadeOf(provoking);
  bool isFlat = f.flat || f.clearMode;
  if (d.tex.enabled) {
    if (perspective) {
      if (isFlat) FillSpans<true, true, true>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
      else FillSpans<true, true, false>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
    } else {
      if (isFlat) FillSpans<true, false, true>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
      else FillSpans<true, false, false>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
    }
  } else {
    if (isFlat) FillSpans<false, false, true>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
    else FillSpans<false, false, false>(d, sm, pl, px[0], py[0], ymin, ymax, A, B, C, flat);
  }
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
  // texture coordinates run from corner a to corner b
  float ua = a.u / a.rw, va = a.v / a.rw, ub = b.u / b.rw, vb = b.v / b.rw;
  float du = a.x != b.x ? (ub - ua) / (b.x - a.x) : 0, dv = a.y != b.y ? (vb - va) / (b.y - a.y) : 0;
  Sampler sm{};
  if (d.tex.enabled)
    sm = ChooseSampler(d.tex, std::fabs((ub - ua) * (vb - va)), std::fabs((x1 - x0) * (y1 - y0)),
                       0.5f * (1.0f / a.rw + 1.0f / b.rw));
  Shade sh = ShadeOf(b);
  uint32_t z = ToDepth(b.z);
  uint32_t colour = Pack(ToByte(b.r), ToByte(b.g), ToByte(b.b), ToByte(b.a));
  for (int py = pya; py <= pyb; py++) {
    float v = va + (float(py) + 0.5f - a.y) * dv;
    float u = ua + (float(pxa) + 0.5f - a.x) * du;
    for (int px = pxa; px <= pxb; px++, u += du) {
      if (f.clearMode) ClearPixel(f, px, py, z, colour);
      else Output(f, px, py, z, FragmentColour(d, sm, sh, u, v));
    }
  }
}

void DrawLine(const Draw& d, const ScreenVertex& a, const ScreenVertex& b) {
  const Fragment& f = d.frag;
  float dx = b.x - a.x, dy = b.y - a.y;
  int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  if (steps <= 0 || steps > 16384) return;
  gStats.triangles++;
  float at[2][A_COUNT];
  Attrs(a, at[0]);
  Attrs(b, at[1]);
  Sampler sm{0, d.tex.enabled && d.tex.magFilter == 1, false, 0, 0};
  Shade flat = ShadeOf(b);
  // the last point is left out, so that the lines of a strip meet without overlapping
  for (int i = 0; i < steps; i++) {
    float t = float(i) / float(steps);
    int px = int(std::floor(a.x + dx * t)), py = int(std::floor(a.y + dy * t));
    if (px < f.scissorX0 || px > f.scissorX1 || py < f.scissorY0 || py > f.scissorY1) continue;
    float val[A_COUNT];
    for (int k = 0; k < A_COUNT; k++) val[k] = at[0][k] + (at[1][k] - at[0][k]) * t;
    Shade sh = f.flat ? flat : Shade{val[A_R], val[A_G], val[A_B], val[A_A], val[A_SR], val[A_SG], val[A_SB], val[A_FOG]};
    float w = d.through ? 1.0f : 1.0f / val[A_RW];
    uint32_t z = ToDepth(val[A_Z]);
    if (f.clearMode) ClearPixel(f, px, py, z, Pack(ToByte(sh.r), ToByte(sh.g), ToByte(sh.b), ToByte(sh.a)));
    else Output(f, px, py, z, FragmentColour(d, sm, sh, val[A_U] * w, val[A_V] * w));
  }
}

void DrawPoint(const Draw& d, const ScreenVertex& a) {
  const Fragment& f = d.frag;
  int px = int(std::floor(a.x)), py = int(std::floor(a.y));
  if (px < f.scissorX0 || px > f.scissorX1 || py < f.scissorY0 || py > f.scissorY1) return;
  gStats.triangles++;
  Sampler sm{0, d.tex.enabled && d.tex.magFilter == 1, false, 0, 0};
  Shade sh = ShadeOf(a);
  uint32_t z = ToDepth(a.z);
  if (f.clearMode) ClearPixel(f, px, py, z, Pack(ToByte(sh.r), ToByte(sh.g), ToByte(sh.b), ToByte(sh.a)));
  else Output(f, px, py, z, FragmentColour(d, sm, sh, a.u / a.rw, a.v / a.rw));
}

}  // namespace ge_raster
