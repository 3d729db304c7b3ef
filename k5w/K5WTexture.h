// Texture objects: what the engine's texture id table points at.
//
// A texture binds an image in memory to the graphics-engine texture state that drawing needs. It is
// loaded from a picture image through the picture loader (source 3), or from a TIM2 picture prepared
// for drawing in place (source 1: alpha expanded, texels swizzled, its commands built once). A palette
// object carries a colour look-up table that a texture slot can name beside its texture. Both start
// with the residency descriptor of the texture-memory heaps.
#pragma once

#include <cstdint>

#include "k5w/K5WTextureHeap.h"

struct K5WPicture;
struct K5WTim2Picture;
struct K5WPacketEntry;

struct K5WTexture {
  K5WTextureResidency residency;
  uint32_t reserved;
  uint32_t direct;        // 1: drawn where its data lies (no texture-memory placement); set by every load
  void* image;            // the picture (source 3) or the TIM2 picture header (source 1)
  uint32_t commands[25];  // the prepared TIM2 texture commands
  uint32_t commandCount;
  uint32_t envColor;  // texture environment colour (low 24 bits)
  uint16_t width, height;
  uint8_t source;    // 0 none, 1 TIM2 prepared in place, 3 picture
  uint8_t function;  // texture function (0 in every load)
  uint8_t useAlpha;  // the texels carry alpha
  uint8_t doubleColor;
  uint8_t minFilter;  // 0 nearest, 1 linear, 4-7 mipmap variants
  uint8_t magFilter;
  uint8_t wrapU, wrapV;  // 0 repeat
  uint8_t levelCount;
  uint8_t levelMode;
  float levelBias;  // in levels
  float levelSlope;
};

struct K5WPalette {
  K5WTextureResidency residency;
  uint32_t reserved;
  uint32_t direct;
  void* clut;             // palette entries
  uint32_t paletteCount;  // palettes of 16 or 256 entries
  uint32_t stride;        // bytes from one palette to the next
  uint8_t loadBlocks;     // 32-byte blocks loaded for one palette
  uint8_t clutFormat;     // 1 RGBA5551, 3 RGBA8888
  uint8_t state;          // K5W_PALETTE_*
  uint8_t reserved2;
};

// States of a palette object.
enum : uint8_t { K5W_PALETTE_EMPTY = 0, K5W_PALETTE_LOADED = 2 };

// Results of the texture and palette loads.
enum : int {
  K5W_TEXTURE_OK = 0,
  K5W_TEXTURE_NO_PICTURE = 1,   // no picture could be made of the image
  K5W_TEXTURE_BAD_FILE = 3,     // not a usable TIM2 picture (or palette)
  K5W_TEXTURE_NO_PALETTE = 11,  // the TIM2 picture has no palette
};

enum : uint8_t { K5W_TEXTURE_NONE = 0, K5W_TEXTURE_TIM2 = 1, K5W_TEXTURE_PICTURE = 3 };

int K5WTexture__Init(K5WTexture* tex);
// K5W_TEXTURE_OK, or K5W_TEXTURE_NO_PICTURE when no picture could be made of the image (the texture
// is then empty).
int K5WTexture__LoadImage(K5WTexture* tex, const void* image, int size, int pictureIndex);
int K5WTexture__Release(K5WTexture* tex);
int K5WTexture__Evict(K5WTexture* tex);
// Prepares picture `index` of a TIM2 file in place: K5W_TEXTURE_OK, or K5W_TEXTURE_BAD_FILE for a file
// that is not a TIM2 picture file, a missing or 24-bit picture, or a level whose texels cannot be
// swizzled in place (rows not whole 16-byte units or height not a multiple of 8). It trusts the file's
// layout: bytes from outside are checked first with K5WTim2__CheckSize.
int K5WTexture__LoadTim2(K5WTexture* tex, void* file, int index);
int K5WTexture__GetLevelWidth(const K5WTexture* tex, int level);
int K5WTexture__GetLevelHeight(const K5WTexture* tex, int level);
uint32_t* K5WTexture__EmitState(uint32_t* position, K5WTexture* tex);

int K5WPalette__Init(K5WPalette* pal);
// K5W_TEXTURE_OK; K5W_TEXTURE_NO_PALETTE when the picture has no palette; K5W_TEXTURE_BAD_FILE when its
// palette is neither 16-bit nor 32-bit (or the file or picture is missing).
int K5WPalette__LoadTim2Clut(K5WPalette* pal, void* file, int index);
int K5WPalette__Release(K5WPalette* pal);
int K5WPalette__Evict(K5WPalette* pal);
uint32_t* K5WPalette__EmitState(uint32_t* position, K5WPalette* pal, uint32_t index);

// The texture state of texture id i of a packet entry, from the context's texture table: the slot's
// palette, then its texture. Nothing for an i past the entry's ids or an id past the table.
uint32_t* K5WPacketEntry__EmitTexture(uint32_t* position, K5WPacketEntry* entry, uint32_t i);

// The number of bits below the sign bit that equal it (31 for 0 and -1).
int K5W__CountLeadingSignBits(int32_t x);
