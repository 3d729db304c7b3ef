// The 2D sprite layer: 1024 screen-space rectangles (position and size in pixels, texture rectangle in
// texels, rotation in turns, RGBA colour, sort key), drawn into render stages 1, 5 and 6 of the frame,
// each stage as one packet entry, in the order of their sort keys.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kGxo2DSpriteMax = 1024;

// The 80-byte sprite record (creation templates are copied whole).
struct GXO2DSPRITE {
  float x, y;  // top-left corner, or the centre when centre is set
  float prio;  // sort key
  float w, h;
  float rot;             // turns; 1.0 after a reset (no rotation)
  float u0, v0, u1, v1;  // texture rectangle in texels
  float spare[2];        // neither read nor reset by the layer
  float r, g, b, a;
  int32_t tex;   // GxoTexID, -1 untextured
  int32_t key;   // draw key 0-5
  uint8_t disp;  // shown
  uint8_t center;
  uint8_t pad[6];
};
static_assert(sizeof(GXO2DSPRITE) == 80, "sprite templates are 80-byte records");

// Creation and release.
int32_t Gxo2DEntrySprite(int32_t tex, const GXO2DSPRITE* tmpl);
int32_t Gxo2DEntrySpriteList(int32_t tex, const GXO2DSPRITE* tmpl);
void Gxo2DClearSprite(int32_t i);
int32_t Gxo2DIsSpriteFree(int32_t i);
int32_t Gxo2DCountSprites();
void Gxo2DCopyToSprite(int32_t i, const GXO2DSPRITE* record);
void Gxo2DCopyFromSprite(GXO2DSPRITE* out, int32_t i);

// Fields (the index is not tested).
void Gxo2DSetSpritePos(int32_t i, float x, float y);
void Gxo2DSetSpriteX(int32_t i, float x);
void Gxo2DSetSpriteY(int32_t i, float y);
float Gxo2DGetSpriteX(int32_t i);
float Gxo2DGetSpriteY(int32_t i);
void Gxo2DSetSpritePrio(int32_t i, float prio);
float Gxo2DGetSpritePrio(int32_t i);
void Gxo2DSetSpriteSize(int32_t i, float w, float h);
void Gxo2DSetSpriteW(int32_t i, float w);
void Gxo2DSetSpriteH(int32_t i, float h);
float Gxo2DGetSpriteW(int32_t i);
float Gxo2DGetSpriteH(int32_t i);
void Gxo2DSetSpriteRot(int32_t i, float turns);
float Gxo2DGetSpriteRot(int32_t i);
void Gxo2DSetSpriteUV(int32_t i, float u0, float v0, float u1, float v1);
void Gxo2DSetSpriteUV0(int32_t i, float u0, float v0);
void Gxo2DSetSpriteUV1(int32_t i, float u1, float v1);
void Gxo2DSetSpriteU(int32_t i, float u0, float u1);
void Gxo2DSetSpriteV(int32_t i, float v0, float v1);
void Gxo2DSetSpriteU0(int32_t i, float u0);
void Gxo2DSetSpriteU1(int32_t i, float u1);
void Gxo2DSetSpriteV0(int32_t i, float v0);
void Gxo2DSetSpriteV1(int32_t i, float v1);
float Gxo2DGetSpriteU0(int32_t i);
float Gxo2DGetSpriteV0(int32_t i);
float Gxo2DGetSpriteU1(int32_t i);
float Gxo2DGetSpriteV1(int32_t i);
void Gxo2DSetSpriteRGB(int32_t i, float r, float g, float b);
void Gxo2DSetSpriteAlpha(int32_t i, float a);
void Gxo2DSetSpriteColor(int32_t i, const K5WVector* rgba);
float Gxo2DGetSpriteAlpha(int32_t i);
void Gxo2DGetSpriteColor(int32_t i, K5WVector* out);
void Gxo2DSetSpriteTex(int32_t i, int32_t tex);
int32_t Gxo2DGetSpriteTex(int32_t i);
void Gxo2DSetSpriteKey(int32_t i, int32_t key);
int32_t Gxo2DGetSpriteKey(int32_t i);
void Gxo2DSetSpriteDisp(int32_t i, uint8_t disp);
uint8_t Gxo2DGetSpriteDisp(int32_t i);
void Gxo2DSetSpriteCenter(int32_t i, uint8_t center);
uint8_t Gxo2DGetSpriteCenter(int32_t i);
void Gxo2DSetSpriteKind(int32_t i, uint8_t kind);
uint8_t Gxo2DGetSpriteKind(int32_t i);
void Gxo2DSetSpriteStage(int32_t i, int32_t stage);

// Textures with nearest filtering.
int32_t GxoEntry2DTexture(const char* key, const char* path, int32_t type, int32_t section);
int32_t Gxo2DEntryMemTexture(const char* key, void* data, uint32_t size, int32_t type, int32_t section);

// Phases (AppMain).
void Gxo2DStartUp();
void Gxo2DInit();
void Gxo2DFrame();
void Gxo2DExit();
void Gxo2DShutDown();
void Gxo2DDrawSprites(int32_t stage, int32_t key);
// The empty hook between the sprites and the text of stage 5.
void Gxo2DDrawHook();

// The sprites drawn by the last Gxo2DDrawSprites call for a stage, in drawing order (tests).
int32_t Gxo2DGetDrawOrder(int32_t stage, int32_t* out, int32_t max);
int32_t GxoRoundFloat(float f);
