// A captured frame drawn by Mesa's off-screen renderer (OSMesa) at 480 x 272: the same screen-space
// triangles and sprites, the same textures (decoded to RGBA once, uploaded once) and the same states
// (texture function and filters, alpha and depth tests, blending, fog, scissor, write masks) as far as
// fixed-function OpenGL has them. Mesa picks its driver from GALLIUM_DRIVER once per process, so each
// driver runs in a child process of its own, which draws one frame at each request and reports the
// time it took.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "FrameCapture.h"

class MesaReplay {
 public:
  // Forks the child with GALLIUM_DRIVER = driver (and LP_NUM_THREADS=0: llvmpipe draws on the calling
  // thread); false with the reason when the child cannot make its context.
  bool Start(const char* driver, const CapturedFrame& frame, std::string* error);
  // Draws the frame once (glFinish included); wall and CPU seconds of the child.
  bool Frame(double* wall, double* cpu);
  // The renderer's name as Mesa gives it.
  const std::string& Renderer() const { return renderer_; }
  void Stop();
  ~MesaReplay() { Stop(); }

 private:
  pid_t child_ = -1;
  int toChild_ = -1, fromChild_ = -1;
  std::string renderer_;
};

// The rasteriser and Mesa's driver on one captured frame in interleaved rounds: each iteration fills
// the frame once with the rasteriser (this thread's CPU time) and has the child draw it once (its CPU
// time). The counters give the median CPU milliseconds of each and the median of the rounds' ratios
// (ours / Mesa's), so that a loaded machine slows both alike.
void ReplayVersusMesa(benchmark::State& state, const CapturedFrame& frame, const char* driver);
// The same rounds with `ours` in place of the rasteriser's fills (a whole frame from its display list,
// say) against Mesa's driver drawing the captured frame.
void VersusMesa(benchmark::State& state, const CapturedFrame& frame, const char* driver,
                const std::function<void()>& ours);
