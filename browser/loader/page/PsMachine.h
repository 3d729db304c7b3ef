// The page-loading state machine: the handlers of `ps_StateTable`, the operations they share, the
// records they read, and the document builder entry they drive.
//
// The cell map (which handler runs for which state and event) is data in PsStateTable.cpp, read by
// one dispatcher; a state or event outside the table is logged and ignored.
#pragma once

#include <cstdint>

#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsTask.h"
#include "platform/p32.h"

struct HST_Node;

// The payload of PS_EV_OPEN and PS_EV_LINK: the record, then the URL, referer and target texts, each
// NUL-terminated. It shares its first 48 bytes with the core's open request, whose last 8 bytes are
// zero (no target).
struct ps_OpenRequest {
  uint16_t openKind;     // 0 new page, 1 reload, 2 into a target frame
  uint16_t requestMode;  // cache mode (ps_setRequestMode)
  uint16_t spare;
  uint16_t requestTag;
  int32_t urlLength;
  char* url;
  int32_t refererLength;
  char* referer;
  int32_t targetLength;
  p32<char> target;
};
static_assert(sizeof(ps_OpenRequest) == 48);

// The payload of PS_EV_DOWNLOAD (the core's download request).
struct ps_DownloadRequest {
  uint32_t word;
  char* url;
  int (*callback)(const void* bytes, int count);
};

// A counted text block (redirect locations, URL notices): the record, then the text with its NUL; the
// pointer points at the text in the same block.
struct ps_CountedText {
  int32_t length;
  char* text;
};
// The text of such a block of `size` bytes, its length cut to what the block holds; NULL when the block
// is too short.
const char* ps_countedText(const void* block, int size, int* length);

// Answer tags of the dialogs the loader raises itself.
constexpr int32_t PS_TAG_PASSWORD = int32_t(0x80000001u);
constexpr int32_t PS_TAG_SSL_IN_OPEN = int32_t(0x80000002u);
constexpr int32_t PS_TAG_SSL_OUT_OPEN = int32_t(0x80000003u);
constexpr int32_t PS_TAG_SSL_IN_REDIRECT = int32_t(0x80000004u);
constexpr int32_t PS_TAG_SSL_OUT_REDIRECT = int32_t(0x80000005u);
constexpr int32_t PS_TAG_SSL_IN_TOP = int32_t(0x80000006u);
constexpr int32_t PS_TAG_SSL_OUT_TOP = int32_t(0x80000007u);
constexpr int PS_DIALOG_PASSWORD = 3;
constexpr int PS_DIALOG_SSL_IN = 6;
constexpr int PS_DIALOG_SSL_OUT = 7;

// Load states of history nodes as the loader uses them.
enum ps_LoadState : int {
  PS_LS_NEW = 0,
  PS_LS_REQUESTED = 1,
  PS_LS_HEADER = 2,
  PS_LS_DATA = 3,
  PS_LS_COMPLETE = 4,
  PS_LS_SHOWN = 5,
  PS_LS_ABORTING = 8,
};

// The value the parking replay keeps as the state while it runs: no state.
constexpr int PS_ST_REPLAY = 200;

// ---- The document builder

// A request to the document builder (read only).
struct ps_DomBuild {
  int32_t uriLength;
  const char* uri;
  int32_t refererLength;
  const char* referer;
  int32_t frameNameLength;
  const char* frameName;
  int32_t dataLength;
  const char* data;
  int32_t sessionID;
  int32_t charCode;
  int32_t phase;  // ps_DomBuildPhase (HTML documents)
  int32_t kind;   // ps_DomBuildKind
  int32_t resourceMode;
  int32_t flush;
  int32_t loadMode;
};

// Where a document build stands in an HTML document's bytes.
enum ps_DomBuildPhase : int {
  PS_DOM_FIRST_DATA = 0,  // the first bytes: a new document
  PS_DOM_MORE_DATA = 1,   // more bytes, or a resumed build
  PS_DOM_END_DATA = 2,    // the end of the data
};

enum ps_DomBuildKind : int {
  PS_DOM_HTML = 0,
  PS_DOM_STYLE = 1,
  PS_DOM_TEXT = 2,
  PS_DOM_IMAGE = 3,
  PS_DOM_NEW_LOAD = 4,
  PS_DOM_RELOAD = 5,
  PS_DOM_WRITE = 6,
  PS_DOM_SCRIPT = 7,
  PS_DOM_FORWARD = 8,
  PS_DOM_BACK = 9,
  PS_DOM_FRAME_LOAD = 10,
  PS_DOM_DROP_PREVIOUS = 11,
  PS_DOM_END = 12,
};

// A document build request for a node: its URL, referer, frame name and session (empty for none).
ps_DomBuild ps_domBuildFor(const HST_Node* node);

// The builder's answer, allocated with E_malloc and freed by the caller (ps_freeDomResult).
struct ps_DomBuildResult {
  int32_t outcome;  // 0 nothing further, 1 script text, 2 waits for a script, 3 waits for a style sheet
  int32_t length;   // UTF-16 units of text
  uint16_t* text;   // E_malloc block, or NULL
  int32_t zero[2];
};

using ps_DomBuilder = ps_DomBuildResult* (*)(const ps_DomBuild* request);
// The builder the loader calls; NULL restores the document builder of the HTML parser. The stand-in
// binds pages and frames into the history, gives each document a placeholder and never waits for
// anything; the document builder uses it for the history side of its changes.
void ps_setDomBuilder(ps_DomBuilder builder);
ps_DomBuildResult* parseDomBuild(const ps_DomBuild* request);
ps_DomBuildResult* ps_standInDomBuild(const ps_DomBuild* request);
void ps_freeDomResult(ps_DomBuildResult* result);
// A builder's answer that a handler holds while it acts on it: freed when the handler is done, also when
// what it does finds no memory and the out-of-memory path ends the task (the thread unwinds through it).
using ps_HeldDomResult = E_HeldBy<ps_DomBuildResult, ps_freeDomResult>;

// ---- Dispatch

// Runs one message through the table (its payload passes to the handler). A state or event outside the
// table is logged and the message ignored.
void ps_dispatch(const ps_Body* message);
// The name of a table handler, for logs and tests; NULL for a function that is none.
const char* ps_handlerName(ps_Handler handler);

// ---- Operations the handlers share

void ps_freePayload(const ps_Body* body);
// The payload of the message a handler builds from: freed when the handler returns, also when an
// allocation of the handler ends the task in its out-of-memory path (the thread unwinds through it).
struct ps_PayloadScope {
  const ps_Body* body;
  ~ps_PayloadScope() { ps_freePayload(body); }
};
int ps_abortAll(ps_Body* message);                   // the number of requests aborted
void ps_notifyDone(int failed = 0, int status = 0);  // UI notices 6 (word 4 = failed) and 5 (status)
void ps_notifyURL(const char* url, int length);
void ps_notifyLayout(int sessionID);
int ps_canMoveInHistory(int offset, int word1, int word5);
int ps_jumpInPage(int offset);
int ps_isHttpsRequest(const ps_Body* message);
bool ps_isHttpsURL(const char* url, int length);
bool ps_changesSecurity(const char* url, int length);
int ps_getFileName(int count, const char* text, ps_Text* out);
HST_Node* ps_findNodeInState(HST_Node* node, int state);
HST_Node* ps_findExternalOwner(int sessionID, int kind);
HST_Node* ps_findExternal(int sessionID, int kind);
HST_Node* ps_findExternalByState(int state, int kind);
int ps_runScriptLoad();
void ps_flushScriptQueue();
void ps_parkMessage(const ps_Body* message);
int ps_buildFromData(ps_Body* message);
void ps_finishDocument(int sessionID);
void ps_showText(HST_Node* node, const char* text);
int ps_noRecursion(const HST_Node* node);
void ps_sendTarget(int sessionID, int word5, int word4, const char* name, int length);
int ps_sendAbortPageToDiffHistory(int word5, int word4, int offset);
void ps_msgDownload(const char* url, int urlLength, const char* name, int nameLength, const char* type, int typeLength,
                    int contentLength);
int ps_chooseCharset(HST_Node* node, int* unknown);
int ps_charsetCode(const hdr_Info* header);
// 1 when b begins with all of a (a ends at its NUL or a CR or LF), letters compared without case.
int ps_caseprefix(const char* a, const char* b);
void ps_resetLoadStates();
bool ps_anyNodeInStates(int from, int to);
bool ps_anyExternalInStates(int from, int to);
void ps_resetProgress();
int ps_pageProgress(ps_Body* body);
void ps_sendPasswordDialog(int sessionID);
void ps_sendSecureNotice(int sessionID, int outTag, int inTag);
// Asks the user interface to show a dialog of the kind (a 4-byte payload); 0 when there was no memory
// for the payload (the notice then goes without one), else 1.
int ps_msgShowDialog(int sessionID, int tag, int dialogKind);
// A document build that carries no document: a step forward or back in history, or the end.
void ps_domBuildCommand(int kind, int resourceMode);
void ps_requestNode(HST_Node* node, int mode);
void ps_requestFrames(HST_Node* node);
// The core's download-cancel word: the loader writes it, the I/O manager's thread may read it.
int ps_downloadCancelWord();
void ps_setDownloadCancelWord(int value);
// Acts on a builder result for the node's document: script text goes to the layout (PS_ST_SCRIPT), an
// external script or style sheet is requested (PS_ST_EXTERNAL); 0 otherwise.
int ps_actOnOutcome(HST_Node* node, ps_DomBuildResult* result);

// ---- Table handlers (by family)

int ps_holdIfMovable(ps_Body* body);
int ps_park(ps_Body* body);

// Opening pages and navigation.
int ps_u0203(ps_Body* body);
int ps_u0217(ps_Body* body);
int ps_l1C18(ps_Body* body);
int ps_l1703(ps_Body* body);
int ps_l1A03(ps_Body* body);
int ps_u3517(ps_Body* body);
int ps_u3103(ps_Body* body);
int ps_i2414(ps_Body* body);
int ps_i2314(ps_Body* body);
int ps_i2214(ps_Body* body);
int ps_l1C14(ps_Body* body);
int ps_i2D14(ps_Body* body);
int ps_i2614(ps_Body* body);
int ps_i2914(ps_Body* body);
int ps_u0514(ps_Body* body);
int ps_i2215(ps_Body* body);
int ps_i2315(ps_Body* body);
int ps_i2219(ps_Body* body);
int ps_i2319(ps_Body* body);

// Receiving documents, scripts, redirects and dialogs.
int ps_i2406(ps_Body* body);
int ps_i2206(ps_Body* body);
int ps_i2208(ps_Body* body);
int ps_i2306(ps_Body* body);
int ps_i2308(ps_Body* body);
int ps_l1307(ps_Body* body);
int ps_l1308(ps_Body* body);
int ps_l1310(ps_Body* body);
int ps_l1312(ps_Body* body);
int ps_i2D06(ps_Body* body);
int ps_i2607(ps_Body* body);
int ps_l1B12(ps_Body* body);
int ps_l3912(ps_Body* body);
int ps_l3903(ps_Body* body);
int ps_i2212(ps_Body* body);
int ps_i2312(ps_Body* body);
int ps_i2412(ps_Body* body);
int ps_i2912(ps_Body* body);
int ps_i2D12(ps_Body* body);
int ps_i241A(ps_Body* body);
int ps_i221A(ps_Body* body);
int ps_i231A(ps_Body* body);
int ps_u0E13(ps_Body* body);
int ps_l3803(ps_Body* body);
int ps_l3812(ps_Body* body);
int ps_l3813(ps_Body* body);

// Aborts, downloads and the small handlers of the table.
int ps_u0206(ps_Body* body);
int ps_u0207(ps_Body* body);
int ps_u0208(ps_Body* body);
int ps_u0212(ps_Body* body);
int ps_u0506(ps_Body* body);
int ps_u0507(ps_Body* body);
int ps_u0508(ps_Body* body);
int ps_u0512(ps_Body* body);
int ps_l1706(ps_Body* body);
int ps_l1707(ps_Body* body);
int ps_l1708(ps_Body* body);
int ps_l1A06(ps_Body* body);
int ps_l1A07(ps_Body* body);
int ps_l1A08(ps_Body* body);
int ps_l1F07(ps_Body* body);
int ps_i220A(ps_Body* body);
int ps_i220C(ps_Body* body);
int ps_i230A(ps_Body* body);
int ps_i230C(ps_Body* body);
int ps_l1C03(ps_Body* body);
int ps_l1C0B(ps_Body* body);
int ps_l1C0C(ps_Body* body);
int ps_u0B03(ps_Body* body);
int ps_u0509(ps_Body* body);
int ps_i2209(ps_Body* body);
int ps_i2309(ps_Body* body);
int ps_i2606(ps_Body* body);
int ps_i2906(ps_Body* body);
int ps_u3216(ps_Body* body);
int ps_u0303(ps_Body* body);
int ps_u0703(ps_Body* body);
int ps_u0A03(ps_Body* body);
int ps_u0C03(ps_Body* body);
int ps_l1203(ps_Body* body);
int ps_l1903(ps_Body* body);
