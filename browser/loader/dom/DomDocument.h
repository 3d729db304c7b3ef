// Documents and their lifetimes: the implementation object that makes documents, the HTML skeleton
// every page starts from, and the document cache, the one owner of built documents.
//
// The cache keeps one current document (its node lists and orphans live) and the others inactive (their
// lists and orphans released, their trees kept), most recently deactivated first. An allocation that
// fails destroys the inactive document deactivated longest ago and tries again. Documents are counted:
// whoever keeps a pointer to a cached document holds it with dom_cacheRetain and lets go with
// dom_cacheDrop (the page loader holds each document it builds for as long as history nodes and layout
// boxes may point at it). Memory pressure never destroys a held document, and a held document that
// leaves the cache lives on until its last holder lets go.
#pragma once

#include "browser/loader/dom/DomNode.h"

void dom_initImplementation(dom_Implementation* impl);
// None when out of memory.
dom_Implementation* dom_newImplementation();
// Takes the implementation's documents out of the cache (destroying the unheld ones), then frees it.
void dom_freeImplementation(dom_Implementation* impl);

// A new document of the implementation holding HTML with HEAD (holding TITLE) and BODY; none when out of
// memory (nothing is left behind then).
dom_Node* dom_createHTMLDocument(dom_Implementation* impl);

struct dom_DocCacheEntry {
  dom_Link link;  // first, so a link is its entry; none while current
  dom_Node* document;
  dom_StrRec* name;
  uint32_t refs;  // holders besides the cache
};

struct dom_DocCache {
  dom_DocCacheEntry* current;
  dom_Link inactive;  // most recently deactivated first
  dom_Link held;      // out of the cache, waiting for their last holder
};

// The number of DOM users; the cache exists while it is above 0.
extern uint32_t dom_initCount;

// One more user, one fewer; the last dom_term destroys every cached document. Both clear dom_exception.
void dom_init();
void dom_term();

// Makes the document current under the name; the previous current one becomes inactive. 1 when it is
// cached; 0 when out of memory, and the document then stays with the caller. A document already in the
// cache (or held after leaving it) keeps its entry and name and becomes current.
int dom_cacheAdd(const dom_String* name, dom_Node* document);
// The document of that name, made current; none when there is none.
dom_Node* dom_cacheGet(const dom_String* name);
// The current document, when it has the name, becomes inactive.
void dom_cacheRelease(const dom_String* name);
// Takes the first inactive document of the name out of the cache; the current one is never taken.
void dom_cacheRemove(const dom_String* name);
// Takes every inactive document out of the cache.
void dom_cacheClear();
// Takes the documents of the implementation out of the cache (used when the implementation is freed).
void dom_cacheRemoveImplementation(dom_Implementation* impl);
dom_DocCache* dom_getDocCache();

// Holding a cached document: 1 when it is in the cache (or held) and is now held once more, else 0.
int dom_cacheRetain(dom_Node* document);
// Lets go of a hold; a document out of the cache whose last holder lets go is destroyed.
void dom_cacheDrop(dom_Node* document);
