// Pictures: GIM, TIM2, BMP and TGA images read from memory into reference-counted picture objects.
//
// Whatever the source format, a picture holds its image and its palette in one layout, the image
// block below: a 48-byte header, a table of 32-bit level addresses and the texels, rows padded to
// 16 bytes, red in the low bits and 4-bit texels low nibble first, ready for the graphics engine.
// The graphics engine reads these blocks, so they live in console memory: the default image
// allocator is the console heap, and any allocator installed in its place must hand out console
// memory too. Picture records and animation sequences use the general allocator (host memory by
// default).
//
// Every reader checks the file against the size it is given: a truncated or inconsistent file
// (lengths, offsets or counts pointing past its end) fails the load; nothing outside the data is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "k5w/K5WMath.h"
#include "platform/p32.h"

// Graphics-engine pixel formats (also palette entry formats).
enum : int {
  K5W_PIXEL_5650 = 0,
  K5W_PIXEL_5551 = 1,
  K5W_PIXEL_4444 = 2,
  K5W_PIXEL_8888 = 3,
  K5W_PIXEL_T4 = 4,
  K5W_PIXEL_T8 = 5,
  K5W_PIXEL_T16 = 6,
  K5W_PIXEL_T32 = 7,
};

// Bits per pixel of a format, 0 for a value that is not a format.
int K5WPicture__BitsPerPixel(int format);

// An image or palette block. A palette is an image of one row whose width is its colour count.
struct K5WImageBlock {
  uint16_t headerSize;  // 48
  uint16_t refCount;    // pictures sharing the block
  uint16_t format;      // K5W_PIXEL_*
  uint16_t pixelOrder;  // 0 normal, nonzero swizzled
  uint16_t width;       // texels, or colours of a palette
  uint16_t height;      // 1 for a palette
  uint16_t bitsPerPixel;
  uint16_t pitchAlign;   // 16 bytes
  uint16_t heightAlign;  // 1
  uint16_t dimensions;   // 2
  uint32_t reserved;
  uint32_t tableOffset;  // from the block start; the table holds level addresses once loaded
  uint32_t pixelOffset;
  uint32_t totalSize;
  uint32_t planeMask;  // bit planes of an index (0: none)
  uint16_t levelType;  // 1 image levels (each half the previous, rounded up), 2 palette levels
  uint16_t levelCount;
  uint16_t frameType;  // 3
  uint16_t frameCount;
};
static_assert(sizeof(K5WImageBlock) == 48);

// The level address table of a block: entry level + levels x frame.
inline p32<uint8_t>* K5WImageBlock__Table(K5WImageBlock* b) {
  return reinterpret_cast<p32<uint8_t>*>(reinterpret_cast<uint8_t*>(b) + b->tableOffset);
}

// Row pitch in bytes of a level width texels wide: whole 16-byte units.
inline uint32_t K5WImageBlock__Pitch(uint32_t width, uint32_t bitsPerPixel) {
  return ((width * bitsPerPixel + 7) / 8 + 15) & ~15u;
}

// An animation sequence copied from a GIM file.
struct K5WSequenceBlock {
  uint16_t reserved;
  uint16_t refCount;
  uint16_t start;  // animation start time
  uint16_t end;
  uint16_t speed;        // time units per second
  uint16_t loop;         // nonzero loops, 0 clamps
  uint16_t setupCount;   // set-up commands: u16 channel, s16 value
  uint16_t trackCount;   // tracks: u16 channel, u16 mode, s32 key stream offset
  uint32_t setupOffset;  // from the block start
  uint32_t trackOffset;
};
static_assert(sizeof(K5WSequenceBlock) == 24);

// State flag bits of a picture.
enum : uint32_t {
  K5W_PICTURE_IMAGE_LEVELS = 0x01,
  K5W_PICTURE_IMAGE_FRAMES = 0x02,
  K5W_PICTURE_PALETTE_LEVELS = 0x04,
  K5W_PICTURE_PALETTE_FRAMES = 0x08,
  K5W_PICTURE_ANIMATED = 0x10,
  K5W_PICTURE_UV_TRANSFORM = 0x20,
  K5W_PICTURE_NOT_POW2 = 0x40,
  K5W_PICTURE_CLAMP = 0x80,
};

// Animation channels: what K5WPicture__SetParam, a sequence's set-up commands and its tracks change.
enum : int {
  K5W_PICTURE_CHANNEL_PLANE = 1,
  K5W_PICTURE_CHANNEL_IMAGE_FRAME = 3,     // image frames A and B
  K5W_PICTURE_CHANNEL_PALETTE_FRAME = 11,  // palette frames A and B
  K5W_PICTURE_CHANNEL_OFFSET_U = 16,       // UV transform, in texels
  K5W_PICTURE_CHANNEL_OFFSET_V = 17,
  K5W_PICTURE_CHANNEL_SCALE_U = 18,
  K5W_PICTURE_CHANNEL_SCALE_V = 19,
  K5W_PICTURE_CHANNEL_BLEND = 32,  // blend preset
  K5W_PICTURE_CHANNEL_TEX_FUNCTION = 34,
  K5W_PICTURE_CHANNEL_TEX_COMPONENT = 35,
  K5W_PICTURE_CHANNEL_MIN_FILTER = 36,
  K5W_PICTURE_CHANNEL_MAG_FILTER = 37,
  K5W_PICTURE_CHANNEL_WRAP_U = 38,
  K5W_PICTURE_CHANNEL_WRAP_V = 39,
};

// Option bits: what the state writers emit.
enum : uint32_t {
  K5W_PICTURE_OPT_FRAME_BLEND = 0x001,
  K5W_PICTURE_OPT_LEVEL_MODE = 0x002,
  K5W_PICTURE_OPT_UV = 0x004,
  K5W_PICTURE_OPT_BLEND = 0x100,
  K5W_PICTURE_OPT_TEXFUNC = 0x200,
  K5W_PICTURE_OPT_FILTER = 0x400,
  K5W_PICTURE_OPT_WRAP = 0x800,
};

struct K5WPicture {
  int32_t refCount;
  uint32_t flags;
  uint32_t options;
  uint32_t user;  // cleared on creation and duplication; read by nothing
  K5WImageBlock* image;
  K5WImageBlock* palette;
  int32_t bufferWidth;    // texels
  int32_t clutLoadSize;   // 32-byte blocks
  K5WVector uvTransform;  // offset u, offset v, scale u, scale v
  float range[2];         // animation start and end
  float speed;
  float time;
  float frameBlend;
  int32_t imageFrame[2];  // frames A and B
  int32_t paletteFrame[2];
  K5WSequenceBlock** sequences;
  int32_t sequenceCount;
  int32_t sequenceIndex;  // -1 none
  int32_t plane;
  int32_t clutMode[3];     // shift, mask, start
  int32_t blendPreset;     // 0-6
  int32_t texFunction[2];  // function, colour component
  int32_t filter[2];       // minifying, magnifying
  int32_t wrap[2];         // u, v
};

using K5WPictureAllocFunc = void* (*)(size_t size);
using K5WPictureFreeFunc = void (*)(void* p);

// Allocator hooks. A null argument selects the default: the host heap for the general pair, the
// console heap for the image pair.
void K5WPicture__SetAllocator(K5WPictureAllocFunc allocate, K5WPictureFreeFunc free);
void K5WPicture__SetImageAllocator(K5WPictureAllocFunc allocate, K5WPictureFreeFunc free);

// Life cycle and loading. Results are 1 for success and 0 for failure.
K5WPicture* K5WPicture__Create(const void* gimPictureBlock);
void K5WPicture__Release(K5WPicture* picture);
K5WPicture* K5WPicture__Duplicate(K5WPicture* picture, int mode);
int K5WPicture__Load(K5WPicture* picture, const void* data, int size, int index);
// Loads one picture block of a GIM file, bounded by the block's own size field.
int K5WPicture__LoadGimPicture(K5WPicture* picture, const void* gimPictureBlock);
void K5WPicture__Clear(K5WPicture* picture);
int K5WPicture__CreateImage(K5WPicture* picture, int format, int width, int height, int levels, int frames,
                            void* pixels);
int K5WPicture__CreatePalette(K5WPicture* picture, int format, int colors, int levels, int frames, void* entries);
int K5WPicture__CheckGim(const void* data, int size);
// Picture blocks in the GIM root block, bounded by the root block's own size field.
int K5WPicture__GetGimPictureCount(const void* data);

// Accessors.
uint32_t K5WPicture__SetOptions(K5WPicture* picture, uint32_t mask, uint32_t value);
uint32_t K5WPicture__GetOptions(const K5WPicture* picture);
void K5WPicture__SetUVTransform(K5WPicture* picture, const K5WVector* transform);
const K5WVector* K5WPicture__GetUVTransform(const K5WPicture* picture);
K5WImageBlock* K5WPicture__GetImage(const K5WPicture* picture);
K5WImageBlock* K5WPicture__GetPalette(const K5WPicture* picture);
uint8_t* K5WPicture__GetImagePixels(const K5WPicture* picture, int level, int frame);
uint8_t* K5WPicture__GetPalettePixels(const K5WPicture* picture, int level, int frame);
void K5WPicture__SetImagePixels(K5WPicture* picture, int level, int frame, void* pixels);
void K5WPicture__SetPalettePixels(K5WPicture* picture, int level, int frame, void* pixels);
int K5WPicture__IsAnimated(const K5WPicture* picture);
void K5WPicture__SetRange(K5WPicture* picture, float start, float end);
float* K5WPicture__GetRange(K5WPicture* picture);
void K5WPicture__SetSpeed(K5WPicture* picture, float speed);
float K5WPicture__GetSpeed(const K5WPicture* picture);
void K5WPicture__SetLoop(K5WPicture* picture, int on);
int K5WPicture__GetLoop(const K5WPicture* picture);
void K5WPicture__SetTime(K5WPicture* picture, float time);
float K5WPicture__GetTime(const K5WPicture* picture);
void K5WPicture__SetFrameBlend(K5WPicture* picture, float blend);
float K5WPicture__GetFrameBlend(const K5WPicture* picture);
void K5WPicture__SetImageFrame(K5WPicture* picture, int frame);
int K5WPicture__GetImageFrame(const K5WPicture* picture);
void K5WPicture__SetImageFrame2(K5WPicture* picture, int frame);
int K5WPicture__GetImageFrame2(const K5WPicture* picture);
void K5WPicture__SetPaletteFrame(K5WPicture* picture, int frame);
int K5WPicture__GetPaletteFrame(const K5WPicture* picture);
void K5WPicture__SetPaletteFrame2(K5WPicture* picture, int frame);
int K5WPicture__GetPaletteFrame2(const K5WPicture* picture);
int K5WPicture__GetSequenceCount(const K5WPicture* picture);
K5WSequenceBlock* K5WPicture__GetSequence(const K5WPicture* picture, int i);
void K5WPicture__SelectSequence(K5WPicture* picture, int index);
int K5WPicture__GetSequenceIndex(const K5WPicture* picture);
int K5WPicture__GetPlaneCount(const K5WPicture* picture);
void K5WPicture__SelectPlane(K5WPicture* picture, int n);
int K5WPicture__GetPlane(const K5WPicture* picture);
void K5WPicture__SetClutMode(K5WPicture* picture, int shift, int mask, int start);
int32_t* K5WPicture__GetClutMode(K5WPicture* picture);
void K5WPicture__SetBlendPreset(K5WPicture* picture, int preset);
int32_t* K5WPicture__GetBlendPreset(K5WPicture* picture);
void K5WPicture__SetTexFunction(K5WPicture* picture, int function, int component);
int32_t* K5WPicture__GetTexFunction(K5WPicture* picture);
void K5WPicture__SetFilter(K5WPicture* picture, int minFilter, int magFilter);
int32_t* K5WPicture__GetFilter(K5WPicture* picture);
void K5WPicture__SetWrap(K5WPicture* picture, int u, int v);
int32_t* K5WPicture__GetWrap(K5WPicture* picture);

// Animation. Refresh and SetParam take a valid picture.
void K5WPicture__Refresh(K5WPicture* picture);
void K5WPicture__Advance(K5WPicture* picture, float dt);
void K5WPicture__SetParam(K5WPicture* picture, int channel, float value);

// Writes the picture's texture state (levels, frames and palette) as graphics-engine words and
// returns the position after them; nothing for a null picture. It belongs to the material packets.
uint32_t* K5WPicture__EmitTextureState(uint32_t* out, K5WPicture* picture);
// The same texture state sent through the graphics utility library's open list (SubmitImage), then
// what the option mask chooses (SubmitState: bit 1 level mode and bias, bit 2 texture offset and
// scale, bit 8 blend preset, bit 9 texture function, bit 10 filters, bit 11 wrap); Submit does both.
void K5WPicture__SubmitImage(K5WPicture* picture);
void K5WPicture__SubmitState(K5WPicture* picture);
void K5WPicture__Submit(K5WPicture* picture);

// Blend presets 0-6: graphics-engine blend operation, source and destination factors and the fixed
// destination colour (the fixed source colour is always 0xFFFFFFFF).
struct K5WPictureBlend {
  int operation;
  int source;
  int destination;
  uint32_t fixedDestination;
};
const K5WPictureBlend* K5WPicture__GetBlendTable();
