/*
 * Keeps a fixed pool of square ground shadows and draws the visible ones into one render stage.
 * Setters write into the slot's record, and a changed position or colour marks it dirty; the draw
 * pass then rebuilds corners and faded colour just before emitting the strip. One texture and one
 * ground object serve the whole pool, so a rebuild samples whichever ground is set at that moment.
 * Nothing is drawn until a texture id within the table's range has been set.
 */
#include "gxo/gxo3d/Gxo3DShadow.h"

#include <algorithm>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"

namespace {

struct ShadowLayer {
  GXOSHADOW shadows[kGxo3DShadowMax];
  int32_t texture = -1;
  int32_t ground = -1;
};
ShadowLayer gxoShadow;

constexpr uint32_t kDepthWritesOff = 0xE7000001u;
constexpr uint32_t kAlphaAboveZero = 0xDBFF0006u;
constexpr float kCornerReach = 10.0f;  // a corner keeps within this of the centre's height
// Alpha lost per unit of height: a colour alpha of 0.5 drops to 0.35 at 50 units and reaches the
// 0.2 floor at 100.
constexpr float kFadePerUnit = 0.003f;
// The floor also lifts a colour whose own alpha is lower: 0.1 is drawn as 0.2.
constexpr float kLeastAlpha = 0.2f;

// The shadow cell of the texture, handed to the strip writer as the vertices' normals, which it
// projects through an identity texture matrix into texture coordinates.
const K5WVector kCellUV[4] = {
    {0.0f, 0.75f, 0.0f, 0.0f}, {0.125f, 0.75f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.125f, 1.0f, 0.0f, 0.0f}};
const uint8_t kStripFlags[4] = {1, 1, 0, 0};

// Samples the ground five times, at the centre and under each corner. With position x 100 and size
// 8 the corners lie at x 96 and 104.
void Recompute(GXOSHADOW& s) {
  const float centre = Gxo3DGetGroundY(gxoShadow.ground, &s.pos) + s.offset;
  for (int i = 0; i < 2; i++) {
    for (int k = 0; k < 2; k++) {
      const K5WVector at = {s.pos.x + float(i) * s.size - s.size / 2.0f, s.pos.y,
                            s.pos.z + float(k) * s.size - s.size / 2.0f, 1.0f};
      // Limits the stretch at ledges: with centre height 48, a corner that finds 73 is held at 58.
      const float y =
          std::clamp(Gxo3DGetGroundY(gxoShadow.ground, &at) + s.offset, centre - kCornerReach, centre + kCornerReach);
      s.corner[i][k] = {at.x, y, at.z, 1.0f};
    }
  }
  // The order must match kCellUV, where u follows i and v follows k.
  s.strip[0] = s.corner[0][0];
  s.strip[1] = s.corner[1][0];
  s.strip[2] = s.corner[0][1];
  s.strip[3] = s.corner[1][1];
  // the world's y grows downward: a shadow far above the ground fades
  s.drawColour = s.colour;
  // Corner (1, 1), offset included, stands for the ground height here.
  s.drawColour.a = std::max(s.colour.a - (s.strip[3].y - s.pos.y) * kFadePerUnit, kLeastAlpha);
  s.dirty = 0;
}

}  // namespace

void Gxo3DSetShadowPos(int32_t slot, const K5WVector* v) {
  GXOSHADOW& s = gxoShadow.shadows[slot];
  if (v->x == s.pos.x && v->y == s.pos.y && v->z == s.pos.z) return;
  s.pos = {v->x, v->y, v->z, 1.0f};
  s.dirty = 1;
}
void Gxo3DGetShadowPos(int32_t slot, K5WVector* out) { *out = gxoShadow.shadows[slot].pos; }
// drawColour is derived in Recompute, so a new colour needs the rebuild too.
void Gxo3DSetShadowColor(int32_t slot, const K5WColor* c) {
  gxoShadow.shadows[slot].colour = *c;
  gxoShadow.shadows[slot].dirty = 1;
}
void Gxo3DSetShadowSize(int32_t slot, float size) { gxoShadow.shadows[slot].size = size; }
float Gxo3DGetShadowSize(int32_t slot) { return gxoShadow.shadows[slot].size; }
void Gxo3DSetShadowOffset(int32_t slot, float offset) { gxoShadow.shadows[slot].offset = offset; }
void Gxo3DSetShadowDisp(int32_t slot, uint8_t shown) { gxoShadow.shadows[slot].shown = shown; }
uint8_t Gxo3DGetShadowDisp(int32_t slot) { return gxoShadow.shadows[slot].shown; }
void Gxo3DSetShadowTexture(int32_t tex) { gxoShadow.texture = tex; }
// Raises no dirty flag: a shadow keeps the corners taken from the former ground until its position
// or colour changes.
void Gxo3DSetShadowGround(int32_t object) { gxoShadow.ground = object; }
int32_t Gxo3DGetShadowTexture() { return gxoShadow.texture; }
int32_t Gxo3DGetShadowGround() { return gxoShadow.ground; }
// The corners and drawColour in the record date from the last rebuild, not from the last setter
// call.
const GXOSHADOW* Gxo3DGetShadow(int32_t slot) { return &gxoShadow.shadows[slot]; }

void Gxo3DResetShadow(int32_t slot) {
  GXOSHADOW& s = gxoShadow.shadows[slot];
  const K5WVector origin = {0.0f, 0.0f, 0.0f, 1.0f};
  const K5WColor colour = {1.0f, 1.0f, 1.0f, 0.5f};
  Gxo3DSetShadowPos(slot, &origin);
  s.size = 8.0f;
  s.offset = -2.0f;
  // This call leaves the slot dirty even when it already stood at the origin and the position
  // setter returned early.
  Gxo3DSetShadowColor(slot, &colour);
  s.used = 0;
  s.shown = 0;
}

int32_t Gxo3DCreateShadow() {
  for (int32_t i = 0; i < kGxo3DShadowMax; i++) {
    if (gxoShadow.shadows[i].used) continue;
    // The reset clears used and shown, so both are set after it.
    Gxo3DResetShadow(i);
    gxoShadow.shadows[i].used = 1;
    gxoShadow.shadows[i].shown = 1;
    return i;
  }
  return -1;
}

void Gxo3DClearShadows() {
  for (int32_t i = 0; i < kGxo3DShadowMax; i++) Gxo3DResetShadow(i);
  gxoShadow.texture = -1;
}

void GxoInitShadow() {
  Gxo3DClearShadows();
  GxoPrintf("--- GxoInitShadow ---\n");
}

void GxoExitShadow() {
  for (int32_t i = 0; i < kGxo3DShadowMax; i++) Gxo3DResetShadow(i);
  GxoPrintf("--- GxoExitShadow ---\n");
}

void Gxo3DDrawShadows(int32_t stage) {
  if (gxoShadow.texture < 0 || gxoShadow.texture >= kGxoTextureMax) return;
  K5WRenderStage* target;
  K5WPacketEntry* entry;
  uint32_t* chunk = Gxo3DBeginLayerPacket(stage, 1.0f, 0, 0, &target, &entry);
  if (!chunk) return;
  uint32_t* p = chunk;
  *p++ = kDepthWritesOff;
  *p++ = kAlphaAboveZero;
  p = K5WRenderStage__EmitCamera(p, target);
  p = K5WPacket__EmitBlend(p, K5W_BLEND_NORMAL);
  p = K5WPacketEntry__EmitTexture(p, entry, uint32_t(gxoShadow.texture));
  for (GXOSHADOW& s : gxoShadow.shadows) {
    if (!s.used || !s.shown) continue;
    // A hidden shadow is skipped before this test, so it stays dirty and is rebuilt when it is
    // shown again.
    if (s.dirty) Recompute(s);
    p = Gxo3DPacketRoom(target, p, &chunk);
    p = K5WPrim__DrawMeshEnvMapColor(p, K5WMatrix__GetIdentity(), 4, kCellUV, &s.drawColour, s.strip, kStripFlags);
  }
  K5WRenderStage__EndPacket(target, p);
}
