// `hdr_Info`: the browser's parsed HTTP response header block: the status line and the fields the page
// loader acts on. The record owns every text it points to. Lines end in CR LF; a line without them ends
// the parse. Header names match by prefix ignoring case, and the first occurrence of a field wins (every
// Set-Cookie line is kept).
#pragma once

#include <cstdint>

// Results of the header record's calls.
constexpr int HDR_OK = 0;
constexpr int HDR_ERROR = -1;  // a copy could not be made

struct hdr_Auth {
  char* scheme;
  char* realm;  // null when the challenge had no realm
};

struct hdr_Cookie {
  char* name;
  char* value;
  char* expires;
  char* domain;
  char* path;
  int32_t flags;  // bit 0: secure
  hdr_Cookie* next;
};

constexpr int32_t kHdrCookieSecure = 1;

struct hdr_Info {
  char* version;          // "1.1" for a status line beginning HTTP/1.1
  int32_t status;         // 0 when the status line had none
  int32_t contentLength;  // -1 when absent; larger values saturate at INT32_MAX
  char* contentType;      // without parameters
  char* charset;
  char* location;
  char* connection;        // its first token
  char* transferEncoding;  // its first token
  char* lastModified;      // up to the first ";"
  hdr_Auth* wwwAuth;
  hdr_Auth* proxyAuth;
  hdr_Cookie* cookies;  // in the order the lines came
  const char* body;     // just after the blank line ending the block; null when none was reached
};

// Parses `length` bytes of header text; null when out of memory (nothing is kept).
hdr_Info* hdr_parse(const char* text, int length);
// Parses one line (without its CR LF) into the record; -1 when a copy could not be made.
int hdr_parseLine(hdr_Info* record, const char* line, int length);
// A deep copy; the body pointer still points into the first record's buffer. Null when out of memory.
hdr_Info* hdr_copy(const hdr_Info* record);
void hdr_free(hdr_Info* record);

// Building blocks. Every scan stops at CR, LF or `end`.
// The position in `line` after `name` when the line begins with it (letters compared without case).
const char* hdr_matchName(const char* name, const char* line, const char* end);
// The next token after `pos`: separators are skipped; a token that begins with a double or single quote
// runs to the same quote (without them), any other to the first terminator. *start and *stop are null
// when only separators remain. Returns the position after the token (and its closing quote).
const char* hdr_nextToken(const char* pos, const char* end, const char* separators, const char* terminators,
                          const char** start, const char** stop);
char* hdr_dupBytes(const char* bytes, int length);  // NUL-terminated copy; null when out of memory
// The value of the leading decimal digits of `length` bytes (0 when none), saturating at INT32_MAX.
int32_t hdr_parseNumber(const char* text, int length);
