/*
 * Turns a game path into a name and looks it up first among the registered archive entries, then
 * in the disc file table. An archive entry is answered from memory, while a disc file is read as
 * whole sectors into a new block or the caller's buffer. The DivFile functions start a read or
 * seek in steps and return before it ends, one at a time, and GxoIsDivFileEnd tells when it is
 * over. Writing goes round both lookups and uses the full path.
 */
#include "gxo/GxoFile.h"

#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoUmd.h"
#include "platform/PlatformDisc.h"

namespace {

constexpr size_t kPathPrefix = 16;  // "disc0:/PSP_GAME/"
constexpr size_t kNameBuffer = 256;
constexpr uint32_t kSector = 2048;

const GxoDiscFile* gTable = GxoDiscFileTable;
int gTableCount = GxoDiscFileTableCount;
// Set back to the disc group at the start of each GxoLoadFile, so it describes the latest call
// alone, even one that failed. The disc group means the caller owns the block; another group means
// the data lies in a registered archive.
int32_t gLastLoadGroup;

// The path without its prefix in buf; false when the path is shorter than the prefix or the rest does
// not fit the buffer (no file has such a name).
bool MakeName(const char* path, char (&buf)[kNameBuffer]) {
  if (!path || strnlen(path, kPathPrefix) < kPathPrefix) return false;
  const char* rest = path + kPathPrefix;
  const size_t n = strnlen(rest, kNameBuffer);
  if (n >= kNameBuffer) return false;
  memcpy(buf, rest, n + 1);
  return true;
}

const GxoDiscFile* FindInTable(const char* name) {
  for (int i = 0; i < gTableCount; i++)
    if (gTable[i].name && strcmp(gTable[i].name, name) == 0) return &gTable[i];
  return nullptr;
}

// Adds a sector even when the size is an exact multiple: 2047 bytes give 1, 2048 give 2 and 5000
// give 3. Reads and buffer sizes both use it, so they agree.
uint32_t SectorCount(uint32_t size) { return size / kSector + 1; }

}  // namespace

void GxoSetDiscFileTable(const GxoDiscFile* table, int count) {
  gTable = table ? table : GxoDiscFileTable;
  gTableCount = table ? count : GxoDiscFileTableCount;
}

bool GxoLoadedBlockSize(const void* block, uint32_t* size) {
  if (!block) return false;
  // an entry of a registered archive, or a block a load filled from the disc
  if (const GXOCTLIST* n = GxoCTListByData(block)) {
    *size = uint32_t(n->size);
    return true;
  }
  return GxoMemGetFileSize(block, size);
}

void* GxoLoadFile(const char* path, int32_t type, int32_t section) {
  gLastLoadGroup = kGxoCtGroupDisc;
  char name[kNameBuffer];
  if (!MakeName(path, name)) return nullptr;
  if (GXOCTLIST* n = GxoCTListLookup(name)) {
    gLastLoadGroup = n->group;
    return n->data;
  }
  const GxoDiscFile* f = FindInTable(name);
  if (!f) return nullptr;
  const uint32_t sectors = SectorCount(f->size);
  void* buf = GxoMalloc(sectors * kSector, type, section);
  if (!buf) return nullptr;
  if (GxoDvdUmdRetryReadSector(f->sector, sectors, buf) < 0) {
    // the read failed: the block goes back (video memory is never given back block by block)
    if (type != GXO_MEM_VRAM) GxoFree(buf);
    return nullptr;
  }
  // The exact size, not the rounded one, so that GxoEntryCTList checks an archive against its real
  // end.
  GxoMemSetFileSize(buf, f->size);
  return buf;
}

int32_t GxoFindCTList(const char* path) {
  char name[kNameBuffer];
  if (!MakeName(path, name)) return -1;
  const GXOCTLIST* n = GxoCTListLookup(name);
  return n ? n->index : -1;
}

int32_t GxoGetLoadFileCTGroup() { return gLastLoadGroup; }

// An archive entry gives its exact bytes, a disc file its whole sectors: 5000 bytes give 6144, the
// room GxoReadFile needs.
int32_t GxoGetFileSize(const char* path) {
  char name[kNameBuffer];
  if (!MakeName(path, name)) return kGxoFileNotListed;
  if (GXOCTLIST* n = GxoCTListLookup(name)) return n->size;
  const GxoDiscFile* f = FindInTable(name);
  if (!f) return kGxoFileNotListed;
  return int32_t(SectorCount(f->size) * kSector);
}

int32_t GxoReadFile(const char* path, void* buf) {
  char name[kNameBuffer];
  if (!MakeName(path, name)) return kGxoFileNotListed;
  if (GXOCTLIST* n = GxoCTListLookup(name)) {
    GxoPrintf("!!!!! WARNING CTLIST MALLOC TYPE and SECTION NO CHECK !!!!!\n");
    return n->size;
  }
  const GxoDiscFile* f = FindInTable(name);
  if (!f) return kGxoFileNotListed;
  const int r = GxoDvdUmdRetryReadSector(f->sector, SectorCount(f->size), buf);
  if (r < 0) return kGxoFileReadFailed;
  return int32_t(r * kSector);
}

void* DivFileMalloc(const char* path, int32_t type, int32_t section) {
  char name[kNameBuffer];
  if (!MakeName(path, name)) return nullptr;
  if (GXOCTLIST* n = GxoCTListLookup(name)) return n->data;
  if (!GxoUmdDivIdle()) {
    GxoPrintf("DivFileMalloc USE OTHER\n");
    return nullptr;
  }
  const GxoDiscFile* f = FindInTable(name);
  if (!f) return nullptr;
  const uint32_t sectors = SectorCount(f->size);
  void* buf = GxoMalloc(sectors * kSector, type, section);
  if (!buf) return nullptr;
  // The read is just begun here: the block must not be used or freed until GxoIsDivFileEnd returns
  // 1.
  GxoDvdUmdReadSectorDiv(f->sector, sectors, buf);
  GxoMemSetFileSize(buf, f->size);
  return buf;
}

int32_t GxoIsDivFileEnd() { return GxoUmdDivIdle() ? 1 : 0; }

// Returns 1 when the seek was started, or when none is needed because an archive holds the file.
int32_t DivFileSeek(const char* path) {
  char name[kNameBuffer];
  if (!MakeName(path, name)) return 0;
  if (GxoCTListLookup(name)) return 1;
  if (!GxoUmdDivIdle()) {
    GxoPrintf("DivFileMalloc USE OTHER\n");
    return 0;
  }
  const GxoDiscFile* f = FindInTable(name);
  if (!f) return 0;
  return GxoDvdUmdSeekDiv(f->sector) >= 0 ? 1 : 0;
}

int32_t GxoWriteFile(const char* path, const void* data, int32_t size) {
  if (!path || !data || size < 0) return kGxoFileWriteFailed;
  // files the game writes are the user's own, so owner read and write only beside group and world
  // read (the console asked for everything)
  const SceUID fd = sceIoOpen(path, kIoWriteOnly | kIoCreate | kIoTruncate, 0644);
  if (fd < 0) return kGxoFileWriteFailed;
  const int w = sceIoWrite(fd, data, SceSize(size));
  // Closed before the count is compared, so a short write also gives the descriptor back.
  sceIoClose(fd);
  return w == size ? 1 : kGxoFileWriteFailed;
}
