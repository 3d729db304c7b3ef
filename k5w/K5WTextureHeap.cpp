/*
 * Shares a fixed range of texture memory among textures that come and go from pass to pass. Blocks
 * cover the range without gaps and sit on circular lists through one sentinel, ordered by address,
 * by recency and by their part in the current pass. A pass runs BeginPass, then Place for the
 * textures to draw, then EndPass. Place decides order and sizes, and addresses are settled when
 * EndPass walks the blocks upwards. A placed descriptor and its block point at each other, and
 * both pointers have to change together.
 */
#include "k5w/K5WTextureHeap.h"

#include <bit>
#include <cstring>

namespace {

using Block = K5WTextureBlock;

// A block linked to itself is in no list, and a sentinel linked to itself is an empty list, so
// links must not be null.
void SelfLink(Block* b, int list) {
  b->links[list].next = b;
  b->links[list].prev = b;
}

bool Linked(const Block* b, int list) { return b->links[list].next != b; }

void Unlink(Block* b, int list) {
  Block* n = b->links[list].next;
  Block* p = b->links[list].prev;
  n->links[list].prev = p;
  p->links[list].next = n;
  SelfLink(b, list);
}

// Puts b just before ref (b->next == ref), taking it out of the list first.
void InsertBefore(Block* b, Block* ref, int list) {
  if (Linked(b, list)) Unlink(b, list);
  Block* p = ref->links[list].prev;
  b->links[list].next = ref;
  b->links[list].prev = p;
  p->links[list].next = b;
  ref->links[list].prev = b;
}

void InsertAfter(Block* b, Block* ref, int list) { InsertBefore(b, ref->links[list].next, list); }

void PushHead(K5WTextureHeap* heap, Block* b, int list) { InsertAfter(b, &heap->sentinel, list); }
void PushTail(K5WTextureHeap* heap, Block* b, int list) { InsertBefore(b, &heap->sentinel, list); }

Block* Head(K5WTextureHeap* heap, int list) { return heap->sentinel.links[list].next; }

// The block above b in address order (the sentinel after the top).
Block* Above(Block* b) { return b->links[K5W_TEXLIST_ADDRESS].prev; }
// From the sentinel the ends swap: Below gives the highest block and Above the lowest.
Block* Below(Block* b) { return b->links[K5W_TEXLIST_ADDRESS].next; }

void InitRecord(Block* b, uint32_t flags) {
  std::memset(static_cast<void*>(b), 0, sizeof(*b));
  for (int l = 0; l < K5W_TEXLIST_COUNT; l++) SelfLink(b, l);
  b->flags = flags;
}

// A free record of size bytes, inserted into the address list just before ref (just above it in
// address) and at the head of the recency list; none when the stack is empty.
Block* TakeRecord(K5WTextureHeap* heap, uint32_t size, Block* ref) {
  if (heap->stackTop == 0) return nullptr;
  Block* b = heap->stack[--heap->stackTop];
  InitRecord(b, K5W_TEXBLOCK_FREE);
  b->size = size;
  InsertBefore(b, ref, K5W_TEXLIST_ADDRESS);
  PushHead(heap, b, K5W_TEXLIST_RECENCY);
  return b;
}

// Leaves list membership, size and the in-use flag alone, so a block dropped in mid-pass stays
// unusable until BeginPass.
void Disown(Block* b) {
  if (b->owner) b->owner->block = nullptr;
  b->owner = nullptr;
  b->flags = (b->flags & ~K5W_TEXBLOCK_OWNED) | K5W_TEXBLOCK_FREE;
}

// The record's bytes vanish from the address list, so the caller has to account for its size in
// another block.
void GiveBack(K5WTextureHeap* heap, Block* b) {
  Disown(b);
  for (int l = 0; l < K5W_TEXLIST_COUNT; l++) {
    if (Linked(b, l)) Unlink(b, l);
  }
  b->flags = K5W_TEXBLOCK_FREE;
  heap->stack[heap->stackTop++] = b;
}

void EmptyList(K5WTextureHeap* heap, int list, uint32_t flag) {
  while (Head(heap, list) != &heap->sentinel) {
    Block* b = Head(heap, list);
    b->flags &= ~flag;
    Unlink(b, list);
  }
}

// The tail of the recency list is the most recently used end, since searches start at the head.
// The block must not be in use already, or its size would count twice in inUse.
void MarkInUse(K5WTextureHeap* heap, K5WTextureResidency* d) {
  Block* b = d->block;
  b->flags |= K5W_TEXBLOCK_IN_USE;
  PushTail(heap, b, K5W_TEXLIST_IN_USE);
  heap->inUse += d->size;
  PushTail(heap, b, K5W_TEXLIST_RECENCY);
}

bool Usable(const Block* b) { return !(b->flags & K5W_TEXBLOCK_IN_USE); }

// First fit from the least recently used block upwards in address order: a run of consecutive
// blocks not used in this pass, merged into its first block (the others' textures are evicted).
Block* FindRun(K5WTextureHeap* heap, uint32_t need) {
  Block* start = Head(heap, K5W_TEXLIST_RECENCY);
  if (start == &heap->sentinel) return nullptr;
  Block* runStart = nullptr;
  uint64_t runBytes = 0;
  Block* b = start;
  do {
    if (b == &heap->sentinel) {
      // wrapping from the top to the lowest block: the run cannot continue across it
      runStart = nullptr;
      runBytes = 0;
      b = Above(b);
      // Jumps to the loop test, so the search also ends when start is the lowest block.
      continue;
    }
    if (!Usable(b)) {
      runStart = nullptr;
      runBytes = 0;
    } else {
      if (runStart == nullptr) runStart = b;
      runBytes += b->size;
      if (runBytes >= need) {
        // The loop stops when b is the next neighbour, and b is merged after it. Blocks of 16, 16
        // and 32 with need 40 become one of 64, which Allocate then trims.
        while (Above(runStart) != b && runStart != b) {
          Block* other = Above(runStart);
          runStart->size += other->size;
          GiveBack(heap, other);
        }
        if (runStart != b) {
          runStart->size += b->size;
          GiveBack(heap, b);
        }
        Disown(runStart);
        PushHead(heap, runStart, K5W_TEXLIST_RECENCY);
        return runStart;
      }
    }
    b = Above(b);
  } while (b != start);
  return nullptr;
}

// Gathers free blocks, then blocks of textures not used in this pass, least recently used first,
// until they hold need bytes, into one free block at the lowest address.
Block* Compact(K5WTextureHeap* heap, uint32_t need) {
  // Pass 0 takes free blocks and pass 1 owned ones, so textures are evicted just when free space
  // falls short.
  uint64_t total = 0;
  for (int pass = 0; pass < 2 && total < need; pass++) {
    for (Block* b = Head(heap, K5W_TEXLIST_RECENCY); b != &heap->sentinel && total < need;
         b = b->links[K5W_TEXLIST_RECENCY].next) {
      bool free = (b->flags & K5W_TEXBLOCK_FREE) != 0;
      if (!Usable(b) || (b->flags & K5W_TEXBLOCK_CANDIDATE) || free != (pass == 0)) continue;
      b->flags |= K5W_TEXBLOCK_CANDIDATE;
      PushTail(heap, b, K5W_TEXLIST_CANDIDATE);
      total += b->size;
    }
  }
  if (total < need) return nullptr;
  while (Head(heap, K5W_TEXLIST_CANDIDATE) != &heap->sentinel) GiveBack(heap, Head(heap, K5W_TEXLIST_CANDIDATE));
  // Blocks in use keep their order but shift. From the bottom, 16 in use, 16 free, 16 in use, 16
  // free with need 32 become 32 free and then the two used ones, at offsets 32 and 48 once EndPass
  // has run.
  return TakeRecord(heap, uint32_t(total), &heap->sentinel);
}

bool Allocate(K5WTextureHeap* heap, K5WTextureResidency* d) {
  uint32_t need = d->size;
  Block* b = FindRun(heap, need);
  if (b == nullptr) b = Compact(heap, need);
  if (b == nullptr) return false;
  for (Block* n = Above(b); n != &heap->sentinel && (n->flags & K5W_TEXBLOCK_FREE) && Usable(n); n = Above(b)) {
    b->size += n->size;
    GiveBack(heap, n);
  }
  for (Block* n = Below(b); n != &heap->sentinel && (n->flags & K5W_TEXBLOCK_FREE) && Usable(n); n = Below(b)) {
    b->size += n->size;
    GiveBack(heap, n);
  }
  if (b->size < need) return false;
  if (b->size > need) {
    // A block of 64 with need 48 leaves a free 16 just above it. The size is cut after the record
    // is obtained, so a failure loses no bytes from the address list.
    if (TakeRecord(heap, b->size - need, b) == nullptr) return false;
    b->size = need;
  }
  b->flags = (b->flags & ~K5W_TEXBLOCK_FREE) | K5W_TEXBLOCK_OWNED | K5W_TEXBLOCK_PLACED;
  PushTail(heap, b, K5W_TEXLIST_PLACED);
  b->owner = d;
  d->block = b;
  return true;
}

}  // namespace

// The memset leaves base and size at 0, so the first block is empty until SetSize is called. The
// caller supplies the records and a stack with room for recordCount pointers, and both must
// outlive the heap.
void K5WTextureHeap__Init(K5WTextureHeap* heap, K5WTextureBlock* records, uint32_t recordCount,
                          K5WTextureBlock** stack) {
  std::memset(static_cast<void*>(heap), 0, sizeof(*heap));
  InitRecord(&heap->sentinel, K5W_TEXBLOCK_SENTINEL);
  heap->records = records;
  heap->recordCount = recordCount;
  heap->stack = stack;
  for (uint32_t i = 0; i < recordCount; i++) {
    InitRecord(&records[i], K5W_TEXBLOCK_FREE);
    stack[heap->stackTop++] = &records[i];
  }
  Block* b = TakeRecord(heap, heap->size, &heap->sentinel);
  if (b) b->address = heap->base;
}

void K5WTextureHeap__SetBase(K5WTextureHeap* heap, uint32_t base) {
  heap->base = base;
  K5WTextureHeap__Reset(heap);
}

void K5WTextureHeap__SetSize(K5WTextureHeap* heap, uint32_t size) {
  heap->size = size;
  K5WTextureHeap__Reset(heap);
}

void K5WTextureHeap__Reset(K5WTextureHeap* heap) {
  EmptyList(heap, K5W_TEXLIST_IN_USE, K5W_TEXBLOCK_IN_USE);
  heap->inUse = 0;
  while (Below(&heap->sentinel) != &heap->sentinel) GiveBack(heap, Below(&heap->sentinel));
  Block* b = TakeRecord(heap, heap->size, &heap->sentinel);
  if (b) b->address = heap->base;
}

// The records are not pushed back on the stack, so Init must run before the heap is used again.
void K5WTextureHeap__Release(K5WTextureHeap* heap) {
  while (Below(&heap->sentinel) != &heap->sentinel) {
    Block* b = Below(&heap->sentinel);
    for (int l = 0; l < K5W_TEXLIST_COUNT; l++) {
      if (Linked(b, l)) Unlink(b, l);
    }
  }
  for (int l = 0; l < K5W_TEXLIST_COUNT; l++) SelfLink(&heap->sentinel, l);
}

void K5WTextureHeap__BeginPass(K5WTextureHeap* heap) {
  EmptyList(heap, K5W_TEXLIST_PLACED, K5W_TEXBLOCK_PLACED);
  EmptyList(heap, K5W_TEXLIST_MOVED, K5W_TEXBLOCK_MOVED);
  EmptyList(heap, K5W_TEXLIST_IN_USE, K5W_TEXBLOCK_IN_USE);
  heap->inUse = 0;
}

int K5WTextureHeap__Place(K5WTextureHeap* heap, K5WTextureResidency* const* descriptors, int count) {
  heap->stamp++;
  // Blocks in use are counted in inUse already, and the stamp keeps a descriptor listed twice from
  // counting twice: with size 100 and inUse 40, A, A, B of 30 each come to 100 and fit.
  uint64_t need = heap->inUse;
  for (int i = 0; i < count; i++) {
    K5WTextureResidency* d = descriptors[i];
    bool resident = d->block && (d->block->flags & K5W_TEXBLOCK_IN_USE);
    if (!resident && d->stamp != heap->stamp) {
      d->stamp = heap->stamp;
      need += d->size;
    }
  }
  if (need > heap->size) return 15;
  EmptyList(heap, K5W_TEXLIST_CANDIDATE, K5W_TEXBLOCK_CANDIDATE);
  // Resident textures are marked before anything is allocated; otherwise room for one descriptor
  // could be made by evicting a later one.
  for (int i = 0; i < count; i++) {
    K5WTextureResidency* d = descriptors[i];
    heap->requested += d->size;
    if (d->block && !(d->block->flags & K5W_TEXBLOCK_IN_USE)) MarkInUse(heap, d);
  }
  int result = 0;
  for (int i = 0; i < count; i++) {
    K5WTextureResidency* d = descriptors[i];
    if (d->block) continue;
    if (Allocate(heap, d)) {
      MarkInUse(heap, d);
    } else {
      result = 15;  // the texture stays without a block: not resident
    }
  }
  return result;
}

void K5WTextureHeap__EndPass(K5WTextureHeap* heap) {
  uint32_t running = heap->base;
  for (Block* b = Above(&heap->sentinel); b != &heap->sentinel; b = Above(b)) {
    b->prevAddress = b->address;
    b->address = running;
    if (b->flags & K5W_TEXBLOCK_PLACED) {
      heap->placed += b->size;
    } else if ((b->flags & K5W_TEXBLOCK_OWNED) && b->address != b->prevAddress) {
      heap->moved += b->size;
      b->flags |= K5W_TEXBLOCK_MOVED;
      // Read from tail to head, the moved list gives blocks going up from the highest and then
      // blocks going down from the lowest, an order in which no copy lands on another block's
      // unmoved data.
      if (b->address < b->prevAddress) {
        PushHead(heap, b, K5W_TEXLIST_MOVED);
      } else {
        PushTail(heap, b, K5W_TEXLIST_MOVED);
      }
    }
    running += b->size;
  }
}

void K5WTextureHeap__ClearStatistics(K5WTextureHeap* heap) {
  heap->requested = 0;
  heap->placed = 0;
  heap->moved = 0;
}

// Both 0 and 1 give 1, and 5 gives 8. n must not exceed 2^31, beyond which bit_ceil has no result
// in 32 bits.
uint32_t K5WTextureHeap__RoundUpPow2(uint32_t n) { return n <= 1 ? 1 : std::bit_ceil(n); }

// Forgets the block without telling it, so a descriptor that is placed goes through DropResidency
// instead.
void K5WTexture__ClearResidency(K5WTextureResidency* residency) {
  std::memset(static_cast<void*>(residency), 0, sizeof(*residency));
}

void K5WTexture__DropResidency(K5WTextureResidency* residency) {
  if (residency->block) Disown(residency->block);
  residency->block = nullptr;
}
