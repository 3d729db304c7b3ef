// The field's weather effects: rain as 2D streaks and splashes over the screen, its strength walking
// up while it rains and down when it stops, and snow as 3D flakes drifting down around the island.
// Both exist only outdoors on the main island (not indoors, not in the caves, not on the second island)
// and are rebuilt at every field entry.
#pragma once

#include <cstdint>

enum {
  QUJ_RAIN_SPRITES = 10,
  QUJ_RAIN_STRENGTH_MAX = 10,
  QUJ_SNOW_FLAKES = 64,
};

struct QujSnowFlake {
  int32_t sprite;  // 3D sprite slot, -1 none
  float height;
  float driftX, driftZ;
  float fallSpeed;
  float spin;
};

struct QujWeatherState {
  uint8_t rainOn;
  int32_t rainStrength;  // 0-10: how many streaks fall
  int32_t rainSprites[QUJ_RAIN_SPRITES];
  uint8_t snowOn;
  QujSnowFlake flakes[QUJ_SNOW_FLAKES];
};

const QujWeatherState* qujWeatherGetState();

void qujRainInit();
void qujRainFrame();
void qujRainOn();
void qujRainOff();
int32_t qujIsRainOn();
void qujSnowInit();
void qujSnowFrame();
void qujSnowOn();
void qujSnowOff();
