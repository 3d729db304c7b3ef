// Stand-ins of the event script and the residents until their modules are built: the start-up hooks
// and task functions of the game's tables, and the services the game state calls (the script work
// record, the command records, the daily resident layout and its record, the random blood type, the
// debug print). Whoever builds a function deletes it here and in ScriptPending.cpp and declares it in
// its module's own header.
#pragma once

#include <cstdint>

#include "game/state/kmStateImport.h"

void kmvoraInitNPCHaifu();
// KM_TASK_NPC
void voraInitNPC();
void voraUpdateNPC();
void voraTermNPC();

// The script and resident services the game state calls (its table of the modules above it).

// The daily resident layout (runs once per calendar date) and its save record.
void kmvoraInitNPCDayStart();
void* voraGetNPCInitData();
int32_t voraGetNPCInitDataSize();



// The residents of the map (the NPC manager): by kind, their script, character slot, count, the
// stop for a talk, the run to the player and their state; the item object placements.
int32_t voraNPCFindKind(int32_t kind);
int32_t voraNPCGetScript(int32_t npc);
int32_t voraNPCGetCharaSlot(int32_t npc);
int32_t voraNPCGetCount();
void voraNPCStopForTalk(int32_t npc);
void voraNPCRunToPlayer(int32_t npc);
int32_t voraNPCGetState(int32_t npc);
void kmvoraNPCDelItemObject(int32_t itemObject);
void voraNPCFindNearest(int32_t* npc, int32_t* object, int32_t* itemObject);
// The map of today's n-th skeleton (0-2).
int32_t kmvoraGetSkulMap(int32_t n);
// The resident manager's extra map object of a model (-1 none), the player's costume figures and the
// texture animation frame of its residents.
int32_t kmvoraNPCGetExtraObject(int32_t model);
void voraNPCModelChange(int32_t variant);
void voraNPCSetTexAnimFrame(int32_t frame);
// Places the hidden pieces of the current jigsaw hunt on the field.
void voraNPCPlacePieces();
// The crossword monuments take the state their flags give.
void kmvoraRefreshCrossObjects();
