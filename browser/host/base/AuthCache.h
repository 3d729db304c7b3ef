// The browser's Basic-auth credentials, remembered by the directory of the URL they were given for so
// that later requests below that directory carry them. One cache, reached through `auth_cache`; not
// persisted. The directory prefix always holds the URL's scheme, host and port (an address without a
// path counts as its root "/"), so credentials are offered only to the server they were given for.
#pragma once

// Results of the cache's calls.
constexpr int AUTH_OK = 0;
constexpr int AUTH_ERROR = -1;

struct auth_Entry {
  char* prefix;    // the directory prefix, NUL-terminated
  char* user;      // null when none
  char* password;  // null when none
};

struct auth_Node {
  auth_Node* next;
  auth_Node* prev;
  auth_Entry* entry;
};

// The list, longest prefix first; entries of one length in the order they came; no two equal prefixes.
struct auth_Cache {
  auth_Node* first;
};

struct auth_Record {
  const char* url;
  const char* user;      // or null
  const char* password;  // or null
};

extern auth_Cache* auth_cache;

int auth_create();  // a new empty cache becomes the cache; -1 when out of memory
int auth_init();    // 0 when the cache exists, else auth_create()
int auth_term();    // frees every entry and the cache
// Stores (copies) the credentials for the directory prefix of record->url, replacing those stored for
// the same prefix; -1 when out of memory (the cache is then unchanged).
int auth_store(const auth_Record* record);
// The entry of the longest stored prefix that begins the URL's own directory prefix; null when none.
auth_Entry* auth_find(const char* url);
// Length of the URL's directory prefix: up to and including the last "/" of its path (a "/" followed by
// another does not count; the scan ends at the first "?" or "#"), and never shorter than its scheme and
// authority and a "/" (which is counted even when the URL has none there).
int auth_dirLength(const char* url);
char* auth_dupBytes(const char* bytes, int length);  // NUL-terminated copy; null when out of memory
