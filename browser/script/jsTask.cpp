// The script task: start, message loop, stop, unbinding, the layout task's entries, posting and waiting
// for answers, the binding table and the out-of-memory path.
#include "browser/script/jsTask.h"

#include <cstring>
#include <initializer_list>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomNode.h"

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
BindingSlot* gBindings = nullptr;
void* gOomPayload = nullptr;
int* gCurrentFrame = nullptr;
int* gNavigated = nullptr;
int* gColourChanged = nullptr;
js_EventRecord* gCurrentEvent = nullptr;

// Opens the named queue for one send.
int sendTo(const char* name, const ps_Body* body) {
  const OS_mqd_t q = OS_mq_open(name, OS_O_RDWR, 0, nullptr);
  if (q < 0) return -1;
  const bool ok = lo_send(q, body);
  OS_mq_close(q);
  return ok ? 0 : -1;
}

void answerLayout(int code, int arg1, int arg3 = 0, int arg4 = 0, int length = 0, void* payload = nullptr) {
  const ps_Body body{JS_SOURCE, arg1, 1, code, arg3, arg4, length, p32<void>(payload)};
  if (!gTask || !lo_send(gTask->mqLo, &body)) {
    if (payload) E_free(nullptr, payload);
  }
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
void unbind(HST_Node* page, int frame, bool answer) {
  if (!page) page = HST_getHeadHistoryNode();
  if (page) {
    dropFrameBindings(page);
    dropDocumentBindings(page);
  }
  if (gCurrentEvent) memset(gCurrentEvent, 0, sizeof *gCurrentEvent);
  if (answer) answerLayout(LO_JS_RESET_DONE, frame);
}

void onEval(ps_Body* body) {
  *gCurrentFrame = body->arg1;
  if (body->payload) {
    int32_t words[2];
    memcpy(words, body->payload.get(), sizeof words);
    if (words[1]) E_free(nullptr, p32<void>::fromRaw(uint32_t(words[1])).get());
    lo_freePayload(body);
  }
  *gNavigated = 0;
  // Not run: the loader sees the result of a text that ran nothing.
  auto* result = static_cast<int32_t*>(E_calloc(nullptr, 12));
  answerLayout(LO_JS_EVAL_DONE, body->arg1, 0, body->arg4, result ? 12 : 0, result);
}

void onEvent(ps_Body* body) {
  *gCurrentFrame = body->arg1;
  if (body->payload && body->length >= 40)
    memcpy(gCurrentEvent, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof(js_EventRecord));
  *gNavigated = 0;
  *gColourChanged = 0;
  const int outcome = body->arg3 == 0 ? JS_NO_HANDLER : JS_HANDLER_OTHER;
  answerLayout(LO_JS_EVENT_DONE, body->arg1, outcome, 0, 0, body->payload.get());
}

void taskTerm(int frame) {
  js_TaskState* task = gTask;
  if (!task) return;
  if (task->oomMsg) E_free(nullptr, task->oomMsg);
  task->oomMsg = nullptr;
  if (gBindings) {
    for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
      while (js_Binding* b = gBindings[i].first) {
        gBindings[i].first = b->next;
        E_free(nullptr, b);
      }
    }
    E_free(nullptr, gBindings);
    gBindings = nullptr;
  }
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
}

void allocErrorHook() {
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
  int frame = 0;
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
  taskTerm(frame);
  E_setAllocErrorHook(nullptr, nullptr);
  OS_thread_exit(nullptr);
}

bool taskInit() {
  gOomPayload = nullptr;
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
  gBindings = static_cast<BindingSlot*>(E_calloc(nullptr, sizeof(BindingSlot) * JS_BINDING_SLOTS));
  HST_init();
  gTask->oomMsg = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  gTask->finalMsg = static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg)));
  E_setAllocErrorHook(nullptr, allocErrorHook);
  if (!gOomPayload) gOomPayload = E_calloc(nullptr, 8);
  gCurrentFrame = newCell();
  gNavigated = newCell();
  gColourChanged = newCell();
  gCurrentEvent = static_cast<js_EventRecord*>(E_calloc(nullptr, sizeof(js_EventRecord)));
  return gTask->mqJs >= 0 && gTask->mqJsReserve >= 0 && gBindings && gCurrentFrame && gNavigated && gColourChanged &&
         gCurrentEvent;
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
  // The handler is the binding's "on" property; no script object carries one before the window
  // objects exist.
  return 0;
}

void js_installTask() {
  OS_thread_registerEntry("pspBrowser-JavaScript", js_main);
  static const lo_ScriptEntries kEntries{js_startTask, js_sendStart, js_sendToScript, js_sendStop, js_dispatchEvent};
  lo_setScriptEntries(&kEntries);
}

// ---- Task

void* js_main(void*) {
  if (!taskInit()) allocErrorHook();
  ps_Body body;
  for (;;) {
    if (!lo_receive(gTask->mqJsReserve, &body) && !lo_receive(gTask->mqJs, &body)) {
      // The queue is gone: end as after a stop.
      body = ps_Body{MQ_LO, 0, 0, LO_JS_STOP, 0, 0, 0, p32<void>()};
    }
    OS_mutex_lock(js_mutex);
    if (body.source == MQ_TIMER && body.arg1) {
      OS_mq_msg stored;
      memcpy(&stored, p32<OS_mq_msg>::fromRaw(uint32_t(body.arg1)).get(), sizeof stored);
      memcpy(&body, &stored.source, sizeof body);
    }
    switch (body.code) {
      case LO_JS_START: answerLayout(LO_JS_READY, body.arg1); break;
      case LO_JS_EVAL: onEval(&body); break;
      case LO_JS_STOP: {
        gTask->stopping = 1;
        unbind(static_cast<HST_Node*>(body.payload.get()), body.arg1, false);
        OS_mutex_unlock(js_mutex);
        if (gOomPayload) E_free(nullptr, gOomPayload);
        gOomPayload = nullptr;
        E_setAllocErrorHook(nullptr, nullptr);
        taskTerm(body.arg1);
        OS_thread_exit(nullptr);
      }
      case LO_JS_EVENT: onEvent(&body); break;
      case LO_JS_UNBIND: unbind(static_cast<HST_Node*>(body.payload.get()), body.arg1, true); break;
      case LO_JS_TIMER: break;  // no timer exists before the window objects
      default:
        // The page node of 0x409 and the timers' records are not the receiver's; everything else is.
        lo_freePayload(&body);
        break;
    }
    OS_mutex_unlock(js_mutex);
  }
}

// ---- Bindings' calls

int js_post(const js_Request* request, const char* queue) {
  ps_Body body{request->source, request->arg1, request->arg2,   request->code,
               request->arg3,   request->arg4, request->length, p32<void>(request->payload)};
  if (request->code == LO_JS_WRITE && lo_task && lo_task->writeLock) {
    // writeLock before js_mutex: the layout task may need js_mutex to catch up.
    OS_mutex_unlock(js_mutex);
    OS_mutex_lock(lo_task->writeLock);
    OS_mutex_lock(js_mutex);
  }
  return sendTo(queue, &body);
}

ps_Body* js_waitReply(int code, int frame) {
  OS_mutex_unlock(js_mutex);
  ps_Body body;
  while (gTask && lo_receive(gTask->mqJs, &body)) {
    if (body.code == code && body.arg1 == frame) {
      OS_mutex_lock(js_mutex);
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
  OS_mutex_lock(js_mutex);
  return nullptr;
}

int js_bindingAdd(js_Binding* binding) {
  if (!binding || !gBindings) return -1;
  binding->next = nullptr;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (gBindings[i].context != binding->context) continue;
    js_Binding** link = &gBindings[i].first;
    while (*link && *link != binding) link = &(*link)->next;
    if (!*link) *link = binding;
    return 0;
  }
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (gBindings[i].context) continue;
    gBindings[i].context = binding->context;
    gBindings[i].first = binding;
    return 0;
  }
  // Every slot holds another context: the frame gets no script (its bindings would be freed nowhere).
  return -1;
}

int js_dropBindings(js_Binding* binding) {
  if (!binding) return -1;
  void* context = binding->context;
  if (!gBindings) return -1;
  for (int i = 0; i < JS_BINDING_SLOTS; ++i) {
    if (gBindings[i].context != context) continue;
    while (js_Binding* b = gBindings[i].first) {
      gBindings[i].first = b->next;
      E_free(nullptr, b);
    }
    gBindings[i].context = nullptr;
    return 0;
  }
  return 0;
}
