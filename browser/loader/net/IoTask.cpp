// The I/O manager's task: its message loop, the one request slot and its steps, the pending and
// cancel lists, and the "file:" answers. Only the task's own thread touches this state.
#include <strings.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/host/api/CoreBridge.h"
#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpCache.h"
#include "browser/loader/net/HttpTransport.h"
#include "browser/loader/net/IoManager.h"

namespace {

// The task's handlers, by the index a message maps to (iom_mapMessage). The task's own messages carry their
// index as code; the refused ones are named by the page loader's code they come from.
enum iom_HandlerIndex : int {
  IOM_H_START = 0,
  IOM_H_TERMINATE = 1,
  IOM_H_TERMINATE_STEP = 2,
  IOM_H_GET = 3,
  IOM_H_POST = 4,
  IOM_H_HEAD = 5,
  IOM_H_CANCEL = 6,
  IOM_H_CANCEL_STEP = 7,
  IOM_H_REFUSED_5 = 8,
  IOM_H_REFUSED_8 = 9,
  IOM_H_REFUSED_9 = 10,
  IOM_H_REFUSED_12 = 11,
  IOM_H_FETCH_TO_SINK = 12,
  IOM_H_TRIM_CACHE = 13,
  IOM_H_CLEAR_COOKIES = 14,
  IOM_H_SINK_GET = 15,  // a fetch to a callback, as the task's own request
  IOM_H_OWN_16 = 16,
  IOM_H_OWN_17 = 17,
  IOM_H_SLOT_STEP = 18,
  IOM_H_COUNT = 19,
};
constexpr int kNoHandler = -1;

// The request slot's states: one step a message.
enum iom_SlotState : int {
  IOM_SLOT_FREE = 0,
  IOM_SLOT_PREPARE = 1,
  IOM_SLOT_SEND = 2,
  IOM_SLOT_AWAIT_HEADERS = 3,
  IOM_SLOT_RECEIVE = 4,
  IOM_SLOT_STORE = 5,
  IOM_SLOT_FINISH = 6,
};

// Word 4 of a load request: how the cache answers it.
enum iom_CacheUse : int {
  IOM_USE_FRESH = 0,    // a fresh copy answers
  IOM_USE_NETWORK = 1,  // no lookup
  IOM_USE_REFUSED = 2,  // the request is refused
  IOM_USE_ANY = 3,      // any copy answers
};

// Word 4 of a cancel: what it matches.
enum iom_CancelScope : int {
  IOM_CANCEL_SOURCE = 0,   // every request of the source
  IOM_CANCEL_SESSION = 1,  // the source's requests of one session (word 1)
};

// The library's Content-Length header is kept (with two bits the transport does not read).
constexpr uint32_t kTransportOptions = HTTP_OPT_KEEP_CONTENT_LENGTH | 0x9;
constexpr int kMaxRedirects = 11;
constexpr int kUnauthorized = 401;
// The whole-request limit (iom_setRequestLimit), read when the slot takes a request.
std::atomic<unsigned> gRequestLimitMs{IOM_DEFAULT_REQUEST_LIMIT_MS};
constexpr int kDeliverBytes = 4095;
constexpr unsigned kDeliverMs = 1500;
constexpr const char* kFileHeader = "HTTP/1.0 200 OK\r\n\r\n";
constexpr int kFileHeaderLength = 19;

struct iom_Slot {
  int state;  // iom_SlotState
  const char* method;
  int transport;
  int status;
  char* url;
  OS_mq_msg* request;
  iom_Response response;
  unsigned lastDelivery;
  int redirects;
  unsigned taken;  // when the slot took the request (ms of the OS clock)
  unsigned limit;  // the whole-request limit it runs under, in ms
};

struct iom_Node {
  lst_Node link;
  OS_mq_msg* msg;
};

struct iom_State {
  OS_mqd_t ownQueue;
  OS_mqd_t loaderQueue;
  OS_mqd_t layoutQueue;
  iom_Slot slot;
  lst_Node pending;
  lst_Node cancelList;
  int answered;
  bool started;
  bool ended;
  char* paths[IOM_PATH_COUNT];  // the storage paths (iom_StoragePath)
};

iom_State gIom;

unsigned NowMs() {
  OS_timespec ts{};
  OS_clock_gettime(0, &ts);
  return unsigned(ts.tv_sec) * 1000u + unsigned(ts.tv_nsec / 1000000);
}

// ---- storage paths

// The storage paths from the home folder; a path that cannot be made stays NULL.
void ComposePaths() {
  const char* env = core_getEnv("TOLVAN_HOME");
  const char* home = env && *env ? env : ".";
  static const struct {
    const char* folder;  // after the home folder; NULL: the name alone
    const char* name;
  } kPaths[IOM_PATH_COUNT] = {
      {"/cache", ""},          {"/cache", "/index"},  {"/cache", "/%08u"}, {"/cookie", ""},
      {"/cookie", "/cookies"}, {"/save", ""},         {"/save", "/index"}, {"/save", "/%08u"},
      {"/save", "/.tmp"},      {"/data", "/ssl.ini"}, {nullptr, "/index"}, {nullptr, "/%08u"},
  };
  for (int i = 0; i < IOM_PATH_COUNT; i++) {
    const char* folder = kPaths[i].folder;
    const size_t size = (folder ? strlen(home) + strlen(folder) : 0) + strlen(kPaths[i].name) + 1;
    char* path = static_cast<char*>(E_malloc(nullptr, size));
    if (!path) continue;
    if (folder)
      text_concat(path, 3, -1, home, -1, folder, -1, kPaths[i].name);
    else
      text_concat(path, 1, -1, kPaths[i].name);
    gIom.paths[i] = path;
  }
}

void FreePaths() {
  for (char*& path : gIom.paths) {
    if (path) E_free(nullptr, path);
    path = nullptr;
  }
}

// ---- URLs of redirects

// A URL's scheme, host and port (the scheme's when not written) as the transport reads them; false for
// a URL it cannot read.
struct Origin {
  std::string scheme, host;
  int port = 0;
};

bool OriginOf(const std::string& url, Origin* o) {
  size_t need = 0;
  if (sceHttpParseUri(nullptr, url.c_str(), nullptr, &need, 0) != 0 || need == 0) return false;
  std::string buffer(need, '\0');
  SceHttpUri u{};
  if (sceHttpParseUri(&u, url.c_str(), buffer.data(), nullptr, need) != 0 || !u.scheme || !u.hostName) return false;
  o->scheme = u.scheme;
  o->host = u.hostName;
  o->port = u.port;
  return true;
}

// ---- messages

int iom_mapMessage(const OS_mq_msg* m) {
  // by the page loader's code 0-12
  static const int pageLoader[] = {IOM_H_START,     IOM_H_TERMINATE, IOM_H_GET,           IOM_H_POST,
                                   IOM_H_CANCEL,    IOM_H_REFUSED_5, IOM_H_FETCH_TO_SINK, IOM_H_TRIM_CACHE,
                                   IOM_H_REFUSED_8, IOM_H_REFUSED_9, IOM_H_HEAD,          IOM_H_CLEAR_COOKIES,
                                   IOM_H_REFUSED_12};
  switch (m->source) {
    case MQ_PS: return m->code >= 0 && m->code <= 12 ? pageLoader[m->code] : kNoHandler;
    case MQ_LO:
      return m->code == IOM_LO_GET      ? IOM_H_GET
             : m->code == IOM_LO_CANCEL ? IOM_H_CANCEL
             : m->code == IOM_LO_HEAD   ? IOM_H_HEAD
                                        : kNoHandler;
    case MQ_IOM: return m->code >= 0 && m->code < IOM_H_COUNT ? m->code : kNoHandler;
    default: return kNoHandler;
  }
}

OS_mq_msg* iom_newMessage(const OS_mq_msg* from) {
  auto* m = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  if (!m) return nullptr;
  m->source = MQ_IOM;
  if (from) {
    m->arg1 = from->arg1;
    m->arg2 = from->arg2;
    m->arg3 = from->arg3;
    m->arg4 = from->arg4;
  }
  return m;
}

OS_mq_msg* iom_freeMessage(OS_mq_msg* m) {
  if (!m) return nullptr;
  if (m->payload) E_free(nullptr, m->payload);
  E_free(nullptr, m);
  return nullptr;
}

// A step message's payload is the slot or a cancel message: never freed with it.
void FreeStep(OS_mq_msg* m) {
  m->payload = nullptr;
  iom_freeMessage(m);
}

// A step the task sends itself: its payload (the slot, a cancel node or none) is not its own.
bool IsStep(const OS_mq_msg* m) {
  return m->code == IOM_H_SLOT_STEP || m->code == IOM_H_CANCEL_STEP || m->code == IOM_H_TERMINATE_STEP;
}

// Sends and frees the block; when the send fails, the payload goes with it unless the message is a
// step. To the own queue: round through the page loader, which sends it back as MQ_IOM; kDirect:
// straight to the own queue.
constexpr OS_mqd_t kDirect = -2;
void iom_send(OS_mq_msg* m, OS_mqd_t queue) {
  OS_mqd_t to = queue;
  const bool own = queue == gIom.ownQueue || queue == kDirect;
  if (queue == gIom.ownQueue) {
    m->source = MQ_VIA_PS;
    to = gIom.loaderQueue;
  } else if (queue == kDirect) {
    m->source = MQ_IOM;
    to = gIom.ownQueue;
  }
  if (OS_mq_send(to, m, OS_MQ_MSG_SIZE, 0) == 0)
    E_free(nullptr, m);
  else if (own && IsStep(m))
    FreeStep(m);
  else
    iom_freeMessage(m);
}

const iom_RequestRecord* RecordOf(const OS_mq_msg* m) {
  return static_cast<const iom_RequestRecord*>(static_cast<void*>(m->payload));
}

bool IsSink(const OS_mq_msg* m) { return m->source == MQ_IOM && iom_mapMessage(m) == IOM_H_SINK_GET; }

// The requester's queue, or kNoQueue for a request that gets no answer.
constexpr OS_mqd_t kNoQueue = -1;
OS_mqd_t Requester(const OS_mq_msg* m, bool* layout) {
  *layout = m->source == MQ_LO;
  if (m->source == MQ_PS) return gIom.loaderQueue;
  if (m->source == MQ_LO) return gIom.layoutQueue;
  const int index = iom_mapMessage(m);
  if (m->source == MQ_IOM && (index == IOM_H_SINK_GET || index == IOM_H_OWN_16 || index == IOM_H_OWN_17)) {
    return gIom.loaderQueue;
  }
  return kNoQueue;
}

int iom_sendError(const OS_mq_msg* req, int id) {
  if (id < IOM_ERR_STATUS_LAST || id > IOM_ERR_REFUSED) return 0;
  bool layout = false;
  OS_mqd_t to = Requester(req, &layout);
  if (to < 0) return 0;
  OS_mq_msg* m = iom_newMessage(req);
  char* page = static_cast<char*>(E_malloc(nullptr, strlen(IOM_ERROR_PAGE) + 1));
  if (!m || !page) {
    if (m) E_free(nullptr, m);
    if (page) E_free(nullptr, page);
    return IOM_ERR_NO_MEMORY;
  }
  strcpy(page, IOM_ERROR_PAGE);
  m->code = layout ? IOM_LO_ERROR : IOM_ANS_ERROR;
  m->arg3 = iom_statusWord(id);
  m->length = int(strlen(IOM_ERROR_PAGE));
  m->payload = page;
  iom_send(m, to);
  gIom.answered = 1;
  return 0;
}

void iom_sendDone(const OS_mq_msg* req) {
  bool layout = false;
  OS_mqd_t to = Requester(req, &layout);
  if (to < 0 || (req->source == MQ_IOM && iom_mapMessage(req) != IOM_H_SINK_GET)) return;
  OS_mq_msg* m = iom_newMessage(req);
  if (!m) return;
  m->code = layout ? IOM_LO_DONE : IOM_ANS_DONE;
  m->arg3 = 0;
  iom_send(m, to);
}

void iom_sendProgress(const OS_mq_msg* req, int status, int received, int expected) {
  OS_mq_msg* m = iom_newMessage(req);
  auto* p = static_cast<iom_Progress*>(E_calloc(nullptr, sizeof(iom_Progress)));
  if (!m || !p) {
    if (m) E_free(nullptr, m);
    if (p) E_free(nullptr, p);
    return;
  }
  const iom_RequestRecord* r = RecordOf(req);
  *p = iom_Progress{received, expected, r ? r->word0 : 0, r ? r->word1 : 0};
  m->code = IOM_ANS_PROGRESS;
  m->arg3 = status;
  m->length = int(sizeof(iom_Progress));
  m->payload = p;
  iom_send(m, gIom.loaderQueue);
}

int DataCode(const OS_mq_msg* req) {
  if (req->source == MQ_PS)
    return req->code == IOM_GET    ? IOM_ANS_DATA_GET
           : req->code == IOM_POST ? IOM_ANS_DATA_POST
           : req->code == IOM_HEAD ? IOM_ANS_DATA_HEAD
                                   : 0;
  if (req->source == MQ_LO)
    return req->code == IOM_LO_GET ? IOM_LO_DATA_GET : req->code == IOM_LO_HEAD ? IOM_LO_DATA_HEAD : 0;
  return 0;
}

// Up to count bytes from the stream's read position as one data message.
void iom_sendData(const OS_mq_msg* req, int status, buf_Stream* data, int count) {
  const int code = DataCode(req);
  if (count <= 0 || !code) return;
  OS_mq_msg* m = iom_newMessage(req);
  void* bytes = E_malloc(nullptr, size_t(count));
  if (!m || !bytes) {
    if (m) E_free(nullptr, m);
    if (bytes) E_free(nullptr, bytes);
    return;
  }
  m->code = code;
  m->arg3 = status;
  m->length = buf_read(data, bytes, count);
  m->payload = bytes;
  iom_send(m, req->source == MQ_LO ? gIom.layoutQueue : gIom.loaderQueue);
}

// A counted text in one block.
void* CountedText(const char* text) {
  const int n = int(strlen(text));
  auto* t = static_cast<iom_CountedText*>(E_malloc(nullptr, sizeof(iom_CountedText) + size_t(n)));
  if (!t) return nullptr;
  t->length = n;
  t->text = reinterpret_cast<char*>(t + 1);
  memcpy(t->text, text, size_t(n));
  return t;
}

int SendRedirectTo(const OS_mq_msg* req, OS_mqd_t to, int code, int word4, const char* url) {
  OS_mq_msg* m = iom_newMessage(req);
  void* text = CountedText(url);
  if (!m || !text) {
    if (m) E_free(nullptr, m);
    if (text) E_free(nullptr, text);
    return IOM_ERR_NO_MEMORY;
  }
  m->code = code;
  m->arg3 = word4;
  m->length = int(sizeof(iom_CountedText) + strlen(url));
  m->payload = text;
  iom_send(m, to);
  return 0;
}

int iom_sendRedirect(const OS_mq_msg* req, int status, const char* newUrl, const char* oldUrl) {
  if (req->source == MQ_PS || IsSink(req)) {
    int e = SendRedirectTo(req, gIom.loaderQueue, IOM_ANS_REDIRECT, status, newUrl);
    if (e == 0 && req->source == MQ_PS) e = SendRedirectTo(req, gIom.layoutQueue, IOM_LO_REDIRECT, -1, oldUrl);
    return e;
  }
  if (req->source == MQ_LO) return SendRedirectTo(req, gIom.layoutQueue, IOM_LO_REDIRECT, status, newUrl);
  return IOM_ERR_BAD_REQUEST;
}

// ---- the slot

void PostStep(bool direct) {
  OS_mq_msg* m = iom_newMessage(nullptr);
  if (!m) return;
  m->code = IOM_H_SLOT_STEP;
  m->payload = &gIom.slot;
  iom_send(m, direct ? kDirect : gIom.ownQueue);
}

bool Matches(const OS_mq_msg* req, const OS_mq_msg* cancel, int source) {
  return req->source == source &&
         (cancel->arg3 == IOM_CANCEL_SOURCE || (cancel->arg3 == IOM_CANCEL_SESSION && req->arg1 == cancel->arg1));
}

bool iom_isCancelled(const OS_mq_msg* req) {
  for (lst_Node* n = lst_next(&gIom.cancelList, nullptr); n; n = lst_next(&gIom.cancelList, n)) {
    const OS_mq_msg* c = reinterpret_cast<iom_Node*>(n)->msg;
    if (Matches(req, c, c->source) || (c->source == MQ_PS && Matches(req, c, MQ_IOM))) return true;
  }
  return false;
}

bool SlotBusy() { return gIom.slot.state >= IOM_SLOT_PREPARE && gIom.slot.state <= IOM_SLOT_STORE; }

void DropCopy(iom_Response* r) {
  if (r->data) r->data = buf_free(r->data);
  *r = iom_Response{};
  r->expires = r->lastModified = -1;
}

// A request message to the slot or the pending list: 0, or the error id (the caller answers).
int iom_startRequest(OS_mq_msg* req) {
  if (req->source == MQ_PS || req->source == MQ_LO) {
    // A request in the slot is still out until its end has been answered: once it has (the store
    // step), the requester may already send its next request, e.g. the resend with credentials after a
    // 401, which then waits for the slot instead of being refused as a second request.
    const bool stillOut = SlotBusy() && gIom.slot.state != IOM_SLOT_STORE;
    if (stillOut && gIom.slot.request->source == req->source && gIom.slot.request->arg1 == req->arg1)
      return IOM_ERR_BAD_REQUEST;
    for (lst_Node* n = lst_next(&gIom.pending, nullptr); n; n = lst_next(&gIom.pending, n)) {
      const OS_mq_msg* p = reinterpret_cast<iom_Node*>(n)->msg;
      if (p->source == req->source && p->arg1 == req->arg1) return IOM_ERR_BAD_REQUEST;
    }
  }
  if (gIom.slot.state == IOM_SLOT_FREE) {
    if (iom_isCancelled(req)) return IOM_ERR_CANCELLED;
    iom_Slot& s = gIom.slot;
    s.request = req;
    s.state = IOM_SLOT_PREPARE;
    s.redirects = 0;
    s.taken = NowMs();
    s.limit = gRequestLimitMs.load();
    DropCopy(&s.response);
    PostStep(false);
    return 0;
  }
  auto* node = static_cast<iom_Node*>(E_calloc(nullptr, sizeof(iom_Node)));
  if (!node) return IOM_ERR_NO_MEMORY;
  node->msg = req;
  lst_append(&gIom.pending, &node->link);
  return 0;
}

bool IsPageRequest(const OS_mq_msg* req) {
  return req->source == MQ_PS && (req->code == IOM_GET || req->code == IOM_POST);
}

bool IsGetOrPost(const iom_Slot& s) {
  return !IsSink(s.request) && (strcmp(s.method, "GET") == 0 || strcmp(s.method, "POST") == 0);
}

// Answers a whole response held in `r` (from the cache or a file) with status 200.
void DeliverWhole(OS_mq_msg* req, iom_Response* r) {
  if (r->plainText && IsPageRequest(req)) req->arg2 = 0;
  buf_seek(r->data, 0);
  if (req->arg2 == 1) {
    iom_sendData(req, 200, r->data, r->headerLength);
    iom_sendData(req, 200, r->data, r->bodyLength);
  } else {
    iom_sendData(req, 200, r->data, r->headerLength + r->bodyLength);
  }
  iom_sendProgress(req, 200, r->bodyLength, r->bodyLength);
  iom_sendDone(req);
}

// Passes bytes to a sink's callback: 0, or -303 when it fails or takes nothing.
int iom_sinkWrite(iom_Sink* sink, const uint8_t* data, int n) {
  while (n > 0) {
    const int piece = n < 2048 ? n : 2048;
    const int took = sink->callback(data, piece);
    if (took <= 0 || took > piece) return IOM_ERR_SINK;
    data += took;
    n -= took;
  }
  return 0;
}

iom_Sink* SinkOf(OS_mq_msg* req) {
  return IsSink(req) ? &static_cast<iom_SinkRequest*>(static_cast<void*>(req->payload))->sink : nullptr;
}

// The body of a cached copy to a sink's callback.
int SinkFromCopy(OS_mq_msg* req, iom_Response* r) {
  iom_Sink* sink = SinkOf(req);
  buf_seek(r->data, r->headerLength);
  uint8_t block[2048];
  for (int left = r->bodyLength; left > 0;) {
    const int n = buf_read(r->data, block, left < 2048 ? left : 2048);
    if (n <= 0) break;
    if (iom_sinkWrite(sink, block, n) != 0) return IOM_ERR_SINK;
    left -= n;
  }
  iom_sendDone(req);
  return 0;
}

void Fail(int id) {
  iom_sendError(gIom.slot.request, id);
  gIom.slot.state = IOM_SLOT_FINISH;
}

void AbortTransport() {
  if (gIom.slot.transport) http_abort(gIom.slot.transport, 0);
}

void iom_slotPrepare() {
  iom_Slot& s = gIom.slot;
  OS_mq_msg* req = s.request;
  const int index = iom_mapMessage(req);
  s.method = index == IOM_H_GET || index == IOM_H_SINK_GET ? "GET"
             : index == IOM_H_POST                         ? "POST"
             : index == IOM_H_HEAD                         ? "HEAD"
                                                           : nullptr;
  if (!s.method) return Fail(IOM_ERR_BAD_REQUEST);
  if (index == IOM_H_SINK_GET) req->arg3 = IOM_USE_ANY;
  if (s.redirects == 0) {
    const iom_RequestRecord* r = RecordOf(req);
    int n = 0;
    while (n < r->urlLength && r->url[n] != '#') n++;
    if (s.url) E_free(nullptr, s.url);
    s.url = url_escape(reinterpret_cast<const uint8_t*>(r->url), n);
    if (!s.url) return Fail(IOM_ERR_NO_MEMORY);
  }
  const bool post = strcmp(s.method, "POST") == 0;
  const bool head = strcmp(s.method, "HEAD") == 0;
  int network = 1;
  if (core_config) config_getInt(core_config, CONFIG_KEY_1004, &network);
  if (network == 0) {
    // answers from the cache only
    if (!post) cache_lookup(s.url, &s.response, CACHE_MODE_ANY);
    if (!s.response.data || IsSink(req)) return Fail(IOM_ERR_NOT_CACHED);
    buf_seek(s.response.data, 0);
    if (head) {
      iom_sendData(req, 200, s.response.data, s.response.headerLength);
      iom_sendDone(req);
    } else {
      DeliverWhole(req, &s.response);
    }
    s.state = IOM_SLOT_FINISH;
    return;
  }
  // a POST is never answered from the cache
  if (!post && (req->arg3 == IOM_USE_FRESH || req->arg3 == IOM_USE_ANY))
    cache_lookup(s.url, &s.response, req->arg3 == IOM_USE_ANY ? CACHE_MODE_ANY : CACHE_MODE_FRESH);
  if (IsSink(req)) DropCopy(&s.response);
  if (index == IOM_H_OWN_17) return Fail(IOM_ERR_INTERNAL);
  if (s.response.data) {
    if (head) {
      buf_seek(s.response.data, 0);
      iom_sendData(req, 200, s.response.data, s.response.headerLength);
      iom_sendDone(req);
      s.state = IOM_SLOT_FINISH;
      return;
    }
    if (req->arg3 == IOM_USE_ANY || (s.response.expires != 0 && s.response.expires != -1)) {
      DeliverWhole(req, &s.response);
      s.state = IOM_SLOT_FINISH;
      return;
    }
    // only a real date (neither -1, none, nor 0, a text that is no date) can make the request
    // conditional: the request headers carry If-Modified-Since for a real date alone
    if (s.response.lastModified <= 0) DropCopy(&s.response);
  }
  s.state = IOM_SLOT_SEND;
}

// The caller's header lines without "Authorization" (the name as the request header builder reads it:
// after blanks, up to ':', a blank, a tab or the end of the line).
std::string WithoutAuthorization(const std::string& lines) {
  std::string kept;
  for (size_t pos = 0; pos < lines.size();) {
    size_t end = lines.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = lines.size();
    const size_t name = lines.find_first_not_of(" \t", pos);
    const bool credentials = name < end && strncasecmp(lines.c_str() + name, "Authorization", 13) == 0 &&
                             (name + 13 == end || strchr(": \t", lines[name + 13]));
    if (!credentials && end > pos) {
      if (!kept.empty()) kept += "\r\n";
      kept.append(lines, pos, end - pos);
    }
    pos = lines.find_first_not_of("\r\n", end);
    if (pos == std::string::npos) break;
  }
  return kept;
}

void iom_slotSend() {
  iom_Slot& s = gIom.slot;
  OS_mq_msg* req = s.request;
  if (!s.transport) {
    int http11 = 1;
    if (core_config) config_getBool(core_config, USE_HTTP1_1, &http11);
    s.transport = http_create(http11 ? HTTP_VERSION_11 : HTTP_VERSION_10);
    if (!s.transport) return Fail(IOM_ERR_NO_MEMORY);
    http_set_options(s.transport, kTransportOptions);
  } else {
    http_clear_error(s.transport);
  }
  const iom_RequestRecord* r = RecordOf(req);
  char* lines = nullptr;
  int linesLength = 0;
  if (r->header && r->headerLength > 0) {
    // credentials go only to the scheme, host and port they were given for: a redirect followed to
    // another server leaves the caller's Authorization lines out
    std::string text(r->header, size_t(r->headerLength));
    if (s.redirects > 0 && !iom_sameOrigin(s.url, std::string(r->url, size_t(r->urlLength)).c_str()))
      text = WithoutAuthorization(text);
    lines = static_cast<char*>(E_malloc(nullptr, text.size() + 3));
    if (!lines) return Fail(IOM_ERR_NO_MEMORY);
    memcpy(lines, text.data(), text.size());
    memcpy(lines + text.size(), "\r\n", 3);
    linesLength = int(text.size()) + 2;
  }
  const int e = iom_buildRequestHeaders(s.transport, s.url, s.response.data ? &s.response : nullptr, lines, linesLength,
                                        r->requestTag);
  if (lines) E_free(nullptr, lines);
  if (e != 0) return Fail(IOM_ERR_NO_MEMORY);
  const bool post = strcmp(s.method, "POST") == 0;
  const int sent = http_send(s.transport, s.method, s.url, post ? r->body : nullptr, post ? r->bodyLength : 0);
  if (sent != 0) return Fail(iom_mapTransportError(sent));
  s.state = IOM_SLOT_AWAIT_HEADERS;
}

void iom_storeCookies() {
  iom_Slot& s = gIom.slot;
  for (int i = 0;; i++) {
    const char* v = http_getSetCookie(s.transport, i);
    if (!v) break;
    ck_setFromHeader(s.url, v, 0);
  }
}

void iom_followRedirect(const char* location) {
  iom_Slot& s = gIom.slot;
  OS_mq_msg* req = s.request;
  char* next = url_resolve(s.url, location);
  if (!next) return Fail(IOM_ERR_NO_MEMORY);
  iom_dropUserInfo(next);  // user information in a Location goes no further: credentials come from the requester
  iom_sendRedirect(req, s.status, next, s.url);
  AbortTransport();
  if (IsPageRequest(req)) {
    E_free(nullptr, next);
    s.state = IOM_SLOT_FINISH;  // the page loader asks again for the new URL
    return;
  }
  if (s.redirects >= kMaxRedirects) {
    E_free(nullptr, next);
    return Fail(IOM_ERR_BAD_REQUEST);
  }
  s.redirects++;
  E_free(nullptr, s.url);
  s.url = next;
  DropCopy(&s.response);
  s.state = IOM_SLOT_PREPARE;
}

// Whether the request has run past its whole-request limit; then it is ended like a transport time-out
// (-300): the transport's time-outs measure only silence, and a server that sends a byte now and then
// would otherwise hold the one slot for ever.
bool OutOfTime() {
  iom_Slot& s = gIom.slot;
  if (NowMs() - s.taken < s.limit) return false;
  AbortTransport();
  Fail(IOM_ERR_REFUSED);
  return true;
}

void iom_slotAwaitHeaders() {
  iom_Slot& s = gIom.slot;
  OS_mq_msg* req = s.request;
  if (OutOfTime()) return;
  const int st = http_state(s.transport);
  if (st == HTTP_PHASE_UNDER_WAY) return;
  if (st < 0) {
    AbortTransport();
    return Fail(iom_mapTransportError(st));
  }
  if (st != HTTP_PHASE_HEADERS && st != HTTP_PHASE_FINISHED) {
    AbortTransport();
    return Fail(iom_statusError(st));
  }
  s.status = http_getstatuscode(s.transport, nullptr);
  if (s.status < 200) {
    AbortTransport();
    return Fail(iom_statusError(s.status));
  }
  const char* location = http_getLocation(s.transport);
  if (s.status >= 300 && s.status <= 399 && location) {
    if (iom_isCancelled(req)) return;  // the cancel step ends it
    iom_storeCookies();
    return iom_followRedirect(location);
  }
  const bool head = strcmp(s.method, "HEAD") == 0;
  if (s.status == 304 && s.response.data) {
    AbortTransport();
    if (IsSink(req)) {
      if (SinkFromCopy(req, &s.response) != 0) return Fail(IOM_ERR_SINK);
    } else if (head) {
      buf_seek(s.response.data, 0);
      iom_sendData(req, 200, s.response.data, s.response.headerLength);
      iom_sendDone(req);
    } else {
      DeliverWhole(req, &s.response);
    }
    s.state = IOM_SLOT_FINISH;
    return;
  }
  if (s.status == 400 || (s.status >= 402 && s.status <= 416)) {
    AbortTransport();  // the error page is not read: the connection must not wait for it
    return Fail(iom_statusError(s.status));
  }
  DropCopy(&s.response);
  if (iom_beginResponse(s.transport, &s.response) != 0) return Fail(IOM_ERR_NO_MEMORY);
  if (head) {
    AbortTransport();
    buf_seek(s.response.data, 0);
    iom_sendData(req, s.status, s.response.data, s.response.headerLength);
    iom_sendDone(req);
    s.state = IOM_SLOT_FINISH;
    return;
  }
  if (s.response.plainText && IsPageRequest(req)) req->arg2 = 0;
  iom_sendProgress(req, s.status, 0, s.response.bodyLength);
  buf_seek(s.response.data, 0);
  if (IsGetOrPost(s) && req->arg2 == 1) iom_sendData(req, s.status, s.response.data, s.response.headerLength);
  if (iom_Sink* sink = SinkOf(req)) sink->delivered = 0;
  s.lastDelivery = NowMs();
  s.state = IOM_SLOT_RECEIVE;
}

// Sends what arrived and was not sent yet, when enough came or enough time passed.
void Deliver(bool force) {
  iom_Slot& s = gIom.slot;
  buf_Stream* d = s.response.data;
  const int unsent = buf_getSize(d) - buf_tell(d);
  const unsigned now = NowMs();
  if (unsent > 0 && (force || unsent > kDeliverBytes || now - s.lastDelivery >= kDeliverMs)) {
    iom_sendData(s.request, s.status, d, unsent);
    s.lastDelivery = now;
    iom_sendProgress(s.request, s.status, buf_getSize(d) - s.response.headerLength, s.response.bodyLength);
  }
}

// Receives up to 2048 bytes; answers whether the next step goes straight to the own queue.
bool iom_slotReceive() {
  iom_Slot& s = gIom.slot;
  OS_mq_msg* req = s.request;
  if (OutOfTime()) return false;
  uint8_t block[HTTP_READ_SIZE];
  const int n = http_read(s.transport, block, sizeof block);
  const bool delivering = IsGetOrPost(s) && req->arg2 == 1;
  if (n > 0) {
    if (iom_Sink* sink = SinkOf(req)) {
      if (iom_sinkWrite(sink, block, n) != 0) {
        AbortTransport();
        Fail(IOM_ERR_SINK);
        return false;
      }
      sink->delivered += n;
      iom_sendProgress(req, s.status, sink->delivered, s.response.bodyLength);
    } else if (buf_write(s.response.data, block, n) != n) {
      AbortTransport();
      Fail(IOM_ERR_NO_MEMORY);
      return false;
    }
    if (delivering) Deliver(false);
    return n == HTTP_READ_SIZE;
  }
  if (n == 0) {
    if (delivering) Deliver(false);
    return false;
  }
  if (n == HTTP_END) {
    if (IsSink(req)) {
      iom_sendDone(req);
      s.state = IOM_SLOT_FINISH;
      return false;
    }
    s.response.bodyLength = buf_getSize(s.response.data) - s.response.headerLength;
    buf_Stream* d = s.response.data;
    if (!delivering) buf_seek(d, 0);
    iom_sendData(req, s.status, d, buf_getSize(d) - buf_tell(d));  // the unsent rest, or the whole response
    iom_sendProgress(req, s.status, s.response.bodyLength, s.response.bodyLength);
    iom_sendDone(req);
    s.state = IOM_SLOT_STORE;
    return false;
  }
  AbortTransport();
  Fail(iom_mapTransportError(n));
  return false;
}

void iom_slotStore() {
  iom_Slot& s = gIom.slot;
  // a POST's answer is never kept for reuse, nor a 401: once the user gives credentials the page itself
  // must come, not the refusal
  if (strcmp(s.method, "POST") != 0 && s.status != kUnauthorized) cache_store(s.url, &s.response);
  iom_storeCookies();
  s.state = IOM_SLOT_FINISH;
}

void iom_slotFinish() {
  iom_Slot& s = gIom.slot;
  if (s.url) E_free(nullptr, s.url);
  s.url = nullptr;
  s.request = iom_freeMessage(s.request);
  DropCopy(&s.response);
  s.state = IOM_SLOT_FREE;
  s.status = 0;
  s.redirects = 0;
  // the oldest pending request that is accepted: one refused on the way (cancelled meanwhile) is
  // answered and the next one tried, so that a refusal never leaves the slot idle while requests wait
  while (lst_Node* n = lst_popHead(&gIom.pending)) {
    OS_mq_msg* next = reinterpret_cast<iom_Node*>(n)->msg;
    E_free(nullptr, n);
    const int e = iom_startRequest(next);
    if (e == 0) return;
    iom_sendError(next, e);
    iom_freeMessage(next);
  }
  if (s.transport) http_delete(s.transport);  // closes a kept-alive connection
  s.transport = 0;
}

void OnSlotStep(OS_mq_msg* m) {
  iom_Slot& s = gIom.slot;
  FreeStep(m);
  bool direct = false;
  switch (s.state) {
    case IOM_SLOT_FREE: return;  // dropped
    case IOM_SLOT_PREPARE: iom_slotPrepare(); break;
    case IOM_SLOT_SEND: iom_slotSend(); break;
    case IOM_SLOT_AWAIT_HEADERS: iom_slotAwaitHeaders(); break;
    case IOM_SLOT_RECEIVE: direct = iom_slotReceive(); break;
    case IOM_SLOT_STORE: iom_slotStore(); break;
    default: iom_slotFinish(); return;
  }
  PostStep(direct);
}

// ---- "file:"

void iom_loadFile(OS_mq_msg* req, const char* url, int index) {
  char* path = url_getFilePath(url);
  int size = 0;
  char* bytes = path ? file_readAll(path, &size) : nullptr;
  if (path) E_free(nullptr, path);
  if (!bytes) {
    iom_sendError(req, IOM_ERR_FILE);
    return;
  }
  if (index == IOM_H_OWN_16 || index == IOM_H_OWN_17) {
    E_free(nullptr, bytes);
    iom_sendError(req, IOM_ERR_REFUSED);
    return;
  }
  iom_Response r{};
  r.data = buf_create(kFileHeaderLength + size);
  if (!r.data || buf_write(r.data, kFileHeader, kFileHeaderLength) != kFileHeaderLength ||
      (size > 0 && buf_write(r.data, bytes, size) != size)) {
    E_free(nullptr, bytes);
    if (r.data) buf_free(r.data);
    iom_sendError(req, IOM_ERR_NO_MEMORY);
    return;
  }
  r.headerLength = kFileHeaderLength;
  r.bodyLength = size;
  r.plainText = mime_getTypeByExtension(url) == MIME_TEXT_PLAIN;
  if (iom_Sink* sink = SinkOf(req)) {
    int at = 0;
    while (at < size) {
      const int piece = size - at < 2048 ? size - at : 2048;
      if (iom_sinkWrite(sink, reinterpret_cast<uint8_t*>(bytes) + at, piece) != 0) {
        iom_sendError(req, IOM_ERR_SINK);
        break;
      }
      at += piece;
      iom_sendProgress(req, 200, at, size);
    }
    if (at == size) iom_sendDone(req);
  } else if (index == IOM_H_HEAD) {
    buf_seek(r.data, 0);
    iom_sendData(req, 200, r.data, kFileHeaderLength);
    iom_sendDone(req);
  } else {
    iom_sendProgress(req, 200, 0, size);
    if (r.plainText && IsPageRequest(req)) req->arg2 = 0;
    buf_seek(r.data, 0);
    if (req->arg2 == 1) {
      iom_sendData(req, 200, r.data, kFileHeaderLength);
      iom_sendData(req, 200, r.data, size);
    } else {
      iom_sendData(req, 200, r.data, kFileHeaderLength + size);
    }
    iom_sendProgress(req, 200, size, size);
    iom_sendDone(req);
  }
  E_free(nullptr, bytes);
  buf_free(r.data);
}

// ---- handlers

void iom_onLoad(OS_mq_msg* m) {
  const int index = iom_mapMessage(m);
  const iom_RequestRecord* r = RecordOf(m);
  int e = 0;
  char* url = nullptr;
  if (!r || !r->url || r->urlLength <= 0) {
    e = IOM_ERR_BAD_REQUEST;
  } else if (!(url = static_cast<char*>(E_malloc(nullptr, size_t(r->urlLength) + 1)))) {
    e = IOM_ERR_NO_MEMORY;
  } else {
    memcpy(url, r->url, size_t(r->urlLength));
    url[r->urlLength] = 0;
    if (m->arg3 == IOM_USE_REFUSED) {
      e = IOM_ERR_REFUSED;
    } else if (strncasecmp(url, "http:", 5) == 0 || strncasecmp(url, "https:", 6) == 0) {
      e = iom_startRequest(m);
      if (e == 0) m = nullptr;  // the slot's or the pending list's now
    } else if (strncasecmp(url, "file:", 5) == 0) {
      iom_loadFile(m, url, index);
    } else {
      e = IOM_ERR_BAD_REQUEST;
    }
  }
  if (url) E_free(nullptr, url);
  if (!m) return;
  if (e) iom_sendError(m, e);
  iom_freeMessage(m);
}

// A HEAD request takes the same entry as the loads; the method is chosen by its index.
void iom_onHead(OS_mq_msg* m) { iom_onLoad(m); }

void OnStart(OS_mq_msg* m, bool* ok) {
  *ok = false;
  const OS_mq_attr attr = OS_MQ_DEFAULT_ATTR;
  gIom.loaderQueue = OS_mq_open("/tmp/mq_ps", OS_O_CREAT | OS_O_RDWR, 0644, &attr);
  gIom.layoutQueue = OS_mq_open("/tmp/mq_lo", OS_O_CREAT | OS_O_RDWR, 0644, &attr);
  lst_init(&gIom.pending);
  lst_init(&gIom.cancelList);
  if (gIom.loaderQueue >= 0 && gIom.layoutQueue >= 0 && http_init() == 0 && cache_init() == 0) {
    ck_init();
    OS_mq_msg* a = iom_newMessage(m);
    if (a) {
      a->code = IOM_ANS_STARTED;
      iom_send(a, gIom.loaderQueue);
      *ok = true;
    }
  }
  iom_freeMessage(m);
}

void iom_abortRequests(int source, const OS_mq_msg* cancel) {
  for (lst_Node* n = lst_next(&gIom.pending, nullptr); n;) {
    lst_Node* following = lst_next(&gIom.pending, n);
    OS_mq_msg* p = reinterpret_cast<iom_Node*>(n)->msg;
    if (!cancel || Matches(p, cancel, source)) {
      lst_remove(&gIom.pending, n);
      E_free(nullptr, n);
      iom_sendError(p, IOM_ERR_CANCELLED);
      iom_freeMessage(p);
    }
    n = following;
  }
  iom_Slot& s = gIom.slot;
  if (SlotBusy() && (!cancel || Matches(s.request, cancel, source))) {
    if (s.state == IOM_SLOT_AWAIT_HEADERS || s.state == IOM_SLOT_RECEIVE) AbortTransport();
    iom_sendError(s.request, IOM_ERR_CANCELLED);
    s.state = IOM_SLOT_FINISH;
  }
}

void OnCancel(OS_mq_msg* m) {
  auto* node = static_cast<iom_Node*>(E_calloc(nullptr, sizeof(iom_Node)));
  OS_mq_msg* step = iom_newMessage(nullptr);
  if (!node || !step) {
    if (node) E_free(nullptr, node);
    if (step) E_free(nullptr, step);
    iom_sendError(m, IOM_ERR_NO_MEMORY);
    iom_freeMessage(m);
    return;
  }
  node->msg = m;
  lst_append(&gIom.cancelList, &node->link);
  step->code = IOM_H_CANCEL_STEP;
  step->payload = node;
  iom_send(step, gIom.ownQueue);
}

void OnCancelStep(OS_mq_msg* step) {
  auto* node = static_cast<iom_Node*>(static_cast<void*>(step->payload));
  FreeStep(step);
  bool listed = false;
  for (lst_Node* n = lst_next(&gIom.cancelList, nullptr); n; n = lst_next(&gIom.cancelList, n))
    listed = listed || n == &node->link;
  if (!node || !listed) return;
  lst_remove(&gIom.cancelList, &node->link);
  OS_mq_msg* cancel = node->msg;
  E_free(nullptr, node);
  gIom.answered = 0;
  iom_abortRequests(cancel->source, cancel);
  if (cancel->source == MQ_PS) iom_abortRequests(MQ_IOM, cancel);
  if (!gIom.answered) iom_sendError(cancel, IOM_ERR_CANCELLED);
  iom_freeMessage(cancel);
}

void iom_onFetchToSink(OS_mq_msg* m) {
  const auto* f = static_cast<const iom_FetchRecord*>(static_cast<void*>(m->payload));
  if (!f || !f->url || f->urlLength <= 0 || !f->callback) {
    iom_sendError(m, IOM_ERR_BAD_REQUEST);
    iom_freeMessage(m);
    return;
  }
  const int header = f->header && f->headerLength > 0 ? f->headerLength : 0;
  const size_t size = sizeof(iom_SinkRequest) + size_t(f->urlLength) + size_t(header);
  auto* q = static_cast<iom_SinkRequest*>(E_calloc(nullptr, size));
  OS_mq_msg* own = iom_newMessage(m);
  if (!q || !own) {
    if (q) E_free(nullptr, q);
    if (own) E_free(nullptr, own);
    iom_sendError(m, IOM_ERR_NO_MEMORY);
    iom_freeMessage(m);
    return;
  }
  char* texts = reinterpret_cast<char*>(q + 1);
  memcpy(texts, f->url, size_t(f->urlLength));
  if (header) memcpy(texts + f->urlLength, f->header, size_t(header));
  q->record =
      iom_RequestRecord{1, 1, 0, 0, f->urlLength, texts, header, header ? texts + f->urlLength : nullptr, 0, nullptr};
  q->sink = iom_Sink{f->hostWord, f->urlLength, texts, header, q->record.header, f->callback, 0};
  own->code = IOM_H_SINK_GET;
  own->length = int(size);
  own->payload = q;
  iom_freeMessage(m);
  iom_send(own, gIom.ownQueue);
}

void OnTerminate(OS_mq_msg* m) {
  iom_abortRequests(MQ_PS, nullptr);
  iom_abortRequests(MQ_LO, nullptr);
  iom_abortRequests(MQ_IOM, nullptr);
  if (SlotBusy() || gIom.slot.state == IOM_SLOT_FINISH) iom_slotFinish();
  iom_freeMessage(m);
  OS_mq_msg* step = iom_newMessage(nullptr);
  if (step) {
    step->code = IOM_H_TERMINATE_STEP;
    iom_send(step, gIom.ownQueue);
  }
}

void OnTerminateStep(OS_mq_msg* m) {
  iom_freeMessage(m);
  if (gIom.slot.transport) http_delete(gIom.slot.transport);
  gIom.slot.transport = 0;
  while (lst_Node* n = lst_popHead(&gIom.cancelList)) {
    iom_freeMessage(reinterpret_cast<iom_Node*>(n)->msg);
    E_free(nullptr, n);
  }
  cache_term();
  ck_term();
  http_term();
  auto* a = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  if (a) {
    a->source = MQ_IOM;
    a->code = IOM_ANS_ENDED;
    OS_mq_send(gIom.loaderQueue, a, OS_MQ_MSG_SIZE, 0);
    E_free(nullptr, a);
  }
  OS_mq_close(gIom.ownQueue);
  OS_mq_close(gIom.loaderQueue);
  OS_mq_close(gIom.layoutQueue);
  FreePaths();
  gIom.ended = true;
}

OS_mq_msg* iom_receive() {
  auto* m = static_cast<OS_mq_msg*>(E_malloc(nullptr, sizeof(OS_mq_msg)));
  if (!m) return nullptr;
  int priority = 0;
  if (OS_mq_receive(gIom.ownQueue, m, OS_MQ_MSG_SIZE, &priority) != OS_MQ_MSG_SIZE) {
    E_free(nullptr, m);
    return nullptr;
  }
  return m;
}

void OnRefused(OS_mq_msg* m) {
  iom_sendError(m, IOM_ERR_REFUSED);
  iom_freeMessage(m);
}

void OnTrimCache(OS_mq_msg* m) {
  cache_trim();
  iom_freeMessage(m);
}

void OnClearCookies(OS_mq_msg* m) {
  ck_clearAll();
  OS_mq_msg* a = iom_newMessage(m);
  if (a) {
    a->code = IOM_ANS_COOKIES_CLEARED;
    a->arg3 = 0;
    iom_send(a, gIom.loaderQueue);
  }
  iom_freeMessage(m);
}

constexpr struct {
  int index;
  void (*handler)(OS_mq_msg* m);
} iom_HandlerTable[] = {
    {IOM_H_TERMINATE, OnTerminate},
    {IOM_H_TERMINATE_STEP, OnTerminateStep},
    {IOM_H_GET, iom_onLoad},
    {IOM_H_POST, iom_onLoad},
    {IOM_H_HEAD, iom_onHead},
    {IOM_H_SINK_GET, iom_onLoad},
    {IOM_H_OWN_16, iom_onLoad},
    {IOM_H_OWN_17, iom_onLoad},
    {IOM_H_CANCEL, OnCancel},
    {IOM_H_CANCEL_STEP, OnCancelStep},
    {IOM_H_REFUSED_5, OnRefused},
    {IOM_H_REFUSED_8, OnRefused},
    {IOM_H_REFUSED_9, OnRefused},
    {IOM_H_REFUSED_12, OnRefused},
    {IOM_H_FETCH_TO_SINK, iom_onFetchToSink},
    {IOM_H_TRIM_CACHE, OnTrimCache},
    {IOM_H_CLEAR_COOKIES, OnClearCookies},
    {IOM_H_SLOT_STEP, OnSlotStep},
};

void Handle(OS_mq_msg* m) {
  const int index = iom_mapMessage(m);
  for (const auto& row : iom_HandlerTable) {
    if (row.index == index) return row.handler(m);
  }
  iom_freeMessage(m);  // the start request once started, or no handler
}

}  // namespace

int iom_sameOrigin(const char* a, const char* b) {
  Origin x, y;
  return a && b && OriginOf(a, &x) && OriginOf(b, &y) && strcasecmp(x.scheme.c_str(), y.scheme.c_str()) == 0 &&
         strcasecmp(x.host.c_str(), y.host.c_str()) == 0 && x.port == y.port;
}

void iom_dropUserInfo(char* url) {
  if (!url) return;
  char* authority = strstr(url, "//");
  if (!authority || authority != url + strcspn(url, "/?#")) return;
  authority += 2;
  const size_t length = strcspn(authority, "/?#");
  const char* at = static_cast<const char*>(memrchr(authority, '@', length));
  if (at) memmove(authority, at + 1, strlen(at + 1) + 1);
}

void iom_setRequestLimit(unsigned ms) { gRequestLimitMs = ms; }

const char* iom_storagePath(int which) { return which >= 0 && which < IOM_PATH_COUNT ? gIom.paths[which] : nullptr; }

int text_concat(char* buffer, int count, ...) {
  va_list texts;
  va_start(texts, count);
  int written = 0;
  for (int i = 0; i < count; i++) {
    const int length = va_arg(texts, int);
    const char* text = va_arg(texts, const char*);
    for (int j = 0; text && (length < 0 || j < length) && text[j]; j++) buffer[written++] = text[j];
  }
  va_end(texts);
  buffer[written] = '\0';
  return written;
}

void* iom_main(void*) {
  tm_setZone();
  gIom = iom_State{};
  gIom.slot.response.expires = gIom.slot.response.lastModified = -1;
  ComposePaths();
  gIom.ownQueue = OS_mq_open("/tmp/mq_iom", OS_O_RDWR, 0, nullptr);
  if (gIom.ownQueue < 0) {
    FreePaths();
    return nullptr;
  }
  while (!gIom.started) {
    OS_mq_msg* m = iom_receive();
    if (!m) {
      FreePaths();
      return nullptr;  // the queue is gone
    }
    if (iom_mapMessage(m) != IOM_H_START) {
      iom_freeMessage(m);
      continue;
    }
    bool ok = false;
    OnStart(m, &ok);
    gIom.started = ok;
  }
  while (!gIom.ended) {
    OS_mq_msg* m = iom_receive();
    if (!m) break;
    Handle(m);
  }
  FreePaths();  // freed already when the task ended by its terminate step
  return nullptr;
}
