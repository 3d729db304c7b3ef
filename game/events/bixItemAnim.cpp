// The item pop, the item throw and the item raise.
#include "game/events/bixItemAnim.h"

#include <cmath>

#include "game/events/bixUtil.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kSePop = 13;
constexpr int32_t kMotionStand = 1, kMotionSwing = 15, kMotionTakeOut = 16, kMotionLift = 17, kMotionRaise = 18;

// The pop has its own record, so it can run beside a throw or a raise, which both use toss and
// take it over from each other.
bixItemPop pop = {-1, 0.0f, BIX_POP_IDLE};
bixItemThrow toss = {BIX_THROW_IDLE, -1, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};

K5WVector V(float x, float y, float z) { return K5WVector{x, y, z, 1.0f}; }

void SetItemScale(int32_t item, float s) {
  const K5WVector v = V(s, s, s);
  qujItemObjectSetScale(item, &v);
}

// The thrown item is put away and the player stands.
void EndThrow() {
  qujPlayerPlayMotion(kMotionStand, 1);
  if (toss.item >= 0) qujItemObjectSetVisibleFlag(toss.item, 0);
  toss.item = -1;
  toss.state = BIX_THROW_IDLE;
}

}  // namespace

// Only the two records are cleared. Objects in flight, the player's motion and KM_STATUS_EVENT
// stay as they are.
void bixResetItemAnim() {
  pop = bixItemPop{-1, 0.0f, BIX_POP_IDLE};
  toss = bixItemThrow{BIX_THROW_IDLE, -1, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
}

void bixStartItemPop(int32_t object) {
  K5WVector at{};
  qujPlayerGetPos(&at);
  // Negative y is up, so the object starts 30 units above the player's position.
  at.y -= 30.0f;
  qujObjectSetPos(object, &at);
  qujObjectSetGroundFollow(object, 0);
  qujObjectSetVisible(object, 1);
  pop.object = object;
  pop.speed = -10.0f;
  pop.state = BIX_POP_WAITING;
}

void bixItemPopProc() {
  if (pop.state == BIX_POP_WAITING) {
    // Nothing moves until dialog 1 is closed, so the item leaps out after its message. The event
    // flag is released here, before the flight.
    if (kmhobiGetDialog1Stat() != 0) return;
    GxoPlaySE(kSePop);
    kmStatusFlags &= ~KM_STATUS_EVENT;
    pop.state = BIX_POP_FLYING;
    return;
  }
  if (pop.state != BIX_POP_FLYING || pop.object < 0) return;
  K5WVector rot{}, at{}, player{}, scale{};
  qujObjectGetRot(pop.object, &rot);
  rot.y += 0.5f;
  qujObjectSetRot(pop.object, &rot);
  // The speed changes before it is used: the first move is -9.4. It turns positive on step 17 (-10
  // + 10.2 = 0.2) and passes 10 on step 34 (10.4), which ends the pop.
  pop.speed += 0.6f;
  qujObjectGetPos(pop.object, &at);
  qujPlayerGetPos(&player);
  // x and z are taken from the player every frame, so the item falls back into a player who has
  // moved meanwhile.
  at.x = player.x;
  at.z = player.z;
  at.y += pop.speed;
  qujObjectSetPos(pop.object, &at);
  // Shrinking begins with the fall. From scale 1 at 0.08 a frame it reaches 0 in 13 steps, before
  // the 18 falling steps are over.
  if (pop.speed > 0.0f) {
    qujObjectGetScale(pop.object, &scale);
    const float s = std::fmax(scale.x - 0.08f, 0.0f);
    const K5WVector v = V(s, s, s);
    qujObjectSetScale(pop.object, &v);
  }
  if (pop.speed > 10.0f) {
    qujObjectSetVisible(pop.object, 0);
    const K5WVector away = V(-100.0f, -100.0f, -100.0f);
    qujObjectSetPos(pop.object, &away);
    pop.object = -1;
    pop.state = BIX_POP_IDLE;
  }
}

// The target is copied, so the caller's vector may go away afterwards. Clearing raising makes
// bixItemRaiseProc drop a raise that was running. distance and travelled are set later, at the
// release.
void bixStartItemThrowEx(int32_t item, const K5WVector* target, float h, float s) {
  toss.state = BIX_THROW_TAKING_OUT;
  toss.raising = 0;
  toss.item = item;
  toss.target = *target;
  toss.height = h;
  toss.speed = s;
  toss.phase = 0.0f;
  qujPlayerPlayMotionNoBlend(kMotionStand, 1);
  qujPlayerGetHoldPos(&toss.hold);
  qujItemObjectSetPos(item, &toss.hold);
  qujItemObjectSetGravityFlag(item, 0);
  qujItemObjectSetVisibleFlag(item, 1);
  const K5WVector offset = V(78.0f, -10.5f, -16.0f);
  kmbixCameraAtHold(&offset);
}

void bixStartItemThrow(int32_t item, const K5WVector* target) { bixStartItemThrowEx(item, target, 0.03f, 3.0f); }

// A raise sets the state to idle too, so this also answers 1 while an item is being raised.
int32_t bixIsItemThrowDone() { return toss.state == BIX_THROW_IDLE ? 1 : 0; }

void bixItemThrowProc() {
  if (toss.raising) return;
  switch (toss.state) {
    case BIX_THROW_TAKING_OUT: {
      kmbixPlayerSetMotion(kMotionTakeOut, 0);
      qujPlayerGetHoldPos(&toss.hold);
      qujItemObjectSetPos(toss.item, &toss.hold);
      // The item stays hidden for the first half, then grows: step 13 gives phase 0.52 and scale
      // 0.04, step 25 gives full size. The cap at 1 keeps the scale from passing 1.
      toss.phase = std::fmin(toss.phase + 0.04f, 1.0f);
      if (toss.phase >= 0.5f) {
        qujItemObjectSetVisibleFlag(toss.item, 1);
        SetItemScale(toss.item, (toss.phase - 0.5f) * 2.0f);
      } else {
        qujItemObjectSetVisibleFlag(toss.item, 0);
      }
      // The end of the motion decides, not the phase. A motion shorter than 25 frames would leave
      // the item small, hence the forced scale of 1.
      if (!qujPlayerIsMotionPlaying()) {
        toss.state = BIX_THROW_SWINGING;
        toss.phase = 0.0f;
        SetItemScale(toss.item, 1.0f);
        const K5WVector offset = V(25.0f, -16.0f, 125.0f);
        kmbixCameraFromPlayer(&offset, &toss.hold);
      }
      break;
    }
    case BIX_THROW_SWINGING: {
      kmbixPlayerSetMotion(kMotionSwing, 0);
      qujPlayerGetHoldPos(&toss.hold);
      qujItemObjectSetPos(toss.item, &toss.hold);
      // The item leaves the hand about a dozen frames into the swing, whether or not the motion
      // has ended.
      toss.phase += 0.1f;
      if (toss.phase > 1.2f) {
        toss.phase = 0.0f;
        // The distance is measured on the ground plane only. hold is no longer refreshed after
        // this, so it stays the fixed start of the arc.
        const float dx = toss.target.x - toss.hold.x, dz = toss.target.z - toss.hold.z;
        toss.distance = std::sqrt(dx * dx + dz * dz);
        toss.travelled = 0.0f;
        // This must come before the test below, because EndThrow sets the state back to idle.
        toss.state = BIX_THROW_FLYING;
        // a target straight below the hand is reached at once (no division by a zero distance)
        if (!(toss.distance > 0.0f) || !(toss.speed > 0.0f)) EndThrow();
      }
      break;
    }
    case BIX_THROW_FLYING: {
      // The last step can pass the target: with distance 10 and speed 3 the fourth step gives t =
      // 1.2, and the item is put away in the same call.
      toss.travelled += toss.speed;
      K5WVector at{};
      bixArcLerp(&at, &toss.hold, &toss.target, toss.height, toss.travelled / toss.distance);
      qujItemObjectSetPos(toss.item, &at);
      const K5WVector offset = V(120.0f, -48.0f, 32.0f);
      kmbixCameraFromPlayer(&offset, &toss.target);
      if (toss.travelled >= toss.distance) EndThrow();
      break;
    }
    default: break;
  }
}

void bixArcLerp(K5WVector* out, const K5WVector* start, const K5WVector* end, float h, float t) {
  const float dx = end->x - start->x, dy = end->y - start->y, dz = end->z - start->z;
  const float c = dx * dx + dz * dz;
  out->x = start->x + dx * t;
  // t * t - t is 0 at both ends and -0.25 in the middle, so the lift peaks halfway and grows with
  // the square of the distance: h 0.03 over 100 units lifts 75. t is not clamped.
  out->y = start->y + dy * t + h * c * (t * t - t);
  out->z = start->z + dz * t;
  out->w = 1.0f;
}

// Going idle ends a running throw. phase serves as a short delay here, during which the item keeps
// its full size.
void bixStartItemRaise(int32_t item) {
  toss.state = BIX_THROW_IDLE;
  toss.raising = 1;
  toss.item = item;
  toss.phase = 1.0f;
  qujPlayerPlayMotionNoBlend(kMotionLift, 0);
  qujPlayerGetHoldPos(&toss.hold);
  qujItemObjectSetPos(item, &toss.hold);
  qujItemObjectSetGravityFlag(item, 0);
  qujItemObjectSetVisibleFlag(item, 1);
  SetItemScale(item, 1.0f);
  const K5WVector offset = V(78.0f, 0.5f, -16.0f);
  kmbixCameraAtHold(&offset);
  kmStatusFlags |= KM_STATUS_EVENT;
}

void bixItemRaiseProc() {
  if (!toss.raising) return;
  qujPlayerGetHoldPos(&toss.hold);
  qujItemObjectSetPos(toss.item, &toss.hold);
  const int32_t motion = qujPlayerGetMotion();
  // The lift motion leads into the raise motion, and only the end of the raise motion finishes the
  // job. Whatever changes the player's motion in between keeps that end from being seen.
  if (motion == kMotionLift && !qujPlayerIsMotionPlaying()) {
    qujPlayerPlayMotion(kMotionRaise, 0);
    return;
  }
  // The delay also runs during the lift motion: about five frames at 0.2, then the scale loses 0.1
  // a frame and is 0 about ten frames later.
  if (toss.phase > 0.0f) {
    toss.phase -= 0.2f;
  } else {
    K5WVector scale{};
    qujItemObjectGetScale(toss.item, &scale);
    SetItemScale(toss.item, std::fmax(scale.x - 0.1f, 0.0f));
  }
  if (motion == kMotionRaise && !qujPlayerIsMotionPlaying()) {
    qujItemObjectSetVisibleFlag(toss.item, 0);
    qujPlayerPlayMotion(kMotionStand, 1);
    toss.item = -1;
    toss.raising = 0;
    // the raise held the player: it lets go of it when it ends
    kmStatusFlags &= ~KM_STATUS_EVENT;
  }
}

const bixItemPop* bixGetItemPop() { return &pop; }
const bixItemThrow* bixGetItemThrow() { return &toss; }
