// The newspaper read flags, the profile's blood-type and browser notice flags, the reserved block, the
// nickname numbering and the calendar functions of the windows.
#include <cstring>

#include "game/state/hobiSmallData.h"
#include "gxo/GxoDebug.h"

namespace {

// Keeps small state of the windows in file-level variables and hands each piece to the save system
// through a getter/setter pair. The getters return the address and size of the live variable, and
// the setters load stored bytes through hobiCopySaveBlock, which forces them to the variable's
// size. Newspaper flags are addressed by month and day through newsIndex, so reading and marking
// agree on the slot. The nickname and calendar functions keep no state and work from constant
// tables.
constexpr int32_t kNewsDays = 366;
// Common-year lengths; each user adds the 29th of February itself.
constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Nicknames per category 0-49 (498 in all).
constexpr int32_t kAdanaCount[50] = {12, 4,  12, 12, 9,  9, 7,  12, 12, 12, 4,  12, 12, 12, 9,  10, 12,
                                     10, 12, 9,  7,  9,  9, 12, 12, 12, 12, 10, 12, 4,  12, 12, 12, 9,
                                     12, 12, 12, 12, 12, 7, 12, 10, 7,  12, 9,  7,  7,  9,  4,  7};

// One byte per day, addressed by newsIndex; 1 means read.
uint8_t hobiNewsRead[kNewsDays];
uint8_t hobiBloodHatena;
uint8_t hobiBrowserCOU;
uint8_t hobiDummy[32];

// The flag of a month and day in a year whose February has 29 days; -1 for a date outside it.
int32_t newsIndex(const wemGameTime* t) {
  if (t->month < 1 || t->month > 12) return -1;
  // February counts 29 days whatever the year, and the year field is not looked at, so a date
  // keeps the same slot in every year.
  const int32_t length = t->month == 2 ? 29 : kMonthDays[t->month - 1];
  if (t->day < 1 || t->day > length) return -1;
  int32_t i = t->day - 1;
  // Adds the full months before this one: 1 March gives 0 + 31 + 29 = 60, and 31 December gives 30
  // + 335 = 365, the last slot.
  for (int32_t m = 1; m < t->month; m++) i += m == 2 ? 29 : kMonthDays[m - 1];
  return i;
}

int32_t daysInYear(int32_t year) { return kmhobiIsLeapYear(year) ? 366 : 365; }

}  // namespace

void hobiCopySaveBlock(void* record, int32_t recordSize, const void* data, int32_t size, const char* name) {
  // Clamps the copy to 0..recordSize: for a 366-byte record, a size of 400 copies 366 bytes and a
  // size of -5 copies none, which leaves the record all zeros.
  const int32_t n = size < 0 ? 0 : size < recordSize ? size : recordSize;
  std::memcpy(record, data, (size_t)n);
  std::memset((uint8_t*)record + n, 0, (size_t)(recordSize - n));
  // A differing size is only logged; the cut or padded data has already been taken over.
  if (size != recordSize) {
    GxoPrintf("invalid size\n");
    GxoPrintf("ERROR. %s %d %d \n ", name, size, recordSize);
  }
}

void kmhobiSetNewsReadFlag(const wemGameTime* t) {
  const int32_t i = newsIndex(t);
  if (i >= 0) hobiNewsRead[i] = 1;
}
// A date outside the calendar reads as unread.
uint8_t kmhobiGetNewsReadFlag(const wemGameTime* t) {
  const int32_t i = newsIndex(t);
  return i >= 0 ? hobiNewsRead[i] : 0;
}
// Counts the bytes that are exactly 1; after kmhobiSetAllNewsReadFlags that is 366, 29 February
// included.
int32_t kmhobiGetNewsReadNum() {
  int32_t n = 0;
  for (uint8_t f : hobiNewsRead) n += f == 1;
  return n;
}
void kmhobiClearNewsReadFlags() { std::memset(hobiNewsRead, 0, sizeof hobiNewsRead); }
void kmhobiSetAllNewsReadFlags() { std::memset(hobiNewsRead, 1, sizeof hobiNewsRead); }

void kmhobiSetBloodHatena(uint8_t value) { hobiBloodHatena = value; }
uint8_t kmhobiGetBloodHatena() { return hobiBloodHatena; }
void kmhobiClearBloodHatena() { hobiBloodHatena = 0; }
void kmhobiSetBrowserCOU(uint8_t value) { hobiBrowserCOU = value; }
uint8_t kmhobiGetBrowserCOU() { return hobiBrowserCOU; }
void kmhobiClearBrowserCOU() { hobiBrowserCOU = 0; }

// Nicknames are numbered through all categories, so the counts of the earlier categories are added
// to the index: category 2, index 3 gives 12 + 4 + 3 = 19. The index is not compared with the
// category's own count, so one that is too large runs into the next category.
int32_t kmhobiGetAdanaID(int32_t category, int32_t index) {
  int32_t id = index;
  for (int32_t c = 0; c < category && c < 50; c++) id += kAdanaCount[c];
  return id;
}

// Gives exactly 1 or 0 because kmhobiGetDaysInMonth adds the result to February's length; 1900
// gives 0, 2000 gives 1.
int32_t kmhobiIsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

int32_t kmhobiGetDaysInMonth(int32_t year, int32_t month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[month - 1] + (month == 2 ? kmhobiIsLeapYear(year) : 0);
}

// Days from a to b, or 0 when b is the same day or earlier. From 30 December 2023 to 1 March 2024:
// 1 day left in December, no whole years between, 31 + 29 for January and February, plus 1, which
// makes 62.
int32_t kmhobiGetDaysBetween(const wemGameTime* a, const wemGameTime* b) {
  const int32_t y1 = a->year, m1 = a->month, d1 = a->day;
  const int32_t y2 = b->year, m2 = b->month, d2 = b->day;
  // The months are checked here because the sums below use them as table positions; the days are
  // taken as they are.
  if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12) return 0;
  if (y1 == y2 && m1 == m2) return d1 < d2 ? d2 - d1 : 0;
  if (y1 == y2 && m1 < m2) {
    int32_t n = kmhobiGetDaysInMonth(y1, m1) - d1;
    for (int32_t m = m1 + 1; m < m2; m++) n += kmhobiGetDaysInMonth(y1, m);
    return n + d2;
  }
  if (y1 < y2) {
    int32_t n = kmhobiGetDaysInMonth(y1, m1) - d1;
    for (int32_t m = m1 + 1; m <= 12; m++) n += kmhobiGetDaysInMonth(y1, m);
    // Only the years strictly between the two; the rest of the first and the start of the last are
    // summed month by month.
    for (int32_t y = y1 + 1; y < y2; y++) n += daysInYear(y);
    for (int32_t m = 1; m < m2; m++) n += kmhobiGetDaysInMonth(y2, m);
    return n + d2;
  }
  return 0;
}

// Comparison callback in the form qsort expects; the values are copied out bytewise, so the
// elements need no alignment.
int hobiCompareInt(const void* a, const void* b) {
  int32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  // The subtraction is done in 64 bits because two int32_t values can lie further apart than an
  // int holds: -2147483648 against 1 gives -2147483649, which is returned as -1.
  const int64_t d = (int64_t)x - y;  // the difference, where it fits an int
  return d > INT32_MAX ? 1 : d < INT32_MIN ? -1 : (int)d;
}

// Hands out the live array, not a copy, so writes through the pointer change the flags.
void* kmhobiGetSaveNewsPaper(int32_t* size) {
  *size = (int32_t)sizeof hobiNewsRead;
  return hobiNewsRead;
}
void kmhobiSetSaveNewsPaper(const void* data, int32_t size) {
  hobiCopySaveBlock(hobiNewsRead, (int32_t)sizeof hobiNewsRead, data, size, "hobi newspaper");
}
void* kmhobiGetSaveBloodHatena(int32_t* size) {
  *size = 1;
  return &hobiBloodHatena;
}
void kmhobiSetSaveBloodHatena(const void* data, int32_t size) {
  hobiCopySaveBlock(&hobiBloodHatena, 1, data, size, "hobi bloodhatena");
}
void* kmhobiGetSaveBrowserCOU(int32_t* size) {
  *size = 1;
  return &hobiBrowserCOU;
}
void kmhobiSetSaveBrowserCOU(const void* data, int32_t size) {
  hobiCopySaveBlock(&hobiBrowserCOU, 1, data, size, "hobi browserCOU");
}
void* kmhobiGetSaveDummy(int32_t* size) {
  *size = (int32_t)sizeof hobiDummy;
  return hobiDummy;
}
void kmhobiSetSaveDummy(const void* data, int32_t size) {
  hobiCopySaveBlock(hobiDummy, (int32_t)sizeof hobiDummy, data, size, "hobi dummy");
}
