// quj_sound_run: the program's start-up and frame loop on the sample disc, as quj runs them, with
// sound effects and music started at fixed frames; the end-to-end sound test runs it headless with
// --wav and --frames and compares what it wrote.
#include <cstdint>

#include "RunMain.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoStream.h"
#include "gxo/kmMain.h"

namespace {

int SoundAppMain(SceSize, void*) {
  kmAppStartUp();
  void* music = nullptr;
  for (int frame = 1;; frame++) {
    kmFrameLoopOnce();
    switch (frame) {
      case 5: GxoPlaySE(0); break;
      case 9:
        GxoPlaySE(2);
        GxoPlaySE(3);
        break;
      case 12: {
        const char* path = "disc0:/PSP_GAME/USRDIR/data/title/titlbgm.at3";
        music = GxoLoadFile(path, GXO_MEM_HEAP, 0);
        uint32_t size = 0;
        if (music && GxoLoadedBlockSize(music, &size)) GxoStartStreamMem(music, int32_t(size), -1, 10922);
        break;
      }
      case 20:
        for (int n : {4, 5, 6, 7, 8}) GxoPlaySE(n);
        break;
      case 40: GxoStopStream(512); break;
      default: break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return e2e_run::RunMain(argc, argv, SoundAppMain); }
