// Disc file table, file loading and CT archives.
//
// Files are found by name in the disc file table (gxo/GxoDiscFileTable.h) and read as whole sectors
// from the raw disc. CT archives ("CTS", "CTD", "CTA") loaded once are registered in the CT list under
// a group; a later load of one of their names is served from memory until the group is released.
// Every path begins with "disc0:/PSP_GAME/", which the lookup drops.
#pragma once

#include <cstdint>

#include "gxo/GxoDiscFileTable.h"

constexpr int kGxoCTListMax = 600;
constexpr int kGxoFileNotListed = -2;
constexpr int kGxoFileReadFailed = -3;
constexpr int kGxoFileWriteFailed = -4;

struct GXOCTLIST {
  GXOCTLIST* next;
  GXOCTLIST* prev;
  const char* name;  // the entry's name field in the archive
  void* data;        // the entry's bytes in the archive's data area
  int32_t size;
  int32_t group;  // 0 when free
  int32_t index;  // position in the node area
};

// CT groups: the last load source when the file came from the disc (the block is the caller's), and
// the groups archives are registered under. The frame loop releases groups 1 to 4 at a mode entry.
constexpr int32_t kGxoCtGroupDisc = 0;
constexpr int32_t kGxoCtGroupFree = 0;       // the group of a free node
constexpr int32_t kGxoCtGroupField = 2;      // field data and the loading screen's preloads
constexpr int32_t kGxoCtGroupScene = 3;      // scene preloads
constexpr int32_t kGxoCtGroupTemporary = 4;  // loaders' archives: entries kept are copied
constexpr int32_t kGxoCtGroupSounds = 5;     // start-up sounds
constexpr int32_t kGxoCtGroupStartUp = 6;    // start-up data
constexpr int32_t kGxoCtGroupModeLast = kGxoCtGroupTemporary;

void* GxoLoadFile(const char* path, int32_t type, int32_t section);
int32_t GxoGetLoadFileCTGroup();
int32_t GxoGetFileSize(const char* path);
int32_t GxoReadFile(const char* path, void* buf);
void* DivFileMalloc(const char* path, int32_t type, int32_t section);
int32_t GxoIsDivFileEnd();
int32_t DivFileSeek(const char* path);
int32_t GxoWriteFile(const char* path, const void* data, int32_t size);

// Registers every entry of a loaded archive. The archive's size is known from the load that returned
// it (GxoLoadFile, DivFileMalloc: the block carries the file's size, an archive entry its own), however
// long ago; an archive whose header or entries reach past its end is refused whole.
// GxoEntryCTListSize takes the size from the caller.
int32_t GxoEntryCTList(const void* archive, int32_t group);
int32_t GxoEntryCTListSize(const void* archive, uint32_t size, int32_t group);
void GxoResetCTLIST();
void GxoReleaseCTList(int32_t group);
int32_t GxoFindCTList(const char* path);
// Used nodes of the CT list (tests and the memory report).
int32_t GxoGetCTListCount();

// The table the lookups use: the compiled-in table unless a test sets another (none restores it).
void GxoSetDiscFileTable(const GxoDiscFile* table, int count);

// Inside the framework: the CT list node serving a name (the path without its prefix), or none; the
// node whose data starts at a block, or none; and the size of the file a load returned (false for a
// block no load returned, or one given back since).
GXOCTLIST* GxoCTListLookup(const char* name);
const GXOCTLIST* GxoCTListByData(const void* data);
bool GxoLoadedBlockSize(const void* block, uint32_t* size);
