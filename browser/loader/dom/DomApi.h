// The document tree's programming interface: one flat function per DOM operation, used by the tree
// builder, document construction, form submission, layout and script.
//
// Every function sets dom_exception before it returns (0 on success, else the code) unless it says
// otherwise. A text argument may be none (the empty string). A text result points into the node's own
// storage and is valid until the node changes; a node result of a failed call is none and a text result
// the empty string. Changes to a read-only node (or map) are refused with NO_MODIFICATION_ALLOWED_ERR
// before anything is touched. A node of the wrong kind for a call gets -1 and changes nothing.
#pragma once

#include <cstdint>

#include "browser/loader/dom/DomDocument.h"
#include "browser/loader/dom/DomNode.h"

// Node.
dom_String dom_getNodeName(dom_Node* node);
dom_String dom_getNodeValue(dom_Node* node);
void dom_setNodeValue(dom_Node* node, const dom_String* value);
dom_Node* dom_getParentNode(dom_Node* node);
dom_Node* dom_getFirstChild(dom_Node* node);
dom_Node* dom_getLastChild(dom_Node* node);
dom_Node* dom_getPreviousSibling(dom_Node* node);
dom_Node* dom_getNextSibling(dom_Node* node);
// The live child list; dom_emptyNodeList with -1 when none could be made.
dom_NodeList* dom_getChildNodes(dom_Node* node);
dom_NamedNodeMap* dom_getAttributes(dom_Node* node);
// Whether the node's parent is read-only (a node leaving a read-only parent is a change to it).
int dom_isParentReadOnly(dom_Node* node);
// The new child; for a fragment, the fragment (its children moved in order).
dom_Node* dom_insertBefore(dom_Node* node, dom_Node* newChild, dom_Node* refChild);
dom_Node* dom_replaceChild(dom_Node* node, dom_Node* newChild, dom_Node* oldChild);
dom_Node* dom_removeChild(dom_Node* node, dom_Node* oldChild);
dom_Node* dom_appendChild(dom_Node* node, dom_Node* newChild);
int dom_hasChildNodes(dom_Node* node);
dom_Node* dom_cloneNode(dom_Node* node, int deep);
void dom_normalize(dom_Node* node);
int dom_isSupported(dom_Node* node, const dom_String* feature, const dom_String* version);
int dom_hasAttributes(dom_Node* node);

// Node list (the exception is -1 when the list could not be brought up to date) and attribute map.
dom_Node* dom_nodeListItem(dom_NodeList* list, uint32_t index);
uint32_t dom_nodeListLength(dom_NodeList* list);
dom_Node* dom_mapGetNamedItem(dom_NamedNodeMap* map, const dom_String* name);
dom_Node* dom_mapSetNamedItem(dom_NamedNodeMap* map, dom_Node* attr);
dom_Node* dom_mapRemoveNamedItem(dom_NamedNodeMap* map, const dom_String* name);
dom_Node* dom_mapItem(dom_NamedNodeMap* map, uint32_t index);
uint32_t dom_mapLength(dom_NamedNodeMap* map);

// Character data (text, CDATA section, comment).
dom_String dom_getData(dom_Node* node);
void dom_setData(dom_Node* node, const dom_String* data);
uint32_t dom_getLength(dom_Node* node);
dom_String dom_substringData(dom_Node* node, uint32_t offset, uint32_t count);
void dom_appendData(dom_Node* node, const dom_String* data);
void dom_insertData(dom_Node* node, uint32_t offset, const dom_String* data);
void dom_deleteData(dom_Node* node, uint32_t offset, uint32_t count);
void dom_replaceData(dom_Node* node, uint32_t offset, uint32_t count, const dom_String* data);
dom_Node* dom_splitText(dom_Node* node, uint32_t offset);

// Element and attribute. Attribute names compare unit for unit (case counts).
dom_String dom_getTagName(dom_Node* element);
dom_String dom_getAttribute(dom_Node* element, const dom_String* name);
void dom_setAttribute(dom_Node* element, const dom_String* name, const dom_String* value);
void dom_removeAttribute(dom_Node* element, const dom_String* name);
dom_Node* dom_getAttributeNode(dom_Node* element, const dom_String* name);
dom_Node* dom_setAttributeNode(dom_Node* element, dom_Node* attr);
dom_Node* dom_removeAttributeNode(dom_Node* element, dom_Node* attr);
dom_NodeList* dom_getElementsByTagName(dom_Node* element, const dom_String* name);
int dom_hasAttribute(dom_Node* element, const dom_String* name);
dom_String dom_getAttrName(dom_Node* attr);
int dom_getAttrSpecified(dom_Node* attr);
dom_String dom_getAttrValue(dom_Node* attr);
void dom_setAttrValue(dom_Node* attr, const dom_String* value);
dom_Node* dom_getAttrOwnerElement(dom_Node* attr);

// Other kinds. No document type is ever made: its accessors answer the node's name or nothing.
dom_String dom_getDoctypeName(dom_Node* doctype);
dom_String dom_getDoctypePublicId(dom_Node* doctype);
dom_String dom_getDoctypeSystemId(dom_Node* doctype);
dom_String dom_getDoctypeInternalSubset(dom_Node* doctype);
dom_NamedNodeMap* dom_getDoctypeEntities(dom_Node* doctype);
dom_NamedNodeMap* dom_getDoctypeNotations(dom_Node* doctype);
dom_String dom_getNotationPublicId(dom_Node* notation);
dom_String dom_getNotationSystemId(dom_Node* notation);
dom_String dom_getEntityPublicId(dom_Node* entity);
dom_String dom_getEntitySystemId(dom_Node* entity);
dom_String dom_getEntityNotationName(dom_Node* entity);
dom_String dom_getPITarget(dom_Node* pi);
dom_String dom_getPIData(dom_Node* pi);
void dom_setPIData(dom_Node* pi, const dom_String* data);

// Document and implementation. Every node a factory makes belongs to the document.
dom_Node* dom_getDoctype(dom_Node* doc);
dom_Implementation* dom_getImplementation(dom_Node* doc);
dom_Node* dom_getDocumentElement(dom_Node* doc);
dom_Node* dom_createElement(dom_Node* doc, const dom_String* tagName);
dom_Node* dom_createDocumentFragment(dom_Node* doc);
dom_Node* dom_createTextNode(dom_Node* doc, const dom_String* data);
dom_Node* dom_createComment(dom_Node* doc, const dom_String* data);
dom_Node* dom_createCDATASection(dom_Node* doc, const dom_String* data);
dom_Node* dom_createProcessingInstruction(dom_Node* doc, const dom_String* target, const dom_String* data);
dom_Node* dom_createAttribute(dom_Node* doc, const dom_String* name);
dom_Node* dom_createEntityReference(dom_Node* doc, const dom_String* name);
dom_NodeList* dom_docGetElementsByTagName(dom_Node* doc, const dom_String* name);
dom_Node* dom_importNode(dom_Node* doc, dom_Node* node, int deep);
dom_Node* dom_getElementById(dom_Node* doc, const dom_String* id);
int dom_implHasFeature(dom_Implementation* impl, const dom_String* feature, const dom_String* version);
dom_Node* dom_implCreateDocumentType(dom_Implementation* impl, const dom_String* name, const dom_String* publicId,
                                     const dom_String* systemId);
dom_Node* dom_implCreateDocument(dom_Implementation* impl, const dom_String* namespaceURI,
                                 const dom_String* qualifiedName, dom_Node* doctype);
// The calling thread's exception word; these two leave it alone.
int dom_getException();
int* dom_getExceptionAddr();

// HTML helpers; names compare with ASCII letters folded. They leave dom_exception alone.
// The text of the node's first text child; the empty string when there is none.
dom_String dom_getFirstText(dom_Node* node);
// The first child element named BODY or FRAMESET of the document element (or, with none, of the
// document's first child).
dom_Node* dom_getBodyElement(dom_Node* doc);
// The form controls (BUTTON, FIELDSET, INPUT, ISINDEX, LABEL, LEGEND, OBJECT, SELECT, TEXTAREA) below the
// node, and the OPTION elements below it.
int dom_countFormControls(dom_Node* node);
int dom_countOptions(dom_Node* node);
// "select-multiple" when the element has a MULTIPLE attribute, else "select-one".
dom_String dom_getSelectType(dom_Node* element);
// The number of OPTION elements before the node within its SELECT; 0 outside a SELECT.
int dom_getOptionIndex(dom_Node* node);
// The next node after node in document order within root; none at the end.
dom_Node* dom_nextInTree(dom_Node* node, dom_Node* root);
// The node itself or its nearest ancestor that is an element with the name; none.
dom_Node* dom_findAncestorByTag(dom_Node* node, const dom_String* name);

// Conversions. A dom_String made here owns its units (freed with dom_freeString); a byte string made
// here ends with a 0 byte and is freed with E_free(nullptr, ...). Failures give the empty dom_String or
// none.
dom_String dom_strFromUTF8(const char* bytes);
// One unit per byte, each masked to 7 bits.
dom_String dom_strFromASCII(const char* bytes);
void dom_strConcat(dom_String* out, const dom_String* a, const dom_String* b);
void dom_freeString(dom_String* s);
uint32_t dom_strLength(const dom_String* s);
// Selector: 1 ISO-2022-JP, 2 Shift_JIS, 3 EUC-JP, 5 UTF-8, anything else the low byte of each unit.
char* dom_strToCharset(const dom_String* s, int selector);
char* dom_strToUTF8(const dom_String* s);
char* dom_strToISO2022JP(const dom_String* s);
char* dom_strToShiftJIS(const dom_String* s);
char* dom_strToEUCJP(const dom_String* s);
char* dom_strToBytes(const dom_String* s);

// Comparisons with ASCII letters folded. Order: the first differing folded units' difference, else by
// length. The equality tests answer 1 whenever the lengths differ, else the order (0 means equal).
int dom_strcaseorder(const dom_String* a, const dom_String* b);
int dom_strcasecmp(const dom_String* a, const dom_String* b);
int dom_strcasecmpC(const dom_String* s, const char* c);
int dom_strcaseeqC(const dom_String* s, const char* c);
