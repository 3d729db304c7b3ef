// The pointer commands (hover, press, release, click, drags), the focus events, the pointer report and the
// layout's answers to the scripts' focus, select, form and scroll messages on
// pages built with the fixed-metric font. The script task is played by a dispatcher that logs every
// event it is handed ("type:ID") and takes the ones whose element the test gave a handler; elements get
// script objects from the test, so which node hears what is visible without a script engine.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/page/PsMachine.h"
#include "platform/PlatformKernel.h"
#include "tests/browser/layout/BoxPageFixture.h"

namespace {

using lo_test::BoxPageTest;

std::vector<std::string> gEvents;
std::set<const dom_Node*> gHandlers;  // nodes whose handler takes their events
// With gKeepClicks set, the payloads of the clicks taken, in the order they were sent, for the test to
// answer as the script task does.
bool gKeepClicks = false;
std::vector<void*> gClicks;

const char* TypeName(int type) {
  switch (type) {
    case JS_EV_BLUR: return "blur";
    case JS_EV_CHANGE: return "change";
    case JS_EV_CLICK: return "click";
    case JS_EV_FOCUS: return "focus";
    case JS_EV_MOUSEDOWN: return "down";
    case JS_EV_MOUSEMOVE: return "move";
    case JS_EV_MOUSEOUT: return "out";
    case JS_EV_MOUSEOVER: return "over";
    case JS_EV_MOUSEUP: return "up";
    case JS_EV_RESET: return "reset";
    case JS_EV_SUBMIT: return "submit";
    default: return "other";
  }
}

std::string IdOf(dom_Node* node) {
  if (node->nodeType == DOM_DOCUMENT_NODE) return "#document";
  char* id = lo_getAttrText(node, "ID");
  std::string out = id ? id : "?";
  if (id) E_free(nullptr, id);
  return out;
}

// The script task's side of 0x404: logs the event; 1 (payload kept) for a node with a handler.
int Dispatch(ps_Body* body) {
  js_EventRecord record;
  memcpy(&record, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof record);
  // The nodes are their own script objects, so the binding names the node that hears the event.
  uint32_t binding;
  memcpy(&binding, body->payload.get(), 4);
  auto* node = p32<dom_Node>::fromRaw(binding).get();
  gEvents.push_back(std::string(TypeName(record.type)) + ":" + IdOf(node));
  if (!gHandlers.count(node)) return 0;
  if (gKeepClicks && record.type == JS_EV_CLICK)
    gClicks.push_back(body->payload.get());
  else
    E_free(nullptr, body->payload.get());
  return 1;
}

// Text-field hooks of the form side: the fields named in gEdited count as edited.
std::vector<std::string> gHookCalls;
std::set<const lo_Box*> gEdited;

class PointerInputTest : public BoxPageTest {
 protected:
  void SetUp() override {
    BoxPageTest::SetUp();
    gEvents.clear();
    gHandlers.clear();
    gKeepClicks = false;
    gClicks.clear();
    gHookCalls.clear();
    gEdited.clear();
    lo_task = static_cast<lo_TaskRecord*>(E_calloc(nullptr, sizeof(lo_TaskRecord)));
    ASSERT_NE(lo_task, nullptr);
    lo_ScriptEntries entries{};
    entries.dispatchEvent = Dispatch;
    lo_setScriptEntries(&entries);
    lo_state.jsThread = 1;  // events go out only while a script thread is said to run
    lo_state.displayMode = LO_DISPLAY_NORMAL;
  }

  void TearDown() override {
    for (void* payload : gClicks) E_free(nullptr, payload);
    gClicks.clear();
    lo_dropRequests(&lo_state.requests, 0);
    lo_state.jsThread = 0;
    lo_state.displayMode = LO_DISPLAY_NORMAL;
    lo_setScriptEntries(nullptr);
    lo_setInputHooks(nullptr);
    BoxPageTest::TearDown();
    E_free(nullptr, lo_task);
    lo_task = nullptr;
  }

  // The page laid out (its view-state report dropped); the elements whose ID is listed get script
  // objects (of their own).
  lo_Box* Page(const std::string& html, const std::vector<std::string>& scripted) {
    root_ = Build(html);
    if (!root_) return nullptr;
    lo_layoutDocument(root_);
    lo_dropRequests(&lo_state.requests, 0);
    for (const std::string& id : scripted)
      if (lo_Box* box = ById(id)) dom_setScriptObject(box->node, box->node);
    return root_;
  }

  // The box of the element with the ID.
  lo_Box* ById(const std::string& id) const { return Find(root_, id); }
  static lo_Box* Find(lo_Box* box, const std::string& id) {
    if (box->node && box->node->nodeType == DOM_ELEMENT_NODE && box->node->layoutBox == box && IdOf(box->node) == id)
      return box;
    for (lo_Box* c = box->child; c; c = c->next)
      if (lo_Box* hit = Find(c, id)) return hit;
    return nullptr;
  }

  // A point inside the element's box (a link's top-most box, a block's first line).
  struct Point {
    int x, y;
  };
  Point Inside(const std::string& id) const {
    lo_Box* box = ById(id);
    EXPECT_NE(box, nullptr) << id;
    if (!box) return {0, 0};
    // Plain boxes answer through what they hold.
    while (box->kind == LO_BOX_PLAIN && box->elementId != LO_EL_IMG && box->child) box = box->child;
    lo_Rect r = box->elementId == LO_EL_A ? lo_linkRect(box) : lo_Rect{box->x, box->y, box->width, box->height};
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  static void Command(int code, int x = 0, int y = 0, int button = LO_BUTTON_MAIN) {
    auto* c = static_cast<lo_InputCommand*>(E_calloc(nullptr, sizeof(lo_InputCommand)));
    c->code = int16_t(code);
    c->value = x;
    c->y = y;
    c->button = button;
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(sizeof *c), p32<void>(c)};
    lo_inputCommand(&body);
  }
  void At(int code, const std::string& id, int button = LO_BUTTON_MAIN) {
    const Point p = Inside(id);
    Command(code, p.x, p.y, button);
  }

  // The events logged since the last call, joined by spaces.
  static std::string Events() {
    std::string out;
    for (const std::string& e : gEvents) out += (out.empty() ? "" : " ") + e;
    gEvents.clear();
    return out;
  }

  // The codes of the requests queued since the last call (dropped with their payloads); a navigation
  // shows its URL.
  static std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      std::string line = std::to_string(r->body.code);
      if (r->body.code == PS_EV_LINK && r->body.payload)
        line += std::string(" ") + static_cast<const ps_OpenRequest*>(r->body.payload.get())->url;
      out.push_back(line);
    }
    lo_dropRequests(&lo_state.requests, 0);
    return out;
  }
  static std::vector<std::string> Navigations() {
    std::vector<std::string> out;
    for (const std::string& r : Requests())
      if (r.rfind(std::to_string(PS_EV_LINK) + " ", 0) == 0) out.push_back(r.substr(r.find(' ') + 1));
    return out;
  }

  lo_Box* root_ = nullptr;
};

constexpr const char* kTwoLinks =
    "<body><p id=para><a id=one href=one.html>one</a> words <a id=two href=two.html>two</a></p>"
    "<p id=plain>plain text</p></body>";

TEST_F(PointerInputTest, HoverSendsOverMoveAndOutToTheElementAndItsAncestors) {
  ASSERT_NE(Page(kTwoLinks, {"one", "two", "para"}), nullptr);
  struct Step {
    const char* over;  // the element the pointer moves over
    const char* events;
  };
  const Step steps[] = {
      {"one", "over:one over:para"},
      {"one", "move:one move:para"},
      {"two", "out:one out:para over:two over:para"},
      // Text without a script object of its own: its document gets the events (it has no object here).
      {"plain", "out:two out:para"},
      {"two", "over:two over:para"},
  };
  for (const Step& s : steps) {
    At(LO_IN_MOVE, s.over);
    EXPECT_EQ(Events(), s.events) << s.over;
  }
  EXPECT_TRUE(Navigations().empty()) << "hovering opens nothing";
}

TEST_F(PointerInputTest, HoverOverAnImageMapTracksItsAreas) {
  ASSERT_NE(Page("<body><map name=m><area id=left shape=rect coords=0,0,50,60 href=a.html>"
                 "<area id=right shape=rect coords=50,0,100,60 href=b.html></map>"
                 "<img id=pic usemap=#m src=i.png width=100 height=60 border=0><p id=plain>plain text</p></body>",
                 {"pic"}),
            nullptr);
  lo_Box* pic = ById("pic");
  ASSERT_NE(pic, nullptr);
  lo_ImageMap* map = lo_imageMapOf(pic);
  ASSERT_NE(map, nullptr);
  for (lo_MapArea* a = map->areas; a; a = a->next) dom_setScriptObject(a->element, a->element);
  struct Step {
    int dx;  // the pointer's x within the image (-1: over the plain text)
    const char* events;
  };
  const Step steps[] = {
      {10, "over:pic"},  // entering the image: no area yet
      {10, "over:left move:pic"},
      {20, "move:left move:pic"},
      {70, "out:left over:right move:pic"},
      {-1, "out:pic"},  // leaving the element forgets the area
      {70, "over:pic"},
      {70, "over:right move:pic"},
  };
  for (const Step& s : steps) {
    if (s.dx < 0) {
      At(LO_IN_MOVE, "plain");
    } else {
      Command(LO_IN_MOVE, pic->x + s.dx, pic->y + 10);
    }
    EXPECT_EQ(Events(), s.events) << s.dx;
  }
  ASSERT_NE(lo_task->hoverArea, nullptr);
  EXPECT_EQ(IdOf(lo_task->hoverArea->element), "right");
  EXPECT_EQ(lo_task->hoverAreaX, pic->x + 70);
  // The document's maps go: the area is forgotten with them.
  lo_freeImageMaps(root_);
  EXPECT_EQ(lo_task->hoverArea, nullptr);
}

TEST_F(PointerInputTest, ButtonEventsOnAnImageMapReachTheAreaUnderThePointFirst) {
  const char* page =
      "<body><map name=m><area id=left shape=rect coords=0,0,50,60 href=a.html>"
      "<area id=right shape=rect coords=50,0,100,60 href=b.html></map>"
      "<img id=pic usemap=#m src=i.png width=100 height=60 border=0></body>";
  struct Case {
    const char* handler;  // whose handler takes the events ("": nobody's)
    size_t navigations;   // a taken click waits for the script task's answer
  };
  const Case cases[] = {{"", 1}, {"left", 0}, {"pic", 0}};
  for (const Case& c : cases) {
    Restart();
    ASSERT_NE(Page(page, {"pic"}), nullptr);
    lo_Box* pic = ById("pic");
    ASSERT_NE(pic, nullptr);
    lo_ImageMap* map = lo_imageMapOf(pic);
    ASSERT_NE(map, nullptr);
    for (lo_MapArea* a = map->areas; a; a = a->next) {
      dom_setScriptObject(a->element, a->element);
      if (IdOf(a->element) == c.handler) gHandlers.insert(a->element);
    }
    if (std::string(c.handler) == "pic") gHandlers.insert(pic->node);
    const int x = pic->x + 10, y = pic->y + 10;
    Command(LO_IN_MOVE, x, y);
    Events();
    Command(LO_IN_PRESS, x, y);
    Command(LO_IN_CLICK, x, y);
    EXPECT_EQ(Events(), "down:left down:pic up:left up:pic click:left click:pic") << c.handler;
    const std::vector<std::string> opened = Navigations();
    ASSERT_EQ(opened.size(), c.navigations) << c.handler;
    if (!opened.empty()) {
      EXPECT_EQ(opened[0], "http://island.example/dir/a.html");
    }
  }
}

TEST_F(PointerInputTest, PressReleaseAndClickRaiseTheirEventsThenFollowTheLink) {
  ASSERT_NE(Page(kTwoLinks, {"one", "two", "para"}), nullptr);
  // The first link is the page's current entry from the start, so its press changes no focus.
  At(LO_IN_PRESS, "one");
  EXPECT_EQ(Events(), "over:one over:para down:one down:para");
  ASSERT_NE(lo_focusCurrent(root_), nullptr);
  EXPECT_EQ(lo_focusCurrent(root_)->box, ById("one"));
  At(LO_IN_CLICK, "one");
  EXPECT_EQ(Events(), "up:one up:para click:one click:para");
  EXPECT_EQ(Navigations(), std::vector<std::string>{"http://island.example/dir/one.html"});

  // A press on the other link moves the focus: blur to the old link before focus to the new. The host
  // sends the release before the click: over the pressed link it raises mouseup and the click follows.
  At(LO_IN_PRESS, "two");
  EXPECT_EQ(Events(), "over:two over:para down:two down:para blur:one focus:two");
  At(LO_IN_RELEASE, "two");
  EXPECT_EQ(Events(), "up:two up:para");
  At(LO_IN_CLICK, "two");
  EXPECT_EQ(Events(), "up:two up:para click:two click:para");
  EXPECT_EQ(Navigations(), std::vector<std::string>{"http://island.example/dir/two.html"});
  // Released elsewhere (a drag that left the link), the pressed link is forgotten and the click does
  // nothing.
  At(LO_IN_PRESS, "one");
  At(LO_IN_RELEASE, "plain");
  Events();
  At(LO_IN_CLICK, "plain");
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(Navigations().empty());
}

// Runs the work on a thread of the layout task's stack size, as the layout task runs its commands.
void OnLayoutStack(void (*work)(void*), void* arg) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kPlatformMinThreadStack);
  struct Call {
    void (*work)(void*);
    void* arg;
  } call{work, arg};
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* c) -> void* {
                  static_cast<Call*>(c)->work(static_cast<Call*>(c)->arg);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A link under thousands of nested blocks (as deep as a page fits in the pool) is found under the
// pointer and followed; the hit test walks the deep box tree within the task's stack.
TEST_F(PointerInputTest, ALinkUnderDeeplyNestedBlocksIsClickedAndFollowed) {
  constexpr int kDepth = 3000;
  std::string html = "<body>";
  for (int i = 0; i < kDepth; ++i) html += "<div>";
  html += "<a id=deep href=deep.html>deep</a>";
  for (int i = 0; i < kDepth; ++i) html += "</div>";
  html += "<p id=plain>plain text</p></body>";
  ASSERT_NE(Page(html, {"deep", "plain"}), nullptr);
  static Point at;
  at = Inside("deep");
  OnLayoutStack(
      [](void*) {
        Command(LO_IN_PRESS, at.x, at.y);
        Command(LO_IN_CLICK, at.x, at.y);
      },
      nullptr);
  EXPECT_EQ(Events(), "over:deep down:deep up:deep click:deep");
  EXPECT_EQ(Navigations(), std::vector<std::string>{"http://island.example/dir/deep.html"});
  at = Inside("plain");
  OnLayoutStack([](void*) { Command(LO_IN_MOVE, at.x, at.y); }, nullptr);
  EXPECT_EQ(Events(), "over:plain") << "the followed link forgot the pointer";
}

TEST_F(PointerInputTest, AClickTakenByAHandlerWaitsForTheScriptTask) {
  struct Case {
    const char* handler;  // the element whose handler takes the click
    bool followed;
  };
  const Case cases[] = {{"one", false}, {"para", false}, {"two", true}};
  for (const Case& c : cases) {
    Restart();
    ASSERT_NE(Page(kTwoLinks, {"one", "two", "para"}), nullptr);
    gHandlers = {ById(c.handler)->node};
    At(LO_IN_PRESS, "one");
    At(LO_IN_CLICK, "one");
    EXPECT_EQ(Navigations().size(), c.followed ? 1u : 0u) << c.handler;
    // A click without a press before it does nothing.
    Events();
    At(LO_IN_CLICK, "one");
    EXPECT_EQ(Events(), "") << c.handler;
    EXPECT_TRUE(Navigations().empty()) << c.handler;
  }
}

// The script task's answer to the oldest click kept: outcome 2 when the handler did not return false, 0
// when it did, 3 when it found no handler; -1 for a handler that navigated (it answers nothing).
void AnswerClick(int outcome) {
  ASSERT_FALSE(gClicks.empty());
  void* payload = gClicks.front();
  gClicks.erase(gClicks.begin());
  if (outcome < 0) {
    E_free(nullptr, payload);
    return;
  }
  ps_Body body{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 1, LO_JS_EVENT_DONE, outcome, 0, 0, p32<void>(payload)};
  lo_scriptMessage(&body);
}

// A click on its way up reaches every handler of the element and its ancestors; the clicked element
// acts once all of them have answered, unless one returned false, also when only an ancestor has a
// handler. A click whose answers never all come (a handler navigated) is passed over by a later one's.
TEST_F(PointerInputTest, AClickActsOnceEveryHandlerOnItsWayUpHasAnswered) {
  struct Case {
    const char* name;
    std::vector<const char*> handlers;
    std::vector<const char*> clicks;  // the links clicked before any answer
    std::vector<int> outcomes;        // the answers, in the order the handlers were sent
    const char* trace;                // each answer ("-" none), then the pages it opened
  };
  const Case cases[] = {
      {"an ancestor's handler only", {"para"}, {"one"}, {2}, "2 one.html"},
      {"an ancestor's handler that found no handler value", {"para"}, {"one"}, {3}, "3 one.html"},
      {"the element's and an ancestor's", {"one", "para"}, {"one"}, {2, 2}, "2 2 one.html"},
      {"the ancestor's returns false", {"one", "para"}, {"one"}, {2, 0}, "2 0"},
      {"the element's returns false", {"one", "para"}, {"one"}, {0, 2}, "0 2"},
      {"a second click before the first's answers", {"para"}, {"one", "two"}, {2, 2}, "2 one.html 2 two.html"},
      {"a handler of the first click navigated", {"one", "para"}, {"one", "two"}, {2, -1, 2}, "2 - 2 two.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ASSERT_NE(Page(kTwoLinks, {"one", "two", "para"}), nullptr);
    gHandlers.clear();
    for (const char* id : c.handlers) gHandlers.insert(ById(id)->node);
    gKeepClicks = true;
    for (const char* link : c.clicks) {
      At(LO_IN_PRESS, link);
      At(LO_IN_CLICK, link);
    }
    EXPECT_TRUE(Navigations().empty()) << "the clicks wait for their handlers";
    ASSERT_EQ(gClicks.size(), c.outcomes.size());
    std::string trace;
    for (int outcome : c.outcomes) {
      trace += (trace.empty() ? "" : " ") + (outcome < 0 ? std::string("-") : std::to_string(outcome));
      AnswerClick(outcome);
      for (const std::string& url : Navigations()) trace += " " + url.substr(url.rfind('/') + 1);
    }
    EXPECT_EQ(trace, c.trace);
  }
}

TEST_F(PointerInputTest, ThePadsFocusMovesRaiseBlurAndFocus) {
  ASSERT_NE(Page(kTwoLinks, {"one", "two"}), nullptr);
  Command(LO_IN_NEXT);
  EXPECT_EQ(Events(), "blur:one focus:two");
  Command(LO_IN_PREVIOUS);
  EXPECT_EQ(Events(), "blur:two focus:one");
  // The fitted display mode raises no script events; the focus still moves.
  lo_state.displayMode = LO_DISPLAY_FIT;
  Command(LO_IN_NEXT);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(lo_focusCurrent(root_)->box, ById("two"));
}

TEST_F(PointerInputTest, AnEditedTextFieldGetsChangeBeforeBlur) {
  ASSERT_NE(Page("<body><p id=field>field</p><a id=one href=one.html>one</a></body>", {"field", "one"}), nullptr);
  // The form side's text field, as far as the focus needs it.
  lo_Box* field = ById("field");
  field->kind = LO_BOX_TEXTFIELD;
  lo_FocusEntry* entry = lo_addFocusEntry(root_, LO_FOCUS_ELEMENT, field, 0, nullptr);
  ASSERT_NE(entry, nullptr);
  lo_InputHooks hooks{};
  hooks.keepText = [](lo_Box*) { gHookCalls.push_back("keep"); };
  hooks.textChanged = [](lo_Box* b) { return gEdited.count(b) > 0; };
  lo_setInputHooks(&hooks);
  lo_setFocus(root_, entry, LO_FOCUS_GIVE);
  EXPECT_EQ(Events(), "blur:one focus:field");
  EXPECT_EQ(gHookCalls, std::vector<std::string>{"keep"}) << "the field keeps its text when it gains the focus";
  Command(LO_IN_PREVIOUS);
  EXPECT_EQ(Events(), "blur:field focus:one") << "an unedited field gets no change";
  Command(LO_IN_NEXT);
  Events();
  gEdited = {field};
  Command(LO_IN_PREVIOUS);
  EXPECT_EQ(Events(), "change:field blur:field focus:one");
  field->kind = LO_BOX_PLAIN;
}

TEST_F(PointerInputTest, SetTextGivesASingleLineFieldItsFirstLineOnly) {
  ASSERT_NE(Page("<body><p id=line>l</p><textarea id=area>a</textarea></body>", {}), nullptr);
  lo_InputHooks hooks{};
  hooks.setText = [](lo_Box* b, const char* text) { gHookCalls.push_back(IdOf(b->node) + "=" + text); };
  lo_setInputHooks(&hooks);
  // The host's record: the code, a native pointer at +8 to the text, which follows the record; `at`
  // moves the pointer by that many bytes (outside the payload when it is large).
  auto setText = [](const char* text, long at = 0) {
    const size_t n = strlen(text) + 1;
    auto* block = static_cast<uint8_t*>(E_calloc(nullptr, 16 + n));
    block[0] = LO_IN_SET_TEXT;
    const char* where = reinterpret_cast<char*>(block + 16) + at;
    memcpy(block + 8, &where, sizeof where);
    memcpy(block + 16, text, n);
    ps_Body body{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_INPUT, 0, 0, int(16 + n), p32<void>(block)};
    lo_inputCommand(&body);
  };
  for (const char* id : {"line", "area"}) {
    lo_Box* box = ById(id);
    ASSERT_NE(box, nullptr) << id;
    const int16_t kind = box->kind;  // a TEXTAREA is a text field already
    box->kind = LO_BOX_TEXTFIELD;
    lo_FocusEntry* e = lo_findFocusEntry(root_, box);
    lo_setFocus(root_, e ? e : lo_addFocusEntry(root_, LO_FOCUS_ELEMENT, box, 0, nullptr), LO_FOCUS_GIVE);
    setText("first\nsecond");
    // A pointer outside the payload, or into the record itself, is not followed.
    setText("x", 4096);
    setText("x", -8);
    box->kind = kind;
  }
  // With an entry focused that is no text field, nothing is set.
  lo_setFocus(root_, lo_findFocusEntry(root_, ById("line")), LO_FOCUS_GIVE);
  setText("first");
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"line=first", "area=first\nsecond"}));
}

TEST_F(PointerInputTest, ADragInTheFittedModeScrollsThePage) {
  std::string html = "<body><p id=top>top</p>";
  for (int i = 0; i < 60; ++i) html += "<p>filler</p>";
  ASSERT_NE(Page(html + "</body>", {"top"}), nullptr);
  ASSERT_GT(lo_docData(root_)->contentHeight, lo_docData(root_)->frameHeight + 100);
  lo_state.displayMode = LO_DISPLAY_FIT;
  const Point p = Inside("top");
  Command(LO_IN_PRESS, p.x, p.y);
  Command(LO_IN_DRAG_START, p.x, p.y);
  Command(LO_IN_DRAG, p.x, p.y - 40);
  Command(LO_IN_DRAG, p.x, p.y - 100);
  EXPECT_EQ(lo_docData(root_)->scrollY, 100) << "the page follows the pointer up";
  Command(LO_IN_DRAG, p.x, p.y - 70);
  EXPECT_EQ(lo_docData(root_)->scrollY, 70);
  Command(LO_IN_DRAG, p.x, p.y + 500);
  EXPECT_EQ(lo_docData(root_)->scrollY, 0) << "and stops at the top";
  EXPECT_EQ(Events(), "") << "scripts hear nothing in the fitted mode";

  // In the normal mode a drag moves over elements: mousemove to the element only.
  lo_state.displayMode = LO_DISPLAY_NORMAL;
  Command(LO_IN_PRESS, p.x, p.y);
  EXPECT_EQ(Events(), "over:top down:top");
  Command(LO_IN_DRAG_START, p.x, p.y);
  Command(LO_IN_DRAG, p.x + 1, p.y);
  EXPECT_EQ(Events(), "move:top move:top");
  EXPECT_EQ(lo_docData(root_)->scrollY, 0);
}

TEST_F(PointerInputTest, AFrameBorderIsDraggedThroughTheFramesetsHooks) {
  ASSERT_NE(Page("<body><p>above</p><hr id=border><p>below</p></body>", {"border"}), nullptr);
  lo_Box* border = ById("border");
  const int16_t kind = border->kind;
  border->kind = LO_BOX_FRAMEBORDER;
  lo_InputHooks hooks{};
  hooks.borderStart = [](lo_Box*) {
    gHookCalls.push_back("start");
    return 0;
  };
  hooks.borderMove = [](lo_Box*, int dx, int dy) {
    gHookCalls.push_back("move " + std::to_string(dx) + "," + std::to_string(dy));
  };
  hooks.borderFinish = [](lo_Box*, int dx, int dy) {
    gHookCalls.push_back("finish " + std::to_string(dx) + "," + std::to_string(dy));
  };
  hooks.borderCancel = [](lo_Box*) { gHookCalls.push_back("cancel"); };
  lo_setInputHooks(&hooks);
  const Point p = Inside("border");
  Command(LO_IN_MOVE, p.x, p.y);
  Command(LO_IN_DRAG_START, p.x, p.y);
  Command(LO_IN_DRAG, p.x + 5, p.y + 1);
  Command(LO_IN_DRAG, p.x + 12, p.y + 3);
  Command(LO_IN_RELEASE, p.x + 12, p.y + 3);
  // A drag that a hover interrupts is cancelled.
  Command(LO_IN_MOVE, p.x, p.y);
  Command(LO_IN_DRAG_START, p.x, p.y);
  Command(LO_IN_MOVE, p.x + 1, p.y);
  EXPECT_EQ(gHookCalls, (std::vector<std::string>{"start", "move 5,1", "move 7,2", "finish 12,3", "start", "cancel"}));
  EXPECT_EQ(Events(), "") << "a frame border raises no script events";
  EXPECT_TRUE(Navigations().empty());
  border->kind = kind;
}

TEST_F(PointerInputTest, ThePointerReportNamesTheLinkAndPictureUnderThePointer) {
  ASSERT_NE(Page("<body><a id=one href=one.html>one</a><br><a href=pic.html><img id=pic src=p.png width=20 "
                 "height=20></a><br><img id=lone src=lone.png width=20 height=20><p id=plain>plain</p></body>",
                 {}),
            nullptr);
  Requests();  // the pictures' own requests to the I/O manager
  struct Case {
    const char* at;
    int32_t flags;
    const char* image;
    const char* link;
    int quiet;  // word 4: 1 when there is nothing to show
  };
  const Case cases[] = {
      {"one", 4, "", "http://island.example/dir/one.html", 0},
      {"pic", 6, "http://island.example/dir/p.png", "http://island.example/dir/pic.html", 0},
      {"lone", 2, "http://island.example/dir/lone.png", "", 0},
      {"plain", 0, "", "", 1},
  };
  for (const Case& c : cases) {
    At(LO_IN_CLICK, c.at, LO_BUTTON_REPORT);
    lo_Request* r = lo_state.requests.head;
    ASSERT_NE(r, nullptr) << c.at;
    EXPECT_EQ(r->next, nullptr) << c.at;
    EXPECT_EQ(r->body.code, PS_EV_VIEW_NOTICE) << c.at;
    EXPECT_EQ(r->body.arg3, c.quiet) << c.at;
    int32_t words[9];
    ASSERT_GE(r->body.length, int(sizeof words));
    memcpy(words, r->body.payload.get(), sizeof words);
    EXPECT_EQ(words[0], c.flags) << c.at;
    EXPECT_EQ(words[2] ? std::string(p32<char>::fromRaw(uint32_t(words[2])).get(), size_t(words[1])) : "", c.image);
    EXPECT_EQ(words[4] ? std::string(p32<char>::fromRaw(uint32_t(words[4])).get(), size_t(words[3])) : "", c.link);
    Requests();
  }
  EXPECT_EQ(Events(), "") << "a report is no click";
}

TEST_F(PointerInputTest, NextFrameOnAPageWithoutFramesFocusesItsFirstEntry) {
  ASSERT_NE(Page(kTwoLinks, {}), nullptr);
  EXPECT_EQ(lo_nextFrameDocument(root_, LO_FRAME_FORWARD), root_);
  EXPECT_EQ(lo_nextFrameDocument(root_, LO_FRAME_BACKWARD), root_);
  Command(LO_IN_NEXT);
  ASSERT_EQ(lo_focusCurrent(root_)->box, ById("two"));
  Command(LO_IN_NEXT_FRAME);
  EXPECT_EQ(lo_focusCurrent(root_)->box, ById("one"));
  EXPECT_EQ(lo_task->focusSession, lo_test::BoxPage::kSession);
  const std::vector<std::string> sent = Requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), std::to_string(PS_EV_LAYOUT_3A)) << "the view state follows the move";
}

}  // namespace

namespace {

// The form side as the script messages need it: control kinds from TYPE, and every action logged.
int KindOf(dom_Node* element) {
  char* type = lo_getAttrText(element, "TYPE");
  const std::string t = type ? type : "";
  if (type) E_free(nullptr, type);
  if (lo_elementIdOf(element) != LO_EL_INPUT) return 0;
  return t == "button" ? 1 : t == "file" ? 3 : 11;
}

lo_InputHooks FormHooks() {
  lo_InputHooks hooks{};
  hooks.controlKind = KindOf;
  hooks.selectText = [](lo_Box* b) { gHookCalls.push_back("select " + IdOf(b->node)); };
  hooks.submitForm = [](const ps_Body*, lo_Box* form) {
    gHookCalls.push_back("submit " + IdOf(form->node));
    return 0;
  };
  hooks.resetForm = [](lo_Box* form) {
    gHookCalls.push_back("reset " + IdOf(form->node));
    return 0;
  };
  hooks.activateControl = [](const ps_Body*, lo_Box* form, lo_Box* control, int kind) {
    gHookCalls.push_back("activate " + IdOf(control->node) + " kind " + std::to_string(kind) + " in " +
                         IdOf(form->node));
    return 0;
  };
  return hooks;
}

void ScriptMessage(int code, int arg3, void* payload, int length = 0) {
  ps_Body body{LO_SOURCE_SCRIPT, lo_test::BoxPage::kSession, 0, code, arg3, 0, length, p32<void>(payload)};
  lo_scriptMessage(&body);
}

constexpr const char* kForm =
    "<body><form id=f action=go.cgi><input id=t type=text><input id=b type=button value=b>"
    "<input id=file type=file></form><input id=out type=button value=out></body>";

TEST_F(PointerInputTest, ScriptsSubmitResetAndClickReachTheFormCodeUnlessAHandlerTakesThem) {
  enum Action { kSubmit = 0, kReset = 1, kClick = 2 };
  struct Case {
    Action action;
    const char* node;
    const char* handler;  // the element whose handler takes the event, "" for none
    const char* events;
    const char* calls;
  };
  const Case cases[] = {
      {kSubmit, "f", "", "submit:f", "submit f"},
      {kSubmit, "f", "f", "submit:f", ""},
      {kReset, "f", "", "reset:f", "reset f"},
      {kReset, "f", "f", "reset:f", ""},
      {kClick, "b", "", "click:b click:f", "activate b kind 1 in f"},
      {kClick, "b", "f", "click:b click:f", ""},
      {kClick, "out", "", "", ""},  // outside any form
      {kClick, "f", "", "", ""},    // no control
  };
  for (const Case& c : cases) {
    Restart();
    ASSERT_NE(Page(kForm, {"f", "b", "out"}), nullptr);
    lo_InputHooks hooks = FormHooks();
    lo_setInputHooks(&hooks);
    gHandlers.clear();
    if (*c.handler) gHandlers = {ById(c.handler)->node};
    gHookCalls.clear();
    ScriptMessage(LO_JS_FORM_ACTION, c.action, ById(c.node)->node);
    std::string calls;
    for (const std::string& call : gHookCalls) calls += call;
    EXPECT_EQ(Events(), c.events) << c.action << " " << c.node << " " << c.handler;
    EXPECT_EQ(calls, c.calls) << c.action << " " << c.node << " " << c.handler;
  }
}

// The answer to a submit or reset handler: a control raised it, the control acts; a script's submit()
// or reset() raised it (the form itself is the related node), the form is submitted or reset.
TEST_F(PointerInputTest, ASubmitHandlersAnswerLetsTheControlAct) {
  ASSERT_NE(Page(kForm, {"f", "b"}), nullptr);
  lo_InputHooks hooks = FormHooks();
  lo_setInputHooks(&hooks);
  struct Case {
    int type;
    const char* related;
    int outcome;  // the 0x804 word: 2 when the handler did not return false
    const char* calls;
  };
  const Case cases[] = {{JS_EV_SUBMIT, "b", 2, "activate b kind 1 in f"},
                        {JS_EV_SUBMIT, "b", 0, ""},
                        {JS_EV_SUBMIT, "f", 2, "submit f"},
                        {JS_EV_RESET, "f", 2, "reset f"},
                        {JS_EV_RESET, "f", 0, ""}};
  for (const Case& c : cases) {
    gHookCalls.clear();
    auto* payload = static_cast<uint8_t*>(E_calloc(nullptr, 40));
    js_EventRecord record;
    lo_eventInit(&record, c.type, ById("f")->node, 0, 0);
    record.related = p32<void>(ById(c.related)->node);
    memcpy(payload + 4, &record, sizeof record);
    ScriptMessage(LO_JS_EVENT_DONE, c.outcome, payload, 0);  // as the script task hands it back
    std::string calls;
    for (const std::string& call : gHookCalls) calls += call;
    EXPECT_EQ(calls, c.calls) << c.type << " " << c.related << " " << c.outcome;
  }
}

TEST_F(PointerInputTest, ScriptsSelectAndFocusControls) {
  ASSERT_NE(Page(kForm, {"t", "b"}), nullptr);
  lo_InputHooks hooks = FormHooks();
  lo_setInputHooks(&hooks);
  lo_Box* field = ById("t");
  lo_Box* file = ById("file");
  // The file control's browse button is the box after its text part.
  ASSERT_TRUE(field && file && file->next);
  ASSERT_EQ(field->kind, LO_BOX_TEXTFIELD);
  ASSERT_EQ(file->kind, LO_BOX_TEXTFIELD);
  auto entryOf = [&](lo_Box* b) {
    lo_FocusEntry* e = lo_findFocusEntry(root_, b);
    return e ? e : lo_addFocusEntry(root_, LO_FOCUS_ELEMENT, b, 0, nullptr);
  };
  lo_FocusEntry* fieldEntry = entryOf(field);
  lo_FocusEntry* buttonEntry = entryOf(file->next);
  ASSERT_TRUE(fieldEntry && buttonEntry);
  lo_setFocus(root_, buttonEntry, LO_FOCUS_GIVE);
  Events();

  ScriptMessage(LO_JS_SELECT, 0, field->node);
  EXPECT_EQ(gHookCalls, std::vector<std::string>{"select t"});
  EXPECT_EQ(lo_focusCurrent(root_), fieldEntry) << "a selected field takes the focus";
  EXPECT_EQ(Events(), "focus:t");
  // A file control's text part is not selected; a disabled field neither.
  gHookCalls.clear();
  ScriptMessage(LO_JS_SELECT, 0, file->node);
  field->disabled = 1;
  ScriptMessage(LO_JS_SELECT, 0, field->node);
  field->disabled = 0;
  EXPECT_TRUE(gHookCalls.empty());
  // focus() on a file control focuses its button.
  ScriptMessage(LO_JS_FOCUS, 0, file->node);
  EXPECT_EQ(lo_focusCurrent(root_), buttonEntry);
}

TEST_F(PointerInputTest, ScriptsScrollTheirDocumentToAndBy) {
  std::string html = "<body>";
  for (int i = 0; i < 60; ++i) html += "<p>filler</p>";
  ASSERT_NE(Page(html + "</body>", {}), nullptr);
  const lo_DocumentData* d = lo_docData(root_);
  const int bottom = d->contentHeight - d->frameHeight;
  ASSERT_GT(bottom, 200);
  auto* document = static_cast<dom_Node*>(HST_getDocument(d->frameContext));
  struct Case {
    int mode, x, y, wantY;
  };
  const Case cases[] = {{0, 0, 120, 120}, {1, 0, -20, 100}, {1, 5, 0, 100}, {0, 0, 1 << 20, bottom}, {0, 0, -5, 0}};
  for (const Case& c : cases) {
    auto* payload = static_cast<int32_t*>(E_calloc(nullptr, 16));
    const int32_t words[4] = {int32_t(p32<dom_Node>(document).raw()), c.mode, c.x, c.y};
    memcpy(payload, words, sizeof words);
    ScriptMessage(LO_JS_SCROLL, 0, payload, 16);
    EXPECT_EQ(d->scrollY, c.wantY) << c.mode << " " << c.y;
    EXPECT_EQ(d->scrollX, 0) << "the page is no wider than its view";
  }
}

}  // namespace
