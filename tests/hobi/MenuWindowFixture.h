// What the feature window tests share: a disc image of the test's files, the memory sections the
// windows load into (section 8 of type 2 and work section 0), the texture table, and the window task over fresh 2D and
// string layers with no button down; frames step the given window hooks and the 2D layer.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "HobiTestUtil.h"
#include "gxo/GxoDiscFixture.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace hobi_test {

class MenuWindowTest : public GxoDiscFixture {
 protected:
  void SetUp() override {
    GxoDiscFixture::SetUp();
    GxoReleaseMemSections();  // the disc fixture's sections go back to the console heap before these
    BuildTestMemSections(9, 64 << 10, 2 << 20);
    // No file is on the disc until a test makes its own: the sample disc's table would send reads to a
    // disc that is not there.
    static const GxoDiscFile kNoFiles[1] = {};
    GxoSetDiscFileTable(kNoFiles, 0);
    Gxo3DTextureStartUp();
    StartWindowTask();
  }
  void TearDown() override {
    StopWindowTask();
    Gxo3DTextureShutDown();
    GxoDiscFixture::TearDown();
  }
  // Frames of the given hooks; `press` is pressed (and repeated) on the first frame only.
  void Frames(int n, std::initializer_list<void (*)()> hooks, uint32_t press = 0) {
    for (int i = 0; i < n; i++) {
      qujPadState.pressed[0] = qujPadState.repeat[0] = i == 0 ? press : 0;
      for (auto hook : hooks) hook();
      Gxo2DFrame();
      GxoMemFrameEnd();
    }
    qujPadState = {};
  }
  // Frames until `done` holds; the count, -1 past the limit.
  int FramesUntil(const std::function<bool()>& done, std::initializer_list<void (*)()> hooks, int limit = 200) {
    for (int i = 1; i <= limit; i++) {
      Frames(1, hooks);
      if (done()) return i;
    }
    return -1;
  }
};

}  // namespace hobi_test
