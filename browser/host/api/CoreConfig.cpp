// The configuration block (see CoreConfig.h): the key names, the defaults, the typed setters and
// getters, and the edit copy that is committed to the running core.
#include "browser/host/api/CoreConfig.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "browser/host/os/EMem.h"

// The end mark carries value 0, which is also ACCEPT_COOKIE's id, so a search has to stop on the
// empty name and not on the value. CONFIG_KEY_1004 has no entry here and is reachable by its id
// alone.
const config_Name config_keyNames[] = {
    {"ACCEPT_COOKIE", 0x0000}, {"CACHE_SIZE", 0x1000},  {"CONFIG_PAGE", 0x2001},     {"CHARACTER_CODING", 0x1001},
    {"FONT_SIZE", 0x1002},     {"HOME_PAGE", 0x2000},   {"PROXY_HOST", 0x2002},      {"PROXY_PORT", 0x1003},
    {"USER_AGENT", 0x2003},    {"USE_HTTP1_1", 0x0001}, {"USE_PROXY", 0x0002},       {"VIEW_IMAGE", 0x0003},
    {"UNIT_ID", 0x2004},       {"BGCOLOR", 0x2005},     {"THREAD_PRIORITY", 0x1005}, {"", 0},
};
const config_Name config_codingNames[] = {{"auto", 0},  {"sjis", 1},  {"euc-jp", 2}, {"jis", 3},
                                          {"utf-8", 4}, {"ascii", 5}, {"", -1}};
const config_Name config_fontSizeNames[] = {{"tiny", 1}, {"small", 2}, {"normal", 3},
                                            {"big", 4},  {"large", 5}, {"", -1}};

core_Config* core_config = nullptr;

namespace {

OS_mqd_t gPageLoaderQueue = 0;
bool gStopping = false;
// The pending edit copy, or NULL when no edit is open. It owns its own texts, so dropping it takes
// config_free for the texts and then E_free for the block.
core_Config* gEdit = nullptr;
// Kept outside the configuration block, so edits, commits and a change of core leave it as it is.
int gKeyNavigation = 0;

// Maps a key to its field, with NULL for a key of another kind, which the callers turn into
// CONFIG_ERROR. For VIEW_IMAGE this is the raw images-off flag; the inversion is left to
// config_setBoolText and config_getBool.
int* BoolField(core_Config* c, int key) {
  switch (key) {
    case ACCEPT_COOKIE: return &c->acceptCookie;
    case USE_HTTP1_1: return &c->useHttp11;
    case USE_PROXY: return &c->useProxy;
    case VIEW_IMAGE: return &c->imagesOff;
    default: return nullptr;
  }
}

int* IntField(core_Config* c, int key) {
  switch (key) {
    case CACHE_SIZE: return &c->cacheSize;
    case CHARACTER_CODING: return &c->characterCoding;
    case FONT_SIZE: return &c->fontSize;
    case PROXY_PORT: return &c->proxyPort;
    case CONFIG_KEY_1004: return &c->key1004;
    case THREAD_PRIORITY: return &c->threadPriority;
    default: return nullptr;
  }
}

char** TextField(core_Config* c, int key) {
  switch (key) {
    case HOME_PAGE: return &c->homePage;
    case CONFIG_PAGE: return &c->configPage;
    case PROXY_HOST: return &c->proxyHost;
    case USER_AGENT: return &c->userAgent;
    case UNIT_ID: return &c->unitId;
    case BGCOLOR: return &c->bgColor;
    default: return nullptr;
  }
}

char* Dup(const char* s) {
  const size_t n = std::strlen(s) + 1;
  auto* r = static_cast<char*>(E_malloc(nullptr, n));
  if (r) std::memcpy(r, s, n);
  return r;
}

// Must name each key that TextField knows. A text field left out here would be shared between two
// blocks by config_copy and leaked by config_free.
constexpr int kTextKeys[] = {HOME_PAGE, CONFIG_PAGE, PROXY_HOST, USER_AGENT, UNIT_ID, BGCOLOR};

bool CoreUsable() { return core_config && !gStopping; }

}  // namespace

int config_setDefaults(core_Config* c) {
  // Clears the text pointers first, because config_setText frees whatever a field holds. A block
  // that already owns texts needs config_free before this call, or they leak.
  std::memset(c, 0, sizeof *c);
  c->cacheSize = CONFIG_DEFAULT_CACHE_SIZE;
  c->acceptCookie = 1;
  c->unused4 = 3;
  c->useHttp11 = 1;
  c->unused7 = 1;
  c->key1004 = 1;
  c->fontSize = 3;
  c->proxyPort = 8080;
  c->threadPriority = CONFIG_DEFAULT_THREAD_PRIORITY;
  int r = CONFIG_OK;
  // Stores allocated empty strings, not NULL. A failed copy is noted and the loop goes on, so even
  // on CONFIG_ERROR each text field is either owned or NULL and config_free can be used on the
  // block.
  for (int key : {PROXY_HOST, UNIT_ID, HOME_PAGE, CONFIG_PAGE})
    if (config_setText(c, key, "") != CONFIG_OK) r = CONFIG_ERROR;
  if (config_setText(c, USER_AGENT, CONFIG_DEFAULT_USER_AGENT) != CONFIG_OK) r = CONFIG_ERROR;
  if (config_setText(c, BGCOLOR, "white") != CONFIG_OK) r = CONFIG_ERROR;
  return r;
}

void config_free(core_Config* c) {
  for (int key : kTextKeys) {
    char** f = TextField(c, key);
    if (*f) E_free(nullptr, *f);
    *f = nullptr;
  }
}

// Overwrites dst without freeing its texts, so dst must not own any on entry.
int config_copy(core_Config* dst, const core_Config* src) {
  *dst = *src;
  int r = CONFIG_OK;
  // After the plain assignment both blocks point at the same texts, and each one is replaced here
  // by a copy. The loop doesn't stop at a failure: the failed field becomes NULL and the rest are
  // still copied, so config_free(dst) can't release a text of src.
  for (int key : kTextKeys) {
    char** f = TextField(dst, key);
    if (*f && !(*f = Dup(*f))) r = CONFIG_ERROR;
  }
  return r;
}

int config_setBoolText(core_Config* c, int key, const char* text) {
  int* f = BoolField(c, key);
  if (!f) return CONFIG_ERROR;
  // NULL and any text other than "true" count as false. For VIEW_IMAGE, "true" gives v = 1 and
  // stores 0 in imagesOff.
  const int v = text && strcasecmp(text, "true") == 0 ? 1 : 0;
  *f = key == VIEW_IMAGE ? !v : v;
  return CONFIG_OK;
}

// Goes through the text form so that the VIEW_IMAGE inversion for writing stays in one place.
int config_setBool(core_Config* c, int key, int value) { return config_setBoolText(c, key, value ? "true" : "false"); }

int config_getBool(const core_Config* c, int key, int* value) {
  const int* f = BoolField(const_cast<core_Config*>(c), key);
  if (!f || !value) return CONFIG_ERROR;
  *value = key == VIEW_IMAGE ? !*f : *f;
  return CONFIG_OK;
}

int config_setInt(core_Config* c, int key, int value) {
  int* f = IntField(c, key);
  if (!f) return CONFIG_ERROR;
  *f = value;
  return CONFIG_OK;
}

int config_getInt(const core_Config* c, int key, int* value) {
  const int* f = IntField(const_cast<core_Config*>(c), key);
  if (!f || !value) return CONFIG_ERROR;
  *value = *f;
  return CONFIG_OK;
}

int config_setText(core_Config* c, int key, const char* text) {
  char** f = TextField(c, key);
  if (!f) return CONFIG_ERROR;
  // Checked before the old text is freed, so a refused NULL leaves the field unchanged.
  if (!text && key != UNIT_ID && key != BGCOLOR) return CONFIG_ERROR;
  // Pointers handed out earlier by config_getText for this key become invalid here. If the copy
  // below fails, the field stays NULL.
  if (*f) E_free(nullptr, *f);
  *f = nullptr;
  if (!text) return CONFIG_OK;
  *f = Dup(text);
  return *f ? CONFIG_OK : CONFIG_ERROR;
}

// Hands out the block's own pointer, not a copy: the caller must not free it, and it lasts until
// the text is next set or the block is freed or committed over. It can be NULL with CONFIG_OK.
int config_getText(const core_Config* c, int key, char** text) {
  char** f = TextField(const_cast<core_Config*>(c), key);
  if (!f || !text) return CONFIG_ERROR;
  *text = *f;
  return CONFIG_OK;
}

// ---- Core level

void config_attachCore(core_Config* live, OS_mqd_t pageLoaderQueue) {
  // An open edit is dropped when the core goes away. The live block itself isn't freed here; that
  // stays with the caller.
  if (!live && gEdit) {
    config_free(gEdit);
    E_free(nullptr, gEdit);
    gEdit = nullptr;
  }
  core_config = live;
  gPageLoaderQueue = pageLoaderQueue;
  gStopping = false;
}

void config_setCoreStopping(bool stopping) { gStopping = stopping; }

int config_beginEdit() {
  if (!CoreUsable()) return CONFIG_ERROR;
  // Starting again discards the earlier edit copy with its uncommitted changes, and it is gone
  // even if the new copy then fails.
  if (gEdit) {
    config_free(gEdit);
    E_free(nullptr, gEdit);
    gEdit = nullptr;
  }
  auto* e = static_cast<core_Config*>(E_calloc(nullptr, sizeof(core_Config)));
  if (!e) return CONFIG_ERROR;
  if (config_copy(e, core_config) != CONFIG_OK) {
    // A partly made copy may already own some texts, so they are released before the block.
    config_free(e);
    E_free(nullptr, e);
    return CONFIG_ERROR;
  }
  gEdit = e;
  return CONFIG_OK;
}

int config_editSetBool(int key, int value) {
  return CoreUsable() && gEdit ? config_setBool(gEdit, key, value) : CONFIG_ERROR;
}
int config_editSetInt(int key, int value) {
  return CoreUsable() && gEdit ? config_setInt(gEdit, key, value) : CONFIG_ERROR;
}
int config_editSetText(int key, const char* text) {
  return CoreUsable() && gEdit ? config_setText(gEdit, key, text) : CONFIG_ERROR;
}
int config_getLiveBool(int key, int* value) {
  return CoreUsable() ? config_getBool(core_config, key, value) : CONFIG_ERROR;
}
int config_getLiveInt(int key, int* value) {
  return CoreUsable() ? config_getInt(core_config, key, value) : CONFIG_ERROR;
}
int config_getLiveText(int key, char** text) {
  return CoreUsable() ? config_getText(core_config, key, text) : CONFIG_ERROR;
}

int config_commit() {
  if (!CoreUsable() || !gEdit) return CONFIG_ERROR;
  // The copy is made before the live block changes, so a lack of memory leaves the live texts whole
  // (the readers of USER_AGENT and HOME_PAGE rely on them).
  core_Config next;
  if (config_copy(&next, gEdit) != CONFIG_OK) {
    config_free(&next);
    return CONFIG_ERROR;
  }
  // The live block keeps its address and takes over the texts of `next` by plain assignment, which
  // is why `next` isn't freed afterwards. Text pointers read from the live block before this point
  // are no longer valid. Values written directly to the live block since config_beginEdit are
  // replaced by those of the edit copy.
  config_free(core_config);
  *core_config = next;
  config_free(gEdit);
  E_free(nullptr, gEdit);
  gEdit = nullptr;
  // Sent after the swap, so the receiver finds the new values in place. Without a queue the commit
  // still succeeds, just unannounced.
  OS_mq_msg m{};
  m.source = MQ_UI;
  m.code = CONFIG_CHANGED_CODE;
  if (gPageLoaderQueue) OS_mq_send(gPageLoaderQueue, &m, OS_MQ_MSG_SIZE, 0);
  return CONFIG_OK;
}

int core_setAcceptCookie(int value) {
  if (!CoreUsable()) return CONFIG_ERROR;
  int current = 0;
  config_getBool(core_config, ACCEPT_COOKIE, &current);
  // Compares truth values, so 5 and 1 are the same setting. An unchanged value returns early,
  // without a commit or a message; a changed one opens its own edit, which discards an edit
  // already in progress.
  if ((value != 0) == (current != 0)) return CONFIG_OK;
  if (config_beginEdit() != CONFIG_OK || config_editSetBool(ACCEPT_COOKIE, value) != CONFIG_OK) return CONFIG_ERROR;
  return config_commit();
}

int core_setCharacterCoding(int value) {
  if (!CoreUsable()) return CONFIG_ERROR;
  // Writes the live block directly, with no message to the page-loading task. Values outside 1 to
  // 5 become 0 (auto): 4 is kept, 6 becomes 0.
  core_config->characterCoding = value >= 1 && value <= 5 ? value : 0;
  return CONFIG_OK;
}

// CONFIG_ERROR is -1, outside the stored range of 0 to 5, so the caller can tell it from a coding.
int core_getCharacterCoding() { return CoreUsable() ? core_config->characterCoding : CONFIG_ERROR; }

int core_setKey1004(int value) {
  return CoreUsable() ? config_setInt(core_config, CONFIG_KEY_1004, value) : CONFIG_ERROR;
}

int core_setKeyNavigation(int value) {
  if (!CoreUsable()) return CONFIG_ERROR;
  gKeyNavigation = value;
  return CONFIG_OK;
}
// Unlike the setter, this answers without a usable core and returns the last value set, or 0.
int core_getKeyNavigation() { return gKeyNavigation; }

// This and the setters below change the live block at once, without an edit copy or a message. The
// old text is freed during the call.
int core_setUnitId(const char* text) {
  return CoreUsable() ? config_setText(core_config, UNIT_ID, text) : CONFIG_ERROR;
}
int core_setBgColor(const char* text) {
  return CoreUsable() ? config_setText(core_config, BGCOLOR, text) : CONFIG_ERROR;
}
int core_setHomePage(const char* text) {
  return CoreUsable() ? config_setText(core_config, HOME_PAGE, text) : CONFIG_ERROR;
}
int core_setUserAgent(const char* text) {
  return CoreUsable() ? config_setText(core_config, USER_AGENT, text) : CONFIG_ERROR;
}
int core_getUnitId(char** text) { return config_getLiveText(UNIT_ID, text); }
int core_getBgColor(char** text) { return config_getLiveText(BGCOLOR, text); }
int core_getHomePage(char** text) { return config_getLiveText(HOME_PAGE, text); }
int core_getUserAgent(char** text) { return config_getLiveText(USER_AGENT, text); }
int core_setThreadPriority(int value) {
  return CoreUsable() ? config_setInt(core_config, THREAD_PRIORITY, value) : CONFIG_ERROR;
}
int core_setCacheSize(int value) { return CoreUsable() ? config_setInt(core_config, CACHE_SIZE, value) : CONFIG_ERROR; }
int core_getThreadPriority(int* value) { return config_getLiveInt(THREAD_PRIORITY, value); }
int core_getCacheSize(int* value) { return config_getLiveInt(CACHE_SIZE, value); }
