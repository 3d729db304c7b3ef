// Vertex decoding and near-plane clipping.
//
// Triangle lists and strips whose vertices have float positions (no weights, morphs or through mode)
// are classified against the clip volume |x|, |y|, |z| <= w after a clip matrix: triangles inside are
// drawn from their source data by address, triangles outside one plane dropped, and crossing ones
// replaced by a clipped polygon written inline as a triangle fan of float vertices. Everything else
// passes through unchanged. Vertex layouts follow docs/VERTEX-LAYOUT.md (GeVertexLayoutOf).
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"
#include "platform/ge/GeVertex.h"

struct K5WDecodedVertex {
  K5WVector position;  // as read, w = 1
  K5WVector normal;
  K5WVector uv;
  K5WColor colour;  // 0..1
  K5WVector clip;   // position x clip matrix
};

struct K5WVertexLayout {
  GeVertexLayout ge;
  uint32_t stride;
  uint32_t outputType;  // 511 less 3 without texture coordinates, 28 without colour, 96 without normal
};

void K5WVertex__GetLayout(uint32_t vertexType, K5WVertexLayout* layout);
void K5WVertex__DecodeVector(K5WVector* out, const uint8_t* data, uint32_t format, uint32_t count, bool isSigned);
void K5WVertex__DecodeColor(K5WColor* out, const uint8_t* data, uint32_t format);
// Texture coordinate, colour and normal of the vertex at data.
void K5WVertex__Decode(K5WDecodedVertex* v, const uint8_t* data, const K5WVertexLayout* layout);
// Position and clip position; returns the outcode.
uint32_t K5WVertex__Transform(K5WDecodedVertex* v, const uint8_t* data, const K5WVertexLayout* layout,
                              const K5WMatrix* clip);
// Bits 0-2: x, y, z above |w|; bits 3-5: below -|w|.
uint32_t K5WVertex__Outcode(const K5WVector* clip);
// next x t + current x (1 - t) in all five quadruples.
void K5WVertex__Lerp(K5WDecodedVertex* out, const K5WDecodedVertex* current, const K5WDecodedVertex* next, float t);

// Clips one triangle (vertices 0, 2, 1 when odd) and writes the fan; nothing when nothing is left.
uint32_t* K5WClip__Triangle(uint32_t* out, const K5WDecodedVertex* v0, const K5WDecodedVertex* v1,
                            const K5WDecodedVertex* v2, uint32_t outputType, bool odd);
// The clipper for triangle lists (3) and triangle strips (4). With an end, a strip whose output would
// pass it is cut short and nullptr returned; without one the caller has made room for the whole strip.
uint32_t* K5WClip__Primitive(uint32_t* out, const K5WMatrix* clip, uint32_t primitive, uint32_t vertexType,
                             uint32_t count, const void* indices, const void* vertices, const uint32_t* end);
// A strip of any kind: the clipper where it applies, else the draw unchanged (types above 6: nothing).
// The end as for K5WClip__Primitive.
uint32_t* K5WClip__WriteStrip(uint32_t* out, const K5WMatrix* clip, uint32_t primitive, uint32_t vertexType,
                              uint32_t count, const void* indices, const void* vertices, const uint32_t* end);
