// The Basic-auth credential cache: a directory's credentials serve its sub-directories on the same
// scheme, host and port only; the longest directory wins; storing again replaces.
#include <gtest/gtest.h>

#include <string>

#include "BaseRecordsFixture.h"
#include "browser/host/base/AuthCache.h"

namespace {

class AuthCacheTest : public quj_test::BaseRecordsTest {
 protected:
  void SetUp() override {
    BaseRecordsTest::SetUp();
    ASSERT_EQ(0, auth_init());
  }
  void TearDown() override {
    auth_term();
    BaseRecordsTest::TearDown();
  }
  void Store(const char* url, const char* user, const char* password) {
    const auth_Record r{url, user, password};
    ASSERT_EQ(0, auth_store(&r));
  }
  std::string Found(const char* url) {
    auth_Entry* e = auth_find(url);
    return e ? std::string(e->prefix) + " " + (e->user ? e->user : "-") : "<none>";
  }
};

TEST_F(AuthCacheTest, DirectoryPrefixes) {
  struct Case {
    const char* url;
    int length;
  };
  const Case cases[] = {
      {"http://h/a/b/page", 13},                            // up to the last "/" of the path
      {"http://h/a/b/", 13},     {"http://h/a?x=/y/z", 9},  // a "/" in the query does not count
      {"http://h/a#/y/", 9},     {"http://h", 9},           // no "/" after the host: the host and a "/"
      {"http://h:8080?x", 14},   {"http://u:p@h", 13},     {"page.html", 9},  // no "/": the whole text
      {"dir/page", 4},           {"http:///x", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(c.length, auth_dirLength(c.url)) << c.url;
}

TEST_F(AuthCacheTest, ADirectoryServesItsSubDirectoriesOnItsServerOnly) {
  Store("http://h/a/b/page", "user", "pw");
  EXPECT_EQ("http://h/a/b/ user", Found("http://h/a/b/other"));
  EXPECT_EQ("http://h/a/b/ user", Found("http://h/a/b/c/d/e.html?q=1"));
  EXPECT_EQ("<none>", Found("http://h/a/page"));
  EXPECT_EQ("<none>", Found("http://h/a/bc/page"));
  EXPECT_EQ("<none>", Found("https://h/a/b/page"));      // another scheme
  EXPECT_EQ("<none>", Found("http://h:8080/a/b/page"));  // another port
  EXPECT_EQ("<none>", Found("http://h.evil/a/b/page"));  // another host
  EXPECT_EQ("<none>", Found("http://evil/h/a/b/page"));
}

TEST_F(AuthCacheTest, AHostWithoutAPathKeepsItsCredentials) {
  Store("http://h", "root", "pw");
  EXPECT_EQ("http://h/ root", Found("http://h/any/where"));
  EXPECT_EQ("http://h/ root", Found("http://h"));
  EXPECT_EQ("http://h/ root", Found("http://h?x"));
  EXPECT_EQ("<none>", Found("http://other/"));  // not offered to every URL of the scheme
  EXPECT_EQ("<none>", Found("http://hh/"));
  EXPECT_EQ("<none>", Found("http://h.evil/"));
}

TEST_F(AuthCacheTest, TheLongestDirectoryWinsAndStoringAgainReplaces) {
  Store("http://h/a/x", "outer", "1");
  Store("http://h/a/b/x", "inner", "2");
  Store("http://h/z/", "other", "3");
  EXPECT_EQ("http://h/a/b/ inner", Found("http://h/a/b/c/page"));
  EXPECT_EQ("http://h/a/ outer", Found("http://h/a/c/page"));
  Store("http://h/a/b/y", "again", nullptr);
  auth_Entry* e = auth_find("http://h/a/b/");
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ("again", e->user);
  EXPECT_EQ(nullptr, e->password);
  // the list: longest prefix first, one entry per prefix, equal lengths in the order stored
  std::string order;
  for (auth_Node* n = auth_cache->first; n; n = n->next) {
    order += std::string(n->entry->prefix) + ";";
    if (n->next) {
      EXPECT_EQ(n, n->next->prev);
    }
  }
  EXPECT_EQ("http://h/a/b/;http://h/a/;http://h/z/;", order);
  EXPECT_EQ(nullptr, auth_cache->first->prev);
}

TEST_F(AuthCacheTest, LifeCycle) {
  EXPECT_EQ(0, auth_init());  // the cache exists already
  EXPECT_EQ(nullptr, auth_find("http://h/"));
  Store("http://h/", nullptr, nullptr);
  auth_Entry* e = auth_find("http://h/x");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(nullptr, e->user);
  EXPECT_EQ(0, auth_term());
  EXPECT_EQ(nullptr, auth_cache);
  EXPECT_EQ(nullptr, auth_find("http://h/x"));
  const auth_Record r{"http://h/", "u", "p"};
  EXPECT_EQ(-1, auth_store(&r));  // no cache
  ASSERT_EQ(0, auth_init());
  char* copy = auth_dupBytes("abcdef", 3);
  EXPECT_STREQ("abc", copy);
  E_free(nullptr, copy);
}

}  // namespace
