// URL records: splitting, parsing and rebuilding, resolution against RFC 3986's examples (with this
// browser's one difference), comparison, percent-encoding, "file:" devices and user information taken
// out of URLs into the Basic-auth cache.
#include <gtest/gtest.h>

#include <string>

#include "BaseRecordsFixture.h"
#include "browser/host/base/AuthCache.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"

namespace {

using UrlTest = quj_test::BaseRecordsTest;

// A pool text as a string, given back.
std::string Take(char* text) {
  // A null result becomes a visible text, so that a refusal can be compared like any other result.
  if (!text) return "<null>";
  std::string s = text;
  // The caller owns the texts these functions return. The copy has to be made before the text goes
  // back to the pool.
  E_free(nullptr, text);
  return s;
}

std::string Part(const url_Part& p) { return p.ptr ? std::string(p.ptr, static_cast<size_t>(p.len)) : "<none>"; }

TEST_F(UrlTest, Split) {
  struct Case {
    const char* text;
    const char *scheme, *host, *port, *path, *query, *fragment;
  };
  const Case cases[] = {
      {"http://a/b/c/d;p?q#f", "http", "a", "<none>", "/b/c/d;p", "?q", "#f"},
      {"http://user:pw@name:8080/x", "http", "user:pw@name", "8080", "/x", "<none>", "<none>"},
      {"http://[::1]:8080/", "http", "[::1]", "8080", "/", "<none>", "<none>"},
      {"http://host:/x", "http", "host", "<none>", "/x", "<none>", "<none>"},
      {"http://host:abc", "http", "host", "<none>", "abc", "<none>", "<none>"},
      {"http://:80/x", "http", "", "<none>", ":80/x", "<none>", "<none>"},
      {"name:8080/x", "name", "<none>", "<none>", "8080/x", "<none>", "<none>"},
      {"a.b:c", "<none>", "<none>", "<none>", "a.b:c", "<none>", "<none>"},
      {"/x:y", "<none>", "<none>", "<none>", "/x:y", "<none>", "<none>"},
      {"file:///ms0:/a", "file", "", "<none>", "/ms0:/a", "<none>", "<none>"},
      {"FILE://ms:8/a", "FILE", "ms:8", "<none>", "/a", "<none>", "<none>"},
      {"http://h?q#f", "http", "h", "<none>", "<none>", "?q", "#f"},
      {"http://h#", "http", "h", "<none>", "<none>", "<none>", "#"},
      {"?q", "<none>", "<none>", "<none>", "<none>", "?q", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    url_Parts p;
    url_split(&p, c.text);
    EXPECT_EQ(c.scheme, Part(p.scheme));
    EXPECT_EQ(c.host, Part(p.host));
    EXPECT_EQ(c.port, Part(p.port));
    EXPECT_EQ(c.path, Part(p.path));
    EXPECT_EQ(c.query, Part(p.query));
    EXPECT_EQ(c.fragment, Part(p.fragment));
  }
  url_Parts p;
  // Empty text and a null pointer both leave the parts absent.
  url_split(&p, "");
  EXPECT_FALSE(p.scheme.ptr || p.host.ptr || p.path.ptr || p.fragment.ptr);
  url_split(&p, nullptr);
  EXPECT_FALSE(p.scheme.ptr || p.host.ptr || p.path.ptr || p.fragment.ptr);
}

TEST_F(UrlTest, ParseAndRebuild) {
  url_Info* u = url_parse("  \thttp://user:pw@name:8080/a/b?q#f \r\n");
  ASSERT_NE(u, nullptr);
  // Unlike the part from url_split, the stored scheme includes its colon.
  EXPECT_STREQ("http:", u->scheme);
  EXPECT_STREQ("user:pw@name", u->host);
  EXPECT_EQ(8080, u->port);
  EXPECT_STREQ("/a/b", u->path);
  EXPECT_STREQ("?q", u->query);
  EXPECT_STREQ("#f", u->fragment);
  EXPECT_EQ("http://user:pw@name:8080/a/b?q#f", Take(url_toString(u)));
  url_free(u);

  struct Case {
    const char *text, *rebuilt;
  };
  const Case cases[] = {
      {"http://h:80/", "http://h/"},    // port 80 is never written
      {"https://h:80/", "https://h/"},  // whatever the scheme
      {"http://h:8080/", "http://h:8080/"},
      {"//h:8080/p", "/p"},                               // without a scheme the host is not written
      {"http://h:99999999999/", "http://h:2147483647/"},  // a port too long for its field saturates
      {"mailto:x@y", "mailto:x@y"},
  };
  for (const Case& c : cases) {
    url_Info* info = url_parse(c.text);
    ASSERT_NE(info, nullptr) << c.text;
    EXPECT_EQ(c.rebuilt, Take(url_toString(info))) << c.text;
    url_free(info);
  }
  EXPECT_EQ(nullptr, url_parse(nullptr));
  EXPECT_EQ(nullptr, url_toString(nullptr));
  // Only the ends are trimmed; the space inside stays.
  EXPECT_EQ("a b", Take(url_trim(" \t\r\na b\n")));
}

// RFC 3986 section 5.4 against the base http://a/b/c/d;p?q: every normal and abnormal example resolves
// as the RFC says, but "//g", where an authority with an empty path gets the path "/".
TEST_F(UrlTest, ResolvesTheRfc3986Examples) {
  struct Case {
    const char *reference, *want;
  };
  // A relative path replaces what follows the last "/" of the base path: "../g" is joined to
  // "/b/c/" and then takes "c/" away, giving "/b/g". Steps above the root are dropped. Dots after
  // a "?" or "#" are left alone, and a reference with only a query keeps "d;p". "http:g" counts as
  // absolute even though its scheme is that of the base.
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},  // the RFC: http://g
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // abnormal examples
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Take(url_resolve("http://a/b/c/d;p?q", c.reference))) << c.reference;
}

TEST_F(UrlTest, ResolvesInTheBrowsersOwnWay) {
  struct Case {
    const char *base, *reference, *want;
  };
  // With an empty or null base the reference comes back as it is. In the "file:" case "ms0:" is
  // the authority and survives, while "index.html" gives way to the new path.
  const Case cases[] = {
      {"http://h", "", "http://h/"},    // an authority with an empty path gets "/"
      {"http://h", "x", "http://h/x"},  // a "/" between the authority and a relative path
      {"http://h/a/b/c", "../d", "http://h/a/d"},
      {"http://h/a/b/c", "./d", "http://h/a/b/d"},
      {"http://h/a/b/c", "/d", "http://h/d"},
      {"http://h/a/b/c?q", "?r", "http://h/a/b/c?r"},
      {"http://h/a/b/c?q", "#f", "http://h/a/b/c?q#f"},
      {"http://h/a/b/c#old", "", "http://h/a/b/c#old"},  // an empty reference keeps the fragment
      {"https://h/a/b/c", "//o/p", "https://o/p"},
      {"http://h/", "../../x", "http://h/x"},     // "../" with nothing to remove is dropped
      {"http://h/a/b", "c../x", "http://h/a/x"},  // "../" is recognised inside a segment
      {"http://h:8080/a", "b", "http://h:8080/b"},
      {"http://u:p@h/a/", "b", "http://u:p@h/a/b"},
      {"", "rel/x", "rel/x"},
      {nullptr, "http://x/y", "http://x/y"},
      {"file://ms0:/www/index.html", "img/a.gif", "file://ms0:/www/img/a.gif"},
      {"  http://h/a/ \n", "\t b ", "http://h/a/b"},  // both texts are trimmed
  };
  for (const Case& c : cases) {
    // The null base is replaced in the message because a null char pointer must not be streamed.
    EXPECT_EQ(c.want, Take(url_resolve(c.base, c.reference))) << (c.base ? c.base : "<null>") << " + " << c.reference;
  }
  EXPECT_EQ("http://h/x", Take(url_resolveRef("http://h/", "x")));
}

// One site: scheme, host and port, without case; the path, query and fragment do not count.
TEST_F(UrlTest, SameOriginComparesSchemeHostAndPort) {
  struct Case {
    const char *a, *b;
    int want;
  };
  // Ports are compared as written, so a missing port does not equal 80. User information counts as
  // part of the host, and texts without a host are not one site even when they are identical. The
  // parsed parts are compared, so a URL quoted in a query has no influence.
  const Case cases[] = {
      {"http://h/p?uid=1", "http://h/other#x", 1},
      {"HTTP://H:8080/", "http://h:8080/q", 1},
      {"http://h/", "https://h/", 0},
      {"http://h:8080/", "http://h:8081/", 0},
      {"http://h/", "http://h:80/", 0},
      {"http://h/", "http://evil/?http://h/", 0},
      {"http://h/", "http://u@h/", 0},
      {"a/b", "a/b", 0},
      {"http://h/", nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(url_sameOrigin(c.a, c.b), c.want) << c.a << " " << (c.b ? c.b : "null");
}

TEST_F(UrlTest, EqualsIgnoresOnlyTheFragment) {
  struct Case {
    const char *a, *b;
    int want;
  };
  // Stricter than url_sameOrigin: the host is compared with case, and an empty query "?" differs
  // from no query at all.
  const Case cases[] = {
      {"http://h/p?q#a", "http://h/p?q#b", 1}, {"http://h/p", "http://H/p", 0},  {"http://h/p", "http://h/p?", 0},
      {"http://h/p", "http://h:80/p", 0},      {"http://h/p", "https://h/p", 0}, {"a/b", "a/b", 1},
  };
  for (const Case& c : cases) {
    url_Info* a = url_parse(c.a);
    url_Info* b = url_parse(c.b);
    EXPECT_EQ(c.want, url_equals(a, b)) << c.a << " " << c.b;
    EXPECT_EQ(1, url_equals(a, a));
    url_free(a);
    url_free(b);
  }
}

TEST_F(UrlTest, Setters) {
  url_Info* u = url_parse("http://h/p?q#f");
  ASSERT_NE(u, nullptr);
  // The scheme may be given with or without its colon and the query with or without its "?";
  // whichever is missing is added, as the rebuilt texts below show.
  EXPECT_EQ(0, url_setScheme(u, "https"));
  EXPECT_EQ(0, url_setHost(u, "example.jp"));
  EXPECT_EQ(0, url_setPath(u, "/x"));
  EXPECT_EQ(0, url_setQuery(u, "a=1"));
  EXPECT_EQ(0, url_setFragment(u, "#top"));
  // This 0 is the previous port, as the URL had none; the calls further down return 8080 and -5 in
  // the same way.
  EXPECT_EQ(0, url_setPort(u, 8080));
  EXPECT_EQ("https://example.jp:8080/x?a=1#top", Take(url_toString(u)));
  EXPECT_EQ(0, url_setScheme(u, "ftp:"));
  EXPECT_EQ(0, url_setQuery(u, "?b"));
  // Null removes the fragment, and an empty path leaves nothing between the port and the query.
  EXPECT_EQ(0, url_setFragment(u, nullptr));
  EXPECT_EQ(0, url_setPath(u, ""));
  EXPECT_EQ("ftp://example.jp:8080?b", Take(url_toString(u)));
  EXPECT_EQ(8080, url_setPort(u, -5));
  // Once the port is negative, a later call changes nothing and returns the negative value.
  EXPECT_EQ(-5, url_setPort(u, 10));  // a negative port is kept
  EXPECT_EQ(-5, u->port);
  url_free(u);
}

TEST_F(UrlTest, Escaping) {
  const uint8_t text[] = {'a', ' ', 'b', '#'};
  EXPECT_EQ("a%20b%23", Take(url_escape(text, 4)));
  // "%" is among the characters left alone, so text that is already escaped does not get escaped a
  // second time.
  const std::string kept = "AZaz09%$-_.+!*'(),;:@&=/~?[]";
  EXPECT_EQ(kept, Take(url_escape(reinterpret_cast<const uint8_t*>(kept.data()), static_cast<int>(kept.size()))));
  // The length is passed separately, which lets a zero byte inside the data be escaped like the
  // others.
  const uint8_t other[] = {0x00, 0x7F, 0x80, 0xE3, '"', '<', '\\', '^', '{', '|'};
  EXPECT_EQ("%00%7F%80%E3%22%3C%5C%5E%7B%7C", Take(url_escape(other, 10)));
  // A length of 0 gives an empty text and not null.
  EXPECT_EQ("", Take(url_escape(other, 0)));

  struct Case {
    const char* text;
    int count;
    const char* want;
  };
  // The count limits how much is read: "%41%4" cut to 4 is "%41%", which gives "A%". Reading also
  // stops at the NUL, as "abc" with a count of 10 shows. An escape that is incomplete or has a
  // digit that is not hexadecimal stays as it was.
  const Case cases[] = {
      {"a%20b%2fc", 9, "a b/c"},        {"%zz%2", 5, "%zz%2"}, {"%41%4", 4, "A%"}, {"%41", 2, "%4"}, {"abc", 10, "abc"},
      {"%e3%81%82", 9, "\xE3\x81\x82"}, {"%G1", 3, "%G1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Take(url_unescape(c.text, c.count))) << c.text;
}

TEST_F(UrlTest, FileDevicesAndPaths) {
  struct Case {
    const char* url;
    int device;
  };
  // The device comes from the start of the host, without regard to case, so "msanything" also
  // gives 1. Another host or scheme gives -1, as does a device name that stands in the path after
  // an empty host.
  const Case cases[] = {
      {"file://ms0:/PSP/a.html", 1}, {"file://umd0:/x", 0}, {"FILE://MS/x", 1},      {"file://msanything/x", 1},
      {"file:///ms0:/x", -1},        {"http://ms/x", -1},   {"file://disc0:/x", -1},
  };
  for (const Case& c : cases) {
    url_Info* u = url_parse(c.url);
    EXPECT_EQ(c.device, url_getDevice(u)) << c.url;
    url_free(u);
  }
  EXPECT_EQ(-1, url_getDevice(nullptr));
  EXPECT_EQ("ms0:/PSP/a.html", Take(url_getFilePath("file://ms0:/PSP/a.html?x=1#top")));
  EXPECT_EQ("/ms0:/a", Take(url_getFilePath("FILE:///ms0:/a")));
  EXPECT_EQ("ms0:/a", Take(url_getFilePath("ms0:/a#b")));
  // Nothing is left once the scheme and the query are taken off, and that gives null, not an empty
  // text.
  EXPECT_EQ("<null>", Take(url_getFilePath("file://?q")));
  // "ms0:/" is 5 characters, so the path is exactly 2048 long, the most that is accepted; one more
  // letter makes the result null.
  const std::string longest = "file://ms0:/" + std::string(2048 - 5, 'a');
  EXPECT_EQ(2048u, Take(url_getFilePath(longest.c_str())).size());
  EXPECT_EQ("<null>", Take(url_getFilePath((longest + "a").c_str())));
}

TEST_F(UrlTest, CredentialsComeOutOfTheAuthorityOnly) {
  // The cache has to exist before the first extraction, since that is where the credentials go.
  ASSERT_EQ(0, auth_create());
  struct Case {
    const char *url, *want, *user, *password, *lookup;
  };
  // The first colon separates user and password, so "u:p:w" has the password "p:w". An empty user
  // is stored as null. The lookups use other pages of the same host, and because the cases share
  // one cache, the third has to win over what the second stored.
  const Case cases[] = {
      {"http://u:pw@host/dir/page", "http://host/dir/page", "u", "pw", "http://host/dir/other"},
      {"http://u:p:w@host", "http://host", "u", "p:w", "http://host/"},
      {"http://:pw@host/", "http://host/", nullptr, "pw", "http://host/x"},
  };
  for (const Case& c : cases) {
    const char* out = url_extractCredentials(c.url, static_cast<int>(strlen(c.url)));
    // When nothing is taken out, the argument itself is returned, and otherwise a new text from
    // the pool. This check therefore also keeps E_free below from being given the literal.
    ASSERT_NE(out, c.url) << c.url;
    EXPECT_STREQ(c.want, out);
    E_free(nullptr, const_cast<char*>(out));
    auth_Entry* e = auth_find(c.lookup);
    ASSERT_NE(e, nullptr) << c.lookup;
    if (c.user) {
      EXPECT_STREQ(c.user, e->user);
    } else {
      EXPECT_EQ(nullptr, e->user);
    }
    EXPECT_STREQ(c.password, e->password);
  }
  // the credentials of a host without a path go to that host only
  EXPECT_EQ(nullptr, auth_find("http://other/"));
  // The name begins with the letters of "host", so comparing only the beginning of the URL would
  // wrongly match.
  EXPECT_EQ(nullptr, auth_find("http://hostile.example/"));
  // Each of these lacks something: the colon and "@" stand outside the authority, the password is
  // missing or empty, or there is no "//" to begin an authority.
  for (const char* unchanged : {"http://host/a:b@c", "http://u@host/", "http://u:@host/", "http://host/?x=a:b@c",
                                "u:p@host", "mailto:a:b@c", "http://host/p#a:b@c"}) {
    // For char pointers EXPECT_EQ compares addresses, which is the point: the very same pointer
    // has to come back.
    EXPECT_EQ(unchanged, url_extractCredentials(unchanged, static_cast<int>(strlen(unchanged)))) << unchanged;
  }
  // only the given length is read
  const char* cut = "http://u:pw@host/";
  EXPECT_EQ(cut, url_extractCredentials(cut, 10));
  auth_term();
}

}  // namespace
