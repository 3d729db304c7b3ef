// The window-style statue placing: the item window lists the statues the player carries (category 23,
// kept in the hidden list), the player picks one that belongs among the caller's six candidates with
// circle (cross gives up), and after 60 frames the dialog says it was built; when none of the
// candidates is carried the dialog says so at once. A built statue leaves the belongings and its
// statue bit is set, as the plate ceremony does. Nothing in the game opens it; the statues' plates use
// the ceremony (bixStatue). Its frame step runs in the statue module's frame hook.
#pragma once

#include <cstdint>

constexpr int32_t kBixStatueWinCandidates = 6;
constexpr int32_t kBixStatueWinBuildFrames = 60;

enum BixStatueWinState : int32_t {
  BIX_STATUE_WIN_CLOSED = 0,
  BIX_STATUE_WIN_NONE_FITS = 1,  // the dialog that no carried statue fits, until it closes
  BIX_STATUE_WIN_CHOOSING = 2,   // the item window over the carried statues
  BIX_STATUE_WIN_BUILDING = 3,   // the frames before the answer
  BIX_STATUE_WIN_BUILT = 4,      // the dialog of the built statue, until it closes
};

// Opens on six candidate statue items (-1 for none); ignored unless closed.
void kmbixOpenStatueWin(const int32_t candidates[kBixStatueWinCandidates]);
// The state (BixStatueWinState) and the item of the statue built by the last opening (-1 none).
int32_t kmbixGetStatueWinStat();
int32_t kmbixGetStatueWinBuilt();
// One frame.
void bixStatueWinProc();
