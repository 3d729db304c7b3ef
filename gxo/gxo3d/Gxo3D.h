// The 3D layer's core: the graphics utility library and the engine brought up at start-up, the layer's
// phases, the seven render stages of a frame (numbered 0 to 6, the number also the priority), the
// scene and fixed light sets, the one camera, the fog, and the end of the frame (wait for the graphics
// engine, swap, submit the engine's frame list).
#pragma once

#include <cstdint>

#include "k5w/K5WCamera.h"
#include "k5w/K5WContext.h"
#include "k5w/K5WFog.h"
#include "k5w/K5WLight.h"
#include "k5w/K5WMath.h"
#include "k5w/K5WRenderStage.h"

constexpr int kGxo3DStageCount = 7;
constexpr uint32_t kGxo3DWorkSize = 0x100000;
constexpr int kGxo3DImmediateBytes = 65536;

// A light slot: four directional, four point and one ambient slot.
struct GXO3DLIGHT {
  uint8_t on;
  int32_t reserved;
  uint8_t follow;     // directional: shine along the camera's view direction
  int32_t intensity;  // point
  K5WVector direction;
  K5WColor colour;
  K5WVector position;  // point
};

// The stage handles of the frame (valid during the frame that made them), the light set and camera
// built last, and the fog built last.
struct GXO3DSTAGETABLE {
  K5WRenderStage* stage[kGxo3DStageCount];
  K5WLightSet* lightSet;
  K5WCamera* camera;
  K5WFog* fog;
};

extern K5WCameraDesc Gxo3DCameraDesc;
extern K5WFogDesc Gxo3DFogDesc;
extern K5WLightSetDesc Gxo3DSceneLights;
extern K5WLightSetDesc Gxo3DFixedLights;
extern GXO3DSTAGETABLE Gxo3DStageTable;

// Phases (AppMain).
void Gxo3DStartUp();
void Gxo3DInitEngine();
void Gxo3DInit();
void Gxo3DFrame();
void Gxo3DExit();
void Gxo3DShutDown();

// The frame.
K5WContext* Gxo3DGetContext();
void Gxo3DFrameStart();
void Gxo3DUpdateView();
void Gxo3DBeginFrame();  // the engine frame begins
int Gxo3DEndFrame();     // the engine frame ends: the frame's display list is built
K5WRenderStage* Gxo3DCreateStage(const K5WCameraDesc* cameraDesc, const K5WLightSetDesc* lightDesc, float stage);
void Gxo3DBindStage(int32_t stage, const K5WCameraDesc* cameraDesc, const K5WLightSetDesc* lightDesc);
K5WRenderStage* Gxo3DGetStage(int32_t stage);
void Gxo3DWaitDraw();
void Gxo3DSwapBuffers();
void Gxo3DSubmitFrame(K5WContext* ctx);
// The vertical-blank count noted at the start of the frame.
int32_t Gxo3DGetFrameVcount();

// Camera.
void Gxo3DSetCameraPos(const K5WVector* v);
void Gxo3DSetCameraDir(const K5WVector* v);
void Gxo3DSetCameraUp(const K5WVector* v);
void Gxo3DGetCameraPos(K5WVector* out);
void Gxo3DGetCameraDir(K5WVector* out);
void Gxo3DGetCameraUp(K5WVector* out);
void Gxo3DGetViewMatrix(K5WMatrix* out);
void Gxo3DSetFov(float degrees);

// Lights (slot index 0 to 3, not tested).
void Gxo3DSetDirLightOn(int32_t i, uint8_t on);
void Gxo3DSetDirLightFollow(int32_t i, uint8_t on);
void Gxo3DSetDirLight(int32_t i, const K5WVector* direction, const K5WColor* colour);
uint8_t Gxo3DGetDirLightOn(int32_t i);
void Gxo3DGetDirLight(int32_t i, K5WVector* direction, K5WColor* colour);
void Gxo3DGetDirLight0Color(K5WColor* colour);
void Gxo3DSetPointLightOn(int32_t i, uint8_t on);
void Gxo3DSetPointLight(int32_t i, const K5WVector* position, const K5WColor* colour, int32_t intensity);
uint8_t Gxo3DGetPointLightOn(int32_t i);
void Gxo3DGetPointLight(int32_t i, K5WVector* position, K5WColor* colour, int32_t* intensity);
void Gxo3DSetAmbient(const K5WColor* colour);

void Gxo3DSetFog(const K5WFogDesc* desc);
void Gxo3DSetLayerFlag(uint8_t flag);
uint8_t Gxo3DGetLayerFlag();
int32_t Gxo3DGetScreenWidth();
int32_t Gxo3DGetScreenHeight();
int32_t Gxo3DGetDisplayWidth();
int32_t Gxo3DGetDisplayHeight();

// Shared by the layers that write chunks of their own (3D sprites and shadows, 2D sprites, text).
// Keeps the chunk being written below the size a writer may write without room checks: past
// kGxo3DChunkBytes the chunk is closed and a new one opened in the same entry with the same sort key
// (the stage keeps chunks of one key in order). Returns the write position.
constexpr uint32_t kGxo3DChunkBytes = 16384;
uint32_t* Gxo3DPacketRoom(K5WRenderStage* stage, uint32_t* p, uint32_t** chunkStart);
// The texture id list of the layers' packet entries: every id, 0 to 1023.
const uint32_t* Gxo3DAllTextureIds();
// Makes a packet entry of every texture id with the priority and sort words the current one of the
// stage and opens a chunk in it (sort key 0.0): the chunk's start, or none (nothing opened) when the
// stage or the entry cannot be had.
uint32_t* Gxo3DBeginLayerPacket(int32_t stage, float priority, uint32_t sortKind, uint32_t direction,
                                K5WRenderStage** target, K5WPacketEntry** entry);
