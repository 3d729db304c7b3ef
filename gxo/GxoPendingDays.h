// Temporary stand-ins for the framework services that the day machinery calls and whose modules are
// not built yet: the savedata dialog's texts. Whoever builds the savedata dialog deletes this file
// and GxoPendingDays.cpp and points the includes at the real header.
#pragma once

#include <cstdint>

// Texts and files of a savedata slot (Shift-JIS texts).
void GxoSetSaveDataTitle(int32_t slot, const char* text);
void GxoSetSaveDetail(int32_t slot, const char* text);
void GxoSetSaveIcon0(int32_t slot, const char* path);
void GxoSetSaveIcon1(int32_t slot, const char* path);
