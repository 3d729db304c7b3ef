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

// The colour weighted by fog (its own share 0-1) against the fog colour; alpha unchanged.
inline uint32_t Fog(uint32_t c, uint32_t fogColour, float share) {
  uint32_t k = uint32_t(std::clamp(share, 0.0f, 1.0f) * 256.0f), j = 256 - k;
  uint32_t rb = (((c & 0xFF00FFu) * k + (fogColour & 0xFF00FFu) * j) >> 8) & 0xFF00FFu;
  uint32_t g = (((c >> 8 & 0xFF) * k + (fogColour >> 8 & 0xFF) * j) >> 8) & 0xFF;
  return rb | g << 8 | (c & 0xFF000000u);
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
  if (f.fog) c = Fog(c, f.fogColour, sh.fog);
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

Shade ShadeOf(const ScreenVertex& s) { return {s.r, s.g, s.b, s.a, s.sr, s.sg, s.sb, s.fog}; }

inline uint32_t PackShade(const Shade& s) { return Pack(ToByte(s.r), ToByte(s.g), ToByte(s.b), ToByte(s.a)); }

// What every row of one primitive shares: the attribute planes (value at (x0, y0) plus slopes), the
// sampler, and the colour when it is the same all over.
struct Span {
  const Draw* d;
  Sampler sm;
  float x0, y0;
  Plane pl[A_COUNT];
  bool perspective;
  bool constColour;  // flat shading, or every vertex of the same colour
  Shade flat;
  uint32_t colour;   // PackShade(flat)
};

using SpanFn = void (*)(const Span& s, int py, int xl, int xr);

// Any state: the per-pixel pipeline of Output.
void GenericSpan(const Span& s, int py, int xl, int xr) {
  const Draw& d = *s.d;
  const Fragment& f = d.frag;
  float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
  float val[A_COUNT], step[A_COUNT];
  for (int i = 0; i < A_COUNT; i++) {
    val[i] = s.pl[i].base + s.pl[i].dx * fx + s.pl[i].dy * fy;
    step[i] = s.pl[i].dx;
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

inline int32_t FastFloor(float v) {
  v = std::clamp(v, -1e9f, 1e9f);
  int32_t i = int32_t(v);
  return float(i) > v ? i - 1 : i;
}

inline uint32_t WrapIndex(int32_t i, uint32_t size, uint32_t mask, bool clamp) {
  if (clamp) return i < 0 ? 0 : uint32_t(i) >= size ? size - 1 : uint32_t(i);
  return uint32_t(i) & mask;
}

// The common states: an 8888 colour buffer, no stencil or colour test, no write masks, no separate
// specular colour. Tex: 0 untextured, 1 nearest texels of one level, 2 any other sampling.
// Blend: 0 off, 1 the normal preset (source alpha, one minus source alpha, add), 2 any other.
// The pixels are the same as those of GenericSpan.
template <int Tex, bool Perspective, int BlendKind, bool ConstColour>
void FastSpan(const Span& s, int py, int xl, int xr) {
  const Draw& d = *s.d;
  const Fragment& f = d.frag;
  const Texture& t = d.tex;
  float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
  auto at = [&](int i) { return s.pl[i].base + s.pl[i].dx * fx + s.pl[i].dy * fy; };
  float z = at(A_Z), dz = s.pl[A_Z].dx;
  float u = 0, v = 0, rw = 1, du = 0, dv = 0, drw = 0;
  if constexpr (Tex != 0) {
    u = at(A_U), v = at(A_V), du = s.pl[A_U].dx, dv = s.pl[A_V].dx;
    if constexpr (Perspective) rw = at(A_RW), drw = s.pl[A_RW].dx;
  }
  float r = 0, g = 0, b = 0, a = 0, dr = 0, dg = 0, db = 0, da = 0;
  if constexpr (!ConstColour) {
    r = at(A_R), g = at(A_G), b = at(A_B), a = at(A_A);
    dr = s.pl[A_R].dx, dg = s.pl[A_G].dx, db = s.pl[A_B].dx, da = s.pl[A_A].dx;
  }
  float fog = at(A_FOG), dfog = s.pl[A_FOG].dx;
  const TexLevel* level = &t.level[s.sm.level];
  float levelScale = 1.0f / float(1 << s.sm.level);
  uint32_t* fb = reinterpret_cast<uint32_t*>(f.frame) + size_t(py) * f.frameWidth;
  uint16_t* zb = f.depth ? f.depth + size_t(py) * f.depthWidth : nullptr;
  uint64_t written = 0;
  // a white colour under modulate (or replace with the texel's alpha) leaves the texel as it is
  bool passTexel = ConstColour && ((s.colour == 0xFFFFFFFFu && t.function == GE_TFX_MODULATE && !t.colourDouble) ||
                                   (t.function == GE_TFX_REPLACE && t.alphaUsed && !t.colourDouble));
  for (int px = xl; px <= xr; px++, z += dz, u += du, v += dv, rw += drw, fog += dfog) {
    uint32_t c;
    if constexpr (ConstColour) {
      c = s.colour;
    } else {
      c = Pack(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
      r += dr, g += dg, b += db, a += da;
    }
    if constexpr (Tex != 0) {
      float tu = u, tv = v;
      if constexpr (Perspective) {
        float w = 1.0f / rw;
        tu *= w, tv *= w;
      }
      uint32_t texel;
      if constexpr (Tex == 1) {
        uint32_t x = WrapIndex(FastFloor(tu * levelScale), level->width, level->widthMask, t.clampU);
        uint32_t y = WrapIndex(FastFloor(tv * levelScale), level->height, level->heightMask, t.clampV);
        texel = t.fetch(t, *level, x, y);
      } else {
        texel = Sample(t, s.sm, tu, tv);
      }
      c = passTexel ? texel : TextureFunction(t, texel, c);
    }
    if (f.fog) c = Fog(c, f.fogColour, fog);
    if (f.alphaTest && !Compare(f.alphaFunc, Ch(c, 3) & f.alphaMask, f.alphaRef & f.alphaMask)) continue;
    uint32_t zi = ToDepth(z);
    if (!f.through && (zi < f.depthMin || zi > f.depthMax)) continue;
    if (f.depthTest && !Compare(f.depthFunc, zi, zb[px])) continue;
    if constexpr (BlendKind == 1) {
      uint32_t sa = c >> 24, ia = 255 - sa;
      if (sa != 255) {
      uint32_t dst = fb[px];
      uint32_t rb = ((((c & 0xFF00FFu) * sa + 0xFF00FFu) >> 8) & 0xFF00FFu) +
                    ((((dst & 0xFF00FFu) * ia + 0xFF00FFu) >> 8) & 0xFF00FFu);
      uint32_t gg = (((c >> 8 & 0xFF) * sa + 0xFF) >> 8) + (((dst >> 8 & 0xFF) * ia + 0xFF) >> 8);
      c = rb | gg << 8 | sa << 24;
      }
    } else if constexpr (BlendKind == 2) {
      c = Blend(f, c, fb[px]);
    }
    fb[px] = c;
    if (f.depthWrite) zb[px] = uint16_t(zi);
    written++;
  }
  gStats.pixels += written;
}

template <int Tex, bool Perspective, int BlendKind>
SpanFn PickColour(bool constColour) {
  return constColour ? &FastSpan<Tex, Perspective, BlendKind, true> : &FastSpan<Tex, Perspective, BlendKind, false>;
}

template <int Tex, bool Perspective>
SpanFn PickBlend(const Fragment& f, bool constColour) {
  if (!f.blend) return PickColour<Tex, Perspective, 0>(constColour);
  if (f.blendSrc == GE_BF_SRC_ALPHA && f.blendDst == GE_BF_ONE_MINUS_SRC_ALPHA && f.blendEq == GE_BE_ADD)
    return PickColour<Tex, Perspective, 1>(constColour);
  return PickColour<Tex, Perspective, 2>(constColour);
}

template <int Tex>
SpanFn PickPerspective(const Fragment& f, bool perspective, bool constColour) {
  return perspective ? PickBlend<Tex, true>(f, constColour) : PickBlend<Tex, false>(f, constColour);
}

// Clear mode on an 8888 buffer: the colour and depth of the primitive, no tests.
void ClearSpan(const Span& s, int py, int xl, int xr) {
  const Fragment& f = s.d->frag;
  uint32_t keep = (f.clearColour ? 0 : 0xFFFFFFu) | (f.clearAlpha ? 0 : 0xFF000000u);
  uint32_t* fb = reinterpret_cast<uint32_t*>(f.frame) + size_t(py) * f.frameWidth;
  if (keep != 0xFFFFFFFFu)
    for (int x = xl; x <= xr; x++) fb[x] = (s.colour & ~keep) | (fb[x] & keep);
  if (f.clearDepth) {
    float fx = float(xl) + 0.5f - s.x0, fy = float(py) + 0.5f - s.y0;
    float z = s.pl[A_Z].base + s.pl[A_Z].dx * fx + s.pl[A_Z].dy * fy;
    uint16_t* zb = f.depth + size_t(py) * f.depthWidth;
    for (int x = xl; x <= xr; x++, z += s.pl[A_Z].dx) zb[x] = uint16_t(ToDepth(z));
  }
  gStats.pixels += uint64_t(xr - xl + 1);
}

SpanFn PickSpan(const Span& s) {
  const Draw& d = *s.d;
  const Fragment& f = d.frag;
  if (f.clearMode && f.pixelFormat == 3) return &ClearSpan;
  bool fast = f.pixelFormat == 3 && !f.clearMode && !f.stencilTest && !f.colourTest && !f.rgbMask && !f.alphaMask8 &&
              !f.secondary;
  if (!fast) return &GenericSpan;
  if (!d.tex.enabled) return PickBlend<0, false>(f, s.constColour);
  bool nearest = !s.sm.linear && !s.sm.blendLevels;
  return nearest ? PickPerspective<1>(f, s.perspective, s.constColour)
                 : PickPerspective<2>(f, s.perspective, s.constColour);
}

}  // namespace

void DrawTriangle(const Draw& d, const ScreenVertex& a0, const ScreenVertex& b0, const ScreenVertex& c0,
                  const ScreenVertex& provoking) {
  const Fragment& f = d.frag;
  // 12.4 fixed point
  auto fx = [](float v) {
    float f = std::clamp(v, -8192.0f, 8192.0f) * 16.0f;
    return int64_t(f + (f >= 0 ? 0.5f : -0.5f));  // to the nearest sixteenth, halves away from zero
  };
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

  Span s;
  s.d = &d;
  float px[3], py[3], at[3][A_COUNT];
  for (int k = 0; k < 3; k++) {
    px[k] = float(X[k]) / 16.0f, py[k] = float(Y[k]) / 16.0f;
    Attrs(*v[k], at[k]);
  }
  float dx1 = px[1] - px[0], dy1 = py[1] - py[0], dx2 = px[2] - px[0], dy2 = py[2] - py[0];
  float det = dx1 * dy2 - dx2 * dy1;
  auto same = [](const ScreenVertex& p, const ScreenVertex& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a && p.sr == q.sr && p.sg == q.sg && p.sb == q.sb;
  };
  s.constColour = f.flat || f.clearMode || (same(a0, b0) && same(a0, c0));
  // only the planes that the pixels will read
  bool need[A_COUNT] = {};
  need[A_Z] = need[A_FOG] = true;
  need[A_RW] = need[A_U] = need[A_V] = d.tex.enabled;
  for (int i = A_R; i <= A_SB; i++) need[i] = !s.constColour;
  float rdet = 1.0f / det;
  for (int i = 0; i < A_COUNT; i++) {
    if (!need[i]) {
      s.pl[i] = {at[0][i], 0, 0};
      continue;
    }
    float f1 = at[1][i] - at[0][i], f2 = at[2][i] - at[0][i];
    s.pl[i] = {at[0][i], (f1 * dy2 - f2 * dy1) * rdet, (f2 * dx1 - f1 * dx2) * rdet};
  }
  s.x0 = px[0], s.y0 = py[0];
  s.sm = Sampler{};
  s.perspective = !d.through;
  if (d.tex.enabled) {
    float uvs[3][2];
    float wsum = 0;
    for (int k = 0; k < 3; k++) {
      float w = s.perspective ? 1.0f / v[k]->rw : 1.0f;
      uvs[k][0] = v[k]->u * w, uvs[k][1] = v[k]->v * w;
      wsum += w;
    }
    float texels = std::fabs((uvs[1][0] - uvs[0][0]) * (uvs[2][1] - uvs[0][1]) -
                             (uvs[2][0] - uvs[0][0]) * (uvs[1][1] - uvs[0][1]));
    s.sm = ChooseSampler(d.tex, texels, std::fabs(det), wsum / 3);
  }
  s.flat = ShadeOf(f.flat || f.clearMode ? provoking : a0);
  s.colour = PackShade(s.flat);
  SpanFn span = PickSpan(s);
  for (int row = ymin; row <= ymax; row++) {
    int64_t yc = int64_t(row) * 16 + 8;
    int64_t xl = f.scissorX0, xr = f.scissorX1;
    for (int e = 0; e < 3; e++) {
      // the pixels x with 16 A x + K >= 0
      int64_t K = 8 * A[e] + B[e] * yc + C[e], a16 = 16 * A[e];
      if (a16 > 0) {
        int64_t x = int64_t(double(-K) / double(a16));  // near the bound; the loops make it exact
        while (a16 * x + K < 0) x++;
        while (a16 * (x - 1) + K >= 0) x--;
        xl = std::max(xl, x);
      } else if (a16 < 0) {
        int64_t x = int64_t(double(K) / double(-a16));
        while (a16 * x + K < 0) x--;
        while (a16 * (x + 1) + K >= 0) x++;
        xr = std::min(xr, x);
      } else if (K < 0) {
        xr = xl - 1;
      }
      if (xl > xr) break;
    }
    if (xl <= xr) span(s, row, int(xl), int(xr));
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
  // texture coordinates run from corner a to corner b; colour, depth and fog are corner b's
  Span s;
  s.d = &d;
  s.x0 = a.x, s.y0 = a.y;
  float ua = a.u / a.rw, va = a.v / a.rw, ub = b.u / b.rw, vb = b.v / b.rw;
  float du = a.x != b.x ? (ub - ua) / (b.x - a.x) : 0, dv = a.y != b.y ? (vb - va) / (b.y - a.y) : 0;
  float bv[A_COUNT];
  Attrs(b, bv);
  for (int i = 0; i < A_COUNT; i++) s.pl[i] = {bv[i], 0, 0};
  s.pl[A_RW] = {1, 0, 0};
  s.pl[A_U] = {ua, du, 0};
  s.pl[A_V] = {va, 0, dv};
  s.perspective = false;
  s.sm = Sampler{};
  if (d.tex.enabled)
    s.sm = ChooseSampler(d.tex, std::fabs((ub - ua) * (vb - va)), std::fabs((x1 - x0) * (y1 - y0)),
                         0.5f * (1.0f / a.rw + 1.0f / b.rw));
  s.constColour = true;
  s.flat = ShadeOf(b);
  s.colour = PackShade(s.flat);
  SpanFn span = PickSpan(s);
  for (int py = pya; py <= pyb; py++) span(s, py, pxa, pxb);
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
