// The layout task's side of the script traffic: the script task's messages (0x801-0x80f), the loader's
// script text and dialog answers, and DOM events sent to the handlers of a page.
#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"

namespace {

bool pageLive(int session) {
  lo_Box* d = HST_getNodeBySessionID(session) ? lo_pageBox(session) : nullptr;
  return d && lo_isLive(d);
}

// The UTF-16 units of a payload {leading words, count, units} whose count word is at `countAt`; NULL
// when the count does not fit the payload's length.
const uint16_t* countedUnits(const ps_Body* body, int countAt, int* count) {
  if (!body->payload || body->length < countAt + 4) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(body->payload.get());
  int32_t n;
  memcpy(&n, bytes + countAt, 4);
  if (n < 0 || n > (body->length - countAt - 4) / 2) return nullptr;
  *count = n;
  // The units end the block.
  return reinterpret_cast<const uint16_t*>(bytes + body->length - 2 * n);
}

// The answer payload of 0x407 {u32 count, units, u16 0} from UTF-8 bytes.
void* answerText(const uint8_t* text, int length, int* size) {
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, 4 + 2 * size_t(length) + 2));
  if (!block) return nullptr;
  const int n = chr_utf8ToUcs2(reinterpret_cast<uint16_t*>(block + 4), text, length);
  const int32_t count = n < 0 ? 0 : n;
  memcpy(block, &count, 4);
  *size = 2 * count + 6;
  return block;
}

// Script text for a node (0x30b): payload {document node, count, units}.
void runScriptText(ps_Body* body) {
  int count = 0;
  const uint16_t* units = countedUnits(body, 4, &count);
  // The payload, the text and the request go back to the pool unless the script task takes the last
  // two, also when an allocation finds no memory and the out-of-memory path ends the task.
  E_Held heldPayload(body->payload.get());
  E_Held heldText(units && pageLive(body->arg1) ? E_malloc(nullptr, 2 * size_t(count) + 2) : nullptr);
  E_Held heldRequest(heldText.get() ? E_calloc(nullptr, 8) : nullptr);
  auto* text = static_cast<uint16_t*>(heldText.get());
  auto* request = static_cast<int32_t*>(heldRequest.get());
  if (!request) {
    if (void* p = heldPayload.release()) E_free(nullptr, p);
    if (void* t = heldText.release()) E_free(nullptr, t);
    if (auto* zero = E_calloc(nullptr, 12)) lo_queueMessage(MQ_PS, body->arg1, PS_EV_SCRIPT_DONE, 0, 0, 12, zero);
    return;
  }
  memcpy(text, units, 2 * size_t(count));
  text[count] = 0;
  int32_t node;
  memcpy(&node, body->payload.get(), 4);
  void* binding = node ? dom_getScriptObject(p32<dom_Node>::fromRaw(uint32_t(node)).get()) : nullptr;
  request[0] = int32_t(p32<void>(binding).raw());
  request[1] = int32_t(p32<uint16_t>(text).raw());
  if (void* p = heldPayload.release()) E_free(nullptr, p);
  const ps_Body eval{MQ_LO, body->arg1, 0, LO_JS_EVAL, 0, 0, 8, p32<void>(request)};
  const lo_ScriptEntries* js = lo_scriptEntries();
  if (js->sendToScript && lo_state.jsThread > 0 && js->sendToScript(&eval) == 0) {
    heldText.release();
    heldRequest.release();
    return;
  }
  // No script task: the text is not run, and the loader hears so.
  E_free(nullptr, heldText.release());
  E_free(nullptr, heldRequest.release());
  if (auto* zero = E_calloc(nullptr, 12)) lo_queueMessage(MQ_PS, body->arg1, PS_EV_SCRIPT_DONE, 0, 0, 12, zero);
}

// Dialog answer (0x30f): payload {kind, L1, text 1 padded to 4, L2, text 2}. The dialog had the view's
// focus: the focused entry's mark goes.
void dialogAnswer(ps_Body* body) {
  if (lo_Box* focused = lo_focusedDocument()) {
    if (lo_FocusEntry* entry = lo_focusCurrent(focused)) {
      lo_markEntry(focused, entry, 0);
      lo_repaintEntry(entry);
    }
  }
  if (lo_state.flags & LO_F_DIALOG) {
    lo_state.flags &= ~LO_F_DIALOG;
    void* answer = nullptr;
    int size = 0;
    const auto* bytes = static_cast<const uint8_t*>(body->payload.get());
    int32_t kind = 0, l1 = 0, l2 = 0;
    if (bytes && body->length >= 12) {
      memcpy(&kind, bytes, 4);
      memcpy(&l1, bytes + 4, 4);
      const int64_t at = 8 + ((int64_t(l1) + 3) & ~int64_t(3));
      if (l1 >= 0 && at + 4 <= body->length) {
        memcpy(&l2, bytes + at, 4);
        if (kind == 2 && l2 > 0 && at + 4 + l2 <= body->length) answer = answerText(bytes + at + 4, l2, &size);
      }
    }
    lo_queueMessage(LO_TO_SCRIPT, body->arg1, LO_JS_DIALOG_ANSWER, body->arg3, 0, answer ? size : 0, answer);
  } else if (lo_state.flags & LO_F_ASK) {
    lo_state.flags &= ~LO_F_ASK;
  }
  lo_freePayload(body);
}

// A dialog request of the script task (js_DialogRequest, UTF-16) as the loader's 0x38 (UTF-8).
void dialogRequest(ps_Body* body) {
  const auto* bytes = static_cast<const uint8_t*>(body->payload.get());
  int32_t kind = 0, m = 0, d = 0;
  if (!bytes || body->length < 12) {
    lo_freePayload(body);
    return;
  }
  memcpy(&kind, bytes, 4);
  memcpy(&m, bytes + 4, 4);
  const int64_t dAt = 8 + 2 * (int64_t(m) + (m & 1));
  if (m < 0 || dAt + 4 > body->length) {
    lo_freePayload(body);
    return;
  }
  memcpy(&d, bytes + dAt, 4);
  if (d < 0 || dAt + 4 + 2 * int64_t(d) > body->length) d = 0;
  auto* message = reinterpret_cast<const uint16_t*>(bytes + 8);
  auto* def = reinterpret_cast<const uint16_t*>(bytes + dAt + 4);
  const size_t l1Max = 3 * size_t(m), l2Max = 3 * size_t(d);
  auto* out = static_cast<uint8_t*>(E_calloc(nullptr, 12 + ((l1Max + 3) & ~size_t(3)) + l2Max + 4));
  if (out) {
    const int l1 = chr_ucs2ToUtf8(out + 8, message, m);
    const size_t l1Padded = (size_t(l1 < 0 ? 0 : l1) + 3) & ~size_t(3);
    int32_t words[2] = {kind, l1 < 0 ? 0 : l1};
    memcpy(out, words, 8);
    const int l2 = d ? chr_ucs2ToUtf8(out + 12 + l1Padded, def, d) : 0;
    const int32_t l2Word = l2 < 0 ? 0 : l2;
    memcpy(out + 8 + l1Padded, &l2Word, 4);
    lo_queueMessage(MQ_PS, body->arg1, PS_EV_SCRIPT_DIALOG, body->arg3, 0, int(12 + l1Padded) + l2Word, out);
    lo_state.flags |= LO_F_DIALOG;
  }
  lo_freePayload(body);
}

// Document text of a script (0x809): payload {count, units}.
void documentWrite(ps_Body* body) {
  int count = 0;
  const uint16_t* units = countedUnits(body, 0, &count);
  const bool accept = units && pageLive(body->arg1) && !(lo_state.flags & (LO_F_ABORT | LO_F_STOPPING));
  void* copy = accept ? E_malloc(nullptr, 2 * size_t(count) + 1) : nullptr;
  if (!copy) {
    // Refused: the script may write again.
    lo_freePayload(body);
    lo_releaseWriteLock();
    return;
  }
  memcpy(copy, units, 2 * size_t(count));
  lo_freePayload(body);
  // writeLock stays taken until the loader has handed the text back laid out (0x303 with word 4 = 2).
  lo_queueMessage(MQ_PS, body->arg1, PS_EV_WRITE, 0, 0, 2 * count, copy);
}

// Document reset (0x80f, the answer to 0x409).
void documentReset(ps_Body* body) {
  HST_Node* page = HST_getNodeBySessionID(body->arg1);
  HST_Node* top = HST_getHeadHistoryNode();
  HST_Node* target = body->arg1 == 0 ? top : page;
  lo_Box* d = target ? lo_pageBox(HST_getSessionID(target)) : nullptr;
  if (d) {
    lo_beginChange();
    if (body->arg1 == 0 || page == top) {
      lo_dropRequests(&lo_state.requests, 0);
      lo_freeBox(d);
    } else {
      for (HST_Node* c = HST_getChildNode(page); c; c = HST_getNextNode(c))
        lo_dropRequests(&lo_state.requests, HST_getSessionID(c));
      lo_dropRequests(&lo_state.requests, body->arg1);
      lo_resetDocumentBox(d);
    }
    lo_endChange();
  }
  lo_state.flags &= ~(LO_F_ABORT | LO_F_REPLACED);
  lo_queueMessage(MQ_PS, body->arg1, PS_EV_LAYOUT_STOPPED);
  lo_freePayload(body);
}

// A script's navigation (0x805): a history step goes to the loader as it is; a URL (the payload: a
// js_NavRequest, then the UTF-16 units) is resolved against the base of the page that asked and opened
// like a link of the page of body[1]. The caller frees the payload.
void scriptNavigation(ps_Body* body) {
  if (!pageLive(body->arg1)) return;
  if (body->arg3 != 0) {
    lo_queueMessage(MQ_PS, body->arg1, PS_EV_LINK, body->arg3);
    return;
  }
  js_NavRequest head;
  if (!body->payload || body->length < int(sizeof head)) return;
  const auto* bytes = static_cast<const uint8_t*>(body->payload.get());
  memcpy(&head, bytes, sizeof head);
  const int count = std::max(0, std::min(head.length, (body->length - int(sizeof head)) / 2));
  std::vector<uint16_t> units(size_t(count) + 1, 0);
  memcpy(units.data(), bytes + sizeof head, 2 * size_t(count));
  const int size = chr_ucs2ToUtf8(nullptr, units.data(), count);
  char* text = static_cast<char*>(E_malloc(nullptr, size_t(size) + 1));
  if (!text) return;
  chr_ucs2ToUtf8(reinterpret_cast<uint8_t*>(text), units.data(), count);
  text[size] = 0;
  char* url = text;
  if (strncmp(text, "mailto:", 7) != 0) {
    url = lo_resolveURL(lo_pageBox(body->arg4 ? body->arg4 : body->arg1), text);
  }
  if (url) lo_openLink(body, HST_getNodeBySessionID(body->arg1), url, nullptr, nullptr, 0, head.mode, head.flag);
  if (url != text && url) E_free(nullptr, url);
  E_free(nullptr, text);
}

// The control kind of an INPUT TYPE=FILE: its text part's box is followed by its button's.
constexpr int kFileControl = 3;

int controlKindOf(dom_Node* node) {
  const lo_InputHooks* hooks = lo_inputHooks();
  return node && hooks->controlKind ? hooks->controlKind(node) : 0;
}

// The box of a control node that scripts act on: a file control's button stands for its text part.
lo_Box* controlBox(dom_Node* node) {
  auto* box = node ? static_cast<lo_Box*>(node->layoutBox) : nullptr;
  if (box && controlKindOf(node) == kFileControl && box->next) box = box->next;
  return box;
}

// A script's focus() or blur() (0x808): the payload is the element's DOM node, not owned; an element
// without a box is ignored.
void scriptFocus(const ps_Body* body) {
  if (!pageLive(body->arg1)) return;
  lo_Box* box = controlBox(static_cast<dom_Node*>(body->payload.get()));
  if (!box) return;
  lo_focusBox(lo_documentOf(box), box, body->arg3 == 0 ? LO_FOCUS_GIVE : LO_FOCUS_TAKE_AWAY);
}

// A script's select() on a control (0x80a): a text field that is not disabled nor a file control's text
// gets all of its text selected and the focus. The payload is the DOM node, not owned.
void scriptSelect(const ps_Body* body) {
  auto* node = static_cast<dom_Node*>(body->payload.get());
  auto* box = node && pageLive(body->arg1) ? static_cast<lo_Box*>(node->layoutBox) : nullptr;
  if (!box || box->kind != LO_BOX_TEXTFIELD || box->disabled || controlKindOf(node) == kFileControl) return;
  if (const lo_InputHooks* hooks = lo_inputHooks(); hooks->selectText) hooks->selectText(box);
  lo_focusBox(lo_documentOf(box), box, LO_FOCUS_GIVE);
}

dom_Node* enclosingForm(dom_Node* node) {
  for (dom_Node* n = node; n; n = dom_getParentNode(n))
    if (n->nodeType == DOM_ELEMENT_NODE && lo_elementIdOf(n) == LO_EL_FORM) return n;
  return nullptr;
}

enum FormAction { kSubmit = 0, kReset = 1, kClick = 2 };

// A script's submit(), reset() or click() (0x80b; body[4] the action, the payload the DOM node, not
// owned). Submit and reset raise their event on the form first and act at once when no handler was
// there (otherwise the handler's answer, 0x804, decides); a click reaches only a control inside a form.
void scriptFormAction(const ps_Body* body) {
  auto* node = static_cast<dom_Node*>(body->payload.get());
  if (!node || !pageLive(body->arg1)) return;
  const lo_InputHooks* hooks = lo_inputHooks();
  auto* box = static_cast<lo_Box*>(node->layoutBox);
  js_EventRecord record;
  if (body->arg3 == kSubmit || body->arg3 == kReset) {
    const bool submit = body->arg3 == kSubmit;
    lo_eventInit(&record, submit ? JS_EV_SUBMIT : JS_EV_RESET, node, 0, 0);
    record.related = p32<void>(node);
    if (node->scriptObject && lo_eventSend(node->scriptObject, &record, body->arg1) == 1) return;
    if (!box) return;
    if (submit && hooks->submitForm) hooks->submitForm(body, box);
    if (!submit && hooks->resetForm) hooks->resetForm(box);
    return;
  }
  if (body->arg3 != kClick) return;
  dom_Node* form = enclosingForm(node);
  const int kind = controlKindOf(node);
  if (!form || kind == 0) return;
  lo_eventInit(&record, JS_EV_CLICK, node, 0, 0);
  if (lo_eventBubble(node, &record, body->arg1) == 1) return;
  lo_Box* control = controlBox(node);
  if (hooks->activateControl && control)
    hooks->activateControl(body, static_cast<lo_Box*>(form->layoutBox), control, kind);
}

// A script's scrollTo or scrollBy (0x80c; payload {DOM node, mode, x, y}): the node's document scrolls
// by (x, y), or to (x, y) in mode 0. The caller frees the payload.
void scriptScroll(const ps_Body* body) {
  if (!body->payload || body->length < 16 || !pageLive(body->arg1)) return;
  int32_t words[4];
  memcpy(words, body->payload.get(), sizeof words);
  dom_Node* node = p32<dom_Node>::fromRaw(uint32_t(words[0])).get();
  if (!node) return;
  lo_Box* d = node->nodeType == DOM_DOCUMENT_NODE ? lo_pageBox(int(dom_getDocSessionID(node)))
                                                  : static_cast<lo_Box*>(node->layoutBox);
  if (!d || d->kind != LO_BOX_DOCUMENT || !lo_isLive(d)) return;
  int sx, sy, vw, vh;
  lo_getView(d, &sx, &sy, &vw, &vh);
  if (words[1] != 0)
    lo_scrollDocument(d, sx + words[2], sy + words[3]);
  else
    lo_scrollDocument(d, words[2], words[3]);
}

// One handler of the click `serial` on its way up answered: true when it was the last one awaited and
// none of them returned false. The answers come in the order the handlers were sent, so the clicks
// sent before it get no more answers (a handler of each navigated) and are forgotten.
bool clickAnswered(int serial, bool notFalse) {
  lo_PendingClick* q = lo_state.pendingClicks;
  int& n = lo_state.pendingClickCount;
  int at = 0;
  while (at < n && q[at].serial != serial) at++;
  if (at == n) return false;  // pushed out by later clicks
  if (at > 0) {
    std::copy(q + at, q + n, q);
    n -= at;
  }
  if (!notFalse) q[0].cancelled = 1;
  if (--q[0].awaited > 0) return false;
  const bool act = !q[0].cancelled;
  std::copy(q + 1, q + n, q);
  n--;
  return act;
}

// A handler finished (0x804): a click on its way up gets the default action of the clicked element once
// every handler it reached has answered and none returned false; any other click whose handler did not
// return false gets its default action on the target's box, a submit or reset the action of the
// control that raised it. The payload is the 40-byte event payload this task sent (the binding, then
// the record), handed back with a length word of 0.
void handlerFinished(ps_Body* body) {
  constexpr int kNotFalse = 2;
  js_EventRecord record{};
  if (body->payload) memcpy(&record, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof record);
  const bool bubbling = record.type == JS_EV_CLICK && record.click != 0;
  const bool act = bubbling ? clickAnswered(record.click, body->arg3 & kNotFalse) : (body->arg3 & kNotFalse) != 0;
  if (body->payload && act && pageLive(body->arg1)) {
    auto* node = static_cast<dom_Node*>((bubbling ? record.related : record.target).get());
    auto* box = node ? static_cast<lo_Box*>(node->layoutBox) : nullptr;
    if (record.type == JS_EV_CLICK && box) {
      body->arg3 = 0;
      lo_activateBox(body, box, node, record.x, record.y);
    } else if ((record.type == JS_EV_SUBMIT || record.type == JS_EV_RESET) && box) {
      auto* related = static_cast<dom_Node*>(record.related.get());
      const lo_InputHooks* hooks = lo_inputHooks();
      lo_Box* control = related ? static_cast<lo_Box*>(related->layoutBox) : nullptr;
      if (related == node) {
        // A script's submit() or reset(): the form itself acts.
        if (record.type == JS_EV_SUBMIT && hooks->submitForm) hooks->submitForm(body, box);
        if (record.type == JS_EV_RESET && hooks->resetForm) hooks->resetForm(box);
      } else if (control && hooks->activateControl) {
        hooks->activateControl(body, box, control, controlKindOf(related));
      }
    }
  }
  lo_freePayload(body);
}

// 0x807: body[4] 0 searches the page of body[1] for the payload's text (as 0x308 does) and tells the
// script task whether nothing was found; otherwise the loader is asked for a kind-5 dialog.
void searchOrAsk(ps_Body* body) {
  if (body->arg3 == 0) {
    lo_Box* d = lo_pageBox(body->arg1);
    const bool found = d && lo_isLive(d) && lo_findText(d, body) == 1;
    lo_freePayload(body);
    lo_queueMessage(LO_TO_SCRIPT, body->arg1, LO_JS_FIND_ANSWER, found ? 0 : 1);
    return;
  }
  lo_freePayload(body);
  auto* ask = static_cast<int32_t*>(E_calloc(nullptr, 4));
  if (ask) {
    *ask = 5;
    if (lo_queueMessage(MQ_PS, body->arg1, PS_EV_SCRIPT_DIALOG, 0, 0, 4, ask)) lo_state.flags |= LO_F_ASK;
  }
}

}  // namespace

void lo_scriptMessage(ps_Body* body) {
  if (body->source == MQ_PS) {
    if (body->code == LO_PS_SCRIPT_TEXT)
      runScriptText(body);
    else
      dialogAnswer(body);
    return;
  }
  switch (body->code) {
    case LO_JS_READY: lo_queueMessage(MQ_PS, body->arg1, PS_EV_LAYOUT_READY, body->arg3); return;
    case LO_JS_EVAL_DONE:
      if (body->arg4 != 0) {
        if (body->payload && body->length >= 12) {
          int32_t text;
          memcpy(&text, static_cast<uint8_t*>(body->payload.get()) + 8, 4);
          if (text) E_free(nullptr, p32<void>::fromRaw(uint32_t(text)).get());
        }
        lo_freePayload(body);
      } else {
        lo_queueMessage(MQ_PS, body->arg1, PS_EV_SCRIPT_DONE, 0, 0, body->length, body->payload.get());
      }
      return;
    case LO_JS_ENDED: lo_shutdown(body);
    case LO_JS_NAVIGATE: scriptNavigation(body); break;
    case LO_JS_WINDOW_STOP:
      if (pageLive(body->arg1)) {
        lo_queueMessage(MQ_PS, body->arg1, PS_EV_PAGE_STOP, body->arg3, 0, body->length, body->payload.get());
        return;
      }
      break;
    case LO_JS_FIND_OR_ASK: searchOrAsk(body); return;
    case LO_JS_EVENT_DONE: handlerFinished(body); return;
    case LO_JS_FOCUS: scriptFocus(body); return;
    case LO_JS_SELECT: scriptSelect(body); return;  // the payload is a DOM node, not owned
    case LO_JS_FORM_ACTION: scriptFormAction(body); return;
    case LO_JS_SCROLL: scriptScroll(body); break;
    case LO_JS_WRITE: documentWrite(body); return;
    case LO_JS_DIALOG: dialogRequest(body); return;
    case LO_JS_RESET_DONE: documentReset(body); return;
    case LO_JS_IMAGE_SOURCE: lo_pictureSourceChange(body); return;
    default: break;
  }
  lo_freePayload(body);
}

// ---- DOM events

void lo_eventInit(js_EventRecord* record, int type, void* target, int x, int y) {
  memset(record, 0, sizeof *record);
  record->type = int16_t(type);
  record->target = p32<void>(target);
  record->x = record->pageX = record->screenX = int16_t(x);
  record->y = record->pageY = record->screenY = int16_t(y);
  // The page position: in the target's document, from its frame's origin and with its scroll.
  auto* node = static_cast<dom_Node*>(target);
  auto* box = node ? static_cast<lo_Box*>(node->layoutBox) : nullptr;
  if (lo_Box* d = box ? lo_documentOf(box) : nullptr; d && d->data) {
    int ox = 0, oy = 0, sx = 0, sy = 0, vw = 0, vh = 0;
    lo_frameOrigin(box, &ox, &oy);
    lo_getView(d, &sx, &sy, &vw, &vh);
    record->pageX = lo_clamp16(x - ox + sx);
    record->pageY = lo_clamp16(y - oy + sy);
  }
  record->which = 1;
  if (lo_state.setup) {
    record->width = int16_t(lo_state.setup->viewWidth);
    record->height = int16_t(lo_state.setup->viewHeight);
  }
}

namespace {

// Hands the event to the script task for the binding: 1 sent, 0 no handler, -1 no memory.
int dispatchTo(const lo_ScriptEntries* js, void* binding, const js_EventRecord* record, int session) {
  auto* payload = static_cast<uint8_t*>(E_malloc(nullptr, 40));
  if (!payload) return -1;
  const int32_t word = int32_t(p32<void>(binding).raw());
  memcpy(payload, &word, 4);
  memcpy(payload + 4, record, sizeof *record);
  ps_Body body{MQ_LO, session, 0, LO_JS_EVENT, 0, 0, 40, p32<void>(payload)};
  if (js->dispatchEvent(&body) == 1) return 1;
  E_free(nullptr, payload);
  return 0;
}

// The binding of the client-side map area under a button event on an image, NULL when none. The
// pointer's moves over the areas reach them through the hover tracking, so over, move and out are not
// sent here a second time; load and error have no point.
void* mapAreaBinding(const js_EventRecord* record) {
  if (record->type != JS_EV_CLICK && record->type != JS_EV_MOUSEDOWN && record->type != JS_EV_MOUSEUP) return nullptr;
  auto* target = static_cast<dom_Node*>(record->target.get());
  auto* box = target ? static_cast<lo_Box*>(target->layoutBox) : nullptr;
  lo_MapArea* area = box ? lo_hitImageMap(box, record->x, record->y) : nullptr;
  return area && area->element ? area->element->scriptObject : nullptr;
}

// lo_eventSend, adding to *handlers the handlers the event went to (the area's and the binding's).
int sendEvent(void* binding, const js_EventRecord* record, int session, int* handlers) {
  const lo_ScriptEntries* js = lo_scriptEntries();
  if (!binding || !js->dispatchEvent || lo_state.jsThread <= 0) return -1;
  // A button event on an image with a client-side map reaches the area under the point first.
  int area = 0;
  if (void* areaBinding = mapAreaBinding(record)) area = dispatchTo(js, areaBinding, record, session) == 1 ? 1 : 0;
  const int sent = dispatchTo(js, binding, record, session);
  *handlers += area + (sent == 1 ? 1 : 0);
  if (sent == 1) return 1;
  return sent < 0 && !area ? -1 : area;
}

// A click about to go up from the clicked element: its serial and the element go into the record.
void startClick(js_EventRecord* record, dom_Node* clicked) {
  lo_state.clickSerial = lo_state.clickSerial % 0x7fff + 1;
  record->click = int16_t(lo_state.clickSerial);
  record->related = p32<void>(clicked);
}

// The click went to `handlers` handlers: its default action waits for their answers. With too many
// clicks waiting the oldest is forgotten.
void awaitClick(int serial, int handlers) {
  lo_PendingClick* q = lo_state.pendingClicks;
  int& n = lo_state.pendingClickCount;
  if (n == LO_PENDING_CLICKS) {
    std::copy(q + 1, q + n, q);
    n--;
  }
  q[n++] = lo_PendingClick{serial, handlers, 0};
}

}  // namespace

int lo_eventSend(void* binding, const js_EventRecord* record, int session) {
  int handlers = 0;
  return sendEvent(binding, record, session, &handlers);
}

int lo_eventBubble(dom_Node* node, js_EventRecord* record, int session) {
  const bool click = record->type == JS_EV_CLICK;
  if (click) startClick(record, node);
  int taken = 0, handlers = 0;
  for (dom_Node* n = node; n; n = dom_getParentNode(n)) {
    if (!n->scriptObject) continue;
    record->target = p32<void>(n);
    if (sendEvent(n->scriptObject, record, session, &handlers) == 1) taken = 1;
  }
  if (click && handlers > 0) awaitClick(record->click, handlers);
  return taken;
}

void lo_documentEvent(HST_Node* page, int type) {
  auto* document = static_cast<dom_Node*>(HST_getDocument(page));
  void* binding = document ? dom_getScriptObject(document) : nullptr;
  if (!binding) return;
  js_EventRecord record;
  lo_eventInit(&record, type, document, 0, 0);
  lo_eventSend(binding, &record, HST_getSessionID(page));
}
