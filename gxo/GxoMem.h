// The framework's memory manager: memory by type and section.
//
// Types 0 to 2 come from the console's C library heap (platform/ConsoleHeap.h) and carry a 64-byte
// block header, so every caller's pointer is 64-byte aligned. A section is one region that blocks are
// carved from (small requests from its low end, large ones from its high end) and that can be emptied
// at once or at the end of the frame. Video memory is a bump allocator without headers.
//
// Not locked: every caller runs on AppMain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/p32.h"

enum GXO_MEM {
  GXO_MEM_HEAP = 0,
  GXO_MEM_WORK = 1,     // up to 4 sections
  GXO_MEM_SECTION = 2,  // up to 20 sections
  GXO_MEM_VRAM = 3,
};

constexpr int kGxoMemWorkMax = 4;
constexpr int kGxoMemSectionMax = 20;
constexpr uint32_t kGxoMemMagic = 0x01ff2345;
constexpr uint32_t kGxoMemFileMark = 0x454c4946;  // "FILE"
constexpr uint32_t kGxoMemHeaderSize = 64;
// Requests of this block size or more are taken from the high end of a section.
constexpr uint32_t kGxoMemLargeBlock = 5120;
// Tag: bits 0-7 section index, bits 8-15 kind, bit 16 in use.
constexpr uint32_t kGxoMemKindHeap = 1;
constexpr uint32_t kGxoMemKindWork = 2;
constexpr uint32_t kGxoMemKindSection = 3;
constexpr uint32_t kGxoMemInUse = 0x10000;
// Video memory handed out by GxoMallocVram: after the display and depth buffers.
constexpr uint32_t kGxoVramOffset = 0x154000;
constexpr uint32_t kGxoVramCapacity = 0xac000;

struct GxoMemBlock;

// A node of an address tree: the key is the block's address.
struct GxoMemTreeNode {
  p32<GxoMemTreeNode> left;
  p32<GxoMemTreeNode> right;
  p32<p32<GxoMemTreeNode>> link;  // the reference that points at this node
  uint32_t key;
};

// A node of a section's block list or free list (sentinels have no block).
struct GxoMemListNode {
  p32<GxoMemListNode> next;
  p32<GxoMemListNode> prev;
  p32<GxoMemBlock> block;
};

// The header in front of every block of types 0 to 2; its links are 32-bit references.
struct GxoMemBlock {
  uint32_t magic;
  uint32_t size;  // bytes, header included
  uint32_t tag;
  GxoMemTreeNode tree;
  GxoMemListNode blockNode;
  GxoMemListNode freeNode;
  uint32_t fileMark;  // kGxoMemFileMark when fileSize holds the size of a file loaded into the block
  uint32_t fileSize;
  uint8_t spare[4];
};
static_assert(sizeof(GxoMemBlock) == kGxoMemHeaderSize, "the block header is 64 bytes");

struct GXOMEMSECTION {
  p32<GxoMemTreeNode> root;
  GxoMemListNode blockHead;
  GxoMemListNode blockTail;
  GxoMemListNode freeHead;
  GxoMemListNode freeTail;
  int32_t usedCount;
  int32_t freeCount;
  uint32_t usedBytes;  // the sizes of the blocks in use, summed
  uint8_t* memory;
  uint32_t size;  // a multiple of 64; 0: no memory
  uint8_t resetAtFrameEnd;
};

// The size in KB of the program's C library heap (14561 in quj, 12544 in netquj).
int32_t GxoGetHeapSizeKB();

void GxoSetMemSectionNum(int32_t type, int32_t count);
void GxoSetMemSectionSize(int32_t type, int32_t index, uint32_t size);
void GxoBuildMemSections();
// The sections of types 1 and 2 alone, built at their sizes or released with every block in them; heap
// blocks (type 0) and video memory stay as they are.
void GxoBuildSections();
void GxoReleaseSections();

void* GxoMalloc(uint32_t size, int32_t type, int32_t section);
void* GxoMallocHeap(uint32_t size);
void* GxoMallocWork(uint32_t size, int32_t section);
void* GxoMallocSection(uint32_t size, int32_t section);
void* GxoMallocVram(uint32_t size);

int32_t GxoFree(void* p);
int32_t GxoFreeHeap(void* p);
int32_t GxoFreeWorkMem(void* p);
int32_t GxoFreeSectionMem(void* p);

void GxoResetMemSection(int32_t type, int32_t index);
void GxoMemFrameEnd();
void GxoClearWorkMem(int32_t index);
void GxoClearSectionMem(int32_t index);
void GxoFreeAllMem();
void GxoReleaseMemSections();
void GxoResetVram();

int32_t GxoGetSectionFreeSize(int32_t index);
int32_t GxoGetWorkFreeSize(int32_t index);
int32_t GxoGetSectionFreeTotal();
int32_t GxoGetWorkFreeTotal();
int32_t GxoGetVramFreeSize();
int32_t GxoGetHeapFreeSize();
int32_t GxoGetFreeSize(int32_t type);

// A block of types 0 to 2 that a file load filled carries the size of the file in its header, so that
// whoever is handed the block learns how much of it is the file.
void GxoMemSetFileSize(void* p, uint32_t size);
// The file size a live block carries; false for anything that is not a live block of types 0 to 2
// with a file in it.
bool GxoMemGetFileSize(const void* p, uint32_t* size);

// The section record of type 1 or 2 (tests and the memory report); none outside the arrays.
const GXOMEMSECTION* GxoGetMemSection(int32_t type, int32_t index);
// Address tree services over a root reference.
bool GxoMemTreeInsert(p32<GxoMemTreeNode>* root, GxoMemTreeNode* node);
void GxoMemTreeRemove(GxoMemTreeNode* node);
GxoMemTreeNode* GxoMemTreeFind(p32<GxoMemTreeNode> root, uint32_t key);
