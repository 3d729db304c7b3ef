// quj_coop_run: quj itself (the game's start-up and frame loop) that also asks for a save of the game at
// frame --save-at N, the way the main menu's save does, so that a co-op run is judged by the belongings
// it saves at its end (quj_coop_save --count reads them). The rest of the options are the program's.
#include <cstdlib>

#include "RunMain.h"
#include "game/field/qujSave.h"
#include "gxo/kmMain.h"

namespace {

long saveAt = -1;

int RunAppMain(SceSize, void*) {
  kmAppStartUp();
  for (long frame = 1;; frame++) {
    kmFrameLoopOnce();
    if (frame == saveAt) qujSaveRequest(0, 0);
  }
}

void TakeSaveAt(char** v) { saveAt = std::atol(v[0]); }

}  // namespace

int main(int argc, char** argv) { return e2e_run::RunMain(argc, argv, RunAppMain, {{"--save-at", 1, TakeSaveAt}}); }
