// The stamp machine of the field mode: a card on which stamps appear one by one when a script pays out
// stamp points. It exists on maps 16, 18, 27, 31 and 67 only: a map object (model 710) that turns to
// face the camera, shows one more stamp node every 10 frames, starts a fresh card after 15, and waits
// for the cross button at the end.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

// The states of the machine. Tests compare these numbers.
enum qujStampStep : int32_t {
  QUJ_STAMP_IDLE = 0,
  QUJ_STAMP_START = 1,    // the camera on the machine
  QUJ_STAMP_TURNING = 2,  // the card turns to face the camera
  QUJ_STAMP_TURNED = 3,
  QUJ_STAMP_STAMPING = 4,   // one stamp every 10 frames
  QUJ_STAMP_DONE = 5,       // waits for cross
  QUJ_STAMP_CARD_FULL = 6,  // waits 10 frames, then a fresh card
  QUJ_STAMP_ENDING = 100,
};

struct QujStampState {
  int32_t object;   // qujObjectID, -1 none
  int32_t running;  // read by the script's stamp wait
  int32_t state;    // qujStampStep
  int32_t toGo;     // stamps still to stamp
  int32_t wait;
  int32_t card;  // stamps on the card, 0-15
  K5WVector rot;
};

const QujStampState* qujStampGetState();

// The start-up reset: no machine, not running, state 0.
void qujStampReset();
// Entry into the field mode: the machine is made (hidden) on its five maps.
void qujStampInit();
void qujStampFrame();
// Leaving the field mode: the slot is forgotten (the map object task resets the object itself).
void qujStampExit();
// Starts stamping n stamps (the script's stamp command); nothing without a machine or for n < 1.
void qujStampStart(int32_t n);
// 1 while the machine runs (the script's stamp wait waits for 0).
int32_t qujStampIsRunning();
