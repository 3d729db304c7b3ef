// A field of animated 3D objects: 50 or 180 figures of 16 nodes (two skinned meshes of eight bones),
// each playing a looping motion of 16 tracks (every other one blending into a second motion now and
// then): the whole pool of the application-mode program at 180. Measures the object frame (motions evaluated and
// written into the node matrices) with the building of the frame's lists (texture binding, the stages, the objects
// drawn by stage, the engine frame end), and the same frame run through the graphics engine's executor and the software
// rasteriser as the frame loop submits it. Reports the display-list and frame-memory bytes and whether the frame fit
// its slot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/kmGame.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformGu.h"
#include "tools/ctarc/CtWriter.h"
#include "tools/k5wwriter/K5WWriter.h"

namespace {

constexpr const char* kDir = "disc0:/PSP_GAME/USRDIR/bench/";

// Sixteen nodes: a spine of five above the pelvis, two arms of three, two legs of two.
const char* const kCreature =
    "node root -\n"
    "node pelvis root t 0 -30 0\n"
    "node spine pelvis t 0 -6 0\n"
    "node chest spine t 0 -8 0\n"
    "node neck chest t 0 -8 0\n"
    "node head neck t 0 -4 0\n"
    "node lupper chest t -10 -6 0\n"
    "node llower lupper t 0 8 0\n"
    "node lhand llower t 0 8 0\n"
    "node rupper chest t 10 -6 0\n"
    "node rlower rupper t 0 8 0\n"
    "node rhand rlower t 0 8 0\n"
    "node lthigh pelvis t -5 0 0\n"
    "node lshin lthigh t 0 15 0\n"
    "node rthigh pelvis t 5 0 0\n"
    "node rshin rthigh t 0 15 0\n"
    "material cloth lighting 1 colour 0.3 0.4 0.8 1\n"
    "material skin lighting 1 colour 1 0.85 0.7 1\n"
    "mesh upper pelvis colour normal float\n"
    "bones pelvis spine chest neck head lupper llower lhand\n"
    "use cloth\n"
    "box -7 -36 -4 7 -30 4 bone pelvis\n"
    "box -8 -44 -4 8 -36 4 bone spine\n"
    "box -9 -52 -5 9 -44 5 bone chest\n"
    "box -3 -56 -3 3 -52 3 bone neck\n"
    "box -13 -52 -3 -8 -44 3 bone lupper\n"
    "box -13 -44 -3 -8 -36 3 bone llower\n"
    "use skin\n"
    "box -6 -68 -6 6 -56 6 bone head\n"
    "box -13 -36 -2 -8 -32 2 bone lhand\n"
    "mesh lower pelvis colour normal float\n"
    "bones rupper rlower rhand lthigh lshin rthigh rshin pelvis\n"
    "use cloth\n"
    "box 8 -52 -3 13 -44 3 bone rupper\n"
    "box 8 -44 -3 13 -36 3 bone rlower\n"
    "box -8 -30 -3 -2 -15 3 bone lthigh\n"
    "box -8 -15 -3 -2 0 3 bone lshin\n"
    "box 2 -30 -3 8 -15 3 bone rthigh\n"
    "box 2 -15 -3 8 0 3 bone rshin\n"
    "use skin\n"
    "box 8 -36 -2 13 -32 2 bone rhand\n";

struct Track {
  const char* node;
  float x, y, z;
};
const Track kTracks[] = {{"root", 0, 0, 0},    {"pelvis", 0, -30, 0}, {"spine", 0, -6, 0},    {"chest", 0, -8, 0},
                         {"neck", 0, -8, 0},   {"head", 0, -4, 0},    {"lupper", -10, -6, 0}, {"llower", 0, 8, 0},
                         {"lhand", 0, 8, 0},   {"rupper", 10, -6, 0}, {"rlower", 0, 8, 0},    {"rhand", 0, 8, 0},
                         {"lthigh", -5, 0, 0}, {"lshin", 0, 15, 0},   {"rthigh", 5, 0, 0},    {"rshin", 0, 15, 0}};

// Every node keyed four times a second over two seconds, swinging about x by the amplitude.
std::string Motion(float amplitude) {
  std::string text = "length 2\n";
  char line[160];
  int k = 0;
  for (const Track& t : kTracks) {
    text += std::string("track ") + t.node + "\n";
    for (int i = 0; i <= 8; i++) {
      const float a = amplitude * std::sin(float(i) * 0.785398f + float(k));
      std::snprintf(line, sizeof line, "key %g t %g %g %g r %g %g 0\n", i * 0.25, t.x, t.y, t.z, a, a * 0.3f);
      text += line;
    }
    k++;
  }
  return text;
}

struct Scene {
  Scene() {
    PlatformClockUseVirtualTime(ScePspDateTime{2005, 9, 30, 12, 0, 0, 0});
    kmInstallGame();
    kmAppStartUp();
    kmFrameLoopOnce();
    std::string error;
    k5wtool::ModelDesc model;
    k5wtool::MotionDesc walk, sway;
    std::vector<uint8_t> m, w, s;
    bool ok = k5wtool::ParseModelText(kCreature, ".", &model, &error) && k5wtool::WriteModel(model, &m, &error) &&
              k5wtool::ParseMotionText(Motion(0.5f), &walk, &error) && k5wtool::WriteMotion(walk, &w, &error) &&
              k5wtool::ParseMotionText(Motion(0.2f), &sway, &error) && k5wtool::WriteMotion(sway, &s, &error);
    std::vector<uint8_t> archive;
    ok = ok && CtBuildArchive("CTS", {{"creature.k5r", m}, {"walk.k5m", w}, {"sway.k5m", s}}, 64, &archive, &error);
    if (!ok) std::fprintf(stderr, "Gxo3DObjects_bench: %s\n", error.c_str());
    auto* memory = static_cast<uint8_t*>(GxoMalloc(uint32_t(archive.size()), GXO_MEM_SECTION, 6));
    std::memcpy(memory, archive.data(), archive.size());
    GxoEntryCTListSize(memory, uint32_t(archive.size()), 2);
    const K5WVector eye = {700, -260, 260, 1}, dir = {0, 200, 440, 0};
    Gxo3DSetCameraPos(&eye);
    Gxo3DSetCameraDir(&dir);
  }
  // n figures on a grid in front of the camera, of eight user keys (eight models, each shared as the
  // field's residents share theirs; the model cache holds 128), each walking from its own phase.
  void Fill(int n) {
    for (GxoObjID id : figures) Gxo3DReleaseObjectID(id);
    figures.clear();
    for (int i = 0; i < 4; i++) kmFrameLoopOnce();  // released objects wait two frames
    std::string names(15 * 3, '\0');
    std::memcpy(&names[0], "walk.k5m", 8);
    std::memcpy(&names[15], "sway.k5m", 8);
    for (int i = 0; i < n; i++) {
      const GxoObjID id = Gxo3DCreateObject("creature.k5r", kDir, 100 + i % 8, GXO_MEM_SECTION, 0);
      if (id < 0) break;
      Gxo3DLoadObjMotions(id, names.data(), kDir, GXO_MEM_SECTION, 0);
      const K5WVector at = {520 + float(i % 15) * 26, 0, 500 + float(i / 15) * 28, 1};
      Gxo3DSetObjTrs(id, &at);
      Gxo3DPlayObjMotion(id, 0, 1);
      Gxo3DSetObjMotionFrame(id, float(i % 20) * 0.1f);
      figures.push_back(id);
    }
  }
  // Blends half of them into the other motion now and then, as a field does.
  void Restart(int frame) {
    for (size_t i = 0; i < figures.size(); i += 2)
      if ((frame + int(i)) % 24 == 0) Gxo3DPlayObjMotionBlend(figures[i], (frame / 24) % 2, 1);
  }
  std::vector<GxoObjID> figures;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

struct FrameFigures {
  double listBytes = 0, frameBytes = 0, failed = 0;
};

// The object frame and the frame's lists, as the frame loop builds them.
FrameFigures ObjectFrameAndLists(int frame) {
  TheScene().Restart(frame);
  Gxo3DObjectFrame();
  Gxo3DUpdateView();
  Gxo3DInstallTextureTable();
  Gxo3DUpdateObjects();
  Gxo3DBeginFrame();
  Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DSceneLights, 0.0f);
  Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DSceneLights, 1.0f);
  for (int s = 2; s <= 5; s++) Gxo3DCreateStage(&Gxo3DCameraDesc, &Gxo3DFixedLights, float(s));
  Gxo3DBindStage(0, &Gxo3DCameraDesc, &Gxo3DSceneLights);
  Gxo3DDrawObjects(0);
  for (int s = 1; s <= 5; s++) {
    Gxo3DBindStage(s, &Gxo3DCameraDesc, &Gxo3DFixedLights);
    Gxo3DDrawObjects(s);
  }
  K5WContext* ctx = Gxo3DGetContext();
  FrameFigures f;
  f.listBytes = double(ctx->listPos - ctx->slotStart);
  f.frameBytes = double(ctx->slotEnd - ctx->frameTop);
  f.failed = Gxo3DEndFrame() == K5W_ERR_FRAME ? 1 : 0;
  return f;
}

void Report(benchmark::State& state, const FrameFigures& f) {
  state.counters["objects"] = double(TheScene().figures.size());
  state.counters["list_bytes"] = f.listBytes;
  state.counters["frame_memory_bytes"] = f.frameBytes;
  state.counters["frame_failed"] = f.failed;
}

void BM_ObjectFrameAndLists(benchmark::State& state) {
  TheScene().Fill(int(state.range(0)));
  FrameFigures f;
  int frame = 0;
  for (auto _ : state) f = ObjectFrameAndLists(frame++);
  Report(state, f);
}

// The same frame drawn: the immediate list that calls the engine's frame list, run by the executor
// with the rasteriser as its draw hook into the 480 x 272 frame buffer.
void BM_ObjectFrameListsRasterised(benchmark::State& state) {
  TheScene().Fill(int(state.range(0)));
  FrameFigures f;
  int frame = 0;
  for (auto _ : state) {
    f = ObjectFrameAndLists(frame++);
    Gxo3DSubmitFrame(Gxo3DGetContext());
  }
  Report(state, f);
  state.counters["list_refused"] = PlatformGuLastRun().error == GE_OK ? 0 : 1;
}

BENCHMARK(BM_ObjectFrameAndLists)->Arg(50)->Arg(180)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectFrameListsRasterised)->Arg(50)->Arg(180)->Unit(benchmark::kMillisecond);

}  // namespace
