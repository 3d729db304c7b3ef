// Graphics-engine command writers.
//
// One small writer per command (or fixed pair or group): each takes the write position, stores its
// words and returns the position after them. Command numbers and field layouts are those of
// platform/ge/GeCommands.h. Nothing checks the room left: the caller provides it.
//
// Base-word writers take an argument word from the caller and replace only their own fields in it.
// A small writer state keeps what combines values set at different times: the scissor region, the
// depth range, the texture map mode and the bounding-box skips.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kK5WGeSkipDepth = 8;

struct K5WGeState {
  uint8_t scissorEnabled;
  int32_t x0, y0, x1, y1;  // the saved region (inclusive corners)
  int32_t depthOffset, depthNear, depthFar;
  int32_t skipTop;
  int32_t texMapMode, texProjection;
  uint32_t* skipStack[kK5WGeSkipDepth];  // reserved words of the open bounding-box skips
};

// The program's one writer state.
const K5WGeState* K5WGe__GetState();
// Back to the state after start-up (everything 0).
void K5WGe__ResetState();
// Stores the texture map mode without writing (the material layer lists set it with their own words).
void K5WGe__SetTextureMapMode(int32_t mode);

// Lists.
uint32_t* K5WGe__Ret(uint32_t* out);
uint32_t* K5WGe__End(uint32_t* out);
uint32_t* K5WGe__Signal(uint32_t* out, uint32_t kind, uint32_t value);
uint32_t* K5WGe__Call(uint32_t* out, const void* address);
uint32_t* K5WGe__Jump(uint32_t* out, const void* address);
// BASE + JUMP over n bytes of inline data, which the caller writes at out + 8; returns the word after.
uint32_t* K5WGe__SkipData(uint32_t* out, uint32_t n);
// Bounding-box test of count vertices; the jump over what follows is filled in by EndBoxSkip.
uint32_t* K5WGe__BeginBoxSkip(uint32_t* out, uint32_t vertexType, uint32_t count, const void* indices,
                              const void* vertices);
// Fills the most recent open skip with a conditional jump to target; writes nothing at out.
uint32_t* K5WGe__EndBoxSkip(uint32_t* out, const void* target);

// Draws.
uint32_t* K5WGe__Draw(uint32_t* out, uint32_t primitive, uint32_t vertexType, uint32_t count, const void* indices,
                      const void* vertices);
uint32_t* K5WGe__DrawBezier(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, const void* indices,
                            const void* vertices);
uint32_t* K5WGe__DrawSpline(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uMode,
                            uint32_t vMode, const void* indices, const void* vertices);
uint32_t* K5WGe__DrawSpline2(uint32_t* out, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uMode,
                             uint32_t vMode, const void* indices, const void* vertices);
uint32_t* K5WGe__PatchDivide(uint32_t* out, uint32_t baseWord, uint32_t t);
uint32_t* K5WGe__PatchPrimitive(uint32_t* out, uint32_t primitive);

// Enables.
uint32_t* K5WGe__EnableLighting(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableLight(uint32_t* out, uint32_t i, uint32_t on);
uint32_t* K5WGe__EnableTexture(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableFog(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableDither(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableBlend(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableAlphaTest(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableDepthTest(uint32_t* out, uint32_t on);
uint32_t* K5WGe__EnableStencilTest(uint32_t* out, uint32_t on);

// Matrices: kind 0 projection (16 values in row order), 1 view, 2 world, 3 texture generation
// (columns 0-2 of rows 0-3, in row order).
uint32_t* K5WGe__WriteMatrixByKind(uint32_t* out, uint32_t kind, const K5WMatrix* m);
uint32_t* K5WGe__BoneIndex(uint32_t* out, uint32_t i);
uint32_t* K5WGe__BoneMatrix(uint32_t* out, const K5WMatrix* m);
uint32_t* K5WGe__Bone(uint32_t* out, uint32_t i, const K5WMatrix* m);

// Material and lights; colours are RGBA8888 words (red lowest).
uint32_t* K5WGe__MaterialColors(uint32_t* out, uint32_t mask, uint32_t colour);
uint32_t* K5WGe__MaterialColorsAll(uint32_t* out, uint32_t colour);
uint32_t* K5WGe__AmbientLight(uint32_t* out, uint32_t colour);
uint32_t* K5WGe__LightMode(uint32_t* out, uint32_t mode);
uint32_t* K5WGe__Light(uint32_t* out, uint32_t i, uint32_t kind, uint32_t components, const K5WVector* position);
uint32_t* K5WGe__Spot(uint32_t* out, uint32_t i, const K5WVector* direction, float exponent, float cutoff);
uint32_t* K5WGe__LightColor(uint32_t* out, uint32_t i, uint32_t which, uint32_t colour);
uint32_t* K5WGe__SpecularPower(uint32_t* out, float power);

// Textures and palettes.
uint32_t* K5WGe__TextureLevel(uint32_t* out, uint32_t level, uint32_t width, uint32_t height, uint32_t bufferWidth,
                              const void* address);
uint32_t* K5WGe__TextureMode(uint32_t* out, uint32_t format, uint32_t maxLevel, uint32_t multiPalette,
                             uint32_t baseWord);
uint32_t* K5WGe__TextureFilter(uint32_t* out, uint32_t baseWord, uint32_t mag);
uint32_t* K5WGe__TextureFunction(uint32_t* out, uint32_t baseWord, uint32_t alpha, uint32_t doubled);
uint32_t* K5WGe__TextureWrap(uint32_t* out, uint32_t baseWord, uint32_t v);
uint32_t* K5WGe__TextureEnvColor(uint32_t* out, uint32_t colour);
uint32_t* K5WGe__TextureFlush(uint32_t* out);
uint32_t* K5WGe__TextureMap(uint32_t* out, uint32_t mapMode, uint32_t baseWord, uint32_t lightMode);
uint32_t* K5WGe__TextureProjection(uint32_t* out, uint32_t mode);
uint32_t* K5WGe__TextureOffset(uint32_t* out, float u, float v);
uint32_t* K5WGe__TextureScale(uint32_t* out, float u, float v);
uint32_t* K5WGe__PaletteMode(uint32_t* out, uint32_t baseWord, uint32_t shift, uint32_t mask, uint32_t start);
uint32_t* K5WGe__PaletteLoad(uint32_t* out, uint32_t blocks, const void* address);

// Per-fragment state.
uint32_t* K5WGe__AlphaTest(uint32_t* out, uint32_t baseWord, uint32_t reference, uint32_t mask);
uint32_t* K5WGe__Blend(uint32_t* out, uint32_t equation, uint32_t source, uint32_t destination, uint32_t fixedSource,
                       uint32_t fixedDestination);
uint32_t* K5WGe__StencilOp(uint32_t* out, uint32_t fail, uint32_t depthFail, uint32_t pass);
uint32_t* K5WGe__PixelMask(uint32_t* out, uint32_t mask);
uint32_t* K5WGe__Fog(uint32_t* out, uint32_t colour, float near, float far);

// Screen.
uint32_t* K5WGe__Viewport(uint32_t* out, int32_t x, int32_t y, int32_t width, int32_t height);
uint32_t* K5WGe__ScreenOffset(uint32_t* out, uint32_t x, uint32_t y);
uint32_t* K5WGe__DepthRange(uint32_t* out, int32_t nearValue, int32_t farValue);
uint32_t* K5WGe__DepthOffset(uint32_t* out, int32_t offset);
void K5WGe__SetRegion(int32_t x, int32_t y, int32_t width, int32_t height);
uint32_t* K5WGe__Scissor(uint32_t* out, uint32_t on);
