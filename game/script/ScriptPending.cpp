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
// KM_TASK_NPC
void voraInitNPC() {}
void voraUpdateNPC() {}
void voraTermNPC() {}

// The script and resident services the game state calls.

namespace {

// 352 placement records of 20 bytes, saved as the block "voranpc"
uint8_t voraNPCInitData[352 * 20];

}  // namespace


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


void voraNPCPlacePieces() {}

// The residents: none on any map.
int32_t voraNPCFindKind(int32_t kind) {
  (void)kind;
  return -1;
}
int32_t voraNPCGetScript(int32_t npc) {
  (void)npc;
  return 0;
}
int32_t voraNPCGetCharaSlot(int32_t npc) {
  (void)npc;
  return -1;
}
int32_t voraNPCGetCount() {
  return 0;
}
void voraNPCStopForTalk(int32_t npc) {
  (void)npc;
}
void voraNPCRunToPlayer(int32_t npc) {
  (void)npc;
}
int32_t voraNPCGetState(int32_t npc) {
  (void)npc;
  return 0;
}
void kmvoraNPCDelItemObject(int32_t itemObject) {
  (void)itemObject;
}
void voraNPCFindNearest(int32_t* npc, int32_t* object, int32_t* itemObject) {
  *npc = *object = *itemObject = -1;
}
int32_t kmvoraGetSkulMap(int32_t n) {
  (void)n;
  return 0;
}
int32_t kmvoraNPCGetExtraObject(int32_t model) {
  (void)model;
  return -1;
}
void voraNPCModelChange(int32_t variant) {
  (void)variant;
}
void voraNPCSetTexAnimFrame(int32_t frame) {
  (void)frame;
}
void kmvoraRefreshCrossObjects() {}
