// URL records (see UrlInfo.h).
#include "browser/host/base/UrlInfo.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/AuthCache.h"
#include "browser/host/os/EMem.h"

// url_getDevice returns an index into this list, so the order fixes the device numbers.
const char* const url_devices[] = {"umd", "ms", nullptr};

namespace {

constexpr int kMaxFilePath = 2048;

void release(void* p) {
  if (p) E_free(nullptr, p);
}

// Joins prefix, bytes and suffix in one new block: "http" with the suffix ":" takes 6 bytes.
// `bytes` needs no terminator and may be null when `len` is 0.
char* copyBytes(const char* bytes, size_t len, const char* prefix = "", const char* suffix = "") {
  const size_t pl = strlen(prefix), sl = strlen(suffix);
  char* copy = static_cast<char*>(E_malloc(nullptr, pl + len + sl + 1));
  if (!copy) return nullptr;
  memcpy(copy, prefix, pl);
  if (len) memcpy(copy + pl, bytes, len);
  memcpy(copy + pl + len, suffix, sl);
  copy[pl + len + sl] = 0;
  return copy;
}

bool present(const url_Part& p) { return p.ptr != nullptr; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr int kNotHex = -1;
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return kNotHex;
}

// Two absent texts are equal, but an absent one differs from an empty one.
bool sameText(const char* a, const char* b) { return (!a && !b) || (a && b && strcmp(a, b) == 0); }

// An output buffer of known capacity (sized by the caller for the worst case).
struct Out {
  char* buf;
  size_t n;
  // An absent part arrives as null with length 0; the test keeps that null away from memcpy.
  // Nothing here checks the capacity.
  void add(const char* s, size_t len) {
    if (len) memcpy(buf + n, s, len);
    n += len;
  }
  void add(const url_Part& p) { add(p.ptr, static_cast<size_t>(p.len)); }
  void add(char c) { buf[n++] = c; }
};

// Cuts the path back to just after the "/" before its last segment (a "/" ending it does not count);
// false when there is no such "/".
bool cutLastSegment(char* path, size_t* len) {
  // "/a/b/" is cut to "/a/": the last "/" is stepped over, then "b".
  size_t end = *len;
  if (end > 0 && path[end - 1] == '/') --end;
  while (end > 0 && path[end - 1] != '/') --end;
  // `*len` stays as it was on failure, which removeDots relies on when it keeps the rest of the
  // path.
  if (end == 0) return false;
  *len = end;
  return true;
}

// Removes dot segments from the path in place, left to right, in the browser's way: "../" is
// recognised at any position, and "../" with nothing left to remove is dropped with the rest copied.
size_t removeDots(char* p, size_t len) {
  // `i` reads and `out` writes in the same buffer; `out` never passes `i`, so no unread character
  // is overwritten. For "/a/b/../c", "/a/b/" is copied, "../" cuts it to "/a/", and "c" makes
  // "/a/c".
  size_t out = 0, i = 0;
  while (i < len) {
    const char* s = p + i;
    const size_t rest = len - i;
    const bool segmentStart = i == 0 || p[i - 1] == '/';
    // There is no test for a segment start here, so "x/a../b" becomes "x/b".
    if (rest >= 3 && s[0] == '.' && s[1] == '.' && s[2] == '/') {
      i += 3;
      // "/../../x" comes here with "/" written: the further "../" is skipped and the result is
      // "/x". The tail is moved as it stands, so a "/./" later in it survives.
      if (!cutLastSegment(p, &out)) {
        while (len - i >= 3 && p[i] == '.' && p[i + 1] == '.' && p[i + 2] == '/') i += 3;
        memmove(p + out, p + i, len - i);
        return out + (len - i);
      }
    } else if (rest == 2 && s[0] == '.' && s[1] == '.' && segmentStart) {
      // A closing ".." removes its parent, "/a/b/.." giving "/a/". At the root the cut fails and
      // "/" stays, so the result needs no test.
      cutLastSegment(p, &out);
      return out;
    } else if (rest >= 3 && s[0] == '/' && s[1] == '.' && s[2] == '/') {
      // Drops "/." and stays on the second "/", which may begin another "/./": "/././x" ends as
      // "/x".
      i += 2;
    } else if (out == 0 && i == 0 && rest >= 2 && s[0] == '.' && s[1] == '/') {
      i += 2;
    } else if (rest == 1 && s[0] == '.' && segmentStart) {
      // A closing "." goes but the "/" before it stays: "/a/." gives "/a/".
      return out;
    } else {
      p[out++] = p[i++];
    }
  }
  return out;
}

int setPart(char** field, const char* text, char prefix, char suffix) {
  if (!text || !*text) {
    release(*field);
    *field = nullptr;
    return 0;
  }
  const size_t len = strlen(text);
  // A zero character makes an empty string, so nothing is added when no mark is wanted or the text
  // already has it: "q=1" and "?q=1" both become "?q=1". The text is not empty here, so its first
  // and last characters exist.
  const char pre[2] = {prefix && text[0] != prefix ? prefix : '\0', 0};
  const char suf[2] = {suffix && text[len - 1] != suffix ? suffix : '\0', 0};
  char* copy = copyBytes(text, len, pre, suf);
  if (!copy) return URL_ERROR;
  // The old text is given back after the copy succeeded. That keeps the record whole on failure
  // and lets `text` point into the field being replaced.
  release(*field);
  *field = copy;
  return 0;
}

}  // namespace

char* url_trim(const char* text) {
  if (!text) return nullptr;
  size_t start = 0, end = strlen(text);
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  // A text of blanks alone gives an empty string; null means a null input or no memory.
  return copyBytes(text + start, end - start);
}

void url_split(url_Parts* out, const char* text) {
  *out = url_Parts{};
  if (!text || !*text) return;
  // The first of these characters decides: "a.b:80/c" stops at the ".", so it has no scheme and is
  // a path as a whole.
  size_t i = strcspn(text, ":./#?");
  if (text[i] == ':') {
    out->scheme = {text, static_cast<int>(i)};
    ++i;
  } else {
    i = 0;
  }
  if (text[i] == '/' && text[i + 1] == '/') {
    i += 2;
    const size_t hostStart = i;
    if (out->scheme.len == 4 && strncasecmp(text, "file", 4) == 0) {
      i += strcspn(text + i, "/");
      out->host = {text + hostStart, static_cast<int>(i - hostStart)};
    } else {
      // Steps over a bracketed address so that its colons are not taken for a port: "[::1]:80"
      // gives host "[::1]" and port "80".
      if (text[i] == '[') {
        const char* close = strchr(text + i, ']');
        if (close) i = static_cast<size_t>(close - text) + 1;
      }
      // For "u:p@h:81/" the first ":" has a "@" in the stretch after it, so the scan goes on
      // behind the "@"; the second has none and ends the host "u:p@h".
      for (;;) {
        i += strcspn(text + i, "/#?:");
        if (text[i] != ':') break;
        // A ":" followed by "@" before the next "/", ":", "#" or "?" belongs to user information.
        const size_t stretch = strcspn(text + i + 1, "/:#?");
        const char* at = static_cast<const char*>(memchr(text + i + 1, '@', stretch));
        if (!at) break;
        i = static_cast<size_t>(at - text) + 1;
      }
      out->host = {text + hostStart, static_cast<int>(i - hostStart)};
      // The ":" is consumed even without digits, leaving the port absent. Whatever follows the
      // digits begins the path: "h:81x/a" has the path "x/a".
      if (text[i] == ':' && i > hostStart) {
        ++i;
        const size_t digits = strspn(text + i, "0123456789");
        if (digits) out->port = {text + i, static_cast<int>(digits)};
        i += digits;
      }
    }
  }
  // The earlier of "?" and "#" ends the path, so in "/a#b?c" the "?c" belongs to the fragment.
  const size_t pathLen = strcspn(text + i, "?#");
  if (pathLen) out->path = {text + i, static_cast<int>(pathLen)};
  i += pathLen;
  if (text[i] == '?') {
    const size_t queryLen = strcspn(text + i, "#");
    out->query = {text + i, static_cast<int>(queryLen)};
    i += queryLen;
  }
  // After the path and the query, what is left can only be a "#" or the end of the text.
  if (text[i]) out->fragment = {text + i, static_cast<int>(strlen(text + i))};
}

url_Info* url_parse(const char* text) {
  if (!text) return nullptr;
  char* trimmed = url_trim(text);
  if (!trimmed) return nullptr;
  auto* info = static_cast<url_Info*>(E_malloc(nullptr, sizeof(url_Info)));
  if (!info) {
    release(trimmed);
    return nullptr;
  }
  *info = url_Info{};
  url_Parts p;
  url_split(&p, trimmed);
  bool ok = true;
  // Copies one part into its field. After the first failed copy the later calls do nothing, and
  // their fields stay null for url_free; an absent part is no failure.
  auto take = [&](char** field, const url_Part& part, const char* suffix) {
    if (ok && present(part)) ok = (*field = copyBytes(part.ptr, static_cast<size_t>(part.len), "", suffix)) != nullptr;
  };
  take(&info->scheme, p.scheme, ":");
  take(&info->host, p.host, "");
  take(&info->path, p.path, "");
  take(&info->query, p.query, "");
  take(&info->fragment, p.fragment, "");
  int64_t port = 0;
  for (int k = 0; k < p.port.len; ++k) {
    // Clamping after each digit keeps the 64-bit sum from overflowing, however many digits follow:
    // "99999999999" ends as 2147483647.
    port = port * 10 + (p.port.ptr[k] - '0');
    if (port > INT32_MAX) port = INT32_MAX;  // a port too long for its field saturates
  }
  info->port = static_cast<int32_t>(port);
  // The parts in `p` point into this block, so it is released after the copies are made and the
  // port is read.
  release(trimmed);
  if (!ok) {
    url_free(info);
    return nullptr;
  }
  return info;
}

void url_free(url_Info* info) {
  if (!info) return;
  for (char* text : {info->scheme, info->host, info->path, info->query, info->fragment}) release(text);
  release(info);
}

char* url_toString(const url_Info* info) {
  if (!info) return nullptr;
  char port[16] = "";
  // A host without a scheme is left out of the text.
  const bool withHost = info->scheme && info->host;
  if (withHost && info->port != 0 && info->port != 80) snprintf(port, sizeof port, ":%d", info->port);
  size_t len = 0;
  // The length is summed under the same conditions as the writing below; the two must change
  // together. The scheme text already holds its ":", so the authority adds just the "//".
  for (const char* t : {info->scheme, info->path, info->query, info->fragment}) len += t ? strlen(t) : 0;
  if (withHost) len += 2 + strlen(info->host) + strlen(port);
  char* s = static_cast<char*>(E_malloc(nullptr, len + 1));
  if (!s) return nullptr;
  Out out{s, 0};
  if (info->scheme) out.add(info->scheme, strlen(info->scheme));
  if (withHost) {
    out.add("//", 2);
    out.add(info->host, strlen(info->host));
    out.add(port, strlen(port));
  }
  for (const char* t : {info->path, info->query, info->fragment}) {
    if (t) out.add(t, strlen(t));
  }
  s[out.n] = 0;
  return s;
}

char* url_resolveRef(const char* base, const char* reference) {
  url_Parts R, B;
  bool haveB = false;
  // An empty reference stands for the base itself, which is then split as if it were the
  // reference, fragment included.
  if (!reference || !*reference) {
    url_split(&R, base);
  } else {
    url_split(&R, reference);
    // A reference with its own scheme takes nothing from the base.
    if (!present(R.scheme) && base && *base) {
      url_split(&B, base);
      haveB = true;
    }
  }
  if (!haveB) B = url_Parts{};

  // The path pieces: the base's directory (or its whole path), then the reference's path.
  url_Part basePiece{nullptr, 0};
  const bool rAbsolute = present(R.host) || (present(R.path) && R.path.ptr[0] == '/');
  if (!rAbsolute && present(B.path)) {
    // With a path in the reference, the base path is kept up to its last "/": "/a/b.html" and "c"
    // give "/a/c". Without one, as for "?q", the whole base path stays.
    if (present(R.path)) {
      int k = B.path.len;
      while (k > 0 && B.path.ptr[k - 1] != '/') --k;
      basePiece = {B.path.ptr, k};
    } else {
      basePiece = B.path;
    }
  }
  const url_Part& scheme = present(R.scheme) ? R.scheme : B.scheme;
  // Host and port come from the same side, so the base's port is never joined to the reference's
  // host.
  const url_Parts* authority = present(R.host) ? &R : present(B.host) ? &B : nullptr;
  const url_Part& query = present(R.query)                                               ? R.query
                          : (!present(R.scheme) && !present(R.host) && !present(R.path)) ? B.query
                                                                                         : R.query;

  // The 8 covers what is written besides the parts: ":", "//", the port's ":", up to two "/" and
  // the final 0. Out checks nothing, so further separators need more room here.
  size_t cap = 8;
  for (const url_Part* p : std::initializer_list<const url_Part*>{&scheme, &basePiece, &R.path, &query, &R.fragment}) {
    cap += static_cast<size_t>(p->len);
  }
  if (authority) cap += static_cast<size_t>(authority->host.len + authority->port.len);
  char* s = static_cast<char*>(E_malloc(nullptr, cap));
  if (!s) return nullptr;
  Out out{s, 0};
  if (present(scheme)) {
    out.add(scheme);
    out.add(':');
  }
  if (authority) {
    out.add("//", 2);
    out.add(authority->host);
    if (present(authority->port)) {
      out.add(':');
      out.add(authority->port);
    }
  }
  const size_t pathStart = out.n;
  out.add(basePiece);
  if (present(R.path) && out.n > 0 && s[out.n - 1] != '/' && R.path.ptr[0] != '/' && authority) out.add('/');
  out.add(R.path);
  // Dots are removed after joining, so a reference can climb out of the base's directory: "/a/b/"
  // and "../d" give "/a/d". Starting at `pathStart` keeps the host out of it.
  out.n = pathStart + removeDots(s + pathStart, out.n - pathStart);
  if (out.n == pathStart && authority) out.add('/');
  out.add(query);
  out.add(R.fragment);
  s[out.n] = 0;
  return s;
}

char* url_resolve(const char* base, const char* reference) {
  char* b = nullptr;
  char* r = nullptr;
  // A null argument stays null and is passed on; null from url_trim for a given text means no
  // memory.
  if (base && !(b = url_trim(base))) return nullptr;
  if (reference && !(r = url_trim(reference))) {
    release(b);
    return nullptr;
  }
  char* result = url_resolveRef(b, r);
  release(b);
  release(r);
  return result;
}

int url_equals(const url_Info* a, const url_Info* b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  // The texts compare with case, unlike in url_sameOrigin, and the ports as parsed: an unwritten
  // port (0) differs from a written 80.
  return sameText(a->scheme, b->scheme) && sameText(a->host, b->host) && sameText(a->path, b->path) &&
         sameText(a->query, b->query) && a->port == b->port;
}

int url_sameOrigin(const char* a, const char* b) {
  // A null text or a failed parse leaves a null record, which makes the answer 0 and which
  // url_free accepts.
  url_Info* x = a ? url_parse(a) : nullptr;
  url_Info* y = b ? url_parse(b) : nullptr;
  const int same = x && y && x->scheme && y->scheme && x->host && y->host && strcasecmp(x->scheme, y->scheme) == 0 &&
                           strcasecmp(x->host, y->host) == 0 && x->port == y->port
                       ? 1
                       : 0;
  url_free(x);
  url_free(y);
  return same;
}

namespace {

// The scheme's length with its "//", the authority and the rest of an "http:" or "https:" URL.
struct WebUrl {
  // 7 or 8, so equal lengths also mean the same scheme, which url_underBase uses.
  size_t scheme = 0;
  const char* authority = nullptr;
  size_t authorityLength = 0;
  const char* path = nullptr;
};

bool splitWebUrl(const char* url, WebUrl* out) {
  if (!url) return false;
  if (strncasecmp(url, "http://", 7) == 0)
    out->scheme = 7;
  else if (strncasecmp(url, "https://", 8) == 0)
    out->scheme = 8;
  else
    return false;
  out->authority = url + out->scheme;
  out->authorityLength = strcspn(out->authority, "/?#\\");
  out->path = out->authority + out->authorityLength;
  return out->authorityLength > 0;
}

}  // namespace

int url_underBase(const char* base, const char* url) {
  WebUrl b, u;
  if (!splitWebUrl(base, &b) || !splitWebUrl(url, &u)) return 0;
  // The lengths are compared first, so that "h" does not match the beginning of "h.x".
  if (u.scheme != b.scheme || u.authorityLength != b.authorityLength ||
      strncasecmp(u.authority, b.authority, b.authorityLength) != 0)
    return 0;
  const char* basePath = *b.path ? b.path : "/";
  const size_t basePathLength = strcspn(basePath, "?#");
  const size_t pathLength = strcspn(u.path, "?#");
  // A URL without a path counts as the root and is under a base whose path is "/".
  if (pathLength == 0) return basePathLength == 1 && basePath[0] == '/' ? 1 : 0;
  // The base's path must be there in full: "/a/" takes "/a/b" but not "/a".
  return pathLength >= basePathLength && strncmp(u.path, basePath, basePathLength) == 0 ? 1 : 0;
}

int url_setScheme(url_Info* info, const char* text) { return setPart(&info->scheme, text, 0, ':'); }
int url_setHost(url_Info* info, const char* text) { return setPart(&info->host, text, 0, 0); }
int url_setPath(url_Info* info, const char* text) { return setPart(&info->path, text, 0, 0); }
int url_setQuery(url_Info* info, const char* text) { return setPart(&info->query, text, '?', 0); }
int url_setFragment(url_Info* info, const char* text) { return setPart(&info->fragment, text, '#', 0); }

int32_t url_setPort(url_Info* info, int32_t port) {
  const int32_t previous = info->port;
  // A negative port locks the field: once one is stored, later calls leave it alone.
  if (previous >= 0) info->port = port;
  return previous;
}

char* url_escape(const uint8_t* bytes, int count) {
  if (count < 0) count = 0;
  // Each byte takes at most three characters.
  char* s = static_cast<char*>(E_malloc(nullptr, 3 * static_cast<size_t>(count) + 1));
  if (!s) return nullptr;
  static const char kKept[] = "%$-_.+!*'(),;:@&=/~?[]";
  static const char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // strchr also finds the 0 that ends `kKept`, so a zero byte is ruled out first and becomes
    // "%00". "%" is kept, so text already escaped is not escaped twice: "a b%20c" gives
    // "a%20b%20c".
    if (isAlnum(static_cast<char>(b)) || (b && strchr(kKept, b))) {
      s[n++] = static_cast<char>(b);
    } else {
      s[n++] = '%';
      s[n++] = kHex[b >> 4];
      s[n++] = kHex[b & 15];
    }
  }
  s[n] = 0;
  return s;
}

char* url_unescape(const char* text, int count) {
  if (count < 0) count = 0;
  // Decoding never lengthens the text, so `count` bytes and the final 0 are enough.
  char* s = static_cast<char*>(E_malloc(nullptr, static_cast<size_t>(count) + 1));
  if (!s) return nullptr;
  size_t n = 0;
  for (int i = 0; i < count && text[i];) {
    // All three characters must lie within `count` and before the 0; a cut escape such as "%4" is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < count && text[i + 1] && text[i + 2]) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // "%41" gives 4 * 16 + 1 = 65, the letter "A".
        s[n++] = static_cast<char>(hi * 16 + lo);
        i += 3;
        continue;
      }
      // Not an escape, as in "%g1": the three are copied together, and since neither of the last
      // two is a "%", no escape can begin among them.
      if (isAlnum(text[i + 1]) && isAlnum(text[i + 2])) {
        memcpy(s + n, text + i, 3);
        n += 3;
        i += 3;
        continue;
      }
    }
    s[n++] = text[i++];
  }
  s[n] = 0;
  return s;
}

int url_getDevice(const url_Info* info) {
  // The record stores the scheme with its ":", so the comparison includes it.
  if (!info || !info->scheme || strcasecmp(info->scheme, "file:") != 0 || !info->host) return URL_NO_DEVICE;
  for (int d = 0; url_devices[d]; ++d) {
    // A host need only begin with the device name: "ms0:" gives 1.
    if (strncasecmp(info->host, url_devices[d], strlen(url_devices[d])) == 0) return d;
  }
  return URL_NO_DEVICE;
}

char* url_getFilePath(const char* text) {
  if (!text) return nullptr;
  if (strncasecmp(text, "file:", 5) == 0) {
    text += 5;
    if (text[0] == '/' && text[1] == '/') text += 2;
  }
  const size_t len = strcspn(text, "?#");
  if (len == 0 || len > kMaxFilePath) return nullptr;
  return copyBytes(text, len);
}

const char* url_extractCredentials(const char* url, int length) {
  if (!url || length <= 0) return url;
  const char* end = url + length;
  const char* at = static_cast<const char*>(memchr(url, '@', static_cast<size_t>(length)));
  if (!at) return url;
  const char* slash = at;
  while (slash > url && slash[-1] != '/') --slash;
  if (slash == url) return url;
  --slash;  // the "/" itself
  // Only the authority carries user information: the "/" must end the "//" after the scheme's ":",
  // with no "?" or "#" before the "@".
  if (slash - url < 2 || slash[-1] != '/' || slash[-2] != ':' || memchr(slash, '?', at - slash) ||
      memchr(slash, '#', at - slash)) {
    return url;
  }
  const char* colon = static_cast<const char*>(memchr(slash, ':', static_cast<size_t>(at - slash)));
  // Without a ":" or with nothing between it and the "@", the URL is left as it is.
  if (!colon || at - colon < 2) return url;
  const size_t head = static_cast<size_t>(slash + 1 - url), tail = static_cast<size_t>(end - (at + 1));
  // An empty user name is allowed and stays null; the `ok` test below tells it from a failed copy
  // by the ":" directly after the "/".
  char* user = colon - slash > 1 ? copyBytes(slash + 1, static_cast<size_t>(colon - slash - 1)) : nullptr;
  char* password = copyBytes(colon + 1, static_cast<size_t>(at - colon - 1));
  char* result = static_cast<char*>(E_malloc(nullptr, head + tail + 1));
  bool ok = result && password && (colon - slash == 1 || user);
  if (ok) {
    memcpy(result, url, head);
    memcpy(result + head, at + 1, tail);
    result[head + tail] = 0;
    const auth_Record record{result, user, password};
    // If storing fails, the caller gets the URL with its user information still in it, so the
    // credentials are not lost.
    ok = auth_store(&record) == 0;
  }
  release(user);
  release(password);
  if (!ok) {
    release(result);
    return url;
  }
  return result;
}
