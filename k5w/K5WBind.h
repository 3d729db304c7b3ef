// What connects a loaded model to drawing: the geometry sub-lists prebuilt into its binding table when
// it is bound, texture names resolved to texture indices, base and world matrices, the bounding sphere,
// material priorities and ids, and a texture layer's parameter block.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"
#include "platform/p32.h"

struct K5WModel;
struct K5WChunk;

// Data blocks read here (offsets fixed by the model file).
struct K5WMaterialData {
  float priority;
  uint32_t extra;    // the packet key's extra word
  uint16_t id;       // the material id (renewed when its textures change)
  uint8_t sortKind;  // nonzero: translucent, sorted
  uint8_t direction;
  uint8_t renew;  // renew flag
  uint8_t reserved[3];
};
static_assert(sizeof(K5WMaterialData) == 16);

struct K5WBindingTableData {
  p32<uint32_t> words;
  uint32_t count;
};

// A record of the caller's texture name table: the name first.
struct K5WTextureNameRecord {
  const char* name;
  uint32_t words[3];
};

// Layer data fields used here and by the material packets.
constexpr uint32_t kK5WLayerNameAt = 24;       // reference to the texture name
constexpr uint32_t kK5WLayerTextureIdAt = 28;  // s32 texture index, -1 none
constexpr uint32_t kK5WEnvModeAt = 65;         // mode (id) byte of an environment record

// The binding table holds its word count's words; geometry sub-lists that would not fit are not built
// (their primitives keep a zero address and are not drawn) and the bind is logged as short.
int K5WModel__ResolveTextureNames(K5WModel* model, const K5WTextureNameRecord* table, uint32_t count);
int K5WModel__CopyBaseMatrices(K5WModel* model, K5WMatrix* out);
int K5WModel__ComputeWorldMatrices(K5WModel* model, K5WMatrix* world, const K5WMatrix* local);
int K5WModel__GetBoundingSphere(K5WModel* model, K5WVector* centre, float* radius);
int K5WModel__OffsetMaterialPriority(K5WModel* model, int material, float delta);
int K5WModel__OffsetMaterialPriorities(K5WModel* model, float delta);
int K5WModel__RenewFlaggedMaterialIds(K5WModel* model);
int K5WModel__ReplaceLayerRecord(K5WModel* model, uint8_t* record);

uint32_t K5WTextureLayer__GetParam0(K5WChunk* layer);
uint32_t K5WTextureLayer__GetParam1(K5WChunk* layer);
uint32_t K5WTextureLayer__GetParam2(K5WChunk* layer);
int K5WTextureLayer__SetParam0(K5WChunk* layer, uint32_t value);
int K5WTextureLayer__SetParam1(K5WChunk* layer, uint32_t value);
int K5WTextureLayer__SetParam2(K5WChunk* layer, uint32_t value);
