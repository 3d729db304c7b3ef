// The page-loading task ("pspBrowser-Parser"): the hub of the browser's tasks. It owns the life of every
// page: host requests, layout notices and I/O-manager results all arrive on its queue "/tmp/mq_ps" and
// are fed, one at a time and in arrival order, to the handler that the state table gives for the
// current state and the event code; a stop or the exit of a task it started overtakes everything still
// waiting. Messages the I/O manager posts here with source MQ_VIA_PS are passed on to it unhandled.
//
// The task starts the layout task and the I/O manager (their thread entries are registered with
// ps_setTaskEntries), creates their queues and the private hold and parking queues, and ends itself
// after the layout task has ended in the stop sequence. When memory runs out on its thread the pool
// calls ps_allocError, which tells the host side once and then serves only the stop sequence.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"
#include "platform/p32.h"

struct hdr_Info;
struct ps_SubmitRecord;
struct ps_OpenRequest;

// Results of the task's calls.
enum ps_Result : int {
  PS_OK = 0,
  PS_ERROR = -1,
};

// Words 0-7 of a message: what handlers, the pending lists and the hold queue pass around.
struct ps_Body {
  int32_t source;  // mq_TaskID of the sender
  int32_t arg1;    // session id of the history node concerned, or the UI's request word
  int32_t arg2;
  int32_t code;
  int32_t arg3;
  int32_t arg4;
  int32_t length;
  p32<void> payload;
};
static_assert(sizeof(ps_Body) == 32);

// Event codes (word 3 of a message to the task). Codes without a name have no sender.
enum ps_Event : int {
  PS_EV_START = 0x00,
  PS_EV_STOP = 0x01,
  PS_EV_OPEN = 0x02,
  PS_EV_RELAYOUT = 0x03,
  PS_EV_INPUT = 0x04,
  PS_EV_CANCEL = 0x05,
  PS_EV_FIND_TEXT = 0x06,
  PS_EV_NOP = 0x07,
  PS_EV_LAYOUT_COMMAND = 0x0A,
  PS_EV_DOWNLOAD = 0x0B,
  PS_EV_QUERY_TITLE = 0x0C,
  PS_EV_CONFIG = 0x0D,
  PS_EV_DIALOG_ANSWER = 0x0E,
  PS_EV_LAYOUT_0F = 0x0F,
  PS_EV_LAYOUT_READY = 0x10,
  PS_EV_LAYOUT_EXIT = 0x11,
  PS_EV_FIND_RESULT = 0x12,
  PS_EV_DOC_SHOWN = 0x13,
  PS_EV_HOST_LINK = 0x16,
  PS_EV_LINK = 0x17,
  PS_EV_VIEW_NOTICE = 0x19,
  PS_EV_SUBMIT = 0x1A,
  PS_EV_SCRIPT_DONE = 0x1B,
  PS_EV_LAYOUT_STOPPED = 0x1C,
  PS_EV_PAGE_STOP = 0x1F,
  PS_EV_IOM_READY = 0x20,
  PS_EV_IOM_EXIT = 0x21,
  PS_EV_FAILED = 0x22,
  PS_EV_END = 0x23,
  PS_EV_DATA = 0x24,
  PS_EV_POST_DATA = 0x25,
  PS_EV_PROGRESS = 0x26,
  PS_EV_DOWNLOAD_OFFER = 0x29,
  PS_EV_COOKIES_CLEARED = 0x2B,
  PS_EV_IOM_REPLY_2C = 0x2C,
  PS_EV_REDIRECT = 0x2D,
  PS_EV_LAYOUT_30 = 0x30,
  PS_EV_CONFIRM_CANCEL = 0x31,
  PS_EV_OFFER_ANSWER = 0x32,
  PS_EV_CLEAR_COOKIES = 0x33,
  PS_EV_IOM_12 = 0x34,
  PS_EV_SUBMIT_GO = 0x35,
  PS_EV_HOST_FIELD = 0x36,
  PS_EV_HOST_POST = 0x37,
  PS_EV_SCRIPT_DIALOG = 0x38,
  PS_EV_WRITE = 0x39,
  PS_EV_LAYOUT_3A = 0x3A,
  PS_EV_LAYOUT_3B = 0x3B,
  PS_EV_LAYOUT_3C = 0x3C,
  PS_EV_LAYOUT_3D = 0x3D,
  PS_EV_LAYOUT_3E = 0x3E,
};
constexpr int PS_EVENT_COUNT = 64;

enum ps_StateId : int {
  PS_ST_INIT = 0,
  PS_ST_START_LAYOUT = 1,
  PS_ST_START_IOM = 2,
  PS_ST_IDLE = 3,
  PS_ST_STOP_IOM = 4,
  PS_ST_STOP_LAYOUT = 5,
  PS_ST_REQUEST = 6,
  PS_ST_RENDER = 7,
  PS_ST_LOADING = 8,
  PS_ST_DOWNLOAD = 9,
  PS_ST_ABORT_IOM = 10,
  PS_ST_ABORT_LAYOUT = 11,
  PS_ST_ABORT_BOTH = 12,
  PS_ST_SCRIPT = 18,
  PS_ST_DIALOG = 19,
  PS_ST_TOP_REQUEST = 20,
  PS_ST_OFFER = 22,
  PS_ST_CONFIRM = 23,
  PS_ST_UNLOAD = 24,
  PS_ST_EXTERNAL = 26,
};
// States 13-17, 21 and 25 are reserved: no transition enters them.
constexpr int PS_STATE_COUNT = 27;

// Codes the task sends.
constexpr int PS_UI_STARTED = 0;
constexpr int PS_UI_STOPPED = 1;
constexpr int PS_UI_URL = 2;
constexpr int PS_UI_LOADING = 3;
constexpr int PS_UI_PROGRESS = 4;
constexpr int PS_UI_DONE = 5;
constexpr int PS_UI_COMPLETE = 6;
constexpr int PS_UI_HOST_LINK = 9;
constexpr int PS_UI_DOWNLOAD_NOTICE = 10;
constexpr int PS_UI_VIEW_NOTICE = 11;
constexpr int PS_UI_FIND_RESULT = 12;
constexpr int PS_UI_TITLE = 13;
constexpr int MPU_REQ_SHOW_DIALOG = 14;
constexpr int PS_UI_RESERVED_FAILURE = 16;
constexpr int PS_UI_DOWNLOAD_OFFER = 17;
constexpr int PS_UI_LINK = 20;
constexpr int PS_UI_SUBMIT = 21;
constexpr int PS_UI_REDIRECT_URL = 22;
constexpr int PS_UI_FRAMESET = 28;  // the page is a frameset page (no payload)
constexpr int PS_UI_OUT_OF_MEMORY = 0xFFFF;
constexpr int PS_LO_START = 0x0301;
constexpr int PS_LO_TERMINATE = 0x0302;
constexpr int PS_LO_DOCUMENT = 0x0303;
constexpr int PS_LO_STOP_PAGE = 0x0304;
constexpr int PS_LO_RELAYOUT = 0x0305;
constexpr int PS_LO_COMMAND = 0x0307;
constexpr int PS_LO_RUN_SCRIPT = 0x030B;
constexpr int PS_LO_DIALOG_ANSWER = 0x030F;
constexpr int PS_LO_JUMP = 0x0311;
constexpr int PS_IOM_START = 0;
constexpr int PS_IOM_STOP = 1;
constexpr int PS_IOM_GET = 2;
constexpr int PS_IOM_POST = 3;
constexpr int PS_IOM_ABORT = 4;
constexpr int PS_IOM_DOWNLOAD = 6;

// A handler takes a copy of the message and returns the next state.
using ps_Handler = int (*)(ps_Body* body);

// A counted text kept by the task: one block, the bytes right after the record (NUL-terminated).
struct ps_Text {
  int length;
  char* bytes;
};

struct ps_State {
  int state;
  int event;
  int requestMode;
  int ps_uiEcho[2];  // words 1 and 5 of the UI request being served
  int lastSessionID;
  int lastRequestTag;
  ps_Text* lastURL;
  ps_Text* lastReferer;
  uint8_t submitting;
  ps_SubmitRecord* submitRecord;
  ps_Text* submitTargetName;
  int submitOpenKind;
  int mimeType;
  int sessionCounter;
  int dialogCounter;
  int targetCounter;
  int pendingList;
  int pageList;
  int outOfMemory;
  int historyNavigation;
  int forceHeaderCharset;
  int headerSeen;
  int responseType;
  hdr_Info* header;
  void* oomReserve;
  int stopPending;  // a stop came before the task was ready; it runs once it is
  // The state machine's flags (0 or 1 unless said otherwise).
  int ps_dialogCount;        // dialog requests sent and not yet answered
  int ps_stateBeforeDialog;  // where the last dialog answer returns to
  int ps_secureMode;         // the host accepted entering a secure site
  int ps_sslAsked;           // a secure-site notice is outstanding
  int unloadPending;
  int unloadID;  // ties a held navigation to its layout stop
  int writePending;
  int alertShown;
  int downloadRunning;
  int downloadCancelled;
  int layoutAcked;
  int stateBeforeOffer;
  int topCancelled;
  int authDeclined;
  ps_OpenRequest* openRecord;  // the open request of the last top-level request (the payload kept)
};

extern ps_State ps_state;
extern ps_Handler ps_StateTable[PS_STATE_COUNT * PS_EVENT_COUNT];
// The task's mutex, locked by the tree builder and the layout's style code; NULL outside the task.
extern OS_mutex_t ps_mutex;
// The document-tree lock (NULL outside the task): this task holds it around every document build
// (parseDomBuild: parsing, written text, dropped documents), the layout task around every change of
// its boxes (lo_beginChange), whose build walk and layout read the same nodes, and the script task
// around the handling of each message, whose scripts read and change them. The DOM itself takes no
// lock. Lock order: writeLock -> this lock -> js_mutex -> the layout's dataLock -> ps_mutex.
extern OS_mutex_t ps_treeMutex;
// The script task's mutex (NULL while it does not run): the task's out-of-memory path unlocks it.
extern OS_mutex_t js_mutex;

// ---- Task

// Thread entries of the tasks this one starts (the layout task, the I/O manager).
void ps_setTaskEntries(OS_threadEntry layout, OS_threadEntry iom);
// Hands the core this task's entry and the cookie block's set-up, and keeps the two entries: what the
// program does once before the browser starts.
void ps_install(OS_threadEntry layout, OS_threadEntry iom);
void* ps_main(void* unused);
// Opens and creates the task's queues as its start does (also for tests of single operations);
// ps_closeQueues closes them and unlinks all but "/tmp/mq_ui".
int ps_openQueues();
void ps_closeQueues();

// ---- Messaging

int ps_comm(const ps_Body* body, int destination);  // PS_OK sent, PS_ERROR not (the payload stays with the caller)
int ps_commSend(int destination, int arg1, int arg2, int code, int arg3, int arg4, int length, void* payload);
// Tells the user interface that the page being parsed is a frameset page.
void ps_notifyFrameset();
void ps_save(const ps_Body* body, int word5);
void ps_MailBoxClean();
ps_Body* ps_tryReceive(OS_mqd_t queue, ps_Body* buffer);
void ps_err(const char* text);
// The parking queue, the hold queue and the task's own queue as the state machine uses them: take one
// message without waiting (1 taken, 0 none), send one back to the task's queue, and, for the password
// dialog's wait, take the next message of the task's queue waiting for it, passing messages for the I/O
// manager on meanwhile (0 when the queue is gone).
int ps_takeParked(ps_Body* out);
int ps_takeHeld(ps_Body* out);
void ps_repost(const ps_Body* body);
int ps_receiveForDialog(ps_Body* out);

// ---- State

void ps_resetState();
int ps_newSessionID();
int ps_newDialogID();
int ps_newTargetID();
void ps_setRequestMode(int kind);
// Fills every cell of the table from the state machine's cell map.
void ps_buildStateTable();

// ---- Default handlers

int ps_ignore(ps_Body* body);
int ps_drop(ps_Body* body);
int ps_hold(ps_Body* body);
int ps_holdClearingWait(ps_Body* body);
int ps_relay(ps_Body* body);

// Start and stop.
int ps_u0000(ps_Body* body);
int ps_l1001(ps_Body* body);
int ps_i2002(ps_Body* body);
int ps_u0103(ps_Body* body);
int ps_i2104(ps_Body* body);
int ps_l1105(ps_Body* body);
// A stop before the task is ready (states 0-2) is kept and run when the I/O manager is up.
int ps_stopEarly(ps_Body* body);

// Out of memory on the task's thread: never returns to the allocation.
void ps_allocError();

// ---- Pending lists: registries of message copies identified by small ids (1, 2, ... in creation order)

void pl_init();
constexpr int PL_NO_LIST = -1;
int pl_create();  // the id, PL_NO_LIST on no memory
void pl_destroy(int id);
void pl_destroyAll();
int pl_count(int id);                         // -1 when the list does not exist
void pl_clear(int id);                        // frees the entries and their payloads
int pl_append(int id, const ps_Body* body);   // 1 kept, 0 not
int pl_prepend(int id, const ps_Body* body);  // 1 kept, 0 not
int pl_popHead(int id, ps_Body* out);         // 1 taken, 0 empty or missing (out zeroed)
int pl_popTail(int id, ps_Body* out);
void pl_moveAppend(int from, int to, int word1);
void pl_movePrepend(int from, int to, int word1);
