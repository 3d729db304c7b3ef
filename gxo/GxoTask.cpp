/*
 * Task tables go into one manager record, and a mode request only marks what to enter next.
 * GxoTaskInit turns the requested mode's priority row into a doubly linked list at the front of
 * the node array. GxoTaskFrame walks that list from the head and GxoTaskExit from the tail. The
 * order is GxoSetTaskTable, GxoSetMode, GxoTaskInit, GxoTaskSetRunning, frames, then GxoTaskExit
 * before the next GxoTaskInit.
 */
#include "gxo/GxoTask.h"

#include <algorithm>
#include <cstring>

#include "gxo/GxoDebug.h"

namespace {

GxoTaskManager gxoTask;

void ResetNodes() {
  for (int32_t i = 0; i < kGxoTaskNodeMax; i++) {
    GxoTaskNode& n = gxoTask.nodes[i];
    n = GxoTaskNode{};
    n.task = i;
    n.priority = kGxoTaskOut;
  }
}

}  // namespace

void GxoTaskReset() {
  gxoTask.running = 0;
  gxoTask.currentMode = kGxoNoMode;
  gxoTask.requestedMode = kGxoNoMode;
  gxoTask.spare = 0;
  gxoTask.head = nullptr;
  gxoTask.tail = nullptr;
  gxoTask.modeCount = 0;
  gxoTask.taskCount = 0;
  gxoTask.priority = nullptr;
  gxoTask.frameTable = nullptr;
  gxoTask.initTable = nullptr;
  gxoTask.exitTable = nullptr;
  ResetNodes();
}

void GxoTaskClear() { GxoTaskReset(); }

void GxoSetTaskTable(const int32_t* priority, const GxoTaskFunc* frameTable, const GxoTaskFunc* initTable,
                     const GxoTaskFunc* exitTable, int32_t modeCount, int32_t taskCount) {
  gxoTask.priority = priority;
  gxoTask.frameTable = frameTable;
  gxoTask.initTable = initTable;
  gxoTask.exitTable = exitTable;
  gxoTask.modeCount = modeCount;
  // Capped at the node count because GxoTaskInit collects tasks in a local array of that size.
  gxoTask.taskCount = std::min(taskCount, kGxoTaskNodeMax);
  gxoTask.running = 0;
}

int32_t GxoSetMode(int32_t mode) {
  if (!gxoTask.priority) return 0;
  gxoTask.requestedMode = mode;
  gxoTask.running = 0;
  return 1;
}

int32_t GxoGetMode() { return gxoTask.currentMode; }

bool GxoTaskIsRunning() { return gxoTask.running != 0; }
void GxoTaskSetRunning() { gxoTask.running = 1; }

void GxoTaskInit() {
  gxoTask.currentMode = gxoTask.requestedMode;
  // If the mode runs no task, head and tail stay on node 0. Its active flag is 0 after a reset, so
  // the walks call nothing.
  gxoTask.head = &gxoTask.nodes[0];
  gxoTask.tail = &gxoTask.nodes[0];
  int32_t mode = gxoTask.currentMode;
  if (gxoTask.priority && mode >= 0) {
    if (mode >= gxoTask.modeCount) {
      // a caller's error: such a mode has no row, so it runs no task
      GxoPrintf("ERROR: GxoTaskInit mode %d is not below the mode count %d\n", mode, gxoTask.modeCount);
    } else {
      // Rows lie end to end: with 28 tasks, mode 2 starts at entry 56.
      const int32_t* row = gxoTask.priority + mode * gxoTask.taskCount;
      int32_t order[kGxoTaskNodeMax];
      int32_t count = 0;
      for (int32_t t = 0; t < gxoTask.taskCount; t++)
        if (row[t] >= 0 && row[t] <= kGxoTaskPriorityMax) order[count++] = t;
      // ascending priority; equal priorities in task order
      std::stable_sort(order, order + count, [row](int32_t a, int32_t b) { return row[a] < row[b]; });
      // A row of 20, -1, 10, 20 gives the order 2, 0, 3, so nodes 0 to 2 hold those tasks and task
      // 1 gets no node.
      for (int32_t i = 0; i < count; i++) {
        GxoTaskNode& n = gxoTask.nodes[i];
        int32_t t = order[i];
        n.task = t;
        n.priority = row[t];
        n.frame = gxoTask.frameTable[t];
        n.init = gxoTask.initTable[t];
        n.exit = gxoTask.exitTable[t];
        n.active = 1;
        n.prev = i > 0 ? &gxoTask.nodes[i - 1] : nullptr;
        n.next = i + 1 < count ? &gxoTask.nodes[i + 1] : nullptr;
      }
      if (count > 0) gxoTask.tail = &gxoTask.nodes[count - 1];
    }
  }
  if (gxoTask.currentMode != kGxoNoMode) {
    for (GxoTaskNode* n = gxoTask.head; n; n = n->next)
      if (n->active && n->init) n->init();
  }
}

void GxoTaskFrame() {
  if (!gxoTask.running) return;
  // a mode request made by a frame function does not stop the walk
  for (GxoTaskNode* n = gxoTask.head; n; n = n->next)
    if (n->active && n->frame) n->frame();
}

void GxoTaskExit() {
  if (gxoTask.currentMode != kGxoNoMode) {
    for (GxoTaskNode* n = gxoTask.tail; n; n = n->prev)
      if (n->active && n->exit) n->exit();
  }
  // The next GxoTaskInit fills only as many nodes as it has tasks, so flags and links of a longer
  // list must not survive.
  ResetNodes();
}

int32_t GxoTaskSetNode(int32_t n, GxoTaskFunc frame) { return GxoTaskSetNodePrio(n, frame, n * 10); }

// Fills an inactive node and returns 0 for a bad index or an active node. It leaves the links
// alone and sorts nothing, so GxoTaskFrame reaches the node only if it is already on the list.
int32_t GxoTaskSetNodePrio(int32_t n, GxoTaskFunc frame, int32_t priority) {
  GxoTaskNode* node = GxoTaskGetNode(n);
  if (!node || node->active) return 0;
  node->priority = priority;
  node->frame = frame;
  node->active = 1;
  return 1;
}

// The links stay in place, so a frame function may clear its own node: the walk still finds the
// next one.
int32_t GxoTaskClearNode(int32_t n) {
  GxoTaskNode* node = GxoTaskGetNode(n);
  if (!node || !node->active) return 0;
  node->priority = kGxoTaskOut;
  node->frame = nullptr;
  node->active = 0;
  return 1;
}

GxoTaskNode* GxoTaskGetNode(int32_t n) { return n >= 0 && n < kGxoTaskNodeMax ? &gxoTask.nodes[n] : nullptr; }

GxoTaskNode* GxoTaskFindNode(GxoTaskFunc frame) {
  for (GxoTaskNode& n : gxoTask.nodes)
    if (n.frame == frame) return &n;
  return nullptr;
}

const int32_t* GxoGetTaskPriorityTable() { return gxoTask.priority; }
const GxoTaskFunc* GxoGetTaskFrameTable() { return gxoTask.frameTable; }
const GxoTaskFunc* GxoGetTaskInitTable() { return gxoTask.initTable; }
const GxoTaskFunc* GxoGetTaskExitTable() { return gxoTask.exitTable; }
