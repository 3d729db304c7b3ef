// Materials and material packets.
//
// Per render stage and frame a material of a model becomes a material packet: the packet entry that
// collects its chunks, a common state sub-list (the stage's lights, fog and camera) and one state
// sub-list per layer (texture, blend, colours and lighting, masks, tests, culling, fog switch, texture
// transform, environment mapping), each ending in RET. Packets are cached per stage by camera, light
// set, fog and material, so a material drawn many times in a frame is written once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "k5w/K5WMath.h"

struct K5WRenderStage;
struct K5WChunk;
struct K5WPacketEntry;
struct K5WCommandList;
struct K5WLightSet;
struct K5WCamera;
struct K5WFog;

// The per-node record of a drawn object (the 3D layer's), which a model's node points at.
struct K5WNodeDisplay {
  K5WColor colour;
  float colourMode;  // 1.0: added to the material colour; otherwise replaces it
  uint32_t unread[3];
  float priorityOffset;
  uint8_t override;  // nonzero: the record's colour counts
  uint8_t visible;
  uint8_t reserved[2];
};
static_assert(offsetof(K5WNodeDisplay, priorityOffset) == 32 && offsetof(K5WNodeDisplay, visible) == 37);

struct K5WMaterialPacket {
  uint32_t hash;
  K5WMaterialPacket* next;
  K5WMaterialPacket* prev;
  K5WPacketEntry* entry;
  K5WCommandList* chunks;
  uint32_t sorted;
  uint32_t layerCount;
  uint32_t* layerLists;  // graphics-engine addresses of the layer state lists
  uint32_t commonList;
  K5WLightSet* lightSet;
  K5WCamera* camera;
  K5WFog* fog;
  K5WChunk* material;
  uint16_t id;
};

K5WMaterialPacket* K5WMaterialPacket__Get(K5WRenderStage* stage, K5WChunk* material, const K5WNodeDisplay* record);
K5WPacketEntry* K5WMaterial__MakePacketKey(K5WRenderStage* stage, K5WChunk* material, const K5WNodeDisplay* record);
void K5WMaterialPacket__InsertAfter(K5WMaterialPacket* at, K5WMaterialPacket* packet);
void K5WMaterialPacket__MoveAfter(K5WMaterialPacket* at, K5WMaterialPacket* packet);
