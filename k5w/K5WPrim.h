// Immediate writers: render-state blocks, 2D primitives, 3D vertex batches, camera-facing sprites
// and debug shapes, written straight into a chunk the caller opened. Each takes the write position
// and returns the position after what it wrote; vertex data goes inline and is jumped over.
//
// 2D primitives take arrays in vertex order: positions (pixels), texture coordinates (texels) for the
// textured kinds, and one colour for the flat kinds or one per vertex. Coordinates become
// trunc(value x 2D scale + 2D offset) as signed 16-bit through-mode values, texture coordinates
// trunc(value).
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

struct K5WRenderStage;

// 2D vertex formats (through mode, 16-bit coordinates).
constexpr uint32_t kK5WVertex2D = 0x800100;         // x, y, z
constexpr uint32_t kK5WVertex2DUV = 0x800102;       // u, v, x, y, z
constexpr uint32_t kK5WVertex2DColor = 0x80011C;    // colour, x, y, z, 2 bytes padding
constexpr uint32_t kK5WVertex2DColorUV = 0x80011E;  // u, v, colour, x, y, z, 2 bytes padding

// ---- render-state blocks ----

// The frame's opening state: normal alpha blending, alpha test (greater than 0), depth test (greater
// or equal), stencil, culling, fog, colour test, logic op and texturing off, scissor to the screen.
uint32_t* K5WContext__EmitInitialState(uint32_t* position);
// Blend presets (numbers stored in materials and sprites); any number not listed blends normally.
enum : uint32_t {
  K5W_BLEND_NONE = 0,                  // writes nothing
  K5W_BLEND_KEEP = 1,                  // keep the destination
  K5W_BLEND_REPLACE = 2,               // replace with the source
  K5W_BLEND_NORMAL = 16,               // normal alpha blending, the default
  K5W_BLEND_ADD = 17,                  // add source x source alpha
  K5W_BLEND_SUBTRACT = 18,             // destination minus source x source alpha
  K5W_BLEND_DEST_ALPHA = 32,           // blend by destination alpha
  K5W_BLEND_ADD_DEST_ALPHA = 33,       // add source x destination alpha
  K5W_BLEND_SUBTRACT_DEST_ALPHA = 34,  // destination minus source x destination alpha
};
uint32_t* K5WPacket__EmitBlend(uint32_t* position, uint32_t preset);
// The stage camera's view, projection, viewport, depth range and scissor (nothing without a camera);
// the scissor region is also the clip rectangle.
uint32_t* K5WRenderStage__EmitCamera(uint32_t* position, K5WRenderStage* stage);
uint32_t* K5WPrim__EmitWorldMatrix(uint32_t* position, const K5WMatrix* matrix);
// which: 0 projection, 1 view, 2 world, 3 texture.
uint32_t* K5WPrim__EmitMatrix(uint32_t* position, uint32_t which, const K5WMatrix* matrix);

// Inline data of n bytes: BASE + JUMP over it; the data goes at *data (position + 8).
uint32_t* K5WPrim__SkipData(uint32_t* position, uint32_t n, uint8_t** data);

void K5WPrim__SetScale2D(const K5WVector* scale);
void K5WPrim__SetOffset2D(const K5WVector* offset);

// ---- 2D primitives ----

uint32_t* K5WPrim__DrawRect2D(uint32_t* p, const K5WVector* corners, const K5WColor* colour);
uint32_t* K5WPrim__DrawRect2DUV(uint32_t* p, const K5WVector* corners, const K5WVector* uvs, const K5WColor* colour);
uint32_t* K5WPrim__DrawTriangle2DFlat(uint32_t* p, const K5WVector* positions, const K5WColor* colour);
uint32_t* K5WPrim__DrawTriangle2DFlatUV(uint32_t* p, const K5WVector* positions, const K5WVector* uvs,
                                        const K5WColor* colour);
uint32_t* K5WPrim__DrawTriangle2DColor(uint32_t* p, const K5WVector* positions, const K5WColor* colours);
uint32_t* K5WPrim__DrawTriangle2D(uint32_t* p, const K5WVector* positions, const K5WVector* uvs,
                                  const K5WColor* colours);
uint32_t* K5WPrim__DrawLine2D(uint32_t* p, const K5WVector* positions, const K5WColor* colour);
uint32_t* K5WPrim__DrawLine2DUV(uint32_t* p, const K5WVector* positions, const K5WVector* uvs, const K5WColor* colour);
uint32_t* K5WPrim__DrawLine2DColor(uint32_t* p, const K5WVector* positions, const K5WColor* colours);
uint32_t* K5WPrim__DrawLine2DColorUV(uint32_t* p, const K5WVector* positions, const K5WVector* uvs,
                                     const K5WColor* colours);
uint32_t* K5WPrim__DrawPoint2D(uint32_t* p, const K5WVector* position, const K5WColor* colour);
uint32_t* K5WPrim__DrawPoint2DUV(uint32_t* p, const K5WVector* position, const K5WVector* uv, const K5WColor* colour);
// A black rectangle over the whole screen in clear mode (depth only).
uint32_t* K5WPrim__ClearDepth2D(uint32_t* p);

// ---- 3D vertex batches ----

// Vertices first .. first + count - 1, each: UV (2 floats), colour (RGBA8888), normal (3 floats),
// position (3 floats), the parts given. *data receives where they start.
uint32_t* K5WPrim__WriteVertexData(uint32_t* p, uint8_t** data, uint32_t first, uint32_t count,
                                   const K5WVector* positions, const K5WVector* normals, const K5WColor* colours,
                                   const K5WVector* uvs);
// Triangle strips split at break flags (one byte per vertex, or none); with clip each strip goes
// through the near-plane clipper (with the stage camera's blended view-projection).
uint32_t* K5WPrim__DrawStrips3D(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WVector* normals,
                                const K5WColor* colours, const K5WVector* uvs, const uint8_t* flags, uint32_t clip,
                                K5WRenderStage* stage);
uint32_t* K5WPrim__DrawStripsEnvMap(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WColor* colours,
                                    const K5WVector* normals, const uint8_t* flags, uint32_t clip,
                                    K5WRenderStage* stage);
uint32_t* K5WPrim__DrawLineStrips3D(uint32_t* p, uint32_t count, const K5WVector* positions, const K5WVector* normals,
                                    const K5WColor* colours, const K5WVector* uvs, const uint8_t* flags);
uint32_t* K5WPrim__DrawMeshEnvMap(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* normals,
                                  const K5WColor* colours, const K5WVector* positions, const uint8_t* flags);
uint32_t* K5WPrim__DrawMeshEnvMapColor(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* normals,
                                       const K5WColor* colour, const K5WVector* positions, const uint8_t* flags);
uint32_t* K5WPrim__DrawLines(uint32_t* p, const K5WMatrix* matrix, uint32_t count, const K5WVector* uvs,
                             const K5WColor* colours, const K5WVector* positions, const uint8_t* flags);
uint32_t* K5WPrim__DrawLinesColor(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, uint32_t count,
                                  const K5WColor* colour, const K5WVector* positions, const uint8_t* flags);

// ---- raw draws and curved surfaces (no caller in the system) ----

uint32_t* K5WPrim__EmitDraw(uint32_t* p, uint32_t primitive, uint32_t vertexType, uint32_t count, const void* indices,
                            const void* vertices);
uint32_t* K5WPrim__EmitBezier(uint32_t* p, uint32_t vertexType, uint32_t uCount, uint32_t vCount, const void* indices,
                              const void* vertices);
uint32_t* K5WPrim__EmitSpline(uint32_t* p, uint32_t vertexType, uint32_t uCount, uint32_t vCount, uint32_t uEdge,
                              uint32_t vEdge, const void* indices, const void* vertices);
uint32_t* K5WPrim__EmitPatchDivision(uint32_t* p, uint32_t s, uint32_t t);
uint32_t* K5WPrim__EmitPatchFace(uint32_t* p, uint32_t kind);
uint32_t* K5WPrim__DrawSphere(uint32_t* p, const K5WVector* centre, const K5WColor* colour, float radius);

// ---- camera-facing sprites ----

uint32_t* K5WSprite__Begin(uint32_t* p, K5WRenderStage* stage, uint32_t textured);
uint32_t* K5WSprite__SetRows(uint32_t* p, const K5WMatrix* matrix);
uint32_t* K5WSprite__SetCameraRows(uint32_t* p, K5WRenderStage* stage);
uint32_t* K5WSprite__SetCameraRowsScaled(uint32_t* p, K5WRenderStage* stage, float sx, float sy);
// rect: left u, top v, right u, bottom v.
uint32_t* K5WSprite__SetUV(uint32_t* p, const K5WVector* rect);
// position (x, y, z, w): the world translation is (x, y, z) / w; colour or none (white).
uint32_t* K5WSprite__Draw(uint32_t* p, const K5WVector* position, const K5WColor* colour);
uint32_t* K5WSprite__End(uint32_t* p);

// ---- debug shapes (line strips through K5WPrim__DrawLinesColor) ----

uint32_t* K5WDebug__DrawSphere(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, const K5WVector* centre,
                               float radius);
uint32_t* K5WDebug__DrawBox(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* matrix, const K5WVector* centre,
                            const K5WVector* half, const K5WColor* colour);
uint32_t* K5WDebug__DrawMatrixBox(uint32_t* p, K5WRenderStage* stage, const K5WMatrix* box, const K5WMatrix* object,
                                  const K5WColor* colour);

// The strip runs of a batch: calls run(first, count) for each strip of at least minRun vertices.
// Without flags all count vertices form one strip.
template <class Run>
void K5WPrim__SplitStrips(uint32_t count, const uint8_t* flags, uint32_t minRun, Run run) {
  if (!flags) {
    run(0u, count);
    return;
  }
  uint32_t s = 0;
  while (s < count) {
    uint32_t e = s;
    while (e < count && (e - s < minRun || flags[e] == 0)) ++e;
    if (e - s >= minRun) run(s, e - s);
    if (e >= count) break;
    uint32_t k = e;
    while (k < count && flags[k] != 0) ++k;
    s = k - (minRun - 1);
  }
}
