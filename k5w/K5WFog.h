// Fog: the per-frame fog record of a render stage and the graphics-engine fog state it produces.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

struct K5WContext;
struct K5WRenderStage;

// The caller's description: colour (alpha ignored), and two distances with the fog amount reached at
// each (near d1 with f1, far d2 with f2).
struct K5WFogDesc {
  K5WColor colour;
  float d1, f1, d2, f2;
};

struct K5WFog {
  float start;  // distance where the fog factor is 0
  float end;    // distance where it is 1
  uint32_t unused[2];
  uint32_t colour;  // RGB, red lowest; top byte 0
  uint32_t zero;
  uint32_t unused2[2];
};
static_assert(sizeof(K5WFog) == 32);

void K5WFogDesc__Init(K5WFogDesc* desc);
K5WFog* K5WFog__Create(K5WContext* ctx, const K5WFogDesc* desc);
// The stage's fog colour, end, range and fog on; fog off when the stage has none.
uint32_t* K5WFog__Emit(uint32_t* position, K5WRenderStage* stage);
