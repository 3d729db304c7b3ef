// Texture objects: what the engine's texture id table points at.
//
// The records follow the texture module's layout; until that module lands, k5w/K5WPendingEngine.cpp
// holds empty versions of the functions the engine calls.
#pragma once

#include <cstdint>

#include "k5w/K5WTextureHeap.h"

struct K5WTexture {
  K5WTextureResidency residency;
  uint32_t reserved;
  uint32_t direct;  // 1: drawn where its data lies (no texture-memory placement)
  void* image;      // the picture (source 3) or the TIM2 picture header (source 1)
  uint32_t commands[25];
  uint32_t commandCount;
  uint32_t envColor;
  uint16_t width, height;
  uint8_t source;  // 0 none, 1 TIM2 prepared in place, 3 picture
  uint8_t function;
  uint8_t useAlpha;
  uint8_t doubleColor;
  uint8_t minFilter;
  uint8_t magFilter;
  uint8_t wrapU, wrapV;
  uint8_t levelCount;
  uint8_t levelMode;
  float levelBias;
  float levelSlope;
};

struct K5WPalette {
  K5WTextureResidency residency;
  uint32_t reserved;
  uint32_t direct;
  void* clut;
  uint32_t paletteCount;
  uint32_t stride;
  uint8_t loadBlocks;
  uint8_t clutFormat;  // 1 RGBA5551, 3 RGBA8888
  uint8_t state;       // 2: a palette is loaded
  uint8_t reserved2;
};

uint32_t* K5WTexture__EmitState(uint32_t* position, K5WTexture* tex);
uint32_t* K5WPalette__EmitState(uint32_t* position, K5WPalette* pal, uint32_t index);
