// One frame's fills as the rasteriser saw them (the triangles and sprites after clipping and culling,
// each with its draw's texture and fragment state), kept to be drawn again by the rasteriser and by
// another renderer on the same input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ge/GeRasterInternal.h"

struct CapturedFill {
  uint32_t draw;  // index into CapturedFrame::draws
  int vertices;   // 4: triangle a, b, c and the flat-colour vertex; 2: sprite corners
  ge_raster::ScreenVertex v[4];
};

struct CapturedFrame {
  std::vector<ge_raster::Draw> draws;
  std::vector<CapturedFill> fills;
};

// Captures the fills of everything the rasteriser draws between Begin and End.
void FrameCaptureBegin(CapturedFrame* frame);
void FrameCaptureEnd();

// Fills the captured triangles and sprites again with the rasteriser, into the buffers they were
// drawn into.
void FrameCaptureReplay(const CapturedFrame& frame);
