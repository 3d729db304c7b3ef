// Small records of the windows: the star panel in progress and the table of the 25 star panels, the
// newspaper read flags, the blood-type question-mark flag, the browser notice flag and a reserved
// block, with their save blocks; the numbering of the islanders' nicknames and the calendar functions
// of the windows.
#pragma once

#include <cstdint>

#include "game/state/wemGameData.h"

// Star panel (p = panel 0-24, c = star colour 0-6; star colour c is the item 131 + c).
void kmhobiInitStarPanelTable();
void kmhobiSetStarPanel(int32_t p);
void kmhobiStartStarPanel(int32_t p);
int16_t kmhobiGetStarPanelCurrent();
int32_t kmhobiGetStarPanelStarNum(int32_t p);
void kmhobiGetStarPanelStarTex(int32_t p, float* u, float* v);
int32_t kmhobiGetStarPanelDefPos(int32_t p, float* x, float* y);
int32_t kmhobiGetStarPanelPos(int32_t p, float* x, float* y);
int32_t kmhobiSetStarPanelPos(int32_t p, int32_t star, float x, float y);
int32_t kmhobiGetStarPanelRest(int32_t p, int32_t c);
int32_t kmhobiDecStarPanelRest(int32_t p, int32_t c, int32_t n);
int32_t kmhobiGetStarItemNum(int32_t c);
void kmhobiAddStarItem(int32_t c, int32_t n);
void kmhobiDelStarItem(int32_t c, int32_t n);
void kmhobiClearStarPanelStat();
void kmhobiSetStarPanelStat(int32_t stat);

// Newspaper read flags, one per day of a 366-day year.
void kmhobiSetNewsReadFlag(const wemGameTime* t);
uint8_t kmhobiGetNewsReadFlag(const wemGameTime* t);
int32_t kmhobiGetNewsReadNum();
void kmhobiClearNewsReadFlags();
void kmhobiSetAllNewsReadFlags();

void kmhobiSetBloodHatena(uint8_t value);
uint8_t kmhobiGetBloodHatena();
void kmhobiClearBloodHatena();
void kmhobiSetBrowserCOU(uint8_t value);
uint8_t kmhobiGetBrowserCOU();
void kmhobiClearBrowserCOU();

// Nicknames and dates.
int32_t kmhobiGetAdanaID(int32_t category, int32_t index);
int32_t kmhobiIsLeapYear(int32_t year);
int32_t kmhobiGetDaysInMonth(int32_t year, int32_t month);
int32_t kmhobiGetDaysBetween(const wemGameTime* a, const wemGameTime* b);
int hobiCompareInt(const void* a, const void* b);

// Save blocks "hobinnpsavedata" (366), "hobispsavedata" (96), "hobibldhtnsavedata" (1),
// "hobibrwcousavedata" (1) and "hobidummydata" (32).
void* kmhobiGetSaveNewsPaper(int32_t* size);
void kmhobiSetSaveNewsPaper(const void* data, int32_t size);
void* kmhobiGetSaveStarPanel(int32_t* size);
void kmhobiSetSaveStarPanel(const void* data, int32_t size);
void* kmhobiGetSaveBloodHatena(int32_t* size);
void kmhobiSetSaveBloodHatena(const void* data, int32_t size);
void* kmhobiGetSaveBrowserCOU(int32_t* size);
void kmhobiSetSaveBrowserCOU(const void* data, int32_t size);
void* kmhobiGetSaveDummy(int32_t* size);
void kmhobiSetSaveDummy(const void* data, int32_t size);

// Shared by the block setters of these records: copies the stored bytes into the record (any
// alignment; a longer block is cut, a shorter one fills the record's tail with zeros) and logs a size
// that differs from the record's.
void hobiCopySaveBlock(void* record, int32_t recordSize, const void* data, int32_t size, const char* name);
