#include "browser/host/api/CoreConfig.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "browser/host/os/EMem.h"

const config_Name config_keyNames[] = {
    {"ACCEPT_COOKIE", 0x0000}, {"CACHE_SIZE", 0x1000}, {"CONFIG_PAGE", 0x2001},  {"CHARACTER_CODING", 0x1001},
    {"FONT_SIZE", 0x1002},     {"HOME_PAGE", 0x2000},  {"PROXY_HOST", 0x2002},   {"PROXY_PORT", 0x1003},
    {"USER_AGENT", 0x2003},    {"USE_HTTP1_1", 0x0001}, {"USE_PROXY", 0x0002},   {"VIEW_IMAGE", 0x0003},
    {"UNIT_ID", 0x2004},       {"BGCOLOR", 0x2005},    {"THREAD_PRIORITY", 0x1005}, {"", 0},
};
const config_Name config_codingNames[] = {{"auto", 0}, {"sjis", 1},  {"euc-jp", 2}, {"jis", 3},
                                          {"utf-8", 4}, {"ascii", 5}, {"", -1}};
const config_Name config_fontSizeNames[] = {{"tiny", 1}, {"small", 2}, {"normal", 3},
                                            {"big", 4},  {"large", 5}, {"", -1}};

core_Config* core_config = nullptr;

namespace {

OS_mqd_t gPageLoaderQueue = 0;
bool gStopping = false;
core_Config* gEdit = nullptr;
int gKeyNavigation = 0;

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

constexpr int kTextKeys[] = {HOME_PAGE, CONFIG_PAGE, PROXY_HOST, USER_AGENT, UNIT_ID, BGCOLOR};

bool CoreUsable() { return core_config && !gStopping; }

}  // namespace

int config_setDefaults(core_Config* c) {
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
  int r = 0;
  for (int key : {PROXY_HOST, UNIT_ID, HOME_PAGE, CONFIG_PAGE})
    if (config_setText(c, key, "") != 0) r = -1;
  if (config_setText(c, USER_AGENT, CONFIG_DEFAULT_USER_AGENT) != 0) r = -1;
  if (config_setText(c, BGCOLOR, "white") != 0) r = -1;
  return r;
}

void config_free(core_Config* c) {
  for (int key : kTextKeys) {
    char** f = TextField(c, key);
    if (*f) E_free(nullptr, *f);
    *f = nullptr;
  }
}

int config_copy(core_Config* dst, const core_Config* src) {
  *dst = *src;
  int r = 0;
  for (int key : kTextKeys) {
    char** f = TextField(dst, key);
    if (*f && !(*f = Dup(*f))) r = -1;
  }
  return r;
}

int config_setBoolText(core_Config* c, int key, const char* text) {
  int* f = BoolField(c, key);
  if (!f) return -1;
  const int v = text && strcasecmp(text, "true") == 0 ? 1 : 0;
  *f = key == VIEW_IMAGE ? !v : v;
  return 0;
}

int config_setBool(core_Config* c, int key, int value) {
  return config_setBoolText(c, key, value ? "true" : "false");
}

int config_getBool(const core_Config* c, int key, int* value) {
  const int* f = BoolField(const_cast<core_Config*>(c), key);
  if (!f || !value) return -1;
  *value = key == VIEW_IMAGE ? !*f : *f;
  return 0;
}

int config_setInt(core_Config* c, int key, int value) {
  int* f = IntField(c, key);
  if (!f) return -1;
  *f = value;
  return 0;
}

int config_getInt(const core_Config* c, int key, int* value) {
  const int* f = IntField(const_cast<core_Config*>(c), key);
  if (!f || !value) return -1;
  *value = *f;
  return 0;
}

int config_setText(core_Config* c, int key, const char* text) {
  char** f = TextField(c, key);
  if (!f) return -1;
  if (!text && key != UNIT_ID && key != BGCOLOR) return -1;
  if (*f) E_free(nullptr, *f);
  *f = nullptr;
  if (!text) return 0;
  *f = Dup(text);
  return *f ? 0 : -1;
}

int config_getText(const core_Config* c, int key, char** text) {
  char** f = TextField(const_cast<core_Config*>(c), key);
  if (!f || !text) return -1;
  *text = *f;
  return 0;
}

// ---- Core level

void config_attachCore(core_Config* live, OS_mqd_t pageLoaderQueue) {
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
  if (!CoreUsable()) return -1;
  if (gEdit) {
    config_free(gEdit);
    E_free(nullptr, gEdit);
    gEdit = nullptr;
  }
  auto* e = static_cast<core_Config*>(E_calloc(nullptr, sizeof(core_Config)));
  if (!e) return -1;
  if (config_copy(e, core_config) != 0) {
    config_free(e);
    E_free(nullptr, e);
    return -1;
  }
  gEdit = e;
  return 0;
}

int config_editSetBool(int key, int value) {
  return CoreUsable() && gEdit ? config_setBool(gEdit, key, value) : -1;
}
int config_editSetInt(int key, int value) { return CoreUsable() && gEdit ? config_setInt(gEdit, key, value) : -1; }
int config_editSetText(int key, const char* text) {
  return CoreUsable() && gEdit ? config_setText(gEdit, key, text) : -1;
}
int config_getLiveBool(int key, int* value) { return CoreUsable() ? config_getBool(core_config, key, value) : -1; }
int config_getLiveInt(int key, int* value) { return CoreUsable() ? config_getInt(core_config, key, value) : -1; }
int config_getLiveText(int key, char** text) { return CoreUsable() ? config_getText(core_config, key, text) : -1; }

int config_commit() {
  if (!CoreUsable() || !gEdit) return -1;
  // The copy is made before the live block changes, so a lack of memory leaves the live texts whole
  // (the readers of USER_AGENT and HOME_PAGE rely on them).
  core_Config next;
  if (config_copy(&next, gEdit) != 0) {
    config_free(&next);
    return -1;
  }
  config_free(core_config);
  *core_config = next;
  config_free(gEdit);
  E_free(nullptr, gEdit);
  gEdit = nullptr;
  OS_mq_msg m{};
  m.source = MQ_HOST;
  m.code = CONFIG_CHANGED_CODE;
  if (gPageLoaderQueue) OS_mq_send(gPageLoaderQueue, &m, OS_MQ_MSG_SIZE, 0);
  return 0;
}

int core_setAcceptCookie(int value) {
  if (!CoreUsable()) return -1;
  int current = 0;
  config_getBool(core_config, ACCEPT_COOKIE, &current);
  if ((value != 0) == (current != 0)) return 0;
  if (config_beginEdit() != 0 || config_editSetBool(ACCEPT_COOKIE, value) != 0) return -1;
  return config_commit();
}

int core_setCharacterCoding(int value) {
  if (!CoreUsable()) return -1;
  core_config->characterCoding = value >= 1 && value <= 5 ? value : 0;
  return 0;
}

int core_getCharacterCoding() { return CoreUsable() ? core_config->characterCoding : -1; }

int core_setKey1004(int value) { return CoreUsable() ? config_setInt(core_config, CONFIG_KEY_1004, value) : -1; }

int core_setKeyNavigation(int value) {
  if (!CoreUsable()) return -1;
  gKeyNavigation = value;
  return 0;
}
int core_getKeyNavigation() { return gKeyNavigation; }

int core_setUnitId(const char* text) { return CoreUsable() ? config_setText(core_config, UNIT_ID, text) : -1; }
int core_setBgColor(const char* text) { return CoreUsable() ? config_setText(core_config, BGCOLOR, text) : -1; }
int core_setHomePage(const char* text) { return CoreUsable() ? config_setText(core_config, HOME_PAGE, text) : -1; }
int core_setUserAgent(const char* text) {
  return CoreUsable() ? config_setText(core_config, USER_AGENT, text) : -1;
}
int core_getUnitId(char** text) { return config_getLiveText(UNIT_ID, text); }
int core_getBgColor(char** text) { return config_getLiveText(BGCOLOR, text); }
int core_getHomePage(char** text) { return config_getLiveText(HOME_PAGE, text); }
int core_getUserAgent(char** text) { return config_getLiveText(USER_AGENT, text); }
int core_setThreadPriority(int value) {
  return CoreUsable() ? config_setInt(core_config, THREAD_PRIORITY, value) : -1;
}
int core_setCacheSize(int value) { return CoreUsable() ? config_setInt(core_config, CACHE_SIZE, value) : -1; }
int core_getThreadPriority(int* value) { return config_getLiveInt(THREAD_PRIORITY, value); }
int core_getCacheSize(int* value) { return config_getLiveInt(CACHE_SIZE, value); }
