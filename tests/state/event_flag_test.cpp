// The event flag record: flag ranges and their counts, per-day values, counters, mileage and the block.
#include <gtest/gtest.h>

#include "StateTestUtil.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayData.h"

namespace {

// The setters under test write to shared records that outlive a single test, so each test begins
// by emptying them. Debug mode is switched off as well, because it changes what the fruit and
// intro getters return.
class EventFlag : public ::testing::Test {
 protected:
  void SetUp() override {
    kmvoraClearEventFlagData();
    kmvoraSetDebugMode(0);
    kmwemClearPlayData();  // no play time: the first milestone is not reached
  }
};

// Each range is a window onto one numbered list of flags: number = base + index. Fruit 7 is flag
// 71, so fruits start at 64, and intro 47 is flag 119, so intros start at 72. The Adana row sets
// through the Skul setter and reads through the Adana getter, which works because both use base
// 120 (120 + 49 = 169).
TEST_F(EventFlag, RangesMapOntoTheFlagNumbers) {
  struct Case {
    void (*set)(int32_t);
    uint8_t (*get)(int32_t);
    int32_t index, number;
  } cases[] = {
      {kmvoraSetFruitFlag, kmvoraGetFruitFlag, 7, 71},
      {kmvoraSetIntroFlag, kmvoraGetIntroFlag, 47, 119},
      {kmvoraSetSkulFlag, kmvoraGetSkulFlag, 0, 120},
      {kmvoraSetSkulFlag, kmvoraGetAdanaFlag, 49, 169},
      {kmvoraSetJigsawFlag, kmvoraGetJigsawFlag, 24, 194},
      {kmvoraSetJigsawCompFlag, kmvoraGetJigsawCompFlag, 0, 195},
      {kmvoraSetCrosswordCompFlag, kmvoraGetCrosswordCompFlag, 120, 340},
      {kmvoraSetStarPanelCompFlag, kmvoraGetStarPanelCompFlag, 24, 365},
      {kmvoraSetCertFlag, kmvoraGetCertFlag, 24, 390},
  };
  for (const Case& c : cases) {
    c.set(c.index);
    EXPECT_EQ(kmvoraGetEventFlag(c.number), 1) << c.number;
    EXPECT_EQ(c.get(c.index), 1) << c.number;
    // Clearing by raw number and then reading through the range getter shows that both reach the
    // same stored flag, not two copies kept in step.
    kmvoraClearEventFlag(c.number);
    EXPECT_EQ(c.get(c.index), 0) << c.number;
  }
}

// A flag stores a whole byte value, and the counters compare it with 1 instead of testing for
// nonzero. Each row fills the first and last index of its range, so a count of 2 proves both ends
// are included, while the value 2 at index 1 and the flag just past the range stay out.
TEST_F(EventFlag, CountsTakeOnlyFlagsEqualToOne) {
  struct Case {
    void (*setValue)(int32_t, uint8_t);
    int32_t (*count)();
    int32_t size;
  } cases[] = {
      {kmvoraSetSkulFlagValue, kmvoraGetAdanaNum, 50},
      {kmvoraSetCrosswordCompFlagValue, kmvoraGetCrosswordCompNum, 121},
      {kmvoraSetStarPanelCompFlagValue, kmvoraGetStarPanelCompNum, 25},
      {kmvoraSetCertFlagValue, kmvoraGetCertNum, 25},
      {kmvoraSetJigsawCompFlagValue, kmvoraGetJigsawNum, 25},
  };
  for (const Case& c : cases) {
    c.setValue(0, 1);
    c.setValue(c.size - 1, 1);
    c.setValue(1, 2);       // stored, but not counted
    c.setValue(c.size, 1);  // the first flag of the next range: not counted
    EXPECT_EQ(c.count(), 2);
    // Every row also writes one flag beyond its own range, so the record is emptied before the
    // next row counts.
    kmvoraClearEventFlagData();
  }
  kmvoraSetEventFlagValue(10, 2);
  EXPECT_EQ(kmvoraGetEventFlag(10), 2);
}

// The jigsaw count is the completed flags of its range plus flag 3, which lies outside that range:
// 2 + 1 = 3.
TEST_F(EventFlag, JigsawCountAddsFlagThree) {
  kmvoraSetJigsawCompFlag(0);
  kmvoraSetJigsawCompFlag(1);
  kmvoraSetEventFlag(3);
  EXPECT_EQ(kmvoraGetJigsawNum(), 3);
}

// Debug mode changes the answer of two getters, not the record. Flag 64 is the number of fruit 0,
// yet the raw getter still reads 0 there, and the fruit getter reads 0 again once the mode is off.
TEST_F(EventFlag, DebugModeShowsEveryFruitAndIntro) {
  kmvoraSetDebugMode(1);
  for (int32_t i : {0, 7}) EXPECT_EQ(kmvoraGetFruitFlag(i), 1);
  for (int32_t i : {0, 47}) EXPECT_EQ(kmvoraGetIntroFlag(i), 1);
  EXPECT_EQ(kmvoraGetSkulFlag(0), 0);
  EXPECT_EQ(kmvoraGetEventFlag(64), 0);
  kmvoraSetDebugMode(0);
  EXPECT_EQ(kmvoraGetFruitFlag(0), 0);
}

// The type picks the base and the number is added to it: type 1 starts at 691, so 299 gives flag
// 990, and type 4 starts at 1591, so 454 gives 2045.
TEST_F(EventFlag, TriviaTypes) {
  struct Case {
    int32_t type, number, flag;
  } cases[] = {{0, 0, 391}, {1, 299, 990}, {2, 0, 991}, {3, 5, 1296}, {4, 454, 2045}};
  for (const Case& c : cases) {
    kmvoraSetUnchikuFlag(c.type, c.number);
    EXPECT_EQ(kmvoraGetEventFlag(c.flag), 1) << c.flag;
    EXPECT_EQ(kmvoraGetUnchikuFlag(c.type, c.number), 1);
    kmvoraClearUnchikuFlag(c.type, c.number);
    EXPECT_EQ(kmvoraGetEventFlag(c.flag), 0);
  }
  // Any other type reads as type 0 and changes nothing.
  kmvoraSetEventFlag(396);
  EXPECT_EQ(kmvoraGetUnchikuFlag(7, 5), 1);
  EXPECT_EQ(kmvoraGetUnchikuFlag(-1, 5), 1);
  kmvoraClearEventFlag(396);
  kmvoraSetUnchikuFlag(7, 5);
  kmvoraSetUnchikuFlagValue(-1, 5, 1);
  EXPECT_EQ(kmvoraGetEventFlag(396), 0);
}

// The cell getter answers 1 even straight after a clear or a reset, so a caller cannot use it to
// tell whether a cell was cleared.
TEST_F(EventFlag, CrosswordCellFlagsHoldNothing) {
  kmvoraClearCrosswordFlag(3);
  EXPECT_EQ(kmvoraGetCrosswordFlag(3), 1);
  kmvoraResetCrosswordFlags();
  EXPECT_EQ(kmvoraGetCrosswordFlag(200), 1);
}

// The rows share one counter, so their order matters. 1500 arrives while 5 is stored and reads
// back as 999, which shows that a too large value is cut to the limit and not dropped. -1 arrives
// while 999 is stored and leaves 999 to read.
TEST_F(EventFlag, QuestionCounterStaysWithinItsRange) {
  struct Case {
    int32_t set, want;
  } cases[] = {{5, 5}, {1500, 999}, {-1, 999}, {0, 0}, {999, 999}};
  for (const Case& c : cases) {
    kmvoraSetQuestionCount(c.set);
    EXPECT_EQ(kmvoraGetQuestionCount(), c.want) << c.set;
  }
  kmvoraIncQuestionCount();
  EXPECT_EQ(kmvoraGetQuestionCount(), 999);
  kmvoraSetQuestionCount(998);
  kmvoraIncQuestionCount();
  // The counter has no field of its own: it is the 16-bit event value 7, so writing that value
  // directly changes the count.
  EXPECT_EQ(kmvoraGetEventFlag16(7), 999);
}

// One value is set at each end of the day flags and in the last 16-bit day value, then one in each
// of several other fields. Only the day values may read 0 after the clear. The negative numbers
// also check that the 16-bit values keep their sign.
TEST_F(EventFlag, DayClearKeepsEverythingElse) {
  kmvoraSetDayFlag(0);
  kmvoraSetDayFlagValue(15, 3);
  kmvoraSetDayFlag16(71, -7);
  kmvoraSetEventFlag16(15, -2);
  kmvoraSetEventFlag(2125);
  kmvoraSetPawnshopFlag(288);
  kmvoraSetTalkCount(47, 9);
  kmvoraClearDayFlags();
  EXPECT_EQ(kmvoraGetDayFlag(0), 0);
  EXPECT_EQ(kmvoraGetDayFlag(15), 0);
  EXPECT_EQ(kmvoraGetDayFlag16(71), 0);
  EXPECT_EQ(kmvoraGetEventFlag16(15), -2);
  EXPECT_EQ(kmvoraGetEventFlag(2125), 1);
  EXPECT_EQ(kmvoraGetPawnshopFlag(288), 1);
  EXPECT_EQ(kmvoraGetTalkCount(47), 9);
}

// The sum runs over the talk counters of both end slots, 3 + 4 = 7, and leaves out the talk flag
// of 2, which is stored apart from them.
TEST_F(EventFlag, TalkCountersAndDates) {
  kmvoraSetTalkCount(0, 3);
  kmvoraSetTalkCount(47, 4);
  kmvoraSetTalkFlag(1, 2);
  EXPECT_EQ(kmvoraGetTalkCountSum(), 7);
  EXPECT_EQ(kmvoraGetTalkFlag(1), 2);
  const wemGameTime t = {2005, 6, 15, 12, 34, 56, 3, 3};
  kmvoraSetTalkDate(5, &t);
  const int32_t* d = kmvoraGetTalkDate(5);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d[0], 2005);
  EXPECT_EQ(d[5], 56);
  // A date keeps six numbers, year to second. The seventh member of t is 3, so a 0 here shows that
  // copying stops after the seconds.
  EXPECT_EQ(d[6], 0);
  kmvoraSetNPCLayoutTime(&t);
  EXPECT_EQ(kmvoraGetNPCLayoutTime()[4], 34);
  kmvoraClearNPCLayoutTime();
  EXPECT_EQ(kmvoraGetNPCLayoutTime()[0], 0);
}

// Most of these indices are one step outside their range, where an unchecked write could land in a
// neighbouring field. The getters answer 0 or null for such an index, and the scan of the whole
// record at the end catches a stray write wherever it fell inside.
TEST_F(EventFlag, IndicesOutsideTheRecordAreIgnored) {
  kmvoraSetEventFlag(-1);
  kmvoraSetEventFlag(2126);
  kmvoraSetEventFlag16(16, 5);
  kmvoraSetDayFlag(-1);
  kmvoraSetDayFlag16(72, 1);
  kmvoraSetPawnshopFlag(290);
  kmvoraSetTalkCount(48, 1);
  kmvoraSetTalkDate(-1, kmwemGetGameTime());
  EXPECT_EQ(kmvoraGetEventFlag(2126), 0);
  EXPECT_EQ(kmvoraGetEventFlag16(-1), 0);
  EXPECT_EQ(kmvoraGetTalkDate(48), nullptr);
  int32_t size = 0;
  const unsigned char* rec = (const unsigned char*)kmvoraGetEventFlagData(&size);
  for (int32_t i = 0; i < size; i++) ASSERT_EQ(rec[i], 0) << "byte " << i;
}

// The check moves column 3 of a reached milestone from 0 to 1 and leaves 1, 2 and 3 alone, so
// running it again never takes a later state back.
TEST_F(EventFlag, MileageStatesAreSetOnceAndOnlyFromOpen) {
  for (int32_t i = 0; i < 40; i++) kmvoraSetSkulFlag(i);  // milestone 1: 40 nicknames
  struct Case {
    int8_t before, after;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    kmvoraSetEventMileageFlag(1, 3, c.before);
    kmvoraCheckEventMileage();
    EXPECT_EQ(kmvoraGetEventMileageFlag(1, 3), c.after);
  }
  kmvoraSetEventMileageFlag(1, 3, 0);
  // This leaves 39 nicknames, one short of the 40 needed, so the open state must stay 0.
  kmvoraClearSkulFlag(39);
  kmvoraCheckEventMileage();
  EXPECT_EQ(kmvoraGetEventMileageFlag(1, 3), 0);
  EXPECT_EQ(kmvoraGetEventMileageFlag(0, 3), 0);
}

// Each condition is tried just below its threshold and then exactly on it, for example level 14
// and then 15.
TEST_F(EventFlag, MileageConditions) {
  struct Case {
    int32_t milestone;
    void (*reach)(bool enough);
  } cases[] = {
      {4, [](bool enough) { kmbixSetSagashiLEVEL(enough ? 15 : 14); }},
      {6, [](bool enough) { kmbixSetRockCount(enough ? 200 : 199); }},
      // 30 furniture kinds (categories 12-19) through the pawnshop; a flag of 2 does not count
      {5,
       [](bool enough) {
         // Ids 138 to 166 make 29 kinds. Id 167 is the thirtieth only when its flag is 1.
         for (int32_t id = 138; id < 167; id++) kmvoraSetPawnshopFlag(id);
         kmvoraSetPawnshopFlagValue(167, enough ? 1 : 2);
         kmvoraSetPawnshopFlag(0);  // an acorn: not furniture
       }},
      // 40 clothing kinds (categories 8-10); hair styles do not count
      {7,
       [](bool enough) {
         // Ids 46 to 84 make 39 kinds. Id 85 completes the 40, while 113 is a hair style and
         // leaves the count at 39.
         for (int32_t id = 46; id < 85; id++) kmvoraSetPawnshopFlag(id);
         kmvoraSetPawnshopFlag(enough ? 85 : 113);
       }},
  };
  for (const Case& c : cases) {
    for (bool enough : {false, true}) {
      // Pawnshop flags add up from run to run, so without this clear a later case would start with
      // kinds already counted.
      kmvoraClearEventFlagData();
      c.reach(enough);
      kmvoraCheckEventMileage();
      EXPECT_EQ(kmvoraGetEventMileageFlag(c.milestone, 3), enough ? 1 : 0) << "milestone " << c.milestone;
    }
  }
  // SetUp has no call that resets these two values, so they are put back here for the tests that
  // follow.
  kmbixSetSagashiLEVEL(0);
  kmbixSetRockCount(0);
}

// Milestones run from 0 to 7 and columns from 0 to 4, and each is checked by itself. A refused
// read answers -1, which differs from the states 0 to 3. The last cell, (7, 4), must still be
// accepted.
TEST_F(EventFlag, MileageNumbersFromOutsideAreRefused) {
  struct Case {
    int32_t milestone, column;
  } cases[] = {{8, 0}, {-1, 0}, {0, 5}, {0, -1}, {100000, 3}};
  for (const Case& c : cases) {
    kmvoraSetEventMileageFlag(c.milestone, c.column, 1);
    EXPECT_EQ(kmvoraGetEventMileageFlag(c.milestone, c.column), -1);
  }
  kmvoraSetEventMileageFlag(7, 4, 2);
  EXPECT_EQ(kmvoraGetEventMileageFlag(7, 4), 2);
  EXPECT_EQ(kmvoraGetNPCLayoutTime()[0], 0);  // the field after the mileage table is untouched
}

TEST_F(EventFlag, SaveBlockRoundTrip) {
  int32_t size = 0;
  void* rec = kmvoraGetEventFlagData(&size);
  ASSERT_EQ(size, 4220);
  kmvoraSetEventFlag(1);
  kmvoraSetEventFlag16(6, -1);
  kmvoraSetIslandFruit(5);
  kmvoraSetPentagonWinNum(12);
  kmvoraSetEventMileageFlag(2, 3, 2);
  EXPECT_EQ(ReadI32(rec, 4144), 5);  // the island fruit lies where the block keeps it
  // rec points at the live record, so the copy has to be taken before the clear below wipes it.
  UnalignedBlock saved(rec, size);
  kmvoraClearEventFlagData();
  kmvoraSetEventFlagData(saved.data(), size);
  EXPECT_EQ(kmvoraGetEventFlag(1), 1);
  EXPECT_EQ(kmvoraGetEventFlag16(6), -1);
  EXPECT_EQ(kmvoraGetIslandFruit(), 5);
  EXPECT_EQ(kmvoraGetPentagonWinNum(), 12);
  EXPECT_EQ(kmvoraGetEventMileageFlag(2, 3), 2);
}

TEST_F(EventFlag, ShortSaveBlockIsReadOnlyAsFarAsItGoes) {
  int32_t size = 0;
  kmvoraGetEventFlagData(&size);
  // The block starts one byte into the vector and its 100 bytes end exactly at the vector's end,
  // so it is unaligned and any further read would leave the buffer.
  std::vector<unsigned char> shortBlock(101, 1);  // a block cut short: no byte past it is read
  // The fruit lies at byte 4144, far past the 100 bytes supplied. Setting it first shows that
  // loading zeroes the rest of the record and does not keep old values.
  kmvoraSetIslandFruit(3);
  kmvoraSetEventFlagData(shortBlock.data() + 1, 100);
  EXPECT_EQ(kmvoraGetEventFlag(99), 1);
  EXPECT_EQ(kmvoraGetEventFlag(100), 0);
  EXPECT_EQ(kmvoraGetIslandFruit(), 0);  // zero past the stored bytes
}

}  // namespace
