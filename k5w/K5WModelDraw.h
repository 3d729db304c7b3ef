// Model drawing: one instance of a loaded model into packets of a render stage.
//
// Geometry is never copied per frame: binding prebuilds each primitive's geometry as small sub-lists
// ending in RET; a draw writes only per-node state (world matrix, bone matrices, morph weights) and
// chunks of calls to the material pass states and the prebuilt geometry. Bounding boxes are tested
// against the stage camera at three levels (model, mesh part, primitive group); primitives crossing
// the guard band are clipped on the processor only when the context's model flag asks for it.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"
#include "platform/p32.h"

struct K5WRenderStage;
struct K5WModel;
struct K5WChunk;

struct K5WDrawOptions {
  uint32_t mask;   // bit i: take the morph weights of channel i from the curves
  float times[5];  // channel times
};

void K5WDrawOptions__Init(K5WDrawOptions* options);

// 0 when something was drawn, 13 when nothing was (culled or empty).
int K5WModel__Draw(K5WRenderStage* stage, K5WModel* model, const K5WMatrix* nodes, const K5WMatrix* world,
                   const K5WDrawOptions* options);

// Writes the geometry sub-lists of a primitive group from out (rounded up to 4), no further than end,
// and stores their addresses in its primitives' tables. Returns the end of what was written, or none
// when the lists do not fit (the primitives left keep a zero address).
uint32_t* K5WModel__BuildGeometryLists(K5WChunk* group, uint32_t* out, uint32_t* end);

// Matrix upload: kind 0 projection (16 values), 1 view, 2 world, 3 texture generation (12 values).
uint32_t* K5WGe__WriteMatrix(uint32_t* out, uint32_t kind, const K5WMatrix* matrix);

// Debug primitives, each one chunk of the stage's default entry with the debug state block.
void K5WRenderStage__DrawDebugLine(K5WRenderStage* stage, const K5WVector* start, const K5WVector* end,
                                   const K5WColor* colour);
void K5WRenderStage__DrawDebugSphere(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WColor* colour,
                                     float radius);
void K5WRenderStage__DrawDebugBox(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WColor* colour,
                                  const K5WVector* size, const K5WVector* offset);
void K5WRenderStage__DrawDebugShape(K5WRenderStage* stage, const K5WMatrix* matrix, const K5WMatrix* second,
                                    const K5WVector* offset);

// Data blocks read by drawing (offsets fixed by the model file).
struct K5WMeshRefData {
  p32<uint16_t> boneNodes;  // node index of each bone of the skinned part
  int16_t mesh;
  uint16_t reserved;
  uint32_t enabled;
};

struct K5WSkinnedGroupData {
  p32<uint16_t> bones;  // indices into the bone-to-node table
  uint8_t boneCount;
  uint8_t flags;  // bit 1 upload morph weights, bit 3 bound to one bone
};

struct K5WPrimGroupData {
  uint32_t reserved0;
  uint32_t reserved4;
  p32<uint8_t> passMap;  // per material layer: which geometry sub-list its pass calls, 0xFF none
  int16_t material;
};

struct K5WPrimitiveData {
  p32<uint32_t> lists;  // graphics-engine address of each geometry set's sub-list
};
