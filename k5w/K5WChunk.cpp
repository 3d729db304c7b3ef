// Chunk nodes of model files: relocation through the handler table, the name search and the slot
// accessors.
#include <cstring>
#include <utility>

#include "k5w/K5WChunkTypes.h"
#include "k5w/K5WModel.h"

namespace {

inline uint32_t* Word(void* block, uint32_t at) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(block) + at);
}

// Relocated references are stored over their 32-bit offsets, so on a host with wider pointers a
// block must lie in the low 4 GB.
inline uint32_t BlockAddress(void* block) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)); }

// References in a data block are offsets from the block itself; zero stays zero.
template <int Type>
void RelocateBlock(void* block) {
  constexpr K5WChunkRefs r = kK5WChunkRefs[Type];
  // With the block at 0x08900000, a reference word of 0x20 becomes 0x08900020. Nothing marks a
  // block as done, so a second pass would add the base again.
  uint32_t base = BlockAddress(block);
  for (int i = 0; i < r.refCount; ++i) {
    uint32_t* w = Word(block, r.refs[i]);
    if (*w != 0) *w += base;
  }
  for (int i = 0; i < r.arrayCount; ++i) {
    uint32_t* w = Word(block, r.arrays[i].at);
    if (*w == 0) continue;
    *w += base;
    // The array word is already an address here, because the elements are reached through it. The
    // elements are offsets from the block too, not from the array.
    uint32_t count = K5WChunkReadCount(static_cast<uint8_t*>(block), r.arrays[i]);
    uint32_t* elems = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(*w));
    for (uint32_t e = 0; e < count; ++e)
      if (elems[e] != 0) elems[e] += base;
  }
}

// The mirror: array elements before their array reference, in the reverse order of relocation.
template <int Type>
void UnrelocateBlock(void* block) {
  constexpr K5WChunkRefs r = kK5WChunkRefs[Type];
  uint32_t base = BlockAddress(block);
  for (int i = r.arrayCount - 1; i >= 0; --i) {
    uint32_t* w = Word(block, r.arrays[i].at);
    if (*w == 0) continue;
    // The elements are turned back while the array word is still an address; subtracting from that
    // word first would lose the way to them.
    uint32_t count = K5WChunkReadCount(static_cast<uint8_t*>(block), r.arrays[i]);
    uint32_t* elems = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(*w));
    for (uint32_t e = 0; e < count; ++e)
      if (elems[e] != 0) elems[e] -= base;
    *w -= base;
  }
  for (int i = r.refCount - 1; i >= 0; --i) {
    uint32_t* w = Word(block, r.refs[i]);
    if (*w != 0) *w -= base;
  }
}

void NoWork(void*) {}

// Chosen at compile time from the reference counts: type 13 has one reference and gets
// UnrelocateBlock, while type 0 has none and gets NoWork, so a table entry can be called without a
// null test.
template <int Type>
constexpr K5WChunkHandler Unrelocator() {
  if constexpr (kK5WChunkRefs[Type].refCount == 0 && kK5WChunkRefs[Type].arrayCount == 0)
    return NoWork;
  else
    return UnrelocateBlock<Type>;
}

template <int Type>
constexpr K5WChunkHandler Relocator() {
  if constexpr (kK5WChunkRefs[Type].refCount == 0 && kK5WChunkRefs[Type].arrayCount == 0)
    return NoWork;
  else
    return RelocateBlock<Type>;
}

// Lays out the unrelocators for types 0 to 89, then the relocators for the same types, so type 13
// sits at entries 13 and 103. The two tree walks below index by this layout.
template <size_t... T>
constexpr std::array<K5WChunkHandler, 2 * kK5WChunkTypes> MakeTable(std::index_sequence<T...>) {
  return {Unrelocator<T>()..., Relocator<T>()...};
}

// Zero means no reference and stays zero both ways. Unsigned arithmetic wraps, so subtracting the
// same base restores the offset.
inline uint32_t Shift(uint32_t v, uint32_t base, bool add) { return v == 0 ? 0 : (add ? v + base : v - base); }

inline K5WChunk* Children(K5WChunk* n) { return n->children; }

}  // namespace

const std::array<K5WChunkHandler, 2 * kK5WChunkTypeCount> K5WChunkHandlerTable =
    MakeTable(std::make_index_sequence<kK5WChunkTypes>{});

int K5WChunk__IsTypeSupported(int type) { return K5WChunkTypeRejected(type) ? 0 : 1; }

// Turns a node and, by recursion, its subtree from offsets into addresses. The node's own three
// references count from base, while those inside its data block count from the block, so the
// handler is given just the block. An error ends the walk at once and undoes nothing, which leaves
// a mixture of offsets and addresses.
int K5WChunk__Relocate(K5WChunk* node, uint32_t base) {
  uint32_t word = node->word;
  // Seven bits allow types up to 127, while the handler table covers 0 to 89.
  int type = static_cast<int>((word >> 24) & 0x7F);
  uint32_t count = word & kK5WChunkCountMask;
  if (K5WChunkTypeRejected(type)) return kK5WRejected;
  node->data.setRaw(Shift(node->data.raw(), base, true));
  node->children.setRaw(Shift(node->children.raw(), base, true));
  node->name.setRaw(Shift(node->name.raw(), base, true));
  // The handler needs the block's real address, so the shifts come first. The flag or an empty
  // data reference skips the handler, and then a type of 90 or more is accepted as well.
  if (!(word & kK5WChunkNoHandler) && node->data.raw() != 0) {
    if (type >= kK5WChunkTypes) return kK5WBadContent;
    K5WChunkHandlerTable[kK5WChunkTypes + type](node->data.get());
  }
  K5WChunk* kids = Children(node);
  for (uint32_t i = 0; i < count; ++i) {
    int r = K5WChunk__Relocate(&kids[i], base);
    if (r != 0) return r;
  }
  return kK5WOk;
}

// Undoes K5WChunk__Relocate and needs the same base. The handler and the children are reached
// through live addresses, so the node's own references are turned back last. An error in a child
// returns before that step.
int K5WChunk__Unrelocate(K5WChunk* node, uint32_t base) {
  uint32_t word = node->word;
  int type = static_cast<int>((word >> 24) & 0x7F);
  uint32_t count = word & kK5WChunkCountMask;
  if (K5WChunkTypeRejected(type)) return kK5WRejected;
  if (!(word & kK5WChunkNoHandler) && node->data.raw() != 0) {
    if (type >= kK5WChunkTypes) return kK5WBadContent;
    K5WChunkHandlerTable[type](node->data.get());
  }
  K5WChunk* kids = Children(node);
  for (uint32_t i = 0; i < count; ++i) {
    int r = K5WChunk__Unrelocate(&kids[i], base);
    if (r != 0) return r;
  }
  node->name.setRaw(Shift(node->name.raw(), base, false));
  node->data.setRaw(Shift(node->data.raw(), base, false));
  node->children.setRaw(Shift(node->children.raw(), base, false));
  return kK5WOk;
}

// Binary search over the children of list, which must be in ascending strcmp order; a child
// without a name counts as the empty string and so belongs at the front. With five items, a name
// after all of them is probed at 2, 3 and 4 before -1 is returned. Among equal names, the result
// is whichever a probe meets first.
int K5WChunk__IndexOfName(const K5WChunk* list, const char* name) {
  int n = static_cast<int>(K5WChunk__ChildCount(list));
  if (n == 0) return -1;
  const K5WChunk* items = list->children;
  int low = 0, high = n - 1;
  while (low <= high) {
    int mid = low + ((high - low) >> 1);
    const char* itemName = items[mid].name;
    int c = std::strcmp(name, itemName ? itemName : "");
    if (c < 0)
      high = mid - 1;
    else if (c > 0)
      low = mid + 1;
    else
      return mid;
  }
  return -1;
}

// Generic slot accessors.
K5WChunk* K5WChunk__GetSlot(K5WChunk* node, int k) { return &node->children.get()[k]; }
// Judged by the slot's data reference alone: a slot with children but no data gives 0 here, though
// K5WChunk__SlotCount still counts its children.
int K5WChunk__HasSlot(const K5WChunk* node, int k) { return node->children.get()[k].data.raw() != 0 ? 1 : 0; }
int K5WChunk__SlotCount(const K5WChunk* node, int k) {
  return static_cast<int>(K5WChunk__ChildCount(&node->children.get()[k]));
}
K5WChunk* K5WChunk__SlotItem(K5WChunk* node, int k, int i) { return &node->children.get()[k].children.get()[i]; }
K5WChunk* K5WChunk__SlotBegin(K5WChunk* node, int k) { return K5WChunk__SlotItem(node, k, 0); }
// One past the last item, so begin and end are a half-open range and are equal for an empty list.
K5WChunk* K5WChunk__SlotEnd(K5WChunk* node, int k) { return K5WChunk__SlotItem(node, k, K5WChunk__SlotCount(node, k)); }
int K5WChunk__SlotIndexOf(const K5WChunk* node, int k, const char* name) {
  return K5WChunk__IndexOfName(&node->children.get()[k], name);
}
const char* K5WChunk__SlotNameAt(const K5WChunk* node, int k, int i) {
  return node->children.get()[k].children.get()[i].name;
}
K5WChunk* K5WChunk__SlotFind(K5WChunk* node, int k, const char* name) {
  int i = K5WChunk__SlotIndexOf(node, k, name);
  return i < 0 ? nullptr : K5WChunk__SlotItem(node, k, i);
}
int K5WChunk__SlotContains(const K5WChunk* node, int k, const char* name) {
  return K5WChunk__SlotIndexOf(node, k, name) != -1 ? 1 : 0;
}

// Named accessors of the types that the engine reads.
#define K5W_SINGLE(Get, Has, k)                                  \
  K5WChunk* Get(K5WChunk* n) { return K5WChunk__GetSlot(n, k); } \
  int Has(K5WChunk* n) { return K5WChunk__HasSlot(n, k); }
#define K5W_LIST(Count, Item, Begin, End, k)                                 \
  int Count(K5WChunk* n) { return K5WChunk__SlotCount(n, k); }               \
  K5WChunk* Item(K5WChunk* n, int i) { return K5WChunk__SlotItem(n, k, i); } \
  K5WChunk* Begin(K5WChunk* n) { return K5WChunk__SlotBegin(n, k); }         \
  K5WChunk* End(K5WChunk* n) { return K5WChunk__SlotEnd(n, k); }
// Suits only a slot whose items are sorted by name, since IndexOf, Find and Contains rest on the
// binary search.
#define K5W_NAMED(IndexOf, NameAt, Find, Contains, k)                                \
  int IndexOf(K5WChunk* n, const char* s) { return K5WChunk__SlotIndexOf(n, k, s); } \
  const char* NameAt(K5WChunk* n, int i) { return K5WChunk__SlotNameAt(n, k, i); }   \
  K5WChunk* Find(K5WChunk* n, const char* s) { return K5WChunk__SlotFind(n, k, s); } \
  int Contains(K5WChunk* n, const char* s) { return K5WChunk__SlotContains(n, k, s); }

// The last argument is the slot's position in that type of node and must match the file format.
// Materials and meshes get the list and the named set on one slot, so an index found by name can
// go straight to K5WModel__GetMaterial or K5WModel__GetMesh.
K5W_LIST(K5WModel__GetMaterialCount, K5WModel__GetMaterial, K5WModel__GetMaterialBegin, K5WModel__GetMaterialEnd, 0)
K5W_NAMED(K5WModel__IndexOfMaterial, K5WModel__GetMaterialName, K5WModel__FindMaterial, K5WModel__HasMaterial, 0)
K5W_SINGLE(K5WModel__GetSlot1, K5WModel__HasSlot1, 1)
K5W_LIST(K5WModel__GetMeshCount, K5WModel__GetMesh, K5WModel__GetMeshBegin, K5WModel__GetMeshEnd, 2)
K5W_NAMED(K5WModel__IndexOfMesh, K5WModel__GetMeshName, K5WModel__FindMesh, K5WModel__HasMesh, 2)
K5W_LIST(K5WModel__GetNodeListCount, K5WModel__GetNode, K5WModel__GetNodeBegin, K5WModel__GetNodeEnd, 3)
K5W_SINGLE(K5WModel__GetBounds, K5WModel__HasBounds, 4)
K5W_SINGLE(K5WModel__GetSlot5, K5WModel__HasSlot5, 5)
K5W_SINGLE(K5WModel__GetSlot6, K5WModel__HasSlot6, 6)
K5W_SINGLE(K5WModel__GetBindingTable, K5WModel__HasBindingTable, 7)

K5W_LIST(K5WMaterial__GetLayerCount, K5WMaterial__GetLayer, K5WMaterial__GetLayerBegin, K5WMaterial__GetLayerEnd, 0)

K5W_SINGLE(K5WTextureLayer__GetColorBlock, K5WTextureLayer__HasColorBlock, 0)
K5W_SINGLE(K5WTextureLayer__GetTransformBlock, K5WTextureLayer__HasTransformBlock, 1)
K5W_SINGLE(K5WTextureLayer__GetSlot2, K5WTextureLayer__HasSlot2, 2)
K5W_LIST(K5WTextureLayer__GetEnvMapCount, K5WTextureLayer__GetEnvMap, K5WTextureLayer__GetEnvMapBegin,
         K5WTextureLayer__GetEnvMapEnd, 3)

K5W_SINGLE(K5WChunk__GetChildren, K5WChunk__HasChildren, 0)
K5W_LIST(K5WNode__GetMeshRefCount, K5WNode__GetMeshRef, K5WNode__GetMeshRefBegin, K5WNode__GetMeshRefEnd, 1)
K5W_NAMED(K5WNode__IndexOfMeshRef, K5WNode__GetMeshRefName, K5WNode__FindMeshRef, K5WNode__HasMeshRef, 1)

K5W_SINGLE(K5WMesh__GetSkinnedPart, K5WMesh__HasSkinnedPart, 0)
K5W_SINGLE(K5WMesh__GetRigidPartSet, K5WMesh__HasRigidPartSet, 1)

K5W_LIST(K5WPrimGroup__GetPrimitiveCount, K5WPrimGroup__GetPrimitive, K5WPrimGroup__GetPrimitiveBegin,
         K5WPrimGroup__GetPrimitiveEnd, 1)
K5W_SINGLE(K5WPrimGroup__GetBounds, K5WPrimGroup__HasBounds, 2)

K5W_LIST(K5WPrimitive__GetGeometrySetCount, K5WPrimitive__GetGeometrySet, K5WPrimitive__GetGeometrySetBegin,
         K5WPrimitive__GetGeometrySetEnd, 0)
K5W_SINGLE(K5WPrimitive__GetBounds, K5WPrimitive__HasBounds, 1)

K5W_LIST(K5WGeometrySet__GetStripCount, K5WGeometrySet__GetStrip, K5WGeometrySet__GetStripBegin,
         K5WGeometrySet__GetStripEnd, 0)

K5W_LIST(K5WMeshRef__GetMorphTargetCount, K5WMeshRef__GetMorphTarget, K5WMeshRef__GetMorphTargetBegin,
         K5WMeshRef__GetMorphTargetEnd, 0)
