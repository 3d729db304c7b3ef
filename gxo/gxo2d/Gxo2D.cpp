/*
 * Keeps a fixed pool of sprite records in one static table and turns the visible ones into
 * triangles in the engine's packets. The entry calls take a free slot and return its index; the
 * setters then change that slot in place, and Gxo2DDrawSprites picks up whatever the records hold
 * when it runs. A sprite is drawn only when it is used, shown and matches both the stage and the
 * key of the call. Gxo2DStartUp has to run before the first entry, and Gxo2DFrame has to run
 * regularly, because it alone counts down the delay that keeps a recently shown slot from being
 * handed out again.
 */
#include "gxo/gxo2d/Gxo2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"

namespace {

// Packet priority of each draw key.
constexpr float kKeyPriority[6] = {3005.0f, 3004.0f, 3003.0f, 3002.0f, 3001.0f, 3000.0f};

// Parallel arrays indexed by sprite number, plus the results of drawing. The order array is
// scratch space for a single draw call; drawn and drawnCount outlive the call so that
// Gxo2DGetDrawOrder can report it.
struct Layer {
  GXO2DSPRITE sprites[kGxo2DSpriteMax];
  uint8_t used[kGxo2DSpriteMax];
  uint8_t kind[kGxo2DSpriteMax];
  int32_t stage[kGxo2DSpriteMax];
  int32_t countdown[kGxo2DSpriteMax];
  int32_t order[kGxo2DSpriteMax];
  int32_t drawn[7][kGxo2DSpriteMax];  // per stage, the sprites of its last draw call in order
  int32_t drawnCount[7];
};
Layer gxo2d;

// Puts a slot back to its defaults and marks it unused. The two spare words are carried across the
// memset. The countdown is deliberately not part of this: a sprite cleared while on screen stays
// unavailable to Entry until Gxo2DFrame has counted it down.
void Reset(int32_t i) {
  GXO2DSPRITE& s = gxo2d.sprites[i];
  float spare0 = s.spare[0], spare1 = s.spare[1];
  std::memset(&s, 0, sizeof s);
  s.spare[0] = spare0;
  s.spare[1] = spare1;
  s.rot = 1.0f;
  s.tex = -1;
  s.key = 1;
  gxo2d.used[i] = 0;
  gxo2d.kind[i] = 0;
  gxo2d.stage[i] = 1;
}

// Takes the lowest free slot, or prints the given message and returns -1 when there is none. A
// slot is free when it is unused and its countdown has run out. The template is copied whole, so
// its own texture id is replaced by the argument afterwards. The stage is not set here; it stays
// at the 1 left by Reset unless it was changed since.
int32_t Entry(int32_t tex, const GXO2DSPRITE* tmpl, uint8_t kind, const char* full) {
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    if (gxo2d.used[i] || gxo2d.countdown[i] > 0) continue;
    gxo2d.used[i] = 1;
    gxo2d.kind[i] = kind;
    std::memcpy(&gxo2d.sprites[i], tmpl, sizeof(GXO2DSPRITE));
    gxo2d.sprites[i].tex = tex;
    return i;
  }
  GxoPrintf("%s", full);
  return -1;
}

float Saturate(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Writes one sprite as two triangles at p and returns the position after them. Corners are
// numbered top left, top right, bottom left, bottom right. They are laid out around the origin
// first, so the rotation turns about the point (x, y): the middle of the sprite when center is
// set, otherwise its top-left corner.
uint32_t* DrawSprite(uint32_t* p, K5WPacketEntry* entry, const GXO2DSPRITE& s) {
  float cx[4], cy[4];
  if (s.center) {
    float hw = s.w * 0.5f, hh = s.h * 0.5f;
    cx[0] = -hw, cy[0] = -hh, cx[1] = hw, cy[1] = -hh, cx[2] = -hw, cy[2] = hh, cx[3] = hw, cy[3] = hh;
  } else {
    cx[0] = 0, cy[0] = 0, cx[1] = s.w, cy[1] = 0, cx[2] = 0, cy[2] = s.h, cx[3] = s.w, cy[3] = s.h;
  }
  // The angle, wrapped into [-pi, pi].
  float angle = s.rot * 2.0f * float(M_PI);
  // The default of 1.0 turn becomes 0 here, and 0.75 turns becomes minus a quarter turn (about
  // -1.571).
  angle = std::remainder(angle, 2.0f * float(M_PI));
  K5WMatrix identity, rot;
  K5WMatrix__Identity(&identity);
  K5WMatrix__RotateZ(&rot, &identity, angle);
  K5WVector pos[4], uv[4];
  K5WColor col[4];
  const float us[4] = {s.u0, s.u1, s.u0, s.u1}, vs[4] = {s.v0, s.v0, s.v1, s.v1};
  K5WColor c = {Saturate(s.r), Saturate(s.g), Saturate(s.b), Saturate(s.a)};
  for (int k = 0; k < 4; k++) {
    // Rotate first, then add the position; the other order would swing the sprite around the
    // screen origin.
    pos[k] = {cx[k] * rot.m[0][0] + cy[k] * rot.m[1][0] + s.x, cx[k] * rot.m[0][1] + cy[k] * rot.m[1][1] + s.y, 0.0f,
              1.0f};
    uv[k] = {us[k], vs[k], 0.0f, 0.0f};
    col[k] = c;
  }
  // The two triangles share the edge between corners 1 and 2 and wind in opposite directions, so
  // with culling on one half of each sprite would vanish.
  const int tri[2][3] = {{0, 1, 2}, {1, 2, 3}};
  // An id outside the table names no texture slot: such a sprite is drawn untextured, like -1.
  bool textured = s.tex >= 0 && s.tex < 1024;
  // The texture is selected once, ahead of both triangles that use it.
  if (textured) p = K5WPacketEntry__EmitTexture(p, entry, uint32_t(s.tex));
  for (const auto& t : tri) {
    K5WVector tp[3] = {pos[t[0]], pos[t[1]], pos[t[2]]};
    K5WVector tu[3] = {uv[t[0]], uv[t[1]], uv[t[2]]};
    K5WColor tc[3] = {col[t[0]], col[t[1]], col[t[2]]};
    p = textured ? K5WPrim__DrawTriangle2D(p, tp, tu, tc) : K5WPrim__DrawTriangle2DColor(p, tp, tc);
  }
  return p;
}

}  // namespace

// Differs from Gxo2DEntrySpriteList only in the kind stored and the message printed.
int32_t Gxo2DEntrySprite(int32_t tex, const GXO2DSPRITE* tmpl) {
  return Entry(tex, tmpl, 0, "[Gxo2D] error! SpriteList over.\n");
}
int32_t Gxo2DEntrySpriteList(int32_t tex, const GXO2DSPRITE* tmpl) {
  return Entry(tex, tmpl, 1, "[Gxo2D] error! texlist over.\n");
}
void Gxo2DClearSprite(int32_t i) { Reset(i); }
// Looser than the test in Entry: a slot that is still used but hidden counts as free here once its
// countdown is over, while Entry takes it only after it has been cleared.
int32_t Gxo2DIsSpriteFree(int32_t i) {
  bool live = gxo2d.used[i] && gxo2d.sprites[i].disp;
  return !live && gxo2d.countdown[i] <= 0 ? 1 : 0;
}
int32_t Gxo2DCountSprites() {
  int32_t n = 0;
  for (uint8_t u : gxo2d.used) n += u ? 1 : 0;
  return n;
}
// Replaces the record but keeps the slot's current texture id. Key, colour and disp come from the
// new record; used, kind and stage lie outside it and do not change.
void Gxo2DCopyToSprite(int32_t i, const GXO2DSPRITE* record) {
  int32_t tex = gxo2d.sprites[i].tex;
  std::memcpy(&gxo2d.sprites[i], record, sizeof(GXO2DSPRITE));
  gxo2d.sprites[i].tex = tex;
}
void Gxo2DCopyFromSprite(GXO2DSPRITE* out, int32_t i) { std::memcpy(out, &gxo2d.sprites[i], sizeof(GXO2DSPRITE)); }

void Gxo2DSetSpritePos(int32_t i, float x, float y) {
  gxo2d.sprites[i].x = x;
  gxo2d.sprites[i].y = y;
}
void Gxo2DSetSpriteX(int32_t i, float x) { gxo2d.sprites[i].x = x; }
void Gxo2DSetSpriteY(int32_t i, float y) { gxo2d.sprites[i].y = y; }
float Gxo2DGetSpriteX(int32_t i) { return gxo2d.sprites[i].x; }
float Gxo2DGetSpriteY(int32_t i) { return gxo2d.sprites[i].y; }
void Gxo2DSetSpritePrio(int32_t i, float prio) { gxo2d.sprites[i].prio = prio; }
float Gxo2DGetSpritePrio(int32_t i) { return gxo2d.sprites[i].prio; }
void Gxo2DSetSpriteSize(int32_t i, float w, float h) {
  gxo2d.sprites[i].w = w;
  gxo2d.sprites[i].h = h;
}
void Gxo2DSetSpriteW(int32_t i, float w) { gxo2d.sprites[i].w = w; }
void Gxo2DSetSpriteH(int32_t i, float h) { gxo2d.sprites[i].h = h; }
float Gxo2DGetSpriteW(int32_t i) { return gxo2d.sprites[i].w; }
float Gxo2DGetSpriteH(int32_t i) { return gxo2d.sprites[i].h; }
void Gxo2DSetSpriteRot(int32_t i, float turns) { gxo2d.sprites[i].rot = turns; }
float Gxo2DGetSpriteRot(int32_t i) { return gxo2d.sprites[i].rot; }
void Gxo2DSetSpriteUV(int32_t i, float u0, float v0, float u1, float v1) {
  GXO2DSPRITE& s = gxo2d.sprites[i];
  s.u0 = u0, s.v0 = v0, s.u1 = u1, s.v1 = v1;
}
void Gxo2DSetSpriteUV0(int32_t i, float u0, float v0) {
  gxo2d.sprites[i].u0 = u0;
  gxo2d.sprites[i].v0 = v0;
}
void Gxo2DSetSpriteUV1(int32_t i, float u1, float v1) {
  gxo2d.sprites[i].u1 = u1;
  gxo2d.sprites[i].v1 = v1;
}
void Gxo2DSetSpriteU(int32_t i, float u0, float u1) {
  gxo2d.sprites[i].u0 = u0;
  gxo2d.sprites[i].u1 = u1;
}
void Gxo2DSetSpriteV(int32_t i, float v0, float v1) {
  gxo2d.sprites[i].v0 = v0;
  gxo2d.sprites[i].v1 = v1;
}
void Gxo2DSetSpriteU0(int32_t i, float u0) { gxo2d.sprites[i].u0 = u0; }
void Gxo2DSetSpriteU1(int32_t i, float u1) { gxo2d.sprites[i].u1 = u1; }
void Gxo2DSetSpriteV0(int32_t i, float v0) { gxo2d.sprites[i].v0 = v0; }
void Gxo2DSetSpriteV1(int32_t i, float v1) { gxo2d.sprites[i].v1 = v1; }
float Gxo2DGetSpriteU0(int32_t i) { return gxo2d.sprites[i].u0; }
float Gxo2DGetSpriteV0(int32_t i) { return gxo2d.sprites[i].v0; }
float Gxo2DGetSpriteU1(int32_t i) { return gxo2d.sprites[i].u1; }
float Gxo2DGetSpriteV1(int32_t i) { return gxo2d.sprites[i].v1; }
void Gxo2DSetSpriteRGB(int32_t i, float r, float g, float b) {
  GXO2DSPRITE& s = gxo2d.sprites[i];
  s.r = r, s.g = g, s.b = b;
}
void Gxo2DSetSpriteAlpha(int32_t i, float a) { gxo2d.sprites[i].a = a; }
// Maps x, y, z, w to r, g, b, a. Values outside 0 to 1 are stored as given and clamped only when
// drawn.
void Gxo2DSetSpriteColor(int32_t i, const K5WVector* rgba) {
  GXO2DSPRITE& s = gxo2d.sprites[i];
  s.r = rgba->x, s.g = rgba->y, s.b = rgba->z, s.a = rgba->w;
}
float Gxo2DGetSpriteAlpha(int32_t i) { return gxo2d.sprites[i].a; }
void Gxo2DGetSpriteColor(int32_t i, K5WVector* out) {
  const GXO2DSPRITE& s = gxo2d.sprites[i];
  *out = {s.r, s.g, s.b, s.a};
}
void Gxo2DSetSpriteTex(int32_t i, int32_t tex) { gxo2d.sprites[i].tex = tex; }
int32_t Gxo2DGetSpriteTex(int32_t i) { return gxo2d.sprites[i].tex; }
void Gxo2DSetSpriteKey(int32_t i, int32_t key) { gxo2d.sprites[i].key = key; }
int32_t Gxo2DGetSpriteKey(int32_t i) { return gxo2d.sprites[i].key; }
void Gxo2DSetSpriteDisp(int32_t i, uint8_t disp) { gxo2d.sprites[i].disp = disp; }
uint8_t Gxo2DGetSpriteDisp(int32_t i) { return gxo2d.sprites[i].disp; }
void Gxo2DSetSpriteCenter(int32_t i, uint8_t center) { gxo2d.sprites[i].center = center; }
uint8_t Gxo2DGetSpriteCenter(int32_t i) { return gxo2d.sprites[i].center; }
void Gxo2DSetSpriteKind(int32_t i, uint8_t kind) { gxo2d.kind[i] = kind; }
uint8_t Gxo2DGetSpriteKind(int32_t i) { return gxo2d.kind[i]; }
void Gxo2DSetSpriteStage(int32_t i, int32_t stage) { gxo2d.stage[i] = stage; }

// A negative id from the loader is returned unchanged, and no filter is set for it.
int32_t GxoEntry2DTexture(const char* key, const char* path, int32_t type, int32_t section) {
  int32_t id = Gxo3DLoadTexture(key, path, type, section);
  if (id >= 0) {
    Gxo3DSetTextureMinFilter(id, 0);
    Gxo3DSetTextureMagFilter(id, 0);
  }
  return id;
}

int32_t Gxo2DEntryMemTexture(const char* key, void* data, uint32_t size, int32_t type, int32_t section) {
  GxoPrintf("[Gxo2D] Entry Mem Tex : %s\n", key);
  int32_t id = Gxo3DEntryMemTexture(key, data, size, type, section);
  if (id >= 0) {
    Gxo3DSetTextureMinFilter(id, 0);
    Gxo3DSetTextureMagFilter(id, 0);
  }
  return id;
}

// Also zeroes the countdowns, which Reset leaves alone, so every slot can be taken at once.
void Gxo2DStartUp() {
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    Reset(i);
    gxo2d.countdown[i] = 0;
  }
}

void Gxo2DInit() {}

// Holds the countdown at 2 while a sprite is used and shown. After it is hidden or cleared, the
// next call makes it 1 and the one after that 0; only then can Entry reuse the slot, provided it
// has been cleared.
void Gxo2DFrame() {
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    if (gxo2d.used[i] && gxo2d.sprites[i].disp)
      gxo2d.countdown[i] = 2;
    else if (gxo2d.countdown[i] > 0)
      gxo2d.countdown[i]--;
  }
}

// Countdowns keep their values, so slots shown just before this become available only after
// further Gxo2DFrame calls.
void Gxo2DExit() {
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) Reset(i);
}

void Gxo2DShutDown() {}
void Gxo2DDrawHook() {}

// Draws the sprites of one stage and one key as a packet entry of its own. The stage lookup also
// rejects numbers outside the table, which keeps s a valid index for drawnCount and drawn. A later
// call for the same stage replaces the recorded order.
void Gxo2DDrawSprites(int32_t s, int32_t k) {
  K5WRenderStage* stage = Gxo3DGetStage(s);
  if (!stage || k < 0 || k > 5) return;
  gxo2d.drawnCount[s] = 0;
  // Higher keys get lower priorities: key 0 maps to 3005 and key 5 to 3000.
  K5WPacketKey key = {kKeyPriority[k], Gxo3DAllTextureIds(), 1024, 0, 0, 0};
  K5WPacketEntry* entry = K5WRenderStage__CreatePacketEntry(stage, &key);
  if (!entry) return;
  K5WRenderStage__SetPacketEntry(stage, entry);
  uint32_t* chunk = K5WRenderStage__BeginPacket(stage, 0.0f);
  uint32_t* p = K5WPacket__EmitBlend(chunk, K5W_BLEND_NORMAL);
  *p++ = 0x1D000000;  // back-face culling off

  // Keys of 0 or above first, then the negative ones, each ascending by the key truncated toward
  // zero; sprites of equal truncated keys keep their index order. Only the sprites this call draws
  // are sorted: a stable sort keeps their order among themselves whatever else lies between them.
  int32_t n = 0;
  // Sprites 0 to 3 with prio 2.7, -1.5, 0.3 and 2.1 come out as 2, 0, 3, 1: 0.3 truncates to 0,
  // 2.7 and 2.1 both to 2, and the negative one waits for the second pass. The sign is tested
  // before truncation, so -0.5 also belongs to the second pass.
  for (int pass = 0; pass < 2; pass++) {
    int32_t first = n;
    for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
      const GXO2DSPRITE& sp = gxo2d.sprites[i];
      if (sp.key != k || !gxo2d.used[i] || !sp.disp || gxo2d.stage[i] != s) continue;
      if ((sp.prio >= 0.0f) == (pass == 0)) gxo2d.order[n++] = i;
    }
    std::stable_sort(gxo2d.order + first, gxo2d.order + n, [](int32_t a, int32_t b) {
      return int32_t(gxo2d.sprites[a].prio) < int32_t(gxo2d.sprites[b].prio);
    });
  }
  for (int32_t j = 0; j < n; j++) {
    int32_t i = gxo2d.order[j];
    const GXO2DSPRITE& sp = gxo2d.sprites[i];
    // Asked between whole sprites, since it may close the chunk and move both p and chunk to a new
    // one.
    p = Gxo3DPacketRoom(stage, p, &chunk);
    p = DrawSprite(p, entry, sp);
    gxo2d.drawn[s][gxo2d.drawnCount[s]++] = i;
  }
  K5WRenderStage__EndPacket(stage, p);
}

// Copies at most max indices and returns how many were copied; a stage outside 0 to 6 gives 0.
int32_t Gxo2DGetDrawOrder(int32_t stage, int32_t* out, int32_t max) {
  if (stage < 0 || stage >= 7) return 0;
  int32_t n = std::min(max, gxo2d.drawnCount[stage]);
  std::memcpy(out, gxo2d.drawn[stage], sizeof(int32_t) * size_t(n));
  return n;
}

// Positive halves round up: 2.4 gives 2 and 2.5 gives 3, while -2.7 gives -2.
int32_t GxoRoundFloat(float f) {
  // The fraction of a negative number is negative, so it is only truncated.
  int32_t i = int32_t(f);
  return f - float(i) >= 0.5f ? i + 1 : i;
}
