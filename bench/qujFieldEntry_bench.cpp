// Entering map 22 of the sample disc as the field task's entry does (archives looked for, terrain,
// overlays, collision objects and files, field data files, grid and extra objects, the map's textures),
// against reading the same files from the disc image alone. Between entries the map is given back as
// the mode change and the next mode's entry give it back (3D objects, texture animations, archives,
// memory section 6, the map object and item object pools); that part is not timed.
#include <benchmark/benchmark.h>

#include "game/field/qujField.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujObject.h"
#include "game/kmGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"

namespace {

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PlatformClockUseVirtualTime(ScePspDateTime{2006, 7, 15, 12, 0, 0, 0});
  kmInstallGame();
  kmAppStartUp();
  kmwemSetSeason(1);
}

// The map object pool (160 slots) is emptied by its task's init on every mode entry: without it the
// pool fills after a few entries and the later ones place no objects at all.
void GiveBack() {
  qujObjectTaskInit();
  qujItemObjectTaskInit();
  Gxo3DReleaseObjects();
  Gxo3DReleaseTexAnims();
  GxoReleaseCTList(2);
  GxoResetMemSection(GXO_MEM_SECTION, 6);
}

void BM_EnterMap22(benchmark::State& state) {
  StartOnce();
  int64_t empty = 0;  // entries that placed no object: each entry must build the same map
  for (auto _ : state) {
    state.PauseTiming();
    GiveBack();
    qujChangeField(-1, 22, 13, 9, -1, -1, -1, -1, 0.0f, 0);
    state.ResumeTiming();
    qujFieldTaskInit();
    benchmark::DoNotOptimize(qujFieldGetObjectCount());
    if (qujFieldGetObjectCount() == 0) empty++;
  }
  state.counters["objects"] = qujFieldGetObjectCount();
  state.counters["entries without objects"] = static_cast<double>(empty);
  GiveBack();
}

// The files the entry reads, in its order.
const char* const kFiles[] = {
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022.k5r",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/grass.gim",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022f.k5r",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022r.k5r",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022c.k5r",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022c.k5c",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022cw.k5r",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/m022cw.k5c",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/field22.bin",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/putstat22.bin",
    "disc0:/PSP_GAME/USRDIR/data/map/normal/m022/attr22.bin",
    "disc0:/PSP_GAME/USRDIR/data/obj/o001/o001.k5r",
    "disc0:/PSP_GAME/USRDIR/data/obj/o137/o137.k5r",
};

void BM_ReadMap22Files(benchmark::State& state) {
  StartOnce();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GiveBack();
    state.ResumeTiming();
    for (const char* path : kFiles) {
      void* data = GxoLoadFile(path, GXO_MEM_SECTION, 6);
      uint32_t size = 0;
      if (data != nullptr && GxoLoadedBlockSize(data, &size)) bytes += size;
      GxoFreeSectionMem(data);
    }
  }
  state.SetBytesProcessed(bytes);
  GiveBack();
}

}  // namespace

BENCHMARK(BM_EnterMap22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMap22Files)->Unit(benchmark::kMillisecond);
