// The resident manager's daily layout: the once-a-day rule, presence by weekday and hour, the item
// passes, the bounded draws, the save block "voranpc" and the checks of its records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/kmGame.h"
#include "game/script/voraNPC.h"
#include "game/script/voraNPCInternal.h"
#include "game/state/qujGrid.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraSaveBlock.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"

namespace {

// 2006-07-10 was a Monday.
void SetTime(int32_t day, int32_t hour, int32_t week) {
  wemGameTime* t = kmwemGetGameTime();
  *t = wemGameTime{2006, 7, day, hour, 0, 0, week, 0};
}

int32_t CountKinds(int32_t first, int32_t last) {
  int32_t n = 0;
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) {
    const voraNPCInitData* r = voraNPCGetRecord(i);
    if (r->chrID == 0) break;
    if (r->chrID >= first && r->chrID <= last) n++;
  }
  return n;
}

class NpcLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    kmInstallGame();
    srand(26);
    kmvoraClearNPCLayoutTime();
    kmvoraSetDebugMode(0);
    for (int32_t f = 0; f < 8; f++) kmvoraSetFruitFlagValue(f, f == 3);
    voraNPC.acorn_num = 15;
    voraNPC.exp_num = 15;
    saved_ = voraNPCGetTuning();
    SetTime(10, 12, 1);
  }
  void TearDown() override {
    voraNPCGetTuning() = saved_;
    kmvoraSetDebugMode(0);
  }
  voraNPCTuning saved_{};
};

TEST_F(NpcLayout, TheDailyRuleRunsOnlyOnANewDate) {
  kmvoraInitNPCDayStart();
  const int32_t* last = kmvoraGetNPCLayoutTime();
  EXPECT_EQ(last[0], 2006);
  EXPECT_EQ(last[2], 10);
  ASSERT_GT(voraNPC.iChrCnt, 0);
  EXPECT_EQ(voraNPCGetRecord(0)->chrID, 279);  // the table's first row, copied as it stands

  // Later the same day nothing is laid out again: a taken item stays taken.
  voraNPCGetRecord(0)->map = VORA_NPC_NO_MAP;
  SetTime(10, 23, 1);
  kmvoraInitNPCDayStart();
  EXPECT_EQ(voraNPCGetRecord(0)->map, VORA_NPC_NO_MAP);

  // The next day lays out afresh.
  SetTime(11, 8, 2);
  kmvoraInitNPCDayStart();
  EXPECT_EQ(voraNPCGetRecord(0)->map, 5);
  EXPECT_EQ(kmvoraGetNPCLayoutTime()[2], 11);
}

TEST_F(NpcLayout, PresenceByWeekdayAndHour) {
  struct Case {
    int32_t kind, map, day, week, hour, debug, present, home = 0;  // home: the record's map, else `map`
  } cases[] = {
      {277, 22, 10, 1, 12, 0, 1},                                  // Monday
      {277, 22, 11, 2, 12, 0, 0},                                  // Tuesday
      {277, 22, 12, 3, 12, 0, 1},                                  // Wednesday
      {277, 22, 13, 4, 12, 0, 0},                                  // Thursday
      {277, 22, 16, 0, 12, 0, 1},                                  // Sunday
      {276, 22, 11, 2, 12, 0, 1},                                  // Tuesday, Thursday, Saturday
      {276, 22, 16, 0, 12, 0, 0},     {288, 22, 11, 2, 12, 0, 0},  // all but Tuesday
      {262, 22, 10, 1, 12, 0, 0},                                  // only at night
      {262, 22, 10, 1, 5, 0, 1},      {262, 22, 10, 1, 18, 0, 1}, {262, 22, 10, 1, 17, 0, 0},
      {319, 22, 10, 1, 6, 0, 1},                                                              // only in the morning
      {321, 22, 10, 1, 11, 0, 1},     {320, 22, 10, 1, 12, 0, 0}, {259, 22, 13, 4, 3, 0, 1},  // every day, every hour
      {277, 3, 11, 2, 12, 0, 1},                                   // maps 3 and 5 take every kind
      {262, 5, 10, 1, 12, 0, 1},      {277, 22, 11, 2, 12, 1, 1},  // the debug switch allows all
      {259, 21, 10, 1, 12, 0, 0, 22},                              // another map
  };
  for (const Case& c : cases) {
    SetTime(c.day, c.hour, c.week);
    kmvoraSetDebugMode(c.debug);
    voraNPCInitData r{};
    r.chrID = (int16_t)c.kind;
    r.map = (uint8_t)(c.home ? c.home : c.map);
    EXPECT_EQ(voraNPCIsPresent(&r, c.map), c.present)
        << "kind " << c.kind << " map " << c.map << " weekday " << c.week << " hour " << c.hour;
  }
}

TEST_F(NpcLayout, ItemPassesStopAtTheirNumber) {
  voraNPCTuning& t = voraNPCGetTuning();
  for (int32_t l = 0; l < 5; l++)
    for (int32_t k = 0; k < 3; k++) t.acornShare[l][k] = t.expShare[l][k] = 80;  // 240 % in all
  voraNPC.acorn_num = 15;
  voraNPC.exp_num = 7;
  kmvoraInitNPCDayStart();
  EXPECT_EQ(CountKinds(438, 440), 15);
  EXPECT_EQ(CountKinds(482, 484), 7);
  // the first pass takes 80 % (12), the second what is left (3), the third none
  EXPECT_EQ(CountKinds(438, 438), 12);
  EXPECT_EQ(CountKinds(439, 439), 3);
  EXPECT_EQ(CountKinds(440, 440), 0);
  // every record of a random map has its cell chosen at map entry
  for (int32_t i = 0; i < voraNPC.iChrCnt; i++) {
    const voraNPCInitData* r = voraNPCGetRecord(i);
    if (r->chrID < 438 || r->chrID > 440) continue;
    EXPECT_EQ(r->x, VORA_NPC_NO_CELL);
    EXPECT_TRUE(kmvoraIsMapClass4(r->map)) << r->map;
  }
}

TEST_F(NpcLayout, FruitOnlyOfKindsThatGrowAndNoneWithoutFruit) {
  kmvoraInitNPCDayStart();
  const int32_t fruit = CountKinds(441, 448);
  EXPECT_EQ(fruit, CountKinds(444, 444));  // fruit kind 3 is the island's only one

  for (int32_t f = 0; f < 8; f++) kmvoraSetFruitFlagValue(f, 0);
  for (int32_t l = 0; l < 5; l++) voraNPCGetTuning().fruitCount[l] = 20;
  SetTime(11, 12, 2);
  kmvoraInitNPCDayStart();  // ends, with no fruit
  EXPECT_EQ(CountKinds(441, 448), 0);
  EXPECT_GT(CountKinds(263, 265), 0);  // the rest of the day's layout is there
}

int32_t NoMap(int32_t) { return 0; }
int32_t OnlyMap57(int32_t map) { return map == 57; }

TEST_F(NpcLayout, RandomMapDrawsAreBounded) {
  EXPECT_EQ(voraNPCRandomMap(NoMap), -1);
  for (int32_t i = 0; i < 20; i++) EXPECT_EQ(voraNPCRandomMap(OnlyMap57), 57);
}

TEST_F(NpcLayout, TheLayoutStopsAt352Records) {
  voraNPC.acorn_num = 1000;
  voraNPC.exp_num = 1000;
  kmvoraInitNPCDayStart();
  EXPECT_EQ(voraNPC.iChrCnt, VORA_NPC_RECORDS);
  for (int32_t i = 0; i < VORA_NPC_RECORDS; i++) EXPECT_NE(voraNPCGetRecord(i)->chrID, 0) << i;
}

TEST_F(NpcLayout, SaveBlockIs7040BytesAndRoundTrips) {
  kmvoraInitNPCDayStart();
  int32_t size = 0;
  const uint8_t* block = (const uint8_t*)kmvoraGetNPCData(&size);
  ASSERT_EQ(size, 7040);
  std::vector<uint8_t> saved(block, block + size);
  // record 1 at its byte offsets: kind, map, cell, heading, script
  const voraNPCInitData* r1 = voraNPCGetRecord(1);
  EXPECT_EQ(saved[20] | saved[21] << 8, r1->chrID);
  EXPECT_EQ(saved[27], r1->map);
  EXPECT_EQ(saved[36], r1->script);

  std::memset(voraGetNPCInitData(), 0, 7040);
  kmvoraSetNPCData(saved.data(), size);
  EXPECT_EQ(std::memcmp(voraGetNPCInitData(), saved.data(), 7040), 0);
}

TEST_F(NpcLayout, DamagedRecordsAreRefused) {
  voraNPCInitData good{};
  good.chrID = 259;
  good.map = 22;
  good.x = 11;
  good.y = 13;
  good.script = 6;
  EXPECT_EQ(voraNPCIsValidRecord(&good), 1);
  voraNPCInitData r = good;
  r.x = r.y = VORA_NPC_NO_CELL;
  EXPECT_EQ(voraNPCIsValidRecord(&r), 1);
  r = good;
  r.map = VORA_NPC_NO_MAP;
  EXPECT_EQ(voraNPCIsValidRecord(&r), 1);  // a removed record is still a record

  struct Damage {
    const char* what;
    void (*apply)(voraNPCInitData&);
  } damages[] = {
      {"script 111", [](voraNPCInitData& d) { d.script = 111; }},
      {"script 255", [](voraNPCInitData& d) { d.script = 255; }},
      {"kind 1708", [](voraNPCInitData& d) { d.chrID = 1708; }},
      {"kind -5", [](voraNPCInitData& d) { d.chrID = -5; }},
      {"map 104", [](voraNPCInitData& d) { d.map = 104; }},
      {"cell x 40", [](voraNPCInitData& d) { d.x = 40; }},
      {"cell 255 13", [](voraNPCInitData& d) { d.x = 255; }},
  };
  for (const Damage& d : damages) {
    r = good;
    d.apply(r);
    EXPECT_EQ(voraNPCIsValidRecord(&r), 0) << d.what;
  }
}

TEST_F(NpcLayout, TodaysSkeletonMapsSurviveARestartAndASameDayLoad) {
  kmvoraInitNPCDayStart();
  const int32_t maps[3] = {kmvoraGetSkulMap(0), kmvoraGetSkulMap(1), kmvoraGetSkulMap(2)};
  for (int32_t m : maps) EXPECT_NE(m, 0);
  int32_t size = 0;
  const uint8_t* block = (const uint8_t*)kmvoraGetNPCData(&size);
  std::vector<uint8_t> saved(block, block + size);

  // A new start of the program, and the game of the same day loaded: the daily rule does not run.
  voraNPC = voraNPCControl{};
  std::memset(voraGetNPCInitData(), 0, 7040);
  kmvoraSetNPCData(saved.data(), size);
  kmvoraInitNPCDayStart();
  voraNPCRebuildSkulMaps();  // what every map entry does
  for (int32_t s = 0; s < 3; s++) EXPECT_EQ(kmvoraGetSkulMap(s), maps[s]) << s;
}

TEST_F(NpcLayout, TheFreeCellSearchGivesUpAfter50Tries) {
  kmqujGridClearAll();
  for (int32_t x = 0; x < 40; x++)
    for (int32_t z = 0; z < 26; z++) kmqujGridSetPutStat(22, x, z, 0);  // nowhere to put anything
  srand(7);
  std::vector<int32_t> draws;
  for (int32_t i = 0; i < 101; i++) draws.push_back(rand());
  srand(7);
  int32_t x = -1, y = -1;
  EXPECT_EQ(voraNPCFindFreeCell(22, 438, &x, &y), 0);
  EXPECT_EQ(rand(), draws[100]);  // two draws a try, fifty tries

  kmqujGridSetPutStat(22, 5, 6, 1);
  kmqujGridSetPutStat(22, 6, 6, 1);
  int32_t found = 0;
  for (int32_t i = 0; i < 200 && !found; i++) found = voraNPCFindFreeCell(22, 438, &x, &y);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(kmqujGridGetModel(22, x, y), 438);  // the chosen cell is taken
}

}  // namespace
