// The HTTP response header record (see HdrInfo.h).
#include "browser/host/base/HdrInfo.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "browser/host/os/EMem.h"

namespace {

// Gives a block back to the default pool; null is nothing to give.
void release(void* p) {
  if (p) E_free(nullptr, p);
}

// The bound is tested before the byte is read, so a scan may stand exactly at end without reading
// past the buffer.
bool lineEnd(const char* p, const char* end) { return p >= end || *p == '\r' || *p == '\n'; }

// strchr also finds the terminating NUL of the set, so without the zero test a NUL byte in the
// header would count as a member of every set.
bool inSet(char c, const char* set) { return c != 0 && strchr(set, c) != nullptr; }

// Folds ASCII letters only and ignores the locale; 'a' (0x61) becomes 'A' (0x41) and bytes above
// 0x7F stay as they are.
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 0x20 : c; }

// A field's copy of a token; false when out of memory. A missing token leaves the field null.
bool takeToken(char** field, const char* start, const char* stop) {
  if (!start) return true;
  *field = hdr_dupBytes(start, static_cast<int>(stop - start));
  // An empty token still gets a one-byte block, so a null here can only mean that the copy failed.
  return *field != nullptr;
}

// Scans `name=value` parameters after pos for the first name that begins with `wanted`; its value (the
// next token with separators " \t=" and terminators " \t;") goes to *field.
bool takeParameter(char** field, const char* pos, const char* end, const char* wanted) {
  for (;;) {
    const char *start, *stop;
    // With "; charset=utf-8" this yields the name "charset" with stop at the "=". The value scan
    // then starts at stop, skips the "=" and yields "utf-8".
    const char* next = hdr_nextToken(pos, end, " \t;", " \t=", &start, &stop);
    if (!start) return true;
    // Passing stop as the limit means the wanted name has to fit inside this token; it cannot
    // match across the "=" into the value.
    if (hdr_matchName(wanted, start, stop)) {
      hdr_nextToken(stop, end, " \t=", " \t;", &start, &stop);
      return takeToken(field, start, stop);
    }
    pos = next > pos ? next : pos + 1;  // an empty token (a lone "=") still moves on
  }
}

int parseChallenge(hdr_Auth** field, const char* pos, const char* end) {
  // The block is hung on the record before it is filled, so after a failure further down hdr_free
  // on the record still finds and releases the partial challenge.
  auto* auth = static_cast<hdr_Auth*>(E_malloc(nullptr, sizeof(hdr_Auth)));
  if (!auth) return HDR_ERROR;
  *auth = {nullptr, nullptr};
  *field = auth;
  const char *start, *stop;
  // For a challenge of Basic realm="x", the scheme becomes "Basic" and takeParameter then finds
  // the realm x, without its quotes.
  pos = hdr_nextToken(pos, end, " \t", " \t;", &start, &stop);
  if (!takeToken(&auth->scheme, start, stop)) return HDR_ERROR;
  return takeParameter(&auth->realm, pos, end, "realm") ? 0 : -1;
}

int parseCookie(hdr_Info* record, const char* pos, const char* end) {
  auto* cookie = static_cast<hdr_Cookie*>(E_malloc(nullptr, sizeof(hdr_Cookie)));
  if (!cookie) return HDR_ERROR;
  *cookie = {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr};
  // Walks the links rather than the cookies, so an empty list and a filled one are extended the
  // same way. The cookie is linked before it is filled, which leaves its cleanup on failure to
  // hdr_free.
  hdr_Cookie** tail = &record->cookies;
  while (*tail) tail = &(*tail)->next;
  *tail = cookie;
  const char *start, *stop;
  pos = hdr_nextToken(pos, end, " \t", " \t=", &start, &stop);
  if (!takeToken(&cookie->name, start, stop)) return HDR_ERROR;
  // For "a=; path=/" the "=" is skipped and the scan stops at once on ";", giving an empty string.
  // For "a=" nothing is left, and the value stays null.
  pos = hdr_nextToken(pos, end, " \t=", " \t;", &start, &stop);
  if (!takeToken(&cookie->value, start, stop)) return HDR_ERROR;
  for (;;) {
    const char* next = hdr_nextToken(pos, end, " \t;", " \t=", &start, &stop);
    if (!start) return 0;
    char** field = nullptr;
    if (hdr_matchName("expires", start, stop)) {
      field = &cookie->expires;
    } else if (hdr_matchName("domain", start, stop)) {
      field = &cookie->domain;
    } else if (hdr_matchName("path", start, stop)) {
      field = &cookie->path;
    } else if (hdr_matchName("secure", start, stop)) {
      // This attribute has no value to fetch, so field stays null and the loop simply moves on to
      // the next name.
      cookie->flags |= kHdrCookieSecure;
    }
    if (field) {
      const char *vstart, *vstop;
      // Only ";" ends the value, because an expiry date contains blanks. Overwriting next also
      // carries the loop past the value, even when a repeated attribute is not stored.
      next = hdr_nextToken(stop, end, " \t=", ";", &vstart, &vstop);
      if (!*field && !takeToken(field, vstart, vstop)) return HDR_ERROR;  // the first of each attribute counts
    }
    // As in takeParameter, the step of one byte prevents an endless loop when the token was empty
    // and next did not advance.
    pos = next > pos ? next : pos + 1;
  }
}

void freeAuth(hdr_Auth* auth) {
  if (!auth) return;
  release(auth->scheme);
  release(auth->realm);
  release(auth);
}

// The flag is only ever cleared, so one flag can gather the outcome of a whole run of copies. A
// null text is a valid absent field and leaves it alone.
char* copyText(const char* text, bool* ok) {
  if (!text) return nullptr;
  char* copy = hdr_dupBytes(text, static_cast<int>(strlen(text)));
  if (!copy) *ok = false;
  return copy;
}

hdr_Auth* copyAuth(const hdr_Auth* auth, bool* ok) {
  if (!auth) return nullptr;
  auto* copy = static_cast<hdr_Auth*>(E_malloc(nullptr, sizeof(hdr_Auth)));
  if (!copy) {
    *ok = false;
    return nullptr;
  }
  // A failed text leaves a null field in a valid block, which is still returned so that the owning
  // record can free it.
  copy->scheme = copyText(auth->scheme, ok);
  copy->realm = copyText(auth->realm, ok);
  return copy;
}

}  // namespace

const char* hdr_matchName(const char* name, const char* line, const char* end) {
  for (; *name; ++name, ++line) {
    if (lineEnd(line, end) || upper(static_cast<unsigned char>(*name)) != upper(static_cast<unsigned char>(*line))) {
      return nullptr;
    }
  }
  return line;
}

const char* hdr_nextToken(const char* pos, const char* end, const char* separators, const char* terminators,
                          const char** start, const char** stop) {
  while (!lineEnd(pos, end) && inSet(*pos, separators)) ++pos;
  if (lineEnd(pos, end)) {
    *start = *stop = nullptr;
    return pos;
  }
  if (*pos == '"' || *pos == '\'') {
    const char quote = *pos++;
    *start = pos;
    while (!lineEnd(pos, end) && *pos != quote) ++pos;
    *stop = pos;
    // An unclosed quote runs to the end of the line. The position then stays there, since stepping
    // over a missing quote would pass the end.
    return lineEnd(pos, end) ? pos : pos + 1;
  }
  *start = pos;
  while (!lineEnd(pos, end) && !inSet(*pos, terminators)) ++pos;
  *stop = pos;
  return pos;
}

char* hdr_dupBytes(const char* bytes, int length) {
  // A negative length gives the same null as a failed allocation, so callers treat both as an
  // error.
  if (length < 0) return nullptr;
  // The length is widened before the byte for the NUL is added, so the largest int does not
  // overflow.
  char* copy = static_cast<char*>(E_malloc(nullptr, static_cast<size_t>(length) + 1));
  if (!copy) return nullptr;
  memcpy(copy, bytes, static_cast<size_t>(length));
  copy[length] = 0;
  return copy;
}

int32_t hdr_parseNumber(const char* text, int length) {
  int64_t value = 0;
  for (int i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after every digit, so value is at most INT32_MAX before the next multiplication and
    // the 64-bit arithmetic cannot overflow however many digits follow.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

int hdr_parseLine(hdr_Info* r, const char* line, int length) {
  // A length of zero or less makes an empty line, which matches no name and returns 0.
  const char* end = line + (length > 0 ? length : 0);
  const char *pos, *start, *stop;
  auto empty = [&](const char* p) { return lineEnd(p, end); };
  if ((pos = hdr_matchName("HTTP", line, end)) != nullptr) {
    if (empty(pos) || r->version) return 0;
    // For "HTTP/1.1 200 OK" the scan skips the "/", takes "1.1" as the version, and the next token
    // gives the status 200.
    pos = hdr_nextToken(pos, end, " \t/", " \t", &start, &stop);
    if (!takeToken(&r->version, start, stop)) return HDR_ERROR;
    hdr_nextToken(pos, end, " \t", " \t", &start, &stop);
    if (start) r->status = hdr_parseNumber(start, static_cast<int>(stop - start));
  } else if ((pos = hdr_matchName("Content-Length:", line, end)) != nullptr) {
    // The -1 set by hdr_parse marks the field as unseen. A first length of 0 therefore counts as
    // seen and is not replaced by a later line.
    if (empty(pos) || r->contentLength != -1) return 0;
    hdr_nextToken(pos, end, " \t", " \t", &start, &stop);
    if (start) r->contentLength = hdr_parseNumber(start, static_cast<int>(stop - start));
  } else if ((pos = hdr_matchName("Content-Type:", line, end)) != nullptr) {
    if (empty(pos) || r->contentType) return 0;
    pos = hdr_nextToken(pos, end, " \t", " \t;", &start, &stop);
    if (!takeToken(&r->contentType, start, stop)) return HDR_ERROR;
    // The scan goes on from where the type ended, so for "text/html; charset=x" it starts at the
    // ";".
    if (!r->charset && !takeParameter(&r->charset, pos, end, "charset")) return HDR_ERROR;
  } else if ((pos = hdr_matchName("Location:", line, end)) != nullptr) {
    if (empty(pos) || r->location) return 0;
    hdr_nextToken(pos, end, " \t", "", &start, &stop);
    if (!takeToken(&r->location, start, stop)) return HDR_ERROR;
  } else if ((pos = hdr_matchName("Connection:", line, end)) != nullptr) {
    if (empty(pos) || r->connection) return 0;
    hdr_nextToken(pos, end, " \t", " \t;", &start, &stop);
    if (!takeToken(&r->connection, start, stop)) return HDR_ERROR;
  } else if ((pos = hdr_matchName("Transfer-Encoding:", line, end)) != nullptr) {
    if (empty(pos) || r->transferEncoding) return 0;
    hdr_nextToken(pos, end, " \t", " \t;", &start, &stop);
    if (!takeToken(&r->transferEncoding, start, stop)) return HDR_ERROR;
  } else if ((pos = hdr_matchName("Last-Modified:", line, end)) != nullptr) {
    if (empty(pos) || r->lastModified) return 0;
    // Blanks do not end the token, because the date contains them.
    hdr_nextToken(pos, end, " \t", ";", &start, &stop);
    if (!takeToken(&r->lastModified, start, stop)) return HDR_ERROR;
  } else if ((pos = hdr_matchName("WWW-Authenticate:", line, end)) != nullptr) {
    if (empty(pos) || r->wwwAuth) return 0;
    return parseChallenge(&r->wwwAuth, pos, end);
  } else if ((pos = hdr_matchName("Proxy-Authenticate:", line, end)) != nullptr) {
    if (empty(pos) || r->proxyAuth) return 0;
    return parseChallenge(&r->proxyAuth, pos, end);
  } else if ((pos = hdr_matchName("Set-Cookie:", line, end)) != nullptr) {
    if (empty(pos)) return 0;
    return parseCookie(r, pos, end);
  }
  // Unrecognized header lines are ignored and count as success; a negative result is kept for
  // failed copies.
  return 0;
}

hdr_Info* hdr_parse(const char* text, int length) {
  auto* r = static_cast<hdr_Info*>(E_malloc(nullptr, sizeof(hdr_Info)));
  if (!r) return nullptr;
  memset(r, 0, sizeof *r);
  r->contentLength = -1;
  while (length > 0) {
    const char* cr = static_cast<const char*>(memchr(text, '\r', static_cast<size_t>(length)));
    // The LF must also lie within the buffer. Otherwise parsing stops here and the record is
    // returned with the lines read so far and a null body.
    if (!cr || cr + 1 >= text + length || cr[1] != '\n') break;
    const int lineLength = static_cast<int>(cr - text);
    if (lineLength == 0) {
      // The body points into the caller's buffer, so that buffer has to outlive any use of it.
      // With nothing after the blank line it points just past the last byte.
      r->body = text + 2;
      break;
    }
    if (hdr_parseLine(r, text, lineLength) < 0) {
      hdr_free(r);
      return nullptr;
    }
    // The two extra bytes are the CR LF; a line of 15 bytes moves the position on by 17.
    text += lineLength + 2;
    length -= lineLength + 2;
  }
  return r;
}

hdr_Info* hdr_copy(const hdr_Info* record) {
  if (!record) return nullptr;
  auto* c = static_cast<hdr_Info*>(E_malloc(nullptr, sizeof(hdr_Info)));
  if (!c) return nullptr;
  memset(c, 0, sizeof *c);
  bool ok = true;
  c->version = copyText(record->version, &ok);
  c->status = record->status;
  c->contentLength = record->contentLength;
  c->contentType = copyText(record->contentType, &ok);
  c->charset = copyText(record->charset, &ok);
  c->location = copyText(record->location, &ok);
  c->connection = copyText(record->connection, &ok);
  c->transferEncoding = copyText(record->transferEncoding, &ok);
  c->lastModified = copyText(record->lastModified, &ok);
  c->wwwAuth = copyAuth(record->wwwAuth, &ok);
  c->proxyAuth = copyAuth(record->proxyAuth, &ok);
  c->body = record->body;
  hdr_Cookie** tail = &c->cookies;
  // The loop ends as soon as any copy has failed, the texts above included.
  for (const hdr_Cookie* k = record->cookies; k && ok; k = k->next) {
    auto* copy = static_cast<hdr_Cookie*>(E_malloc(nullptr, sizeof(hdr_Cookie)));
    if (!copy) {
      ok = false;
      break;
    }
    *copy = {copyText(k->name, &ok),
             copyText(k->value, &ok),
             copyText(k->expires, &ok),
             copyText(k->domain, &ok),
             copyText(k->path, &ok),
             k->flags,
             nullptr};
    *tail = copy;
    // The copy is already linked even if one of its texts failed, so hdr_free below reaches
    // everything allocated so far.
    tail = &copy->next;
  }
  if (!ok) {
    hdr_free(c);
    return nullptr;
  }
  return c;
}

void hdr_free(hdr_Info* r) {
  if (!r) return;
  // Absent fields are null, which release accepts. The body is left out because the record does
  // not own it.
  for (char* text :
       {r->version, r->contentType, r->charset, r->location, r->connection, r->transferEncoding, r->lastModified}) {
    release(text);
  }
  freeAuth(r->wwwAuth);
  freeAuth(r->proxyAuth);
  for (hdr_Cookie* k = r->cookies; k;) {
    // The link is read before the cookie that holds it is freed.
    hdr_Cookie* next = k->next;
    for (char* text : {k->name, k->value, k->expires, k->domain, k->path}) release(text);
    release(k);
    k = next;
  }
  release(r);
}
