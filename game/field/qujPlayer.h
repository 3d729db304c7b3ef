// The player task (KM_TASK_PLAYER): the player's figure on the field is five character slots, an
// invisible body that carries position, rotation, motion and collision and four visible parts (head,
// upper body, lower body, glasses) that copy the body's transform every frame. The task turns the pad
// into walking and running, keeps the player's grid cell current, places three ground shadows and
// plays footsteps. Other modules drive the player through the wrappers below.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"
#include "k5w/K5WMath.h"

// The collapse when HP runs out (deathState).
enum qujPlayerDeath : int32_t {
  QUJ_PLAYER_ALIVE = 0,
  QUJ_PLAYER_COLLAPSE_REQUESTED = 1,  // carried out once no fade, menu or event holds the player
  QUJ_PLAYER_IN_ROOM = 2,             // carried to the room and waiting to wake up
};

// The notice of the money lost, after the wake-up (roomMsgState).
enum qujPlayerRoomMsg : int32_t {
  QUJ_ROOM_MSG_NONE = 0,
  QUJ_ROOM_MSG_OPEN = 1,
  QUJ_ROOM_MSG_SHOWN = 2,  // until the dialog is closed
  QUJ_ROOM_MSG_END = 3,
};

struct qujPlayerState {
  uint8_t loaded;  // the five slots are registered
  qujCharaID body, head, upper, lower, glasses;
  float curSpeed;      // speed applied to the walk target
  float targetSpeed;   // 0, 1.92 (walk) or 9.6 (run)
  int32_t deathState;  // qujPlayerDeath
  int32_t moneyLost;
  uint8_t reloadParts;
  int32_t startByWorld;  // 0: start cell, 1: start world x, z
  float startX, startZ;
  float arrivalRot;  // degrees about y
  int32_t shadow[3];
  uint8_t carrying;
  int32_t cell[2];
  int32_t prevCell[2];
  uint8_t cellChanged;
  int32_t roomCounter, roomMsgState;  // roomMsgState: qujPlayerRoomMsg
  float appliedSpeed;
  float heading;     // of the last stick or pad direction (radians)
  float turnFactor;  // 0.2 to 1
};

const qujPlayerState* qujPlayerGetState();
// The record as the player's sequences (item actions, travel and condition) change it.
qujPlayerState* qujPlayerEditState();
// The ini rates of eating: mushrooms ("KinokoRecoveryRate") and fruit ("FruitsRecoveryRate").
int32_t qujPlayerGetKinokoRecoveryRate();
int32_t qujPlayerGetFruitsRecoveryRate();

void qujPlayerStartUp();
void qujPlayerReset();
void qujPlayerTaskInit();
void qujPlayerTaskFrame();
void qujPlayerTaskExit();
void qujPlayerSetStartCell(int32_t x, int32_t z);
void qujPlayerSetStartWorldPos(float x, float z);
// Where the next task init puts the player (the start cell's centre or the start world point).
void qujPlayerGetStartPos(K5WVector* out);
void qujPlayerSetArrivalRot(float degrees);
float qujPlayerGetArrivalRot();

// Wrappers over the registry (the body slot unless said).
qujCharaID qujPlayerGetCharaSlot();
void qujPlayerGetPos(K5WVector* out);
void qujPlayerGetPos2(K5WVector* out);
void qujPlayerGetTargetPos(K5WVector* out);
// The player's world position x, y, z (the game state's form).
void qujPlayerGetWorldPos(float* pos);
void qujPlayerSetPos(const K5WVector* pos);
void qujPlayerMoveTo(const K5WVector* pos);
void qujPlayerSetPosNow(const K5WVector* pos);
void qujPlayerGetRot(K5WVector* out);
void qujPlayerGetTargetRot(K5WVector* out);
void qujPlayerSetRot(const K5WVector* rot);
void qujPlayerTurnTo(const K5WVector* rot);
float qujPlayerTurnToPoint(const K5WVector* point);
float qujPlayerFacePoint(const K5WVector* point);
float qujPlayerGetRotY();
void qujPlayerSetRotY(float yaw);
void qujPlayerGetScale(K5WVector* out);
void qujPlayerGetTargetScale(K5WVector* out);
void qujPlayerSetScale(const K5WVector* scale);
void qujPlayerScaleTo(const K5WVector* scale);
void qujPlayerSetMoveSpeed(float speed);
void qujPlayerSetTurnSpeed(float speed);
void qujPlayerSetScaleSpeed(float speed);
uint8_t qujPlayerIsMoving();
uint8_t qujPlayerIsTurning();
uint8_t qujPlayerIsScaling();
void qujPlayerSetGroundFollow(uint8_t on);
uint8_t qujPlayerGetGroundFollow();
void qujPlayerSetUserFlag(uint8_t flag);
uint8_t qujPlayerGetUserFlag();
void qujPlayerStop();
void qujPlayerPlayMotion(int32_t m, uint8_t loop);
void qujPlayerPlayMotionNoBlend(int32_t m, uint8_t loop);
void qujPlayerSetMotionFrame(float frame);
void qujPlayerSetMotionLoop(uint8_t loop);
int32_t qujPlayerGetMotion();
float qujPlayerGetMotionFrame();
uint8_t qujPlayerGetMotionLoop();
uint8_t qujPlayerIsMotionPlaying();
uint8_t qujPlayerIsMotionPlaying2();
void qujPlayerSetPartsVisible(uint8_t visible);
uint8_t qujPlayerIsPartsVisible();
void qujPlayerGetHoldPos(K5WVector* out);
void qujPlayerGetHoldPos2(K5WVector* out);
void qujPlayerGetNode32Pos(K5WVector* out);
void qujPlayerGetNode33Pos(K5WVector* out);
void qujPlayerSetHoldMotion(uint8_t on);

// Cell and direction queries.
void qujPlayerGetGridPos(int32_t* out);
void qujPlayerGetCellCentre(K5WVector* out);
int32_t qujPlayerGetDir4();
int32_t qujPlayerGetDir8();
void qujPlayerGetFrontCell(int32_t* outX, int32_t* outZ);
int32_t qujPlayerGetCellSide();
int32_t qujPlayerGetCellAttr(int32_t x, int32_t z);
int32_t qujPlayerGetFootstepSE(int32_t x, int32_t z);

// What the field task and the mode change ask of the player.
int32_t qujPlayerIsLoaded();
void qujPlayerClearLoaded();
int32_t qujPlayerGetCollapseState();
// 1 when the 3D object is one of the player's five character models.
int32_t qujPlayerOwnsObject(int32_t object);
// The five slots kept (or not) across the next mode change.
void qujPlayerSetKeep(uint8_t keep);
// The five slots forgotten (-1) once the mode change has released them.
void qujPlayerForgetSlots();
