// The reference-counted caches of the model files ("K5W_BIN") and motion files ("K5W_K5M") that 3D
// objects use: an item is loaded (read through the file loader and its archives, relocated in place)
// by the first request that matches none in use and shared by every later matching request; the last
// release unloads it. Models match on a user key and a variant byte, motions on their name and variant.
#pragma once

#include <cstdint>

#include "k5w/K5WModel.h"
#include "k5w/K5WMotion.h"

// A request: path, user key (models) or name (motions), memory type and section, variant.
struct GXORESREQUEST {
  const char* path;
  int32_t key;
  const char* name;
  int32_t type;
  int32_t section;
  uint8_t variant;
};

struct GxoResNode {
  GxoResNode** linkBack;
  GxoResNode* next;
  int32_t refCount;
  int32_t index;
};

// Load returns 0 when the item is ready; the cache refuses a request whose load fails.
using GxoResLoadFunc = int (*)(void* item, const GXORESREQUEST* request);
using GxoResUnloadFunc = void (*)(void* item, void* argument);
using GxoResMatchFunc = int (*)(const void* item, const GXORESREQUEST* request);

struct GxoResCache {
  GxoResNode* used;
  GxoResNode* free;
  int32_t count;
  int32_t refTotal;
  GxoResNode* nodes;
  uint8_t* items;
  int32_t capacity;
  int32_t itemSize;
  GxoResLoadFunc load;
  GxoResUnloadFunc unload;
  GxoResMatchFunc match;
};

constexpr uint32_t kGxoResOwned = 0x10000;  // flags bit: the cache owns the file memory

struct GXOMODELITEM {
  K5WModel* image;
  int32_t key;     // -1 none
  uint32_t flags;  // kGxoResOwned, low byte the variant
};
struct GXOMOTIONITEM {
  char name[68];
  K5WMotion* image;
  float length;  // frames
  uint32_t flags;
};

void GxoCacheInit(GxoResCache* cache, GxoResNode* nodes, void* items, int32_t capacity, int32_t itemSize,
                  GxoResLoadFunc load, GxoResUnloadFunc unload, GxoResMatchFunc match);
int32_t GxoCacheAcquire(GxoResCache* cache, const GXORESREQUEST* request);
int32_t GxoCacheHas(GxoResCache* cache, const GXORESREQUEST* request);
void GxoCacheRelease(GxoResCache* cache, int32_t index, void* argument);
void* GxoCacheItem(GxoResCache* cache, int32_t index);

// The two caches (128 models, 256 motions), set up by the object pool's start-up.
constexpr int kGxoModelCacheSize = 128;
constexpr int kGxoMotionCacheSize = 256;
void Gxo3DResCacheStartUp();
int32_t Gxo3DAcquireModel(const char* path, int32_t key, int32_t type, int32_t section, uint8_t variant);
void Gxo3DReleaseModel(int32_t index);
int32_t Gxo3DModelCacheHas(int32_t key, uint8_t variant);
const GXOMODELITEM* Gxo3DGetCachedModel(int32_t index);
int32_t Gxo3DAcquireMotion(const char* path, const char* name, int32_t type, int32_t section, uint8_t variant);
void Gxo3DReleaseMotion(int32_t index);
const GXOMOTIONITEM* Gxo3DGetCachedMotion(int32_t index);
GxoResCache* Gxo3DGetModelCache();
GxoResCache* Gxo3DGetMotionCache();
