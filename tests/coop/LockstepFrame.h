// Consoles of one test process over a hub in lockstep: every console that still runs ends the frame at
// once (each on its own thread, since the hub releases a frame only when all have ended it).
#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "gxo/GxoSystem.h"
#include "platform/PlatformAdhoc.h"

// Console: a struct with `link` (the console's PlatformAdhocConsole) and `killed` (taken off the hub).
template <class Console>
void EndLockstepFrame(const std::vector<std::unique_ptr<Console>>& consoles) {
  std::vector<std::thread> ends;
  for (const auto& c : consoles)
    if (!c->killed)
      ends.emplace_back([&c] {
        PlatformAdhocUse(c->link);
        PlatformAdhocEndFrame();
      });
  for (auto& t : ends) t.join();
}

// `frames` lockstep frames: each ends on every console, the frame counter grows, then `step` runs for
// every console that still runs, in order.
template <class Console, class Step>
void RunLockstepFrames(const std::vector<std::unique_ptr<Console>>& consoles, uint32_t* frame, int frames, Step step) {
  for (int f = 0; f < frames; f++) {
    EndLockstepFrame(consoles);
    GxoSystemInfo.frameCount = ++*frame;
    for (const auto& c : consoles)
      if (!c->killed) step(*c);
  }
}
