// The game-data record: the game clock and calendar values of the day, the statue bit sets and the
// running values of the jigsaw and star panel features. One static record, saved whole as the block
// "wemgamedata" (112 bytes).
#pragma once

#include <cstdint>

// A date and time of the game: the current game time and every date the game keeps (birthday, diary
// start, last play). Dates compare as year * 10000 + month * 100 + day.
struct wemGameTime {
  int32_t year;    // four digits
  int32_t month;   // 1-12
  int32_t day;     // 1-31
  int32_t hour;    // 0-23
  int32_t minute;  // 0-59
  int32_t second;  // 0-59
  int32_t week;    // day of week 0-6, 0 = Sunday
  int32_t area;    // time area 0-5
};
static_assert(sizeof(wemGameTime) == 32, "a game time is eight 32-bit values");

// The offset added field by field to the real clock, and its marker (-1 after a debug setting).
struct wemGameTimeOffset {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t marker;
};
static_assert(sizeof(wemGameTimeOffset) == 28, "the offset is seven 32-bit values");

enum {
  WEM_SEASON_SPRING = 0,
  WEM_SEASON_SUMMER = 1,
  WEM_SEASON_AUTUMN = 2,
  WEM_SEASON_WINTER = 3,
};

// Game clock.
wemGameTime* kmwemUpdateGameTime();
wemGameTime* kmwemGetGameTime();
int32_t kmwemSetGameTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
int32_t kmwemSetGameTimeOffset(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
wemGameTimeOffset* kmwemGetGameTimeOffset();
// Offset and marker back to zero: the game clock follows the real clock (start-up, new game).
void kmwemResetGameTimeOffset();
void kmwemPrintGameTime();

// Calendar values of the day.
int32_t kmwemGetDayOfWeek(const wemGameTime* t);
int32_t kmwemGetTimeArea();
int32_t kmwemGetSeason();
int32_t kmwemSetSeason(int32_t season);
int32_t kmwemCalcSeason(const wemGameTime* t);
int32_t kmwemGetWeather();
int32_t kmwemSetWeather(int32_t weather);
int32_t kmwemDrawWeather(const wemGameTime* t);
int32_t kmwemGetMoonAge();
int32_t kmwemSetMoonAge(int32_t age);
int32_t kmwemCalcMoonAge(const wemGameTime* t);
void kmwemSetWeatherChangeFlag(uint8_t value);
uint8_t kmwemGetWeatherChangeFlag();
// Clears the weather-changed flag and the ten-minute latch (mode entry, day change).
void kmwemClearWeatherChange();
int32_t kmwemCalcFirstWeekday(int32_t year, int32_t month);

// Statues 0-39: on the pedestal (Statue), given to the player (Present), hint known (Hint).
int32_t kmwemGetStatueFlag(int32_t n);
void kmwemSetStatueFlag(int32_t n);
void kmwemClearStatueFlag(int32_t n);
int32_t kmwemGetStatuePresentFlag(int32_t n);
void kmwemSetStatuePresentFlag(int32_t n);
void kmwemClearStatuePresentFlag(int32_t n);
int32_t kmwemGetStatueHintFlag(int32_t n);
void kmwemSetStatueHintFlag(int32_t n);
void kmwemClearStatueHintFlag(int32_t n);
uint32_t kmwemGetStatueBits();
uint32_t kmwemGetStatuePresentBits();
uint32_t kmwemGetStatueHintBits();
// The three statue sets := 0 (new game).
void kmwemClearStatues();
int32_t kmwemConvIDStatue2ItemData(int32_t n);
int32_t kmwemConvIDItemData2Statue(int32_t item);
int32_t kmwemCheckStatue();
int32_t kmwemIsStatueSetComplete();

// Running values of the jigsaw and star panel features.
int32_t kmwemGetJigsawCompCount();
int32_t kmwemSetJigsawCompCount(int32_t n);
int32_t kmwemGetStarPanelID();
int32_t kmwemSetStarPanelID(int32_t n);
// The position 0-71 in the crossword list of the next crossword of the week.
int32_t kmwemGetCrossListPos();
void kmwemSetCrossListPos(int32_t pos);

// Save block "wemgamedata".
void* kmwemGetSaveGameData(int32_t* size);
void kmwemSetSaveGameData(const void* data, int32_t size);
