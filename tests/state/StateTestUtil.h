// Helpers shared by the game-state tests.
#pragma once

#include <cstdint>
#include <cstring>

#include "game/state/wemGameData.h"
#include "gxo/GxoSystem.h"

// Sets the framework's real-time clock record as the frame refresh would.
inline void SetRealClock(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  GxoSystemTimeData.year = year;
  GxoSystemTimeData.month = month;
  GxoSystemTimeData.day = day;
  GxoSystemTimeData.hour = hour;
  GxoSystemTimeData.minute = minute;
  GxoSystemTimeData.second = second;
}

// The game clock on the real clock at this date and time, with the weather change settled.
inline void SetGameClock(int32_t year, int32_t month, int32_t day, int32_t hour = 12, int32_t minute = 1,
                         int32_t second = 1) {
  SetRealClock(year, month, day, hour, minute, second);
  kmwemResetGameTimeOffset();
  kmwemClearWeatherChange();
  kmwemUpdateGameTime();
}

// A copy of a save block's bytes placed at an odd address, as blocks lie in the save file.
struct UnalignedBlock {
  static constexpr int32_t kMax = 60000;
  alignas(4) unsigned char buf[kMax + 1];
  explicit UnalignedBlock(const void* data, int32_t size) {
    std::memset(buf, 0, sizeof buf);
    if (data && size > 0 && size <= kMax) std::memcpy(buf + 1, data, (size_t)size);  // none: zeros
  }
  const void* data() const { return buf + 1; }
  unsigned char* bytes() { return buf + 1; }
};

inline int32_t ReadI32(const void* block, int32_t offset) {
  int32_t v;
  std::memcpy(&v, (const unsigned char*)block + offset, 4);
  return v;
}
