// The HTTP library stand-in against a real server on loopback: requests and their headers, bodies in
// every transfer form, kept-alive connections, the 401 round, TLS verification and its failures,
// aborts, and time-outs on the virtual clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/HttpTestServer.h"
#include "common/ThreadWait.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformHttp.h"
#include "platform/PlatformKernel.h"

namespace {

using quj_test::BodyPattern;
using quj_test::HttpTestServer;

class HttpLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
    ASSERT_TRUE(server().ok()) << server().error();
    server().ForgetLog();
    PlatformHttpSetCaBundle(server().CaBundle().c_str());
    tmpl_ = sceHttpCreateTemplate(nullptr, 1, 1);
    ASSERT_GT(tmpl_, 0);
  }
  void TearDown() override {
    for (int r : requests_) sceHttpDeleteRequest(r);
    for (int c : connections_) sceHttpDeleteConnection(c);
    sceHttpDeleteTemplate(tmpl_);
    PlatformHttpSetCaBundle(nullptr);
  }
  static HttpTestServer& server() { return HttpTestServer::Get(); }

  int Connect(const std::string& url) {
    int c = sceHttpCreateConnectionWithURL(tmpl_, url.c_str(), 1);
    if (c > 0) connections_.push_back(c);
    return c;
  }
  int Request(int conn, int method, const std::string& url, uint64_t length = 0) {
    int r = sceHttpCreateRequestWithURL(conn, method, url.c_str(), length);
    if (r > 0) requests_.push_back(r);
    return r;
  }
  // Reads the whole body in 2048-byte reads.
  static std::string ReadAll(int req, int* result = nullptr) {
    std::string body;
    char buf[2048];
    for (;;) {
      int n = sceHttpReadData(req, buf, sizeof buf);
      if (n <= 0) {
        if (result) *result = n;
        return body;
      }
      body.append(buf, size_t(n));
    }
  }
  static std::string Header(int req) {
    char* text = nullptr;
    unsigned len = 0;
    if (sceHttpGetAllHeader(req, &text, &len) != 0) return {};
    return std::string(text, len);
  }
  // GET on a connection of its own: the send's result, then status and body.
  int Get(const std::string& url, int* status, std::string* body) {
    int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
    int e = sceHttpSendRequest(r, nullptr, 0);
    if (e != 0) return e;
    sceHttpGetStatusCode(r, status);
    int end = 0;
    *body = ReadAll(r, &end);
    return end;
  }

  int tmpl_ = 0;
  std::vector<int> requests_, connections_;
};

TEST_F(HttpLibraryTest, GetSendsExtraHeadersInOrderAndShowsTheRawHeaderText) {
  std::string url = server().Url("/hdr?h=X-One:1&body=abc");
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  const char* names[] = {"User-Agent", "Date", "Accept", "Accept-Encoding", "Cookie", "Referer"};
  for (const char* n : names) ASSERT_EQ(sceHttpAddExtraHeader(r, n, (std::string("v-") + n).c_str(), 0), 0);
  EXPECT_NE(sceHttpAddExtraHeader(r, "Bad", "a\r\nInjected: 1", 0), 0);  // no line breaks in a value
  ASSERT_EQ(sceHttpSendRequest(r, nullptr, 0), 0);
  int status = 0;
  ASSERT_EQ(sceHttpGetStatusCode(r, &status), 0);
  EXPECT_EQ(status, 200);
  std::string header = Header(r);
  EXPECT_EQ(header.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << header;
  EXPECT_NE(header.find("\r\nX-One: 1\r\n"), std::string::npos);
  EXPECT_EQ(header.substr(header.size() - 4), "\r\n\r\n");
  int end = 1;
  EXPECT_EQ(ReadAll(r, &end), "abc");
  EXPECT_EQ(end, 0);

  auto logged = server().Find("/hdr?");
  ASSERT_EQ(logged.size(), 1u);
  std::vector<std::string> order;
  for (auto& h : logged[0].headers)
    if (h.first != "Host" && h.first != "Connection") order.push_back(h.first);
  EXPECT_EQ(order, std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(logged[0].Header("Accept"), "v-Accept");
  EXPECT_FALSE(logged[0].Has("Injected"));
}

TEST_F(HttpLibraryTest, BodiesInEveryTransferForm) {
  struct Case {
    const char* query;
    int length;
  } cases[] = {
      {"len=0", 0},
      {"len=5000", 5000},
      {"len=100000", 100000},  // many reads, the transfer pauses while the reader lags
      {"len=7000&chunked=1", 7000},
      {"len=3000&nolen=1", 3000},  // ends with the connection
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    int status = 0;
    std::string body;
    EXPECT_EQ(Get(server().Url(std::string("/body?") + c.query), &status, &body), 0);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, BodyPattern(c.length));
  }
}

TEST_F(HttpLibraryTest, OnlyTheFinalResponsesHeaderTextWithCrLfLines) {
  for (const char* q : {"info=1", "lf=1&h=X-Bare:yes"}) {
    SCOPED_TRACE(q);
    std::string url = server().Url(std::string("/final?") + q);
    int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
    ASSERT_EQ(sceHttpSendRequest(r, nullptr, 0), 0);
    std::string header = Header(r);
    EXPECT_EQ(header.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << header;
    EXPECT_EQ(header.find("100 Continue"), std::string::npos);
    size_t bareLf = 0;
    for (size_t i = 0; i < header.size(); i++) bareLf += header[i] == '\n' && (i == 0 || header[i - 1] != '\r');
    EXPECT_EQ(bareLf, 0u) << header;
    EXPECT_EQ(ReadAll(r), "hello");
  }
}

TEST_F(HttpLibraryTest, ConnectionsStayAliveBetweenRequestsAndCloseWithTheirObject) {
  std::string base = server().Url("/keep");
  int c = Connect(base);
  for (int i = 0; i < 2; i++) {
    int r = Request(c, SCE_HTTP_METHOD_GET, base + "?n=" + std::to_string(i));
    ASSERT_EQ(sceHttpSendRequest(r, nullptr, 0), 0);
    EXPECT_EQ(ReadAll(r), "hello");
    sceHttpDeleteRequest(r);
  }
  int other = Connect(base);
  int r = Request(other, SCE_HTTP_METHOD_GET, base + "?n=2");
  ASSERT_EQ(sceHttpSendRequest(r, nullptr, 0), 0);
  ReadAll(r);
  auto logged = server().Find("/keep?n=");
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].connection, logged[1].connection);
  EXPECT_NE(logged[1].connection, logged[2].connection);
}

TEST_F(HttpLibraryTest, PostBodyInPiecesAndHeadWithoutBody) {
  std::string url = server().Url("/post?echo=1");
  std::string body = BodyPattern(700);
  int r = Request(Connect(url), SCE_HTTP_METHOD_POST, url, body.size());
  for (size_t at = 0; at < body.size(); at += 256)
    ASSERT_EQ(sceHttpSendRequest(r, body.data() + at, unsigned(std::min<size_t>(256, body.size() - at))), 0);
  EXPECT_EQ(ReadAll(r), body);
  auto logged = server().Find("/post?");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].method, "POST");
  EXPECT_EQ(logged[0].Header("Content-Length"), "700");
  EXPECT_FALSE(logged[0].Has("Content-Type"));
  EXPECT_FALSE(logged[0].Has("Expect"));
  EXPECT_EQ(logged[0].body, body);

  std::string head = server().Url("/head?len=4000");
  int h = Request(Connect(head), SCE_HTTP_METHOD_HEAD, head);
  ASSERT_EQ(sceHttpSendRequest(h, nullptr, 0), 0);
  EXPECT_NE(Header(h).find("Content-Length: 4000\r\n"), std::string::npos);
  char buf[16];
  EXPECT_EQ(sceHttpReadData(h, buf, sizeof buf), 0);
  EXPECT_EQ(server().Find("/head?")[0].method, "HEAD");
}

struct AuthAnswer {
  int calls = 0;
  std::string realm;
  const char* user = "alice";
  std::string body;
};

int AnswerAuth(int, const char* realm, char* user, char* password, const uint8_t** body, size_t* length, int* save,
               void* arg) {
  auto* a = static_cast<AuthAnswer*>(arg);
  a->calls++;
  a->realm = realm;
  strcpy(user, a->user);
  strcpy(password, "pass word:1");
  if (!a->body.empty()) {
    *body = reinterpret_cast<const uint8_t*>(a->body.data());
    *length = a->body.size();
  }
  *save = 0;
  return 0;
}

TEST_F(HttpLibraryTest, BasicRoundOnlyWhenTheServerAsksAndOnlyWithACallback) {
  // with a callback: asked once, the second answer is the one shown, the credentials go only there
  std::string url = server().Url("/auth?auth=alice:pass%20word:1&echo=1");
  AuthAnswer answer;
  answer.body = "again";
  int r = Request(Connect(url), SCE_HTTP_METHOD_POST, url, 5);
  ASSERT_EQ(sceHttpSetAuthInfoCB(r, AnswerAuth, &answer), 0);
  ASSERT_EQ(sceHttpSendRequest(r, "first", 5), 0);
  int status = 0;
  sceHttpGetStatusCode(r, &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(answer.realm, "test realm");
  EXPECT_EQ(ReadAll(r), "again");
  auto logged = server().Find("/auth?");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_FALSE(logged[0].Has("Authorization"));
  EXPECT_EQ(logged[0].body, "first");
  EXPECT_EQ(logged[1].Header("Authorization"), "Basic YWxpY2U6cGFzcyB3b3JkOjE=");
  EXPECT_EQ(logged[1].body, "again");

  // wrong credentials: the second 401 is shown and the callback is not asked again
  std::string url2 = server().Url("/auth2?auth=bob:x");
  AuthAnswer wrong;
  int r2 = Request(Connect(url2), SCE_HTTP_METHOD_GET, url2);
  sceHttpSetAuthInfoCB(r2, AnswerAuth, &wrong);
  ASSERT_EQ(sceHttpSendRequest(r2, nullptr, 0), 0);
  sceHttpGetStatusCode(r2, &status);
  EXPECT_EQ(status, 401);
  EXPECT_EQ(wrong.calls, 1);
  EXPECT_EQ(ReadAll(r2), "who are you");

  // no callback, or authentication disabled on the connection: the 401 comes back as it is
  std::string url3 = server().Url("/auth3?auth=bob:x");
  int c3 = Connect(url3);
  int r3 = Request(c3, SCE_HTTP_METHOD_GET, url3);
  AuthAnswer unused;
  sceHttpSetAuthInfoCB(r3, AnswerAuth, &unused);
  ASSERT_EQ(sceHttpDisableAuth(c3), 0);
  ASSERT_EQ(sceHttpSendRequest(r3, nullptr, 0), 0);
  sceHttpGetStatusCode(r3, &status);
  EXPECT_EQ(status, 401);
  EXPECT_EQ(unused.calls, 0);
  EXPECT_EQ(server().Find("/auth3?").size(), 1u);
}

// A 401 round whose second answer has no final status (a status below 100) fails as a protocol error,
// as the first answer would: the send does not report success without a status line and headers.
TEST_F(HttpLibraryTest, A401RoundWithoutAFinalSecondAnswerIsAProtocolError) {
  std::string url = server().Url("/authclose?auth=alice:pass%20word:1&authstatus=99");
  AuthAnswer answer;
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  ASSERT_EQ(sceHttpSetAuthInfoCB(r, AnswerAuth, &answer), 0);
  EXPECT_EQ(sceHttpSendRequest(r, nullptr, 0), SCE_HTTP_ERROR_PROTOCOL);
  EXPECT_EQ(answer.calls, 1);
  int status = 0;
  EXPECT_NE(sceHttpGetStatusCode(r, &status), 0);
  char* header = nullptr;
  unsigned length = 0;
  EXPECT_NE(sceHttpGetAllHeader(r, &header, &length), 0);
  EXPECT_EQ(server().Find("/authclose?").size(), 2u);
}

TEST_F(HttpLibraryTest, UserInformationInTheUrlIsNeverSent) {
  // no credentials before a challenge, and none from the URL in the 401 round: only the callback's
  const std::string path = "/userinfo?auth=alice:pass%20word:1&body=in";
  std::string url = "http://mallory:stolen@127.0.0.1:" + std::to_string(server().Port("http")) + path;
  int status = 0;
  std::string body;
  EXPECT_EQ(Get(url, &status, &body), 0);
  EXPECT_EQ(status, 401);
  AuthAnswer answer;
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  ASSERT_EQ(sceHttpSetAuthInfoCB(r, AnswerAuth, &answer), 0);
  ASSERT_EQ(sceHttpSendRequest(r, nullptr, 0), 0);
  sceHttpGetStatusCode(r, &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(ReadAll(r), "in");
  auto logged = server().Find("/userinfo?");
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].target, path);
  EXPECT_FALSE(logged[0].Has("Authorization"));
  EXPECT_FALSE(logged[1].Has("Authorization"));
  EXPECT_EQ(logged[2].Header("Authorization"), "Basic YWxpY2U6cGFzcyB3b3JkOjE=");
  // a user without a password is taken out too
  std::string userOnly = "http://mallory@127.0.0.1:" + std::to_string(server().Port("http")) + "/userinfo-only";
  EXPECT_EQ(Get(userOnly, &status, &body), 0);
  ASSERT_EQ(server().Find("/userinfo-only").size(), 1u);
  EXPECT_FALSE(server().Find("/userinfo-only")[0].Has("Authorization"));
}

TEST_F(HttpLibraryTest, BrokenFramingIsAProtocolError) {
  struct Case {
    const char* query;
    int result;  // of the send, or else of the read that ends the body
  } cases[] = {
      {"h=Content-Length:7", SCE_HTTP_ERROR_PROTOCOL},       // a second, different length
      {"h=Content-Length:%205%20", 0},                       // the same length twice
      {"h=Content-Length:5,%205", 0},                        // a list of the same length
      {"h=Content-Length:5,%206", SCE_HTTP_ERROR_PROTOCOL},  // a list that disagrees
      {"badchunk=1", SCE_HTTP_ERROR_PROTOCOL},
      {"bighead=200000", SCE_HTTP_ERROR_PROTOCOL},  // a header line past the library's limit
  };
  int n = 0;
  for (const char* name : {"http", "https"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.query);
      std::string url = server().Url("/framing" + std::to_string(n++) + "?" + c.query, name);
      int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
      int result = sceHttpSendRequest(r, nullptr, 0);
      if (result == 0) ReadAll(r, &result);
      EXPECT_EQ(result, c.result);
    }
}

TEST_F(HttpLibraryTest, TlsIsVerifiedAndFailuresCarryTheirDetail) {
  int status = 0;
  std::string body;
  EXPECT_EQ(Get(server().Url("/tls?body=secret", "https"), &status, &body), 0);
  EXPECT_EQ(body, "secret");

  sceHttpsDisableOption(0x3d);  // the host's call: verification stays on all the same
  struct Case {
    const char* server;
    uint32_t detail;
  } cases[] = {
      {"wrongname", SCE_HTTPS_DETAIL_NAME},
      {"expired", SCE_HTTPS_DETAIL_EXPIRED},
      {"notyet", SCE_HTTPS_DETAIL_NOT_YET_VALID},
      {"unknownca", SCE_HTTPS_DETAIL_UNKNOWN_CA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    std::string url = server().Url("/tls-bad", c.server);
    int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
    EXPECT_EQ(sceHttpSendRequest(r, nullptr, 0), SCE_HTTP_ERROR_SSL);
    int code = 0;
    uint32_t detail = 0;
    ASSERT_EQ(sceHttpsGetSslError(r, &code, &detail), 0);
    EXPECT_EQ(code, SCE_HTTPS_SSL_ERROR_CERT);
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(sceHttpGetStatusCode(r, &status), SCE_HTTP_ERROR_SSL);
  }
  EXPECT_TRUE(server().Find("/tls-bad").empty());  // nothing was sent to a server that failed

  // the system's store does not know the test authority
  PlatformHttpSetCaBundle(nullptr);
  std::string url = server().Url("/tls-system", "https");
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  EXPECT_EQ(sceHttpSendRequest(r, nullptr, 0), SCE_HTTP_ERROR_SSL);
  sceHttpsEnableOption(0x3d);
}

TEST_F(HttpLibraryTest, NetworkFailuresHaveTheirCodes) {
  // a port nobody listens on: bind one, then close it
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
  int r = Request(Connect(refused), SCE_HTTP_METHOD_GET, refused);
  EXPECT_EQ(sceHttpSendRequest(r, nullptr, 0), SCE_HTTP_ERROR_NETWORK);
  int err = 0;
  sceHttpGetNetworkErrno(r, &err);
  EXPECT_EQ(err, ECONNREFUSED);

  int status = 0;
  std::string body;
  EXPECT_EQ(Get(server().Url("/closed?close=1"), &status, &body), SCE_HTTP_ERROR_PROTOCOL);
  // a body cut short: what came is read, then the failure
  EXPECT_LT(Get(server().Url("/cut?len=6000&cut=100"), &status, &body), 0);
  EXPECT_EQ(body, BodyPattern(6000).substr(0, body.size()));

  // no such URL, or not one of the library's schemes
  EXPECT_LT(sceHttpCreateConnectionWithURL(tmpl_, "not a url", 1), 0);
  EXPECT_LT(sceHttpCreateConnectionWithURL(tmpl_, "ftp://127.0.0.1/", 1), 0);
  EXPECT_EQ(sceHttpSendRequest(12345678, nullptr, 0), SCE_HTTP_ERROR_UNKNOWN_ID);
}

TEST_F(HttpLibraryTest, AbortFromAnotherThreadEndsABlockedSend) {
  std::string url = server().Url("/stall-abort?stall=1");
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  int result = 0;
  std::thread sender([&] { result = sceHttpSendRequest(r, nullptr, 0); });
  EXPECT_TRUE(server().AwaitLogged("/stall-abort"));
  EXPECT_EQ(sceHttpAbortRequest(r), 0);
  sender.join();
  EXPECT_EQ(result, SCE_HTTP_ERROR_ABORTED);
}

TEST_F(HttpLibraryTest, TimeOutsRunOnThePlatformClock) {
  std::string url = server().Url("/stall-time?stall=1");
  int r = Request(Connect(url), SCE_HTTP_METHOD_GET, url);
  int result = 0;
  std::thread sender([&] { result = sceHttpSendRequest(r, nullptr, 0); });
  EXPECT_TRUE(server().AwaitLogged("/stall-time"));
  // the receive time-out is 120 s: the clock moves that far at once, no one waits for it
  sceKernelDelayThread(121u * 1000000u);
  sender.join();
  EXPECT_EQ(result, SCE_HTTP_ERROR_TIMEOUT);
}

// A headless program's kernel threads on virtual time: while the network's waits hold the clock, a
// frame thread (a vertical blank every 16,667 us) sees no frame pass during a request, however long the
// server takes to send its body; a server that never answers still ends in the receive time-out, counted
// on the host's time.
TEST_F(HttpLibraryTest, WhileTheNetworkHoldsTheClockNoFramePassesDuringARequest) {
  struct Run {
    std::string url;
    int tmpl;
    int result, status;
    std::string body;
    int64_t framesBefore, framesAfter;
  };
  static Run run;
  static std::atomic<int64_t> frames{0};
  static std::atomic<bool> done{false};
  const int shortTemplate = sceHttpCreateTemplate(nullptr, 1, 1);
  ASSERT_GT(shortTemplate, 0);
  ASSERT_EQ(sceHttpSetRecvTimeOut(shortTemplate, 300000), 0);
  const struct {
    const char* target;
    int tmpl;
    int result;
  } cases[] = {
      {"/drip?len=6&drip=80", tmpl_, 0},                               // the body comes a byte every 80 ms
      {"/stall-held?stall=1", shortTemplate, SCE_HTTP_ERROR_TIMEOUT},  // never an answer
  };
  PlatformKernelSetOutsideWaitsHoldClock(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    run = Run{server().Url(c.target), c.tmpl, 0, 0, "", 0, 0};
    frames = 0;
    done = false;
    const SceUID ticker = sceKernelCreateThread(
        "frames",
        [](SceSize, void*) {
          while (!done) {
            sceKernelDelayThread(16667);
            frames++;
          }
          return 0;
        },
        32, 0x4000, 0, nullptr);
    const SceUID requester = sceKernelCreateThread(
        "request",
        [](SceSize, void*) {
          const int conn = sceHttpCreateConnectionWithURL(run.tmpl, run.url.c_str(), 1);
          const int req = sceHttpCreateRequestWithURL(conn, SCE_HTTP_METHOD_GET, run.url.c_str(), 0);
          // Until this thread started, the frames ran freely; a zero delay returns once every other
          // thread waits, so the frames thread is not between a frame's end and its count here.
          sceKernelDelayThread(0);
          run.framesBefore = frames;
          run.result = sceHttpSendRequest(req, nullptr, 0);
          if (run.result == 0) {
            sceHttpGetStatusCode(req, &run.status);
            run.body = ReadAll(req, &run.result);
          }
          run.framesAfter = frames;
          sceHttpDeleteRequest(req);
          sceHttpDeleteConnection(conn);
          done = true;
          return 0;
        },
        32, 0x4000, 0, nullptr);
    ASSERT_EQ(sceKernelStartThread(ticker, 0, nullptr), 0);
    ASSERT_EQ(sceKernelStartThread(requester, 0, nullptr), 0);
    quj_test::WaitThreadEnd(requester);
    quj_test::WaitThreadEnd(ticker);
    sceKernelDeleteThread(requester);
    sceKernelDeleteThread(ticker);
    EXPECT_EQ(run.result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(run.status, 200);
      EXPECT_EQ(run.body.size(), 6u);
    }
    EXPECT_EQ(run.framesAfter, run.framesBefore);
  }
  PlatformKernelSetOutsideWaitsHoldClock(false);
  sceHttpDeleteTemplate(shortTemplate);
}

TEST(HttpPublicSuffixes, SuffixesAndRegistrableDomains) {
  struct Case {
    const char* name;
    bool suffix;
    const char* registrable;  // nullptr: none
  } cases[] = {
      {"com", true, nullptr},
      {"COM", true, nullptr},
      {"localhost", true, nullptr},
      {"co.jp", true, nullptr},
      {"github.io", true, nullptr},
      {"example.com", false, "example.com"},
      {"www.Example.com", false, "Example.com"},
      {"a.b.bank.co.jp", false, "bank.co.jp"},
      {"someone.github.io", false, "someone.github.io"},
      {"127.0.0.1", false, nullptr},
      {"::1", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlatformHttpIsPublicSuffix(c.name), c.suffix);
    const char* r = PlatformHttpRegistrableDomain(c.name);
    EXPECT_STREQ(r, c.registrable);
    if (r) {
      EXPECT_EQ(r + strlen(r), c.name + strlen(c.name));  // a tail of the name itself
    }
  }
}

TEST(HttpParsers, UriAndStatusLine) {
  const char* url = "https://user:pw@Example.com:8443/a/b?x=1#frag";
  size_t need = 0;
  ASSERT_EQ(sceHttpParseUri(nullptr, url, nullptr, &need, 0), 0);
  std::vector<char> buf(need);
  SceHttpUri u{};
  ASSERT_EQ(sceHttpParseUri(&u, url, buf.data(), nullptr, need), 0);
  EXPECT_STREQ(u.scheme, "https");
  EXPECT_STREQ(u.userName, "user");
  EXPECT_STREQ(u.password, "pw");
  EXPECT_STREQ(u.hostName, "Example.com");
  EXPECT_EQ(u.port, 8443);
  EXPECT_STREQ(u.path, "/a/b");
  EXPECT_STREQ(u.query, "x=1");
  ASSERT_EQ(sceHttpParseUri(nullptr, "http://h/", nullptr, &need, 0), 0);
  buf.assign(need, 0);
  ASSERT_EQ(sceHttpParseUri(&u, "http://h/", buf.data(), nullptr, need), 0);
  EXPECT_EQ(u.port, 80);
  EXPECT_EQ(u.userName, nullptr);
  EXPECT_NE(sceHttpParseUri(nullptr, "::nothing", nullptr, &need, 0), 0);

  int major = 0, minor = 0, status = 0;
  EXPECT_EQ(sceHttpParseStatusLine("HTTP/1.0 404 Not Found\r\n", 24, &major, &minor, &status), 0);
  EXPECT_EQ(major * 10 + minor, 10);
  EXPECT_EQ(status, 404);
  for (const char* bad : {"HTTP/1.1 20", "HTTP/1.1 2000", "HTTP/x.1 200", "http/1.1 200", "ICY 200 OK"})
    EXPECT_NE(sceHttpParseStatusLine(bad, strlen(bad), &major, &minor, &status), 0) << bad;
}

}  // namespace
