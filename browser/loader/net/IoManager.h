// The I/O manager: the browser task that fetches resources over "http:", "https:" and "file:" for the
// page-loading task and the layout task, with the in-memory HTTP cache and the cookie jar. Requests
// and answers are queue messages (OS_mq_msg); the codes and records they carry are here.
#pragma once

#include <cstdint>

#include "browser/host/base/LstBuf.h"

// Codes the task accepts from the page-loading task (source MQ_PS).
constexpr int IOM_START = 0;
constexpr int IOM_TERMINATE = 1;
constexpr int IOM_GET = 2;
constexpr int IOM_POST = 3;
constexpr int IOM_CANCEL = 4;
constexpr int IOM_FETCH_TO_SINK = 6;
constexpr int IOM_TRIM_CACHE = 7;
constexpr int IOM_HEAD = 10;
constexpr int IOM_CLEAR_COOKIES = 11;
// Codes the task accepts from the layout task (source MQ_LO).
constexpr int IOM_LO_GET = 16;
constexpr int IOM_LO_CANCEL = 17;
constexpr int IOM_LO_HEAD = 18;

// Codes the task sends to the page-loading task.
constexpr int IOM_ANS_STARTED = 32;
constexpr int IOM_ANS_ENDED = 33;
constexpr int IOM_ANS_ERROR = 34;
constexpr int IOM_ANS_DONE = 35;
constexpr int IOM_ANS_DATA_GET = 36;
constexpr int IOM_ANS_DATA_POST = 37;
constexpr int IOM_ANS_PROGRESS = 38;
constexpr int IOM_ANS_NOTIFY = 41;
constexpr int IOM_ANS_DATA_HEAD = 42;
constexpr int IOM_ANS_COOKIES_CLEARED = 43;
constexpr int IOM_ANS_REDIRECT = 45;
// Codes the task sends to the layout task.
constexpr int IOM_LO_DATA_GET = 0x501;
constexpr int IOM_LO_DONE = 0x502;
constexpr int IOM_LO_DATA_HEAD = 0x503;
constexpr int IOM_LO_ERROR = 0x504;
constexpr int IOM_LO_REDIRECT = 0x506;

// Error ids of the task's error answers (their status words in word 4: see iom_statusWord).
constexpr int IOM_ERR_REFUSED = -300;
constexpr int IOM_ERR_NO_MEMORY = -301;
constexpr int IOM_ERR_BAD_REQUEST = -302;
constexpr int IOM_ERR_SINK = -303;
constexpr int IOM_ERR_FILE = -304;
constexpr int IOM_ERR_NOT_CACHED = -305;
constexpr int IOM_ERR_INTERNAL = -306;
constexpr int IOM_ERR_CANCELLED = -307;
constexpr int IOM_ERR_CONNECT = -308;
constexpr int IOM_ERR_HTTP = -309;
constexpr int IOM_ERR_TLS_FIRST = -310;  // TLS failures -310 to -314 (the transport's order)
constexpr int IOM_ERR_TLS_LAST = -314;
constexpr int IOM_ERR_STATUS_FIRST = -315;  // HTTP status 400-416 as -315 to -331
constexpr int IOM_ERR_STATUS_LAST = -331;

// Status words of error answers besides HTTP statuses: TLS failures from 1600 on, the status errors
// from 1400 on, and none for a failed connection.
constexpr int IOM_STATUS_TLS_BASE = 1600;
constexpr int IOM_STATUS_HTTP_BASE = 1400;
constexpr int IOM_STATUS_NO_CONNECTION = -1;

// The empty page every error answer carries.
constexpr const char* IOM_ERROR_PAGE = "<html><body></body></html>";

// A response as the task builds it and the cache keeps it: header text then body in `data`.
struct iom_Response {
  buf_Stream* data;
  int headerLength;
  int bodyLength;    // Content-Length while receiving (0 when absent), the real length once complete
  int expires;       // -1 none given, 0 must not be reused, else seconds since 1970 UTC
  int lastModified;  // -1 when absent or unreadable
  int plainText;     // 1 for "text/plain"
};

// The request record a network request carries (the page loader's request record): the texts are used
// by their lengths and need not end in NUL.
struct iom_RequestRecord {
  int32_t word0, word1;  // copied into progress answers
  int32_t word2;
  int32_t requestTag;  // non-zero: the User-Agent carries the unit id
  int32_t urlLength;
  const char* url;
  int32_t headerLength;  // CR LF separated lines without a final CR LF; 0 for none
  const char* header;
  int32_t bodyLength;
  const char* body;
};

// A write callback of a fetch to a callback: takes at most 2048 bytes a call and answers how many it
// took (at least one of a non-empty piece); negative is a failure.
using iom_SinkCallback = int (*)(const void* data, int length);

// The record of a fetch to a callback (code 6).
struct iom_FetchRecord {
  int32_t hostWord;  // kept, not read
  int32_t urlLength;
  const char* url;
  int32_t headerLength;
  const char* header;
  iom_SinkCallback callback;
};

struct iom_Sink {
  int32_t hostWord;
  int32_t urlLength;
  const char* url;
  int32_t headerLength;
  const char* header;
  iom_SinkCallback callback;
  int32_t delivered;
};

// The task's own request for a fetch to a callback (code 15): the record, its sink, then the URL and
// header texts in the same block.
struct iom_SinkRequest {
  iom_RequestRecord record;
  iom_Sink sink;
};

// The task's entry ("pspBrowser-IOM"): opens "/tmp/mq_iom", waits for the start request, then serves
// until the terminate step; returns NULL.
void* iom_main(void* arg);

// The task's storage paths, composed at its start from its home folder (the core's environment lookup
// of "TOLVAN_HOME", "." when it answers nothing) and freed when it ends. Nothing is stored on disk: the
// only one in use is the cookie file, which a cookie save that does not fit removes.
enum iom_StoragePath : int {
  IOM_PATH_CACHE_DIR = 0,    // home "/cache"
  IOM_PATH_CACHE_INDEX = 1,  // home "/cache/index"
  IOM_PATH_CACHE_ENTRY = 2,  // home "/cache/%08u"
  IOM_PATH_COOKIE_DIR = 3,   // home "/cookie"
  IOM_PATH_COOKIE_FILE = 4,  // home "/cookie/cookies"
  IOM_PATH_SAVE_DIR = 5,     // home "/save"
  IOM_PATH_SAVE_INDEX = 6,   // home "/save/index"
  IOM_PATH_SAVE_ENTRY = 7,   // home "/save/%08u"
  IOM_PATH_SAVE_TEMP = 8,    // home "/save/.tmp"
  IOM_PATH_SSL_INI = 9,      // home "/data/ssl.ini"
  IOM_PATH_INDEX_NAME = 10,  // "/index"
  IOM_PATH_ENTRY_NAME = 11,  // "/%08u"
  IOM_PATH_COUNT = 12,
};
// The path text, NULL while the task is not running or for no such path.
const char* iom_storagePath(int which);
// Writes `count` texts into buffer one after the other, each given as (int length, const char* text)
// and cut at its length (a negative length: none) or its NUL, then a NUL; the length written. The
// caller makes the buffer large enough for the texts and the NUL.
int text_concat(char* buffer, int count, ...);

// For redirects the task follows itself. iom_sameOrigin: 1 when both URLs name the same scheme, host
// and port (the scheme's port when none is written; letters without case) as the HTTP library reads
// them, 0 otherwise or for a URL it cannot read. iom_dropUserInfo: takes the user information out of an
// absolute URL's authority, in place: everything up to its last '@', the authority running from "//" to
// the first '/', '?' or '#', so that no reader of the URL finds an '@' in it afterwards.
int iom_sameOrigin(const char* a, const char* b);
void iom_dropUserInfo(char* url);

// The longest a request may hold the slot, from the slot taking it to its end (redirects followed
// inside the task included), in milliseconds of the OS clock; past it the request is ended with -300.
// A setting of the whole browser, read when the slot takes a request.
constexpr unsigned IOM_DEFAULT_REQUEST_LIMIT_MS = 300000;
void iom_setRequestLimit(unsigned ms);

// The payload of a progress answer (code 38).
struct iom_Progress {
  int32_t received;
  int32_t expected;      // Content-Length, 0 when unknown
  int32_t word0, word1;  // words 0 and 1 of the request record
};

// A counted text: the length, then a pointer to the bytes that follow in the same block.
struct iom_CountedText {
  int32_t length;
  char* text;
};

// A new response record from the transport's response headers: the header text as the start of its
// data, Content-Length (0 when absent; read like strtol, saturating), Last-Modified, the expiry from
// Expires, then Pragma "no-cache" (0), then the first Cache-Control directive: "no-cache" or
// "no-store" (0), "max-age" (now + seconds, clamped to the last 32-bit second); the plain-text flag
// from Content-Type. 0, or -301 (out is then empty).
int iom_beginResponse(int handle, iom_Response* out);
// The same from a raw header text of that length.
int iom_readResponseHeader(const char* header, int length, iom_Response* out);
// The first token of a header value: blanks skipped, ended by '=', ';', blank or tab.
bool iom_firstTokenIs(const char* value, const char* token);

// The status word an error answer carries in word 4.
int iom_statusWord(int errorId);
// The I/O manager's error id for a transport error (0 for none).
int iom_mapTransportError(int error);
// The error id of a failed response by its status (or a transport error standing in for it).
int iom_statusError(int status);
