// The player's travel and condition: going through a warp door, the warp menu of the four warp
// points, the door walk, going to bed in the player's room, the hurting cells and the hot spring, the
// collapse when HP runs out with the wake-up in bed, and the level-up notice. Each is started by an
// operation and advanced once a frame by the player task; while one runs it holds KM_STATUS_EVENT.
#pragma once

#include <cstdint>

#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujWarpDoor.h"
#include "k5w/K5WMath.h"

// The walk through a warp door, after the player has turned to it and walks to its trigger cell.
enum qujWarpWalkStep : int32_t {
  QUJ_WARP_WALK_TURNING = 0,
  QUJ_WARP_WALK_OPEN = 1,     // the door motion starts
  QUJ_WARP_WALK_OPENING = 2,  // until its tenth frame
};

enum qujWarpMenuStep : int32_t {
  QUJ_WARP_MENU_CLOSED = 0,
  QUJ_WARP_MENU_OPEN = 1,      // opens the question and the choice of three warp points
  QUJ_WARP_MENU_CHOOSING = 2,  // circle takes the point, cross closes the menu
  QUJ_WARP_MENU_WARP = 3,
};

// Going to bed: turn, walk to the bed, lie down, sleep 90 frames, get up with full HP.
enum qujSleepStep : int32_t {
  QUJ_SLEEP_TURN = 0,
  QUJ_SLEEP_TURNING = 1,
  QUJ_SLEEP_WALK = 2,
  QUJ_SLEEP_WALKING = 3,
  QUJ_SLEEP_ARRIVED = 4,
  QUJ_SLEEP_LIE_DOWN = 5,
  QUJ_SLEEP_LYING_DOWN = 6,
  QUJ_SLEEP_ASLEEP = 7,
  QUJ_SLEEP_SLEEPING = 8,
  QUJ_SLEEP_GET_UP = 9,
  QUJ_SLEEP_GETTING_UP = 10,
  QUJ_SLEEP_RESTED = 12,
};

// The door walk: turn to the door, walk to the target cell, open the door.
enum qujDoorWalkStep : int32_t {
  QUJ_DOOR_WALK_TURN = 0,
  QUJ_DOOR_WALK_TURNING = 1,
  QUJ_DOOR_WALK_WALK = 2,
  QUJ_DOOR_WALK_WALKING = 3,
  QUJ_DOOR_WALK_OPEN = 4,
  QUJ_DOOR_WALK_OPENING = 5,
};

enum qujLevelUpStep : int32_t {
  QUJ_LEVEL_UP_NONE = 0,
  QUJ_LEVEL_UP_WAIT_WINDOWS = 1,  // until no menu or message window is open
  QUJ_LEVEL_UP_WAIT_EVENT = 2,    // resumed after an event: until the event has ended
  QUJ_LEVEL_UP_EFFECT = 3,
  QUJ_LEVEL_UP_EFFECT_WAIT = 4,  // 60 frames
  QUJ_LEVEL_UP_NOTICE = 5,
  QUJ_LEVEL_UP_NOTICE_WAIT = 6,  // until the dialog is closed
};

struct QujPlayerTravelState {
  uint8_t warpWalk;
  int32_t warpWalkState;  // qujWarpWalkStep
  int32_t warpMenuState;  // qujWarpMenuStep
  int32_t warpChoice[3];
  QUJWARPDOOR warpDoor;
  uint8_t sleeping;
  int32_t sleepState, sleepCounter;  // qujSleepStep
  uint8_t doorActive;
  int32_t doorState;  // qujDoorWalkStep
  int32_t doorCell[2], targetCell[2];
  int32_t springCounter;
  int32_t levelUpState, levelUpCounter;  // qujLevelUpStep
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
