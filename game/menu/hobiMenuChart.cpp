// The main menu's chart and guardian angel pages (see hobiMenuChart.h).
#include "game/menu/hobiMenuChart.h"

#include "game/events/bixGuardAngel.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/menu/hobiSendMessage.h"
#include "game/menu/hobiStatusWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemItem.h"
#include "gxo/GxoSfx.h"

namespace {

// Runs two menu pages as step machines: the chart page on gChart and the guardian angel page on
// gAngel. The menu opens a page, calls its update function, which runs the handler of the current
// step, and leaves when that returns HOBI_PAGE_BACK. A choice closes the window on screen and
// moves to a step that waits a few frames before it opens the next one, so windows follow each
// other instead of overlapping. The chosen row and entry stay in the state, so a list that comes
// back has its cursor where the player left it.
bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// ---- Chart

enum ChartStep : int32_t {
  kChartList = 0,    // the chart list
  kChartOpen = 1,    // a few frames, then the row's window or diagnosis list
  kDiagnosis = 2,    // the diagnosis list of five results
  kSendMessage = 3,  // the send-message window until cross
  kAnalysis = 4,     // an analysis window until cross
  kChartBack = 5,    // the window has closed: the chart list again
  kResultOpen = 6,   // the result of the diagnosis entry, once the last one has closed
  kResult = 7,       // the result page: left and right step through the diagnosis, cross leaves
  kResultLeave = 8,  // the diagnosis list again once the result has closed
};
// Rows 0 to 3 are diagnoses, 4 to 6 are analyses and 7 is the send-message window. The handlers
// compare against these bounds, so rows cannot be reordered without changing them.
enum ChartRow : int32_t { kFirstAnalysis = 4, kSendMessageRow = 7 };
constexpr int32_t kSendMessageFlag = 27;
constexpr int32_t kResultsPerDiagnosis = 5;
constexpr const char* kNotAnalysed = "分析を受けていません";
constexpr const char* kAnalysisTitles[3] = {"アメショーのタイプ分析", "アメショーのあだな分析", "アメショーの長所分析"};

// `row` is the chart list row and `sub` the result within a diagnosis, 0 to 4. Both outlive the
// step that set them, because the later steps use them to find the window to poll and the cursor
// to restore.
struct Chart {
  int32_t step, row, sub, frames;
};
Chart gChart = {kChartList, 0, 0, 0};

// Clearing the count with each change lets ChartAfter measure from the entry into the step.
void ChartGo(int32_t step) {
  gChart.step = step;
  gChart.frames = 0;
}
// Counts by being called, so a step must call it once per update. Placed after a window test in a
// condition, it starts counting only when that test lets it run.
bool ChartAfter(int32_t n) { return ++gChart.frames >= n; }

bool HasText(const char* t) { return t != nullptr && t[0] != 0; }

// Results are numbered straight through the four diagnoses, five to each: row 2 with sub 3 is
// result 13.
void ShowResult() {
  const int32_t r = gChart.row * kResultsPerDiagnosis + gChart.sub;
  const char* text = kmvoraGetPsyTestText(r);
  if (HasText(text)) {
    kmhobiOpenPsyResult(kmhobiGetPsyTraitName(r), text, kmvoraGetPsyTestLevel(r));
  } else {
    kmhobiOpenPsyResult(kmhobiGetPsyTraitName(r), kNotAnalysed, 0);
  }
}

void OpenAnalysis() {
  // Rows 4, 5 and 6 become analyses 0, 1 and 2. The fixed titles are used only when there is no
  // text; otherwise the analysis type serves as the title.
  const int32_t k = gChart.row - kFirstAnalysis;
  const char* text = kmvoraGetPsyKensaText(k);
  if (HasText(text)) {
    kmhobiOpenPsyKensaResult(kmvoraGetPsyKensaType(k), text);
  } else {
    kmhobiOpenPsyKensaResult(kAnalysisTitles[k], kNotAnalysed);
  }
}

int32_t ChartList() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = kmhobiGetPsyMenuCursor();
    // The send-message row stays refused with the error sound until its event flag is set.
    if (row < 0 || row > kSendMessageRow || (row == kSendMessageRow && kmvoraGetEventFlag(kSendMessageFlag) == 0)) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    kmhobiClosePsyMenu();
    GxoPlaySE(0);
    gChart.row = row;
    // The field info goes off here for analyses only. A diagnosis keeps it until one of its
    // results is opened.
    if (row >= kFirstAnalysis && row < kSendMessageRow) kmhobiSetFieldInfoEnable(0);
    ChartGo(kChartOpen);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

void ChartOpen() {
  // The send-message row has to be tested first, because 7 also passes the analysis test below.
  if (gChart.row == kSendMessageRow) {
    if (!ChartAfter(2)) return;
    kmhobiOpenSendMessage();
    ChartGo(kSendMessage);
  } else if (gChart.row >= kFirstAnalysis) {
    if (!ChartAfter(5)) return;
    OpenAnalysis();
    ChartGo(kAnalysis);
  } else {
    if (!ChartAfter(5)) return;
    kmhobiOpenPsyTraitMenu(gChart.row);
    ChartGo(kDiagnosis);
  }
}

void Diagnosis() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    GxoPlaySE(0);
    gChart.sub = kmhobiGetPsyTraitMenuCursor();
    if (gChart.sub < 0 || gChart.sub >= kResultsPerDiagnosis) gChart.sub = 0;
    kmhobiClosePsyTraitMenu();
    kmhobiSetFieldInfoEnable(0);
    ChartGo(kResultOpen);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiClosePsyTraitMenu();
    ChartGo(kChartBack);
  }
}

void Result() {
  // The frame count goes on while the window is still opening, so the two waits overlap. The pad
  // is read only when both are over.
  if (kmhobiGetPsyResultStat() != 1 || gChart.frames < 5) {
    gChart.frames++;
    return;
  }
  if (Pressed(QUJ_PAD_LEFT) || Pressed(QUJ_PAD_RIGHT)) {
    GxoPlaySE(0);
    // Left adds 4 instead of subtracting 1, which keeps the remainder from going negative: from 0
    // it gives 4, from 3 it gives 7 % 5 = 2.
    const int32_t step = Pressed(QUJ_PAD_LEFT) ? kResultsPerDiagnosis - 1 : 1;
    gChart.sub = (gChart.sub + step) % kResultsPerDiagnosis;
    kmhobiClosePsyResult();
    // Stepping sideways goes through kResultOpen again, which waits for this window to close
    // before it shows the new result.
    ChartGo(kResultOpen);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiClosePsyResult();
    ChartGo(kResultLeave);
  }
}

// Shared by the two windows that only cross can leave. Cross counts only once the window reports
// 1, so a press during its opening is ignored.
void ChartWindow(int32_t (*stat)(), int32_t (*close)()) {
  if (stat() == 1 && Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    close();
    ChartGo(kChartBack);
  }
}

void ChartBack() {
  const bool message = gChart.row == kSendMessageRow;
  // The row tells which window was closed last, and the chart list stays away until that window
  // reports 0.
  const int32_t stat = message                        ? kmhobiGetSendMessageStat()
                       : gChart.row >= kFirstAnalysis ? kmhobiGetPsyKensaResultStat()
                                                      : kmhobiGetPsyTraitMenuOpen();
  if (stat != 0) return;
  // The send-message window returns at once and leaves the field info alone, since opening it
  // neither waited five frames nor turned the info off.
  if (!message && !ChartAfter(5)) return;
  if (!message) kmhobiSetFieldInfoEnable(1);
  kmhobiOpenPsyMenu();
  kmhobiSetPsyMenuCursor(gChart.row);
  ChartGo(kChartList);
}

// ---- Guardian angel

enum AngelStep : int32_t {
  kAngelList = 0,   // the angel list while the angel is out
  kAngelOpen = 1,   // five frames, then the entry
  kAngelEntry = 2,  // the soul orbs, the status window, or the angel leaving
  kAngelBack = 3,   // five frames, then the angel list again
  kAngelGone = 4,   // 15 frames, then the top list
};
// The values are the row numbers of the list built in OpenAngelList, so its text and this order
// must change together.
enum AngelEntry : int32_t { kSoul = 0, kStatus = 1, kSendBack = 2 };
constexpr uint32_t kSoulOrbs = 0x80;

// `list` is the menu window handle, -1 while closed. `fed` makes the way back to the list wait for
// the dialog that follows feeding.
struct Angel {
  int32_t step, entry, frames, list;
  uint8_t cancelled, fed;
};
Angel gAngel = {kAngelList, 0, 0, -1, 0, 0};

void AngelGo(int32_t step) {
  gAngel.step = step;
  gAngel.frames = 0;
}

void OpenAngelList() {
  const float box[4] = {32, 40, -16, 96};
  gAngel.list = hobiCreateMenuWin(0, box, 0, "ソウル<n>ステータス<n>もどす");
  hobiOpenMenuWin(gAngel.list);
  // `entry` survives the trip into an entry, so the list reopens on the row last chosen.
  hobiSetMenuWinCursor(gAngel.list, gAngel.entry);
}
void CloseAngelList() {
  hobiCloseMenuWin(gAngel.list);
  gAngel.list = -1;
}

// This forgets the list handle without closing the window, so a list still on screen has to go
// through CloseAngelList first.
void ResetAngel() { gAngel = {kAngelList, 0, 0, -1, 0, 0}; }

void AngelEntryStep() {
  switch (gAngel.entry) {
    case kSoul: {
      if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return;
      const int32_t slot = kmhobiGetItemWinSelect();
      if (Pressed(QUJ_PAD_CIRCLE) && slot >= 0) {
        GxoPlaySE(0);
        // The item id is read from the slot before one is removed, as the slot need not hold it
        // afterwards.
        kmbixFeedGuardAngel(kmwemGetPlayerItemID(slot));
        kmhobiRemoveOneItem(slot);
        kmhobiCloseItemWin();
        gAngel.fed = 1;
        AngelGo(kAngelBack);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseItemWin();
        gAngel.cancelled = 1;
        AngelGo(kAngelBack);
      }
      break;
    }
    case kStatus:
      if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseSoulStatus();
        AngelGo(kAngelBack);
      }
      break;
    // Sending back has no window to wait for: kmbixReturnGuardAngel was already called in
    // kAngelOpen.
    default:
      CloseAngelList();
      AngelGo(kAngelGone);
      break;
  }
}

}  // namespace

void hobiMenuChartReset() {
  gChart = {kChartList, 0, 0, 0};
  ResetAngel();
}

// Only the step is set, so the row and diagnosis entry stay as they were until hobiMenuChartReset.
void hobiMenuChartOpen() {
  kmhobiOpenPsyMenu();
  gChart.step = kChartList;
}

int32_t hobiMenuChartUpdate() {
  switch (gChart.step) {
    case kChartList: return ChartList();
    case kChartOpen: ChartOpen(); break;
    case kDiagnosis: Diagnosis(); break;
    case kSendMessage: ChartWindow(kmhobiGetSendMessageStat, kmhobiCloseSendMessage); break;
    case kAnalysis: ChartWindow(kmhobiGetPsyKensaResultStat, kmhobiClosePsyKensaResult); break;
    case kChartBack: ChartBack(); break;
    case kResultOpen:
      // The five frames start only after the old result has closed, because ChartAfter is not
      // reached before that.
      if (kmhobiGetPsyResultStat() != 0 || !ChartAfter(5)) break;
      ShowResult();
      ChartGo(kResult);
      break;
    case kResult: Result(); break;
    case kResultLeave:
      if (kmhobiGetPsyResultStat() != 0 || !ChartAfter(5)) break;
      kmhobiSetFieldInfoEnable(1);
      kmhobiOpenPsyTraitMenu(gChart.row);
      // `sub` follows the left and right steps, so the cursor lands on the result seen last, not
      // the one first opened.
      kmhobiSetPsyTraitMenuCursor(gChart.sub);
      ChartGo(kDiagnosis);
      break;
    default: ChartGo(kChartList); break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuChartClose() { kmhobiClosePsyMenu(); }

void hobiMenuAngelOpen() {
  OpenAngelList();
  gAngel.step = kAngelList;
}

int32_t hobiMenuAngelUpdate() {
  // Tested ahead of the steps, so the page can end from whichever one it is in.
  if (kmbixGetGuardAngelHP() == 0) {
    // the angel has spent its strength: the page ends once its message has gone
    if (hobiGetDialogStat() != HOBI_DIALOG_NONE) return HOBI_PAGE_STAY;
    CloseAngelList();
    // The angel's strength can run out with either window up, so both are dismissed without asking
    // which.
    kmhobiAbortItemWin();
    kmhobiCloseSoulStatus();
    ResetAngel();
    return HOBI_PAGE_BACK;
  }
  switch (gAngel.step) {
    case kAngelList:
      // The pad is ignored until the angel is out.
      if (kmbixIsGuardAngelOut() != 1) break;
      if (Pressed(QUJ_PAD_CIRCLE) && gAngel.list >= 0) {
        GxoPlaySE(0);
        gAngel.entry = hobiGetMenuWinCursor(gAngel.list);
        if (gAngel.entry < kSoul || gAngel.entry > kSendBack) gAngel.entry = kSoul;
        CloseAngelList();
        AngelGo(kAngelOpen);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        return HOBI_PAGE_BACK;
      }
      break;
    case kAngelOpen:
      if (++gAngel.frames < 5) break;
      if (gAngel.entry == kSoul) {
        kmhobiOpenItemWin(kSoulOrbs);
      } else if (gAngel.entry == kStatus) {
        kmhobiOpenSoulStatus();
      } else {
        kmbixReturnGuardAngel();
      }
      AngelGo(kAngelEntry);
      break;
    case kAngelEntry: AngelEntryStep(); break;
    case kAngelBack:
      // Leaving before the count means the five frames begin once the dialog is gone.
      if (gAngel.fed && hobiGetDialogStat() != HOBI_DIALOG_NONE) break;  // the angel's thanks first
      if (++gAngel.frames < 5) break;
      if (gAngel.fed) kmhobiShowFieldInfo();
      gAngel.fed = gAngel.cancelled = 0;
      OpenAngelList();
      AngelGo(kAngelList);
      break;
    case kAngelGone:
      if (++gAngel.frames < 15) break;
      ResetAngel();
      // This path moves the main menu itself to the top list, so the update still returns
      // HOBI_PAGE_STAY.
      hobiMainMenuSetStep(MAINMENU_STEP_OPEN_TOP);
      break;
    default: AngelGo(kAngelList); break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuAngelClose() {
  CloseAngelList();
  ResetAngel();
}

hobiMenuChartView hobiMenuChartGetView() {
  return {gChart.step, gChart.row, gChart.sub, gAngel.step, gAngel.entry, gAngel.list};
}
