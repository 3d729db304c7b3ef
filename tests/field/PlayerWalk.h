// The pad walks the player up the map (the stick up) until a point is within talking reach; the field
// tests that talk to a resident share it.
#pragma once

#include <string>

#include "game/field/qujPlayer.h"
#include "gxo/kmMain.h"
#include "platform/PlatformPad.h"

// Holds the stick up frame by frame until `there` is within 60 of the player (at most 60 frames), then
// lets the player come to a stop; false when the pad script is refused or the player never got there.
inline bool WalkPlayerUpTo(const K5WVector& there) {
  bool near = false;
  for (int i = 0; i < 60 && !near; i++) {
    K5WVector p{};
    qujPlayerGetPos(&p);
    const float dx = there.x - p.x, dz = there.z - p.z;
    near = dx * dx + dz * dz < 60.0f * 60.0f;
    if (near) break;
    const int frame = PlatformPadFramesRead() + 1;
    std::string error;
    if (!PlatformPadParseScript(std::to_string(frame) + "-" + std::to_string(frame) + " stick:128,0\n", &error))
      return false;
    kmFrameLoopOnce();
  }
  for (int i = 0; i < 10; i++) kmFrameLoopOnce();
  return near;
}
