// The console's HTTP and HTTPS library, over libcurl, and the URL and status-line parsers that go
// with it.
//
// Objects are templates (settings), connections (one scheme, host and port; a kept-alive socket lives
// as long as its connection) and requests (one exchange on a connection). Ids are positive ints from
// one table kept under a lock, so a game thread and the browser's threads may use the library at once.
//
// A request works in two halves on the caller's thread: sceHttpSendRequest sends (the body may come in
// several pieces until the declared length is reached) and returns once the headers of the final
// response are in; sceHttpReadData then reads the body, at most the asked bytes a call, 0 at its end.
// Only the final response is shown: 1xx answers and an answered 401 round stay inside the library.
// Credentials go out only in that round: user information in a URL ("user:password@host") is never
// sent, and the credentials the callback gives go only to the request's own server. A response whose
// Content-Length lines disagree is refused (its body's end cannot be known).
// sceHttpAbortRequest, from any other thread, makes a blocked send or read return
// SCE_HTTP_ERROR_ABORTED.
//
// Time-outs are inactivity timers on the platform clock (so virtual time drives them in headless runs):
// no byte for the connect/send time-out before the request has gone out, or for the receive time-out
// after.
//
// TLS: server certificates are always verified, the peer against the system's certificate store or the
// bundle given to PlatformHttpSetCaBundle, and the host name against the certificate.
// sceHttpsDisableOption is accepted and remembered but never switches verification off.
//
// Error codes of this stand-in (its own choice where the console's values are not known):
//   SCE_HTTP_ERROR_ABORTED        the request was aborted
//   SCE_HTTP_ERROR_NETWORK        a socket error; sceHttpGetNetworkErrno gives its number
//                                 (ECONNREFUSED, ECONNRESET, EPIPE...)
//   SCE_HTTP_ERROR_SSL            TLS verification failed; sceHttpsGetSslError gives the detail
//   SCE_HTTP_ERROR_TIMEOUT        a time-out passed
//   SCE_HTTP_ERROR_RESOLVER       the host name could not be resolved
//   SCE_HTTP_ERROR_TLS_HANDSHAKE  TLS failed for another reason than verification
//   SCE_HTTP_ERROR_PROTOCOL       the server's answer was not HTTP, ended before its headers, or broke
//                                 its framing: conflicting Content-Length lines, a bad chunk, a header
//                                 line past the library's limit
//   SCE_HTTP_ERROR_BEFORE_SEND    headers or status asked for before they arrived
//   SCE_HTTP_ERROR_UNKNOWN_ID, SCE_HTTP_ERROR_INVALID_VALUE, SCE_HTTP_ERROR_NO_MEMORY
// A connection is only parsed when it is created; nothing is resolved or connected until a request is
// sent, so a host that does not resolve fails in sceHttpSendRequest with SCE_HTTP_ERROR_RESOLVER.
//
// sceHttpsGetSslError answers SCE_HTTPS_SSL_ERROR_CERT with one detail bit:
//   0x02 the certificate is not valid (bad signature, unusable, another verification failure)
//   0x04 the host name does not match the certificate
//   0x08 the certificate has expired
//   0x10 the certificate is not valid yet
//   0x20 the issuing authority is unknown (self-signed, issuer not in the store)
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int SCE_HTTP_ERROR_ABORTED = int(0x8041040Eu);
constexpr int SCE_HTTP_ERROR_NETWORK = int(0x80431063u);
constexpr int SCE_HTTP_ERROR_SSL = int(0x80431075u);
constexpr int SCE_HTTP_ERROR_TIMEOUT = int(0x80431068u);
constexpr int SCE_HTTP_ERROR_RESOLVER = int(0x80436001u);
constexpr int SCE_HTTP_ERROR_TLS_HANDSHAKE = int(0x80435001u);
constexpr int SCE_HTTP_ERROR_PROTOCOL = int(0x80431060u);
constexpr int SCE_HTTP_ERROR_BEFORE_SEND = int(0x80431020u);
constexpr int SCE_HTTP_ERROR_UNKNOWN_ID = int(0x80431100u);
constexpr int SCE_HTTP_ERROR_INVALID_VALUE = int(0x804311FEu);
constexpr int SCE_HTTP_ERROR_NO_MEMORY = int(0x80431022u);
constexpr int SCE_HTTPS_SSL_ERROR_CERT = int(0x80435060u);

constexpr uint32_t SCE_HTTPS_DETAIL_INVALID = 0x02;
constexpr uint32_t SCE_HTTPS_DETAIL_NAME = 0x04;
constexpr uint32_t SCE_HTTPS_DETAIL_EXPIRED = 0x08;
constexpr uint32_t SCE_HTTPS_DETAIL_NOT_YET_VALID = 0x10;
constexpr uint32_t SCE_HTTPS_DETAIL_UNKNOWN_CA = 0x20;

// Methods of sceHttpCreateRequestWithURL.
constexpr int SCE_HTTP_METHOD_GET = 0;
constexpr int SCE_HTTP_METHOD_POST = 1;
constexpr int SCE_HTTP_METHOD_HEAD = 2;

// The public suffix list (libpsl over Debian's list, the newer of the built-in and the installed one),
// for cookie domains. PlatformHttpIsPublicSuffix: whether anyone may register names under the domain
// ("com", "co.jp", "github.io"; a single label counts as one, an address never; letters without
// case; without a list every name counts as one).
// PlatformHttpRegistrableDomain: the tail of the host that is its registrable domain (the public suffix
// and one label more: "example.co.jp" of "a.example.co.jp"), a pointer into `host`; NULL for a public
// suffix itself, an address or no host.
bool PlatformHttpIsPublicSuffix(const char* domain);
const char* PlatformHttpRegistrableDomain(const char* host);
// Whether every Content-Length line of a response's header block (CR LF lines; names without case,
// every member of a comma list) gives the same length; a block without one agrees.
bool PlatformHttpContentLengthsAgree(const char* block, size_t length);

// Library set-up (the host's). The HTTP calls work without it; init and end are counted.
int sceHttpInit(unsigned poolSize);
int sceHttpEnd();
int sceHttpsInit();
int sceHttpsEnd();
// The SSL library's pool, the default certificates (the system's store is always used) and the HTTP
// cache (the library keeps none): accepted and counted, so that starts and ends pair up.
int sceSslInit(unsigned poolSize);
int sceSslEnd();
int sceHttpsLoadDefaultCert(int, int);
int sceHttpInitCache(unsigned size);
int sceHttpEndCache();
int sceHttpsDisableOption(unsigned options);  // remembered; verification stays on
int sceHttpsEnableOption(unsigned options);
// The CA bundle verification uses from now on (a PEM file); NULL or "" is the system's store.
void PlatformHttpSetCaBundle(const char* path);

// Templates: agent text (NULL none), 1 for HTTP/1.1 else 1.0, a third word kept.
int sceHttpCreateTemplate(const char* agent, int http11, int autoProxy);
int sceHttpDeleteTemplate(int templateId);
int sceHttpEnableKeepAlive(int templateId);
int sceHttpDisableKeepAlive(int templateId);
int sceHttpDisableRedirect(int templateId);  // redirects are never followed; accepted for the record
int sceHttpDisableCookie(int templateId);    // the library keeps no cookies
int sceHttpDisableCache(int templateId);     // nor a cache
int sceHttpSetConnectTimeOut(int templateId, unsigned microseconds);
int sceHttpSetSendTimeOut(int templateId, unsigned microseconds);
int sceHttpSetRecvTimeOut(int templateId, unsigned microseconds);

// Connections: the URL's scheme ("http" or "https"), host and port; a text that is no such URL fails.
int sceHttpCreateConnectionWithURL(int templateId, const char* url, int keepAlive);
int sceHttpDeleteConnection(int connectionId);  // closes its kept-alive socket
// No 401 round on the connection until a request of it is given an authentication callback again.
int sceHttpDisableAuth(int connectionId);

// Requests.
int sceHttpCreateRequestWithURL(int connectionId, int method, const char* url, uint64_t contentLength);
int sceHttpDeleteRequest(int requestId);
// Extra headers go out in the order they were added, after the library's own Host line; a name the
// library writes itself (Accept, User-Agent) is replaced by the extra one.
int sceHttpAddExtraHeader(int requestId, const char* name, const char* value, int mode);
int sceHttpDeleteHeader(int requestId, const char* name);

// Called when the server answers 401 with a Basic challenge. The callback writes a user name and a
// password (each at most 256 characters and a NUL) into the buffers, may hand back a body to send
// again (*body, *bodyLength; NULL keeps none), and answers 0 to go on; anything else gives the 401
// to the caller. Called at most once per request.
using SceHttpAuthInfoCallback = int (*)(int requestId, const char* realm, char* userName, char* password,
                                        const uint8_t** body, size_t* bodyLength, int* save, void* arg);
int sceHttpSetAuthInfoCB(int requestId, SceHttpAuthInfoCallback callback, void* arg);

int sceHttpSendRequest(int requestId, const void* data, unsigned size);
int sceHttpAbortRequest(int requestId);
int sceHttpGetStatusCode(int requestId, int* status);
// The raw header text of the final response: status line, header lines and the empty line, every line
// ended by CR LF. Owned by the request.
int sceHttpGetAllHeader(int requestId, char** header, unsigned* length);
int sceHttpReadData(int requestId, void* data, unsigned size);
int sceHttpGetNetworkErrno(int requestId, int* error);
int sceHttpsGetSslError(int requestId, int* code, uint32_t* detail);

// URL parser. A first call with buffer NULL sets *needed; a second with a buffer of that size fills
// the record, whose texts point into the buffer (NULL when the URL has none). Port: the written one,
// else 80 for http and 443 for https. 0, or SCE_HTTP_ERROR_INVALID_VALUE for no such URL.
struct SceHttpUri {
  const char* scheme;
  const char* userName;
  const char* password;
  const char* hostName;
  const char* path;
  const char* query;
  const char* fragment;
  uint16_t port;
};
int sceHttpParseUri(SceHttpUri* out, const char* url, void* buffer, size_t* needed, size_t size);

// Status-line parser: "HTTP/x.y nnn ..." at the start of the text. 0, or SCE_HTTP_ERROR_INVALID_VALUE.
int sceHttpParseStatusLine(const char* text, size_t length, int* major, int* minor, int* status);
