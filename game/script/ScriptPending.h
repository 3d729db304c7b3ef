// Stand-ins of the event script and the residents until their modules are built: the start-up hooks
// and task functions of the game's tables, and the services the game state calls (the script work
// record, the command records, the daily resident layout and its record, the random blood type, the
// debug print). Whoever builds a function deletes it here and in ScriptPending.cpp and declares it in
// its module's own header.
#pragma once

#include <cstdint>

#include "game/state/kmStateImport.h"

void kmvoraInitNPCHaifu();
void voraScriptStartUp();
// KM_TASK_NPC
void voraInitNPC();
void voraUpdateNPC();
void voraTermNPC();
// KM_TASK_SCRIPT
void voraInitScript();
void voraUpdateScript();
void voraEndScript();

// The script and resident services the game state calls (its table of the modules above it).
// The script work record (one static instance).
extern voraScriptWork voraScript;

// The record at command index pc of the running script.
const voraScriptCommand* voraGetScriptCommand(int32_t pc);

// The daily resident layout (runs once per calendar date) and its save record.
void kmvoraInitNPCDayStart();
void* voraGetNPCInitData();
int32_t voraGetNPCInitDataSize();

// Debug log of the script and the game data code: the log, like the framework's.
void voraDebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A random blood type: 0 (A) 40 %, 1 (B) 20 %, 2 (O) 30 %, 3 (AB) 10 %.
int32_t voraRandomBloodType();
