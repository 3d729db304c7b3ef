// The item animations of the mini events, run in the field effects' per-frame update: the item pop (an
// item leaps out of the player after the dialog that told what was got, and drops back in while
// shrinking), the item throw (the player takes an item out and throws it along an arc) and the item
// raise (held up, it shrinks away). Starting a pop or a throw while one runs takes over its words.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

enum BixItemPopState : int32_t { BIX_POP_IDLE = 0, BIX_POP_WAITING = 1, BIX_POP_FLYING = 2 };
enum BixItemThrowState : int32_t {
  BIX_THROW_IDLE = 0,
  BIX_THROW_TAKING_OUT = 1,
  BIX_THROW_SWINGING = 2,
  BIX_THROW_FLYING = 3,
};

struct bixItemPop {
  int32_t object;  // qujObjectID, -1 none
  float speed;
  int32_t state;  // BixItemPopState
};
// The throw and the raise share the item and phase words: only one of them runs.
struct bixItemThrow {
  int32_t state;  // BixItemThrowState
  int32_t item;   // item object slot, -1 none
  K5WVector hold, target;
  float height, speed, distance, travelled, phase;
  int32_t raising;  // the raise runs
};

// Forgets every animation (the effects' init).
void bixResetItemAnim();
// The map object rises from the player and falls back into it once the message dialog has closed
// (sound 13, KM_STATUS_EVENT cleared): 34 frames.
void bixStartItemPop(int32_t object);
void bixItemPopProc();
// The item object is thrown from the player's hand to the target along an arc of height factor h at
// s units a frame; the plain form takes h 0.03 and s 3.
void bixStartItemThrowEx(int32_t item, const K5WVector* target, float h, float s);
void bixStartItemThrow(int32_t item, const K5WVector* target);
int32_t bixIsItemThrowDone();
void bixItemThrowProc();
// The point at fraction t of the arc from start to end: straight in x and z, raised (negative y) by
// h x (dx^2 + dz^2) x (t - t^2).
void bixArcLerp(K5WVector* out, const K5WVector* start, const K5WVector* end, float h, float t);
// The player holds the item object up and it shrinks away.
void bixStartItemRaise(int32_t item);
void bixItemRaiseProc();

const bixItemPop* bixGetItemPop();
const bixItemThrow* bixGetItemThrow();
