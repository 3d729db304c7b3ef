// The core: start and stop, the host's requests to the page-loading task, history readers and the
// message task.
#include "browser/host/api/Core.h"

#include <cstring>

#include "browser/host/api/CoreBridge.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/view/View.h"

// Runs the host side of the browser around one record, which goes from set-up through running to
// stopping. core_init builds the pool, files and configuration; core_start adds the widget system,
// fonts, history, two queues and two tasks; core_term takes down what exists. Host calls pack
// their arguments into one block and post it with core_sendRequest, which owns the block from then
// on. In the other direction core_messageTask copies messages into records and posts them to the
// root widget. core_setLoaderImport has to come before core_start, and core_join before anything
// the tasks use is released.
core_Record* core_record = nullptr;
// Points at the record's font array from core_init on, so its entries are null until core_start
// creates the fonts.
fnt_Obj** core_view = nullptr;

namespace {

// A copy, so the caller's struct may go away. Without pageLoader core_start fails; without
// attachCookieBlock core_setCookieBlock does nothing and reports success.
core_LoaderImport gImport{};

constexpr int kFontStyles[] = {0, 2, 16, 18};
// With the 4 styles these 7 sizes fill the 28 slots of CORE_FONT_COUNT, style by style: style 16
// (index 2) at size 12 (index 3) is slot 2 * 7 + 3 = 17. The filling loop has no bound of its own,
// so a new size or style needs a larger count.
constexpr int kFontSizes[] = {7, 8, 10, 12, 14, 17, 20};

// Holds in CORE_SET_UP as well as CORE_RUNNING; a missing record or a begun stop makes it false.
bool usable() { return core_record && core_record->state != CORE_STOPPING; }

OS_mqd_t makeQueue(const char* name) {
  // Opening with OS_O_CREAT alone would take over an existing queue of this name together with the
  // messages still in it, so the name is removed first.
  OS_mq_unlink(name);
  return OS_mq_open(name, OS_O_CREAT | OS_O_RDWR, 0700, &OS_MQ_HOST_ATTR);
}

// The descriptor becomes -1, so a second call closes nothing and just unlinks the name again.
void removeQueue(OS_mqd_t* queue, const char* name) {
  if (*queue >= 0) OS_mq_close(*queue);
  *queue = -1;
  OS_mq_unlink(name);
}

// Clearing each slot lets this run on a partly filled array and run again later without destroying
// a font twice.
void releaseFonts() {
  for (fnt_Obj*& font : core_record->fonts) {
    if (font) fnt_destroy(font);
    font = nullptr;
  }
}

// Everything core_start made, in reverse.
void undoStart(bool historyMade, bool timersMade) {
  // Each queue is tested by itself, since one may have opened while the other failed.
  if (core_record->messageQueue >= 0) removeQueue(&core_record->messageQueue, "/tmp/mq_ui");
  if (core_record->pageQueue >= 0) removeQueue(&core_record->pageQueue, "/tmp/mq_ps");
  config_attachCore(&core_record->config, -1);
  releaseFonts();
  wgt_systemTerm();
  // After a failed start the root stays with the caller; left in the record, it would be destroyed
  // by core_term.
  core_record->root = nullptr;
  if (historyMade) HST_term();
  if (timersMade) OS_timer_term();
}

// What the stop request and the tasks' stop sequence (a few queued messages at a time) may need.
constexpr size_t kStopRoomBytes = 2048;

void releaseStopRoom() {
  if (core_record->stopRoom) E_hostFree(core_record->stopRoom);
  core_record->stopRoom = nullptr;
}

// Callers rely on the zeros: fields they do not set read as 0, and core_startDownload gets its
// closing NUL from them.
void* hostCalloc(size_t size) {
  void* p = E_hostMalloc(size);
  if (p) memset(p, 0, size);
  return p;
}

// An open request for the URL and second text.
core_OpenRequest* openRequest(int kind, int flag, const char* url, const char* second, int* length) {
  const size_t urlLength = url ? strlen(url) : 0;
  const size_t secondLength = url && second ? strlen(second) : 0;
  // Both NULs are counted whenever there is a URL: 9 characters and no second text take 9 + 1 + 0
  // + 1 = 11 bytes after the record, the last one staying zero.
  const size_t size = sizeof(core_OpenRequest) + (url ? urlLength + 1 + secondLength + 1 : 0);
  auto* r = static_cast<core_OpenRequest*>(hostCalloc(size));
  if (!r) return nullptr;
  r->kind = uint16_t(kind);
  r->flag = uint16_t(flag);
  if (url) {
    char* at = reinterpret_cast<char*>(r + 1);
    r->urlLength = int32_t(urlLength);
    // The pointers lead into the same block, so freeing the request frees its texts, and the block
    // must not be copied elsewhere without adjusting them.
    r->url = at;
    memcpy(at, url, urlLength + 1);
    at += urlLength + 1;
    if (second) {
      r->secondLength = int32_t(secondLength);
      r->second = at;
      memcpy(at, second, secondLength + 1);
    }
  }
  *length = int(size);
  return r;
}

// Looks for a history node at the offset first and then for a jump from the head page; either one
// is enough for a move.
bool entryAt(int offset) {
  if (HST_getHistoryNode(offset)) return true;
  HST_Node* page = HST_getHeadHistoryNode();
  return page && HST_getJump(page, offset);
}

}  // namespace

void core_setLoaderImport(const core_LoaderImport* import) { gImport = import ? *import : core_LoaderImport{}; }

// A second call without core_term in between fails. Negative results of the pool and file set-up
// are passed on unchanged, and each failure undoes the earlier steps in reverse.
int core_init(void* heap, int heapSize) {
  if (core_record) return CORE_ERROR;
  const int pool = E_init(0, heap, heapSize > 0 ? size_t(heapSize) : 0);
  if (pool < 0) return pool;
  const int files = file_init();
  if (files < 0) {
    E_term(E_getPool(nullptr));
    return files;
  }
  auto* record = static_cast<core_Record*>(E_calloc(nullptr, sizeof(core_Record)));
  if (!record) {
    file_term();
    E_term(E_getPool(nullptr));
    return CORE_ERROR;
  }
  // The record starts zeroed, but the bridge forwards moves only while this is 1.
  record->pointerInput = 1;
  // Zero would count as an open queue in the tests for >= 0.
  record->messageQueue = record->pageQueue = -1;
  if (config_setDefaults(&record->config) != 0) {
    config_free(&record->config);
    E_free(nullptr, record);
    file_term();
    E_term(E_getPool(nullptr));
    return CORE_ERROR;
  }
  // Published last, so a non-null core_record has its defaults in place. Its state is CORE_SET_UP
  // from the zeroed memory.
  core_record = record;
  core_view = record->fonts;
  config_attachCore(&record->config, -1);
  core_resetBridge();
  return CORE_OK;
}

int core_setCookieBlock(void* block, int size, int keep) {
  if (!gImport.attachCookieBlock) return CORE_OK;
  // The import takes the keep flag first, unlike this function.
  return gImport.attachCookieBlock(keep, block, size);
}

// Works once per core_init. A failed start leaves the state at CORE_SET_UP, so it can be tried
// again; after a stop it takes core_term and core_init first.
int core_start(wgt_Node* root, core_EventHandler handler) {
  if (!core_record || core_record->state != CORE_SET_UP || !gImport.pageLoader) return CORE_ERROR;
  if (OS_timer_init() != 0) return CORE_ERROR;
  core_record->root = root;
  if (wgt_systemInit(root, core_sysCallback) != 0) {
    undoStart(false, true);
    return CORE_ERROR;
  }
  int n = 0;
  for (int style : kFontStyles) {
    for (int size : kFontSizes) {
      core_record->fonts[n] = fnt_create("fixed", size, style);
      // The index moves on inside the test. On failure releaseFonts walks the whole array and
      // skips the slots not yet filled.
      if (!core_record->fonts[n++]) {
        undoStart(false, true);
        return CORE_ERROR;
      }
    }
  }
  int w = 0, h = 0;
  wgt_getSize(root, &w, &h);
  // Set before the page-loading task exists, so it finds the size from its first moment; later
  // changes come through the bridge's resize handler.
  core_record->config.viewWidth = w;
  core_record->config.viewHeight = h;
  core_record->handler = handler;
  if (HST_create() != 0) {
    undoStart(false, true);
    return CORE_ERROR;
  }
  // Both queues must exist before the tasks start, because core_messageTask opens "/tmp/mq_ui" by
  // name and ends at once if it cannot.
  core_record->messageQueue = makeQueue("/tmp/mq_ui");
  core_record->pageQueue = makeQueue("/tmp/mq_ps");
  if (core_record->messageQueue < 0 || core_record->pageQueue < 0) {
    undoStart(true, true);
    return CORE_ERROR;
  }
  config_attachCore(&core_record->config, core_record->pageQueue);
  OS_thread_registerEntry("pspBrowser-Message", core_messageTask);
  OS_thread_registerEntry("pspBrowser-Parser", gImport.pageLoader);
  // The message task comes first: it is then there to read what the page-loading task posts, and
  // it can be ended by a message if the second thread fails.
  if (OS_thread_create(&core_record->messageThread, nullptr, core_messageTask, core_record) != 0) {
    core_record->messageThread = 0;
    undoStart(true, true);
    return CORE_ERROR;
  }
  if (OS_thread_create(&core_record->pageThread, nullptr, gImport.pageLoader, nullptr) != 0) {
    // The message task waits for its last message: give it one and let it end.
    core_record->pageThread = 0;
    OS_mq_msg last{0, MQ_PS, 0, 0, CORE_UI_ENDED, 0, 0, 0, p32<void>()};
    OS_mq_send(core_record->messageQueue, &last, OS_MQ_MSG_SIZE, 0);
    // The task still uses the queue and the root, so it has to be gone before undoStart releases
    // them.
    OS_thread_join(core_record->messageThread, nullptr);
    core_record->messageThread = 0;
    undoStart(true, true);
    return CORE_ERROR;
  }
  // Goes through core_send, not core_sendRequest, which would free the payload on failure: here
  // the payload is the core's own record.
  OS_mq_msg start{0, MQ_UI, 0, 0, CORE_REQ_START, 0, 0, 0, p32<void>(core_record)};
  core_send(core_record->pageQueue, &start);
  // A null result does not fail the start; releaseStopRoom accepts it, and the stop then has no
  // reserve.
  if (!core_record->stopRoom) core_record->stopRoom = E_hostMalloc(kStopRoomBytes);
  core_record->state = CORE_RUNNING;
  return CORE_OK;
}

// Only asks for the end and does not wait for it. Outside CORE_RUNNING it changes nothing, so a
// repeated stop sends no second request.
int core_stop() {
  if (!core_record) return CORE_ERROR;
  if (core_record->state == CORE_RUNNING) {
    releaseStopRoom();
    core_sendRequest(CORE_REQ_TERMINATE, 0, 0, 0, 0, nullptr);
    core_record->state = CORE_STOPPING;
    config_setCoreStopping(true);
  }
  return CORE_OK;
}

// Waits only once a stop has begun; while the core runs it returns CORE_OK at once. The handles
// are cleared so that a second call does not join ended threads.
int core_join() {
  if (!core_record) return CORE_ERROR;
  if (core_record->state == CORE_STOPPING) {
    if (core_record->pageThread) OS_thread_join(core_record->pageThread, nullptr);
    if (core_record->messageThread) OS_thread_join(core_record->messageThread, nullptr);
    core_record->pageThread = core_record->messageThread = 0;
  }
  return CORE_OK;
}

int core_term() {
  if (!core_record) return CORE_ERROR;
  if (core_record->state == CORE_RUNNING) core_stop();
  // In CORE_SET_UP there is nothing of core_start to release: it never ran or has undone itself.
  if (core_record->state == CORE_STOPPING) {
    // Both tasks must have ended before the fonts, queues and history go.
    core_join();
    releaseFonts();
    wgt_systemTerm();
    removeQueue(&core_record->messageQueue, "/tmp/mq_ui");
    removeQueue(&core_record->pageQueue, "/tmp/mq_ps");
    HST_term();
    OS_timer_term();
  }
  releaseStopRoom();
  // The root widget lives in the pool: it goes before the pool does.
  if (core_record->root) wgt_destroy(core_record->root);
  config_attachCore(nullptr, -1);
  core_view = nullptr;
  // The configuration is part of the record and has to be emptied before the record is freed, and
  // both before the pool ends.
  config_free(&core_record->config);
  E_free(nullptr, core_record);
  core_record = nullptr;
  file_term();
  E_term(E_getPool(nullptr));
  return CORE_OK;
}

// Answers with a core_Result: 0 means usable, -1 not.
int core_isUsable() { return usable() ? CORE_OK : CORE_ERROR; }

// Does not touch the payload: when this fails, the block still belongs to the caller.
int core_send(OS_mqd_t queue, const OS_mq_msg* msg) {
  return OS_mq_send(queue, msg, OS_MQ_MSG_SIZE, 0) == 0 ? CORE_OK : CORE_ERROR;
}

// Takes over the payload whatever happens: it is freed here on failure and belongs to the receiver
// otherwise, so callers must not use it afterwards. The state is not tested, which lets the
// terminate request and late dialog answers through.
int core_sendRequest(int code, int arg1, int arg3, int arg4, int length, void* payload) {
  if (!core_record) {
    if (payload) E_free(nullptr, payload);
    return CORE_ERROR;
  }
  OS_mq_msg msg{0, MQ_UI, arg1, 0, code, arg3, arg4, length, p32<void>(payload)};
  if (core_send(core_record->pageQueue, &msg) == CORE_OK) return CORE_OK;
  if (payload) E_free(nullptr, payload);
  return CORE_ERROR;
}

int core_open(const char* url, const char* second, int framesetPage, int mode) {
  if (!usable()) return CORE_ERROR;
  // Only a null URL means the home page; an empty one is refused below.
  if (!url) url = core_record->config.homePage;
  if (!url || !*url) return CORE_ERROR;
  int length = 0;
  core_OpenRequest* r = openRequest(framesetPage ? CORE_OPEN_FRAMESET : CORE_OPEN_PAGE,
                                    mode == 1 ? CORE_OPEN_NO_CHECK : CORE_OPEN_CHECK, url, second, &length);
  if (!r) return CORE_ERROR;
  return core_sendRequest(CORE_REQ_OPEN, 0, 0, 0, length, r);
}

int core_post(const char* url, const char* body, int length) {
  if (!usable() || !url || !*url || length < 0 || (length > 0 && !body)) return CORE_ERROR;
  const size_t urlLength = strlen(url);
  // Leaves out the literal's NUL, so the body follows the blank line directly: the header is 51
  // bytes, and a 10-byte body gives a data length of 61.
  const size_t header = sizeof(CORE_POST_HEADER) - 1;
  const size_t size = sizeof(core_PostRequest) + urlLength + 1 + header + size_t(length);
  auto* r = static_cast<core_PostRequest*>(hostCalloc(size));
  if (!r) return CORE_ERROR;
  char* at = reinterpret_cast<char*>(r + 1);
  r->url = at;
  memcpy(at, url, urlLength + 1);
  at += urlLength + 1;
  // Counts header and body only, while the length sent with the message covers the whole block.
  r->length = int32_t(header + size_t(length));
  r->data = at;
  memcpy(at, CORE_POST_HEADER, header);
  if (length) memcpy(at + header, body, size_t(length));
  return core_sendRequest(CORE_REQ_POST, 0, 0, 0, int(size), r);
}

int core_historyMove(int offset) {
  if (!usable()) return CORE_ERROR;
  // No move means the current page again, without the cache check.
  if (offset == 0) return core_reload(1);
  if (!entryAt(offset)) return CORE_ERROR;
  int length = 0;
  // The block carries no URL; the offset travels in the message's arg3 instead.
  core_OpenRequest* r = openRequest(CORE_OPEN_PAGE, CORE_OPEN_HISTORY_MOVE, nullptr, nullptr, &length);
  if (!r) return CORE_ERROR;
  return core_sendRequest(CORE_REQ_OPEN, 0, offset, 0, length, r);
}

int core_reload(int mode) {
  if (!usable()) return CORE_ERROR;
  char* url = HST_copyURIAt(0);
  if (!url) return CORE_ERROR;
  char* referer = HST_copyRefererAt(0);
  int length = 0;
  core_OpenRequest* r =
      openRequest(CORE_OPEN_RELOAD, mode == 1 ? CORE_OPEN_NO_CHECK : CORE_OPEN_CHECK, url, referer, &length);
  // openRequest has copied both texts into its block, or failed, so these copies are done with
  // either way.
  E_hostFree(url);
  if (referer) E_hostFree(referer);
  if (!r) return CORE_ERROR;
  return core_sendRequest(CORE_REQ_OPEN, 0, 0, 0, length, r);
}

int core_stopLoading() { return usable() ? core_sendRequest(CORE_REQ_STOP_LOADING, 0, 0, 0, 0, nullptr) : CORE_ERROR; }

int core_startDownload(const char* text, core_DownloadCallback callback) {
  if (!usable()) return CORE_ERROR;
  const size_t n = text ? strlen(text) : 0;
  const size_t size = sizeof(core_DownloadRequest) + n + 1;
  auto* r = static_cast<core_DownloadRequest*>(hostCalloc(size));
  if (!r) return CORE_ERROR;
  r->text = reinterpret_cast<char*>(r + 1);
  // The NUL comes from the zeroed block, which also turns a null text into an empty one.
  if (n) memcpy(r->text, text, n);
  r->callback = callback;
  return core_sendRequest(CORE_REQ_DOWNLOAD, 0, 0, 0, int(size), r);
}

int core_sendInputAnswer(const char* text) {
  if (!usable()) return CORE_ERROR;
  // Null and empty text stay distinct: null gives 0, an empty text gives 1 for its NUL.
  const int n = text ? int(strlen(text)) + 1 : 0;
  size_t size = sizeof(int32_t) + size_t(n);
  // The record has room for 4 text bytes, so 8 is its smallest size: "a" needs 4 + 2 = 6 and is
  // raised to 8, "hello" needs 4 + 6 = 10.
  if (size < 8) size = 8;
  auto* r = static_cast<core_InputAnswer*>(hostCalloc(size));
  if (!r) return CORE_ERROR;
  r->n = n;
  if (n) memcpy(r->text, text, size_t(n));
  return core_sendRequest(CORE_REQ_INPUT_ANSWER, 0, 0, 0, int(size), r);
}

int core_sendInput(const core_InputRecord* record) {
  if (!usable() || !record) return CORE_ERROR;
  OS_mq_msg msg{};
  if (record->kind >= CORE_INPUT_RECORD_PRESS && record->kind <= CORE_INPUT_RECORD_MOVE) {
    // Indexed by the record's kind, since the numberings part at the third entry: a move is 2 in
    // the record but 3 as pointer input, where 2 is a click.
    static constexpr int kPointerKinds[] = {CORE_PTR_PRESS, CORE_PTR_RELEASE, CORE_PTR_MOVE};
    if (core_buildPointerInput(&msg, kPointerKinds[record->kind], record->a, record->b, record->c, core_record->root) !=
        CORE_OK) {
      return CORE_ERROR;
    }
  } else if (record->kind == CORE_INPUT_RECORD_KEY && record->a >= 0 && record->a <= 15) {
    // Host key 0 becomes kind 8 and key 15 kind 23.
    if (core_buildKeyInput(&msg, CORE_KEY_FIRST_BUTTON + record->a, 0, 0, core_record->root) != CORE_OK) {
      return CORE_ERROR;
    }
  } else {
    // Unknown kinds and keys outside 0 to 15 are ignored, not reported as errors.
    return CORE_OK;
  }
  return core_sendRequest(CORE_REQ_INPUT, 0, 0, 0, msg.length, msg.payload.get());
}

int core_typeText(const char* text) {
  if (!usable() || !text) return CORE_ERROR;
  const size_t n = strlen(text);
  const size_t size = sizeof(core_TypeText) + n + 1;
  auto* r = static_cast<core_TypeText*>(hostCalloc(size));
  if (!r) return CORE_ERROR;
  // Shares CORE_REQ_INPUT with pointers and keys; this kind marks the block as text.
  r->kind = CORE_INPUT_TYPE_TEXT;
  r->text = reinterpret_cast<char*>(r + 1);
  memcpy(r->text, text, n + 1);
  return core_sendRequest(CORE_REQ_INPUT, 0, 0, 0, int(size), r);
}

int core_findText(const char* text, int first, int second) {
  if (!usable() || !text || !*text) return CORE_ERROR;
  const size_t n = strlen(text);
  const size_t size = sizeof(core_FindRequest) + n + 1;
  auto* r = static_cast<core_FindRequest*>(hostCalloc(size));
  if (!r) return CORE_ERROR;
  // Cut to 16 bits by the record, while first keeps its full width.
  r->second = uint16_t(second);
  r->first = first;
  r->length = int32_t(n);
  r->text = reinterpret_cast<char*>(r + 1);
  memcpy(r->text, text, n + 1);
  return core_sendRequest(CORE_REQ_FIND_TEXT, 0, 0, 0, int(size), r);
}

int core_sendLayoutCommand(void* pointer, int a, int b) {
  auto* r = static_cast<core_LayoutCommand*>(hostCalloc(sizeof(core_LayoutCommand)));
  if (!r) return CORE_ERROR;
  *r = core_LayoutCommand{pointer, a, b};
  return core_sendRequest(CORE_REQ_LAYOUT_COMMAND, 0, 0, 0, int(sizeof(core_LayoutCommand)), r);
}

// The pointer is the number 1, not the address of an object.
int core_sendLayoutCommandDefault() { return core_sendLayoutCommand(reinterpret_cast<void*>(1), 0, 0); }

int core_sendCode15(int value) {
  return usable() ? core_sendRequest(CORE_REQ_CODE15, 0, value, 0, 0, nullptr) : CORE_ERROR;
}

int core_clearCookies() {
  return usable() ? core_sendRequest(CORE_REQ_CLEAR_COOKIES, 0, 0, 0, 0, nullptr) : CORE_ERROR;
}

int core_setFontSize(int size) {
  if (!usable() || size < 1 || size > 5) return CORE_ERROR;
  // Stored before the request goes out, as the message itself carries no size; it stays stored
  // even if sending fails.
  core_record->config.fontSize = size;
  return core_sendRequest(CORE_REQ_RELAYOUT, 0, 0, 0, 0, nullptr);
}

int core_getFontSize() { return usable() ? core_record->config.fontSize : CORE_ERROR; }

// ---- History readers

int core_historyCount() { return HST_getHistoryCount(); }
int core_historyCurrent() { return HST_getBackCount(); }
// The index counts from the oldest entry, the history calls from the current one: with 3 entries
// behind the current page, index 1 is offset 1 - 3 = -2. The caller owns the copy.
char* core_getHistoryURL(int index) {
  const int current = HST_getBackCount();
  return current < 0 ? nullptr : HST_copyURIAt(index - current);
}
char* core_getHistoryTitle(int index) {
  const int current = HST_getBackCount();
  return current < 0 ? nullptr : HST_copyTitleAt(index - current);
}
int core_canGoBack() { return entryAt(-1) ? 1 : 0; }
int core_canGoForward() { return entryAt(1) ? 1 : 0; }

// ---- The message task

namespace {

// mq_ui code -> view event number.
constexpr struct {
  // The two numberings have no fixed distance (9 becomes 15, 17 becomes 25), so a code without a
  // row here is dropped by the message task.
  int uiCode;
  int viewEvent;
} kViewEvents[] = {
    {CORE_UI_RUNNING, CORE_EV_RUNNING},
    {CORE_UI_ENDED, CORE_EV_ENDED},
    {CORE_UI_OPENING, CORE_EV_OPENING},
    {CORE_UI_PROGRESS, CORE_EV_PROGRESS},
    {CORE_UI_DONE, CORE_EV_DONE},
    {CORE_UI_COMPLETE, CORE_EV_COMPLETE},
    {CORE_UI_PROC, CORE_EV_PROC},
    {CORE_UI_DOWNLOAD, CORE_EV_DOWNLOAD},
    {CORE_UI_NOTICE_11, CORE_EV_NOTICE_11},
    {CORE_UI_FIND_RESULT, CORE_EV_FIND_RESULT},
    {CORE_UI_DIALOG, CORE_EV_DIALOG},
    {CORE_UI_DOWNLOAD_DECISION, CORE_EV_DOWNLOAD_DECISION},
    {CORE_UI_NAVIGATION, CORE_EV_NAVIGATION},
    {CORE_UI_SUBMISSION, CORE_EV_SUBMISSION},
    {CORE_UI_REDIRECT, CORE_EV_REDIRECT},
    {CORE_UI_GEOMETRY, CORE_EV_GEOMETRY},
    {CORE_UI_INPUT_REQUEST, CORE_EV_INPUT_REQUEST},
    {CORE_UI_PROC_LIST, CORE_EV_PROC_LIST},
    {CORE_UI_TEXT_PAIR, CORE_EV_TEXT_PAIR},
    {CORE_UI_NOTIFY, CORE_EV_NOTIFY},
    {CORE_UI_FRAMESET, CORE_EV_FRAMESET},
    {CORE_UI_OUT_OF_MEMORY, CORE_EV_OUT_OF_MEMORY},
};

constexpr int kNoViewEvent = -1;  // a code the host side does not take

int viewEventOf(int code) {
  for (const auto& row : kViewEvents) {
    if (row.uiCode == code) return row.viewEvent;
  }
  return kNoViewEvent;
}

// A {int length, bytes} payload as a NUL-terminated text (NULL on no memory); the length is bounded by
// the payload's own size. The layout task's link payload {length, pointer word, the text with a NUL}
// (length + 9 bytes) has its text after the pointer word.
char* textOfCounted(const core_EventRecord* record) {
  const auto* bytes = static_cast<const uint8_t*>(record->payload.get());
  int32_t n = 0;
  if (bytes && record->length >= 4) memcpy(&n, bytes, 4);
  // The total size tells the two layouts apart: for "abc" a link payload has 3 + 9 = 12 bytes with
  // its text at 8, a plain one 4 + 3 = 7 with its text at 4.
  const int at = n >= 0 && n + 9 == record->length ? 8 : 4;
  // A count that does not fit is replaced by what the payload holds: 100 in a 20-byte payload
  // becomes 20 - 4 = 16.
  if (n < 0 || n > record->length - at) n = record->length >= at ? record->length - at : 0;
  char* text = static_cast<char*>(E_malloc(nullptr, size_t(n) + 1));
  if (!text) return nullptr;
  if (n) memcpy(text, bytes + at, size_t(n));
  text[n] = 0;
  return text;
}

}  // namespace

void* core_messageTask(void* arg) {
  core_Record* core = static_cast<core_Record*>(arg);
  const OS_mqd_t queue = OS_mq_open("/tmp/mq_ui", OS_O_RDWR, 0, nullptr);
  if (queue < 0) OS_thread_exit(nullptr);
  // Both blocks are set aside now, so that running out of memory can still be reported when
  // nothing more can be allocated.
  auto* spare = static_cast<core_EventRecord*>(E_malloc(nullptr, sizeof(core_EventRecord)));
  auto* error = static_cast<core_AllocError*>(E_malloc(nullptr, sizeof(core_AllocError)));
  if (!spare || !error) {
    if (spare) E_free(nullptr, spare);
    if (error) E_free(nullptr, error);
    OS_mq_close(queue);
    OS_thread_exit(nullptr);
  }
  bool reported = false;
  for (;;) {
    OS_mq_msg msg;
    if (OS_mq_receive(queue, &msg, OS_MQ_MSG_SIZE, nullptr) < 0) break;
    auto* record = static_cast<core_EventRecord*>(E_malloc(nullptr, sizeof(core_EventRecord)));
    if (!record) {
      // Without memory for a record only an out-of-memory message goes on, once, in the spare; any
      // other code ends the task.
      if (msg.code != CORE_UI_OUT_OF_MEMORY || !spare) break;
      record = spare;
      spare = nullptr;
    }
    // Skips the message's first word: the record is the remaining 32 of its 36 bytes, starting at
    // the source.
    memcpy(record, &msg.source, sizeof(core_EventRecord));
    if (msg.code == CORE_UI_ENDED) {
      if (record != spare) E_free(nullptr, record);
      // This is CORE_EV_ENDED, posted without a record; the bridge's handler for it accepts null.
      wgt_postEvent(core->root, 10, nullptr);
      break;
    }
    const int viewEvent = viewEventOf(msg.code);
    if (viewEvent == kNoViewEvent) {
      if (record->payload) E_free(nullptr, record->payload.get());
      E_free(nullptr, record);
      continue;
    }
    if (msg.code == CORE_UI_PROC) {
      char* text = textOfCounted(record);
      if (record->payload) E_free(nullptr, record->payload.get());
      if (!text) {
        E_free(nullptr, record);
        if (!reported && spare) {
          reported = true;
          *error = core_AllocError{-1, p32<const char>("AllocationError(API_MSG)")};
          *spare = core_EventRecord{OS_thread_self(), 0, 0, CORE_UI_OUT_OF_MEMORY, 0, 0, 0, p32<void>(error)};
          error = nullptr;
          core_EventRecord* report = spare;
          spare = nullptr;
          wgt_postEvent(core->root, CORE_EV_OUT_OF_MEMORY, report);
        }
        continue;
      }
      // The bridge hands this payload to the host as it is, so the counted bytes are replaced by a
      // text with a NUL, and the length counts that NUL.
      record->payload = p32<void>(text);
      record->length = int32_t(strlen(text)) + 1;
    }
    // On success the record and its payload belong to the bridge; on failure nobody else will free
    // them.
    if (wgt_postEvent(core->root, viewEvent, record) != CORE_OK) {
      if (record->payload) E_free(nullptr, record->payload.get());
      E_free(nullptr, record);
    }
  }
  // Blocks handed over earlier were set to null, so only unused ones are freed.
  if (spare) E_free(nullptr, spare);
  if (error) E_free(nullptr, error);
  OS_mq_close(queue);
  OS_thread_exit(nullptr);
}
