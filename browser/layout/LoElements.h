// The element table and what the element box builders share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/layout/LoBuild.h"

struct lo_ElementEntry {
  const char* name;  // upper case
  lo_Builder build;
  int16_t id;  // lo_ElementId
};
struct lo_CloseEntry {
  const char* name;
  lo_CloseHandler close;
};

constexpr int LO_ELEMENT_ENTRIES = 95;
constexpr int LO_CLOSE_ENTRIES = 6;
// Sorted by name.
extern const lo_ElementEntry lo_elementTable[LO_ELEMENT_ENTRIES];
extern const lo_CloseEntry lo_closeTable[LO_CLOSE_ENTRIES];

// The element id of the table entry of an element; LO_EL_NONE for text and unknown names.
int lo_elementIdOf(dom_Node* node);
// The URL resolved against the base URL of the document box (against nothing when it has none or the
// box is NULL); an owned copy, NULL when it cannot be parsed or memory runs out.
char* lo_resolveURL(lo_Box* document, const char* url);
// A block box of the element's id with its style initialised and a zeroed kind record of the size
// given; NULL (nothing left behind) on no memory.
lo_Box* lo_newRecordBlock(dom_Node* node, lo_Box* parent, lo_Box* after, size_t recordSize);
// Whether an attribute value equals an upper-case keyword, ASCII letters folded.
bool lo_keyIs(const char* value, const char* keyword);
inline int16_t lo_clamp16(int v) { return int16_t(v > INT16_MAX ? INT16_MAX : v < INT16_MIN ? INT16_MIN : v); }

#include "browser/layout/LoLayout.h"
