// The layout task ("pspBrowser-Layout"): the browser thread between the document trees and the screen.
// It owns the box tree of every page and frame and the traffic with the page-loading task, the I/O
// manager and the script task that the boxes cause. Everything reaches it as 36-byte messages on
// "/tmp/mq_lo" (and its own reserve queue "/tmp/mq_lo_reserve", read first); it drains what is queued,
// merges what a burst repeats (one layout per document, one repaint per document's picture data, one
// animation step), then handles the rest in arrival order and sends what the handlers queued. The page
// loader's stop (0x302) and the script task's end (0x803) overtake everything still pending.
//
// The script task lives in a library above this one; its calls come down as a table of entries
// (lo_setScriptEntries), installed once before the browser starts.
//
// Locks (the order is writeLock -> ps_treeMutex -> js_mutex -> dataLock; docs/ARCHITECTURE.md has the
// whole plan):
// - writeLock: taken by the script thread before it sends document text (0x809), released by this task
//   once that text is laid out or refused; nobody owns it.
// - ps_treeMutex: the page loader's document-tree lock; it builds documents under it, this task holds it
//   around each message it handles (lo_holdTree: hit tests, events, form code and pictures read DOM
//   nodes) and before dataLock in every change of the box tree, so nothing it reads is being inserted.
// - dataLock: the one layout data lock; the script bindings hold it around their reads and writes of
//   boxes and form records, this task around every change of the box tree and never while it takes
//   js_mutex.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"
#include "browser/loader/page/PsTask.h"

struct HST_Node;
struct lo_Box;
struct lo_MapArea;
struct dom_Node;

// Sources (word 0) and codes of the messages the task handles and sends.
enum lo_Code : int {
  // from the page loader
  LO_PS_START = 0x301,
  LO_PS_STOP = 0x302,
  LO_PS_DOCUMENT = 0x303,
  LO_PS_LEAVE = 0x304,
  LO_PS_RELAYOUT = 0x305,
  LO_PS_INPUT = 0x306,
  LO_PS_POINTER = 0x307,
  LO_PS_FIND = 0x308,
  LO_PS_SCRIPT_TEXT = 0x30B,
  LO_PS_DISPLAY_MODE = 0x30D,
  LO_PS_DIALOG_ANSWER = 0x30F,
  LO_PS_TEXT_ENTRY = 0x310,
  LO_PS_JUMP = 0x311,
  LO_PS_SET_FIELD = 0x312,
  LO_PS_POST = 0x313,
  // from the I/O manager
  LO_IOM_DATA = 0x501,
  LO_IOM_NOTHING = 0x502,
  LO_IOM_CANCELLED = 0x503,
  LO_IOM_FAILED = 0x504,
  LO_IOM_VISITED = 0x506,
  // to the I/O manager
  LO_IOM_ABORT = 0x11,
  // to the script task
  LO_JS_START = 0x401,
  LO_JS_EVAL = 0x402,
  LO_JS_STOP = 0x403,
  LO_JS_EVENT = 0x404,
  LO_JS_FIND_ANSWER = 0x406,
  LO_JS_DIALOG_ANSWER = 0x407,
  LO_JS_UNBIND = 0x409,
  // from the script task
  LO_JS_READY = 0x801,
  LO_JS_EVAL_DONE = 0x802,
  LO_JS_ENDED = 0x803,
  LO_JS_EVENT_DONE = 0x804,
  LO_JS_NAVIGATE = 0x805,
  LO_JS_WINDOW_STOP = 0x806,
  LO_JS_FIND_OR_ASK = 0x807,
  LO_JS_FOCUS = 0x808,
  LO_JS_WRITE = 0x809,
  LO_JS_SELECT = 0x80A,
  LO_JS_FORM_ACTION = 0x80B,
  LO_JS_SCROLL = 0x80C,
  LO_JS_DIALOG = 0x80D,
  LO_JS_IMAGE_SOURCE = 0x80E,
  LO_JS_RESET_DONE = 0x80F,
  LO_JS_TIMER = 0x810,
  // to the user interface
  LO_UI_ALLOC_ERROR = 0xFFFF,
};
constexpr int LO_SOURCE_SCRIPT = 8;

// Words 4 of 0x303 and 0x304.
enum lo_DocumentStep : int { LO_DOC_FIRST_BUILD = 0, LO_DOC_COMPLETE = 1, LO_DOC_AFTER_WRITE = 2 };
enum lo_LeaveKind : int { LO_STOP_LOADING = 0, LO_LEAVE_PAGE = 1, LO_LEAVE_DROP_FORMS = 2 };
// Word 2 of a timer message.
enum lo_TimerKind : int { LO_TIMER_ANIMATION = 0, LO_TIMER_REMOVE = 1, LO_TIMER_REFRESH = 2 };

// lo_State.flags.
constexpr uint32_t LO_F_ABORT = 0x08;
constexpr uint32_t LO_F_STOPPING = 0x10;
constexpr uint32_t LO_F_REPLACED = 0x20;
constexpr uint32_t LO_F_DIALOG = 0x40;
constexpr uint32_t LO_F_ASK = 0x80;

// Dispatch modes of a pending message.
enum lo_DispatchMode : int { LO_MODE_MERGED = 0, LO_MODE_NORMAL = 1, LO_MODE_GROUP_LAST = 2 };

// Destinations of a request.
enum lo_Destination : int { LO_TO_LOADER = MQ_PS, LO_TO_IOM = MQ_IOM, LO_TO_SCRIPT = LO_SOURCE_SCRIPT };

// Request ids of the I/O manager: disjoint from the history's session ids (1..0x8000000).
constexpr int LO_REQUEST_ID_FIRST = 0x8000001;
constexpr int LO_REQUEST_ID_LAST = 0x10000000;

struct lo_PendingMsg {
  lo_PendingMsg* next;
  lo_PendingMsg** backlink;  // the previous node's next field (or the list head)
  ps_Body body;
  int mode;  // lo_DispatchMode
};

struct lo_Request {
  lo_Request* next;
  lo_Request** backlink;
  lo_Request* chained;  // stays NULL
  int destination;      // lo_Destination
  int sent;
  int answered;
  lo_Box* box;     // the requesting box (pictures)
  int sessionKey;  // the history session of the page the request belongs to
  char* url;       // owned
  ps_Body body;    // body.source = MQ_LO
};

struct lo_RequestList {
  int count;
  lo_Request* head;
  lo_Request* tail;
};

// Read by every layout (lo_setupRefresh). The fonts of the view come with the layout pass.
struct lo_Setup {
  void* fonts[28];  // face x 7 + size index
  int fontSizeIndex;
  int emWidth;
  int viewWidth;
  int viewHeight;
  int imagesOff;  // 1: pictures are not loaded
  void* topWidget;
};

struct lo_TimerNode {
  int id;
  int kind;  // lo_TimerKind
  lo_TimerNode* next;
};

struct lo_VisitedNode {
  lo_VisitedNode* next;
  lo_VisitedNode* prev;
  char* url;  // owned
};
constexpr int LO_VISITED_MAX = 256;

struct lo_SessionMemo {
  lo_SessionMemo* next;
  int session;
  int focusIndex;  // -1 none saved
  void* savedValues;
  int words[4];
};

// A navigator or screen record of the script side's window objects.
struct lo_Navigator {
  char* appCodeName;
  char* appName;
  char* appVersion;
  char* language;
  char* platform;
  char* userAgent;
};
struct lo_Screen {
  int width, height, left, top, availWidth, availHeight, colorDepth, pixelDepth;
};

// The display mode the loader sets (0x30d): normal pages, or fitted to the screen, where scripts get no
// pointer events and a drag scrolls the page.
enum lo_DisplayMode : int { LO_DISPLAY_NORMAL = 0, LO_DISPLAY_FIT = 1 };

// A click sent on its way up to handlers: the clicked element's default action waits for all of their
// answers, and none of them may have returned false.
struct lo_PendingClick {
  int serial;     // js_EventRecord.click
  int awaited;    // answers still to come
  int cancelled;  // 1 once a handler returned false
};
constexpr int LO_PENDING_CLICKS = 8;

struct lo_State {
  uint32_t flags;
  void* images[5];
  int requestId;
  lo_SessionMemo* memos;
  lo_TimerNode* timers;
  int animTimer;
  OS_mq_msg* allocReport;  // reserved with an 8-byte payload; sent once
  OS_mq_msg* finalMsg;
  int displayMode;  // lo_DisplayMode
  lo_VisitedNode* visitedHead;
  lo_VisitedNode* visitedTail;
  int visitedCount;
  int skipChildren;
  int prevFontSize;
  int curFontSize;
  OS_mq_msg* jsStopMsg;
  OS_thread_t jsThread;
  OS_mqd_t mqPs, mqLo, mqLoReserve, mqIom, mqJs, mqUi;
  lo_Setup* setup;
  lo_RequestList requests;
  int animation[4];
  lo_Navigator* navigator;
  lo_Screen* screen;
  lo_Box* documents;  // every document box made, chained through their records (lo_DocumentData)
  // The layout thread's hold of the document-tree lock (lo_holdTree): how deep, and the lock taken.
  int treeDepth;
  OS_mutex_t heldTree;
  // Clicks on their way up whose handlers have not all answered, oldest first (LoScript.cpp), and the
  // serial of the last click sent.
  lo_PendingClick pendingClicks[LO_PENDING_CLICKS];
  int pendingClickCount;
  int clickSerial;
};

struct lo_TaskRecord {
  int focusSession;
  lo_Box* pressedBox;  // the box under the last press (or move); cleared before every layout
  // The pointer's state between input commands (LoInput.cpp); forgotten with any document box.
  int outsidePress;            // the last press or move fell in a frame's scroll-bar area
  dom_Node* hoverElement;      // the element (or document) that last got mouseover
  lo_MapArea* hoverArea;       // the image-map area under the pointer in hoverElement, NULL when none
  int hoverAreaX, hoverAreaY;  // the pointer's position when it was last over that area
  dom_Node* dragDocument;      // the DOM document a display-mode-1 drag scrolls
  int dragX, dragY;            // the pointer's last position in that drag
  lo_Box* borderDrag;          // the frame border being dragged
  int borderStartX, borderStartY, borderLastX, borderLastY;
  OS_mutex_t dataLock;
  OS_mutex_t writeLock;
};

extern lo_State lo_state;
// NULL outside the task's life.
extern lo_TaskRecord* lo_task;

// What the layout task calls of the script task.
struct lo_ScriptEntries {
  OS_thread_t (*startTask)();                // the script thread, <= 0 when it could not start
  int (*sendStart)();                        // 0x401
  int (*sendToScript)(const ps_Body* body);  // 0x402
  int (*sendStop)(OS_mq_msg* message);       // 0x403; frees the message
  // 0x404: 1 sent, 0 no handler (the caller keeps the payload), -1 error.
  int (*dispatchEvent)(ps_Body* body);
};
void lo_setScriptEntries(const lo_ScriptEntries* entries);
const lo_ScriptEntries* lo_scriptEntries();

// ---- Messages (shared with the script task)

bool lo_send(OS_mqd_t queue, const ps_Body* body);  // priority 0; false when not sent
bool lo_receive(OS_mqd_t queue, ps_Body* out);      // false when nothing came (or the queue failed)
// Frees a message's payload when it is the receiver's: a script's focus, select and click requests
// (0x808, 0x80a, 0x80b) carry the element's DOM node, which belongs to its document.
void lo_freePayload(const ps_Body* body);
char* lo_copyText(const char* text, int length);  // an owned NUL-terminated copy; NULL for none

// ---- Task

void* lo_main(void* unused);
void lo_dispatch(ps_Body* body, int mode);

// Merge pass over a pending list (rules in order: repeated first builds of a document dropped, picture
// data grouped per document, animation ticks but the last dropped).
void lo_mergePending(lo_PendingMsg** head);
void lo_freePending(lo_PendingMsg** head, bool withPayloads);
lo_PendingMsg* lo_appendPending(lo_PendingMsg** head, const ps_Body* body);

int lo_nextRequestId();

// ---- Requests

lo_Request* lo_newRequest(int destination, int arg1, int code);
void lo_queueRequest(lo_RequestList* list, lo_Request* entry);
void lo_unlinkRequest(lo_RequestList* list, lo_Request* entry);
lo_Request* lo_findRequest(lo_RequestList* list, int requestId);
int lo_countRequests(const lo_RequestList* list, int session);
int lo_pagePending(const lo_RequestList* list, int session);
// Frees an unlinked request, with what it still holds when it was never sent.
void lo_freeRequest(lo_Request* entry);
void lo_dropRequests(lo_RequestList* list, int session);  // 0: all
// Sends the queued requests, then notes how many picture requests the I/O manager has not answered.
void lo_flushRequests();
// The picture requests sent to the I/O manager and not answered yet, as the layout task left them after
// its last message (any thread may ask): the picture tool takes a page's picture once there are none.
int lo_picturesAwaited();
// Queues a message for the page loader or the script task; false on no memory (the payload is freed).
bool lo_queueMessage(int destination, int arg1, int code, int arg3 = 0, int arg4 = 0, int length = 0,
                     void* payload = nullptr);

// ---- Timers, visited list, memos, setup

int lo_timerAdd(int kind, int periodMs, int word1, int word2);
void lo_timerRemove(int id);
void lo_timerTerm();
int lo_visitedAdd(char* url);  // 1 taken, 0 present (the caller frees it)
int lo_visitedHas(const char* url);
void lo_visitedClear();
lo_SessionMemo* lo_memoFind(int session);
lo_SessionMemo* lo_memoAdd(int session);
void lo_memoRemove(int session);
void lo_memoPurge(int keep);
void lo_memoTerm();
void lo_setupRefresh();

// ---- Locks

// Releases writeLock (a release of the unlocked lock does nothing).
void lo_releaseWriteLock();
// The layout thread's hold of the page loader's document-tree lock: the first hold takes it, the last
// release gives it back, so holds nest (the task holds it around each message it handles, whose hit
// tests, events and form code read DOM nodes and attributes, and every change holds it again).
// lo_dropTree gives it up whatever the depth and returns the depth for lo_retakeTree, around a wait
// for another task.
void lo_holdTree();
void lo_releaseTree();
int lo_dropTree();
void lo_retakeTree(int depth);
// A change of the box tree and its widgets: the document tree (lo_holdTree), dataLock, then the view's
// update bracket (the host's frame skips drawing meanwhile); lo_endChange closes all three.
void lo_beginChange();
void lo_endChange();

// Holds the layout data lock for its scope (nothing to take while no layout task runs): the script
// bindings and the form code around the box and form records they read or change.
class lo_DataLock {
 public:
  lo_DataLock() : lock_(lo_task ? lo_task->dataLock : nullptr) {
    if (lock_) OS_mutex_lock(lock_);
  }
  ~lo_DataLock() {
    if (lock_) OS_mutex_unlock(lock_);
  }
  lo_DataLock(const lo_DataLock&) = delete;
  lo_DataLock& operator=(const lo_DataLock&) = delete;

 private:
  OS_mutex_t lock_;
};

// ---- Page and script messages (LoPage.cpp, LoScript.cpp)

void lo_start(ps_Body* body);
void lo_stop(ps_Body* body);
[[noreturn]] void lo_shutdown(ps_Body* body);
void lo_pageMessage(ps_Body* body);
// Searches the document box for the text of a search message (payload {u16, u16 backward, u16
// case-sensitive, u16, int search flag, text}) from the last match: 1 found (marked, scrolled into view),
// 0 not found or nothing to search (no payload, flag 0), -100 out of memory.
int lo_findText(lo_Box* document, const ps_Body* body);
void lo_scriptMessage(ps_Body* body);
void lo_timerMessage(ps_Body* body);
void lo_iomMessage(ps_Body* body, int mode);
// The page's last outstanding part arrived: the document is done, "load" goes to it (and to every
// parent frame set now complete), the loader hears that the page is shown and the document is repainted.
// Called outside lo_beginChange.
void lo_pageComplete(int session);
void lo_metaRefresh(ps_Body* body);
// The navigation payload of 0x17: the page loader's open record (ps_OpenRequest: kind, mode, extra as
// its request tag, the URL, referrer and target with their lengths), then the three texts; NULL on no
// memory.
void* lo_navigationPayload(int kind, int mode, int extra, const char* url, const char* referrer, const char* target,
                           int* length);

// ---- Script navigation

// The head of a script's navigation by URL (0x805 with body[4] = 0); the URL's UTF-16 units follow it.
struct js_NavRequest {
  int32_t mode;    // 0 load the URL, 1 reload, 2 replace the current history entry with the URL
  int32_t flag;    // a reload that bypasses the cache: 1
  int32_t length;  // UTF-16 units of the URL
};
static_assert(sizeof(js_NavRequest) == 12);

// ---- DOM events

// The record of one event as the script task reads it (36 bytes).
struct js_EventRecord {
  int16_t type;  // js_EventType
  // 1 when x and y are where the pointer was (an event of a pointer command, or a submit raised by a
  // pointer's activation); the layout task reads it back from the handler's answer, the script side not.
  int16_t fromPointer;
  p32<void> target;  // DOM node
  int16_t x, y, pageX, pageY, screenX, screenY;
  int16_t which, keyCode, modifiers;
  int16_t width, height;
  // A click sent on its way up from the clicked element (lo_eventBubble): the click's serial, which each
  // handler's answer hands back with the record; 0 for any other event. The script side does not read it.
  int16_t click;
  // The control of a submit or reset a control raised, the form of a script's submit() or reset(); the
  // clicked element of a click on its way up.
  p32<void> related;
};
static_assert(sizeof(js_EventRecord) == 36);

enum js_EventType : int16_t {
  JS_EV_ABORT = 1,
  JS_EV_BLUR = 2,
  JS_EV_CHANGE = 3,
  JS_EV_CLICK = 4,
  JS_EV_ERROR = 7,
  JS_EV_FOCUS = 8,
  JS_EV_LOAD = 12,
  JS_EV_MOUSEDOWN = 13,
  JS_EV_MOUSEMOVE = 14,
  JS_EV_MOUSEOUT = 15,
  JS_EV_MOUSEOVER = 16,
  JS_EV_MOUSEUP = 17,
  JS_EV_RESET = 19,
  JS_EV_SUBMIT = 22,
  JS_EV_UNLOAD = 23,
};
constexpr int JS_EVENT_TYPE_LAST = 23;

void lo_eventInit(js_EventRecord* record, int type, void* target, int x, int y);
// 1 sent, 0 no handler, -1 no binding or no memory.
int lo_eventSend(void* binding, const js_EventRecord* record, int session);
// Sends the record to the node and then to each ancestor in turn that has a script object (the record's
// target set to each); 1 when one of them had a handler, else 0.
int lo_eventBubble(dom_Node* node, js_EventRecord* record, int session);
// Sends the event of type to the document of a history page (load, unload).
void lo_documentEvent(HST_Node* page, int type);

// The alloc-error hook of the layout thread; never returns.
void lo_allocErrorHook();
