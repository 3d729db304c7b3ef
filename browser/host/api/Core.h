// The core: the host side of the browser. It owns the default memory pool, the configuration, the page
// view's fonts, the queues "/tmp/mq_ui" and "/tmp/mq_ps", the page-loading task and the message task.
// The host interface starts and stops it and turns the host's page requests (open, reload, history
// move, post, stop, download, input answer) into 36-byte messages to "/tmp/mq_ps"; the message task
// ("pspBrowser-Message") reads "/tmp/mq_ui", where every task posts what it has for the host, and hands
// each message to the view's event path, which reaches the host interface through the bridge
// (browser/host/api/CoreBridge.h).
//
// The page-loading task lives in a library above this one: its thread entry and the cookie block's
// set-up are handed down with core_setLoaderImport before the core starts (the program, or a test with
// a fake loader).
#pragma once

#include <atomic>
#include <cstdint>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/os/OSTask.h"
#include "platform/p32.h"

struct wgt_Node;
struct fnt_Obj;

// Results of the core's calls.
enum core_Result : int {
  CORE_OK = 0,
  CORE_ERROR = -1,
};

// The core's life (core_Record::state).
enum core_State : int16_t {
  CORE_SET_UP = 0,
  CORE_RUNNING = 1,
  CORE_STOPPING = 2,  // stopping or stopped
};

// Request codes (word 3) the host side sends to the page-loading task.
enum core_Request : int {
  CORE_REQ_START = 0,
  CORE_REQ_TERMINATE = 1,
  CORE_REQ_OPEN = 2,
  CORE_REQ_RELAYOUT = 3,
  CORE_REQ_INPUT = 4,
  CORE_REQ_STOP_LOADING = 5,
  CORE_REQ_FIND_TEXT = 6,
  CORE_REQ_LAYOUT_COMMAND = 10,
  CORE_REQ_DOWNLOAD = 11,
  CORE_REQ_TITLE = 12,
  CORE_REQ_CONFIG = 13,
  CORE_REQ_DIALOG_ANSWER = 14,
  CORE_REQ_CODE15 = 15,
  CORE_REQ_CODE48 = 48,
  CORE_REQ_DOWNLOAD_DECISION = 50,
  CORE_REQ_CLEAR_COOKIES = 51,
  CORE_REQ_SUBMIT_GO = 53,
  CORE_REQ_INPUT_ANSWER = 54,
  CORE_REQ_POST = 55,
};

// Codes tasks post to "/tmp/mq_ui".
enum core_UiCode : int {
  CORE_UI_RUNNING = 0,
  CORE_UI_ENDED = 1,
  CORE_UI_OPENING = 2,
  CORE_UI_PROGRESS = 4,
  CORE_UI_DONE = 5,
  CORE_UI_COMPLETE = 6,
  CORE_UI_PROC = 9,
  CORE_UI_DOWNLOAD = 10,
  CORE_UI_NOTICE_11 = 11,
  CORE_UI_FIND_RESULT = 12,
  CORE_UI_DIALOG = 14,
  CORE_UI_DOWNLOAD_DECISION = 17,
  CORE_UI_NAVIGATION = 20,
  CORE_UI_SUBMISSION = 21,
  CORE_UI_REDIRECT = 22,
  CORE_UI_GEOMETRY = 23,
  CORE_UI_INPUT_REQUEST = 24,
  CORE_UI_PROC_LIST = 25,
  CORE_UI_TEXT_PAIR = 26,
  CORE_UI_NOTIFY = 27,
  CORE_UI_FRAMESET = 28,
  CORE_UI_OUT_OF_MEMORY = 0xFFFF,
};

// The view event numbers under which the message task posts the tasks' messages to the root widget;
// the bridge takes each back by its number.
enum core_TaskEvent : int {
  CORE_EV_RUNNING = 9,
  CORE_EV_ENDED = 10,
  CORE_EV_OPENING = 11,
  CORE_EV_PROGRESS = 12,
  CORE_EV_DONE = 13,
  CORE_EV_COMPLETE = 14,
  CORE_EV_PROC = 15,
  CORE_EV_DOWNLOAD = 16,
  CORE_EV_FIND_RESULT = 17,
  CORE_EV_DIALOG = 18,
  CORE_EV_NAVIGATION = 21,
  CORE_EV_SUBMISSION = 22,
  CORE_EV_NOTICE_11 = 23,
  CORE_EV_REDIRECT = 24,
  CORE_EV_DOWNLOAD_DECISION = 25,
  CORE_EV_GEOMETRY = 27,
  CORE_EV_INPUT_REQUEST = 28,
  CORE_EV_PROC_LIST = 29,
  CORE_EV_TEXT_PAIR = 30,
  CORE_EV_NOTIFY = 31,
  CORE_EV_FRAMESET = 32,
  CORE_EV_OUT_OF_MEMORY = 33,
};
constexpr int CORE_EV_FIRST = CORE_EV_RUNNING;
constexpr int CORE_EV_LAST = CORE_EV_OUT_OF_MEMORY;

// The payload of an out-of-memory report (code 0xFFFF): {-1, the task's text, e.g.
// "AllocationError(PS)"}; the text is static data of the program image.
struct core_AllocError {
  int32_t code;
  p32<const char> text;
};
static_assert(sizeof(core_AllocError) == 8);

// The open request (payload of code 2), one block: the record, then the URL and the second text, each
// with its NUL.
enum core_OpenKind : uint16_t {
  CORE_OPEN_PAGE = 0,
  CORE_OPEN_RELOAD = 1,
  CORE_OPEN_FRAMESET = 2,
};
enum core_OpenFlag : uint16_t {
  CORE_OPEN_NO_CHECK = 0,  // a reload without cache check
  CORE_OPEN_CHECK = 1,     // an open, or a reload that checks the cache
  CORE_OPEN_HISTORY_MOVE = 3,
};
struct core_OpenRequest {
  uint16_t kind;  // core_OpenKind
  uint16_t flag;  // core_OpenFlag
  uint16_t zero[2];
  int32_t urlLength;
  char* url;
  int32_t secondLength;
  char* second;
  uint8_t reserved[8];
};

// The post request (payload of code 55): the record, the URL with its NUL, then the Content-Type header
// text immediately followed by the body (no NUL after them).
struct core_PostRequest {
  uint32_t zero;
  char* url;
  char* second;    // none from the host interface
  int32_t length;  // of the header text and the body
  char* data;
};
constexpr char CORE_POST_HEADER[] = "Content-Type: application/x-www-form-urlencoded\r\n\r\n";

// The download request (payload of code 11): the record and the text with its NUL.
using core_DownloadCallback = int (*)(const void* bytes, int count);
struct core_DownloadRequest {
  uint32_t zero;
  char* text;
  core_DownloadCallback callback;
};

// The find-text request (payload of code 6): the record and the text with its NUL.
struct core_FindRequest {
  uint16_t zero;
  uint16_t second;
  int32_t first;
  int32_t length;
  char* text;
};

// The layout command (payload of code 10).
struct core_LayoutCommand {
  void* pointer;
  int32_t a;
  int32_t b;
};

// The input answer (payload of code 54): n = text length + 1 (0 for none), then the text.
struct core_InputAnswer {
  int32_t n;
  char text[4];  // n bytes (at least 4)
};

// The input-event payload (code 4) for pointers and keys (the bridge builds both). The layout task reads
// it as its 20-byte input command (x at byte 8, y at 12, the button at 16), so the widget is a 32-bit
// word here too.
struct core_PointerInput {
  int32_t kind;
  p32<wgt_Node> widget;
  int32_t x;
  int32_t y;
  int32_t buttons;
};
struct core_KeyInput {
  uint16_t keyKind;
  uint16_t zero;
  p32<wgt_Node> widget;
  uint16_t keyCode;
  uint16_t second;
  uint8_t reserved[8];
};
static_assert(sizeof(core_PointerInput) == 20 && sizeof(core_KeyInput) == 20, "input payloads are 20 bytes");
// The kinds of pointer and key input (word 0 of the input payload).
enum core_InputKind : int {
  CORE_PTR_PRESS = 0,
  CORE_PTR_RELEASE = 1,
  CORE_PTR_CLICK = 2,
  CORE_PTR_MOVE = 3,
  CORE_PTR_DRAG_START = 4,
  CORE_PTR_DRAG = 5,
  CORE_PTR_DRAG_END = 6,
  CORE_KEY_OTHER = 7,
  CORE_KEY_FIRST_BUTTON = 8,  // the host's keys 0-15 are kinds 8-23
  CORE_PTR_KIND_24 = 24,
  CORE_INPUT_TYPE_TEXT = 25,
};
struct core_TypeText {
  uint16_t kind;  // CORE_INPUT_TYPE_TEXT
  uint16_t zero;
  char* text;
};

// Payloads of task notices the bridge unpacks (their senders build them with these records).
// Download notice (code 10): the three texts follow the record, each with its NUL.
struct core_DownloadNotice {
  char* url;
  char* fileName;
  char* contentType;
  int32_t contentLength;  // -1 unknown
};
// Input request (code 24): two integers for the host and the text of the field.
struct core_InputRequest {
  int32_t zero;
  int32_t first;
  int32_t second;
  int32_t reserved;
  char* text;
};
// One entry of a "proc:" list (code 25): four words for the handler and the URL.
struct core_ProcEntry {
  int32_t words[4];
  int32_t reserved;
  char* url;
};
struct core_ProcList {
  int32_t count;
  core_ProcEntry entries[1];  // count entries
};
// Text pair (code 26).
struct core_TextPair {
  int32_t zero;
  p32<char> first;  // 32-bit words, as the layout task writes them
  p32<char> second;
};
static_assert(sizeof(core_TextPair) == 12, "the text pair is three words");

// The message task's record of one task message (words 0-7), handed to the view and owned by the
// bridge from then on.
struct core_EventRecord {
  int32_t source;
  int32_t arg1;
  int32_t arg2;
  int32_t code;
  int32_t arg3;
  int32_t arg4;
  int32_t length;
  p32<void> payload;
};
static_assert(sizeof(core_EventRecord) == 32);

using core_EventHandler = void (*)(int type, void* argument, void* answer);

constexpr int CORE_FONT_COUNT = 28;

struct core_Record {
  std::atomic<int16_t> state;  // core_State
  fnt_Obj* fonts[CORE_FONT_COUNT];
  wgt_Node* root;
  core_Config config;
  core_Config* configEdit;
  int16_t pointerInput;  // pointer events are sent only while 1
  OS_mqd_t messageQueue;
  OS_mqd_t pageQueue;
  OS_thread_t pageThread;
  OS_thread_t messageThread;
  int keyNavigation;
  core_EventHandler handler;
  // Room kept in the pool while the core runs and given back just before the stop request is sent:
  // the request and the tasks' stop sequence find memory even when a page has used up the pool.
  void* stopRoom;
};

extern core_Record* core_record;
extern fnt_Obj** core_view;

// What the core needs of the loader library above it: the page-loading task's thread entry and the
// cookie block's set-up (keep flag, block, size; 0 or a negative result). Given before the core starts.
struct core_LoaderImport {
  OS_threadEntry pageLoader;
  int (*attachCookieBlock)(int keep, void* block, int size);
};
void core_setLoaderImport(const core_LoaderImport* import);

int core_init(void* heap, int heapSize);
int core_setCookieBlock(void* block, int size, int keep);
int core_start(wgt_Node* root, core_EventHandler handler);
int core_stop();
// Waits for the page-loading and message tasks to end after a stop (0; -1 without a core).
int core_join();
// Stops the core when it runs, waits for both tasks, releases fonts, queues, the root widget given to
// core_start, the configuration, history, timers, files and the pool.
int core_term();

int core_isUsable();
int core_open(const char* url, const char* second, int framesetPage, int mode);
int core_post(const char* url, const char* body, int length);
int core_historyMove(int offset);
int core_reload(int mode);
int core_stopLoading();
int core_startDownload(const char* text, core_DownloadCallback callback);
int core_sendInputAnswer(const char* text);
enum core_InputRecordKind : int {
  CORE_INPUT_RECORD_PRESS = 0,  // pointer kinds press, release, move
  CORE_INPUT_RECORD_RELEASE = 1,
  CORE_INPUT_RECORD_MOVE = 2,
  CORE_INPUT_RECORD_KEY = 3,  // a = the host's key 0-15
};
struct core_InputRecord {
  int kind;  // core_InputRecordKind
  int a, b, c;
};
int core_sendInput(const core_InputRecord* record);
int core_typeText(const char* text);
int core_findText(const char* text, int first, int second);
int core_sendLayoutCommand(void* pointer, int a, int b);
int core_sendLayoutCommandDefault();
int core_sendCode15(int value);
int core_clearCookies();
int core_setFontSize(int size);
int core_getFontSize();

int core_historyCount();
int core_historyCurrent();
char* core_getHistoryURL(int index);    // E_hostMalloc copy, NULL when none
char* core_getHistoryTitle(int index);  // E_hostMalloc copy, NULL when none
int core_canGoBack();
int core_canGoForward();

// Sends a message (word 0 = 1) to the page-loading task; 0 or -1.
int core_send(OS_mqd_t queue, const OS_mq_msg* msg);
int core_sendRequest(int code, int arg1, int arg3, int arg4, int length, void* payload);

void* core_messageTask(void* record);
