// The layout task's stand-in (see LayoutPending.h).
#include "browser/layout/LayoutPending.h"

#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"

namespace {

// Runs a message loop that takes requests from one queue and sends fixed replies to another, each
// reply carrying the arg1 of its request. Codes without a case are dropped unanswered. The loop
// ends after the reply to the terminate request, or when its queue can't be opened or read.
constexpr int kStart = 0x0301, kTerminate = 0x0302, kDocument = 0x0303, kStopPage = 0x0304, kRunScript = 0x030B;
constexpr int kReady = 0x10, kExit = 0x11, kDocShown = 0x13, kScriptDone = 0x1B, kStopped = 0x1C, kShownNotice = 0x3C;

void answer(OS_mqd_t ps, int code, int arg1, int length = 0, void* payload = nullptr) {
  OS_mq_msg msg{0, MQ_LO, arg1, 0, code, 0, 0, length, p32<void>(payload)};
  // Once sent, the payload is left to the receiver; after a failed send it is still ours, so it is
  // freed here.
  if (OS_mq_send(ps, &msg, OS_MQ_MSG_SIZE, 0) != 0 && payload) E_free(nullptr, payload);
}

}  // namespace

void* lo_main(void*) {
  const OS_mqd_t ps = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
  const OS_mqd_t in = OS_mq_open("/tmp/mq_lo", OS_O_RDWR, 0, nullptr);
  for (;;) {
    OS_mq_msg msg;
    if (in < 0 || OS_mq_receive(in, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) break;
    // No case reads the payload, so it can go before the switch, which needs only the fields in
    // the local msg.
    if (msg.payload) E_free(nullptr, msg.payload.get());
    switch (msg.code) {
      case kStart: answer(ps, kReady, msg.arg1); break;
      case kStopPage: answer(ps, kStopped, msg.arg1); break;
      case kDocument:
        if (msg.arg3 == 1) {
          answer(ps, kDocShown, msg.arg1);
          answer(ps, kShownNotice, msg.arg1);
        }
        break;
      case kRunScript: answer(ps, kScriptDone, msg.arg1, 12, E_calloc(nullptr, 12)); break;
      default: break;
    }
    if (msg.code == kTerminate) {
      answer(ps, kExit, msg.arg1);
      break;
    }
  }
  if (in >= 0) OS_mq_close(in);
  if (ps >= 0) OS_mq_close(ps);
  OS_thread_exit(nullptr);
}
