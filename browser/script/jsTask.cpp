// The script task: start, message loop, stop, unbinding, the layout task's entries, posting and waiting
// for answers, the binding table and the out-of-memory path.
#include "browser/script/jsTask.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsHost.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsPage.h"
#include "browser/script/jsString.h"

namespace {

constexpr OS_mq_attr kReserveAttr = {0, 20, 36, 0};
constexpr int kQueueMode = 0x1c0;

struct js_TaskState {
  OS_mq_msg* oomMsg;
  OS_mq_msg* finalMsg;
  int stopping;
  OS_mqd_t mqJs, mqJsReserve, mqLo, mqUi;
};

struct BindingSlot {
  void* context;
  js_Binding* first;
};

js_TaskState* gTask = nullptr;
// Set by the out-of-memory path: the task ends (js_taskTerm with the stop's frame) once the thread's
// stack has unwound.
bool gEndAfterUnwind = false;
int gEndFrame = 0;
BindingSlot* js_bindingTable = nullptr;
void* gOomPayload = nullptr;
// The blocks the message being handled owns while its script runs (a 0x402 text, a 0x404 payload): when
// the run ends the thread from inside the allocator, the frames that would free them are gone, and
// js_taskTerm gives them back.
enum js_RunBlock : int { JS_RUN_TEXT = 0, JS_RUN_PAYLOAD = 1, JS_RUN_BLOCKS = 2 };
void* gRunBlocks[JS_RUN_BLOCKS] = {};
int* gCurrentFrame = nullptr;
int* gNavigated = nullptr;
int* gColourChanged = nullptr;
js_EventRecord* gCurrentEvent = nullptr;

// The context running a script, for a stop asked on another thread; guarded by gRunMutex.
OS_mutex_t gRunMutex = nullptr;
js_Context* gRunning = nullptr;
std::atomic<bool> gStopAsked{false};

// A timer behind setTimeout / setInterval. The code is a copy of the text, or a function whose value,
// this and extra arguments are kept in the context's timer holder (so the collector sees them).
struct js_Timer {
  int osId;
  int kind;
  js_Context* cx;
  int length;
  uint16_t* text;  // NULL for a function timer
};

struct js_TimerNode {
  int kind;
  int osId;
  int cancelled;
  OS_mq_msg* stored;  // the 0x810 message the timer service hands back
  js_Timer* timer;
  js_TimerNode* next;
};
js_TimerNode* gTimers = nullptr;

// The page's locks for one message: the loader's document tree first, then the engine (the order the
// loader takes them in when it makes script objects while it parses). A script reads and changes the
// documents it runs in, and a timer or handler may run while the loader still parses into the same
// document. Every wait on another task gives both up (releasePage) and takes them back after.
// The tree lock held is kept: the one taken is the one given back.
OS_mutex_t gHeldTree = nullptr;

void holdPage() {
  OS_mutex_t tree = ps_treeMutex;
  if (tree) OS_mutex_lock(tree);
  gHeldTree = tree;
  OS_mutex_lock(js_mutex);
}

void releasePage() {
  OS_mutex_unlock(js_mutex);
  OS_mutex_t tree = gHeldTree;
  gHeldTree = nullptr;
  if (tree) OS_mutex_unlock(tree);
}

void setRunning(js_Context* cx) {
  OS_mutex_lock(gRunMutex);
  gRunning = cx;
  OS_mutex_unlock(gRunMutex);
}

// Runs f as one budgeted run of the context (a run inside a run shares the outer one's budget); the
// error a script leaves is dropped (undefined). JS_NOVALUE when the browser is stopping (nothing ran).
template <typename F>
js_Value guardedRun(js_Context* cx, F f) {
  if (gStopAsked.load()) return JS_NOVALUE;
  const bool outer = gRunning == nullptr;
  if (outer) {
    js_setStackGuard(JS_NATIVE_STACK_GUARD);
    js_clearStop(cx);
    js_setInstructionBudget(cx, JS_RUN_BUDGET);
    setRunning(cx);
    // A stop asked just before the run was recorded.
    if (gStopAsked.load()) js_requestStop(cx);
  }
  js_refreshWindowMetrics(cx);
  const js_Value v = f();
  const bool failed = cx->exception != JS_UNDEFINED;
  cx->exception = JS_UNDEFINED;
  if (outer) {
    setRunning(nullptr);
    js_setInstructionBudget(cx, -1);
    js_clearStop(cx);
  }
  return failed ? JS_UNDEFINED : v;
}

struct js_ByteRange {
  const uint8_t* at;
  const uint8_t* end;
};
int js_readByte(void* arg) {
  auto* r = static_cast<js_ByteRange*>(arg);
  return r->at < r->end ? *r->at++ : -1;
}

js_Context* contextOf(const js_Binding* binding) {
  return binding && js_bindingLive(binding) ? static_cast<js_Context*>(binding->context) : nullptr;
}

js_TimerNode* findTimer(int osId) {
  for (js_TimerNode* n = gTimers; n; n = n->next)
    if (n->osId == osId) return n;
  return nullptr;
}

js_TimerNode* findStored(const OS_mq_msg* stored) {
  for (js_TimerNode* n = gTimers; n; n = n->next)
    if (n->stored == stored) return n;
  return nullptr;
}

// Unlinks and frees the node with its OS timer and records (the holder's entry too while the timer's
// context lives; a context already gone took its holder with it).
void removeTimer(js_TimerNode* node) {
  for (js_TimerNode** link = &gTimers; *link; link = &(*link)->next) {
    if (*link != node) continue;
    *link = node->next;
    break;
  }
  OS_timer_delete(node->osId);
  if (js_Timer* t = node->timer) {
    if (!t->text && js_frameOf(t->cx)) js_timerHolderRemove(t->cx, node->osId);
    if (t->text) E_free(nullptr, t->text);
    E_free(nullptr, t);
  }
  E_free(nullptr, node->stored);
  E_free(nullptr, node);
}

void js_onTimer(const ps_Body* body) {
  js_TimerNode* node = findTimer(body->payload ? static_cast<js_Timer*>(body->payload.get())->osId : -1);
  if (!node) return;
  if (node->cancelled) {
    removeTimer(node);
    return;
  }
  *gCurrentFrame = body->arg1;
  *gNavigated = 0;
  js_Timer* t = node->timer;
  if (node->kind == JS_TIMER_INTERVAL) OS_timer_start(node->osId);
  if (t->text) {
    js_runSource(t->cx, t->text, t->length, JS_SOURCE_PROGRAM);
  } else {
    js_timerHolderCall(t->cx, node->osId);
  }
  // The run may have cleared the timer (marked) or ended the context (marked too).
  if (node->kind == JS_TIMER_TIMEOUT) removeTimer(node);
}

// Opens the named queue for one send.
int sendTo(const char* name, const ps_Body* body) {
  const OS_mqd_t q = OS_mq_open(name, OS_O_RDWR, 0, nullptr);
  if (q < 0) return -1;
  const bool ok = lo_send(q, body);
  OS_mq_close(q);
  return ok ? 0 : -1;
}

// The payload is the message's: given back when it cannot be sent, also when the send itself finds no
// memory and the out-of-memory path ends the task.
void answerLayout(int code, int arg1, int arg3 = 0, int arg4 = 0, int length = 0, void* payload = nullptr) {
  E_Held held(payload);
  const ps_Body body{JS_SOURCE, arg1, 1, code, arg3, arg4, length, p32<void>(payload)};
  if (gTask && lo_send(gTask->mqLo, &body)) held.release();
}

int* newCell() { return static_cast<int*>(E_calloc(nullptr, sizeof(int))); }

void dropDocumentBindings(HST_Node* node) {
  auto* document = static_cast<dom_Node*>(HST_getDocument(node));
  if (!document) return;
  if (auto* binding = static_cast<js_Binding*>(dom_getScriptObject(document))) {
    js_dropBindings(binding);
    dom_setScriptObject(document, nullptr);
  }
}

// The frames below a page, children before their parent.
void dropFrameBindings(HST_Node* page) {
  for (HST_Node* c = HST_getChildNode(page); c; c = HST_getNextNode(c)) {
    dropFrameBindings(c);
    if (HST_getState(c) != -1) dropDocumentBindings(c);
  }
}

// Drops the bindings of a page's frame tree (the current page when none is given).
void js_onUnbind(HST_Node* page, int frame, bool answer) {
  if (!page) page = HST_getHeadHistoryNode();
  if (page) {
    dropFrameBindings(page);
    dropDocumentBindings(page);
    // A whole page is gone: the next one starts the engine afresh.
    if (!HST_getParentNode(page)) js_dropAllBindings();
  }
  if (gCurrentEvent) memset(gCurrentEvent, 0, sizeof *gCurrentEvent);
  if (answer) answerLayout(LO_JS_RESET_DONE, frame);
}

void js_onEval(ps_Body* body) {
  *gCurrentFrame = body->arg1;
  js_Binding* binding = nullptr;
  uint16_t* text = nullptr;
  if (body->payload && body->length >= 8) {
    int32_t words[2];
    memcpy(words, body->payload.get(), sizeof words);
    binding = p32<js_Binding>::fromRaw(uint32_t(words[0])).get();
    text = p32<uint16_t>::fromRaw(uint32_t(words[1])).get();
  }
  lo_freePayload(body);
  *gNavigated = 0;
  js_Value result = JS_UNDEFINED;  // a text not run answers as one that ran nothing
  if (js_Context* cx = contextOf(binding); cx && text) {
    int count = 0;
    while (text[count]) ++count;
    gRunBlocks[JS_RUN_TEXT] = text;
    result = js_runSource(cx, text, count, JS_SOURCE_PROGRAM);
    gRunBlocks[JS_RUN_TEXT] = nullptr;
  }
  if (text) E_free(nullptr, text);
  if (*gNavigated) return;  // the navigation replaces the page: no answer
  auto* answer = static_cast<int32_t*>(E_calloc(nullptr, 12));
  if (answer && result == JS_NOVALUE) answer[0] = -1;
  answerLayout(LO_JS_EVAL_DONE, body->arg1, 0, body->arg4, answer ? 12 : 0, answer);
}

// The handler is read again here rather than taken from word 4: a script may have replaced it (and the
// collector freed the old one) since the layout task looked.
void js_onEvent(ps_Body* body) {
  *gCurrentFrame = body->arg1;
  js_Binding* binding = nullptr;
  if (body->payload && body->length >= 40) {
    int32_t word;
    memcpy(&word, body->payload.get(), 4);
    binding = p32<js_Binding>::fromRaw(uint32_t(word)).get();
    memcpy(gCurrentEvent, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof(js_EventRecord));
  }
  *gNavigated = 0;
  *gColourChanged = 0;
  int outcome = JS_NO_HANDLER;
  js_Context* cx = contextOf(binding);
  const js_Value handler = cx && body->arg3 != 0 ? js_eventHandler(cx, binding, gCurrentEvent->type) : JS_NOVALUE;
  if (handler != JS_NOVALUE) {
    const js_Value thisv = js_Value::fromWord(binding->object);
    gRunBlocks[JS_RUN_PAYLOAD] = body->payload.get();
    const js_Value r = guardedRun(cx, [&] { return js_callHandler(cx, handler, 0, nullptr, thisv); });
    gRunBlocks[JS_RUN_PAYLOAD] = nullptr;
    outcome = r == JS_FALSE ? JS_HANDLER_FALSE : JS_HANDLER_OTHER;
  }
  if (*gNavigated) {
    lo_freePayload(body);
    return;
  }
  if (*gColourChanged) outcome |= JS_COLOUR_CHANGED;
  answerLayout(LO_JS_EVENT_DONE, body->arg1, outcome, 0, 0, body->payload.get());
}

void js_taskTerm(int frame) {
  js_TaskState* task = gTask;
  if (!task) return;
  if (task->oomMsg) E_free(nullptr, task->oomMsg);
  task->oomMsg = nullptr;
  for (void*& block : gRunBlocks) {
    if (block) E_free(nullptr, block);
    block = nullptr;
  }
  // The page loader may still be making script objects: the tables go under the page's locks.
  if (js_mutex) holdPage();
  js_dropAllBindings();
  while (gTimers) removeTimer(gTimers);
  if (js_bindingTable) {
    E_free(nullptr, js_bindingTable);
    js_bindingTable = nullptr;
  }
  if (js_mutex) releasePage();
  for (int** cell : {&gCurrentFrame, &gNavigated, &gColourChanged}) {
    if (*cell) E_free(nullptr, *cell);
    *cell = nullptr;
  }
  if (gCurrentEvent) E_free(nullptr, gCurrentEvent);
  gCurrentEvent = nullptr;
  if (OS_mq_msg* final = task->finalMsg) {
    *final = OS_mq_msg{0, JS_SOURCE, frame, 1, LO_JS_ENDED, 0, 0, 0, p32<void>()};
    if (task->mqLo >= 0) OS_mq_send(task->mqLo, final, OS_MQ_MSG_SIZE, 0);
    E_free(nullptr, final);
  }
  for (OS_mqd_t q : {task->mqJs, task->mqJsReserve, task->mqLo, task->mqUi})
    if (q >= 0) OS_mq_close(q);
  OS_mq_unlink("/tmp/mq_js_reserve");
  gTask = nullptr;
  E_free(nullptr, task);
  OS_mutex_t mutex = js_mutex;
  js_mutex = nullptr;
  if (mutex) OS_mutex_delete(mutex);
  if (gRunMutex) OS_mutex_delete(gRunMutex);
  gRunMutex = nullptr;
}

void js_allocErrorHook() {
  js_TaskState* task = gTask;
  if (task && task->oomMsg) {
    static const char kText[] = "AllocationError(JS)";
    OS_mq_msg* msg = task->oomMsg;
    task->oomMsg = nullptr;
    *msg = OS_mq_msg{0, JS_SOURCE, 0, 0, JS_OUT_ALLOC_ERROR, 0, 0, 0, p32<void>()};
    if (auto* words = static_cast<int32_t*>(gOomPayload)) {
      gOomPayload = nullptr;
      words[0] = -1;
      words[1] = int32_t(p32<const char>(kText).raw());
      msg->length = 8;
      msg->payload = p32<void>(words);
    }
    if (task->mqUi < 0 || OS_mq_send(task->mqUi, msg, OS_MQ_MSG_SIZE, 0) != 0) {
      if (msg->payload) E_free(nullptr, msg->payload.get());
    }
    E_free(nullptr, msg);
  }
  if (js_mutex) OS_mutex_unlockOwned(js_mutex);
  if (OS_mutex_t tree = gHeldTree) {
    gHeldTree = nullptr;
    OS_mutex_unlockOwned(tree);
  }
  int frame = gEndFrame;
  if (task && !task->stopping) {
    ps_Body body;
    while (lo_receive(task->mqJs, &body)) {
      if (body.source == MQ_LO && body.code == LO_JS_STOP) {
        frame = body.arg1;
        break;
      }
      if (body.source != MQ_TIMER && body.code != LO_JS_TIMER) lo_freePayload(&body);
    }
  }
  if (gOomPayload) E_free(nullptr, gOomPayload);
  gOomPayload = nullptr;
  E_setAllocErrorHook(nullptr, nullptr);
  // The frames below still use the contexts (their root guards write into them as they unwind), under
  // the page's locks: the task ends at the bottom of its stack, once they are gone (js_main).
  if (js_mutex) holdPage();
  gEndFrame = frame;
  gEndAfterUnwind = true;
  OS_thread_exit(nullptr);
}

bool js_taskInit() {
  gOomPayload = nullptr;
  gStopAsked = false;
  gRunning = nullptr;
  gRunMutex = OS_mutex_create();
  if (gRunMutex && OS_mutex_init(gRunMutex, nullptr) != 0) {
    OS_mutex_delete(gRunMutex);
    gRunMutex = nullptr;
  }
  js_mutex = OS_mutex_create();
  if (!js_mutex || OS_mutex_init(js_mutex, nullptr) != 0) {
    OS_mutex_delete(js_mutex);
    js_mutex = nullptr;
    return false;
  }
  gTask = static_cast<js_TaskState*>(E_calloc(nullptr, sizeof(js_TaskState)));
  if (!gTask) return false;
  gTask->mqJs = OS_mq_open("/tmp/mq_js", OS_O_RDWR, 0, nullptr);
  gTask->mqLo = OS_mq_open("/tmp/mq_lo", OS_O_RDWR, 0, nullptr);
  gTask->mqUi = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
  OS_mq_unlink("/tmp/mq_js_reserve");
  gTask->mqJsReserve =
      OS_mq_open("/tmp/mq_js_reserve", OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, kQueueMode, &kReserveAttr);
  js_bindingTable = static_cast<BindingSlot*>(E_calloc(nullptr, sizeof(BindingSlot) * JS_BINDING_SLOTS));
  HST_init();
  gTask->oomMsg = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  gTask->finalMsg = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  E_setAllocErrorHook(nullptr, js_allocErrorHook);
  if (!gOomPayload) gOomPayload = E_calloc(nullptr, 8);
  gCurrentFrame = newCell();
  gNavigated = newCell();
  gColourChanged = newCell();
  gCurrentEvent = static_cast<js_EventRecord*>(E_calloc(nullptr, sizeof(js_EventRecord)));
  return gRunMutex && gTask->mqJs >= 0 && gTask->mqJsReserve >= 0 && js_bindingTable && gCurrentFrame && gNavigated &&
         gColourChanged && gCurrentEvent;
}

}  // namespace

// ---- The layout task's entries

OS_thread_t js_startTask() {
  OS_thread_t thread = 0;
  return OS_thread_create(&thread, nullptr, js_main, nullptr) == 0 ? thread : 0;
}

int js_sendStart() {
  const ps_Body body{MQ_LO, 0, 0, LO_JS_START, 0, 0, 0, p32<void>()};
  return sendTo("/tmp/mq_js", &body);
}

int js_sendToScript(const ps_Body* body) { return sendTo("/tmp/mq_js", body); }

int js_sendStop(OS_mq_msg* message) {
  // The running script ends at its next instruction, and no other starts before the stop is read.
  gStopAsked = true;
  if (OS_mutex_t run = gRunMutex) {
    OS_mutex_lock(run);
    if (gRunning) js_requestStop(gRunning);
    OS_mutex_unlock(run);
  }
  ps_Body body;
  memcpy(&body, &message->source, sizeof body);
  const int r = sendTo("/tmp/mq_js", &body);
  E_free(nullptr, message);
  return r;
}

int js_dispatchEvent(ps_Body* body) {
  if (!body->payload || body->length < 40) return -1;
  js_EventRecord record;
  memcpy(&record, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof record);
  if (record.type < 1 || record.type > JS_EVENT_TYPE_LAST) return -1;
  int32_t word;
  memcpy(&word, body->payload.get(), 4);
  auto* binding = p32<js_Binding>::fromRaw(uint32_t(word)).get();
  if (!js_mutex) return 0;
  OS_mutex_lock(js_mutex);
  js_Context* cx = contextOf(binding);
  const js_Value handler = cx ? js_eventHandler(cx, binding, record.type) : JS_NOVALUE;
  OS_mutex_unlock(js_mutex);
  if (handler == JS_NOVALUE) return 0;
  // Only a sign that there is one: the script task reads the handler again when it calls it.
  body->arg3 = int32_t(handler.word() ? handler.word() : 1);
  return sendTo("/tmp/mq_js", body) == 0 ? 1 : -1;
}

void js_installTask() {
  OS_thread_registerEntry("pspBrowser-JavaScript", js_main);
  static const lo_ScriptEntries kEntries{js_startTask, js_sendStart, js_sendToScript, js_sendStop, js_dispatchEvent};
  lo_setScriptEntries(&kEntries);
  js_installPageObjects();
}

// ---- Task

namespace {

// The handshake: tells the layout task that the script task is ready.
void js_onStart(const ps_Body* body) { answerLayout(LO_JS_READY, body->arg1); }

// Reads and handles messages until a stop (or the queue's end) ends the thread.
void js_taskLoop() {
  ps_Body body;
  for (;;) {
    if (!lo_receive(gTask->mqJsReserve, &body) && !lo_receive(gTask->mqJs, &body)) {
      // The queue is gone: end as after a stop.
      body = ps_Body{MQ_LO, 0, 0, LO_JS_STOP, 0, 0, 0, p32<void>()};
    }
    holdPage();
    if (body.source == MQ_TIMER) {
      // Only a timer still listed is read: its stored message lives as long as its node.
      const js_TimerNode* node = findStored(p32<OS_mq_msg>::fromRaw(uint32_t(body.arg1)).get());
      if (node)
        memcpy(&body, &node->stored->source, sizeof body);
      else
        body.code = 0;
    }
    switch (body.code) {
      case LO_JS_START: js_onStart(&body); break;
      case LO_JS_EVAL: js_onEval(&body); break;
      case LO_JS_STOP: {
        gTask->stopping = 1;
        gEndFrame = body.arg1;  // for an out-of-memory end on the way
        js_onUnbind(static_cast<HST_Node*>(body.payload.get()), body.arg1, false);
        releasePage();
        if (gOomPayload) E_free(nullptr, gOomPayload);
        gOomPayload = nullptr;
        E_setAllocErrorHook(nullptr, nullptr);
        js_taskTerm(body.arg1);
        OS_thread_exit(nullptr);
      }
      case LO_JS_EVENT: js_onEvent(&body); break;
      case LO_JS_UNBIND: js_onUnbind(static_cast<HST_Node*>(body.payload.get()), body.arg1, true); break;
      case LO_JS_TIMER:
        if (body.source == JS_SOURCE) js_onTimer(&body);  // one the task posted itself through the service
        break;
      case 0: break;  // a timer already removed
      default:
        // The page node of 0x409 and the timers' records are not the receiver's; everything else is.
        lo_freePayload(&body);
        break;
    }
    releasePage();
  }
}

}  // namespace

namespace {

// Runs js_taskTerm when an out-of-memory path ends the thread: during the unwinding, after every frame
// above js_main is gone.
struct js_EndAfterUnwind {
  ~js_EndAfterUnwind() {
    if (!gEndAfterUnwind) return;
    gEndAfterUnwind = false;
    if (js_mutex) releasePage();
    js_taskTerm(gEndFrame);
  }
};

}  // namespace

void* js_main(void*) {
  gEndAfterUnwind = false;
  gEndFrame = 0;
  for (void*& block : gRunBlocks) block = nullptr;
  js_EndAfterUnwind end;
  if (!js_taskInit()) js_allocErrorHook();
  js_taskLoop();
  return nullptr;
}

// ---- Bindings' calls

int js_post(const js_Request* request, const char* queue) {
  ps_Body body{request->source, request->arg1, request->arg2,   request->code,
               request->arg3,   request->arg4, request->length, p32<void>(request->payload)};
  if (request->code == LO_JS_WRITE && lo_task && lo_task->writeLock) {
    // writeLock before the page's locks: the layout task and the loader need them to lay out the text
    // written before, which frees writeLock.
    releasePage();
    OS_mutex_lock(lo_task->writeLock);
    holdPage();
  }
  return sendTo(queue, &body);
}

ps_Body* js_waitReply(int code, int frame) {
  releasePage();
  ps_Body body;
  while (gTask && lo_receive(gTask->mqJs, &body)) {
    if (body.code == code && body.arg1 == frame) {
      holdPage();
      auto* copy = static_cast<ps_Body*>(E_malloc(nullptr, sizeof(ps_Body)));
      if (copy)
        *copy = body;
      else
        lo_freePayload(&body);
      return copy;
    }
    if (body.code == LO_JS_TIMER && body.source != MQ_TIMER) continue;
    if (!lo_send(gTask->mqJsReserve, &body)) lo_freePayload(&body);
    if (body.code == LO_JS_STOP || body.code == LO_JS_UNBIND) break;
  }
  holdPage();
  return nullptr;
}

int js_bindingAdd(js_Binding* binding) {
  if (!binding || !js_bindingTable) return -1;
  binding->next = nullptr;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (js_bindingTable[i].context != binding->context) continue;
    js_Binding** link = &js_bindingTable[i].first;
    while (*link && *link != binding) link = &(*link)->next;
    if (!*link) *link = binding;
    return 0;
  }
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (js_bindingTable[i].context) continue;
    js_bindingTable[i].context = binding->context;
    js_bindingTable[i].first = binding;
    return 0;
  }
  // Every slot holds another context: the frame gets no script (its bindings would be freed nowhere).
  return -1;
}

namespace {

// Empties a slot: its context's timers are marked (removed when they next fire), the context goes with
// its frame's records, and every binding of the chain is freed.
void dropSlot(BindingSlot* slot, bool freeContext) {
  auto* cx = static_cast<js_Context*>(slot->context);
  for (js_TimerNode* n = gTimers; n; n = n->next)
    if (n->timer && n->timer->cx == cx) n->cancelled = 1;
  js_frameDropped(cx, freeContext);
  while (js_Binding* b = slot->first) {
    slot->first = b->next;
    E_free(nullptr, b);
  }
  slot->context = nullptr;
}

}  // namespace

int js_dropBindings(js_Binding* binding) {
  if (!binding || !js_bindingTable) return -1;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (js_bindingTable[i].context != binding->context) continue;
    dropSlot(&js_bindingTable[i], true);
    return 0;
  }
  return 0;
}

void js_dropAllBindings() {
  if (js_bindingTable)
    for (int i = 0; i < JS_BINDING_SLOTS; ++i)
      if (js_bindingTable[i].context) dropSlot(&js_bindingTable[i], false);
  js_engineStop();
}

bool js_bindingLive(const js_Binding* binding) {
  if (!binding || !js_bindingTable) return false;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (js_bindingTable[i].context != binding->context || !binding->context) continue;
    for (const js_Binding* b = js_bindingTable[i].first; b; b = b->next)
      if (b == binding) return true;
  }
  return false;
}

bool js_bindingSlotFree() {
  if (!js_bindingTable) return false;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i)
    if (!js_bindingTable[i].context) return true;
  return false;
}

// ---- Running scripts

js_Value js_runSource(js_Context* cx, const uint16_t* units, int count, int mode) {
  js_ByteRange range{reinterpret_cast<const uint8_t*>(units), reinterpret_cast<const uint8_t*>(units + count)};
  return guardedRun(cx, [&] {
    js_Reader* reader = js_newReader(js_readByte, &range, JS_ENC_UTF16LE);
    if (!reader) return JS_NOVALUE;
    if (mode == JS_SOURCE_PROGRAM) return js_runScript(cx, reader);
    js_Function* f = js_compileText(cx, reader, 1);
    return f ? js_objectValue(&f->header) : JS_NOVALUE;
  });
}

js_Value js_runFunction(js_Context* cx, js_Value function, int argc, const js_Value* argv, js_Value thisv) {
  return guardedRun(cx, [&] { return js_callHandler(cx, function, argc, argv, thisv); });
}

int js_currentFrameId() { return gCurrentFrame ? *gCurrentFrame : 0; }
void js_markNavigated() {
  if (gNavigated) *gNavigated = 1;
}
void js_markColourChanged() {
  if (gColourChanged) *gColourChanged = 1;
}
const js_EventRecord* js_currentEvent() { return gCurrentEvent; }

// ---- Timers

js_Value js_addTimer(js_Context* cx, const js_CallRecord* call, int kind) {
  if (call->argc < 2 || !gTask) return js_makeInt(0);
  const js_Value code = call->argv[0];
  const bool isText = js_isString(code);
  if (!isText && !js_isFunction(code)) return js_makeInt(0);
  const js_Value number = js_toNumber(cx, call->argv[1]);
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  double delay = js_numberToDouble(number);
  // A fraction is cut off; NaN and what is not positive run once at once.
  if (!(delay > 0)) {
    delay = 0;
    kind = JS_TIMER_TIMEOUT;
  }
  if (delay > JS_INT_MAX) delay = JS_INT_MAX;
  int live = 0;
  for (js_TimerNode* n = gTimers; n; n = n->next) ++live;
  if (live >= JS_TIMER_LIMIT) return js_makeInt(0);
  auto* t = static_cast<js_Timer*>(E_calloc(nullptr, sizeof(js_Timer)));
  auto* stored = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  auto* node = static_cast<js_TimerNode*>(E_calloc(nullptr, sizeof(js_TimerNode)));
  bool ok = t && stored && node;
  if (ok && isText) {
    // A copy: the string may be collected before the timer fires.
    const js_String* s = js_stringOf(code);
    t->length = s->length;
    t->text = static_cast<uint16_t*>(E_malloc(nullptr, 2 * size_t(s->length) + 2));
    ok = t->text != nullptr;
    if (ok) js_copyStringChars(t->text, s);
  }
  const int osId = ok ? OS_timer_create(gTask->mqJs, 0, int(delay), int(p32<OS_mq_msg>(stored).raw()), 0) : -1;
  if (osId < 0 || (!isText && !js_timerHolderAdd(cx, osId, call))) {
    if (osId >= 0) OS_timer_delete(osId);
    if (t && t->text) E_free(nullptr, t->text);
    for (void* p : {static_cast<void*>(t), static_cast<void*>(stored), static_cast<void*>(node)})
      if (p) E_free(nullptr, p);
    return js_makeInt(0);
  }
  t->osId = osId;
  t->kind = kind;
  t->cx = cx;
  *stored = OS_mq_msg{
      0, JS_SOURCE, js_currentFrameId(), 0, LO_JS_TIMER, isText ? 0 : 1, 0, int(sizeof(js_Timer)), p32<void>(t)};
  *node = js_TimerNode{kind, osId, 0, stored, t, nullptr};
  js_TimerNode** link = &gTimers;
  while (*link) link = &(*link)->next;
  *link = node;
  OS_timer_start(osId);
  return js_makeInt(osId);
}

void js_cancelTimer(int id, int kind, int mark) {
  js_TimerNode* node = findTimer(id);
  if (!node || (kind != JS_TIMER_ANY && kind != node->kind)) return;
  if (mark)
    node->cancelled = 1;
  else
    removeTimer(node);
}
