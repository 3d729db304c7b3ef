// The texture table: every texture the 3D, 2D and font layers draw, registered once under a key of at
// most 15 characters and addressed by its index (GxoTexID, 0 to 1023, -1 none). Registering a key that
// is present adds a reference and returns the same id; the last reference dropped frees the entry, and
// a freed id is the next one handed out. The table is mirrored into the engine's texture id table when
// it changed; an id without a texture draws the built-in 8 x 8 opaque black texture.
#pragma once

#include <cstdint>

#include "k5w/K5WContext.h"
#include "k5w/K5WTexture.h"

using GxoTexID = int32_t;
constexpr GxoTexID kGxoTexNone = -1;

constexpr int kGxoTextureMax = 1024;
constexpr int kGxoTextureKeyMax = 15;  // characters of a key

struct GXOTEXTURE {
  GXOTEXTURE** linkBack;  // the pointer that points at this entry (used or free list)
  GXOTEXTURE* next;
  int32_t refCount;  // 0: free
  K5WTexture texture;
  int32_t paletteIndex;  // always 0
  char key[kGxoTextureKeyMax + 1];
  uint16_t id;
};

// What Gxo3DGetTextureInfo gives for an id.
struct GXOTEXTUREINFO {
  const char* key;
  K5WTexture* texture;
  int32_t paletteIndex;
};

// Registration. A key longer than 15 characters is refused (kGxoTexNone) with a log line.
GxoTexID Gxo3DLoadTexture(const char* key, const char* path, int32_t type, int32_t section);
GxoTexID Gxo3DEntryMemTexture(const char* key, void* data, uint32_t size, int32_t type, int32_t section);
GxoTexID Gxo3DGetTextureID(const char* key);
void Gxo3DReleaseTexture(GxoTexID id);
void Gxo3DSetTextureMinFilter(GxoTexID id, uint8_t filter);
void Gxo3DSetTextureMagFilter(GxoTexID id, uint8_t filter);
void* Gxo3DGetTextureImage(GxoTexID id, int32_t level);
void Gxo3DGetTextureInfo(const GxoTexID* ids, int32_t count, GXOTEXTUREINFO* out);
void Gxo3DEvictTexture(GxoTexID id);
int32_t Gxo3DGetTextureCount();
int32_t Gxo3DGetTextureRefTotal();
// The reference count of an id (0 for a free entry or an id outside the table).
int32_t Gxo3DGetTextureRefCount(GxoTexID id);
const char* Gxo3DGetTextureKey(GxoTexID id);
K5WTexture* Gxo3DGetTexture(GxoTexID id);
// Gives back every reference that no keeper (start-up textures, loading screen, font layer, 3D
// objects, kept texture animations) accounts for.
void Gxo3DReleaseUnusedTextures();
// A keeper adds 1 to counts[id] for every texture it holds on to. The layers above the 3D layer (the
// font pages, the start-up textures, the game's loading screen) add theirs at start-up; adding one
// twice changes nothing.
using Gxo3DTextureKeeper = void (*)(int32_t* counts);
void Gxo3DAddTextureKeeper(Gxo3DTextureKeeper keeper);

// Life cycle.
void Gxo3DTextureStartUp();
void Gxo3DTextureShutDown();
// Hands a changed table to the engine context (before the engine frame begins).
void Gxo3DInstallTextureTable();
// The engine table as last installed (tests) and the built-in default texture.
const K5WTextureSlot* Gxo3DGetEngineTextureTable();
K5WTexture* Gxo3DGetDefaultTexture();
