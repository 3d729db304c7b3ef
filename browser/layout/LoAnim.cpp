// Animation timers: the registries of marquees, animated pictures and blinking text, and the step.
#include "browser/layout/LoAnim.h"

#include <algorithm>
#include <cstdlib>

#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoPaint.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"

namespace {

// Keeps lists of the boxes that move or blink and advances them to a given time. Registration
// sorts a box by kind into the marquee, picture or blink list; a step walks the three lists under
// the data lock, collects the rectangles of their boxes in gDirty, and after unlocking invalidates
// the union if something visible changed. The lists hold plain pointers that each step follows, so
// a box must be removed from them before its memory goes. A marquee's running state hangs on its
// box's widget field and is freed when the box leaves the list.
struct BoxNode {
  BoxNode* next;
  lo_Box* box;
  lo_Box* owner;
};

// One entry per picture, shared by the boxes that show it, so the picture advances once per step
// however many boxes there are.
struct lo_AnimatedImage {
  lo_AnimatedImage* next;
  lo_Picture* picture;
  BoxNode* boxes;
};

BoxNode* gMarquees = nullptr;
lo_AnimatedImage* gImages = nullptr;
BoxNode* gBlinking = nullptr;
// Time of the last blink toggle; the phase's age is measured from here.
OS_timespec gBlinkChanged{0, 0};

OS_timespec now() {
  OS_timespec t{0, 0};
  OS_clock_gettime(0, &t);
  return t;
}

// Milliseconds from a to b (a borrow of one second when the nanoseconds go negative).
int64_t elapsedNs(int32_t aSec, int32_t aNsec, const OS_timespec& b) {
  int64_t sec = int64_t(b.tv_sec) - aSec;
  int64_t nsec = int64_t(b.tv_nsec) - aNsec;
  // The result is in nanoseconds: from 5 s 900000000 to 7 s 100000000 the differences are 2 and
  // -800000000, which become 1 and 200000000, so 1200000000 is returned.
  if (nsec < 0) {
    nsec += 1000000000;
    sec -= 1;
  }
  return sec * 1000000000 + nsec;
}

// The kind is checked before the cast because widget holds other records in other kinds of box,
// such as the wgt_Node of a document. A marquee not yet added gives null.
lo_MarqueeState* marqueeOf(const lo_Box* box) {
  return box && box->kind == LO_BOX_MARQUEE ? static_cast<lo_MarqueeState*>(box->widget) : nullptr;
}

bool listed(BoxNode* list, const lo_Box* box) {
  for (BoxNode* n = list; n; n = n->next)
    if (n->box == box) return true;
  return false;
}

bool push(BoxNode** list, lo_Box* box, lo_Box* owner) {
  auto* n = static_cast<BoxNode*>(E_calloc(nullptr, sizeof(BoxNode)));
  if (!n) return false;
  n->box = box;
  n->owner = owner;
  n->next = *list;
  *list = n;
  return true;
}

// Removes the nodes the predicate picks; the callback sees each removed box first.
template <typename Pick, typename Gone>
void removeIf(BoxNode** list, Pick pick, Gone gone) {
  // link is the address of the pointer that leads to the current node, so the head needs no
  // special case. After a removal it stays put, as it already leads to the next node.
  for (BoxNode** link = list; *link;) {
    BoxNode* n = *link;
    if (!pick(n)) {
      link = &n->next;
      continue;
    }
    *link = n->next;
    gone(n->box);
    E_free(nullptr, n);
  }
}

void freeMarqueeState(lo_Box* box) {
  if (lo_MarqueeState* s = marqueeOf(box)) {
    E_free(nullptr, s);
    // Without this lo_animAdd would take the box as occupied and refuse to register it again.
    box->widget = nullptr;
  }
}

template <typename Pick>
void removeEverywhere(Pick pick) {
  removeIf(&gMarquees, pick, freeMarqueeState);
  removeIf(&gBlinking, pick, [](lo_Box*) {});
  for (lo_AnimatedImage** link = &gImages; *link;) {
    lo_AnimatedImage* a = *link;
    removeIf(&a->boxes, pick, [](lo_Box*) {});
    // An entry lives only while it has boxes; when the last one goes, the entry is freed but not
    // the picture.
    if (a->boxes) {
      link = &a->next;
      continue;
    }
    *link = a->next;
    E_free(nullptr, a);
  }
}

// True when the box overlaps the view of its document by the strict comparisons below: with sx 0
// and vw 800, a box at x 799 can count and one at x 800 can't. A document box itself gives false.
bool meetsView(lo_Box* box) {
  lo_Box* d = lo_documentOf(box);
  if (!d || box == d) return false;
  int sx = 0, sy = 0, vw = 0, vh = 0;
  lo_getView(d, &sx, &sy, &vw, &vh);
  return box->x < sx + vw && sx < box->x + box->width && box->y < sy + vh && sy < box->y + box->height;
}

// The repaint list of one step: the union of the rectangles it collected, and the document of the last
// one (whose view clips the union).
struct lo_DirtyList {
  bool any;
  int left, top, right, bottom;
  lo_Box* document;
};
lo_DirtyList gDirty{};

void lo_dirtyAdd(lo_Box* box) {
  const int l = box->x, t = box->y, r = box->x + box->width, b = box->y + box->height;
  // The first rectangle is copied, not merged, or the zeros of an empty list would stretch the
  // union to the origin. Adding 10,10 to 30,30 and then 50,40 to 60,50 gives 10,10 to 60,50.
  if (!gDirty.any) {
    gDirty.left = l, gDirty.top = t, gDirty.right = r, gDirty.bottom = b;
  } else {
    gDirty.left = std::min(gDirty.left, l), gDirty.top = std::min(gDirty.top, t);
    gDirty.right = std::max(gDirty.right, r), gDirty.bottom = std::max(gDirty.bottom, b);
  }
  gDirty.any = true;
  gDirty.document = lo_documentOf(box);
}

// Invalidates the union, clipped to the view of the last document collected.
void lo_dirtyFlush() {
  lo_Box* document = gDirty.document;
  if (!gDirty.any || !document || !document->widget) return;
  int sx = 0, sy = 0, vw = 0, vh = 0;
  lo_getView(document, &sx, &sy, &vw, &vh);
  const int l = std::max(gDirty.left, sx), t = std::max(gDirty.top, sy);
  const int r = std::min(gDirty.right, sx + vw), b = std::min(gDirty.bottom, sy + vh);
  // A union wholly outside the view leaves no width or height after clipping and is skipped.
  if (r > l && b > t) wgt_invalidate(static_cast<wgt_Node*>(document->widget), l, t, r - l, b - t);
}

void lo_dirtyFree() { gDirty = lo_DirtyList{}; }

// Does nothing while there is no task or no lock. unlockData repeats the test, so neither may
// change between the two calls.
void lockData() {
  if (lo_task && lo_task->dataLock) OS_mutex_lock(lo_task->dataLock);
}
void unlockData() {
  if (lo_task && lo_task->dataLock) OS_mutex_unlock(lo_task->dataLock);
}

}  // namespace

// A box counts as inside itself; a null box or ancestor gives 0.
int lo_isInside(const lo_Box* box, const lo_Box* ancestor) {
  for (const lo_Box* b = box; b; b = b->parent)
    if (b == ancestor) return 1;
  return 0;
}

int lo_blinkVisible(lo_Box* box) {
  return box && box->style && (box->style->textDecoration & CSS_DECO_BLINK) && meetsView(box) ? 1 : 0;
}

int lo_animatedImageVisible(lo_Box* box) {
  const lo_ImageData* d = lo_imageDataOf(box);
  return d && d->picture && d->picture->format == LO_PICTURE_ANIMATED && meetsView(box) ? 1 : 0;
}

// ---- Registering

int lo_animAdd(lo_Box* box, lo_Box* owner) {
  // Returns 0 also for a box that is already listed or has nothing to animate; only
  // LO_ANIM_NO_MEMORY reports a failure. The owner is kept for lo_animRemoveUnder.
  if (!box) return 0;
  if (box->kind == LO_BOX_MARQUEE) {
    if (listed(gMarquees, box)) return 0;
    if (box->widget) return 0;  // the box holds another record there
    auto* s = static_cast<lo_MarqueeState*>(E_calloc(nullptr, sizeof(lo_MarqueeState)));
    if (!s) return LO_ANIM_NO_MEMORY;
    if (!push(&gMarquees, box, owner)) {
      E_free(nullptr, s);
      return LO_ANIM_NO_MEMORY;
    }
    // Set only once both allocations have succeeded, so a failure leaves the box as it was, and
    // before lo_marqueeInit, which finds the state through this field.
    box->widget = s;
    lo_marqueeInit(box, now());
    return 0;
  }
  if (box->kind == LO_BOX_TEXT) {
    if (listed(gBlinking, box)) return 0;
    return push(&gBlinking, box, owner) ? 0 : LO_ANIM_NO_MEMORY;
  }
  lo_ImageData* d = lo_imageDataOf(box);
  if (!d || !d->picture) return 0;
  lo_AnimatedImage* a = gImages;
  while (a && a->picture != d->picture) a = a->next;
  if (a && listed(a->boxes, box)) return 0;
  if (!a) {
    a = static_cast<lo_AnimatedImage*>(E_calloc(nullptr, sizeof(lo_AnimatedImage)));
    if (!a) return LO_ANIM_NO_MEMORY;
    a->picture = d->picture;
    a->next = gImages;
    gImages = a;
    // Only a new entry restarts its picture; a box added later joins the animation where it
    // stands.
    lo_pictureRestart(a->picture, now());
  }
  return push(&a->boxes, box, owner) ? 0 : LO_ANIM_NO_MEMORY;
}

void lo_animRegister(lo_Box* box) {
  switch (box->kind) {
    case LO_BOX_TEXT:
      // The blink style has to be tested here, since lo_animAdd lists any text box it is given.
      if (box->style && (box->style->textDecoration & CSS_DECO_BLINK)) lo_animAdd(box, lo_documentOf(box));
      break;
    case LO_BOX_IMAGE:
      if (const lo_ImageData* d = lo_imageDataOf(box); d && lo_pictureSize(d->picture, nullptr, nullptr) == 1)
        lo_animAdd(box, lo_documentOf(box));
      break;
    case LO_BOX_MARQUEE: lo_animAdd(box, lo_documentOf(box)); break;
    default: break;
  }
}

void lo_animRemove(lo_Box* box) {
  if (!box || (!gMarquees && !gImages && !gBlinking)) return;
  if (box->kind != LO_BOX_MARQUEE && box->kind != LO_BOX_TEXT && box->kind != LO_BOX_IMAGE) return;
  removeEverywhere([box](const BoxNode* n) { return n->box == box; });
}

// Picks by owner, not by the listed box: boxes registered with their document as owner go when box
// is that document or an ancestor of it. The parent links above the owners must still be intact.
void lo_animRemoveUnder(lo_Box* box) {
  if (!box) return;
  removeEverywhere([box](const BoxNode* n) { return lo_isInside(n->owner, box) == 1; });
}

void lo_animForgetPicture(lo_Picture* picture) {
  for (lo_AnimatedImage** link = &gImages; *link;) {
    lo_AnimatedImage* a = *link;
    if (a->picture != picture) {
      link = &a->next;
      continue;
    }
    *link = a->next;
    // Only the nodes are freed; the boxes stay, and the picture is compared by address without
    // being read.
    removeIf(
        &a->boxes, [](const BoxNode*) { return true; }, [](lo_Box*) {});
    E_free(nullptr, a);
  }
}

void lo_animTerm() {
  removeEverywhere([](const BoxNode*) { return true; });
}

// ---- Marquees

void lo_marqueeInit(lo_Box* box, const OS_timespec& t) {
  lo_MarqueeState* s = marqueeOf(box);
  if (!s) return;
  const auto* data = static_cast<const lo_MarqueeData*>(box->data);
  const int behavior = data ? data->behavior : LO_MARQUEE_SCROLL;
  const bool left = !data || data->direction != LO_MARQUEE_RIGHTWARDS;
  // Starting from the box's own left edge gives a content width C of 0 when there are no children.
  int right = box->x;
  for (const lo_Box* c = box->child; c; c = c->next) right = std::max(right, c->x + c->width);
  const int C = right - box->x;
  const int W = box->width;
  switch (behavior) {
    case LO_MARQUEE_SLIDE:
      // With W 300 and C 100, leftwards runs from 300 to 0 and rightwards from -100 to 200. With C
      // 500, leftwards runs from 300 to -200, until the end of the content shows.
      s->start = left ? W : -C;
      s->distance = std::max(C, W);
      break;
    case LO_MARQUEE_ALTERNATE:
      // With W 300 and C 100, leftwards runs from 200 to 0; with C 500 it runs from 0 to -200.
      // Rightwards covers the same range from the other end.
      s->start = left ? (C <= W ? W - C : 0) : (C <= W ? 0 : W - C);
      s->distance = std::abs(W - C);
      break;
    default:
      // The content crosses the box completely: with W 300 and C 100, leftwards runs from 300 to
      // -100, a distance of 400.
      s->start = left ? W : -C;
      s->distance = C + W;
      break;
  }
  s->position = s->start;
  s->step = left ? -LO_MARQUEE_STEP : LO_MARQUEE_STEP;
  s->loops = data ? data->loop : 0;
  s->intervalSeconds = 0;
  s->intervalNanoseconds = LO_MARQUEE_INTERVAL_NS;
  s->lastSeconds = t.tv_sec;
  s->lastNanoseconds = t.tv_nsec;
  s->finished = 0;
}

int lo_marqueeStep(lo_Box* box, const OS_timespec& t) {
  lo_MarqueeState* s = marqueeOf(box);
  if (!s || s->finished) return 0;
  const int64_t interval = int64_t(s->intervalSeconds) * 1000000000 + s->intervalNanoseconds;
  if (elapsedNs(s->lastSeconds, s->lastNanoseconds, t) < interval) return 0;
  // The next interval counts from t, so a late step moves the marquee once and doesn't catch up on
  // missed intervals.
  s->lastSeconds = t.tv_sec;
  s->lastNanoseconds = t.tv_nsec;
  const auto* data = static_cast<const lo_MarqueeData*>(box->data);
  const int behavior = data ? data->behavior : LO_MARQUEE_SCROLL;
  // Tested before moving, so the end position of a pass stands for one interval before the next
  // pass begins.
  if (std::abs(int64_t(s->start) - s->position) >= s->distance) {
    // A loop count of 0 means one pass for a slide and no end for the other behaviors. A count of
    // 3 drops to 2, 1 and 0 as passes end, and the third one finishes.
    if (s->loops == 0) {
      if (behavior == LO_MARQUEE_SLIDE) s->finished = 1;
    } else if (s->loops-- == 1) {
      s->finished = 1;  // a negative count never gets here: it runs on
    }
    if (!s->finished) {
      if (behavior == LO_MARQUEE_ALTERNATE) {
        // The turning point becomes the new start, so the same distance leads back: a pass from
        // 200 to 0 is followed by one from 0 to 200.
        s->start = s->position;
        s->step = -s->step;
      } else {
        s->position = s->start;
      }
    }
  }
  // Out of view the marquee keeps its place, though its timestamps have already moved on.
  const bool visible = meetsView(box);
  if (!s->finished && visible) {
    s->position += s->step;
    // A scroll may overrun its distance, as its content is already outside the box by then.
    if (behavior != LO_MARQUEE_SCROLL) {
      // The pass ends exactly at its distance from the start.
      const int end = s->step < 0 ? s->start - s->distance : s->start + s->distance;
      if ((s->step < 0 && s->position < end) || (s->step > 0 && s->position > end)) s->position = end;
    }
  }
  return visible ? 1 : 0;
}

int lo_marqueeRestart(lo_Box* box, const OS_timespec& t) {
  lo_MarqueeState* s = marqueeOf(box);
  if (!s) return 0;
  // Loops, step and finished are kept. For an alternating marquee, start is the point where it
  // last turned.
  s->position = s->start;
  s->lastSeconds = t.tv_sec;
  s->lastNanoseconds = t.tv_nsec;
  return meetsView(box) ? 1 : 0;
}

int lo_marqueeOffset(const lo_Box* box) {
  const lo_MarqueeState* s = marqueeOf(box);
  return s ? s->position : 0;
}

// ---- The step

void lo_animStep() { lo_animStepAt(now()); }

void lo_animStepAt(const OS_timespec& t) {
  bool repaint = false;
  lockData();
  for (BoxNode* n = gMarquees; n; n = n->next) {
    if (lo_marqueeStep(n->box, t)) repaint = true;
    lo_dirtyAdd(n->box);
  }
  for (lo_AnimatedImage* a = gImages; a; a = a->next) {
    // A picture that didn't advance adds no rectangles.
    if (!lo_pictureStep(a->picture, t)) continue;
    for (BoxNode* n = a->boxes; n; n = n->next) {
      if (!lo_animatedImageVisible(n->box)) continue;
      lo_dirtyAdd(n->box);
      repaint = true;
    }
  }
  // The two phases have their own lengths, so the limit depends on the current one. One step
  // toggles at most once, however late it comes.
  const int64_t phaseNs = int64_t(lo_blinkPhase == LO_BLINK_HIDDEN ? LO_BLINK_HIDDEN_MS : LO_BLINK_SHOWN_MS) * 1000000;
  if (elapsedNs(gBlinkChanged.tv_sec, gBlinkChanged.tv_nsec, t) >= phaseNs) {
    lo_blinkPhase = lo_blinkPhase == LO_BLINK_HIDDEN ? LO_BLINK_SHOWN : LO_BLINK_HIDDEN;
    gBlinkChanged = t;
    for (BoxNode* n = gBlinking; n; n = n->next) {
      lo_dirtyAdd(n->box);
      if (lo_blinkVisible(n->box)) repaint = true;
    }
  }
  unlockData();
  // Rectangles are collected for hidden boxes too; repaint decides whether the union is used at
  // all.
  if (repaint) lo_dirtyFlush();
  // Emptied even when nothing was flushed, or old rectangles would widen the next step's union.
  lo_dirtyFree();
}

void lo_animRestart() {
  // One reading serves all marquees and pictures, so they restart in step with each other.
  const OS_timespec t = now();
  bool visible = false;
  lockData();
  for (BoxNode* n = gMarquees; n; n = n->next)
    if (lo_marqueeRestart(n->box, t)) visible = true;
  for (lo_AnimatedImage* a = gImages; a; a = a->next) {
    lo_pictureRestart(a->picture, t);
    for (BoxNode* n = a->boxes; n; n = n->next)
      if (lo_animatedImageVisible(n->box)) visible = true;
  }
  lo_blinkPhase = LO_BLINK_SHOWN;
  for (BoxNode* n = gBlinking; n; n = n->next)
    if (lo_blinkVisible(n->box)) visible = true;
  unlockData();
  wgt_Node* top = lo_state.setup ? static_cast<wgt_Node*>(lo_state.setup->topWidget) : nullptr;
  // Invalidates through the top widget instead of collecting rectangles, once the lock is
  // released, and only if some registered box is in view.
  if (visible && top) wgt_invalidate(top, 0, 0, 0, 0);
}
