// Temporary stand-ins for the game-state services that the fortune code calls and whose own modules
// are not built yet: the game clock, the event flags, the player record and the crossword of the week.
// Whoever builds a real module deletes its part here (and in StatePendingFortune.cpp) and points the
// includes at the real header.
#pragma once

#include <cstdint>

// The game clock and the event flags are built: their headers are included here for the fortune
// code that still includes this file.
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"

// Player record.
int32_t* kmwemGetPlayerBirthday();
void kmwemSetPlayerBirthday(const int32_t* birthday);
int32_t kmwemGetPlayerBlood();
int32_t kmwemSetPlayerBlood(int32_t value);
int32_t kmwemGetPlayerZodiac();
int32_t kmwemSetPlayerZodiac(int32_t value);
int32_t kmwemGetPlayerHoroscope();
int32_t kmwemSetPlayerHoroscope(int32_t value);
int32_t kmwemGetPlayerLuckyColor();
int32_t kmwemSetPlayerLuckyColor(int32_t colour);
int32_t kmwemGetPlayerFortune(int32_t kind);
int32_t kmwemGetPlayerBaseFortune(int32_t kind);
int32_t kmwemSetPlayerBaseFortune(int32_t kind, int32_t value);

// Crossword of the week.
int32_t kmwemGetCrossMapID();
