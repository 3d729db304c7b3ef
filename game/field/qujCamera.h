// The field camera (KM_TASK_CAMERA, after the actors have moved): it follows a character slot with a
// smoothed eye and look-at point in one of three presets, shows a fixed view of a room, or holds an
// eye and look-at point placed by the code; every frame it hands eye, view direction and up vector to
// the 3D layer.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

// The camera's types: three follow presets, the room camera and two placed cameras.
enum qujCameraType : int32_t {
  QUJ_CAMERA_FOLLOW0 = 0,  // look-at (0, -50, 0), eye (0, -160, -420)
  QUJ_CAMERA_FOLLOW1 = 1,  // eye (0, -10, -115)
  QUJ_CAMERA_FOLLOW2 = 2,  // high view: eye (0, -550, -250)
  QUJ_CAMERA_ROOM = 3,
  QUJ_CAMERA_PLACED = 4,
  QUJ_CAMERA_PLACED2 = 5,
};

struct qujCameraState {
  int32_t type;
  int32_t target;  // qujCharaID, -1 none
  K5WVector eye, dir, up, lookAt, lookAtOffset, eyeOffset;
  float heading;
  float smoothing;
  uint8_t rebuild;
  int32_t savedType;  // -1 none
};

// A row of the per-model offset table.
struct QUJCAMERAOFFSET {
  int32_t model;  // -1 ends the table
  K5WVector lookAt;
  K5WVector eye;
};

const qujCameraState* qujCameraGetState();

void qujCameraStartUp();
void qujCameraTaskInit();
void qujCameraTaskFrame();
void qujCameraTaskExit();

void qujCameraReset();
void qujCameraSetType(int32_t type);
void qujCameraSetTarget(int32_t slot);
void qujCameraSetTypeTarget(int32_t type, int32_t slot);
void qujCameraSetPos(const K5WVector* eye);
void qujCameraSetPosTarget(const K5WVector* eye, const K5WVector* lookAt);
void qujCameraGetPos(K5WVector* out);
void qujCameraGetDir(K5WVector* out);
void qujCameraGetTarget(K5WVector* out);
int32_t qujCameraGetType();
void qujCameraCalcEyePos(K5WVector* out, const K5WVector* point);
void qujCameraSetTargetOffset(const K5WVector* v);
void qujCameraSetEyeOffset(const K5WVector* v);
void qujCameraAddTargetOffset(const K5WVector* v);
void qujCameraAddEyeOffset(const K5WVector* v);
void qujCameraGetTargetOffset(int32_t model, K5WVector* out);
void qujCameraGetEyeOffset(int32_t model, K5WVector* out);
int32_t qujCameraUpdate();
void qujCameraPushType();
void qujCameraSaveType();
void qujCameraPopType();
void qujCameraRestoreType();
// Places the camera behind the player at once (after a same-map warp).
void qujCameraPlaceBehindPlayer();
