// Picture loading: the document's picture list, the I/O manager's requests and answers, decoding and
// fitting pictures to their boxes, and the script's picture source changes.
#include "browser/layout/LoPicture.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "browser/host/base/AuthCache.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"
#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/LoWidget.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/net/IoManager.h"

namespace {

constexpr int kIoRequest = 0x10;
// Word 4 of a request: how the I/O manager treats it.
enum RequestKind : int { kRequestPlain = 0, kRequestLoadMode = 2, kRequestSecondary = 3 };
// Word 4 of 0x506 when it carries a visited URL.
constexpr int kVisitedWord = -1;
constexpr int kMemoryStick = 1;

void freeText(char* text) {
  if (text) E_free(nullptr, text);
}

// The copy belongs to the caller, who releases it with freeText(). Null gives null, and so does a
// failed allocation, so callers test only the result.
char* copyText(const char* text) { return text ? lo_copyText(text, int(strlen(text))) : nullptr; }

int deviceOf(const char* url) {
  url_Info* info = url_parse(url);
  const int device = info ? url_getDevice(info) : URL_NO_DEVICE;
  url_free(info);
  return device;
}

bool isImageBox(lo_Box* box) { return lo_imageDataOf(box) != nullptr; }

// ---- Built-in pictures

lo_Picture* newPicture(img_Obj* image, int format) {
  auto* p = static_cast<lo_Picture*>(E_calloc(nullptr, sizeof(lo_Picture)));
  // The image becomes the picture's only on success; after a null the caller still has to release
  // it. The zeroed memory leaves builtin, finished and animation unset.
  if (!p) return nullptr;
  p->format = format;
  p->image = image;
  return p;
}

void fill(gc_Obj* gc, uint32_t rgb, int x, int y, int w, int h) {
  gc_setColor(gc, int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
  gc_fillRect(gc, x, y, w, h);
}

constexpr int kBuiltins[] = {LO_PICTURE_PLACEHOLDER, LO_PICTURE_BROKEN, LO_PICTURE_DISC, LO_PICTURE_CIRCLE,
                             LO_PICTURE_SQUARE};

// A black bullet in the middle of a transparent 16 x 16 square: a disc or a ring of diameter 7, or a
// filled square of side 6.
void drawBullet(gc_Obj* gc, int which) {
  constexpr int s = LO_PICTURE_BULLET_SIDE;
  if (which == LO_PICTURE_SQUARE) {
    fill(gc, 0x000000, 5, 5, 6, 6);
    return;
  }
  // Distances from the centre (7.5, 7.5) counted in half pixels: inside the disc below 3.5, on the
  // ring from 2.5 on.
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      // Doubling keeps the centre at 7.5 in whole numbers. Pixel (6, 6) has d = 9 + 9 = 18 and is
      // in the disc but not on the ring; (5, 7) has 25 + 1 = 26 and is in both; (4, 7) has 50 and
      // is in neither.
      const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
      if (d <= 7 * 7 && (which == LO_PICTURE_DISC || d > 5 * 5)) fill(gc, 0x000000, x, y, 1, 1);
    }
  }
}

// A framed 14 x 14 square: grey with a small landscape for the placeholder, white with a red cross
// for a picture that failed; the list bullets.
img_Obj* drawBuiltin(int which) {
  // The bullets must stay the last of the built-in numbers for this comparison to hold.
  const bool bullet = which >= LO_PICTURE_DISC;
  const int s = bullet ? LO_PICTURE_BULLET_SIDE : LO_PICTURE_BUILTIN_SIDE;
  img_Obj* image = img_create(s, s);
  gc_Obj* gc = image ? gc_create(nullptr, image) : nullptr;
  if (!gc) {
    if (image) img_release(image);
    return nullptr;
  }
  if (bullet) {
    // Pixels of 0 are transparent in a keyed image; the bullet's own are written with bit 15 set.
    image->pixelKind = IMG_PIXELS_KEYED;
    // Clears the image before the bullet is drawn, so each pixel the bullet leaves alone is
    // transparent.
    memset(image->pixels, 0, size_t(s) * size_t(s) * sizeof image->pixels[0]);
    drawBullet(gc, which);
    gc_release(gc);
    return image;
  }
  // The whole square is filled first, and the next fill leaves out one pixel on each side, which
  // is how the frame arises.
  fill(gc, 0x808080, 0, 0, s, s);
  if (which == LO_PICTURE_PLACEHOLDER) {
    fill(gc, 0xD0D0D0, 1, 1, s - 2, s - 2);
    fill(gc, 0x4080C0, 2, 2, s - 4, 6);
    fill(gc, 0x40A040, 2, 8, s - 4, 4);
    fill(gc, 0xF0E040, 8, 3, 3, 3);
  } else {
    fill(gc, 0xFFFFFF, 1, 1, s - 2, s - 2);
    // With s 14, i runs from 3 to 10: one stroke goes from (3, 3) to (10, 10), the other from (10,
    // 3) to (3, 10).
    for (int i = 3; i < s - 3; ++i) {
      fill(gc, 0xE00000, i, i, 1, 1);
      fill(gc, 0xE00000, s - 1 - i, i, 1, 1);
    }
  }
  gc_release(gc);
  return image;
}

// ---- Times

bool notBefore(const OS_timespec& a, const OS_timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Borrows a second when the nanoseconds come out negative: from 5 s 900000000 ns to 7 s 100000000
// ns is first 2 s and -800000000 ns, then 1 s and 200000000 ns.
OS_timespec elapsed(const OS_timespec& from, const OS_timespec& to) {
  OS_timespec d{to.tv_sec - from.tv_sec, to.tv_nsec - from.tv_nsec};
  if (d.tv_nsec < 0) {
    d.tv_nsec += 1000000000;
    d.tv_sec -= 1;
  }
  return d;
}

// The current frame's delay; a negative one ends the animation.
void takeDelay(lo_Picture* p) {
  int delay = 0;
  anm_getFrameInfo(p->animation, nullptr, nullptr, nullptr, nullptr, &delay);
  if (delay < 0) {
    p->finished = 1;
    p->delay = OS_timespec{0, 0};
    return;
  }
  // The frame's delay counts hundredths of a second: 250 becomes 2 s and 500000000 ns.
  p->delay = OS_timespec{delay / 100, (delay % 100) * 10000000};
}

OS_timespec now() {
  OS_timespec t{0, 0};
  OS_clock_gettime(0, &t);
  return t;
}

// ---- Waiting boxes

lo_BoxEntry* findWaiter(lo_ImageEntry* e, lo_Box* box) {
  for (lo_BoxEntry* n = e->waiting.first; n; n = n->next)
    if (n->box == box) return n;
  return nullptr;
}

void freeEntry(lo_ImageEntry* e) {
  // Only an entry in the ready state releases its picture. The caller must have taken the entry
  // out of the list already, as its links are not mended here.
  if (e->picture && e->state == LO_ENTRY_READY) lo_releasePicture(e->picture);
  for (lo_BoxEntry* n = e->waiting.first; n; n = n->next)
    if (lo_ImageData* d = lo_imageDataOf(n->box); d && d->entry == e) d->entry = nullptr;
  lo_boxListClear(&e->waiting);
  freeText(e->url);
  E_free(nullptr, e);
}

lo_Box* firstWaiter(lo_ImageEntry* e) { return e && e->waiting.first ? e->waiting.first->box : nullptr; }

// The broken-image mark for an image box; any other box loses its picture.
void refuse(lo_Box* box) {
  if (lo_ImageData* d = lo_imageDataOf(box)) {
    d->picture = lo_builtinPicture(LO_PICTURE_BROKEN);
    d->state = LO_IMAGE_BROKEN;
  } else if (box->style) {
    box->style->bgPicture = nullptr;
  }
}

// A picture that arrived with new sizes asks for the document to be laid out again; the final
// message of a burst does it.
void setPending(lo_Box* document) {
  // The flag has two uses: on a document it says that a new layout is owed, on an image box that
  // its new size has not been laid out yet.
  if (document) document->flags |= LO_BOXF_RESIZED;
}

// Visits the root's subtree in document order, but does not go into nested documents, whose image
// boxes keep their flags.
void clearResized(lo_Box* root) {
  for (lo_Box* b = root->child; b;) {
    if (b->kind == LO_BOX_IMAGE) b->flags &= ~LO_BOXF_RESIZED;
    if (b->child && b->kind != LO_BOX_DOCUMENT) {
      b = b->child;
      continue;
    }
    while (b && !b->next && b != root) b = b->parent;
    if (!b || b == root) break;
    b = b->next;
  }
}

void relayoutPending(lo_Box* document) {
  if (!document || !(document->flags & LO_BOXF_RESIZED)) return;
  // A press remembered from before the layout is dropped rather than carried over to boxes that
  // may have moved.
  if (lo_task) lo_task->pressedBox = nullptr;
  lo_layoutDocument(document);
  // The image boxes lose their flags only after the layout, because the painter shows the
  // placeholder in place of the picture as long as the flag is set.
  clearResized(document);
  document->flags &= ~LO_BOXF_RESIZED;
}

// The event goes to the element's script object; an element no script has bound hears nothing.
void sendEvent(lo_Box* box, int type, int session) {
  if (!box->node || !box->node->scriptObject) return;
  js_EventRecord record;
  lo_eventInit(&record, type, box->node, 0, 0);
  lo_eventSend(box->node->scriptObject, &record, session);
}

// "load" for each waiting image box showing its picture and "error" for each broken one (either may
// be left out).
void sendImageEvents(lo_ImageEntry* e, int session, bool loads, bool errors) {
  if (!e) return;
  for (lo_BoxEntry* n = e->waiting.first; n; n = n->next) {
    const lo_ImageData* d = lo_imageDataOf(n->box);
    if (!d) continue;
    if (loads && d->state == LO_IMAGE_SHOWN) sendEvent(n->box, JS_EV_LOAD, session);
    if (errors && d->state == LO_IMAGE_BROKEN) sendEvent(n->box, JS_EV_ERROR, session);
  }
}

// An answered or cancelled request leaves the list; one that was never sent still owns its record.
void dropRequest(lo_Request* r) {
  // Unlinked before it is freed, so the list does not hold a dead record. The caller must not use
  // r afterwards.
  lo_unlinkRequest(&lo_state.requests, r);
  lo_freeRequest(r);
}

// The entry is looked up afresh by URL, since a request keeps no pointer to it. The result is null
// when the request's box has gone, or its document has no list or no such entry.
lo_ImageEntry* entryOf(lo_Request* r) {
  lo_Box* d = r->box ? lo_documentOf(r->box) : nullptr;
  auto* list = d ? static_cast<lo_ImageList*>(lo_docData(d)->pictures) : nullptr;
  return list && r->url ? lo_findImageEntry(list, r->url) : nullptr;
}

bool pageLive(int session) {
  lo_Box* d = lo_pageBox(session);
  return HST_getNodeBySessionID(session) && d && lo_isLive(d);
}

// After an answer: the page is complete when nothing of it is outstanding any more (completing it
// repaints it); otherwise the document is repainted after a burst or a change of size, the waiting
// boxes after a lone answer.
void completeOrRepaint(lo_Box* document, int session, int mode, lo_ImageEntry* e) {
  lo_DocumentData* d = lo_docData(document);
  // Callers set answered on their own request first, as it is still on the list when this question
  // is asked.
  if (d->state == LO_DOC_LOADING && !lo_pagePending(&lo_state.requests, session)) {
    lo_pageComplete(session);
    return;
  }
  lo_beginChange();
  // A burst or a size change may touch boxes anywhere, so the whole document is repainted; a
  // single answer without either needs only the boxes that wait for it.
  if (mode != LO_MODE_NORMAL) {
    lo_paintDocument(document);
  } else if (e) {
    for (lo_BoxEntry* n = e->waiting.first; n; n = n->next) lo_invalidateBox(n->box);
  }
  lo_endChange();
}

void pictureData(ps_Body* body, int mode) {
  lo_Request* r = lo_findRequest(&lo_state.requests, body->arg1);
  const bool live = r && pageLive(r->sessionKey) && r->box && lo_documentOf(r->box);
  // Four cases end here with just the payload freed: an unknown request, an abort under way, a box
  // whose page or document is no longer live, and a request without a box whose page has gone.
  if (!r || (lo_state.flags & LO_F_ABORT) || (r->box && !live) || (!r->box && !pageLive(r->sessionKey))) {
    lo_freePayload(body);
    return;
  }
  // A request without a box was made for a script's picture or has lost its last waiting box. The
  // answer has nowhere to go, so the request is simply finished.
  if (!r->box) {
    dropRequest(r);
    lo_freePayload(body);
    return;
  }
  r->answered = 1;
  const auto* data = static_cast<const uint8_t*>(body->payload.get());
  // A negative length counts as empty, so the subtraction of the header's length below starts from
  // zero or more.
  const int length = body->length > 0 ? body->length : 0;
  const int start = data ? lo_findHeaderEnd(data, length) : 0;
  lo_Box* box = r->box;
  lo_beginChange();
  // The last argument says whether this answer may start a layout. A merged one may not: it only
  // leaves the document's flag set for a later message of the burst.
  const int applied = lo_imageData(r, box, data ? data + start : nullptr, length - start, mode != LO_MODE_MERGED);
  lo_endChange();
  lo_freePayload(body);
  const int session = r->sessionKey;
  lo_Box* document = r->box ? lo_documentOf(r->box) : nullptr;
  lo_ImageEntry* e = entryOf(r);
  const bool resized = applied == 1;
  if (!resized) sendImageEvents(e, session, true, true);
  // A merged answer returns before the repaint and before dropRequest(), so its request stays on
  // the list, marked as answered.
  if (mode == LO_MODE_MERGED) return;
  if (resized) {
    sendImageEvents(e, session, true, false);
    // A new size has moved other boxes as well, so even a lone answer is now treated like the end
    // of a burst and the whole document is repainted.
    mode = LO_MODE_GROUP_LAST;
  }
  if (document) completeOrRepaint(document, session, mode, e);
  dropRequest(r);
}

void requestFailed(ps_Body* body) {
  lo_Request* r = lo_findRequest(&lo_state.requests, body->arg1);
  if (!r) {
    lo_freePayload(body);
    return;
  }
  lo_Box* box = r->box;
  lo_Box* document = box ? lo_documentOf(box) : nullptr;
  // For a page that is no longer live nothing is marked or painted; the request is still dropped
  // and the payload freed below.
  if (pageLive(r->sessionKey) && document) {
    r->answered = 1;
    // The broken mark goes in under the data lock, which the painter holds while it reads the boxes.
    lo_beginChange();
    // Backgrounds are left as they are: only an image box gets the mark, and only if its entry is
    // still found. The error events are sent after the bracket has closed.
    const bool broken = isImageBox(box) && lo_imageFailed(r, box) == 0;
    lo_invalidateBox(box);
    lo_endChange();
    if (broken) sendImageEvents(entryOf(r), r->sessionKey, false, true);
    if (lo_docData(document)->state == LO_DOC_LOADING && !lo_pagePending(&lo_state.requests, r->sessionKey))
      lo_pageComplete(r->sessionKey);
  }
  dropRequest(r);
  lo_freePayload(body);
}

// The payload is a 32-bit byte count followed by the URL, which has no end mark of its own and is
// therefore copied by length.
void visited(ps_Body* body) {
  const auto* words = static_cast<const int32_t*>(body->payload.get());
  if (body->arg3 == kVisitedWord && words && body->length >= 4) {
    const int n = words[0];
    // The count comes with the message, so it is checked against what follows the first word: with
    // a length of 20 it may be 16 at most.
    if (n > 0 && n <= body->length - 4) {
      if (char* url = lo_copyText(reinterpret_cast<const char*>(words + 1), n)) {
        // The visited list takes the copy over when it accepts it; only a refused one is freed
        // here.
        if (!lo_visitedAdd(url)) freeText(url);
      }
    }
  }
  if (body->length > 0) lo_freePayload(body);
}

}  // namespace

// ---- Built-in pictures

void lo_builtinPictures() {
  // The drawing layer's state is shared with the host's frames: draw inside an update bracket, when the
  // host draws nothing.
  wgt_beginUpdate();
  for (int which : kBuiltins) {
    // Slots already filled are kept, so a second call only tries again those that failed before.
    if (lo_state.images[which]) continue;
    img_Obj* image = drawBuiltin(which);
    lo_Picture* p = image ? newPicture(image, LO_PICTURE_GIF) : nullptr;
    if (!p) {
      if (image) img_release(image);
      continue;
    }
    // This mark makes lo_releasePicture() leave the picture alone, because many boxes share it.
    p->builtin = 1;
    lo_state.images[which] = p;
  }
  wgt_endUpdate();
}

void lo_freeBuiltinPictures() {
  for (int which : kBuiltins) {
    auto* p = static_cast<lo_Picture*>(lo_state.images[which]);
    if (!p) continue;
    // Freed by hand, because lo_releasePicture() ignores built-in pictures. Emptying the slot
    // makes lo_builtinPicture() answer null from then on.
    img_release(p->image);
    E_free(nullptr, p);
    lo_state.images[which] = nullptr;
  }
}

// Can be null for a valid number too, when the picture could not be made or has been freed, so
// callers must be ready for that.
lo_Picture* lo_builtinPicture(int which) {
  if (which < LO_PICTURE_PLACEHOLDER || which > LO_PICTURE_SQUARE) return nullptr;
  return static_cast<lo_Picture*>(lo_state.images[which]);
}

// ---- Decoded pictures

lo_Picture* lo_decodePicture(const uint8_t* data, int length) {
  if (!data || length <= 0) return nullptr;
  int w = 0, h = 0, frames = 0;
  const int type = img_probe(data, length, &w, &h, &frames);
  if (type == IMG_TYPE_GIF_ANIMATED) {
    anm_Obj* a = anm_decode(data, length);
    // The first frame is taken at once, so an animated picture always has an image to show and a
    // size to be laid out with.
    img_Obj* first = a ? anm_nextFrame(a, ANM_STEP) : nullptr;
    lo_Picture* p = first ? newPicture(first, LO_PICTURE_ANIMATED) : nullptr;
    if (!p) {
      // The frame is not released on its own here, as it belongs to the animation and goes with
      // it.
      if (a) anm_free(a);
      return nullptr;
    }
    p->animation = a;
    // Needs p->animation to be set, since the delay is read from the animation's current frame.
    takeDelay(p);
    p->shown = now();
    return p;
  }
  // Data of any other type is refused before a decoder is tried, and the caller then shows the
  // broken mark.
  if (type != IMG_TYPE_GIF && type != IMG_TYPE_PNG && type != IMG_TYPE_JPEG) return nullptr;
  img_Obj* image = img_decode(data, length, type);
  lo_Picture* p = image ? newPicture(image, type) : nullptr;
  if (!p) {
    if (image) img_release(image);
    return nullptr;
  }
  p->shown = now();
  return p;
}

lo_Picture* lo_decodePictureFile(const char* path) {
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return nullptr;
  lo_Picture* p = nullptr;
  if (fseek(f, 0, SEEK_END) == 0) {
    const long size = ftell(f);
    // Empty files and those of 64 MB or more are refused, which also keeps the size within an int
    // for the decoder below.
    auto* data = size > 0 && size < (64L << 20) ? static_cast<uint8_t*>(E_malloc(nullptr, size_t(size))) : nullptr;
    if (data && fseek(f, 0, SEEK_SET) == 0 && fread(data, 1, size_t(size), f) == size_t(size))
      p = lo_decodePicture(data, int(size));
    if (data) E_free(nullptr, data);
  }
  fclose(f);
  return p;
}

// The return value says whether the picture is animated, not whether it has a size. A missing
// picture or image gives 0 x 0, and either pointer may be null.
int lo_pictureSize(const lo_Picture* p, int* width, int* height) {
  int w = 0, h = 0;
  if (p && p->image) img_getSize(p->image, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return p && p->format == LO_PICTURE_ANIMATED ? 1 : 0;
}

void lo_releasePicture(lo_Picture* p) {
  if (!p || p->builtin) return;
  // The animation code must let go of the picture before its memory is freed.
  lo_animForgetPicture(p);
  if (p->animation)
    anm_free(p->animation);  // the frames own their images
  else if (p->image)
    img_release(p->image);
  E_free(nullptr, p);
}

int lo_pictureStep(lo_Picture* p, const OS_timespec& t) {
  if (!p || p->format != LO_PICTURE_ANIMATED || !p->animation || p->finished) return 0;
  // The frame stays until its full delay has passed since it was shown; exactly reaching the delay
  // is enough.
  if (!notBefore(elapsed(p->shown, t), p->delay)) return 0;
  // If there is no next image the old one stays, so p->image is not set to null by a step.
  if (img_Obj* image = anm_nextFrame(p->animation, ANM_STEP)) p->image = image;
  takeDelay(p);
  // Counts from the moment of this step, not from when it was due, so after a pause the animation
  // goes on at its normal speed and skips no frames to catch up.
  p->shown = t;
  return 1;
}

int lo_pictureRestart(lo_Picture* p, const OS_timespec& t) {
  if (!p || p->format != LO_PICTURE_ANIMATED || !p->animation || p->finished) return 0;
  // After the rewind one step is needed to fetch a frame. An animation that has finished is not
  // restarted, as the check above returns first.
  anm_nextFrame(p->animation, ANM_REWIND);
  if (img_Obj* image = anm_nextFrame(p->animation, ANM_STEP)) p->image = image;
  takeDelay(p);
  p->shown = t;
  return 1;
}

// ---- The picture list

lo_ImageList* lo_imageListOf(lo_Box* document) {
  if (!document || document->kind != LO_BOX_DOCUMENT || !document->data) return nullptr;
  lo_DocumentData* d = lo_docData(document);
  // The list is made on first use, so documents without pictures have none. The result is null
  // when there is no memory.
  if (!d->pictures) d->pictures = E_calloc(nullptr, sizeof(lo_ImageList));
  return static_cast<lo_ImageList*>(d->pictures);
}

// URLs are compared byte by byte, so two spellings of one address make two entries and two
// requests.
lo_ImageEntry* lo_findImageEntry(lo_ImageList* list, const char* url) {
  if (!list || !url) return nullptr;
  for (lo_ImageEntry* e = list->first; e; e = e->next)
    if (strcmp(e->url, url) == 0) return e;
  return nullptr;
}

// There is one entry for each URL in a document, however many boxes show it, so a picture is
// requested and decoded once. Adding a box that already waits there changes nothing in the waiting
// list.
lo_ImageEntry* lo_imageEntryAdd(lo_ImageList* list, lo_Box* box, const char* url) {
  if (!list || !box || !url) return nullptr;
  lo_ImageEntry* e = lo_findImageEntry(list, url);
  if (!e) {
    e = static_cast<lo_ImageEntry*>(E_calloc(nullptr, sizeof(lo_ImageEntry)));
    if (!e) return nullptr;
    e->url = copyText(url);
    if (!e->url) {
      E_free(nullptr, e);
      return nullptr;
    }
    e->prev = list->last;
    (list->last ? list->last->next : list->first) = e;
    list->last = e;
  }
  if (!findWaiter(e, box) && !lo_boxListAppend(&e->waiting, box)) return nullptr;
  // The flag tells lo_pictureForgetBox() that the box may stand in some entry's waiting list.
  box->flags |= LO_BOXF_PICTURE;
  if (lo_ImageData* d = lo_imageDataOf(box)) d->entry = e;
  return e;
}

void lo_imageEntryLeave(lo_ImageEntry* e, lo_Box* box) {
  if (!e || !findWaiter(e, box)) return;
  // The box keeps LO_BOXF_PICTURE, as it may still wait in another entry.
  lo_boxListRemove(&e->waiting, box);
  if (lo_ImageData* d = lo_imageDataOf(box); d && d->entry == e) d->entry = nullptr;
}

void lo_freeImageList(lo_Box* document) {
  if (!document || document->kind != LO_BOX_DOCUMENT || !document->data) return;
  lo_DocumentData* d = lo_docData(document);
  auto* list = static_cast<lo_ImageList*>(d->pictures);
  if (!list) return;
  while (lo_ImageEntry* e = list->first) {
    // The head moves on first, because freeEntry() frees the record that holds next.
    list->first = e->next;
    freeEntry(e);
  }
  E_free(nullptr, list);
  d->pictures = nullptr;
}

void lo_pictureForgetBox(lo_Box* box) {
  // Boxes that never entered a waiting list leave at once, without a search through the documents.
  if (!(box->flags & LO_BOXF_PICTURE)) return;
  box->flags &= ~LO_BOXF_PICTURE;
  // A box may wait in several entries (a background picture declared twice): it leaves every one, and a
  // request keeps answering for its entry through another of the entry's boxes.
  for (lo_Box* doc = lo_state.documents; doc; doc = lo_docData(doc)->nextDocument) {
    auto* list = static_cast<lo_ImageList*>(lo_docData(doc)->pictures);
    for (lo_ImageEntry* e = list ? list->first : nullptr; e; e = e->next) {
      if (!findWaiter(e, box)) continue;
      lo_imageEntryLeave(e, box);
      // The box has just left the entry, so the first waiter is another box, or null when nobody
      // else waits. If boxes A and B wait for one URL and A goes, the request then answers for B.
      for (lo_Request* r = lo_state.requests.head; r; r = r->next)
        if (r->box == box && r->url && strcmp(r->url, e->url) == 0) r->box = firstWaiter(e);
    }
  }
  // Whatever still points at this box is cut loose, so an answer that comes later cannot reach a
  // box that no longer exists; pictureData() drops answers without a box.
  for (lo_Request* r = lo_state.requests.head; r; r = r->next)
    if (r->box == box) r->box = nullptr;
}

// ---- Requests

int lo_sameOrigin(const char* a, const char* b) {
  url_Info* x = a ? url_parse(a) : nullptr;
  url_Info* y = b ? url_parse(b) : nullptr;
  // Letter case does not matter in schemes and host names. Two missing parts count as equal, one
  // missing part does not.
  auto same = [](const char* p, const char* q) { return (!p && !q) || (p && q && strcasecmp(p, q) == 0); };
  const int result =
      x && y && x->scheme && x->host && same(x->scheme, y->scheme) && same(x->host, y->host) && x->port == y->port ? 1
                                                                                                                   : 0;
  url_free(x);
  url_free(y);
  return result;
}

char* lo_requestHeaders(const char* url, const char* origin, const char* referrer, const char* user,
                        const char* password) {
  // Neither the page's address nor a stored credential leaves for another site.
  const bool sameSite = origin && lo_sameOrigin(url, origin);
  // Both lines depend on the same-site test, so with another site, or without an origin, the
  // result is null and the request goes out without header lines.
  const bool withReferrer = sameSite && referrer && *referrer;
  const bool withAuth = sameSite && (user || password);
  if (!withReferrer && !withAuth) return nullptr;
  // The 64 bytes cover the fixed text: 9 for the first label, 2 for CR LF, 21 for the second
  // label, 1 for the colon and 1 for the end mark make 34. The output is therefore not cut short.
  const size_t size = 64 + (withReferrer ? strlen(referrer) : 0) + (withAuth && user ? strlen(user) : 0) +
                      (withAuth && password ? strlen(password) : 0);
  auto* text = static_cast<char*>(E_malloc(nullptr, size));
  if (!text) return nullptr;
  // Lines separated by CR LF, without one after the last: the I/O manager ends the block itself.
  int n = 0;
  // n is where the second line starts; it stays 0 without a first line, and then no CR LF is put
  // in front.
  if (withReferrer) n = snprintf(text, size, "Referer: %s", referrer);
  if (withAuth)
    snprintf(text + n, size - size_t(n), "%sAuthorization: Basic %s:%s", n > 0 ? "\r\n" : "", user ? user : "",
             password ? password : "");
  return text;
}

lo_Request* lo_requestURL(lo_Box* box, const char* url, int session, int loadMode, int secondary, const char* referrer,
                          const char* user, const char* password) {
  if (!url) return nullptr;
  HST_Node* page = HST_getNodeBySessionID(session);
  // The same-site test is made against the page's current address; the referrer stands in only
  // when the session has no page.
  char* origin = page ? lo_copyText(HST_getCurURI(page), HST_getCurURILength(page)) : nullptr;
  char* headers = lo_requestHeaders(url, origin ? origin : referrer, referrer, user, password);
  freeText(origin);
  const int u = int(strlen(url));
  const int t = headers ? int(strlen(headers)) : 0;
  // The I/O manager's request record, followed by the URL and the header lines it points to.
  const size_t size = sizeof(iom_RequestRecord) + size_t(u) + 1 + size_t(t) + 1;
  auto* block = static_cast<uint8_t*>(E_calloc(nullptr, size));
  lo_Request* r = block ? lo_newRequest(LO_TO_IOM, lo_nextRequestId(), kIoRequest) : nullptr;
  char* own = r ? copyText(url) : nullptr;
  // own is null if any of the three allocations failed, so this single test cleans up for all. The
  // request is not on the list yet and can be freed directly.
  if (!own) {
    if (r) E_free(nullptr, r);
    if (block) E_free(nullptr, block);
    freeText(headers);
    return nullptr;
  }
  // The new request is not queued yet, so one is added to include it.
  const int count = lo_countRequests(&lo_state.requests, session) + 1;
  auto* record = reinterpret_cast<iom_RequestRecord*>(block);
  char* text = reinterpret_cast<char*>(block + sizeof(iom_RequestRecord));
  record->word0 = count;
  record->word1 = count;
  memcpy(text, url, size_t(u));
  record->urlLength = u;
  record->url = text;
  if (headers) {
    char* lines = text + u + 1;
    memcpy(lines, headers, size_t(t));
    record->headerLength = t;
    record->header = lines;
    freeText(headers);
  }
  // Load mode 1 takes precedence over the secondary mark when both are given.
  r->body.arg3 = loadMode == 1 ? kRequestLoadMode : secondary ? kRequestSecondary : kRequestPlain;
  r->body.length = int(size);
  r->body.payload = p32<void>(block);
  r->box = box;
  r->sessionKey = session;
  // The request keeps its own copy of the URL apart from the block, and entryOf() later finds the
  // picture's entry by it.
  r->url = own;
  lo_queueRequest(&lo_state.requests, r);
  return r;
}

// Tells the caller what to do next: lay out again, just repaint, or wait. The waiting result also
// covers cases where nothing was requested, such as a missing page or a refused picture.
int lo_requestImage(lo_Box* box, const char* url, int session) {
  lo_Box* document = box ? lo_documentOf(box) : nullptr;
  HST_Node* page = HST_getNodeBySessionID(session);
  if (!document || !page || !url) return LO_PICTURE_PENDING;
  char* pageURL = lo_copyText(HST_getCurURI(page), HST_getCurURILength(page));
  url_Info* a = pageURL ? url_parse(pageURL) : nullptr;
  url_Info* b = url_parse(url);
  // Both addresses must parse, or no list is fetched and the function ends without a request.
  const bool parsed = a && b;
  url_free(a);
  url_free(b);
  int result = LO_PICTURE_PENDING;
  lo_ImageList* list = parsed ? lo_imageListOf(document) : nullptr;
  if (!list) {
    // Nothing can be requested.
  } else if (deviceOf(pageURL) == kMemoryStick && deviceOf(url) != kMemoryStick) {
    refuse(box);  // a page from the memory stick shows only pictures from the memory stick
  } else if (lo_ImageEntry* e = lo_findImageEntry(list, url)) {
    lo_imageEntryAdd(list, box, url);
    // The picture is already here, so the box gets it at once. An entry that has not loaded yet
    // only gains a waiter, and the answer to the first request serves this box too.
    if (e->loaded && e->state != LO_ENTRY_FAILED && e->picture) {
      int w = 0, h = 0;
      lo_pictureSize(e->picture, &w, &h);
      const int changed = lo_fitPicture(box, e->picture, w, h);
      if (lo_ImageData* d = lo_imageDataOf(box)) d->state = LO_IMAGE_SHOWN;
      result = changed ? LO_PICTURE_RESIZED : LO_PICTURE_APPLIED;
    } else if (e->loaded) {
      refuse(box);
    }
  } else {
    // A stored credential is looked up for any URL, but lo_requestHeaders() passes it on only to
    // the page's own site.
    const auth_Entry* cred = auth_find(url);
    const int loadMode = HST_getLoadMode(page);
    if (lo_requestURL(box, url, session, loadMode, 0, pageURL, cred ? cred->user : nullptr,
                      cred ? cred->password : nullptr)) {
      if (loadMode != 1) {
        // The loader learns of the resource through a history node under the page.
        if (HST_Node* node = HST_newNode()) {
          HST_setCurURI(node, url, int(strlen(url)));
          HST_setState(node, -1);
          // The node belongs to the page once it is attached; if that fails it is freed here.
          if (HST_addChildNode(page, node) != 0) HST_freeNode(node);
        }
      }
      // The entry is made only after the request was queued. Otherwise a failed request would
      // leave an entry that later boxes wait on without an answer ever coming.
      lo_imageEntryAdd(list, box, url);
    }
  }
  freeText(pageURL);
  return result;
}

char* lo_documentBase(lo_Box* document) {
  if (!document || document->kind != LO_BOX_DOCUMENT || !document->data) return nullptr;
  lo_DocumentData* d = lo_docData(document);
  // A base address set for the document wins over the page's own. Both are returned as copies that
  // the caller frees.
  if (d->baseURL) return copyText(d->baseURL);
  HST_Node* page = HST_getNodeBySessionID(d->session);
  return page ? lo_copyText(HST_getCurURI(page), HST_getCurURILength(page)) : nullptr;
}

void lo_requestBackground(lo_Box* box, const char* reference) {
  lo_Box* document = box ? lo_documentOf(box) : nullptr;
  if (!document || !reference || !*reference || (lo_state.setup && lo_state.setup->imagesOff)) return;
  lo_DocumentData* d = lo_docData(document);
  char* base = lo_documentBase(document);
  char* url = base ? url_resolve(base, reference) : nullptr;
  // The result is not looked at: for a box without image data lo_fitPicture() changes no size, so
  // no layout is owed.
  if (url) lo_requestImage(box, url, d->session);
  freeText(url);
  freeText(base);
}

// ---- Applying pictures

void lo_bindPicture(lo_Box* box, lo_Picture* picture) {
  if (lo_ImageData* d = lo_imageDataOf(box)) {
    d->picture = picture;
    // Removed first in all cases, so a box that changes from an animated picture to a still one no
    // longer takes part in the animation.
    lo_animRemove(box);
    if (picture && picture->format == LO_PICTURE_ANIMATED) lo_animAdd(box, lo_documentOf(box));
    return;
  }
  // Only block boxes, documents, tables and cells take a background picture; for any other box the
  // call does nothing.
  const bool blockPlain = box->kind == LO_BOX_PLAIN && box->flow == LO_FLOW_BLOCK;
  if ((blockPlain || box->kind == LO_BOX_DOCUMENT || box->kind == LO_BOX_TABLE || box->kind == LO_BOX_CELL) &&
      box->style)
    box->style->bgPicture = picture;
}

int lo_fitPicture(lo_Box* box, lo_Picture* picture, int w, int h) {
  lo_bindPicture(box, picture);
  lo_ImageData* d = lo_imageDataOf(box);
  if (!d || !box->style) return 0;
  const css_Style* s = box->style;
  // A unit of 0 means the side was not given, and only then is it worked out from the other one. A
  // side given in another unit than pixels keeps the picture's own length here.
  const uint32_t wu = s->sizeUnits & CSS_WIDTH_MASK;
  const uint32_t hu = s->sizeUnits & CSS_HEIGHT_MASK;
  int W = w, H = h;
  // A side of 0 leaves the other unscaled rather than dividing by it.
  if (wu == CSS_WIDTH_PX) {
    W = s->width;
    // Keeps the proportions: a picture of 200 x 100 with a width of 50 gets the height 100 * 50 /
    // 200 = 25. The product is taken in 64 bits, as it can exceed an int before the division.
    H = hu == CSS_HEIGHT_PX ? s->height : hu != 0 || w <= 0 ? h : int(int64_t(h) * W / w);
  } else if (hu == CSS_HEIGHT_PX) {
    H = s->height;
    W = wu != 0 || h <= 0 ? w : int(int64_t(w) * H / h);
  }
  // The picture's own size is stored even when the box's size stays the same and the function
  // returns early.
  d->naturalWidth = w;
  d->naturalHeight = h;
  if (W == d->width && H == d->height) return 0;
  d->width = W;
  d->height = H;
  lo_sizeImage(box, W, H);
  // Tables and cells round the image were measured with its old size, so all of them up to the
  // root are marked to be worked out again.
  for (lo_Box* a = box->parent; a; a = a->parent)
    if (a->kind == LO_BOX_TABLE || a->kind == LO_BOX_CELL) a->flags |= LO_BOXF_DIRTY;
  box->flags |= LO_BOXF_RESIZED;
  return 1;
}

// Hands one picture to all boxes waiting on the entry. The caller stores it in the entry
// afterwards, and from then on the entry owns it.
int lo_applyPicture(lo_ImageEntry* e, lo_Picture* picture, int final) {
  int w = 0, h = 0;
  lo_pictureSize(picture, &w, &h);
  int changed = 0;
  for (lo_BoxEntry* n = e->waiting.first; n; n = n->next) {
    lo_ImageData* d = lo_imageDataOf(n->box);
    // A box that already shows the picture of another entry is left alone, so an answer for an
    // older source does not replace the newer picture.
    if (d && d->state == LO_IMAGE_SHOWN && d->entry != e) continue;
    if (lo_fitPicture(n->box, picture, w, h) == 1) changed = 1;
    if (d) d->state = LO_IMAGE_SHOWN;
  }
  lo_Box* first = firstWaiter(e);
  lo_Box* document = first ? lo_documentOf(first) : nullptr;
  // In a burst each answer may set the flag, and only the final one clears it through a single
  // layout.
  if (changed) setPending(document);
  if (final) relayoutPending(document);
  e->state = LO_ENTRY_READY;
  return changed;
}

// Boxes without image data, which wait for a background, are passed over. The failed state makes
// lo_requestImage() refuse later boxes at once instead of asking again.
void lo_markBroken(lo_ImageEntry* e) {
  for (lo_BoxEntry* n = e->waiting.first; n; n = n->next) {
    lo_ImageData* d = lo_imageDataOf(n->box);
    if (!d || (d->state == LO_IMAGE_SHOWN && d->entry != e)) continue;
    d->picture = lo_builtinPicture(LO_PICTURE_BROKEN);
    d->state = LO_IMAGE_BROKEN;
  }
  e->state = LO_ENTRY_FAILED;
}

int lo_imageFailed(lo_Request* r, lo_Box* box) {
  lo_ImageEntry* e = entryOf(r);
  if (!e || !isImageBox(box)) return -1;
  e->loaded = 1;
  lo_markBroken(e);
  return 0;
}

// Returns 1 when a box changed size, otherwise 0 for a picture that was applied or an image box
// that was marked, and -1 for a failure on any other box or without an entry.
int lo_imageData(lo_Request* r, lo_Box* box, const uint8_t* data, int length, int final) {
  lo_ImageEntry* e = entryOf(r);
  if (data && length > 0 && e) {
    // Set before decoding, so data that cannot be decoded also counts as an answer and later boxes
    // do not wait for it.
    e->loaded = 1;
    if (lo_Picture* p = lo_decodePicture(data, length)) {
      const int changed = lo_applyPicture(e, p, final);
      e->picture = p;
      return changed;
    }
    lo_markBroken(e);
    e->picture = nullptr;
  } else if (e) {
    // An empty or missing body breaks every box waiting on the picture.
    e->loaded = 1;
    lo_markBroken(e);
  } else {
    if (isImageBox(box)) refuse(box);
    return isImageBox(box) ? 0 : -1;
  }
  // If the last picture of a burst is broken, the sizes changed by the earlier ones still have to
  // be laid out, and nothing after it would do so.
  lo_Box* first = firstWaiter(e);
  if (isImageBox(box) && first && final) relayoutPending(lo_documentOf(first));
  return isImageBox(box) ? 0 : -1;
}

// Gives the offset of the body. For "A CR LF CR LF B" the match is at 1 and the result 5. Bare
// line feeds are tried only when no CR LF pair is found in all the data, and 0 means the data has
// no header and is all body.
int lo_findHeaderEnd(const uint8_t* data, int length) {
  if (!data || length <= 0) return 0;
  for (int i = 0; i + 3 < length; ++i)
    if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n') return i + 4;
  for (int i = 0; i + 1 < length; ++i)
    if (data[i] == '\n' && data[i + 1] == '\n') return i + 2;
  return 0;
}

// ---- Messages

void lo_pictureMessage(ps_Body* body, int mode) {
  // The handlers that return here deal with the payload themselves; the other cases fall out to
  // the call at the end, so it is not freed twice.
  switch (body->code) {
    case LO_IOM_DATA: pictureData(body, mode); return;
    case LO_IOM_CANCELLED:
      if (lo_Request* r = lo_findRequest(&lo_state.requests, body->arg1)) dropRequest(r);
      break;
    case LO_IOM_FAILED: requestFailed(body); return;
    case LO_IOM_VISITED: visited(body); return;
    default: break;
  }
  lo_freePayload(body);
}

void lo_pictureSourceChange(ps_Body* body) {
  // Payload: {kind, DOM node, count, pointer to the UTF-16 units that follow}.
  struct Change {
    int32_t kind;
    p32<dom_Node> node;
    int32_t count;
    int32_t units;
  };
  const auto* c = static_cast<const Change*>(body->payload.get());
  lo_Box* document = lo_pageBox(body->arg1);
  const bool on = !(lo_state.setup && lo_state.setup->imagesOff);
  if (c && body->length >= int(sizeof(Change)) && c->count >= 0 &&
      int64_t(c->count) * 2 <= int64_t(body->length) - int64_t(sizeof(Change)) && document && lo_isLive(document) &&
      HST_getNodeBySessionID(body->arg1) && on) {
    // This string is only a view of the units in the payload, so it must be converted before the
    // payload is freed at the end.
    dom_String source{uint32_t(c->count), uint32_t(c->count),
                      const_cast<uint16_t*>(reinterpret_cast<const uint16_t*>(c + 1))};
    char* text = dom_strToUTF8(&source);
    lo_DocumentData* d = lo_docData(document);
    HST_Node* page = HST_getNodeBySessionID(d->session);
    char* base = lo_documentBase(document);
    char* url = text && base ? url_resolve(base, text) : nullptr;
    dom_Node* node = c->node.get();
    auto* box = c->kind == 1 && node ? static_cast<lo_Box*>(node->layoutBox) : nullptr;
    if (url && box && lo_imageDataOf(box)) {
      lo_ImageData* data = lo_imageDataOf(box);
      // Leaving the old entry first means that a late answer for the old source no longer finds
      // this box among its waiters.
      if (data->entry) lo_imageEntryLeave(data->entry, box);
      // Reset before the request, because lo_requestImage() may set the state to shown at once,
      // and because a box still marked as shown could be passed over when its new picture arrives.
      data->state = LO_IMAGE_NOTHING;
      lo_beginChange();
      const int result = lo_requestImage(box, url, d->session);
      if (result == LO_PICTURE_RESIZED) {
        // The boxes after the picture move: the controls' widgets go with them.
        if (lo_task) lo_task->pressedBox = nullptr;
        lo_layoutDocument(document);
        lo_paintDocument(document);
      }
      lo_endChange();
      // The size is the same, so repainting the box is enough. A picture still on its way is
      // painted when its answer arrives.
      if (result == LO_PICTURE_APPLIED) lo_invalidateBox(box);
    } else if (url && c->kind != 1) {
      const auth_Entry* cred = auth_find(url);
      // Without a box the answer is dropped by pictureData(). No referrer is given, so at most a
      // credential for the page's own site is sent.
      lo_requestURL(nullptr, url, d->session, page ? HST_getLoadMode(page) : 0, 0, nullptr, cred ? cred->user : nullptr,
                    cred ? cred->password : nullptr);
    }
    freeText(url);
    freeText(base);
    freeText(text);
  }
  lo_freePayload(body);
}

// Builds one block: a count, six words for each picture, then the texts the words point to. With
// no picture waiting it is still a block, holding the count 0; null means no memory, and then
// length is not written.
int32_t* lo_procImageList(int session, int* length) {
  constexpr int kEntryWords = 6;
  lo_Box* d = lo_pageBox(session);
  lo_DocumentData* data = d && d->kind == LO_BOX_DOCUMENT ? lo_docData(d) : nullptr;
  int count = 0;
  size_t textBytes = 0;
  for (lo_BoxEntry* e = data ? data->procImages.first : nullptr; e; e = e->next) {
    const lo_ImageData* image = lo_imageDataOf(e->box);
    if (!image || !image->deferredURL) continue;
    count++;
    textBytes += strlen(image->deferredURL) + 1;
  }
  // Two URLs of 10 and 20 bytes need 4 + 2 * 24 + 11 + 21 = 84 bytes.
  const size_t bytes = 4 + size_t(count) * kEntryWords * 4 + textBytes;
  auto* list = static_cast<int32_t*>(E_calloc(nullptr, bytes));
  if (!list) return nullptr;
  list[0] = count;
  int32_t* entry = list + 1;
  char* text = reinterpret_cast<char*>(list + 1 + count * kEntryWords);
  for (lo_BoxEntry* e = count ? data->procImages.first : nullptr; e; e = e->next) {
    lo_ImageData* image = lo_imageDataOf(e->box);
    // Must skip exactly what the first pass skipped, or the words and texts would run past the
    // sizes counted there.
    if (!image || !image->deferredURL) continue;
    const size_t n = strlen(image->deferredURL);
    memcpy(text, image->deferredURL, n + 1);
    const lo_Box* b = e->box;
    // The last word is a 32-bit pointer into this same block, so the block must stay where it is
    // while the list is in use.
    const int32_t words[kEntryWords] = {b->x, b->y, b->width, b->height, int32_t(n), int32_t(p32<char>(text).raw())};
    memcpy(entry, words, sizeof words);
    entry += kEntryWords;
    text += n + 1;
    // The URL is handed over once: after this the picture is no longer listed by another call.
    E_free(nullptr, image->deferredURL);
    image->deferredURL = nullptr;
  }
  *length = int(bytes);
  return list;
}
