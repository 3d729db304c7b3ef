// What the window tests share: the window task over fresh 2D and string layers, the glyphs a drawer
// left in a font buffer, the sound effects played while a piece of code ran, and the log lines it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiString.h"
#include "game/kmGame.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxofont/GxoFont.h"
#include "gxo/kmGameImport.h"
#include "platform/PlatformLog.h"

namespace hobi_test {

// Enters a mode of a scheduler table with no task (the windows only ask for the mode).
inline void EnterMode(int32_t mode) {
  static const int32_t priority[KM_MODE_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  static const GxoTaskFunc none[1] = {nullptr};
  GxoSetTaskTable(priority, none, none, none, KM_MODE_MAX, 1);
  GxoSetMode(mode);
  GxoTaskInit();
}

// The window task over fresh 2D and string layers, with no button down; ended after each test.
inline void StartWindowTask() {
  kmInstallGame();  // the window task's module lists
  Gxo2DExit();
  qujPadState = {};
  // no glyph left from an earlier test: the tests' frames never draw the text layer, which empties them
  GxoFontClearBuffer(0);
  GxoFontClearBuffer(1);
  hobiStringInit();
  hobi2DInit();
}
inline void StopWindowTask() {
  hobi2DTerm();
  Gxo2DExit();
  qujPadState = {};
}
class WindowTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWindowTask(); }
  void TearDown() override { StopWindowTask(); }
};

// One frame of a window module: the 2D layer's frame, then its update with `pressed` down for it only.
inline void UpdateFrame(void (*update)(), uint32_t pressed = 0) {
  Gxo2DFrame();
  qujPadState.pressed[0] = pressed;
  update();
  qujPadState.pressed[0] = 0;
}

// A glyph as drawn: lower-left corner, box size, half-width flag, the blank of the '?' rule, colour.
struct Glyph {
  float x, y, w, h, depth;
  bool half, blank;
  K5WColor colour;
};

inline std::vector<Glyph> Glyphs(int32_t buffer) {
  std::vector<Glyph> out;
  for (int32_t i = 0; i < GxoFontGetCount(buffer); i++) {
    const GxoFontGlyph* g = GxoFontGetGlyph(buffer, i);
    out.push_back({g->corner[2].x, g->corner[2].y, g->corner[3].x - g->corner[2].x, g->corner[2].y - g->corner[0].y,
                   g->corner[0].z, g->halfWidth == 1, g->glyph == kGxoFontSpaceGlyph, g->colour[0]});
  }
  return out;
}

// What a piece of code played and logged: sound effects are taken from the log line the sound layer
// writes while sound effects are off.
struct Run {
  std::vector<int> sounds;
  std::string log;
};

inline Run Capture(const std::function<void()>& fn) {
  const int32_t flag = GxoGetSoundFlag();
  const bool logOn = PlatformLogEnabled();
  GxoSetSoundFlag(0);
  PlatformSetLogEnabled(true);
  ::testing::internal::CaptureStderr();
  fn();
  Run run;
  run.log = ::testing::internal::GetCapturedStderr();
  PlatformSetLogEnabled(logOn);
  GxoSetSoundFlag(flag);
  const char* key = "sound flag FALSE num: ";
  for (size_t at = run.log.find(key); at != std::string::npos; at = run.log.find(key, at + 1)) {
    run.sounds.push_back(std::atoi(run.log.c_str() + at + std::strlen(key)));
  }
  return run;
}

// Runs the window's frame step until the condition holds; the number of steps run, -1 when it never did.
template <typename Step, typename F>
int StepUntil(Step step, F done, int limit = 60) {
  for (int i = 1; i <= limit; i++) {
    step(1);
    if (done()) return i;
  }
  return -1;
}

}  // namespace hobi_test
