// The bottle mail windows (see hobiBottleMailWin.h). Compiled with Shift-JIS literals.
#include "game/comm/hobiBottleMailWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/comm/commSprites.h"
#include "game/comm/hobiBMEditWin.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/voraPsyData.h"
#include "game/state/voraTextChunk.h"
#include "game/state/wemItem.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

using comm::kEdge;
using comm::kInk;

namespace {

constexpr int32_t kTeikeiSection = 8;
constexpr int32_t kMailRows = 7, kTeikeiRows = 8;
// Ten two-byte characters. CopyRowText writes a NUL after them, so its output buffer needs at
// least 21 bytes, plus room for whatever the caller appends.
constexpr int32_t kRowTextBytes = 20;
constexpr float kListDepth = -20, kTextDepth = -15;
// The counter must pass this value, so a wait lasts five updates. It paces both the opening of the
// list and the pause between a choice and its reader.
constexpr int32_t kOpeningFrames = 4;

// The four choice windows.
enum ChoiceWin : int32_t { CHOICE_MENU, CHOICE_ADDRESS, CHOICE_EDIT, CHOICE_ATTACH, CHOICE_COUNT };

// One record serves all three kinds of list, so just one list can be open at a time. index counts
// from the start of the whole list and top is the entry on the first visible row; the cursor row
// is index - top.
struct hobiBMListWin {
  hobiGWinC frame;
  char title[23];  // 22 bytes and a terminator
  char numbers[8][13];
  char rows[8][kHobiBMRowBytes];
  int8_t kind;
  uint8_t chosen;
  int32_t storedCursor;
  int32_t count, index, top;
};

// state runs OPENING, OPEN, CLOSING, CLOSED. A choice takes a detour from OPEN through CHOSEN and
// READING and comes back by way of OPENING, with index and top kept.
struct ListModule {
  hobiBMListWin win;
  int32_t state;
  // A request, not an action: ListOpenFrame acts on it in the next update that finds the list
  // OPEN, so a close asked for during the opening waits until the opening has finished.
  uint8_t closeRequest;
  int32_t counter;
  uint8_t caller, hidden, frozen;
};

// The reader keeps its own copies of the strings, so the mail or phrase it was opened with may go
// out of scope at once.
struct hobiBMReadWin {
  uint8_t kind;
  char title[21];
  char text[256];
  char item[25];
  uint8_t caller;
  float compatibility;
  float depth;
  hobiFrame frame;
  int32_t line[5];
  int32_t extra[4];
  int32_t state;
  uint8_t closeRequest;
};

// Menu handles by ChoiceWin; -1 while a window is not open.
int32_t gChoice[CHOICE_COUNT];
uint8_t gBottle;
ListModule gList;
hobiBMReadWin gRead;
// Points into a memory section that other code can reset. Go through TeikeiLoaded before using it;
// a pointer that is merely non-null may be stale.
const void* gTeikei;
uint32_t gTeikeiSize;
hobiBMTagExpander gExpand;
// Holds 20 bytes of text, the two-byte ellipsis and a NUL. kmhobiGetBMTagText returns this buffer,
// so its next call overwrites the earlier result.
char gTagText[24];
char gTagDate[16];

// ---- Shared

bool TeikeiLoaded();

int32_t PageRows() { return gList.win.kind == HOBI_BMLIST_TEIKEI ? kTeikeiRows : kMailRows; }

// Copies a mail text into out, "<n>" skipped, up to 20 bytes of whole characters (a two-byte character
// is never cut in half); *full is set when the 20 bytes are used up (or the next character does not
// fit in them). The bytes copied.
int32_t CopyRowText(const char* text, char* out, bool* full) {
  int32_t n = 0;
  *full = false;
  for (const char* p = text; *p != 0;) {
    // The tag is tested at the start of a character, never inside one, because p moves on by whole
    // characters.
    if (std::strncmp(p, "<n>", 3) == 0) {
      p += 3;
      continue;
    }
    const uint8_t b = uint8_t(*p);
    // The two ranges are Shift-JIS lead bytes. The test of p[1] treats a lead byte at the very end
    // of the text as one byte; counting it as two would step over the terminator and read on past
    // the text.
    const int32_t w = ((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) && p[1] != 0 ? 2 : 1;
    // With 19 bytes copied, a two-byte character would make 21, so the copy stops at 19 and
    // reports full. A one-byte character would still fit.
    if (n + w > kRowTextBytes) {
      *full = true;
      break;
    }
    std::memcpy(out + n, p, size_t(w));
    n += w;
    p += w;
    if (n == kRowTextBytes) {
      *full = true;
      break;
    }
  }
  out[n] = 0;
  return n;
}

// ---- Choice windows

void OpenChoice(ChoiceWin which, const char* rows, float width) {
  const float box[4] = {32, 40, -20, width};
  gChoice[which] = hobiCreateMenuWin(0, box, 0, rows);
  hobiOpenMenuWin(gChoice[which]);
}

void CloseChoice(ChoiceWin which) {
  hobiCloseMenuWin(gChoice[which]);
  gChoice[which] = -1;
}

// ---- The list

void FormatRows() {
  hobiBMListWin& w = gList.win;
  std::memset(w.rows, 0, sizeof w.rows);
  std::memset(w.numbers, 0, sizeof w.numbers);
  const int32_t page = PageRows();
  for (int32_t r = 0; r < page; r++) {
    const int32_t i = w.top + r;
    if (i >= w.count) break;
    if (w.kind == HOBI_BMLIST_TEIKEI) {
      // The remainder keeps the number to three digits at most, so the label needs no more than 6
      // + 3 bytes and a NUL of its 13.
      std::snprintf(w.numbers[r], sizeof w.numbers[r], "定型文%02d", static_cast<int>((i + 1) % 1000));
      char phrase[kHobiBMTeikeiTextBytes];
      kmhobiGetBMTeikeiText(i, phrase);
      bool full = false;
      const int32_t n = CopyRowText(phrase, w.rows[r], &full);
      // Phrase rows do not look at full: the ellipsis follows the text whether or not it was cut.
      std::snprintf(w.rows[r] + n, sizeof w.rows[r] - size_t(n), "…");
      continue;
    }
    bmdata mail;
    const int32_t got = w.kind == HOBI_BMLIST_RECEIVED ? kmhobiGetBMRData(i, &mail) : kmhobiGetBMData(i, &mail);
    if (got < 0) continue;
    hobiFormatBMRow(&mail, w.rows[r]);
  }
}

void PlaceCursorAndBar() {
  hobiBMListWin& w = gList.win;
  hobiSetGWinC_Cursor(&w.frame, w.index - w.top);
  hobiSetGWinC_ScrollBar(&w.frame, w.top, w.index - w.top);
}

// Needs kind and count set beforehand: kind picks the layout and the page length, count decides on
// the scroll bar and the number of cursor rows.
void BuildList() {
  hobiBMListWin& w = gList.win;
  const bool teikei = w.kind == HOBI_BMLIST_TEIKEI;
  const int32_t page = PageRows();
  const hobiBox box = teikei ? hobiBox{320, 176, 80, 40, kListDepth} : hobiBox{320, 184, 80, 24, kListDepth};
  const float rowsTop = teikei ? 56 : 64;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  comm::ClearGWinC(&w.frame);
  hobiCreateGWinC(&w.frame, 2, tex, &box);
  hobiAddGWinC_UnderLine(&w.frame, page, 96, rowsTop, 256);
  const float height = 16.0f * float(page - 1);
  // The bar's step per entry, leaving 16 of the height free at the end. With 21 mails, height is
  // 16 x 6 = 96 and the step (96 - 16) / 20 = 4, so the last entry puts the bar at 80. The test of
  // count avoids a division by zero for a single entry.
  const float perRow = w.count > 1 ? (height - 16) / float(w.count - 1) : 0.0f;
  if (w.count > page) hobiAddGWinC_ScrollBar(&w.frame, 368, rowsTop, height, perRow);
  // An empty list still gets one cursor row.
  const int32_t cursorRows = std::max(1, std::min(w.count, page));
  const float cursor[5] = {96, rowsTop, kListDepth + 2, 256, 1.0f};
  hobiAddGWinC_Cursor(&w.frame, cursorRows, cursor, tex);
}

void ClearListRecord() {
  std::memset(&gList.win, 0, sizeof gList.win);
  // Has to follow the memset, which also covers the frame and would wipe the values set here.
  comm::ClearGWinC(&gList.win.frame);
}

// Does nothing unless the list is closed. The order inside matters: the record is cleared, then
// kind and count are set, because BuildList and FormatRows both depend on them. The window stays
// unseen until ListFrame has counted the opening.
void OpenList(hobiBMListKind kind, const char* title, int32_t count, hobiBMCaller caller) {
  if (gList.state != HOBI_BMLIST_CLOSED) return;
  ClearListRecord();
  hobiBMListWin& w = gList.win;
  w.kind = kind;
  w.count = count;
  BuildList();
  gList.state = HOBI_BMLIST_OPENING;
  gList.counter = 0;
  gList.closeRequest = 0;
  gList.hidden = gList.frozen = 0;
  // The longest title passed in, the one for received mails, is eleven two-byte characters: 22
  // bytes, which fills the field exactly. A longer one would be cut.
  std::snprintf(w.title, sizeof w.title, "%s", title);
  FormatRows();
  gList.caller = caller;
}

void HideList() { hobiHideGWinC(&gList.win.frame); }

void ReleaseList() {
  hobiHideGWinC(&gList.win.frame);
  hobiReleaseGWinC(&gList.win.frame);
}

void DropTeikei() {
  // If the block is already gone, the section may hold someone else's data, so it is left alone.
  // Otherwise the reset empties the whole section, not just the phrases.
  if (!TeikeiLoaded()) return;
  GxoResetMemSection(GXO_MEM_SECTION, kTeikeiSection);
  gTeikei = nullptr;
  gTeikeiSize = 0;
}

// Up/down and L/R on a list longer than a page; rows formatted again when the page moved.
void ScrollList() {
  hobiBMListWin& w = gList.win;
  // Taken before ScrollPage, which can move the cursor itself; the comparison below needs the old
  // row.
  const int32_t row = hobiGetGWinC_Cursor(&w.frame);
  if (comm::ScrollPage(&w.frame, PageRows(), w.count, &w.index, &w.top)) FormatRows();
  // the cursor row a move to an end of the list left
  if (hobiGetGWinC_Cursor(&w.frame) != row) w.storedCursor = hobiGetGWinC_Cursor(&w.frame);
  hobiSetGWinC_ScrollBar(&w.frame, w.top, w.index - w.top);
}

void DrawList() {
  const hobiBMListWin& w = gList.win;
  // The last page can be short: with 10 mails and top at 5, five rows are drawn instead of seven.
  const int32_t page = PageRows(), shown = std::min(page, w.count - w.top);
  if (w.kind == HOBI_BMLIST_TEIKEI) {
    for (int32_t r = 0; r < shown; r++) {
      const float y = 72 + 16.0f * float(r);
      hobiPrintfEdge(&kInk, &kEdge, "%s", 96, y, kTextDepth, w.numbers[r]);
      hobiPrintfEdge(&kInk, &kEdge, "%s", 176, y, kTextDepth, w.rows[r]);
    }
    return;
  }
  hobiPrintfEdge(&kInk, &kEdge, "%s", 96, 48, kTextDepth, w.title);
  hobiPrintfEdge(&kInk, &kEdge, "×%02d", 320, 48, kTextDepth, static_cast<int>(w.count));
  for (int32_t r = 0; r < shown; r++)
    hobiPrintfEdge(&kInk, &kEdge, "%s", 96, 80 + 16.0f * float(r), kTextDepth, w.rows[r]);
}

// Opens the reader that fits the list's kind. If the mail cannot be read, no reader opens, but
// ListFrame still goes on to READING, and the cross button leads back to the list.
void OpenReaderOnChoice() {
  const hobiBMListWin& w = gList.win;
  const int32_t i = w.top + hobiGetGWinC_Cursor(&w.frame);
  bmdata mail;
  switch (w.kind) {
    case HOBI_BMLIST_RECEIVED:
      if (kmhobiGetBMRData(i, &mail) < 0) break;
      kmhobiOpenBMRReadWin(mail.handlename, mail.text, mail.item_id, gList.caller, kmhobiGetBMAffinity(&mail));
      break;
    case HOBI_BMLIST_WRITTEN:
      if (kmhobiGetBMData(i, &mail) < 0) break;
      kmhobiOpenBMWReadWin(mail.handlename, mail.text, mail.item_id, gList.caller);
      break;
    default: {
      char title[21], text[kHobiBMTeikeiTextBytes];
      std::snprintf(title, sizeof title, "定型文%02d", static_cast<int>(i + 1));
      kmhobiGetBMTeikeiText(i, text);
      kmhobiOpenBMTeikeiReadWin(title, text);
      break;
    }
  }
}

int32_t CloseReaderOfKind() {
  switch (gList.win.kind) {
    case HOBI_BMLIST_RECEIVED: return kmhobiCloseBMRReadWin();
    case HOBI_BMLIST_WRITTEN: return kmhobiCloseBMWReadWin();
    default: return kmhobiCloseBMTeikeiReadWin();
  }
}

// One frame of the open list. A close request comes first, so it is honoured even while a dialog
// is up or the list is hidden or frozen. A dialog hides the list and blocks its input; hidden
// suppresses drawing and input, frozen input alone.
void ListOpenFrame() {
  hobiBMListWin& w = gList.win;
  if (gList.closeRequest) {
    ReleaseList();
    // CLOSING lasts until the next update, so ListStat reports 1 for this frame even though the
    // window has been released.
    gList.state = HOBI_BMLIST_CLOSING;
    if (w.kind == HOBI_BMLIST_TEIKEI) DropTeikei();
    return;
  }
  if (hobiGetDialogStat() > 0) {
    HideList();
    return;
  }
  if (gList.hidden)
    HideList();
  else
    hobiShowGWinC(&w.frame);
  const bool active = !gList.hidden && !gList.frozen;
  if (active && comm::Pressed(QUJ_PAD_TRIANGLE)) {
    if (w.count > 0) {
      GxoPlaySE(0);
      // SetListCursor limits the row to the page, not to the number of entries, so the cursor can
      // stand on a row without an entry; such a row is not chosen.
      if (w.top + hobiGetGWinC_Cursor(&w.frame) < w.count) {
        HideList();
        gList.state = HOBI_BMLIST_CHOSEN;
        // Together with the state this drives ListStat: -2 while CHOSEN, then -1 during READING
        // and the reopening, and 1 again once OPEN clears it.
        w.chosen = 1;
        hobiMsgTextSetDisp(0);
        return;
      }
    } else {
      GxoPlaySE(2);
    }
  }
  if (active && w.count > PageRows()) ScrollList();
  if (gList.hidden) return;
  DrawList();
  if (!gList.frozen) {
    hobiMoveGWinC_Cursor(&w.frame);
    // A list that fits on one page does not go through ScrollList, so index is taken from the
    // cursor here. top stays 0 in that case.
    if (w.count <= PageRows()) w.index = hobiGetGWinC_Cursor(&w.frame);
  }
}

void ListFrame() {
  switch (gList.state) {
    case HOBI_BMLIST_OPENING:
      gList.counter++;
      if (gList.counter == kOpeningFrames) hobiMsgTextSetDisp(1);
      if (gList.counter > kOpeningFrames) {
        hobiShowGWinC(&gList.win.frame);
        // index and top survive a visit to the reader, so the list comes back on the entry that
        // was read. It also applies a cursor set while the list was still opening.
        PlaceCursorAndBar();
        gList.state = HOBI_BMLIST_OPEN;
        gList.counter = 0;
        gList.win.chosen = 0;
      }
      break;
    case HOBI_BMLIST_OPEN: ListOpenFrame(); break;
    case HOBI_BMLIST_CLOSING:
      gList.state = HOBI_BMLIST_CLOSED;
      gList.closeRequest = 0;
      break;
    case HOBI_BMLIST_CHOSEN:
      gList.counter++;
      if (gList.counter > kOpeningFrames) {
        OpenReaderOnChoice();
        gList.state = HOBI_BMLIST_READING;
        // The reset matters for the way back: READING returns to OPENING without touching the
        // counter, which must start from 0 there.
        gList.counter = 0;
      }
      break;
    case HOBI_BMLIST_READING:
      if (comm::Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        // This just files a request. ReaderFrame runs later in the same update and frees the
        // reader, and the next update closes it, well before the list reappears after five
        // updates.
        CloseReaderOfKind();
        gList.state = HOBI_BMLIST_OPENING;
      }
      break;
    default: break;
  }
}

// 0 closed, 1 open, -2 an entry was just chosen, -1 its reader is up or the list is coming back
// from it.
int32_t ListStat() {
  if (gList.state == HOBI_BMLIST_CLOSED && gList.closeRequest == 0) return 0;
  if (gList.win.chosen) return gList.state == HOBI_BMLIST_CHOSEN ? -2 : -1;
  return 1;
}

// The entry's number in the whole list, or -1 when the list is empty.
int32_t ListSelect() {
  if (gList.win.count <= 0) return -1;
  return hobiGetGWinC_Cursor(&gList.win.frame) + gList.win.top;
}

int32_t CloseList() {
  // In CHOSEN and READING the request is dropped, though the result is still 1; poll the state to
  // learn whether the list has closed.
  if (gList.state == HOBI_BMLIST_OPENING || gList.state == HOBI_BMLIST_OPEN) gList.closeRequest = 1;
  return 1;
}

// Closes at once from whatever state the list is in, without waiting for an update. The request is
// cleared as well, because ListStat gives 0 only when both state and request are clear.
void ReleaseListNow() {
  ReleaseList();
  if (gList.win.kind == HOBI_BMLIST_TEIKEI) DropTeikei();
  gList.state = HOBI_BMLIST_CLOSED;
  gList.closeRequest = 0;
}

void SetListCursor(int32_t row) {
  const int32_t page = PageRows();
  // row is a row of the visible page, not an entry: on a mail list, 9 becomes 6. With top at 3
  // that selects entry 9.
  row = std::clamp(row, 0, page - 1);
  hobiSetGWinC_Cursor(&gList.win.frame, row);
  gList.win.index = gList.win.top + row;
}

// ---- The reader

// The phrases in memory: a block the window section still holds (a caller may have emptied the section
// since the load).
bool TeikeiLoaded() {
  uint32_t size = 0;
  if (gTeikei != nullptr && GxoLoadedBlockSize(gTeikei, &size)) return true;
  gTeikei = nullptr;
  gTeikeiSize = 0;
  return false;
}

bool LoadTeikei() {
  // Calling this again is cheap: a block still in memory is kept and not read a second time.
  if (TeikeiLoaded()) return true;
  gTeikei = GxoLoadFile(kHobiBMTeikeiPath, GXO_MEM_SECTION, kTeikeiSection);
  if (gTeikei == nullptr) {
    GxoPrintf("!!Error!! in hobiLoadBMTeikeiText() - read %s failed\n", kHobiBMTeikeiPath);
    return false;
  }
  uint32_t size = 0;
  // The size goes to kmvoraGetTextChunk along with the pointer, so the two must be set and cleared
  // together.
  gTeikeiSize = GxoLoadedBlockSize(gTeikei, &size) ? size : 0;
  return true;
}

void ClearReader() {
  std::memset(&gRead, 0, sizeof gRead);
  // Sprite handles use -1 for none; the memset alone would leave them at 0.
  comm::SetAll(gRead.frame.sprite, 9, -1);
  comm::SetAll(gRead.line, 5, -1);
  comm::SetAll(gRead.extra, 4, -1);
}

void BuildReader() {
  hobiBMReadWin& r = gRead;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const hobiBox box = {320, 200, 80, 24, -20};
  const hobiColor white = {1, 1, 1, 0.9f};
  hobiCreateFrame(&r.frame, 2, tex, &box, &white);
  const hobiColor rule = {170 / 255.0f, 190 / 255.0f, 220 / 255.0f, 1};
  // DrawReader starts its text at the same heights, 96 for a phrase and 80 for a mail. Change them
  // together, or the text leaves its rules. For a mail the rules lie at 81, 105, 129, 153 and 177.
  const float top = r.kind == HOBI_BMREAD_TEIKEI ? 96 : 80;
  for (int32_t k = 0; k < 5; k++) r.line[k] = comm::Plain(96, top + 1 + 24.0f * float(k), 288, 1, rule, -19);
  if (r.kind == HOBI_BMREAD_TEIKEI) return;
  // The item field: the label's rule, the field's rule and its end mark (at x 200 for a script, whose
  // reader has no field rule).
  r.extra[0] = comm::Plain(96, 209, 40, 1, rule, -19);
  if (r.caller != HOBI_BM_CALLER_SCRIPT) r.extra[1] = comm::Plain(144, 209, 160, 1, rule, -19);
  r.extra[2] = comm::Plain(r.caller == HOBI_BM_CALLER_SCRIPT ? 200 : 304, 205, 4, 4, rule, -19);
}

void ShowReader(bool on) {
  hobiShowFrame(&gRead.frame, on ? 1 : 0);
  comm::ShowAll(gRead.line, 5, on);
  comm::ShowAll(gRead.extra, 4, on);
}

// Safe to reach once per reader: the handles go back to -1 so that nothing still refers to
// released sprites.
void FreeReader() {
  ShowReader(false);
  hobiReleaseFrame(&gRead.frame);
  comm::SetAll(gRead.frame.sprite, 9, -1);
  comm::ReleaseAll(gRead.line, 5);
  comm::ReleaseAll(gRead.extra, 4);
}

// Item name of a mail: "なし" for none; false for an item the game does not have.
bool ItemName(int32_t itemId, char* out, size_t size) {
  if (itemId < 0) {
    std::snprintf(out, size, "なし");
    return true;
  }
  // The range test comes before the lookup, so an id at or above WEM_ITEM_MAX does not reach the
  // item table.
  const char* name = itemId < WEM_ITEM_MAX ? kmwemGetItemDataName(itemId) : nullptr;
  if (name == nullptr) return false;
  std::snprintf(out, size, "%.24s", name);
  return true;
}

void OpenReader(hobiBMReadKind kind, const char* title, const char* text, int32_t itemId, int32_t caller,
                float compatibility) {
  if (gRead.state != HOBI_BMREAD_CLOSED) return;
  char item[25] = {};
  // Checked before ClearReader, so a refused mail leaves the record as it was and the reader
  // closed. Phrases have no item and skip the check.
  if (kind != HOBI_BMREAD_TEIKEI && !ItemName(itemId, item, sizeof item)) {
    GxoPrintf("hobi bottle mail: a mail with item %d is not shown\n", static_cast<int>(itemId));
    return;
  }
  // Wipes the whole record, so title and text must not point into gRead.
  ClearReader();
  gRead.kind = kind;
  // Twelve bytes of name, eight of "さんから" and a NUL make 21, exactly the size of the field.
  std::snprintf(gRead.title, sizeof gRead.title, "%s", title);
  std::snprintf(gRead.text, sizeof gRead.text, "%s", text);
  if (kind != HOBI_BMREAD_TEIKEI) {
    std::memcpy(gRead.item, item, sizeof item);
    gRead.caller = uint8_t(caller == HOBI_BM_CALLER_SCRIPT ? HOBI_BM_CALLER_SCRIPT : HOBI_BM_CALLER_MENU);
    gRead.compatibility = compatibility;
  }
  gRead.depth = -16;
  BuildReader();
  gRead.state = HOBI_BMREAD_BUILT;
}

// "<name>さんから" / "<name>さんへ": the first 12 bytes of the name.
void MailTitle(const char* handlename, const char* suffix, char* out, size_t size) {
  std::snprintf(out, size, "%.12s%s", handlename != nullptr ? handlename : "", suffix);
}

void DrawReader() {
  const hobiBMReadWin& r = gRead;
  const hobiTextColor colour = {kInk, kEdge};
  if (r.kind == HOBI_BMREAD_TEIKEI) {
    hobiPrintfEdge(&kInk, &kEdge, "%s", 96, 64, r.depth, r.title);
    const hobiPos pos = {96, 96, r.depth};
    hobiDrawTextWrapColor(&pos, 18, &colour, r.text, 8);
    return;
  }
  hobiPrintfEdge(&kInk, &kEdge, "%s", 96, 48, r.depth, r.title);
  const hobiPos pos = {96, 80, r.depth};
  hobiDrawTextWrapColor(&pos, 18, &colour, r.text, 8);
  hobiPrintfEdge(&kInk, &kEdge, "%s", 96, 208, r.depth, "添付");
  hobiPrintfEdge(&kInk, &kEdge, "%s", 144, 208, r.depth, r.item);
  if (r.kind != HOBI_BMREAD_RECEIVED) return;
  // A real affinity has to lie above kHobiBMAffinityHidden to be printed as a number. The hidden
  // value itself gives question marks, and anything below it gives dashes.
  if (r.compatibility > kHobiBMAffinityHidden)
    hobiPrintfEdge(&kInk, &kEdge, "%.1f％", 336, 48, r.depth, double(r.compatibility));
  else
    hobiPrintfEdge(&kInk, &kEdge, "%s", 336, 48, r.depth,
                   r.compatibility == kHobiBMAffinityHidden ? "？？？" : "－－－");
}

void ReaderFrame() {
  switch (gRead.state) {
    case HOBI_BMREAD_BUILT:
      ShowReader(true);
      gRead.state = HOBI_BMREAD_SHOWN;
      break;
    case HOBI_BMREAD_SHOWN:
      // The sprites go first and the state follows a frame later, so ReaderStat still says 1 in
      // the update that frees them.
      if (gRead.closeRequest) {
        FreeReader();
        gRead.state = HOBI_BMREAD_CLOSING;
        break;
      }
      DrawReader();
      break;
    case HOBI_BMREAD_CLOSING:
      gRead.state = HOBI_BMREAD_CLOSED;
      gRead.closeRequest = 0;
      break;
    default: break;
  }
}

int32_t CloseReader() {
  // A request is recorded only while a reader is up. Nothing would clear one made on a closed
  // reader until the next open, and ReaderStat would go on reporting 1.
  if (gRead.state == HOBI_BMREAD_BUILT || gRead.state == HOBI_BMREAD_SHOWN) gRead.closeRequest = 1;
  return 1;
}

int32_t ReaderStat() { return gRead.state != HOBI_BMREAD_CLOSED || gRead.closeRequest ? 1 : 0; }

}  // namespace

// ---- Module hooks

void hobiBottleMailWinLoad() {
  kmhobiClearBMData();
  kmhobiClearBMRData();
}

// Resets the records without releasing anything they held. The tag expander set through
// hobiSetBMTagExpander is kept.
void hobiBottleMailWinInit() {
  comm::SetAll(gChoice, CHOICE_COUNT, -1);
  gBottle = 0;
  std::memset(&gList, 0, sizeof gList);
  comm::ClearGWinC(&gList.win.frame);
  hobiBMEditInit();
  ClearReader();
  gTeikei = nullptr;
  gTeikeiSize = 0;
}

void hobiBottleMailWinTerm() {}

void hobiBottleMailWinUpdate() {
  // The list runs before the reader, so a reader opened from a choice is built and made visible in
  // the same update; its text is drawn from the next one on.
  ListFrame();
  hobiBMEditUpdate();
  ReaderFrame();
}

void hobiSetBMTagExpander(hobiBMTagExpander expand) { gExpand = expand; }

// ---- Choice windows

void kmhobiOpenBMMenuWin() {
  OpenChoice(CHOICE_MENU, "新規作成<n>修正<n>読む", 80);
  gBottle = 0;
  // Looks for an item of category 3 in the 200 slots and stops at the first. Without one, row 0,
  // writing a new mail, is disabled; this has to come after OpenChoice, which supplies the handle.
  for (int32_t slot = 0; slot < 200; slot++) {
    if (kmwemGetPlayerItemCategory(slot) == 3) {
      gBottle = 1;
      break;
    }
  }
  if (gBottle == 0) hobiDisableMenuWinItem(gChoice[CHOICE_MENU], 0);
}
void kmhobiCloseBMMenuWin() { CloseChoice(CHOICE_MENU); }
void kmhobiSetBMMenuWinCursor(int32_t row) { hobiSetMenuWinCursor(gChoice[CHOICE_MENU], row); }
int32_t kmhobiGetBMMenuWinCursor() { return hobiGetMenuWinCursor(gChoice[CHOICE_MENU]); }
int32_t kmhobiGetBMMenuWinStat() { return hobiGetMenuWinStat(gChoice[CHOICE_MENU]); }
int32_t kmhobiGetBMBottleFlag() { return gBottle; }

void kmhobiOpenBMAddressWin() { OpenChoice(CHOICE_ADDRESS, "宛先あり<n>宛先なし", 80); }
void kmhobiCloseBMAddressWin() { CloseChoice(CHOICE_ADDRESS); }
void kmhobiSetBMAddressWinCursor(int32_t row) { hobiSetMenuWinCursor(gChoice[CHOICE_ADDRESS], row); }
int32_t kmhobiGetBMAddressWinCursor() { return hobiGetMenuWinCursor(gChoice[CHOICE_ADDRESS]); }
int32_t kmhobiGetBMAddressWinStat() { return hobiGetMenuWinStat(gChoice[CHOICE_ADDRESS]); }

void kmhobiOpenBMEditMenuWin() { OpenChoice(CHOICE_EDIT, "宛先<n>本文<n>アイテム<n>終了", 80); }
void kmhobiCloseBMEditMenuWin() { CloseChoice(CHOICE_EDIT); }
void kmhobiSetBMEditMenuWinCursor(int32_t row) { hobiSetMenuWinCursor(gChoice[CHOICE_EDIT], row); }
int32_t kmhobiGetBMEditMenuWinCursor() { return hobiGetMenuWinCursor(gChoice[CHOICE_EDIT]); }
int32_t kmhobiGetBMEditMenuWinStat() { return hobiGetMenuWinStat(gChoice[CHOICE_EDIT]); }
void kmhobiDisableBMEditMenuWinItem(int32_t row) { hobiDisableMenuWinItem(gChoice[CHOICE_EDIT], row); }

void kmhobiOpenBMAttachWin() { OpenChoice(CHOICE_ATTACH, "添付なし<n>アイテム指定", 112); }
void kmhobiCloseBMAttachWin() { CloseChoice(CHOICE_ATTACH); }
void kmhobiSetBMAttachWinCursor(int32_t row) { hobiSetMenuWinCursor(gChoice[CHOICE_ATTACH], row); }
int32_t kmhobiGetBMAttachWinCursor() { return hobiGetMenuWinCursor(gChoice[CHOICE_ATTACH]); }
int32_t kmhobiGetBMAttachWinStat() { return hobiGetMenuWinStat(gChoice[CHOICE_ATTACH]); }

// ---- The list

void kmhobiOpenBMRListWin() {
  OpenList(HOBI_BMLIST_RECEIVED, "手に入れたボトルメール", kmhobiGetBMRNum(), HOBI_BM_CALLER_MENU);
}
void kmhobiOpenBMListWin() {
  OpenList(HOBI_BMLIST_WRITTEN, "書いたボトルメール", kmhobiGetBMNum(), HOBI_BM_CALLER_MENU);
}
// Shows the same mails as kmhobiOpenBMListWin. The caller value is passed on to the reader, which
// then leaves out the item field's rule and moves its end mark.
void kmhobiOpenBMListWinScript() {
  OpenList(HOBI_BMLIST_WRITTEN, "書いたボトルメール", kmhobiGetBMNum(), HOBI_BM_CALLER_SCRIPT);
}
void kmhobiOpenBMTeikeiWin() {
  // Tested here as well as in OpenList, so that the phrases are not loaded while another list is
  // open.
  if (gList.state != HOBI_BMLIST_CLOSED) return;
  // Without the phrases the list does not open; the caller sees it closed and the game goes on.
  if (!LoadTeikei()) return;
  OpenList(HOBI_BMLIST_TEIKEI, "", kHobiBMTeikeiCount, HOBI_BM_CALLER_MENU);
}
// The three names share one list: each of these functions acts on whichever kind is open.
int32_t kmhobiCloseBMRListWin() { return CloseList(); }
int32_t kmhobiCloseBMListWin() { return CloseList(); }
int32_t kmhobiCloseBMTeikeiWin() { return CloseList(); }
int32_t kmhobiGetBMRListWinStat() { return ListStat(); }
int32_t kmhobiGetBMListWinStat() { return ListStat(); }
int32_t kmhobiGetBMTeikeiWinStat() { return ListStat(); }
int32_t kmhobiGetBMRListWinSelect() { return ListSelect(); }
int32_t kmhobiGetBMListWinSelect() { return ListSelect(); }
int32_t kmhobiGetBMTeikeiWinSelect() { return ListSelect(); }
int32_t kmhobiGetBMRListWinNum() { return gList.win.count; }
int32_t kmhobiGetBMListWinNum() { return gList.win.count; }
int32_t kmhobiGetBMTeikeiWinNum() { return gList.win.count; }
void kmhobiReleaseBMRListWin() { ReleaseListNow(); }
void kmhobiReleaseBMListWin() { ReleaseListNow(); }
void kmhobiFreezeBMListWin() { gList.frozen = 1; }
void kmhobiUnfreezeBMListWin() { gList.frozen = 0; }
// Only 1 shows the list; any other value hides it. The change is seen when the open list next runs
// its frame.
void kmhobiShowBMRListWin(int32_t on) { gList.hidden = on == 1 ? 0 : 1; }
void kmhobiShowBMListWin(int32_t on) { gList.hidden = on == 1 ? 0 : 1; }
void kmhobiSetBMRListWinCursor(int32_t row) { SetListCursor(row); }
void kmhobiSetBMListWinCursor(int32_t row) { SetListCursor(row); }
void kmhobiSetBMTeikeiWinCursor(int32_t row) { SetListCursor(row); }
int32_t kmhobiGetBMRListWinCursor() { return hobiGetGWinC_Cursor(&gList.win.frame); }
int32_t kmhobiGetBMListWinCursor() { return hobiGetGWinC_Cursor(&gList.win.frame); }
int32_t kmhobiGetBMTeikeiWinCursor() { return hobiGetGWinC_Cursor(&gList.win.frame); }

// ---- The reader

void kmhobiOpenBMRReadWin(const char* handlename, const char* text, int32_t itemId, int32_t caller,
                          float compatibility) {
  char title[40];
  MailTitle(handlename, "さんから", title, sizeof title);
  OpenReader(HOBI_BMREAD_RECEIVED, title, text, itemId, caller, compatibility);
}
void kmhobiOpenBMWReadWin(const char* handlename, const char* text, int32_t itemId, int32_t caller) {
  char title[40];
  MailTitle(handlename, "さんへ", title, sizeof title);
  OpenReader(HOBI_BMREAD_WRITTEN, title, text, itemId, caller, kHobiBMAffinityNoCard);
}
void kmhobiOpenBMTeikeiReadWin(const char* title, const char* text) {
  OpenReader(HOBI_BMREAD_TEIKEI, title, text, -1, HOBI_BM_CALLER_MENU, kHobiBMAffinityNoCard);
}
void kmhobiOpenBMReadWin(const bmdata* mail) {
  if (mail == nullptr || hobiCheckBMData(mail) == 0) {
    GxoPrintf("hobi bottle mail: a received mail that cannot be shown is refused\n");
    return;
  }
  // The mail is const, so termination is done on a local copy, which OpenReader copies again.
  bmdata m = *mail;
  hobiTerminateBMData(&m);
  kmhobiOpenBMRReadWin(m.handlename, m.text, m.item_id, HOBI_BM_CALLER_SCRIPT, kmhobiGetBMAffinity(&m));
}
int32_t kmhobiCloseBMRReadWin() { return CloseReader(); }
int32_t kmhobiCloseBMWReadWin() { return CloseReader(); }
int32_t kmhobiCloseBMTeikeiReadWin() { return CloseReader(); }
int32_t kmhobiCloseBMReadWin() { return CloseReader(); }
int32_t kmhobiGetBMRReadWinStat() { return ReaderStat(); }
int32_t kmhobiGetBMWReadWinStat() { return ReaderStat(); }
int32_t kmhobiGetBMReadWinStat() { return ReaderStat(); }

// ---- Other operations

int32_t hobiLoadBMTeikeiText() { return LoadTeikei() ? 1 : 0; }

void kmhobiGetBMTeikeiText(int32_t i, char* buffer) {
  // Emptied first, so the buffer holds a valid empty string if the phrases are not in memory or
  // there is no phrase i. The caller must supply kHobiBMTeikeiTextBytes bytes.
  buffer[0] = 0;
  const char* phrase = TeikeiLoaded() ? kmvoraGetTextChunk(gTeikei, gTeikeiSize, i) : nullptr;
  if (phrase == nullptr) return;
  std::snprintf(buffer, kHobiBMTeikeiTextBytes, "%.255s", phrase);
  // Expands tags in place after the copy, within the same buffer size.
  if (gExpand != nullptr) gExpand(buffer, kHobiBMTeikeiTextBytes);
}

const char* kmhobiGetBMTagText(int32_t i) {
  if (i < 0 || i >= kmhobiGetBMNum()) return nullptr;
  bool full = false;
  const int32_t n = CopyRowText(kmhobiGetBMText(i), gTagText, &full);
  if (full) std::snprintf(gTagText + n, sizeof gTagText - size_t(n), "…");
  return gTagText;
}

const char* kmhobiGetBMTagDate(int32_t i) {
  bmdata mail;
  if (kmhobiGetBMData(i, &mail) < 0) return nullptr;
  // The remainders bound the field widths, so the result fits gTagDate: year 12005 prints as 2005.
  std::snprintf(gTagDate, sizeof gTagDate, "%4d.%02d.%02d", static_cast<int>(mail.year) % 10000,
                static_cast<int>(mail.month) % 100, static_cast<int>(mail.date) % 100);
  return gTagDate;
}

float hobiCardAffinity(const hobiNameCard* card) {
  voraAffinityData own = {}, other = {};
  kmvoraMakeAffinityData(&own);
  other.horoscope = card->horoscope;
  other.blood = card->blood;
  // The copies are sized by the affinity record, so the card's arrays must be at least as long.
  std::memcpy(other.psyScore, card->psyScore, sizeof other.psyScore);
  std::memcpy(other.answer, card->answer, sizeof other.answer);
  std::memcpy(other.value, card->value, sizeof other.value);
  return kmvoraGetAffinity(&own, &other);
}

// Looks up the sender's card by uid and compares it with the player's own data. No cards, another
// bm_type, no match or an unreadable card all give kHobiBMAffinityNoCard; a card whose open[5] is
// not 1 gives kHobiBMAffinityHidden. The first matching card decides.
float kmhobiGetBMAffinity(const bmdata* mail) {
  if (kmhobiGetNCBNum() <= 0 || mail->bm_type != 0) return kHobiBMAffinityNoCard;
  for (int32_t i = 0; i < kmhobiGetNCBNum(); i++) {
    const uint8_t* uid = kmhobiGetNCBUid(i);
    if (uid == nullptr || std::memcmp(uid, mail->uid, HOBI_UID_SIZE) != 0) continue;
    hobiNameCard card;
    if (kmhobiGetNCBData(i, &card) == 0) return kHobiBMAffinityNoCard;
    if (card.open[5] != 1) return kHobiBMAffinityHidden;
    return hobiCardAffinity(&card);
  }
  return kHobiBMAffinityNoCard;
}

void hobiFormatBMRow(const bmdata* mail, char* out) {
  char text[HOBI_BM_TEXT_SIZE];
  std::memcpy(text, mail->text, sizeof text);
  // Ends the copy even if the mail's text fills its array without a NUL; CopyRowText relies on a
  // terminator.
  text[sizeof text - 1] = 0;
  bool full = false;
  const int32_t n = CopyRowText(text, out, &full);
  // Dates are cut to their field widths so that the row always fits.
  const int y = static_cast<int>(mail->year) % 10000, m = static_cast<int>(mail->month) % 100;
  const int d = static_cast<int>(mail->date) % 100;
  if (full) {
    std::snprintf(out + n, size_t(kHobiBMRowBytes - n), "…%4d.%02d.%02d", y < 0 ? 0 : y, m < 0 ? 0 : m, d < 0 ? 0 : d);
    return;
  }
  // Pads with spaces so that the date starts at byte 22, where it also falls after 20 bytes of
  // text and the two-byte ellipsis. A text of 6 bytes gets 16 spaces. n is below 20 here, so the
  // length cannot go negative.
  std::memset(out + n, ' ', size_t(22 - n));
  std::snprintf(out + 22, size_t(kHobiBMRowBytes - 22), "%4d.%02d.%02d", y < 0 ? 0 : y, m < 0 ? 0 : m, d < 0 ? 0 : d);
}

hobiBMListView hobiBMGetListView() {
  hobiBMListView v = {};
  v.state = gList.state;
  v.kind = gList.win.kind;
  v.chosen = gList.win.chosen;
  v.hidden = gList.hidden;
  v.frozen = gList.frozen;
  v.caller = gList.caller;
  v.closeRequest = gList.closeRequest;
  v.count = gList.win.count;
  v.index = gList.win.index;
  v.top = gList.win.top;
  v.cursorRow = hobiGetGWinC_Cursor(&gList.win.frame);
  // Sized by the view's arrays, which therefore must not be longer than those of the list record.
  std::memcpy(v.title, gList.win.title, sizeof v.title);
  std::memcpy(v.rows, gList.win.rows, sizeof v.rows);
  std::memcpy(v.numbers, gList.win.numbers, sizeof v.numbers);
  return v;
}

hobiBMReadView hobiBMGetReadView() {
  hobiBMReadView v = {};
  v.state = gRead.state;
  v.kind = gRead.kind;
  v.caller = gRead.caller;
  v.compatibility = gRead.compatibility;
  std::memcpy(v.title, gRead.title, sizeof v.title);
  std::memcpy(v.text, gRead.text, sizeof v.text);
  std::memcpy(v.item, gRead.item, sizeof v.item);
  return v;
}
