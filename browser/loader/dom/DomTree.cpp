// The kinds' method tables and the tree changes containers share.
#include "browser/loader/dom/DomTree.h"

#include <cstddef>
#include <cstring>

namespace {

// The leaf kinds are exactly those set up through dom_initLeaf, so a true answer is what makes the
// casts to dom_Leaf below valid.
bool IsLeaf(const dom_Node* n) {
  switch (n->nodeType) {
    case DOM_TEXT_NODE:
    case DOM_CDATA_SECTION_NODE:
    case DOM_COMMENT_NODE:
    case DOM_PROCESSING_INSTRUCTION_NODE: return true;
    default: return false;
  }
}

// These are the containers that also carry parent and sibling links. Documents, fragments,
// attributes and entities hold children but have no such links.
bool IsChildContainer(const dom_Node* n) {
  return n->nodeType == DOM_ELEMENT_NODE || n->nodeType == DOM_ENTITY_REFERENCE_NODE;
}

// A notation is neither leaf nor container: it has no links, no children and no lists, so no cast
// to either type may be made for it.
bool IsContainer(const dom_Node* n) { return !IsLeaf(n) && n->nodeType != DOM_NOTATION_NODE; }

// Steps back from the link embedded in a node to the node itself. The document's orphans head is a
// bare link, not a docLink, so it must never be passed here.
dom_Node* NodeOfLink(dom_Link* link) {
  return reinterpret_cast<dom_Node*>(reinterpret_cast<char*>(link) - offsetof(dom_Node, docLink));
}

// The node a walk climbs back to: the parent, or the element that holds an attribute.
dom_Node* UpOf(dom_Node* n) {
  // A detached attribute has no ownerElement, so a climb ends at it just as it does at a document.
  if (n->nodeType == DOM_ATTRIBUTE_NODE) return static_cast<dom_Attr*>(n)->ownerElement;
  if (IsLeaf(n)) return static_cast<dom_Leaf*>(n)->parent;
  if (IsChildContainer(n)) return static_cast<dom_ChildContainer*>(n)->parent;
  return nullptr;
}

// Takes one child out for destruction: an element's attributes from the last, then the first child.
dom_Node* TakeOne(dom_Node* n) {
  if (n->nodeType == DOM_ELEMENT_NODE) {
    auto* e = static_cast<dom_Element*>(n);
    if (e->attributes.count) {
      auto* attr = static_cast<dom_Node*>(e->attributes.items[e->attributes.count - 1]);
      dom_ptrArrayRemove(&e->attributes, e->attributes.count - 1);
      // dom_destroyNode climbs back through ownerElement, so it has to name this element even
      // though the array no longer holds the attribute.
      static_cast<dom_Attr*>(attr)->ownerElement = n;
      return attr;
    }
  }
  if (!IsContainer(n)) return nullptr;
  auto* c = static_cast<dom_Container*>(n);
  dom_Node* child = c->firstChild;
  if (!child) return nullptr;
  // The next sibling is read before the child is cut loose. Only the container forgets the child;
  // the child keeps its parent pointer, which UpOf needs for the way back up.
  dom_Node* next = child->ops->nextSibling(child);
  c->firstChild = next;
  if (next)
    next->ops->setPreviousSibling(next, nullptr);
  else
    c->lastChild = nullptr;
  return child;
}

void DestroyOrphans(dom_Document* d) {
  // The list is a ring that starts and ends at the document's own link, so it is empty when the
  // head points at itself.
  while (d->orphans.next != &d->orphans) {
    dom_Node* n = NodeOfLink(d->orphans.next);
    // The node is unlinked and its link cleared before it is destroyed, so the dom_orphanTake in
    // dom_destroyNode returns at once instead of searching the ring.
    d->orphans.next = n->docLink.next;
    n->docLink.next = nullptr;
    dom_destroyNode(n);
  }
}

// What each kind owns besides its children and attributes.
void ReleaseOwn(dom_Node* n) {
  switch (n->nodeType) {
    case DOM_TEXT_NODE:
    case DOM_CDATA_SECTION_NODE:
    case DOM_COMMENT_NODE: dom_textBufFree(&static_cast<dom_CharData*>(n)->data); break;
    case DOM_PROCESSING_INSTRUCTION_NODE: dom_strRelease(&static_cast<dom_PI*>(n)->data); break;
    // Finalize has already taken out and destroyed the attributes, so the array holds no entries
    // when it is cleared here.
    case DOM_ELEMENT_NODE: dom_ptrArrayClear(&static_cast<dom_Element*>(n)->attributes); break;
    case DOM_ATTRIBUTE_NODE: dom_strRelease(&static_cast<dom_Attr*>(n)->value); break;
    case DOM_ENTITY_NODE: {
      auto* e = static_cast<dom_Entity*>(n);
      dom_strRelease(&e->notationName);
      dom_strRelease(&e->systemId);
      dom_strRelease(&e->publicId);
      break;
    }
    case DOM_NOTATION_NODE: {
      auto* o = static_cast<dom_Notation*>(n);
      dom_strRelease(&o->systemId);
      dom_strRelease(&o->publicId);
      break;
    }
    case DOM_DOCUMENT_NODE: {
      auto* d = static_cast<dom_Document*>(n);
      // Nodes that were removed and never inserted again end with their document, so a pointer to
      // such a node is dead once the document is finalized.
      DestroyOrphans(d);
      for (dom_StrRec*& slot : d->names) dom_strRelease(&slot);
      break;
    }
    default: break;
  }
  if (IsContainer(n)) dom_listsFree(static_cast<dom_Container*>(n));
  dom_strRelease(&n->name);
}

// Slot 0 of every kind: destroys the children (and an element's attributes), then what the node owns.
void Finalize(dom_Node* n) {
  while (dom_Node* child = TakeOne(n)) dom_destroyNode(child);
  // Coming from dom_destroyNode, the loop above finds nothing left to take; it does the work when
  // slot 0 is called directly.
  ReleaseOwn(n);
}

void DoNothing(dom_Node*) {}
// Kinds without links drop the value silently. InsertOne depends on this: it sets a parent and
// reads it back to learn whether the kind can be a child at all.
void IgnoreLink(dom_Node*, dom_Node*) {}

// The link accessors exist twice because dom_Leaf and dom_ChildContainer each have their own link
// fields. MakeOps picks the set, and the wrong set would cast to the wrong type.
void LeafSetParent(dom_Node* n, dom_Node* p) { static_cast<dom_Leaf*>(n)->parent = p; }
void LeafSetPrevious(dom_Node* n, dom_Node* s) { static_cast<dom_Leaf*>(n)->previousSibling = s; }
void LeafSetNext(dom_Node* n, dom_Node* s) { static_cast<dom_Leaf*>(n)->nextSibling = s; }
dom_Node* LeafParent(dom_Node* n) { return static_cast<dom_Leaf*>(n)->parent; }
dom_Node* LeafPrevious(dom_Node* n) { return static_cast<dom_Leaf*>(n)->previousSibling; }
dom_Node* LeafNext(dom_Node* n) { return static_cast<dom_Leaf*>(n)->nextSibling; }

void ChildSetParent(dom_Node* n, dom_Node* p) { static_cast<dom_ChildContainer*>(n)->parent = p; }
void ChildSetPrevious(dom_Node* n, dom_Node* s) { static_cast<dom_ChildContainer*>(n)->previousSibling = s; }
void ChildSetNext(dom_Node* n, dom_Node* s) { static_cast<dom_ChildContainer*>(n)->nextSibling = s; }
dom_Node* ChildParent(dom_Node* n) { return static_cast<dom_ChildContainer*>(n)->parent; }
dom_Node* ChildPrevious(dom_Node* n) { return static_cast<dom_ChildContainer*>(n)->previousSibling; }
dom_Node* ChildNext(dom_Node* n) { return static_cast<dom_ChildContainer*>(n)->nextSibling; }

dom_Node* NoNode(dom_Node*) { return nullptr; }
dom_Node* ContainerFirst(dom_Node* n) { return static_cast<dom_Container*>(n)->firstChild; }
dom_Node* ContainerLast(dom_Node* n) { return static_cast<dom_Container*>(n)->lastChild; }
int ContainerHasChildren(dom_Node* n) { return static_cast<dom_Container*>(n)->firstChild ? 1 : 0; }
int AnswerZero(dom_Node*) { return 0; }

// Slot 5: ORs the bits in and pushes them down (an element's attribute map too) wherever a bit is new.
void SetFlags(dom_Node* root, uint8_t bits) {
  if (!bits) return;  // nothing to OR in (a parent that is not read-only)
  dom_Node* n = root;
  while (n) {
    // Example: bits 3 on flags 1 leaves bit 2 as new, so the walk goes down; bits 1 on flags 1 is
    // nothing new, so the subtree is skipped. Skipping relies on the rule that whatever a node
    // has, everything below it has too, which linking keeps by pushing the parent's flags into
    // each new child.
    bool fresh = (bits & ~n->flags) != 0;
    n->flags |= bits;
    // The map carries its own copy of the flags, which has to stay in step with the element's.
    if (n->nodeType == DOM_ELEMENT_NODE) static_cast<dom_Element*>(n)->attributeMap.flags |= bits;
    n = dom_walkNext(n, root, fresh);
  }
}

// Slot 1: a container empties its lists; elements and entity references pass the news up while
// their document has lists in use.
void SubtreeChanged(dom_Node* n) {
  while (n && IsContainer(n)) {
    dom_listsInvalidate(static_cast<dom_Container*>(n));
    // Documents, fragments, attributes and entities end the climb, so a change inside an attribute
    // does not empty the lists of its element.
    if (!IsChildContainer(n)) return;
    auto* doc = static_cast<dom_Document*>(n->ownerDocument);
    // While no list is in use there is nothing above to empty, which keeps an append from costing
    // a climb to the root. An element without a document has no such mark to ask and goes on
    // climbing.
    if (doc && !doc->listsInUse) return;
    n = static_cast<dom_ChildContainer*>(n)->parent;
  }
}

// Slot 6: every list in the subtree (attributes included) is freed; a document then drops its
// orphans and forgets that lists were in use.
void ReleaseCaches(dom_Node* root) {
  for (dom_Node* n = root; n; n = dom_walkNext(n, root, true))
    if (IsContainer(n)) dom_listsFree(static_cast<dom_Container*>(n));
  if (root->nodeType != DOM_DOCUMENT_NODE) return;
  auto* d = static_cast<dom_Document*>(root);
  // Detached nodes are destroyed here, not just their lists, so nobody may still hold one when the
  // document's caches are released.
  DestroyOrphans(d);
  // The tree's lists are freed and the orphans are gone, so SubtreeChanged can stop early again
  // until a list is next put to use.
  d->listsInUse = 0;
}

// Slot 20: the implementation of the node's document answers.
int IsSupported(dom_Node* n, dom_StrView feature, dom_StrView version) {
  // A node without a document, or a document without an implementation, supports nothing and
  // answers 0.
  dom_Node* doc = dom_documentOf(n);
  if (!doc) return 0;
  dom_Implementation* impl = static_cast<dom_Document*>(doc)->implementation;
  return impl ? impl->ops->hasFeature(impl, feature, version) : 0;
}

// Having no value is a success with an empty view, not an error.
int EmptyValue(dom_Node*, dom_StrView* out) {
  *out = {0, nullptr};
  return 0;
}
// The view points into the node's own buffer, so it holds only until the text is changed or the
// node is destroyed.
int TextValue(dom_Node* n, dom_StrView* out) {
  const dom_TextBuf& b = static_cast<dom_CharData*>(n)->data;
  *out = {b.length, b.data};
  return 0;
}
// No null check is needed, because dom_initPI starts data at the shared empty record.
int PIValue(dom_Node* n, dom_StrView* out) {
  *out = static_cast<dom_PI*>(n)->data->view;
  return 0;
}
int AttrValue(dom_Node* n, dom_StrView* out) {
  *out = static_cast<dom_Attr*>(n)->value->view;
  return 0;
}

int NoValue(dom_Node*, dom_StrView) { return DOM_NO_MODIFICATION_ALLOWED_ERR; }
int SetText(dom_Node* n, dom_StrView v) {
  dom_TextBuf* b = &static_cast<dom_CharData*>(n)->data;
  // The old text is dropped before the new text is inserted, so after DOM_FAILURE the node no
  // longer has its former value.
  b->length = 0;
  dom_textBufResize(b, 0);
  return dom_textBufInsert(b, 0, v) ? 0 : DOM_FAILURE;
}
int SetPIData(dom_Node* n, dom_StrView v) { return dom_strNew(&static_cast<dom_PI*>(n)->data, v) ? 0 : DOM_FAILURE; }

// Kinds without children share one empty list, so callers of childNodes get a list to ask rather
// than a null pointer.
dom_NodeList* NoList(dom_Node*) { return &dom_emptyNodeList; }
dom_NamedNodeMap* NoMap(dom_Node*) { return nullptr; }
// The map is a part of the element, so the pointer lives exactly as long as the element does.
dom_NamedNodeMap* ElementMap(dom_Node* n) { return &static_cast<dom_Element*>(n)->attributeMap; }

// The refusing entries clear out before they return, so a caller that ignores the status does not
// read a stale pointer.
int RefuseInsert(dom_Node*, dom_Node*, dom_Node*, dom_Node** out) {
  *out = nullptr;
  return DOM_HIERARCHY_REQUEST_ERR;
}
int RefuseRemove(dom_Node*, dom_Node*, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_FOUND_ERR;
}
int CloneNotSupported(dom_Node*, int, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_SUPPORTED_ERR;
}
dom_StrView EmptyView(dom_Node*) { return {0, nullptr}; }
int NamespaceError(dom_Node*, dom_StrView) { return DOM_NAMESPACE_ERR; }

// Builds one kind's table from a few choices. leafLinks wins over childLinks, and with neither the
// setters ignore and the getters answer null. These choices must agree with IsLeaf,
// IsChildContainer and IsContainer, since the walks cast by nodeType while the slots cast by
// table.
constexpr dom_NodeOps MakeOps(void (*finalize)(dom_Node*), void (*changed)(dom_Node*), bool leafLinks, bool childLinks,
                              int (*getValue)(dom_Node*, dom_StrView*), int (*setValue)(dom_Node*, dom_StrView),
                              bool container, dom_NamedNodeMap* (*map)(dom_Node*),
                              int (*clone)(dom_Node*, int, dom_Node**)) {
  dom_NodeOps o{};
  o.finalize = finalize;
  o.subtreeChanged = changed;
  o.setParent = leafLinks ? LeafSetParent : childLinks ? ChildSetParent : IgnoreLink;
  o.setPreviousSibling = leafLinks ? LeafSetPrevious : childLinks ? ChildSetPrevious : IgnoreLink;
  o.setNextSibling = leafLinks ? LeafSetNext : childLinks ? ChildSetNext : IgnoreLink;
  o.setFlags = SetFlags;
  o.releaseCaches = container ? ReleaseCaches : DoNothing;
  o.getNodeValue = getValue;
  o.setNodeValue = setValue;
  o.parentNode = leafLinks ? LeafParent : childLinks ? ChildParent : NoNode;
  o.childNodes = container ? dom_childList : NoList;
  o.firstChild = container ? ContainerFirst : NoNode;
  o.lastChild = container ? ContainerLast : NoNode;
  o.previousSibling = leafLinks ? LeafPrevious : childLinks ? ChildPrevious : NoNode;
  o.nextSibling = leafLinks ? LeafNext : childLinks ? ChildNext : NoNode;
  o.attributes = map;
  o.insertBefore = container ? dom_containerInsertBefore : RefuseInsert;
  o.removeChild = container ? dom_containerRemoveChild : RefuseRemove;
  o.hasChildNodes = container ? ContainerHasChildren : AnswerZero;
  o.cloneNode = clone;
  o.isSupported = IsSupported;
  o.namespaceURI = EmptyView;
  o.prefix = EmptyView;
  o.setPrefix = NamespaceError;
  o.localName = EmptyView;
  o.hasAttributes = AnswerZero;
  return o;
}

constexpr dom_ElementOps MakeElementOps() {
  dom_ElementOps o{};
  // Fills the base part shared with the other kinds first; the slots that only elements have
  // follow it.
  static_cast<dom_NodeOps&>(o) =
      MakeOps(Finalize, SubtreeChanged, false, true, EmptyValue, NoValue, true, ElementMap, dom_cloneElement);
  o.findAttribute = dom_elemFindAttribute;
  o.defaultAttribute = dom_elemDefaultAttribute;
  o.putAttribute = dom_elemPutAttribute;
  o.takeAttribute = dom_elemTakeAttribute;
  o.getElementsByTagName = dom_elemGetElementsByTagName;
  return o;
}

constexpr dom_DocumentOps MakeDocumentOps() {
  dom_DocumentOps o{};
  static_cast<dom_NodeOps&>(o) =
      MakeOps(Finalize, SubtreeChanged, false, false, EmptyValue, NoValue, true, NoMap, CloneNotSupported);
  o.doctype = dom_docDoctype;
  o.createElement = dom_docCreateElement;
  o.createDocumentFragment = dom_docCreateDocumentFragment;
  o.createTextNode = dom_docCreateTextNode;
  o.createComment = dom_docCreateComment;
  o.createCDATASection = dom_docCreateCDATASection;
  o.createProcessingInstruction = dom_docCreateProcessingInstruction;
  o.createAttribute = dom_docCreateAttribute;
  o.createEntityReference = dom_docCreateEntityReference;
  o.getElementsByTagName = dom_docGetElementsByTagNameSlot;
  o.importNode = dom_docImportNode;
  o.createElementNS = dom_docCreateElementNS;
  o.createAttributeNS = dom_docCreateAttributeNS;
  o.getElementsByTagNameNS = dom_docGetElementsByTagNameNS;
  o.getElementById = dom_docGetElementById;
  return o;
}

}  // namespace

// clang-format off
constinit const dom_NodeOps dom_charDataOps = MakeOps(Finalize, DoNothing, true, false, TextValue, SetText, false, NoMap, dom_cloneCharData);
constinit const dom_NodeOps dom_piOps = MakeOps(Finalize, DoNothing, true, false, PIValue, SetPIData, false, NoMap, dom_clonePI);
constinit const dom_ElementOps dom_elementOps = MakeElementOps();
// An entity reference is a container that can itself be a child, but it refuses to be cloned on
// its own.
constinit const dom_NodeOps dom_entityRefOps = MakeOps(Finalize, SubtreeChanged, false, true, EmptyValue, NoValue, true, NoMap, CloneNotSupported);
constinit const dom_DocumentOps dom_documentOps = MakeDocumentOps();
constinit const dom_NodeOps dom_fragmentOps = MakeOps(Finalize, SubtreeChanged, false, false, EmptyValue, NoValue, true, NoMap, dom_cloneFragment);
// An attribute holds children yet has no parent slot, so it cannot be inserted as a child. Its
// element is reached through ownerElement, by way of UpOf.
constinit const dom_NodeOps dom_attrOps = MakeOps(Finalize, SubtreeChanged, false, false, AttrValue, dom_attrSetValue, true, NoMap, dom_cloneAttr);
constinit const dom_NodeOps dom_entityOps = MakeOps(Finalize, SubtreeChanged, false, false, EmptyValue, NoValue, true, NoMap, dom_cloneEntity);
// With neither links nor children, a notation refuses every insert and remove, and its parent
// reads as null.
constinit const dom_NodeOps dom_notationOps = MakeOps(Finalize, DoNothing, false, false, EmptyValue, NoValue, false, NoMap, CloneNotSupported);
// clang-format on

void dom_initCharData(dom_CharData* node, const dom_NodeOps* ops, uint8_t nodeType, dom_Node* document,
                      dom_StrRec* const* name) {
  // Text, CDATA and comments share one table, so only nodeType tells them apart.
  dom_initLeaf(node, ops ? ops : &dom_charDataOps, 0, nodeType, document, name);
  dom_textBufInit(&node->data, 4);
}

void dom_initPI(dom_PI* node, dom_Node* document, dom_StrRec* const* target) {
  dom_initLeaf(node, &dom_piOps, 0, DOM_PROCESSING_INSTRUCTION_NODE, document, target);
  node->data = &dom_emptyStr;
}

// A table passed in must be a whole dom_ElementOps although the parameter is the base type,
// because dom_elemOps casts it back to reach the element slots.
void dom_initElement(dom_Element* node, const dom_NodeOps* ops, dom_Node* document, dom_StrRec* const* name) {
  dom_initChildContainer(node, ops ? ops : &dom_elementOps, 0, DOM_ELEMENT_NODE, document, name);
  dom_ptrArrayInit(&node->attributes, 1);
  // The map points back at its element, so an element must stay at the address where it was set
  // up.
  node->attributeMap = {&dom_mapOps, node, 0};
}

void dom_initEntityRef(dom_EntityRef* node, dom_Node* document, dom_StrRec* const* name) {
  // Read-only from the start: children linked in later receive the flag from the parent as they
  // are linked.
  dom_initChildContainer(node, &dom_entityRefOps, DOM_FLAG_READONLY, DOM_ENTITY_REFERENCE_NODE, document, name);
}

void dom_initDocument(dom_Document* node, const dom_NodeOps* ops, dom_Implementation* implementation,
                      dom_StrRec* const* name) {
  // A document has no owner document, which is why dom_documentOf answers with the node itself for
  // this kind.
  dom_initContainer(node, ops ? ops : &dom_documentOps, 0, DOM_DOCUMENT_NODE, nullptr, name);
  node->implementation = implementation;
  node->documentElement = nullptr;
  node->listsInUse = 0;
  // The head points at itself, the empty state that the orphan loops test for; a null here would
  // send them off the end.
  node->orphans.next = &node->orphans;
  // Every slot starts at a real record, so dom_docName can compare with it and ReleaseOwn can
  // release it without a null check.
  for (dom_StrRec*& slot : node->names) slot = &dom_emptyStr;
}

int dom_docName(dom_Node* doc, dom_StrView name, dom_StrRec** field) {
  // An empty name counts as success and leaves the field at the empty record it already holds.
  if (!name.length) return 1;
  if (!doc || doc->nodeType != DOM_DOCUMENT_NODE) return dom_strNew(field, name);
  // Example: "br" starts at 2, then 2 * 31 + 98 = 160, then 160 * 31 + 114 = 5074, and the
  // remainder by DOM_DOC_NAME_SLOTS picks the slot. Overflow just wraps, which is harmless for a
  // hash.
  uint32_t hash = name.length;
  for (uint32_t i = 0; i < name.length; ++i) hash = hash * 31 + name.data[i];
  dom_StrRec** slot = &static_cast<dom_Document*>(doc)->names[hash % DOM_DOC_NAME_SLOTS];
  const dom_StrView& kept = (*slot)->view;
  // A hash match proves nothing, since different names can share a slot, so length and characters
  // are both compared. Characters are two bytes wide, and the length test comes first so that
  // memcmp never reads past the kept name.
  if (kept.length == name.length && std::memcmp(kept.data, name.data, size_t{2} * name.length) == 0) {
    dom_strAssign(field, slot);
    return 1;
  }
  // On failure the slot has not been touched yet, so the document still keeps its earlier name.
  if (!dom_strNew(field, name)) return 0;
  // One slot keeps one name: a different name that lands here replaces the one before it.
  dom_strAssign(slot, field);
  return 1;
}

void dom_initFragment(dom_Fragment* node, dom_Node* document) {
  dom_initContainer(node, &dom_fragmentOps, 0, DOM_DOCUMENT_FRAGMENT_NODE, document, nullptr);
}

void dom_initAttr(dom_Attr* node, dom_Node* document, dom_StrRec* const* name) {
  dom_initContainer(node, &dom_attrOps, 0, DOM_ATTRIBUTE_NODE, document, name);
  // No element holds the attribute yet, so UpOf treats it as the top of its own small tree.
  node->ownerElement = nullptr;
  node->value = &dom_emptyStr;
  node->specified = 0;
}

void dom_initEntity(dom_Entity* node, dom_Node* document, dom_StrRec* const* name) {
  dom_initContainer(node, &dom_entityOps, DOM_FLAG_READONLY, DOM_ENTITY_NODE, document, name);
  node->unused = nullptr;
  // The identifiers start at the shared empty record, so ReleaseOwn can release them whether or
  // not they were ever set.
  node->publicId = &dom_emptyStr;
  node->systemId = &dom_emptyStr;
  node->notationName = &dom_emptyStr;
}

void dom_initNotation(dom_Notation* node, dom_Node* document, dom_StrRec* const* name) {
  dom_initNode(node, &dom_notationOps, DOM_FLAG_READONLY, DOM_NOTATION_NODE, document, name);
  node->unused = nullptr;
  node->publicId = &dom_emptyStr;
  node->systemId = &dom_emptyStr;
}

void dom_orphanPush(dom_Node* node) {
  auto* doc = static_cast<dom_Document*>(node->ownerDocument);
  // A non-null docLink.next doubles as the mark for being on the list. That works because the list
  // is a ring: even its last node points at the head, never at null.
  if (!doc || node->docLink.next) return;
  node->docLink.next = doc->orphans.next;
  doc->orphans.next = &node->docLink;
}

void dom_orphanTake(dom_Node* node) {
  auto* doc = static_cast<dom_Document*>(node->ownerDocument);
  if (!doc || !node->docLink.next) return;
  // The ring is linked one way only, so the link before the node has to be searched for from the
  // head. With head, B, A in the ring, taking A stops at B and points B back at the head. A
  // recently pushed node is found quickly, an old one only after those pushed since.
  for (dom_Link* at = &doc->orphans; at->next != &doc->orphans; at = at->next) {
    if (at->next == &node->docLink) {
      at->next = node->docLink.next;
      node->docLink.next = nullptr;
      return;
    }
  }
}

void dom_destroyNode(dom_Node* node) {
  if (!node) return;
  dom_FreeBatch batch;
  // The node leaves the ring before it is freed, or the ring would keep a pointer to dead memory.
  // Nothing here unlinks it from a parent or siblings, so the caller must have done that already.
  dom_orphanTake(node);
  // The tree itself is the stack: each child is cut loose before it is entered, and a node whose
  // children are all gone is finalized and freed, then the walk climbs back to the node above it.
  dom_Node* n = node;
  for (;;) {
    if (dom_Node* child = TakeOne(n)) {
      n = child;
      continue;
    }
    // The way up is read before n is freed. At the starting node it is null, so the walk never
    // climbs into whatever the node's own parent pointer still names.
    dom_Node* up = n == node ? nullptr : UpOf(n);
    // All children are gone by now, so finalize only releases what the node itself owns and does
    // not nest calls.
    n->ops->finalize(n);
    dom_free(n);
    if (!up) return;
    n = up;
  }
}

// For an element p with attributes id and class and children b and a text, the walk gives p, id,
// what id holds, class, what class holds, b, what b holds, then the text.
dom_Node* dom_walkNext(dom_Node* n, dom_Node* root, bool descend) {
  if (descend) {
    if (n->nodeType == DOM_ELEMENT_NODE && static_cast<dom_Element*>(n)->attributes.count)
      return static_cast<dom_Node*>(static_cast<dom_Element*>(n)->attributes.items[0]);
    if (IsContainer(n) && static_cast<dom_Container*>(n)->firstChild) return static_cast<dom_Container*>(n)->firstChild;
  }
  // Stopping at root keeps the walk from moving on to root's siblings; a root that is not entered
  // therefore ends the walk at once.
  while (n != root) {
    dom_Node* up = UpOf(n);
    if (!up) return nullptr;
    if (n->nodeType == DOM_ATTRIBUTE_NODE) {
      auto* e = static_cast<dom_Element*>(up);
      // An attribute has no sibling link, so its place is searched for in the element's array.
      // After the last attribute the walk goes on to the element's first child.
      uint32_t i = 0;
      while (i < e->attributes.count && e->attributes.items[i] != n) ++i;
      if (i + 1 < e->attributes.count) return static_cast<dom_Node*>(e->attributes.items[i + 1]);
      if (e->firstChild) return e->firstChild;
    } else if (dom_Node* next = n->ops->nextSibling(n)) {
      return next;
    }
    // Everything below up has been visited, so the next turn looks only for what follows up
    // itself.
    n = up;
  }
  return nullptr;
}

bool dom_isAncestorOrSelf(const dom_Node* ancestor, dom_Node* node) {
  // A null node gives false, and the climb costs as many steps as the node is deep.
  for (dom_Node* up = node; up; up = UpOf(up))
    if (up == ancestor) return true;
  return false;
}

dom_Node* dom_documentOf(dom_Node* node) {
  if (!node) return nullptr;
  return node->nodeType == DOM_DOCUMENT_NODE ? node : node->ownerDocument;
}

namespace {

// Whether inserting newChild under node would close a loop: newChild is node or lies above it. Only a
// node that holds children or attributes lies above anything, so a fresh node (every element the
// parser appends) is answered without walking up from node.
bool MakesLoop(dom_Node* newChild, dom_Node* node) {
  if (newChild == node) return true;
  const bool holds = newChild->ops->firstChild(newChild) ||
                     (newChild->nodeType == DOM_ELEMENT_NODE && static_cast<dom_Element*>(newChild)->attributes.count);
  return holds && dom_isAncestorOrSelf(newChild, node);
}

int InsertOne(dom_Node* node, dom_Node* newChild, dom_Node* refChild) {
  dom_Node* doc = dom_documentOf(node);
  // Nodes can only be linked within one document. A parent without any document is refused with
  // the same error.
  if (!doc || doc != dom_documentOf(newChild)) return DOM_WRONG_DOCUMENT_ERR;
  dom_Node* oldParent = newChild->ops->parentNode(newChild);
  // A trial: a kind without a parent slot ignores setParent, so reading back something other than
  // node means that it cannot be a child. The old parent is restored straight away, so a refusal
  // changes nothing.
  newChild->ops->setParent(newChild, node);
  dom_Node* readBack = newChild->ops->parentNode(newChild);
  newChild->ops->setParent(newChild, oldParent);
  if (readBack != node) return DOM_HIERARCHY_REQUEST_ERR;
  if (MakesLoop(newChild, node)) return DOM_HIERARCHY_REQUEST_ERR;
  // Leaving the old parent comes after all the checks, so a refused insert keeps the child where
  // it was. The removal also empties the old parent's lists.
  if (oldParent) {
    dom_Node* removed;
    oldParent->ops->removeChild(oldParent, newChild, &removed);
  }
  // The removal above puts the child on the orphan ring. It must come off before the tree owns it,
  // or DestroyOrphans would free a node that is still linked.
  dom_orphanTake(newChild);
  auto* c = static_cast<dom_Container*>(node);
  dom_Node* previous;
  newChild->ops->setNextSibling(newChild, refChild);
  if (refChild) {
    // This is read only after the child has left its old place. Moving A before B in A, B, C must
    // find nothing before B; read earlier, it would find A itself and link A to A.
    previous = refChild->ops->previousSibling(refChild);
    refChild->ops->setPreviousSibling(refChild, newChild);
  } else {
    previous = c->lastChild;
    c->lastChild = newChild;
  }
  newChild->ops->setPreviousSibling(newChild, previous);
  if (previous)
    previous->ops->setNextSibling(previous, newChild);
  else
    c->firstChild = newChild;
  // A child of a read-only parent becomes read-only with its whole subtree.
  newChild->ops->setFlags(newChild, node->flags);
  newChild->ops->setParent(newChild, node);
  // Told last, when all links are in place, so lists emptied here are recomputed from the finished
  // tree.
  node->ops->subtreeChanged(node);
  return 0;
}

}  // namespace

int dom_containerInsertBefore(dom_Node* node, dom_Node* newChild, dom_Node* refChild, dom_Node** out) {
  *out = nullptr;
  if (!newChild) return DOM_FAILURE;
  // The reference must be a child of this very node, since its links decide where the new child
  // goes.
  if (refChild && refChild->ops->parentNode(refChild) != node) return DOM_NOT_FOUND_ERR;
  // A node before itself and a node into itself or below itself would break the chain or loop for ever.
  if (refChild == newChild) return DOM_HIERARCHY_REQUEST_ERR;
  if (MakesLoop(newChild, node)) return DOM_HIERARCHY_REQUEST_ERR;
  if (newChild->nodeType == DOM_DOCUMENT_FRAGMENT_NODE) {
    auto* fragment = static_cast<dom_Container*>(newChild);
    // The first child is moved each time and refChild stays the same, which keeps the order: x, y
    // before r gives x, r and then x, y, r. An empty fragment succeeds without changing anything.
    while (dom_Node* child = fragment->firstChild) {
      dom_Node* removed;
      int status = newChild->ops->removeChild(newChild, child, &removed);
      if (status) return status;
      status = InsertOne(node, child, refChild);
      if (status) {
        dom_Node* back;
        // The child that was refused returns to the front of the fragment, its old place. Those
        // moved before it stay in their new parent.
        newChild->ops->insertBefore(newChild, child, fragment->firstChild, &back);
        return status;
      }
    }
    *out = newChild;
    return 0;
  }
  int status = InsertOne(node, newChild, refChild);
  if (status) return status;
  *out = newChild;
  return 0;
}

int dom_containerRemoveChild(dom_Node* node, dom_Node* oldChild, dom_Node** out) {
  *out = nullptr;
  if (!oldChild || oldChild->ops->parentNode(oldChild) != node) return DOM_NOT_FOUND_ERR;
  auto* c = static_cast<dom_Container*>(node);
  // Both neighbours are read before any link changes. Removing B from A, B, C joins A and C; at
  // either end the container's firstChild or lastChild takes the neighbour's place.
  dom_Node* previous = oldChild->ops->previousSibling(oldChild);
  dom_Node* next = oldChild->ops->nextSibling(oldChild);
  if (previous)
    previous->ops->setNextSibling(previous, next);
  else
    c->firstChild = next;
  if (next)
    next->ops->setPreviousSibling(next, previous);
  else
    c->lastChild = previous;
  oldChild->ops->setPreviousSibling(oldChild, nullptr);
  oldChild->ops->setNextSibling(oldChild, nullptr);
  oldChild->ops->setParent(oldChild, nullptr);
  // The document now owns the removed node. Unless it is inserted again, it is destroyed with the
  // document or when the document's caches are released.
  dom_orphanPush(oldChild);
  *out = oldChild;
  node->ops->subtreeChanged(node);
  return 0;
}

int dom_treeAppend(dom_Node* node, dom_Node* newChild, dom_Node** out) {
  // Going through the slot lets kinds without children answer with their refusal.
  return node->ops->insertBefore(node, newChild, nullptr, out);
}

int dom_treeReplace(dom_Node* node, dom_Node* newChild, dom_Node* oldChild, dom_Node** out) {
  *out = nullptr;
  dom_Node* inserted;
  // Inserting first means that a refused newChild leaves oldChild in place. Replacing a node with
  // itself is refused here, because a node cannot go before itself.
  int status = node->ops->insertBefore(node, newChild, oldChild, &inserted);
  if (status) return status;
  return node->ops->removeChild(node, oldChild, out);
}

void dom_linkFreshChild(dom_Node* parent, dom_Node* child) {
  // As in InsertOne, a node linked into a tree must not stay on the orphan ring.
  dom_orphanTake(child);
  auto* c = static_cast<dom_Container*>(parent);
  dom_Node* previous = c->lastChild;
  child->ops->setNextSibling(child, nullptr);
  child->ops->setPreviousSibling(child, previous);
  if (previous)
    previous->ops->setNextSibling(previous, child);
  else
    c->firstChild = child;
  c->lastChild = child;
  // Copies under a read-only parent take on its flags here, just as inserted children do.
  child->ops->setFlags(child, parent->flags);
  child->ops->setParent(child, parent);
}
