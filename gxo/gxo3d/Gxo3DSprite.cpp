/*
 * Keeps a fixed pool of sprite records and turns the visible ones into draw commands. A caller
 * takes a slot, changes it through the setters, and the draw pass rebuilds the world matrix of
 * slots marked dirty before sending them. The per-frame tick runs a countdown that holds a slot
 * back after it was last seen visible, so the tick must run every frame for slots to become
 * available again. Colour, blend and texture are sent at each draw and need no dirty flag.
 */
#include "gxo/gxo3d/Gxo3DSprite.h"

#include <cstring>

#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"

namespace {

GXO3DSPRITE gxoSprites[kGxo3DSpriteMax];

constexpr uint32_t kDepthWritesOff = 0xE7000001u;
constexpr uint32_t kAlphaAboveZero = 0xDBFF0006u;

}  // namespace

void Gxo3DResetSprite(int32_t slot) {
  GXO3DSPRITE& s = gxoSprites[slot];
  // Both values are carried across the memset; losing the countdown would let a recently drawn
  // slot be handed out too early.
  const int32_t blend = s.blend, countdown = s.countdown;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.blend = blend;
  s.countdown = countdown;
  s.pos = {0.0f, 0.0f, 0.0f, 1.0f};
  s.rot = {0.0f, 0.0f, 0.0f, 1.0f};
  s.scale = {1.0f, 1.0f, 1.0f, 1.0f};
  s.colour = {1.0f, 1.0f, 1.0f, 1.0f};
  s.uv = {0.0f, 0.0f, 1.0f, 1.0f};
  // Identity agrees with the position, rotation and scale set above, so dirty can stay 0.
  K5WMatrix__Identity(&s.world);
}

// The texture id is 0 after the reset, and the draw pass takes that as a real id, so a new sprite
// needs Gxo3DSetSpriteTexture.
int32_t Gxo3DEntrySprite() {
  for (int32_t i = 0; i < kGxo3DSpriteMax; i++) {
    GXO3DSPRITE& s = gxoSprites[i];
    if (s.used || s.countdown > 0) continue;
    Gxo3DResetSprite(i);
    s.used = 1;
    s.shown = 1;
    s.lit = 1;
    s.dirty = 1;
    s.blend = K5W_BLEND_NORMAL;
    return i;
  }
  return -1;
}

// Answers for visibility, not ownership: a hidden slot whose countdown is over counts as free
// here, while Gxo3DEntrySprite still passes it over as long as used is set.
int32_t Gxo3DIsSpriteFree(int32_t slot) {
  const GXO3DSPRITE& s = gxoSprites[slot];
  return !(s.used && s.shown) && s.countdown <= 0;
}

void Gxo3DSetSpriteDisp(int32_t slot, uint8_t shown) { gxoSprites[slot].shown = shown; }
uint8_t Gxo3DGetSpriteDisp(int32_t slot) { return gxoSprites[slot].shown; }
void Gxo3DSetSpriteLight(int32_t slot, uint8_t lit) { gxoSprites[slot].lit = lit; }
uint8_t Gxo3DGetSpriteLight(int32_t slot) { return gxoSprites[slot].lit; }
void Gxo3DSetSpriteBillboard(int32_t slot, uint8_t billboard) {
  gxoSprites[slot].billboard = billboard;
  gxoSprites[slot].dirty = 1;
}
void Gxo3DSetSpriteBlend(int32_t slot, int32_t preset) { gxoSprites[slot].blend = preset; }

void Gxo3DSetSpritePos(int32_t slot, const K5WVector* v) {
  gxoSprites[slot].pos = {v->x, v->y, v->z, 1.0f};
  gxoSprites[slot].dirty = 1;
}
void Gxo3DGetSpritePos(int32_t slot, K5WVector* out) { *out = gxoSprites[slot].pos; }

void Gxo3DSetSpriteRot(int32_t slot, const K5WVector* v) {
  gxoSprites[slot].rot = {GxoWrapAngle(v->x), GxoWrapAngle(v->y), GxoWrapAngle(v->z), 1.0f};
  gxoSprites[slot].dirty = 1;
}
void Gxo3DGetSpriteRot(int32_t slot, K5WVector* out) { *out = gxoSprites[slot].rot; }

void Gxo3DSetSpriteScale(int32_t slot, const K5WVector* v) {
  gxoSprites[slot].scale = {v->x, v->y, v->z, 1.0f};
  gxoSprites[slot].dirty = 1;
}
void Gxo3DGetSpriteScale(int32_t slot, K5WVector* out) { *out = gxoSprites[slot].scale; }

void Gxo3DSetSpriteColor(int32_t slot, const K5WColor* c) { gxoSprites[slot].colour = *c; }
void Gxo3DGetSpriteColor(int32_t slot, K5WColor* out) { *out = gxoSprites[slot].colour; }

void Gxo3DSetSpriteTexture(int32_t slot, int32_t tex, const K5WVector* rect) {
  gxoSprites[slot].tex = tex;
  gxoSprites[slot].uv = *rect;
}
void Gxo3DSetSpriteUV(int32_t slot, const K5WVector* rect) { gxoSprites[slot].uv = *rect; }
int32_t Gxo3DGetSpriteTexture(int32_t slot, K5WVector* rect) {
  *rect = gxoSprites[slot].uv;
  return gxoSprites[slot].tex;
}
const GXO3DSPRITE* Gxo3DGetSprite(int32_t slot) { return &gxoSprites[slot]; }

void Gxo3DClearSprites() {
  for (int32_t i = 0; i < kGxo3DSpriteMax; i++) {
    Gxo3DResetSprite(i);
    // Without a countdown every slot can be taken at once.
    gxoSprites[i].countdown = 0;
  }
}

void Gxo3DResetSprites() {
  for (int32_t i = 0; i < kGxo3DSpriteMax; i++) Gxo3DResetSprite(i);
}

// A visible slot is held at 2. Once it is hidden or reset, the next tick gives 1 and the one after
// gives 0, and only then can the slot be taken.
void Gxo3DTickSprites() {
  for (GXO3DSPRITE& s : gxoSprites) {
    if (s.used && s.shown) {
      s.countdown = 2;
    } else if (s.countdown > 0) {
      s.countdown--;
    }
  }
}

void Gxo3DDrawSprites(int32_t stage, const K5WLightSetDesc* lights) {
  K5WRenderStage* target;
  K5WPacketEntry* entry;
  uint32_t* chunk = Gxo3DBeginLayerPacket(stage, 1.0f, 1, 2, &target, &entry);
  if (!chunk) return;
  uint32_t* p = chunk;
  *p++ = kDepthWritesOff;
  *p++ = kAlphaAboveZero;
  p = K5WSprite__Begin(p, target, 1);

  // what lights a lit sprite: the ambient colour and every directional light, whatever its direction
  K5WColor light = lights ? lights->ambient : K5WColor{0.0f, 0.0f, 0.0f, 0.0f};
  // Without a light set the loop is skipped and lit sprites come out black. The sum is not clamped
  // here: ambient 0.3 plus two lights of 0.4 gives 1.1.
  for (uint32_t i = 0; lights && i < lights->directionalCount; i++) {
    light.r += lights->directional[i].colour.r;
    light.g += lights->directional[i].colour.g;
    light.b += lights->directional[i].colour.b;
  }
  for (GXO3DSPRITE& s : gxoSprites) {
    if (!s.used || !s.shown) continue;
    p = Gxo3DPacketRoom(target, p, &chunk);
    p = K5WPacket__EmitBlend(p, uint32_t(s.blend));
    // A negative id sends no texture command, leaving whatever texture the packet selected before.
    if (s.tex >= 0) p = K5WPacketEntry__EmitTexture(p, entry, uint32_t(s.tex));
    p = K5WSprite__SetUV(p, &s.uv);
    if (s.dirty) {
      // Each call takes the result of the one before as its input, so the order of rotation,
      // translation and scale matters.
      K5WMatrix__Identity(&s.world);
      K5WMatrix__RotateXYZ(&s.world, &s.world, &s.rot);
      K5WMatrix__Translate(&s.world, &s.world, &s.pos);
      K5WMatrix__Scale(&s.world, &s.world, &s.scale);
      s.dirty = 0;
    }
    p = K5WSprite__SetRows(p, &s.world);
    // Only scale x and y are passed on for a billboard; its rotation and scale z are not.
    if (s.billboard) p = K5WSprite__SetCameraRowsScaled(p, target, s.scale.x, s.scale.y);
    if (s.lit) {
      // Written into the record itself, so a sprite whose light is later switched off keeps the
      // last lit colour. Alpha stays the caller's.
      s.colour.r = light.r;
      s.colour.g = light.g;
      s.colour.b = light.b;
    }
    p = K5WSprite__Draw(p, &s.pos, &s.colour);
  }
  p = K5WSprite__End(p);
  K5WRenderStage__EndPacket(target, p);
}
