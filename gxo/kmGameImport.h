// What the framework calls in the game above it: the start-up hooks of the game modules, the task table
// and the few services of the frame loop. The framework includes no game header; the program hands it
// this table before the program's main function runs (kmSetGameImport), as the framework hands the
// engine its hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"

enum KM_TASK {
  KM_TASK_INPUT = 0,
  KM_TASK_CAMERA,
  KM_TASK_LIGHT,
  KM_TASK_FADE,
  KM_TASK_STRING,
  KM_TASK_DEBUG,
  KM_TASK_TITLE,
  KM_TASK_FIELD,
  KM_TASK_PLAYER,
  KM_TASK_CHARA,
  KM_TASK_MAPOBJ,
  KM_TASK_ITEMOBJ,
  KM_TASK_DEBUGMENU,
  KM_TASK_WINDOW,
  KM_TASK_FIELDINFO,
  KM_TASK_MAINMENU,
  KM_TASK_SAMPLE,
  KM_TASK_SCENE,
  KM_TASK_FIELDDATA,
  KM_TASK_NPC,
  KM_TASK_SCRIPT,
  KM_TASK_ONLINE,
  KM_TASK_MISC,
  KM_TASK_EVENT,
  KM_TASK_SAVE,
  KM_TASK_STAFFROLL,
  KM_TASK_CWLOAD,
  KM_TASK_MODECHANGE,
  KM_TASK_MAX
};

enum KM_MODE {
  KM_MODE_TITLE = 0,
  KM_MODE_FIELD,
  KM_MODE_FIELD_POSE,
  KM_MODE_FIELD_PLAIN,
  KM_MODE_DEBUGMENU,
  KM_MODE_LIGHTS,
  KM_MODE_ONLINE,
  KM_MODE_OBJECTS,
  KM_MODE_SAMPLE,
  KM_MODE_COOP,
  KM_MODE_EVENT_A,
  KM_MODE_EVENT_B,
  KM_MODE_BLANK,
  KM_MODE_STAFFROLL,
  KM_MODE_CWLOAD,
  KM_MODE_LOADING,
  KM_MODE_CHANGE,
  KM_MODE_MAX
};

// One row of the task table: a task's init, frame and exit functions.
struct KmTaskRow {
  KM_TASK task;
  GxoTaskFunc init;
  GxoTaskFunc frame;
  GxoTaskFunc exit;
};

// The task table has one row per task, row i for task i; a game checks its table at compile time:
//   static_assert(kmTaskRowsInOrder(kTaskRows));
constexpr bool kmTaskRowsInOrder(const KmTaskRow (&rows)[KM_TASK_MAX]) {
  for (int i = 0; i < KM_TASK_MAX; i++) {
    if (rows[i].task != KM_TASK(i)) return false;
  }
  return true;
}

// A start-up hook of a game module, with the name the trace prints ("startup <name>").
struct KmStartUpHook {
  const char* name;
  void (*hook)();
};

struct KmGameImport {
  // kmStartUpUser: the start-up hooks of the game modules, run once each in this order, then the tasks.
  std::span<const KmStartUpHook> startUpHooks;
  const KmTaskRow (*taskRows)[KM_TASK_MAX];

  // kmInitUser, kmExitUser, kmFrameUser and kmShutDownUser: the game's lifecycle and the loading picture.
  void (*initGame)();
  void (*exitGame)();
  void (*frameGame)();
  void (*shutDownGame)();
  void (*loadingImageModeInit)();
  void (*loadingImageModeExit)();
  void (*loadingImageFrame)();

  // Mode entry: 1 when the loading screen made the mode request; the field's sound-effect list.
  int32_t (*loadingIsDone)();
  int32_t (*makeFieldSoundTable)();
  GXOSFXSOUND* (*getFieldSoundTable)();

  // Every frame: the co-op partners' name labels and the network configuration dialog's update.
  void (*lanAvatarProject)();
  void (*lanNetconfUpdate)();

  // The main function: the title's launch flag and launch argument count, from the start arguments.
  void (*titleSetLaunch)(uint8_t flag, int32_t argCount);

  // Start-up texture archives (.gma): entry count, and an entry's data size, data and name.
  uint32_t (*gmaGetCount)(const void* archive);
  uint32_t (*gmaGetSize)(const void* archive, uint32_t i);
  void* (*gmaGetData)(const void* archive, uint32_t i);
  const char* (*gmaGetName)(const void* archive, uint32_t i);

  // The texture purge: adds 1 to counts[id] for every texture the loading screen holds on to.
  void (*loadingImageHoldTexture)(int32_t* counts);

  // Power: the game clock stops while the console sleeps and goes on at its wake-up.
  void (*emuSleep)();
  void (*emuWakeUp)();
};

// Hands the framework the game's table (kept, not copied). The table must stay valid for the run.
void kmSetGameImport(const KmGameImport* game);
// The game's table; a program that has handed none ends with a message.
const KmGameImport& kmGameImport();
