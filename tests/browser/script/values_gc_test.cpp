// The value word, cell pools and the collector.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "browser/script/ScriptFixture.h"
#include "browser/script/jsGc.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"
#include "platform/ConsoleMemory.h"

namespace {

using quj_test::BrowserPoolTest;
using quj_test::ScriptEngineTest;

static_assert(!std::is_constructible_v<js_Value, bool>);
static_assert(!std::is_constructible_v<js_Value, int>);
static_assert(!std::is_constructible_v<js_Value, uint32_t>);
static_assert(!std::is_constructible_v<js_Value, js_Object*>);
static_assert(!std::is_convertible_v<js_Value, bool>);

TEST(ScriptValue, ConstantsAndIntegerLimits) {
  struct Case {
    js_Value v;
    uint32_t word;
  };
  // clang-format off
  const Case constants[] = {
    {JS_UNDEFINED, 0}, {JS_NULL, 4}, {JS_FALSE, 8}, {JS_TRUE, 12}, {JS_NEGZERO, 16},
    {JS_POSINF, 20}, {JS_NEGINF, 24}, {JS_NAN, 28}, {JS_NOVALUE, 32},
  };
  // clang-format on
  for (const Case& c : constants) {
    EXPECT_EQ(c.v.word(), c.word);
    EXPECT_TRUE(js_isConstant(c.v));
    EXPECT_FALSE(js_isObject(c.v));
  }
  EXPECT_EQ(js_boolean(true), JS_TRUE);
  EXPECT_EQ(js_boolean(false), JS_FALSE);
  for (js_Value n : {JS_NEGZERO, JS_POSINF, JS_NEGINF, JS_NAN}) EXPECT_TRUE(js_isNumber(n));
  for (js_Value n : {JS_UNDEFINED, JS_NULL, JS_TRUE, JS_FALSE, JS_NOVALUE}) EXPECT_FALSE(js_isNumber(n));

  for (int32_t n : {0, 1, -1, 7, JS_INT_MIN, JS_INT_MAX}) {
    js_Value v = js_makeInt(n);
    EXPECT_TRUE(js_isInt(v)) << n;
    EXPECT_EQ(js_intValue(v), n);
    EXPECT_EQ(v.word(), static_cast<uint32_t>(n) * 4u + 1u);
  }
  EXPECT_TRUE(js_intFits(-536870912));
  EXPECT_TRUE(js_intFits(536870911));
  EXPECT_FALSE(js_intFits(536870912));
  EXPECT_FALSE(js_intFits(-536870913));
  EXPECT_EQ(js_makeInt(-1).word(), 0xFFFFFFFDu);
}

TEST_F(ScriptEngineTest, CellsLieInConsoleMemoryWithTheirTags) {
  js_Value s = Str("abc");
  ASSERT_TRUE(js_isString(s));
  EXPECT_EQ(s.tag(), 3u);
  EXPECT_TRUE(PlatformIsConsoleMemory(js_stringOf(s), sizeof(js_String)));
  EXPECT_TRUE(PlatformIsConsoleMemory(js_stringChars(js_stringOf(s)), 6));
  EXPECT_EQ(js_stringValue(js_stringOf(s)), s);
  auto* n = static_cast<js_NumberCell*>(js_allocCell(cx_, JS_CLASS_NUMBER));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % 8, 0u);
  js_Value nv = js_numberCellValue(n);
  EXPECT_TRUE(js_isBoxedNumber(nv));
  EXPECT_TRUE(js_isNumber(nv));
  EXPECT_EQ(js_numberCellOf(nv), n);
  EXPECT_EQ(js_cellClass(n), &js_numberClass);
  EXPECT_TRUE(PlatformIsProgramImage(&js_numberClass));
}

// A cell of two values: enough to build chains, cycles and wide graphs.
struct PairCell {
  uint32_t classWord;
  js_Value a;
  js_Value b;
};
int gPairsFinalized = 0;
void PairMark(void* cell) {
  auto* p = static_cast<PairCell*>(cell);
  js_mark(p->a);
  js_mark(p->b);
}
void PairFinalize(void*) { ++gPairsFinalized; }
const js_Class kPairClass = {"pair", JS_CLASS_CLOSURE, PairMark, PairFinalize, nullptr, nullptr, nullptr, nullptr};

// A cell that holds a value array (many references from one cell).
struct ListCell {
  uint32_t classWord;
  js_ValueArray* items;
};
void ListMark(void* cell) { js_markValueArray(static_cast<ListCell*>(cell)->items); }
void ListFinalize(void* cell) { js_freeValueArray(static_cast<ListCell*>(cell)->items); }
const js_Class kListClass = {"list", JS_CLASS_CAP, ListMark, ListFinalize, nullptr, nullptr, nullptr, nullptr};

class ScriptGcTest : public ScriptEngineTest {
 protected:
  void RegisterExtraClasses() override {
    js_registerClassPool(&kPairClass, sizeof(PairCell), 16, 16);
    js_registerClassPool(&kListClass, sizeof(ListCell), 16, 16);
    gPairsFinalized = 0;
  }
  js_Value Pair(js_Value a, js_Value b) {
    auto* p = static_cast<PairCell*>(js_allocCell(cx_, JS_CLASS_CLOSURE));
    if (!p) return JS_UNDEFINED;
    p->a = a;
    p->b = b;
    return js_Value::fromWord(js_word32(p));
  }
  static PairCell* PairOf(js_Value v) { return reinterpret_cast<PairCell*>(js_objectOf(v)); }
  static bool IsFree(const void* cell) { return *static_cast<const uint32_t*>(cell) & JS_CELL_FREE; }
  const js_Pool& Pairs() { return *js_getPool(JS_CLASS_CLOSURE); }
};

TEST_F(ScriptGcTest, PoolGrowsBelowItsThresholdAndCollectsOnceReached) {
  // 16 cells a block, first threshold 16: the first block fills without a collection
  for (int i = 0; i < 16; ++i) ASSERT_NE(Pair(JS_NULL, JS_NULL), JS_UNDEFINED);
  EXPECT_EQ(Pairs().liveCount, 16);
  EXPECT_EQ(Pairs().freeCount, 0);
  EXPECT_EQ(gPairsFinalized, 0);
  // the pool is exhausted at its threshold: nothing is rooted, so all 16 go and the pool is reused
  ASSERT_NE(Pair(JS_NULL, JS_NULL), JS_UNDEFINED);
  EXPECT_EQ(gPairsFinalized, 16);
  EXPECT_EQ(Pairs().liveCount, 1);
  EXPECT_EQ(Pairs().freeCount, 15);
  EXPECT_EQ(Pairs().threshold, 16);
  // no survivors: the threshold falls back to the first one, so the next exhaustion collects again
  for (int i = 0; i < 15; ++i) Pair(JS_NULL, JS_NULL);
  EXPECT_EQ(Pairs().freeCount, 0);
  Pair(JS_NULL, JS_NULL);
  EXPECT_EQ(gPairsFinalized, 32);
  EXPECT_EQ(Pairs().liveCount, 1);
}

TEST_F(ScriptGcTest, PoolWithSurvivorsGrowsUntilTwiceTheirCount) {
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(js_push(cx_, Pair(JS_NULL, JS_NULL)));
  Pair(JS_NULL, JS_NULL);  // collects: 16 survive, threshold 32; the pool grows by a block
  EXPECT_EQ(gPairsFinalized, 0);
  EXPECT_EQ(Pairs().threshold, 32);
  EXPECT_EQ(Pairs().liveCount, 17);
  EXPECT_EQ(Pairs().freeCount, 15);
}

// Boxed numbers mostly die young: their pool may hand out four times its survivors before the next
// collection, while other pools keep to twice theirs.
TEST_F(ScriptGcTest, NumberPoolGrowsUntilFourTimesItsSurvivors) {
  js_Context* keep = js_allocContext(4000);
  ASSERT_NE(keep, nullptr);
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(js_push(keep, js_newNumber(cx_, i + 0.5)));
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(js_push(cx_, Pair(JS_NULL, JS_NULL)));
  js_gc();
  const js_Pool& numbers = *js_getPool(JS_CLASS_NUMBER);
  EXPECT_GE(numbers.liveCount, 3000);
  EXPECT_EQ(numbers.threshold, 4 * numbers.liveCount);
  EXPECT_EQ(Pairs().threshold, 32);
  // the survivors are intact
  EXPECT_EQ(js_numberCellOf(keep->stackTop[0])->d, 2999.5);
  // without survivors the pool's first threshold holds again
  js_freeContext(keep);
  js_gc();
  EXPECT_EQ(numbers.threshold, 2 * JS_YOUNG_CELLS_FLOOR);
}

// The number pool's blocks are swept only as cells are needed, so collections also come while some are
// still unswept: their survivors must stay intact and counted once, and their dead cells be reused.
TEST_F(ScriptGcTest, NumberCellsSweptLazilyAcrossCollections) {
  const js_Pool& numbers = *js_getPool(JS_CLASS_NUMBER);
  js_gc();
  const int32_t engine = numbers.liveCount;  // the built-ins' own numbers
  js_Context* keep = js_allocContext(3000);
  ASSERT_NE(keep, nullptr);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(js_push(keep, js_newNumber(cx_, i + 0.5)));
    js_newNumber(cx_, -1.5);  // garbage between the survivors
  }
  js_gc();
  EXPECT_EQ(numbers.liveCount, engine + 3000);
  const int32_t cells = numbers.liveCount + numbers.freeCount;
  js_newNumber(cx_, 0.25);  // sweeps one block or a few
  js_gc();                  // the others are still unswept
  EXPECT_EQ(numbers.liveCount, engine + 3000);
  // every other survivor dies; a third collection comes halfway through the sweep
  for (int i = 0; i < 3000; i += 2) keep->stackTop[i] = js_makeInt(0);
  js_gc();
  EXPECT_EQ(numbers.liveCount, engine + 1500);
  for (int i = 0; i < numbers.freeCount / 2; ++i) js_newNumber(cx_, 0.75);
  js_gc();
  EXPECT_EQ(numbers.liveCount, engine + 1500);
  // the dead cells are handed out again before the pool grows
  const int32_t free = numbers.freeCount;
  for (int i = 0; i < free; ++i) ASSERT_TRUE(js_isBoxedNumber(js_newNumber(cx_, 1.25)));
  EXPECT_EQ(numbers.liveCount + numbers.freeCount, cells);
  for (int i = 1; i < 3000; i += 2) ASSERT_EQ(js_numberCellOf(keep->stackTop[i])->d, 2999 - i + 0.5) << i;
  js_freeContext(keep);
}

TEST_F(ScriptGcTest, StackRootsSurviveNativeVariablesDoNot) {
  js_Value kept = Pair(js_makeInt(1), Str("kept"));
  js_Value lost = Pair(js_makeInt(2), Str("lost"));
  ASSERT_TRUE(js_push(cx_, kept));
  js_gc();
  EXPECT_FALSE(IsFree(PairOf(kept)));
  EXPECT_TRUE(IsFree(PairOf(lost)));
  EXPECT_EQ(Text(PairOf(kept)->b), "kept");  // its string (and chars block) is alive: ASan would see a free
  EXPECT_EQ(js_intValue(PairOf(kept)->a), 1);

  // the root guard pops what it pushed
  {
    js_RootGuard guard(cx_);
    ASSERT_TRUE(guard.push(lost = Pair(JS_NULL, JS_NULL)));
    js_gc();
    EXPECT_FALSE(IsFree(PairOf(lost)));
  }
  js_gc();
  EXPECT_TRUE(IsFree(PairOf(lost)));
  EXPECT_FALSE(IsFree(PairOf(kept)));
}

TEST_F(ScriptGcTest, OtherRootsKeepTheirValues) {
  js_Value viaGlobal = Pair(JS_NULL, JS_NULL);
  cx_->global = viaGlobal;
  js_Value viaException = Pair(JS_NULL, JS_NULL);
  cx_->exception = viaException;
  js_Value viaParse = Pair(JS_NULL, JS_NULL);
  ASSERT_EQ(js_addParseRoot(cx_, viaParse), 1);
  js_Context* other = js_allocContext(16);
  ASSERT_NE(other, nullptr);
  js_Value viaOther = Pair(JS_NULL, JS_NULL);
  ASSERT_TRUE(js_push(other, viaOther));
  js_gc();
  for (js_Value v : {viaGlobal, viaException, viaParse, viaOther}) EXPECT_FALSE(IsFree(PairOf(v)));
  js_freeContext(other);
  js_clearParseRoots(cx_);
  js_gc();
  EXPECT_TRUE(IsFree(PairOf(viaOther)));
  EXPECT_TRUE(IsFree(PairOf(viaParse)));
  EXPECT_FALSE(IsFree(PairOf(viaGlobal)));
}

TEST_F(ScriptGcTest, TwoCollectionsInARowFreeNothingTheSecondTime) {
  for (int i = 0; i < 40; ++i) {
    js_Value p = Pair(js_makeInt(i), Str("x"));
    if (i % 3 == 0) js_push(cx_, p);
  }
  js_gc();
  int finalized = gPairsFinalized;
  int live[JS_CLASS_COUNT];
  for (int c = 0; c < JS_CLASS_COUNT; ++c) live[c] = js_getPool(c)->liveCount;
  int atoms = js_atomCount();
  js_gc();
  EXPECT_EQ(gPairsFinalized, finalized);
  for (int c = 0; c < JS_CLASS_COUNT; ++c) EXPECT_EQ(js_getPool(c)->liveCount, live[c]) << c;
  EXPECT_EQ(js_atomCount(), atoms);
  EXPECT_EQ(Pairs().liveCount, 14);
}

TEST_F(ScriptGcTest, CycleIsCollectedWhenUnreachableAndKeptWhenRooted) {
  js_Value a = Pair(JS_NULL, JS_NULL);
  js_Value b = Pair(a, JS_NULL);
  PairOf(a)->a = b;
  PairOf(a)->b = a;  // a self reference too
  js_push(cx_, b);
  js_gc();
  EXPECT_FALSE(IsFree(PairOf(a)));
  EXPECT_FALSE(IsFree(PairOf(b)));
  js_pop(cx_);
  js_gc();
  EXPECT_TRUE(IsFree(PairOf(a)));
  EXPECT_TRUE(IsFree(PairOf(b)));
  EXPECT_EQ(gPairsFinalized, 2);
}

TEST_F(ScriptGcTest, DeepChainsAndWideCellsAreMarkedWithoutNativeRecursion) {
  // a chain far deeper than a native stack could recurse
  constexpr int kDepth = 200000;
  js_Value head = JS_NULL;
  {
    js_RootGuard guard(cx_);
    for (int i = 0; i < kDepth; ++i) {
      head = Pair(head, js_makeInt(i));
      ASSERT_NE(head, JS_UNDEFINED);
      js_pop(cx_, js_stackFree(cx_) < cx_->stackSize ? 1 : 0);
      ASSERT_TRUE(js_push(cx_, head));
    }
  }
  ASSERT_TRUE(js_push(cx_, head));
  js_gc();
  EXPECT_EQ(Pairs().liveCount, kDepth);
  EXPECT_EQ(gPairsFinalized, 0);

  // one cell referencing more cells than the mark stack holds: the overflow is found by a pool walk
  constexpr int kWide = 10000;
  auto* list = static_cast<ListCell*>(js_allocCell(cx_, JS_CLASS_CAP));
  ASSERT_NE(list, nullptr);
  list->items = nullptr;
  ASSERT_TRUE(js_push(cx_, js_Value::fromWord(js_word32(list))));
  list->items = js_newValueArray(kWide, JS_NULL);
  ASSERT_NE(list->items, nullptr);
  for (int i = 0; i < kWide; ++i) {
    // each item holds another pair, so marking has to come back to every item
    js_Value inner = Pair(JS_NULL, js_makeInt(i));
    js_valueArrayData(list->items)[i] = Pair(inner, JS_NULL);
  }
  js_gc();
  EXPECT_GT(js_markOverflowCount(), 0);
  EXPECT_EQ(Pairs().liveCount, kDepth + 2 * kWide);
  EXPECT_EQ(gPairsFinalized, 0);
  for (int i = 0; i < kWide; ++i) {
    js_Value item = js_valueArrayData(list->items)[i];
    ASSERT_FALSE(IsFree(PairOf(item)));
    ASSERT_FALSE(IsFree(PairOf(PairOf(item)->a)));
    ASSERT_EQ(js_intValue(PairOf(PairOf(item)->a)->b), i);
  }
}

TEST_F(ScriptGcTest, FailedBlockReportsOutOfMemoryAndLeavesThePool) {
  js_enableGc(false);
  const js_Pool before = Pairs();
  int made = 0;
  while (Pair(JS_NULL, JS_NULL) != JS_UNDEFINED) ++made;
  EXPECT_GT(made, 0);
  EXPECT_EQ(cx_->exception, js_predefinedAtom(JS_ATOM_OutOfMemory));
  EXPECT_EQ(Pairs().freeCount, 0);
  EXPECT_EQ(Pairs().liveCount, before.liveCount + made);
  EXPECT_EQ(js_allocCell(cx_, 99), nullptr);  // no such pool
  int live = Pairs().liveCount;
  js_enableGc(true);
  js_gc();  // nothing is rooted: everything comes back
  EXPECT_EQ(gPairsFinalized, live);
  EXPECT_EQ(Pairs().liveCount, 0);
  EXPECT_NE(Pair(JS_NULL, JS_NULL), JS_UNDEFINED);
}

// A pool below its threshold grows; when the memory pool has no block left, it collects instead of
// failing, and only what is rooted survives.
TEST_F(ScriptGcTest, FullMemoryCollectsBelowTheThreshold) {
  js_registerClassPool(&kPairClass, sizeof(PairCell), 16, 1 << 30);
  const js_Value kept = Pair(js_makeInt(7), JS_NULL);
  ASSERT_TRUE(js_push(cx_, kept));
  int made = 0;
  while (gPairsFinalized == 0 && made < 50000000) {
    ASSERT_NE(Pair(JS_NULL, JS_NULL), JS_UNDEFINED) << made;
    ++made;
  }
  EXPECT_EQ(gPairsFinalized, made - 1);  // all but the cell the collection made room for
  EXPECT_EQ(cx_->exception, JS_UNDEFINED);
  EXPECT_EQ(Pairs().liveCount, 2);
  EXPECT_EQ(js_intValue(PairOf(kept)->a), 7);
  js_pop(cx_);
}

TEST_F(BrowserPoolTest, SmallBlocksAreReusedBySizeAndAllGoBackAtShutdown) {
  js_resetClassPools();
  const int usedBefore = pool()->usedBytes;
  // sizes within one 8-byte class share blocks; past the largest class the pool serves directly
  for (size_t bytes : {size_t(1), size_t(8), size_t(9), size_t(96), JS_SMALL_MAX, JS_SMALL_MAX + 1, size_t(4000)}) {
    auto* a = static_cast<uint8_t*>(js_takeSmall(bytes));
    auto* b = static_cast<uint8_t*>(js_takeSmall(bytes));
    ASSERT_NE(a, nullptr) << bytes;
    ASSERT_NE(b, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u) << bytes;
    EXPECT_TRUE(PlatformIsConsoleMemory(a, bytes)) << bytes;
    EXPECT_TRUE(a + bytes <= b || b + bytes <= a) << bytes;  // no overlap
    std::memset(a, 0xA5, bytes);
    std::memset(b, 0x5A, bytes);
    EXPECT_EQ(a[bytes - 1], 0xA5) << bytes;
    js_giveSmall(a, bytes);
    if (bytes <= JS_SMALL_MAX) {
      EXPECT_EQ(js_takeSmall((bytes + 7) / 8 * 8), a) << bytes;  // the same class hands it out again
      js_giveSmall(a, bytes);
    }
    js_giveSmall(b, bytes);
  }
  EXPECT_EQ(js_takeSmall(0), nullptr);
  js_giveSmall(nullptr, 8);
  js_freeSmallBlocks();
  EXPECT_EQ(pool()->usedBytes, usedBefore);  // every chunk went back
  EXPECT_NE(js_takeSmall(24), nullptr);      // a fresh start after the hand-back
  js_freeSmallBlocks();
}

TEST_F(BrowserPoolTest, SmallBlocksStillComeFromANearlyFullPool) {
  js_resetClassPools();
  // the pool is filled until a full chunk no longer fits; single blocks must still be had
  std::vector<void*> fill;
  while (void* p = E_malloc(nullptr, 2048)) fill.push_back(p);
  while (void* p = E_malloc(nullptr, 64)) fill.push_back(p);
  E_free(nullptr, fill.back());  // room for one small chunk only
  fill.pop_back();
  void* block = js_takeSmall(40);
  EXPECT_NE(block, nullptr);
  for (void* p : fill) E_free(nullptr, p);
  js_freeSmallBlocks();
}

TEST_F(ScriptEngineTest, ValueArraysAndStackChecks) {
  EXPECT_EQ(js_newValueArray(0, JS_TRUE), nullptr);
  EXPECT_EQ(js_newValueArray(-3, JS_TRUE), nullptr);
  js_ValueArray* a = js_newValueArray(3, JS_TRUE);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(js_valueArrayData(a)[i], JS_TRUE);
  js_freeValueArray(a);
  js_freeValueArray(nullptr);

  js_Context* small = js_allocContext(10);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(js_firstContext(), small);
  EXPECT_EQ(js_checkStack(small), 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(js_push(small, JS_NULL));
  EXPECT_EQ(js_checkStack(small), 1);  // 7 slots left
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(js_push(small, JS_NULL));
  EXPECT_EQ(js_push(small, JS_NULL), 0);  // full: nothing is written past the stack
  js_freeContext(small);
  EXPECT_EQ(js_firstContext(), cx_);
}

// Checks the stack guard from depth frames further down.
__attribute__((noinline)) int CheckFromDepth(int depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(depth);
  int r = depth > 0 ? CheckFromDepth(depth - 1) : js_checkStack(nullptr);
  return r + pad[0] - static_cast<char>(depth);
}

// The depth is compared between deeper and shallower calls, not against the frames' sizes: under the
// address sanitizer the locals of a frame may live off the thread's stack.
TEST(ScriptStackGuard, NativeDepthIsMeasuredFromTheBase) {
  js_setStackGuard(1 << 20);
  EXPECT_EQ(CheckFromDepth(4), 0);
  const int shallow = js_deepestNativeDepth();
  EXPECT_GT(shallow, 0);
  js_setStackGuard(1 << 20);
  EXPECT_EQ(CheckFromDepth(40), 0);
  const int deep = js_deepestNativeDepth();
  EXPECT_GT(deep, shallow + 36 * 16);  // at least a return address and a frame pointer a call
  js_setStackGuard(shallow);
  EXPECT_EQ(CheckFromDepth(40), 1);
  EXPECT_EQ(CheckFromDepth(0), 0);
}

}  // namespace
