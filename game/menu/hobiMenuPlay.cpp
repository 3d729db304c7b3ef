// The main menu's play page and its sub-pages (see hobiMenuPlay.h).
#include "game/menu/hobiMenuPlay.h"

#include "game/coop/hobiLanCntDwn.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiIconPanel.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiCrossword.h"
#include "game/menu/hobiJigsawWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiMenuBottleMail.h"
#include "game/menu/hobiStarPanelWin.h"
#include "game/menu/hobiUnchikuWin.h"
#include "game/state/hobiSmallData.h"
#include "game/state/tezRoom.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

namespace {

// Shows the play list and runs the sub-page behind each of its rows. The list's update stores the
// chosen row and asks the main menu for the sub-page, whose open, update and close are then found
// through the table kSubs. Four sub-pages share a five by five icon panel: circle picks a
// permitted cell and opens its window, and when that window has closed the panel is opened again
// with its cursor kept. Cross on the panel leads back to the list. Each row has its own step,
// cursor and frame counter in gPlay.
constexpr int32_t kCells = 25;
// One past the panel's last cell, 24, so the bonus puzzle never coincides with a puzzle on the
// panel.
constexpr int32_t kBonusPuzzle = 25;
// 246 - 222 + 1 = 25 items, one for each cell of the panel.
constexpr int32_t kFirstSearchItem = 222, kLastSearchItem = 246;
// The end slot is excluded: slots 200 to 399 are searched.
constexpr int32_t kHiddenFirstSlot = 200, kHiddenEndSlot = 400;
constexpr int32_t kSearchDescription = 2;  // the description window with the category alone

// Steps of the icon panel sub-pages.
enum SubStep : int32_t {
  kPanel = 0,          // the icon panel takes the pad
  // The number is reused: for the star panels step 1 is the choice on the panel, and for the
  // search path it is the way out.
  kPanelOpenItem = 1,  // a few frames, then the chosen item's window
  kPanelItem = 2,
  kPanelItemOpen = 3,  // the item's window until it has closed
  kPanelNone = 5,      // the star panels: nothing reachable, only cross leaves
  kPanelLeave = 6,     // the star panels: the panel has closed, back to the list
  kPanelReopen = 7,    // the star panels: the panel again
  kJigsawLeave = 99,
  kJigsawReopen = 100,
};

// column and row keep the panel's cursor between openings, cell is the last cell accepted with
// circle, and frames counts the calls spent waiting in the current step.
struct IconPage {
  int32_t step, column, row, cell, frames;
};

// There is one IconPage per row of the list, also for rows without an icon panel, so the row
// number can index it directly. obtained and completed are copies taken when the jigsaw panel
// opens.
struct Play {
  int32_t list;
  IconPage sub[HOBI_PLAY_ROWS];
  int32_t searchCount;
  uint8_t obtained[kCells], completed[kCells];
};
Play gPlay = {-1, {}, 0, {}, {}};

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }
// Reads the present state of co-op play, while the count-down below goes by the state at the
// menu's opening.
bool CoopPlay() { return (kmStatusFlags & KM_STATUS_LAN) != 0; }
bool Island() { return hobiMainMenuIsCoopIsland() != 0; }

void ShowCountDownAgain() {
  if (hobiMainMenuIsLanAtOpening() && kmhobiIsLANCntDwnShown() == 0) kmhobiShowLANCntDwn(1);
}

// On the island only the crossword and the jigsaw can be open, and neither during co-op play. The
// >= test relies on all the other rows coming from HOBI_PLAY_STAR_PANEL on.
bool RowRefused(int32_t row) {
  if (Island()) {
    if (row == HOBI_PLAY_CROSSWORD) return kmtezGetNetCrossWorldFlag() == 0 || CoopPlay();
    if (row == HOBI_PLAY_JIGSAW) return CoopPlay();
    return row >= HOBI_PLAY_STAR_PANEL;
  }
  return row == HOBI_PLAY_CROSSWORD && hobiIsMapOpen() == 0;
}

// ---- Icon panels

void OpenPanel(IconPage& p, const char* sheet) {
  hobiOpenIconPanel(0, sheet);
  hobiSetIconPanelCursor(p.column, p.row);
}

void ShowCell(int32_t i, bool show) {
  // The panel is 5 cells wide but the picture sheet 8 icons wide, each 32 by 32. Cell 13 sits in
  // column 3, row 2 of the panel and takes its icon from x 160, y 32.
  if (show) hobiSetIconPanelCell(i % 5, i / 5, 32.0f * float(i % 8), 32.0f * float(i / 8));
  hobiShowIconPanelCell(i, show ? 1 : 0);
}

// The cell under the panel's cursor, remembered for the next opening.
int32_t CursorCell(IconPage& p) {
  // Writes the cursor into the page as a side effect, which is what lets OpenPanel restore it.
  // Column 3, row 2 gives cell 13.
  hobiGetIconPanelCursor(&p.column, &p.row);
  return p.row * 5 + p.column;
}

// Sets the frame counter back so that a wait in the new step starts from 0.
void Go(IconPage& p, int32_t step) {
  p.step = step;
  p.frames = 0;
}

// Cross on a panel: it closes and the sub-page leaves through `step`.
bool PanelCross(IconPage& p, int32_t step) {
  if (!Pressed(QUJ_PAD_CROSS)) return false;
  GxoPlaySE(2);
  hobiCloseIconPanel();
  Go(p, step);
  return true;
}

// Circle on a panel: the cell chosen when `allowed` says so (the panel closes), else the refusal.
bool PanelCircle(IconPage& p, bool (*allowed)(int32_t cell), int32_t next) {
  if (!Pressed(QUJ_PAD_CIRCLE)) return false;
  const int32_t cell = CursorCell(p);
  if (!allowed(cell)) {
    GxoPlaySE(2);
    // A refusal also counts as handled: the panel and step stay, and the caller does not look at
    // cross in the same frame.
    return true;
  }
  GxoPlaySE(0);
  p.cell = cell;
  hobiCloseIconPanel();
  Go(p, next);
  return true;
}

// Sets the cursor back to the first cell, so only a return from an item's window keeps the
// position.
int32_t LeaveToList(IconPage& p) {
  p.column = p.row = 0;
  Go(p, kPanel);
  return HOBI_PAGE_BACK;
}

// The sub-page opens again (its panel) through the menu's sub-page step.
void Reopen(IconPage& p) {
  // The step must be back at kPanel before the menu opens the sub-page again, since the open
  // functions do not set it.
  Go(p, kPanel);
  hobiMainMenuSetStep(MAINMENU_STEP_OPEN_SUB);
}

// ---- Crossword

void CrosswordOpen() { kmhobiOpenCrossword(); }
// Waits for the crossword to close by itself, then brings back the count-down before returning to
// the list.
int32_t CrosswordUpdate() {
  if (kmhobiGetCrosswordStat() != HOBI_CROSS_CLOSED) return HOBI_PAGE_STAY;
  ShowCountDownAgain();
  return HOBI_PAGE_BACK;
}

// ---- Jigsaw

bool JigsawShown(int32_t cell) { return gPlay.obtained[cell] || gPlay.completed[cell]; }

void JigsawOpen() {
  IconPage& p = gPlay.sub[HOBI_PLAY_JIGSAW];
  // On the island there is no panel: the bonus puzzle opens at once, and JigsawUpdate only waits
  // for it to end.
  if (Island()) {
    voraJigsawOpen(kBonusPuzzle);
    return;
  }
  OpenPanel(p, "disc0:/PSP_GAME/USRDIR/data/window/2d/icon055.gim");
  for (int32_t i = 0; i < kCells; i++) {
    // The flags are reduced to 0 or 1 and kept until the panel is next opened, so the choice is
    // judged by what was drawn.
    gPlay.obtained[i] = kmvoraGetJigsawFlag(i) != 0;
    gPlay.completed[i] = kmvoraGetJigsawCompFlag(i) != 0;
    ShowCell(i, JigsawShown(i));
  }
}

int32_t JigsawUpdate() {
  IconPage& p = gPlay.sub[HOBI_PLAY_JIGSAW];
  if (Island()) {
    if (voraJigsawIsActive() != 0) return HOBI_PAGE_STAY;
    ShowCountDownAgain();
    return HOBI_PAGE_BACK;
  }
  switch (p.step) {
    case kPanel:
      if (!PanelCircle(p, JigsawShown, kPanelOpenItem)) PanelCross(p, kJigsawLeave);
      break;
    case kPanelOpenItem:
      // The window opens on the third call in this step.
      if (++p.frames < 3) break;
      // a completed puzzle whose obtained flag is clear has no window: the panel comes back
      if (gPlay.obtained[p.cell]) voraJigsawOpen(p.cell);
      Go(p, kPanelItemOpen);
      break;
    case kPanelItemOpen:
      if (voraJigsawIsActive() == 0) Go(p, kJigsawReopen);
      break;
    case kJigsawReopen: Reopen(p); break;
    case kJigsawLeave: return LeaveToList(p);
    default: Go(p, kPanel); break;
  }
  return HOBI_PAGE_STAY;
}

// ---- Star panels

bool StarPanelReachable(int32_t cell) { return kmvoraGetStarPanelCompFlag(cell) != 0 || cell == kmwemGetStarPanelID(); }

void StarPanelOpen() {
  OpenPanel(gPlay.sub[HOBI_PLAY_STAR_PANEL], "disc0:/PSP_GAME/USRDIR/data/window/2d/icon060.gim");
  const int32_t current = kmhobiGetStarPanelCurrent();
  // With no current panel, or one outside 0 to 24, nothing is drawn for it.
  if (current >= 0 && current < kCells) ShowCell(current, true);
  if (kmvoraGetStarPanelCompNum() > 0) {
    for (int32_t i = 0; i < kCells; i++) {
      if (kmvoraGetStarPanelCompFlag(i) == 0) continue;
      ShowCell(i, true);
      // The mark sets completed panels apart from the current one, which is drawn above without
      // it.
      hobiShowIconPanelMark(i, 1);
    }
  }
}

int32_t StarPanelUpdate() {
  IconPage& p = gPlay.sub[HOBI_PLAY_STAR_PANEL];
  switch (p.step) {
    case kPanel: {
      const int32_t current = kmhobiGetStarPanelCurrent();
      // A current panel that is already completed is not counted again. With none completed,
      // current panel 3 gives a total of 1 and the choice opens; with current -1 the total is 0
      // and only cross works.
      const bool inProgress = current >= 0 && current < kCells && kmvoraGetStarPanelCompFlag(current) == 0;
      Go(p, kmvoraGetStarPanelCompNum() + (inProgress ? 1 : 0) >= 1 ? kPanelOpenItem : kPanelNone);
      break;
    }
    case kPanelOpenItem:  // the panel's choice
      if (!PanelCircle(p, StarPanelReachable, kPanelItem)) PanelCross(p, kPanelLeave);
      break;
    case kPanelItem:
      kmhobiOpenStarPanel(p.cell);
      Go(p, kPanelItemOpen);
      break;
    case kPanelItemOpen:
      if (kmhobiGetStarPanelStat() == 0) Go(p, kPanelReopen);
      break;
    case kPanelReopen: Reopen(p); break;
    case kPanelNone:
      if (Pressed(QUJ_PAD_CIRCLE)) GxoPlaySE(2);
      PanelCross(p, kPanelLeave);
      break;
    case kPanelLeave: return LeaveToList(p);
    default: Go(p, kPanel); break;
  }
  return HOBI_PAGE_STAY;
}

// ---- Search path

bool SearchFound(int32_t cell) { return cell < gPlay.searchCount; }

void SearchOpen() {
  int32_t n = 0;
  for (int32_t slot = kHiddenFirstSlot; slot < kHiddenEndSlot; slot++) {
    const int32_t item = kmwemGetPlayerItemID(slot);
    // Only the number of matching slots matters: four of them make cells 0 to 3 selectable.
    if (item >= kFirstSearchItem && item <= kLastSearchItem) n++;
  }
  // There are 200 slots but 25 cells, so the count is capped to keep the drawing loop and
  // SearchFound inside the panel.
  gPlay.searchCount = n < kCells ? n : kCells;
  OpenPanel(gPlay.sub[HOBI_PLAY_SEARCH], "disc0:/PSP_GAME/USRDIR/data/window/2d/icon065.gim");
  for (int32_t i = 0; i < gPlay.searchCount; i++) ShowCell(i, true);
}

int32_t SearchUpdate() {
  IconPage& p = gPlay.sub[HOBI_PLAY_SEARCH];
  switch (p.step) {
    case kPanel:
      if (!PanelCircle(p, SearchFound, kPanelItem)) PanelCross(p, kPanelOpenItem);
      break;
    case kPanelOpenItem: return LeaveToList(p);  // (cross: back to the list)
    case kPanelItem:
      if (++p.frames < 3) break;
      // Cells stand for consecutive items: cell 4 describes item 226.
      kmhobiOpenItemDWin(kSearchDescription, kFirstSearchItem + p.cell);
      Go(p, kPanelItemOpen);
      break;
    case kPanelItemOpen:
      if (kmhobiGetItemDWinStat() != HOBI_DWIN_CLOSED) break;
      Go(p, kPanel);
      // The return value asks the menu for the sub-page again, where the other panels set the
      // menu's step through Reopen.
      return HOBI_PAGE_SUB;  // the sub-page opens again
    default: Go(p, kPanel); break;
  }
  return HOBI_PAGE_STAY;
}

// ---- Certificates

bool CertificatePassed(int32_t cell) { return kmvoraGetCertFlag(cell) != 0; }

void CertificateOpen() {
  OpenPanel(gPlay.sub[HOBI_PLAY_CERTIFICATE], "disc0:/PSP_GAME/USRDIR/data/window/2d/icon050.gim");
  if (kmvoraGetCertNum() > 0)
    for (int32_t i = 0; i < kCells; i++)
      if (CertificatePassed(i)) ShowCell(i, true);
}

// 4 is not used in SubStep, so it can share the step field without a clash.
enum CertStep : int32_t { kCertLeave = 4 };

int32_t CertificateUpdate() {
  IconPage& p = gPlay.sub[HOBI_PLAY_CERTIFICATE];
  switch (p.step) {
    case kPanel:
      if (!PanelCircle(p, CertificatePassed, kPanelOpenItem)) PanelCross(p, kCertLeave);
      break;
    case kPanelOpenItem:
      // The frames are counted only while the certificate window reports 0, so the wait starts
      // after an earlier window has gone.
      if (kmhobiGetCertWinStat() != 0 || ++p.frames < 3) break;
      kmhobiOpenCertWin(p.cell);
      Go(p, kPanelItem);
      break;
    case kPanelItem:
      // Cross counts only while the window reports 1; the panel returns once it reports 0.
      if (kmhobiGetCertWinStat() == 1 && Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseCertWin();
        Go(p, kPanelItemOpen);
      }
      break;
    case kPanelItemOpen:
      if (kmhobiGetCertWinStat() == 0) Reopen(p);
      break;
    case kCertLeave: return LeaveToList(p);
    default: Go(p, kPanel); break;
  }
  return HOBI_PAGE_STAY;
}

// ---- Trivia

void TriviaOpen() {
  GxoPlaySE(3);
  kmhobiOpenUnchikuBook();
}
int32_t TriviaUpdate() {
  const int32_t stat = kmhobiGetUnchikuStat();
  // Closing with cross does not leave at once: the page goes back only when the book reports 0.
  if (stat == 0) return HOBI_PAGE_BACK;
  if (stat == 1 && Pressed(QUJ_PAD_CROSS)) {  // (-1: the book's own pages are open)
    GxoPlaySE(2);
    kmhobiCloseUnchiku();
  }
  return HOBI_PAGE_STAY;
}

// Fills the close entry of rows that need no closing, so the table can be called without a null
// test.
void Nothing() {}

struct Sub {
  void (*open)();
  int32_t (*update)();
  void (*close)();
};
// Indexed by row, so the entries must keep the order of the rows and of the list's texts.
constexpr Sub kSubs[HOBI_PLAY_ROWS] = {
    {CrosswordOpen, CrosswordUpdate, Nothing},
    {JigsawOpen, JigsawUpdate, Nothing},
    {StarPanelOpen, StarPanelUpdate, Nothing},
    {SearchOpen, SearchUpdate, Nothing},
    {CertificateOpen, CertificateUpdate, Nothing},
    {hobiMenuBottleMailOpen, hobiMenuBottleMailUpdate, hobiMenuBottleMailClose},
    {TriviaOpen, TriviaUpdate, Nothing},
};
// A row out of range falls back to the first entry instead of reading past the table.
const Sub& SubOf(int32_t row) { return kSubs[row >= 0 && row < HOBI_PLAY_ROWS ? row : 0]; }

}  // namespace

void hobiMenuPlayOpen() {
  // The field info is on while the list shows and is switched off when a sub-page is chosen.
  kmhobiSetFieldInfoEnable(1);
  const float box[4] = {32, 40, -16, 96};
  gPlay.list = hobiCreateMenuWin(
      0, box, 0,
      Island() ? "クロスワード<n>ボーナスジグソー<n>星座パネル<n>探し道<n>資格試験<n>ボトルメール<n>マイうんちく集"
               : "クロスワード<n>ジグソーパズル<n>星座パネル<n>探し道<n>資格試験<n>ボトルメール<n>マイうんちく集");
  hobiOpenMenuWin(gPlay.list);
  for (int32_t row = 0; row < HOBI_PLAY_ROWS; row++)
    if (RowRefused(row)) hobiDisableMenuWinItem(gPlay.list, row);
}

int32_t hobiMenuPlayUpdate() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = hobiGetMenuWinCursor(gPlay.list);
    // The rows are judged again here and not only greyed at opening, because co-op play or the map
    // state may have changed since.
    if ((Island() && CoopPlay()) || row < 0 || row >= HOBI_PLAY_ROWS || RowRefused(row)) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    // The row must be stored before HOBI_PAGE_SUB is returned, as it tells the menu which sub-page
    // is meant.
    hobiMainMenuSetSubSelection(row);
    kmhobiSetFieldInfoEnable(0);
    GxoPlaySE(0);
    return HOBI_PAGE_SUB;
  }
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuPlayClose() {
  hobiCloseMenuWin(gPlay.list);
  gPlay.list = -1;
}

int32_t hobiMenuPlayGetList() { return gPlay.list; }

void hobiMenuPlaySubOpen(int32_t row) { SubOf(row).open(); }
int32_t hobiMenuPlaySubUpdate(int32_t row) { return SubOf(row).update(); }
void hobiMenuPlaySubClose(int32_t row) { SubOf(row).close(); }

// Clears steps and cursors but not the list's handle, which hobiMenuPlayClose gives back. The
// jigsaw copies can stay, since JigsawOpen fills them before the panel uses them.
void hobiMenuPlayReset() {
  for (IconPage& p : gPlay.sub) p = {};
  gPlay.searchCount = 0;
  hobiMenuBottleMailReset();
}

// An invalid row reads the first row's step.
int32_t hobiMenuPlayGetSubStep(int32_t row) { return gPlay.sub[row >= 0 && row < HOBI_PLAY_ROWS ? row : 0].step; }
int32_t hobiMenuPlayGetSearchCount() { return gPlay.searchCount; }
