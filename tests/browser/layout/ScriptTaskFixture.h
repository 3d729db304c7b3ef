// The script task running on its own thread, the test playing the layout task and the page loader: a
// pool, the timer service, the queues, one history page (session kSession) with a DOM document and a
// document box, the page's script objects, and helpers that run text, fire events and read what the
// task sends to "/tmp/mq_lo".
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDocument.h"
#include "browser/loader/dom/DomTree.h"
#include "browser/loader/html/HtmlParser.h"
#include "browser/script/jsPage.h"
#include "browser/script/jsTask.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/layout/DomElement.h"
#include "tests/browser/layout/LayoutTaskFixture.h"

namespace quj_test {

class ScriptTaskTest : public BrowserPoolTest {
 protected:
  static constexpr int kSession = 5;
  static constexpr const char* kQueues[] = {"/tmp/mq_js", "/tmp/mq_lo", "/tmp/mq_ui"};

  void SetUp() override {
    BrowserPoolTest::SetUp();
    timers_ = OS_timer_init() == 0;
    OpenTestDocument(&impl_, &doc_, true);
    ASSERT_NE(doc_, nullptr);
    dom_setDocSessionID(doc_, kSession);
    root_ = dom_getBodyElement(doc_);
    ASSERT_EQ(HST_init(), 0);
    page_ = NewPage(kSession, "http://example.com/dir/a.html?q=1#top");
    HST_setDocument(page_, doc_);
    ASSERT_EQ(HST_pushNode(page_), 0);
    ASSERT_NE(lo_buildBoxes(page_, 0), nullptr);  // the frame is displayed
    for (int i = 0; i < 3; ++i) {
      OS_mq_unlink(kQueues[i]);
      queues_[i] = OS_mq_open(kQueues[i], OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0700, &OS_MQ_DEFAULT_ATTR);
      ASSERT_GE(queues_[i], 0);
    }
    js_installTask();
    ASSERT_EQ(OS_thread_create(&thread_, nullptr, js_main, nullptr), 0);
    running_ = true;
    Send(LO_JS_START, 0);
    ASSERT_EQ(Next().code, LO_JS_READY);
    binding_ = js_newFrameObjects(doc_);
    ASSERT_NE(binding_, nullptr);
    dom_setScriptObject(doc_, binding_);
  }

  void TearDown() override {
    if (running_) {
      EXPECT_EQ(Stop(), LO_JS_ENDED);
    }
    lo_setScriptEntries(nullptr);
    html_imports = {};
    for (int i = 0; i < 3; ++i) {
      Drain(queues_[i]);
      OS_mq_close(queues_[i]);
      OS_mq_unlink(kQueues[i]);
    }
    lo_freeAllBoxes();
    // The test's document is freed by the test, not with the history.
    for (int offset = -16; offset <= 16; ++offset)
      if (HST_Node* n = HST_getHistoryNode(offset)) HST_setDocument(n, nullptr);
    HST_term();
    dom_destroyNode(doc_);
    dom_freeImplementation(impl_);
    dom_term();
    if (timers_) OS_timer_term();
  }

  static HST_Node* NewPage(int session, const char* url) {
    HST_Node* page = HST_newNode();
    HST_setSessionID(page, session);
    HST_setCurURI(page, url, int(strlen(url)));
    return page;
  }

  // The stop (0x403); the code of the task's last word.
  int Stop() {
    Send(LO_JS_STOP, kSession);
    return AwaitEnd();
  }

  // Messages until the task's last word, which it returns; the thread has ended then.
  int AwaitEnd() {
    int code;
    do {
      const OS_mq_msg m = Next();
      code = m.code;
      if (code != LO_JS_ENDED && code != -1) Describe(m);
    } while (code != LO_JS_ENDED && code != -1);
    OS_thread_join(thread_, nullptr);
    running_ = false;
    return code;
  }

  void Send(int code, int arg1, int arg3 = 0, int length = 0, void* payload = nullptr, int arg4 = 0) {
    OS_mq_msg msg{0, MQ_LO, arg1, 0, code, arg3, arg4, length, p32<void>(payload)};
    ASSERT_EQ(OS_mq_send(queues_[0], &msg, OS_MQ_MSG_SIZE, 0), 0);
  }

  // The next message to the layout task (the test owns its payload); code -1 when none comes. The
  // waits are the kernel's, so the clock moves on to the timers meanwhile.
  OS_mq_msg Next() {
    for (int i = 0; i < 40000; ++i) {
      OS_mq_msg msg;
      if (OS_mq_receive(queues_[1], &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) return msg;
      sceKernelDelayThread(250);
    }
    OS_mq_msg none{};
    none.code = -1;
    return none;
  }

  static std::string Utf8(const uint16_t* u, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (u[i] < 0x80) {
        out += char(u[i]);
      } else {
        out += '?';
      }
    }
    return out;
  }

  // A line for a message the scripts caused (its payload freed unless it is a DOM node).
  std::string Describe(const OS_mq_msg& m) {
    const auto* bytes = static_cast<const uint8_t*>(m.payload.get());
    int32_t w[4] = {};
    if (bytes && m.length >= 4) memcpy(w, bytes, size_t(m.length >= 16 ? 16 : m.length & ~3));
    std::string line;
    switch (m.code) {
      case LO_JS_DIALOG:
        line = (w[0] ? "confirm:" : "alert:") + Utf8(reinterpret_cast<const uint16_t*>(bytes + 8), w[1]);
        break;
      case LO_JS_WRITE: line = "write:" + Utf8(reinterpret_cast<const uint16_t*>(bytes + 4), w[0]); break;
      case LO_JS_NAVIGATE:
        line = bytes ? "nav " + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " +
                           Utf8(reinterpret_cast<const uint16_t*>(bytes + 12), w[2])
                     : "go " + std::to_string(m.arg3);
        break;
      case LO_JS_SCROLL:
        line = "scroll " + std::to_string(w[1]) + " " + std::to_string(w[2]) + " " + std::to_string(w[3]);
        break;
      case LO_JS_IMAGE_SOURCE:
        line = "src " + std::to_string(w[0]) + " " + Utf8(reinterpret_cast<const uint16_t*>(bytes + 16), w[2]);
        break;
      case LO_JS_FOCUS: line = "focus " + std::to_string(m.arg3); break;
      case LO_JS_FORM_ACTION: line = "form " + std::to_string(m.arg3); break;
      case LO_JS_SELECT: line = "select"; break;
      case LO_JS_WINDOW_STOP: line = "stop"; break;
      default: line = "code " + std::to_string(m.code); break;
    }
    const bool node = m.code == LO_JS_FOCUS || m.code == LO_JS_FORM_ACTION || m.code == LO_JS_SELECT;
    if (m.payload && !node) E_free(nullptr, m.payload.get());
    return line;
  }

  // What the task sends up to the answer with the code, each dialog answered with `answer`; the answer's
  // line is last ("done <first payload word>", "event <outcome>"), "timeout" when none comes.
  std::vector<std::string> Collect(int until, int answer) {
    std::vector<std::string> lines;
    for (;;) {
      const OS_mq_msg m = Next();
      if (m.code == -1) {
        lines.push_back("timeout");
        return lines;
      }
      if (m.code == until && until == LO_JS_EVAL_DONE) {
        int32_t first = 0;
        if (m.payload) memcpy(&first, m.payload.get(), 4);
        if (m.payload) E_free(nullptr, m.payload.get());
        lines.push_back("done " + std::to_string(first));
        return lines;
      }
      if (m.code == until) {
        if (m.payload) E_free(nullptr, m.payload.get());
        lines.push_back("event " + std::to_string(m.arg3));
        return lines;
      }
      if (m.code == LO_JS_DIALOG) Send(LO_JS_DIALOG_ANSWER, m.arg1, answer);
      lines.push_back(Describe(m));
    }
  }

  // Sends the text as the page's script.
  void Post(const std::u16string& text) {
    auto* units = static_cast<uint16_t*>(E_calloc(nullptr, 2 * text.size() + 2));
    memcpy(units, text.data(), 2 * text.size());
    auto* request = static_cast<int32_t*>(E_calloc(nullptr, 8));
    request[0] = int32_t(p32<js_Binding>(binding_).raw());
    request[1] = int32_t(p32<uint16_t>(units).raw());
    Send(LO_JS_EVAL, kSession, 0, 8, request, 7);
  }

  // Runs the text as the page's script.
  std::vector<std::string> Run(const std::u16string& text, int answer = 0) {
    Post(text);
    return Collect(LO_JS_EVAL_DONE, answer);
  }

  // A text that navigates is not answered: an empty text after it is, once the first has run.
  std::vector<std::string> Navigate(const std::u16string& text) {
    Post(text);
    return Run(u"");
  }

  // The event as the layout task sends it: "none" when the target has no handler, else what the
  // handler caused and its outcome.
  // collect false: only dispatched (a handler that navigates sends no answer).
  std::vector<std::string> Fire(js_Binding* target, int type, dom_Node* node, bool collect = true) {
    js_EventRecord record{};
    record.type = int16_t(type);
    record.target = p32<void>(node);
    record.x = record.pageX = 12;
    record.y = record.pageY = 34;
    record.which = 1;
    auto* payload = static_cast<uint8_t*>(E_malloc(nullptr, 40));
    const int32_t word = int32_t(p32<js_Binding>(target).raw());
    memcpy(payload, &word, 4);
    memcpy(payload + 4, &record, sizeof record);
    ps_Body body{MQ_LO, kSession, 0, LO_JS_EVENT, 0, 0, 40, p32<void>(payload)};
    const int sent = js_dispatchEvent(&body);
    if (sent != 1) {
      E_free(nullptr, payload);
      return {"none"};
    }
    if (!collect) return {};
    return Collect(LO_JS_EVENT_DONE, 0);
  }

  dom_Node* Element(const char* tag, std::initializer_list<std::pair<const char*, const char*>> attrs) {
    return lo_test::NewElement(doc_, tag, attrs);
  }

  // An element under the parent node with its script object, as the tree builder makes them.
  js_Binding* Bind(int kind, js_Binding* owner, dom_Node* parent, dom_Node* e, const html_EventAttr* events = nullptr) {
    dom_appendChild(parent ? parent : root_, e);
    auto* b = static_cast<js_Binding*>(html_imports.newObject(kind, owner, e, events));
    if (b) dom_setScriptObject(e, b);
    return b;
  }

  static void Drain(OS_mqd_t queue) {
    OS_mq_msg msg;
    while (OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
      const bool node = msg.code == LO_JS_FOCUS || msg.code == LO_JS_FORM_ACTION || msg.code == LO_JS_SELECT;
      if (msg.payload && !node && msg.source != MQ_TIMER) E_free(nullptr, msg.payload.get());
    }
  }

  dom_Implementation* impl_ = nullptr;
  dom_Node* doc_ = nullptr;
  dom_Node* root_ = nullptr;
  HST_Node* page_ = nullptr;
  js_Binding* binding_ = nullptr;
  OS_mqd_t queues_[3] = {-1, -1, -1};
  OS_thread_t thread_ = 0;
  bool running_ = false;
  bool timers_ = false;
};

}  // namespace quj_test
