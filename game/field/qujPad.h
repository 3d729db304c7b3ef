// The game's pad record: the buttons of four ports as the input task leaves them once a frame. Game code
// reads input only from here: pressed for one-shot actions, repeat for cursor movement, held for
// continuous movement; circle (0x200) confirms and cross (0x400) cancels.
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
};

struct QUJPADSTATE {
  uint32_t held[4];     // buttons down this frame (stick x in byte 2, y in byte 3)
  uint32_t pressed[4];  // buttons that went down this frame, plus the directions' auto-repeat
  uint32_t repeat[4];   // as pressed, plus the auto-repeat of L and R
  int32_t repeatCount[4];
  int32_t repeatPhase[4];
};

extern QUJPADSTATE qujPadState;
