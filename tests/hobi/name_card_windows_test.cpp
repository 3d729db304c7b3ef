// The name card and terms-of-use windows: the rules' scroll and marker and the answer, the friend list
// browsed card by card from the view, a received card's rows for what it discloses (and for fields
// out of their tables), the own card's switches, and the participant list's rows of dashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"

namespace {

using quj_test::Sjis;

// Fixture for tests that drive a single task, hobiNCRuleWinUpdate, one pad mask per frame and read
// the outcome back through the getters and the views. The stored cards and the hidden-blood
// setting are reached through free functions, not held by the fixture, so SetUp clears both.
// TearDown resets only the setting; cards a test added stay until the next SetUp.
class NameCardWindows : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    kmhobiClearNCBData();
    kmhobiSetBloodHatena(0);
  }
  void TearDown() override {
    kmhobiSetBloodHatena(0);
    WindowTaskTest::TearDown();
  }
  // A call without a mask is an idle frame, which lets openings and closings advance with no key
  // pressed.
  static void Frame(uint32_t pressed = 0) { hobi_test::UpdateFrame(hobiNCRuleWinUpdate, pressed); }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  // Card i gets day i + 1, so card 1 reads 2006.06.02. The day is not held to the month's length:
  // more than 30 cards give dates past June 30.
  static void AddCards(int32_t n) {
    for (int32_t i = 0; i < n; i++) {
      hobiNameCard c = {};
      // The modulo keeps the number to three digits; names repeat from card 1000 on.
      std::snprintf(c.nickname, sizeof c.nickname, "card%d", static_cast<int>(i % 1000));
      c.date[0] = 2006;
      c.date[1] = 6;
      c.date[2] = i + 1;
      kmhobiAddNCBData(&c);
    }
  }
};

TEST_F(NameCardWindows, TheRulesScrollAndTheAnswer) {
  kmhobiOpenRuleWin();
  EXPECT_EQ(kmhobiGetRuleWinStat(), 1);
  Frame();
  EXPECT_EQ(kmhobiGetRuleWinSelect(), HOBI_RULE_DISAGREE);  // answered at once: not agreed
  EXPECT_EQ(hobiRuleGetView().markerShown, 1);
  // Five presses more than needed, to show that the scroll stops at its maximum. The marker goes
  // out there and returns one step above it.
  for (int i = 0; i < kHobiRuleScrollMax + 5; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(hobiRuleGetView().scroll, kHobiRuleScrollMax);
  EXPECT_EQ(hobiRuleGetView().markerShown, 0);
  // the last strip shows strip 119: the fourth picture's 24th row
  const int32_t last = hobiRuleGetView().stripSprite[11];
  // Strips are 16 high and 32 go to a picture: 119 = 3 x 32 + 23, hence row 23 counted from 0.
  EXPECT_EQ(Gxo2DGetSpriteV0(last), 16.0f * 23);
  Frame(QUJ_PAD_UP);
  EXPECT_EQ(hobiRuleGetView().scroll, kHobiRuleScrollMax - 1);
  EXPECT_EQ(hobiRuleGetView().markerShown, 1);
  Frame(QUJ_PAD_LEFT);
  EXPECT_EQ(kmhobiGetRuleWinSelect(), HOBI_RULE_AGREE);
  Frame(QUJ_PAD_RIGHT);
  EXPECT_EQ(kmhobiGetRuleWinSelect(), HOBI_RULE_DISAGREE);
  // Agree is chosen again before closing, so the last check can tell a kept answer from the
  // initial disagree.
  Frame(QUJ_PAD_LEFT);
  kmhobiCloseRuleWin();
  const int frames = hobi_test::StepUntil([](int) { Frame(); }, [] { return kmhobiGetRuleWinStat() == 0; });
  EXPECT_GT(frames, 0);
  EXPECT_EQ(kmhobiGetRuleWinSelect(), HOBI_RULE_AGREE);  // the answer stays readable
}

TEST_F(NameCardWindows, BrowsingTheFriendList) {
  AddCards(10);
  kmhobiOpenFriendListWin();
  EXPECT_EQ(kmhobiGetFriendListWinNum(), 10);
  Frames(5);
  ASSERT_EQ(hobiNCGetListView().state, HOBI_NCLIST_OPEN);
  EXPECT_EQ(std::string(hobiNCGetListView().second[1]), "2006.06.02");
  // Six steps from card 0 reach card 6, the last of the seven visible rows, with the list still
  // unscrolled.
  for (int i = 0; i < 6; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(kmhobiGetFriendListWinSelect(), 6);
  Frame(QUJ_PAD_TRIANGLE);
  // The list's status is -1 while a card is up and 1 again once the view has closed.
  EXPECT_EQ(kmhobiGetFriendListWinStat(), -1);
  Frames(6);
  ASSERT_EQ(hobiNCGetListView().state, HOBI_NCLIST_VIEWING);
  EXPECT_EQ(std::string(hobiNCGetCardView().title), Sjis("名刺：") + "card6");
  Frame(QUJ_PAD_RIGHT);  // from the seventh visible card: the list scrolls by one
  EXPECT_EQ(hobiNCGetListView().top, 1);
  EXPECT_EQ(hobiNCGetCardView().index, 7);
  EXPECT_EQ(std::string(hobiNCGetCardView().rows[0]), "card7");
  // Back from 7 to 5. Card 5 is still visible with the list's top at 1, so the list does not
  // scroll back and its first row stays card1.
  Frame(QUJ_PAD_LEFT);
  Frame(QUJ_PAD_LEFT);
  EXPECT_EQ(hobiNCGetCardView().index, 5);
  EXPECT_EQ(kmhobiGetFriendListWinSelect(), 5);
  const hobi_test::Run cross = hobi_test::Capture([] { Frame(QUJ_PAD_CROSS); });
  EXPECT_EQ(cross.sounds, std::vector<int>{2});
  EXPECT_EQ(std::string(hobiNCGetListView().name[0]), "card1");
  Frames(7);
  EXPECT_EQ(hobiNCGetListView().state, HOBI_NCLIST_OPEN);
  EXPECT_EQ(hobiNCGetCardView().state, HOBI_NCVIEW_CLOSED);
  EXPECT_EQ(kmhobiGetFriendListWinStat(), 1);
  kmhobiCloseFriendListWin();
  Frames(2);
  EXPECT_EQ(kmhobiGetFriendListWinStat(), 0);
}

TEST_F(NameCardWindows, AnEmptyFriendListRefusesTriangle) {
  kmhobiOpenFriendListWin();
  Frames(5);
  const hobi_test::Run run = hobi_test::Capture([] { Frame(QUJ_PAD_TRIANGLE); });
  EXPECT_EQ(run.sounds, std::vector<int>{2});
  EXPECT_EQ(hobiNCGetListView().state, HOBI_NCLIST_OPEN);
}

TEST_F(NameCardWindows, AReceivedCardShowsWhatItDiscloses) {
  hobiNameCard c = {};
  std::snprintf(c.nickname, sizeof c.nickname, "taro");
  c.sex = 1;
  c.birthday[0] = 1990;
  c.birthday[1] = 2;
  c.birthday[2] = 3;
  c.blood = 3;
  c.horoscope = 0;
  c.zodiac = 2;
  // Same card with four fields outside their tables. It is opened fully below, so its question
  // marks come from the range checks and not from hiding.
  hobiNameCard odd = c;
  odd.sex = 7;
  odd.blood = 9;
  odd.horoscope = 99;
  odd.zodiac = -4;
  // The row order is nickname, sex, birthday, blood type, star sign, zodiac and compatibility. The
  // nickname shows even when nothing is disclosed.
  const std::vector<std::string> hidden = {"taro",         Sjis("？？"), Sjis("？.？.？"), Sjis("？？？"),
                                           Sjis("？？？"), Sjis("？"),   Sjis("？？？")};
  struct Case {
    const char* what;
    hobiNameCard card;
    int32_t open, hatena;
    std::vector<std::string> rows;  // the blood type, the star sign and the compatibility are checked apart
  } cases[] = {
      {"nothing disclosed", c, 0, 0, hidden},
      {"everything disclosed", c, 1, 0, {"taro", Sjis("女性"), "1990.02.03", Sjis("ＡＢ型"), "", Sjis("寅"), ""}},
      {"the own hidden-blood setting",
       c,
       1,
       1,
       {"taro", Sjis("女性"), "1990.02.03", Sjis("？？？"), "", Sjis("寅"), ""}},
      {"fields out of their tables",
       odd,
       1,
       0,
       {"taro", Sjis("？？"), "1990.02.03", Sjis("？？？"), Sjis("？？？"), Sjis("？"), ""}},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (int32_t& o : k.card.open) o = k.open;
    // Emptying the store first puts this case's card at index 0, the one opened below.
    kmhobiClearNCBData();
    kmhobiAddNCBData(&k.card);
    // With the setting at 1 the received card's blood type is masked too, although the card
    // discloses it.
    kmhobiSetBloodHatena(uint8_t(k.hatena));
    kmhobiOpenNameCardWin(HOBI_NCVIEW_RECEIVED, 0);
    Frames(2);
    const hobiNCCardView v = hobiNCGetCardView();
    for (int32_t r = 0; r < 7; r++) {
      // An empty expected string means the row is not compared here.
      if (!k.rows[size_t(r)].empty()) {
        EXPECT_EQ(std::string(v.rows[r]), k.rows[size_t(r)]) << r;
      }
    }
    if (k.open == 1 && k.card.horoscope == 0) {
      EXPECT_STRNE(v.rows[4], Sjis("？？？").c_str());
    }
    // The out-of-table card is included: its compatibility must still be a percentage.
    if (k.open == 1) {
      EXPECT_NE(std::string(v.rows[6]).find(Sjis("％")), std::string::npos);
    }
    kmhobiCloseNameCardWin();
    Frames(2);
    EXPECT_EQ(hobiNCGetCardView().state, HOBI_NCVIEW_CLOSED);
  }
}

TEST_F(NameCardWindows, TheOwnCardsSwitches) {
  kmhobiInitNameCard();
  // The starting switches are recorded instead of assumed; 1 - before is then the flipped value.
  const int32_t before[6] = {kmhobiGetNameCardOpen(0), kmhobiGetNameCardOpen(1), kmhobiGetNameCardOpen(2),
                             kmhobiGetNameCardOpen(3), kmhobiGetNameCardOpen(4), kmhobiGetNameCardOpen(5)};
  kmhobiOpenNameCardWin(HOBI_NCVIEW_OWN, 0);
  Frame();
  Frame(QUJ_PAD_RIGHT);  // row 0: sex
  EXPECT_EQ(kmhobiGetNameCardOpen(0), 1 - before[0]);
  Frame(QUJ_PAD_DOWN);
  Frame(QUJ_PAD_DOWN);
  // Left flips a switch just as right does, so neither direction stands for on or off.
  Frame(QUJ_PAD_LEFT);  // row 2: blood type
  EXPECT_EQ(kmhobiGetNameCardOpen(2), 1 - before[2]);
  // Eight steps from row 2 must stop at row 5. Wrapping over six rows would end on row 4, since (2
  // + 8) mod 6 = 4.
  for (int i = 0; i < 8; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(hobiNCGetCardView().switchRow, 5);
  // Two flips on the same row cancel out.
  Frame(QUJ_PAD_RIGHT);
  Frame(QUJ_PAD_RIGHT);
  EXPECT_EQ(kmhobiGetNameCardOpen(5), before[5]);
  // Row 1 was only passed over, so its switch must be unchanged.
  EXPECT_EQ(kmhobiGetNameCardOpen(1), before[1]);
  // the own card handed to the co-op profile carries the switches
  EXPECT_EQ(kmhobiMakeOwnNameCard()->open[0], 1 - before[0]);
}

TEST_F(NameCardWindows, AParticipantListWithoutPartnersShowsDashes) {
  kmhobiOpenMemberListWin();
  Frames(5);
  const hobiNCListView v = hobiNCGetListView();
  EXPECT_EQ(v.state, HOBI_NCLIST_OPEN);
  EXPECT_EQ(std::string(v.title), Sjis("参加者リスト"));
  // Rows below count belong to participants and are not checked; the remaining ones up to the
  // fifth must be dashes.
  for (int32_t r = v.count; r < 5; r++) {
    EXPECT_EQ(std::string(v.name[r]), Sjis("ーーーーーー"));
    EXPECT_EQ(std::string(v.second[r]), Sjis("ーーーーーーーー"));
    EXPECT_EQ(std::string(v.compat[r]), Sjis("ーーー"));
  }
  kmhobiCloseMemberListWin();
  Frames(2);
  // The participant list shares its view and its status with the friend list, so the friend list's
  // getter reports this close.
  EXPECT_EQ(kmhobiGetFriendListWinStat(), 0);
}

}  // namespace
