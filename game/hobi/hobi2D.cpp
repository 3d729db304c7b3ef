// The window task: the shared window textures, the one-frame input lock and the four hooks of the
// window modules, called over the module list the program hands down (game/kmGame.cpp). The
// application-mode program drives all 27 modules; the browser-mode program only the menu windows, the
// choice window, the dialog, the downloading window and the browser keyboard.
#include "game/hobi/hobi2D.h"

#include <cstdio>

#include "game/hobi/hobi2DInternal.h"
#include "game/hobi/hobiDialog.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "platform/PlatformLog.h"

int32_t hobiWinTexture[HOBI_TEX_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t hobiWinInputWait;
int32_t hobiWinModuleTexture[HOBI_MODULE_TEX_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

hobiWinModuleList gAppModules;
hobiWinModuleList gNetModules;
bool gModulesSet = false;

hobiWinModuleList Modules() {
  if (!gModulesSet) PlatformFatal("the program handed the window task no window modules (hobi2DSetModules)");
  return GxoIsAppMode() ? gAppModules : gNetModules;
}

// Calls one hook of every module that has it, first to last (or last to first).
void Call(hobiWinHook hobiWinModule::*hook, bool backwards = false) {
  const hobiWinModuleList list = Modules();
  for (size_t i = 0; i < list.size(); i++) {
    const hobiWinModule& m = list[backwards ? list.size() - 1 - i : i];
    if (m.*hook) (m.*hook)();
  }
}

const char* const kTextureTags[HOBI_TEX_COUNT] = {"windows",  "notebook", "sp_elmnt", "window45", "ftwin",
                                                  "kb_elmnt", "unchiku",  "counter",  "progress"};

void Register(int32_t tag) {
  char path[128];
  std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/%s.gim", kTextureTags[tag]);
  hobiWinTexture[tag] = GxoEntry2DTexture(kTextureTags[tag], path, GXO_MEM_SECTION, 2);
}

// The texture purge of a mode change keeps the shared window pictures, registered once for the run.
// The notebook is not one of them: it lives in a section the mode change empties, and the diary
// registers it again at every field start.
void CountWindowTextures(int32_t* counts) {
  for (int32_t tag = 0; tag < HOBI_TEX_COUNT; tag++) {
    const int32_t tex = hobiWinTexture[tag];
    if (tag != HOBI_TEX_NOTEBOOK && tex >= 0 && tex < kGxoTextureMax) counts[tex]++;
  }
}

}  // namespace

void hobi2DSetModules(hobiWinModuleList app, hobiWinModuleList browser) {
  gAppModules = app;
  gNetModules = browser;
  gModulesSet = true;
}

void hobi2DLoad() {
  Call(&hobiWinModule::load);
  for (int32_t& tex : hobiWinTexture) tex = -1;
  if (GxoIsAppMode()) {
    for (int32_t tag = 0; tag < HOBI_TEX_COUNT; tag++)
      if (tag != HOBI_TEX_NOTEBOOK) Register(tag);
  } else {
    Register(HOBI_TEX_WINDOWS);
    Register(HOBI_TEX_PROGRESS);
  }
  Gxo3DAddTextureKeeper(CountWindowTextures);
}

void hobi2DInit() {
  if (GxoIsAppMode()) {
    for (int32_t& tex : hobiWinModuleTexture) tex = -1;
  }
  hobi2d::ClearMenuWins(true);
  hobi2d::ClearDialog();
  hobiWinInputWait = 0;
  Call(&hobiWinModule::init);
}

void hobi2DTerm() {
  Call(&hobiWinModule::term, true);
  hobi2d::ClearDialog();
  hobi2d::ClearMenuWins(false);
}

void hobi2DUpdate() { Call(&hobiWinModule::update); }
