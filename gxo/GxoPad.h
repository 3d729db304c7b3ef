// Pad input: once per frame the framework reads the buttons and the analogue stick into the current
// of four pad slots: held, newly pressed, released and auto-repeated buttons, and the stick. The stick
// also reports as four direction bits. While a system dialog is on screen no button is reported.
#pragma once

#include <cstdint>

// The stick as buttons (the platform does not report these bits).
constexpr uint32_t kGxoPadStickLeft = 0x100000;
constexpr uint32_t kGxoPadStickDown = 0x200000;
constexpr uint32_t kGxoPadStickRight = 0x400000;
constexpr uint32_t kGxoPadStickUp = 0x800000;
constexpr int kGxoPadSlots = 4;

struct GXOPAD {
  int32_t samplingMode;   // kSceCtrlModeAnalog
  int32_t samplingCycle;  // 0: with the vertical blank
  uint8_t repeatCount[32];
  uint32_t hold;
  uint32_t trigger;
  uint32_t repeat;
  uint32_t release;
  uint8_t analogX;
  uint8_t analogY;
};

void GxoPadStartUp();
void GxoPadInit();
void GxoPadExit();
void GxoPadShutDown();
void GxoReadPad();
constexpr int32_t kGxoPadNoSlot = -1;  // GxoSetPadSlot of a slot outside 0-3
int32_t GxoSetPadSlot(int32_t slot);
void GxoClearPad();
uint32_t GxoGetPadHold(int32_t slot);
uint32_t GxoGetPadTrigger(int32_t slot);
uint32_t GxoGetPadRepeat(int32_t slot);
uint32_t GxoGetPadRelease(int32_t slot);
// Stick x for axis 1, y for axis 2; 127 for a slot above 3 or another axis.
int32_t GxoGetPadAnalog(int32_t slot, int32_t axis);
using GxoPadHook = void (*)();
void GxoSetPadHook(GxoPadHook hook);
// The per-frame pad hook that the callback pump calls.
GxoPadHook GxoGetPadHook();
void GxoNullCallback();
void GxoPadWait(int32_t count);
