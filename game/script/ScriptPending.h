// Event script and resident hooks that the framework's start-up, frame loop and task tables call, until the script and NPC modules builds them.
// Whoever builds a function deletes it here and in the .cpp beside this file and declares it in its
// module's own header.
#pragma once

#include <cstdint>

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
