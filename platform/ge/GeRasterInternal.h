// Inside the rasteriser: the decoded state of one draw, the vertices it made and the pieces the
// rasteriser's modules share. Not for use outside platform/ge/GeRaster*.cpp.
#pragma once

#include <cstdint>

#include "platform/ge/GeCommands.h"
#include "platform/ge/GeRaster.h"

namespace ge_raster {

// A texture level as the sampler reads it.
struct TexLevel {
  const uint8_t* data;
  uint32_t width, height;  // power of two
  uint32_t bufWidth;       // texels per row of the buffer
  uint32_t rowBytes;       // bytes of a row of texels, or of a band of 8 rows when swizzled
  uint32_t widthMask, heightMask;
  uint32_t bytes;  // bytes of the level that lie in memory (texels beyond read as 0)
  bool complete;   // the whole level lies in memory
};

struct Texture;
// Reads texel (x, y) of a level (already wrapped or clamped) as RGBA8888.
using TexelFetch = uint32_t (*)(const Texture& t, const TexLevel& level, uint32_t x, uint32_t y);
// The linearly filtered colour at (u, v) in texels of the level.
using TexelBilinear = uint32_t (*)(const Texture& t, const TexLevel& level, float u, float v);
// Every texel of a level as RGBA8888, row after row (width x height).
using TexelDecodeLevel = void (*)(const Texture& t, const TexLevel& level, uint32_t* out);

struct Texture {
  bool enabled;
  uint32_t format;  // GE_TPF_*
  bool swizzled;
  int levelCount;  // 1-8
  TexLevel level[8];
  TexelFetch fetch;
  TexelBilinear bilinear;
  TexelDecodeLevel decodeLevel;
  uint32_t clutAddress, clutBytes, clutMode;  // where the palette came from (indexed formats)
  bool noCache;                               // the draw writes over the texture: its texels are read as they stand
  mutable int cacheEntry[8];                  // the decoded-texture cache's entry of each level, -1 not looked up
  mutable uint32_t cacheStamp[8];             // the entry's stamp when it was looked up
  uint32_t clut[512];                         // palette decoded to RGBA8888 (indexed formats), the reachable entries
  uint32_t clutShift, clutMask, clutBase, clutLimit;  // index = ((texel >> shift) & mask) + base,
                                                      // below limit
  bool clampU, clampV;
  uint32_t minFilter, magFilter;
  uint32_t levelMode;  // GE_TLEVEL_*
  float levelBias;
  float slope;
  uint32_t function;  // GE_TFX_*
  bool alphaUsed, colourDouble;
  uint32_t envColour;  // RGB
  float scaleU, scaleV, offsetU, offsetV;
  uint32_t mapMode, projection, envU, envV;
};

// Per-fragment state.
struct Fragment {
  bool clearMode;
  bool clearColour, clearAlpha, clearDepth;
  bool through;
  bool alphaTest;
  uint32_t alphaFunc, alphaRef, alphaMask;
  bool colourTest;
  uint32_t colourFunc, colourRef, colourMask;
  bool stencilTest;
  uint32_t stencilFunc, stencilRef, stencilMask;
  uint32_t stencilFail, stencilZFail, stencilPass;
  bool depthTest;
  uint32_t depthFunc;
  bool depthWrite;
  uint32_t depthMin, depthMax;
  bool blend;
  uint32_t blendSrc, blendDst, blendEq;
  uint32_t fixA, fixB;  // RGB
  uint32_t rgbMask;     // set bits are not written (RGB, red in bits 0-7)
  uint32_t alphaMask8;  // set bits are not written
  bool fog;
  uint32_t fogColour;
  bool secondary;  // separate specular colour added after texturing
  bool flat;       // flat shading: the primitive's last vertex gives the colour
  // frame and depth buffers
  uint8_t* frame;
  uint32_t frameWidth;   // pixels per row
  uint32_t pixelFormat;  // GE_PF_*
  uint16_t* depth;
  uint32_t depthWidth;
  int scissorX0, scissorY0, scissorX1, scissorY1;  // inclusive
};

// A vertex after transform and lighting, ready to be clipped and drawn.
struct Vertex {
  float cx, cy, cz, cw;  // clip coordinates (through mode: screen x, y, z and w = 1)
  float u, v;            // texture coordinates in texels of level 0
  float r, g, b, a;      // primary colour 0-255
  float sr, sg, sb;      // secondary (specular) colour 0-255
  float fog;             // weight of the fragment's own colour, 0-1
  uint32_t code;         // clip planes the vertex lies outside of (set by the draw)
};

// A vertex on the screen.
struct ScreenVertex {
  float x, y, z;  // pixels; depth 0-65535
  float rw;       // 1 / w (1 in through mode)
  float u, v;     // texture coordinates multiplied by rw (texels of level 0)
  float r, g, b, a;
  float sr, sg, sb;
  float fog;
};

struct Draw {
  Texture tex;
  Fragment frag;
  bool through;
  bool cull;
  uint32_t cullFace;  // 0: counter-clockwise triangles (on screen) are culled, 1: clockwise ones
  float viewportScale[3], viewportCentre[3];
  float offsetX, offsetY;
};

// GeRasterTexture.cpp
bool SetUpTexture(const GeState& s, Texture* t);
// Decoded-texture cache. Linear filtering reads four texels a pixel; a level that is drawn over many
// pixels is decoded once to RGBA8888 and read from there (the same colours as the texel reads).
// Decoded levels are kept across list runs (GeListSerial) while their registers, palette colours and
// bytes stay the same: the bytes are compared with those decoded at the level's first use in a run, and
// a level is dropped when a draw writes over its bytes. DecodedLevel counts `pixels` towards the
// level's use and returns its texels once the use outweighs the decoding, else nullptr.
const uint32_t* DecodedLevel(const Texture& t, int level, float pixels);
// A level whose texels already lie in memory as RGBA8888 rows of a power-of-two stride (unswizzled
// 8888, whole): its texels, read where they lie, and log2 of the stride in texels; else nullptr.
const uint32_t* DirectLevel(const Texture& t, int level, uint32_t* rowShift);
// Drops the cache's levels that overlap [begin, end); returns whether any level of t does.
bool ForgetDecodedTextures(const Texture* t, const uint8_t* begin, const uint8_t* end);
// The texel colour (RGBA8888) at (u, v) in texels of level 0, from `level` (0 to levelCount - 1).
uint32_t SampleTexture(const Texture& t, int level, float u, float v, bool linear);

// GeRasterVertex.cpp
// The `vertexCount` vertices a draw of `count` refers to, transformed once each into out (at most
// 65536); `order` gives the vertex of each of the draw's `count` places.
int ReadVertices(const GeState& s, const GeDraw& draw, const Draw& d, uint32_t count, Vertex* out,
                 const uint32_t** order, uint32_t* vertexCount);

// GeRasterFill.cpp
void DrawTriangle(const Draw& d, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  const ScreenVertex& provoking);
void DrawSprite(const Draw& d, const ScreenVertex& a, const ScreenVertex& b);
void DrawLine(const Draw& d, const ScreenVertex& a, const ScreenVertex& b);
void DrawPoint(const Draw& d, const ScreenVertex& a);

// Statistics shared by the modules.
extern GeRasterStats gStats;

// Colour helpers.
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }
inline uint32_t Expand5(uint32_t v) { return v << 3 | v >> 2; }
inline uint32_t Expand6(uint32_t v) { return v << 2 | v >> 4; }
inline uint32_t Expand4(uint32_t v) { return v << 4 | v; }
inline uint32_t From5650(uint32_t c) { return Pack(Expand5(c & 31), Expand6(c >> 5 & 63), Expand5(c >> 11 & 31), 255); }
inline uint32_t From5551(uint32_t c) {
  return Pack(Expand5(c & 31), Expand5(c >> 5 & 31), Expand5(c >> 10 & 31), (c & 0x8000) ? 255 : 0);
}
inline uint32_t From4444(uint32_t c) {
  return Pack(Expand4(c & 15), Expand4(c >> 4 & 15), Expand4(c >> 8 & 15), Expand4(c >> 12 & 15));
}
// Bytes of a frame-buffer pixel.
inline uint32_t PixelBytes(uint32_t pixelFormat) { return pixelFormat == GE_PF_8888 ? 4 : 2; }
// a x b / 255 for 8-bit values, exact at 0 and 255.
inline uint32_t Mul8(uint32_t a, uint32_t b) { return (a * b + 255) >> 8; }

// Texture addressing shared by the sampler and the span loops.
inline int32_t FloorToInt(float v) {
  v = v < -1e9f ? -1e9f : v > 1e9f ? 1e9f : v;
  int32_t i = int32_t(v);
  return float(i) > v ? i - 1 : i;
}
inline uint32_t WrapTexel(int32_t i, uint32_t size, uint32_t mask, bool clamp) {
  if (clamp) return i < 0 ? 0 : uint32_t(i) >= size ? size - 1 : uint32_t(i);
  return uint32_t(i) & mask;
}

}  // namespace ge_raster
