// The day logic's records at a new game and a loaded game, and the player's identity: the user id
// made at new game from the wireless address and the clock tick (carried by name cards and bottle
// mails, sent to the online service as 32 hex digits), the day count that numbers the weeks, and the
// display names of the residents.
#pragma once

#include <cstdint>

#include "game/state/wemGameData.h"

void kmvoraInitNewGame();
void kmvoraInitLoadGame();
void kmvoraMakeUid();
// The 16 bytes of the user id (the first 16 bytes of the browser record).
uint8_t* kmvoraGetUid();
// The user id as 32 lower-case hex digits, in a static buffer that the next call overwrites.
char* kmvoraGetUidString();
// 5 + the days from 1 January 2000 to the date (dates before 2000 count from 5 in their own year):
// the count divided by 7 changes on Mondays.
int32_t kmvoraGetDayCount(const wemGameTime* t);
// Name of resident n (0-45).
const char* kmvoraGetNPCName(int32_t n);
