// The game's days: the game state's lifecycle hooks that the frame loop calls, the new game and the
// loaded game, the day change that runs when the game reaches a new date, the steps of a midnight
// passed on the field, the play time accounting, and the sales day rule.
#pragma once

#include <cstdint>

#include "game/state/wemDate.h"
#include "game/state/wemGameData.h"

// Lifecycle hooks: start-up (leaves a complete new game in memory), every mode entry, every mode
// exit, shutdown (never called), every frame.
void kmwemStartUpGame();
void kmwemInitGame();
void kmwemExitGame();
void kmwemShutDownGame();
void kmwemFrameGame();

// Game phases.
void kmwemEnterNewGame();
void kmwemExitNewGame();
void kmwemEnterLoadGame();
void kmwemExitLoadGame();
void kmwemInitDay();
void kmwemEmuInitDayEnter();
void kmwemEmuInitDayExit();
void kmwemInitTimeArea();
void kmwemEmuSleep();
void kmwemEmuWakeUp();
void kmwemEmuPlayDataEnter();
void kmwemGetSavePlayDataEmu(const wemDateTime* date);

// 1 on the second and fourth Wednesday of the month.
int32_t kmwemIsSalesDay(const wemGameTime* t);

// Money changes are booked in the diary only while this flag is 1 (it is 0 while a game loads).
uint8_t kmwemGetDiaryMoneyFlag();
void kmwemSetDiaryMoneyFlag(uint8_t value);

// The running game's times: where the current stretch of play time began, and the last-play time
// as it was when the game was loaded (the talk of the day measures the time away from it).
wemDateTime* kmwemGetPlayStart();
wemDateTime* kmwemGetPreviousPlayTime();
// Play runs not yet added to the total play count.
int32_t kmwemGetPendingPlayCount();

// The play-time accounting of a save (skipped in a program started with "room"): the pending run
// into the total play count, the seconds since the play start into the total play time, then the
// play start and the last-play time := now.
void kmwemAccountSavePlayTime();
