// The staff roll (KM_TASK_STAFFROLL in KM_MODE_STAFFROLL): a resident picked at random stands beside a
// prop under fixed lights and fog while the credit lines scroll up the right of the screen to the
// credits music; two closing lines fade in while the resident and the prop fade out, and a fade to
// black leads to the title. Cross cancels the roll at any time after the opening fade.
#pragma once

#include <cstdint>

enum { QUJ_STAFFROLL_SLOTS = 20, QUJ_STAFFROLL_ENTRIES = 273 };

struct QujStaffRollEntry {
  int32_t end;       // 1 on the entry that marks the end
  const char* text;  // null: a blank line
};

struct QujStaffRollSlot {
  uint8_t inUse;
  int32_t entry;  // -1 none
  float y;
};

struct QujStaffRollState {
  int32_t next;          // next entry index
  int32_t spawnCounter;  // 0-30
  int32_t resident;      // the model picked from the resident table
  int32_t chara;         // the resident's character slot
  int32_t object;        // the prop's map object slot
  float closingAlpha;
  int32_t closing;  // 1: the closing lines are shown
  int32_t hold;     // frames the closing lines have stood at full alpha
  uint8_t end;
  uint8_t musicStarted;
  int32_t musicSize;
  void* music;
  QujStaffRollSlot slots[QUJ_STAFFROLL_SLOTS];
};

extern const QujStaffRollEntry qujStaffRollTable[QUJ_STAFFROLL_ENTRIES];

const QujStaffRollState* qujStaffRollGetState();
// The resident table: (model, motion) pairs ending with model -1.
const int32_t* qujStaffRollGetResidents();

void qujStaffRollTaskInit();
void qujStaffRollTaskFrame();
void qujStaffRollTaskExit();
// Resets the state and frees the slots (the init does the same work itself).
void qujStaffRollReset();
