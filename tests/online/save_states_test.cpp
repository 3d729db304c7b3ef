// The saving after a bet, a prize or a mail exchange over the game started on the sample disc: a save
// that fails asks whether to go on without it (yes gives the stake back, no saves again), a prize whose
// save fails still shows the service's page, a good save with the access point gone gives the stake
// back and ends the visit, an exchange that changed the mail saves at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/TempFiles.h"
#include "field/FieldFixture.h"
#include "game/online/voraBrowser.h"
#include "game/online/voraNet.h"
#include "game/online/voraProc.h"
#include "game/state/voraBrowserData.h"
#include "game/state/wemPlayer.h"
#include "online/OnlineNet.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformSavedata.h"

namespace {

class OnlineSaveStates : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    root_ = quj_test::TempPath("online-save-states");
    std::filesystem::remove_all(root_);
    PlatformSavedataReset();
    PlatformSavedataSetRoot(root_);
    EnterField(22, 1);
    quj_test::OnlineNetUp();
    quj_test::OnlineVisit(service_);
    kmwemSetPlayerMoney(1000);
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
  }
  void TearDown() override {
    quj_test::OnlineNetDown();
    PlatformSavedataReset();
    FieldFixture::TearDown();
  }
  std::string Url(const std::string& page) const { return "http://" + service_.Host() + "/" + page; }
  // A bet of 100 on the service's page: the money moves and the save comes next.
  void Bet() {
    const std::string q = "bet1=100&urlok=" + quj_test::B64(Url("betok.php")) + "&urlng=" + quj_test::B64(Url("ng"));
    voraProcBet("", q.c_str(), nullptr);
    ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_BET_SAVE);
    ASSERT_EQ(kmwemGetPlayerMoney(), 900);
  }
  // Frames of the game with the saving states until the state is one of the two (at most 240).
  void RunUntil(int32_t a, int32_t b = -1) {
    for (int i = 0; i < 240 && voraBrowserState != a && voraBrowserState != b; i++) {
      kmFrameLoopOnce();
      voraSaveAfterProcFrame();
    }
    ASSERT_TRUE(voraBrowserState == a || voraBrowserState == b) << voraBrowserState;
  }
  quj_test::ServiceStandin service_{"online-save-states", ""};
  std::string root_;
};

// A failed save asks; yes goes on browsing with the stake given back, no tries the save again, which
// then opens the confirmation page.
TEST_F(OnlineSaveStates, AFailedSaveAfterABetAsksWhetherToGoOn) {
  struct Case {
    const char* answer;  // the question's answer: circle on yes, or right to no and circle
    int32_t state;       // after the answer
    int32_t money;
  } cases[] = {
      {"yes", VORA_BROWSER_STATE_BROWSE, 1000},
      {"no", VORA_BROWSER_STATE_BET_SAVE_WAIT, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    kmwemSetPlayerMoney(1000);
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
    Bet();
    PlatformSavedataFailNext(SavedataWriteStep::kWrite, ENOSPC);
    RunUntil(VORA_BROWSER_STATE_BET_NOSAVE_WAIT);
    for (int i = 0; i < 20; i++) kmFrameLoopOnce();  // the question opens
    if (std::string(c.answer) == "no") Tap("right");
    for (int i = 0; i < 4; i++) kmFrameLoopOnce();
    Tap("circle");
    RunUntil(VORA_BROWSER_STATE_BROWSE, VORA_BROWSER_STATE_BET_SAVE_WAIT);
    EXPECT_EQ(voraBrowserState, c.state);
    EXPECT_EQ(kmwemGetPlayerMoney(), c.money);
    if (c.state == VORA_BROWSER_STATE_BET_SAVE_WAIT) {
      RunUntil(VORA_BROWSER_STATE_BROWSE);
      EXPECT_EQ(std::string(voraProcOpenedUrl()), std::string(voraProcBetOkUrl()));
      EXPECT_EQ(kmwemGetPlayerMoney(), 900);
    }
  }
}

// A good save with the access point gone: the stake comes back and the visit ends with the error.
TEST_F(OnlineSaveStates, TheAccessPointLostDuringTheBetSaveGivesTheStakeBack) {
  Bet();
  PlatformNetSetApctlState(0);
  RunUntil(VORA_BROWSER_STATE_ERROR_EXIT);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
}

// A prize whose save fails keeps the prize and still shows the service's page.
TEST_F(OnlineSaveStates, APrizeShowsItsPageAlsoWhenTheSaveFails) {
  const std::string q =
      "returl=" + quj_test::B64(Url("prize.php?answer=ok")) + "&value=" + quj_test::B64("ABCDEFGH,100");
  voraProcPrize("", q.c_str(), nullptr);
  ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_PRIZE_SAVE);
  PlatformSavedataFailNext(SavedataWriteStep::kWrite, ENOSPC);
  RunUntil(VORA_BROWSER_STATE_BROWSE);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1100);
  EXPECT_EQ(std::string(voraProcOpenedUrl()), std::string(voraProcPrizeOkUrl()));
}

// A mail exchange that sent a letter saves the game before the top page opens (what the service handed
// over or took is gone from it); one that changed nothing does not save.
TEST_F(OnlineSaveStates, TheGameIsSavedWhenAnExchangeChangedTheMail) {
  const std::string revo = root_ + "/ZQPV482130000/REVO.BIN";
  for (int letters : {1, 0}) {
    SCOPED_TRACE(letters);
    std::filesystem::remove_all(root_);
    kmvoraClearSendStock();
    if (letters) {
      bmdata* m = kmvoraGetSendStockTop();
      std::memset(m, 0, sizeof *m);
      m->bm_type = 1;
      std::snprintf(m->text, sizeof m->text, "sea");
      kmvoraAddSendStock();
    }
    voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_START;
    for (int i = 0; i < 100 && voraBrowserState != VORA_BROWSER_STATE_OPEN_PAGE; i++) voraNetMailExchange();
    ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_OPEN_PAGE);
    EXPECT_EQ(kmvoraGetSendStockNum(), 0);
    EXPECT_FALSE(std::filesystem::exists(revo));
    int frames = 0;
    while (!voraNetSaveAfterExchange() && frames++ < 240) kmFrameLoopOnce();
    EXPECT_EQ(frames > 0, letters == 1);
    EXPECT_EQ(std::filesystem::exists(revo), letters == 1);
  }
}

}  // namespace
