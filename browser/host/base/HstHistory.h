// The page history: for every page the browser has shown, a tree of history nodes (the page, its
// frames, the frames of those) with lists of resource nodes for external scripts and style sheets, and
// the list of pages itself: at most 16 entries with a current one, "back" towards older entries and
// "forward" towards newer ones. A node carries what is needed to load its document again and to find
// it from the tasks (URI, referer, frame name, credentials, header, POST data, load state, session id,
// the document built for it) and, for a page, its in-page jumps.
//
// One history (`HST_create`) exists while the core runs. The list operations take the history mutex,
// because the host thread reads the list while the page-loading task changes it; so do linking a node
// into or out of a tree and the searches of the current page's tree, since the layout task hangs its
// picture nodes under a page while the page-loading task searches it. Node fields and trees otherwise
// belong to the page-loading task, which drives the readers (layout, script) through messages. Texts
// are owned NUL-terminated copies in the default pool with their lengths beside them.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"

// Results of the history's calls.
constexpr int HST_OK = 0;
constexpr int HST_ERROR = -1;

struct hdr_Info;

// One in-page jump (fragment navigation) of a page node.
struct HST_Jump {
  HST_Jump* next;
  HST_Jump* back;  // the entry before this one
  int sessionID;   // of the frame that scrolled
  int x;
  int y;
  char* text;  // the fragment with its "#"
};

// The POST data a node was loaded with: byte copies without terminator (NULL when absent).
struct HST_PostData {
  char* contentType;  // the Content-Type line
  char* body;
  int contentTypeLength;
  int bodyLength;
};

// Load states the history itself knows (the page-loading task uses further values).
constexpr int HST_STATE_NEW = 0;
constexpr int HST_STATE_REQUESTED = 1;
constexpr int HST_STATE_LOADED = 5;
constexpr int HST_STATE_ABORTED = 8;
constexpr int HST_CHARSET_UNKNOWN = 100;
constexpr int HST_MAX_ENTRIES = 16;

struct HST_Node {
  char* uri;
  int uriLength;
  char* baseURI;  // only with a scheme and a host, else NULL
  int baseURILength;
  char* referer;
  int refererLength;
  char* frameName;
  int frameNameLength;
  char* baseTarget;
  int baseTargetLength;
  char* title;
  int titleLength;
  int loadMode;  // 0 or 1
  int mark;
  int postFlag;   // 1 loaded by POST
  int loadState;  // negative: kept out of aborts
  int errorFlag;
  int errorCode;
  int charset;    // chr_DocCode; HST_CHARSET_UNKNOWN until known
  int sessionID;  // 1..0x8000000, 0 none yet
  int requestTag;
  char* authUser;
  int authUserLength;
  char* authPassword;
  int authPasswordLength;
  hdr_Info* header;  // owned copy
  HST_PostData* postData;
  void* document;  // the DOM document (not owned)
  void* documentExtra;
  void* styleSheets;  // released with the node through HST_setStyleSheetRelease
  HST_Node* jsList;
  int jsCount;
  HST_Node* cssList;
  int cssCount;
  int jumpLast;
  int jumpCursor;
  HST_Jump jump0;
  int complete;
  HST_Node* parent;
  HST_Node* firstChild;
  HST_Node* nextSibling;
  HST_Node* prevSibling;
};

// One page of the history list.
struct HST_Entry {
  HST_Node* page;
  HST_Entry* newer;
  HST_Entry* older;
};

// A released session id, appended when a node is freed; the first record holds -1.
struct HST_Released {
  int sessionID;
  HST_Released* next;
};

struct HST_History {
  HST_Entry* current;  // NULL when empty
  HST_Released* released;
  OS_mutex_t mutex;
};

extern HST_History* hst_history;

// ---- The history record and its list

int HST_create();                  // a new empty history; -1 on no memory or when one exists
int HST_init();                    // HST_create unless one exists (then 0)
int HST_term();                    // frees every entry with its page tree and the record; -1 without a history
int HST_pushNode(HST_Node* page);  // the new current entry; newer entries dropped; at most 16 kept
HST_Node* HST_getHeadHistoryNode();
HST_Node* HST_getHistoryNode(int offset);  // > 0 newer, < 0 older, 0 the current page; NULL past an end
int HST_goForward();
int HST_goBack();
int HST_getHistoryCount();
int HST_getBackCount();  // -1 when empty
void HST_dropCurrent();  // the older entry becomes current
constexpr int HST_DROP_NEWER = 0x1;
constexpr int HST_DROP_OLDER = 0x10;
int HST_dropEntries(int flags);
void HST_unlinkEntry(HST_Entry* entry);
// Copies (E_hostMalloc, NULL when none) of the URI, title or referer of the page at `offset` from the
// current one, taken under the history mutex, so that the host thread never reads a page being freed.
char* HST_copyURIAt(int offset);
char* HST_copyTitleAt(int offset);
char* HST_copyRefererAt(int offset);

// Released sessions (the layout task reads and empties the list). Appending and emptying take the
// history mutex when a history exists.
void HST_releaseSession(int sessionID);
HST_Released* HST_getReleasedSessions();
void HST_freeReleasedSessions();

// ---- Nodes and trees

HST_Node* HST_newNode();
void HST_freeNode(HST_Node* node);
int HST_addChildNode(HST_Node* node, HST_Node* child);
int HST_appendSibling(HST_Node* node, HST_Node* newNode);
HST_Node* HST_getParentNode(HST_Node* node);
HST_Node* HST_getChildNode(HST_Node* node);
HST_Node* HST_getNextNode(HST_Node* node);
HST_Node* HST_getPrevNode(HST_Node* node);

// Text setters: 0, or -1 on no memory (the old value is kept).
int HST_setCurURI(HST_Node* node, const char* text, int length);
int HST_setReferer(HST_Node* node, const char* text, int length);
int HST_setFrameName(HST_Node* node, const char* text, int length);
int HST_setBaseTarget(HST_Node* node, const char* text, int length);
int HST_setTitle(HST_Node* node, const char* text, int length);
int HST_setAuthUser(HST_Node* node, const char* text, int length);
int HST_setAuthPassword(HST_Node* node, const char* text, int length);
int HST_setBaseURI(HST_Node* node, const char* text, int length);  // kept only with scheme and host
const char* HST_getCurURI(const HST_Node* node);
int HST_getCurURILength(const HST_Node* node);
const char* HST_getBaseURI(const HST_Node* node);
int HST_getBaseURILength(const HST_Node* node);
const char* HST_getReferer(const HST_Node* node);
int HST_getRefererLength(const HST_Node* node);
const char* HST_getFrameName(const HST_Node* node);
int HST_getFrameNameLength(const HST_Node* node);
const char* HST_getBaseTarget(const HST_Node* node);
int HST_getBaseTargetLength(const HST_Node* node);
const char* HST_getTitle(const HST_Node* node);
int HST_getTitleLength(const HST_Node* node);
const char* HST_getAuthUser(const HST_Node* node);
int HST_getAuthUserLength(const HST_Node* node);
const char* HST_getAuthPassword(const HST_Node* node);
int HST_getAuthPasswordLength(const HST_Node* node);

int HST_setLoadMode(HST_Node* node, int value);  // any non-zero value stores 1
int HST_getLoadMode(const HST_Node* node);
int HST_setPostFlag(HST_Node* node, int value);
int HST_getPostFlag(const HST_Node* node);
int HST_setState(HST_Node* node, int state);
int HST_getState(const HST_Node* node);
int HST_setCharset(HST_Node* node, int charset);
int HST_getCharset(const HST_Node* node);
int HST_setSessionID(HST_Node* node, int id);
int HST_getSessionID(const HST_Node* node);
int HST_setRequestTag(HST_Node* node, int tag);
int HST_getRequestTag(const HST_Node* node);
int HST_setDocument(HST_Node* node, void* document);
void* HST_getDocument(const HST_Node* node);
int HST_setStyleSheets(HST_Node* node, void* sheets);
void* HST_getStyleSheets(const HST_Node* node);
// The style engine's release of a node's style sheets, called when the node is freed (none: the
// sheets are left to their owner).
void HST_setStyleSheetRelease(void (*release)(void* sheets));
int HST_setMark(HST_Node* node, int mark);
int HST_getMark(const HST_Node* node);
int HST_setComplete(HST_Node* node, int complete);
int HST_getComplete(const HST_Node* node);
int HST_setLoadError(HST_Node* node, int flag, int code);  // the code only when non-zero
int HST_getLoadErrorFlag(const HST_Node* node);
int HST_getLoadErrorCode(const HST_Node* node);
int HST_setHeader(HST_Node* node, const hdr_Info* header);  // keeps a copy; -1 on no memory
hdr_Info* HST_getHeader(const HST_Node* node);
int HST_setPostData(HST_Node* node, const char* contentType, int contentTypeLength, const char* body, int bodyLength);
HST_PostData* HST_getPostData(const HST_Node* node);
void HST_freePostData(HST_Node* node);

// ---- External resources ("JS" and "CSS" lists)

int HST_addExternalJS(HST_Node* node, HST_Node* resource);
int HST_addExternalCSS(HST_Node* node, HST_Node* resource);
int HST_getExternalJSCount(const HST_Node* node);
int HST_getExternalCSSCount(const HST_Node* node);
HST_Node* HST_getExternalJS(const HST_Node* node, int i);  // counting from 1 (0 also the first)
HST_Node* HST_getExternalCSS(const HST_Node* node, int i);
int HST_freeExternalJS(HST_Node* node);
int HST_freeExternalCSS(HST_Node* node);
int HST_hasExternal(const HST_Node* node, int sessionID, const char* kind);  // kind "CSS" or "JS"
HST_Node* HST_findExternalIn(const HST_Node* node, int sessionID, const char* kind);
HST_Node* HST_findExternalOwner(HST_Node* tree, int sessionID, const char* kind);
int HST_findExternalOwnerID(HST_Node* tree, int sessionID, const char* kind);
HST_Node* HST_findExternal(HST_Node* tree, int sessionID, const char* kind);
HST_Node* HST_findCSSByState(HST_Node* tree, int state);
HST_Node* HST_findJSByState(HST_Node* tree, int state);

// ---- Searches of the current page (pre-order from the page node)

constexpr int HST_FIND_SESSION = 1;
constexpr int HST_FIND_STATE = 2;
constexpr int HST_FIND_DOCUMENT = 3;
constexpr int HST_FIND_NAME = 4;
HST_Node* HST_findNode(int kind, const void* key, int length);
HST_Node* HST_getNodeBySessionID(int id);  // 0 gives NULL
HST_Node* HST_getNodeByState(int state);
HST_Node* HST_getNodeByDocument(const void* document);
HST_Node* HST_getNodeByName(const char* text, int length);  // frame names that begin with the text
HST_Node* HST_findNodeByURI(const char* text, int length);
int HST_sameURI(const HST_Node* a, const HST_Node* b);
int HST_nextDiffSessionID(int offset, int previousID);

// ---- In-page jumps of a page node

int HST_pushJump(HST_Node* page);
int HST_setJump(HST_Node* page, int sessionID, int x, int y, const char* text);
HST_Jump* HST_getJump(HST_Node* page, int offset);
int HST_moveJump(HST_Node* page, int offset);  // 1 moved, 0 not
int HST_getJumpCursor(const HST_Node* page);
void HST_clearJumps(HST_Node* page);
void HST_freeJumps(HST_Jump* entry);
