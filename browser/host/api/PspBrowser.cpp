// The host programming interface: start, stop and restart, the per-frame status word, commands and
// queries, dialogs, downloads, posts and "proc:" handlers.
#include "browser/host/api/PspBrowser.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "browser/host/api/Core.h"
#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/LstBuf.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/ColValue.h"
#include "platform/PlatformDialog.h"

namespace {

// Flag word bits.
constexpr uint32_t F_ALIVE = 0x1;
constexpr uint32_t F_CONNECTED = 0x2;
constexpr uint32_t F_LOADING = 0x4;
constexpr uint32_t F_READ_ERROR = 0x8;
constexpr uint32_t F_POINTER = 0x10;
constexpr uint32_t F_MODE_X = 0x20;
constexpr uint32_t F_MODE_Y = 0x40;
constexpr uint32_t F_MODE_REPEAT = 0x80;
constexpr uint32_t F_INPUT = 0x100;
// Raised by pspBrowserUpdate when view_update returns 1, and kept until the host answers
// PSPBROWSER_EXEC_UPDATE, which runs cmdPictureTaken.
constexpr uint32_t F_UPDATE = 0x200;
constexpr uint32_t F_ALERT = 0x400;
constexpr uint32_t F_CONFIRM = 0x800;
constexpr uint32_t F_PROMPT = 0x1000;
constexpr uint32_t F_PASSWORD = 0x2000;
constexpr uint32_t F_SSL_IN = 0x4000;
constexpr uint32_t F_SSL_OUT = 0x8000;
// The six dialog bits from F_ALERT to F_SSL_OUT: 0x400 + 0x800 + 0x1000 + 0x2000 + 0x4000 + 0x8000
// = 0xFC00. At most one of them is meant to be set, the one of the dialog at the head of
// gApi.dialogs; a dialog bit added later has to be added here too.
constexpr uint32_t F_DIALOGS = 0xFC00;
constexpr uint32_t F_OFFER = 0x10000;
// An offer the host has accepted: cmdAcceptDownload turns F_OFFER into this bit, and
// cmdStartDownload turns it into F_DOWNLOADING.
constexpr uint32_t F_READY = 0x20000;
constexpr uint32_t F_DOWNLOADING = 0x40000;
constexpr uint32_t F_CANCELLING = 0x80000;
constexpr uint32_t F_DOWNLOAD_END = 0x100000;
constexpr uint32_t F_DOWNLOAD_ERROR = 0x200000;
// The six download bits from F_OFFER to F_DOWNLOAD_ERROR. While one of them is set onOffer ignores
// further offers, so a stage that is left without clearing its bit blocks later downloads.
constexpr uint32_t F_DOWNLOAD_BITS = 0x3F0000;
constexpr uint32_t F_POST_REQUESTED = 0x400000;
constexpr uint32_t F_POSTING = 0x800000;
constexpr uint32_t F_POST_CANCEL = 0x1000000;
constexpr uint32_t F_POST_ERROR = 0x2000000;
// The four post bits from F_POST_REQUESTED to F_POST_ERROR. cmdPost refuses to start while one is
// set, so a failed post has to be acknowledged with PSPBROWSER_SUBMIT_ERROR before the next one.
constexpr uint32_t F_POST_BITS = 0x3C00000;
constexpr uint32_t F_FATAL = 0x4000000;
// Covers the gap between asking for a load and the core reporting it. The status counts it as busy
// just like F_LOADING, and loadingFlags or onLoadEnd takes it away.
constexpr uint32_t F_REQUESTED = 0x8000000;

// The interface's life (api_State::state).
enum api_StateCode : int {
  API_NOT_INITIALISED = 0,
  API_CORE_STARTING = 1,  // initialised; the core has not reported running yet
  API_CORE_RUNNING = 2,
  API_RESTART_STOPPING = 3,  // the core stops for a restart
  API_RESTART_PENDING = 4,   // the core has ended: the next frame rebuilds the browser
  API_STOP_REQUESTED = 5,    // a stop before the core was running: done when it reports running
};

// The results a read error's detail comes from.
constexpr int kStatusResultBase = 1400;  // HTTP status 400-416 as 1400-1416
constexpr int kTlsResultBase = 1600;     // TLS failures 1600-1604

constexpr const char* kDefaultHome = "file://host0:/www/index.html";
constexpr const char* kDefaultColor = "#FFFFFF";
constexpr const char* kUserAgent = "QDNV PSP BROWSER 0209";
constexpr int kFontSlots = 10;
constexpr int kOriginSlots = 8;
constexpr int kOriginLength = 512;  // a base URL, as long as the host's URL buffers

// A dialog waiting for the host's answer. The entries form a stack: onDialog pushes at the head,
// and the status, the queries and answerDialog look at the head alone.
struct DialogEntry {
  DialogEntry* next;
  // The flag of this dialog's kind, kept so that answerDialog can raise it again when the dialog
  // above it is answered.
  uint32_t bit;
  api_Dialog dialog;
  api_DialogAnswer answer;
};

// A registered handler. Either function or listFunction is set, depending on the list the node is
// in. The link must stay the first member, because the list code casts lst_Node pointers straight
// to HandlerNode.
struct HandlerNode {
  lst_Node link;
  char* name;
  pspBrowserProcFunc function;
  pspBrowserListProcFunc listFunction;
  void* user;
};

// A list entry that waits for the host thread. It owns its parsed URL, and the link must stay
// first for the same cast as in HandlerNode.
struct ProcEntryNode {
  lst_Node link;
  url_Info* url;
  int32_t words[4];
};

struct api_DownloadInfo {
  char* url;
  char* mimeType;
  int size;
};

// Both texts lie in the same block, directly behind this struct (see evTextPair), so one release
// of the pair frees them as well and they must not be released on their own.
struct TextPair {
  char* first;
  char* second;
};

struct api_State {
  // Moved by both threads. The compare-exchange calls in cmdStop and evEnded rely on it being
  // atomic: they decide who carries out a stop when a command and a core event meet.
  std::atomic<int> state{0};
  std::atomic<uint32_t> flags{0};
  // The word the last frame returned. pspBrowserUpdate reads its code to decide whether the view
  // gets input, and api_computeStatus reads it to decide whether a new picture may be reported.
  std::atomic<uint32_t> lastStatus{0};
  int readErrorDetail = 0;
  char* pendingURL = nullptr;
  char* lastPageURL = nullptr;
  // A member-by-member copy of the host's data, so its texts are still the host's own. They must
  // stay valid while the browser runs, since restart and evFrameset read them long after
  // pspBrowserInit has returned.
  pspBrowserInitData config{};
  int geometry[4] = {};
  int inputFirst = 0, inputSecond = 0;
  char* inputText = nullptr;
  TextPair* textPair = nullptr;
  pspBrowserTextHook textHook = nullptr;
  int textHookValue = 0;
  // A mark rather than a counter: several notifications between two frames lead to a single call
  // of notifyHook.
  std::atomic<int> notifyPending{0};
  pspBrowserNotifyHook notifyHook = nullptr;
  int notifyHookValue = 0;
  DialogEntry* dialogs = nullptr;
  // Holds one URL. A second "proc:" request that arrives before the next frame replaces the first,
  // which is then not run.
  url_Info* pendingProcURL = nullptr;
  lst_Node procHandlers{};
  lst_Node pendingProcList{};
  lst_Node listProcHandlers{};
  // Read by onOffer on the message thread without the mutex. That works because it is built before
  // core_start and freed after core_join or on a failed start, and does not change in between.
  char** downloadTypes = nullptr;
  // The received amount from the latest progress event, set back to 0 when a page opens.
  int transferValue = 0;
  api_DownloadInfo* offer = nullptr;
  OS_mutex_t mutex = nullptr;
  int fontCount = 0;
  // Pointers to the host's font records, not copies. restart hands them to pspBrowserAddFont
  // again, so the records must outlive the browser run in which they were added.
  const pspBrowserFont* fonts[kFontSlots] = {};
  int codingAfterRestart = 0;
};

api_State gApi;
// Origins allowed to call "proc:" handlers: static, so they outlive the pool over a restart.
char gOrigins[kOriginSlots][kOriginLength];
// Number of slots in use. Neither pspBrowserExit nor pspBrowserInit resets it, so an allowed
// origin counts for later runs too.
int gOriginCount = 0;

void setFlags(uint32_t bits) { gApi.flags.fetch_or(bits); }
void clearFlags(uint32_t bits) { gApi.flags.fetch_and(~bits); }
uint32_t flags() { return gApi.flags.load(); }

// Does nothing without a mutex, which lets releaseRecords run on the paths of pspBrowserInit that
// fail before the mutex exists.
void lock() {
  if (gApi.mutex) OS_mutex_lock(gApi.mutex);
}
void unlock() {
  if (gApi.mutex) OS_mutex_unlock(gApi.mutex);
}

void release(void* p) {
  if (p) E_free(nullptr, p);
}

// The download offer and its texts freed (the caller holds the API mutex, or no thread runs).
void dropOffer() {
  if (!gApi.offer) return;
  release(gApi.offer->url);
  release(gApi.offer->mimeType);
  release(gApi.offer);
  gApi.offer = nullptr;
}

// A null text gives an empty copy, so a null result means that memory ran out and callers can test
// for just that.
char* copyOf(const char* text) {
  if (!text) text = "";
  const size_t n = strlen(text);
  char* copy = static_cast<char*>(E_malloc(nullptr, n + 1));
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

// Splits a 0xRRGGBB value: 0x336699 gives 51, 102 and 153.
void colorToRGB(int rgb[3], int value) {
  rgb[0] = (value >> 16) & 0xff;
  rgb[1] = (value >> 8) & 0xff;
  rgb[2] = value & 0xff;
}

void applyColor(wgt_Node* root, const char* text) {
  int rgb[3];
  colorToRGB(rgb, col_parse(text ? text : kDefaultColor));
  wgt_setColors(root, rgb, rgb);
}

// ---- Handler lists (under the API mutex)

HandlerNode* findHandler(lst_Node* list, const char* name) {
  // A "proc:" URL without a host gets here with a null name and simply matches nothing. Names are
  // compared with case, unlike the scheme in isProc.
  if (!name) return nullptr;
  for (lst_Node* n = lst_next(list, nullptr); n; n = lst_next(list, n)) {
    HandlerNode* h = reinterpret_cast<HandlerNode*>(n);
    if (strcmp(h->name, name) == 0) return h;
  }
  return nullptr;
}

void freeHandlers(lst_Node* list) {
  while (lst_Node* n = lst_popHead(list)) {
    HandlerNode* h = reinterpret_cast<HandlerNode*>(n);
    release(h->name);
    release(h);
  }
}

void freeProcEntries(lst_Node* list) {
  while (lst_Node* n = lst_popHead(list)) {
    ProcEntryNode* e = reinterpret_cast<ProcEntryNode*>(n);
    url_free(e->url);
    release(e);
  }
}

int addHandler(lst_Node* list, const char* name, pspBrowserProcFunc function, pspBrowserListProcFunc listFunction,
               void* user) {
  // pspBrowserInit has to move the state on before it registers its own "psp" handler, or this
  // test would turn that handler away.
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  if (!name || !*name || (!function && !listFunction)) return PSPBROWSER_ERROR;
  lock();
  const bool exists = findHandler(list, name) != nullptr;
  unlock();
  // A name can be registered once per list. The same name may stand in both lists, since the plain
  // and the list handlers are searched separately.
  if (exists) return PSPBROWSER_ERROR;
  HandlerNode* h = static_cast<HandlerNode*>(E_hostMalloc(sizeof(HandlerNode)));
  char* copy = h ? static_cast<char*>(E_hostMalloc(strlen(name) + 1)) : nullptr;
  if (!h || !copy) {
    if (h) E_hostFree(h);
    // Running out of memory is reported twice: as the error of this call, and as the fatal status
    // that lets the host ask for a restart.
    setFlags(F_FATAL);
    return PSPBROWSER_ERROR;
  }
  memcpy(copy, name, strlen(name) + 1);
  *h = HandlerNode{{}, copy, function, listFunction, user};
  lock();
  lst_append(list, &h->link);
  unlock();
  return PSPBROWSER_OK;
}

// The scheme is compared with its colon and without regard to case, so "PROC:" counts as well.
bool isProc(const url_Info* url) { return url && url->scheme && strcasecmp(url->scheme, "proc:") == 0; }

bool namesHandler(lst_Node* list, const url_Info* url) {
  if (!isProc(url) || !url->host) return false;
  lock();
  const bool found = findHandler(list, url->host) != nullptr;
  unlock();
  return found;
}

// Whether the page shown now may call "proc:" handlers: a page of the game disc, or one at or under an
// allowed base URL (its scheme, host and port, and its path as a prefix).
bool originAllowed() {
  // Index 0 is the entry that PSPBROWSER_QUERY_URL also reports. Without a page there is no
  // origin, and the request is refused.
  char* uri = HST_copyURIAt(0);
  if (!uri) return false;
  bool allowed = false;
  if (url_Info* page = url_parse(uri)) {
    allowed =
        page->scheme && page->host && strcasecmp(page->scheme, "file:") == 0 && strcasecmp(page->host, "disc0:") == 0;
    url_free(page);
  }
  // Only a result of 1 lets the page through; whatever else url_underBase returns counts as no
  // match and the next slot is tried.
  for (int i = 0; i < gOriginCount && !allowed; ++i) allowed = url_underBase(gOrigins[i], uri) == 1;
  E_hostFree(uri);
  return allowed;
}

// ---- Dialogs (under the API mutex)

uint32_t dialogBit(int kind) {
  switch (kind) {
    case API_DIALOG_ALERT: return F_ALERT;
    case API_DIALOG_CONFIRM: return F_CONFIRM;
    case API_DIALOG_PROMPT: return F_PROMPT;
    case API_DIALOG_PASSWORD: return F_PASSWORD;
    case API_DIALOG_SSL_IN: return F_SSL_IN;
    case API_DIALOG_SSL_OUT: return F_SSL_OUT;
    // An unknown kind has no bit. onDialog uses this to leave the dialog declined instead of
    // queueing something the status could not announce.
    default: return 0;
  }
}

void freeDialogEntry(DialogEntry* e) {
  if (e->dialog.record) {
    // The payload pointer is stored in the record, so it has to be released before the record
    // itself.
    release(e->dialog.record->payload.get());
    release(e->dialog.record);
  }
  release(e->answer.first);
  release(e->answer.second);
  release(e);
}

// ---- Status

uint32_t api_computeStatus() {
  // One snapshot serves the whole word, so an event on the message thread cannot make the high
  // bits and the code disagree.
  const uint32_t f = flags();
  uint32_t high = 0;
  if (!(f & F_ALIVE)) high |= PSPBROWSER_STATUS_NOT_RUNNING;
  if (f & F_MODE_REPEAT) high |= PSPBROWSER_STATUS_MODE_REPEAT;
  if (f & F_MODE_X) high |= PSPBROWSER_STATUS_MODE_X;
  if (f & F_MODE_Y) high |= PSPBROWSER_STATUS_MODE_Y;
  if (f & F_POINTER) high |= PSPBROWSER_STATUS_POINTER;
  if (f & (F_LOADING | F_REQUESTED)) high |= PSPBROWSER_STATUS_BUSY;
  if (f & F_CONNECTED) high |= PSPBROWSER_STATUS_CONNECTED;
  // The status word has room for one code, so the first matching row wins. With F_ALERT and
  // F_OFFER both set the host sees the alert, and the offer shows once the alert is answered. The
  // flags stay set meanwhile, so nothing is lost by waiting.
  static constexpr struct {
    uint32_t bits;
    int code;
  } kPriority[] = {
      {F_FATAL, PSPBROWSER_FATAL_ERROR},
      {F_READ_ERROR, PSPBROWSER_READ_ERROR},
      {F_ALERT, PSPBROWSER_ALERT},
      {F_CONFIRM, PSPBROWSER_CONFIRM},
      {F_PROMPT, PSPBROWSER_PROMPT},
      {F_PASSWORD, PSPBROWSER_PASSWORD},
      {F_SSL_IN, PSPBROWSER_SSL_IN},
      {F_SSL_OUT, PSPBROWSER_SSL_OUT},
      {F_INPUT, PSPBROWSER_INPUT_REQUEST},
      {F_OFFER, PSPBROWSER_EXEC_DOWNLOAD},
      {F_READY, PSPBROWSER_EXEC_DOWNLOAD_READY},
      {F_DOWNLOADING | F_CANCELLING, PSPBROWSER_EXEC_DOWNLOADING},
      {F_DOWNLOAD_END, PSPBROWSER_EXEC_DOWNLOAD_END},
      {F_DOWNLOAD_ERROR, PSPBROWSER_EXEC_DOWNLOAD_ERROR},
      {F_POST_REQUESTED | F_POSTING | F_POST_CANCEL, PSPBROWSER_SUBMIT_BUSY},
      {F_POST_ERROR, PSPBROWSER_SUBMIT_ERROR},
  };
  int code = PSPBROWSER_NONE;
  for (const auto& row : kPriority) {
    if (f & row.bits) {
      code = row.code;
      break;
    }
  }
  // A new picture comes before an event that has not been reported yet, but does not displace one
  // the host has already seen. With F_ALERT and F_UPDATE set and a last code of none, this frame
  // gives PSPBROWSER_EXEC_UPDATE; once that is answered the alert is reported. If another picture
  // comes while the alert is open, the code equals the last one and stays the alert.
  if (f & F_UPDATE) {
    const int last = int(gApi.lastStatus.load() & PSPBROWSER_STATUS_CODE);
    if (!(code != PSPBROWSER_NONE && code == last)) code = PSPBROWSER_EXEC_UPDATE;
  }
  return high | uint32_t(code);
}

// ---- Pending work run in the host thread by pspBrowserUpdate

void api_runPendingProc() {
  // The URL is taken out under the mutex and run without it, so the message thread can store the
  // next one while the handler works.
  lock();
  url_Info* url = gApi.pendingProcURL;
  gApi.pendingProcURL = nullptr;
  unlock();
  if (!url) return;
  if (isProc(url)) {
    lock();
    HandlerNode* h = findHandler(&gApi.procHandlers, url->host);
    // Function and user value are copied under the mutex and called after it is released. A
    // handler may call back into the interface, as api_pspProc does through pspBrowserSetState,
    // and some commands take the mutex themselves.
    pspBrowserProcFunc function = h ? h->function : nullptr;
    void* user = h ? h->user : nullptr;
    unlock();
    if (function) {
      // The first character of the path and of the query is skipped, and a part with nothing
      // behind that character is passed as null. A path "/backward" reaches the handler as
      // "backward", and "/" as null.
      const char* path = url->path && url->path[0] && url->path[1] ? url->path + 1 : nullptr;
      const char* query = url->query && url->query[0] && url->query[1] ? url->query + 1 : nullptr;
      function(path, query, user);
    }
  }
  url_free(url);
}

void api_runPendingProcList() {
  lst_Node local;
  lst_init(&local);
  // The whole list moves to a local one in a single locked step. Entries that arrive while the
  // handlers run go to the shared list and wait for the next frame.
  lock();
  while (lst_Node* n = lst_popHead(&gApi.pendingProcList)) lst_append(&local, n);
  unlock();
  while (lst_Node* n = lst_popHead(&local)) {
    ProcEntryNode* e = reinterpret_cast<ProcEntryNode*>(n);
    if (isProc(e->url)) {
      // The lookup is repeated for each entry, so the mutex is free during every handler call and
      // entries for different handlers may be mixed.
      lock();
      HandlerNode* h = findHandler(&gApi.listProcHandlers, e->url->host);
      pspBrowserListProcFunc function = h ? h->listFunction : nullptr;
      void* user = h ? h->user : nullptr;
      unlock();
      if (function) {
        const char* path = e->url->path && e->url->path[0] && e->url->path[1] ? e->url->path + 1 : nullptr;
        const char* query = e->url->query && e->url->query[0] && e->url->query[1] ? e->url->query + 1 : nullptr;
        function(path, query, e->words, user);
      }
    }
    // The entry goes away whether or not a handler was found. The words are passed by pointer into
    // it, so a handler that needs them later must copy them.
    url_free(e->url);
    release(e);
  }
}

int api_pspProc(const char* path, const char*, void*) {
  if (!path) return PSPBROWSER_ERROR;
  if (strcmp(path, "backward") == 0) {
    return core_canGoBack() ? pspBrowserSetState(PSPBROWSER_CMD_BACK, nullptr) : PSPBROWSER_OK;
  }
  if (strcmp(path, "forward") == 0) {
    return core_canGoForward() ? pspBrowserSetState(PSPBROWSER_CMD_FORWARD, nullptr) : PSPBROWSER_OK;
  }
  if (strcmp(path, "reload") == 0) return pspBrowserSetState(PSPBROWSER_CMD_RELOAD, nullptr);
  return PSPBROWSER_ERROR;
}

// Frees what the interface holds in the pool (pspBrowserExit and a failed start).
void releaseRecords() {
  lock();
  release(gApi.pendingURL);
  gApi.pendingURL = nullptr;
  release(gApi.inputText);
  gApi.inputText = nullptr;
  // Dialogs the host has not answered are dropped here together with their records, and no answer
  // is sent to the core.
  while (DialogEntry* e = gApi.dialogs) {
    gApi.dialogs = e->next;
    freeDialogEntry(e);
  }
  release(gApi.lastPageURL);
  gApi.lastPageURL = nullptr;
  url_free(gApi.pendingProcURL);
  gApi.pendingProcURL = nullptr;
  // Handlers and hooks go with the run they were registered in. After a restart the list holds
  // only "psp" until others are added.
  freeHandlers(&gApi.procHandlers);
  freeProcEntries(&gApi.pendingProcList);
  freeHandlers(&gApi.listProcHandlers);
  release(gApi.downloadTypes);
  gApi.downloadTypes = nullptr;
  dropOffer();
  release(gApi.textPair);
  gApi.textPair = nullptr;
  gApi.textHook = nullptr;
  gApi.textHookValue = 0;
  gApi.notifyHook = nullptr;
  gApi.notifyHookValue = 0;
  gApi.notifyPending = 0;
  unlock();
  // The mutex goes last, after its final unlock, and the pointer is cleared so that later lock
  // calls do nothing.
  if (gApi.mutex) OS_mutex_delete(gApi.mutex);
  gApi.mutex = nullptr;
}

// The NULL-terminated array of the non-empty download types: one block, the pointers then the texts.
char** buildDownloadTypes(const pspBrowserInitData* data) {
  // The first pass measures, the second fills. Both use the same test for null and empty entries,
  // and must go on doing so, or the block would be too small.
  size_t count = 0, bytes = 0;
  for (const char* t : data->downloadTypes) {
    if (t && *t) {
      ++count;
      bytes += strlen(t) + 1;
    }
  }
  // For two types "a/b" and "c/d" that is three pointers, the last one null, followed by 4 + 4
  // bytes of text. Without types the block still holds the closing null, so onOffer can walk it
  // without a special case.
  char** types = static_cast<char**>(E_hostMalloc((count + 1) * sizeof(char*) + bytes));
  if (!types) return nullptr;
  char* at = reinterpret_cast<char*>(types + count + 1);
  size_t i = 0;
  for (const char* t : data->downloadTypes) {
    if (t && *t) {
      types[i++] = at;
      memcpy(at, t, strlen(t) + 1);
      at += strlen(t) + 1;
    }
  }
  types[i] = nullptr;
  return types;
}

int answerDialog(int kind, void* argument) {
  lock();
  // Only the head of the stack can be answered, and only with the answer of its own kind. This
  // keeps an answer to an older dialog from reaching a newer one that has just been laid over it.
  DialogEntry* e = gApi.dialogs;
  const uint32_t bit = dialogBit(kind);
  if (!e || e->dialog.kind != kind || !(flags() & bit)) {
    unlock();
    return PSPBROWSER_ERROR;
  }
  api_DialogAnswer& a = e->answer;
  switch (kind) {
    case API_DIALOG_ALERT:
    case API_DIALOG_SSL_IN: a.state = API_ANSWER_ACCEPTED; break;
    case API_DIALOG_CONFIRM:
    case API_DIALOG_SSL_OUT:
      // The host passes 0 to accept and another value to decline. cmdDialog has already refused a
      // null argument for the kinds that read it.
      a.state = *static_cast<int*>(argument) == 0 ? API_ANSWER_ACCEPTED : API_ANSWER_DECLINED;
      break;
    case API_DIALOG_PROMPT: {
      const auto* p = static_cast<api_PromptAnswer*>(argument);
      a.state = p->cancel == 0 ? API_ANSWER_ACCEPTED : API_ANSWER_DECLINED;
      // The host's text is copied because the answer goes to the core, while the argument belongs
      // to the caller. A declined prompt carries no text.
      if (a.state == API_ANSWER_ACCEPTED) a.first = copyOf(p->text);
      break;
    }
    case API_DIALOG_PASSWORD: {
      const auto* p = static_cast<api_PasswordAnswer*>(argument);
      a.state = p->cancel == 0 ? API_ANSWER_ACCEPTED : API_ANSWER_DECLINED;
      if (a.state == API_ANSWER_ACCEPTED) {
        a.first = copyOf(p->user);
        a.second = copyOf(p->password);
      }
      break;
    }
    default: break;
  }
  gApi.dialogs = e->next;
  // The group is cleared before the next dialog's bit is raised. With a confirm lying under an
  // alert, answering the alert drops F_ALERT and brings F_CONFIRM back, so the status announces
  // the older dialog again.
  clearFlags(F_DIALOGS);
  if (gApi.dialogs) setFlags(gApi.dialogs->bit);
  unlock();
  // Sent after the mutex is released. The entry is already off the list, so it belongs to this
  // call alone.
  const int result = core_sendDialogAnswer(&e->dialog, &e->answer);
  release(e);
  return result;
}

// A command that starts a load marks it before its request leaves: the page loader may answer it (the
// page opening, loading and ending, on the message thread) before the command returns, and a mark made
// after that answer would stay, reporting the page as loading for ever. The flag word as it was is
// returned, for a request that cannot be sent to put the marks back.
uint32_t markLoad(uint32_t set, uint32_t clear) {
  // fetch_or hands back the word from before the change in the same step, so no change made by the
  // other thread can slip in between reading and marking.
  const uint32_t before = gApi.flags.fetch_or(set);
  clearFlags(clear);
  return before;
}

// Puts back only what markLoad really changed. If F_REQUESTED was off and F_READ_ERROR on, the
// first is cleared and the second set again; if F_REQUESTED was already on for an earlier load, it
// stays on. The error is returned so that callers can end with this call.
int unmarkLoad(uint32_t before, uint32_t set, uint32_t clear) {
  clearFlags(set & ~before);
  setFlags(clear & before);
  return PSPBROWSER_ERROR;
}

// The marks of a page load: requested, and no read error.
uint32_t openFlags() { return markLoad(F_REQUESTED, F_READ_ERROR); }
int undoOpenFlags(uint32_t before) { return unmarkLoad(before, F_REQUESTED, F_READ_ERROR); }

void restart() {
  // Copied into a string because pspBrowserExit frees lastPageURL. The last page comes first, then
  // the configured home page, then the built-in one.
  std::string url = gApi.lastPageURL ? gApi.lastPageURL : gApi.config.homeURL ? gApi.config.homeURL : kDefaultHome;
  pspBrowserInitData config = gApi.config;
  // The cookies were loaded by the run that is ending, so the new start is told to keep the cookie
  // block.
  config.flags |= PSPBROWSER_KEEP_COOKIES;
  const int fontCount = gApi.fontCount;
  const pspBrowserFont* fonts[kFontSlots];
  // The table is saved on the stack because pspBrowserInit empties gApi.fonts at its end.
  memcpy(fonts, gApi.fonts, sizeof fonts);
  pspBrowserExit();
  // On failure the state is left as not initialised, and pspBrowserUpdate then reports that the
  // browser is not running.
  if (pspBrowserInit(&config) != PSPBROWSER_OK) return;
  // The core has usually not reported running yet at this point; in that case cmdOpen keeps the
  // URL as pending and evRunning opens it.
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url.c_str()));
  for (int i = 0; i < fontCount; ++i) pspBrowserAddFont(fonts[i]);
  gApi.codingAfterRestart = 0;
  core_setCharacterCoding(gApi.codingAfterRestart);
}

}  // namespace

// ---- Start and stop

int pspBrowserInit(const pspBrowserInitData* data) {
  if (gApi.state != API_NOT_INITIALISED || !data) return PSPBROWSER_ERROR;
  const view_Display display{data->frameBuffer, data->bufferWidth, data->bufferHeight,
                             data->viewWidth,   data->viewHeight,  data->flags & PSPBROWSER_VIEW_FLAGS,
                             data->fontSize};
  // The view is set up before the core and taken down after it. An error up to here leaves nothing
  // to undo.
  if (view_init(&display) != 0) return PSPBROWSER_ERROR;
  if (core_init(data->heapBlock, data->heapSize) != CORE_OK) {
    view_term();
    return PSPBROWSER_ERROR;
  }
  // Undoes a partly finished start in one place. The records go before core_term, because they lie
  // in memory the core provides.
  auto fail = [](int result, wgt_Node* root) {
    releaseRecords();
    // The root is destroyed here only while the core has not taken it over; otherwise
    // core_record->root refers to it and it is left to the core.
    if (root && !core_record->root) wgt_destroy(root);
    core_term();
    view_term();
    gApi.flags.fetch_and(~F_ALIVE);
    gApi.state = API_NOT_INITIALISED;
    return result;
  };
  // This error has its own code, so the host can tell a cookie block that was not accepted from a
  // general failure.
  if (core_setCookieBlock(data->workBlock, data->workSize, int(data->flags & PSPBROWSER_KEEP_COOKIES)) < 0) {
    return fail(PSPBROWSER_ERROR_COOKIE_BLOCK, nullptr);
  }
  const char* suffix = data->userAgentSuffix ? data->userAgentSuffix : "";
  std::string agent = std::string(kUserAgent) + suffix;
  // Pointer mode and key navigation exclude each other, so one flag decides both.
  core_record->keyNavigation = (data->flags & PSPBROWSER_POINTER_MODE) ? 0 : 1;
  // The settings are tried in this order and the first failure skips the rest. Missing texts fall
  // back to the defaults, and a negative cache size is taken as 0.
  if (core_setThreadPriority(data->threadPriority) != 0 || core_setKeyNavigation(core_record->keyNavigation) != 0 ||
      core_setUnitId(data->unitId) != 0 || core_setBgColor(data->bgColor ? data->bgColor : kDefaultColor) != 0 ||
      core_setHomePage(data->homeURL ? data->homeURL : kDefaultHome) != 0 || core_setUserAgent(agent.c_str()) != 0 ||
      core_setCacheSize(data->cacheSize < 0 ? 0 : data->cacheSize) != 0) {
    return fail(PSPBROWSER_ERROR, nullptr);
  }
  gApi.config = *data;
  wgt_Node* root = wgt_create(nullptr);
  if (!root) return fail(PSPBROWSER_ERROR, nullptr);
  wgt_setPosition(root, 0, 0);
  wgt_setSize(root, data->viewWidth, data->viewHeight);
  applyColor(root, data->bgColor);
  wgt_show(root);
  wgt_setFocus(root, 1);
  gApi.mutex = OS_mutex_create();
  if (!gApi.mutex || OS_mutex_init(gApi.mutex, nullptr) != 0) return fail(PSPBROWSER_ERROR, root);
  // The lists have to be set up before the first addHandler, and before core_start lets the
  // message thread look into them.
  lst_init(&gApi.procHandlers);
  lst_init(&gApi.pendingProcList);
  lst_init(&gApi.listProcHandlers);
  gApi.pendingProcURL = nullptr;
  gApi.state = API_CORE_STARTING;  // the handler lists need it
  if (addHandler(&gApi.procHandlers, "psp", api_pspProc, nullptr, nullptr) != PSPBROWSER_OK) {
    return fail(PSPBROWSER_ERROR, root);
  }
  gApi.downloadTypes = buildDownloadTypes(data);
  if (!gApi.downloadTypes) return fail(PSPBROWSER_ERROR, root);
  gApi.offer = nullptr;
  gApi.transferValue = 0;
  gApi.textPair = nullptr;
  gApi.textHook = nullptr;
  gApi.notifyHook = nullptr;
  gApi.textHookValue = gApi.notifyHookValue = 0;
  gApi.notifyPending = 0;
  gApi.readErrorDetail = 0;
  // The word is built on its own and stored whole, which also drops flags left from an earlier
  // run. It must be in place before core_start, as core events change it from then on.
  uint32_t f = F_ALIVE;
  if (data->flags & PSPBROWSER_POINTER_MODE) f |= F_POINTER;
  if (data->flags & PSPBROWSER_MODE_X) f |= F_MODE_X;
  if (data->flags & PSPBROWSER_MODE_Y) f |= F_MODE_Y;
  if (data->flags & PSPBROWSER_MODE_REPEAT) f |= F_MODE_REPEAT;
  gApi.flags = f;
  gApi.lastStatus = 0;
  gApi.geometry[0] = gApi.geometry[1] = 0;
  gApi.geometry[2] = data->viewWidth;
  gApi.geometry[3] = data->viewHeight;
  // The last step that can fail. From here on api_onCoreEvent may be called on the message thread,
  // so what the event handlers read has to be ready before this line.
  if (core_start(root, api_onCoreEvent) != CORE_OK) return fail(PSPBROWSER_ERROR, root);
  gApi.fontCount = 0;
  memset(gApi.fonts, 0, sizeof gApi.fonts);
  gApi.codingAfterRestart = 0;
  return PSPBROWSER_OK;
}

int pspBrowserExit() {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR;
  // The tasks end first, so that the message thread no longer reaches what is freed below.
  core_stop();
  // Waits for the tasks to finish; releasing the records before that would pull them away from a
  // running event handler.
  core_join();
  // Has to come before core_term, since the records are freed into the pool that the core takes
  // down.
  releaseRecords();
  core_term();
  const int viewResult = view_term();
  gApi.state = API_NOT_INITIALISED;
  return viewResult == 0 ? PSPBROWSER_OK : PSPBROWSER_ERROR;
}

int pspBrowserAddFont(const pspBrowserFont* font) {
  if (gApi.state == API_NOT_INITIALISED || !font) return PSPBROWSER_ERROR;
  if (fnt_addRange(font) != 1) return PSPBROWSER_ERROR;
  // Fonts beyond the tenth are used in this run but not remembered, so a restart brings back the
  // first ten.
  if (gApi.fontCount < kFontSlots) gApi.fonts[gApi.fontCount++] = font;
  return PSPBROWSER_OK;
}

int pspBrowserAddProc(const char* name, pspBrowserProcFunc function, void* user) {
  return addHandler(&gApi.procHandlers, name, function, nullptr, user);
}

int pspBrowserAddListProc(const char* name, pspBrowserListProcFunc function, void* user) {
  return addHandler(&gApi.listProcHandlers, name, nullptr, function, user);
}

int pspBrowserSetTextHook(pspBrowserTextHook hook, int value) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  // A hook that is set cannot be replaced or taken off again; it stays until releaseRecords clears
  // it at the end of the run.
  if (gApi.textHook) return PSPBROWSER_ERROR;
  gApi.textHook = hook;
  gApi.textHookValue = value;
  return PSPBROWSER_OK;
}

int pspBrowserSetNotifyHook(pspBrowserNotifyHook hook, int value) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  // The same rule as for the text hook: the first one set holds until the browser ends.
  if (gApi.notifyHook) return PSPBROWSER_ERROR;
  gApi.notifyHook = hook;
  gApi.notifyHookValue = value;
  return PSPBROWSER_OK;
}

int pspBrowserAllowProcOrigin(const char* base) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  // Checking the base against itself refuses a text that url_underBase cannot use as a base. A
  // length of 512 or more is refused instead of cut, because a shortened base would allow a wider
  // range of pages; 511 characters and the terminator just fit.
  if (!base || url_underBase(base, base) != 1 || strlen(base) >= size_t(kOriginLength)) return PSPBROWSER_ERROR;
  for (int i = 0; i < gOriginCount; ++i) {
    // Allowing the same base again succeeds without using up another slot, so a host can repeat
    // its calls on each start.
    if (strcmp(gOrigins[i], base) == 0) return PSPBROWSER_OK;
  }
  if (gOriginCount >= kOriginSlots) return PSPBROWSER_ERROR;
  snprintf(gOrigins[gOriginCount++], kOriginLength, "%s", base);
  return PSPBROWSER_OK;
}

// ---- The frame

uint32_t pspBrowserUpdate(const view_Input* input) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_STATUS_NOT_RUNNING;
  // The rebuild runs here in the host thread and not in evEnded, because pspBrowserExit joins the
  // core's tasks and the event arrives on one of them.
  if (gApi.state == API_RESTART_PENDING) {
    restart();
    if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_STATUS_NOT_RUNNING;
  }
  view_Input copy{};
  // The view gets input only when the last reported code was none. While a dialog, an error or a
  // new picture waits for the host, key presses meant for it do not move the page as well. The
  // high status bits, such as busy, do not hold input back.
  const bool give = input && (gApi.lastStatus.load() & PSPBROWSER_STATUS_CODE) == PSPBROWSER_NONE;
  if (give) copy = *input;
  const int view = view_update(give ? &copy : nullptr);
  if (view == 1) {
    setFlags(F_UPDATE);
  } else if (view != 0) {
    setFlags(F_FATAL);
  }
  // Handlers run before the status is computed, so a load that a handler starts already shows as
  // busy in this frame's word.
  api_runPendingProc();
  api_runPendingProcList();
  lock();
  TextPair* pair = gApi.textPair;
  // Taking the pair out leaves the slot free for the message thread while the hook runs.
  gApi.textPair = nullptr;
  unlock();
  if (pair) {
    if (gApi.textHook) gApi.textHook(pair->first, pair->second, gApi.textHookValue);
    // The pair is freed even without a hook, and with one right after the call, so the hook must
    // copy texts it wants to keep.
    release(pair);
  }
  // Reading and clearing happen in one step, so a notification that arrives during the hook is
  // kept for the next frame.
  if (gApi.notifyPending.exchange(0) && gApi.notifyHook) gApi.notifyHook(gApi.notifyHookValue);
  int apState = 0;
  // Polled on every frame, so the flag follows the connection in both directions. A failing call
  // counts as not connected.
  if (sceNetApctlGetState(&apState) == 0 && apState == 4) {
    setFlags(F_CONNECTED);
  } else {
    clearFlags(F_CONNECTED);
  }
  const uint32_t status = api_computeStatus();
  // Stored after the computation, which still needs the code of the frame before.
  gApi.lastStatus = status;
  return status;
}

// ---- Commands
//
// One handler per command, given the flag word as the call found it; a command whose condition does
// not hold returns PSPBROWSER_ERROR and changes nothing.

namespace {

using CommandHandler = int (*)(int command, uint32_t f, void* argument);

int cmdStop(int, uint32_t, void*) {
  clearFlags(F_REQUESTED);
  // Before the core runs the stop waits for it (core event 1 sees API_STOP_REQUESTED).
  int starting = API_CORE_STARTING;
  // If the core is still starting, only the state changes and evRunning carries the stop out. The
  // exchange and the one in evRunning are both atomic, so exactly one side calls core_stop.
  if (!gApi.state.compare_exchange_strong(starting, API_STOP_REQUESTED)) {
    core_stop();
    clearFlags(F_READ_ERROR);
  }
  return PSPBROWSER_OK;
}

int cmdStopLoading(int, uint32_t f, void*) {
  clearFlags(F_REQUESTED);
  // The post has been asked for but not submitted yet, so there is no load of it to stop.
  // F_POST_CANCEL stays behind, and evSubmission stops the load when it begins.
  if (f & F_POST_REQUESTED) {
    clearFlags(F_POST_REQUESTED);
    setFlags(F_POST_CANCEL);
    return PSPBROWSER_OK;
  }
  // The post is already on its way. The mark makes onLoadEnd treat the coming end as a cancelled
  // post and not as a failed one.
  if ((f & F_POSTING) && (f & F_LOADING)) setFlags(F_POST_CANCEL);
  return core_stopLoading();
}

int cmdHistoryMove(int command, uint32_t, void*) {
  const bool back = command == PSPBROWSER_CMD_BACK;
  // Checked before the marks are set, so a move that is not possible leaves a shown read error in
  // place.
  if (!(back ? core_canGoBack() : core_canGoForward())) return PSPBROWSER_ERROR;
  const uint32_t before = openFlags();
  const int result = core_historyMove(back ? -1 : 1);
  if (result != CORE_OK) undoOpenFlags(before);
  return result;
}

int cmdReload(int, uint32_t, void*) {
  // Without a history entry there is no page to load again.
  if (!HST_getHeadHistoryNode()) return PSPBROWSER_ERROR;
  const uint32_t before = openFlags();
  const int result = core_reload(0);
  if (result != CORE_OK) undoOpenFlags(before);
  return result;
}

int cmdBgColor(int, uint32_t, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  if (core_setBgColor(static_cast<const char*>(argument)) != CONFIG_OK) return PSPBROWSER_ERROR;
  if (core_record) applyColor(core_record->root, static_cast<const char*>(argument));
  const uint32_t before = markLoad(F_REQUESTED, 0);
  // The colour has been accepted by now, so a reload that cannot start only takes its own mark
  // back and the command still succeeds. No flag is cleared by this mark: a shown read error
  // stays.
  if (core_reload(1) != CORE_OK) unmarkLoad(before, F_REQUESTED, 0);
  return PSPBROWSER_OK;
}

int cmdScroll(int, uint32_t, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  const int* xy = static_cast<const int*>(argument);
  view_scrollTo(xy[0], xy[1]);
  return PSPBROWSER_OK;
}

int cmdUnitId(int, uint32_t, void* argument) {
  return argument ? core_setUnitId(static_cast<const char*>(argument)) : PSPBROWSER_ERROR;
}

int cmdFrameBuffer(int, uint32_t, void* argument) {
  return argument ? view_setFrameBuffer(static_cast<uint16_t*>(argument)) : PSPBROWSER_ERROR;
}

int cmdInputAnswer(int, uint32_t f, void* argument) {
  // Accepted only while a request is open. The flag is cleared before sending, so one request
  // cannot be answered twice, and so that a new request raised by the answer keeps its own flag.
  if (!(f & F_INPUT)) return PSPBROWSER_ERROR;
  clearFlags(F_INPUT);
  return core_sendInputAnswer(static_cast<const char*>(argument));
}

// The dialog answers: the status code each answers, its dialog kind, and whether it needs an argument.
constexpr struct {
  int command;
  int kind;
  bool needsArgument;
} kDialogCommands[] = {
    {PSPBROWSER_ALERT, API_DIALOG_ALERT, false},   {PSPBROWSER_CONFIRM, API_DIALOG_CONFIRM, true},
    {PSPBROWSER_PROMPT, API_DIALOG_PROMPT, true},  {PSPBROWSER_PASSWORD, API_DIALOG_PASSWORD, true},
    {PSPBROWSER_SSL_IN, API_DIALOG_SSL_IN, false}, {PSPBROWSER_SSL_OUT, API_DIALOG_SSL_OUT, true},
};

int cmdDialog(int command, uint32_t, void* argument) {
  for (const auto& row : kDialogCommands) {
    if (row.command != command) continue;
    if (row.needsArgument && !argument) return PSPBROWSER_ERROR;
    return answerDialog(row.kind, argument);
  }
  return PSPBROWSER_ERROR;
}

int cmdPictureTaken(int, uint32_t, void*) {
  // The view is told first, then the flag goes down. Until this command comes the status can
  // report the same picture again.
  view_framePresented();
  clearFlags(F_UPDATE);
  return PSPBROWSER_OK;
}

int cmdOpen(int, uint32_t, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  const char* url = static_cast<const char*>(argument);
  const uint32_t before = openFlags();
  // Kept while the core starts; core event 1 takes it under the same lock.
  lock();
  // evRunning takes the pending URL and changes the state under the same mutex. Testing the state
  // outside it could store a URL just after evRunning had looked, and it would then stay unopened.
  if (gApi.state == API_CORE_STARTING) {
    char* copy = copyOf(url);
    if (copy) {
      // A second open during the start replaces the first, so only the latest URL is loaded. The
      // old one is released after the copy has succeeded, and survives a lack of memory.
      release(gApi.pendingURL);
      gApi.pendingURL = copy;
    }
    unlock();
    return copy ? PSPBROWSER_OK : undoOpenFlags(before);
  }
  unlock();
  const int result = core_open(url, nullptr, 0, 0);
  if (result != CORE_OK) undoOpenFlags(before);
  return result;
}

int cmdRestart(int, uint32_t f, void*) {
  // A restart is the answer to a fatal error and is refused otherwise. The command only stops the
  // core; the rebuild follows in pspBrowserUpdate after evEnded has set API_RESTART_PENDING.
  if (!(f & F_FATAL)) return PSPBROWSER_ERROR;
  clearFlags(F_REQUESTED);
  // The state first: the core's end (core event 2) may come at once.
  gApi.state = API_RESTART_STOPPING;
  core_stop();
  clearFlags(F_FATAL);
  return PSPBROWSER_OK;
}

int cmdPost(int, uint32_t f, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  // Only one load runs at a time, and a post also waits until the flags of the one before it are
  // gone, including an error the host has not acknowledged.
  if ((f & (F_LOADING | F_REQUESTED)) || (f & F_POST_BITS)) return PSPBROWSER_ERROR;
  const auto* post = static_cast<const api_PostArgs*>(argument);
  // Both marks are set before sending, because evSubmission needs F_POST_REQUESTED to recognise
  // the submission as the host's post and turn it into F_POSTING.
  const uint32_t before = markLoad(F_REQUESTED | F_POST_REQUESTED, F_READ_ERROR);
  if (core_post(post->url, post->body, post->length) != CORE_OK) {
    return unmarkLoad(before, F_REQUESTED | F_POST_REQUESTED, F_READ_ERROR);
  }
  return PSPBROWSER_OK;
}

int cmdPostErrorSeen(int, uint32_t f, void*) {
  if (!(f & F_POST_ERROR)) return PSPBROWSER_ERROR;
  clearFlags(F_REQUESTED | F_POST_BITS);
  return PSPBROWSER_OK;
}

int cmdAcceptDownload(int, uint32_t f, void*) {
  if (!(f & F_OFFER)) return PSPBROWSER_ERROR;
  clearFlags(F_OFFER);
  setFlags(F_READY);
  return PSPBROWSER_OK;
}

int cmdStartDownload(int, uint32_t f, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  // A download that runs, is being cancelled, or has ended without the host having acknowledged it
  // blocks the next one. F_OFFER and F_READY do not, as they lead up to this command.
  if ((f & F_LOADING) || (f & (F_DOWNLOADING | F_CANCELLING | F_DOWNLOAD_END | F_DOWNLOAD_ERROR))) {
    return PSPBROWSER_ERROR;
  }
  const auto* download = static_cast<const api_DownloadArgs*>(argument);
  // The offer record is not dropped here, so its URL and type can still be asked for until the end
  // of the download is acknowledged. If the start fails, the offer bits come back and the host can
  // try again.
  const uint32_t before = markLoad(F_DOWNLOADING | F_REQUESTED, F_OFFER | F_READY | F_READ_ERROR);
  if (core_startDownload(download->url, download->callback) != CORE_OK) {
    return unmarkLoad(before, F_DOWNLOADING | F_REQUESTED, F_OFFER | F_READY | F_READ_ERROR);
  }
  return PSPBROWSER_OK;
}

int cmdCancelDownload(int, uint32_t f, void*) {
  if (!(f & (F_OFFER | F_READY | F_DOWNLOADING))) return PSPBROWSER_ERROR;
  clearFlags(F_REQUESTED | F_OFFER | F_READY);
  if (f & F_DOWNLOADING) {
    core_stopLoading();
    clearFlags(F_DOWNLOADING);
    setFlags(F_CANCELLING);
  } else {
    // Nothing has been started yet, so refusing the offer is just a matter of freeing it; there is
    // no load end to wait for.
    lock();
    dropOffer();
    unlock();
  }
  return PSPBROWSER_OK;
}

int cmdDownloadEndSeen(int command, uint32_t f, void*) {
  // The end code acknowledges a success or a failure, while the error code needs a real failure.
  const uint32_t need =
      command == PSPBROWSER_EXEC_DOWNLOAD_END ? (F_DOWNLOAD_END | F_DOWNLOAD_ERROR) : F_DOWNLOAD_ERROR;
  if (!(f & need)) return PSPBROWSER_ERROR;
  clearFlags(F_REQUESTED | F_DOWNLOAD_BITS);
  lock();
  dropOffer();
  unlock();
  return PSPBROWSER_OK;
}

int cmdDisplayModes(int, uint32_t f, void* argument) {
  if (!argument) return PSPBROWSER_ERROR;
  const uint32_t bits = *static_cast<const uint32_t*>(argument);
  bool off = false;
  constexpr std::pair<uint32_t, uint32_t> kModes[] = {{PSPBROWSER_MODE_X, F_MODE_X}, {PSPBROWSER_MODE_Y, F_MODE_Y}};
  for (auto [arg, flag] : kModes) {
    if (bits & arg) {
      setFlags(flag);
    } else {
      // Looks at the flag word from before the call, so switching off a mode that was already off
      // does not move the page.
      off = off || (f & flag);
      clearFlags(flag);
    }
  }
  // The page returns to its origin when a mode goes off; otherwise it could stay at an offset
  // along an axis that can no longer be scrolled.
  if (off) view_scrollTo(0, 0);
  view_setScrollAxes(bits & (PSPBROWSER_MODE_X | PSPBROWSER_MODE_Y));
  return PSPBROWSER_OK;
}

int cmdDropEntries(int command, uint32_t, void*) {
  const int which = command == PSPBROWSER_CMD_DROP_NEWER   ? HST_DROP_NEWER
                    : command == PSPBROWSER_CMD_DROP_OLDER ? HST_DROP_OLDER
                                                           : HST_DROP_NEWER | HST_DROP_OLDER;
  return HST_dropEntries(which);
}

// Maps command numbers to handlers. The search takes the first match, so a number must appear
// once. Status codes serve as commands too, which is why the two sets of numbers must not overlap.
constexpr struct {
  int command;
  CommandHandler handler;
} kCommands[] = {
    {PSPBROWSER_CMD_STOP, cmdStop},
    {PSPBROWSER_CMD_STOP_LOADING, cmdStopLoading},
    {PSPBROWSER_CMD_BACK, cmdHistoryMove},
    {PSPBROWSER_CMD_FORWARD, cmdHistoryMove},
    {PSPBROWSER_CMD_RELOAD, cmdReload},
    {PSPBROWSER_CMD_BGCOLOR, cmdBgColor},
    {PSPBROWSER_CMD_SCROLL, cmdScroll},
    {PSPBROWSER_CMD_UNIT_ID, cmdUnitId},
    {PSPBROWSER_CMD_FRAME_BUFFER, cmdFrameBuffer},
    {PSPBROWSER_INPUT_REQUEST, cmdInputAnswer},
    {PSPBROWSER_ALERT, cmdDialog},
    {PSPBROWSER_CONFIRM, cmdDialog},
    {PSPBROWSER_PROMPT, cmdDialog},
    {PSPBROWSER_PASSWORD, cmdDialog},
    {PSPBROWSER_SSL_IN, cmdDialog},
    {PSPBROWSER_SSL_OUT, cmdDialog},
    {PSPBROWSER_EXEC_UPDATE, cmdPictureTaken},
    {PSPBROWSER_CMD_OPEN, cmdOpen},
    {PSPBROWSER_FATAL_ERROR, cmdRestart},
    {PSPBROWSER_CMD_POST, cmdPost},
    {PSPBROWSER_SUBMIT_ERROR, cmdPostErrorSeen},
    {PSPBROWSER_EXEC_DOWNLOAD, cmdAcceptDownload},
    {PSPBROWSER_EXEC_DOWNLOAD_READY, cmdStartDownload},
    {PSPBROWSER_EXEC_DOWNLOADING, cmdCancelDownload},
    {PSPBROWSER_EXEC_DOWNLOAD_END, cmdDownloadEndSeen},
    {PSPBROWSER_EXEC_DOWNLOAD_ERROR, cmdDownloadEndSeen},
    {PSPBROWSER_CMD_DISPLAY_MODES, cmdDisplayModes},
    {PSPBROWSER_CMD_DROP_NEWER, cmdDropEntries},
    {PSPBROWSER_CMD_DROP_OLDER, cmdDropEntries},
    {PSPBROWSER_CMD_DROP_BOTH, cmdDropEntries},
};

}  // namespace

int pspBrowserSetState(int command, void* argument) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  // The handler gets the flags as they were on entry. A handler that needs to see changes made
  // meanwhile has to read them again.
  const uint32_t f = flags();
  for (const auto& row : kCommands) {
    if (row.command == command) return row.handler(command, f, argument);
  }
  return PSPBROWSER_ERROR;
}

// ---- Queries

int api_copyText(const char* text, char* buffer, int size) {
  const int full = text ? int(strlen(text)) : 0;
  if (!buffer || size <= 0) return full;
  int n = full;
  // One byte is kept for the terminator: with a text of 10 bytes and size 6, at most 5 bytes are
  // copied. chr_utf8FitLength picks the length so that the cut does not fall inside a character.
  if (full >= size) n = text ? chr_utf8FitLength(text, size - 1) : 0;
  if (n > 0) memcpy(buffer, text, size_t(n));
  buffer[n] = 0;
  return full;
}

namespace {
int textQuery(void* record, const char* text) {
  auto* q = static_cast<api_TextQuery*>(record);
  q->length = api_copyText(text, q->buffer, q->size);
  return PSPBROWSER_OK;
}
}  // namespace

int pspBrowserGetState(int query, void* record) {
  if (gApi.state == API_NOT_INITIALISED) return PSPBROWSER_ERROR_NOT_STARTED;
  if (!record) return PSPBROWSER_ERROR;
  const uint32_t f = flags();
  switch (query) {
    // Gives the word of the last frame instead of computing a new one, so asking does not disturb
    // what api_computeStatus compares with.
    case PSPBROWSER_QUERY_STATUS: *static_cast<uint32_t*>(record) = gApi.lastStatus; return PSPBROWSER_OK;
    case PSPBROWSER_QUERY_GEOMETRY: {
      int* out = static_cast<int*>(record);
      // Without a page the position is reported as 0, 0. The size comes from the last geometry
      // event, or from the view size given at the start.
      out[0] = out[1] = 0;
      if (HST_getHeadHistoryNode()) view_getScroll(&out[0], &out[1]);
      lock();
      out[2] = gApi.geometry[2];
      out[3] = gApi.geometry[3];
      unlock();
      return PSPBROWSER_OK;
    }
    case PSPBROWSER_QUERY_UNIT_ID: return textQuery(record, core_config ? core_config->unitId : nullptr);
    case PSPBROWSER_INPUT_REQUEST: {
      // Tests the flag and not the text, because inputText is kept after the answer and would
      // otherwise be reported again.
      if (!(f & F_INPUT)) return PSPBROWSER_ERROR;
      auto* q = static_cast<api_TextQuery*>(record);
      lock();
      q->length = api_copyText(gApi.inputText, q->buffer, q->size);
      q->first = gApi.inputFirst;
      q->second = gApi.inputSecond;
      unlock();
      return PSPBROWSER_OK;
    }
    case PSPBROWSER_ALERT:
    case PSPBROWSER_CONFIRM:
    case PSPBROWSER_PROMPT: {
      const int kind = query == PSPBROWSER_ALERT     ? API_DIALOG_ALERT
                       : query == PSPBROWSER_CONFIRM ? API_DIALOG_CONFIRM
                                                     : API_DIALOG_PROMPT;
      lock();
      DialogEntry* e = gApi.dialogs;
      int result = PSPBROWSER_ERROR;
      // The kind at the head and the raised bit must both match, so a query for a dialog that
      // another one covers fails instead of giving the wrong text.
      if (e && e->dialog.kind == kind && (f & dialogBit(kind))) {
        // The text is taken by its length and copied into a string, because textQuery needs a
        // terminated one.
        std::string text(e->dialog.text[0] ? e->dialog.text[0] : "", size_t(e->dialog.textLength[0]));
        textQuery(record, text.c_str());
        result = PSPBROWSER_OK;
      }
      unlock();
      return result;
    }
    case PSPBROWSER_READ_ERROR:
      lock();
      *static_cast<int*>(record) = (f & F_READ_ERROR) ? gApi.readErrorDetail : 0;
      unlock();
      return PSPBROWSER_OK;
    case PSPBROWSER_QUERY_URL:
    case PSPBROWSER_QUERY_TITLE: {
      char* text = query == PSPBROWSER_QUERY_URL ? HST_copyURIAt(0) : HST_copyTitleAt(0);
      if (!text) return PSPBROWSER_ERROR;
      textQuery(record, text);
      E_hostFree(text);
      return PSPBROWSER_OK;
    }
    case PSPBROWSER_EXEC_DOWNLOAD: {
      lock();
      int result = PSPBROWSER_ERROR;
      // Tests the record and not F_OFFER, so the query also works after the offer has been
      // accepted and while the download runs.
      if (gApi.offer) {
        auto* q = static_cast<api_TextQuery*>(record);
        q->length = api_copyText(gApi.offer->url, q->buffer, q->size);
        q->mimeLength = api_copyText(gApi.offer->mimeType, q->mimeBuffer, q->mimeSize);
        q->offeredSize = gApi.offer->size;
        result = PSPBROWSER_OK;
      }
      unlock();
      return result;
    }
    case PSPBROWSER_EXEC_DOWNLOADING:
      // The amount remains readable after the end until the host acknowledges it, which clears
      // F_DOWNLOAD_END.
      if (!(f & (F_DOWNLOADING | F_CANCELLING | F_DOWNLOAD_END))) return PSPBROWSER_ERROR;
      lock();
      *static_cast<int*>(record) = (f & (F_LOADING | F_DOWNLOAD_END | F_REQUESTED)) ? gApi.transferValue : 0;
      unlock();
      return PSPBROWSER_OK;
    default: return PSPBROWSER_ERROR;
  }
}

// ---- Core events (message thread)

int api_readErrorDetail(int result) {
  // The detail keeps the distance from the base: 1404 gives PSPBROWSER_READ_ERROR_STATUS + 4. 1401
  // is left out by the ranges and gives 0, as does a result outside both groups. 1602 gives
  // PSPBROWSER_READ_ERROR_CERT + 2.
  if (result == kStatusResultBase) return PSPBROWSER_READ_ERROR_STATUS;
  if (result >= kStatusResultBase + 2 && result <= kStatusResultBase + 16) {
    return PSPBROWSER_READ_ERROR_STATUS + result - kStatusResultBase;
  }
  if (result >= kTlsResultBase && result <= kTlsResultBase + 4)
    return PSPBROWSER_READ_ERROR_CERT + result - kTlsResultBase;
  return 0;
}

namespace {

void onDialog(api_Dialog* dialog, api_DialogAnswer* answer) {
  // Declined is the answer for each early return below, so the core is not left waiting for a
  // dialog the host will not see.
  answer->state = API_ANSWER_DECLINED;
  const uint32_t bit = dialogBit(dialog->kind);
  if (!bit) return;  // declined at once by the bridge
  DialogEntry* e = static_cast<DialogEntry*>(E_malloc(nullptr, sizeof(DialogEntry)));
  if (!e) {
    setFlags(F_FATAL);
    return;
  }
  *e = DialogEntry{nullptr, bit, *dialog, *answer};
  lock();
  // The newest dialog goes on top. Its bit replaces that of the one below, which answerDialog
  // raises again later.
  e->next = gApi.dialogs;
  gApi.dialogs = e;
  clearFlags(F_DIALOGS & ~bit);
  setFlags(bit);
  unlock();
  // Tells the core that the answer follows through core_sendDialogAnswer.
  answer->state = API_ANSWER_LATER;
}

void onLoadEnd(int result) {
  // The flags decide what kind of load has ended, and the order of the tests matters: a cancelled
  // download or post is recognised before the running one, so that stopping it is not reported as
  // an error.
  clearFlags(F_REQUESTED);
  const uint32_t f = flags();
  if (f & F_CANCELLING) {
    clearFlags(F_LOADING | F_DOWNLOAD_BITS);
  } else if (f & F_DOWNLOADING) {
    clearFlags(F_LOADING | F_DOWNLOAD_BITS);
    setFlags(result == 0 ? F_DOWNLOAD_END : F_DOWNLOAD_ERROR);
  } else if (f & F_POST_CANCEL) {
    clearFlags(F_LOADING | F_POST_BITS);
  } else if (f & F_POSTING) {
    clearFlags(F_LOADING | F_POST_BITS);
    if (result != 0) setFlags(F_POST_ERROR);
  } else {
    clearFlags(F_READ_ERROR);
    lock();
    // Written before F_READ_ERROR is raised, so a host that sees the error can already read its
    // detail.
    if (result >= 2) gApi.readErrorDetail = api_readErrorDetail(result);
    unlock();
    if (result != 0) setFlags(F_READ_ERROR);
    clearFlags(F_LOADING);
    // After a fatal error the last page stays as it was, because restart wants to return to it.
    if (!(flags() & F_FATAL)) {
      char* url = HST_copyURIAt(0);
      lock();
      release(gApi.lastPageURL);
      gApi.lastPageURL = url;
      unlock();
    }
  }
}

void onOffer(const api_DownloadOffer* offer) {
  // An offer that comes during another download is ignored, and so is one without a type. Nothing
  // is changed, so the running download keeps its record.
  if ((flags() & F_DOWNLOAD_BITS) || !offer || !offer->mimeType || !gApi.downloadTypes) return;
  bool wanted = false;
  // The type must match an entry exactly, including case and any parameters behind it.
  for (char** t = gApi.downloadTypes; *t && !wanted; ++t) wanted = strcmp(*t, offer->mimeType) == 0;
  if (!wanted) return;
  api_DownloadInfo* info = static_cast<api_DownloadInfo*>(E_malloc(nullptr, sizeof(api_DownloadInfo)));
  char* url = copyOf(offer->url);
  char* type = copyOf(offer->mimeType);
  // The three allocations are tested together; release skips the ones that failed.
  if (!info || !url || !type) {
    release(info);
    release(url);
    release(type);
    setFlags(F_FATAL);
    return;
  }
  *info = api_DownloadInfo{url, type, offer->size};
  lock();
  dropOffer();
  gApi.offer = info;
  unlock();
  // Raised after the record is in place, so a host that sees the offer can query it at once.
  setFlags(F_OFFER);
}

void onProcList(const core_EventRecord* record) {
  const auto* list = static_cast<const core_ProcList*>(record->payload.get());
  if (!list || record->length < int(sizeof(int32_t))) return;
  const int room = int((size_t(record->length) - offsetof(core_ProcList, entries)) / sizeof(core_ProcEntry));
  // The count comes with the record and is held between 0 and what the record can contain: -1
  // gives 0, and 5 with room for 3 gives 3.
  const int count = list->count < 0 ? 0 : list->count > room ? room : list->count;
  // The origin is checked once for the whole list. An empty list skips the check and ends at the
  // test for an empty result below.
  if (count > 0 && !originAllowed()) return;
  lst_Node fresh;
  lst_init(&fresh);
  for (int i = 0; i < count; ++i) {
    url_Info* url = url_parse(list->entries[i].url);
    if (!url) {
      // The list is taken whole or not at all: when memory runs out, the entries built so far are
      // dropped and the pending list is not touched.
      freeProcEntries(&fresh);
      setFlags(F_FATAL);
      return;
    }
    if (!namesHandler(&gApi.listProcHandlers, url)) {
      url_free(url);
      // An entry that names no list handler is left out, and the others go on.
      continue;
    }
    ProcEntryNode* node = static_cast<ProcEntryNode*>(E_malloc(nullptr, sizeof(ProcEntryNode)));
    if (!node) {
      url_free(url);
      freeProcEntries(&fresh);
      setFlags(F_FATAL);
      return;
    }
    *node = ProcEntryNode{{}, url, {}};
    memcpy(node->words, list->entries[i].words, sizeof node->words);
    lst_append(&fresh, &node->link);
  }
  // With nothing usable the earlier list stays pending instead of being replaced by an empty one.
  if (!lst_next(&fresh, nullptr)) return;
  lock();
  // A new list replaces one the host thread has not fetched yet; the two are not joined.
  freeProcEntries(&gApi.pendingProcList);
  while (lst_Node* n = lst_popHead(&fresh)) lst_append(&gApi.pendingProcList, n);
  unlock();
}

}  // namespace

// ---- Core events (message thread): one handler per host event type; types without a row change
// nothing here.

namespace {

void evRunning(void*, void*) {
  lock();
  char* url = gApi.pendingURL;
  gApi.pendingURL = nullptr;
  // Changed under the mutex together with taking the URL, which is what cmdOpen relies on. The old
  // value tells whether a stop was asked for during the start.
  const int before = gApi.state.exchange(API_CORE_RUNNING);
  unlock();
  if (before == API_STOP_REQUESTED) {
    // The stop wins over a page that was to be opened, so the pending URL is dropped.
    release(url);
    url = nullptr;
    core_stop();
  }
  if (url) {
    core_open(url, nullptr, 0, 0);
    release(url);
  }
}

void evEnded(void*, void*) {
  int expected = API_RESTART_STOPPING;
  // An end during a restart hands over to pspBrowserUpdate and leaves F_ALIVE set, so the host
  // does not see the browser as not running. In another state the end is final.
  if (!gApi.state.compare_exchange_strong(expected, API_RESTART_PENDING)) clearFlags(F_ALIVE);
}

void loadingFlags(int transferValue) {
  // F_LOADING goes up before F_REQUESTED goes down. The status reports busy for either bit, so a
  // frame in between still sees busy.
  setFlags(F_LOADING);
  clearFlags(F_REQUESTED);
  lock();
  gApi.transferValue = transferValue;
  unlock();
}

void evOpening(void*, void*) { loadingFlags(0); }

void evProgress(void* argument, void*) { loadingFlags(static_cast<const api_Progress*>(argument)->received); }

void evDone(void* argument, void*) { onLoadEnd(*static_cast<const int*>(argument)); }

void evNavigation(void*, void*) { setFlags(F_REQUESTED); }

void evSubmission(void*, void*) {
  setFlags(F_REQUESTED);
  // Here the core reports the submission that cmdStopLoading could not stop because it had not
  // begun.
  if (flags() & F_POST_CANCEL) {
    core_stopLoading();
    // The cancel mark has done its work, so the end of this load is handled by the general branch
    // of onLoadEnd.
    clearFlags(F_POST_CANCEL);
  } else if (flags() & F_POST_REQUESTED) {
    clearFlags(F_POST_REQUESTED);
    setFlags(F_POSTING);
  }
}

void evProc(void* argument, void*) {
  url_Info* url = url_parse(static_cast<const char*>(argument));
  if (!url) {
    setFlags(F_FATAL);
    return;
  }
  // The handler is looked up first and the origin second, since the origin check copies and parses
  // the page's URL. Both must hold before the URL is kept for the host thread.
  if (namesHandler(&gApi.procHandlers, url) && originAllowed()) {
    lock();
    url_free(gApi.pendingProcURL);
    gApi.pendingProcURL = url;
    unlock();
  } else {
    url_free(url);
  }
}

void evDownload(void* argument, void*) { onOffer(static_cast<const api_DownloadOffer*>(argument)); }

void evDialog(void* argument, void* answer) {
  onDialog(static_cast<api_Dialog*>(argument), static_cast<api_DialogAnswer*>(answer));
}

void evOutOfMemory(void*, void*) {
  clearFlags(F_REQUESTED);
  // While the core stops for a restart the shortage is already being dealt with; raising the flag
  // again would report a second fatal error.
  if (gApi.state != API_RESTART_STOPPING) setFlags(F_FATAL);
}

void evGeometry(void* argument, void*) {
  const auto* record = static_cast<const core_EventRecord*>(argument);
  // Six 32-bit values are read below, so a shorter record is ignored and the old geometry stays.
  if (!record->payload || record->length < 6 * 4) return;
  int32_t v[6];
  memcpy(v, record->payload.get(), sizeof v);
  lock();
  gApi.geometry[0] = v[0];
  gApi.geometry[1] = v[1];
  // Values 4 and 5 are the ones PSPBROWSER_QUERY_GEOMETRY reports as size; values 2 and 3 of the
  // record are not kept.
  gApi.geometry[2] = v[4];
  gApi.geometry[3] = v[5];
  unlock();
}

void evInputRequest(void* argument, void*) {
  const auto* record = static_cast<const core_EventRecord*>(argument);
  const auto* request = static_cast<const core_InputRequest*>(record->payload.get());
  if (!request || record->length < int(sizeof(core_InputRequest))) return;
  // Copied before the mutex is taken, so a lack of memory leaves the earlier request complete.
  char* text = copyOf(request->text);
  if (!text) {
    setFlags(F_FATAL);
    return;
  }
  lock();
  release(gApi.inputText);
  gApi.inputText = text;
  gApi.inputFirst = request->first;
  gApi.inputSecond = request->second;
  unlock();
  // The flag follows the data: the host may query as soon as it sees the bit.
  setFlags(F_INPUT);
}

void evProcList(void* argument, void*) { onProcList(static_cast<const core_EventRecord*>(argument)); }

void evTextPair(void* argument, void*) {
  const auto* record = static_cast<const core_EventRecord*>(argument);
  const auto* pair = static_cast<const core_TextPair*>(record->payload.get());
  if (!pair || record->length < int(sizeof(core_TextPair))) return;
  const char* first = pair->first.get();
  const char* second = pair->second.get();
  // Each length counts the terminator, and a null text takes no room. For "ab" and "c" that is 3
  // and 2 bytes, with the second text starting 3 bytes behind the first. Null stays null for the
  // hook and does not become an empty text.
  const size_t n1 = first ? strlen(first) + 1 : 0, n2 = second ? strlen(second) + 1 : 0;
  TextPair* block = static_cast<TextPair*>(E_malloc(nullptr, sizeof(TextPair) + n1 + n2));
  if (!block) {
    setFlags(F_FATAL);
    return;
  }
  char* at = reinterpret_cast<char*>(block + 1);
  block->first = first ? static_cast<char*>(memcpy(at, first, n1)) : nullptr;
  block->second = second ? static_cast<char*>(memcpy(at + n1, second, n2)) : nullptr;
  lock();
  // A pair the host thread has not fetched yet is replaced, so the hook sees the latest one.
  release(gApi.textPair);
  gApi.textPair = block;
  unlock();
}

void evNotify(void*, void*) { gApi.notifyPending = 1; }

void evFrameset(void*, void*) {
  // Loads the host's own page for framesets if one was configured. The pointer comes from the
  // host's data and must still be valid here.
  if (gApi.config.framesetPage) core_open(gApi.config.framesetPage, nullptr, 1, 0);
  clearFlags(F_READ_ERROR);
}

constexpr struct {
  int type;
  void (*handler)(void* argument, void* answer);
} kCoreEvents[] = {
    {API_EV_RUNNING, evRunning},
    {API_EV_ENDED, evEnded},
    {API_EV_OPENING, evOpening},
    {API_EV_PROGRESS, evProgress},
    {API_EV_DONE, evDone},
    {API_EV_NAVIGATION, evNavigation},
    {API_EV_SUBMISSION, evSubmission},
    {API_EV_PROC, evProc},
    {API_EV_DOWNLOAD, evDownload},
    {API_EV_DIALOG, evDialog},
    {API_EV_OUT_OF_MEMORY, evOutOfMemory},
    {API_EV_GEOMETRY, evGeometry},
    {API_EV_INPUT_REQUEST, evInputRequest},
    {API_EV_PROC_LIST, evProcList},
    {API_EV_TEXT_PAIR, evTextPair},
    {API_EV_NOTIFY, evNotify},
    {API_EV_FRAMESET, evFrameset},
};

}  // namespace

// Called on the message thread, so the handlers only set flags and store data under the mutex; the
// host's own functions run later from pspBrowserUpdate.
void api_onCoreEvent(int type, void* argument, void* answer) {
  for (const auto& row : kCoreEvents) {
    if (row.type == type) return row.handler(argument, answer);
  }
}
