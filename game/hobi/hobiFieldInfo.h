// The field information display (task KM_TASK_FIELDINFO): two thin bars along the top edge of the
// screen, the left one with the map's name, the player's cell and the hit points, the right one with
// the game date, the weekday and the clock. The right bar stays up; the left bar shows after the pad
// has been left alone for 16 frames and goes at the next press. Both go during events.
#pragma once

#include <cstdint>

struct hobiFieldInfoState {
  int32_t leftSprite[3];  // left cap, middle, right cap
  int32_t rightSprite[3];
  float leftPos[3];  // x, y, depth
  float rightPos[3];
  uint8_t eventHidden;  // 1 after the bars were hidden for an event
  uint8_t enabled;
  int32_t idleCount;  // consecutive idle frames, 0 to 16
  int32_t leftShown;
  int32_t rightShown;
};
const hobiFieldInfoState* hobiGetFieldInfoState();

// Task hooks.
void hobiFieldInfoInit();
void hobiFieldInfoUpdate();
void hobiFieldInfoTerm();

void kmhobiSetFieldInfoEnable(uint8_t on);
void kmhobiShowFieldInfo();
void kmhobiHideFieldInfo();
int32_t kmhobiIsFieldInfoShown();
