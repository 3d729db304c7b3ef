// The HTTP response header record: the status line and each field, first occurrence winning, cookies
// in order, challenges, a block without CR LF, numbers that do not fit, copies and the token rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BaseRecordsFixture.h"
#include "browser/host/base/HdrInfo.h"

namespace {

using HeaderRecordTest = quj_test::BaseRecordsTest;

// Feeds header blocks to hdr_parse and compares the hdr_Info it builds, field by field. Parse
// passes the string's bytes with an explicit length, and each test releases the record with
// hdr_free. The field strings outlive the text they were parsed from, but body points into that
// text, so a test that looks at where body points keeps its string alive. The later tests cover
// copying a record and the helpers for names, tokens and numbers.
hdr_Info* Parse(const std::string& text) { return hdr_parse(text.data(), static_cast<int>(text.size())); }
// Turns null into a visible word, since a std::string must not be built from a null pointer and
// the tables below need a way to expect one.
std::string Str(const char* s) { return s ? s : "<null>"; }

TEST_F(HeaderRecordTest, FieldsOfAResponse) {
  const std::string text =
      "HTTP/1.0 404 Not Found\r\n"
      "content-length: 1234\r\n"
      "Content-Type: text/html; charset=Shift_JIS\r\n"
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Location:   http://h/next page\r\n"
      "Connection: keep-alive, Upgrade\r\n"
      "Transfer-Encoding: chunked; q=1\r\n"
      "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT; x\r\n"
      "WWW-Authenticate: Basic realm=\"The Island\"\r\n"
      "Proxy-Authenticate: Digest\r\n"
      "Set-Cookie: id=a b; expires=Sun, 06 Nov 1994 08:49:37 GMT; path=/cgi; domain=.h.jp; secure\r\n"
      "Set-Cookie: second=\"quoted value\"; Max-Age=60; pathology=x\r\n"
      "X-Other: ignored\r\n"
      "\r\n"
      "<html>";
  // The first Content-Type wins, so neither text/plain nor UTF-8 may appear below. Field names
  // match in either case.
  hdr_Info* h = Parse(text);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ("1.0", Str(h->version));
  EXPECT_EQ(404, h->status);
  EXPECT_EQ(1234, h->contentLength);
  EXPECT_EQ("text/html", Str(h->contentType));
  EXPECT_EQ("Shift_JIS", Str(h->charset));
  // Leading blanks are dropped, but the blank inside the value stays: a location runs to the end
  // of its line.
  EXPECT_EQ("http://h/next page", Str(h->location));
  // This value ends at the blank and not at the comma, so the comma remains part of it.
  EXPECT_EQ("keep-alive,", Str(h->connection));
  EXPECT_EQ("chunked", Str(h->transferEncoding));
  // The date contains blanks and a comma, so only the semicolon ends it.
  EXPECT_EQ("Sun, 06 Nov 1994 08:49:37 GMT", Str(h->lastModified));
  ASSERT_NE(h->wwwAuth, nullptr);
  EXPECT_EQ("Basic", Str(h->wwwAuth->scheme));
  EXPECT_EQ("The Island", Str(h->wwwAuth->realm));
  ASSERT_NE(h->proxyAuth, nullptr);
  EXPECT_EQ("Digest", Str(h->proxyAuth->scheme));
  EXPECT_EQ(nullptr, h->proxyAuth->realm);
  ASSERT_NE(h->cookies, nullptr);
  const hdr_Cookie* c = h->cookies;
  EXPECT_EQ("id", Str(c->name));
  EXPECT_EQ("a", Str(c->value));  // a value is cut at a blank
  EXPECT_EQ("Sun, 06 Nov 1994 08:49:37 GMT", Str(c->expires));
  EXPECT_EQ("/cgi", Str(c->path));
  EXPECT_EQ(".h.jp", Str(c->domain));
  EXPECT_EQ(kHdrCookieSecure, c->flags);
  ASSERT_NE(c->next, nullptr);
  c = c->next;
  EXPECT_EQ("second", Str(c->name));
  EXPECT_EQ("quoted value", Str(c->value));
  EXPECT_EQ("x", Str(c->path));  // a parameter that begins with "path" is taken for it
  EXPECT_EQ(0, c->flags);
  EXPECT_EQ(nullptr, c->next);
  // The body starts right after the blank line, inside the caller's buffer: "<html>" is its last 6
  // bytes.
  EXPECT_EQ(text.data() + text.size() - 6, h->body);
  hdr_free(h);
}

TEST_F(HeaderRecordTest, LineVectors) {
  struct Case {
    const char* line;
    const char* field;
    const char* want;
  };
  // A length field with no value leaves -1, the same as no field at all, while one without digits
  // gives 0. Numbers too large for an int stop at 2147483647. An unclosed quote runs to the end of
  // the line.
  const Case cases[] = {
      {"HTTP/1.1 200 OK", "version", "1.1"},
      {"HTTP/1.1 200 OK", "status", "200"},
      {"HTTP/1.1", "status", "0"},
      {"Content-Type: text/html;charset=\"EUC-JP\"", "charset", "EUC-JP"},
      {"Content-Type: text/html; Charset = 'x-sjis' ;", "charset", "x-sjis"},
      {"Content-Type: text/html; name=a; charset=UTF-8", "charset", "UTF-8"},
      {"Content-Type:text/css", "contentType", "text/css"},
      {"Content-Length: abc", "contentLength", "0"},
      {"Content-Length: 12abc", "contentLength", "12"},
      {"Content-Length:", "contentLength", "-1"},
      {"CONTENT-LENGTH:    7", "contentLength", "7"},
      {"Content-Length: 99999999999999999999", "contentLength", "2147483647"},
      {"HTTP/1.1 99999999999 Big", "status", "2147483647"},
      {"WWW-Authenticate: Basic", "realm", "<null>"},
      {"WWW-Authenticate: Basic realm='a b', charset=UTF-8", "realm", "a b"},
      {"WWW-Authenticate: Basic realm=\"unclosed", "realm", "unclosed"},
      {"Location:", "location", "<null>"},
      {"Location: \t ", "location", "<null>"},
      {"Set-Cookie: a=\"x y\"; secure", "cookieValue", "x y"},
      {"Set-Cookie: flag", "cookieValue", "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The line needs its own CR LF to be read at all; the second one ends the block.
    std::string text = std::string(c.line) + "\r\n\r\n";
    hdr_Info* h = Parse(text);
    ASSERT_NE(h, nullptr);
    const std::string f = c.field;
    // Stays empty if a row names an unknown field, and no row wants an empty string, so a misspelt
    // name fails.
    std::string got;
    if (f == "version") got = Str(h->version);
    if (f == "status") got = std::to_string(h->status);
    if (f == "charset") got = Str(h->charset);
    if (f == "contentType") got = Str(h->contentType);
    if (f == "contentLength") got = std::to_string(h->contentLength);
    // Tells a missing challenge apart from a challenge without a realm, which gives "<null>".
    if (f == "realm") got = h->wwwAuth ? Str(h->wwwAuth->realm) : "<no challenge>";
    if (f == "location") got = Str(h->location);
    if (f == "cookieValue") got = h->cookies ? Str(h->cookies->value) : "<no cookie>";
    EXPECT_EQ(c.want, got);
    hdr_free(h);
  }
}

TEST_F(HeaderRecordTest, BlocksThatEndEarly) {
  struct Case {
    std::string text;
    int status, contentLength;
    bool body;
  };
  // Status 0 and length -1 are what a record holds when no line filled them. In the second case
  // the text up to the first CR LF counts as one line, so the length after the bare LF is lost but
  // the blank line is still found.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5", 200, -1, false},           // a line without CR LF ends it
      {"HTTP/1.1 200 OK\nContent-Length: 5\r\n\r\n", 200, -1, true},      // a bare LF ends the line's fields
      {"HTTP/1.1 200 OK\r", 0, -1, false},                                // a CR at the very end
      {"HTTP/1.1 200 OK\rX\r\nContent-Length: 5\r\n\r\n", 0, -1, false},  // CR not followed by LF
      {"\r\nHTTP/1.1 200 OK\r\n", 0, -1, true},                           // the blank line comes first
      {"", 0, -1, false},
  };
  for (const Case& c : cases) {
    hdr_Info* h = Parse(c.text);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(c.status, h->status) << c.text;
    EXPECT_EQ(c.contentLength, h->contentLength) << c.text;
    // A body pointer only means that the blank line was seen; in the second case no bytes follow
    // it.
    EXPECT_EQ(c.body, h->body != nullptr) << c.text;
    hdr_free(h);
  }
  // only the given length is read: the blank line beyond it is not seen
  const std::string text = "HTTP/1.1 204 No Content\r\n\r\n";
  // Without its last byte the text ends in CR LF CR: the status line is complete, the blank line
  // is not.
  hdr_Info* h = hdr_parse(text.data(), static_cast<int>(text.size()) - 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(204, h->status);
  EXPECT_EQ(nullptr, h->body);
  hdr_free(h);
}

TEST_F(HeaderRecordTest, LongValuesAreKeptWhole) {
  const std::string location(100000, 'a');
  // The joined string is a temporary that is gone after this statement, so the checks below also
  // show that the record holds its own copies.
  hdr_Info* h = Parse("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nSet-Cookie: k=" + location + "\r\n\r\n");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(location, Str(h->location));
  ASSERT_NE(h->cookies, nullptr);
  EXPECT_EQ(location, Str(h->cookies->value));
  hdr_free(h);
}

TEST_F(HeaderRecordTest, CopyIsDeep) {
  const std::string text =
      "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Type: text/html; charset=EUC-JP\r\n"
      "Set-Cookie: a=1\r\nSet-Cookie: b=2; path=/x\r\n\r\nbody";
  hdr_Info* h = Parse(text);
  ASSERT_NE(h, nullptr);
  hdr_Info* c = hdr_copy(h);
  ASSERT_NE(c, nullptr);
  // The body is the exception to the deep copy: both records point into text, which must outlive
  // them.
  EXPECT_EQ(h->body, c->body);
  EXPECT_NE(h->charset, c->charset);
  // Freed before the remaining checks, so that they read only what the copy itself owns.
  hdr_free(h);
  EXPECT_EQ("1.1", Str(c->version));
  EXPECT_EQ(401, c->status);
  EXPECT_EQ("EUC-JP", Str(c->charset));
  EXPECT_EQ("r", Str(c->wwwAuth->realm));
  ASSERT_NE(c->cookies, nullptr);
  ASSERT_NE(c->cookies->next, nullptr);
  EXPECT_EQ("/x", Str(c->cookies->next->path));
  hdr_free(c);
  EXPECT_EQ(nullptr, hdr_copy(nullptr));
}

TEST_F(HeaderRecordTest, BuildingBlocks) {
  const std::string line = "content-TYPE: x";
  const char* end = line.data() + line.size();
  // The result points just past the 13 characters of the name and its colon, at the blank before
  // the value.
  EXPECT_EQ(line.data() + 13, hdr_matchName("Content-Type:", line.data(), end));
  EXPECT_EQ(nullptr, hdr_matchName("Content-Length:", line.data(), end));
  EXPECT_EQ(nullptr, hdr_matchName("content-TYPE: xy", line.data(), end));  // the line ends first
  const char* start;
  const char* stop;
  const std::string t = "  'a b' c";
  // Two blanks are skipped, the quotes at offsets 2 and 6 are left out of the token, and scanning
  // resumes at offset 7.
  const char* next = hdr_nextToken(t.data(), t.data() + t.size(), " ", " ", &start, &stop);
  EXPECT_EQ("a b", std::string(start, stop));
  EXPECT_EQ(t.data() + 7, next);
  hdr_nextToken(next, t.data() + t.size(), " ", " ", &start, &stop);
  EXPECT_EQ("c", std::string(start, stop));
  const std::string blanks = "   \r\nx";
  // The search stops at the CR, so the x on the next line is not taken and both pointers become
  // null.
  hdr_nextToken(blanks.data(), blanks.data() + blanks.size(), " ", " ", &start, &stop);
  EXPECT_EQ(nullptr, start);
  EXPECT_EQ(nullptr, stop);
  EXPECT_EQ(42, hdr_parseNumber("42x", 3));
  // The length bounds the read: with one byte allowed, the 2 is not seen.
  EXPECT_EQ(4, hdr_parseNumber("42x", 1));
  // The copy takes 2 bytes and adds a closing zero; the caller frees it with E_free.
  char* copy = hdr_dupBytes("abc", 2);
  EXPECT_STREQ("ab", copy);
  E_free(nullptr, copy);
}

}  // namespace
