/*
 * Loads pictures and TIM2 images into texture and palette objects and writes their state as
 * graphics-engine commands. A load evicts the object from texture memory, checks its input and
 * records fields that the emit functions read at draw time. TIM2 texels and colour tables are
 * converted in place, with flags in the picture header telling later loads what is done, so the
 * file must be writable and stay put while objects refer to it. Drawing by id goes through the
 * context's table.
 */
#include "k5w/K5WTexture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WPicture.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTim2.h"
#include "platform/ge/GeCommands.h"

namespace {

// At seven levels, three words per level take 21 of the 25 in the commands array, leaving four for
// the mode and flush commands.
constexpr int kMaxTim2Levels = 7;

// Filter codes of the TIM2 texture register's filter fields.
constexpr uint8_t kTim2Filters[8] = {0, 1, 4, 5, 6, 7, 0, 0};

// ceil(log2(n)) for n >= 1.
uint32_t CeilLog2(uint32_t n) { return uint32_t(31 - K5W__CountLeadingSignBits(int32_t(n - 1))); }

uint32_t Tim2BitsPerPixel(int type) {
  switch (type) {
    case K5W_TIM2_RGB16: return 16;
    case K5W_TIM2_RGB32: return 32;
    case K5W_TIM2_IDTEX4: return 4;
    default: return 8;
  }
}

// A level of rowBytes x h stays as it is when it is one block of the swizzled order (which then
// reads like the linear one); otherwise it must hold whole blocks of 16 bytes by 8 rows.
bool SingleBlock(uint32_t rowBytes, uint32_t h) { return h <= 8 && rowBytes <= 16; }
// At 8 bits, 8 x 8 passes as a single block and 16 x 16 as whole blocks, while 8 x 16 is neither
// and cannot be swizzled.
bool WholeBlocks(uint32_t rowBytes, uint32_t h) { return rowBytes % 16 == 0 && h % 8 == 0; }

// Rearranges a level into the graphics engine's swizzled order: blocks of 16 bytes by 8 rows,
// row-major over the level.
void SwizzleInPlace(uint8_t* data, uint32_t rowBytes, uint32_t h) {
  // A copy is needed because writes run ahead of reads: with rows of 32 bytes, row 1 moves to
  // offset 16 before the second half of row 0 has been read from there.
  std::vector<uint8_t> linear(data, data + size_t(rowBytes) * h);
  const uint8_t* scratch = linear.data();
  uint32_t across = rowBytes / 16;
  uint8_t* dst = data;
  for (uint32_t by = 0; by < h / 8; by++) {
    for (uint32_t bx = 0; bx < across; bx++) {
      for (uint32_t r = 0; r < 8; r++) {
        std::memcpy(dst, scratch + size_t(by * 8 + r) * rowBytes + bx * 16, 16);
        dst += 16;
      }
    }
  }
}

uint8_t UsesAlpha(int format, uint8_t current) {
  if (format == K5W_PIXEL_5650) return 0;
  if (format >= K5W_PIXEL_5551 && format <= K5W_PIXEL_8888) return 1;
  return current;
}

}  // namespace

// Negative values are complemented so that one zero count serves both signs. CeilLog2 relies on
// this: for n = 5, x = 4 has 28 such bits and 31 - 28 = 3; for n = 1, x = 0 gives 31 and so 0.
int K5W__CountLeadingSignBits(int32_t x) {
  uint32_t v = x < 0 ? ~uint32_t(x) : uint32_t(x);
  return std::countl_zero(v) - 1;
}

// Clears without releasing, so the object must not hold a picture or a block.
int K5WTexture__Init(K5WTexture* tex) {
  std::memset(static_cast<void*>(tex), 0, sizeof(*tex));
  K5WTexture__ClearResidency(&tex->residency);
  tex->direct = 0;
  return 0;
}

int K5WTexture__Evict(K5WTexture* tex) {
  if (tex->residency.block) K5WTexture__DropResidency(&tex->residency);
  return 0;
}

// The picture belongs to the texture and is released with it; a TIM2 image stays the caller's and
// is merely forgotten.
int K5WTexture__Release(K5WTexture* tex) {
  if (tex->source == K5W_TEXTURE_PICTURE) K5WPicture__Release(static_cast<K5WPicture*>(tex->image));
  tex->image = nullptr;
  tex->source = K5W_TEXTURE_NONE;
  K5WTexture__Evict(tex);
  return 0;
}

int K5WTexture__LoadImage(K5WTexture* tex, const void* image, int size, int pictureIndex) {
  K5WTexture__Evict(tex);
  K5WTexture__Release(tex);
  K5WPicture* picture = K5WPicture__Create(nullptr);
  if (picture == nullptr) return K5W_TEXTURE_NO_PICTURE;
  // A picture without an image (a GIM picture holding only a palette) gives nothing to draw.
  if (!K5WPicture__Load(picture, image, size, pictureIndex) || picture->image == nullptr) {
    K5WPicture__Release(picture);
    return K5W_TEXTURE_NO_PICTURE;
  }
  const K5WImageBlock* im = picture->image;
  // An indexed image takes its alpha flag from the palette's format; without a palette the earlier
  // flag stays.
  if (im->format >= K5W_PIXEL_T4 && im->format <= K5W_PIXEL_T32) {
    if (picture->palette) tex->useAlpha = UsesAlpha(picture->palette->format, tex->useAlpha);
  } else {
    tex->useAlpha = UsesAlpha(im->format, tex->useAlpha);
  }
  tex->source = K5W_TEXTURE_PICTURE;
  tex->image = picture;
  tex->function = 0;
  tex->magFilter = 1;
  tex->minFilter = im->levelCount < 2 ? 1 : 5;
  tex->levelCount = uint8_t(im->levelCount);
  tex->levelMode = 0;
  tex->levelBias = 0.0f;
  tex->levelSlope = 0.0f;
  tex->width = im->width;
  tex->height = im->height;
  tex->direct = 1;
  return K5W_TEXTURE_OK;
}

// A rejected file leaves the old image in place, though already evicted, because Release waits
// until the checks have passed.
int K5WTexture__LoadTim2(K5WTexture* tex, void* file, int index) {
  K5WTexture__Evict(tex);
  if (file == nullptr || K5WTim2__Check(file) != 1) return K5W_TEXTURE_BAD_FILE;
  K5WTim2Picture* pic = K5WTim2__GetPicture(file, index);
  if (pic == nullptr || pic->levelCount == 0) return K5W_TEXTURE_BAD_FILE;
  int levels = std::min<int>(pic->levelCount, kMaxTim2Levels);
  uint32_t format;
  switch (pic->imageType) {
    case K5W_TIM2_RGB16: format = K5W_PIXEL_5551; break;
    case K5W_TIM2_RGB32: format = K5W_PIXEL_8888; break;
    case K5W_TIM2_IDTEX4: format = K5W_PIXEL_T4; break;
    case K5W_TIM2_IDTEX8: format = K5W_PIXEL_T8; break;
    case K5W_TIM2_RGB24: return K5W_TEXTURE_BAD_FILE;
    default: format = K5W_PIXEL_5650; break;
  }
  uint32_t bpp = Tim2BitsPerPixel(pic->imageType);
  bool swizzle = !(pic->privateFlags & K5W_TIM2_FLAG_SWIZZLED);
  bool expand = !(pic->privateFlags & K5W_TIM2_FLAG_ALPHA_DONE) && pic->imageType == K5W_TIM2_RGB32;
  // Every level must be swizzlable before any is touched.
  for (int i = 0; i < levels && swizzle; i++) {
    int w, h;
    K5WTim2__GetLevelSize(pic, i, &w, &h);
    uint32_t rowBytes = uint32_t(w) * bpp / 8;
    // Failing after some levels were rearranged would leave them swizzled with no flag set, and
    // the next load would swizzle them again.
    if (!SingleBlock(rowBytes, uint32_t(h)) && !WholeBlocks(rowBytes, uint32_t(h))) return K5W_TEXTURE_BAD_FILE;
  }
  // the texture now changes: a picture it held is given back
  K5WTexture__Release(tex);
  uint32_t* out = tex->commands;
  out = K5WGe__TextureMode(out, format, uint32_t(levels - 1), 0, 1);
  for (int i = 0; i < levels; i++) {
    int w, h;
    K5WTim2__GetLevelSize(pic, i, &w, &h);
    uint8_t* data = K5WTim2__GetLevelData(pic, i);
    uint32_t rowBytes = uint32_t(w) * bpp / 8;
    if (expand) {
      for (size_t t = 0; t < size_t(w) * h; t++) data[4 * t + 3] = K5WTim2__ExpandAlpha(data[4 * t + 3]);
    }
    if (swizzle && !SingleBlock(rowBytes, uint32_t(h))) SwizzleInPlace(data, rowBytes, uint32_t(h));
    // The address is split: its bits 24 to 27 go into bits 16 to 19 of the width word. Sizes go
    // out as powers of two, so 128 x 64 becomes 7 | 6 << 8, and a width of 100 also rounds up to
    // 7.
    uint32_t a = GeAddressOf(data);
    *out++ = GeWord(GE_TEX_ADDR0 + i, GeAddressArgument(a));
    *out++ = GeWord(GE_TEX_WIDTH0 + i, uint32_t(w) | ((a >> 24) & 0xF) << 16);
    *out++ = GeWord(GE_TEX_SIZE0 + i, CeilLog2(uint32_t(std::max(w, 1))) | CeilLog2(uint32_t(std::max(h, 1))) << 8);
  }
  out = K5WGe__TextureFlush(out);
  tex->commandCount = uint32_t(out - tex->commands);
  static_cast<K5WTim2File*>(file)->version = 0x82;
  // Kept with the texels, not the texture, so another texture loading this picture skips both
  // steps.
  pic->privateFlags |= K5W_TIM2_FLAG_ALPHA_DONE | K5W_TIM2_FLAG_SWIZZLED;
  tex->source = K5W_TEXTURE_TIM2;
  tex->useAlpha = 1;
  tex->function = 0;
  tex->image = pic;
  tex->width = pic->width;
  tex->height = pic->height;
  tex->levelCount = uint8_t(levels);
  tex->magFilter = kTim2Filters[(pic->gsTex1[0] >> 5) & 1];
  tex->minFilter = kTim2Filters[(pic->gsTex1[0] >> 6) & 7];
  tex->levelMode = 0;
  tex->levelBias = 0.0f;
  tex->levelSlope = 0.0f;
  tex->direct = 1;
  return K5W_TEXTURE_OK;
}

int K5WTexture__GetLevelWidth(const K5WTexture* tex, int level) { return std::max(tex->width >> level, 1); }
int K5WTexture__GetLevelHeight(const K5WTexture* tex, int level) { return std::max(tex->height >> level, 1); }

uint32_t* K5WTexture__EmitState(uint32_t* position, K5WTexture* tex) {
  uint32_t* out = position;
  if (tex->source == K5W_TEXTURE_PICTURE) {
    K5WPicture* picture = static_cast<K5WPicture*>(tex->image);
    // Each emission advances the picture by 1/60, so emitting one texture twice in a frame
    // advances it twice.
    K5WPicture__Advance(picture, 0.016666668f);
    out = K5WPicture__EmitTextureState(out, picture);
  } else if (tex->source == K5W_TEXTURE_TIM2) {
    std::memcpy(out, tex->commands, sizeof(uint32_t) * tex->commandCount);
    out += tex->commandCount;
  }
  out = K5WGe__TextureFunction(out, tex->function, tex->useAlpha, tex->doubleColor);
  out = K5WGe__TextureWrap(out, tex->wrapU, tex->wrapV);
  out = K5WGe__TextureEnvColor(out, tex->envColor);
  out = K5WGe__TextureFilter(out, tex->minFilter, tex->magFilter);
  if (tex->levelCount >= 2) {
    // the bias as signed 4.4 fixed point
    float scaled = std::trunc(tex->levelBias * 16.0f);
    // A bias of -0.5 becomes -8 and goes out as 0xF8 in bits 16 to 23; 10 would be 160 and is held
    // at 127.
    int32_t bias = scaled >= 127.0f ? 127 : scaled <= -128.0f ? -128 : int32_t(scaled);
    *out++ = GeWord(GE_TEX_LEVEL, tex->levelMode | (uint32_t(bias) & 0xFF) << 16);
    *out++ = GeFloatWord(GE_TEX_SLOPE, tex->levelSlope);
  }
  return out;
}

int K5WPalette__Init(K5WPalette* pal) {
  std::memset(static_cast<void*>(pal), 0, sizeof(*pal));
  K5WTexture__ClearResidency(&pal->residency);
  pal->direct = 0;
  return 0;
}

int K5WPalette__Evict(K5WPalette* pal) {
  if (pal->residency.block) K5WTexture__DropResidency(&pal->residency);
  return 0;
}

int K5WPalette__Release(K5WPalette* pal) {
  pal->state = K5W_PALETTE_EMPTY;
  return K5WPalette__Evict(pal);
}

// Unlike the texture load, a failure leaves the palette empty, since the state is cleared before
// the checks.
int K5WPalette__LoadTim2Clut(K5WPalette* pal, void* file, int index) {
  K5WPalette__Evict(pal);
  pal->state = K5W_PALETTE_EMPTY;
  if (file == nullptr || K5WTim2__Check(file) == 0) return K5W_TEXTURE_BAD_FILE;
  K5WTim2Picture* pic = K5WTim2__GetPicture(file, index);
  if (pic == nullptr) return K5W_TEXTURE_BAD_FILE;
  uint32_t format, units;
  switch (pic->clutType & 0x1F) {
    case K5W_TIM2_NONE: return K5W_TEXTURE_NO_PALETTE;
    case K5W_TIM2_RGB16:
      format = K5W_PIXEL_5551;
      // Counted in blocks of 32 bytes per 16 entries: 16 x 2 bytes fill one, 16 x 4 bytes fill
      // two.
      units = 1;
      break;
    case K5W_TIM2_RGB32:
      format = K5W_PIXEL_8888;
      units = 2;
      break;
    default: return K5W_TEXTURE_BAD_FILE;
  }
  uint8_t* clut = K5WTim2__GetPaletteData(pic);
  if (clut == nullptr) return K5W_TEXTURE_NO_PALETTE;
  int colors = pic->clutColors;
  int entryBytes = format == K5W_PIXEL_8888 ? 4 : 2;
  bool reordered = (pic->clutType & 0x40) != 0;
  // An 8-bit image needs the runs in reordered form and a 4-bit one in plain form, so a swap
  // happens when bit 0x40 disagrees with the image type.
  if ((pic->imageType == K5W_TIM2_IDTEX8 && !reordered) || (pic->imageType == K5W_TIM2_IDTEX4 && reordered)) {
    K5WTim2__SwapClutRuns(clut, colors, entryBytes);
    pic->clutType ^= 0x40;  // a second load does not reorder again
  }
  if (format == 3 && !(pic->privateFlags & K5W_TIM2_FLAG_CLUT_DONE)) {
    // Alpha 128 becomes 255 and 64 becomes 127, while larger inputs are capped. Without the flag a
    // second load would turn that 127 into 253.
    for (int i = 0; i < colors; i++) clut[4 * i + 3] = uint8_t(std::min(clut[4 * i + 3] * 255 / 128, 255));
    pic->privateFlags |= K5W_TIM2_FLAG_CLUT_DONE;
  }
  static_cast<K5WTim2File*>(file)->version = 0x82;
  // A 256-entry palette is sixteen times larger: 32 blocks, or 1024 bytes, with 32-bit entries.
  if (pic->imageType == K5W_TIM2_IDTEX8) units *= 16;
  pal->paletteCount = uint32_t(K5WTim2__GetPaletteCount(pic));
  pal->clut = clut;
  pal->direct = 1;
  pal->stride = units * 32;
  pal->clutFormat = uint8_t(format);
  pal->state = K5W_PALETTE_LOADED;
  pal->loadBlocks = uint8_t(units);
  return K5W_TEXTURE_OK;
}

// The caller keeps index below paletteCount. With 16 entries of 32 bits the stride is 64, so
// palette 2 starts 128 bytes in.
uint32_t* K5WPalette__EmitState(uint32_t* position, K5WPalette* pal, uint32_t index) {
  if (pal->state != K5W_PALETTE_LOADED) return position;
  uint32_t* out = K5WGe__PaletteMode(position, pal->clutFormat, 0, 0xFF, 0);
  const uint8_t* address = static_cast<const uint8_t*>(pal->clut) + size_t(index) * pal->stride;
  return K5WGe__PaletteLoad(out, pal->loadBlocks, address);
}

// Where an owner, context or table is not set, the position comes back unchanged. A slot may name
// a palette, a texture or both.
uint32_t* K5WPacketEntry__EmitTexture(uint32_t* position, K5WPacketEntry* entry, uint32_t i) {
  if (entry == nullptr || i >= entry->count || entry->owner == nullptr) return position;
  const K5WContext* ctx = entry->owner->ctx;
  uint32_t id = entry->ids[i];
  if (ctx == nullptr || ctx->textureTable == nullptr || id >= ctx->textureCount) return position;
  const K5WTextureSlot& slot = ctx->textureTable[id];
  if (slot.palette) position = K5WPalette__EmitState(position, slot.palette, slot.paletteIndex);
  if (slot.texture) position = K5WTexture__EmitState(position, slot.texture);
  return position;
}
