// Temporary stand-in for the framework's real-time clock record, which the game clock reads and whose
// module (module set and callbacks) is not on main yet. Whoever lands that module deletes this file and
// GxoPendingState.cpp and points the includes at the real header.
#pragma once

#include <cstdint>

// The local date and time of the real-time clock, refreshed by the framework once per frame.
struct GxoSystemTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t week;  // day of week, 0 = Sunday
  uint64_t tick;
};

extern GxoSystemTime GxoSystemTimeData;
