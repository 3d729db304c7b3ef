// Temporary stand-ins for script and resident services (see ScriptPendingFortune.h).
#include "game/script/ScriptPendingFortune.h"

#include <cstdlib>

#include "game/state/StatePendingFortune.h"
#include "gxo/GxoDebug.h"

voraScriptWork voraScript;

namespace {

// 352 placement records of 20 bytes, saved as the block "voranpc"
uint8_t voraNPCInitData[352 * 20];

const voraScriptCommand* voraCommands = nullptr;
int32_t voraCommandCount = 0;

}  // namespace

const voraScriptCommand* voraGetScriptCommand(int32_t pc) {
  static const voraScriptCommand none = {};
  if (pc < 0 || pc >= voraCommandCount) return &none;
  return &voraCommands[pc];
}

void voraSetScriptCommands(const voraScriptCommand* records, int32_t count) {
  voraCommands = records;
  voraCommandCount = count;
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

void voraDebugPrintf(const char* fmt, ...) { (void)fmt; }

int32_t voraRandomBloodType() {
  int r = std::rand() % 100;
  if (r < 40) return 0;
  if (r < 60) return 1;
  if (r < 90) return 2;
  return 3;
}
