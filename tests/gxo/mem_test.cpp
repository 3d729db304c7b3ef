/*
 * Checks the Gxo memory sections through their public calls: header layout, placement, merging,
 * refused frees, the reset at a frame's end, clearing, and the heap and video memory kinds beside
 * them. The fixture builds sections of known sizes before each of its tests and gives them back
 * afterwards, so addresses and free figures can be worked out by hand. Those figures follow from
 * one rule: a section block holds a 64-byte header plus the request, rounded up to 64, and the
 * free figure leaves out one header for each free block. The last test needs no sections and
 * drives the search tree on its own.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gxo/GxoMem.h"
#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"

namespace {

constexpr uint32_t kSection0 = 64 * 1024;
constexpr uint32_t kSection2 = 1024 * 1024;
constexpr uint32_t kWork0 = 16 * 1024;

// Each test starts with GXO_MEM_SECTION sections of 64 KB, nothing and 1 MB, and one GXO_MEM_WORK
// section of 16 KB. The empty one is there for the tests that ask a section without memory.
class MemTest : public ::testing::Test {
 protected:
  // Counts and sizes only describe the sections; GxoBuildMemSections makes them, so it has to come
  // last.
  void SetUp() override {
    GxoReleaseMemSections();  // what an earlier start-up left: the heap figure starts whole
    PlatformHeapReset();
    PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
    GxoSetMemSectionNum(GXO_MEM_SECTION, 3);
    GxoSetMemSectionNum(GXO_MEM_WORK, 1);
    GxoSetMemSectionSize(GXO_MEM_SECTION, 0, kSection0);
    GxoSetMemSectionSize(GXO_MEM_SECTION, 1, 0);
    // 1048566 becomes 1048576 again, which is why the tests can compute with kSection2 itself.
    GxoSetMemSectionSize(GXO_MEM_SECTION, 2, kSection2 - 10);  // rounded up to 64
    GxoSetMemSectionSize(GXO_MEM_WORK, 0, kWork0);
    GxoBuildMemSections();
  }
  void TearDown() override {
    GxoReleaseMemSections();
    PlatformHeapReset();
    PlatformHeapSetLimit(kConsoleMainSize);  // the program's whole heap again for the tests after
  }
  static uint8_t* Base(int type, int index) { return GxoGetMemSection(type, index)->memory; }
  // Steps back from a pointer GxoMalloc returned to its block's header. This holds for section,
  // work and heap blocks; video memory has no header in front.
  static GxoMemBlock* Header(void* p) { return reinterpret_cast<GxoMemBlock*>(static_cast<uint8_t*>(p) - 64); }
};

TEST_F(MemTest, BlockHeaderIs64BytesWith32BitLinks) {
  static_assert(sizeof(GxoMemBlock) == 64);
  void* a = GxoMalloc(100, GXO_MEM_SECTION, 0);
  void* b = GxoMalloc(100, GXO_MEM_SECTION, 0);
  ASSERT_NE(a, nullptr);
  GxoMemBlock* h = Header(a);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
  EXPECT_EQ(h->magic, kGxoMemMagic);
  EXPECT_EQ(h->size, 192u);  // 100 + 64, rounded up to 64
  EXPECT_EQ(h->tag, (kGxoMemKindSection << 8) | 0u | kGxoMemInUse);
  // The tree is keyed by the header's own address, so a block can be found from its address alone.
  EXPECT_EQ(h->tree.key, uint32_t(reinterpret_cast<uintptr_t>(h)));
  // the links are 4-byte words holding console addresses
  EXPECT_EQ(h->blockNode.next.get(), &Header(b)->blockNode);
  // The raw word is compared as well, to pin down that the link stores the address itself in 32
  // bits.
  EXPECT_EQ(h->blockNode.next.raw(), uint32_t(reinterpret_cast<uintptr_t>(&Header(b)->blockNode)));
  EXPECT_TRUE(PlatformIsConsoleMemory(h, 64));
  EXPECT_EQ(GxoMemTreeFind(GxoGetMemSection(GXO_MEM_SECTION, 0)->root, h->tree.key), &h->tree);
}

TEST_F(MemTest, FreeFiguresAreSizeMinus64AndEmptySectionsGiveNothing) {
  EXPECT_EQ(GxoGetSectionFreeSize(0), int32_t(kSection0 - 64));
  EXPECT_EQ(GxoGetSectionFreeSize(2), int32_t(kSection2 - 64));
  EXPECT_EQ(GxoGetWorkFreeSize(0), int32_t(kWork0 - 64));
  // Both sections with memory hold one free block, so two headers are left out: 65536 + 1048576 -
  // 128.
  EXPECT_EQ(GxoGetSectionFreeTotal(), int32_t(kSection0 + kSection2 - 128));
  EXPECT_EQ(GxoGetFreeSize(GXO_MEM_WORK), int32_t(kWork0 - 64));
  // An unknown type gives -1, which callers can tell from the 0 of an empty section.
  EXPECT_EQ(GxoGetFreeSize(7), -1);
  // a section of size 0, a zero request and an unknown type give none
  EXPECT_EQ(GxoGetSectionFreeSize(1), 0);
  EXPECT_EQ(GxoMalloc(16, GXO_MEM_SECTION, 1), nullptr);
  EXPECT_EQ(GxoMalloc(0, GXO_MEM_SECTION, 0), nullptr);
  EXPECT_EQ(GxoMalloc(16, 4, 0), nullptr);
  EXPECT_EQ(GxoMalloc(16, GXO_MEM_SECTION, 19), nullptr);  // beyond the count: no memory
  void* a = GxoMalloc(1, GXO_MEM_SECTION, 0);
  ASSERT_NE(a, nullptr);
  // 1 + 64 rounds up to 128, and the free block that remains still gives up 64 for its own header:
  // 65536 - 128 - 64 = 65344.
  EXPECT_EQ(GxoGetSectionFreeSize(0), int32_t(kSection0 - 64 - 128));
}

TEST_F(MemTest, SmallRequestsFillFromTheLowEndLargeFromTheHighEnd) {
  void* large = GxoMalloc(8000, GXO_MEM_SECTION, 0);  // block 8064: from the high end
  void* small = GxoMalloc(100, GXO_MEM_SECTION, 0);
  uint8_t* base = Base(GXO_MEM_SECTION, 0);
  EXPECT_EQ(small, base + 64);
  // The block is cut from the end of the free space, at offset 65536 - 8064 = 57472, and the
  // pointer lies 64 bytes further on.
  EXPECT_EQ(large, base + kSection0 - 8064 + 64);
  // the threshold: a block of 5120 bytes counts as large
  void* edge = GxoMalloc(5120 - 64, GXO_MEM_SECTION, 0);
  EXPECT_EQ(edge, base + kSection0 - 8064 - 5120 + 64);
  // 4992 + 64 = 5056, one step of 64 under the threshold, so this block goes low, right behind the
  // 192 bytes of the small one.
  void* below = GxoMalloc(5120 - 128, GXO_MEM_SECTION, 0);
  EXPECT_EQ(below, base + 192 + 64);
}

TEST_F(MemTest, WholeSectionInOneRequestAndBack) {
  // With its header this request is exactly 65536 bytes. It counts as large, but filling the
  // section it starts at the base all the same.
  void* all = GxoMalloc(kSection0 - 64, GXO_MEM_SECTION, 0);
  ASSERT_EQ(all, Base(GXO_MEM_SECTION, 0) + 64);
  const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, 0);
  // An exact fit leaves no remainder, so the free list is empty rather than holding a block of
  // size 0.
  EXPECT_EQ(s->freeCount, 0);
  EXPECT_EQ(GxoGetSectionFreeSize(0), 0);
  EXPECT_EQ(GxoMalloc(1, GXO_MEM_SECTION, 0), nullptr);  // full
  EXPECT_EQ(GxoFree(all), 1);
  EXPECT_EQ(s->freeCount, 1);
  EXPECT_EQ(s->usedCount, 0);
  EXPECT_EQ(GxoGetSectionFreeSize(0), int32_t(kSection0 - 64));
}

TEST_F(MemTest, FreedNeighboursMerge) {
  const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, 0);
  struct Order {
    int first, second, third;
  };
  // The three blocks lie side by side with the free rest of the section above the third. The
  // orders cover merging upward (2, 1, 0), downward (0, 1, 2) and on both sides at once: in 0, 2,
  // 1 the last free joins the block below with the one above.
  for (Order o : {Order{1, 0, 2}, Order{0, 1, 2}, Order{2, 1, 0}, Order{0, 2, 1}}) {
    void* p[3];
    for (void*& q : p) q = GxoMalloc(1000, GXO_MEM_SECTION, 0);
    EXPECT_EQ(s->freeCount, 1);
    EXPECT_EQ(GxoFreeSectionMem(p[o.first]), 1);
    EXPECT_EQ(GxoFreeSectionMem(p[o.second]), 1);
    EXPECT_EQ(GxoFreeSectionMem(p[o.third]), 1);
    EXPECT_EQ(s->freeCount, 1) << o.first << o.second << o.third;
    EXPECT_EQ(s->usedCount, 0);
    EXPECT_EQ(GxoGetSectionFreeSize(0), int32_t(kSection0 - 64));
    // The merged block keeps the lowest header, here the one at the section's base.
    EXPECT_EQ(s->blockHead.next->block.get(), reinterpret_cast<GxoMemBlock*>(Base(GXO_MEM_SECTION, 0)));
  }
  // a freed block between two used ones stays alone in the free list, in address order
  void* a = GxoMalloc(100, GXO_MEM_SECTION, 0);
  void* b = GxoMalloc(100, GXO_MEM_SECTION, 0);
  void* c = GxoMalloc(100, GXO_MEM_SECTION, 0);
  GxoFree(b);
  // The two are b's block and the rest of the section above c.
  EXPECT_EQ(s->freeCount, 2);
  EXPECT_EQ(s->freeHead.next->block.get(), Header(b));
  EXPECT_EQ(GxoMalloc(100, GXO_MEM_SECTION, 0), b);  // first fit from the low end
  GxoFree(a);
  GxoFree(b);
  GxoFree(c);
}

TEST_F(MemTest, FailsWhenFullAndRecoversAfterFrees) {
  std::vector<void*> blocks;
  while (void* p = GxoMalloc(4000, GXO_MEM_SECTION, 0)) blocks.push_back(p);
  // 4000 + 64 rounds up to 4096, so 16 blocks fill the 65536 bytes with nothing left over.
  EXPECT_EQ(blocks.size(), size_t((kSection0) / 4096));
  EXPECT_EQ(GxoMalloc(4000, GXO_MEM_SECTION, 0), nullptr);
  EXPECT_EQ(GxoMalloc(kSection2, GXO_MEM_SECTION, 2), nullptr);  // more than the section
  GxoFree(blocks[3]);
  // The only hole is the one just freed and it fits exactly, so the same pointer must come back.
  EXPECT_EQ(GxoMalloc(4000, GXO_MEM_SECTION, 0), blocks[3]);
}

TEST_F(MemTest, WrongKindsAndRepeatedFreesAreRefused) {
  void* w = GxoMalloc(100, GXO_MEM_WORK, 0);
  void* s = GxoMalloc(100, GXO_MEM_SECTION, 2);
  void* h = GxoMalloc(100, GXO_MEM_HEAP, 0);
  ASSERT_TRUE(w && s && h);
  // Freeing null counts as success, for the typed call and for GxoFree alike.
  EXPECT_EQ(GxoFreeSectionMem(nullptr), 1);
  EXPECT_EQ(GxoFree(nullptr), 1);
  EXPECT_EQ(GxoFreeSectionMem(w), -1);
  EXPECT_EQ(GxoFreeWorkMem(s), -1);
  EXPECT_EQ(GxoFreeHeap(s), -1);
  EXPECT_EQ(GxoFreeWorkMem(w), 1);
  // The header still names the work kind after the first free, but the block is no longer in use,
  // so the call is refused.
  EXPECT_EQ(GxoFreeWorkMem(w), -1);  // already free
  EXPECT_EQ(GxoFree(s), 1);
  EXPECT_EQ(GxoFree(h), 1);
  uint8_t fake[128] = {};
  // GxoFree goes by the kind in the tag. Finding none it gives 0, unlike the -1 of a typed call on
  // a wrong block.
  EXPECT_EQ(GxoFree(fake + 64), 0);  // no kind in its tag
}

TEST_F(MemTest, FlaggedSectionsEmptyAtFrameEnd) {
  void* a = GxoMalloc(100, GXO_MEM_SECTION, 0);
  void* b = GxoMalloc(20000, GXO_MEM_SECTION, 0);
  GxoMalloc(300, GXO_MEM_WORK, 0);
  GxoResetMemSection(GXO_MEM_SECTION, 0);
  GxoResetMemSection(GXO_MEM_SECTION, 0);  // twice: emptied once
  GxoResetMemSection(GXO_MEM_WORK, 0);
  GxoResetMemSection(GXO_MEM_SECTION, 9);  // beyond the count: nothing
  // still usable during the frame; blocks taken now go too
  void* c = GxoMalloc(100, GXO_MEM_SECTION, 0);
  ASSERT_NE(c, nullptr);
  void* keep = GxoMalloc(100, GXO_MEM_SECTION, 2);
  // The flagged sections are emptied here and not in GxoResetMemSection, which only marks them.
  GxoMemFrameEnd();
  const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, 0);
  EXPECT_EQ(s->usedCount, 0);
  EXPECT_EQ(s->freeCount, 1);
  EXPECT_EQ(s->resetAtFrameEnd, 0);
  EXPECT_EQ(GxoGetSectionFreeSize(0), int32_t(kSection0 - 64));
  EXPECT_EQ(GxoGetWorkFreeSize(0), int32_t(kWork0 - 64));
  EXPECT_EQ(GxoGetSectionFreeSize(2), int32_t(kSection2 - 64 - 192));  // unflagged: kept
  // the old pointers are no longer blocks in use
  EXPECT_EQ(GxoFreeSectionMem(a), -1);  // the free block at the start
  EXPECT_EQ(GxoFreeSectionMem(b), -1);  // merged away: no kind any more
  EXPECT_EQ(GxoFree(b), 0);
  EXPECT_EQ(GxoFree(keep), 1);
  GxoMemFrameEnd();  // nothing flagged any more
  // The emptied section fills from its base again, so the first small block gets the address a
  // had.
  EXPECT_EQ(GxoMalloc(100, GXO_MEM_SECTION, 0), a);
}

TEST_F(MemTest, ClearingASectionFreesEveryBlock) {
  std::vector<void*> keep;
  // Every third block is large, so 7 blocks of 9088 bytes gather at the high end and 13 of 768 at
  // the low end.
  for (int i = 0; i < 20; i++) keep.push_back(GxoMalloc(i % 3 ? 700 : 9000, GXO_MEM_SECTION, 2));
  // Blocks 4 and 5 are both small and adjacent, so the clearing also meets a free hole between
  // used blocks.
  GxoFree(keep[4]);
  GxoFree(keep[5]);
  // Clearing takes effect at once, without waiting for GxoMemFrameEnd.
  GxoClearSectionMem(2);
  const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, 2);
  EXPECT_EQ(s->usedCount, 0);
  EXPECT_EQ(s->freeCount, 1);
  EXPECT_EQ(GxoGetSectionFreeSize(2), int32_t(kSection2 - 64));
  GxoClearSectionMem(1);  // no memory: left alone
  EXPECT_EQ(GxoGetSectionFreeSize(1), 0);
}

// Mixed allocations and frees keep the lists, the tree, the counts and the free figure consistent.
TEST_F(MemTest, ListsTreeAndCountsStayConsistent) {
  const GXOMEMSECTION* s = GxoGetMemSection(GXO_MEM_SECTION, 2);
  std::vector<void*> live;
  // A fixed seed makes a failure come back at the same step on every run.
  uint32_t seed = 12345;
  // The comma first advances the seed, then yields its bits 16 to 30, a value from 0 to 32767.
  auto next = [&seed]() { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  for (int step = 0; step < 2000; step++) {
    if (live.empty() || next() % 3 != 0) {
      // About a third are large: even 5000 + 64 rounds up to 5120, the threshold. The others reach
      // 3072 at most, so both ends of the section stay busy.
      uint32_t size = next() % 3 == 0 ? 5000 + next() % 20000 : 1 + next() % 3000;
      // A full section gives null here; that is no failure, and the checks below must hold then
      // too.
      if (void* p = GxoMalloc(size, GXO_MEM_SECTION, 2)) live.push_back(p);
    } else {
      size_t i = next() % live.size();
      ASSERT_EQ(GxoFree(live[i]), 1);
      live.erase(live.begin() + long(i));
    }
    if (step % 100 != 0) continue;
    // walk the block list: contiguous, sizes add up, tree finds every block, no two free neighbours
    uint32_t total = 0, usedBytes = 0;
    int64_t freeFigure = 0;
    int used = 0, free = 0;
    bool prevFree = false;
    // The address where the next block has to begin; any gap or overlap in the list shows against
    // it.
    uint8_t* expect = s->memory;
    for (GxoMemListNode* n = s->blockHead.next; n != &s->blockTail; n = n->next) {
      GxoMemBlock* b = n->block;
      ASSERT_EQ(reinterpret_cast<uint8_t*>(b), expect);
      ASSERT_EQ(b->magic, kGxoMemMagic);
      ASSERT_EQ(GxoMemTreeFind(s->root, b->tree.key), &b->tree);
      bool isFree = !(b->tag & kGxoMemInUse);
      // Two free neighbours would mean that a free missed a merge.
      ASSERT_FALSE(isFree && prevFree);
      prevFree = isFree;
      (isFree ? free : used)++;
      if (isFree)
        freeFigure += int64_t(b->size) - 64;
      else
        usedBytes += b->size;
      total += b->size;
      expect += b->size;
    }
    ASSERT_EQ(total, s->size);
    ASSERT_EQ(used, s->usedCount);
    ASSERT_EQ(free, s->freeCount);
    ASSERT_EQ(used, int(live.size()));
    // The used bytes count whole blocks, with headers and rounding, not the sizes asked for.
    ASSERT_EQ(s->usedBytes, usedBytes);
    ASSERT_EQ(GxoGetSectionFreeSize(2), freeFigure);
  }
  GxoClearSectionMem(2);
  EXPECT_EQ(s->usedBytes, 0u);
  EXPECT_EQ(GxoGetSectionFreeSize(2), int32_t(kSection2 - 64));
}

TEST_F(MemTest, HeapBlocksAndTheHeapFigure) {
  int32_t before = GxoGetHeapFreeSize();
  // The sections are already built, yet the whole heap counts as free: their memory lowers the
  // figure only as blocks are taken from it.
  EXPECT_EQ(before, GxoGetHeapSizeKB() * 1024);
  void* h = GxoMalloc(1000, GXO_MEM_HEAP, 5);  // the section is ignored
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PlatformIsConsoleMemory(h, 1000));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 64, 0u);
  EXPECT_EQ(Header(h)->tag, (kGxoMemKindHeap << 8) | kGxoMemInUse);
  void* s = GxoMalloc(100, GXO_MEM_SECTION, 0);
  // 1000 + 64 rounds up to 1088 and 100 + 64 to 192; the block in a section counts against the
  // heap figure like the heap's own.
  EXPECT_EQ(GxoGetHeapFreeSize(), before - 1088 - 192);
  GxoFree(s);
  EXPECT_EQ(GxoFree(h), 1);
  EXPECT_EQ(GxoGetHeapFreeSize(), before);
}

TEST_F(MemTest, VideoMemoryIsABumpAllocatorWithAnEnd) {
  uint8_t* area = PlatformVram() + kGxoVramOffset;
  EXPECT_EQ(GxoMalloc(100, GXO_MEM_VRAM, 0), area);
  EXPECT_EQ(GxoMalloc(32, GXO_MEM_VRAM, 0), area + 112);  // 100 + 16 rounded down to 16
  EXPECT_EQ(GxoMalloc(1, GXO_MEM_VRAM, 0), area + 112 + 48);
  // The three requests advanced the area by 112, 48 and 16 bytes (1 + 16 rounds down to 16), 176
  // in all.
  EXPECT_EQ(GxoGetVramFreeSize(), int32_t(kGxoVramCapacity - 176));
  EXPECT_EQ(GxoMalloc(kGxoVramCapacity, GXO_MEM_VRAM, 0), nullptr);  // would run past the area
  GxoResetMemSection(GXO_MEM_VRAM, 0);
  // The refused request moved nothing, and the reset waits for the frame's end, so this one
  // continues at 176.
  EXPECT_EQ(GxoMalloc(16, GXO_MEM_VRAM, 0), area + 176);
  GxoMemFrameEnd();
  EXPECT_EQ(GxoGetVramFreeSize(), int32_t(kGxoVramCapacity));
  // The added 16 brings this to exactly the capacity, which must still fit.
  EXPECT_EQ(GxoMalloc(kGxoVramCapacity - 16, GXO_MEM_VRAM, 0), area);
}

TEST_F(MemTest, ReleaseGivesEverySectionBack) {
  GxoMalloc(100, GXO_MEM_SECTION, 0);
  GxoMalloc(100, GXO_MEM_HEAP, 0);
  GxoReleaseMemSections();
  // Neither block was freed beforehand, so the release has to account for the heap block as well
  // as the sections.
  EXPECT_EQ(PlatformHeapUsed(), 0u);
  EXPECT_EQ(GxoGetSectionFreeSize(0), 0);
  EXPECT_EQ(GxoMalloc(100, GXO_MEM_SECTION, 0), nullptr);
  GxoSetMemSectionSize(GXO_MEM_SECTION, 0, 4096);
  GxoBuildMemSections();
  EXPECT_EQ(GxoGetSectionFreeSize(0), 4096 - 64);
}

TEST(MemTreeTest, DuplicatesAreRefusedAndRemovalKeepsOrder) {
  static GxoMemTreeNode nodes[7];
  static p32<GxoMemTreeNode> root;
  // The root is static and outlives the test, so a repeated run in the same process has to empty
  // it first.
  root = nullptr;
  // In this order the keys form three full levels: 50 on top, 30 and 70 below, then 20, 40, 60 and
  // 80.
  const uint32_t keys[7] = {50, 30, 70, 20, 40, 60, 80};
  for (int i = 0; i < 7; i++) {
    nodes[i].key = keys[i];
    ASSERT_TRUE(GxoMemTreeInsert(&root, &nodes[i]));
  }
  GxoMemTreeNode dup{};
  dup.key = 40;
  EXPECT_FALSE(GxoMemTreeInsert(&root, &dup));
  GxoMemTreeRemove(&nodes[0]);  // the root, with two children: 40 takes its place
  EXPECT_EQ(root.get(), &nodes[4]);
  // With 40 moved up, 30 has only the child 20 left, so this covers removing a node with one
  // child.
  GxoMemTreeRemove(&nodes[1]);
  // Looking up 40 must give nodes[4], which also shows that the refused duplicate never entered
  // the tree.
  for (int i : {2, 3, 4, 5, 6}) EXPECT_EQ(GxoMemTreeFind(root, keys[i]), &nodes[i]);
  EXPECT_EQ(GxoMemTreeFind(root, 50), nullptr);
  EXPECT_EQ(GxoMemTreeFind(root, 30), nullptr);
}

}  // namespace
