// The main menu's fortune page.
#include "game/menu/hobiMenuFortune.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiIconPanel.h"
#include "game/menu/hobiFTDWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiTarotWin.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"

namespace {

// Runs the fortune page as one step machine over gPage: a list of three entries, each leading to
// its own display and back. hobiMenuFortuneUpdate runs the current step once per call, and most
// openings and closings are separated by counted frames or by polling a panel's state. Today's
// fortune cycles through five panels, the nickname entry alternates between an icon grid and a
// detail panel, and the grass entry shows a single panel. The field info is turned off when an
// entry is chosen and back on when the list returns.
enum Entry : int32_t { kToday = 0, kNickname = 1, kGrass = 2 };
enum Step : int32_t {
  kChoosing = 0,       // the fortune list
  kOpening = 1,        // five frames, then the entry's panel
  kShowing = 2,        // the panel or the icons take the pad
  kLeaving = 3,        // five frames, then back once the panel has closed
  kNextOrBack = 4,     // the nickname panel of the icon chosen, or the list again
  kNicknamePanel = 5,  // the nickname panel until cross
  kPanelChange = 6,    // 16 frames after a panel's close
  kPanelOpen = 7,      // 5 frames, then the next panel
  kPanelSettle = 8,    // 6 frames before the pad is read
  kNicknameGone = 9,   // the icons again once the nickname panel has closed
};
constexpr int32_t kPanels = 5;
// Two icon pages of 25 cells each, which the index arithmetic below relies on.
constexpr int32_t kNicknames = 50;
constexpr const char* kIconSheet = "disc0:/PSP_GAME/USRDIR/data/window/2d/icon000.gim";
constexpr const char* kNoFortune = "占いを受けていません";
constexpr const char* kSignTitles[6] = {"星座・総合運", "星座・恋愛運", "星座・健康運",
                                        "星座・仕事運", "星座・金銭運", "星座・対人運"};

// `frames` is cleared by Go, while `frames2` is separate and counts only for the icon grid and the
// way from it to a nickname panel. `column`, `row` and `iconPage` are kept while that panel is
// shown, so the grid returns to the same cell.
struct Page {
  int32_t list;
  int32_t step;
  int32_t entry;
  int32_t panel;
  int32_t column, row, iconPage;
  int32_t frames, frames2;
  uint8_t earned[kNicknames];
};
constexpr Page kFreshPage = {-1, kChoosing, 0, 0, 0, 0, 0, 0, 0, {}};
Page gPage = kFreshPage;

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// Restarts `frames` but leaves `frames2` alone; code that needs the second counter clears it
// itself.
void Go(int32_t step) {
  gPage.step = step;
  gPage.frames = 0;
}

// Counts a frame of the current step; true once `n` frames have passed.
bool After(int32_t n) { return ++gPage.frames >= n; }

void OpenList() {
  const float box[4] = {32, 40, -16, 96};
  gPage.list = hobiCreateMenuWin(0, box, 0, "今日の占い<n>あだな占い<n>占い草");
  hobiOpenMenuWin(gPage.list);
  // The cursor goes to the last entry, so coming back from a fortune lands on its row.
  hobiSetMenuWinCursor(gPage.list, gPage.entry);
}

void CloseList() {
  hobiCloseMenuWin(gPage.list);
  gPage.list = -1;
}

// A kind outside 0 to 5 gives a blank title instead of reading past the table.
const char* SignTitle(int16_t kind) { return kind >= 0 && kind < 6 ? kSignTitles[kind] : "　"; }

bool HasText(const char* text) { return text != nullptr && text[0] != 0; }

// Panel 0-4 of today's fortune: lucky colour, star sign, zodiac, blood type, tarot.
void OpenPanel(int32_t index) {
  switch (index) {
    case 0: {
      const char* text = kmvoraGetMarianneText();
      int32_t colour = kmvoraGetLuckyColor();
      // Colours run from 0 to 9; anything else is logged and shown as colour 0.
      if (colour < 0 || colour > 9) {
        GxoPrintf("!!Warning!! in hobiMainMenu.c kmvoraGetLuckyColor() undered/overed the limit! - %d\n", colour);
        colour = 0;
      }
      if (!HasText(text)) {
        // Without a text the level and colour are passed as -1, so no values are shown as if a
        // fortune had been told.
        kmhobiOpenFTD_Marianne("　", kNoFortune, -1, 1, -1);
      } else {
        kmhobiOpenFTD_Marianne(SignTitle(kmvoraGetEventFlag16(0)), text, kmvoraGetMarianneLevel(), 1, colour);
      }
      break;
    }
    // These three share one window and differ only in text, level and title. PanelStat and
    // ClosePanel therefore treat 1 to 3 alike.
    case 1:
    case 2:
    case 3: {
      const char* text = index == 1   ? kmvoraGetGeneralText()
                         : index == 2 ? kmvoraGetZodiacText()
                                      : kmvoraGetBloodText();
      const int32_t stars = index == 1   ? kmvoraGetGeneralLevel()
                            : index == 2 ? kmvoraGetZodiacLevel()
                                         : kmvoraGetBloodLevel();
      const char* title = index == 1   ? SignTitle(kmvoraGetEventFlag16(15))
                          : index == 2 ? "干支・総合運"
                                       : "血液・総合運";
      if (!HasText(text)) {
        kmhobiOpenFTD_General("　", kNoFortune, -1, 1);
      } else {
        kmhobiOpenFTD_General(title, text, stars, 1);
      }
      break;
    }
    default: {
      const char* text = kmvoraGetTarotText();
      int32_t card = kmvoraGetTarotCard();
      // Cards run from 0 to 43, and the check comes before the name and position are looked up by
      // card.
      if (card < 0 || card > 43) {
        GxoPrintf("!!Warning!! kmvoraGetTarotCard() undered/overed the limit! - %d\n", card);
        card = 0;
      }
      if (!HasText(text)) {
        kmhobiOpenFTD_Tarot(-1, " ", " ", kNoFortune, 1);
      } else {
        kmhobiOpenFTD_Tarot(card, kmhobiGetTarotName(card), kmhobiGetTarotPosition(card), text, 1);
      }
      break;
    }
  }
}

int32_t PanelStat(int32_t index) {
  if (index == 0) return kmhobiGetFTD_MarianneStat();
  if (index == 4) return kmhobiGetFTD_TarotStat();
  return kmhobiGetFTD_GeneralStat();
}

void ClosePanel(int32_t index) {
  if (index == 0) {
    kmhobiCloseFTD_Marianne();
  } else if (index == 4) {
    kmhobiCloseFTD_Tarot();
  } else {
    kmhobiCloseFTD_General();
  }
}

// The 25 cells of the icon page: an earned nickname shows its icon.
void FillIcons() {
  for (int32_t i = 0; i < 25; i++) {
    // The sheet holds eight 32-pixel icons to a row, while the grid shows five. Page 1, cell 7 is
    // nickname 32: it sits at grid column 2, row 1 and is taken from x 0, y 128 of the sheet.
    const int32_t j = gPage.iconPage * 25 + i;
    const bool earned = gPage.earned[j] == 1;
    if (earned) hobiSetIconPanelCell(i % 5, i / 5, 32.0f * float(j % 8), 32.0f * float(j / 8));
    hobiShowIconPanelCell(i, earned ? 1 : 0);
  }
}

void OpenIcons() {
  hobiOpenIconPanel(1, kIconSheet);
  hobiSetIconPanelCursor(gPage.column, gPage.row);
  hobiSetIconPanelPage(gPage.iconPage);
  // The flags are read on each opening of the grid, and before FillIcons, which depends on them.
  for (int32_t j = 0; j < kNicknames; j++) gPage.earned[j] = kmvoraGetAdanaFlag(j);
  FillIcons();
  gPage.frames2 = 0;
}

void OpenNickname() {
  // The same numbering as in FillIcons: page 1, row 2, column 3 is 25 + 10 + 3 = 38.
  const int32_t j = gPage.iconPage * 25 + gPage.row * 5 + gPage.column;
  const char* category = kmvoraGetAdanaCategoryName(j);
  if (category == nullptr) GxoPrintf("Warning!: hobiMainMenu.c - kmvoraGetAdanaCategoryName() returned a NULL!\n");
  char title[40];
  // The precision caps the category at 16 bytes, which leaves room in `title` for the suffix. A
  // null category leaves the suffix alone.
  std::snprintf(title, sizeof title, "%.16s占い", category != nullptr ? category : "");
  kmhobiOpenFTD_Adana(title, kmvoraGetAdanaName(j), kmvoraGetAdanaText(j), kmhobiGetAdanaID(j, kmvoraGetAdanaIdx(j)));
}

void BackToList() {
  OpenList();
  gPage.panel = 0;
  kmhobiSetFieldInfoEnable(1);
  Go(kChoosing);
}

int32_t ShowingToday() {
  // Left and right count only while the panel is fully open, so a press during a change is
  // dropped.
  const bool idle = PanelStat(gPage.panel) == HOBI_PANEL_OPEN;
  if (idle && (Pressed(QUJ_PAD_RIGHT) || Pressed(QUJ_PAD_LEFT))) {
    ClosePanel(gPage.panel);
    // Both directions wrap: right from 4 gives 0, and left from 0 gives (0 + 5 - 1) % 5 = 4. Right
    // wins if both are pressed.
    gPage.panel = Pressed(QUJ_PAD_RIGHT) ? (gPage.panel + 1) % kPanels : (gPage.panel + kPanels - 1) % kPanels;
    Go(kPanelChange);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    if (gPage.panel == 4) {
      // the tarot panel closes itself on cross
      if (idle || kmhobiIsFTD_TarotClosing()) {
        GxoPlaySE(2);
        Go(kLeaving);
      }
    } else if (idle) {
      GxoPlaySE(2);
      ClosePanel(gPage.panel);
      Go(kLeaving);
    }
  }
  return HOBI_PAGE_STAY;
}

int32_t ShowingIcons() {
  // The pad is ignored for the first four frames after the grid opens. The counter then stays past
  // the limit, so flipping pages brings no new wait.
  if (++gPage.frames2 < 5) return HOBI_PAGE_STAY;
  // The cursor is fetched before the buttons are tested, so circle acts on the cell now under it.
  hobiGetIconPanelCursor(&gPage.column, &gPage.row);
  if (Pressed(QUJ_PAD_CIRCLE)) {
    if (gPage.earned[gPage.iconPage * 25 + gPage.row * 5 + gPage.column] == 1) {
      GxoPlaySE(0);
      hobiCloseIconPanel();
      // kNextOrBack counts its own five frames on this counter, so it has to start from zero.
      gPage.frames2 = 0;
      Go(kNextOrBack);
    } else {
      GxoPlaySE(2);
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    hobiCloseIconPanel();
    // Leaving with cross forgets the cell and page; choosing an icon keeps them for the return.
    gPage.column = gPage.row = gPage.iconPage = 0;
    Go(kLeaving);
  } else if (Pressed(QUJ_PAD_L) && gPage.iconPage == 1) {
    GxoPlaySE(0);
    gPage.iconPage = 0;
    hobiSetIconPanelPage(0);
    // The same 25 cells serve both pages, so each one has to be shown or hidden again after a
    // flip.
    FillIcons();
  } else if (Pressed(QUJ_PAD_R) && gPage.iconPage == 0) {
    GxoPlaySE(0);
    gPage.iconPage = 1;
    hobiSetIconPanelPage(1);
    FillIcons();
  }
  return HOBI_PAGE_STAY;
}

}  // namespace

void hobiMenuFortuneOpen() {
  // Cleared before OpenList, which puts the cursor on this entry.
  gPage.entry = 0;
  gPage.panel = 0;
  OpenList();
  Go(kChoosing);
}

int32_t hobiMenuFortuneUpdate() {
  switch (gPage.step) {
    case kChoosing:
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        gPage.entry = hobiGetMenuWinCursor(gPage.list);
        CloseList();
        kmhobiSetFieldInfoEnable(0);
        Go(kOpening);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        return HOBI_PAGE_BACK;
      }
      break;
    // Also reached from kNicknameGone with the entry still set to the nickname fortunes, which is
    // how the icon grid comes back.
    case kOpening:
      if (!After(5)) break;
      if (gPage.entry == kToday) {
        gPage.panel = 0;
        OpenPanel(0);
      } else if (gPage.entry == kNickname) {
        OpenIcons();
      } else {
        kmhobiOpenFTD_GrassList();
      }
      Go(kShowing);
      break;
    case kShowing:
      if (gPage.entry == kToday) return ShowingToday();
      if (gPage.entry == kNickname) return ShowingIcons();
      if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseFTD_GrassList();
        Go(kLeaving);
      }
      break;
    case kLeaving:
      if (gPage.frames < 5) {
        gPage.frames++;
        break;
      }
      // The icon grid is not polled, so the list returns right after the five frames. The other
      // entries wait until their panel reports closed.
      if (gPage.entry == kNickname) {
        OpenList();
        kmhobiSetFieldInfoEnable(1);
        Go(kChoosing);
      } else if ((gPage.entry == kToday ? PanelStat(gPage.panel) : kmhobiGetFTD_GrassListStat()) == HOBI_PANEL_CLOSED) {
        Go(kNextOrBack);
      }
      break;
    case kNextOrBack:
      // Today's fortune and the grass panel come through here only on the way back to the list;
      // for nicknames it leads on to the detail panel.
      if (gPage.entry != kNickname) {
        BackToList();
      } else if (++gPage.frames2 >= 5) {
        OpenNickname();
        Go(kNicknamePanel);
      }
      break;
    case kNicknamePanel:
      if (kmhobiGetFTD_AdanaStat() == HOBI_PANEL_OPEN && Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseFTD_Adana();
        Go(kNicknameGone);
      }
      break;
    case kNicknameGone:
      if (kmhobiGetFTD_AdanaStat() == HOBI_PANEL_CLOSED) Go(kOpening);
      break;
    case kPanelChange:
      if (After(16)) Go(kPanelOpen);
      break;
    case kPanelOpen:
      if (!After(5)) break;
      OpenPanel(gPage.panel);
      Go(kPanelSettle);
      break;
    case kPanelSettle:
      if (After(6)) Go(kShowing);
      break;
    default: break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuFortuneClose() {
  CloseList();
  if (hobiGetIconPanelState()->open) hobiCloseIconPanel();
  // One index per window is enough: 1 stands for panels 1 to 3, which share theirs.
  for (int32_t index : {0, 1, 4})
    if (PanelStat(index) == HOBI_PANEL_OPEN) ClosePanel(index);
  if (kmhobiGetFTD_AdanaStat() == HOBI_PANEL_OPEN) kmhobiCloseFTD_Adana();
  if (kmhobiGetFTD_GrassListStat() == HOBI_PANEL_OPEN) kmhobiCloseFTD_GrassList();
}

// The list handle is dropped, not closed, so hobiMenuFortuneClose has to run first if the list is
// up.
void hobiMenuFortuneReset() { gPage = kFreshPage; }

hobiMenuFortuneView hobiMenuFortuneGetView() {
  return {gPage.step, gPage.entry, gPage.panel, gPage.iconPage, gPage.list};
}
