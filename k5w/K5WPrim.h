// Immediate writers: render-state blocks, 2D primitives, 3D vertex batches, camera-facing sprites
// and debug shapes, written straight into a chunk the caller opened. Each takes the write position
// and returns the position after what it wrote; vertex data goes inline and is jumped over.
#pragma once

#include <cstdint>

// The frame's opening state: normal alpha blending, alpha test (greater than 0), depth test (greater
// or equal), stencil, culling, fog, colour test, logic op and texturing off, scissor to the screen.
uint32_t* K5WContext__EmitInitialState(uint32_t* position);
// Blend presets: 0 writes nothing; 1 keep, 2 replace, 17 add, 18 reverse subtract, 32 by destination
// alpha, 33 add by destination alpha, 34 reverse subtract by destination alpha, any other normal.
uint32_t* K5WPacket__EmitBlend(uint32_t* position, uint32_t preset);
