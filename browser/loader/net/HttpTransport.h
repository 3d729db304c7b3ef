// The HTTP transport: one HTTP or HTTPS request at a time for the I/O manager, over the platform's
// HTTP library. The I/O manager never blocks: `http_send` starts a request and returns; a sender
// thread ("pspBrowser-HttpSndReq") makes the blocking library calls and fills the request's response
// buffer; the I/O manager polls `http_state` and reads the body with `http_read` step by step.
//
// A request object is referred to by an int handle (0 = none; every operation given 0 or a handle
// that is no live object answers HTTP_ERR_ARG or NULL). The object keeps its platform connection
// between requests, so consecutive requests to the same scheme, host and port share one kept-alive
// connection; deleting the object closes it.
//
// A request that fails before its response headers arrive is sent again by `http_state`, at most
// HTTP_MAX_RESENDS times; then its error is reported.
#pragma once

#include <cstdint>

#include "browser/host/base/LstBuf.h"
#include "browser/host/os/OSTask.h"
#include "platform/PlatformHttp.h"

struct iom_Response;

// Errors of the transport (any other negative value is a platform code passed through).
constexpr int HTTP_FAILED = -1;           // http_init and http_term
constexpr int HTTP_ERR_ARG = -100;        // bad handle, method or URL; URL without host; failed abort wait
constexpr int HTTP_ERR_CONNECT = -101;    // the connection could not be created
constexpr int HTTP_ERR_NO_HEADER = -102;  // no response header
constexpr int HTTP_ERR_NO_MEMORY = -103;
constexpr int HTTP_END = -105;       // http_read: the end of the body (not an error)
constexpr int HTTP_ERR_SEMA = -106;  // the close semaphore could not be created
constexpr int HTTP_ERR_SSL_INVALID = -107;
constexpr int HTTP_ERR_SSL_NAME = -108;
constexpr int HTTP_ERR_SSL_EXPIRED = -109;
constexpr int HTTP_ERR_SSL_NOT_YET_VALID = -110;
constexpr int HTTP_ERR_SSL_UNKNOWN_CA = -111;

// What http_state answers besides an error (and how far a request got).
enum http_Phase : int {
  HTTP_PHASE_IDLE = 0,
  HTTP_PHASE_UNDER_WAY = 1,
  HTTP_PHASE_HEADERS = 2,  // the response headers are in
  HTTP_PHASE_FINISHED = 3,
};

// The sender thread's steps through a request.
enum http_Step : int {
  HTTP_STEP_FAILED = -1,
  HTTP_STEP_NONE = 0,
  HTTP_STEP_CONNECTING = 1,
  HTTP_STEP_CONNECTED = 2,
  HTTP_STEP_CREATED = 3,
  HTTP_STEP_SENDING = 4,
  HTTP_STEP_HEADERS = 5,
  HTTP_STEP_READING = 6,
  HTTP_STEP_DONE = 7,
};

// The protocol versions of http_create.
constexpr int HTTP_VERSION_10 = 10;
constexpr int HTTP_VERSION_11 = 11;

constexpr int HTTP_MAX_RESENDS = 2;
constexpr int HTTP_READ_SIZE = 2048;
constexpr int HTTP_SEND_PIECE = 256;
constexpr int HTTP_READ_AHEAD = 4096;  // unread bytes the sender thread buffers before it yields

// Option bits: 1 keep the library's Content-Length header, 2 follow a 3xx inside http_state.
constexpr uint32_t HTTP_OPT_KEEP_CONTENT_LENGTH = 0x2;
constexpr uint32_t HTTP_OPT_FOLLOW_3XX = 0x4;

// Notification callback: (argument, kind, value, four texts).
using http_NotifyCallback = int (*)(void* arg, int kind, int value, const char* a, const char* b, const char* c,
                                    const char* d);

// An extra request header, in list order.
struct http_Header {
  lst_Node link;
  char* name;
  char* value;
};

// A cached response header value: the index-th occurrence of the name.
struct http_HeaderValue {
  lst_Node link;
  char* name;
  int index;
  char* value;
};

// A parsed URL and its text buffer.
struct http_Uri {
  SceHttpUri uri;
  void* buffer;
};

struct http_Request {
  int error;  // the first error of the request, 0 none
  uint32_t options;
  buf_Stream* response;  // received body bytes
  char* headerText;
  int headerLength;
  lst_Node headerValues;
  int phase;  // http_Phase
  int step;   // http_Step
  int reported;
  int http11;
  char* url;
  char* method;
  int methodKind;
  char* user;
  char* password;
  char* proxyHost;
  char* proxyUser;
  char* proxyPassword;
  int proxyPort;
  SceUID closeSema;
  OS_mutex_t stateLock;
  OS_mutex_t requestLock;
  http_NotifyCallback notify;
  void* notifyArg;
  http_Uri* uri;
  http_Uri* previousUri;
  int templateId;
  int connection;
  int request;
  lst_Node directHeaders;
  lst_Node proxyHeaders;
  buf_Stream* body;
  int bodyLength;
  int resends;
};

// Starts the sender thread (once): 0, -1 on failure. http_term stops it.
int http_init();
int http_term();

int http_create(int version);  // HTTP_VERSION_10 or _11; the handle, 0 on failure
int http_delete(int handle);
int http_set_options(int handle, uint32_t bits);
int http_set_notify(int handle, http_NotifyCallback callback, void* arg);
int http_set_credentials(int handle, const char* user, const char* password);
int http_set_proxy(int handle, const char* host, int port, const char* user, const char* password);
int http_set_header(int handle, const char* name, const char* value);
int http_set_proxy_header(int handle, const char* name, const char* value);
int http_send(int handle, const char* method, const char* url, const void* body, int length);
int http_state(int handle);  // HTTP_PHASE_UNDER_WAY, _HEADERS, _FINISHED, or an error
int http_getstatuscode(int handle, int* version);
const char* http_getresponseallheader(int handle);
const char* http_getresponseheader(int handle, const char* name, int index);
// The index-th (0 = first) value of a header in a raw header text of that length, a new text of the
// default pool, NULL when absent: the lines that begin with the name followed by blanks and ':'
// (letters without case); the value after ':' and blanks, up to CR, LF or the end.
char* http_header_from_text(const char* text, int length, const char* name, int index);
int http_read(int handle, void* destination, int length);
int http_abort(int handle, int unused);
int http_clear_error(int handle);

// Response header getters, one per name.
// clang-format off
#define HTTP_RESPONSE_HEADERS(X)                                                                           \
  X(Age, "Age")                                                                                            \
  X(Allow, "Allow") X(CacheControl, "Cache-Control") X(Connection, "Connection")                           \
  X(ContentEncoding, "Content-Encoding") X(ContentLanguage, "Content-Language")                            \
  X(ContentLength, "Content-Length") X(ContentLocation, "Content-Location") X(ContentType, "Content-Type") \
  X(ETag, "ETag") X(Expires, "Expires") X(LastModified, "Last-Modified") X(Location, "Location")           \
  X(Pragma, "Pragma") X(ProxyAuthenticate, "Proxy-Authenticate") X(RetryAfter, "Retry-After")              \
  X(Server, "Server") X(TransferEncoding, "Transfer-Encoding") X(WWWAuthenticate, "WWW-Authenticate")
// clang-format on
#define HTTP_DECLARE_GETTER(fn, name) const char* http_get##fn(int handle);
HTTP_RESPONSE_HEADERS(HTTP_DECLARE_GETTER)
#undef HTTP_DECLARE_GETTER
const char* http_getSetCookie(int handle, int index);

// Request header setters, one per name, for the direct list and the proxy list. Connection and
// Content-Length take their value and do nothing (the library writes them).
// clang-format off
#define HTTP_REQUEST_HEADERS(X)                                                                                \
  X(Accept, "Accept")                                                                                          \
  X(AcceptCharset, "Accept-Charset") X(AcceptEncoding, "Accept-Encoding") X(AcceptLanguage, "Accept-Language") \
  X(Allow, "Allow") X(CacheControl, "Cache-Control") X(ContentEncoding, "Content-Encoding")                    \
  X(ContentLanguage, "Content-Language") X(ContentLocation, "Content-Location") X(ContentType, "Content-Type") \
  X(Cookie, "Cookie") X(Date, "Date") X(Expect, "Expect") X(Expires, "Expires") X(From, "From")                \
  X(Host, "Host") X(IfMatch, "If-Match") X(IfModifiedSince, "If-Modified-Since")                               \
  X(IfNoneMatch, "If-None-Match") X(IfUnmodifiedSince, "If-Unmodified-Since")                                  \
  X(LastModified, "Last-Modified") X(Pragma, "Pragma") X(ProxyAuthorization, "Proxy-Authorization")            \
  X(ProxyConnection, "Proxy-Connection") X(Referer, "Referer") X(TransferEncoding, "Transfer-Encoding")        \
  X(UserAgent, "User-Agent")
// clang-format on
#define HTTP_DECLARE_SETTER(fn, name)              \
  int http_set##fn(int handle, const char* value); \
  int http_proxySet##fn(int handle, const char* value);
HTTP_REQUEST_HEADERS(HTTP_DECLARE_SETTER)
#undef HTTP_DECLARE_SETTER
// Connection and Content-Length belong to the HTTP library: these four accept the value and ignore it.
int http_setConnection(int handle, const char* value);
int http_proxySetConnection(int handle, const char* value);
int http_setContentLength(int handle, const char* value);
int http_proxySetContentLength(int handle, const char* value);

// The request headers the browser adds before each request: User-Agent, Date, Accept,
// Accept-Encoding, If-Modified-Since (when `cached` has a Last-Modified time), Cookie, then the
// caller's header lines (CR LF separated) in their order; "Authorization" and "Proxy-Authorization"
// lines become credentials. 0, or -301 on failure.
int iom_buildRequestHeaders(int handle, const char* url, const iom_Response* cached, const char* lines, int linesLength,
                            int requestTag);
