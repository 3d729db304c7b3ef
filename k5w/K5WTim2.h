// Readers of TIM2 picture files ("TIM2") and palette files ("CLT2") held in memory.
//
// They find a picture, its levels, their sizes and its palette inside the file and return addresses
// and sizes; they never copy or convert. They trust the file they are given: a caller holding bytes
// from outside checks them first with K5WTim2__CheckSize, which walks every picture against the
// file's length.
//
// File layout (little endian): "TIM2" or "CLT2", u8 version, u8 format id (0: the first picture
// starts at byte 16, otherwise at byte 128), u16 picture count. Each picture starts with a header of
// header-size bytes (K5WTim2Picture); the image data follows it level after level, then the palette.
#pragma once

#include <cstddef>
#include <cstdint>

struct K5WTim2File {
  char magic[4];     // "TIM2" or "CLT2"
  uint8_t version;   // 3, 4, or 0x82 once prepared for drawing in place
  uint8_t formatId;  // 0: pictures from byte 16, otherwise from byte 128
  uint16_t pictureCount;
  uint8_t reserved[8];
};
static_assert(sizeof(K5WTim2File) == 16);

// Image colour types (also the palette's colour type in the low bits of clutType).
enum : uint8_t {
  K5W_TIM2_NONE = 0,
  K5W_TIM2_RGB16 = 1,  // A1 B5 G5 R5, red in the low bits
  K5W_TIM2_RGB24 = 2,  // R, G, B bytes
  K5W_TIM2_RGB32 = 3,  // R, G, B, A bytes; alpha 0-128 (128 opaque) until expanded
  K5W_TIM2_IDTEX4 = 4,
  K5W_TIM2_IDTEX8 = 5,
};

// Private flag bits (set as a picture is prepared for drawing in place).
enum : uint8_t {
  K5W_TIM2_FLAG_ALPHA_DONE = 0x01,  // 32-bit texels have their alpha expanded to 0-255
  K5W_TIM2_FLAG_CLUT_DONE = 0x02,   // 32-bit palette entries have their alpha expanded
  K5W_TIM2_FLAG_SWIZZLED = 0x04,    // texels are in the graphics engine's swizzled order
};

// The picture header. Level sizes (levels of two or more) are u32 from byte 64 on.
struct K5WTim2Picture {
  uint32_t totalSize;  // the next picture starts this many bytes later
  uint32_t clutSize;
  uint32_t imageSize;
  uint16_t headerSize;
  uint16_t clutColors;
  uint8_t privateFlags;  // K5W_TIM2_FLAG_*
  uint8_t levelCount;    // mipmap levels (0: no image)
  uint8_t clutType;      // colour type in bits 0-4; bit 6 and bit 7: entry order (see the loaders)
  uint8_t imageType;
  uint16_t width;
  uint16_t height;
  uint32_t gsTex0[2];
  uint32_t gsTex1[2];  // word 0: bit 5 magnifying filter, bits 6-8 minifying filter
  uint32_t gsTexaFbaPabe;
  uint32_t gsTexClut;
};
static_assert(sizeof(K5WTim2Picture) == 48);

constexpr size_t kK5WTim2LevelSizeOffset = 64;

// 1 for a picture file, 2 for a palette file, 0 otherwise.
int K5WTim2__Check(const void* file);
// Picture i, or none when i is not below the picture count.
K5WTim2Picture* K5WTim2__GetPicture(const void* file, int i);
// Bytes of a level (rounded up to 16); its width and height are stored when the outputs are given.
uint32_t K5WTim2__GetLevelSize(const K5WTim2Picture* picture, int level, int* width, int* height);
// The level's pixels, or none when the level is not below the level count.
uint8_t* K5WTim2__GetLevelData(const K5WTim2Picture* picture, int level);
// Palettes of 16 (4-bit images) or 256 (8-bit images) entries; 0 for other types.
int K5WTim2__GetPaletteCount(const K5WTim2Picture* picture);
// The palette, or none when the picture has no palette colours.
uint8_t* K5WTim2__GetPaletteData(const K5WTim2Picture* picture);
// 1 when the record's flag byte is 0.
int K5WTim2__IsEmpty(const K5WTim2Picture* picture);

// TIM2 conventions shared by the readers of the picture loader and the texture objects.
// Bytes of one row of width texels of a colour type, as the file stores it (rows are not padded).
uint32_t K5WTim2__RowBytes(int type, uint32_t width);
// Alpha 0-128 (128 opaque) to 0-255.
inline uint8_t K5WTim2__ExpandAlpha(uint8_t a) { return a >= 128 ? 255 : uint8_t(a * 255 / 128); }
// The stored order of palette entries: in every run of 32, entries 8-15 and 16-23 change places (within
// the colours there are). Applying it twice restores the order.
void K5WTim2__SwapClutRuns(uint8_t* entries, int colors, int entryBytes);

// 1 when the file starts "TIM2" or "CLT2" and every picture header, level and palette lies within
// size bytes, with the file and every picture header at a multiple of four (headers are read in
// place); the version is K5WTim2__Check's business. 0 otherwise. Nothing outside the size is read.
int K5WTim2__CheckSize(const void* file, size_t size);
