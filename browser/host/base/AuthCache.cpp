// The Basic-auth credential cache (see AuthCache.h).
#include "browser/host/base/AuthCache.h"

#include <cstring>

#include "browser/host/base/HdrInfo.h"
#include "browser/host/os/EMem.h"

auth_Cache* auth_cache = nullptr;

namespace {

// Gives a block back to the default pool; null is nothing to give.
void release(void* p) {
  if (p) E_free(nullptr, p);
}

// The URL's directory prefix is url[0, n) followed, when `slash` is set, by a "/" that the URL lacks
// after its authority ("http://host?q" has the prefix "http://host/").
void directoryPrefix(const char* url, int* n, bool* slash) {
  int end = -1, i = 0;
  for (; url[i] && url[i] != '?' && url[i] != '#'; ++i) {
    if (url[i] == '/' && url[i + 1] != '/') end = i + 1;
  }
  *slash = false;
  // With a scheme and "//", the prefix reaches past the authority and a "/" (added when missing).
  const size_t schemeLen = strcspn(url, ":/?#");
  if (schemeLen > 0 && url[schemeLen] == ':' && url[schemeLen + 1] == '/' && url[schemeLen + 2] == '/') {
    const int authEnd = static_cast<int>(schemeLen + 3 + strcspn(url + schemeLen + 3, "/?#"));
    if (end <= authEnd) {
      *n = authEnd;
      *slash = true;
      return;
    }
  }
  *n = end >= 0 ? end : static_cast<int>(strlen(url));
}

bool sameAsPrefix(const auth_Entry* e, const char* url, int n, bool slash) {
  const int len = static_cast<int>(strlen(e->prefix));
  if (len > n + (slash ? 1 : 0)) return false;
  if (len <= n) return memcmp(e->prefix, url, static_cast<size_t>(len)) == 0;
  return memcmp(e->prefix, url, static_cast<size_t>(n)) == 0 && e->prefix[n] == '/';
}

char* dupText(const char* text) { return text ? auth_dupBytes(text, static_cast<int>(strlen(text))) : nullptr; }

void freeEntry(auth_Entry* e) {
  release(e->prefix);
  release(e->user);
  release(e->password);
  release(e);
}

}  // namespace

int auth_create() {
  auto* cache = static_cast<auth_Cache*>(E_malloc(nullptr, sizeof(auth_Cache)));
  if (!cache) return AUTH_ERROR;
  cache->first = nullptr;
  auth_cache = cache;
  return 0;
}

// May be called repeatedly: an existing cache keeps its entries, since auth_create would replace
// the pointer without freeing the old list.
int auth_init() { return auth_cache ? 0 : auth_create(); }

// Frees the entries with their texts, so pointers got from auth_find end here. Clearing auth_cache
// lets auth_init start again.
int auth_term() {
  if (!auth_cache) return 0;
  for (auth_Node* node = auth_cache->first; node;) {
    auth_Node* next = node->next;
    freeEntry(node->entry);
    release(node);
    node = next;
  }
  release(auth_cache);
  auth_cache = nullptr;
  return 0;
}

int auth_dirLength(const char* url) {
  int n;
  bool slash;
  directoryPrefix(url, &n, &slash);
  return n + (slash ? 1 : 0);
}

char* auth_dupBytes(const char* bytes, int length) { return hdr_dupBytes(bytes, length); }

// Keeps the list sorted by prefix length, longest first, which auth_find relies on. The record's
// texts are copied, so the caller keeps its own.
int auth_store(const auth_Record* record) {
  if (!auth_cache || !record || !record->url) return AUTH_ERROR;
  int n;
  bool slash;
  directoryPrefix(record->url, &n, &slash);
  const int len = n + (slash ? 1 : 0);
  char* prefix = static_cast<char*>(E_malloc(nullptr, static_cast<size_t>(len) + 1));
  char* user = dupText(record->user);
  char* password = dupText(record->password);
  // A null user or password is valid and stays null; only a copy that failed for a given text
  // counts as an error. Nothing in the list has changed yet.
  if (!prefix || (record->user && !user) || (record->password && !password)) {
    release(prefix);
    release(user);
    release(password);
    return AUTH_ERROR;
  }
  memcpy(prefix, record->url, static_cast<size_t>(n));
  if (slash) prefix[n] = '/';
  prefix[len] = 0;

  auth_Node* before = nullptr;  // the new entry goes before this node (at the end when null)
  auth_Node* last = nullptr;
  for (auth_Node* node = auth_cache->first; node; node = node->next) {
    last = node;
    const int nodeLen = static_cast<int>(strlen(node->entry->prefix));
    if (nodeLen > len) continue;
    // The first shorter prefix marks the place: with lengths 20, 14 and 12 stored, a new one of 14
    // goes before the 12, after its equals.
    if (nodeLen < len) {
      before = node;
      break;
    }
    if (memcmp(node->entry->prefix, prefix, static_cast<size_t>(len)) == 0) {
      // Same directory: the entry stays in place and takes over the new texts, while the old ones
      // are freed, so user and password pointers read from it earlier become invalid.
      auth_Entry* e = node->entry;
      release(e->user);
      release(e->password);
      e->user = user;
      e->password = password;
      release(prefix);
      return 0;
    }
  }
  auto* entry = static_cast<auth_Entry*>(E_malloc(nullptr, sizeof(auth_Entry)));
  auto* node = entry ? static_cast<auth_Node*>(E_malloc(nullptr, sizeof(auth_Node))) : nullptr;
  // Also covers a failed entry, because the node is then not allocated.
  if (!node) {
    release(entry);
    release(prefix);
    release(user);
    release(password);
    return AUTH_ERROR;
  }
  *entry = {prefix, user, password};
  node->entry = entry;
  if (before) {
    node->next = before;
    node->prev = before->prev;
    if (before->prev) {
      before->prev->next = node;
    } else {
      auth_cache->first = node;
    }
    before->prev = node;
  } else {
    node->next = nullptr;
    node->prev = last;
    if (last) {
      last->next = node;
    } else {
      auth_cache->first = node;
    }
  }
  return 0;
}

// The first match is the longest and so the most specific directory. The entry remains the cache's
// property; the caller must not free it.
auth_Entry* auth_find(const char* url) {
  if (!auth_cache || !url) return nullptr;
  int n;
  bool slash;
  directoryPrefix(url, &n, &slash);
  for (auth_Node* node = auth_cache->first; node; node = node->next) {
    if (sameAsPrefix(node->entry, url, n, slash)) return node->entry;
  }
  return nullptr;
}
