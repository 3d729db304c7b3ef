// Temporary stand-ins for the framework services that the day machinery calls and whose modules are
// not built yet: the current mode, the "room" start, the savedata dialog's texts and the refresh of
// the real-time clock record. Whoever builds a real module deletes its part here and in
// GxoPendingDays.cpp and points the includes at the real header.
#pragma once

#include <cstdint>

// The current scheduler mode (-1 before the first mode entry).
int32_t GxoGetMode();
// 1 when the program was started with the argument "room".
extern uint8_t kmLaunchRoom;

// Texts and files of a savedata slot (Shift-JIS texts).
void GxoSetSaveDataTitle(int32_t slot, const char* text);
void GxoSetSaveDetail(int32_t slot, const char* text);
void GxoSetSaveIcon0(int32_t slot, const char* path);
void GxoSetSaveIcon1(int32_t slot, const char* path);

// The real-time clock record := the platform's local date and time and tick now.
void GxoRefreshSystemTime();
