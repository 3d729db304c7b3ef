// The window task: the shared window textures, the one-frame input lock and the four fixed call lists
// of the window modules. The application-mode program drives all 27 modules; the browser-mode program
// only the menu windows, the choice window, the dialog, the downloading window and the browser keyboard.
#include "hobi/hobi2D.h"

#include <cstdio>

#include "gxo/GxoMem.h"
#include "gxo/GxoVariant.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "hobi/HobiPending.h"
#include "hobi/hobiItemWin.h"
#include "hobi/hobi2DInternal.h"
#include "hobi/hobiChoiceWin.h"
#include "hobi/hobiDialog.h"
#include "hobi/hobiExamMarks.h"
#include "hobi/hobiIconPanel.h"
#include "hobi/hobiMsgWin.h"
#include "hobi/hobiProfileWin.h"

// Here -1 means not registered. Zero would pass for a real id in CountWindowTextures, so a larger
// HOBI_TEX_COUNT needs more -1 entries.
int32_t hobiWinTexture[HOBI_TEX_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t hobiWinInputWait;
// Unlike the shared ids above, these go back to -1 at each application-mode hobi2DInit, not once
// at load.
int32_t hobiWinModuleTexture[HOBI_MODULE_TEX_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

using Hook = void (*)();

// Application-mode lists, in call order.
constexpr Hook kAppLoad[] = {
    hobiMsgWinLoad,       hobiItemWinLoad,      hobiCrosswordLoad,  hobiIslandMapWinLoad, hobiStarPanelWinLoad,
    hobiPsyTestWinLoad,   hobiProfileWinLoad,   hobiUnchikuWinLoad, hobiStatusWinLoad,    hobiIconPanelLoad,
    hobiBottleMailWinLoad, hobiNCRuleWinLoad,   hobiTreasureWinLoad, hobiExamMarksLoad,   hobiNewspaperWinLoad,
    hobiCountDownWinLoad, hobiLanNameLabelLoad, hobiTarotWinLoad,   hobiDownloadWinLoad,  hobiBrowserKeyboardLoad,
};
constexpr Hook kAppInit[] = {
    hobiChoiceWinInit,    hobiMsgWinInit,       hobiItemWinInit,      hobiDiaryWinInit,       hobiFTDWinInit,
    hobiCrosswordInit,    hobiIslandMapWinInit, hobiStarPanelWinInit, hobiPsyTestWinInit,     hobiOpeningWinInit,
    hobiProfileWinInit,   hobiUnchikuWinInit,   hobiStatusWinInit,    hobiIconPanelInit,      hobiBottleMailWinInit,
    hobiNCRuleWinInit,    hobiTreasureWinInit,  hobiExamMarksInit,    hobiNewspaperWinInit,   hobiCountDownWinInit,
    hobiLanNameLabelInit, hobiTarotWinInit,     hobiDialogInit,       hobiDownloadWinInit,    hobiBrowserKeyboardInit,
};
// The exact reverse of kAppInit, so a module ends before those that were set up ahead of it. The
// dialog has no hook here; hobi2DTerm clears it itself.
constexpr Hook kAppTerm[] = {
    hobiBrowserKeyboardTerm, hobiDownloadWinTerm, hobiTarotWinTerm,     hobiLanNameLabelTerm, hobiCountDownWinTerm,
    hobiNewspaperWinTerm,    hobiExamMarksTerm,   hobiTreasureWinTerm,  hobiNCRuleWinTerm,    hobiBottleMailWinTerm,
    hobiIconPanelTerm,       hobiStatusWinTerm,   hobiUnchikuWinTerm,   hobiProfileWinTerm,   hobiOpeningWinTerm,
    hobiPsyTestWinTerm,      hobiStarPanelWinTerm, hobiIslandMapWinTerm, hobiCrosswordTerm,   hobiFTDWinTerm,
    hobiDiaryWinTerm,        hobiItemWinTerm,     hobiMsgWinTerm,       hobiChoiceWinTerm,
};
// Two modules here have no Init or Term hook in the lists above: the menu windows, which
// hobi2DInit and hobi2DTerm clear directly, and the jigsaw window.
constexpr Hook kAppUpdate[] = {
    hobiMenuWinUpdate,      hobiChoiceWinUpdate,    hobiMsgWinUpdate,       hobiItemWinUpdate,
    hobiDiaryWinUpdate,     hobiFTDWinUpdate,       hobiCrosswordUpdate,    hobiIslandMapWinUpdate,
    hobiJigsawWinUpdate,    hobiStarPanelWinUpdate, hobiPsyTestWinUpdate,   hobiOpeningWinUpdate,
    hobiProfileWinUpdate,   hobiUnchikuWinUpdate,   hobiStatusWinUpdate,    hobiIconPanelUpdate,
    hobiBottleMailWinUpdate, hobiNCRuleWinUpdate,   hobiTreasureWinUpdate,  hobiExamMarksUpdate,
    hobiNewspaperWinUpdate, hobiCountDownWinUpdate, hobiLanNameLabelUpdate, hobiTarotWinUpdate,
    hobiDialogUpdate,       hobiDownloadWinUpdate,  hobiBrowserKeyboardUpdate,
};
// Browser-mode lists.
constexpr Hook kNetLoad[] = {hobiDownloadWinLoad, hobiBrowserKeyboardLoad};
constexpr Hook kNetInit[] = {hobiChoiceWinInit, hobiDialogInit, hobiDownloadWinInit, hobiBrowserKeyboardInit};
constexpr Hook kNetTerm[] = {hobiBrowserKeyboardTerm, hobiDownloadWinTerm, hobiChoiceWinTerm};
constexpr Hook kNetUpdate[] = {hobiMenuWinUpdate, hobiChoiceWinUpdate, hobiDialogUpdate, hobiDownloadWinUpdate,
                               hobiBrowserKeyboardUpdate};

// Taking the list as an array reference lets N follow its length, so adding a hook to a list needs
// no count changed elsewhere.
template <size_t N>
void Call(const Hook (&list)[N]) {
  for (Hook h : list) h();
}

// Indexed by the HOBI_TEX_ constants, so the order must match them. Each string serves both as the
// texture's name and as its file name without the ending.
const char* const kTextureTags[HOBI_TEX_COUNT] = {"windows",  "notebook", "sp_elmnt", "window45", "ftwin",
                                                  "kb_elmnt", "unchiku",  "counter",  "progress"};

void Register(int32_t tag) {
  char path[128];
  std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/%s.gim", kTextureTags[tag]);
  // The result is stored unchecked; a negative one is simply passed over when textures are
  // counted.
  hobiWinTexture[tag] = GxoEntry2DTexture(kTextureTags[tag], path, GXO_MEM_SECTION, 2);
}

// The texture purge of a mode change keeps the shared window pictures, registered once for the run.
void CountWindowTextures(int32_t* counts) {
  // Adding one makes the texture count as used. The range test skips the slots browser mode leaves
  // at -1 and keeps the write inside counts.
  for (int32_t tex : hobiWinTexture)
    if (tex >= 0 && tex < kGxoTextureMax) counts[tex]++;
}

}  // namespace

// The modules' Load hooks run before the shared ids are reset and registered, so a Load hook
// cannot rely on hobiWinTexture. Calling this again would register the textures and add the keeper
// a second time.
void hobi2DLoad() {
  if (GxoIsAppMode()) {
    Call(kAppLoad);
  } else {
    Call(kNetLoad);
  }
  for (int32_t& tex : hobiWinTexture) tex = -1;
  if (GxoIsAppMode()) {
    for (int32_t tag = 0; tag < HOBI_TEX_COUNT; tag++) Register(tag);
  } else {
    Register(HOBI_TEX_WINDOWS);
    Register(HOBI_TEX_PROGRESS);
  }
  Gxo3DAddTextureKeeper(CountWindowTextures);
}

// All shared state is reset before the Init hooks run, so whatever a hook stores or opens is kept.
// The shared textures are left alone because they belong to hobi2DLoad.
void hobi2DInit() {
  if (GxoIsAppMode()) {
    for (int32_t& tex : hobiWinModuleTexture) tex = -1;
  }
  hobi2d::ClearMenuWins(true);
  hobi2d::ClearDialog();
  hobiWinInputWait = 0;
  if (GxoIsAppMode()) {
    Call(kAppInit);
  } else {
    Call(kNetInit);
  }
}

void hobi2DTerm() {
  if (GxoIsAppMode()) {
    Call(kAppTerm);
  } else {
    Call(kNetTerm);
  }
  // Cleared only after the hooks, and in the opposite order to hobi2DInit: the dialog first, then
  // the menu windows.
  hobi2d::ClearDialog();
  hobi2d::ClearMenuWins(false);
}

// Every hook in the list is called on each update, with no test here for an open window, so a
// module with nothing to show must handle that itself.
void hobi2DUpdate() {
  if (GxoIsAppMode()) {
    Call(kAppUpdate);
  } else {
    Call(kNetUpdate);
  }
}
