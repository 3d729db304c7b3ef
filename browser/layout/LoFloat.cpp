// Float areas: a list of free rectangles in order of y; placing a float cuts it out of every free
// rectangle it overlaps, floats stacking from the outer edges inwards.
#include "browser/layout/LoFloat.h"

#include <algorithm>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"

namespace {

// Left, top and width of a box's content area, in its document's coordinates.
struct Content {
  int left, top, width;
};

// A box's x and y are its outer edge, margin included, so margin, border and padding on the left
// and top are added to reach the content. A box without a style has none of these and its whole
// rectangle counts as content.
Content contentOf(const lo_Box* box) {
  const css_Style* s = box->style;
  if (!s) return {box->x, box->y, box->width};
  return {box->x + s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT],
          box->y + s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP],
          lo_contentWidth(box)};
}

// The container's content range [left, right) and top in the owner's content coordinates.
struct Frame {
  int left, right, top;
};

// Both boxes must already have their positions, because the frame is the difference of their
// content origins. An owner content edge at 10 and a container content edge at 30 with width 100
// give left 20 and right 120. With no container, no owner, or the owner itself, the frame is the
// full area width.
Frame frameOf(const lo_FloatArea* area, const lo_Box* container) {
  if (!container || !area->owner || container == area->owner) return {0, area->width, 0};
  const Content o = contentOf(area->owner);
  const Content c = contentOf(container);
  return {c.left - o.left, c.left - o.left + c.width, c.top - o.top};
}

// Negative when the rectangle and the frame do not meet; lo_getLineSpace clamps that to 0.
int overlap(const lo_FreeRect* r, const Frame& f) {
  return std::min(r->x + r->width, f.right) - std::max(r->x, f.left);
}
bool covers(const lo_FreeRect* r, const Frame& f) { return r->x <= f.left && r->x + r->width >= f.right; }

lo_FreeRect* newRect(int x, int y, int w, int h) {
  auto* r = static_cast<lo_FreeRect*>(E_calloc(nullptr, sizeof(lo_FreeRect)));
  if (r) *r = lo_FreeRect{x, y, w, h, nullptr, nullptr};
  return r;
}

// The node to insert after must exist; the empty head node provides one even when the list has no
// rectangles.
void insertAfter(lo_FloatArea* area, lo_FreeRect* at, lo_FreeRect* r) {
  r->prev = at;
  r->next = at->next;
  if (at->next)
    at->next->prev = r;
  else
    area->tail = r;
  at->next = r;
}

// Must not be called with the head node, since r->prev is used without a test.
void removeRect(lo_FloatArea* area, lo_FreeRect* r) {
  r->prev->next = r->next;
  if (r->next)
    r->next->prev = r->prev;
  else
    area->tail = r->prev;
  E_free(nullptr, r);
}

// The head node stays, so the area can be used again straight away.
void freeRects(lo_FloatArea* area) {
  for (lo_FreeRect* r = area->head->next; r;) {
    lo_FreeRect* next = r->next;
    E_free(nullptr, r);
    r = next;
  }
  area->head->next = nullptr;
  area->tail = area->head;
}

// Cuts the float (x, top, w, h) out of every rectangle from `from` on. False on no memory (the list
// then holds what was cut so far, still ordered and without overlaps).
bool cutFloat(lo_FloatArea* area, lo_FreeRect* from, int x, int top, int w, int h, bool left) {
  const int bottom = top + h;
  for (lo_FreeRect* r = from; r;) {
    // Read before the pieces go in: r is freed below, and the new pieces need no second cut.
    lo_FreeRect* next = r->next;
    const int rBottom = r->y + r->height;
    if (r->y < bottom && rBottom > top) {
      const int bandTop = std::max(r->y, top), bandBottom = std::min(rBottom, bottom);
      // A left float leaves free what lies right of it, a right float what lies left of it. In a
      // rectangle 0 to 300, a left float at 0 of width 100 leaves 100 to 300, and a right float at
      // 220 leaves 0 to 220.
      const int besideLeft = left ? std::max(x + w, r->x) : r->x;
      const int besideRight = left ? r->x + r->width : std::min(x, r->x + r->width);
      lo_FreeRect* at = r;
      // Listed from top to bottom so that the list stays in order of y. A rectangle from y 0 to
      // 100 cut by a float from 20 to 50 becomes 0 to 20 at full width, 20 to 50 beside the float,
      // and 50 to 100 at full width.
      const struct {
        bool wanted;
        int x, y, w, h;
      } pieces[] = {
          {r->y < top, r->x, r->y, r->width, top - r->y},
          {besideRight > besideLeft, besideLeft, bandTop, besideRight - besideLeft, bandBottom - bandTop},
          {rBottom > bottom, r->x, bottom, r->width, rBottom - bottom},
      };
      for (const auto& p : pieces) {
        if (!p.wanted) continue;
        lo_FreeRect* piece = newRect(p.x, p.y, p.w, p.h);
        if (!piece) return false;
        insertAfter(area, at, piece);
        at = piece;
      }
      removeRect(area, r);
    }
    r = next;
  }
  return true;
}

}  // namespace

lo_FloatArea* lo_newFloatArea(lo_Box* owner, int ownerWidth) {
  auto* area = static_cast<lo_FloatArea*>(E_calloc(nullptr, sizeof(lo_FloatArea)));
  E_Held held(area);  // also when the first rectangle finds no memory and the task ends
  lo_FreeRect* head = area ? newRect(0, 0, 0, 0) : nullptr;
  if (!head) return nullptr;
  held.release();
  area->owner = owner;
  area->head = area->tail = head;
  int width = ownerWidth;
  // The zeroed area starts with bottom 0 and no rectangles. An owner width of 200 with margins 5,
  // borders 1 and paddings 4 on both sides gives a content width of 180.
  if (owner && owner->style) {
    const css_Style* s = owner->style;
    width -= s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_LEFT] +
             s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT];
  }
  area->width = width;
  return area;
}

// Here the width is the content width already; nothing is subtracted as in lo_newFloatArea.
void lo_resetFloatArea(lo_FloatArea* area, int width) {
  if (!area) return;
  freeRects(area);
  area->width = width;
  area->bottom = 0;
}

void lo_freeFloatArea(lo_FloatArea* area) {
  if (!area) return;
  freeRects(area);
  E_free(nullptr, area->head);
  E_free(nullptr, area);
}

int lo_placeFloat(lo_FloatArea* area, lo_Box* container, int y, int w, int h, int side, int* outX, int* outY) {
  const Frame f = frameOf(area, container);
  const int Y = y + f.top;
  const bool tooWide = f.right - f.left < w;
  const bool left = side == LO_FLOAT_LEFT;
  lo_FreeRect* found = nullptr;
  if (Y < area->bottom) {
    for (lo_FreeRect* r = area->head->next; r; r = r->next) {
      if (Y >= r->y + r->height) continue;
      // No overlap can exceed the container's width, so a float wider than the container finds no
      // band here and goes below the other floats.
      if (covers(r, f) ? !tooWide : overlap(r, f) >= w) {
        found = r;
        break;
      }
    }
  }
  int top = 0, x = 0;
  if (found) {
    top = std::max(Y, found->y);
    // The float reaches past the known area, so a full-width rectangle is added for the extra
    // height before cutting. With bottom 50, top 30 and height 40 it covers 50 to 70, and bottom
    // becomes 70.
    if (top + h > area->bottom) {
      lo_FreeRect* below = newRect(0, area->bottom, area->width, top + h - area->bottom);
      if (!below) return -1;
      insertAfter(area, area->tail, below);
      area->bottom = top + h;
    }
    x = left || tooWide ? std::max(f.left, found->x) : std::min(f.right, found->x + found->width) - w;
  } else {
    top = area->bottom < Y ? Y : area->bottom;
    // The new rectangle starts at the old bottom even when the float starts lower, so the gap
    // stays listed as free. With bottom 50, Y 80 and height 20 it spans 50 to 100, and the cut
    // leaves 50 to 80 at full width.
    found = newRect(0, area->bottom, area->width, top + h - area->bottom);
    if (!found) return -1;
    insertAfter(area, area->tail, found);
    area->bottom = top + h;
    x = !left && !tooWide ? f.right - w : f.left;
  }
  // Rectangles before the found one end above it, so cutting can start there.
  if (!cutFloat(area, found, x, top, w, h, left)) return -1;
  *outX = x - f.left;
  *outY = top - f.top;
  return 0;
}

int lo_getLineSpace(lo_FloatArea* area, lo_Box* container, int y, int* outOffset, int* outWidth) {
  const Frame f = frameOf(area, container);
  const int Y = y + f.top;
  *outOffset = 0;
  if (Y >= area->bottom) {
    *outWidth = f.right - f.left;
    return 1;
  }
  // Bands do not overlap in y, so the first one holding Y is the answer. A band from 100 to 300 in
  // a frame from 20 to 220 gives offset 80 and width 120.
  for (lo_FreeRect* r = area->head->next; r; r = r->next) {
    if (r->y <= Y && Y < r->y + r->height) {
      *outOffset = std::max(0, r->x - f.left);
      *outWidth = std::max(0, overlap(r, f));
      return 1;
    }
  }
  *outWidth = 0;
  // No rectangle holds Y: the floats take that band completely.
  return 0;
}

int lo_findFloatClear(lo_FloatArea* area, lo_Box* container, int y, int mode, int width) {
  const Frame f = frameOf(area, container);
  const int Y = y + f.top;
  if (Y >= area->bottom) return y;
  for (lo_FreeRect* r = area->head->next; r; r = r->next) {
    if (r->y + r->height <= Y) continue;
    bool ok = false;
    switch (mode) {
      // A band covering the container is accepted whatever width was asked, as no lower band could
      // offer more.
      case LO_CLEAR_ROOM: ok = covers(r, f) || overlap(r, f) >= width; break;
      case LO_CLEAR_LEFT: ok = r->x == 0; break;
      case LO_CLEAR_RIGHT: ok = r->x + r->width == area->width; break;
      case LO_CLEAR_BOTH: ok = r->x == 0 && r->width == area->width; break;
      default: break;
    }
    // A band that already holds y needs no move; a later one gives its top, turned back into
    // container coordinates.
    if (ok) return r->y <= Y ? y : r->y - f.top;
  }
  return area->bottom - f.top;
}
