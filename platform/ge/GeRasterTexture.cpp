// Texture state and sampling: every pixel format, swizzled storage, palettes, wrap and clamp,
// nearest and linear filtering.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/AddressSanitizer.h"
#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeExecutor.h"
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

// The colour of the texel whose element starts at p; odd picks the high nibble of a 4-bit texel.
template <uint32_t Format>
__attribute__((always_inline)) inline uint32_t Decode(const Texture& t, const uint8_t* p, uint32_t odd) {
  if constexpr (Format == GE_TPF_5650) return From5650(Read16(p));
  if constexpr (Format == GE_TPF_5551) return From5551(Read16(p));
  if constexpr (Format == GE_TPF_4444) return From4444(Read16(p));
  if constexpr (Format == GE_TPF_8888) return Read32(p);
  uint32_t index;
  if constexpr (Format == GE_TPF_T4) index = odd ? *p >> 4 : *p & 15;
  if constexpr (Format == GE_TPF_T8) index = *p;
  if constexpr (Format == GE_TPF_T16) index = Read16(p);
  if constexpr (Format == GE_TPF_T32) index = Read32(p);
  if constexpr (Format >= GE_TPF_T4) {
    uint32_t i = ((index >> t.clutShift) & t.clutMask) + t.clutBase;
    return i < t.clutLimit ? t.clut[i] : 0;
  }
}

template <uint32_t Format, bool Swizzled>
__attribute__((always_inline)) inline uint32_t Fetch(const Texture& t, const TexLevel& l, uint32_t x, uint32_t y) {
  constexpr uint32_t bits = kBits[Format];
  uint32_t off = Offset<bits, Swizzled>(l, x, y);
  if (!l.complete && off + (bits + 7) / 8 > l.bytes) return 0;
  uint32_t odd = Swizzled ? (x & 1) : ((y * l.bufWidth + x) & 1);
  return Decode<Format>(t, l.data + off, odd);
}

// a + (b - a) x w / 256 on two channels at once (bits 0-7 and 16-23), and on all four.
inline uint32_t LerpTexel2(uint32_t a, uint32_t b, uint32_t w) {
  return ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8 & 0xFF00FFu;
}
inline uint32_t LerpTexel(uint32_t a, uint32_t b, uint32_t w) {
  return LerpTexel2(a, b, w) | LerpTexel2(a >> 8, b >> 8, w) << 8;
}

// The byte offset of a texel is the sum of a part from its row and a part from its column (for every
// layout but unswizzled 4-bit texels, whose rows may start in the middle of a byte).
template <uint32_t Format, bool Swizzled>
inline uint32_t RowPart(const TexLevel& l, uint32_t y) {
  if constexpr (Swizzled)
    return (y >> 3) * l.rowBytes + (y & 7) * 16;
  else
    return y * l.rowBytes;
}
template <uint32_t Format, bool Swizzled>
inline uint32_t ColumnPart(uint32_t x) {
  uint32_t xb = x * kBits[Format] / 8;
  if constexpr (Swizzled)
    return (xb >> 4) * 128 + (xb & 15);
  else
    return xb;
}

// Weights in 1/256 of a texel between the texel centres left and right, above and below.
template <uint32_t Format, bool Swizzled>
uint32_t Bilinear(const Texture& t, const TexLevel& l, float u, float v) {
  int32_t fu = FloorToInt(u * 256.0f) - 128, fv = FloorToInt(v * 256.0f) - 128;
  int32_t x0 = fu >> 8, y0 = fv >> 8;
  uint32_t wx = uint32_t(fu & 255), wy = uint32_t(fv & 255);
  uint32_t xa = WrapTexel(x0, l.width, l.widthMask, t.clampU), xb = WrapTexel(x0 + 1, l.width, l.widthMask, t.clampU);
  uint32_t ya = WrapTexel(y0, l.height, l.heightMask, t.clampV),
           yb = WrapTexel(y0 + 1, l.height, l.heightMask, t.clampV);
  uint32_t c00, c10, c01, c11;
  if (l.complete && (Swizzled || Format != GE_TPF_T4)) {
    const uint8_t* ra = l.data + RowPart<Format, Swizzled>(l, ya);
    const uint8_t* rb = l.data + RowPart<Format, Swizzled>(l, yb);
    uint32_t ca = ColumnPart<Format, Swizzled>(xa), cb = ColumnPart<Format, Swizzled>(xb);
    c00 = Decode<Format>(t, ra + ca, xa & 1), c10 = Decode<Format>(t, ra + cb, xb & 1);
    c01 = Decode<Format>(t, rb + ca, xa & 1), c11 = Decode<Format>(t, rb + cb, xb & 1);
  } else {
    c00 = Fetch<Format, Swizzled>(t, l, xa, ya), c10 = Fetch<Format, Swizzled>(t, l, xb, ya);
    c01 = Fetch<Format, Swizzled>(t, l, xa, yb), c11 = Fetch<Format, Swizzled>(t, l, xb, yb);
  }
  return LerpTexel(LerpTexel(c00, c10, wx), LerpTexel(c01, c11, wx), wy);
}

template <uint32_t Format, bool Swizzled>
void DecodeLevel(const Texture& t, const TexLevel& l, uint32_t* out) {
  if (l.complete && (Swizzled || Format != GE_TPF_T4)) {
    for (uint32_t y = 0; y < l.height; y++) {
      const uint8_t* row = l.data + RowPart<Format, Swizzled>(l, y);
      for (uint32_t x = 0; x < l.width; x++) *out++ = Decode<Format>(t, row + ColumnPart<Format, Swizzled>(x), x & 1);
    }
    return;
  }
  for (uint32_t y = 0; y < l.height; y++)
    for (uint32_t x = 0; x < l.width; x++) *out++ = Fetch<Format, Swizzled>(t, l, x, y);
}

template <uint32_t Format>
TexelDecodeLevel PickDecode(bool swizzled) {
  return swizzled ? &DecodeLevel<Format, true> : &DecodeLevel<Format, false>;
}

TexelDecodeLevel DecodeFor(uint32_t format, bool swizzled) {
  switch (format) {
    case GE_TPF_5650: return PickDecode<GE_TPF_5650>(swizzled);
    case GE_TPF_5551: return PickDecode<GE_TPF_5551>(swizzled);
    case GE_TPF_4444: return PickDecode<GE_TPF_4444>(swizzled);
    case GE_TPF_8888: return PickDecode<GE_TPF_8888>(swizzled);
    case GE_TPF_T4: return PickDecode<GE_TPF_T4>(swizzled);
    case GE_TPF_T8: return PickDecode<GE_TPF_T8>(swizzled);
    case GE_TPF_T16: return PickDecode<GE_TPF_T16>(swizzled);
    default: return PickDecode<GE_TPF_T32>(swizzled);
  }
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
  if ((i + 1) * (format == GE_TPF_8888 ? 4 : 2) > bytes) return 0;  // beyond what was loaded
  switch (format) {
    case GE_TPF_5650: return From5650(Read16(clut + 2 * i));
    case GE_TPF_5551: return From5551(Read16(clut + 2 * i));
    case GE_TPF_4444: return From4444(Read16(clut + 2 * i));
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
    if (PlatformIs32BitAddress(p, mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// The decoded-texture cache: a level is known by its registers (address, layout, format and, for the
// indexed formats, the palette's address, size and mode) and by the palette colours it was read with;
// its texels are the same as long as none of these nor its bytes changed. Decoded levels are kept from
// one list run to the next, as the console keeps texels in its texture cache: the bytes are compared
// with a copy taken when the level was decoded at its first use in each run, and within a run only a
// draw over the texture's bytes can change them. When the cache is full, the level used longest ago
// (in an earlier run) makes room.
struct CacheEntry {
  bool used;
  bool decoded;
  uint32_t stamp;  // changes whenever the entry is dropped or given to another level
  const uint8_t* data;
  uint32_t bytes, format, width, height, bufWidth;
  bool swizzled;
  uint32_t clutAddress, clutBytes, clutMode, clutBase, clutLimit;
  std::vector<uint32_t> clut;   // the palette colours clutBase to clutLimit - 1
  std::vector<uint8_t> source;  // the level's bytes as they were decoded
  uint32_t checkedRun;          // the run in which the bytes were last found unchanged
  uint32_t lastRun;             // the run of the last use
  uint32_t poisonedRun;         // the run in which the bytes were found not all the level's own (sanitizer)
  float pixels;                 // pixels drawn with the level since it was added
  std::vector<uint32_t> texels;
};
constexpr int kCacheEntries = 128;
constexpr size_t kCacheTexels = size_t(8) << 20;  // decoded texels the cache may hold (32 MiB)
CacheEntry gCache[kCacheEntries];
uint32_t gCacheStamps;
size_t gCacheTexels;
// Ranges a draw writes that overlap no entry, remembered until an entry is added
struct Clear {
  const uint8_t *begin, *end;
  uint32_t stamp;
};
Clear gClearRanges[2];

bool Palettes(const Texture& t) { return t.format >= GE_TPF_T4; }

bool Matches(const CacheEntry& e, const Texture& t, const TexLevel& l) {
  if (!(e.used && e.data == l.data && e.bytes == l.bytes && e.format == t.format && e.width == l.width &&
        e.height == l.height && e.bufWidth == l.bufWidth && e.swizzled == t.swizzled &&
        e.clutAddress == t.clutAddress && e.clutBytes == t.clutBytes && e.clutMode == t.clutMode))
    return false;
  if (!Palettes(t)) return true;
  return e.clutBase == t.clutBase && e.clutLimit == t.clutLimit &&
         std::memcmp(e.clut.data(), t.clut + t.clutBase, (t.clutLimit - t.clutBase) * sizeof(uint32_t)) == 0;
}

void Drop(CacheEntry& e) {
  if (e.decoded) gCacheTexels -= e.texels.size();
  e.used = e.decoded = false;
  e.stamp = ++gCacheStamps;
  // what was taken for the level is given back: a cache of levels used long ago holds no memory
  std::vector<uint32_t>().swap(e.texels);
  std::vector<uint8_t>().swap(e.source);
}

// The entry used longest ago, in an earlier run than `run`, that `want` allows; -1 when none.
template <typename Want>
int Oldest(uint32_t run, Want want) {
  int oldest = -1;
  for (int i = 0; i < kCacheEntries; i++) {
    const CacheEntry& e = gCache[i];
    if (!e.used || e.lastRun == run || !want(e)) continue;
    if (oldest < 0 || int32_t(e.lastRun - gCache[oldest].lastRun) < 0) oldest = i;
  }
  return oldest;
}

int FindOrAdd(const Texture& t, const TexLevel& l, uint32_t run) {
  int free = -1;
  for (int i = 0; i < kCacheEntries; i++) {
    if (Matches(gCache[i], t, l)) return i;
    if (!gCache[i].used && free < 0) free = i;
  }
  if (free < 0) free = Oldest(run, [](const CacheEntry&) { return true; });
  if (free < 0) return -1;
  CacheEntry& e = gCache[free];
  if (e.used) Drop(e);
  e.used = true, e.decoded = false;
  e.stamp = ++gCacheStamps;
  e.data = l.data, e.bytes = l.bytes, e.format = t.format, e.width = l.width, e.height = l.height;
  e.bufWidth = l.bufWidth, e.swizzled = t.swizzled;
  e.clutAddress = t.clutAddress, e.clutBytes = t.clutBytes, e.clutMode = t.clutMode;
  e.clutBase = e.clutLimit = 0;
  e.clut.clear();
  if (Palettes(t)) {
    e.clutBase = t.clutBase, e.clutLimit = t.clutLimit;
    e.clut.assign(t.clut + t.clutBase, t.clut + t.clutLimit);
  }
  e.pixels = 0;
  e.poisonedRun = run - 1;
  return free;
}

// Room for `texels` more decoded texels, made by dropping levels of earlier runs; false when there is
// none.
bool MakeRoom(size_t texels, uint32_t run) {
  if (texels > kCacheTexels) return false;
  while (gCacheTexels + texels > kCacheTexels) {
    int oldest = Oldest(run, [](const CacheEntry& e) { return e.decoded; });
    if (oldest < 0) return false;
    Drop(gCache[oldest]);
  }
  return true;
}

}  // namespace

const uint32_t* DecodedLevel(const Texture& t, int level, float pixels) {
  if (t.noCache) return nullptr;
  const TexLevel& l = t.level[level];
  const uint32_t run = GeListSerial();
  int& index = t.cacheEntry[level];
  uint32_t& stamp = t.cacheStamp[level];
  if (index < 0 || !gCache[index].used || gCache[index].stamp != stamp) {
    index = FindOrAdd(t, l, run);
    if (index < 0) return nullptr;
    stamp = gCache[index].stamp;
  }
  CacheEntry& e = gCache[index];
  e.lastRun = run;
  if (e.decoded && e.checkedRun != run) {
    // the first use in this run: the bytes may have been written since the last one
    bool changed;
#ifdef QUJ_ADDRESS_SANITIZER
    // bytes that are no longer the texture's own (see below) are not compared: the level is decoded
    // again, or read as drawn
    changed = __asan_region_is_poisoned(const_cast<uint8_t*>(l.data), l.bytes) != nullptr;
    if (!changed)
#endif
      changed = std::memcmp(e.source.data(), l.data, l.bytes) != 0;
    if (changed) {
      gCacheTexels -= e.texels.size();
      e.decoded = false;
      e.pixels = 0;
    }
    e.checkedRun = run;
  }
  if (e.decoded) return e.texels.data();
  // decoding a texel costs about what filtering a pixel from the texels as they lie costs more than
  // filtering it from decoded ones
  size_t texels = size_t(l.width) * l.height;
  e.pixels += pixels;
  if (e.pixels < float(texels) / 8 || !MakeRoom(texels, run)) return nullptr;
#ifdef QUJ_ADDRESS_SANITIZER
  // A level whose power-of-two height reaches past its picture covers heap blocks that are not the
  // texture's: decoding it whole reads them (harmless, their texels are never drawn), which the
  // address sanitizer reports; its texels are then read as they are drawn instead, for the rest of
  // the run (always right), so the walk over the level's shadow bytes is not repeated every primitive.
  if (e.poisonedRun == run) return nullptr;
  if (__asan_region_is_poisoned(const_cast<uint8_t*>(l.data), l.bytes)) {
    e.poisonedRun = run;
    return nullptr;
  }
#endif
  e.source.assign(l.data, l.data + l.bytes);
  e.texels.resize(texels);
  t.decodeLevel(t, l, e.texels.data());
  e.decoded = true;
  e.checkedRun = run;
  gCacheTexels += texels;
  return e.texels.data();
}

const uint32_t* DirectLevel(const Texture& t, int level, uint32_t* rowShift) {
  const TexLevel& l = t.level[level];
  if (t.format != GE_TPF_8888 || t.swizzled || !l.complete || !l.bufWidth || (l.bufWidth & (l.bufWidth - 1)) ||
      reinterpret_cast<uintptr_t>(l.data) % alignof(uint32_t))
    return nullptr;
  *rowShift = uint32_t(__builtin_ctz(l.bufWidth));
  return reinterpret_cast<const uint32_t*>(l.data);
}

bool ForgetDecodedTextures(const Texture* t, const uint8_t* begin, const uint8_t* end) {
  bool remembered = false;
  for (const Clear& c : gClearRanges) remembered |= c.begin == begin && c.end == end && c.stamp == gCacheStamps;
  if (!remembered) {
    for (CacheEntry& e : gCache)
      if (e.used && e.data < end && begin < e.data + e.bytes) Drop(e);
    gClearRanges[1] = gClearRanges[0];
    gClearRanges[0] = Clear{begin, end, gCacheStamps};
  }
  if (!t) return false;
  for (int i = 0; i < t->levelCount; i++) {
    const TexLevel& l = t->level[i];
    if (l.data < end && begin < l.data + l.bytes) return true;
  }
  return false;
}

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
  t->levelCount = (t->minFilter & GE_TFLT_MIPMAP_BIT) ? int(maxLevel) + 1 : 1;
  uint32_t bits = kBits[t->format];
  for (int i = 0; i < t->levelCount; i++) {
    TexLevel& l = t->level[i];
    uint32_t addr = GeAddressFromHigh(r[GE_TEX_WIDTH0 + i], r[GE_TEX_ADDR0 + i]);
    uint32_t lw = std::min<uint32_t>(r[GE_TEX_SIZE0 + i] & 0xF, 10),
             lh = std::min<uint32_t>(r[GE_TEX_SIZE0 + i] >> 8 & 0xF, 10);
    l.width = 1u << lw, l.height = 1u << lh;
    l.widthMask = l.width - 1, l.heightMask = l.height - 1;
    l.bufWidth = r[GE_TEX_WIDTH0 + i] & 0x7FF;
    if (t->swizzled) {
      // whole blocks of 16 bytes by 8 rows
      uint32_t rowBytes = std::max<uint32_t>((std::max(l.bufWidth, l.width) * bits / 8 + 15) / 16 * 16, 16);
      l.bufWidth = rowBytes * 8 / bits;
      l.bytes = rowBytes * ((l.height + 7) / 8 * 8);
      l.rowBytes = rowBytes * 8;
    } else {
      if (l.bufWidth == 0) l.bufWidth = l.width;
      l.rowBytes = l.bufWidth * bits / 8;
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
  t->decodeLevel = DecodeFor(t->format, t->swizzled);
  t->clutAddress = t->clutBytes = t->clutMode = 0;
  t->noCache = false;
  for (int& e : t->cacheEntry) e = -1;
  t->clutBase = t->clutLimit = 0;
  if (t->format >= GE_TPF_T4) {
    uint32_t mode = r[GE_CLUT_MODE];
    t->clutAddress = s.clutAddress, t->clutBytes = s.clutBytes, t->clutMode = mode;
    uint32_t clutFormat = mode & 3;
    t->clutShift = mode >> 2 & 0x1F;
    t->clutMask = mode >> 8 & 0xFF;
    t->clutBase = (mode >> 16 & 0x1F) * 16;
    uint32_t entries = clutFormat == GE_TPF_8888 ? 256 : 512;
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
    return t.fetch(t, l, WrapTexel(FloorToInt(u), l.width, l.widthMask, t.clampU),
                   WrapTexel(FloorToInt(v), l.height, l.heightMask, t.clampV));
  return t.bilinear(t, l, u, v);
}

}  // namespace ge_raster
