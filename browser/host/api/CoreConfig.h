// The browser's settings: one configuration block, addressed by key ids whose high nibble gives the
// kind of value (0 boolean, 1 integer, 2 text).
//
// `core_config` points at the live block of the running core; every task reads it directly. The host's
// values are written over the defaults at start (direct setters); later changes go through an edit copy
// that is swapped in whole and announced to the page-loading task (config_commit). Texts are owned
// copies in the default memory pool.
#pragma once

#include "browser/host/os/OSTask.h"

// Results of the configuration's calls.
enum config_Result : int {
  CONFIG_OK = 0,
  CONFIG_ERROR = -1,
};

enum core_ConfigKey : int {
  ACCEPT_COOKIE = 0x0000,
  USE_HTTP1_1 = 0x0001,
  USE_PROXY = 0x0002,
  VIEW_IMAGE = 0x0003,  // reads and writes the inverse of the images-off flag
  CACHE_SIZE = 0x1000,
  CHARACTER_CODING = 0x1001,
  FONT_SIZE = 0x1002,
  PROXY_PORT = 0x1003,
  CONFIG_KEY_1004 = 0x1004,  // a key without a name
  THREAD_PRIORITY = 0x1005,
  HOME_PAGE = 0x2000,
  CONFIG_PAGE = 0x2001,
  PROXY_HOST = 0x2002,
  USER_AGENT = 0x2003,
  UNIT_ID = 0x2004,
  BGCOLOR = 0x2005,
};

constexpr int CONFIG_DEFAULT_THREAD_PRIORITY = 0x40;
constexpr int CONFIG_DEFAULT_CACHE_SIZE = 0x40000;
constexpr const char* CONFIG_DEFAULT_USER_AGENT = "QDNV PSP BROWSER 0209";

// The configuration block, in field order.
struct core_Config {
  int cacheSize;
  int acceptCookie;
  int unused2;
  int characterCoding;  // 0 auto, 1 sjis, 2 euc-jp, 3 jis, 4 utf-8, 5 ascii
  int unused4;          // 3
  int useProxy;
  int useHttp11;
  int unused7;  // 1
  int key1004;
  int fontSize;  // 1 tiny .. 5 large
  char* proxyHost;
  int proxyPort;
  char* userAgent;
  char* unitId;   // may be NULL
  char* bgColor;  // may be NULL
  int threadPriority;
  char* homePage;
  char* configPage;
  int unused18;
  int unused19;
  int viewWidth;
  int viewHeight;
  int imagesOff;
  int unused23[5];
};

// A name and its value, ended by an empty name (value -1 for the value tables).
struct config_Name {
  const char* name;
  int value;
};
extern const config_Name config_keyNames[];
extern const config_Name config_codingNames[];
extern const config_Name config_fontSizeNames[];

// The live block of the running core, or NULL.
extern core_Config* core_config;

// ---- Block level: 0, or -1 for an unknown key or one of the wrong kind.

int config_setDefaults(core_Config* c);  // -1 on no memory for a text
void config_free(core_Config* c);        // its six texts
int config_copy(core_Config* dst, const core_Config* src);
int config_setBoolText(core_Config* c, int key, const char* text);  // "true" in any case is 1
int config_setBool(core_Config* c, int key, int value);
int config_getBool(const core_Config* c, int key, int* value);
int config_setInt(core_Config* c, int key, int value);
int config_getInt(const core_Config* c, int key, int* value);
// UNIT_ID and BGCOLOR accept NULL; the other text keys need a text.
int config_setText(core_Config* c, int key, const char* text);
int config_getText(const core_Config* c, int key, char** text);

// ---- Core level: -1 when no core exists or it is stopping.

// The core hands over its live block and the queue the configuration-changed request goes to
// (NULL when the core goes away), and says when it starts stopping.
void config_attachCore(core_Config* live, OS_mqd_t pageLoaderQueue);
void config_setCoreStopping(bool stopping);
// The request code the page-loading task receives after config_commit.
constexpr int CONFIG_CHANGED_CODE = 13;

int config_beginEdit();
int config_editSetBool(int key, int value);
int config_editSetInt(int key, int value);
int config_editSetText(int key, const char* text);
int config_getLiveBool(int key, int* value);
int config_getLiveInt(int key, int* value);
int config_getLiveText(int key, char** text);
int config_commit();

int core_setAcceptCookie(int value);
int core_setCharacterCoding(int value);
int core_getCharacterCoding();
int core_setKey1004(int value);
int core_setKeyNavigation(int value);
int core_getKeyNavigation();
int core_setUnitId(const char* text);
int core_setBgColor(const char* text);
int core_setHomePage(const char* text);
int core_setUserAgent(const char* text);
int core_getUnitId(char** text);
int core_getBgColor(char** text);
int core_getHomePage(char** text);
int core_getUserAgent(char** text);
int core_setThreadPriority(int value);
int core_setCacheSize(int value);
int core_getThreadPriority(int* value);
int core_getCacheSize(int* value);
