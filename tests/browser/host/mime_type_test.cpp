// MIME types by extension and by media type name.
#include <gtest/gtest.h>

#include "BaseRecordsFixture.h"
#include "browser/host/base/MimeType.h"

namespace {

using MimeTypeTest = quj_test::BaseRecordsTest;

TEST_F(MimeTypeTest, ByExtension) {
  struct Case {
    const char* name;
    int want;
  };
  // Letter case is ignored. A name without a dot gets 5, the same number text/html has by name,
  // while a dot followed by an unknown or empty extension gives -1.
  const Case cases[] = {
      {"photo.JPG", 3},
      {"a.jpe", 3},
      {"a.jpeg", 3},
      {"/dir/page.htm?x=1.5#part.2", 5},  // the query and the fragment are cut first
      {"index", 5},                       // no "." at all
      {"archive.tar", -1},
      {"http://www.example.co.jp/cgi/mail", -1},  // the host's last dot, not the path's
      {"http://h/a.cgi?x", 20},
      {"song.MP3", 21},
      {"x.bmp", 1},
      {"x.gif", 2},
      {"x.png", 4},
      {"x.txt", 6},
      {"x.", -1},
      {"", 5},
      {nullptr, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, mime_getTypeByExtension(c.name)) << (c.name ? c.name : "<null>");
  // No extension counts as known, since such a name resolves to 5 and not to -1.
  EXPECT_EQ(1, mime_hasKnownExtension("readme"));
  EXPECT_EQ(1, mime_hasKnownExtension("a.html"));
  EXPECT_EQ(0, mime_hasKnownExtension("a.tar"));
}

TEST_F(MimeTypeTest, ByName) {
  struct Case {
    const char* name;
    int want;
  };
  // The whole name has to match apart from case: parameters such as "; charset=x" are not cut off.
  // The empty name gives -1 here but 5 by extension.
  const Case cases[] = {
      {"image/gif", 2},  {"IMAGE/PNG", 4},  {"text/html", 5},
      {"text/plain", 6}, {"image/jpeg", 3}, {"application/octet-stream", 0},
      {"image/bmp", 1},  {"text/css", -1},  {"text/html; charset=x", -1},
      {"", -1},          {nullptr, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, mime_getTypeByName(c.name)) << (c.name ? c.name : "<null>");
    // Type 0 is a known type, so the test has to be >= 0 and not a plain truth check.
    EXPECT_EQ(c.want >= 0 ? 1 : 0, mime_isKnownName(c.name)) << (c.name ? c.name : "<null>");
  }
}

}  // namespace
