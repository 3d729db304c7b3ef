// The kinds' method tables, node set-up per kind, the orphan list, and the tree changes every container
// shares. Walks over a subtree (destroying, pushing flags down) are loops, never recursion, so a page
// nested however deep cannot exhaust the stack.
#pragma once

#include "browser/loader/dom/DomNode.h"

extern const dom_NodeOps dom_charDataOps;
extern const dom_NodeOps dom_piOps;
extern const dom_NodeOps dom_elementOps;
extern const dom_NodeOps dom_entityRefOps;
extern const dom_NodeOps dom_documentOps;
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

// Finalizes and frees the node with everything below it, without recursion.
void dom_destroyNode(dom_Node* node);

// The document of a node: its owner document, or itself when it is a document.
dom_Node* dom_documentOf(dom_Node* node);

// Container entries of the tables.
int dom_containerInsertBefore(dom_Node* node, dom_Node* newChild, dom_Node* refChild, dom_Node** out);
int dom_containerRemoveChild(dom_Node* node, dom_Node* oldChild, dom_Node** out);
// insertBefore with no reference child; insertBefore(newChild, oldChild) then removeChild(oldChild).
int dom_treeAppend(dom_Node* node, dom_Node* newChild, dom_Node** out);
int dom_treeReplace(dom_Node* node, dom_Node* newChild, dom_Node* oldChild, dom_Node** out);
