// Render stages and packet entries.
//
// A render stage carries the view state of one pass (camera, light set, fog) and the packet entries of
// the frame's draws. A packet entry groups the chunks that share one draw state (priority, texture ids,
// sort settings); the client makes an entry current and writes graphics-engine words between a Begin
// and an End call. At frame end the stage's entries are sorted and grouped, and their chunks linked.
#pragma once

#include <cstdint>

#include "k5w/K5WCommandList.h"
#include "k5w/K5WContext.h"

struct K5WLightSet;
struct K5WFog;
struct K5WCamera;
struct K5WMaterialPacket;

// The request of K5WRenderStage__CreatePacketEntry.
struct K5WPacketKey {
  float priority;
  const uint32_t* ids;  // texture ids
  uint32_t count;
  uint32_t sortKind, direction, extra;  // of the entry's chunk list
};

struct K5WPacketEntry {
  uint32_t hash;
  K5WPacketEntry* next;  // ring of the entries of one hash bucket
  K5WPacketEntry* prev;
  K5WCommandList* chunks;
  void** textureObjects;  // one frame-memory unit per texture, for the per-texture hooks
  uint32_t* useCounts;    // per texture: a nonzero count takes part in texture placement
  K5WRenderStage* owner;
  K5WPacketEntry* residentLink;
  float priority;
  uint32_t* ids;
  uint32_t count;
  uint32_t sortKind, direction, extra;
  // The common state list that this entry's material packets with equal common lists share (0 none),
  // its words, and the registers of it that every layer list of those packets writes again.
  uint32_t sharedCommon, sharedWords;
  uint32_t sharedRewritten[8];
};

struct K5WRenderStage {
  K5WCommandList entries;  // nodes: order key of the entry's priority, the entry (none: reset marker)
  uint32_t entryCount;
  K5WPacketEntry* entryBuckets[256];
  K5WMaterialPacket* materialBuckets[256];
  K5WContext* ctx;
  K5WCommandList* current;    // chunk list of the current entry
  K5WCommandList* stageList;  // key 0 pre chunks, 1 the build step, 2 post chunks, 3 child stages
  K5WCommandList* childStages;
  K5WPacketEntry* defaultEntry;
  K5WPacketEntry* currentEntry;
  K5WLightSet* lightSet;
  K5WFog* fog;
  K5WCamera* camera;
  uint32_t user[256][2];
};

void K5WPacketKey__Init(K5WPacketKey* key);

void K5WRenderStage__Init(K5WRenderStage* stage, K5WContext* ctx);
K5WRenderStage* K5WRenderStage__CreateChildStage(K5WRenderStage* stage, float priority);
void K5WRenderStage__AddResetMarker(K5WRenderStage* stage, float priority);
int K5WRenderStage__SetLightSet(K5WRenderStage* stage, K5WLightSet* lightSet);
int K5WRenderStage__SetFog(K5WRenderStage* stage, K5WFog* fog);
int K5WRenderStage__SetCamera(K5WRenderStage* stage, K5WCamera* camera);
K5WLightSet* K5WRenderStage__GetLightSet(K5WRenderStage* stage);
K5WFog* K5WRenderStage__GetFog(K5WRenderStage* stage);
K5WCamera* K5WRenderStage__GetCamera(K5WRenderStage* stage);
K5WPacketEntry* K5WRenderStage__GetPacketEntry(K5WRenderStage* stage);
K5WPacketEntry* K5WRenderStage__GetDefaultPacketEntry(K5WRenderStage* stage);
int K5WRenderStage__SetUserA(K5WRenderStage* stage, uint32_t index, uint32_t value);
int K5WRenderStage__SetUserB(K5WRenderStage* stage, uint32_t index, uint32_t value);
uint32_t K5WRenderStage__GetUserA(K5WRenderStage* stage, uint32_t index);
uint32_t K5WRenderStage__GetUserB(K5WRenderStage* stage, uint32_t index);

K5WPacketEntry* K5WRenderStage__CreatePacketEntry(K5WRenderStage* stage, const K5WPacketKey* key);
int K5WRenderStage__SetPacketEntry(K5WRenderStage* stage, K5WPacketEntry* entry);
void* K5WPacketEntry__UseTexture(K5WPacketEntry* entry, uint32_t i);

// Chunks of the current entry (keyed by a float's order key or an integer) and of the stage list
// (pre chunks at key 0, post chunks at key 2). Each Begin returns the write position; its End takes
// the final write position.
uint32_t* K5WRenderStage__BeginPacket(K5WRenderStage* stage, float key);
uint32_t* K5WRenderStage__BeginPacketKey(K5WRenderStage* stage, uint32_t key);
void K5WRenderStage__EndPacket(K5WRenderStage* stage, uint32_t* end);
uint32_t* K5WRenderStage__BeginPacketUnaligned(K5WRenderStage* stage, float key);
uint32_t* K5WRenderStage__BeginPacketKeyUnaligned(K5WRenderStage* stage, uint32_t key);
void K5WRenderStage__EndPacketUnaligned(K5WRenderStage* stage, uint32_t* end);
uint32_t* K5WRenderStage__BeginPrePacket(K5WRenderStage* stage);
void K5WRenderStage__EndPrePacket(K5WRenderStage* stage, uint32_t* end);
uint32_t* K5WRenderStage__BeginPrePacketUnaligned(K5WRenderStage* stage);
void K5WRenderStage__EndPrePacketUnaligned(K5WRenderStage* stage, uint32_t* end);
uint32_t* K5WRenderStage__BeginPostPacket(K5WRenderStage* stage);
void K5WRenderStage__EndPostPacket(K5WRenderStage* stage, uint32_t* end);
uint32_t* K5WRenderStage__BeginPostPacketUnaligned(K5WRenderStage* stage);
void K5WRenderStage__EndPostPacketUnaligned(K5WRenderStage* stage, uint32_t* end);

// The stage list's build step (key 1): sorts, groups and emits the stage's entries.
uint32_t K5WRenderStage__Build(void* stage, void* unused);
