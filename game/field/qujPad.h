// The input task (KM_TASK_INPUT): once a frame, before every other task, the framework's pad slots
// become the game's pad record qujPadState, with the buttons remapped to one word per port, the
// arrow keys auto-repeated and the analogue stick's dead zone applied. All game code reads input from
// this record only.
#pragma once

#include <cstdint>

enum : uint32_t {
  QUJ_PAD_SELECT = 0x001,
  QUJ_PAD_START = 0x002,
  QUJ_PAD_UP = 0x004,
  QUJ_PAD_RIGHT = 0x008,
  QUJ_PAD_DOWN = 0x010,
  QUJ_PAD_LEFT = 0x020,
  QUJ_PAD_L = 0x040,
  QUJ_PAD_R = 0x080,
  QUJ_PAD_TRIANGLE = 0x100,
  QUJ_PAD_CIRCLE = 0x200,
  QUJ_PAD_CROSS = 0x400,
  QUJ_PAD_SQUARE = 0x800,
  QUJ_PAD_BUTTONS = 0xfff,
  QUJ_PAD_DIRECTIONS = QUJ_PAD_UP | QUJ_PAD_RIGHT | QUJ_PAD_DOWN | QUJ_PAD_LEFT,
};
enum { QUJ_PAD_PORTS = 4 };

// Per port: buttons in bits 0-11, the stick's x in byte 2 and y in byte 3 (128 inside the dead zone).
struct QUJPADSTATE {
  uint32_t held[QUJ_PAD_PORTS];
  uint32_t pressed[QUJ_PAD_PORTS];  // newly down, plus the directions' auto-repeat
  uint32_t repeat[QUJ_PAD_PORTS];   // as pressed, plus the auto-repeat of L and R
  int32_t repeatCount[QUJ_PAD_PORTS];
  int32_t repeatPhase[QUJ_PAD_PORTS];
};
extern QUJPADSTATE qujPadState;

// The stick bytes of a port word.
inline int32_t qujPadStickX(uint32_t word) { return static_cast<int32_t>((word >> 16) & 0xff); }
inline int32_t qujPadStickY(uint32_t word) { return static_cast<int32_t>((word >> 24) & 0xff); }

// The framework's button bits (and its stick directions) as the game's bits.
uint32_t qujPadRemap(uint32_t framework);

void qujPadTaskInit();
void qujPadTaskFrame();
void qujPadTaskExit();
// One port's state as a button diagram in text cells 30-37 x 9-14 (a debug view).
void qujPadDebugDraw(int32_t port);
