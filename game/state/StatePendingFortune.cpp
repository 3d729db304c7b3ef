// Temporary stand-ins for game-state services (see StatePendingFortune.h): the least each one must do
// for the fortune code, over plain static records.
#include "game/state/StatePendingFortune.h"

#include <cstring>

namespace {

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
