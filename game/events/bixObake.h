// Ghosts: on maps 48 and 49 up to five invisible ghosts wait on random cells. One rises when the
// player comes within two cells, grows and scares the player unless the guardian angel wins its
// protection draw and drives it away; either way it sinks and waits again on a new cell. An idle ghost
// far from the player moves every 300 frames.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"
#include "k5w/K5WMath.h"

constexpr int32_t kBixObakeMax = 5;
constexpr int32_t kBixObakeModel = 282;

enum BixObakeState : int32_t {
  BIX_OBAKE_OFF = 0,
  BIX_OBAKE_WAIT = 1,
  BIX_OBAKE_RISE = 2,
  BIX_OBAKE_GROW = 3,
  BIX_OBAKE_SCARE = 4,
  BIX_OBAKE_CIRCLE = 10,
  BIX_OBAKE_VANISH = 11,
  BIX_OBAKE_FOUGHT = 20,
  BIX_OBAKE_DEFEATED = 21,
  BIX_OBAKE_GONE = 22,
  BIX_OBAKE_BACK = 99,
};

struct bixObake {
  int32_t state;  // BixObakeState
  int32_t x, z;   // cell, 3-21
  qujCharaID slot;
  float timer;
  K5WVector pos;  // the ground point; from the scare on, the offset from the player
};

// Host hooks.
void bixStartUpObake();
void bixInitObake();
void bixObakeProc();
void bixExitObake();

// Chooses a new cell for ghost i at Manhattan distance 3 or more from every other ghost and the player.
void bixPlaceObake(int32_t i);
// The ghost records and the number of ghosts a ghost map holds (the ini value, at most five) (tests).
const bixObake* bixGetObake(int32_t i);
int32_t bixGetObakeCount();
