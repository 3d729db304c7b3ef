// Event sequences through the page loader's state machine: opens of URLs taken from the input, and the
// I/O manager's, the layout's and the host's answers with payload bytes taken from the input (response
// headers and data, redirect locations, dialog answers, written text), in any state the sequence
// reaches. Every block the loader took must come back once it has stopped.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsMachine.h"
#include "fuzz/BrowserFuzzPool.h"
#include "fuzz/FuzzInput.h"
#include "platform/PlatformClock.h"

namespace {

OS_mqd_t gUi = -1, gLo = -1, gIom = -1, gPs = -1;

void Drain(OS_mqd_t q) {
  OS_mq_msg msg;
  while (OS_mq_receive(q, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
    if (msg.payload) E_free(nullptr, msg.payload.get());
  }
}

void Pump() {
  for (int guard = 0; guard < 256; ++guard) {
    OS_mq_msg msg;
    while (OS_mq_receive(gPs, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
      ps_Body body;
      memcpy(&body, &msg.source, sizeof body);
      if (!pl_append(ps_state.pendingList, &body) && body.payload) E_free(nullptr, body.payload.get());
    }
    ps_Body next;
    if (!pl_popHead(ps_state.pendingList, &next)) return;
    ps_dispatch(&next);
  }
}

// A session id the sequence is likely to name: none, the shown page's, the last top-level request's,
// or a small number.
int Session(uint8_t pick) {
  HST_Node* page = HST_getHeadHistoryNode();
  switch (pick % 4) {
    case 0: return 0;
    case 1: return page ? page->sessionID : 1;
    case 2: return ps_state.lastSessionID;
    default: return pick / 4 % 8;
  }
}

void* Bytes(const uint8_t* data, size_t n) {
  if (n == 0) return nullptr;
  void* block = E_malloc(nullptr, n);
  if (block) memcpy(block, data, n);
  return block;
}

void* OpenRequest(const uint8_t* url, size_t n, int kind, int* length) {
  const size_t size = sizeof(ps_OpenRequest) + n + 2;
  auto* block = static_cast<char*>(E_calloc(nullptr, size));
  if (!block) return nullptr;
  auto* r = reinterpret_cast<ps_OpenRequest*>(block);
  r->openKind = uint16_t(kind % 3);
  r->requestMode = 1;
  r->urlLength = int32_t(n);
  r->url = block + sizeof(ps_OpenRequest);
  memcpy(r->url, url, n);
  *length = int(size);
  return block;
}

const int32_t kTags[] = {PS_TAG_PASSWORD,         PS_TAG_SSL_IN_OPEN, PS_TAG_SSL_OUT_OPEN, PS_TAG_SSL_IN_REDIRECT,
                         PS_TAG_SSL_OUT_REDIRECT, PS_TAG_SSL_IN_TOP,  PS_TAG_SSL_OUT_TOP,  5};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  if (!fuzz::BrowserPoolReady()) __builtin_trap();
  for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
    OS_mq_unlink(name);
    OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
    if (q < 0) __builtin_trap();
    OS_mq_close(q);
  }
  if (ps_openQueues() != 0) __builtin_trap();
  gUi = OS_mq_open("/tmp/mq_ui", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  gLo = OS_mq_open("/tmp/mq_lo", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  gIom = OS_mq_open("/tmp/mq_iom", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  gPs = OS_mq_open("/tmp/mq_ps", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
  ps_buildStateTable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const int usedBefore = fuzz::BrowserPoolUsed();
  if (HST_create() != 0 || auth_create() != 0) __builtin_trap();
  ps_resetState();
  ps_state.state = PS_ST_IDLE;
  fuzz::Front front(data, size);
  for (int events = 0; size > 0 && events < 200; ++events) {
    // The I/O manager's, layout's and host's events; the lifecycle's are left to their own tests.
    static const int kCodes[] = {0x02, 0x03, 0x05, 0x06, 0x0B, 0x0C, 0x0E, 0x12, 0x13, 0x16, 0x17,
                                 0x19, 0x1B, 0x1C, 0x1F, 0x22, 0x23, 0x24, 0x25, 0x26, 0x29, 0x2B,
                                 0x2D, 0x31, 0x32, 0x38, 0x39, 0x3A, 0x07, 0x08, 0x3F, 64};
    const int code = kCodes[front.Byte() % (sizeof kCodes / sizeof kCodes[0])];
    const uint8_t flags = front.Byte();
    const int word1 = Session(front.Byte());
    const int word2 = flags & 1;
    static const int kStatus[] = {200, 401, 404, 1404, 0, -1, 302, 1};
    const int word4 = kStatus[(flags >> 1) & 7];
    const int word5 = code == 0x0E ? kTags[(flags >> 4) & 7] : (flags >> 4) % 3;
    size_t n = front.Byte();
    if (n > size) n = size;
    void* payload = nullptr;
    int length = 0;
    if (code == 0x02 || code == 0x17) {
      payload = OpenRequest(data, n, flags >> 6, &length);
    } else if (code == 0x0B) {
      const size_t total = sizeof(ps_DownloadRequest) + n + 1;
      auto* block = static_cast<char*>(E_calloc(nullptr, total));
      if (block) {
        auto* r = reinterpret_cast<ps_DownloadRequest*>(block);
        r->url = block + sizeof(ps_DownloadRequest);
        memcpy(r->url, data, n);
      }
      payload = block;
      length = int(total);
    } else if (code != 0x1B) {
      payload = Bytes(data, n);
      length = int(n);
    }
    data += n;
    size -= n;
    ps_Body body{code >= 0x20 && code < 0x30   ? MQ_IOM
                 : code >= 0x10 && code < 0x20 ? MQ_LO
                                               : MQ_UI,
                 word1,
                 word2,
                 code,
                 word4,
                 word5,
                 payload ? length : 0,
                 p32<void>(payload)};
    if (code == 0x0E) {
      // The I/O manager ends every request: the end a password answer may wait for is on its way.
      OS_mq_msg end{0, MQ_IOM, word1, 1, PS_EV_END, 0, 0, 0, p32<void>()};
      OS_mq_send(gPs, &end, OS_MQ_MSG_SIZE, 0);
    }
    ps_dispatch(&body);
    Pump();
    Drain(gUi);
    Drain(gLo);
    Drain(gIom);
  }
  ps_Body stop{MQ_LO, 0, 0, PS_EV_LAYOUT_EXIT, 0, 0, 0, p32<void>()};
  ps_l1105(&stop);
  Drain(gUi);
  HST_term();
  if (fuzz::BrowserPoolUsed() != usedBefore) __builtin_trap();
  return 0;
}
