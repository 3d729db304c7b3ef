// 3D sprites: 256 textured quads placed in the scene, optionally facing the camera and optionally lit
// by the scene's lights, drawn into render stage 1 of every frame that draws the 3D scene. A slot is
// handed out again only two frames after it was last used and shown, so a list the graphics engine
// may still be drawing never refers to a record given to someone else. Slots are not checked: callers
// pass the slots that Gxo3DEntrySprite returned.
#pragma once

#include <cstdint>

#include "k5w/K5WLight.h"
#include "k5w/K5WMath.h"

constexpr int kGxo3DSpriteMax = 256;

struct GXO3DSPRITE {
  uint8_t used;
  uint8_t dirty;  // the world matrix must be rebuilt
  uint8_t shown;
  uint8_t billboard;  // the quad faces the camera
  uint8_t lit;        // the colour is recomputed from the scene lights at every draw
  int32_t blend;      // the engine's blend preset
  K5WVector pos, rot, scale;
  K5WMatrix world;
  K5WColor colour;
  int32_t tex;   // GxoTexID
  K5WVector uv;  // texture rectangle: left u, top v, right u, bottom v (0 to 1 across the texture)
  int32_t countdown;
};

// A free slot (not used, countdown over), reset, used, shown and lit with blend preset 16; -1 none.
int32_t Gxo3DEntrySprite();
// Resets the record; the blend preset and the countdown stay.
void Gxo3DResetSprite(int32_t slot);
int32_t Gxo3DIsSpriteFree(int32_t slot);
void Gxo3DSetSpriteDisp(int32_t slot, uint8_t shown);
uint8_t Gxo3DGetSpriteDisp(int32_t slot);
void Gxo3DSetSpriteLight(int32_t slot, uint8_t lit);
uint8_t Gxo3DGetSpriteLight(int32_t slot);
void Gxo3DSetSpriteBillboard(int32_t slot, uint8_t billboard);
void Gxo3DSetSpriteBlend(int32_t slot, int32_t preset);
void Gxo3DSetSpritePos(int32_t slot, const K5WVector* v);
void Gxo3DGetSpritePos(int32_t slot, K5WVector* out);
// Each angle is wrapped into [-pi, pi].
void Gxo3DSetSpriteRot(int32_t slot, const K5WVector* v);
void Gxo3DGetSpriteRot(int32_t slot, K5WVector* out);
void Gxo3DSetSpriteScale(int32_t slot, const K5WVector* v);
void Gxo3DGetSpriteScale(int32_t slot, K5WVector* out);
// A lit sprite's red, green and blue are overwritten at every draw.
void Gxo3DSetSpriteColor(int32_t slot, const K5WColor* c);
void Gxo3DGetSpriteColor(int32_t slot, K5WColor* out);
void Gxo3DSetSpriteTexture(int32_t slot, int32_t tex, const K5WVector* rect);
void Gxo3DSetSpriteUV(int32_t slot, const K5WVector* rect);
int32_t Gxo3DGetSpriteTexture(int32_t slot, K5WVector* rect);
const GXO3DSPRITE* Gxo3DGetSprite(int32_t slot);

// Layer hooks: start-up (every slot reset, countdowns 0), every frame (countdowns), drawing into a
// stage with the light set whose ambient and directional colours light the lit sprites, mode exit
// (every slot reset, countdowns kept).
void Gxo3DClearSprites();
void Gxo3DTickSprites();
void Gxo3DDrawSprites(int32_t stage, const K5WLightSetDesc* lights);
void Gxo3DResetSprites();
