// Texture state and sampling: every pixel format, swizzled storage, palettes, wrap and clamp,
// nearest and linear filtering.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeRasterInternal.h"

namespace ge_raster {
namespace {

constexpr uint32_t kBits[8] = {16, 16, 16, 32, 4, 8, 16, 32};

inline uint32_t Read16(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8); }
inline uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Byte offset of the element holding texel (x, y). Swizzled levels are stored in blocks of 16 bytes
// by 8 rows, the blocks in rows over the level.
template <uint32_t Bits, bool Swizzled>
inline uint32_t Offset(const TexLevel& l, uint32_t x, uint32_t y) {
  if constexpr (!Swizzled) {
    return (y * l.bufWidth + x) * Bits / 8;
  } else {
    uint32_t xb = x * Bits / 8;
    uint32_t rowBlocks = l.bufWidth * Bits / 8 / 16;
    return ((y >> 3) * rowBlocks + (xb >> 4)) * 128 + (y & 7) * 16 + (xb & 15);
  }
}

template <uint32_t Format, bool Swizzled>
__attribute__((always_inline)) inline uint32_t Fetch(const Texture& t, const TexLevel& l, uint32_t x, uint32_t y) {
  constexpr uint32_t bits = kBits[Format];
  uint32_t off = Offset<bits, Swizzled>(l, x, y);
  if (!l.complete && off + (bits + 7) / 8 > l.bytes) return 0;
  const uint8_t* p = l.data + off;
  if constexpr (Format == GE_TPF_5650) return From5650(Read16(p));
  if constexpr (Format == GE_TPF_5551) return From5551(Read16(p));
  if constexpr (Format == GE_TPF_4444) return From4444(Read16(p));
  if constexpr (Format == GE_TPF_8888) return Read32(p);
  uint32_t index;
  if constexpr (Format == GE_TPF_T4) {
    uint32_t odd = Swizzled ? (x & 1) : ((y * l.bufWidth + x) & 1);
    index = odd ? *p >> 4 : *p & 15;
  }
  if constexpr (Format == GE_TPF_T8) index = *p;
  if constexpr (Format == GE_TPF_T16) index = Read16(p);
  if constexpr (Format == GE_TPF_T32) index = Read32(p);
  if constexpr (Format >= GE_TPF_T4) {
    uint32_t i = ((index >> t.clutShift) & t.clutMask) + t.clutBase;
    return i < t.clutLimit ? t.clut[i] : 0;
  }
}

inline uint32_t Wrap(int32_t i, uint32_t size, uint32_t mask, bool clamp) {
  if (clamp) return i < 0 ? 0 : uint32_t(i) >= size ? size - 1 : uint32_t(i);
  return uint32_t(i) & mask;
}

inline int32_t Floor(float v) {
  v = std::clamp(v, -1e9f, 1e9f);
  int32_t i = int32_t(v);
  return float(i) > v ? i - 1 : i;
}

// a + (b - a) x w / 256 on two channels at once (bits 0-7 and 16-23)
inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t w) {
  return ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
}
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  return Lerp2(a, b, w) | Lerp2(a >> 8, b >> 8, w) << 8;
}

// Weights in 1/256 of a texel between the texel centres left and right, above and below.
template <uint32_t Format, bool Swizzled>
uint32_t Bilinear(const Texture& t, const TexLevel& l, float u, float v) {
  int32_t fu = Floor(u * 256.0f) - 128, fv = Floor(v * 256.0f) - 128;
  int32_t x0 = fu >> 8, y0 = fv >> 8;
  uint32_t wx = uint32_t(fu & 255), wy = uint32_t(fv & 255);
  uint32_t xa = Wrap(x0, l.width, l.widthMask, t.clampU), xb = Wrap(x0 + 1, l.width, l.widthMask, t.clampU);
  uint32_t ya = Wrap(y0, l.height, l.heightMask, t.clampV), yb = Wrap(y0 + 1, l.height, l.heightMask, t.clampV);
  uint32_t top = Lerp(Fetch<Format, Swizzled>(t, l, xa, ya), Fetch<Format, Swizzled>(t, l, xb, ya), wx);
  uint32_t bottom = Lerp(Fetch<Format, Swizzled>(t, l, xa, yb), Fetch<Format, Swizzled>(t, l, xb, yb), wx);
  return Lerp(top, bottom, wy);
}

template <uint32_t Format>
TexelFetch Pick(bool swizzled) {
  return swizzled ? &Fetch<Format, true> : &Fetch<Format, false>;
}

template <uint32_t Format>
TexelBilinear PickBilinear(bool swizzled) {
  return swizzled ? &Bilinear<Format, true> : &Bilinear<Format, false>;
}

TexelBilinear BilinearFor(uint32_t format, bool swizzled) {
  switch (format) {
    case GE_TPF_5650: return PickBilinear<GE_TPF_5650>(swizzled);
    case GE_TPF_5551: return PickBilinear<GE_TPF_5551>(swizzled);
    case GE_TPF_4444: return PickBilinear<GE_TPF_4444>(swizzled);
    case GE_TPF_8888: return PickBilinear<GE_TPF_8888>(swizzled);
    case GE_TPF_T4: return PickBilinear<GE_TPF_T4>(swizzled);
    case GE_TPF_T8: return PickBilinear<GE_TPF_T8>(swizzled);
    case GE_TPF_T16: return PickBilinear<GE_TPF_T16>(swizzled);
    default: return PickBilinear<GE_TPF_T32>(swizzled);
  }
}

TexelFetch FetchFor(uint32_t format, bool swizzled) {
  switch (format) {
    case GE_TPF_5650: return Pick<GE_TPF_5650>(swizzled);
    case GE_TPF_5551: return Pick<GE_TPF_5551>(swizzled);
    case GE_TPF_4444: return Pick<GE_TPF_4444>(swizzled);
    case GE_TPF_8888: return Pick<GE_TPF_8888>(swizzled);
    case GE_TPF_T4: return Pick<GE_TPF_T4>(swizzled);
    case GE_TPF_T8: return Pick<GE_TPF_T8>(swizzled);
    case GE_TPF_T16: return Pick<GE_TPF_T16>(swizzled);
    default: return Pick<GE_TPF_T32>(swizzled);
  }
}

uint32_t ClutEntry(const uint8_t* clut, uint32_t bytes, uint32_t format, uint32_t i) {
  if ((i + 1) * (format == 3 ? 4 : 2) > bytes) return 0;  // beyond what was loaded
  switch (format) {
    case 0: return From5650(Read16(clut + 2 * i));
    case 1: return From5551(Read16(clut + 2 * i));
    case 2: return From4444(Read16(clut + 2 * i));
    default: return Read32(clut + 4 * i);
  }
}

// How many of `want` bytes from p lie in console memory or the program image.
uint32_t Accessible(const void* p, uint32_t want) {
  if (PlatformIs32BitAddress(p, want)) return want;
  if (!PlatformIs32BitAddress(p, 1)) return 0;
  uint32_t lo = 1, hi = want;
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (PlatformIs32BitAddress(p, mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}


}  // namespace

bool SetUpTexture(const GeState& s, Texture* t) {
  const uint32_t* r = s.reg;
  t->enabled = true;
  t->format = r[GE_TEX_FORMAT] & 0xF;
  if (t->format > GE_TPF_T32) return false;
  t->swizzled = r[GE_TEX_MODE] & 1;
  uint32_t maxLevel = r[GE_TEX_MODE] >> 16 & 7;
  t->minFilter = r[GE_TEX_FILTER] & 7;
  t->magFilter = r[GE_TEX_FILTER] >> 8 & 1;
  // levels beyond 0 are read only by the mipmap filters
  t->levelCount = (t->minFilter & 4) ? int(maxLevel) + 1 : 1;
  uint32_t bits = kBits[t->format];
  for (int i = 0; i < t->levelCount; i++) {
    TexLevel& l = t->level[i];
    uint32_t addr = GeAddressFromHigh(r[GE_TEX_WIDTH0 + i], r[GE_TEX_ADDR0 + i]);
    uint32_t lw = std::min<uint32_t>(r[GE_TEX_SIZE0 + i] & 0xF, 10), lh = std::min<uint32_t>(r[GE_TEX_SIZE0 + i] >> 8 & 0xF, 10);
    l.width = 1u << lw, l.height = 1u << lh;
    l.widthMask = l.width - 1, l.heightMask = l.height - 1;
    l.bufWidth = r[GE_TEX_WIDTH0 + i] & 0x7FF;
    if (t->swizzled) {
      // whole blocks of 16 bytes by 8 rows
      uint32_t rowBytes = std::max<uint32_t>((std::max(l.bufWidth, l.width) * bits / 8 + 15) / 16 * 16, 16);
      l.bufWidth = rowBytes * 8 / bits;
      l.bytes = rowBytes * ((l.height + 7) / 8 * 8);
    } else {
      if (l.bufWidth == 0) l.bufWidth = l.width;
      l.bytes = uint32_t((uint64_t(l.height - 1) * l.bufWidth + l.width) * bits / 8 + 1);
    }
    // a level's height is a power of two that may reach past the picture behind it: what lies
    // outside memory reads as 0
    l.data = static_cast<const uint8_t*>(GePointer(addr));
    uint32_t whole = l.bytes;
    l.bytes = Accessible(l.data, whole);
    l.complete = l.bytes == whole;
    if (!l.bytes) return false;
  }
  t->fetch = FetchFor(t->format, t->swizzled);
  t->bilinear = BilinearFor(t->format, t->swizzled);
  if (t->format >= GE_TPF_T4) {
    uint32_t mode = r[GE_CLUT_MODE];
    uint32_t clutFormat = mode & 3;
    t->clutShift = mode >> 2 & 0x1F;
    t->clutMask = mode >> 8 & 0xFF;
    t->clutBase = (mode >> 16 & 0x1F) * 16;
    uint32_t entries = clutFormat == 3 ? 256 : 512;
    // only the entries that a texel of this format can reach are decoded
    uint32_t maxIndex = t->format == GE_TPF_T4 ? 15 : t->format == GE_TPF_T8 ? 255 : 0xFFFFFFFFu;
    uint32_t reach = std::min(maxIndex >> std::min<uint32_t>(t->clutShift, 31), t->clutMask);
    t->clutLimit = std::min(entries, t->clutBase + reach + 1);
    const uint8_t* clut = static_cast<const uint8_t*>(GePointer(s.clutAddress));
    uint32_t clutBytes = std::min<uint32_t>(s.clutBytes, 1024);
    if (clutBytes && !PlatformIs32BitAddress(clut, clutBytes)) clutBytes = 0;
    for (uint32_t i = t->clutBase; i < t->clutLimit; i++) t->clut[i] = ClutEntry(clut, clutBytes, clutFormat, i);
  }
  t->clampU = r[GE_TEX_WRAP] & 1;
  t->clampV = r[GE_TEX_WRAP] >> 8 & 1;
  t->levelMode = r[GE_TEX_LEVEL] & 3;
  t->levelBias = float(int8_t(r[GE_TEX_LEVEL] >> 16 & 0xFF)) / 16.0f;
  t->slope = GeArgumentFloat(r[GE_TEX_SLOPE]);
  t->function = r[GE_TEX_FUNC] & 7;
  t->alphaUsed = r[GE_TEX_FUNC] >> 8 & 1;
  t->colourDouble = r[GE_TEX_FUNC] >> 16 & 1;
  t->envColour = r[GE_TEX_ENV_COLOR] & 0xFFFFFF;
  t->scaleU = GeArgumentFloat(r[GE_TEX_SCALE_U]);
  t->scaleV = GeArgumentFloat(r[GE_TEX_SCALE_V]);
  t->offsetU = GeArgumentFloat(r[GE_TEX_OFFSET_U]);
  t->offsetV = GeArgumentFloat(r[GE_TEX_OFFSET_V]);
  t->mapMode = r[GE_TEX_MAP_MODE] & 3;
  t->projection = r[GE_TEX_MAP_MODE] >> 8 & 3;
  t->envU = r[GE_TEX_ENV_MAP] & 3;
  t->envV = r[GE_TEX_ENV_MAP] >> 8 & 3;
  return true;
}

uint32_t SampleTexture(const Texture& t, int level, float u, float v, bool linear) {
  const TexLevel& l = t.level[level];
  if (level) {
    float k = 1.0f / float(1 << level);
    u *= k, v *= k;
  }
  if (!linear)
    return t.fetch(t, l, Wrap(Floor(u), l.width, l.widthMask, t.clampU), Wrap(Floor(v), l.height, l.heightMask, t.clampV));
  return t.bilinear(t, l, u, v);
}

}  // namespace ge_raster
