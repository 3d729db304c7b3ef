// The input task: the game's pad record from the framework's pad slots.
#include "game/field/qujPad.h"

#include "gxo/GxoDebug.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformPad.h"

// Each frame, qujPadTaskFrame turns every port's framework bits and stick axes into held, pressed
// and repeat words in the shared qujPadState, which qujPadDebugDraw reads back. The words carry
// the stick bytes in bits 16 to 31 beside the game bits, so a centred stick alone gives 0x80800000
// and readers must mask before testing for a button. The repeat counters persist between frames,
// so the timing counts calls, not time.
QUJPADSTATE qujPadState;

namespace {

// The framework's bits of each game bit; the directions also take the stick's.
struct Remap {
  uint32_t framework;
  uint32_t game;
};
constexpr Remap kRemap[] = {
    {kSceCtrlSelect, QUJ_PAD_SELECT},     {kSceCtrlStart, QUJ_PAD_START},   {kSceCtrlUp, QUJ_PAD_UP},
    {kGxoPadStickUp, QUJ_PAD_UP},         {kSceCtrlRight, QUJ_PAD_RIGHT},   {kGxoPadStickRight, QUJ_PAD_RIGHT},
    {kSceCtrlDown, QUJ_PAD_DOWN},         {kGxoPadStickDown, QUJ_PAD_DOWN}, {kSceCtrlLeft, QUJ_PAD_LEFT},
    {kGxoPadStickLeft, QUJ_PAD_LEFT},     {kSceCtrlLTrigger, QUJ_PAD_L},    {kSceCtrlRTrigger, QUJ_PAD_R},
    {kSceCtrlTriangle, QUJ_PAD_TRIANGLE}, {kSceCtrlCircle, QUJ_PAD_CIRCLE}, {kSceCtrlCross, QUJ_PAD_CROSS},
    {kSceCtrlSquare, QUJ_PAD_SQUARE},
};
constexpr uint32_t kStickBits = kGxoPadStickUp | kGxoPadStickRight | kGxoPadStickDown | kGxoPadStickLeft;
constexpr int32_t kRepeatDelay = 10;

uint8_t lastModeRequest = 0;

// Values 97 to 159 snap to the centre, 128; 96 and 160 pass unchanged. The mask keeps a value
// outside 0 to 255 from spilling into the neighbouring byte.
uint32_t StickByte(int32_t value) {
  if (value >= 97 && value <= 159) return 128;
  return static_cast<uint32_t>(value) & 0xff;
}

}  // namespace

uint32_t qujPadRemap(uint32_t framework) {
  uint32_t out = 0;
  for (const Remap& r : kRemap)
    if (framework & r.framework) out |= r.game;
  return out;
}

void qujPadTaskInit() {}
void qujPadTaskExit() {}

void qujPadTaskFrame() {
  QUJPADSTATE& s = qujPadState;
  for (int32_t i = 0; i < QUJ_PAD_PORTS; i++) {
    const uint32_t stick = StickByte(GxoGetPadAnalog(i, 1)) << 16 | StickByte(GxoGetPadAnalog(i, 2)) << 24;
    s.held[i] = stick | qujPadRemap(GxoGetPadHold(i));
    // the framework's newly pressed bits carry no stick directions
    const uint32_t trigger = qujPadRemap(GxoGetPadTrigger(i) & ~kStickBits);
    s.pressed[i] = stick | trigger;
    s.repeat[i] = stick | trigger;
    if (trigger & QUJ_PAD_BUTTONS) {
      // a new button restarts the repeat delay
      s.repeatCount[i] = 1;
      s.repeatPhase[i] = 1;
    }
    // The phase flips only once the count has reached 10, so repeats come every second frame. A
    // stick pushed at frame 0 reports at once, then at frames 11, 13, 15 while held.
    if (s.repeatCount[i] == kRepeatDelay)
      s.repeatPhase[i] ^= 1;
    else
      s.repeatPhase[i] = 0;
    // A count of 0 means no direction, L or R was held last frame. This is how stick directions
    // reach pressed, since the trigger leaves them out; L and R repeat only in the repeat word.
    if (s.repeatCount[i] == 0 || (s.repeatCount[i] == kRepeatDelay && s.repeatPhase[i] == 0)) {
      const uint32_t dirs = s.held[i] & QUJ_PAD_DIRECTIONS;
      s.pressed[i] = (s.pressed[i] & ~QUJ_PAD_DIRECTIONS) | dirs;
      s.repeat[i] = (s.repeat[i] & ~(QUJ_PAD_DIRECTIONS | QUJ_PAD_L | QUJ_PAD_R)) |
                    (s.held[i] & (QUJ_PAD_DIRECTIONS | QUJ_PAD_L | QUJ_PAD_R));
    }
    if (s.held[i] & (QUJ_PAD_DIRECTIONS | QUJ_PAD_L | QUJ_PAD_R)) {
      if (s.repeatCount[i] < kRepeatDelay) s.repeatCount[i]++;
    } else {
      // Letting go of all directions, L and R rearms the immediate report.
      s.repeatCount[i] = 0;
    }
  }
  const uint8_t request = GxoGetPadModeReq();
  if (request != lastModeRequest) {
    int32_t slot = 0;
    // The lowest of the tested bits wins: 0x6 selects slot 1, and a request with none of them
    // selects slot 0.
    if (request != 0) slot = (request & 0x2) ? 1 : (request & 0x4) ? 2 : (request & 0x80) ? 3 : 0;
    GxoSetPadSlot(slot);
    lastModeRequest = request;
  }
}

// Marks show held buttons; start and select print pressed, then held. A port out of range draws
// nothing.
void qujPadDebugDraw(int32_t port) {
  if (port < 0 || port >= QUJ_PAD_PORTS) return;
  const uint32_t held = qujPadState.held[port];
  const uint32_t pressed = qujPadState.pressed[port];
  auto mark = [&](int col, int row, uint32_t bit, const char* text) {
    if (held & bit) GxoPrintfAt(col, row, "%s", text);
  };
  mark(30, 9, QUJ_PAD_L, "L1");
  mark(36, 9, QUJ_PAD_R, "R1");
  mark(31, 10, QUJ_PAD_UP, "A");
  mark(30, 11, QUJ_PAD_LEFT, "<");
  mark(32, 11, QUJ_PAD_RIGHT, ">");
  mark(31, 12, QUJ_PAD_DOWN, "V");
  mark(35, 10, QUJ_PAD_TRIANGLE, "A");
  mark(34, 11, QUJ_PAD_SQUARE, "H");
  mark(36, 11, QUJ_PAD_CIRCLE, "O");
  mark(35, 12, QUJ_PAD_CROSS, "X");
  GxoPrintfAt(30, 13, "ARX %d", 0);
  GxoPrintfAt(34, 13, "ARY %d", 0);
  GxoPrintfAt(30, 14, "ALX %d", static_cast<int>(qujPadStickX(held)));
  GxoPrintfAt(34, 14, "ALY %d", static_cast<int>(qujPadStickY(held)));
  GxoPrintfAt(30, 15, "start %d %d", (pressed & QUJ_PAD_START) ? 1 : 0, (held & QUJ_PAD_START) ? 1 : 0);
  GxoPrintfAt(30, 16, "select %d %d", (pressed & QUJ_PAD_SELECT) ? 1 : 0, (held & QUJ_PAD_SELECT) ? 1 : 0);
}
