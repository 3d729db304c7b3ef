// The event flag record: one byte per numbered game event (QX_EVENT_FLAG 0-2125, in ranges per
// feature), sixteen 16-bit event values, the per-day flags and values, a pawnshop flag per item kind,
// talk counters and dates, mileage milestones, the island fruit, a mini-game win count and the time of
// the last daily resident layout. One static record, saved whole as the block "voraeventflag".
#pragma once

#include <cstdint>

#include "game/state/wemGameData.h"

enum {
  QX_EVENT_FLAG_MAX = 2126,
  QX_EVENT_FLAG_CROSS_COMP = 1,
  QX_EVENT_FLAG_FRUIT = 64,
  QX_EVENT_FLAG_INTRO = 72,
  QX_EVENT_FLAG_SKUL = 120,
  QX_EVENT_FLAG_JIGSAW = 170,
  QX_EVENT_FLAG_JIGSAW_COMP = 195,
  QX_EVENT_FLAG_CROSSWORD_COMP = 220,
  QX_EVENT_FLAG_STARPANEL_COMP = 341,
  QX_EVENT_FLAG_CERT = 366,
  QX_EVENT_FLAG_UNCHIKU0 = 391,
  QX_EVENT_FLAG_UNCHIKU1 = 691,
  QX_EVENT_FLAG_UNCHIKU2 = 991,
  QX_EVENT_FLAG_UNCHIKU3 = 1291,
  QX_EVENT_FLAG_UNCHIKU4 = 1591,
  QX_EVENT_FLAG_INT16_HIYOPY_ITEM = 5,
};

// Core operations on flag n (0-2125) and 16-bit value i (0-15).
uint8_t kmvoraGetEventFlag(int32_t n);
void kmvoraSetEventFlag(int32_t n);
void kmvoraClearEventFlag(int32_t n);
void kmvoraSetEventFlagValue(int32_t n, uint8_t value);
int16_t kmvoraGetEventFlag16(int32_t i);
void kmvoraSetEventFlag16(int32_t i, int16_t value);
int32_t kmvoraGetDebugMode();
void kmvoraSetDebugMode(int32_t mode);

// The flag ranges: set value, get, set, clear, and for some a count of flags equal to 1.
void kmvoraSetFruitFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetFruitFlag(int32_t i);
void kmvoraSetFruitFlag(int32_t i);
void kmvoraClearFruitFlag(int32_t i);
void kmvoraSetIntroFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetIntroFlag(int32_t i);
void kmvoraSetIntroFlag(int32_t i);
void kmvoraClearIntroFlag(int32_t i);
void kmvoraSetSkulFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetSkulFlag(int32_t i);
uint8_t kmvoraGetAdanaFlag(int32_t i);
void kmvoraSetSkulFlag(int32_t i);
void kmvoraClearSkulFlag(int32_t i);
int32_t kmvoraGetAdanaNum();
void kmvoraSetJigsawFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetJigsawFlag(int32_t i);
void kmvoraSetJigsawFlag(int32_t i);
void kmvoraClearJigsawFlag(int32_t i);
void kmvoraSetJigsawCompFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetJigsawCompFlag(int32_t i);
void kmvoraSetJigsawCompFlag(int32_t i);
void kmvoraClearJigsawCompFlag(int32_t i);
int32_t kmvoraGetJigsawNum();
void kmvoraSetCrosswordCompFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetCrosswordCompFlag(int32_t i);
void kmvoraSetCrosswordCompFlag(int32_t i);
void kmvoraClearCrosswordCompFlag(int32_t i);
int32_t kmvoraGetCrosswordCompNum();
void kmvoraSetStarPanelCompFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetStarPanelCompFlag(int32_t i);
void kmvoraSetStarPanelCompFlag(int32_t i);
void kmvoraClearStarPanelCompFlag(int32_t i);
int32_t kmvoraGetStarPanelCompNum();
void kmvoraSetCertFlagValue(int32_t i, uint8_t value);
uint8_t kmvoraGetCertFlag(int32_t i);
void kmvoraSetCertFlag(int32_t i);
void kmvoraClearCertFlag(int32_t i);
int32_t kmvoraGetCertNum();

// Trivia flags by type 0-4 and number.
void kmvoraSetUnchikuFlagValue(int32_t type, int32_t number, uint8_t value);
uint8_t kmvoraGetUnchikuFlag(int32_t type, int32_t number);
void kmvoraSetUnchikuFlag(int32_t type, int32_t number);
void kmvoraClearUnchikuFlag(int32_t type, int32_t number);

// Crossword cell flags: kept for their callers, they hold nothing.
uint8_t kmvoraGetCrosswordFlag(int32_t cell);
void kmvoraSetCrosswordFlagValue(int32_t cell, uint8_t value);
void kmvoraSetCrosswordFlag(int32_t cell);
void kmvoraClearCrosswordFlag(int32_t cell);
void kmvoraResetCrosswordFlags();

// Day flags 0-15 and day values 0-71 (cleared at each day start).
uint8_t kmvoraGetDayFlag(int32_t i);
void kmvoraSetDayFlagValue(int32_t i, uint8_t value);
void kmvoraSetDayFlag(int32_t i);
void kmvoraClearDayFlag(int32_t i);
int16_t kmvoraGetDayFlag16(int32_t i);
void kmvoraSetDayFlag16(int32_t i, int16_t value);
// Zeroes the day flags and day values (day start).
void kmvoraClearDayFlags();

// Pawnshop flag per item id.
uint8_t kmvoraGetPawnshopFlag(int32_t item);
void kmvoraSetPawnshopFlagValue(int32_t item, uint8_t value);
void kmvoraSetPawnshopFlag(int32_t item);
void kmvoraClearPawnshopFlag(int32_t item);

// Talk partners 0-47.
int16_t kmvoraGetTalkCount(int32_t partner);
void kmvoraSetTalkCount(int32_t partner, int16_t count);
int32_t kmvoraGetTalkCountSum();
int16_t kmvoraGetTalkFlag(int32_t partner);
void kmvoraSetTalkFlag(int32_t partner, int16_t flag);
void kmvoraSetTalkDate(int32_t partner, const wemGameTime* t);
int32_t* kmvoraGetTalkDate(int32_t partner);

// Question counter (16-bit value 7, kept within 0-999).
int16_t kmvoraGetQuestionCount();
void kmvoraSetQuestionCount(int32_t n);
void kmvoraIncQuestionCount();

int32_t kmvoraGetIslandFruit();
void kmvoraSetIslandFruit(int32_t fruit);
int32_t kmvoraGetPentagonWinNum();
void kmvoraSetPentagonWinNum(int32_t n);
void kmvoraIncPentagonWinNum();

// Mileage milestones 0-7, columns 0-4 (column 3 is the milestone's state).
int8_t kmvoraGetEventMileageFlag(int32_t milestone, int32_t column);
void kmvoraSetEventMileageFlag(int32_t milestone, int32_t column, int8_t value);
void kmvoraCheckEventMileage();

// The time of the last daily resident layout: year, month, day, hour, minute, second.
void kmvoraSetNPCLayoutTime(const wemGameTime* t);
void kmvoraClearNPCLayoutTime();
int32_t* kmvoraGetNPCLayoutTime();

// Zeroes the whole record (new game).
void kmvoraClearEventFlagData();

// Save block "voraeventflag".
void* kmvoraGetEventFlagData(int32_t* size);
void kmvoraSetEventFlagData(const void* data, int32_t size);
