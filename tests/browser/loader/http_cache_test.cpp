// The HTTP cache: its limits (CACHE_SIZE, 1 MiB an entry, 256 hosts, 1,000 entries), URLs without
// letter case, expiry on the virtual clock; and the expiry a response's headers give, read from a
// real loopback server, with a Last-Modified copy turned into a conditional request.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpCache.h"
#include "browser/loader/net/HttpDate.h"
#include "browser/loader/net/HttpTransport.h"
#include "common/HttpTestServer.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformKernel.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

using quj_test::HttpTestServer;

// Each test starts with default settings published through the global core_config and with an
// empty, running cache. Tests change config_ while the cache runs, and the new limits apply
// without another cache_init.
class HttpCacheTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    ASSERT_EQ(config_setDefaults(&config_), 0);
    core_config = &config_;
    ASSERT_EQ(cache_init(), 0);
  }
  // Runs in the reverse order of SetUp: the cache ends while core_config still points at live
  // settings, and only then are the settings freed. The count is read after cache_term, so it
  // shows that ending the cache drops its entries.
  void TearDown() override {
    cache_term();
    EXPECT_EQ(cache_entryCount(), 0);
    core_config = nullptr;
    config_free(&config_);
  }

  // A response of a header text and `body` bytes.
  static iom_Response Response(int body, int expires = -1, int lastModified = -1) {
    // The buffer holds the header text followed directly by the body, and the two lengths mark
    // where one ends and the other starts. The caller owns r.data. An expires of -1 stands for a
    // response that named no expiry.
    iom_Response r{};
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body) + "\r\n\r\n";
    r.data = buf_create(2048);
    buf_write(r.data, header.data(), int(header.size()));
    std::string bytes(size_t(body), 'x');
    if (body > 0) buf_write(r.data, bytes.data(), body);
    r.headerLength = int(header.size());
    r.bodyLength = body;
    r.expires = expires;
    r.lastModified = lastModified;
    return r;
  }
  static int Store(const std::string& url, int body, int expires = -1, int lastModified = -1) {
    iom_Response r = Response(body, expires, lastModified);
    int e = cache_store(url.c_str(), &r);
    // The buffer is freed as soon as the store returns, so whatever a later lookup finds must not
    // depend on it.
    buf_free(r.data);
    return e;
  }
  // Whether a lookup finds the URL; the copy is checked and freed.
  static bool Has(const std::string& url, int mode = CACHE_MODE_FRESH) {
    iom_Response out{};
    // A miss is no error: the lookup returns 0 either way, and only a null out.data tells that
    // nothing was found.
    EXPECT_EQ(cache_lookup(url.c_str(), &out, mode), 0);
    if (!out.data) return false;
    EXPECT_EQ(buf_getSize(out.data), out.headerLength + out.bodyLength);
    buf_free(out.data);
    return true;
  }

  core_Config config_{};
};

TEST_F(HttpCacheTest, SizeZeroSwitchesTheCacheOff) {
  config_setInt(&config_, CACHE_SIZE, 0);
  // The store still reports success with the cache off, so a caller can't tell from the result
  // whether anything was kept.
  EXPECT_EQ(Store("http://a.example/", 10), 0);
  EXPECT_EQ(cache_entryCount(), 0);
  EXPECT_FALSE(Has("http://a.example/"));
}

TEST_F(HttpCacheTest, ALargeResponseIsNotStoredAndRemovesTheOlderCopy) {
  ASSERT_EQ(Store("http://a.example/big", 1000), 0);
  EXPECT_TRUE(Has("http://a.example/big"));
  EXPECT_EQ(Store("http://a.example/big", 300000), 0);  // over the default 262,144
  // Looked up in the mode that ignores expiry, so that an older copy left behind would show up
  // even if it were stale.
  EXPECT_FALSE(Has("http://a.example/big", CACHE_MODE_ANY));
  EXPECT_EQ(cache_bytesHeld(), 0);
  // one entry holds at most 1 MiB, whatever the cache's size
  config_setInt(&config_, CACHE_SIZE, 4 << 20);
  // With a body of 0 the header is 38 bytes. The real body length has seven digits instead of one,
  // which adds 6 bytes, so header and body together come to CACHE_MAX_ENTRY_BYTES - 1, just inside
  // the limit.
  const int header = Response(0).headerLength;
  EXPECT_EQ(Store("http://a.example/mib", CACHE_MAX_ENTRY_BYTES - header - 7), 0);
  EXPECT_TRUE(Has("http://a.example/mib"));
  EXPECT_EQ(Store("http://a.example/over", CACHE_MAX_ENTRY_BYTES + 1), 0);
  EXPECT_FALSE(Has("http://a.example/over"));
  // the bytes held stay within the size: the oldest go
  config_setInt(&config_, CACHE_SIZE, 0x40000);
  // Each response takes 50,042 bytes with its header. Five make 250,210 and fit into 262,144, six
  // make 300,252 and don't, so the early ones have to go.
  for (int i = 0; i < 10; i++) ASSERT_EQ(Store("http://b.example/" + std::to_string(i), 50000), 0);
  EXPECT_LE(cache_bytesHeld(), 0x40000);
  EXPECT_FALSE(Has("http://b.example/0"));
  EXPECT_TRUE(Has("http://b.example/9"));
  config_setInt(&config_, CACHE_SIZE, 120000);
  // Applies the smaller size at once, without waiting for a store. Two of the responses make
  // 100,084 bytes and a third would pass 120,000, so number 7 must be gone.
  cache_trim();
  EXPECT_LE(cache_bytesHeld(), 120000);
  EXPECT_TRUE(Has("http://b.example/9"));
  EXPECT_FALSE(Has("http://b.example/7"));
}

TEST_F(HttpCacheTest, HostAndEntryLimitsEvictTheOldest) {
  // One-byte bodies make entries of 39 bytes, so neither the byte limit nor the entry limit comes
  // into play while the hosts are counted.
  for (int i = 0; i < CACHE_MAX_HOSTS; i++) ASSERT_EQ(Store("http://h" + std::to_string(i) + ".example/", 1), 0);
  ASSERT_EQ(Store("http://h1.example/second", 1), 0);  // h1 is now the most recently stored host
  EXPECT_EQ(cache_hostCount(), CACHE_MAX_HOSTS);
  ASSERT_EQ(Store("http://new.example/", 1), 0);
  EXPECT_EQ(cache_hostCount(), CACHE_MAX_HOSTS);
  EXPECT_FALSE(Has("http://h0.example/"));  // the least recently stored host lost its entry and went
  EXPECT_TRUE(Has("http://h1.example/"));
  // h1 was stored to again, so after h0 the next oldest host is h2. Evicting by the first store
  // would remove h1 here.
  ASSERT_EQ(Store("http://new2.example/", 1), 0);
  EXPECT_FALSE(Has("http://h2.example/"));
  EXPECT_TRUE(Has("http://h1.example/second"));
  // Starts over with an empty cache, as the hosts and entries of the first half would otherwise
  // count towards the limits below.
  cache_term();
  ASSERT_EQ(cache_init(), 0);

  for (int i = 0; i < CACHE_MAX_ENTRIES; i++) ASSERT_EQ(Store("http://one.example/" + std::to_string(i), 1), 0);
  EXPECT_EQ(cache_entryCount(), CACHE_MAX_ENTRIES);
  ASSERT_EQ(Store("http://other.example/", 1), 0);
  EXPECT_EQ(cache_entryCount(), CACHE_MAX_ENTRIES);
  EXPECT_FALSE(Has("http://one.example/0"));
  EXPECT_TRUE(Has("http://one.example/1"));
  EXPECT_TRUE(Has("http://other.example/"));
}

TEST_F(HttpCacheTest, TheLastEntryOfAHostCanBeTheOldestWhenTheEntryLimitIsReached) {
  ASSERT_EQ(Store("http://lone.example/a", 1), 0);
  // Counts from 1, so that these entries and the lone one make exactly CACHE_MAX_ENTRIES and the
  // next store has to evict.
  for (int i = 1; i < CACHE_MAX_ENTRIES; i++) ASSERT_EQ(Store("http://many.example/" + std::to_string(i), 1), 0);
  // the lone host's only entry is the oldest: it goes, and the new entry gets a host record of its own
  ASSERT_EQ(Store("http://lone.example/b", 1), 0);
  EXPECT_FALSE(Has("http://lone.example/a"));
  EXPECT_TRUE(Has("http://lone.example/b"));
  EXPECT_EQ(cache_hostCount(), 2);
}

TEST_F(HttpCacheTest, UrlsAreOneEntryWhateverTheirLetterCase) {
  ASSERT_EQ(Store("http://Example.COM/Path/A?Q=1", 5), 0);
  EXPECT_TRUE(Has("HTTP://example.com/path/a?q=1"));
  // Path and query are compared without case too, so this replaces the first entry; the body
  // length of 7 instead of 5 below proves it.
  ASSERT_EQ(Store("HTTP://EXAMPLE.com/PATH/a?q=1", 7), 0);
  EXPECT_EQ(cache_entryCount(), 1);
  iom_Response out{};
  ASSERT_EQ(cache_lookup("http://example.com/path/A?Q=1", &out, CACHE_MODE_ANY), 0);
  EXPECT_EQ(out.bodyLength, 7);
  buf_free(out.data);
  EXPECT_EQ(cache_lookup(nullptr, &out, CACHE_MODE_ANY), IOM_ERR_BAD_REQUEST);
  EXPECT_EQ(cache_lookup("no-scheme", &out, CACHE_MODE_ANY), IOM_ERR_BAD_REQUEST);
  // The record still held the pointer freed above, so a failing lookup has to reset it; otherwise
  // a caller testing out.data would use a dead buffer.
  EXPECT_EQ(out.data, nullptr);
  EXPECT_EQ(out.expires, -1);
}

TEST_F(HttpCacheTest, AnExpiryAMinuteAheadServesForAMinute) {
  const int now = tm_time(nullptr);
  ASSERT_EQ(Store("http://a.example/fresh", 3, now + 60), 0);
  // An expiry of 0 is stale from the start: the entry is stored, but only CACHE_MODE_ANY returns
  // it.
  ASSERT_EQ(Store("http://a.example/stale", 3, 0), 0);
  EXPECT_TRUE(Has("http://a.example/fresh"));
  EXPECT_FALSE(Has("http://a.example/stale"));
  EXPECT_TRUE(Has("http://a.example/stale", CACHE_MODE_ANY));
  // The delay is in microseconds and moves the virtual clock: 59 seconds stay within the 60, and
  // the 2 that follow make 61.
  sceKernelDelayThread(59u * 1000000u);
  EXPECT_TRUE(Has("http://a.example/fresh"));
  sceKernelDelayThread(2u * 1000000u);
  EXPECT_FALSE(Has("http://a.example/fresh"));
  iom_Response out{};
  ASSERT_EQ(cache_lookup("http://a.example/fresh", &out, CACHE_MODE_ANY), 0);
  // The entry was stored with now + 60; once that has passed, the lookup reports 0 instead of the
  // old time.
  EXPECT_EQ(out.expires, 0);
  buf_free(out.data);
}

// The expiry that a real response's headers give, through the transport.
class ResponseExpiryTest : public HttpCacheTest {
 protected:
  void SetUp() override {
    HttpCacheTest::SetUp();
    ASSERT_TRUE(server().ok()) << server().error();
    // The server is shared between tests, so its log is emptied for those that count their own
    // requests.
    server().ForgetLog();
    ASSERT_EQ(http_init(), 0);
    handle_ = http_create(11);
    ASSERT_NE(handle_, 0);
    http_set_options(handle_, 11);
  }
  void TearDown() override {
    http_delete(handle_);
    http_term();
    HttpCacheTest::TearDown();
  }
  static HttpTestServer& server() { return HttpTestServer::Get(); }

  // GET with the browser's headers (and a cached copy's If-Modified-Since); the response record.
  iom_Response Get(const std::string& url, const iom_Response* cached = nullptr, int* status = nullptr) {
    iom_Response r{};
    EXPECT_EQ(iom_buildRequestHeaders(handle_, url.c_str(), cached, nullptr, 0, 0), 0);
    EXPECT_EQ(http_send(handle_, "GET", url.c_str(), nullptr, 0), 0);
    // State 1 means the request is still under way. The loop polls about once a millisecond and
    // gives up after 20,000 rounds, so a hanging request fails the test instead of blocking it.
    int s = 1;
    for (int i = 0; i < 20000 && s == 1; i++) {
      s = http_state(handle_);
      if (s == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(s == 2 || s == 3) << s;
    if (status) *status = http_getstatuscode(handle_, nullptr);
    // Puts the header into r, and the loop below appends the body to the same buffer. bodyLength
    // isn't updated by that loop, and the caller frees r.data.
    EXPECT_EQ(iom_beginResponse(handle_, &r), 0);
    char buf[2048];
    for (int i = 0; i < 20000; i++) {
      int n = http_read(handle_, buf, sizeof buf);
      // A negative count ends the reading, while 0 only means that no data has arrived yet.
      if (n < 0) break;
      if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      buf_write(r.data, buf, n);
    }
    return r;
  }

  int handle_ = 0;
};

TEST_F(ResponseExpiryTest, ExpiryFromExpiresMaxAgeNoCacheAndPragma) {
  const int now = tm_time(nullptr);
  std::string future = http_formatDate(now + 3600);
  // The date travels in the URL's query, where a blank can't stand. The search can restart from
  // the front because the replacement holds no blank.
  for (size_t at; (at = future.find(' ')) != std::string::npos;) future.replace(at, 1, "%20");
  // In expires, -1 means that the headers gave no usable expiry, 0 that the response is stale at
  // once, and other values are absolute seconds counted from now.
  struct Case {
    std::string headers;
    int expires;
  } cases[] = {
      {"", -1},
      {"&h=Expires:" + future, now + 3600},
      {"&h=Cache-Control:max-age=60", now + 60},
      {"&h=Cache-Control:%20max-age%20=%2030", now + 30},
      {"&h=Cache-Control:max-age=99999999999", INT_MAX},  // far ahead: the last second, not a wrap
      {"&h=Cache-Control:no-cache", 0},
      {"&h=Cache-Control:NO-STORE", 0},
      {"&h=Cache-Control:private,%20no-cache", -1},  // only the first directive counts
      {"&h=Pragma:no-cache", 0},
      {"&h=Expires:" + future + "&h=Pragma:no-cache", 0},
      {"&h=Expires:not%20a%20date", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    iom_Response r = Get(server().Url("/cache/expiry?body=x" + c.headers));
    EXPECT_EQ(r.expires, c.expires);
    EXPECT_EQ(r.bodyLength, 1);
    buf_free(r.data);
  }
  // a Content-Length past the int range saturates rather than wraps
  const char* huge = "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n";
  iom_Response big{};
  // Parsed straight from a string, so no server has to announce such a length; 99,999,999,999 is
  // far above INT_MAX.
  ASSERT_EQ(iom_readResponseHeader(huge, int(strlen(huge)), &big), 0);
  EXPECT_EQ(big.bodyLength, INT_MAX);
  buf_free(big.data);
  iom_Response text = Get(server().Url("/cache/expiry?h=Content-Type:Text/Plain;%20charset=x"));
  EXPECT_EQ(text.plainText, 1);
  buf_free(text.data);
}

TEST_F(ResponseExpiryTest, ALastModifiedCopyMakesTheNextRequestConditional) {
  const std::string url =
      server().Url("/cache/cond?ims=1&h=Last-Modified:Tue,%2014%20Nov%202023%2022:13:20%20GMT&body=page");
  iom_Response first = Get(url);
  EXPECT_EQ(first.lastModified, 1700000000);
  EXPECT_EQ(first.expires, -1);
  // Get leaves the body length as the headers gave it, so it is counted here from the bytes
  // received before the cache relies on it.
  first.bodyLength = buf_getSize(first.data) - first.headerLength;
  ASSERT_EQ(cache_store(url.c_str(), &first), 0);
  buf_free(first.data);

  iom_Response copy{};
  // A copy without an expiry (-1) counts as fresh, so this mode finds it.
  ASSERT_EQ(cache_lookup(url.c_str(), &copy, CACHE_MODE_FRESH), 0);
  ASSERT_NE(copy.data, nullptr);
  int status = 0;
  iom_Response second = Get(url, &copy, &status);
  EXPECT_EQ(status, 304);
  buf_free(second.data);
  auto logged = server().Find("/cache/cond?");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_FALSE(logged[0].Has("If-Modified-Since"));
  EXPECT_EQ(logged[1].Header("If-Modified-Since"), "Tue, 14 Nov 2023 22:13:20 GMT");
  // the copy answers the 304: its body is the page
  std::string body(size_t(copy.bodyLength), 0);
  // The buffer starts with the header text, so reading the page begins after it.
  buf_seek(copy.data, copy.headerLength);
  buf_read(copy.data, body.data(), copy.bodyLength);
  EXPECT_EQ(body, "page");
  buf_free(copy.data);
}

}  // namespace
