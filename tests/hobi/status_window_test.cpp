// The status window and the soul status window: the five pages' texts from a known player record
// (profile, belongings with its caps, fortune stars, psychology results, collection records), paging
// with left and right and its wrap, the snapshot taken at opening, the rank or the top rank's emblem,
// and the soul status that reads the angel's values every frame.
#include <gtest/gtest.h>

#include <string>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/menu/hobiStatusWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

using quj_test::Sjis;

class StatusWindow : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    hobiStatusInit();
    kmhobiClearNewsReadFlags();  // no paper read, whatever an earlier test read
    kmwemResetPlayerData();
    kmwemClearPlayerItems();
    kmvoraClearEventFlagData();
    kmwemSetPlayerNickName(Sjis("たろう").c_str());
    const int32_t birthday[7] = {1990, 4, 7, 0, 0, 0, 6};
    kmwemSetPlayerBirthday(birthday);
    kmwemSetPlayerHoroscope(0);
    kmwemSetPlayerSex(1);
    kmwemSetPlayerBlood(3);
    kmwemSetPlayerZodiac(2);
    kmwemSetPlayerExp(300);  // sets the level and its HP too
    kmwemSetPlayerMaxHP(120);
    kmwemSetPlayerHP(45);
    kmwemSetPlayerMoney(123456);
    kmwemSetPlayerStamp(12345);
    kmhobiSetBloodHatena(0);
    const int32_t fortune[6] = {-80, -30, 0, 25, 26, 100};
    for (int32_t k = 0; k < 6; k++) {
      kmwemSetPlayerBaseFortune(k, fortune[k]);
      kmwemSetPlayerAddFortune(k, 0);
    }
    kmwemMakePlayerFortune();
    for (int32_t t = 0; t < 20; t++) {
      kmvoraSetPsyTestDeviation(t, 0.0f);
      kmvoraSetPsyTestText(t, "");
    }
    // diagnosis 0: trait 3 the largest (trait 1 equal later loses); 1: none above 0; 2: best has no
    // text; 3: trait 15
    kmvoraSetPsyTestDeviation(1, 40.0f);
    kmvoraSetPsyTestDeviation(3, 55.0f);
    kmvoraSetPsyTestText(3, "x");
    kmvoraSetPsyTestDeviation(7, -3.0f);
    kmvoraSetPsyTestDeviation(12, 60.0f);
    kmvoraSetPsyTestDeviation(15, 51.0f);
    kmvoraSetPsyTestText(15, "x");
    kmvoraSetPsyKensaType(0, Sjis("リーダー型").c_str());
    kmvoraSetPsyKensaType(1, Sjis("天然型").c_str());
    kmvoraSetPsyKensaType(2, "");
    kmbixSetSagashiLEVEL(10);
    kmvoraSetEventFlag16(7, 1500);
    for (int32_t k = 0; k < 48; k++) kmbixSetGuardAngelKindFlag(k, k < 3 || k == 47);
  }
  static void Frame(uint32_t pressed = 0) {
    qujPadState.pressed[0] = pressed;
    hobiStatusUpdate();
    Gxo2DFrame();
    qujPadState = {};
  }
  static const hobiStatusWin& Win() { return *hobiGetStatusWin(); }
};

TEST_F(StatusWindow, ThePagesShowTheRecordTakenAtOpening) {
  for (int i = 0; i < 3; i++) kmwemAddPlayerItemOne(131);  // red star fragments, kept apart from the belongings
  ASSERT_EQ(kmhobiOpenStatus(), 1);
  EXPECT_EQ(kmhobiOpenStatus(), HOBI_STATUS_OPENING);  // a second open only answers the state
  Frame();
  ASSERT_EQ(Win().state, HOBI_STATUS_OPEN);
  kmvoraSetEventFlag16(7, 3);  // after opening: not shown
  const struct {
    int32_t page;
    const char* text;
  } pages[] = {
      {0, "たろう<n>1990年04月07日<n>牡羊座<n>女性<n>ＡＢ型<n>寅<n><n>14<n>045/120<n>300"},
      {1, "123456ｚ<n>0<n><n>9999<n>03<n>00<n>00<n>00<n>00<n>00<n>00"},
      {2, "★☆☆☆☆<n>★★☆☆☆<n>★★★☆☆<n>★★★☆☆<n>★★★★☆<n>★★★★★"},
      {3, "心の隙度高い<n>　<n>　<n>カリスマ度高い<n><n><n>　リーダー型<n>　天然型<n>　"},
      {4, "00種類<n>00種類<n>00種類<n><n>00種類<n>999回<n><n>000通<n>03種類<n>00種類"},
      {0, nullptr},
  };
  for (const auto& p : pages) {
    EXPECT_EQ(Win().page, p.page);
    if (!p.text) break;
    EXPECT_EQ(std::string(Win().text), Sjis(p.text)) << p.page;
    EXPECT_EQ(Gxo2DGetSpriteDisp(Win().starColumn), p.page == 1) << p.page;
    EXPECT_EQ(Gxo2DGetSpriteV0(Win().tab[p.page]), 208.0f) << p.page;
    Frame(QUJ_PAD_RIGHT);
  }
  EXPECT_STREQ(Win().rankName, Sjis("探し道初段").c_str());
  EXPECT_FALSE(Gxo2DGetSpriteDisp(Win().emblem));
  Frame(QUJ_PAD_LEFT);  // left on page 0 goes to page 4
  EXPECT_EQ(Win().page, 4);

  kmhobiCloseStatus();
  Frame();
  EXPECT_EQ(Win().state, HOBI_STATUS_CLOSING);
  EXPECT_EQ(Win().page, 0);
  Frame();
  EXPECT_EQ(kmhobiGetStatusStat(), HOBI_STATUS_CLOSED);
  EXPECT_EQ(Win().tab[0], -1);
}

TEST_F(StatusWindow, HiddenBloodRankZeroAndTheTopRanksEmblem) {
  kmhobiSetBloodHatena(1);
  kmbixSetSagashiLEVEL(0);
  kmhobiOpenStatus();
  Frame();
  EXPECT_NE(std::string(Win().text).find(Sjis("<n>女性<n>？？？<n>寅<n>")), std::string::npos);
  EXPECT_STREQ(Win().rankName, Sjis("　").c_str());
  kmhobiCloseStatus();
  Frame();
  Frame();

  kmbixSetSagashiLEVEL(25);
  kmhobiOpenStatus();
  Frame();
  Frame(QUJ_PAD_LEFT);
  EXPECT_EQ(Win().page, 4);
  EXPECT_TRUE(Gxo2DGetSpriteDisp(Win().emblem));
  EXPECT_TRUE(Gxo2DGetSpriteDisp(Win().emblemShadow));
  Frame(QUJ_PAD_RIGHT);
  EXPECT_FALSE(Gxo2DGetSpriteDisp(Win().emblem));
}

TEST_F(StatusWindow, TheLeapDaysPaperCountsOnlyInALeapYear) {
  struct Case {
    int32_t year, papers, days;
  } cases[] = {{2007, 1, 365}, {2008, 2, 366}};
  for (const Case& c : cases) {
    kmhobiClearNewsReadFlags();
    wemGameTime& now = *kmwemGetGameTime();  // the game time of this frame
    now.year = c.year;
    now.month = 3;
    now.day = 1;
    wemGameTime t = now;
    kmhobiSetNewsReadFlag(&t);
    t.month = 2;
    t.day = 29;
    kmhobiSetNewsReadFlag(&t);
    kmhobiOpenStatus();
    Frame();
    EXPECT_EQ(Win().newspapers, c.papers) << c.year;
    EXPECT_EQ(Win().daysOfYear, c.days) << c.year;
    kmhobiCloseStatus();
    Frame();
    Frame();
  }
}

TEST_F(StatusWindow, SoulStatusReadsTheAngelEveryFrame) {
  kmbixSetGuardAngelKind(1);
  kmbixSetGuardAngelGeneration(3);
  kmbixSetGuardAngelStayTime(42);
  kmbixSetGuardAngelLevel(7);
  kmbixSetGuardAngelMaxHP(18);
  kmbixSetGuardAngelHP(9);
  kmbixSetGuardAngelExp(150);
  kmhobiOpenSoulStatus();
  kmhobiCloseSoulStatus();  // ignored while only opening
  Frame();
  Frame();
  const hobiSoulStatusWin& s = *hobiGetSoulStatusWin();
  ASSERT_EQ(s.state, HOBI_STATUS_OPEN);
  const char* want[kHobiSoulStatusLines] = {"：さる", "：3代目", "：42分", "：7", "：009/018", "：150"};
  for (int32_t i = 0; i < kHobiSoulStatusLines; i++) EXPECT_EQ(std::string(s.value[i]), Sjis(want[i])) << i;
  kmbixSetGuardAngelHP(17);
  Frame();
  EXPECT_EQ(std::string(s.value[4]), Sjis("：017/018"));
  kmhobiCloseSoulStatus();
  Frame();
  EXPECT_EQ(s.state, HOBI_STATUS_CLOSING);
  Frame();
  EXPECT_EQ(kmhobiGetSoulStatusStat(), HOBI_STATUS_CLOSED);
}

}  // namespace
