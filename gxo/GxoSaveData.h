// The savedata dialog: the 512 KB save buffer through which the game's save files pass, five savedata
// slots (file name, save name "0000".."0004", texts and icon paths), the dialog started for a mode and
// run once a frame, and its result as the framework's dialog result (GXO_UTIL_STAT, with the error
// classes of GxoSaveDataErrorClass).
#pragma once

#include <cstdint>

#include "gxo/GxoSystem.h"

constexpr uint32_t kGxoSaveBufferSize = 0x80000;
constexpr int32_t kGxoSaveSlotCount = 5;

void GxoSaveDataStartUp();

// The save buffer. GxoSetSaveData copies `size` bytes in (at most 0x7ffff; buffer size and data size
// := size); GxoGetSaveData copies `size` bytes out (at most 0x7ffff). 1, or 0 when refused.
int32_t GxoSetSaveData(const void* data, int32_t size);
int32_t GxoGetSaveData(void* dest, int32_t size);
// The bytes a load may fill (data size := 0); the data size (after a load: the bytes loaded).
void GxoSetSaveDataBufSize(int32_t size);
int32_t GxoGetSaveDataSize();

// A slot's file name and file paths (at most 63 bytes kept), and its texts (Shift-JIS, kept as UTF-8
// cut to the field at a character's end).
void GxoSetSaveFileName(int32_t slot, const char* name);
void GxoSetSaveIcon0(int32_t slot, const char* path);
void GxoSetSaveIcon1(int32_t slot, const char* path);
void GxoSetSavePic1(int32_t slot, const char* path);
void GxoSetSaveSnd0(int32_t slot, const char* path);
void GxoSetSaveTitle(int32_t slot, const char* text);
void GxoSetSaveDataTitle(int32_t slot, const char* text);
void GxoSetSaveDetail(int32_t slot, const char* text);

// Starts the dialog: mode 0 automatic load, 1 automatic save, 2 load, 3 save, 4 list load, 5 list save,
// 6 list delete, 7 delete, 8 size query. 0 started; the active dialog's type when another runs; a
// negative platform error (a slot outside 0-4 gives kGxoSaveDataNoSlot).
constexpr int32_t kGxoSaveDataNoSlot = -1;
int32_t GxoStartSaveData(int32_t mode, int32_t language, int32_t slot);
int32_t GxoStartSaveDataSlot0(int32_t mode, int32_t language);
// The dialog's step of a frame (while the active dialog is the savedata dialog).
void GxoSaveDataFrame();

// The dialog result of a negative record result: -10 .. -21 by class, -1 for any other code.
int32_t GxoSaveDataErrorClass(int32_t code);

// The size query's figures in KB (-1 until measured), and whether the free space holds the game's data.
int32_t GxoIsUseSaveSize();
int32_t GxoGetMsFreeSize();
int32_t GxoGetSaveDataNeedSize();
int32_t GxoGetMsDataSize();

// Read-only views for tests and the report: a slot's fields and the current slot.
const char* GxoGetSaveFileName(int32_t slot);
const char* GxoGetSaveTitleUtf8(int32_t slot, int32_t which);  // 0 title, 1 savedata title, 2 detail
int32_t GxoGetSaveSlot();
