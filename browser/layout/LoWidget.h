// The widget tree of a page: after every layout the layout task brings the view's widgets in line with
// the box tree. Every document box (the top page and each frame) owns a frame widget of the view, which
// scrolls and whose content the box painter draws (browser/layout/LoPaint.h). Everything here runs on
// the layout task's thread, inside its change bracket.
#pragma once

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
void lo_invalidateFrames(lo_Box* box);
int lo_scrollBy(lo_Box* document, int dx, int dy);
int lo_getScrollPos(lo_Box* document, int* x, int* y);
int lo_getViewSize(lo_Box* document, int* w, int* h);
// Marks a box as focused (or not) and gives the view focus to its widget, or to the document's frame
// widget for a box without one.
int lo_markControl(lo_Box* document, lo_Box* box, int on);
