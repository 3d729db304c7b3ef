// The online service's protocol as the online task speaks it: the mail replies parsed, the user
// information, and the mail exchange of a visit against the stand-in service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/online/voraBrowser.h"
#include "game/online/voraNet.h"
#include "game/online/voraProc.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayer.h"
#include "online/OnlineNet.h"
#include "online/ServiceStandin.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformHttp.h"

namespace {

constexpr const char* kUid = quj_test::kOnlineUid;
constexpr char kFriend[] = "0102030405060708090a0b0c0d0e0f10";
constexpr char kStranger[] = "ffeeddccbbaa99887766554433221100";

TEST(OnlineMailReply, KeysAreFoundAnywhereAndMissingOnesKeepTheirValue) {
  netParseMailReply("id=m7\nfromuser=SYSTEMMAIL\ndate=2005/11/25\nhandle=abc\nmessage=hello\nitem=12");
  const voraNetMail* m = voraNetGetMail();
  EXPECT_STREQ(m->delId, "m7");
  EXPECT_EQ(m->systemMail, 1);
  EXPECT_EQ(m->sender[0] | m->sender[15], 0);
  EXPECT_EQ(m->year, 2005);
  EXPECT_EQ(m->month, 11);
  EXPECT_EQ(m->day, 25);
  EXPECT_STREQ(m->handle, "abc");
  EXPECT_EQ(m->item, 12);
  // Another separator gives the same date; the sender is read pairwise from hexadecimal; the handle
  // is missing and stays; the system-mail flag starts at 0 for every parse.
  netParseMailReply((std::string("message=x\ndate=2006-01-02\nfromuser=") + kFriend).c_str());
  EXPECT_EQ(m->systemMail, 0);
  EXPECT_EQ(m->year, 2006);
  EXPECT_EQ(m->month, 1);
  EXPECT_EQ(m->day, 2);
  EXPECT_EQ(m->sender[0], 0x01);
  EXPECT_EQ(m->sender[15], 0x10);
  EXPECT_STREQ(m->handle, "abc");
  EXPECT_STREQ(m->message, "x");
  // Texts longer than their fields are cut; a broken sender leaves zeros behind its last good pair.
  netParseMailReply(("handle=" + std::string(100, 'h') + "\nfromuser=01zz").c_str());
  EXPECT_EQ(std::strlen(m->handle), sizeof m->handle - 1);
  EXPECT_EQ(m->sender[0], 0x01);
  EXPECT_EQ(m->sender[1], 0);
}

class OnlineProtocol : public quj_test::OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    kmvoraClearSendStock();
    kmvoraClearRecvStock();
    kmhobiClearNCBData();
    kmwemSetPlayerNickName("nick");
    kmwemSetPlayerMoney(1234);
    for (int32_t m = 0; m < VORA_PROC_MILESTONES; m++)  // the user information carries them
      for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++) kmvoraSetEventMileageFlag(m, k, 0);
    voraNetClearUserInfoSent();
    voraNetSetVisitCount(0);
  }
  // A letter kept after a refusal, the stocks and the visit counter would reach the next test's visit.
  void TearDown() override {
    kmvoraClearSendStock();
    kmvoraClearRecvStock();
    voraNetSetVisitCount(0);
    OnlineNetTest::TearDown();
  }
  // Runs the exchange's states until it ends (state 99) or the frame limit.
  void Exchange() {
    for (int i = 0; i < 400 && voraBrowserState != VORA_BROWSER_STATE_OPEN_PAGE; i++) voraNetMailExchange();
    EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_OPEN_PAGE);
  }
  static void Throw(int32_t type, const uint8_t* to, const std::string& text) {
    bmdata* m = kmvoraGetSendStockTop();
    std::memset(m, 0, sizeof *m);
    m->bm_type = type;
    if (to) std::memcpy(m->uid, to, HOBI_UID_SIZE);
    std::snprintf(m->text, sizeof m->text, "%s", text.c_str());
    m->item_id = 5;
    kmvoraAddSendStock();
  }
  static void Uid(const char* hex, uint8_t* out) {
    for (int i = 0; i < HOBI_UID_SIZE; i++) out[i] = uint8_t(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  }
};

// The user information goes out once, 1500 bytes of form text and zeros with their length and type;
// an accepted reply starts the mail exchange.
TEST_F(OnlineProtocol, TheUserInformationIsPostedOnceAsAFixedSizeForm) {
  quj_test::ServiceStandin service("online-userinfo", "");
  Visit(service);
  voraBrowserState = VORA_BROWSER_STATE_USERINFO;
  voraNetSendUserInfo();
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BOTTLEMAIL_START);
  EXPECT_EQ(voraNetUserInfoSent(), 1);
  const auto posts = service.Starting("/setuserinfo.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].Header("Content-Length"), "1500");
  EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(posts[0].Header("User-Agent"), "QDNV PSP BROWSER 0209 ZQPV48213");
  ASSERT_EQ(posts[0].body.size(), 1500u);
  const std::string form = std::string(kUid);
  EXPECT_EQ(posts[0].body.c_str(), "uid=" + form + "&handle=nick&mileage=00000000000000000000000000000000&money=1234");
  EXPECT_EQ(posts[0].body.find_first_not_of('\0', std::strlen(posts[0].body.c_str())), std::string::npos);
  // A later entry (the browser menu's top page) does not send it again.
  voraBrowserState = VORA_BROWSER_STATE_USERINFO;
  voraNetSendUserInfo();
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_OPEN_PAGE);
  EXPECT_EQ(service.Starting("/setuserinfo.php").size(), 1u);
}

// A refused user information is asked again every frame until the visit counter passes 20; then the
// server-fault dialog ends the visit.
TEST_F(OnlineProtocol, ARefusedUserInformationEndsTheVisitAfterTwentyTries) {
  quj_test::ServiceStandin service("online-refused", R"({"refuse": ["setuserinfo.php"]})");
  Visit(service);
  voraBrowserState = VORA_BROWSER_STATE_USERINFO;
  for (int i = 0; i < 20; i++) {
    voraNetSendUserInfo();
    ASSERT_EQ(voraBrowserState, VORA_BROWSER_STATE_USERINFO) << i;
  }
  voraNetSendUserInfo();
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_ERROR_EXIT);
  EXPECT_EQ(service.Starting("/setuserinfo.php").size(), 20u);
}

// The exchange: addressed mail is kept from players whose name card is held and from the system, and
// deleted on the service either way; bottle mail is always kept, signed by the islanders; of 35
// letters 30 are sent in a visit and 5 wait for the next.
TEST_F(OnlineProtocol, TheMailExchangeKeepsKnownSendersAndSendsThirtyLetters) {
  const std::string seed = std::string(R"({"mail": {")") + kUid + R"(": [)" + R"({"fromuser": ")" + kFriend +
                           R"(", "handle": "fr", "message": "hi", "item": 7},)" + R"({"fromuser": ")" + kStranger +
                           R"(", "handle": "st", "message": "who"},)" +
                           R"({"fromuser": "SYSTEMMAIL", "handle": "sys", "message": "notice"}]},)" +
                           R"("bottle": [{"fromuser": ")" + kStranger + R"(", "thrower": "x", "message": "sea"}]})";
  quj_test::ServiceStandin service("online-exchange", seed);
  Visit(service);
  hobiNameCard card{};
  Uid(kFriend, card.uid);
  std::snprintf(card.nickname, sizeof card.nickname, "fr");
  kmhobiAddNCBData(&card);
  uint8_t friendUid[HOBI_UID_SIZE];
  Uid(kFriend, friendUid);
  for (int i = 0; i < 35; i++) Throw(0, friendUid, "letter" + std::to_string(i));
  voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_START;
  Exchange();

  ASSERT_EQ(kmvoraGetRecvStockNum(), 3);
  kmvoraSortRecvStock();
  std::vector<std::string> texts, names;
  for (int i = 0; i < 3; i++) {
    texts.push_back(kmvoraGetRecvStockLast()->text);
    names.push_back(kmvoraGetRecvStockLast()->handlename);
    kmvoraPopRecvStock();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"sea", "notice", "hi"}));  // newest first
  EXPECT_EQ(names[0], "吉吉島の住人");
  // The stranger's mail was deleted on the service too: every mail was asked for, then deleted.
  EXPECT_EQ(service.Starting("/receivemail.php").size(), 7u);  // three mails, three deletes, "none"
  const auto sends = service.Starting("/sendmail.php");
  ASSERT_EQ(sends.size(), 30u);
  EXPECT_NE(sends[0].body.find("&message=letter0&item=5"), std::string::npos);
  EXPECT_NE(sends[0].body.find(std::string("&sender=") + kFriend), std::string::npos);
  EXPECT_EQ(kmvoraGetSendStockNum(), 5);
}

// A letter the service refuses is offered again until the send limit: no other letter goes out.
TEST_F(OnlineProtocol, ARefusedLetterIsOfferedThirtyTimesAndKept) {
  quj_test::ServiceStandin service("online-refused-send", R"({"refuse": ["sendbottlemail.php"]})");
  Visit(service);
  for (int i = 0; i < 3; i++) Throw(1, nullptr, "bottle" + std::to_string(i));
  voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_START;
  Exchange();
  const auto sends = service.Starting("/sendbottlemail.php");
  ASSERT_EQ(sends.size(), 30u);
  for (const auto& s : sends) EXPECT_NE(s.body.find("&message=bottle0&"), std::string::npos);
  EXPECT_EQ(kmvoraGetSendStockNum(), 3);
}

// A reply that does not fit the 1500-byte buffer with its terminator fails the request: a mail cut
// short is neither kept nor deleted (it stays on the service for the next visit) and the exchange ends;
// a user information answered so ends the visit with the communication error.
TEST_F(OnlineProtocol, RepliesTooLongForTheBufferFailTheRequest) {
  struct Case {
    int size;
    int kept;
  } cases[] = {{1499, 1}, {1500, 0}, {6000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    kmvoraClearRecvStock();
    const std::string seed = std::string(R"({"mail": {")") + kUid +
                             R"(": [{"fromuser": "SYSTEMMAIL", "message": "m"}]},)" +
                             R"("long": {"receivemail.php": )" + std::to_string(c.size) + R"(, "setuserinfo.php": )" +
                             std::to_string(c.size) + "}}";
    quj_test::ServiceStandin service("online-long-reply", seed);
    Visit(service);
    voraBrowserState = VORA_BROWSER_STATE_MAIL_RECV;
    voraNetSetVisitCount(0);
    voraNetMailExchange();
    EXPECT_EQ(kmvoraGetRecvStockNum(), c.kept);
    EXPECT_EQ(service.Starting("/receivemail.php").size(), c.kept ? 2u : 1u);  // with its delete
    EXPECT_EQ(voraBrowserState, c.kept ? VORA_BROWSER_STATE_MAIL_RECV : VORA_BROWSER_STATE_OPEN_PAGE);

    voraNetClearUserInfoSent();
    voraNetSetVisitCount(0);
    voraBrowserState = VORA_BROWSER_STATE_USERINFO;
    voraNetSendUserInfo();
    // An "OK" padded to 1499 bytes begins with "OK": accepted.
    EXPECT_EQ(voraBrowserState, c.kept ? VORA_BROWSER_STATE_BOTTLEMAIL_START : VORA_BROWSER_STATE_ERROR_EXIT);
  }
}

// Mails are deleted on the service whatever they hold, but one whose item the game does not have or
// whose date is no date is not kept: the mail reader could not show it.
TEST_F(OnlineProtocol, MailsWithAnItemOrDateTheGameLacksAreNotKept) {
  const std::string seed = std::string(R"({"mail": {")") + kUid + R"(": [)" +
                           R"({"fromuser": "SYSTEMMAIL", "message": "last item", "item": 288},)" +
                           R"({"fromuser": "SYSTEMMAIL", "message": "no item", "item": -1},)" +
                           R"({"fromuser": "SYSTEMMAIL", "message": "past the items", "item": 289},)" +
                           R"({"fromuser": "SYSTEMMAIL", "message": "month 13", "date": "2005/13/01"},)" +
                           R"({"fromuser": "SYSTEMMAIL", "message": "day 0", "date": "2005/12/00"}]}})";
  quj_test::ServiceStandin service("online-mail-check", seed);
  Visit(service);
  voraBrowserState = VORA_BROWSER_STATE_BOTTLEMAIL_START;
  Exchange();
  std::vector<std::string> kept;
  kmvoraSortRecvStock();
  while (kmvoraGetRecvStockNum() > 0) {
    kept.push_back(kmvoraGetRecvStockLast()->text);
    kmvoraPopRecvStock();
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"no item", "last item"}));  // newest first
  size_t deletes = 0;
  for (const auto& r : service.Starting("/receivemail.php")) deletes += r.body.find("&del_id=") != std::string::npos;
  EXPECT_EQ(deletes, 5u);
}

// A letter's text or a nickname holding the form's own characters cannot add fields: they are
// escaped, and the service reads the text back whole.
TEST_F(OnlineProtocol, TextsCannotAddFormFields) {
  quj_test::ServiceStandin service("online-escape", "");
  Visit(service);
  kmwemSetPlayerNickName("a&money=9");
  Throw(1, nullptr, "hi&item=288=%+");
  voraBrowserState = VORA_BROWSER_STATE_MAIL_SEND;
  voraNetSetVisitCount(0);
  voraNetMailExchange();
  const auto sends = service.Starting("/sendbottlemail.php");
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(std::string(sends[0].body.c_str()),
            std::string("uid=") + kUid + "&handle=a%26money%3D9&message=hi%26item%3D288%3D%25%2B&item=5&cond=1");
}

// The access point's loss ends the visit only between the connection dialog and the first page.
TEST_F(OnlineProtocol, ALostAccessPointEndsTheVisitOnlyWhileAllowed) {
  ASSERT_EQ(initNet2(), 0);
  for (int allowed : {0, 1}) {
    voraNetSetApctlError(allowed);
    voraBrowserState = VORA_BROWSER_STATE_USERINFO;
    PlatformNetSetApctlState(0);
    EXPECT_EQ(voraBrowserState, allowed ? VORA_BROWSER_STATE_ERROR_EXIT : VORA_BROWSER_STATE_USERINFO) << allowed;
    PlatformNetSetApctlState(4);
  }
  // Each step of the mail exchange asks the access point first: gone, the visit ends there.
  voraNetSetApctlError(0);
  PlatformNetSetApctlState(0);
  for (int32_t step :
       {VORA_BROWSER_STATE_MAIL_RECV, VORA_BROWSER_STATE_BOTTLEMAIL_RECV, VORA_BROWSER_STATE_MAIL_SEND}) {
    voraBrowserState = step;
    voraNetMailExchange();
    EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_ERROR_EXIT) << step;
  }
  PlatformNetSetApctlState(4);
  voraTermNet();  // disconnects and waits for state 0, then ends the libraries
  int state = -1;
  EXPECT_NE(sceNetApctlGetState(&state), 0) << "the access point library is down";
  sceNetInit(0x20000, 42, 4096, 42, 4096);  // as the fixture expects to end them
  sceNetInetInit();
  sceNetApctlInit(0x8000, 48);
  ASSERT_EQ(sceNetApctlGetState(&state), 0);
  EXPECT_EQ(state, 4) << "a new start connects again";
}

}  // namespace
