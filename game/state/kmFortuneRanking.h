// The daily ranking: every combination of star sign (12), Chinese zodiac sign (12) and blood type
// (4) gets a total from the day's readings; the player's combination is ranked among the 576 and the
// best combination is kept. A second ranking orders the twelve star signs.
//
// Equal totals are ordered by ascending id (48 x sign + 4 x zodiac + blood; for the signs, by sign),
// so the rank and the best combination are the same on every platform.
#pragma once

#include <cstdint>

// The rank of the day and the best combination (stored through kmvoraSetTodayRank/Best).
void kmFortuneRanking();
// The sign ranking of the day (stored through kmvoraSetSignRank).
void kmSignRanking();

// The representative birthday of star sign s (the first day of the sign).
int32_t kmFortuneSignMonth(int32_t sign);
int32_t kmFortuneSignDay(int32_t sign);
