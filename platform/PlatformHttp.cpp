// The HTTP library over libcurl. Each connection owns a curl multi handle, whose connection cache keeps
// the socket alive between the requests made on it; each request is one easy handle on that multi
// handle, driven on the calling thread by SendRequest and ReadData. See PlatformHttp.h.
#include "platform/PlatformHttp.h"

#include <curl/curl.h>
#include <libpsl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

namespace {

constexpr size_t kFifoLimit = 16384;  // body bytes held ahead of the reader before the transfer pauses
constexpr int kPollSliceMs = 50;      // one wait for the sockets
constexpr size_t kMaxCredential = 256;

// The time a request's inactivity is measured on: the platform clock, or the host's own while the
// network's waits hold the virtual clock (which then stands still while a request waits).
int64_t ActivityNowUs() {
  // Activity stamps and the idle check in Drive both read this, so the two are compared on one
  // clock.
  if (!PlatformKernelOutsideWaitsHoldClock()) return PlatformClockNowUs();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A template's values, in microseconds where they are times. A connection takes a copy when it is
// created, so later changes to the template do not reach it.
struct Settings {
  std::string agent;
  bool http11 = true;
  bool keepAlive = true;
  int64_t connectUs = 60000000;
  int64_t sendUs = 60000000;
  int64_t recvUs = 120000000;
};

// Held by the connection table and by each request made on it, so the multi handle lives until the
// last of them lets go.
struct Connection {
  Settings settings;
  std::string scheme, host;
  int port = 0;
  bool authDisabled = false;
  CURLM* multi = nullptr;
  ~Connection() {
    if (multi) curl_multi_cleanup(multi);
  }
};

// One request with its transfer and its answer. The curl handle keeps raw pointers to this object
// and to its body, so it must not move; it is held through a shared pointer throughout.
struct Request {
  std::shared_ptr<Connection> conn;
  int id = 0;
  int method = SCE_HTTP_METHOD_GET;
  std::string url;
  // A POST body is collected until it has at least this many bytes; only then does the transfer
  // start.
  uint64_t declaredLength = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // Names of headers that libcurl must not add by itself.
  std::vector<std::string> deleted;
  SceHttpAuthInfoCallback authCb = nullptr;
  void* authArg = nullptr;
  // Stays set when the request is sent again, so the callback is asked at most once in a request's
  // life.
  bool authAsked = false;
  std::string user, password;
  bool useCredentials = false;

  std::string body;
  bool started = false;
  CURL* easy = nullptr;
  curl_slist* list = nullptr;

  // the response
  std::string block;  // the header block being collected
  int blockStatus = 0;
  std::string header;  // the final response's header text
  int status = 0;
  bool headersDone = false;
  bool discard = false;  // the body of an answered 401 round
  // Body bytes from fifoRead to the end are still unread; those before it have been handed out.
  std::string fifo;
  size_t fifoRead = 0;
  bool paused = false;
  bool transferDone = false;
  CURLcode result = CURLE_OK;

  // The first failure of the current sending, as kept by Fail; 0 while there is none.
  int error = 0;
  int netErrno = 0;
  uint32_t sslDetail = 0;
  bool sslFailure = false;
  bool framingFault = false;             // the response's Content-Length lines disagree
  char errorText[CURL_ERROR_SIZE] = {};  // libcurl's words on the last failure
  // Atomic because another thread sets it while the sending thread is in Drive. Nothing clears it:
  // an aborted request stays aborted.
  std::atomic<bool> aborted{false};
  int64_t lastActivityUs = 0;
  curl_off_t uploaded = 0;

  ~Request() {
    if (easy) {
      // The easy handle leaves the multi handle before it is freed, as libcurl requires. The
      // connection is still alive here, since conn is released only after this body.
      if (conn && conn->multi) curl_multi_remove_handle(conn->multi, easy);
      curl_easy_cleanup(easy);
    }
    // Freed after the easy handle, which refers to the list without copying it.
    if (list) curl_slist_free_all(list);
  }
};

// The mutex guards the tables, the counter and the settings here, not the objects the tables point
// to; transfers run without it.
struct Library {
  std::mutex m;
  int nextId = 1;
  std::map<int, Settings> templates;
  std::map<int, std::shared_ptr<Connection>> connections;
  std::map<int, std::shared_ptr<Request>> requests;
  std::string caBundle;
  unsigned disabledOptions = 0;
  int httpInits = 0, httpsInits = 0;
};

Library& L() {
  static Library* lib = new Library();  // outlives the threads that may still use it at exit
  return *lib;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The caller holds l.m. Templates, connections and requests draw on one counter, so an id of one
// kind is not found in another kind's table.
int NextId(Library& l) {
  int id = l.nextId++;
  if (l.nextId <= 0) l.nextId = 1;
  return id;
}

// The pointer goes into the table, so it is good only while the caller holds l.m.
Settings* FindTemplate(Library& l, int id) {
  auto it = l.templates.find(id);
  return it == l.templates.end() ? nullptr : &it->second;
}

std::shared_ptr<Connection> FindConnection(int id) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  auto it = l.connections.find(id);
  return it == l.connections.end() ? nullptr : it->second;
}

// Returning a shared pointer lets a call finish its work on a request that another thread deletes
// meanwhile.
std::shared_ptr<Request> FindRequest(int id) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  auto it = l.requests.find(id);
  return it == l.requests.end() ? nullptr : it->second;
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool StartsNoCase(const char* text, size_t len, const char* prefix) {
  size_t n = strlen(prefix);
  if (len < n) return false;
  for (size_t i = 0; i < n; i++)
    if (tolower(static_cast<unsigned char>(text[i])) != tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

// The value of the first header line of that name in a header text ("" when absent).
std::string HeaderValue(const std::string& text, const char* name) {
  size_t pos = 0;
  size_t n = strlen(name);
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    // The length test comes first so that the character after the name exists; the colon test
    // keeps a longer name with the same beginning from matching.
    if (end - pos > n && StartsNoCase(text.data() + pos, end - pos, name) && text[pos + n] == ':') {
      size_t v = pos + n + 1;
      while (v < end && (text[v] == ' ' || text[v] == '\t')) v++;
      return text.substr(v, end - v);
    }
    pos = end + 2;
  }
  return {};
}

// libcurl calls this once for each header line, the blank one included. Lines gather in block, and
// the blank line decides whether that block is the answer. Returning fewer bytes than given makes
// libcurl end the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* arg) {
  Request* r = static_cast<Request*>(arg);
  size_t n = size * count;
  r->lastActivityUs = ActivityNowUs();
  size_t len = n;
  while (len > 0 && (data[len - 1] == '\r' || data[len - 1] == '\n')) len--;
  if (len >= 5 && memcmp(data, "HTTP/", 5) == 0) {
    // a new response: only the last one's header text is kept
    r->block.clear();
    int major = 0, minor = 0, status = 0;
    // A status line that does not parse counts as 0, so its block can never pass the test for 200
    // and above below.
    if (sceHttpParseStatusLine(data, len, &major, &minor, &status) != 0) status = 0;
    r->blockStatus = status;
  }
  if (len == 0) {
    r->block.append("\r\n");
    // Interim answers such as 100 are passed over. Once the final headers are in, later lines,
    // such as the trailers of a chunked body, leave the kept text alone.
    if (r->blockStatus >= 200 && !r->headersDone) {
      if (!PlatformHttpContentLengthsAgree(r->block.data(), r->block.size())) {
        // The refusal reaches libcurl as a mere write error; this flag lets MapResult report a
        // protocol error instead.
        r->framingFault = true;
        return 0;  // ends the transfer
      }
      r->header = r->block;
      r->status = r->blockStatus;
      r->headersDone = true;
    }
    return n;
  }
  r->block.append(data, len);
  r->block.append("\r\n");
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* arg) {
  Request* r = static_cast<Request*>(arg);
  size_t n = size * count;
  r->lastActivityUs = ActivityNowUs();
  if (r->discard) return n;
  // Tested before the append, so the fifo may go past the limit by one piece. libcurl keeps a
  // piece refused with a pause and delivers it again after the pause is lifted.
  if (r->fifo.size() - r->fifoRead >= kFifoLimit) {
    r->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Once all has been read the storage starts over, so the read part does not pile up in front.
  if (r->fifoRead > 0 && r->fifoRead == r->fifo.size()) {
    r->fifo.clear();
    r->fifoRead = 0;
  }
  r->fifo.append(data, n);
  return n;
}

// Only a change in the uploaded count is activity here; incoming bytes are stamped by OnHeader and
// OnBody. Returning 0 lets the transfer go on.
int OnProgress(void* arg, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  Request* r = static_cast<Request*>(arg);
  if (ulnow != r->uploaded) {
    r->uploaded = ulnow;
    r->lastActivityUs = ActivityNowUs();
  }
  return 0;
}

// Certificate verification results of the TLS library, as libcurl reports them.
enum : long {
  kVerifyOk = 0,                  // the chain verified: the library's host name check failed
  kVerifyUnspecified = 1,         // the same, as this libcurl reports it
  kVerifyNoIssuer = 2,            // unable to get issuer certificate
  kVerifyNotYetValid = 9,         // certificate is not yet valid
  kVerifyExpired = 10,            // certificate has expired
  kVerifySelfSigned = 18,         // self-signed certificate
  kVerifySelfSignedInChain = 19,  // self-signed certificate in chain
  kVerifyNoLocalIssuer = 20,      // unable to get local issuer certificate
  kVerifyLeafUnverified = 21,     // unable to verify the first certificate
  kVerifyHostMismatch = 62,       // host name mismatch
};

uint32_t VerifyDetail(long verify) {
  switch (verify) {
    case kVerifyExpired: return SCE_HTTPS_DETAIL_EXPIRED;
    case kVerifyNotYetValid: return SCE_HTTPS_DETAIL_NOT_YET_VALID;
    case kVerifyNoIssuer:
    case kVerifySelfSigned:
    case kVerifySelfSignedInChain:
    case kVerifyNoLocalIssuer:
    case kVerifyLeafUnverified: return SCE_HTTPS_DETAIL_UNKNOWN_CA;
    case kVerifyOk:
    case kVerifyUnspecified:
    case kVerifyHostMismatch: return SCE_HTTPS_DETAIL_NAME;
    default: return SCE_HTTPS_DETAIL_INVALID;
  }
}

// Turns a finished transfer's result into the library's code, keeping the details asked later.
int MapResult(Request* r, CURLcode code) {
  long osErrno = 0;
  // Comes before the switch because the code libcurl gives for the refused header says nothing of
  // the cause.
  if (code != CURLE_OK && r->framingFault) return SCE_HTTP_ERROR_PROTOCOL;
  switch (code) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST: return SCE_HTTP_ERROR_RESOLVER;
    case CURLE_OPERATION_TIMEDOUT: return SCE_HTTP_ERROR_TIMEOUT;
    case CURLE_OUT_OF_MEMORY:
      // libcurl says so of a header past its limit too: before the headers are in, the server is at fault
      return r->headersDone ? SCE_HTTP_ERROR_NO_MEMORY : SCE_HTTP_ERROR_PROTOCOL;
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verify = 0;
      curl_easy_getinfo(r->easy, CURLINFO_SSL_VERIFYRESULT, &verify);
      r->sslFailure = true;
      r->sslDetail = VerifyDetail(verify);
      return SCE_HTTP_ERROR_SSL;
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CACERT_BADFILE: return SCE_HTTP_ERROR_TLS_HANDSHAKE;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      // a chunk that cannot be read is bad data, not a failing connection; libcurl tells the two
      // apart only in its words
      if (code == CURLE_RECV_ERROR && strstr(r->errorText, "chunk")) return SCE_HTTP_ERROR_PROTOCOL;
      curl_easy_getinfo(r->easy, CURLINFO_OS_ERRNO, &osErrno);
      // libcurl has no system error when the other side simply closed the connection; then a
      // failed connect is reported as refused and a broken one as reset.
      r->netErrno = osErrno ? int(osErrno) : (code == CURLE_COULDNT_CONNECT ? ECONNREFUSED : ECONNRESET);
      return SCE_HTTP_ERROR_NETWORK;
    default: return SCE_HTTP_ERROR_PROTOCOL;
  }
}

// The stored error is the first one, the returned one is the latest: an abort after a time-out
// returns the abort, while the request still holds the time-out.
int Fail(Request* r, int code) {
  if (r->error == 0) r->error = code;
  return code;
}

// Drives the transfer until `ready` holds, the transfer ends, an abort or a time-out.
template <class Ready>
int Drive(Request* r, Ready ready) {
  // The order of the tests sets the outcome: an abort wins over everything, and what the caller
  // waits for wins over the end of the transfer, so bytes already held are handed out before a
  // failure is reported.
  CURLM* multi = r->conn->multi;
  for (;;) {
    if (r->aborted) return Fail(r, SCE_HTTP_ERROR_ABORTED);
    if (ready()) return 0;
    // A clean end gives 0 even though ready never held, so callers must look again at what they
    // waited for.
    if (r->transferDone) return r->error;
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) return Fail(r, mc == CURLM_OUT_OF_MEMORY ? SCE_HTTP_ERROR_NO_MEMORY : SCE_HTTP_ERROR_PROTOCOL);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      // The multi handle belongs to the connection, so a message may concern another request's
      // handle.
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == r->easy) {
        r->transferDone = true;
        r->result = msg->data.result;
        if (r->result != CURLE_OK) Fail(r, MapResult(r, r->result));
      }
    }
    // Goes back to the top, where the tests decide the result, instead of waiting for sockets with
    // the outcome already known.
    if (ready() || r->transferDone || r->aborted) continue;
    // time-outs: no byte for the send time-out until the request has gone out, then the receive one
    long requestSize = 0;
    curl_easy_getinfo(r->easy, CURLINFO_REQUEST_SIZE, &requestSize);
    // Sent means that the headers have gone out and the uploaded count has reached the body's
    // size; an empty body needs the headers only.
    bool sent = requestSize > 0 && size_t(r->uploaded) >= r->body.size();
    // With the default settings a request may idle for 60 seconds until it is sent and for 120
    // seconds after that. Connecting and sending share the larger of their two limits.
    int64_t limit = sent ? r->conn->settings.recvUs : std::max(r->conn->settings.connectUs, r->conn->settings.sendUs);
    int64_t idle = ActivityNowUs() - r->lastActivityUs;
    if (idle >= limit) return Fail(r, SCE_HTTP_ERROR_TIMEOUT);
    int sliceMs = kPollSliceMs;
    // When activity is measured on real time, the wait is cut to what is left before the time-out,
    // rounded up: 1500 microseconds become 2 milliseconds. On a freely running virtual clock the
    // full slice stays.
    if (!PlatformClockIsVirtual() || PlatformKernelOutsideWaitsHoldClock())
      sliceMs = int(std::min<int64_t>(kPollSliceMs, (limit - idle + 999) / 1000));
    int events = 0;
    // Only the poll stands between the two calls, so libcurl's callbacks, which run in
    // curl_multi_perform, stay outside the wait.
    PlatformKernelBeginOutsideWait();
    curl_multi_poll(multi, nullptr, 0, std::max(sliceMs, 1), &events);
    PlatformKernelEndOutsideWait();
    // Socket events count as activity even when they bring no header or body byte, as in a TLS
    // handshake.
    if (events > 0) r->lastActivityUs = ActivityNowUs();
  }
}

// Takes the text between quotes, or up to a comma or blank when there are none: realm="a b" gives
// a b. A missing closing quote takes the rest; no realm gives an empty string.
std::string Realm(const std::string& challenge) {
  size_t p = challenge.find("realm=");
  if (p == std::string::npos) return {};
  p += 6;
  if (p < challenge.size() && challenge[p] == '"') {
    size_t e = challenge.find('"', p + 1);
    return challenge.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
  }
  size_t e = challenge.find_first_of(", ", p);
  return challenge.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// Sets up the easy handle for a (new) round of the request and adds it to the connection.
int Begin(Request* r) {
  if (!r->easy) {
    r->easy = curl_easy_init();
    if (!r->easy) return SCE_HTTP_ERROR_NO_MEMORY;
  } else {
    // A handle still on the multi handle cannot be added again, so it comes off first. The open
    // socket belongs to the multi handle and survives the reset.
    curl_multi_remove_handle(r->conn->multi, r->easy);
    curl_easy_reset(r->easy);
  }
  CURL* e = r->easy;
  const Settings& s = r->conn->settings;
  std::string ca;
  {
    Library& l = L();
    std::lock_guard<std::mutex> lk(l.m);
    // Copied so that the lock is not held during the set-up; libcurl makes its own copy of string
    // options.
    ca = l.caBundle;
  }
  curl_easy_setopt(e, CURLOPT_URL, r->url.c_str());
  // Keeps libcurl from using signals for its time-outs, which would not suit a program with
  // several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  r->errorText[0] = '\0';
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->errorText);
  // An empty proxy also switches off the proxy variables of the environment.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is an answer like any other: the caller sees its status and its headers.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, s.http11 ? CURL_HTTP_VERSION_1_1 : CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, s.keepAlive ? 0L : 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate carry the host's name.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, r);
  if (!s.agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, s.agent.c_str());
  if (r->method == SCE_HTTP_METHOD_HEAD) {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (r->method == SCE_HTTP_METHOD_POST) {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r->body.size()));
    // libcurl does not copy these bytes, so the body must stay unchanged while the transfer runs.
    // The size is given separately because the body may hold zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->body.data());
  }
  if (r->useCredentials) {
    curl_easy_setopt(e, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(e, CURLOPT_USERNAME, r->user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, r->password.c_str());
  }
  // the request's headers: the extra ones in order; what the library would add on its own and the
  // request did not ask for is left out
  if (r->list) curl_slist_free_all(r->list);
  r->list = nullptr;
  auto has = [r](const char* name) {
    for (auto& h : r->headers)
      if (EqualNoCase(h.first, name)) return true;
    return false;
  };
  auto add = [r](const std::string& line) {
    curl_slist* n = curl_slist_append(r->list, line.c_str());
    // On failure the old list is still whole and stays in r->list, to be freed later.
    if (!n) return false;
    r->list = n;
    return true;
  };
  bool ok = true;
  // libcurl's own notation: "Name;" sends the header with an empty value, whereas "Name:" would
  // suppress it.
  for (auto& h : r->headers) ok = ok && add(h.second.empty() ? h.first + ";" : h.first + ": " + h.second);
  // A name with a colon and nothing behind it tells libcurl to leave that header out.
  for (auto& d : r->deleted) ok = ok && add(d + ":");
  if (!has("Accept")) ok = ok && add("Accept:");
  if (!has("Expect")) ok = ok && add("Expect:");
  // Without this libcurl would declare a POST body to be form data.
  if (r->method == SCE_HTTP_METHOD_POST && !has("Content-Type")) ok = ok && add("Content-Type:");
  if (!ok) return SCE_HTTP_ERROR_NO_MEMORY;
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->list);

  // The answer of an earlier round goes here, and with it the header text sceHttpGetAllHeader may
  // have handed out.
  r->block.clear();
  r->blockStatus = 0;
  r->header.clear();
  r->status = 0;
  r->headersDone = false;
  r->fifo.clear();
  r->fifoRead = 0;
  r->paused = false;
  r->transferDone = false;
  r->result = CURLE_OK;
  r->uploaded = 0;
  r->lastActivityUs = ActivityNowUs();
  // From here the transfer exists but does not move; Drive does the work.
  if (curl_multi_add_handle(r->conn->multi, e) != CURLM_OK) return SCE_HTTP_ERROR_NO_MEMORY;
  return 0;
}

constexpr int kHttpUnauthorized = 401;

// The 401 round: when the server asks for Basic credentials and the caller gave a callback, ask it
// once and send the request again with them; only the second answer is shown.
int AnswerChallenge(Request* r) {
  // Returning 0 leaves the 401 as the answer, with its headers and body for the caller to read.
  if (r->status != kHttpUnauthorized || !r->authCb || r->authAsked || r->conn->authDisabled) return 0;
  std::string challenge = HeaderValue(r->header, "WWW-Authenticate");
  // Only the first WWW-Authenticate line is looked at, and only when Basic is the scheme it starts
  // with.
  if (!StartsNoCase(challenge.data(), challenge.size(), "Basic")) return 0;
  // Set before the call, so a callback that declines is not asked again.
  r->authAsked = true;
  std::string realm = Realm(challenge);
  char user[kMaxCredential + 1] = {};
  char password[kMaxCredential + 1] = {};
  const uint8_t* body = nullptr;
  size_t bodyLength = 0;
  int save = 0;
  // A result other than 0 means no credentials. The body held so far is not discarded yet, so it
  // can still be read.
  if (r->authCb(r->id, realm.c_str(), user, password, &body, &bodyLength, &save, r->authArg) != 0) return 0;
  // The callback fills plain buffers; the last byte is forced to zero so that the copies below end
  // even when it used all the room.
  user[kMaxCredential] = 0;
  password[kMaxCredential] = 0;
  // drain the 401's body so that the connection can carry the next round
  r->discard = true;
  // The condition never holds, so this runs until the transfer ends, with OnBody dropping what
  // arrives.
  int e = Drive(r, [] { return false; });
  r->discard = false;
  if (e != 0) return e;
  r->user = user;
  r->password = password;
  r->useCredentials = true;
  // The callback may supply another body for the second round; without one the first body is sent
  // again.
  if (body) r->body.assign(reinterpret_cast<const char*>(body), bodyLength);
  r->error = 0;
  e = Begin(r);
  if (e != 0) return Fail(r, e);
  e = Drive(r, [r] { return r->headersDone; });
  // as for the first answer: a round that ends without a final status line is no success
  if (e == 0 && !r->headersDone) e = Fail(r, SCE_HTTP_ERROR_PROTOCOL);
  return e;
}

}  // namespace

// ---- set-up

int sceHttpInit(unsigned) {
  GlobalInit();
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  l.httpInits++;
  return 0;
}

int sceHttpEnd() {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  // A call without a matching set-up leaves the count at zero.
  if (l.httpInits > 0) l.httpInits--;
  return 0;
}

int sceHttpsInit() {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  l.httpsInits++;
  return 0;
}

int sceHttpsEnd() {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  if (l.httpsInits > 0) l.httpsInits--;
  return 0;
}

namespace {
std::atomic<int> gSslInits{0}, gCacheInits{0};
}  // namespace

int sceSslInit(unsigned poolSize) {
  // The pool size matters only in that zero is refused.
  if (poolSize == 0) return SCE_HTTP_ERROR_INVALID_VALUE;
  gSslInits++;
  return 0;
}
int sceSslEnd() {
  if (gSslInits.load() > 0) gSslInits--;
  return 0;
}
int sceHttpsLoadDefaultCert(int, int) { return 0; }
int sceHttpInitCache(unsigned) {
  gCacheInits++;
  return 0;
}
int sceHttpEndCache() {
  if (gCacheInits.load() > 0) gCacheInits--;
  return 0;
}

int sceHttpsDisableOption(unsigned options) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  l.disabledOptions |= options;
  return 0;
}

int sceHttpsEnableOption(unsigned options) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  l.disabledOptions &= ~options;
  return 0;
}

namespace {

// The list, loaded once; NULL when neither list can be had.
const psl_ctx_t* Suffixes() {
  static const psl_ctx_t* list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return list;
}

// The number a Content-Length value gives, leading zeros and surrounding blanks gone; a value that is
// not all digits stays as written.
std::string LengthText(std::string v) {
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  size_t from = v.find_first_not_of(" \t");
  v.erase(0, from == std::string::npos ? v.size() : from);
  // A value such as "+5" or "" is compared as text; " 007 " becomes "7" and "000" becomes "0", so
  // different spellings of one length agree.
  if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) return v;
  from = v.find_first_not_of('0');
  return from == std::string::npos ? "0" : v.substr(from);
}

// An IPv6 address (it holds a ':') or an IPv4 one (digits and dots).
bool IsAddress(const char* host) { return strchr(host, ':') || strspn(host, "0123456789.") == strlen(host); }

std::string Lower(const char* text) {
  std::string s = text;
  for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool PlatformHttpContentLengthsAgree(const char* block, size_t length) {
  static const char kName[] = "Content-Length";
  const size_t n = sizeof kName - 1;
  // No block, or a block without such a line, agrees; a disagreement needs two values.
  if (!block) return true;
  const std::string text(block, length);
  std::string first;
  bool seen = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    // Blanks between the name and the colon are accepted, so such a line cannot slip past the
    // comparison.
    size_t colon = pos + n;
    while (colon < end && (text[colon] == ' ' || text[colon] == '\t')) colon++;
    if (end - pos > n && StartsNoCase(text.data() + pos, end - pos, kName) && colon < end && text[colon] == ':') {
      // every member of a comma list counts as a value of its own
      for (size_t v = colon + 1; v <= end;) {
        size_t comma = text.find(',', v);
        if (comma == std::string::npos || comma > end) comma = end;
        const std::string value = LengthText(text.substr(v, comma - v));
        // "5" and "05" agree, "5" and "6" do not. In "5," the empty member after the comma is a
        // value too and makes the lines disagree.
        if (seen && value != first) return false;
        first = value;
        seen = true;
        v = comma + 1;
      }
    }
    pos = end + 2;
  }
  return true;
}

bool PlatformHttpIsPublicSuffix(const char* domain) {
  if (!domain || !*domain || IsAddress(domain)) return false;
  const std::string d = Lower(domain);
  // A name without a dot, such as "localhost", counts as a suffix whatever the list says.
  if (d.find('.') == std::string::npos) return true;
  const psl_ctx_t* list = Suffixes();
  return !list || psl_is_public_suffix(list, d.c_str()) != 0;  // without a list, no domain is shared
}

const char* PlatformHttpRegistrableDomain(const char* host) {
  if (!host || !*host || IsAddress(host)) return nullptr;
  const std::string h = Lower(host);
  const psl_ctx_t* list = Suffixes();
  const char* tail = list ? psl_registrable_domain(list, h.c_str()) : nullptr;
  return tail ? host + (tail - h.c_str()) : nullptr;
}

void PlatformHttpSetCaBundle(const char* path) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  // Read when a round begins, so transfers already running keep the old one. Null or an empty path
  // leaves libcurl's default in force.
  l.caBundle = path ? path : "";
}

// ---- templates

int sceHttpCreateTemplate(const char* agent, int http11, int) {
  GlobalInit();
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  Settings s;
  s.agent = agent ? agent : "";
  s.http11 = http11 != 0;
  int id = NextId(l);
  l.templates[id] = s;
  return id;
}

int sceHttpDeleteTemplate(int templateId) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  // Connections made from the template go on, since they hold their own copy.
  return l.templates.erase(templateId) ? 0 : SCE_HTTP_ERROR_UNKNOWN_ID;
}

namespace {
template <class F>
int WithTemplate(int id, F f) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  Settings* s = FindTemplate(l, id);
  if (!s) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // Runs with the library's mutex held, so f must not call anything that takes it again.
  f(*s);
  return 0;
}
}  // namespace

int sceHttpEnableKeepAlive(int id) {
  return WithTemplate(id, [](Settings& s) { s.keepAlive = true; });
}
int sceHttpDisableKeepAlive(int id) {
  return WithTemplate(id, [](Settings& s) { s.keepAlive = false; });
}
// This and the next two check the id and change nothing: Begin turns redirects off for every
// request and switches on no cookie handling.
int sceHttpDisableRedirect(int id) {
  return WithTemplate(id, [](Settings&) {});
}
int sceHttpDisableCookie(int id) {
  return WithTemplate(id, [](Settings&) {});
}
int sceHttpDisableCache(int id) {
  return WithTemplate(id, [](Settings&) {});
}
int sceHttpSetConnectTimeOut(int id, unsigned us) {
  // Drive uses the larger of this and the send limit, so lowering only one of them may have no
  // effect.
  return WithTemplate(id, [us](Settings& s) { s.connectUs = us; });
}
int sceHttpSetSendTimeOut(int id, unsigned us) {
  return WithTemplate(id, [us](Settings& s) { s.sendUs = us; });
}
int sceHttpSetRecvTimeOut(int id, unsigned us) {
  return WithTemplate(id, [us](Settings& s) { s.recvUs = us; });
}

// ---- connections

int sceHttpCreateConnectionWithURL(int templateId, const char* url, int keepAlive) {
  if (!url) return SCE_HTTP_ERROR_INVALID_VALUE;
  size_t need = 0;
  // The first pass only asks for the buffer size; the second fills the fields, which point into
  // that buffer.
  if (sceHttpParseUri(nullptr, url, nullptr, &need, 0) != 0) return SCE_HTTP_ERROR_INVALID_VALUE;
  std::vector<char> buffer(need);
  SceHttpUri uri{};
  if (sceHttpParseUri(&uri, url, buffer.data(), nullptr, need) != 0 || !uri.hostName || !*uri.hostName)
    return SCE_HTTP_ERROR_INVALID_VALUE;
  std::string scheme = uri.scheme ? uri.scheme : "";
  if (!EqualNoCase(scheme, "http") && !EqualNoCase(scheme, "https")) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto c = std::make_shared<Connection>();
  c->scheme = scheme;
  c->host = uri.hostName;
  c->port = uri.port;
  c->multi = curl_multi_init();
  if (!c->multi) return SCE_HTTP_ERROR_NO_MEMORY;
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  Settings* s = FindTemplate(l, templateId);
  // Leaving here drops the new connection, whose destructor frees the multi handle.
  if (!s) return SCE_HTTP_ERROR_UNKNOWN_ID;
  c->settings = *s;
  // Zero overrides the template, but a value other than zero does not switch on what the template
  // has switched off.
  if (!keepAlive) c->settings.keepAlive = false;
  int id = NextId(l);
  l.connections[id] = std::move(c);
  return id;
}

int sceHttpDeleteConnection(int connectionId) {
  // Declared before the lock so that it is destroyed after it: closing sockets then happens
  // without the mutex. Requests on the connection keep it alive further.
  std::shared_ptr<Connection> c;
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  auto it = l.connections.find(connectionId);
  if (it == l.connections.end()) return SCE_HTTP_ERROR_UNKNOWN_ID;
  c = std::move(it->second);
  l.connections.erase(it);
  return 0;
}

int sceHttpDisableAuth(int connectionId) {
  auto c = FindConnection(connectionId);
  if (!c) return SCE_HTTP_ERROR_UNKNOWN_ID;
  c->authDisabled = true;
  return 0;
}

// ---- requests

namespace {

// The URL as it goes on the wire: without the user information of its authority, which libcurl would
// otherwise send as Basic credentials before any challenge. False when it cannot be taken out.
bool WireUrl(const char* url, std::string* out) {
  *out = url;
  CURLU* h = curl_url();
  if (!h) return false;
  bool ok = true;
  // A URL that libcurl cannot parse is passed on unchanged, and true is returned.
  if (curl_url_set(h, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    bool userInfo = false;
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
      char* text = nullptr;
      // libcurl reports an absent part as an error, so success means the part is there. A URL
      // without any of the three keeps its original spelling.
      if (curl_url_get(h, part, &text, 0) == CURLUE_OK) userInfo = true;
      curl_free(text);
    }
    if (userInfo) {
      char* bare = nullptr;
      // All three parts are cleared before the URL is put together again: user:pw@host/a becomes
      // host/a.
      ok = curl_url_set(h, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
           curl_url_set(h, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
           curl_url_set(h, CURLUPART_OPTIONS, nullptr, 0) == CURLUE_OK &&
           curl_url_get(h, CURLUPART_URL, &bare, 0) == CURLUE_OK && bare;
      if (ok) *out = bare;
      curl_free(bare);
    }
  }
  curl_url_cleanup(h);
  return ok;
}

}  // namespace

int sceHttpCreateRequestWithURL(int connectionId, int method, const char* url, uint64_t contentLength) {
  if (!url || !*url) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto c = FindConnection(connectionId);
  if (!c) return SCE_HTTP_ERROR_UNKNOWN_ID;
  auto r = std::make_shared<Request>();
  r->conn = c;
  // Any method other than POST and HEAD is treated as GET.
  r->method = (method == SCE_HTTP_METHOD_POST || method == SCE_HTTP_METHOD_HEAD) ? method : SCE_HTTP_METHOD_GET;
  if (!WireUrl(url, &r->url)) return SCE_HTTP_ERROR_NO_MEMORY;
  r->declaredLength = contentLength;
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  r->id = NextId(l);
  l.requests[r->id] = r;
  return r->id;
}

int sceHttpDeleteRequest(int requestId) {
  // Lives outside the locked block, so the handles are freed after the mutex is released, or later
  // still when another thread is using the request.
  std::shared_ptr<Request> r;
  {
    Library& l = L();
    std::lock_guard<std::mutex> lk(l.m);
    auto it = l.requests.find(requestId);
    if (it == l.requests.end()) return SCE_HTTP_ERROR_UNKNOWN_ID;
    r = std::move(it->second);
    l.requests.erase(it);
  }
  return 0;
}

int sceHttpAddExtraHeader(int requestId, const char* name, const char* value, int) {
  // A line break would let one header carry further ones, and a colon in the name would shift
  // where the value starts.
  if (!name || !*name || !value || strpbrk(name, ":\r\n") || strpbrk(value, "\r\n"))
    return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // The header list was built when the request was sent; a later addition would not reach that
  // transfer.
  if (r->started) return SCE_HTTP_ERROR_INVALID_VALUE;
  r->headers.emplace_back(name, value);
  return 0;
}

int sceHttpDeleteHeader(int requestId, const char* name) {
  if (!name || !*name || strpbrk(name, ":\r\n")) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  if (r->started) return SCE_HTTP_ERROR_INVALID_VALUE;
  std::string n = name;
  // First the caller's own headers of that name go, then the name is noted so that libcurl's own
  // version is left out as well.
  r->headers.erase(
      std::remove_if(r->headers.begin(), r->headers.end(), [&](const auto& h) { return EqualNoCase(h.first, name); }),
      r->headers.end());
  if (EqualNoCase(n, "Content-Length")) return 0;  // the library writes the body's length itself
  r->deleted.push_back(n);
  return 0;
}

int sceHttpSetAuthInfoCB(int requestId, SceHttpAuthInfoCallback callback, void* arg) {
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  r->authCb = callback;
  r->authArg = arg;
  if (callback) r->conn->authDisabled = false;  // asking for credentials switches authentication on again
  return 0;
}

int sceHttpSendRequest(int requestId, const void* data, unsigned size) {
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  if (r->aborted) return Fail(r.get(), SCE_HTTP_ERROR_ABORTED);
  // Headers, credentials and the mark that the callback was asked are kept, so a second sending
  // carries the credentials at once.
  if (r->started) {
    // sent before: the request goes out again from its first piece
    r->started = false;
    r->body.clear();
    r->error = 0;
    r->netErrno = 0;
    r->sslFailure = false;
    r->sslDetail = 0;
  }
  if (size > 0) {
    if (!data) return SCE_HTTP_ERROR_INVALID_VALUE;
    // Data for a GET or a HEAD is accepted and ignored.
    if (r->method == SCE_HTTP_METHOD_POST) r->body.append(static_cast<const char*>(data), size);
  }
  // the body may come in pieces: nothing goes out before the declared length is there
  if (r->method == SCE_HTTP_METHOD_POST && r->body.size() < r->declaredLength) return 0;
  r->started = true;
  int e = Begin(r.get());
  if (e != 0) return Fail(r.get(), e);
  Request* p = r.get();
  e = Drive(p, [p] { return p->headersDone; });
  // Drive returns 0 for a transfer that ended cleanly, which alone does not prove that a final
  // status line came.
  if (e == 0 && !p->headersDone) e = Fail(p, SCE_HTTP_ERROR_PROTOCOL);
  if (e != 0) return e;
  return AnswerChallenge(p);
}

int sceHttpAbortRequest(int requestId) {
  Library& l = L();
  std::lock_guard<std::mutex> lk(l.m);
  auto it = l.requests.find(requestId);
  if (it == l.requests.end()) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // Set before the wake-up, so that the sending thread finds it when its poll returns. The wake-up
  // is the one multi call that libcurl allows from another thread.
  it->second->aborted = true;
  curl_multi_wakeup(it->second->conn->multi);
  return 0;
}

int sceHttpGetStatusCode(int requestId, int* status) {
  if (!status) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // Without an answer, the reason for the failure is more useful than saying that nothing was
  // sent, so it comes first.
  if (!r->headersDone) return r->error ? r->error : SCE_HTTP_ERROR_BEFORE_SEND;
  *status = r->status;
  return 0;
}

int sceHttpGetAllHeader(int requestId, char** header, unsigned* length) {
  if (!header || !length) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // The pointer handed out below goes into the request: it is good until the request is sent again
  // or deleted.
  if (!r->headersDone) return r->error ? r->error : SCE_HTTP_ERROR_BEFORE_SEND;
  *header = r->header.data();
  *length = unsigned(r->header.size());
  return 0;
}

int sceHttpReadData(int requestId, void* data, unsigned size) {
  if (!data && size > 0) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  Request* p = r.get();
  if (!p->headersDone) return p->error ? p->error : SCE_HTTP_ERROR_BEFORE_SEND;
  if (size == 0) return 0;
  // Bytes already in the fifo satisfy this at once, without touching the network, even if the
  // transfer has failed since.
  if (int e = Drive(p, [p] { return p->fifoRead < p->fifo.size(); }); e != 0) return e;
  size_t n = std::min<size_t>(size, p->fifo.size() - p->fifoRead);
  if (n == 0) return 0;  // the end of the body
  memcpy(data, p->fifo.data() + p->fifoRead, n);
  p->fifoRead += n;
  if (p->fifoRead == p->fifo.size()) {
    p->fifo.clear();
    p->fifoRead = 0;
  }
  if (p->paused && p->fifo.size() - p->fifoRead < kFifoLimit) {
    // Cleared before the transfer resumes, because libcurl may call OnBody from inside the next
    // call, and that may pause again; clearing afterwards would lose the new pause.
    p->paused = false;
    curl_easy_pause(p->easy, CURLPAUSE_CONT);
  }
  return int(n);
}

int sceHttpGetNetworkErrno(int requestId, int* error) {
  if (!error) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  *error = r->netErrno;
  return 0;
}

int sceHttpsGetSslError(int requestId, int* code, uint32_t* detail) {
  if (!code || !detail) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto r = FindRequest(requestId);
  if (!r) return SCE_HTTP_ERROR_UNKNOWN_ID;
  // There is a detail only after a certificate failed its check; other TLS failures do not set it.
  if (!r->sslFailure) return SCE_HTTP_ERROR_INVALID_VALUE;
  *code = SCE_HTTPS_SSL_ERROR_CERT;
  *detail = r->sslDetail;
  return 0;
}

// ---- parsers

int sceHttpParseUri(SceHttpUri* out, const char* url, void* buffer, size_t* needed, size_t size) {
  // Called twice as a rule: without a buffer it only reports the size, with one it fills the
  // fields. Every pointer set in the result goes into that buffer, which must outlive it.
  if (!url) return SCE_HTTP_ERROR_INVALID_VALUE;
  GlobalInit();
  CURLU* h = curl_url();
  if (!h) return SCE_HTTP_ERROR_NO_MEMORY;
  int result = 0;
  if (curl_url_set(h, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    curl_url_cleanup(h);
    return SCE_HTTP_ERROR_INVALID_VALUE;
  }
  static const CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_USER,  CURLUPART_PASSWORD, CURLUPART_HOST,
                                    CURLUPART_PATH,   CURLUPART_QUERY, CURLUPART_FRAGMENT};
  std::string texts[7];
  bool present[7] = {};
  for (int i = 0; i < 7; i++) {
    char* part = nullptr;
    if (curl_url_get(h, parts[i], &part, 0) == CURLUE_OK && part) {
      texts[i] = part;
      present[i] = true;
      curl_free(part);
    }
  }
  char* port = nullptr;
  long portValue = 0;
  // Without a port in the URL, libcurl gives the scheme's own, such as 443 for https; a scheme it
  // does not know leaves 0.
  if (curl_url_get(h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port) {
    portValue = strtol(port, nullptr, 10);
    curl_free(port);
  }
  curl_url_cleanup(h);
  // Each part present takes its length and a terminator: scheme "http", host "a" and path "/" need
  // 5 + 2 + 2 = 9 bytes.
  size_t total = 0;
  for (int i = 0; i < 7; i++)
    if (present[i]) total += texts[i].size() + 1;
  if (!buffer) {
    if (!needed) return SCE_HTTP_ERROR_INVALID_VALUE;
    *needed = std::max<size_t>(total, 1);
    return 0;
  }
  if (!out || size < total) return SCE_HTTP_ERROR_INVALID_VALUE;
  const char** fields[7] = {&out->scheme, &out->userName, &out->password, &out->hostName,
                            &out->path,   &out->query,    &out->fragment};
  char* at = static_cast<char*>(buffer);
  for (int i = 0; i < 7; i++) {
    *fields[i] = nullptr;
    // An absent part stays null, which tells it from one that is present but empty.
    if (!present[i]) continue;
    memcpy(at, texts[i].c_str(), texts[i].size() + 1);
    *fields[i] = at;
    at += texts[i].size() + 1;
  }
  out->port = uint16_t(portValue);
  return result;
}

int sceHttpParseStatusLine(const char* text, size_t length, int* major, int* minor, int* status) {
  // On any refusal the three outputs are left as they were, so callers set their own defaults.
  // "HTTP/1.1 404" is the shortest form and gives 1, 1 and 404.
  if (!text || !major || !minor || !status) return SCE_HTTP_ERROR_INVALID_VALUE;
  // "HTTP/" digit "." digit blank three digits
  if (length < 12 || memcmp(text, "HTTP/", 5) != 0) return SCE_HTTP_ERROR_INVALID_VALUE;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(text[5]) || text[6] != '.' || !digit(text[7]) || text[8] != ' ') return SCE_HTTP_ERROR_INVALID_VALUE;
  if (!digit(text[9]) || !digit(text[10]) || !digit(text[11])) return SCE_HTTP_ERROR_INVALID_VALUE;
  // What follows the third digit must end the number, so "HTTP/1.1 2000" is refused and not read
  // as 200.
  if (length > 12 && text[12] != ' ' && text[12] != '\r' && text[12] != '\n') return SCE_HTTP_ERROR_INVALID_VALUE;
  *major = text[5] - '0';
  *minor = text[7] - '0';
  *status = (text[9] - '0') * 100 + (text[10] - '0') * 10 + (text[11] - '0');
  return 0;
}
