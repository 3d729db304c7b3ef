// The cookie jar: cookies that responses set, the Cookie header of each request, and the persistent
// cookies kept as text in a memory block the host lends the browser (it outlives a stop and restart of
// the browser within one run of the program).
//
// Domains follow the standard safe rules (RFC 6265): a "domain" attribute, its leading '.' ignored,
// must name the request host or a domain it lies in that is no public suffix (the public suffix list:
// "com", "co.jp", "github.io"; a single label counts as one); otherwise the cookie is refused. A host
// that is itself a public suffix keeps its cookies host-only. A cookie set without a "domain" attribute
// is host-only: it goes back to its own host and never to the hosts below it.
//
// Expiry follows RFC 6265 too: "max-age" wins over "expires" wherever it stands, and a max-age of 0 or
// less deletes the cookie at once.
//
// Limits keep one site from filling the browser's memory (RFC 6265 section 6.1's figures): a cookie
// whose texts as kept (name, value, domain, path and version) hold more than CK_MAX_COOKIE_BYTES is
// ignored, a site (a registrable domain: "example.co.jp" for every host below it) holds at most
// CK_MAX_PER_SITE cookies, its least recently used giving way, and the whole jar holds at most
// CK_MAX_TOTAL_COOKIES cookies and CK_MAX_TOTAL_BYTES of their texts (a few hundred KB of the 4 MB
// heap at most), its least recently set or sent cookies giving way whatever their site.
//
// Every operation takes the jar's lock for its whole run (the I/O manager's thread and the script
// task's thread both use the jar).
#pragma once

#include <cstdint>

#include "browser/host/base/LstBuf.h"
#include "browser/host/os/OSTask.h"

struct ck_Domain;
struct ck_Cookie;

// A cookie's place in one of two lists, with the way back to the cookie.
struct ck_Link {
  lst_Node node;
  ck_Cookie* cookie;
};

struct ck_Domain {
  lst_Node link;     // in the jar's domain list
  char* name;        // the request host, or the domain attribute without its leading '.'
  const char* site;  // the tail of name that is its registrable domain (name itself when it has none)
  lst_Node cookies;  // ck_Link.node of its cookies, by path ascending (letters without case)
};

struct ck_Cookie {
  ck_Domain* domain;
  char* path;
  char* name;
  char* value;         // may be empty
  int expires;         // -1 session cookie (not saved), 0 expired (deleted at the next sweep), else a time
  int secure;          // sent only to "https" requests
  int hostOnly;        // set without a "domain" attribute: sent only to the host equal to its domain
  char* version;       // "1" when not given
  ck_Link ageLink;     // in the jar's list, least recently set or sent first
  ck_Link domainLink;  // in its domain's list
};

// The host's block: kept in static memory, outside the block and the jar.
struct ck_Block {
  uint8_t* start;  // the host's address rounded up to a multiple of 4
  int size;        // the host's size less the rounding, rounded down to a multiple of 4
  int used;        // bytes of cookie text at the start
  uint32_t check;  // size + used + the sum of every little-endian 32-bit word of the block
  int position;    // 0 between operations
};

constexpr int CK_MAX_DOMAINS = 512;
constexpr int CK_MAX_PER_SITE = 50;
constexpr int CK_MAX_COOKIE_BYTES = 4096;
constexpr int CK_MAX_TOTAL_COOKIES = 3000;      // in the whole jar
constexpr int CK_MAX_TOTAL_BYTES = 128 * 1024;  // of the whole jar's texts as kept
constexpr uint8_t CK_FORMAT_BYTE = 0xA5;

constexpr int CK_OK = 0;
constexpr int CK_ERROR = -1;  // a block refused, a script cookie not stored
constexpr int CK_ERR_LOCK = -300;
constexpr int CK_ERR_MEMORY = -301;
constexpr int CK_ERR_BLOCK_FULL = -303;

// One request as the jar sees it: whether it is "https", its host and its path (NULL or empty: "/").
struct ck_Request {
  int secure;
  const char* host;
  const char* path;
};

// keep 0: formats the block, CK_OK. keep 1: CK_OK when the kept descriptor is whole and its check word
// holds, else CK_ERROR (the browser then does not start).
int ck_attachBlock(int keep, void* address, int size);
const ck_Block* ck_block();

// Creates the jar (-300 when its lock cannot be made), loads the block's cookies and saves them back;
// the load's result.
int ck_init();
// Sweeps, saves when dirty, frees everything; the save's result (0 when nothing was saved).
int ck_term();

// Stores a Set-Cookie value received for the request (when cookies are accepted): 0, or -301 on no
// memory. A cookie for a domain the request may not set is ignored.
int ck_setForRequest(const ck_Request* request, const char* value);
// The Cookie header value for the request (a new text of the default pool), NULL when no cookie
// matches, cookies are not accepted, there is no host or no memory.
char* ck_buildForRequest(const ck_Request* request);
// The same for a request URL: "https" (letters without case) is secure; the host is taken without
// user information or port. A URL without scheme or host changes nothing (0) and gets NULL.
int ck_setFromHeader(const char* url, const char* value, int unused);
char* ck_buildHeader(const char* url);
// The script's document cookie. ck_scriptSet takes "name=value..." with or without a leading
// "Set-Cookie" token (and the blanks, tabs and ':' after it): 1 stored, CK_ERROR on failure or without a
// jar. ck_scriptGet: "Cookie: " and the Cookie value (a new text), NULL when none or without a jar.
int ck_scriptSet(const char* url, const char* text);
char* ck_scriptGet(const char* url);
// Deletes every cookie; saves when a persistent one went. A save that does not fit the block answers
// CK_ERR_BLOCK_FULL and has the file layer remove the I/O manager's cookie file.
void ck_clearAll();

// For tests and diagnostics: cookies held.
int ck_count();
