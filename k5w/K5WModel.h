// Model files ("K5W_BIN") and their chunk tree.
//
// A model file is loaded whole into console memory and used where it lies. Every reference in it is a
// 32-bit offset in the file form and becomes a pointer once relocated; 0 means none in both forms.
// Node references (data, children, name) are relative to the root node (file + 16); references inside
// a chunk's data block are relative to the start of that block.
#pragma once

#include <array>
#include <cstdint>

#include "platform/p32.h"

struct K5WMatrix;

constexpr uint32_t kK5WModelVersion = 0x00100001u;
constexpr int kK5WRootChunkType = 82;
constexpr int kK5WChunkTypeCount = 90;

// Result codes of the resource family.
constexpr int kK5WOk = 0;
constexpr int kK5WBadContent = 3;
constexpr int kK5WRejected = 4;

// The state word of a model file: references as offsets (the file form) or as addresses.
enum : uint32_t { K5W_MODEL_FILE_FORM = 0, K5W_MODEL_LOADED = 1 };

// The 16-byte chunk node.
struct K5WChunk {
  p32<uint8_t> data;       // the chunk's data block, or none
  uint32_t word;           // bits 0-23 child count, 24-30 type, bit 31 = relocate data only, no handler
  p32<K5WChunk> children;  // child count nodes, contiguous
  p32<const char> name;
};
static_assert(sizeof(K5WChunk) == 16);

constexpr uint32_t kK5WChunkCountMask = 0x00FFFFFFu;
constexpr uint32_t kK5WChunkNoHandler = 0x80000000u;
inline int K5WChunk__Type(const K5WChunk* n) { return static_cast<int>((n->word >> 24) & 0x7F); }
inline uint32_t K5WChunk__ChildCount(const K5WChunk* n) { return n->word & kK5WChunkCountMask; }

struct K5WModel {
  char magic[8];  // "K5W_BIN"
  uint32_t version;
  uint32_t state;  // K5W_MODEL_FILE_FORM or K5W_MODEL_LOADED
  K5WChunk root;   // type 82
};
static_assert(sizeof(K5WModel) == 32);

// Data block of the root chunk.
struct K5WModelRoot {
  float sphere[4];                    // bounding sphere x, y, z, radius
  p32<K5WMatrix> baseMatrices;        // one per hierarchy node
  p32<K5WMatrix> matrices2;           // a second table of 64-byte records, one per node
  p32<p32<const char>> textureNames;  // textureCount names
  p32<uint16_t> nodeIndices;          // one node index per node name
  p32<p32<const char>> nodeNames;     // nodeNameCount names
  uint32_t rootValue;
  uint32_t reserved;
  uint16_t textureCount;
  uint16_t nodeNameCount;
};
static_assert(sizeof(K5WModelRoot) == 48);

// The chunk handlers: entry t unrelocates a type-t data block, entry 90 + t relocates it.
using K5WChunkHandler = void (*)(void* data);
extern const std::array<K5WChunkHandler, 2 * kK5WChunkTypeCount> K5WChunkHandlerTable;

int K5WChunk__IsTypeSupported(int type);
int K5WChunk__Relocate(K5WChunk* node, uint32_t base);
int K5WChunk__Unrelocate(K5WChunk* node, uint32_t base);
// Binary search of a list node's items, which are sorted by name (strcmp); -1 when absent.
int K5WChunk__IndexOfName(const K5WChunk* list, const char* name);

// Whole-file operations. K5WModel__Relocate checks the whole file against its size first and refuses
// (3, or 4 for a rejected chunk type) before anything is changed; a failure is reported.
int K5WModel__CheckHeader(const K5WModel* file);
int K5WModel__SetState(K5WModel* file, uint32_t state);
int K5WModel__Relocate(K5WModel* file, uint32_t size);
int K5WModel__Unrelocate(K5WModel* file);

// The bind hooks run after relocation and before unrelocation (binding table of root slot 7).
int K5WModel__Bind(K5WModel* model);
int K5WModel__Unbind(K5WModel* model);

// Header lookups of a loaded model.
K5WModelRoot* K5WModel__GetRootData(K5WModel* model);
int K5WModel__GetNodeCount(K5WModel* model);
int K5WModel__FindNode(K5WModel* model, const char* name);
const char* K5WModel__GetNodeName(K5WModel* model, int node);
int K5WModel__GetTextureCount(K5WModel* model);
const char* K5WModel__GetTextureName(K5WModel* model, int i);
int K5WModel__FindTexture(K5WModel* model, const char* name);
uint32_t K5WModel__GetRootValue(K5WModel* model);
K5WMatrix* K5WModel__GetBaseMatrix(K5WModel* model, int i);
K5WMatrix* K5WModel__GetBaseMatrix2(K5WModel* model, int i);
int K5W__FindString(const p32<const char>* table, int count, const char* name);

// Slot accessors. Child k of a node is its slot k: a single sub-chunk, a list node whose children are
// the items, or a named list (items sorted by name). Nothing is checked: the file's grammar decides.
K5WChunk* K5WChunk__GetSlot(K5WChunk* node, int k);
int K5WChunk__HasSlot(const K5WChunk* node, int k);
int K5WChunk__SlotCount(const K5WChunk* node, int k);
K5WChunk* K5WChunk__SlotItem(K5WChunk* node, int k, int i);
K5WChunk* K5WChunk__SlotBegin(K5WChunk* node, int k);
K5WChunk* K5WChunk__SlotEnd(K5WChunk* node, int k);
int K5WChunk__SlotIndexOf(const K5WChunk* node, int k, const char* name);
const char* K5WChunk__SlotNameAt(const K5WChunk* node, int k, int i);
K5WChunk* K5WChunk__SlotFind(K5WChunk* node, int k, const char* name);
int K5WChunk__SlotContains(const K5WChunk* node, int k, const char* name);

// The root (type 82); these take the root node (file + 16).
int K5WModel__GetMaterialCount(K5WChunk* root);
K5WChunk* K5WModel__GetMaterial(K5WChunk* root, int i);
int K5WModel__IndexOfMaterial(K5WChunk* root, const char* name);
const char* K5WModel__GetMaterialName(K5WChunk* root, int i);
K5WChunk* K5WModel__FindMaterial(K5WChunk* root, const char* name);
int K5WModel__HasMaterial(K5WChunk* root, const char* name);
K5WChunk* K5WModel__GetMaterialBegin(K5WChunk* root);
K5WChunk* K5WModel__GetMaterialEnd(K5WChunk* root);
K5WChunk* K5WModel__GetSlot1(K5WChunk* root);
int K5WModel__HasSlot1(K5WChunk* root);
int K5WModel__GetMeshCount(K5WChunk* root);
K5WChunk* K5WModel__GetMesh(K5WChunk* root, int i);
int K5WModel__IndexOfMesh(K5WChunk* root, const char* name);
const char* K5WModel__GetMeshName(K5WChunk* root, int i);
K5WChunk* K5WModel__FindMesh(K5WChunk* root, const char* name);
int K5WModel__HasMesh(K5WChunk* root, const char* name);
K5WChunk* K5WModel__GetMeshBegin(K5WChunk* root);
K5WChunk* K5WModel__GetMeshEnd(K5WChunk* root);
int K5WModel__GetNodeListCount(K5WChunk* root);
K5WChunk* K5WModel__GetNode(K5WChunk* root, int i);
K5WChunk* K5WModel__GetNodeBegin(K5WChunk* root);
K5WChunk* K5WModel__GetNodeEnd(K5WChunk* root);
K5WChunk* K5WModel__GetBounds(K5WChunk* root);
int K5WModel__HasBounds(K5WChunk* root);
K5WChunk* K5WModel__GetSlot5(K5WChunk* root);
int K5WModel__HasSlot5(K5WChunk* root);
K5WChunk* K5WModel__GetSlot6(K5WChunk* root);
int K5WModel__HasSlot6(K5WChunk* root);
K5WChunk* K5WModel__GetBindingTable(K5WChunk* root);
int K5WModel__HasBindingTable(K5WChunk* root);

// Material (37): slot 0 lists its texture layers.
int K5WMaterial__GetLayerCount(K5WChunk* material);
K5WChunk* K5WMaterial__GetLayer(K5WChunk* material, int i);
K5WChunk* K5WMaterial__GetLayerBegin(K5WChunk* material);
K5WChunk* K5WMaterial__GetLayerEnd(K5WChunk* material);
// Texture layer (38): slot 0 colour block, 1 texture-transform block, 2 single, 3 environment list.
K5WChunk* K5WTextureLayer__GetColorBlock(K5WChunk* layer);
int K5WTextureLayer__HasColorBlock(K5WChunk* layer);
K5WChunk* K5WTextureLayer__GetTransformBlock(K5WChunk* layer);
int K5WTextureLayer__HasTransformBlock(K5WChunk* layer);
K5WChunk* K5WTextureLayer__GetSlot2(K5WChunk* layer);
int K5WTextureLayer__HasSlot2(K5WChunk* layer);
int K5WTextureLayer__GetEnvMapCount(K5WChunk* layer);
K5WChunk* K5WTextureLayer__GetEnvMap(K5WChunk* layer, int i);
K5WChunk* K5WTextureLayer__GetEnvMapBegin(K5WChunk* layer);
K5WChunk* K5WTextureLayer__GetEnvMapEnd(K5WChunk* layer);
// Hierarchy node (42): slot 0 display record, slot 1 named list of mesh references.
K5WChunk* K5WChunk__GetChildren(K5WChunk* node);
int K5WChunk__HasChildren(K5WChunk* node);
int K5WNode__GetMeshRefCount(K5WChunk* node);
K5WChunk* K5WNode__GetMeshRef(K5WChunk* node, int i);
int K5WNode__IndexOfMeshRef(K5WChunk* node, const char* name);
const char* K5WNode__GetMeshRefName(K5WChunk* node, int i);
K5WChunk* K5WNode__FindMeshRef(K5WChunk* node, const char* name);
int K5WNode__HasMeshRef(K5WChunk* node, const char* name);
K5WChunk* K5WNode__GetMeshRefBegin(K5WChunk* node);
K5WChunk* K5WNode__GetMeshRefEnd(K5WChunk* node);
// Mesh (45): slot 0 skinned part, slot 1 rigid part set.
K5WChunk* K5WMesh__GetSkinnedPart(K5WChunk* mesh);
int K5WMesh__HasSkinnedPart(K5WChunk* mesh);
K5WChunk* K5WMesh__GetRigidPartSet(K5WChunk* mesh);
int K5WMesh__HasRigidPartSet(K5WChunk* mesh);
// Primitive group (77): slot 1 primitives, slot 2 bounding box.
int K5WPrimGroup__GetPrimitiveCount(K5WChunk* group);
K5WChunk* K5WPrimGroup__GetPrimitive(K5WChunk* group, int i);
K5WChunk* K5WPrimGroup__GetPrimitiveBegin(K5WChunk* group);
K5WChunk* K5WPrimGroup__GetPrimitiveEnd(K5WChunk* group);
K5WChunk* K5WPrimGroup__GetBounds(K5WChunk* group);
int K5WPrimGroup__HasBounds(K5WChunk* group);
// Primitive (85): slot 0 geometry sets, slot 1 bounding box.
int K5WPrimitive__GetGeometrySetCount(K5WChunk* prim);
K5WChunk* K5WPrimitive__GetGeometrySet(K5WChunk* prim, int i);
K5WChunk* K5WPrimitive__GetGeometrySetBegin(K5WChunk* prim);
K5WChunk* K5WPrimitive__GetGeometrySetEnd(K5WChunk* prim);
K5WChunk* K5WPrimitive__GetBounds(K5WChunk* prim);
int K5WPrimitive__HasBounds(K5WChunk* prim);
// Geometry set (79): slot 0 strip records.
int K5WGeometrySet__GetStripCount(K5WChunk* set);
K5WChunk* K5WGeometrySet__GetStrip(K5WChunk* set, int i);
K5WChunk* K5WGeometrySet__GetStripBegin(K5WChunk* set);
K5WChunk* K5WGeometrySet__GetStripEnd(K5WChunk* set);
// Mesh reference (89): slot 0 morph targets.
int K5WMeshRef__GetMorphTargetCount(K5WChunk* ref);
K5WChunk* K5WMeshRef__GetMorphTarget(K5WChunk* ref, int i);
K5WChunk* K5WMeshRef__GetMorphTargetBegin(K5WChunk* ref);
K5WChunk* K5WMeshRef__GetMorphTargetEnd(K5WChunk* ref);

// Strip record data block (an item of a geometry set's list).
struct K5WStripRecord {
  uint32_t vertexType;  // the graphics engine's vertex type register value
  uint32_t vertexCount;
  p32<uint8_t> indices;
  uint32_t indexed;
  p32<uint8_t> vertices;
  uint32_t hasVertices;
  uint32_t reserved24;  // relocated as a reference by the strip's chunk type; always 0
  uint32_t reserved28;
  uint32_t reserved32;
  uint8_t reserved36;
  uint8_t primitive;  // the graphics engine's primitive type
  uint8_t reserved38[2];
};
static_assert(sizeof(K5WStripRecord) == 40);
