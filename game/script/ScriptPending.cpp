// Empty hooks until their modules are built (see ScriptPending.h).
#include "game/script/ScriptPending.h"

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
