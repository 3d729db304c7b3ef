// The tree builder and document construction through the document builder's entry: scripts paused for
// and handed over, scripts and style sheets registered, style text, titles, bases, form controls and
// their script objects, the BODY's attributes, framesets, text written by a script, plain-text and
// image documents, and the documents in use when the pool runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDump.h"
#include "browser/loader/html/HtmlDocument.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/loader/HtmlTestSupport.h"

namespace {

constexpr int kSession = 7;

// The script engine and the style sheets as the tree builder sees them: every request written down.
struct Fakes {
  std::vector<std::string> log;
  int frameset = 0;
  char objects[64] = {};
  int next = 0;
};
Fakes* gFakes = nullptr;

const char* KindName(int kind) {
  static const char* const kNames[] = {"window", "link",   "form",   "image",   "button",   "checkbox",
                                       "text",   "submit", "reset",  "radio",   "password", "hidden",
                                       "file",   "option", "select", "textarea"};
  return kind >= 0 && kind < 16 ? kNames[kind] : "?";
}

void* NewObject(int kind, void* parent, dom_Node* element, const html_EventAttr* events) {
  std::string line = KindName(kind);
  if (parent) line.append(" in ").append(std::to_string(static_cast<char*>(parent) - gFakes->objects));
  // The window comes with its document, which has no name.
  if (element && element->name && element->name->view.length)
    line.append(" ").append(html_test::Utf8(element->name->view.data, element->name->view.length));
  for (const html_EventAttr* e = events; e && e->name; ++e) {
    uint32_t n = 0, v = 0;
    while (e->name[n]) ++n;
    while (e->value[v]) ++v;
    line.append(" ").append(html_test::Utf8(e->name, n)).append("=").append(html_test::Utf8(e->value, v));
  }
  gFakes->log.push_back(line);
  return gFakes->objects + (gFakes->next++ % 64);
}
void* ParseStyle(void* sheets, const uint16_t* text, uint32_t length) {
  gFakes->log.push_back("css " + html_test::Utf8(text, length));
  return sheets;
}
void Frameset() { ++gFakes->frameset; }

class HtmlTreeTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    gFakes = &fakes_;
    html_imports = {NewObject, nullptr, ParseStyle, Frameset};
    ASSERT_EQ(HST_init(), 0);
    node_ = HST_newNode();
    HST_setCurURI(node_, uri_.data(), static_cast<int>(uri_.size()));
    HST_setSessionID(node_, kSession);
    ASSERT_EQ(HST_pushNode(node_), HST_OK);
  }
  void TearDown() override {
    ps_DomBuild end{};
    end.kind = PS_DOM_END;
    ps_freeDomResult(html_domBuild(&end));
    HST_term();
    html_imports = {};
    gFakes = nullptr;
  }
  // One request of HTML data; the outcome, and the handed-over text in *text.
  int Data(int phase, const std::string& bytes, std::string* text = nullptr, int chrCode = CHR_CODE_SJIS) {
    ps_DomBuild r{};
    r.kind = PS_DOM_HTML;
    r.phase = phase;
    r.sessionID = kSession;
    r.charCode = chrCode;
    r.data = bytes.data();
    r.dataLength = static_cast<int32_t>(bytes.size());
    return Run(r, text);
  }
  int Run(const ps_DomBuild& r, std::string* text = nullptr) {
    ps_DomBuildResult* result = html_domBuild(&r);
    int outcome = result ? result->outcome : -1;
    if (text)
      *text = result && result->text ? html_test::Utf8(result->text, static_cast<uint32_t>(result->length)) : "";
    ps_freeDomResult(result);
    return outcome;
  }
  // The whole page at once, every script taken as run; the BODY's picture.
  std::string Page(const std::string& html) {
    int outcome = Data(PS_DOM_FIRST_DATA, html);
    for (int i = 0; i < 100 && outcome != 0; ++i) outcome = Data(PS_DOM_MORE_DATA, "");
    Data(PS_DOM_END_DATA, "");
    return Body();
  }
  std::string Body() {
    auto* doc = static_cast<dom_Node*>(HST_getDocument(node_));
    return doc ? dom_dumpTree(dom_getBodyElement(doc)) : "";
  }

  Fakes fakes_;
  HST_Node* node_ = nullptr;
  std::string uri_ = "http://island.example/dir/page.html";
};

TEST_F(HtmlTreeTest, AScriptSplitOverTwoPiecesIsReadAgainWhole) {
  std::string text;
  EXPECT_EQ(Data(PS_DOM_FIRST_DATA, "<p>a<script>var x = 1", &text), 0);
  EXPECT_EQ(Data(PS_DOM_MORE_DATA, ";</scr", &text), 0);  // still no end tag: nothing is read
  EXPECT_EQ(Data(PS_DOM_MORE_DATA, "ipt><p>b</p>", &text), 1);
  EXPECT_EQ(text, "var x = 1;");
  EXPECT_EQ(Data(PS_DOM_MORE_DATA, "", &text), 0);  // the script ran: parsing resumes
  EXPECT_EQ(Body(), "<BODY>\n  <P>\n    \"a\"\n  <P>\n    \"b\"\n");
}

TEST_F(HtmlTreeTest, ScriptTextAndKinds) {
  const struct {
    const char* html;
    int outcome;
    const char* text;
  } cases[] = {
      // An end tag inside a comment of the script does not end it.
      {"<script><!-- document.write('</script>') --></script>", 1, "<!-- document.write('</script>') -->"},
      {"<SCRIPT LANGUAGE=\"JavaScript1.2\">\n  go()</SCRIPT>", 1, "go()"},
      // Not JavaScript: skipped to its end tag, nested starts counted.
      {"<script type=text/vbscript>a<script>b</script>c</script><p>", 0, ""},
      {"<script language=vbscript type=text/javascript>t()</script>", 1, "t()"},
      // An external script is registered and awaited.
      {"<script src=\"lib.js\"></script>", 2, ""},
      {"<script src=\"lib.vbs\" type=text/vbscript></script><p>", 0, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Data(PS_DOM_FIRST_DATA, c.html, &text), c.outcome) << c.html;
    EXPECT_EQ(text, c.text) << c.html;
  }
  // Each script source registered once in the page's list and once as a placeholder child.
  ASSERT_EQ(HST_getExternalJSCount(node_), 1);
  EXPECT_STREQ(HST_getCurURI(HST_getExternalJS(node_, 1)), "http://island.example/dir/lib.js");
  EXPECT_STREQ(HST_getReferer(HST_getExternalJS(node_, 1)), uri_.c_str());
  ASSERT_NE(HST_getChildNode(node_), nullptr);
  EXPECT_EQ(HST_getState(HST_getChildNode(node_)), -2);
}

TEST_F(HtmlTreeTest, StyleTextGoesToTheStyleSheetsUnlessItIsNotCss) {
  Page(
      "<style>p{}</style><style type=text/plain>q{}</style><style type=text/plain media=all><!--r{}--></style>"
      "<style type=\"text/css\">s{}</style>");
  EXPECT_EQ(fakes_.log, (std::vector<std::string>{"window", "css p{}", "css r{}", "css s{}"}));
}

TEST_F(HtmlTreeTest, StyleSheetLinksAreAwaited) {
  EXPECT_EQ(Data(PS_DOM_FIRST_DATA, "<link rel=stylesheet href=\"/s.css\"><p>x"), 3);
  ASSERT_EQ(HST_getExternalCSSCount(node_), 1);
  EXPECT_STREQ(HST_getCurURI(HST_getExternalCSS(node_, 1)), "http://island.example/s.css");
}

TEST_F(HtmlTreeTest, TitleAndBase) {
  Page("<title>\n  Island \t\r\n News  </title><base href=\"http://other.example/a/\" target=main><p>x");
  EXPECT_STREQ(HST_getTitle(node_), "Island News");
  EXPECT_STREQ(HST_getBaseURI(node_), "http://other.example/a/");
  EXPECT_STREQ(HST_getBaseTarget(node_), "main");
  EXPECT_EQ(Body(), "<BODY>\n  <BASE HREF=\"http://other.example/a/\" TARGET=\"main\">\n  <P>\n    \"x\"\n");
}

TEST_F(HtmlTreeTest, FormControlsAndTheirScriptObjects) {
  Page(
      "<input name=early><form onsubmit=\"go()\"><input type=checkbox type=text name=c>"
      "<select><option>a</select><button type=reset>r</button><textarea>\r\nt</textarea></form>"
      "<input type=image><a href=x onclick=\"f()\">l</a><img src=i.gif>");
  EXPECT_EQ(fakes_.log, (std::vector<std::string>{
                            "window",
                            "form in 0 FORM ONSUBMIT=go()",
                            "checkbox in 1 INPUT",
                            "select in 1 SELECT",
                            "option in 3 OPTION",
                            "reset in 1 BUTTON",
                            "textarea in 1 TEXTAREA",
                            "submit in 1 INPUT",  // after the form's end tag it still joins the form
                            "link in 0 A ONCLICK=f()",
                            "image in 0 IMG",
                        }));
  std::string body = Body();
  EXPECT_NE(body.find("<INPUT NAME=\"c\" TYPE=\"checkbox\">"), std::string::npos) << body;
  EXPECT_NE(body.find("<TEXTAREA>\n      \"t\""), std::string::npos) << body;
}

TEST_F(HtmlTreeTest, BodyAttributesFramesetsAndIgnoredTags) {
  EXPECT_EQ(Page("<html><head><body bgcolor=red>x<body bgcolor=blue text=black><frameset><frame src=a>"
                 "<noframes>n</noframes></frameset><frameset></html>"),
            "<BODY BGCOLOR=\"red\" TEXT=\"black\">\n  \"x\"\n  \"n\"\n");
  EXPECT_EQ(fakes_.frameset, 2);
}

TEST_F(HtmlTreeTest, TextWrittenByAScript) {
  Data(PS_DOM_FIRST_DATA, "<p>a<script>w()</script><i>c</i>");
  auto write = [&](const std::u16string& units, int flush) {
    ps_DomBuild r{};
    r.kind = PS_DOM_WRITE;
    r.sessionID = kSession;
    r.data = reinterpret_cast<const char*>(units.data());
    r.dataLength = static_cast<int32_t>(units.size() * 2);
    r.flush = flush;
    return Run(r);
  };
  EXPECT_EQ(write(u"<b>x", 0), 0);
  EXPECT_EQ(write(u"</b><script>", 1), 0);  // a script opened without its end stays pending
  EXPECT_EQ(write(u"</script>", 1), 1);     // complete: its (empty) script is handed over
  EXPECT_EQ(Data(PS_DOM_MORE_DATA, ""), 0);
  EXPECT_EQ(Body(), "<BODY>\n  <P>\n    \"a\"\n    <B>\n      \"x\"\n    <I>\n      \"c\"\n");
}

TEST_F(HtmlTreeTest, PlainTextAndImageDocuments) {
  ps_DomBuild r{};
  r.kind = PS_DOM_TEXT;
  r.sessionID = kSession;
  r.charCode = CHR_CODE_SJIS;
  const std::string text = "a <b> & c\n";
  r.data = text.data();
  r.dataLength = static_cast<int32_t>(text.size());
  EXPECT_EQ(Run(r), 0);
  EXPECT_EQ(Body(), "<BODY>\n  <PRE>\n    \"a <b> & c\\n\"\n");
  ps_DomBuild image{};
  image.kind = PS_DOM_IMAGE;
  image.sessionID = kSession;
  image.uri = uri_.data();
  image.uriLength = static_cast<int32_t>(uri_.size());
  EXPECT_EQ(Run(image), 0);
  EXPECT_EQ(Body(), "<BODY>\n  <IMG SRC=\"" + uri_ + "\">\n");
}

TEST_F(HtmlTreeTest, AFirstPieceWithoutATagParsesNothingUntilTheNext) {
  EXPECT_EQ(Data(PS_DOM_FIRST_DATA, "text without a tag "), 0);
  EXPECT_EQ(Body(), "<BODY>\n");
  Data(PS_DOM_MORE_DATA, "<p>more</p>");
  EXPECT_EQ(Body(), "<BODY>\n  \"text without a tag \"\n  <P>\n    \"more\"\n");
}

bool InDocumentCache(const dom_Node* doc) {
  const dom_DocCache* cache = dom_getDocCache();
  if (cache->current && cache->current->document == doc) return true;
  for (const dom_Link* head : {&cache->inactive, &cache->held})
    for (const dom_Link* l = head->next; l != head; l = l->next)
      if (reinterpret_cast<const dom_DocCacheEntry*>(l)->document == doc) return true;
  return false;
}

// The pool runs out while another document is parsed, on a thread whose failing allocation returns (no
// out-of-memory hook, or one that fired already), so the document cache is asked to give memory back.
// A document still in use must stay: a page the layout still shows after the next page was entered,
// or a frameset page while its frame loads.
TEST_F(HtmlTreeTest, DocumentsInUseOutliveAPoolThatRunsOutWhileAnotherIsParsed) {
  constexpr int kOther = kSession + 1;
  const std::string otherUri = "http://island.example/dir/other.html";
  for (const bool retired : {true, false}) {
    SCOPED_TRACE(retired ? "a page the layout shows, after the next page was entered" : "a frameset page");
    Page("<frameset><frame name=f></frameset><p>first page</p>");
    auto* shown = static_cast<dom_Node*>(HST_getDocument(node_));
    ASSERT_NE(shown, nullptr);
    const std::string picture = dom_dumpTree(shown);
    char box = 0;  // the layout's box of the shown page
    if (retired) {
      dom_setLayoutBox(shown, &box);
      ps_DomBuild load{};
      load.kind = PS_DOM_NEW_LOAD;
      load.sessionID = kOther;
      load.uri = otherUri.data();
      load.uriLength = static_cast<int32_t>(otherUri.size());
      Run(load);
    } else {
      HST_Node* frame = HST_newNode();
      HST_setCurURI(frame, otherUri.data(), static_cast<int>(otherUri.size()));
      HST_setFrameName(frame, "f", 1);
      HST_setSessionID(frame, kOther);
      ASSERT_EQ(HST_addChildNode(node_, frame), 0);
    }
    auto other = [&](int phase, const std::string& bytes) {
      ps_DomBuild r{};
      r.kind = PS_DOM_HTML;
      r.phase = phase;
      r.sessionID = kOther;
      r.charCode = CHR_CODE_SJIS;
      r.data = bytes.data();
      r.dataLength = static_cast<int32_t>(bytes.size());
      return Run(r);
    };
    other(PS_DOM_FIRST_DATA, "<p>");
    ASSERT_NE(HST_getNodeBySessionID(kOther), nullptr);
    ASSERT_NE(HST_getDocument(HST_getNodeBySessionID(kOther)), nullptr);

    // The pool filled up but for one room that holds the next piece of the page and only part of the
    // elements it makes.
    std::vector<void*> filler;
    while (void* p = E_malloc(nullptr, 256)) filler.push_back(p);
    while (void* p = E_malloc(nullptr, 256)) filler.push_back(p);  // what the reserve gave back
    ASSERT_GT(filler.size(), 160u);
    for (size_t i = 0; i < 160; ++i) E_free(nullptr, filler[i]);
    std::string piece;
    for (int i = 0; i < 500; ++i) piece += "<b>x</b>";
    other(PS_DOM_MORE_DATA, piece);
    for (size_t i = 160; i < filler.size(); ++i) E_free(nullptr, filler[i]);
    const std::string built = dom_dumpTree(static_cast<dom_Node*>(HST_getDocument(HST_getNodeBySessionID(kOther))));
    size_t elements = 0;
    for (size_t at = 0; (at = built.find("<B>", at)) != std::string::npos; ++at) ++elements;
    EXPECT_GT(elements, 0u);
    EXPECT_LT(elements, 500u);  // the pool ran out on the way

    ASSERT_TRUE(InDocumentCache(shown));
    EXPECT_EQ(dom_dumpTree(shown), picture);
    if (retired) {
      html_releaseLayoutBox(&box);  // the layout lets go: the page goes now
      EXPECT_FALSE(InDocumentCache(shown));
    } else {
      EXPECT_EQ(HST_getDocument(node_), shown);
    }
    ps_DomBuild end{};
    end.kind = PS_DOM_END;
    ps_freeDomResult(html_domBuild(&end));
    // The next round starts from the first page again.
    if (retired) HST_dropCurrent();
    ASSERT_EQ(HST_getHeadHistoryNode(), node_);
  }
}

class HtmlMayLoad : public quj_test::BrowserPoolTest {};

TEST_F(HtmlMayLoad, LocalFilesOnlyFromLocalPages) {
  const struct {
    const char* page;
    const char* resource;
    int allowed;
  } cases[] = {
      {"file://ms0:/PSP/a.html", "http://x.example/a.js", 0},  {"file://ms0:/PSP/a.html", "file://ms0:/PSP/a.js", 1},
      {"file://umd0:/a.html", "http://x.example/a.js", 1},     {"http://x.example/a.html", "file://ms0:/PSP/secret", 0},
      {"http://x.example/a.html", "http://y.example/a.js", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(html_mayLoad(c.page, c.resource), c.allowed) << c.page << " " << c.resource;
}

}  // namespace
