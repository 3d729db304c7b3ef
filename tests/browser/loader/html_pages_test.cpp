// Whole pages through the document builder: each fixture page (Japanese pages in four character sets,
// declared by the HTTP charset, by META or not at all; tables, forms, framesets, broken markup) gives
// its reviewed tree, fed at once and in pieces of every size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "browser/host/base/ChrConvert.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tools/htmldump/HtmlDumpPage.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Page {
  const char* name;
  int chrCode;  // the HTTP charset the page arrives with
  int actual;   // the page's character set
};

// clang-format off
constexpr Page kPages[] = {
    {"sjis_meta", CHR_CODE_AUTO, CHR_CODE_SJIS},
    {"eucjp_header", CHR_CODE_EUCJP, CHR_CODE_EUCJP},
    {"iso2022jp_meta", CHR_CODE_AUTO, CHR_CODE_ISO2022JP},
    {"utf8_undeclared", CHR_CODE_AUTO, CHR_CODE_UTF8},
    {"sjis_undeclared", CHR_CODE_AUTO, CHR_CODE_SJIS},
    {"frameset", CHR_CODE_AUTO, CHR_CODE_SJIS},
    {"broken", CHR_CODE_AUTO, CHR_CODE_SJIS},
};
// clang-format on

std::string PagePath(const char* name, const char* extension) {
  return std::string(QUJ_SOURCE_DIR) + "/tests/browser/loader/html_pages/" + name + extension;
}

class HtmlPagesTest : public quj_test::BrowserPoolTest {};

TEST_F(HtmlPagesTest, EachPageGivesItsReviewedTree) {
  for (const Page& p : kPages) {
    htmldump::PageOptions options;
    options.chrCode = p.chrCode;
    EXPECT_EQ(htmldump::DumpPage(ReadFile(PagePath(p.name, ".html")), options), ReadFile(PagePath(p.name, ".dump")))
        << p.name;
  }
}

// The character set is chosen from the first piece, so here each page arrives with its own set named
// as an HTTP charset: what is compared is the cutting, decoding and parsing of the pieces.
TEST_F(HtmlPagesTest, PiecesOfEverySizeGiveTheSameTree) {
  for (const Page& p : kPages) {
    const std::string html = ReadFile(PagePath(p.name, ".html"));
    const std::string whole = ReadFile(PagePath(p.name, ".dump"));
    htmldump::PageOptions options;
    options.chrCode = p.actual;
    for (uint32_t size = 1; size <= html.size(); ++size) {
      options.pieceSize = size;
      ASSERT_EQ(htmldump::DumpPage(html, options), whole) << p.name << " in pieces of " << size;
    }
  }
}

TEST_F(HtmlPagesTest, TheSameBytesUnderAnotherHttpCharset) {
  // A header charset wins over the page's own META declaration.
  htmldump::PageOptions options;
  options.chrCode = CHR_CODE_EUCJP;
  std::string dump = htmldump::DumpPage(ReadFile(PagePath("sjis_meta", ".html")), options);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "charset: EUC-JP");
}

}  // namespace
