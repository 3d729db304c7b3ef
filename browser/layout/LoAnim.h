// Animation timers: MARQUEE boxes scroll their content, animated pictures change frames and blinking
// text turns on and off. The layout task keeps a registry of each kind and steps them all from its
// periodic 50 ms timer; every step advances what is due, collects the rectangles that changed and
// repaints their union once. A marquee moves only while it is in view. The registries belong to the
// layout thread; the painter reads the marquee offsets, the blink phase and the pictures' current
// frames, which change only under the layout data lock.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTimer.h"

struct lo_Box;
struct lo_Picture;

// Kept in a MARQUEE box's widget field while it is animated.
struct lo_MarqueeState {
  int32_t step;      // pixels per step: -2 leftwards, 2 rightwards
  int32_t position;  // the content's current offset
  int32_t start;     // where a pass starts
  int32_t distance;  // length of one pass
  int32_t loops;     // passes still to run; 0 endless
  int32_t intervalSeconds;
  int32_t intervalNanoseconds;
  int32_t lastSeconds, lastNanoseconds;
  int32_t finished;
};

constexpr int LO_ANIM_NO_MEMORY = -100;
constexpr int LO_MARQUEE_STEP = 2;
constexpr int LO_MARQUEE_INTERVAL_NS = 50000000;
constexpr int LO_BLINK_HIDDEN_MS = 800;
constexpr int LO_BLINK_SHOWN_MS = 1000;

// Registers a MARQUEE, image or text box under its owner (the document box it belongs to); a box
// registered already is left alone. 0, or LO_ANIM_NO_MEMORY.
int lo_animAdd(lo_Box* box, lo_Box* owner);
// The registration the widget walk makes for a box: blinking text, an animated picture, a marquee.
void lo_animRegister(lo_Box* box);
void lo_animRemove(lo_Box* box);
void lo_animRemoveUnder(lo_Box* box);
// Drops a picture that is being released from the registry, with its boxes.
void lo_animForgetPicture(lo_Picture* picture);
void lo_animStep();
void lo_animStepAt(const OS_timespec& now);
void lo_animRestart();
void lo_animTerm();  // empties every registry

void lo_marqueeInit(lo_Box* box, const OS_timespec& now);
int lo_marqueeStep(lo_Box* box, const OS_timespec& now);     // 1 when the box is in view
int lo_marqueeRestart(lo_Box* box, const OS_timespec& now);  // 1 when the box is in view
int lo_marqueeOffset(const lo_Box* box);                     // 0 without a marquee state
int lo_isInside(const lo_Box* box, const lo_Box* ancestor);

// Visibility tests of the step: the box's rectangle meets the view of its document (strictly).
int lo_blinkVisible(lo_Box* box);
int lo_animatedImageVisible(lo_Box* box);
