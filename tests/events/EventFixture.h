// The mini events' tests' common fixture: the game started on the sample disc and the field entered
// (FieldFixture), with frames run until a condition holds, the player put on a cell, the dialog's text
// and its closing, ini lines applied, and a map entered again as a door does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "field/FieldFixture.h"
#include "game/events/bixMain.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDisplay.h"

// Entering a map again within a test as a door does: the field change goes through the mode change,
// which releases the map's 3D objects, so that the next map's objects are the only ones on the grid.
inline void EnterMapByDoor(int32_t map, int32_t x, int32_t z) {
  qujChangeField(KM_MODE_FIELD, map, x, z, -1, -1, -1, -1, 0.0f, 0);
  qujStartFieldChange(KM_MODE_FIELD);
  for (int i = 0; i < 60 && GxoGetMode() == KM_MODE_FIELD; i++) kmFrameLoopOnce();
  for (int i = 0; i < 200 && GxoGetMode() != KM_MODE_FIELD; i++) kmFrameLoopOnce();
  for (int i = 0; i < 60 && (kmStatusFlags & KM_STATUS_FADE); i++) kmFrameLoopOnce();
  ASSERT_EQ(GxoGetMode(), KM_MODE_FIELD);
  ASSERT_FALSE(kmStatusFlags & KM_STATUS_FADE);
}

// The host's table row of a module calls exactly these hooks (nullptr: none).
inline void ExpectModuleHooks(BixModule module, BixHook startUp, BixHook init, BixHook fieldEnter, BixHook frame,
                              BixHook exit) {
  const BixModuleHooks& row = bixDefaultModuleTable()[module];
  EXPECT_EQ(row.startUp, startUp) << row.name;
  EXPECT_EQ(row.init, init) << row.name;
  EXPECT_EQ(row.fieldEnter, fieldEnter) << row.name;
  EXPECT_EQ(row.frame, frame) << row.name;
  EXPECT_EQ(row.exit, exit) << row.name;
}

class EventFixture : public FieldFixture {
 protected:
  // Runs frames until the condition holds; the number of frames run, -1 when it never did.
  template <typename F>
  static int RunUntil(F done, int limit = 600) {
    for (int i = 1; i <= limit; i++) {
      kmFrameLoopOnce();
      if (done()) return i;
    }
    return -1;
  }
  // Puts the player on the cell's centre and runs a frame.
  static void StandOn(int32_t x, int32_t z) {
    K5WVector at{};
    qujGridToWorld(&at, x, z);
    qujPlayerSetPosNow(&at);
    kmFrameLoopOnce();
  }
  static void RunFrames(int frames) {
    for (int i = 0; i < frames; i++) kmFrameLoopOnce();
  }
  // The open dialog's lines joined by "<n>".
  static std::string DialogText() {
    hobiDialogLayout layout{};
    hobiGetDialogLayout(&layout);
    std::string text;
    for (int32_t i = 0; i < layout.lines; i++) text += std::string(i ? "<n>" : "") + layout.line[i];
    return text;
  }
  // Waits for the dialog, closes it with cross and waits until it is gone.
  static void CloseDialog() {
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
    Tap("cross");
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }), 0);
  }
  // The picture shown now against tests/events/golden/<name>.png.
  static void ExpectGoldenScreen(const std::string& name) {
    std::vector<uint32_t> pixels(480 * 272);
    ASSERT_TRUE(PlatformDisplayCopyShown(pixels.data()));
    quj_test::ExpectGoldenPicture(pixels.data(), 480, QUJ_SOURCE_DIR "/tests/events/golden/" + name + ".png", name);
  }
  // Sets the keys as an ini file holding these lines would (the next test reads the disc's file again).
  static void Ini(const std::string& lines) { qujIniApplyText(lines.c_str(), static_cast<int32_t>(lines.size())); }
};
