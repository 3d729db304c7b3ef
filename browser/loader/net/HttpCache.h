// The HTTP cache: complete responses (header text and body) kept in memory under their request URL,
// for the I/O manager's thread alone (no lock). At most CACHE_SIZE bytes in all (the configuration's
// value, 0 switches the cache off), 1 MiB an entry, 256 hosts and 1,000 entries; the oldest go first.
// URLs are compared without letter case, whole. Nothing is written to storage.
#pragma once

#include "browser/host/base/LstBuf.h"
#include "browser/loader/net/IoManager.h"

struct cache_Entry;
struct cache_Host;

struct cache_Link {
  lst_Node node;
  cache_Entry* entry;
};

struct cache_Entry {
  cache_Host* host;
  char* url;
  int headerLength;
  int bodyLength;
  int expires;       // -1 none given, 0 must not be reused without asking, else a time
  int lastModified;  // -1 or 0 when none
  buf_Stream* data;  // NULL when the copy could not be made
  cache_Link ageLink;
  cache_Link hostLink;
};

struct cache_Host {
  lst_Node link;
  char* name;
  lst_Node entries;  // cache_Link.node of its entries, by URL ascending without case
};

constexpr int CACHE_MAX_HOSTS = 256;
constexpr int CACHE_MAX_ENTRIES = 1000;
constexpr int CACHE_MAX_ENTRY_BYTES = 0x100000;

// Lookup modes: 0 only entries that may be reused (expiry not 0), 3 any entry.
constexpr int CACHE_MODE_FRESH = 0;
constexpr int CACHE_MODE_ANY = 3;

int cache_init();
void cache_term();
// out gets its own copy of the entry's response (2048-byte chunks, plain-text flag 0), or is left
// empty (data NULL, expiry and last-modified -1). 0; -302 for a NULL URL or one without scheme or
// host; -301 when out of memory or the entry has no data.
int cache_lookup(const char* url, iom_Response* out, int mode);
// Stores a copy of the response under the URL, replacing an entry of that URL: 0, -301 when out of
// memory. A response larger than CACHE_SIZE or 1 MiB is not stored (and the old entry is gone).
int cache_store(const char* url, const iom_Response* response);
void cache_trim();
void cache_expire();
void cache_evict(cache_Entry* entry);  // NULL: the oldest

// For tests and diagnostics.
int cache_bytesHeld();
int cache_entryCount();
int cache_hostCount();
