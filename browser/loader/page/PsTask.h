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

// Event codes the task itself acts on (the state machine knows them all).
enum ps_Event : int {
  PS_EV_START = 0x00,
  PS_EV_STOP = 0x01,
  PS_EV_OPEN = 0x02,
  PS_EV_RELAYOUT = 0x03,
  PS_EV_INPUT = 0x04,
  PS_EV_CANCEL = 0x05,
  PS_EV_FIND_TEXT = 0x06,
  PS_EV_LAYOUT_READY = 0x10,
  PS_EV_LAYOUT_EXIT = 0x11,
  PS_EV_SUBMIT = 0x1A,
  PS_EV_IOM_READY = 0x20,
  PS_EV_IOM_EXIT = 0x21,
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
  PS_ST_SCRIPT = 18,
  PS_ST_DIALOG = 19,
  PS_ST_TOP_REQUEST = 20,
  PS_ST_EXTERNAL = 26,
};
constexpr int PS_STATE_COUNT = 27;

// Codes the task sends.
constexpr int PS_UI_STARTED = 0;
constexpr int PS_UI_STOPPED = 1;
constexpr int PS_UI_URL = 2;
constexpr int PS_UI_LOADING = 3;
constexpr int PS_UI_DONE = 5;
constexpr int PS_UI_COMPLETE = 6;
constexpr int PS_UI_OUT_OF_MEMORY = 0xFFFF;
constexpr int PS_LO_START = 0x0301;
constexpr int PS_LO_TERMINATE = 0x0302;
constexpr int PS_LO_DOCUMENT = 0x0303;
constexpr int PS_IOM_START = 0;
constexpr int PS_IOM_STOP = 1;
constexpr int PS_IOM_GET = 2;
constexpr int PS_IOM_POST = 3;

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
};

extern ps_State ps_state;
extern ps_Handler ps_StateTable[PS_STATE_COUNT * PS_EVENT_COUNT];
// The task's mutex, locked by the tree builder and the layout's style code; NULL outside the task.
extern OS_mutex_t ps_mutex;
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
void ps_save(const ps_Body* body, int word5);
void ps_MailBoxClean();
ps_Body* ps_tryReceive(OS_mqd_t queue, ps_Body* buffer);
void ps_err(const char* text);

// ---- State

void ps_resetState();
int ps_newSessionID();
int ps_newDialogID();
int ps_newTargetID();
void ps_setRequestMode(int kind);
// Fills the default cells (ignore, relay, start and stop); the state machine sets its own cells.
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
