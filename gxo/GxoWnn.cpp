/*
 * Start-up loads two dictionary files, hands them to the kana-kanji library with its work buffers,
 * and logs the results. The other functions pass straight through to the library, so GxoWnnStartUp
 * must run before them. The loaded files and buffers are not freed here.
 */
#include "gxo/GxoWnn.h"

#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "platform/PlatformKanaKanji.h"

namespace {

// Allocated once and reused if start-up runs again, so its contents carry over.
void* gFreq = nullptr;
int32_t gStemSize = 0;
int32_t gAttachedSize = 0;

// Returns null for a size of 0 or when the allocation fails.
void* ZeroedHeap(uint32_t size) {
  void* p = size > 0 ? GxoMalloc(size, GXO_MEM_HEAP, 0) : nullptr;
  if (p) std::memset(p, 0, size);
  return p;
}

}  // namespace

void GxoWnnStartUp() {
  kkInit(1);
  gStemSize = GxoGetFileSize(kGxoWnnStemPath);
  void* stem = gStemSize > 0 ? GxoLoadFile(kGxoWnnStemPath, GXO_MEM_HEAP, 0) : nullptr;
  if (stem) {
    if (!gFreq) {
      gFreq = ZeroedHeap(kGxoWnnFreqSize);
      GxoPrintf("freq_size: %d\n", int(kGxoWnnFreqSize));
    }
    const int32_t r = kkSetStemDictionary(stem, uint32_t(gStemSize), gFreq, kGxoWnnFreqSize);
    GxoPrintf("stem_size: %d\n", gStemSize);
    // The result is logged in two parts, the low byte and then bits 8 to 14: 0x0203 prints 0x3,
    // then 0x2.
    GxoPrintf("org: 0x%x\n", unsigned(r) & 0xff);
    GxoPrintf("org: 0x%x\n", (unsigned(r) >> 8) & 0x7f);
    GxoPrintf("read1");
  }
  gAttachedSize = GxoGetFileSize(kGxoWnnAttachedPath);
  void* attached = gAttachedSize > 0 ? GxoLoadFile(kGxoWnnAttachedPath, GXO_MEM_HEAP, 0) : nullptr;
  // The attached dictionary is registered only if the stem dictionary was loaded too.
  if (stem && attached) {
    const int32_t r = kkSetAttachedDictionary(attached, uint32_t(gAttachedSize));
    GxoPrintf("fzk_size: %d\n", gAttachedSize);
    GxoPrintf("fzk: 0x%x\n", unsigned(r) & 0xff);
    GxoPrintf("fzk: 0x%x\n", (unsigned(r) >> 8) & 0x7f);
    GxoPrintf("read2");
  }
  const uint32_t workSize = kkGetWorkSize();
  kkSetWork(ZeroedHeap(workSize), workSize);
  const uint32_t envSize = kkGetEnvSize();
  const int32_t r = kkSetEnv(ZeroedHeap(envSize), envSize);
  GxoPrintf("env_size: %d\n", int(envSize));
  GxoPrintf("env: 0x%x\n", unsigned(r) & 0xff);
  GxoPrintf("env: 0x%x\n", (unsigned(r) >> 8) & 0x7f);
}

int32_t GxoWnnReset() { return kkEndConvert(); }

int32_t GxoWnnConvert(const char* reading, char* buf, int32_t size) { return kkConvert(reading, buf, size); }

int32_t GxoWnnGetCandidate(int32_t segment, int32_t candidate, char* buf, int32_t size) {
  return kkGetCandidate(segment, candidate, buf, size);
}

int32_t GxoWnnGetCandidates(int32_t segment, char* buf, int32_t size, int32_t separator) {
  return kkGetCandidates(segment, buf, size, separator);
}
