// The page history: list entries, node trees, resource lists, searches and in-page jumps.
#include "browser/host/base/HstHistory.h"

#include <atomic>
#include <cstring>

#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"

// Keeps the visited pages as a doubly linked list around a current entry, where each entry owns a
// tree of nodes with their texts, headers, post data, resource lists and in-page jumps. Moving
// back or forward only shifts the current pointer, while pushing a page cuts off the newer entries
// and trims the oldest. Freeing a tree appends the session ids of its nodes to a released list,
// which callers can read and then empty. The mutex lives in this record, so HST_create or HST_init
// has to run before the list can be used. Helpers ending in Locked, or told so by an argument,
// expect the caller to hold it.
HST_History* hst_history = nullptr;

namespace {

// Set by the layout task's start, read by whichever thread frees a node.
std::atomic<void (*)(void*)> gStyleSheetRelease{nullptr};

void release(void* p) {
  if (p) E_free(nullptr, p);
}

// An owned NUL-terminated copy of `length` bytes; NULL text gives NULL.
bool copyText(const char* text, int length, char** out) {
  *out = nullptr;
  if (!text) return true;
  // A negative length counts as zero, so a non-null text then gives an empty string and not a
  // null.
  if (length < 0) length = 0;
  char* copy = static_cast<char*>(E_malloc(nullptr, size_t(length) + 1));
  if (!copy) return false;
  memcpy(copy, text, size_t(length));
  copy[length] = 0;
  *out = copy;
  return true;
}

int setText(char** field, int* fieldLength, const char* text, int length) {
  char* copy;
  if (!copyText(text, length, &copy)) return HST_ERROR;
  // The old text goes only after the copy has succeeded. A failure thus leaves the field
  // unchanged, and text may even point into the old value.
  release(*field);
  *field = copy;
  *fieldLength = copy ? (length < 0 ? 0 : length) : 0;
  return 0;
}

void lock() {
  // Without a history there is no mutex, and the call does nothing; nodes can therefore be built
  // and freed before HST_create or after HST_term.
  if (hst_history) OS_mutex_lock(hst_history->mutex);
}
void unlock() {
  if (hst_history) OS_mutex_unlock(hst_history->mutex);
}

// Appends a released id; the caller holds the mutex (or there is no history).
void releaseLocked(int sessionID) {
  if (!hst_history || !hst_history->released) return;
  HST_Released* record = static_cast<HST_Released*>(E_calloc(nullptr, sizeof(HST_Released)));
  if (!record) return;
  record->sessionID = sessionID;
  // The list starts with a permanent head record, so a last record exists and the walk needs no
  // test for an empty list.
  HST_Released* last = hst_history->released;
  while (last->next) last = last->next;
  last->next = record;
}

void freeJumpChain(HST_Jump* entry) {
  while (entry) {
    HST_Jump* next = entry->next;
    release(entry->text);
    E_free(nullptr, entry);
    entry = next;
  }
}

// Everything a node owns besides its children.
void releaseFields(HST_Node* node) {
  release(node->uri);
  release(node->baseURI);
  release(node->referer);
  release(node->frameName);
  release(node->title);
  release(node->authUser);
  release(node->authPassword);
  release(node->baseTarget);
  hdr_free(node->header);
  HST_freePostData(node);
  // The first jump is embedded in the node, so only the chain behind it is freed as blocks; of
  // jump0 itself just the text is released.
  freeJumpChain(node->jump0.next);
  release(node->jump0.text);
  // The callback is loaded once, so the pointer tested is the pointer called even if another
  // thread stores a new one in between.
  if (auto* releaseSheets = gStyleSheetRelease.load(); node->styleSheets && releaseSheets)
    releaseSheets(node->styleSheets);
  node->styleSheets = nullptr;
  // Only owned fields are cleared. The tree links stay intact because freeTree still needs them to
  // go on from this node.
  node->uri = node->baseURI = node->referer = node->frameName = node->title = nullptr;
  node->authUser = node->authPassword = node->baseTarget = nullptr;
  node->header = nullptr;
  node->jump0.next = nullptr;
  node->jump0.text = nullptr;
}

void freeResourceList(HST_Node* first) {
  while (first) {
    // Resource nodes are chained through nextSibling. Their session ids are not added to the
    // released list, unlike those of tree nodes.
    HST_Node* next = first->nextSibling;
    releaseFields(first);
    E_free(nullptr, first);
    first = next;
  }
}

// Frees an unlinked subtree in pre-order (fields and the released id first, the node once its children
// are gone), without recursion. `locked`: the caller holds the history mutex.
void freeTree(HST_Node* root, bool locked) {
  // For a root R with children A and B: the fields of R are released, then A is handled and freed,
  // then B, and climbing from B frees R last. R has to stay allocated that long because the way
  // back leads through the parent pointer.
  HST_Node* cur = root;
  for (;;) {
    releaseFields(cur);
    freeResourceList(cur->jsList);
    freeResourceList(cur->cssList);
    cur->jsList = cur->cssList = nullptr;
    if (locked) {
      // The argument picks the variant that fits the caller: this one relies on the mutex already
      // being held, the other takes it for each id.
      releaseLocked(cur->sessionID);
    } else {
      HST_releaseSession(cur->sessionID);
    }
    if (cur->firstChild) {
      cur = cur->firstChild;
      continue;
    }
    for (;;) {
      const bool isRoot = cur == root;
      // The siblings of the root are not part of the subtree and are left alone.
      HST_Node* next = isRoot ? nullptr : cur->nextSibling;
      HST_Node* parent = cur->parent;
      E_free(nullptr, cur);
      if (isRoot) return;
      if (next) {
        cur = next;
        break;
      }
      cur = parent;
    }
  }
}

void freeEntry(HST_Entry* entry, bool locked) {
  // The entry is not unlinked here; callers detach it or read its neighbours first.
  if (entry->page) freeTree(entry->page, locked);
  E_free(nullptr, entry);
}

// The next node of a pre-order walk of the subtree of `root`.
HST_Node* preorderNext(HST_Node* node, const HST_Node* root) {
  if (node->firstChild) return node->firstChild;
  // Climbs until an ancestor has a next sibling. Stopping at root keeps the walk out of the
  // siblings of the subtree, and a root without children ends it at once.
  while (node && node != root) {
    if (node->nextSibling) return node->nextSibling;
    node = node->parent;
  }
  return nullptr;
}

bool prefixEquals(const char* field, int fieldLength, const char* text, int length) {
  // This is a prefix test: the key "top" matches a field "topmost". A length of 0 matches any
  // field that is not null.
  return field && text && length >= 0 && fieldLength >= length && memcmp(field, text, size_t(length)) == 0;
}

HST_Node*& listOf(HST_Node* node, const char* kind, int** count) {
  // Any kind other than "CSS", null included, selects the script list.
  if (kind && strcmp(kind, "CSS") == 0) {
    *count = &node->cssCount;
    return node->cssList;
  }
  *count = &node->jsCount;
  return node->jsList;
}

HST_Node* findInList(HST_Node* first, int sessionID) {
  for (; first; first = first->nextSibling) {
    if (first->sessionID == sessionID) return first;
  }
  return nullptr;
}

HST_Node* findByStateIn(HST_Node* tree, int state, bool css) {
  // Visits the tree in pre-order and looks through each node's whole resource list before moving
  // on, so the first match in document order wins.
  for (HST_Node* n = tree; n; n = preorderNext(n, tree)) {
    for (HST_Node* r = css ? n->cssList : n->jsList; r; r = r->nextSibling) {
      if (r->loadState == state) return r;
    }
  }
  return nullptr;
}

HST_Node* getExternal(HST_Node* first, int count, int i) {
  // With a count of 0 the list head is returned, which is null while count and list agree. A
  // negative count gives null.
  if (count <= 0) return count == 0 ? first : nullptr;
  HST_Node* node = first;
  // Positions count from 1: i = 3 takes two steps, and any i of 1 or less gives the first
  // resource. Past the end the result is null.
  for (int position = 1; node && position < i; ++position) node = node->nextSibling;
  return node;
}

int addExternal(HST_Node* node, HST_Node* resource, bool css) {
  if (!node || !resource) return HST_ERROR;
  int* count = css ? &node->cssCount : &node->jsCount;
  if (*count < 0) return HST_ERROR;
  HST_Node** link = css ? &node->cssList : &node->jsList;
  while (*link) link = &(*link)->nextSibling;
  // The resource becomes the last link, so a leftover sibling pointer must not pull other nodes
  // into the list. From here on the list owns it and frees it with the node.
  resource->nextSibling = nullptr;
  *link = resource;
  ++*count;
  return 0;
}

int freeExternal(HST_Node* node, bool css) {
  if (!node) return 0;
  HST_Node** list = css ? &node->cssList : &node->jsList;
  freeResourceList(*list);
  *list = nullptr;
  (css ? node->cssCount : node->jsCount) = 0;
  return 0;
}

HST_Jump* jumpAt(HST_Node* page, int index) {
  // Index 0 is the jump embedded in the page and index n is reached by n links. The result is null
  // when the chain is shorter.
  HST_Jump* entry = &page->jump0;
  for (int i = 0; entry && i < index; ++i) entry = entry->next;
  return entry;
}

}  // namespace

// ---- The history record and its list

int HST_create() {
  if (hst_history) return HST_ERROR;
  HST_History* h = static_cast<HST_History*>(E_calloc(nullptr, sizeof(HST_History)));
  if (!h) return HST_ERROR;
  h->mutex = OS_mutex_create();
  h->released = static_cast<HST_Released*>(E_calloc(nullptr, sizeof(HST_Released)));
  // The mutex is initialized only if it was created, and one failure path undoes whatever exists.
  // The global is not set yet, so a failed call leaves no trace.
  if (!h->mutex || OS_mutex_init(h->mutex, nullptr) != 0 || !h->released) {
    if (h->mutex) OS_mutex_delete(h->mutex);
    release(h->released);
    E_free(nullptr, h);
    return HST_ERROR;
  }
  // Marks the permanent head record, which stands for no session.
  h->released->sessionID = -1;
  hst_history = h;
  return 0;
}

// Unlike HST_create, this may be repeated: an existing history counts as success.
int HST_init() { return hst_history ? 0 : HST_create(); }

int HST_term() {
  HST_History* h = hst_history;
  if (!h) return HST_ERROR;
  OS_mutex_lock(h->mutex);
  // Both sides of the list are freed before the current entry, because each walk starts from its
  // links.
  if (h->current) {
    HST_Entry* e = h->current->newer;
    while (e) {
      HST_Entry* next = e->newer;
      freeEntry(e, true);
      e = next;
    }
    e = h->current->older;
    while (e) {
      HST_Entry* next = e->older;
      freeEntry(e, true);
      e = next;
    }
    freeEntry(h->current, true);
    h->current = nullptr;
  }
  // The released list goes after the entries, since freeing their trees still appends ids to it.
  HST_Released* r = h->released;
  while (r) {
    HST_Released* next = r->next;
    E_free(nullptr, r);
    r = next;
  }
  h->released = nullptr;
  hst_history = nullptr;
  // The local pointer is needed here: hst_history is already null, so the unlock helper would do
  // nothing and leave the mutex held.
  OS_mutex_unlock(h->mutex);
  OS_mutex_delete(h->mutex);
  E_free(nullptr, h);
  return 0;
}

int HST_pushNode(HST_Node* page) {
  if (!hst_history || !page) return HST_ERROR;
  HST_Entry* entry = static_cast<HST_Entry*>(E_calloc(nullptr, sizeof(HST_Entry)));
  // After an error the page still belongs to the caller; once pushed, it belongs to the history.
  if (!entry) return HST_ERROR;
  entry->page = page;
  lock();
  HST_Entry* current = hst_history->current;
  if (current) {
    // Pushing a page after going back discards everything that could have been reached by going
    // forward.
    HST_Entry* e = current->newer;
    while (e) {
      HST_Entry* next = e->newer;
      freeEntry(e, true);
      e = next;
    }
    current->newer = nullptr;
    // The new entry and HST_MAX_ENTRIES - 1 of the others stay.
    HST_Entry* keep = current;
    // Counting starts at 2 for the new entry and the current one. If HST_MAX_ENTRIES were 4, keep
    // would move two steps back, leaving three old entries and the new one. With a shorter list
    // keep becomes null and nothing is trimmed.
    for (int kept = 2; keep && kept < HST_MAX_ENTRIES; ++kept) keep = keep->older;
    if (keep) {
      e = keep->older;
      keep->older = nullptr;
      while (e) {
        HST_Entry* next = e->older;
        freeEntry(e, true);
        e = next;
      }
    }
    current->newer = entry;
  }
  entry->older = current;
  hst_history->current = entry;
  unlock();
  return 0;
}

HST_Node* HST_getHeadHistoryNode() {
  // Does not take the mutex, because HST_findNode calls this while holding it.
  HST_Entry* current = hst_history ? hst_history->current : nullptr;
  return current ? current->page : nullptr;
}

namespace {
HST_Entry* entryAtLocked(int offset) {
  HST_Entry* e = hst_history ? hst_history->current : nullptr;
  // At most one of the two loops runs: positive offsets go to newer entries, negative ones to
  // older entries, and 0 is the current one. Leaving the list on either side gives null.
  for (; e && offset > 0; --offset) e = e->newer;
  for (; e && offset < 0; ++offset) e = e->older;
  return e;
}
}  // namespace

HST_Node* HST_getHistoryNode(int offset) {
  if (!hst_history) return nullptr;
  lock();
  HST_Entry* e = entryAtLocked(offset);
  // The page still belongs to its entry. The mutex covers only the lookup, so a later push or drop
  // that frees the entry also ends the life of the returned node.
  HST_Node* page = e ? e->page : nullptr;
  unlock();
  return page;
}

namespace {
char* copyAt(int offset, char* HST_Node::*field, int HST_Node::*length) {
  if (!hst_history) return nullptr;
  lock();
  HST_Entry* e = entryAtLocked(offset);
  char* copy = nullptr;
  // The member pointers choose the text and its matching length, so one function serves the URI,
  // title and referer getters.
  if (e && e->page && e->page->*field) {
    const int n = e->page->*length;
    // The caller owns this block, which comes from E_hostMalloc and not from the pool used for the
    // node texts. Copying under the mutex keeps the entry from being dropped midway.
    copy = static_cast<char*>(E_hostMalloc(size_t(n) + 1));
    if (copy) {
      memcpy(copy, e->page->*field, size_t(n));
      copy[n] = 0;
    }
  }
  unlock();
  return copy;
}
}  // namespace

char* HST_copyURIAt(int offset) { return copyAt(offset, &HST_Node::uri, &HST_Node::uriLength); }
char* HST_copyTitleAt(int offset) { return copyAt(offset, &HST_Node::title, &HST_Node::titleLength); }
char* HST_copyRefererAt(int offset) { return copyAt(offset, &HST_Node::referer, &HST_Node::refererLength); }

int HST_goForward() {
  if (!hst_history) return HST_ERROR;
  lock();
  int result = -1;
  if (hst_history->current && hst_history->current->newer) {
    // Only the pointer moves. The entry left behind stays in the list, so HST_goBack can return to
    // it.
    hst_history->current = hst_history->current->newer;
    result = 0;
  }
  unlock();
  return result;
}

int HST_goBack() {
  if (!hst_history) return HST_ERROR;
  lock();
  int result = -1;
  if (hst_history->current && hst_history->current->older) {
    hst_history->current = hst_history->current->older;
    result = 0;
  }
  unlock();
  return result;
}

int HST_getHistoryCount() {
  if (!hst_history) return 0;
  lock();
  int count = 0;
  HST_Entry* e = hst_history->current;
  if (e) {
    while (e->newer) e = e->newer;
    // The walk to the newest entry comes first, so this loop counts the whole list wherever the
    // current entry stands.
    for (; e; e = e->older) ++count;
  }
  unlock();
  return count;
}

int HST_getBackCount() {
  if (!hst_history) return HST_ERROR;
  lock();
  // Tells an empty history (-1) from a current entry with nothing older (0).
  int count = -1;
  if (hst_history->current) {
    count = 0;
    for (HST_Entry* e = hst_history->current->older; e; e = e->older) ++count;
  }
  unlock();
  return count;
}

void HST_dropCurrent() {
  if (!hst_history) return;
  lock();
  HST_Entry* e = hst_history->current;
  if (e) {
    // Without an older entry the newer one takes its place, so that no entry is left unreachable.
    HST_Entry* next = e->older ? e->older : e->newer;
    // The neighbours are joined to each other before the entry is freed. With A, B, C and B
    // current, A and C become adjacent and A becomes current.
    if (e->older) e->older->newer = e->newer;
    if (e->newer) e->newer->older = e->older;
    hst_history->current = next;
    freeEntry(e, true);
  }
  unlock();
}

int HST_dropEntries(int flags) {
  if (!hst_history) return HST_ERROR;
  lock();
  HST_Entry* current = hst_history->current;
  // The two flags can be combined, and the current entry itself is kept. The link is cut before
  // the detached chain is freed.
  if (current && (flags & HST_DROP_NEWER)) {
    HST_Entry* e = current->newer;
    current->newer = nullptr;
    while (e) {
      HST_Entry* next = e->newer;
      freeEntry(e, true);
      e = next;
    }
  }
  if (current && (flags & HST_DROP_OLDER)) {
    HST_Entry* e = current->older;
    current->older = nullptr;
    while (e) {
      HST_Entry* next = e->older;
      freeEntry(e, true);
      e = next;
    }
  }
  unlock();
  return 0;
}

void HST_unlinkEntry(HST_Entry* entry) {
  if (!entry) return;
  if (entry->newer) entry->newer->older = entry->older;
  if (entry->older) entry->older->newer = entry->newer;
  if (hst_history && hst_history->current == entry) hst_history->current = entry->older;
  // The mutex is not held here, so the tree is freed in the mode that takes it for each released
  // id.
  if (entry->page) freeTree(entry->page, false);
  E_free(nullptr, entry);
}

void HST_releaseSession(int sessionID) {
  // For callers that do not hold the mutex; code that already does uses releaseLocked.
  lock();
  releaseLocked(sessionID);
  unlock();
}

// The result is the head record with id -1, so the released ids start at its next link. The list
// stays owned by the history.
HST_Released* HST_getReleasedSessions() { return hst_history ? hst_history->released : nullptr; }

void HST_freeReleasedSessions() {
  if (!hst_history) return;
  lock();
  // The head stays in place, because releaseLocked appends behind it and does nothing without it.
  HST_Released* r = hst_history->released ? hst_history->released->next : nullptr;
  if (hst_history->released) hst_history->released->next = nullptr;
  while (r) {
    HST_Released* next = r->next;
    E_free(nullptr, r);
    r = next;
  }
  unlock();
}

// ---- Nodes and trees

void HST_setStyleSheetRelease(void (*release)(void* sheets)) { gStyleSheetRelease.store(release); }

// All fields start at zero: no texts, no links, empty resource lists, session id 0 and the jump
// cursor on the embedded first jump.
HST_Node* HST_newNode() { return static_cast<HST_Node*>(E_calloc(nullptr, sizeof(HST_Node))); }

// Nodes are linked into and out of a tree under the history mutex, which the searches hold while they
// walk the current page's tree: the layout task hangs its picture nodes under a page while the page
// task searches that tree for load states.
void HST_freeNode(HST_Node* node) {
  if (!node) return;
  lock();
  if (node->nextSibling) node->nextSibling->prevSibling = node->prevSibling;
  if (node->prevSibling) node->prevSibling->nextSibling = node->nextSibling;
  // A first child has no previous sibling to fix up, so the parent's link moves to the next one
  // instead.
  if (node->parent && node->parent->firstChild == node) node->parent->firstChild = node->nextSibling;
  node->parent = node->nextSibling = node->prevSibling = nullptr;
  unlock();
  // Runs after the unlock because freeTree in this mode takes the mutex itself for each session
  // id. The node is already detached, so searches of the page no longer reach it.
  freeTree(node, false);
}

namespace {
void appendSiblingLocked(HST_Node* node, HST_Node* newNode) {
  HST_Node* last = node;
  while (last->nextSibling) last = last->nextSibling;
  last->nextSibling = newNode;
  // The parent pointer has to be set on every sibling, not just the first, since preorderNext and
  // freeTree climb through it from the last one.
  newNode->parent = node->parent;
  newNode->prevSibling = last;
}
}  // namespace

int HST_addChildNode(HST_Node* node, HST_Node* child) {
  if (!node || !child) return HST_ERROR;
  lock();
  if (!node->firstChild) {
    node->firstChild = child;
    child->parent = node;
  } else {
    // The new child takes its parent from the first child, which got it in the branch above.
    appendSiblingLocked(node->firstChild, child);
  }
  unlock();
  return 0;
}

int HST_appendSibling(HST_Node* node, HST_Node* newNode) {
  if (!node || !newNode) return HST_ERROR;
  lock();
  appendSiblingLocked(node, newNode);
  unlock();
  return 0;
}

HST_Node* HST_getParentNode(HST_Node* node) { return node ? node->parent : nullptr; }
HST_Node* HST_getChildNode(HST_Node* node) { return node ? node->firstChild : nullptr; }
HST_Node* HST_getNextNode(HST_Node* node) { return node ? node->nextSibling : nullptr; }
HST_Node* HST_getPrevNode(HST_Node* node) { return node ? node->prevSibling : nullptr; }

// Makes a setter and two getters for one text; HST_TEXT(Title, title) gives HST_setTitle,
// HST_getTitle and HST_getTitleLength. The node needs a field of that name and an int with the
// same name plus Length. The setters store an owned copy, and a null text clears the field.
#define HST_TEXT(Name, field)                                                              \
  int HST_set##Name(HST_Node* node, const char* text, int length) {                        \
    return node ? setText(&node->field, &node->field##Length, text, length) : -1;          \
  }                                                                                        \
  const char* HST_get##Name(const HST_Node* node) { return node ? node->field : nullptr; } \
  int HST_get##Name##Length(const HST_Node* node) { return node ? node->field##Length : 0; }

HST_TEXT(CurURI, uri)
HST_TEXT(Referer, referer)
HST_TEXT(FrameName, frameName)
HST_TEXT(BaseTarget, baseTarget)
HST_TEXT(Title, title)
HST_TEXT(AuthUser, authUser)
HST_TEXT(AuthPassword, authPassword)
#undef HST_TEXT

int HST_setBaseURI(HST_Node* node, const char* text, int length) {
  if (!node) return HST_ERROR;
  char* copy;
  if (!copyText(text, length, &copy)) return HST_ERROR;
  url_Parts parts;
  url_split(&parts, copy);
  // Only a base with both a scheme and a host is kept. A text such as "/img/" clears the base and
  // its length, yet the call still returns 0.
  if (copy && (!parts.scheme.ptr || parts.scheme.len <= 0 || !parts.host.ptr || parts.host.len <= 0)) {
    release(copy);
    copy = nullptr;
  }
  release(node->baseURI);
  node->baseURI = copy;
  node->baseURILength = copy ? (length < 0 ? 0 : length) : 0;
  return 0;
}
const char* HST_getBaseURI(const HST_Node* node) { return node ? node->baseURI : nullptr; }
int HST_getBaseURILength(const HST_Node* node) { return node ? node->baseURILength : 0; }

int HST_setLoadMode(HST_Node* node, int value) {
  // Any value other than zero is stored as 1.
  if (node) node->loadMode = value ? 1 : 0;
  return 0;
}
int HST_getLoadMode(const HST_Node* node) { return node ? node->loadMode : 0; }
int HST_setPostFlag(HST_Node* node, int value) {
  if (node) node->postFlag = value ? 1 : 0;
  return 0;
}
int HST_getPostFlag(const HST_Node* node) { return node ? node->postFlag : 0; }

// Makes a plain setter and getter. Pointers are stored as given, without a copy or a release of
// the previous value, and a null node is ignored with result 0.
#define HST_WORD(Name, field, Type)               \
  int HST_set##Name(HST_Node* node, Type value) { \
    if (node) node->field = value;                \
    return 0;                                     \
  }                                               \
  Type HST_get##Name(const HST_Node* node) { return node ? node->field : static_cast<Type>(0); }

HST_WORD(State, loadState, int)
HST_WORD(Charset, charset, int)
HST_WORD(SessionID, sessionID, int)
HST_WORD(RequestTag, requestTag, int)
HST_WORD(Document, document, void*)
HST_WORD(StyleSheets, styleSheets, void*)
HST_WORD(Mark, mark, int)
HST_WORD(Complete, complete, int)
#undef HST_WORD

int HST_setLoadError(HST_Node* node, int flag, int code) {
  if (!node) return HST_ERROR;
  node->errorFlag = flag;
  // A code of 0 leaves the earlier code in place, so the flag can change without losing the last
  // error.
  if (code != 0) node->errorCode = code;
  return 0;
}
int HST_getLoadErrorFlag(const HST_Node* node) { return node ? node->errorFlag : 0; }
int HST_getLoadErrorCode(const HST_Node* node) { return node ? node->errorCode : 0; }

int HST_setHeader(HST_Node* node, const hdr_Info* header) {
  if (!node) return HST_ERROR;
  hdr_Info* copy = nullptr;
  if (header) {
    copy = hdr_copy(header);
    if (!copy) return HST_ERROR;
  }
  // The old header is freed only once the copy exists, so a failure keeps it. The node owns its
  // copy and the caller keeps the original; a null header just clears the field.
  hdr_free(node->header);
  node->header = copy;
  return 0;
}
hdr_Info* HST_getHeader(const HST_Node* node) { return node ? node->header : nullptr; }

int HST_setPostData(HST_Node* node, const char* contentType, int contentTypeLength, const char* body, int bodyLength) {
  if (!node) return HST_ERROR;
  HST_PostData* data = static_cast<HST_PostData*>(E_calloc(nullptr, sizeof(HST_PostData)));
  if (!data) return HST_ERROR;
  bool ok = true;
  if (contentType && contentTypeLength > 0) {
    // Both blocks are raw bytes without a closing NUL, so readers have to go by the stored
    // lengths.
    data->contentType = static_cast<char*>(E_malloc(nullptr, size_t(contentTypeLength)));
    ok = data->contentType != nullptr;
    if (ok) {
      memcpy(data->contentType, contentType, size_t(contentTypeLength));
      data->contentTypeLength = contentTypeLength;
    }
  }
  if (ok && body && bodyLength > 0) {
    data->body = static_cast<char*>(E_malloc(nullptr, size_t(bodyLength)));
    ok = data->body != nullptr;
    if (ok) {
      memcpy(data->body, body, size_t(bodyLength));
      data->bodyLength = bodyLength;
    }
  }
  if (!ok) {
    // Fields not reached are still null from E_calloc, so this works for a failure at either copy.
    // The node's earlier post data is untouched.
    release(data->contentType);
    release(data->body);
    E_free(nullptr, data);
    return HST_ERROR;
  }
  HST_freePostData(node);
  node->postData = data;
  return 0;
}
HST_PostData* HST_getPostData(const HST_Node* node) { return node ? node->postData : nullptr; }
void HST_freePostData(HST_Node* node) {
  if (!node || !node->postData) return;
  release(node->postData->contentType);
  release(node->postData->body);
  E_free(nullptr, node->postData);
  // Clearing the pointer makes a second call harmless, and HST_setPostData stores the new block
  // right after this.
  node->postData = nullptr;
}

// ---- External resources

int HST_addExternalJS(HST_Node* node, HST_Node* resource) { return addExternal(node, resource, false); }
int HST_addExternalCSS(HST_Node* node, HST_Node* resource) { return addExternal(node, resource, true); }
int HST_getExternalJSCount(const HST_Node* node) { return node ? node->jsCount : 0; }
int HST_getExternalCSSCount(const HST_Node* node) { return node ? node->cssCount : 0; }
HST_Node* HST_getExternalJS(const HST_Node* node, int i) {
  return node ? getExternal(node->jsList, node->jsCount, i) : nullptr;
}
HST_Node* HST_getExternalCSS(const HST_Node* node, int i) {
  return node ? getExternal(node->cssList, node->cssCount, i) : nullptr;
}
int HST_freeExternalJS(HST_Node* node) { return freeExternal(node, false); }
int HST_freeExternalCSS(HST_Node* node) { return freeExternal(node, true); }

HST_Node* HST_findExternalIn(const HST_Node* node, int sessionID, const char* kind) {
  if (!node) return nullptr;
  int* count;
  // listOf returns a reference that could be changed, hence the cast; the list is only read here.
  HST_Node* first = listOf(const_cast<HST_Node*>(node), kind, &count);
  return findInList(first, sessionID);
}

int HST_hasExternal(const HST_Node* node, int sessionID, const char* kind) {
  return HST_findExternalIn(node, sessionID, kind) ? 1 : 0;
}

HST_Node* HST_findExternalOwner(HST_Node* tree, int sessionID, const char* kind) {
  for (HST_Node* n = tree; n; n = preorderNext(n, tree)) {
    // Returns the tree node whose list holds the resource, whereas HST_findExternal returns the
    // resource itself.
    if (HST_findExternalIn(n, sessionID, kind)) return n;
  }
  return nullptr;
}

int HST_findExternalOwnerID(HST_Node* tree, int sessionID, const char* kind) {
  HST_Node* owner = HST_findExternalOwner(tree, sessionID, kind);
  return owner ? owner->sessionID : -1;
}

HST_Node* HST_findExternal(HST_Node* tree, int sessionID, const char* kind) {
  for (HST_Node* n = tree; n; n = preorderNext(n, tree)) {
    if (HST_Node* found = HST_findExternalIn(n, sessionID, kind)) return found;
  }
  return nullptr;
}

HST_Node* HST_findCSSByState(HST_Node* tree, int state) { return findByStateIn(tree, state, true); }
HST_Node* HST_findJSByState(HST_Node* tree, int state) { return findByStateIn(tree, state, false); }

// ---- Searches

namespace {
bool nodeMatches(const HST_Node* n, int kind, const void* key, int length) {
  switch (kind) {
    // For the session and state kinds the key pointer carries the integer itself and is never
    // dereferenced. Documents compare by address, and names by prefix.
    case HST_FIND_SESSION: return n->sessionID == int(reinterpret_cast<intptr_t>(key));
    case HST_FIND_STATE: return n->loadState == int(reinterpret_cast<intptr_t>(key));
    case HST_FIND_DOCUMENT: return n->document == key;
    case HST_FIND_NAME: return prefixEquals(n->frameName, n->frameNameLength, static_cast<const char*>(key), length);
    default: return false;
  }
}
}  // namespace

HST_Node* HST_findNode(int kind, const void* key, int length) {
  if (kind != HST_FIND_SESSION && kind != HST_FIND_STATE && kind != HST_FIND_DOCUMENT && kind != HST_FIND_NAME) {
    return nullptr;
  }
  // Held for the whole walk, so that no node is linked in or out of the tree under it. Only the
  // current page's tree is searched.
  lock();
  HST_Node* page = HST_getHeadHistoryNode();
  HST_Node* found = nullptr;
  for (HST_Node* n = page; n && !found; n = preorderNext(n, page)) {
    if (nodeMatches(n, kind, key, length)) found = n;
  }
  unlock();
  return found;
}

HST_Node* HST_getNodeBySessionID(int id) {
  // A new node has session id 0, so looking for 0 would hit nodes that were never given one.
  return id == 0 ? nullptr : HST_findNode(HST_FIND_SESSION, reinterpret_cast<const void*>(intptr_t(id)), 0);
}
HST_Node* HST_getNodeByState(int state) {
  return HST_findNode(HST_FIND_STATE, reinterpret_cast<const void*>(intptr_t(state)), 0);
}
HST_Node* HST_getNodeByDocument(const void* document) { return HST_findNode(HST_FIND_DOCUMENT, document, 0); }
HST_Node* HST_getNodeByName(const char* text, int length) {
  return text ? HST_findNode(HST_FIND_NAME, text, length) : nullptr;
}

HST_Node* HST_findNodeByURI(const char* text, int length) {
  if (!text || !hst_history || !hst_history->current) return nullptr;
  auto search = [&](HST_Entry* e) -> HST_Node* {
    for (HST_Node* n = e->page; n; n = preorderNext(n, e->page)) {
      if (prefixEquals(n->uri, n->uriLength, text, length)) return n;
    }
    return nullptr;
  };
  // With entries A, B, C and B current, the order is B, A, C: the current page first, then back to
  // the oldest, then the newer ones. The URI matches by prefix.
  for (HST_Entry* e = hst_history->current; e; e = e->older) {
    if (HST_Node* found = search(e)) return found;
  }
  for (HST_Entry* e = hst_history->current->newer; e; e = e->newer) {
    if (HST_Node* found = search(e)) return found;
  }
  return nullptr;
}

int HST_sameURI(const HST_Node* a, const HST_Node* b) {
  if (a->uriLength != b->uriLength) return 0;
  // Two absent URIs are equal, and an absent one never equals a present one. The lengths already
  // agree, so the comparison below covers both texts in full.
  if (!a->uri || !b->uri) return a->uri == b->uri ? 1 : 0;
  return memcmp(a->uri, b->uri, size_t(a->uriLength)) == 0 ? 1 : 0;
}

int HST_nextDiffSessionID(int offset, int previousID) {
  if (offset == 0 || !hst_history || !hst_history->current) return 0;
  // Only the sign of the offset matters; the comparison is with the direct neighbour.
  HST_Entry* other = offset > 0 ? hst_history->current->newer : hst_history->current->older;
  if (!other) return 0;
  HST_Node* a = hst_history->current->page;
  HST_Node* b = other->page;
  if (!a || !b || !a->firstChild || !b->firstChild) return 0;
  bool found = false;
  while (a && b) {
    bool skipChildren = false;
    if (!HST_sameURI(a, b) || a->sessionID != b->sessionID) {
      // If the nodes with ids 5 and 8 differ in separate branches, a call with previousID 0
      // returns 5, one with 5 returns 8, and one with 8 returns 0. The caller thus steps through
      // the differences by passing back the last result.
      if (previousID <= 0 || found) return a->sessionID;
      if (a->sessionID == previousID) {
        found = true;
        // The children of a difference already reported are passed over, so the search resumes
        // behind that subtree.
        skipChildren = true;
      }
    }
    if (!skipChildren && a->firstChild && b->firstChild) {
      a = a->firstChild;
      b = b->firstChild;
      continue;
    }
    for (;;) {
      // Both walks move in step. When either side runs out of siblings, both climb one level, so
      // nodes present in just one tree are not compared.
      if (a->nextSibling && b->nextSibling) {
        a = a->nextSibling;
        b = b->nextSibling;
        break;
      }
      a = a->parent;
      b = b->parent;
      if (!a || !b) return 0;
    }
  }
  return 0;
}

// ---- In-page jumps

int HST_pushJump(HST_Node* page) {
  if (!page) return HST_ERROR;
  HST_Jump* entry = static_cast<HST_Jump*>(E_calloc(nullptr, sizeof(HST_Jump)));
  if (!entry) return HST_ERROR;
  HST_Jump* at = jumpAt(page, page->jumpCursor);
  if (!at) at = &page->jump0;
  // A new jump discards those ahead of the cursor, as a new page does with newer entries. With the
  // cursor at 1 and the last index 3, jumps 2 and 3 are freed and both indexes become 2.
  freeJumpChain(at->next);
  at->next = entry;
  entry->back = at;
  // The cursor now stands on the new, still empty entry, which HST_setJump fills in.
  page->jumpCursor += 1;
  page->jumpLast = page->jumpCursor;
  return 0;
}

int HST_setJump(HST_Node* page, int sessionID, int x, int y, const char* text) {
  if (!page || !text) return HST_ERROR;
  HST_Jump* entry = jumpAt(page, page->jumpCursor);
  if (!entry) return HST_ERROR;
  char* copy;
  if (!copyText(text, int(strlen(text)), &copy)) return HST_ERROR;
  // Released after the copy, so a failure keeps the old jump whole and text may be the entry's own
  // string.
  release(entry->text);
  entry->text = copy;
  entry->sessionID = sessionID;
  entry->x = x;
  entry->y = y;
  return 0;
}

HST_Jump* HST_getJump(HST_Node* page, int offset) {
  if (!page) return nullptr;
  const int index = page->jumpCursor + offset;
  // The offset is relative to the cursor, and valid indexes run from 0, the embedded jump, to
  // jumpLast.
  if (index < 0 || index > page->jumpLast) return nullptr;
  return jumpAt(page, index);
}

int HST_moveJump(HST_Node* page, int offset) {
  if (!page) return 0;
  const int index = page->jumpCursor + offset;
  if (index < 0 || index > page->jumpLast) return 0;
  page->jumpCursor = index;
  // Here 1 means that the cursor moved and 0 that it did not, unlike the calls that return 0 for
  // success.
  return 1;
}

int HST_getJumpCursor(const HST_Node* page) { return page ? page->jumpCursor : 0; }

void HST_clearJumps(HST_Node* page) {
  if (!page) return;
  // The embedded jump keeps its text and position; only the chain behind it goes, and the cursor
  // returns to it.
  freeJumpChain(page->jump0.next);
  page->jump0.next = nullptr;
  page->jumpCursor = page->jumpLast = 0;
}

// Frees the given entry and all that follow. It must not be a page's embedded jump0, which is no
// block of its own, and a link still pointing to the entry has to be cut by the caller.
void HST_freeJumps(HST_Jump* entry) { freeJumpChain(entry); }
