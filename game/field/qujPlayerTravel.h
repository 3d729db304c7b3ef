// The player's travel and condition: going through a warp door, the warp menu of the four warp
// points, the door walk, going to bed in the player's room, the hurting cells and the hot spring, the
// collapse when HP runs out with the wake-up in bed, and the level-up notice. Each is started by an
// operation and advanced once a frame by the player task; while one runs it holds KM_STATUS_EVENT.
#pragma once

#include <cstdint>

#include "game/field/FieldPending.h"

struct QujPlayerTravelState {
  uint8_t warpWalk;
  int32_t warpWalkState;
  int32_t warpMenuState;
  int32_t warpChoice[3];
  QUJWARPDOOR warpDoor;
  uint8_t sleeping;
  int32_t sleepState, sleepCounter;
  uint8_t doorActive;
  int32_t doorState;
  int32_t doorCell[2], targetCell[2];
  int32_t springCounter;
  int32_t levelUpState, levelUpCounter;
};
const QujPlayerTravelState* qujPlayerGetTravelState();

// Program start and task init.
void qujPlayerResetTravel();
void qujPlayerInitTravel();

// The warp point names of the menu, by choice index 0-3.
const char* qujPlayerWarpPointName(int32_t choice);
// The arrival rotation (degrees) through a door to (map, x, z) with its stored rotation: turned by 180
// for the doors that face the other way.
float qujPlayerArrivalRotation(int32_t map, int32_t x, int32_t z, float rotation);

void qujPlayerStartWarp(const QUJWARPDOOR* door);
void qujPlayerOpenWarpMenu(const QUJWARPDOOR* door);
void qujPlayerStartSleep();
void qujPlayerStartDoor(int32_t doorX, int32_t doorZ, int32_t targetX, int32_t targetZ);
void qujPlayerResetDoor();
void qujPlayerSetDead();
void qujPlayerDie();
void qujPlayerStartLevelUp();
void qujPlayerResumeLevelUp();
int32_t qujPlayerIsLevelUp();
// The money left after a collapse with m.
int32_t qujPlayerCollapseMoney(int32_t m);

// The wake-up after a collapse and the sequences of a frame in their order (the player task).
void qujPlayerRunSequences();
