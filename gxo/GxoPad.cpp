/*
 * Turns the controller state into per-slot button words and a stick position. GxoReadPad, run once
 * a frame, writes only the current slot, and the getters read back whichever slot they are given.
 * GxoSetPadSlot chooses the current slot and clears the button words of all four. The phase
 * functions put the hook back to GxoNullCallback.
 */
#include "gxo/GxoPad.h"

#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformPad.h"

namespace {

GXOPAD gxoPad[kGxoPadSlots];
int32_t gxoPadSlot;
GxoPadHook gxoPadHook = GxoNullCallback;

void ClearWords(GXOPAD& p) {
  p.hold = 0;
  p.trigger = 0;
  p.repeat = 0;
  p.release = 0;
}

}  // namespace

void GxoNullCallback() {}

// A null hook becomes GxoNullCallback, so the pointer from GxoGetPadHook can be called without a
// check.
void GxoSetPadHook(GxoPadHook hook) { gxoPadHook = hook ? hook : GxoNullCallback; }
GxoPadHook GxoGetPadHook() { return gxoPadHook; }

void GxoPadStartUp() {
  for (GXOPAD& p : gxoPad) {
    p = GXOPAD{};
    p.samplingMode = kSceCtrlModeAnalog;
    p.samplingCycle = 0;
    // 128 is the stick's centre, so no direction bit is set before the first sample arrives.
    p.analogX = 128;
    p.analogY = 128;
  }
  gxoPadSlot = 0;
  sceCtrlSetSamplingCycle(gxoPad[0].samplingCycle);
  sceCtrlSetSamplingMode(gxoPad[0].samplingMode);
  GxoSetPadHook(GxoNullCallback);
  GxoPrintf("gxo startup pad end\n");
}

void GxoPadInit() {
  GxoSetPadHook(GxoNullCallback);
  gxoPadSlot = 0;
  GxoPrintf("gxo init pad end\n");
}

void GxoPadExit() {
  GxoSetPadHook(GxoNullCallback);
  GxoPrintf("gxo exit pad end\n");
}

void GxoPadShutDown() {
  GxoSetPadHook(GxoNullCallback);
  GxoPrintf("gxo shutdown pad end\n");
}

void GxoReadPad() {
  GxoPrintfAt(0, 33, "PAD = %d", gxoPadSlot);
  SceCtrlData samples[6];
  SceCtrlLatch latch{};
  int n = sceCtrlPeekBufferPositive(samples, 6);
  sceCtrlReadLatch(&latch);
  // the platform's pad-slot request, in the bits the input task reads (slot 1, 2, 3)
  constexpr uint8_t kSlotRequest[4] = {0x00, 0x02, 0x04, 0x80};
  const int slot = PlatformPadGetSlotRequest();
  GxoSystemInfo.padModeReq = slot >= 0 && slot < 4 ? kSlotRequest[slot] : 0;
  // The latch has already been read, so presses made during a dialog are used up here and do not
  // show as triggers once it closes.
  if (GxoGetUtilType() != 0) {
    for (GXOPAD& p : gxoPad) ClearWords(p);
    return;
  }
  GXOPAD& p = gxoPad[gxoPadSlot];
  // Without a sample the stick keeps its last position.
  if (n > 0) {
    p.analogX = samples[0].lx;
    p.analogY = samples[0].ly;
  }
  p.hold = latch.press;
  p.trigger = latch.make;
  p.repeat = latch.make;
  p.release = latch.brk;
  // Only values beyond 32 and 224 count: y = 31 is up, y = 32 is not. These bits join hold after
  // trigger and release are set, so the stick gives hold and repeat only.
  if (p.analogY < 32) p.hold |= kGxoPadStickUp;
  if (p.analogY > 224) p.hold |= kGxoPadStickDown;
  if (p.analogX < 32) p.hold |= kGxoPadStickLeft;
  if (p.analogX > 224) p.hold |= kGxoPadStickRight;
  for (int bit = 0; bit < 32; bit++) {
    uint32_t mask = 1u << bit;
    if (p.hold & mask) {
      // A button repeats in the frame it is pressed, through make, and then on every 8th held
      // frame, when the count returns to 0.
      if (++p.repeatCount[bit] >= 8) {
        p.repeatCount[bit] = 0;
        p.repeat |= mask;
      }
    }
    if (p.release & mask) p.repeatCount[bit] = 0;
  }
}

int32_t GxoSetPadSlot(int32_t slot) {
  if (slot < 0 || slot >= kGxoPadSlots) return kGxoPadNoSlot;
  gxoPadSlot = slot;
  GxoClearPad();
  return slot;
}

void GxoClearPad() {
  for (GXOPAD& p : gxoPad) ClearWords(p);
}

uint32_t GxoGetPadHold(int32_t slot) { return slot >= 0 && slot <= 3 ? gxoPad[slot].hold : 0; }
uint32_t GxoGetPadTrigger(int32_t slot) { return slot >= 0 && slot <= 3 ? gxoPad[slot].trigger : 0; }
uint32_t GxoGetPadRepeat(int32_t slot) { return slot >= 0 && slot <= 3 ? gxoPad[slot].repeat : 0; }
uint32_t GxoGetPadRelease(int32_t slot) { return slot >= 0 && slot <= 3 ? gxoPad[slot].release : 0; }

int32_t GxoGetPadAnalog(int32_t slot, int32_t axis) {
  if (slot < 0 || slot > 3) return 127;
  if (axis == 1) return gxoPad[slot].analogX;
  if (axis == 2) return gxoPad[slot].analogY;
  return 127;
}

void GxoPadWait(int32_t count) {
  // volatile keeps the compiler from removing the empty loop. Only the low 16 bits of count
  // matter, so 0x10000 waits for no rounds.
  volatile int32_t rounds = 0;
  for (int32_t i = 0; i < (count & 0xffff); i++) rounds = i;
  (void)rounds;
}
