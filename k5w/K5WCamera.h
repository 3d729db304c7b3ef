// Cameras and culling.
//
// A camera is built per render stage and frame, in frame memory, from a description and the view
// matrix, with every matrix drawing needs precomputed: projections for the visible frustum, for the
// graphics engine's guard band (screen coordinates 64 to 4031.9375 of its 4096 x 4096 space) and for a
// blend of the two, their viewport transforms, side planes, a depth transform and the inverse view.
// Boxes are classified as outside (0), inside the guard band (1) or crossing it (2, clipped on the
// processor when the model flag asks for it).
//
// A box is a matrix whose rows 0-2 are its half axes and row 3 its centre: the image of [-1, 1]^3.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"
#include "platform/p32.h"

struct K5WContext;
struct K5WChunk;

struct K5WCameraDesc {
  float n, f;        // near and far distances
  float l, r, b, t;  // the frustum's extents on the near plane
  float zn, zf;      // depth values at the near and far planes
  float x0, x1;      // viewport in pixels, both ends included
  float y0, y1;
  float ox, oy;  // the drawing area's offset in the graphics engine's screen space
};

struct K5WCamera {
  K5WMatrix screen;  // world to screen: blended view-projection then blended viewport
  K5WMatrix blendedViewProj;
  K5WMatrix blendedViewport;
  K5WMatrix view;
  K5WMatrix blendedProj;
  K5WMatrix guardProj;
  K5WMatrix guardViewProj;  // inner test of the box cull
  K5WMatrix guardViewport;
  K5WMatrix visibleProj;
  K5WMatrix visibleViewProj;  // outer test of the box cull
  K5WMatrix visibleViewport;
  K5WMatrix visiblePlanes;  // world point x planes = the four side distances, positive inside
  K5WMatrix guardPlanes;
  K5WMatrix depth;  // world point x depth = (z - n, f - z, (z - n) / (f - n), 1)
  K5WMatrix inverseView;
  K5WVector viewer;
  K5WMatrix geView;     // the view with y and z negated
  K5WMatrix geProj;     // y and z negated, then the visible projection
  int16_t viewport[4];  // x0, y0, width, height
  float zn, zf;
};

// The 3D layer's description: near 5, far 65536, the frustum at the near plane, reversed depth
// 65535..1, the 480 x 272 screen at (1808, 1912).
void K5WCameraDesc__InitDefault(K5WCameraDesc* desc);

K5WCamera* K5WCamera__Create(K5WContext* ctx, const K5WCameraDesc* desc, const K5WMatrix* view);
K5WCamera* K5WCamera__CreateOrtho(K5WContext* ctx, const K5WCameraDesc* desc, const K5WMatrix* view);
const K5WMatrix* K5WCamera__GetView(const K5WCamera* camera);
const K5WMatrix* K5WCamera__GetVisibleProjection(const K5WCamera* camera);
const K5WMatrix* K5WCamera__GetVisibleViewport(const K5WCamera* camera);
const K5WMatrix* K5WCamera__GetInverseView(const K5WCamera* camera);

// 0 outside, 1 inside the guard band, 2 crossing it.
int K5WCamera__TestBox(const K5WCamera* camera, const K5WMatrix* box);
// The box around every bone's box placed by its node matrix, placed by world and tested.
// boneNodes gives each bone's node index; part is the mesh's skinned part.
int K5WCamera__TestSkinnedBox(const K5WCamera* camera, const uint16_t* boneNodes, K5WChunk* part,
                              const K5WMatrix* world, const K5WMatrix* nodes);
int K5WCamera__TestSphere(const K5WCamera* camera, const K5WVector* centre, float* depth, float radius);
// (view z - n) / (f - n): 0 at the near plane, 1 at the far plane.
float K5WCamera__Depth(const K5WCamera* camera, const K5WVector* point);

// The data block of a skinned part: per-bone offset matrices followed by per-bone boxes (in bone
// space), and the bone count.
struct K5WSkinnedPartData {
  p32<K5WMatrix> matrices;
  uint16_t boneCount;
};
