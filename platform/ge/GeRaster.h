// The software rasteriser behind the display-list executor.
//
// It draws what a draw command (PRIM) asks for with the engine state the list has set: the vertices
// are read in their vertex type, transformed (world, view, projection, viewport and screen offset; or
// taken as screen pixels in through mode), lit, fogged, clipped to the near plane and the scissor and
// filled as triangles, strips, fans, lines, points or sprites into the frame buffer in console memory,
// with texturing, the alpha, colour, stencil and depth tests, blending and the write masks.
//
// The state is the graphics engine's register file: the argument of the last word of every command,
// plus what travels in several words (matrices, bones, morph weights) and the palette memory that a
// CLUT load fills. GeRasterApplyWord keeps such a record from a stream of command words; the executor
// calls it for every state word it decodes and GeRasterDraw for every PRIM.
//
// Choices where the engine's design leaves the hardware's behaviour open (docs/ARCHITECTURE.md):
// pixel centres at (x + 0.5, y + 0.5) with the top-left fill rule; through-mode primitives (the 2D
// and font layers) take part in neither the depth test nor the depth buffer, except in clear mode,
// since they carry no usable depth and are ordered by drawing order alone; transformed pixels whose
// depth lies outside the minimum/maximum depth range are dropped; texture function 0 is modulate.
#pragma once

#include <cstdint>

struct GeRasterState {
  uint32_t reg[256];         // argument (bits 0-23) of the last word of each command
  float world[12];           // rows 0-3, columns 0-2 (points are row vectors: p x M)
  float view[12];
  float proj[16];            // rows 0-3, columns 0-3
  float tgen[12];            // texture-generation matrix
  float bone[8][12];
  float morph[8];            // morph weights
  uint32_t matrixIndex[5];   // next element of world, view, projection, texture and bone uploads
  uint32_t vertexAddress;    // full addresses, as BASE and VADDR / IADDR made them
  uint32_t indexAddress;
  uint8_t clut[1024];        // palette memory, as the last CLUT loads filled it
};

// The power-on state: every register 0, identity matrices, morph weight 0 = 1.
void GeRasterStateReset(GeRasterState* s);

// Applies one state word to the record. `base` is the argument of the last BASE word (for VADDR and
// IADDR). Matrix uploads advance their element index; CLUT_LOAD copies the palette from memory (a
// palette outside console memory is refused: false). Draw and flow words (PRIM, JUMP, CALL, ...)
// change nothing here but their register.
bool GeRasterApplyWord(GeRasterState* s, uint32_t word, uint32_t base);

enum GeRasterResult : int {
  GE_RASTER_OK = 0,
  GE_RASTER_BAD_VERTEX_TYPE = 1,    // no position, or an unused colour or index format
  GE_RASTER_BAD_VERTICES = 2,       // vertex or index data outside console memory
  GE_RASTER_BAD_TEXTURE = 3,        // a texture level or its size outside console memory
  GE_RASTER_BAD_FRAME_BUFFER = 4,   // colour or depth buffer outside console memory
  GE_RASTER_BAD_PRIMITIVE = 5,      // primitive type 7
};
// A readable name of a result.
const char* GeRasterResultName(int result);

// Draws `count` vertices as primitive type `primitive` (GE_PRIM_*). Returns GE_RASTER_OK, or an error
// after which nothing was drawn. *consumed (may be null) gets the bytes of vertex data (or of index
// data for an indexed draw) that the draw read, by which the graphics engine advances the address.
int GeRasterDraw(const GeRasterState& s, uint32_t primitive, uint32_t count, uint32_t* consumed = nullptr);

// Counters of what the rasteriser did since the last reset (for tests and benchmarks).
struct GeRasterStats {
  uint64_t draws;
  uint64_t triangles;
  uint64_t pixels;  // pixels that passed every test and were written
};
void GeRasterResetStats();
GeRasterStats GeRasterGetStats();
