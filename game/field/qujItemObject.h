// Item objects: the small models of items lying on the field (acorns, fruit, mushrooms, bottles,
// puzzle pieces, furniture, clothing...) in a pool of 64 slots, made from model table rows in one
// memory section, kept on the terrain, found by grid cell, and deleted at once or by a delete order
// carried out at the end of the item task's frame (KM_TASK_ITEMOBJ). A create on a full pool returns
// -1 and fills the spare record in front of slot 0.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "k5w/K5WMath.h"

enum { QUJ_ITEM_OBJECT_MAX = 64, QUJ_ITEM_NAME_COUNT = 398 };

struct QUJITEMOBJECT {
  int32_t object;      // GxoObjID, -1 none
  int32_t attachment;  // -1 (nothing sets it)
  float radius;
  uint8_t used;
  uint8_t visible;
  uint8_t gravity;  // held on the terrain
  uint8_t hidden;   // the script's item search passes over it
};

// A row of the item object name table: the models that count as items, with their debug names.
struct QUJITEMNAME {
  int32_t model;  // -1 ends the table
  char name[36];
};
const QUJITEMNAME* qujItemNameTable();

void qujItemObjectStartUp();
int32_t qujItemObjectCreate(const QUJMODELINFO* row);
void qujItemObjectDelete(int32_t slot);
void qujItemObjectRelease(int32_t slot);
// Orders the slot deleted at the end of the next frame (qujItemObjectDoDeleteOrder carries it out).
void qujItemObjectDeleteOrder(int32_t slot);
void qujItemObjectDoDeleteOrder();
QUJITEMOBJECT* qujItemObjectGet(int32_t slot);
int32_t qujItemObjectGetObject(int32_t slot);
int32_t qujItemObjectGetModelId(int32_t slot);
uint8_t qujItemObjectIsUsed(int32_t slot);
void qujItemObjectSetVisibleFlag(int32_t slot, uint8_t flag);
uint8_t kmtezItemObjectGetVisibleFlag(int32_t slot);
void qujItemObjectSetGravityFlag(int32_t slot, uint8_t flag);
uint8_t qujItemObjectGetGravityFlag(int32_t slot);
void qujItemObjectSetHiddenFlag(int32_t slot, uint8_t flag);
uint8_t qujItemObjectGetHiddenFlag(int32_t slot);
void qujItemObjectGetPos(int32_t slot, K5WVector* out);
void qujItemObjectGetRot(int32_t slot, K5WVector* out);
void qujItemObjectGetScale(int32_t slot, K5WVector* out);
void qujItemObjectSetPos(int32_t slot, const K5WVector* pos);
void qujItemObjectSetRot(int32_t slot, const K5WVector* rot);
void qujItemObjectSetScale(int32_t slot, const K5WVector* scale);
void qujItemObjectFace(int32_t slot, const K5WVector* point);
void qujItemObjectPlayMotion(int32_t slot, int32_t motion, uint8_t loop);
void qujItemObjectSetMotionFrame(int32_t slot, float frame);
int32_t qujItemObjectGetMotionID(int32_t slot);
uint8_t qujItemObjectIsMotionPlay(int32_t slot);
float qujItemObjectGetMotionFrame(int32_t slot);
float qujItemObjectGetDebugRadius(int32_t slot);
int32_t qujItemObjectCanRelease(int32_t slot);
int32_t qujItemObjectFindAtCell(int32_t x, int32_t z);
int32_t qujItemObjectCount(qujModelID model);
const char* qujItemNameFind(qujModelID model);
int32_t qujIsItemModel(qujModelID model);
void qujItemObjectDebugPrint(int32_t slot);
int32_t qujIsClothModel(qujModelID model);
int32_t qujIsGlassesModel(qujModelID model);
int32_t qujIsFurnitureModel(qujModelID model);

void qujItemObjectTaskInit();
void qujItemObjectTaskFrame();
void qujItemObjectTaskExit();
