// Temporary stand-ins for the game-state services that the fortune code calls and whose own modules
// are not built yet: the game clock, the event flags, the player record and the crossword of the week.
// Whoever builds a real module deletes its part here (and in StatePendingFortune.cpp) and points the
// includes at the real header.
#pragma once

#include <cstdint>

// The game clock record: year, month 1-12, day 1-31, hour, minute, second, day of week (0 = Sunday),
// time area 0-5.
struct wemGameTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t week;
  int32_t area;
};

// Game clock: the current game time (the record itself, which a few callers write).
wemGameTime* kmwemGetGameTime();

// Event flags and counters.
uint8_t kmvoraGetEventFlag(int32_t n);
void kmvoraSetEventFlag(int32_t n);
void kmvoraClearEventFlag(int32_t n);
int16_t kmvoraGetEventFlag16(int32_t i);
void kmvoraSetEventFlag16(int32_t i, int16_t value);
uint8_t kmvoraGetDayFlag(int32_t i);
void kmvoraSetDayFlag(int32_t i);
void kmvoraClearDayFlag(int32_t i);
int16_t kmvoraGetDayFlag16(int32_t i);
void kmvoraSetDayFlag16(int32_t i, int16_t value);
void kmvoraResetCrosswordFlags();
void kmvoraSetNPCLayoutTime(const wemGameTime* t);
int32_t* kmvoraGetNPCLayoutTime();
void* kmvoraGetEventFlagData(int32_t* size);
void kmvoraSetEventFlagData(const void* data, int32_t size);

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
