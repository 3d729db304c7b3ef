// Butterflies: on a map with flowers, one to three butterflies of the flowers' kind flutter about them
// from 7 to 18 o'clock of game time. Holding circle with one close in front of the player catches it;
// it may carry money, paid when it flies off. The catches of a kind are counted per day, and the ini
// key bfmaxperday caps how many of a kind appear in a day.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int32_t kBixButterflyMax = 5;
constexpr int32_t kBixButterflyFirstFlower = 1433;  // kinds 0-11 are flowers 1433-1444
constexpr int32_t kBixButterflyKinds = 12;
constexpr int32_t kBixButterflyFirstModel = 415;

enum BixButterflyFly : int32_t {
  BIX_BUTTERFLY_FREE = 0,
  BIX_BUTTERFLY_HELD = 1,
  BIX_BUTTERFLY_FLYING_OFF = 2,
  BIX_BUTTERFLY_GONE = 3,
};

// The module's steps: off this map, watching the butterflies, then the catch in order.
enum BixButterflyStep : int32_t {
  BIX_BUTTERFLY_OFF = 0,
  BIX_BUTTERFLY_ACTIVE = 1,
  BIX_BUTTERFLY_CATCHING = 2,
  BIX_BUTTERFLY_CAUGHT_MESSAGE = 3,
  BIX_BUTTERFLY_SHOW = 4,
  BIX_BUTTERFLY_CARRY_MESSAGE = 5,
  BIX_BUTTERFLY_COIN = 6,
  BIX_BUTTERFLY_RELEASE = 7,
};

struct bixButterflyOne {
  int32_t slot;   // character slot, -1 none
  int32_t state;  // BixButterflyFly
  K5WVector home;
  float a, b, c;  // phases
  int32_t carry;  // 0 nothing, 1 money
  int32_t coin;   // map object, -1 none
  int32_t value;
};

struct bixButterflyModule {
  int32_t state;  // BixButterflyStep
  int32_t count;
  int32_t kind;
  bixButterflyOne fly[kBixButterflyMax];
  int32_t flowers;
  int32_t catchable;  // -1 none
  int32_t caught;     // the butterfly being caught
  int32_t counter;
};

// Host hooks.
void bixStartUpButterfly();
void bixInitButterfly();
void bixButterflyProc();
void bixExitButterfly();

// Updates every butterfly; the catchable one, or -1.
int32_t bixButterflyMove();
// How many butterflies appear for a drawn number n with `caught` of the kind caught today and the
// daily cap (0 when the cap is reached).
int32_t bixButterflyCapped(int32_t n, int32_t caught, int32_t maxPerDay);
// 1 for hours 7 to 18.
int32_t bixButterflyHour(int32_t hour);
// The coin kind 0-3 of a draw 0-99 (weights 10, 20, 50, 20).
int32_t bixButterflyCoinKind(int32_t draw);
const bixButterflyModule* bixGetButterfly();
