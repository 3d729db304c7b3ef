// The whole field frame on map 22 of the sample disc, as the frame loop runs it (run by hand, never in
// CI): the tasks of the field mode (pad, camera, lights, screen effects, map objects, characters, item
// objects, field, player), the 3D, 2D and text layers' lists, the engine's display list and the
// software rasteriser drawing it at 480 x 272. On the map: the player running in circles with the pad,
// 16 more figures walking to and fro across each other's ways, and 100 more map objects (trees and
// rocks) besides the map's own 16. The console's frame is 33.3 ms; the game logic and drawing of a
// frame should stay within 15 % of it on one core of this machine.
//
// BM_FieldFrame times whole frames; BM_FieldTasks only the game's tasks of a frame (the frame loop
// without the layers, the engine and the rasteriser); the counters give the figures' collisions and
// the rasteriser's triangles and pixels of the last frame.
//
// The rasteriser against a standard software renderer: one frame's fills (triangles and sprites in
// screen space after clipping and culling, with their textures and states) are captured, then
// BM_RasterReplay fills them again with the rasteriser and, when the benchmark was built with Mesa's
// off-screen renderer, BM_MesaReplay/softpipe and BM_MesaReplay/llvmpipe (LP_NUM_THREADS=0: on one
// thread) draw the same fills with the same textures and states through OpenGL (their times are the
// child process's wall time per frame; child_cpu_ms its CPU time). Both keep their decoded textures
// from frame to frame. BM_ReplayVersus/llvmpipe runs the two in interleaved rounds and gives the median
// CPU times and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "game/field/qujCamera.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujLight.h"
#include "game/field/qujMap.h"
#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "game/kmGame.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformPad.h"
#include "platform/ge/GeRaster.h"

#include "CallgrindCount.h"
#include "FrameCapture.h"
#if QUJ_BENCH_OSMESA
#include "MesaReplay.h"
#endif

namespace {

constexpr int kFigures = 16;
constexpr int kObjects = 100;

qujCharaID figures[kFigures];

// The field on map 22 with the player, the figures and the objects; the opening wipe is over.
void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  kmInstallGame();
  kmAppStartUp();
  kmwemSetSeason(1);
  // the stick pushed right of up for ever: the player runs round in wide arcs between the walls
  std::string error;
  PlatformPadParseScript("1-1000000 stick:230,30\n", &error);
  qujChangeField(KM_MODE_FIELD, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
  GxoSetMode(KM_MODE_FIELD);
  for (int i = 0; i < 3; i++) kmFrameLoopOnce();
  // 100 objects in a loose grid over the meadow, trees and rocks in turn
  for (int i = 0; i < kObjects; i++) {
    const qujObjectID o = qujObjectCreate(qujGetModelInfo(i % 2 ? 1426 : 1399), GXO_MEM_SECTION, 6);
    K5WVector at;
    qujGridToWorld(&at, 3 + (i % 10) * 3 + (i / 10) % 2, 3 + (i / 10) * 3 + 1);
    qujObjectSetPos(o, &at);
  }
  // 16 figures of the outfit's upper part (a skinned model with its motions), walking
  for (int i = 0; i < kFigures; i++) {
    figures[i] = qujCharaRegist(qujGetModelInfo(490), GXO_MEM_SECTION, 6);
    qujCharaGet(figures[i])->size = 20.0f;
    K5WVector at;
    qujGridToWorld(&at, 8 + (i % 4) * 6, 6 + (i / 4) * 6);
    qujCharaSetPos(figures[i], &at);
    qujCharaPlayMotion(figures[i], 0, 1);
  }
  for (int i = 0; i < 40; i++) kmFrameLoopOnce();
}

// Every 60 frames each figure is sent to a point across the meadow from where it stands.
void SteerFigures(int frame) {
  if (frame % 60 != 0) return;
  for (int i = 0; i < kFigures; i++) {
    K5WVector at;
    qujCharaGetPos(figures[i], &at);
    const float a = 0.7f * static_cast<float>(i + frame / 60);
    const K5WVector to = {std::fmin(std::fmax(at.x + 200.0f * std::cos(a), 60.0f), 1500.0f), 0.0f,
                          std::fmin(std::fmax(at.z + 200.0f * std::sin(a), 60.0f), 1500.0f), 1.0f};
    qujCharaMoveTo(figures[i], &to);
    qujCharaSetMoveSpeed(figures[i], 2.0f);
  }
}

void Report(benchmark::State& state) {
  int collided = 0;
  for (qujCharaID f : figures) collided += qujCharaIsCollided(f);
  state.counters["figures_collided"] = collided;
  const GeRasterStats s = GeRasterGetStats();
  state.counters["triangles"] = double(s.triangles);
  state.counters["pixels"] = double(s.pixels);
}

const CapturedFrame& Captured();

void BM_FieldFrame(benchmark::State& state) {
  Captured();  // first, so that every run captures the same frame
  int frame = 0;
  CallgrindCount count;
  for (auto _ : state) {
    SteerFigures(frame++);
    GeRasterResetStats();
    kmFrameLoopOnce();
  }
  Report(state);
}

// The field mode's tasks alone, in the scheduler's order for the field.
void BM_FieldTasks(benchmark::State& state) {
  Captured();
  int frame = 0;
  for (auto _ : state) {
    SteerFigures(frame++);
    qujPadTaskFrame();
    qujLightTaskFrame();
    qujScreenFxTaskFrame();
    qujObjectTaskFrame();
    qujCharaTaskFrame();
    qujItemObjectTaskFrame();
    qujFieldTaskFrame();
    qujPlayerTaskFrame();
    qujCameraTaskFrame();
  }
  Report(state);
}

// One frame of the field as above, captured (once, five frames after the start, before any other
// benchmark has run frames) and filled again once.
const CapturedFrame& Captured() {
  static CapturedFrame frame;
  static bool captured = false;
  if (!captured) {
    captured = true;
    StartOnce();
    for (int i = 0; i < 5; i++) kmFrameLoopOnce();
    FrameCaptureBegin(&frame);
    kmFrameLoopOnce();
    FrameCaptureEnd();
    FrameCaptureReplay(frame);
  }
  return frame;
}

void BM_RasterReplay(benchmark::State& state) {
  const CapturedFrame& frame = Captured();
  for (auto _ : state) FrameCaptureReplay(frame);
  state.counters["draws"] = double(frame.draws.size());
  state.counters["fills"] = double(frame.fills.size());
}

#if QUJ_BENCH_OSMESA
void BM_MesaReplay(benchmark::State& state, const char* driver) {
  const CapturedFrame& frame = Captured();
  MesaReplay mesa;
  std::string error;
  if (!mesa.Start(driver, frame, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double cpu = 0.0;
  for (auto _ : state) {
    double frameWall = 0.0, frameCpu = 0.0;
    if (!mesa.Frame(&frameWall, &frameCpu)) {
      state.SkipWithError("the renderer's process ended");
      break;
    }
    state.SetIterationTime(frameWall);
    cpu += frameCpu;
  }
  state.counters["child_cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
  state.SetLabel(mesa.Renderer());
}
#endif

BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterReplay)->Unit(benchmark::kMillisecond);
#if QUJ_BENCH_OSMESA
BENCHMARK_CAPTURE(BM_MesaReplay, softpipe, "softpipe")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MesaReplay, llvmpipe, "llvmpipe")->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_ReplayVersus(benchmark::State& state, const char* driver) { ReplayVersusMesa(state, Captured(), driver); }
BENCHMARK_CAPTURE(BM_ReplayVersus, llvmpipe, "llvmpipe")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
