// The field task (KM_TASK_FIELD) and the map manager.
//
// One map is loaded at a time: its terrain with the weather overlays, the ground and wall collision
// objects, the tide water of the day's moon and the map objects of its 40 x 40 grid. A map change is
// never done in place: qujChangeField stores a request, the caller starts the closing wipe, and the
// field frame turns the request into a mode request once no fade runs and no system dialog is up; the
// next field entry (the task's init hook) builds the new map from scratch.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

enum QUJ_FIELD_OBJ {
  QUJ_FIELD_OBJ_TERRAIN = 0,
  QUJ_FIELD_OBJ_FINE,
  QUJ_FIELD_OBJ_RAIN,
  QUJ_FIELD_OBJ_GROUND_COLLISION,
  QUJ_FIELD_OBJ_WALL_COLLISION,
  QUJ_FIELD_OBJ_TIDE,
  QUJ_FIELD_OBJ_TIDE_COLLISION,
  QUJ_FIELD_OBJ_COUNT
};

enum {
  QUJ_FIELD_OBJECT_LIST_MAX = 256,
  QUJ_FLOWER_LIST_MAX = 64,
  QUJ_ROOM_OBJECT_COUNT = 8,
  QUJ_FIELD_EXTRA_MAX = 10,
};

// The field's first frames after an entry.
enum qujFieldFirstFrame : int32_t {
  QUJ_FIELD_FIRST_FRAME = 0,   // right after the entry: the objects settle
  QUJ_FIELD_SECOND_FRAME = 1,  // the area music and ambience start
  QUJ_FIELD_RUNNING = 2,
};

// The objects the field entry made from the grid, in the order made.
struct qujFieldObjectList {
  int32_t objects[QUJ_FIELD_OBJECT_LIST_MAX];  // qujObjectID, -1 empty
  int32_t count;
};

// The star sign flowers among them, and the model of the last flower made (-1 none).
struct qujStarSignFlowerList {
  int32_t objects[QUJ_FLOWER_LIST_MAX];  // qujObjectID, -1 empty
  int32_t lastModel;
};

struct qujFieldState {
  int32_t firstFrameStep;  // qujFieldFirstFrame
  uint8_t dayChangePending;
  int32_t objects[QUJ_FIELD_OBJ_COUNT];  // GxoObjID, -1 none
  qujFieldObjectList objectList;
  qujStarSignFlowerList flowerList;
  int32_t roomObjects[QUJ_ROOM_OBJECT_COUNT];  // bed, floor, closet, stand, desk, mirror, wall, curtain
  int32_t waterAnims[3];
  int32_t nextMode;  // -1: no change requested
  int32_t nextMap;
  uint8_t sameMapWarp;
  int32_t sameMapWarpCount;
  float fineAlpha, rainAlpha;
  int32_t lastBand;
  uint8_t debugFlag;
  uint8_t gridDebug;
};

// The field's state (tests and the debug pages read it).
const qujFieldState* qujFieldGetState();

// Task hooks.
void qujFieldStartUp();
void qujFieldTaskInit();
void qujFieldTaskFrame();
void qujFieldTaskExit();

// Builds the map's terrain, weather, collision and tide objects (the field entry's step).
void qujLoadMap(int32_t map);

// Field change requests: -1 in an int argument keeps a value, rotation -1.0 keeps the arrival rotation;
// the glasses are applied only when glassesFlag is non-zero. No wipe is started.
void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag);
// Stores the next mode and starts the closing iris wipe.
void qujStartFieldChange(int32_t mode);
// The next mode (-1 none) and map of the stored request.
int32_t qujFieldGetNextMode();
int32_t qujFieldGetNextMap();
// The map of the next field change (a warp sets it before its wipe starts the change).
void qujFieldSetNextMap(int32_t map);
// Starts the same-map warp (the player's door led to the map it is on).
void qujFieldStartSameMapWarp();

// The field's 3D objects and lists.
int32_t qujFieldGetObject(QUJ_FIELD_OBJ kind);
int32_t qujFieldGetObjectCount();
int32_t qujFieldGetListObject(int32_t i);
int32_t qujGetStarSignFlowerCount();
int32_t qujGetStarSignFlowerObject(int32_t i);
int32_t qujGetStarSignFlowerModel(int32_t model);
// The model of the last star sign flower the map set up, -1 none.
int32_t qujFieldGetFlowerModel();

// Cell queries.
int32_t qujFindModelAtCell(int32_t i, int32_t j);
float qujGetCellGroundHeight(int32_t i, int32_t j);
float qujGetObjectRotDeg(int32_t i, int32_t j);

// The grid debug overlay.
void qujFieldSetGridDebug(uint8_t on);
// The field's collision switch (the characters collide with the map while it is 1).
void qujFieldSetCollision(uint8_t on);
void qujDrawGridDebug();
