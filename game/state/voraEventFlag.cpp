// The event flag record and its operations.
#include "game/state/voraEventFlag.h"

#include <cstddef>
#include <cstring>

#include "game/state/bixSaveData.h"
#include "game/state/voraPsyData.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/wemGame.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoDebug.h"

namespace {

// Keeps the game's progress in one fixed-size record that is saved and loaded whole: event flags,
// daily flags, pawnshop marks, talk history and milestones. The named flag groups are stretches of
// the single flag array, reached by adding a group base to the caller's number. Their writes all
// end in kmvoraSetEventFlagValue, which does the range check. The group counts feed
// kmvoraCheckEventMileage, which marks newly reached milestones in the mileage table. Setters
// change the live record at once, and the save block getter hands out that same memory.
struct voraEventFlagData {
  uint8_t flag[QX_EVENT_FLAG_MAX];
  // Slot 7 is the question count below; the day start uses slot 6 for the crossword id and slot 8
  // for the number of the day.
  int16_t value16[16];
  uint8_t dayFlag[16];
  int16_t dayValue16[72];
  uint8_t pawnshop[290];
  int16_t talkCount[48];
  int16_t talkFlag[48];
  // kmvoraSetTalkDate writes the first six numbers of a row and leaves the spare as it was.
  int32_t talkDate[48][7];  // year, month, day, hour, minute, second, spare
  int32_t islandFruit;
  int32_t pentagonWin;
  // One row per milestone. Column 3 is the reached mark set by kmvoraCheckEventMileage; the others
  // are reached only through the mileage getter and setter.
  int8_t mileage[8][5];
  int32_t npcLayoutTime[6];
  uint8_t spare[4];
};
// The record is copied as raw bytes, so a field that changed size or place would make existing
// saves load into the wrong fields.
static_assert(sizeof(voraEventFlagData) == 4220, "the event flag block is 4220 bytes");
static_assert(offsetof(voraEventFlagData, dayFlag) == 2158 && offsetof(voraEventFlagData, pawnshop) == 2318 &&
                  offsetof(voraEventFlagData, talkDate) == 2800 && offsetof(voraEventFlagData, islandFruit) == 4144 &&
                  offsetof(voraEventFlagData, mileage) == 4152 && offsetof(voraEventFlagData, npcLayoutTime) == 4192,
              "event flag field offsets");

voraEventFlagData voraFlag;
// Stands outside the record, so it is neither saved nor reset by kmvoraClearEventFlagData.
int32_t voraDebugMode;

constexpr int32_t kQuestionValue = 7;
constexpr int32_t kQuestionMax = 999;

// Numbers come from script files and the online service: an index outside its array is ignored
// (reads give 0) rather than reaching outside the record.
bool inRange(int32_t i, int32_t count) { return i >= 0 && i < count; }

// Counts only flags that are exactly 1; a flag given another value through a Value setter is left
// out. It reads the stored flags, so debug mode does not raise the counts.
int32_t countFlags(int32_t base, int32_t count) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; i++)
    if (kmvoraGetEventFlag(base + i) == 1) n++;
  return n;
}

int32_t unchikuBase(int32_t type) {
  static const int32_t kBase[5] = {QX_EVENT_FLAG_UNCHIKU0, QX_EVENT_FLAG_UNCHIKU1, QX_EVENT_FLAG_UNCHIKU2,
                                   QX_EVENT_FLAG_UNCHIKU3, QX_EVENT_FLAG_UNCHIKU4};
  // The unsigned cast turns a negative type into a large number, so one test refuses both sides.
  return (uint32_t)type > 4 ? -1 : kBase[type];
}

// Item ids 0-288 whose pawnshop flag is exactly 1 and whose category has its bit in the mask.
int32_t countPawnshopCategories(uint32_t mask) {
  int32_t n = 0;
  for (int32_t id = 0; id <= 288; id++) {
    const int32_t c = kmwemGetItemDataCategory(id);
    // The category is limited to 0-31 before the shift below, since shifting a 32-bit value by 32
    // or more is undefined.
    if (c < 0 || c > 31 || voraFlag.pawnshop[id] != 1) continue;
    // Bit c stands for category c: mask 0x700 takes categories 8-10 and mask 0xff000 takes 12-19.
    if ((1u << c) & mask) n++;
  }
  return n;
}

}  // namespace

uint8_t kmvoraGetEventFlag(int32_t n) { return inRange(n, QX_EVENT_FLAG_MAX) ? voraFlag.flag[n] : 0; }
void kmvoraSetEventFlag(int32_t n) { kmvoraSetEventFlagValue(n, 1); }
void kmvoraClearEventFlag(int32_t n) { kmvoraSetEventFlagValue(n, 0); }
void kmvoraSetEventFlagValue(int32_t n, uint8_t value) {
  if (inRange(n, QX_EVENT_FLAG_MAX)) voraFlag.flag[n] = value;
}
int16_t kmvoraGetEventFlag16(int32_t i) { return inRange(i, 16) ? voraFlag.value16[i] : 0; }
void kmvoraSetEventFlag16(int32_t i, int16_t value) {
  if (inRange(i, 16)) voraFlag.value16[i] = value;
}
int32_t kmvoraGetDebugMode() { return voraDebugMode; }
void kmvoraSetDebugMode(int32_t mode) { voraDebugMode = mode; }

// The range check behind the group functions covers the whole flag array, not one group, so the
// caller must keep i inside its group or it reaches a neighbouring group's flags.
void kmvoraSetFruitFlagValue(int32_t i, uint8_t value) { kmvoraSetEventFlagValue(QX_EVENT_FLAG_FRUIT + i, value); }
// Debug mode 1 makes each fruit read as 1 while the stored flag stays unchanged; the intro getter
// below does the same.
uint8_t kmvoraGetFruitFlag(int32_t i) { return voraDebugMode == 1 ? 1 : kmvoraGetEventFlag(QX_EVENT_FLAG_FRUIT + i); }
void kmvoraSetFruitFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_FRUIT + i); }
void kmvoraClearFruitFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_FRUIT + i); }

void kmvoraSetIntroFlagValue(int32_t i, uint8_t value) { kmvoraSetEventFlagValue(QX_EVENT_FLAG_INTRO + i, value); }
uint8_t kmvoraGetIntroFlag(int32_t i) { return voraDebugMode == 1 ? 1 : kmvoraGetEventFlag(QX_EVENT_FLAG_INTRO + i); }
void kmvoraSetIntroFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_INTRO + i); }
void kmvoraClearIntroFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_INTRO + i); }

void kmvoraSetSkulFlagValue(int32_t i, uint8_t value) { kmvoraSetEventFlagValue(QX_EVENT_FLAG_SKUL + i, value); }
uint8_t kmvoraGetSkulFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_SKUL + i); }
// Another name for the skul flags: both read the same bytes, and kmvoraGetAdanaNum counts them.
uint8_t kmvoraGetAdanaFlag(int32_t i) { return kmvoraGetSkulFlag(i); }
void kmvoraSetSkulFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_SKUL + i); }
void kmvoraClearSkulFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_SKUL + i); }
int32_t kmvoraGetAdanaNum() { return countFlags(QX_EVENT_FLAG_SKUL, 50); }

void kmvoraSetJigsawFlagValue(int32_t i, uint8_t value) { kmvoraSetEventFlagValue(QX_EVENT_FLAG_JIGSAW + i, value); }
uint8_t kmvoraGetJigsawFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_JIGSAW + i); }
void kmvoraSetJigsawFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_JIGSAW + i); }
void kmvoraClearJigsawFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_JIGSAW + i); }

void kmvoraSetJigsawCompFlagValue(int32_t i, uint8_t value) {
  kmvoraSetEventFlagValue(QX_EVENT_FLAG_JIGSAW_COMP + i, value);
}
uint8_t kmvoraGetJigsawCompFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_JIGSAW_COMP + i); }
void kmvoraSetJigsawCompFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_JIGSAW_COMP + i); }
void kmvoraClearJigsawCompFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_JIGSAW_COMP + i); }
int32_t kmvoraGetJigsawNum() {
  // Event flag 3 stands outside the group and adds one more, so the result is at most 26.
  return countFlags(QX_EVENT_FLAG_JIGSAW_COMP, 25) + (kmvoraGetEventFlag(3) == 1 ? 1 : 0);
}

void kmvoraSetCrosswordCompFlagValue(int32_t i, uint8_t value) {
  kmvoraSetEventFlagValue(QX_EVENT_FLAG_CROSSWORD_COMP + i, value);
  // Runs for any value, 0 included. kmvoraSetCrosswordCompFlag and kmvoraClearCrosswordCompFlag
  // write the flag directly and do not make this call.
  kmwemClearCross(kmwemGetCrossMapID());
}
uint8_t kmvoraGetCrosswordCompFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_CROSSWORD_COMP + i); }
void kmvoraSetCrosswordCompFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_CROSSWORD_COMP + i); }
void kmvoraClearCrosswordCompFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_CROSSWORD_COMP + i); }
int32_t kmvoraGetCrosswordCompNum() { return countFlags(QX_EVENT_FLAG_CROSSWORD_COMP, 121); }

void kmvoraSetStarPanelCompFlagValue(int32_t i, uint8_t value) {
  kmvoraSetEventFlagValue(QX_EVENT_FLAG_STARPANEL_COMP + i, value);
}
uint8_t kmvoraGetStarPanelCompFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_STARPANEL_COMP + i); }
void kmvoraSetStarPanelCompFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_STARPANEL_COMP + i); }
void kmvoraClearStarPanelCompFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_STARPANEL_COMP + i); }
int32_t kmvoraGetStarPanelCompNum() { return countFlags(QX_EVENT_FLAG_STARPANEL_COMP, 25); }

void kmvoraSetCertFlagValue(int32_t i, uint8_t value) { kmvoraSetEventFlagValue(QX_EVENT_FLAG_CERT + i, value); }
uint8_t kmvoraGetCertFlag(int32_t i) { return kmvoraGetEventFlag(QX_EVENT_FLAG_CERT + i); }
void kmvoraSetCertFlag(int32_t i) { kmvoraSetEventFlag(QX_EVENT_FLAG_CERT + i); }
void kmvoraClearCertFlag(int32_t i) { kmvoraClearEventFlag(QX_EVENT_FLAG_CERT + i); }
int32_t kmvoraGetCertNum() { return countFlags(QX_EVENT_FLAG_CERT, 25); }

void kmvoraSetUnchikuFlagValue(int32_t type, int32_t number, uint8_t value) {
  const int32_t base = unchikuBase(type);
  if (base >= 0) kmvoraSetEventFlagValue(base + number, value);
}
uint8_t kmvoraGetUnchikuFlag(int32_t type, int32_t number) {
  const int32_t base = unchikuBase(type);
  // An unknown type reads the flags of type 0: type 7, number 3 gives the same as type 0, number
  // 3. The setter above ignores such a type instead.
  return kmvoraGetEventFlag((base >= 0 ? base : QX_EVENT_FLAG_UNCHIKU0) + number);
}
void kmvoraSetUnchikuFlag(int32_t type, int32_t number) { kmvoraSetUnchikuFlagValue(type, number, 1); }
void kmvoraClearUnchikuFlag(int32_t type, int32_t number) { kmvoraSetUnchikuFlagValue(type, number, 0); }

// Crossword cells keep no state here: every cell reads as 1, and the set, clear and reset
// functions below store nothing.
uint8_t kmvoraGetCrosswordFlag(int32_t cell) {
  (void)cell;
  return 1;
}
void kmvoraSetCrosswordFlagValue(int32_t cell, uint8_t value) {
  (void)cell;
  (void)value;
}
void kmvoraSetCrosswordFlag(int32_t cell) { (void)cell; }
void kmvoraClearCrosswordFlag(int32_t cell) { (void)cell; }
void kmvoraResetCrosswordFlags() {}

uint8_t kmvoraGetDayFlag(int32_t i) { return inRange(i, 16) ? voraFlag.dayFlag[i] : 0; }
void kmvoraSetDayFlagValue(int32_t i, uint8_t value) {
  if (inRange(i, 16)) voraFlag.dayFlag[i] = value;
}
void kmvoraSetDayFlag(int32_t i) { kmvoraSetDayFlagValue(i, 1); }
void kmvoraClearDayFlag(int32_t i) { kmvoraSetDayFlagValue(i, 0); }
int16_t kmvoraGetDayFlag16(int32_t i) { return inRange(i, 72) ? voraFlag.dayValue16[i] : 0; }
void kmvoraSetDayFlag16(int32_t i, int16_t value) {
  if (inRange(i, 72)) voraFlag.dayValue16[i] = value;
}
// Clears both daily arrays in one step, while the day start clears them entry by entry through the
// setters.
void kmvoraClearDayFlags() {
  std::memset(voraFlag.dayFlag, 0, sizeof voraFlag.dayFlag);
  std::memset(voraFlag.dayValue16, 0, sizeof voraFlag.dayValue16);
}

uint8_t kmvoraGetPawnshopFlag(int32_t item) { return inRange(item, 290) ? voraFlag.pawnshop[item] : 0; }
void kmvoraSetPawnshopFlagValue(int32_t item, uint8_t value) {
  if (inRange(item, 290)) voraFlag.pawnshop[item] = value;
}
void kmvoraSetPawnshopFlag(int32_t item) { kmvoraSetPawnshopFlagValue(item, 1); }
void kmvoraClearPawnshopFlag(int32_t item) { kmvoraSetPawnshopFlagValue(item, 0); }

int16_t kmvoraGetTalkCount(int32_t partner) { return inRange(partner, 48) ? voraFlag.talkCount[partner] : 0; }
void kmvoraSetTalkCount(int32_t partner, int16_t count) {
  if (inRange(partner, 48)) voraFlag.talkCount[partner] = count;
}
int32_t kmvoraGetTalkCountSum() {
  int32_t sum = 0;
  // Summed in 32 bits: 48 counts of at most 32767 stay far below the limit.
  for (int16_t c : voraFlag.talkCount) sum += c;
  return sum;
}
int16_t kmvoraGetTalkFlag(int32_t partner) { return inRange(partner, 48) ? voraFlag.talkFlag[partner] : 0; }
void kmvoraSetTalkFlag(int32_t partner, int16_t flag) {
  if (inRange(partner, 48)) voraFlag.talkFlag[partner] = flag;
}
// The time is copied field by field, so the caller keeps its own structure, which must exist
// whenever the partner is in range.
void kmvoraSetTalkDate(int32_t partner, const wemGameTime* t) {
  if (!inRange(partner, 48)) return;
  int32_t* d = voraFlag.talkDate[partner];
  d[0] = t->year;
  d[1] = t->month;
  d[2] = t->day;
  d[3] = t->hour;
  d[4] = t->minute;
  d[5] = t->second;
}
// Points into the live record, so writing through it changes what is saved.
int32_t* kmvoraGetTalkDate(int32_t partner) { return inRange(partner, 48) ? voraFlag.talkDate[partner] : nullptr; }

int16_t kmvoraGetQuestionCount() { return voraFlag.value16[kQuestionValue]; }
void kmvoraSetQuestionCount(int32_t n) {
  // A negative count leaves the old one standing; it does not reset it to 0.
  if (n < 0) return;
  // The cap is applied before narrowing to 16 bits: 70000 becomes 999, where a plain cast would
  // give 4464.
  voraFlag.value16[kQuestionValue] = (int16_t)(n < kQuestionMax ? n : kQuestionMax);
}
void kmvoraIncQuestionCount() {
  // Stops at 999. A larger number put into the slot through kmvoraSetEventFlag16 is left as it is.
  if (voraFlag.value16[kQuestionValue] < kQuestionMax) voraFlag.value16[kQuestionValue]++;
}

int32_t kmvoraGetIslandFruit() { return voraFlag.islandFruit; }
void kmvoraSetIslandFruit(int32_t fruit) { voraFlag.islandFruit = fruit; }
int32_t kmvoraGetPentagonWinNum() { return voraFlag.pentagonWin; }
void kmvoraSetPentagonWinNum(int32_t n) { voraFlag.pentagonWin = n; }
void kmvoraIncPentagonWinNum() { voraFlag.pentagonWin++; }

int8_t kmvoraGetEventMileageFlag(int32_t milestone, int32_t column) {
  // Outside the table the answer is -1, not the 0 other getters give, so it differs from a
  // milestone not yet reached.
  if (!inRange(milestone, 8) || !inRange(column, 5)) return -1;
  return voraFlag.mileage[milestone][column];
}
void kmvoraSetEventMileageFlag(int32_t milestone, int32_t column, int8_t value) {
  // The online service supplies these numbers: outside the table they are refused.
  if (!inRange(milestone, 8) || !inRange(column, 5)) {
    GxoPrintf("kmvoraSetEventMileageFlag: %d %d refused\n", milestone, column);
    return;
  }
  voraFlag.mileage[milestone][column] = value;
}

void kmvoraCheckEventMileage() {
  // The position in this list is the mileage row, so reordering the tests would attach saved marks
  // to other milestones. All eight are evaluated on each call, even for rows already marked. The
  // first turns true at a play time of 72000, since 72000 / 3600 = 20.
  const bool reached[8] = {
      kmwemGetTotalPlayTime() / 3600 >= 20,
      kmvoraGetAdanaNum() >= 40,
      kmvoraGetPsyTestAnalyzeRatio() >= 0.75f,
      kmwemGetJigsawCompCount() >= 15,
      kmbixGetSagashiLEVEL() >= 15,
      countPawnshopCategories(0xff000) >= 30,
      kmbixGetRockCount() >= 200,
      countPawnshopCategories(0x700) >= 40,
  };
  // Only a 0 becomes 1. A mark that already holds another value is not put back to 1, and one that
  // is set stays when its condition no longer holds.
  for (int32_t m = 0; m < 8; m++)
    if (reached[m] && voraFlag.mileage[m][3] == 0) voraFlag.mileage[m][3] = 1;
}

void kmvoraSetNPCLayoutTime(const wemGameTime* t) {
  int32_t* d = voraFlag.npcLayoutTime;
  d[0] = t->year;
  d[1] = t->month;
  d[2] = t->day;
  d[3] = t->hour;
  d[4] = t->minute;
  d[5] = t->second;
}
void kmvoraClearNPCLayoutTime() { std::memset(voraFlag.npcLayoutTime, 0, sizeof voraFlag.npcLayoutTime); }
int32_t* kmvoraGetNPCLayoutTime() { return voraFlag.npcLayoutTime; }

// Wipes the whole record, including pawnshop marks, talk history and mileage, not just the event
// flags.
void kmvoraClearEventFlagData() { std::memset(&voraFlag, 0, sizeof voraFlag); }

void* kmvoraGetEventFlagData(int32_t* size) {
  *size = (int32_t)sizeof voraFlag;
  // Gives the live record, not a copy, so changes made before the caller writes it out are saved
  // too.
  return &voraFlag;
}

void kmvoraSetEventFlagData(const void* data, int32_t size) {
  // Any alignment; a stored block of another size is cut, or zero-filled past its stored bytes.
  voraCopySaveBlock(&voraFlag, (int32_t)sizeof voraFlag, data, size);
}
