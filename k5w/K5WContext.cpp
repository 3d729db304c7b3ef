/*
 * Runs the memory and the display list of each frame inside one slot of the work area. Chunks grow
 * upwards from the slot start at listPos while nodes, lists and stages are taken downwards from
 * frameTop, and the frame is dropped when the two come too close. BeginFrame sets up both ends and
 * the root list, callers then add stages and chunks, and EndFrame executes the root list between
 * an opening state and a terminator. Render stages join their entries into groups whose textures
 * fit in the heaps together.
 */
#include "k5w/K5WContext.h"

#include "k5w/K5WGe.h"
#include "k5w/K5WMath.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"
#include "platform/PlatformLog.h"
#include "platform/ge/GeCommands.h"

namespace {

// Room the frame list build keeps for its last link and the terminator.
constexpr uint32_t kBuildTail = 256;

uintptr_t U(const void* p) { return reinterpret_cast<uintptr_t>(p); }
uint8_t* P(uintptr_t a) { return reinterpret_cast<uint8_t*>(a); }
uint8_t* Round128(uint8_t* p) { return P((U(p) + 127) & ~uintptr_t{127}); }

// The console kept list positions as the uncached view of their address and handed chunk memory out
// through the cached view; on the host both views are the address itself.
uint8_t* Uncached(uint8_t* p) { return p; }

// The flag stays set until the next BeginFrame, so the message is logged once per frame however
// many calls fail.
void MarkFull(K5WContext* ctx) {
  if (ctx->slotFull) return;
  ctx->slotFull = 1;
  PlatformLog("K5W: frame %u: the display list met frame memory in its slot (%u bytes); the frame is dropped\n",
              ctx->frameCounter, static_cast<unsigned>(ctx->slotEnd - ctx->slotStart));
}

// Writes the frame's opening state and the hole for its first link at the list position.
void OpenFrameList(K5WContext* ctx) {
  ctx->frameListStart = ctx->listPos;
  uint32_t* p = K5WContext__EmitInitialState(reinterpret_cast<uint32_t*>(ctx->listPos));
  ctx->pendingLink = p;
  ctx->listPos = reinterpret_cast<uint8_t*>(p + 2);
  // With the cache empty, the first state chunk or state call on each slot calls its state list,
  // whatever the previous frame left current.
  for (uint32_t& s : ctx->stateCache) s = 0;
}

// Points the last open hole at the terminator and then moves the list position to the address the
// terminator function returns.
void CloseFrameList(K5WContext* ctx) {
  K5WContext__Link(ctx, ctx->listPos);
  ctx->listPos =
      reinterpret_cast<uint8_t*>(ctx->terminator(reinterpret_cast<uint32_t*>(ctx->listPos), ctx->terminatorUser));
}

// A failed frame's list: the opening state, its link and the terminator, at the slot start (whatever
// the chunks left there is not linked).
void BuildEmptyFrameList(K5WContext* ctx) {
  ctx->listPos = Uncached(Round128(ctx->slotStart));
  OpenFrameList(ctx);
  CloseFrameList(ctx);
}

void BeginPasses(K5WContext* ctx) {
  K5WTextureHeap__BeginPass(&ctx->textureHeap);
  K5WTextureHeap__BeginPass(&ctx->paletteHeap);
}

void EndPasses(K5WContext* ctx) {
  K5WTextureHeap__EndPass(&ctx->textureHeap);
  K5WTextureHeap__EndPass(&ctx->paletteHeap);
}

}  // namespace

// ---- start-up ----

int K5WContext__GetSize(int flag) { return flag == 0 ? static_cast<int>(sizeof(K5WContext)) : -1; }

int K5WEngine__Init() {
  K5WMath__InitConstants();
  return 0;
}

int K5WContext__Init(K5WContext* ctx, void* work, uint32_t size, uint32_t slots) {
  *ctx = K5WContext{};
  // The heaps are set up after the whole context has been reset, since the reset would wipe their
  // fields.
  K5WTextureHeap__Init(&ctx->textureHeap, &ctx->textureBlock, 1, ctx->textureStack);
  K5WTextureHeap__Init(&ctx->paletteHeap, &ctx->paletteBlock, 1, ctx->paletteStack);
  ctx->workBase = static_cast<uint8_t*>(work);
  ctx->workSize = size;
  ctx->slotCount = slots ? slots : 1;
  ctx->guardBlend = 0.35f;
  ctx->terminator = K5WContext__DefaultTerminator;
  ctx->terminatorUser = 0;
  return 0;
}

// A null table forces the count to 0, so MakeResident skips every texture id instead of reading
// the table.
int K5WContext__SetTextureTable(K5WContext* ctx, K5WTextureSlot* table, uint32_t count) {
  ctx->textureTable = table;
  ctx->textureCount = table ? count : 0;
  return 0;
}

// Gives the palette heap a sixteenth of the memory plus one unit, at the end, and the texture heap
// the rest. Palette values are scaled by 8: base 100 and size 1600 give p = 101, textures 1499
// units from 100, and palettes 808 from 12792.
int K5WContext__SetTextureMemory(K5WContext* ctx, uint32_t base, uint32_t size) {
  uint32_t p = size / 16 + 1;
  ctx->textureMemory[0] = base;
  ctx->textureMemory[1] = size - p;
  ctx->textureMemory[2] = (base + size - p) * 8;
  ctx->textureMemory[3] = p * 8;
  K5WTextureHeap__SetBase(&ctx->textureHeap, ctx->textureMemory[0]);
  K5WTextureHeap__SetSize(&ctx->textureHeap, ctx->textureMemory[1]);
  K5WTextureHeap__SetBase(&ctx->paletteHeap, ctx->textureMemory[2]);
  K5WTextureHeap__SetSize(&ctx->paletteHeap, ctx->textureMemory[3]);
  return 0;
}

int K5WContext__ResetTextureMemory(K5WContext* ctx) {
  K5WTextureHeap__Reset(&ctx->textureHeap);
  K5WTextureHeap__Reset(&ctx->paletteHeap);
  return 0;
}

// The function must return the address after its last word, because that becomes the list
// position, and must stay within the kBuildTail bytes. It is called without a null check.
int K5WContext__SetTerminator(K5WContext* ctx, K5WTerminatorFunc function, uint32_t user) {
  ctx->terminator = function;
  ctx->terminatorUser = user;
  return 0;
}

uint32_t* K5WContext__DefaultTerminator(uint32_t* position, uint32_t) { return K5WGe__Ret(position); }

int K5WContext__SetGuardBlend(K5WContext* ctx, float blend) {
  ctx->guardBlend = blend;
  return 0;
}

int K5WContext__SetModelFlag(K5WContext* ctx, uint32_t value) {
  ctx->modelFlag = value & 0xFF;
  return 0;
}

int K5WContext__Release(K5WContext* ctx) {
  K5WTextureHeap__Release(&ctx->textureHeap);
  K5WTextureHeap__Release(&ctx->paletteHeap);
  return 0;
}

// ---- the frame ----

int K5WContext__BeginFrame(K5WContext* ctx) {
  ctx->frameCounter += 1;
  uint32_t i = ctx->nextSlot, n = ctx->slotCount, size = ctx->workSize;
  // slot bounds in 32-bit unsigned arithmetic
  ctx->slotStart = ctx->workBase + static_cast<uint32_t>(size * i) / n;
  // The end uses the same formula as the next slot's start, so slots meet without a gap: 0x100000
  // bytes in 2 slots split at 0x80000. The product must fit in 32 bits, so workSize times
  // slotCount has to stay below 2^32.
  ctx->slotEnd = ctx->workBase + static_cast<uint32_t>(size * (i + 1)) / n;
  ctx->slotFull = 0;
  ctx->openChunk = nullptr;
  ctx->listPos = Uncached(Round128(ctx->slotStart));
  ctx->frameTop = ctx->slotEnd;
  // Slots are used in turn, so a finished frame's list is left alone until its slot comes round
  // again.
  ctx->nextSlot = i + 1 >= n ? 0 : i + 1;
  ctx->frameListStart = nullptr;
  // Created last because it already allocates from frame memory, which needs the slot bounds,
  // listPos and frameTop set above.
  ctx->rootList = K5WContext__CreateList(ctx, 1, 1, 0);
  return 0;
}

// The root list sorts upwards by this key, so stages with a lower priority value are built first
// and equal ones in order of creation. The stage lives in frame memory and must not be kept past
// its slot's reuse.
K5WRenderStage* K5WContext__CreateRenderStage(K5WContext* ctx, float priority) {
  auto* stage = static_cast<K5WRenderStage*>(
      K5WContext__AllocFrame(ctx, static_cast<uint32_t>((sizeof(K5WRenderStage) + 15) / 16)));
  K5WRenderStage__Init(stage, ctx);
  K5WCommandList__AddSubList(ctx->rootList, K5W__OrderKey(priority), stage->stageList);
  return stage;
}

int K5WContext__EndFrame(K5WContext* ctx) {
  for (uint32_t& s : ctx->stats) s = 0;
  K5WSystem__WritebackCache();
  ctx->overflow = 0;
  if (!ctx->slotFull) K5WContext__BuildFrameList(ctx);
  // Tested again rather than as an else, because BuildFrameList can itself fill the slot. Overflow
  // alone keeps the built list but still makes the frame return an error.
  if (ctx->slotFull) BuildEmptyFrameList(ctx);
  K5WSystem__WritebackCache();
  return ctx->overflow || ctx->slotFull ? K5W_ERR_FRAME : K5W_OK;
}

uint32_t* K5WContext__GetFrameList(K5WContext* ctx) { return reinterpret_cast<uint32_t*>(ctx->frameListStart); }

// ---- frame memory and the list position ----

void* K5WContext__AllocFrame(K5WContext* ctx, uint32_t units) {
  uintptr_t bytes = uintptr_t{units} * 16;
  uintptr_t top = U(ctx->frameTop);
  uintptr_t floor = U(Round128(ctx->listPos)) + kK5WListReserve;
  // The first comparison guards the second: with top below floor the unsigned difference would
  // wrap to a huge value and look like plenty of room.
  if (top < floor || top - floor < bytes) {
    // The allocation would cut into the room of the display list: the frame is dropped, and while no
    // chunk is being written the list restarts at the slot start to make room.
    MarkFull(ctx);
    // An open chunk stays where it is, since its writer still holds a pointer into it.
    if (!ctx->openChunk) {
      ctx->listPos = Uncached(Round128(ctx->slotStart));
      floor = U(ctx->listPos) + kK5WListReserve;
    }
    if (top < floor || top - floor < bytes)
      PlatformFatal("K5W: frame %u: frame memory is exhausted (%u more bytes in a slot of %u)", ctx->frameCounter,
                    static_cast<unsigned>(bytes), static_cast<unsigned>(ctx->slotEnd - ctx->slotStart));
  }
  ctx->frameTop = P((top - bytes) & ~uintptr_t{15});
  return ctx->frameTop;
}

// Does not move listPos in the normal case; ChunkEnd does that. When room is short the caller
// still gets writable memory at the slot start, over earlier chunks, which is acceptable because
// the frame is already marked as dropped.
uint8_t* K5WContext__ChunkStart(K5WContext* ctx, bool aligned) {
  uint8_t* p = aligned ? Round128(ctx->listPos) : ctx->listPos;
  if (U(ctx->frameTop) < U(p) + kK5WListReserve) {
    MarkFull(ctx);
    p = Round128(ctx->slotStart);
    ctx->listPos = Uncached(p);
    if (U(ctx->frameTop) < U(p) + kK5WListReserve)
      PlatformFatal("K5W: frame %u: frame memory fills the slot", ctx->frameCounter);
  }
  ctx->openChunk = p;
  return p;
}

// The check comes after the words were written, so long writers have to compare with ChunkLimit as
// they go. The address passed in must already include any words kept for a link.
void K5WContext__ChunkEnd(K5WContext* ctx, uint8_t* after, bool aligned) {
  if (U(after) > U(ctx->frameTop))
    PlatformFatal("K5W: frame %u: a chunk of %u bytes ran into frame memory", ctx->frameCounter,
                  static_cast<unsigned>(after - (ctx->openChunk ? ctx->openChunk : ctx->listPos)));
  ctx->listPos = Uncached(aligned ? Round128(after) : after);
  ctx->openChunk = nullptr;
}

// Each AllocFrame lowers this limit, so it has to be fetched again after allocating while a chunk
// is open.
const uint32_t* K5WContext__ChunkLimit(const K5WContext* ctx) {
  // a chunk's end writes its return link (8 bytes) after the last word
  return reinterpret_cast<const uint32_t*>(ctx->frameTop - 16);
}

void K5WContext__MarkFull(K5WContext* ctx) { MarkFull(ctx); }

// Only checks for n bytes beyond the reserved tail; the caller advances listPos by what it writes.
bool K5WContext__BuildRoom(K5WContext* ctx, uint32_t n) {
  if (U(ctx->listPos) + n + kBuildTail <= U(ctx->frameTop)) return true;
  MarkFull(ctx);
  return false;
}

void* K5WContext__AllocList(K5WContext* ctx, uint32_t units) {
  uint8_t* p = K5WContext__ChunkStart(ctx, false);
  K5WContext__ChunkEnd(ctx, p + ((uintptr_t{units} * 16 + 15) & ~uintptr_t{15}), false);
  return p;
}

// Opens a chunk that SetListPos must close; until then AllocFrame will not rewind the list. Unlike
// the chunks of a command list, no link words are added at the end, so the caller includes them in
// the position if it needs them.
uint32_t* K5WContext__GetListPos(K5WContext* ctx) {
  return reinterpret_cast<uint32_t*>(K5WContext__ChunkStart(ctx, false));
}

void K5WContext__SetListPos(K5WContext* ctx, void* position) {
  K5WContext__ChunkEnd(ctx, static_cast<uint8_t*>(position), false);
}

uint32_t* K5WContext__GetListPosAligned(K5WContext* ctx) {
  return reinterpret_cast<uint32_t*>(K5WContext__ChunkStart(ctx, true));
}

void K5WContext__SetListPosAligned(K5WContext* ctx, void* position) {
  K5WContext__ChunkEnd(ctx, static_cast<uint8_t*>(position), true);
}

uint32_t K5WContext__GetFreeBytes(K5WContext* ctx) { return K5WContext__GetFreeBytesFrom(ctx, ctx->listPos); }

// Does not deduct kK5WListReserve, so a chunk can be refused although some bytes are reported
// free.
uint32_t K5WContext__GetFreeBytesFrom(K5WContext* ctx, const void* position) {
  return U(ctx->frameTop) > U(position) ? static_cast<uint32_t>(U(ctx->frameTop) - U(position)) : 0;
}

uint32_t K5WContext__GetOverrunBytes(K5WContext* ctx) {
  return U(ctx->listPos) > U(ctx->frameTop) ? static_cast<uint32_t>(U(ctx->listPos) - U(ctx->frameTop)) : 0;
}

K5WCommandList* K5WContext__CreateList(K5WContext* ctx, uint32_t sortKind, uint32_t direction, uint32_t extra) {
  auto* list = static_cast<K5WCommandList*>(
      K5WContext__AllocFrame(ctx, static_cast<uint32_t>((sizeof(K5WCommandList) + 15) / 16)));
  K5WCommandList__Init(list, ctx, sortKind, direction, extra);
  return list;
}

// ---- building the frame list ----

void K5WContext__Link(K5WContext* ctx, const void* target) { K5WGe__Jump(ctx->pendingLink, target); }

void K5WContext__BuildFrameList(K5WContext* ctx) {
  if (!K5WContext__BuildRoom(ctx, 256)) return;
  OpenFrameList(ctx);
  K5WCommandList__Execute(ctx, ctx->rootList);
  if (ctx->slotFull) return;
  CloseFrameList(ctx);
}

// An entry may need at most one heap texture and one heap palette; a second, different one returns
// K5W_ERR_NO_FIT before anything is placed. Direct textures and palettes need no placing but still
// put the entry on the resident list. Unused ids and ids outside the table are skipped.
int K5WContext__MakeResident(K5WContext* ctx, K5WPacketEntry* entry) {
  K5WTextureResidency* texture = nullptr;
  K5WTextureResidency* palette = nullptr;
  bool uses = false;
  for (uint32_t i = 0; i < entry->count; ++i) {
    if (!entry->useCounts[i] || entry->ids[i] >= ctx->textureCount) continue;
    const K5WTextureSlot& slot = ctx->textureTable[entry->ids[i]];
    if (slot.texture) {
      uses = true;
      if (!slot.texture->direct) {
        // one object per heap and entry
        if (texture && texture != &slot.texture->residency) return K5W_ERR_NO_FIT;
        texture = &slot.texture->residency;
      }
    }
    if (slot.palette) {
      uses = true;
      if (!slot.palette->direct) {
        if (palette && palette != &slot.palette->residency) return K5W_ERR_NO_FIT;
        palette = &slot.palette->residency;
      }
    }
  }
  if (texture && K5WTextureHeap__Place(&ctx->textureHeap, &texture, 1) == K5W_ERR_NO_FIT) return K5W_ERR_NO_FIT;
  if (palette && K5WTextureHeap__Place(&ctx->paletteHeap, &palette, 1) == K5W_ERR_NO_FIT) return K5W_ERR_NO_FIT;
  if (uses) {
    entry->residentLink = ctx->residentList;
    ctx->residentList = entry;
  }
  return K5W_OK;
}

void K5WContext__EmitGroup(K5WContext* ctx, K5WPacketEntry* head) {
  if (!K5WContext__BuildRoom(ctx, 8)) return;
  // The previous piece jumps to two fresh words at the list position, and those become the new
  // hole, which the group's first chunk fills. A group therefore costs 8 bytes of list even before
  // its chunks.
  K5WContext__Link(ctx, ctx->listPos);
  // Transfers of textures placed during the pass would go here; nothing is placed in this system.
  ctx->pendingLink = reinterpret_cast<uint32_t*>(ctx->listPos);
  ctx->listPos += 8;
  ctx->residentList = nullptr;
  K5WCommandList__Execute(ctx, head->chunks);
}

// Walks the sorted entries and joins neighbours of equal priority and sortKind into one group for
// as long as their textures fit. If A and B fit but C does not, A and B are emitted together and C
// heads a new group in a fresh pass. It returns 0, so the calling list continues.
uint32_t K5WRenderStage__Build(void* data, void*) {
  auto* stage = static_cast<K5WRenderStage*>(data);
  K5WContext* ctx = stage->ctx;
  K5WCommandList* entries = &stage->entries;
  if (entries->tail) entries->tail->next = nullptr;
  if (!entries->first) return 0;
  K5WCommandList__Sort(entries);

  K5WCommandNode* node = entries->first;
  while (node && !ctx->slotFull) {
    K5WPacketEntry* head = node->u.entry;
    if (!head) {  // a reset marker
      K5WTextureHeap__Reset(&ctx->textureHeap);
      K5WTextureHeap__Reset(&ctx->paletteHeap);
      node = node->next;
      continue;
    }
    const float priority = head->priority;
    const uint32_t kind = head->sortKind;
    BeginPasses(ctx);
    K5WCommandNode* n = node;
    do {
      K5WPacketEntry* e = n->u.entry;
      // An entry without chunk bytes draws nothing from a chunk, so it joins the group without
      // claiming texture memory.
      if (e->chunks->byteTotal && K5WContext__MakeResident(ctx, e) == K5W_ERR_NO_FIT) {
        if (e != head) {
          // The group so far goes out alone; this entry heads a new one.
          EndPasses(ctx);
          K5WContext__EmitGroup(ctx, head);
          BeginPasses(ctx);
          head = e;
          // The entry gets a second try in the emptied pass; failing again means it does not fit
          // even alone, which is only recorded.
          if (K5WContext__MakeResident(ctx, e) == K5W_ERR_NO_FIT) ctx->overflow = 1;
        } else {
          ctx->overflow = 1;  // drawn all the same
        }
      }
      // Moves the nodes into the head's list and empties the entry's own, so one EmitGroup call on
      // the head covers the whole group.
      if (e != head) K5WCommandList__Append(head->chunks, e->chunks);
      n = n->next;
    } while (n && n->u.entry && n->u.entry->priority == priority && n->u.entry->sortKind == kind);
    EndPasses(ctx);
    K5WContext__EmitGroup(ctx, head);
    node = n;
  }
  return 0;
}
