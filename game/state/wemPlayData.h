// The play record: the diary of the island's chronicler (one entry a day in a ring of 1200 days, up
// to three sentences chosen by code), the game's lifetime counters and milestones, the play time and
// the talk of the day's remembered values. One static record, saved whole as the block "wemplaydata"
// (57480 bytes).
//
// The diary day index of a date is the number of days since the first day of play, modulo 1200;
// every per-day array is indexed by it. Slot 0 of a day holds its visit pattern (codes 1-13), slots
// 1 and 2 its events (codes 14-121); a later event of the same kind replaces the earlier one.
#pragma once

#include <cstdint>

#include "game/state/wemDate.h"
#include "game/state/wemGameData.h"

enum {
  WEM_DIARY_DAYS = 1200,
  WEM_ADANA_RING = 100,
  WEM_ADANA_SIZE = 20,
  WEM_DIARY_CODE_MAX = 121,
  // Every text that goes through kmwemExpandDiaryTags lives in a buffer of at least this size.
  WEM_TEXT_BUFFER_SIZE = 4096,
};

// Play counter kinds of kmwemGetPlayCounter / kmwemSetPlayCounter.
enum {
  WEM_PLAY_COUNT_TOTAL = 0,
  WEM_PLAY_COUNT_FAINT = 2,
  WEM_PLAY_COUNT_ZIZ = 4,
  WEM_PLAY_COUNT_TALK = 5,
  WEM_PLAY_COUNT_CAVE = 6,
  WEM_PLAY_COUNT_ROCK = 7,
  WEM_PLAY_COUNT_WIN = 8,
  WEM_PLAY_COUNT_LOSE = 9,
  WEM_PLAY_COUNT_FISH = 10,
  WEM_PLAY_COUNT_QUIZ = 11,
};

// Diary.
int32_t kmWemDiaryCount(const wemGameTime* date);
wemDateTime* kmwemGetDiaryStartDay();
void kmwemSetEventDiaryFlag(int32_t code);
void kmwemMakeDiaryFlag(int32_t day);
void kmwemMakeDiary();
void kmwemMakeDiaryDuringPlay();
// The text of a day, tags expanded, in one static buffer that the next call overwrites.
char* kmwemGetDiaryText(const wemGameTime* date);
// Expands the text's tags in place and returns it. One left-to-right pass: a value put in (a
// nickname, a crossword title) is never searched for tags again. The buffer must hold
// WEM_TEXT_BUFFER_SIZE bytes; a longer result is cut at a character boundary.
char* kmwemExpandDiaryTags(char* text);

// Counters.
uint32_t kmwemGetTotalPlayTime();
void kmwemSetTotalPlayTime(uint32_t seconds);
int32_t kmwemGetPlayCounter(int32_t kind);
void kmwemSetPlayCounter(int32_t kind, int32_t value);
int32_t kmwemTestPlayFlag(uint32_t value);
int32_t kmwemSetPlayFlag(uint32_t value);
int32_t kmwemIncHairStyleCount();
int32_t kmwemIncTalkCount();
int32_t kmwemIncGambleWin();
int32_t kmwemIncGambleLose();
int32_t kmwemIncQuizCount();
int32_t kmwemIncCaveCount();
int32_t kmwemIncRockCount();
int32_t kmwemIncFishCount();
int32_t kmwemClearSearchPath(int32_t any);
int32_t kmwemClearJigsaw(int32_t any);
int32_t kmwemClearCross(int32_t id);
int32_t kmwemClearStarPanel(int32_t panel);
int32_t kmwemClearCert(int32_t cert);

// The crossword of the week.
int32_t kmwemGetCrossMapID();
void kmwemSetCrossMapID(int32_t id);

// Money, nicknames and angels booked for today by the player record.
// Adds n (> 0) to today's income or spending, capped at 99999999; 1 when today's total then exceeds
// the best day on record (which takes it), else 0.
int32_t kmwemBookDayIncome(int32_t n);
int32_t kmwemBookDaySpending(int32_t n);
// A new nickname from the islanders: ring position := (position + 1) mod 100, today's nickname slot
// := that position, the text copied into the ring entry.
void kmwemBookAdana(const char* adana);
// An angel met: angels met + 1, today's angel count := the new count and today's angel := the
// character id; returns the new count.
int32_t kmwemBookAngel(int32_t charaId);

// What the day change, the new and loaded game and the talk of the day keep here.
// Every field := zero, the per-day star panel ids := 255 and angel ids := -1 (new game).
void kmwemClearPlayData();
wemDateTime* kmwemGetLastPlayTime();
void kmwemSetLastPlayTime(const wemDateTime* t);
void kmwemSetDiaryStartDay(const wemDateTime* t);
int32_t kmwemGetDiaryToday();
void kmwemSetDiaryToday(int32_t index);
// Clears the day's slots of today's index: events, money, nickname, angel count, the day bytes
// (star panel id := 255); with `date` the day's date too (the day change).
void kmwemClearDiaryToday(bool date);
uint32_t kmwemGetTalkDailyFlags();
void kmwemSetTalkDailyFlags(uint32_t flags);
uint32_t kmwemGetTalkWeeklyFlags();
void kmwemSetTalkWeeklyFlags(uint32_t flags);
// The talk of the day's lifetime flag words 0-2 (0 outside), the money, certification and nickname it
// last reported.
uint32_t kmwemGetTalkLifeFlags(int32_t word);
void kmwemSetTalkLifeFlags(int32_t word, uint32_t flags);
int32_t kmwemGetTalkMoney();
void kmwemSetTalkMoney(int32_t money);
int32_t kmwemGetTalkCert();
void kmwemSetTalkCert(int32_t cert);
// The last certification passed (set by the certification script; returns 1).
int32_t kmwemSetLastCert(int32_t cert);
int32_t kmwemGetLastCert();
// The nickname the talk last reported (WEM_ADANA_SIZE bytes, terminated).
char* kmwemGetTalkAdana();
// The name of search-path rank 1-25 ("" outside).
const char* kmwemGetSearchPathRankName(int32_t rank);

// Save block "wemplaydata". The getter first accounts the play time (unless the program was started
// with "room").
void* kmwemGetSavePlayData(int32_t* size);
void kmwemSetSavePlayData(const void* data, int32_t size);
