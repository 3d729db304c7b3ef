// The environment lights and fog (KM_TASK_LIGHT): one directional light, one light shining along the
// camera's view, an ambient colour and a linear distance fog. Every value moves to a new target over
// a number of frames, so a change of the time band fades the island from day to evening to night.
// The field asks for the presets of the map and time band; scripts and the staff roll set their own.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

// One animated value: its current value, target and per-frame step.
struct QujLightChannel {
  int32_t active;
  K5WVector current, target, step;
  float remaining;
};

struct qujLightState {
  QujLightChannel dir;
  QujLightChannel colour;
};

// Colour (r, g, b, a), the near distance and its fog amount, the far distance and its amount.
struct QujFog {
  float colour[4];
  float nearDistance, nearAmount, farDistance, farAmount;
};

struct qujFogState {
  int32_t active;
  QujFog current;
  float step[8];
  QujFog target;
  float remaining;
};

// 0: light 0 (direction and colour), 1: light 1 (colour; along the camera), 2: the ambient colour.
const qujLightState* qujLightGetState(int32_t i);
const qujFogState* qujFogGetState();

void qujEnvLightStartUp();
void qujLightTaskInit();
void qujLightTaskFrame();

void qujLightSetDir0(const K5WVector* v, float frames);
void qujLightSetColor0(const K5WVector* v, float frames);
void qujLightSetColor1(const K5WVector* v, float frames);
void qujLightSetAmbient(const K5WVector* v, float frames);
void qujFogSet(const QujFog* fog, float frames);

void qujLightGetPresetDir0(int32_t map, int32_t band, K5WVector* out);
void qujLightGetPresetColor0(int32_t map, int32_t band, K5WVector* out);
void qujLightGetPresetColor1(int32_t map, int32_t band, K5WVector* out);
void qujLightGetPresetAmbient(int32_t map, int32_t band, K5WVector* out);
void qujFogGetPreset(int32_t band, QujFog* out);
void qujLightApplyPreset(float frames);
// The three light states back to zero (no caller in the game).
void qujLightReset();
