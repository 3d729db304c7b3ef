// Objects, the property B-tree and the generic property operations.
#include "browser/script/jsObject.h"

#include "browser/script/jsString.h"

namespace {

bool Less(js_Value a, js_Value b) { return a.word() < b.word(); }

js_PropNode* NewNode() {
  void* node = js_takeSmall(sizeof(js_PropNode));
  if (node) js_zeroBytes(node, sizeof(js_PropNode));
  return static_cast<js_PropNode*>(node);
}
void FreeNode(js_PropNode* node) { js_giveSmall(node, sizeof(js_PropNode)); }

// Nodes taken before an insertion, one for each node a split may need, so that a failed allocation
// leaves the tree as it was.
struct NodeReserve {
  js_PropNode* nodes[40];
  int count = 0;
  js_PropNode* Take() { return count > 0 ? nodes[--count] : nullptr; }
  bool Fill(int n) {
    while (count < n) {
      js_PropNode* node = NewNode();
      if (!node) return false;
      nodes[count++] = node;
    }
    return true;
  }
  ~NodeReserve() {
    while (count > 0) FreeNode(nodes[--count]);
  }
};

bool IsLeaf(const js_PropNode* n) { return n->children[0] == nullptr; }

// The index of the first entry whose key is not below key.
int Position(const js_PropNode* n, js_Value key) {
  int i = 0;
  while (i < n->count && Less(n->entries[i].key, key)) ++i;
  return i;
}

// The entry of key in the tree, or NULL. A node's position for key is the number of its keys below
// key (they are sorted), counted without a branch on the keys.
inline js_Property* FindInTree(js_PropNode* n, js_Value key) {
  const uint32_t w = key.word();
  while (n) {
    const int count = n->count;
    const js_Property* e = n->entries;
    const int i =
        static_cast<int>((0 < count) & (e[0].key.word() < w)) + static_cast<int>((1 < count) & (e[1].key.word() < w)) +
        static_cast<int>((2 < count) & (e[2].key.word() < w)) + static_cast<int>((3 < count) & (e[3].key.word() < w));
    if (i < count && n->entries[i].key == key) return &n->entries[i];
    n = n->children[i];
  }
  return nullptr;
}

void InsertAt(js_PropNode* n, int i, const js_Property& e, js_PropNode* right) {
  for (int j = n->count; j > i; --j) {
    n->entries[j] = n->entries[j - 1];
    n->children[j + 1] = n->children[j];
  }
  n->entries[i] = e;
  n->children[i + 1] = right;
  n->count += 1;
}

// Inserts into the subtree; on a split, *up and *upRight carry the middle entry and the new right
// node to the parent. false when a node cannot be allocated (the tree is then unchanged).
void Insert(js_PropNode* n, const js_Property& e, bool* split, js_Property* up, js_PropNode** upRight,
            NodeReserve& reserve) {
  *split = false;
  int i = Position(n, e.key);
  js_Property carry = e;
  js_PropNode* carryRight = nullptr;
  if (!IsLeaf(n)) {
    bool childSplit;
    Insert(n->children[i], e, &childSplit, &carry, &carryRight, reserve);
    if (!childSplit) return;
  }
  if (n->count < JS_NODE_ENTRIES) {
    InsertAt(n, i, carry, carryRight);
    return;
  }
  // five entries: the two lowest stay, the middle goes up, the two highest go right
  js_PropNode* right = reserve.Take();
  js_Property all[JS_NODE_ENTRIES + 1];
  js_PropNode* kids[JS_NODE_ENTRIES + 2];
  kids[0] = n->children[0];
  for (int j = 0, k = 0; j <= JS_NODE_ENTRIES; ++j) {
    if (j == i) {
      all[j] = carry;
      kids[j + 1] = carryRight;
    } else {
      all[j] = n->entries[k];
      kids[j + 1] = n->children[k + 1];
      ++k;
    }
  }
  for (int j = 0; j <= JS_NODE_ENTRIES; ++j) n->children[j] = nullptr;
  n->count = 2;
  n->entries[0] = all[0];
  n->entries[1] = all[1];
  n->children[0] = kids[0];
  n->children[1] = kids[1];
  n->children[2] = kids[2];
  right->count = 2;
  right->entries[0] = all[3];
  right->entries[1] = all[4];
  right->children[0] = kids[3];
  right->children[1] = kids[4];
  right->children[2] = kids[5];
  *up = all[2];
  *upRight = right;
  *split = true;
}

void RemoveAt(js_PropNode* n, int i) {
  for (int j = i; j < n->count - 1; ++j) {
    n->entries[j] = n->entries[j + 1];
    n->children[j + 1] = n->children[j + 2];
  }
  n->children[n->count] = nullptr;
  n->count -= 1;
}

// Child i of n has fewer than 2 entries: borrow from a sibling with more than 2, else merge.
void Repair(js_PropNode* n, int i) {
  js_PropNode* c = n->children[i];
  if (i > 0) {
    js_PropNode* left = n->children[i - 1];
    if (left->count > JS_NODE_MIN) {
      // the separator comes down at c's front, left's last entry goes up
      for (int j = c->count; j > 0; --j) c->entries[j] = c->entries[j - 1];
      for (int j = c->count + 1; j > 0; --j) c->children[j] = c->children[j - 1];
      c->entries[0] = n->entries[i - 1];
      c->children[0] = left->children[left->count];
      left->children[left->count] = nullptr;
      c->count += 1;
      n->entries[i - 1] = left->entries[left->count - 1];
      left->count -= 1;
      return;
    }
    // merge c into left with the separator
    left->entries[left->count] = n->entries[i - 1];
    left->children[left->count + 1] = c->children[0];
    for (int j = 0; j < c->count; ++j) {
      left->entries[left->count + 1 + j] = c->entries[j];
      left->children[left->count + 2 + j] = c->children[j + 1];
    }
    left->count += 1 + c->count;
    RemoveAt(n, i - 1);
    FreeNode(c);
    return;
  }
  js_PropNode* right = n->children[1];
  if (right->count > JS_NODE_MIN) {
    c->entries[c->count] = n->entries[0];
    c->children[c->count + 1] = right->children[0];
    c->count += 1;
    n->entries[0] = right->entries[0];
    for (int j = 0; j < right->count - 1; ++j) right->entries[j] = right->entries[j + 1];
    for (int j = 0; j < right->count; ++j) right->children[j] = right->children[j + 1];
    right->children[right->count] = nullptr;
    right->count -= 1;
    return;
  }
  c->entries[c->count] = n->entries[0];
  c->children[c->count + 1] = right->children[0];
  for (int j = 0; j < right->count; ++j) {
    c->entries[c->count + 1 + j] = right->entries[j];
    c->children[c->count + 2 + j] = right->children[j + 1];
  }
  c->count += 1 + right->count;
  RemoveAt(n, 0);
  FreeNode(right);
}

// Removes and returns the smallest entry of the subtree.
js_Property RemoveMin(js_PropNode* n) {
  if (IsLeaf(n)) {
    js_Property e = n->entries[0];
    RemoveAt(n, 0);
    return e;
  }
  js_Property e = RemoveMin(n->children[0]);
  if (n->children[0]->count < JS_NODE_MIN) Repair(n, 0);
  return e;
}

bool Remove(js_PropNode* n, js_Value key) {
  int i = Position(n, key);
  bool here = i < n->count && n->entries[i].key == key;
  if (IsLeaf(n)) {
    if (here) RemoveAt(n, i);
    return here;
  }
  if (here) {
    n->entries[i] = RemoveMin(n->children[i + 1]);
    if (n->children[i + 1]->count < JS_NODE_MIN) Repair(n, i + 1);
    return true;
  }
  if (!Remove(n->children[i], key)) return false;
  if (n->children[i]->count < JS_NODE_MIN) Repair(n, i);
  return true;
}

// The smallest key above "after" in the subtree, in *best (enumerable ones only unless all is set).
void NextKey(const js_PropNode* n, js_Value after, js_Value* best, bool all) {
  if (!n) return;
  for (int i = 0; i <= n->count; ++i) {
    // child i holds the keys below entry i: none of them is above "after" unless entry i is
    if (i == n->count || Less(after, n->entries[i].key)) {
      NextKey(n->children[i], after, best, all);
      if (*best != JS_UNDEFINED) return;
    }
    if (i < n->count && Less(after, n->entries[i].key) && (all || !(n->entries[i].flags & JS_PROP_DONTENUM))) {
      *best = n->entries[i].key;
      return;
    }
  }
}

// Set once any entry keyed by an immediate integer is made read-only (only native code does that). Until
// then an integer key is writable everywhere, so an element store needs no walk of the prototype
// chain's trees to learn that.
bool gReadOnlyIntegerKeys = false;

void NoteFlags(js_Value key, int flags) {
  if ((flags & JS_PROP_READONLY) && !(flags & JS_PROP_KEEP) && js_isInt(key)) gReadOnlyIntegerKeys = true;
}

// ---- the element store

// A store past the end of the element store extends it, leaving holes, while the index is below twice
// the count and this many more (and only while the tree is empty, so that no key of the holes can be in
// it): arrays filled from their end stay side by side, a lone far index goes into the tree.
constexpr uint32_t kElementGap = 64;
constexpr uint32_t kElementsMax = static_cast<uint32_t>(JS_INT_MAX) + 1u;

js_Elements* ElementsOf(js_Object* obj) {
  return obj->shape == JS_SHAPE_ELEMENTS ? &reinterpret_cast<js_ElementObject*>(obj)->elements : nullptr;
}

// The element store's index of an immediate integer key, or kElementsMax for any other key (negative
// integers become indexes above JS_INT_MAX too).
uint32_t ElementIndex(js_Value key) { return js_isInt(key) ? static_cast<uint32_t>(js_intValue(key)) : kElementsMax; }

constexpr js_Property kHole = {JS_NOVALUE, JS_UNDEFINED, 0, 0};

bool GrowElements(js_Elements* el, uint32_t need) {
  uint32_t capacity = el->capacity < 4 ? 4 : el->capacity;
  while (capacity < need) capacity = capacity > kElementsMax / 2 ? kElementsMax : capacity * 2;
  auto* items = static_cast<js_Property*>(js_takeSmall(sizeof(js_Property) * capacity));
  if (!items) return false;
  if (el->count > 0) js_copyBytes(el->items, items, sizeof(js_Property) * el->count);
  js_giveSmall(el->items, sizeof(js_Property) * el->capacity);
  el->items = items;
  el->capacity = capacity;
  return true;
}

// A fresh entry for an absent key in the element store; NULL when the key belongs in the tree or the
// store cannot grow.
js_Property* AddElement(js_Object* obj, js_Value key) {
  js_Elements* el = ElementsOf(obj);
  const uint32_t i = ElementIndex(key);
  if (!el || i >= kElementsMax) return nullptr;
  if (i > el->count && (obj->props || i - el->count > el->count + kElementGap)) return nullptr;
  if (i >= el->capacity && !GrowElements(el, i + 1)) return nullptr;
  for (uint32_t j = el->count; j < i; ++j) el->items[j] = kHole;
  if (i >= el->count) el->count = i + 1;
  el->items[i] = {key, JS_UNDEFINED, 0, 0};
  return &el->items[i];
}

// Drops trailing holes, so that the last entry of the store is an element.
void TrimElements(js_Elements* el) {
  while (el->count > 0 && el->items[el->count - 1].key == JS_NOVALUE) --el->count;
}

// The smallest element key whose word is above after's (enumerable ones only unless all is set);
// JS_UNDEFINED when none.
js_Value NextElementKey(const js_Elements* el, js_Value after, bool all) {
  // integer i has the word 4i+1: the first index whose word is above after's
  const uint32_t w = after.word();
  for (uint32_t i = w == 0 ? 0 : (w - 1) / 4 + 1; i < el->count; ++i) {
    const js_Property& e = el->items[i];
    if (e.key != JS_NOVALUE && (all || !(e.flags & JS_PROP_DONTENUM))) return e.key;
  }
  return JS_UNDEFINED;
}

// The object a primitive's property lookup starts at.
js_Object* PrimitiveProto(js_Value base) {
  if (js_isBoolean(base)) return js_standardPrototype(JS_ATOM_Boolean);
  if (js_isNumber(base)) return js_standardPrototype(JS_ATOM_Number);
  if (js_isString(base)) return js_standardPrototype(JS_ATOM_String);
  return nullptr;
}

}  // namespace

const js_Class js_objectClass = {"object", JS_CLASS_OBJECT, js_objectMark, js_objectFinalize,
                                 nullptr,  nullptr,         nullptr,       nullptr};

void js_initObject(js_Object* obj, int kind, js_Object* proto) {
  obj->props = nullptr;
  obj->kind = static_cast<uint8_t>(kind);
  obj->shape = JS_SHAPE_PLAIN;
  obj->proto = proto ? js_objectValue(proto) : JS_UNDEFINED;
  obj->value = JS_UNDEFINED;
}

void js_initElementObject(js_ElementObject* obj, int kind, js_Object* proto) {
  js_initObject(&obj->header, kind, proto);
  obj->header.shape = JS_SHAPE_ELEMENTS;
  obj->elements = {nullptr, 0, 0};
}

void js_truncateElements(js_Object* obj, uint32_t from) {
  js_Elements* el = ElementsOf(obj);
  if (!el || from >= el->count) return;
  el->count = from;
  TrimElements(el);
}

js_Object* js_newObject(js_Context* cx, int kind, js_Object* proto) {
  auto* o = static_cast<js_Object*>(js_allocCell(cx, JS_CLASS_OBJECT));
  if (o) js_initObject(o, kind, proto);
  return o;
}

js_Property* js_findOwnEntry(js_Object* obj, js_Value key) {
  if (!obj) return nullptr;
  if (obj->shape == JS_SHAPE_ELEMENTS) {
    const js_Elements& el = reinterpret_cast<js_ElementObject*>(obj)->elements;
    const uint32_t i = ElementIndex(key);
    if (i < el.count) return el.items[i].key == key ? &el.items[i] : nullptr;
  }
  return FindInTree(obj->props, key);
}

js_Value js_getOwnProperty(js_Object* obj, js_Value key) {
  js_Property* e = js_findOwnEntry(obj, key);
  return e ? e->value : JS_NOVALUE;
}

int js_ownWritable(js_Object* obj, js_Value key) {
  if (js_isInt(key) && !gReadOnlyIntegerKeys) return 1;
  js_Property* e = js_findOwnEntry(obj, key);
  return !e || !(e->flags & JS_PROP_READONLY);
}

js_Property* js_findOrAddEntry(js_Object* obj, js_Value key) {
  js_Property* e = js_findOwnEntry(obj, key);
  if (e) return e;
  e = AddElement(obj, key);
  if (e) return e;
  js_Property fresh = {key, JS_UNDEFINED, 0, 0};
  // a split may reach the root: one node for each level and one for a new root
  NodeReserve reserve;
  if (!reserve.Fill(obj->props ? js_propTreeDepth(obj->props) + 1 : 1)) return nullptr;
  if (!obj->props) obj->props = reserve.Take();
  bool split;
  js_Property up;
  js_PropNode* upRight;
  Insert(obj->props, fresh, &split, &up, &upRight, reserve);
  if (split) {
    js_PropNode* root = reserve.Take();
    root->count = 1;
    root->entries[0] = up;
    root->children[0] = obj->props;
    root->children[1] = upRight;
    obj->props = root;
  }
  return js_findOwnEntry(obj, key);
}

int js_defineProperty(js_Object* obj, js_Value key, js_Value value, int flags) {
  js_Property* e = js_findOrAddEntry(obj, key);
  if (!e) return 0;
  e->value = value;
  NoteFlags(key, flags);
  if (!(flags & JS_PROP_KEEP)) e->flags = static_cast<uint16_t>(flags);
  return 1;
}

int js_defineOrRaise(js_Context* cx, js_Object* obj, js_Value key, js_Value value, int flags) {
  if (js_defineProperty(obj, key, value, flags)) return 1;
  if (cx && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return 0;
}

void js_defineNamed(js_Context* cx, js_Object* obj, const char* name, js_Value value, int flags, int slot) {
  js_RootGuard guard(cx);
  guard.push(value);
  js_Value key = js_atomizeName(cx, name);
  if (key == JS_UNDEFINED) return;
  js_Property* e = js_findOrAddEntry(obj, key);
  if (!e) return;
  e->value = value;
  NoteFlags(key, flags);
  e->flags = static_cast<uint16_t>(flags);
  e->slot = static_cast<uint16_t>(slot);
}

void js_removeProperty(js_Object* obj, js_Value key) {
  js_Elements* el = ElementsOf(obj);
  const uint32_t i = ElementIndex(key);
  if (el && i < el->count) {
    el->items[i] = kHole;
    TrimElements(el);
    return;
  }
  js_PropNode* root = obj->props;
  if (!root || !Remove(root, key)) return;
  if (root->count == 0) {
    obj->props = root->children[0];
    FreeNode(root);
  }
}

namespace {

js_Value NextOwnKey(js_Object* obj, js_Value key, bool all) {
  js_Value best = JS_UNDEFINED;
  NextKey(obj->props, key, &best, all);
  if (const js_Elements* el = ElementsOf(obj)) {
    const js_Value element = NextElementKey(el, key, all);
    if (element != JS_UNDEFINED && (best == JS_UNDEFINED || Less(element, best))) best = element;
  }
  return best;
}

}  // namespace

js_Value js_nextEnumKey(js_Object* obj, js_Value key) { return NextOwnKey(obj, key, false); }
js_Value js_nextOwnKey(js_Object* obj, js_Value key) { return NextOwnKey(obj, key, true); }

js_Value js_getProperty(js_Context* cx, js_Value base, js_Value key) {
  js_Object* o;
  if (js_isObject(base)) {
    o = js_objectOf(base);
  } else {
    if (base == JS_UNDEFINED || base == JS_NULL || base == JS_NOVALUE) return JS_NOVALUE;
    if (js_isString(base)) {
      const js_String* s = js_stringOf(base);
      if (key == js_predefinedAtom(JS_ATOM_length)) return js_makeInt(s->length);
      if (js_isInt(key)) {
        int32_t k = js_intValue(key);
        if (k < 0 || k >= s->length) return JS_UNDEFINED;
        return js_newStringFromChars(cx, js_stringChars(s) + k, 1);
      }
    }
    o = PrimitiveProto(base);
    if (!o) return JS_NOVALUE;
  }
  if (key == js_predefinedAtom(JS_ATOM___proto__)) return js_isObject(o->proto) ? o->proto : JS_NULL;
  for (; o; o = js_protoOf(o)) {
    const js_Class* cls = js_classOf(o);
    if (cls->getProperty) {
      js_Value v = cls->getProperty(cx, o, key);
      if (v != JS_NOVALUE) return v;
    } else {
      js_Property* e = js_findOwnEntry(o, key);
      if (e) return e->value;
    }
  }
  return JS_NOVALUE;
}

int js_canPut(js_Context* cx, js_Object* obj, js_Value key) {
  const bool anyReadOnly = !js_isInt(key) || gReadOnlyIntegerKeys;
  for (js_Object* o = obj; o; o = js_protoOf(o)) {
    const js_Class* cls = js_classOf(o);
    if (cls->canPut) {
      if (!cls->canPut(cx, o, key)) return 0;
    } else if (anyReadOnly) {
      // a plain object's own property decides; the prototypes are asked only when it has none
      if (const js_Property* e = js_findOwnEntry(o, key)) return (e->flags & JS_PROP_READONLY) ? 0 : 1;
    }
  }
  return 1;
}

int js_putPropertyFlags(js_Context* cx, js_Value base, js_Value key, js_Value value, int flags) {
  if (!js_isObject(base)) {
    if (base == JS_UNDEFINED || base == JS_NULL || base == JS_NOVALUE) return 0;
    if (js_isString(base) && key == js_predefinedAtom(JS_ATOM_length)) return 0;
    js_Object* proto = PrimitiveProto(base);
    return proto ? js_canPut(cx, proto, key) : 1;
  }
  js_Object* o = js_objectOf(base);
  if (value == JS_NOVALUE) return js_deleteProperty(cx, o, key) == JS_TRUE;
  const js_Class* cls = js_classOf(o);
  if (!cls->canPut && !cls->setProperty && key != js_predefinedAtom(JS_ATOM___proto__)) {
    // an own entry of a plain object decides the can-put answer alone and takes the value in place
    if (js_Property* e = js_findOwnEntry(o, key)) {
      if ((e->flags & JS_PROP_READONLY) && (!js_isInt(key) || gReadOnlyIntegerKeys)) return 0;
      e->value = value;
      NoteFlags(key, flags);
      if (!(flags & JS_PROP_KEEP)) e->flags = static_cast<uint16_t>(flags);
      return 1;
    }
  }
  if (!js_canPut(cx, o, key)) return 0;
  if (key == js_predefinedAtom(JS_ATOM___proto__)) {
    // only an object may become a prototype here; a chain that would loop back is refused
    if (value == JS_UNDEFINED || value == JS_NULL) {
      o->proto = JS_UNDEFINED;
      return 1;
    }
    if (!js_isObject(value)) return 1;
    for (js_Object* p = js_objectOf(value); p; p = js_protoOf(p)) {
      if (p == o) return 0;
    }
    o->proto = value;
    return 1;
  }
  if (cls->setProperty) {
    cls->setProperty(cx, o, key, value);
  } else if (!js_defineOrRaise(cx, o, key, value, flags)) {
    // a store that could not be kept is no success: the script learns memory is out
    return 0;
  }
  return 1;
}

int js_putProperty(js_Context* cx, js_Value base, js_Value key, js_Value value) {
  return js_putPropertyFlags(cx, base, key, value, JS_PROP_KEEP);
}

js_Value js_deleteProperty(js_Context* cx, js_Object* obj, js_Value key) {
  if (!obj) return JS_FALSE;
  const js_Class* cls = js_classOf(obj);
  if (cls->deleteProperty) return cls->deleteProperty(cx, obj, key);
  js_Property* e = js_findOwnEntry(obj, key);
  if (!e || (e->flags & JS_PROP_PERMANENT)) return JS_FALSE;
  js_removeProperty(obj, key);
  return JS_TRUE;
}

void js_markPropTree(const js_PropNode* node) {
  if (!node) return;
  for (int i = 0; i < node->count; ++i) {
    js_mark(node->entries[i].key);
    js_mark(node->entries[i].value);
  }
  for (int i = 0; i <= node->count; ++i) js_markPropTree(node->children[i]);
}

void js_freePropTree(js_PropNode* node) {
  if (!node) return;
  for (int i = 0; i <= node->count && i <= JS_NODE_ENTRIES; ++i) js_freePropTree(node->children[i]);
  FreeNode(node);
}

void js_objectMark(void* cell) {
  auto* o = static_cast<js_Object*>(cell);
  js_mark(o->proto);
  js_mark(o->value);
  js_markPropTree(o->props);
  if (const js_Elements* el = ElementsOf(o)) {
    for (uint32_t i = 0; i < el->count; ++i) js_mark(el->items[i].value);
  }
}

void js_objectFinalize(void* cell) {
  auto* o = static_cast<js_Object*>(cell);
  js_freePropTree(o->props);
  o->props = nullptr;
  if (js_Elements* el = ElementsOf(o)) {
    js_giveSmall(el->items, sizeof(js_Property) * el->capacity);
    *el = {nullptr, 0, 0};
  }
}

int js_propTreeDepth(const js_PropNode* node) {
  int d = 0;
  for (; node; node = node->children[0]) ++d;
  return d;
}
