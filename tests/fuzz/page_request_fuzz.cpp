// Page requests: the input split at NULs into a URL, a referer and a POST content, sent as a top-level
// GET, a POST and a frame's GET; every request the I/O manager would receive is checked (the URL has no
// fragment and lies inside the block with the header text and body) and freed.
#include <cstdlib>
#include <cstring>
#include <string>

#include "BrowserFuzzPool.h"
#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/loader/page/PsRequest.h"
#include "browser/loader/page/PsTask.h"

namespace {

OS_mqd_t gIom = -1;

bool Ready() {
  static const bool ready = [] {
    if (!fuzz::BrowserPoolReady()) return false;
    for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ui"}) {
      const OS_mqd_t q = OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
      if (q < 0) return false;
      OS_mq_close(q);
    }
    if (ps_openQueues() != 0 || HST_create() != 0) return false;
    gIom = OS_mq_open("/tmp/mq_iom", OS_O_RDWR | OS_O_NONBLOCK, 0, nullptr);
    return gIom >= 0;
  }();
  return ready;
}

bool Inside(const char* p, int length, const char* begin, const char* end) {
  return length == 0 || (p && length > 0 && p >= begin && p + length <= end);
}

void CheckRequests() {
  OS_mq_msg msg;
  while (OS_mq_receive(gIom, &msg, OS_MQ_MSG_SIZE, nullptr) >= 0) {
    auto* r = static_cast<ps_Request*>(msg.payload.get());
    if (!r) std::abort();
    const char* begin = reinterpret_cast<const char*>(r);
    const char* end = begin + E_blockPayload(nullptr, r);
    if (msg.length > end - begin || !Inside(r->url, r->urlLength, begin, end) ||
        !Inside(r->header, r->headerLength, begin, end) || !Inside(r->body, r->bodyLength, begin, end)) {
      std::abort();
    }
    // The URL is cut at its first "#" unless that "#" comes first (then nothing is cut).
    const void* hash = r->urlLength > 0 ? memchr(r->url, '#', size_t(r->urlLength)) : nullptr;
    if (hash && r->url[0] != '#') std::abort();
    E_free(nullptr, r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 13) || !Ready()) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t a = input.find('\0');
  const std::string url = input.substr(0, a);
  const size_t b = a == std::string::npos ? a : input.find('\0', a + 1);
  const std::string referer = a == std::string::npos ? "" : input.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string post = b == std::string::npos ? "" : input.substr(b + 1);
  const int used = fuzz::BrowserPoolUsed();

  ps_resetState();
  if (auth_init() != 0) return 0;
  ps_HeadSend(int(url.size()), url.c_str(), int(referer.size()), referer.c_str(), nullptr, 0, 1);
  char *type = nullptr, *body = nullptr;
  int typeLength = 0, bodyLength = 0;
  if (ps_splitPostContent(post.data(), int(post.size()), &type, &typeLength, &body, &bodyLength) == 0) {
    ps_postsend(int(url.size()), url.c_str(), int(referer.size()), referer.c_str(), nullptr, typeLength, type,
                bodyLength, body, 0, 0);
    if (type) E_free(nullptr, type);
    if (body) E_free(nullptr, body);
  }
  HST_Node* frame = HST_newNode();
  if (frame) {
    HST_setCurURI(frame, url.data(), int(url.size()));
    HST_setReferer(frame, referer.data(), int(referer.size()));
    ps_getsend(frame, 0, PS_KIND_DOCUMENT);
    HST_setPostData(frame, post.data(), int(post.size()), post.data(), int(post.size()));
    ps_postsend_history(frame, 1);
    HST_freeNode(frame);
  }
  CheckRequests();
  for (ps_Text* t : {ps_state.lastURL, ps_state.lastReferer}) {
    if (t) E_free(nullptr, t);
  }
  ps_state.lastURL = ps_state.lastReferer = nullptr;
  pl_destroyAll();
  auth_term();
  HST_freeReleasedSessions();
  if (fuzz::BrowserPoolUsed() != used) std::abort();  // a block was not given back
  return 0;
}
