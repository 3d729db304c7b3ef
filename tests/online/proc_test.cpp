// The service pages' "proc:" handlers (prize, bet, mileage) against the stand-in service, the bounded
// Base64 decoding and host check they rely on, and the bonus jigsaw record built from a download.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/online/voraBrowser.h"
#include "game/online/voraDownload.h"
#include "game/online/voraProc.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemPlayer.h"
#include "online/OnlineNet.h"

namespace {

using quj_test::B64;

TEST(OnlineBase64, DecodesIntoBoundedTerminatedBuffers) {
  struct Case {
    std::string text;
    size_t size;
    int32_t length;
    std::string decoded;
  } cases[] = {
      {"", 8, 0, ""},
      {"aGk=", 8, 2, "hi"},
      {"aGk", 8, 2, "hi"},  // padding is optional
      {"aGVsbG8h", 8, 6, "hello!"},
      {"aGVsbG8h", 6, -1, ""},  // six bytes and the terminator do not fit in six
      {"aG*k", 8, -1, ""},      // a character outside the alphabet
      {"aGk=&next", 8, 2, "hi"},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    const size_t length = c.text.find('&') == std::string::npos ? c.text.size() : c.text.find('&');
    EXPECT_EQ(voraBase64Decode(c.text.c_str(), length, out, c.size), c.length) << c.text;
    EXPECT_EQ(std::string(out), c.decoded) << c.text;
  }
}

// A page or a confirmation URL is the service's only when its scheme, host, port and path begin as the
// service's base URL: the base URL's text elsewhere in a URL of another site gives it nothing.
TEST(OnlineServiceUrl, OnlyTheServicesSchemeHostPortAndPathCount) {
  struct Case {
    const char* base;
    const char* url;
    int32_t service;
  } cases[] = {
      {"http://island.example:8080/", "http://island.example:8080/prize.php?x=1", 1},
      {"http://island.example:8080/", "HTTP://ISLAND.example:8080/", 1},
      {"http://island.example:8080/", "http://island.example:8080", 1},
      {"http://island.example:8080/", "http://island.example:8080?uid=1", 1},
      {"http://island.example:8080/", "https://island.example:8080/", 0},  // another scheme
      {"http://island.example:8080/", "http://island.example:80801/", 0},
      {"http://island.example:8080/", "http://island.example/", 0},
      {"http://island.example:8080/", "http://island.example:8080.evil.example/", 0},
      {"http://island.example:8080/", "http://island.example.evil.example:8080/", 0},
      {"http://island.example:8080/", "http://evil.example/?http://island.example:8080/", 0},
      {"http://island.example:8080/", "http://evil.example/?u=http://island.example:8080/top.php", 0},
      {"http://island.example:8080/", "http://evil.example/http://island.example:8080/", 0},
      {"http://island.example:8080/", "http://evil.example#http://island.example:8080/", 0},
      {"http://island.example:8080/", "http://island.example:8080@evil.example/", 0},
      {"http://island.example:8080/", "http://player@island.example:8080/", 0},
      {"http://island.example:8080/", "http://island.example:8080\\@evil.example/", 0},
      {"http://island.example:8080/", "javascript:'http://island.example:8080/'", 0},
      {"http://island.example:8080/", "ftp://island.example:8080/", 0},
      {"http://island.example:8080/", "island.example:8080/", 0},
      {"http://island.example:8080/", "", 0},
      // A base URL with a path: only the pages under it.
      {"http://island.example/net/", "http://island.example/net/top.php", 1},
      {"http://island.example/net/", "http://island.example/network/top.php", 0},
      {"http://island.example/net/", "http://island.example/other/?/net/", 0},
      {"http://island.example/net/", "http://island.example/net", 0},
      // No base URL yet (before the browser starts): nothing is the service's.
      {"", "http://island.example/", 0},
  };
  voraBrowserTexts* t = voraGetBrowserTexts();
  for (const Case& c : cases) {
    std::snprintf(t->base, sizeof t->base, "%s", c.base);
    std::snprintf(t->current, sizeof t->current, "%s", c.url);
    EXPECT_EQ(voraIsServiceUrl(c.url), c.service) << c.base << " " << c.url;
    EXPECT_EQ(voraOnServicePage(), c.service) << c.base << " " << c.url;
  }
  t->base[0] = t->current[0] = 0;
}

class OnlineProc : public quj_test::OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    kmwemSetPlayerMoney(1000);
    voraBrowserState = VORA_BROWSER_STATE_BROWSE;
  }
  void TearDown() override {
    kmvoraClearEventFlagData();  // the mileage flags a test raised
    OnlineNetTest::TearDown();
  }
  std::string Url(const std::string& page) const { return "http://" + service_.Host() + "/" + page; }
  quj_test::ServiceStandin service_{"online-proc", ""};
};

TEST_F(OnlineProc, APrizeAddsItsEntriesAndIsConfirmedByTheService) {
  Visit(service_);
  const std::string list = "ABCDEFGH,100\tABCDEFGH,50";
  const std::string query = "returl=" + B64(Url("prize.php?answer=ok")) + "&value=" + B64(list);
  voraProcPrize("", query.c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1150);
  EXPECT_EQ(voraProcPrizeTotal(), 150);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_PRIZE_SAVE);
  EXPECT_EQ(std::string(voraProcPrizeOkUrl()), Url("prizeok.php?money=1150"));
  const auto asked = service_.Starting("/prize.php");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].target, "/prize.php?answer=ok&money=1150");

  // Of eight entries only seven count.
  std::string eight;
  for (int i = 0; i < 8; i++) eight += std::string(i ? "\t" : "") + "CODE000" + std::to_string(i) + ",1";
  voraProcPrize("", ("returl=" + B64(Url("prize.php?answer=ok")) + "&value=" + B64(eight)).c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1157);
}

TEST_F(OnlineProc, ARefusedPrizeIsTakenBackAndShowsTheServicesPage) {
  Visit(service_);
  voraProcPrize("", ("returl=" + B64(Url("prize.php?answer=ng")) + "&value=" + B64("ABCDEFGH,100")).c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE);
  EXPECT_EQ(std::string(voraProcOpenedUrl()), Url("prizeng.php?money=1000"));
  // A confirmation page the service does not serve fails the request: taken back, the error state.
  voraProcPrize("", ("returl=" + B64(Url("missing.php")) + "&value=" + B64("ABCDEFGH,100")).c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_ERROR_EXIT);
}

// Prizes that are refused before any money moves or any request goes out.
TEST_F(OnlineProc, UnsafePrizesAreRefusedWhole) {
  Visit(service_);
  const std::string ok = B64(Url("prize.php"));
  const std::string cases[] = {
      "returl=" + B64("http://evil.example/prize.php") + "&value=" + B64("ABCDEFGH,100"),  // a foreign page
      "returl=" + ok + "&value=" + B64("ABCDEFGH,100\tABCDEFGH,-50"),                      // a negative amount
      "returl=" + ok + "&value=" + B64("ABCDEFGH,99999999\tABCDEFGH,1"),                   // a sum past the maximum
      "returl=" + ok + "&value=" + B64("ABCDEFGH,1e9"),                                    // not a number
      "returl=" + ok + "&value=" + B64("no comma"),                                        // "buff is NULL"
      "returl=" + ok + "&value=!!!!",                                                      // not Base64
  };
  for (const std::string& q : cases) {
    voraProcPrize("", q.c_str(), nullptr);
    EXPECT_EQ(kmwemGetPlayerMoney(), 1000) << q;
    EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE) << q;
  }
  EXPECT_TRUE(service_.Starting("/prize.php").empty());
}

TEST_F(OnlineProc, ABetOfAllTheMoneyIsTakenAndTheOkPageWaitsForTheSave) {
  Visit(service_);
  const std::string urls = "&urlok=" + B64(Url("betok.php?r=1")) + "&urlng=" + B64(Url("betng.php?r=1"));
  voraProcBet("", ("bet1=100&bet2=200&bet3=300&bet4=400&bet5=0&bet6=0" + urls).c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 0);
  EXPECT_EQ(voraProcStake(), 1000);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BET_SAVE);
  EXPECT_EQ(std::string(voraProcBetOkUrl()),
            Url("betok.php?r=1&bet1=100&bet2=200&bet3=300&bet4=400&bet5=0&bet6=0&money=0"));

  // More than the money: the NG page with the unchanged money; missing stakes count as 0.
  kmwemSetPlayerMoney(50);
  voraBrowserState = VORA_BROWSER_STATE_BROWSE;
  voraProcBet("", ("bet3=51" + urls).c_str(), nullptr);
  EXPECT_EQ(kmwemGetPlayerMoney(), 50);
  EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE);
  EXPECT_EQ(std::string(voraProcOpenedUrl()), Url("betng.php?r=1&money=50"));
}

TEST_F(OnlineProc, UnsafeBetsAreRefused) {
  Visit(service_);
  const std::string urls = "&urlok=" + B64(Url("betok.php")) + "&urlng=" + B64(Url("betng.php"));
  const std::string cases[] = {
      "bet1=-100" + urls,
      "bet1=99999999&bet2=99999999&bet3=99999999" + urls,  // the sum would pass the maximum
      "bet1=12abc" + urls,
      "bet1=10&urlok=" + B64("http://evil.example/betok.php") + "&urlng=" + B64(Url("betng.php")),
  };
  for (const std::string& q : cases) {
    voraProcBet("", q.c_str(), nullptr);
    EXPECT_EQ(kmwemGetPlayerMoney(), 1000) << q;
    EXPECT_EQ(voraBrowserState, VORA_BROWSER_STATE_BROWSE) << q;
  }
}

TEST_F(OnlineProc, MileageFlagsAreSetRaisedAndReportedBack) {
  Visit(service_);
  for (int32_t m = 0; m < VORA_PROC_MILESTONES; m++)
    for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++) kmvoraSetEventMileageFlag(m, k, 0);
  // Milestone 0 (the rightmost group) 0155: every column reads 1 and becomes 2; milestone 7 0003.
  const std::string query = "mileage=00030000000000000000000000000155&returl=" + B64(Url("mileage.php?m="));
  voraProcMileage("", query.c_str(), nullptr);
  for (int32_t k = 0; k < VORA_PROC_MILEAGE_COLUMNS; k++) EXPECT_EQ(kmvoraGetEventMileageFlag(0, k), 2) << k;
  EXPECT_EQ(kmvoraGetEventMileageFlag(7, 0), 3);
  EXPECT_EQ(std::string(voraProcOpenedUrl()), Url("mileage.php?m=000300000000000000000000000002aa"));
  // A value of another shape sets nothing; a foreign return page is not opened.
  voraProcMileage("", ("mileage=0155&returl=" + B64("http://evil.example/")).c_str(), nullptr);
  EXPECT_EQ(kmvoraGetEventMileageFlag(0, 0), 2);
  EXPECT_EQ(std::string(voraProcOpenedUrl()), Url("mileage.php?m=000300000000000000000000000002aa"));
}

TEST(OnlineBonusJigsaw, TheRecordIsLaidOutFromTheDownload) {
  std::vector<uint8_t> download(VORA_DOWNLOAD_HEADER_SIZE + 5, 0);
  std::memcpy(download.data(), "20051225", 8);
  for (int i = 0; i < 5; i++) download[VORA_DOWNLOAD_HEADER_SIZE + i] = uint8_t(0xA0 + i);
  std::vector<uint8_t> record(WEM_BONUS_JIGSAW_SIZE, 0xEE);
  ASSERT_EQ(voraBuildBonusJigsaw(download.data(), int32_t(download.size()), 0x0807060504030201ull, record.data()), 1);
  auto u32 = [&](size_t at) { return record[at] | record[at + 1] << 8 | record[at + 2] << 16 | record[at + 3] << 24; };
  EXPECT_EQ(u32(0), 5);
  EXPECT_EQ(u32(4), 512);
  EXPECT_EQ(u32(8), 512);
  EXPECT_EQ(std::memcmp(record.data() + 12, "jig.ffb\0", 8), 0);
  const uint8_t name[13] = {'d', 'w', 'n', 'j', 1, 2, 3, 4, 5, 6, 7, 8, 0};
  EXPECT_EQ(std::memcmp(record.data() + 76, name, sizeof name), 0);
  EXPECT_EQ(std::memcmp(record.data() + VORA_JIGSAW_PICTURE_OFFSET, download.data() + 32, 5), 0);
  EXPECT_EQ(u32(VORA_JIGSAW_YEAR_OFFSET), 2005);
  EXPECT_EQ(u32(VORA_JIGSAW_YEAR_OFFSET + 4), 12);
  EXPECT_EQ(u32(VORA_JIGSAW_YEAR_OFFSET + 8), 25);
  // Everything else is zero.
  size_t set = 0;
  for (uint8_t b : record) set += b != 0;
  EXPECT_EQ(set, 1u + 1 + 1 + 7 + 12 + 5 + 2 + 1 + 1);  // sizes, file name, name, picture, date
  // A picture larger than the room between the name and the date does not fit.
  std::vector<uint8_t> big(VORA_DOWNLOAD_HEADER_SIZE + VORA_JIGSAW_PICTURE_ROOM + 1, 0);
  EXPECT_EQ(voraBuildBonusJigsaw(big.data(), int32_t(big.size()), 0, record.data()), 0);
}

}  // namespace
