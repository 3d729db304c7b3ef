// Stand-ins of the mini events until their modules are built: the hooks of their modules in the
// host's table, and the services the game state, the field and the script call. Whoever
// builds a function deletes it here and in EventsPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

// The hooks of the mini-event modules of the host's table that are not built yet: each does nothing.
void bixStartUpGuardAngel();
void bixInitGuardAngel();
void bixGuardAngelProc();
void bixExitGuardAngel();
void bixStartUpTree();
void bixFieldEnterTree();
void bixTreeProc();
void bixExitTree();
void bixStartUpObake();
void bixInitObake();
void bixObakeProc();
void bixExitObake();
void bixStartUpUranaisou();
void bixInitUranaisou();
void bixUranaisouProc();
void bixExitUranaisou();
void bixStartUpButterfly();
void bixInitButterfly();
void bixButterflyProc();
void bixExitButterfly();
void bixStartUpKingyo();
void bixFieldEnterKingyo();
void bixKingyoProc();
void bixExitKingyo();
void bixSagashiStartUp();
void bixInitSagashi();
void bixSagashiProc();
void bixExitSagashi();
void bixStarPieceStartUp();
void bixInitStarPiece();
void bixStarPieceProc();
void bixExitStarPiece();
void bixMayoiStartUp();
void bixInitMayoi();
void bixMayoiProc();
void bixExitMayoi();
void bixStatueStartUp();
void bixFieldEnterStatue();
void bixStatueProc();
void bixExitStatue();
void bixRockStartUp();
void bixInitRock();
void bixRockProc();
void bixExitRock();

// The mini-event services the island event record calls.
// The first guardian angel: kind = the player's star sign, level 1, energy 0, HP and maximum HP 8,
// the kind's appeared flag.
void kmbixResetGuardAngel();
// Chooses the three fortune grass texts of the day among the 400 not yet used.
void kmbixUranaisouDayStart();

// 1 for an item of the treasure search.
int32_t kmbixIsSagashiItem(int32_t item);

// The guardian angel out, called, sent back (the player task).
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
