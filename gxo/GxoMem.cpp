/*
 * Hands out memory from the platform heap, from fixed regions cut into blocks, and from a video
 * memory counter. Section counts and sizes are set first, then GxoBuildMemSections allocates the
 * regions. From then on an allocation picks a block from a section's free list, and a free finds
 * the section again through the tag in the block's header and merges free neighbours. A section's
 * block list, free list and address tree describe the same memory, so they have to change
 * together. Resets requested during a frame wait until GxoMemFrameEnd.
 */
#include "gxo/GxoMem.h"

#include <cstring>
#include <initializer_list>

#include "gxo/GxoDebug.h"
#include "gxo/GxoVariant.h"
#include "platform/ConsoleHeap.h"
#include "platform/ConsoleMemory.h"

namespace {

// Blocks point back into these records, at the tree root and the list sentinels, so a record must
// stay at its address while it has blocks.
GXOMEMSECTION gxoWorkSections[kGxoMemWorkMax];
GXOMEMSECTION gxoSections[kGxoMemSectionMax];
int32_t gxoWorkCount;
int32_t gxoSectionCount;

// heap blocks (type 0)
p32<GxoMemTreeNode> gxoHeapRoot;
int32_t gxoHeapCount;
// Sum of whole block sizes, headers included, so GxoFreeHeap must subtract b->size and not the
// size the caller asked for.
uint32_t gxoHeapTotal;

uint32_t gxoVramUsed;
// A request noted by GxoResetMemSection; the counter itself goes back to 0 in GxoMemFrameEnd.
uint8_t gxoVramReset;

GxoMemBlock* BlockOf(void* p) { return reinterpret_cast<GxoMemBlock*>(static_cast<uint8_t*>(p) - kGxoMemHeaderSize); }
void* UserOf(GxoMemBlock* b) { return reinterpret_cast<uint8_t*>(b) + kGxoMemHeaderSize; }
// Example: a block in use in work section 2 has the tag 0x10202, which gives kind 2 here and index
// 2 below.
uint32_t Kind(uint32_t tag) { return (tag >> 8) & 0xff; }
uint32_t Index(uint32_t tag) { return tag & 0xff; }
uint32_t Key(const GxoMemBlock* b) { return uint32_t(reinterpret_cast<uintptr_t>(b)); }

// Block size of a request: the request and the header, rounded up to 64. 0 for none.
uint32_t BlockSize(uint32_t size) {
  // The upper bound keeps size + 127 from wrapping round to a tiny block.
  if (size == 0 || size > 0xffffffffu - 127) return 0;
  // 64 bytes for the header and 63 for rounding up: requests of 1 and 64 bytes both give 128, 65
  // gives 192.
  return (size + 127) & ~63u;
}

// Checks against the array limits, not the configured counts, so a section beyond the count is
// still found. Heap and video memory have no section and give null.
GXOMEMSECTION* Section(int32_t type, int32_t index) {
  if (type == GXO_MEM_WORK && index >= 0 && index < kGxoMemWorkMax) return &gxoWorkSections[index];
  if (type == GXO_MEM_SECTION && index >= 0 && index < kGxoMemSectionMax) return &gxoSections[index];
  return nullptr;
}

int32_t SectionCount(int32_t type) { return type == GXO_MEM_WORK ? gxoWorkCount : gxoSectionCount; }

// An empty list is its two sentinels joined. Their null block pointers are what SectionFree and
// ClearSection test to notice either end of the section.
void ListInit(GXOMEMSECTION* s) {
  s->blockHead.next = &s->blockTail;
  s->blockHead.prev = nullptr;
  s->blockHead.block = nullptr;
  s->blockTail.next = nullptr;
  s->blockTail.prev = &s->blockHead;
  s->blockTail.block = nullptr;
  s->freeHead.next = &s->freeTail;
  s->freeHead.prev = nullptr;
  s->freeHead.block = nullptr;
  s->freeTail.next = nullptr;
  s->freeTail.prev = &s->freeHead;
  s->freeTail.block = nullptr;
}

// The node after at is relinked without a test, so at may be the head sentinel but never the tail,
// whose next is null.
void ListInsertAfter(GxoMemListNode* at, GxoMemListNode* n) {
  n->prev = at;
  n->next = at->next;
  at->next->prev = n;
  at->next = n;
}

// Needs no list argument, because the sentinels guarantee a neighbour on both sides. The node must
// be in a list when this is called.
void ListRemove(GxoMemListNode* n) {
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->next = nullptr;
  n->prev = nullptr;
}

void WriteHeader(GxoMemBlock* b, uint32_t size, uint32_t tag) {
  std::memset(static_cast<void*>(b), 0, sizeof *b);
  b->magic = kGxoMemMagic;
  b->size = size;
  b->tag = tag;
  b->tree.left = nullptr;
  b->tree.right = nullptr;
  b->tree.link = nullptr;
  b->tree.key = Key(b);
  b->blockNode.next = nullptr;
  b->blockNode.prev = nullptr;
  b->blockNode.block = b;
  b->freeNode.next = nullptr;
  b->freeNode.prev = nullptr;
  b->freeNode.block = b;
}

// A header merged into its neighbour: no longer a block.
void Forget(GxoMemBlock* b) {
  // With the tag cleared, a stale pointer to this header no longer shows a kind or the in-use bit,
  // so the free functions turn it down for as long as the header stays as written here.
  b->magic = 0;
  b->tag = 0;
}

// Makes the section one free block over its whole memory.
void MakeEmpty(GXOMEMSECTION* s, uint32_t tag) {
  // Old block headers are not visited; the lists and the tree simply start again. A section
  // without memory keeps empty lists, so walks over it end at once.
  s->root = nullptr;
  ListInit(s);
  s->usedCount = 0;
  s->freeCount = 0;
  s->usedBytes = 0;
  if (!s->memory || s->size == 0) return;
  GxoMemBlock* b = reinterpret_cast<GxoMemBlock*>(s->memory);
  WriteHeader(b, s->size, tag);
  GxoMemTreeInsert(&s->root, &b->tree);
  ListInsertAfter(&s->blockHead, &b->blockNode);
  ListInsertAfter(&s->freeHead, &b->freeNode);
  s->freeCount = 1;
}

// Blocks under kGxoMemLargeBlock are searched from the low end and the others from the high end,
// which keeps the two sizes apart. The limit applies to the rounded size: a request of 4992 bytes
// becomes 5056 and counts as small, 4993 becomes 5120 and counts as large.
void* SectionAlloc(GXOMEMSECTION* s, uint32_t size) {
  uint32_t c = BlockSize(size);
  if (c == 0 || s->size == 0 || !s->memory) return nullptr;
  GxoMemBlock* b = nullptr;
  GxoMemBlock* used = nullptr;
  if (c < kGxoMemLargeBlock) {
    // The free list is kept in address order, so the first fit is also the lowest one.
    for (GxoMemListNode* n = s->freeHead.next; n != &s->freeTail; n = n->next) {
      if (n->block->size >= c) {
        b = n->block;
        break;
      }
    }
    if (!b) return nullptr;
    if (b->size > c) {
      // the front becomes the block in use, the rest a free block right behind it
      GxoMemBlock* rest = reinterpret_cast<GxoMemBlock*>(reinterpret_cast<uint8_t*>(b) + c);
      // Both sizes are multiples of 64, so the rest is at least 64 bytes and its header fits. The
      // tag passes on the section's kind and index.
      WriteHeader(rest, b->size - c, b->tag & ~kGxoMemInUse);
      GxoMemTreeInsert(&s->root, &rest->tree);
      ListInsertAfter(&b->blockNode, &rest->blockNode);
      // The rest enters the free list before b leaves it, because b's node marks the place that
      // keeps the address order. One free block replaces another, so freeCount stays as it is.
      ListInsertAfter(&b->freeNode, &rest->freeNode);
      ListRemove(&b->freeNode);
      b->size = c;
    } else {
      ListRemove(&b->freeNode);
      s->freeCount--;
    }
    used = b;
  } else {
    // Walking back from the tail gives the highest free block that is large enough.
    for (GxoMemListNode* n = s->freeTail.prev; n != &s->freeHead; n = n->prev) {
      if (n->block->size >= c) {
        b = n->block;
        break;
      }
    }
    if (!b) return nullptr;
    if (b->size > c) {
      // the last c bytes become the block in use; the free block shrinks and stays
      used = reinterpret_cast<GxoMemBlock*>(reinterpret_cast<uint8_t*>(b) + b->size - c);
      // Cutting from the end leaves b's address, tree key and free list place valid. Example: a
      // free block of 65536 bytes asked for 5120 keeps its first 60416.
      WriteHeader(used, c, b->tag & ~kGxoMemInUse);
      GxoMemTreeInsert(&s->root, &used->tree);
      ListInsertAfter(&b->blockNode, &used->blockNode);
      b->size -= c;
    } else {
      ListRemove(&b->freeNode);
      s->freeCount--;
      used = b;
    }
  }
  used->tag |= kGxoMemInUse;
  used->fileMark = 0;  // a block used again holds no file yet
  s->usedCount++;
  s->usedBytes += used->size;
  return UserOf(used);
}

// Merges p with a free block on either side, so two free blocks never lie next to each other.
// ClearSection and the one-step look at each neighbour depend on that.
void SectionFree(GXOMEMSECTION* s, GxoMemBlock* p) {
  // Taken off first, since p->size grows below if p absorbs the block after it.
  s->usedBytes -= p->size;
  GxoMemBlock* before = p->blockNode.prev->block;
  GxoMemBlock* f;
  // The lower neighbour absorbs p and already has its free list node, so freeCount does not
  // change. A null block here is the head sentinel.
  if (before && !(before->tag & kGxoMemInUse)) {
    before->size += p->size;
    GxoMemTreeRemove(&p->tree);
    ListRemove(&p->blockNode);
    Forget(p);
    f = before;
  } else {
    p->tag &= ~kGxoMemInUse;
    GxoMemListNode* at = &s->freeHead;
    // Looks down the block list for the nearest free block, so that p goes into the free list at
    // its address order; with none below, it goes right after the head.
    for (GxoMemListNode* n = p->blockNode.prev; n != &s->blockHead; n = n->prev) {
      if (!(n->block->tag & kGxoMemInUse)) {
        at = &n->block->freeNode;
        break;
      }
    }
    ListInsertAfter(at, &p->freeNode);
    s->freeCount++;
    f = p;
  }
  s->usedCount--;
  GxoMemBlock* after = f->blockNode.next->block;
  if (after && !(after->tag & kGxoMemInUse)) {
    // f already has a free list node, so the absorbed block's node has to go and the count drops
    // by one.
    f->size += after->size;
    GxoMemTreeRemove(&after->tree);
    ListRemove(&after->blockNode);
    ListRemove(&after->freeNode);
    Forget(after);
    s->freeCount--;
  }
}

// Returns 1 for a null pointer or a finished free, and -1 when the block is not in use or belongs
// to the other kind. The tag is read from the 64 bytes in front of p, so p must be a pointer this
// manager handed out.
int32_t FreeInSection(void* p, uint32_t kind) {
  if (!p) return 1;
  GxoMemBlock* b = BlockOf(p);
  if (!(b->tag & kGxoMemInUse) || Kind(b->tag) != kind) return -1;
  int32_t type = kind == kGxoMemKindWork ? GXO_MEM_WORK : GXO_MEM_SECTION;
  GXOMEMSECTION* s = Section(type, int32_t(Index(b->tag)));
  if (!s) return -1;
  SectionFree(s, b);
  return 1;
}

// Ends with one free block over the whole region. The region itself stays allocated, and every
// pointer into it becomes invalid.
void ClearSection(GXOMEMSECTION* s) {
  if (!s->memory || s->size == 0) return;
  // lowest address first: each free merges into the free front block
  for (;;) {
    GxoMemBlock* first = s->blockHead.next->block;
    if (!first) return;
    if (first->tag & kGxoMemInUse) {
      SectionFree(s, first);
      continue;
    }
    GxoMemBlock* next = first->blockNode.next->block;
    // The front block is free and nothing follows it, so it covers the section.
    if (!next) return;
    SectionFree(s, next);
  }
}

// The blocks cover the section's memory: what is not in use is free, less a header per free block.
int32_t FreeSize(const GXOMEMSECTION* s) {
  if (!s->memory || s->size == 0) return 0;
  // Example: an empty section of 65536 bytes reports 65472, and a single request of 65472 bytes
  // just fits. With several free blocks the figure is their sum, so one request of that size can
  // fail.
  return int32_t(int64_t(s->size) - s->usedBytes - int64_t(s->freeCount) * kGxoMemHeaderSize);
}

int64_t UsedSize(const GXOMEMSECTION* s) {
  if (!s->memory || s->size == 0) return 0;
  return s->usedBytes;
}

// Children go first because the node lies inside the block being freed and its links are gone
// afterwards.
void FreeHeapTree(GxoMemTreeNode* n) {
  if (!n) return;
  FreeHeapTree(n->left);
  FreeHeapTree(n->right);
  PlatformHeapFree(reinterpret_cast<uint8_t*>(n) - offsetof(GxoMemBlock, tree));
}

}  // namespace

// ---- Address tree

bool GxoMemTreeInsert(p32<GxoMemTreeNode>* root, GxoMemTreeNode* node) {
  p32<GxoMemTreeNode>* at = root;
  while (*at) {
    GxoMemTreeNode* cur = *at;
    // A key already in the tree leaves both the tree and the node untouched.
    if (node->key == cur->key) return false;
    at = node->key < cur->key ? &cur->left : &cur->right;
  }
  node->left = nullptr;
  node->right = nullptr;
  // Remembers which reference points at the node, a parent's child field or the root, so that
  // removal needs neither the root nor a search.
  node->link = at;
  *at = node;
  return true;
}

void GxoMemTreeRemove(GxoMemTreeNode* node) {
  p32<GxoMemTreeNode>* link = node->link;
  // No link means the node is in no tree, so a second removal does nothing.
  if (!link) return;
  GxoMemTreeNode* l = node->left;
  GxoMemTreeNode* r = node->right;
  if (!l || !r) {
    GxoMemTreeNode* child = l ? l : r;
    *link = child;
    if (child) child->link = link;
  } else {
    // the largest node of the left subtree takes the node's place
    GxoMemTreeNode* m = l;
    while (m->right) m = m->right;
    *m->link = m->left;
    // m has no right child, so its left child can take its place directly.
    if (m->left) m->left->link = m->link;
    // Read again from node instead of using l: if m was l itself, the step above has just changed
    // node->left, and l would make m its own child.
    m->left = node->left;
    m->right = node->right;
    if (m->left) m->left->link = &m->left;
    if (m->right) m->right->link = &m->right;
    *link = m;
    m->link = link;
  }
  node->left = nullptr;
  node->right = nullptr;
  node->link = nullptr;
}

GxoMemTreeNode* GxoMemTreeFind(p32<GxoMemTreeNode> root, uint32_t key) {
  GxoMemTreeNode* cur = root;
  while (cur && cur->key != key) cur = key < cur->key ? cur->left.get() : cur->right.get();
  return cur;
}

// ---- Files in blocks

namespace {

// The live block (types 0 to 2) whose user data starts at p, or none: the address trees are asked
// before the header in front of p is read.
GxoMemBlock* LiveBlock(const void* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!p || a < kGxoMemHeaderSize || !PlatformIsConsoleMemory(p)) return nullptr;
  const uint32_t key = uint32_t(a - kGxoMemHeaderSize);
  GxoMemTreeNode* n = GxoMemTreeFind(gxoHeapRoot, key);
  // The section loops stop at the first hit. Released or empty sections have a null root and are
  // passed over.
  for (int32_t i = 0; !n && i < kGxoMemWorkMax; i++) n = GxoMemTreeFind(gxoWorkSections[i].root, key);
  for (int32_t i = 0; !n && i < kGxoMemSectionMax; i++) n = GxoMemTreeFind(gxoSections[i].root, key);
  if (!n) return nullptr;
  GxoMemBlock* b = reinterpret_cast<GxoMemBlock*>(static_cast<uintptr_t>(key));
  // Trees hold free section blocks as well, so the in-use bit has to be tested too.
  return b->magic == kGxoMemMagic && (b->tag & kGxoMemInUse) ? b : nullptr;
}

}  // namespace

// Does nothing when p is not the start of a live block, so a buffer inside a block or in video
// memory gets no mark.
void GxoMemSetFileSize(void* p, uint32_t size) {
  if (GxoMemBlock* b = LiveBlock(p)) {
    b->fileMark = kGxoMemFileMark;
    b->fileSize = size;
  }
}

// On false, *size is left unwritten.
bool GxoMemGetFileSize(const void* p, uint32_t* size) {
  const GxoMemBlock* b = LiveBlock(p);
  if (!b || b->fileMark != kGxoMemFileMark) return false;
  *size = b->fileSize;
  return true;
}

// ---- Layout and sections

int32_t GxoGetHeapSizeKB() { return GxoIsAppMode() ? 14561 : 12544; }

// A count out of range is ignored and the old one stays. The counts limit sizing, frame-end resets
// and the free totals, while building and releasing go through the whole arrays.
void GxoSetMemSectionNum(int32_t type, int32_t count) {
  if (type == GXO_MEM_WORK && count >= 0 && count <= kGxoMemWorkMax) gxoWorkCount = count;
  if (type == GXO_MEM_SECTION && count >= 0 && count <= kGxoMemSectionMax) gxoSectionCount = count;
}

// Call after GxoSetMemSectionNum, which decides the valid indexes, and before the build, because
// the rest of the code takes s->size as the real extent of s->memory.
void GxoSetMemSectionSize(int32_t type, int32_t index, uint32_t size) {
  if (type != GXO_MEM_WORK && type != GXO_MEM_SECTION) return;
  if (index < 0 || index >= SectionCount(type)) return;
  // Rounds up to whole 64-byte units: 100 becomes 128.
  Section(type, index)->size = (size + 63) & ~63u;
}

// Drops the heap tree without freeing its blocks, so it belongs at start-up or after
// GxoReleaseMemSections.
void GxoBuildMemSections() {
  gxoHeapRoot = nullptr;
  gxoVramUsed = 0;
  gxoVramReset = 0;
  GxoBuildSections();
}

// Old regions are overwritten, not freed, so sections must be released before they are built
// again.
void GxoBuildSections() {
  for (int32_t type : {GXO_MEM_WORK, GXO_MEM_SECTION}) {
    int32_t max = type == GXO_MEM_WORK ? kGxoMemWorkMax : kGxoMemSectionMax;
    uint32_t kind = type == GXO_MEM_WORK ? kGxoMemKindWork : kGxoMemKindSection;
    for (int32_t i = 0; i < max; i++) {
      GXOMEMSECTION* s = Section(type, i);
      s->resetAtFrameEnd = 0;
      s->memory = nullptr;
      if (s->size != 0) {
        s->memory = static_cast<uint8_t*>(PlatformHeapAlloc(s->size, 64));
        if (!s->memory) {
          GxoPrintf("ERROR: GxoBuildMemSections type %d section %d: no memory for %u bytes\n", type, i, s->size);
          // A size of 0 makes later allocations from this section return null, while the other
          // sections are still built.
          s->size = 0;
        }
      }
      MakeEmpty(s, (kind << 8) | uint32_t(i));
    }
  }
}

// ---- Allocation

void* GxoMallocHeap(uint32_t size) {
  uint32_t c = BlockSize(size);
  if (c == 0) return nullptr;
  GxoMemBlock* b = static_cast<GxoMemBlock*>(PlatformHeapAlloc(c, 64));
  if (!b) return nullptr;
  WriteHeader(b, c, (kGxoMemKindHeap << 8) | kGxoMemInUse);
  // The tree is the only record of heap blocks; GxoFreeAllMem and LiveBlock find them through it.
  GxoMemTreeInsert(&gxoHeapRoot, &b->tree);
  gxoHeapCount++;
  gxoHeapTotal += c;
  return UserOf(b);
}

void* GxoMallocWork(uint32_t size, int32_t section) {
  GXOMEMSECTION* s = Section(GXO_MEM_WORK, section);
  return s ? SectionAlloc(s, size) : nullptr;
}

void* GxoMallocSection(uint32_t size, int32_t section) {
  GXOMEMSECTION* s = Section(GXO_MEM_SECTION, section);
  return s ? SectionAlloc(s, size) : nullptr;
}

void* GxoMallocVram(uint32_t size) {
  // Computed in 64 bits so that neither sum can wrap. At least one byte is added: 0 takes 16, 15
  // takes 16, 16 takes 32.
  uint64_t step = (uint64_t(size) + 16) & ~uint64_t(15);
  if (gxoVramUsed + step > kGxoVramCapacity) {
    GxoPrintf("ERROR: GxoMallocVram %u bytes: video memory full (%u of %u used)\n", size, gxoVramUsed,
              kGxoVramCapacity);
    return nullptr;
  }
  void* p = PlatformVram() + kGxoVramOffset + gxoVramUsed;
  gxoVramUsed += uint32_t(step);
  return p;
}

// The section argument counts for work and section memory only.
void* GxoMalloc(uint32_t size, int32_t type, int32_t section) {
  switch (type) {
    case GXO_MEM_HEAP: return GxoMallocHeap(size);
    case GXO_MEM_WORK: return GxoMallocWork(size, section);
    case GXO_MEM_SECTION: return GxoMallocSection(size, section);
    case GXO_MEM_VRAM: return GxoMallocVram(size);
    default: return nullptr;
  }
}

// ---- Freeing

int32_t GxoFreeHeap(void* p) {
  if (!p) return 1;
  GxoMemBlock* b = BlockOf(p);
  if (Kind(b->tag) != kGxoMemKindHeap) return -1;
  // The tree and the totals are settled while the header can still be read, because freeing the
  // block takes the header with it.
  GxoMemTreeRemove(&b->tree);
  gxoHeapCount--;
  gxoHeapTotal -= b->size;
  Forget(b);
  PlatformHeapFree(b);
  return 1;
}

int32_t GxoFreeWorkMem(void* p) { return FreeInSection(p, kGxoMemKindWork); }
int32_t GxoFreeSectionMem(void* p) { return FreeInSection(p, kGxoMemKindSection); }

// Works only for types 0 to 2, as video memory has no header to read. An unknown kind returns 0,
// unlike the -1 of the functions it calls.
int32_t GxoFree(void* p) {
  if (!p) return 1;
  switch (Kind(BlockOf(p)->tag)) {
    case kGxoMemKindHeap: return GxoFreeHeap(p);
    case kGxoMemKindWork: return GxoFreeWorkMem(p);
    case kGxoMemKindSection: return GxoFreeSectionMem(p);
    default: return 0;
  }
}

// Only sets a flag, so blocks remain usable until GxoMemFrameEnd. For video memory the index is
// ignored.
void GxoResetMemSection(int32_t type, int32_t index) {
  if (type == GXO_MEM_VRAM) {
    gxoVramReset = 1;
    return;
  }
  if ((type == GXO_MEM_WORK || type == GXO_MEM_SECTION) && index >= 0 && index < SectionCount(type))
    Section(type, index)->resetAtFrameEnd = 1;
}

void GxoMemFrameEnd() {
  for (int32_t i = 0; i < gxoWorkCount; i++) {
    if (gxoWorkSections[i].resetAtFrameEnd) {
      GxoClearWorkMem(i);
      gxoWorkSections[i].resetAtFrameEnd = 0;
    }
  }
  for (int32_t i = 0; i < gxoSectionCount; i++) {
    if (gxoSections[i].resetAtFrameEnd) {
      GxoClearSectionMem(i);
      gxoSections[i].resetAtFrameEnd = 0;
    }
  }
  if (gxoVramReset) {
    GxoResetVram();
    gxoVramReset = 0;
  }
}

void GxoClearWorkMem(int32_t index) {
  if (GXOMEMSECTION* s = Section(GXO_MEM_WORK, index)) ClearSection(s);
}

void GxoClearSectionMem(int32_t index) {
  if (GXOMEMSECTION* s = Section(GXO_MEM_SECTION, index)) ClearSection(s);
}

// Frees all blocks but keeps the section regions, which can be allocated from again at once.
void GxoFreeAllMem() {
  FreeHeapTree(gxoHeapRoot);
  gxoHeapRoot = nullptr;
  gxoHeapCount = 0;
  gxoHeapTotal = 0;
  for (auto& s : gxoWorkSections) ClearSection(&s);
  for (auto& s : gxoSections) ClearSection(&s);
  GxoResetVram();
}

void GxoReleaseMemSections() {
  GxoFreeAllMem();
  GxoReleaseSections();
  gxoVramReset = 0;
}

// Sizes go back to 0 here, so they must be set again before another GxoBuildSections; the section
// counts are kept.
void GxoReleaseSections() {
  for (GXOMEMSECTION* arr : {gxoWorkSections, gxoSections}) {
    int32_t max = arr == gxoWorkSections ? kGxoMemWorkMax : kGxoMemSectionMax;
    for (int32_t i = 0; i < max; i++) {
      GXOMEMSECTION* s = &arr[i];
      if (s->memory) PlatformHeapFree(s->memory);
      s->memory = nullptr;
      s->size = 0;
      s->root = nullptr;
      ListInit(s);
      s->usedCount = 0;
      s->freeCount = 0;
      s->usedBytes = 0;
      s->resetAtFrameEnd = 0;
    }
  }
}

void GxoResetVram() { gxoVramUsed = 0; }

// ---- Figures

int32_t GxoGetSectionFreeSize(int32_t index) {
  const GXOMEMSECTION* s = Section(GXO_MEM_SECTION, index);
  return s ? FreeSize(s) : 0;
}

int32_t GxoGetWorkFreeSize(int32_t index) {
  const GXOMEMSECTION* s = Section(GXO_MEM_WORK, index);
  return s ? FreeSize(s) : 0;
}

int32_t GxoGetSectionFreeTotal() {
  int32_t sum = 0;
  for (int32_t i = 0; i < gxoSectionCount; i++) sum += FreeSize(&gxoSections[i]);
  return sum;
}

int32_t GxoGetWorkFreeTotal() {
  int32_t sum = 0;
  for (int32_t i = 0; i < gxoWorkCount; i++) sum += FreeSize(&gxoWorkSections[i]);
  return sum;
}

// Because of the rounding in GxoMallocVram, 16 bytes left can serve a request of 15 bytes at most.
int32_t GxoGetVramFreeSize() { return int32_t(kGxoVramCapacity - gxoVramUsed); }

// Subtracts the blocks in use inside sections, not the sections' full sizes, so unused section
// memory counts as free heap here.
int32_t GxoGetHeapFreeSize() {
  int64_t heap = (int64_t(GxoGetHeapSizeKB()) * 1024 + 63) & ~int64_t(63);
  for (auto& s : gxoWorkSections) heap -= UsedSize(&s);
  for (auto& s : gxoSections) heap -= UsedSize(&s);
  heap -= gxoHeapTotal;
  return int32_t(heap);
}

int32_t GxoGetFreeSize(int32_t type) {
  switch (type) {
    case GXO_MEM_HEAP: return GxoGetHeapFreeSize();
    case GXO_MEM_WORK: return GxoGetWorkFreeTotal();
    case GXO_MEM_SECTION: return GxoGetSectionFreeTotal();
    case GXO_MEM_VRAM: return GxoGetVramFreeSize();
    default: return -1;
  }
}

const GXOMEMSECTION* GxoGetMemSection(int32_t type, int32_t index) { return Section(type, index); }
