// The player record: limits, the level-up rule, the faint, money with its bookkeeping, lucky items,
// fortune, angels and the save block.
#include <gtest/gtest.h>

#include <string>

#include "StateTestUtil.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGame.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformLog.h"

namespace {

// The play record's bytes, read through its save block.
int32_t PlayData(int32_t offset) {
  // The getter needs a place for the block's size even though it is not used here. The pointer is
  // fetched anew for each read, so the value comes from the record as it stands at that moment.
  int32_t size = 0;
  return ReadI32(kmwemGetSavePlayData(&size), offset);
}
// The word at 19364 picks today's entry in the per-day arrays that the three readers below use. An
// index of 2, for instance, puts today's first event at 9704 + 8 = 9712. ClearPlayData zeroes this
// word too, which points the readers at the first entry.
int32_t TodayIndex() { return PlayData(19364); }
// A day has two event slots in separate arrays 4800 bytes apart, which is room for 1200 four-byte
// entries. A slot argument other than 1 reads the second array.
int32_t TodayEvent(int32_t slot) { return PlayData((slot == 1 ? 9704 : 14504) + 4 * TodayIndex()); }
int32_t TodayIncome() { return PlayData(41076 + 4 * TodayIndex()); }
int32_t TodaySpending() { return PlayData(45876 + 4 * TodayIndex()); }

// Wipes the record in place through the pointer the getter returns. The getter has to run first
// because it also supplies the number of bytes to clear.
void ClearPlayData() {
  int32_t size = 0;
  void* record = kmwemGetSavePlayData(&size);
  std::memset(record, 0, size);
}

// The state modules keep their data between tests, so the fixture puts the player, the items, the
// event flags and the play record back to a known start.
class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    kmwemResetPlayerData();
    kmwemClearPlayerItems();
    kmvoraClearEventFlagData();
    // This follows the resets, so anything written to the record before this point is gone when
    // the test body starts.
    ClearPlayData();
    // NoBookkeepingWhileTheFlagIsOff turns this flag off, and the money and diary checks of the
    // other tests need it on.
    kmwemSetDiaryMoneyFlag(1);
  }
};

// In the slots and in the lucky colour, -1 stands for nothing chosen, because 0 is a valid colour
// and a valid angel index.
TEST_F(Player, NewGameValues) {
  EXPECT_EQ(kmwemGetPlayerLevel(), 1);
  EXPECT_EQ(kmwemGetPlayerHP(), 15);
  EXPECT_EQ(kmwemGetPlayerMaxHP(), 15);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
  EXPECT_EQ(kmwemGetPlayerLuckyColor(), -1);
  EXPECT_EQ(kmwemGetPlayerAngel(), -1);
  for (int32_t s = 0; s < 5; s++) EXPECT_EQ(kmwemGetPlayerEquipItem(s), -1);
  for (int32_t s = 0; s < 8; s++) EXPECT_EQ(kmwemGetPlayerFurnitureItem(s), -1);
}

// The limits count characters without the terminating NUL. The overlong text is made of another
// letter, so even a partly copied one would show up in the comparison with the text that fitted.
TEST_F(Player, TextsRefuseOverlongWithoutCopying) {
  struct Case {
    int32_t (*set)(const char*);
    char* (*get)();
    size_t max;
  } cases[] = {{kmwemSetPlayerName, kmwemGetPlayerName, 19},
               {kmwemSetPlayerNickName, kmwemGetPlayerNickName, 13},
               {kmwemSetPlayerAdana, kmwemGetPlayerAdana, 19}};
  for (const Case& c : cases) {
    const std::string fits(c.max, 'a'), over(c.max + 1, 'b');
    EXPECT_EQ(c.set(fits.c_str()), 1);
    EXPECT_EQ(c.set(over.c_str()), 0);
    EXPECT_EQ(std::string(c.get()), fits);
  }
  // The adana setter ran after the nickname setter, so this also shows that it did not put another
  // event in the slot.
  EXPECT_EQ(TodayEvent(1), 111);  // a new nickname is noted in the diary
}

// The largest valid value is stored first, so the last check proves that both refused calls left
// it in place.
TEST_F(Player, IdentitySettersRefuseValuesOutsideTheirRange) {
  struct Case {
    int32_t (*set)(int32_t);
    int32_t (*get)();
    int32_t max;
  } cases[] = {{kmwemSetPlayerSex, kmwemGetPlayerSex, 1},
               {kmwemSetPlayerBlood, kmwemGetPlayerBlood, 3},
               {kmwemSetPlayerZodiac, kmwemGetPlayerZodiac, 11},
               {kmwemSetPlayerHoroscope, kmwemGetPlayerHoroscope, 11},
               {kmwemSetPlayerMapID, kmwemGetPlayerMapID, 103}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(c.max), 1);
    EXPECT_EQ(c.set(c.max + 1), 0);
    EXPECT_EQ(c.set(-1), 0);  // these values index tables: negative ones are refused too
    EXPECT_EQ(c.get(), c.max);
  }
  // The lucky colour is tested apart from the table because its range starts at -1, for no colour,
  // and ends at 9.
  EXPECT_EQ(kmwemSetPlayerLuckyColor(10), 0);
  EXPECT_EQ(kmwemSetPlayerLuckyColor(-1), 1);
}

// The caller passes six numbers and entry 6 of the result is worked out from the date, counting
// from Sunday as 0.
TEST_F(Player, BirthdayGetsItsDayOfWeek) {
  const int32_t birthday[6] = {1980, 10, 24, 12, 0, 0};
  kmwemSetPlayerBirthday(birthday);
  EXPECT_EQ(kmwemGetPlayerBirthday()[0], 1980);
  EXPECT_EQ(kmwemGetPlayerBirthday()[6], 5);  // a Friday
}

// A single gain has to pass through the levels in between and not jump to the last one. From level
// 1 to level 50 that makes 49 log lines, and 5610 is the exact amount needed, as 5609 stops at
// level 49 in LevelUpRule.
TEST_F(Player, ExperienceToLevelFiftyInOneCall) {
  PlatformSetLogEnabled(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(kmwemIncPlayerExp(5610), 5610);
  const std::string log = testing::internal::GetCapturedStderr();
  PlatformSetLogEnabled(false);
  int lines = 0;
  // The search result overwrites the position, and the step of one moves past the start of that
  // match. Without the step the same line would be found forever.
  for (size_t at = 0; (at = log.find("!!!!!LevelUP!!!!!:", at)) != std::string::npos; at++) lines++;
  EXPECT_EQ(lines, 49);
  EXPECT_NE(log.find("!!!!!LevelUP!!!!!:50\n"), std::string::npos);
  EXPECT_EQ(kmwemGetPlayerLevel(), 50);
  EXPECT_EQ(kmwemGetPlayerMaxHP(), 999);
  EXPECT_EQ(kmwemGetPlayerHP(), 999);
  EXPECT_EQ(TodayEvent(1), 26);  // each level event of the day replaces the previous one
  EXPECT_EQ(TodayEvent(2), 0);
  // Level 50 is the top. Experience still grows after it, here from 5610 up to its own cap of
  // 999999, but the level stays.
  EXPECT_EQ(kmwemCanLevelUp(51), 0);
  EXPECT_EQ(kmwemIncPlayerExp(999999), 999999);
  EXPECT_EQ(kmwemGetPlayerLevel(), 50);
}

// The pairs sit on both sides of a threshold: 19 keeps level 1 and 20 gives level 2, 79 keeps
// level 4 and 80 gives level 5. Level 30 holds at 1110 as well as at 1259.
TEST_F(Player, LevelUpRule) {
  struct Case {
    int32_t exp, level;
  } cases[] = {{19, 1}, {20, 2}, {79, 4}, {80, 5}, {1110, 30}, {1259, 30}, {5609, 49}};
  for (const Case& c : cases) {
    // Starting over at level 1 makes the result depend on this case's experience alone and not on
    // the levels gained in the case before.
    kmwemResetPlayerData();
    kmwemSetPlayerExp(c.exp);
    EXPECT_EQ(kmwemGetPlayerLevel(), c.level) << c.exp;
  }
  EXPECT_EQ(kmwemCanLevelUp(0), 0);
  // The last case left level 49 with 5609 experience, one short of what level 50 takes.
  EXPECT_EQ(kmwemLevelUpPlayer(50), 0);
  EXPECT_EQ(kmwemSetPlayerExp(2000000), 999999);
}

// HP is held between 0 and the current maximum, which is 15 for a new player. Play counter 2
// counts the faints, whichever of the three calls brought HP to 0.
TEST_F(Player, HpClampsAndFaintsAtZero) {
  EXPECT_EQ(kmwemSetPlayerHP(100), 15);
  EXPECT_EQ(kmwemIncPlayerHP(-20), 0);
  EXPECT_EQ(kmwemGetPlayCounter(2), 1);
  kmwemSetPlayerHP(15);
  EXPECT_EQ(kmwemDecPlayerHP(16), 0);
  EXPECT_EQ(kmwemGetPlayCounter(2), 2);
  EXPECT_EQ(kmwemSetPlayerMaxHP(1500), 999);
  // Every call that leaves HP at 0 counts, also when it was 0 already; the 10th faint is noted.
  for (int i = 0; i < 8; i++) kmwemSetPlayerHP(0);
  // One faint came from the increase by -20, one from the decrease by 16 and eight from the loop.
  EXPECT_EQ(kmwemGetPlayCounter(2), 10);
  EXPECT_EQ(TodayEvent(1), 27);
}

TEST_F(Player, MoneyCapAndBookkeeping) {
  EXPECT_EQ(kmwemSetPlayerMoney(100000000), 99999999);
  EXPECT_EQ(TodayIncome(), 100000000 - 1000);  // the full difference asked for, not the one stored
  // Going down to 0 and up again books a second income of 100000000. Together with the 99999000
  // already booked, the plain sum would be 199999000.
  kmwemSetPlayerMoney(0);
  kmwemSetPlayerMoney(100000000);
  EXPECT_EQ(TodayIncome(), 99999999);  // the day's total is capped
  EXPECT_EQ(TodayEvent(1), 35);
  ClearPlayData();

  // The balance is set before the record is wiped, since the drop from 99999999 to 1000 is a
  // change of money that would be booked as well.
  kmwemSetPlayerMoney(1000);
  ClearPlayData();
  kmwemIncPlayerMoney(300);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1300);
  EXPECT_EQ(TodayIncome(), 300);
  EXPECT_EQ(PlayData(41056), 300);  // income record
  // The wiped record holds 0, so an income of 300 is already a new best and brings the record
  // event.
  EXPECT_EQ(TodayEvent(1), 35);
}

// Both ways of paying 500 must book the same spending and raise the record. They differ in the
// diary: a negative increase notes event 34, while the decrease notes nothing.
TEST_F(Player, SpendingRecordEventOnlyThroughSetAndInc) {
  struct Case {
    bool viaDec;
    int32_t event;
  } cases[] = {{false, 34}, {true, 0}};
  for (const Case& c : cases) {
    // On the second pass this lifts the balance from 500 back to 1000, which is booked as income,
    // so the record is cleared after it.
    kmwemSetPlayerMoney(1000);
    ClearPlayData();
    int32_t size = 0;
    // One below the 500 about to be spent, so that the payment just beats the record.
    int32_t record = 499;  // the spending record
    std::memcpy((unsigned char*)kmwemGetSavePlayData(&size) + 41060, &record, 4);
    if (c.viaDec)
      kmwemDecPlayerMoney(500);
    else
      kmwemIncPlayerMoney(-500);
    EXPECT_EQ(kmwemGetPlayerMoney(), 500);
    EXPECT_EQ(TodaySpending(), 500);
    EXPECT_EQ(PlayData(41060), 500);  // the record is updated either way
    EXPECT_EQ(TodayEvent(1), c.event) << (c.viaDec ? "dec" : "inc");
  }
}

// The extreme arguments catch 32-bit arithmetic. 1000 + INT32_MAX is 2147484647, which no longer
// fits, and taking away -INT32_MAX gives the same sum. INT32_MIN cannot be negated within 32 bits.
// The result has to be the nearest limit, 0 or 99999999, both as return value and as stored
// balance.
TEST_F(Player, MoneyFromOutsideNeverGoesNegative) {
  struct Case {
    int32_t (*op)(int32_t);
    int32_t arg, want;
  } cases[] = {{kmwemSetPlayerMoney, -5000, 0},
               {kmwemIncPlayerMoney, -5000, 0},
               {kmwemIncPlayerMoney, INT32_MIN, 0},
               {kmwemDecPlayerMoney, 5000, 0},
               {kmwemDecPlayerMoney, -INT32_MAX, 99999999},
               {kmwemIncPlayerMoney, INT32_MAX, 99999999}};
  for (const Case& c : cases) {
    kmwemSetPlayerMoney(1000);
    EXPECT_EQ(c.op(c.arg), c.want) << c.arg;
    EXPECT_EQ(kmwemGetPlayerMoney(), c.want);
  }
}

TEST_F(Player, NoBookkeepingWhileTheFlagIsOff) {
  kmwemSetDiaryMoneyFlag(0);
  kmwemIncPlayerMoney(700);
  EXPECT_EQ(TodayIncome(), 0);
  EXPECT_EQ(TodayEvent(1), 0);
}

TEST_F(Player, LuckyItemAddsItsPointsAndIsUsedUp) {
  // Item 38 (a love charm of colour 4): love 35, colour bonus 15.
  ASSERT_EQ(kmwemGetItemDataCategory(38), 6);
  const int32_t colour = kmwemGetItemDataColor(38);
  ASSERT_GE(colour, 0);
  kmwemAddPlayerItemOne(38);
  // The colour must be set before the item is put on, because the bonus is added at that moment
  // and not when the fortune is read.
  kmwemSetPlayerLuckyColor(colour);
  EXPECT_EQ(kmwemSetPlayerEquip(4, 38), 1);
  const int32_t bonus = kmwemGetItemDataColorPoint(38);
  // The colour bonus goes to all the fortunes, also to those where the item's own points are 0.
  // Love gets 35 + 15 = 50.
  for (int32_t k = 0; k < QX_FORTUNE_NUM; k++)
    EXPECT_EQ(kmwemGetPlayerAddFortune(k), bonus + kmwemGetItemDataFortunePoint(38, k)) << k;
  EXPECT_EQ(kmwemCountPlayerItem(38), 0);
  EXPECT_EQ(kmwemGetPlayerEquipItem(4), 38);

  // Another lucky colour: the points alone; not held: nothing removed.
  kmwemSetPlayerAddFortune(1, 0);
  // Picks a colour that surely differs from the item's: 1 if the item has colour 0, otherwise 0.
  kmwemSetPlayerLuckyColor(colour == 0 ? 1 : 0);
  kmwemSetPlayerEquip(4, 38);
  EXPECT_EQ(kmwemGetPlayerAddFortune(1), kmwemGetItemDataFortunePoint(38, 1));
  // Equip slots run from 0 to 4, so 5 is refused.
  EXPECT_EQ(kmwemSetPlayerEquip(5, 38), 0);
  EXPECT_EQ(kmwemSetPlayerEquip(0, 289), 0);
}

TEST_F(Player, FortuneFromBaseAddedAndWorn) {
  kmwemSetPlayerEquip(1, 60);       // an upper outfit of colour 6, bonus 5
  kmwemSetPlayerFurniture(1, 150);  // a floor of colour 0, bonus 5
  kmwemSetPlayerEquip(4, 37);       // a lucky item in use: not counted by the frame's recomputation
  kmwemSetPlayerAddFortune(0, 0);
  // Lucky item 37 already added its points when it was put on. Clearing them leaves the values set
  // below as the only added fortune.
  for (int32_t k = 0; k < QX_FORTUNE_NUM; k++) kmwemSetPlayerAddFortune(k, 0);
  kmwemSetPlayerBaseFortune(0, 90);
  kmwemSetPlayerAddFortune(0, 20);
  kmwemSetPlayerBaseFortune(1, -95);
  kmwemSetPlayerAddFortune(1, -10);
  kmwemSetPlayerLuckyColor(6);
  // The fortunes are computed here from the base, the added part and the colour bonuses, so this
  // call has to follow the setters.
  kmwemMakePlayerFortune();
  EXPECT_EQ(kmwemGetPlayerFortune(0), 100);  // 90 + 20 + 5 clamped
  // -95 - 10 + 5 lands exactly on the lower limit.
  EXPECT_EQ(kmwemGetPlayerFortune(1), -100);
  // Nothing but the outfit's bonus counts here: the floor has another colour and the lucky item is
  // left out.
  EXPECT_EQ(kmwemGetPlayerFortune(2), 5);
  EXPECT_EQ(kmwemGetPlayerFortune(6), -1);
  EXPECT_EQ(kmwemGetPlayerFortune(-1), -1);
  EXPECT_EQ(kmwemGetItemColorBonus(60), 5);
  EXPECT_EQ(kmwemGetItemColorBonus(150), 0);  // not the lucky colour
  EXPECT_EQ(kmwemGetItemColorBonus(61), kmwemGetItemDataColor(61) == 6 ? kmwemGetItemDataColorPoint(61) : 0);
  kmwemSetPlayerLuckyColor(-1);
  EXPECT_EQ(kmwemGetItemColorBonus(60), 0);
}

TEST_F(Player, StepsStampsAndSouls) {
  kmwemSetPlayerStep(999);
  EXPECT_EQ(kmwemIncPlayerStep(), 1000);
  EXPECT_EQ(TodayEvent(1), 43);
  EXPECT_EQ(kmwemIncPlayerStamp(100000), 99999);
  EXPECT_EQ(kmwemDecPlayerStamp(100000), 0);
  // The counter may pass 1000 once: 1000 + 1 gives 1001. The next addition starts again from zero,
  // so 1001 + 1 gives 1.
  struct Case {
    int32_t add, want;
  } souls[] = {{9, 9}, {1, 10}, {990, 1000}, {1, 1001}, {1, 1}};
  for (const Case& c : souls) EXPECT_EQ(kmwemIncPlayerSoul(c.add), c.want);
}

// An angel is passed as an index from 0 to 47 and kept as 88 plus that index, so 0 becomes 88 and
// 47 becomes 135. The first angel brings no event.
TEST_F(Player, AngelsMetAndCounted) {
  EXPECT_EQ(kmwemAddPlayerAngel(0), 1);
  EXPECT_EQ(kmwemGetPlayerAngel(), 88);
  EXPECT_EQ(kmwemAddPlayerAngel(0), 0);  // already the current angel
  EXPECT_EQ(TodayEvent(1), 0);
  EXPECT_EQ(kmwemAddPlayerAngel(46), 1);
  EXPECT_EQ(TodayEvent(1), 121);  // the second angel
  EXPECT_EQ(kmwemAddPlayerAngel(47), 1);
  EXPECT_EQ(kmwemGetPlayerAngel(), 135);
  EXPECT_EQ(kmwemCountPlayerAngel(), 2);  // angel 47 is kept but not counted
  EXPECT_EQ(kmwemAddPlayerAngel(48), 0);
  EXPECT_EQ(kmwemAddPlayerAngel(-1), 0);
}

TEST_F(Player, SaveBlockRoundTrip) {
  int32_t size = 0;
  void* rec = kmwemGetSavePlayerData(&size);
  ASSERT_EQ(size, 368);
  kmwemSetPlayerName("molly");
  kmwemSetPlayerMoney(4321);
  kmwemSetPlayerMapID(17);
  kmwemSetPlayerGridX(12);
  kmwemSetPlayerFurniture(7, 217);
  kmwemIncPlayerSoul(33);
  // The pointer was taken before the setters ran, so it must refer to the live record and not to a
  // copy.
  EXPECT_EQ(ReadI32(rec, 116), 4321);
  EXPECT_EQ(ReadI32(rec, 188), 217);  // furniture slot 7
  // The copy has to be made before the reset, which overwrites the record behind the pointer.
  UnalignedBlock saved(rec, size);
  kmwemResetPlayerData();
  kmwemSetSavePlayerData(saved.data(), size);
  EXPECT_STREQ(kmwemGetPlayerName(), "molly");
  EXPECT_EQ(kmwemGetPlayerMoney(), 4321);
  EXPECT_EQ(kmwemGetPlayerMapID(), 17);
  EXPECT_EQ(kmwemGetPlayerGridX(), 12);
  EXPECT_EQ(kmwemGetPlayerFurnitureItem(7), 217);
  EXPECT_EQ(kmwemGetPlayerSoul(), 33);
  // A balance unlike the saved 4321 shows whether the refused block was loaded after all.
  kmwemSetPlayerMoney(1);
  kmwemSetSavePlayerData(saved.data(), size + 4);  // another size: the record is kept
  EXPECT_EQ(kmwemGetPlayerMoney(), 1);
}

TEST_F(Player, SaveBlockValuesOutOfRangeAreRefused) {
  int32_t size = 0;
  void* record = kmwemGetSavePlayerData(&size);
  UnalignedBlock saved(record, size);
  // Each case damages one four-byte word and gives the range in which it must come back. Equal
  // bounds demand one exact value: money of -7 becomes 0, and an impossible item number becomes
  // -1, the empty slot.
  struct Case {
    int32_t offset, stored, lo, hi;
  } cases[] = {{84, -1, 0, 1},      {88, 4, 0, 3},      {92, -3, 0, 11},  {96, 12, 0, 11},   {100, 0, 1, 50},
               {100, 51, 1, 50},    {116, -7, 0, 0},    {224, 10, -1, 9}, {328, -1, 0, 103}, {328, 104, 0, 103},
               {344, 138, -1, 137}, {120, 300, -1, -1}, {160, -2, -1, -1}};
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one bad word from hiding the effect of the next.
    UnalignedBlock bad = saved;
    std::memcpy(bad.bytes() + c.offset, &c.stored, 4);
    kmwemSetSavePlayerData(bad.data(), size);
    int32_t n = 0;
    const int32_t got = ReadI32(kmwemGetSavePlayerData(&n), c.offset);
    EXPECT_GE(got, c.lo) << "offset " << c.offset;
    EXPECT_LE(got, c.hi) << "offset " << c.offset;
  }
  // The three texts lie one after another and take 20 + 14 + 20 = 54 bytes with their NULs.
  // Loading must end each at its own last byte, or reading the name would run on into the
  // nickname.
  UnalignedBlock noTerminator = saved;
  std::memset(noTerminator.bytes(), 'x', 54);  // name, nickname and adana without their NUL
  kmwemSetSavePlayerData(noTerminator.data(), size);
  EXPECT_EQ(std::strlen(kmwemGetPlayerName()), 19u);
  EXPECT_EQ(std::strlen(kmwemGetPlayerNickName()), 13u);
  EXPECT_EQ(std::strlen(kmwemGetPlayerAdana()), 19u);
}

}  // namespace
