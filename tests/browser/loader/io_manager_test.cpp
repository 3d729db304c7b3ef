// The I/O manager's task against a real loopback server, with the test playing the page-loading task:
// it sends the requests, passes the task's own step messages back, and collects the answers. Covers
// the answer streams of GET, POST and HEAD, error answers and their status words, redirects for the
// page loader and followed inside the task, the cache (fresh copies, conditional requests, POST never
// reused), cookies the server sets, duplicate and cancelled requests, and fetches to a callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/CoreConfig.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/IoManager.h"
#include "browser/loader/page/PsRequest.h"
#include "common/HttpTestServer.h"
#include "common/ThreadWait.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformHttp.h"
#include "platform/PlatformKernel.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

using quj_test::BodyPattern;
using quj_test::HttpTestServer;

// The page loader's request record is read as the task's own.
static_assert(sizeof(ps_Request) == sizeof(iom_RequestRecord));
static_assert(offsetof(ps_Request, url) == offsetof(iom_RequestRecord, url));
static_assert(offsetof(ps_Request, header) == offsetof(iom_RequestRecord, header));
static_assert(offsetof(ps_Request, body) == offsetof(iom_RequestRecord, body));

// One answer as the page loader or the layout receives it.
struct Answer {
  int code;
  int session;  // word 1
  int word4;
  std::string bytes;  // data, the counted text, or the error page
  iom_Progress progress{};
};

std::string gSink;
int CollectSink(const void* data, int length) {
  const int took = length > 100 ? 100 : length;  // takes part of a piece: the task passes the rest again
  gSink.append(static_cast<const char*>(data), size_t(took));
  return took;
}

class IoManagerTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    ASSERT_TRUE(server().ok()) << server().error();
    server().ForgetLog();
    PlatformHttpSetCaBundle(server().CaBundle().c_str());
    ASSERT_EQ(config_setDefaults(&config_), 0);
    core_config = &config_;
    block_ = PlatformHeapAlloc(0x4000, 16);
    ASSERT_EQ(ck_attachBlock(0, block_, 0x4000), 0);
    const OS_mq_attr attr = OS_MQ_DEFAULT_ATTR;
    own_ = OS_mq_open("/tmp/mq_iom", OS_O_CREAT | OS_O_RDWR, 0644, &attr);
    ps_ = OS_mq_open("/tmp/mq_ps", OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0644, &attr);
    lo_ = OS_mq_open("/tmp/mq_lo", OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0644, &attr);
    ASSERT_GE(own_, 0);
    ASSERT_GE(ps_, 0);
    ASSERT_GE(lo_, 0);
    ASSERT_EQ(OS_thread_create(&thread_, nullptr, iom_main, nullptr), 0);
    Post(MQ_PS, 0, IOM_START);
    std::vector<Answer> started = Until(0, IOM_ANS_STARTED);
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back().code, IOM_ANS_STARTED);
  }
  void TearDown() override {
    Post(MQ_PS, 0, IOM_TERMINATE);
    Until(0, IOM_ANS_ENDED);
    OS_thread_join(thread_, nullptr);
    OS_mq_close(own_);
    OS_mq_close(ps_);
    OS_mq_close(lo_);
    for (const char* q : {"/tmp/mq_iom", "/tmp/mq_ps", "/tmp/mq_lo"}) OS_mq_unlink(q);
    PlatformHeapFree(block_);
    core_config = nullptr;
    config_free(&config_);
    PlatformHttpSetCaBundle(nullptr);
    iom_setRequestLimit(IOM_DEFAULT_REQUEST_LIMIT_MS);
  }
  static HttpTestServer& server() { return HttpTestServer::Get(); }
  // A text as one query value of the test server (every byte but letters and digits escaped).
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += isalnum(c) ? std::string(1, char(c)) : std::string(hex);
    }
    return out;
  }
  // A server URL with user information before the host.
  static std::string WithUser(const std::string& user, const std::string& path) {
    return "http://" + user + "@127.0.0.1:" + std::to_string(server().Port("http")) + path;
  }

  void Post(int source, int session, int code, int deliver = 0, int mode = 0, void* payload = nullptr, int length = 0) {
    OS_mq_msg m{};
    m.source = source;
    m.arg1 = session;
    m.arg2 = deliver;
    m.code = code;
    m.arg3 = mode;
    m.length = length;
    m.payload = payload;
    ASSERT_EQ(OS_mq_send(own_, &m, OS_MQ_MSG_SIZE, 0), 0);
  }
  // A network request record (one block: record, URL, header lines, body).
  static iom_RequestRecord* Record(const std::string& url, const std::string& lines = "", const std::string& body = "",
                                   int* size = nullptr) {
    const size_t n = sizeof(iom_RequestRecord) + url.size() + lines.size() + body.size();
    auto* r = static_cast<iom_RequestRecord*>(E_calloc(nullptr, n));
    char* at = reinterpret_cast<char*>(r + 1);
    r->word0 = 7;
    r->word1 = 8;
    memcpy(at, url.data(), url.size());
    r->url = at;
    r->urlLength = int(url.size());
    at += url.size();
    if (!lines.empty()) {
      memcpy(at, lines.data(), lines.size());
      r->header = at;
      r->headerLength = int(lines.size());
      at += lines.size();
    }
    if (!body.empty()) {
      memcpy(at, body.data(), body.size());
      r->body = at;
      r->bodyLength = int(body.size());
    }
    if (size) *size = int(n);
    return r;
  }
  void Request(int source, int session, int code, const std::string& url, int deliver = 1, int mode = 0,
               const std::string& lines = "", const std::string& body = "") {
    int size = 0;
    iom_RequestRecord* r = Record(url, lines, body, &size);
    Post(source, session, code, deliver, mode, r, size);
  }

  static Answer Take(OS_mq_msg& m) {
    Answer a{m.code, m.arg1, m.arg3, {}};
    void* p = m.payload;
    if (p && m.code == IOM_ANS_PROGRESS) {
      a.progress = *static_cast<iom_Progress*>(p);
    } else if (p && (m.code == IOM_ANS_REDIRECT || m.code == IOM_LO_REDIRECT)) {
      auto* t = static_cast<iom_CountedText*>(p);
      a.bytes.assign(t->text, size_t(t->length));
    } else if (p) {
      a.bytes.assign(static_cast<const char*>(p), size_t(m.length));
    }
    if (p) E_free(nullptr, p);
    return a;
  }
  // Plays the page loader: the task's own messages go back to it, answers are collected, until
  // `done` holds; false, with a failure naming what was awaited, when it still does not hold after a
  // generous time of the host (the virtual clock is left alone: it stays the task's).
  template <class Done>
  bool Pump(Done done, const char* awaited) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(quj_test::kThreadWaitLimitUs);
    for (;;) {
      OS_mq_msg m{};
      int priority = 0;
      bool any = false;
      if (OS_mq_receive(ps_, &m, OS_MQ_MSG_SIZE, &priority) == OS_MQ_MSG_SIZE) {
        any = true;
        if (m.source == MQ_VIA_PS) {
          m.source = MQ_IOM;
          OS_mq_send(own_, &m, OS_MQ_MSG_SIZE, 0);
        } else {
          ps.push_back(Take(m));
        }
      }
      if (OS_mq_receive(lo_, &m, OS_MQ_MSG_SIZE, &priority) == OS_MQ_MSG_SIZE) {
        any = true;
        lo.push_back(Take(m));
      }
      if (done()) return true;
      if (std::chrono::steady_clock::now() > limit) {
        ADD_FAILURE() << awaited << " did not come within " << quj_test::kThreadWaitLimitUs / 1000000 << " seconds";
        return false;
      }
      if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  static bool Ends(const Answer& a, int session, int code) {
    if (session && a.session != session) return false;
    return code ? a.code == code
                : (a.code == IOM_ANS_DONE || a.code == IOM_ANS_ERROR || a.code == IOM_ANS_REDIRECT ||
                   a.code == IOM_LO_DONE || a.code == IOM_LO_ERROR);
  }
  // The page loader's answers until one with that code (and session, when not 0), or an ending one
  // (empty, with a failure, when none came: callers assert that there is one before they look at it).
  std::vector<Answer> Until(int session, int code = 0) {
    ps.clear();
    const std::string awaited =
        "the page loader's answer " + std::to_string(code) + " of session " + std::to_string(session);
    if (!Pump([&] { return !ps.empty() && Ends(ps.back(), session, code); }, awaited.c_str())) ps.clear();
    return ps;
  }
  // The layout's answers until its request of that session ends (empty, with a failure, when it did not).
  std::vector<Answer> LayoutUntil(int session) {
    lo.clear();
    const std::string awaited = "the end of the layout's request of session " + std::to_string(session);
    if (!Pump([&] { return !lo.empty() && Ends(lo.back(), session, 0); }, awaited.c_str())) lo.clear();
    return lo;
  }
  std::vector<Answer> Layout() {
    std::vector<Answer> got;
    Pump([] { return true; }, "nothing");
    got.swap(lo);
    return got;
  }
  static std::string Data(const std::vector<Answer>& answers) {
    std::string s;
    for (auto& a : answers)
      if (a.code == IOM_ANS_DATA_GET || a.code == IOM_ANS_DATA_POST || a.code == IOM_ANS_DATA_HEAD) s += a.bytes;
    return s;
  }
  static std::vector<int> Codes(const std::vector<Answer>& answers) {
    std::vector<int> c;
    for (auto& a : answers) c.push_back(a.code);
    return c;
  }
  static std::string BodyOf(const std::string& response) {
    size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
  }

  core_Config config_{};
  void* block_ = nullptr;
  OS_mqd_t own_ = -1, ps_ = -1, lo_ = -1;
  std::vector<Answer> ps, lo;
  OS_thread_t thread_{};
};

TEST_F(IoManagerTest, GetDeliversHeaderThenBodyWithProgressAndEnd) {
  Request(MQ_PS, 1, IOM_GET, server().Url("/iom/page?len=10000"));
  auto a = Until(1);
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a.front().code, IOM_ANS_PROGRESS);
  EXPECT_EQ(a.front().progress.expected, 10000);
  EXPECT_EQ(a.front().progress.word0, 7);
  EXPECT_EQ(a[1].code, IOM_ANS_DATA_GET);  // the header text alone first
  EXPECT_EQ(a[1].bytes.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(a[1].bytes.substr(a[1].bytes.size() - 4), "\r\n\r\n");
  EXPECT_EQ(a[1].word4, 200);
  EXPECT_EQ(BodyOf(Data(a)), BodyPattern(10000));
  EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  const Answer& last = a[a.size() - 2];
  EXPECT_EQ(last.code, IOM_ANS_PROGRESS);
  EXPECT_EQ(last.progress.received, 10000);
  int complete = 0;
  for (auto& x : a) complete += x.code == IOM_ANS_PROGRESS && x.progress.received == 10000;
  EXPECT_EQ(complete, 1);  // the last progress goes once

  // without the delivery flag: the whole response in one data message
  Request(MQ_PS, 2, IOM_GET, server().Url("/iom/page2?body=small"), 0);
  auto b = Until(2);
  EXPECT_EQ(Codes(b), (std::vector<int>{IOM_ANS_PROGRESS, IOM_ANS_DATA_GET, IOM_ANS_PROGRESS, IOM_ANS_DONE}));
  EXPECT_EQ(BodyOf(Data(b)), "small");
}

TEST_F(IoManagerTest, ErrorAnswersCarryTheirStatusWords) {
  struct Case {
    std::string url;
    int word4;
  } cases[] = {
      {server().Url("/iom/e?status=404"), 1404},
      {server().Url("/iom/e?status=400"), 1400},
      {server().Url("/iom/e", "expired"), 1602},
      {"ftp://127.0.0.1/x", 400},
      {"http://127.0.0.1:1/", 400},
      // broken framing: two lengths, a chunk size that is no number, a header line of 200 KB
      {server().Url("/iom/e?h=Content-Length:7"), 400},
      {server().Url("/iom/e?h=Content-Length:7", "https"), 400},
      {server().Url("/iom/e?badchunk=1"), 400},
      {server().Url("/iom/e?bighead=200000", "https"), 400},
  };
  int session = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Request(MQ_PS, ++session, IOM_GET, c.url);
    auto a = Until(session);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back().code, IOM_ANS_ERROR);
    EXPECT_EQ(a.back().word4, c.word4);
    EXPECT_EQ(a.back().bytes, "<html><body></body></html>");
  }
  // a 401 is delivered as a page
  Request(MQ_PS, 30, IOM_GET, server().Url("/iom/e?auth=a:b"));
  auto a = Until(30);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  EXPECT_EQ(BodyOf(Data(a)), "who are you");
  // refused codes and request mode 2
  Post(MQ_PS, 31, 5);
  auto refused = Until(31);
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back().word4, 400);
  Request(MQ_PS, 32, IOM_GET, server().Url("/iom/mode2"), 1, 2);
  auto mode2 = Until(32);
  ASSERT_FALSE(mode2.empty());
  EXPECT_EQ(mode2.back().code, IOM_ANS_ERROR);
  EXPECT_TRUE(server().Find("/iom/mode2").empty());
}

TEST_F(IoManagerTest, AnAnswerThePageLoadersQueueHasNoRoomForGoesBackToThePool) {
  const int before = E_getPool(nullptr)->usedBytes;
  int queued = 0;
  for (const OS_mq_msg filler{}; OS_mq_send(ps_, &filler, OS_MQ_MSG_SIZE, 0) == 0;) ++queued;
  ASSERT_GT(queued, 0);
  // The error answer to the page loader's request finds its queue full; the layout's request behind it
  // is answered once the first was handled.
  Request(MQ_PS, 1, IOM_GET, "ftp://127.0.0.1/x");
  Request(MQ_LO, 2, IOM_LO_GET, "ftp://127.0.0.1/y");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(quj_test::kThreadWaitLimitUs);
  OS_mq_msg answer{};
  while (OS_mq_receive(lo_, &answer, OS_MQ_MSG_SIZE, nullptr) != OS_MQ_MSG_SIZE) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the layout's answer did not come";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(answer.code, IOM_LO_ERROR);
  if (answer.payload) E_free(nullptr, answer.payload.get());
  for (OS_mq_msg m{}; OS_mq_receive(ps_, &m, OS_MQ_MSG_SIZE, nullptr) == OS_MQ_MSG_SIZE;) {
    EXPECT_EQ(m.code, 0);
    --queued;
  }
  EXPECT_EQ(queued, 0);
  EXPECT_EQ(E_getPool(nullptr)->usedBytes, before) << "pool blocks left";
}

TEST_F(IoManagerTest, RedirectsGoBackToThePageLoaderAndAreFollowedForTheLayout) {
  Request(MQ_PS, 40, IOM_GET, server().Url("/iom/from?status=302&h=Location:/iom/to/next"));
  auto a = Until(40);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_REDIRECT);
  EXPECT_EQ(a.back().word4, 302);
  EXPECT_EQ(a.back().bytes, server().Url("/iom/to/next"));
  auto layout = Layout();
  ASSERT_EQ(layout.size(), 1u);
  EXPECT_EQ(layout[0].code, IOM_LO_REDIRECT);
  EXPECT_EQ(layout[0].word4, -1);
  EXPECT_EQ(layout[0].bytes, server().Url("/iom/from?status=302&h=Location:/iom/to/next"));
  EXPECT_TRUE(server().Starting("/iom/to/next").empty());

  // the layout's GET follows redirects inside the task: each one is told to the layout
  Request(MQ_LO, 41, IOM_LO_GET, server().Url("/iom/r?redir=3"), 0);
  auto followed = LayoutUntil(41);
  ASSERT_EQ(Codes(followed),
            (std::vector<int>{IOM_LO_REDIRECT, IOM_LO_REDIRECT, IOM_LO_REDIRECT, IOM_LO_DATA_GET, IOM_LO_DONE}));
  EXPECT_EQ(followed[0].bytes, server().Url("/iom/r?redir=2"));
  EXPECT_EQ(BodyOf(followed[3].bytes), "hello");
  // 11 are followed, the 12th fails
  Request(MQ_LO, 42, IOM_LO_GET, server().Url("/iom/r?redir=12"), 0);
  auto tooMany = LayoutUntil(42);
  ASSERT_EQ(tooMany.size(), 13u);
  EXPECT_EQ(tooMany.back().code, IOM_LO_ERROR);
  EXPECT_EQ(tooMany.back().word4, 400);
  EXPECT_EQ(server().Find("/iom/r?redir=").size(), 4u + 12u);
}

TEST_F(IoManagerTest, CredentialsFollowARedirectOnlyToTheirOwnSchemeHostAndPort) {
  const std::string lines = "Referer: http://x/\r\nAuthorization: Basic alice:pw";
  struct Case {
    std::string from;  // the first URL (it redirects)
    std::string to;    // where it redirects, with the path the server logs
    const char* path;  // that path
    bool credentials;  // whether the redirect's target gets them in the 401 round
  } cases[] = {
      {server().Url("/iom/cr1"), "/iom/cr1-same?auth=alice:pw", "/iom/cr1-same", true},
      {server().Url("/iom/cr2"), server().Url("/iom/cr2-port?auth=alice:pw", "https"), "/iom/cr2-port", false},
      {server().Url("/iom/cr3"),
       "http://localhost:" + std::to_string(server().Port("http")) + "/iom/cr3-host?auth=alice:pw", "/iom/cr3-host",
       false},
      {server().Url("/iom/cr4", "https"), server().Url("/iom/cr4-plain?auth=alice:pw"), "/iom/cr4-plain", false},
      {server().Url("/iom/cr5", "https"), server().Url("/iom/cr5-tls?auth=alice:pw", "https"), "/iom/cr5-tls", true},
      // user information in a Location is taken out: the server's own credentials go on, not the Location's
      {server().Url("/iom/cr6"), WithUser("mallory:x", "/iom/cr6-user?auth=alice:pw"), "/iom/cr6-user", true},
  };
  int session = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const std::string from = c.from + "?status=302&h=Location:" + Escaped(c.to);
    Request(MQ_LO, ++session, IOM_LO_GET, from, 0, 0, lines);
    auto a = LayoutUntil(session);
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0].code, IOM_LO_REDIRECT);
    const std::string& told = a[0].bytes;
    const size_t authority = told.find("//") + 2;
    EXPECT_EQ(told.substr(authority, told.find_first_of("/?#", authority) - authority).find('@'), std::string::npos)
        << told;
    EXPECT_EQ(a.back().code, IOM_LO_DONE);
    std::string response;
    for (auto& x : a)
      if (x.code == IOM_LO_DATA_GET) response += x.bytes;
    EXPECT_EQ(BodyOf(response), c.credentials ? "hello" : "who are you");
    auto first = server().Find(c.from.substr(c.from.find("/iom/")) + "?");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].Has("Authorization"));  // nothing asked for them
    auto target = server().Starting(c.path);
    ASSERT_EQ(target.size(), c.credentials ? 2u : 1u);
    EXPECT_FALSE(target[0].Has("Authorization"));
    EXPECT_EQ(target[0].Header("Referer"), "http://x/");  // the other lines go on
    if (c.credentials) {
      EXPECT_EQ(target[1].Header("Authorization"), "Basic YWxpY2U6cHc=");
    }
  }
}

TEST_F(IoManagerTest, UserInformationInAUrlSendsNothingBeforeA401) {
  Request(MQ_PS, 110, IOM_GET, WithUser("alice:pw", "/iom/ui?auth=alice:pw"));
  auto a = Until(110);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  EXPECT_EQ(BodyOf(Data(a)), "who are you");  // the 401 page: nobody gave credentials for the round
  auto logged = server().Find("/iom/ui?");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_FALSE(logged[0].Has("Authorization"));
  // with the requester's Authorization line, the 401 round answers
  Request(MQ_PS, 111, IOM_GET, WithUser("alice:pw", "/iom/ui2?auth=alice:pw"), 1, 0, "Authorization: Basic alice:pw");
  auto b = Until(111);
  EXPECT_EQ(BodyOf(Data(b)), "hello");
  auto two = server().Find("/iom/ui2?");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FALSE(two[0].Has("Authorization"));
  EXPECT_EQ(two[1].Header("Authorization"), "Basic YWxpY2U6cHc=");
}

TEST_F(IoManagerTest, ASlowServerHoldsTheSlotNoLongerThanTheRequestLimit) {
  iom_setRequestLimit(30000);
  // one byte every 100 ms: never silent long enough for a time-out of the transport
  Request(MQ_PS, 120, IOM_GET, server().Url("/iom/drip?len=100000&drip=100"));
  Request(MQ_PS, 121, IOM_GET, server().Url("/iom/after-drip?body=next"));
  ASSERT_TRUE(Pump([] { return !server().Find("/iom/drip?").empty(); }, "the slow request at the server"));
  EXPECT_TRUE(server().Find("/iom/after-drip").empty());  // it waits for the slot
  sceKernelDelayThread(31u * 1000000u);                   // the virtual clock moves past the limit
  auto a = Until(120);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_ERROR);
  EXPECT_EQ(a.back().word4, 400);
  EXPECT_LT(BodyOf(Data(a)).size(), 100000u);
  auto b = Until(121);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().code, IOM_ANS_DONE);
  EXPECT_EQ(BodyOf(Data(b)), "next");
}

TEST_F(IoManagerTest, FreshCopiesComeFromTheCacheConditionalOnesAskAndPostsNever) {
  const std::string fresh = server().Url("/iom/fresh?h=Cache-Control:max-age=60&body=kept");
  for (int s = 50; s < 52; s++) {
    Request(MQ_PS, s, IOM_GET, fresh);
    EXPECT_EQ(BodyOf(Data(Until(s))), "kept");
  }
  EXPECT_EQ(server().Find("/iom/fresh?").size(), 1u);

  const std::string cond =
      server().Url("/iom/cond?ims=1&h=Last-Modified:Tue,%2014%20Nov%202023%2022:13:20%20GMT&body=page");
  for (int s = 52; s < 54; s++) {
    Request(MQ_PS, s, IOM_GET, cond);
    EXPECT_EQ(BodyOf(Data(Until(s))), "page");
  }
  auto asked = server().Find("/iom/cond?");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].Header("If-Modified-Since"), "Tue, 14 Nov 2023 22:13:20 GMT");

  const std::string post = server().Url("/iom/post?h=Cache-Control:max-age=600&echo=1");
  for (int s = 54; s < 56; s++) {
    Request(MQ_PS, s, IOM_POST, post, 1, 0, "Content-Type: application/x-www-form-urlencoded",
            "n=" + std::to_string(s));
    EXPECT_EQ(BodyOf(Data(Until(s))), "n=" + std::to_string(s));
  }
  EXPECT_EQ(server().Find("/iom/post?").size(), 2u);
  // a GET of the POST's URL is not answered with the POST's result either
  Request(MQ_PS, 56, IOM_GET, post);
  Until(56);
  EXPECT_EQ(server().Find("/iom/post?").size(), 3u);
}

// A 401 answer is shown but never kept for reuse, fresh as its headers may call it: the same page asked
// again goes to the server, and once the user gave credentials the page itself comes.
TEST_F(IoManagerTest, A401AnswerIsNeverKeptInTheCache) {
  const std::string refused = server().Url("/iom/refused?status=401&h=Cache-Control:max-age=600&body=no");
  for (int s = 57; s < 59; s++) {
    Request(MQ_PS, s, IOM_GET, refused);
    EXPECT_EQ(BodyOf(Data(Until(s))), "no");
  }
  EXPECT_EQ(server().Find("/iom/refused?").size(), 2u);
  const std::string locked = server().Url("/iom/locked?auth=alice:pw&h=Cache-Control:max-age=600");
  Request(MQ_PS, 59, IOM_GET, locked);
  EXPECT_EQ(BodyOf(Data(Until(59))), "who are you");
  Request(MQ_PS, 60, IOM_GET, locked, 1, 0, "Authorization: Basic alice:pw");
  EXPECT_EQ(BodyOf(Data(Until(60))), "hello");
}

TEST_F(IoManagerTest, CookiesTheServerSetsGoBackOnTheNextRequest) {
  Request(MQ_PS, 60, IOM_GET, server().Url("/iom/login?h=Set-Cookie:sid=abc&h=Set-Cookie:lang=ja"));
  Until(60);
  Request(MQ_PS, 61, IOM_GET, server().Url("/iom/home"));
  Until(61);
  const auto home = server().Find("/iom/home");
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].Header("Cookie"), "sid=abc; lang=ja");
  Post(MQ_PS, 62, IOM_CLEAR_COOKIES);
  auto cleared = Until(0, IOM_ANS_COOKIES_CLEARED);
  ASSERT_FALSE(cleared.empty());
  EXPECT_EQ(cleared.back().code, IOM_ANS_COOKIES_CLEARED);
  Request(MQ_PS, 63, IOM_GET, server().Url("/iom/home2"));
  Until(63);
  const auto home2 = server().Find("/iom/home2");
  ASSERT_EQ(home2.size(), 1u);
  EXPECT_FALSE(home2[0].Has("Cookie"));
}

TEST_F(IoManagerTest, ACookieFloodKeepsOnlyTheSitesFiftyNewest) {
  // 6,000 cookies of 100 bytes in three responses
  for (int i = 0; i < 3; i++) {
    Request(MQ_PS, 64 + i, IOM_GET, server().Url("/iom/flood?cookies=2000&cookiebase=" + std::to_string(i * 2000)));
    auto a = Until(64 + i);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  }
  EXPECT_EQ(ck_count(), CK_MAX_PER_SITE);
  Request(MQ_PS, 67, IOM_GET, server().Url("/iom/after-flood?body=still"));
  auto a = Until(67);
  EXPECT_EQ(BodyOf(Data(a)), "still");
  auto logged = server().Find("/iom/after-flood");
  ASSERT_EQ(logged.size(), 1u);
  const std::string cookie = logged[0].Header("Cookie");
  EXPECT_EQ(cookie.rfind("c5950=", 0), 0u) << cookie.substr(0, 40);
  EXPECT_EQ(std::count(cookie.begin(), cookie.end(), '='), CK_MAX_PER_SITE);
}

TEST_F(IoManagerTest, DuplicateAndCancelledRequests) {
  // the first stalls; a second with the same session is refused at once, the first goes on
  Request(MQ_PS, 70, IOM_GET, server().Url("/iom/slow?stall=1"));
  Request(MQ_PS, 70, IOM_GET, server().Url("/iom/dup"));
  auto a = Until(70);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_ERROR);
  EXPECT_EQ(a.back().word4, 400);
  // a cancel of every page-loader request ends the stalled one
  Post(MQ_PS, 0, IOM_CANCEL, 0, 0);
  auto c = Until(70);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back().code, IOM_ANS_ERROR);
  EXPECT_TRUE(server().Find("/iom/dup").empty());
  // with nothing to cancel the cancel itself is answered -307
  Post(MQ_PS, 71, IOM_CANCEL, 0, 1);
  auto d = Until(71);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.back().code, IOM_ANS_ERROR);
  EXPECT_EQ(d.back().word4, 400);
}

TEST_F(IoManagerTest, StoragePathsLiveFromTheStartToTheEnd) {
  struct Case {
    int which;
    const char* path;
  } cases[] = {
      {IOM_PATH_CACHE_DIR, "./cache"},
      {IOM_PATH_CACHE_INDEX, "./cache/index"},
      {IOM_PATH_CACHE_ENTRY, "./cache/%08u"},
      {IOM_PATH_COOKIE_DIR, "./cookie"},
      {IOM_PATH_COOKIE_FILE, "./cookie/cookies"},
      {IOM_PATH_SAVE_DIR, "./save"},
      {IOM_PATH_SAVE_INDEX, "./save/index"},
      {IOM_PATH_SAVE_ENTRY, "./save/%08u"},
      {IOM_PATH_SAVE_TEMP, "./save/.tmp"},
      {IOM_PATH_SSL_INI, "./data/ssl.ini"},
      {IOM_PATH_INDEX_NAME, "/index"},
      {IOM_PATH_ENTRY_NAME, "/%08u"},
  };
  for (const Case& c : cases) EXPECT_STREQ(iom_storagePath(c.which), c.path) << c.which;
  EXPECT_EQ(iom_storagePath(-1), nullptr);
  EXPECT_EQ(iom_storagePath(IOM_PATH_COUNT), nullptr);
  // a cookie save that does not fit asks for the cookie file's removal, which reaches no file here
  std::string query;
  for (char name = 'a'; name < 'g'; name++)
    query += "&h=Set-Cookie:" + std::string(1, name) + "=" + std::string(3000, name) + ";max-age=60";
  Request(MQ_PS, 90, IOM_GET, server().Url("/iom/big-cookie?body=ok" + query));
  auto a = Until(90);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  EXPECT_EQ(BodyOf(Data(a)), "ok");
  Request(MQ_PS, 91, IOM_GET, server().Url("/iom/after-big-cookie"));  // the first one's cookies are stored by now
  Until(91);
  EXPECT_EQ(ck_count(), 6);
  EXPECT_LT(ck_block()->used, 6 * 3000);  // what fitted
  Post(MQ_PS, 0, IOM_TERMINATE);
  Until(0, IOM_ANS_ENDED);
  OS_thread_join(thread_, nullptr);
  EXPECT_EQ(iom_storagePath(IOM_PATH_COOKIE_FILE), nullptr);
  // started again for the fixture's end
  ASSERT_EQ(OS_thread_create(&thread_, nullptr, iom_main, nullptr), 0);
  Post(MQ_PS, 0, IOM_START);
  auto started = Until(0, IOM_ANS_STARTED);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.back().code, IOM_ANS_STARTED);
}

TEST(IoManagerUrls, UserInformationAndOriginsOfRedirects) {
  struct Drop {
    const char* url;
    const char* want;
  } drops[] = {
      {"http://u:p@h.example/a", "http://h.example/a"},
      {"http://a@b@h.example:81/a@b?c@d#e@f", "http://h.example:81/a@b?c@d#e@f"},
      {"http://h.example:80:x@other.example/", "http://other.example/"},
      {"https://@h.example", "https://h.example"},
      {"http://h.example/path@x", "http://h.example/path@x"},
      {"http://h.example?q=u@v", "http://h.example?q=u@v"},
      {"mailto:u@h.example", "mailto:u@h.example"},
      {"/a//u@h", "/a//u@h"},
  };
  for (const Drop& d : drops) {
    std::string url = d.url;
    iom_dropUserInfo(url.data());
    EXPECT_STREQ(url.c_str(), d.want) << d.url;
  }
  struct Same {
    const char* a;
    const char* b;
    int same;
  } sames[] = {
      {"http://h.example/a", "HTTP://H.Example:80/b?c", 1},
      {"https://h.example/", "https://h.example:443/x", 1},
      {"http://h.example/", "https://h.example/", 0},
      {"http://h.example/", "http://h.example:8080/", 0},
      {"http://h.example/", "http://g.example/", 0},
      {"http://h.example/", "http://u:p@h.example/", 1},  // the same server: credentials are not a server
      {"http://h.example/", "not a url", 0},
      {"http://h.example/", nullptr, 0},
  };
  for (const Same& c : sames) EXPECT_EQ(iom_sameOrigin(c.a, c.b), c.same) << c.a << " " << (c.b ? c.b : "-");
}

TEST(IoManagerTexts, ConcatWritesEachTextUpToItsLengthOrItsEnd) {
  char buffer[64];
  EXPECT_EQ(text_concat(buffer, 3, -1, "./home", -1, "/cookie", -1, "/cookies"), 21);
  EXPECT_STREQ(buffer, "./home/cookie/cookies");
  EXPECT_EQ(text_concat(buffer, 2, 3, "abcdef", 10, "xy"), 5);  // cut at the length, or at the NUL
  EXPECT_STREQ(buffer, "abcxy");
  EXPECT_EQ(text_concat(buffer, 2, 0, "abc", -1, static_cast<const char*>(nullptr)), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(text_concat(buffer, 0), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(IoManagerTest, FetchToACallbackGetsTheBodyInPieces) {
  gSink.clear();
  const std::string url = server().Url("/iom/sink?len=5000");
  auto* f = static_cast<iom_FetchRecord*>(E_calloc(nullptr, sizeof(iom_FetchRecord) + url.size()));
  char* text = reinterpret_cast<char*>(f + 1);
  memcpy(text, url.data(), url.size());
  *f = iom_FetchRecord{9, int(url.size()), text, 0, nullptr, CollectSink};
  Post(MQ_PS, 80, IOM_FETCH_TO_SINK, 0, 0, f, int(sizeof(iom_FetchRecord) + url.size()));
  auto a = Until(80);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.back().code, IOM_ANS_DONE);
  EXPECT_EQ(gSink, BodyPattern(5000));
  for (auto& x : a) EXPECT_NE(x.code, IOM_ANS_DATA_GET);
  // a record without a callback is refused
  auto* bad = static_cast<iom_FetchRecord*>(E_calloc(nullptr, sizeof(iom_FetchRecord)));
  *bad = iom_FetchRecord{0, 3, "abc", 0, nullptr, nullptr};
  Post(MQ_PS, 81, IOM_FETCH_TO_SINK, 0, 0, bad, int(sizeof(iom_FetchRecord)));
  auto stopped = Until(81);
  ASSERT_FALSE(stopped.empty());
  EXPECT_EQ(stopped.back().code, IOM_ANS_ERROR);
}

}  // namespace
