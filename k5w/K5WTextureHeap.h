// Texture-memory heaps: a cache that keeps textures resident in a range of texture memory between
// frames.
//
// During a frame's list build each group of packet entries asks the heap to place the textures it
// needs. A texture still resident keeps its block; otherwise the heap takes a run of blocks that
// nothing in the current pass needs (free ones, and ones of textures not used in this pass, which are
// evicted), starting from the least recently used, and as a last resort gathers all such blocks into
// one block at the bottom of the range. At the end of a pass every block gets its address; blocks
// whose address changed are listed for a move and newly placed ones for an upload.
//
// Block records come from a fixed stack given at init; every list is an intrusive circular list
// through the heap's sentinel block, so each list operation is constant time.
#pragma once

#include <cstdint>

struct K5WTextureBlock;

// The four leading words of a texture or palette object.
struct K5WTextureResidency {
  uint32_t reserved;
  uint32_t size;           // bytes needed
  K5WTextureBlock* block;  // the block that holds it, or none
  uint32_t stamp;          // the last pass in which its size was counted
};

// The lists a block can be in.
enum : int {
  K5W_TEXLIST_ADDRESS = 0,    // every block; from the sentinel the previous links run up in address
  K5W_TEXLIST_RECENCY = 1,    // least recently used first
  K5W_TEXLIST_IN_USE = 2,     // used in the current pass
  K5W_TEXLIST_CANDIDATE = 3,  // eviction candidates
  K5W_TEXLIST_PLACED = 4,     // placed in the current pass: need an upload
  K5W_TEXLIST_MOVED = 5,      // address changed at the end of the pass: moving down first, up last
  K5W_TEXLIST_COUNT = 6,
};

enum : uint32_t {
  K5W_TEXBLOCK_FREE = 0x1,
  K5W_TEXBLOCK_OWNED = 0x10,
  K5W_TEXBLOCK_IN_USE = 0x100,
  K5W_TEXBLOCK_CANDIDATE = 0x1000,
  K5W_TEXBLOCK_PLACED = 0x10000,
  K5W_TEXBLOCK_MOVED = 0x100000,
  K5W_TEXBLOCK_SENTINEL = 0x1000000,
};

struct K5WTextureBlock {
  struct Link {
    K5WTextureBlock* next;
    K5WTextureBlock* prev;
  } links[K5W_TEXLIST_COUNT];
  uint32_t flags;
  uint32_t address;
  uint32_t size;
  uint32_t prevAddress;
  K5WTextureResidency* owner;
};

struct K5WTextureHeap {
  uint32_t base;
  uint32_t size;
  uint32_t inUse;  // bytes in use in the current pass
  uint32_t stamp;  // pass stamp
  K5WTextureBlock* records;
  uint32_t recordCount;
  K5WTextureBlock sentinel;
  K5WTextureBlock** stack;
  uint32_t stackTop;
  uint32_t requested;  // sizes of every texture placed, per call
  uint32_t placed;     // uploads
  uint32_t moved;
};

void K5WTextureHeap__Init(K5WTextureHeap* heap, K5WTextureBlock* records, uint32_t recordCount,
                          K5WTextureBlock** stack);
void K5WTextureHeap__SetBase(K5WTextureHeap* heap, uint32_t base);
void K5WTextureHeap__SetSize(K5WTextureHeap* heap, uint32_t size);
void K5WTextureHeap__Reset(K5WTextureHeap* heap);
void K5WTextureHeap__Release(K5WTextureHeap* heap);
void K5WTextureHeap__BeginPass(K5WTextureHeap* heap);
// 0, or 15 when the textures of the request do not fit (together, or after fragmentation; a texture
// that could not be placed is left without a block).
int K5WTextureHeap__Place(K5WTextureHeap* heap, K5WTextureResidency* const* descriptors, int count);
void K5WTextureHeap__EndPass(K5WTextureHeap* heap);
void K5WTextureHeap__ClearStatistics(K5WTextureHeap* heap);
uint32_t K5WTextureHeap__RoundUpPow2(uint32_t n);

// The residency descriptor of a texture or palette: cleared to zero, or its block given up (the
// block becomes free and ownerless but keeps its place and size).
void K5WTexture__ClearResidency(K5WTextureResidency* residency);
void K5WTexture__DropResidency(K5WTextureResidency* residency);
