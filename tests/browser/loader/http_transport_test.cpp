// The HTTP transport against a real loopback server: the request headers the browser adds and their
// order, bodies, kept-alive connections, HEAD, the response header lookups, 401 credentials, TLS
// failures and status codes as the I/O manager's errors and status words, the status line's version
// word, resends of a request whose headers could not be fetched, aborts from the I/O manager's side while
// the sender thread blocks, and time-outs on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpDate.h"
#include "browser/loader/net/HttpTransport.h"
#include "browser/loader/net/IoManager.h"
#include "common/HttpTestServer.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformKernel.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

using quj_test::BodyPattern;
using quj_test::HttpTestServer;

class HttpTransportTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    ASSERT_TRUE(server().ok()) << server().error();
    server().ForgetLog();
    PlatformHttpSetCaBundle(server().CaBundle().c_str());
    ASSERT_EQ(config_setDefaults(&config_), 0);
    ASSERT_EQ(config_setText(&config_, UNIT_ID, "unit-7"), 0);
    core_config = &config_;
    block_ = PlatformHeapAlloc(0x4000, 16);
    ASSERT_EQ(ck_attachBlock(0, block_, 0x4000), 0);
    ASSERT_EQ(ck_init(), 0);
    ASSERT_EQ(http_init(), 0);
    handle_ = http_create(11);
    ASSERT_NE(handle_, 0);
    ASSERT_EQ(http_set_options(handle_, 11), 0);
  }
  void TearDown() override {
    if (handle_) http_delete(handle_);
    EXPECT_EQ(http_term(), 0);
    ck_term();
    PlatformHeapFree(block_);
    core_config = nullptr;
    config_free(&config_);
    PlatformHttpSetCaBundle(nullptr);
  }
  static HttpTestServer& server() { return HttpTestServer::Get(); }

  // Polls the state until it is no longer "in progress".
  int Await(int handle = 0) {
    handle = handle ? handle : handle_;
    for (int i = 0; i < 20000; i++) {
      int s = http_state(handle);
      if (s != 1) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
  }
  // Reads the body to its end; *end gets -105 or the error.
  std::string ReadBody(int* end = nullptr) {
    std::string body;
    char buf[HTTP_READ_SIZE];
    for (int i = 0; i < 200000; i++) {
      int n = http_read(handle_, buf, sizeof buf);
      if (n > 0) {
        body.append(buf, size_t(n));
      } else if (n < 0) {
        if (end) *end = n;
        return body;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return body;
  }
  // A whole exchange with the browser's headers: the status (or the error) and the body.
  int Fetch(const char* method, const std::string& url, std::string* body = nullptr, const std::string& lines = "",
            const std::string& post = "", const iom_Response* cached = nullptr) {
    EXPECT_EQ(iom_buildRequestHeaders(handle_, url.c_str(), cached, lines.c_str(), int(lines.size()), 1), 0);
    int e = http_send(handle_, method, url.c_str(), post.data(), int(post.size()));
    if (e != 0) return e;
    int s = Await();
    if (s < 0) return s;
    int status = http_getstatuscode(handle_, nullptr);
    if (strcmp(method, "HEAD") == 0) return status;
    int end = 0;
    std::string b = ReadBody(&end);
    if (body) *body = b;
    EXPECT_EQ(end, HTTP_END);
    return status;
  }

  core_Config config_{};
  void* block_ = nullptr;
  int handle_ = 0;
};

TEST_F(HttpTransportTest, BrowserHeadersGoOutInTheirOrderBeforeTheCallersLines) {
  std::string url = server().Url("/order?body=page");
  ASSERT_EQ(ck_setFromHeader(url.c_str(), "sid=42", 0), 0);
  iom_Response cached{};
  cached.data = buf_create(64);
  cached.lastModified = 1700000000;
  std::string body;
  EXPECT_EQ(Fetch("GET", url, &body, "Referer: http://from.example/\r\nContent-Type: text/plain", "", &cached), 200);
  buf_free(cached.data);
  EXPECT_EQ(body, "page");
  auto logged = server().Find("/order?");
  ASSERT_EQ(logged.size(), 1u);
  std::vector<std::string> names;
  for (auto& h : logged[0].headers)
    if (h.first != "Host") names.push_back(h.first);
  EXPECT_EQ(names, (std::vector<std::string>{"User-Agent", "Date", "Accept", "Accept-Encoding", "If-Modified-Since",
                                             "Cookie", "Referer", "Content-Type"}));
  const auto& r = logged[0];
  EXPECT_EQ(r.Header("User-Agent"), "QDNV PSP BROWSER 0209 (unit-7)");
  EXPECT_EQ(http_parseDate(r.Header("Date").c_str()), tm_time(nullptr));
  EXPECT_EQ(r.Header("Accept"), "text/html, image/png, image/gif, image/jpeg, */*;q=0.1");
  EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
  EXPECT_EQ(r.Header("If-Modified-Since"), "Tue, 14 Nov 2023 22:13:20 GMT");
  EXPECT_EQ(r.Header("Cookie"), "sid=42");
  EXPECT_EQ(r.Header("Referer"), "http://from.example/");
}

TEST_F(HttpTransportTest, BodiesAndKeptAliveConnections) {
  std::string body;
  EXPECT_EQ(Fetch("GET", server().Url("/keep?len=9000"), &body), 200);
  EXPECT_EQ(body, BodyPattern(9000));
  EXPECT_EQ(Fetch("GET", server().Url("/keep?len=100000&chunked=1"), &body), 200);
  EXPECT_EQ(body, BodyPattern(100000));
  EXPECT_EQ(Fetch("GET", server().Url("/keep?len=0"), &body), 200);
  EXPECT_EQ(body, "");
  // another host name for the same server: a new connection
  EXPECT_EQ(Fetch("GET", "http://localhost:" + std::to_string(server().Port("http")) + "/keep?len=1", &body), 200);
  auto logged = server().Find("/keep?");
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0].connection, logged[1].connection);
  EXPECT_EQ(logged[1].connection, logged[2].connection);
  EXPECT_NE(logged[2].connection, logged[3].connection);

  std::string post = BodyPattern(1000);
  EXPECT_EQ(
      Fetch("POST", server().Url("/keep-post?echo=1"), &body, "Content-Type: application/x-www-form-urlencoded", post),
      200);
  EXPECT_EQ(body, post);
  auto posted = server().Find("/keep-post?");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, post);
  EXPECT_EQ(posted[0].Header("Content-Length"), "1000");
}

TEST_F(HttpTransportTest, CookiesTheServerSetsComeBackWithinTheirHost) {
  // what the I/O manager does with a response's Set-Cookie headers, then the next request's Cookie
  std::string url =
      server().Url("/set?h=Set-Cookie:a=1&h=Set-Cookie:b=2;%20path=/set&h=Set-Cookie:evil=1;%20domain=example.com");
  ASSERT_EQ(Fetch("GET", url), 200);
  for (int i = 0; const char* v = http_getSetCookie(handle_, i); i++) ck_setFromHeader(url.c_str(), v, 0);
  EXPECT_EQ(Fetch("GET", server().Url("/set/again")), 200);
  EXPECT_EQ(Fetch("GET", server().Url("/other")), 200);
  EXPECT_EQ(Fetch("GET", "http://localhost:" + std::to_string(server().Port("http")) + "/set/x"), 200);
  EXPECT_EQ(server().Find("/set/again")[0].Header("Cookie"), "a=1; b=2");
  EXPECT_EQ(server().Find("/other")[0].Header("Cookie"), "a=1");
  EXPECT_FALSE(server().Find("/set/x")[0].Has("Cookie"));  // host-only: not to another host name
  EXPECT_EQ(ck_count(), 2);                                // the foreign domain was refused
}

TEST_F(HttpTransportTest, HeadStaysUntilAbortedAndHeaderLookupsFindEveryOccurrence) {
  std::string url = server().Url(
      "/head?h=Set-Cookie:a=1&h=Set-Cookie2:x=9&h=set-cookie:b=2&h=Set-Cookie%20:%20c=3&h=Content-Type:text/html");
  ASSERT_EQ(iom_buildRequestHeaders(handle_, url.c_str(), nullptr, nullptr, 0, 0), 0);
  ASSERT_EQ(http_send(handle_, "HEAD", url.c_str(), nullptr, 0), 0);
  EXPECT_EQ(Await(), 2);
  EXPECT_EQ(http_state(handle_), 2);
  int version = 0;
  EXPECT_EQ(http_getstatuscode(handle_, &version), 200);
  EXPECT_EQ(version, 11);
  EXPECT_STREQ(http_getSetCookie(handle_, 0), "a=1");
  EXPECT_STREQ(http_getSetCookie(handle_, 1), "b=2");  // Set-Cookie2 is another header
  EXPECT_STREQ(http_getSetCookie(handle_, 2), "c=3");
  EXPECT_EQ(http_getSetCookie(handle_, 3), nullptr);
  EXPECT_STREQ(http_getContentType(handle_), "text/html");
  EXPECT_EQ(http_getLocation(handle_), nullptr);
  EXPECT_EQ(http_abort(handle_, 0), 0);
  EXPECT_EQ(http_state(handle_), 0);
  EXPECT_EQ(server().Find("/head?")[0].method, "HEAD");
  // the object serves the next request as before
  std::string body;
  EXPECT_EQ(Fetch("GET", server().Url("/after-head?body=ok"), &body), 200);
  EXPECT_EQ(body, "ok");
}

TEST_F(HttpTransportTest, CredentialsFromAnAuthorizationLineGoOnlyToAChallenge) {
  std::string body;
  // the password runs to the end of the line, blanks and ':' included
  std::string lines = "Authorization: Basic alice:pass word:1";
  EXPECT_EQ(Fetch("GET", server().Url("/auth?auth=alice:pass%20word:1&body=in"), &body, lines), 200);
  EXPECT_EQ(body, "in");
  auto logged = server().Find("/auth?");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_FALSE(logged[0].Has("Authorization"));
  EXPECT_EQ(logged[1].Header("Authorization"), "Basic YWxpY2U6cGFzcyB3b3JkOjE=");
  // without credentials the 401 is an answer like any other
  EXPECT_EQ(Fetch("GET", server().Url("/auth-none?auth=a:b"), &body), 401);
  EXPECT_EQ(body, "who are you");
  // a POST is sent again with its body
  EXPECT_EQ(Fetch("POST", server().Url("/auth-post?auth=u:p&echo=1"), &body, "Authorization: Basic u:p", "form=1"),
            200);
  EXPECT_EQ(body, "form=1");
  auto posts = server().Find("/auth-post?");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].body, "form=1");
}

TEST_F(HttpTransportTest, FailuresBecomeTheIoManagersErrorsAndStatusWords) {
  struct Case {
    std::string url;
    int transport;  // http_state's error, or 0 for a response with that status
    int status;
    int statusWord;
  } cases[] = {
      {server().Url("/e", "wrongname"), HTTP_ERR_SSL_NAME, 0, 1601},
      {server().Url("/e", "expired"), HTTP_ERR_SSL_EXPIRED, 0, 1602},
      {server().Url("/e", "notyet"), HTTP_ERR_SSL_NOT_YET_VALID, 0, 1603},
      {server().Url("/e", "unknownca"), HTTP_ERR_SSL_UNKNOWN_CA, 0, 1604},
      {server().Url("/e?status=400"), 0, 400, 1400},
      {server().Url("/e?status=404"), 0, 404, 1404},
      {server().Url("/e?status=416"), 0, 416, 1416},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_EQ(iom_buildRequestHeaders(handle_, c.url.c_str(), nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(http_send(handle_, "GET", c.url.c_str(), nullptr, 0), 0);
    int state = Await();
    int id;
    if (c.transport) {
      EXPECT_EQ(state, c.transport);
      id = iom_mapTransportError(state);
    } else {
      EXPECT_TRUE(state == 2 || state == 3) << state;  // the body may be in already
      EXPECT_EQ(http_getstatuscode(handle_, nullptr), c.status);
      id = iom_statusError(c.status);
    }
    EXPECT_EQ(iom_statusWord(id), c.statusWord);
    http_abort(handle_, 0);
    http_clear_error(handle_);
  }
  // a refused connection is a platform error: -300, status word 400
  std::string refused = "http://127.0.0.1:1/";
  ASSERT_EQ(http_send(handle_, "GET", refused.c_str(), nullptr, 0), 0);
  int state = Await();
  EXPECT_EQ(state, SCE_HTTP_ERROR_NETWORK);
  EXPECT_EQ(iom_mapTransportError(state), IOM_ERR_REFUSED);
  EXPECT_EQ(iom_statusWord(IOM_ERR_REFUSED), 400);
  http_abort(handle_, 0);
  // bad arguments
  EXPECT_EQ(http_send(handle_, "GET", "", nullptr, 0), HTTP_ERR_ARG);
  EXPECT_EQ(http_send(0, "GET", refused.c_str(), nullptr, 0), HTTP_ERR_ARG);
  EXPECT_EQ(http_send(handle_ + 8, "GET", refused.c_str(), nullptr, 0), HTTP_ERR_ARG);
  EXPECT_LT(http_send(handle_, "GET", "http://", nullptr, 0), 0);
  EXPECT_EQ(iom_mapTransportError(HTTP_ERR_ARG), IOM_ERR_BAD_REQUEST);
  EXPECT_EQ(iom_mapTransportError(HTTP_ERR_CONNECT), IOM_ERR_CONNECT);
  EXPECT_EQ(iom_statusWord(IOM_ERR_CONNECT), -1);
}

TEST_F(HttpTransportTest, TheVersionWordOfTheStatusLine) {
  struct Case {
    const char* path;
    int version;
  } cases[] = {{"/version-10?version=1.0&body=old", 10}, {"/version-11?body=new", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Fetch("GET", server().Url(c.path)), 200);
    int version = 0;
    EXPECT_EQ(http_getstatuscode(handle_, &version), 200);
    EXPECT_EQ(version, c.version);
  }
}

// How many of the next header fetches fail: the test program is linked with the platform's
// sceHttpGetAllHeader wrapped (see CMakeLists.txt), so a send that went out and was answered can still
// fail before the transport has its headers.
std::atomic<int> failingHeaderFetches{0};
constexpr int kHeaderFetchError = SCE_HTTP_ERROR_TIMEOUT;
// How many of the next header fetches succeed with this text in place of the response's headers.
std::atomic<int> replacedHeaderFetches{0};
const char* gReplacedHeader = "";

}  // namespace

extern "C" int __real__Z19sceHttpGetAllHeaderiPPcPj(int request, char** header, unsigned* length);
extern "C" int __wrap__Z19sceHttpGetAllHeaderiPPcPj(int request, char** header, unsigned* length) {
  if (failingHeaderFetches.load() > 0) {
    failingHeaderFetches--;
    return kHeaderFetchError;
  }
  if (replacedHeaderFetches.load() > 0 && header && length) {
    replacedHeaderFetches--;
    *header = const_cast<char*>(gReplacedHeader);
    *length = unsigned(strlen(gReplacedHeader));
    return 0;
  }
  return __real__Z19sceHttpGetAllHeaderiPPcPj(request, header, length);
}

namespace {

// A request whose headers could not be fetched is sent again, at most HTTP_MAX_RESENDS times, and the
// server sees each sending; a send that fails (the connection closed without an answer) is reported
// at once.
TEST_F(HttpTransportTest, AFailedHeaderFetchIsResentAFixedNumberOfTimes) {
  struct Case {
    const char* path;
    int failures;  // header fetches that fail
    size_t sent;   // requests the server sees
    int state;     // what the transport reports at the end
    const char* body;
  } cases[] = {
      {"/refetch-1?body=one", 1, 2, 2, "one"},
      {"/refetch-2?body=two", 2, 3, 2, "two"},
      {"/refetch-all?body=never", 1000, 1 + HTTP_MAX_RESENDS, kHeaderFetchError, nullptr},
      {"/dropped?close=1", 0, 1, SCE_HTTP_ERROR_PROTOCOL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    failingHeaderFetches = c.failures;
    std::string body;
    int got = Fetch("GET", server().Url(c.path), c.body ? &body : nullptr);
    failingHeaderFetches = 0;
    EXPECT_EQ(server().Find(c.path).size(), c.sent);
    if (c.body) {
      EXPECT_EQ(got, 200);
      EXPECT_EQ(body, c.body);
    } else {
      EXPECT_EQ(got, c.state);
      http_abort(handle_, 0);
      http_clear_error(handle_);
    }
  }
  // the object serves the next request as before
  std::string body;
  EXPECT_EQ(Fetch("GET", server().Url("/after-refetch?body=back"), &body), 200);
  EXPECT_EQ(body, "back");
}

// A header fetch that succeeds without a status line is a protocol error: the status cannot be read,
// the I/O manager answers with status word 400, and the request is not sent again.
TEST_F(HttpTransportTest, HeadersWithoutAStatusLineAreAProtocolError) {
  for (const char* header : {"", "\r\n", "Content-Type: text/html\r\n\r\n"}) {
    SCOPED_TRACE(header);
    const std::string path = "/no-status-" + std::to_string(strlen(header)) + "?body=x";
    gReplacedHeader = header;
    replacedHeaderFetches = 1;
    const int got = Fetch("GET", server().Url(path.c_str()));
    replacedHeaderFetches = 0;
    EXPECT_EQ(got, HTTP_ERR_NO_HEADER);
    EXPECT_EQ(iom_statusWord(iom_statusError(got)), 400);
    EXPECT_EQ(server().Find(path.c_str()).size(), 1u);
    http_abort(handle_, 0);
    http_clear_error(handle_);
  }
  std::string body;
  EXPECT_EQ(Fetch("GET", server().Url("/after-no-status?body=back"), &body), 200);
  EXPECT_EQ(body, "back");
}

TEST_F(HttpTransportTest, AbortWhileTheSenderThreadBlocks) {
  std::string url = server().Url("/stall-abort?stall=1");
  ASSERT_EQ(http_send(handle_, "GET", url.c_str(), nullptr, 0), 0);
  char buf[16];
  EXPECT_EQ(http_read(handle_, buf, sizeof buf), 0);  // nothing yet
  ASSERT_TRUE(server().AwaitLogged("/stall-abort"));
  EXPECT_EQ(http_state(handle_), 1);
  EXPECT_EQ(http_abort(handle_, 0), 0);
  EXPECT_EQ(http_state(handle_), 0);
  std::string body;
  EXPECT_EQ(Fetch("GET", server().Url("/after-abort?body=fine"), &body), 200);
  EXPECT_EQ(body, "fine");
}

TEST_F(HttpTransportTest, AStalledServerTimesOutOnTheVirtualClock) {
  std::string url = server().Url("/stall-time?stall=1");
  ASSERT_EQ(http_send(handle_, "GET", url.c_str(), nullptr, 0), 0);
  ASSERT_TRUE(server().AwaitLogged("/stall-time"));
  sceKernelDelayThread(60u * 1000000u);
  EXPECT_EQ(http_state(handle_), 1);  // the receive time-out is 120 s
  sceKernelDelayThread(61u * 1000000u);
  int state = Await();
  EXPECT_EQ(state, SCE_HTTP_ERROR_TIMEOUT);
  EXPECT_EQ(iom_mapTransportError(state), IOM_ERR_REFUSED);
}

}  // namespace
