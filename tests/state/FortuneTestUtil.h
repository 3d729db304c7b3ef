// Helpers of the fortune tests: a fixed game clock and player profile.
#pragma once

#include <cstdint>

#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

// Sets the current game time and the time of the last resident layout (which the rankings read).
inline void fortuneSetClock(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                            int32_t layoutHour = -1, int32_t layoutMinute = -1) {
  wemGameTime* now = kmwemGetGameTime();
  *now = wemGameTime{year, month, day, hour, minute, 0, 0, 0};
  wemGameTime layout = *now;
  layout.hour = layoutHour < 0 ? hour : layoutHour;
  layout.minute = layoutMinute < 0 ? minute : layoutMinute;
  kmvoraSetNPCLayoutTime(&layout);
}

inline void fortuneSetPlayer(int32_t year, int32_t month, int32_t day, int32_t sign, int32_t zodiac, int32_t blood) {
  const int32_t birthday[6] = {year, month, day, 0, 0, 0};
  kmwemSetPlayerBirthday(birthday);
  kmwemSetPlayerHoroscope(sign);
  kmwemSetPlayerZodiac(zodiac);
  kmwemSetPlayerBlood(blood);
}
