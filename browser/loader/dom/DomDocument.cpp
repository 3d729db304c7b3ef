// Documents: the factories, the implementation object, the HTML skeleton, and the document cache that
// owns built documents and gives the memory of unused ones back when an allocation fails.
#include "browser/loader/dom/DomDocument.h"

#include <initializer_list>

#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomTree.h"

namespace {

// Makes DOM nodes and documents and keeps finished documents in one global cache. A factory that
// supports its request allocates a node, initializes it and puts it on the document's orphan list,
// so the node has an owner before it has a parent. The HTML skeleton is built through the
// document's own operations, and the document can then be given to the cache. There its entry sits
// in one place at a time: current, on the inactive list or on the held list. dom_init and dom_term
// count the users, and the last dom_term destroys whatever the cache still has.
dom_Element* NewElement(dom_Node* doc, dom_StrRec* const* name) {
  auto* e = static_cast<dom_Element*>(dom_alloc(sizeof(dom_Element)));
  if (!e) return nullptr;
  dom_initElement(e, nullptr, doc, name);
  return e;
}

// The shared last step of the factories. A failed allocation may be passed straight in: null
// becomes DOM_FAILURE with a null result. A real node goes on the orphan list, which keeps it
// until it is placed somewhere.
int Made(dom_Node* node, dom_Node** out) {
  *out = node;
  if (!node) return DOM_FAILURE;
  dom_orphanPush(node);
  return 0;
}

// A character-data node not yet among the document's orphans: finalized and freed when its making
// stops half way, also when the thread unwinds from inside the allocation of its text.
void DropCharData(dom_CharData* t) {
  t->ops->finalize(t);
  dom_free(t);
}

int MakeCharData(dom_Node* doc, uint8_t type, dom_StrView data, dom_Node** out) {
  *out = nullptr;
  auto* made = static_cast<dom_CharData*>(dom_alloc(sizeof(dom_CharData)));
  if (!made) return DOM_FAILURE;
  dom_initCharData(made, nullptr, type, doc, nullptr);
  // The guard comes after dom_initCharData because DropCharData calls finalize through the node's
  // ops, which must be set by then. From here an early exit frees the node, until release() passes
  // it to Made.
  E_HeldBy<dom_CharData, DropCharData> t(made);
  if (!dom_textBufInsert(&t->data, 0, data)) return DOM_FAILURE;
  return Made(t.release(), out);
}

}  // namespace

dom_Node* dom_docDoctype(dom_Node*) { return nullptr; }

int dom_docCreateElement(dom_Node* doc, dom_StrRec* const* name, dom_Node** out) {
  return Made(NewElement(doc, name), out);
}

int dom_docCreateDocumentFragment(dom_Node* doc, dom_Node** out) {
  auto* f = static_cast<dom_Fragment*>(dom_alloc(sizeof(dom_Fragment)));
  if (f) dom_initFragment(f, doc);
  return Made(f, out);
}

int dom_docCreateTextNode(dom_Node* doc, dom_StrView data, dom_Node** out) {
  return MakeCharData(doc, DOM_TEXT_NODE, data, out);
}

int dom_docCreateComment(dom_Node* doc, dom_StrView data, dom_Node** out) {
  return MakeCharData(doc, DOM_COMMENT_NODE, data, out);
}

int dom_docCreateCDATASection(dom_Node* doc, dom_StrView data, dom_Node** out) {
  return MakeCharData(doc, DOM_CDATA_SECTION_NODE, data, out);
}

int dom_docCreateProcessingInstruction(dom_Node* doc, dom_StrRec* const* target, dom_StrRec* const* data,
                                       dom_Node** out) {
  auto* p = static_cast<dom_PI*>(dom_alloc(sizeof(dom_PI)));
  if (p) {
    dom_initPI(p, doc, target);
    dom_strAssign(&p->data, data);
  }
  return Made(p, out);
}

int dom_docCreateAttribute(dom_Node* doc, dom_StrRec* const* name, dom_Node** out) {
  auto* a = static_cast<dom_Attr*>(dom_alloc(sizeof(dom_Attr)));
  if (a) dom_initAttr(a, doc, name);
  return Made(a, out);
}

int dom_docCreateEntityReference(dom_Node* doc, dom_StrRec* const* name, dom_Node** out) {
  auto* r = static_cast<dom_EntityRef*>(dom_alloc(sizeof(dom_EntityRef)));
  if (r) dom_initEntityRef(r, doc, name);
  return Made(r, out);
}

dom_NodeList* dom_docGetElementsByTagNameSlot(dom_Node* doc, dom_StrView name) { return dom_tagList(doc, name); }

int dom_docCreateElementNS(dom_Node*, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_SUPPORTED_ERR;
}

int dom_docCreateAttributeNS(dom_Node*, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_SUPPORTED_ERR;
}

// The shared empty list rather than a null pointer, so a caller can use the result without a
// check.
dom_NodeList* dom_docGetElementsByTagNameNS(dom_Node*) { return &dom_emptyNodeList; }

dom_Node* dom_docGetElementById(dom_Node*) { return nullptr; }

// The implementation object.

namespace {

dom_Node* NodeOfLink(dom_Link* link) {
  return reinterpret_cast<dom_Node*>(reinterpret_cast<char*>(link) - offsetof(dom_Node, docLink));
}

// Pops documents until the list head points at itself again. Each one is unlinked before it is
// destroyed, so the head is not left pointing at freed memory.
void ImplFinalize(dom_Implementation* impl) {
  while (impl->documents.next != &impl->documents) {
    dom_Node* doc = NodeOfLink(impl->documents.next);
    impl->documents.next = doc->docLink.next;
    doc->docLink.next = nullptr;
    dom_destroyNode(doc);
  }
}

// Widens the ASCII text to 16-bit units for the case-insensitive compare. The buffer holds eight
// units, so ascii may have at most eight characters; of a longer one only the first eight would be
// compared.
bool FoldedEquals(dom_StrView v, const char* ascii) {
  uint16_t units[8];
  uint32_t n = 0;
  while (ascii[n] && n < 8) {
    units[n] = static_cast<uint8_t>(ascii[n]);
    ++n;
  }
  return dom_ucsCaseCompare(v.data, v.length, units, n) == 0;
}

int ImplHasFeature(dom_Implementation*, dom_StrView feature, dom_StrView version) {
  if (!FoldedEquals(feature, "Core")) return 0;
  return version.length && (FoldedEquals(version, "1.0") || FoldedEquals(version, "2.0")) ? 1 : 0;
}

int ImplCreateDocumentType(dom_Implementation*, dom_StrView, dom_StrView, dom_StrView, dom_Node** out) {
  *out = nullptr;
  return DOM_NOT_SUPPORTED_ERR;
}

int ImplCreateDocument(dom_Implementation* impl, dom_StrView, dom_StrView, dom_Node*, dom_Node** out) {
  auto* d = static_cast<dom_Document*>(dom_alloc(sizeof(dom_Document)));
  *out = d;
  if (!d) return DOM_FAILURE;
  dom_initDocument(d, nullptr, impl, nullptr);
  return 0;
}

constinit const dom_ImplOps kImplOps = {ImplFinalize, ImplHasFeature, ImplCreateDocumentType, ImplCreateDocument};

}  // namespace

void dom_initImplementation(dom_Implementation* impl) {
  impl->ops = &kImplOps;
  impl->documents.next = &impl->documents;
}

dom_Implementation* dom_newImplementation() {
  auto* impl = static_cast<dom_Implementation*>(dom_alloc(sizeof(dom_Implementation)));
  if (impl) dom_initImplementation(impl);
  return impl;
}

void dom_freeImplementation(dom_Implementation* impl) {
  if (!impl) return;
  // The cache is cleared first, while the implementation still exists, because its documents are
  // recognized by their implementation pointer. finalize then destroys the documents on the
  // implementation's own list but does not free the implementation, so that comes last.
  dom_cacheRemoveImplementation(impl);
  impl->ops->finalize(impl);
  dom_free(impl);
}

namespace {

// A new element named by one of the constant names, appended under parent; none when out of memory.
dom_Node* AppendNamed(dom_Node* doc, dom_Node* parent, int nameIndex) {
  dom_StrRec* field = &dom_emptyStr;
  if (!dom_strNew(&field, dom_strView(&dom_StaticNames[nameIndex]))) return nullptr;
  dom_Node* e = nullptr;
  int status = dom_docOps(doc)->createElement(doc, &field, &e);
  // The local name reference is needed only for the call, so it is released before the status is
  // looked at, on success and failure alike.
  dom_strRelease(&field);
  if (status) return nullptr;
  dom_Node* out;
  // Without a parent the element simply stays an orphan. Nothing is freed when the append fails,
  // because dom_createHTMLDocument answers a null result by destroying the whole document.
  if (parent && dom_treeAppend(parent, e, &out)) return nullptr;
  return e;
}

// Both strings must end together: "HEAD" against a table name "HEADER" stops at n = 4, which is
// not that name's length, so the search goes on. The result is -1 when the table lacks the name,
// and AppendNamed uses the index unchecked, so only names in the table may be asked for.
int NameIndex(const char* ascii) {
  for (int i = 0; i < DOM_STATIC_NAME_COUNT; ++i) {
    const dom_String& s = dom_StaticNames[i];
    uint32_t n = 0;
    while (ascii[n] && n < s.length && s.data[n] == static_cast<uint8_t>(ascii[n])) ++n;
    if (!ascii[n] && n == s.length) return i;
  }
  return -1;
}

}  // namespace

dom_Node* dom_createHTMLDocument(dom_Implementation* impl) {
  if (!impl) return nullptr;
  static const int kHtml = NameIndex("HTML");
  static const int kHead = NameIndex("HEAD");
  static const int kTitle = NameIndex("TITLE");
  static const int kBody = NameIndex("BODY");
  dom_Node* doc = nullptr;
  if (impl->ops->createDocument(impl, {0, nullptr}, {0, nullptr}, nullptr, &doc)) return nullptr;
  // HTML is made without a parent and joins the document last, when HEAD, TITLE and BODY are
  // already in place. HEAD is appended before BODY because appending decides the sibling order.
  dom_Node* html = AppendNamed(doc, nullptr, kHtml);
  dom_Node* head = html ? AppendNamed(doc, html, kHead) : nullptr;
  bool made = head && AppendNamed(doc, head, kTitle) && AppendNamed(doc, html, kBody);
  dom_Node* out;
  if (!made || dom_treeAppend(doc, html, &out)) {
    // A skeleton that could not be finished is no use to anyone: its nodes go with the document.
    dom_destroyNode(doc);
    return nullptr;
  }
  return doc;
}

// The document cache.

namespace {

// Both lists are circular and singly linked, with the head as sentinel: a head that points at
// itself is an empty list, so adding and removing need no null checks.
dom_DocCache gCache = {nullptr, {&gCache.inactive}, {&gCache.held}};

dom_DocCacheEntry* EntryOfLink(dom_Link* link) { return reinterpret_cast<dom_DocCacheEntry*>(link); }

bool SameName(const dom_DocCacheEntry* e, dom_StrView name) {
  const dom_StrView& v = e->name->view;
  return dom_ucsCompare(v.data, v.length, name.data, name.length) == 0;
}

// Adding at the front is what keeps the inactive list ordered from newest to oldest deactivation,
// and dom_releaseMemory relies on that order.
void Push(dom_Link* head, dom_DocCacheEntry* e) {
  e->link.next = head->next;
  head->next = &e->link;
}

// Unlinks the entry after the link.
dom_DocCacheEntry* TakeAfter(dom_Link* before) {
  dom_DocCacheEntry* e = EntryOfLink(before->next);
  before->next = e->link.next;
  e->link.next = nullptr;
  return e;
}

void DestroyEntry(dom_DocCacheEntry* e) {
  dom_destroyNode(e->document);
  dom_strRelease(&e->name);
  dom_free(e);
}

// An entry leaving the cache: destroyed, or kept aside while someone still holds its document.
void Retire(dom_DocCacheEntry* e) {
  if (e->refs) {
    Push(&gCache.held, e);
    return;
  }
  DestroyEntry(e);
}

// Leaves no current document. The push changes what follows the inactive head, so a caller that
// also wants an entry from that list must take it off first.
void Deactivate() {
  dom_DocCacheEntry* e = gCache.current;
  if (!e) return;
  gCache.current = nullptr;
  e->document->ops->releaseCaches(e->document);
  Push(&gCache.inactive, e);
}

// The link before the entry of the document on the list, or none.
dom_Link* FindBefore(dom_Link* head, const dom_Node* doc) {
  // Yields the predecessor, not the entry itself, because TakeAfter needs it to unlink from a
  // singly linked list.
  for (dom_Link* before = head; before->next != head; before = before->next)
    if (EntryOfLink(before->next)->document == doc) return before;
  return nullptr;
}

// Also searches the held list, so a document that has left the cache can still be retained and
// dropped.
dom_DocCacheEntry* EntryOf(const dom_Node* doc) {
  if (!doc) return nullptr;
  if (gCache.current && gCache.current->document == doc) return gCache.current;
  if (dom_Link* before = FindBefore(&gCache.inactive, doc)) return EntryOfLink(before->next);
  if (dom_Link* before = FindBefore(&gCache.held, doc)) return EntryOfLink(before->next);
  return nullptr;
}

void DestroyList(dom_Link* head) {
  while (head->next != head) DestroyEntry(TakeAfter(head));
}

}  // namespace

uint32_t dom_initCount = 0;

void dom_init() {
  dom_exception = 0;
  // Only the step from 0 to 1 resets the lists; a later user joins the cache as it is and its
  // documents survive.
  if (dom_initCount++ == 0) {
    gCache.current = nullptr;
    gCache.inactive.next = &gCache.inactive;
    gCache.held.next = &gCache.held;
  }
}

void dom_term() {
  dom_exception = 0;
  // A call without a matching dom_init stops here, which keeps the unsigned count from wrapping
  // below 0.
  if (!dom_initCount) return;
  if (--dom_initCount) return;
  // The last user is gone: every document goes, held ones too, since nothing may use the DOM now.
  Deactivate();
  DestroyList(&gCache.inactive);
  DestroyList(&gCache.held);
}

dom_DocCache* dom_getDocCache() { return &gCache; }

int dom_cacheAdd(const dom_String* name, dom_Node* document) {
  if (!document) return 0;
  // A document already there keeps its one entry (two would free it twice); it becomes current.
  if (gCache.current && gCache.current->document == document) return 1;
  for (dom_Link* head : {&gCache.inactive, &gCache.held}) {
    if (dom_Link* before = FindBefore(head, document)) {
      // Taken off before Deactivate, which pushes the old current entry right behind the inactive
      // head; if before is that head, before->next would then be the wrong entry. The count of
      // holders carries over.
      dom_DocCacheEntry* e = TakeAfter(before);
      Deactivate();
      gCache.current = e;
      return 1;
    }
  }
  // Both allocations come before Deactivate, so a failure leaves the current document current, and
  // an allocation that destroys inactive documents to get memory cannot pick it.
  auto* e = static_cast<dom_DocCacheEntry*>(dom_alloc(sizeof(dom_DocCacheEntry)));
  if (!e) return 0;
  e->name = &dom_emptyStr;
  dom_StrView v = dom_strView(name);
  if (v.length && !dom_strNew(&e->name, v)) {
    dom_free(e);
    return 0;
  }
  e->link.next = nullptr;
  e->document = document;
  e->refs = 0;
  Deactivate();
  gCache.current = e;
  return 1;
}

// Names need not be unique: the current document wins, then the most recently deactivated one.
// With A current and B, C inactive, asking for C makes C current and leaves A, B inactive.
// Documents on the held list are not found by name.
dom_Node* dom_cacheGet(const dom_String* name) {
  dom_StrView v = dom_strView(name);
  if (gCache.current && SameName(gCache.current, v)) return gCache.current->document;
  for (dom_Link* before = &gCache.inactive; before->next != &gCache.inactive; before = before->next) {
    if (!SameName(EntryOfLink(before->next), v)) continue;
    dom_DocCacheEntry* e = TakeAfter(before);
    Deactivate();
    gCache.current = e;
    return e->document;
  }
  return nullptr;
}

void dom_cacheRelease(const dom_String* name) {
  if (gCache.current && SameName(gCache.current, dom_strView(name))) Deactivate();
}

void dom_cacheRemove(const dom_String* name) {
  dom_StrView v = dom_strView(name);
  for (dom_Link* before = &gCache.inactive; before->next != &gCache.inactive; before = before->next) {
    if (SameName(EntryOfLink(before->next), v)) {
      Retire(TakeAfter(before));
      return;
    }
  }
}

void dom_cacheClear() {
  while (gCache.inactive.next != &gCache.inactive) Retire(TakeAfter(&gCache.inactive));
}

int dom_releaseMemory() {
  // The entry deactivated longest ago that nobody holds.
  dom_Link* last = nullptr;
  // The walk runs from newest to oldest and keeps the last match: with holder counts 0, 0, 1 the
  // second entry is destroyed. The current document is not on this list. A result of 0 means there
  // was nothing to give back.
  for (dom_Link* before = &gCache.inactive; before->next != &gCache.inactive; before = before->next)
    if (!EntryOfLink(before->next)->refs) last = before;
  if (!last) return 0;
  DestroyEntry(TakeAfter(last));
  return 1;
}

void dom_cacheRemoveImplementation(dom_Implementation* impl) {
  auto madeBy = [impl](const dom_DocCacheEntry* e) {
    return static_cast<dom_Document*>(e->document)->implementation == impl;
  };
  // Deactivated first so that the loop below meets it on the inactive list with the others.
  if (gCache.current && madeBy(gCache.current)) Deactivate();
  dom_Link* before = &gCache.inactive;
  while (before->next != &gCache.inactive) {
    dom_DocCacheEntry* e = EntryOfLink(before->next);
    if (!madeBy(e)) {
      // Advances only past an entry that stays; after a removal, before->next is already the next
      // candidate.
      before = before->next;
      continue;
    }
    TakeAfter(before);
    // A held document outlives its implementation; it must not point at the freed one.
    static_cast<dom_Document*>(e->document)->implementation = nullptr;
    Retire(e);
  }
}

int dom_cacheRetain(dom_Node* document) {
  dom_DocCacheEntry* e = EntryOf(document);
  if (!e) return 0;
  ++e->refs;
  return 1;
}

void dom_cacheDrop(dom_Node* document) {
  dom_DocCacheEntry* e = EntryOf(document);
  // A drop without a hold is ignored. Going from 2 to 1 changes only the count; going from 1 to 0
  // destroys the document only if it is on the held list, since one still in the cache stays
  // available.
  if (!e || !e->refs || --e->refs) return;
  if (dom_Link* before = FindBefore(&gCache.held, document)) DestroyEntry(TakeAfter(before));
}
