// The in-memory HTTP cache of the I/O manager (see HttpCache.h): entries by host and URL, lookup,
// storing and eviction of the oldest.
#include "browser/loader/net/HttpCache.h"

#include <strings.h>

#include <cstring>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/TmTime.h"
#include "browser/loader/net/HttpDate.h"

namespace {

// Keeps one store in which each entry hangs in two lists: its host's, sorted by URL for finding,
// and the age list, for choosing what to evict. Storing drops an entry of the same URL, makes
// room, links the new one into both lists and evicts down to the configured size. Lookup marks
// outdated entries first and hands out a copy, so later eviction does not touch the caller's
// stream. Linked entries are freed only by cache_evict, and a host record goes with its last
// entry.
struct Cache {
  lst_Node hosts;  // least recently stored first
  lst_Node ages;   // oldest entry first
  int bytes;
  int hostCount;
  int entryCount;
  bool ready;
};
Cache gCache;

int CacheSize() {
  int size = CONFIG_DEFAULT_CACHE_SIZE;
  if (core_config) config_getInt(core_config, CACHE_SIZE, &size);
  return size < 0 ? 0 : size;
}

void Ready() {
  if (gCache.ready) return;
  lst_init(&gCache.hosts);
  lst_init(&gCache.ages);
  gCache.bytes = gCache.hostCount = gCache.entryCount = 0;
  gCache.ready = true;
}

// The cast holds because node is the first member of cache_Link; it fits ageLink and hostLink
// nodes, but not the link of a cache_Host.
cache_Entry* EntryOf(lst_Node* n) { return n ? reinterpret_cast<cache_Link*>(n)->entry : nullptr; }

// The host part of a URL: scheme and host must be there.
bool HostOf(const char* url, url_Part* host) {
  url_Parts parts{};
  url_split(&parts, url);
  if (!parts.scheme.ptr || !parts.host.ptr || parts.host.len <= 0) return false;
  *host = parts.host;
  return true;
}

cache_Host* FindHost(const url_Part& host) {
  for (lst_Node* n = lst_next(&gCache.hosts, nullptr); n; n = lst_next(&gCache.hosts, n)) {
    auto* h = reinterpret_cast<cache_Host*>(n);
    // strncasecmp looks at host.len letters only, so without the length test "example.com" would
    // match a kept "example.com.au".
    if (strlen(h->name) == size_t(host.len) && strncasecmp(h->name, host.ptr, size_t(host.len)) == 0) return h;
  }
  return nullptr;
}

cache_Entry* FindEntry(cache_Host* h, const char* url) {
  for (lst_Node* n = lst_next(&h->entries, nullptr); n; n = lst_next(&h->entries, n)) {
    cache_Entry* e = EntryOf(n);
    const int c = strcasecmp(e->url, url);
    if (c == 0) return e;
    // The list ascends by URL, so the first larger one proves that the URL is absent.
    if (c > 0) break;
  }
  return nullptr;
}

// The host must have no entries left, since they would still point at the freed record.
void FreeHost(cache_Host* h) {
  lst_remove(&gCache.hosts, &h->link);
  E_free(nullptr, h->name);
  E_free(nullptr, h);
  gCache.hostCount--;
}

void EvictOver(int size) {
  while (gCache.bytes > size && gCache.entryCount > 0) cache_evict(nullptr);
}

}  // namespace

int cache_init() {
  gCache.ready = false;
  Ready();
  return 0;
}

void cache_term() {
  Ready();
  cache_expire();
  while (gCache.entryCount > 0) cache_evict(nullptr);
}

void cache_expire() {
  Ready();
  int now = 0;
  tm_time(&now);
  for (lst_Node* n = lst_next(&gCache.ages, nullptr); n; n = lst_next(&gCache.ages, n)) {
    cache_Entry* e = EntryOf(n);
    // An outdated entry is marked, not removed, so CACHE_MODE_ANY still finds it. A time equal to
    // now still counts as fresh.
    if (e->expires > 0 && http_compareTime(e->expires, now) < 0) e->expires = 0;
  }
}

void cache_evict(cache_Entry* e) {
  Ready();
  if (!e) e = EntryOf(lst_next(&gCache.ages, nullptr));
  if (!e) return;
  lst_remove(&gCache.ages, &e->ageLink.node);
  cache_Host* h = e->host;
  lst_remove(&h->entries, &e->hostLink.node);
  gCache.bytes -= e->headerLength + e->bodyLength;
  gCache.entryCount--;
  if (e->data) buf_free(e->data);
  E_free(nullptr, e->url);
  E_free(nullptr, e);
  // Keeps the rule that a listed host has at least one entry, which the host limit loop in
  // cache_store relies on. A caller's cache_Host pointer may be dangling afterwards.
  if (!lst_next(&h->entries, nullptr)) FreeHost(h);
}

void cache_trim() {
  Ready();
  cache_expire();
  EvictOver(CacheSize());
}

int cache_lookup(const char* url, iom_Response* out, int mode) {
  Ready();
  *out = iom_Response{};
  out->expires = -1;
  out->lastModified = -1;
  if (!url) return IOM_ERR_BAD_REQUEST;
  if (CacheSize() == 0) return 0;
  cache_expire();
  url_Part host{};
  if (!HostOf(url, &host)) return IOM_ERR_BAD_REQUEST;
  cache_Host* h = FindHost(host);
  cache_Entry* e = h ? FindEntry(h, url) : nullptr;
  if (!e || (mode == CACHE_MODE_FRESH && e->expires == 0)) return 0;
  if (!e->data) return IOM_ERR_NO_MEMORY;
  buf_Stream* copy = buf_create(2048);
  if (!copy) return IOM_ERR_NO_MEMORY;
  buf_seek(e->data, 0);
  const int total = e->headerLength + e->bodyLength;
  uint8_t block[2048];
  int copied = 0;
  while (copied < total) {
    // For 5000 bytes the passes ask for 2048, 2048 and 904, so nothing beyond the recorded lengths
    // is copied.
    const int want = total - copied < int(sizeof block) ? total - copied : int(sizeof block);
    const int n = buf_read(e->data, block, want);
    if (n <= 0) break;
    if (buf_write(copy, block, n) != n) {
      buf_free(copy);
      return IOM_ERR_NO_MEMORY;
    }
    copied += n;
  }
  // A stream that ends early counts as a miss, with out still empty, rather than giving a cut
  // response.
  if (copied < total) {
    buf_free(copy);
    return 0;
  }
  out->data = copy;
  out->headerLength = e->headerLength;
  out->bodyLength = e->bodyLength;
  out->expires = e->expires;
  out->lastModified = e->lastModified;
  return 0;
}

int cache_store(const char* url, const iom_Response* r) {
  Ready();
  const int size = CacheSize();
  if (!url || !r || !r->data || size == 0) return 0;
  cache_expire();
  url_Part host{};
  if (!HostOf(url, &host)) return 0;
  // Done before the size tests, so that a refused response does not leave the superseded one to be
  // found.
  if (cache_Host* h = FindHost(host))
    if (cache_Entry* old = FindEntry(h, url)) cache_evict(old);
  // Summed in 64 bits because two large int lengths could overflow; a sum that passes the tests
  // fits the int cast further down.
  const int64_t bytes = int64_t(r->headerLength) + r->bodyLength;
  if (r->headerLength < 0 || r->bodyLength < 0 || bytes > size || bytes > CACHE_MAX_ENTRY_BYTES) return 0;
  // room for one more entry first, so that no eviction can free the host record about to be used
  while (gCache.entryCount >= CACHE_MAX_ENTRIES) cache_evict(nullptr);
  // Searched again because the evictions above may have freed the record found earlier.
  cache_Host* h = FindHost(host);
  if (h) {
    lst_remove(&gCache.hosts, &h->link);
    lst_append(&gCache.hosts, &h->link);
  } else {
    while (gCache.hostCount >= CACHE_MAX_HOSTS) {
      auto* first = reinterpret_cast<cache_Host*>(lst_next(&gCache.hosts, nullptr));
      // Each pass evicts one entry, and the host count falls only with the last: a host with three
      // entries takes three passes.
      cache_evict(EntryOf(lst_next(&first->entries, nullptr)));
    }
    h = static_cast<cache_Host*>(E_calloc(nullptr, sizeof(cache_Host)));
    char* name = static_cast<char*>(E_malloc(nullptr, size_t(host.len) + 1));
    if (!h || !name) {
      if (h) E_free(nullptr, h);
      if (name) E_free(nullptr, name);
      return IOM_ERR_NO_MEMORY;
    }
    memcpy(name, host.ptr, size_t(host.len));
    name[host.len] = 0;
    h->name = name;
    lst_init(&h->entries);
    lst_append(&gCache.hosts, &h->link);
    gCache.hostCount++;
  }
  auto* e = static_cast<cache_Entry*>(E_calloc(nullptr, sizeof(cache_Entry)));
  const size_t urlLength = strlen(url) + 1;
  char* copy = static_cast<char*>(E_malloc(nullptr, urlLength));
  if (!e || !copy) {
    if (e) E_free(nullptr, e);
    if (copy) E_free(nullptr, copy);
    // Only a record created just above can be empty here; a host found in the list keeps its other
    // entries and stays.
    if (!lst_next(&h->entries, nullptr)) FreeHost(h);
    return IOM_ERR_NO_MEMORY;
  }
  memcpy(copy, url, urlLength);
  e->host = h;
  e->url = copy;
  e->headerLength = r->headerLength;
  e->bodyLength = r->bodyLength;
  e->expires = r->expires;
  e->lastModified = r->lastModified;
  e->ageLink.entry = e;
  e->hostLink.entry = e;
  lst_append(&gCache.ages, &e->ageLink.node);
  lst_Node* before = nullptr;
  // Inserting before the first larger URL keeps the order that lets FindEntry stop early.
  for (lst_Node* n = lst_next(&h->entries, nullptr); n; n = lst_next(&h->entries, n))
    if (strcasecmp(EntryOf(n)->url, url) > 0) {
      before = n;
      break;
    }
  if (before)
    lst_insertBefore(&h->entries, before, &e->hostLink.node);
  else
    lst_append(&h->entries, &e->hostLink.node);
  gCache.bytes += int(bytes);
  gCache.entryCount++;
  e->data = buf_dup(r->data);
  // With size 1000, 900 bytes held and 300 added, the oldest go until at most 1000 remain. The new
  // entry is last in the age list and no larger than size, so it survives.
  EvictOver(size);
  return 0;
}

int cache_bytesHeld() { return gCache.bytes; }
int cache_entryCount() { return gCache.entryCount; }
int cache_hostCount() { return gCache.hostCount; }
