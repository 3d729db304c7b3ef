// The kinds' method tables, node set-up per kind, the orphan list, and the tree changes every container
// shares. Walks over a subtree (destroying, pushing flags down) are loops, never recursion, so a page
// nested however deep cannot exhaust the stack.
#pragma once

#include "browser/loader/dom/DomNode.h"

extern const dom_NodeOps dom_charDataOps;
extern const dom_NodeOps dom_piOps;
extern const dom_ElementOps dom_elementOps;
extern const dom_NodeOps dom_entityRefOps;
extern const dom_DocumentOps dom_documentOps;
extern const dom_NodeOps dom_fragmentOps;
extern const dom_NodeOps dom_attrOps;
extern const dom_NodeOps dom_entityOps;
extern const dom_NodeOps dom_notationOps;

// Set-up per kind; a none ops argument means the kind's own table.
void dom_initCharData(dom_CharData* node, const dom_NodeOps* ops, uint8_t nodeType, dom_Node* document,
                      dom_StrRec* const* name);
void dom_initPI(dom_PI* node, dom_Node* document, dom_StrRec* const* target);
void dom_initElement(dom_Element* node, const dom_NodeOps* ops, dom_Node* document, dom_StrRec* const* name);
void dom_initEntityRef(dom_EntityRef* node, dom_Node* document, dom_StrRec* const* name);
void dom_initDocument(dom_Document* node, const dom_NodeOps* ops, dom_Implementation* implementation,
                      dom_StrRec* const* name);
void dom_initFragment(dom_Fragment* node, dom_Node* document);
void dom_initAttr(dom_Attr* node, dom_Node* document, dom_StrRec* const* name);
void dom_initEntity(dom_Entity* node, dom_Node* document, dom_StrRec* const* name);
void dom_initNotation(dom_Notation* node, dom_Node* document, dom_StrRec* const* name);

// The owner document's orphan list: push puts a node at the head unless it is on a list already (a node
// without a document is never pushed); take unlinks it when it is there.
void dom_orphanPush(dom_Node* node);
void dom_orphanTake(dom_Node* node);

// Points the field (which holds dom_emptyStr) at a record of the name: the document's record of that
// name when it keeps one, else a new record the document keeps in its place. 0 when out of memory (the
// field is left as it was). A none or non-document doc makes a plain new record.
int dom_docName(dom_Node* doc, dom_StrView name, dom_StrRec** field);

// Finalizes and frees the node with everything below it, without recursion.
void dom_destroyNode(dom_Node* node);

// Whether ancestor is node itself or above it, climbing through parents and from an attached attribute
// to its element: a node must never end up below itself, or the subtree would own itself and leak.
bool dom_isAncestorOrSelf(const dom_Node* ancestor, dom_Node* node);

// The document of a node: its owner document, or itself when it is a document.
dom_Node* dom_documentOf(dom_Node* node);

// Container entries of the tables.
int dom_containerInsertBefore(dom_Node* node, dom_Node* newChild, dom_Node* refChild, dom_Node** out);
int dom_containerRemoveChild(dom_Node* node, dom_Node* oldChild, dom_Node** out);
// insertBefore with no reference child; insertBefore(newChild, oldChild) then removeChild(oldChild).
int dom_treeAppend(dom_Node* node, dom_Node* newChild, dom_Node** out);
int dom_treeReplace(dom_Node* node, dom_Node* newChild, dom_Node* oldChild, dom_Node** out);

// The next node of a walk in document order below root, an element's attributes before its children;
// descend says whether the walk enters the current node. None at the end.
dom_Node* dom_walkNext(dom_Node* node, dom_Node* root, bool descend);

// Links a node that was just made (no parent, no children of its own that could hold the parent) as
// the last child of parent, as insertBefore would, without the ancestor walk; nothing can hold a list
// of a copy that is still being made, so no list is told. Copies of deep trees stay linear this way.
void dom_linkFreshChild(dom_Node* parent, dom_Node* child);

// Live node lists (childNodes and getElementsByTagName). Finding a list gives the cached one for
// (root, matcher, name), moved to the front, or a new one; none when out of memory.
dom_NodeList* dom_childList(dom_Node* root);
dom_NodeList* dom_tagList(dom_Node* root, dom_StrView name);
// Brings the list up to date; 1 when it is complete afterwards.
int dom_listUpdate(dom_NodeList* list);
dom_Node* dom_listItem(dom_NodeList* list, uint32_t index, int* complete);
uint32_t dom_listLength(dom_NodeList* list, int* complete);
// Empties the node's lists so the next question recomputes them; frees them.
void dom_listsInvalidate(dom_Container* node);
void dom_listsFree(dom_Container* node);

// Copies. Slot 19 of the kinds, the children copy of a deep clone (iterative), and importing (slot 36).
int dom_cloneCharData(dom_Node* node, int deep, dom_Node** out);
int dom_clonePI(dom_Node* node, int deep, dom_Node** out);
int dom_cloneFragment(dom_Node* node, int deep, dom_Node** out);
int dom_cloneEntity(dom_Node* node, int deep, dom_Node** out);
int dom_cloneElement(dom_Node* node, int deep, dom_Node** out);
int dom_cloneAttr(dom_Node* node, int deep, dom_Node** out);
int dom_copyChildren(dom_Node* source, dom_Node* copy);
int dom_docImportNode(dom_Node* doc, dom_Node* node, int deep, dom_Node** out);

// Character data editing; offsets beyond the length give DOM_INDEX_SIZE_ERR.
int dom_textReplace(dom_Node* node, dom_StrView text);
int dom_textAppend(dom_Node* node, dom_StrView text);
int dom_textInsert(dom_Node* node, uint32_t offset, dom_StrView text);
int dom_textDelete(dom_Node* node, uint32_t offset, uint32_t count);
int dom_textReplaceRange(dom_Node* node, uint32_t offset, uint32_t count, dom_StrView text);
int dom_textSubstring(dom_Node* node, uint32_t offset, uint32_t count, dom_StrView* out);
int dom_textSplit(dom_Node* node, uint32_t offset, dom_Node** out);
// Merges adjacent text nodes and drops empty ones everywhere below the node, attributes included.
int dom_treeNormalize(dom_Node* node);

// Binary search of a sorted array: compare(array, i, key) orders entry i against the key. 1 and the
// index when found, else 0 and the insertion point.
int dom_bsearch(void* const* array, uint32_t count, int (*compare)(void* const* array, uint32_t index, const void* key),
                const void* key, uint32_t* index);

// Elements and attributes: the element slots 26-30, the map table and the element operations.
extern const dom_MapOps dom_mapOps;
int dom_elemFindAttribute(dom_Node* element, dom_StrView name, dom_Node** out);
int dom_elemDefaultAttribute(dom_Node* element, dom_StrView name, dom_StrView* out);
int dom_elemPutAttribute(dom_Node* element, dom_Node* attr, dom_Node** replaced);
int dom_elemTakeAttribute(dom_Node* element, dom_StrView name, dom_Node** out);
dom_NodeList* dom_elemGetElementsByTagName(dom_Node* element, dom_StrView name);
int dom_attrSetValue(dom_Node* attr, dom_StrView value);
int dom_elementGetAttribute(dom_Node* element, dom_StrView name, dom_StrView* out);
int dom_elementSetAttribute(dom_Node* element, dom_StrView name, dom_StrView value);
int dom_elementRemoveAttribute(dom_Node* element, dom_StrView name);
int dom_elementGetAttributeNode(dom_Node* element, dom_StrView name, dom_Node** out);
int dom_elementSetAttributeNode(dom_Node* element, dom_Node* attr, dom_Node** replaced);
int dom_elementRemoveAttributeNode(dom_Node* element, dom_Node* attr, dom_Node** out);
int dom_elementHasAttribute(dom_Node* element, dom_StrView name);

// The document slots 26-40.
dom_Node* dom_docDoctype(dom_Node* doc);
int dom_docCreateElement(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
int dom_docCreateDocumentFragment(dom_Node* doc, dom_Node** out);
int dom_docCreateTextNode(dom_Node* doc, dom_StrView data, dom_Node** out);
int dom_docCreateComment(dom_Node* doc, dom_StrView data, dom_Node** out);
int dom_docCreateCDATASection(dom_Node* doc, dom_StrView data, dom_Node** out);
int dom_docCreateProcessingInstruction(dom_Node* doc, dom_StrRec* const* target, dom_StrRec* const* data,
                                       dom_Node** out);
int dom_docCreateAttribute(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
int dom_docCreateEntityReference(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
dom_NodeList* dom_docGetElementsByTagNameSlot(dom_Node* doc, dom_StrView name);
int dom_docCreateElementNS(dom_Node* doc, dom_Node** out);
int dom_docCreateAttributeNS(dom_Node* doc, dom_Node** out);
dom_NodeList* dom_docGetElementsByTagNameNS(dom_Node* doc);
dom_Node* dom_docGetElementById(dom_Node* doc);

// The document table of a document node, for its factories.
inline const dom_DocumentOps* dom_docOps(dom_Node* doc) { return static_cast<const dom_DocumentOps*>(doc->ops); }
inline const dom_ElementOps* dom_elemOps(dom_Node* element) { return static_cast<const dom_ElementOps*>(element->ops); }
