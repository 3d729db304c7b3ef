// Image boxes (set-up of IMG, image OBJECT and image INPUT boxes) and client-side image maps: map
// records, areas read from SHAPE and COORDS, the hit test and the areas' focus entries.
#include "browser/layout/LoImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"

namespace {

// Pixels for a side whose size is not known yet, so that the placeholder still takes up room in
// the layout.
constexpr int kUnknownSide = 20;
constexpr int kAltExtra = 23;  // the placeholder's room beside and around the ALT text
constexpr int kImageSizeIndex = 1;
constexpr int kFirstVertexCapacity = 10;

void freeText(char* text) {
  if (text) E_free(nullptr, text);
}

// These are the elements whose image box carries an lo_ImageData record; lo_imageDataOf relies on
// this before it casts box->data.
bool isImageElement(const lo_Box* box) {
  return box->elementId == LO_EL_IMG || box->elementId == LO_EL_OBJECT || box->elementId == LO_EL_INPUT;
}

// Both accessors return references, so callers can assign the list's head and tail as well as read
// them. They read the document's record without a check, so isDocument has to hold first.
lo_ImageMap*& firstMap(lo_Box* document) { return reinterpret_cast<lo_ImageMap*&>(lo_docData(document)->mapFirst); }
lo_ImageMap*& lastMap(lo_Box* document) { return reinterpret_cast<lo_ImageMap*&>(lo_docData(document)->mapLast); }

bool isDocument(lo_Box* box) { return box && box->kind == LO_BOX_DOCUMENT && box->data; }

// ---- COORDS

// Calls f(index, value, percent) for the decimal number at the start of the text and after each ","
// (percent: its text up to the next "," holds a "%").
template <typename F>
void forEachNumber(const char* text, F f) {
  int n = 0;
  for (const char* p = text; p; ++n) {
    const char* comma = strchr(p, ',');
    const char* pct = strchr(p, '%');
    if (!f(n, strtol(p, nullptr, 10), pct && (!comma || pct < comma))) return;
    p = comma ? comma + 1 : nullptr;
  }
}

// strtol answers a long, which can be wider than int on some platforms; values out of range stick
// at the nearest int limit instead of wrapping.
int clampInt(long v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v); }

// Appends a vertex and keeps the bounds and the index of the leftmost vertex up to date. The array
// grows 10, 20, 40 and so on. When memory runs out it returns false with the earlier vertices
// intact, which also stops the COORDS walk.
bool addVertex(lo_MapArea* a, double x, double y) {
  if (a->vertexCount == a->vertexCapacity) {
    const int capacity = a->vertexCapacity ? a->vertexCapacity * 2 : kFirstVertexCapacity;
    auto* grown = static_cast<lo_Vertex*>(E_malloc(nullptr, sizeof(lo_Vertex) * size_t(capacity)));
    if (!grown) return false;
    if (a->vertices) {
      memcpy(grown, a->vertices, sizeof(lo_Vertex) * size_t(a->vertexCount));
      E_free(nullptr, a->vertices);
    }
    a->vertices = grown;
    a->vertexCapacity = capacity;
  }
  // The first vertex seeds both ends of the bounds, which is why the branches below may test the
  // maximum and the minimum with else. On equal x the earlier vertex stays the leftmost.
  if (a->vertexCount == 0) {
    a->maxX = a->minX = x;
    a->maxY = a->minY = y;
    a->leftmost = 0;
  } else {
    if (x > a->maxX) {
      a->maxX = x;
    } else if (x < a->minX) {
      a->minX = x;
      a->leftmost = a->vertexCount;
    }
    if (y > a->maxY)
      a->maxY = y;
    else if (y < a->minY)
      a->minY = y;
  }
  a->vertices[a->vertexCount++] = lo_Vertex{x, y, 0.0};
  return true;
}

// Sorts the vertices by their angle seen from the leftmost one: a star-shaped outline around it.
void preparePolygon(lo_MapArea* a) {
  if (a->vertexCount == 0) return;
  const lo_Vertex left = a->vertices[a->leftmost];
  for (int i = 0; i < a->vertexCount; ++i) {
    lo_Vertex& v = a->vertices[i];
    // No vertex lies to the left of this one, so the angles stay between -pi/2 and pi/2 and never
    // wrap around.
    v.angle = i == a->leftmost ? 0.0 : atan2(v.y - left.y, v.x - left.x);
  }
  for (int i = 1; i < a->vertexCount; ++i) {
    const lo_Vertex v = a->vertices[i];
    int j = i - 1;
    while (j >= 0 && (a->vertices[j].angle > v.angle || (a->vertices[j].angle == v.angle && a->vertices[j].x > v.x))) {
      a->vertices[j + 1] = a->vertices[j];
      --j;
    }
    a->vertices[j + 1] = v;
  }
}

// A radius above 1 is in pixels; otherwise it is a share of the image box's smaller side. "25%" is
// stored as 0.25, so on a 200 by 80 box it gives 20. It is worked out on each call because the box
// can change size after the area was read.
double circleRadius(const lo_MapArea* a, const lo_Box* image) {
  if (a->radius > 1.0) return a->radius;
  const int smaller = image->width < image->height ? image->width : image->height;
  return a->radius * smaller;
}

struct Origin {
  int x, y;
};
// The top left corner of the picture itself, inside margin, border and padding. With x = 100, a
// margin of 5, a border of 2 and no padding, the content starts at 107.
Origin contentOrigin(const lo_Box* b) {
  const css_Style* s = b->style;
  if (!s) return {b->x, b->y};
  return {b->x + s->margin[CSS_SIDE_LEFT] + s->borderWidth[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_LEFT],
          b->y + s->margin[CSS_SIDE_TOP] + s->borderWidth[CSS_SIDE_TOP] + s->padding[CSS_SIDE_TOP]};
}

// Registers the area for one use: after the use's insertion entry (0 or no tab index), or in tab order.
void registerArea(lo_Box* document, lo_MapUse* use, lo_MapArea* area) {
  int x = 0, y = 0, w = 0, h = 0;
  lo_mapAreaRect(area, use->image, &x, &y, &w, &h);
  const lo_Rect rect{x, y, w, h};
  if (area->tabIndex > 0) {
    if (lo_FocusEntry* e = lo_addFocusEntry(document, LO_FOCUS_AREA, use->image, area->tabIndex, area))
      e->areaRect = rect;
    return;
  }
  lo_FocusEntry* e = lo_addAreaEntry(document, LO_FOCUS_AREA, use->image, use->insertAfter, area, rect);
  // The insertion point moves on to the new entry, so the next area of this use follows it and the
  // areas keep their map order in the focus list.
  if (e) use->insertAfter = e;
}

void freeArea(lo_MapArea* a) {
  if (a->vertices) E_free(nullptr, a->vertices);
  E_free(nullptr, a);
}

// Only an A element with an HREF counts, at any depth above the box; lo_hasAttrName answers 0 when
// the attribute is present.
bool insideLink(lo_Box* box) {
  for (lo_Box* a = box->parent; a; a = a->parent)
    if (a->elementId == LO_EL_A && a->node && lo_hasAttrName(a->node, "HREF") == 0) return true;
  return false;
}

}  // namespace

// ---- Image records

lo_ImageData* lo_imageDataOf(lo_Box* box) {
  if (!box || box->kind != LO_BOX_IMAGE || !box->data || !isImageElement(box)) return nullptr;
  return static_cast<lo_ImageData*>(box->data);
}

// Frees only the strings the record owns, not the record. The pointers are cleared so that a
// second call does not free them again.
void lo_freeImageRecord(lo_Box* box) {
  lo_ImageData* d = lo_imageDataOf(box);
  if (!d) return;
  freeText(d->alt);
  freeText(d->deferredURL);
  d->alt = d->deferredURL = nullptr;
}

void lo_sizeImage(lo_Box* box, int width, int height) {
  const css_Style* s = box->style;
  if (!s) return;
  // A picture's own size can exceed what a page may ask of a box: it is cut to the same limit.
  width = std::min(width, LO_MAX_LENGTH);
  height = std::min(height, LO_MAX_LENGTH);
  // The limit applies to the picture alone; the edges are added afterwards. A picture 100 wide
  // with a border of 2 on each side and no margin or padding makes a box 104 wide.
  box->width = width + s->margin[CSS_SIDE_LEFT] + s->margin[CSS_SIDE_RIGHT] + s->borderWidth[CSS_SIDE_LEFT] +
               s->borderWidth[CSS_SIDE_RIGHT] + s->padding[CSS_SIDE_LEFT] + s->padding[CSS_SIDE_RIGHT];
  box->height = height + s->margin[CSS_SIDE_TOP] + s->margin[CSS_SIDE_BOTTOM] + s->borderWidth[CSS_SIDE_TOP] +
                s->borderWidth[CSS_SIDE_BOTTOM] + s->padding[CSS_SIDE_TOP] + s->padding[CSS_SIDE_BOTTOM];
}

// Builds the record and style, works out a provisional size, then requests the picture or defers
// it. The result tells the caller whether the set-up is done, deferred or left without a usable
// source.
int lo_setupImage(dom_Node* element, lo_Box* box) {
  // A record already on the box is reused, which is why the old ALT text and deferred URL are
  // freed before they are replaced further down.
  if (!box->data) {
    box->data = E_calloc(nullptr, sizeof(lo_ImageData));
    if (!box->data) return LO_SETUP_NO_SOURCE;
  }
  box->kind = LO_BOX_IMAGE;
  auto* d = static_cast<lo_ImageData*>(box->data);
  d->picture = lo_builtinPicture(LO_PICTURE_PLACEHOLDER);
  lo_initStyle(box);
  css_Style* s = box->style;
  // The font has to be set before the ALT text is measured below.
  s->fontSize = kImageSizeIndex;
  lo_setStyleFont(s);
  if (insideLink(box)) {
    for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
      s->borderWidth[side] = 2;
      s->borderStyle[side] = CSS_BORDER_SOLID;
    }
  }
  lo_Box* document = lo_documentOf(box);
  if (char* usemap = lo_getAttrText(element, "USEMAP")) {
    for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
      s->borderColor[side] = 0x0000FF;
      s->borderWidth[side] = 2;
      s->borderStyle[side] = CSS_BORDER_SOLID;
    }
    const char* name = usemap[0] == '#' ? usemap + 1 : usemap;
    if (isDocument(document)) {
      // The use remembers the last focus entry at this moment, so areas parsed later still land at
      // the image's place in the tab order. If the map does not exist yet, an empty one is created
      // under this name.
      if (lo_MapUse* use = lo_useImageMap(document, name, box, lo_focusLast(document))) {
        // Areas read before this image are registered here; those read later are registered by
        // lo_mapAreaStep. Together they cover a MAP placed before or after its image. The lookup
        // cannot fail, since lo_useImageMap has just found or made the map.
        for (lo_MapArea* a = lo_findImageMap(document, name)->areas; a; a = a->next) registerArea(document, use, a);
      }
    }
    freeText(usemap);
  }
  // The attributes are read after the link and map borders were set, so a border given on the
  // element can replace those defaults.
  lo_attrBorder(element, box);
  lo_attrWidth(element, box);
  lo_attrHeight(element, box);
  int w = (s->sizeUnits & CSS_WIDTH_MASK) == CSS_WIDTH_PX ? s->width : kUnknownSide;
  int h = (s->sizeUnits & CSS_HEIGHT_MASK) == CSS_HEIGHT_PX ? s->height : kUnknownSide;
  // A zero on either side hides the picture in both directions: 0 by 50 becomes 0 by 0.
  if (w == 0 || h == 0) w = h = 0;
  lo_attrReplacedAlign(element, box);
  lo_attrHspace(element, box);
  lo_attrVspace(element, box);
  freeText(d->alt);
  d->alt = lo_getAttrText(element, "ALT");
  if (d->alt) {
    // ALT text sizes only a side that has no unit set. Text 60 pixels wide gives a width of 83;
    // without a font or a measurable width it falls back to 20.
    if ((s->sizeUnits & CSS_WIDTH_MASK) == 0) {
      int tw = 0, th = 0;
      if (s->font) fnt_getTextExtent(s->font, d->alt, int(strlen(d->alt)), &tw, &th);
      w = tw > 0 ? tw + kAltExtra : kUnknownSide;
    }
    if ((s->sizeUnits & CSS_HEIGHT_MASK) == 0) h = kAltExtra;
  }
  // The cascade runs before lo_sizeImage, which adds the style's margins, borders and padding to
  // the box. The width and height were already taken from the style above.
  lo_cascade(element, box);
  d->naturalWidth = w;
  d->naturalHeight = h;
  d->width = w < 0 ? kUnknownSide : w;
  d->height = h < 0 ? kUnknownSide : h;
  lo_sizeImage(box, d->width, d->height);
  // With images off the box keeps the placeholder and its size, and nothing is requested.
  if (lo_state.setup && lo_state.setup->imagesOff) return LO_SETUP_DONE;
  char* source = lo_getAttrText(element, box->elementId == LO_EL_OBJECT ? "DATA" : "SRC");
  char* base = isDocument(document) ? lo_documentBase(document) : nullptr;
  // Without a document box there is no base, so no URL is resolved and the element counts as
  // having no source.
  char* url = source && base ? url_resolve(base, source) : nullptr;
  freeText(source);
  freeText(base);
  if (!url) return LO_SETUP_NO_SOURCE;
  int result = LO_SETUP_DONE;
  if (strncasecmp(url, "proc", 4) != 0) {
    lo_requestImage(box, url, lo_docData(document)->session);
    freeText(url);
  } else {
    // A URL that begins with "proc", in any case, is not requested here. The record takes
    // ownership of the string, which is why this branch does not free it, and the placeholder is
    // removed.
    d->picture = nullptr;
    freeText(d->deferredURL);
    d->deferredURL = url;
    d->state = LO_IMAGE_DEFERRED;
    result = LO_SETUP_DEFERRED;
  }
  return result;
}

// The shorter set-up for image INPUT boxes: a fixed 20 by 20 start size, with no image map, ALT
// sizing or deferral.
int lo_setupImageInput(dom_Node* element, lo_Box* box) {
  auto* d = static_cast<lo_ImageData*>(E_calloc(nullptr, sizeof(lo_ImageData)));
  if (!d) return LO_SETUP_NO_SOURCE;
  box->data = d;
  box->kind = LO_BOX_IMAGE;
  d->picture = lo_builtinPicture(LO_PICTURE_PLACEHOLDER);
  d->naturalWidth = d->naturalHeight = kUnknownSide;
  lo_cascade(element, box);
  d->width = d->height = kUnknownSide;
  lo_sizeImage(box, d->width, d->height);
  if (lo_state.setup && lo_state.setup->imagesOff) return LO_SETUP_DONE;
  lo_Box* document = lo_documentOf(box);
  char* source = lo_getAttrText(element, "SRC");
  char* base = isDocument(document) ? lo_documentBase(document) : nullptr;
  char* url = source && base ? url_resolve(base, source) : nullptr;
  freeText(source);
  freeText(base);
  if (!url) return LO_SETUP_NO_SOURCE;
  lo_requestImage(box, url, lo_docData(document)->session);
  freeText(url);
  return LO_SETUP_DONE;
}

// ---- Maps

lo_ImageMap* lo_findImageMap(lo_Box* document, const char* name) {
  if (!isDocument(document) || !name) return nullptr;
  for (lo_ImageMap* m = firstMap(document); m; m = m->next)
    if (strcmp(m->name, name) == 0) return m;
  return nullptr;
}

// Returns the map of that name, creating it at the end of the document's list when there is none.
// Images and MAP elements can therefore meet on one record, whichever comes first.
lo_ImageMap* lo_newImageMap(lo_Box* document, const char* name) {
  if (!isDocument(document) || !name) return nullptr;
  if (lo_ImageMap* m = lo_findImageMap(document, name)) return m;
  auto* m = static_cast<lo_ImageMap*>(E_calloc(nullptr, sizeof(lo_ImageMap)));
  if (!m) return nullptr;
  m->name = lo_copyText(name, int(strlen(name)));
  if (!m->name) {
    E_free(nullptr, m);
    return nullptr;
  }
  if (lastMap(document))
    lastMap(document)->next = m;
  else
    firstMap(document) = m;
  lastMap(document) = m;
  return m;
}

// Records that an image uses the named map. Each use has its own insertion point, so two images
// sharing a map get separate focus entries.
lo_MapUse* lo_useImageMap(lo_Box* document, const char* name, lo_Box* image, lo_FocusEntry* insertAfter) {
  if (!image) return nullptr;
  lo_ImageMap* m = lo_newImageMap(document, name);
  auto* use = m ? static_cast<lo_MapUse*>(E_calloc(nullptr, sizeof(lo_MapUse))) : nullptr;
  if (!use) return nullptr;
  use->image = image;
  use->insertAfter = insertAfter;
  lo_MapUse** link = &m->uses;
  while (*link) link = &(*link)->next;
  *link = use;
  return use;
}

// The area keeps the element pointer but none of the text, so the caller may free shape and coords
// afterwards. Areas are appended, and that order decides which one wins in the hit test.
lo_MapArea* lo_newMapArea(lo_ImageMap* map, dom_Node* element, const char* shape, const char* coords, int tabIndex) {
  if (!map || (!shape && !coords)) return nullptr;
  auto* a = static_cast<lo_MapArea*>(E_calloc(nullptr, sizeof(lo_MapArea)));
  if (!a) return nullptr;
  a->element = element;
  a->tabIndex = tabIndex;
  // Without COORDS, or with an unknown shape, the area stays the default one. COORDS without SHAPE
  // mean a rectangle.
  a->shape = LO_AREA_DEFAULT;
  if (coords) {
    if (!shape || strcasecmp(shape, "rect") == 0)
      a->shape = LO_AREA_RECT;
    else if (strcasecmp(shape, "circle") == 0)
      a->shape = LO_AREA_CIRCLE;
    else if (strcasecmp(shape, "poly") == 0 || strcasecmp(shape, "polygon") == 0)
      a->shape = LO_AREA_POLYGON;
  }
  switch (a->shape) {
    case LO_AREA_RECT: {
      int* corner[4] = {&a->x1, &a->y1, &a->x2, &a->y2};
      // Stops after the fourth number, as corner has four slots. Missing numbers stay 0 from the
      // zeroed allocation: "10,20" leaves x2 and y2 at 0.
      forEachNumber(coords, [&](int i, long v, bool) {
        *corner[i] = clampInt(v);
        return i < 3;
      });
      break;
    }
    case LO_AREA_CIRCLE:
      forEachNumber(coords, [&](int i, long v, bool percent) {
        if (i == 0) a->cx = clampInt(v);
        if (i == 1) a->cy = clampInt(v);
        if (i == 2) a->radius = percent ? double(v) / 100.0 : double(v);
        // Reads at most three numbers. "50,40,25%" gives centre 50, 40 and radius 0.25, which
        // circleRadius scales later.
        return i < 2;
      });
      break;
    case LO_AREA_POLYGON: {
      long x = 0;  // an unpaired last number is dropped
      forEachNumber(coords, [&](int i, long v, bool) {
        if (i % 2 == 0) {
          x = v;
          return true;
        }
        return addVertex(a, double(x), double(v));
      });
      preparePolygon(a);
      break;
    }
    default: break;
  }
  if (map->lastArea)
    map->lastArea->next = a;
  else
    map->areas = a;
  map->lastArea = a;
  return a;
}

int lo_polygonHit(const lo_MapArea* a, double px, double py) {
  // The bounds are exclusive: for a square from 0 to 10, a point at x = 0 or x = 10 misses before
  // any edge is tested.
  if (a->vertexCount == 0 || !(a->minX < px && px < a->maxX && a->minY < py && py < a->maxY)) return 0;
  // Crossings of a ray to the right of the point. An edge counts when exactly one of its ends lies
  // above the point's height, so a vertex on that height counts once where the outline passes through
  // it and twice or not at all where the outline only touches it.
  int crossings = 0;
  for (int i = 0; i < a->vertexCount; ++i) {
    const lo_Vertex& p = a->vertices[i];
    // The modulo joins the last vertex back to the first, closing the outline.
    const lo_Vertex& q = a->vertices[(i + 1) % a->vertexCount];
    const double x1 = p.x, y1 = p.y, x2 = q.x, y2 = q.y;
    // Horizontal edges are handled apart because the formula below divides by y2 - y1. The product
    // is not negative exactly when px lies between the two ends.
    if (y1 == y2) {
      if (py == y1 && (x2 - px) * (px - x1) >= 0) return 1;  // on a horizontal edge
      continue;
    }
    // d is how far right of the point the edge passes at the point's height. For the edge from
    // (10, 0) to (10, 20) and the point (4, 5) it is 6, so the ray crosses it.
    const double d = (x2 - x1) * (py - y1) / (y2 - y1) - (px - x1);
    if (d == 0 && (y2 - py) * (py - y1) >= 0) return 1;  // on the edge
    if (d > 0 && (y1 > py) != (y2 > py)) ++crossings;
  }
  return crossings % 2;
}

// Takes the point in the coordinates of the image box and makes it relative to the content, as
// COORDS are. The first match in map order wins. The image's own bounds are not tested here.
lo_MapArea* lo_hitMapArea(lo_ImageMap* map, lo_Box* image, int x, int y) {
  if (!map || !image) return nullptr;
  const Origin o = contentOrigin(image);
  x -= o.x;
  y -= o.y;
  for (lo_MapArea* a = map->areas; a; a = a->next) {
    switch (a->shape) {
      case LO_AREA_RECT:
        // All four edges belong to the rectangle, whereas a point exactly on a circle's edge
        // misses. Corners given in reverse order match nothing.
        if (a->x1 <= x && x <= a->x2 && a->y1 <= y && y <= a->y2) return a;
        break;
      case LO_AREA_CIRCLE: {
        const double r = circleRadius(a, image);
        const double dx = double(x) - a->cx, dy = double(y) - a->cy;
        if (dx * dx + dy * dy < r * r) return a;
        break;
      }
      case LO_AREA_POLYGON:
        if (lo_polygonHit(a, x, y)) return a;
        break;
      // A default area takes every point that reaches it, so areas listed after it are never hit.
      default: return a;
    }
  }
  return nullptr;
}

// Numbers start at 1, which leaves 0 to mean that the area is not in the map.
int lo_mapAreaIndex(lo_ImageMap* map, lo_MapArea* area) {
  int n = 1;
  for (lo_MapArea* a = map ? map->areas : nullptr; a; a = a->next, ++n)
    if (a == area) return n;
  return 0;
}

void lo_mapAreaRect(lo_MapArea* a, lo_Box* image, int* x, int* y, int* width, int* height) {
  switch (a->shape) {
    case LO_AREA_RECT:
      *x = a->x1;
      *y = a->y1;
      *width = a->x2 - a->x1;
      *height = a->y2 - a->y1;
      return;
    case LO_AREA_CIRCLE: {
      // The radius is cut to whole pixels: centre 50, 40 with radius 10.7 gives the rectangle 40,
      // 30, 20, 20.
      const int r = int(circleRadius(a, image));
      *x = a->cx - r;
      *y = a->cy - r;
      *width = *height = 2 * r;
      return;
    }
    case LO_AREA_POLYGON:
      *x = int(a->minX);
      *y = int(a->minY);
      *width = int(a->maxX - a->minX);
      *height = int(a->maxY - a->minY);
      return;
    default:
      *x = image->x;
      *y = image->y;
      *width = image->width;
      *height = image->height;
      return;
  }
}

void lo_freeImageMaps(lo_Box* document) {
  if (!isDocument(document)) return;
  // The area under the pointer may be one of them.
  if (lo_task && firstMap(document)) lo_task->hoverArea = nullptr;
  for (lo_ImageMap* m = firstMap(document); m;) {
    // The next pointer is read before the node is freed, here and in both inner loops.
    lo_ImageMap* next = m->next;
    for (lo_MapUse* u = m->uses; u;) {
      lo_MapUse* n = u->next;
      E_free(nullptr, u);
      u = n;
    }
    for (lo_MapArea* a = m->areas; a;) {
      lo_MapArea* n = a->next;
      freeArea(a);
      a = n;
    }
    freeText(m->name);
    E_free(nullptr, m);
    m = next;
  }
  // Clearing both ends lets lo_newImageMap start a fresh list on this document.
  firstMap(document) = lastMap(document) = nullptr;
}

// Looks the map up by USEMAP on each call, with or without a leading "#". The answer is NULL while
// no record of that name exists.
lo_ImageMap* lo_imageMapOf(lo_Box* image) {
  if (!lo_imageDataOf(image) || !image->node) return nullptr;
  char* usemap = lo_getAttrText(image->node, "USEMAP");
  if (!usemap) return nullptr;
  lo_ImageMap* m = lo_findImageMap(lo_documentOf(image), usemap[0] == '#' ? usemap + 1 : usemap);
  freeText(usemap);
  return m;
}

// Adds an area to the MAP element that encloses it. The map's record must already exist, as none
// is created here.
void lo_mapAreaStep(dom_Node* element, lo_Box* parent) {
  dom_Node* map = element;
  while (map && lo_elementIdOf(map) != LO_EL_MAP) map = dom_getParentNode(map);
  lo_Box* document = parent ? lo_documentOf(parent) : nullptr;
  if (!map || !isDocument(document)) return;
  char* name = lo_getAttrText(map, "NAME");
  lo_ImageMap* m = name ? lo_findImageMap(document, name) : nullptr;
  freeText(name);
  if (!m) return;
  char* shape = lo_getAttrText(element, "SHAPE");
  char* coords = lo_getAttrText(element, "COORDS");
  const int tabIndex = lo_hasAttrName(element, "TABINDEX") == 0 ? lo_getAttrInt(element, "TABINDEX") : -1;
  lo_MapArea* a = lo_newMapArea(m, element, shape, coords, tabIndex);
  freeText(shape);
  freeText(coords);
  if (!a || !m->uses) return;
  // The area is registered once for every image already using the map; later images pick it up in
  // lo_setupImage.
  for (lo_MapUse* u = m->uses; u; u = u->next) registerArea(document, u, a);
}

void lo_markArea(lo_Box* image, int number, int x, int y, int width, int height, int on) {
  lo_ImageData* d = lo_imageDataOf(image);
  if (!d) return;
  if (on) {
    d->focusedArea = uint8_t(number);
    d->areaX = x;
    d->areaY = y;
    d->areaWidth = width;
    d->areaHeight = height;
  } else if (d->focusedArea == number) {
    d->focusedArea = 0;
  }
}
