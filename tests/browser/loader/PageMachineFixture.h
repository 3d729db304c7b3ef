// The page-loading state machine driven message by message on the test's thread: the test plays the
// host, the layout task and the I/O manager, sends their events through the dispatcher, and reads what
// the loader sent from the queues. Messages the loader puts back on its own queue are dispatched by
// Pump in the order the task would take them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsRequest.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace quj_test {

// A message the loader sent, with a copy of its payload (the block itself is freed at once).
struct Sent {
  int code = -1;
  int arg1 = 0, arg2 = 0, arg4 = 0, arg5 = 0, length = 0;
  std::string bytes;
  int32_t word(int i) const {
    int32_t w = 0;
    if (size_t(i) * 4 + 4 <= bytes.size()) memcpy(&w, bytes.data() + i * 4, 4);
    return w;
  }
};

class PageMachineTest : public BrowserPoolTest {
 protected:
  void SetUp() override {
    BrowserPoolTest::SetUp();
    usedBefore_ = E_getPool(nullptr)->usedBytes;
    for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
      OS_mq_unlink(name);
      OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
      ASSERT_GE(q, 0);
      OS_mq_close(q);
    }
    ASSERT_EQ(ps_openQueues(), 0);
    ui_ = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    lo_ = OS_mq_open("/tmp/mq_lo", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    iom_ = OS_mq_open("/tmp/mq_iom", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    ps_ = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    ASSERT_EQ(HST_create(), 0);
    ASSERT_EQ(auth_create(), 0);
    ps_resetState();
    ps_buildStateTable();
    ps_setDomBuilder(nullptr);
    ps_state.state = PS_ST_IDLE;
  }

  void TearDown() override {
    // The stop handler frees everything the loader keeps and empties its queues.
    ps_Body stop{MQ_LO, 0, 0, PS_EV_LAYOUT_EXIT, 0, 0, 0, p32<void>()};
    ps_l1105(&stop);
    Drain(ui_);
    Drain(lo_);
    Drain(iom_);
    ps_setDomBuilder(nullptr);
    HST_term();
    for (OS_mqd_t q : {ui_, lo_, iom_, ps_}) OS_mq_close(q);
    ps_closeQueues();
    OS_mq_unlink("/tmp/mq_ui");
    EXPECT_EQ(E_getPool(nullptr)->usedBytes, usedBefore_) << "pool blocks left";
  }

  // Dispatches one event, then whatever the loader put back on its queue.
  void Event(int source, int code, int arg1 = 0, int arg2 = 0, int arg4 = 0, int arg5 = 0, const void* bytes = nullptr,
             int length = 0) {
    void* payload = nullptr;
    if (bytes && length > 0) {
      payload = E_malloc(nullptr, size_t(length));
      memcpy(payload, bytes, size_t(length));
    }
    ps_Body body{source, arg1, arg2, code, arg4, arg5, payload ? length : 0, p32<void>(payload)};
    ps_dispatch(&body);
    Pump();
  }
  void EventBlock(int source, int code, int arg1, int arg2, int arg4, int arg5, void* block, int length) {
    ps_Body body{source, arg1, arg2, code, arg4, arg5, length, p32<void>(block)};
    ps_dispatch(&body);
    Pump();
  }

  void Pump() {
    for (int guard = 0; guard < 1000; ++guard) {
      OS_mq_msg msg;
      while (OS_mq_receive(ps_, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
        ps_Body body;
        memcpy(&body, &msg.source, sizeof body);
        pl_append(ps_state.pendingList, &body);
      }
      ps_Body next;
      if (!pl_popHead(ps_state.pendingList, &next)) return;
      ps_dispatch(&next);
    }
    ADD_FAILURE() << "the loader keeps posting to itself";
  }

  // Everything sent to a queue since the last look, payloads copied and freed.
  std::vector<Sent> Take(OS_mqd_t q) {
    std::vector<Sent> out;
    OS_mq_msg msg;
    while (OS_mq_receive(q, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
      Sent s;
      s.code = msg.code;
      s.arg1 = msg.arg1;
      s.arg2 = msg.arg2;
      s.arg4 = msg.arg3;
      s.arg5 = msg.arg4;
      s.length = msg.length;
      if (msg.payload) {
        if (msg.length > 0) s.bytes.assign(static_cast<const char*>(msg.payload.get()), size_t(msg.length));
        E_free(nullptr, msg.payload.get());
      }
      out.push_back(s);
    }
    return out;
  }
  std::vector<Sent> Ui() { return Take(ui_); }
  std::vector<Sent> Lo() { return Take(lo_); }
  std::vector<Sent> Iom() { return Take(iom_); }
  void Drain(OS_mqd_t q) { Take(q); }

  static std::vector<int> Codes(const std::vector<Sent>& sent) {
    std::vector<int> out;
    for (const Sent& s : sent) out.push_back(s.code);
    return out;
  }

  // An open request payload as the core builds it (no target).
  struct Open {
    std::vector<char> block;
    int length() const { return int(block.size()); }
  };
  static void* OpenBlock(const char* url, int kind = 0, int mode = 1, const char* target = nullptr,
                         int* length = nullptr) {
    const size_t u = strlen(url), t = target ? strlen(target) : 0;
    const size_t size = sizeof(ps_OpenRequest) + u + 1 + t + 1;
    auto* block = static_cast<char*>(E_calloc(nullptr, size));
    auto* r = reinterpret_cast<ps_OpenRequest*>(block);
    r->openKind = uint16_t(kind);
    r->requestMode = uint16_t(mode);
    r->urlLength = int32_t(u);
    r->url = block + sizeof(ps_OpenRequest);
    memcpy(r->url, url, u);
    if (target) {
      r->targetLength = int32_t(t);
      r->target = p32<char>(block + sizeof(ps_OpenRequest) + u + 1);
      memcpy(r->target.get(), target, t);
    }
    if (length) *length = int(size);
    return block;
  }
  void OpenURL(const char* url, int kind = 0, const char* target = nullptr) {
    int length = 0;
    void* block = OpenBlock(url, kind, 1, target, &length);
    EventBlock(MQ_UI, PS_EV_OPEN, 7, 0, 0, 9, block, length);
  }

  // A redirect payload: {length, pointer, URL text}.
  static void* RedirectBlock(const char* url, int* length) {
    const size_t n = strlen(url);
    const size_t size = sizeof(ps_CountedText) + n + 1;
    auto* block = static_cast<char*>(E_calloc(nullptr, size));
    auto* head = reinterpret_cast<ps_CountedText*>(block);
    head->length = int32_t(n);
    head->text = block + sizeof(ps_CountedText);
    memcpy(head->text, url, n);
    *length = int(size);
    return block;
  }

  // The I/O manager's answers for a session.
  void Header(int session, int status, const char* text) {
    Event(MQ_IOM, PS_EV_DATA, session, 1, status, 0, text, int(strlen(text)));
  }
  void Data(int session, const char* text) { Event(MQ_IOM, PS_EV_DATA, session, 1, 200, 0, text, int(strlen(text))); }
  void End(int session) { Event(MQ_IOM, PS_EV_END, session, 1); }
  void Shown(int session) { Event(MQ_LO, PS_EV_DOC_SHOWN, session); }
  void LayoutStopped(int word1 = 0, int word5 = 0) { Event(MQ_LO, PS_EV_LAYOUT_STOPPED, word1, 0, 0, word5); }

  // The session of the last GET or POST request sent to the I/O manager.
  static int LastRequest(const std::vector<Sent>& iom) {
    for (auto it = iom.rbegin(); it != iom.rend(); ++it) {
      if (it->code == PS_IOM_GET || it->code == PS_IOM_POST) return it->arg1;
    }
    return 0;
  }
  static std::string RequestURL(const Sent& s) {
    ps_Request r;
    if (s.bytes.size() < sizeof r) return "";
    memcpy(&r, s.bytes.data(), sizeof r);
    const size_t offset = sizeof r;
    return s.bytes.substr(offset, size_t(r.urlLength));
  }

  OS_mqd_t ui_ = -1, lo_ = -1, iom_ = -1, ps_ = -1;
  int usedBefore_ = 0;
};

}  // namespace quj_test
