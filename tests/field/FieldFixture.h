// The game started in this process on the sample disc, entering the field on a map (the field tests'
// common fixture).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/kmGame.h"
#include "game/script/voraNPC.h"
#include "game/script/voraNPCInternal.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformDiscImage.h"
#include "platform/PlatformPad.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QUJ_FIELD_FIXTURE_LSAN 1
#endif
#endif

// The next test starts the program again over a fresh heap, which must not be read any more by a
// sound of this one: the tests play no music, and the sound thread ends with the test.
inline void StopFieldSound() {
  GxoStopAllSE();
  GxoSfxShutDown();
}

// A test that starts the program a second time in this process abandons what the first run made on
// the host's heap (pictures, objects): that run is not looked at by the leak checker.
inline void FieldRunNotLeakChecked(bool on) {
#ifdef QUJ_FIELD_FIXTURE_LSAN
  if (on)
    __lsan_disable();
  else
    __lsan_enable();
#else
  (void)on;
#endif
}

// The resident manager's item tables as the program starts with them, before any ini text of a test
// changed them (the start-up's first day layout reads them before the disc's ini file is read).
inline const voraNPCTuning kFreshNPCTuning = voraNPCGetTuning();

class FieldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});
    // the C library's random numbers from where a new process starts them, whatever ran before
    std::srand(1);
    // the resident manager's control record as a new process has it (the start-up's first day layout
    // reads its item counts before the start-up sets them)
    voraNPC = voraNPCControl{};
    voraNPCGetTuning() = kFreshNPCTuning;
    // and the script side's flags and values, among them the day the residents were last laid out
    kmvoraClearEventFlagData();
    PlatformPadReset();
    PlatformHeapReset();
    ASSERT_TRUE(PlatformDiscOpenImage(QUJ_BINARY_DIR "/disc/disc.img"));
    kmInstallGame();
    {
#ifdef QUJ_FIELD_FIXTURE_LSAN
      // What the start-up keeps lives as long as the program; a test that starts the program a second
      // time in this process leaves the first start's host records behind, which is not a leak of
      // the game's.
      __lsan::ScopedDisabler startUpLivesForEver;
#endif
      // a start in a new process finds no ini key registered yet
      qujIniClearKeys();
      kmAppStartUp();
    }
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
  // Enters the field on a map as EnterField does, then waits for the opening wipe, which holds the
  // player still.
  void EnterAfterTheWipe(int32_t map, int32_t x = 13, int32_t z = 9) {
    EnterField(map, KM_MODE_FIELD, x, z);
    for (int i = 0; i < 40 && (kmStatusFlags & KM_STATUS_FADE); i++) kmFrameLoopOnce();
    ASSERT_FALSE(kmStatusFlags & KM_STATUS_FADE);
  }
  // Presses a button in the next frame (made and let go within it).
  static void Tap(const char* button) {
    const std::string line = std::to_string(PlatformPadFramesRead() + 1) + " tap:" + button + "\n";
    std::string error;
    ASSERT_TRUE(PlatformPadParseScript(line, &error)) << error;
  }
  // Holds the pad script's items from the next frame on for the frames.
  static void Hold(const std::string& items, int frames) {
    const int first = PlatformPadFramesRead() + 1;
    const std::string line = std::to_string(first) + "-" + std::to_string(first + frames - 1) + " " + items + "\n";
    std::string error;
    ASSERT_TRUE(PlatformPadParseScript(line, &error)) << error;
  }
};
