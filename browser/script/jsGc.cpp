// Cell pools, the mark-and-sweep collector, contexts and value arrays.
#include "browser/script/jsGc.h"

#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/script/jsString.h"

js_Pool js_pools[JS_CLASS_COUNT];

namespace {

bool gGcOn = false;
js_Context* gContexts = nullptr;

// Each block starts with a link word (8 bytes, so the first cell is 8-byte aligned).
constexpr int kBlockHeader = 8;

// The explicit mark stack: cells whose references are still to be marked.
constexpr int kMarkStackSize = 4096;
void* gMarkStack[kMarkStackSize];
int gMarkDepth = 0;
bool gMarkOverflow = false;
int gOverflowCount = 0;

// Number cells hold no references and have no finalizer, so their pool is swept lazily: a collection
// only counts the marked ones (js_mark adds them to the pool's liveCount) and leaves the blocks as they
// are; an allocation that finds the free list empty sweeps the next block first. The cells are then
// touched once, just before they are handed out again, instead of once more in every collection.
// The pool's liveCount and freeCount mean what they mean for the other pools (free counts cells on the
// free list and the dead cells of unswept blocks).
char* gNumberSweep = nullptr;  // the next number block still to be swept; NULL: all swept

// The native stack guard of the calling thread.
thread_local uintptr_t tStackBase = 0;
thread_local int tStackLimit = 0;
thread_local int tDeepest = 0;

uint32_t& FirstWord(void* cell) { return *static_cast<uint32_t*>(cell); }

void PushCell(void* cell) {
  if (gMarkDepth < kMarkStackSize) {
    gMarkStack[gMarkDepth++] = cell;
  } else {
    gMarkOverflow = true;  // stays marked but unscanned: found again by RescanPools
  }
}

// An object-like or number cell (tag 0 or 2 value, closure records): set its bit; cells with a mark
// hook go on the stack to have their references marked.
void MarkObjectLike(void* cell) {
  uint32_t& w = FirstWord(cell);
  if (w & JS_CELL_MARK) return;
  w |= JS_CELL_MARK;
  const js_Class* cls = js_cellClass(cell);
  if (cls && cls->mark) PushCell(cell);
}

void Drain() {
  while (gMarkDepth > 0) {
    void* cell = gMarkStack[--gMarkDepth];
    js_cellClass(cell)->mark(cell);
  }
}

template <class F>
void ForEachCell(js_Pool& pool, F f) {
  for (char* block = static_cast<char*>(pool.blocks); block; block = *reinterpret_cast<char**>(block)) {
    char* cell = block + kBlockHeader;
    for (int i = 0; i < pool.cellsPerBlock; ++i, cell += pool.cellSize) f(cell);
  }
}

// After an overflow: every marked, live cell of a class with a mark hook is scanned again (marking is
// idempotent), until a pass ends without overflow.
void RescanPools() {
  while (gMarkOverflow) {
    gMarkOverflow = false;
    ++gOverflowCount;
    for (js_Pool& pool : js_pools) {
      if (!pool.cls || !pool.cls->mark) continue;
      ForEachCell(pool, [&](char* cell) {
        uint32_t w = FirstWord(cell);
        if ((w & JS_CELL_FLAGS) == JS_CELL_MARK) {
          pool.cls->mark(cell);
          Drain();
        }
      });
    }
  }
}

// Puts a number block's dead cells on the free list and takes the mark off the live ones.
void SweepNumberBlock(js_Pool& pool, char* block) {
  char* cell = block + kBlockHeader;
  for (int i = 0; i < pool.cellsPerBlock; ++i, cell += pool.cellSize) {
    uint32_t& w = FirstWord(cell);
    if (w & JS_CELL_MARK) {
      w &= ~JS_CELL_MARK;
    } else {
      w = pool.freeList | JS_CELL_FREE;
      pool.freeList = js_word32(cell);
    }
  }
}

// Sweeps number blocks until the free list has a cell or none is left to sweep.
void SweepNumbersUntilFree(js_Pool& pool) {
  while (!pool.freeList && gNumberSweep) {
    char* block = gNumberSweep;
    gNumberSweep = *reinterpret_cast<char**>(block);
    SweepNumberBlock(pool, block);
  }
}

void MarkRoots() {
  js_markAtoms();
  Drain();
  for (js_Context* cx = gContexts; cx; cx = cx->next) {
    for (js_ParseRoot* r = cx->parseRoots; r; r = r->next) js_mark(r->value);
    js_mark(cx->global);
    if (cx->scope) js_markCell(cx->scope);
    js_mark(cx->exception);
    for (js_Value* p = cx->stackTop; p < cx->stack + cx->stackSize; ++p) js_mark(*p);
    Drain();
  }
  RescanPools();
}

// Small blocks: value arrays, property nodes and short texts come and go with every call and object.
// The pool's first-fit lists get slower with every fragment, so these are carved from chunks, one
// chunk per 8-byte size class, and freed blocks wait on their class's list for the next request.
// Like the cell blocks, chunks go back to the pool only at shutdown.
constexpr size_t kSmallStep = 8;
constexpr int kSmallClasses = static_cast<int>(JS_SMALL_MAX / kSmallStep);
constexpr size_t kChunkBytes = 4096;
struct SmallClass {
  void* freeList;  // each free block's first pointer leads to the next
  char* cursor;    // the unused rest of the newest chunk
  char* end;
};
SmallClass gSmall[kSmallClasses];
void* gChunks = nullptr;  // every chunk, linked through its first word

int SmallClassOf(size_t bytes) { return static_cast<int>((bytes + kSmallStep - 1) / kSmallStep) - 1; }

// A new chunk for the class: as large as the pool grants, at least one block. When not even one block
// can be had, a probe answers false, anything else ends in the pool's out-of-memory path.
bool GrowSmall(SmallClass& c, size_t blockBytes, bool probe) {
  for (size_t bytes = kChunkBytes; bytes >= kBlockHeader + blockBytes; bytes /= 2) {
    size_t n = (bytes - kBlockHeader) / blockBytes;
    auto* chunk = static_cast<char*>(E_tryMalloc(nullptr, kBlockHeader + n * blockBytes));
    if (!chunk && !probe && bytes / 2 < kBlockHeader + blockBytes)
      chunk = static_cast<char*>(E_malloc(nullptr, kBlockHeader + n * blockBytes));
    if (!chunk) continue;
    *reinterpret_cast<void**>(chunk) = gChunks;
    gChunks = chunk;
    c.cursor = chunk + kBlockHeader;
    c.end = c.cursor + n * blockBytes;
    return true;
  }
  return false;
}

void SetOutOfMemory(js_Context* cx) {
  if (cx) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
}

}  // namespace

void js_resetClassPools() {
  std::memset(js_pools, 0, sizeof js_pools);
  gNumberSweep = nullptr;
  // a new start may stand on a new memory pool: the old chunks are forgotten like the old blocks
  std::memset(gSmall, 0, sizeof gSmall);
  gChunks = nullptr;
  gGcOn = false;
}

void js_registerClassPool(const js_Class* cls, int cellSize, int cellsPerBlock, int firstThreshold) {
  if (!cls || cls->id < 0 || cls->id >= JS_CLASS_COUNT || cellsPerBlock < 1) return;
  js_Pool& p = js_pools[cls->id];
  std::memset(&p, 0, sizeof p);
  p.cls = cls;
  p.cellSize = (cellSize < 8 ? 8 : cellSize + 7) & ~7;
  p.cellsPerBlock = cellsPerBlock;
  p.threshold = firstThreshold;
  p.floor = firstThreshold;
  if (cls->id == JS_CLASS_NUMBER) gNumberSweep = nullptr;
}

const js_Pool* js_getPool(int classId) {
  return classId >= 0 && classId < JS_CLASS_COUNT ? &js_pools[classId] : nullptr;
}

void js_enableGc(bool on) { gGcOn = on; }
bool js_gcEnabled() { return gGcOn; }

namespace {

// Hands out the first cell of a non-empty free list.
void* TakeFree(js_Pool& pool) {
  void* cell = js_fromWord32<void>(pool.freeList);
  pool.freeList = FirstWord(cell) & ~JS_CELL_FREE;
  pool.freeCount -= 1;
  pool.liveCount += 1;
  FirstWord(cell) = js_word32(pool.cls);
  return cell;
}

}  // namespace

void* js_allocCell(js_Context* cx, int classId) {
  if (classId < 0 || classId >= JS_CLASS_COUNT || !js_pools[classId].cls) {
    SetOutOfMemory(cx);
    return nullptr;
  }
  js_Pool& pool = js_pools[classId];
  if (classId == JS_CLASS_NUMBER) SweepNumbersUntilFree(pool);
  bool collected = false;
  if (!pool.freeList && gGcOn && pool.liveCount >= pool.threshold) {
    js_gc();
    collected = true;
    if (classId == JS_CLASS_NUMBER) SweepNumbersUntilFree(pool);
  }
  if (!pool.freeList) {
    size_t bytes = kBlockHeader + static_cast<size_t>(pool.cellSize) * pool.cellsPerBlock;
    // while a collection can still make room, a full memory pool is no out-of-memory report yet
    char* block = static_cast<char*>(gGcOn && !collected ? E_tryMalloc(nullptr, bytes) : E_malloc(nullptr, bytes));
    if (block) std::memset(block, 0, bytes);
    // the memory pool is full before the threshold was reached: what is garbage makes room first. A
    // collection that frees less than an eighth of the pool's cells (and less than a block) leaves
    // memory exhausted: going on would collect the whole heap again every few cells.
    if (!block && gGcOn && !collected) {
      js_gc();
      if (classId == JS_CLASS_NUMBER) SweepNumbersUntilFree(pool);
      const int32_t room = pool.liveCount / 8 > pool.cellsPerBlock ? pool.cellsPerBlock : pool.liveCount / 8;
      if (pool.freeList && pool.freeCount >= (room > 1 ? room : 1)) return TakeFree(pool);
      block = static_cast<char*>(E_calloc(nullptr, bytes));
    }
    if (!block) {
      SetOutOfMemory(cx);
      return nullptr;
    }
    *reinterpret_cast<void**>(block) = pool.blocks;
    pool.blocks = block;
    // pushed in address order: the block's last cell is handed out first
    char* cell = block + kBlockHeader;
    for (int i = 0; i < pool.cellsPerBlock; ++i, cell += pool.cellSize) {
      FirstWord(cell) = pool.freeList | JS_CELL_FREE;
      pool.freeList = js_word32(cell);
    }
    pool.freeCount += pool.cellsPerBlock;
  }
  return TakeFree(pool);
}

// Not for number cells, whose dead cells the lazy sweep would put on the free list a second time.
void js_freeCell(void* cell) {
  const js_Class* cls = js_cellClass(cell);
  js_Pool& pool = js_pools[cls->id];
  if (cls->finalize) cls->finalize(cell);
  FirstWord(cell) = pool.freeList | JS_CELL_FREE;
  pool.freeList = js_word32(cell);
  pool.freeCount += 1;
  pool.liveCount -= 1;
}

void js_markCell(void* cell) {
  if (cell) MarkObjectLike(cell);
}

int js_markOverflowCount() { return gOverflowCount; }

void js_gc() {
  gMarkDepth = 0;
  gMarkOverflow = false;
  gOverflowCount = 0;
  // Number blocks left unswept since the last collection still carry its marks: they go before marking
  // (their dead cells stay unmarked and are freed by the lazy sweep after this collection).
  js_Pool& numbers = js_pools[JS_CLASS_NUMBER];
  for (char* block = gNumberSweep; block; block = *reinterpret_cast<char**>(block)) {
    char* cell = block + kBlockHeader;
    for (int i = 0; i < numbers.cellsPerBlock; ++i, cell += numbers.cellSize) FirstWord(cell) &= ~JS_CELL_MARK;
  }
  numbers.liveCount = 0;  // js_mark counts the marked number cells here
  MarkRoots();
  js_sweepAtoms();
  if (numbers.cls) {
    int64_t cells = 0;
    for (char* block = static_cast<char*>(numbers.blocks); block; block = *reinterpret_cast<char**>(block))
      cells += numbers.cellsPerBlock;
    numbers.freeCount = static_cast<int32_t>(cells - numbers.liveCount);
    numbers.freeList = 0;
    gNumberSweep = static_cast<char*>(numbers.blocks);
  }
  for (js_Pool& pool : js_pools) {
    if (!pool.cls) continue;
    if (&pool != &numbers) {
      pool.liveCount = 0;
      pool.freeCount = 0;
      pool.freeList = 0;
      ForEachCell(pool, [&](char* cell) {
        uint32_t& w = FirstWord(cell);
        if ((w & JS_CELL_FLAGS) == JS_CELL_MARK) {
          w &= ~JS_CELL_FLAGS;
          pool.liveCount += 1;
          return;
        }
        if (!(w & JS_CELL_FREE) && pool.cls->finalize) pool.cls->finalize(cell);
        w = pool.freeList | JS_CELL_FREE;
        pool.freeList = js_word32(cell);
        pool.freeCount += 1;
      });
    }
    // Pools of cells that mostly die young let four times their survivors be handed out before the
    // next collection: every collection marks and sweeps the whole heap, so collecting half as often
    // costs twice the survivors' room in cells that are garbage anyway.
    const int32_t growth = pool.floor >= JS_YOUNG_CELLS_FLOOR ? 4 : 2;
    const int32_t next = pool.liveCount > INT32_MAX / growth ? INT32_MAX : growth * pool.liveCount;
    pool.threshold = next > pool.floor ? next : pool.floor;
  }
}

void js_freeAllCells() {
  for (js_Pool& pool : js_pools) {
    if (!pool.cls) continue;
    pool.freeList = 0;
    pool.threshold = 0;
    pool.liveCount = 0;
    pool.freeCount = 0;
    char* block = static_cast<char*>(pool.blocks);
    while (block) {
      char* next = *reinterpret_cast<char**>(block);
      char* cell = block + kBlockHeader;
      for (int i = 0; i < pool.cellsPerBlock; ++i, cell += pool.cellSize) {
        if (!(FirstWord(cell) & JS_CELL_FREE) && pool.cls->finalize) pool.cls->finalize(cell);
      }
      E_free(nullptr, block);
      block = next;
    }
    pool.blocks = nullptr;
  }
  gNumberSweep = nullptr;
  js_freeSmallBlocks();
}

namespace {

void* TakeSmall(size_t bytes, bool probe) {
  if (bytes == 0) return nullptr;
  if (bytes > JS_SMALL_MAX) return probe ? E_tryMalloc(nullptr, bytes) : E_malloc(nullptr, bytes);
  const int k = SmallClassOf(bytes);
  SmallClass& c = gSmall[k];
  if (c.freeList) {
    void* b = c.freeList;
    c.freeList = *static_cast<void**>(b);
    return b;
  }
  const size_t blockBytes = (static_cast<size_t>(k) + 1) * kSmallStep;
  if (c.cursor == c.end && !GrowSmall(c, blockBytes, probe)) return nullptr;
  void* b = c.cursor;
  c.cursor += blockBytes;
  return b;
}

}  // namespace

void* js_takeSmall(size_t bytes) { return TakeSmall(bytes, false); }
void* js_tryTakeSmall(size_t bytes) { return TakeSmall(bytes, true); }

void js_giveSmall(void* block, size_t bytes) {
  if (!block) return;
  if (bytes > JS_SMALL_MAX) {
    E_free(nullptr, block);
    return;
  }
  SmallClass& c = gSmall[SmallClassOf(bytes)];
  *static_cast<void**>(block) = c.freeList;
  c.freeList = block;
}

void js_freeSmallBlocks() {
  while (gChunks) {
    void* next = *static_cast<void**>(gChunks);
    E_free(nullptr, gChunks);
    gChunks = next;
  }
  std::memset(gSmall, 0, sizeof gSmall);
}

void* js_takeBlock(size_t bytes, bool zeroed) {
  if (bytes == 0) return nullptr;
  void* b = gGcOn ? E_tryMalloc(nullptr, bytes) : nullptr;
  if (!b) {
    if (gGcOn) js_gc();
    b = E_malloc(nullptr, bytes);
  }
  if (b && zeroed) std::memset(b, 0, bytes);
  return b;
}

void* js_growBlock(void* old, size_t bytes) {
  if (bytes == 0) return nullptr;
  void* grown = gGcOn ? E_tryRealloc(nullptr, old, bytes) : nullptr;
  if (!grown) {
    if (gGcOn) js_gc();
    grown = E_realloc(nullptr, old, bytes);
  }
  return grown;
}

js_ValueArray* js_newValueArray(int count, js_Value fill) {
  if (count < 1) return nullptr;
  auto* a = static_cast<js_ValueArray*>(js_takeSmall(sizeof(js_ValueArray) + 4u * static_cast<size_t>(count)));
  if (!a) return nullptr;
  a->count = count;
  js_Value* v = js_valueArrayData(a);
  for (int i = 0; i < count; ++i) v[i] = fill;
  return a;
}

void js_freeValueArray(js_ValueArray* a) {
  if (a) js_giveSmall(a, sizeof(js_ValueArray) + 4u * static_cast<size_t>(a->count));
}

void js_markValueArray(js_ValueArray* a) {
  if (!a) return;
  js_Value* v = js_valueArrayData(a);
  for (int i = 0; i < a->count; ++i) js_mark(v[i]);
}

js_Context* js_allocContext(int slots) {
  if (slots < 1) return nullptr;
  size_t bytes = sizeof(js_Context) + sizeof(js_Value) * static_cast<size_t>(slots);
  auto* cx = static_cast<js_Context*>(E_calloc(nullptr, bytes));
  if (!cx) return nullptr;
  cx->stack = reinterpret_cast<js_Value*>(cx + 1);
  cx->stackSize = slots;
  cx->stackTop = cx->stack + slots;
  cx->next = gContexts;
  if (gContexts) gContexts->prev = cx;
  gContexts = cx;
  return cx;
}

void js_freeContext(js_Context* cx) {
  if (!cx) return;
  if (cx->prev) cx->prev->next = cx->next;
  if (cx->next) cx->next->prev = cx->prev;
  if (gContexts == cx) gContexts = cx->next;
  js_clearParseRoots(cx);
  E_free(nullptr, cx);
  js_contextsFreed.fetch_add(1, std::memory_order_relaxed);
}

std::atomic<uint32_t> js_contextsFreed{0};

js_Context* js_firstContext() { return gContexts; }

bool js_contextLive(const js_Context* cx) {
  for (const js_Context* c = gContexts; c; c = c->next)
    if (c == cx) return true;
  return false;
}

int js_addParseRoot(js_Context* cx, js_Value v) {
  auto* r = static_cast<js_ParseRoot*>(js_takeBlock(sizeof(js_ParseRoot)));
  if (!r) return 0;
  r->value = v;
  r->next = cx->parseRoots;
  cx->parseRoots = r;
  return 1;
}

void js_clearParseRoots(js_Context* cx) {
  while (cx->parseRoots) {
    js_ParseRoot* next = cx->parseRoots->next;
    E_free(nullptr, cx->parseRoots);
    cx->parseRoots = next;
  }
}

int js_push(js_Context* cx, js_Value v) {
  if (cx->stackTop <= cx->stack) return 0;
  *--cx->stackTop = v;
  return 1;
}

// Depths are measured between frame addresses: a local's address would lie on the address sanitizer's
// separate stack of frames, not on the thread's stack whose overflow the guard prevents.
void js_setStackGuard(int limitBytes) {
  tStackBase = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  tStackLimit = limitBytes;
  tDeepest = 0;
}

int js_checkStack(js_Context* cx) {
  if (cx && js_stackFree(cx) < 8) return 1;
  if (!tStackBase) return 0;
  const uintptr_t pos = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  int depth = pos < tStackBase ? static_cast<int>(tStackBase - pos) : 0;
  if (depth > tDeepest) tDeepest = depth;
  return depth > tStackLimit ? 1 : 0;
}

int js_deepestNativeDepth() { return tDeepest; }

void js_copyBytes(const void* src, void* dst, size_t n) {
  if (n) std::memmove(dst, src, n);
}

void js_zeroBytes(void* dst, size_t n) {
  if (n) std::memset(dst, 0, n);
}
