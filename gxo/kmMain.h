// The program's spine: the main function, the main game thread AppMain with its start-up phase, and
// the frame loop that enters modes, runs one frame of every layer and task, draws, flips the display
// and leaves modes. Both programs share it; GxoIsAppMode tells where they differ.
#pragma once

#include <cstdint>

#include "gxo/GxoTask.h"
#include "gxo/kmGameImport.h"
#include "platform/PlatformKernel.h"

// kmStatusFlags bits.
constexpr uint32_t KM_STATUS_FADE = 0x01;
constexpr uint32_t KM_STATUS_MENU = 0x02;
constexpr uint32_t KM_STATUS_MSGWIN = 0x04;
constexpr uint32_t KM_STATUS_EVENT = 0x08;
constexpr uint32_t KM_STATUS_MINIGAME = 0x10;
constexpr uint32_t KM_STATUS_DEBUG = 0x20;
constexpr uint32_t KM_STATUS_LAN = 0x40;
constexpr uint32_t KM_STATUS_LANBUSY = 0x80;

// The scheduler's tables (the same in both programs): the priority matrix, and the task functions that
// kmStartUpUser takes from the game's task rows.
extern const int32_t kmTaskPriority[KM_MODE_MAX][KM_TASK_MAX];
extern GxoTaskFunc kmTaskFrameTable[KM_TASK_MAX];
extern GxoTaskFunc kmTaskInitTable[KM_TASK_MAX];
extern GxoTaskFunc kmTaskExitTable[KM_TASK_MAX];
// Fills the three function tables from the game's task rows.
void kmSetTaskFunctions(const KmTaskRow (&rows)[KM_TASK_MAX]);

extern int32_t kmStartMode;
extern uint8_t kmLaunchRoom;
extern uint8_t kmDraw3DScene;
extern uint32_t kmStatusFlags;
extern uint8_t GxoClearEventStatusReq;
extern uint8_t GxoClearMenuStatusReq;

constexpr int kmStartUpTexMax = 82;
struct KmStartUpTexList {
  int32_t count;
  int32_t id[kmStartUpTexMax];  // GxoTexID, -1 empty
};
extern KmStartUpTexList kmStartUpTexList;

// The program's main function, on the thread "user_main". Returns 0.
int kmMain(int argc, char** argv);
// The main game thread: start-up, then the frame loop for ever.
int AppMain(SceSize args, void* argp);

void kmStartUpUser();
void kmInitUser();
void kmExitUser();
void kmShutDownUser();
void kmFrameUser();
void kmLoadStartUpFiles();
void kmEntryGmaTextures(const char* path);
void kmCountStartUpTextures(int32_t* counts);
void kmReqMemLayout(int32_t layout);
void kmApplyMemLayout(int32_t layout);
void GxoReqClearMenuStatus();
void GxoReqClearEventStatus();

// One pass of the frame loop (AppMain runs it for ever; tests run it a few times).
void kmFrameLoopOnce();
// The start-up phase of AppMain (tests run it without the loop).
void kmAppStartUp();
