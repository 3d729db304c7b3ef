// The focus list of a document and the direction-pad navigation over it. Every focusable thing of a
// document (links, form controls, image-map areas, elements made focusable by the page) is an entry of
// its document box's list, in tab order. The moves here pick the next entry in tab order, in one of the
// four directions (geometrically, or by the page's FOCUSNAVI names), or after scrolling by a line, a
// column or a page; they keep the focused entry on screen and set the focus marks that painting shows.
// Everything runs on the layout thread.
#pragma once

#include <cstdint>

#include "platform/p32.h"

struct lo_Box;

enum lo_FocusKind : int8_t {
  LO_FOCUS_ELEMENT = 0,  // an element's box
  LO_FOCUS_AREA = 1,     // an area of an image map: the image box and the area's rectangle
};

// Directions of the FOCUSNAVI targets and of the direction searches.
enum lo_NaviDirection : int { LO_NAVI_UP = 0, LO_NAVI_DOWN = 1, LO_NAVI_LEFT = 2, LO_NAVI_RIGHT = 3 };
constexpr int LO_NAVI_COUNT = 4;

// Steps of lo_scrollAndRetry.
enum lo_ScrollStep : int { LO_STEP_UP = 1, LO_STEP_DOWN = 2, LO_STEP_LEFT = 3, LO_STEP_RIGHT = 4 };
// Walking directions of lo_firstVisibleEntry.
enum lo_WalkDirection : int { LO_WALK_BACKWARD = 1, LO_WALK_FORWARD = 2 };
// Modes of lo_setFocus.
enum lo_FocusMode : int { LO_FOCUS_TAKE_AWAY = 0, LO_FOCUS_GIVE = 1 };
// Directions of lo_nextFrameDocument.
enum lo_FrameWalk : int { LO_FRAME_FORWARD = 0, LO_FRAME_BACKWARD = 1 };

struct lo_Rect {
  int x, y, width, height;
};

// The element NAMEs to go to in each direction (owned, NULL when absent).
struct lo_NaviTargets {
  char* name[LO_NAVI_COUNT];
};

struct lo_FocusEntry {
  lo_FocusEntry* prev;
  lo_FocusEntry* next;
  int8_t kind;  // lo_FocusKind
  lo_Box* box;  // the element's box, or the image box of the area
  int16_t tabIndex;
  void* area;        // the image-map area record (areas only)
  lo_Rect areaRect;  // the area's rectangle relative to its image box (areas only)
  lo_NaviTargets* naviTargets;
};

// ---- The list

// Inserts an entry in tab order: a positive tab index goes after every entry with a tab index 1..T,
// before the first with 0 or a larger one; everything else is appended. A tab index with bit 15 set
// counts as 0. The element's FOCUSNAVI attribute is read into the entry. The first entry of an empty
// list also becomes the current one. NULL on no memory or without a document record.
lo_FocusEntry* lo_addFocusEntry(lo_Box* document, int kind, lo_Box* box, int tabIndex, void* area);
// An area entry right after `after` (at the head when none is given and the list is not empty).
lo_FocusEntry* lo_addAreaEntry(lo_Box* document, int kind, lo_Box* box, lo_FocusEntry* after, void* area,
                               const lo_Rect& areaRect);
void lo_freeFocusList(lo_Box* document);
lo_FocusEntry* lo_findFocusEntry(lo_Box* document, lo_Box* box);  // the element entry of the box
lo_FocusEntry* lo_findAreaEntry(lo_Box* document, lo_Box* box, void* area);
lo_FocusEntry* lo_focusEntryAt(lo_Box* document, int n);
int lo_focusIndex(lo_Box* document);  // -1 without a current entry
lo_FocusEntry* lo_focusLast(lo_Box* document);
lo_FocusEntry* lo_focusFirst(lo_Box* document);
lo_FocusEntry* lo_focusCurrent(lo_Box* document);

// Reads a FOCUSNAVI value into targets; NULL when it names none (or on no memory).
lo_NaviTargets* lo_parseFocusNavi(const char* text);
void lo_freeNaviTargets(lo_NaviTargets* targets);

// ---- Geometry (document coordinates)

lo_Rect lo_entryRect(const lo_FocusEntry* entry);
// The top-most box with a size among the boxes below an A element (up to a nested A); all 0 without.
lo_Rect lo_linkRect(lo_Box* anchor);
lo_Rect lo_focusRect(const lo_FocusEntry* entry);                   // lo_linkRect for links, else lo_entryRect
int lo_entryVisible(lo_Box* document, const lo_FocusEntry* entry);  // 0 when it meets the view, else -1
// The scroll position and view size of the document.
void lo_getView(lo_Box* document, int* sx, int* sy, int* vw, int* vh);
// Scrolls to (x, y), clamped to 0 .. content size - view size.
void lo_scrollDocument(lo_Box* document, int x, int y);

// ---- Searches

lo_FocusEntry* lo_navUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* reference);
lo_FocusEntry* lo_navDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* reference);
lo_FocusEntry* lo_navLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_navRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
// The first visible entry other than the current one whose element's NAME is the name (case folded);
// the current entry when none matches; NULL without a current entry or a name.
lo_FocusEntry* lo_findNamedEntry(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, const char* name);
lo_FocusEntry* lo_firstVisibleEntry(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* start, int direction);

// ---- Focus and marks

// Mode LO_FOCUS_GIVE focuses the entry; any other mode takes the focus away from it when it holds it.
int lo_setFocus(lo_Box* document, lo_FocusEntry* entry, int mode);
// Focuses the nearest ancestor-or-self of the box that has an entry.
int lo_focusBox(lo_Box* document, lo_Box* box, int mode);
lo_FocusEntry* lo_focusNear(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* box);
// Sets (1) or clears (0) the focus marks of an entry; lo_repaintEntry then repaints what they cover.
void lo_markEntry(lo_Box* document, lo_FocusEntry* entry, int on);
void lo_markBoxTree(lo_Box* box, int on);
// Repaints an element entry's boxes (lo_repaintBoxTree) or an area entry's rectangle in its image.
void lo_repaintEntry(lo_FocusEntry* entry);
// Repaints a box of any kind but plain; a plain box has the topmost such boxes below it repainted.
void lo_repaintBoxTree(lo_Box* box);
// The head of the focus notice (0x3d): the tag name ("A", "AREA", "INPUT", ...), the URL (a link's or
// area's HREF, a control's form ACTION) and FOCUSPARAM, each NULL when absent; the texts follow it.
struct lo_FocusNotice {
  p32<char> tag;
  p32<char> url;
  p32<char> parameter;
};
static_assert(sizeof(lo_FocusNotice) == 12);

// Queues the focus notice when the document of the session is live: 0, else -1.
int lo_reportFocus(int session, const lo_FocusEntry* entry);

// ---- Scrolling

int lo_scrollFocusIntoView(lo_Box* document);  // 1 when it scrolled
void lo_scrollEntryIntoView(lo_Box* document, const lo_FocusEntry* entry);
void lo_scrollNearEdge(lo_Box* document, const lo_FocusEntry* entry);
lo_FocusEntry* lo_scrollAndRetry(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, int step);

// ---- Commands: each answers the new current entry

lo_FocusEntry* lo_moveUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_moveDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_moveLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_moveRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_focusPrevious(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_focusNext(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollLineUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollLineDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollColumnLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollColumnRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_pageUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_pageDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollHome(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);
lo_FocusEntry* lo_scrollEnd(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current);

// ---- Frames

// The next (or previous) innermost frame of the current page with a document box after the document's,
// wrapping round; the page's own document box when it has no frames.
lo_Box* lo_nextFrameDocument(lo_Box* document, int direction);
// Gives the focus to the next frame's first entry (or to that frame itself when it has none).
int lo_nextFrame(lo_Box* document);
