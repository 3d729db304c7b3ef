// The scene task (see qujScene.h).
#include "game/field/qujScene.h"

#include <cstdio>

#include "game/field/qujChara.h"
#include "game/field/qujLoading.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujStamp.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"

namespace {

// Dispatches the task hooks by the current mode to the stamp machine, the loading screen or the
// fixed pose, and keeps one motion set for a character. A set goes through three steps that share
// motionSet: the load notes the motion count and starts a file read, the frame hook adds the
// motions once the read has ended, and the release restores the count and empties the memory
// section. Only the field mode advances a pending set.
constexpr float kPi = 3.14159265358979323846f;
// Holds the set's file and its motions and nothing else from this file, because the release
// empties the whole section.
constexpr int32_t kMotionSetSection = 4;

// One record of a motion-set row: the first holds the model id and the set's file name, the others a
// motion slot and its file, up to a slot of -1.
struct MotionSetRecord {
  int32_t value;
  const char* file;
};
// Counts the leading model record, so a row has room for 62 motions, or 61 and the end mark.
// Records left out of an initialiser are zero, and 0 is not the end mark, so a shorter row must
// write its -1.
constexpr int kMotionSetRecords = 63;
struct MotionSetRow {
  MotionSetRecord records[kMotionSetRecords];
};
// No model has a set: the table ends at once.
const MotionSetRow kMotionSets[] = {{{{-1, nullptr}}}};

struct MotionSetState {
  int32_t pending;
  int32_t model;
  // Taken before any motion of the set is added; the release puts the character back to it.
  int32_t savedMotionCount;
  void* archive;  // the set's file, registered once its read has ended
};
MotionSetState motionSet = {0, -1, 0, nullptr};

// Returns null for a model without a row, and for -1 too, since that value ends the table.
const MotionSetRow* FindMotionSet(int32_t model) {
  for (const MotionSetRow* row = kMotionSets; row->records[0].value != -1; row++)
    if (row->records[0].value == model) return row;
  return nullptr;
}

}  // namespace

void qujSceneStartUp() {
  qujStampReset();
  qujLoadingStartUp();
}

// Modes not named here need no set-up. The field mode forgets a set left from before without
// calling the release.
void qujSceneTaskInit() {
  switch (GxoGetMode()) {
    case KM_MODE_FIELD:
      qujStampInit();
      motionSet.pending = 0;
      motionSet.model = -1;
      break;
    case KM_MODE_FIELD_POSE: qujFixedPose(); break;
    case KM_MODE_LOADING: qujLoadingInit(); break;
    default: break;
  }
}

void qujSceneTaskFrame() {
  switch (GxoGetMode()) {
    case KM_MODE_FIELD:
      qujStampFrame();
      qujMotionSetFrame();
      break;
    case KM_MODE_LOADING: qujLoadingFrame(); break;
    default: break;
  }
}

void qujSceneTaskExit() {
  switch (GxoGetMode()) {
    case KM_MODE_FIELD: qujStampExit(); break;
    case KM_MODE_LOADING: qujLoadingExit(); break;
    default: break;
  }
}

// Places all four slots at one point but turns only the body, by a quarter turn about the vertical
// axis.
void qujFixedPose() {
  const qujPlayerState* p = qujPlayerGetState();
  const K5WVector pos = {15.0f, 0.0f, 59.0f, 1.0f};
  for (qujCharaID slot : {p->body, p->head, p->upper, p->lower}) qujCharaSetPos(slot, &pos);
  const K5WVector rot = {0.0f, -kPi / 2.0f, 0.0f, 0.0f};
  qujCharaSetRot(p->body, &rot);
}

int32_t qujHasMotionSet(int32_t model) { return FindMotionSet(model) != nullptr ? 1 : 0; }

void qujMotionSetLoad(int32_t model) {
  const MotionSetRow* row = FindMotionSet(model);
  const QUJMODELINFO* info = qujGetModelInfo(model);
  // Leaves the current set's state untouched when the model has no set or no model info.
  if (row == nullptr || info == nullptr) return;
  motionSet.model = model;
  motionSet.savedMotionCount = qujCharaGetMotionNum(qujCharaFindByModel(model));
  char path[160];
  // Nothing is put between the two parts, so the folder must end with its own separator; a path
  // over 159 characters is cut.
  std::snprintf(path, sizeof path, "%s%s", info->folder, row->records[0].file);
  motionSet.archive = DivFileMalloc(path, GXO_MEM_SECTION, kMotionSetSection);
  motionSet.pending = 1;
  GxoPrintf("ct read\n");
}

void qujMotionSetFrame() {
  // The read is split over frames, so this returns early until it has ended.
  if (!motionSet.pending || !GxoIsDivFileEnd()) return;
  if (motionSet.archive != nullptr) GxoEntryCTList(motionSet.archive, 3);
  motionSet.archive = nullptr;
  if (const MotionSetRow* row = FindMotionSet(motionSet.model)) {
    // Starts at 1 because record 0 names the model and the archive, not a motion.
    for (int i = 1; i < kMotionSetRecords && row->records[i].value != -1; i++)
      qujCharaLoadMotionByModel(motionSet.model, row->records[i].value, row->records[i].file, GXO_MEM_SECTION,
                                kMotionSetSection);
  }
  GxoPrintf("after regist \n");
  motionSet.pending = 0;
}

int32_t qujMotionSetRelease() {
  // The count goes back before the section is emptied, so the character no longer counts motions
  // whose memory is gone.
  if (motionSet.model != -1) qujCharaSetMotionNum(qujCharaFindByModel(motionSet.model), motionSet.savedMotionCount);
  GxoResetMemSection(GXO_MEM_SECTION, kMotionSetSection);
  motionSet.model = -1;
  return -1;
}

int32_t qujMotionSetIsPending() { return motionSet.pending; }
int32_t qujMotionSetGetModel() { return motionSet.model; }
