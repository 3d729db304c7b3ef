// Temporary stand-ins for game-state services of modules that are not built yet: the play record and
// diary, the day-change flag that books money, the crossword of the week and the psychology record.
// The modules built here call them. Whoever builds a real module implements its functions there
// (with the same meaning), deletes them here and in StatePendingState.cpp, and points the includes at
// the real header.
#pragma once

#include <cstdint>

// Diary and play record.
// Stores a diary event code (14-121) in today's event slots.
void kmwemSetEventDiaryFlag(int32_t code);
// Play counters by kind (2 = faints); the setter sets the kind's milestone diary event.
int32_t kmwemGetPlayCounter(int32_t kind);
void kmwemSetPlayCounter(int32_t kind, int32_t value);
uint32_t kmwemGetTotalPlayTime();
int32_t kmwemClearCross(int32_t id);
// Money booked for today: adds n (> 0) to today's income or spending, capped at 99999999; when today's
// total then exceeds the best day on record, the record takes it and the result is 1, else 0.
int32_t kmwemBookDayIncome(int32_t n);
int32_t kmwemBookDaySpending(int32_t n);
// A new nickname from the islanders: ring position := (position + 1) mod 100, today's nickname slot
// := that position, the text copied into the ring entry.
void kmwemBookAdana(const char* adana);
// An angel met: angels met + 1, today's angel count := the new count and today's angel := the
// character id; returns the new count.
int32_t kmwemBookAngel(int32_t charaId);
// The play record as its save block (57480 bytes).
void* kmwemGetSavePlayData(int32_t* size);

// Day change: money changes are booked in the diary only while this flag is 1.
uint8_t kmwemGetDiaryMoneyFlag();
void kmwemSetDiaryMoneyFlag(uint8_t value);

// The crossword of the week (defined in StatePendingFortune.cpp until its module lands).
int32_t kmwemGetCrossMapID();

// Psychology record.
float kmvoraGetPsyTestAnalyzeRatio();
int32_t kmvoraGetPsyKensaResult(int32_t n);
