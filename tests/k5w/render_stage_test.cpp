/*
 * Tests the render stage and the command lists beneath it: float sort keys, packet entries looked
 * up by key, chunk order, the two sorts, callbacks and the skipping of repeated state calls. The
 * fixture supplies the context ctx_, and a frame is begun on it before stages or lists are
 * created. Commands are appended as chunks holding numbered markers, and EndAndWalk returns the
 * markers in the order in which execution reaches them. An expected marker list therefore checks
 * order, skipping and early ending at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "k5w/K5WCommandList.h"
#include "k5w/K5WFrameFixture.h"
#include "k5w/K5WRenderStage.h"

namespace {

using K5WRenderStageTest = K5WFrameTest;

// The key keeps the caller's ids pointer, so the array must live until the key has been used.
// Direction is set to 1 here; tests that need another value overwrite it afterwards.
K5WPacketKey Key(float priority, const uint32_t* ids, uint32_t count, uint32_t sortKind = 0) {
  K5WPacketKey k;
  K5WPacketKey__Init(&k);
  k.priority = priority;
  k.ids = ids;
  k.count = count;
  k.sortKind = sortKind;
  k.direction = 1;
  return k;
}

TEST(K5WOrderKey, OrdersFloatsAsUnsignedNumbers) {
  // Strictly rising, with -0.0 placed before 0.0, so the two zeros must get different keys
  // although they compare equal as floats.
  const float values[] = {-INFINITY, -1e30f, -2.0f, -1.0f, -1e-30f, -0.0f, 0.0f, 1e-30f, 1.0f, 2.0f, 1e30f, INFINITY};
  for (size_t i = 0; i + 1 < std::size(values); ++i)
    EXPECT_LT(K5W__OrderKey(values[i]), K5W__OrderKey(values[i + 1])) << values[i] << " " << values[i + 1];
  // A positive float has its sign bit flipped, so 1.0 becomes 0xBF800000. A negative one has its
  // whole pattern inverted, so -1.0 becomes 0x407FFFFF: it falls below the positives, and larger
  // magnitudes give smaller keys.
  EXPECT_EQ(K5W__OrderKey(1.0f), 0x3F800000u ^ 0x80000000u);
  EXPECT_EQ(K5W__OrderKey(-1.0f), ~0xBF800000u);
}

TEST_F(K5WRenderStageTest, EqualKeysFindTheSameEntry) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // The same two ids in both orders: the order is part of the key, so ba must get an entry of its
  // own.
  const uint32_t ab[] = {7, 9}, ba[] = {9, 7};
  K5WPacketKey k1 = Key(1.5f, ab, 2), k2 = Key(1.5f, ab, 2), k3 = Key(1.5f, ba, 2);
  K5WPacketKey zero = Key(0.0f, nullptr, 0), negZero = Key(-0.0f, nullptr, 0);
  // Key sets direction to 1, which would keep these two from matching an all-zero key.
  zero.direction = negZero.direction = 0;
  K5WPacketEntry* e1 = K5WRenderStage__CreatePacketEntry(stage, &k1);
  EXPECT_EQ(K5WRenderStage__CreatePacketEntry(stage, &k2), e1);
  EXPECT_NE(K5WRenderStage__CreatePacketEntry(stage, &k3), e1);
  // the default entry has the all-zero key; -0.0 hashes apart from it
  EXPECT_EQ(K5WRenderStage__CreatePacketEntry(stage, &zero), K5WRenderStage__GetDefaultPacketEntry(stage));
  EXPECT_NE(K5WRenderStage__CreatePacketEntry(stage, &negZero), K5WRenderStage__GetDefaultPacketEntry(stage));
  EXPECT_EQ(stage->entryCount, 4u);  // default, ab, ba, -0.0
  EXPECT_EQ(e1->ids[1], 9u);
  EXPECT_NE(e1->ids, ab);  // a copy in frame memory

  // many entries in one bucket are all found again, whatever order they are looked for
  std::vector<K5WPacketEntry*> made;
  std::vector<uint32_t> ids(300);
  for (uint32_t i = 0; i < 300; ++i) {
    ids[i] = i;
    K5WPacketKey k = Key(2.0f, &ids[i], 1);
    made.push_back(K5WRenderStage__CreatePacketEntry(stage, &k));
  }
  // Searches from 299 down to 0, the reverse of creation. The decrement sits in the condition
  // because an unsigned counter cannot go below zero to end the loop.
  for (uint32_t i = 300; i-- > 0;) {
    K5WPacketKey k = Key(2.0f, &ids[i], 1);
    EXPECT_EQ(K5WRenderStage__CreatePacketEntry(stage, &k), made[i]) << i;
  }
  // The 4 entries from above plus 300 new ones; the second loop found existing entries and added
  // none.
  EXPECT_EQ(stage->entryCount, 304u);
}

// Sort kind 0 keeps the appending order 30, 10, 20 for both directions tried. Kinds 1 and 2 order
// by key: direction 1 gives rising keys -1.0, 2.0, 3.0 and so markers 10, 20, 30, while kind 1
// with direction 2 and kind 2 with direction 0 give the reverse.
TEST_F(K5WRenderStageTest, ChunkOrderForEachKindAndDirection) {
  struct Case {
    uint32_t sortKind, direction;
    std::vector<uint32_t> want;  // markers of the chunks keyed 3.0, -1.0, 2.0
  } cases[] = {
      {1, 2, {30, 20, 10}}, {2, 0, {30, 20, 10}}, {1, 1, {10, 20, 30}},
      {2, 1, {10, 20, 30}}, {0, 1, {30, 10, 20}}, {0, 2, {30, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sortKind << "/" << c.direction);
    K5WContext__BeginFrame(&ctx_);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WPacketKey k = Key(1.0f, nullptr, 0, c.sortKind);
    k.direction = c.direction;
    // Selected before anything is appended, so that the chunks land in the entry that carries the
    // sort under test.
    K5WRenderStage__SetPacketEntry(stage, K5WRenderStage__CreatePacketEntry(stage, &k));
    PacketMarker(stage, 3.0f, 30);
    PacketMarker(stage, -1.0f, 10);
    // The third chunk uses the stage's unaligned pair directly. Begin returns the write position,
    // and End takes the position just past the last word written.
    uint32_t* p = K5WRenderStage__BeginPacketUnaligned(stage, 2.0f);
    K5WRenderStage__EndPacketUnaligned(stage, Marker(p, 20));
    EXPECT_EQ(EndAndWalk()->markers, c.want);
  }
}

// Both sorts keep equal keys in appending order and give the same chain.
TEST_F(K5WRenderStageTest, RadixAndBubbleSortsAgree) {
  // A fixed seed, so a failing run can be repeated with the same keys.
  std::mt19937 random(5);
  K5WContext__BeginFrame(&ctx_);
  for (uint32_t n : {0u, 1u, 2u, 3u, 17u, 30u, 31u, 32u}) {
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(testing::Message() << n << (ascending ? " up" : " down"));
      std::vector<uint32_t> keys(n);
      // About a third of the keys are the largest 32-bit value. The rest are one of seven values
      // with the same byte in all four places, such as 0x06060606. Duplicates are therefore
      // frequent, which is what makes an unstable sort show.
      for (uint32_t& k : keys) k = random() % 3 == 0 ? 0xFFFFFFFFu : random() % 7 * 0x01010101u;
      std::vector<uint32_t> want(n);
      for (uint32_t i = 0; i < n; ++i) want[i] = i;
      std::stable_sort(want.begin(), want.end(),
                       [&](uint32_t a, uint32_t b) { return ascending ? keys[a] < keys[b] : keys[a] > keys[b]; });
      for (int sort = 0; sort < 2; ++sort) {
        // A fresh list for each sort, because sorting relinks the nodes and the second sort would
        // otherwise start from an ordered list.
        K5WCommandList* l = K5WContext__CreateList(&ctx_, 1, ascending ? 1 : 2, 0);
        // each node names its appending position in its slot word
        for (uint32_t i = 0; i < n; ++i) K5WCommandList__AddStateForget(l, keys[i], i);
        if (sort == 0)
          K5WCommandList__BubbleSort(l, ascending);
        else
          K5WCommandList__RadixSort(l, ascending);
        std::vector<uint32_t> got;
        for (K5WCommandNode* p = l->first; p; p = p->next) got.push_back(p->u.state.slot);
        EXPECT_EQ(got, want) << (sort == 0 ? "bubble" : "radix");
        // An empty list has no last node, and back() on an empty vector is undefined. For the
        // others the tail must follow the relinking too, not just the chain from first.
        if (n) {
          EXPECT_EQ(l->tail->u.state.slot, want.back());
        }
      }
    }
  }
}

// Through Execute: 30 nodes and the terminator go to the bubble sort, 31 and the terminator to the
// radix sort; the linked order is the stable order of the keys either way.
TEST_F(K5WRenderStageTest, ExecutedListsLinkInStableKeyOrder) {
  for (uint32_t n : {30u, 31u, 200u}) {
    SCOPED_TRACE(n);
    K5WContext__BeginFrame(&ctx_);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WPacketKey k = Key(1.0f, nullptr, 0, 1);
    k.direction = 2;  // descending
    K5WRenderStage__SetPacketEntry(stage, K5WRenderStage__CreatePacketEntry(stage, &k));
    std::vector<uint32_t> want;
    for (uint32_t i = 0; i < n; ++i) {
      // The cast to int comes before the subtraction, since 0 - 2 would wrap as unsigned. The keys
      // repeat as -2, 0, 2, -1, 1, so ties are plentiful: the largest key, 2, belongs to markers
      // 3, 8, 13 and so on, which must come out first and in that order.
      float key = static_cast<float>(static_cast<int>(i * 7 % 5) - 2);
      PacketMarker(stage, key, i + 1);
    }
    std::vector<std::pair<float, uint32_t>> ref;
    for (uint32_t i = 0; i < n; ++i) ref.push_back({static_cast<float>(static_cast<int>(i * 7 % 5) - 2), i + 1});
    std::stable_sort(ref.begin(), ref.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& r : ref) want.push_back(r.second);
    EXPECT_EQ(EndAndWalk()->markers, want);
  }
}

TEST_F(K5WRenderStageTest, ACallbackThatAnswersNonzeroEndsItsList) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // Static, so that the lambdas can count without a capture and still convert to plain function
  // pointers. It is set back to zero below in case the test runs more than once in a process.
  static int calls;
  calls = 0;
  // The list sorts by rising key, so chunk 4 runs first, then callbacks 5 and 6, then chunk 7,
  // although the callbacks are appended first. The first callback answers 0 and the list goes on;
  // the second answers 1, so marker 2 is not reached.
  K5WCommandList* list = K5WContext__CreateList(&ctx_, 1, 1, 0);
  K5WCommandList__AddCallback(
      list, 5, [](void*, void*) -> uint32_t { return ++calls == 1 ? 0u : 1u; }, nullptr, nullptr);
  K5WCommandList__AddCallback(
      list, 6, [](void*, void*) -> uint32_t { return ++calls == 1 ? 0u : 1u; }, nullptr, nullptr);
  uint32_t* p = K5WCommandList__BeginChunk(list, 4, 0);
  K5WCommandList__EndChunk(list, Marker(p, 1));
  p = K5WCommandList__BeginChunk(list, 7, 0);
  K5WCommandList__EndChunk(list, Marker(p, 2));
  K5WCommandList__AddSubList(stage->stageList, 0, list);
  PacketMarker(stage, 0, 3);  // the stage goes on after the sub-list ended
  auto w = EndAndWalk();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(w->markers, (std::vector<uint32_t>{1, 3}));
}

// A state sub-list is called only when the cache shows another one current.
TEST_F(K5WRenderStageTest, RepeatedStateCallsAreElided) {
  // A plain chunk on slot 0 or a forget makes the cached state of slot 0 unknown, while a plain
  // chunk on slot 1 leaves it alone. So {0, 1, 0} runs the state list twice and {0, 2, 0} once. In
  // {3, 0} the state call has already made the list current, and the chunk after it adds no call.
  struct Case {
    const char* name;
    std::vector<int> chunks;  // 0 state chunk (slot 0), 1 plain chunk on slot 0, 2 plain chunk on slot 1,
                              // 3 state call (slot 0), 4 state forget (slot 0)
    int stateCalls;
  } cases[] = {
      {"two state chunks", {0, 0}, 1},
      {"a plain chunk between", {0, 1, 0}, 2},
      {"a plain chunk of another slot between", {0, 2, 0}, 1},
      {"a state call then a chunk", {3, 0}, 1},
      {"forgotten in between", {0, 4, 0}, 2},
  };
  uint32_t* stateList = reinterpret_cast<uint32_t*>(vertices_ + 1024);  // console memory
  // Marker 50 identifies a run of the state list; the return command sends the walk back to the
  // caller.
  K5WGe__Ret(Marker(stateList, 50));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    K5WContext__BeginFrame(&ctx_);
    K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
    K5WCommandList* list = stage->current;
    // Rising keys keep the chunks in the order of the case even where a list sorts by key.
    uint32_t key = 0;
    for (int kind : c.chunks) {
      uint32_t* p;
      switch (kind) {
        case 0:
          p = K5WCommandList__BeginStateChunkUnaligned(list, key++, 0, stateList);
          K5WCommandList__EndStateChunkUnaligned(list, Marker(p, 1));
          break;
        case 1:
        case 2:
          p = K5WCommandList__BeginChunk(list, key++, kind == 1 ? 0 : 1);
          K5WCommandList__EndChunk(list, Marker(p, 2));
          break;
        case 3: K5WCommandList__AddStateCall(list, key++, 0, stateList); break;
        default: K5WCommandList__AddStateForget(list, key++, 0); break;
      }
    }
    auto w = EndAndWalk();
    EXPECT_EQ(std::count(w->markers.begin(), w->markers.end(), 50u), c.stateCalls);
  }
}

TEST_F(K5WRenderStageTest, ChunkBytesAndLists) {
  K5WContext__BeginFrame(&ctx_);
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&ctx_, 0);
  // Sort kind 0, so the pieces run in appending order although their keys are all 0.
  K5WCommandList* list = K5WContext__CreateList(&ctx_, 0, 1, 0);
  uint32_t* p = K5WCommandList__BeginChunk(list, 0, 0);
  K5WCommandList__EndChunk(list, p);  // nothing written
  EXPECT_EQ(list->byteTotal, 0u);
  p = K5WCommandList__BeginRawUnaligned(list, 0);
  K5WCommandList__EndRawUnaligned(list, Marker(p, 1));
  EXPECT_EQ(list->byteTotal, 16u);
  // The list position has moved 24 bytes while 16 were counted: byteTotal leaves out the 8 bytes
  // taken up after the marker.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(K5WContext__GetListPos(&ctx_)), reinterpret_cast<uint8_t*>(p) + 24);
  p = K5WCommandList__BeginRaw(list, 0);
  // Unlike the unaligned variant, this one starts on a 128-byte boundary. The bytes skipped to get
  // there do not enter byteTotal either, as the total of 48 below shows.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
  K5WCommandList__EndRaw(list, Marker(p, 2));
  // The answer equals the node count so far: the empty chunk still made a node, then come two raw
  // pieces and the message.
  EXPECT_EQ(K5WCommandList__AddMessage(list, 0, "100% %s%n\n"), 4u);
  K5WCommandList* other = K5WContext__CreateList(&ctx_, 0, 1, 0);
  p = K5WCommandList__BeginChunkUnaligned(other, 0, 0);
  K5WCommandList__EndChunkUnaligned(other, Marker(p, 3));
  // Append hands the nodes over: list grows from 4 nodes and 32 bytes to 5 and 48, and other is
  // left empty.
  K5WCommandList__Append(list, other);
  EXPECT_EQ(list->nodeCount, 5u);
  EXPECT_EQ(list->byteTotal, 48u);
  EXPECT_EQ(other->nodeCount, 0u);
  EXPECT_EQ(other->first.get(), nullptr);
  K5WCommandList__AddSubList(stage->stageList, 0, list);
  // The message is printed while the list is executed, not when it is added, so capturing has to
  // start before the walk.
  testing::internal::CaptureStdout();
  auto w = EndAndWalk();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "100% %s%n\n");  // printed as it is
  EXPECT_EQ(w->markers, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
