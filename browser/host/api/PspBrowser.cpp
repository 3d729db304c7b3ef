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
constexpr uint32_t F_UPDATE = 0x200;
constexpr uint32_t F_ALERT = 0x400;
constexpr uint32_t F_CONFIRM = 0x800;
constexpr uint32_t F_PROMPT = 0x1000;
constexpr uint32_t F_PASSWORD = 0x2000;
constexpr uint32_t F_SSL_IN = 0x4000;
constexpr uint32_t F_SSL_OUT = 0x8000;
constexpr uint32_t F_DIALOGS = 0xFC00;
constexpr uint32_t F_OFFER = 0x10000;
constexpr uint32_t F_READY = 0x20000;
constexpr uint32_t F_DOWNLOADING = 0x40000;
constexpr uint32_t F_CANCELLING = 0x80000;
constexpr uint32_t F_DOWNLOAD_END = 0x100000;
constexpr uint32_t F_DOWNLOAD_ERROR = 0x200000;
constexpr uint32_t F_DOWNLOAD_BITS = 0x3F0000;
constexpr uint32_t F_POST_REQUESTED = 0x400000;
constexpr uint32_t F_POSTING = 0x800000;
constexpr uint32_t F_POST_CANCEL = 0x1000000;
constexpr uint32_t F_POST_ERROR = 0x2000000;
constexpr uint32_t F_POST_BITS = 0x3C00000;
constexpr uint32_t F_FATAL = 0x4000000;
constexpr uint32_t F_REQUESTED = 0x8000000;

constexpr const char* kDefaultHome = "file://host0:/www/index.html";
constexpr const char* kDefaultColor = "#FFFFFF";
constexpr const char* kUserAgent = "QDNV PSP BROWSER 0209";
constexpr int kFontSlots = 10;
constexpr int kOriginSlots = 8;
constexpr int kOriginLength = 64;

struct DialogEntry {
  DialogEntry* next;
  uint32_t bit;
  api_Dialog dialog;
  api_DialogAnswer answer;
};

struct HandlerNode {
  lst_Node link;
  char* name;
  pspBrowserProcFunc function;
  pspBrowserListProcFunc listFunction;
  void* user;
};

struct ProcEntryNode {
  lst_Node link;
  url_Info* url;
  int32_t words[4];
};

struct DownloadInfo {
  char* url;
  char* mimeType;
  int size;
};

struct TextPair {
  char* first;
  char* second;
};

struct ApiState {
  std::atomic<int> state{0};
  std::atomic<uint32_t> flags{0};
  std::atomic<uint32_t> lastStatus{0};
  int readErrorDetail = 0;
  char* pendingURL = nullptr;
  char* lastPageURL = nullptr;
  pspBrowserInitData config{};
  int geometry[4] = {};
  int inputFirst = 0, inputSecond = 0;
  char* inputText = nullptr;
  TextPair* textPair = nullptr;
  pspBrowserTextHook textHook = nullptr;
  int textHookValue = 0;
  std::atomic<int> notifyPending{0};
  pspBrowserNotifyHook notifyHook = nullptr;
  int notifyHookValue = 0;
  DialogEntry* dialogs = nullptr;
  url_Info* pendingProcURL = nullptr;
  lst_Node procHandlers{};
  lst_Node pendingProcList{};
  lst_Node listProcHandlers{};
  char** downloadTypes = nullptr;
  int transferValue = 0;
  DownloadInfo* offer = nullptr;
  OS_mutex_t mutex = nullptr;
  int fontCount = 0;
  const pspBrowserFont* fonts[kFontSlots] = {};
  int codingAfterRestart = 0;
};

ApiState gApi;
// Origins allowed to call "proc:" handlers: static, so they outlive the pool over a restart.
char gOrigins[kOriginSlots][kOriginLength];
int gOriginCount = 0;

void setFlags(uint32_t bits) { gApi.flags.fetch_or(bits); }
void clearFlags(uint32_t bits) { gApi.flags.fetch_and(~bits); }
uint32_t flags() { return gApi.flags.load(); }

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

char* copyOf(const char* text) {
  if (!text) text = "";
  const size_t n = strlen(text);
  char* copy = static_cast<char*>(E_malloc(nullptr, n + 1));
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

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
  if (gApi.state == 0) return -5;
  if (!name || !*name || (!function && !listFunction)) return -1;
  lock();
  const bool exists = findHandler(list, name) != nullptr;
  unlock();
  if (exists) return -1;
  HandlerNode* h = static_cast<HandlerNode*>(E_hostMalloc(sizeof(HandlerNode)));
  char* copy = h ? static_cast<char*>(E_hostMalloc(strlen(name) + 1)) : nullptr;
  if (!h || !copy) {
    if (h) E_hostFree(h);
    setFlags(F_FATAL);
    return -1;
  }
  memcpy(copy, name, strlen(name) + 1);
  *h = HandlerNode{{}, copy, function, listFunction, user};
  lock();
  lst_append(list, &h->link);
  unlock();
  return 0;
}

bool isProc(const url_Info* url) { return url && url->scheme && strcasecmp(url->scheme, "proc:") == 0; }

bool namesHandler(lst_Node* list, const url_Info* url) {
  if (!isProc(url) || !url->host) return false;
  lock();
  const bool found = findHandler(list, url->host) != nullptr;
  unlock();
  return found;
}

// The origin of the page shown now: its host without user information and port, or the device of a
// "file:" page.
bool originAllowed() {
  char* uri = HST_copyURIAt(0);
  if (!uri) return false;
  url_Info* page = url_parse(uri);
  E_hostFree(uri);
  bool allowed = false;
  if (page && page->scheme && page->host) {
    std::string host = page->host;
    const size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    const bool file = strcasecmp(page->scheme, "file:") == 0;
    if (!file) {
      const size_t colon = host.find(':');
      if (colon != std::string::npos) host.erase(colon);
    }
    if (file && strcasecmp(host.c_str(), "disc0:") == 0) allowed = true;
    for (int i = 0; i < gOriginCount && !allowed; ++i) {
      allowed = strcasecmp(gOrigins[i], host.c_str()) == 0;
    }
  }
  url_free(page);
  return allowed;
}

// ---- Dialogs (under the API mutex)

uint32_t dialogBit(int kind) {
  switch (kind) {
    case 0: return F_ALERT;
    case 1: return F_CONFIRM;
    case 4: return F_PROMPT;
    case 3: return F_PASSWORD;
    case 6: return F_SSL_IN;
    case 7: return F_SSL_OUT;
    default: return 0;
  }
}

void freeDialogEntry(DialogEntry* e) {
  if (e->dialog.record) {
    release(e->dialog.record->payload.get());
    release(e->dialog.record);
  }
  release(e->answer.first);
  release(e->answer.second);
  release(e);
}

// ---- Status

uint32_t computeStatus() {
  const uint32_t f = flags();
  uint32_t high = 0;
  if (!(f & F_ALIVE)) high |= PSPBROWSER_STATUS_NOT_RUNNING;
  if (f & F_MODE_REPEAT) high |= 0x1000000;
  if (f & F_MODE_X) high |= 0x2000000;
  if (f & F_MODE_Y) high |= 0x4000000;
  if (f & F_POINTER) high |= PSPBROWSER_STATUS_POINTER;
  if (f & (F_LOADING | F_REQUESTED)) high |= PSPBROWSER_STATUS_BUSY;
  if (f & F_CONNECTED) high |= PSPBROWSER_STATUS_CONNECTED;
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
  int code = 0;
  for (const auto& row : kPriority) {
    if (f & row.bits) {
      code = row.code;
      break;
    }
  }
  if (f & F_UPDATE) {
    const int last = int(gApi.lastStatus.load() & PSPBROWSER_STATUS_CODE);
    if (!(code != 0 && code == last)) code = PSPBROWSER_EXEC_UPDATE;
  }
  return high | uint32_t(code);
}

// ---- Pending work run in the host thread by pspBrowserUpdate

void runPendingProc() {
  lock();
  url_Info* url = gApi.pendingProcURL;
  gApi.pendingProcURL = nullptr;
  unlock();
  if (!url) return;
  if (isProc(url)) {
    lock();
    HandlerNode* h = findHandler(&gApi.procHandlers, url->host);
    pspBrowserProcFunc function = h ? h->function : nullptr;
    void* user = h ? h->user : nullptr;
    unlock();
    if (function) {
      const char* path = url->path && url->path[0] && url->path[1] ? url->path + 1 : nullptr;
      const char* query = url->query && url->query[0] && url->query[1] ? url->query + 1 : nullptr;
      function(path, query, user);
    }
  }
  url_free(url);
}

void runPendingProcList() {
  lst_Node local;
  lst_init(&local);
  lock();
  while (lst_Node* n = lst_popHead(&gApi.pendingProcList)) lst_append(&local, n);
  unlock();
  while (lst_Node* n = lst_popHead(&local)) {
    ProcEntryNode* e = reinterpret_cast<ProcEntryNode*>(n);
    if (isProc(e->url)) {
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
    url_free(e->url);
    release(e);
  }
}

int pspProc(const char* path, const char*, void*) {
  if (!path) return -1;
  if (strcmp(path, "backward") == 0) return core_canGoBack() ? pspBrowserSetState(PSPBROWSER_CMD_BACK, nullptr) : 0;
  if (strcmp(path, "forward") == 0) {
    return core_canGoForward() ? pspBrowserSetState(PSPBROWSER_CMD_FORWARD, nullptr) : 0;
  }
  if (strcmp(path, "reload") == 0) return pspBrowserSetState(PSPBROWSER_CMD_RELOAD, nullptr);
  return -1;
}

// Frees what the interface holds in the pool (pspBrowserExit and a failed start).
void releaseRecords() {
  lock();
  release(gApi.pendingURL);
  gApi.pendingURL = nullptr;
  release(gApi.inputText);
  gApi.inputText = nullptr;
  while (DialogEntry* e = gApi.dialogs) {
    gApi.dialogs = e->next;
    freeDialogEntry(e);
  }
  release(gApi.lastPageURL);
  gApi.lastPageURL = nullptr;
  url_free(gApi.pendingProcURL);
  gApi.pendingProcURL = nullptr;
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
  if (gApi.mutex) OS_mutex_delete(gApi.mutex);
  gApi.mutex = nullptr;
}

// The NULL-terminated array of the non-empty download types: one block, the pointers then the texts.
char** buildDownloadTypes(const pspBrowserInitData* data) {
  size_t count = 0, bytes = 0;
  for (const char* t : data->downloadTypes) {
    if (t && *t) {
      ++count;
      bytes += strlen(t) + 1;
    }
  }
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
  DialogEntry* e = gApi.dialogs;
  const uint32_t bit = dialogBit(kind);
  if (!e || e->dialog.kind != kind || !(flags() & bit)) {
    unlock();
    return -1;
  }
  api_DialogAnswer& a = e->answer;
  switch (kind) {
    case 0:
    case 6:
      a.state = 1;
      break;
    case 1:
    case 7:
      a.state = *static_cast<int*>(argument) == 0 ? 1 : 0;
      break;
    case 4: {
      const auto* p = static_cast<api_PromptAnswer*>(argument);
      a.state = p->cancel == 0 ? 1 : 0;
      if (a.state == 1) a.first = copyOf(p->text);
      break;
    }
    case 3: {
      const auto* p = static_cast<api_PasswordAnswer*>(argument);
      a.state = p->cancel == 0 ? 1 : 0;
      if (a.state == 1) {
        a.first = copyOf(p->user);
        a.second = copyOf(p->password);
      }
      break;
    }
    default:
      break;
  }
  gApi.dialogs = e->next;
  clearFlags(F_DIALOGS);
  if (gApi.dialogs) setFlags(gApi.dialogs->bit);
  unlock();
  const int result = core_sendDialogAnswer(&e->dialog, &e->answer);
  release(e);
  return result;
}

void openFlags() {
  setFlags(F_REQUESTED);
  clearFlags(F_READ_ERROR);
}

void restart() {
  std::string url = gApi.lastPageURL ? gApi.lastPageURL : gApi.config.homeURL ? gApi.config.homeURL : kDefaultHome;
  pspBrowserInitData config = gApi.config;
  config.flags |= PSPBROWSER_KEEP_COOKIES;
  const int fontCount = gApi.fontCount;
  const pspBrowserFont* fonts[kFontSlots];
  memcpy(fonts, gApi.fonts, sizeof fonts);
  pspBrowserExit();
  if (pspBrowserInit(&config) != 0) return;
  pspBrowserSetState(PSPBROWSER_CMD_OPEN, const_cast<char*>(url.c_str()));
  for (int i = 0; i < fontCount; ++i) pspBrowserAddFont(fonts[i]);
  gApi.codingAfterRestart = 0;
  core_setCharacterCoding(gApi.codingAfterRestart);
}

}  // namespace

// ---- Start and stop

int pspBrowserInit(const pspBrowserInitData* data) {
  if (gApi.state != 0 || !data) return -1;
  const view_Display display{data->frameBuffer, data->bufferWidth, data->bufferHeight, data->viewWidth,
                             data->viewHeight,  data->flags & 0x27000000u, data->fontSize};
  if (view_init(&display) != 0) return -1;
  if (core_init(data->heapBlock, data->heapSize) != 0) {
    view_term();
    return -1;
  }
  auto fail = [](int result, wgt_Node* root) {
    releaseRecords();
    if (root && !core_record->root) wgt_destroy(root);
    core_term();
    view_term();
    gApi.flags.fetch_and(~F_ALIVE);
    gApi.state = 0;
    return result;
  };
  if (core_setCookieBlock(data->workBlock, data->workSize, int(data->flags & PSPBROWSER_KEEP_COOKIES)) < 0) {
    return fail(-3, nullptr);
  }
  const char* suffix = data->userAgentSuffix ? data->userAgentSuffix : "";
  std::string agent = std::string(kUserAgent) + suffix;
  core_record->keyNavigation = (data->flags & PSPBROWSER_POINTER_MODE) ? 0 : 1;
  if (core_setThreadPriority(data->threadPriority) != 0 ||
      core_setKeyNavigation(core_record->keyNavigation) != 0 || core_setUnitId(data->unitId) != 0 ||
      core_setBgColor(data->bgColor ? data->bgColor : kDefaultColor) != 0 ||
      core_setHomePage(data->homeURL ? data->homeURL : kDefaultHome) != 0 ||
      core_setUserAgent(agent.c_str()) != 0 || core_setCacheSize(data->cacheSize < 0 ? 0 : data->cacheSize) != 0) {
    return fail(-1, nullptr);
  }
  gApi.config = *data;
  wgt_Node* root = wgt_create(nullptr);
  if (!root) return fail(-1, nullptr);
  wgt_setPosition(root, 0, 0);
  wgt_setSize(root, data->viewWidth, data->viewHeight);
  applyColor(root, data->bgColor);
  wgt_show(root);
  wgt_setFocus(root, 1);
  gApi.mutex = OS_mutex_create();
  if (!gApi.mutex || OS_mutex_init(gApi.mutex, nullptr) != 0) return fail(-1, root);
  lst_init(&gApi.procHandlers);
  lst_init(&gApi.pendingProcList);
  lst_init(&gApi.listProcHandlers);
  gApi.pendingProcURL = nullptr;
  gApi.state = 1;  // the handler lists need it
  if (addHandler(&gApi.procHandlers, "psp", pspProc, nullptr, nullptr) != 0) return fail(-1, root);
  gApi.downloadTypes = buildDownloadTypes(data);
  if (!gApi.downloadTypes) return fail(-1, root);
  gApi.offer = nullptr;
  gApi.transferValue = 0;
  gApi.textPair = nullptr;
  gApi.textHook = nullptr;
  gApi.notifyHook = nullptr;
  gApi.textHookValue = gApi.notifyHookValue = 0;
  gApi.notifyPending = 0;
  gApi.readErrorDetail = 0;
  uint32_t f = F_ALIVE;
  if (data->flags & PSPBROWSER_POINTER_MODE) f |= F_POINTER;
  if (data->flags & 0x2000000) f |= F_MODE_X;
  if (data->flags & 0x4000000) f |= F_MODE_Y;
  if (data->flags & 0x1000000) f |= F_MODE_REPEAT;
  gApi.flags = f;
  gApi.lastStatus = 0;
  gApi.geometry[0] = gApi.geometry[1] = 0;
  gApi.geometry[2] = data->viewWidth;
  gApi.geometry[3] = data->viewHeight;
  if (core_start(root, api_onCoreEvent) != 0) return fail(-1, root);
  gApi.fontCount = 0;
  memset(gApi.fonts, 0, sizeof gApi.fonts);
  gApi.codingAfterRestart = 0;
  return 0;
}

int pspBrowserExit() {
  if (gApi.state == 0) return -1;
  // The tasks end first, so that the message thread no longer reaches what is freed below.
  core_stop();
  core_join();
  releaseRecords();
  core_term();
  const int viewResult = view_term();
  gApi.state = 0;
  return viewResult == 0 ? 0 : -1;
}

int pspBrowserAddFont(const pspBrowserFont* font) {
  if (gApi.state == 0 || !font) return -1;
  if (fnt_addRange(font) != 1) return -1;
  if (gApi.fontCount < kFontSlots) gApi.fonts[gApi.fontCount++] = font;
  return 0;
}

int pspBrowserAddProc(const char* name, pspBrowserProcFunc function, void* user) {
  return addHandler(&gApi.procHandlers, name, function, nullptr, user);
}

int pspBrowserAddListProc(const char* name, pspBrowserListProcFunc function, void* user) {
  return addHandler(&gApi.listProcHandlers, name, nullptr, function, user);
}

int pspBrowserSetTextHook(pspBrowserTextHook hook, int value) {
  if (gApi.state == 0) return -5;
  if (gApi.textHook) return -1;
  gApi.textHook = hook;
  gApi.textHookValue = value;
  return 0;
}

int pspBrowserSetNotifyHook(pspBrowserNotifyHook hook, int value) {
  if (gApi.state == 0) return -5;
  if (gApi.notifyHook) return -1;
  gApi.notifyHook = hook;
  gApi.notifyHookValue = value;
  return 0;
}

int pspBrowserAllowProcOrigin(const char* host) {
  if (gApi.state == 0) return -5;
  if (!host || !*host || strlen(host) >= size_t(kOriginLength)) return -1;
  for (int i = 0; i < gOriginCount; ++i) {
    if (strcasecmp(gOrigins[i], host) == 0) return 0;
  }
  if (gOriginCount >= kOriginSlots) return -1;
  snprintf(gOrigins[gOriginCount++], kOriginLength, "%s", host);
  return 0;
}

// ---- The frame

uint32_t pspBrowserUpdate(const view_Input* input) {
  if (gApi.state == 0) return PSPBROWSER_STATUS_NOT_RUNNING;
  if (gApi.state == 4) {
    restart();
    if (gApi.state == 0) return PSPBROWSER_STATUS_NOT_RUNNING;
  }
  view_Input copy{};
  const bool give = input && (gApi.lastStatus.load() & PSPBROWSER_STATUS_CODE) == 0;
  if (give) copy = *input;
  const int view = view_update(give ? &copy : nullptr);
  if (view == 1) {
    setFlags(F_UPDATE);
  } else if (view != 0) {
    setFlags(F_FATAL);
  }
  runPendingProc();
  runPendingProcList();
  lock();
  TextPair* pair = gApi.textPair;
  gApi.textPair = nullptr;
  unlock();
  if (pair) {
    if (gApi.textHook) gApi.textHook(pair->first, pair->second, gApi.textHookValue);
    release(pair);
  }
  if (gApi.notifyPending.exchange(0) && gApi.notifyHook) gApi.notifyHook(gApi.notifyHookValue);
  int apState = 0;
  if (sceNetApctlGetState(&apState) == 0 && apState == 4) {
    setFlags(F_CONNECTED);
  } else {
    clearFlags(F_CONNECTED);
  }
  const uint32_t status = computeStatus();
  gApi.lastStatus = status;
  return status;
}

// ---- Commands

int pspBrowserSetState(int command, void* argument) {
  if (gApi.state == 0) return -5;
  const uint32_t f = flags();
  switch (command) {
    case PSPBROWSER_CMD_STOP: {
      clearFlags(F_REQUESTED);
      // Before the core runs the stop waits for it (core event 1 sees state 5).
      int starting = 1;
      if (!gApi.state.compare_exchange_strong(starting, 5)) {
        core_stop();
        clearFlags(F_READ_ERROR);
      }
      return 0;
    }
    case PSPBROWSER_CMD_STOP_LOADING:
      clearFlags(F_REQUESTED);
      if (f & F_POST_REQUESTED) {
        clearFlags(F_POST_REQUESTED);
        setFlags(F_POST_CANCEL);
        return 0;
      }
      if ((f & F_POSTING) && (f & F_LOADING)) setFlags(F_POST_CANCEL);
      return core_stopLoading();
    case PSPBROWSER_CMD_BACK:
    case PSPBROWSER_CMD_FORWARD: {
      const bool back = command == PSPBROWSER_CMD_BACK;
      if (!(back ? core_canGoBack() : core_canGoForward())) return -1;
      const int result = core_historyMove(back ? -1 : 1);
      if (result == 0) openFlags();
      return result;
    }
    case PSPBROWSER_CMD_RELOAD: {
      if (!HST_getHeadHistoryNode()) return -1;
      const int result = core_reload(0);
      if (result == 0) openFlags();
      return result;
    }
    case PSPBROWSER_CMD_BGCOLOR:
      if (!argument) return -1;
      if (core_setBgColor(static_cast<const char*>(argument)) != 0) return -1;
      if (core_record) applyColor(core_record->root, static_cast<const char*>(argument));
      if (core_reload(1) == 0) setFlags(F_REQUESTED);
      return 0;
    case PSPBROWSER_CMD_SCROLL: {
      if (!argument) return -1;
      const int* xy = static_cast<const int*>(argument);
      view_scrollTo(xy[0], xy[1]);
      return 0;
    }
    case PSPBROWSER_CMD_UNIT_ID:
      return argument ? core_setUnitId(static_cast<const char*>(argument)) : -1;
    case PSPBROWSER_CMD_FRAME_BUFFER:
      return argument ? view_setFrameBuffer(static_cast<uint16_t*>(argument)) : -1;
    case PSPBROWSER_INPUT_REQUEST:
      if (!(f & F_INPUT)) return -1;
      clearFlags(F_INPUT);
      return core_sendInputAnswer(static_cast<const char*>(argument));
    case PSPBROWSER_ALERT:
      return answerDialog(0, argument);
    case PSPBROWSER_CONFIRM:
      return argument ? answerDialog(1, argument) : -1;
    case PSPBROWSER_PROMPT:
      return argument ? answerDialog(4, argument) : -1;
    case PSPBROWSER_PASSWORD:
      return argument ? answerDialog(3, argument) : -1;
    case PSPBROWSER_SSL_IN:
      return answerDialog(6, argument);
    case PSPBROWSER_SSL_OUT:
      return argument ? answerDialog(7, argument) : -1;
    case PSPBROWSER_EXEC_UPDATE:
      view_framePresented();
      clearFlags(F_UPDATE);
      return 0;
    case PSPBROWSER_CMD_OPEN: {
      if (!argument) return -1;
      const char* url = static_cast<const char*>(argument);
      // Kept while the core starts; core event 1 takes it under the same lock.
      lock();
      if (gApi.state == 1) {
        char* copy = copyOf(url);
        if (copy) {
          release(gApi.pendingURL);
          gApi.pendingURL = copy;
        }
        unlock();
        if (!copy) return -1;
        openFlags();
        return 0;
      }
      unlock();
      const int result = core_open(url, nullptr, 0, 0);
      if (result == 0) openFlags();
      return result;
    }
    case PSPBROWSER_FATAL_ERROR:
      if (!(f & F_FATAL)) return -1;
      clearFlags(F_REQUESTED);
      // State 3 first: the core's end (core event 2) may come at once.
      gApi.state = 3;
      core_stop();
      clearFlags(F_FATAL);
      return 0;
    case PSPBROWSER_CMD_POST: {
      if (!argument) return -1;
      if ((f & (F_LOADING | F_REQUESTED)) || (f & F_POST_BITS)) return -1;
      const auto* post = static_cast<const api_PostArgs*>(argument);
      if (core_post(post->url, post->body, post->length) != 0) return -1;
      setFlags(F_REQUESTED | F_POST_REQUESTED);
      clearFlags(F_READ_ERROR);
      return 0;
    }
    case PSPBROWSER_SUBMIT_ERROR:
      if (!(f & F_POST_ERROR)) return -1;
      clearFlags(F_REQUESTED | F_POST_BITS);
      return 0;
    case PSPBROWSER_EXEC_DOWNLOAD:
      if (!(f & F_OFFER)) return -1;
      clearFlags(F_OFFER);
      setFlags(F_READY);
      return 0;
    case PSPBROWSER_EXEC_DOWNLOAD_READY: {
      if (!argument) return -1;
      if ((f & F_LOADING) || (f & (F_DOWNLOADING | F_CANCELLING | F_DOWNLOAD_END | F_DOWNLOAD_ERROR))) return -1;
      const auto* download = static_cast<const api_DownloadArgs*>(argument);
      if (core_startDownload(download->url, download->callback) != 0) return -1;
      clearFlags(F_OFFER | F_READY | F_READ_ERROR);
      setFlags(F_DOWNLOADING | F_REQUESTED);
      return 0;
    }
    case PSPBROWSER_EXEC_DOWNLOADING:
      if (!(f & (F_OFFER | F_READY | F_DOWNLOADING))) return -1;
      clearFlags(F_REQUESTED | F_OFFER | F_READY);
      if (f & F_DOWNLOADING) {
        core_stopLoading();
        clearFlags(F_DOWNLOADING);
        setFlags(F_CANCELLING);
      } else {
        lock();
        dropOffer();
        unlock();
      }
      return 0;
    case PSPBROWSER_EXEC_DOWNLOAD_END:
    case PSPBROWSER_EXEC_DOWNLOAD_ERROR: {
      const uint32_t need =
          command == PSPBROWSER_EXEC_DOWNLOAD_END ? (F_DOWNLOAD_END | F_DOWNLOAD_ERROR) : F_DOWNLOAD_ERROR;
      if (!(f & need)) return -1;
      clearFlags(F_REQUESTED | F_DOWNLOAD_BITS);
      lock();
      dropOffer();
      unlock();
      return 0;
    }
    case PSPBROWSER_CMD_DISPLAY_MODES: {
      if (!argument) return -1;
      const uint32_t bits = *static_cast<const uint32_t*>(argument);
      bool off = false;
      for (auto [arg, flag] : {std::pair<uint32_t, uint32_t>{0x2000000, F_MODE_X}, {0x4000000, F_MODE_Y}}) {
        if (bits & arg) {
          setFlags(flag);
        } else {
          off = off || (f & flag);
          clearFlags(flag);
        }
      }
      if (off) view_scrollTo(0, 0);
      view_setScrollAxes(bits & 0x6000000);
      return 0;
    }
    case PSPBROWSER_CMD_DROP_NEWER:
      return HST_dropEntries(HST_DROP_NEWER);
    case PSPBROWSER_CMD_DROP_OLDER:
      return HST_dropEntries(HST_DROP_OLDER);
    case PSPBROWSER_CMD_DROP_BOTH:
      return HST_dropEntries(HST_DROP_NEWER | HST_DROP_OLDER);
    default:
      return -1;
  }
}

// ---- Queries

int api_copyText(const char* text, char* buffer, int size) {
  const int full = text ? int(strlen(text)) : 0;
  if (!buffer || size <= 0) return full;
  int n = full;
  if (full >= size) n = text ? chr_utf8FitLength(text, size - 1) : 0;
  if (n > 0) memcpy(buffer, text, size_t(n));
  buffer[n] = 0;
  return full;
}

namespace {
int textQuery(void* record, const char* text) {
  auto* q = static_cast<api_TextQuery*>(record);
  q->length = api_copyText(text, q->buffer, q->size);
  return 0;
}
}  // namespace

int pspBrowserGetState(int query, void* record) {
  if (gApi.state == 0) return -5;
  if (!record) return -1;
  const uint32_t f = flags();
  switch (query) {
    case PSPBROWSER_QUERY_STATUS:
      *static_cast<uint32_t*>(record) = gApi.lastStatus;
      return 0;
    case PSPBROWSER_QUERY_GEOMETRY: {
      int* out = static_cast<int*>(record);
      out[0] = out[1] = 0;
      if (HST_getHeadHistoryNode()) view_getScroll(&out[0], &out[1]);
      lock();
      out[2] = gApi.geometry[2];
      out[3] = gApi.geometry[3];
      unlock();
      return 0;
    }
    case PSPBROWSER_QUERY_UNIT_ID:
      return textQuery(record, core_config ? core_config->unitId : nullptr);
    case PSPBROWSER_INPUT_REQUEST: {
      if (!(f & F_INPUT)) return -1;
      auto* q = static_cast<api_TextQuery*>(record);
      lock();
      q->length = api_copyText(gApi.inputText, q->buffer, q->size);
      q->first = gApi.inputFirst;
      q->second = gApi.inputSecond;
      unlock();
      return 0;
    }
    case PSPBROWSER_ALERT:
    case PSPBROWSER_CONFIRM:
    case PSPBROWSER_PROMPT: {
      const int kind = query == PSPBROWSER_ALERT ? 0 : query == PSPBROWSER_CONFIRM ? 1 : 4;
      lock();
      DialogEntry* e = gApi.dialogs;
      int result = -1;
      if (e && e->dialog.kind == kind && (f & dialogBit(kind))) {
        std::string text(e->dialog.text[0] ? e->dialog.text[0] : "", size_t(e->dialog.textLength[0]));
        textQuery(record, text.c_str());
        result = 0;
      }
      unlock();
      return result;
    }
    case PSPBROWSER_READ_ERROR:
      lock();
      *static_cast<int*>(record) = (f & F_READ_ERROR) ? gApi.readErrorDetail : 0;
      unlock();
      return 0;
    case PSPBROWSER_QUERY_URL:
    case PSPBROWSER_QUERY_TITLE: {
      char* text = query == PSPBROWSER_QUERY_URL ? HST_copyURIAt(0) : HST_copyTitleAt(0);
      if (!text) return -1;
      textQuery(record, text);
      E_hostFree(text);
      return 0;
    }
    case PSPBROWSER_EXEC_DOWNLOAD: {
      lock();
      int result = -1;
      if (gApi.offer) {
        auto* q = static_cast<api_TextQuery*>(record);
        q->length = api_copyText(gApi.offer->url, q->buffer, q->size);
        q->mimeLength = api_copyText(gApi.offer->mimeType, q->mimeBuffer, q->mimeSize);
        q->offeredSize = gApi.offer->size;
        result = 0;
      }
      unlock();
      return result;
    }
    case PSPBROWSER_EXEC_DOWNLOADING:
      if (!(f & (F_DOWNLOADING | F_CANCELLING | F_DOWNLOAD_END))) return -1;
      lock();
      *static_cast<int*>(record) = (f & (F_LOADING | F_DOWNLOAD_END | F_REQUESTED)) ? gApi.transferValue : 0;
      unlock();
      return 0;
    default:
      return -1;
  }
}

// ---- Core events (message thread)

int api_readErrorDetail(int result) {
  if (result == 1400) return 0x10000;
  if (result >= 1402 && result <= 1416) return 0x10000 + result - 1400;
  if (result >= 1600 && result <= 1604) return 0x20000 + result - 1600;
  return 0;
}

namespace {

void onDialog(api_Dialog* dialog, api_DialogAnswer* answer) {
  answer->state = 0;
  const uint32_t bit = dialogBit(dialog->kind);
  if (!bit) return;  // declined at once by the bridge
  DialogEntry* e = static_cast<DialogEntry*>(E_malloc(nullptr, sizeof(DialogEntry)));
  if (!e) {
    setFlags(F_FATAL);
    return;
  }
  *e = DialogEntry{nullptr, bit, *dialog, *answer};
  lock();
  e->next = gApi.dialogs;
  gApi.dialogs = e;
  clearFlags(F_DIALOGS & ~bit);
  setFlags(bit);
  unlock();
  answer->state = -1;
}

void onLoadEnd(int result) {
  clearFlags(F_REQUESTED);
  const uint32_t f = flags();
  if (f & F_CANCELLING) {
    clearFlags(F_LOADING | F_DOWNLOAD_BITS);
  } else if (f & F_DOWNLOADING) {
    clearFlags(F_LOADING | 0x300000 | 0xF0000);
    setFlags(result == 0 ? F_DOWNLOAD_END : F_DOWNLOAD_ERROR);
  } else if (f & F_POST_CANCEL) {
    clearFlags(F_LOADING | F_POST_BITS);
  } else if (f & F_POSTING) {
    clearFlags(F_LOADING | F_POST_ERROR | 0x1C00000);
    if (result != 0) setFlags(F_POST_ERROR);
  } else {
    clearFlags(F_READ_ERROR);
    lock();
    if (result >= 2) gApi.readErrorDetail = api_readErrorDetail(result);
    unlock();
    if (result != 0) setFlags(F_READ_ERROR);
    clearFlags(F_LOADING);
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
  if ((flags() & F_DOWNLOAD_BITS) || !offer || !offer->mimeType || !gApi.downloadTypes) return;
  bool wanted = false;
  for (char** t = gApi.downloadTypes; *t && !wanted; ++t) wanted = strcmp(*t, offer->mimeType) == 0;
  if (!wanted) return;
  DownloadInfo* info = static_cast<DownloadInfo*>(E_malloc(nullptr, sizeof(DownloadInfo)));
  char* url = copyOf(offer->url);
  char* type = copyOf(offer->mimeType);
  if (!info || !url || !type) {
    release(info);
    release(url);
    release(type);
    setFlags(F_FATAL);
    return;
  }
  *info = DownloadInfo{url, type, offer->size};
  lock();
  dropOffer();
  gApi.offer = info;
  unlock();
  setFlags(F_OFFER);
}

void onProcList(const core_EventRecord* record) {
  const auto* list = static_cast<const core_ProcList*>(record->payload.get());
  if (!list || record->length < int(sizeof(int32_t))) return;
  const int room = int((size_t(record->length) - offsetof(core_ProcList, entries)) / sizeof(core_ProcEntry));
  const int count = list->count < 0 ? 0 : list->count > room ? room : list->count;
  if (count > 0 && !originAllowed()) return;
  lst_Node fresh;
  lst_init(&fresh);
  for (int i = 0; i < count; ++i) {
    url_Info* url = url_parse(list->entries[i].url);
    if (!url) {
      freeProcEntries(&fresh);
      setFlags(F_FATAL);
      return;
    }
    if (!namesHandler(&gApi.listProcHandlers, url)) {
      url_free(url);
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
  if (!lst_next(&fresh, nullptr)) return;
  lock();
  freeProcEntries(&gApi.pendingProcList);
  while (lst_Node* n = lst_popHead(&fresh)) lst_append(&gApi.pendingProcList, n);
  unlock();
}

}  // namespace

void api_onCoreEvent(int type, void* argument, void* answer) {
  switch (type) {
    case API_EV_RUNNING: {
      lock();
      char* url = gApi.pendingURL;
      gApi.pendingURL = nullptr;
      const int before = gApi.state.exchange(2);
      unlock();
      if (before == 5) {
        release(url);
        url = nullptr;
        core_stop();
      }
      if (url) {
        core_open(url, nullptr, 0, 0);
        release(url);
      }
      break;
    }
    case API_EV_ENDED: {
      int expected = 3;
      if (!gApi.state.compare_exchange_strong(expected, 4)) clearFlags(F_ALIVE);
      break;
    }
    case API_EV_OPENING:
      setFlags(F_LOADING);
      clearFlags(F_REQUESTED);
      lock();
      gApi.transferValue = 0;
      unlock();
      break;
    case API_EV_PROGRESS:
      setFlags(F_LOADING);
      clearFlags(F_REQUESTED);
      lock();
      gApi.transferValue = static_cast<const api_Progress*>(argument)->received;
      unlock();
      break;
    case API_EV_DONE:
      onLoadEnd(*static_cast<const int*>(argument));
      break;
    case API_EV_NAVIGATION:
      setFlags(F_REQUESTED);
      break;
    case API_EV_SUBMISSION:
      setFlags(F_REQUESTED);
      if (flags() & F_POST_CANCEL) {
        core_stopLoading();
        clearFlags(F_POST_CANCEL);
      } else if (flags() & F_POST_REQUESTED) {
        clearFlags(F_POST_REQUESTED);
        setFlags(F_POSTING);
      }
      break;
    case API_EV_PROC: {
      url_Info* url = url_parse(static_cast<const char*>(argument));
      if (!url) {
        setFlags(F_FATAL);
        break;
      }
      if (namesHandler(&gApi.procHandlers, url) && originAllowed()) {
        lock();
        url_free(gApi.pendingProcURL);
        gApi.pendingProcURL = url;
        unlock();
      } else {
        url_free(url);
      }
      break;
    }
    case API_EV_DOWNLOAD:
      onOffer(static_cast<const api_DownloadOffer*>(argument));
      break;
    case API_EV_DIALOG:
      onDialog(static_cast<api_Dialog*>(argument), static_cast<api_DialogAnswer*>(answer));
      break;
    case API_EV_OUT_OF_MEMORY:
      clearFlags(F_REQUESTED);
      if (gApi.state != 3) setFlags(F_FATAL);
      break;
    case API_EV_GEOMETRY: {
      const auto* record = static_cast<const core_EventRecord*>(argument);
      if (record->payload && record->length >= 6 * 4) {
        int32_t v[6];
        memcpy(v, record->payload.get(), sizeof v);
        lock();
        gApi.geometry[0] = v[0];
        gApi.geometry[1] = v[1];
        gApi.geometry[2] = v[4];
        gApi.geometry[3] = v[5];
        unlock();
      }
      break;
    }
    case API_EV_INPUT_REQUEST: {
      const auto* record = static_cast<const core_EventRecord*>(argument);
      const auto* request = static_cast<const core_InputRequest*>(record->payload.get());
      if (!request || record->length < int(sizeof(core_InputRequest))) break;
      char* text = copyOf(request->text);
      if (!text) {
        setFlags(F_FATAL);
        break;
      }
      lock();
      release(gApi.inputText);
      gApi.inputText = text;
      gApi.inputFirst = request->first;
      gApi.inputSecond = request->second;
      unlock();
      setFlags(F_INPUT);
      break;
    }
    case API_EV_PROC_LIST:
      onProcList(static_cast<const core_EventRecord*>(argument));
      break;
    case API_EV_TEXT_PAIR: {
      const auto* record = static_cast<const core_EventRecord*>(argument);
      const auto* pair = static_cast<const core_TextPair*>(record->payload.get());
      if (!pair || record->length < int(sizeof(core_TextPair))) break;
      const size_t n1 = pair->first ? strlen(pair->first) + 1 : 0, n2 = pair->second ? strlen(pair->second) + 1 : 0;
      TextPair* block = static_cast<TextPair*>(E_malloc(nullptr, sizeof(TextPair) + n1 + n2));
      if (!block) {
        setFlags(F_FATAL);
        break;
      }
      char* at = reinterpret_cast<char*>(block + 1);
      block->first = pair->first ? static_cast<char*>(memcpy(at, pair->first, n1)) : nullptr;
      block->second = pair->second ? static_cast<char*>(memcpy(at + n1, pair->second, n2)) : nullptr;
      lock();
      release(gApi.textPair);
      gApi.textPair = block;
      unlock();
      break;
    }
    case API_EV_NOTIFY:
      gApi.notifyPending = 1;
      break;
    case API_EV_FRAMESET:
      if (gApi.config.framesetPage) core_open(gApi.config.framesetPage, nullptr, 1, 0);
      clearFlags(F_READ_ERROR);
      break;
    default:
      break;
  }
}
