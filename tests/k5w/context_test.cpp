/*
 * Drives the context through whole frames and checks the command list and the bookkeeping that
 * result. The ordering tests open a frame, create stages, put numbered markers into chunks, then
 * end the frame and run the list, so the order of the markers shows how the chunks were linked.
 * List words grow upwards from the start of a slot while frame memory comes down from its end,
 * both inside the fixture's work buffer. When the two meet, slotFull is set and ending the frame
 * reports an error.
 */
#include <gtest/gtest.h>

#include "k5w/K5WContext.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WTexture.h"

namespace {

using K5WContextTest = K5WFrameTest;

TEST_F(K5WContextTest, SizeProbe) {
  EXPECT_EQ(K5WContext__GetSize(0), static_cast<int>(sizeof(K5WContext)));
  EXPECT_EQ(K5WContext__GetSize(1), -1);
}

TEST_F(K5WContextTest, FrameSlotsRingAndRound) {
  // The work buffer is split into two slots used in turn, so the third frame is back at the start
  // of the first slot while frameCounter goes on counting.
  const uint32_t half = kWorkSize / 2;
  struct Step {
    uint32_t start, end;
  } steps[] = {{0, half}, {half, kWorkSize}, {0, half}};
  for (const Step& s : steps) {
    K5WContext__BeginFrame(&ctx_);
    EXPECT_EQ(K5WContext__GetListPos(&ctx_), reinterpret_cast<uint32_t*>(work_ + s.start));
    EXPECT_EQ(ctx_.slotEnd, work_ + s.end);
    K5WContext__EndFrame(&ctx_);
  }
  EXPECT_EQ(ctx_.frameCounter, 3u);

  // a slot start off a 128-byte boundary: the list starts at the next one
  Init(work_ + 16, kWorkSize, 2);
  K5WContext__BeginFrame(&ctx_);
  EXPECT_EQ(K5WContext__GetListPos(&ctx_), reinterpret_cast<uint32_t*>(work_ + 128));
  // Only the start is rounded: the list gives up the 112 bytes from 16 to 128, and the slot still
  // ends half a buffer after its unrounded start.
  EXPECT_EQ(ctx_.slotEnd, work_ + 16 + half);
}

TEST_F(K5WContextTest, FrameMemoryComesDownInUnits) {
  K5WContext__BeginFrame(&ctx_);
  uint8_t* top = ctx_.frameTop;
  // The size is given in units of 16 bytes, so 3 units move the top down by 48 and the result
  // stays 16-byte aligned.
  uint8_t* a = static_cast<uint8_t*>(K5WContext__AllocFrame(&ctx_, 3));
  EXPECT_EQ(a, top - 48);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  // Free space is the gap between the next list word and the lowest frame allocation, so it
  // shrinks from both sides.
  uint32_t free = K5WContext__GetFreeBytes(&ctx_);
  EXPECT_EQ(free, static_cast<uint32_t>(a - reinterpret_cast<uint8_t*>(K5WContext__GetListPos(&ctx_))));
  EXPECT_EQ(K5WContext__GetOverrunBytes(&ctx_), 0u);
  // An address above the lowest allocation leaves no room; the answer must be 0 and not a negative
  // difference wrapped to a huge unsigned number.
  EXPECT_EQ(K5WContext__GetFreeBytesFrom(&ctx_, a + 64), 0u);
}

TEST_F(K5WContextTest, TextureMemoryIsShared) {
  K5WContext__SetTextureMemory(&ctx_, 0, 160);
  // The 160 units are divided into 149 and 11. The last two fields count in eighths of a unit: 149
  // * 8 = 1192 and 11 * 8 = 88, together 1280 = 160 * 8.
  EXPECT_EQ(ctx_.textureMemory[0], 0u);
  EXPECT_EQ(ctx_.textureMemory[1], 149u);
  EXPECT_EQ(ctx_.textureMemory[2], 1192u);
  EXPECT_EQ(ctx_.textureMemory[3], 88u);
}

TEST_F(K5WContextTest, AnEmptyFrameIsTheOpeningBlockALinkAndReturn) {
  K5WContext__BeginFrame(&ctx_);
  EXPECT_EQ(K5WContext__EndFrame(&ctx_), K5W_OK);
  uint32_t* list = K5WContext__GetFrameList(&ctx_);
  uint32_t opening[64];
  // The opening block is written a second time into a local buffer, so its length and words come
  // from the same writer that the frame uses.
  uint32_t n = static_cast<uint32_t>(K5WContext__EmitInitialState(opening) - opening);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(list[i], opening[i]) << i;
  // With no stages, the link goes straight to the word behind it: BASE at n, JUMP at n + 1, and
  // the return at n + 2 as its target. That makes the n + 3 words the walk counts.
  uint32_t ret = GeAddressOf(list + n + 2);
  EXPECT_EQ(list[n], GeBaseWord(ret));
  EXPECT_EQ(list[n + 1], GeWord(GE_JUMP, ret));
  EXPECT_EQ(list[n + 2], 0x0B000000u);
  auto w = WalkFrame();
  EXPECT_EQ(w->result.words, n + 3);
  EXPECT_TRUE(w->log.draws.empty());
  // the opening state as the executor sees it
  EXPECT_EQ(opening[0], 0xDF000032u);
}

TEST_F(K5WContextTest, OpeningStateWords) {
  uint32_t w[64];
  uint32_t n = static_cast<uint32_t>(K5WContext__EmitInitialState(w) - w);
  // The last word holds the inclusive bottom right corner of a 480 by 272 screen, hence 479 and
  // 271; the shift binds tighter than the OR. The first three words are the same as those of the
  // "blend normal" case in the writer tests.
  const uint32_t want[] = {
      0xDF000032, 0xE0000000, 0xE1000000, 0x21000001, 0x22000001, 0xDBFF0006, 0x23000001, 0xDE000007,
      0x24000000, 0x1D000000, 0x1F000000, 0x27000000, 0x28000000, 0x1E000000, 0xD4000000, 0xD5000000 | 479 | 271 << 10};
  ASSERT_EQ(n, sizeof want / sizeof want[0]);
  for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(w[i], want[i]) << i;
}

TEST_F(K5WContextTest, StagesRunInPriorityOrder) {
  K5WContext__BeginFrame(&ctx_);
  struct {
    float priority;
    uint32_t marker;
  } stages[] = {{2.0f, 1}, {-1.0f, 2}, {5.0f, 3}, {5.0f, 4}, {0.0f, 5}};
  // Markers follow creation order and not priority, so a list linked in creation order would read
  // 1, 2, 3, 4, 5 and fail.
  for (auto& s : stages) {
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, s.priority);
    uint32_t* p = K5WRenderStage__BeginPrePacket(stage);
    K5WRenderStage__EndPrePacket(stage, Marker(p, s.marker));
  }
  auto w = EndAndWalk();
  // Priorities run upwards, -1, 0, 2, 5, 5, and the two stages of equal priority keep the order in
  // which they were created.
  EXPECT_EQ(w->markers, (std::vector<uint32_t>{2, 5, 1, 3, 4}));
}

TEST_F(K5WContextTest, WithinAStagePreEntriesPostThenChildStages) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // Everything is recorded in the reverse of the expected order, last marker first, so only the
  // linking can produce 1 to 5. The children also sort by priority, 0.5 before 1.
  K5WRenderStage* child = K5WRenderStage__CreateChildStage(stage, 1.0f);
  K5WRenderStage* child0 = K5WRenderStage__CreateChildStage(stage, 0.5f);
  PacketMarker(child, 0, 5);
  PacketMarker(child0, 0, 4);
  uint32_t* p = K5WRenderStage__BeginPostPacketUnaligned(stage);
  K5WRenderStage__EndPostPacketUnaligned(stage, Marker(p, 3));
  PacketMarker(stage, 0, 2);
  p = K5WRenderStage__BeginPrePacket(stage);
  K5WRenderStage__EndPrePacket(stage, Marker(p, 1));
  auto w = EndAndWalk();
  EXPECT_EQ(w->markers, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

// Entries of one priority and sort kind are drawn as one group whose chunks sort together.
TEST_F(K5WContextTest, EntriesGroupByPriorityAndSortKind) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  auto entry = [&](float priority, uint32_t id, uint32_t sortKind) {
    K5WPacketKey key;
    K5WPacketKey__Init(&key);
    key.priority = priority;
    key.ids = &id;
    key.count = 1;
    key.sortKind = sortKind;
    key.direction = 1;
    K5WPacketEntry* e = K5WRenderStage__CreatePacketEntry(stage, &key);
    // Making the new entry current is what sends the following PacketMarker calls into it.
    K5WRenderStage__SetPacketEntry(stage, e);
    return e;
  };
  // Ids 1 and 2 share priority 1 and sort kind 1, so their chunks 1, 2 and 3 merge into 11, 12, 13
  // although they were recorded in two entries.
  entry(1.0f, 1, 1);
  PacketMarker(stage, 3.0f, 13);
  PacketMarker(stage, 1.0f, 11);
  entry(1.0f, 2, 1);
  PacketMarker(stage, 2.0f, 12);
  entry(1.0f, 3, 2);  // same priority, another sort kind: a group of its own
  PacketMarker(stage, 0.0f, 20);
  entry(1.0f, 4, 2);
  PacketMarker(stage, -1.0f, 19);
  entry(-5.0f, 5, 0);
  PacketMarker(stage, 9.0f, 1);
  K5WRenderStage__SetPacketEntry(stage, K5WRenderStage__GetDefaultPacketEntry(stage));
  PacketMarker(stage, 0.0f, 5);
  auto w = EndAndWalk();
  // The entry at -5 comes first, its chunk priority of 9 counting only inside its group. The
  // default entry follows with 5, then the two groups of priority 1. Had sort kind been ignored,
  // 19 with its chunk priority of -1 would have come before 11.
  EXPECT_EQ(w->markers, (std::vector<uint32_t>{1, 5, 11, 12, 13, 19, 20}));
}

// Frame memory and the display list of a slot never meet unnoticed: the frame is dropped.
TEST_F(K5WContextTest, AListThatMeetsFrameMemoryFailsTheFrame) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // 1 KiB chunks until the list has run through the slot twice over
  for (int i = 0; i < 1100; ++i) {
    // The loop does not look at slotFull, so the stage must go on handing out room for a whole
    // chunk even after the slot has run full.
    uint32_t* p = K5WRenderStage__BeginPacketKey(stage, static_cast<uint32_t>(i));
    uint32_t* end = Marker(p, 1);
    for (int k = 0; k < 250; ++k) *end++ = GeWord(GE_NOP, 0);
    K5WRenderStage__EndPacket(stage, end);
  }
  EXPECT_EQ(ctx_.slotFull, 1u);
  auto w = EndAndWalk(K5W_ERR_FRAME);
  EXPECT_TRUE(w->log.draws.empty());  // the dropped frame draws nothing
  // The list of a dropped frame still starts at its slot and can be run to its end, which
  // EndAndWalk does before the draws are checked.
  EXPECT_EQ(K5WContext__GetFrameList(&ctx_), reinterpret_cast<uint32_t*>(work_));

  // the next frames are whole again
  for (int frame = 0; frame < 2; ++frame) {
    // Two frames are needed to use both slots once more, and so to show that slotFull does not
    // stick to either.
    K5WContext__BeginFrame(&ctx_);
    PacketMarker(K5WContext__CreateRenderStage(&ctx_, 0), 0, 7);
    EXPECT_EQ(EndAndWalk()->markers, std::vector<uint32_t>{7});
  }
}

TEST_F(K5WContextTest, FrameMemoryThatMeetsTheListFailsTheFrame) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // The list takes its share first, at least 300 * 1000 bytes, and must still fit. The overflow
  // that follows is then caused by frame memory coming down and not by list words going up.
  for (int i = 0; i < 300; ++i) {
    uint32_t* p = K5WRenderStage__BeginPacketKey(stage, static_cast<uint32_t>(i));
    uint32_t* end = Marker(p, 1);
    for (int k = 0; k < 250; ++k) *end++ = GeWord(GE_NOP, 0);
    K5WRenderStage__EndPacket(stage, end);
  }
  EXPECT_EQ(ctx_.slotFull, 0u);
  // entries with many texture ids take a lot of frame memory
  static uint32_t ids[1024];
  for (uint32_t i = 0; i < 1024; ++i) ids[i] = i;
  // Stopping at slotFull keeps the loop independent of the exact size of an entry; 12 is just an
  // upper bound, and the check below fails if it was not enough.
  for (int i = 0; i < 12 && !ctx_.slotFull; ++i) {
    K5WPacketKey key;
    K5WPacketKey__Init(&key);
    key.priority = static_cast<float>(i);
    key.ids = ids;
    key.count = 1024;
    K5WRenderStage__CreatePacketEntry(stage, &key);
  }
  EXPECT_EQ(ctx_.slotFull, 1u);
  auto w = EndAndWalk(K5W_ERR_FRAME);
  EXPECT_TRUE(w->log.draws.empty());
}

TEST_F(K5WContextTest, ACustomTerminatorEndsTheList) {
  // The terminator is called with the list position and the user value, and returns the position
  // after its words. It replaces the plain return word at the end of the frame.
  K5WContext__SetTerminator(
      &ctx_,
      [](uint32_t* p, uint32_t user) {
        *p++ = GeWord(GE_SIGNAL, user);
        return K5WGe__End(p);
      },
      0x42);
  K5WContext__BeginFrame(&ctx_);
  EXPECT_EQ(K5WContext__EndFrame(&ctx_), K5W_OK);
  GeState state;
  GeState__Reset(&state);
  GeRunOptions o;
  // The list now ends in END and not in a return, so it is run as a list of its own and not as one
  // called from another.
  o.called = false;
  GeRunResult r;
  EXPECT_EQ(GeExecuteList(&state, GeAddressOf(K5WContext__GetFrameList(&ctx_)), o, &r), GE_OK) << r.message;
  EXPECT_EQ(state.signals, 1u);
}

}  // namespace

namespace {

// Textures that are not drawn where they lie are placed in texture memory group by group: an entry
// whose texture no longer fits starts a new group, and one that fits nowhere sets the overflow.
TEST_F(K5WContextTest, TexturePlacementSplitsGroupsAndReportsOverflow) {
  static K5WTexture textures[3];
  static K5WTextureSlot table[3];
  const uint32_t sizes[3] = {149, 149, 200};  // the heap has one block record: no splits
  for (int i = 0; i < 3; ++i) {
    // The textures are static, so each is set back to an empty value before it gets its size.
    textures[i] = K5WTexture{};
    textures[i].residency.size = sizes[i];
    table[i] = K5WTextureSlot{0, &textures[i], nullptr, 0};
  }
  K5WContext__SetTextureTable(&ctx_, table, 3);
  K5WContext__SetTextureMemory(&ctx_, 0, 160);  // a texture heap of 149

  struct Case {
    std::vector<uint32_t> textures;  // one entry per texture, all of one priority
    int result;
  } cases[] = {{{0, 1}, K5W_OK}, {{0, 2}, K5W_ERR_FRAME}};
  for (const Case& c : cases) {
    K5WContext__BeginFrame(&ctx_);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
    uint32_t marker = 1;
    // Both entries have the same priority and sort kind and would normally form one group. Texture
    // 0 fills the heap of 149 exactly, so the second entry can only be placed by opening a new
    // group.
    for (uint32_t t : c.textures) {
      K5WPacketKey key;
      K5WPacketKey__Init(&key);
      key.priority = 1.0f;
      key.ids = &t;
      key.count = 1;
      K5WPacketEntry* e = K5WRenderStage__CreatePacketEntry(stage, &key);
      K5WPacketEntry__UseTexture(e, 0);
      K5WRenderStage__SetPacketEntry(stage, e);
      PacketMarker(stage, 0, marker++);
    }
    auto w = EndAndWalk(c.result);
    // An overflow is reported through the result only: 200 is larger than the whole heap, yet both
    // chunks are still linked and run.
    EXPECT_EQ(w->markers, (std::vector<uint32_t>{1, 2}));  // drawn all the same
    if (c.result == K5W_OK) {                              // the second texture took the block of the first
      EXPECT_EQ(textures[0].residency.block, nullptr);
      EXPECT_NE(textures[1].residency.block, nullptr);
    }
  }
}

}  // namespace
