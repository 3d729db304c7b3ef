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

E_Block Get(const E_Block* b) {
  Unpoison(b, sizeof(E_Block));
  E_Block h;
  std::memcpy(&h, b, sizeof h);
  Poison(b, sizeof(E_Block));
  return h;
}
void Put(E_Block* b, const E_Block& h) {
  Unpoison(b, sizeof(E_Block));
  std::memcpy(b, &h, sizeof h);
  Poison(b, sizeof(E_Block));
}
uint32_t Size(const E_Block* b) { return Get(b).size; }
E_Block* Link1(const E_Block* b) { return Get(b).link1; }
E_Block* Link2(const E_Block* b) { return Get(b).link2; }
void SetSize(E_Block* b, uint32_t v) {
  E_Block h = Get(b);
  h.size = v;
  Put(b, h);
}
void SetLink1(E_Block* b, E_Block* v) {
  E_Block h = Get(b);
  h.link1 = v;
  Put(b, h);
}
void SetLink2(E_Block* b, E_Block* v) {
  E_Block h = Get(b);
  h.link2 = v;
  Put(b, h);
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

// The first free block from the top of at least `need` bytes, with its header; NULL when none fits.
// Every free block above the lowest one is at most `holeBound` bytes: a larger request goes straight
// to the lowest block. A walk that passes every block above the lowest one makes the bound exact.
E_Block* FirstFitLocked(E_Pool* p, uint32_t need, E_Block* h) {
  E_Block* lowest = Link1(p->arenaStart);
  if (need > p->holeBound) {
    if (!lowest) return nullptr;
    *h = Get(lowest);
    return h->size >= need ? lowest : nullptr;
  }
  uint32_t largest = 0;  // of the blocks passed
  for (E_Block* b = p->freeList; b && b != p->arenaStart;) {
    *h = Get(b);
    if (b == lowest) p->holeBound = largest;
    if (h->size >= need) return b;
    if (h->size > largest) largest = h->size;
    b = h->link2;
  }
  return nullptr;
}

// A free block of `size` bytes was made or grown: the bound on the blocks above the lowest one takes
// it in, or, when it is the lowest, the one above it (which may have been the lowest before).
void RaiseHoleBound(E_Pool* p, E_Block* b, uint32_t size) {
  if (Link2(b) == p->arenaStart) {
    E_Block* above = Link1(b);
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
    nb = b;
    need = h.size;
  } else {
    // carved from the top end; the free block keeps its place
    SetSize(b, h.size - need);
    nb = Above(b, h.size - need);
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

void FreeLocked(E_Pool* p, E_Block* b) {
  E_Block h = Get(b);
  const uint32_t size = h.size;
  p->usedBytes -= int(size - 16);
  p->usedBytesWithHeaders -= int(size);
  p->freeBytes += int(size);
  // out of the used list
  E_Block* older = h.link1;
  E_Block* newer = h.link2;
  if (newer)
    SetLink1(newer, older);
  else
    p->used = older;
  if (older) SetLink2(older, newer);
  Poison(Bytes(b) + 16, size - 16);
  // the first free block at or below it (the sentinel ends the walk), found from the finger
  E_Block* f = p->finger ? p->finger : p->arenaStart;
  if (f != p->arenaStart && f > b) {
    while (f != p->arenaStart && f > b) f = Link2(f);
  } else {
    for (E_Block* up = Link1(f); up && up < b; up = Link1(f)) f = up;
  }
  E_Block* blk;
  if (f != p->arenaStart && Above(f, Size(f)) == b) {
    SetSize(f, Size(f) + size);
    blk = f;
    h = E_Block{};
    Put(b, h);  // the merged header is free space now
  } else {
    E_Block* above = Link1(f);
    E_Block nh{};
    nh.size = size;
    nh.link1 = above;
    nh.link2 = f;
    nh.mark = Tag(kFreeTag, b);
    Put(b, nh);
    SetLink1(f, b);
    if (above)
      SetLink2(above, b);
    else
      p->freeList = b;
    blk = b;
  }
  // merge with the free block directly above
  E_Block* above = Link1(blk);
  if (above && Above(blk, Size(blk)) == above) {
    const E_Block ah = Get(above);
    SetSize(blk, Size(blk) + ah.size);
    SetLink1(blk, ah.link1);
    if (ah.link1)
      SetLink2(ah.link1, blk);
    else
      p->freeList = blk;
    Put(above, E_Block{});
  }
  RaiseHoleBound(p, blk, Size(blk));
  p->finger = blk;
}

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

void* E_realloc(E_Pool* pool, void* old, size_t size) {
  E_Pool* p = PoolOf(pool);
  if (!p) return nullptr;
  if (!old) return Allocate(p, size);
  if (size == 0) {
    E_free(p, old);
    return nullptr;
  }
  const int oldPayload = E_blockPayload(p, old);
  if (oldPayload == 0) {
    PlatformLog("E_realloc: refused %p (not a used block of the pool)\n", old);
    return nullptr;
  }
  void* r = Allocate(p, size);
  if (!r) return nullptr;
  const size_t n = size < size_t(oldPayload) ? size : size_t(oldPayload);
  Unpoison(old, n);  // the old block's unused tail is copied as it stands
  std::memcpy(r, old, n);
  E_free(p, old);
  return r;
}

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
