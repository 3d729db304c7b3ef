// The least each script and resident stand-in does until its module is built (see ScriptPending.h).
#include "game/script/ScriptPending.h"

#include <cstdarg>
#include <cstdlib>

#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoDebug.h"
#include "platform/PlatformLog.h"

// NPC item distribution keys and counts
void kmvoraInitNPCHaifu() {}
// script module defaults
void voraScriptStartUp() {}
// KM_TASK_NPC
void voraInitNPC() {}
void voraUpdateNPC() {}
void voraTermNPC() {}
// KM_TASK_SCRIPT
void voraInitScript() {}
void voraUpdateScript() {}
void voraEndScript() {}

// The script and resident services the game state calls.
voraScriptWork voraScript;

namespace {

// 352 placement records of 20 bytes, saved as the block "voranpc"
uint8_t voraNPCInitData[352 * 20];

}  // namespace

// No script is ever loaded: every index reads an empty record.
const voraScriptCommand* voraGetScriptCommand(int32_t pc) {
  (void)pc;
  static const voraScriptCommand none = {};
  return &none;
}

// Only the once-a-day test and the layout time; laying out the residents is the resident manager's.
void kmvoraInitNPCDayStart() {
  const int32_t* last = kmvoraGetNPCLayoutTime();
  const wemGameTime* now = kmwemGetGameTime();
  if (last[0] == now->year && last[1] == now->month && last[2] == now->day) return;
  kmvoraSetNPCLayoutTime(now);
}

void* voraGetNPCInitData() {
  GxoPrintf("voraGetNPCInitData\n");
  return voraNPCInitData;
}

int32_t voraGetNPCInitDataSize() {
  GxoPrintf("voraGetNPCInitDataSize\n");
  return (int32_t)sizeof voraNPCInitData;
}

void voraDebugPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}

int32_t voraRandomBloodType() {
  int r = std::rand() % 100;
  if (r < 40) return 0;
  if (r < 60) return 1;
  if (r < 90) return 2;
  return 3;
}
