// Light sets: the ambient colour and the hardware lights a render stage lights its draws with.
//
// The caller describes its lights (K5WLightSetDesc); each frame the description becomes a K5WLightSet
// in frame memory, with directions normalised and the spot cone terms precomputed, bound to a stage.
// At most four lights reach the graphics engine: directional ones first, then point, then spot.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

struct K5WContext;
struct K5WRenderStage;

struct K5WDirectionalLight {
  K5WVector direction;
  K5WColor colour;
};

// Point and spot lights carry their colour scaled by their range: the colour vector's length is the
// range and its direction the colour.
struct K5WPointLight {
  K5WVector position;
  K5WColor colour;
};

struct K5WSpotLight {
  K5WVector position;
  K5WVector direction;
  K5WColor colour;
  float inner, outer;  // cone angles, radians
  float unused[2];
};

struct K5WLightSetDesc {
  K5WColor ambient;
  uint32_t directionalCount;
  const K5WDirectionalLight* directional;
  uint32_t pointCount;
  const K5WPointLight* point;
  uint32_t spotCount;
  const K5WSpotLight* spot;
};

// A spot light as the set keeps it: the clamped cone's terms.
struct K5WPreparedSpot {
  K5WVector position;
  K5WVector direction;  // normalised, w = 0
  K5WColor colour;
  float cosOuter;
  float invCosRange;  // 1 / (cos inner - cos outer)
  float cosOuterSq;
  float invSinOuter;
};

struct K5WLightSet {
  K5WColor ambient;
  uint32_t directionalCount;
  K5WDirectionalLight* directional;
  uint32_t pointCount;
  K5WPointLight* point;
  uint32_t spotCount;
  K5WPreparedSpot* spot;
  K5WContext* ctx;
};

void K5WLightSetDesc__Init(K5WLightSetDesc* desc);
K5WLightSet* K5WLightSet__Create(K5WContext* ctx, const K5WLightSetDesc* desc);
void K5WLightSet__Init(K5WLightSet* set);
void K5WLightSet__SetAmbient(K5WLightSet* set, const K5WColor* colour);
int K5WLightSet__SetDirectional(K5WLightSet* set, uint32_t count, const K5WDirectionalLight* lights);
int K5WLightSet__SetPoint(K5WLightSet* set, uint32_t count, const K5WPointLight* lights);
int K5WLightSet__SetSpot(K5WLightSet* set, uint32_t count, const K5WSpotLight* lights);

// The stage's ambient colour, and its four hardware lights (all off without a light set).
uint32_t* K5WLightSet__EmitAmbient(uint32_t* position, K5WRenderStage* stage);
uint32_t* K5WLightSet__EmitLights(uint32_t* position, K5WRenderStage* stage);
