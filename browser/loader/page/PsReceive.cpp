// Handlers of the state machine that receive documents: response data fed to the document builder,
// ends and failures of requests, the layout's "shown" answers, redirects, progress, scripts and their
// parking, external scripts and style sheets, and the dialogs (password, secure-site notices, script
// dialogs) with their answers.
#include <cstring>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsRequest.h"

namespace {

// Stands in where a page has no content of its own to show. Its users pass sizeof minus 1 as the
// length, so the closing NUL is not parsed as page text.
constexpr char kEmptyPage[] = "<html><body></body></html>";
constexpr int kMaxRedirects = 10;  // followed; the eleventh of a session is aborted

// Each handler returns the state the machine is to be in afterwards; returning the current one
// means the event changes nothing there.
int stay() { return ps_state.state; }

// Keys from 0x8000001 to 0x10000000, both ends included, are not page sessions. The cast makes a
// negative word a large key above that range, so -1 still counts as a page session.
bool isPageSession(int word1) {
  const uint32_t key = uint32_t(word1);
  return !(key >= 0x8000001u && key <= 0x10000000u);
}

// Parses a complete text as the first data of the node's document. The result is freed unread, so
// whatever outcome the parse reports is not acted on; use it for short fixed or error pages, not
// for response data.
void buildText(HST_Node* node, const char* text, int length, int charCode) {
  ps_DomBuild r = ps_domBuildFor(node);
  r.data = text;
  r.dataLength = length;
  r.charCode = charCode;
  r.kind = PS_DOM_HTML;
  r.phase = PS_DOM_FIRST_DATA;
  ps_freeDomResult(parseDomBuild(&r));
}

// The bytes after the header's blank line ("\r\n\r\n", else "\n\n"); NULL when there is none.
const char* afterHeader(const char* data, int length, int* rest) {
  *rest = 0;
  // With no bytes the answer is NULL and *rest is 0. A header that ends exactly at the end of the
  // data gives a non-NULL pointer with *rest 0, which callers can tell apart from "no blank line".
  if (!data || length <= 0) return nullptr;
  // The bound i + 3 < length keeps the four-byte compare inside the buffer. For the six bytes
  // "A\r\n\r\nB" the match is at i = 1, so the rest is 6 - 1 - 4 = 1 byte.
  for (int i = 0; i + 3 < length; ++i) {
    if (memcmp(data + i, "\r\n\r\n", 4) == 0) {
      *rest = length - i - 4;
      return data + i + 4;
    }
  }
  // Reached when the whole buffer holds no "\r\n\r\n"; a pair of bare line feeds then ends the
  // header.
  for (int i = 0; i + 1 < length; ++i) {
    if (data[i] == '\n' && data[i + 1] == '\n') {
      *rest = length - i - 2;
      return data + i + 2;
    }
  }
  return nullptr;
}

// Compares the start of the type only, so "text/html; charset=x" matches "text/html". The
// comparison is case-sensitive, and a missing header or type gives false.
bool typeIs(const hdr_Info* header, const char* literal) {
  return header && header->contentType && strncmp(header->contentType, literal, strlen(literal)) == 0;
}

// The parsed record belongs to this function, which frees it once HST_setHeader has run. An empty
// or missing text hands NULL to the node instead.
void replaceHeader(HST_Node* node, const char* text, int length) {
  hdr_Info* parsed = text && length > 0 ? hdr_parse(text, length) : nullptr;
  HST_setHeader(node, parsed);
  hdr_free(parsed);
}

// Page progress records, one per request key; emptied by every navigation.
struct Progress {
  // The field order matters: ps_pageProgress fills a record by position from the key and the first
  // three words of the message.
  int32_t key, received, expected, count;
};
constexpr int kProgressRecords = 64;
Progress gProgress[kProgressRecords];
// Entries at or beyond this count are stale and are not read.
int gProgressCount = 0;

}  // namespace

// Clearing the count is enough, because a slot is overwritten as a whole when it is taken again.
void ps_resetProgress() { gProgressCount = 0; }

// ---- Response data

int ps_i2406(ps_Body* body) {
  // Holds the payload for the whole function, so none of the returns below frees it by hand.
  const ps_PayloadScope payload{body};
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) return stay();
  const auto* data = static_cast<const char*>(body->payload.get());
  const int length = data ? body->length : 0;
  // A node still waiting for its answer gets the header alone in this form. It is stored and the
  // machine waits for the data, which finds the node in PS_LS_HEADER.
  if (node->loadState == PS_LS_REQUESTED && body->arg2 == 1) {
    HST_setState(node, PS_LS_HEADER);
    replaceHeader(node, data, length);
    // A 401 opens the password dialog unless the user has just declined one. The flag is used up
    // by this one header: after a refusal the 401 is taken like any other answer and its body is
    // shown, and a later 401 asks again.
    if (body->arg3 != 401 || ps_state.authDeclined) {
      ps_state.authDeclined = 0;
      return stay();
    }
    ps_sendPasswordDialog(node->sessionID);
    // passwordAnswer() reads this to decide whether the request is repeated as a top-level one or
    // as a page's own.
    ps_state.ps_stateBeforeDialog = ps_state.state;
    return PS_ST_DIALOG;
  }
  // Here header and content come in one message, so the node is complete at once and passes
  // through neither PS_LS_HEADER nor PS_LS_DATA.
  if (node->loadState == PS_LS_REQUESTED && body->arg2 == 0) {
    HST_setState(node, PS_LS_COMPLETE);
    replaceHeader(node, data, length);
  }
  const char* bytes = data;
  int count = length;
  // Streamed page data has no header in front. In the other forms the header is still there and is
  // cut off; without a blank line bytes is NULL and the parser is given a length of 0.
  if (!(body->arg2 == 1 && body->arg4 == 0)) bytes = afterHeader(data, length, &count);
  ps_DomBuildPhase phase = PS_DOM_MORE_DATA;
  // The first block after the header opens the document. Moving on to PS_LS_DATA makes the blocks
  // that follow continue it instead of starting it again.
  if (node->loadState == PS_LS_HEADER) {
    phase = PS_DOM_FIRST_DATA;
    HST_setState(node, PS_LS_DATA);
  }
  int kind;
  if (body->arg2 == 1 && body->arg4 == 0) {
    // The default differs by form: with no known type, streamed data is parsed as HTML, while a
    // page that came in one message is shown as text.
    kind = typeIs(node->header, "text/plain") ? PS_DOM_TEXT : PS_DOM_HTML;
  } else if (body->arg2 == 0 && body->arg4 == 0) {
    kind = typeIs(node->header, "text/html") ? PS_DOM_HTML : PS_DOM_TEXT;
    // The node is already complete in this form, so the PS_LS_HEADER test above did not choose the
    // first-data phase; it has to be set here for the document to be opened.
    if (kind == PS_DOM_HTML) phase = PS_DOM_FIRST_DATA;
  } else {
    kind = body->arg4 == 2 ? PS_DOM_SCRIPT : PS_DOM_STYLE;
  }
  ps_DomBuild r = ps_domBuildFor(node);
  r.data = bytes;
  r.dataLength = bytes ? count : 0;
  r.charCode = ps_chooseCharset(node, nullptr);
  r.kind = kind;
  r.phase = phase;
  const ps_HeldDomResult result{parseDomBuild(&r)};
  // Word 0 tells the layout that the document has new content; word 1, sent elsewhere after
  // ps_finishDocument, tells it that the document has ended.
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  int next = ps_actOnOutcome(node, result.get());
  // Outcome 0 asks for no special state, so the machine goes on loading.
  if (next == 0) next = PS_ST_LOADING;
  ps_requestFrames(node);
  return next;
}

// ---- Failures and ends of page requests

int ps_i2206(ps_Body* body) {
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) {
    ps_freePayload(body);
    return stay();
  }
  // A failed request counts as complete, so checks for nodes still loading do not wait for it.
  HST_setState(node, PS_LS_COMPLETE);
  const auto* text = static_cast<const char*>(body->payload.get());
  // The payload may carry an error page. Its length is cut at the first NUL: with body->length 100
  // and a NUL at offset 40, 40 bytes are parsed.
  if (text && body->length > 0 && text[0] != 0) buildText(node, text, int(strnlen(text, size_t(body->length))), 0);
  HST_setCharset(node, HST_CHARSET_UNKNOWN);
  // Kept on the node until the layout has shown it; ps_l1307 then reads the code and reports it to
  // the host.
  HST_setLoadError(node, 1, body->arg3);
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  // The order is content notice, finish, end notice, so the layout hears of the end after the
  // document has been closed.
  ps_finishDocument(node->sessionID);
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
  ps_freePayload(body);
  return PS_ST_RENDER;
}

int ps_i2208(ps_Body* body) {
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) {
    ps_freePayload(body);
    return stay();
  }
  HST_setState(node, PS_LS_COMPLETE);
  // A document already built from earlier data is left as it is; the payload is parsed only when
  // nothing has been built yet.
  if (!node->document) {
    const auto* text = static_cast<const char*>(body->payload.get());
    if (text && body->length > 0 && text[0] != 0) {
      buildText(node, text, int(strnlen(text, size_t(body->length))), 0);
    }
    HST_setCharset(node, HST_CHARSET_UNKNOWN);
    ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  }
  ps_finishDocument(node->sessionID);
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
  ps_freePayload(body);
  // The page's own end is not the end of loading. As long as another node or an external script or
  // style sheet is on its way the state stays PS_ST_LOADING, otherwise their events would meet a
  // machine that is already rendering.
  const bool loading = ps_anyNodeInStates(PS_LS_REQUESTED, PS_LS_DATA) || HST_getNodeByState(6) ||
                       ps_anyExternalInStates(PS_LS_REQUESTED, PS_LS_DATA) || ps_findExternalByState(6, 1) ||
                       ps_findExternalByState(6, 2);
  return loading ? PS_ST_LOADING : PS_ST_RENDER;
}

int ps_i2306(ps_Body* body) {
  // Only the payload goes; the message's words remain readable, and arg1 is used next.
  ps_freePayload(body);
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) return stay();
  HST_setState(node, PS_LS_DATA);
  // The end came without content to show, so an empty page is built to give the layout a document.
  buildText(node, kEmptyPage, int(sizeof kEmptyPage - 1), 0);
  ps_notifyLayout(node->sessionID);
  return PS_ST_RENDER;
}

namespace {

// External indices start at 1. An entry that cannot be found does not hold the page up, and a page
// without externals is complete at once.
bool externalsComplete(const HST_Node* owner) {
  for (int i = 1; i <= owner->jsCount; ++i) {
    const HST_Node* n = HST_getExternalJS(owner, i);
    if (n && n->loadState != PS_LS_COMPLETE) return false;
  }
  for (int i = 1; i <= owner->cssCount; ++i) {
    const HST_Node* n = HST_getExternalCSS(owner, i);
    if (n && n->loadState != PS_LS_COMPLETE) return false;
  }
  return true;
}

}  // namespace

int ps_i2308(ps_Body* body) {
  HST_Node* owner = nullptr;
  // Here arg4 tells whose end this is: 0 for the page itself, otherwise one of its external
  // resources.
  if (body->arg4 != 0) {
    HST_Node* res = ps_findExternal(body->arg1, body->arg4);
    if (!res) {
      ps_freePayload(body);
      return stay();
    }
    // Marked before the check below, which would otherwise find this very resource unfinished and
    // leave the document open.
    HST_setState(res, PS_LS_COMPLETE);
    owner = ps_findExternalOwner(body->arg1, body->arg4);
    // The document is closed by whichever ends last, the page or its last external. Both
    // conditions are needed: the externals may all be in while page data is still coming.
    if (owner && owner->loadState == PS_LS_COMPLETE && externalsComplete(owner)) {
      ps_finishDocument(owner->sessionID);
      ps_commSend(MQ_LO, owner->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
    }
  } else {
    HST_Node* node = HST_getNodeBySessionID(body->arg1);
    if (!node) {
      ps_freePayload(body);
      return stay();
    }
    if (body->arg2 == 1) {
      // The copy with length 0 lets the builder go on without taking the end message for new
      // bytes. The original keeps its length, because it may have to be parked unchanged.
      ps_Body resume = *body;
      resume.length = 0;
      const int result = ps_buildFromData(&resume);
      // The parser stopped at a script, so the document cannot end yet. The end message is parked
      // with its payload, which is why this path does not free it, and the node is not marked
      // complete.
      if (result == PS_ST_SCRIPT || result == PS_ST_EXTERNAL) {
        ps_parkMessage(body);
        return result;
      }
    }
    HST_setState(node, PS_LS_COMPLETE);
    // If externals are still out, the document stays open here and the end of the last of them
    // closes it.
    if (externalsComplete(node)) {
      ps_finishDocument(node->sessionID);
      ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
    }
  }
  ps_freePayload(body);
  const bool loading = ps_anyNodeInStates(PS_LS_REQUESTED, PS_LS_DATA) || HST_getNodeByState(6) ||
                       ps_findExternalByState(PS_LS_REQUESTED, 1) || ps_findExternalByState(PS_LS_REQUESTED, 2) ||
                       ps_findExternalByState(PS_LS_DATA, 1) || ps_findExternalByState(PS_LS_DATA, 2);
  return loading ? PS_ST_LOADING : PS_ST_RENDER;
}

// ---- The layout has shown a document

int ps_l1307(ps_Body* body) {
  ps_freePayload(body);
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) return stay();
  // Both values are read before they are cleared, so that a later showing of the same node does
  // not report an old failure.
  const int failed = HST_getLoadErrorFlag(node);
  const int status = HST_getLoadErrorCode(node);
  node->errorFlag = 0;
  node->errorCode = 0;
  HST_setState(node, PS_LS_SHOWN);
  // The host hears of the end once, when no other node lies between requested and complete. Until
  // then each shown page just records its own state.
  if (ps_anyNodeInStates(PS_LS_REQUESTED, PS_LS_COMPLETE)) return stay();
  // The result comes from the node shown last. A failure with status 404 is reported as (1, -404),
  // a failure without a status as (1, 1) and a success as (0, 0).
  ps_notifyDone(failed == 1 ? 1 : 0, failed == 1 ? (status != 0 ? -status : 1) : 0);
  ps_resetLoadStates();
  ps_state.alertShown = 0;
  ps_state.unloadPending = 0;
  ps_state.historyNavigation = 0;
  return PS_ST_IDLE;
}

// Notes that the page is shown without testing whether loading is over, so the host gets no end
// notice from here.
int ps_l1308(ps_Body* body) {
  ps_freePayload(body);
  if (HST_Node* node = HST_getNodeBySessionID(body->arg1)) HST_setState(node, PS_LS_SHOWN);
  return stay();
}

int ps_l1312(ps_Body* body) { return ps_l1308(body); }

int ps_l1310(ps_Body* body) {
  ps_freePayload(body);
  // The two echo words were kept from the UI's own request, and are sent back so that it can match
  // this answer to it.
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_COMPLETE, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  ps_state.alertShown = 0;
  ps_state.unloadPending = 0;
  return PS_ST_IDLE;
}

// ---- Redirects

int ps_i2D06(ps_Body* body) {
  if (!isPageSession(body->arg1)) {
    ps_freePayload(body);
    return stay();
  }
  // A redirect can concern the page or one of its externals; the record made below keeps arg4 so
  // that the follow-up request is sent for the same kind.
  HST_Node* node = body->arg4 != 0 ? ps_findExternal(body->arg1, body->arg4) : HST_getNodeBySessionID(body->arg1);
  const auto* payload = static_cast<const char*>(body->payload.get());
  int length = 0;
  const char* location = ps_countedText(payload, body->length, &length);
  if (!node || !location) {
    ps_freePayload(body);
    return stay();
  }
  // The node takes the new address before any check, so it keeps that address even if the redirect
  // is then aborted.
  HST_setCurURI(node, location, length);
  ps_setRedirect(body->arg1, body->arg2, body->arg4, length, location);
  const ps_Redirect* redirect = ps_findRedirect(body->arg1);
  // The first redirect of a session creates the record with count 0 and each later one adds 1, so
  // the tenth gives 9 and is followed, and the eleventh gives 10 and is aborted.
  if (redirect && redirect->useCount >= kMaxRedirects) {
    // A page that has shown nothing yet gets an empty document; a page with content keeps it, and
    // an aborted external does not touch its page.
    if (body->arg4 == 0 && !node->document) {
      buildText(node, kEmptyPage, int(sizeof kEmptyPage - 1), 0);
      ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
    }
    ps_commSend(MQ_IOM, body->arg1, 0, PS_IOM_ABORT, 1, body->arg4, 0, nullptr);
    ps_freePayload(body);
    return stay();
  }
  // The request is held back until the user has answered. Nothing but the redirect record is
  // needed to continue, so the payload can go; carryOutRedirect() reads the target from the
  // record.
  if (ps_changesSecurity(location, length) && !ps_state.ps_sslAsked) {
    ps_sendSecureNotice(body->arg1, PS_TAG_SSL_OUT_REDIRECT, PS_TAG_SSL_IN_REDIRECT);
    ps_state.ps_stateBeforeDialog = ps_state.state;
    ps_freePayload(body);
    return PS_ST_DIALOG;
  }
  bool sent = false;
  HST_Node* page = HST_getHeadHistoryNode();
  if (page && page->sessionID == body->arg1) {
    // The UI is told of the new address only for the head page of the history. If the message is
    // taken, the payload goes with it and must not be freed below.
    sent = ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_REDIRECT_URL, body->arg3, body->arg4, body->length,
                       body->payload.get()) == 0;
  }
  // Works from the copy of the address in the redirect record, so it does not matter that the
  // payload may already belong to the UI.
  ps_LocationGetSend(node);
  if (!sent) ps_freePayload(body);
  return stay();
}

// ---- Progress

int ps_pageProgress(ps_Body* body) {
  const ps_PayloadScope payload{body};
  const auto* words = static_cast<const int32_t*>(body->payload.get());
  // A shorter message is dropped whole, so a known request keeps its earlier figures.
  if (!words || body->length < 16) return stay();
  Progress* record = nullptr;
  for (int i = 0; i < gProgressCount; ++i) {
    if (gProgress[i].key == body->arg1) record = &gProgress[i];
  }
  // When all 64 records are in use a new request is left out of the sums, but the notice is still
  // sent with the figures known.
  if (!record && gProgressCount < kProgressRecords) record = &gProgress[gProgressCount++];
  if (record) *record = Progress{body->arg1, words[0], words[1], words[2]};
  int64_t a = 0, c = 0, s = 0, m = 0, others = 0;
  for (int i = 0; i < gProgressCount; ++i) {
    const Progress& p = gProgress[i];
    // Low keys are added up in bytes, all other keys as percentages. The unsigned comparison puts
    // negative keys in the second group.
    if (uint32_t(p.key) <= 0x8000000u) {
      // With no expected size the received bytes stand for both: 500 of unknown adds 500 to each
      // sum, so such a request counts as fully received.
      a += p.expected ? p.expected : p.received;
      c += p.received;
    } else {
      // Each share is held to 100, and an expected size of 0 counts as done. Division happens only
      // for a positive expected size.
      s += p.received >= p.expected ? 100 : (p.expected > 0 ? int64_t(p.received) * 100 / p.expected : 0);
      // The largest announced count becomes the divisor, so requests announced but not yet heard
      // of pull the average down. It is raised below to at least the number of records.
      if (p.count > m) m = p.count;
      ++others;
    }
  }
  if (others > m) m = others;
  // Bytes weigh 30 percent and the rest 70. With 50000 of 100000 bytes the first part is 50 * 30 /
  // 100 = 15; with one request at 100, one at 50 and an announced count of 4, the second is 150 /
  // 4 = 37, then 37 * 70 / 100 = 25; the total is 40.
  int64_t percent = (a ? c * 100 / a * 30 / 100 : 0) + (m ? s / m * 70 / 100 : 0);
  // More bytes than expected can push the sum over 100: 200 of 100 gives 60, and with 70 from the
  // others 130, which is sent as 99.
  if (percent > 100) percent = 99;
  // The notice's record goes back to the pool unless the host's queue takes it, also when the queue's
  // copy finds no memory and the out-of-memory path ends the task.
  E_Held notice(E_malloc(nullptr, 12));
  if (auto* out = static_cast<int32_t*>(notice.get())) {
    out[0] = int32_t(percent);
    out[1] = int32_t(c);
    out[2] = int32_t(a);
    if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_PROGRESS, 0, ps_state.ps_uiEcho[1], 12, out) == 0) {
      notice.release();
    }
  }
  return stay();
}

int ps_i2607(ps_Body* body) { return ps_pageProgress(body); }

// ---- Scripts

int ps_i2212(ps_Body* body) { return ps_park(body); }
// Events that come while a script is running are put aside instead of handled, because the parser
// cannot go on with the page before the script is over.
int ps_i2312(ps_Body* body) { return ps_park(body); }
int ps_i2912(ps_Body* body) { return ps_park(body); }
int ps_i2D12(ps_Body* body) { return ps_park(body); }

int ps_i2412(ps_Body* body) {
  // Script data is taken at once; page data and style sheets wait until the running script has
  // ended.
  if (body->arg4 == 2) return ps_i241A(body);
  return ps_park(body);
}

int ps_l3912(ps_Body* body) {
  const ps_PayloadScope payload{body};
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) return stay();
  // Tells ps_l1B12 that written text is waiting, so that its next parse flushes that text when the
  // script is over.
  ps_state.writePending = 1;
  ps_DomBuild r = ps_domBuildFor(node);
  r.data = static_cast<const char*>(body->payload.get());
  r.dataLength = r.data ? body->length : 0;
  r.kind = PS_DOM_WRITE;
  r.phase = PS_DOM_MORE_DATA;
  // Text written by a script is handed over in pieces, which stay unflushed until the script ends.
  // The result is freed unread for the same reason.
  r.flush = 0;
  ps_freeDomResult(parseDomBuild(&r));
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 2, 0, 0, nullptr);
  return stay();
}

// No text is parsed in this case, but the layout still gets the same answer, word 2, as after a
// parsed write.
int ps_l3903(ps_Body* body) {
  ps_commSend(MQ_LO, body->arg1, 0, PS_LO_DOCUMENT, 2, 0, 0, nullptr);
  ps_freePayload(body);
  return PS_ST_IDLE;
}

namespace {

void freeScriptRecord(ps_Body* body) {
  // The record's three words are 32-bit; the third refers to a block freed with it.
  auto* record = static_cast<char*>(body->payload.get());
  // The address of the inner block lies at offset 8, so a record under 12 bytes has none to read.
  // It is copied out and its block freed first, since the record that holds it goes next.
  if (record && body->length >= 12) {
    uint32_t inner;
    memcpy(&inner, record + 8, sizeof inner);
    if (inner) E_free(nullptr, p32<void>::fromRaw(inner).get());
  }
  ps_freePayload(body);
}

// The script's answer record, freed when the parse after the script is over, also when the parse
// finds no memory and the out-of-memory path ends the task (the thread unwinds through it).
struct ScriptRecordScope {
  ps_Body* body;
  ~ScriptRecordScope() { freeScriptRecord(body); }
};

}  // namespace

int ps_l1B12(ps_Body* body) {
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  if (!node) {
    freeScriptRecord(body);
    return stay();
  }
  // Declared outside the block below so that the parse result outlives the script's answer record,
  // which is freed as soon as the parse is over.
  ps_HeldDomResult result;
  {
    const ScriptRecordScope record{body};
    ps_DomBuild r = ps_domBuildFor(node);
    r.charCode = ps_chooseCharset(node, nullptr);
    r.kind = PS_DOM_HTML;
    r.phase = PS_DOM_MORE_DATA;
    // If the script wrote text, this parse takes it in with the flush set, and the flag is cleared
    // so that the next script starts without it.
    if (ps_state.writePending) {
      r.kind = PS_DOM_WRITE;
      r.flush = 1;
      ps_state.writePending = 0;
    }
    result.replace(parseDomBuild(&r));
  }
  ps_commSend(MQ_LO, node->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  const int outcome = result.get() ? result->outcome : 0;
  // Outcomes 2 and 3 are acted on before any frames are requested, outcome 1 after. With outcome
  // 0, or no result, the next waiting script load is tried.
  if (outcome == 2 || outcome == 3) return ps_actOnOutcome(node, result.get());
  ps_requestFrames(node);
  if (outcome == 1) return ps_actOnOutcome(node, result.get());
  return ps_runScriptLoad();
}

// ---- External scripts and style sheets

int ps_i241A(ps_Body* body) {
  // An arg4 of 0 means the event belongs to the page itself, which has to wait.
  if (body->arg4 == 0) return ps_park(body);
  // Any status but 200 is handled as a failed load. This comes before the payload scope below,
  // because ps_i221A frees the payload itself.
  if (body->arg3 != 200) return ps_i221A(body);
  HST_Node* res = ps_findExternal(body->arg1, body->arg4);
  HST_Node* owner = ps_findExternalOwner(body->arg1, body->arg4);
  if (!res || !owner) {
    ps_freePayload(body);
    return stay();
  }
  // Starts only here: the exits above have already parked, passed on or freed the payload.
  const ps_PayloadScope payload{body};
  HST_setState(res, PS_LS_DATA);
  int count = 0;
  // The message brings the response header along, and it must not reach the script or style
  // parser.
  const char* bytes = afterHeader(static_cast<const char*>(body->payload.get()), body->length, &count);
  ps_DomBuild r = ps_domBuildFor(owner);
  r.data = bytes;
  r.dataLength = bytes ? count : 0;
  // The external is read in the page's character set, not in one of its own.
  r.charCode = owner->charset;
  r.phase = PS_DOM_MORE_DATA;
  // The numbers are those getRequest() puts into the request: 1 for a style sheet, 2 for a script.
  r.kind = body->arg4 == 1 ? PS_DOM_STYLE : PS_DOM_SCRIPT;
  const ps_HeldDomResult result{parseDomBuild(&r)};
  ps_commSend(MQ_LO, owner->sessionID, 0, PS_LO_DOCUMENT, 0, 0, 0, nullptr);
  const int outcome = result.get() ? result->outcome : 0;
  int next;
  if (outcome == 0) {
    next = ps_runScriptLoad();
  } else {
    next = ps_actOnOutcome(owner, result.get());
  }
  ps_requestFrames(owner);
  return next;
}

int ps_i221A(ps_Body* body) {
  if (body->arg4 == 0) return ps_park(body);
  HST_Node* res = ps_findExternal(body->arg1, body->arg4);
  HST_Node* owner = ps_findExternalOwner(body->arg1, body->arg4);
  ps_freePayload(body);
  // Marked complete although nothing usable came, since externalsComplete() would otherwise hold
  // the page open for good.
  if (res) HST_setState(res, PS_LS_COMPLETE);
  if (owner && owner->loadState == PS_LS_COMPLETE && externalsComplete(owner)) {
    ps_commSend(MQ_LO, owner->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
  }
  // The failed resource may be what the parser was waiting for, so the next step of script loading
  // is tried.
  return ps_runScriptLoad();
}

int ps_i231A(ps_Body* body) {
  if (body->arg4 == 0) return ps_park(body);
  HST_Node* res = ps_findExternal(body->arg1, body->arg4);
  HST_Node* owner = ps_findExternalOwner(body->arg1, body->arg4);
  ps_freePayload(body);
  if (res) HST_setState(res, PS_LS_COMPLETE);
  // The last external closes the document if the page's own end came earlier; if not, the page's
  // end does it later. The machine's state does not change.
  if (owner && owner->loadState == PS_LS_COMPLETE && externalsComplete(owner)) {
    ps_finishDocument(owner->sessionID);
    ps_commSend(MQ_LO, owner->sessionID, 0, PS_LO_DOCUMENT, 1, 0, 0, nullptr);
  }
  return stay();
}

// ---- Dialogs

int ps_l3803(ps_Body* body) {
  // The payload goes to the UI with the message; it is freed here only when the queue does not
  // take it.
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, MPU_REQ_SHOW_DIALOG, body->arg3, body->arg4, body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  // ps_u0E13 returns to this state once the last open dialog has been answered, and the count
  // below tells it which answer is the last.
  ps_state.ps_stateBeforeDialog = ps_state.state;
  ps_state.ps_dialogCount += 1;
  return PS_ST_DIALOG;
}

int ps_l3812(ps_Body* body) { return ps_l3803(body); }

// Leaves ps_stateBeforeDialog alone, unlike ps_l3803. Saving the state here for a dialog opened on
// top of another would lose the one to return to.
int ps_l3813(ps_Body* body) {
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, MPU_REQ_SHOW_DIALOG, body->arg3, body->arg4, body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  ps_state.ps_dialogCount += 1;
  return PS_ST_DIALOG;
}

namespace {

// A text of the password answer: a 32-bit length, then the bytes padded to a multiple of 4. NULL and the
// position unchanged when it does not fit.
const char* answerText(const char* block, int size, int* pos, int* length) {
  *length = 0;
  // The padding of the text before can carry the position past the end of the block; this test
  // then refuses the next read.
  if (*pos + 4 > size) return nullptr;
  int32_t n;
  memcpy(&n, block + *pos, 4);
  // Comparing with the room that is left avoids adding an unchecked length to the position, which
  // could overflow.
  if (n < 0 || n > size - *pos - 4) return nullptr;
  // The position moves on by the length word and the padded text: for n = 5 at position 4 the text
  // starts at 8 and the next item at 4 + 4 + 8 = 16.
  const char* text = block + *pos + 4;
  *pos += 4 + ((n + 3) & ~3);
  *length = n;
  return text;
}

// The result has a closing NUL and must be released with E_free. Length 0 gives an empty string
// without reading the source.
char* copyOf(const char* text, int length) {
  auto* copy = static_cast<char*>(E_malloc(nullptr, size_t(length) + 1));
  if (!copy) return nullptr;
  if (length) memcpy(copy, text, size_t(length));
  copy[length] = 0;
  return copy;
}

void storeCredentials(const ps_Body* body) {
  const auto* block = static_cast<const char*>(body->payload.get());
  if (!block || body->length < 4) return;
  // The first word of the block is skipped. The two calls that follow just step over two texts to
  // reach the user name and the password.
  int pos = 4, n = 0;
  answerText(block, body->length, &pos, &n);
  answerText(block, body->length, &pos, &n);
  int userLength = 0, passwordLength = 0;
  // If a text does not fit, the position stays put and the calls after it fail in the same way, so
  // missing parts end up as empty strings.
  const char* user = answerText(block, body->length, &pos, &userLength);
  const char* password = answerText(block, body->length, &pos, &passwordLength);
  HST_Node* node = HST_getNodeBySessionID(body->arg1);
  const ps_Redirect* redirect = ps_findRedirect(body->arg1);
  const char* url = nullptr;
  // The credentials are filed under the address that asked for them: the redirect target, the last
  // top-level URL when no node exists yet, or the node's own address. resend() chooses its target
  // along the same lines, so its lookup can find the entry.
  if (node && redirect && redirect->location) {
    url = redirect->location;
  } else if (!node) {
    url = ps_state.lastURL ? ps_state.lastURL->bytes : nullptr;
  } else {
    url = node->uri;
  }
  if (!url) return;
  char* u = copyOf(user ? user : "", userLength);
  char* p = copyOf(password ? password : "", passwordLength);
  const auth_Record record{url, u, p};
  // Stored only when both copies could be made; either way the copies are freed here.
  if (u && p) auth_store(&record);
  if (u) E_free(nullptr, u);
  if (p) E_free(nullptr, p);
}

// Sends the refused request again with the new credentials.
void resend(int sessionID) {
  HST_Node* node = HST_getNodeBySessionID(sessionID);
  const ps_Redirect* redirect = ps_findRedirect(sessionID);
  // After a redirect the refused address is the target in the record, not the one the page was
  // first asked for.
  if (node && redirect) {
    ps_LocationGetSend(node);
    return;
  }
  // Without a node the refused request was a top-level one, so it is put together again from what
  // rememberTopRequest() kept.
  if (!node) {
    const char* url = ps_state.lastURL ? ps_state.lastURL->bytes : "";
    const int urlLength = ps_state.lastURL ? ps_state.lastURL->length : 0;
    const char* referer = ps_state.lastReferer ? ps_state.lastReferer->bytes : nullptr;
    const int refererLength = ps_state.lastReferer ? ps_state.lastReferer->length : 0;
    const auth_Entry* auth = auth_find(url);
    // A record left from an earlier submission counts only while a submission is under way.
    const ps_SubmitRecord* submit = ps_state.submitting ? ps_state.submitRecord : nullptr;
    if (submit && submit->method == 1) {
      char *type = nullptr, *data = nullptr;
      int typeLength = 0, dataLength = 0;
      ps_splitPostContent(submit->post, submit->postLength, &type, &typeLength, &data, &dataLength);
      ps_postsend(urlLength, url, refererLength, referer, auth, typeLength, type, dataLength, data, 0,
                  ps_state.lastRequestTag);
      if (type) E_free(nullptr, type);
      if (data) E_free(nullptr, data);
    } else {
      // Session 0 makes the builder take a new session ID, so the repeated request does not share
      // one with the refused request.
      ps_HeadSend(urlLength, url, refererLength, referer, auth, 0, ps_state.lastRequestTag);
    }
    return;
  }
  if (HST_getPostFlag(node)) {
    ps_postsend_history(node, ps_state.requestMode);
  } else {
    ps_getsend(node, ps_state.requestMode, PS_KIND_DOCUMENT);
  }
}

// Waits for the end of the refused request. The wait is bounded: after this many other messages the
// loader goes on without it rather than hang.
constexpr int kPasswordWaitLimit = 4096;

void drainRefused(int sessionID, bool seenEnd) {
  // Only a request still out has an end to wait for: a page or frame node whose request was sent and
  // not ended, or the top-level request.
  const HST_Node* node = HST_getNodeBySessionID(sessionID);
  const bool out = node ? node->loadState >= PS_LS_REQUESTED && node->loadState <= PS_LS_DATA
                        : sessionID != 0 && sessionID == ps_state.lastSessionID;
  // With nothing outstanding no end will come, and both loops below are skipped.
  if (!out) seenEnd = true;
  ps_Body m;
  int taken = 0;
  // Events already in the backlog are older than those still in the queue, so they are used up
  // first. Everything up to and including the end belongs to the refused answer and is discarded.
  while (!seenEnd && pl_popHead(ps_state.pendingList, &m)) {
    seenEnd = m.code == PS_EV_FAILED || m.code == PS_EV_END;
    ps_freePayload(&m);
  }
  // Only messages received here count towards the limit; the loop also stops when no further
  // message can be had.
  while (!seenEnd && taken++ < kPasswordWaitLimit && ps_receiveForDialog(&m)) {
    seenEnd = m.code == PS_EV_FAILED || m.code == PS_EV_END;
    if (!seenEnd && (m.code == PS_EV_STOP || m.code == PS_EV_LAYOUT_EXIT || m.code == PS_EV_IOM_EXIT)) {
      // A stop must not be lost: it goes back to the front of the backlog.
      pl_prepend(ps_state.pendingList, &m);
      return;
    }
    ps_freePayload(&m);
  }
}

int passwordAnswer(ps_Body* body) {
  // Answers 0 and 2 bring credentials; answer 1 is the refusal handled below.
  if (body->arg3 == 0 || body->arg3 == 2) storeCredentials(body);
  ps_state.ps_dialogCount -= 1;
  // Another dialog is still open, so held events stay held until the last answer.
  if (ps_state.ps_dialogCount > 0) {
    ps_freePayload(body);
    return PS_ST_DIALOG;
  }
  ps_state.ps_dialogCount = 0;
  ps_Body held;
  // On a refusal the held events are put back, so the server's 401 page is shown, and the flag
  // keeps its header from asking again.
  if (body->arg3 == 1) {
    ps_state.authDeclined = 1;
    while (ps_takeHeld(&held)) ps_repost(&held);
  } else {
    bool seenEnd = false;
    // The held events belong to the refused answer and are thrown away. If its end is among them
    // there is nothing left to wait for.
    while (ps_takeHeld(&held)) {
      seenEnd = seenEnd || held.code == PS_EV_FAILED || held.code == PS_EV_END;
      ps_freePayload(&held);
    }
    // This has to come before the resend: a repeated page request can keep its session ID, and a
    // late end of the old answer would be taken for the end of the new one.
    drainRefused(body->arg1, seenEnd);
    resend(body->arg1);
  }
  ps_freePayload(body);
  return ps_state.ps_stateBeforeDialog == PS_ST_TOP_REQUEST ? PS_ST_TOP_REQUEST : PS_ST_REQUEST;
}

void carryOutRedirect(const ps_Body* body, int tag) {
  const ps_Redirect* redirect = ps_findRedirect(body->arg1);
  if (!redirect || !redirect->location) return;
  if (tag == PS_TAG_SSL_IN_REDIRECT || tag == PS_TAG_SSL_OUT_REDIRECT) {
    HST_Node* node =
        redirect->wordB != 0 ? ps_findExternalOwner(body->arg1, redirect->wordB) : HST_getNodeBySessionID(body->arg1);
    if (node) ps_LocationGetSend(node);
  } else {
    const char* referer = ps_state.lastReferer ? ps_state.lastReferer->bytes : nullptr;
    const int refererLength = ps_state.lastReferer ? ps_state.lastReferer->length : 0;
    // The session ID of the redirected request is passed on, so that the answer still matches the
    // redirect record.
    ps_HeadSend(int(strlen(redirect->location)), redirect->location, refererLength, referer, nullptr, body->arg1,
                ps_state.lastRequestTag);
  }
  HST_Node* page = HST_getHeadHistoryNode();
  // The UI learns the new address when it concerns the head page, or when there is no page yet.
  if (!page || page->sessionID == body->arg1) {
    const int n = int(strlen(redirect->location));
    // One block holds the record and the text behind it with its NUL: for an address of 20
    // characters, the record plus 21 bytes. The text pointer leads into the same block, so one
    // free releases both.
    const int size = int(sizeof(ps_CountedText)) + n + 1;
    auto* block = static_cast<char*>(E_malloc(nullptr, size_t(size)));
    if (!block) return;
    auto* head = reinterpret_cast<ps_CountedText*>(block);
    head->length = n;
    head->text = block + sizeof(ps_CountedText);
    memcpy(head->text, redirect->location, size_t(n) + 1);
    if (ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_REDIRECT_URL, 0, 0, size, block) != 0) {
      E_free(nullptr, block);
    }
  }
}

}  // namespace

int ps_u0E13(ps_Body* body) {
  const int tag = body->arg4;
  const bool accepted = body->arg3 == 0;
  // The password answer has its own handling of held events and of the state to return to.
  if (tag == PS_TAG_PASSWORD) return passwordAnswer(body);
  bool dropHeld = false;
  bool redirectTag = tag >= PS_TAG_SSL_IN_REDIRECT && tag <= PS_TAG_SSL_OUT_TOP;
  // Entering a secure site sets the secure mode whichever answer was given, and a waiting redirect
  // is carried out.
  if (tag == PS_TAG_SSL_IN_OPEN || tag == PS_TAG_SSL_IN_REDIRECT || tag == PS_TAG_SSL_IN_TOP) {
    ps_state.ps_secureMode = 1;
    ps_state.ps_sslAsked = 0;
    if (tag != PS_TAG_SSL_IN_OPEN) carryOutRedirect(body, tag);
  } else if (tag == PS_TAG_SSL_OUT_OPEN) {
    ps_state.ps_sslAsked = 0;
    if (accepted) {
      ps_state.ps_secureMode = 0;
    } else {
      dropHeld = true;
      // The opening was refused, so there is no confirmation step to go back to.
      if (ps_state.ps_stateBeforeDialog == PS_ST_CONFIRM) ps_state.ps_stateBeforeDialog = PS_ST_IDLE;
    }
  } else if (tag == PS_TAG_SSL_OUT_REDIRECT || tag == PS_TAG_SSL_OUT_TOP) {
    ps_state.ps_sslAsked = 0;
    if (accepted) {
      ps_state.ps_secureMode = 0;
      carryOutRedirect(body, tag);
    } else {
      // Refusing to leave the secure site keeps the mode, ends the load with a notice to the host
      // and drops the events held for it.
      ps_state.ps_secureMode = 1;
      ps_state.ps_stateBeforeDialog = PS_ST_IDLE;
      ps_notifyDone();
      dropHeld = true;
    }
  } else {
    // A script dialog: the answer goes back to the layout.
    if (ps_commSend(MQ_LO, body->arg1, 0, PS_LO_DIALOG_ANSWER, body->arg3, body->arg4, body->length,
                    body->payload.get()) != 0) {
      ps_freePayload(body);
    }
    // By now the layout owns the payload or it has been freed, so the pointer is cleared to keep
    // the common ps_freePayload below from freeing it again.
    body->payload = p32<void>();
    redirectTag = false;
  }
  ps_freePayload(body);
  ps_state.ps_dialogCount -= 1;
  // As long as another dialog is open the held events are left where they are.
  if (ps_state.ps_dialogCount > 0) return PS_ST_DIALOG;
  ps_state.ps_dialogCount = 0;
  ps_Body held;
  if (dropHeld) {
    while (ps_takeHeld(&held)) ps_freePayload(&held);
  } else if (redirectTag) {
    // Taken out first: a dispatched event may hold the ones after it again.
    const int list = pl_create();
    while (ps_takeHeld(&held)) {
      if (!pl_append(list, &held)) ps_freePayload(&held);
    }
    // The state is restored before dispatching, because the handlers read ps_state.state, both to
    // return it and to save it when they open a dialog.
    ps_state.state = ps_state.ps_stateBeforeDialog;
    while (pl_popHead(list, &held)) ps_dispatch(&held);
    pl_destroy(list);
    // The dispatched events may have moved the machine on, so the state they left is returned and
    // not the one saved before the dialog.
    return ps_state.state;
  } else {
    while (ps_takeHeld(&held)) ps_repost(&held);
  }
  return ps_state.ps_stateBeforeDialog;
}
