// Vertex layouts of the graphics engine.
//
// The one component-alignment rule of the house (docs/VERTEX-LAYOUT.md), used by everything that
// writes or reads vertex data: the model writer, the engine's model drawing and near-plane clipper,
// the executor and the rasteriser. A vertex holds, in this order, the skinning weights, the texture
// coordinates, the colour, the normal and the position; each component starts at a multiple of its own
// element size (1, 2 or 4 bytes; a colour counts as one element of 2 or 4 bytes), and the vertex size
// is rounded up to a multiple of the largest element size in it. A morphing vertex is that many such
// vertices one after the other.
#pragma once

#include <cstdint>

struct GeVertexLayout {
  uint8_t weightFormat;  // 0 none, 1 8-bit, 2 16-bit, 3 float
  uint8_t weightCount;   // 1-8 when weights are present
  uint8_t texFormat;     // 0 none, 1 8-bit, 2 16-bit, 3 float
  uint8_t colorFormat;   // 0 none, 4 5650, 5 5551, 6 4444, 7 8888
  uint8_t normalFormat;  // 0 none, 1 8-bit, 2 16-bit, 3 float
  uint8_t posFormat;     // 1 8-bit, 2 16-bit, 3 float
  uint8_t indexFormat;   // 0 none, 1 u8, 2 u16
  uint8_t morphCount;    // 1-8
  uint8_t through;       // screen coordinates
  uint8_t alignment;     // the largest element size
  uint8_t weightOffset, texOffset, colorOffset, normalOffset, posOffset;
  uint16_t stride;       // bytes of one vertex (one morph target)
  uint16_t vertexBytes;  // bytes of one vertex with all its morph targets
};

// Element size in bytes of a weight, texture, normal or position format (0 for none).
inline uint32_t GeElementSize(uint32_t format) { return format == 3 ? 4 : format; }
// Size in bytes of a colour format (0 for none and for the unused formats 1-3).
inline uint32_t GeColorSize(uint32_t format) { return format == 7 ? 4 : format >= 4 ? 2 : 0; }
// Index size in bytes (0 none, 1 u8, 2 u16; format 3 is not a valid index format).
inline uint32_t GeIndexSize(uint32_t format) { return format == 1 ? 1 : format == 2 ? 2 : 0; }

// Decodes a vertex type word. Returns false for a type the graphics engine cannot draw from: no
// position, a colour format 1-3 or index format 3.
bool GeVertexLayoutOf(uint32_t vertexType, GeVertexLayout* out);
