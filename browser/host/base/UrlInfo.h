// URL records: every URL the browser handles is split, parsed, rebuilt, resolved against a base,
// compared, percent-encoded and mapped to a local device here. Results come from the default pool and
// belong to the caller (E_free, or url_free for a record). No routine keeps state.
//
// The rules are the browser's own, older than RFC 3986: a "." or "/" before the first ":" means no
// scheme, the host keeps any user information ("user:pw@name"), port 80 is never written back, "../"
// is recognised anywhere in a path, and an empty reference keeps the base's fragment.
#pragma once

#include <cstdint>

// Results of the record's setters, and the device lookup's answer for no device.
constexpr int URL_OK = 0;
constexpr int URL_ERROR = -1;
constexpr int URL_NO_DEVICE = -1;

// One part of an in-place split: a pointer into the caller's text and a length; null when absent.
struct url_Part {
  const char* ptr;
  int len;
};

// scheme (without ":"), host, port (its digits), path, query (with "?"), fragment (with "#").
struct url_Parts {
  url_Part scheme, host, port, path, query, fragment;
};

// A parsed URL owning its texts (each a separate NUL-terminated block, null when absent).
struct url_Info {
  char* scheme;  // with its ":" appended
  char* host;    // as written, user information included
  int32_t port;  // 0 when none was written
  char* path;
  char* query;     // beginning with "?"
  char* fragment;  // beginning with "#"
};

// The local devices a "file:" URL names as its host: "umd" (0, the game disc) and "ms" (1, the memory
// stick), ended by null.
extern const char* const url_devices[];

char* url_trim(const char* text);  // without leading and trailing blanks, tabs, CR and LF
void url_split(url_Parts* out, const char* text);
url_Info* url_parse(const char* text);  // of the trimmed text; null for null or out of memory
void url_free(url_Info* info);
char* url_toString(const url_Info* info);
// The absolute URL of `reference` against `base`, both trimmed first; null when out of memory.
char* url_resolve(const char* base, const char* reference);
char* url_resolveRef(const char* base, const char* reference);  // the same without trimming
int url_equals(const url_Info* a, const url_Info* b);           // 1 when equal (fragments ignored)
// 1 when both texts are URLs of one site: the same scheme, host (user information included) and port,
// the scheme and the host compared without case; 0 otherwise, and for a URL without a host.
int url_sameOrigin(const char* a, const char* b);
// 1 when `url` is a page at or under `base`, both "http:" or "https:" URLs as written: the same scheme
// and the same authority (host and port as written, compared without case; a backslash ends it as a
// slash would, so user information smuggled behind one never matches), and a path that begins with
// the base's path ("http://host" and "http://host?q" stand for the root "/"); the query and the
// fragment do not count. 0 otherwise, and for null or empty texts.
int url_underBase(const char* base, const char* url);

// Replace one part with a copy of the text (null or empty removes it): 0, or -1 with the record
// unchanged when out of memory. The scheme gains a ":", the query a "?" and the fragment a "#" when
// the text lacks it.
int url_setScheme(url_Info* info, const char* text);
int url_setHost(url_Info* info, const char* text);
int url_setPath(url_Info* info, const char* text);
int url_setQuery(url_Info* info, const char* text);
int url_setFragment(url_Info* info, const char* text);
// Returns the previous port; stores the new one only when the previous one is not negative.
int32_t url_setPort(url_Info* info, int32_t port);

// Every byte but letters, digits and % $ - _ . + ! * ' ( ) , ; : @ & = / ~ ? [ ] as "%XX".
char* url_escape(const uint8_t* bytes, int count);
// "%" and two hexadecimal digits become their byte, over at most `count` bytes of the text (ending
// early at its NUL).
char* url_unescape(const char* text, int count);

int url_getDevice(const url_Info* info);  // the device a "file:" URL names, else -1
// A "file:" URL's path without "file:", "//", query and fragment; null when empty or longer than 2048.
char* url_getFilePath(const char* text);
// The first `length` bytes of the URL without the "user:password@" of its authority, in a new block,
// once the user name and password are stored in the Basic-auth cache; the text itself when it carries
// none (a "@" in the path, query or fragment is no user information) or when out of memory.
const char* url_extractCredentials(const char* url, int length);
