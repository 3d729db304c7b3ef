// The page loader's messages to the layout task and the timer messages it sends itself: start and stop,
// document ready, stop loading or leave page, relayout, text search, display mode and meta refresh.
#include <cstddef>
#include <cstring>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTimer.h"
#include "browser/host/view/FindText.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/page/PsMachine.h"

namespace {

void queueShown(int session, bool withProcList) {
  lo_state.flags &= ~LO_F_ABORT;
  lo_queueMessage(MQ_PS, session, PS_EV_DOC_SHOWN);
  if (!withProcList) return;
  int length = 0;
  if (int32_t* list = lo_procImageList(session, &length))
    lo_queueMessage(MQ_PS, session, PS_EV_LAYOUT_3C, 0, 0, length, list);
}

// Sends an I/O abort at once: it asks nothing back, so it never waits in the request list.
void abortIo(int session) {
  ps_Body body{MQ_LO, session, 0, LO_IOM_ABORT, 0, 0, 0, p32<void>()};
  OS_mq_msg msg{};
  memcpy(&msg.source, &body, sizeof body);
  if (lo_state.mqIom >= 0) OS_mq_send(lo_state.mqIom, &msg, OS_MQ_MSG_SIZE, 0);
}

// Every frame page below the page, children before their parent, then the page itself.
template <typename F>
void forEachFrameInnermostFirst(HST_Node* page, F f) {
  for (HST_Node* c = HST_getChildNode(page); c; c = HST_getNextNode(c)) forEachFrameInnermostFirst(c, f);
  f(page);
}

// Document ready (0x303).
void documentReady(const ps_Body* body) {
  const int s = body->arg1;
  const int k = body->arg3;
  if (lo_state.flags & LO_F_ABORT) {
    if (k == LO_DOC_COMPLETE) {
      queueShown(s, false);
      return;
    }
    if (k == LO_DOC_AFTER_WRITE) {
      lo_state.flags &= ~LO_F_ABORT;
      lo_releaseWriteLock();
      return;
    }
    lo_state.flags &= ~LO_F_ABORT;
  }
  HST_Node* page = HST_getNodeBySessionID(s);
  if (!page) return;
  if (char* url = lo_copyText(HST_getCurURI(page), HST_getCurURILength(page))) {
    if (!lo_visitedAdd(url)) E_free(nullptr, url);
  }
  if (!HST_getDocument(page)) {
    if (k == LO_DOC_COMPLETE) queueShown(s, false);
    return;
  }
  lo_Box* d = lo_pageBox(s);
  if (d && (lo_docData(d)->state == LO_DOC_LOADING || lo_docData(d)->state == LO_DOC_DONE)) {
    if (k == LO_DOC_AFTER_WRITE) lo_releaseWriteLock();
    return;
  }
  if (lo_task) lo_task->pressedBox = nullptr;
  // The settings under the change's locks: a script's run reads the view's size from them.
  lo_beginChange();
  lo_setupRefresh();
  d = lo_buildBoxes(page, k == LO_DOC_FIRST_BUILD ? 0 : 1);
  HST_Node* top = HST_getHeadHistoryNode();
  lo_Box* t = top ? lo_pageBox(HST_getSessionID(top)) : nullptr;
  if (!t && k != LO_DOC_FIRST_BUILD && d) {
    lo_endChange();
    queueShown(s, true);
    lo_docData(d)->state = LO_DOC_DONE;
    return;
  }
  if (!t) {
    // A document without BODY or FRAMESET has no box: the loader still hears that the page is done.
    lo_endChange();
    if (k == LO_DOC_COMPLETE) queueShown(s, false);
    if (k == LO_DOC_AFTER_WRITE) lo_releaseWriteLock();
    return;
  }
  lo_layoutDocument(k == LO_DOC_FIRST_BUILD || !d ? t : d);
  lo_DocumentData* td = lo_docData(t);
  if (td->hasFrameset) {
    t->width = td->frameWidth;
    t->height = td->frameHeight;
  } else {
    if (t->width < td->frameWidth) t->width = td->frameWidth;
    if (t->height < td->frameHeight) t->height = td->frameHeight;
  }
  lo_paintDocument(t);
  lo_endChange();
  if (k != LO_DOC_COMPLETE) {
    if (k == LO_DOC_AFTER_WRITE) lo_releaseWriteLock();
    return;
  }
  if (!d) {
    queueShown(s, false);
    return;
  }
  lo_docData(d)->state = LO_DOC_LOADING;
  lo_docData(d)->resumeNode = nullptr;
  lo_memoAdd(s);
  if (!lo_pagePending(&lo_state.requests, s) && lo_framesComplete(page)) lo_pageComplete(s);
  lo_memoPurge(s);
}

// Stop loading or leave page (0x304).
void stopOrLeave(const ps_Body* body) {
  const int s = body->arg1;
  const int k = body->arg3;
  lo_state.flags |= LO_F_ABORT;
  HST_Node* top = HST_getHeadHistoryNode();
  if (k == LO_STOP_LOADING) {
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      void* binding = r->answered || !r->box || !r->box->node ? nullptr : dom_getScriptObject(r->box->node);
      if (!binding) continue;
      js_EventRecord record;
      lo_eventInit(&record, JS_EV_ABORT, r->box->node, 0, 0);
      lo_eventSend(binding, &record, r->sessionKey);
    }
    abortIo(0);
    if (top) {
      forEachFrameInnermostFirst(top, [](HST_Node* frame) {
        lo_Box* box = lo_pageBox(HST_getSessionID(frame));
        if (!box || (lo_docData(box)->state != LO_DOC_NEW && lo_docData(box)->state != LO_DOC_LOADING)) return;
        lo_docData(box)->state = LO_DOC_DONE;
        lo_documentEvent(frame, JS_EV_LOAD);
      });
    }
    lo_queueMessage(MQ_PS, s, PS_EV_LAYOUT_STOPPED);
    lo_releaseWriteLock();
    return;
  }
  HST_Node* page = s ? HST_getNodeBySessionID(s) : top;
  if (!page || !HST_getDocument(page)) {
    lo_queueMessage(MQ_PS, s, PS_EV_LAYOUT_STOPPED);
    return;
  }
  lo_Box* d = lo_pageBox(HST_getSessionID(page));
  if (!d) {
    lo_queueMessage(LO_TO_SCRIPT, s, LO_JS_UNBIND, 0, 0, 0, page);
    lo_state.flags |= LO_F_REPLACED;
    return;
  }
  lo_docData(d)->state = LO_DOC_STOPPED;
  if (s != 0) {
    forEachFrameInnermostFirst(page, [&](HST_Node* frame) {
      lo_Box* box = lo_pageBox(HST_getSessionID(frame));
      if (frame == page || (box && lo_docData(box)->state != LO_DOC_STOPPED)) abortIo(HST_getSessionID(frame));
    });
  } else {
    // The whole page: its pictures still loading are cancelled (one abort for all of them).
    for (lo_Request* r = lo_state.requests.head; r; r = r->next) {
      if (r->destination == LO_TO_IOM && !r->answered) {
        abortIo(0);
        break;
      }
    }
  }
  lo_queueMessage(MQ_PS, 0, PS_EV_LAYOUT_3E);
  forEachFrameInnermostFirst(page, [](HST_Node* frame) { lo_documentEvent(frame, JS_EV_UNLOAD); });
  if (k == LO_LEAVE_DROP_FORMS) {
    // A frame left drops its form records; the whole page left has every frame's forms reset.
    if (s != 0) {
      lo_freeForms(d);
    } else if (top) {
      lo_resetPageForms(top);
    }
  }
  lo_queueMessage(LO_TO_SCRIPT, s, LO_JS_UNBIND, 0, 0, 0, page);
  lo_state.flags |= LO_F_REPLACED;
  lo_releaseWriteLock();
}

void relayout(const ps_Body* body) {
  HST_Node* top = HST_getHeadHistoryNode();
  lo_Box* t = top ? lo_pageBox(HST_getSessionID(top)) : nullptr;
  if (!t) return;
  lo_beginChange();
  lo_setupRefresh();
  if (body->arg3 == 0 && core_config) config_getInt(core_config, FONT_SIZE, &lo_state.curFontSize);
  lo_layoutDocument(t);
  lo_state.prevFontSize = lo_state.curFontSize;
  lo_paintDocument(t);
  lo_endChange();
}

// What the find-text service reads of the boxes and asks of the document's widget. A text box's record
// begins as the service's text record does.
static_assert(offsetof(lo_TextData, text) == offsetof(find_TextData, text));
static_assert(offsetof(lo_TextData, selStart) == offsetof(find_TextData, selectionStart));
static_assert(offsetof(lo_TextData, selEnd) == offsetof(find_TextData, selectionEnd));
static_assert(offsetof(lo_TextData, length) == offsetof(find_TextData, length));
static_assert(int(LO_BOX_DOCUMENT) == int(FIND_BOX_FRAME) && int(LO_BOX_TEXT) == int(FIND_BOX_TEXT));

void findEdges(lo_Box* b, int16_t out[12]) {
  const css_Style* s = b->style;
  const int sides[4] = {CSS_SIDE_TOP, CSS_SIDE_RIGHT, CSS_SIDE_BOTTOM, CSS_SIDE_LEFT};
  for (int i = 0; i < 4; ++i) {
    out[3 * i] = s ? s->margin[sides[i]] : 0;
    out[3 * i + 1] = s ? s->borderWidth[sides[i]] : 0;
    out[3 * i + 2] = s ? s->padding[sides[i]] : 0;
  }
}

const find_BoxOps kFindOps = {
    [](lo_Box* b) { return b->parent; },
    [](lo_Box* b) { return b->child; },
    [](lo_Box* b) { return b->prev; },
    [](lo_Box* b) { return b->next; },
    [](lo_Box* b) { return b->kind == LO_BOX_DOCUMENT || b->kind == LO_BOX_TEXT ? int(b->kind) : int(FIND_BOX_OTHER); },
    [](lo_Box* b, int* x, int* y, int* w, int* h) { *x = b->x, *y = b->y, *w = b->width, *h = b->height; },
    findEdges,
    [](lo_Box* b) {
      return b->kind == LO_BOX_TEXT && b->data ? reinterpret_cast<find_TextData*>(lo_textData(b)) : nullptr;
    },
    lo_scrollBy,
    lo_getScrollPos,
    lo_getViewSize,
    lo_invalidateBox,
};

// Text search (0x308) in the focused frame's document: the answer goes to the script task (body[4] 1:
// 1 when nothing was found) or to the loader (the search result, 0 when nothing was searched).
void findText(const ps_Body* body) {
  lo_Box* d = lo_focusedDocument();
  const int result = d && lo_isLive(d) ? lo_findText(d, body) : 0;
  lo_freePayload(body);
  if (body->arg3 == 1)
    lo_queueMessage(LO_TO_SCRIPT, body->arg1, LO_JS_FIND_ANSWER, result == 1 ? 0 : 1);
  else
    lo_queueMessage(MQ_PS, body->arg1, PS_EV_FIND_RESULT, result);
}

}  // namespace

int lo_findText(lo_Box* document, const ps_Body* body) {
  if (!document || !body->payload || body->length < 16) return 0;
  uint16_t options[4];
  int32_t words[2];
  memcpy(options, body->payload.get(), sizeof options);
  memcpy(words, static_cast<const uint8_t*>(body->payload.get()) + 8, sizeof words);
  const char* text = p32<const char>::fromRaw(uint32_t(words[1])).get();
  if (!words[0] || !text) return 0;
  find_setBoxOps(&kFindOps);
  return find_text(document, text, options[1], options[2]);
}

void* lo_navigationPayload(int kind, int mode, int extra, const char* url, const char* referrer, const char* target,
                           int* length) {
  const int u = url ? int(strlen(url)) : 0;
  const int r = referrer ? int(strlen(referrer)) : 0;
  const int t = target ? int(strlen(target)) : 0;
  const int head = int(sizeof(ps_OpenRequest));
  const int size = head + 1 + u + (referrer ? r + 1 : 0) + (target ? t + 1 : 0);
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size_t(size)));
  if (!block) return nullptr;
  // The page loader's open record, then the texts with their NULs (E_calloc gives the zeros).
  auto* open = reinterpret_cast<ps_OpenRequest*>(block);
  open->openKind = uint16_t(kind);
  open->requestMode = uint16_t(mode);
  open->requestTag = uint16_t(extra);
  char* at = reinterpret_cast<char*>(block + head);
  if (url) {
    open->urlLength = u;
    open->url = static_cast<char*>(memcpy(at, url, size_t(u)));
    at += u + 1;
  }
  if (referrer) {
    open->refererLength = r;
    open->referer = static_cast<char*>(memcpy(at, referrer, size_t(r)));
    at += r + 1;
  }
  if (target) {
    open->targetLength = t;
    open->target = static_cast<char*>(memcpy(at, target, size_t(t)));
  }
  *length = size;
  return block;
}

void lo_metaRefresh(ps_Body* body) {
  HST_Node* page = HST_getNodeBySessionID(body->arg1);
  lo_Box* d = page ? lo_pageBox(body->arg1) : nullptr;
  lo_timerRemove(body->arg3);
  if (!d || !lo_isLive(d)) return;
  const lo_DocumentData* data = lo_docData(d);
  const int kind = data->refreshURL ? 2 : 1;
  char* own = lo_copyText(HST_getCurURI(page), HST_getCurURILength(page));
  char* target = lo_copyText(HST_getFrameName(page), HST_getFrameNameLength(page));
  int length = 0;
  if (void* payload = lo_navigationPayload(kind, 1, 0, data->refreshURL ? data->refreshURL : own, own, target, &length))
    lo_queueMessage(MQ_PS, 0, PS_EV_LINK, 0, 0, length, payload);
  if (own) E_free(nullptr, own);
  if (target) E_free(nullptr, target);
}

void lo_pageMessage(ps_Body* body) {
  switch (body->code) {
    case LO_PS_START: lo_start(body); break;
    case LO_PS_STOP: lo_stop(body); break;
    case LO_PS_DOCUMENT:
    case LO_PS_RELAYOUT:
      // The animation does not step in the middle of a layout.
      if (lo_state.animTimer > 0) OS_timer_stop(lo_state.animTimer);
      if (body->code == LO_PS_DOCUMENT)
        documentReady(body);
      else
        relayout(body);
      if (lo_state.animTimer > 0) OS_timer_start(lo_state.animTimer);
      break;
    case LO_PS_LEAVE: stopOrLeave(body); break;
    case LO_PS_FIND: findText(body); return;
    case LO_PS_DISPLAY_MODE: lo_state.displayMode = body->arg3 ? 1 : 0; break;
    case LO_PS_INPUT: lo_inputCommand(body); return;
    case LO_PS_POINTER: {
      // {focused, x, y}
      int32_t words[3] = {};
      if (body->payload && body->length >= int(sizeof words)) memcpy(words, body->payload.get(), sizeof words);
      lo_freePayload(body);
      lo_reportPointerInfo(words[0], words[1], words[2]);
      return;
    }
    case LO_PS_SCRIPT_TEXT:
    case LO_PS_DIALOG_ANSWER: lo_scriptMessage(body); return;
    case LO_PS_TEXT_ENTRY: lo_textEntry(body); return;
    case LO_PS_SET_FIELD: lo_setFieldText(body); return;
    default: break;
  }
  // Jumps and POST submissions act on boxes that the page does not have yet: their payloads go.
  lo_freePayload(body);
}

void lo_iomMessage(ps_Body* body, int mode) { lo_pictureMessage(body, mode); }

void lo_pageComplete(int session) {
  HST_Node* page = HST_getNodeBySessionID(session);
  lo_Box* d = page ? lo_pageBox(session) : nullptr;
  if (!d) return;
  lo_docData(d)->state = LO_DOC_DONE;
  for (HST_Node* p = page; p; p = HST_getParentNode(p)) {
    if (p != page && !lo_framesComplete(p)) break;
    lo_documentEvent(p, JS_EV_LOAD);
  }
  queueShown(session, true);
  // A picture that completed the page may have moved boxes: the controls' widgets follow them.
  lo_beginChange();
  lo_paintDocument(d);
  lo_endChange();
}
