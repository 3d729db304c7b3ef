// The browser's memory pools: every byte the browser allocates comes from a pool laid over a block the
// host hands over (the host gives 4 MB of console memory).
//
// A pool is a first-fit allocator: a used list in allocation order, a free list in descending address
// order with neighbours merged on free, an 8 KB reserve given back (and re-made at two thirds) when an
// allocation fails, and one out-of-memory hook per thread that fires at most once. Every block has a
// 16-byte header with 32-bit links, so the block must lie in console memory; payloads are 8-byte
// aligned (no type that needs 16-byte alignment may live in pool memory). A pointer that is not a used
// block of the pool is refused by E_free with a log line and the pool is left untouched. Under
// AddressSanitizer headers, free areas and the unused tail of every block are poisoned.
//
// Every call given a NULL pool uses the default pool. All calls are thread-safe; a hook runs after the
// pool's lock is released (it may allocate or post messages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/host/os/OSTask.h"
#include "platform/p32.h"

// The header before every block's payload and of every free area.
struct E_Block {
  uint32_t size;       // whole block with its header, a multiple of 8 (0: the free list's sentinel)
  p32<E_Block> link1;  // used: the block allocated before; free: the next free block above
  p32<E_Block> link2;  // used: the block allocated after; free: the next free block below
  uint32_t mark;       // whether the block is used or free (checked on free), and its unused tail
};
static_assert(sizeof(E_Block) == 16);

using E_AllocErrorHook = void (*)();

constexpr int E_HOOK_SLOTS = 16;
constexpr int E_RESERVE_SIZE = 8192;
constexpr int E_HEADER_SIZE = 16;
constexpr int E_FIT_CLASSES = 4;

// A hook slot's life: armed by its thread, fired at most once.
enum E_HookState : int {
  E_HOOK_FREE = 0,
  E_HOOK_ARMED = 1,
  E_HOOK_FIRED = 2,
};

// Results of the pool's calls.
enum E_Result : int {
  E_OK = 0,
  E_ERROR = -1,
};

struct E_HookSlot {
  int state;  // E_HookState
  OS_thread_t thread;
  E_AllocErrorHook hook;
};

// The pool's own record, at the start of its block.
struct E_Pool {
  E_Block* used;        // the most recent allocation
  E_Block* arenaStart;  // the sentinel of the free list
  E_Block* freeList;    // the free block at the highest address
  uint8_t* arenaEnd;
  int usedBytes;             // payload bytes of the used blocks
  int usedBytesWithHeaders;  // block bytes of the used blocks
  int freeBytes;             // bytes not in used blocks
  int peak;                  // the highest usedBytesWithHeaders so far
  OS_mutex_obj mutexObj;
  OS_mutex_t mutex;
  void* reserve;
  int reserveSize;
  E_HookSlot hooks[E_HOOK_SLOTS];
  // A free block (or the sentinel) near the last free: a freed block's place in the free list is
  // looked for from here, up or down, so that freeing near the last freed place does not walk the
  // whole list. The place found is the one a walk from the head finds.
  E_Block* finger;
  // Not below the size of any free block above the lowest one: a request larger than this is met by
  // the lowest block or not at all, without a walk.
  uint32_t holeBound;
  // Per class of request sizes: a free block (or the sentinel) above which every free block is smaller
  // than the class's smallest request, so a walk for a request of the class may start there and finds
  // the block a walk from the head finds; NULL: from the head. Small holes high in the arena that fit
  // no request of the class are then walked past once, not on every allocation.
  E_Block* fitFrom[E_FIT_CLASSES];
};

// Lays a pool over the block (8-byte aligned, in console memory). defaultFlag 0 makes it the default
// pool. -1 when size is 268 or less, the block cannot hold the pool's record and one block, or the
// mutex cannot be made (the default pointer is then cleared).
int E_init(int defaultFlag, void* block, size_t size);
// Deletes the mutex, releases the reserve and forgets the default pool when it is meant. Every pointer
// into the pool is dead afterwards; the block belongs to the host again.
void E_term(E_Pool* pool);

// NULL for size 0 or when nothing fits (the reserve then shrinks and the caller's hook fires once).
void* E_malloc(E_Pool* pool, size_t size);
void* E_calloc(E_Pool* pool, size_t size);
// As E_malloc, but a request that cannot be met only answers NULL: the reserve and the caller's hook
// are left alone. For a caller that can make room itself (the script engine collects its garbage) and
// then asks again with E_malloc.
void* E_tryMalloc(E_Pool* pool, size_t size);
// NULL old: E_malloc. Size 0: frees the old block, NULL. Otherwise a new block gets the smaller of the
// old payload and the new size; NULL with the old block kept when there is no memory.
void* E_realloc(E_Pool* pool, void* old, size_t size);
// As E_realloc, but the new block is asked as E_tryMalloc asks: NULL (the old block kept) without the
// reserve or the hook.
void* E_tryRealloc(E_Pool* pool, void* old, size_t size);
// 0, or -1 when the pointer is not a used block of the pool (NULL, a foreign pointer, a pointer into
// a block, a block already freed).
int E_free(E_Pool* pool, void* p);
// E_free of each of the count pointers in order, all under one hold of the lock (a caller that frees
// many blocks at once, such as a document's destruction, pays for the lock once). Answers how many
// were refused; each refusal is logged as E_free logs it.
int E_freeMany(E_Pool* pool, void* const* blocks, int count);
// Arms (or replaces) the calling thread's hook; returns its previous function.
E_AllocErrorHook E_setAllocErrorHook(E_Pool* pool, E_AllocErrorHook hook);
E_Pool* E_getPool(E_Pool* pool);

// The host side's allocations: the default pool with the calling thread's hook disarmed for the call;
// NULL when there is no default pool.
void* E_hostMalloc(size_t size);
void E_hostFree(void* p);

// The free list from the top down (the sentinel left out): up to max areas {address, size}; returns
// how many there are. For checks and tests.
struct E_FreeArea {
  const void* block;
  int size;
};
int E_listFree(E_Pool* pool, E_FreeArea* out, int max);

// The payload bytes of a used block (tests and the pool's own checks); 0 for anything else.
int E_blockPayload(E_Pool* pool, const void* p);

// Something of the default pool that a function holds for a while: given back through Free when the
// holder goes out of scope unless handed on (release). A task whose allocation fails ends in its
// out-of-memory path, its thread unwinding through every frame, so what is held this way goes back to
// the pool then too.
template <typename T, void (*Free)(T*)>
class E_HeldBy {
 public:
  explicit E_HeldBy(T* held = nullptr) : held_(held) {}
  ~E_HeldBy() {
    if (held_) Free(held_);
  }
  E_HeldBy(const E_HeldBy&) = delete;
  E_HeldBy& operator=(const E_HeldBy&) = delete;
  T* get() const { return held_; }
  T* operator->() const { return held_; }
  // Holds this in place of what was held before, which is no longer the holder's (a block grown by
  // moving it, the old one freed).
  void replace(T* held) { held_ = held; }
  T* release() {
    T* h = held_;
    held_ = nullptr;
    return h;
  }

 private:
  T* held_;
};

inline void E_freeDefault(void* block) { E_free(nullptr, block); }
// A block of the default pool that a function holds for a while.
using E_Held = E_HeldBy<void, E_freeDefault>;
