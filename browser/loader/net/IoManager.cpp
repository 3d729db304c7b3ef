// The I/O manager's helpers on responses (see IoManager.h): the response header read, status words and
// the mapping of transport errors and HTTP statuses to the codes its answers carry.
#include "browser/loader/net/IoManager.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/HttpDate.h"
#include "browser/loader/net/HttpTransport.h"

namespace {

// A decimal number as strtol reads it, saturated to the int range.
int SaturatedNumber(const char* text) {
  errno = 0;
  const long v = strtol(text, nullptr, 10);
  // The value is held as a long, so where long is wider than int a Content-Length of 3000000000
  // becomes INT_MAX instead of wrapping negative. Text without digits gives 0.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

}  // namespace

bool iom_firstTokenIs(const char* value, const char* token) {
  if (!value) return false;
  while (*value == ' ' || *value == '\t') value++;
  const size_t n = strcspn(value, "=; \t");
  // The lengths must agree as well, so a longer word that merely starts with the token does not
  // match.
  return n == strlen(token) && strncasecmp(value, token, n) == 0;
}

namespace {

// A header's first value in the text, freed by the holder.
struct Value {
  char* text;
  Value(const char* header, int length, const char* name) : text(http_header_from_text(header, length, name, 0)) {}
  ~Value() {
    if (text) E_free(nullptr, text);
  }
};

}  // namespace

int iom_readResponseHeader(const char* header, int length, iom_Response* out) {
  *out = iom_Response{};
  // Set before the first failure return, so a failed read also leaves both dates as "none given"
  // rather than 0, which for `expires` means must not be reused.
  out->expires = -1;
  out->lastModified = -1;
  if (!header || length < 0) return IOM_ERR_NO_MEMORY;
  out->data = buf_create(256);
  if (!out->data || buf_write(out->data, header, length) != length) {
    if (out->data) out->data = buf_free(out->data);
    return IOM_ERR_NO_MEMORY;
  }
  // The body is appended to the same stream later, so this length is what separates the two.
  out->headerLength = length;
  if (Value v(header, length, "Content-Length"); v.text) out->bodyLength = SaturatedNumber(v.text);
  if (Value v(header, length, "Last-Modified"); v.text) out->lastModified = http_parseDate(v.text);
  if (Value v(header, length, "Expires"); v.text) out->expires = http_parseDate(v.text);
  if (Value v(header, length, "Pragma"); iom_firstTokenIs(v.text, "no-cache")) out->expires = 0;
  Value control(header, length, "Cache-Control");
  if (iom_firstTokenIs(control.text, "no-cache") || iom_firstTokenIs(control.text, "no-store")) {
    out->expires = 0;
  } else if (iom_firstTokenIs(control.text, "max-age")) {
    const char* p = control.text + strcspn(control.text, "=");
    if (*p == '=') p++;
    while (*p == ' ' || *p == '\t') p++;
    // Added in 64 bits because the sum can pass INT_MAX: at second 1700000000, a saturated max-age
    // of 2147483647 gives 3847483647, stored as INT_MAX. A negative sum becomes 0.
    const int64_t at = int64_t(tm_time(nullptr)) + SaturatedNumber(p);
    out->expires = at > INT_MAX ? INT_MAX : at < 0 ? 0 : int(at);
  }
  Value type(header, length, "Content-Type");
  // Only the first ten characters count, so "text/plain; charset=utf-8" matches too.
  out->plainText = type.text && strncasecmp(type.text, "text/plain", 10) == 0;
  return 0;
}

int iom_beginResponse(int handle, iom_Response* out) {
  const char* header = http_getresponseallheader(handle);
  if (!header) {
    *out = iom_Response{};
    out->expires = out->lastModified = -1;
    return IOM_ERR_NO_MEMORY;
  }
  return iom_readResponseHeader(header, int(strlen(header)), out);
}

int iom_statusWord(int errorId) {
  if (errorId == IOM_ERR_FILE || errorId == IOM_ERR_NOT_CACHED || errorId == IOM_ERR_INTERNAL) return 404;
  if (errorId == IOM_ERR_CONNECT) return IOM_STATUS_NO_CONNECTION;
  // Ids run downwards, so FIRST is the upper bound: -312 gives 1600 + 2 = 1602.
  if (errorId <= IOM_ERR_TLS_FIRST && errorId >= IOM_ERR_TLS_LAST) {
    return IOM_STATUS_TLS_BASE + (IOM_ERR_TLS_FIRST - errorId);
  }
  if (errorId <= IOM_ERR_STATUS_FIRST && errorId >= IOM_ERR_STATUS_LAST) {
    // For example, -319 (HTTP 404) gives 1400 + 4 = 1404.
    return IOM_STATUS_HTTP_BASE + (IOM_ERR_STATUS_FIRST - errorId);
  }
  return 400;
}

int iom_mapTransportError(int error) {
  if (error >= 0) return 0;
  switch (error) {
    case HTTP_ERR_ARG: return IOM_ERR_BAD_REQUEST;
    case HTTP_ERR_CONNECT: return IOM_ERR_CONNECT;
    case HTTP_ERR_NO_HEADER: return IOM_ERR_HTTP;
    case HTTP_ERR_NO_MEMORY: return IOM_ERR_NO_MEMORY;
    default: break;
  }
  // Relies on both TLS ranges listing their failures in the same order: -109 lies 2 below -107, so
  // it becomes -312.
  if (error <= HTTP_ERR_SSL_INVALID && error >= HTTP_ERR_SSL_UNKNOWN_CA) {
    return IOM_ERR_TLS_FIRST - (HTTP_ERR_SSL_INVALID - error);
  }
  return IOM_ERR_REFUSED;
}

int iom_statusError(int status) {
  if (status == 400) return IOM_ERR_STATUS_FIRST;
  // 404 becomes -315 - 4 = -319. 401 is left out, since the request slot delivers that response
  // like a normal page.
  if (status >= 402 && status <= 416) return IOM_ERR_STATUS_FIRST - (status - 400);
  if (status <= HTTP_ERR_SSL_INVALID && status >= HTTP_ERR_SSL_UNKNOWN_CA) return iom_mapTransportError(status);
  return IOM_ERR_HTTP;
}
