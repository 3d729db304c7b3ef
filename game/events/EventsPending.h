// Stand-ins of the mini events until their modules are built: the start-up hook, the
// frame hooks and task functions of the game's tables, and the services the game state calls. Whoever
// builds a function deletes it here and in EventsPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

void bixStartUp();
// Field-entry set-up of the mini events (trees, fishing, statues), after the grid objects exist.
void bixFieldEnter();
// KM_TASK_MISC: of the modules' hooks only the field effects' run.
void bixInitMiscProc();
void bixMiscProc();
void bixExitMiscProc();
// The field effects: of them only the ground shadows' set-up so far. Init registers the "effect" sheet,
// makes it the shadows' texture and the field's ground collision their ground; exit resets every
// shadow and clears the texture.
void bixInitEffect();
void bixExitEffect();
// KM_TASK_EVENT
void wemEventInit();
void wemEventExec();
void wemEventExit();

// The mini-event services the island event record calls.
// The first guardian angel: kind = the player's star sign, level 1, energy 0, HP and maximum HP 8,
// the kind's appeared flag.
void kmbixResetGuardAngel();
// Chooses the three fortune grass texts of the day among the 400 not yet used.
void kmbixUranaisouDayStart();

// A field effect at a position (the event script's effects): none plays yet.
struct K5WVector;
void bixPlayEffect(int32_t effect, const K5WVector* pos);
// 1 for an item of the treasure search.
int32_t kmbixIsSagashiItem(int32_t item);

// The mini-event services the player task calls: a winter footprint at a position; the dust or
// splash of a running step; the guardian angel out, called, sent back.
void kmbixPutFootprint(const K5WVector* position, float size);
void bixPlayFootstepEffect(const K5WVector* position);
int32_t kmbixIsGuardAngelOut();
int32_t kmbixCallGuardAngel();
void kmbixReturnGuardAngel();

// The treasure search: the search item of a level (model id), the start of a search, the next level.
int32_t kmbixGetSagashiItemSubID(int32_t level);
void kmbixStartSagashi();
void kmbixSagashiLevelUp();
// The guardian angel's renewal value (always 100) and its renewal; the name of fortune kind 0-5
// (Shift-JIS).
int32_t kmbixGetPreGAValue();
void kmbixSetGuardAngelRenew();
const char* kmbixGetFortuneName(int32_t kind);
// The guardian angel's character slot (-1 none) and keep flag across a mode change: no angel is
// registered yet.
int32_t bixGetGuardAngelCharaSlot();
void bixClearGuardAngelCharaSlot();
int32_t bixGetGuardAngelKeep();
void bixClearGuardAngelKeep();
