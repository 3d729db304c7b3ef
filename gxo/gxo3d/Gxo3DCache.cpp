/*
 * Keeps loaded files in pools of reference-counted items, with one pool for models and one for
 * motions. A cache strings its nodes on two lists, used and free; a node's index also names its
 * item, and that index is the handle a caller holds. An acquire searches the used list through the
 * match callback and otherwise loads into the first free item; the release that brings the count
 * to 0 unloads it. Gxo3DResCacheStartUp has to run before the other entry points, because it sets
 * the callbacks and fills the free lists.
 */
#include "gxo/gxo3d/Gxo3DCache.h"

#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"

namespace {

// linkBack holds the address of the pointer that leads to this node, be it the list head or the
// next field of the node before, so the first node needs no special case. The node must be on a
// list, since linkBack is null once it is off.
void Unlink(GxoResNode* n) {
  *n->linkBack = n->next;
  if (n->next) n->next->linkBack = n->linkBack;
  n->linkBack = nullptr;
  n->next = nullptr;
}

void PushFront(GxoResNode** head, GxoResNode* n) {
  n->next = *head;
  // The old first node is now reached through n->next, so its linkBack moves there from the head.
  if (*head) (*head)->linkBack = &n->next;
  *head = n;
  n->linkBack = head;
}

// Reads a file for a cache: owned when read from the disc or copied out of archive group 4 (whose
// archives do not outlive their mode), used in place for the other groups. Sets *flags.
void* LoadForCache(const GXORESREQUEST* r, uint32_t* flags, uint32_t* size) {
  int32_t fileSize = GxoGetFileSize(r->path);
  void* data = GxoLoadFile(r->path, r->type, r->section);
  if (!data || fileSize <= 0) {
    GxoPrintf("[Gxo3D] cache: cannot load %s\n", r->path);
    return nullptr;
  }
  *size = uint32_t(fileSize);
  // Asked straight after the load, because the call takes no path and so cannot be told which file
  // is meant.
  int32_t group = GxoGetLoadFileCTGroup();
  *flags = r->variant;
  if (group == kGxoCtGroupDisc) {
    *flags |= kGxoResOwned;
  } else if (group == kGxoCtGroupTemporary) {
    void* copy = GxoMalloc(uint32_t(fileSize), r->type, r->section);
    if (!copy) {
      GxoPrintf("[Gxo3D] cache: no memory to copy %s\n", r->path);
      return nullptr;
    }
    std::memcpy(copy, data, size_t(fileSize));
    data = copy;
    *flags |= kGxoResOwned;
  }
  return data;
}

int LoadModel(void* item, const GXORESREQUEST* r) {
  auto* m = static_cast<GXOMODELITEM*>(item);
  uint32_t flags = 0, size = 0;
  void* data = LoadForCache(r, &flags, &size);
  if (!data) return 1;
  auto* model = static_cast<K5WModel*>(data);
  if (K5WModel__Relocate(model, size) != 0) {
    // A file the engine refuses is not kept: nothing would draw it safely.
    GxoPrintf("[Gxo3D] cache: %s is not a usable model\n", r->path);
    // A file used in place belongs to its archive, so just an owned block is freed.
    if (flags & kGxoResOwned) GxoFree(data);
    return 1;
  }
  // The item is filled in after the last step that can fail, so a failed load leaves the image
  // null and the key -1, which matches no request.
  m->image = model;
  m->key = r->key;
  m->flags = flags;
  return 0;
}

void UnloadModel(void* item, void*) {
  auto* m = static_cast<GXOMODELITEM*>(item);
  if (m->flags & kGxoResOwned) GxoFree(m->image);
  m->image = nullptr;
  m->flags = 0;
  m->key = -1;
}

int MatchModel(const void* item, const GXORESREQUEST* r) {
  auto* m = static_cast<const GXOMODELITEM*>(item);
  // The cast keeps the variant and drops kGxoResOwned: flags 0x10002 match variant 2. A request
  // with a negative key matches nothing and so gets an item of its own.
  return r->key >= 0 && r->key == m->key && uint8_t(m->flags) == r->variant;
}

int LoadMotion(void* item, const GXORESREQUEST* r) {
  auto* m = static_cast<GXOMOTIONITEM*>(item);
  uint32_t flags = 0, size = 0;
  void* data = LoadForCache(r, &flags, &size);
  if (!data) return 1;
  auto* motion = static_cast<K5WMotion*>(data);
  if (K5WMotion__Relocate(motion, size) != 0) {
    GxoPrintf("[Gxo3D] cache: %s is not a usable motion\n", r->path);
    if (flags & kGxoResOwned) GxoFree(data);
    return 1;
  }
  // A null name is stored as an empty string; MatchMotion turns down a request without a name, so
  // such motions are not shared.
  std::snprintf(m->name, sizeof m->name, "%s", r->name ? r->name : "");
  m->image = motion;
  m->length = motion->length;
  m->flags = flags;
  return 0;
}

void UnloadMotion(void* item, void*) {
  auto* m = static_cast<GXOMOTIONITEM*>(item);
  if (m->flags & kGxoResOwned) GxoFree(m->image);
  m->image = nullptr;
  m->name[0] = '\0';
  m->length = 0.0f;
  m->flags = 0;
}

int MatchMotion(const void* item, const GXORESREQUEST* r) {
  auto* m = static_cast<const GXOMOTIONITEM*>(item);
  return uint8_t(m->flags) == r->variant && r->name && std::strcmp(m->name, r->name) == 0;
}

struct Caches {
  GxoResCache models, motions;
  GxoResNode modelNodes[kGxoModelCacheSize];
  GXOMODELITEM modelItems[kGxoModelCacheSize];
  GxoResNode motionNodes[kGxoMotionCacheSize];
  GXOMOTIONITEM motionItems[kGxoMotionCacheSize];
};
Caches gxoCaches;

}  // namespace

// Nodes go in from the last index down and PushFront adds at the head, so capacity 3 gives the
// free list 0, 1, 2 and the first acquire gets index 0. The items are not touched: the caller
// gives them their empty state.
void GxoCacheInit(GxoResCache* cache, GxoResNode* nodes, void* items, int32_t capacity, int32_t itemSize,
                  GxoResLoadFunc load, GxoResUnloadFunc unload, GxoResMatchFunc match) {
  std::memset(cache, 0, sizeof *cache);
  std::memset(nodes, 0, sizeof(GxoResNode) * size_t(capacity));
  cache->nodes = nodes;
  cache->items = static_cast<uint8_t*>(items);
  cache->capacity = capacity;
  cache->itemSize = itemSize;
  cache->load = load;
  cache->unload = unload;
  cache->match = match;
  for (int32_t i = capacity - 1; i >= 0; i--) {
    nodes[i].index = i;
    PushFront(&cache->free, &nodes[i]);
  }
}

void* GxoCacheItem(GxoResCache* cache, int32_t index) {
  // An index out of range, the -1 of a failed acquire included, gives null. An index in range
  // gives its item even when that item is not in use.
  return index >= 0 && index < cache->capacity ? cache->items + size_t(index) * size_t(cache->itemSize) : nullptr;
}

// Returns the item's index, or -1 when no node is free or the load fails. A match adds a
// reference, so each successful call needs a GxoCacheRelease of its own.
int32_t GxoCacheAcquire(GxoResCache* cache, const GXORESREQUEST* request) {
  for (GxoResNode* n = cache->used; n; n = n->next) {
    if (cache->match(GxoCacheItem(cache, n->index), request)) {
      n->refCount++;
      cache->refTotal++;
      return n->index;
    }
  }
  GxoResNode* n = cache->free;
  if (!n) return -1;
  // The node stays on the free list while its item loads, so a failure leaves both lists and the
  // counts unchanged.
  if (cache->load(GxoCacheItem(cache, n->index), request) != 0) return -1;
  Unlink(n);
  PushFront(&cache->used, n);
  n->refCount = 1;
  cache->count++;
  cache->refTotal++;
  return n->index;
}

// Takes no reference, so a later release may still unload the item it found.
int32_t GxoCacheHas(GxoResCache* cache, const GXORESREQUEST* request) {
  for (GxoResNode* n = cache->used; n; n = n->next) {
    if (cache->match(GxoCacheItem(cache, n->index), request)) return 1;
  }
  return 0;
}

void GxoCacheRelease(GxoResCache* cache, int32_t index, void* argument) {
  if (index < 0 || index >= cache->capacity) return;
  GxoResNode* n = &cache->nodes[index];
  // A count of 0 means the node is already on the free list; going on would make the counts
  // negative and unload the item twice.
  if (n->refCount == 0) return;
  n->refCount--;
  cache->refTotal--;
  if (n->refCount > 0) return;
  Unlink(n);
  // The node goes to the head of the free list, so its index is the next one handed out. An index
  // kept after its last release can then name another item.
  PushFront(&cache->free, n);
  cache->unload(GxoCacheItem(cache, index), argument);
  cache->count--;
}

void Gxo3DResCacheStartUp() {
  for (GXOMODELITEM& m : gxoCaches.modelItems) m = GXOMODELITEM{nullptr, -1, 0};
  for (GXOMOTIONITEM& m : gxoCaches.motionItems) std::memset(&m, 0, sizeof m);
  GxoCacheInit(&gxoCaches.models, gxoCaches.modelNodes, gxoCaches.modelItems, kGxoModelCacheSize,
               int32_t(sizeof(GXOMODELITEM)), LoadModel, UnloadModel, MatchModel);
  GxoCacheInit(&gxoCaches.motions, gxoCaches.motionNodes, gxoCaches.motionItems, kGxoMotionCacheSize,
               int32_t(sizeof(GXOMOTIONITEM)), LoadMotion, UnloadMotion, MatchMotion);
}

int32_t Gxo3DAcquireModel(const char* path, int32_t key, int32_t type, int32_t section, uint8_t variant) {
  GXORESREQUEST r = {path, key, nullptr, type, section, variant};
  return GxoCacheAcquire(&gxoCaches.models, &r);
}
void Gxo3DReleaseModel(int32_t index) { GxoCacheRelease(&gxoCaches.models, index, nullptr); }
int32_t Gxo3DModelCacheHas(int32_t key, uint8_t variant) {
  // MatchModel reads just the key and the variant, so the other fields can stay empty.
  GXORESREQUEST r = {nullptr, key, nullptr, 0, 0, variant};
  return GxoCacheHas(&gxoCaches.models, &r);
}
const GXOMODELITEM* Gxo3DGetCachedModel(int32_t index) {
  return static_cast<const GXOMODELITEM*>(GxoCacheItem(&gxoCaches.models, index));
}
int32_t Gxo3DAcquireMotion(const char* path, const char* name, int32_t type, int32_t section, uint8_t variant) {
  GXORESREQUEST r = {path, -1, name, type, section, variant};
  return GxoCacheAcquire(&gxoCaches.motions, &r);
}
void Gxo3DReleaseMotion(int32_t index) { GxoCacheRelease(&gxoCaches.motions, index, nullptr); }
const GXOMOTIONITEM* Gxo3DGetCachedMotion(int32_t index) {
  return static_cast<const GXOMOTIONITEM*>(GxoCacheItem(&gxoCaches.motions, index));
}
GxoResCache* Gxo3DGetModelCache() { return &gxoCaches.models; }
GxoResCache* Gxo3DGetMotionCache() { return &gxoCaches.motions; }
