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

  // a max-age of 0 or less deletes at once, a kept cookie too, and nothing of it is saved
  for (const char* age : {"0", "-1", "-99999999999999999999"}) {
    Set("h.example", "/", "k=1; path=/; max-age=100");
    EXPECT_NE(ck_block()->used, 0);
    Set("h.example", "/", (std::string("k=3; path=/; max-age=") + age).c_str());
    EXPECT_EQ(Get("h.example"), "A=2") << age;
    EXPECT_EQ(ck_block()->used, 0) << age;
    Set("h.example", "/", (std::string("new=1; max-age=") + age).c_str());
    EXPECT_EQ(ck_count(), 1) << age;
  }
  Set("h.example", "/", "a=3; path=/; max-age=0");
  EXPECT_EQ(Get("h.example"), "");
  EXPECT_EQ(ck_count(), 0);
  // a max-age that is no number is ignored
  Set("h.example", "/", "m=1; max-age=12x");
  Set("h.example", "/", "n=1; max-age= ");
  EXPECT_EQ(Get("h.example"), "m=1; n=1");
  EXPECT_EQ(ck_block()->used, 0);
  ck_clearAll();

  Set("h.example", "/", "b=1; max-age=10");
  Set("h.example", "/", "b=1; expires=Thu, 01 Jan 1970 00:00:00 GMT");  // deletes at once
  EXPECT_EQ(ck_count(), 0);
  EXPECT_EQ(ck_block()->used, 0);

  // a max-age wins over an expires date wherever it stands
  Set("h.example", "/", "c=1; max-age=10; expires=Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(Get("h.example"), "c=1");
  Set("h.example", "/", "c=1; expires=Thu, 01 Jan 2037 00:00:00 GMT; max-age=0");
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
      // public suffixes: no host may set a cookie for every host below one
      {"evil.co.jp", "co.jp", false},
      {"evil.co.jp", ".CO.JP", false},
      {"evil.co.jp", "jp", false},
      {"someone.github.io", "github.io", false},
      {"a.b.example.co.jp", "example.co.jp", true},
      {"someone.github.io", "someone.github.io", true},
      {"co.jp", "co.jp", true},  // a suffix as the host itself: host-only
  };
  for (const Case& c : cases) {
    ck_clearAll();
    Set(c.from, "/", (std::string("a=1; domain=") + c.domain).c_str());
    EXPECT_EQ(ck_count(), c.stored ? 1 : 0) << c.from << " " << c.domain;
    EXPECT_EQ(Get(c.from), c.stored ? "a=1" : "") << c.from << " " << c.domain;
  }
  // what a suffix's host sets stays with that host
  ck_clearAll();
  Set("co.jp", "/", "own=1; domain=co.jp");
  Set("github.io", "/", "own=2");
  EXPECT_EQ(Get("bank.co.jp"), "");
  EXPECT_EQ(Get("someone.github.io"), "");
  EXPECT_EQ(Get("co.jp"), "own=1");
}

TEST_F(CookieJarTest, CookiesGoBackToTheirDomainsOnly) {
  Set("www.example.com", "/", "hostonly=1");
  Set("www.example.com", "/", "plain=2; domain=example.com");
  Set("www.example.com", "/", "dotted=3; domain=.example.com");
  Set("example.com", "/", "apex=5; domain=.example.com");  // the leading dot is ignored
  Set("localhost", "/", "local=4; domain=localhost");
  struct Case {
    const char* host;
    const char* want;
  };
  const Case cases[] = {
      {"www.example.com", "hostonly=1; plain=2; dotted=3; apex=5"},
      {"WWW.Example.COM", "hostonly=1; plain=2; dotted=3; apex=5"},
      {"a.www.example.com", "plain=2; dotted=3; apex=5"},  // host-only cookies stay with their host
      {"example.com", "plain=2; dotted=3; apex=5"},        // a domain serves its own host too
      {"shop.example.com", "plain=2; dotted=3; apex=5"},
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

TEST_F(CookieJarTest, OneSiteHoldsAtMostFiftyCookiesOfAtMostFourKilobytes) {
  const int before = pool()->usedBytes;
  // a flood in three responses: only the site's 50 most recently used stay
  for (int response = 0; response < 3; ++response)
    for (int i = 0; i < 2000; ++i) {
      std::string value = "c";
      value += std::to_string(response * 2000 + i) + "=";
      value.append(95 - value.size(), 'v');
      Set("www.flood.example", "/", (value + "; max-age=100").c_str());
    }
  EXPECT_EQ(ck_count(), CK_MAX_PER_SITE);
  std::string sent = Get("www.flood.example");
  EXPECT_EQ(sent.rfind("c5950=", 0), 0u) << sent.substr(0, 40);
  EXPECT_NE(sent.find("; c5999="), std::string::npos);
  EXPECT_LT(pool()->usedBytes - before, 64 * 1024);

  // hosts below one registrable domain share its 50; a cookie just sent is kept longer
  ck_clearAll();
  Set("other.example", "/", "stays=1");
  Set("a.flood.example", "/", "first=1");
  Set("a.flood.example", "/", "second=1");
  for (int i = 0; i < CK_MAX_PER_SITE - 2; ++i)
    Set(i % 2 ? "b.flood.example" : "flood.example", "/", (std::to_string(i).insert(0, 1, 'n') + "=1").c_str());
  EXPECT_EQ(ck_count(), CK_MAX_PER_SITE + 1);
  EXPECT_EQ(Get("a.flood.example"), "first=1; second=1");  // used: now the most recent
  Set("b.flood.example", "/", "more=1; domain=flood.example");
  Set("b.flood.example", "/", "again=1");
  EXPECT_EQ(ck_count(), CK_MAX_PER_SITE + 1);
  EXPECT_EQ(Get("a.flood.example"), "first=1; second=1; more=1");
  EXPECT_EQ(Get("flood.example"),
            "n2=1; n4=1; n6=1; n8=1; n10=1; n12=1; n14=1; n16=1; n18=1; n20=1; n22=1; n24=1; "
            "n26=1; n28=1; n30=1; n32=1; n34=1; n36=1; n38=1; n40=1; n42=1; n44=1; n46=1; more=1");
  EXPECT_EQ(Get("other.example"), "stays=1");

  // a cookie's name, value, domain and path together hold at most 4,096 bytes
  ck_clearAll();
  struct Case {
    std::string setCookie;
    bool stored;
  } cases[] = {
      {"big=" + std::string(CK_MAX_COOKIE_BYTES, 'x'), false},
      // name "b", domain "h.example", path "/" and version "1" with the value: 4,096 bytes, and one more
      {"b=" + std::string(CK_MAX_COOKIE_BYTES - 12, 'x') + "; path=/", true},
      {"b=" + std::string(CK_MAX_COOKIE_BYTES - 11, 'x') + "; path=/", false},
      {"p=1; path=/" + std::string(CK_MAX_COOKIE_BYTES, 'p'), false},
      {"d=1; max-age=10; comment=" + std::string(8000, 'c'), true},  // what is not kept does not count
  };
  for (const Case& c : cases) {
    ck_clearAll();
    const ck_Request r{0, "h.example", "/"};
    EXPECT_EQ(ck_setForRequest(&r, c.setCookie.c_str()), 0);
    EXPECT_EQ(ck_count(), c.stored ? 1 : 0) << c.setCookie.substr(0, 30);
  }
  // a refused cookie leaves the one it would have replaced
  ck_clearAll();
  Set("h.example", "/", "big=small");
  Set("h.example", "/", ("big=" + std::string(CK_MAX_COOKIE_BYTES, 'x')).c_str());
  EXPECT_EQ(Get("h.example"), "big=small");
}

// However many sites set cookies, the jar holds at most CK_MAX_TOTAL_COOKIES of them and
// CK_MAX_TOTAL_BYTES of their texts, its least recently set or sent ones giving way whatever their site,
// so a flood from many hosts takes a small part of the browser's 4 MB heap and nothing fails for want
// of memory.
TEST_F(CookieJarTest, AFloodFromManyHostsKeepsTheWholeJarWithinItsLimits) {
  struct Case {
    int valueBytes, perSite;
  };
  for (const Case c : {Case{1, 10}, Case{90, 40}}) {
    ck_clearAll();
    const int before = pool()->usedBytes;
    const int sites = 400;
    for (int site = 0; site < sites; ++site) {
      std::string host = "www.s";
      host += std::to_string(site);
      host += ".example";
      for (int i = 0; i < c.perSite; ++i) {
        std::string value = "c";
        value += std::to_string(i);
        value += "=";
        value.append(size_t(c.valueBytes), 'v');
        Set(host.c_str(), "/", value.c_str());
      }
      // The first site's cookies are sent now and then: they stay the most recently used.
      if (site % 20 == 19) {
        EXPECT_NE(Get("www.s0.example"), "") << c.valueBytes << " " << site;
      }
    }
    EXPECT_LE(ck_count(), CK_MAX_TOTAL_COOKIES) << c.valueBytes;
    // every cookie keeps at least its value, a name of two characters, a domain of 14, path and version
    EXPECT_LE(long(ck_count()) * (c.valueBytes + 18), long(CK_MAX_TOTAL_BYTES)) << c.valueBytes;
    EXPECT_LT(pool()->usedBytes - before, 1024 * 1024) << c.valueBytes;
    std::string lastHost = "www.s";
    lastHost += std::to_string(sites - 1);
    lastHost += ".example";
    const std::string last = Get(lastHost.c_str());
    std::string lastName = "c";
    lastName += std::to_string(c.perSite - 1);
    lastName += "=";
    EXPECT_NE(last.find("c0="), std::string::npos) << c.valueBytes;
    EXPECT_NE(last.find(lastName), std::string::npos) << c.valueBytes;
    EXPECT_EQ(Get("www.s1.example"), "") << c.valueBytes;  // the oldest gave way
    EXPECT_NE(Get("www.s0.example"), "") << c.valueBytes;  // sent last, kept
  }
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
