// Map objects: the still or animated models that stand on a map (trees, rocks, doors, signboards,
// statues, houses and the objects events put up) in a pool of 160 slots addressed by qujObjectID.
// Each is made from a model table row, kept on the terrain and faded while it stands between the
// camera and the player. The map object task (KM_TASK_MAPOBJ) resets the pool at mode entry and
// updates the objects every frame. A create on a full pool returns -1 and fills the spare record in
// front of slot 0.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "k5w/K5WMath.h"

using qujObjectID = int32_t;

enum { QUJ_OBJECT_MAX = 160, QUJ_OBJINFO_COUNT = 267 };

// How much an object between the camera and the player lets the player be seen.
enum qujSeeThrough : int32_t {
  QUJ_SEE_THROUGH_HIDDEN = 0,
  QUJ_SEE_THROUGH_HALF = 1,  // alpha 0.6
  QUJ_SEE_THROUGH_OPAQUE = 2,
};

struct QUJOBJECT {
  uint8_t used;
  uint8_t visible;
  int32_t object;      // GxoObjID, -1 none
  int32_t attachment;  // -1 (nothing sets it)
  float radius;        // the model row's collision size
  int32_t groundFollow;
  int32_t seeThrough;
  int32_t seeThroughState;  // qujSeeThrough
  float alpha;
  int32_t referenceNode;  // -1: the object's position
};

// The map object table: kind names, see-through defaults and reference nodes.
struct QUJOBJINFO {
  int32_t model;  // -1 ends the table
  const char* name;
  int32_t seeThrough;
  int32_t referenceNode;
};
extern const QUJOBJINFO qujObjInfoTable[QUJ_OBJINFO_COUNT + 1];

void qujObjectStartUp();
qujObjectID qujObjectCreate(const QUJMODELINFO* row, int32_t type, int32_t section);
int32_t qujObjectDelete(qujObjectID id);
// The record of a slot (the spare record for -1 and for ids outside the pool).
QUJOBJECT* qujObjectGet(qujObjectID id);

int32_t qujObjectGetModel(qujObjectID id);
int32_t qujObjectGetModelId(qujObjectID id);
uint8_t qujObjectIsUsed(qujObjectID id);
void qujObjectSetVisible(qujObjectID id, uint8_t visible);
uint8_t qujObjectIsVisible(qujObjectID id);
void qujObjectSetGroundFollow(qujObjectID id, int32_t on);
int32_t qujObjectGetGroundFollow(qujObjectID id);
void qujObjectSetSeeThrough(qujObjectID id, int32_t on);
int32_t qujObjectGetSeeThrough(qujObjectID id);
void qujObjectGetPos(qujObjectID id, K5WVector* out);
void qujObjectGetRot(qujObjectID id, K5WVector* out);
void qujObjectGetScale(qujObjectID id, K5WVector* out);
void qujObjectSetPos(qujObjectID id, const K5WVector* pos);
void qujObjectSetRot(qujObjectID id, const K5WVector* rot);
void qujObjectSetScale(qujObjectID id, const K5WVector* scale);
// The render stage of the slot's 3D object (the field puts its objects into stage 0).
void qujObjectSetRender(qujObjectID id, int32_t stage);
void qujObjectPlayMotion(qujObjectID id, int32_t motion, uint8_t loop);
void qujObjectPlayMotionNoBlend(qujObjectID id, int32_t motion, uint8_t loop);
void qujObjectSetMotionFrame(qujObjectID id, float frame);
float qujObjectGetMotionFrame(qujObjectID id);
int32_t qujObjectGetMotionID(qujObjectID id);
uint8_t qujObjectIsMotionPlay(qujObjectID id);
float qujObjectGetMotionEnd(qujObjectID id, int32_t motion);
void qujObjectSetMotionLoop(qujObjectID id, uint8_t loop);
void qujObjectStopAtMotionEnd(qujObjectID id);
void qujObjectSetNodeVisible(qujObjectID id, int32_t node, uint8_t on);
void qujObjectGetNodePos(qujObjectID id, int32_t node, K5WVector* out);
void qujObjectSetAlpha(qujObjectID id, float alpha);
void qujObjectSetNodeAlpha(qujObjectID id, int32_t node, float alpha);
float qujObjectGetAlpha(qujObjectID id);
// radius x 0.5 x scale x while visible, else 0: also the radius the characters collide with.
float qujObjectGetDebugRadius(qujObjectID id);
float qujObjectGetCollisionRadius(qujObjectID id);
// The collision radius of a slot (0 when it is unused, else qujObjectGetCollisionRadius) and its position
// (qujObjectGetPos), in one look at its 3D object: what the characters' sweeps ask of every slot.
float qujObjectGetCollisionCircle(qujObjectID id, K5WVector* pos);
int32_t qujObjectCanRelease(qujObjectID id);

const QUJOBJINFO* qujObjInfoFind(qujModelID model);
int32_t qujObjInfoExists(qujModelID model);
const char* qujObjInfoGetName(qujModelID model);
int32_t qujObjInfoGetSeeThrough(qujModelID model);
qujObjectID qujObjectFindAtCell(int32_t x, int32_t z);
int32_t qujObjInfoModelAtCell(int32_t x, int32_t z);
qujObjectID qujObjectFindByModel(qujModelID model);
qujObjectID qujObjectFindSignboardAtCell(int32_t x, int32_t z);
qujObjectID qujObjectFindModelAtCell(int32_t x, int32_t z, qujModelID model);
void qujObjectDebugPrint(qujObjectID id);

void qujObjectTaskInit();
void qujObjectTaskFrame();
void qujObjectTaskExit();
