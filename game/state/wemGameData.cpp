// The game-data record: the game clock kept on the real clock, the calendar values of the day
// (season, weather, moon age), the statue bit sets and the running jigsaw and star panel values.
#include "game/state/wemGameData.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "game/state/voraPsyData.h"
#include "game/state/wemGame.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformClock.h"

namespace {

// The whole struct is written to and read from the save as raw bytes, so the order and size of its
// fields are the save format. The two asserts below stop the build if a field moves. The weather
// flags after it stand outside the record and so are not saved.
struct wemGameDataRecord {
  int32_t reserved;
  int32_t moonAge;  // 0-29
  int32_t season;   // 0-3
  int32_t weather;  // 0-3
  wemGameTime now;  // the current game time as last computed
  wemGameTimeOffset offset;
  int32_t jigsawCompCount;
  int32_t starPanelID;
  uint32_t statue[2];  // statues 0-23 in word 0, 24-39 in bits 0-15 of word 1
  uint32_t statuePresent[2];
  uint32_t statueHint[2];
  int32_t crossListPos;
};
static_assert(sizeof(wemGameDataRecord) == 112, "the game-data block is 112 bytes");
static_assert(offsetof(wemGameDataRecord, now) == 16 && offsetof(wemGameDataRecord, offset) == 48 &&
                  offsetof(wemGameDataRecord, statue) == 84 && offsetof(wemGameDataRecord, crossListPos) == 108,
              "game-data field offsets");

wemGameDataRecord wemGameData;
uint8_t wemWeatherChanged;  // a new weather was drawn and the field has not applied it yet
uint8_t wemWeatherLatch;    // the weather was drawn at the current ten-minute mark

constexpr int32_t kStatueCount = 40;

// Item id of each statue.
constexpr int32_t kStatueItem[kStatueCount] = {
    255, 249, 254, 263, 251, 253, 259, 256, 252, 260, 250, 257, 265, 264, 267, 272, 262, 261, 271, 268,
    269, 266, 270, 258, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288,
};

// Carries a field into the next: value within 0..range-1 and the carry (-1, 0 or more).
int32_t wemCarry(int32_t v, int32_t range, int32_t* carry) {
  // A sum at or above zero splits by plain division: 75 with range 60 gives 15 and carry 1.
  if (v >= 0) {
    *carry = v / range;
    return v % range;
  }
  *carry = -1;
  // A negative sum borrows exactly one unit from the next field: -10 with range 60 gives 50 and
  // carry -1. This holds for sums down to -range, which covers a difference of two in-range values
  // less one more borrow, such as 0 - 59 - 1 = -60, giving 0 and carry -1.
  return (v + range) % range;
}

// Each test names the last hour of its area, so the order of the tests matters: hour 3 is still
// area 0, hour 4 is area 1, and 19 to 23 fall through to area 5.
int32_t wemTimeAreaOfHour(int32_t hour) {
  if (hour <= 3) return 0;
  if (hour <= 6) return 1;
  if (hour <= 11) return 2;
  if (hour <= 16) return 3;
  if (hour <= 18) return 4;
  return 5;
}

// Statue bit n of a set: word and mask; false for a number outside 0-39.
bool wemStatueBit(int32_t n, int32_t* word, uint32_t* mask) {
  // Every statue getter and setter passes through this check, so a number outside 0-39 reads as 0
  // and its writes are ignored. Statue 30, for example, becomes word 1, bit 6.
  if (n < 0 || n >= kStatueCount) return false;
  *word = n <= 23 ? 0 : 1;
  *mask = 1u << (n <= 23 ? n : n - 24);
  return true;
}

int32_t wemStatueGet(const uint32_t* set, int32_t n) {
  int32_t w;
  uint32_t m;
  // The short circuit matters here: w and m are filled in only when wemStatueBit returns true, so
  // they must not be read before it has.
  return wemStatueBit(n, &w, &m) && (set[w] & m) ? 1 : 0;
}

void wemStatueSet(uint32_t* set, int32_t n, bool on) {
  int32_t w;
  uint32_t m;
  if (!wemStatueBit(n, &w, &m)) return;
  if (on)
    set[w] |= m;
  else
    set[w] &= ~m;
}

}  // namespace

// Rebuilds the game time from the real clock plus the offset on each call, so no elapsed time is
// accumulated. Seconds, minutes and hours carry upwards first, then the date is normalized, and
// the weekday, time area and weather draw follow from the finished result.
wemGameTime* kmwemUpdateGameTime() {
  const GxoSystemTime& r = GxoSystemTimeData;
  const wemGameTimeOffset& o = wemGameData.offset;
  int32_t carry = 0;
  const int32_t second = wemCarry(r.second + o.second, 60, &carry);
  const int32_t minute = wemCarry(r.minute + o.minute + carry, 60, &carry);
  const int32_t hour = wemCarry(r.hour + o.hour + carry, 24, &carry);
  int32_t day = r.day + o.day + carry;
  int32_t month = r.month + o.month;
  int32_t year = r.year + o.year;
  // Each pass corrects one field by one step until the date is valid. The month is brought into
  // 1-12 before the day is tested, because the length of a month can only be asked for a real
  // month. Day 31 of February in a common year becomes 3 March.
  for (;;) {
    if (month > 12) {
      month -= 12;
      year++;
    } else if (month < 1) {
      month += 12;
      year--;
    } else if (day > sceRtcGetDaysInMonth(year, month)) {
      day -= sceRtcGetDaysInMonth(year, month);
      if (++month > 12) {
        month = 1;
        year++;
      }
    } else if (day < 1) {
      // A borrowed day takes the length of the month before, so the month steps back first and its
      // days are added afterwards: day 0 of March becomes 28 or 29 February.
      if (--month < 1) {
        month = 12;
        year--;
      }
      day += sceRtcGetDaysInMonth(year, month);
    } else {
      break;
    }
  }
  wemGameTime& t = wemGameData.now;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.week = sceRtcGetDayOfWeek(year, month, day);
  t.area = wemTimeAreaOfHour(hour);

  // A pending change blocks further draws until the flag is cleared. A draw needs an update that
  // falls on second 0 of a minute divisible by ten, such as 10:20:00. The latch holds for that
  // whole second, so repeated updates do not draw again even if the flag alone is cleared
  // meanwhile.
  if (!wemWeatherChanged) {
    if (t.minute % 10 != 0 || t.second != 0) {
      wemWeatherLatch = 0;
    } else if (!wemWeatherLatch) {
      wemWeatherLatch = 1;
      wemWeatherChanged = 1;
      kmwemSetWeather(kmwemDrawWeather(&t));
    }
  }
  return &t;
}

// Hands out the live time inside the record without recomputing it; the next update changes the
// values behind the same pointer.
wemGameTime* kmwemGetGameTime() { return &wemGameData.now; }

// Stores the target as a difference per field from the real clock, so the game clock keeps running
// from there. The current game time changes only at the next kmwemUpdateGameTime. As the fields
// are separate, 31 January set on a real 20 March is month -2, day +11; on a real 20 April that
// gives February 31, which the update turns into 2 or 3 March.
int32_t kmwemSetGameTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  const GxoSystemTime& r = GxoSystemTimeData;
  wemGameTimeOffset& o = wemGameData.offset;
  o.year = year - r.year;
  o.month = month - r.month;
  o.day = day - r.day;
  o.hour = hour - r.hour;
  o.minute = minute - r.minute;
  o.second = second - r.second;
  o.marker = -1;
  GxoPrintf("kmwemSetGameTime: %d:%d:%d %d:%d:%d\n", year, month, day, hour, minute, second);
  return 1;
}

int32_t kmwemSetGameTimeOffset(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  wemGameData.offset = {year, month, day, hour, minute, second, -1};
  GxoPrintf("kmwemSetGameTimeOffset: %d:%d:%d %d:%d:%d\n", year, month, day, hour, minute, second);
  return 1;
}

wemGameTimeOffset* kmwemGetGameTimeOffset() { return &wemGameData.offset; }

void kmwemResetGameTimeOffset() { wemGameData.offset = {}; }

void kmwemPrintGameTime() {
  const wemGameTime& t = wemGameData.now;
  const wemGameTimeOffset& o = wemGameData.offset;
  const GxoSystemTime& r = GxoSystemTimeData;
  GxoPrintf("%d:%d:%d %d:%d", t.year, t.month, t.day, t.hour, t.minute);
  GxoPrintf("\t%d:%d:%d %d:%d\n", o.year, o.month, o.day, o.hour, o.minute);
  GxoPrintf("\t%d:%d:%d %d:%d\n", r.year, r.month, r.day, r.hour, r.minute);
}

// Works from the date alone and ignores the week field of t, so it also suits a date whose week
// was never filled in.
int32_t kmwemGetDayOfWeek(const wemGameTime* t) { return sceRtcGetDayOfWeek(t->year, t->month, t->day); }

int32_t kmwemGetTimeArea() { return wemGameData.now.area; }

int32_t kmwemGetSeason() { return wemGameData.season; }

int32_t kmwemSetSeason(int32_t season) {
  if (season > 3) return 0;
  wemGameData.season = season;
  return 1;
}

// The seasons differ in length: spring has four months, autumn two, the others three. A month
// outside 1-12 gives -1, which callers must handle before storing it.
int32_t kmwemCalcSeason(const wemGameTime* t) {
  switch (t->month) {
    case 3:
    case 4:
    case 5:
    case 6: return WEM_SEASON_SPRING;
    case 7:
    case 8:
    case 9: return WEM_SEASON_SUMMER;
    case 10:
    case 11: return WEM_SEASON_AUTUMN;
    case 12:
    case 1:
    case 2: return WEM_SEASON_WINTER;
    default: return -1;
  }
}

int32_t kmwemGetWeather() { return wemGameData.weather; }

int32_t kmwemSetWeather(int32_t weather) {
  if (weather > 3) return 0;
  wemGameData.weather = weather;
  return 1;
}

// One roll of 0-99 is cut by limits that depend on the month. In March 0-79 gives 0, 80-89 gives 1
// and 90-99 gives 2. Weather 2 comes up only from December to March, and weather 3 is never drawn
// here.
int32_t kmwemDrawWeather(const wemGameTime* t) {
  const int32_t r = rand() % 100;
  switch (t->month) {
    case 1:
    case 12: return r >= 80 ? 2 : 0;
    case 2: return r >= 70 ? 2 : 0;
    // The higher limit has to be tested first, since a roll of 95 also passes the test for 80.
    case 3: return r >= 90 ? 2 : r >= 80 ? 1 : 0;
    case 4:
    case 5:
    case 7:
    case 8:
    case 10:
    case 11: return r >= 90 ? 1 : 0;
    case 6: return r >= 75 ? 1 : 0;
    case 9: return r >= 80 ? 1 : 0;
    default: return 0;
  }
}

int32_t kmwemGetMoonAge() { return wemGameData.moonAge; }

int32_t kmwemSetMoonAge(int32_t age) {
  if (age >= 30) return 0;
  wemGameData.moonAge = age;
  return 1;
}

// An integer estimate from the date, worked in 64 bits so that the product with the year cannot
// overflow. For 1 January 2024: (425040 - 365400) / 19 = 3138, plus 1 + 1 - 2 stays 3138, and the
// remainder by 30 is 18.
int32_t kmwemCalcMoonAge(const wemGameTime* t) {
  // Truncating division and a remainder with the sign of the dividend, as C++ has them.
  const int64_t a = ((210LL * t->year - 365400) / 19 + t->month + t->day - 2) % 30;
  // Years before 1740 make the first term negative and can leave a negative remainder, which is
  // reported as -1 instead of an age.
  return a < 0 ? -1 : (int32_t)a;
}

void kmwemSetWeatherChangeFlag(uint8_t value) { wemWeatherChanged = value; }

uint8_t kmwemGetWeatherChangeFlag() { return wemWeatherChanged; }

// Clearing the latch as well lets the next update draw again within the same ten-minute mark;
// kmwemSetWeatherChangeFlag(0) leaves the latch alone and does not.
void kmwemClearWeatherChange() {
  wemWeatherChanged = 0;
  wemWeatherLatch = 0;
}

// Weekday of the first of the month, with 0 for Sunday. January and February count as months 13
// and 14 of the year before, which puts the leap day at the end of the counted year. January 2024
// becomes month 13 of 2023: 2023 + 505 - 20 + 5 + 35 + 1 = 2549, and the remainder by 7 is 1, a
// Monday.
int32_t kmwemCalcFirstWeekday(int32_t year, int32_t month) {
  int32_t y = year;
  int32_t m = month;
  if (m == 1 || m == 2) {
    m += 12;
    y--;
  }
  return (y + y / 4 - y / 100 + y / 400 + (13 * m + 8) / 5 + 1) % 7;
}

int32_t kmwemGetStatueFlag(int32_t n) { return wemStatueGet(wemGameData.statue, n); }
void kmwemSetStatueFlag(int32_t n) { wemStatueSet(wemGameData.statue, n, true); }
void kmwemClearStatueFlag(int32_t n) { wemStatueSet(wemGameData.statue, n, false); }
int32_t kmwemGetStatuePresentFlag(int32_t n) { return wemStatueGet(wemGameData.statuePresent, n); }
void kmwemSetStatuePresentFlag(int32_t n) { wemStatueSet(wemGameData.statuePresent, n, true); }
void kmwemClearStatuePresentFlag(int32_t n) { wemStatueSet(wemGameData.statuePresent, n, false); }
int32_t kmwemGetStatueHintFlag(int32_t n) { return wemStatueGet(wemGameData.statueHint, n); }
void kmwemSetStatueHintFlag(int32_t n) { wemStatueSet(wemGameData.statueHint, n, true); }
void kmwemClearStatueHintFlag(int32_t n) { wemStatueSet(wemGameData.statueHint, n, false); }

// Packs a set into 32 bits: statue 24, bit 0 of word 1, lands on bit 24. The shift pushes statues
// 32-39 out at the top, so the value describes statues 0-31 only.
uint32_t kmwemGetStatueBits() { return wemGameData.statue[0] | (wemGameData.statue[1] << 24); }
uint32_t kmwemGetStatuePresentBits() { return wemGameData.statuePresent[0] | (wemGameData.statuePresent[1] << 24); }
uint32_t kmwemGetStatueHintBits() { return wemGameData.statueHint[0] | (wemGameData.statueHint[1] << 24); }

void kmwemClearStatues() {
  std::memset(wemGameData.statue, 0, sizeof wemGameData.statue);
  std::memset(wemGameData.statuePresent, 0, sizeof wemGameData.statuePresent);
  std::memset(wemGameData.statueHint, 0, sizeof wemGameData.statueHint);
}

int32_t kmwemConvIDStatue2ItemData(int32_t n) {
  if (n < 0 || n >= kStatueCount) return -1;
  return kStatueItem[n];
}

// No item id occurs twice in the table, so the first match is the exact inverse of
// kmwemConvIDStatue2ItemData: item 249 gives statue 1. Any other item gives -1.
int32_t kmwemConvIDItemData2Statue(int32_t item) {
  for (int32_t n = 0; n < kStatueCount; n++)
    if (kStatueItem[n] == item) return n;
  return -1;
}

// Checks that each statue went through its stages in order: hint before present, present before
// pedestal. It prints every breach instead of stopping at the first, and changes no bit.
int32_t kmwemCheckStatue() {
  bool error = false;
  for (int32_t n = 0; n < kStatueCount; n++) {
    if (kmwemGetStatuePresentFlag(n) && !kmwemGetStatueHintFlag(n)) {
      GxoPrintf("ERROR: NoReady But Get:%d\n", n);
      error = true;
    }
    if (kmwemGetStatueFlag(n) && !kmwemGetStatuePresentFlag(n)) {
      GxoPrintf("ERROR: NoGet But Set and OpenArea:%d\n", n);
      error = true;
    }
  }
  if (error) return 0;
  GxoPrintf("kmwemCheckStatue:NO ERROR\n");
  return 1;
}

// Needs all three results 0-2 to be non-negative and statues 32-39 to be on their pedestals.
// Statues 0-31 play no part.
int32_t kmwemIsStatueSetComplete() {
  for (int32_t i = 0; i < 3; i++)
    if (kmvoraGetPsyKensaResult(i) < 0) return 0;
  for (int32_t n = 32; n < kStatueCount; n++)
    if (!kmwemGetStatueFlag(n)) return 0;
  return 1;
}

int32_t kmwemGetJigsawCompCount() { return wemGameData.jigsawCompCount; }

int32_t kmwemSetJigsawCompCount(int32_t n) {
  wemGameData.jigsawCompCount = n;
  return 1;
}

int32_t kmwemGetStarPanelID() { return wemGameData.starPanelID; }

int32_t kmwemSetStarPanelID(int32_t n) {
  wemGameData.starPanelID = n;
  return 1;
}

int32_t kmwemGetCrossListPos() { return wemGameData.crossListPos; }

void kmwemSetCrossListPos(int32_t pos) { wemGameData.crossListPos = pos; }

// Gives the address of the live record, not a copy, so changes made before the block is written
// end up in the save.
void* kmwemGetSaveGameData(int32_t* size) {
  GxoPrintf("kmwem GetSaveGameData\n");
  *size = (int32_t)sizeof wemGameData;
  return &wemGameData;
}

void kmwemSetSaveGameData(const void* data, int32_t size) {
  // A block of another size is rejected before anything is copied, so the running record stays as
  // it was.
  if (size != (int32_t)sizeof wemGameData) {
    GxoPrintf("kmwem SetSaveGameData Error\n");
    return;
  }
  std::memcpy(&wemGameData, data, sizeof wemGameData);  // the block may lie at any alignment
  // A loaded game always runs on the real clock, whatever offset was saved.
  wemGameData.offset = {};
  // Values that other modules use as table rows are refused when the file holds them out of range.
  if (wemGameData.moonAge < 0 || wemGameData.moonAge > 29) {
    GxoPrintf("kmwem SetSaveGameData: moon age %d refused\n", wemGameData.moonAge);
    // The game time still holds what the block contained, since no update has run after the copy,
    // so the age is derived from the saved date. The -1 of a date without a valid age becomes 0.
    wemGameData.moonAge = kmwemCalcMoonAge(&wemGameData.now) < 0 ? 0 : kmwemCalcMoonAge(&wemGameData.now);
  }
  if (wemGameData.season < 0 || wemGameData.season > 3) {
    GxoPrintf("kmwem SetSaveGameData: season %d refused\n", wemGameData.season);
    // The season is rebuilt from the saved month in the same way; a month outside 1-12 yields -1
    // and therefore 0.
    wemGameData.season = kmwemCalcSeason(&wemGameData.now) < 0 ? 0 : kmwemCalcSeason(&wemGameData.now);
  }
  if (wemGameData.weather < 0 || wemGameData.weather > 3) {
    GxoPrintf("kmwem SetSaveGameData: weather %d refused\n", wemGameData.weather);
    wemGameData.weather = 0;
  }
  // Here -1 is an accepted value as well as the fallback, unlike the values above, which start at
  // 0.
  if (wemGameData.starPanelID < -1 || wemGameData.starPanelID > 24) {
    GxoPrintf("kmwem SetSaveGameData: star panel %d refused\n", wemGameData.starPanelID);
    wemGameData.starPanelID = -1;
  }
  if (wemGameData.crossListPos < 0 || wemGameData.crossListPos > 71) {
    GxoPrintf("kmwem SetSaveGameData: crossword list position %d refused\n", wemGameData.crossListPos);
    wemGameData.crossListPos = 0;
  }
  GxoPrintf("kmwem SetSaveGameData\n");
}
