/*
 * Drives the texture heap through its passes and checks where textures end up. Place binds
 * residency records to blocks, EndPass settles addresses and byte totals, and BeginPass clears the
 * per-pass lists while textures stay resident. A residency and its block point at each other, and
 * eviction, dropping or a reset must break that link. The fixture owns the heap's storage and
 * reads its state through the sentinel-closed block lists.
 */
#include "k5w/K5WTextureHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TextureHeapTest : public ::testing::Test {
 protected:
  // The block records and the pointer stack are handed to the heap as raw pointers, so both
  // vectors get their final size before Init and must not be resized while the heap is in use.
  // After SetSize the whole range is one free block.
  void Make(uint32_t size, uint32_t records) {
    recs_.assign(records, K5WTextureBlock{});
    stack_.assign(records, nullptr);
    K5WTextureHeap__Init(&heap_, recs_.data(), records, stack_.data());
    K5WTextureHeap__SetSize(&heap_, size);
  }
  // Takes pointers because placing writes the block into the caller's records. The result is 0
  // when the request was met and 15 when it was not.
  int Place(std::vector<K5WTextureResidency*> ds) { return K5WTextureHeap__Place(&heap_, ds.data(), int(ds.size())); }
  // blocks from the lowest address up: (size, flags)
  std::vector<std::pair<uint32_t, uint32_t>> Blocks() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // Following prev from the sentinel gives rising addresses; coming back to the sentinel ends
    // the ring, and an empty heap ends at once.
    for (K5WTextureBlock* b = heap_.sentinel.links[K5W_TEXLIST_ADDRESS].prev; b != &heap_.sentinel;
         b = b->links[K5W_TEXLIST_ADDRESS].prev) {
      out.push_back({b->size, b->flags});
    }
    return out;
  }
  // Walks forward from the sentinel, so on the recency list the back is the most recently used
  // block.
  std::vector<K5WTextureBlock*> List(int list) {
    std::vector<K5WTextureBlock*> out;
    for (K5WTextureBlock* b = heap_.sentinel.links[list].next; b != &heap_.sentinel; b = b->links[list].next) {
      out.push_back(b);
    }
    return out;
  }
  // The null block marks the texture as not resident.
  static K5WTextureResidency Tex(uint32_t size) { return {0, size, nullptr, 0}; }

  K5WTextureHeap heap_;
  std::vector<K5WTextureBlock> recs_;
  std::vector<K5WTextureBlock*> stack_;
};

TEST_F(TextureHeapTest, RoundUpPow2) {
  struct {
    uint32_t n, want;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {300, 512}, {512, 512}};
  for (auto& c : cases) EXPECT_EQ(K5WTextureHeap__RoundUpPow2(c.n), c.want) << c.n;
}

TEST_F(TextureHeapTest, SameTextureTwiceCountsOnce) {
  Make(1000, 8);
  K5WTextureResidency a = Tex(600);
  EXPECT_EQ(Place({&a, &a}), 0);
  ASSERT_NE(a.block, nullptr);
  // The second mention finds the texture already in use: 600 bytes are occupied, while requested
  // counts both mentions, 2 * 600 = 1200.
  EXPECT_EQ(heap_.inUse, 600u);
  EXPECT_EQ(heap_.requested, 1200u);
  EXPECT_EQ(List(K5W_TEXLIST_PLACED).size(), 1u);
}

TEST_F(TextureHeapTest, RequestTooLargeChangesNothing) {
  Make(1000, 8);
  K5WTextureResidency a = Tex(600), b = Tex(600);
  auto before = Blocks();
  // Together 1200 bytes against a heap of 1000. The request is refused as a whole, so a is not
  // placed either, although it would fit alone.
  EXPECT_EQ(Place({&a, &b}), 15);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(b.block, nullptr);
  EXPECT_EQ(Blocks(), before);
  EXPECT_EQ(heap_.inUse, 0u);
}

TEST_F(TextureHeapTest, ResidentTextureIsReusedNextPass) {
  Make(1000, 8);
  K5WTextureResidency a = Tex(100), b = Tex(200);
  ASSERT_EQ(Place({&a, &b}), 0);
  K5WTextureHeap__EndPass(&heap_);
  // The bytes newly placed in this pass, 100 + 200.
  EXPECT_EQ(heap_.placed, 300u);
  K5WTextureBlock* ablock = a.block;
  K5WTextureHeap__BeginPass(&heap_);
  EXPECT_TRUE(List(K5W_TEXLIST_PLACED).empty());
  EXPECT_TRUE(List(K5W_TEXLIST_IN_USE).empty());
  ASSERT_EQ(Place({&a}), 0);
  EXPECT_EQ(a.block, ablock);
  EXPECT_TRUE(List(K5W_TEXLIST_PLACED).empty());        // no new upload
  EXPECT_EQ(List(K5W_TEXLIST_RECENCY).back(), ablock);  // most recently used
  EXPECT_EQ(heap_.inUse, 100u);
}

TEST_F(TextureHeapTest, CompactionGathersAtTheBaseAndMovesSurvivorsUp) {
  Make(1000, 16);
  K5WTextureHeap__SetBase(&heap_, 0x1000);
  K5WTextureResidency a = Tex(300), b = Tex(300), c = Tex(300), d = Tex(500);
  ASSERT_EQ(Place({&a, &b, &c}), 0);
  K5WTextureHeap__EndPass(&heap_);
  // Placed one after another from the base, which leaves the free 100 bytes at the top, from
  // offset 900.
  EXPECT_EQ(a.block->address, 0x1000u);
  EXPECT_EQ(b.block->address, 0x1000u + 300);
  EXPECT_EQ(c.block->address, 0x1000u + 600);
  K5WTextureHeap__BeginPass(&heap_);
  // b stays in use; no run of 500 bytes exists around it, so a, c and the free 100 are gathered
  ASSERT_EQ(Place({&b, &d}), 0);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(c.block, nullptr);
  ASSERT_NE(d.block, nullptr);
  K5WTextureHeap__EndPass(&heap_);
  // The gathered room is 300 + 300 + 100 = 700 bytes at the base. The new texture takes the first
  // 500, 200 stay free, and b slides from offset 300 to 700. Its old address is kept in
  // prevAddress.
  EXPECT_EQ(d.block->address, 0x1000u);
  EXPECT_EQ(b.block->address, 0x1000u + 700);  // above d and the 200 left over
  EXPECT_EQ(b.block->prevAddress, 0x1000u + 300);
  EXPECT_NE(b.block->flags & K5W_TEXBLOCK_MOVED, 0u);
  EXPECT_EQ(List(K5W_TEXLIST_MOVED), std::vector<K5WTextureBlock*>{b.block});
  // Counted in bytes, not blocks: b alone moved, and it is 300 bytes long.
  EXPECT_EQ(heap_.moved, 300u);
  auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].first, 500u);
  EXPECT_EQ(blocks[1], std::make_pair(200u, uint32_t(K5W_TEXBLOCK_FREE)));
  EXPECT_EQ(blocks[2].first, 300u);
}

TEST_F(TextureHeapTest, RunOfUnusedBlocksEvictsTheirTextures) {
  Make(600, 16);
  K5WTextureResidency a = Tex(200), b = Tex(200), c = Tex(200), d = Tex(350);
  ASSERT_EQ(Place({&a, &b, &c}), 0);
  K5WTextureHeap__EndPass(&heap_);
  K5WTextureHeap__BeginPass(&heap_);
  ASSERT_EQ(Place({&c, &d}), 0);
  // a and b (least recently used, next to each other) make the room
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(b.block, nullptr);
  ASSERT_NE(d.block, nullptr);
  EXPECT_EQ(d.block->size, 350u);
  EXPECT_NE(c.block, nullptr);
  // The evicted pair made a run of 400 bytes; 350 went to d and the other 50 became a free block
  // between d and c.
  auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1], std::make_pair(50u, uint32_t(K5W_TEXBLOCK_FREE)));
}

TEST_F(TextureHeapTest, NoRecordForTheSplitLeavesTheTextureOut) {
  Make(1000, 1);  // one record, as the engine gives each heap
  K5WTextureResidency a = Tex(100);
  // Taking 100 bytes out of the free 1000 needs a second record for the remainder, and the single
  // record already describes the free block. The heap stays as it was.
  EXPECT_EQ(Place({&a}), 15);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(Blocks().size(), 1u);
}

TEST_F(TextureHeapTest, DropResidencyKeepsThePlace) {
  Make(1000, 8);
  K5WTextureResidency a = Tex(100);
  ASSERT_EQ(Place({&a}), 0);
  K5WTextureBlock* b = a.block;
  // Cuts the link on both sides. The block turns free but keeps its size of 100 instead of merging
  // with the free space beside it.
  K5WTexture__DropResidency(&a);
  EXPECT_EQ(a.block, nullptr);
  EXPECT_EQ(b->owner, nullptr);
  EXPECT_EQ(b->size, 100u);
  EXPECT_NE(b->flags & K5W_TEXBLOCK_FREE, 0u);
  EXPECT_EQ(b->flags & K5W_TEXBLOCK_OWNED, 0u);
  K5WTexture__ClearResidency(&a);
  EXPECT_EQ(a.size, 0u);
  // a reset gives every block back: owners lose theirs
  K5WTextureResidency c = Tex(50);
  ASSERT_EQ(Place({&c}), 0);
  // A reset leaves one free block over the whole range, while the release below leaves no blocks
  // at all.
  K5WTextureHeap__Reset(&heap_);
  EXPECT_EQ(c.block, nullptr);
  EXPECT_EQ(Blocks(), (std::vector<std::pair<uint32_t, uint32_t>>{{1000u, uint32_t(K5W_TEXBLOCK_FREE)}}));
  K5WTextureHeap__Release(&heap_);
  EXPECT_TRUE(Blocks().empty());
}

}  // namespace
