// Picture writers: GIM, TIM2, BMP and TGA files from RGBA pictures, in every variant the game's
// picture loader reads.
//
// Pixel layouts (what a texel becomes): 5650, 5551, 4444 and 8888 direct colour; rgb24 (TIM2 24-bit,
// BMP and TGA 24-bit); t4 and t8 indexed with a palette of 16 or 256 entries, made from the exact
// colours of the pictures (a picture with more colours than the palette holds is refused).
//
// Every writer returns false with a message in *error for input it cannot write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picwrite {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

enum class Layout { k5650, k5551, k4444, k8888, kRgb24, kT4, kT8 };

// "5650", "5551", "4444", "8888", "rgb24", "t4", "t8".
bool ParseLayout(const std::string& name, Layout* layout);
const char* LayoutName(Layout layout);

bool ReadPng(const std::string& path, Picture* out, std::string* error);

// Halves a picture, rounding odd sizes up (an odd last row or column stands alone): the average of
// each 2 x 2 block for direct colour, the top-left texel for indexed pictures (nearest).
Picture Downsample(const Picture& p, bool nearest);

// An exact palette of at most maxColors RGBA entries (0xAABBGGRR) over all the pictures, in order of
// first appearance, and each picture's indices.
bool MakePalette(const std::vector<Picture>& pictures, int maxColors, std::vector<uint32_t>* palette,
                 std::vector<std::vector<uint8_t>>* indices, std::string* error);

// An animation sequence of a GIM picture.
struct GimTrack {
  uint16_t channel = 3;
  uint16_t mode = 0;          // bits 0-3: 1 linear, else step; bit 7 frame blending
  std::vector<int16_t> keys;  // the key stream words
};
struct GimSequence {
  uint16_t start = 0, end = 0, speed = 12, loop = 1;
  std::vector<std::pair<uint16_t, int16_t>> setup;  // channel, value
  std::vector<GimTrack> tracks;
};

struct GimOptions {
  Layout layout = Layout::k8888;
  int levels = 1;         // 1-8
  bool palette32 = true;  // indexed: 8888 palette entries, else 5551
  std::vector<GimSequence> sequences;
};

struct Tim2Options {
  Layout layout = Layout::k8888;  // 5551 (16-bit), rgb24, 8888 (32-bit), t4, t8
  int levels = 1;                 // 1-7
  int version = 4;                // 3 or 4
  bool header128 = false;         // pictures from byte 128 (format id 1)
  bool palette32 = true;          // indexed: 32-bit palette entries, else 16-bit
  bool swizzle = false;           // texels in the graphics engine's swizzled order
  bool linear = false;            // linear filters in the picture's texture register
};

struct BmpOptions {
  Layout layout = Layout::k8888;  // t4, t8, 5551 (x555), 5650 (bit fields), rgb24, 8888
  bool rle = false;               // t4 and t8 only
};

struct TgaOptions {
  Layout layout = Layout::k8888;  // t8 (colour-mapped), 5551, rgb24, 8888
  bool rle = false;
  bool topDown = false;
  bool map32 = false;  // t8: 32-bit colour map entries, else 24-bit
};

// GIM: one picture whose frames are the given pictures (all of one size).
bool WriteGim(const std::vector<Picture>& frames, const GimOptions& options, std::vector<uint8_t>* out,
              std::string* error);
// TIM2: one picture in the file per given picture.
bool WriteTim2(const std::vector<Picture>& pictures, const Tim2Options& options, std::vector<uint8_t>* out,
               std::string* error);
bool WriteBmp(const Picture& picture, const BmpOptions& options, std::vector<uint8_t>* out, std::string* error);
bool WriteTga(const Picture& picture, const TgaOptions& options, std::vector<uint8_t>* out, std::string* error);

// Rearranges w x h bytes of a level (rows of rowBytes) into the graphics engine's swizzled order:
// blocks of 16 bytes by 8 rows, row-major over the level. rowBytes must be a multiple of 16 and h of 8.
void Swizzle(uint8_t* data, uint32_t rowBytes, uint32_t h);

}  // namespace picwrite
