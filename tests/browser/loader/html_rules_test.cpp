// The element table and the implied-end rules, seen through the trees they build: paragraphs, lists,
// tables and cells, forms and selects, end tags with nothing to close, and the open counts.
#include <gtest/gtest.h>

#include <string>

#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDump.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/loader/HtmlTestSupport.h"

namespace {

using html_test::Utf16;

class HtmlRulesTest : public quj_test::BrowserPoolTest {
 protected:
  // The BODY subtree after parsing the markup in one block.
  std::string Tree(const std::string& html, ps_ParserContext** keep = nullptr) {
    dom_init();
    dom_Implementation* impl = dom_newImplementation();
    dom_Node* doc = dom_createHTMLDocument(impl);
    dom_Node* body = dom_getBodyElement(doc);
    ps_ParserContext* ctx = html_newParser();
    ctx->document = doc;
    ctx->insertion = body;
    std::u16string u = Utf16(html);
    html_appendBlock(ctx, reinterpret_cast<const uint16_t*>(u.data()), static_cast<uint32_t>(u.size()));
    html_tokenize(ctx);
    std::string dump = dom_dumpTree(body);
    if (keep)
      *keep = ctx;
    else
      html_freeParser(ctx);
    dom_freeImplementation(impl);
    dom_term();
    return dump;
  }
};

// The tree picture from a shorter writing: element lines without their angle brackets.
std::string Picture(const std::string& compact) {
  std::string out;
  size_t at = 0;
  while (at < compact.size()) {
    size_t end = compact.find('\n', at);
    std::string line = compact.substr(at, end - at);
    size_t indent = line.find_first_not_of(' ');
    if (line[indent] == '"')
      out += line;
    else
      out.append(line, 0, indent).append("<").append(line, indent, std::string::npos).append(">");
    out += '\n';
    at = end + 1;
  }
  return out;
}

struct Case {
  const char* html;
  const char* tree;
};

TEST_F(HtmlRulesTest, ImpliedEnds) {
  const Case cases[] = {
      {"<p>a<p>b", "BODY\n  P\n    \"a\"\n  P\n    \"b\"\n"},
      {"<p>a<table>", "BODY\n  P\n    \"a\"\n    TABLE\n"},
      {"<p>a<div>b", "BODY\n  P\n    \"a\"\n  DIV\n    \"b\"\n"},
      {"<ul><li>a<li>b</ul>c", "BODY\n  UL\n    LI\n      \"a\"\n    LI\n      \"b\"\n  \"c\"\n"},
      {"<dl><dt>a<dd>b<dt>c</dl>", "BODY\n  DL\n    DT\n      \"a\"\n    DD\n      \"b\"\n    DT\n      \"c\"\n"},
      {"<table><td>x", "BODY\n  TABLE\n    TR\n      TD\n        \"x\"\n"},
      {"<table><tr><td>a<td>b", "BODY\n  TABLE\n    TR\n      TD\n        \"a\"\n      TD\n        \"b\"\n"},
      {"<table><tr><td>a<tr><th>b</table>c",
       "BODY\n  TABLE\n    TR\n      TD\n        \"a\"\n    TR\n      TH\n        \"b\"\n  \"c\"\n"},
      {"<table><tr><td><table>", "BODY\n  TABLE\n    TR\n      TD\n        TABLE\n"},
      {"<table><tr><table>", "BODY\n  TABLE\n    TR\n  TABLE\n"},
      {"<b>x</div>y", "BODY\n  B\n    \"x\"\n    \"y\"\n"},
      {"<b><table><tr><td>x</b>y", "BODY\n  B\n    TABLE\n      TR\n        TD\n          \"x\"\n          \"y\"\n"},
      {"<form><table><tr><td></form>x", "BODY\n  FORM\n    TABLE\n      TR\n        TD\n          \"x\"\n"},
      {"<select><option>a<option>b</select>c",
       "BODY\n  SELECT\n    OPTION\n      \"a\"\n    OPTION\n      \"b\"\n  \"c\"\n"},
      // Void elements take no children; unknown elements are never closed by their end tags.
      {"<br>a<img>b", "BODY\n  BR\n  \"a\"\n  IMG\n  \"b\"\n"},
      {"<blah>a</blah>b", "BODY\n  BLAH\n    \"a\"\n    \"b\"\n"},
      {"<i>a<b>b</i>c", "BODY\n  I\n    \"a\"\n    B\n      \"b\"\n  \"c\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.html), Picture(c.tree)) << c.html;
}

// The rules find the element the walk up from the insertion node finds, whatever lies between: unknown
// and formatting elements, elements of the same name further up, a cell's row made inside inline
// elements (whose counts it takes although they stay open), and deep trees closed part of the way.
TEST_F(HtmlRulesTest, RulesFindTheNearestElementHoweverDeepItLies) {
  const Case cases[] = {
      {"<div><div><b><i>x</div>y</div>z",
       "BODY\n  DIV\n    DIV\n      B\n        I\n          \"x\"\n    \"y\"\n  \"z\"\n"},
      {"<p><b><p>x", "BODY\n  P\n    B\n  P\n    \"x\"\n"},
      {"<foo><div><foo>x</div>y", "BODY\n  FOO\n    DIV\n      FOO\n        \"x\"\n    \"y\"\n"},
      {"<table><b><i><td>x<td>y",
       "BODY\n  TABLE\n    B\n      I\n        TR\n          TD\n            \"x\"\n          TD\n"
       "            \"y\"\n"},
      // The cell's row took B's count: its end tag finds none open and closes nothing.
      {"<table><b><td>x</td></tr></b>z", "BODY\n  TABLE\n    B\n      TR\n        TD\n          \"x\"\n      \"z\"\n"},
      {"<ul><li><ul><li>a</ul><li>b</ul>c",
       "BODY\n  UL\n    LI\n      UL\n        LI\n          \"a\"\n    LI\n      \"b\"\n  \"c\"\n"},
      {"<div><br><img><p>a</div>b", "BODY\n  DIV\n    BR\n    IMG\n    P\n      \"a\"\n  \"b\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tree(c.html), Picture(c.tree)) << c.html;
  // 90 DIVs deep, 30 closed: the P goes into the 60th, after the 61st; it closes nothing above it.
  std::string html;
  for (int i = 0; i < 90; ++i) html += "<div>";
  for (int i = 0; i < 30; ++i) html += "</div>";
  html += "<p>t";
  std::string tree = "BODY\n";
  for (int i = 0; i < 90; ++i) tree += std::string(size_t(2 * i + 2), ' ') + "DIV\n";
  tree += std::string(122, ' ') + "P\n" + std::string(124, ' ') + "\"t\"\n";
  EXPECT_EQ(Tree(html), Picture(tree));
}

TEST_F(HtmlRulesTest, OpenCountsFollowTheTree) {
  ps_ParserContext* ctx = nullptr;
  Tree("<ul><li>a<li>b</ul><div><div></div>", &ctx);
  EXPECT_EQ(html_openCount(ctx, &html_ElementTable[HTML_UL]), 0);
  // A closed target keeps its own count (only the elements passed below it lose theirs).
  EXPECT_EQ(html_openCount(ctx, &html_ElementTable[HTML_LI]), 1);
  EXPECT_EQ(html_openCount(ctx, html_lookupElement(reinterpret_cast<const uint16_t*>(u"div"), 3)), 1);
  EXPECT_EQ(html_countClose(ctx, &html_ElementTable[HTML_UL]), 1);  // already 0: nothing changes
  html_freeParser(ctx);
}

TEST(HtmlElementTable, LookupIsExact) {
  for (const html_Element& e : html_ElementTable) {
    std::u16string name = Utf16(e.name);
    EXPECT_EQ(html_lookupElement(reinterpret_cast<const uint16_t*>(name.data()), static_cast<uint32_t>(name.size())),
              &e);
  }
  // the last two hold units whose low bytes spell "table" and "td"
  for (const char16_t* name : {u"", u"t", u"tables", u"TABLE", u"bl", u"\u0174able", u"t\u0164"})
    EXPECT_EQ(html_lookupElement(reinterpret_cast<const uint16_t*>(name), std::char_traits<char16_t>::length(name))->id,
              HTML_UNKNOWN);
}

}  // namespace
