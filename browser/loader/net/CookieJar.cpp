// The cookie jar (see CookieJar.h): cookies and their sites, Set-Cookie values with the domain, path and
// expiry rules, the limits, the Cookie header, and the host's memory block that keeps them.
#include "browser/loader/net/CookieJar.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/HttpDate.h"
#include "browser/loader/net/IoManager.h"
#include "platform/PlatformHttp.h"

namespace {

struct ck_Jar {
  lst_Node cookies;  // ck_Link.node of ageLink
  lst_Node domains;  // ck_Domain.link
  OS_mutex_t lock;
  int dirty;
  int cookieCount;
  int domainCount;
  int totalBytes;  // of the cookies' texts as kept (KeptBytes)
};

ck_Block gBlock;
ck_Jar* gJar = nullptr;

ck_Cookie* CookieOf(lst_Node* n) { return reinterpret_cast<ck_Link*>(n)->cookie; }
ck_Domain* DomainOf(lst_Node* n) { return reinterpret_cast<ck_Domain*>(n); }

char* Dup(const char* s, size_t len) {
  char* p = static_cast<char*>(E_malloc(nullptr, len + 1));
  if (!p) return nullptr;
  memcpy(p, s, len);
  p[len] = '\0';
  return p;
}
char* Dup(const std::string& s) { return Dup(s.data(), s.size()); }

bool Accepting() {
  int accept = 1;
  if (core_config) config_getBool(core_config, ACCEPT_COOKIE, &accept);
  return accept != 0;
}

bool IsRealTime(int t) { return t != 0 && t != -1; }

int Now() { return tm_time(nullptr); }

// ---- Cookies and domains

void FreeCookie(ck_Cookie* c) {
  E_free(nullptr, c->path);
  E_free(nullptr, c->name);
  E_free(nullptr, c->value);
  E_free(nullptr, c->version);
  E_free(nullptr, c);
}

// Takes the cookie out of both lists and frees it; its domain goes with its last cookie.
// What a cookie keeps of its texts, measured as stored: name, value, domain, path and version.
int KeptBytes(const char* name, const char* value, const char* domain, const char* path, const char* version) {
  return int(strlen(name) + strlen(value) + strlen(domain) + strlen(path) + strlen(version));
}

void ck_delete(ck_Jar* jar, ck_Cookie* c) {
  if (c->expires != -1) jar->dirty = 1;
  ck_Domain* d = c->domain;
  jar->totalBytes -= KeptBytes(c->name, c->value, d->name, c->path, c->version);
  lst_remove(&jar->cookies, &c->ageLink.node);
  lst_remove(&d->cookies, &c->domainLink.node);
  jar->cookieCount--;
  FreeCookie(c);
  if (!lst_next(&d->cookies, nullptr)) {
    lst_remove(&jar->domains, &d->link);
    jar->domainCount--;
    E_free(nullptr, d->name);
    E_free(nullptr, d);
  }
}

void ck_expire(ck_Jar* jar) {
  const int now = Now();
  for (lst_Node* n = lst_next(&jar->cookies, nullptr); n;) {
    lst_Node* next = lst_next(&jar->cookies, n);
    ck_Cookie* c = CookieOf(n);
    if (IsRealTime(c->expires) && http_compareTime(c->expires, now) < 0) c->expires = 0;
    if (c->expires == 0) ck_delete(jar, c);
    n = next;
  }
}

ck_Domain* FindDomain(ck_Jar* jar, const char* name) {
  for (lst_Node* n = lst_next(&jar->domains, nullptr); n; n = lst_next(&jar->domains, n))
    if (strcasecmp(DomainOf(n)->name, name) == 0) return DomainOf(n);
  return nullptr;
}

// ---- Set-Cookie values

// Cuts a token with tok_next into out and returns where the text goes on: after the token, and after
// its closing quote when it was quoted.
const char* Token(const char* p, const char* skipSet, const char* stopSet, std::string* out) {
  const char *s, *e;
  tok_next(p, skipSet, stopSet, &s, &e);
  out->assign(s, e);
  while (*p && strchr(skipSet, *p)) ++p;
  if ((*p == '"' || *p == '\'') && *e == *p) return e + 1;
  return e;
}

// The value rule: after a name, a token up to '=' or ';'; when that is empty and '=' follows, the token
// after the '=' (ending at blank, tab or ';', or at ';' only for dates).
const char* ReadValue(const char* p, bool toSemicolon, std::string* value) {
  const char* next = Token(p, " \t", "=;", value);
  if (!value->empty() || *next != '=') return next;
  return Token(next, " \t=", toSemicolon ? ";" : " \t;", value);
}

// Whether the host lies in the domain (or is it): host "a.b.c" is in "b.c" and in "a.b.c".
bool HostInDomain(const char* host, const char* domain) {
  const size_t n = strlen(host), m = strlen(domain);
  if (n == m) return strcasecmp(host, domain) == 0;
  return n > m && host[n - m - 1] == '.' && strcasecmp(host + n - m, domain) == 0;
}

bool IsAddress(const char* host) {
  if (strchr(host, ':') || *host == '[') return true;  // IPv6
  for (const char* p = host; *p; ++p)
    if (!(*p >= '0' && *p <= '9') && *p != '.') return false;
  return *host != '\0';
}

// A domain attribute a request may use (its leading '.' is ignored): the host itself, or a domain the
// host lies in that is no public suffix (never an address's parent). An empty attribute is as none.
enum class DomainVerdict { kNone, kAllowed, kRefused };
DomainVerdict CheckDomain(const char* host, const char* d) {
  if (!*d) return DomainVerdict::kNone;
  const char* dot = strchr(d, '.');
  const bool suffix = !dot || dot[1] == '\0' || PlatformHttpIsPublicSuffix(d);
  // The host itself: an address or a public suffix stays host-only (no other host may share it).
  if (strcasecmp(host, d) == 0) return IsAddress(host) || suffix ? DomainVerdict::kNone : DomainVerdict::kAllowed;
  if (IsAddress(host) || suffix) return DomainVerdict::kRefused;
  return HostInDomain(host, d) ? DomainVerdict::kAllowed : DomainVerdict::kRefused;
}

// The site a domain record belongs to: its registrable domain, or the name itself without one.
const char* SiteOf(const char* name) {
  const char* site = PlatformHttpRegistrableDomain(name);
  return site ? site : name;
}

int64_t DecimalSaturated(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) v = v > (int64_t(1) << 40) ? v : v * 10 + (*s - '0');
  return negative ? -v : v;
}

int ClampTime(int64_t t) { return t > INT32_MAX ? INT32_MAX : t < 1 ? 1 : int(t); }

// A max-age value as RFC 6265 reads it: an optional '-' and digits only, else the attribute is ignored.
bool ReadMaxAge(const std::string& text, int64_t* seconds) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return false;
  const size_t digits = text[from] == '-' ? from + 1 : from;
  const size_t end = text.find_last_not_of(" \t") + 1;
  if (digits >= end || text.find_first_not_of("0123456789", digits) < end) return false;
  *seconds = DecimalSaturated(text.c_str() + from);
  return true;
}

// A Set-Cookie value as read: the cookie's texts and attributes before its domain is settled.
struct ParsedCookie {
  std::string name, value, domain, version, path;
  int expires = -1;  // session cookie
  int secure = 0;
  bool domainGiven = false;
};

// The default path: the request's path (its directory unless wholePath), "/" without one.
std::string DefaultPath(const ck_Request* req, bool wholePath) {
  std::string path = req->path && *req->path ? req->path : "/";
  if (!wholePath) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
      path.assign(1, '/');
    else
      path.resize(slash + 1);
  }
  return path;
}

// The attributes after the name and value, up to the end of the text. A max-age, wherever it stands,
// wins over an expires date; one of 0 or less deletes the cookie at once.
void ReadAttributes(const char* p, int now, ParsedCookie* pc) {
  bool maxAgeGiven = false;
  int64_t maxAge = 0;
  for (;;) {
    std::string attr, v;
    p = Token(p, " \t;", " \t=;", &attr);
    if (attr.empty()) break;
    p = ReadValue(p, strcasecmp(attr.c_str(), "expires") == 0, &v);
    if (strcasecmp(attr.c_str(), "domain") == 0) {
      pc->domain = v;
      pc->domainGiven = true;
    } else if (strcasecmp(attr.c_str(), "path") == 0) {
      if (v[0] == '/') pc->path = v;  // any other path (or none) keeps the default
    } else if (strcasecmp(attr.c_str(), "max-age") == 0) {
      int64_t seconds = 0;
      if (ReadMaxAge(v, &seconds)) {
        maxAgeGiven = true;
        maxAge = seconds;
      }
    } else if (strcasecmp(attr.c_str(), "expires") == 0) {
      if (!v.empty()) pc->expires = http_parseDate(v.c_str());
    } else if (strcasecmp(attr.c_str(), "secure") == 0) {
      pc->secure = 1;
    } else if (strcasecmp(attr.c_str(), "version") == 0) {
      pc->version = v;
    }
  }
  if (maxAgeGiven) pc->expires = maxAge <= 0 ? 0 : ClampTime(now + maxAge);
  if (IsRealTime(pc->expires) && http_compareTime(pc->expires, now) < 0) pc->expires = 0;
}

// Settles the cookie's domain against the request's host: false when the domain attribute is refused.
bool SettleDomain(const ck_Request* req, ParsedCookie* pc, int* hostOnly) {
  *hostOnly = 1;
  if (pc->domainGiven) {
    if (!pc->domain.empty() && pc->domain[0] == '.') pc->domain.erase(0, 1);
    switch (CheckDomain(req->host, pc->domain.c_str())) {
      case DomainVerdict::kRefused: return false;
      case DomainVerdict::kNone: pc->domain.clear(); break;
      case DomainVerdict::kAllowed: *hostOnly = 0; break;
    }
  }
  if (*hostOnly) pc->domain = req->host;
  return true;
}

// Deletes the cookie of the same domain, path and name, when there is one.
void DeleteSame(ck_Jar* jar, const ParsedCookie& pc) {
  ck_Domain* d = FindDomain(jar, pc.domain.c_str());
  if (!d) return;
  for (lst_Node* n = lst_next(&d->cookies, nullptr); n; n = lst_next(&d->cookies, n)) {
    ck_Cookie* c = CookieOf(n);
    if (strcasecmp(c->path, pc.path.c_str()) == 0 && strcasecmp(c->name, pc.name.c_str()) == 0) {
      ck_delete(jar, c);
      return;
    }
  }
}

// A new cookie record with copies of the texts (NULL on no memory); not linked yet.
ck_Cookie* NewCookie(const ParsedCookie& pc, int hostOnly) {
  ck_Cookie* c = static_cast<ck_Cookie*>(E_calloc(nullptr, sizeof(ck_Cookie)));
  if (!c) return nullptr;
  c->path = Dup(pc.path);
  c->name = Dup(pc.name);
  c->value = Dup(pc.value);
  c->version = Dup(pc.version);
  c->expires = pc.expires;
  c->secure = pc.secure;
  c->hostOnly = hostOnly;
  c->ageLink.cookie = c->domainLink.cookie = c;
  if (!c->path || !c->name || !c->value || !c->version) {
    FreeCookie(c);
    return nullptr;
  }
  return c;
}

// The domain record, made the most recently used; a new one when none exists (the least recently
// used records giving way at the limit). NULL on no memory.
ck_Domain* UseDomain(ck_Jar* jar, const std::string& domain) {
  ck_Domain* d = FindDomain(jar, domain.c_str());
  if (d) {
    lst_remove(&jar->domains, &d->link);
    lst_append(&jar->domains, &d->link);
    return d;
  }
  d = static_cast<ck_Domain*>(E_calloc(nullptr, sizeof(ck_Domain)));
  char* dn = d ? Dup(domain) : nullptr;
  if (!dn) {
    E_free(nullptr, d);
    return nullptr;
  }
  while (jar->domainCount >= CK_MAX_DOMAINS) {
    ck_Domain* first = DomainOf(lst_next(&jar->domains, nullptr));
    ck_delete(jar, CookieOf(lst_next(&first->cookies, nullptr)));
  }
  d->name = dn;
  d->site = SiteOf(dn);
  lst_init(&d->cookies);
  lst_append(&jar->domains, &d->link);
  jar->domainCount++;
  return d;
}

// Links the cookie as the newest of the jar and into its domain by path. While the jar holds its
// limit of cookies or of text, the least recently set or sent cookies give way, whatever their site,
// except the last one of the domain the new cookie joins (its record stays).
void LinkCookie(ck_Jar* jar, ck_Domain* d, ck_Cookie* c) {
  const int bytes = KeptBytes(c->name, c->value, d->name, c->path, c->version);
  for (lst_Node* n = lst_next(&jar->cookies, nullptr);
       n && (jar->cookieCount >= CK_MAX_TOTAL_COOKIES || jar->totalBytes + bytes > CK_MAX_TOTAL_BYTES);) {
    lst_Node* next = lst_next(&jar->cookies, n);
    ck_Cookie* oldest = CookieOf(n);
    if (oldest->domain != d || lst_count(&d->cookies) > 1) ck_delete(jar, oldest);
    n = next;
  }
  c->domain = d;
  lst_append(&jar->cookies, &c->ageLink.node);
  lst_Node* before = nullptr;
  for (lst_Node* n = lst_next(&d->cookies, nullptr); n; n = lst_next(&d->cookies, n))
    if (strcasecmp(CookieOf(n)->path, c->path) > 0) {
      before = n;
      break;
    }
  if (before)
    lst_insertBefore(&d->cookies, before, &c->domainLink.node);
  else
    lst_append(&d->cookies, &c->domainLink.node);
  jar->cookieCount++;
  jar->totalBytes += bytes;
  if (IsRealTime(c->expires)) jar->dirty = 1;
}

// Makes room for one more cookie of the site: its least recently used cookies give way while it holds
// CK_MAX_PER_SITE.
void MakeRoomInSite(ck_Jar* jar, const std::string& domain) {
  const char* site = SiteOf(domain.c_str());
  int held = 0;
  for (lst_Node* n = lst_next(&jar->domains, nullptr); n; n = lst_next(&jar->domains, n))
    if (strcasecmp(DomainOf(n)->site, site) == 0) held += lst_count(&DomainOf(n)->cookies);
  for (lst_Node* n = lst_next(&jar->cookies, nullptr); n && held >= CK_MAX_PER_SITE;) {
    lst_Node* next = lst_next(&jar->cookies, n);
    ck_Cookie* c = CookieOf(n);
    if (strcasecmp(c->domain->site, site) == 0) {
      ck_delete(jar, c);
      held--;
    }
    n = next;
  }
}

// Stores one Set-Cookie value for the request. wholePath: the default path is the request's path as it
// stands (cookies read back from the block), not its directory.
int ck_parseSetCookie(ck_Jar* jar, const ck_Request* req, const char* text, bool wholePath) {
  if (!req || !req->host || !*req->host || !text) return 0;
  const std::string line(text, strcspn(text, "\r\n"));
  if (line.empty()) return 0;
  const char* p = line.c_str();

  ParsedCookie pc;
  pc.path = DefaultPath(req, wholePath);
  pc.version.assign(1, '1');
  p = Token(p, " \t", " \t=;", &pc.name);
  if (pc.name.empty()) return 0;
  p = ReadValue(p, false, &pc.value);
  ReadAttributes(p, Now(), &pc);

  int hostOnly = 1;
  if (!SettleDomain(req, &pc, &hostOnly)) return 0;
  // what the cookie keeps, measured as stored (so a saved cookie reads back the same)
  if (pc.name.size() + pc.value.size() + pc.domain.size() + pc.path.size() + pc.version.size() >
      size_t(CK_MAX_COOKIE_BYTES))
    return 0;
  DeleteSame(jar, pc);
  if (pc.expires == 0) return 0;

  ck_Cookie* c = NewCookie(pc, hostOnly);
  if (!c) return CK_ERR_MEMORY;
  MakeRoomInSite(jar, pc.domain);
  ck_Domain* d = UseDomain(jar, pc.domain);
  if (!d) {
    FreeCookie(c);
    return CK_ERR_MEMORY;
  }
  LinkCookie(jar, d, c);
  return 0;
}

// Whether a domain record other than the host's own serves the host: ".b.c" serves "a.b.c", "b.c"
// serves "a.b.c".
bool TailMatches(const char* name, const char* host) {
  const size_t n = strlen(name), h = strlen(host);
  if (h <= n) return false;
  if (name[0] == '.') return strcasecmp(host + h - n, name) == 0;
  return host[h - n - 1] == '.' && strcasecmp(host + h - n, name) == 0;
}

void TakeFrom(ck_Jar* jar, ck_Domain* d, const ck_Request* req, const char* path, bool own, std::string* out,
              lst_Node* taken) {
  const size_t pathLen = strlen(path);
  for (lst_Node* n = lst_next(&d->cookies, nullptr); n; n = lst_next(&d->cookies, n)) {
    ck_Cookie* c = CookieOf(n);
    const size_t cl = strlen(c->path);
    if (c->expires == 0 || (c->secure && !req->secure) || (c->hostOnly && !own)) continue;
    if (cl > pathLen || strncasecmp(c->path, path, cl) != 0) continue;
    if (!out->empty()) *out += "; ";
    *out += c->name;
    if (*c->value) {
      *out += '=';
      *out += c->value;
    }
    lst_remove(&jar->cookies, &c->ageLink.node);
    lst_append(taken, &c->ageLink.node);
  }
}

char* BuildHeader(ck_Jar* jar, const ck_Request* req) {
  if (!req || !req->host || !*req->host) return nullptr;
  const char* path = req->path && *req->path ? req->path : "/";
  std::string out;
  lst_Node taken, usedDomains;
  lst_init(&taken);
  lst_init(&usedDomains);
  ck_Domain* own = FindDomain(jar, req->host);
  for (lst_Node* n = lst_next(&jar->domains, nullptr); n;) {
    lst_Node* next = lst_next(&jar->domains, n);
    ck_Domain* d = DomainOf(n);
    if (d != own && TailMatches(d->name, req->host)) {
      const size_t before = out.size();
      TakeFrom(jar, d, req, path, false, &out, &taken);
      if (out.size() != before) {
        lst_remove(&jar->domains, n);
        lst_append(&usedDomains, n);
      }
    }
    n = next;
  }
  if (own) {
    // the host's own record first in the text, so build it apart and put it in front
    std::string mine;
    TakeFrom(jar, own, req, path, true, &mine, &taken);
    if (!mine.empty()) {
      out = out.empty() ? mine : mine + "; " + out;
      lst_remove(&jar->domains, &own->link);
      lst_append(&usedDomains, &own->link);
    }
  }
  while (lst_Node* n = lst_popHead(&usedDomains)) lst_append(&jar->domains, n);
  while (lst_Node* n = lst_popHead(&taken)) lst_append(&jar->cookies, n);
  return out.empty() ? nullptr : Dup(out);
}

// ---- The block

uint32_t CheckWord(const ck_Block& b) {
  uint32_t sum = uint32_t(b.size) + uint32_t(b.used);
  for (int i = 0; i + 4 <= b.size; i += 4)
    sum += uint32_t(b.start[i]) | uint32_t(b.start[i + 1]) << 8 | uint32_t(b.start[i + 2]) << 16 |
           uint32_t(b.start[i + 3]) << 24;
  return sum;
}

void Seal() {
  gBlock.check = CheckWord(gBlock);
  gBlock.position = 0;
}

int ck_load(ck_Jar* jar) {
  int result = 0;
  gBlock.position = 0;
  auto readLine = [](std::string* line) {
    const char* text = reinterpret_cast<const char*>(gBlock.start);
    const int from = gBlock.position;
    int i = from;
    while (i < gBlock.used && text[i] != '\n' && text[i] != '\0') ++i;
    if (i >= gBlock.used || text[i] != '\n') return false;
    line->assign(text + from, size_t(i - from));
    gBlock.position = i + 1;
    return true;
  };
  std::string urlLine, attributes;
  while (gBlock.start && gBlock.position < gBlock.used) {
    if (!readLine(&urlLine) || urlLine.empty()) break;
    size_t skip = urlLine.find_first_not_of(" \t");
    if (skip == std::string::npos) break;
    urlLine = urlLine.substr(skip, urlLine.find_first_of("\r\n", skip) - skip);
    if (urlLine.empty()) break;
    if (!readLine(&attributes) || attributes.empty()) break;
    // "scheme://domain/path", as the save writes it
    const size_t colon = urlLine.find("://");
    if (colon == std::string::npos) continue;
    const size_t hostAt = colon + 3;
    const size_t slash = urlLine.find('/', hostAt);
    const std::string host = urlLine.substr(hostAt, slash == std::string::npos ? std::string::npos : slash - hostAt);
    const std::string path = slash == std::string::npos ? "/" : urlLine.substr(slash);
    const ck_Request req{strncasecmp(urlLine.c_str(), "https", colon) == 0 && colon == 5, host.c_str(), path.c_str()};
    result = ck_parseSetCookie(jar, &req, attributes.c_str(), true);
    if (result != 0) break;
  }
  Seal();
  return result;
}

int ck_save(ck_Jar* jar) {
  if (!gBlock.start) return 0;
  gBlock.position = 0;
  bool full = false;
  auto put = [&full](const std::string& piece) {
    if (full || gBlock.position + int(piece.size()) > gBlock.size) {
      full = true;
      return;
    }
    memcpy(gBlock.start + gBlock.position, piece.data(), piece.size());
    gBlock.position += int(piece.size());
  };
  for (lst_Node* n = lst_next(&jar->cookies, nullptr); n && !full;) {
    lst_Node* next = lst_next(&jar->cookies, n);
    ck_Cookie* c = CookieOf(n);
    if (c->expires == 0) {
      ck_delete(jar, c);
    } else if (c->expires != -1) {
      put(std::string(c->secure ? "https" : "http") + "://" + c->domain->name + c->path + "\n");
      put(std::string(c->name) + "=" + c->value + ";");
      if (!c->hostOnly) put(std::string(" domain=") + c->domain->name + ";");
      put(std::string(" expires=") + http_formatDate(c->expires) + ";");
      if (c->secure) put(" secure;");
      if (*c->version) put(std::string(" version=") + c->version + ";");
      put("\n");
    }
    n = next;
  }
  gBlock.used = gBlock.position;
  Seal();
  if (full) {
    // the cookies that did not fit are lost at the next start; the I/O manager's cookie file goes too
    if (const char* file = iom_storagePath(IOM_PATH_COOKIE_FILE)) file_remove(file);
    return CK_ERR_BLOCK_FULL;
  }
  jar->dirty = 0;
  return 0;
}

int SaveWhenDirty(ck_Jar* jar) { return jar->dirty ? ck_save(jar) : 0; }

struct Locked {
  explicit Locked(ck_Jar* j) : jar(j) { OS_mutex_lock(jar->lock); }
  ~Locked() { OS_mutex_unlock(jar->lock); }
  ck_Jar* jar;
};

}  // namespace

int ck_attachBlock(int keep, void* address, int size) {
  if (!keep) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(address);
    const uintptr_t start = (a + 3) & ~uintptr_t(3);
    const int64_t usable = (int64_t(size) - int64_t(start - a)) & ~int64_t(3);
    if (!address || usable < 0) return CK_ERROR;
    gBlock.start = reinterpret_cast<uint8_t*>(start);
    gBlock.size = int(usable);
    memset(gBlock.start, CK_FORMAT_BYTE, size_t(gBlock.size));
    gBlock.used = 0;
    Seal();
    return CK_OK;
  }
  // A kept block: the descriptor must be whole and the block unchanged since the last save.
  if (!gBlock.start || gBlock.size < 0 || gBlock.used < 0 || gBlock.used > gBlock.size || gBlock.position != 0 ||
      gBlock.check != CheckWord(gBlock))
    return CK_ERROR;
  return CK_OK;
}

const ck_Block* ck_block() { return &gBlock; }

int ck_init() {
  ck_Jar* jar = static_cast<ck_Jar*>(E_calloc(nullptr, sizeof(ck_Jar)));
  if (!jar) return CK_ERR_LOCK;
  jar->lock = OS_mutex_create();
  if (!jar->lock || OS_mutex_init(jar->lock, nullptr) != 0) {
    if (jar->lock) OS_mutex_delete(jar->lock);
    E_free(nullptr, jar);
    return CK_ERR_LOCK;
  }
  lst_init(&jar->cookies);
  lst_init(&jar->domains);
  gJar = jar;
  Locked hold(jar);
  const int result = ck_load(jar);
  ck_save(jar);
  return result;
}

int ck_term() {
  ck_Jar* jar = gJar;
  if (!jar) return 0;
  int result;
  {
    Locked hold(jar);
    ck_expire(jar);
    result = SaveWhenDirty(jar);
    while (lst_Node* n = lst_next(&jar->cookies, nullptr)) {
      ck_Cookie* c = CookieOf(n);
      c->expires = -1;  // freeing is not a deletion
      ck_delete(jar, c);
    }
    gJar = nullptr;
  }
  OS_mutex_delete(jar->lock);
  E_free(nullptr, jar);
  return result;
}

int ck_setForRequest(const ck_Request* request, const char* value) {
  ck_Jar* jar = gJar;
  if (!jar || !request || !value || !Accepting()) return 0;
  Locked hold(jar);
  ck_expire(jar);
  const int result = ck_parseSetCookie(jar, request, value, false);
  SaveWhenDirty(jar);
  return result;
}

char* ck_buildForRequest(const ck_Request* request) {
  ck_Jar* jar = gJar;
  if (!jar || !Accepting()) return nullptr;
  Locked hold(jar);
  ck_expire(jar);
  SaveWhenDirty(jar);
  return BuildHeader(jar, request);
}

namespace {

// A URL as the jar sees it: "https" or not, the host without user information or port, the path.
struct UrlRequest {
  ck_Request req{};
  std::string host, path;

  bool Split(const char* url) {
    url_Parts parts{};
    url_split(&parts, url);
    if (!parts.scheme.ptr || !parts.host.ptr || parts.host.len <= 0) return false;
    host.assign(parts.host.ptr, size_t(parts.host.len));
    size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    if (host.empty()) return false;
    if (parts.path.ptr && parts.path.len > 0) path.assign(parts.path.ptr, size_t(parts.path.len));
    req.secure = parts.scheme.len == 5 && strncasecmp(parts.scheme.ptr, "https", 5) == 0;
    req.host = host.c_str();
    req.path = path.empty() ? nullptr : path.c_str();
    return true;
  }
};

}  // namespace

int ck_setFromHeader(const char* url, const char* value, int) {
  UrlRequest r;
  if (!url || !value || !r.Split(url)) return 0;
  return ck_setForRequest(&r.req, value);
}

char* ck_buildHeader(const char* url) {
  UrlRequest r;
  if (!url || !r.Split(url)) return nullptr;
  return ck_buildForRequest(&r.req);
}

int ck_scriptSet(const char* url, const char* text) {
  if (!gJar || !text) return CK_ERROR;
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  if (strncasecmp(p, "Set-Cookie", 10) == 0 && (p[10] == ' ' || p[10] == '\t' || p[10] == ':')) {
    p += 10;
    while (*p == ' ' || *p == '\t' || *p == ':') p++;
    text = p;
  }
  return ck_setFromHeader(url, text, 0) == 0 ? 1 : -1;
}

char* ck_scriptGet(const char* url) {
  if (!gJar) return nullptr;
  char* value = ck_buildHeader(url);
  if (!value) return nullptr;
  const size_t size = strlen(value) + sizeof "Cookie: ";
  char* out = static_cast<char*>(E_malloc(nullptr, size));
  if (out) snprintf(out, size, "Cookie: %s", value);
  E_free(nullptr, value);
  return out;
}

void ck_clearAll() {
  ck_Jar* jar = gJar;
  if (!jar) return;
  Locked hold(jar);
  while (lst_Node* n = lst_next(&jar->cookies, nullptr)) ck_delete(jar, CookieOf(n));
  SaveWhenDirty(jar);
}

int ck_count() {
  ck_Jar* jar = gJar;
  if (!jar) return 0;
  Locked hold(jar);
  return jar->cookieCount;
}
