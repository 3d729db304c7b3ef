// The character registry: the animated figures of the field (the player's body and outfit parts,
// residents, angels, butterflies, ghosts, co-op avatars) in 24 slots addressed by qujCharaID. A slot
// wraps one 3D object and adds target and current position, rotation and scale with speeds, motion
// playback, a ground shadow, blink and talk texture animations, collision against the map's walls,
// the other characters and the map objects, and ground following. The character task (KM_TASK_CHARA)
// advances every slot once a frame.
//
// A registration that finds no free slot returns -1 and fills the spare record that stands before
// slot 0; every operation given -1 works on that record, so callers that pass a failed registration's
// -1 on stay inside the registry.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "k5w/K5WMath.h"

using qujCharaID = int32_t;

enum { QUJ_CHARA_MAX = 24 };

struct QUJCHARACTER {
  uint8_t used;
  uint8_t keep;  // survives the next entry into a mode that runs the character task
  int32_t obj;   // GxoObjID, -1 none
  K5WVector targetPos, pos;
  K5WVector targetRot, rot;  // radians about x, y, z
  K5WVector targetScale, scale;
  int32_t bodySphere;  // row of the body sphere table, -1 none
  float size;          // collision size of the model row; 0 never collides
  uint8_t collided;    // the last frame's move was stopped or deflected
  int32_t shadow;      // GXOSHADOW slot, -1 none
  uint8_t blinkEnabled;
  int32_t blinkAnim;
  int32_t blinkTexture;
  uint8_t talking;
  int32_t talkAnim;
  int32_t talkTexture;
  float moveSpeed;   // units per frame
  float turnSpeed;   // degrees per frame
  float scaleSpeed;  // scale units per frame
  uint8_t visible;
  uint8_t groundFollow;
  uint8_t userFlag;
  uint8_t moving, turning, scaling;
  uint8_t noUpdate;  // the task leaves movement, collision, ground, transform and shadow to the caller
};

// Lifetime and lookup.
void qujCharaStartUp();
qujCharaID qujCharaRegist(const QUJMODELINFO* row, int32_t type, int32_t section);
qujCharaID qujCharaRegistEx(const QUJMODELINFO* row, int32_t type, int32_t section, int32_t variant);
// The same with the outfit folder of `sex` (0 reads "boy" for "girl") instead of the player's: the
// resident manager's costume figures of both sexes.
qujCharaID qujCharaRegistSex(const QUJMODELINFO* row, int32_t type, int32_t section, int32_t variant, int32_t sex);
int32_t qujCharaRelease(qujCharaID slot);
int32_t qujCharaRelease2(qujCharaID slot);
int32_t qujCharaCanRelease(qujCharaID slot);
void qujCharaSetKeep(qujCharaID slot, uint8_t keep);
uint8_t qujCharaIsUsed(qujCharaID slot);
qujCharaID qujCharaFindFreeSlot();
int32_t qujCharaGetModel(qujCharaID slot);
int32_t qujCharaGetModelId(qujCharaID slot);
int32_t qujCharaGetUserID(qujCharaID slot);
qujCharaID qujCharaFindByModel(qujModelID model);
qujCharaID qujCharaFindNpcAtCell(int32_t x, int32_t z);
void qujCharaLoadMotion(qujCharaID slot, int32_t m, const char* file, int32_t type, int32_t section);
void qujCharaLoadMotionByModel(qujModelID model, int32_t m, const char* file, int32_t type, int32_t section);
// The record of a slot (the spare record for -1 and for any id outside the slots).
QUJCHARACTER* qujCharaGet(qujCharaID slot);

// Transforms.
void qujCharaMoveTo(qujCharaID slot, const K5WVector* pos);
void qujCharaMoveFrom(qujCharaID slot, const K5WVector* pos);
void qujCharaSetPos(qujCharaID slot, const K5WVector* pos);
void qujCharaSetPosNow(qujCharaID slot, const K5WVector* pos);
void qujCharaHold(qujCharaID slot);
void qujCharaTurnTo(qujCharaID slot, const K5WVector* rot);
void qujCharaSetRot(qujCharaID slot, const K5WVector* rot);
void qujCharaSetRotNow(qujCharaID slot, const K5WVector* rot);
float qujCharaTurnToPoint(qujCharaID slot, const K5WVector* point);
float qujCharaFacePoint(qujCharaID slot, const K5WVector* point);
void qujCharaScaleTo(qujCharaID slot, const K5WVector* scale);
void qujCharaSetScale(qujCharaID slot, const K5WVector* scale);
void qujCharaSetScaleNow(qujCharaID slot, const K5WVector* scale);
void qujCharaStop(qujCharaID slot);
void qujCharaSetMoveSpeed(qujCharaID slot, float speed);
void qujCharaSetTurnSpeed(qujCharaID slot, float speed);
void qujCharaSetScaleSpeed(qujCharaID slot, float speed);
void qujCharaGetPos(qujCharaID slot, K5WVector* out);
void qujCharaGetTargetPos(qujCharaID slot, K5WVector* out);
void qujCharaGetRot(qujCharaID slot, K5WVector* out);
void qujCharaGetTargetRot(qujCharaID slot, K5WVector* out);
void qujCharaGetScale(qujCharaID slot, K5WVector* out);
void qujCharaGetTargetScale(qujCharaID slot, K5WVector* out);
uint8_t qujCharaIsMoving(qujCharaID slot);
uint8_t qujCharaIsTurning(qujCharaID slot);
uint8_t qujCharaIsScaling(qujCharaID slot);
uint8_t qujCharaIsCollided(qujCharaID slot);
void qujCharaSetGroundFollow(qujCharaID slot, uint8_t on);
uint8_t qujCharaGetGroundFollow(qujCharaID slot);
void qujCharaSetNoUpdate(qujCharaID slot, uint8_t on);
void qujCharaSetVisible(qujCharaID slot, uint8_t visible);
uint8_t qujCharaIsVisible(qujCharaID slot);
void qujCharaSetUserFlag(qujCharaID slot, uint8_t flag);
uint8_t qujCharaGetUserFlag(qujCharaID slot);
void qujCharaSetAlpha(qujCharaID slot, float alpha);
float qujCharaSetNodeAlpha(qujCharaID slot, int32_t node, float alpha);
void qujCharaSetNodeVisible(qujCharaID slot, int32_t node, uint8_t on);
void qujCharaGetNodePos(qujCharaID slot, int32_t node, K5WVector* out);
int32_t qujCharaGetNodeCount(qujCharaID slot);
void qujCharaGetBoneMidPos(qujCharaID slot, int32_t a, int32_t b, K5WVector* out);

// Motions.
void qujCharaPlayMotion(qujCharaID slot, int32_t m, uint8_t loop);
void qujCharaPlayMotionNoBlend(qujCharaID slot, int32_t m, uint8_t loop);
void qujCharaSetMotionFrame(qujCharaID slot, float frame);
float qujCharaGetMotionFrame(qujCharaID slot);
void qujCharaSetMotionLoop(qujCharaID slot, uint8_t loop);
uint8_t qujCharaGetMotionLoop(qujCharaID slot);
int32_t qujCharaGetMotion(qujCharaID slot);
uint8_t qujCharaIsMotionPlaying(qujCharaID slot);
float qujCharaGetMotionEnd(qujCharaID slot, int32_t m);
int32_t qujCharaGetMotionNum(qujCharaID slot);
void qujCharaSetMotionNum(qujCharaID slot, int32_t n);
void qujCharaPlayIdleMotion(qujCharaID slot, uint8_t loop);
void qujCharaPlayTalkMotion(qujCharaID slot, uint8_t loop);
void qujCharaPlayExtraMotion(qujCharaID slot, uint8_t loop);

// Texture animations.
void qujCharaSetBlinkAnim(qujCharaID slot, uint8_t on);
uint8_t qujCharaGetBlinkAnim(qujCharaID slot);
void qujCharaShowBlinkFrame1(qujCharaID slot);
void qujCharaShowBlinkFrame0(qujCharaID slot);
void qujCharaSetTalkAnim(qujCharaID slot, uint8_t on);
uint8_t qujCharaGetTalkAnim(qujCharaID slot);
void qujCharaShowTalkFrame1(qujCharaID slot);
void qujCharaShowTalkFrame0(qujCharaID slot);

// Collision (the task frame's steps; callable by others).
float qujCharaGetCollisionRadius(qujCharaID slot);
int32_t qujCharaSweepCharacters(qujCharaID self, const K5WVector* origin, const K5WVector* u, float* allowed,
                                K5WVector* centreOut, float r);
int32_t qujCharaSweepObjects(const K5WVector* origin, const K5WVector* u, float* allowed, K5WVector* centreOut,
                             float r);
// Against the collision mesh of a 3D object (the field's wall collision object in the task frame).
int32_t qujCharaSweepMeshOf(int32_t object, const K5WVector* origin, const K5WVector* u, float* allowed,
                            K5WVector* normalOut, float* pushOut, float r);
int32_t qujCharaSweepMesh(const K5WVector* origin, const K5WVector* u, float* allowed, K5WVector* normalOut,
                          float* pushOut, float r);
void qujCharaSlideAround(const K5WVector* origin, K5WVector* u, float* allowed, const K5WVector* centre, float full);
void qujCharaSlideWall(const K5WVector* origin, K5WVector* u, float* allowed, const K5WVector* n, float full,
                       float push);
void qujCharaGetBodySphere(qujCharaID slot, K5WVector* out);
void qujCharaPlaceBodySphere(qujCharaID slot);

// The debug page lines of a slot.
void qujCharaDebugPrint(qujCharaID slot);

// KM_TASK_CHARA.
void qujCharaTaskInit();
void qujCharaTaskFrame();
void qujCharaTaskExit();
// The collision switch the task's init sets by mode (1 in the field, 0 in the plain field).
uint8_t qujCharaGetCollisionSwitch();
