#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeExecutor.h"

namespace {

using Words = std::vector<uint32_t>;

// Console memory for the lists and data of one test.
class Arena {
 public:
  Arena() : base_(static_cast<uint8_t*>(PlatformHeapAlloc(kSize, 128))) {}
  ~Arena() { PlatformHeapFree(base_); }
  uint32_t At(uint32_t offset) const { return GeAddressOf(base_ + offset); }
  uint8_t* Bytes(uint32_t offset) { return base_ + offset; }
  // Copies words to offset and returns their address.
  uint32_t Put(uint32_t offset, const Words& w) {
    std::memcpy(base_ + offset, w.data(), w.size() * 4);
    return At(offset);
  }
  static constexpr uint32_t kSize = 0x10000;

 private:
  uint8_t* base_;
};

uint32_t W(uint32_t command, uint32_t argument) { return GeWord(command, argument); }
uint32_t Base(uint32_t a) { return GeBaseWord(a); }

struct Ran {
  GeError error;
  GeRunResult result;
  GeDrawLog log;
  GeState state;
};

std::unique_ptr<Ran> Execute(uint32_t list, bool called = true, uint32_t limit = kGeDefaultWordLimit) {
  auto r = std::make_unique<Ran>();
  GeState__Reset(&r->state);
  GeRunOptions o;
  o.onDraw = GeDrawLog::Hook;
  o.user = &r->log;
  o.called = called;
  o.wordLimit = limit;
  r->error = GeExecuteList(&r->state, list, o, &r->result);
  return r;
}

TEST(GeExecutor, FollowsJumpsCallsAndReturns) {
  Arena a;
  uint32_t vertices = a.At(0x800);  // 4 through-mode vertices of 6 bytes
  uint32_t sub = a.Put(0x400, {W(GE_MATERIAL_AMBIENT, 0x112233), W(GE_RET, 0)});
  uint32_t far =
      a.Put(0x600, {Base(sub), W(GE_CALL, sub), W(GE_VTYPE, 0x800100), Base(vertices), W(GE_VADDR, vertices),
                    W(GE_PRIM, GE_PRIM_SPRITES << 16 | 2), W(GE_PRIM, GE_PRIM_SPRITES << 16 | 2), W(GE_END, 0)});
  uint32_t list = a.Put(0, {W(GE_NOP, 0), Base(far), W(GE_JUMP, far), W(GE_MATERIAL_AMBIENT, 0xFFFFFF)});
  auto r = Execute(list);
  ASSERT_EQ(r->error, GE_OK) << r->result.message;
  EXPECT_EQ(r->result.words, 3u + 2u + 8u);
  EXPECT_EQ(r->result.maxDepth, 1u);
  ASSERT_EQ(r->log.draws.size(), 2u);
  const GeDrawRecord& d = r->log.draws[0];
  EXPECT_EQ(d.draw.primitive, GE_PRIM_SPRITES);
  EXPECT_EQ(d.draw.count, 2u);
  EXPECT_EQ(d.draw.vertexAddress, vertices);
  EXPECT_EQ(d.state.reg[GE_MATERIAL_AMBIENT], 0x112233u);  // set by the called list, not the word after the jump
  // a plain draw moves the vertex address past what it read
  EXPECT_EQ(r->log.draws[1].draw.vertexAddress, vertices + 12);
  EXPECT_EQ(r->state.vertexAddress, vertices + 24);
}

TEST(GeExecutor, KeepsMatricesAndFloatRegisters) {
  Arena a;
  Words w = {W(GE_WORLD_START, 0)};
  for (int i = 0; i < 12; ++i) w.push_back(GeFloatWord(GE_WORLD_DATA, static_cast<float>(i + 1)));
  w.push_back(W(GE_BONE_INDEX, 12));
  w.push_back(GeFloatWord(GE_BONE_DATA, 7.0f));
  w.push_back(GeFloatWord(GE_VIEWPORT_SX, 240.0f));
  w.push_back(W(GE_RET, 0));
  auto r = Execute(a.Put(0, w));
  ASSERT_EQ(r->error, GE_OK) << r->result.message;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r->state.world[i], static_cast<float>(i + 1));
  EXPECT_EQ(r->state.bone[1][0], 7.0f);
  EXPECT_EQ(GeStateFloat(r->state, GE_VIEWPORT_SX), 240.0f);
}

TEST(GeExecutor, IndexedDrawsReadTheHighestIndex) {
  Arena a;
  uint16_t* idx = reinterpret_cast<uint16_t*>(a.Bytes(0x800));
  idx[0] = 0, idx[1] = 5, idx[2] = 2;
  uint32_t vt = 0x180 | 2u << 11;  // float positions, u16 indices
  uint32_t vertices = a.At(0x900);
  uint32_t list = a.Put(0, {W(GE_VTYPE, vt), Base(vertices), W(GE_IADDR, a.At(0x800)), W(GE_VADDR, vertices),
                            W(GE_PRIM, GE_PRIM_TRIANGLES << 16 | 3), W(GE_RET, 0)});
  auto r = Execute(list);
  ASSERT_EQ(r->error, GE_OK) << r->result.message;
  ASSERT_EQ(r->log.draws.size(), 1u);
  EXPECT_EQ(r->log.draws[0].draw.vertexCount, 6u);
  EXPECT_EQ(r->log.draws[0].draw.indexAddress, a.At(0x800));
  EXPECT_EQ(r->state.indexAddress, a.At(0x806));

  // an index that reaches past console memory is refused
  idx[1] = 0xFFFF;
  uint32_t end = GeAddressOf(PlatformMainMemory()) + kConsoleMainSize - 12 * 100;
  uint32_t list2 = a.Put(0x100, {W(GE_VTYPE, vt), Base(a.At(0x800)), W(GE_IADDR, a.At(0x800)), Base(end),
                                 W(GE_VADDR, end), W(GE_PRIM, GE_PRIM_TRIANGLES << 16 | 3), W(GE_RET, 0)});
  auto r2 = Execute(list2);
  EXPECT_EQ(r2->error, GE_ERROR_BAD_ADDRESS);
  EXPECT_EQ(r2->result.address, list2 + 20);
  EXPECT_TRUE(r2->log.draws.empty());
}

// Lists that must stop with an error at a given word.
TEST(GeExecutor, RefusesBadWordsAndAddresses) {
  Arena a;
  static uint32_t hostWord;  // in the program image: a valid place for list words
  hostWord = W(GE_RET, 0);
  uint32_t image = GeAddressOf(&hostWord);
  const uint32_t outside = 0x0FFFFFF0;  // past main memory, below the 28-bit limit
  uint32_t data = a.At(0x800);

  struct Case {
    const char* name;
    Words words;
    GeError error;
    uint32_t faultWord;  // index of the word at fault
    bool called = true;
  } cases[] = {
      {"unknown command", {W(GE_NOP, 0), W(0x03, 0)}, GE_ERROR_BAD_WORD, 1},
      {"offset addressing is not taken", {W(0x13, 0)}, GE_ERROR_BAD_WORD, 0},
      {"enable with a stray bit", {W(GE_LIGHTING_ENABLE, 2)}, GE_ERROR_BAD_WORD, 0},
      {"primitive type 7", {W(GE_VTYPE, 0x180), W(GE_PRIM, 7u << 16 | 3)}, GE_ERROR_BAD_WORD, 1},
      {"draw without a position", {W(GE_VTYPE, 0x1C), W(GE_PRIM, 3u << 16 | 3)}, GE_ERROR_BAD_WORD, 1},
      {"draw with no vertex type", {W(GE_PRIM, 3u << 16 | 3)}, GE_ERROR_BAD_WORD, 0},
      {"thirteen world values",
       {W(GE_WORLD_START, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0),
        W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0),
        W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0), W(GE_WORLD_DATA, 0)},
       GE_ERROR_BAD_WORD,
       13},
      {"projection start past its end", {W(GE_PROJ_START, 16)}, GE_ERROR_BAD_WORD, 0},
      {"jump outside", {Base(outside), W(GE_JUMP, outside)}, GE_ERROR_BAD_ADDRESS, 1},
      {"call outside", {Base(outside), W(GE_CALL, outside)}, GE_ERROR_BAD_ADDRESS, 1},
      {"jump to an unaligned word", {Base(data + 2), W(GE_JUMP, data + 2)}, GE_ERROR_BAD_ADDRESS, 1},
      {"vertices outside",
       {W(GE_VTYPE, 0x180), Base(outside), W(GE_VADDR, outside), W(GE_PRIM, 3u << 16 | 3)},
       GE_ERROR_BAD_ADDRESS,
       3},
      {"texture without an address",
       {W(GE_TEXTURE_ENABLE, 1), W(GE_TEX_WIDTH0, 16), W(GE_VTYPE, 0x800102), Base(data), W(GE_VADDR, data),
        W(GE_PRIM, 6u << 16 | 2)},
       GE_ERROR_BAD_ADDRESS,
       5},
      {"palette outside", {W(GE_CLUT_ADDR, 0), W(GE_CLUT_ADDR_HIGH, 0), W(GE_CLUT_LOAD, 8)}, GE_ERROR_BAD_ADDRESS, 2},
      {"return with nothing to return to", {W(GE_NOP, 0), W(GE_RET, 0)}, GE_ERROR_RETURN, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t list = a.Put(0, c.words);
    auto r = Execute(list, c.called);
    EXPECT_EQ(r->error, c.error) << r->result.message;
    EXPECT_EQ(r->result.address, list + 4 * c.faultWord);
    EXPECT_NE(std::strstr(r->result.message, "GE: "), nullptr);
  }

  // a list in the program image runs
  auto r = Execute(image);
  EXPECT_EQ(r->error, GE_OK) << r->result.message;
}

// A list whose words run to the end of console memory stops at the first word past it, wherever the
// list starts before it.
TEST(GeExecutor, AListRunningOffTheEndOfMemoryStopsAtItsFirstWordOutside) {
  uint8_t* last = static_cast<uint8_t*>(PlatformMainMemory()) + kConsoleMainSize - 0x400;
  std::vector<uint8_t> kept(last, last + 0x400);
  const uint32_t end = GeAddressOf(last) + 0x400;
  for (uint32_t words : {1u, 2u, 63u, 64u, 65u, 256u}) {
    SCOPED_TRACE(words);
    const uint32_t list = end - 4 * words;
    for (uint32_t i = 0; i < words; i++) {
      const uint32_t nop = W(GE_NOP, 0);
      std::memcpy(last + 0x400 - 4 * words + 4 * i, &nop, 4);
    }
    auto r = Execute(list);
    EXPECT_EQ(r->error, GE_ERROR_BAD_ADDRESS) << r->result.message;
    EXPECT_EQ(r->result.address, end);
    EXPECT_EQ(r->result.words, words);
  }
  std::memcpy(last, kept.data(), kept.size());
}

TEST(GeExecutor, CallDepthAndRunaways) {
  Arena a;
  // a chain of lists each calling the next: kGeCallDepth calls are fine, one more is not
  for (int depth : {kGeCallDepth, kGeCallDepth + 1}) {
    SCOPED_TRACE(depth);
    uint32_t last = a.Put(0x100 * depth, {W(GE_RET, 0)});
    uint32_t next = last;
    for (int i = 0; i < depth; ++i) {
      uint32_t offset = 0x2000 + 0x100 * i + 0x1000 * (depth - kGeCallDepth);
      next = a.Put(offset, {Base(next), W(GE_CALL, next), W(GE_RET, 0)});
    }
    auto r = Execute(next);
    if (depth <= kGeCallDepth) {
      EXPECT_EQ(r->error, GE_OK) << r->result.message;
      EXPECT_EQ(r->result.maxDepth, static_cast<uint32_t>(depth));
    } else {
      EXPECT_EQ(r->error, GE_ERROR_CALL_DEPTH);
    }
  }
  uint32_t loop = a.At(0x4000);
  a.Put(0x4000, {W(GE_NOP, 0), Base(loop), W(GE_JUMP, loop)});
  auto r = Execute(loop, true, 1000);
  EXPECT_EQ(r->error, GE_ERROR_RUNAWAY);
  EXPECT_EQ(r->result.words, 1000u);
}

}  // namespace
