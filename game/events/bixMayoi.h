// The maze cave: a game of luck once a day. A guide at the entrance (map 35) offers a try; the answer
// (one of the eight routes) is drawn when the player is asked on a fresh day. Inside (map 81) the
// player meets three forks and picks right or left at each; the lucky route leads out to cell (4, 16)
// of map 37, any other to (21, 15). The day's outcome is saved; after a good one the guide leads
// straight to the good exit, after a bad one a new try keeps the answer of the day.
#pragma once

#include <cstdint>

#include "game/field/qujChara.h"

constexpr int32_t kBixMayoiEntranceMap = 35;
constexpr int32_t kBixMayoiInsideMap = 81;
constexpr int32_t kBixMayoiExitMap = 37;
constexpr int32_t kBixMayoiForks = 3;

// The maze state of the day (saved).
enum BixMayoiDay : int32_t { BIX_MAYOI_FRESH = 0, BIX_MAYOI_GOOD = 5, BIX_MAYOI_BAD = 6 };

enum BixMayoiScene : int32_t {
  BIX_MAYOI_IDLE = 0,
  BIX_MAYOI_ENTERING = 1,
  BIX_MAYOI_FORK1 = 2,
  BIX_MAYOI_FORK2 = 3,
  BIX_MAYOI_FORK3 = 4,
  BIX_MAYOI_LEAVE_GOOD = 5,
  BIX_MAYOI_LEAVE_BAD = 6,
  BIX_MAYOI_GUIDE_WAITING = 7,
  BIX_MAYOI_GUIDE_TALKING = 8,
  BIX_MAYOI_GUIDE_QUESTION = 9,
  BIX_MAYOI_GUIDE_WIPE = 10,
  BIX_MAYOI_EXIT_MAP = 11,
};

enum BixMayoiForkStep : int32_t {
  BIX_MAYOI_FORK_CAMERA = 0,
  BIX_MAYOI_FORK_OPEN = 1,
  BIX_MAYOI_FORK_WALK_IN = 2,
  BIX_MAYOI_FORK_TEXT = 3,
  BIX_MAYOI_FORK_CHOICE = 4,
  BIX_MAYOI_FORK_PATH = 5,
  BIX_MAYOI_FORK_WIPE = 6,
};

struct bixMayoiModule {
  int32_t scene;  // BixMayoiScene
  int32_t step;   // BixMayoiForkStep
  int32_t counter;
  qujCharaID fork[4];  // fork characters 0-3
  qujCharaID guide;
  int32_t marker[2];  // path markers (map objects)
  int32_t answer;     // 0-7
  int32_t choices;    // a bit per right choice: fork 1 bit 1, fork 2 bit 2, fork 3 bit 4
  int32_t forkShown;  // 1-3
  int32_t pathLeft;   // the path walked is the left one
  int32_t pathLength, pathIndex;
};

// Host hooks.
void bixMayoiStartUp();
void bixInitMayoi();
void bixMayoiProc();
void bixExitMayoi();

const bixMayoiModule* bixGetMayoi();
// Sets the answer of the day (tests; the guide draws it on a fresh day).
void bixSetMayoiAnswer(int32_t answer);
