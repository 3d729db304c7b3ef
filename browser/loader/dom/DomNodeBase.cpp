// Node set-up and the accessors of the node head.
#include "browser/loader/dom/DomNode.h"

// Prepares the records that factories get from raw storage and gives access to the fields in the
// node head. Set-up runs from the common head outward: leaf and container set-up both begin with
// the head, and child container set-up adds empty parent and sibling links to a container. The
// accessors accept a null node, for which a getter answers 0 or null and a setter does nothing,
// and they set the exception word to success either way.
void dom_initNode(dom_Node* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType, dom_Node* ownerDocument,
                  dom_StrRec* const* name) {
  node->ops = ops;
  node->flags = flags;
  node->nodeType = nodeType;
  node->docLink.next = nullptr;
  node->ownerDocument = ownerDocument;
  // dom_strAssign releases whatever record the field holds, so the raw field must first point to
  // dom_emptyStr, or leftover bytes would be taken for a record and freed.
  node->name = &dom_emptyStr;
  dom_strAssign(&node->name, name);
  node->layoutBox = nullptr;
  // Only documents carry a session id; the word is cleared so no node holds a stale value.
  node->sessionID = 0;
  node->scriptObject = nullptr;
}

void dom_initLeaf(dom_Leaf* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType, dom_Node* ownerDocument,
                  dom_StrRec* const* name) {
  dom_initNode(node, ops, flags, nodeType, ownerDocument, name);
  node->parent = nullptr;
  node->previousSibling = nullptr;
  node->nextSibling = nullptr;
}

void dom_initContainer(dom_Container* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType,
                       dom_Node* ownerDocument, dom_StrRec* const* name) {
  dom_initNode(node, ops, flags, nodeType, ownerDocument, name);
  node->firstChild = nullptr;
  node->lastChild = nullptr;
  // An empty list head points to itself; walks over the lists stop on coming back to the head, not
  // on null.
  node->nodeLists.next = &node->nodeLists;
}

void dom_initChildContainer(dom_ChildContainer* node, const dom_NodeOps* ops, uint8_t flags, uint8_t nodeType,
                            dom_Node* ownerDocument, dom_StrRec* const* name) {
  dom_initContainer(node, ops, flags, nodeType, ownerDocument, name);
  node->parent = nullptr;
  node->previousSibling = nullptr;
  node->nextSibling = nullptr;
}

int dom_getNodeType(const dom_Node* node) {
  dom_exception = 0;
  // 0 is not the number of a node type, so it marks a null node unmistakably.
  return node ? node->nodeType : 0;
}

dom_Node* dom_getOwnerDocument(const dom_Node* node) {
  dom_exception = 0;
  return node ? node->ownerDocument : nullptr;
}

void dom_setLayoutBox(dom_Node* node, void* box) {
  dom_exception = 0;
  if (node) node->layoutBox = box;
}

void* dom_getLayoutBox(const dom_Node* node) {
  dom_exception = 0;
  return node ? node->layoutBox : nullptr;
}

void dom_setDocSessionID(dom_Node* doc, uint32_t id) {
  dom_exception = 0;
  if (doc) doc->sessionID = id;
}

uint32_t dom_getDocSessionID(const dom_Node* doc) {
  dom_exception = 0;
  return doc ? doc->sessionID : 0;
}

void dom_setScriptObject(dom_Node* node, void* object) {
  dom_exception = 0;
  if (node) node->scriptObject = object;
}

void* dom_getScriptObject(const dom_Node* node) {
  dom_exception = 0;
  return node ? node->scriptObject : nullptr;
}
