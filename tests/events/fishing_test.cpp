// Fishing on the sample disc's map 68, whose fishing spot (spot 6) stands on the shore at the start
// cell with its line in the sea: the tables of the catch, the weekday bonus and the fortune's cap; the
// grass patch under the day's stock; a line set with the pad and the item window, the wait until the
// day changes, and the catch drawn by the work fortune plus the weekday bonus, pulled up with the pad,
// paid and shown (a golden picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixKingyo.h"
#include "game/events/bixMain.h"
#include "game/field/qujChara.h"
#include "game/field/qujItemObject.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformDisplay.h"

namespace {

constexpr int32_t kMap = 68, kSpot = 6, kStartX = 13, kStartZ = 4;

TEST(FishingTables, CatchBonusCapAndModels) {
  struct Catch {
    int32_t level, draw, out;
  };
  const Catch catches[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {0, 9, 2}, {1, 0, 0},  {1, 1, 1},   {2, 4, 2},
                           {2, 5, 3}, {3, 6, 3}, {3, 7, 4}, {4, 0, 4}, {5, 0, -1}, {0, 10, -1}, {-1, 0, -1}};
  for (const Catch& c : catches) EXPECT_EQ(bixKingyoCatch(c.level, c.draw), c.out) << c.level << " " << c.draw;
  // a bitten line at level 0 comes up empty on two draws of ten
  int empty = 0;
  for (int32_t d = 0; d < 10; d++) empty += bixKingyoCatch(0, d) == 0;
  EXPECT_EQ(empty, 2);

  struct Bonus {
    int32_t spot, weekday, out;
  };
  const Bonus bonuses[] = {{2, 0, 50}, {2, 3, 50}, {2, 6, 50}, {7, 0, 50}, {7, 1, 0}, {7, 6, 0}, {0, 1, 30},
                           {6, 6, 30}, {6, 0, 10}, {6, 1, 0},  {8, 0, 0},  {6, 7, 0}, {-1, 0, 0}};
  for (const Bonus& b : bonuses)
    EXPECT_EQ(bixKingyoWeekdayBonus(b.spot, b.weekday), b.out) << b.spot << " " << b.weekday;
  EXPECT_EQ(bixKingyoFortune(90, 50), 100);
  EXPECT_EQ(bixKingyoFortune(56, 10), 66);
  EXPECT_EQ(bixKingyoFortune(-100, 0), -100);

  const int32_t fish[] = {-1, 363, 364, 365, 362, -1};
  const int32_t coins[] = {-1, 677, 678, 679, 680, -1};
  for (int32_t c = 0; c <= 5; c++) {
    EXPECT_EQ(bixKingyoFishModel(c), fish[c]) << c;
    EXPECT_EQ(bixKingyoCoinModel(c), coins[c]) << c;
  }
  EXPECT_EQ(bixKingyoGetSpotInfo(kSpot).map, kMap);
}

TEST(FishingTables, TheHostsRowCallsTheFishingHooks) {
  ExpectModuleHooks(BIX_MODULE_KINGYO, &bixStartUpKingyo, nullptr, &bixFieldEnterKingyo, &bixKingyoProc,
                    &bixExitKingyo);
}

class FishingTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    srand(1);  // the field effects' draws in the pictures
    EnterAfterTheWipe(kMap, kStartX, kStartZ);
  }
  static const bixKingyoModule* Kg() { return bixGetKingyo(); }
  static int32_t GrassItem() { return kmwemConvIDModel2ItemData(kBixKingyoGrassModel); }
  static void Reenter() { EnterMapByDoor(kMap, kStartX, kStartZ); }
  static void WorkFortune(int32_t value) {
    kmwemSetPlayerBaseFortune(3, value);
    kmwemSetPlayerAddFortune(3, 0);
    kmwemMakePlayerFortune();
    ASSERT_EQ(kmwemGetPlayerFortune(3), value);
  }
  // The first approach's message on entry, closed, and the module idle again.
  static void PassTheFirstApproach(const char* text) {
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }, 30), 0);
    EXPECT_EQ(DialogText(), quj_test::Sjis(text));
    CloseDialog();
    ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_IDLE; }, 10), 0);
  }
  // At a bitten line after the entry's message: circle, and circle again on the choice's first row.
  static void PullUp() {
    PassTheFirstApproach("ウオツリ草が仕掛けてある");
    Tap("circle");
    ASSERT_GT(RunUntil([] { return kmhobiIsChoiceWinOpen() != 0; }, 30), 0);
    RunFrames(10);
    Tap("circle");
  }
  // Circle at the spot; the message shown.
  static std::string CircleMessage() {
    Tap("circle");
    if (RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }, 30) < 0) return "";
    return DialogText();
  }
  // A line set and bitten at the spot (as a day change leaves it), entered on the clock's date.
  static void BittenLine(int16_t day, int32_t fortune) {
    kmbixSetKingyoFlag(kSpot, 1);
    kmbixSetKingyoCount(kSpot, 1);
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, static_cast<uint16_t>(day), 12, 0, 0, 0});
    Reenter();
    ASSERT_EQ(kmbixGetKingyoCount(kSpot), 1);
    WorkFortune(fortune);
  }
};

TEST_F(FishingTest, GrassGrowsOnThePatchOnlyWhileTheDaysStockLasts) {
  const bixKingyoGrassPatch& patch = bixKingyoGetGrassPatch(6);
  ASSERT_EQ(patch.map, kMap);
  kmbixSetUotsuriNUM(0);
  Reenter();
  EXPECT_EQ(qujItemObjectFindAtCell(patch.x0, patch.z0), -1);
  kmbixSetUotsuriNUM(5);
  Reenter();
  const int32_t grass = qujItemObjectFindAtCell(patch.x0, patch.z0);
  ASSERT_GE(grass, 0);
  EXPECT_EQ(qujItemObjectGetModelId(grass), kBixKingyoGrassModel);
  EXPECT_EQ(kmbixGetUotsuriNUM(), 5);  // only picking one up takes from the stock
  kmbixDecUotsuriNUM();
  EXPECT_EQ(kmbixGetUotsuriNUM(), 4);
}

TEST_F(FishingTest, WithoutGrassNoLineIsSet) {
  ASSERT_EQ(kmwemCountPlayerItem(GrassItem()), 0);
  PassTheFirstApproach("ここで魚釣りが出来そうだ");
  EXPECT_EQ(CircleMessage(), quj_test::Sjis("ウオツリ草を持っていない"));
  CloseDialog();
  EXPECT_EQ(kmbixGetKingyoFlag(kSpot), 0);
}

// The weekday bonus of spot 6 (Sunday +10) lifts a work fortune of 56 to level 4, where every draw
// is the best catch; on a Monday the same fortune stays at level 3, where most draws are the third.
TEST_F(FishingTest, TheWeekdayBonusLiftsTheCatch) {
  BittenLine(16, 56);  // 16 July 2006 is a Sunday
  for (unsigned seed = 1; seed <= 4; seed++) {
    srand(seed);
    Reenter();
    EXPECT_EQ(Kg()->spot[kSpot].catchKind, 4) << seed;
  }
  BittenLine(17, 56);
  int third = 0;
  for (unsigned seed = 1; seed <= 4; seed++) {
    srand(seed);
    Reenter();
    const int32_t c = Kg()->spot[kSpot].catchKind;
    EXPECT_TRUE(c == 3 || c == 4) << seed;
    third += c == 3;
  }
  EXPECT_GT(third, 0);
}

TEST_F(FishingTest, AnEmptyLineComesUpWithNothing) {
  BittenLine(17, -100);
  for (unsigned seed = 1; seed < 40; seed++) {
    srand(seed);
    Reenter();
    if (Kg()->spot[kSpot].catchKind == 0) break;
  }
  ASSERT_EQ(Kg()->spot[kSpot].catchKind, 0);
  const int32_t money = kmwemGetPlayerMoney();
  PullUp();
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_EMPTY; }, 10), 0);
  EXPECT_EQ(kmbixGetKingyoFlag(kSpot), 0);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("残念、魚は釣れていなかった"));
  CloseDialog();
  EXPECT_EQ(kmwemGetPlayerMoney(), money);
}

// The mean brightness (0-255) of the picture shown.
double ShownBrightness() {
  std::vector<uint32_t> pixels(480 * 272);
  if (!PlatformDisplayCopyShown(pixels.data())) return -1.0;
  double sum = 0;
  for (uint32_t p : pixels) sum += (p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF);
  return sum / (3.0 * pixels.size());
}

// Every frame from the grass chosen in the item window to the line resting on the sea shows the scene:
// the cast's placed camera, which follows the float high over the shore, never shows a nearly black
// picture (the field at noon is far brighter than the bound).
TEST_F(FishingTest, EveryFrameOfTheCastShowsTheScene) {
  constexpr double kNearlyBlack = 16.0;
  kmwemAddPlayerItem(GrassItem(), 1);
  PassTheFirstApproach("ここで魚釣りが出来そうだ");
  Tap("circle");
  ASSERT_GT(
      RunUntil([] { return Kg()->state == BIX_KINGYO_ITEM_WINDOW && kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; },
               60),
      0);
  RunFrames(10);
  Tap("circle");
  int frames = 0, flying = 0;
  for (; frames < 300 && Kg()->state != BIX_KINGYO_END; frames++) {
    kmFrameLoopOnce();
    flying += Kg()->state == BIX_KINGYO_FLY;
    EXPECT_GT(ShownBrightness(), kNearlyBlack) << "frame " << frames << " in state " << Kg()->state;
  }
  EXPECT_EQ(Kg()->state, BIX_KINGYO_END);
  EXPECT_GT(flying, 15);
}

// The whole run with the pad: the line set with the item window and cast into the sea; the same day
// only the wait; past midnight by the game clock the line has bitten, the catch is drawn at entry with
// the fortune, pulled up, shown hanging from the line (the golden picture), and its coin paid.
TEST_F(FishingTest, ALineSetTodayBitesAfterTheDayChangeAndBringsUpTheCatch) {
  kmwemAddPlayerItem(GrassItem(), 1);
  PassTheFirstApproach("ここで魚釣りが出来そうだ");
  Tap("circle");
  ASSERT_GT(
      RunUntil([] { return Kg()->state == BIX_KINGYO_ITEM_WINDOW && kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; },
               60),
      0);
  RunFrames(10);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_CAST; }, 10), 0);
  EXPECT_EQ(kmwemCountPlayerItem(GrassItem()), 0);
  // the float flies in an arc from the player's hand to the line position on the sea
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_FLY && Kg()->timer >= 0.94f; }), 0);
  ExpectGoldenScreen("fishing-cast");
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_END; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("ウオツリ草を仕掛けました"));
  EXPECT_EQ(kmbixGetKingyoFlag(kSpot), 1);
  EXPECT_EQ(kmbixGetKingyoCount(kSpot), 0);
  CloseDialog();
  // the float rests on the sea at the line position
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_IDLE; }, 10), 0);
  RunFrames(2);
  K5WVector at{};
  qujItemObjectGetPos(Kg()->spot[kSpot].line, &at);
  EXPECT_NEAR(at.x, bixKingyoGetSpotInfo(kSpot).lineX, 0.01f);
  EXPECT_NEAR(at.z, bixKingyoGetSpotInfo(kSpot).lineZ, 0.01f);
  EXPECT_NEAR(at.y, 12.0f, 2.01f);  // the water level, bobbing by 2
  EXPECT_EQ(CircleMessage(), quj_test::Sjis("翌日になるまで、<n>待ってください"));
  CloseDialog();

  // the game clock passes midnight: the field enters the map again on the new day, whose reset lets
  // the line bite, and the catch is drawn at that entry
  const wemGameTime before = *kmwemGetGameTime();
  kmwemSetGameTimeOffset(0, 0, 0, 11, 59, 50);  // 23:59:50
  RunFrames(3);
  ASSERT_EQ(kmwemGetTimeArea(), 5);
  kmwemSetGameTimeOffset(0, 0, 0, 12, 0, 10);  // 00:00:10 of the next day
  ASSERT_GT(RunUntil([] { return qujFieldGetState()->dayChangePending != 0; }, 10), 0);
  ASSERT_GT(RunUntil([] {
              return qujFieldGetState()->dayChangePending == 0 && GxoGetMode() == KM_MODE_FIELD &&
                     !(kmStatusFlags & KM_STATUS_FADE);
            }),
            0);
  ASSERT_EQ(kmwemGetGameTime()->day, before.day + 1);
  EXPECT_EQ(kmbixGetKingyoCount(kSpot), 1);
  EXPECT_GE(Kg()->spot[kSpot].catchKind, 0);
  // the catch drawn again at noon with a known work fortune: 90 + Sunday's 10 is level 4, the best catch
  kmwemSetGameTimeOffset(0, 0, 1, 0, 0, 0);
  WorkFortune(90);
  srand(2);
  Reenter();
  ASSERT_EQ(Kg()->spot[kSpot].catchKind, 4);
  EXPECT_EQ(qujCharaGetModelId(Kg()->spot[kSpot].fish), 362);
  const int32_t money = kmwemGetPlayerMoney();
  const int32_t total = kmbixGetKingyoTotal();
  PullUp();
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_HANG; }, 10), 0);
  EXPECT_EQ(kmbixGetKingyoFlag(kSpot), 0);
  EXPECT_EQ(kmbixGetKingyoTotal(), total + 1);
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_CAUGHT; }), 0);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("魚が釣れた"));
  Tap("cross");
  // the fish drops back into the sea, the coin hangs in its place (a golden picture), and is paid
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_DROP && Kg()->timer >= 0.3f; }), 0);
  ExpectGoldenScreen("fishing-catch");
  ASSERT_GT(RunUntil([] { return Kg()->state == BIX_KINGYO_PLACE; }), 0);
  EXPECT_EQ(kmwemGetPlayerMoney(), money + 1000);
  EXPECT_FALSE(qujCharaIsVisible(Kg()->spot[kSpot].fish));
  CloseDialog();
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
}

}  // namespace
