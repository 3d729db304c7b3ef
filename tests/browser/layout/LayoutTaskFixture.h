// The layout task running on its own thread with the script task, the test playing the page loader: a
// pool, the timer service, the queues the loader creates, one history page with an empty DOM document
// (session kSession), and helpers that send to "/tmp/mq_lo" and read what comes back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <thread>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomDocument.h"
#include "browser/loader/dom/DomTree.h"
#include "browser/script/jsTask.h"
#include "common/ThreadWait.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace quj_test {

// The DOM with one empty document (html: with its HTML, HEAD and BODY elements, as the loader makes a
// page's document).
inline void OpenTestDocument(dom_Implementation** impl, dom_Node** doc, bool html = false) {
  dom_init();
  *impl = dom_newImplementation();
  *doc = html ? dom_createHTMLDocument(*impl) : dom_implCreateDocument(*impl, nullptr, nullptr, nullptr);
}

struct LoMessage {
  int source = -1, arg1 = 0, code = -1, arg3 = 0, length = 0;
  p32<void> payload;
};

class LayoutTaskTest : public BrowserPoolTest {
 protected:
  static constexpr int kSession = 5;
  static constexpr const char* kQueues[] = {"/tmp/mq_ps", "/tmp/mq_lo", "/tmp/mq_iom", "/tmp/mq_ui"};

  void SetUp() override {
    BrowserPoolTest::SetUp();
    timers_ = OS_timer_init() == 0;
    OpenTestDocument(&impl_, &doc_);
    ASSERT_NE(doc_, nullptr);
    // A page has its HTML and BODY elements, which its document box is made for.
    dom_Node* parent = doc_;
    for (const char* name : {"HTML", "BODY"}) {
      dom_String tag = dom_strFromASCII(name);
      dom_Node* element = dom_createElement(doc_, &tag);
      dom_freeString(&tag);
      ASSERT_NE(element, nullptr);
      dom_appendChild(parent, element);
      parent = element;
    }
    ASSERT_EQ(HST_init(), 0);
    HST_Node* page = HST_newNode();
    ASSERT_NE(page, nullptr);
    HST_setSessionID(page, kSession);
    HST_setCurURI(page, "http://example.com/a.html", 25);
    HST_setDocument(page, doc_);
    ASSERT_EQ(HST_pushNode(page), 0);
    for (int i = 0; i < 4; ++i) {
      OS_mq_unlink(kQueues[i]);
      queues_[i] = OS_mq_open(kQueues[i], OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, 0700, &OS_MQ_DEFAULT_ATTR);
      ASSERT_GE(queues_[i], 0);
    }
    js_installTask();
  }

  void TearDown() override {
    if (running_) Stop();
    lo_setScriptEntries(nullptr);
    for (int i = 0; i < 4; ++i) {
      Drain(queues_[i]);
      OS_mq_close(queues_[i]);
      OS_mq_unlink(kQueues[i]);
    }
    HST_Node* page = HST_getHeadHistoryNode();
    if (page) HST_setDocument(page, nullptr);
    HST_term();
    dom_destroyNode(doc_);
    dom_freeImplementation(impl_);
    dom_term();
    if (timers_) OS_timer_term();
  }

  OS_mqd_t ps() const { return queues_[0]; }
  OS_mqd_t iom() const { return queues_[2]; }
  OS_mqd_t ui() const { return queues_[3]; }

  // Starts the task and waits for the start handshake's answer.
  void Start() {
    ASSERT_EQ(OS_thread_create(&thread_, nullptr, lo_main, nullptr), 0);
    running_ = true;
    Send(MQ_PS, 0, LO_PS_START);
    EXPECT_EQ(Next(ps()).code, PS_EV_LAYOUT_READY);
  }

  // Stops the task; true when it said its last word (0x11) and its thread ended.
  bool Stop() {
    Send(MQ_PS, 0, LO_PS_STOP);
    const bool ended = Until(ps(), PS_EV_LAYOUT_EXIT).code == PS_EV_LAYOUT_EXIT;
    OS_thread_join(thread_, nullptr);
    running_ = false;
    return ended;
  }

  void Send(int source, int arg1, int code, int arg3 = 0, int length = 0, void* payload = nullptr) {
    OS_mq_msg msg{0, source, arg1, 0, code, arg3, 0, length, p32<void>(payload)};
    ASSERT_EQ(OS_mq_send(queues_[1], &msg, OS_MQ_MSG_SIZE, 0), 0);
  }

  // The next message of the queue (the test owns its payload), code -1 when none comes.
  // The next message; the view-state reports that every layout queues (0x3a) are passed over unless
  // asked for.
  static LoMessage Next(OS_mqd_t queue, bool viewState = false) {
    OS_mq_msg msg;
    const auto wanted = [&] {
      while (OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
        if (msg.code != PS_EV_LAYOUT_3A || viewState) return true;
        if (msg.payload) E_free(nullptr, msg.payload.get());
      }
      return false;
    };
    if (!quj_test::WaitOnHost(wanted, std::chrono::microseconds(250))) return LoMessage{};
    return LoMessage{msg.source, msg.arg1, msg.code, msg.arg3, msg.length, msg.payload};
  }

  // Messages until one with the code; their payloads are freed.
  static LoMessage Until(OS_mqd_t queue, int code) {
    for (;;) {
      LoMessage m = Next(queue);
      if (m.code == code || m.code == -1) return m;
      Free(m);
    }
  }

  static void Free(const LoMessage& m) {
    if (m.payload) E_free(nullptr, m.payload.get());
  }

  // The page's document built and complete, with both notices read.
  void ShowPage() {
    Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_FIRST_BUILD);
    Send(MQ_PS, kSession, LO_PS_DOCUMENT, LO_DOC_COMPLETE);
    EXPECT_EQ(Next(ps()).code, PS_EV_DOC_SHOWN);
    Free(Until(ps(), PS_EV_LAYOUT_3C));
  }

  // A round trip through the task: every message sent before it has been handled when it returns.
  void Sync() {
    Send(MQ_PS, kSession, LO_PS_FIND);
    const LoMessage m = Until(ps(), PS_EV_FIND_RESULT);
    EXPECT_EQ(m.code, PS_EV_FIND_RESULT);
  }

  static void Drain(OS_mqd_t queue) {
    OS_mq_msg msg;
    while (OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0)
      if (msg.payload) E_free(nullptr, msg.payload.get());
  }

  dom_Implementation* impl_ = nullptr;
  dom_Node* doc_ = nullptr;
  OS_mqd_t queues_[4] = {-1, -1, -1, -1};
  OS_thread_t thread_ = 0;
  bool running_ = false;
  bool timers_ = false;
};

}  // namespace quj_test
