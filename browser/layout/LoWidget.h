// The widget tree of a page: after every layout the layout task brings the view's widgets in line with
// the box tree. Every document box (the top page and each frame) owns a frame widget of the view, which
// scrolls and whose content the box painter draws (browser/layout/LoPaint.h). Everything here runs on
// the layout task's thread, inside its change bracket.
#pragma once

#include <cstdint>

struct gc_Obj;
struct lo_Box;
struct wgt_Node;

// Results of the widget operations.
enum lo_WidgetResult : int {
  LO_WIDGET_OK = 0,
  LO_WIDGET_ERROR = -100,  // a widget could not be made, or the box has no (or is no) document box
};

// The scrolling value of a frame widget.
enum lo_Scrolling : int { LO_SCROLL_NEVER = 0, LO_SCROLL_AUTO = 1, LO_SCROLL_ALWAYS = 2 };

// Brings the widgets of the document box, of its subtree and of the boxes after it in line with the
// boxes, then invalidates the document and its frames. NULL does nothing.
int lo_paintDocument(lo_Box* document);
int lo_buildWidgets(wgt_Node* parent, lo_Box* box);
wgt_Node* lo_newFrameWidget(wgt_Node* parent, lo_Box* document);
// Destroys the frame widget of the box's document box with every widget inside it.
void lo_destroyDocumentWidget(lo_Box* box);

int lo_invalidateBox(lo_Box* box);
// Invalidates the rectangle at (dx, dy) from the top left of the box's content box (inside its margins,
// borders and paddings) in its document's frame widget.
int lo_invalidateContentRect(lo_Box* box, int dx, int dy, int width, int height);
void lo_invalidateFrames(lo_Box* box);
int lo_scrollBy(lo_Box* document, int dx, int dy);
int lo_getScrollPos(lo_Box* document, int* x, int* y);
int lo_getViewSize(lo_Box* document, int* w, int* h);
// Marks a box as focused (or not) and gives the view focus to its widget, or to the document's frame
// widget for a box without one.
int lo_markControl(lo_Box* document, lo_Box* box, int on);

// A widget that fills its area with a 2 x 2 checker of the two colours (colour 1 at the top left),
// placed in its parent and shown when `show` is 1; null when the view has no room for it.
wgt_Node* lo_newPatternWidget(wgt_Node* parent, int x, int y, int width, int height, uint32_t colour1, uint32_t colour2,
                              int show);
int lo_drawPattern(wgt_Node* widget, gc_Obj* gc, uint32_t colour1, uint32_t colour2);
// The checkered outline over a frame border bar while it is dragged, in its document's frame widget;
// null for a box that is no border bar or whose document has no widget.
wgt_Node* lo_newBorderOutline(lo_Box* bar);
// Moves a widget by (dx, dy) from where it is, or destroys it; LO_WIDGET_ERROR for null.
int lo_moveWidget(wgt_Node* widget, int dx, int dy);
int lo_freeWidget(wgt_Node* widget);
