// Image boxes and client-side image maps. IMG elements, OBJECT elements with image data and image
// INPUTs become image boxes whose picture is requested through the picture list (LoPicture.h); MAP
// elements with their AREA (or A with SHAPE and COORDS) elements become per-document map records whose
// areas are offered to the focus list as rectangles and hit-tested when a point of an image is activated.
#pragma once

#include <cstdint>

struct dom_Node;
struct lo_Box;
struct lo_Picture;
struct lo_ImageEntry;
struct lo_FocusEntry;

// States of an image box's picture.
enum lo_ImageBoxState : int {
  LO_IMAGE_NOTHING = 0,
  LO_IMAGE_SHOWN = 1,     // the real picture is ready
  LO_IMAGE_BROKEN = 2,    // the picture failed: the broken-image mark shows
  LO_IMAGE_DEFERRED = 3,  // a "proc" source: never requested, reported when the page is complete
};

// Kind record of an image box (IMG, image OBJECT, image INPUT).
struct lo_ImageData {
  lo_Picture* picture;  // the placeholder until the picture arrives
  int width, height;    // displayed size of the content box
  int naturalWidth, naturalHeight;
  int state;            // lo_ImageBoxState
  char* alt;            // owned, NULL without ALT
  uint8_t focusedArea;  // number of the area shown focused, 0 for none
  int areaX, areaY, areaWidth, areaHeight;
  lo_ImageEntry* entry;  // the picture-list entry the box waits on
  char* deferredURL;     // owned
};

// The image record of a box, NULL for any other box (a list marker is an image box without one).
lo_ImageData* lo_imageDataOf(lo_Box* box);
void lo_freeImageRecord(lo_Box* box);
// The margin box of an image whose content box is width x height.
void lo_sizeImage(lo_Box* box, int width, int height);

// Results of lo_setupImage.
enum lo_SetupResult : int { LO_SETUP_NO_SOURCE = -1, LO_SETUP_DONE = 0, LO_SETUP_DEFERRED = 1 };
int lo_setupImage(dom_Node* element, lo_Box* box);
// An image input (INPUT TYPE=IMAGE): an image box of 20 x 20 until its SRC arrives; LO_SETUP_NO_SOURCE
// without a source or without memory for its record.
int lo_setupImageInput(dom_Node* element, lo_Box* box);

// ---- Maps

enum lo_AreaShape : int16_t { LO_AREA_DEFAULT = 1, LO_AREA_RECT = 2, LO_AREA_CIRCLE = 3, LO_AREA_POLYGON = 4 };

struct lo_Vertex {
  double x, y, angle;
};

struct lo_MapArea {
  int16_t shape;  // lo_AreaShape
  dom_Node* element;
  int tabIndex;  // -1 without TABINDEX
  lo_MapArea* next;
  int x1, y1, x2, y2;   // rect
  int cx, cy;           // circle
  double radius;        // circle; at most 1.0: a fraction of the image's smaller side
  lo_Vertex* vertices;  // polygon, sorted around the leftmost vertex once complete
  int vertexCount, vertexCapacity;
  double maxX, maxY, minX, minY;
  int leftmost;
};

struct lo_MapUse {
  lo_Box* image;
  lo_FocusEntry* insertAfter;  // moves on as areas are registered
  lo_MapUse* next;
};

struct lo_ImageMap {
  char* name;  // owned
  lo_MapUse* uses;
  lo_MapArea* areas;
  lo_MapArea* lastArea;
  lo_ImageMap* next;
};

lo_ImageMap* lo_findImageMap(lo_Box* document, const char* name);
lo_ImageMap* lo_newImageMap(lo_Box* document, const char* name);
lo_MapUse* lo_useImageMap(lo_Box* document, const char* name, lo_Box* image, lo_FocusEntry* insertAfter);
// A new area appended to the map; NULL without shape and COORDS, or on no memory.
lo_MapArea* lo_newMapArea(lo_ImageMap* map, dom_Node* element, const char* shape, const char* coords, int tabIndex);
lo_MapArea* lo_hitMapArea(lo_ImageMap* map, lo_Box* image, int x, int y);  // x, y in box-tree coordinates
int lo_mapAreaIndex(lo_ImageMap* map, lo_MapArea* area);                   // 1-based, 0 when absent
// The area's rectangle relative to the image's content box.
void lo_mapAreaRect(lo_MapArea* area, lo_Box* image, int* x, int* y, int* width, int* height);
// 1 when the point lies inside the polygon (edges included).
int lo_polygonHit(const lo_MapArea* area, double px, double py);
void lo_freeImageMaps(lo_Box* document);

// The map an image box uses (its USEMAP), NULL when none.
lo_ImageMap* lo_imageMapOf(lo_Box* image);
// The area step of AREA and A elements inside a MAP.
void lo_mapAreaStep(dom_Node* element, lo_Box* parent);
// Focus marking of an area: stores (on = 1) or clears the image's focused area.
void lo_markArea(lo_Box* image, int number, int x, int y, int width, int height, int on);
