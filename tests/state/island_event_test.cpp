// The island event record: the new island, the day's reset with its hidden items, clamped values and
// the save block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "StateTestUtil.h"
#include "common/StateImportFake.h"
#include "game/state/bixSaveData.h"
#include "game/state/kmStateImport.h"
#include "game/state/wemPlayer.h"

namespace {

// Each test starts from fresh player data and a fixed random seed, so its draws repeat from run to
// run. The island record is not reset here: a test that depends on its starting state calls
// kmbixResetIsland or kmbixDayReset itself.
class IslandEvent : public ::testing::Test {
 protected:
  void SetUp() override {
    kmwemResetPlayerData();
    srand(7);
  }
};

TEST_F(IslandEvent, NewIslandFromTheProfile) {
  // The wanted tree kind is blood * 2 + sex: blood 2 with sex 1 gives 5, and blood 3 with sex 1
  // gives 7, the last of the eight kinds.
  struct Case {
    int32_t blood, sex, tree;
  } cases[] = {{0, 0, 0}, {2, 1, 5}, {3, 1, 7}};
  for (const Case& c : cases) {
    kmwemSetPlayerBlood(c.blood);
    kmwemSetPlayerSex(c.sex);
    kmwemSetPlayerHoroscope(9);
    // The fake's counters start over on each pass, so the 1 and 2 expected below belong to a
    // single kmbixResetIsland.
    ResetStateFake();
    kmbixResetIsland();
    for (int32_t k = 0; k < 8; k++) EXPECT_EQ(kmbixGetTreeKindFlag(k), k == c.tree ? 1 : 0) << k;
    EXPECT_EQ(kmbixGetGuardAngelGeneration(), 1);
    // the first guardian angel is the mini events' to make; the fortune grass is chosen for the new
    // island and again by its day reset
    EXPECT_EQ(StateFake().guardAngels, 1);
    EXPECT_EQ(StateFake().grassDays, 2);
    for (int32_t s = 0; s < 12; s++) EXPECT_EQ(kmbixGetDempaFlag(s), s == 9 ? 1 : 0);
    EXPECT_EQ(kmbixGetUotsuriNUM(), 20);
    EXPECT_EQ(kmbixGetRockCount(), 0);
  }
}

TEST_F(IslandEvent, HiddenItemsOfTheDayAreValidAndDistinct) {
  // The hidden items are drawn at random, so one seed proves little. Each pass seeds anew, and the
  // seed in the message is enough to repeat a failing day.
  for (unsigned seed = 1; seed <= 50; seed++) {
    srand(seed);
    kmbixDayReset();
    std::set<int32_t> maps;
    for (int32_t i = 0; i < 5; i++) {
      const int32_t map = kmbixGetHiddenItemMap(i);
      EXPECT_EQ(kmStateImport().isValidMap(map), 1) << "seed " << seed;
      EXPECT_LT(map, 80);
      maps.insert(map);
      const int32_t kind = kmbixGetHiddenItemKind(i);
      EXPECT_GE(kind, 0);
      EXPECT_LE(kind, 20);
      EXPECT_GT(kmbixGetHiddenItemModel(i), 0);
    }
    // A set drops repeats, so five entries mean that no two items share a map.
    EXPECT_EQ(maps.size(), 5u) << "seed " << seed;
  }
  // Index 5 is one past the last item; the getters answer -1 for it and for negative indices.
  EXPECT_EQ(kmbixGetHiddenItemModel(5), -1);
  EXPECT_EQ(kmbixGetHiddenItemMap(-1), -1);
}

TEST_F(IslandEvent, StarPiecesByMoonAge) {
  // The pieces are listed by colour, 0 to 6. The passes share one record, so the 0 wanted for
  // colour 0 at age 14, after the 3 left by age 0, shows that the day reset overwrites the counts
  // and does not add to them.
  struct Case {
    int32_t age, pieces[7];
  } cases[] = {{29, {5, 3, 4, 0, 0, 0, 2}}, {0, {3, 2, 3, 0, 0, 0, 1}}, {14, {0, 3, 3, 1, 0, 0, 2}}};
  for (const Case& c : cases) {
    kmwemSetMoonAge(c.age);
    kmbixDayReset();
    for (int32_t colour = 0; colour < 7; colour++) EXPECT_EQ(kmbixGetStarPieceNum(colour), c.pieces[colour]) << c.age;
  }
}

TEST_F(IslandEvent, DailyPartOnly) {
  kmbixResetIsland();
  // Spots 3 and 4 both go into the reset empty and differ only in this flag, so the flag alone
  // explains why just one is refilled.
  kmbixSetKingyoFlag(3, 1);
  kmbixSetKingyoCount(3, 0);
  kmbixSetKingyoCount(4, 0);
  kmbixSetButterflyCount(11, 5);
  kmbixSetButterflyCount(12, 5);
  kmbixSetRockState(9, 2);
  kmbixSetRockCount(150);
  kmbixSetMayoiState(5);
  kmbixSetUotsuriNUM(0);
  // Taking one from an empty stock leaves 0, not -1.
  kmbixDecUotsuriNUM();
  EXPECT_EQ(kmbixGetUotsuriNUM(), 0);
  kmbixDayReset();
  EXPECT_EQ(kmbixGetKingyoCount(3), 1);  // open spots get a fish
  EXPECT_EQ(kmbixGetKingyoCount(4), 0);
  EXPECT_EQ(kmbixGetButterflyCount(11), 0);
  EXPECT_EQ(kmbixGetButterflyCount(12), 5);  // only the first twelve areas restart
  EXPECT_EQ(kmbixGetRockState(9), 0);
  // The running count of rocks outlives the day, while the state of the single rock above goes
  // back to 0.
  EXPECT_EQ(kmbixGetRockCount(), 150);
  EXPECT_EQ(kmbixGetMayoiState(), 0);
  EXPECT_EQ(kmbixGetUotsuriNUM(), 20);
}

TEST_F(IslandEvent, AngelValuesAreClamped) {
  struct Case {
    // The maximum is held within 1 to 999999 and the HP within 0 to the current maximum, so the
    // maximum has to be set first. In the first case a maximum of 0 becomes 1, which then cuts an
    // HP of 5 down to 1.
    int32_t maxHp, wantMax, hp, wantHp;
  } cases[] = {{0, 1, 5, 1}, {2000000, 999999, 1000000, 999999}, {50, 50, -3, 0}, {50, 50, 20, 20}};
  for (const Case& c : cases) {
    kmbixSetGuardAngelMaxHP(c.maxHp);
    EXPECT_EQ(kmbixGetGuardAngelMaxHP(), c.wantMax);
    kmbixSetGuardAngelHP(c.hp);
    EXPECT_EQ(kmbixGetGuardAngelHP(), c.wantHp);
  }
  kmbixSetUranaisouUsedFlag(3, 0x100);  // the low byte decides
  EXPECT_EQ(kmbixGetUranaisouUsedFlag(3), 0);
  kmbixSetUranaisouUsedFlag(3, 7);
  EXPECT_EQ(kmbixGetUranaisouUsedFlag(3), 1);
}

TEST_F(IslandEvent, IndicesOutsideTheRecordAreIgnored) {
  kmbixResetIsland();
  int32_t size = 0;
  void* record = kmbixGetSaveData(&size);
  // The whole record is compared with this copy, so a stray write is noticed even when it lands in
  // a neighbouring field.
  UnalignedBlock before(record, size);
  kmbixSetTreeKindFlag(8, 1);
  kmbixSetDempaFlag(-1, 1);
  kmbixSetButterflyCount(125, 1);
  kmbixSetStarPieceNum(7, 9);
  kmbixSetHiddenItemKind(5, 3);
  kmbixSetUranaisouUsedFlag(400, 1);
  EXPECT_EQ(std::memcmp(before.data(), record, size), 0);
  EXPECT_EQ(kmbixGetStarPieceNum(-1), 0);
}

TEST_F(IslandEvent, SaveBlockRoundTripAndChecks) {
  kmbixResetIsland();
  kmbixSetSagashiLEVEL(12);
  kmbixSetStarPieceNum(6, 4);
  int32_t size = 0;
  void* record = kmbixGetSaveData(&size);
  ASSERT_EQ(size, 1312);
  EXPECT_EQ(ReadI32(record, 716), 12);
  UnalignedBlock saved(record, size);
  // The live level is changed after the copy was taken, so the 12 read below can only come from
  // the load.
  kmbixSetSagashiLEVEL(0);
  kmbixSetSaveData(saved.data(), size);
  EXPECT_EQ(kmbixGetSagashiLEVEL(), 12);
  EXPECT_EQ(kmbixGetStarPieceNum(6), 4);

  // Kinds and text numbers that index tables are refused when the file holds them out of range.
  UnalignedBlock bad = saved;
  const int32_t kind = 99, text = -4, map = -9;
  std::memcpy(bad.bytes() + 540, &kind, 4);
  std::memcpy(bad.bytes() + 108, &text, 4);
  std::memcpy(bad.bytes() + 520, &map, 4);
  kmbixSetSaveData(bad.data(), size);
  EXPECT_EQ(kmbixGetHiddenItemKind(0), -1);
  EXPECT_EQ(kmbixGetHiddenItemModel(0), -1);
  EXPECT_EQ(kmbixGetHiddenItemMap(0), -1);
  EXPECT_EQ(kmbixGetUranaisouTextID(0), 0);

  // A short block is read only as far as it goes.
  kmbixSetSaveData(saved.data(), 716);
  EXPECT_EQ(kmbixGetSagashiNextLEVEL(), ReadI32(saved.data(), 712));
  // The level sits at byte 716, just past the end of the short block. The load before this one had
  // set it to 12, so the 0 shows that fields the block doesn't reach are cleared, not left over.
  EXPECT_EQ(kmbixGetSagashiLEVEL(), 0);
}

}  // namespace
