// Copies (clone and import), normalizing, and the editing of character data. Copies of subtrees walk
// the source in document order with a loop, so a page nested however deep copies without recursion.
#include "browser/loader/dom/DomTree.h"

namespace {

// Copies nodes within or between documents and edits the text that character-data nodes hold.
// Cloning goes through each node's own cloneNode, while import goes through ImportOne, which
// chooses by node type; both use CopyBelow to reproduce a subtree. New nodes come mostly from the
// document's factories. The text functions check the node kind and offset, then work on the node's
// buffer, and splitting and normalizing are built from them. Results come back as a status, 0 for
// success, with the node or text in an out parameter.
bool IsCharData(const dom_Node* n) {
  return n->nodeType == DOM_TEXT_NODE || n->nodeType == DOM_CDATA_SECTION_NODE || n->nodeType == DOM_COMMENT_NODE;
}

// The cast is unchecked, so callers must first know that the node is character data.
dom_TextBuf* Buf(dom_Node* n) { return &static_cast<dom_CharData*>(n)->data; }

// The view points into the node's own buffer and is good only until that buffer changes.
dom_StrView TextOf(dom_Node* n) { return {Buf(n)->length, Buf(n)->data}; }

// The document factory for a character-data type.
int MakeCharData(dom_Node* doc, uint8_t type, dom_StrView text, dom_Node** out) {
  const dom_DocumentOps* ops = dom_docOps(doc);
  switch (type) {
    case DOM_TEXT_NODE: return ops->createTextNode(doc, text, out);
    case DOM_CDATA_SECTION_NODE: return ops->createCDATASection(doc, text, out);
    case DOM_COMMENT_NODE: return ops->createComment(doc, text, out);
    default: *out = nullptr; return DOM_NOT_SUPPORTED_ERR;
  }
}

// Makes copies of everything below source under copy, one node at a time: one(context, node, out)
// makes the node's copy without its children; enter says whether a node's children are copied too.
template <typename One, typename Enter>
int CopyBelow(dom_Node* source, dom_Node* copy, One one, Enter enter) {
  dom_Node* from = source->ops->firstChild(source);
  dom_Node* into = copy;
  while (from) {
    dom_Node* made = nullptr;
    int status = one(from, &made);
    // An error stops the walk at once; the copies made so far stay linked under copy.
    if (status) return status;
    dom_linkFreshChild(into, made);
    if (enter(from)) {
      if (dom_Node* first = from->ops->firstChild(from)) {
        from = first;
        into = made;
        continue;
      }
    }
    // With nothing to enter, climb until some ancestor has a next sibling, moving into up one
    // level for each step of from.
    for (;;) {
      if (from == source) return 0;
      if (dom_Node* next = from->ops->nextSibling(from)) {
        from = next;
        break;
      }
      from = from->ops->parentNode(from);
      if (from == source || !from) return 0;
      into = into->ops->parentNode(into);
    }
  }
  return 0;
}

int ImportOne(dom_Node* doc, dom_Node* node, int deep, dom_Node** out);

// Nodes are imported with deep 0 because this walk supplies the depth; ImportOne comes back here
// only for an attribute's children, so nested elements add no recursion. An entity reference is
// copied without its children, since the target document may define that entity differently.
int ImportBelow(dom_Node* doc, dom_Node* source, dom_Node* copy) {
  return CopyBelow(
      source, copy, [doc](dom_Node* n, dom_Node** out) { return ImportOne(doc, n, 0, out); },
      [](dom_Node* n) { return n->nodeType != DOM_ENTITY_REFERENCE_NODE; });
}

// Used for kinds that import makes without a document factory. The node is initialized before it
// is pushed as an orphan, and null means the allocation failed.
template <typename T>
T* NewOrphan(dom_Node* doc, void (*init)(T*, dom_Node*, dom_StrRec* const*), dom_StrRec* const* name) {
  auto* n = static_cast<T*>(dom_alloc(sizeof(T)));
  if (!n) return nullptr;
  init(n, doc, name);
  dom_orphanPush(n);
  return n;
}

// The import of one node; below an element only its attributes come along unless deep.
int ImportOne(dom_Node* doc, dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  const dom_DocumentOps* ops = dom_docOps(doc);
  dom_Node* copy = nullptr;
  int status = 0;
  switch (node->nodeType) {
    case DOM_ELEMENT_NODE: {
      status = ops->createElement(doc, &node->name, &copy);
      if (status) return status;
      const dom_PtrArray& a = static_cast<dom_Element*>(node)->attributes;
      dom_NamedNodeMap* map = &static_cast<dom_Element*>(copy)->attributeMap;
      for (uint32_t i = 0; i < a.count; ++i) {
        auto* attr = static_cast<dom_Attr*>(a.items[i]);
        // A default value that the source document supplied does not travel; only attributes that
        // were really set are copied.
        if (attr->ownerElement && !attr->specified) continue;
        dom_Node* attrCopy = nullptr;
        status = ImportOne(doc, attr, 1, &attrCopy);
        if (status) return status;
        dom_Node* replaced;
        status = map->ops->setNamedItem(map, attrCopy, &replaced);
        if (status) return status;
      }
      // A failure here is caught by the status check after the switch, so out stays none.
      if (deep) status = ImportBelow(doc, node, copy);
      break;
    }
    case DOM_ATTRIBUTE_NODE:
      status = ops->createAttribute(doc, &node->name, &copy);
      if (status) return status;
      dom_strAssign(&static_cast<dom_Attr*>(copy)->value, &static_cast<dom_Attr*>(node)->value);
      // The copy counts as explicitly set, whatever the original's flag said. Its children are
      // copied even when deep is 0, because they carry the attribute's value.
      static_cast<dom_Attr*>(copy)->specified = 1;
      status = ImportBelow(doc, node, copy);
      break;
    case DOM_TEXT_NODE:
    case DOM_CDATA_SECTION_NODE:
    case DOM_COMMENT_NODE: status = MakeCharData(doc, node->nodeType, TextOf(node), &copy); break;
    case DOM_ENTITY_REFERENCE_NODE:
      copy = NewOrphan<dom_EntityRef>(doc, dom_initEntityRef, &node->name);
      if (!copy) return DOM_FAILURE;
      break;
    case DOM_ENTITY_NODE: {
      auto* e = NewOrphan<dom_Entity>(doc, dom_initEntity, &node->name);
      if (!e) return DOM_FAILURE;
      auto* from = static_cast<dom_Entity*>(node);
      dom_strAssign(&e->publicId, &from->publicId);
      dom_strAssign(&e->systemId, &from->systemId);
      dom_strAssign(&e->notationName, &from->notationName);
      copy = e;
      // The identifiers and notation name are copied in any case; deep governs only the children.
      if (deep) status = ImportBelow(doc, node, copy);
      break;
    }
    case DOM_PROCESSING_INSTRUCTION_NODE:
      status = ops->createProcessingInstruction(doc, &node->name, &static_cast<dom_PI*>(node)->data, &copy);
      break;
    case DOM_DOCUMENT_FRAGMENT_NODE:
      status = ops->createDocumentFragment(doc, &copy);
      if (!status && deep) status = ImportBelow(doc, node, copy);
      break;
    case DOM_NOTATION_NODE: {
      auto* o = NewOrphan<dom_Notation>(doc, dom_initNotation, &node->name);
      if (!o) return DOM_FAILURE;
      auto* from = static_cast<dom_Notation*>(node);
      dom_strAssign(&o->publicId, &from->publicId);
      dom_strAssign(&o->systemId, &from->systemId);
      copy = o;
      break;
    }
    // Documents and document types end up here, as they cannot be imported.
    default: return DOM_NOT_SUPPORTED_ERR;
  }
  if (status) return status;
  *out = copy;
  return 0;
}

}  // namespace

// Each node is cloned with deep 0 and the walk adds the levels below. Unlike import, it also
// enters entity references.
int dom_copyChildren(dom_Node* source, dom_Node* copy) {
  return CopyBelow(
      source, copy, [](dom_Node* n, dom_Node** out) { return n->ops->cloneNode(n, 0, out); },
      [](dom_Node*) { return true; });
}

// The depth argument is ignored because character data has no children to copy. A node without an
// owner document cannot be cloned, as the factory belongs to the document.
int dom_cloneCharData(dom_Node* node, int, dom_Node** out) {
  *out = nullptr;
  if (!node->ownerDocument) return DOM_FAILURE;
  return MakeCharData(node->ownerDocument, node->nodeType, TextOf(node), out);
}

int dom_clonePI(dom_Node* node, int, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = node->ownerDocument;
  if (!doc) return DOM_FAILURE;
  return dom_docOps(doc)->createProcessingInstruction(doc, &node->name, &static_cast<dom_PI*>(node)->data, out);
}

int dom_cloneFragment(dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = node->ownerDocument;
  if (!doc) return DOM_FAILURE;
  dom_Node* copy = nullptr;
  int status = dom_docOps(doc)->createDocumentFragment(doc, &copy);
  if (status) return status;
  // Any error from the children is reported as DOM_FAILURE, whatever its own code was, and the
  // partial copy is not returned.
  if (deep && dom_copyChildren(node, copy)) return DOM_FAILURE;
  *out = copy;
  return 0;
}

int dom_cloneEntity(dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  dom_Node* doc = node->ownerDocument;
  if (!doc) return DOM_FAILURE;
  dom_Node* copy = nullptr;
  // The copy is an entity reference bearing the node's name.
  int status = dom_docOps(doc)->createEntityReference(doc, &node->name, &copy);
  if (status) return status;
  if (deep && dom_copyChildren(node, copy)) return DOM_FAILURE;
  *out = copy;
  return 0;
}

int dom_docImportNode(dom_Node* doc, dom_Node* node, int deep, dom_Node** out) {
  *out = nullptr;
  if (!node) return DOM_FAILURE;
  return ImportOne(doc, node, deep, out);
}

// The old text is given up before the new one is inserted, so text must not be a view of this
// node's own data, and a failed insert leaves the node without its old text.
int dom_textReplace(dom_Node* node, dom_StrView text) {
  if (!IsCharData(node)) return DOM_FAILURE;
  dom_TextBuf* b = Buf(node);
  b->length = 0;
  dom_textBufResize(b, 0);
  return dom_textBufInsert(b, 0, text) ? 0 : DOM_FAILURE;
}

int dom_textAppend(dom_Node* node, dom_StrView text) {
  if (!IsCharData(node)) return DOM_FAILURE;
  return dom_textBufInsert(Buf(node), Buf(node)->length, text) ? 0 : DOM_FAILURE;
}

int dom_textInsert(dom_Node* node, uint32_t offset, dom_StrView text) {
  if (!IsCharData(node)) return DOM_FAILURE;
  // An offset equal to the length is allowed and appends.
  if (offset > Buf(node)->length) return DOM_INDEX_SIZE_ERR;
  return dom_textBufInsert(Buf(node), offset, text) ? 0 : DOM_FAILURE;
}

int dom_textDelete(dom_Node* node, uint32_t offset, uint32_t count) {
  if (!IsCharData(node)) return DOM_FAILURE;
  dom_TextBuf* b = Buf(node);
  // Only the offset is checked here; count is passed on as given, and dom_textBufRemove has to
  // bound it.
  if (offset > b->length) return DOM_INDEX_SIZE_ERR;
  dom_textBufRemove(b, offset, count);
  // The block shrinks to fit; when that fails the text keeps its larger block.
  dom_textBufResize(b, b->length);
  return 0;
}

int dom_textReplaceRange(dom_Node* node, uint32_t offset, uint32_t count, dom_StrView text) {
  if (!IsCharData(node)) return DOM_FAILURE;
  dom_TextBuf* b = Buf(node);
  if (offset > b->length) return DOM_INDEX_SIZE_ERR;
  // Inserting first means a failed insert returns before anything is deleted. Replacing 2 units at
  // offset 1 of "abcdef" with "XY" gives "aXYbcdef", then removing 2 units at offset 3 leaves
  // "aXYdef".
  if (!dom_textBufInsert(b, offset, text)) return DOM_FAILURE;
  dom_textBufRemove(b, offset + text.length, count);
  dom_textBufResize(b, b->length);
  return 0;
}

int dom_textSubstring(dom_Node* node, uint32_t offset, uint32_t count, dom_StrView* out) {
  *out = {0, nullptr};
  if (!IsCharData(node)) return DOM_FAILURE;
  dom_TextBuf* b = Buf(node);
  if (offset > b->length) return DOM_INDEX_SIZE_ERR;
  // Comparing with what remains avoids adding offset and count, which could wrap. From "hello",
  // offset 3 with a huge count gives the 2 units "lo".
  uint32_t n = b->length - offset < count ? b->length - offset : count;
  if (n) *out = {n, b->data + offset};
  return 0;
}

// The whole node is cloned and both halves are then trimmed: "abcdef" split at 2 leaves "ab" in
// the node and "cdef" in the copy. Trimming comes last, so a failed clone or insert leaves the
// original text whole.
int dom_textSplit(dom_Node* node, uint32_t offset, dom_Node** out) {
  *out = nullptr;
  if (!IsCharData(node)) return DOM_FAILURE;
  uint32_t length = Buf(node)->length;
  if (offset > length) return DOM_INDEX_SIZE_ERR;
  dom_Node* copy = nullptr;
  int status = node->ops->cloneNode(node, 0, &copy);
  if (status) return status;
  // Without a parent the second half is returned unlinked. With one it goes right after the node,
  // or at the end when there is no next sibling.
  if (dom_Node* parent = node->ops->parentNode(node)) {
    dom_Node* inserted;
    status = parent->ops->insertBefore(parent, copy, node->ops->nextSibling(node), &inserted);
    if (status) return status;
  }
  // The statuses can be ignored: offset was checked above, and 0 is never past the end.
  dom_textDelete(node, offset, length - offset);
  dom_textDelete(copy, 0, offset);
  *out = copy;
  return 0;
}

// Each run of adjacent text nodes is gathered into its first node, and a text node left empty is
// removed: "ab", "", "c" and an element become "abc" and the element. CDATA sections are a
// different type, so they end a run and are never merged. An error stops the work with the merges
// made so far in place.
int dom_treeNormalize(dom_Node* root) {
  // Each node's children are merged before the walk enters them, so the walk sees the final chain.
  for (dom_Node* n = root; n; n = dom_walkNext(n, root, true)) {
    dom_Node* child = n->ops->firstChild(n);
    while (child) {
      if (child->nodeType != DOM_TEXT_NODE) {
        child = child->ops->nextSibling(child);
        continue;
      }
      dom_Node* removed;
      // The next sibling is read afresh each time, because the one just merged has been removed.
      while (dom_Node* sibling = child->ops->nextSibling(child)) {
        if (sibling->nodeType != DOM_TEXT_NODE) break;
        if (!dom_textBufInsert(Buf(child), Buf(child)->length, TextOf(sibling))) return DOM_FAILURE;
        // The sibling's text now lives in child, so it is emptied before it leaves the tree.
        dom_textReplace(sibling, {0, nullptr});
        int status = n->ops->removeChild(n, sibling, &removed);
        if (status) return status;
      }
      // Taken before child may be removed, since a removed node no longer leads to its old
      // sibling.
      dom_Node* next = child->ops->nextSibling(child);
      if (!Buf(child)->length) {
        int status = n->ops->removeChild(n, child, &removed);
        if (status) return status;
      }
      child = next;
    }
  }
  return 0;
}
