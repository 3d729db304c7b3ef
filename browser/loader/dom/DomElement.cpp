// Elements and attributes: the sorted attribute array, the attribute map, the element operations and
// the copies of elements and attributes.
#include "browser/loader/dom/DomTree.h"

namespace {

// Keeps an element's attributes in one pointer array sorted by name and builds the DOM attribute
// calls on top of it. The dom_elem functions search and change the array and answer nonzero for
// success. The attribute map and the dom_element functions reach them through the element's
// operations and, dom_elementHasAttribute aside, return a status in which 0 is success. Attaching
// and detaching keep the array, ownerElement and the document's orphan list in step, and cloning
// goes through the same calls.
dom_Element* AsElement(dom_Node* n) { return static_cast<dom_Element*>(n); }
dom_Attr* AsAttr(dom_Node* n) { return static_cast<dom_Attr*>(n); }
dom_Node* AttrAt(const dom_PtrArray& a, uint32_t i) { return static_cast<dom_Node*>(a.items[i]); }

// The order of the index-th attribute's name against the key, a name view.
int CompareName(void* const* array, uint32_t index, const void* key) {
  const dom_StrView& name = static_cast<dom_Node*>(array[index])->name->view;
  const auto* want = static_cast<const dom_StrView*>(key);
  return dom_ucsCompare(name.data, name.length, want->data, want->length);
}

bool Search(const dom_PtrArray& a, dom_StrView key, uint32_t* index) {
  return dom_bsearch(a.items, a.count, CompareName, &key, index) != 0;
}

// The element no longer owns the attribute, so the orphan list takes it over and the pointer
// handed back to the caller stays usable.
void Detach(dom_Node* attr) {
  AsAttr(attr)->ownerElement = nullptr;
  dom_orphanPush(attr);
}

// Puts the attribute in the element's array with the given specified flag; the attribute it replaced
// is detached and handed back.
int Attach(dom_Node* element, dom_Node* attr, uint8_t specified, dom_Node** replaced) {
  *replaced = nullptr;
  dom_Node* old = nullptr;
  // The step that can fail comes first: until it succeeds the attribute keeps its old owner and
  // flags. If this attribute was already in the array, old stays null and it is not detached from
  // its own element.
  if (!dom_elemOps(element)->putAttribute(element, attr, &old)) return DOM_FAILURE;
  dom_orphanTake(attr);
  AsAttr(attr)->ownerElement = element;
  AsAttr(attr)->specified = specified;
  attr->ops->setFlags(attr, element->flags);
  if (old) Detach(old);
  *replaced = old;
  return 0;
}

// A new attribute of the element's document with the name and value, attached with the flag.
int MakeAttribute(dom_Node* element, dom_StrView name, dom_StrView value, uint8_t specified, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = element->ownerDocument;
  if (!doc) return DOM_FAILURE;
  dom_StrRec* field = &dom_emptyStr;
  if (name.length && !dom_strNew(&field, name)) return DOM_FAILURE;
  dom_Node* attr = nullptr;
  int status = dom_docOps(doc)->createAttribute(doc, &field, &attr);
  dom_strRelease(&field);
  if (status) return status;
  // Nothing is freed on failure: the factory has already put the attribute among the document's
  // orphans, and it is left there.
  if (value.length && !dom_strNew(&AsAttr(attr)->value, value)) return DOM_FAILURE;
  dom_Node* replaced;
  status = Attach(element, attr, specified, &replaced);
  if (status) return status;
  *out = attr;
  return 0;
}

// Going through the element means a default value is found too, so a lookup may create an
// attribute node.
int MapGetNamedItem(dom_NamedNodeMap* map, dom_StrView name, dom_Node** out) {
  return dom_elementGetAttributeNode(map->owner, name, out);
}

int MapSetNamedItem(dom_NamedNodeMap* map, dom_Node* attr, dom_Node** replaced) {
  return dom_elementSetAttributeNode(map->owner, attr, replaced);
}

int MapRemoveNamedItem(dom_NamedNodeMap* map, dom_StrView name, dom_Node** out) {
  *out = nullptr;
  dom_Node* attr = nullptr;
  dom_elemOps(map->owner)->findAttribute(map->owner, name, &attr);
  // A missing name is not an error here, just a null result; dom_elementRemoveAttributeNode
  // answers DOM_NOT_FOUND_ERR instead.
  if (!attr) return 0;
  return dom_elementRemoveAttributeNode(map->owner, attr, out);
}

dom_Node* MapItem(dom_NamedNodeMap* map, uint32_t index) {
  // Positions follow the name order, not the order of adding, so an insertion or removal can shift
  // what an index refers to.
  return static_cast<dom_Node*>(dom_ptrArrayGet(&AsElement(map->owner)->attributes, index));
}

uint32_t MapLength(dom_NamedNodeMap* map) { return AsElement(map->owner)->attributes.count; }

int MapNoItem(dom_NamedNodeMap*, dom_Node** out) {
  *out = nullptr;
  return 0;
}
int MapNoChange(dom_NamedNodeMap*, dom_Node** out) {
  *out = nullptr;
  return DOM_NO_MODIFICATION_ALLOWED_ERR;
}
int MapNotFound(dom_NamedNodeMap*, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_FOUND_ERR;
}

}  // namespace

// When the key is missing, index is where it would have to be inserted. With ALIGN, ID, SRC and
// the key HREF, ID sorts after it (high = 1), ALIGN before it (low = 1), and the result is 0 with
// index 1. The array must already be sorted by the same compare.
int dom_bsearch(void* const* array, uint32_t count, int (*compare)(void* const*, uint32_t, const void*),
                const void* key, uint32_t* index) {
  uint32_t low = 0;
  uint32_t high = count;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    int order = compare(array, middle, key);
    if (order == 0) {
      *index = middle;
      return 1;
    }
    if (order > 0)
      high = middle;
    else
      low = middle + 1;
  }
  *index = low;
  return 0;
}

// Filled by position, so the order here must match the fields of dom_MapOps.
constinit const dom_MapOps dom_mapOps = {MapGetNamedItem, MapSetNamedItem, MapRemoveNamedItem, MapItem,
                                         MapLength,       MapNoItem,       MapNoChange,        MapNotFound};

// Returns 1 whether or not the name was found; callers look at the result pointer.
int dom_elemFindAttribute(dom_Node* element, dom_StrView name, dom_Node** out) {
  const dom_PtrArray& a = AsElement(element)->attributes;
  uint32_t i;
  *out = Search(a, name, &i) ? AttrAt(a, i) : nullptr;
  return 1;
}

// A view of length 0 tells callers that there is no default value.
int dom_elemDefaultAttribute(dom_Node*, dom_StrView, dom_StrView* out) {
  *out = {0, nullptr};
  return 1;
}

int dom_elemPutAttribute(dom_Node* element, dom_Node* attr, dom_Node** replaced) {
  *replaced = nullptr;
  dom_PtrArray* a = &AsElement(element)->attributes;
  uint32_t i;
  if (Search(*a, attr->name->view, &i)) {
    dom_Node* old = AttrAt(*a, i);
    // Putting in the attribute that is already there changes nothing and reports nothing replaced.
    // dom_attrSetValue counts on this when it sets an attribute on its own element again.
    if (old != attr) {
      dom_ptrArraySet(a, i, attr);
      *replaced = old;
    }
    return 1;
  }
  // The array grows by as many slots as it holds (one at first): adding n attributes costs O(n) copies
  // and O(log n) blocks instead of a new block for every attribute.
  a->grow = a->count ? a->count : 1;
  return dom_ptrArrayInsert(a, i, attr);
}

int dom_elemTakeAttribute(dom_Node* element, dom_StrView name, dom_Node** out) {
  dom_PtrArray* a = &AsElement(element)->attributes;
  uint32_t i;
  *out = nullptr;
  if (Search(*a, name, &i)) {
    *out = AttrAt(*a, i);
    dom_ptrArrayRemove(a, i);
  }
  return 1;
}

dom_NodeList* dom_elemGetElementsByTagName(dom_Node* element, dom_StrView name) { return dom_tagList(element, name); }

int dom_attrSetValue(dom_Node* attr, dom_StrView value) {
  if (!dom_strNew(&AsAttr(attr)->value, value)) return DOM_FAILURE;
  dom_Node* owner = AsAttr(attr)->ownerElement;
  if (!owner) return 0;
  dom_Node* replaced;
  // The attribute passes the in-use check because its owner is this same element. Setting it again
  // marks it as specified, so a node made from a default counts as set once its value changes, and
  // it runs the element's putAttribute operation with the new value in place.
  return dom_elementSetAttributeNode(owner, attr, &replaced);
}

int dom_elementGetAttribute(dom_Node* element, dom_StrView name, dom_StrView* out) {
  dom_Node* attr = nullptr;
  dom_elemOps(element)->findAttribute(element, name, &attr);
  // The view points into the attribute's string record and is not a copy, so it should not be kept
  // across a change of the value.
  if (attr) {
    *out = AsAttr(attr)->value->view;
    return 0;
  }
  dom_elemOps(element)->defaultAttribute(element, name, out);
  return 0;
}

int dom_elementSetAttribute(dom_Node* element, dom_StrView name, dom_StrView value) {
  dom_Node* attr = nullptr;
  dom_elemOps(element)->findAttribute(element, name, &attr);
  // An existing attribute keeps its node and only its value changes, so pointers to the node stay
  // good.
  if (attr) return attr->ops->setNodeValue(attr, value);
  return MakeAttribute(element, name, value, 1, &attr);
}

int dom_elementRemoveAttribute(dom_Node* element, dom_StrView name) {
  dom_Node* removed;
  return AsElement(element)->attributeMap.ops->removeNamedItem(&AsElement(element)->attributeMap, name, &removed);
}

int dom_elementGetAttributeNode(dom_Node* element, dom_StrView name, dom_Node** out) {
  dom_elemOps(element)->findAttribute(element, name, out);
  if (*out) return 0;
  dom_StrView value{0, nullptr};
  dom_elemOps(element)->defaultAttribute(element, name, &value);
  if (!value.length) return 0;
  // The default becomes a real node in the array with specified 0, so this read can allocate, fail
  // and raise the map's length.
  return MakeAttribute(element, name, value, 0, out);
}

int dom_elementSetAttributeNode(dom_Node* element, dom_Node* attr, dom_Node** replaced) {
  *replaced = nullptr;
  if (!attr || attr->nodeType != DOM_ATTRIBUTE_NODE) return DOM_HIERARCHY_REQUEST_ERR;
  if (dom_documentOf(attr) != dom_documentOf(element)) return DOM_WRONG_DOCUMENT_ERR;
  dom_Node* owner = AsAttr(attr)->ownerElement;
  // An attribute already on this element is let through; one on another element must be removed
  // there first.
  if (owner && owner != element) return DOM_INUSE_ATTRIBUTE_ERR;
  // An attribute that holds the element (or an ancestor of it) would end up owning itself.
  if (dom_isAncestorOrSelf(attr, element)) return DOM_HIERARCHY_REQUEST_ERR;
  return Attach(element, attr, 1, replaced);
}

int dom_elementRemoveAttributeNode(dom_Node* element, dom_Node* attr, dom_Node** out) {
  *out = nullptr;
  if (!attr || attr->nodeType != DOM_ATTRIBUTE_NODE || AsAttr(attr)->ownerElement != element) return DOM_NOT_FOUND_ERR;
  dom_Node* taken = nullptr;
  // Taken by name, which leads to the node checked above because the array holds one attribute per
  // name.
  dom_elemOps(element)->takeAttribute(element, attr->name->view, &taken);
  if (!taken) return DOM_NOT_FOUND_ERR;
  Detach(taken);
  *out = taken;
  return 0;
}

int dom_elementHasAttribute(dom_Node* element, dom_StrView name) {
  dom_Node* attr = nullptr;
  dom_elemOps(element)->findAttribute(element, name, &attr);
  if (attr) return !AsAttr(attr)->ownerElement || AsAttr(attr)->specified ? 1 : 0;
  dom_StrView value{0, nullptr};
  dom_elemOps(element)->defaultAttribute(element, name, &value);
  return value.length ? 1 : 0;
}

int dom_cloneElement(dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = node->ownerDocument;
  if (!doc) return DOM_FAILURE;
  dom_Node* copy = nullptr;
  int status = dom_docOps(doc)->createElement(doc, &node->name, &copy);
  if (status) return status;
  dom_NamedNodeMap* map = &AsElement(copy)->attributeMap;
  const dom_PtrArray& a = AsElement(node)->attributes;
  for (uint32_t i = 0; i < a.count; ++i) {
    dom_Node* attr = AttrAt(a, i);
    dom_Node* attrCopy = nullptr;
    // Attributes are copied with their children even when deep is 0; deep decides only about the
    // element's own children.
    status = attr->ops->cloneNode(attr, 1, &attrCopy);
    if (status) return status;
    dom_Node* replaced;
    // Each copy is attached through the map and so ends up with specified 1, whatever the original
    // had.
    status = map->ops->setNamedItem(map, attrCopy, &replaced);
    if (status) return status;
  }
  if (deep && dom_copyChildren(node, copy)) return DOM_FAILURE;
  *out = copy;
  return 0;
}

int dom_cloneAttr(dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = node->ownerDocument;
  if (!doc) return DOM_FAILURE;
  dom_Node* copy = nullptr;
  int status = dom_docOps(doc)->createAttribute(doc, &node->name, &copy);
  if (status) return status;
  // The value is carried over in a shallow copy too; deep adds only the child nodes. The copy
  // belongs to no element until it is set on one.
  dom_strAssign(&AsAttr(copy)->value, &AsAttr(node)->value);
  if (deep && dom_copyChildren(node, copy)) return DOM_FAILURE;
  *out = copy;
  return 0;
}
