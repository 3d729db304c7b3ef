// The page view: widget tree, per-frame input step, dispatch and redraw (see View.h).
#include "browser/host/view/View.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "browser/host/os/EMem.h"
#include "browser/host/view/ViewImage.h"

namespace {

// Keeps a tree of widgets, turns each frame's input into events for them and draws the tree into a
// 16-bit pixel buffer. view_update is the frame step: it compares the buttons with those of the
// last frame, gives them to normalStep or, while a popup is open, to popupStep, and draws if a
// redraw is wanted and the last picture was presented. Events climb from a widget through its
// ancestors until a control or the hook takes them. The shared state is gV, under a recursive lock
// so that handlers can call tree operations. view_init comes first, then a root widget, then
// wgt_systemInit.
constexpr int kRepeatFirst = 24;
constexpr int kRepeatNext = 2;
// Entry i belongs to gV.repeat[i], so both keep the same order and length.
constexpr uint32_t kDirections[4] = {VIEW_BTN_UP, VIEW_BTN_DOWN, VIEW_BTN_LEFT, VIEW_BTN_RIGHT};

int noHook(wgt_Node*, view_Event*) { return 0; }

// The view's state (the cached off-screen image and its context are kept by ViewImage.cpp).
struct view_State {
  // Atomic because it is tested before the lock is taken.
  std::atomic<bool> started{false};
  view_Display display{};
  wgt_Node* root = nullptr;
  wgt_Node* focus = nullptr;
  uint32_t flags = 0;
  int updateDepth = 0;  // open update brackets: they nest (the layout's change holds its widget update)
  // Never null: noHook stands in, so view_dispatch calls it without a test.
  view_Hook hookFn = noHook;
  wgt_Node* hookWidget = nullptr;
  // Null before wgt_systemInit and after wgt_systemTerm; frame and pattern painting is skipped
  // then.
  gc_Obj* windowGc = nullptr;
  int popupMode = VIEW_POPUP_NONE;
  wgt_Node* popupWidget = nullptr;
  wgt_Node* mainFrame = nullptr;
  // The buttons of the last accepted frame, without directions that were dropped to make them
  // repeat.
  uint32_t lastButtons = 0;
  int lastX = 0, lastY = 0;
  // Set by a select press and cleared by cancel, so that the release after a cancel makes no click
  // or activation.
  bool pressedFlag = false;
  wgt_Node* pressed = nullptr;
  int16_t repeat[4] = {kRepeatFirst, kRepeatFirst, kRepeatFirst, kRepeatFirst};
  int inputFrames = 0;
} gV;

// The view lock: tree operations hold it while they change widgets; the frame step only tries it.
std::recursive_mutex gLock;
using Guard = std::lock_guard<std::recursive_mutex>;

// These types can be hit and can handle events; others, frames included, only lead to their
// children and parents.
bool isControl(uint32_t type) {
  switch (type) {
    case WGT_BUTTON:
    case WGT_CHECKBOX:
    case WGT_RADIO:
    case WGT_LISTBOX:
    case WGT_DROPDOWN:
    case WGT_INPUT:
    case WGT_TEXTAREA: return true;
    default: return false;
  }
}

uint32_t typeOf(const wgt_Node* w) { return w->flags & WGT_TYPE_MASK; }

void requestRedraw() { gV.flags |= VIEW_FLAG_REDRAW; }

// Clears each widget pointer in gV that names this widget, since later frames would otherwise
// follow it into freed memory. A new widget pointer in gV needs its line here. The parent's child
// chain is not touched; wgt_destroy unlinks beforehand.
void freeOne(wgt_Node* w) {
  view_internal::freeTypeData(w);
  if (gV.popupWidget == w) {
    gV.popupMode = VIEW_POPUP_NONE;
    gV.popupWidget = nullptr;
  }
  if (gV.mainFrame == w) gV.mainFrame = nullptr;
  if (gV.focus == w) gV.focus = nullptr;
  // The widget that got the select press is forgotten too, so that its release goes nowhere.
  if (gV.pressed == w) gV.pressed = nullptr;
  if (gV.root == w) gV.root = nullptr;
  if (gV.hookWidget == w) gV.hookWidget = nullptr;
  w->kind = VIEW_REC_NONE;
  E_hostFree(w);
}

// Frees a subtree depth first, without recursion over sibling chains.
void freeSubtree(wgt_Node* w) {
  wgt_Node* child = w->firstChild;
  while (child) {
    // Read before the child is freed, as its sibling link goes with it.
    wgt_Node* next = child->nextSibling;
    freeSubtree(child);
    child = next;
  }
  freeOne(w);
}

void unlink(wgt_Node* w) {
  if (!w->parent) return;
  // Walks the links rather than the widgets, so removing the first child needs no case of its own.
  wgt_Node** link = &w->parent->firstChild;
  while (*link && *link != w) link = &(*link)->nextSibling;
  if (*link) *link = w->nextSibling;
  w->nextSibling = nullptr;
}

// Returns the first match in sibling order, children before their parent. Widgets that are not
// controls are not tested against their own area, only searched, while a disabled control hides
// its children too. The places compared are those the last drawTree stored, so a moved widget is
// hit at its old place until the next draw.
wgt_Node* hit(wgt_Node* w, int x, int y) {
  for (; w; w = w->nextSibling) {
    if (!view_internal::isWidget(w)) return nullptr;
    if (isControl(typeOf(w))) {
      if (!(w->flags & WGT_DISABLED) && w->absX <= x && x < w->absX + w->width && w->absY <= y &&
          y < w->absY + w->height) {
        wgt_Node* inner = hit(w->firstChild, x, y);
        return inner ? inner : w;
      }
      continue;
    }
    if (wgt_Node* inner = hit(w->firstChild, x, y)) return inner;
  }
  return nullptr;
}

view_Event keyEvent(int key) {
  view_Event e{};
  e.a = int16_t(key);
  return e;
}

// Keys go to the focus and carry -1, -1 as position. With no focus, view_dispatch passes them to
// the hook.
void sendKey(int key) {
  view_Event e = keyEvent(key);
  view_dispatch(gV.focus, VIEW_EV_KEY, &e, -1, -1);
}

// The search starts with the widget itself, so a frame is its own nearest frame.
wgt_Node* nearestFrame(wgt_Node* w) {
  while (w && typeOf(w) != WGT_FRAME) w = w->parent;
  return w;
}

// Repaints a widget's pending rectangle through the nearest frame's paint callback.
void redrawFrameRect(wgt_Node* w) {
  wgt_Node* f = nearestFrame(w);
  if (!f || !f->paint || !gV.windowGc) return;
  // Screen place is content place minus scroll plus the frame's place: with absY 20 and scrollY
  // 100, content row 150 lands on screen row 70. The origin is that shift negated, here 80.
  drw_setFrameOrigin(f->scrollX - f->absX, f->scrollY - f->absY);
  // The window context's area is the pending rectangle on the screen, inside the frame.
  int x0 = w->dirtyX - f->scrollX + f->absX, y0 = w->dirtyY - f->scrollY + f->absY;
  int x1 = x0 + w->dirtyW, y1 = y0 + w->dirtyH;
  if (x0 < f->absX) x0 = f->absX;
  if (y0 < f->absY) y0 = f->absY;
  if (x1 > f->absX + f->width) x1 = f->absX + f->width;
  if (y1 > f->absY + f->height) y1 = f->absY + f->height;
  if (x1 > x0 && y1 > y0) {
    gc_setArea(gV.windowGc, x0, y0, x1 - x0, y1 - y0);
    drw_setClip(x0, y0, x1 - x0, y1 - y0);
    // The callback gets the whole pending rectangle in content coordinates; the cut to the frame
    // is carried only by the context's area and the clip.
    f->paint(f, gV.windowGc, f->data, w->dirtyX, w->dirtyY, w->dirtyW, w->dirtyH);
  }
  // The window context and the drawing origin are shared, so they go back to the full view before
  // the next widget draws.
  gc_setArea(gV.windowGc, 0, 0, gV.display.viewWidth, gV.display.viewHeight);
  drw_setFrameOrigin(0, 0);
  drw_setOrigin(0, 0);
  drw_resetTarget();
}

// A shown pattern widget draws its area, cut to the screen, in its own coordinates.
void drawPatternWidget(wgt_Node* w) {
  if (!w->pattern || !(w->flags & WGT_SHOWN) || !gV.windowGc) return;
  const int x0 = std::max<int>(w->absX, 0), y0 = std::max<int>(w->absY, 0);
  const int x1 = std::min(w->absX + w->width, gV.display.viewWidth);
  const int y1 = std::min(w->absY + w->height, gV.display.viewHeight);
  if (x1 > x0 && y1 > y0) {
    // The negated place makes the widget's top left corner the origin for its pattern.
    drw_setFrameOrigin(-w->absX, -w->absY);
    gc_setArea(gV.windowGc, x0, y0, x1 - x0, y1 - y0);
    drw_setClip(x0, y0, x1 - x0, y1 - y0);
    // Here data is a 32-bit number, not an address; higher bits of the pointer are dropped.
    w->pattern(w, gV.windowGc, uint32_t(reinterpret_cast<uintptr_t>(w->data)), uint32_t(w->value2));
  }
  gc_setArea(gV.windowGc, 0, 0, gV.display.viewWidth, gV.display.viewHeight);
  drw_setFrameOrigin(0, 0);
  drw_setOrigin(0, 0);
  drw_resetTarget();
}

// Computes screen places on the way down and draws parents before children and earlier siblings
// before later ones, so later ones lie on top. A frame moves its children by its scroll: at x 10
// with scrollX 30, a child at x 50 lands on 30. Hit tests and wgt_contains rely on the places
// stored here.
void drawTree(wgt_Node* w, int ox, int oy) {
  for (; w && view_internal::isWidget(w); w = w->nextSibling) {
    w->absX = int16_t(ox + w->x);
    w->absY = int16_t(oy + w->y);
    if (w->flags & WGT_DIRTY) {
      // Cleared first: a paint callback that cannot draw now invalidates its rectangle again.
      w->flags &= ~WGT_DIRTY;
      redrawFrameRect(w);
    }
    view_internal::drawLook(w);
    drawPatternWidget(w);
    const bool frame = typeOf(w) == WGT_FRAME;
    drawTree(w->firstChild, ox + w->x - (frame ? w->scrollX : 0), oy + w->y - (frame ? w->scrollY : 0));
  }
}

// Handles a frame without a popup. Events go out in a fixed order: movement, select press, cancel,
// directions, select release, cancel release, digits. Handlers may change the focus or destroy
// widgets in between, so gV is read anew for each event.
void normalStep(const view_Input& in, uint32_t now, uint32_t fresh, uint32_t released) {
  const bool pointer = (gV.display.flags & VIEW_POINTER) != 0;
  if (pointer && (in.x != gV.lastX || in.y != gV.lastY)) {
    view_Event e{};
    e.a = int16_t(in.x);
    e.b = int16_t(in.y);
    // A drag goes to the widget now under the pointer, not to the one that got the press.
    view_dispatch(view_hitTest(gV.root, in.x, in.y), (now & VIEW_BTN_SELECT) ? VIEW_EV_DRAG : VIEW_EV_MOVE, &e, in.x,
                  in.y);
  }
  if (fresh & VIEW_BTN_SELECT) {
    if (pointer) {
      // A press on nothing leaves the focus null, and the press event then reaches the hook
      // without a widget.
      wgt_setFocus(view_hitTest(gV.root, in.x, in.y), 1);
      view_Event e{};
      e.a = int16_t(in.x);
      e.b = int16_t(in.y);
      e.button = VIEW_EVB_SELECT;
      view_dispatch(gV.focus, VIEW_EV_PRESS, &e, in.x, in.y);
    } else {
      sendKey(VIEW_KEY_SELECT_DOWN);
    }
    // Taken after the dispatch, so if the press handler moved the focus, the release goes to the
    // new one.
    gV.pressed = gV.focus;
    gV.pressedFlag = true;
  }
  if (fresh & VIEW_BTN_CANCEL) {
    if (pointer) {
      // Reported as a key event without a key code, so that no pointer position is read as one.
      view_Event e = keyEvent(VIEW_KEY_NONE);
      e.button = VIEW_EVB_CANCEL;
      view_dispatch(gV.focus, VIEW_EV_KEY, &e, in.x, in.y);
    }
    gV.pressedFlag = false;
  }
  // Directions are held back while select is down.
  if (!pointer && !(now & VIEW_BTN_SELECT)) {
    if (fresh & VIEW_BTN_UP) sendKey(VIEW_KEY_UP);
    if (fresh & VIEW_BTN_DOWN) sendKey(VIEW_KEY_DOWN);
    if (fresh & VIEW_BTN_LEFT) sendKey(VIEW_KEY_LEFT);
    if (fresh & VIEW_BTN_RIGHT) sendKey(VIEW_KEY_RIGHT);
  }
  if (released & VIEW_BTN_SELECT) {
    if (pointer) {
      // Kept for comparison, because freeOne clears gV.pressed if the release handler destroys the
      // widget.
      wgt_Node* target = gV.pressed;
      view_Event e{};
      e.a = int16_t(in.x);
      e.b = int16_t(in.y);
      e.button = VIEW_EVB_SELECT;
      view_dispatch(target, VIEW_EV_RELEASE, &e, in.x, in.y);
      // The release's handler may have destroyed the widget (it is then forgotten).
      if (target == gV.pressed && wgt_contains(target, in.x, in.y) == 0 && gV.pressedFlag) {
        // A click needs the pointer still on the pressed widget and no cancel since the press. A
        // press on nothing clicks too: target and gV.pressed are both null and wgt_contains gives
        // 0 for null, so the hook gets the click.
        view_Event c{};
        c.a = int16_t(in.x);
        c.b = int16_t(in.y);
        c.button = VIEW_EVB_SELECT;
        view_dispatch(target, VIEW_EV_CLICK, &c, in.x, in.y);
      }
      gV.pressed = nullptr;
    } else {
      sendKey(VIEW_KEY_SELECT_UP);
      // Activation needs the focus to be where it was at the press.
      if (gV.pressedFlag && gV.pressed == gV.focus) sendKey(VIEW_KEY_ACTIVATE);
    }
    gV.pressedFlag = false;
  }
  if (pointer && (released & VIEW_BTN_CANCEL)) {
    view_Event e{};
    e.a = int16_t(in.x);
    e.b = int16_t(in.y);
    e.button = VIEW_EVB_CANCEL;
    view_dispatch(gV.focus, VIEW_EV_RELEASE, &e, in.x, in.y);
  }
  // Digits count on release, and bit and key code advance together: i = 2 tests VIEW_BTN_DIGIT1 <<
  // 2 and sends VIEW_KEY_DIGIT1 + 2.
  for (int i = 0; i < 8; ++i) {
    if (released & (VIEW_BTN_DIGIT1 << i)) sendKey(VIEW_KEY_DIGIT1 + i);
  }
}

wgt_Item* itemAt(wgt_Node* w, int index) {
  wgt_Item* it = w->first;
  for (int i = 0; it && i < index; ++i) it = it->next;
  // A negative index skips the loop and would give the first item without this test; an index past
  // the end has already run to null.
  return index >= 0 ? it : nullptr;
}

// While a popup is open it alone gets the input, so the focus does not follow the pointer or the
// keys. The stepping modes act on presses, the open drop-down list on releases.
void popupStep(const view_Input& in, uint32_t fresh, uint32_t released) {
  wgt_Node* w = gV.popupWidget;
  switch (gV.popupMode) {
    case VIEW_POPUP_LIST_STEP:
      if ((fresh & VIEW_BTN_UP) && w->cursor > 0) {
        --w->cursor;
        requestRedraw();
      }
      if ((fresh & VIEW_BTN_DOWN) && w->cursor < w->count - 1) {
        ++w->cursor;
        requestRedraw();
      }
      if (fresh & VIEW_BTN_SELECT) {
        // With multiple choice, select toggles the item under the cursor and the popup stays open
        // until cancel; with single choice, select closes it.
        if (w->multiple) {
          if (wgt_Item* it = itemAt(w, w->cursor)) {
            it->mark = it->mark == WGT_ITEM_SELECTED ? WGT_ITEM_UNSELECTED : WGT_ITEM_SELECTED;
            requestRedraw();
          }
        } else {
          view_internal::endPopup();
          // Leaves at once, since the change event may have opened another popup, which a cancel
          // press in the same frame would close.
          return;
        }
      }
      if (fresh & VIEW_BTN_CANCEL) view_internal::endPopup();
      break;
    case VIEW_POPUP_DROPDOWN_STEP:
      if ((fresh & VIEW_BTN_UP) && w->cursor > 0) {
        --w->cursor;
        requestRedraw();
      }
      // An empty drop-down steps from "none" (-1) to 0; drawing finds no option there.
      if ((fresh & VIEW_BTN_DOWN) && (w->cursor < w->count - 1 || w->cursor < 0)) {
        ++w->cursor;
        requestRedraw();
      }
      if (fresh & (VIEW_BTN_SELECT | VIEW_BTN_CANCEL)) view_internal::endPopup();
      break;
    case VIEW_POPUP_DROPDOWN_LIST:
      if (released & VIEW_BTN_SELECT) {
        view_internal::dropDownListRelease(w, in.x, in.y);
      } else if (released & VIEW_BTN_CANCEL) {
        view_internal::endPopup();
      }
      break;
    case VIEW_POPUP_TEXTAREA_SCROLL:
      if ((fresh & VIEW_BTN_UP) && w->topLine > 0) {
        --w->topLine;
        requestRedraw();
      }
      if (fresh & VIEW_BTN_DOWN) {
        if (w->topLine < w->lastTopLine) ++w->topLine;
        requestRedraw();
      }
      if (fresh & (VIEW_BTN_SELECT | VIEW_BTN_CANCEL)) view_internal::endPopup();
      break;
    default: break;
  }
}

}  // namespace

// ---- Inside the view

namespace view_internal {

std::recursive_mutex& lock() { return gLock; }
// False for null as well, so callers need no test of their own.
bool isWidget(const wgt_Node* w) { return w && w->kind == VIEW_REC_WIDGET; }
// A reference into gV, as with the other accessors of this form: assigning to the result changes
// the view's state.
wgt_Node*& focus() { return gV.focus; }
wgt_Node*& hookWidget() { return gV.hookWidget; }
int& popupMode() { return gV.popupMode; }
wgt_Node*& popupWidget() { return gV.popupWidget; }
uint32_t hostFlags() { return gV.display.flags; }
int viewHeight() { return gV.display.viewHeight; }
int viewWidth() { return gV.display.viewWidth; }
void setFlag(uint32_t flag) { gV.flags |= flag; }

// From the next frame on, view_update sends input to popupStep.
void enterPopup(int mode, wgt_Node* widget) {
  gV.popupMode = mode;
  gV.popupWidget = widget;
  requestRedraw();
}

void endPopup() {
  // Mode and widget are copied and cleared before the event below goes out, so that its handler
  // can open a new popup without having it wiped here.
  const int mode = gV.popupMode;
  wgt_Node* w = gV.popupWidget;
  gV.popupMode = VIEW_POPUP_NONE;
  gV.popupWidget = nullptr;
  requestRedraw();
  if (mode == VIEW_POPUP_DROPDOWN_LIST && isWidget(w)) {
    // Repaint what the open list covered, in the content coordinates of the frame under it.
    if (wgt_Node* f = nearestFrame(w->parent)) {
      int top = 0, height = 0;
      dropDownListRect(w, &top, &height);
      // Screen to content is minus the frame's place plus its scroll: a list top at 50 in a frame
      // at absY 20 scrolled by 100 is content row 130.
      wgt_invalidate(f, w->absX - f->absX + f->scrollX, top - f->absY + f->scrollY, w->width + 1, height + 1);
    }
  }
  // Ending a text area's scrolling reports no change. The event goes to the focus, not to the
  // popup's widget.
  if (mode == VIEW_POPUP_LIST_STEP || mode == VIEW_POPUP_DROPDOWN_STEP || mode == VIEW_POPUP_DROPDOWN_LIST) {
    view_Event e{};
    view_dispatch(gV.focus, VIEW_EV_CHANGE, &e, -1, -1);
  }
}

}  // namespace view_internal

// ---- Start, stop, frame

int view_init(const view_Display* display) {
  // A second start is refused until view_term has run.
  if (gV.started) return VIEW_ERROR;
  // The display must be usable: a buffer that holds the view, a glyph cell the glyph block holds.
  if (!display || !display->pixels || display->viewWidth <= 0 || display->viewHeight <= 0 ||
      display->viewWidth > display->bufferWidth || display->viewHeight > display->bufferHeight ||
      display->fontSize < 1 || display->fontSize > DRW_GLYPH_MAX) {
    return VIEW_ERROR;
  }
  Guard g(gLock);
  gV.root = gV.focus = nullptr;
  gV.flags = 0;
  gV.updateDepth = 0;
  fnt_setDefault(nullptr);
  gV.popupMode = VIEW_POPUP_NONE;
  gV.popupWidget = nullptr;
  gV.mainFrame = nullptr;
  gV.hookFn = noHook;
  gV.hookWidget = nullptr;
  gV.display = *display;
  gV.lastButtons = 0;
  gV.lastX = gV.lastY = 0;
  gV.pressed = nullptr;
  gV.pressedFlag = false;
  for (int16_t& r : gV.repeat) r = kRepeatFirst;
  gV.inputFrames = 0;
  const int s = display->fontSize;
  ctl_setPatternSize(s);
  fnt_setMetrics(int(display->flags), s, s / 2, s);  // also empties the glyph ranges
  drw_setView(display->pixels, display->viewWidth, display->viewHeight);
  drw_setHostTarget(nullptr, 0, 0);  // a host area of an earlier run is forgotten
  drw_resetTarget();
  drw_setOrigin(0, 0);
  // Two bytes for each pixel, over the whole buffer and not just the part the view uses.
  memset(display->pixels, 0, size_t(display->bufferWidth) * size_t(display->bufferHeight) * 2);
  // Set after the rest is ready, because view_update tests it before it takes the lock.
  gV.started = true;
  requestRedraw();
  return 0;
}

int view_term() {
  if (!gV.started) return VIEW_ERROR;
  Guard g(gLock);
  gV.started = false;
  gV.hookFn = noHook;
  // The default font is the view's own: wgt_create makes it when there is none, and it is released
  // here.
  if (fnt_Obj* f = fnt_getDefault()) {
    fnt_setDefault(nullptr);
    f->kind = VIEW_REC_NONE;
    E_hostFree(f);
  }
  return 0;
}

int wgt_systemInit(wgt_Node* root, view_Hook hook) {
  Guard g(gLock);
  if (!view_internal::isWidget(root)) return VIEW_ERROR;
  // The context and the image cache are obtained before the old context is replaced, so on failure
  // the installed context and hook stay.
  gc_Obj* gc = gc_createWindow(root);
  if (!gc) return VIEW_ERROR;
  if (img_cacheInit(gV.display.viewWidth, gV.display.viewHeight) != 0) {
    gc_release(gc);
    return VIEW_ERROR;
  }
  img_initDither();
  if (gV.windowGc) gc_release(gV.windowGc);
  gV.windowGc = gc;
  gV.hookWidget = root;
  gV.hookFn = hook ? hook : noHook;
  return 0;
}

void wgt_systemTerm() {
  Guard g(gLock);
  if (gV.windowGc) gc_release(gV.windowGc);
  gV.windowGc = nullptr;
  img_cacheTerm();
  gV.hookFn = noHook;
}

int view_update(const view_Input* input) {
  if (!gV.started) return VIEW_ERROR;
  if (!input) return 0;
  // The frame step never waits: if another thread holds the lock or an update bracket is open, the
  // frame is skipped. lastButtons then stays as it was, so a button pressed meanwhile and still
  // held counts as fresh in the next accepted frame.
  std::unique_lock<std::recursive_mutex> lock(gLock, std::try_to_lock);
  if (!lock.owns_lock() || (gV.flags & VIEW_FLAG_UPDATE)) return 0;
  ++gV.inputFrames;
  uint32_t now = input->buttons;
  // With buttons A and B before and B and C now, fresh is C and released is A; B, held in both, is
  // in neither.
  const uint32_t fresh = now & ~gV.lastButtons;
  const uint32_t released = gV.lastButtons & ~now;
  if (gV.popupMode == VIEW_POPUP_NONE) {
    normalStep(*input, now, fresh, released);
  } else if (view_internal::isWidget(gV.popupWidget)) {
    popupStep(*input, fresh, released);
  }
  if (!(gV.display.flags & VIEW_POINTER) && (gV.display.flags & VIEW_KEY_REPEAT)) {
    for (int i = 0; i < 4; ++i) {
      if (now & kDirections[i]) {
        // Repeat counts accepted frames. A direction first seen in frame 1 brings the counter from
        // 24 to 0 in frame 24, which drops its bit from lastButtons, so frame 25 sees a new press;
        // after that one follows every 2 frames. The dropped bit also causes no release.
        if (--gV.repeat[i] <= 0) {
          gV.repeat[i] = kRepeatNext;
          now &= ~kDirections[i];  // seen as new on the next frame
        }
      } else {
        gV.repeat[i] = kRepeatFirst;
      }
    }
  }
  if (gV.flags & VIEW_FLAG_CHANGE) {
    // Cleared before the dispatch, so that a handler can ask for another change event.
    gV.flags &= ~VIEW_FLAG_CHANGE;
    view_Event e{};
    view_dispatch(gV.focus, VIEW_EV_CHANGE, &e, -1, -1);
  }
  gV.lastButtons = now;
  gV.lastX = input->x;
  gV.lastY = input->y;
  if (!(gV.flags & VIEW_FLAG_REDRAW)) {
    drw_useHostTarget();
    // Still 1 while a drawn picture waits to be presented, even if nothing new was drawn in this
    // call.
    return gV.flags & VIEW_FLAG_DRAWN ? 1 : 0;
  }
  // A picture not yet presented is not drawn over; the redraw flag stays set and is honoured after
  // view_framePresented.
  if (!(gV.flags & VIEW_FLAG_DRAWN)) {
    drw_resetTarget();
    drw_setOrigin(0, 0);
    // Cleared before drawing, so that a callback that invalidates during the draw gets another
    // frame.
    gV.flags &= ~VIEW_FLAG_REDRAW;
    drawTree(gV.root, 0, 0);
    if (gV.popupMode == VIEW_POPUP_DROPDOWN_LIST && view_internal::isWidget(gV.popupWidget)) {
      // Drawn after the tree, so that the open list covers the widgets below it.
      view_internal::drawDropDownList(gV.popupWidget);
    }
    gV.flags |= VIEW_FLAG_DRAWN;
  }
  drw_useHostTarget();
  return 1;
}

int view_inputFrames() { return gV.inputFrames; }

void view_framePresented() {
  Guard g(gLock);
  gV.flags &= ~VIEW_FLAG_DRAWN;
}

int view_setFrameBuffer(uint16_t* pixels) {
  if (!pixels) return VIEW_ERROR;
  Guard g(gLock);
  const int w = gV.display.viewWidth, h = gV.display.viewHeight;
  if (gV.display.pixels && pixels != gV.display.pixels) {
    // Frames repaint only their pending rectangles, so the new buffer must start with the present
    // picture.
    memcpy(pixels, gV.display.pixels, size_t(w) * size_t(h) * 2);
  }
  gV.display.pixels = pixels;
  drw_setView(pixels, w, h);
  return 0;
}

void view_setScrollAxes(uint32_t flags) {
  Guard g(gLock);
  // Replaces the two scroll bits only and keeps the other display flags.
  gV.display.flags = (gV.display.flags & ~(VIEW_SCROLL_X | VIEW_SCROLL_Y)) | (flags & (VIEW_SCROLL_X | VIEW_SCROLL_Y));
}

int view_scrollTo(int x, int y) {
  Guard g(gLock);
  wgt_Node* f = gV.mainFrame;
  if (!f || (gV.flags & VIEW_FLAG_UPDATE)) return 0;
  // Capped at the end first and at 0 last, so content smaller than the view stays at the top: 300
  // rows in a view of 480 cap y at -180, which becomes 0.
  x = std::min(x, f->contentW - gV.display.viewWidth);
  y = std::min(y, f->contentH - gV.display.viewHeight);
  wgt_setScrollPos(f, x < 0 ? 0 : x, y < 0 ? 0 : y);
  requestRedraw();
  return 0;
}

int view_getScroll(int* x, int* y) {
  Guard g(gLock);
  const wgt_Node* f = gV.mainFrame;
  // During an update bracket the scroll reads as 0, as it does without a main frame.
  const bool none = !f || (gV.flags & VIEW_FLAG_UPDATE);
  if (x) *x = none ? 0 : f->scrollX;
  if (y) *y = none ? 0 : f->scrollY;
  return 0;
}

void view_getSize(int* w, int* h) {
  if (w) *w = gV.display.viewWidth;
  if (h) *h = gV.display.viewHeight;
}

int view_noop() { return 0; }

int view_requestRedraw() {
  if (!gV.started) return 0;
  Guard g(gLock);
  requestRedraw();
  return 1;
}

// ---- Tree operations

wgt_Node* wgt_create(wgt_Node* parent) {
  Guard g(gLock);
  if (!parent) {
    // A null parent means a new root, and the whole old tree is freed first; it stays gone even if
    // the allocation below fails.
    wgt_destroyAll();
    if (!fnt_getDefault()) fnt_setDefault(fnt_newDefault());
  } else if (!view_internal::isWidget(parent)) {
    return nullptr;
  }
  auto* w = static_cast<wgt_Node*>(E_hostMalloc(sizeof(wgt_Node)));
  if (!w) return nullptr;
  *w = wgt_Node{};
  w->fgRed = w->fgGreen = w->fgBlue = 136;
  w->bgRed = w->bgGreen = w->bgBlue = 255;
  w->font = fnt_getDefault();
  w->cursor = 0;
  w->maxLength = -1;
  w->readOnly = WGT_TEXTAREA_EDITABLE;
  if (parent) {
    wgt_Node** link = &parent->firstChild;
    while (*link) link = &(*link)->nextSibling;
    *link = w;
    // New children go to the end of the chain, so creation order is also drawing and hit order.
    w->parent = parent;
  } else {
    gV.root = w;
  }
  w->width = w->height = 16;
  w->focusColor = 25;
  w->kind = VIEW_REC_WIDGET;
  return w;
}

int wgt_destroy(wgt_Node* widget) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  // Unlinked first, or the parent's chain would lead into freed memory.
  unlink(widget);
  freeSubtree(widget);
  requestRedraw();
  return 0;
}

void wgt_destroyAll() {
  Guard g(gLock);
  if (view_internal::isWidget(gV.root)) freeSubtree(gV.root);
  gV.root = nullptr;
  gV.focus = nullptr;
}

wgt_Node* wgt_getParent(const wgt_Node* widget) {
  Guard g(gLock);
  return view_internal::isWidget(widget) ? widget->parent : nullptr;
}

// Takes effect with the next drawTree, which derives the screen place from it; no redraw is
// requested here.
int wgt_setPosition(wgt_Node* widget, int x, int y) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  widget->x = int16_t(x);
  widget->y = int16_t(y);
  return 0;
}

int wgt_getPosition(const wgt_Node* widget, int* x, int* y) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  if (x) *x = widget->x;
  if (y) *y = widget->y;
  return 0;
}

int wgt_setSize(wgt_Node* widget, int w, int h) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  widget->width = int16_t(w);
  widget->height = int16_t(h);
  return 0;
}

int wgt_getSize(const wgt_Node* widget, int* w, int* h) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  if (w) *w = widget->width;
  if (h) *h = widget->height;
  return 0;
}

int wgt_setFont(wgt_Node* widget, fnt_Obj* font) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget) || !font || font->kind != VIEW_REC_FONT) return VIEW_ERROR;
  // Only the pointer is kept, so the font must outlive its use by the widget.
  widget->font = font;
  return 0;
}

int wgt_setColors(wgt_Node* widget, const int fg[3], const int bg[3]) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget) || !fg || !bg) return VIEW_ERROR;
  widget->fgRed = fg[0];
  widget->fgGreen = fg[1];
  widget->fgBlue = fg[2];
  widget->bgRed = bg[0];
  widget->bgGreen = bg[1];
  widget->bgBlue = bg[2];
  widget->fgColor = drw_rgb15(fg[0], fg[1], fg[2]);
  widget->bgColor = drw_rgb15(bg[0], bg[1], bg[2]);
  requestRedraw();
  return 0;
}

int wgt_getColors(const wgt_Node* widget, int fg[3], int bg[3]) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  if (fg) {
    fg[0] = widget->fgRed;
    fg[1] = widget->fgGreen;
    fg[2] = widget->fgBlue;
  }
  if (bg) {
    bg[0] = widget->bgRed;
    bg[1] = widget->bgGreen;
    bg[2] = widget->bgBlue;
  }
  return 0;
}

int wgt_setFocusColor(wgt_Node* widget, int r, int g, int b) {
  Guard lock(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  // Black is stored as 0. Any other colour gets the top bit, so it stays nonzero even if its
  // 15-bit value is 0.
  widget->focusColor = (r | g | b) ? uint16_t(drw_rgb15(r, g, b) | 0x8000) : 0;
  requestRedraw();
  return 0;
}

int wgt_setEnabled(wgt_Node* widget, int flag) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  if (flag) {
    widget->flags &= ~WGT_DISABLED;
  } else {
    widget->flags |= WGT_DISABLED;
  }
  requestRedraw();
  return 0;
}

int wgt_show(wgt_Node* widget) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  widget->flags |= WGT_SHOWN;
  requestRedraw();
  return 0;
}

int wgt_setFocus(wgt_Node* widget, int flag) {
  Guard g(gLock);
  // Giving up the focus hands it to the hook widget. The widget is not checked, and null is stored
  // as no focus.
  gV.focus = flag ? widget : gV.hookWidget;
  requestRedraw();
  return 0;
}

int wgt_invalidate(wgt_Node* widget, int x, int y, int w, int h) {
  Guard g(gLock);
  if (!view_internal::isWidget(widget)) return VIEW_ERROR;
  const bool frame = typeOf(widget) == WGT_FRAME;
  if (x == 0 && y == 0 && w == 0 && h == 0) {
    // The whole widget: a frame's pending rectangle is in its content's coordinates, so its whole
    // is the part of the content it shows; another widget's is its place in its parent.
    x = frame ? widget->scrollX : widget->x;
    y = frame ? widget->scrollY : widget->y;
    w = widget->width;
    h = widget->height;
  }
  // Grows the pending rectangle to hold both. Pending x 10 width 20 joined with x 5 width 10 gives
  // x 5 width 25; the far edge stays at 30.
  if (widget->flags & WGT_DIRTY) {
    int dx = widget->dirtyX, dy = widget->dirtyY, dw = widget->dirtyW, dh = widget->dirtyH;
    if (x < dx) {
      dw += dx - x;
      dx = x;
    }
    if (y < dy) {
      dh += dy - y;
      dy = y;
    }
    if (x + w > dx + dw) dw = x + w - dx;
    if (y + h > dy + dh) dh = y + h - dy;
    x = dx;
    y = dy;
    w = dw;
    h = dh;
  }
  // A frame's rectangle is cut to the content it shows now; one wholly outside becomes empty
  // instead of negative.
  if (frame) {
    const int left = std::max(x, widget->scrollX), top = std::max(y, widget->scrollY);
    const int right = std::min(x + w, widget->scrollX + widget->width);
    const int bottom = std::min(y + h, widget->scrollY + widget->height);
    x = left;
    y = top;
    w = std::max(0, right - left);
    h = std::max(0, bottom - top);
  }
  widget->dirtyX = int16_t(x);
  widget->dirtyY = int16_t(y);
  widget->dirtyW = int16_t(w);
  widget->dirtyH = int16_t(h);
  widget->flags |= WGT_DIRTY;
  requestRedraw();
  return 0;
}

void wgt_beginUpdate() {
  Guard g(gLock);
  ++gV.updateDepth;
  gV.flags |= VIEW_FLAG_UPDATE;
}

void wgt_endUpdate() {
  Guard g(gLock);
  // Brackets nest, so after two begins one end leaves the flag set; an end without a begin changes
  // nothing.
  if (gV.updateDepth > 0) --gV.updateDepth;
  if (gV.updateDepth == 0) gV.flags &= ~VIEW_FLAG_UPDATE;
}

wgt_Node* view_hitTest(wgt_Node* widget, int x, int y) {
  Guard g(gLock);
  // The search covers the widget's later siblings as well as its own subtree.
  return hit(widget, x, y);
}

// 0 means inside and -1 outside. Null counts as inside, which normalStep relies on for clicks on
// nothing, and the right and bottom edges belong to the widget.
int wgt_contains(const wgt_Node* widget, int x, int y) {
  if (!widget) return 0;
  if (!view_internal::isWidget(widget)) return -1;
  return (widget->absX <= x && x <= widget->absX + widget->width && widget->absY <= y &&
          y <= widget->absY + widget->height)
             ? 0
             : -1;
}

int view_dispatch(wgt_Node* widget, int code, view_Event* event, int x, int y) {
  Guard g(gLock);
  event->code = int16_t(code);
  event->target = widget;
  // Controls on the way up may take the event by returning 0, and the climb then ends. The hook
  // widget gets it through the hook even if it is a control. If the climb passes the root without
  // meeting it, the hook is called with a null widget.
  for (wgt_Node* w = widget; w; w = w->parent) {
    if (!view_internal::isWidget(w)) return 1;
    if (w == gV.hookWidget) return gV.hookFn(w, event);
    if (isControl(typeOf(w)) && view_internal::handleEvent(w, code, event, x, y) == 0) return 0;
  }
  return gV.hookFn(nullptr, event);
}

// Core events go to the root page widget, which is the hook widget: the hook is called outside the
// view lock, so that the message task never waits for a frame.
int wgt_postEvent(wgt_Node* widget, int code, void* message) {
  view_Hook hook = nullptr;
  {
    Guard g(gLock);
    if (!view_internal::isWidget(widget)) return VIEW_ERROR;
    if (widget != gV.hookWidget) {
      view_Event e{};
      e.a = e.b = -1;
      e.message = message;
      view_dispatch(widget, code, &e, -1, -1);
      return 0;
    }
    // Copied under the lock, since wgt_systemInit and wgt_systemTerm replace it.
    hook = gV.hookFn;
  }
  view_Event e{int16_t(code), widget, -1, -1, 0, message};
  hook(widget, &e);
  return 0;
}

view_Inspect view_inspect() {
  Guard g(gLock);
  // A copy taken under the lock, so its values belong together; its widget pointers can go stale
  // once the lock is released.
  return view_Inspect{gV.root, gV.focus, gV.mainFrame, gV.popupMode, gV.popupWidget, gV.flags, gV.inputFrames};
}

void view_internal::setMainFrame(wgt_Node* frame) { gV.mainFrame = frame; }
