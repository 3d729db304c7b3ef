// The layout task: start, main loop with the merge pass, dispatch, outgoing requests, stop, shutdown and
// the out-of-memory path.
#include "browser/layout/LoTask.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoPicture.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "browser/host/api/Core.h"
#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/view/Draw.h"
#include "browser/host/view/FindText.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/css/CssParser.h"
#include "browser/loader/html/HtmlParser.h"

// One thread runs all of this: lo_main opens the queues, builds the shared records lo_state and
// lo_task, and then loops without an exit. Each turn takes one message; ordinary ones collect in a
// pending list until the queue runs dry, and the list is then merged and handed node by node to
// lo_dispatch. Handlers mostly do not send directly but queue requests in lo_state.requests, which
// lo_flushRequests sends after each handled message. The thread ends only through lo_shutdown,
// reached from lo_stop, from the script task's end or from the out-of-memory hook, and its order
// of joining, freeing and closing matters.
lo_State lo_state;
lo_TaskRecord* lo_task = nullptr;

namespace {

// All entries are null until lo_setScriptEntries runs; the code here tests an entry before calling
// it and goes on without scripts when it is missing.
lo_ScriptEntries gScript{};

// The messages the task keeps before handling them, and the record of the one it handles. When an
// out-of-memory path ends the task inside a handler, the records, and the payloads of the messages not
// handled yet, go back to the pool as the thread unwinds (the handled one's payload is its handler's).
struct PendingHold {
  lo_PendingMsg* list = nullptr;
  lo_PendingMsg* handling = nullptr;
  ~PendingHold() {
    lo_freePending(&list, true);
    // The node being handled is already unlinked, so the call above cannot reach it and its record
    // is freed separately.
    if (handling) E_free(nullptr, handling);
  }
};
// The picture requests the I/O manager has not answered, as the task left them after its last message.
std::atomic<int> gPicturesAwaited{0};

constexpr OS_mq_attr kReserveAttr = {0, 20, 36, 0};
// Octal 0700: access for the owner only.
constexpr int kQueueMode = 0x1c0;
constexpr int kAnimationPeriodMs = 50;

// Lets the main loop use the same lo_receive both to poll a queue and to sleep on it.
void setBlocking(OS_mqd_t queue, bool blocking) {
  const OS_mq_attr attr{blocking ? 0 : OS_O_NONBLOCK, 0, 0, 0};
  OS_mq_setattr(queue, &attr, nullptr);
}

// The two messages that discard the pending list in lo_main and that lo_dispatch handles without
// the document-tree lock.
bool isUrgent(const ps_Body& b) {
  return (b.source == MQ_PS && b.code == LO_PS_STOP) || (b.source == LO_SOURCE_SCRIPT && b.code == LO_JS_ENDED);
}

OS_mq_msg* newMessage() { return static_cast<OS_mq_msg*>(E_calloc(nullptr, sizeof(OS_mq_msg))); }

// The text must not be null: strlen runs before lo_copyText can test it.
char* copyString(const char* text) { return lo_copyText(text, int(strlen(text))); }

void makeNavigator() {
  auto* nav = static_cast<lo_Navigator*>(E_calloc(nullptr, sizeof(lo_Navigator)));
  if (nav) {
    char* agent = nullptr;
    if (core_config) config_getText(core_config, USER_AGENT, &agent);
    nav->appCodeName = copyString("QDNV PSP BROWSER");
    nav->appName = copyString("QDNV PSP BROWSER");
    nav->appVersion = copyString("1.0");
    nav->language = copyString("ja");
    nav->platform = copyString("PSP");
    // A missing and an empty configured agent both fall back to the default.
    nav->userAgent = copyString(agent && *agent ? agent : CONFIG_DEFAULT_USER_AGENT);
  }
  lo_state.navigator = nav;
  auto* screen = static_cast<lo_Screen*>(E_calloc(nullptr, sizeof(lo_Screen)));
  if (screen) *screen = lo_Screen{480, 272, 0, 0, 480, 272, 32, 32};
  lo_state.screen = screen;
}

void freeNavigator() {
  if (lo_Navigator* nav = lo_state.navigator) {
    for (char* text : {nav->appCodeName, nav->appName, nav->appVersion, nav->language, nav->platform, nav->userAgent})
      if (text) E_free(nullptr, text);
    E_free(nullptr, nav);
  }
  if (lo_state.screen) E_free(nullptr, lo_state.screen);
  lo_state.navigator = nullptr;
  lo_state.screen = nullptr;
}

// Leaves null when the mutex cannot be made or initialised; the lock helpers test for null and
// then take nothing.
void newMutex(OS_mutex_t* out) {
  *out = OS_mutex_create();
  if (*out && OS_mutex_init(*out, nullptr) != 0) {
    OS_mutex_delete(*out);
    *out = nullptr;
  }
}

// The backlink is the address of whatever pointer leads to the node, so the first node needs no
// special case: unlinking it writes the list variable itself. That variable must therefore stay in
// place while nodes hang on it.
void unlinkPending(lo_PendingMsg* node) {
  *node->backlink = node->next;
  if (node->next) node->next->backlink = node->backlink;
}

void freePendingNode(lo_PendingMsg* node) {
  unlinkPending(node);
  lo_freePayload(&node->body);
  E_free(nullptr, node);
}

// The answer carries the request id in arg1. The result is null when that request has left the
// list or has no box, and such a message is not grouped.
lo_Box* requestDocument(const ps_Body& body) {
  lo_Request* r = lo_findRequest(&lo_state.requests, body.arg1);
  return r && r->box ? lo_documentOf(r->box) : nullptr;
}

// Handles the stop sequence only: discards everything until the message wanted arrives.
ps_Body discardUntil(int source, int code) {
  ps_Body body{};
  // Blocking, so that an empty queue means waiting and not a failed receive.
  setBlocking(lo_state.mqLo, true);
  for (;;) {
    if (!lo_receive(lo_state.mqLo, &body)) {
      // A failing queue must not stall the shutdown: the wanted message is made up, with no
      // argument or payload, and the caller goes on as if it had come.
      body = ps_Body{source, 0, 0, code, 0, 0, 0, p32<void>()};
      return body;
    }
    if (body.source == source && body.code == code) return body;
    lo_freePayload(&body);
    // A discarded message may be document text for which the script thread took writeLock. Nobody
    // will lay that text out, so the lock is given back here, or the script thread could wait on
    // it and never reach its end.
    lo_releaseWriteLock();
  }
}

}  // namespace

// A message is one leading word, zero here, followed by the fields of ps_Body, so the body is
// copied in from source onwards. On false the payload still belongs to the caller.
bool lo_send(OS_mqd_t queue, const ps_Body* body) {
  OS_mq_msg msg{};
  memcpy(&msg.source, body, sizeof(ps_Body));
  return queue >= 0 && OS_mq_send(queue, &msg, OS_MQ_MSG_SIZE, 0) == 0;
}

// On false the output is left untouched; an empty non-blocking queue and a failed one look the
// same.
bool lo_receive(OS_mqd_t queue, ps_Body* out) {
  OS_mq_msg msg;
  if (queue < 0 || OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) return false;
  memcpy(out, &msg.source, sizeof(ps_Body));
  return true;
}

// The body is const and keeps its payload pointer, so a second call on the same body would free
// the memory twice. Callers drop the body afterwards or clear the pointer.
void lo_freePayload(const ps_Body* body) {
  const bool node = body->source == LO_SOURCE_SCRIPT &&
                    (body->code == LO_JS_FOCUS || body->code == LO_JS_SELECT || body->code == LO_JS_FORM_ACTION);
  if (body->payload && !node) E_free(nullptr, body->payload.get());
}

char* lo_copyText(const char* text, int length) {
  // Length 0 is valid and gives an owned empty string; only a null text or a negative length gives
  // null. For "abc" with length 3, four bytes are allocated.
  if (!text || length < 0) return nullptr;
  auto* out = static_cast<char*>(E_malloc(nullptr, size_t(length) + 1));
  if (!out) return nullptr;
  memcpy(out, text, size_t(length));
  out[length] = 0;
  return out;
}

// The table is copied, so the caller's need not outlive the call. Null clears all the entries.
void lo_setScriptEntries(const lo_ScriptEntries* entries) { gScript = entries ? *entries : lo_ScriptEntries{}; }
const lo_ScriptEntries* lo_scriptEntries() { return &gScript; }

// ---- Locks

void lo_releaseWriteLock() {
  if (lo_task && lo_task->writeLock) OS_mutex_unlock(lo_task->writeLock);
}

// Only the layout thread touches the depth, so it needs no lock of its own. It is counted even
// when there is no mutex to take, which keeps holds and releases paired.
void lo_holdTree() {
  if (lo_state.treeDepth++ > 0) return;
  OS_mutex_t tree = lo_task ? ps_treeMutex : nullptr;
  if (tree) OS_mutex_lock(tree);
  // The release unlocks the mutex noted here, whatever lo_task and ps_treeMutex say by then.
  lo_state.heldTree = tree;
}

void lo_releaseTree() {
  // A release without a hold is ignored; while outer holds remain, only the count goes down.
  if (lo_state.treeDepth <= 0 || --lo_state.treeDepth > 0) return;
  OS_mutex_t tree = lo_state.heldTree;
  lo_state.heldTree = nullptr;
  if (tree) OS_mutex_unlock(tree);
}

int lo_dropTree() {
  const int depth = lo_state.treeDepth;
  if (depth > 0) {
    // Folds all nested holds into one, so that a single release unlocks. With depth 3 the lock is
    // freed once, 3 is returned, and lo_retakeTree(3) locks once and restores the count.
    lo_state.treeDepth = 1;
    lo_releaseTree();
  }
  return depth;
}

// Depth 0 means lo_dropTree found nothing held, so nothing is taken back.
void lo_retakeTree(int depth) {
  if (depth <= 0) return;
  lo_holdTree();
  lo_state.treeDepth = depth;
}

void lo_beginChange() {
  // The page loader's tree lock first: it builds documents under it while it creates script objects
  // (js_mutex), and the script bindings take js_mutex before dataLock.
  lo_holdTree();
  if (lo_task && lo_task->dataLock) OS_mutex_lock(lo_task->dataLock);
  wgt_beginUpdate();
}

// Undoes lo_beginChange in reverse order, so the tree lock is the last to go.
void lo_endChange() {
  wgt_endUpdate();
  if (lo_task && lo_task->dataLock) OS_mutex_unlock(lo_task->dataLock);
  lo_releaseTree();
}

// ---- Start and main loop

void* lo_main(void*) {
  memset(&lo_state, 0, sizeof lo_state);
  gPicturesAwaited.store(0, std::memory_order_release);
  // These four are opened without OS_O_CREAT, so they must exist before this thread starts.
  lo_state.mqPs = OS_mq_open("/tmp/mq_ps", OS_O_RDWR, 0, nullptr);
  lo_state.mqLo = OS_mq_open("/tmp/mq_lo", OS_O_RDWR, 0, nullptr);
  lo_state.mqIom = OS_mq_open("/tmp/mq_iom", OS_O_RDWR, 0, nullptr);
  lo_state.mqUi = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
  // Removes a queue left under this name, so that the open below makes an empty one with the
  // attributes given.
  OS_mq_unlink("/tmp/mq_lo_reserve");
  lo_state.mqLoReserve =
      OS_mq_open("/tmp/mq_lo_reserve", OS_O_CREAT | OS_O_RDWR | OS_O_NONBLOCK, kQueueMode, &kReserveAttr);
  // Set before the first allocation below, so a failure during set-up can already take the
  // out-of-memory path. That is why the hook and lo_shutdown test each record for null.
  E_setAllocErrorHook(nullptr, lo_allocErrorHook);

  lo_state.setup = static_cast<lo_Setup*>(E_calloc(nullptr, sizeof(lo_Setup)));
  lo_setupRefresh();
  lo_state.displayMode = 0;
  int fontSize = LO_FONT_SETTING_NORMAL;
  if (core_config) config_getInt(core_config, FONT_SIZE, &fontSize);
  lo_state.prevFontSize = lo_state.curFontSize = fontSize;

  // Reserved while there is memory: the hook that sends it runs when nothing more can be
  // allocated. finalMsg and jsStopMsg are set aside early in the same way.
  lo_state.allocReport = newMessage();
  if (lo_state.allocReport) {
    lo_state.allocReport->payload = p32<void>(E_calloc(nullptr, 8));
    lo_state.allocReport->length = 8;
  }
  lo_state.finalMsg = newMessage();
  // lo_nextRequestId increments before it returns, so the first id given out is 0x8000002; the
  // first value itself comes up only after a wrap.
  lo_state.requestId = LO_REQUEST_ID_FIRST;
  HST_init();
  auth_init();

  lo_task = static_cast<lo_TaskRecord*>(E_calloc(nullptr, sizeof(lo_TaskRecord)));
  // The script bindings lock dataLock around boxes, so it is made before the script task starts.
  if (lo_task) newMutex(&lo_task->dataLock);

  OS_mq_unlink("/tmp/mq_js");
  lo_state.mqJs = OS_mq_open("/tmp/mq_js", OS_O_CREAT | OS_O_RDWR, kQueueMode, &kReserveAttr);
  // Zero when there is no entry to start it; later code takes any value of 0 or less as no script
  // task.
  lo_state.jsThread = gScript.startTask ? gScript.startTask() : 0;
  if (lo_task) newMutex(&lo_task->writeLock);
  lo_state.jsStopMsg = newMessage();
  makeNavigator();

  PendingHold pending;
  for (;;) {
    ps_Body body;
    // What a nested receive kept comes first, then the reserve queue.
    bool got = lo_takeDeferred(&body) || lo_receive(lo_state.mqLoReserve, &body);
    if (!got) {
      // With nothing pending the thread sleeps in the receive. With messages pending it only
      // polls, and a dry queue then means the burst is complete and can be merged. Blocking is
      // restored right after, for receives made elsewhere on this queue.
      setBlocking(lo_state.mqLo, pending.list == nullptr);
      got = lo_receive(lo_state.mqLo, &body);
      setBlocking(lo_state.mqLo, true);
    }
    if (!got) {
      lo_mergePending(&pending.list);
      while (lo_PendingMsg* node = pending.list) {
        // The node leaves the list before its handler runs: the handler takes over the payload,
        // and PendingHold would free that payload again if the node were still listed.
        unlinkPending(node);
        pending.handling = node;
        lo_dispatch(&node->body, node->mode);
        // Sending after each message keeps the requests of one handler ahead of those of the next.
        lo_flushRequests();
        pending.handling = nullptr;
        E_free(nullptr, node);
      }
      continue;
    }
    if (isUrgent(body)) {
      // Whatever was waiting is pointless once the page loader stops the task or the script task
      // has ended. The mode passed next has no effect, since only I/O manager messages read it.
      lo_freePending(&pending.list, true);
      lo_dispatch(&body, LO_MODE_MERGED);
      lo_flushRequests();
      continue;
    }
    // Without memory for a node the message is lost, and its payload goes with it.
    if (!lo_appendPending(&pending.list, &body)) lo_freePayload(&body);
  }
}

// Walks to the end to keep arrival order. The body is copied with its payload pointer, so the node
// owns the payload from here; on null it stays with the caller.
lo_PendingMsg* lo_appendPending(lo_PendingMsg** head, const ps_Body* body) {
  auto* node = static_cast<lo_PendingMsg*>(E_calloc(nullptr, sizeof(lo_PendingMsg)));
  if (!node) return nullptr;
  node->body = *body;
  node->mode = LO_MODE_NORMAL;
  lo_PendingMsg** link = head;
  while (*link) link = &(*link)->next;
  node->backlink = link;
  *link = node;
  return node;
}

void lo_freePending(lo_PendingMsg** head, bool withPayloads) {
  while (lo_PendingMsg* node = *head) {
    unlinkPending(node);
    if (withPayloads) lo_freePayload(&node->body);
    E_free(nullptr, node);
  }
}

void lo_mergePending(lo_PendingMsg** head) {
  for (lo_PendingMsg* h = *head; h;) {
    const ps_Body& b = h->body;
    if (b.source == MQ_PS && b.code == LO_PS_DOCUMENT && b.arg3 == LO_DOC_FIRST_BUILD) {
      // The earliest first build of a document keeps its place and later ones with the same arg1
      // go: builds of A, B, A become A, B.
      for (lo_PendingMsg* n = h->next; n;) {
        lo_PendingMsg* next = n->next;
        const ps_Body& o = n->body;
        if (o.source == MQ_PS && o.code == LO_PS_DOCUMENT && o.arg3 == LO_DOC_FIRST_BUILD && o.arg1 == b.arg1)
          freePendingNode(n);
        n = next;
      }
    } else if (b.source == MQ_IOM && b.code == LO_IOM_DATA && h->mode == LO_MODE_NORMAL) {
      // Only a group's head starts one: later members already carry a merged mode.
      if (lo_Box* doc = requestDocument(b)) {
        // Only the last data message of a document ends up as LO_MODE_GROUP_LAST. With three for
        // one document, the first pairing marks them merged and last, and the second turns the
        // middle one to merged: merged, merged, last. A lone message stays normal, and messages of
        // other documents in between form groups of their own.
        lo_PendingMsg* last = h;
        for (lo_PendingMsg* n = h->next; n; n = n->next) {
          if (n->body.source != MQ_IOM || n->body.code != LO_IOM_DATA || n->mode != LO_MODE_NORMAL) continue;
          if (requestDocument(n->body) != doc) continue;
          last->mode = LO_MODE_MERGED;
          n->mode = LO_MODE_GROUP_LAST;
          last = n;
        }
      }
    } else if (b.source == MQ_TIMER && b.arg2 == LO_TIMER_ANIMATION) {
      lo_PendingMsg* later = h->next;
      while (later && !(later->body.source == MQ_TIMER && later->body.arg2 == LO_TIMER_ANIMATION)) later = later->next;
      if (later) {
        // The later tick stands for this one; the nodes between keep their turn.
        lo_PendingMsg* next = h->next;
        // Each tick that has a later one is removed, so tick, input, tick, tick becomes input,
        // tick. The successor is read before the node is freed, and continue skips the advance
        // because h has already moved.
        freePendingNode(h);
        h = next;
        continue;
      }
    }
    h = h->next;
  }
}

int lo_nextRequestId() {
  // Ids run through their range and wrap: after 0x10000000 comes 0x8000001, so they never enter
  // the range of session ids.
  int next = lo_state.requestId + 1;
  if (next < LO_REQUEST_ID_FIRST || next > LO_REQUEST_ID_LAST) next = LO_REQUEST_ID_FIRST;
  lo_state.requestId = next;
  return next;
}

void lo_dispatch(ps_Body* body, int mode) {
  if (lo_state.flags & LO_F_STOPPING) {
    // While stopping, only these two still reach a handler: the end, for which the task waits, and
    // document text, because the script thread took writeLock for it and needs it released.
    const bool scriptEnd = body->source == LO_SOURCE_SCRIPT && (body->code == LO_JS_ENDED || body->code == LO_JS_WRITE);
    if (!scriptEnd) {
      lo_freePayload(body);
      return;
    }
  }
  // The handlers read DOM nodes and attributes (hit tests, events, form records, pictures) while the
  // loader may be parsing into the same document: they run under the document-tree lock. The stop and
  // the script task's end are left out: they wait for, or join, tasks that take it.
  const bool holds = !isUrgent(*body);
  if (holds) lo_holdTree();
  switch (body->source) {
    case MQ_PS: lo_pageMessage(body); break;
    case MQ_IOM: lo_iomMessage(body, mode); break;
    case LO_SOURCE_SCRIPT: lo_scriptMessage(body); break;
    case MQ_TIMER: lo_timerMessage(body); break;
    default: lo_freePayload(body); break;
  }
  if (holds) lo_releaseTree();
}

// ---- Start, stop, shutdown

void lo_start(ps_Body*) {
  lo_state.memos = nullptr;
  // The page loader hands every style text of a page to the style engine.
  if (!html_imports.parseStyleText) html_imports.parseStyleText = css_parseStyleText;
  HST_setStyleSheetRelease(css_releasePageSheets);
  lo_installFormHooks();
  lo_installFrameHooks();
  // Without a script task the page loader still gets its answer: pages show without scripts.
  if (!gScript.sendStart || lo_state.jsThread <= 0 || gScript.sendStart() != 0)
    lo_queueMessage(MQ_PS, 0, PS_EV_LAYOUT_READY);
  // The last 0 is LO_TIMER_ANIMATION, by which lo_timerMessage picks lo_animStep.
  lo_state.animTimer = lo_timerAdd(OS_TIMER_PERIODIC, kAnimationPeriodMs, 0, 0);
  lo_builtinPictures();
}

// Stopping has two halves. Normally this only passes the stop to the script task and returns, and
// the thread ends later, when that task's end arrives. When the script task cannot be told, the
// end is made up here and lo_shutdown is called, which does not return.
void lo_stop(ps_Body* body) {
  {
    // the script task reads the view's sizes under the data lock until it stops
    lo_DataLock lock;
    if (lo_state.setup) E_free(nullptr, lo_state.setup);
    lo_state.setup = nullptr;
  }
  lo_state.flags |= LO_F_STOPPING;
  // The script thread may be waiting for writeLock; it must get past that to read its stop
  // message.
  lo_releaseWriteLock();
  OS_mq_msg* stop = lo_state.jsStopMsg;
  // The field is cleared because sendStop frees the message when it succeeds; after a failure it
  // is freed below. Either way lo_shutdown must not free it again.
  lo_state.jsStopMsg = nullptr;
  if (stop) *stop = OS_mq_msg{0, MQ_LO, body->arg1, 0, LO_JS_STOP, 0, 0, 0, p32<void>()};
  if (stop && gScript.sendStop && lo_state.jsThread > 0 && gScript.sendStop(stop) == 0) return;
  if (stop) E_free(nullptr, stop);
  // No script task to answer: the task ends as if it had.
  ps_Body ended{LO_SOURCE_SCRIPT, body->arg1, 1, LO_JS_ENDED, 0, 0, 0, p32<void>()};
  lo_shutdown(&ended);
}

void lo_shutdown(ps_Body* body) {
  void* exitValue = nullptr;
  // The script task may still take the document tree on its way out; this thread ends without it.
  lo_dropTree();
  // Joined before anything is freed, because the script bindings read boxes and records and use
  // the locks deleted further down. The script thread's exit value becomes this thread's own.
  if (lo_state.jsThread > 0) OS_thread_join(lo_state.jsThread, &exitValue);
  lo_state.jsThread = 0;
  // The bracket has to close before lo_task is cleared: lo_endChange finds dataLock through it.
  lo_beginChange();
  lo_dropRequests(&lo_state.requests, 0);
  lo_freeDeferred();
  lo_freeAllBoxes();
  find_reset();
  lo_animTerm();
  lo_freeBuiltinPictures();
  lo_endChange();
  freeNavigator();
  if (lo_state.mqJs >= 0) OS_mq_close(lo_state.mqJs);
  OS_mq_unlink("/tmp/mq_js");
  if (OS_mq_msg* report = lo_state.allocReport) {
    if (report->payload) E_free(nullptr, report->payload.get());
    E_free(nullptr, report);
    lo_state.allocReport = nullptr;
  }
  if (lo_state.jsStopMsg) E_free(nullptr, lo_state.jsStopMsg);
  lo_state.jsStopMsg = nullptr;
  if (lo_state.setup) E_free(nullptr, lo_state.setup);
  lo_state.setup = nullptr;
  lo_timerTerm();
  lo_memoTerm();
  lo_selectRegisterFree();
  lo_visitedClear();
  if (lo_TaskRecord* task = lo_task) {
    // Cleared before the mutexes are deleted, so a lock helper called afterwards finds nothing to
    // take.
    lo_task = nullptr;
    if (task->dataLock) OS_mutex_delete(task->dataLock);
    if (task->writeLock) OS_mutex_delete(task->writeLock);
    E_free(nullptr, task);
  }
  // Tells the page loader that the task is gone. It is sent after the boxes, records and locks are
  // freed but before mqPs is closed, and carries the arg1 of the message that led here.
  if (OS_mq_msg* final = lo_state.finalMsg) {
    *final = OS_mq_msg{0, MQ_LO, body->arg1, 0, PS_EV_LAYOUT_EXIT, 0, 0, 0, p32<void>()};
    if (lo_state.mqPs >= 0) OS_mq_send(lo_state.mqPs, final, OS_MQ_MSG_SIZE, 0);
    E_free(nullptr, final);
    lo_state.finalMsg = nullptr;
  }
  if (lo_state.mqLoReserve >= 0) OS_mq_close(lo_state.mqLoReserve);
  OS_mq_unlink("/tmp/mq_lo_reserve");
  // Only closed, not unlinked: unlike the script and reserve queues, this task did not create
  // them.
  for (OS_mqd_t q : {lo_state.mqPs, lo_state.mqIom, lo_state.mqLo, lo_state.mqUi})
    if (q >= 0) OS_mq_close(q);
  E_setAllocErrorHook(nullptr, nullptr);
  OS_thread_exit(exitValue);
}

// Runs inside the failed allocation and never returns to it. It gives up the locks, reports to the
// user interface, waits for the page loader's stop unless one is already under way, then waits for
// the script task's end and shuts down.
void lo_allocErrorHook() {
  // A failing allocation may come inside a critical section of this thread or not: only what this
  // thread holds is released, so another thread's section stays closed. writeLock has no owner.
  wgt_endUpdate();
  lo_releaseWriteLock();
  if (ps_mutex) OS_mutex_unlockOwned(ps_mutex);
  if (js_mutex) OS_mutex_unlockOwned(js_mutex);
  if (lo_task && lo_task->dataLock) OS_mutex_unlockOwned(lo_task->dataLock);
  if (ps_treeMutex) OS_mutex_unlockOwned(ps_treeMutex);
  // The tree lock was released directly above, past lo_releaseTree. Without this reset,
  // lo_dropTree in lo_shutdown would unlock it a second time.
  lo_state.treeDepth = 0;
  lo_state.heldTree = nullptr;
  if (OS_mq_msg* report = lo_state.allocReport) {
    static const char kText[] = "AllocationError(Layout)";
    // Cleared first, so the report goes out at most once and lo_shutdown does not free it again.
    lo_state.allocReport = nullptr;
    report->source = MQ_LO;
    report->code = LO_UI_ALLOC_ERROR;
    if (auto* words = static_cast<int32_t*>(report->payload.get())) {
      words[0] = -1;
      // The receiver gets the address as a 32-bit word; the text is static, so it stays valid
      // after this thread has ended.
      words[1] = int32_t(p32<const char>(kText).raw());
    }
    if (lo_state.mqUi < 0 || OS_mq_send(lo_state.mqUi, report, OS_MQ_MSG_SIZE, 0) != 0) {
      // Only a failed send leaves the payload here. The message record itself is freed in both
      // cases, since the queue holds a copy.
      if (report->payload) E_free(nullptr, report->payload.get());
    }
    E_free(nullptr, report);
  }
  if (!(lo_state.flags & LO_F_STOPPING)) {
    // lo_stop returns only when the script task accepted the stop, and then its end is awaited
    // below.
    ps_Body stop = discardUntil(MQ_PS, LO_PS_STOP);
    lo_stop(&stop);
  }
  ps_Body ended = discardUntil(LO_SOURCE_SCRIPT, LO_JS_ENDED);
  lo_shutdown(&ended);
}

// ---- Requests

lo_Request* lo_newRequest(int destination, int arg1, int code) {
  // The request comes zeroed and unlinked; box, sessionKey and url are for the caller to fill in
  // before queueing.
  auto* r = static_cast<lo_Request*>(E_calloc(nullptr, sizeof(lo_Request)));
  if (!r) return nullptr;
  r->destination = destination;
  r->body.source = MQ_LO;
  r->body.arg1 = arg1;
  r->body.code = code;
  return r;
}

void lo_queueRequest(lo_RequestList* list, lo_Request* entry) {
  entry->next = nullptr;
  // Points at the previous entry's next field, or at the list head for the first entry, so
  // unlinking needs no search.
  entry->backlink = list->tail ? &list->tail->next : &list->head;
  *entry->backlink = entry;
  list->tail = entry;
  list->count++;
}

void lo_unlinkRequest(lo_RequestList* list, lo_Request* entry) {
  *entry->backlink = entry->next;
  if (entry->next) {
    entry->next->backlink = entry->backlink;
  } else {
    // The removed entry was the last, so the tail moves back. Its backlink is the address of the
    // previous entry's next field, and subtracting that field's offset gives the entry itself. If
    // the backlink is the list head, the list is now empty.
    list->tail =
        entry->backlink == &list->head
            ? nullptr
            : reinterpret_cast<lo_Request*>(reinterpret_cast<char*>(entry->backlink) - offsetof(lo_Request, next));
  }
  entry->next = nullptr;
  entry->backlink = nullptr;
  list->count--;
}

// The destination is checked because arg1 is a request id only for the I/O manager; in other
// messages the same number means something else.
lo_Request* lo_findRequest(lo_RequestList* list, int requestId) {
  for (lo_Request* r = list->head; r; r = r->next)
    if (r->destination == LO_TO_IOM && r->body.arg1 == requestId) return r;
  return nullptr;
}

// Counts every entry of the session still in the list, whatever its destination and whether or not
// it was sent or answered.
int lo_countRequests(const lo_RequestList* list, int session) {
  int n = 0;
  for (const lo_Request* r = list->head; r; r = r->next)
    if (r->sessionKey == session) n++;
  return n;
}

// Only requests with a box hold a page back; messages to the loader or the script task do not
// count.
int lo_pagePending(const lo_RequestList* list, int session) {
  for (const lo_Request* r = list->head; r; r = r->next)
    if (r->box && !r->answered && r->sessionKey == session) return 1;
  return 0;
}

namespace {

// Frees what an unsent request holds: its payload and, for a text to run, the text it points to (the
// script task frees that text once it has run it).
void freeUnsent(const lo_Request* r) {
  // The payload of a text to run is two words, the second being the 32-bit address of its UTF-16
  // text. The length check makes sure both words are there, and the text goes first because its
  // address is read from the payload.
  if (r->destination == LO_TO_SCRIPT && r->body.code == LO_JS_EVAL && r->body.payload && r->body.length >= 8) {
    int32_t words[2];
    memcpy(words, r->body.payload.get(), sizeof words);
    if (uint16_t* text = p32<uint16_t>::fromRaw(uint32_t(words[1])).get()) E_free(nullptr, text);
  }
  lo_freePayload(&r->body);
}

}  // namespace

// The entry must be unlinked already. Once sent, the payload is no longer the request's, but the
// url is its own in every case.
void lo_freeRequest(lo_Request* r) {
  if (!r->sent) freeUnsent(r);
  if (r->url) E_free(nullptr, r->url);
  E_free(nullptr, r);
}

void lo_dropRequests(lo_RequestList* list, int session) {
  for (lo_Request* r = list->head; r;) {
    lo_Request* next = r->next;
    // Messages from lo_queueMessage keep sessionKey 0, so only a drop of everything reaches them.
    if (session == 0 || r->sessionKey == session) {
      lo_unlinkRequest(list, r);
      lo_freeRequest(r);
    }
    r = next;
  }
}

// Only queues: the message leaves with the next lo_flushRequests.
bool lo_queueMessage(int destination, int arg1, int code, int arg3, int arg4, int length, void* payload) {
  // The payload is the message's from here: freed when no request can carry it, also when the request's
  // allocation finds no memory and the out-of-memory path ends the task.
  E_Held held(payload);
  lo_Request* r = lo_newRequest(destination, arg1, code);
  if (!r) return false;
  r->body.arg3 = arg3;
  r->body.arg4 = arg4;
  r->body.length = length;
  r->body.payload = p32<void>(held.release());
  lo_queueRequest(&lo_state.requests, r);
  return true;
}

namespace {

void sendRequests(lo_RequestList* list) {
  for (lo_Request* r = list->head; r;) {
    lo_Request* next = r->next;
    // Requests to the I/O manager stay in the list after sending, so that lo_findRequest can match
    // the answer by id; they are passed over here on later flushes.
    if (r->sent) {
      r = next;
      continue;
    }
    switch (r->destination) {
      case LO_TO_LOADER:
      case LO_TO_SCRIPT: {
        const OS_mqd_t q = r->destination == LO_TO_LOADER ? lo_state.mqPs : lo_state.mqJs;
        if (!lo_send(q, &r->body)) freeUnsent(r);
        lo_unlinkRequest(list, r);
        // lo_freeRequest would not do here: sent is still 0, so it would free a payload that now
        // belongs to the receiver or is already gone.
        if (r->url) E_free(nullptr, r->url);
        E_free(nullptr, r);
        break;
      }
      case LO_TO_IOM:
        // The first word of the payload tells how many entries of the session are listed at this
        // moment. With three pictures queued and nothing else for the session, each of the three
        // carries 3, since sent ones stay listed.
        if (r->body.payload) *static_cast<int32_t*>(r->body.payload.get()) = lo_countRequests(list, r->sessionKey);
        if (!lo_send(lo_state.mqIom, &r->body)) lo_freePayload(&r->body);
        // The payload is the receiver's after a send and freed above after a failure, so the
        // request lets go of it in both cases.
        r->body.payload = p32<void>();
        r->sent = 1;
        break;
      default: return;
    }
    r = next;
  }
}

}  // namespace

void lo_flushRequests() {
  sendRequests(&lo_state.requests);
  // Counted anew from the list each time, so there is no running total to keep in step when
  // requests are answered or dropped. Other threads see only the stored number, never the list.
  int awaited = 0;
  for (const lo_Request* r = lo_state.requests.head; r; r = r->next)
    awaited += r->destination == LO_TO_IOM && !r->answered;
  gPicturesAwaited.store(awaited, std::memory_order_release);
}

int lo_picturesAwaited() { return gPicturesAwaited.load(std::memory_order_acquire); }

// ---- Timers

int lo_timerAdd(int kind, int periodMs, int word1, int word2) {
  // Each expiry arrives as a message on this task's own queue, so timer work runs in the main loop
  // like any other.
  const int id = OS_timer_create(lo_state.mqLo, kind, periodMs, word1, word2);
  if (id < 0) return -1;
  auto* node = static_cast<lo_TimerNode*>(E_calloc(nullptr, sizeof(lo_TimerNode)));
  if (!node) {
    OS_timer_delete(id);
    return -1;
  }
  node->id = id;
  node->kind = word2;
  node->next = lo_state.timers;
  lo_state.timers = node;
  // Started only once the node is listed, so a running timer can be found by lo_timerRemove.
  OS_timer_start(id);
  return id;
}

// An id that is not listed is ignored.
void lo_timerRemove(int id) {
  for (lo_TimerNode** link = &lo_state.timers; *link; link = &(*link)->next) {
    if ((*link)->id != id) continue;
    lo_TimerNode* node = *link;
    *link = node->next;
    OS_timer_delete(id);
    E_free(nullptr, node);
    return;
  }
}

void lo_timerTerm() {
  while (lo_state.timers) lo_timerRemove(lo_state.timers->id);
  lo_state.animTimer = 0;
}

void lo_timerMessage(ps_Body* body) {
  switch (body->arg2) {
    case LO_TIMER_ANIMATION: lo_animStep(); break;
    case LO_TIMER_REMOVE: lo_timerRemove(body->arg3); break;
    case LO_TIMER_REFRESH: lo_metaRefresh(body); break;
    default: break;
  }
  // Freed after the switch, since a handler may still read it through the body.
  lo_freePayload(body);
}

// ---- Visited list

int lo_visitedAdd(char* url) {
  // The list owns the url only when 1 is returned. On 0, be it null, already present or out of
  // memory, it stays with the caller.
  if (!url || lo_visitedHas(url)) return 0;
  // New entries go in at the head, so the tail is the oldest: the 257th distinct URL pushes out
  // the first. Finding a URL again does not move it forward.
  if (lo_state.visitedCount >= LO_VISITED_MAX && lo_state.visitedTail) {
    lo_VisitedNode* old = lo_state.visitedTail;
    lo_state.visitedTail = old->prev;
    if (old->prev)
      old->prev->next = nullptr;
    else
      lo_state.visitedHead = nullptr;
    E_free(nullptr, old->url);
    E_free(nullptr, old);
    lo_state.visitedCount--;
  }
  auto* node = static_cast<lo_VisitedNode*>(E_calloc(nullptr, sizeof(lo_VisitedNode)));
  if (!node) return 0;
  node->url = url;
  node->next = lo_state.visitedHead;
  if (node->next)
    node->next->prev = node;
  else
    lo_state.visitedTail = node;
  lo_state.visitedHead = node;
  lo_state.visitedCount++;
  return 1;
}

// An exact, case-sensitive comparison along the whole list; the url must not be null.
int lo_visitedHas(const char* url) {
  for (lo_VisitedNode* n = lo_state.visitedHead; n; n = n->next)
    if (strcmp(n->url, url) == 0) return 1;
  return 0;
}

void lo_visitedClear() {
  while (lo_VisitedNode* n = lo_state.visitedHead) {
    lo_state.visitedHead = n->next;
    E_free(nullptr, n->url);
    E_free(nullptr, n);
  }
  lo_state.visitedTail = nullptr;
  lo_state.visitedCount = 0;
}

// ---- Session memos

lo_SessionMemo* lo_memoFind(int session) {
  for (lo_SessionMemo* m = lo_state.memos; m; m = m->next)
    if (m->session == session) return m;
  return nullptr;
}

lo_SessionMemo* lo_memoAdd(int session) {
  // Returns the existing memo if there is one, so a session never has two.
  if (lo_SessionMemo* m = lo_memoFind(session)) return m;
  auto* m = static_cast<lo_SessionMemo*>(E_calloc(nullptr, sizeof(lo_SessionMemo)));
  if (!m) return nullptr;
  m->session = session;
  // Zero is a possible index, so the cleared memory cannot stand for none saved.
  m->focusIndex = -1;
  lo_SessionMemo** link = &lo_state.memos;
  while (*link) link = &(*link)->next;
  *link = m;
  return m;
}

void lo_memoRemove(int session) {
  for (lo_SessionMemo** link = &lo_state.memos; *link; link = &(*link)->next) {
    if ((*link)->session != session) continue;
    // Called while the memo is still listed, since only the session number is passed on.
    lo_clearSavedValues(session);
    lo_SessionMemo* m = *link;
    *link = m->next;
    E_free(nullptr, m);
    return;
  }
}

void lo_memoPurge(int keep) {
  // The memos of sessions the history no longer holds go (the history's released list belongs to the
  // page loader's thread).
  for (lo_SessionMemo* m = lo_state.memos; m;) {
    // Read first, because lo_memoRemove frees the memo. The session in keep is spared even when
    // the history does not have it.
    lo_SessionMemo* next = m->next;
    if (m->session != keep && !HST_getNodeBySessionID(m->session)) lo_memoRemove(m->session);
    m = next;
  }
}

void lo_memoTerm() {
  while (lo_state.memos) lo_memoRemove(lo_state.memos->session);
}

// ---- Setup

void lo_setupRefresh() {
  lo_Setup* s = lo_state.setup;
  // There is no record when its allocation failed or once lo_stop has freed it.
  if (!s) return;
  int size = LO_FONT_SETTING_NORMAL, images = 1;
  if (core_config) {
    config_getInt(core_config, FONT_SIZE, &size);
    config_getBool(core_config, VIEW_IMAGE, &images);
  }
  // Each face has seven sizes, so the index is held to 0..6: a setting of 9 becomes 6, and a
  // larger one would run into the next face's fonts.
  s->fontSizeIndex = size < 0 ? 0 : size > 6 ? 6 : size;
  s->viewWidth = 480;
  s->viewHeight = 272;
  s->imagesOff = images ? 0 : 1;
  lo_setControlAccess();
  static_assert(CORE_FONT_COUNT == CSS_FONT_COUNT, "the core makes the fonts the styles index");
  // The 28 fonts the core made at its start (face x 7 + size), and the em width of the default font.
  if (core_record) {
    // Only the pointers are copied; freeing the setup record leaves the fonts with the core.
    for (int i = 0; i < CORE_FONT_COUNT; ++i) s->fonts[i] = core_record->fonts[i];
    const fnt_Obj* plain = fnt_getDefault() ? fnt_getDefault() : core_record->fonts[CSS_FONT_SIZE_NORMAL];
    int w = 0, h = 0;
    if (plain) fnt_getTextExtent(plain, "m", 1, &w, &h);
    // Stays 0 when there is no font to measure with.
    s->emWidth = w;
    s->topWidget = core_record->root;
  }
}
