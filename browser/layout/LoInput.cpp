// Input commands and link activation (LoInput.h).
#include "browser/layout/LoInput.h"
#include "browser/layout/LoImage.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"

namespace {

bool live(lo_Box* document) {
  return document && document->kind == LO_BOX_DOCUMENT && lo_isLive(document) &&
         lo_docData(document)->state != LO_DOC_STOPPED;
}

bool startsWith(const char* text, const char* prefix) { return strncasecmp(text, prefix, strlen(prefix)) == 0; }

bool isElement(dom_Node* node) { return node && node->nodeType == DOM_ELEMENT_NODE; }

// An owned copy of a history text; NULL when absent or empty.
char* historyText(const char* text, int length) { return text && length > 0 ? lo_copyText(text, length) : nullptr; }

lo_Box* documentOfPage(HST_Node* page) { return page ? lo_pageBox(HST_getSessionID(page)) : nullptr; }

// The page's base: its BASE element's, else the page's own address (owned).
char* baseOf(HST_Node* page) {
  lo_Box* d = documentOfPage(page);
  if (d && lo_docData(d)->baseURL) return lo_copyText(lo_docData(d)->baseURL, int(strlen(lo_docData(d)->baseURL)));
  if (char* base = historyText(HST_getBaseURI(page), HST_getBaseURILength(page))) return base;
  return historyText(HST_getCurURI(page), HST_getCurURILength(page));
}

void freeText(char* text) {
  if (text) E_free(nullptr, text);
}

// UTF-8 to a NUL-terminated UTF-16 copy.
uint16_t* toUtf16(const char* text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const int count = int(strlen(text));
  const int n = chr_utf8ToUcs2(nullptr, bytes, count);
  auto* out = static_cast<uint16_t*>(E_malloc(nullptr, 2 * size_t(n) + 2));
  if (!out) return nullptr;
  chr_utf8ToUcs2(out, bytes, count);
  out[n] = 0;
  return out;
}

// Message 0x402 with the page document's script object and the code.
int runScriptURL(HST_Node* page, const char* code) {
  if (!*code) return -1;
  uint16_t* units = toUtf16(code);
  auto* request = units ? static_cast<int32_t*>(E_calloc(nullptr, 8)) : nullptr;
  if (!request) {
    freeText(reinterpret_cast<char*>(units));
    return -1;
  }
  auto* document = static_cast<dom_Node*>(HST_getDocument(page));
  request[0] = int32_t(p32<void>(document ? document->scriptObject : nullptr).raw());
  request[1] = int32_t(p32<uint16_t>(units).raw());
  return lo_queueMessage(LO_TO_SCRIPT, HST_getSessionID(page), LO_JS_EVAL, 0, 1, 8, request) ? 0 : -1;
}

// Message 0x16 with the text: {length, pointer, the text with a NUL}.
int hostURL(const ps_Body* message, const char* url) {
  const int n = int(strlen(url));
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size_t(n) + 9));
  if (!block) return -1;
  auto* words = reinterpret_cast<int32_t*>(block);
  words[0] = n;
  words[1] = int32_t(p32<uint8_t>(block + 8).raw());
  memcpy(block + 8, url, size_t(n));
  return lo_queueMessage(MQ_PS, message ? message->arg1 : 0, PS_EV_HOST_LINK, 0, message ? message->arg4 : 0, n + 9,
                         block)
             ? 0
             : -1;
}

bool sameAttr(dom_Node* element, const char* name, const char* value) {
  char* own = lo_getAttrText(element, name);
  bool same = false;
  if (own) same = strcmp(own, value) == 0 || (own[0] == '#' && strcmp(own + 1, value) == 0);
  freeText(own);
  return same;
}

// The target frame's name (owned), NULL for the whole window.
char* targetName(HST_Node* page, const char* target) {
  char* given = target && *target ? lo_copyText(target, int(strlen(target)))
                                  : historyText(HST_getBaseTarget(page), HST_getBaseTargetLength(page));
  HST_Node* frame = page;
  if (given && strcasecmp(given, "_parent") == 0) {
    frame = HST_getParentNode(page);
    freeText(given);
    return frame ? historyText(HST_getFrameName(frame), HST_getFrameNameLength(frame)) : nullptr;
  }
  if (given && (strcasecmp(given, "_top") == 0 || strcasecmp(given, "_blank") == 0)) {
    freeText(given);
    return nullptr;
  }
  if (!given || strcasecmp(given, "_self") == 0) {
    freeText(given);
    return historyText(HST_getFrameName(frame), HST_getFrameNameLength(frame));
  }
  return given;
}

// Records an in-page jump of a frame in the jump list of the head page: the current entry keeps where
// the frame's view was, and a new entry after it (newer ones dropped) where the jump goes, when memory
// allows.
void recordJump(lo_Box* document, const char* fragment, int x, int y) {
  HST_Node* head = HST_getHeadHistoryNode();
  if (!head) return;
  const int session = lo_docData(document)->session;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  if (HST_Jump* current = HST_getJump(head, 0)) {
    current->sessionID = session;
    current->x = sx;
    current->y = sy;
  }
  const size_t n = strlen(fragment);
  char* text = static_cast<char*>(E_malloc(nullptr, n + 2));
  if (!text) return;
  text[0] = '#';
  memcpy(text + 1, fragment, n + 1);
  if (HST_pushJump(head) == 0) HST_setJump(head, session, x, y, text);
  freeText(text);
}

// A jump inside the page: the target's box goes to the view's top-left corner and the focus to the
// entry nearest below it. Answers false when the page has no such element.
bool jumpInPage(HST_Node* page, const char* fragment) {
  lo_Box* d = documentOfPage(page);
  auto* document = static_cast<dom_Node*>(HST_getDocument(page));
  dom_Node* target = lo_findAnchorTarget(document, fragment);
  if (!target) return false;
  if (lo_elementIdOf(target) == LO_EL_OPTION)
    while (target && lo_elementIdOf(target) != LO_EL_SELECT) target = dom_getParentNode(target);
  dom_Node* n = target;
  while (n && !n->layoutBox) n = dom_getParentNode(n);
  if (!d || !n) return true;
  auto* box = static_cast<lo_Box*>(n->layoutBox);
  recordJump(d, fragment, box->x, box->y);
  lo_scrollDocument(d, box->x, box->y);
  lo_FocusEntry* near = lo_focusNear(d, lo_focusFirst(d), lo_focusCurrent(d), box);
  if (near) lo_setFocus(d, near, LO_FOCUS_GIVE);
  return true;
}

bool sameDocument(const char* resolved, const char* base) {
  url_Info* a = url_parse(resolved);
  url_Info* b = url_parse(base);
  const bool same = a && b && url_equals(a, b) == 1;
  url_free(a);
  url_free(b);
  return same;
}

// The query of the URL replaced by the extra one (owned).
char* withQuery(const char* url, const char* query) {
  url_Info* info = url_parse(url);
  if (!info) return nullptr;
  char* out = url_setQuery(info, query) == URL_OK ? url_toString(info) : nullptr;
  url_free(info);
  return out;
}

int deviceOf(const char* url) {
  url_Info* info = url_parse(url);
  const int device = info ? url_getDevice(info) : URL_NO_DEVICE;
  url_free(info);
  return device;
}
constexpr int kMemoryStick = 1;

// The DOM document of a document box's page.
dom_Node* documentNode(lo_Box* document) {
  HST_Node* page = document ? lo_docData(document)->frameContext : nullptr;
  return page ? static_cast<dom_Node*>(HST_getDocument(page)) : nullptr;
}

// What gets the pointer events of a box: its element with a script object, else its document.
dom_Node* eventTarget(lo_Box* box) {
  if (dom_Node* element = lo_elementOfBox(box)) return element;
  return documentNode(lo_documentOf(box));
}

int sessionOfNode(dom_Node* node) {
  dom_Node* document = node->nodeType == DOM_DOCUMENT_NODE ? node : node->ownerDocument;
  return document ? int(dom_getDocSessionID(document)) : 0;
}

enum class Reach { kElement, kAncestors };

// Sends a pointer event to the node and, for kAncestors, to each ancestor in turn; true when one of
// them had a handler (its default action then waits for the script task). Scripts get no pointer
// events outside the normal display mode.
// An event at (x, y); `pointer` when that is where the pointer is.
bool raise(dom_Node* node, int type, int x, int y, Reach reach, bool pointer = true) {
  if (lo_state.displayMode != LO_DISPLAY_NORMAL || !node) return false;
  const int session = sessionOfNode(node);
  js_EventRecord record;
  lo_eventInit(&record, type, node, x, y);
  record.fromPointer = pointer ? 1 : 0;
  if (reach == Reach::kAncestors) return lo_eventBubble(node, &record, session) == 1;
  return node->scriptObject && lo_eventSend(node->scriptObject, &record, session) == 1;
}

// The click of an activation or access key: to the element (or its document) only.
bool clickTaken(dom_Node* element) {
  if (!element) return false;
  dom_Node* target = element->scriptObject ? element : element->ownerDocument;
  return target && raise(target, JS_EV_CLICK, 0, 0, Reach::kElement, false);
}

// The pointer reaches an element: mouseout to the one it leaves (while the frame holding the focus is
// still there) and mouseover to the new one.
// The mouseout goes at the last area position when the pointer left the old element from an area.
void enter(dom_Node* element, int x, int y) {
  dom_Node* old = lo_task->hoverElement;
  if (old == element) return;
  if (old && lo_focusedDocument()) {
    const bool fromArea = lo_task->hoverArea != nullptr;
    raise(old, JS_EV_MOUSEOUT, fromArea ? lo_task->hoverAreaX : x, fromArea ? lo_task->hoverAreaY : y,
          Reach::kAncestors);
  }
  lo_task->hoverArea = nullptr;
  raise(element, JS_EV_MOUSEOVER, x, y, Reach::kAncestors);
  lo_task->hoverElement = element;
}

// An IMG's box is an image whether or not its picture record was made yet.
bool isPicture(const lo_Box* box) { return box->kind == LO_BOX_IMAGE || box->elementId == LO_EL_IMG; }

bool contains(const lo_Box* b, int x, int y) {
  return x >= b->x && x < b->x + b->width && y >= b->y && y < b->y + b->height;
}

// The pointer moves on over the element it hovers: the areas of an image map it enters, stays in and
// leaves get mouseover, mousemove and mouseout (a left area at the last position over it).
void trackArea(lo_Box* hit, int x, int y) {
  lo_MapArea* area = lo_hitImageMap(hit, x, y);
  lo_MapArea* old = lo_task->hoverArea;
  if (area == old) {
    if (area) raise(area->element, JS_EV_MOUSEMOVE, x, y, Reach::kElement);
  } else {
    if (old) raise(old->element, JS_EV_MOUSEOUT, lo_task->hoverAreaX, lo_task->hoverAreaY, Reach::kElement);
    if (area) raise(area->element, JS_EV_MOUSEOVER, x, y, Reach::kElement);
  }
  lo_task->hoverArea = area;
  if (area) {
    lo_task->hoverAreaX = x;
    lo_task->hoverAreaY = y;
  }
}

// A box other than a button takes a point inside it once nothing it holds does, unless it only
// holds others.
bool takes(const lo_Box* box, int x, int y) {
  const bool generic =
      (box->kind == LO_BOX_PLAIN && !isPicture(box)) || box->kind == LO_BOX_FRAMESET || box->kind == LO_BOX_ROW;
  return contains(box, x, y) && !generic;
}

// A frame's document takes a point inside its frame unless it was stopped.
bool takesPoint(lo_Box* document, int x, int y) {
  const lo_DocumentData* d = lo_docData(document);
  return d->state != LO_DOC_STOPPED && x >= d->frameX && y >= d->frameY && x < d->frameX + d->frameWidth &&
         y < d->frameY + d->frameHeight;
}

// What a search under a box found: the box hit, or a frame's document the point falls in, whose own
// hit test then answers (it always finds something).
struct Found {
  lo_Box* hit;
  lo_Box* document;
};

// The box under (x, y) among the box and what it holds, children in their order before their parent;
// a button takes the point whole and an inline block the pointer is outside holds nothing under it.
// The walk follows the boxes' links instead of recursing, so that a page's deep nesting cannot run the
// task's stack out.
Found search(lo_Box* root, int x, int y) {
  lo_Box* box = root;
  for (;;) {
    const bool inside = contains(box, x, y);
    if (box != root && box->kind == LO_BOX_DOCUMENT) {
      if (takesPoint(box, x, y)) return {nullptr, box};
    } else if (box->kind == LO_BOX_BUTTON) {
      if (inside) return {box, nullptr};
    } else if (inside || box->flow != LO_FLOW_INLINE_BLOCK) {
      if (box->child) {
        box = box->child;
        continue;
      }
      if (takes(box, x, y)) return {box, nullptr};
    }
    // Nothing under the box: on to its next sibling, the parents it ends having their own turn.
    for (;;) {
      if (box == root) return {nullptr, nullptr};
      if (box->next) {
        box = box->next;
        break;
      }
      box = box->parent;
      if (takes(box, x, y)) return {box, nullptr};
    }
  }
}

int sessionOf(lo_Box* document) { return document ? lo_docData(document)->session : 0; }

using Command = lo_FocusEntry* (*)(lo_Box*, lo_FocusEntry*, lo_FocusEntry*);

Command moveFor(int code) {
  switch (code) {
    case LO_IN_PAGE_UP: return lo_pageUp;
    case LO_IN_PAGE_DOWN: return lo_pageDown;
    case LO_IN_HOME: return lo_scrollHome;
    case LO_IN_END: return lo_scrollEnd;
    case LO_IN_LINE_UP: return lo_scrollLineUp;
    case LO_IN_LINE_DOWN: return lo_scrollLineDown;
    case LO_IN_COLUMN_LEFT: return lo_scrollColumnLeft;
    case LO_IN_COLUMN_RIGHT: return lo_scrollColumnRight;
    case LO_IN_PREVIOUS: return lo_focusPrevious;
    case LO_IN_NEXT: return lo_focusNext;
    case LO_IN_UP: return lo_moveUp;
    case LO_IN_DOWN: return lo_moveDown;
    case LO_IN_LEFT: return lo_moveLeft;
    case LO_IN_RIGHT: return lo_moveRight;
    default: return nullptr;
  }
}

lo_Box* lo_topDocument() {
  HST_Node* head = HST_getHeadHistoryNode();
  return head ? lo_pageBox(HST_getSessionID(head)) : nullptr;
}

// What the form and frameset code adds; nothing until it installs its entries.
lo_InputHooks inputHooks{};

void cancelBorderDrag() {
  if (lo_Box* border = lo_task->borderDrag) {
    lo_task->borderDrag = nullptr;
    if (inputHooks.borderCancel) inputHooks.borderCancel(border);
  }
}

void startBorderDrag(lo_Box* border, int x, int y) {
  if (!inputHooks.borderStart || inputHooks.borderStart(border) != 0) return;
  lo_task->borderDrag = border;
  lo_task->borderStartX = lo_task->borderLastX = x;
  lo_task->borderStartY = lo_task->borderLastY = y;
}

// Set text: the focused text field's selection is replaced, a single-line field taking only the first
// line. The payload is the host's record: the code, then at +8 a native pointer to the text, which
// follows the record inside the payload (a pointer anywhere else, or a text without its end inside the
// payload, is ignored).
void lo_cmdSetText(const ps_Body* message) {
  const auto* bytes = static_cast<const char*>(message->payload.get());
  if (!bytes || message->length < 16) return;
  const char* text;
  memcpy(&text, bytes + 8, sizeof text);
  const char* end = bytes + message->length;
  if (text < bytes + 16 || text >= end || !memchr(text, 0, size_t(end - text))) return;
  lo_Box* d = lo_focusedDocument();
  lo_FocusEntry* e = live(d) ? lo_focusCurrent(d) : nullptr;
  if (!e || !e->box || e->box->kind != LO_BOX_TEXTFIELD || !inputHooks.setText) return;
  const size_t n = e->box->elementId == LO_EL_TEXTAREA ? strlen(text) : strcspn(text, "\n");
  char* line = lo_copyText(text, int(n));
  if (!line) return;
  inputHooks.setText(e->box, line);
  E_free(nullptr, line);
}

// The box under the pointer in the top page; NULL for none. A hit in a frame's scroll-bar area (beyond
// its view) sets outsidePress and answers NULL too.
lo_Box* pointerHit(const lo_InputCommand& c, bool* outside) {
  *outside = false;
  lo_Box* top = lo_topDocument();
  lo_Box* hit = live(top) ? lo_hitTest(top, c.value, c.y) : nullptr;
  if (!hit) return nullptr;
  if (hit->kind == LO_BOX_DOCUMENT) {
    const lo_DocumentData* d = lo_docData(hit);
    int sx, sy, vw, vh;
    lo_getView(hit, &sx, &sy, &vw, &vh);
    *outside = c.value - d->frameX >= vw || c.y - d->frameY >= vh;
  }
  lo_task->outsidePress = *outside ? 1 : 0;
  return *outside ? nullptr : hit;
}

bool inFocusedDocument(lo_Box* box) {
  lo_Box* d = lo_documentOf(box);
  return d && d == lo_focusedDocument();
}

void lo_cmdMove(const lo_InputCommand& c) {
  lo_task->pressedBox = nullptr;
  cancelBorderDrag();
  bool outside;
  lo_Box* hit = pointerHit(c, &outside);
  if (!hit || lo_state.displayMode != LO_DISPLAY_NORMAL) return;
  if (hit->kind == LO_BOX_FRAMEBORDER) {
    lo_task->pressedBox = hit;
    return;
  }
  if (hit->disabled) return;
  dom_Node* element = eventTarget(hit);
  if (element == lo_task->hoverElement) {
    trackArea(hit, c.value, c.y);
    raise(element, JS_EV_MOUSEMOVE, c.value, c.y, Reach::kAncestors);
  } else {
    enter(element, c.value, c.y);
  }
}

void lo_cmdPress(const lo_InputCommand& c) {
  lo_task->pressedBox = nullptr;
  cancelBorderDrag();
  if (c.button != LO_BUTTON_MAIN) return;
  bool outside;
  lo_Box* hit = pointerHit(c, &outside);
  if (!hit) return;
  if (lo_state.displayMode == LO_DISPLAY_NORMAL && hit->kind != LO_BOX_FRAMEBORDER) {
    if (hit->disabled) return;
    dom_Node* element = eventTarget(hit);
    enter(element, c.value, c.y);
    raise(element, JS_EV_MOUSEDOWN, c.value, c.y, Reach::kAncestors);
    if (lo_Box* d = lo_documentOf(hit)) {
      lo_focusBox(d, hit, LO_FOCUS_GIVE);
      lo_task->focusSession = sessionOf(d);
    }
  }
  lo_task->pressedBox = hit;
}

void lo_cmdClick(const ps_Body* message, const lo_InputCommand& c) {
  if (lo_task->outsidePress) {
    lo_task->outsidePress = 0;
    return;
  }
  if (c.button == LO_BUTTON_REPORT) {
    lo_reportPointerInfo(0, c.value, c.y);
    return;
  }
  lo_Box* pressed = lo_task->pressedBox;
  if (!pressed || lo_task->focusSession == 0) return;
  lo_task->pressedBox = nullptr;
  if (pressed->kind == LO_BOX_FRAMEBORDER) return;
  if (lo_state.displayMode == LO_DISPLAY_NORMAL) {
    dom_Node* hovered = lo_task->hoverElement;
    if (!hovered) return;
    raise(hovered, JS_EV_MOUSEUP, c.value, c.y, Reach::kAncestors);
    const bool taken = raise(hovered, JS_EV_CLICK, c.value, c.y, Reach::kAncestors);
    lo_task->hoverElement = nullptr;
    if (taken) return;
  }
  if (lo_state.displayMode != LO_DISPLAY_NORMAL) return;
  if (!live(lo_documentOf(pressed))) return;
  lo_activateBox(message, pressed, lo_elementOfBox(pressed), c.value, c.y);
}

void lo_cmdRelease(const ps_Body* message, const lo_InputCommand& c) {
  if (lo_task->outsidePress) {
    lo_task->outsidePress = 0;
    return;
  }
  if (lo_Box* border = lo_task->borderDrag) {
    lo_task->borderDrag = nullptr;
    if (inputHooks.borderFinish)
      inputHooks.borderFinish(border, c.value - lo_task->borderStartX, c.y - lo_task->borderStartY);
    return;
  }
  lo_Box* pressed = lo_task->pressedBox;
  if (!pressed) return;
  lo_Box* top = lo_topDocument();
  lo_Box* hit = live(top) ? lo_hitTest(top, c.value, c.y) : nullptr;
  if (lo_state.displayMode == LO_DISPLAY_NORMAL) {
    if (!hit) {
      lo_task->hoverElement = nullptr;
      return;
    }
    if (inFocusedDocument(hit) && !hit->disabled && hit->kind != LO_BOX_FRAMEBORDER) {
      if (hit->kind == LO_BOX_SELECT) {
        // A SELECT opens on the release.
        raise(lo_task->hoverElement, JS_EV_MOUSEUP, c.value, c.y, Reach::kAncestors);
        lo_activateBox(message, hit, lo_elementOfBox(hit), c.value, c.y);
      } else {
        raise(eventTarget(hit), JS_EV_MOUSEUP, c.value, c.y, Reach::kAncestors);
      }
    }
  }
  // A pressed input button stays pressed; released over itself it is clicked.
  if (pressed->kind == LO_BOX_INPUTBUTTON) {
    if (hit == pressed) lo_cmdClick(message, c);
    return;
  }
  // The host follows a release with the click: a release over the pressed box keeps it for that click,
  // one elsewhere (a drag that left it) forgets it.
  if (hit != pressed) lo_task->pressedBox = nullptr;
}

// A drag (the start with `starting`): a frame border's outline follows the pointer; otherwise in the
// normal mode the elements under the pointer get their events, and in the fitted mode the page
// scrolls with the pointer.
void dragStep(const lo_InputCommand& c, bool starting) {
  if (lo_task->outsidePress) return;
  if (lo_Box* border = lo_task->borderDrag) {
    if (inputHooks.borderMove)
      inputHooks.borderMove(border, c.value - lo_task->borderLastX, c.y - lo_task->borderLastY);
    lo_task->borderLastX = c.value;
    lo_task->borderLastY = c.y;
    return;
  }
  lo_Box* pressed = lo_task->pressedBox;
  if (!pressed) return;
  if (starting && pressed->kind == LO_BOX_FRAMEBORDER) {
    startBorderDrag(pressed, c.value, c.y);
    return;
  }
  lo_Box* top = lo_topDocument();
  lo_Box* hit = live(top) ? lo_hitTest(top, c.value, c.y) : nullptr;
  if (lo_state.displayMode == LO_DISPLAY_NORMAL) {
    if (!hit || !inFocusedDocument(hit) || hit->disabled) return;
    dom_Node* element = eventTarget(hit);
    enter(element, c.value, c.y);
    raise(element, JS_EV_MOUSEMOVE, c.value, c.y, Reach::kElement);
    return;
  }
  if (starting) {
    lo_Box* d = hit && inFocusedDocument(hit) ? lo_documentOf(hit) : lo_documentOf(pressed);
    lo_task->dragDocument = documentNode(d);
  } else if (dom_Node* document = lo_task->dragDocument) {
    lo_Box* d = lo_pageBox(int(dom_getDocSessionID(document)));
    if (live(d)) {
      int sx, sy, vw, vh;
      lo_getView(d, &sx, &sy, &vw, &vh);
      lo_scrollDocument(d, sx + lo_task->dragX - c.value, sy + lo_task->dragY - c.y);
    }
  }
  lo_task->dragX = c.value;
  lo_task->dragY = c.y;
}

void lo_cmdDragStart(const lo_InputCommand& c) { dragStep(c, true); }
void lo_cmdDrag(const lo_InputCommand& c) { dragStep(c, false); }

void lo_cmdAccessKey(const ps_Body* message, int key) {
  lo_Box* d = lo_focusedDocument();
  if (!live(d)) return;
  lo_Box* box = lo_findAccessKey(d, key);
  if (!box) return;
  lo_focusBox(d, box, LO_FOCUS_GIVE);
  lo_scrollFocusIntoView(d);
  dom_Node* element = lo_elementOfBox(box);
  if (clickTaken(element)) return;
  lo_activateBox(message, box, element, 0, 0);
}

void lo_cmdActivate(const ps_Body* message) {
  lo_Box* d = lo_focusedDocument();
  if (!live(d)) return;
  lo_FocusEntry* e = lo_focusCurrent(d);
  if (!e || !e->box || e->box->disabled || lo_entryVisible(d, e) != 0) return;
  dom_Node* element = lo_elementOfBox(e->box);
  if (clickTaken(element)) return;
  lo_activateEntry(message, e, element);
}

// Elements that answer an access key; INPUT only of these types.
bool answersAccessKey(dom_Node* node) {
  switch (lo_elementIdOf(node)) {
    case LO_EL_A:
    case LO_EL_AREA:
    case LO_EL_BUTTON:
    case LO_EL_TEXTAREA: return true;
    case LO_EL_INPUT: break;
    default: return false;
  }
  char* type = lo_getAttrText(node, "TYPE");
  bool found = false;
  if (type)
    for (const char* t : {"BUTTON", "CHECKBOX", "IMAGE", "PASSWORD", "RADIO", "RESET", "SUBMIT", "TEXT", "FILE"})
      found = found || strcasecmp(type, t) == 0;
  freeText(type);
  return found;
}

// A SELECT's selection changed on screen: the form code updates its options and raises change.
void lo_cmdSelectChanged(int widgetKey) {
  if (inputHooks.selectChanged) inputHooks.selectChanged(widgetKey);
}

}  // namespace

lo_MapArea* lo_hitImageMap(lo_Box* image, int x, int y) {
  lo_ImageMap* map =
      isPicture(image) && image->node && lo_elementIdOf(image->node) != LO_EL_INPUT ? lo_imageMapOf(image) : nullptr;
  lo_Box* d = map ? lo_documentOf(image) : nullptr;
  if (!d) return nullptr;
  int sx, sy, vw, vh;
  lo_getView(d, &sx, &sy, &vw, &vh);
  return lo_hitMapArea(map, image, x + sx - lo_docData(d)->frameX, y + sy - lo_docData(d)->frameY);
}

// ---- Commands

void lo_setInputHooks(const lo_InputHooks* hooks) { inputHooks = hooks ? *hooks : lo_InputHooks{}; }
const lo_InputHooks* lo_inputHooks() { return &inputHooks; }

void lo_forgetPointer() {
  if (!lo_task) return;
  lo_task->pressedBox = nullptr;
  lo_task->hoverElement = nullptr;
  lo_task->hoverArea = nullptr;
  lo_task->dragDocument = nullptr;
  cancelBorderDrag();
}

lo_Box* lo_focusedDocument() {
  if (lo_task && lo_task->focusSession) {
    lo_Box* d = lo_pageBox(lo_task->focusSession);
    if (d) return d;
  }
  HST_Node* node = HST_getHeadHistoryNode();
  if (!node) return nullptr;
  for (HST_Node* c = HST_getChildNode(node); c && HST_getState(c) >= 0; c = HST_getChildNode(c)) node = c;
  return lo_pageBox(HST_getSessionID(node));
}

void lo_inputCommand(ps_Body* message) {
  lo_InputCommand c{};
  if (message->payload && message->length >= 2) memcpy(&c.code, message->payload.get(), 2);
  if (c.code == LO_IN_SET_TEXT) {
    lo_cmdSetText(message);
    lo_freePayload(message);
    return;
  }
  if (message->payload && message->length >= int(sizeof c))
    memcpy(&c, message->payload.get(), sizeof c);
  else
    c.code = LO_IN_NONE;
  if (Command move = moveFor(c.code)) {
    lo_Box* d = lo_focusedDocument();
    if (live(d)) move(d, lo_focusFirst(d), lo_focusCurrent(d));
    lo_reportViewState(message->arg1);
  } else {
    const bool pointer = c.code >= LO_IN_PRESS && c.code <= LO_IN_DRAG;
    if (pointer && !lo_task) c.code = LO_IN_NONE;
    switch (c.code) {
      case LO_IN_PRESS: lo_cmdPress(c); break;
      case LO_IN_RELEASE: lo_cmdRelease(message, c); break;
      case LO_IN_CLICK: lo_cmdClick(message, c); break;
      case LO_IN_MOVE: lo_cmdMove(c); break;
      case LO_IN_DRAG_START: lo_cmdDragStart(c); break;
      case LO_IN_DRAG: lo_cmdDrag(c); break;
      case LO_IN_ACCESS_KEY: lo_cmdAccessKey(message, c.value); break;
      case LO_IN_ACTIVATE: lo_cmdActivate(message); break;
      case LO_IN_NEXT_FRAME: {
        lo_Box* d = lo_focusedDocument();
        if (live(d)) lo_nextFrame(d);
        lo_reportViewState(message->arg1);
        break;
      }
      case LO_IN_SELECT_CHANGED: lo_cmdSelectChanged(c.widgetKey); break;
      default: break;
    }
  }
  lo_freePayload(message);
}

int lo_reportViewState(int messageArg) {
  lo_Box* d = lo_focusedDocument();
  if (!live(d)) return -1;
  const lo_DocumentData* data = lo_docData(d);
  int sx, sy, vw, vh;
  lo_getView(d, &sx, &sy, &vw, &vh);
  const int32_t view[6] = {sx, sy, data->frameWidth, data->frameHeight, data->contentWidth, data->contentHeight};
  auto* words = static_cast<int32_t*>(E_malloc(nullptr, sizeof view));
  if (!words) return -1;
  memcpy(words, view, sizeof view);
  return lo_queueMessage(MQ_PS, messageArg, PS_EV_LAYOUT_3A, 0, 0, 24, words) ? 0 : -1;
}

namespace {

// A text of the page resolved against its base (owned); NULL for none.
char* resolvedAttr(dom_Node* element, const char* name) {
  char* value = element ? lo_getAttrText(element, name) : nullptr;
  if (!value) return nullptr;
  auto* box = static_cast<lo_Box*>(element->layoutBox);
  lo_Box* d = box ? lo_documentOf(box) : nullptr;
  char* base = d ? baseOf(lo_docData(d)->frameContext) : nullptr;
  char* full = url_resolve(base ? base : "", value);
  freeText(base);
  freeText(value);
  return full;
}

// Flags of the pointer report's first word.
enum PointerFlag : int32_t { kImageUrl = 2, kLinkUrl = 4, kFieldText = 8, kFieldFocused = 0x8000 };

}  // namespace

int lo_reportPointerInfo(int focused, int x, int y) {
  lo_Box* d = lo_focusedDocument();
  lo_FocusEntry* current = live(d) ? lo_focusCurrent(d) : nullptr;
  lo_Box* box = nullptr;
  if (focused) {
    box = current ? current->box : nullptr;
  } else {
    lo_Box* top = lo_topDocument();
    box = live(top) ? lo_hitTest(top, x, y) : nullptr;
  }
  while (box && !box->node) box = box->parent;
  dom_Node* element = box ? box->node : nullptr;
  if (element && !isElement(element)) element = dom_getParentNode(element);
  char* image = nullptr;
  if (element && isPicture(box) && !(lo_state.setup && lo_state.setup->imagesOff))
    image = resolvedAttr(element, lo_elementIdOf(element) == LO_EL_IMG ? "SRC" : "DATA");
  char* link = element ? resolvedAttr(lo_findLinkAncestor(element), "HREF") : nullptr;
  int32_t flags = (image ? kImageUrl : 0) | (link ? kLinkUrl : 0);
  const bool fieldFocused = current && current->box && current->box->kind == LO_BOX_TEXTFIELD;
  if (fieldFocused) flags |= kFieldFocused;
  const size_t imageLength = image ? strlen(image) : 0, linkLength = link ? strlen(link) : 0;
  const size_t size = 9 * 4 + imageLength + 1 + linkLength + 1;
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size));
  int result = -1;
  if (block) {
    uint8_t* imageAt = block + 36;
    uint8_t* linkAt = imageAt + imageLength + 1;
    if (image) memcpy(imageAt, image, imageLength);
    if (link) memcpy(linkAt, link, linkLength);
    const int32_t words[9] = {flags,
                              int32_t(imageLength),
                              image ? int32_t(p32<uint8_t>(imageAt).raw()) : 0,
                              int32_t(linkLength),
                              link ? int32_t(p32<uint8_t>(linkAt).raw()) : 0,
                              0,
                              0,
                              0,
                              0};
    memcpy(block, words, sizeof words);
    const bool busy = lo_task && (lo_task->outsidePress || lo_task->borderDrag ||
                                  (lo_task->pressedBox && lo_task->pressedBox->kind == LO_BOX_FRAMEBORDER));
    const bool shows = (flags & (kImageUrl | kLinkUrl)) != 0 || (fieldFocused && lo_task && lo_task->focusSession != 0);
    result = lo_queueMessage(MQ_PS, 0, PS_EV_VIEW_NOTICE, shows && !busy ? 0 : 1, 0, int(size), block) ? 0 : -1;
  }
  freeText(image);
  freeText(link);
  return result;
}

// ---- Activation

namespace {

// Submit (or reset) raised on the control's form before the control acts, the control as the related
// node: 1 when a handler took it (the script task's answer then decides), else 0. An activation by the
// pointer leaves its point in the event, for an image input to send once the answer lets it act.
int raiseFormEvent(const ps_Body* message, lo_Box* control, int type) {
  lo_Box* document = lo_documentOf(control);
  lo_FormEntry* entry = document && document->data ? lo_findFormEntry(document, control->node) : nullptr;
  dom_Node* form = entry ? entry->form.form : nullptr;
  if (!form || !form->scriptObject) return 0;
  int x = 0, y = 0;
  const bool pointer = lo_pointerPoint(message, &x, &y);
  js_EventRecord record;
  lo_eventInit(&record, type, form, x, y);
  record.fromPointer = pointer ? 1 : 0;
  record.related = p32<void>(control->node);
  return lo_eventSend(form->scriptObject, &record, lo_docData(document)->session) == 1 ? 1 : 0;
}

}  // namespace

int lo_activateBox(const ps_Body* message, lo_Box* box, dom_Node* element, int x, int y) {
  if (!box) return -1;
  if (!element) element = lo_elementOfBox(box);
  if (lo_isControlBox(box) && box->node) {
    const int kind = lo_controlKind(box->node);
    if (lo_state.displayMode == LO_DISPLAY_NORMAL) {
      const bool submits = kind == LO_CTL_SUBMIT || kind == LO_CTL_IMAGE;
      if ((submits || kind == LO_CTL_RESET) && raiseFormEvent(message, box, submits ? JS_EV_SUBMIT : JS_EV_RESET) == 1)
        return 0;
    }
    return lo_activateControl(message, lo_findElement(box, LO_EL_FORM), box, kind);
  }
  if (isPicture(box) && lo_elementIdOf(box->node) != LO_EL_INPUT) {
    lo_Box* d = lo_documentOf(box);
    if (d) {
      int sx, sy, vw, vh;
      lo_getView(d, &sx, &sy, &vw, &vh);
      x += sx - lo_docData(d)->frameX;
      y += sy - lo_docData(d)->frameY;
    }
    if (lo_ImageMap* map = lo_imageMapOf(box)) {
      lo_MapArea* area = lo_hitMapArea(map, box, x, y);
      return area ? lo_followArea(message, box, area) : -1;
    }
    dom_Node* link = lo_findLinkAncestor(box->node);
    if (link && lo_hasAttrName(box->node, "ISMAP") == 0) {
      char query[32];
      snprintf(query, sizeof query, "?%d,%d", x - box->x, y - box->y);
      return lo_followAnchor(message, link, query);
    }
    return link ? lo_followAnchor(message, link, nullptr) : -1;
  }
  dom_Node* link = lo_findLinkAncestor(element ? element : box->node);
  return link ? lo_followAnchor(message, link, nullptr) : -1;
}

bool lo_pointerPoint(const ps_Body* message, int* x, int* y) {
  if (!message || !message->payload) return false;
  if (message->code == LO_PS_INPUT) {
    const auto* c = static_cast<const lo_InputCommand*>(message->payload.get());
    if (c->code == LO_IN_ACTIVATE || c->code == LO_IN_ACCESS_KEY) return false;
    *x = c->value;
    *y = c->y;
    return true;
  }
  if (message->code != LO_JS_EVENT_DONE) return false;
  // The answer hands back the event payload sent: the binding, then the record.
  js_EventRecord record;
  memcpy(&record, static_cast<const uint8_t*>(message->payload.get()) + 4, sizeof record);
  if (record.fromPointer != 1) return false;
  *x = record.x;
  *y = record.y;
  return true;
}

int lo_activateEntry(const ps_Body* message, lo_FocusEntry* entry, dom_Node* element) {
  if (!entry || !entry->box) return -1;
  if (entry->kind == LO_FOCUS_AREA) return lo_followArea(message, entry->box, static_cast<lo_MapArea*>(entry->area));
  return lo_activateBox(message, entry->box, element, 0, 0);
}

int lo_followArea(const ps_Body* message, lo_Box* image, lo_MapArea* area) {
  lo_Box* d = image && area && area->element ? lo_documentOf(image) : nullptr;
  HST_Node* page = d ? lo_docData(d)->frameContext : nullptr;
  char* href = page ? lo_getAttrText(area->element, "HREF") : nullptr;
  if (!href) return -1;
  char* target = lo_getAttrText(area->element, "TARGET");
  const int result = lo_openLink(message, page, href, target, nullptr, 0, 0, 0);
  freeText(target);
  freeText(href);
  return result;
}

int lo_followAnchor(const ps_Body* message, dom_Node* element, const char* extraQuery) {
  char* href = lo_getAttrText(element, "HREF");
  if (!href) return -1;
  auto* box = static_cast<lo_Box*>(element->layoutBox);
  lo_Box* d = box ? lo_documentOf(box) : nullptr;
  HST_Node* page = d ? lo_docData(d)->frameContext : nullptr;
  char* target = lo_getAttrText(element, "TARGET");
  const int uid = lo_hasAttrName(element, "UID") == 0 ? 1 : 0;
  const int result = page ? lo_openLink(message, page, href, target, extraQuery, 0, 0, uid) : -1;
  freeText(target);
  freeText(href);
  return result;
}

int lo_openLink(const ps_Body* message, HST_Node* page, const char* url, const char* target, const char* extraQuery,
                int kind, int mode, int extra) {
  if (!page || !url) return -1;
  if (startsWith(url, "javascript:")) return runScriptURL(page, strchr(url, ':') + 1);
  for (const char* scheme : {"mailto:", "proc:", "fax:", "tel:"})
    if (startsWith(url, scheme)) return hostURL(message, url);
  char* base = baseOf(page);
  char* resolved = url_resolve(base ? base : "", url);
  if (resolved && extraQuery) {
    char* replaced = withQuery(resolved, extraQuery);
    freeText(resolved);
    resolved = replaced;
  }
  int result = -1;
  if (resolved) {
    const char* hash = strchr(resolved, '#');
    if (!extraQuery && hash && hash[1] && base && sameDocument(resolved, base)) {
      jumpInPage(page, hash + 1);
      result = 0;
    } else if (base && deviceOf(base) == kMemoryStick && deviceOf(resolved) != kMemoryStick) {
      result = -1;  // a memory-stick page opens only memory-stick files
    } else {
      char* name = targetName(page, target);
      char* referrer = historyText(HST_getCurURI(page), HST_getCurURILength(page));
      int length = 0;
      if (void* payload = lo_navigationPayload(kind, mode, extra, resolved, referrer, name, &length))
        result = lo_queueMessage(MQ_PS, message ? message->arg1 : 0, PS_EV_LINK, 0, 0, length, payload) ? 0 : -1;
      freeText(name);
      freeText(referrer);
    }
  }
  freeText(resolved);
  freeText(base);
  return result;
}

// ---- Lookups

dom_Node* lo_nextNode(dom_Node* root, dom_Node* node) {
  if (!node) return nullptr;
  if (dom_Node* child = dom_getFirstChild(node)) return child;
  while (node && node != root) {
    if (dom_Node* next = dom_getNextSibling(node)) return next;
    node = dom_getParentNode(node);
  }
  return nullptr;
}

dom_Node* lo_findAnchorTarget(dom_Node* document, const char* fragment) {
  if (!document || !fragment) return nullptr;
  for (dom_Node* n = lo_nextNode(document, document); n; n = lo_nextNode(document, n)) {
    if (!isElement(n)) continue;
    if (lo_elementIdOf(n) == LO_EL_A) {
      char* name = lo_getAttrText(n, "NAME");
      const bool hasName = name != nullptr;
      freeText(name);
      if (sameAttr(n, hasName ? "NAME" : "ID", fragment)) return n;
    } else if (sameAttr(n, "ID", fragment)) {
      return n;
    }
  }
  return nullptr;
}

dom_Node* lo_findLinkAncestor(dom_Node* element) {
  for (dom_Node* n = element; n; n = dom_getParentNode(n))
    if (isElement(n) && lo_elementIdOf(n) == LO_EL_A && lo_hasAttrName(n, "HREF") == 0) return n;
  return nullptr;
}

lo_Box* lo_hitTest(lo_Box* box, int x, int y) {
  if (!box) return nullptr;
  if (box->kind != LO_BOX_DOCUMENT) {
    const Found f = search(box, x, y);
    if (!f.document) return f.hit;
    box = f.document;
  } else if (!takesPoint(box, x, y)) {
    return nullptr;
  }
  // A document under the point answers for it: what lies there in its view, the document itself when
  // nothing does. A frame's document there answers in its place, in the coordinates of this one's page.
  for (;;) {
    const lo_DocumentData* d = lo_docData(box);
    int sx, sy, vw, vh;
    lo_getView(box, &sx, &sy, &vw, &vh);
    if (x - d->frameX >= vw || y - d->frameY >= vh) return box;  // the scroll-bar area
    const int px = x + sx - d->frameX;
    const int py = y + sy - d->frameY;
    Found f{nullptr, nullptr};
    lo_BoxEntry* e = d->outOfFlow.first;
    while (e && !contains(e->box, px, py)) e = e->next;
    if (e) {
      f = search(e->box, px, py);
      if (!f.hit && !f.document) return e->box;
    } else {
      for (lo_Box* c = box->child; c && !f.hit && !f.document; c = c->next) f = search(c, px, py);
    }
    if (f.hit) return f.hit;
    if (!f.document) return box;
    box = f.document;
    x = px;
    y = py;
  }
}

dom_Node* lo_elementOfBox(lo_Box* box) {
  lo_Box* b = box;
  while (b && !b->node) b = b->parent;
  for (dom_Node* n = b ? b->node : nullptr; n; n = dom_getParentNode(n))
    if (isElement(n) && n->scriptObject && n->layoutBox) return n;
  return nullptr;
}

lo_Box* lo_findAccessKey(lo_Box* document, int key) {
  const bool counts = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
  if (!counts || !document) return nullptr;
  HST_Node* page = lo_docData(document)->frameContext;
  auto* root = page ? static_cast<dom_Node*>(HST_getDocument(page)) : nullptr;
  for (dom_Node* n = lo_nextNode(root, root); n; n = lo_nextNode(root, n)) {
    if (!isElement(n) || !n->layoutBox || !answersAccessKey(n)) continue;
    char* own = lo_getAttrText(n, "ACCESSKEY");
    const bool match = own && own[1] == 0 && (own[0] == key || (own[0] >= 'a' && own[0] <= 'z' && own[0] - 32 == key));
    freeText(own);
    if (!match) continue;
    auto* box = static_cast<lo_Box*>(n->layoutBox);
    char* type = lo_getAttrText(n, "TYPE");
    const bool file = type && strcasecmp(type, "FILE") == 0;
    freeText(type);
    return file && box->next ? box->next : box;
  }
  return nullptr;
}
