// 3D objects: drawable instances of model files ("K5W_BIN") in a fixed pool, addressed by GxoObjID.
// An object has its place (translation, rotation, scale), the render stage it is drawn in, motions
// ("K5W_K5M") cross-faded from one to the next, per-node visibility and transparency, textures that can
// be swapped at run time, and optionally collision data ("K5W_K5C") that answers the ground height
// under a point. Models and motions come from the reference-counted caches (gxo/gxo3d/Gxo3DCache.h),
// so objects of one user key share their model file.
//
// The application-mode program has 180 objects with 64 motion slots and node entries each; the
// browser-mode program one object with one slot and one node entry. Ids are not checked (callers pass
// ids that creation returned) except by Gxo3DGetObjUserID.
#pragma once

#include <cstdint>

#include "k5w/K5WCollision.h"
#include "k5w/K5WMaterial.h"
#include "k5w/K5WMath.h"
#include "k5w/K5WModel.h"
#include "k5w/K5WMotion.h"
#include "k5w/K5WMotionEval.h"
#include "platform/p32.h"

using GxoObjID = int32_t;
constexpr GxoObjID kGxoObjNone = -1;

constexpr int kGxoObjMax = 180;        // the pool of the application-mode program
constexpr int kGxoObjNodeMax = 64;     // motion slots and node entries of an application-mode object
constexpr int kGxoObjTextureMax = 32;  // texture names of a model that an object registers
constexpr int kGxoObjNameField = 15;   // bytes of a motion name field in a name list
constexpr uint32_t kGxoObjDirtyWorld = 0x1;
constexpr uint32_t kGxoObjDirtyNodes = 0x2;

struct GXOOBJECT {
  uint8_t used;
  uint8_t keep;             // survives the release before a mode change
  int32_t render;           // RENDER: the render stage 0-6
  uint8_t visible;          // VISBLE
  uint8_t playing;          // MOTION
  int32_t userId;           // USERID, -1 none
  int32_t nodeCount;        // NODE
  int32_t vertexValue;      // VERTEX: the model's root value
  K5WVector trs, rot, scl;  // TRS, ROT (radians), SCL
  int32_t model;            // model cache index, -1 none
  K5WMatrix world;
  int32_t motionNum;               // MotionNum
  int32_t motion[kGxoObjNodeMax];  // motion cache index per slot, -1 empty
  uint16_t* nodeMap;               // {track count, node of each track of the motion in slot 0 or 0xFFFF}
  uint16_t* groupMap;              // per collision part: the node named like the collision group, or 0xFFFF
  int32_t groupMapCount;
  K5WMatrix* nodeLocal;
  K5WMatrix* nodeWorld;
  K5WPose* work;  // one pose per track of the motion in slot 0
  int32_t workTracks;
  int32_t motionId;                  // MotionID, -1 none
  float frame;                       // Frame
  float frameRate;                   // FrameRate
  float blendFrame;                  // BlendFrame: the previous motion's frame at the switch
  float blendRate;                   // BlendRate: the previous motion's weight
  int32_t blendMotionId;             // BlendMotionID
  float blendSpeed;                  // BlendSpeed: weight taken off per frame
  uint8_t loop;                      // LoopFlag
  uint8_t blending;                  // BlenFlag
  uint8_t override[kGxoObjNodeMax];  // 1: the node's display record below is attached to the model
  uint8_t shown[kGxoObjNodeMax];
  float alpha[kGxoObjNodeMax];
  K5WNodeDisplay display[kGxoObjNodeMax];
  p32<uint8_t> saved[kGxoObjNodeMax];  // the model's own data reference of each node's display record
  K5WCollision* collision;
  uint32_t collisionFlags;                           // kGxoResOwned: the object frees the image
  int32_t priority;                                  // drawing order within a stage, ascending
  int32_t sortNode;                                  // -1: sort by the translation, else by that node's world position
  uint32_t translucent[(kGxoObjNodeMax + 31) / 32];  // nodes drawn with alpha below 1
  int32_t modelTex[kGxoObjTextureMax];               // registered for the model's texture names
  int32_t tex[kGxoObjTextureMax];                    // the textures drawn (GxoTexID, -1 none)
  int32_t texCount;
  uint8_t texChanged;
  int32_t countdown;    // 2 while used and visible, then down to 0 by one a frame
  uint32_t dirty;       // kGxoObjDirtyWorld, kGxoObjDirtyNodes
  uint32_t shapeStamp;  // new whenever the world matrix, node matrices or collision change (never 0)
};

// Capacities of the running program.
int32_t Gxo3DGetObjPoolSize();
int32_t Gxo3DGetObjNodeLimit();

// Creation and release. Creation fails (kGxoObjNone, nothing taken) when no object is free, the model cannot be
// had, the model has more nodes than an object holds, or memory runs out.
GxoObjID Gxo3DCreateObject(const char* name, const char* directory, int32_t userId, int32_t type, int32_t section);
GxoObjID Gxo3DCreateObjectEx(const char* name, const char* directory, int32_t userId, int32_t type, int32_t section,
                             uint8_t cache, uint8_t variant);
int32_t Gxo3DIsModelCached(int32_t userId, uint8_t variant);
// names: 15-byte name fields (a name fills its field or ends with a NUL) ended by an empty one; at
// most the slot count are loaded.
void Gxo3DLoadObjMotions(GxoObjID id, const char* names, const char* directory, int32_t type, int32_t section);
void Gxo3DLoadObjMotionsEx(GxoObjID id, const char* names, const char* directory, int32_t type, int32_t section,
                           uint8_t variant);
void Gxo3DLoadObjMotion(GxoObjID id, const char* name, const char* directory, int32_t slot, int32_t type,
                        int32_t section);
// kGxoObjCollisionLoaded when the collision file was loaded and relocated, else kGxoObjNoCollision (the
// object then has none).
constexpr int32_t kGxoObjCollisionLoaded = 0;
constexpr int32_t kGxoObjNoCollision = -1;
int32_t Gxo3DLoadObjCollision(GxoObjID id, const char* path, int32_t type, int32_t section);
void Gxo3DReleaseObject(GXOOBJECT* object);
void Gxo3DReleaseObjectID(GxoObjID id);
void Gxo3DReleaseObjects();
void Gxo3DSetObjKeep(GxoObjID id, uint8_t keep);

// The caches bound to an object (its model index, its motion slots).
void Gxo3DAcquireObjModel(GXOOBJECT* object, const char* path, int32_t key, int32_t type, int32_t section,
                          uint8_t variant);
void Gxo3DReleaseObjModel(GXOOBJECT* object);
void Gxo3DAcquireObjMotion(GXOOBJECT* object, int32_t slot, const char* path, const char* name, int32_t type,
                           int32_t section, uint8_t variant);
void Gxo3DReleaseObjMotion(GXOOBJECT* object, int32_t slot);

// Accessors.
int32_t Gxo3DIsObjUsed(GxoObjID id);
int32_t Gxo3DGetObjUserID(GxoObjID id);
int32_t Gxo3DHasObjUserID(int32_t userId);
void Gxo3DSetObjRender(GxoObjID id, int32_t stage);
int32_t Gxo3DGetObjRender(GxoObjID id);
void Gxo3DSetObjVisible(GxoObjID id, uint8_t visible);
uint8_t Gxo3DGetObjVisible(GxoObjID id);
void Gxo3DSetObjTrs(GxoObjID id, const K5WVector* v);
void Gxo3DGetObjTrs(GxoObjID id, K5WVector* out);
void Gxo3DSetObjRot(GxoObjID id, const K5WVector* v);
void Gxo3DGetObjRot(GxoObjID id, K5WVector* out);
void Gxo3DSetObjScl(GxoObjID id, const K5WVector* v);
void Gxo3DGetObjScl(GxoObjID id, K5WVector* out);
void Gxo3DGetObjFront(GxoObjID id, K5WVector* out);
int32_t Gxo3DGetObjNodeCount(GxoObjID id);
int32_t Gxo3DGetObjVertexValue(GxoObjID id);
K5WModel* Gxo3DGetObjModel(GxoObjID id);
GXOOBJECT* Gxo3DGetObject(GxoObjID id);
K5WCollision* Gxo3DGetObjCollision(GxoObjID id);
void Gxo3DSetObjPriority(GxoObjID id, int32_t priority);
void Gxo3DSetObjSortNode(GxoObjID id, int32_t node);
int32_t Gxo3DIsObjectFree(GxoObjID id);

// Matrices, rebuilt when dirty.
const K5WMatrix* Gxo3DCalcObjMatrix(GXOOBJECT* object);
const K5WMatrix* Gxo3DGetObjMatrix(GxoObjID id);
const K5WMatrix* Gxo3DCalcNodeMatrices(GXOOBJECT* object);
const K5WMatrix* Gxo3DGetNodeMatrix(GXOOBJECT* object, int32_t node);
// The matrices brought up to date as a collision query does, then the object's shape stamp: equal
// stamps (with an equal collision edit count) give equal answers to equal queries. 0 for an object
// without collision (or unused): nothing to keep.
uint32_t Gxo3DGetObjCollisionStamp(GxoObjID id);
// The node's origin in the world: the node matrix first, then the world matrix.
void Gxo3DGetNodePos(GxoObjID id, int32_t node, K5WVector* out);
void Gxo3DGetNodeFront(GxoObjID id, int32_t node, K5WVector* out);
int32_t Gxo3DFindObjNode(GxoObjID id, const char* name);
const char* Gxo3DGetObjNodeName(GxoObjID id, int32_t node);

// Motions.
void Gxo3DPlayObjMotionEx(GxoObjID id, int32_t slot, uint8_t loop, uint8_t blend, float speed);
void Gxo3DPlayObjMotionBlend(GxoObjID id, int32_t slot, uint8_t loop);
void Gxo3DPlayObjMotion(GxoObjID id, int32_t slot, uint8_t loop);
uint8_t Gxo3DIsObjMotionPlay(GxoObjID id);
int32_t Gxo3DGetObjMotionID(GxoObjID id);
void Gxo3DSetObjMotionFrame(GxoObjID id, float frame);
float Gxo3DGetObjMotionFrame(GxoObjID id);
void Gxo3DSetObjFrameRate(GxoObjID id, float rate);
float Gxo3DGetObjFrameRate(GxoObjID id);
void Gxo3DSetObjMotionNum(GxoObjID id, int32_t count);
int32_t Gxo3DGetObjMotionNum(GxoObjID id);
void Gxo3DSetObjLoop(GxoObjID id, uint8_t loop);
uint8_t Gxo3DGetObjLoop(GxoObjID id);
float Gxo3DGetObjMotionEnd(GxoObjID id, int32_t slot);

// Nodes and materials.
void Gxo3DSetNodeAlpha(GxoObjID id, int32_t node, float alpha);
void Gxo3DSetObjAlpha(GxoObjID id, float alpha);
float Gxo3DSetNodeDisp(GxoObjID id, int32_t node, uint8_t shown);
void Gxo3DSetObjMaterial(GxoObjID id, int32_t sortKind, int32_t direction, float priority);
void Gxo3DSetObjLayer(GxoObjID id, int32_t alphaFunction, int32_t byte44, float alphaReference);

// Textures (slot t from 0 to the object's texture count - 1).
void Gxo3DSetObjTexture(GxoObjID id, int32_t t, int32_t texture);
void Gxo3DRestoreObjTexture(GxoObjID id, int32_t t);
void Gxo3DRestoreObjTextures(GxoObjID id);
void Gxo3DMarkObjTextures(GxoObjID id);
void Gxo3DCountObjTextures(int32_t* counts);

// Ground and neighbours. The ground queries return 1 when the object's collision was met under or
// over the point (out then holds the contact), 0 otherwise (out = the point).
int32_t Gxo3DGetObjCollisionY(GxoObjID id, K5WVector* out, const K5WVector* point);
int32_t Gxo3DGetObjCollisionNormal(GxoObjID id, K5WVector* out, const K5WVector* point);
float Gxo3DGetObjSlope(GxoObjID id, const K5WVector* point);
// The ground height under (or over) a point: the y of the contact in the first collision group, from
// the last down to -1, that the vertical line through the point meets; the point's own y when there is
// none or the object has no collision.
float Gxo3DGetGroundY(GxoObjID ground, const K5WVector* point);
// out receives the ids of the objects in use within r of the point in x and z, then -1: it must hold
// the pool size + 1 entries.
void Gxo3DFindObjectsNear(const K5WVector* point, GxoObjID* out, float r);
int32_t Gxo3DTurnSign(float a, float b);

// Layer hooks.
void Gxo3DObjectStartUp();
void Gxo3DObjectInit();
void Gxo3DObjectFrame();
void Gxo3DUpdateObjects();
void Gxo3DDrawObjects(int32_t stage);
void Gxo3DObjectExit();
