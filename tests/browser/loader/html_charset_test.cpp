// The document character set: the choice from the configured or HTTP code, META declarations and
// detection; the safe cut of arriving data in each coding; decoding.
#include <gtest/gtest.h>

#include <string>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlCharset.h"
#include "browser/loader/html/HtmlParser.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/common/Sjis.h"

namespace {

// Checks how a page's character set is chosen, how much of a partly arrived page can be parsed,
// and how its bytes become UTF-16. The steps are tested apart: html_selectCharset leaves its
// choice in the parser context as docCode, and html_parseableLength and html_decode take such a
// code as an argument. Select uses a new context for each call, so no choice carries over between
// cases. Page data is kept in std::string and passed as pointer and length, which lets it contain
// zero bytes.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint32_t Size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

class HtmlCharsetTest : public quj_test::BrowserPoolTest {
 protected:
  int Select(const std::string& data, int chrCode) {
    ps_ParserContext* ctx = html_newParser();
    html_selectCharset(ctx, Bytes(data), Size(data), chrCode);
    // Copied out first, because the context is freed before the return.
    int code = ctx->docCode;
    html_freeParser(ctx);
    return code;
  }
};

TEST_F(HtmlCharsetTest, CodeFromConfigurationOrHttp) {
  const std::string meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\">";
  // Latin-1 shares the document code CHR_DOC_ASCII, and an unknown code such as 77 falls back to
  // Shift_JIS.
  const struct {
    int chrCode;
    int docCode;
  } cases[] = {{CHR_CODE_SJIS, CHR_DOC_SJIS}, {CHR_CODE_EUCJP, CHR_DOC_EUCJP},  {CHR_CODE_ISO2022JP, CHR_DOC_ISO2022JP},
               {CHR_CODE_UTF8, CHR_DOC_UTF8}, {CHR_CODE_LATIN1, CHR_DOC_ASCII}, {77, CHR_DOC_SJIS}};
  // A given code wins over the page's own declaration.
  for (const auto& c : cases) EXPECT_EQ(Select(meta, c.chrCode), c.docCode) << c.chrCode;
}

TEST_F(HtmlCharsetTest, AutomaticChoice) {
  // "日本の広場" is valid as Shift_JIS double-byte text and as EUC-JP: undeclared, it is Shift_JIS.
  const std::string sjis = quj_test::Sjis("<p>日本の広場</p>");
  // A declaration counts only in a META with http-equiv and outside comments, and an unrelated
  // META before it does not stop the search. "utf" alone is enough for UTF-8, while an empty
  // charset is treated as undeclared.
  const struct {
    std::string data;
    int docCode;
  } cases[] = {
      {sjis, CHR_DOC_SJIS},
      {"<p>plain ascii</p>", CHR_DOC_SJIS},
      {std::string("<p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99</p>"), CHR_DOC_UTF8},
      {"<meta name=a content=b><META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=EUC-JP\">" + sjis,
       CHR_DOC_EUCJP},
      {"<meta content=\"text/html; charset=UTF-8\">" + sjis, CHR_DOC_SJIS},  // no http-equiv: nothing
      {"<meta charset=utf-8>", CHR_DOC_SJIS},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=utf\">", CHR_DOC_UTF8},
      {"<!-- <meta http-equiv=Content-Type content=\"text/html; charset=utf-8\"> -->", CHR_DOC_SJIS},
      {"<meta http-equiv=Content-Type content=\"text/html;charset=iso-2022-jp\">", CHR_DOC_ISO2022JP},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=x-sjis\">", CHR_DOC_SJIS},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=us-ascii\">", CHR_DOC_ASCII},
      {"<meta http-equiv=Content-Type content=\"text/html; charset=\">", CHR_DOC_SJIS},
      {std::string("<p>x</p>\0", 9), CHR_DOC_SJIS},
  };
  for (const auto& c : cases) EXPECT_EQ(Select(c.data, CHR_CODE_AUTO), c.docCode) << c.data;
}

TEST_F(HtmlCharsetTest, SafeCut) {
  const struct {
    std::string data;
    int docCode;
    // Bytes from the start that can be parsed now, ending just after a ">" that is surely a whole
    // character.
    uint32_t cut;
  } cases[] = {
      {"<p>abc</p><di", CHR_DOC_SJIS, 10},
      {"no tag at all", CHR_DOC_SJIS, 0},
      {">", CHR_DOC_SJIS, 1},
      {std::string("<p>\x81>"), CHR_DOC_SJIS, 3},  // a ">" after a lead byte may be half a character
      {std::string("<p>\xE0>x"), CHR_DOC_UNDECIDED, 3},
      {std::string("<p>\xE0>x"), CHR_DOC_EUCJP, 5},
      {std::string("<p>\x1B$B>!\x1B(B"), CHR_DOC_ISO2022JP, 3},
      {std::string("<p>\x1B$B>!\x1B(B<i>x"), CHR_DOC_ISO2022JP, 14},
      {"<p>x", CHR_DOC_UTF8, 3},
      {"<p>x", 6, 0},
      {"<p>x", -2, 0},
  };
  // In the longer ISO-2022-JP case the ">" at index 6 lies in double-byte mode and is passed over;
  // after the switch back at 11, "<i>" ends at 14. The unknown codes 6 and -2 give 0.
  for (const auto& c : cases)
    EXPECT_EQ(html_parseableLength(nullptr, Bytes(c.data), Size(c.data), c.docCode), c.cut) << c.data;
}

TEST_F(HtmlCharsetTest, DecodeByDocumentCode) {
  const std::string sjis = quj_test::Sjis("日本");
  uint16_t out[16];
  // The result counts UTF-16 units, not bytes: four bytes give 2.
  ASSERT_EQ(html_decode(out, Bytes(sjis), Size(sjis), CHR_DOC_SJIS), 2u);
  EXPECT_EQ(out[0], 0x65E5);
  EXPECT_EQ(out[1], 0x672C);
  const std::string latin = "\xE9t\xE9";
  // With these codes each byte becomes the unit of the same value.
  for (int code : {CHR_DOC_NONE, CHR_DOC_ASCII, CHR_DOC_UNDECIDED}) {
    ASSERT_EQ(html_decode(out, Bytes(latin), 3, code), 3u);
    EXPECT_EQ(out[0], 0xE9);
  }
  // An unknown code decodes nothing.
  EXPECT_EQ(html_decode(out, Bytes(latin), 3, 9), 0u);
  uint32_t n = 0;
  // Nine bytes give 7 units, one for the three-byte character and six for "/a.gif". The
  // terminating zero at s[7] is not counted, and the caller frees the string.
  uint16_t* s = html_utf8ToString(Bytes("\xE6\x97\xA5/a.gif"), 9, &n);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(s[0], 0x65E5);
  EXPECT_EQ(s[7], 0);
  E_free(nullptr, s);
}

}  // namespace
