// Temporary stand-ins for game-state services (see StatePendingFortune.h): the least each one must do
// for the fortune code, over plain static records.
#include "game/state/StatePendingFortune.h"

#include <cstring>

namespace {

struct voraEventFlagData {
  uint8_t flag[2126];
  int16_t value16[16];
  uint8_t dayFlag[16];
  int16_t dayValue16[72];
  uint8_t pawnshop[290];
  int16_t talkCount[48];
  int16_t talkFlag[48];
  int32_t talkDate[48][7];
  int32_t islandFruit;
  int32_t pentagonWin;
  int8_t mileage[8][5];
  int32_t npcLayoutTime[6];
  uint8_t spare[4];
};
static_assert(sizeof(voraEventFlagData) == 4220, "the event flag block is 4220 bytes");

voraEventFlagData voraFlags;
wemGameTime wemNow = {2005, 6, 15, 12, 0, 0, 3, 3};

struct pendingPlayer {
  int32_t birthday[7];
  int32_t blood;
  int32_t zodiac;
  int32_t horoscope;
  int32_t luckyColor;
  int32_t baseFortune[6];
};
pendingPlayer wemPlayer = {{1980, 10, 24, 0, 0, 0, 5}, 0, 0, 7, -1, {}};

}  // namespace

wemGameTime* kmwemGetGameTime() { return &wemNow; }

uint8_t kmvoraGetEventFlag(int32_t n) { return voraFlags.flag[n]; }
void kmvoraSetEventFlag(int32_t n) { voraFlags.flag[n] = 1; }
void kmvoraClearEventFlag(int32_t n) { voraFlags.flag[n] = 0; }
int16_t kmvoraGetEventFlag16(int32_t i) { return voraFlags.value16[i]; }
void kmvoraSetEventFlag16(int32_t i, int16_t value) { voraFlags.value16[i] = value; }
uint8_t kmvoraGetDayFlag(int32_t i) { return voraFlags.dayFlag[i]; }
void kmvoraSetDayFlag(int32_t i) { voraFlags.dayFlag[i] = 1; }
void kmvoraClearDayFlag(int32_t i) { voraFlags.dayFlag[i] = 0; }
int16_t kmvoraGetDayFlag16(int32_t i) { return voraFlags.dayValue16[i]; }
void kmvoraSetDayFlag16(int32_t i, int16_t value) { voraFlags.dayValue16[i] = value; }
void kmvoraResetCrosswordFlags() {}
void kmvoraSetNPCLayoutTime(const wemGameTime* t) {
  const int32_t f[6] = {t->year, t->month, t->day, t->hour, t->minute, t->second};
  std::memcpy(voraFlags.npcLayoutTime, f, sizeof f);
}
int32_t* kmvoraGetNPCLayoutTime() { return voraFlags.npcLayoutTime; }
void* kmvoraGetEventFlagData(int32_t* size) {
  *size = (int32_t)sizeof voraFlags;
  return &voraFlags;
}
void kmvoraSetEventFlagData(const void* data, int32_t size) {
  std::memcpy(&voraFlags, data, sizeof voraFlags);
  (void)size;
}

int32_t* kmwemGetPlayerBirthday() { return wemPlayer.birthday; }
void kmwemSetPlayerBirthday(const int32_t* birthday) { std::memcpy(wemPlayer.birthday, birthday, 6 * sizeof(int32_t)); }
int32_t kmwemGetPlayerBlood() { return wemPlayer.blood; }
int32_t kmwemSetPlayerBlood(int32_t value) {
  if (value > 3) return 0;
  wemPlayer.blood = value;
  return 1;
}
int32_t kmwemGetPlayerZodiac() { return wemPlayer.zodiac; }
int32_t kmwemSetPlayerZodiac(int32_t value) {
  if (value > 11) return 0;
  wemPlayer.zodiac = value;
  return 1;
}
int32_t kmwemGetPlayerHoroscope() { return wemPlayer.horoscope; }
int32_t kmwemSetPlayerHoroscope(int32_t value) {
  if (value > 11) return 0;
  wemPlayer.horoscope = value;
  return 1;
}
int32_t kmwemGetPlayerLuckyColor() { return wemPlayer.luckyColor; }
int32_t kmwemSetPlayerLuckyColor(int32_t colour) {
  if (colour > 9) return 0;
  wemPlayer.luckyColor = colour;
  return 1;
}
int32_t kmwemGetPlayerFortune(int32_t kind) { return kmwemGetPlayerBaseFortune(kind); }
int32_t kmwemGetPlayerBaseFortune(int32_t kind) {
  if ((uint32_t)kind > 5) return -1;
  return wemPlayer.baseFortune[kind];
}
int32_t kmwemSetPlayerBaseFortune(int32_t kind, int32_t value) {
  if ((uint32_t)kind > 5) return -1;
  wemPlayer.baseFortune[kind] = value;
  return value;
}

int32_t kmwemGetCrossMapID() { return 0; }
