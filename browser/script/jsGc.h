// Cells, their pools and the collector; script contexts, the value stack and counted value arrays.
//
// Every cell comes from one pool per class (13 classes), handed out from a free list in blocks of
// 16 to 100 cells from the browser's default memory pool. A pool with no free cell collects first when
// its live count has reached its threshold (twice the survivors of the last collection, four times in
// the pools whose cells mostly die young, and never less than the pool's first threshold, so that such
// a pool does not start a full collection every block); otherwise it grows by a block, and collects when no block can
// be had. The collector is a stop-the-world mark and sweep over all pools (the number pool's sweep is
// lazy, block by block as its cells are needed). Marking keeps an explicit stack of cells
// still to scan (never the native stack), so deep chains built by a page cannot overflow it; when that stack is full,
// the cells left unscanned are found again by a walk over the pools.
//
// Roots: the predefined atoms, the standard prototypes and the empty string; for every context its
// parse roots, global object, current scope, pending exception and value stack. A native function
// keeps cells it made alive by pushing them on the context's stack (js_RootGuard pops them again).
//
// Everything here runs on the thread that holds the script engine.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "browser/host/os/EMem.h"
#include "browser/script/jsValue.h"

// Class ids (the pools' indexes).
enum js_ClassId : int32_t {
  JS_CLASS_OBJECT = 0,
  JS_CLASS_STRING = 1,
  JS_CLASS_NUMBER = 2,
  JS_CLASS_BYTECODE = 3,
  JS_CLASS_NATIVE = 4,
  JS_CLASS_SCOPE = 5,
  JS_CLASS_ARRAY = 6,
  JS_CLASS_DATE = 7,
  JS_CLASS_REGEXP = 8,
  JS_CLASS_CLOSURE = 9,
  JS_CLASS_CAP = 10,
  JS_CLASS_STATE = 11,
  JS_CLASS_USER = 12,
  JS_CLASS_COUNT = 13,
};

// One pool per class.
struct js_Pool {
  void* blocks;         // the block list (each block's first word links to the next)
  const js_Class* cls;  // NULL: no class registered
  uint32_t freeList;    // the first free cell (its first word links on, or-ed with the free bit)
  int32_t cellSize;     // bytes a cell takes (the record's size rounded up to 8)
  int32_t cellsPerBlock;
  int32_t freeCount;
  int32_t liveCount;  // handed out since the last collection plus its survivors
  int32_t threshold;  // collect before growing once liveCount reaches it
  int32_t floor;      // the least threshold: the first one, kept after collections with few survivors
};

struct js_Scope;

// A value the compiler keeps alive while it works.
struct js_ParseRoot {
  js_ParseRoot* next;
  js_Value value;
};

// A script context: one pool block holding this record and then its value stack.
struct js_Context {
  js_Context* next;
  js_Context* prev;
  js_ParseRoot* parseRoots;
  js_Value global;
  js_Scope* scope;     // NULL while no script runs
  js_Value exception;  // the pending exception; 0 (undefined) = none
  js_Value* stackTop;  // the stack grows downward; empty: stackTop == stack + stackSize
  int32_t stackSize;   // slots
  js_Value* stack;     // the slots, right after this record
  // The interpreter's limits: a count of instructions left while budgetOn is set, and a stop request
  // another thread may raise. Either ends the running script with an InternalError.
  int64_t budget;
  uint8_t budgetOn;
  std::atomic<uint8_t> stop;
};

// Counted value array: the count, then the values (one small block, js_takeSmall).
struct js_ValueArray {
  int32_t count;
};
inline js_Value* js_valueArrayData(js_ValueArray* a) { return reinterpret_cast<js_Value*>(a + 1); }

// Pools.
// The least threshold of the pools whose cells mostly die young (objects, numbers, scopes).
constexpr int JS_YOUNG_CELLS_FLOOR = 2048;
void js_resetClassPools();  // clears all 13 descriptors and turns the collector off
// Fills the descriptor of cls->id; the cell size is rounded up to 8 bytes.
void js_registerClassPool(const js_Class* cls, int cellSize, int cellsPerBlock, int firstThreshold);
const js_Pool* js_getPool(int classId);
void js_enableGc(bool on);
bool js_gcEnabled();

// A cell of the class: its first word is the class address, the rest as its last owner left it
// (new blocks are zeroed). NULL when no block can be had; the context's pending exception is then the
// "OutOfMemory" atom (a NULL context only gets NULL).
void* js_allocCell(js_Context* cx, int classId);

// The descriptors, by class id; only the inline number paths below and the collector touch them.
extern js_Pool js_pools[JS_CLASS_COUNT];
// A number cell (class word set, the rest as its last owner left it), as js_allocCell gives it: the
// first cell of the pool's free list when it has one, which is the arithmetic's common case and needs
// no collection, else js_allocCell.
inline js_NumberCell* js_takeNumberCell(js_Context* cx) {
  js_Pool& pool = js_pools[JS_CLASS_NUMBER];
  if (!pool.freeList) return static_cast<js_NumberCell*>(js_allocCell(cx, JS_CLASS_NUMBER));
  auto* cell = js_fromWord32<js_NumberCell>(pool.freeList);
  pool.freeList = cell->classWord & ~JS_CELL_FREE;
  pool.freeCount -= 1;
  pool.liveCount += 1;
  cell->classWord = js_word32(pool.cls);
  return cell;
}

// Finalizes a cell that nothing can reach any more and puts it back on its pool's free list at once.
void js_freeCell(void* cell);
// Marks an object-like cell held by address (scopes, regular-expression records).
void js_markCell(void* cell);
// Marks a value and, through the class mark hooks, everything it reaches. Strings and numbers only
// take their bit; an object already marked is passed over here.
inline void js_mark(js_Value v) {
  switch (v.tag()) {
    case JS_TAG_INT: return;
    case JS_TAG_STRING: js_stringOf(v)->chars |= JS_CELL_MARK; return;
    case JS_TAG_NUMBER: {
      // the number pool's survivors are counted here: its blocks are swept later, one by one
      uint32_t& w = js_numberCellOf(v)->classWord;
      if (!(w & JS_CELL_MARK)) {
        w |= JS_CELL_MARK;
        js_pools[JS_CLASS_NUMBER].liveCount += 1;
      }
      return;
    }
    default:
      if (js_isObject(v) && !(*reinterpret_cast<const uint32_t*>(js_objectOf(v)) & JS_CELL_MARK))
        js_markCell(js_objectOf(v));
      return;
  }
}
// One full collection.
void js_gc();
// Finalizes every allocated cell of every pool and frees all blocks (engine shutdown).
void js_freeAllCells();
// Counts of the last collection's mark stack overflows (cells found again by walking the pools).
int js_markOverflowCount();

// Small blocks of up to JS_SMALL_MAX bytes from per-size chunks (larger ones straight from the pool);
// the block's contents are left as the last owner left them. js_giveSmall takes the same byte count
// the block was taken with. NULL without memory.
constexpr size_t JS_SMALL_MAX = 256;
void* js_takeSmall(size_t bytes);
// As js_takeSmall, but a request the memory pool cannot meet answers NULL without the pool's
// out-of-memory path: for a caller that collects and then asks again with js_takeSmall.
void* js_tryTakeSmall(size_t bytes);
void js_giveSmall(void* block, size_t bytes);
// Hands every chunk back to the pool (with js_freeAllCells, at shutdown).
void js_freeSmallBlocks();

// Blocks of the memory pool for a compile's own records (the reader, the parser and its text, nodes,
// parse roots, code buffers, name lists): a full pool is collected and asked again, as for cell blocks
// and string characters, and only what still does not fit ends in the pool's out-of-memory path. What
// a compile holds is reachable from the roots (parse roots, the value stack) or is no cell. NULL for
// size 0 or without memory; zeroed when asked. js_growBlock moves the block into one of the new size
// (the smaller payload copied, the old block freed; NULL with the old block kept).
void* js_takeBlock(size_t bytes, bool zeroed = false);
void* js_growBlock(void* old, size_t bytes);

// Turns the collector off for the holder's life when asked (Hold): for values that cannot be kept on
// the value stack while more is allocated (a full stack).
class js_CollectorPause {
 public:
  js_CollectorPause() : was_(js_gcEnabled()) {}
  ~js_CollectorPause() { js_enableGc(was_); }
  js_CollectorPause(const js_CollectorPause&) = delete;
  js_CollectorPause& operator=(const js_CollectorPause&) = delete;
  void Hold() { js_enableGc(false); }

 private:
  bool was_;
};

// Value arrays: every slot set to fill; NULL for count < 1 or without memory.
js_ValueArray* js_newValueArray(int count, js_Value fill);
void js_freeValueArray(js_ValueArray* a);
void js_markValueArray(js_ValueArray* a);
using js_HeldValues = E_HeldBy<js_ValueArray, js_freeValueArray>;

// Contexts.
js_Context* js_allocContext(int slots);
void js_freeContext(js_Context* cx);
// Whether cx is a context of the engine, not freed. A thread that waits in its out-of-memory path holds
// the engine's frames until the browser stops, and the engine may stop first: as the thread then
// unwinds, what its frames hold of a context is given back only while the context lives.
bool js_contextLive(const js_Context* cx);
// Counts the contexts freed: a frame that saw none freed since it began need not look its context up.
extern std::atomic<uint32_t> js_contextsFreed;
js_Context* js_firstContext();
// Adds a value to the context's parse roots; 0 without memory. A full pool is collected first (the
// caller keeps the value reachable meanwhile).
int js_addParseRoot(js_Context* cx, js_Value v);
void js_clearParseRoots(js_Context* cx);

// The value stack. js_push answers 0 (and stores nothing) when the stack is full.
int js_push(js_Context* cx, js_Value v);
inline void js_pop(js_Context* cx, int n = 1) { cx->stackTop += n; }
inline int js_stackFree(const js_Context* cx) { return static_cast<int>(cx->stackTop - cx->stack); }

// Keeps values alive for a native function's duration: everything pushed through the guard is popped
// when it goes out of scope.
class js_RootGuard {
 public:
  explicit js_RootGuard(js_Context* cx)
      : cx_(cx), top_(cx ? cx->stackTop : nullptr), freed_(js_contextsFreed.load(std::memory_order_relaxed)) {}
  ~js_RootGuard() {
    if (cx_ && (js_contextsFreed.load(std::memory_order_relaxed) == freed_ || js_contextLive(cx_)))
      cx_->stackTop = top_;
  }
  js_RootGuard(const js_RootGuard&) = delete;
  js_RootGuard& operator=(const js_RootGuard&) = delete;
  // 0 when the stack is full (the value is then not protected).
  int push(js_Value v) { return cx_ ? js_push(cx_, v) : 0; }

 private:
  js_Context* cx_;
  js_Value* top_;
  uint32_t freed_;
};

// The native stack guard, per thread: the current position becomes the base.
void js_setStackGuard(int limitBytes);
// 1 when fewer than 8 value stack slots are left or the native stack has grown past the limit.
int js_checkStack(js_Context* cx);
int js_deepestNativeDepth();

void js_copyBytes(const void* src, void* dst, size_t n);
void js_zeroBytes(void* dst, size_t n);
