// A look at what the rasteriser fills, for benchmarks that draw the same frame with another renderer
// and for tests: the hook sees every triangle and sprite that survived clipping and culling, in screen
// space, with the draw's decoded texture and fragment state, just before it is filled. Lines and
// points are not shown. Not for the game's own use: the types are the rasteriser's inner ones.
#pragma once

#include "platform/ge/GeRasterInternal.h"

// vertices 4: a triangle a, b, c and the vertex whose colour a flat triangle takes; 2: a sprite's
// corners.
using GeRasterFillHook = void (*)(void* user, const ge_raster::Draw& draw, int vertices,
                                  const ge_raster::ScreenVertex* v);
// nullptr removes the hook.
void GeRasterSetFillHook(GeRasterFillHook hook, void* user);
