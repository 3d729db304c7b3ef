// Debug aids of the 3D layer: queues of debug primitives (boxes, spheres, lines) drawn once into
// render stage 3 by the next frame that draws the 3D scene, and the debug overlay of four pages (pad,
// camera, characters, objects) driven from the second pad slot and printed through the debug print,
// which prints nothing in the shipped programs.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kGxoDebugBoxMax = 256;
constexpr int kGxoDebugSphereMax = 64;
constexpr int kGxoDebugLineMax = 64;

struct GXOBOX {
  uint8_t queued;
  K5WVector position, rotation, size;
  K5WColor colour;
};
struct GXOSPHERE {
  uint8_t queued;
  K5WVector centre;
  float radius;
};
struct GXOLINE {
  uint8_t queued;
  K5WVector start, end;
  K5WColor colour;
};

// Each takes the first entry not queued; when every entry is queued entry 0 is overwritten.
void Gxo3DEntryBox(const K5WVector* position, const K5WVector* rotation, const K5WVector* size, const K5WColor* colour);
void Gxo3DEntrySphere(const K5WVector* centre, float radius);
void Gxo3DEntryLine(const K5WVector* start, const K5WVector* end, const K5WColor* colour);
int32_t Gxo3DCountDebugPrims();  // entries queued (tests)
// Draws every queued entry into stage 3 and forgets it.
void Gxo3DDrawDebugPrims();

// The overlay state: shown, page 0-3, selected object, detail (transforms instead of motion values).
struct GXODEBUGDISP {
  uint8_t shown;
  int32_t page;
  int32_t object;
  uint8_t detail;
};
void Gxo3DDebugDispReset();
void Gxo3DDebugDisp();
const GXODEBUGDISP* Gxo3DGetDebugDisp();
