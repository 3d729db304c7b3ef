// The field effects: a caller names an effect by number (0-40) and a world position, and the module
// starts the particles and models it is made of and runs them until they die. The machinery is a pool
// of 256 particles (each drives one billboard 3D sprite of the 3D layer, shared with the rest of the
// field), 12 model effects over 36 map objects prepared at init, 32 winter footprints (ground shadows,
// also shared), the foot-step effect of the ground, random-number functions and an effect tester on
// the second pad port. At most 16 effects start per frame. Nothing is allocated while effects run.
// Positions are world coordinates with y growing downward (up is negative y); times are frames.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kBixParticleMax = 256;
constexpr int kBixModelEffectMax = 12;
constexpr int kBixModelKindMax = 3;  // the water splash, the puzzle piece and the ring model
constexpr int kBixFootprintMax = 32;
constexpr int kBixEffectSlotMax = 16;  // effect starts per frame
constexpr int kBixEffectCount = 41;
constexpr int kBixParticleLifeMax = 300;
constexpr int kBixNodeFadeMax = 10;

enum BixParticleState : int16_t {
  BIX_PARTICLE_FREE = 0,
  BIX_PARTICLE_WAITING = 1,  // hidden, counting its delay
  BIX_PARTICLE_RUNNING = 2,
};

// Blend presets of a particle's sprite.
enum : int32_t { BIX_BLEND_NORMAL = 16, BIX_BLEND_ADD = 17, BIX_BLEND_SUB = 18 };

// Model effect kinds (the model table rows of their prepared objects: 435, 456 and 428).
enum : int16_t { BIX_MODEL_SPLASH = 0, BIX_MODEL_PIECE = 2, BIX_MODEL_RING = 3 };

struct bixParticle {
  int16_t state;  // BixParticleState
  int16_t life;   // frames left, at most 300
  int16_t delay;  // frames left to wait while waiting
  int16_t sprite;
  int16_t fade;    // frames of the fade-out
  int16_t follow;  // 1: the position is relative to the player's
  K5WVector pos, vel, accel, scaleVel;
  float drag;                                // factor on the velocity every frame, 1 none
  const K5WVector* animFirst;                // first UV rectangle of the animation in the cell table
  float animCounter, animSpeed, animFrames;  // frames 0: no animation
  uint8_t animLoop;
  float alphaBase;
};

struct bixNodeFade {
  int32_t node;
  int32_t timer;  // frames shown
  int32_t fade;   // frames of the fade
  float alpha;
};
struct bixNodeFadeBlock {
  int32_t active;  // 1: the nodes fade one by one; 0: the whole object fades
  int32_t count;
  int32_t object;  // qujObjectID
  bixNodeFade node[kBixNodeFadeMax];
};

struct bixModelEffect {
  int16_t active, kind, life, fade, follow;
  K5WVector pos, vel, accel, scale, scaleVel;
  bixNodeFadeBlock nodeFade;
  int32_t object;  // qujObjectID driven, -1 none
  float alphaBase;
};

struct bixFootprint {
  int32_t age;  // 0 free, else frames since it was left
  int32_t shadow;
};

// The UV rectangles (left u, top v, right u, bottom v) of the "effect" sheet's cells: consecutive rows
// of one table, so an animation steps through it.
enum BixCell : int32_t {
  BIX_CELL_PUFF = 0,                        // 15 frames
  BIX_CELL_BURST = BIX_CELL_PUFF + 15,      // 3 frames
  BIX_CELL_SPARK = BIX_CELL_BURST + 3,      // one of 4
  BIX_CELL_FLASH = BIX_CELL_SPARK + 4,      // 3 frames
  BIX_CELL_RING = BIX_CELL_FLASH + 3,       // single
  BIX_CELL_TWINKLE = BIX_CELL_RING + 1,     // 3 frames, looping
  BIX_CELL_GLITTER = BIX_CELL_TWINKLE + 3,  // one of 4
  BIX_CELL_STAR = BIX_CELL_GLITTER + 4,     // single
  BIX_CELL_DROP = BIX_CELL_STAR + 1,        // single
  BIX_CELL_SPIN = BIX_CELL_DROP + 1,        // 8 frames forward
  BIX_CELL_SPIN_BACK = BIX_CELL_SPIN + 8,   // the same 8 backward
  BIX_CELL_HAIR = BIX_CELL_SPIN_BACK + 8,   // the "hair" texture's four vertical strips
  BIX_CELL_WHOLE = BIX_CELL_HAIR + 4,       // a whole texture ("e003_t01")
  BIX_CELL_COUNT
};
extern const K5WVector bixEffectCells[BIX_CELL_COUNT];

// The module's textures ("effect", "hair", "e003_t01"); -1 before init.
enum BixEffectTexture : int32_t { BIX_TEX_EFFECT = 0, BIX_TEX_HAIR, BIX_TEX_E003, BIX_TEX_COUNT };
int32_t bixGetEffectTexture(int32_t which);

// Host hooks: start-up (nothing), init at field entry, per-frame update, exit.
void bixEffectStartUp();
void bixInitEffect();
void bixEffectProc();
void bixExitEffect();

// Starts an effect at a position with the direction (0, -1, 0, 1); nothing while the effects are not
// ready or when the frame's 16 starts are used. Effect 13 and numbers outside 0-40 take a start and
// show nothing.
void bixPlayEffect(int32_t effect, const K5WVector* pos);
void bixEffectDispatch(int32_t effect, const K5WVector* pos, const K5WVector* dir);
// The index of the start token the effect being dispatched took (its recipe may use its parity).
int32_t bixGetEffectSlot();
// The recipe of an effect number (the catalogue): 13 and numbers outside 0-40 start nothing.
void bixRunEffectRecipe(int32_t effect, const K5WVector* pos, const K5WVector* dir);
// The foot-step effect of the ground attribute under the position.
void bixFootEffect(const K5WVector* pos);
// A winter footprint (season 3 only), lasting 120 frames and fading over its last 10.
void kmbixPutFootprint(const K5WVector* pos, float size);
void bixClearFootprint();

// Random numbers over the standard generator (its range is taken as 0 to 2^31 - 1).
float bixRand(float x);        // [0, x)
float bixRandSigned(float x);  // [-x, x]
void bixRandVector(K5WVector* out, float x);
void bixRandVectorUp(K5WVector* out, float x);
void bixRandTurn(K5WVector* out, const K5WVector* in, float x);
void bixTurnVector(K5WVector* out, const K5WVector* in, const K5WVector* angles);

// Particles: the setters ignore indices outside 0-255.
int32_t bixParticleEntry();
void bixParticleSetPos(int32_t p, const K5WVector* pos);
void bixParticleSetVel(int32_t p, const K5WVector* v);
void bixParticleSetAccel(int32_t p, const K5WVector* a);
void bixParticleSetColor(int32_t p, const K5WColor* c);
void bixParticleSetLife(int32_t p, int32_t fade, int32_t life);
void bixParticleSetScale(int32_t p, const K5WVector* scale, const K5WVector* scaleVel);
void bixParticleSetDrag(int32_t p, float drag);
void bixParticleSetTexture(int32_t p, int32_t tex, const K5WVector* rect);
void bixParticleSetAnim(int32_t p, int32_t tex, const K5WVector* first, uint8_t loop, float frames, float speed);
void bixParticleSetBlend(int32_t p, int32_t preset);
void bixParticleSetFollow(int32_t p, int32_t follow);
// Billboard off and the sprite turned by the angles (a flat particle lies on the ground at (1.57, 0, 0)).
void bixParticleSetRot(int32_t p, const K5WVector* rot);
// The sprite lit by the scene's lights (1) or not (0, the default).
void bixParticleSetLight(int32_t p, uint8_t lit);
void bixParticleSetDelay(int32_t p, int32_t delay);
void bixParticleRelease(int32_t p);
int32_t bixParticleCopy(int32_t from);

// Model effects: kind BIX_MODEL_*; nothing when no slot is free or the effects are not ready.
void bixStartModelEffect(int32_t kind, const K5WVector* pos, int32_t life, int32_t fade, int32_t follow, float scale);
void bixStartModelEffectEx(int32_t kind, const K5WVector* pos, const K5WVector* vel, const K5WVector* accel,
                           const K5WVector* scale, const K5WVector* scaleVel, int32_t life, int32_t fade,
                           int32_t follow);

// Read access for tests and the benchmark.
const bixParticle* bixGetParticle(int32_t p);
const bixModelEffect* bixGetModelEffect(int32_t slot);
const bixFootprint* bixGetFootprint(int32_t slot);
int32_t bixGetPreparedObject(int32_t kindIndex, int32_t slot);
int32_t bixCountParticles();
int32_t bixCountModelEffects();
int32_t bixIsEffectReady();
int32_t bixGetTesterEffect();
