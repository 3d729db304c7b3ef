// The cookie jar: cookies stored from Set-Cookie values and sent back by domain, path and scheme, the
// safe domain rules, expiry, the persistent block's text and check word, and its limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "browser/host/api/CoreConfig.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpDate.h"
#include "platform/ConsoleHeap.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

constexpr int kBlockSize = 0x10000;

class CookieJarTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    block_ = static_cast<uint8_t*>(PlatformHeapAlloc(kBlockSize, 16));
    ASSERT_EQ(ck_attachBlock(0, block_, kBlockSize), 0);
    ASSERT_EQ(ck_init(), 0);
  }
  void TearDown() override {
    ck_term();
    PlatformHeapFree(block_);
  }

  static void Set(const char* host, const char* path, const char* value, int secure = 0) {
    const ck_Request r{secure, host, path};
    EXPECT_EQ(ck_setForRequest(&r, value), 0) << value;
  }
  // The Cookie value for the request, "" for none.
  static std::string Get(const char* host, const char* path = "/", int secure = 0) {
    const ck_Request r{secure, host, path};
    char* text = ck_buildForRequest(&r);
    std::string s = text ? text : "";
    E_free(nullptr, text);
    return s;
  }
  static std::string BlockText() {
    const ck_Block* b = ck_block();
    return std::string(reinterpret_cast<const char*>(b->start), size_t(b->used));
  }
  static uint32_t Recomputed() {
    const ck_Block* b = ck_block();
    uint32_t sum = uint32_t(b->size) + uint32_t(b->used);
    for (int i = 0; i < b->size; i += 4) {
      uint32_t w;
      std::memcpy(&w, b->start + i, 4);
      sum += w;
    }
    return sum;
  }
  void Restart() {
    ck_term();
    ASSERT_EQ(ck_attachBlock(1, nullptr, 0), 0);
    ASSERT_EQ(ck_init(), 0);
  }
  static void SetClock(int hour, int minute, int second) {
    PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, uint16_t(hour), uint16_t(minute), uint16_t(second), 0});
  }

  uint8_t* block_ = nullptr;
};

TEST_F(CookieJarTest, PersistentCookieIsWrittenToTheBlockWithItsCheckWord) {
  Set("www.example.com", "/index.html", "a=1; path=/; expires=Thu, 01 Jan 2037 00:00:00 GMT");
  EXPECT_EQ(BlockText(), "http://www.example.com/\na=1; expires=Thu, 01 Jan 2037 00:00:00 GMT; version=1;\n");
  EXPECT_EQ(ck_block()->check, Recomputed());
  EXPECT_EQ(ck_block()->position, 0);
  EXPECT_EQ(Get("www.example.com"), "a=1");

  Set("shop.example.com", "/", "s=2; domain=example.com; secure; version=0; max-age=60");
  EXPECT_EQ(BlockText(),
            "http://www.example.com/\na=1; expires=Thu, 01 Jan 2037 00:00:00 GMT; version=1;\n"
            "https://example.com/\ns=2; domain=example.com; expires=Wed, 01 May 2024 12:01:00 GMT; secure; "
            "version=0;\n");
  EXPECT_EQ(ck_block()->check, Recomputed());
}

TEST_F(CookieJarTest, KeptCookiesComeBackAfterARestartAndAChangedBlockIsRefused) {
  Set("www.example.com", "/dir/page", "a=1; path=/dir/sub; max-age=3600");
  Set("shop.example.com", "/", "d=2; domain=.example.com; max-age=3600");
  Set("www.example.com", "/", "session=3");
  Restart();
  EXPECT_EQ(Get("www.example.com", "/dir/sub/x"), "a=1; d=2");
  EXPECT_EQ(Get("www.example.com", "/dir/other"), "d=2");    // the saved path is kept whole
  EXPECT_EQ(Get("a.www.example.com", "/dir/sub/x"), "d=2");  // host-only stays host-only
  EXPECT_EQ(Get("other.example.com"), "d=2");                // the domain cookie stays a domain cookie

  ck_term();
  block_[10] ^= 1;
  EXPECT_EQ(ck_attachBlock(1, nullptr, 0), -1);
  block_[10] ^= 1;
  EXPECT_EQ(ck_attachBlock(1, nullptr, 0), 0);
  ASSERT_EQ(ck_init(), 0);
}

TEST_F(CookieJarTest, FormattingRoundsTheBlockToWholeWords) {
  ck_term();
  std::vector<uint8_t> bytes(128, 0);
  uint8_t* at = bytes.data() + (4 - reinterpret_cast<uintptr_t>(bytes.data()) % 4) % 4 + 2;  // 2 above a word
  ASSERT_EQ(ck_attachBlock(0, at, 100), 0);
  EXPECT_EQ(ck_block()->start, at + 2);
  EXPECT_EQ(ck_block()->size, 96);
  EXPECT_EQ(ck_block()->used, 0);
  for (int i = 0; i < 96; ++i) ASSERT_EQ(at[2 + i], 0xA5) << i;
  EXPECT_EQ(at[0], 0);
  EXPECT_EQ(at[98], 0);
  EXPECT_EQ(ck_block()->check, Recomputed());

  // A block too small for every cookie keeps those that fit.
  ASSERT_EQ(ck_init(), 0);
  Set("a.example", "/", "first=1; max-age=100");
  Set("a.example", "/", "second=2; max-age=100");
  // the second's first line fitted, its second did not
  EXPECT_EQ(BlockText(),
            "http://a.example/\nfirst=1; expires=Wed, 01 May 2024 12:01:40 GMT; version=1;\nhttp://a.example/\n");
  EXPECT_EQ(ck_block()->check, Recomputed());
  EXPECT_EQ(Get("a.example"), "first=1; second=2");
  ck_term();
  ASSERT_EQ(ck_attachBlock(1, nullptr, 0), 0);
  ASSERT_EQ(ck_init(), 0);
  EXPECT_EQ(Get("a.example"), "first=1");
  ck_term();
  ASSERT_EQ(ck_attachBlock(0, block_, kBlockSize), 0);
  ASSERT_EQ(ck_init(), 0);
}

TEST_F(CookieJarTest, SessionCookiesTakeTheDirectoryOfThePathAndAreNeverSaved) {
  Set("h.example", "/dir/page.html", "a=1");
  EXPECT_EQ(Get("h.example", "/dir/x"), "a=1");
  EXPECT_EQ(Get("h.example", "/DIR/x"), "a=1");  // paths compare without case
  EXPECT_EQ(Get("h.example", "/dir"), "");       // shorter than the cookie's path
  EXPECT_EQ(Get("h.example", "/other"), "");
  EXPECT_EQ(ck_block()->used, 0);
  Set("h.example", "/dir/page.html", "b=2; path=relative");  // not a path: the default stays
  EXPECT_EQ(Get("h.example", "/dir/"), "a=1; b=2");
}

TEST_F(CookieJarTest, ValuesAttributesAndOrder) {
  struct Case {
    const char* setCookie;
    const char* want;  // the Cookie value for "/a/b" afterwards
  };
  const Case cases[] = {
      {"x=1", "x=1"},
      {"x = 1 ; path=/", "x=1"},
      {"x=\"quoted value\"; path=/", "x=quoted value"},
      {"x=1 2; path=/", "x=1"},  // a value ends at a blank
      {"flag; path=/", "flag"},  // no value: the name alone
      {"x=; path=/", "x"},
      {"=1; path=/", ""},  // no name: nothing
      {"x=1; path=/; unknown=7; secure", ""},
      {"x=1; PATH=/; Max-Age=10; EXPIRES=Thu, 01 Jan 2037 00:00:00 GMT", "x=1"},
      {"x=1\r\nSet-Cookie: y=2", "x=1"},
  };
  for (const Case& c : cases) {
    ck_clearAll();
    Set("h.example", "/", c.setCookie);
    EXPECT_EQ(Get("h.example", "/a/b"), c.want) << c.setCookie;
  }
  ck_clearAll();
  Set("h.example", "/", "y=2; path=/a");
  Set("h.example", "/", "x=1; path=/");
  EXPECT_EQ(Get("h.example", "/a/b"), "x=1; y=2");  // the shorter path first
}

TEST_F(CookieJarTest, ReplacementAndExpiry) {
  Set("h.example", "/", "a=1; path=/");
  Set("h.example", "/", "A=2; path=/");  // names compare without case
  EXPECT_EQ(Get("h.example"), "A=2");
  EXPECT_EQ(ck_count(), 1);

  Set("h.example", "/", "a=3; path=/; max-age=0");  // expires this very second
  EXPECT_EQ(Get("h.example"), "a=3");
  SetClock(12, 0, 1);
  EXPECT_EQ(Get("h.example"), "");
  EXPECT_EQ(ck_count(), 0);

  Set("h.example", "/", "b=1; max-age=10");
  Set("h.example", "/", "b=1; expires=Thu, 01 Jan 1970 00:00:00 GMT");  // deletes at once
  EXPECT_EQ(ck_count(), 0);
  EXPECT_EQ(ck_block()->used, 0);

  Set("h.example", "/", "c=1; max-age=10; expires=Thu, 01 Jan 1970 00:00:00 GMT");  // the later one wins
  EXPECT_EQ(ck_count(), 0);
  Set("h.example", "/", "c=1; expires=Thu, 01 Jan 1970 00:00:00 GMT; max-age=10");
  EXPECT_EQ(Get("h.example"), "c=1");
  Set("h.example", "/", "d=1; expires=not a date");  // a session cookie
  EXPECT_EQ(Get("h.example"), "c=1; d=1");
  SetClock(12, 0, 12);
  EXPECT_EQ(Get("h.example"), "d=1");
}

TEST_F(CookieJarTest, FarFutureExpiriesClampInsteadOfOverflowing) {
  Set("h.example", "/", "a=1; expires=Fri, 31 Dec 9999 23:59:59 GMT");
  Set("h.example", "/", "b=1; max-age=99999999999999999999");
  Set("h.example", "/", "c=1; max-age=2147483647");
  EXPECT_EQ(Get("h.example"), "a=1; b=1; c=1");
  const std::string text = BlockText();
  size_t at = 0;
  int found = 0;
  while ((at = text.find("expires=Tue, 19 Jan 2038 03:14:07 GMT;", at)) != std::string::npos) ++found, ++at;
  EXPECT_EQ(found, 3) << text;
}

TEST_F(CookieJarTest, DomainsAreCheckedAgainstTheRequestHost) {
  struct Case {
    const char* from;    // the request host
    const char* domain;  // the attribute
    bool stored;
  };
  const Case cases[] = {
      {"a.example.com", "example.com", true},
      {"a.example.com", ".example.com", true},
      {"a.example.com", "a.example.com", true},
      {"a.example.com", "EXAMPLE.COM", true},
      {"a.example.com", "", true},  // empty: host-only
      {"a.example.com", "com", false},
      {"a.example.com", ".com", false},
      {"a.example.com", "example.org", false},
      {"a.example.com", "b.example.com", false},
      {"a.example.com", "x.a.example.com", false},
      {"a.example.com", "ample.com", false},
      {"example.com", "example.com", true},
      {"localhost", "localhost", true},       // host-only
      {"www.localhost", "localhost", false},  // a single label
      {"192.168.0.1", "168.0.1", false},
      {"192.168.0.1", "192.168.0.1", true},  // host-only
  };
  for (const Case& c : cases) {
    ck_clearAll();
    Set(c.from, "/", (std::string("a=1; domain=") + c.domain).c_str());
    EXPECT_EQ(ck_count(), c.stored ? 1 : 0) << c.from << " " << c.domain;
    EXPECT_EQ(Get(c.from), c.stored ? "a=1" : "") << c.from << " " << c.domain;
  }
}

TEST_F(CookieJarTest, CookiesGoBackToTheirDomainsOnly) {
  Set("www.example.com", "/", "hostonly=1");
  Set("www.example.com", "/", "plain=2; domain=example.com");
  Set("www.example.com", "/", "dotted=3; domain=.example.com");
  Set("localhost", "/", "local=4; domain=localhost");
  struct Case {
    const char* host;
    const char* want;
  };
  const Case cases[] = {
      {"www.example.com", "hostonly=1; plain=2; dotted=3"},
      {"WWW.Example.COM", "hostonly=1; plain=2; dotted=3"},
      {"a.www.example.com", "plain=2; dotted=3"},  // host-only cookies stay with their host
      {"example.com", "plain=2"},                  // a dotted domain needs a longer host
      {"shop.example.com", "dotted=3; plain=2"},   // other domains least recently used first
      {"badexample.com", ""},
      {"example.com.evil", ""},
      {"localhost", "local=4"},
      {"x.localhost", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.host), c.want) << c.host;
}

TEST_F(CookieJarTest, SecureCookiesGoToHttpsOnly) {
  Set("h.example", "/", "s=1; secure", 1);
  Set("h.example", "/", "p=2", 1);
  EXPECT_EQ(Get("h.example", "/", 1), "s=1; p=2");
  EXPECT_EQ(Get("h.example", "/", 0), "p=2");
}

TEST_F(CookieJarTest, RefusedCookiesWhenTheSettingIsOff) {
  core_Config config{};
  ASSERT_EQ(config_setDefaults(&config), 0);
  core_Config* saved = core_config;
  core_config = &config;
  Set("h.example", "/", "a=1");
  EXPECT_EQ(Get("h.example"), "a=1");
  config_setBool(&config, ACCEPT_COOKIE, 0);
  Set("h.example", "/", "b=1");
  EXPECT_EQ(Get("h.example"), "");  // nothing is sent
  EXPECT_EQ(ck_count(), 1);         // and the stored cookie stays
  core_config = saved;
  config_free(&config);
}

TEST_F(CookieJarTest, TheOldestDomainGivesWayPastTheLimit) {
  for (int i = 0; i < CK_MAX_DOMAINS; ++i) {
    std::string host = std::to_string(i);
    host += ".example";
    Set(host.c_str(), "/", "a=1");
  }
  EXPECT_EQ(ck_count(), CK_MAX_DOMAINS);
  EXPECT_EQ(Get("1.example"), "a=1");  // 1.example is now the most recently used
  Set("new.example", "/", "a=1");
  EXPECT_EQ(ck_count(), CK_MAX_DOMAINS);
  EXPECT_EQ(Get("0.example"), "");
  EXPECT_EQ(Get("1.example"), "a=1");
  EXPECT_EQ(Get("new.example"), "a=1");
}

// Frees a text of the default pool, giving it back as a string ("" for NULL).
std::string Take(char* text) {
  std::string s = text ? text : "";
  E_free(nullptr, text);
  return s;
}

TEST_F(CookieJarTest, UrlFormsSplitSchemeHostAndPath) {
  EXPECT_EQ(ck_setFromHeader("http://user:pw@Shop.Example:8080/cart/add?x=1#f", "c=1", 0), 0);
  EXPECT_EQ(ck_setFromHeader("https://shop.example/", "s=2; secure", 0), 0);
  EXPECT_EQ(Take(ck_buildHeader("http://shop.example/cart/view")), "c=1");  // default path "/cart/"
  EXPECT_EQ(Take(ck_buildHeader("http://shop.example/")), "");
  EXPECT_EQ(Take(ck_buildHeader("HTTPS://shop.example:443/cart/x")), "s=2; c=1");
  // no scheme or no host: nothing stored, nothing built
  EXPECT_EQ(ck_setFromHeader("/relative/path", "r=1", 0), 0);
  EXPECT_EQ(ck_setFromHeader("http://", "r=1", 0), 0);
  EXPECT_EQ(ck_count(), 2);
  EXPECT_EQ(ck_buildHeader("shop.example/cart/"), nullptr);
  EXPECT_EQ(ck_setFromHeader(nullptr, "r=1", 0), 0);
}

TEST_F(CookieJarTest, ScriptCookiesWithOrWithoutTheSetCookieToken) {
  const char* doc = "http://page.example/dir/index.html";
  struct Case {
    const char* text;
    const char* expect;  // the document cookie afterwards
  } cases[] = {
      {"Set-Cookie: b=2", "Cookie: b=2"},
      {"a=1", "Cookie: b=2; a=1"},
      {" \tset-cookie\t::  c=3", "Cookie: b=2; a=1; c=3"},
      {"Set-Cookies=4", "Cookie: b=2; a=1; c=3; Set-Cookies=4"},  // not the token: a cookie of that name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ck_scriptSet(doc, c.text), 1) << c.text;
    EXPECT_EQ(Take(ck_scriptGet(doc)), c.expect) << c.text;
  }
  EXPECT_EQ(ck_scriptGet("http://other.example/"), nullptr);
  ck_term();
  EXPECT_EQ(ck_scriptSet(doc, "a=1"), -1);  // no jar
  EXPECT_EQ(ck_scriptGet(doc), nullptr);
  ASSERT_EQ(ck_init(), 0);
}

void* SetAndBuild(void* arg) {
  const char* host = static_cast<const char*>(arg);
  for (int i = 0; i < 200; ++i) {
    const std::string value = std::string("n") + std::to_string(i % 7) + "=" + std::to_string(i) + "; max-age=100";
    const ck_Request r{0, host, "/"};
    ck_setForRequest(&r, value.c_str());
    E_free(nullptr, ck_buildForRequest(&r));
  }
  return nullptr;
}

TEST_F(CookieJarTest, TwoThreadsUseTheJarAtOnce) {
  OS_thread_t other;
  ASSERT_EQ(OS_thread_create(&other, nullptr, SetAndBuild, const_cast<char*>("one.example")), 0);
  SetAndBuild(const_cast<char*>("two.example"));
  ASSERT_EQ(OS_thread_join(other, nullptr), 0);
  EXPECT_EQ(ck_count(), 14);
  EXPECT_EQ(ck_block()->check, Recomputed());
}

}  // namespace
