// The focus list and the direction-pad navigation (LoFocus.h). The four direction searches are one
// search in a turned frame: a rectangle is turned so that the direction of the move always points to
// smaller "top" values, and the "left" and "right" of the turned rectangle run across the move.
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoImage.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// The gate for the list functions: NULL and boxes that are not documents give NULL, which callers
// treat as an empty list or a failure.
lo_DocumentData* docOf(lo_Box* document) {
  if (!document || document->kind != LO_BOX_DOCUMENT) return nullptr;
  return lo_docData(document);
}

// Stricter than docOf: moves, scrolling commands and focus changes are refused once the document
// is stopped, while the list can still be read.
bool usable(lo_Box* document) {
  lo_DocumentData* d = docOf(document);
  return d && d->state != LO_DOC_STOPPED;
}

// Without a setup the width is 0, which makes the line step 2 and the column step 0.
int emWidth() { return lo_state.setup ? lo_state.setup->emWidth : 0; }
// The vertical scroll step, also the margin navigationFrame takes off the view. An em width of 8
// gives a line step of 18 and a column step of 16.
int lineStep() { return 2 * emWidth() + 2; }
int columnStep() { return 2 * emWidth(); }

// ---- The turned frame

struct Span {
  int top, bottom, left, right;
};

// For down and right the coordinates are negated and the two edges swapped, so top stays the
// smaller value. Moving down, a rectangle at y 100 with height 20 becomes top -120 and bottom
// -100. Up is the default and keeps its coordinates.
Span turn(const lo_Rect& r, int direction) {
  switch (direction) {
    case LO_NAVI_DOWN: return {-(r.y + r.height), -r.y, r.x, r.x + r.width};
    case LO_NAVI_LEFT: return {r.x, r.x + r.width, r.y, r.y + r.height};
    case LO_NAVI_RIGHT: return {-(r.x + r.width), -r.x, r.y, r.y + r.height};
    default: return {r.y, r.y + r.height, r.x, r.x + r.width};
  }
}

bool vertical(int direction) { return direction == LO_NAVI_UP || direction == LO_NAVI_DOWN; }

// Edges that merely touch do not count. The empty rectangle at 0, 0 that lo_linkRect gives for a
// link with nothing visible therefore misses a view whose origin is 0 or more.
bool intersects(const lo_Rect& a, const lo_Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The rectangle clipped to the view; an empty remainder keeps its position inside the view's bounds.
lo_Rect clip(const lo_Rect& r, const lo_Rect& view) {
  const int left = std::max(r.x, view.x);
  const int top = std::max(r.y, view.y);
  // The outer max keeps the width from going negative when the rectangle lies outside the view.
  const int right = std::max(left, std::min(r.x + r.width, view.x + view.width));
  const int bottom = std::max(top, std::min(r.y + r.height, view.y + view.height));
  return {left, top, right - left, bottom - top};
}

// The view, shrunk where the page goes on beyond it so that an entry near such an edge is reached by
// scrolling rather than chosen half hidden.
lo_Rect navigationFrame(lo_Box* document) {
  const lo_DocumentData* d = lo_docData(document);
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  const int column = columnStep();
  const int line = lineStep();
  // The far edges are tested first, while sx and sy still hold the real scroll position. With
  // content height 1000, view height 400, sy 100 and a line step of 18, the frame ends up at y 118
  // with height 364.
  if (d->contentWidth - vw - sx >= column) vw -= column;
  if (d->contentHeight - vh - sy >= line) vh -= line;
  if (sx >= column) {
    sx += column;
    vw -= column;
  }
  if (sy >= line) {
    sy += line;
    vh -= line;
  }
  return {sx, sy, std::max(vw, 0), std::max(vh, 0)};
}

// Zero when the middle of the reference lies within the entry's extent, so entries straight ahead
// differ just by their distance along the move.
int distanceAcross(int middle, const Span& e) {
  if (middle < e.left) return e.left - middle;
  if (middle > e.right) return middle - e.right;
  return 0;
}

// Works on turned spans. An entry wholly past the reference's leading edge qualifies, for left and
// right moves only if the two also overlap across the move. One that overlaps the reference along
// the move must start and end further on and share the cross range. Moving up from 100 to 120, an
// entry from 95 to 115 counts only when it shares columns with the reference.
bool firstPassCandidate(const Span& e, const Span& r, int direction) {
  const bool across = e.left < r.right && r.left < e.right;
  if (!vertical(direction) && !across) return false;
  if (e.bottom <= r.top) return true;
  return e.top < r.top && e.bottom < r.bottom && across;
}

// The row winner (nearest along the move) against the nearest entry by distance.
lo_FocusEntry* firstPass(const lo_Rect& frame, lo_FocusEntry* list, lo_FocusEntry* current, const lo_Rect& reference,
                         bool withReferenceBox, int direction) {
  const Span r = turn(reference, direction);
  const int middle = r.left + ((r.right - r.left) >> 1);
  lo_FocusEntry* row = nullptr;
  lo_FocusEntry* nearest = nullptr;
  Span rowSpan{}, nearSpan{};
  int rowDistance = 0, nearDistance = 0;
  for (lo_FocusEntry* e = list; e; e = e->next) {
    // When the search starts from a box, the current entry is a candidate like the others, because
    // the box and not the entry is the origin.
    if (e == current && !withReferenceBox) continue;
    const lo_Rect full = lo_focusRect(e);
    if (!intersects(full, frame)) continue;
    const Span s = turn(clip(full, frame), direction);
    if (!firstPassCandidate(s, r, direction)) continue;
    const double a = distanceAcross(middle, s);
    const double b = r.top - s.bottom;
    // Scaled before the cut to int, so distances less than a pixel apart can still be told apart:
    // offsets 3 and 4 give 5 times 10.5, stored as 52.
    const int d = int(std::sqrt(a * a + b * b) * 10.5);
    // The largest turned bottom is the closest along the move. Equal bottoms go to the smaller
    // distance, and a full tie to the earlier entry in the list.
    if (!row || s.bottom > rowSpan.bottom || (s.bottom == rowSpan.bottom && d < rowDistance)) {
      row = e;
      rowSpan = s;
      rowDistance = d;
    }
    if (!nearest || d < nearDistance) {
      nearest = e;
      nearSpan = s;
      nearDistance = d;
    }
  }
  // The two winners overlap along the move, so they stand in the same row. If they also lie side
  // by side, the nearer one wins: moving up, a row winner from 80 to 100 at the far right loses to
  // a nearest entry from 78 to 98 just above the reference.
  if (row && nearest != row && rowSpan.top < nearSpan.bottom) {
    const bool beside = nearSpan.right <= rowSpan.left || nearSpan.left >= rowSpan.right;
    if (beside) return nearest;
  }
  return row;
}

// Entries off the row: taken within a cone around the move, the nearest by straight distance.
lo_FocusEntry* secondPass(const lo_Rect& frame, lo_FocusEntry* list, lo_FocusEntry* current, const lo_Rect& reference,
                          int direction) {
  // Reached when the first pass finds nothing. It uses plain page coordinates and compares top
  // left corners: p is the progress along the move, q the sideways offset.
  lo_FocusEntry* best = nullptr;
  int bestDistance = 0;
  for (lo_FocusEntry* e = list; e; e = e->next) {
    if (e == current) continue;
    const lo_Rect full = lo_focusRect(e);
    if (!intersects(full, frame)) continue;
    const lo_Rect c = clip(full, frame);
    long p = 0, q = 0;
    switch (direction) {
      case LO_NAVI_UP: p = reference.y - c.y; break;
      case LO_NAVI_DOWN: p = c.y - reference.y; break;
      case LO_NAVI_LEFT: p = reference.x - c.x; break;
      default: p = c.x - reference.x; break;
    }
    // Entries level with or behind the reference are out, which also keeps p above 0 for the
    // division in the sideways case.
    if (p <= 0) continue;
    if (vertical(direction)) {
      // At least 1, since q is the divisor here. Progress must be a fifth of the sideways offset
      // or more: 10 down with 50 across gives 200 and passes, 10 with 51 gives 196 and fails.
      q = std::max(1L, std::labs(long(c.x) - reference.x));
      if (p * 1000 / q < 200) continue;
    } else {
      q = std::labs(long(c.y) - reference.y);
      // The sideways cone is much narrower: the vertical offset must stay under a fifth of the
      // progress. For a progress of 100, an offset of 19 passes and 20 fails.
      if (q * 1000 / p >= 200) continue;
    }
    const int d = int(std::sqrt(double(p) * double(p) + double(q) * double(q)));
    // Equal distances go to the later entry, unlike in the first pass.
    if (!best || d <= bestDistance) {
      best = e;
      bestDistance = d;
    }
  }
  return best;
}

lo_FocusEntry* navigate(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* referenceBox,
                        int direction) {
  if (!usable(document)) return nullptr;
  // With nothing to start from, the first entry of the list is the answer.
  if (!current && !referenceBox) return list;
  const lo_Rect frame = navigationFrame(document);
  lo_Rect reference;
  // A reference box shrinks to its top left corner, moved one pixel against the direction of the
  // move. Going down, an entry that starts at the box's own top thus still counts as ahead.
  if (referenceBox)
    reference = {referenceBox->x, referenceBox->y + (direction == LO_NAVI_UP ? 1 : -1), 0, 0};
  else
    reference = lo_focusRect(current);
  // The candidates are clipped to the same frame, so both sides of the comparison use the same
  // bounds.
  reference = clip(reference, frame);
  if (lo_FocusEntry* found = firstPass(frame, list, current, reference, referenceBox != nullptr, direction))
    return found;
  if (lo_FocusEntry* found = secondPass(frame, list, current, reference, direction)) return found;
  // From an entry, getting current back means that no move was possible, and move() then tries
  // scrolling. From a box, NULL lets lo_focusNear turn to the other direction.
  return referenceBox ? nullptr : current;
}

// ---- Reading FOCUSNAVI

bool isSeparator(char c) { return c == '\t' || c == ':' || c == ';'; }

// The next token from *at; an owned copy (empty string for an empty token), NULL on no memory.
char* nextToken(const char** at) {
  // Steps over leading blanks and separators, so empty fields between separators vanish. An
  // unquoted token runs to the next separator and keeps blanks inside it.
  const char* p = *at;
  while (*p == ' ' || isSeparator(*p)) ++p;
  const char* start = p;
  const char* end;
  // Within quotes separators are ordinary text, so "a;b" is one token. A line break or the end of
  // the text closes an unfinished quote.
  if (*p == '"' || *p == '\'') {
    const char quote = *p++;
    start = p;
    while (*p && *p != quote && *p != '\n' && *p != '\r') ++p;
    end = p;
    if (*p == quote) ++p;
  } else {
    while (*p && !isSeparator(*p)) ++p;
    end = p;
  }
  *at = p;
  return lo_copyText(start, int(end - start));
}

// The index is the slot in lo_NaviTargets::name, which move() reads with its direction, so the
// order must match the LO_NAVI values.
const char* const kNaviNames[LO_NAVI_COUNT] = {"navi-up", "navi-down", "navi-left", "navi-right"};

// ---- Marks

// The focus mark of one box (its widget gets the view's focus); lo_repaintEntry repaints it.
void markBox(lo_Box* box, int on) {
  // A box outside a document has no control to mark, so the flag goes straight into its style.
  lo_Box* document = lo_documentOf(box);
  if (document) {
    lo_markControl(document, box, on ? 1 : 0);
  } else if (box->style) {
    box->style->focusMark = uint8_t(on ? 1 : 0);
  }
}

void scrollBy(lo_Box* document, int dx, int dy) {
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  lo_scrollDocument(document, sx + dx, sy + dy);
}

// One axis of lo_scrollEntryIntoView: the new view start.
int intoView(int start, int size, int viewStart, int viewSize) {
  // With a view starting at 100 of size 50, an entry at 140 of size 20 moves the view start to
  // 110. An entry at least as large as the view shows its start instead of its end.
  if (start < viewStart) return start;
  if (start + size > viewStart + viewSize) return size < viewSize ? start + size - viewSize : start;
  return viewStart;
}

// One axis of lo_scrollNearEdge: the change of the view start.
int nearEdge(int start, int size, int viewStart, int viewSize, int step) {
  // Steps back when the entry begins before the view and less than one step of it shows, forward
  // when it begins within the last step. For a view from 100 to 300 and step 18, an entry at 285
  // gives 18, and one at 90 of size 20 gives -18.
  if (start < viewStart && start + size - viewStart < step) return -step;
  if (start >= viewStart + viewSize - step) return step;
  return 0;
}

using Search = lo_FocusEntry* (*)(lo_Box*, lo_FocusEntry*, lo_FocusEntry*);

// These two drop the reference box so that all four searches fit one function table.
lo_FocusEntry* searchUp(lo_Box* d, lo_FocusEntry* l, lo_FocusEntry* c) { return lo_navUp(d, l, c, nullptr); }
lo_FocusEntry* searchDown(lo_Box* d, lo_FocusEntry* l, lo_FocusEntry* c) { return lo_navDown(d, l, c, nullptr); }

lo_FocusEntry* move(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, int direction) {
  if (!usable(document)) return current;
  // Both tables are indexed by direction and must keep the order of the LO_NAVI values.
  static const Search searches[LO_NAVI_COUNT] = {searchUp, searchDown, lo_navLeft, lo_navRight};
  static const int steps[LO_NAVI_COUNT] = {LO_STEP_UP, LO_STEP_DOWN, LO_STEP_LEFT, LO_STEP_RIGHT};
  lo_FocusEntry* found;
  bool scrolled = false;
  // A FOCUSNAVI target replaces the geometric search. If no visible entry bears the name,
  // lo_findNamedEntry returns current and the focus stays, without scrolling.
  if (current && current->naviTargets && current->naviTargets->name[direction]) {
    found = lo_findNamedEntry(document, list, current, current->naviTargets->name[direction]);
  } else {
    found = searches[direction](document, list, current);
    // Nothing ahead in the frame: scroll one step and search again.
    if (!found || found == current) {
      found = lo_scrollAndRetry(document, list, current, steps[direction]);
      scrolled = true;
    }
  }
  // After a retry the view has already moved by one step, so a second adjustment is left out.
  if (found && found != current && !scrolled) lo_scrollNearEdge(document, found);
  if (found) lo_setFocus(document, found, LO_FOCUS_GIVE);
  return found;
}

// After a scroll: the start entry when still visible, else the first visible one from it.
lo_FocusEntry* keepVisible(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* start, int walk) {
  // The walk follows the scroll direction. When no entry on that side is visible,
  // lo_firstVisibleEntry hands back the start, so the focus can remain on an entry outside the
  // view.
  if (!start) return nullptr;
  lo_FocusEntry* e = lo_entryVisible(document, start) == 0 ? start : lo_firstVisibleEntry(document, list, start, walk);
  lo_setFocus(document, e, LO_FOCUS_GIVE);
  return e;
}

lo_FocusEntry* scrollMove(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* start, int dx, int dy, int walk) {
  if (!usable(document)) return start;
  scrollBy(document, dx, dy);
  return keepVisible(document, list, start, walk);
}

}  // namespace

// ---- The list

lo_NaviTargets* lo_parseFocusNavi(const char* text) {
  // Reads name and value pairs until a name comes out empty. The result belongs to the caller, who
  // releases it with lo_freeNaviTargets; it stays NULL when no known name with a value was found.
  if (!text) return nullptr;
  lo_NaviTargets* targets = nullptr;
  const char* at = text;
  for (;;) {
    char* name = nextToken(&at);
    if (!name || !*name) {
      if (name) E_free(nullptr, name);
      break;
    }
    // Read even when the name is unknown, so that the next token is a name again.
    char* value = nextToken(&at);
    int slot = -1;
    for (int i = 0; i < LO_NAVI_COUNT; ++i)
      if (strcasecmp(name, kNaviNames[i]) == 0) slot = i;
    E_free(nullptr, name);
    if (!value) break;
    if (slot >= 0 && *value) {
      if (!targets) targets = static_cast<lo_NaviTargets*>(E_calloc(nullptr, sizeof(lo_NaviTargets)));
      // The first value for a direction wins. Clearing the local pointer passes ownership to the
      // record; otherwise the free below would release a string still in use.
      if (targets && !targets->name[slot]) {
        targets->name[slot] = value;
        value = nullptr;
      }
    }
    if (value) E_free(nullptr, value);
    if (!*at) break;
  }
  return targets;
}

void lo_freeNaviTargets(lo_NaviTargets* targets) {
  if (!targets) return;
  for (char* name : targets->name)
    if (name) E_free(nullptr, name);
  E_free(nullptr, targets);
}

namespace {

lo_FocusEntry* newEntry(int kind, lo_Box* box, int tabIndex, void* area) {
  auto* e = static_cast<lo_FocusEntry*>(E_calloc(nullptr, sizeof(lo_FocusEntry)));
  if (!e) return nullptr;
  e->kind = int8_t(kind);
  e->box = box;
  // The index is cut to 16 bits before the sign test, so a negative result such as that of 40000
  // counts as no tab index.
  e->tabIndex = int16_t(tabIndex) < 0 ? int16_t(0) : int16_t(tabIndex);
  e->area = area;
  return e;
}

// A NULL predecessor puts the entry at the front. The old first entry is read up front because the
// test at the end asks whether the list was empty.
void linkAfter(lo_DocumentData* d, lo_FocusEntry* e, lo_FocusEntry* after) {
  auto* first = static_cast<lo_FocusEntry*>(d->focusFirst);
  e->prev = after;
  e->next = after ? after->next : first;
  if (e->prev)
    e->prev->next = e;
  else
    d->focusFirst = e;
  if (e->next)
    e->next->prev = e;
  else
    d->focusLast = e;
  // The first entry of an empty list becomes current when there is none yet; no mark is set and no
  // event is sent here.
  if (!d->focusCurrent && !first) d->focusCurrent = e;
}

}  // namespace

lo_FocusEntry* lo_addFocusEntry(lo_Box* document, int kind, lo_Box* box, int tabIndex, void* area) {
  lo_DocumentData* d = docOf(document);
  if (!d) return nullptr;
  lo_FocusEntry* e = newEntry(kind, box, tabIndex, area);
  if (!e) return nullptr;
  if (box && box->node) {
    if (char* navi = lo_getAttrText(box->node, "FOCUSNAVI")) {
      e->naviTargets = lo_parseFocusNavi(navi);
      E_free(nullptr, navi);
    }
  }
  // Entries without a tab index go to the end in the order they are added.
  lo_FocusEntry* after = static_cast<lo_FocusEntry*>(d->focusLast);
  if (e->tabIndex > 0) {
    after = nullptr;
    for (auto* p = static_cast<lo_FocusEntry*>(d->focusFirst); p; p = p->next) {
      // Stops at a larger index or at the first entry without one, so equal indexes keep their
      // order of arrival. With 1, 3 and 0 in the list, a new 2 goes between 1 and 3.
      if (p->tabIndex <= 0 || p->tabIndex > e->tabIndex) break;
      after = p;
    }
  }
  linkAfter(d, e, after);
  return e;
}

// The caller picks the position and no tab index applies. The rectangle is relative to the box,
// and lo_entryRect adds the box's position.
lo_FocusEntry* lo_addAreaEntry(lo_Box* document, int kind, lo_Box* box, lo_FocusEntry* after, void* area,
                               const lo_Rect& areaRect) {
  lo_DocumentData* d = docOf(document);
  if (!d) return nullptr;
  lo_FocusEntry* e = newEntry(kind, box, 0, area);
  if (!e) return nullptr;
  e->areaRect = areaRect;
  linkAfter(d, e, after);
  return e;
}

// Entries own their navigation targets but not their boxes or map areas, so those are left alone.
void lo_freeFocusList(lo_Box* document) {
  lo_DocumentData* d = docOf(document);
  if (!d) return;
  auto* e = static_cast<lo_FocusEntry*>(d->focusFirst);
  while (e) {
    lo_FocusEntry* next = e->next;
    lo_freeNaviTargets(e->naviTargets);
    E_free(nullptr, e);
    e = next;
  }
  d->focusFirst = d->focusLast = nullptr;
}

lo_FocusEntry* lo_focusFirst(lo_Box* document) {
  lo_DocumentData* d = docOf(document);
  return d ? static_cast<lo_FocusEntry*>(d->focusFirst) : nullptr;
}

lo_FocusEntry* lo_focusLast(lo_Box* document) {
  lo_DocumentData* d = docOf(document);
  return d ? static_cast<lo_FocusEntry*>(d->focusLast) : nullptr;
}

lo_FocusEntry* lo_focusCurrent(lo_Box* document) {
  lo_DocumentData* d = docOf(document);
  return d ? static_cast<lo_FocusEntry*>(d->focusCurrent) : nullptr;
}

// Area entries are skipped although they may share the same box; lo_findAreaEntry looks for those.
lo_FocusEntry* lo_findFocusEntry(lo_Box* document, lo_Box* box) {
  for (lo_FocusEntry* e = lo_focusFirst(document); e; e = e->next)
    if (e->kind == LO_FOCUS_ELEMENT && e->box == box) return e;
  return nullptr;
}

// Both box and area must match, so two boxes using the same area keep separate entries.
lo_FocusEntry* lo_findAreaEntry(lo_Box* document, lo_Box* box, void* area) {
  for (lo_FocusEntry* e = lo_focusFirst(document); e; e = e->next)
    if (e->kind == LO_FOCUS_AREA && e->box == box && e->area == area) return e;
  return nullptr;
}

lo_FocusEntry* lo_focusEntryAt(lo_Box* document, int n) {
  lo_FocusEntry* e = lo_focusFirst(document);
  for (int i = 0; e && i < n; ++i) e = e->next;
  // A negative n would leave the loop at the first entry, hence the extra test. An n past the end
  // gives NULL.
  return n < 0 ? nullptr : e;
}

// Counts from 0; -1 also covers a document with no current entry.
int lo_focusIndex(lo_Box* document) {
  lo_FocusEntry* current = lo_focusCurrent(document);
  int n = 0;
  for (lo_FocusEntry* e = lo_focusFirst(document); e; e = e->next, ++n)
    if (e == current) return n;
  return -1;
}

// ---- Geometry

lo_Rect lo_entryRect(const lo_FocusEntry* entry) {
  if (!entry || !entry->box) return {0, 0, 0, 0};
  const lo_Box* b = entry->box;
  if (entry->kind == LO_FOCUS_AREA)
    return {b->x + entry->areaRect.x, b->y + entry->areaRect.y, entry->areaRect.width, entry->areaRect.height};
  return {b->x, b->y, b->width, b->height};
}

// Walks the boxes below the anchor and follows the highest visible one instead of the union, so a
// link wrapped over several lines is judged by its top line. A link with nothing visible gives an
// empty rectangle.
lo_Rect lo_linkRect(lo_Box* anchor) {
  lo_Rect best{0, 0, 0, 0};
  bool found = false;
  lo_Box* b = anchor ? anchor->child : nullptr;
  while (b) {
    const bool nestedLink = b->elementId == LO_EL_A;
    if (!nestedLink && b->kind != LO_BOX_PLAIN && b->width > 0 && b->height > 0) {
      if (!found) {
        best = {b->x, b->y, b->width, b->height};
        found = true;
      } else if (b->y < best.y) {
        // Size and top come from the higher box, while the left edge is the smaller of the two.
        best = {std::min(b->x, best.x), b->y, b->width, b->height};
      }
    }
    // Depth first below the anchor, not into a nested link.
    if (b->child && !nestedLink) {
      b = b->child;
      continue;
    }
    while (b && b != anchor && !b->next) b = b->parent;
    // Climbing back up to the anchor ends the walk, so the anchor's own siblings are not visited.
    if (!b || b == anchor) break;
    b = b->next;
  }
  return best;
}

// The direction searches use this rectangle. Visibility tests and scrolling use lo_entryRect,
// which takes the link's own box.
lo_Rect lo_focusRect(const lo_FocusEntry* entry) {
  if (entry && entry->kind == LO_FOCUS_ELEMENT && entry->box && entry->box->elementId == LO_EL_A)
    return lo_linkRect(entry->box);
  return lo_entryRect(entry);
}

// Needs a document box, as the data is read without a test. The stored values are the fallback
// when no widget answers.
void lo_getView(lo_Box* document, int* sx, int* sy, int* vw, int* vh) {
  const lo_DocumentData* d = lo_docData(document);
  *sx = d->scrollX;
  *sy = d->scrollY;
  *vw = d->frameWidth;
  *vh = d->frameHeight;
  // A document on screen: its frame widget holds the scroll position and the view size.
  if (lo_getScrollPos(document, sx, sy) == LO_WIDGET_OK) lo_getViewSize(document, vw, vh);
}

void lo_scrollDocument(lo_Box* document, int x, int y) {
  lo_DocumentData* d = docOf(document);
  if (!d) return;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  // The outer max comes last, so content smaller than the view ends at 0: width 500 in a view of
  // 640 gives -140, then 0.
  x = std::max(0, std::min(x, d->contentWidth - vw));
  y = std::max(0, std::min(y, d->contentHeight - vh));
  d->scrollX = x;
  d->scrollY = y;
  // The widget takes a difference, so it gets the clamped target less the position read before the
  // change.
  lo_scrollBy(document, x - sx, y - sy);
}

// Returns 0 for visible and -1 otherwise, so callers compare with 0. Partial overlap with the view
// is enough.
int lo_entryVisible(lo_Box* document, const lo_FocusEntry* entry) {
  if (!docOf(document) || !entry) return -1;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  return intersects(lo_entryRect(entry), {sx, sy, vw, vh}) ? 0 : -1;
}

// ---- Searches

lo_FocusEntry* lo_navUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* reference) {
  return navigate(document, list, current, reference, LO_NAVI_UP);
}
lo_FocusEntry* lo_navDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* reference) {
  return navigate(document, list, current, reference, LO_NAVI_DOWN);
}
lo_FocusEntry* lo_navLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return navigate(document, list, current, nullptr, LO_NAVI_LEFT);
}
lo_FocusEntry* lo_navRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return navigate(document, list, current, nullptr, LO_NAVI_RIGHT);
}

lo_FocusEntry* lo_findNamedEntry(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, const char* name) {
  if (!current || !name || !docOf(document)) return nullptr;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  for (lo_FocusEntry* e = list; e; e = e->next) {
    if (e == current || !e->box || !e->box->node) continue;
    // A target outside the view is passed over, even if its name matches.
    if (!intersects(lo_entryRect(e), {sx, sy, vw, vh})) continue;
    char* own = lo_getAttrText(e->box->node, "NAME");
    const bool match = own && strcasecmp(own, name) == 0;
    // The comparison is done before the copy is released, so both outcomes free it.
    if (own) E_free(nullptr, own);
    if (match) return e;
  }
  // Returning current tells move() to leave the focus where it is.
  return current;
}

// Begins at the neighbour of start, not at start itself, and gives start back when that side has
// nothing visible.
lo_FocusEntry* lo_firstVisibleEntry(lo_Box* document, lo_FocusEntry*, lo_FocusEntry* start, int direction) {
  if (!start) return nullptr;
  for (lo_FocusEntry* e = direction == LO_WALK_BACKWARD ? start->prev : start->next; e;
       e = direction == LO_WALK_BACKWARD ? e->prev : e->next)
    if (lo_entryVisible(document, e) == 0) return e;
  return start;
}

// ---- Focus and marks

void lo_markBoxTree(lo_Box* box, int on) {
  if (!box) return;
  markBox(box, on);
  for (lo_Box* c = box->child; c; c = c->next) {
    // A button or select inside the tree is marked as a whole, and its own content is not entered.
    // The box the call starts from is descended into whatever it is.
    if (c->elementId == LO_EL_BUTTON || c->elementId == LO_EL_SELECT) {
      markBox(c, on);
      continue;
    }
    lo_markBoxTree(c, on);
  }
}

void lo_markEntry(lo_Box*, lo_FocusEntry* entry, int on) {
  if (!entry || !entry->box) return;
  // An area's mark lives in its image box; the image painter draws it over the area's rectangle.
  if (entry->kind == LO_FOCUS_AREA) {
    markBox(entry->box, on);
    const lo_Rect& r = entry->areaRect;
    // The painter gets the area's index in the image's map and its rectangle relative to the image
    // box.
    lo_markArea(entry->box, lo_mapAreaIndex(lo_imageMapOf(entry->box), static_cast<lo_MapArea*>(entry->area)), r.x, r.y,
                r.width, r.height, on);
    return;
  }
  lo_markBoxTree(entry->box, on);
}

void lo_repaintBoxTree(lo_Box* box) {
  if (!box) return;
  // The first box on a branch that is not plain is repainted and ends the descent there; plain
  // boxes just pass the request on to their children.
  if (box->kind != LO_BOX_PLAIN) {
    lo_invalidateBox(box);
    return;
  }
  for (lo_Box* c = box->child; c; c = c->next) lo_repaintBoxTree(c);
}

void lo_repaintEntry(lo_FocusEntry* entry) {
  if (!entry || !entry->box) return;
  if (entry->kind == LO_FOCUS_AREA) {
    const lo_Rect& r = entry->areaRect;
    lo_invalidateContentRect(entry->box, r.x, r.y, r.width, r.height);
    return;
  }
  lo_repaintBoxTree(entry->box);
}

namespace {

// What gets an entry's focus events: its element with a script object, else its document.
dom_Node* focusTarget(lo_Box* document, const lo_FocusEntry* entry) {
  if (!entry || !entry->box) return nullptr;
  if (dom_Node* element = lo_elementOfBox(entry->box)) return element;
  HST_Node* page = lo_docData(document)->frameContext;
  return page ? static_cast<dom_Node*>(HST_getDocument(page)) : nullptr;
}

void focusEvent(dom_Node* node, int type) {
  // Nodes without a script object get no events, and neither does any node outside normal display
  // mode.
  if (!node || !node->scriptObject || lo_state.displayMode != LO_DISPLAY_NORMAL) return;
  // In the DOM a document node has no ownerDocument, so it stands for itself when the session is
  // looked up.
  dom_Node* owner = node->nodeType == DOM_DOCUMENT_NODE ? node : node->ownerDocument;
  js_EventRecord record;
  lo_eventInit(&record, type, node, 0, 0);
  lo_eventSend(node->scriptObject, &record, owner ? int(dom_getDocSessionID(owner)) : 0);
}

bool isTextField(const lo_FocusEntry* entry) { return entry && entry->box && entry->box->kind == LO_BOX_TEXTFIELD; }

// The script side of a focus change: an edited text field that loses the focus gets change first, then
// the old target blur and the new one focus; a text field gaining the focus keeps a copy of its text.
void focusEvents(lo_Box* oldDocument, lo_FocusEntry* old, lo_Box* newDocument, lo_FocusEntry* entry) {
  dom_Node* from = focusTarget(oldDocument, old);
  dom_Node* to = focusTarget(newDocument, entry);
  // Two entries without script elements in one document both resolve to that document, so moving
  // between them sends nothing.
  if (from == to) return;
  const lo_InputHooks* hooks = lo_inputHooks();
  if (isTextField(old) && hooks->textChanged && hooks->textChanged(old->box)) focusEvent(from, JS_EV_CHANGE);
  focusEvent(from, JS_EV_BLUR);
  if (isTextField(entry) && hooks->keepText) hooks->keepText(entry->box);
  focusEvent(to, JS_EV_FOCUS);
}

// The view's focus on the document's frame widget: the document itself is focused.
void focusDocument(lo_Box* document) {
  if (document->widget) wgt_setFocus(static_cast<wgt_Node*>(document->widget), 1);
}

}  // namespace

int lo_setFocus(lo_Box* document, lo_FocusEntry* entry, int mode) {
  lo_DocumentData* d = docOf(document);
  if (!d || d->state == LO_DOC_STOPPED) return -1;
  // The holder is the document that has the focus now, which may be another frame. It has to be
  // looked up before focusSession changes below. If that page is gone, this document takes its
  // place.
  lo_Box* holder = nullptr;
  if (lo_task && lo_task->focusSession && lo_task->focusSession != d->session)
    holder = lo_pageBox(lo_task->focusSession);
  if (!holder || !lo_isLive(holder)) holder = document;
  lo_FocusEntry* old = lo_focusCurrent(holder);
  if (mode != LO_FOCUS_GIVE) {
    // Taking the focus away works just for the entry that holds it; for another one the call
    // succeeds without doing anything.
    if (entry != old) return 0;
    entry = nullptr;
  } else if (lo_task) {
    lo_task->focusSession = d->session;
  }
  // The holder is compared too: NULL in two different documents is still a change of focus.
  if (entry == old && holder == document) {
    // The same entry again: one whose box has no widget of its own leaves the view's focus on the
    // document.
    if (entry && entry->box && !entry->box->widget) focusDocument(document);
    return 0;
  }
  // The old mark is cleared in the document that held it, before the new one is set.
  if (old) {
    lo_markEntry(holder, old, 0);
    lo_repaintEntry(old);
  }
  // Just this document's current entry changes. A different holder keeps its own, so it is still
  // known when the focus returns to that frame.
  d->focusCurrent = entry;
  // A disabled entry becomes current but gets no mark and is not reported to the host.
  if (entry && entry->box && !entry->box->disabled) {
    lo_markEntry(document, entry, 1);
    lo_repaintEntry(entry);
    lo_reportFocus(d->session, entry);
  } else {
    focusDocument(document);  // no entry, or a disabled one: the document itself is focused
  }
  // Sent last, when the marks and the current entry already show the new state.
  focusEvents(holder, old, document, entry);
  return 0;
}

namespace {

// The tag the host is told for an entry; NULL for elements it does not know.
const char* noticeTag(const lo_FocusEntry* entry) {
  if (entry->kind == LO_FOCUS_AREA) return "AREA";
  switch (entry->box->elementId) {
    case LO_EL_A: return "A";
    case LO_EL_INPUT: return "INPUT";
    case LO_EL_SELECT: return "SELECT";
    case LO_EL_TEXTAREA: return "TEXTAREA";
    case LO_EL_BUTTON: return "BUTTON";
    default: return nullptr;
  }
}

// The ACTION of the control's form: the enclosing FORM, else the next one in document order.
char* formAction(dom_Node* node) {
  for (dom_Node* n = node; n; n = dom_getParentNode(n))
    if (lo_elementIdOf(n) == LO_EL_FORM) return lo_getAttrText(n, "ACTION");
  // Document order: first child, then next sibling, then the next sibling of the closest ancestor
  // that has one. Climbing past the root makes n NULL and ends the search with no action.
  for (dom_Node* n = node; n;) {
    dom_Node* next = dom_getFirstChild(n);
    while (!next && n) {
      next = dom_getNextSibling(n);
      if (!next) n = dom_getParentNode(n);
    }
    n = next;
    if (n && lo_elementIdOf(n) == LO_EL_FORM) return lo_getAttrText(n, "ACTION");
  }
  return nullptr;
}

}  // namespace

int lo_reportFocus(int session, const lo_FocusEntry* entry) {
  lo_Box* document = lo_pageBox(session);
  if (!entry || !entry->box || !document || !lo_isLive(document)) return -1;
  const char* tag = noticeTag(entry);
  // A map area has no node here, so its notice carries the tag alone.
  dom_Node* node = entry->kind == LO_FOCUS_AREA ? static_cast<dom_Node*>(nullptr) : entry->box->node;
  char* url = nullptr;
  char* parameter = nullptr;
  if (node) {
    url = entry->box->elementId == LO_EL_A ? lo_getAttrText(node, "HREF") : formAction(node);
    parameter = lo_getAttrText(node, "FOCUSPARAM");
  }
  const char* texts[3] = {tag, url, parameter};
  // One block holds the notice followed by its strings, with their terminators. A tag "A" and a
  // URL of 10 characters add 2 and 11 bytes.
  size_t size = sizeof(lo_FocusNotice);
  for (const char* t : texts)
    if (t) size += strlen(t) + 1;
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size));
  int result = -1;
  if (block) {
    // Zeroed, so a missing text stays NULL in the notice.
    lo_FocusNotice notice{};
    // The slots point into the same block, behind the notice, so the block must be kept whole for
    // as long as the notice is read.
    p32<char>* slots[3] = {&notice.tag, &notice.url, &notice.parameter};
    char* at = reinterpret_cast<char*>(block + sizeof notice);
    for (int i = 0; i < 3; ++i) {
      if (!texts[i]) continue;
      *slots[i] = at;
      const size_t n = strlen(texts[i]) + 1;
      memcpy(at, texts[i], n);
      at += n;
    }
    memcpy(block, &notice, sizeof notice);
    // The block goes along with the message and is not freed here; the attribute copies below are,
    // since their text has been copied into it.
    result = lo_queueMessage(MQ_PS, session, PS_EV_LAYOUT_3D, 0, 0, int(size), block) ? 0 : -1;
  }
  if (url) E_free(nullptr, url);
  if (parameter) E_free(nullptr, parameter);
  return result;
}

int lo_focusBox(lo_Box* document, lo_Box* box, int mode) {
  // Climbs to the closest ancestor with an entry, so text inside a link focuses the link. The
  // document box itself is not tried, and -1 means nothing around the box takes focus.
  for (lo_Box* b = box; b && b != document; b = b->parent)
    if (lo_FocusEntry* e = lo_findFocusEntry(document, b)) return lo_setFocus(document, e, mode);
  return -1;
}

lo_FocusEntry* lo_focusNear(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, lo_Box* box) {
  if (!list) return current;
  if (box) {
    // A box with an entry of its own becomes the starting point in place of the entry passed in.
    if (lo_FocusEntry* own = lo_findFocusEntry(document, box)) current = own;
  } else {
    if (!current) return list;
    box = current->box;
  }
  if (!current) current = list;
  // Searching from a box can return the current entry itself, so that result also leads to the
  // upward search. If both directions fail, current stays.
  lo_FocusEntry* found = lo_navDown(document, list, current, box);
  if (!found || found == current) found = lo_navUp(document, list, current, box);
  return found ? found : current;
}

// ---- Scrolling

void lo_scrollEntryIntoView(lo_Box* document, const lo_FocusEntry* entry) {
  if (!usable(document) || !entry) return;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  const lo_Rect r = lo_entryRect(entry);
  // The axes are handled separately, and lo_scrollDocument clamps the result to the page.
  lo_scrollDocument(document, intoView(r.x, r.width, sx, vw), intoView(r.y, r.height, sy, vh));
}

int lo_scrollFocusIntoView(lo_Box* document) {
  if (!usable(document)) return 0;
  int sx, sy, vw, vh, nx, ny;
  lo_getView(document, &sx, &sy, &vw, &vh);
  // Without a current entry this does nothing, and the comparison below reports 0.
  lo_scrollEntryIntoView(document, lo_focusCurrent(document));
  lo_getView(document, &nx, &ny, &vw, &vh);
  return sx != nx || sy != ny ? 1 : 0;
}

void lo_scrollNearEdge(lo_Box* document, const lo_FocusEntry* entry) {
  if (!usable(document) || !entry) return;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  const lo_Rect r = lo_entryRect(entry);
  scrollBy(document, nearEdge(r.x, r.width, sx, vw, columnStep()), nearEdge(r.y, r.height, sy, vh, lineStep()));
}

// At the edge of the page current comes back at once. Otherwise the view moves one step and stays
// there even if the search finds nothing, so a long stretch without entries is crossed step by
// step with repeated commands.
lo_FocusEntry* lo_scrollAndRetry(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current, int step) {
  if (!usable(document)) return current;
  const lo_DocumentData* d = lo_docData(document);
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  lo_FocusEntry* found = nullptr;
  switch (step) {
    case LO_STEP_UP:
      if (sy <= 0) return current;
      scrollBy(document, 0, -lineStep());
      found = lo_navUp(document, list, current, nullptr);
      break;
    case LO_STEP_DOWN:
      if (sy + vh >= d->contentHeight) return current;
      scrollBy(document, 0, lineStep());
      found = lo_navDown(document, list, current, nullptr);
      break;
    case LO_STEP_LEFT:
      if (sx <= 0) return current;
      scrollBy(document, -columnStep(), 0);
      found = lo_navLeft(document, list, current);
      break;
    case LO_STEP_RIGHT:
      if (sx + vw >= d->contentWidth) return current;
      scrollBy(document, columnStep(), 0);
      found = lo_navRight(document, list, current);
      break;
    default: return current;
  }
  return found ? found : current;
}

// ---- Commands

lo_FocusEntry* lo_moveUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return move(document, list, current, LO_NAVI_UP);
}
lo_FocusEntry* lo_moveDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return move(document, list, current, LO_NAVI_DOWN);
}
lo_FocusEntry* lo_moveLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return move(document, list, current, LO_NAVI_LEFT);
}
lo_FocusEntry* lo_moveRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return move(document, list, current, LO_NAVI_RIGHT);
}

namespace {

int viewHeight(lo_Box* document) {
  // The page commands call this before scrollMove tests the document, so a missing one has to be
  // handled here.
  if (!docOf(document)) return 0;
  int sx, sy, vw, vh;
  lo_getView(document, &sx, &sy, &vw, &vh);
  return vh;
}

lo_FocusEntry* tabTo(lo_Box* document, lo_FocusEntry* e) {
  if (!e) return nullptr;
  // Tabbing can reach entries far outside the view, so the entry is scrolled in before it gets the
  // focus.
  lo_scrollEntryIntoView(document, e);
  if (e->box) lo_setFocus(document, e, LO_FOCUS_GIVE);
  return e;
}

}  // namespace

lo_FocusEntry* lo_focusPrevious(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  if (!usable(document)) return current;
  lo_FocusEntry* e = current ? current : list;
  // The first entry wraps to the last. With no current entry the list start is used, which has no
  // predecessor and so also leads to the last.
  e = (e && e->prev) ? e->prev : lo_focusLast(document);
  return tabTo(document, e);
}

lo_FocusEntry* lo_focusNext(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  if (!usable(document)) return current;
  // The last entry, or none, leads to the start of the list.
  return tabTo(document, (current && current->next) ? current->next : list);
}

lo_FocusEntry* lo_scrollLineUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  // With no current entry the line and column commands start from the head of the list, so the
  // focus may land there.
  return scrollMove(document, list, current ? current : list, 0, -lineStep(), LO_WALK_BACKWARD);
}
lo_FocusEntry* lo_scrollLineDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return scrollMove(document, list, current ? current : list, 0, lineStep(), LO_WALK_FORWARD);
}
lo_FocusEntry* lo_scrollColumnLeft(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return scrollMove(document, list, current ? current : list, -columnStep(), 0, LO_WALK_BACKWARD);
}
lo_FocusEntry* lo_scrollColumnRight(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return scrollMove(document, list, current ? current : list, columnStep(), 0, LO_WALK_FORWARD);
}
lo_FocusEntry* lo_pageUp(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  // Current is passed as it is: without one the page scrolls and no focus is set.
  return scrollMove(document, list, current, 0, -viewHeight(document), LO_WALK_BACKWARD);
}
lo_FocusEntry* lo_pageDown(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  return scrollMove(document, list, current, 0, viewHeight(document), LO_WALK_FORWARD);
}

lo_FocusEntry* lo_scrollHome(lo_Box* document, lo_FocusEntry* list, lo_FocusEntry* current) {
  if (!usable(document)) return current;
  lo_scrollDocument(document, 0, 0);
  if (list) lo_setFocus(document, list, LO_FOCUS_GIVE);
  return list;
}

lo_FocusEntry* lo_scrollEnd(lo_Box* document, lo_FocusEntry*, lo_FocusEntry* current) {
  if (!usable(document)) return current;
  // The horizontal position returns to 0. For a page shorter than the view the target is negative,
  // and lo_scrollDocument turns it into 0.
  lo_scrollDocument(document, 0, lo_docData(document)->contentHeight - viewHeight(document));
  lo_FocusEntry* last = lo_focusLast(document);
  if (last) lo_setFocus(document, last, LO_FOCUS_GIVE);
  return last;
}

// ---- Frames

namespace {

// The frames of a page that hold no shown frames themselves, depth first; frames whose load state is
// negative count as absent.
void collectLeafFrames(HST_Node* node, std::vector<lo_Box*>* out) {
  bool inner = false;
  for (HST_Node* c = HST_getChildNode(node); c; c = HST_getNextNode(c))
    if (HST_getState(c) >= 0) {
      inner = true;
      collectLeafFrames(c, out);
    }
  // A frame holding other frames is not a stop itself; its leaves were already added.
  if (inner) return;
  // A leaf without a page box is left out.
  if (lo_Box* d = lo_pageBox(HST_getSessionID(node))) out->push_back(d);
}

}  // namespace

lo_Box* lo_nextFrameDocument(lo_Box* document, int direction) {
  HST_Node* head = HST_getHeadHistoryNode();
  if (!head) return nullptr;
  std::vector<lo_Box*> frames;
  collectLeafFrames(head, &frames);
  if (frames.empty()) return lo_pageBox(HST_getSessionID(head));
  const auto at = std::find(frames.begin(), frames.end(), document);
  const size_t n = frames.size();
  // A document outside the list enters the cycle at the end that fits the direction.
  if (at == frames.end()) return direction == LO_FRAME_BACKWARD ? frames.back() : frames.front();
  const size_t i = size_t(at - frames.begin());
  // Wraps both ways. Adding n before taking off 1 keeps the unsigned index from going below 0: i 0
  // of 3 frames goes back to 2.
  return direction == LO_FRAME_BACKWARD ? frames[(i + n - 1) % n] : frames[(i + 1) % n];
}

int lo_nextFrame(lo_Box* document) {
  lo_Box* next = lo_nextFrameDocument(document, LO_FRAME_FORWARD);
  // Also catches NULL, which comes back when there is no history or no page box.
  if (!usable(next)) return -1;
  if (lo_FocusEntry* first = lo_focusFirst(next)) return lo_setFocus(next, first, LO_FOCUS_GIVE);
  // A frame without entries holds the focus itself.
  if (lo_task) lo_task->focusSession = lo_docData(next)->session;
  return 0;
}
