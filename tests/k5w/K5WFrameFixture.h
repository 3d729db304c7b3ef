// A context over a work area in console memory, and a walk of its frame list through the executor.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "k5w/K5WContext.h"
#include "k5w/K5WGe.h"
#include "k5w/K5WRenderStage.h"
#include "platform/ConsoleHeap.h"
#include "platform/ge/GeCommands.h"
#include "platform/ge/GeExecutor.h"

class K5WFrameTest : public ::testing::Test {
 public:
  struct Walk {
    GeError error;
    GeRunResult result;
    GeDrawLog log;
    std::vector<uint32_t> markers;
  };

 protected:
  static constexpr uint32_t kWorkSize = 0x100000;

  void SetUp() override {
    work_ = static_cast<uint8_t*>(PlatformHeapAlloc(kWorkSize + 256, 128));
    vertices_ = static_cast<uint8_t*>(PlatformHeapAlloc(6 * 256, 16));
    K5WGe__ResetState();
    K5WEngine__Init();
    Init(work_, kWorkSize, 2);
  }
  void TearDown() override {
    PlatformHeapFree(work_);
    PlatformHeapFree(vertices_);
  }

  void Init(void* work, uint32_t size, uint32_t slots) { K5WContext__Init(&ctx_, work, size, slots); }

  // A draw of `marker` through-mode points: the executor reports it with its count, which tells the
  // order in which chunks were linked.
  uint32_t* Marker(uint32_t* p, uint32_t marker) {
    return K5WGe__Draw(p, GE_PRIM_POINTS, 0x800100, marker, nullptr, vertices_);
  }

  // A chunk of the current entry holding one marker.
  void PacketMarker(K5WRenderStage* stage, float key, uint32_t marker) {
    uint32_t* p = K5WRenderStage__BeginPacket(stage, key);
    K5WRenderStage__EndPacket(stage, Marker(p, marker));
  }

  // Ends the frame, checks the result, and walks the frame list as the framework's list would call it.
  std::unique_ptr<Walk> EndAndWalk(int want = K5W_OK) {
    EXPECT_EQ(K5WContext__EndFrame(&ctx_), want);
    return WalkFrame();
  }

  std::unique_ptr<Walk> WalkFrame() {
    auto w = std::make_unique<Walk>();
    GeState state;
    GeState__Reset(&state);
    GeRunOptions o;
    o.onDraw = GeDrawLog::Hook;
    o.user = &w->log;
    w->error = GeExecuteList(&state, GeAddressOf(K5WContext__GetFrameList(&ctx_)), o, &w->result);
    EXPECT_EQ(w->error, GE_OK) << w->result.message;
    for (const GeDrawRecord& d : w->log.draws) w->markers.push_back(d.draw.count);
    return w;
  }

  K5WContext ctx_;
  uint8_t* work_ = nullptr;
  uint8_t* vertices_ = nullptr;
};
