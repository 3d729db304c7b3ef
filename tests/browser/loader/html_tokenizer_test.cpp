// The HTML tokenizer's events: tags, attributes, character references, comments, declarations, stray
// less-than signs, input that ends inside a construct, and input that arrives in blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/loader/HtmlTestSupport.h"

namespace {

using html_test::Utf16;

class HtmlTokenizerTest : public quj_test::BrowserPoolTest {
 protected:
  // The events of the blocks, fed one after another; each block resumes a paused tokenizer.
  std::vector<std::string> Events(const std::vector<std::string>& blocks) {
    ps_ParserContext* ctx = html_newParser();
    EXPECT_NE(ctx, nullptr);
    std::vector<std::string> log;
    ctx->sink = html_test::RecordToken;
    ctx->sinkData = &log;
    for (const std::string& b : blocks) {
      std::u16string u = Utf16(b);
      EXPECT_EQ(html_appendBlock(ctx, reinterpret_cast<const uint16_t*>(u.data()), static_cast<uint32_t>(u.size())), 1);
      ctx->runState = HTML_RUN_RUNNING;
      html_tokenize(ctx);
    }
    html_freeParser(ctx);
    return log;
  }
  std::string Joined(const std::vector<std::string>& blocks) {
    std::string out;
    for (const std::string& e : Events(blocks)) out.append(e).append(" ");
    return out;
  }
};

struct Case {
  const char* html;
  const char* events;
};

TEST_F(HtmlTokenizerTest, EventsOfMarkup) {
  const Case cases[] = {
      // References in character data: prefix names, numeric limits, a reference without a digit.
      {"<p>a &amp; b &lt;c&gt; &copy2006 &#169; &#xA9 &#65534; &#0;</p>", "<p > 'a & b <c> ©2006 © © & &#0;' /p "},
      {"<p>&notit &#150; &#140; &#x0082; &#00065; &#1234567; &#xfffe;</p>", "<p > '¬it – ɶ ‚ A 〹 \uFFFE' /p "},
      {"<p>&amp &AMP; &; &#x; &#;&zzz;</p>", "<p > '& &AMP; &; &#x; &#;&zzz;' /p "},
      // In attribute values the name must match whole.
      {"<a href=\"&copy2006&copy;&amp\" title='x&lt;y'>", "<a HREF=&copy2006©& TITLE=x<y > "},
      // A bare A start tag is read as an A end tag.
      {"<a>x</a><A>", "/a 'x' /a /a "},
      // Stray less-than signs where a turn starts: with a blank they go, with a digit they stay.
      // Inside character data every "<" that starts no tag is text.
      {"< b<p>1 <2 < 3</p>", "'b' <p > '1 <2 < 3' /p "},
      {"</ b<=x", "' b<=x' "},
      {"<3<p>", "'<3' <p > "},
      // Self-closing tags; a bare value keeps a slash written before ">".
      {"<br/><img src=a/><hr />", "<br > /br <img SRC=a/ > <hr > /hr "},
      // Attribute names raised, tag names lowered, values quoted, bare and missing; CR and LF dropped
      // from quoted values.
      {"<INPUT Type = text checked VALUE=\"a\r\nb\" x=''>", "<input TYPE=text CHECKED VALUE=ab X > "},
      // End tags: junk after the name ignored, "</>" sends nothing, unknown elements named.
      {"<p>x</p junk><q></></blah>", "<p > 'x' /p <q > /? "},
      // Declarations: doctypes, processing instructions, bracketed sections and comments make nothing.
      {"<!DOCTYPE html><!doctype html><?xml x?><![CDATA[<b>]]><!-- <i> --><!---->x", "'x' "},
      {"<p>a<!-->b", "<p > 'a' 'b' "},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined({c.html}), c.events) << c.html;
}

// Numeric references from 130 to 159 go through the C1 table, at both ends of that range and in
// either notation, in character data and in attribute values; the values next to the range stay.
TEST_F(HtmlTokenizerTest, TheC1TableCoversTheReferencesFrom130To159Only) {
  const Case cases[] = {
      {"<p>&#128;&#129;&#130;&#159;&#160;</p>", "<p > '\u0080\u0081\u201A\u0178\u00A0' /p "},
      {"<p>&#x81;&#x82;&#x9F;&#xA0;</p>", "<p > '\u0081\u201A\u0178\u00A0' /p "},
      {"<p>&#0130 &#00159 &#x0082</p>", "<p > '\u201A \u0178 \u201A' /p "},
      {"<a title='&#129;&#130;&#x9f;&#160;'>", "<a TITLE=\u0081\u201A\u0178\u00A0 > "},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined({c.html}), c.events) << c.html;
}

TEST_F(HtmlTokenizerTest, InputEndingInsideAConstruct) {
  const Case cases[] = {
      {"<p>x<tabl", "<p > 'x' "},     // inside a start tag's name: dropped
      {"<p a=1 b", "<p A=1 > "},      // later: attributes read stand, the end is sent
      {"<p a=\"1 b=2>", "<p > "},     // an unterminated quote loses the attribute
      {"<p>x</p", "<p > 'x' "},       // an end tag without ">" is dropped
      {"<p>x &am", "<p > 'x &am' "},  // a name cut by the end is no reference
  };
  for (const Case& c : cases) EXPECT_EQ(Joined({c.html}), c.events) << c.html;
}

TEST_F(HtmlTokenizerTest, LongNamesAreCut) {
  std::string name(1500, 'x');
  std::string html = "<";
  html.append(name).append(" ").append(name).append("=1>");
  std::vector<std::string> e = Events({html});
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], std::string("<").append(1024, 'x'));
  EXPECT_EQ(e[1], std::string(1024, 'X').append("=1"));
}

TEST_F(HtmlTokenizerTest, ACommentSplitOverBlocksPausesAndIsSkippedWhole) {
  EXPECT_EQ(Joined({"<p>x<!-- a <b>", "c -", "-><i>y</i>"}), "<p > 'x' <i > 'y' /i ");
  // A long open comment fed in many blocks ends at its first "-->".
  std::vector<std::string> blocks = {"<p><!--"};
  for (int i = 0; i < 200; ++i) blocks.push_back(std::string("<b>").append(50, '-').append("x>"));
  blocks.push_back("--><i>");
  EXPECT_EQ(Joined(blocks), "<p > <i > ");
}

TEST_F(HtmlTokenizerTest, TextRunsStopAtTagsInTheirBlock) {
  // Blocks end after ">": character data holding a ">" goes on in the next block as a text event of
  // its own, and the ">" left under the cursor is not read twice.
  EXPECT_EQ(Joined({"<p>a>", "b<i>", "c</i>"}), "<p > 'a>' 'b' <i > 'c' /i ");
}

TEST(HtmlNameTests, ValueIsAndStartsWith) {
  const struct {
    const char* name;
    std::u16string value;
    int is;
  } cases[] = {{"javascript", u"JavaScript", 1},
               {"javascript", u"java", 1},
               {"javascript", u"", 1},
               {"javascript", u"javascript1.2", 0},
               {"text/css", u"text/plain", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(
        html_valueIs(c.name, reinterpret_cast<const uint16_t*>(c.value.data()), static_cast<uint32_t>(c.value.size())),
        c.is)
        << c.name;
  const std::u16string v = u"JScript5";
  auto* p = reinterpret_cast<const uint16_t*>(v.data());
  EXPECT_EQ(html_valueStartsWith("jscript", p, 8, 7), 1);
  EXPECT_EQ(html_valueStartsWith("jscript", p, 3, 7), 0);
  EXPECT_EQ(html_valueStartsWith("javascript", p, 8, 2), 0);
}

TEST(HtmlWrittenText, CompleteWhenItsScriptOrStyleIsClosed) {
  const struct {
    std::u16string text;
    int complete;
  } cases[] = {{u"plain", 0},
               {u"a<b>c", 1},
               {u"<SCRIPT>x=1", 0},
               {u"<script>x=1</SCRIPT>", 1},
               {u"<style>p{}</style>", 1},
               {u"<style>p{}", 0},
               {u"<script></script><p>", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(html_writtenTextComplete(reinterpret_cast<const uint16_t*>(c.text.data()),
                                       static_cast<uint32_t>(c.text.size())),
              c.complete);
}

}  // namespace
