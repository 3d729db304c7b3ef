// Operations the state handlers share: notices, aborts, history checks, the parking replay, document
// building from received data, and the document builder entry with its stand-in.
#include <atomic>
#include <cstring>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlDocument.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsRequest.h"

namespace {

// While this is null, parseDomBuild hands each request to html_domBuild; a builder set through
// ps_setDomBuilder takes them over, whatever their kind.
ps_DomBuilder gBuilder = nullptr;
// Atomic, so the accessors near the end can read and write it without a lock.
std::atomic<int> gDownloadCancel{0};

bool startsWithNoCase(const char* text, int length, const char* prefix) {
  const int n = int(strlen(prefix));
  if (!text || length < n) return false;
  for (int i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Every node of the tree under `root` in pre-order (the root first).
template <typename F>
void forEachNode(HST_Node* root, F f) {
  // The walk needs no stack: it goes down by firstChild and climbs back by parent. For a root R
  // with children A and B, where A has a child A1, the order is R, A, A1, B.
  HST_Node* n = root;
  while (n) {
    // The links of n are read after this call, so f may change the node's fields but must not free
    // or unlink it.
    f(n);
    if (n->firstChild) {
      n = n->firstChild;
      continue;
    }
    while (n && n != root && !n->nextSibling) n = n->parent;
    // Stopping at the root keeps the walk away from the root's own siblings, which belong to
    // another subtree.
    if (!n || n == root) break;
    n = n->nextSibling;
  }
}

// The stand-in's document: one marker for every node that has one.
char gPlaceholderDocument;

void dropDocuments(HST_Node* root) {
  forEachNode(root, [](HST_Node* n) {
    if (n->loadState >= 0) HST_setDocument(n, nullptr);
  });
}

// The node is not yet part of the history, so the caller must push it or free it. Returns null
// when no node can be made.
HST_Node* newPageNode(const ps_DomBuild* r) {
  HST_Node* node = HST_newNode();
  if (!node) return nullptr;
  HST_setCurURI(node, r->uri, r->uriLength);
  if (r->refererLength > 0) HST_setReferer(node, r->referer, r->refererLength);
  HST_setState(node, PS_LS_NEW);
  HST_setSessionID(node, r->sessionID);
  HST_setLoadMode(node, r->loadMode);
  HST_setCharset(node, HST_CHARSET_UNKNOWN);
  return node;
}

ps_DomBuildResult* newResult(int outcome) {
  // Zeroed memory leaves text null and length 0, so ps_freeDomResult can release a result that
  // never got any text.
  auto* result = static_cast<ps_DomBuildResult*>(E_calloc(nullptr, sizeof(ps_DomBuildResult)));
  if (result) result->outcome = outcome;
  return result;
}

}  // namespace

// ---- The document builder

void ps_setDomBuilder(ps_DomBuilder builder) { gBuilder = builder; }

// The caller owns the result, which may be null, and releases it with ps_freeDomResult or a
// ps_HeldDomResult. Before the mutex exists the build simply runs without it.
ps_DomBuildResult* parseDomBuild(const ps_DomBuild* request) {
  // The layout's build walk reads the nodes this changes: the two never run at once.
  OS_mutex_t tree = ps_treeMutex;
  if (tree) OS_mutex_lock(tree);
  ps_DomBuildResult* result = gBuilder ? gBuilder(request) : html_domBuild(request);
  if (tree) OS_mutex_unlock(tree);
  return result;
}

// Works on the history tree alone and parses nothing. Content kinds answer outcome 0, a script
// answers outcome 1 with its text, and the navigation kinds change the history and answer null,
// which ps_actOnOutcome takes as nothing to do.
ps_DomBuildResult* ps_standInDomBuild(const ps_DomBuild* r) {
  HST_Node* page = HST_getHeadHistoryNode();
  switch (r->kind) {
    case PS_DOM_HTML:
    case PS_DOM_TEXT:
    case PS_DOM_IMAGE: {
      if (r->kind == PS_DOM_HTML && (r->phase < PS_DOM_FIRST_DATA || r->phase > PS_DOM_END_DATA)) return nullptr;
      HST_Node* node = HST_getNodeBySessionID(r->sessionID);
      // HTML gets its marker with the first block only, so later blocks leave the document as it
      // is; text and images have no phase check.
      if (node && (r->kind != PS_DOM_HTML || r->phase == PS_DOM_FIRST_DATA))
        HST_setDocument(node, &gPlaceholderDocument);
      return newResult(0);
    }
    case PS_DOM_STYLE:
    case PS_DOM_WRITE: return newResult(0);
    case PS_DOM_SCRIPT: {
      // The script text, its bytes taken as Latin-1.
      ps_DomBuildResult* result = newResult(1);
      if (!result) return nullptr;
      const int n = r->data && r->dataLength > 0 ? r->dataLength : 0;
      // Two bytes for each character and two for the closing zero: 5 script bytes need 12.
      result->text = static_cast<uint16_t*>(E_malloc(nullptr, size_t(n) * 2 + 2));
      if (!result->text) {
        // Outcome 0 keeps ps_actOnOutcome from handing over a script that has no text.
        result->outcome = 0;
        return result;
      }
      // The cast stops bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9 and not
      // 0xFFE9.
      for (int i = 0; i < n; ++i) result->text[i] = uint8_t(r->data[i]);
      result->text[n] = 0;
      result->length = n;
      return result;
    }
    case PS_DOM_NEW_LOAD:
    case PS_DOM_FRAME_LOAD: {
      HST_Node* frame = r->frameNameLength > 0 ? HST_getNodeByName(r->frameName, r->frameNameLength) : nullptr;
      // A named frame inside the page is reset in place and no history entry is added. An unknown
      // name, or the name of the page itself, falls through to a new page.
      if (frame && frame != page) {
        dropDocuments(frame);
        HST_setCurURI(frame, r->uri, r->uriLength);
        HST_setReferer(frame, r->referer, r->refererLength);
        // ps_requestFrames searches for PS_LS_NEW, so this state is what gets the frame requested
        // again.
        HST_setState(frame, PS_LS_NEW);
        HST_setSessionID(frame, r->sessionID);
        HST_setCharset(frame, HST_CHARSET_UNKNOWN);
        return nullptr;
      }
      if (page) dropDocuments(page);
      // A frame load takes the current entry out before the push below, so the new page replaces
      // it instead of following it. The documents are dropped first, while page still refers to
      // that entry.
      if (r->kind == PS_DOM_FRAME_LOAD && page) HST_dropCurrent();
      if (HST_Node* node = newPageNode(r)) {
        // The history owns the node only after a successful push; otherwise it must be freed here.
        if (HST_pushNode(node) != HST_OK) HST_freeNode(node);
      }
      return nullptr;
    }
    case PS_DOM_RELOAD:
      if (page) {
        dropDocuments(page);
        forEachNode(page, [r](HST_Node* n) {
          if (n->loadState >= 0) {
            // The whole tree goes back to unrequested, and each node takes the character code
            // chosen for the reload.
            n->loadState = PS_LS_NEW;
            n->charset = r->charCode;
          }
        });
      }
      return nullptr;
    case PS_DOM_FORWARD:
    case PS_DOM_BACK:
      if (page) dropDocuments(page);
      // Here page is still the entry being left, so the head node has to be fetched again after
      // the move before its nodes are set back to PS_LS_NEW.
      if (r->kind == PS_DOM_FORWARD ? HST_goForward() : HST_goBack()) {
        if (HST_Node* now = HST_getHeadHistoryNode()) {
          forEachNode(now, [](HST_Node* n) {
            if (n->loadState >= 0) n->loadState = PS_LS_NEW;
          });
        }
      }
      return nullptr;
    case PS_DOM_DROP_PREVIOUS:
      if (HST_Node* older = HST_getHistoryNode(-1)) dropDocuments(older);
      return nullptr;
    case PS_DOM_END:
      if (page) dropDocuments(page);
      return nullptr;
    default: return nullptr;
  }
}

void ps_freeDomResult(ps_DomBuildResult* result) {
  if (!result) return;
  if (result->text) E_free(nullptr, result->text);
  E_free(nullptr, result);
}

// ---- Notices

const char* ps_countedText(const void* block, int size, int* length) {
  *length = 0;
  // A block too small for the head gives null and length 0.
  if (!block || size < int(sizeof(ps_CountedText))) return nullptr;
  ps_CountedText head;
  // Copying the head out avoids an aligned read from a block of unknown alignment.
  memcpy(&head, block, sizeof head);
  // The stored length is not relied on: if 10 bytes follow the head and it claims 50, or a
  // negative number, the result is 10. The returned pointer lies inside block, so it is valid only
  // as long as the block.
  const int room = size - int(sizeof head);
  *length = head.length < 0 || head.length > room ? room : head.length;
  return static_cast<const char*>(block) + sizeof head;
}

// The two words of ps_uiEcho go back to the UI with both messages; the first carries the failure
// flag and the second the status.
void ps_notifyDone(int failed, int status) {
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_COMPLETE, failed, ps_state.ps_uiEcho[1], 0, nullptr);
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_DONE, status, ps_state.ps_uiEcho[1], 0, nullptr);
}

void ps_notifyURL(const char* url, int length) {
  if (!url || length < 0) length = 0;
  // The block holds a 4-byte length, the text and a closing zero, so a URL of 20 bytes takes 25.
  auto* block = static_cast<char*>(E_malloc(nullptr, size_t(length) + 5));
  if (block) {
    const int32_t n = length;
    memcpy(block, &n, 4);
    if (length > 0) memcpy(block + 4, url, size_t(length));
    block[4 + length] = 0;
    // A non-zero return means the message was not taken and the block is still ours to free; after
    // a zero return it must not be touched. The other senders here follow the same rule.
    if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_URL, 0, ps_state.ps_uiEcho[1], length + 4, block) != 0) {
      E_free(nullptr, block);
    }
  }
  // The loading notice goes out even when the URL block could not be allocated or sent.
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_LOADING, 0, ps_state.ps_uiEcho[1], 0, nullptr);
}

// The layout gets the notice twice, with 0 and then with 1; ps_buildFromData and ps_finishDocument
// send only the form with 0.
void ps_notifyLayout(int sessionID) {
  ps_commSend(MQ_LO, sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  ps_commSend(MQ_LO, sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
}

void ps_msgDownload(const char* url, int urlLength, const char* name, int nameLength, const char* type, int typeLength,
                    int contentLength) {
  // A null text counts as empty, so the receiver finds a pointer to an empty string and not a null
  // one.
  if (!url) urlLength = 0;
  if (!name) nameLength = 0;
  if (!type) typeLength = 0;
  struct Head {
    char* url;
    char* name;
    char* type;
    int32_t contentLength;
  };
  // Head and strings share one block, so a single free releases them all. The 3 covers the closing
  // zeros, already set by E_calloc: lengths 10, 3 and 0 add 16 bytes, with the name at offset 11
  // and the type at 15. The head's pointers are absolute, so the block must not be copied
  // elsewhere.
  const size_t size = sizeof(Head) + size_t(urlLength) + size_t(nameLength) + size_t(typeLength) + 3;
  auto* block = static_cast<char*>(E_calloc(nullptr, size));
  if (!block) return;
  auto* head = reinterpret_cast<Head*>(block);
  char* p = block + sizeof(Head);
  head->url = p;
  if (urlLength) memcpy(p, url, size_t(urlLength));
  p += urlLength + 1;
  head->name = p;
  if (nameLength) memcpy(p, name, size_t(nameLength));
  p += nameLength + 1;
  head->type = p;
  if (typeLength) memcpy(p, type, size_t(typeLength));
  head->contentLength = contentLength;
  if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_DOWNLOAD_NOTICE, 0, ps_state.ps_uiEcho[1], int(size), block) !=
      0) {
    E_free(nullptr, block);
  }
}

// ---- Aborts

int ps_abortAll(ps_Body* message) {
  // The message serves as a template: only arg1 and arg4 are rewritten for each abort, and the
  // other words go out as given.
  ps_Body m = message ? *message : ps_Body{MQ_PS, 0, 0, PS_IOM_ABORT, 1, 0, 0, p32<void>()};
  int count = 0;
  HST_Node* page = HST_getHeadHistoryNode();
  for (int st = PS_LS_REQUESTED; st <= PS_LS_SHOWN + 1; ++st) {
    // The search starts afresh each time and ends only because the found node leaves state st, so
    // PS_LS_ABORTING must lie outside the range of the outer loop.
    while (HST_Node* node = HST_getNodeByState(st)) {
      if (node->sessionID == 0) ps_err("HST_getSessionID failed");
      m.arg1 = node->sessionID;
      // This word tells what is aborted: 0 for a document, 1 for a style sheet, 2 for a script.
      m.arg4 = 0;
      ps_comm(&m, MQ_IOM);
      HST_setState(node, PS_LS_ABORTING);
      ++count;
    }
    // External resources are looked up through the current page, so without one only the nodes are
    // aborted.
    if (!page) continue;
    for (int kind = 1; kind <= 2; ++kind) {
      while (HST_Node* res = kind == 1 ? HST_findCSSByState(page, st) : HST_findJSByState(page, st)) {
        m.arg1 = res->sessionID;
        m.arg4 = kind;
        ps_comm(&m, MQ_IOM);
        HST_setState(res, PS_LS_ABORTING);
        ++count;
      }
    }
  }
  return count;
}

int ps_sendAbortPageToDiffHistory(int word5, int word4, int offset) {
  int sent = 0;
  int previous = 0;
  for (int guard = 0; guard < 4096; ++guard) {
    const int id = HST_nextDiffSessionID(offset, previous);
    if (id == 0 || id == previous) break;
    // Advanced before the load state check, so a skipped node does not make the walk fetch the
    // same id again. A repeated id, id 0 or the guard ends the loop.
    previous = id;
    HST_Node* node = HST_getNodeBySessionID(id);
    if (!node) {
      ps_err("Parser : ps_sendAbortPageToDiffHistory\n");
      return 0;
    }
    if (node->loadState < 0) continue;
    ps_commSend(MQ_LO, id, 0, PS_LO_STOP_PAGE, word4, word5, 0, nullptr);
    HST_setState(node, PS_LS_ABORTING);
    sent = 1;
  }
  return sent;
}

// The stop goes to the named frame if it exists and is not the page itself, and otherwise to the
// session passed in.
void ps_sendTarget(int sessionID, int word5, int word4, const char* name, int length) {
  if (length > 0 && name) {
    HST_Node* frame = HST_getNodeByName(name, length);
    if (frame && frame != HST_getHeadHistoryNode()) sessionID = frame->sessionID;
  }
  ps_commSend(MQ_LO, sessionID, 0, PS_LO_STOP_PAGE, word4, word5, 0, nullptr);
}

// ---- History checks

void ps_resetLoadStates() {
  // As in ps_abortAll, the inner loop ends because nodes leave the state searched for, so
  // PS_LS_NEW must lie outside this range.
  for (int st = PS_LS_REQUESTED; st <= PS_LS_SHOWN + 1; ++st) {
    while (HST_Node* node = HST_getNodeByState(st)) HST_setState(node, PS_LS_NEW);
  }
}

bool ps_anyNodeInStates(int from, int to) {
  for (int st = from; st <= to; ++st) {
    if (HST_getNodeByState(st)) return true;
  }
  return false;
}

bool ps_anyExternalInStates(int from, int to) {
  HST_Node* page = HST_getHeadHistoryNode();
  if (!page) return false;
  for (int st = from; st <= to; ++st) {
    if (HST_findCSSByState(page, st) || HST_findJSByState(page, st)) return true;
  }
  return false;
}

// A jump inside the page counts as a move just like a history entry. On refusal the UI gets its
// done message with -1, addressed by the caller's words and not by ps_uiEcho.
int ps_canMoveInHistory(int offset, int word1, int word5) {
  if (offset == 0) return 1;
  HST_Node* page = HST_getHeadHistoryNode();
  if ((page && HST_getJump(page, offset)) || HST_getHistoryNode(offset)) return 1;
  ps_commSend(MQ_UI, word1, 0, PS_UI_DONE, -1, word5, 0, nullptr);
  return 0;
}

// Returns 0 without sending or changing anything when the offset names no jump of the current
// page.
int ps_jumpInPage(int offset) {
  HST_Node* page = HST_getHeadHistoryNode();
  if (offset == 0 || !page) return 0;
  HST_Jump* jump = HST_getJump(page, offset);
  if (!jump) return 0;
  ps_resetLoadStates();
  const int uriLength = page->uri ? page->uriLength : 0;
  const int textLength = jump->text ? int(strlen(jump->text)) : 0;
  // The URL shown is the page URI with the jump text appended: 10 and 4 bytes give length 14 and a
  // block of 19.
  const int length = uriLength + textLength;
  auto* block = static_cast<char*>(E_malloc(nullptr, size_t(length) + 5));
  if (block) {
    const int32_t n = length;
    memcpy(block, &n, 4);
    if (uriLength) memcpy(block + 4, page->uri, size_t(uriLength));
    if (textLength) memcpy(block + 4 + uriLength, jump->text, size_t(textLength));
    block[4 + length] = 0;
    if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_URL, 0, ps_state.ps_uiEcho[1], length + 5, block) != 0) {
      E_free(nullptr, block);
    }
  }
  ps_commSend(MQ_LO, page->sessionID, 0, PS_LO_JUMP, offset, 0, 0, nullptr);
  return 1;
}

bool ps_isHttpsURL(const char* url, int length) { return startsWithNoCase(url, length, "https://"); }

bool ps_changesSecurity(const char* url, int length) {
  // True in both directions: an HTTPS URL outside secure mode, or any other URL, null included,
  // while in it.
  return ps_isHttpsURL(url, length) != (ps_state.ps_secureMode != 0);
}

// The answer has three values: 2 means that no history entry exists at that offset, so it must not
// be tested as a plain truth value. A non-zero arg3 is the history offset; otherwise the payload
// is read as an open request.
int ps_isHttpsRequest(const ps_Body* message) {
  if (message->arg3 != 0) {
    HST_Node* node = HST_getHistoryNode(message->arg3);
    if (!node) return 2;
    return ps_isHttpsURL(node->uri, node->uriLength) ? 1 : 0;
  }
  const auto* request = static_cast<const ps_OpenRequest*>(message->payload.get());
  if (!request || !request->url) return 0;
  return ps_isHttpsURL(request->url, request->urlLength) ? 1 : 0;
}

int ps_getFileName(int count, const char* text, ps_Text* out) {
  out->length = 0;
  out->bytes = nullptr;
  if (!text) return 0;
  for (int i = count - 1; i >= 1; --i) {
    if (text[i] != '/') continue;
    const int n = count - 1 - i;
    if (n <= 0) return 0;
    // The caller owns this copy and has to free it.
    out->bytes = static_cast<char*>(E_malloc(nullptr, size_t(n) + 1));
    if (!out->bytes) {
      ps_err("Parser : (char*)E_malloc(ps_u0203) failed");
      return 0;
    }
    memcpy(out->bytes, text + i + 1, size_t(n));
    out->bytes[n] = 0;
    out->length = n;
    return n;
  }
  return 0;
}

// Looks at the node, then its later siblings, then its direct children; deeper levels are not
// searched.
HST_Node* ps_findNodeInState(HST_Node* node, int state) {
  if (!node) return nullptr;
  if (node->loadState == state) return node;
  for (HST_Node* s = node->nextSibling; s; s = s->nextSibling) {
    if (s->loadState == state) return s;
  }
  for (HST_Node* c = node->firstChild; c; c = c->nextSibling) {
    if (c->loadState == state) return c;
  }
  return nullptr;
}

// Kind 1 means style sheets and any other value scripts, the numbering ps_abortAll uses in arg4.
HST_Node* ps_findExternalOwner(int sessionID, int kind) {
  HST_Node* page = HST_getHeadHistoryNode();
  return page ? HST_findExternalOwner(page, sessionID, kind == 1 ? "CSS" : "JS") : nullptr;
}

HST_Node* ps_findExternal(int sessionID, int kind) {
  HST_Node* page = HST_getHeadHistoryNode();
  return page ? HST_findExternal(page, sessionID, kind == 1 ? "CSS" : "JS") : nullptr;
}

HST_Node* ps_findExternalByState(int state, int kind) {
  HST_Node* page = HST_getHeadHistoryNode();
  if (!page) return nullptr;
  return kind == 1 ? HST_findCSSByState(page, state) : HST_findJSByState(page, state);
}

// Returns 1 if no ancestor has the same URI, byte for byte. This stops a page that frames itself
// from loading without end. A node with no URI gives 0 and so is not requested by
// ps_requestFrames.
int ps_noRecursion(const HST_Node* node) {
  if (!node || !node->uri) return 0;
  for (const HST_Node* a = node->parent; a; a = a->parent) {
    if (a->uri && a->uriLength == node->uriLength && memcmp(a->uri, node->uri, size_t(node->uriLength)) == 0) {
      return 0;
    }
  }
  return 1;
}

// ---- Character codes

int ps_caseprefix(const char* a, const char* b) {
  // b begins with all of a (up to its end or a line end), letters compared without case.
  size_t i = 0;
  for (; a[i] && a[i] != '\r' && a[i] != '\n'; ++i) {
    char x = a[i], y = b[i];
    // When b ends first, a still has characters left and the result is false: "euc" matches
    // "euc-jp", but "euc-jp-x" does not.
    if (!y) break;
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) break;
  }
  return !a[i] || a[i] == '\r' || a[i] == '\n';
}

int ps_charsetCode(const hdr_Info* header) {
  if (!header || !header->charset) return 0;
  static const struct {
    const char* name;
    int code;
  } kNames[] = {{"iso-2022-jp", 3}, {"euc-jp", 2}, {"Shift_JIS", 1}, {"UTF-8", 4}, {"ISO-8859-1", 5}, {"us-ascii", 5}};
  // Shortened names match too, so the table order decides between them: "iso" gives 3 from the
  // first entry, not 5.
  for (const auto& n : kNames)
    if (ps_caseprefix(header->charset, n.name)) return n.code;
  return 0;
}

int ps_chooseCharset(HST_Node* node, int* unknown) {
  if (!core_config) return 0;
  // A coding set in the configuration overrides both the stored charset and the header.
  if (core_config->characterCoding != 0) return core_config->characterCoding;
  if (!node) return 0;
  if (ps_state.historyNavigation == 1 && ps_state.forceHeaderCharset == 0) {
    static const int kCodes[] = {3, 1, 2, 0, 4};
    const int n = node->charset;
    // On history moves the node's stored charset is translated, not the header: 0 to 3, 1 to 1, 2
    // to 2, 4 and 5 to 4. The value 3 and anything outside the range give 0, no choice.
    return n >= 0 && n <= 4 ? (n == 3 ? 0 : kCodes[n]) : (n == 5 ? 4 : 0);
  }
  // The flag is only ever set, never cleared, and the earlier returns leave it alone, so the
  // caller must initialise it.
  if (node->charset == HST_CHARSET_UNKNOWN && unknown) *unknown = 1;
  return ps_charsetCode(node->header);
}

// ---- Building documents

void ps_finishDocument(int sessionID) {
  HST_Node* node = HST_getNodeBySessionID(sessionID);
  ps_DomBuild r = ps_domBuildFor(node);
  // Set from the argument because the request for a missing node is empty and has session 0.
  r.sessionID = sessionID;
  r.kind = PS_DOM_HTML;
  r.phase = PS_DOM_END_DATA;
  ps_freeDomResult(parseDomBuild(&r));
  ps_commSend(MQ_LO, sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
}

void ps_showText(HST_Node* node, const char* text) {
  if (!node) return;
  HST_setState(node, PS_LS_SHOWN);
  // The id must exist before the build, since the request copies it and the layout notice is
  // addressed by it.
  if (node->sessionID == 0) HST_setSessionID(node, ps_newSessionID());
  ps_DomBuild r = ps_domBuildFor(node);
  r.data = text;
  r.dataLength = text ? int(strlen(text)) : 0;
  r.kind = PS_DOM_HTML;
  r.phase = PS_DOM_FIRST_DATA;
  ps_freeDomResult(parseDomBuild(&r));
  ps_notifyLayout(node->sessionID);
}

namespace {

// Hands script text over to the layout task, which runs it and answers PS_EV_SCRIPT_DONE.
void handScriptOver(HST_Node* node, ps_DomBuildResult* result) {
  // If the block cannot be allocated, the text stays with the result for its owner to free;
  // otherwise it is copied and released here.
  const int length = result->length > 0 ? result->length : 0;
  struct Head {
    int32_t document;
    int32_t length;
    uint16_t* text;
  };
  // The text follows the head in the same block without a closing zero, so its length field is
  // what bounds it: 5 characters add 10 bytes.
  const size_t size = sizeof(Head) + size_t(length) * 2;
  auto* block = static_cast<char*>(E_calloc(nullptr, size));
  if (!block) return;
  auto* head = reinterpret_cast<Head*>(block);
  // Keeps the low 31 bits, so the value is never negative, but a wider address cannot be recovered
  // from it.
  head->document = int32_t(reinterpret_cast<uintptr_t>(node->document) & 0x7fffffff);
  head->length = length;
  head->text = reinterpret_cast<uint16_t*>(block + sizeof(Head));
  if (length && result->text) memcpy(head->text, result->text, size_t(length) * 2);
  if (result->text) E_free(nullptr, result->text);
  // Cleared so that the later ps_freeDomResult does not free the text a second time.
  result->text = nullptr;
  if (ps_commSend(MQ_LO, node->sessionID, 1, PS_LO_RUN_SCRIPT, 0, 0, int(size), block) != 0) {
    E_free(nullptr, block);
  }
}

// Requests the last external script (outcome 2) or style sheet (outcome 3) of the node's document.
void requestExternal(HST_Node* node, int outcome) {
  const bool script = outcome == 2;
  const int count = script ? HST_getExternalJSCount(node) : HST_getExternalCSSCount(node);
  // The index counts from 1, so passing the count itself fetches the last resource.
  HST_Node* res = count > 0 ? (script ? HST_getExternalJS(node, count) : HST_getExternalCSS(node, count)) : nullptr;
  if (!res) {
    ps_err("ExternalHistory = NULL\n");
    return;
  }
  // A node with load mode 1 is requested with mode 2, whatever the current request mode is.
  const int mode = HST_getLoadMode(node) == 1 ? 2 : ps_state.requestMode;
  ps_getsend(res, mode, script ? PS_KIND_SCRIPT : PS_KIND_STYLE);
}

}  // namespace

// Returns the state to enter, or 0 for no change, which also covers a null result. The result
// itself stays with the caller.
int ps_actOnOutcome(HST_Node* node, ps_DomBuildResult* result) {
  if (!result) return 0;
  switch (result->outcome) {
    case 1: handScriptOver(node, result); return PS_ST_SCRIPT;
    case 2:
    case 3: requestExternal(node, result->outcome); return PS_ST_EXTERNAL;
    case 0: return 0;
    default: ps_err("ps_i2406(parseDomBuild) failed."); return 0;
  }
}

int ps_buildFromData(ps_Body* message) {
  HST_Node* node = HST_getNodeBySessionID(message->arg1);
  if (!node) {
    // With no node to build for, the payload has no further use and is released here.
    if (message->length != 0) ps_freePayload(message);
    return 0;
  }
  ps_DomBuild r = ps_domBuildFor(node);
  r.charCode = ps_chooseCharset(node, nullptr);
  r.kind = PS_DOM_HTML;
  r.phase = PS_DOM_MORE_DATA;
  // Held until the function returns, because ps_actOnOutcome still reads the script text. The
  // layout notice goes out before that, ahead of any script message.
  const ps_HeldDomResult result{parseDomBuild(&r)};
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  return ps_actOnOutcome(node, result.get());
}

void ps_requestNode(HST_Node* node, int mode) {
  if (!node) return;
  // A node that was posted has to be sent as a post again, so this comes before any choice by file
  // extension.
  if (HST_getPostFlag(node)) {
    ps_postsend_history(node, mode);
    return;
  }
  const int type = node->uri ? mime_getTypeByExtension(node->uri) : MIME_UNKNOWN;
  ps_getsend(node, mode, type == 6 ? PS_KIND_TEXT : PS_KIND_DOCUMENT);
}

void ps_requestFrames(HST_Node* node) {
  if (!node) return;
  for (int guard = 0; guard < 4096; ++guard) {
    // Each branch below must move the node out of PS_LS_NEW, or this search would return it again
    // until the guard runs out.
    HST_Node* n = ps_findNodeInState(node, PS_LS_NEW);
    if (!n) return;
    if (!ps_noRecursion(n)) {
      ps_showText(n, "<html><body></body></html>");
      continue;
    }
    const int type = n->uri ? mime_getTypeByExtension(n->uri) : MIME_UNKNOWN;
    // For types 1 to 4 no document request is sent: the node is built as an image at once and
    // counts as complete.
    if (type >= 1 && type <= 4) {
      if (n->sessionID == 0) HST_setSessionID(n, ps_newSessionID());
      ps_DomBuild r = ps_domBuildFor(n);
      r.kind = PS_DOM_IMAGE;
      ps_freeDomResult(parseDomBuild(&r));
      ps_notifyLayout(n->sessionID);
      HST_setState(n, PS_LS_COMPLETE);
      continue;
    }
    if (HST_getPostFlag(n)) {
      ps_postsend_history(n, ps_state.requestMode);
    } else {
      ps_getsend(n, ps_state.requestMode, PS_KIND_DOCUMENT);
    }
    // Changes the state only if the send left it at PS_LS_NEW, so a state set during the send is
    // not overwritten.
    if (n->loadState == PS_LS_NEW) HST_setState(n, PS_LS_REQUESTED);
  }
}

// ---- The parking queue

void ps_flushScriptQueue() {
  // Discards the parked messages without handling them, freeing each payload; only the event code
  // is recorded.
  ps_Body body;
  while (ps_takeParked(&body)) {
    ps_state.event = body.code;
    ps_freePayload(&body);
  }
}

int ps_runScriptLoad() {
  // Marks the replay while parked messages are handled in turn. A result that has to wait returns
  // at once and leaves the rest parked for a later replay.
  ps_state.state = PS_ST_REPLAY;
  bool rendered = false;
  ps_Body body;
  while (ps_takeParked(&body)) {
    ps_state.event = body.code;
    int result = PS_ST_REPLAY;
    switch (body.code) {
      case PS_EV_FAILED:
        result = ps_i2208(&body);
        // A failure always leads to rendering at the end, while an end event does so only if its
        // handler asks for it. The flag survives later events.
        rendered = true;
        break;
      case PS_EV_END:
        result = ps_i2308(&body);
        if (result == PS_ST_RENDER) rendered = true;
        break;
      case PS_EV_DATA:
      case PS_EV_POST_DATA: result = ps_i2406(&body); break;
      case PS_EV_PROGRESS: result = ps_i2607(&body); break;
      case PS_EV_DOWNLOAD_OFFER: result = ps_i2906(&body); break;
      case PS_EV_REDIRECT: result = ps_i2D06(&body); break;
      default:
        // The handlers above receive the message with its payload; an unknown code has no handler,
        // so the payload is freed here.
        ps_freePayload(&body);
        ps_err("ps_l1B12(illegal Message!) failed\n");
        break;
    }
    // A replayed event that waits for a script, an external resource, a dialog or the host's decision
    // ends the replay; the dialog's answer then returns to the loading state, not to the replay's marker.
    if (result == PS_ST_SCRIPT || result == PS_ST_EXTERNAL) return ps_state.state = result;
    if (result == PS_ST_DIALOG || result == PS_ST_OFFER) {
      if (ps_state.ps_stateBeforeDialog == PS_ST_REPLAY) ps_state.ps_stateBeforeDialog = PS_ST_LOADING;
      if (ps_state.stateBeforeOffer == PS_ST_REPLAY) ps_state.stateBeforeOffer = PS_ST_LOADING;
      return ps_state.state = result;
    }
    // Set again because a handler may have changed the state, and the next event must find the
    // replay marker.
    ps_state.state = PS_ST_REPLAY;
  }
  return ps_state.state = rendered ? PS_ST_RENDER : PS_ST_LOADING;
}

int ps_park(ps_Body* body) {
  ps_parkMessage(body);
  // Returning the current state lets a handler park a message and stay where it is.
  return ps_state.state;
}

// ---- Dialogs

void ps_sendPasswordDialog(int sessionID) {
  static const char kFirst[] = "ユーザ名とパスワードを";
  static const char kSecond[] = "入力してください。";
  // The 92 bytes are the kind and first length (8), the first text padded to 36, the second length
  // (4), the second text padded to 28, two empty lengths (8) and 8 zero bytes.
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, 92));
  if (!block) return;
  int32_t* w = reinterpret_cast<int32_t*>(block);
  w[0] = PS_DIALOG_PASSWORD;
  w[1] = int32_t(sizeof kFirst - 1);  // 33
  memcpy(block + 8, kFirst, sizeof kFirst - 1);
  // The 33 text bytes are padded to 36, so the second length word falls on a 4-byte boundary at
  // offset 44.
  const int second = 8 + 36;
  const int32_t secondLength = int32_t(sizeof kSecond - 1);  // 27
  memcpy(block + second, &secondLength, 4);
  memcpy(block + second + 4, kSecond, sizeof kSecond - 1);
  // user name length 0, password length 0 and 8 zero bytes follow (already zero).
  if (ps_commSend(MQ_UI, sessionID, 0, MPU_REQ_SHOW_DIALOG, 0, PS_TAG_PASSWORD, 92, block) != 0) {
    E_free(nullptr, block);
  }
  ps_state.ps_dialogCount += 1;
}

int ps_msgShowDialog(int sessionID, int tag, int dialogKind) {
  auto* kind = static_cast<int32_t*>(E_malloc(nullptr, 4));
  if (kind) *kind = dialogKind;
  if (ps_commSend(MQ_UI, sessionID, 0, MPU_REQ_SHOW_DIALOG, 0, tag, kind ? 4 : 0, kind) != 0 && kind) {
    E_free(nullptr, kind);
  }
  // Tells whether the kind word could be allocated, not whether the message was taken.
  return kind ? 1 : 0;
}

void ps_sendSecureNotice(int sessionID, int outTag, int inTag) {
  // Secure mode 1 means the notice is about leaving it, which selects both the tag and the dialog
  // kind.
  const bool leaving = ps_state.ps_secureMode == 1;
  ps_msgShowDialog(sessionID, leaving ? outTag : inTag, leaving ? PS_DIALOG_SSL_OUT : PS_DIALOG_SSL_IN);
  ps_state.ps_sslAsked = 1;
  ps_state.ps_dialogCount += 1;
}

int ps_downloadCancelWord() { return gDownloadCancel.load(); }
void ps_setDownloadCancelWord(int value) { gDownloadCancel.store(value); }

void ps_domBuildCommand(int kind, int resourceMode) {
  // Everything but the kind and resource mode stays zero, so the builder gets no session, URL or
  // data, and its result is dropped.
  ps_DomBuild command{};
  command.kind = kind;
  command.resourceMode = resourceMode;
  ps_freeDomResult(parseDomBuild(&command));
}

// A document build request for the node: its URL, referer, frame name and session (empty for none).
ps_DomBuild ps_domBuildFor(const HST_Node* node) {
  // Kind, phase, character code and data stay zero for the caller to fill in. The strings are
  // borrowed from the node, so they must stay unchanged until the build returns.
  ps_DomBuild r{};
  if (!node) return r;
  r.uriLength = node->uriLength;
  r.uri = node->uri;
  r.refererLength = node->refererLength;
  r.referer = node->referer;
  r.frameNameLength = node->frameNameLength;
  r.frameName = node->frameName;
  r.sessionID = node->sessionID;
  // Comes from the global navigation state and not from the node; the request for a null node
  // keeps 0.
  r.resourceMode = ps_state.historyNavigation;
  return r;
}
