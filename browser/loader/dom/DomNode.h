// The document tree's shared ground: DOM text in its three shapes, the node record every kind shares, the
// per-kind method tables every node operation goes through, the growable arrays and text buffers, and
// the exception word.
//
// Text is UTF-16 (one unit a character) and always carries its length. A string field of a node points
// to a reference-counted record and is never none: a field without text points to dom_emptyStr.
//
// Ownership: a node a document's factory makes starts on that document's orphan list; inserting it
// under a parent (or attaching an attribute) takes it off, removing puts it back. Destroying a node is
// its finalize slot, then dom_free. Destroying a document destroys its tree and then every orphan, so
// each node is freed exactly once.
#pragma once

#include <cstddef>
#include <cstdint>

// DOM exception codes (W3C DOM Level 2 Core numbers); 0 success, -1 failure or out of memory.
enum dom_ExceptionCode : int {
  DOM_FAILURE = -1,
  DOM_SUCCESS = 0,
  DOM_INDEX_SIZE_ERR = 1,
  DOM_HIERARCHY_REQUEST_ERR = 3,
  DOM_WRONG_DOCUMENT_ERR = 4,
  DOM_NO_MODIFICATION_ALLOWED_ERR = 7,
  DOM_NOT_FOUND_ERR = 8,
  DOM_NOT_SUPPORTED_ERR = 9,
  DOM_INUSE_ATTRIBUTE_ERR = 10,
  DOM_NAMESPACE_ERR = 14,
};

// Node type numbers.
enum dom_NodeType : uint8_t {
  DOM_ELEMENT_NODE = 1,
  DOM_ATTRIBUTE_NODE = 2,
  DOM_TEXT_NODE = 3,
  DOM_CDATA_SECTION_NODE = 4,
  DOM_ENTITY_REFERENCE_NODE = 5,
  DOM_ENTITY_NODE = 6,
  DOM_PROCESSING_INSTRUCTION_NODE = 7,
  DOM_COMMENT_NODE = 8,
  DOM_DOCUMENT_NODE = 9,
  DOM_DOCUMENT_TYPE_NODE = 10,
  DOM_DOCUMENT_FRAGMENT_NODE = 11,
  DOM_NOTATION_NODE = 12,
};

constexpr uint8_t DOM_FLAG_READONLY = 1;

// The exception word: every interface operation sets it before it returns. One word per thread, so a
// caller on one task never reads the answer of another task's call.
extern thread_local int dom_exception;

// The value the programming interface takes and gives. Getters hand out strings that point into the
// node's own storage; conversions hand out strings the caller frees with dom_freeString.
struct dom_String {
  uint32_t size;
  uint32_t length;
  uint16_t* data;
};

// Text as it travels inside the tree, passed by value.
struct dom_StrView {
  uint32_t length;
  const uint16_t* data;
};

// A shared string record; the units follow the record in the same block.
struct dom_StrRec {
  uint32_t refs;
  dom_StrView view;
};

// The shared record of every field without text: refs 1, never freed.
extern dom_StrRec dom_emptyStr;

constexpr int DOM_STATIC_NAME_COUNT = 114;
// The constant names the tree builder, layout and script compare tag and attribute names against.
extern const dom_String (&dom_StaticNames)[DOM_STATIC_NAME_COUNT];

// Blocks of the DOM: the default pool; when it is exhausted the oldest inactive cached document is
// destroyed and the allocation tried again.
void* dom_alloc(size_t size);
void dom_free(void* p);
// Destroys the least recently used inactive cached document; 1 when one was destroyed, else 0.
int dom_releaseMemory();

// While a batch lives on a thread (the outermost one counts), dom_free gathers the blocks it is given
// and hands them back to the pool many at a time under one hold of the pool's lock; the batch's end
// hands back the rest. A tree's destruction frees thousands of small blocks.
struct dom_FreeBatch {
  static constexpr int kBlocks = 64;
  dom_FreeBatch();
  ~dom_FreeBatch();
  dom_FreeBatch(const dom_FreeBatch&) = delete;
  dom_FreeBatch& operator=(const dom_FreeBatch&) = delete;
  dom_FreeBatch* outer;  // the batch this one sits in, which gathers in its place
  int count;
  void* blocks[kBlocks];
};

dom_StrView dom_strView(const dom_String* s);
// A new record holding the view's units replaces the field's record. 0 when out of memory (the field
// is left as it was), else 1.
int dom_strNew(dom_StrRec** field, dom_StrView view);
// The field shares the source field's record (dom_emptyStr for none).
void dom_strAssign(dom_StrRec** field, dom_StrRec* const* source);
// Drops the field's record and points the field at dom_emptyStr.
void dom_strRelease(dom_StrRec** field);
// 1 when the record is to be freed (its count is then 0); else counts it down and answers 0.
int dom_strDrop(dom_StrRec* rec);

// Unit comparisons: -1, 0 or 1; the shorter of two equal heads is the smaller.
int dom_ucsCompare(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength);
int dom_ucsCaseCompare(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength);
uint16_t dom_ucsToUpper(uint16_t unit);
uint16_t dom_ucsToLower(uint16_t unit);

// A growable array of pointers; it never shrinks except when cleared.
struct dom_PtrArray {
  uint32_t grow;
  uint32_t capacity;
  uint32_t count;
  void** items;
};

void dom_ptrArrayInit(dom_PtrArray* a, uint32_t grow);
// Inserts at the position (clamped to count). 0 when out of memory (the array is unchanged), else 1.
int dom_ptrArrayInsert(dom_PtrArray* a, uint32_t position, void* item);
void dom_ptrArrayRemove(dom_PtrArray* a, uint32_t position);
void* dom_ptrArrayGet(const dom_PtrArray* a, uint32_t position);
void dom_ptrArraySet(dom_PtrArray* a, uint32_t position, void* item);
void dom_ptrArrayClear(dom_PtrArray* a);

// Character data of text, CDATA section and comment nodes.
struct dom_TextBuf {
  uint32_t grow;
  uint32_t capacity;
  uint32_t length;
  uint16_t* data;
};

void dom_textBufInit(dom_TextBuf* b, uint32_t grow);
// Re-allocates to exactly n units (keeping the head that fits). 0 when out of memory, nothing changed.
int dom_textBufResize(dom_TextBuf* b, uint32_t n);
int dom_textBufReserve(dom_TextBuf* b, uint32_t n);
// Inserts at the position (clamped to length). 0 when out of memory, nothing changed.
int dom_textBufInsert(dom_TextBuf* b, uint32_t position, dom_StrView text);
// Removes up to count units at the position (both clamped).
void dom_textBufRemove(dom_TextBuf* b, uint32_t position, uint32_t count);
void dom_textBufFree(dom_TextBuf* b);

// A link of a circular singly linked list; a list head that points to itself is empty.
struct dom_Link {
  dom_Link* next;
};

struct dom_Node;
struct dom_NodeList;
struct dom_NamedNodeMap;
struct dom_Implementation;

// A kind's method table. A status is 0 success, -1 failure, else an exception code.
struct dom_NodeOps {
  void (*finalize)(dom_Node* node);
  void (*subtreeChanged)(dom_Node* node);
  void (*setParent)(dom_Node* node, dom_Node* parent);
  void (*setPreviousSibling)(dom_Node* node, dom_Node* sibling);
  void (*setNextSibling)(dom_Node* node, dom_Node* sibling);
  void (*setFlags)(dom_Node* node, uint8_t bits);
  void (*releaseCaches)(dom_Node* node);
  int (*getNodeValue)(dom_Node* node, dom_StrView* out);
  int (*setNodeValue)(dom_Node* node, dom_StrView value);
  dom_Node* (*parentNode)(dom_Node* node);
  dom_NodeList* (*childNodes)(dom_Node* node);
  dom_Node* (*firstChild)(dom_Node* node);
  dom_Node* (*lastChild)(dom_Node* node);
  dom_Node* (*previousSibling)(dom_Node* node);
  dom_Node* (*nextSibling)(dom_Node* node);
  dom_NamedNodeMap* (*attributes)(dom_Node* node);
  int (*insertBefore)(dom_Node* node, dom_Node* newChild, dom_Node* refChild, dom_Node** out);
  int (*removeChild)(dom_Node* node, dom_Node* oldChild, dom_Node** out);
  int (*hasChildNodes)(dom_Node* node);
  int (*cloneNode)(dom_Node* node, int deep, dom_Node** out);
  int (*isSupported)(dom_Node* node, dom_StrView feature, dom_StrView version);
  dom_StrView (*namespaceURI)(dom_Node* node);
  dom_StrView (*prefix)(dom_Node* node);
  int (*setPrefix)(dom_Node* node, dom_StrView prefix);
  dom_StrView (*localName)(dom_Node* node);
  int (*hasAttributes)(dom_Node* node);
};

// The document's table adds its factories and look-ups.
struct dom_DocumentOps : dom_NodeOps {
  dom_Node* (*doctype)(dom_Node* doc);
  int (*createElement)(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
  int (*createDocumentFragment)(dom_Node* doc, dom_Node** out);
  int (*createTextNode)(dom_Node* doc, dom_StrView data, dom_Node** out);
  int (*createComment)(dom_Node* doc, dom_StrView data, dom_Node** out);
  int (*createCDATASection)(dom_Node* doc, dom_StrView data, dom_Node** out);
  int (*createProcessingInstruction)(dom_Node* doc, dom_StrRec* const* target, dom_StrRec* const* data, dom_Node** out);
  int (*createAttribute)(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
  int (*createEntityReference)(dom_Node* doc, dom_StrRec* const* name, dom_Node** out);
  dom_NodeList* (*getElementsByTagName)(dom_Node* doc, dom_StrView name);
  int (*importNode)(dom_Node* doc, dom_Node* node, int deep, dom_Node** out);
  int (*createElementNS)(dom_Node* doc, dom_Node** out);
  int (*createAttributeNS)(dom_Node* doc, dom_Node** out);
  dom_NodeList* (*getElementsByTagNameNS)(dom_Node* doc);
  dom_Node* (*getElementById)(dom_Node* doc);
};

// The element's table adds its attribute store.
struct dom_ElementOps : dom_NodeOps {
  int (*findAttribute)(dom_Node* element, dom_StrView name, dom_Node** out);
  int (*defaultAttribute)(dom_Node* element, dom_StrView name, dom_StrView* out);
  int (*putAttribute)(dom_Node* element, dom_Node* attr, dom_Node** replaced);
  int (*takeAttribute)(dom_Node* element, dom_StrView name, dom_Node** out);
  dom_NodeList* (*getElementsByTagName)(dom_Node* element, dom_StrView name);
};

// The head every kind begins with.
struct dom_Node {
  const dom_NodeOps* ops;
  uint8_t flags;
  uint8_t nodeType;
  dom_Link docLink;  // next is none while the node is not on its document's orphan list
  dom_Node* ownerDocument;
  dom_StrRec* name;
  void* layoutBox;
  uint32_t sessionID;
  void* scriptObject;
};

// Text, CDATA section, comment and processing instruction.
struct dom_Leaf : dom_Node {
  dom_Node* parent;
  dom_Node* previousSibling;
  dom_Node* nextSibling;
};

// Document, fragment, element, entity reference, entity and attribute.
struct dom_Container : dom_Node {
  dom_Node* firstChild;
  dom_Node* lastChild;
  dom_Link nodeLists;  // the lists made for this node
};

// Element and entity reference.
struct dom_ChildContainer : dom_Container {
  dom_Node* parent;
  dom_Node* previousSibling;
  dom_Node* nextSibling;
};

struct dom_CharData : dom_Leaf {
  dom_TextBuf data;
};

struct dom_PI : dom_Leaf {
  dom_StrRec* data;
};

struct dom_MapOps;

// The attribute map of an element.
struct dom_NamedNodeMap {
  const dom_MapOps* ops;
  dom_Node* owner;  // the element that embeds the map
  uint32_t flags;   // bit 0 read-only
};

// The map's method table. A status is 0 success, -1 failure, else an exception code.
struct dom_MapOps {
  int (*getNamedItem)(dom_NamedNodeMap* map, dom_StrView name, dom_Node** out);
  int (*setNamedItem)(dom_NamedNodeMap* map, dom_Node* attr, dom_Node** replaced);
  int (*removeNamedItem)(dom_NamedNodeMap* map, dom_StrView name, dom_Node** out);
  dom_Node* (*item)(dom_NamedNodeMap* map, uint32_t index);
  uint32_t (*length)(dom_NamedNodeMap* map);
  int (*getNamedItemNS)(dom_NamedNodeMap* map, dom_Node** out);
  int (*setNamedItemNS)(dom_NamedNodeMap* map, dom_Node** out);
  int (*removeNamedItemNS)(dom_NamedNodeMap* map, dom_Node** out);
};

// A live list of nodes below its root, computed on demand and cached on the root. The matcher fills
// the items from scratch and answers 1, or 0 when it ran out of memory.
struct dom_NodeList {
  dom_Link link;     // next list of the root's nodeLists; first, so a link is its list
  dom_StrRec* name;  // the tag asked for; dom_emptyStr for a child list
  dom_Node* root;
  int (*matcher)(dom_NodeList* list);
  dom_PtrArray items;  // grow step 4
  uint8_t complete;
};

// The list of no nodes: complete, no root, no matcher. It never changes.
extern dom_NodeList dom_emptyNodeList;

// The implementation object's method table.
struct dom_ImplOps {
  void (*finalize)(dom_Implementation* impl);
  int (*hasFeature)(dom_Implementation* impl, dom_StrView feature, dom_StrView version);
  int (*createDocumentType)(dom_Implementation* impl, dom_StrView name, dom_StrView publicId, dom_StrView systemId,
                            dom_Node** out);
  int (*createDocument)(dom_Implementation* impl, dom_StrView namespaceURI, dom_StrView qualifiedName,
                        dom_Node* doctype, dom_Node** out);
};

struct dom_Implementation {
  const dom_ImplOps* ops;
  dom_Link documents;  // threaded through the documents' docLink; nothing puts one there
};

struct dom_Element : dom_ChildContainer {
  dom_PtrArray attributes;  // ascending name order
  dom_NamedNodeMap attributeMap;
};

struct dom_EntityRef : dom_ChildContainer {};

constexpr int DOM_DOC_NAME_SLOTS = 32;

struct dom_Document : dom_Container {
  dom_Implementation* implementation;
  dom_Node* documentElement;
  uint32_t listsInUse;
  dom_Link orphans;  // threaded through the nodes' docLink
  // Recent element names, by a hash of their units (dom_emptyStr when a slot is empty): the
  // document's new elements of these names share one record each, so a page of a thousand cells makes
  // one "TD" record, not a thousand.
  dom_StrRec* names[DOM_DOC_NAME_SLOTS];
};

struct dom_Fragment : dom_Container {};

struct dom_Attr : dom_Container {
  dom_Node* ownerElement;
  dom_StrRec* value;
  uint8_t specified;
};

struct dom_Entity : dom_Container {
  void* unused;
  dom_StrRec* publicId;
  dom_StrRec* systemId;
  dom_StrRec* notationName;
};

struct dom_Notation : dom_Node {
  void* unused;
  dom_StrRec* publicId;
  dom_StrRec* systemId;
};

// Node set-up on a record from dom_alloc; none of these allocates. A none name field means dom_emptyStr.
void dom_initNode(dom_Node* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType, dom_Node* ownerDocument,
                  dom_StrRec* const* name);
void dom_initLeaf(dom_Leaf* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType, dom_Node* ownerDocument,
                  dom_StrRec* const* name);
void dom_initContainer(dom_Container* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType,
                       dom_Node* ownerDocument, dom_StrRec* const* name);
void dom_initChildContainer(dom_ChildContainer* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType,
                            dom_Node* ownerDocument, dom_StrRec* const* name);

// Head accessors.
int dom_getNodeType(const dom_Node* node);
dom_Node* dom_getOwnerDocument(const dom_Node* node);
void dom_setLayoutBox(dom_Node* node, void* box);
void* dom_getLayoutBox(const dom_Node* node);
void dom_setDocSessionID(dom_Node* doc, uint32_t id);
uint32_t dom_getDocSessionID(const dom_Node* doc);
void dom_setScriptObject(dom_Node* node, void* object);
void* dom_getScriptObject(const dom_Node* node);
