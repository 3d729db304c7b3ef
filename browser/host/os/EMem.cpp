// The memory pools (see EMem.h): first-fit allocation from the free list, merging on free, the
// out-of-memory reserve and hooks, block checks and AddressSanitizer poisoning.
#include "browser/host/os/EMem.h"

#include <cstring>

#include "platform/ConsoleMemory.h"
#include "platform/PlatformLog.h"

#if defined(__SANITIZE_ADDRESS__)
#define E_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E_POOL_ASAN 1
#endif
#endif
#ifdef E_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The smallest block a caller may hand over; below this E_init refuses.
constexpr size_t kMinPoolBytes = 268;
constexpr size_t kMaxRequest = 0x7fff0000u;

E_Pool* gDefault = nullptr;

// Marks in the fourth header word: a tag tied to the block's address in the high 28 bits, the unused
// tail of a used block's payload (0-15 bytes) in the low 4.
constexpr uint32_t kUsedTag = 0x55534544u;  // "USED"
constexpr uint32_t kFreeTag = 0x46524545u;  // "FREE"
uint32_t Tag(uint32_t tag, const E_Block* b) { return (tag ^ (uint32_t(reinterpret_cast<uintptr_t>(b)) << 1)) & ~0xFu; }

// ---- Poisoning (AddressSanitizer builds): headers, free areas and used tails are poisoned; the
// allocator opens a header for each access.
#ifdef E_POOL_ASAN
void Poison(const void* p, size_t n) {
  if (n) ASAN_POISON_MEMORY_REGION(p, n);
}
void Unpoison(const void* p, size_t n) {
  if (n) ASAN_UNPOISON_MEMORY_REGION(p, n);
}
// A block header is poisoned whole; anything else (a caller's bytes) is not.
bool LooksPoisoned(const void* p) {
  auto* c = static_cast<const char*>(p);
  return __asan_address_is_poisoned(c) && __asan_address_is_poisoned(c + 8);
}
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
bool LooksPoisoned(const void*) { return true; }
#endif

// A header is read and changed in place, past its poisoning: it stays poisoned from the Put that made it
// until E_term (a free area, which holds the headers of blocks merged into it, is poisoned whole, and
// a payload never reaches back over its own header). Opening and closing the poisoning for every
// access cost more than the rest of the allocator.
#ifdef E_POOL_ASAN
#define E_HEADER_ACCESS __attribute__((no_sanitize("address")))
#else
#define E_HEADER_ACCESS
#endif
E_HEADER_ACCESS E_Block Get(const E_Block* b) { return *b; }
E_HEADER_ACCESS void Write(E_Block* b, const E_Block& h) { *b = h; }
void Put(E_Block* b, const E_Block& h) {
  Write(b, h);
  Poison(b, sizeof(E_Block));
}
uint32_t Size(const E_Block* b) { return Get(b).size; }
E_Block* Link1(const E_Block* b) { return Get(b).link1; }
E_Block* Link2(const E_Block* b) { return Get(b).link2; }
void SetLink1(E_Block* b, E_Block* v) {
  E_Block h = Get(b);
  h.link1 = v;
  Write(b, h);
}
void SetLink2(E_Block* b, E_Block* v) {
  E_Block h = Get(b);
  h.link2 = v;
  Write(b, h);
}

uint8_t* Bytes(E_Block* b) { return reinterpret_cast<uint8_t*>(b); }
E_Block* At(uint8_t* p) { return reinterpret_cast<E_Block*>(p); }
E_Block* Above(E_Block* b, uint32_t size) { return At(Bytes(b) + size); }

E_Pool* PoolOf(E_Pool* pool) { return pool ? pool : gDefault; }

void Lock(E_Pool* p) { OS_mutex_lock(p->mutex); }
void Unlock(E_Pool* p) { OS_mutex_unlock(p->mutex); }

bool InArena(E_Pool* p, const void* q) {
  auto* c = static_cast<const uint8_t*>(q);
  return c >= Bytes(p->arenaStart) && c < p->arenaEnd;
}

// The smallest request (block size) of each class of fitFrom.
constexpr uint32_t kFitClassMin[E_FIT_CLASSES] = {24, 32, 48, 64};

int FitClass(uint32_t need) {
  int c = 0;
  while (c + 1 < E_FIT_CLASSES && kFitClassMin[c + 1] <= need) ++c;
  return c;
}

// The first free block from the top of at least `need` bytes, with its header; NULL when none fits.
// Every free block above the lowest one is at most `holeBound` bytes: a larger request goes straight
// to the lowest block. A walk that passes every block above the lowest one makes the bound exact. The
// walk starts at the class's hint and moves the hint down past blocks too small for the class.

E_Block* FirstFitLocked(E_Pool* p, uint32_t need, E_Block* h) {
  E_Block* lowest = Link1(p->arenaStart);
  if (need > p->holeBound) {
    if (!lowest) return nullptr;
    *h = Get(lowest);
    return h->size >= need ? lowest : nullptr;
  }
  const int c = FitClass(need);
  const uint32_t classMin = kFitClassMin[c];
  E_Block* b = p->fitFrom[c] ? p->fitFrom[c] : p->freeList;
  // of the blocks passed; those above a starting hint are all below the class's smallest request
  uint32_t largest = b == p->freeList ? 0 : classMin - 8;
  bool advancing = true;  // every block passed so far fits no request of the class
  while (b && b != p->arenaStart) {
    *h = Get(b);
    if (b == lowest) p->holeBound = largest;
    if (h->size >= need) return b;
    if (h->size > largest) largest = h->size;
    if (advancing && h->size < classMin)
      p->fitFrom[c] = h->link2;
    else
      advancing = false;
    b = h->link2;
  }
  return nullptr;
}

// The free block `gone` left the list and `next` took its place in the order (every free block above
// `next` was above `gone`): a hint at `gone` moves to `next`.
void FitFromReplace(E_Pool* p, E_Block* gone, E_Block* next) {
  for (E_Block*& from : p->fitFrom)
    if (from == gone) from = next;
}

// A free block was made or grown to `size` bytes: a hint below it no longer holds for the classes whose
// smallest request it fits, and moves up to it.
void FitFromRaise(E_Pool* p, E_Block* blk, uint32_t size) {
  for (int c = 0; c < E_FIT_CLASSES && kFitClassMin[c] <= size; ++c)
    if (p->fitFrom[c] && p->fitFrom[c] < blk) p->fitFrom[c] = blk;
}

// A free block with header `bh` was made or grown: the bound on the blocks above the lowest one takes
// it in, or, when it is the lowest, the one above it (which may have been the lowest before).
void RaiseHoleBound(E_Pool* p, const E_Block& bh) {
  uint32_t size = bh.size;
  if (bh.link2 == p->arenaStart) {
    E_Block* above = bh.link1;
    if (!above) return;
    size = Size(above);
  }
  if (size > p->holeBound) p->holeBound = size;
}

// Takes a block of `need` bytes (a multiple of 8, header included) from the free list; NULL when none
// fits. The tail mark records the bytes between `want` and the payload's end.
void* TakeLocked(E_Pool* p, uint32_t need, size_t want) {
  E_Block h;
  E_Block* b = FirstFitLocked(p, need, &h);
  if (!b) return nullptr;
  E_Block* nb;
  if (h.size - need < 16) {
    // the whole block: out of the free list
    E_Block* above = h.link1;
    E_Block* below = h.link2;
    if (above)
      SetLink2(above, below);
    else
      p->freeList = below;
    if (below) SetLink1(below, above);
    if (p->finger == b) p->finger = below ? below : p->arenaStart;
    FitFromReplace(p, b, below ? below : p->arenaStart);
    nb = b;
    need = h.size;
  } else {
    // carved from the top end; the free block keeps its place
    E_Block shrunk = h;
    shrunk.size = h.size - need;
    Put(b, shrunk);
    nb = Above(b, shrunk.size);
  }
  const uint32_t payload = need - 16;
  E_Block used{};
  used.size = need;
  used.link1 = p->used;
  used.link2 = nullptr;
  used.mark = Tag(kUsedTag, nb) | uint32_t(payload - want);
  Put(nb, used);
  if (p->used) SetLink2(p->used, nb);
  p->used = nb;
  p->usedBytes += int(payload);
  p->usedBytesWithHeaders += int(need);
  p->freeBytes -= int(need);
  if (p->usedBytesWithHeaders > p->peak) p->peak = p->usedBytesWithHeaders;
  uint8_t* data = Bytes(nb) + 16;
  Unpoison(data, want);
  Poison(data + want, payload - want);
  return data;
}

uint32_t BlockSize(size_t size) { return uint32_t(((size + 7) & ~size_t(7)) + 16); }

// The used block whose payload is p, or NULL (with the reason for the log).
E_Block* UsedBlockLocked(E_Pool* p, const void* q, const char** why) {
  auto* c = static_cast<const uint8_t*>(q);
  *why = "not in the pool";
  if (!q || c <= reinterpret_cast<const uint8_t*>(p) || c >= p->arenaEnd) return nullptr;
  E_Block* b = At(const_cast<uint8_t*>(c) - 16);
  if (!InArena(p, b) || (reinterpret_cast<uintptr_t>(c) & 7) != 0) return nullptr;
  *why = "not the start of a used block";
  if (!LooksPoisoned(b)) return nullptr;
  const E_Block h = Get(b);
  if (h.size < 16 || (h.size & 7) != 0 || (h.mark & ~0xFu) != Tag(kUsedTag, b)) return nullptr;
  if (h.size > size_t(p->arenaEnd - Bytes(b))) return nullptr;
  E_Block* older = h.link1;
  E_Block* newer = h.link2;
  if ((older && !InArena(p, older)) || (newer && !InArena(p, newer))) return nullptr;
  // the used list must lead through it both ways
  if (newer ? Link1(newer) != b : p->used != b) return nullptr;
  if (older && Link2(older) != b) return nullptr;
  return b;
}

// Takes a used block out of the used list and the counters and clears its header, so that it is no
// longer a used block (a second free of it is refused); answers its size. The bytes are not free yet.
uint32_t UnuseLocked(E_Pool* p, E_Block* b) {
  const E_Block h = Get(b);
  const uint32_t size = h.size;
  p->usedBytes -= int(size - 16);
  p->usedBytesWithHeaders -= int(size);
  p->freeBytes += int(size);
  E_Block* older = h.link1;
  E_Block* newer = h.link2;
  if (newer)
    SetLink1(newer, older);
  else
    p->used = older;
  if (older) SetLink2(older, newer);
  Put(b, E_Block{});
  Poison(Bytes(b) + 16, size - 16);
  return size;
}

// Puts the `size` bytes at b (headers of former blocks inside cleared) into the free list, merged
// with the free blocks directly below and above.
void AddFreeLocked(E_Pool* p, E_Block* b, uint32_t size) {
  // the first free block at or below it (the sentinel ends the walk), found from the finger
  E_Block* f = p->finger ? p->finger : p->arenaStart;
  if (f != p->arenaStart && f > b) {
    while (f != p->arenaStart && f > b) f = Link2(f);
  } else {
    for (E_Block* up = Link1(f); up && up < b; up = Link1(f)) f = up;
  }
  // The merged block's header is kept here and written once at the end: a header read right after
  // it was written stalls on the store.
  E_Block fh = Get(f);
  E_Block* blk;
  E_Block bh;
  if (f != p->arenaStart && Above(f, fh.size) == b) {
    blk = f;
    bh = fh;
    bh.size += size;
  } else {
    blk = b;
    bh = E_Block{};
    bh.size = size;
    bh.link1 = fh.link1;
    bh.link2 = f;
    bh.mark = Tag(kFreeTag, b);
    fh.link1 = b;
    Put(f, fh);
  }
  // merge with the free block directly above
  E_Block* above = bh.link1;
  if (above && Above(blk, bh.size) == above) {
    const E_Block ah = Get(above);
    bh.size += ah.size;
    bh.link1 = ah.link1;
    Put(above, E_Block{});
    FitFromReplace(p, above, blk);
  }
  if (bh.link1)
    SetLink2(bh.link1, blk);
  else
    p->freeList = blk;
  Put(blk, bh);
  RaiseHoleBound(p, bh);
  FitFromRaise(p, blk, bh.size);
  p->finger = blk;
}

void FreeLocked(E_Pool* p, E_Block* b) { AddFreeLocked(p, b, UnuseLocked(p, b)); }

// The calling thread's hook slot that has not fired, or kNoSlot.
constexpr int kNoSlot = -1;
int SlotOf(E_Pool* p, OS_thread_t self) {
  for (int i = 0; i < E_HOOK_SLOTS; i++)
    if (p->hooks[i].state == E_HOOK_ARMED && p->hooks[i].thread == self) return i;
  return kNoSlot;
}

void* Allocate(E_Pool* p, size_t size) {
  if (size == 0) return nullptr;
  Lock(p);
  void* r = size <= kMaxRequest ? TakeLocked(p, BlockSize(size), size) : nullptr;
  if (r) {
    Unlock(p);
    return r;
  }
  // out of memory: the reserve makes room for the other threads, shrinking to two thirds
  if (p->reserve) {
    E_Block* rb = At(static_cast<uint8_t*>(p->reserve) - 16);
    FreeLocked(p, rb);
    const int next = p->reserveSize * 2 / 3;
    p->reserve = next > 0 ? TakeLocked(p, BlockSize(size_t(next)), size_t(next)) : nullptr;
    p->reserveSize = p->reserve ? next : 0;
  }
  Unlock(p);
  // the thread lookup takes the layer's own locks, which allocate: never under the pool's lock
  const OS_thread_t self = OS_thread_self();
  Lock(p);
  E_AllocErrorHook hook = nullptr;
  const int slot = SlotOf(p, self);
  if (slot >= 0 && p->hooks[slot].hook) {
    p->hooks[slot].state = E_HOOK_FIRED;
    hook = p->hooks[slot].hook;
  }
  Unlock(p);
  if (hook) hook();
  return nullptr;
}

}  // namespace

int E_init(int defaultFlag, void* block, size_t size) {
  if (defaultFlag == 0) gDefault = nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  if (!block || size <= kMinPoolBytes || (start & 7) != 0 || !PlatformIs32BitAddress(block, size)) return E_ERROR;
  const uintptr_t arena = (start + sizeof(E_Pool) + 7) & ~uintptr_t(7);
  const uintptr_t end = (start + size) & ~uintptr_t(7);
  if (end <= arena || end - arena < 16 + 32) return E_ERROR;
  Unpoison(block, size);
  auto* p = static_cast<E_Pool*>(block);
  std::memset(p, 0, sizeof *p);
  p->arenaStart = At(reinterpret_cast<uint8_t*>(arena));
  p->arenaEnd = reinterpret_cast<uint8_t*>(end);
  E_Block* big = Above(p->arenaStart, 16);
  const uint32_t bigSize = uint32_t(end - arena - 16);
  E_Block sentinel{};
  sentinel.link1 = big;
  sentinel.mark = Tag(kFreeTag, p->arenaStart);
  E_Block bh{};
  bh.size = bigSize;
  bh.link2 = p->arenaStart;
  bh.mark = Tag(kFreeTag, big);
  Put(p->arenaStart, sentinel);
  Put(big, bh);
  Poison(Bytes(big) + 16, bigSize - 16);
  p->freeList = big;
  p->finger = p->arenaStart;
  p->freeBytes = int(bigSize);
  if (OS_mutex_init(&p->mutexObj, nullptr) != 0) return E_ERROR;
  p->mutex = &p->mutexObj;
  if (defaultFlag == 0) gDefault = p;
  p->reserve = TakeLocked(p, BlockSize(E_RESERVE_SIZE), E_RESERVE_SIZE);
  p->reserveSize = p->reserve ? E_RESERVE_SIZE : 0;
  return E_OK;
}

void E_term(E_Pool* pool) {
  E_Pool* p = PoolOf(pool);
  if (!p) return;
  OS_mutex_destroy(&p->mutexObj);
  p->mutex = nullptr;
  if (p->reserve) FreeLocked(p, At(static_cast<uint8_t*>(p->reserve) - 16));
  p->reserve = nullptr;
  p->reserveSize = 0;
  if (!pool || pool == gDefault) gDefault = nullptr;
  // the host owns the block again, whole
  Unpoison(p, size_t(p->arenaEnd - reinterpret_cast<uint8_t*>(p)));
}

void* E_malloc(E_Pool* pool, size_t size) {
  E_Pool* p = PoolOf(pool);
  return p ? Allocate(p, size) : nullptr;
}

void* E_tryMalloc(E_Pool* pool, size_t size) {
  E_Pool* p = PoolOf(pool);
  if (!p || size == 0 || size > kMaxRequest) return nullptr;
  Lock(p);
  void* r = TakeLocked(p, BlockSize(size), size);
  Unlock(p);
  return r;
}

void* E_calloc(E_Pool* pool, size_t size) {
  void* r = E_malloc(pool, size);
  if (r) std::memset(r, 0, size);
  return r;
}

namespace {

// E_realloc, and with probe set E_tryRealloc (the new block asked as E_tryMalloc asks).
void* Reallocate(E_Pool* pool, void* old, size_t size, bool probe) {
  E_Pool* p = PoolOf(pool);
  if (!p) return nullptr;
  if (!old) return probe ? E_tryMalloc(p, size) : Allocate(p, size);
  if (size == 0) {
    E_free(p, old);
    return nullptr;
  }
  const int oldPayload = E_blockPayload(p, old);
  if (oldPayload == 0) {
    PlatformLog("E_realloc: refused %p (not a used block of the pool)\n", old);
    return nullptr;
  }
  void* r = probe ? E_tryMalloc(p, size) : Allocate(p, size);
  if (!r) return nullptr;
  const size_t n = size < size_t(oldPayload) ? size : size_t(oldPayload);
  Unpoison(old, n);  // the old block's unused tail is copied as it stands
  std::memcpy(r, old, n);
  E_free(p, old);
  return r;
}

}  // namespace

void* E_realloc(E_Pool* pool, void* old, size_t size) { return Reallocate(pool, old, size, false); }
void* E_tryRealloc(E_Pool* pool, void* old, size_t size) { return Reallocate(pool, old, size, true); }

int E_free(E_Pool* pool, void* q) {
  E_Pool* p = PoolOf(pool);
  if (!p || !p->mutex) return E_ERROR;
  Lock(p);
  const char* why = nullptr;
  E_Block* b = UsedBlockLocked(p, q, &why);
  if (b) FreeLocked(p, b);
  Unlock(p);
  if (!b) {
    PlatformLog("E_free: refused %p (%s)\n", q, why);
    return E_ERROR;
  }
  return E_OK;
}

int E_freeMany(E_Pool* pool, void* const* blocks, int count) {
  E_Pool* p = PoolOf(pool);
  if (!p || !p->mutex) return count > 0 ? count : 0;
  // Blocks freed one after another often lie side by side: a run of neighbours is taken out of the
  // used list block by block and put into the free list as one area. Coalescing leaves the same free
  // list whatever the order of the frees.
  int refused = 0;
  E_Block* start = nullptr;  // the run being gathered
  uint32_t size = 0;
  Lock(p);
  for (int i = 0; i < count; i++) {
    const char* why = nullptr;
    E_Block* b = UsedBlockLocked(p, blocks[i], &why);
    if (!b) {
      // the log line is written after the lock is let go, as E_free writes it
      Unlock(p);
      PlatformLog("E_free: refused %p (%s)\n", blocks[i], why);
      refused++;
      Lock(p);
      continue;
    }
    const uint32_t n = UnuseLocked(p, b);
    if (start && Above(b, n) == start) {
      start = b;
      size += n;
    } else if (start && Above(start, size) == b) {
      size += n;
    } else {
      if (start) AddFreeLocked(p, start, size);
      start = b;
      size = n;
    }
  }
  if (start) AddFreeLocked(p, start, size);
  Unlock(p);
  return refused;
}

int E_blockPayload(E_Pool* pool, const void* q) {
  E_Pool* p = PoolOf(pool);
  if (!p || !p->mutex) return 0;
  Lock(p);
  const char* why = nullptr;
  E_Block* b = UsedBlockLocked(p, q, &why);
  const int n = b ? int(Size(b) - 16) : 0;
  Unlock(p);
  return n;
}

E_AllocErrorHook E_setAllocErrorHook(E_Pool* pool, E_AllocErrorHook hook) {
  E_Pool* p = PoolOf(pool);
  if (!p) return nullptr;
  const OS_thread_t self = OS_thread_self();
  Lock(p);
  E_AllocErrorHook previous = nullptr;
  int slot = kNoSlot;
  for (int i = 0; i < E_HOOK_SLOTS && slot < 0; i++)
    if (p->hooks[i].state != E_HOOK_FREE && p->hooks[i].thread == self) slot = i;
  if (slot >= 0) {
    previous = p->hooks[slot].hook;
    p->hooks[slot].hook = hook;  // a fired hook stays fired
  } else {
    for (int i = 0; i < E_HOOK_SLOTS; i++) {
      if (p->hooks[i].state == E_HOOK_FREE) {
        p->hooks[i] = E_HookSlot{E_HOOK_ARMED, self, hook};
        break;
      }
    }
  }
  Unlock(p);
  return previous;
}

E_Pool* E_getPool(E_Pool* pool) { return PoolOf(pool); }

int E_listFree(E_Pool* pool, E_FreeArea* out, int max) {
  E_Pool* p = PoolOf(pool);
  if (!p || !p->mutex) return 0;
  Lock(p);
  int n = 0;
  for (E_Block* b = p->freeList; b && b != p->arenaStart; b = Link2(b), n++)
    if (out && n < max) out[n] = E_FreeArea{b, int(Size(b))};
  Unlock(p);
  return n;
}

void* E_hostMalloc(size_t size) {
  if (!gDefault) return nullptr;
  E_AllocErrorHook previous = E_setAllocErrorHook(nullptr, nullptr);
  void* r = E_malloc(nullptr, size);
  E_setAllocErrorHook(nullptr, previous);
  return r;
}

void E_hostFree(void* p) {
  if (gDefault) E_free(nullptr, p);
}
