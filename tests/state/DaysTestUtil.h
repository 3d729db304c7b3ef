// Helpers of the day machinery tests: a program start-up at a chosen time, saving and loading the
// play record as the save task does, and Shift-JIS expectations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "StateTestUtil.h"
#include "common/Sjis.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"

using quj_test::Sjis;

// The platform clock (virtual) at this local time.
inline ScePspDateTime ClockAt(int y, int m, int d, int h, int mi, int s) {
  ScePspDateTime t{};
  t.year = (uint16_t)y;
  t.month = (uint16_t)m;
  t.day = (uint16_t)d;
  t.hour = (uint16_t)h;
  t.minute = (uint16_t)mi;
  t.second = (uint16_t)s;
  PlatformClockUseVirtualTime(t);
  return t;
}

// The program's start-up at this time: a complete new game.
inline void StartUpAt(int y, int m, int d, int h = 10, int mi = 0, int s = 0) {
  ClockAt(y, m, d, h, mi, s);
  kmLaunchRoom = 0;
  kmwemStartUpGame();
}

// The title's new game at this time, with the profile of a player of this sex entered between.
inline void NewGameAt(int y, int m, int d, int32_t sex) {
  ClockAt(y, m, d, 10, 0, 0);
  kmLaunchRoom = 0;
  kmwemEnterNewGame();
  kmwemSetPlayerSex(sex);
  kmwemExitNewGame();
}

// The play record's block as the save task writes it (the play time is accounted first).
inline std::vector<uint8_t> SavePlayData() {
  int32_t size = 0;
  const uint8_t* p = (const uint8_t*)kmwemGetSavePlayData(&size);
  return std::vector<uint8_t>(p, p + size);
}

// Loads a game whose play record is this block, with the game clock at this time.
inline void LoadAt(const std::vector<uint8_t>& block, int32_t y, int32_t m, int32_t d, int32_t h = 12, int32_t mi = 0) {
  SetGameClock(y, m, d, h, mi, 0);
  UnalignedBlock stored(block.data(), (int32_t)block.size());
  kmwemSetSavePlayData(stored.data(), (int32_t)block.size());
  kmwemEnterLoadGame();
  kmwemExitLoadGame();
}

inline wemGameTime DateOf(int32_t y, int32_t m, int32_t d) {
  wemGameTime t{};
  t.year = y;
  t.month = m;
  t.day = d;
  return t;
}
