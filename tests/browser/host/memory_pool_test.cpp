// The browser's memory pools: block sizes, the top-down first fit, merging on free, the reserve and the
// out-of-memory hooks, refused frees, a random run checked against a model, and frees in groups
// checked against single frees.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "BrowserPoolFixture.h"
#include "browser/host/os/EMem.h"
#include "browser/host/os/OSTask.h"

namespace {

using quj_test::BrowserPool;
using quj_test::BrowserPoolTest;

std::vector<E_FreeArea> FreeList(E_Pool* p) {
  std::vector<E_FreeArea> v(size_t(E_listFree(p, nullptr, 0)));
  E_listFree(p, v.data(), int(v.size()));
  return v;
}

bool SameFreeList(const std::vector<E_FreeArea>& a, const std::vector<E_FreeArea>& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](const E_FreeArea& x, const E_FreeArea& y) { return x.block == y.block && x.size == y.size; });
}

uint8_t* Bytes(void* p) { return static_cast<uint8_t*>(p); }

using MemoryPoolTest = BrowserPoolTest;

TEST_F(MemoryPoolTest, BlockSizesRoundToEightPlusTheHeader) {
  struct Case {
    size_t request;
    int block;
  };
  const Case cases[] = {{1, 24}, {8, 24}, {9, 32}, {16, 32}, {17, 40}, {100, 120}, {4096, 4112}};
  for (const Case& c : cases) {
    const int before = pool()->usedBytesWithHeaders;
    void* p = E_malloc(pool(), c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(E_blockPayload(pool(), p) + 16, c.block) << c.request;
    EXPECT_EQ(pool()->usedBytesWithHeaders - before, c.block) << c.request;
    EXPECT_EQ(E_free(pool(), p), 0);
  }
  EXPECT_EQ(E_malloc(pool(), 0), nullptr);
}

TEST_F(MemoryPoolTest, ReserveTakesTheTopAndAllocationsComeDownFromIt) {
  ASSERT_NE(pool()->reserve, nullptr);
  EXPECT_EQ(pool()->reserveSize, 8192);
  EXPECT_EQ(Bytes(pool()->reserve) + 8192, pool()->arenaEnd);
  uint8_t* a = Bytes(E_malloc(pool(), 40));
  EXPECT_EQ(a + 40 + 16, Bytes(pool()->reserve));  // directly below, header included
  uint8_t* b = Bytes(E_malloc(pool(), 8));
  EXPECT_EQ(b + 8 + 16, a);
  EXPECT_EQ(pool()->usedBytes, 8192 + 40 + 8);
  EXPECT_EQ(pool()->usedBytesWithHeaders, 8208 + 56 + 24);
  EXPECT_EQ(pool()->freeBytes + pool()->usedBytesWithHeaders, int(pool()->arenaEnd - Bytes(pool()->arenaStart)) - 16);
  E_free(pool(), a);
  E_free(pool(), b);
}

TEST_F(MemoryPoolTest, FreedNeighboursMergeAndTheFreeListComesBack) {
  const auto initial = FreeList(pool());
  ASSERT_EQ(initial.size(), 1u);
  void* a = E_malloc(pool(), 100);
  void* b = E_malloc(pool(), 200);
  void* c = E_malloc(pool(), 300);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(E_free(pool(), b), 0);
  EXPECT_EQ(FreeList(pool()).size(), 2u);
  EXPECT_EQ(E_free(pool(), a), 0);
  auto list = FreeList(pool());
  ASSERT_EQ(list.size(), 2u);  // a and b are one area now
  EXPECT_EQ(list[0].block, Bytes(b) - 16);
  EXPECT_EQ(list[0].size, 120 + 216);
  EXPECT_EQ(E_free(pool(), c), 0);
  EXPECT_TRUE(SameFreeList(FreeList(pool()), initial));
  EXPECT_EQ(pool()->usedBytesWithHeaders, 8208);
}

TEST_F(MemoryPoolTest, AFreeBlockAFewBytesTooBigIsHandedOutWhole) {
  void* low = E_malloc(pool(), 64);    // keeps the hole apart from the big free area
  void* hole = E_malloc(pool(), 40);   // 56-byte block
  void* guard = E_malloc(pool(), 64);  // below: separates the hole from the rest
  ASSERT_TRUE(low && hole && guard);
  E_free(pool(), hole);
  // The big area lies below, so the walk from the top meets the 56-byte hole first.
  const int before = pool()->usedBytesWithHeaders;
  void* p = E_malloc(pool(), 32);  // needs 48: the hole is 8 bytes larger
  EXPECT_EQ(p, hole);
  EXPECT_EQ(E_blockPayload(pool(), p), 40);
  EXPECT_EQ(pool()->usedBytesWithHeaders - before, 56);
  for (void* q : {low, p, guard}) EXPECT_EQ(E_free(pool(), q), 0);
}

TEST_F(MemoryPoolTest, FreesOfWhatIsNotAUsedBlockAreRefusedAndChangeNothing) {
  BrowserPool other(64 * 1024, /*makeDefault=*/false);
  ASSERT_TRUE(other.ok());
  void* a = E_malloc(pool(), 64);
  void* b = E_malloc(pool(), 64);
  void* foreign = E_malloc(other.pool(), 64);
  int onStack = 0;
  ASSERT_EQ(E_free(pool(), b), 0);
  struct Case {
    const char* what;
    void* p;
  };
  const Case cases[] = {
      {"null", nullptr},           {"inside a block", Bytes(a) + 8},
      {"a header", Bytes(a) - 16}, {"misaligned", Bytes(a) + 1},
      {"freed already", b},        {"another pool's block", foreign},
      {"host memory", &onStack},   {"the pool's record", pool()},
  };
  const auto freeBefore = FreeList(pool());
  const int usedBefore = pool()->usedBytesWithHeaders;
  for (const Case& c : cases) {
    EXPECT_EQ(E_free(pool(), c.p), -1) << c.what;
    EXPECT_EQ(pool()->usedBytesWithHeaders, usedBefore) << c.what;
    EXPECT_TRUE(SameFreeList(FreeList(pool()), freeBefore)) << c.what;
  }
  EXPECT_EQ(E_free(pool(), a), 0);
  EXPECT_EQ(E_free(other.pool(), foreign), 0);
}

TEST_F(MemoryPoolTest, ReallocCopiesTheSmallerOfOldPayloadAndNewSize) {
  auto* p = static_cast<uint8_t*>(E_malloc(pool(), 16));
  for (int i = 0; i < 16; i++) p[i] = uint8_t(i + 1);
  auto* grown = static_cast<uint8_t*>(E_realloc(pool(), p, 64));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; i++) EXPECT_EQ(grown[i], i + 1);
  EXPECT_EQ(E_free(pool(), p), -1);  // the old block went back
  auto* shrunk = static_cast<uint8_t*>(E_realloc(pool(), grown, 4));
  ASSERT_NE(shrunk, nullptr);
  for (int i = 0; i < 4; i++) EXPECT_EQ(shrunk[i], i + 1);
  EXPECT_GE(E_blockPayload(pool(), shrunk), 8);  // a block a few bytes larger may be handed out whole
  EXPECT_LE(E_blockPayload(pool(), shrunk), 16);
  EXPECT_EQ(E_realloc(pool(), shrunk, 0), nullptr);  // frees it
  EXPECT_EQ(E_free(pool(), shrunk), -1);
  void* fresh = E_realloc(pool(), nullptr, 10);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(E_realloc(pool(), fresh, 1u << 30), nullptr);  // no room: the old block stays
  EXPECT_EQ(E_free(pool(), fresh), 0);
  auto* z = static_cast<uint8_t*>(E_calloc(pool(), 33));
  EXPECT_TRUE(std::all_of(z, z + 33, [](uint8_t v) { return v == 0; }));
  E_free(pool(), z);
}

TEST(MemoryPoolInit, RefusesBlocksTooSmallOrOutsideConsoleMemory) {
  BrowserPool tiny(268);
  EXPECT_FALSE(tiny.ok());
  EXPECT_EQ(E_getPool(nullptr), nullptr);  // a refused default pool leaves none
  std::vector<uint64_t> host(8192);
  EXPECT_EQ(E_init(1, host.data(), host.size() * 8), -1);
  BrowserPool small(4096);
  EXPECT_TRUE(small.ok());
  EXPECT_EQ(E_getPool(nullptr), small.pool());
  EXPECT_EQ(small.pool()->reserve, nullptr);  // 8 KB does not fit: no reserve
  EXPECT_EQ(small.pool()->reserveSize, 0);
}

// ---- Out of memory

std::atomic<int> gHookCalls{0};
void CountingHook() { gHookCalls++; }

struct HookRun {
  E_Pool* pool;
  bool withHook;
  SceUID gate;  // the threads stay alive until every one has run: handles are not reused meanwhile
  int nulls = 0;
  int secondNull = 0;
};

void* ExhaustTwice(void* arg) {
  auto* run = static_cast<HookRun*>(arg);
  if (run->withHook) {
    EXPECT_EQ(E_setAllocErrorHook(run->pool, CountingHook), nullptr);
  }
  run->nulls += E_malloc(run->pool, 1u << 20) == nullptr;
  run->secondNull += E_malloc(run->pool, 1u << 20) == nullptr;
  if (run->withHook) {
    EXPECT_EQ(E_setAllocErrorHook(run->pool, CountingHook), &CountingHook);
  }
  sceKernelWaitSema(run->gate, 1, nullptr);
  return nullptr;
}

TEST_F(MemoryPoolTest, OutOfMemoryShrinksTheReserveAndFiresEachThreadsHookOnce) {
  BrowserPool small(64 * 1024, /*makeDefault=*/false);
  ASSERT_TRUE(small.ok());
  E_Pool* p = small.pool();
  const int expected[] = {5461, 3640, 2426, 1617};
  for (int size : expected) {
    EXPECT_EQ(E_malloc(p, 1u << 20), nullptr);
    EXPECT_EQ(p->reserveSize, size);
    ASSERT_NE(p->reserve, nullptr);
    EXPECT_EQ(E_blockPayload(p, p->reserve), (size + 7) & ~7);
  }

  gHookCalls = 0;
  const SceUID gate = sceKernelCreateSema("gate", 0, 0, 3, nullptr);
  HookRun runs[] = {{p, true, gate}, {p, true, gate}, {p, false, gate}};
  OS_thread_t threads[3];
  for (int i = 0; i < 3; i++) ASSERT_EQ(OS_thread_create(&threads[i], nullptr, ExhaustTwice, &runs[i]), 0);
  sceKernelSignalSema(gate, 3);
  for (OS_thread_t t : threads) ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  sceKernelDeleteSema(gate);
  for (const HookRun& run : runs) {
    EXPECT_EQ(run.nulls, 1);
    EXPECT_EQ(run.secondNull, 1);
  }
  EXPECT_EQ(gHookCalls, 2);  // once for each thread that armed one
}

void* AllocatingHookThread(void*);
E_Pool* gHookPool = nullptr;
void* gHookGot = nullptr;
void AllocatingHook() { gHookGot = E_malloc(gHookPool, 16); }
void* AllocatingHookThread(void*) {
  E_setAllocErrorHook(gHookPool, AllocatingHook);
  EXPECT_EQ(E_malloc(gHookPool, 8u << 20), nullptr);
  return nullptr;
}

TEST_F(MemoryPoolTest, AHookMayAllocateFromItsPool) {
  gHookPool = pool();
  gHookGot = nullptr;
  OS_thread_t t;
  ASSERT_EQ(OS_thread_create(&t, nullptr, AllocatingHookThread, nullptr), 0);
  ASSERT_EQ(OS_thread_join(t, nullptr), 0);
  ASSERT_NE(gHookGot, nullptr);  // the lock was released before the call
  EXPECT_EQ(E_free(pool(), gHookGot), 0);
}

TEST_F(MemoryPoolTest, HostAllocationsDoNotFireTheHook) {
  gHookCalls = 0;
  E_setAllocErrorHook(nullptr, CountingHook);
  EXPECT_EQ(E_hostMalloc(8u << 20), nullptr);
  EXPECT_EQ(gHookCalls, 0);
  void* p = E_hostMalloc(32);
  ASSERT_NE(p, nullptr);
  E_hostFree(p);
  EXPECT_EQ(E_blockPayload(nullptr, p), 0);
  EXPECT_EQ(E_setAllocErrorHook(nullptr, nullptr), &CountingHook);  // armed again after the call
}

// A request without room asked by E_tryMalloc or E_tryRealloc only answers NULL: the reserve stays
// whole, the hook does not fire and the old block of a realloc stays as it was; with room, E_tryRealloc
// moves the block as E_realloc does.
TEST_F(MemoryPoolTest, TryRequestsLeaveTheReserveAndTheHookAlone) {
  gHookCalls = 0;
  E_setAllocErrorHook(nullptr, CountingHook);
  auto* p = static_cast<uint8_t*>(E_malloc(pool(), 16));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; i++) p[i] = uint8_t(i + 1);
  EXPECT_EQ(E_tryMalloc(pool(), 8u << 20), nullptr);
  EXPECT_EQ(E_tryRealloc(pool(), p, 8u << 20), nullptr);
  EXPECT_EQ(gHookCalls, 0);
  EXPECT_EQ(pool()->reserveSize, E_RESERVE_SIZE);
  EXPECT_EQ(E_blockPayload(pool(), p), 16);
  auto* grown = static_cast<uint8_t*>(E_tryRealloc(pool(), p, 64));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; i++) EXPECT_EQ(grown[i], i + 1);
  EXPECT_EQ(E_free(pool(), p), -1);  // the old block went back
  EXPECT_EQ(E_free(pool(), grown), 0);
  EXPECT_EQ(E_setAllocErrorHook(nullptr, nullptr), &CountingHook);
}

// ---- A random run against a model

void CheckPool(E_Pool* p, const std::map<uint8_t*, size_t>& live) {
  // used counters
  long payload = 0, blocks = 0;
  for (auto& [q, n] : live) {
    const int got = E_blockPayload(p, q);
    // rounded to 8, or up to 8 bytes more when a block was handed out whole
    ASSERT_GE(got, int((n + 7) & ~size_t(7))) << "payload of a live block";
    ASSERT_LE(got, int((n + 7) & ~size_t(7)) + 8) << "payload of a live block";
    payload += got;
    blocks += got + 16;
  }
  const long reserve = p->reserve ? E_blockPayload(p, p->reserve) : 0;
  EXPECT_EQ(p->usedBytes, payload + reserve);
  EXPECT_EQ(p->usedBytesWithHeaders, blocks + (p->reserve ? reserve + 16 : 0));
  // free list: descending, apart (neighbours merged), inside the arena, summing to the free bytes
  const auto list = FreeList(p);
  long free = 0;
  for (size_t i = 0; i < list.size(); i++) {
    const uint8_t* b = static_cast<const uint8_t*>(list[i].block);
    free += list[i].size;
    EXPECT_GE(b, reinterpret_cast<uint8_t*>(p->arenaStart) + 16);
    EXPECT_LE(b + list[i].size, p->arenaEnd);
    if (i + 1 < list.size()) {
      const uint8_t* below = static_cast<const uint8_t*>(list[i + 1].block);
      EXPECT_LT(below + list[i + 1].size, b) << "free neighbours left apart";
    }
    // no live block overlaps a free area
    auto it = live.upper_bound(const_cast<uint8_t*>(b));
    if (it != live.end()) {
      EXPECT_GE(it->first - 16, b + list[i].size);
    }
  }
  EXPECT_EQ(p->freeBytes, free);
}

TEST(MemoryPoolStress, RandomAllocationsAndFreesKeepThePoolConsistent) {
  BrowserPool pool(256 * 1024, /*makeDefault=*/false);
  ASSERT_TRUE(pool.ok());
  E_Pool* p = pool.pool();
  std::mt19937 rng(31);
  std::map<uint8_t*, size_t> live;
  for (int step = 0; step < 6000; step++) {
    const bool alloc = live.empty() || rng() % 100 < 55;
    if (alloc) {
      const size_t n = 1 + (rng() % 4 == 0 ? rng() % 4000 : rng() % 200);
      // first fit from the top: the highest free area large enough, its top end (or all of it when
      // fewer than 16 bytes would be left)
      const int need = int(((n + 7) & ~size_t(7)) + 16);
      uint8_t* want = nullptr;
      for (const E_FreeArea& a : FreeList(p)) {
        if (a.size < need) continue;
        want = static_cast<uint8_t*>(const_cast<void*>(a.block)) + (a.size - need < 16 ? 0 : a.size - need) + 16;
        break;
      }
      auto* q = static_cast<uint8_t*>(E_malloc(p, n));
      if (want) {
        ASSERT_EQ(q, want) << "not the first fit from the top";
      }
      if (!q) continue;
      for (auto& [other, m] : live) ASSERT_TRUE(q + n <= other - 16 || other + m <= q - 16) << "overlap";
      std::memset(q, int(reinterpret_cast<uintptr_t>(q) & 0xff), n);
      live[q] = n;
    } else {
      auto it = live.begin();
      std::advance(it, long(rng() % live.size()));
      uint8_t* q = it->first;
      const uint8_t fill = uint8_t(reinterpret_cast<uintptr_t>(q) & 0xff);
      ASSERT_TRUE(std::all_of(q, q + it->second, [fill](uint8_t v) { return v == fill; })) << "bytes changed";
      ASSERT_EQ(E_free(p, q), 0);
      ASSERT_EQ(E_free(p, q), -1);  // twice: refused
      live.erase(it);
    }
    if (step % 97 == 0) CheckPool(p, live);
  }
  CheckPool(p, live);
  for (auto& [q, n] : live) ASSERT_EQ(E_free(p, q), 0);
  EXPECT_EQ(FreeList(p).size(), 1u);  // everything merged back into one area
}

// Freeing blocks in groups (E_freeMany) leaves every pool state and every later allocation where
// freeing them one by one leaves it: two pools run the same random steps, one with E_free, the other
// with groups of up to eight blocks (neighbours in either order among them, a block twice, a pointer
// into a block), compared after every step by their offsets from the arena.
TEST(MemoryPoolStress, FreesInGroupsLeaveThePoolAsSingleFreesDo) {
  BrowserPool one(256 * 1024, /*makeDefault=*/false), many(256 * 1024, /*makeDefault=*/false);
  ASSERT_TRUE(one.ok() && many.ok());
  E_Pool* a = one.pool();
  E_Pool* b = many.pool();
  auto offsetA = [a](const void* q) { return static_cast<const uint8_t*>(q) - reinterpret_cast<uint8_t*>(a); };
  auto offsetB = [b](const void* q) { return static_cast<const uint8_t*>(q) - reinterpret_cast<uint8_t*>(b); };
  std::mt19937 rng(7);
  std::vector<std::pair<uint8_t*, uint8_t*>> live;  // the same block in both pools
  for (int step = 0; step < 3000; step++) {
    if (live.size() < 8 || rng() % 100 < 60) {
      const size_t n = 1 + (rng() % 8 == 0 ? rng() % 2000 : rng() % 120);
      auto* qa = static_cast<uint8_t*>(E_malloc(a, n));
      auto* qb = static_cast<uint8_t*>(E_malloc(b, n));
      ASSERT_EQ(qa == nullptr, qb == nullptr);
      if (!qa) continue;
      ASSERT_EQ(offsetA(qa), offsetB(qb)) << "step " << step;
      live.emplace_back(qa, qb);
      continue;
    }
    // a group: a run of blocks allocated one after another (neighbours), or random ones
    const size_t count = 1 + rng() % std::min<size_t>(8, live.size());
    size_t from = rng() % (live.size() - count + 1);
    std::vector<size_t> picked;
    for (size_t i = 0; i < count; i++) picked.push_back(rng() % 2 ? from + i : rng() % live.size());
    if (rng() % 2) std::reverse(picked.begin(), picked.end());
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    std::shuffle(picked.begin(), picked.end(), rng);
    std::vector<void*> group;
    for (size_t i : picked) {
      ASSERT_EQ(E_free(a, live[i].first), 0);
      group.push_back(live[i].second);
    }
    int bad = 0;
    if (rng() % 4 == 0) {
      group.push_back(group.front());  // the same block again
      bad++;
    }
    if (rng() % 4 == 0) {
      group.push_back(live[picked.front()].second + 8);  // into a block
      bad++;
    }
    EXPECT_EQ(E_freeMany(b, group.data(), int(group.size())), bad) << "step " << step;
    std::sort(picked.rbegin(), picked.rend());
    for (size_t i : picked) live.erase(live.begin() + long(i));
    const auto la = FreeList(a), lb = FreeList(b);
    ASSERT_EQ(la.size(), lb.size()) << "step " << step;
    for (size_t i = 0; i < la.size(); i++) {
      ASSERT_EQ(offsetA(la[i].block), offsetB(lb[i].block)) << "step " << step;
      ASSERT_EQ(la[i].size, lb[i].size) << "step " << step;
    }
    ASSERT_EQ(a->usedBytes, b->usedBytes);
    ASSERT_EQ(a->freeBytes, b->freeBytes);
  }
  std::vector<void*> rest;
  for (auto& [qa, qb] : live) rest.push_back(qb);
  EXPECT_EQ(E_freeMany(b, rest.data(), int(rest.size())), 0);
  EXPECT_EQ(FreeList(b).size(), 1u);  // everything merged back into one area
}

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_ASAN 1
#endif
#endif
#ifdef POOL_TEST_ASAN
TEST_F(MemoryPoolTest, SanitizerSeesUseAfterFreeAndOverrunsInsideThePool) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto* p = static_cast<volatile char*>(E_malloc(pool(), 13));
  EXPECT_DEATH(p[13] = 1, "use-after-poison");  // the unused tail of the block
  E_free(pool(), const_cast<char*>(p));
  EXPECT_DEATH(p[0] = 1, "use-after-poison");
}
#endif

}  // namespace
