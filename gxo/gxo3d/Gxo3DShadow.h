// Ground shadows: 32 square decals whose four corners follow the height of one ground object's
// collision, drawn into render stage 1 with one shadow texture (the cell u 0-0.125, v 0.75-1 of it).
// Corners are recomputed on the first draw after the position or the colour changed. Slots are not
// checked: callers pass the slots that Gxo3DCreateShadow returned.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kGxo3DShadowMax = 32;

struct GXOSHADOW {
  uint8_t used;
  uint8_t reserved;
  uint8_t shown;
  uint8_t dirty;  // the corners must be recomputed
  K5WVector pos;
  float size;  // edge of the square
  K5WColor colour;
  K5WColor drawColour;     // the colour, its alpha faded by the height above the ground
  float offset;            // added to the ground height of every corner
  K5WVector corner[2][2];  // (x, ground y, z, 1) of corner (i, k)
  K5WVector strip[4];      // the corners in strip order (0, 0), (1, 0), (0, 1), (1, 1)
};

// The first slot not in use, reset, used and shown; -1 none.
int32_t Gxo3DCreateShadow();
void Gxo3DResetShadow(int32_t slot);
// Does nothing when x, y and z are the stored ones; else stores them and marks the corners dirty.
void Gxo3DSetShadowPos(int32_t slot, const K5WVector* v);
void Gxo3DGetShadowPos(int32_t slot, K5WVector* out);
void Gxo3DSetShadowColor(int32_t slot, const K5WColor* c);
// Size and height offset show when the position or the colour next changes.
void Gxo3DSetShadowSize(int32_t slot, float size);
float Gxo3DGetShadowSize(int32_t slot);
void Gxo3DSetShadowOffset(int32_t slot, float offset);
void Gxo3DSetShadowDisp(int32_t slot, uint8_t shown);
uint8_t Gxo3DGetShadowDisp(int32_t slot);
// The texture of every shadow (-1 none: nothing is drawn) and the object whose collision is the ground.
void Gxo3DSetShadowTexture(int32_t tex);
void Gxo3DSetShadowGround(int32_t object);
int32_t Gxo3DGetShadowTexture();
int32_t Gxo3DGetShadowGround();
const GXOSHADOW* Gxo3DGetShadow(int32_t slot);
// Every slot reset and no texture.
void Gxo3DClearShadows();

// Layer hooks: mode entry (cleared), mode exit (every slot reset, the texture kept), drawing.
void GxoInitShadow();
void GxoExitShadow();
void Gxo3DDrawShadows(int32_t stage);
