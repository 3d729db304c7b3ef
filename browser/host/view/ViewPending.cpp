// The page view's stand-in (see ViewPending.h).
#include "browser/host/view/ViewPending.h"

#include <atomic>
#include <cstring>

#include "browser/host/os/EMem.h"

namespace {

// Keeps the state of a page view that draws nothing: one global record holds the display, the
// widget tree, the hook, the redraw cycle and the glyph ranges. view_init must succeed before
// view_update does any work, and wgt_systemInit then supplies the hook that receives events. Each
// view_update compares the host's input with the previous frame's and sends the differences to the
// hook, then turns a requested redraw into a drawn frame that view_framePresented acknowledges.
// Widgets are host-heap records linked into one tree, and a kind of 1 marks a live one.
constexpr uint32_t kSelect = 0x10;

struct ViewState {
  bool started = false;
  view_Display display{};
  wgt_Node* root = nullptr;
  wgt_Node* focus = nullptr;
  view_Hook hook = nullptr;
  std::atomic<bool> redraw{false};
  std::atomic<bool> drawn{false};
  // Buttons and pointer of the previous input, against which view_update finds what changed.
  uint32_t lastButtons = 0;
  int lastX = 0, lastY = 0;
  int scrollX = 0, scrollY = 0;
  int inputFrames = 0;
  view_Input lastInput{};
  int rangeCount = 0;
  pspBrowserFont ranges[16]{};
} gView;

// The event lives on this function's stack, so a hook must not keep the pointer after it returns.
// Coordinates are narrowed to 16 bits.
void dispatch(int code, int x, int y, int button) {
  if (!gView.hook) return;
  view_Event event{int16_t(code), nullptr, int16_t(x), int16_t(y), int16_t(button), nullptr};
  gView.hook(nullptr, &event);
}

// Frees w, its later siblings and all their subtrees: recursion goes down, the loop goes sideways.
// A caller that wants one subtree only must cut nextSibling first, as wgt_destroy does.
void freeTree(wgt_Node* w) {
  while (w) {
    wgt_Node* next = w->nextSibling;
    freeTree(w->firstChild);
    if (gView.focus == w) gView.focus = nullptr;
    if (gView.root == w) gView.root = nullptr;
    w->kind = 0;
    E_hostFree(w);
    w = next;
  }
}

bool isWidget(const wgt_Node* w) { return w && w->kind == 1; }

}  // namespace

int view_init(const view_Display* display) {
  if (gView.started || !display || display->viewWidth <= 0 || display->viewHeight <= 0) return VIEW_ERROR;
  gView.display = *display;
  gView.root = gView.focus = nullptr;
  gView.hook = nullptr;
  // A redraw is pending from the start, so the first view_update reports a drawn frame.
  gView.redraw = true;
  gView.drawn = false;
  gView.lastButtons = 0;
  gView.scrollX = gView.scrollY = 0;
  gView.inputFrames = 0;
  gView.lastInput = view_Input{};
  gView.rangeCount = 0;
  if (display->pixels && display->bufferWidth > 0 && display->bufferHeight > 0) {
    // Clears the whole buffer, which may be wider than the view, at two bytes a pixel: 512 x 272
    // gives 278528 bytes.
    memset(display->pixels, 0, size_t(display->bufferWidth) * size_t(display->bufferHeight) * 2);
  }
  gView.started = true;
  return 0;
}

int view_term() {
  if (!gView.started) return VIEW_ERROR;
  gView.started = false;
  gView.hook = nullptr;
  return 0;
}

int wgt_systemInit(wgt_Node* root, view_Hook hook) {
  if (!isWidget(root)) return VIEW_ERROR;
  gView.hook = hook;
  return 0;
}

void wgt_systemTerm() { gView.hook = nullptr; }

int view_update(const view_Input* input) {
  if (!gView.started) return VIEW_ERROR;
  if (input) {
    ++gView.inputFrames;
    gView.lastInput = *input;
    if (gView.display.flags & VIEW_POINTER) {
      // Edges, not levels: with 0x10 held over two frames, pressed is 0x10 in the first and 0 in
      // the second; letting go then gives released 0x10.
      const uint32_t pressed = input->buttons & ~gView.lastButtons;
      const uint32_t released = gView.lastButtons & ~input->buttons;
      // Movement goes out before button changes, so the hook knows the new position first. The
      // current buttons decide, so a press that arrives together with a move is preceded by a
      // drag.
      if (input->x != gView.lastX || input->y != gView.lastY) {
        dispatch((input->buttons & kSelect) ? VIEW_EV_DRAG : VIEW_EV_MOVE, input->x, input->y, 0);
      }
      if (pressed & kSelect) dispatch(VIEW_EV_PRESS, input->x, input->y, 1);
      if (released & kSelect) {
        dispatch(VIEW_EV_RELEASE, input->x, input->y, 1);
        dispatch(VIEW_EV_CLICK, input->x, input->y, 1);
      }
    }
    // Remembered only when input was given: a frame with null input leaves a held button held
    // instead of making a false release.
    gView.lastButtons = input->buttons;
    gView.lastX = input->x;
    gView.lastY = input->y;
  }
  // A request made while a drawn frame still waits stays set, and is served by the first update
  // after view_framePresented.
  if (gView.redraw && !gView.drawn) {
    gView.redraw = false;
    gView.drawn = true;
  }
  return gView.drawn ? 1 : 0;
}

void view_framePresented() { gView.drawn = false; }

int view_setFrameBuffer(uint16_t* pixels) {
  if (!pixels) return VIEW_ERROR;
  // Carries the visible picture over to the new buffer. Rows are bufferWidth pixels apart but only
  // viewWidth of each is copied; the same pointer is skipped because memcpy must not overlap.
  if (gView.display.pixels && pixels != gView.display.pixels) {
    for (int row = 0; row < gView.display.viewHeight; ++row) {
      memcpy(pixels + size_t(row) * size_t(gView.display.bufferWidth),
             gView.display.pixels + size_t(row) * size_t(gView.display.bufferWidth),
             size_t(gView.display.viewWidth) * 2);
    }
  }
  gView.display.pixels = pixels;
  return 0;
}

void view_setScrollAxes(uint32_t flags) {
  // Takes just the two scroll bits from the caller, so pointer mode and key repeat cannot be
  // changed here.
  gView.display.flags =
      (gView.display.flags & ~(VIEW_SCROLL_X | VIEW_SCROLL_Y)) | (flags & (VIEW_SCROLL_X | VIEW_SCROLL_Y));
}

int view_scrollTo(int x, int y) {
  // No page content in the stand-in: the view is its own content, so every scroll is to 0, 0.
  (void)x;
  (void)y;
  gView.scrollX = gView.scrollY = 0;
  gView.redraw = true;
  return 0;
}

int view_getScroll(int* x, int* y) {
  if (x) *x = gView.scrollX;
  if (y) *y = gView.scrollY;
  return 0;
}

int view_requestRedraw() {
  if (!gView.started) return 0;
  gView.redraw = true;
  return 1;
}

wgt_Node* wgt_create(wgt_Node* parent) {
  if (!parent) {
    // A null parent means a new root: the old tree is freed first, so pointers into it are dead
    // even if the allocation below fails.
    freeTree(gView.root);
    gView.root = nullptr;
  } else if (!isWidget(parent)) {
    return nullptr;
  }
  wgt_Node* w = static_cast<wgt_Node*>(E_hostMalloc(sizeof(wgt_Node)));
  if (!w) return nullptr;
  *w = wgt_Node{};
  w->kind = 1;
  w->width = w->height = 16;
  if (parent) {
    // Walks to the end of the child list, so children stay in the order of their creation.
    wgt_Node** link = &parent->firstChild;
    while (*link) link = &(*link)->nextSibling;
    *link = w;
    w->parent = parent;
  } else {
    gView.root = w;
  }
  return w;
}

int wgt_destroy(wgt_Node* widget) {
  if (!isWidget(widget)) return VIEW_ERROR;
  if (widget->parent) {
    wgt_Node** link = &widget->parent->firstChild;
    while (*link && *link != widget) link = &(*link)->nextSibling;
    if (*link) *link = widget->nextSibling;
  }
  // Without this cut freeTree would also free the later siblings, which now belong to the parent's
  // list.
  widget->nextSibling = nullptr;
  freeTree(widget);
  return 0;
}

int wgt_setPosition(wgt_Node* widget, int x, int y) {
  if (!isWidget(widget)) return VIEW_ERROR;
  widget->x = int16_t(x);
  widget->y = int16_t(y);
  return 0;
}

int wgt_setSize(wgt_Node* widget, int w, int h) {
  if (!isWidget(widget)) return VIEW_ERROR;
  widget->width = int16_t(w);
  widget->height = int16_t(h);
  return 0;
}

int wgt_getSize(const wgt_Node* widget, int* w, int* h) {
  if (!isWidget(widget)) return VIEW_ERROR;
  if (w) *w = widget->width;
  if (h) *h = widget->height;
  return 0;
}

int wgt_setColors(wgt_Node* widget, const int fg[3], const int bg[3]) {
  if (!isWidget(widget)) return VIEW_ERROR;
  memcpy(widget->fg, fg, sizeof widget->fg);
  memcpy(widget->bg, bg, sizeof widget->bg);
  gView.redraw = true;
  return 0;
}

int wgt_show(wgt_Node* widget) {
  if (!isWidget(widget)) return VIEW_ERROR;
  widget->flags |= 1u << 29;
  gView.redraw = true;
  return 0;
}

int wgt_setFocus(wgt_Node* widget, int flag) {
  // A zero flag gives the focus back to the root, whichever widget was passed.
  gView.focus = flag ? widget : gView.root;
  return 0;
}

int wgt_postEvent(wgt_Node* widget, int code, void* message) {
  if (!isWidget(widget) || !gView.hook) return VIEW_ERROR;
  view_Event event{int16_t(code), widget, -1, -1, 0, message};
  gView.hook(widget, &event);
  return 0;
}

int fnt_addRange(const pspBrowserFont* range) {
  if (!range || gView.rangeCount >= 16) return 0;
  // Copies the record but not the glyph data it points to, so bitmaps and index must outlive the
  // view's use of them.
  gView.ranges[gView.rangeCount++] = *range;
  return 1;
}

// The font name is ignored. The kind of 4 set here is what fnt_destroy checks before it frees the
// record.
fnt_Obj* fnt_create(const char*, int size, int style) {
  fnt_Obj* font = static_cast<fnt_Obj*>(E_malloc(nullptr, sizeof(fnt_Obj)));
  if (!font) return nullptr;
  *font = fnt_Obj{4, style, size};
  return font;
}

int fnt_destroy(fnt_Obj* font) {
  if (!font || font->kind != 4) return VIEW_ERROR;
  font->kind = 0;
  E_free(nullptr, font);
  return 0;
}

int view_pendingInputFrames() { return gView.inputFrames; }
view_Input view_pendingLastInput() { return gView.lastInput; }
int view_pendingRangeCount() { return gView.rangeCount; }
