// Link activation on pages built with the fixed-metric font: what a followed link queues (a navigation
// request with the resolved URL, referrer and target; a special-scheme URL for the host; a script URL
// for the script task; nothing for an in-page jump or a refused link), the server-side image map's
// query, access keys and the activate command on the focused link.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

// One queued request, its texts read out.
struct Sent {
  int destination;
  int code;
  int extra;  // the request tag of a navigation payload
  // The texts depend on the code: a focus notice puts the tag name in url, the link's URL in
  // referrer and its parameter in target; a script request puts the script in url.
  std::string url, referrer, target;
  // Tells a navigation without a target from one whose target is an empty string, which target
  // alone cannot.
  bool hasTarget;
};

class LinkActivationTest : public BoxPageTest {
 protected:
  // Drain runs first because it walks the queue and also frees script texts, which are blocks of
  // their own.
  void TearDown() override {
    Drain();
    BoxPageTest::TearDown();
  }

  // The requests queued since the last call; they are dropped with their payloads.
  std::vector<Sent> Drain() {
    std::vector<Sent> out;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      // A request whose code is not read below, or that has no payload, still gets an entry with
      // empty texts, so the size of the result is the number of requests queued.
      Sent s{r->destination, r->body.code, 0, "", "", "", false};
      auto* bytes = static_cast<uint8_t*>(r->body.payload.get());
      if (bytes && r->body.code == PS_EV_LINK) {
        const auto* open = reinterpret_cast<const ps_OpenRequest*>(bytes);
        s.extra = open->requestTag;
        s.url = open->url;
        if (open->referer) s.referrer = open->referer;
        s.hasTarget = open->target.get() != nullptr;
        if (open->target) s.target = open->target.get();
      } else if (bytes && r->body.code == PS_EV_LAYOUT_3D) {
        // The focus notice: tag name, URL and parameter.
        int32_t words[3];
        // The words are raw 32-bit addresses, turned back into pointers by p32; a zero word leaves
        // its text empty.
        memcpy(words, bytes, sizeof words);
        std::string* texts[3] = {&s.url, &s.referrer, &s.target};
        for (int i = 0; i < 3; ++i)
          if (words[i]) *texts[i] = p32<char>::fromRaw(uint32_t(words[i])).get();
      } else if (bytes && r->body.code == PS_EV_HOST_LINK) {
        // The URL is stored in the payload itself, after its first 8 bytes, and not behind a
        // pointer as in the focus notice.
        s.url = reinterpret_cast<char*>(bytes + 8);
      } else if (bytes && r->body.code == LO_JS_EVAL) {
        int32_t words[2];
        memcpy(words, bytes, sizeof words);
        // The second word is the address of a zero-ended text of 16-bit units. Each unit is cut
        // down to a char, which is enough for the ASCII scripts of these tests.
        auto* units = p32<uint16_t>::fromRaw(uint32_t(words[1])).get();
        for (const uint16_t* u = units; *u; ++u) s.url.push_back(char(*u));
        // The payload holds only the address of this text, so it is freed here, once copied. The
        // request must not be read again after this.
        E_free(nullptr, units);
      }
      out.push_back(s);
    }
    // Done after the loop, which still needs the links between the requests and their payloads;
    // the strings in the result are copies and outlive them.
    lo_dropRequests(&lo_state.requests, 0);
    return out;
  }

  // The URL of the one request queued since the last call ("" when not exactly one).
  std::string OnlyUrl() {
    const std::vector<Sent> sent = Drain();
    // Comparing the result with a real URL thus also checks the count: no request and two requests
    // both give "". The queue is empty afterwards either way.
    return sent.size() == 1 ? sent[0].url : "";
  }

  // The page laid out; the view-state report of the layout is dropped.
  lo_Box* LaidOut(const std::string& html) {
    lo_Box* root = Build(html);
    if (root) lo_layoutDocument(root);
    // Without this the layout's own report would be counted by the next Drain, and OnlyUrl would
    // give "" for a page with one followed link.
    lo_dropRequests(&lo_state.requests, 0);
    return root;
  }

  // The page laid out; its boxes of the element in document order.
  std::vector<lo_Box*> LaidOutBoxes(const std::string& html, int elementId) {
    std::vector<lo_Box*> boxes;
    // A failed build gives an empty list, which the callers' size checks catch before they index
    // it.
    if (lo_Box* root = LaidOut(html)) lo_test::CollectBoxes(root, elementId, boxes);
    return boxes;
  }

  // The first element box of the id in the page.
  static lo_Box* First(lo_Box* root, int elementId) {
    std::vector<lo_Box*> boxes;
    lo_test::CollectBoxes(root, elementId, boxes);
    return boxes.empty() ? nullptr : boxes[0];
  }
};

// Runs lo_followAnchor on the A element of a small page for each case, then compares its result
// and the drained queue with the table. A result of 0 does not mean that something was queued: the
// in-page jumps return 0 with an empty queue, while the empty script URL returns -1.
TEST_F(LinkActivationTest, AFollowedLinkQueuesWhatItsUrlAsksFor) {
  struct Case {
    const char* anchor;  // the A element's attributes
    int result;
    std::vector<Sent> sent;
  };
  const std::string page = lo_test::BoxPage::kUrl;
  // A relative URL replaces the last part of the page's path and one with a leading slash the
  // whole path. The uid attribute turns the request tag from 0 to 1, and _parent arrives as an
  // empty target. Host URLs keep their spelling, as MAILTO shows, and have no referrer. The script
  // scheme is matched in any case and cut off, so "JavaScript:go(1)" leaves "go(1)".
  const Case cases[] = {
      {"href=next.html", 0, {{MQ_PS, PS_EV_LINK, 0, "http://island.example/dir/next.html", page, "", false}}},
      {"href=next.html target=win uid",
       0,
       {{MQ_PS, PS_EV_LINK, 1, "http://island.example/dir/next.html", page, "win", true}}},
      {"href=/top.html target=_parent", 0, {{MQ_PS, PS_EV_LINK, 0, "http://island.example/top.html", page, "", false}}},
      {"href=page.html?q=1#sec",
       0,
       {{MQ_PS, PS_EV_LINK, 0, "http://island.example/dir/page.html?q=1#sec", page, "", false}}},
      {"href=proc://prize/1?a=2", 0, {{MQ_PS, PS_EV_HOST_LINK, 0, "proc://prize/1?a=2", "", "", false}}},
      {"href=MAILTO:someone@example.com",
       0,
       {{MQ_PS, PS_EV_HOST_LINK, 0, "MAILTO:someone@example.com", "", "", false}}},
      {"href=tel:0123", 0, {{MQ_PS, PS_EV_HOST_LINK, 0, "tel:0123", "", "", false}}},
      {"href=\"JavaScript:go(1)\"", 0, {{LO_TO_SCRIPT, LO_JS_EVAL, 0, "go(1)", "", "", false}}},
      {"href=javascript:", -1, {}},
      {"href=#sec", 0, {}},      // an in-page jump loads nothing
      {"href=#missing", 0, {}},  // nor does a fragment the page lacks
  };
  for (const Case& c : cases) {
    Restart();
    // The paragraph with id sec is in the page of each case, as the target of the "#sec" jump.
    lo_Box* root = LaidOut(std::string("<body><a ") + c.anchor + ">go</a><p id=sec>s</p></body>");
    ASSERT_NE(root, nullptr);
    lo_Box* a = First(root, LO_EL_A);
    ASSERT_NE(a, nullptr) << c.anchor;
    EXPECT_EQ(lo_followAnchor(nullptr, a->node, nullptr), c.result) << c.anchor;
    const std::vector<Sent> sent = Drain();
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(sent.size(), c.sent.size()) << c.anchor;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].destination, c.sent[i].destination) << c.anchor;
      EXPECT_EQ(sent[i].code, c.sent[i].code) << c.anchor;
      EXPECT_EQ(sent[i].url, c.sent[i].url) << c.anchor;
      EXPECT_EQ(sent[i].referrer, c.sent[i].referrer) << c.anchor;
      EXPECT_EQ(sent[i].target, c.sent[i].target) << c.anchor;
      EXPECT_EQ(sent[i].extra, c.sent[i].extra) << c.anchor;
    }
  }
}

TEST_F(LinkActivationTest, AnInPageJumpScrollsToTheTargetAndFocusesTheLinkBelowIt) {
  std::string html = "<body><a href=#far>jump</a>";
  // The filler makes the page taller than the view, so that reaching the target needs a scroll.
  for (int i = 0; i < 40; ++i) html += "<p>filler</p>";
  html += "<a name=far>here</a><br><a href=after>after</a></body>";
  lo_Box* root = LaidOut(html);
  ASSERT_NE(root, nullptr);
  lo_Box* jump = First(root, LO_EL_A);
  ASSERT_EQ(lo_followAnchor(nullptr, jump->node, nullptr), 0);
  for (const Sent& sent : Drain()) EXPECT_EQ(sent.code, PS_EV_LAYOUT_3D) << "only the focus notice, no load";
  EXPECT_GT(lo_docData(root)->scrollY, 0);
  // The jump list of the page: where the view was, then where the jump went.
  HST_Node* head = HST_getHeadHistoryNode();
  // The cursor counts from 0, so 1 means two entries. HST_getJump takes an offset from the cursor:
  // -1 is the view that was left, 0 the place jumped to.
  EXPECT_EQ(HST_getJumpCursor(head), 1);
  HST_Jump* before = HST_getJump(head, -1);
  HST_Jump* after = HST_getJump(head, 0);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->sessionID, lo_test::BoxPage::kSession);
  EXPECT_EQ(before->y, 0);
  EXPECT_EQ(after->sessionID, lo_test::BoxPage::kSession);
  EXPECT_STREQ(after->text, "#far");
  EXPECT_GT(after->y, 0);
  // A second jump keeps the view it leaves in the entry before the new one.
  ASSERT_EQ(lo_followAnchor(nullptr, jump->node, nullptr), 0);
  EXPECT_EQ(HST_getJumpCursor(head), 2);
  // Both jumps go to "#far", so the second leaves the view where it was, and the current scrollY
  // is also the position it left.
  EXPECT_EQ(HST_getJump(head, -1)->y, lo_docData(root)->scrollY);
  Drain();
  lo_FocusEntry* focused = lo_focusCurrent(root);
  ASSERT_NE(focused, nullptr);
  // The focus went to the link after the target, as the named anchor itself has no HREF. The text
  // returned belongs to the caller, who frees it with E_free.
  char* href = lo_getAttrText(focused->box->node, "HREF");
  EXPECT_STREQ(href, "after");
  if (href) E_free(nullptr, href);
}

// The click is given in page coordinates and the query holds it relative to the image's corner:
// img->x + 5 and img->y + 7 become "?5,7". It replaces the link's own query, so "old=1" is gone.
// The image's box is activated, not the link's.
TEST_F(LinkActivationTest, AServerSideMapAddsTheClickPositionAsTheQuery) {
  const std::vector<lo_Box*> images =
      LaidOutBoxes("<body><a href=\"map.cgi?old=1\"><img ismap width=40 height=30></a></body>", LO_EL_IMG);
  ASSERT_EQ(images.size(), 1u);
  lo_Box* img = images[0];
  EXPECT_EQ(lo_activateBox(nullptr, img, nullptr, img->x + 5, img->y + 7), 0);
  EXPECT_EQ(OnlyUrl(), "http://island.example/dir/map.cgi?5,7");
}

// The BASE element makes this a memory stick page. The http link is refused with -1 and queues
// nothing, while the relative link is resolved against the base.
TEST_F(LinkActivationTest, AMemoryStickPageOpensOnlyMemoryStickFiles) {
  const std::vector<lo_Box*> links = LaidOutBoxes(
      "<head><base href=\"file://ms/PSP/page.html\"></head><body><a href=\"http://island.example/\">net</a>"
      "<a href=other.html>local</a></body>",
      LO_EL_A);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(lo_followAnchor(nullptr, links[0]->node, nullptr), -1);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(lo_followAnchor(nullptr, links[1]->node, nullptr), 0);
  EXPECT_EQ(OnlyUrl(), "file://ms/PSP/other.html");
}

TEST_F(LinkActivationTest, AccessKeysFindDigitsAndUpperCaseLettersOnly) {
  lo_Box* root = LaidOut(
      "<body><a href=one accesskey=a>one</a><input accesskey=b><input type=text accesskey=c>"
      "<a href=two accesskey=7>two</a><a href=three accesskey=\"#\">three</a></body>");
  ASSERT_NE(root, nullptr);
  struct Case {
    int key;
    const char* found;  // the HREF or TYPE of the element found, NULL for none
  };
  // The page writes its keys in lower case, yet 'A' finds accesskey=a and 'a' finds nothing. '#'
  // finds nothing although a link names it, nor does 'B' for the input without a TYPE.
  const Case cases[] = {{'A', "one"}, {'7', "two"}, {'C', "text"}, {'a', nullptr}, {'#', nullptr}, {'B', nullptr}};
  for (const Case& c : cases) {
    lo_Box* box = lo_findAccessKey(root, c.key);
    if (!c.found) {
      EXPECT_EQ(box, nullptr) << char(c.key);
      continue;
    }
    ASSERT_NE(box, nullptr) << char(c.key);
    char* href = lo_getAttrText(box->node, "HREF");
    char* type = lo_getAttrText(box->node, "TYPE");
    // The text field has no HREF, so its TYPE, "text", identifies it.
    EXPECT_EQ(std::string(href ? href : type ? type : ""), c.found) << char(c.key);
    if (href) E_free(nullptr, href);
    if (type) E_free(nullptr, type);
  }
}

TEST_F(LinkActivationTest, PadCommandsMoveTheFocusAndActivateOpensTheFocusedLink) {
  lo_Box* root = LaidOut("<body><a href=first>first</a><br><a href=second focusparam=p2>second</a></body>");
  ASSERT_NE(root, nullptr);
  // Hands lo_inputCommand a command as a message whose payload is the command block; E_calloc
  // leaves its fields other than code at zero.
  auto command = [](int code) {
    auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    c->code = int16_t(code);
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
    lo_inputCommand(&body);
  };
  command(LO_IN_DOWN);
  std::vector<Sent> sent = Drain();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, PS_EV_LAYOUT_3D) << "the host is told of the new focus";
  // Drain read the notice's tag name, URL and parameter into url, referrer and target. The URL is
  // the HREF as written, "second"; it is resolved only when the link is opened below.
  EXPECT_EQ(sent[0].url + " " + sent[0].referrer + " " + sent[0].target, "A second p2");
  EXPECT_EQ(sent[1].code, PS_EV_LAYOUT_3A) << "a move reports the view state";
  command(LO_IN_ACTIVATE);
  EXPECT_EQ(OnlyUrl(), "http://island.example/dir/second");
}

TEST_F(LinkActivationTest, AScriptsNavigationOpensItsUrlLikeALink) {
  ASSERT_NE(LaidOut("<body>page</body>"), nullptr);
  // Builds the script's message: three 32-bit words, the third being the length in 16-bit units,
  // then the units from byte 12. For the 13 characters of "next.html?a=1" the block has 16 + 26 =
  // 42 bytes; the units end at byte 38 and the last 4 bytes stay zero.
  auto navigate = [](const std::string& url) {
    const int count = int(url.size());
    auto* payload = static_cast<uint8_t*>(E_calloc(nullptr, 16 + 2 * size_t(count)));
    const int32_t words[3] = {0, 0, count};
    memcpy(payload, words, sizeof words);
    // The cast to uint8_t keeps a char above 0x7F from being sign-extended into the 16-bit unit.
    for (int i = 0; i < count; ++i) reinterpret_cast<uint16_t*>(payload + 12)[i] = uint8_t(url[size_t(i)]);
    ps_Body body{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 0, LO_JS_NAVIGATE, 0, 0,
                 16 + 2 * count,   p32<void>(payload)};
    lo_scriptMessage(&body);
  };
  navigate("next.html?a=1");
  EXPECT_EQ(OnlyUrl(), "http://island.example/dir/next.html?a=1");
  // A special scheme goes to the host as it does from a link; OnlyUrl reads the URL from either
  // kind of request.
  navigate("mailto:someone@example.com");
  EXPECT_EQ(OnlyUrl(), "mailto:someone@example.com");
}

TEST_F(LinkActivationTest, AScriptsFocusAndBlurMoveTheFocus) {
  const std::vector<lo_Box*> links = LaidOutBoxes("<body><a href=a>a</a> <a href=b>b</a></body>", LO_EL_A);
  ASSERT_EQ(links.size(), 2u);
  lo_Box* root = lo_documentOf(links[1]);
  auto send = [&](int blur) {
    // One message code serves both: the field after it is 0 to focus and 1 to blur. The payload is
    // the element's node itself, with a size of 0.
    ps_Body body{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 0, LO_JS_FOCUS, blur, 0, 0, p32<void>(links[1]->node)};
    lo_scriptMessage(&body);
  };
  send(0);
  ASSERT_NE(lo_focusCurrent(root), nullptr);
  EXPECT_EQ(lo_focusCurrent(root)->box, links[1]);
  send(1);
  // Blur leaves no focused entry at all; the focus does not fall back to the first link.
  EXPECT_EQ(lo_focusCurrent(root), nullptr);
}

TEST_F(LinkActivationTest, ADialogAnswerClearsTheFocusMarkButKeepsTheFocus) {
  const std::vector<lo_Box*> links = LaidOutBoxes("<body><a href=a>a</a> <a href=b>bb</a></body>", LO_EL_A);
  ASSERT_EQ(links.size(), 2u);
  lo_Box* root = lo_documentOf(links[1]);
  ps_Body focus{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 0, LO_JS_FOCUS, 0, 0, 0, p32<void>(links[1]->node)};
  lo_scriptMessage(&focus);
  lo_Box* text = links[1]->child;
  ASSERT_NE(text, nullptr);
  // The mark is kept in the style of the link's text box. It must be set here, or the 0 after the
  // answer would prove nothing.
  ASSERT_EQ(text->style->focusMark, 1);
  // The answer comes from MQ_PS and not from the script, but goes through lo_scriptMessage too; it
  // carries no payload.
  ps_Body answer{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_DIALOG_ANSWER, 0, 0, 0, p32<void>()};
  lo_scriptMessage(&answer);
  EXPECT_EQ(text->style->focusMark, 0);
  ASSERT_NE(lo_focusCurrent(root), nullptr);
  // Only the mark is gone: the focus entry still names the same box.
  EXPECT_EQ(lo_focusCurrent(root)->box, links[1]);
}

}  // namespace
