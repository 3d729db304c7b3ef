// The HTTP transport (see HttpTransport.h): request objects by handle, their headers and credentials,
// the sender thread with its blocking library calls, resends, the response readers.
#include "browser/loader/net/HttpTransport.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/net/HttpDate.h"
#include "browser/loader/net/IoManager.h"
#include "platform/PlatformKernel.h"

namespace {

constexpr const char* kAccept = "text/html, image/png, image/gif, image/jpeg, */*;q=0.1";

// The sender thread's mailbox message: two words for the kernel, the kind and the record.
constexpr int kMbxSend = 1;  // send the request
constexpr int kMbxStop = 2;  // stop the thread
// Allocated by the posting side and freed by the sender thread once received. The two kernel words
// must stay first, since the kernel links queued messages through them.
struct http_MbxMessage {
  uint32_t kernel[2];
  int kind;  // kMbxSend or kMbxStop
  http_Request* record;
};

// Both are -1 while the transport is down. http_init and http_term take gThread as the mark of
// whether it runs.
SceUID gMailbox = -1;
SceUID gThread = -1;

// Live request objects, so that a stale or made-up handle is refused rather than followed.
std::mutex gLiveLock;
// With sixteen objects alive, the next http_create fails and returns 0.
constexpr int kMaxLive = 16;
http_Request* gLive[kMaxLive];

// The credentials offered by the authentication callback: one place for the whole browser, since
// only one request runs at a time.
struct AuthOffer {
  // user and password are borrowed from the request record, while body is a copy owned by this
  // structure. The copy is freed when the next request sets its options, or by http_term.
  const char* user;
  const char* password;
  uint8_t* body;
  int bodyLength;
};
AuthOffer gAuth;

// NULL gives NULL, and so does a failed allocation. Callers that must tell the two apart test the
// source first.
char* Dup(const char* text) {
  if (!text) return nullptr;
  const size_t n = strlen(text) + 1;
  char* p = static_cast<char*>(E_malloc(nullptr, n));
  if (p) memcpy(p, text, n);
  return p;
}

// Copies exactly n bytes and adds the terminator, so the source may be a slice out of a longer
// text.
char* DupN(const char* text, size_t n) {
  char* p = static_cast<char*>(E_malloc(nullptr, n + 1));
  if (!p) return nullptr;
  memcpy(p, text, n);
  p[n] = 0;
  return p;
}

// Takes the pointer by reference and clears it, so freeing the same field twice does nothing the
// second time.
void Free(char*& p) {
  if (p) E_free(nullptr, p);
  p = nullptr;
}

// The handle is the record's address shifted right by one: 0x08A01240 becomes 0x04500920. On a
// 32-bit platform this keeps it clear of the negative error codes. The bit shifted out is 0
// because allocations are aligned, so RecordOf can restore the address.
int HandleOf(http_Request* r) { return int(reinterpret_cast<uintptr_t>(r) >> 1); }

http_Request* RecordOf(int handle) {
  if (handle == 0) return nullptr;
  // The restored address is only compared with the table entries here; it is returned for use once
  // an equal entry is found.
  auto* r = reinterpret_cast<http_Request*>(uintptr_t(uint32_t(handle)) << 1);
  std::lock_guard<std::mutex> lk(gLiveLock);
  for (http_Request* live : gLive)
    if (live == r) return r;
  return nullptr;
}

bool AddLive(http_Request* r) {
  std::lock_guard<std::mutex> lk(gLiveLock);
  for (http_Request*& live : gLive)
    if (!live) {
      live = r;
      return true;
    }
  return false;
}

void RemoveLive(http_Request* r) {
  std::lock_guard<std::mutex> lk(gLiveLock);
  for (http_Request*& live : gLive)
    if (live == r) live = nullptr;
}

void Store(http_Request* r, int error) {
  // The first error stays, so a failure during clean-up does not hide its cause. http_clear_error
  // and the resend in http_state empty the field again.
  if (r->error == 0) r->error = error;
}

void FreeUri(http_Uri*& u) {
  if (!u) return;
  // The buffer holds the strings that the parsed URI points into, so both go together.
  if (u->buffer) E_free(nullptr, u->buffer);
  E_free(nullptr, u);
  u = nullptr;
}

// Frees the values that http_getresponseheader has handed out, so pointers a caller still holds
// end here. The cast from the node needs the link to be the record's first member.
void DropHeaderValues(http_Request* r) {
  while (lst_Node* n = lst_popHead(&r->headerValues)) {
    auto* v = reinterpret_cast<http_HeaderValue*>(n);
    Free(v->name);
    Free(v->value);
    E_free(nullptr, v);
  }
}

void ClearHeaders(lst_Node* list) {
  while (lst_Node* n = lst_popHead(list)) {
    auto* h = reinterpret_cast<http_Header*>(n);
    Free(h->name);
    Free(h->value);
    E_free(nullptr, h);
  }
}

// Adds without looking for the same name, so a name set twice is in the list twice, in the order
// of the calls. The texts are copied, and a NULL value is answered like a failed allocation.
int AppendHeader(lst_Node* list, const char* name, const char* value) {
  auto* h = static_cast<http_Header*>(E_calloc(nullptr, sizeof(http_Header)));
  if (!h) return HTTP_ERR_NO_MEMORY;
  h->name = Dup(name);
  h->value = Dup(value);
  if (!h->name || !h->value) {
    Free(h->name);
    Free(h->value);
    E_free(nullptr, h);
    return HTTP_ERR_NO_MEMORY;
  }
  lst_append(list, &h->link);
  return 0;
}

// Removes each entry of that name, with upper and lower case told apart. The following node is
// fetched before the current one is freed.
void RemoveHeaders(lst_Node* list, const char* name) {
  for (lst_Node* n = lst_next(list, nullptr); n;) {
    lst_Node* following = lst_next(list, n);
    auto* h = reinterpret_cast<http_Header*>(n);
    if (strcmp(h->name, name) == 0) {
      lst_remove(list, n);
      Free(h->name);
      Free(h->value);
      E_free(nullptr, h);
    }
    n = following;
  }
}

// The SSL failure's detail as the transport's error, or the platform code when it has none.
int http_ssl_error(http_Request* r) {
  int code = 0;
  uint32_t detail = 0;
  if (sceHttpsGetSslError(r->request, &code, &detail) == 0 && code == SCE_HTTPS_SSL_ERROR_CERT) {
    // The table's order is the priority: a certificate that is both invalid and expired is
    // reported as invalid.
    static const struct {
      uint32_t bit;
      int error;
    } map[] = {{SCE_HTTPS_DETAIL_INVALID, HTTP_ERR_SSL_INVALID},
               {SCE_HTTPS_DETAIL_NAME, HTTP_ERR_SSL_NAME},
               {SCE_HTTPS_DETAIL_EXPIRED, HTTP_ERR_SSL_EXPIRED},
               {SCE_HTTPS_DETAIL_NOT_YET_VALID, HTTP_ERR_SSL_NOT_YET_VALID},
               {SCE_HTTPS_DETAIL_UNKNOWN_CA, HTTP_ERR_SSL_UNKNOWN_CA}};
    for (auto& m : map)
      if (detail & m.bit) return m.error;
  }
  return SCE_HTTP_ERROR_SSL;
}

// The platform request is gone: the next request may start.
void http_reset_request(http_Request* r) {
  // Releases the lock that http_send took and left held. Callers delete the platform request
  // first, so that an http_send waiting on the lock does not start beside the old one.
  r->request = -1;
  OS_mutex_unlock(r->requestLock);
}

// Marks that the sender thread is done with the request, which lets http_abort past its wait. The
// semaphore holds at most 1, so a signal already there is not repeated. Callers hold stateLock;
// before the first send there is no semaphore and nothing happens.
void SignalClose(http_Request* r) {
  if (r->closeSema < 0) return;
  SceKernelSemaInfo info{};
  info.size = sizeof info;
  if (sceKernelReferSemaStatus(r->closeSema, &info) == 0 && info.currentCount == 0)
    sceKernelSignalSema(r->closeSema, 1);
}

// The sender's check before each blocking call: with an abort under way (someone waits on the close
// semaphore) it signals, finishes the request and answers true. Otherwise it sets the step.
bool AbortUnderWay(http_Request* r, int step) {
  // http_abort reads the step under the same lock, and from it decides whether a library call may
  // be blocking and needs sceHttpAbortRequest. The step must therefore be set before the call it
  // describes.
  OS_mutex_lock(r->stateLock);
  SceKernelSemaInfo info{};
  info.size = sizeof info;
  if (sceKernelReferSemaStatus(r->closeSema, &info) == 0 && info.numWaitThreads > 0) {
    if (info.currentCount == 0) sceKernelSignalSema(r->closeSema, 1);
    r->phase = HTTP_PHASE_FINISHED;
    OS_mutex_unlock(r->stateLock);
    return true;
  }
  r->step = step;
  OS_mutex_unlock(r->stateLock);
  return false;
}

// A send or read failed: aborted quietly, an SSL failure, or another failure with its error.
void Failed(http_Request* r, int code) {
  int err = 0;
  // An abort by http_abort can surface in two ways: as the library's own abort code, or as a
  // network error whose errno is EINTR. Neither stores an error or sets the failed step, so
  // http_state then reports a finished request, not a failure.
  const bool aborted =
      code == SCE_HTTP_ERROR_ABORTED ||
      (code == SCE_HTTP_ERROR_NETWORK && sceHttpGetNetworkErrno(r->request, &err) == 0 && err == EINTR);
  OS_mutex_lock(r->stateLock);
  if (!aborted) {
    Store(r, code == SCE_HTTP_ERROR_SSL ? http_ssl_error(r) : code);
    r->step = HTTP_STEP_FAILED;
  }
  // With the phase finished, http_state does not resend. Its resend needs a failed step while the
  // phase is still under way, which is what a failure to get the headers leaves behind.
  r->phase = HTTP_PHASE_FINISHED;
  SignalClose(r);
  OS_mutex_unlock(r->stateLock);
}

// Runs on the sender thread. The blocking send, header and read calls are made without stateLock,
// so that http_state, http_read and http_abort can work meanwhile; the lock is taken just to
// publish a result.
void http_msg_send_request(http_Request* r) {
  // 1. the request, its body in pieces
  int result = 0;
  if (r->body) {
    // A resend comes through here again with the same body, so reading starts from the beginning
    // each time.
    buf_seek(r->body, 0);
    uint8_t piece[HTTP_SEND_PIECE];
    int left = r->bodyLength;
    while (left > 0) {
      // Checked before each piece, so an abort takes effect between pieces too. A body of one and
      // a half pieces goes out in two calls, the second with the half that is left.
      if (AbortUnderWay(r, HTTP_STEP_SENDING)) return;
      const int n = buf_read(r->body, piece, left < HTTP_SEND_PIECE ? left : HTTP_SEND_PIECE);
      if (n <= 0) break;
      left -= n;
      result = sceHttpSendRequest(r->request, piece, unsigned(n));
      if (result != 0) break;
    }
  } else {
    if (AbortUnderWay(r, HTTP_STEP_SENDING)) return;
    result = sceHttpSendRequest(r->request, nullptr, 0);
  }
  if (result != 0) {
    Failed(r, result);
    return;
  }
  // 2. the headers, copied once
  int status = 0;
  sceHttpGetStatusCode(r->request, &status);
  char* text = nullptr;
  unsigned length = 0;
  result = sceHttpGetAllHeader(r->request, &text, &length);
  OS_mutex_lock(r->stateLock);
  if (result == 0) {
    // The copy lets the header readers go on working after the platform request is deleted at the
    // end of the body. If it fails, the length is 0 as well and the readers find no headers.
    Free(r->headerText);
    r->headerText = DupN(text, length);
    r->headerLength = r->headerText ? int(length) : 0;
    r->phase = HTTP_PHASE_HEADERS;
    r->step = HTTP_STEP_HEADERS;
  } else {
    // the phase stays 1: http_state sends the request again
    Store(r, result == SCE_HTTP_ERROR_SSL ? http_ssl_error(r) : result);
    r->step = HTTP_STEP_FAILED;
  }
  // The answer to a HEAD has no body to read, so the thread leaves the request here. The signal
  // lets a later http_abort pass its wait at once.
  const bool head = r->methodKind == SCE_HTTP_METHOD_HEAD;
  if (result != 0 || head) {
    SignalClose(r);
    OS_mutex_unlock(r->stateLock);
    return;  // a HEAD stays in phase 2 until it is aborted
  }
  OS_mutex_unlock(r->stateLock);
  // 3. the body
  uint8_t block[HTTP_READ_SIZE];
  for (;;) {
    if (AbortUnderWay(r, HTTP_STEP_READING)) return;
    const int n = sceHttpReadData(r->request, block, sizeof block);
    if (n < 0) {
      Failed(r, n);
      return;
    }
    if (n == 0) {
      // under the lock, so that http_state never asks a request that is gone
      OS_mutex_lock(r->stateLock);
      // stateLock stays held until the finished phase is set. A waiting http_send may get
      // requestLock as soon as it is released, but then stops at stateLock in http_prepare_url and
      // so sees the final phase.
      sceHttpDeleteRequest(r->request);
      http_reset_request(r);
      r->phase = HTTP_PHASE_FINISHED;
      r->step = HTTP_STEP_DONE;
      SignalClose(r);
      OS_mutex_unlock(r->stateLock);
      return;
    }
    OS_mutex_lock(r->stateLock);
    // Written under the lock because http_read takes bytes from the same buffer on the caller's
    // thread. A missing buffer counts as -1 written, and so ends the request like a short write.
    const int written = r->response ? buf_write(r->response, block, n) : -1;
    if (written != n) {
      // The platform request is left in place here; http_abort or http_delete removes it.
      Store(r, HTTP_ERR_NO_MEMORY);
      r->step = HTTP_STEP_FAILED;
      r->phase = HTTP_PHASE_FINISHED;
      SignalClose(r);
      OS_mutex_unlock(r->stateLock);
      return;
    }
    OS_mutex_unlock(r->stateLock);
    // hold back while the reader lags
    for (;;) {
      OS_mutex_lock(r->stateLock);
      // Bytes written but not yet read: a size of 9000 with the read position at 5000 leaves 4000.
      // Exactly HTTP_READ_AHEAD bytes still let the next block in, one more makes the thread wait.
      const int unread = r->response ? buf_getSize(r->response) - buf_tell(r->response) : 0;
      OS_mutex_unlock(r->stateLock);
      if (unread <= HTTP_READ_AHEAD) break;
      // This wait needs its own check: a caller that aborts has stopped reading, so the unread
      // count would not fall and the loop would not end.
      if (AbortUnderWay(r, HTTP_STEP_READING)) return;
      // Gives the processor to other ready threads of the same priority while waiting.
      sceKernelRotateThreadReadyQueue(0);
    }
  }
}

int http_sndreq_thread(SceSize, void*) {
  for (;;) {
    void* m = nullptr;
    // Waits without a time limit. An error from the mailbox ends the thread.
    if (sceKernelReceiveMbx(gMailbox, &m, nullptr) != 0) return 0;
    auto* msg = static_cast<http_MbxMessage*>(m);
    const int kind = msg->kind;
    http_Request* r = msg->record;
    // The fields are copied out and the message freed before the work starts, since one request
    // may occupy the thread for a whole download.
    E_free(nullptr, msg);
    if (kind == kMbxStop) return 0;
    if (kind == kMbxSend && r) http_msg_send_request(r);
  }
}

// On success the message belongs to the sender thread, which frees it; if the mailbox refuses it,
// it is freed here.
int Post(http_Request* r, int kind) {
  auto* msg = static_cast<http_MbxMessage*>(E_calloc(nullptr, sizeof(http_MbxMessage)));
  if (!msg) return HTTP_ERR_NO_MEMORY;
  msg->kind = kind;
  msg->record = r;
  if (sceKernelSendMbx(gMailbox, msg) != 0) {
    E_free(nullptr, msg);
    return HTTP_ERR_ARG;
  }
  return 0;
}

int ParseUri(const char* url, http_Uri** out) {
  *out = nullptr;
  // Two passes: the first call, without a buffer, only reports the size needed, and the second
  // fills a buffer of that size. On each failure the caller's pointer is left NULL.
  size_t need = 0;
  int e = sceHttpParseUri(nullptr, url, nullptr, &need, 0);
  if (e != 0) return e;
  auto* u = static_cast<http_Uri*>(E_calloc(nullptr, sizeof(http_Uri)));
  if (!u) return HTTP_ERR_NO_MEMORY;
  u->buffer = E_malloc(nullptr, need);
  if (!u->buffer) {
    FreeUri(u);
    return HTTP_ERR_NO_MEMORY;
  }
  e = sceHttpParseUri(&u->uri, url, u->buffer, nullptr, need);
  if (e != 0) {
    FreeUri(u);
    return e;
  }
  // Without a host there is nothing to connect to, so a text that parses but names none is
  // refused.
  if (!u->uri.hostName || !*u->uri.hostName) {
    FreeUri(u);
    return HTTP_ERR_ARG;
  }
  *out = u;
  return 0;
}

// Two missing texts are equal, but a missing one differs from an empty one.
bool SameText(const char* a, const char* b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

// Tells whether a connection can serve both addresses. Path and query are left out, so two pages
// of one server match; another port, scheme, user or password does not.
bool http_compare_uri(const http_Uri* a, const http_Uri* b) {
  return SameText(a->uri.scheme, b->uri.scheme) && SameText(a->uri.userName, b->uri.userName) &&
         SameText(a->uri.password, b->uri.password) && SameText(a->uri.hostName, b->uri.hostName) &&
         a->uri.port == b->uri.port;
}

int http_prepare_url(http_Request* r, const char* url) {
  OS_mutex_lock(r->stateLock);
  // The address of a finished request becomes previousUri, which Send compares to decide whether
  // to keep the connection. An idle object, new or aborted, has no earlier server to compare with,
  // so the field is emptied.
  if (r->phase == HTTP_PHASE_IDLE) {
    FreeUri(r->previousUri);
  } else if (r->phase == HTTP_PHASE_FINISHED && r->uri) {
    FreeUri(r->previousUri);
    r->previousUri = r->uri;
    r->uri = nullptr;
  }
  OS_mutex_unlock(r->stateLock);
  FreeUri(r->uri);
  int e = ParseUri(url, &r->uri);
  if (e != 0) return e;
  // Values and header text of the previous response end here, so pointers from the response
  // readers must not be used across an http_send.
  DropHeaderValues(r);
  if (r->response) buf_free(r->response);
  r->response = buf_create(2048);
  if (!r->response) return HTTP_ERR_NO_MEMORY;
  Free(r->method);
  Free(r->headerText);
  Free(r->proxyHost);
  r->headerLength = 0;
  r->proxyPort = 0;
  r->notify = nullptr;
  r->notifyArg = nullptr;
  return 0;
}

constexpr int kNoCredentials = -1;  // the library's answer: no user to give
int http_auth_cb(int, const char*, char* user, char* password, const uint8_t** body, size_t* bodyLength, int* save,
                 void*) {
  // Without a user, or with a text over 256 characters, the library is told there are no
  // credentials. The lengths are tested first because strcpy does not test them.
  if (!gAuth.user || strlen(gAuth.user) > 256 || (gAuth.password && strlen(gAuth.password) > 256)) {
    return kNoCredentials;
  }
  strcpy(user, gAuth.user);
  strcpy(password, gAuth.password ? gAuth.password : "");
  *body = gAuth.body;
  *bodyLength = size_t(gAuth.bodyLength);
  *save = 0;
  // offered once per request
  gAuth.user = nullptr;
  gAuth.password = nullptr;
  return 0;
}

int http_set_request_options(http_Request* r) {
  // The previous request's body copy was lent to the library by the callback, so it is kept until
  // this point and freed before a new offer is made.
  if (gAuth.body) E_free(nullptr, gAuth.body);
  gAuth = AuthOffer{};
  if (r->user) {
    gAuth.user = r->user;
    gAuth.password = r->password;
    // The authentication callback hands the body over together with the credentials, so a POST
    // gets its own copy. The request's buffer is rewound before and after, leaving it ready for
    // the sender thread.
    if (r->body && r->bodyLength > 0) {
      gAuth.body = static_cast<uint8_t*>(E_malloc(nullptr, size_t(r->bodyLength)));
      if (!gAuth.body) return HTTP_ERR_NO_MEMORY;
      buf_seek(r->body, 0);
      gAuth.bodyLength = buf_read(r->body, gAuth.body, r->bodyLength);
      buf_seek(r->body, 0);
    }
    int e = sceHttpSetAuthInfoCB(r->request, http_auth_cb, nullptr);
    if (e != 0) return e;
  } else {
    int e = sceHttpDisableAuth(r->connection);
    if (e != 0) return e;
  }
  if (!(r->options & HTTP_OPT_KEEP_CONTENT_LENGTH)) sceHttpDeleteHeader(r->request, "Content-Length");
  return 0;
}

// The steps of http_send after its lock is held; any error is the send's.
int Send(http_Request* r, const char* method, const char* url, const void* body, int length) {
  // Must come before the phase is set below: http_prepare_url reads the old phase to decide what
  // becomes of the previous address.
  int e = http_prepare_url(r, url);
  if (e != 0) return e;
  OS_mutex_lock(r->stateLock);
  // Each request starts with nothing reported and its full number of resends.
  r->phase = HTTP_PHASE_UNDER_WAY;
  r->step = HTTP_STEP_NONE;
  r->reported = HTTP_PHASE_IDLE;
  r->resends = 0;
  OS_mutex_unlock(r->stateLock);
  // The comparison is exact, so a method other than "POST" and "HEAD", "post" included, is sent as
  // GET.
  r->methodKind = strcmp(method, "POST") == 0   ? SCE_HTTP_METHOD_POST
                  : strcmp(method, "HEAD") == 0 ? SCE_HTTP_METHOD_HEAD
                                                : SCE_HTTP_METHOD_GET;
  Free(r->url);
  r->method = Dup(method);
  r->url = Dup(url);
  if (!r->method || !r->url) return HTTP_ERR_NO_MEMORY;
  if (r->body) r->body = buf_free(r->body);
  r->bodyLength = 0;
  // A body is taken for POST only. It is copied, so the caller may release its own once http_send
  // returns, and a resend can read it again.
  if (r->methodKind == SCE_HTTP_METHOD_POST && body && length > 0) {
    r->body = buf_create(256);
    if (!r->body || buf_write(r->body, body, length) != length) return HTTP_ERR_NO_MEMORY;
    r->bodyLength = length;
  }
  OS_mutex_lock(r->stateLock);
  // A fresh semaphore with count 0 for each request. A signal left from the previous one would let
  // http_abort pass its wait while the sender thread is still busy.
  if (r->closeSema >= 0) sceKernelDeleteSema(r->closeSema);
  r->closeSema = sceKernelCreateSema("pspBrowser-httpClose", 0, 0, 1, nullptr);
  OS_mutex_unlock(r->stateLock);
  if (r->closeSema < 0) return HTTP_ERR_SEMA;
  // the connection: kept when the previous request went to the same server
  if (r->connection >= 0 && !(r->previousUri && http_compare_uri(r->previousUri, r->uri))) {
    sceHttpDeleteConnection(r->connection);
    r->connection = -1;
  }
  // The connection steps are neither sending nor reading, so http_abort does not call
  // sceHttpAbortRequest during them.
  if (r->connection < 0) {
    OS_mutex_lock(r->stateLock);
    r->step = HTTP_STEP_CONNECTING;
    OS_mutex_unlock(r->stateLock);
    r->connection = sceHttpCreateConnectionWithURL(r->templateId, url, 1);
    if (r->connection < 0) {
      r->connection = -1;
      return HTTP_ERR_CONNECT;
    }
    OS_mutex_lock(r->stateLock);
    r->step = HTTP_STEP_CONNECTED;
    OS_mutex_unlock(r->stateLock);
  }
  if (r->notify) {
    if (!r->notifyArg) return HTTP_ERR_ARG;
    r->notify(r->notifyArg, 1, 0, nullptr, nullptr, nullptr, nullptr);
  }
  // The length announced is that of the copied body, 0 when there is none.
  const int request = sceHttpCreateRequestWithURL(r->connection, r->methodKind, url, uint64_t(r->bodyLength));
  if (request < 0) return request;
  OS_mutex_lock(r->stateLock);
  // Recorded before anything else can fail, so that http_send finds the platform request and
  // deletes it on a later error.
  r->request = request;
  r->step = HTTP_STEP_CREATED;
  OS_mutex_unlock(r->stateLock);
  e = http_set_request_options(r);
  if (e != 0) return e;
  lst_Node* list = r->proxyHost ? &r->proxyHeaders : &r->directHeaders;
  for (lst_Node* n = lst_next(list, nullptr); n; n = lst_next(list, n)) {
    auto* h = reinterpret_cast<http_Header*>(n);
    // The headers go on the request, not on the connection, so a kept connection does not carry
    // them over to the next request.
    e = sceHttpAddExtraHeader(r->request, h->name, h->value, 0);
    if (e != 0) return e;
  }
  // From here on the sender thread works on the record. requestLock stays held until the platform
  // request is gone.
  return Post(r, kMbxSend);
}

}  // namespace

// Walks the text line by line and returns a new copy the caller must free, or NULL. With
// "Set-Cookie: a" and "Set-Cookie: b" and index 1, the first match lowers the index to 0 and the
// second returns "b". The text needs no terminator.
char* http_header_from_text(const char* text, int length, const char* name, int index) {
  if (!text || !name || index < 0) return nullptr;
  const int n = int(strlen(name));
  int pos = 0;
  while (pos < length) {
    int end = pos;
    while (end < length && text[end] != '\r' && text[end] != '\n') end++;
    // The line must be longer than the name, to leave room for the colon. Asking for "Content"
    // does not match "Content-Type: x", because the character after the name is '-' and not ':'.
    if (end - pos > n && strncasecmp(text + pos, name, size_t(n)) == 0) {
      int v = pos + n;
      while (v < end && (text[v] == ' ' || text[v] == '\t')) v++;
      if (v < end && text[v] == ':') {
        if (index == 0) {
          // Blanks before the value are skipped, those after it are kept. A header with nothing
          // after the colon gives an empty text, not NULL.
          v++;
          while (v < end && (text[v] == ' ' || text[v] == '\t')) v++;
          return DupN(text + v, size_t(end - v));
        }
        index--;
      }
    }
    pos = end;
    while (pos < length && (text[pos] == '\r' || text[pos] == '\n')) pos++;
  }
  return nullptr;
}

int http_init() {
  // A second call while the thread exists changes nothing.
  if (gThread >= 0) return 0;
  // The mailbox has to exist before the thread starts, since the thread waits on it at once.
  gMailbox = sceKernelCreateMbx("pspBrowser-sndReqMBX", 0, nullptr);
  if (gMailbox < 0) return HTTP_FAILED;
  int priority = CONFIG_DEFAULT_THREAD_PRIORITY;
  if (core_config) config_getInt(core_config, THREAD_PRIORITY, &priority);
  // The stack is 8192 bytes, and http_msg_send_request keeps its send piece and read block on it.
  // Raising HTTP_SEND_PIECE or HTTP_READ_SIZE means checking this size too.
  gThread = sceKernelCreateThread("pspBrowser-HttpSndReq", http_sndreq_thread, priority, 8192, 0x204000, nullptr);
  if (gThread < 0 || sceKernelStartThread(gThread, 0, nullptr) != 0) {
    if (gThread >= 0) sceKernelDeleteThread(gThread);
    sceKernelDeleteMbx(gMailbox);
    gThread = gMailbox = -1;
    return HTTP_FAILED;
  }
  return 0;
}

int http_term() {
  if (gThread < 0) return 0;
  int result = 0;
  auto* msg = static_cast<http_MbxMessage*>(E_calloc(nullptr, sizeof(http_MbxMessage)));
  // Nothing has been taken down at this point, so the thread goes on running and the call can be
  // repeated.
  if (!msg) return HTTP_FAILED;
  // The stop travels through the mailbox like a request, so the thread finishes the request it is
  // working on before it sees it.
  msg->kind = kMbxStop;
  if (sceKernelSendMbx(gMailbox, msg) != 0) {
    E_free(nullptr, msg);
    result = -1;
  } else if (sceKernelWaitThreadEnd(gThread, nullptr) < 0) {
    result = -1;
  }
  sceKernelDeleteThread(gThread);
  if (sceKernelDeleteMbx(gMailbox) != 0) result = -1;
  gThread = gMailbox = -1;
  if (gAuth.body) E_free(nullptr, gAuth.body);
  gAuth = AuthOffer{};
  return result;
}

int http_create(int version) {
  auto* r = static_cast<http_Request*>(E_calloc(nullptr, sizeof(http_Request)));
  if (!r) return 0;
  r->http11 = version != HTTP_VERSION_10;
  // Ids from 0 up count as valid throughout, so the zeros of E_calloc would not do as "none".
  r->closeSema = -1;
  r->connection = -1;
  r->request = -1;
  lst_init(&r->headerValues);
  lst_init(&r->directHeaders);
  lst_init(&r->proxyHeaders);
  r->templateId = sceHttpCreateTemplate(nullptr, r->http11, 1);
  // The chain stops at the first setting that fails. Redirects, cookies and caching are off in the
  // library because the browser handles them: http_state looks at 3xx answers, and
  // iom_buildRequestHeaders adds Cookie and If-Modified-Since. Times are in microseconds: 60
  // seconds to connect and to send, 120 to receive.
  const bool ok = r->templateId >= 0 && sceHttpEnableKeepAlive(r->templateId) == 0 &&
                  sceHttpDisableRedirect(r->templateId) == 0 && sceHttpDisableCookie(r->templateId) == 0 &&
                  sceHttpDisableCache(r->templateId) == 0 && sceHttpSetConnectTimeOut(r->templateId, 60000000) == 0 &&
                  sceHttpSetSendTimeOut(r->templateId, 60000000) == 0 &&
                  sceHttpSetRecvTimeOut(r->templateId, 120000000) == 0;
  r->options = 15;
  r->stateLock = ok ? OS_mutex_create() : nullptr;
  r->requestLock = r->stateLock ? OS_mutex_create() : nullptr;
  const bool locks =
      r->requestLock && OS_mutex_init(r->stateLock, nullptr) == 0 && OS_mutex_init(r->requestLock, nullptr) == 0;
  // Entering the table comes last, so a half-made object cannot be reached by handle. A full table
  // is undone like the other failures.
  if (!ok || !locks || !AddLive(r)) {
    if (r->templateId >= 0) sceHttpDeleteTemplate(r->templateId);
    if (r->stateLock) OS_mutex_delete(r->stateLock);
    if (r->requestLock) OS_mutex_delete(r->requestLock);
    E_free(nullptr, r);
    return 0;
  }
  return HandleOf(r);
}

int http_delete(int handle) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  OS_mutex_lock(r->stateLock);
  const int phase = r->phase;
  OS_mutex_unlock(r->stateLock);
  // The abort waits until the sender thread has let go of the record. It must come before
  // RemoveLive, because http_abort looks the handle up in the table.
  if (phase != HTTP_PHASE_IDLE) http_abort(handle, 0);
  RemoveLive(r);
  if (r->closeSema >= 0) sceKernelDeleteSema(r->closeSema);
  if (r->request >= 0) sceHttpDeleteRequest(r->request);
  if (r->connection >= 0) sceHttpDeleteConnection(r->connection);
  sceHttpDeleteTemplate(r->templateId);
  DropHeaderValues(r);
  ClearHeaders(&r->directHeaders);
  ClearHeaders(&r->proxyHeaders);
  if (r->response) buf_free(r->response);
  if (r->body) buf_free(r->body);
  FreeUri(r->uri);
  FreeUri(r->previousUri);
  for (char** p :
       {&r->headerText, &r->url, &r->method, &r->user, &r->password, &r->proxyHost, &r->proxyUser, &r->proxyPassword})
    Free(*p);
  if (gAuth.user == r->user || gAuth.password == r->password) gAuth.user = gAuth.password = nullptr;
  OS_mutex_delete(r->stateLock);
  OS_mutex_delete(r->requestLock);
  E_free(nullptr, r);
  return 0;
}

int http_set_options(int handle, uint32_t bits) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  r->options = bits;
  return 0;
}

int http_set_notify(int handle, http_NotifyCallback callback, void* arg) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  r->notify = callback;
  r->notifyArg = arg;
  return 0;
}

int http_set_credentials(int handle, const char* user, const char* password) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  Free(r->user);
  Free(r->password);
  // A NULL user withdraws the credentials, together with an Authorization header set by hand.
  if (!user) {
    RemoveHeaders(&r->directHeaders, "Authorization");
    return 0;
  }
  r->user = Dup(user);
  r->password = Dup(password ? password : "");
  // Either both texts are kept or neither, so a record does not have a user without a password.
  if (!r->user || !r->password) {
    Free(r->user);
    Free(r->password);
    return HTTP_ERR_NO_MEMORY;
  }
  return 0;
}

int http_set_proxy(int handle, const char* host, int port, const char* user, const char* password) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  Free(r->proxyHost);
  Free(r->proxyUser);
  Free(r->proxyPassword);
  r->proxyPort = port;
  if (host) r->proxyHost = Dup(host);
  // Without a host there is no proxy; with a host but no user the proxy stays, without
  // credentials. Both cases drop the old Proxy-Authorization header.
  if (!host || !user) {
    RemoveHeaders(&r->proxyHeaders, "Proxy-Authorization");
    return host && !r->proxyHost ? HTTP_ERR_NO_MEMORY : 0;
  }
  r->proxyUser = Dup(user);
  r->proxyPassword = Dup(password ? password : "");
  return r->proxyHost && r->proxyUser && r->proxyPassword ? 0 : HTTP_ERR_NO_MEMORY;
}

namespace {
int SetHeaderOn(http_Request* r, lst_Node* list, const char* name, const char* value) {
  // A NULL name empties the list, a NULL value removes that name, and anything else is appended
  // without replacing an earlier entry.
  if (!name) {
    ClearHeaders(list);
    return 0;
  }
  if (value) return AppendHeader(list, name, value);
  RemoveHeaders(list, name);
  // A removed header is also taken off a platform request that already exists, which would
  // otherwise still carry it.
  if (r->request >= 0) sceHttpDeleteHeader(r->request, name);
  return 0;
}
}  // namespace

int http_set_header(int handle, const char* name, const char* value) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  return SetHeaderOn(r, &r->directHeaders, name, value);
}

int http_set_proxy_header(int handle, const char* name, const char* value) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  // Without a proxy the call succeeds and stores nothing, so http_set_proxy has to come first.
  if (!r->proxyHost) return 0;
  return SetHeaderOn(r, &r->proxyHeaders, name, value);
}

int http_send(int handle, const char* method, const char* url, const void* body, int length) {
  http_Request* r = RecordOf(handle);
  if (!r || !method || !*method || !url || !*url) return HTTP_ERR_ARG;
  // Blocks the caller while an earlier request of this object still has its platform request. On
  // success the lock is left held for the sender thread, http_state or http_abort to release.
  OS_mutex_lock(r->requestLock);  // until the previous platform request is deleted
  const int e = Send(r, method, url, body, length);
  if (e == 0) return 0;
  // a request that never reached the sender thread: the object is left finished with the error,
  // its platform request deleted and the lock free for the next request
  OS_mutex_lock(r->stateLock);
  Store(r, e);
  r->step = HTTP_STEP_FAILED;
  r->phase = HTTP_PHASE_FINISHED;
  SignalClose(r);
  // The id is taken out of the record under stateLock and deleted after it is released, so other
  // calls on the handle do not meet a deleted request.
  const int request = r->request;
  r->request = -1;
  OS_mutex_unlock(r->stateLock);
  if (request >= 0) sceHttpDeleteRequest(request);
  OS_mutex_unlock(r->requestLock);
  return e;
}

int http_state(int handle) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  OS_mutex_lock(r->stateLock);
  int result;
  // reported is what the caller was last told and phase is how far the sender thread is. This
  // branch is the moment the headers are there but not yet announced.
  if (r->reported == HTTP_PHASE_UNDER_WAY && r->phase == HTTP_PHASE_HEADERS) {
    int status = 0;
    const int e = sceHttpGetStatusCode(r->request, &status);
    if (e != 0) {
      OS_mutex_unlock(r->stateLock);
      return e == SCE_HTTP_ERROR_SSL ? http_ssl_error(r) : e;
    }
    // A 200 or 404 is announced as headers, and so is a 302 when HTTP_OPT_FOLLOW_3XX is off.
    if (status < 300 || status > 399 || !(r->options & HTTP_OPT_FOLLOW_3XX)) {
      r->reported = HTTP_PHASE_HEADERS;
    } else {
      sceHttpDeleteRequest(r->request);
      http_reset_request(r);
      r->reported = HTTP_PHASE_UNDER_WAY;
    }
    result = r->reported;
  } else if (r->step != HTTP_STEP_FAILED) {
    r->reported = r->phase;
    result = r->phase;
  } else if (r->phase == HTTP_PHASE_UNDER_WAY && r->resends < HTTP_MAX_RESENDS) {
    // failed before the headers: send the same request once more
    r->resends++;
    // The platform request still exists, so the step goes back to just after its creation. The
    // error is cleared because Store would otherwise keep the old one over that of the new
    // attempt.
    r->step = HTTP_STEP_CREATED;
    r->error = 0;
    r->reported = HTTP_PHASE_UNDER_WAY;
    result = Post(r, kMbxSend) == 0 ? HTTP_PHASE_UNDER_WAY : HTTP_ERR_NO_MEMORY;
  } else {
    // Out of resends, or failed after the headers: the request is finished, and each further call
    // returns the stored error.
    r->phase = HTTP_PHASE_FINISHED;
    result = r->error ? r->error : HTTP_ERR_NO_HEADER;
  }
  OS_mutex_unlock(r->stateLock);
  return result;
}

int http_getstatuscode(int handle, int* version) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  OS_mutex_lock(r->stateLock);
  int major = 0, minor = 0, status = 0;
  // Reads the copied header text, not the platform request, so the status can still be had after
  // that request is deleted.
  int e = r->headerText ? sceHttpParseStatusLine(r->headerText, size_t(r->headerLength), &major, &minor, &status)
                        : (r->error ? r->error : HTTP_ERR_NO_HEADER);
  OS_mutex_unlock(r->stateLock);
  // Codes from -111 to -1 are passed on; anything else that is not 0 becomes HTTP_ERR_NO_HEADER.
  if (e != 0) return e < 0 && e >= -111 ? e : HTTP_ERR_NO_HEADER;
  // HTTP/1.1 gives 1 * 10 + 1 = 11, and HTTP/1.0 gives 10.
  if (version) *version = major * 10 + minor;
  return status;
}

const char* http_getresponseallheader(int handle) {
  http_Request* r = RecordOf(handle);
  if (!r) return nullptr;
  OS_mutex_lock(r->stateLock);
  // The record's own text, not a copy: the caller must not free it, and the next http_send or
  // http_delete ends it.
  const char* text = r->headerText;
  OS_mutex_unlock(r->stateLock);
  return text;
}

const char* http_getresponseheader(int handle, const char* name, int index) {
  http_Request* r = RecordOf(handle);
  if (!r || !name || index < 0) return nullptr;
  OS_mutex_lock(r->stateLock);
  const char* text = r->headerText;
  const int length = r->headerLength;
  OS_mutex_unlock(r->stateLock);
  if (!text) return nullptr;
  // A value asked for before is returned from the list, so repeated calls give the same pointer.
  // It lasts until http_abort, the next http_send or http_delete.
  for (lst_Node* n = lst_next(&r->headerValues, nullptr); n; n = lst_next(&r->headerValues, n)) {
    auto* v = reinterpret_cast<http_HeaderValue*>(n);
    if (v->index == index && strcasecmp(v->name, name) == 0) return v->value;
  }
  char* value = http_header_from_text(text, length, name, index);
  if (!value) return nullptr;
  auto* v = static_cast<http_HeaderValue*>(E_calloc(nullptr, sizeof(http_HeaderValue)));
  if (!v || !(v->name = Dup(name))) {
    if (v) E_free(nullptr, v);
    E_free(nullptr, value);
    return nullptr;
  }
  v->index = index;
  // The list now owns the value, so callers must not free it. A header that was not found is not
  // remembered and is searched for again.
  v->value = value;
  lst_append(&r->headerValues, &v->link);
  return value;
}

int http_read(int handle, void* destination, int length) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  // Reading also drives the request on: a failure before the headers is resent from here.
  // http_state takes stateLock itself, so it runs before the lock below.
  http_state(handle);
  OS_mutex_lock(r->stateLock);
  const int unread = r->response ? buf_getSize(r->response) - buf_tell(r->response) : 0;
  int result;
  // Unread bytes come before any end or error. With 10 bytes left and a length of 4, calls return
  // 4, 4 and 2, then HTTP_END once the request has finished without error. A result of 0 means
  // nothing has arrived yet, and a NULL destination just asks for the count.
  if (!destination) {
    result = unread;
  } else if (unread > 0 && length > 0) {
    result = buf_read(r->response, destination, length < unread ? length : unread);
    buf_releaseRead(r->response);
  } else if (r->phase == HTTP_PHASE_FINISHED && r->error == 0) {
    result = HTTP_END;
  } else {
    result = r->error;
  }
  OS_mutex_unlock(r->stateLock);
  return result;
}

int http_abort(int handle, int) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  OS_mutex_lock(r->stateLock);
  r->reported = HTTP_PHASE_IDLE;
  // Breaks the sender thread out of a blocking library call, which then comes back through Failed.
  if (r->step == HTTP_STEP_SENDING || r->step == HTTP_STEP_READING) sceHttpAbortRequest(r->request);
  const SceUID sema = r->closeSema;
  OS_mutex_unlock(r->stateLock);
  // Waits outside stateLock, because the sender thread needs that lock to signal. An object that
  // was never sent has no semaphore and goes straight on.
  if (sema >= 0 && sceKernelWaitSema(sema, 1, nullptr) != 0) return HTTP_ERR_ARG;
  int result = 0;
  OS_mutex_lock(r->stateLock);
  // The wait took the count back to 0. Signalling again lets a second http_abort, such as the one
  // in http_delete, pass without hanging.
  SignalClose(r);
  DropHeaderValues(r);
  if (r->response) r->response = buf_free(r->response);
  if (r->step != HTTP_STEP_NONE) {
    r->step = HTTP_STEP_NONE;
    if (r->request >= 0) {
      // When both deletions fail, the result is the connection's code, while the record keeps the
      // first error stored.
      const int e = sceHttpDeleteRequest(r->request);
      if (e != 0) Store(r, result = e);
    }
    http_reset_request(r);
    if (r->connection >= 0) {
      const int e = sceHttpDeleteConnection(r->connection);
      if (e != 0) Store(r, result = e);
      r->connection = -1;
    }
    // With both addresses gone and the connection closed, the next http_send opens a new
    // connection, even to the same server.
    FreeUri(r->uri);
    FreeUri(r->previousUri);
  }
  r->phase = HTTP_PHASE_IDLE;
  OS_mutex_unlock(r->stateLock);
  return result;
}

int http_clear_error(int handle) {
  http_Request* r = RecordOf(handle);
  if (!r) return HTTP_ERR_ARG;
  OS_mutex_lock(r->stateLock);
  const int e = r->error;
  // Store keeps an error already there, so emptying the field is what lets a later one be
  // recorded.
  r->error = 0;
  OS_mutex_unlock(r->stateLock);
  return e;
}

#define HTTP_DEFINE_GETTER(fn, name) \
  const char* http_get##fn(int handle) { return http_getresponseheader(handle, name, 0); }
// Defines one reader for each header in the list, each returning the first line of that name.
HTTP_RESPONSE_HEADERS(HTTP_DEFINE_GETTER)
#undef HTTP_DEFINE_GETTER
const char* http_getSetCookie(int handle, int index) { return http_getresponseheader(handle, "Set-Cookie", index); }

#define HTTP_DEFINE_SETTER(fn, name)                                                               \
  int http_set##fn(int handle, const char* value) { return http_set_header(handle, name, value); } \
  int http_proxySet##fn(int handle, const char* value) { return http_set_proxy_header(handle, name, value); }
// Defines two setters for each header in the list, one for direct requests and one for requests
// through a proxy.
HTTP_REQUEST_HEADERS(HTTP_DEFINE_SETTER)
#undef HTTP_DEFINE_SETTER
int http_setConnection(int, const char*) { return 0; }
int http_proxySetConnection(int, const char*) { return 0; }
// The length is given to the library when the request is created, so a value from the caller is
// accepted and ignored.
int http_setContentLength(int, const char*) { return 0; }
int http_proxySetContentLength(int, const char*) { return 0; }

namespace {

// "Scheme user:password": the user up to the first ':', the password the whole rest.
void SplitCredentials(const char* value, char** user, char** password) {
  // "Basic me:x:y" gives the user "me" and the password "x:y". Without a colon the whole rest is
  // the user and the password is empty. Both results are new copies, NULL when memory runs out.
  const char* p = value;
  while (*p == ' ' || *p == '\t') p++;
  while (*p && *p != ' ' && *p != '\t') p++;  // the scheme
  while (*p == ' ' || *p == '\t') p++;
  const char* colon = strchr(p, ':');
  *user = colon ? DupN(p, size_t(colon - p)) : Dup(p);
  *password = Dup(colon ? colon + 1 : "");
}

}  // namespace

int iom_buildRequestHeaders(int handle, const char* url, const iom_Response* cached, const char* lines, int linesLength,
                            int requestTag) {
  http_Request* r = RecordOf(handle);
  if (!r) return IOM_ERR_NO_MEMORY;
  // The object may have served an earlier request, so its headers, credentials and proxy are
  // emptied first. The proxy list is cleared directly, because http_set_proxy_header does nothing
  // while no proxy is set.
  http_set_header(handle, nullptr, nullptr);
  ClearHeaders(&r->proxyHeaders);
  http_set_credentials(handle, nullptr, nullptr);
  http_set_proxy(handle, nullptr, 0, nullptr, nullptr);

  // After the first failure the remaining steps are skipped and control runs down to the common
  // clean-up.
  bool ok = true;
  char* agent = nullptr;
  char* unit = nullptr;
  if (core_config) {
    config_getText(core_config, USER_AGENT, &agent);
    config_getText(core_config, UNIT_ID, &unit);
  }
  if (agent && *agent) {
    if (requestTag != 0 && unit && *unit) {
      // The 4 covers the space, two brackets and the terminator: an agent of 10 characters and a
      // unit of 6 make 19 characters in 20 bytes.
      const size_t n = strlen(agent) + strlen(unit) + 4;
      char* text = static_cast<char*>(E_malloc(nullptr, n));
      ok = text != nullptr;
      if (text) {
        snprintf(text, n, "%s (%s)", agent, unit);
        ok = http_set_header(handle, "User-Agent", text) == 0;
        E_free(nullptr, text);
      }
    } else {
      ok = http_set_header(handle, "User-Agent", agent) == 0;
    }
  }
  int now = 0;
  tm_time(&now);
  // http_formatDate reuses its buffer, which is fine here because the header list copies the text
  // before the next call.
  ok = ok && http_set_header(handle, "Date", http_formatDate(now)) == 0;
  ok = ok && http_set_header(handle, "Accept", kAccept) == 0;
  // Asks for an uncompressed body, since the sender thread stores the bytes just as they arrive.
  ok = ok && http_set_header(handle, "Accept-Encoding", "identity") == 0;
  // The answer "not modified" is of use only with cached data at hand. The test for more than 0
  // leaves out both reserved times, 0 and -1.
  if (ok && cached && cached->data && cached->lastModified > 0)
    ok = http_set_header(handle, "If-Modified-Since", http_formatDate(cached->lastModified)) == 0;
  if (ok && url) {
    char* cookie = ck_buildHeader(url);
    if (cookie) {
      ok = http_set_header(handle, "Cookie", cookie) == 0;
      E_free(nullptr, cookie);
    }
  }
  // the caller's lines: "Name: value", CR LF between them
  char* user = nullptr;
  char* password = nullptr;
  char* proxyUser = nullptr;
  char* proxyPassword = nullptr;
  for (int pos = 0; ok && lines && pos < linesLength;) {
    while (pos < linesLength && strchr(" \t\r\n", lines[pos])) pos++;
    // For "X-A: 1" the name is "X-A" and the value "1"; "X-B:" with nothing after it gives an
    // empty value. A zero byte ends a name too, because strchr also finds the terminator of its
    // set.
    const int nameStart = pos;
    while (pos < linesLength && !strchr(":\t\r\n ", lines[pos])) pos++;
    const int nameEnd = pos;
    while (pos < linesLength && strchr(": \t", lines[pos])) pos++;
    const int valueStart = pos;
    while (pos < linesLength && lines[pos] != '\r' && lines[pos] != '\n') pos++;
    // A line such as ": x" has no name and is dropped. Its text has already been stepped over, so
    // the loop still moves forward.
    if (nameEnd == nameStart) continue;
    char* name = DupN(lines + nameStart, size_t(nameEnd - nameStart));
    char* value = DupN(lines + valueStart, size_t(pos - valueStart));
    if (!name || !value) {
      ok = false;
    } else if (strcasecmp(name, "Authorization") == 0) {
      // A repeated line replaces the earlier one. The credentials do not go out as a header; they
      // are kept for the callback that answers the server's challenge.
      Free(user);
      Free(password);
      SplitCredentials(value, &user, &password);
      ok = user && password;
    } else if (strcasecmp(name, "Proxy-Authorization") == 0) {
      Free(proxyUser);
      Free(proxyPassword);
      SplitCredentials(value, &proxyUser, &proxyPassword);
      ok = proxyUser && proxyPassword;
    } else {
      // Appended after the headers set above, so a name used there as well is in the list twice.
      ok = http_set_header(handle, name, value) == 0;
    }
    if (name) E_free(nullptr, name);
    if (value) E_free(nullptr, value);
  }
  if (ok && user) ok = http_set_credentials(handle, user, password) == 0;
  if (ok && core_config && core_config->useProxy && core_config->proxyHost && *core_config->proxyHost) {
    // The proxy goes first, because http_set_proxy_header stores nothing without one.
    ok = http_set_proxy(handle, core_config->proxyHost, core_config->proxyPort, proxyUser, proxyPassword) == 0 &&
         http_set_proxy_header(handle, "Proxy-Connection", r->http11 ? "Keep-Alive" : "close") == 0;
  }
  // Reached on success and failure alike; the record has its own copies by now, and texts never
  // set are NULL, which Free accepts.
  for (char** p : {&user, &password, &proxyUser, &proxyPassword}) Free(*p);
  return ok ? 0 : -301;
}
