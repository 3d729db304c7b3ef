// The programming interface: argument checks, read-only refusals, the call through the node's method
// table and the exception word.
#include "browser/loader/dom/DomApi.h"

#include "browser/loader/dom/DomTree.h"

namespace {

// Null handling is left to dom_strView, so optional string arguments pass through here without a
// test of their own.
dom_StrView ViewOf(const dom_String* s) { return dom_strView(s); }

// Wraps a view without copying: the result borrows the characters, so it is good only while their
// owner keeps them. The length goes into both count fields, and a zero-length view becomes a null
// pointer whatever its data pointer was.
dom_String StringOf(dom_StrView v) {
  if (!v.length) return {0, 0, nullptr};
  return {v.length, v.length, const_cast<uint16_t*>(v.data)};
}

dom_String Empty() { return {0, 0, nullptr}; }

// Sets the exception word from a status and hands the node back only on success.
dom_Node* Answer(int status, dom_Node* node) {
  // The word is written on success too, so a 0 replaces the status of an earlier call. Whatever a
  // failing method left in its out pointer is dropped here.
  dom_exception = status;
  return status ? nullptr : node;
}

// Being void, it fits both exits used below: "return Status(x);" in void calls and "return
// Status(x), Empty();" in the others, where the comma sets the word first and then yields the
// value.
void Status(int status) { dom_exception = status; }

// Reads the flags without a null test, so callers must rule out null first.
bool ReadOnly(const dom_Node* n) { return n->flags & DOM_FLAG_READONLY; }

// Covers null as well as the wrong kind, so one test is enough before a static_cast to the node's
// record.
bool Is(const dom_Node* n, int type) { return n && n->nodeType == type; }

// These three kinds are the ones the calls below cast to dom_CharData, so the test must come
// before any such cast.
bool IsCharData(const dom_Node* n) {
  return Is(n, DOM_TEXT_NODE) || Is(n, DOM_CDATA_SECTION_NODE) || Is(n, DOM_COMMENT_NODE);
}

// A temporary name record for a factory; 0 when out of memory.
struct TempName {
  // Starts at the shared empty record, so an empty name needs no allocation and the destructor has
  // a record to release in that case as well.
  dom_StrRec* field = &dom_emptyStr;
  bool ok = true;
  explicit TempName(const dom_String* s) {
    dom_StrView v = ViewOf(s);
    if (v.length) ok = dom_strNew(&field, v) != 0;
  }
  ~TempName() { dom_strRelease(&field); }
  // A copy would hold the same record without a reference of its own, and the two destructors
  // would release it twice.
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
};

// The argument is evaluated before the body runs, so a status left behind while the string was
// being fetched is cleared here.
dom_String Got(dom_String s) {
  dom_exception = 0;
  return s;
}

// For calls where null is an ordinary answer: a null node is returned with the word at 0, not as a
// failure.
dom_Node* GotNode(dom_Node* n) {
  dom_exception = 0;
  return n;
}

// Callers get a list in either case. A null becomes the shared empty list with DOM_FAILURE, so
// only the exception word tells a failed call from one that found nothing.
dom_NodeList* ListOrEmpty(dom_NodeList* list) {
  dom_exception = list ? 0 : DOM_FAILURE;
  return list ? list : &dom_emptyNodeList;
}

}  // namespace

// Node.

dom_String dom_getNodeName(dom_Node* node) { return Got(node ? StringOf(node->name->view) : Empty()); }

// Here a null node is a failure, while dom_getNodeName answers it with an empty string and no
// exception.
dom_String dom_getNodeValue(dom_Node* node) {
  if (!node) return Status(DOM_FAILURE), Empty();
  dom_StrView v{0, nullptr};
  int status = node->ops->getNodeValue(node, &v);
  Status(status);
  return status ? Empty() : StringOf(v);
}

void dom_setNodeValue(dom_Node* node, const dom_String* value) {
  if (!node) return Status(DOM_FAILURE);
  // The null test has to stay above this one, because ReadOnly looks into the node.
  if (ReadOnly(node)) return Status(DOM_NO_MODIFICATION_ALLOWED_ERR);
  Status(node->ops->setNodeValue(node, ViewOf(value)));
}

// The five navigation calls take null and give null with the word at 0, so a caller can chain
// them, say the first child's next sibling, without testing each step.
dom_Node* dom_getParentNode(dom_Node* node) { return GotNode(node ? node->ops->parentNode(node) : nullptr); }
dom_Node* dom_getFirstChild(dom_Node* node) { return GotNode(node ? node->ops->firstChild(node) : nullptr); }
dom_Node* dom_getLastChild(dom_Node* node) { return GotNode(node ? node->ops->lastChild(node) : nullptr); }
dom_Node* dom_getPreviousSibling(dom_Node* node) { return GotNode(node ? node->ops->previousSibling(node) : nullptr); }
dom_Node* dom_getNextSibling(dom_Node* node) { return GotNode(node ? node->ops->nextSibling(node) : nullptr); }

dom_NodeList* dom_getChildNodes(dom_Node* node) { return ListOrEmpty(node ? node->ops->childNodes(node) : nullptr); }

dom_NamedNodeMap* dom_getAttributes(dom_Node* node) {
  dom_exception = 0;
  return node ? node->ops->attributes(node) : nullptr;
}

// Looks at the direct parent only, not at higher ancestors, and does not set the exception word
// itself. A node without a parent answers 0.
int dom_isParentReadOnly(dom_Node* node) {
  if (!node) return 0;
  dom_Node* parent = node->ops->parentNode(node);
  return parent && ReadOnly(parent) ? 1 : 0;
}

namespace {

// Inserting a node that already has a parent takes it out of there, so that old parent must be
// writable too. The result is a status for the caller to pass on, and the exception word is not
// set here.
int CheckInsert(dom_Node* node, dom_Node* newChild) {
  if (!node || !newChild) return DOM_FAILURE;
  if (ReadOnly(node) || dom_isParentReadOnly(newChild)) return DOM_NO_MODIFICATION_ALLOWED_ERR;
  return 0;
}

}  // namespace

// refChild goes on unchecked and may be null, which means the end of the child list;
// dom_appendChild relies on that.
dom_Node* dom_insertBefore(dom_Node* node, dom_Node* newChild, dom_Node* refChild) {
  if (int status = CheckInsert(node, newChild)) return Answer(status, nullptr);
  dom_Node* out = nullptr;
  int status = node->ops->insertBefore(node, newChild, refChild, &out);
  return Answer(status, out);
}

dom_Node* dom_replaceChild(dom_Node* node, dom_Node* newChild, dom_Node* oldChild) {
  if (int status = CheckInsert(node, newChild)) return Answer(status, nullptr);
  dom_Node* out = nullptr;
  // Replacing goes to the shared tree routine directly, not through the node's method table as
  // inserting and removing do.
  int status = dom_treeReplace(node, newChild, oldChild, &out);
  return Answer(status, out);
}

// Only the node losing the child is tested for read-only. Whether oldChild really is its child is
// left to the method, whose status becomes the exception.
dom_Node* dom_removeChild(dom_Node* node, dom_Node* oldChild) {
  if (!node) return Answer(DOM_FAILURE, nullptr);
  if (ReadOnly(node)) return Answer(DOM_NO_MODIFICATION_ALLOWED_ERR, nullptr);
  dom_Node* out = nullptr;
  int status = node->ops->removeChild(node, oldChild, &out);
  return Answer(status, out);
}

dom_Node* dom_appendChild(dom_Node* node, dom_Node* newChild) { return dom_insertBefore(node, newChild, nullptr); }

int dom_hasChildNodes(dom_Node* node) {
  dom_exception = 0;
  return node ? node->ops->hasChildNodes(node) : 0;
}

// Copying does not change the source, so a read-only node is not refused.
dom_Node* dom_cloneNode(dom_Node* node, int deep) {
  if (!node) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = node->ops->cloneNode(node, deep, &out);
  return Answer(status, out);
}

void dom_normalize(dom_Node* node) { Status(node ? dom_treeNormalize(node) : DOM_FAILURE); }

// A null node supports nothing: the answer is 0, with no exception.
int dom_isSupported(dom_Node* node, const dom_String* feature, const dom_String* version) {
  dom_exception = 0;
  return node ? node->ops->isSupported(node, ViewOf(feature), ViewOf(version)) : 0;
}

int dom_hasAttributes(dom_Node* node) {
  dom_exception = 0;
  return node ? node->ops->hasAttributes(node) : 0;
}

// Node list and attribute map.

dom_Node* dom_nodeListItem(dom_NodeList* list, uint32_t index) {
  if (!list) return Answer(DOM_FAILURE, nullptr);
  int complete = 0;
  // The flag starts at 0 and must be set by the list for the call to count as a success. Unlike in
  // Answer, the node is returned either way, so a non-null result can come together with
  // DOM_FAILURE.
  dom_Node* n = dom_listItem(list, index, &complete);
  dom_exception = complete ? 0 : DOM_FAILURE;
  return n;
}

uint32_t dom_nodeListLength(dom_NodeList* list) {
  if (!list) return Status(DOM_FAILURE), 0;
  int complete = 0;
  // As with the item call, the count is handed back even when the flag stays 0, so a caller has to
  // read the exception word before relying on it.
  uint32_t n = dom_listLength(list, &complete);
  dom_exception = complete ? 0 : DOM_FAILURE;
  return n;
}

// A lookup leaves the map as it is, so the read-only flag matters only to the two calls that
// follow.
dom_Node* dom_mapGetNamedItem(dom_NamedNodeMap* map, const dom_String* name) {
  if (!map) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = map->ops->getNamedItem(map, ViewOf(name), &out);
  return Answer(status, out);
}

dom_Node* dom_mapSetNamedItem(dom_NamedNodeMap* map, dom_Node* attr) {
  if (!map) return Answer(DOM_FAILURE, nullptr);
  // The flag tested is the map's own. The attribute is passed on unchecked and the method's status
  // decides.
  if (map->flags & DOM_FLAG_READONLY) return Answer(DOM_NO_MODIFICATION_ALLOWED_ERR, nullptr);
  dom_Node* out = nullptr;
  int status = map->ops->setNamedItem(map, attr, &out);
  return Answer(status, out);
}

dom_Node* dom_mapRemoveNamedItem(dom_NamedNodeMap* map, const dom_String* name) {
  if (!map) return Answer(DOM_FAILURE, nullptr);
  if (map->flags & DOM_FLAG_READONLY) return Answer(DOM_NO_MODIFICATION_ALLOWED_ERR, nullptr);
  dom_Node* out = nullptr;
  int status = map->ops->removeNamedItem(map, ViewOf(name), &out);
  return Answer(status, out);
}

// A null map is treated as an empty one: no item and no exception. dom_mapLength agrees with 0,
// while the calls by name report DOM_FAILURE for it.
dom_Node* dom_mapItem(dom_NamedNodeMap* map, uint32_t index) {
  return GotNode(map ? map->ops->item(map, index) : nullptr);
}

uint32_t dom_mapLength(dom_NamedNodeMap* map) {
  dom_exception = 0;
  return map ? map->ops->length(map) : 0;
}

// Character data.

dom_String dom_getData(dom_Node* node) {
  if (!IsCharData(node)) return Status(DOM_FAILURE), Empty();
  // The string returned points into the node's own buffer, so it must not be kept across an edit
  // of that node.
  const dom_TextBuf& b = static_cast<dom_CharData*>(node)->data;
  return Got(StringOf({b.length, b.data}));
}

namespace {

// The read-only and kind checks of the editing calls; 0 when the call may go ahead.
int CheckEdit(dom_Node* node) {
  // The kind comes first because it also excludes null, which the flag test could not take.
  if (!IsCharData(node)) return DOM_FAILURE;
  return ReadOnly(node) ? DOM_NO_MODIFICATION_ALLOWED_ERR : 0;
}

}  // namespace

void dom_setData(dom_Node* node, const dom_String* data) {
  // Shared pattern of the editing calls: a non-zero status from the check ends the call before the
  // text is touched, otherwise the text routine's status becomes the exception.
  if (int status = CheckEdit(node)) return Status(status);
  Status(dom_textReplace(node, ViewOf(data)));
}

// Counts UTF-16 units, so a character outside the basic plane counts as two. A node of another
// kind gives 0 without an exception, whereas dom_getData reports a failure for it.
uint32_t dom_getLength(dom_Node* node) {
  dom_exception = 0;
  return IsCharData(node) ? static_cast<dom_CharData*>(node)->data.length : 0;
}

// Reading is allowed on read-only nodes, so only the kind is tested. Offset and count go on
// unchecked, and the text routine fills a view instead of making a string.
dom_String dom_substringData(dom_Node* node, uint32_t offset, uint32_t count) {
  if (!IsCharData(node)) return Status(DOM_FAILURE), Empty();
  dom_StrView v{0, nullptr};
  int status = dom_textSubstring(node, offset, count, &v);
  Status(status);
  return status ? Empty() : StringOf(v);
}

void dom_appendData(dom_Node* node, const dom_String* data) {
  if (int status = CheckEdit(node)) return Status(status);
  Status(dom_textAppend(node, ViewOf(data)));
}

void dom_insertData(dom_Node* node, uint32_t offset, const dom_String* data) {
  if (int status = CheckEdit(node)) return Status(status);
  Status(dom_textInsert(node, offset, ViewOf(data)));
}

void dom_deleteData(dom_Node* node, uint32_t offset, uint32_t count) {
  if (int status = CheckEdit(node)) return Status(status);
  Status(dom_textDelete(node, offset, count));
}

// One call does the removal and the insertion, so a single status covers both.
void dom_replaceData(dom_Node* node, uint32_t offset, uint32_t count, const dom_String* data) {
  if (int status = CheckEdit(node)) return Status(status);
  Status(dom_textReplaceRange(node, offset, count, ViewOf(data)));
}

dom_Node* dom_splitText(dom_Node* node, uint32_t offset) {
  if (int status = CheckEdit(node)) return Answer(status, nullptr);
  dom_Node* out = nullptr;
  int status = dom_textSplit(node, offset, &out);
  return Answer(status, out);
}

// Element and attribute.

dom_String dom_getTagName(dom_Node* element) {
  if (!Is(element, DOM_ELEMENT_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(element->name->view));
}

// The value comes back as a view wrapped into a string. On a non-zero status the view is ignored
// and the caller gets an empty string.
dom_String dom_getAttribute(dom_Node* element, const dom_String* name) {
  if (!Is(element, DOM_ELEMENT_NODE)) return Status(DOM_FAILURE), Empty();
  dom_StrView v{0, nullptr};
  int status = dom_elementGetAttribute(element, ViewOf(name), &v);
  Status(status);
  return status ? Empty() : StringOf(v);
}

namespace {

// Used by the four calls that set or remove attributes. The flag belongs to the element; an
// attribute node passed in is not looked at here.
int CheckElementChange(dom_Node* element) {
  if (!Is(element, DOM_ELEMENT_NODE)) return DOM_FAILURE;
  return ReadOnly(element) ? DOM_NO_MODIFICATION_ALLOWED_ERR : 0;
}

}  // namespace

void dom_setAttribute(dom_Node* element, const dom_String* name, const dom_String* value) {
  if (int status = CheckElementChange(element)) return Status(status);
  Status(dom_elementSetAttribute(element, ViewOf(name), ViewOf(value)));
}

void dom_removeAttribute(dom_Node* element, const dom_String* name) {
  if (int status = CheckElementChange(element)) return Status(status);
  Status(dom_elementRemoveAttribute(element, ViewOf(name)));
}

dom_Node* dom_getAttributeNode(dom_Node* element, const dom_String* name) {
  if (!Is(element, DOM_ELEMENT_NODE)) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = dom_elementGetAttributeNode(element, ViewOf(name), &out);
  return Answer(status, out);
}

dom_Node* dom_setAttributeNode(dom_Node* element, dom_Node* attr) {
  if (int status = CheckElementChange(element)) return Answer(status, nullptr);
  dom_Node* out = nullptr;
  int status = dom_elementSetAttributeNode(element, attr, &out);
  return Answer(status, out);
}

dom_Node* dom_removeAttributeNode(dom_Node* element, dom_Node* attr) {
  if (int status = CheckElementChange(element)) return Answer(status, nullptr);
  dom_Node* out = nullptr;
  int status = dom_elementRemoveAttributeNode(element, attr, &out);
  return Answer(status, out);
}

dom_NodeList* dom_getElementsByTagName(dom_Node* element, const dom_String* name) {
  if (!Is(element, DOM_ELEMENT_NODE)) return ListOrEmpty(nullptr);
  // dom_elemOps is used only after the kind test. Both ways out go through ListOrEmpty, so a
  // caller never receives a null list.
  return ListOrEmpty(dom_elemOps(element)->getElementsByTagName(element, ViewOf(name)));
}

// Overwrites the exception word even though it only asks a question; dom_getSelectType saves and
// restores the word around it for that reason.
int dom_hasAttribute(dom_Node* element, const dom_String* name) {
  if (!Is(element, DOM_ELEMENT_NODE)) return Status(DOM_FAILURE), 0;
  dom_exception = 0;
  return dom_elementHasAttribute(element, ViewOf(name));
}

dom_String dom_getAttrName(dom_Node* attr) {
  if (!Is(attr, DOM_ATTRIBUTE_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(attr->name->view));
}

int dom_getAttrSpecified(dom_Node* attr) {
  if (!Is(attr, DOM_ATTRIBUTE_NODE)) return Status(DOM_FAILURE), 0;
  dom_exception = 0;
  auto* a = static_cast<dom_Attr*>(attr);
  // An attribute that belongs to no element counts as specified whatever its flag says. With an
  // owner the flag decides: owner set and flag 0 gives 0, no owner and flag 0 gives 1.
  return !a->ownerElement || a->specified ? 1 : 0;
}

dom_String dom_getAttrValue(dom_Node* attr) {
  if (!Is(attr, DOM_ATTRIBUTE_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Attr*>(attr)->value->view));
}

// Takes the same method as dom_setNodeValue but insists on an attribute, so another kind of node
// fails here before its own method could run.
void dom_setAttrValue(dom_Node* attr, const dom_String* value) {
  if (!Is(attr, DOM_ATTRIBUTE_NODE)) return Status(DOM_FAILURE);
  if (ReadOnly(attr)) return Status(DOM_NO_MODIFICATION_ALLOWED_ERR);
  Status(attr->ops->setNodeValue(attr, ViewOf(value)));
}

// A detached attribute answers null with the word at 0; DOM_FAILURE means that the node was not an
// attribute.
dom_Node* dom_getAttrOwnerElement(dom_Node* attr) {
  if (!Is(attr, DOM_ATTRIBUTE_NODE)) return Answer(DOM_FAILURE, nullptr);
  return GotNode(static_cast<dom_Attr*>(attr)->ownerElement);
}

// Other kinds.

dom_String dom_getDoctypeName(dom_Node* doctype) { return Got(doctype ? StringOf(doctype->name->view) : Empty()); }
// This call and the next two answer an empty string without looking at the node, so even null
// raises no exception.
dom_String dom_getDoctypePublicId(dom_Node*) { return Got(Empty()); }
dom_String dom_getDoctypeSystemId(dom_Node*) { return Got(Empty()); }
dom_String dom_getDoctypeInternalSubset(dom_Node*) { return Got(Empty()); }
// Entities and notations are answered with a null map. dom_mapLength and dom_mapItem accept that
// as an empty map, so a caller can loop over it without a test.
dom_NamedNodeMap* dom_getDoctypeEntities(dom_Node*) {
  dom_exception = 0;
  return nullptr;
}
dom_NamedNodeMap* dom_getDoctypeNotations(dom_Node*) {
  dom_exception = 0;
  return nullptr;
}

// The kind test protects the cast: publicId is read from the notation's own record, which other
// nodes do not have. The entity getters below follow the same rule.
dom_String dom_getNotationPublicId(dom_Node* notation) {
  if (!Is(notation, DOM_NOTATION_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Notation*>(notation)->publicId->view));
}

dom_String dom_getNotationSystemId(dom_Node* notation) {
  if (!Is(notation, DOM_NOTATION_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Notation*>(notation)->systemId->view));
}

dom_String dom_getEntityPublicId(dom_Node* entity) {
  if (!Is(entity, DOM_ENTITY_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Entity*>(entity)->publicId->view));
}

dom_String dom_getEntitySystemId(dom_Node* entity) {
  if (!Is(entity, DOM_ENTITY_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Entity*>(entity)->systemId->view));
}

dom_String dom_getEntityNotationName(dom_Node* entity) {
  if (!Is(entity, DOM_ENTITY_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_Entity*>(entity)->notationName->view));
}

dom_String dom_getPITarget(dom_Node* pi) {
  if (!Is(pi, DOM_PROCESSING_INSTRUCTION_NODE)) return Status(DOM_FAILURE), Empty();
  // The target is stored as the node's name, so no cast to the instruction's record is needed
  // here, unlike for its data.
  return Got(StringOf(pi->name->view));
}

dom_String dom_getPIData(dom_Node* pi) {
  if (!Is(pi, DOM_PROCESSING_INSTRUCTION_NODE)) return Status(DOM_FAILURE), Empty();
  return Got(StringOf(static_cast<dom_PI*>(pi)->data->view));
}

void dom_setPIData(dom_Node* pi, const dom_String* data) {
  if (!Is(pi, DOM_PROCESSING_INSTRUCTION_NODE)) return Status(DOM_FAILURE);
  if (ReadOnly(pi)) return Status(DOM_NO_MODIFICATION_ALLOWED_ERR);
  Status(pi->ops->setNodeValue(pi, ViewOf(data)));
}

// Document and implementation.

namespace {

// Joins the null test, the kind test and the table lookup: callers only have to check the result
// for null.
const dom_DocumentOps* DocOps(dom_Node* doc) { return Is(doc, DOM_DOCUMENT_NODE) ? dom_docOps(doc) : nullptr; }

// Common frame of the creating calls. make runs only for a real document, receives its method
// table and an out pointer, and returns a status that Answer turns into the result and the
// exception.
template <typename Make>
dom_Node* Factory(dom_Node* doc, Make make) {
  const dom_DocumentOps* ops = DocOps(doc);
  if (!ops) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = make(ops, &out);
  return Answer(status, out);
}

template <typename Make>
dom_Node* NamedFactory(dom_Node* doc, const dom_String* name, Make make) {
  // The record lives until make has returned and is then released, so a node that keeps the name
  // must hold a reference of its own by that time.
  TempName temp(name);
  if (!temp.ok) return Answer(DOM_FAILURE, nullptr);
  return Factory(doc, [&](const dom_DocumentOps* ops, dom_Node** out) { return make(ops, &temp.field, out); });
}

}  // namespace

// Something that is not a document answers null with the word at 0, the same as a document without
// a doctype.
dom_Node* dom_getDoctype(dom_Node* doc) {
  const dom_DocumentOps* ops = DocOps(doc);
  return GotNode(ops ? ops->doctype(doc) : nullptr);
}

dom_Implementation* dom_getImplementation(dom_Node* doc) {
  dom_exception = 0;
  return Is(doc, DOM_DOCUMENT_NODE) ? static_cast<dom_Document*>(doc)->implementation : nullptr;
}

dom_Node* dom_getDocumentElement(dom_Node* doc) {
  return GotNode(Is(doc, DOM_DOCUMENT_NODE) ? static_cast<dom_Document*>(doc)->documentElement : nullptr);
}

dom_Node* dom_createElement(dom_Node* doc, const dom_String* tagName) {
  // The element shares the document's record of its name. This reference goes when the call ends, also
  // when the element's allocation ends the task in its out-of-memory path.
  struct NameRef {
    // Begins at the shared empty record, so the destructor has something to release when the
    // lookup below fails without storing a record.
    dom_StrRec* rec = &dom_emptyStr;
    ~NameRef() { dom_strRelease(&rec); }
  } name;
  // A 0 from the name lookup ends the call with DOM_FAILURE before an element is made.
  if (!dom_docName(doc, ViewOf(tagName), &name.rec)) return Answer(DOM_FAILURE, nullptr);
  return Factory(doc,
                 [&](const dom_DocumentOps* ops, dom_Node** out) { return ops->createElement(doc, &name.rec, out); });
}

dom_Node* dom_createDocumentFragment(dom_Node* doc) {
  return Factory(doc,
                 [doc](const dom_DocumentOps* ops, dom_Node** out) { return ops->createDocumentFragment(doc, out); });
}

// Text, comment and CDATA contents travel as views and need no temporary record, unlike the names
// and the instruction data below.
dom_Node* dom_createTextNode(dom_Node* doc, const dom_String* data) {
  return Factory(
      doc, [&](const dom_DocumentOps* ops, dom_Node** out) { return ops->createTextNode(doc, ViewOf(data), out); });
}

dom_Node* dom_createComment(dom_Node* doc, const dom_String* data) {
  return Factory(
      doc, [&](const dom_DocumentOps* ops, dom_Node** out) { return ops->createComment(doc, ViewOf(data), out); });
}

dom_Node* dom_createCDATASection(dom_Node* doc, const dom_String* data) {
  return Factory(
      doc, [&](const dom_DocumentOps* ops, dom_Node** out) { return ops->createCDATASection(doc, ViewOf(data), out); });
}

dom_Node* dom_createProcessingInstruction(dom_Node* doc, const dom_String* target, const dom_String* data) {
  // Declared outside NamedFactory so that the data record outlives the creating call, which uses
  // it by reference. If either this record or the one for the target cannot be made, no node is
  // created.
  TempName dataField(data);
  if (!dataField.ok) return Answer(DOM_FAILURE, nullptr);
  return NamedFactory(doc, target, [&](const dom_DocumentOps* ops, dom_StrRec* const* name, dom_Node** out) {
    return ops->createProcessingInstruction(doc, name, &dataField.field, out);
  });
}

dom_Node* dom_createAttribute(dom_Node* doc, const dom_String* name) {
  return NamedFactory(doc, name, [doc](const dom_DocumentOps* ops, dom_StrRec* const* field, dom_Node** out) {
    return ops->createAttribute(doc, field, out);
  });
}

dom_Node* dom_createEntityReference(dom_Node* doc, const dom_String* name) {
  return NamedFactory(doc, name, [doc](const dom_DocumentOps* ops, dom_StrRec* const* field, dom_Node** out) {
    return ops->createEntityReference(doc, field, out);
  });
}

dom_NodeList* dom_docGetElementsByTagName(dom_Node* doc, const dom_String* name) {
  const dom_DocumentOps* ops = DocOps(doc);
  return ListOrEmpty(ops ? ops->getElementsByTagName(doc, ViewOf(name)) : nullptr);
}

// Only the target document is checked here; the node to import goes to the method as it is, null
// included.
dom_Node* dom_importNode(dom_Node* doc, dom_Node* node, int deep) {
  return Factory(doc,
                 [&](const dom_DocumentOps* ops, dom_Node** out) { return ops->importNode(doc, node, deep, out); });
}

dom_Node* dom_getElementById(dom_Node* doc, const dom_String*) {
  const dom_DocumentOps* ops = DocOps(doc);
  return GotNode(ops ? ops->getElementById(doc) : nullptr);
}

int dom_implHasFeature(dom_Implementation* impl, const dom_String* feature, const dom_String* version) {
  dom_exception = 0;
  return impl ? impl->ops->hasFeature(impl, ViewOf(feature), ViewOf(version)) : 0;
}

dom_Node* dom_implCreateDocumentType(dom_Implementation* impl, const dom_String* name, const dom_String* publicId,
                                     const dom_String* systemId) {
  if (!impl) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = impl->ops->createDocumentType(impl, ViewOf(name), ViewOf(publicId), ViewOf(systemId), &out);
  return Answer(status, out);
}

dom_Node* dom_implCreateDocument(dom_Implementation* impl, const dom_String* namespaceURI,
                                 const dom_String* qualifiedName, dom_Node* doctype) {
  if (!impl) return Answer(DOM_FAILURE, nullptr);
  dom_Node* out = nullptr;
  int status = impl->ops->createDocument(impl, ViewOf(namespaceURI), ViewOf(qualifiedName), doctype, &out);
  return Answer(status, out);
}

// The API calls overwrite the word, also with 0 on success, so it has to be read before the next
// one is made.
int dom_getException() { return dom_exception; }

// Hands out the word itself, not a copy, so a holder of the address can also change it and sees
// each later update.
int* dom_getExceptionAddr() { return &dom_exception; }

// HTML helpers.

namespace {

// The constant name spelled exactly so.
const dom_String& Named(const char* ascii) {
  // A linear search in which the first match wins. The callers keep the result in function-local
  // statics, so each name is searched once, on the first call.
  for (const dom_String& s : dom_StaticNames) {
    uint32_t n = 0;
    while (n < s.length && ascii[n] && s.data[n] == static_cast<uint8_t>(ascii[n])) ++n;
    // Both texts must end together, which rules out prefixes. Looking for "OPT" at the entry
    // "OPTION" stops with n at 3 while the length is 6, so it does not match.
    if (n == s.length && !ascii[n]) return s;
  }
  // A spelling missing from the table gives entry 0 and no error, so a new name must be in
  // dom_StaticNames before it is used here.
  return dom_StaticNames[0];
}

// The tag is wrapped into a local string because the comparison takes string pointers; nothing is
// copied but the descriptor. A result of 0 means equal.
bool IsElementNamed(dom_Node* n, const dom_String& name) {
  if (!Is(n, DOM_ELEMENT_NODE)) return false;
  dom_String tag = StringOf(n->name->view);
  return dom_strcasecmp(&tag, &name) == 0;
}

template <typename Test>
int CountBelow(dom_Node* node, Test test) {
  int count = 0;
  if (!node) return 0;
  // Starting the walk at the node itself yields its first child, so the node is not counted, only
  // what lies below it at any depth.
  for (dom_Node* n = dom_nextInTree(node, node); n; n = dom_nextInTree(n, node))
    if (test(n)) ++count;
  return count;
}

}  // namespace

// Looks at direct children only and does not join texts. For a paragraph holding a bold "x"
// followed by the text "y" the answer is "y". CDATA sections are passed over, and the exception
// word is not set here.
dom_String dom_getFirstText(dom_Node* node) {
  if (!node) return Empty();
  for (dom_Node* c = node->ops->firstChild(node); c; c = c->ops->nextSibling(c)) {
    if (!Is(c, DOM_TEXT_NODE)) continue;
    const dom_TextBuf& b = static_cast<dom_CharData*>(c)->data;
    return StringOf({b.length, b.data});
  }
  return Empty();
}

dom_Node* dom_getBodyElement(dom_Node* doc) {
  static const dom_String& body = Named("BODY");
  static const dom_String& frameset = Named("FRAMESET");
  if (!Is(doc, DOM_DOCUMENT_NODE)) return nullptr;
  dom_Node* top = static_cast<dom_Document*>(doc)->documentElement;
  // When no root element is recorded, the document's first child takes its place.
  if (!top) top = doc->ops->firstChild(doc);
  if (!top) return nullptr;
  // Only direct children of the root are examined, and whichever of BODY or FRAMESET comes first
  // is returned.
  for (dom_Node* c = top->ops->firstChild(top); c; c = c->ops->nextSibling(c))
    if (IsElementNamed(c, body) || IsElementNamed(c, frameset)) return c;
  return nullptr;
}

int dom_countFormControls(dom_Node* node) {
  // Static, so the table lookups happen once and the lambda below can use the array without
  // capturing it.
  static const dom_String* const kControls[] = {&Named("BUTTON"),  &Named("FIELDSET"), &Named("INPUT"),
                                                &Named("ISINDEX"), &Named("LABEL"),    &Named("LEGEND"),
                                                &Named("OBJECT"),  &Named("SELECT"),   &Named("TEXTAREA")};
  return CountBelow(node, [](dom_Node* n) {
    for (const dom_String* name : kControls)
      if (IsElementNamed(n, *name)) return true;
    return false;
  });
}

int dom_countOptions(dom_Node* node) {
  static const dom_String& option = Named("OPTION");
  return CountBelow(node, [](dom_Node* n) { return IsElementNamed(n, option); });
}

dom_String dom_getSelectType(dom_Node* element) {
  static const dom_String& multiple = Named("MULTIPLE");
  static const dom_String& one = Named("select-one");
  static const dom_String& many = Named("select-multiple");
  // The attribute test overwrites the exception word, so the value from before is put back and
  // this helper leaves no trace in it.
  int saved = dom_exception;
  // Anything but a 1 counts as a single choice, so null or a node that is no element also answers
  // "select-one". The string returned shares the constant's characters and must not be altered or
  // freed.
  bool isMultiple = dom_hasAttribute(element, &multiple) == 1;
  dom_exception = saved;
  return isMultiple ? many : one;
}

// Finds the nearest enclosing SELECT and counts the OPTION elements before the node in document
// order. With options A and B inside a group and C after it, C gets 2, as the group itself is not
// counted. Null, or a node outside a SELECT, gives 0, the same as the first option.
int dom_getOptionIndex(dom_Node* node) {
  static const dom_String& select = Named("SELECT");
  static const dom_String& option = Named("OPTION");
  if (!node) return 0;
  dom_Node* up = node->ops->parentNode(node);
  while (up && !IsElementNamed(up, select)) up = up->ops->parentNode(up);
  if (!up) return 0;
  int count = 0;
  for (dom_Node* n = dom_nextInTree(up, up); n; n = dom_nextInTree(n, up)) {
    // Tested before the count goes up, so an option does not count itself.
    if (n == node) return count;
    if (IsElementNamed(n, option)) ++count;
  }
  return 0;
}

// Steps through a subtree in document order: down to the first child, else to the next sibling,
// else up until an ancestor has one. For a root with children a (holding a1) and b, the steps are
// a, a1, b, null. Each step reads the current node's links, so a loop must not detach that node
// before asking for the next.
dom_Node* dom_nextInTree(dom_Node* node, dom_Node* root) {
  if (!node) return nullptr;
  if (dom_Node* first = node->ops->firstChild(node)) return first;
  // A root without children ends the walk here; going on would lead to its siblings, outside the
  // subtree.
  if (node == root) return nullptr;
  for (;;) {
    if (dom_Node* next = node->ops->nextSibling(node)) return next;
    node = node->ops->parentNode(node);
    // Climbing back to the root means that everything below it has been visited. The null test
    // ends the walk at the top of the tree when root is not an ancestor.
    if (!node || node == root) return nullptr;
  }
}

dom_Node* dom_findAncestorByTag(dom_Node* node, const dom_String* name) {
  dom_String want = name ? *name : Empty();
  // The search begins with the node itself, so it can be its own answer.
  for (dom_Node* n = node; n; n = n->ops->parentNode(n))
    if (IsElementNamed(n, want)) return n;
  return nullptr;
}
