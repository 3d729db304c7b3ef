/*
 * Brings up the graphics library and the engine, then supplies each frame with its render stages,
 * lights, camera and fog and hands the finished list to the graphics engine. The setters only
 * store values: light slots reach the scene descriptor when Gxo3DFrame rebuilds it, camera vectors
 * reach the view matrix in Gxo3DUpdateView, and a stage receives both when it is created or bound.
 * Stages have to be created between Gxo3DBeginFrame and Gxo3DEndFrame, because both clear the
 * stage table. Gxo3DStartUp comes before Gxo3DInit, and Gxo3DShutDown comes last.
 */
#include "gxo/gxo3d/Gxo3D.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTiming.h"
#include "gxo/gxo3d/Gxo3DDebug.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DShadow.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformGu.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"

// The four extents in the third to sixth places are what Gxo3DSetFov computes for 45 degrees.
K5WCameraDesc Gxo3DCameraDesc = {5.0f, 65536.0f, -2.0943949f, 2.0943949f, -1.1868240f, 1.1868240f, 65535.0f,
                                 1.0f, 0.0f,     479.0f,      0.0f,       271.0f,      1808.0f,    1912.0f};
K5WFogDesc Gxo3DFogDesc = {{0.7f, 0.8f, 0.7f, 0.0f}, 300.0f, 0.4f, 1000.0f, 0.5f};
K5WLightSetDesc Gxo3DSceneLights;
K5WLightSetDesc Gxo3DFixedLights;
GXO3DSTAGETABLE Gxo3DStageTable;

namespace {

// The layer's private state. The dir, point and ambient slots are the settings callers change;
// sceneDir and scenePoint are the packed copies that the scene descriptor points into.
struct Layer {
  uint8_t flag;
  int32_t frameVcount;
  K5WContext context;
  void* work;
  GXO3DLIGHT dir[4];
  GXO3DLIGHT point[4];
  GXO3DLIGHT ambient;
  K5WDirectionalLight sceneDir[4];
  K5WPointLight scenePoint[4];
  K5WDirectionalLight fixedDir;
  K5WVector eye, viewDir, up;
  K5WMatrix view;
};
Layer gxo3d;

// The immediate command buffer of every list the layer opens on the graphics utility library; the
// graphics engine reads it where it lies in the program image.
alignas(64) uint32_t gxo3dImmediate[kGxo3DImmediateBytes / 4];

constexpr char kVersionFatal[] =
    "パッケージバージョン k5w_package_version 050121-stable-050617 : 致命的エラー\n"
    "リリース版のアプリケーションに、デバッグ版または\n"
    "異なるビルドのライブラリがリンクされています。\n"
    "リンクするライブラリを修正してください。\n";

// Packs the switched-on slots to the front of the scene arrays and points the scene descriptor at
// them. With directional slots 0 and 2 on, they land in sceneDir[0] and sceneDir[1] and the count
// is 2, so a slot number is not a position in the result. Directional and point slots count as on
// only at exactly 1; the ambient slot at any nonzero value.
void RebuildSceneLights() {
  uint32_t nd = 0, np = 0;
  for (int i = 0; i < 4; i++) {
    const GXO3DLIGHT& s = gxo3d.dir[i];
    if (s.on != 1) continue;
    K5WDirectionalLight& d = gxo3d.sceneDir[nd++];
    // A following light takes the negated view direction, so a view along (0, 0, 1) gives (0, 0,
    // -1). The slot's own direction is ignored meanwhile.
    if (s.follow) {
      d.direction = {-gxo3d.viewDir.x, -gxo3d.viewDir.y, -gxo3d.viewDir.z, 0.0f};
    } else {
      d.direction = s.direction;
    }
    d.colour = s.colour;
  }
  for (int i = 0; i < 4; i++) {
    const GXO3DLIGHT& s = gxo3d.point[i];
    if (s.on != 1) continue;
    // Nothing switches a point light on; its intensity scales the colour in hundredths.
    K5WPointLight& p = gxo3d.scenePoint[np++];
    // An intensity of 50 turns a red of 0.8 into 0.4; alpha is fixed at 1 and not scaled.
    float k = float(s.intensity) / 100.0f;
    p.position = s.position;
    p.colour = {s.colour.r * k, s.colour.g * k, s.colour.b * k, 1.0f};
  }
  Gxo3DSceneLights.ambient = gxo3d.ambient.on ? gxo3d.ambient.colour : K5WColor{0, 0, 0, 0};
  Gxo3DSceneLights.directionalCount = nd;
  Gxo3DSceneLights.directional = gxo3d.sceneDir;
  Gxo3DSceneLights.pointCount = np;
  Gxo3DSceneLights.point = gxo3d.scenePoint;
  Gxo3DSceneLights.spotCount = 0;
  Gxo3DSceneLights.spot = nullptr;
}

struct AllIds {
  uint32_t ids[1024];
  AllIds() {
    for (uint32_t i = 0; i < 1024; i++) ids[i] = i;
  }
};
const AllIds kAllIds;

// One downward light and a grey ambient, independent of the light slots and the camera.
void SetFixedLights() {
  gxo3d.fixedDir = {{0.0f, -1.0f, 0.0f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}};
  Gxo3DFixedLights = K5WLightSetDesc{{0.5f, 0.5f, 0.5f, 1.0f}, 1, &gxo3d.fixedDir, 0, nullptr, 0, nullptr};
}

// Creates a new light set, camera and fog on every call and attaches them to the stage, so the
// table's three pointers describe the latest binding only. The camera is built with gxo3d.view, so
// Gxo3DUpdateView has to run first for new camera vectors to count. The fog comes from
// Gxo3DFogDesc whatever the caller passes.
void BindTo(K5WRenderStage* stage, const K5WCameraDesc* cameraDesc, const K5WLightSetDesc* lightDesc) {
  K5WContext* ctx = &gxo3d.context;
  Gxo3DStageTable.lightSet = K5WLightSet__Create(ctx, lightDesc);
  Gxo3DStageTable.camera = K5WCamera__Create(ctx, cameraDesc, &gxo3d.view);
  Gxo3DStageTable.fog = K5WFog__Create(ctx, &Gxo3DFogDesc);
  K5WRenderStage__SetFog(stage, Gxo3DStageTable.fog);
  K5WRenderStage__SetLightSet(stage, Gxo3DStageTable.lightSet);
  K5WRenderStage__SetCamera(stage, Gxo3DStageTable.camera);
}

}  // namespace

// Allocates the engine's work area, sets the fixed graphics state in one immediate list, then
// starts the engine and gives its context the work area. A failed allocation or engine start ends
// the program.
void Gxo3DInitEngine() {
  gxo3d.work = GxoMalloc(kGxo3DWorkSize, GXO_MEM_HEAP, 0);
  if (!gxo3d.work) {
    std::puts("[GXO3D] Trash Malloc Failed.");
    PlatformExitProcess(1);
  }
  PlatformTrace("[GXO3D] Trash Malloc.\n");  // a developer's line: on standard output with --trace
  sceGuInit();
  sceGuStart(GU_DIRECT, gxo3dImmediate);
  // The buffers lie back to back in video memory: 512 x 272 pixels of 4 bytes are 0x88000 bytes,
  // so the display buffer starts at 0x88000 and the depth buffer at 0x110000.
  sceGuDrawBuffer(GU_PSM_8888, reinterpret_cast<void*>(0), 512);
  sceGuDispBuffer(480, 272, reinterpret_cast<void*>(0x88000), 512);
  sceGuDepthBuffer(reinterpret_cast<void*>(0x110000), 512);
  sceGuDisable(GU_DITHER);
  // Places the 480 x 272 screen in the middle of the 4096-wide drawing space, at 1808 and 1912;
  // the last two values of Gxo3DCameraDesc are the same and have to agree.
  sceGuOffset(2048 - 240, 2048 - 136);
  sceGuScissor(0, 0, 480, 272);
  sceGuEnable(GU_SCISSOR_TEST);
  sceGuEnable(GU_LIGHTING);
  sceGuEnable(GU_BLEND);
  sceGuEnable(GU_CLIP_PLANES);
  sceGuBlendFunc(GE_BE_ADD, GE_BF_SRC_ALPHA, GE_BF_ONE_MINUS_SRC_ALPHA, 0, 0);
  // Larger depth values are nearer, which is why the depth buffer is cleared to 0, the farthest
  // value.
  sceGuDepthFunc(GE_TEST_GREATER_EQUAL);
  sceGuEnable(GU_DEPTH_TEST);
  sceGuShadeModel(GU_SMOOTH);
  sceGuClearColor(0);
  sceGuClearDepth(0);
  sceGuClearStencil(0);
  sceGuFinish();
  sceGuDisplay(1);
  // The setup list has to finish before gxo3dImmediate is used again.
  sceGuSync(0, 0);
  sceGuSetCallback(GU_CALLBACK_FINISH, GxoGeFinishCallback);
  // The layer reserves one context record; an engine built with another record size is not ours.
  if (K5WContext__GetSize(0) != int(sizeof(K5WContext))) {
    K5WDebug__Printf("%s", kVersionFatal);
    PlatformHalt("the engine's context record has another size");
  }
  if (K5WEngine__Init() != 0) {
    GxoPrintf("K5W Initialize fail.\n");
    PlatformExitProcess(1);
  }
  K5WContext__Init(&gxo3d.context, gxo3d.work, kGxo3DWorkSize, 2);
}

void Gxo3DStartUp() {
  Gxo3DTextureStartUp();
  Gxo3DInitEngine();
  Gxo3DObjectStartUp();
  Gxo3DClearTexAnims();
  Gxo3DClearSprites();
}

// Sets the starting lights and camera: only ambient and directional slot 0 are on. Slot 0 follows
// the camera, so its stored downward direction matters only once follow is switched off.
void Gxo3DInit() {
  SetFixedLights();
  std::memset(gxo3d.dir, 0, sizeof gxo3d.dir);
  std::memset(gxo3d.point, 0, sizeof gxo3d.point);
  std::memset(&gxo3d.ambient, 0, sizeof gxo3d.ambient);
  gxo3d.ambient.on = 1;
  gxo3d.ambient.colour = {0.2f, 0.2f, 0.2f, 1.0f};
  gxo3d.dir[0].on = 1;
  gxo3d.dir[0].follow = 1;
  gxo3d.dir[0].direction = {0.0f, -1.0f, 0.0f, 0.0f};
  gxo3d.dir[0].colour = {0.8f, 0.8f, 0.8f, 1.0f};
  gxo3d.eye = {0.0f, 0.0f, 0.0f, 0.0f};
  gxo3d.viewDir = {0.0f, 0.0f, 1.0f, 0.0f};
  gxo3d.up = {0.0f, 1.0f, 0.0f, 0.0f};
  // Comes after the camera vectors are set, because slot 0 takes its direction from viewDir.
  RebuildSceneLights();
  Gxo3DObjectInit();
  GxoInitShadow();
  Gxo3DDebugDispReset();
}

// The lights are rebuilt first, so a slot changed after this call shows in the scene descriptor
// only at the next one.
void Gxo3DFrame() {
  RebuildSceneLights();
  Gxo3DObjectFrame();
  Gxo3DTickTexAnims();
  Gxo3DTickSprites();
  Gxo3DDebugDisp();
}

// Ends the contents of the layer but leaves the engine context and the graphics library running
// for Gxo3DShutDown.
void Gxo3DExit() {
  Gxo3DObjectExit();
  Gxo3DResetSprites();
  GxoExitShadow();
  Gxo3DStopTexAnims();
}

// Releases in the reverse of the start-up order: context, graphics library, textures.
void Gxo3DShutDown() {
  K5WContext__Release(&gxo3d.context);
  sceGuTerm();
  Gxo3DTextureShutDown();
}

K5WContext* Gxo3DGetContext() { return &gxo3d.context; }

void Gxo3DFrameStart() { gxo3d.frameVcount = int32_t(sceDisplayGetVcount()); }
int32_t Gxo3DGetFrameVcount() { return gxo3d.frameVcount; }

void Gxo3DUpdateView() { K5WMatrix__LookDir(&gxo3d.view, &gxo3d.eye, &gxo3d.viewDir, &gxo3d.up); }

void Gxo3DBeginFrame() {
  std::memset(Gxo3DStageTable.stage, 0, sizeof Gxo3DStageTable.stage);
  K5WContext__BeginFrame(&gxo3d.context);
}

int Gxo3DEndFrame() {
  int result = K5WContext__EndFrame(&gxo3d.context);
  // The handles end with the frame; clearing them makes Gxo3DGetStage return null instead of an
  // old stage.
  std::memset(Gxo3DStageTable.stage, 0, sizeof Gxo3DStageTable.stage);
  return result;
}

// The number s is passed to the engine and, truncated, also selects the table slot: 5.0 fills slot
// 5. A stage numbered outside 0 to 6 is still created and bound, but only the returned pointer
// leads to it.
K5WRenderStage* Gxo3DCreateStage(const K5WCameraDesc* cameraDesc, const K5WLightSetDesc* lightDesc, float s) {
  K5WRenderStage* stage = K5WContext__CreateRenderStage(&gxo3d.context, s);
  int i = int(s);
  if (i >= 0 && i < kGxo3DStageCount) Gxo3DStageTable.stage[i] = stage;
  if (stage) BindTo(stage, cameraDesc, lightDesc);
  return stage;
}

// Gives an existing stage a new camera, lights and fog; does nothing when the stage was not
// created this frame.
void Gxo3DBindStage(int32_t i, const K5WCameraDesc* cameraDesc, const K5WLightSetDesc* lightDesc) {
  K5WRenderStage* stage = Gxo3DGetStage(i);
  if (stage) BindTo(stage, cameraDesc, lightDesc);
}

K5WRenderStage* Gxo3DGetStage(int32_t i) { return i >= 0 && i < kGxo3DStageCount ? Gxo3DStageTable.stage[i] : nullptr; }

void Gxo3DWaitDraw() { sceGuSync(0, 0); }

void Gxo3DSwapBuffers() {
  // The vertical-blank count must move past the one noted at the frame start; waiting for the next
  // blank (rather than reading the count in a loop) lets the platform clock move on virtual time.
  while (int32_t(sceDisplayGetVcount()) <= gxo3d.frameVcount) sceDisplayWaitVblankStart();
  // The drawing has to be complete before the swap, and the swap waits for the start of a blank to
  // avoid tearing. A frame noted at count 100 is therefore shown at count 102 at the earliest.
  sceGuSync(0, 0);
  sceDisplayWaitVblankStart();
  sceGuSwapBuffers();
}

// Starts the frame's drawing and returns without waiting. The engine's list and gxo3dImmediate are
// in use until a sceGuSync, as in Gxo3DWaitDraw or Gxo3DSwapBuffers, has returned.
void Gxo3DSubmitFrame(K5WContext* ctx) {
  sceGuStart(GU_DIRECT, gxo3dImmediate);
  // The clear is limited by the scissor, so the full screen is set again first.
  sceGuScissor(0, 0, 480, 272);
  sceGuClear(GU_COLOR_BUFFER_BIT | GU_STENCIL_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
  sceGuCallList(K5WContext__GetFrameList(ctx));
  sceGuFinish();
}

void Gxo3DSetCameraPos(const K5WVector* v) { gxo3d.eye = *v; }
void Gxo3DSetCameraDir(const K5WVector* v) { gxo3d.viewDir = *v; }
void Gxo3DSetCameraUp(const K5WVector* v) { gxo3d.up = *v; }
void Gxo3DGetCameraPos(K5WVector* out) { *out = gxo3d.eye; }
void Gxo3DGetCameraDir(K5WVector* out) { *out = gxo3d.viewDir; }
void Gxo3DGetCameraUp(K5WVector* out) { *out = gxo3d.up; }
void Gxo3DGetViewMatrix(K5WMatrix* out) { *out = gxo3d.view; }

// For 45 degrees k is about 0.4363, giving extents of 2.0944 across and 1.1868 up and down, in the
// screen's ratio of 480 to 272. Cameras already built keep their extents; the new ones apply when
// a stage is next created or bound with this descriptor.
void Gxo3DSetFov(float degrees) {
  float k = degrees * 0.5f / 0.9f * float(M_PI) / 180.0f;
  Gxo3DCameraDesc.l = -4.8f * k;
  Gxo3DCameraDesc.r = 4.8f * k;
  Gxo3DCameraDesc.b = -2.72f * k;
  Gxo3DCameraDesc.t = 2.72f * k;
}

// Only the value 1 switches the light on for RebuildSceneLights.
void Gxo3DSetDirLightOn(int32_t i, uint8_t on) { gxo3d.dir[i].on = on; }
void Gxo3DSetDirLightFollow(int32_t i, uint8_t on) { gxo3d.dir[i].follow = on; }
void Gxo3DSetDirLight(int32_t i, const K5WVector* direction, const K5WColor* colour) {
  gxo3d.dir[i].direction = *direction;
  gxo3d.dir[i].colour = *colour;
}
uint8_t Gxo3DGetDirLightOn(int32_t i) { return gxo3d.dir[i].on; }
void Gxo3DGetDirLight(int32_t i, K5WVector* direction, K5WColor* colour) {
  *direction = gxo3d.dir[i].direction;
  *colour = gxo3d.dir[i].colour;
}
void Gxo3DGetDirLight0Color(K5WColor* colour) { *colour = gxo3d.dir[0].colour; }
void Gxo3DSetPointLightOn(int32_t i, uint8_t on) { gxo3d.point[i].on = on; }
// An intensity of 100 leaves the colour as given.
void Gxo3DSetPointLight(int32_t i, const K5WVector* position, const K5WColor* colour, int32_t intensity) {
  gxo3d.point[i].position = *position;
  gxo3d.point[i].colour = *colour;
  gxo3d.point[i].intensity = intensity;
}
uint8_t Gxo3DGetPointLightOn(int32_t i) { return gxo3d.point[i].on; }
void Gxo3DGetPointLight(int32_t i, K5WVector* position, K5WColor* colour, int32_t* intensity) {
  *position = gxo3d.point[i].position;
  *colour = gxo3d.point[i].colour;
  *intensity = gxo3d.point[i].intensity;
}
void Gxo3DSetAmbient(const K5WColor* colour) { gxo3d.ambient.colour = *colour; }

// Takes effect for stages created or bound afterwards.
void Gxo3DSetFog(const K5WFogDesc* desc) { Gxo3DFogDesc = *desc; }
void Gxo3DSetLayerFlag(uint8_t flag) { gxo3d.flag = flag; }
uint8_t Gxo3DGetLayerFlag() { return gxo3d.flag; }
int32_t Gxo3DGetScreenWidth() { return 480; }
int32_t Gxo3DGetScreenHeight() { return 272; }
int32_t Gxo3DGetDisplayWidth() { return 480; }
int32_t Gxo3DGetDisplayHeight() { return 272; }

const uint32_t* Gxo3DAllTextureIds() { return kAllIds.ids; }

// The test looks at what is already written: at 16380 bytes p is returned unchanged, at 16384 a
// new chunk begins. A chunk can thus pass the limit by whatever is written between two calls, so
// call this before each small unit and continue from the returned pointer.
uint32_t* Gxo3DPacketRoom(K5WRenderStage* stage, uint32_t* p, uint32_t** chunkStart) {
  if (uint32_t(reinterpret_cast<uint8_t*>(p) - reinterpret_cast<uint8_t*>(*chunkStart)) < kGxo3DChunkBytes) return p;
  K5WRenderStage__EndPacket(stage, p);
  *chunkStart = K5WRenderStage__BeginPacket(stage, 0.0f);
  return *chunkStart;
}

// On success the caller writes from the returned pointer and closes the chunk with
// K5WRenderStage__EndPacket. When the stage is missing, target is set to null and entry is left
// untouched, so test the return value before using either.
uint32_t* Gxo3DBeginLayerPacket(int32_t stage, float priority, uint32_t sortKind, uint32_t direction,
                                K5WRenderStage** target, K5WPacketEntry** entry) {
  *target = Gxo3DGetStage(stage);
  if (!*target) return nullptr;
  const K5WPacketKey key = {priority, Gxo3DAllTextureIds(), 1024, sortKind, direction, 0};
  *entry = K5WRenderStage__CreatePacketEntry(*target, &key);
  if (!*entry) return nullptr;
  K5WRenderStage__SetPacketEntry(*target, *entry);
  return K5WRenderStage__BeginPacket(*target, 0.0f);
}
