// The engine context and the frame.
//
// One context drives the engine. Its work area (in console memory) is cut into a ring of frame slots;
// in the slot of the current frame the display list grows upward from the slot start while frame
// memory is handed out downward from the slot end in 16-byte units. Every per-frame object (render
// stages, packet entries, command lists and nodes, light sets, fog records, cameras, material packets)
// lives in frame memory and is abandoned when the ring comes back to the slot.
//
// The console kept the list position as the uncached view of its address; on the host that view is
// the address itself.
//
// The list and frame memory must not meet. The context keeps kK5WListReserve bytes free between the
// list position and frame memory: when a chunk or an allocation would cut into that room, the frame is
// marked failed, later chunks are written into scratch room at the slot start, and K5WContext__EndFrame
// replaces the frame's list by an empty one and returns K5W_ERR_FRAME. Frame memory that cannot be had
// at all (a frame whose objects alone fill the slot) stops the program with a clear message.
#pragma once

#include <cstdint>

#include "k5w/K5WCommandList.h"
#include "k5w/K5WTextureHeap.h"

struct K5WTexture;
struct K5WPalette;
struct K5WRenderStage;
struct K5WPacketEntry;

// Engine result codes.
enum : int {
  K5W_OK = 0,
  K5W_ERR_CONTENT = 3,
  K5W_ERR_CHUNK = 4,
  K5W_ERR_FRAME = 9,  // the frame end failed (textures could not be placed, or the slot overflowed)
  K5W_ERR_NO_PALETTE = 11,
  K5W_ERR_NOTHING_DRAWN = 13,
  K5W_ERR_NO_FIT = 15,
};

// Room kept free between the display list and frame memory: the largest chunk a writer may write
// without checking.
constexpr uint32_t kK5WListReserve = 0x8000;

// One entry of the texture id table.
struct K5WTextureSlot {
  uint32_t unused;
  K5WTexture* texture;
  K5WPalette* palette;
  uint32_t paletteIndex;
};

// Writes the end of the display list at position; returns the position after it.
using K5WTerminatorFunc = uint32_t* (*)(uint32_t* position, uint32_t user);

struct K5WContext {
  K5WTextureHeap textureHeap;
  K5WTextureHeap paletteHeap;
  K5WCommandList* rootList;
  uint32_t slotCount;
  uint32_t nextSlot;
  uint8_t* workBase;
  uint32_t workSize;
  uint8_t* listPos;   // next free byte of the display list
  uint8_t* frameTop;  // lowest byte of frame memory handed out so far
  K5WTextureSlot* textureTable;
  uint32_t textureCount;
  uint32_t textureMemory[4];  // texture heap base and size, palette heap base and size
  uint32_t frameCounter;
  uint8_t* frameListStart;
  K5WTextureBlock textureBlock;
  K5WTextureBlock* textureStack[1];
  K5WTextureBlock paletteBlock;
  K5WTextureBlock* paletteStack[1];
  K5WPacketEntry* residentList;
  K5WTerminatorFunc terminator;
  uint32_t terminatorUser;
  float guardBlend;
  uint32_t overflow;
  uint32_t modelFlag;
  uint32_t stats[4];
  uint32_t* pendingLink;
  uint32_t stateCache[4];  // per state slot, the state sub-list last called (0 unknown)
  // The current slot and what guards its two ends.
  uint8_t* slotStart;
  uint8_t* slotEnd;
  uint8_t* openChunk;  // start of the chunk being written, none between chunks
  uint32_t slotFull;   // the list and frame memory met: this frame is dropped
};

// Start-up.
int K5WContext__GetSize(int flag);
int K5WEngine__Init();
int K5WContext__Init(K5WContext* ctx, void* work, uint32_t size, uint32_t slots);
int K5WContext__SetTextureTable(K5WContext* ctx, K5WTextureSlot* table, uint32_t count);
int K5WContext__SetTextureMemory(K5WContext* ctx, uint32_t base, uint32_t size);
int K5WContext__ResetTextureMemory(K5WContext* ctx);
int K5WContext__SetTerminator(K5WContext* ctx, K5WTerminatorFunc function, uint32_t user);
uint32_t* K5WContext__DefaultTerminator(uint32_t* position, uint32_t user);
int K5WContext__SetGuardBlend(K5WContext* ctx, float blend);
int K5WContext__SetModelFlag(K5WContext* ctx, uint32_t value);
int K5WContext__Release(K5WContext* ctx);

// The frame.
int K5WContext__BeginFrame(K5WContext* ctx);
K5WRenderStage* K5WContext__CreateRenderStage(K5WContext* ctx, float priority);
int K5WContext__EndFrame(K5WContext* ctx);
uint32_t* K5WContext__GetFrameList(K5WContext* ctx);

// Frame memory and the list position.
void* K5WContext__AllocFrame(K5WContext* ctx, uint32_t units);
void* K5WContext__AllocList(K5WContext* ctx, uint32_t units);
uint32_t* K5WContext__GetListPos(K5WContext* ctx);
void K5WContext__SetListPos(K5WContext* ctx, void* position);
uint32_t* K5WContext__GetListPosAligned(K5WContext* ctx);
void K5WContext__SetListPosAligned(K5WContext* ctx, void* position);
uint32_t K5WContext__GetFreeBytes(K5WContext* ctx);
uint32_t K5WContext__GetFreeBytesFrom(K5WContext* ctx, const void* position);
uint32_t K5WContext__GetOverrunBytes(K5WContext* ctx);
K5WCommandList* K5WContext__CreateList(K5WContext* ctx, uint32_t sortKind, uint32_t direction, uint32_t extra);

// Frame list building (called by K5WContext__EndFrame and the render stages).
void K5WContext__BuildFrameList(K5WContext* ctx);
int K5WContext__MakeResident(K5WContext* ctx, K5WPacketEntry* entry);
void K5WContext__EmitGroup(K5WContext* ctx, K5WPacketEntry* head);
// Writes BASE + JUMP to target at the pending link slot.
void K5WContext__Link(K5WContext* ctx, const void* target);

// Chunk bookkeeping for the command lists: where a chunk may start (after making sure there is room),
// and where the list position goes after it.
uint8_t* K5WContext__ChunkStart(K5WContext* ctx, bool aligned);
void K5WContext__ChunkEnd(K5WContext* ctx, uint8_t* after, bool aligned);
// Room for n more bytes at the list position while the frame list is built; false fails the frame.
bool K5WContext__BuildRoom(K5WContext* ctx, uint32_t n);
// Where an open chunk whose length depends on the file drawn must stop: frame memory, less the room
// its end takes. A writer that would pass it stops its chunk there and fails the frame.
const uint32_t* K5WContext__ChunkLimit(const K5WContext* ctx);
// Fails the frame: K5WContext__EndFrame replaces its list by an empty one.
void K5WContext__MarkFull(K5WContext* ctx);
