// The bottle mail windows: the mail list's rows (text, spaces, date), the list's cursor, pages and
// selection, triangle on an empty list, the one shared list refusing a second open, the reader's
// compatibility for the cases of a sender's card, a received mail whose item the game does not have,
// and the texts of the written-mail message tags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/voraPsyData.h"

namespace {

using quj_test::Sjis;

const int32_t kDate[3] = {2006, 5, 1};
const uint8_t kUid[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

class BottleMailWindows : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    kmhobiClearBMData();
    kmhobiClearBMRData();
    kmhobiClearNCBData();
  }
  static void Frame(uint32_t pressed = 0, uint32_t repeat = 0) {
    qujPadState.repeat[0] = repeat;
    hobi_test::UpdateFrame(hobiBottleMailWinUpdate, pressed);
    qujPadState.repeat[0] = 0;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  static hobiBMListView List() { return hobiBMGetListView(); }
  // The written list of n mails, open and shown.
  static void OpenWritten(int32_t n) {
    for (int32_t i = 0; i < n; i++) {
      const std::string text = "mail" + std::to_string(i);
      kmhobiAddBMData(0, kDate, "name", kUid, text.c_str(), -1, 0);
    }
    kmhobiOpenBMListWin();
    Frames(5);
    ASSERT_EQ(List().state, HOBI_BMLIST_OPEN);
  }
};

std::string Row(const std::string& text, int32_t y = 2006, int32_t m = 5, int32_t d = 1) {
  bmdata mail = {};
  std::snprintf(mail.text, sizeof mail.text, "%s", text.c_str());
  mail.year = y;
  mail.month = m;
  mail.date = d;
  char row[kHobiBMRowBytes];
  std::memset(row, 'X', sizeof row);
  hobiFormatBMRow(&mail, row);
  return row;
}

TEST(BottleMailRows, TextSpacesAndDate) {
  const std::string a = Sjis("あ"), abc = Sjis("あい") + "<n>" + Sjis("う");
  struct Case {
    std::string text, row;
  } cases[] = {
      // two characters, a line break and one more: the three characters, spaces to byte 22, the date
      {abc, Sjis("あいう") + std::string(16, ' ') + "2006.05.01"},
      // 30 bytes: the first 20, "…" and the date at once
      {std::string(30, 'x'), std::string(20, 'x') + Sjis("…") + "2006.05.01"},
      // exactly 20 bytes are a full row too
      {std::string(20, 'y'), std::string(20, 'y') + Sjis("…") + "2006.05.01"},
      // a two-byte character is never cut in half: 19 bytes and the mark
      {"z" + a + a + a + a + a + a + a + a + a + a, "z" + a + a + a + a + a + a + a + a + a + Sjis("…") + "2006.05.01"},
      {"", std::string(22, ' ') + "2006.05.01"},
  };
  for (const Case& c : cases) EXPECT_EQ(Row(c.text), c.row) << c.text;
  // a date out of its widths still fits the row
  EXPECT_EQ(Row("q", 123456, -3, 777).size(), 32u);
}

TEST_F(BottleMailWindows, SixWrittenMailsMoveOnlyTheCursorBar) {
  OpenWritten(6);
  EXPECT_EQ(kmhobiGetBMListWinNum(), 6);
  EXPECT_EQ(std::string(List().title), Sjis("書いたボトルメール"));
  EXPECT_EQ(std::string(List().rows[5]).substr(0, 5), "mail5");
  EXPECT_EQ(List().rows[6][0], 0);
  const hobi_test::Run lr = hobi_test::Capture([] {
    Frame(QUJ_PAD_L, QUJ_PAD_L);
    Frame(QUJ_PAD_R, QUJ_PAD_R);
  });
  EXPECT_TRUE(lr.sounds.empty());
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 0);
  for (int i = 0; i < 8; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 5);  // the bar stops on the last mail
  EXPECT_EQ(List().top, 0);
  Frame(QUJ_PAD_UP);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 4);
}

TEST_F(BottleMailWindows, TwelveMailsScrollAndPage) {
  OpenWritten(12);
  for (int i = 0; i < 11; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(List().top, 5);
  EXPECT_EQ(List().cursorRow, 6);
  EXPECT_EQ(std::string(List().rows[0]).substr(0, 5), "mail5");
  for (int i = 0; i < 4; i++) Frame(QUJ_PAD_UP);
  EXPECT_EQ(List().cursorRow, 2);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 7);
  // L goes a page back (to the top page), R to the end, L on the top page to the first mail
  Frame(QUJ_PAD_L, QUJ_PAD_L);
  EXPECT_EQ(List().top, 0);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 2);
  Frame(QUJ_PAD_R, QUJ_PAD_R);
  EXPECT_EQ(List().top, 5);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 7);
  Frame(QUJ_PAD_R, QUJ_PAD_R);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 11);
  Frame(QUJ_PAD_L, QUJ_PAD_L);
  Frame(QUJ_PAD_L, QUJ_PAD_L);
  EXPECT_EQ(kmhobiGetBMListWinSelect(), 0);
  EXPECT_EQ(std::string(List().rows[0]).substr(0, 5), "mail0");
}

TEST_F(BottleMailWindows, AnEmptyListRefusesTriangleAndSelectsNothing) {
  kmhobiOpenBMRListWin();
  Frames(5);
  EXPECT_EQ(kmhobiGetBMRListWinSelect(), -1);
  const hobi_test::Run run = hobi_test::Capture([] { Frame(QUJ_PAD_TRIANGLE); });
  EXPECT_EQ(run.sounds, std::vector<int>{2});
  EXPECT_EQ(List().state, HOBI_BMLIST_OPEN);
  EXPECT_EQ(kmhobiGetBMRListWinStat(), 1);
}

TEST_F(BottleMailWindows, ChoosingReadingAndComingBack) {
  OpenWritten(3);
  Frame(QUJ_PAD_DOWN);
  Frame(QUJ_PAD_TRIANGLE);
  EXPECT_EQ(kmhobiGetBMListWinStat(), -2);
  Frames(5);
  EXPECT_EQ(List().state, HOBI_BMLIST_READING);
  EXPECT_EQ(kmhobiGetBMListWinStat(), -1);
  Frame();
  const hobiBMReadView r = hobiBMGetReadView();
  EXPECT_EQ(r.state, HOBI_BMREAD_SHOWN);
  EXPECT_EQ(std::string(r.title), "name" + Sjis("さんへ"));
  EXPECT_EQ(std::string(r.text), "mail1");
  EXPECT_EQ(std::string(r.item), Sjis("なし"));
  Frame(QUJ_PAD_CROSS);
  EXPECT_EQ(List().state, HOBI_BMLIST_OPENING);
  EXPECT_EQ(kmhobiGetBMListWinStat(), -1);  // still chosen until the list is back
  Frames(6);
  EXPECT_EQ(hobiBMGetReadView().state, HOBI_BMREAD_CLOSED);
  EXPECT_EQ(List().state, HOBI_BMLIST_OPEN);
  EXPECT_EQ(kmhobiGetBMListWinStat(), 1);
  // closing: requested while open, done in the list's own frames
  kmhobiCloseBMListWin();
  EXPECT_EQ(kmhobiGetBMListWinStat(), 1);
  Frames(2);
  EXPECT_EQ(kmhobiGetBMListWinStat(), 0);
}

TEST_F(BottleMailWindows, OneListAtATime) {
  kmhobiAddBMRData(0, kDate, "from", kUid, "hello", -1, 0);
  kmhobiOpenBMRListWin();
  kmhobiOpenBMTeikeiWin();
  EXPECT_EQ(List().kind, HOBI_BMLIST_RECEIVED);
  EXPECT_EQ(kmhobiGetBMTeikeiWinNum(), 1);
  EXPECT_EQ(kmhobiGetBMTeikeiWinStat(), 1);
}

TEST_F(BottleMailWindows, WithoutThePhrasesFileTheListStaysClosed) {
  const hobi_test::Run run = hobi_test::Capture([] { kmhobiOpenBMTeikeiWin(); });
  EXPECT_NE(run.log.find("!!Error!! in hobiLoadBMTeikeiText() - read"), std::string::npos);
  EXPECT_EQ(kmhobiGetBMTeikeiWinStat(), 0);
}

hobiNameCard Card(const uint8_t* uid, int32_t compatibilityOpen) {
  hobiNameCard c = {};
  std::snprintf(c.nickname, sizeof c.nickname, "friend");
  std::memcpy(c.uid, uid, 16);
  c.blood = 1;
  c.horoscope = 3;
  c.open[5] = compatibilityOpen;
  return c;
}

TEST_F(BottleMailWindows, TheReadersCompatibility) {
  const uint8_t other[16] = {9};
  struct Case {
    const char* what;
    int32_t type;
    std::vector<hobiNameCard> cards;
    float figure;
  } cases[] = {
      {"no card at all", 0, {}, kHobiBMAffinityNoCard},
      {"no card of the sender", 0, {Card(other, 1)}, kHobiBMAffinityNoCard},
      {"an unaddressed mail", 1, {Card(kUid, 1)}, kHobiBMAffinityNoCard},
      {"a card that keeps it hidden", 0, {Card(other, 1), Card(kUid, 0)}, kHobiBMAffinityHidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kmhobiClearNCBData();
    for (const hobiNameCard& card : c.cards) kmhobiAddNCBData(&card);
    bmdata mail = {};
    mail.bm_type = c.type;
    std::memcpy(mail.uid, kUid, 16);
    EXPECT_EQ(kmhobiGetBMAffinity(&mail), c.figure);
  }
  // a disclosed card gives the figure of the two profiles
  kmhobiClearNCBData();
  const hobiNameCard card = Card(kUid, 1);
  kmhobiAddNCBData(&card);
  bmdata mail = {};
  std::memcpy(mail.uid, kUid, 16);
  const float figure = kmhobiGetBMAffinity(&mail);
  EXPECT_GE(figure, 0.0f);
  EXPECT_LE(figure, 100.0f);
  EXPECT_EQ(figure, hobiCardAffinity(&card));
}

TEST_F(BottleMailWindows, AReceivedMailWithAnUnknownItemIsNotShown) {
  for (int32_t item : {289, 300, INT32_MAX}) {
    bmdata mail = {};
    mail.year = 2006;
    mail.month = 5;
    mail.date = 1;
    mail.item_id = item;
    const hobi_test::Run run = hobi_test::Capture([&] { kmhobiOpenBMReadWin(&mail); });
    EXPECT_EQ(kmhobiGetBMReadWinStat(), 0) << item;
    EXPECT_NE(run.log.find("refused"), std::string::npos);
    // nor through the reader's own open
    kmhobiOpenBMRReadWin("x", "y", item, HOBI_BM_CALLER_MENU, kHobiBMAffinityNoCard);
    EXPECT_EQ(kmhobiGetBMReadWinStat(), 0) << item;
  }
  bmdata mail = {};
  mail.year = 2006;
  mail.month = 5;
  mail.date = 1;
  mail.item_id = 288;
  std::memcpy(mail.handlename, "0123456789abc", sizeof mail.handlename);  // 13 bytes, no terminator
  kmhobiOpenBMReadWin(&mail);
  EXPECT_EQ(kmhobiGetBMReadWinStat(), 1);
  const hobiBMReadView r = hobiBMGetReadView();
  EXPECT_EQ(std::string(r.title), "0123456789ab" + Sjis("さんから"));
  EXPECT_EQ(r.caller, HOBI_BM_CALLER_SCRIPT);
  EXPECT_EQ(r.compatibility, kHobiBMAffinityNoCard);
  EXPECT_STRNE(r.item, "");
}

TEST_F(BottleMailWindows, TheWrittenMailTags) {
  const std::string twenty = std::string(18, 'a') + Sjis("い");
  for (const std::string& text : {twenty, std::string("short<n>text"), std::string(25, 'b')}) {
    kmhobiAddBMData(0, kDate, "n", kUid, text.c_str(), -1, 0);
  }
  EXPECT_EQ(std::string(kmhobiGetBMTagText(0)), twenty + Sjis("…"));
  EXPECT_EQ(std::string(kmhobiGetBMTagText(1)), "shorttext");
  EXPECT_EQ(std::string(kmhobiGetBMTagText(2)), std::string(20, 'b') + Sjis("…"));
  EXPECT_EQ(std::string(kmhobiGetBMTagDate(2)), "2006.05.01");
  EXPECT_EQ(kmhobiGetBMTagText(3), nullptr);
  EXPECT_EQ(kmhobiGetBMTagDate(-1), nullptr);
}

}  // namespace
