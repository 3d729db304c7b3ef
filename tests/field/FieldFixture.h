// The game started in this process on the sample disc, entering the field on a map (the field tests'
// common fixture).
#pragma once

#include <gtest/gtest.h>

#include "game/field/qujField.h"
#include "game/kmGame.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformDiscImage.h"
#include "platform/PlatformPad.h"

// The next test starts the program again over a fresh heap, which must not be read any more by a
// sound of this one: the tests play no music, and the sound thread ends with the test.
inline void StopFieldSound() {
  GxoStopAllSE();
  GxoSfxShutDown();
}

class FieldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});
    PlatformPadReset();
    PlatformHeapReset();
    ASSERT_TRUE(PlatformDiscOpenImage(QUJ_BINARY_DIR "/disc/disc.img"));
    kmInstallGame();
    kmAppStartUp();
    GxoSetMusicFlag(0);
  }
  void TearDown() override {
    StopFieldSound();
    PlatformPadReset();
  }
  // The request's frame, then the entry and its first frame.
  void EnterField(int32_t map, int32_t mode, int32_t x = 13, int32_t z = 9) {
    qujChangeField(mode, map, x, z, -1, -1, -1, -1, 0.0f, 0);
    GxoSetMode(mode);
    kmFrameLoopOnce();
    kmFrameLoopOnce();
    ASSERT_EQ(GxoGetMode(), mode);
    ASSERT_EQ(kmwemGetPlayerMapID(), map);
  }
};
