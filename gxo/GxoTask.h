// The task scheduler: 28 tasks with init, frame and exit functions, and modes that give each task a
// priority (0 to 999, smaller first) or leave it out (-1). Entering a mode builds its running list and
// runs the init functions in list order; every frame runs the frame functions in that order; leaving
// runs the exit functions in reverse. GxoSetMode only records a request: the frame loop enters the new
// mode between frames. Single-threaded: everything runs on AppMain.
#pragma once

#include <cstdint>

using GxoTaskFunc = void (*)();

constexpr int kGxoTaskNodeMax = 128;
// The current mode before the first mode entry, and the priority of a task a mode leaves out.
constexpr int32_t kGxoNoMode = -1;
constexpr int32_t kGxoTaskOut = -1;
constexpr int32_t kGxoTaskPriorityMax = 999;

struct GxoTaskNode {
  int32_t task;
  int32_t priority;
  GxoTaskFunc frame;
  GxoTaskFunc init;
  GxoTaskFunc exit;
  int32_t spare;
  GxoTaskNode* prev;
  GxoTaskNode* next;
  uint8_t active;
};

struct GxoTaskManager {
  uint8_t running;
  int32_t currentMode;
  int32_t requestedMode;
  int32_t spare;
  GxoTaskNode* head;
  GxoTaskNode* tail;
  int32_t modeCount;
  int32_t taskCount;
  const int32_t* priority;  // modeCount rows of taskCount entries
  const GxoTaskFunc* frameTable;
  const GxoTaskFunc* initTable;
  const GxoTaskFunc* exitTable;
  GxoTaskNode nodes[kGxoTaskNodeMax];
};

void GxoTaskReset();
void GxoTaskClear();
void GxoSetTaskTable(const int32_t* priority, const GxoTaskFunc* frameTable, const GxoTaskFunc* initTable,
                     const GxoTaskFunc* exitTable, int32_t modeCount, int32_t taskCount);
// 0 (refused) before a table is installed; else records the request, stops the running flag, 1.
int32_t GxoSetMode(int32_t mode);
// The current mode: -1 before the first mode entry; the mode being left until the next one is entered.
int32_t GxoGetMode();
void GxoTaskInit();
void GxoTaskFrame();
void GxoTaskExit();
// The running flag: set by the frame loop once a mode is entered, cleared by GxoSetMode.
bool GxoTaskIsRunning();
void GxoTaskSetRunning();

int32_t GxoTaskSetNode(int32_t n, GxoTaskFunc frame);
int32_t GxoTaskSetNodePrio(int32_t n, GxoTaskFunc frame, int32_t priority);
int32_t GxoTaskClearNode(int32_t n);
GxoTaskNode* GxoTaskGetNode(int32_t n);
GxoTaskNode* GxoTaskFindNode(GxoTaskFunc frame);
const int32_t* GxoGetTaskPriorityTable();
const GxoTaskFunc* GxoGetTaskFrameTable();
const GxoTaskFunc* GxoGetTaskInitTable();
const GxoTaskFunc* GxoGetTaskExitTable();
