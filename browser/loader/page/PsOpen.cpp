// Handlers of the state machine that open pages: host opens, history steps and reloads, links and form
// submissions handed round through the UI, the unload of the shown page before a new one, and the
// top-level request whose response is held back until its content type is known.
#include <cstring>

#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/MimeType.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/page/PsMachine.h"
#include "browser/loader/page/PsRequest.h"

namespace {

// Handlers answer with the next state, so this answer means no change. It reads ps_state.state at
// the moment of the call, which is why ps_l1C18 stores its running result there before it calls
// navigate.
int stay() { return ps_state.state; }

// Answers NULL when there is no payload or it is shorter than the 48-byte record, as an event that
// only steps through history may be. Only the fixed record is measured here, not the texts behind
// it.
const ps_OpenRequest* openOf(const ps_Body* body) {
  if (!body->payload || body->length < int(sizeof(ps_OpenRequest))) return nullptr;
  return static_cast<const ps_OpenRequest*>(body->payload.get());
}

// Accepts a NULL record. The length is always written, and a missing, empty or negative-length
// target gives NULL, so callers can test the pointer alone.
const char* targetOf(const ps_OpenRequest* r, int* length) {
  *length = r && r->target ? r->targetLength : 0;
  return *length > 0 ? r->target.get() : nullptr;
}

int urlType(const char* url) { return url ? mime_getTypeByExtension(url) : MIME_UNKNOWN; }

void freeText(ps_Text*& text) {
  if (text) E_free(nullptr, text);
  text = nullptr;
}

// Record, text and NUL share one block, so a single E_free releases them all: 5 bytes of text take
// sizeof(ps_Text) + 6. NULL bytes or a negative length give an empty text, and NULL is answered
// only when there is no memory.
ps_Text* newText(const char* bytes, int length) {
  if (!bytes || length < 0) length = 0;
  auto* text = static_cast<ps_Text*>(E_malloc(nullptr, sizeof(ps_Text) + size_t(length) + 1));
  if (!text) return nullptr;
  text->length = length;
  text->bytes = reinterpret_cast<char*>(text + 1);
  if (length) memcpy(text->bytes, bytes, size_t(length));
  text->bytes[length] = 0;
  return text;
}

// Drops what was kept for the top-level request. Handlers hold bare pointers into these texts and
// records, so they must call this only after their last use of them. Each pointer is cleared, so a
// second call does nothing.
void freeKept() {
  freeText(ps_state.lastURL);
  freeText(ps_state.lastReferer);
  freeText(ps_state.submitTargetName);
  if (ps_state.openRecord) E_free(nullptr, ps_state.openRecord);
  ps_state.openRecord = nullptr;
  if (ps_state.submitRecord) E_free(nullptr, ps_state.submitRecord);
  ps_state.submitRecord = nullptr;
}

// Enters a URL open into the history (new page, reload or frame load) and answers the session id of the
// node that is to be loaded. `session` forces the id (0: by the table of open kinds).
int enterHistory(int openKind, const char* url, int urlLength, const char* referer, int refererLength,
                 const char* target, int targetLength, int session) {
  // The head node is taken before the build, because parseDomBuild may change the history. It
  // decides whether a reload is possible and lends its session id.
  HST_Node* page = HST_getHeadHistoryNode();
  ps_DomBuild r{};
  r.uriLength = url ? urlLength : 0;
  r.uri = url;
  r.refererLength = referer ? refererLength : 0;
  r.referer = referer;
  r.frameNameLength = target ? targetLength : 0;
  r.frameName = target;
  r.resourceMode = ps_state.historyNavigation;
  r.kind = PS_DOM_NEW_LOAD;
  // A reload needs a shown page whose loadMode is not 1. Otherwise an open of kind 1 falls through
  // to the last branch and is entered as a new page under a new session id.
  if (openKind == 1 && page && page->loadMode != 1) {
    r.kind = PS_DOM_RELOAD;
    ps_state.historyNavigation = 1;
    ps_state.forceHeaderCharset = 1;
    r.resourceMode = 1;
    r.sessionID = session ? session : page->sessionID;
    // With a forced id the page node is renumbered before the build, so that the request and the
    // node agree on the session.
    if (session) HST_setSessionID(page, session);
  } else if (openKind == 2) {
    HST_Node* frame = target ? HST_getNodeByName(target, targetLength) : nullptr;
    r.kind = PS_DOM_FRAME_LOAD;
    // The id is chosen in order: the forced one, that of the frame with the target's name, that of
    // the head page, then a new one. A target name not found therefore loads under the head page's
    // session.
    r.sessionID = session ? session : frame ? frame->sessionID : page ? page->sessionID : ps_newSessionID();
  } else {
    r.sessionID = session ? session : ps_newSessionID();
  }
  ps_freeDomResult(parseDomBuild(&r));
  return r.sessionID;
}

void buildImage(HST_Node* node) {
  ps_DomBuild r = ps_domBuildFor(node);
  r.kind = PS_DOM_IMAGE;
  ps_freeDomResult(parseDomBuild(&r));
}

void notifyHeadURL() {
  HST_Node* page = HST_getHeadHistoryNode();
  ps_notifyURL(page ? page->uri : nullptr, page ? page->uriLength : 0);
}

// Starts the top-level request of an open whose type the URL does not tell.
int topLevelRequest(ps_Body* body, const ps_OpenRequest* r) {
  // Reached when the URL's type is neither an image nor one of the document types, or when a
  // posted page is reloaded. Nothing enters the history yet: ps_l1C14 does that once the response
  // type is known.
  HST_Node* page = HST_getHeadHistoryNode();
  ps_state.submitting = 0;
  int targetLength = 0;
  const char* target = targetOf(r, &targetLength);
  // Reloading a page that came from a form post sends the stored post data again, with the page's
  // own request tag. Other opens send a plain request, and only a reload takes its tag from the
  // page.
  if (r->openKind == 1 && page && HST_getPostFlag(page)) {
    ps_state.submitting = 1;
    const HST_PostData* post = HST_getPostData(page);
    ps_postsend(r->urlLength, r->url, r->refererLength, r->referer, nullptr, post ? post->contentTypeLength : 0,
                post ? post->contentType : nullptr, post ? post->bodyLength : 0, post ? post->body : nullptr, 0,
                HST_getRequestTag(page));
  } else {
    ps_HeadSend(r->urlLength, r->url, r->refererLength, r->referer, nullptr, 0,
                r->openKind == 1 && page ? HST_getRequestTag(page) : r->requestTag);
  }
  ps_state.submitOpenKind = r->openKind;
  // The target text lies inside the payload, so it is copied into a block of its own before the
  // payload changes owner.
  ps_Text* kept = newText(target, targetLength);
  freeText(ps_state.submitTargetName);
  ps_state.submitTargetName = kept;
  if (ps_state.openRecord) E_free(nullptr, ps_state.openRecord);
  // The open record takes over the payload block, and the event's pointer is cleared so that the
  // block has one owner and is not freed twice.
  ps_state.openRecord = static_cast<ps_OpenRequest*>(body->payload.get());
  body->payload = p32<void>();
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_LOADING, 0, ps_state.ps_uiEcho[1], 0, nullptr);
  return PS_ST_TOP_REQUEST;
}

enum class Caller { Idle, Confirm, Unload };

// Navigates now (step 6 of an open): an image page, a document request or a top-level request.
int navigate(ps_Body* body, Caller caller) {
  // Each path must settle the payload: it is freed here, or topLevelRequest keeps it as the open
  // record.
  ps_resetProgress();
  const int offset = body->arg3;
  if (offset != 0) {
    // The target of the step is looked up before anything moves, so a step beyond the history
    // leaves the position as it was.
    if (!HST_getHistoryNode(offset)) {
      ps_freePayload(body);
      return caller == Caller::Confirm ? PS_ST_IDLE : stay();
    }
    // The builder moves one entry per command: an offset of -2 sends PS_DOM_BACK twice, and 3
    // sends PS_DOM_FORWARD three times.
    for (int i = offset > 0 ? offset : -offset; i > 0; --i)
      ps_domBuildCommand(offset > 0 ? PS_DOM_FORWARD : PS_DOM_BACK, ps_state.historyNavigation);
    // After the steps, the node to load is the one in state PS_LS_NEW. After an unload the page
    // may stand in a later state, so the search goes on through states 1 to 6 and takes the first
    // match.
    HST_Node* node = HST_getNodeByState(PS_LS_NEW);
    for (int st = PS_LS_REQUESTED; !node && caller == Caller::Unload && st <= PS_LS_SHOWN + 1; ++st) {
      node = HST_getNodeByState(st);
    }
    ps_freePayload(body);
    if (!node) return caller == Caller::Confirm ? PS_ST_IDLE : stay();
    ps_state.historyNavigation = 1;
    int t = urlType(node->uri);
    // When the URL does not tell the type, the header stored at the earlier load may still do so.
    if (t == MIME_UNKNOWN && node->header && node->header->contentType) {
      t = mime_getTypeByName(node->header->contentType);
    }
    // Images need no document request: a page is built around the image, and the node counts as
    // complete at once.
    if (t >= MIME_IMAGE_BMP && t <= MIME_IMAGE_PNG) {
      buildImage(node);
      notifyHeadURL();
      ps_notifyLayout(node->sessionID);
      HST_setState(node, PS_LS_COMPLETE);
      return PS_ST_RENDER;
    }
    ps_requestNode(node, HST_getLoadMode(node) == 1 ? 2 : ps_state.requestMode);
    if (caller == Caller::Idle) {
      ps_notifyURL(node->uri, node->uriLength);
    } else {
      notifyHeadURL();
    }
    return PS_ST_REQUEST;
  }
  const ps_OpenRequest* r = openOf(body);
  if (!r || !r->url) {
    ps_freePayload(body);
    return stay();
  }
  HST_Node* page = HST_getHeadHistoryNode();
  int t = urlType(r->url);
  // A posted page must be posted again even if its URL looks like a document or an image. Unknown
  // type leads it past both branches below to topLevelRequest.
  if (r->openKind == 1 && page && HST_getPostFlag(page)) t = MIME_UNKNOWN;
  int targetLength = 0;
  const char* target = targetOf(r, &targetLength);
  if (t >= MIME_IMAGE_BMP && t <= MIME_IMAGE_PNG) {
    const int session =
        enterHistory(r->openKind, r->url, r->urlLength, r->referer, r->refererLength, target, targetLength, 0);
    HST_Node* node = HST_getNodeBySessionID(session);
    if (node) {
      buildImage(node);
      HST_setState(node, PS_LS_COMPLETE);
    }
    ps_notifyURL(r->url, r->urlLength);
    ps_notifyLayout(session);
    ps_freePayload(body);
    return PS_ST_RENDER;
  }
  if (t >= MIME_TEXT_HTML && t <= 8) {
    enterHistory(r->openKind, r->url, r->urlLength, r->referer, r->refererLength, target, targetLength, 0);
    // The builder has just entered the document, so the node to request is found by its new state.
    // If none was made, the open is dropped and the state stays.
    HST_Node* node = HST_getNodeByState(PS_LS_NEW);
    if (!node) {
      ps_freePayload(body);
      return stay();
    }
    ps_requestNode(node, r->requestMode);
    if (caller == Caller::Idle) {
      ps_notifyURL(r->url, r->urlLength);
    } else {
      notifyHeadURL();
    }
    ps_freePayload(body);
    return PS_ST_REQUEST;
  }
  return topLevelRequest(body, r);
}

// The event is held together with its payload until the user answers, so the payload must not be
// freed here. The current state is stored so that the dialog's answer can return to it.
int raiseOpenNotice(ps_Body* body) {
  ps_sendSecureNotice(body->arg1, PS_TAG_SSL_OUT_OPEN, PS_TAG_SSL_IN_OPEN);
  ps_save(body, 0);
  ps_state.ps_stateBeforeDialog = ps_state.state;
  return PS_ST_DIALOG;
}

// The checks run from cheap to disruptive: whether the move is allowed, a jump inside the page,
// the security notice, and the unload of the shown page. Only an open that passes them all, or
// needs no unload, reaches navigate directly.
int open(ps_Body* body, Caller caller) {
  if (!ps_canMoveInHistory(body->arg3, body->arg1, body->arg4)) {
    ps_freePayload(body);
    return stay();
  }
  const ps_OpenRequest* r = openOf(body);
  // These two words are sent back in later notices to the user interface, so they are stored
  // before any path that may raise one.
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
  ps_state.historyNavigation = 0;
  ps_state.forceHeaderCharset = 0;
  ps_state.writePending = 0;
  // A confirmed history step uses mode 3, as does an event without a record. Other opens use the
  // mode in their record.
  ps_setRequestMode(caller == Caller::Confirm && body->arg3 != 0 ? 3 : r ? r->requestMode : 3);
  // Queued scripts and recorded redirects belong to the load being replaced, so they go before the
  // new one starts.
  ps_flushScriptQueue();
  ps_freeRedirects();
  // A move within the shown page needs no request and no unload, so it ends here with the page
  // still rendered.
  if (ps_jumpInPage(body->arg3)) {
    ps_freePayload(body);
    return PS_ST_RENDER;
  }
  const int https = ps_isHttpsRequest(body);
  if (https == 2 && caller == Caller::Idle) {
    ps_freePayload(body);
    ps_notifyDone();
    return PS_ST_IDLE;
  }
  // The notice is due when security changes: with https at 1 and ps_secureMode at 0 the two sides
  // differ, while at 1 and 1 they agree. Once ps_sslAsked is set, it is not raised.
  if (https != 2 && (https == 1) != (ps_state.ps_secureMode == 1) && !ps_state.ps_sslAsked) {
    return raiseOpenNotice(body);
  }
  // A history step counts as HTML, so it always takes the unload path when a page is shown. The
  // types excluded below go straight to navigate, because their response may turn out not to
  // replace the page.
  const int t = body->arg3 != 0 ? MIME_TEXT_HTML : urlType(r ? r->url : nullptr);
  HST_Node* page = HST_getHeadHistoryNode();
  if (page && !ps_state.unloadPending && t != MIME_OCTET_STREAM && t != MIME_SERVER_PAGE && t != MIME_MEDIA &&
      t != MIME_UNKNOWN) {
    if (body->arg3 != 0 && !HST_getHistoryNode(body->arg3)) {
      ps_freePayload(body);
      return caller == Caller::Confirm ? PS_ST_IDLE : stay();
    }
    // A fresh id marks this unload. ps_l1C18 carries out only held events whose arg4 equals
    // unloadID, so a later unload makes older ones stale.
    ps_state.unloadID = ps_newTargetID();
    const int word4 = r && r->openKind != 0 ? 2 : 1;
    int frameSession = 0;
    int targetLength = 0;
    const char* target = targetOf(r, &targetLength);
    // A target that names a frame other than the head page limits the stop to that frame's
    // session. Otherwise session 0 is sent.
    if (body->arg3 == 0 && target) {
      HST_Node* frame = HST_getNodeByName(target, targetLength);
      if (frame && frame != page) frameSession = frame->sessionID;
    }
    const bool sentPerFrame =
        body->arg3 != 0 && ps_sendAbortPageToDiffHistory(ps_state.unloadID, word4, body->arg3) != 0;
    // A history step may already have sent its stop messages frame by frame, and a second one for
    // the whole page would ask for the same unload twice.
    if (!sentPerFrame) {
      ps_commSend(MQ_LO, frameSession, 0, PS_LO_STOP_PAGE, word4, ps_state.unloadID, 0, nullptr);
    }
    // The open waits with its payload until the layout has answered, and ps_l1C18 then takes it up
    // again.
    ps_save(body, ps_state.unloadID);
    ps_state.unloadPending = 1;
    return PS_ST_UNLOAD;
  }
  return navigate(body, caller);
}

}  // namespace

int ps_u0203(ps_Body* body) { return open(body, Caller::Idle); }
int ps_u0217(ps_Body* body) { return open(body, Caller::Confirm); }

// The layout has stopped the page, or one frame of it when arg1 names a session. The held open or
// submission is then carried out.
int ps_l1C18(ps_Body* body) {
  if (body->arg1 != 0) {
    HST_Node* node = HST_getNodeBySessionID(body->arg1);
    if (!node) {
      ps_freePayload(body);
      return stay();
    }
    // A stopped frame goes back to PS_LS_NEW. While another node is still aborting the held event
    // must wait, so with three frames only the third answer passes this point.
    if (node->loadState == PS_LS_ABORTING) HST_setState(node, PS_LS_NEW);
    if (HST_getNodeByState(PS_LS_ABORTING)) {
      ps_freePayload(body);
      return stay();
    }
  }
  ps_freePayload(body);
  ps_state.layoutAcked = 0;
  ps_state.forceHeaderCharset = 0;
  // Taken out first: the navigation carried out may hold events again.
  const int list = pl_create();
  ps_Body held;
  while (ps_takeHeld(&held)) {
    if (!pl_append(list, &held)) ps_freePayload(&held);
  }
  int result = PS_ST_IDLE;
  // Held events of another unload are posted again rather than run, and so are those that are
  // neither an open nor a submission.
  while (pl_popHead(list, &held)) {
    if (held.arg4 != ps_state.unloadID) {
      ps_repost(&held);
    } else if (held.code == PS_EV_OPEN) {
      // navigate may answer with the current state. Storing the running result first makes that
      // PS_ST_IDLE, or the result of an earlier held event, instead of the unload state being
      // left.
      ps_state.state = result;
      if (!ps_canMoveInHistory(held.arg3, held.arg1, held.arg4)) {
        ps_freePayload(&held);
      } else if (ps_jumpInPage(held.arg3)) {
        ps_freePayload(&held);
        result = PS_ST_RENDER;
      } else {
        result = navigate(&held, Caller::Unload);
      }
    } else if (held.code == PS_EV_SUBMIT_GO) {
      result = ps_submit(&held);
    } else {
      ps_repost(&held);
    }
  }
  pl_destroy(list);
  return result;
}

// ---- Links and submissions from the page

int ps_l1703(ps_Body* body) {
  if (body->arg3 != 0 && !HST_getHistoryNode(body->arg3)) {
    ps_freePayload(body);
    return stay();
  }
  // On success the payload passes on with the message. A result other than 0 leaves it here, so it
  // must be freed.
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, PS_UI_LINK, body->arg3, ps_newDialogID(), body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  return PS_ST_CONFIRM;
}

int ps_l1A03(ps_Body* body) {
  ps_state.ps_uiEcho[0] = body->arg1;
  ps_state.ps_uiEcho[1] = body->arg4;
  if (ps_commSend(MQ_UI, body->arg1, body->arg2, PS_UI_SUBMIT, body->arg3, ps_newDialogID(), body->length,
                  body->payload.get()) != 0) {
    ps_freePayload(body);
  }
  return PS_ST_CONFIRM;
}

// The confirmed submission clears the old load's scripts and redirects first. If it would change
// security it is held behind the same notice as an open, otherwise ps_submit takes it.
int ps_u3517(ps_Body* body) {
  ps_setRequestMode(1);
  ps_flushScriptQueue();
  ps_freeRedirects();
  const auto* record = static_cast<const ps_SubmitRecord*>(body->payload.get());
  if (record && record->url && ps_changesSecurity(record->url, record->urlLength) && !ps_state.ps_sslAsked) {
    return raiseOpenNotice(body);
  }
  return ps_submit(body);
}

// ---- The top-level request

namespace {

// An answer of an earlier top-level request: the refusal of an abort that reached the I/O manager after
// that request had ended comes while the next one runs, and is not this request's.
bool staleAnswer(ps_Body* body) {
  if (body->arg1 == ps_state.lastSessionID) return false;
  ps_freePayload(body);
  return true;
}

}  // namespace

// Answers are queued unread for the document that ps_l1C14 will enter. Only the first header is
// examined, and later ones just join the queue.
int ps_i2414(ps_Body* body) {
  if (staleAnswer(body)) return stay();
  if (!pl_append(ps_state.pageList, body)) {
    ps_freePayload(body);
    return stay();
  }
  if (ps_state.headerSeen) return stay();
  ps_state.headerSeen = 1;
  hdr_free(ps_state.header);
  // The list has taken the payload over, but the block stays allocated, so it can still be parsed
  // through the event's pointer.
  const auto* text = static_cast<const char*>(body->payload.get());
  ps_state.header = text && body->length > 0 ? hdr_parse(text, body->length) : nullptr;
  int type =
      ps_state.header && ps_state.header->contentType ? mime_getTypeByName(ps_state.header->contentType) : MIME_UNKNOWN;
  // The response's own content type comes first, and the type kept in ps_state.mimeType is the
  // fallback. That value is then reset so that it serves one response only.
  if (type == MIME_UNKNOWN) type = ps_state.mimeType;
  ps_state.responseType = type;
  ps_state.mimeType = MIME_UNKNOWN;
  ps_state.authDeclined = 0;
  if (body->arg3 == 401) {
    ps_sendPasswordDialog(ps_state.lastSessionID);
    ps_state.ps_stateBeforeDialog = PS_ST_TOP_REQUEST;
    return PS_ST_DIALOG;
  }
  // A type outside the displayable range is aborted to save the transfer. The type stays in
  // responseType, from which ps_i2314 later decides to announce a download.
  if (type < MIME_IMAGE_GIF || type > MIME_TEXT_PLAIN) {
    ps_commSend(MQ_IOM, ps_state.lastSessionID, 0, PS_IOM_ABORT, 1, 0, 0, nullptr);
    return stay();
  }
  // HTML and plain text ask for their target as soon as the header is in, so the page can start
  // while data still arrives. Images wait for ps_i2314.
  if (type == MIME_TEXT_HTML || type == MIME_TEXT_PLAIN) {
    if (ps_state.topCancelled) {
      pl_clear(ps_state.pageList);
      ps_state.topCancelled = 0;
      return PS_ST_IDLE;
    }
    const ps_Text* target = ps_state.submitTargetName;
    ps_sendTarget(0, 0, ps_state.submitOpenKind != 0 ? 2 : 1, target ? target->bytes : nullptr,
                  target ? target->length : 0);
  }
  return stay();
}

int ps_i2614(ps_Body* body) {
  if (staleAnswer(body)) return stay();
  if (!pl_append(ps_state.pageList, body)) ps_freePayload(body);
  return stay();
}

int ps_i2914(ps_Body* body) { return ps_i2614(body); }

// The last answer of a top-level request is sorted by the type the header gave. Displayable types
// are queued and their target is asked for, and the rest become a download.
int ps_i2314(ps_Body* body) {
  if (staleAnswer(body)) return stay();
  if (ps_state.topCancelled) {
    pl_clear(ps_state.pageList);
    ps_state.topCancelled = 0;
    freeKept();
    ps_freePayload(body);
    return PS_ST_IDLE;
  }
  const int type = ps_state.responseType;
  const ps_Text* target = ps_state.submitTargetName;
  const int word4 = ps_state.submitOpenKind != 0 ? 2 : 1;
  if (type >= MIME_IMAGE_GIF && type <= MIME_IMAGE_PNG) {
    ps_sendTarget(0, 0, word4, target ? target->bytes : nullptr, target ? target->length : 0);
    if (!pl_append(ps_state.pageList, body)) ps_freePayload(body);
    return stay();
  }
  if (type == MIME_TEXT_HTML || type == MIME_TEXT_PLAIN) {
    // ps_i2414 has normally asked for the target already. It is asked for here only if no header
    // came or the password dialog was declined, since the 401 path returned before asking.
    if (!ps_state.headerSeen || ps_state.authDeclined) {
      ps_sendTarget(0, 0, word4, target ? target->bytes : nullptr, target ? target->length : 0);
    }
    if (!pl_append(ps_state.pageList, body)) ps_freePayload(body);
    return stay();
  }
  // A response the browser does not show: the load ends, the shown page staying, and the host is told of
  // a download instead. The end goes first, so that a download the host takes up at once is not ended by it.
  ps_notifyDone();
  const char* url = ps_state.lastURL ? ps_state.lastURL->bytes : "";
  const int urlLength = ps_state.lastURL ? ps_state.lastURL->length : 0;
  // The file name is a separate block held by a local record, so only its bytes are freed below.
  // The URL points into lastURL, so freeKept must follow the download notice.
  ps_Text name{};
  ps_getFileName(urlLength, url, &name);
  pl_clear(ps_state.pageList);
  const hdr_Info* header = ps_state.header;
  const char* contentType = header && header->contentType ? header->contentType : "";
  ps_msgDownload(url, urlLength, name.bytes, name.length, contentType, int(strlen(contentType)),
                 header ? header->contentLength : -1);
  if (name.bytes) E_free(nullptr, name.bytes);
  freeKept();
  ps_freePayload(body);
  ps_state.responseType = MIME_TEXT_HTML;
  return PS_ST_IDLE;
}

int ps_i2214(ps_Body* body) { return ps_i2314(body); }

// The target is settled, so the held-back response becomes a history entry. The strings read here
// point into the kept texts and must last until freeKept at the end of each path.
int ps_l1C14(ps_Body* body) {
  ps_freePayload(body);
  ps_resetProgress();
  const int type = ps_state.responseType;
  const char* url = ps_state.lastURL ? ps_state.lastURL->bytes : "";
  const int urlLength = ps_state.lastURL ? ps_state.lastURL->length : 0;
  const char* referer = ps_state.lastReferer ? ps_state.lastReferer->bytes : nullptr;
  const int refererLength = ps_state.lastReferer ? ps_state.lastReferer->length : 0;
  const char* target = ps_state.submitTargetName ? ps_state.submitTargetName->bytes : nullptr;
  const int targetLength = ps_state.submitTargetName ? ps_state.submitTargetName->length : 0;
  const ps_SubmitRecord* submit = ps_state.submitting ? ps_state.submitRecord : nullptr;
  const bool post = submit && submit->method == 1;
  // Stores on the node what a later reload needs: the request tag and, for a submission with
  // method 1, the post data and flag that topLevelRequest reads.
  auto keepRequest = [&](HST_Node* node) {
    HST_setRequestTag(node, ps_state.lastRequestTag);
    if (post) {
      char *contentType = nullptr, *data = nullptr;
      int contentTypeLength = 0, dataLength = 0;
      ps_splitPostContent(submit->post, submit->postLength, &contentType, &contentTypeLength, &data, &dataLength);
      HST_setPostData(node, contentType, contentTypeLength, data, dataLength);
      HST_setPostFlag(node, 1);
      if (contentType) E_free(nullptr, contentType);
      if (data) E_free(nullptr, data);
    }
  };
  if (type >= MIME_IMAGE_GIF && type <= MIME_IMAGE_PNG) {
    pl_clear(ps_state.pageList);
    // The entry takes the session id of the request already running, so the node matches the
    // answers that carry that id.
    const int session = enterHistory(ps_state.submitOpenKind, url, urlLength, referer, refererLength, target,
                                     targetLength, ps_state.lastSessionID);
    HST_Node* node = HST_getNodeBySessionID(session);
    if (node) {
      buildImage(node);
      keepRequest(node);
      HST_setHeader(node, ps_state.header);
      HST_setState(node, PS_LS_COMPLETE);
    }
    notifyHeadURL();
    ps_notifyLayout(session);
    freeKept();
    return PS_ST_RENDER;
  }
  enterHistory(ps_state.submitOpenKind, url, urlLength, referer, refererLength, target, targetLength,
               ps_state.lastSessionID);
  HST_Node* node = HST_getNodeByState(PS_LS_NEW);
  if (!node) return stay();
  keepRequest(node);
  if (node->sessionID == 0) HST_setSessionID(node, ps_newSessionID());
  HST_setState(node, PS_LS_REQUESTED);
  // The queued answers move to the pending list under the node's session, so the document handlers
  // read the header and data already received. No new request is sent, though the state becomes
  // PS_ST_REQUEST.
  pl_movePrepend(ps_state.pageList, ps_state.pendingList, node->sessionID);
  notifyHeadURL();
  freeKept();
  ps_state.responseType = MIME_TEXT_HTML;
  return PS_ST_REQUEST;
}

int ps_i2D14(ps_Body* body) {
  const uint32_t key = uint32_t(body->arg1);
  const auto* payload = static_cast<const char*>(body->payload.get());
  int length = 0;
  const char* location = ps_countedText(payload, body->length, &length);
  if ((key >= 0x8000001u && key <= 0x10000000u) || !location) {
    ps_freePayload(body);
    return stay();
  }
  ps_setRedirect(body->arg1, body->arg2, body->arg4, length, location);
  const ps_Redirect* redirect = ps_findRedirect(body->arg1);
  // Stops a redirect loop: a count of 9 still goes on, and 10 aborts the request.
  if (redirect && redirect->useCount > 9) {
    ps_commSend(MQ_IOM, body->arg1, 0, PS_IOM_ABORT, 1, body->arg4, 0, nullptr);
    ps_freePayload(body);
    return stay();
  }
  // The redirect was recorded above, so the payload can be freed while the dialog is open.
  if (ps_changesSecurity(location, length) && !ps_state.ps_sslAsked) {
    ps_sendSecureNotice(body->arg1, PS_TAG_SSL_OUT_TOP, PS_TAG_SSL_IN_TOP);
    ps_state.ps_stateBeforeDialog = PS_ST_TOP_REQUEST;
    ps_freePayload(body);
    return PS_ST_DIALOG;
  }
  // The referer is passed as a copy, so the send does not depend on lastReferer staying allocated.
  // The location lies in the payload, which is therefore freed only after the send.
  ps_Text* referer =
      ps_state.lastReferer ? newText(ps_state.lastReferer->bytes, ps_state.lastReferer->length) : nullptr;
  ps_HeadSend(length, location, referer ? referer->length : 0, referer ? referer->bytes : nullptr, nullptr, body->arg1,
              ps_state.lastRequestTag);
  freeText(referer);
  ps_freePayload(body);
  return stay();
}

// Only asks for the abort and marks it. The state stays until an answer of the request arrives,
// where ps_i2414 or ps_i2314 sees the mark, clears the queue and goes idle.
int ps_u0514(ps_Body* body) {
  ps_freePayload(body);
  ps_commSend(MQ_IOM, ps_state.lastSessionID, 0, PS_IOM_ABORT, 1, 0, 0, nullptr);
  ps_state.topCancelled = 1;
  return stay();
}

// ---- Reserved states

int ps_i2215(ps_Body* body) {
  ps_commSend(MQ_UI, ps_state.ps_uiEcho[0], 0, PS_UI_RESERVED_FAILURE, 1, ps_state.ps_uiEcho[1], 0, nullptr);
  ps_freePayload(body);
  return PS_ST_IDLE;
}

int ps_i2315(ps_Body* body) {
  ps_freePayload(body);
  return PS_ST_IDLE;
}

int ps_i2219(ps_Body* body) {
  ps_freePayload(body);
  // Enters the last URL as a new page without a target or forced id, and marks it complete at once
  // because no data will follow. The texts are freed after the build has read them.
  const int session =
      enterHistory(0, ps_state.lastURL ? ps_state.lastURL->bytes : "", ps_state.lastURL ? ps_state.lastURL->length : 0,
                   ps_state.lastReferer ? ps_state.lastReferer->bytes : nullptr,
                   ps_state.lastReferer ? ps_state.lastReferer->length : 0, nullptr, 0, 0);
  if (HST_Node* node = HST_getNodeBySessionID(session)) {
    HST_setRequestTag(node, ps_state.lastRequestTag);
    HST_setState(node, PS_LS_COMPLETE);
  }
  ps_notifyLayout(session);
  freeKept();
  return PS_ST_RENDER;
}

int ps_i2319(ps_Body* body) {
  ps_freePayload(body);
  freeText(ps_state.lastURL);
  freeText(ps_state.lastReferer);
  ps_DomBuild r{};
  r.kind = PS_DOM_DROP_PREVIOUS;
  ps_freeDomResult(parseDomBuild(&r));
  // The head is read after the drop, since the build may have changed which page stands there.
  // That page is then requested again.
  HST_Node* page = HST_getHeadHistoryNode();
  if (page) ps_getsend(page, ps_state.requestMode, PS_KIND_DOCUMENT);
  notifyHeadURL();
  ps_resetProgress();
  return PS_ST_REQUEST;
}
