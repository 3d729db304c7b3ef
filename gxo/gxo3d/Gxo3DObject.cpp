/*
 * Manages a fixed pool of 3D objects, each tying a shared cached model to its own transform,
 * motions, textures, collision and node display state. Creation takes a free slot and fills it;
 * setters mostly store a value and mark it dirty, and the matrices are recomputed when they are
 * next asked for. Gxo3DObjectFrame advances motions into local node matrices, Gxo3DUpdateObjects
 * writes changed texture ids into the model, and Gxo3DDrawObjects sorts and draws one stage. Since
 * models are shared, per-object display records are attached just for the draw and detached after
 * it. Gxo3DObjectStartUp must come first.
 */
#include "gxo/gxo3d/Gxo3DObject.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DCache.h"
#include "gxo/gxo3d/Gxo3DMath.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WBind.h"
#include "k5w/K5WCollisionQuery.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WModelDraw.h"
#include "platform/ConsoleMemory.h"

namespace {

// An alpha from this value up counts as opaque, which lets through a value that rounding left one
// float step below 1.
constexpr float kOpaque = 0.9999999f;
constexpr float kTranslucentPriority = 2000.0f;
constexpr float kPi = 3.14159265358979f;
// Counts the terminator, so the longest path is 255 characters.
constexpr int kPathMax = 256;

// The display record every node of a new object starts from: the material colour replaced by white
// (its alpha the node's), priority raised by 100, shown.
constexpr K5WNodeDisplay kDisplayTemplate = {{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, {0, 0, 0}, 100.0f, 1, 1, {0, 0}};

GXOOBJECT gxoObjects[kGxoObjMax];

// The id is not checked here, and most accessors below pass theirs straight on, so callers must
// hand in a valid pool index.
GXOOBJECT* Obj(GxoObjID id) { return &gxoObjects[id]; }

// Null when the object holds no model: a failed acquire stores -1, and an unloaded item has a null
// image.
K5WModel* ModelOf(const GXOOBJECT* o) {
  const GXOMODELITEM* item = Gxo3DGetCachedModel(o->model);
  return o->model >= 0 && item ? item->image : nullptr;
}

// Null for a slot out of range, an empty slot or an unloaded item, so callers can pass motionId
// while it is still -1.
K5WMotion* MotionIn(const GXOOBJECT* o, int32_t slot) {
  if (slot < 0 || slot >= kGxoObjNodeMax || o->motion[slot] < 0) return nullptr;
  const GXOMOTIONITEM* item = Gxo3DGetCachedMotion(o->motion[slot]);
  return item ? item->image : nullptr;
}

float LengthIn(const GXOOBJECT* o, int32_t slot) {
  if (slot < 0 || slot >= kGxoObjNodeMax || o->motion[slot] < 0) return 0.0f;
  const GXOMOTIONITEM* item = Gxo3DGetCachedMotion(o->motion[slot]);
  return item && item->image ? item->length : 0.0f;
}

// Video memory is never given back block by block; every other block goes back to its section.
void FreeBlock(void* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (!p || (a >= kConsoleVramBase && a < kConsoleVramBase + kConsoleVramSize)) return;
  GxoFree(p);
}

// directory + name + suffix into out; false when it does not fit.
bool JoinPath(char* out, const char* directory, const char* name, size_t nameLength, const char* suffix) {
  // snprintf returns the length it wanted to write, so 256 or more means the path was cut. The
  // precision limits the name to nameLength characters, so it needs no terminator there.
  const int n = std::snprintf(out, kPathMax, "%s%.*s%s", directory ? directory : "", int(nameLength), name, suffix);
  return n >= 0 && n < kPathMax;
}

uint32_t gShapeStamps;

// Skips 0 when the counter wraps, because 0 is what Gxo3DGetObjCollisionStamp returns for an
// object without a collision.
uint32_t NextShapeStamp() {
  if (++gShapeStamps == 0) ++gShapeStamps;
  return gShapeStamps;
}

// Gives a slot its empty state but frees nothing: blocks and cache references must be given back
// first, as Gxo3DReleaseObject does.
void Reset(GXOOBJECT* o) {
  // The countdown outlives the reset, so a slot released while its object was recently visible is
  // not reused until Gxo3DObjectFrame has counted it down.
  const int32_t countdown = o->countdown;
  std::memset(static_cast<void*>(o), 0, sizeof *o);
  o->shapeStamp = NextShapeStamp();
  o->countdown = countdown;
  o->visible = 1;
  o->userId = -1;
  o->trs = {0.0f, 0.0f, 0.0f, 1.0f};
  o->rot = {0.0f, 0.0f, 0.0f, 1.0f};
  o->scl = {1.0f, 1.0f, 1.0f, 1.0f};
  o->model = -1;
  K5WMatrix__Identity(&o->world);
  // Index 0 is a valid cache item, so the empty mark has to be -1 and the zeroes of memset will
  // not do.
  for (int32_t& m : o->motion) m = -1;
  o->motionId = -1;
  o->frameRate = 1.0f / 60.0f;
  o->blendMotionId = -1;
  o->blendSpeed = 0.2f;
  for (int i = 0; i < kGxoObjNodeMax; i++) {
    o->shown[i] = 1;
    o->alpha[i] = 1.0f;
    o->display[i] = kDisplayTemplate;
  }
  o->priority = 100;
  o->sortNode = -1;
  for (int32_t& t : o->modelTex) t = -1;
  for (int32_t& t : o->tex) t = -1;
}

// The display record hangs on the first child of a node's chunk; a node without children has none
// and gives null, which callers must test.
K5WChunk* DisplayChunk(K5WModel* model, int32_t node) {
  K5WChunk* n = K5WModel__GetNode(&model->root, node);
  return K5WChunk__ChildCount(n) > 0 ? K5WChunk__GetSlot(n, 0) : nullptr;
}

K5WMaterialData* MaterialData(K5WChunk* material) {
  return material->data ? reinterpret_cast<K5WMaterialData*>(material->data.get()) : nullptr;
}

template <class F>
void ForEachMaterial(K5WModel* model, F f) {
  K5WChunk* root = &model->root;
  for (K5WChunk* m = K5WModel__GetMaterialBegin(root); m != K5WModel__GetMaterialEnd(root); ++m)
    if (K5WMaterialData* d = MaterialData(m)) f(m, d);
}

// Materials that are neither sorted nor turned get the priority given.
void SetPlainPriorities(K5WModel* model, float priority) {
  // Sorted or turned materials keep the priority they have.
  ForEachMaterial(model, [&](K5WChunk*, K5WMaterialData* d) {
    if (d->sortKind == 0 && d->direction == 0) d->priority = priority;
  });
}

// The node's world matrix within the object (its node world matrix, then the object's world matrix).
K5WMatrix NodeToWorld(GXOOBJECT* o, int32_t node) {
  const K5WMatrix* world = Gxo3DCalcObjMatrix(o);
  K5WMatrix m;
  // A node out of range, or an object without node matrices, falls back on the object's own
  // matrix; QueryGroup passes -1 to get just that.
  if (node >= 0 && node < o->nodeCount && o->nodeWorld) {
    K5WMatrix__Multiply(&m, world, Gxo3DGetNodeMatrix(o, node));
  } else {
    m = *world;
  }
  return m;
}

// The node map and work buffer from the tracks of a motion.
bool BuildMotionMap(GXOOBJECT* o, K5WMotion* motion, K5WModel* model, int32_t type, int32_t section) {
  // Builds the map that K5WPose__ApplyToNodes gets: entry 0 holds the track count, then comes one
  // node index per track, 0xFFFF where the model has no node of that name. Three tracks make four
  // entries, 8 bytes.
  const int tracks = K5WMotion__GetCount(motion);
  auto* map = static_cast<uint16_t*>(GxoMalloc(uint32_t(2 * (tracks + 1)), type, section));
  // A motion without tracks gets no work buffer; Gxo3DObjectFrame then uses the model's base
  // matrices.
  auto* work = tracks > 0 ? static_cast<K5WPose*>(GxoMalloc(uint32_t(sizeof(K5WPose) * size_t(tracks)), type, section))
                          : nullptr;
  if (!map || (tracks > 0 && !work)) {
    GxoPrintf("[GXO3D] %d no memory for the motion of %d tracks\n", o->userId, tracks);
    FreeBlock(map);
    FreeBlock(work);
    return false;
  }
  map[0] = uint16_t(tracks);
  for (int t = 0; t < tracks; t++) {
    // a track that no motion of the object holds puts its node at its parent's origin
    work[t] = K5WPose{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    const char* name = K5WMotion__GetName(motion, t);
    const int node = name ? K5WModel__FindNode(model, name) : -1;
    map[1 + t] = node >= 0 && node < o->nodeCount ? uint16_t(node) : uint16_t(0xFFFF);
  }
  // The old blocks go after both new ones exist, so a lack of memory leaves the object with its
  // former map.
  FreeBlock(o->nodeMap);
  FreeBlock(o->work);
  o->nodeMap = map;
  o->work = work;
  o->workTracks = tracks;
  return true;
}

// ---- ground queries ----

struct RayHit {
  bool found;
  float t;
  K5WVector point;
  K5WVector normal;
  int32_t code;
  uint16_t word;
};

// Keeps, of all contacts of one query, the one with the smallest line parameter.
int KeepNearest(K5WCollisionQuery* q, int code, const K5WCollisionTriangle* triangle, const K5WVector*,
                const K5WVector* normal, const K5WVector* point) {
  // The line parameter arrives in w of the contact, so w is compared and then replaced by 1 to
  // make the copy a plain point. On a tie the first contact stays.
  auto* hit = static_cast<RayHit*>(q->user);
  if (!hit->found || point->w < hit->t) {
    hit->found = true;
    hit->t = point->w;
    hit->point = {point->x, point->y, point->z, 1.0f};
    hit->normal = {normal->x, normal->y, normal->z, 0.0f};
    hit->code = code;
    hit->word = triangle->extra;
  }
  return 1;
}

// The vertical line through the point against the meshes of one collision group; the contact, placed
// in the world (its part's node matrix, then the object's world matrix), in *point and *normal.
bool QueryGroup(GXOOBJECT* o, const K5WVector* at, int32_t group, K5WVector* point, K5WVector* normal) {
  // Both matrix calls in this function recompute what is dirty, so the query sees the object where
  // it is now, even if it was moved since the last draw.
  const K5WMatrix* world = Gxo3DCalcObjMatrix(o);
  RayHit hit{};
  K5WCollisionQuery q{};
  q.collision = o->collision;
  q.nodeMatrices = o->nodeWorld ? Gxo3DCalcNodeMatrices(o) : nullptr;
  q.partToNode = o->groupMap;
  q.group = group;
  q.onTriangle = KeepNearest;
  q.user = &hit;
  q.allGroups = 0;
  // w is 1 for the start point and 0 for the direction, so a translation moves the first and
  // leaves the second alone.
  const K5WRay line = {{at->x, at->y, at->z, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
  K5WCollision__QueryRay(&q, &line, world);
  if (!hit.found) return false;
  // The upper 16 bits of the code are the part number: 0x00030012 is part 3.
  const int part = hit.code >> 16;
  const int32_t node = o->groupMap && part < o->groupMapCount ? o->groupMap[part] : -1;
  // The contact is relative to its part's node, so it still has to be placed. A part mapped to
  // 0xFFFF, or without a map entry, is placed by the object's matrix alone.
  const K5WMatrix place = NodeToWorld(o, node == 0xFFFF ? -1 : node);
  K5WMatrix__TransformVector(point, &place, &hit.point);
  // The normal has w 0, so it is turned and scaled but not moved.
  K5WMatrix__TransformVector(normal, &place, &hit.normal);
  return true;
}

// The last group, down to the meshes of group -1.
template <class F>
int32_t ForEachGroupHit(GXOOBJECT* o, const K5WVector* point, F f) {
  // Calls f for the groups that were hit, from the highest number down to -1: two groups are tried
  // as 1, 0, -1. f gets first as true for the first hit and ends the search by returning false.
  // The result is 1 after a hit, else 0.
  if (!o->collision) return 0;
  int32_t found = 0;
  for (int32_t g = K5WCollision__GetGroupCount(o->collision) - 1; g >= -1; g--) {
    K5WVector p, n;
    if (!QueryGroup(o, point, g, &p, &n)) continue;
    const bool first = found == 0;
    found = 1;
    if (!f(p, n, first)) break;
  }
  return found;
}

// ---- drawing ----

struct DrawItem {
  GxoObjID id;
  // Signed distance from the camera along its view direction; negative for an object behind it.
  float depth;
  uint8_t translucent;
};
// Scratch space refilled by each Gxo3DDrawObjects call. An object is entered at most once, so the
// pool size is enough.
DrawItem gDrawItems[kGxoObjMax];

bool AnyTranslucent(const GXOOBJECT* o) {
  for (uint32_t w : o->translucent)
    if (w) return true;
  return false;
}

void SetTranslucentBit(GXOOBJECT* o, int32_t node, bool on) {
  // 32 nodes to a word: node 37 is bit 5 of word 1.
  const uint32_t bit = 1u << (node & 31);
  if (on)
    o->translucent[node >> 5] |= bit;
  else
    o->translucent[node >> 5] &= ~bit;
}

// Points every node of the model at the object's display record or at its own, as the object asks.
void AttachRecords(GXOOBJECT* o, K5WModel* model) {
  for (int32_t i = 0; i < o->nodeCount; i++) {
    K5WChunk* c = DisplayChunk(model, i);
    if (!c) continue;
    if (o->override[i]) {
      // Alpha and visibility are copied in right before the draw, so the setters need not touch
      // the record themselves.
      o->display[i].colour.a = o->alpha[i];
      o->display[i].visible = o->shown[i];
      // The shared model now points into this object's slot, so DetachRecords has to follow before
      // another object draws the model or this slot is reset.
      c->data = reinterpret_cast<uint8_t*>(&o->display[i]);
    } else {
      c->data = o->saved[i];
    }
  }
}

// Gives every node its own record back (the model is shared: between draws it keeps its own).
void DetachRecords(GXOOBJECT* o, K5WModel* model) {
  for (int32_t i = 0; i < o->nodeCount; i++)
    if (K5WChunk* c = DisplayChunk(model, i)) c->data = o->saved[i];
}

}  // namespace

// Outside app mode the pool is one object, and the loops over the pool stop there although the
// array is larger.
int32_t Gxo3DGetObjPoolSize() { return GxoIsAppMode() ? kGxoObjMax : 1; }
int32_t Gxo3DGetObjNodeLimit() { return GxoIsAppMode() ? kGxoObjNodeMax : 1; }

// ---- the caches bound to an object ----

void Gxo3DAcquireObjModel(GXOOBJECT* object, const char* path, int32_t key, int32_t type, int32_t section,
                          uint8_t variant) {
  // Overwrites the index without releasing it, so a model held before must be released first. A
  // failed load stores -1.
  object->model = Gxo3DAcquireModel(path, key, type, section, variant);
}

void Gxo3DReleaseObjModel(GXOOBJECT* object) {
  // Releasing -1 does nothing, so an object without a model may come through here too.
  Gxo3DReleaseModel(object->model);
  object->model = -1;
}

void Gxo3DAcquireObjMotion(GXOOBJECT* object, int32_t slot, const char* path, const char* name, int32_t type,
                           int32_t section, uint8_t variant) {
  if (slot < 0 || slot >= kGxoObjNodeMax) return;
  object->motion[slot] = Gxo3DAcquireMotion(path, name, type, section, variant);
}

void Gxo3DReleaseObjMotion(GXOOBJECT* object, int32_t slot) {
  if (slot < 0 || slot >= kGxoObjNodeMax) return;
  // An empty slot holds -1, which the cache ignores; the slot is then marked empty so that a
  // second release cannot take away another user's reference.
  Gxo3DReleaseMotion(object->motion[slot]);
  object->motion[slot] = -1;
}

// ---- creation and release ----

GxoObjID Gxo3DCreateObject(const char* name, const char* directory, int32_t userId, int32_t type, int32_t section) {
  return Gxo3DCreateObjectEx(name, directory, userId, type, section, 1, 0);
}

GxoObjID Gxo3DCreateObjectEx(const char* name, const char* directory, int32_t userId, int32_t type, int32_t section,
                             uint8_t cache, uint8_t variant) {
  // A slot is free when it is unused and its countdown has run out, so a slot whose object was
  // just visible waits for two Gxo3DObjectFrame calls.
  GxoObjID id = kGxoObjNone;
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    if (!gxoObjects[i].used && gxoObjects[i].countdown <= 0) {
      id = i;
      break;
    }
  }
  if (id == kGxoObjNone) {
    GxoPrintf("[GXO3D] GXOOBJECT BUFFER OVER!!\nERROR!!!!!!!!!\n");
    return kGxoObjNone;
  }
  GXOOBJECT* o = Obj(id);
  char path[kPathMax];
  // The path is built before the slot is touched, so a path that is too long leaves the slot as it
  // was.
  if (!JoinPath(path, directory, name, std::strlen(name), "")) {
    GxoPrintf("[GXO3D] ERROR: path too long: %s%s\n", directory, name);
    return kGxoObjNone;
  }
  Reset(o);
  o->used = 1;
  o->userId = userId;
  // With cache 0 the key is -1, which matches nothing, so the object gets a model of its own
  // instead of a shared one.
  Gxo3DAcquireObjModel(o, path, cache ? userId : -1, type, section, variant);
  K5WModel* model = ModelOf(o);
  if (!model) {
    GxoPrintf("[GXO3D] ERROR: %s: no model for object %d\n", path, id);
    // From here on a failure goes through Gxo3DReleaseObject, which gives back what was acquired
    // so far and resets the slot.
    Gxo3DReleaseObject(o);
    return kGxoObjNone;
  }
  const int32_t nodes = K5WModel__GetNodeCount(model);
  if (nodes > Gxo3DGetObjNodeLimit()) {
    GxoPrintf("[GXO3D] %s: %d nodes: GXOOBJECT NODE BUFFER OVER!!\n", path, nodes);
    Gxo3DReleaseObject(o);
    return kGxoObjNone;
  }
  o->vertexValue = int32_t(K5WModel__GetRootValue(model));
  // At least one matrix is allocated, so a model without nodes does not ask for 0 bytes.
  const uint32_t matrixBytes = uint32_t(sizeof(K5WMatrix)) * uint32_t(nodes > 0 ? nodes : 1);
  o->nodeLocal = static_cast<K5WMatrix*>(GxoMalloc(matrixBytes, type, section));
  o->nodeWorld = static_cast<K5WMatrix*>(GxoMalloc(matrixBytes, type, section));
  if (!o->nodeLocal || !o->nodeWorld) {
    GxoPrintf("[GXO3D] ERROR: no memory for the matrices of object %d\n", id);
    Gxo3DReleaseObject(o);
    return kGxoObjNone;
  }
  // The world matrices are computed from the local ones, so the base matrices have to be copied
  // first.
  K5WModel__CopyBaseMatrices(model, o->nodeLocal);
  K5WModel__ComputeWorldMatrices(model, o->nodeWorld, o->nodeLocal);
  o->shapeStamp = NextShapeStamp();

  // The model's textures, registered beside it under their names.
  const int32_t names = K5WModel__GetTextureCount(model);
  if (names > kGxoObjTextureMax)
    GxoPrintf("[GXO3D] %s: %d texture names, the first %d are used\n", path, names, kGxoObjTextureMax);
  for (int32_t i = 0; i < names && i < kGxoObjTextureMax; i++) {
    const char* texName = K5WModel__GetTextureName(model, i);
    char texPath[kPathMax];
    // With directory "data/" and texture name "body" the path is "data/body.gim". A name that is
    // missing or does not fit is passed over.
    if (!texName || !JoinPath(texPath, directory, texName, std::strlen(texName), ".gim")) continue;
    const int32_t t = Gxo3DLoadTexture(texName, texPath, type, section);
    if (t == -1) continue;
    // modelTex keeps the texture that the release gives back, and tex the one shown, which
    // Gxo3DSetObjTexture may change. Textures that failed are skipped, so the entries below
    // texCount have no gaps.
    o->modelTex[o->texCount] = t;
    o->tex[o->texCount] = t;
    o->texCount++;
  }
  o->texChanged = 1;

  for (int32_t i = 0; i < nodes; i++) {
    K5WChunk* c = DisplayChunk(model, i);
    // The pointer to each node's own record is kept so that DetachRecords can put it back after a
    // draw.
    o->saved[i] = c ? c->data : p32<uint8_t>(nullptr);
    o->display[i] = kDisplayTemplate;
  }
  // Set after the saved pointers are filled: while it is 0, a release after a failed creation has
  // no node records to restore.
  o->nodeCount = nodes;
  SetPlainPriorities(model, 0.0f);
  return id;
}

int32_t Gxo3DIsModelCached(int32_t userId, uint8_t variant) { return Gxo3DModelCacheHas(userId, variant); }

void Gxo3DLoadObjMotions(GxoObjID id, const char* names, const char* directory, int32_t type, int32_t section) {
  Gxo3DLoadObjMotionsEx(id, names, directory, type, section, 0);
}

void Gxo3DLoadObjMotionsEx(GxoObjID id, const char* names, const char* directory, int32_t type, int32_t section,
                           uint8_t variant) {
  // names is a run of fields kGxoObjNameField bytes wide, ended by an empty field or the node
  // limit. The name in field k goes to slot k as long as no path before it was too long.
  GXOOBJECT* o = Obj(id);
  K5WModel* model = ModelOf(o);
  o->motionNum = 0;
  if (!model || !names) return;
  for (int32_t k = 0; k < Gxo3DGetObjNodeLimit(); k++) {
    const char* field = names + size_t(k) * kGxoObjNameField;
    // A name may fill its field without a terminator, hence the bounded length and the copy with
    // room for one more byte.
    const size_t length = strnlen(field, kGxoObjNameField);
    if (length == 0) break;
    char name[kGxoObjNameField + 1];
    std::memcpy(name, field, length);
    name[length] = '\0';
    char path[kPathMax];
    if (!JoinPath(path, directory, name, length, "")) continue;
    // The slot's former motion is released first, as the acquire overwrites its index.
    Gxo3DReleaseObjMotion(o, o->motionNum);
    Gxo3DAcquireObjMotion(o, o->motionNum, path, name, type, section, variant);
    // Counted even if the load failed: the slot then holds -1 and the motions after it keep their
    // numbers.
    o->motionNum++;
  }
  // Slot 0 sets the track layout for the whole object; motions in other slots are read by the same
  // track numbers.
  if (K5WMotion* first = MotionIn(o, 0)) BuildMotionMap(o, first, model, type, section);
}

void Gxo3DLoadObjMotion(GxoObjID id, const char* name, const char* directory, int32_t slot, int32_t type,
                        int32_t section) {
  GXOOBJECT* o = Obj(id);
  K5WModel* model = ModelOf(o);
  if (!model || !name || slot < 0 || slot >= Gxo3DGetObjNodeLimit()) return;
  char path[kPathMax];
  if (!JoinPath(path, directory, name, std::strlen(name), "")) return;
  Gxo3DReleaseObjMotion(o, slot);
  Gxo3DAcquireObjMotion(o, slot, path, name, type, section, 0);
  // The count becomes the highest filled slot plus one, so gaps stay inside it: motions in slots 0
  // and 3 give 4.
  o->motionNum = 0;
  for (int32_t s = 0; s < kGxoObjNodeMax; s++)
    if (o->motion[s] >= 0) o->motionNum = s + 1;
  // The node map stays as it was; an object without one takes it from this motion.
  if (!o->nodeMap) {
    if (K5WMotion* m = MotionIn(o, slot)) BuildMotionMap(o, m, model, type, section);
  }
}

int32_t Gxo3DLoadObjCollision(GxoObjID id, const char* path, int32_t type, int32_t section) {
  GXOOBJECT* o = Obj(id);
  K5WModel* model = ModelOf(o);
  if (!model) return kGxoObjNoCollision;
  // The former collision goes before the new file is read, so any failure below leaves the object
  // without one. A collision used in place belongs to its archive and is not freed.
  if (o->collision && (o->collisionFlags & kGxoResOwned)) FreeBlock(o->collision);
  o->collision = nullptr;
  o->collisionFlags = 0;
  FreeBlock(o->groupMap);
  o->groupMap = nullptr;
  o->groupMapCount = 0;
  // Stamped here as well as at the end, so the removal shows even if the load fails.
  o->shapeStamp = NextShapeStamp();

  const int32_t size = GxoGetFileSize(path);
  void* data = GxoLoadFile(path, type, section);
  if (!data || size <= 0) {
    GxoPrintf("[GXO3D] ERROR: cannot load the collision %s\n", path);
    return kGxoObjNoCollision;
  }
  uint32_t flags = 0;
  const int32_t group = GxoGetLoadFileCTGroup();
  if (group == kGxoCtGroupDisc) {
    flags = kGxoResOwned;
  } else if (group == kGxoCtGroupTemporary) {
    // archives of group 4 do not outlive their mode: the object keeps a copy
    void* copy = GxoMalloc(uint32_t(size), type, section);
    if (!copy) {
      GxoPrintf("[GXO3D] ERROR: no memory to copy the collision %s\n", path);
      return kGxoObjNoCollision;
    }
    std::memcpy(copy, data, size_t(size));
    data = copy;
    flags = kGxoResOwned;
  }
  auto* collision = static_cast<K5WCollision*>(data);
  if (K5WCollision__Relocate(collision, uint32_t(size)) != 0) {
    GxoPrintf("[GXO3D] ERROR: %s is not a usable collision file\n", path);
    if (flags & kGxoResOwned) FreeBlock(data);
    return kGxoObjNoCollision;
  }
  // One entry per collision part (the query reads the table by part): the node named like the
  // collision group of the same number, 0xFFFF (the part is not searched) when there is none.
  const int32_t groups = K5WCollision__GetGroupCount(collision), parts = K5WCollision__GetPartCount(collision);
  // The table has to cover both counts: with 2 groups and 5 parts it has 5 entries, and 2 to 4
  // become 0xFFFF.
  const int32_t entries = std::max(std::max(groups, parts), 1);
  auto* map = static_cast<uint16_t*>(GxoMalloc(uint32_t(2 * entries), type, section));
  if (!map) {
    GxoPrintf("[GXO3D] ERROR: no memory for the collision group map of object %d\n", id);
    if (flags & kGxoResOwned) FreeBlock(data);
    return kGxoObjNoCollision;
  }
  for (int32_t g = 0; g < entries; g++) {
    const char* name = g < groups ? K5WCollision__GetGroupName(collision, g) : nullptr;
    const int node = name ? K5WModel__FindNode(model, name) : -1;
    map[g] = node >= 0 && node < o->nodeCount ? uint16_t(node) : uint16_t(0xFFFF);
  }
  // The object takes the collision and its map together once both are complete, so the ground
  // queries do not meet one without the other.
  o->collision = collision;
  o->collisionFlags = flags;
  o->groupMap = map;
  o->groupMapCount = entries;
  o->shapeStamp = NextShapeStamp();
  return kGxoObjCollisionLoaded;
}

void Gxo3DReleaseObject(GXOOBJECT* o) {
  // The records go back first, while the model is still held; after the release below it may
  // already be unloaded.
  if (K5WModel* model = ModelOf(o)) DetachRecords(o, model);
  for (int32_t& t : o->modelTex) {
    if (t != -1) Gxo3DReleaseTexture(t);
    t = -1;
  }
  Gxo3DReleaseObjModel(o);
  // Goes through all the slots, not just motionNum, because Gxo3DSetObjMotionNum can make the
  // count smaller than the slots in use.
  for (int32_t s = 0; s < kGxoObjNodeMax; s++) Gxo3DReleaseObjMotion(o, s);
  if (o->collision && (o->collisionFlags & kGxoResOwned)) FreeBlock(o->collision);
  FreeBlock(o->nodeMap);
  FreeBlock(o->groupMap);
  FreeBlock(o->nodeLocal);
  FreeBlock(o->nodeWorld);
  FreeBlock(o->work);
  // Clears the pointers and indices just given back, so releasing the same slot again finds
  // nothing to free.
  Reset(o);
}

void Gxo3DReleaseObjectID(GxoObjID id) { Gxo3DReleaseObject(Obj(id)); }

void Gxo3DReleaseObjects() {
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    GXOOBJECT* o = Obj(i);
    // Objects marked keep survive. Unused slots are released too, which merely resets them.
    if (!(o->used && o->keep)) Gxo3DReleaseObject(o);
  }
}

// Reset clears the mark, so it has to be set after the object is created.
void Gxo3DSetObjKeep(GxoObjID id, uint8_t keep) { Obj(id)->keep = keep; }

// ---- accessors ----

int32_t Gxo3DIsObjUsed(GxoObjID id) { return Obj(id)->used; }
int32_t Gxo3DGetObjUserID(GxoObjID id) { return id >= 0 && id < Gxo3DGetObjPoolSize() ? Obj(id)->userId : -1; }
int32_t Gxo3DHasObjUserID(int32_t userId) {
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++)
    if (gxoObjects[i].used && gxoObjects[i].userId == userId) return 1;
  return 0;
}
// Stored as the stage number: Gxo3DDrawObjects draws the object when called for the same stage.
void Gxo3DSetObjRender(GxoObjID id, int32_t stage) { Obj(id)->render = stage; }
int32_t Gxo3DGetObjRender(GxoObjID id) { return Obj(id)->render; }
void Gxo3DSetObjVisible(GxoObjID id, uint8_t visible) { Obj(id)->visible = visible; }
uint8_t Gxo3DGetObjVisible(GxoObjID id) { return Obj(id)->visible; }
void Gxo3DSetObjTrs(GxoObjID id, const K5WVector* v) {
  Obj(id)->trs = *v;
  // Just marks the matrix; Gxo3DCalcObjMatrix rebuilds it when it is next needed, so several
  // setters in a row cost one rebuild.
  Obj(id)->dirty |= kGxoObjDirtyWorld;
}
void Gxo3DGetObjTrs(GxoObjID id, K5WVector* out) { *out = Obj(id)->trs; }
void Gxo3DSetObjRot(GxoObjID id, const K5WVector* v) {
  Obj(id)->rot = *v;
  Obj(id)->dirty |= kGxoObjDirtyWorld;
}
// Can differ from the value set: building the matrix wraps the stored angles, so a y of 4.0 reads
// as about -2.28 afterwards.
void Gxo3DGetObjRot(GxoObjID id, K5WVector* out) { *out = Obj(id)->rot; }
void Gxo3DSetObjScl(GxoObjID id, const K5WVector* v) {
  Obj(id)->scl = *v;
  Obj(id)->dirty |= kGxoObjDirtyWorld;
}
void Gxo3DGetObjScl(GxoObjID id, K5WVector* out) { *out = Obj(id)->scl; }

void Gxo3DGetObjFront(GxoObjID id, K5WVector* out) {
  K5WVector rot;
  // Works on a copy, so the stored rotation and the dirty bits stay as they are. The matrix holds
  // no translation or scale, so the result is the turned +z axis.
  Gxo3DWrapAngles(&rot, &Obj(id)->rot);
  rot.w = 1.0f;
  K5WMatrix m;
  K5WMatrix__Identity(&m);
  K5WMatrix__RotateXYZ(&m, &m, &rot);
  const K5WVector front = {0.0f, 0.0f, 1.0f, 1.0f};
  K5WMatrix__TransformVector(out, &m, &front);
}

int32_t Gxo3DGetObjNodeCount(GxoObjID id) { return Obj(id)->nodeCount; }
int32_t Gxo3DGetObjVertexValue(GxoObjID id) { return Obj(id)->vertexValue; }
K5WModel* Gxo3DGetObjModel(GxoObjID id) { return ModelOf(Obj(id)); }
GXOOBJECT* Gxo3DGetObject(GxoObjID id) { return Obj(id); }
K5WCollision* Gxo3DGetObjCollision(GxoObjID id) { return Obj(id)->collision; }
void Gxo3DSetObjPriority(GxoObjID id, int32_t priority) { Obj(id)->priority = priority; }
// A node outside the model, such as the default -1, makes the depth sort use the object's
// position.
void Gxo3DSetObjSortNode(GxoObjID id, int32_t node) { Obj(id)->sortNode = node; }
int32_t Gxo3DIsObjectFree(GxoObjID id) {
  const GXOOBJECT* o = Obj(id);
  // A hidden object counts as free too, once two Gxo3DObjectFrame calls have run since it was last
  // seen visible.
  return !(o->used && o->visible) && o->countdown <= 0;
}

// ---- matrices ----

const K5WMatrix* Gxo3DCalcObjMatrix(GXOOBJECT* o) {
  if (o->dirty & kGxoObjDirtyWorld) {
    o->dirty &= ~kGxoObjDirtyWorld;
    o->trs.w = o->rot.w = o->scl.w = 1.0f;
    // Wrapped in place, so an angle that grows a little each frame stays small and keeps its
    // precision.
    Gxo3DWrapAngles(&o->rot, &o->rot);
    K5WMatrix__Identity(&o->world);
    // Scale, then rotation, then translation; another order would give a different matrix.
    K5WMatrix__Scale(&o->world, &o->world, &o->scl);
    K5WMatrix__RotateXYZ(&o->world, &o->world, &o->rot);
    K5WMatrix__Translate(&o->world, &o->world, &o->trs);
    // A new stamp tells holders of an older one that the object's shape in the world has changed.
    o->shapeStamp = NextShapeStamp();
  }
  return &o->world;
}

const K5WMatrix* Gxo3DGetObjMatrix(GxoObjID id) { return Gxo3DCalcObjMatrix(Obj(id)); }

const K5WMatrix* Gxo3DCalcNodeMatrices(GXOOBJECT* o) {
  // The dirty bit is set by Gxo3DObjectFrame after it writes the local matrices; until then the
  // last result is returned. Null for an object without node matrices.
  if ((o->dirty & kGxoObjDirtyNodes) && o->nodeWorld) {
    o->dirty &= ~kGxoObjDirtyNodes;
    if (K5WModel* model = ModelOf(o)) K5WModel__ComputeWorldMatrices(model, o->nodeWorld, o->nodeLocal);
    o->shapeStamp = NextShapeStamp();
  }
  return o->nodeWorld;
}

uint32_t Gxo3DGetObjCollisionStamp(GxoObjID id) {
  GXOOBJECT* o = Obj(id);
  if (!o->used || !o->collision) return 0;
  // Pending changes are worked in before the stamp is read, otherwise an object that had moved
  // would still show its old stamp. Equal stamps mean that nothing here has rebuilt its matrices
  // or collision in between.
  Gxo3DCalcObjMatrix(o);
  if (o->nodeWorld) Gxo3DCalcNodeMatrices(o);
  return o->shapeStamp;
}

// Needs an object with node matrices and a node within nodeCount; NodeToWorld checks both before
// calling.
const K5WMatrix* Gxo3DGetNodeMatrix(GXOOBJECT* o, int32_t node) { return &Gxo3DCalcNodeMatrices(o)[node]; }

void Gxo3DGetNodePos(GxoObjID id, int32_t node, K5WVector* out) {
  const K5WMatrix m = NodeToWorld(Obj(id), node);
  const K5WVector origin = {0.0f, 0.0f, 0.0f, 1.0f};
  K5WMatrix__TransformVector(out, &m, &origin);
}

void Gxo3DGetNodeFront(GxoObjID id, int32_t node, K5WVector* out) {
  const K5WMatrix m = NodeToWorld(Obj(id), node);
  // w is 1, so the node's position is included: the result is a point along the node's -z axis.
  // Subtract Gxo3DGetNodePos to get a direction.
  const K5WVector front = {0.0f, 0.0f, -1.0f, 1.0f};
  K5WMatrix__TransformVector(out, &m, &front);
}

int32_t Gxo3DFindObjNode(GxoObjID id, const char* name) {
  K5WModel* model = ModelOf(Obj(id));
  return model ? K5WModel__FindNode(model, name) : -1;
}

const char* Gxo3DGetObjNodeName(GxoObjID id, int32_t node) {
  K5WModel* model = ModelOf(Obj(id));
  return model ? K5WModel__GetNodeName(model, node) : nullptr;
}

// ---- motions ----

void Gxo3DPlayObjMotionEx(GxoObjID id, int32_t slot, uint8_t loop, uint8_t blend, float speed) {
  GXOOBJECT* o = Obj(id);
  if (slot < 0 || slot >= o->motionNum) {
    GxoPrintf("[GXO3D] %d No Motion... %d / %d\n", o->userId, slot, o->motionNum);
    return;
  }
  if (blend == 1 && speed <= 0.0f) GxoPrintf("[Gxo3D] Warning!! Blend Speed Is Less Than Zero.\nGxoObjID Is %d.\n", id);
  o->loop = loop;
  o->playing = 1;
  // Blending needs a motion to come from, so the first motion of an object starts at once even
  // when a blend is asked for.
  if (o->motionId != -1 && blend) {
    o->blendSpeed = speed;
    // The old motion is held at the frame it had reached; this has to be saved before frame is set
    // to 0 below.
    o->blendFrame = o->frame;
    o->blendMotionId = o->motionId;
    o->motionId = slot;
    o->blending = 1;
    // The old motion's weight starts at 1 and falls by blendSpeed per frame: with 0.2 the blend
    // takes five frames.
    o->blendRate = 1.0f;
  } else {
    o->motionId = slot;
    o->blending = 0;
  }
  o->frame = 0.0f;
}

void Gxo3DPlayObjMotionBlend(GxoObjID id, int32_t slot, uint8_t loop) { Gxo3DPlayObjMotionEx(id, slot, loop, 1, 0.2f); }
void Gxo3DPlayObjMotion(GxoObjID id, int32_t slot, uint8_t loop) { Gxo3DPlayObjMotionEx(id, slot, loop, 0, 0.2f); }
uint8_t Gxo3DIsObjMotionPlay(GxoObjID id) { return Obj(id)->playing; }
int32_t Gxo3DGetObjMotionID(GxoObjID id) { return Obj(id)->motionId; }
// Not checked against the motion's length; the next Gxo3DObjectFrame that advances the motion does
// that.
void Gxo3DSetObjMotionFrame(GxoObjID id, float frame) { Obj(id)->frame = frame; }
float Gxo3DGetObjMotionFrame(GxoObjID id) { return Obj(id)->frame; }
// The amount added to the frame by each Gxo3DObjectFrame that advances the motion.
void Gxo3DSetObjFrameRate(GxoObjID id, float rate) { Obj(id)->frameRate = rate; }
float Gxo3DGetObjFrameRate(GxoObjID id) { return Obj(id)->frameRate; }
void Gxo3DSetObjMotionNum(GxoObjID id, int32_t count) {
  // Kept within the slots, since motionNum is the bound that Gxo3DPlayObjMotionEx tests a slot
  // against.
  Obj(id)->motionNum = std::clamp(count, 0, Gxo3DGetObjNodeLimit());
}
int32_t Gxo3DGetObjMotionNum(GxoObjID id) { return Obj(id)->motionNum; }
void Gxo3DSetObjLoop(GxoObjID id, uint8_t loop) { Obj(id)->loop = loop; }
uint8_t Gxo3DGetObjLoop(GxoObjID id) { return Obj(id)->loop; }
float Gxo3DGetObjMotionEnd(GxoObjID id, int32_t slot) {
  const GXOOBJECT* o = Obj(id);
  return slot >= 0 && slot < o->motionNum ? LengthIn(o, slot) : 0.0f;
}

// ---- nodes and materials ----

void Gxo3DSetNodeAlpha(GxoObjID id, int32_t node, float alpha) {
  GXOOBJECT* o = Obj(id);
  if (node < 0 || node >= o->nodeCount || alpha == o->alpha[node]) return;
  o->alpha[node] = alpha;
  // A node that is shown and opaque draws with the model's own record; hidden or translucent, it
  // needs the object's. Alpha 0.5 sets the override and the translucent bit, and 1.0 clears both.
  o->override[node] = o->shown[node] && alpha >= kOpaque ? 0 : 1;
  SetTranslucentBit(o, node, alpha < kOpaque);
}

void Gxo3DSetObjAlpha(GxoObjID id, float alpha) {
  for (int32_t i = 0; i < Obj(id)->nodeCount; i++) Gxo3DSetNodeAlpha(id, i, alpha);
}

// Returns the alpha the node now draws with: 0 when it was hidden, but also when the node is out
// of range or the call changes nothing.
float Gxo3DSetNodeDisp(GxoObjID id, int32_t node, uint8_t shown) {
  GXOOBJECT* o = Obj(id);
  if (node < 0 || node >= o->nodeCount || shown == o->shown[node]) return 0.0f;
  o->shown[node] = shown;
  if (shown && o->alpha[node] >= kOpaque) {
    o->override[node] = 0;
    return o->alpha[node];
  }
  o->override[node] = 1;
  return shown ? o->alpha[node] : 0.0f;
}

// A negative argument leaves its field alone. The materials belong to the shared model, so the
// change reaches the other objects using it. Gxo3DDrawObjects sets the priority of plain materials
// anew before a draw, so a priority given here lasts for sorted or turned ones.
void Gxo3DSetObjMaterial(GxoObjID id, int32_t sortKind, int32_t direction, float priority) {
  K5WModel* model = ModelOf(Obj(id));
  if (!model) return;
  ForEachMaterial(model, [&](K5WChunk*, K5WMaterialData* d) {
    if (priority >= 0.0f) d->priority = priority;
    if (sortKind >= 0) d->sortKind = uint8_t(sortKind);
    if (direction >= 0) d->direction = uint8_t(direction);
  });
}

void Gxo3DSetObjLayer(GxoObjID id, int32_t alphaFunction, int32_t byte44, float alphaReference) {
  K5WModel* model = ModelOf(Obj(id));
  if (!model) return;
  ForEachMaterial(model, [&](K5WChunk* m, K5WMaterialData*) {
    for (K5WChunk* l = K5WMaterial__GetLayerBegin(m); l != K5WMaterial__GetLayerEnd(m); ++l) {
      uint8_t* data = l->data;
      if (!data) continue;
      // The layer is handled as raw bytes, so the float is copied in rather than stored through a
      // cast pointer.
      if (alphaReference >= 0.0f) std::memcpy(data + 16, &alphaReference, 4);
      if (alphaFunction >= 0) data[45] = uint8_t(alphaFunction);
      if (byte44 >= 0) data[44] = uint8_t(byte44);
    }
  });
}

// ---- textures ----

void Gxo3DSetObjTexture(GxoObjID id, int32_t t, int32_t texture) {
  GXOOBJECT* o = Obj(id);
  if (t < 0 || t >= o->texCount) return;
  // modelTex stays as it is, so the model's own texture can be restored and is still the one
  // released with the object.
  o->tex[t] = texture;
  o->texChanged = 1;
}

void Gxo3DRestoreObjTexture(GxoObjID id, int32_t t) {
  GXOOBJECT* o = Obj(id);
  if (t < 0 || t >= o->texCount) return;
  o->tex[t] = o->modelTex[t];
  o->texChanged = 1;
}

void Gxo3DRestoreObjTextures(GxoObjID id) {
  GXOOBJECT* o = Obj(id);
  for (int32_t t = 0; t < o->texCount; t++) o->tex[t] = o->modelTex[t];
  o->texChanged = 1;
}

void Gxo3DMarkObjTextures(GxoObjID id) { Obj(id)->texChanged = 1; }

// Adds to the counters without clearing them; the caller provides kGxoTextureMax of them, set to
// their starting values.
void Gxo3DCountObjTextures(int32_t* counts) {
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    const GXOOBJECT* o = Obj(i);
    if (!(o->used && o->keep)) continue;
    for (int32_t t = 0; t < o->texCount; t++)
      if (o->modelTex[t] >= 0 && o->modelTex[t] < kGxoTextureMax) counts[o->modelTex[t]]++;
  }
}

// ---- ground and neighbours ----

int32_t Gxo3DGetObjCollisionY(GxoObjID id, K5WVector* out, const K5WVector* point) {
  *out = *point;
  // The lowest contact wins: heights 5, 2 and 7 from three groups give 2. The first hit sets y
  // alone, and a lower one after it also brings its x and z. Without a hit, out stays the point
  // itself.
  return ForEachGroupHit(Obj(id), point, [&](const K5WVector& p, const K5WVector&, bool first) {
    if (first) {
      out->y = p.y;
    } else if (p.y < out->y) {
      out->x = p.x;
      out->y = p.y;
      out->z = p.z;
    }
    return true;
  });
}

int32_t Gxo3DGetObjCollisionNormal(GxoObjID id, K5WVector* out, const K5WVector* point) {
  *out = {0.0f, 0.0f, 0.0f, 0.0f};
  // A later hit overwrites an earlier one, so the lowest group number that was hit decides, with
  // -1 before 0. Without a hit the normal is zero.
  return ForEachGroupHit(Obj(id), point, [&](const K5WVector&, const K5WVector& n, bool) {
    K5WVector__Normalize3(out, &n);
    out->w = 0.0f;
    return true;
  });
}

float Gxo3DGetGroundY(GxoObjID ground, const K5WVector* point) {
  if (ground < 0 || ground >= Gxo3DGetObjPoolSize() || !Obj(ground)->used) return point->y;
  float y = point->y;
  // Stops at the first hit, so the highest group number that was hit decides. The point's own
  // height comes back when there is none.
  ForEachGroupHit(Obj(ground), point, [&](const K5WVector& p, const K5WVector&, bool) {
    y = p.y;
    return false;
  });
  return y;
}

float Gxo3DGetObjSlope(GxoObjID id, const K5WVector* point) {
  K5WVector normal;
  Gxo3DGetObjCollisionNormal(id, &normal, point);
  const K5WVector up = {0.0f, 1.0f, 0.0f, 0.0f};
  // In degrees: level ground gives 0 and a normal of (1, 1, 0) gives 45. Without a hit the normal
  // is zero, and Gxo3DAngleBetween returns 0 for it.
  return Gxo3DAngleBetween(&up, &normal) * 180.0f / kPi;
}

// Measures on the x-z plane and ignores height. The list ends with -1, so out needs room for the
// pool size plus one. An object at exactly r is left out: offsets 3 and 4 make 5, which is not
// below 5.
void Gxo3DFindObjectsNear(const K5WVector* point, GxoObjID* out, float r) {
  int32_t n = 0;
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    const GXOOBJECT* o = Obj(i);
    if (!o->used) continue;
    const float dx = o->trs.x - point->x, dz = o->trs.z - point->z;
    if (std::sqrt(dx * dx + dz * dz) < r) out[n++] = i;
  }
  out[n] = -1;
}

// The sign of the shorter turn from a to b, for angles in [-pi, pi]. From -1 to 1 it is 1; from 3
// to -3 it is also 1, as the short way crosses pi; from 1 to 0.5 it is -1. Equal angles give -1.
int32_t Gxo3DTurnSign(float a, float b) {
  if (a < 0.0f) return a < b && b <= a + kPi ? 1 : -1;
  return a - kPi < b && b <= a ? -1 : 1;
}

// ---- layer hooks ----

void Gxo3DObjectStartUp() {
  for (GXOOBJECT& o : gxoObjects) {
    // Cleared before Reset because Reset carries the old countdown over.
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    Reset(&o);
  }
  Gxo3DResCacheStartUp();
  // no floating-point exception traps (an overflow or a division by zero gives infinities)
  fedisableexcept(FE_ALL_EXCEPT);
}

void Gxo3DObjectInit() { K5WContext__ResetTextureMemory(Gxo3DGetContext()); }

void Gxo3DObjectFrame() {
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    GXOOBJECT* o = Obj(i);
    if (o->used && o->visible) {
      // Set to 2 again on each frame the object is visible and counted down after that, which
      // keeps the slot from being reused too early.
      o->countdown = 2;
    } else if (o->countdown > 0) {
      o->countdown--;
    }
    if (!o->used || o->motionNum < 1) continue;
    K5WModel* model = ModelOf(o);
    if (!model || !o->nodeLocal) continue;
    // The new motion's frame stands still during a blend and moves on once the blend is over.
    if (o->motionId != -1 && !o->blending && o->playing) {
      o->frame += o->frameRate;
      const float length = LengthIn(o, o->motionId);
      if (o->frame >= length) {
        // A loop restarts at 0 and drops the overshoot; otherwise the motion holds its end and
        // stops. With length 10, frame 9.5 and rate 1, the sum 10.5 becomes 0 or 10.
        if (o->loop) {
          o->frame = 0.0f;
        } else {
          o->frame = length;
          o->playing = 0;
        }
      }
    }
    K5WMotion* current = MotionIn(o, o->motionId);
    // Without a started motion, a map or a work buffer the model stands in its base pose.
    if (o->motionId == -1 || !o->nodeMap || !o->work) {
      K5WModel__CopyBaseMatrices(model, o->nodeLocal);
    } else {
      // every track of slot 0's layout, from each motion that has it (a motion with other tracks
      // never writes past the work buffer)
      K5WMotion* previous = o->blending ? MotionIn(o, o->blendMotionId) : nullptr;
      const float weight = o->blending ? o->blendRate : 0.0f;
      for (int32_t t = 0; t < o->workTracks; t++) {
        K5WMotion* a = previous && t < previous->trackCount ? previous : nullptr;
        K5WMotion* b = current && t < current->trackCount ? current : nullptr;
        // A track that neither motion has keeps the pose already in the work buffer.
        if (!a && !b) continue;
        K5WMotion__Blend(&o->work[t], a, t, b, t, 0x111, o->blendFrame, o->frame, weight);
      }
      if (o->blending) {
        // Lowered after the blend above has used it, so with speed 0.2 the weights are 1.0, 0.8,
        // 0.6, 0.4 and 0.2.
        o->blendRate -= o->blendSpeed;
        // 1.0 less five steps of 0.2 leaves a rounding residue: it counts as 0
        if (o->blendRate <= 1e-6f) {
          o->blendRate = 0.0f;
          o->blending = 0;
        }
      }
      K5WPose__ApplyToNodes(o->work, o->nodeLocal, o->nodeMap);
    }
    // The local matrices were rewritten, so the world matrices have to be computed again before
    // use.
    o->dirty |= kGxoObjDirtyNodes;
  }
}

void Gxo3DUpdateObjects() {
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    GXOOBJECT* o = Obj(i);
    if (!o->used || !o->texChanged) continue;
    o->texChanged = 0;
    K5WModel* model = ModelOf(o);
    if (!model) continue;
    if (o->texCount == 0) {
      K5WModel__ResolveTextureNames(model, nullptr, 0);
      continue;
    }
    GXOTEXTUREINFO info[kGxoObjTextureMax];
    // Looked up through modelTex, because the layers carry the names of the model's own textures;
    // the id written below comes from tex, which may be a replacement.
    Gxo3DGetTextureInfo(o->modelTex, o->texCount, info);
    for (int32_t t = 0; t < o->texCount; t++) {
      ForEachMaterial(model, [&](K5WChunk* m, K5WMaterialData*) {
        for (K5WChunk* l = K5WMaterial__GetLayerBegin(m); l != K5WMaterial__GetLayerEnd(m); ++l) {
          uint8_t* data = l->data;
          if (!data) continue;
          p32<const char> nameRef;
          // The stored reference is 4 bytes wide and copied out bytewise, so its place in the
          // layer data need not be aligned.
          std::memcpy(&nameRef, data + kK5WLayerNameAt, 4);
          const char* name = nameRef;
          if (name && info[t].key && std::strcmp(name, info[t].key) == 0)
            std::memcpy(data + kK5WLayerTextureIdAt, &o->tex[t], 4);
        }
      });
      ForEachMaterial(model, [](K5WChunk*, K5WMaterialData* d) { d->id = uint16_t(d->id + 1); });
    }
  }
}

void Gxo3DDrawObjects(int32_t stage) {
  K5WRenderStage* target = Gxo3DGetStage(stage);
  if (!target) return;
  K5WVector eye, dir;
  Gxo3DGetCameraPos(&eye);
  Gxo3DGetCameraDir(&dir);
  // The depths are projections onto this direction, so it needs length 1 for them to be distances.
  K5WVector__Normalize3(&dir, &dir);
  int32_t n = 0;
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++) {
    GXOOBJECT* o = Obj(i);
    if (!o->used || !o->visible || o->render != stage || !ModelOf(o)) continue;
    K5WVector ref = o->trs;
    if (o->sortNode >= 0 && o->sortNode < o->nodeCount) Gxo3DGetNodePos(i, o->sortNode, &ref);
    const K5WVector d = {ref.x - eye.x, ref.y - eye.y, ref.z - eye.z, 0.0f};
    // With the eye at the origin looking along +z, an object at z 10 has depth 10 whatever its x
    // and y.
    gDrawItems[n++] = {i, K5WVector__Dot3(&dir, &d), uint8_t(AnyTranslucent(o) ? 1 : 0)};
  }
  // priority ascending, opaque before translucent, far before near; equal keys keep the id order
  std::stable_sort(gDrawItems, gDrawItems + n, [](const DrawItem& a, const DrawItem& b) {
    // Priority is compared first, so a translucent object of priority 50 draws before an opaque
    // one of 100.
    const int32_t pa = gxoObjects[a.id].priority, pb = gxoObjects[b.id].priority;
    if (pa != pb) return pa < pb;
    if (a.translucent != b.translucent) return a.translucent < b.translucent;
    return a.depth > b.depth;
  });
  for (int32_t k = 0; k < n; k++) {
    GXOOBJECT* o = Obj(gDrawItems[k].id);
    K5WModel* model = ModelOf(o);
    // set per object just before its draw: objects of one user key share the model
    SetPlainPriorities(model, gDrawItems[k].translucent ? kTranslucentPriority : 0.0f);
    AttachRecords(o, model);
    // An object without motions passes no node matrices to the draw.
    const K5WMatrix* nodes = o->motionNum > 0 ? Gxo3DCalcNodeMatrices(o) : nullptr;
    K5WModel__Draw(target, model, nodes, Gxo3DCalcObjMatrix(o), nullptr);
    // Done right after the draw, as the next object may use the same model with its own records.
    DetachRecords(o, model);
  }
}

void Gxo3DObjectExit() {
  // Kept objects are the ones Gxo3DReleaseObjects spares, so their replaced textures go back to
  // the model's own here.
  for (GxoObjID i = 0; i < Gxo3DGetObjPoolSize(); i++)
    if (gxoObjects[i].used && gxoObjects[i].keep) Gxo3DRestoreObjTextures(i);
}
