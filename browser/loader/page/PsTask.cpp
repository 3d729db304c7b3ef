// The page-loading task: queues, dispatch loop, default handlers, start and stop, pending lists and the
// out-of-memory path.
#include "browser/loader/page/PsTask.h"

#include <cstring>
#include <initializer_list>

#include "browser/host/api/Core.h"
#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsRequest.h"

// Runs the loader as one thread that takes fixed-size messages from its queue, and either forwards
// them to the I/O manager, dispatches them at once or puts them into a backlog list that it works
// off one by one. Handlers answer by sending messages to the UI, layout and I/O manager queues,
// and two side queues keep messages set aside for later. The machine's state, the ids and the open
// records live in ps_state, which is reset before the table is built and the two worker threads
// start. Stopping runs in a fixed order: I/O manager, layout, joining both threads, freeing, then
// closing the queues. When memory runs out, a small loop of its own replaces the table and carries
// out just that stop.
ps_State ps_state;
ps_Handler ps_StateTable[PS_STATE_COUNT * PS_EVENT_COUNT];
OS_mutex_t ps_mutex = nullptr;
OS_mutex_t ps_treeMutex = nullptr;
// Not created by ps_main, unlike the other two, so it can be null; ps_allocError tests for that
// before unlocking it.
OS_mutex_t js_mutex = nullptr;

namespace {

OS_threadEntry gLayoutEntry = nullptr;
OS_threadEntry gIomEntry = nullptr;
// 0 stands for a thread that was not started; ps_l1105 joins just the nonzero ones.
OS_thread_t gLayoutThread = 0;
OS_thread_t gIomThread = 0;

// -1 marks a closed queue. Sending to it fails and drainQueue skips it.
OS_mqd_t gMqPs = -1;
OS_mqd_t gMqPsJs = -1;
OS_mqd_t gMqPsSu = -1;
OS_mqd_t gMqUi = -1;
OS_mqd_t gMqLo = -1;
OS_mqd_t gMqIom = -1;

// Room for 256 messages of 36 bytes each.
constexpr OS_mq_attr kQueueAttr = {0, 256, 36, 0};
// Octal 0700, access for the owner alone.
constexpr int kQueueMode = 0x1c0;

// Frees without asking who owns the payload; where the message may be the core's start request,
// ownsPayload has to be asked first.
void freePayload(const ps_Body* body) {
  if (body->payload) E_free(nullptr, body->payload.get());
}

// The old name is unlinked first, because opening an existing queue would keep its attributes and
// deliver messages left from an earlier run.
OS_mqd_t createQueue(const char* name) {
  OS_mq_unlink(name);
  return OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, kQueueMode, &kQueueAttr);
}

// Copies the record into the message from its source word onwards; whatever precedes that word
// stays zero. Just the payload's address travels, so after a failed send the payload still belongs
// to the sender.
int sendBody(OS_mqd_t queue, const ps_Body* body) {
  OS_mq_msg msg{};
  memcpy(&msg.source, body, sizeof(ps_Body));
  return OS_mq_send(queue, &msg, OS_MQ_MSG_SIZE, 0) == 0 ? 0 : -1;
}

// Leaves out untouched when nothing was received, so its content counts only after true.
bool receiveBody(OS_mqd_t queue, ps_Body* out) {
  OS_mq_msg msg;
  if (OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) return false;
  memcpy(out, &msg.source, sizeof(ps_Body));
  return true;
}

// The flag belongs to the open queue, not to one call. Whoever switches blocking off has to switch
// it on again, or the main loop's waiting receive would fail at once on an empty queue.
void setBlocking(OS_mqd_t queue, bool blocking) {
  const OS_mq_attr attr{blocking ? 0 : OS_O_NONBLOCK, 0, 0, 0};
  OS_mq_setattr(queue, &attr, nullptr);
}

// These codes drive the stop sequence and skip the backlog, so a long backlog cannot delay the end
// of the task.
bool isPriority(int code) { return code == PS_EV_STOP || code == PS_EV_LAYOUT_EXIT || code == PS_EV_IOM_EXIT; }

// The core's start request lends the core record as its payload: it is never freed here.
bool ownsPayload(const ps_Body* body) { return !(body->code == PS_EV_START && body->source == MQ_UI); }

void forwardToIom(ps_Body* body) {
  body->source = MQ_IOM;
  if (sendBody(gMqIom, body) != 0) ps_err("Parser : OS_mq_send(ps_comm) failed");
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void freeText(ps_Text*& text) {
  if (text) E_free(nullptr, text);
  text = nullptr;
}

// The last step of both stop paths, entered after ps_l1105 has joined the threads that could hold
// these mutexes and has sent the final message to the UI through a queue closed here. It does not
// return.
[[noreturn]] void shutDown() {
  for (OS_mutex_t* held : {&ps_mutex, &ps_treeMutex}) {
    OS_mutex_t mutex = *held;
    *held = nullptr;
    if (mutex) OS_mutex_delete(mutex);
  }
  ps_closeQueues();
  E_setAllocErrorHook(nullptr, nullptr);
  OS_thread_exit(nullptr);
}

// Runs one message through the table; the task ends once the layout has ended in the stop sequence.
void dispatch(const ps_Body* message) {
  // Read before dispatching, because this state decides which handler runs. A layout exit in
  // another state does not end the task.
  const int before = ps_state.state;
  ps_dispatch(message);
  if (message->code == PS_EV_LAYOUT_EXIT && before == PS_ST_STOP_LAYOUT) shutDown();
}

// Routes one received message: forwarded, dispatched at once, or appended to the backlog.
// True when it went into the backlog.
bool route(ps_Body* body) {
  // Tested before the code, so a message that merely passes through to the I/O manager is never
  // taken for a stop.
  if (body->source == MQ_VIA_PS) {
    forwardToIom(body);
    return false;
  }
  if (isPriority(body->code)) {
    dispatch(body);
    return false;
  }
  // The payload goes back to the pool unless the backlog takes the message, also when appending it
  // finds no memory and the out-of-memory path ends the task.
  E_Held payload(ownsPayload(body) ? body->payload.get() : nullptr);
  if (pl_append(ps_state.pendingList, body)) payload.release();
  return true;
}

// Non-blocking, so the loop ends at the first empty receive instead of waiting for a sender that
// has gone.
void drainQueue(OS_mqd_t queue) {
  if (queue < 0) return;
  setBlocking(queue, false);
  ps_Body body;
  while (receiveBody(queue, &body)) {
    if (ownsPayload(&body)) freePayload(&body);
  }
  setBlocking(queue, true);
}

}  // namespace

// ---- Task

void ps_setTaskEntries(OS_threadEntry layout, OS_threadEntry iom) {
  // A null entry is allowed: it is not registered, and ps_main then starts no thread for it.
  gLayoutEntry = layout;
  gIomEntry = iom;
  if (layout) OS_thread_registerEntry("pspBrowser-Layout", layout);
  if (iom) OS_thread_registerEntry("pspBrowser-IOM", iom);
}

// Hands ps_main to the core as the task's entry; no thread or queue is made here.
void ps_install(OS_threadEntry layout, OS_threadEntry iom) {
  ps_setTaskEntries(layout, iom);
  const core_LoaderImport import{ps_main, ck_attachBlock};
  core_setLoaderImport(&import);
}

// The loader's own inbox and the UI queue are opened without OS_O_CREAT and must already exist;
// the other four are made afresh. A failure does not stop the rest from being opened.
int ps_openQueues() {
  gMqPs = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
  gMqPsJs = createQueue("/tmp/mq_ps_js");
  gMqPsSu = createQueue("/tmp/mq_ps_su");
  gMqUi = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
  gMqLo = createQueue("/tmp/mq_lo");
  gMqIom = createQueue("/tmp/mq_iom");
  return gMqPs >= 0 && gMqPsJs >= 0 && gMqPsSu >= 0 && gMqUi >= 0 && gMqLo >= 0 && gMqIom >= 0 ? 0 : -1;
}

void ps_closeQueues() {
  for (OS_mqd_t* q : {&gMqPs, &gMqPsSu, &gMqUi, &gMqLo, &gMqIom, &gMqPsJs}) {
    if (*q >= 0) OS_mq_close(*q);
    *q = -1;
  }
  // The UI queue is closed above but keeps its name, since it was not created here.
  for (const char* name : {"/tmp/mq_ps", "/tmp/mq_ps_su", "/tmp/mq_lo", "/tmp/mq_iom", "/tmp/mq_ps_js"}) {
    OS_mq_unlink(name);
  }
}

void* ps_main(void*) {
  for (OS_mutex_t* made : {&ps_mutex, &ps_treeMutex}) {
    *made = OS_mutex_create();
    if (*made) OS_mutex_init(*made, nullptr);
  }
  ps_openQueues();
  // Cleared before the hook is set, so that an allocation failing during setup finds no stale
  // reserve.
  ps_state.oomReserve = nullptr;
  E_setAllocErrorHook(nullptr, ps_allocError);
  // Kept in a local variable for now, because ps_resetState overwrites the whole of ps_state.
  void* reserve = E_malloc(nullptr, 8);
  HST_init();
  if (auth_create() != 0) HST_freeReleasedSessions();
  if (auth_init() != 0) HST_freeReleasedSessions();
  ps_resetState();
  ps_state.oomReserve = reserve;
  ps_buildStateTable();
  gLayoutThread = gIomThread = 0;
  // Started last: the threads need the queues, the mutexes and the table's task to be in place
  // when they begin sending.
  if (gLayoutEntry) OS_thread_create(&gLayoutThread, nullptr, gLayoutEntry, nullptr);
  if (gIomEntry) OS_thread_create(&gIomThread, nullptr, gIomEntry, nullptr);

  ps_Body body;
  for (;;) {
    if (!receiveBody(gMqPs, &body)) return nullptr;
    // False means the message is already dealt with and the backlog did not grow, so the loop goes
    // back to waiting.
    if (!route(&body)) continue;
    // Empties the queue before each backlog message, so a stop waits for one handler at most. With
    // A, B and a stop queued, A and B enter the backlog, the stop is dispatched at once, and only
    // then is A popped.
    for (;;) {
      setBlocking(gMqPs, false);
      while (receiveBody(gMqPs, &body)) route(&body);
      setBlocking(gMqPs, true);
      ps_Body next;
      if (!pl_popHead(ps_state.pendingList, &next)) break;
      dispatch(&next);
    }
  }
}

// ---- Messaging

void ps_err(const char*) {}

// An unknown destination leaves the queue at -1 and ends in PS_ERROR like a failed send. The
// payload then still belongs to the caller, who has to free it.
int ps_comm(const ps_Body* body, int destination) {
  OS_mqd_t queue = -1;
  switch (destination) {
    case MQ_PS: queue = gMqPs; break;
    case MQ_LO: queue = gMqLo; break;
    case MQ_IOM: queue = gMqIom; break;
    case MQ_UI: queue = gMqUi; break;
    default: break;
  }
  if (queue < 0 || sendBody(queue, body) != 0) {
    ps_err("Parser : OS_mq_send(ps_comm) failed");
    return PS_ERROR;
  }
  return PS_OK;
}

// Fills in MQ_PS as the source. The result matters when a payload is passed, as ps_i2002 shows by
// freeing it after a failure.
int ps_commSend(int destination, int arg1, int arg2, int code, int arg3, int arg4, int length, void* payload) {
  ps_Body body{MQ_PS, arg1, arg2, code, arg3, arg4, length, p32<void>(payload)};
  return ps_comm(&body, destination);
}

void ps_notifyFrameset() { ps_commSend(MQ_UI, 0, 0, PS_UI_FRAMESET, 0, 0, 0, nullptr); }

// Puts a message aside with its payload until ps_MailBoxClean or ps_takeHeld fetches it. A word5
// of 0 means "leave arg4 alone", so it cannot be used to set arg4 to 0.
void ps_save(const ps_Body* body, int word5) {
  ps_Body copy = *body;
  if (word5 != 0) copy.arg4 = word5;
  if (sendBody(gMqPsSu, &copy) != 0) ps_err("Parser : cmk_mbox_send(ps_save) failed");
}

// Moves the held messages, oldest first, to the end of the inbox. They go through route and the
// table again, so this belongs after a change of state; in the old state ps_hold would put them
// aside once more.
void ps_MailBoxClean() {
  ps_Body body;
  while (ps_tryReceive(gMqPsSu, &body)) {
    if (sendBody(gMqPs, &body) != 0) ps_err("Parser : cmk_mbox_send(ps_MailBoxClean) failed");
  }
}

// Makes one attempt and restores blocking whether or not it got anything. NULL means the queue was
// empty or the receive failed.
ps_Body* ps_tryReceive(OS_mqd_t queue, ps_Body* buffer) {
  setBlocking(queue, false);
  const bool got = receiveBody(queue, buffer);
  setBlocking(queue, true);
  return got ? buffer : nullptr;
}

// Uses a queue apart from ps_save's, so ps_MailBoxClean does not bring these messages back;
// ps_takeParked does.
void ps_parkMessage(const ps_Body* body) {
  if (sendBody(gMqPsJs, body) != 0) ps_err("Parser : OS_mq_send(ps_park) failed");
}

int ps_takeParked(ps_Body* out) { return gMqPsJs >= 0 && ps_tryReceive(gMqPsJs, out) ? 1 : 0; }

int ps_takeHeld(ps_Body* out) { return gMqPsSu >= 0 && ps_tryReceive(gMqPsSu, out) ? 1 : 0; }

void ps_repost(const ps_Body* body) {
  if (sendBody(gMqPs, body) != 0) ps_err("Parser : cmk_mbox_send(ps_MailBoxClean) failed");
}

// Waits for the next message while a handler is still running, and passes on what is meant for the
// I/O manager so that its traffic does not stall. The message bypasses route, so a stop is
// returned like any other and the caller has to act on it. 0 means the queue is closed or failed.
int ps_receiveForDialog(ps_Body* out) {
  for (;;) {
    if (gMqPs < 0 || !receiveBody(gMqPs, out)) return 0;
    if (out->source != MQ_VIA_PS) return 1;
    forwardToIom(out);
  }
}

// ---- State

void ps_resetState() {
  // Overwrites pointers and list ids without freeing what they name, so it may run only while
  // nothing is held. ps_main calls it once at startup.
  ps_state = ps_State{};
  ps_state.responseType = MIME_TEXT_HTML;
  ps_state.mimeType = MIME_UNKNOWN;
  pl_init();
  ps_state.pendingList = pl_create();
  ps_state.pageList = pl_create();
}

// Runs from 1 to 0x8000000 and then starts at 1 again, so 0 is never handed out.
int ps_newSessionID() {
  ps_state.sessionCounter = ps_state.sessionCounter >= 0x8000000 ? 1 : ps_state.sessionCounter + 1;
  return ps_state.sessionCounter;
}

// Wraps one step earlier than the session ids: after 0x7ffffff comes 1.
int ps_newDialogID() {
  ps_state.dialogCounter = ps_state.dialogCounter >= 0x7ffffff ? 1 : ps_state.dialogCounter + 1;
  return ps_state.dialogCounter;
}

int ps_newTargetID() {
  ps_state.targetCounter = ps_state.targetCounter >= 0x7ffffff ? 1 : ps_state.targetCounter + 1;
  return ps_state.targetCounter;
}

void ps_setRequestMode(int kind) { ps_state.requestMode = kind >= 1 && kind <= 3 ? kind : 0; }

// ---- Default handlers

void ps_freePayload(const ps_Body* body) {
  // Spares the core's lent start record, which is why handlers use this and not the plain free.
  if (ownsPayload(body)) freePayload(body);
}

// Returning the current state is how a handler tells ps_dispatch to stay.
int ps_ignore(ps_Body* body) {
  ps_freePayload(body);
  return ps_state.state;
}
int ps_drop(ps_Body* body) { return ps_ignore(body); }
// The payload is not freed: it travels with the message into the side queue.
int ps_hold(ps_Body* body) {
  ps_save(body, 0);
  return ps_state.state;
}
int ps_holdClearingWait(ps_Body* body) { return ps_hold(body); }

namespace {
// A next of -1 keeps the current state.
struct RelayRow {
  int incoming, outgoing, destination, next;
};
// Each event that the state table gives to ps_relay has a row here. The search stops at the row of
// -1, which must stay last.
constexpr RelayRow ps_RelayTable[] = {
    {0x2C, 0x13, MQ_UI, -1},  {0x2B, 0x12, MQ_UI, -1},  {0x3A, 0x17, MQ_UI, -1},  {0x3B, 0x18, MQ_UI, -1},
    {0x3C, 0x19, MQ_UI, -1},  {0x3D, 0x1A, MQ_UI, -1},  {0x3E, 0x1B, MQ_UI, -1},  {0x16, 0x09, MQ_UI, -1},
    {0x34, 0x0C, MQ_IOM, 3},  {0x33, 0x0B, MQ_IOM, 3},  {0x0D, 0x07, MQ_IOM, -1}, {0x30, 0x310, MQ_LO, -1},
    {0x0F, 0x30D, MQ_LO, -1}, {0x36, 0x312, MQ_LO, -1}, {0x04, 0x306, MQ_LO, -1}, {0x06, 0x308, MQ_LO, -1},
    {0x37, 0x313, MQ_LO, -1}, {-1, -1, -1, -1},
};
}  // namespace

// Sends the message on under another code with MQ_PS as its source, the argument words and payload
// unchanged. Event 0x33 leaves as 0x0B for the I/O manager and leads to state 3; 0x2C leaves as
// 0x13 for the UI and the state stays. A code without a row is dropped.
int ps_relay(ps_Body* body) {
  for (const RelayRow* row = ps_RelayTable; row->incoming != -1; ++row) {
    if (row->incoming != body->code) continue;
    ps_Body out{MQ_PS, body->arg1, body->arg2, row->outgoing, body->arg3, body->arg4, body->length, body->payload};
    ps_comm(&out, row->destination);
    return row->next == -1 ? ps_state.state : row->next;
  }
  return ps_drop(body);
}

// ---- Start and stop

int ps_u0000(ps_Body* body) {
  // These two words of the UI's request are kept so that the answer, sent several messages later,
  // can carry them back.
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
  ps_commSend(MQ_LO, ps_newSessionID(), 0, PS_LO_START, 0, 0, 0, nullptr);
  return PS_ST_START_LAYOUT;
}

// Runs on the layout's answer, so the I/O manager starts after the layout is up.
int ps_l1001(ps_Body*) {
  ps_commSend(MQ_IOM, ps_newSessionID(), 0, PS_IOM_START, 0, 0, 0, nullptr);
  return PS_ST_START_IOM;
}

// Completes the start: the I/O manager's payload passes to the UI, or is freed here when the send
// fails.
int ps_i2002(ps_Body* body) {
  if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_STARTED, 0, ps_state.ps_uiEcho[1], body->length,
                  body->payload.get()) != 0) {
    freePayload(body);
  }
  // A stop that came too early left just a flag, so a stop message is built from the start
  // request's echo words. The machine then goes straight to PS_ST_STOP_IOM and never rests in
  // idle.
  if (ps_state.stopPending) {
    ps_Body stop{MQ_UI, ps_state.ps_uiEcho[0], 0, PS_EV_STOP, 0, ps_state.ps_uiEcho[1], 0, p32<void>()};
    return ps_u0103(&stop);
  }
  return PS_ST_IDLE;
}

int ps_stopEarly(ps_Body*) {
  ps_state.stopPending = 1;
  return ps_state.state;
}

// The echo words now hold those of the stop, so that the closing PS_UI_STOPPED answers it and not
// the start.
int ps_u0103(ps_Body* body) {
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
  ps_commSend(MQ_IOM, ps_newSessionID(), 0, PS_IOM_STOP, 0, 0, 0, nullptr);
  return PS_ST_STOP_IOM;
}

// The layout is told to end once the I/O manager has reported its own end.
int ps_i2104(ps_Body*) {
  ps_commSend(MQ_LO, ps_newSessionID(), 0, PS_LO_TERMINATE, 0, 0, 0, nullptr);
  return PS_ST_STOP_LAYOUT;
}

// The joins come first: afterwards neither thread can send or use shared data, so the queues can
// be drained and the records freed. The UI queue is left out of the draining, as its messages
// belong to the UI.
int ps_l1105(ps_Body*) {
  if (gLayoutThread) OS_thread_join(gLayoutThread, nullptr);
  if (gIomThread) OS_thread_join(gIomThread, nullptr);
  gLayoutThread = gIomThread = 0;
  for (OS_mqd_t q : {gMqLo, gMqIom, gMqPs, gMqPsJs, gMqPsSu}) drainQueue(q);
  HST_freeReleasedSessions();
  auth_term();
  ps_freeRedirects();
  freeText(ps_state.lastURL);
  freeText(ps_state.lastReferer);
  freeText(ps_state.submitTargetName);
  if (ps_state.submitRecord) E_free(nullptr, ps_state.submitRecord);
  ps_state.submitRecord = nullptr;
  if (ps_state.openRecord) E_free(nullptr, ps_state.openRecord);
  ps_state.openRecord = nullptr;
  if (ps_state.oomReserve) E_free(nullptr, ps_state.oomReserve);
  ps_state.oomReserve = nullptr;
  hdr_free(ps_state.header);
  ps_state.header = nullptr;
  ps_domBuildCommand(PS_DOM_END, 0);  // every document and parser context goes
  // Frees the payloads of messages still waiting in the backlog, which never reached a handler.
  pl_destroyAll();
  // Sent after the cleanup, while the UI queue is still open; shutDown closes it next.
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_STOPPED, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  return ps_state.state;
}

// ---- Out of memory

void ps_allocError() {
  // The allocator's failure hook. It never returns to the failed call and allocates nothing: the
  // report uses the 8 bytes set aside by ps_main.
  static const char kText[] = "AllocationError(PS)";
  ps_Body report{MQ_PS, 0, 0, PS_UI_OUT_OF_MEMORY, 0, 0, 0, p32<void>()};
  if (int32_t* reserve = static_cast<int32_t*>(ps_state.oomReserve)) {
    // Cleared because the block now travels to the UI; ps_l1105 would otherwise free it a second
    // time.
    ps_state.oomReserve = nullptr;
    // The reserve holds {-1, the text}: the text is static data of the program image.
    reserve[0] = -1;
    reserve[1] = int32_t(p32<const char>(kText).raw());
    report.length = 8;
    report.payload = p32<void>(reserve);
  }
  // A report that finds no room in the queue gives the reserve back.
  if (ps_comm(&report, MQ_UI) != PS_OK && report.payload) E_free(nullptr, report.payload.get());
  ps_state.outOfMemory = 1;
  // Only what this thread holds: another thread's critical section stays closed.
  if (js_mutex) OS_mutex_unlockOwned(js_mutex);
  if (ps_mutex) OS_mutex_unlockOwned(ps_mutex);
  if (ps_treeMutex) OS_mutex_unlockOwned(ps_treeMutex);

  // Memory can run out while the queue is set to non-blocking, as when route appends to the
  // backlog. Without this line the first empty receive would end the thread before the stop
  // sequence.
  setBlocking(gMqPs, true);
  bool stopped = false;
  ps_Body body;
  // Handles the stop messages and the I/O manager's traffic directly and discards the rest with
  // its payload, as ordinary handlers might allocate again. The state tests keep the order: I/O
  // manager exit first, then layout exit.
  for (;;) {
    if (!receiveBody(gMqPs, &body)) OS_thread_exit(nullptr);
    ps_state.event = body.code;
    if (body.source == MQ_VIA_PS) {
      forwardToIom(&body);
    } else if (body.code == PS_EV_STOP && !stopped) {
      stopped = true;
      ps_state.state = ps_u0103(&body);
    } else if (body.code == PS_EV_LAYOUT_EXIT && ps_state.state == PS_ST_STOP_LAYOUT) {
      ps_state.state = ps_l1105(&body);
      shutDown();
    } else if (body.code == PS_EV_IOM_EXIT && ps_state.state == PS_ST_STOP_IOM) {
      ps_state.state = ps_i2104(&body);
    } else if (ownsPayload(&body)) {
      freePayload(&body);
    }
  }
}

// ---- Pending lists

namespace {

// Owns its copy of the message record. The payload is shared by address and changes hands with the
// message.
struct pl_Entry {
  ps_Body* body;
  pl_Entry* prev;
  pl_Entry* next;
};

struct ps_PendingList {
  int id;
  int count;
  pl_Entry* first;
  pl_Entry* last;
  ps_PendingList* prev;
  ps_PendingList* next;
};

ps_PendingList* gLists = nullptr;
// The last id given out, not the number of lists alive: pl_destroy leaves it alone so that an old
// id does not come to name a new list.
int gListCount = 0;

ps_PendingList* pl_find(int id) {
  for (ps_PendingList* l = gLists; l; l = l->next) {
    if (l->id == id) return l;
  }
  return nullptr;
}

// The entry goes back to the pool when its copy of the message finds no memory, also when the
// out-of-memory path ends the task.
pl_Entry* newEntry(const ps_Body* body) {
  E_Held entry(E_calloc(nullptr, sizeof(pl_Entry)));
  auto* e = static_cast<pl_Entry*>(entry.get());
  if (!e) return nullptr;
  e->body = static_cast<ps_Body*>(E_malloc(nullptr, sizeof(ps_Body)));
  if (!e->body) return nullptr;
  *e->body = *body;
  return static_cast<pl_Entry*>(entry.release());
}

// Copies the message out before freeing the record, and the payload passes to the caller. A
// missing neighbour means the entry was at that end, so the list's own pointer moves instead.
void unlinkEntry(ps_PendingList* l, pl_Entry* e, ps_Body* out) {
  if (e->prev)
    e->prev->next = e->next;
  else
    l->first = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    l->last = e->prev;
  --l->count;
  *out = *e->body;
  E_free(nullptr, e->body);
  E_free(nullptr, e);
}

}  // namespace

// Forgets the lists without freeing them; pl_destroyAll is the call that frees.
void pl_init() {
  gLists = nullptr;
  gListCount = 0;
}

// Ids start at 1, so after ps_resetState the backlog is list 1 and the page list 2 when both
// allocations succeed.
int pl_create() {
  ps_PendingList* l = static_cast<ps_PendingList*>(E_calloc(nullptr, sizeof(ps_PendingList)));
  if (!l) return PL_NO_LIST;
  l->id = ++gListCount;
  // Walks the links themselves, so an empty chain and the end of a long one are handled by the
  // same assignment.
  ps_PendingList** link = &gLists;
  ps_PendingList* prev = nullptr;
  while (*link) {
    prev = *link;
    link = &(*link)->next;
  }
  l->prev = prev;
  *link = l;
  return l->id;
}

// -1 tells an unknown list from an empty one, which gives 0.
int pl_count(int id) {
  ps_PendingList* l = pl_find(id);
  return l ? l->count : -1;
}

// Frees the messages with the payloads they own; the list and its id stay usable.
void pl_clear(int id) {
  ps_PendingList* l = pl_find(id);
  if (!l) return;
  ps_Body body;
  while (l->first) {
    unlinkEntry(l, l->first, &body);
    if (ownsPayload(&body)) freePayload(&body);
  }
}

void pl_destroy(int id) {
  ps_PendingList* l = pl_find(id);
  if (!l) return;
  // Has to come before the unlinking, because pl_clear finds the list by its id in the chain.
  pl_clear(id);
  if (l->prev)
    l->prev->next = l->next;
  else
    gLists = l->next;
  if (l->next) l->next->prev = l->prev;
  E_free(nullptr, l);
}

void pl_destroyAll() {
  while (gLists) pl_destroy(gLists->id);
  gListCount = 0;
}

// Stores a copy of the message. On 1 the payload belongs to the list; on 0, for an unknown list or
// lack of memory, the caller still has it.
int pl_append(int id, const ps_Body* body) {
  ps_PendingList* l = pl_find(id);
  if (!l) return 0;
  pl_Entry* e = newEntry(body);
  if (!e) return 0;
  e->prev = l->last;
  if (l->last)
    l->last->next = e;
  else
    l->first = e;
  l->last = e;
  ++l->count;
  return 1;
}

// For messages that must run before those already waiting; results and ownership are as for
// pl_append.
int pl_prepend(int id, const ps_Body* body) {
  ps_PendingList* l = pl_find(id);
  if (!l) return 0;
  pl_Entry* e = newEntry(body);
  if (!e) return 0;
  e->next = l->first;
  if (l->first)
    l->first->prev = e;
  else
    l->last = e;
  l->first = e;
  ++l->count;
  return 1;
}

// On 0 the output is all zero rather than stale, and the payload of a popped message belongs to
// the caller.
int pl_popHead(int id, ps_Body* out) {
  *out = ps_Body{};
  ps_PendingList* l = pl_find(id);
  if (!l || !l->first) return 0;
  unlinkEntry(l, l->first, out);
  return 1;
}

int pl_popTail(int id, ps_Body* out) {
  *out = ps_Body{};
  ps_PendingList* l = pl_find(id);
  if (!l || !l->last) return 0;
  unlinkEntry(l, l->last, out);
  return 1;
}

// Keeps the order: A, B moved onto X gives X, A, B. A nonzero word1 replaces arg1 in each moved
// message. The two lists must differ, or the loop would feed itself and never end.
void pl_moveAppend(int from, int to, int word1) {
  ps_Body body;
  while (pl_popHead(from, &body)) {
    if (word1 != 0) body.arg1 = word1;
    pl_append(to, &body);
  }
}

// Takes from the tail so that prepending one by one restores the order: A, B moved before X gives
// first B, X and then A, B, X. Here too the lists must differ.
void pl_movePrepend(int from, int to, int word1) {
  ps_Body body;
  while (pl_popTail(from, &body)) {
    if (word1 != 0) body.arg1 = word1;
    pl_prepend(to, &body);
  }
}
