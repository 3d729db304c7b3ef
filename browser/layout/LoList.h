// Lists and list markers: the OL, UL (also DIR and MENU) and LI builders, item numbering and the
// marker box every list item gets as its first child (a numbered text such as "3.", "C." or "iv.", or a
// bullet picture).
#pragma once

#include "browser/layout/LoBox.h"

// Marker kinds of a list's or an item's TYPE.
enum lo_MarkerKind : int {
  LO_MARKER_DISC = 0,
  LO_MARKER_CIRCLE = 1,
  LO_MARKER_SQUARE = 2,
  LO_MARKER_NOT_GIVEN = 3,
  LO_MARKER_DECIMAL = 11,
  LO_MARKER_UPPER_ALPHA = 12,
  LO_MARKER_LOWER_ALPHA = 13,
  LO_MARKER_UPPER_ROMAN = 14,
  LO_MARKER_LOWER_ROMAN = 15,
};

// Kind record of a LO_BOX_LIST box.
struct lo_ListData {
  int start;       // OL START; 0 when absent
  int markerKind;  // lo_MarkerKind
  lo_BoxList items;
};

// Kind record of a LO_BOX_LISTITEM box.
struct lo_ListItemData {
  int number;            // OL items; 0 otherwise
  lo_BoxList firstLine;  // the item's first line, against which the marker is placed
};

// The built-in bullet pictures of a bullet marker.
enum lo_BulletPicture : int { LO_BULLET_DISC = 0, LO_BULLET_CIRCLE = 1, LO_BULLET_SQUARE = 2 };
enum lo_ImageState : int { LO_IMAGE_WAITING = 0, LO_IMAGE_READY = 1 };

// Kind record of a bullet marker (a LO_BOX_IMAGE box with element id LO_EL_MARKER).
struct lo_BulletData {
  int picture;  // lo_BulletPicture
  int state;    // lo_ImageState
  int side;     // displayed width and height
};

inline lo_ListData* lo_listData(lo_Box* box) { return static_cast<lo_ListData*>(box->data); }
inline lo_ListItemData* lo_listItemData(lo_Box* box) { return static_cast<lo_ListItemData*>(box->data); }

// The marker kind of the element's TYPE attribute.
int lo_listType(dom_Node* element);
// The number of an OL item: after the previous item's number, else the list's START, else 1.
int lo_itemNumber(lo_Box* list, lo_Box* item);
// A new text "n." in the marker kind's numeral (letters, roman up to 3999, else decimal); NULL on no
// memory.
char* lo_markerText(int number, int kind);
// Links a marker box as the item's first child: a text marker holding `text` (owned from here on, freed
// on failure) or, without text, the bullet picture of the kind. NULL on no memory.
lo_Box* lo_newMarker(dom_Node* item, lo_Box* itemBox, char* text, int kind);
// Frees what a list or list item record owns (not the record).
void lo_freeListRecord(lo_Box* box);

lo_Box* lo_buildOrderedList(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildUnorderedList(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildListItem(dom_Node* node, lo_Box* parent, lo_Box* after);
