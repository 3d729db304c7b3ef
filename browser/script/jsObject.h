// Objects: the header every object cell shares, the property B-tree keyed by atoms, the generic get,
// put, can-put, delete and enumeration along the prototype chain, and the "object" class.
//
// A property tree node holds 1 to 4 entries (at least 2 below the root) and 5 children; keys are
// ordered by their words compared unsigned, so integer keys and string atoms share one order.
//
// An object of shape JS_SHAPE_ELEMENTS (arrays) also keeps an element store: the entries of the integer
// keys 0 to count-1 side by side, entry i at index i, each with its own flags, a deleted one marked by
// the key JS_NOVALUE (a hole). A key below count is never in the tree; keys from count up are. A store
// at index count (or, while the tree is empty, not far past it) extends the store; any other integer key
// goes into the tree, as does every key when the store cannot grow. Every own-entry operation below
// answers for both, so callers see one set of own properties.
#pragma once

#include <cstdint>

#include "browser/script/jsGc.h"

// Property flags. JS_PROP_KEEP in a define request leaves an existing entry's flags as they are.
enum js_PropFlag : uint16_t {
  JS_PROP_READONLY = 0x01,
  JS_PROP_DONTENUM = 0x02,
  JS_PROP_PERMANENT = 0x04,
  JS_PROP_KEEP = 0x08,
  JS_PROP_HOST = 0x10,
  JS_PROP_SLOT = 0x20,
};

struct js_Property {
  js_Value key;
  js_Value value;
  uint16_t flags;
  uint16_t slot;
};

constexpr int JS_NODE_ENTRIES = 4;
constexpr int JS_NODE_MIN = 2;

struct js_PropNode {
  int32_t count;
  js_Property entries[JS_NODE_ENTRIES];
  js_PropNode* children[JS_NODE_ENTRIES + 1];  // all NULL in a leaf
};

// The element store of a JS_SHAPE_ELEMENTS object.
struct js_Elements {
  js_Property* items;  // capacity entries, count of them in use; NULL when capacity is 0
  uint32_t count;
  uint32_t capacity;
};

// The cell layout every JS_SHAPE_ELEMENTS object begins with.
struct js_ElementObject {
  js_Object header;
  js_Elements elements;
};

extern const js_Class js_objectClass;

void js_initObject(js_Object* obj, int kind, js_Object* proto);
// js_initObject with an empty element store; the cell must begin with js_ElementObject.
void js_initElementObject(js_ElementObject* obj, int kind, js_Object* proto);
// Drops the elements at index from and up from the element store (the tree is left alone).
void js_truncateElements(js_Object* obj, uint32_t from);
js_Object* js_newObject(js_Context* cx, int kind, js_Object* proto);
inline js_Object* js_protoOf(const js_Object* o) { return js_isObject(o->proto) ? js_objectOf(o->proto) : nullptr; }

// The own tree only, no hooks.
js_Property* js_findOwnEntry(js_Object* obj, js_Value key);
js_Value js_getOwnProperty(js_Object* obj, js_Value key);
int js_ownWritable(js_Object* obj, js_Value key);
// Inserts {key, undefined, 0, 0} when absent; NULL when a node cannot be had.
js_Property* js_findOrAddEntry(js_Object* obj, js_Value key);
// 0 when the entry is absent and no tree node can be had (the object is then unchanged), else 1.
int js_defineProperty(js_Object* obj, js_Value key, js_Value value, int flags);
// js_defineProperty for a store a script made: when the entry cannot be had the store is not lost
// silently, out of memory becomes the pending exception (unless one is). 0 then, else 1.
int js_defineOrRaise(js_Context* cx, js_Object* obj, js_Value key, js_Value value, int flags);
void js_defineNamed(js_Context* cx, js_Object* obj, const char* name, js_Value value, int flags, int slot);
void js_removeProperty(js_Object* obj, js_Value key);
// The smallest enumerable own key above key (unsigned); 0 when none. Key 0 starts.
js_Value js_nextEnumKey(js_Object* obj, js_Value key);
// The same over every own key, those not enumerable too.
js_Value js_nextOwnKey(js_Object* obj, js_Value key);

// Along the prototype chain, with class hooks.
js_Value js_getProperty(js_Context* cx, js_Value base, js_Value key);
int js_canPut(js_Context* cx, js_Object* obj, js_Value key);
int js_putPropertyFlags(js_Context* cx, js_Value base, js_Value key, js_Value value, int flags);
int js_putProperty(js_Context* cx, js_Value base, js_Value key, js_Value value);
js_Value js_deleteProperty(js_Context* cx, js_Object* obj, js_Value key);

void js_markPropTree(const js_PropNode* node);
void js_freePropTree(js_PropNode* node);
void js_objectMark(void* cell);
void js_objectFinalize(void* cell);

// The shape of a tree, for checks: the keys of each node in breadth-first order, nodes separated.
int js_propTreeDepth(const js_PropNode* node);
