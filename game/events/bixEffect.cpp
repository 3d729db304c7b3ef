// The field effect machinery: start tokens, the particle pool, the model effects, the footprints, the
// foot-step effect, the random numbers and the effect tester.
#include "game/events/bixEffect.h"

#include <cmath>
#include <cstdlib>

#include "game/events/bixItemAnim.h"
#include "game/field/qujField.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/state/qujGrid.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"

// clang-format off
const K5WVector bixEffectCells[BIX_CELL_COUNT] = {
    // puff: row 0 columns 0-7, row 1 columns 0-6
    {0.0f, 0.0f, 0.125f, 0.25f}, {0.125f, 0.0f, 0.25f, 0.25f}, {0.25f, 0.0f, 0.375f, 0.25f},
    {0.375f, 0.0f, 0.5f, 0.25f}, {0.5f, 0.0f, 0.625f, 0.25f}, {0.625f, 0.0f, 0.75f, 0.25f},
    {0.75f, 0.0f, 0.875f, 0.25f}, {0.875f, 0.0f, 1.0f, 0.25f},
    {0.0f, 0.25f, 0.125f, 0.5f}, {0.125f, 0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.375f, 0.5f},
    {0.375f, 0.25f, 0.5f, 0.5f}, {0.5f, 0.25f, 0.625f, 0.5f}, {0.625f, 0.25f, 0.75f, 0.5f},
    {0.75f, 0.25f, 0.875f, 0.5f},
    // burst
    {0.125f, 0.0f, 0.25f, 0.25f}, {0.25f, 0.0f, 0.375f, 0.25f}, {0.375f, 0.0f, 0.5f, 0.25f},
    // spark
    {0.0f, 0.5f, 0.125f, 0.75f}, {0.125f, 0.5f, 0.25f, 0.75f}, {0.25f, 0.5f, 0.375f, 0.75f},
    {0.375f, 0.5f, 0.5f, 0.75f},
    // flash
    {0.5f, 0.5f, 0.625f, 0.75f}, {0.625f, 0.5f, 0.75f, 0.75f}, {0.75f, 0.5f, 0.875f, 0.75f},
    // ring
    {0.75f, 0.5f, 0.875f, 0.75f},
    // twinkle
    {0.125f, 0.75f, 0.1875f, 0.875f}, {0.1875f, 0.75f, 0.25f, 0.875f}, {0.25f, 0.75f, 0.3125f, 0.875f},
    // glitter
    {0.125f, 0.875f, 0.1875f, 1.0f}, {0.1875f, 0.875f, 0.25f, 1.0f}, {0.25f, 0.875f, 0.3125f, 1.0f},
    {0.3125f, 0.875f, 0.375f, 1.0f},
    // star
    {0.3125f, 0.875f, 0.375f, 1.0f},
    // drop
    {0.625f, 0.75f, 0.75f, 1.0f},
    // spin strip forward, then backward
    {0.40625f, 0.75f, 0.4375f, 0.8125f}, {0.4375f, 0.75f, 0.46875f, 0.8125f},
    {0.46875f, 0.75f, 0.5f, 0.8125f}, {0.5f, 0.75f, 0.53125f, 0.8125f},
    {0.53125f, 0.75f, 0.5625f, 0.8125f}, {0.5625f, 0.75f, 0.59375f, 0.8125f},
    {0.59375f, 0.75f, 0.625f, 0.8125f}, {0.625f, 0.75f, 0.65625f, 0.8125f},
    {0.625f, 0.75f, 0.65625f, 0.8125f}, {0.59375f, 0.75f, 0.625f, 0.8125f},
    {0.5625f, 0.75f, 0.59375f, 0.8125f}, {0.53125f, 0.75f, 0.5625f, 0.8125f},
    {0.5f, 0.75f, 0.53125f, 0.8125f}, {0.46875f, 0.75f, 0.5f, 0.8125f},
    {0.4375f, 0.75f, 0.46875f, 0.8125f}, {0.40625f, 0.75f, 0.4375f, 0.8125f},
    // hair strips
    {0.0f, 0.0f, 0.25f, 1.0f}, {0.25f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.75f, 1.0f}, {0.75f, 0.0f, 1.0f, 1.0f},
    // whole
    {0.0f, 0.0f, 1.0f, 1.0f},
};
// clang-format on

namespace {

constexpr int32_t kTexType = GXO_MEM_SECTION, kTexSection = 11;
constexpr const char* kTextures[BIX_TEX_COUNT][2] = {
    {"effect", "disc0:/PSP_GAME/USRDIR/data/2deffect/effect.gim"},
    {"hair", "disc0:/PSP_GAME/USRDIR/data/2deffect/hair.gim"},
    {"e003_t01", "disc0:/PSP_GAME/USRDIR/data/2deffect/e003_t01.gim"},
};

// The prepared objects' kinds in the order of their rows: the water splash, the puzzle piece, the ring.
struct ModelKind {
  int16_t kind;
  // Row number handed to qujGetModelInfo when bixInitEffect creates the objects.
  int32_t row;
};
// A kind's position in this table is its first index in fx.prepared; KindIndex does the lookup.
constexpr ModelKind kModelKinds[kBixModelKindMax] = {
    {BIX_MODEL_SPLASH, 435}, {BIX_MODEL_PIECE, 456}, {BIX_MODEL_RING, 428}};

// shown is the whole visible time and includes the fade. With fade 8 and shown 14 a node has full
// alpha for 7 updates (timer 14 to 8), then 7/8 down to 1/8, then 0.
struct NodeFadeRow {
  const char* node;
  int32_t fade, shown;
  float alpha;
};
constexpr NodeFadeRow kSplashNodes[kBixNodeFadeMax] = {
    {"Hashira_01", 8, 14, 1.0f}, {"Hashira_02", 8, 22, 1.0f}, {"Hashira_03", 8, 22, 1.0f}, {"Hashira_04", 8, 26, 1.0f},
    {"Hashira_05", 6, 18, 1.0f}, {"Suiteki_01", 8, 16, 1.0f}, {"Suiteki_02", 8, 16, 1.0f}, {"Suiteki_03", 8, 16, 1.0f},
    {"Suiteki_04", 8, 16, 1.0f}, {"Suiteki_05", 8, 16, 1.0f},
};

constexpr int32_t kFootprintLife = 120;
constexpr int32_t kFootprintFadeFrom = 111;
constexpr int32_t kWinter = 3;

// All state of the effects. Particles and model effects are addressed by their index in these
// pools, and a record is free or busy by its own state, active or age field, so nothing else has
// to be kept in step when one ends.
struct EffectModule {
  uint8_t bixEffectSlot[kBixEffectSlotMax];  // start tokens: 1 taken this frame
  int32_t currentSlot;                       // the token of the effect being dispatched
  bixParticle particle[kBixParticleMax];
  bixModelEffect model[kBixModelEffectMax];
  // One object per kind and model slot: slot i always uses prepared[kind][i], so two running
  // effects can't share an object.
  int32_t prepared[kBixModelKindMax][kBixModelEffectMax];  // qujObjectID, -1 none
  bixFootprint footprint[kBixFootprintMax];
  int32_t footCursor;
  int32_t texture[BIX_TEX_COUNT];
  // Set at the end of bixInitEffect and cleared in bixExitEffect; while it is 0, bixEffectDispatch
  // and bixStartModelEffectEx return without doing anything.
  uint8_t ready;
  int32_t tester;
};

EffectModule fx;

// What the module holds before its first init: no prepared objects, no textures.
struct EffectModuleStart {
  // Zero would read as a real id. This object has to stay declared after fx, because objects of
  // one source file are constructed in the order of their declaration.
  EffectModuleStart() {
    for (auto& kind : fx.prepared)
      for (int32_t& id : kind) id = -1;
    for (int32_t& t : fx.texture) t = -1;
  }
} effectModuleStart;

// An emptied record must read as BIX_PARTICLE_FREE, since the state alone tells whether a record
// is in use.
bixParticle FreeParticle() {
  bixParticle q{};
  q.sprite = -1;
  return q;
}

bixModelEffect FreeModel() {
  bixModelEffect m{};
  m.object = -1;
  return m;
}

// The bixParticleSet functions test this first, so a recipe may pass on the -1 of a failed
// bixParticleEntry and the calls do nothing.
bool Valid(int32_t p) { return p >= 0 && p < kBixParticleMax && fx.particle[p].state != BIX_PARTICLE_FREE; }

// The particle's sprite position: its own, or relative to the player's while it follows the player.
void PlaceSprite(const bixParticle& q) {
  K5WVector at = q.pos;
  if (q.follow) {
    K5WVector player{};
    qujPlayerGetPos(&player);
    at.x += player.x;
    at.y += player.y;
    at.z += player.z;
  }
  at.w = 1.0f;
  Gxo3DSetSpritePos(q.sprite, &at);
}

// May be called on a free record: the sprite is reset only if the record owns one.
void ReleaseParticle(bixParticle& q) {
  if (q.state != BIX_PARTICLE_FREE) Gxo3DResetSprite(q.sprite);
  q = FreeParticle();
}

int32_t KindIndex(int32_t kind) {
  for (int32_t i = 0; i < kBixModelKindMax; i++)
    if (kModelKinds[i].kind == kind) return i;
  return -1;
}

// For a following effect m.pos is an offset from the player, added anew on each placement, so
// velocity moves the effect relative to the player.
void PlaceModel(const bixModelEffect& m) {
  K5WVector at = m.pos;
  if (m.follow == 1) {
    K5WVector player{};
    qujPlayerGetPos(&player);
    at.x += player.x;
    at.y += player.y;
    at.z += player.z;
  }
  at.w = 1.0f;
  qujObjectSetPos(m.object, &at);
}

void UpdateParticles() {
  for (bixParticle& q : fx.particle) {
    if (q.state == BIX_PARTICLE_WAITING) {
      // A delay of 3 keeps the sprite hidden for two updates and shows it in the third; motion and
      // life start in the fourth.
      q.delay--;
      if (q.delay > 0) continue;
      Gxo3DSetSpriteDisp(q.sprite, 1);
      PlaceSprite(q);
      q.state = BIX_PARTICLE_RUNNING;
      continue;
    }
    if (q.state != BIX_PARTICLE_RUNNING) continue;
    // animFrames above 0 also means that an animation is running. With 4 frames at speed 0.5 each
    // cell stays for two updates; at the end it starts over or, without loop, stops on the last
    // cell.
    if (q.animFrames > 0.0f) {
      Gxo3DSetSpriteUV(q.sprite, q.animFirst + static_cast<int32_t>(q.animCounter));
      q.animCounter += q.animSpeed;
      if (q.animCounter >= q.animFrames) {
        if (q.animLoop)
          q.animCounter = 0.0f;
        else
          q.animFrames = 0.0f;
      }
    }
    // Drag comes before acceleration, so the speed settles instead of growing without end: a speed
    // of 10 with drag 0.9 and acceleration 1 stays at 10.
    if (q.drag != 1.0f) {
      q.vel.x *= q.drag;
      q.vel.y *= q.drag;
      q.vel.z *= q.drag;
    }
    q.vel.x += q.accel.x;
    q.vel.y += q.accel.y;
    q.vel.z += q.accel.z;
    q.pos.x += q.vel.x;
    q.pos.y += q.vel.y;
    q.pos.z += q.vel.z;
    PlaceSprite(q);
    // The current scale is kept in the sprite and not in the record. The floor at 0 stops a
    // shrinking sprite from growing again with a negative scale.
    K5WVector scale{};
    Gxo3DGetSpriteScale(q.sprite, &scale);
    scale.x = std::fmax(scale.x + q.scaleVel.x, 0.0f);
    scale.y = std::fmax(scale.y + q.scaleVel.y, 0.0f);
    scale.z = std::fmax(scale.z + q.scaleVel.z, 0.0f);
    Gxo3DSetSpriteScale(q.sprite, &scale);
    q.life--;
    // Scales alphaBase and not the current alpha, which would compound from update to update. The
    // test of fade also guards the division.
    if (q.life < q.fade && q.fade > 0) {
      K5WColor c{};
      Gxo3DGetSpriteColor(q.sprite, &c);
      c.a = q.alphaBase * static_cast<float>(q.life) / static_cast<float>(q.fade);
      Gxo3DSetSpriteColor(q.sprite, &c);
    }
    if (q.life <= 0) ReleaseParticle(q);
  }
}

// Life is tested before it is counted down, unlike in UpdateParticles: a model effect with life 1
// is placed in one update and hidden in the next, while a particle with life 1 is released in its
// first.
void UpdateModels() {
  for (bixModelEffect& m : fx.model) {
    if (!m.active) continue;
    bixNodeFadeBlock& nf = m.nodeFade;
    if (nf.active == 1) {
      for (int32_t i = 0; i < nf.count; i++) {
        bixNodeFade& n = nf.node[i];
        float alpha = 0.0f;
        if (n.timer > 0) {
          alpha = n.alpha;
          if (n.timer < n.fade) alpha *= static_cast<float>(n.timer) / static_cast<float>(n.fade);
        }
        // A node whose name wasn't found has -1 and is skipped, though its timer still runs.
        if (n.node >= 0) qujObjectSetNodeAlpha(m.object, n.node, alpha);
        if (n.timer > 0) n.timer--;
      }
    }
    m.vel.x += m.accel.x;
    m.vel.y += m.accel.y;
    m.vel.z += m.accel.z;
    m.pos.x += m.vel.x;
    m.pos.y += m.vel.y;
    m.pos.z += m.vel.z;
    m.scale.x += m.scaleVel.x;
    m.scale.y += m.scaleVel.y;
    m.scale.z += m.scaleVel.z;
    PlaceModel(m);
    qujObjectSetScale(m.object, &m.scale);
    float alpha = 0.0f;
    if (m.life <= 0) {
      m.active = 0;
      qujObjectSetVisible(m.object, 0);
      // Cleared so that the whole-object alpha below applies again in this last update.
      nf.active = 0;
    } else {
      alpha = m.alphaBase;
      if (m.life < m.fade) alpha *= static_cast<float>(m.life) / static_cast<float>(m.fade);
    }
    // While the node fades run, the whole-object alpha is left alone, so the splash's alpha is
    // driven per node. Objects that aren't see-through keep their alpha and simply vanish when
    // their life ends.
    if (qujObjectGetSeeThrough(m.object) && nf.active == 0) qujObjectSetAlpha(m.object, alpha);
    m.life--;
  }
}

void UpdateFootprints() {
  for (bixFootprint& f : fx.footprint) {
    if (f.age == 0) continue;
    f.age++;
    // Age 0 means a free record and a new footprint starts at 1, so it is removed in its 120th
    // update.
    if (f.age > kFootprintLife) {
      Gxo3DResetShadow(f.shadow);
      f = bixFootprint{0, -1};
      continue;
    }
    if (f.age >= kFootprintFadeFrom) {
      const K5WColor c{1.0f, 1.0f, 1.0f, static_cast<float>(kFootprintLife - f.age) * 0.04f + 0.2f};
      Gxo3DSetShadowColor(f.shadow, &c);
    }
  }
}

void UpdateTester() {
  const uint32_t pressed = qujPadState.pressed[1];
  if (pressed & QUJ_PAD_CROSS) {
    fx.tester = (fx.tester + 1) % kBixEffectCount;
    GxoPrintf("SFX TEST %d\n", static_cast<int>(fx.tester));
  } else if (pressed & QUJ_PAD_TRIANGLE) {
    // Adding kBixEffectCount - 1 steps back without a negative remainder: from effect 0 it goes to
    // the last one.
    fx.tester = (fx.tester + kBixEffectCount - 1) % kBixEffectCount;
    GxoPrintf("SFX TEST %d\n", static_cast<int>(fx.tester));
  }
  K5WVector at{};
  if (pressed & QUJ_PAD_CIRCLE) {
    qujPlayerGetPos(&at);
    // Circle plays the effect 70 above the player's position (up is negative y), square at the
    // position itself.
    at.y -= 70.0f;
    bixPlayEffect(fx.tester, &at);
  }
  if (pressed & QUJ_PAD_SQUARE) {
    qujPlayerGetPos(&at);
    bixPlayEffect(fx.tester, &at);
  }
}

void ClearFootprints() {
  for (bixFootprint& f : fx.footprint) {
    if (f.age != 0) Gxo3DResetShadow(f.shadow);
    f = bixFootprint{0, -1};
  }
  fx.footCursor = 0;
}

}  // namespace

int32_t bixGetEffectTexture(int32_t which) { return which >= 0 && which < BIX_TEX_COUNT ? fx.texture[which] : -1; }

void bixEffectStartUp() {}

// Prepares the pools for a new field. Particles and footprints are overwritten here without giving
// back their sprites and shadows, so bixExitEffect has to run for the old field first.
void bixInitEffect() {
  for (uint8_t& s : fx.bixEffectSlot) s = 0;
  for (bixParticle& q : fx.particle) q = FreeParticle();
  // the model slots' objects are made anew below: nothing of the last field's effects is kept
  for (bixModelEffect& m : fx.model) m = FreeModel();
  for (int32_t t = 0; t < BIX_TEX_COUNT; t++)
    fx.texture[t] = GxoEntry2DTexture(kTextures[t][0], kTextures[t][1], kTexType, kTexSection);
  Gxo3DSetShadowTexture(fx.texture[BIX_TEX_EFFECT]);
  // The ground object is looked up once per init, so a new field needs a new init before
  // footprints are placed on it.
  Gxo3DSetShadowGround(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION));
  bixResetItemAnim();
  for (int32_t k = 0; k < kBixModelKindMax; k++) {
    const QUJMODELINFO* row = qujGetModelInfo(kModelKinds[k].row);
    for (int32_t i = 0; i < kBixModelEffectMax; i++) {
      // Objects are created hidden ahead of time, so starting a model effect needs no creation,
      // only showing and resetting one.
      const int32_t id = qujObjectCreate(row, kTexType, kTexSection);
      fx.prepared[k][i] = id;
      if (id >= 0) qujObjectSetVisible(id, 0);
    }
  }
  for (bixFootprint& f : fx.footprint) f = bixFootprint{0, -1};
  fx.footCursor = 0;
  fx.ready = 1;
  GxoPrintf("/*--- bixInitEffect ---*/\n");
}

// The start tokens are cleared first, which makes kBixEffectSlotMax a limit per frame and not on
// running effects. The item steps run between particles and models: a particle started there gets
// its first update in the next frame, a model effect in this one.
void bixEffectProc() {
  for (uint8_t& s : fx.bixEffectSlot) s = 0;
  UpdateParticles();
  bixItemPopProc();
  bixItemRaiseProc();
  bixItemThrowProc();
  UpdateModels();
  UpdateFootprints();
  UpdateTester();
}

void bixExitEffect() {
  for (uint8_t& s : fx.bixEffectSlot) s = 0;
  for (bixParticle& q : fx.particle) ReleaseParticle(q);
  // Only the records are dropped; the ids in fx.prepared stay until the next init replaces them.
  for (bixModelEffect& m : fx.model) m = FreeModel();
  ClearFootprints();
  Gxo3DClearShadows();
  fx.ready = 0;
  GxoPrintf("/*--- bixExitEffect ---*/\n");
}

void bixPlayEffect(int32_t effect, const K5WVector* pos) {
  const K5WVector up{0.0f, -1.0f, 0.0f, 1.0f};
  bixEffectDispatch(effect, pos, &up);
}

// Takes a token and runs the effect's recipe; when all tokens of the frame are taken, the request
// is dropped. Tokens aren't returned when an effect ends but all at once in bixEffectProc.
void bixEffectDispatch(int32_t effect, const K5WVector* pos, const K5WVector* dir) {
  if (!fx.ready || pos == nullptr || dir == nullptr) return;
  int32_t token = -1;
  for (int32_t i = 0; i < kBixEffectSlotMax; i++)
    if (!fx.bixEffectSlot[i]) {
      token = i;
      break;
    }
  if (token < 0) return;
  fx.bixEffectSlot[token] = 1;
  // Set before the recipe runs, so that it can be read through bixGetEffectSlot. A recipe that
  // dispatches another effect finds the newer token here afterwards.
  fx.currentSlot = token;
  bixRunEffectRecipe(effect, pos, dir);
}

int32_t bixGetEffectSlot() { return fx.currentSlot; }

// Picks the effect by the attribute of the grid cell underfoot. Winter replaces both 14 and 2 by
// 3, while attributes 10 to 12 look the same in all seasons; any other attribute gives no effect.
void bixFootEffect(const K5WVector* pos) {
  int32_t x = 0, z = 0;
  qujWorldToGrid(pos, &x, &z);
  const int32_t attr = kmqujGridGetAttr(kmwemGetPlayerMapID(), x, z);
  const bool winter = kmwemGetSeason() == kWinter;
  int32_t effect = -1;
  if ((attr >= 1 && attr <= 4) || attr == 13 || attr == 14)
    effect = winter ? 3 : 14;
  else if ((attr >= 5 && attr <= 9) || (attr >= 15 && attr <= 22))
    effect = winter ? 3 : 2;
  else if (attr == 10)
    effect = 39;
  else if (attr == 11 || attr == 12)
    effect = 40;
  if (effect >= 0) bixPlayEffect(effect, pos);
}

void kmbixPutFootprint(const K5WVector* pos, float size) {
  if (kmwemGetSeason() != kWinter) return;
  int32_t tries = 0;
  do {
    // Steps on from the last used record to the next free one. If all are busy the cursor goes
    // round once, and the new footprint is dropped instead of cutting an old one short.
    fx.footCursor = (fx.footCursor + 1) % kBixFootprintMax;
  } while (fx.footprint[fx.footCursor].age != 0 && ++tries < kBixFootprintMax);
  bixFootprint& f = fx.footprint[fx.footCursor];
  if (f.age != 0) return;
  const int32_t shadow = Gxo3DCreateShadow();
  if (shadow < 0) return;
  Gxo3DSetShadowPos(shadow, pos);
  Gxo3DSetShadowSize(shadow, size);
  const K5WColor c{1.0f, 1.0f, 1.0f, 0.6f};
  Gxo3DSetShadowColor(shadow, &c);
  f.shadow = shadow;
  // Marks the record as used, so it comes after the shadow has been created; a failed creation
  // leaves the record free.
  f.age = 1;
}

void bixClearFootprint() { ClearFootprints(); }

// The generator's range is 0 to RAND_MAX (2^31 - 1 with the GNU C library): the draws are scaled by
// RAND_MAX + 1, which is 2^31 there.
float bixRand(float x) {
  // The sum is done in double because RAND_MAX + 1 would overflow an int. The result is below x
  // before the cast, but rounding to float can give x itself.
  constexpr double kRange = static_cast<double>(RAND_MAX) + 1.0;
  return static_cast<float>(static_cast<double>(rand()) * x / kRange);
}

// With a RAND_MAX of 2^31 - 1, a draw of 0 gives just above -x, 2^30 - 1 gives 0 and the highest
// draw gives exactly x.
float bixRandSigned(float x) {
  constexpr double kHalf = (static_cast<double>(RAND_MAX) + 1.0) / 2.0;
  return static_cast<float>((static_cast<double>(rand()) - (kHalf - 1.0)) * x / kHalf);
}

// The three axes are drawn independently, so the vectors fill a cube and can be longer than x.
void bixRandVector(K5WVector* out, float x) {
  out->x = bixRandSigned(x);
  out->y = bixRandSigned(x);
  out->z = bixRandSigned(x);
  out->w = 1.0f;
}

void bixRandVectorUp(K5WVector* out, float x) {
  out->x = bixRandSigned(x);
  // Negative y is up, so the vector points upwards or level.
  out->y = -bixRand(x);
  out->z = bixRandSigned(x);
  out->w = 1.0f;
}

void bixTurnVector(K5WVector* out, const K5WVector* in, const K5WVector* angles) {
  K5WMatrix m;
  K5WMatrix__RotateXYZ(&m, K5WMatrix__GetIdentity(), angles);
  K5WMatrix__TransformVector(out, &m, in);
}

void bixRandTurn(K5WVector* out, const K5WVector* in, float x) {
  K5WVector angles{0.0f, 0.0f, 0.0f, 1.0f};
  angles.y = bixRandSigned(x);
  angles.z = bixRandSigned(x);
  bixTurnVector(out, in, &angles);
}

// Returns the pool index that the other particle calls take, or -1. Life starts at 0, so without
// bixParticleSetLife the particle is released in its first update.
int32_t bixParticleEntry() {
  for (int32_t i = 0; i < kBixParticleMax; i++) {
    bixParticle& q = fx.particle[i];
    if (q.state != BIX_PARTICLE_FREE) continue;
    const int32_t sprite = Gxo3DEntrySprite();
    // No sprite could be had, so looking for another free record would not help; this one is still
    // untouched.
    if (sprite < 0) return -1;
    Gxo3DSetSpriteBillboard(sprite, 1);
    Gxo3DSetSpriteLight(sprite, 0);
    q = FreeParticle();
    q.state = BIX_PARTICLE_RUNNING;
    q.sprite = static_cast<int16_t>(sprite);
    q.pos = q.vel = q.accel = q.scaleVel = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
    q.drag = 1.0f;
    q.alphaBase = 1.0f;
    return i;
  }
  return -1;
}

// Places the sprite at once, so it doesn't wait at its old position until the next update.
void bixParticleSetPos(int32_t p, const K5WVector* pos) {
  if (!Valid(p)) return;
  bixParticle& q = fx.particle[p];
  q.pos = *pos;
  q.pos.w = 1.0f;
  PlaceSprite(q);
}

void bixParticleSetVel(int32_t p, const K5WVector* v) {
  if (!Valid(p)) return;
  fx.particle[p].vel = *v;
  fx.particle[p].vel.w = 1.0f;
}

void bixParticleSetAccel(int32_t p, const K5WVector* a) {
  if (!Valid(p)) return;
  fx.particle[p].accel = *a;
  fx.particle[p].accel.w = 1.0f;
}

void bixParticleSetColor(int32_t p, const K5WColor* c) {
  if (!Valid(p)) return;
  Gxo3DSetSpriteColor(fx.particle[p].sprite, c);
  // Kept as the level from which the fade in UpdateParticles scales down.
  fx.particle[p].alphaBase = c->a;
}

// Life includes the fade: with fade 20 and life 60 the particle keeps its full alpha for 40
// updates and then fades. Both are capped before the cast to 16 bits.
void bixParticleSetLife(int32_t p, int32_t fade, int32_t life) {
  if (!Valid(p)) return;
  fx.particle[p].fade = static_cast<int16_t>(fade < 0 ? 0 : fade > kBixParticleLifeMax ? kBixParticleLifeMax : fade);
  fx.particle[p].life = static_cast<int16_t>(life > kBixParticleLifeMax ? kBixParticleLifeMax : life);
}

void bixParticleSetScale(int32_t p, const K5WVector* scale, const K5WVector* scaleVel) {
  if (!Valid(p)) return;
  Gxo3DSetSpriteScale(fx.particle[p].sprite, scale);
  fx.particle[p].scaleVel = *scaleVel;
}

void bixParticleSetDrag(int32_t p, float drag) {
  if (Valid(p)) fx.particle[p].drag = drag;
}

// With -1 the sprite keeps its texture and only the cell changes.
void bixParticleSetTexture(int32_t p, int32_t tex, const K5WVector* rect) {
  if (!Valid(p)) return;
  if (tex == -1)
    Gxo3DSetSpriteUV(fx.particle[p].sprite, rect);
  else
    Gxo3DSetSpriteTexture(fx.particle[p].sprite, tex, rect);
}

void bixParticleSetAnim(int32_t p, int32_t tex, const K5WVector* first, uint8_t loop, float frames, float speed) {
  if (!Valid(p)) return;
  bixParticle& q = fx.particle[p];
  Gxo3DSetSpriteTexture(q.sprite, tex, first);
  // Only the pointer is stored, and UpdateParticles steps it through the following cells. It must
  // point into an array that outlives the particle and has at least as many cells as frames.
  q.animFirst = first;
  q.animLoop = loop;
  q.animFrames = frames;
  q.animSpeed = speed;
  q.animCounter = 0.0f;
}

void bixParticleSetBlend(int32_t p, int32_t preset) {
  if (Valid(p)) Gxo3DSetSpriteBlend(fx.particle[p].sprite, preset);
}

// Turns the position into an offset from the player, but the sprite moves only at the next
// placement; call bixParticleSetPos afterwards to have it right at once.
void bixParticleSetFollow(int32_t p, int32_t follow) {
  if (!Valid(p) || (follow != 0 && follow != 1)) return;
  fx.particle[p].follow = static_cast<int16_t>(follow);
}

void bixParticleSetRot(int32_t p, const K5WVector* rot) {
  if (!Valid(p)) return;
  // bixParticleEntry makes each sprite a billboard, which has to be switched off for a rotation of
  // its own.
  Gxo3DSetSpriteBillboard(fx.particle[p].sprite, 0);
  Gxo3DSetSpriteRot(fx.particle[p].sprite, rot);
}

void bixParticleSetLight(int32_t p, uint8_t lit) {
  if (Valid(p)) Gxo3DSetSpriteLight(fx.particle[p].sprite, lit);
}

// Hides the sprite and holds back motion, animation and life until the delay has run out.
void bixParticleSetDelay(int32_t p, int32_t delay) {
  if (!Valid(p)) return;
  bixParticle& q = fx.particle[p];
  q.state = BIX_PARTICLE_WAITING;
  q.delay = static_cast<int16_t>(delay > 0x7fff ? 0x7fff : delay);
  Gxo3DSetSpriteDisp(q.sprite, 0);
}

void bixParticleRelease(int32_t p) {
  if (p >= 0 && p < kBixParticleMax) ReleaseParticle(fx.particle[p]);
}

// Copies texture, cell, scale, colour, motion and life into a new particle. Drag, animation,
// follow, blend, rotation, light and delay aren't taken over; the caller sets them again where
// they matter.
int32_t bixParticleCopy(int32_t from) {
  if (!Valid(from)) return -1;
  const int32_t p = bixParticleEntry();
  if (p < 0) return -1;
  const bixParticle& a = fx.particle[from];
  bixParticle& b = fx.particle[p];
  K5WVector rect{}, scale{};
  K5WColor colour{};
  const int32_t tex = Gxo3DGetSpriteTexture(a.sprite, &rect);
  Gxo3DGetSpriteScale(a.sprite, &scale);
  Gxo3DGetSpriteColor(a.sprite, &colour);
  b.vel = a.vel;
  b.accel = a.accel;
  b.scaleVel = a.scaleVel;
  b.fade = a.fade;
  b.life = a.life;
  b.alphaBase = a.alphaBase;
  Gxo3DSetSpriteTexture(b.sprite, tex, &rect);
  Gxo3DSetSpriteScale(b.sprite, &scale);
  Gxo3DSetSpriteColor(b.sprite, &colour);
  bixParticleSetPos(p, &a.pos);
  return p;
}

void bixStartModelEffect(int32_t kind, const K5WVector* pos, int32_t life, int32_t fade, int32_t follow, float scale) {
  const K5WVector zero{0.0f, 0.0f, 0.0f, 1.0f};
  const K5WVector s{scale, scale, scale, 1.0f};
  bixStartModelEffectEx(kind, pos, &zero, &zero, &s, &zero, life, fade, follow);
}

void bixStartModelEffectEx(int32_t kind, const K5WVector* pos, const K5WVector* vel, const K5WVector* accel,
                           const K5WVector* scale, const K5WVector* scaleVel, int32_t life, int32_t fade,
                           int32_t follow) {
  if (!fx.ready) return;
  const int32_t k = KindIndex(kind);
  if (k < 0) return;
  int32_t slot = -1;
  for (int32_t i = 0; i < kBixModelEffectMax; i++)
    if (!fx.model[i].active) {
      slot = i;
      break;
    }
  // With all slots running, the new effect is dropped and the old ones go on.
  if (slot < 0) return;
  bixModelEffect& m = fx.model[slot];
  m = bixModelEffect{};
  m.kind = static_cast<int16_t>(kind);
  m.follow = static_cast<int16_t>(follow);
  m.pos = *pos;
  m.vel = *vel;
  m.accel = *accel;
  m.scale = *scale;
  m.scaleVel = *scaleVel;
  m.life = static_cast<int16_t>(life);
  m.fade = static_cast<int16_t>(fade);
  m.alphaBase = 1.0f;
  m.object = fx.prepared[k][slot];
  m.active = 1;
  const int32_t id = m.object;
  qujObjectSetGroundFollow(id, 0);
  qujObjectSetVisible(id, 1);
  qujObjectSetScale(id, &m.scale);
  m.nodeFade.object = id;
  if (kind == BIX_MODEL_SPLASH) {
    // The object is reused from earlier splashes, so its motion is started again from frame 0.
    qujObjectPlayMotionNoBlend(id, 0, 0);
    qujObjectSetMotionFrame(id, 0.0f);
    qujObjectSetSeeThrough(id, 1);
    const int32_t object = qujObjectGet(id)->object;
    m.nodeFade.active = 1;
    m.nodeFade.count = kBixNodeFadeMax;
    for (int32_t i = 0; i < kBixNodeFadeMax; i++) {
      bixNodeFade& n = m.nodeFade.node[i];
      n.node = object >= 0 ? Gxo3DFindObjNode(object, kSplashNodes[i].node) : -1;
      n.timer = kSplashNodes[i].shown < 1 ? 1 : kSplashNodes[i].shown;
      // At least 1, because UpdateModels divides by it.
      n.fade = kSplashNodes[i].fade < 1 ? 1 : kSplashNodes[i].fade;
      n.alpha = kSplashNodes[i].alpha;
    }
  } else if (kind == BIX_MODEL_PIECE) {
    // Not see-through, so UpdateModels never changes its alpha and the fade length has no effect
    // on it.
    qujObjectSetSeeThrough(id, 0);
    K5WVector rot{};
    bixRandVector(&rot, 1.0f);
    qujObjectSetRot(id, &rot);
  } else {
    qujObjectSetSeeThrough(id, 1);
    // The last run left the object at alpha 0, so it has to be made opaque again.
    qujObjectSetAlpha(id, 1.0f);
  }
  // Done last, when follow and position are set, so the object stands in place before its first
  // update.
  PlaceModel(m);
}

// Returns free records too, so the caller has to check the state; the record may pass to another
// particle once this one ends.
const bixParticle* bixGetParticle(int32_t p) { return p >= 0 && p < kBixParticleMax ? &fx.particle[p] : nullptr; }
const bixModelEffect* bixGetModelEffect(int32_t slot) {
  return slot >= 0 && slot < kBixModelEffectMax ? &fx.model[slot] : nullptr;
}
const bixFootprint* bixGetFootprint(int32_t slot) {
  return slot >= 0 && slot < kBixFootprintMax ? &fx.footprint[slot] : nullptr;
}
int32_t bixGetPreparedObject(int32_t kindIndex, int32_t slot) {
  if (kindIndex < 0 || kindIndex >= kBixModelKindMax || slot < 0 || slot >= kBixModelEffectMax) return -1;
  return fx.prepared[kindIndex][slot];
}
// Counts waiting particles as well, since they already hold a record and a sprite.
int32_t bixCountParticles() {
  int32_t n = 0;
  for (const bixParticle& q : fx.particle) n += q.state != BIX_PARTICLE_FREE;
  return n;
}
int32_t bixCountModelEffects() {
  int32_t n = 0;
  for (const bixModelEffect& m : fx.model) n += m.active != 0;
  return n;
}
int32_t bixIsEffectReady() { return fx.ready; }
int32_t bixGetTesterEffect() { return fx.tester; }
