// Game start, service and profile input commands: the script sound table, the new-game exit taking
// over the profile inputs, the continue step that restores the saved place, the numbers lottery, the
// bottle mails from the receive stock and the statue reward.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ScriptFixture.h"
#include "common/TempFiles.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/field/qujField.h"
#include "game/field/qujPad.h"
#include "game/kmGame.h"
#include "game/menu/hobiProfileWin.h"
#include "game/script/scpCommands.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/tezRoom.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"

namespace {

class GameCommands : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    kmInstallGame();  // the game state reaches the field through the program's table
  }
};

TEST(SoundTable, ScriptNumbersMapToEffects) {
  const int32_t cases[][2] = {{0, 0},     {1, 2},     {152, 0},  {161, 51}, {34, 34}, {1000, 1000},
                              {956, 195}, {957, 957}, {323, 23}, {52, 196}, {-5, -5}};
  for (const auto& c : cases) EXPECT_EQ(scpSoundNumber(c[0]), c[1]) << c[0];
}

TEST_F(GameCommands, SoundPlayPlaysTheLowEightBits) {
  AddScript("pakon", "SoundPlay 161\nSoundPlay 1000\nSoundPlay 34\nExit\n");
  Disc();
  Start(1);
  ASSERT_EQ(Fake().sounds.size(), 3u);
  EXPECT_EQ(Fake().sounds[0], 51);
  EXPECT_EQ(Fake().sounds[1], 232);
  EXPECT_EQ(Fake().sounds[2], 34);
}

TEST_F(GameCommands, TheNewGameExitTakesTheProfileInputs) {
  AddScript("pakon", "EnterNewGame\nExitNewGame 0\nExitNewGame 7\nExitNewGame 1\nExit\n");
  Disc();
  Start(1);
  EXPECT_FALSE(Running());
  const int32_t input = kmhobiGetBloodInput();
  const int32_t blood = kmwemGetPlayerBlood();
  if (input >= 0 && input <= 3) {
    EXPECT_EQ(blood, input);
    EXPECT_EQ(kmhobiGetBloodHatena(), 0);
  } else {
    // an unknown blood type is stored as a random one, and remembered as unknown
    EXPECT_GE(blood, 0);
    EXPECT_LE(blood, 3);
    EXPECT_EQ(kmhobiGetBloodHatena(), 1);
  }
  EXPECT_EQ(kmwemGetPlayerSex(), kmhobiGetSexInput());
  int32_t year = 0, month = 0, day = 0;
  kmhobiGetBirthdayInput(&year, &month, &day);
  if (year != -1 && month != -1 && day != -1) {
    EXPECT_EQ(kmwemGetPlayerBirthday()[0], year);
    EXPECT_EQ(kmwemGetPlayerBirthday()[1], month);
    EXPECT_EQ(kmwemGetPlayerBirthday()[2], day);
  }
}

// The sample disc's continue script: the saved place requested behind a closing wipe, the days away
// caught up (the day's fishing grass stock full again) while the script waits for the wipe, whose end
// hands over to the field change.
TEST_F(GameCommands, ContinuingCatchesUpTheDaysAwayAndRestoresTheSavedPlaceBehindAClosingWipe) {
  const struct {
    int32_t map;
    float x, z;
  } stored = {22, 300.5f, 410.25f};
  kmtezSetSavePlayerInfo(&stored, sizeof stored);
  GxoRefreshSystemTime();  // the clock's 1 May 2006
  const wemDateTime lastPlay = *kmwemGetLastPlayTime();
  const int32_t stock = kmbixGetUotsuriNUM();
  *kmwemGetLastPlayTime() = wemDateTime{2006, 4, 29, 18, 0, 0, 6};  // two days before
  kmbixSetUotsuriNUM(3);
  AddScript("pakon", quj_test::ReadText(std::string(QUJ_SOURCE_DIR) + "/disc/script/load.txt"));
  Disc();
  Start(1);
  EXPECT_EQ(qujFieldGetNextMap(), 22);
  EXPECT_EQ(qujFieldGetNextMode(), 1);
  EXPECT_EQ(kmbixGetUotsuriNUM(), 20) << "the day change ran";
  EXPECT_TRUE(Running()) << "the script waits for the wipe";
  ASSERT_NE(kmStatusFlags & KM_STATUS_FADE, 0u);
  kmStatusFlags &= ~KM_STATUS_FADE;  // (the screen effects task ends the wipe)
  Frames(1);
  EXPECT_FALSE(Running());
  *kmwemGetLastPlayTime() = lastPlay;
  kmbixSetUotsuriNUM(stock);
}

TEST_F(GameCommands, TheNumbersLotteryPaysNothing) {
  kmwemSetPlayerMoney(500);
  voraScript.work_money = 77;
  AddScript("pakon", "NumbersProc\nExit\n");
  Disc();
  Start(1);
  EXPECT_EQ(voraScript.work_money, 0);
  EXPECT_EQ(kmwemGetPlayerMoney(), 500);
}

TEST_F(GameCommands, BottleMailsWashAshoreOneByOne) {
  kmvoraClearRecvStock();
  kmhobiClearBMRData();
  AddScript("pakon", "BottleMailProc 0\nExit\n");
  AddScript("pekon", "BottleMailProc 3\nExit\n");
  Disc();
  // an empty stock files nothing
  voraScript.work_flag = 5;
  Start(1);
  EXPECT_EQ(voraScript.work_flag, 0);
  EXPECT_EQ(kmhobiGetBMRNum(), 0);
  // the top record with an item hands it over; an item id outside the table hands nothing
  for (int32_t item : {12, 400}) {
    SCOPED_TRACE(item);
    bmdata* top = kmvoraGetRecvStockTop();
    std::memset(top, 0, sizeof *top);
    top->item_id = item;
    voraScript.work_flag = 5;
    voraScript.work_num = 0;
    Start(2);
    EXPECT_EQ(voraScript.work_flag, item == 12 ? 1 : 0);
    EXPECT_EQ(voraScript.work_num, item == 12 ? 1 : 0);
    if (item == 12) {
      EXPECT_EQ(voraScript.iItemID, 12);
    }
  }
  // a mail in the stock is filed among the received ones with its item
  bmdata* top = kmvoraGetRecvStockTop();
  std::memset(top, 0, sizeof *top);
  std::strcpy(top->handlename, "sender");
  std::strcpy(top->text, "hello");
  top->year = 2006;
  top->month = 5;
  top->date = 1;
  top->item_id = 12;
  kmvoraAddRecvStock();
  ASSERT_EQ(kmvoraGetRecvStockNum(), 1);
  const int32_t before = kmwemCountPlayerItem(12);
  Start(1);
  EXPECT_EQ(kmvoraGetRecvStockNum(), 0);
  EXPECT_EQ(kmhobiGetBMRNum(), 1);
  EXPECT_EQ(kmwemCountPlayerItem(12), before + 1);
}

TEST_F(GameCommands, TheStatueRewardGivesOneReadyStatueACall) {
  for (int32_t i = 0; i < 8; i++) kmvoraSetEventMileageFlag(i, 3, 0);
  kmvoraSetEventMileageFlag(0, 3, 2);
  kmvoraSetEventMileageFlag(3, 3, 2);
  AddScript("pakon", "StatueProc\nExit\n");
  Disc();
  const int32_t expected[] = {273, 274};
  for (int32_t statue : expected) {
    voraScript.work_flag = 0;
    Start(1);
    EXPECT_EQ(voraScript.work_flag, 1);
    EXPECT_EQ(voraScript.iItemID, statue);
    EXPECT_EQ(voraScript.work_item, statue);
  }
  EXPECT_EQ(kmvoraGetEventMileageFlag(0, 3), 3);
  EXPECT_EQ(kmvoraGetEventMileageFlag(3, 3), 3);
  Start(1);
  EXPECT_EQ(voraScript.work_flag, 0);
}

TEST_F(GameCommands, ProfileWaitsTakeTheSelectionOnCircle) {
  // the waits go on in the frame of the circle: a birthday wait of another kind then waits for ever
  AddScript("pakon", "SexWait\nBirthdayWait 2\nExit\n");
  AddScript("pekon", "BloodWait\nGetBloodInput\nBirthdayWait 2\nExit\n");
  Disc();
  for (int32_t s : {1, 2}) {
    SCOPED_TRACE(s);
    voraScript.work_select = 9;
    voraScript.iBlood = 9;
    Start(s);
    Frames(2);
    EXPECT_EQ(voraScript.work_select, 9);  // waits for circle
    Fake().pressed[0] = 0x200;
    Frames(1);
    EXPECT_EQ(voraScript.work_select, s == 1 ? kmhobiGetSexInput() : kmhobiGetBloodInput());
    if (s == 2) {
      EXPECT_EQ(voraScript.iBlood, kmhobiGetBloodInput());
    }
    Frames(5);
    EXPECT_TRUE(Running());
    voraEndScript();
  }
}

// A resident takes a written mail to throw: the written-mail list opens for the script, circle on a
// mail freezes the list and the mail goes to the send stock; cross answers -1.
TEST_F(GameCommands, TheWrittenMailListForAScript) {
  AddScript("pakon", "ItemWin 3\nItemWinWait 3\nBottleProc\nItemWinClose 3\nExit\n");
  AddScript("pekon", "ItemWin 3\nItemWinWait 3\nItemWinClose 3\nExit\n");
  Disc();
  const int32_t date[3] = {2006, 5, 1};
  for (uint32_t answer : {0x200u, 0x400u}) {
    SCOPED_TRACE(answer);
    kmhobiClearBMData();
    kmvoraClearSendStock();
    kmhobiAddBMData(1, date, "", nullptr, "first", -1, 3);
    kmhobiAddBMData(0, date, "friend", nullptr, "second", -1, 0);
    auto windowFrame = [](uint32_t pressed) {
      qujPadState.pressed[0] = pressed;
      hobiBottleMailWinUpdate();
      qujPadState.pressed[0] = 0;
    };
    Start(answer == 0x200 ? 1 : 2);
    EXPECT_EQ(hobiBMGetListView().caller, HOBI_BM_CALLER_SCRIPT);
    for (int i = 0; i < 5; i++) {
      windowFrame(0);
      Frames(1);
    }
    ASSERT_EQ(hobiBMGetListView().state, HOBI_BMLIST_OPEN);
    windowFrame(QUJ_PAD_DOWN);
    Fake().pressed[0] = answer;
    Frames(1);
    if (answer == 0x200) {
      EXPECT_EQ(voraScript.work_select, 0);
      EXPECT_EQ(kmvoraGetSendStockNum(), 1);
      EXPECT_EQ(std::string(kmvoraGetSendStockData(0)->text), "second");
      EXPECT_EQ(kmhobiGetBMNum(), 1);
      EXPECT_EQ(std::string(voraScript.work_str), "friend");
    } else {
      EXPECT_EQ(voraScript.work_select, -1);
      EXPECT_EQ(kmvoraGetSendStockNum(), 0);
    }
    Frames(2);
    windowFrame(0);
    windowFrame(0);
    EXPECT_EQ(kmhobiGetBMListWinStat(), 0);
    if (Running()) voraEndScript();
  }
}

}  // namespace
