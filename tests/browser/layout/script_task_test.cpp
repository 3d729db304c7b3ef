// The script task with the page's objects: texts run and answered, handlers and their outcomes,
// dialogs, timers, navigation, the document's collections and cookie, frames beyond the binding table,
// and stops that come while a script runs or waits.
#include <string>
#include <vector>

#include "browser/host/view/View.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoForm.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/script/jsHost.h"
#include "tests/browser/layout/ScriptTaskFixture.h"

namespace {

using quj_test::ScriptTaskTest;
using Lines = std::vector<std::string>;

// A NUL-terminated UTF-16 copy that outlives the call (event attribute lists point at it).
struct U16 {
  std::u16string text;
  explicit U16(const char* s) {
    for (; *s; ++s) text.push_back(char16_t(uint8_t(*s)));
  }
  uint16_t* get() { return reinterpret_cast<uint16_t*>(text.data()); }
};

TEST_F(ScriptTaskTest, PageTextsRunAndAreAnsweredWhateverTheyDo) {
  const struct {
    std::u16string text;
    Lines expected;
  } kCases[] = {
      {u"document.write('a', 1 + 1)", {"write:a2", "done 0"}},
      {u"", {"done 0"}},
      {u"throw new Error('x')", {"done 0"}},
      {u"var = ;", {"done 0"}},
      {u"document.writeln('', '')", {"done 0"}},  // nothing to write: no line feed alone
      {u"document.writeln('x')", {"write:x\n", "done 0"}},
      // The empty string has no characters to copy.
      {u"document.write('', 'x')", {"write:x", "done 0"}},
      {u"new Image().src = ''", {"src 0 ", "done 0"}},
      {u"setTimeout('', 10)", {"done 0"}},
      // A script that never ends is stopped by its budget, and the page goes on.
      {u"var n = 0; while (true) n++;", {"done 0"}},
      {u"document.write(n > 0, typeof event.type)", {"write:trueundefined", "done 0"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Run(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST_F(ScriptTaskTest, DialogsWaitForTheAnswerOfTheirFrame) {
  EXPECT_EQ(Run(u"alert('hi'); document.write('after')"), (Lines{"alert:hi", "write:after", "done 0"}));
  EXPECT_EQ(Run(u"document.write(confirm('q'))", 0), (Lines{"confirm:q", "write:true", "done 0"}));
  EXPECT_EQ(Run(u"document.write(confirm())", 1), (Lines{"confirm:", "write:false", "done 0"}));
}

TEST_F(ScriptTaskTest, TimersRunTheirCodeAndKeepToTheLimit) {
  EXPECT_EQ(Run(u"document.write(setTimeout('x'), setInterval(1, 5))"), (Lines{"write:00", "done 0"}));
  // Text and function timers; the extra arguments reach the function.
  Run(u"setTimeout(\"document.write('t')\", 10);"
      u"setTimeout(function (a, b) { document.write(a + b, this.document == document) }, 20, 'x', 'y')");
  EXPECT_EQ(Describe(Next()), "write:t");
  EXPECT_EQ(Describe(Next()), "write:xytrue");
  // clearTimeout leaves an interval running; clearInterval stops it before its next run.
  Run(u"var k = 0; var id = setInterval(function () { k++; document.write('i' + k);"
      u"  if (k == 1) clearTimeout(id); if (k == 2) clearInterval(id); }, 10)");
  EXPECT_EQ(Describe(Next()), "write:i1");
  EXPECT_EQ(Describe(Next()), "write:i2");
  // A zero-delay interval runs once.
  Run(u"setInterval(\"document.write('z')\", 0)");
  EXPECT_EQ(Describe(Next()), "write:z");
  EXPECT_EQ(Run(u"document.write(k)"), (Lines{"write:2", "done 0"}));
  // At most eleven live timers: the twelfth is refused until one has gone.
  EXPECT_EQ(Run(u"var ids = []; for (var i = 0; i < 10; i++) ids.push(setTimeout('1', 1e9));"
                u"setTimeout(\"document.write('short')\", 5);"
                u"document.write(ids[9] > 0, setTimeout('1', 1e9))"),
            (Lines{"write:true0", "done 0"}));
  EXPECT_EQ(Describe(Next()), "write:short");
  EXPECT_EQ(Run(u"document.write(setTimeout('1', 1e9) > 0)"), (Lines{"write:true", "done 0"}));
}

TEST_F(ScriptTaskTest, HandlersFromAttributesAnswerWithTheirOutcome) {
  U16 onclick("ONCLICK"), click("document.write(event.type, event.pageX, this.href)"), over("onMouseOverX"),
      overBody("document.bgColor = 'red'"), bad("onclick"), badBody("(("), submit("onsubmit"),
      submitBody("return false");
  const html_EventAttr linkEvents[] = {{onclick.get(), click.get()}, {over.get(), overBody.get()}, {}};
  dom_Node* linkNode = Element("A", {{"HREF", "b.html"}});
  js_Binding* link = Bind(HTML_OBJ_LINK, binding_, nullptr, linkNode, linkEvents);
  ASSERT_NE(link, nullptr);
  const html_EventAttr badEvents[] = {{bad.get(), badBody.get()}, {}};
  dom_Node* plainNode = Element("A", {{"HREF", "c.html"}});
  js_Binding* plain = Bind(HTML_OBJ_LINK, binding_, nullptr, plainNode, badEvents);
  const html_EventAttr formEvents[] = {{submit.get(), submitBody.get()}, {}};
  dom_Node* formNode = Element("FORM", {});
  js_Binding* form = Bind(HTML_OBJ_FORM, binding_, nullptr, formNode, formEvents);

  EXPECT_EQ(Fire(link, JS_EV_CLICK, linkNode), (Lines{"write:click12http://example.com/dir/b.html", "event 2"}));
  // A colour change is reported with the outcome.
  EXPECT_EQ(Fire(link, 16, linkNode), (Lines{"event 6"}));
  // A handler that failed to compile is not there; one that returns false says so.
  EXPECT_EQ(Fire(plain, JS_EV_CLICK, plainNode), (Lines{"none"}));
  EXPECT_EQ(Fire(form, JS_EV_SUBMIT, formNode), (Lines{"event 0"}));
  // A script may give an element a handler; a binding dropped with its frame finds none.
  Run(u"document.links[1].onclick = function () { return event.target == document.links[1] }");
  EXPECT_EQ(Fire(plain, JS_EV_CLICK, plainNode), (Lines{"event 2"}));
}

TEST_F(ScriptTaskTest, NavigationReplacesTheAnswer) {
  U16 onclick("onclick"), go("window.location = 'http://x.example/'");
  const html_EventAttr events[] = {{onclick.get(), go.get()}, {}};
  js_Binding* link = Bind(HTML_OBJ_LINK, binding_, nullptr, Element("A", {{"HREF", "b.html"}}), events);
  // Each navigating text is followed by an empty one: only the second answers.
  const struct {
    std::u16string text;
    std::string nav;
  } kCases[] = {
      {u"location.href = 'n.html'", "nav 0 0 n.html"},
      {u"location.port = 8080", "nav 0 0 http://example.com:8080/dir/a.html?q=1#top"},
      {u"location.protocol = 'https:'", "nav 0 0 https://example.com/dir/a.html?q=1#top"},
      {u"location.hostname = 'h:81x'", "nav 0 0 http://h:81/dir/a.html?q=1#top"},
      {u"location.reload(true)", "nav 1 1 http://example.com/dir/a.html?q=1#top"},
      {u"location.reload('yes')", "nav 1 0 http://example.com/dir/a.html?q=1#top"},
      {u"location.replace('r.html')", "nav 2 0 r.html"},
      {u"document.location = 'd.html'", "nav 0 0 d.html"},
      {u"location.href = ''", "nav 0 0 "},
  };
  for (const auto& c : kCases) EXPECT_EQ(Navigate(c.text), (Lines{c.nav, "done 0"}));
  Fire(link, JS_EV_CLICK, nullptr, false);
  EXPECT_EQ(Run(u""), (Lines{"nav 0 0 http://x.example/", "done 0"}));
}

TEST_F(ScriptTaskTest, LocationHistoryNavigatorAndScreenReadThePage) {
  EXPECT_EQ(Run(u"var l = location; document.write(l.protocol, '|', l.host, '|', l.hostname, '|', l.port, '|',"
                u" l.pathname, '|', l.search, '|', l.hash, '|', l.href, '|', document.URL)"),
            (Lines{"write:http:|example.com|example.com:80|80|/dir/a.html|?q=1|#top|"
                   "http://example.com/dir/a.html?q=1#top|http://example.com/dir/a.html?q=1#top",
                   "done 0"}));
  lo_Navigator nav{const_cast<char*>("QDNV PSP BROWSER"),
                   const_cast<char*>("QDNV PSP BROWSER"),
                   const_cast<char*>("1.0"),
                   const_cast<char*>("ja"),
                   const_cast<char*>("PSP"),
                   nullptr};
  lo_Screen screen{480, 272, 0, 0, 480, 272, 32, 32};
  lo_state.navigator = &nav;
  lo_state.screen = &screen;
  EXPECT_EQ(Run(u"document.write(navigator.appName, '|', navigator.userAgent, '|', navigator.javaEnabled(), '|',"
                u" screen.width, 'x', screen.availHeight, '|', window.screen == screen)"),
            (Lines{"write:QDNV PSP BROWSER|null|false|480x272|true", "done 0"}));
  lo_state.navigator = nullptr;
  lo_state.screen = nullptr;
  // Two newer entries: forward and go find them, back finds nothing.
  HST_pushNode(NewPage(6, "http://example.com/second.html"));
  HST_pushNode(NewPage(7, "http://example.com/third.html"));
  HST_goBack();
  HST_goBack();
  EXPECT_EQ(Run(u"history.back(); document.write(history.length); history.go('nowhere')"),
            (Lines{"write:3", "done 0"}));
  EXPECT_EQ(Navigate(u"history.go('third')"), (Lines{"go 2", "done 0"}));
  EXPECT_EQ(Navigate(u"forward()"), (Lines{"go 1", "done 0"}));
}

TEST_F(ScriptTaskTest, WindowMethodsSendTheirMessages) {
  EXPECT_EQ(
      Run(u"scrollBy(3, 'x'); scrollTo(5, 6); window.scrollBy(-1, 2); focus(); blur(); stop();"
          u"document.write(find('a'), closed, self == window, top == window, window.name)"),
      (Lines{"scroll 0 5 6", "scroll 1 -1 2", "focus 0", "focus 1", "stop", "write:falsefalsetruetruenull", "done 0"}));
  EXPECT_EQ(Run(u"window.name = 'main'; document.write(window.name)"), (Lines{"write:main", "done 0"}));
}

TEST_F(ScriptTaskTest, DocumentCollectionsNameTheirElements) {
  for (int i = 0; i < 3; ++i) Bind(HTML_OBJ_FORM, binding_, nullptr, Element("FORM", {{"NAME", "f"}}));
  Bind(HTML_OBJ_FORM, binding_, nullptr, Element("FORM", {{"NAME", "title"}, {"ID", "g"}}));
  Bind(HTML_OBJ_LINK, binding_, nullptr, Element("A", {{"NAME", "both"}, {"HREF", "x/b.html"}}));
  js_Binding* image = Bind(HTML_OBJ_IMAGE, binding_, nullptr, Element("IMG", {{"NAME", "pic"}, {"SRC", "p.png"}}));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(Run(u"var d = document; d.write(d.forms.length, d.f.length, d.f[2] == d.forms[2], typeof d.forms.f,"
                u" d.g == d.forms[3], typeof d.forms.title, d.anchors.length, d.links.length, d.anchors.both.name,"
                u" d.links[0].pathname, d.pic.src, d.images[0].complete)"),
            (Lines{"write:43trueundefinedtrueundefined11both/dir/x/b.htmlp.pngfalse", "done 0"}));
  // Changing a link's part rewrites its HREF; an image's source goes to the layout task.
  EXPECT_EQ(Run(u"var a = document.links[0]; a.pathname = 'y/z'; document.write(a.href);"
                u" document.pic.src = 'q.png'; var i = new Image(); i.src = 'n.png'; document.write(i.src)"),
            (Lines{"write:http://example.com/y/z", "src 1 q.png", "src 0 n.png", "write:n.png", "done 0"}));
  // The domain stays the page's host.
  EXPECT_EQ(Run(u"document.domain = 'evil.example'; document.write(document.domain)"),
            (Lines{"write:example.com", "done 0"}));
}

TEST_F(ScriptTaskTest, FormsAndControlsReadTheirElements) {
  dom_Node* formNode = Element("FORM", {{"NAME", "f"}, {"ACTION", "MAILTO:x@example.com"}});
  js_Binding* form = Bind(HTML_OBJ_FORM, binding_, nullptr, formNode);
  ASSERT_NE(form, nullptr);
  Bind(HTML_OBJ_RADIO, form, formNode, Element("INPUT", {{"TYPE", "radio"}, {"NAME", "r"}}));
  Bind(HTML_OBJ_RADIO, form, formNode, Element("INPUT", {{"TYPE", "radio"}, {"NAME", "r"}, {"VALUE", "b"}}));
  Bind(HTML_OBJ_TEXT, form, formNode, Element("INPUT", {{"NAME", "t"}, {"VALUE", "v"}}));
  dom_Node* selectNode = Element("SELECT", {{"NAME", "s"}, {"MULTIPLE", ""}});
  js_Binding* select = Bind(HTML_OBJ_SELECT, form, formNode, selectNode);
  for (const char* v : {"1", "2"}) Bind(HTML_OBJ_OPTION, select, selectNode, Element("OPTION", {{"VALUE", v}}));
  dom_appendChild(formNode, Element("LABEL", {}));
  EXPECT_EQ(Run(u"var f = document.f; document.write(f.length, f.elements.length, f.r[0].value,"
                u" f.r[1].value, f.t.value, f.t.form == f, f.s.type, f.s.length, f.s.options[1].index,"
                u" f.submit(), typeof f.elements.r)"),
            (Lines{"write:54onbvtrueselect-multiple210undefined", "done 0"}));
  // Renaming: the elements lose the old name and gain the new one.
  EXPECT_EQ(Run(u"var t = document.f.t; t.name = 'u'; document.write(typeof document.f.elements.t,"
                u" document.f.elements.u == t, document.f.u == t); document.f.r[0].click(); t.focus(); t.select()"),
            (Lines{"write:undefinedtruetrue", "form 2", "focus 0", "select", "done 0"}));
}

// Each INPUT type gets the script object the tree builder picks for it: an object of its own class,
// and where a value a script sets goes. A password field shows it in its
// widget and keeps its VALUE attribute; a hidden input (and a check box, a radio button) takes it as
// its VALUE attribute; a text field without a widget keeps both.
TEST_F(ScriptTaskTest, EachInputTypeGetsTheScriptObjectOfItsOwnKind) {
  const struct {
    const char* type;  // NULL: no TYPE attribute
    const char* name;
    const char* kind;
    const char* valueAfter;  // the VALUE attribute after the script set the value to "new"
  } inputs[] = {
      {"button", "b", "Button", "v"},   {"checkbox", "c", "Checkbox", "new"}, {"file", "fu", "Fileupload", "v"},
      {"hidden", "h", "Hidden", "new"}, {"image", "i", "Submit", "v"},        {"password", "p", "Password", "v"},
      {"radio", "r", "Radio", "new"},   {"reset", "rs", "Reset", "v"},        {"SUBMIT", "s", "Submit", "v"},
      {"text", "t", "Text", "v"},       {"other", "o", "Text", "v"},          {nullptr, "n", "Text", "v"},
  };
  dom_Node* formNode = Element("FORM", {{"NAME", "f"}});
  js_Binding* form = Bind(HTML_OBJ_FORM, binding_, nullptr, formNode);
  ASSERT_NE(form, nullptr);
  std::vector<dom_Node*> nodes;
  std::vector<js_Binding*> bindings;
  std::string kinds;
  for (const auto& in : inputs) {
    dom_Node* e = in.type ? Element("INPUT", {{"TYPE", in.type}, {"NAME", in.name}, {"VALUE", "v"}})
                          : Element("INPUT", {{"NAME", in.name}, {"VALUE", "v"}});
    js_Binding* b = Bind(html_inputKind(e), form, formNode, e);
    ASSERT_NE(b, nullptr) << in.name;
    nodes.push_back(e);
    bindings.push_back(b);
    kinds += std::string(in.kind) + " ";
  }
  // The password field is on screen: its box holds the widget that shows its text.
  std::vector<uint16_t> pixels(size_t(512) * 272, 0);
  const view_Display display{pixels.data(), 512, 272, 480, 272, VIEW_POINTER, 12};
  ASSERT_EQ(view_init(&display), 0);
  wgt_Node* root = wgt_create(nullptr);
  ASSERT_NE(root, nullptr);
  lo_setControlAccess();
  dom_Node* password = nodes[5];
  lo_Box* field = lo_newBox(password, 1);
  ASSERT_NE(field, nullptr);
  field->kind = LO_BOX_TEXTFIELD;
  auto* data = static_cast<lo_TextFieldData*>(E_calloc(nullptr, sizeof(lo_TextFieldData)));
  ASSERT_NE(data, nullptr);
  data->subtype = LO_FIELD_PASSWORD;
  field->data = data;
  field->widget = wgt_createInput(root);
  wgt_inputSetText(static_cast<wgt_Node*>(field->widget), "v");
  password->layoutBox = field;

  // The class of each object, read on the test's thread while the script task waits.
  std::string classes;
  for (js_Binding* b : bindings) {
    const auto* object = reinterpret_cast<const js_UserObject*>(js_objectOf(js_Value::fromWord(b->object)));
    classes += std::string(object->hostClass->name) + " ";
  }
  EXPECT_EQ(classes, kinds);
  EXPECT_EQ(Run(u"var e = document.f.elements; for (var i = 0; i < e.length; i++) e[i].value = 'new';"
                u" document.write(document.f.p.value, document.f.h.value, document.f.t.value)"),
            (Lines{"write:newnewv", "done 0"}));
  for (size_t i = 0; i < std::size(inputs); ++i) {
    char* value = lo_getAttrText(nodes[i], "VALUE");
    EXPECT_STREQ(value, inputs[i].valueAfter) << inputs[i].name;
    if (value) E_free(nullptr, value);
  }
  char* shown = wgt_inputGetText(static_cast<wgt_Node*>(field->widget));
  EXPECT_STREQ(shown, "new");
  E_hostFree(shown);
  password->layoutBox = nullptr;
  wgt_destroyAll();
  view_term();
}

TEST_F(ScriptTaskTest, CookiesGoThroughTheJar) {
  std::vector<uint8_t> block(0x10000);
  ASSERT_EQ(ck_attachBlock(0, block.data(), int(block.size())), 0);
  ASSERT_EQ(ck_init(), 0);
  EXPECT_EQ(Run(u"document.cookie = 'a=1'; document.cookie = 'b=2; path=/';"
                u" document.write(document.cookie)"),
            (Lines{"write:b=2; a=1", "done 0"}));
  ck_term();
}

// Frames beyond the binding table's slots get no script; a slot freed by leaving a frame serves again.
TEST_F(ScriptTaskTest, FramesBeyondTheBindingTableRunNoScript) {
  std::vector<dom_Node*> documents;
  std::vector<js_Binding*> bindings;
  for (int i = 0; i < 10; ++i) {
    dom_Node* d = dom_implCreateDocument(impl_, nullptr, nullptr, nullptr);
    dom_setDocSessionID(d, uint32_t(100 + i));
    documents.push_back(d);
    bindings.push_back(js_newFrameObjects(d));
  }
  for (int i = 0; i < 9; ++i) EXPECT_NE(bindings[size_t(i)], nullptr) << i;
  EXPECT_EQ(bindings[9], nullptr);
  // Leaving a frame of a frameset drops its bindings (answered with 0x80f).
  HST_Node* frameset = NewPage(99, "http://example.com/frames.html");
  HST_Node* frame = NewPage(100, "http://example.com/frame.html");
  HST_addChildNode(frameset, frame);
  HST_setDocument(frame, documents[0]);
  dom_setScriptObject(documents[0], bindings[0]);
  Send(LO_JS_UNBIND, 100, 0, 0, frame);
  EXPECT_EQ(Next().code, LO_JS_RESET_DONE);
  EXPECT_NE(js_newFrameObjects(documents[9]), nullptr);
  // The page's own frame still runs its scripts.
  EXPECT_EQ(Run(u"document.write(1)"), (Lines{"write:1", "done 0"}));
  HST_setDocument(frame, nullptr);
  HST_freeNode(frameset);
  EXPECT_EQ(Stop(), LO_JS_ENDED);
  for (dom_Node* d : documents) dom_destroyNode(d);
}

TEST_F(ScriptTaskTest, StopEndsTheTaskWhileAScriptWaitsInADialog) {
  Send(LO_JS_EVAL, kSession, 0, 0, nullptr);  // a text without payload is answered too
  EXPECT_EQ(Collect(LO_JS_EVAL_DONE, 0), (Lines{"done 0"}));
  Post(u"document.write(confirm('x'))");
  EXPECT_EQ(Describe(Next()), "confirm:x");
  // The confirm gives false, the text ends, and the task ends.
  EXPECT_EQ(Stop(), LO_JS_ENDED);
}

// A script whose live values outgrow the memory pool: the task reports it once on the host's queue,
// waits for the stop and ends. The frames still on its stack (their root guards write into the context
// as they unwind) are gone before the contexts are freed and before the layout task is told. Whatever
// the task held as it ran out goes back to the pool: once the page is gone, the pool holds nothing but
// its out-of-memory reserve.
class ScriptOutOfMemoryTest : public ScriptTaskTest {
 protected:
  void TearDown() override {
    ScriptTaskTest::TearDown();
    E_Pool* p = pool();
    EXPECT_EQ(p->usedBytes - (p->reserve ? E_blockPayload(p, p->reserve) : 0), 0);
  }

  void ExpectReportedOnce() {
    OS_mq_msg report{};
    int reports = 0;
    for (int i = 0; i < 40000 && reports == 0; ++i) {
      if (OS_mq_receive(queues_[2], &report, OS_MQ_MSG_SIZE, nullptr) >= 0)
        ++reports;
      else
        sceKernelDelayThread(250);
    }
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(report.code, JS_OUT_ALLOC_ERROR);
    ASSERT_EQ(report.length, 8);
    int32_t words[2];
    memcpy(words, report.payload.get(), 8);
    EXPECT_EQ(words[0], -1);
    EXPECT_STREQ(p32<const char>::fromRaw(uint32_t(words[1])).get(), "AllocationError(JS)");
    E_free(nullptr, report.payload.get());
  }

  void ExpectEndedAtTheStop() {
    EXPECT_EQ(Stop(), LO_JS_ENDED);
    OS_mq_msg report{};
    EXPECT_LT(OS_mq_receive(queues_[2], &report, OS_MQ_MSG_SIZE, nullptr), 0);  // reported once
  }

  void ExpectReportedOnceAndEndedAtTheStop(const std::u16string& text) {
    Post(text);
    ExpectReportedOnce();
    ExpectEndedAtTheStop();
  }
};

TEST_F(ScriptOutOfMemoryTest, AStringDoubledPastThePool) {
  ExpectReportedOnceAndEndedAtTheStop(u"var s = 'x'; for (var i = 0; i < 40; i++) s += s;");
}

TEST_F(ScriptOutOfMemoryTest, AnArrayGrownPastThePool) {
  ExpectReportedOnceAndEndedAtTheStop(u"var a = []; for (;;) a.push(a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a);");
}

// The answer to a text finds memory but its message does not: the answer goes back to the pool as the
// task's thread unwinds.
TEST_F(ScriptOutOfMemoryTest, AnAnswerWhoseMessageFindsNoMemory) {
  // the block a message on a queue takes
  OS_mq_msg probe{};
  const int before = pool()->usedBytesWithHeaders;
  ASSERT_EQ(OS_mq_send(queues_[1], &probe, OS_MQ_MSG_SIZE, 0), 0);
  const int message = pool()->usedBytesWithHeaders - before;
  ASSERT_GE(OS_mq_receive(queues_[1], &probe, OS_MQ_MSG_SIZE, nullptr), 0);
  // A text that runs nothing (no binding, no text), sent into a pool full but for one message's room:
  // the task reads the message, which gives the room back, and its answer takes a part of it.
  auto* request = static_cast<int32_t*>(E_calloc(nullptr, 8));
  void* room = E_malloc(nullptr, size_t(message - E_HEADER_SIZE));
  std::vector<void*> filler;
  for (size_t size = 1u << 20; size >= 1; size /= 2)
    while (void* b = E_tryMalloc(nullptr, size)) filler.push_back(b);
  E_free(nullptr, room);
  Send(LO_JS_EVAL, kSession, 0, 8, request);
  ExpectReportedOnce();
  for (void* b : filler) E_free(nullptr, b);
  ExpectEndedAtTheStop();
}

// Long strings made and dropped again and again fill the memory pool with garbage long before enough
// string cells are made to start a collection: a full pool is collected first, and the page goes on.
TEST_F(ScriptTaskTest, GarbageStringsFillingThePoolAreCollectedAndThePageGoesOn) {
  EXPECT_EQ(Run(u"var s = ''; for (var i = 0; i < 1000; i++) s += 'abcdefghijklmno'; document.write(s.length)"),
            (Lines{"write:15000", "done 0"}));
  OS_mq_msg report{};
  EXPECT_LT(OS_mq_receive(queues_[2], &report, OS_MQ_MSG_SIZE, nullptr), 0);
}

// A script leaves garbage that fills the memory pool but for a little room; a large text read after it
// (here one that eval compiles) needs more than that room: reading it collects the garbage first, and
// the page goes on without an out-of-memory report.
TEST_F(ScriptTaskTest, ReadingALargeTextCollectsTheGarbageOfTheScriptsBefore) {
  // what fills the pool: strings of 64 KB of characters, made and kept, then dropped
  constexpr int kStringBytes = 64 * 1024;
  constexpr int kSourceBytes = 2 * 3000 * 10;  // the text eval compiles: 3000 statements of 10 characters
  constexpr int kRoom = 128 * 1024;            // about what is left
  const int strings = (pool()->freeBytes - 3 * kSourceBytes - kRoom) / (kStringBytes + 64);
  ASSERT_GT(strings, 10);
  const std::string text =
      "var src = 'var t = 0;' + new Array(3001).join('t = t + 1;') + 't';"
      "var a = [], s = new Array(" +
      std::to_string(kStringBytes / 2 - 8) +
      ").join('x');"
      "for (var i = 0; i < " +
      std::to_string(strings) +
      "; i++) a.push(s + (1000000 + i));"
      "a = null; document.write(eval(src))";
  EXPECT_EQ(Run(std::u16string(text.begin(), text.end())), (Lines{"write:3000", "done 0"}));
  OS_mq_msg report{};
  EXPECT_LT(OS_mq_receive(queues_[2], &report, OS_MQ_MSG_SIZE, nullptr), 0);
}

TEST_F(ScriptTaskTest, StopEndsAScriptThatNeverEnds) {
  Post(u"for (;;) {}");
  // The layout task's stop: the running script ends at once and nothing else runs before the stop.
  auto* stop = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  *stop = OS_mq_msg{0, MQ_LO, kSession, 0, LO_JS_STOP, 0, 0, 0, p32<void>()};
  ASSERT_EQ(js_sendStop(stop), 0);
  EXPECT_EQ(AwaitEnd(), LO_JS_ENDED);
}

}  // namespace
