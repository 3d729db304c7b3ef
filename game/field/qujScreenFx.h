// Screen effects (KM_TASK_FADE): full-screen 2D effects in render stage 5 over the scene. A colour
// fade moves one sprite from one RGBA colour to another; the iris wipe closes a square around a
// point (the "scope" picture masks its corners) from 720 pixels to nothing or opens it again, with
// four bands covering the rest; the fixed wipe lays the same five sprites out once; the dim sprite
// darkens the screen behind the system dialogs. While a busy fade or an iris wipe runs,
// KM_STATUS_FADE is set.
#pragma once

#include <cstdint>

struct QujFadeState {
  uint8_t active;
  uint8_t busy;  // the fade owns KM_STATUS_FADE
  float current[4], target[4], start[4], step[4];
  float duration, count;
  int32_t sprite;
};

struct QujWipeState {
  uint8_t active;
  int32_t sprite[5];  // square, left, right, top, bottom
  float cx, cy;
  float side, target, step;
  float colour[4];
};

const QujFadeState* qujFadeGetState();
const QujWipeState* qujWipeGetState();
const QujWipeState* qujWipeExGetState();
int32_t qujScreenFxGetPicture();
int32_t qujDimScreenGetSprite();

void qujScreenFxStartUp();
void qujScreenFxTaskInit();
void qujScreenFxTaskFrame();
void qujScreenFxTaskExit();

void qujFadeStart(const float from[4], const float to[4], float frames);
void qujFadeStartEx(const float from[4], const float to[4], int32_t busy, float frames);
void qujFadeStop();
void qujWipeStart(const float colour[4], int32_t close, float cx, float cy, float frames);
void qujWipeExShow(const float colour[4], float side);
void qujClearWipeEx();
int32_t qujDimScreen(int32_t on);
int32_t qujDimScreenAlpha(int32_t on, float alpha);
