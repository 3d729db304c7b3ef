// The window-style statue placing (see bixStatueWin.h).
#include "game/events/bixStatueWin.h"

#include <cstdio>

#include "game/field/qujPad.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "gxo/GxoSfx.h"

namespace {

constexpr int32_t kStatueCategory = 23;

// The built item stays readable after the window has closed, until the next opening resets it.
struct StatueWin {
  int32_t state = BIX_STATUE_WIN_CLOSED;
  int32_t candidates[kBixStatueWinCandidates] = {-1, -1, -1, -1, -1, -1};
  int32_t built = -1;
  int32_t timer = 0;
};
StatueWin sw;

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

// The test for negative items comes first, so an empty selection cannot match an unused candidate,
// which is also -1.
bool Fits(int32_t item) {
  if (item < 0 || kmwemGetItemDataCategory(item) != kStatueCategory) return false;
  for (int32_t c : sw.candidates)
    if (c == item) return true;
  return false;
}

// Each candidate goes through Fits as well, so one outside the statue category does not count even
// when it is carried.
bool AnyCarriedFits() {
  for (int32_t c : sw.candidates)
    if (Fits(c) && kmwemGetPlayerItemSlot(c) >= 0) return true;
  return false;
}

// Circle in the list: a fitting statue that may leave the belongings is built; anything else is
// refused and the list stays.
void Choose() {
  const int32_t slot = kmhobiGetItemWinSelect();
  const int32_t item = slot >= 0 ? kmwemGetPlayerItemID(slot) : -1;
  // An empty selection gives item -1 and is refused here. The deletion is tested before anything
  // changes, so a refusal leaves the window, belongings and statue bits as they were.
  if (!Fits(item) || kmwemTestDelPlayerItemOne(item) < 0) {
    GxoPlaySE(2);
    return;
  }
  GxoPlaySE(0);
  kmhobiCloseItemWin();
  kmwemDelPlayerItemOne(item);
  const int32_t statue = kmwemConvIDItemData2Statue(item);
  if (statue >= 0) kmwemSetStatueFlag(statue);
  sw.built = item;
  sw.timer = 0;
  sw.state = BIX_STATUE_WIN_BUILDING;
}

}  // namespace

// The candidates must be copied before AnyCarriedFits, which reads them from sw.
void kmbixOpenStatueWin(const int32_t candidates[kBixStatueWinCandidates]) {
  if (sw.state != BIX_STATUE_WIN_CLOSED) return;
  for (int32_t i = 0; i < kBixStatueWinCandidates; i++) sw.candidates[i] = candidates[i];
  sw.built = -1;
  sw.timer = 0;
  if (!AnyCarriedFits()) {
    kmhobiOpenDialog1("ここに置ける像は持っていません");
    sw.state = BIX_STATUE_WIN_NONE_FITS;
    return;
  }
  kmhobiOpenItemWin(ITEMWIN_MASK_STORAGE);
  sw.state = BIX_STATUE_WIN_CHOOSING;
}

int32_t kmbixGetStatueWinStat() { return sw.state; }
int32_t kmbixGetStatueWinBuilt() { return sw.built; }

void bixStatueWinProc() {
  switch (sw.state) {
    case BIX_STATUE_WIN_CHOOSING:
      // Buttons count only while the list is fully open, so other window phases ignore them.
      if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) break;
      if (Pressed(QUJ_PAD_CIRCLE)) {
        Choose();
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseItemWin();
        sw.state = BIX_STATUE_WIN_CLOSED;
      }
      break;
    case BIX_STATUE_WIN_BUILDING:
      // The dialog opens on the 60th frame after the choice, then the state waits for it to close.
      if (++sw.timer >= kBixStatueWinBuildFrames) {
        char text[96];
        const char* name = kmwemGetItemDataName(sw.built);
        std::snprintf(text, sizeof text, "%s<n>を建てた", name ? name : "");
        kmhobiOpenDialog1(text);
        sw.state = BIX_STATUE_WIN_BUILT;
      }
      break;
    case BIX_STATUE_WIN_NONE_FITS:
    case BIX_STATUE_WIN_BUILT:
      if (hobiGetDialogStat() == HOBI_DIALOG_NONE) sw.state = BIX_STATUE_WIN_CLOSED;
      break;
    default: break;
  }
}
