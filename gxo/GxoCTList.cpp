/*
 * Keeps a pool of kGxoCTListMax nodes split between a free list and a used list, and serves named
 * entries of loaded archives straight from memory. Registering an archive checks its whole header,
 * then moves one node per entry from the free list to the used list; releasing a group moves its
 * nodes back. Nodes point into the archive and copy nothing, so the archive must stay loaded as
 * long as its nodes are in use. The functions that walk the lists set the pool up on first use.
 */
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"

namespace {

constexpr uint32_t kCtHeaderSize = 8;
constexpr uint32_t kCtEntrySize = 44;
constexpr uint32_t kCtNameField = 28;
constexpr uint32_t kCtSector = 2048;

GXOCTLIST gCTNodes[kGxoCTListMax];
GXOCTLIST gCTFreeHead;
GXOCTLIST gCTUsedHead;
int32_t gCTCount;
bool gCTReady;

// Builds the value byte by byte, low byte first, so p needs no alignment: 01 02 00 00 gives 0x201,
// 513.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Needs a linked node. The heads are nodes themselves, so n->prev is set even for the first one;
// just the last has a null next.
void Unlink(GXOCTLIST* n) {
  n->prev->next = n->next;
  if (n->next) n->next->prev = n->prev;
}

// New nodes go to the front, so GxoCTListLookup meets the latest registered entry first when two
// serve the same request.
void PushFront(GXOCTLIST* head, GXOCTLIST* n) {
  n->next = head->next;
  n->prev = head;
  if (head->next) head->next->prev = n;
  head->next = n;
}

void EnsureReady() {
  if (!gCTReady) GxoResetCTLIST();
}

// A name serves a request when it is the request itself or its tail after a "/": "font1.gim" serves
// "USRDIR/data/start/font1.gim" but "1.bin" does not serve "USRDIR/data/field1.bin".
bool Serves(const char* entry, const char* request) {
  const size_t e = strlen(entry), r = strlen(request);
  if (e == 0 || e > r) return false;
  const char* tail = request + (r - e);
  return memcmp(tail, entry, e) == 0 && (tail == request || tail[-1] == '/');
}

}  // namespace

void GxoResetCTLIST() {
  GxoPrintf("GxoResetCTLIST\n");
  gCTCount = 0;
  memset(gCTNodes, 0, sizeof gCTNodes);
  gCTFreeHead = GXOCTLIST{};
  gCTUsedHead = GXOCTLIST{};
  GXOCTLIST* prev = &gCTFreeHead;
  for (int i = 0; i < kGxoCTListMax; i++) {
    gCTNodes[i].index = i;
    gCTNodes[i].prev = prev;
    prev->next = &gCTNodes[i];
    prev = &gCTNodes[i];
  }
  gCTReady = true;
}

int32_t GxoEntryCTList(const void* archive, int32_t group) {
  if (!archive) return 0;
  uint32_t size = 0;
  if (!GxoLoadedBlockSize(archive, &size)) {
    GxoPrintf("error CT archive of unknown size\n");
    return 0;
  }
  return GxoEntryCTListSize(archive, size, group);
}

int32_t GxoEntryCTListSize(const void* archive, uint32_t size, int32_t group) {
  if (!archive) return 0;
  EnsureReady();
  const uint8_t* a = static_cast<const uint8_t*>(archive);
  if (size < kCtHeaderSize) {
    GxoPrintf("error NOTCTFILE\n");
    return 0;
  }
  if (strcmp(reinterpret_cast<const char*>(a), "CTS") == 0) {
    GxoPrintf("stayfile\n");
  } else if (strcmp(reinterpret_cast<const char*>(a), "CTD") == 0) {
    GxoPrintf("dumpfile\n");
  } else if (strcmp(reinterpret_cast<const char*>(a), "CTA") == 0) {
    GxoPrintf("addfile\n");
  } else {
    GxoPrintf("error NOTCTFILE\n");
    return 0;
  }
  const uint64_t n = Read32(a + 4);
  const uint64_t headerEnd = kCtHeaderSize + kCtEntrySize * n;
  // The data area starts at the next sector boundary after the header: 46 entries end at 8 + 44 *
  // 46 = 2032 and give 2048, 47 end at 2076 and give 4096.
  const uint64_t area = (headerEnd + kCtSector - 1) / kCtSector * kCtSector;
  GxoPrintf("file num: %d ctheader sct: %d\n", int(n), int(area / kCtSector));
  // the whole header first: a count, offset, size or name that reaches past the archive refuses it
  // before anything is registered
  if (headerEnd > size) {
    GxoPrintf("error BADCTFILE entries past the end\n");
    return 0;
  }
  for (uint64_t i = 0; i < n; i++) {
    const uint8_t* e = a + kCtHeaderSize + kCtEntrySize * i;
    // Offsets count from the data area, and the sum is 64-bit so that a huge offset plus size
    // can't wrap round and pass the check.
    const uint64_t end = area + Read32(e + 4) + uint64_t(Read32(e + 12));
    if (end > size || Read32(e + 12) > INT32_MAX || memchr(e + 16, 0, kCtNameField) == nullptr) {
      GxoPrintf("error BADCTFILE entry %d\n", int(i));
      return 0;
    }
  }
  for (uint64_t i = 0; i < n; i++) {
    GXOCTLIST* node = gCTFreeHead.next;
    if (!node) return 0;
    const uint8_t* e = a + kCtHeaderSize + kCtEntrySize * i;
    Unlink(node);
    PushFront(&gCTUsedHead, node);
    node->name = reinterpret_cast<const char*>(e + 16);
    node->group = group;
    node->size = int32_t(Read32(e + 12));
    node->data = const_cast<uint8_t*>(a + area + Read32(e + 4));
    gCTCount++;
  }
  return 1;
}

void GxoReleaseCTList(int32_t group) {
  if (group <= 0) return;
  EnsureReady();
  GXOCTLIST* n = gCTUsedHead.next;
  while (n) {
    // Saved first, because PushFront points n->next into the free list.
    GXOCTLIST* next = n->next;
    if (n->group == group) {
      Unlink(n);
      n->name = nullptr;
      n->data = nullptr;
      n->size = 0;
      n->group = kGxoCtGroupFree;
      PushFront(&gCTFreeHead, n);
      gCTCount--;
    }
    n = next;
  }
}

GXOCTLIST* GxoCTListLookup(const char* name) {
  EnsureReady();
  for (GXOCTLIST* n = gCTUsedHead.next; n; n = n->next)
    if (Serves(n->name, name)) return n;
  return nullptr;
}

const GXOCTLIST* GxoCTListByData(const void* data) {
  EnsureReady();
  for (const GXOCTLIST* n = gCTUsedHead.next; n; n = n->next)
    if (n->data == data) return n;
  return nullptr;
}

int32_t GxoGetCTListCount() { return gCTCount; }
