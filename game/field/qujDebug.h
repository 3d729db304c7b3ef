// The debug task (KM_TASK_DEBUG): the debug state's switches that other modules read (the collision
// sphere display; the field's collision and grid switches live in the field's state) and the debug
// controller with its eight pages of live values, edited with pad port 2.
#pragma once

#include <cstdint>

// The pages of the debug controller, in the order START turns them.
enum qujDebugPage : int32_t {
  QUJ_DEBUG_PAGE_PAD = 0,
  QUJ_DEBUG_PAGE_CAMERA = 1,
  QUJ_DEBUG_PAGE_LIGHT = 2,
  QUJ_DEBUG_PAGE_FOG = 3,
  QUJ_DEBUG_PAGE_CHARA = 4,
  QUJ_DEBUG_PAGE_OBJECT = 5,
  QUJ_DEBUG_PAGE_ITEM = 6,
  QUJ_DEBUG_PAGE_IROIRO = 7,  // switches of all kinds
  QUJ_DEBUG_PAGES = 8,
};

struct qujDebugState {
  uint8_t on;             // debug mode
  int32_t page;           // qujDebugPage
  int32_t lightCursor;    // 0-15
  int32_t fogCursor;      // 0-6
  int32_t charaSlot;      // 0-23
  int32_t objectSlot;     // 0-159
  int32_t itemSlot;       // 0-63
  int32_t iroiroCursor;   // 0-5
  uint8_t collisionDisp;  // the characters' collision spheres are drawn
  uint8_t debugDisp;      // the debug text overlay
};

const qujDebugState* qujDebugGetState();

// Resets the page cursors.
void qujDebugStartUp();
// Task hooks: init switches the debug text overlay off; frame and exit do nothing.
void qujDebugTaskInit();
void qujDebugTaskFrame();
void qujDebugTaskExit();
// The collision-sphere display flag.
uint8_t qujDebugIsCollisionDisp();

// The controller and the page drawer, once a frame in this order; the task's frame does not call
// them. L and R pressed together on port 0 toggle the debug text overlay; SELECT on port 2 toggles
// debug mode, START turns its pages, and each page reads port 2 for its keys.
void qujDebugControl();
void qujDebugDrawPage();
// The free camera of page 1 (camera types 0 and 5).
void qujDebugFreeCamera();
