// The software rasteriser behind the display-list executor.
//
// It draws what a draw command (PRIM) asks for with the engine state the list has set: the vertices
// are read in their vertex type, transformed (world, view, projection, viewport and screen offset; or
// taken as screen pixels in through mode), lit, fogged, clipped to the near plane and the scissor and
// filled as triangles, strips, fans, lines, points or sprites into the frame buffer in console memory,
// with texturing, the alpha, colour, stencil and depth tests, blending and the write masks.
//
// It consumes what the executor (platform/ge/GeExecutor.h) reports for each draw: the draw and the
// engine state in force. GeRasterDrawHook is the executor's draw hook.
//
// Choices where the engine's design leaves the hardware's behaviour open (docs/ARCHITECTURE.md):
// pixel centres at (x + 0.5, y + 0.5) with the top-left fill rule; through-mode primitives (the 2D
// and font layers) take part in neither the depth test nor the depth buffer, except in clear mode,
// since they carry no usable depth and are ordered by drawing order alone; transformed pixels whose
// depth lies outside the minimum/maximum depth range are dropped; texture function 0 is modulate.
#pragma once

#include <cstdint>

#include "platform/ge/GeExecutor.h"

enum GeRasterResult : int {
  GE_RASTER_OK = 0,
  GE_RASTER_BAD_VERTEX_TYPE = 1,   // no position, or an unused colour or index format
  GE_RASTER_BAD_VERTICES = 2,      // vertex or index data outside console memory
  GE_RASTER_BAD_TEXTURE = 3,       // a texture level or its size outside console memory
  GE_RASTER_BAD_FRAME_BUFFER = 4,  // colour or depth buffer outside console memory
  GE_RASTER_BAD_PRIMITIVE = 5,     // primitive type 7
};
// A readable name of a result.
const char* GeRasterResultName(int result);

// Draws a draw the executor reported with the state in force. Returns GE_RASTER_OK, or an error after
// which nothing was drawn. Curved surfaces (Bezier and spline patches, which nothing in the system
// draws) are passed over.
int GeRasterDraw(const GeDraw& draw, const GeState& state);
// The executor's draw hook: draws, and counts a refused draw in the statistics (with a log line).
void GeRasterDrawHook(void* user, const GeDraw& draw, const GeState& state);

// Counters of what the rasteriser did since the last reset (for tests and benchmarks).
struct GeRasterStats {
  uint64_t draws;
  uint64_t triangles;
  uint64_t pixels;   // pixels that passed every test and were written
  uint64_t refused;  // draws refused with an error
  int lastError;     // GeRasterResult of the last refused draw
};
void GeRasterResetStats();
GeRasterStats GeRasterGetStats();

// Whether the span loops built for processors with AVX2 run where the processor has them (the
// default); tests turn them off to run the loops every other processor runs.
void GeRasterAllowWideSpans(bool allow);
