// The browser's programming interface to its host: one global browser that the host starts
// (pspBrowserInit), drives once per frame (pspBrowserUpdate, which returns a status word naming the one
// thing the host must deal with now), asks (pspBrowserGetState), answers (pspBrowserSetState) and stops
// (pspBrowserExit). Every call runs in the host's thread; the browser's tasks reach this interface only
// as core events, which the bridge hands to api_onCoreEvent in the core's message thread.
//
// "proc:" URLs call handlers the host registered (pspBrowserAddProc) with the URL's path and query; they
// are taken only from pages of the game disc and pages under a base URL the host allowed with
// pspBrowserAllowProcOrigin, so that no other page can reach the game's handlers.
#pragma once

#include <cstdint>

#include "browser/host/api/CoreBridge.h"
#include "browser/host/view/View.h"

// The host's configuration (kept for restarts; the pointers stay the host's).
struct pspBrowserInitData {
  uint16_t* frameBuffer;
  int bufferWidth;
  int bufferHeight;
  int viewWidth;
  int viewHeight;
  void* workBlock;  // the persistent cookie block
  int workSize;
  void* heapBlock;  // becomes the browser's memory pool
  int heapSize;
  int cacheSize;  // negative counts as 0
  const char* unitId;
  const char* homeURL;  // NULL: "file://host0:/www/index.html"
  const char* bgColor;  // NULL: "#FFFFFF"
  uint32_t flags;       // bit 0 keep the cookie block; 24, 25, 26 display modes; 29 pointer mode
  int threadPriority;
  int fontSize;
  const char* downloadTypes[4];  // MIME types offered to the host as downloads
  const char* userAgentSuffix;
  const char* framesetPage;  // opened when a document turns out to hold a frameset
};

constexpr uint32_t PSPBROWSER_KEEP_COOKIES = 0x1;
constexpr uint32_t PSPBROWSER_MODE_REPEAT = 0x1000000;
constexpr uint32_t PSPBROWSER_MODE_X = 0x2000000;
constexpr uint32_t PSPBROWSER_MODE_Y = 0x4000000;
constexpr uint32_t PSPBROWSER_POINTER_MODE = 0x20000000;
// The flag bits the view receives.
constexpr uint32_t PSPBROWSER_VIEW_FLAGS =
    PSPBROWSER_MODE_REPEAT | PSPBROWSER_MODE_X | PSPBROWSER_MODE_Y | PSPBROWSER_POINTER_MODE;

// Results of the interface's calls.
enum pspBrowserResult : int {
  PSPBROWSER_OK = 0,
  PSPBROWSER_ERROR = -1,               // refused, failed, or nothing to give
  PSPBROWSER_ERROR_COOKIE_BLOCK = -3,  // pspBrowserInit: the cookie block was refused
  PSPBROWSER_ERROR_NOT_STARTED = -5,   // the browser is not initialised
};

enum pspBrowserStatus : int {
  PSPBROWSER_NONE = 0,
  PSPBROWSER_INPUT_REQUEST = 16,
  PSPBROWSER_ALERT = 17,
  PSPBROWSER_CONFIRM = 18,
  PSPBROWSER_PROMPT = 19,
  PSPBROWSER_PASSWORD = 20,
  PSPBROWSER_SSL_IN = 21,
  PSPBROWSER_SSL_OUT = 22,
  PSPBROWSER_EXEC_UPDATE = 23,
  PSPBROWSER_READ_ERROR = 24,
  PSPBROWSER_FATAL_ERROR = 25,
  PSPBROWSER_SUBMIT_BUSY = 30,
  PSPBROWSER_SUBMIT_ERROR = 31,
  PSPBROWSER_EXEC_DOWNLOAD = 32,
  PSPBROWSER_EXEC_DOWNLOAD_READY = 33,
  PSPBROWSER_EXEC_DOWNLOADING = 34,
  PSPBROWSER_EXEC_DOWNLOAD_END = 35,
  PSPBROWSER_EXEC_DOWNLOAD_ERROR = 36,
};

// Status word bits above the code.
constexpr uint32_t PSPBROWSER_STATUS_CODE = 0xFFFF;
constexpr uint32_t PSPBROWSER_STATUS_MODE_REPEAT = 0x1000000;
constexpr uint32_t PSPBROWSER_STATUS_MODE_X = 0x2000000;
constexpr uint32_t PSPBROWSER_STATUS_MODE_Y = 0x4000000;
constexpr uint32_t PSPBROWSER_STATUS_NOT_RUNNING = 0x8000000;
constexpr uint32_t PSPBROWSER_STATUS_POINTER = 0x20000000;
constexpr uint32_t PSPBROWSER_STATUS_BUSY = 0x40000000;
constexpr uint32_t PSPBROWSER_STATUS_CONNECTED = 0x80000000;

// State commands besides the status codes they answer.
constexpr int PSPBROWSER_CMD_STOP = -1;
constexpr int PSPBROWSER_CMD_STOP_LOADING = 1;
constexpr int PSPBROWSER_CMD_BACK = 2;
constexpr int PSPBROWSER_CMD_FORWARD = 3;
constexpr int PSPBROWSER_CMD_RELOAD = 4;
constexpr int PSPBROWSER_CMD_BGCOLOR = 9;
constexpr int PSPBROWSER_CMD_SCROLL = 10;
constexpr int PSPBROWSER_CMD_UNIT_ID = 11;
constexpr int PSPBROWSER_CMD_FRAME_BUFFER = 12;
constexpr int PSPBROWSER_CMD_OPEN = 24;
constexpr int PSPBROWSER_CMD_POST = 30;
constexpr int PSPBROWSER_CMD_DISPLAY_MODES = 256;
constexpr int PSPBROWSER_CMD_DROP_NEWER = 0x1000;
constexpr int PSPBROWSER_CMD_DROP_OLDER = 0x2000;
constexpr int PSPBROWSER_CMD_DROP_BOTH = 0x3000;
// Queries besides the status codes they explain.
constexpr int PSPBROWSER_QUERY_STATUS = 8;
constexpr int PSPBROWSER_QUERY_GEOMETRY = 10;
constexpr int PSPBROWSER_QUERY_UNIT_ID = 11;
constexpr int PSPBROWSER_QUERY_URL = 25;
constexpr int PSPBROWSER_QUERY_TITLE = 26;
// pspBrowserGetState(PSPBROWSER_READ_ERROR): what ended the page's load. HTTP status 400-416 as
// PSPBROWSER_READ_ERROR_STATUS + (status - 400), a refused server certificate as
// PSPBROWSER_READ_ERROR_CERT + 0-4, anything else 0.
constexpr int PSPBROWSER_READ_ERROR_STATUS = 0x10000;
constexpr int PSPBROWSER_READ_ERROR_STATUS_LAST = 0x10010;
constexpr int PSPBROWSER_READ_ERROR_CERT = 0x20000;
constexpr int PSPBROWSER_READ_ERROR_CERT_LAST = 0x20004;

// A text query: the browser copies the text into the buffer (whole UTF-8 characters that fit, with a
// NUL) and gives its full length, so the host can ask again with a larger buffer.
// Every field has its default, so a host may name only the buffer and its size.
struct api_TextQuery {
  char* buffer = nullptr;
  int size = 0;
  int length = 0;              // out: the full length of the text
  char* mimeBuffer = nullptr;  // query 32: a second buffer for the MIME type
  int mimeSize = 0;
  int mimeLength = 0;   // query 32 out
  int offeredSize = 0;  // query 32 out
  int first = 0;        // query 16 out: the request's integers
  int second = 0;
};

// Post (command 30) and download (command 33) arguments.
struct api_PostArgs {
  const char* url;
  const char* body;
  int length;
};
struct api_DownloadArgs {
  const char* url;
  core_DownloadCallback callback;
};
struct api_PromptAnswer {
  const char* text;
  int cancel;
};
struct api_PasswordAnswer {
  const char* user;
  const char* password;
  int cancel;
};

using pspBrowserProcFunc = int (*)(const char* path, const char* query, void* user);
using pspBrowserListProcFunc = int (*)(const char* path, const char* query, const int32_t* words, void* user);
using pspBrowserTextHook = void (*)(const char* first, const char* second, int value);
using pspBrowserNotifyHook = void (*)(int value);

int pspBrowserInit(const pspBrowserInitData* data);
int pspBrowserExit();
int pspBrowserAddFont(const pspBrowserFont* font);
uint32_t pspBrowserUpdate(const view_Input* input);
int pspBrowserSetState(int command, void* argument);
int pspBrowserGetState(int query, void* record);
int pspBrowserAddProc(const char* name, pspBrowserProcFunc function, void* user);
int pspBrowserAddListProc(const char* name, pspBrowserListProcFunc function, void* user);
int pspBrowserSetTextHook(pspBrowserTextHook hook, int value);
int pspBrowserSetNotifyHook(pspBrowserNotifyHook hook, int value);
// Allows "proc:" URLs from pages at or under this "http:" or "https:" base URL: its scheme, host and
// port, and a path under its path (url_underBase). 0; -5 not initialised; -1 for anything but such a
// URL, one too long, or no slot left. Kept over a restart.
int pspBrowserAllowProcOrigin(const char* base);

// Drawing helpers for the host: text with the browser's fonts into a picture buffer of its own (over
// the view's drawing, browser/host/view/Draw.h). pspBrowserSetDrawTarget makes the buffer the drawing
// target and enables the others when width and height are both non-zero, disables them otherwise; the
// others return 0 while disabled. pspBrowserDrawTextBox wraps the text at the box width, stops at the
// line limit (at least 1) as the bottom, and returns the line breaks the whole text needs.
int pspBrowserSetDrawTarget(uint16_t* pixels, int width, int height);
int pspBrowserSetDrawClip(int x, int y, int w, int h);
int pspBrowserDrawText(int x, int y, const char* text, int length, int colour);
int pspBrowserDrawTextBox(int x, int y, const char* text, int length, int colour, int width, int lineLimit);
int pspBrowserDrawNothing();

// Character helpers for the host, over the browser's conversions (browser/host/base/ChrConvert.h): the
// output is written unterminated and a null output only counts; results are in bytes, and UCS-2 texts are
// measured in bytes both ways (an odd last byte is left out). A null input or a length of 0 or less gives
// 0. Sizes that never overrun: 3 output bytes per input byte from Shift_JIS to UTF-8, 1 from UTF-8 to
// Shift_JIS, one unit per input byte into UCS-2, 2 bytes per unit to Shift_JIS and 3 to UTF-8.
int pspBrowserSjisToUtf8(char* out, const char* in, int length);
int pspBrowserUtf8ToSjis(char* out, const char* in, int length);
int pspBrowserSjisToUcs2(uint16_t* out, const char* in, int length);
int pspBrowserUtf8ToUcs2(uint16_t* out, const char* in, int length);
int pspBrowserUcs2ToSjis(char* out, const uint16_t* in, int length);
int pspBrowserUcs2ToUtf8(char* out, const uint16_t* in, int length);

// The core's event handler (message thread).
void api_onCoreEvent(int type, void* argument, void* answer);
int api_readErrorDetail(int result);
int api_copyText(const char* text, char* buffer, int size);
