// The widget tree of a page (see LoWidget.h).
#include "browser/layout/LoWidget.h"
#include "browser/layout/LoAnim.h"

#include <strings.h>
#include <cstdint>

#include "browser/host/view/Draw.h"
#include "browser/host/view/View.h"
#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoPaint.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"

namespace {

// The layout task's display mode that fits the page to the screen: frames never scroll there.
constexpr int kDisplayFit = 1;
// The two colours of the checkered outline shown while a frame border is dragged.
constexpr uint32_t kOutlineLight = 0x80B4FF;
constexpr uint32_t kOutlineDark = 0x202020;

wgt_Node* widgetOf(const lo_Box* box) { return static_cast<wgt_Node*>(box->widget); }

// The session number is widened through intptr_t before it becomes a void*. The result is a plain
// value in pointer form, not an address to follow.
void* sessionWord(const lo_Box* document) {
  return reinterpret_cast<void*>(intptr_t(lo_docData(const_cast<lo_Box*>(document))->session));
}

// The fit mode wins over the document's own scrolling text. That text is compared without regard
// to case, and a missing or unknown value falls back to automatic scrolling.
int scrollingOf(lo_Box* document) {
  if (lo_state.displayMode == kDisplayFit) return LO_SCROLL_NEVER;
  const char* text = lo_docData(document)->scrolling;
  if (!text) return LO_SCROLL_AUTO;
  if (strcasecmp(text, "no") == 0) return LO_SCROLL_NEVER;
  if (strcasecmp(text, "yes") == 0) return LO_SCROLL_ALWAYS;
  return LO_SCROLL_AUTO;
}

// The frame widget of the nearest document box at or above the box.
wgt_Node* frameOf(lo_Box* box) {
  lo_Box* d = box ? lo_documentOf(box) : nullptr;
  return d ? widgetOf(d) : nullptr;
}

}  // namespace

// Both scrolling settings start as automatic until lo_buildWidgets puts the document's own in
// their place. The new widget is neither shown nor stored in the box here; the caller has to do
// both.
wgt_Node* lo_newFrameWidget(wgt_Node* parent, lo_Box* document) {
  wgt_Node* w = wgt_createFrame(parent, lo_paintCallback, sessionWord(document));
  if (!w) return nullptr;
  wgt_setFrameScrolling(w, LO_SCROLL_AUTO);
  wgt_setFrameScrolling2(w, LO_SCROLL_AUTO);
  return w;
}

// Walks the boxes depth first without recursion: to the child if there is one, else to the next
// box, else up until a parent has a next one. A document box that already has a widget keeps it
// and just gets its new geometry and scrolling, so the walk can be repeated after each layout. On
// an error the walk stops, and frame widgets already stored in their boxes stay there.
int lo_buildWidgets(wgt_Node* top, lo_Box* box) {
  wgt_Node* parent = top;
  lo_Box* b = box;
  while (b) {
    if (b->kind == LO_BOX_DOCUMENT) {
      lo_DocumentData* d = lo_docData(b);
      wgt_Node* w = widgetOf(b);
      const bool made = !w;
      if (made && !(w = lo_newFrameWidget(parent, b))) return LO_WIDGET_ERROR;
      wgt_setPosition(w, d->frameX, d->frameY);
      wgt_setSize(w, d->frameWidth, d->frameHeight);
      wgt_setContentSize(w, d->contentWidth, d->contentHeight);
      wgt_setFrameData(w, sessionWord(b));
      const int scrolling = scrollingOf(b);
      wgt_setFrameScrolling(w, scrolling);
      wgt_setFrameScrolling2(w, scrolling);
      // A new widget is shown only after its position, sizes and scrolling are set. It is stored
      // in the box so that frameOf and the next walk find it.
      if (made) {
        wgt_show(w);
        b->widget = w;
      }
      // From here on this frame is the parent, both for the boxes inside the document and for the
      // document box's own lo_buildControlWidget call below.
      parent = w;
    }
    lo_animRegister(b);
    if (lo_buildControlWidget(parent, b) != LO_WIDGET_OK) return LO_WIDGET_ERROR;
    if (b->child) {
      b = b->child;
      continue;
    }
    // Leaving a document box (also one without children) returns to the frame widget above it.
    while (b && !b->next) {
      // One climb can leave several nested documents. Each one passed resets the parent, so the
      // outermost of them decides.
      b = b->parent;
      if (b && b->kind == LO_BOX_DOCUMENT) {
        wgt_Node* above = frameOf(b->parent);
        parent = above ? above : top;
      }
    }
    // The box reached here has a next one. If it is a document, that next box lies outside its
    // frame, so the parent must be the frame above. This also covers a document without children,
    // for which the climb above did not run.
    if (b && b->kind == LO_BOX_DOCUMENT) {
      wgt_Node* above = frameOf(b->parent);
      parent = above ? above : top;
    }
    if (b) b = b->next;
  }
  return LO_WIDGET_OK;
}

int lo_paintDocument(lo_Box* document) {
  if (!document) return LO_WIDGET_OK;
  wgt_Node* top = lo_state.setup ? static_cast<wgt_Node*>(lo_state.setup->topWidget) : nullptr;
  wgt_beginUpdate();
  const int built = lo_buildWidgets(top, document);
  // The update bracket is closed before the result is checked, so a failed build does not leave it
  // open.
  wgt_endUpdate();
  if (built != LO_WIDGET_OK) return built;
  lo_invalidateFrames(document);
  lo_invalidateBox(document);
  return LO_WIDGET_OK;
}

void lo_destroyDocumentWidget(lo_Box* box) {
  lo_Box* d = box ? lo_documentOf(box) : nullptr;
  if (d && d->widget) wgt_destroy(widgetOf(d));
}

int lo_invalidateBox(lo_Box* box) {
  wgt_Node* frame = frameOf(box);
  if (!frame) return LO_WIDGET_ERROR;
  // A document box passes zeros instead of its own rectangle. Any other box passes its position
  // and size, taken as coordinates in its document's frame widget.
  if (box->kind == LO_BOX_DOCUMENT) {
    wgt_invalidate(frame, 0, 0, 0, 0);
  } else {
    wgt_invalidate(frame, box->x, box->y, box->width, box->height);
  }
  return LO_WIDGET_OK;
}

int lo_invalidateContentRect(lo_Box* box, int dx, int dy, int width, int height) {
  wgt_Node* frame = frameOf(box);
  if (!frame) return LO_WIDGET_ERROR;
  // Steps inwards over margin, border and padding. With x 10, left margin 5, border 1, padding 4
  // and dx 3, the rectangle starts at 10 + 10 + 3 = 23. A box without a style has nothing to step
  // over.
  int left = box->x, top = box->y;
  if (const css_Style* s = box->style) {
    left += s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT];
    top += s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP];
  }
  wgt_invalidate(frame, left + dx, top + dy, width, height);
  return LO_WIDGET_OK;
}

// Recurses through frames nested in frames but leaves out the document it is given, which is why
// lo_paintDocument invalidates that one separately.
void lo_invalidateFrames(lo_Box* box) {
  if (!box || box->kind != LO_BOX_DOCUMENT) return;
  for (lo_BoxEntry* e = lo_docData(box)->frameBoxes.first; e; e = e->next) {
    if (!e->box || e->box->kind != LO_BOX_DOCUMENT) continue;
    lo_invalidateBox(e->box);
    lo_invalidateFrames(e->box);
  }
}

int lo_getScrollPos(lo_Box* document, int* x, int* y) {
  if (!document || document->kind != LO_BOX_DOCUMENT || !document->widget) return LO_WIDGET_ERROR;
  wgt_getScrollPos(widgetOf(document), x, y);
  return LO_WIDGET_OK;
}

int lo_getViewSize(lo_Box* document, int* w, int* h) {
  if (!document || document->kind != LO_BOX_DOCUMENT || !document->widget) return LO_WIDGET_ERROR;
  wgt_getViewSize(widgetOf(document), w, h);
  return LO_WIDGET_OK;
}

int lo_scrollBy(lo_Box* document, int dx, int dy) {
  int x = 0, y = 0, vw = 0, vh = 0;
  if (lo_getScrollPos(document, &x, &y) != LO_WIDGET_OK) return LO_WIDGET_ERROR;
  lo_getViewSize(document, &vw, &vh);
  const lo_DocumentData* d = lo_docData(document);
  // The upper limit is applied first and zero last. With content height 1000 and view height 600
  // the limit is 400, so 350 + 100 ends at 400. Content smaller than the view gives a negative
  // limit, and the result is then 0.
  auto clamp = [](int v, int limit) {
    if (v > limit) v = limit;
    return v < 0 ? 0 : v;
  };
  const int nx = clamp(x + dx, d->contentWidth - vw), ny = clamp(y + dy, d->contentHeight - vh);
  if (nx != x || ny != y) wgt_setScrollPos(widgetOf(document), nx, ny);
  return LO_WIDGET_OK;
}

int lo_markControl(lo_Box* document, lo_Box* box, int on) {
  if (!document || !box) return LO_WIDGET_ERROR;
  // A style whose noFocusColor is 1 keeps its focusMark unchanged; the widget focus below is still
  // handled.
  if (box->style && box->style->noFocusColor != 1) box->style->focusMark = uint8_t(on);
  // A marquee is treated like a box without a widget: turning the mark on focuses the document's
  // frame, while turning it off leaves the view's focus alone.
  if (box->widget && box->kind != LO_BOX_MARQUEE) {
    wgt_setFocus(widgetOf(box), on);
  } else if (on == 1 && document->widget) {
    wgt_setFocus(widgetOf(document), on);
  }
  return LO_WIDGET_OK;
}

// ---- Pattern widgets and the frame-border outline

int lo_drawPattern(wgt_Node* widget, gc_Obj* gc, uint32_t colour1, uint32_t colour2) {
  int w = 0, h = 0;
  if (wgt_getSize(widget, &w, &h) != 0) return LO_WIDGET_ERROR;
  // The checker image lives for one draw only. It is released once it has been tiled over the
  // widget, so nothing is kept between paints.
  img_Obj* checker = img_createChecker(colour1, colour2);
  if (!checker) return LO_WIDGET_ERROR;
  gc_drawImageTiled(gc, checker, 0, 0, w, h, 0, 0);
  img_release(checker);
  return LO_WIDGET_OK;
}

wgt_Node* lo_newPatternWidget(wgt_Node* parent, int x, int y, int width, int height, uint32_t colour1, uint32_t colour2,
                              int show) {
  wgt_Node* w = wgt_createPattern(parent, lo_drawPattern, colour1, colour2);
  if (!w) return nullptr;
  wgt_setPosition(w, x, y);
  wgt_setSize(w, width, height);
  // Placed and sized before it is shown. For any `show` other than 1 the widget stays hidden and
  // the caller must show it.
  if (show == 1) wgt_show(w);
  return w;
}

wgt_Node* lo_newBorderOutline(lo_Box* bar) {
  if (!bar || bar->kind != LO_BOX_FRAMEBORDER) return nullptr;
  lo_Box* document = lo_documentOf(bar);
  if (!document || !document->widget) return nullptr;
  return lo_newPatternWidget(widgetOf(document), bar->x, bar->y, bar->width, bar->height, kOutlineLight, kOutlineDark,
                             1);
}

int lo_moveWidget(wgt_Node* widget, int dx, int dy) {
  if (!widget) return LO_WIDGET_ERROR;
  int x = 0, y = 0;
  wgt_getPosition(widget, &x, &y);
  wgt_setPosition(widget, x + dx, y + dy);
  return LO_WIDGET_OK;
}

int lo_freeWidget(wgt_Node* widget) {
  if (!widget) return LO_WIDGET_ERROR;
  wgt_destroy(widget);
  return LO_WIDGET_OK;
}
