/*
 * Keeps the packet entries of a render stage and hands out the positions where draw words are
 * written. A packet key is hashed into one of 256 rings: an equal key returns the entry already
 * there, a new one gets its own chunk list and a node in the stage's entry list. The current entry
 * decides which chunk list the packet Begin and End calls use, while pre and post chunks go to the
 * stage list, around the build step. Child stages, entries and their arrays come from the
 * context's frame memory and are not freed here.
 */
#include "k5w/K5WRenderStage.h"

#include <cstring>

namespace {

// Frame memory is counted in 16-byte units, rounded up: 17 bytes take 2.
uint32_t Units(size_t bytes) { return static_cast<uint32_t>((bytes + 15) / 16); }

uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The ids are summed, so {1, 2} and {2, 1} hash alike; Matches tells them apart by order.
uint32_t Hash(const K5WPacketKey* key) {
  uint32_t h = key->count + FloatBits(key->priority) + key->sortKind + key->direction + key->extra;
  for (uint32_t i = 0; i < key->count; ++i) h += key->ids[i];
  // The bucket is the low byte, so the high bits are folded down. A key with only priority 1.0
  // sums to 0x3F800000, whose low byte is 0; folding gives 0x3FBFBFBF, bucket 0xBF.
  h += h >> 16;
  h += h >> 8;
  return h;
}

bool Matches(const K5WPacketEntry* e, const K5WPacketKey* key, uint32_t h) {
  if (e->hash != h || !(e->priority == key->priority) || e->count != key->count || e->sortKind != key->sortKind ||
      e->direction != key->direction || e->extra != key->extra)
    return false;
  // A key without textures may have no id array, so the compare is skipped.
  return key->count == 0 || std::memcmp(e->ids, key->ids, key->count * sizeof(uint32_t)) == 0;
}

// Puts e into the ring just after at.
void InsertAfter(K5WPacketEntry* at, K5WPacketEntry* e) {
  e->next = at->next;
  e->prev = at;
  at->next->prev = e;
  at->next = e;
}

// e keeps its old links and must be inserted again before the ring is walked from it.
void Unlink(K5WPacketEntry* e) {
  e->prev->next = e->next;
  e->next->prev = e->prev;
}

}  // namespace

void K5WPacketKey__Init(K5WPacketKey* key) { *key = K5WPacketKey{}; }

// The context and both lists must be set up before the default entry is created, as creation
// allocates from the one and adds to the entry list.
void K5WRenderStage__Init(K5WRenderStage* stage, K5WContext* ctx) {
  std::memset(stage, 0, sizeof *stage);
  stage->ctx = ctx;
  K5WCommandList__Init(&stage->entries, ctx, 1, 1, 0);
  stage->stageList = K5WContext__CreateList(ctx, 1, 1, 0);
  K5WCommandList__AddCallback(stage->stageList, 1, K5WRenderStage__Build, stage, nullptr);
  K5WPacketKey key;
  K5WPacketKey__Init(&key);
  stage->defaultEntry = K5WRenderStage__CreatePacketEntry(stage, &key);
  // Gives the packet Begin calls a chunk list before the client chooses an entry.
  K5WRenderStage__SetPacketEntry(stage, stage->defaultEntry);
}

// The child starts cleared: it does not inherit the parent's camera, light set or fog. Siblings
// are keyed by priority.
K5WRenderStage* K5WRenderStage__CreateChildStage(K5WRenderStage* stage, float priority) {
  K5WContext* ctx = stage->ctx;
  if (!stage->childStages) {
    stage->childStages = K5WContext__CreateList(ctx, 1, 1, 0);
    K5WCommandList__AddSubList(stage->stageList, 3, stage->childStages);
  }
  auto* child = static_cast<K5WRenderStage*>(K5WContext__AllocFrame(ctx, Units(sizeof(K5WRenderStage))));
  K5WRenderStage__Init(child, ctx);
  K5WCommandList__AddSubList(stage->childStages, K5W__OrderKey(priority), child->stageList);
  return child;
}

// The null entry is the marker; it takes its place among the entries by priority and is not
// counted in entryCount.
void K5WRenderStage__AddResetMarker(K5WRenderStage* stage, float priority) {
  K5WCommandList__AddEntry(&stage->entries, K5W__OrderKey(priority), nullptr);
}

// Only the pointer is kept, as for fog and camera; a later call replaces it.
int K5WRenderStage__SetLightSet(K5WRenderStage* stage, K5WLightSet* lightSet) {
  stage->lightSet = lightSet;
  return 0;
}
int K5WRenderStage__SetFog(K5WRenderStage* stage, K5WFog* fog) {
  stage->fog = fog;
  return 0;
}
int K5WRenderStage__SetCamera(K5WRenderStage* stage, K5WCamera* camera) {
  stage->camera = camera;
  return 0;
}
K5WLightSet* K5WRenderStage__GetLightSet(K5WRenderStage* stage) { return stage->lightSet; }
K5WFog* K5WRenderStage__GetFog(K5WRenderStage* stage) { return stage->fog; }
K5WCamera* K5WRenderStage__GetCamera(K5WRenderStage* stage) { return stage->camera; }
K5WPacketEntry* K5WRenderStage__GetPacketEntry(K5WRenderStage* stage) { return stage->currentEntry; }
K5WPacketEntry* K5WRenderStage__GetDefaultPacketEntry(K5WRenderStage* stage) { return stage->defaultEntry; }

// The index wraps at 256, so 256 addresses slot 0. A and B values of one index are separate.
int K5WRenderStage__SetUserA(K5WRenderStage* stage, uint32_t index, uint32_t value) {
  stage->user[index & 0xFF][0] = value;
  return 0;
}
int K5WRenderStage__SetUserB(K5WRenderStage* stage, uint32_t index, uint32_t value) {
  stage->user[index & 0xFF][1] = value;
  return 0;
}
uint32_t K5WRenderStage__GetUserA(K5WRenderStage* stage, uint32_t index) { return stage->user[index & 0xFF][0]; }
uint32_t K5WRenderStage__GetUserB(K5WRenderStage* stage, uint32_t index) { return stage->user[index & 0xFF][1]; }

// Returns the entry of an equal key or makes one; it does not become current until
// K5WRenderStage__SetPacketEntry.
K5WPacketEntry* K5WRenderStage__CreatePacketEntry(K5WRenderStage* stage, const K5WPacketKey* key) {
  const uint32_t h = Hash(key);
  K5WPacketEntry*& bucket = stage->entryBuckets[h & 0xFF];
  if (K5WPacketEntry* first = bucket) {
    K5WPacketEntry* e = first;
    do {
      if (Matches(e, key, h)) {
        // The ring's order carries no meaning, only where the search starts: with A, B, C and a
        // hit on C, the next walk goes C, B, A.
        if (e != first) {  // move to the front of its bucket
          Unlink(e);
          InsertAfter(first, e);
          bucket = e;
        }
        return e;
      }
      e = e->next;
    } while (e != first);
  }

  K5WContext* ctx = stage->ctx;
  auto* e = static_cast<K5WPacketEntry*>(K5WContext__AllocFrame(ctx, Units(sizeof(K5WPacketEntry))));
  *e = K5WPacketEntry{};
  e->hash = h;
  // A ring of one, so InsertAfter and Unlink need no null checks.
  e->next = e->prev = e;
  e->chunks = K5WContext__CreateList(ctx, key->sortKind, key->direction, key->extra);
  e->owner = stage;
  e->priority = key->priority;
  e->count = key->count;
  e->sortKind = key->sortKind;
  e->direction = key->direction;
  e->extra = key->extra;
  // Without textures the three arrays stay null.
  if (key->count) {
    const uint32_t n = key->count;
    e->ids = static_cast<uint32_t*>(K5WContext__AllocFrame(ctx, Units(n * sizeof(uint32_t))));
    e->textureObjects = static_cast<void**>(K5WContext__AllocFrame(ctx, Units(n * sizeof(void*))));
    e->useCounts = static_cast<uint32_t*>(K5WContext__AllocFrame(ctx, Units(n * sizeof(uint32_t))));
    // The ids are copied, so the caller's array need not outlive the call.
    std::memcpy(e->ids, key->ids, n * sizeof(uint32_t));
    std::memset(e->useCounts, 0, n * sizeof(uint32_t));
    // One zeroed frame-memory unit per texture, taken as one block: the first texture's unit lies at
    // its top, as frame memory is handed out downward.
    auto* units = static_cast<uint8_t*>(K5WContext__AllocFrame(ctx, n));
    std::memset(units, 0, size_t{n} * 16);
    // With n = 3, textures 0, 1 and 2 get byte offsets 32, 16 and 0.
    for (uint32_t i = 0; i < n; ++i) e->textureObjects[i] = units + size_t{n - 1 - i} * 16;
  }
  if (bucket) InsertAfter(bucket, e);
  bucket = e;
  // Reached for new entries only, so a reused entry stays in the list once.
  K5WCommandList__AddEntry(&stage->entries, K5W__OrderKey(key->priority), e);
  stage->entryCount += 1;
  return e;
}

// Must not be called between a packet's Begin and End: End closes the chunk on whichever list is
// current then.
int K5WRenderStage__SetPacketEntry(K5WRenderStage* stage, K5WPacketEntry* entry) {
  stage->currentEntry = entry;
  stage->current = entry->chunks;
  return 0;
}

// i must be below the entry's count; it is not checked here.
void* K5WPacketEntry__UseTexture(K5WPacketEntry* entry, uint32_t i) {
  entry->useCounts[i] += 1;
  return entry->textureObjects[i];
}

// ---- chunks ----

uint32_t* K5WRenderStage__BeginPacket(K5WRenderStage* stage, float key) {
  return K5WCommandList__BeginChunk(stage->current, K5W__OrderKey(key), 0);
}
// The integer is used as the order key unchanged, in the same list as the float-keyed chunks.
uint32_t* K5WRenderStage__BeginPacketKey(K5WRenderStage* stage, uint32_t key) {
  return K5WCommandList__BeginChunk(stage->current, key, 0);
}
void K5WRenderStage__EndPacket(K5WRenderStage* stage, uint32_t* end) { K5WCommandList__EndChunk(stage->current, end); }

uint32_t* K5WRenderStage__BeginPacketUnaligned(K5WRenderStage* stage, float key) {
  return K5WCommandList__BeginChunkUnaligned(stage->current, K5W__OrderKey(key), 0);
}
uint32_t* K5WRenderStage__BeginPacketKeyUnaligned(K5WRenderStage* stage, uint32_t key) {
  return K5WCommandList__BeginChunkUnaligned(stage->current, key, 0);
}
// Pairs with the unaligned Begin calls only.
void K5WRenderStage__EndPacketUnaligned(K5WRenderStage* stage, uint32_t* end) {
  K5WCommandList__EndChunkUnaligned(stage->current, end);
}

// Goes to the stage list, so changing the current entry before the matching End does no harm.
uint32_t* K5WRenderStage__BeginPrePacket(K5WRenderStage* stage) {
  return K5WCommandList__BeginChunk(stage->stageList, 0, 0);
}
void K5WRenderStage__EndPrePacket(K5WRenderStage* stage, uint32_t* end) {
  K5WCommandList__EndChunk(stage->stageList, end);
}
uint32_t* K5WRenderStage__BeginPrePacketUnaligned(K5WRenderStage* stage) {
  return K5WCommandList__BeginChunkUnaligned(stage->stageList, 0, 0);
}
void K5WRenderStage__EndPrePacketUnaligned(K5WRenderStage* stage, uint32_t* end) {
  K5WCommandList__EndChunkUnaligned(stage->stageList, end);
}
// Key 2 sorts these chunks after the build step at key 1.
uint32_t* K5WRenderStage__BeginPostPacket(K5WRenderStage* stage) {
  return K5WCommandList__BeginChunk(stage->stageList, 2, 0);
}
void K5WRenderStage__EndPostPacket(K5WRenderStage* stage, uint32_t* end) {
  K5WCommandList__EndChunk(stage->stageList, end);
}
uint32_t* K5WRenderStage__BeginPostPacketUnaligned(K5WRenderStage* stage) {
  return K5WCommandList__BeginChunkUnaligned(stage->stageList, 2, 0);
}
void K5WRenderStage__EndPostPacketUnaligned(K5WRenderStage* stage, uint32_t* end) {
  K5WCommandList__EndChunkUnaligned(stage->stageList, end);
}
