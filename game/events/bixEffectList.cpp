// The field effect catalogue: the recipe of each effect number 0-40 over the particle and model-effect
// machinery. A particle that cannot start is skipped and the recipe goes on.
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "game/events/bixEffect.h"
#include "game/field/qujCamera.h"
#include "game/field/qujField.h"
#include "game/field/qujSeason.h"
#include "gxo/gxo3d/Gxo3DObject.h"

namespace {

// Entry i holds the bits of i + 1 with red as 1, green as 2 and blue as 4, so black is left out:
// entry 4 is 5, red plus blue. RandomSeven draws with % 7, so the divisor must follow the table's
// size.
constexpr K5WColor kSeven[7] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
                                {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
constexpr K5WColor kGreys[3] = {{1, 1, 1, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.4f, 0.4f, 0.4f, 1}};
constexpr K5WColor kWhite{1, 1, 1, 1};
constexpr K5WColor kSparkColour{1.0f, 0.9f, 0.6f, 1.0f};
// About a quarter turn around x (pi / 2 is 1.5708), which lays an upright sprite down on the
// ground.
constexpr K5WVector kFlat{1.57f, 0.0f, 0.0f, 1.0f};
// Slightly under a full turn. The circles below divide it into 5 or 8 steps, so the shortfall only
// widens the last gap by about 0.003 radians.
constexpr float kTwoPi = 6.28f;

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }
// Built through V so that w stays 1; adding the w of two points would give 2.
K5WVector Add(const K5WVector& a, const K5WVector& b) { return V(a.x + b.x, a.y + b.y, a.z + b.z); }
K5WVector Scaled(const K5WVector& a, float s) { return V(a.x * s, a.y * s, a.z * s); }

// A zero vector has no direction, so it becomes straight up, and callers can scale the result
// without a check. The negated comparison also sends a NaN length down this path.
K5WVector Unit(K5WVector v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(len > 0.0f)) return V(0.0f, -1.0f, 0.0f);
  return V(v.x / len, v.y / len, v.z / len);
}
K5WVector RandVector(float x) {
  K5WVector v{};
  bixRandVector(&v, x);
  return v;
}
// A random unit vector pointing up (y not positive).
K5WVector UpUnit() {
  K5WVector u = Unit(RandVector(1.0f));
  // Only the sign of y changes, so the length stays 1 and the lower half of the directions is
  // mirrored onto the upper half.
  u.y = -std::fabs(u.y);
  return u;
}
// A random unit vector in the ground plane.
K5WVector HorizontalUnit() {
  K5WVector v = RandVector(1.0f);
  // y is dropped before the division by the length; doing it afterwards would leave a vector
  // shorter than 1.
  v.y = 0.0f;
  return Unit(v);
}
// Recipes add the same draw to fade and life, so the time before the fade stays fixed while the
// fade itself varies: 4 + r and 12 + r give 8 full frames for r from 0 to 7.
int32_t R8() { return rand() % 8; }
int32_t R16() { return rand() % 16; }
int32_t Effect() { return bixGetEffectTexture(BIX_TEX_EFFECT); }
const K5WColor& RandomSeven() { return kSeven[rand() % 7]; }

// The particle's settings that most recipes share.
struct Look {
  // A recipe names only what differs from these defaults: a still, white, normally blended
  // particle of size 1. The life has no useful default and must be set.
  K5WVector vel{0, 0, 0, 1}, accel{0, 0, 0, 1};
  K5WColor colour = kWhite;
  int32_t fade = 0, life = 0;
  float scale = 1.0f, grow = 0.0f;  // scale velocity (g, g, g)
  int32_t blend = BIX_BLEND_NORMAL;
  float drag = 1.0f;
};

// Starts a particle with the look at the position; -1 when none is free.
int32_t Start(const K5WVector& pos, const Look& look) {
  // The -1 must reach the caller, which adds the texture, delay and rotation itself. A texture is
  // not part of Look, so each caller has to choose one after a successful start.
  const int32_t p = bixParticleEntry();
  if (p < 0) return -1;
  bixParticleSetPos(p, &pos);
  bixParticleSetVel(p, &look.vel);
  bixParticleSetAccel(p, &look.accel);
  bixParticleSetColor(p, &look.colour);
  bixParticleSetLife(p, look.fade, look.life);
  const K5WVector s = V(look.scale, look.scale, look.scale);
  const K5WVector g = V(look.grow, look.grow, look.grow);
  bixParticleSetScale(p, &s, &g);
  // Drag and blend are sent only when they differ from Look's defaults, which relies on a particle
  // fresh from bixParticleEntry already having drag 1 and the normal blend.
  if (look.drag != 1.0f) bixParticleSetDrag(p, look.drag);
  if (look.blend != BIX_BLEND_NORMAL) bixParticleSetBlend(p, look.blend);
  return p;
}
// For rows of the "effect" sheet only. The hair and whole-texture rows belong to other textures,
// so their recipes call bixParticleSetTexture directly.
void Cell(int32_t p, int32_t cell) { bixParticleSetTexture(p, Effect(), &bixEffectCells[cell]); }
void RandomCell(int32_t p, int32_t first, int32_t count) { Cell(p, first + rand() % count); }
// The animation steps through consecutive rows from first, so frames must not reach past that
// animation's rows into the next one.
void Anim(int32_t p, int32_t first, float frames, uint8_t loop = 0) {
  bixParticleSetAnim(p, Effect(), &bixEffectCells[first], loop, frames, 1.0f);
}

// The spark kinds of effects 0 and 1.
enum SparkKind { SPARK_TRAIL = 0, SPARK_PUFF = 1, SPARK_SPARK = 2, SPARK_SLOW = 3 };
// x means different things by kind: for the puffs and sparks it is the start size, for the trail
// it is the stride along v and also the base of its lifetimes and sizes.
void PutSpark(int32_t kind, const K5WVector& q, const K5WVector& v, float x) {
  Look look;
  look.vel = v;
  look.accel = V(0.0f, -0.005f, 0.0f);
  switch (kind) {
    case SPARK_PUFF: {
      look.colour = {1.0f, 1.0f, 1.0f, 0.8f};
      // The puff swells by a quarter over its life: a size of 120 grows 1.5 a frame for 20 frames
      // and ends at 150.
      look.fade = 16, look.life = 20, look.scale = x, look.grow = x / 80.0f;
      const int32_t p = Start(q, look);
      if (p >= 0) Anim(p, BIX_CELL_PUFF, 15.0f);
      return;
    }
    case SPARK_SPARK:
    case SPARK_SLOW: {
      const bool slow = kind == SPARK_SLOW;
      look.colour = slow ? kWhite : kSparkColour;
      look.fade = slow ? 70 : 40, look.life = slow ? 80 : 56;
      // The slow spark shrinks to nothing exactly at its end (40 loses 0.5 a frame for 80 frames).
      // The other keeps an eighth: 80 loses 1.25 a frame for 56 frames and ends at 10.
      look.scale = x, look.grow = -x / (slow ? 80.0f : 64.0f);
      const int32_t p = Start(q, look);
      if (p >= 0) RandomCell(p, BIX_CELL_SPARK, 4);
      return;
    }
    case SPARK_TRAIL: {
      // Here v lays out a path instead of moving the particles: twelve of them are placed along a
      // curve that begins three strides from q, and each one then drifts only slightly upward.
      K5WVector step = Scaled(v, x);
      K5WVector point = Add(q, Scaled(step, 3.0f));
      const int32_t whole = static_cast<int32_t>(x);
      look.vel = V(0.0f, -0.005f, 0.0f);
      look.colour = {1.0f, 0.9f, 0.6f, 0.5f};
      look.grow = 0.2f;
      for (int32_t i = 0; i < 12; i++) {
        // Each particle lives a frame less than the one before and waits a frame more. With x = 10
        // the lives run from 30 to 19 and the fades from 20 to 9; a small x would drive the later
        // fades below zero.
        look.fade = whole - i + 10, look.life = whole - i + 20;
        look.scale = x + 12.0f - 1.5f * static_cast<float>(i);
        const int32_t p = Start(point, look);
        // a lost particle leaves the point where it was
        if (p < 0) continue;
        RandomCell(p, BIX_CELL_SPARK, 4);
        bixParticleSetDelay(p, i);
        point = Add(point, step);
        step.x *= 0.88f;
        step.z *= 0.88f;
        // The added 0.3 acts as gravity and bends the path. A vertical stride of -10 becomes -8.5,
        // then -7.18; one that starts at -5 turns downward after nine steps.
        step.y = step.y * 0.88f + 0.3f;
      }
      return;
    }
    default: return;
  }
}

// Takes up to 116 of the 256 particles in one call: 56 sparks at random angles on a cylinder of
// radius 40, each 5 units above the last, and five trails of twelve.
void SparkFountain(const K5WVector& P, const K5WVector& D) {
  for (int32_t k = 0; k < 56; k++) {
    const float a = bixRandSigned(3.1416f);
    PutSpark(SPARK_SPARK, V(P.x + 40.0f * std::sin(a), P.y - 5.0f * k, P.z + 40.0f * std::cos(a)), D, 80.0f);
  }
  for (int32_t m = 0; m < 5; m++) {
    const float b = static_cast<float>(m) * kTwoPi / 5.0f;
    // Between -1.5 and -0.5, so each trail sets off upward, with the five spread evenly around the
    // circle.
    const float y = bixRandSigned(0.5f) - 1.0f;
    PutSpark(SPARK_TRAIL, V(P.x, P.y - 32.0f, P.z), V(std::sin(b), y, std::cos(b)), 10.0f);
  }
}

// Each of the eight spokes gets three puffs and two sparks, 40 particles in total. The puffs climb
// in steps of 36 while their radius narrows from 72 to 64 to 60.
void RingBurst(const K5WVector& P, const K5WVector& D) {
  for (int32_t k = 0; k < 8; k++) {
    const float w = static_cast<float>(k) * kTwoPi * 0.125f;
    float r = bixRandSigned(16.0f);
    PutSpark(SPARK_PUFF, Add(P, V(72.0f * std::sin(w), r, 72.0f * std::cos(w))), D, 120.0f);
    const float o = bixRandSigned(0.3f);
    r = bixRandSigned(16.0f);
    PutSpark(SPARK_PUFF, Add(P, V(64.0f * std::sin(w + o), -36.0f + r, 64.0f * std::cos(w + o))), D, 120.0f);
    // The angle builds on the previous layer's instead of on w, so a spoke leans as it rises
    // instead of scattering around a straight column.
    const float w2 = w + o + bixRandSigned(0.3f);
    r = bixRandSigned(16.0f);
    PutSpark(SPARK_PUFF, Add(P, V(60.0f * std::sin(w2), -72.0f + r, 60.0f * std::cos(w2))), D, 120.0f);
    const float w3 = w2 + bixRandSigned(0.1f);
    r = bixRandSigned(32.0f);
    PutSpark(SPARK_SPARK, Add(P, V(48.0f * std::sin(w3), r, 48.0f * std::cos(w3))), D, 70.0f);
    const float o2 = bixRandSigned(0.1f);
    r = bixRandSigned(32.0f);
    PutSpark(SPARK_SLOW, Add(P, V(56.0f * std::sin(w3 + o2), r, 56.0f * std::cos(w3 + o2))), D, 40.0f);
  }
}

void DustRing(const K5WVector& P, const K5WColor& colour) {
  for (int32_t k = 0; k < 10; k++) {
    const float w = static_cast<float>(k) * 0.628f;
    Look look;
    // The draws sit in separate statements because C++ leaves the order of evaluating function
    // arguments open; this way x takes its random number before z with any compiler.
    const float sx = bixRand(0.5f) + 0.5f;
    const float sz = bixRand(0.5f) + 0.5f;
    look.vel = V(std::sin(w) * sx, 0.0f, std::cos(w) * sz);
    // The outward speed falls by a fortieth of its start value per frame. Lives run from 12 to 19
    // frames, so a particle loses less than half of it and is still moving out when it ends.
    look.accel = V(-look.vel.x / 40.0f, -0.02f, -look.vel.z / 40.0f);
    look.colour = colour;
    const int32_t r = R8();
    look.fade = 4 + r, look.life = 12 + r;
    // The smallest start size is 12 and the longest life 19 frames, a loss of 9.5, so the size
    // stays positive. Check this again when changing any of the three.
    look.scale = bixRand(10.0f) + 12.0f, look.grow = -0.5f;
    const int32_t p = Start(P, look);
    if (p >= 0) Anim(p, BIX_CELL_BURST, 3.0f);
  }
}

// Particles thrown up from the position: n of them, speed, gravity, life and size.
struct Spray {
  // Recipes fill this by position, so the field order matters. A positive gravity pulls down, and
  // shrink is the size lost per frame, given as a positive number.
  int32_t count;
  float speed, gravity;
  int32_t fade, life;
  float scale, shrink;
  int32_t blend;
};
// decorate runs only for particles that started, and after the look is applied, so it can set the
// texture and override other settings. No delay is set here, so the whole spray appears at once.
template <typename Decorate>
void UpSpray(const K5WVector& P, const Spray& s, Decorate decorate) {
  for (int32_t i = 0; i < s.count; i++) {
    Look look;
    look.vel = Scaled(UpUnit(), s.speed);
    look.accel = V(0.0f, s.gravity, 0.0f);
    look.fade = s.fade, look.life = s.life, look.scale = s.scale, look.grow = -s.shrink, look.blend = s.blend;
    const int32_t p = Start(P, look);
    if (p >= 0) decorate(p);
  }
}

K5WVector WaterSurface(const K5WVector& P) {
  K5WVector surface{};
  // Falls back to the position itself when no water surface is found there.
  return qujGetWaterSurfacePos(&P, &surface) ? surface : P;
}

void ColourSnow(const K5WVector& P, bool blown) {
  // Starts in the same frame take different tokens, so neighbouring falls spin opposite ways
  // according to the parity of theirs.
  const int32_t first = (bixGetEffectSlot() % 2 == 0) ? BIX_CELL_SPIN : BIX_CELL_SPIN_BACK;
  K5WVector wind{};
  if (blown) {
    K5WVector e{}, t{};
    qujCameraGetPos(&e);
    qujCameraGetTarget(&t);
    // The view direction on the ground turned by a quarter, so the flakes cross the picture
    // sideways: looking along +z gives wind along +x. With a camera looking straight down, Unit
    // returns up, and only the fall speed set below remains.
    wind = Unit(V(t.z - e.z, 0.0f, -(t.x - e.x)));
    wind.x *= 4.0f;
    wind.z *= 4.0f;
    // Set after the scaling, so it is the final fall speed whatever Unit put in y.
    wind.y = 0.75f;
  }
  const int32_t count = blown ? 16 : 64;
  for (int32_t m = 0; m < count; m++) {
    Look look;
    const K5WVector at = Add(P, RandVector(64.0f));
    if (blown) {
      look.vel = wind;
      look.colour = kGreys[rand() % 3];
    } else {
      const float vx = bixRandSigned(1.0f);
      const float vz = bixRandSigned(1.0f);
      look.vel = V(vx, 1.0f, vz);
      look.colour = RandomSeven();
    }
    look.fade = 4, look.life = 120, look.scale = 3.0f;
    const int32_t p = Start(at, look);
    if (p < 0) continue;
    // A random playing speed from 0.3 to 1 keeps the flakes from turning in step.
    bixParticleSetAnim(p, Effect(), &bixEffectCells[first], 1, 7.0f, bixRand(0.7f) + 0.3f);
    // Both variants spread their starts over about 32 frames: 16 blown flakes two frames apart, or
    // 64 calm ones at two per frame.
    bixParticleSetDelay(p, blown ? 2 * m : m / 2);
  }
}

void Glow(const K5WVector& P, bool follow) {
  const K5WVector origin = V(0.0f, 0.0f, 0.0f);
  // When following, positions are offsets from the player, so the ring sits at the origin and P is
  // not used.
  bixStartModelEffect(BIX_MODEL_RING, follow ? &origin : &P, 100, 30, follow ? 1 : 0, 1.0f);
  for (int32_t m = 0; m < 60; m++) {
    Look look;
    const float x = bixRandSigned(20.0f);
    const float z = bixRandSigned(20.0f);
    const K5WVector at = follow ? V(x, 0.0f, z) : V(P.x + x, P.y, P.z + z);
    look.accel = V(0.0f, -0.2f, 0.0f);
    look.fade = 4, look.life = 32, look.scale = 2.0f, look.blend = BIX_BLEND_ADD;
    const int32_t p = Start(at, look);
    if (p < 0) continue;
    // Start placed the particle before it was set to follow, so the position is given again once
    // it counts as an offset from the player.
    if (follow) {
      bixParticleSetFollow(p, 1);
      bixParticleSetPos(p, &at);
    }
    RandomCell(p, BIX_CELL_GLITTER, 4);
    // One appears per frame, but the 60 slots are taken from the pool at once, since a waiting
    // particle already occupies its slot.
    bixParticleSetDelay(p, m);
  }
}

void Pops(const K5WVector& P, int32_t count, float radius, float raise, const K5WColor& colour, int32_t life,
          float scale, int32_t blend) {
  for (int32_t m = 0; m < count; m++) {
    Look look;
    // The points lie on the surface of a sphere around P, lifted by raise. Effect 30 uses radius
    // 40 and raise 45, so its lowest point is still 5 above P.
    K5WVector at = Add(P, Scaled(Unit(RandVector(1.0f)), radius));
    at.y -= raise;
    look.colour = colour;
    look.accel = V(0.0f, 0.01f, 0.0f);
    look.fade = 4, look.life = life, look.scale = scale, look.grow = -1.0f, look.blend = blend;
    const int32_t p = Start(at, look);
    if (p < 0) continue;
    Cell(p, BIX_CELL_STAR);
    bixParticleSetDelay(p, m);
  }
}

void Burst(const K5WVector& P, const K5WColor& colour) {
  for (int32_t i = 0; i < 20; i++) {
    Look look;
    look.colour = colour;
    // Losing a tenth of the speed each frame makes the burst shoot out and then hang: 6 falls to
    // about 1.7 after 12 frames, and the drag alone would limit the travel to about 60 units.
    look.drag = 0.9f;
    look.vel = Scaled(Unit(RandVector(1.0f)), 6.0f);
    look.accel = V(0.0f, -0.04f, 0.0f);
    const int32_t r = R8();
    look.fade = 4 + r, look.life = 12 + r;
    // At most 19 frames at -5 take 95 off a size of at least 100, so the size stays above zero.
    look.scale = bixRand(30.0f) + 100.0f, look.grow = -5.0f;
    const int32_t p = Start(P, look);
    if (p >= 0) Anim(p, BIX_CELL_BURST, 3.0f);
  }
}

void FlameColumn(const K5WVector& P, int32_t count, const K5WColor& colour) {
  for (int32_t m = 0; m < count; m++) {
    Look look;
    look.colour = colour;
    look.vel = Scaled(UpUnit(), 6.0f);
    look.drag = 0.9f;
    look.accel = V(0.0f, -0.2f, 0.0f);
    const int32_t r = R16();
    look.fade = 4 + r, look.life = 14 + r;
    look.scale = bixRand(30.0f) + 100.0f, look.grow = -5.0f;
    // The start points are stacked 1.5 apart, so count sets the height as well as the density: 48
    // particles make a column about 70 tall. There is no delay, so it stands at once.
    const int32_t p = Start(V(P.x, P.y - 1.5f * static_cast<float>(m), P.z), look);
    if (p >= 0) Anim(p, BIX_CELL_BURST, 3.0f);
  }
}

void Ripple(const K5WVector& at, const K5WColor& colour) {
  Look look;
  look.colour = colour;
  // Grows from 12 to 48 over its 24 frames and fades during the second half.
  look.fade = 12, look.life = 24, look.scale = 12.0f, look.grow = 1.5f, look.blend = BIX_BLEND_ADD;
  const int32_t p = Start(at, look);
  if (p < 0) return;
  bixParticleSetRot(p, &kFlat);
  Anim(p, BIX_CELL_FLASH, 3.0f);
}

// A flat ring rising from the ground, the k-th after 6k frames.
void RisingRing(const K5WVector& at, const K5WColor& colour, int32_t k, bool follow) {
  Look look;
  look.colour = colour;
  look.vel = V(0.0f, -1.5f, 0.0f);
  look.fade = 8, look.life = 36, look.scale = bixRand(16.0f) + 32.0f, look.blend = BIX_BLEND_ADD;
  const int32_t p = Start(at, look);
  if (p < 0) return;
  // Start has set an even scale with no growth; this second call replaces it so that only the y
  // size shrinks, by 2.9 over the 36 frames.
  const K5WVector s = V(look.scale, look.scale, look.scale), g = V(0.0f, -0.08f, 0.0f);
  bixParticleSetScale(p, &s, &g);
  if (follow) {
    bixParticleSetFollow(p, 1);
    bixParticleSetPos(p, &at);
  }
  bixParticleSetRot(p, &kFlat);
  Cell(p, BIX_CELL_RING);
  bixParticleSetDelay(p, 6 * k);
}

void ShockRing(const K5WVector& P) {
  // Begins as a copy of P, so the height is defined even if the collision test writes nothing.
  K5WVector ground = P;
  Gxo3DGetObjCollisionY(qujFieldGetObject(QUJ_FIELD_OBJ_GROUND_COLLISION), &ground, &P);
  Look look;
  look.colour = kSparkColour;
  look.fade = 6, look.life = 12, look.scale = 80.0f, look.grow = 15.0f, look.blend = BIX_BLEND_ADD;
  // Raised 5 units above the ground so that the flat ring does not coincide with the surface. It
  // grows from 80 to 260 in its 12 frames.
  const int32_t p = Start(V(P.x, ground.y - 5.0f, P.z), look);
  if (p >= 0) {
    bixParticleSetRot(p, &kFlat);
    Anim(p, BIX_CELL_FLASH, 3.0f);
  }
  for (int32_t m = 0; m < 24; m++) {
    Look b;
    b.colour = kSparkColour;
    b.vel = Scaled(HorizontalUnit(), 6.0f);
    b.drag = 0.96f;
    b.accel = V(0.0f, -0.1f, 0.0f);
    const int32_t r = R8();
    b.fade = 20 + r, b.life = 32 + r;
    b.scale = bixRand(30.0f) + 100.0f, b.grow = -2.0f;
    const int32_t q = Start(P, b);
    if (q < 0) continue;
    Anim(q, BIX_CELL_BURST, 3.0f);
    // Integer division gives three waves of eight, one frame apart.
    bixParticleSetDelay(q, m / 8);
  }
}

void DustCloud(const K5WVector& P) {
  for (int32_t m = 0; m < 20; m++) {
    Look look;
    look.colour = kSparkColour;
    look.vel = Scaled(HorizontalUnit(), 4.0f);
    look.drag = 0.92f;
    look.accel = V(0.0f, -0.15f, 0.0f);
    const int32_t r = R8();
    look.fade = 20 + r, look.life = 40 + r;
    look.scale = bixRand(20.0f) + 70.0f, look.grow = -2.0f;
    const int32_t p = Start(P, look);
    if (p < 0) continue;
    Anim(p, BIX_CELL_BURST, 3.0f);
    bixParticleSetDelay(p, m / 3);
  }
}

void HairStrands(const K5WVector& P, const K5WVector& D) {
  for (int32_t i = 0; i < 8; i++) {
    Look look;
    K5WVector v{};
    // The large spread of 3.0, against 0.52 for the puzzle pieces, scatters the strands widely
    // around D instead of keeping them in a narrow cone.
    bixRandTurn(&v, &D, 3.0f);
    look.vel = Scaled(v, 5.0f);
    look.drag = 0.9f;
    look.accel = V(0.0f, 0.2f, 0.0f);
    look.fade = 4, look.life = 18, look.scale = 10.0f, look.grow = -0.1f;
    const int32_t p = Start(P, look);
    if (p >= 0)
      bixParticleSetTexture(p, bixGetEffectTexture(BIX_TEX_HAIR), &bixEffectCells[BIX_CELL_HAIR + rand() % 4]);
  }
}

void SmokeColumn(const K5WVector& P) {
  for (int32_t m = 0; m < 25; m++) {
    Look look;
    look.colour = {0.5f, 0.5f, 0.5f, 0.5f};
    look.vel = Scaled(UpUnit(), 3.0f);
    look.drag = 0.9f;
    look.accel = V(0.0f, -0.2f, 0.0f);
    look.fade = 2, look.life = 15, look.scale = bixRand(10.0f) + 40.0f, look.grow = -1.5f;
    // Subtractive blending makes the grey darken what is behind it, so a lighter colour here would
    // give darker smoke.
    look.blend = BIX_BLEND_SUB;
    const int32_t p = Start(V(P.x, P.y - 0.5f * static_cast<float>(m), P.z), look);
    if (p >= 0) Anim(p, BIX_CELL_PUFF, 15.0f);
  }
}

void PuzzlePieces(const K5WVector& P) {
  const K5WVector accel = V(0.0f, 0.04f, 0.0f), scale = V(1.0f, 1.0f, 1.0f), still = V(0.0f, 0.0f, 0.0f);
  // Twelve pieces are the whole model-effect pool. If rings or splashes are running, the starts
  // that find no slot do nothing and fewer pieces fly.
  for (int32_t i = 0; i < 12; i++) {
    const K5WVector up = V(0.0f, -4.0f - bixRand(7.0f), 0.0f);
    K5WVector vel{};
    bixRandTurn(&vel, &up, 0.52f);
    bixStartModelEffectEx(BIX_MODEL_PIECE, &P, &vel, &accel, &scale, &still, 100, 10, 0);
  }
}

void ColourSparkle(const K5WVector& P) {
  // Drawn once before the loop, so the sparkle has a single colour; LateFirework draws one per
  // particle instead.
  const K5WColor colour = RandomSeven();
  for (int32_t m = 0; m < 21; m++) {
    Look look;
    look.colour = colour;
    look.vel = Scaled(UpUnit(), 3.0f);
    look.drag = 0.9f;
    look.accel = V(0.0f, 0.1f, 0.0f);
    look.fade = 20, look.life = 30, look.scale = 3.0f, look.grow = -0.15f, look.blend = BIX_BLEND_ADD;
    // Starts one velocity step out, so the stars first appear 3 units from P rather than piled on
    // it.
    const int32_t p = Start(Add(P, look.vel), look);
    if (p < 0) continue;
    Cell(p, BIX_CELL_STAR);
    bixParticleSetDelay(p, m / 3);
  }
}

// Takes no position because everything here is an offset from the player and follows them.
void RingsAndSpiral() {
  const K5WVector origin = V(0.0f, 0.0f, 0.0f);
  for (int32_t k = 0; k < 3; k++) RisingRing(origin, kWhite, k, true);
  for (int32_t m = 0; m < 24; m++) {
    const float x = bixRandSigned(1.0f);
    const float z = bixRandSigned(1.0f);
    const K5WVector u = Scaled(Unit(V(x, 0.0f, z)), 16.0f);
    // Each star starts 2 units higher and a frame later than the last, on a circle of radius 16.
    // The angle is random, so they climb a cylinder rather than winding around it.
    const K5WVector at = V(u.x, -2.0f * static_cast<float>(m), u.z);
    Look look;
    look.colour = {1.0f, 1.0f, 0.0f, 1.0f};
    look.fade = 10, look.life = 20, look.scale = 5.0f, look.blend = BIX_BLEND_ADD;
    const int32_t p = Start(at, look);
    if (p < 0) continue;
    bixParticleSetFollow(p, 1);
    bixParticleSetPos(p, &at);
    Cell(p, BIX_CELL_STAR);
    bixParticleSetDelay(p, m);
  }
}

void GrowingRings(const K5WVector& P) {
  const K5WVector still = V(0.0f, 0.0f, 0.0f), grow = V(0.01f, 0.007f, 0.01f);
  // The rings start with almost no width but 0.6 of their height, then open to about 0.52 and 0.57
  // wide and 0.96 high over 52 frames.
  const K5WVector first = V(0.0f, 0.6f, 0.0f), second = V(0.05f, 0.6f, 0.05f);
  bixStartModelEffectEx(BIX_MODEL_RING, &P, &still, &still, &first, &grow, 52, 10, 0);
  bixStartModelEffectEx(BIX_MODEL_RING, &P, &still, &still, &second, &grow, 52, 10, 0);
}

void LateFirework(const K5WVector& P) {
  for (int32_t m = 0; m < 48; m++) {
    Look look;
    look.colour = RandomSeven();
    look.drag = 0.9f;
    look.vel = Scaled(Unit(RandVector(1.0f)), 6.0f);
    look.accel = V(0.0f, -0.04f, 0.0f);
    look.fade = 10, look.life = 15, look.scale = bixRand(20.0f) + 100.0f, look.grow = -5.0f;
    look.blend = BIX_BLEND_ADD;
    const int32_t p = Start(P, look);
    if (p < 0) continue;
    Anim(p, BIX_CELL_PUFF, 15.0f);
    // The first three wait 25 frames and the last three 40. Their slots are held during the wait,
    // so 48 particles are missing from the pool before anything shows.
    bixParticleSetDelay(p, m / 3 + 25);
  }
}

// Recipes whose work is written out here rather than shared with others.

void RisingDrop(const K5WVector& P) {
  const K5WVector o = RandVector(5.0f);
  Look look;
  // The random offset also gives the sideways velocity, so the drop moves away from P. The
  // acceleration is positive in y, which pulls it down.
  look.vel = V(0.1f * o.x, 0.0f, 0.1f * o.z);
  look.accel = V(0.0f, 0.25f, 0.0f);
  look.fade = 20, look.life = 40, look.scale = 2.4f, look.grow = -0.1f;
  const int32_t p = Start(Add(P, o), look);
  if (p < 0) return;
  Cell(p, BIX_CELL_DROP);
  bixParticleSetLight(p, 1);
}

void SmokePuff(const K5WVector& P, const K5WVector& D) {
  Look look;
  look.vel = D;
  look.accel = V(0.0f, -0.05f, 0.0f);
  look.colour = {0.5f, 0.5f, 0.5f, 0.5f};
  look.fade = 16, look.life = 20, look.scale = 22.0f, look.blend = BIX_BLEND_SUB;
  const int32_t p = Start(P, look);
  if (p >= 0) Anim(p, BIX_CELL_PUFF, 15.0f);
}

void TurningLeaves(const K5WVector& P) {
  UpSpray(P, {5, 2.0f, 0.15f, 3, 12, 8.0f, 0.1f, BIX_BLEND_NORMAL}, [](int32_t p) {
    bixParticleSetTexture(p, bixGetEffectTexture(BIX_TEX_E003), &bixEffectCells[BIX_CELL_WHOLE]);
    // The angles are drawn once per particle and give it a fixed tilt; setting them also stops the
    // sprite from facing the camera.
    const K5WVector rot = RandVector(1.57f);
    bixParticleSetRot(p, &rot);
  });
}

void TwinkleColumn(const K5WVector& P) {
  for (int32_t j = 0; j < 32; j++) {
    Look look;
    const float x = bixRandSigned(20.0f);
    const float z = bixRandSigned(20.0f);
    look.vel = V(0.0f, 0.5f, 0.0f);
    look.accel = V(0.0f, 0.05f, 0.0f);
    look.colour = {1.0f, 1.0f, 1.0f, 0.6f};
    look.fade = 4, look.life = 64, look.scale = 8.0f;
    // Starts 128 above P; with its speed and acceleration it falls about 135 in 64 frames, so it
    // ends close to the height of P.
    const int32_t p = Start(V(P.x + x, P.y - 128.0f, P.z + z), look);
    if (p < 0) continue;
    Anim(p, BIX_CELL_TWINKLE, 3.0f, 1);
    bixParticleSetDelay(p, 2 * j);
  }
}

void GlitterRise(const K5WVector& P) {
  for (int32_t i = 0; i < 16; i++) {
    Look look;
    const float x = bixRandSigned(10.0f);
    const float z = bixRandSigned(10.0f);
    // The only movement: from rest this lifts a particle roughly 100 units over its 32 frames,
    // slowly at first.
    look.accel = V(0.0f, -0.2f, 0.0f);
    look.colour = {0.5f, 0.5f, 0.5f, 0.5f};
    look.fade = 4, look.life = 32, look.scale = 6.0f, look.grow = -0.2f, look.blend = BIX_BLEND_SUB;
    const int32_t p = Start(V(P.x + x, P.y, P.z + z), look);
    if (p < 0) continue;
    RandomCell(p, BIX_CELL_GLITTER, 4);
    bixParticleSetDelay(p, i);
  }
}

void StarBurst(const K5WVector& P) {
  for (int32_t i = 0; i < 24; i++) {
    Look look;
    look.vel = Scaled(Unit(RandVector(1.0f)), 10.0f);
    // A strong brake: the drag alone would limit the speed of 10 to about 33 units of travel, so
    // the stars spread to a small ball and then hang there.
    look.drag = 0.7f;
    look.accel = V(0.0f, 0.02f, 0.0f);
    look.fade = 20, look.life = 30, look.scale = 6.0f, look.grow = -0.15f, look.blend = BIX_BLEND_ADD;
    const int32_t p = Start(P, look);
    if (p >= 0) Cell(p, BIX_CELL_STAR);
  }
}

void TwinkleFountain(const K5WVector& P) {
  for (int32_t i = 0; i < 15; i++) {
    Look look;
    const float x = bixRandSigned(0.33f);
    const float y = -bixRand(1.0f);
    const float z = bixRandSigned(0.33f);
    // The sideways range is a third of the upward one, so most directions are steep, but a small y
    // can still give a nearly level one.
    look.vel = Scaled(Unit(V(x, y, z)), 2.0f);
    look.accel = V(0.0f, 0.15f, 0.0f);
    look.fade = 4, look.life = 18, look.scale = 6.0f, look.grow = -0.2f, look.blend = BIX_BLEND_ADD;
    const int32_t p = Start(P, look);
    if (p >= 0) Anim(p, BIX_CELL_TWINKLE, 3.0f, 1);
  }
}

void ThreeRings(const K5WVector& P) {
  // The larger a ring, the longer it lives, by 5 frames each, so they vanish from the smallest
  // outward. Takes 3 of the 12 model slots.
  bixStartModelEffect(BIX_MODEL_RING, &P, 30, 10, 0, 0.4f);
  bixStartModelEffect(BIX_MODEL_RING, &P, 35, 10, 0, 0.5f);
  bixStartModelEffect(BIX_MODEL_RING, &P, 40, 10, 0, 0.6f);
}

void Flash(const K5WVector& P) {
  Look look;
  look.colour = {1.0f, 0.5f, 0.0f, 1.0f};
  look.fade = 16, look.life = 20, look.scale = 64.0f;
  const int32_t p = Start(P, look);
  if (p >= 0) Anim(p, BIX_CELL_FLASH, 3.0f);
}

// The recipe of each effect number, by position and direction; 13 shows nothing.
using Recipe = void (*)(const K5WVector& P, const K5WVector& D);
using V3 = const K5WVector&;
// The effect number is the index, so the order is the catalogue: a row inserted or removed in the
// middle renumbers those after it. The number comments are only labels. The lambdas capture
// nothing, which lets them convert to plain function pointers.
constexpr Recipe kRecipes[] = {
    /* 0 */ [](V3 P, V3 D) { SparkFountain(P, D); },
    /* 1 */ [](V3 P, V3 D) { RingBurst(P, D); },
    /* 2 */
    [](V3 P, V3) {
      DustRing(P, {1.0f, 0.9f, 0.6f, 0.5f});
    },
    /* 3 */
    [](V3 P, V3) {
      DustRing(P, {1.0f, 1.0f, 1.0f, 0.8f});
      UpSpray(P, {5, 2.0f, 0.25f, 3, 10, 8.0f, 0.5f, BIX_BLEND_NORMAL}, [](int32_t p) { Cell(p, BIX_CELL_STAR); });
    },
    /* 4 */
    [](V3 P, V3) {
      const K5WVector at = WaterSurface(P);
      bixStartModelEffect(BIX_MODEL_SPLASH, &at, 60, 0, 0, 0.4f);
    },
    /* 5 */ [](V3 P, V3) { ColourSnow(P, false); },
    /* 6 */ [](V3 P, V3) { ColourSnow(P, true); },
    /* 7 */ [](V3 P, V3) { Glow(P, true); },
    /* 8 */
    [](V3 P, V3) {
      Pops(P, 30, 20.0f, 0.0f, {1.0f, 1.0f, 0.2f, 1.0f}, 32, 10.0f, BIX_BLEND_NORMAL);
    },
    /* 9 */ [](V3 P, V3) { Glow(P, false); },
    /* 10 */
    [](V3 P, V3) {
      Burst(P, {1.0f, 0.4f, 0.4f, 1.0f});
    },
    /* 11 */ [](V3 P, V3) { RisingDrop(P); },
    /* 12 */ [](V3 P, V3 D) { SmokePuff(P, D); },
    /* 13 */ nullptr,
    /* 14 */ [](V3 P, V3) { TurningLeaves(P); },
    /* 15 */ [](V3 P, V3) { TwinkleColumn(P); },
    /* 16 */
    [](V3 P, V3) {
      Burst(P, {1.0f, 0.3f, 1.0f, 1.0f});
    },
    /* 17 */
    [](V3 P, V3) {
      UpSpray(P, {16, 2.0f, 0.15f, 4, 18, 8.0f, 0.1f, BIX_BLEND_ADD},
              [](int32_t p) { Anim(p, BIX_CELL_TWINKLE, 3.0f, 1); });
    },
    /* 18 */ [](V3 P, V3) { GlitterRise(P); },
    /* 19 */ [](V3 P, V3) { StarBurst(P); },
    /* 20 */ [](V3 P, V3) { TwinkleFountain(P); },
    /* 21 */ [](V3 P, V3) { ThreeRings(P); },
    /* 22 */ [](V3 P, V3) { Flash(P); },
    /* 23 */ [](V3 P, V3) { ShockRing(P); },
    /* 24 */ [](V3 P, V3) { DustCloud(P); },
    /* 25 */
    [](V3 P, V3) {
      FlameColumn(P, 48, {1.0f, 0.1f, 0.1f, 1.0f});
    },
    /* 26 */
    [](V3 P, V3) {
      FlameColumn(P, 30, {0.5f, 1.0f, 0.5f, 1.0f});
    },
    /* 27 */
    [](V3 P, V3) {
      FlameColumn(P, 30, {0.9f, 1.0f, 0.2f, 1.0f});
    },
    /* 28 */ [](V3 P, V3 D) { HairStrands(P, D); },
    /* 29 */ [](V3 P, V3) { SmokeColumn(P); },
    /* 30 */
    [](V3 P, V3) {
      Pops(P, 30, 40.0f, 45.0f, {0.8f, 0.2f, 0.4f, 1.0f}, 16, 18.0f, BIX_BLEND_ADD);
    },
    /* 31 */
    [](V3 P, V3) {
      K5WVector at = WaterSurface(P);
      // One unit above the surface, so the flat ripple does not lie in the same plane as the
      // water.
      at.y -= 1.0f;
      Ripple(at, {1.0f, 1.0f, 1.0f, 0.5f});
    },
    /* 32 */
    [](V3 P, V3) {
      Ripple(P, {1.0f, 1.0f, 1.0f, 0.5f});
    },
    /* 33 */
    [](V3 P, V3) {
      // Eight separately coloured rings that stay at P, the last after 42 frames.
      for (int32_t k = 0; k < 8; k++) RisingRing(P, RandomSeven(), k, false);
    },
    /* 34 */ [](V3 P, V3) { PuzzlePieces(P); },
    /* 35 */ [](V3 P, V3) { ColourSparkle(P); },
    /* 36 */ [](V3, V3) { RingsAndSpiral(); },
    /* 37 */ [](V3 P, V3) { GrowingRings(P); },
    /* 38 */ [](V3 P, V3) { LateFirework(P); },
    /* 39 */
    [](V3 P, V3) {
      UpSpray(P, {8, 2.0f, 0.15f, 3, 10, 3.0f, 0.3f, BIX_BLEND_NORMAL}, [](int32_t p) { Cell(p, BIX_CELL_DROP); });
    },
    /* 40 */
    [](V3 P, V3) {
      Ripple(V(P.x, P.y - 1.0f, P.z), {1.0f, 0.0f, 0.8f, 0.5f});
    },
};
// Catches a missing or extra row, but not two rows that have changed places.
static_assert(std::size(kRecipes) == 41, "a recipe for each effect number 0-40");

}  // namespace

// The range tests must come before the table lookup. pos and dir are read without a null check,
// and are copied with w set to 1, so a recipe works on its own vectors even if the caller's
// change.
void bixRunEffectRecipe(int32_t effect, const K5WVector* pos, const K5WVector* dir) {
  // numbers outside the catalogue show nothing
  if (effect < 0 || effect >= int32_t(std::size(kRecipes)) || kRecipes[effect] == nullptr) return;
  kRecipes[effect](V(pos->x, pos->y, pos->z), V(dir->x, dir->y, dir->z));
}
