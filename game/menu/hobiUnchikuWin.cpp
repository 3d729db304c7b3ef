// The trivia window and its module.
#include "game/menu/hobiUnchikuWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiMaximWin.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/voraNewGame.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Runs a paper window that shows one given text, a list of four kinds with their counts, or the
// collected texts of one kind. Everything lives in gWin: the open calls fill it, and each frame
// Step advances its state and handles the pad before Draw prints the text that suits the mode and
// state. Choosing a kind releases the list's sprites, loads the trivia file and builds the pages;
// leaving them rebuilds the list and gives the file's memory back. BuildPage overwrites sprite
// handles, so the old ones must have been released before it runs.
constexpr const char* kTriviaPath = "disc0:/PSP_GAME/USRDIR/data/unchiku/unchiku.bin";
constexpr int32_t kKinds = 4;
constexpr int32_t kNumbersPerKind = 300;
constexpr int32_t kListSize = 500;
constexpr int32_t kTitleSize = 40;
constexpr int32_t kTextSize = 500;
constexpr int32_t kTriviaSection = 8;

constexpr int32_t kNpcIntellectual = 21, kNpcScientific = 11, kNpcMiscellany = 22, kNpcEnglish = 12;
// Indexed by kind, like kKindSuffix; KindOfNpc is the reverse mapping and has to change along with
// it.
constexpr int32_t kKindNpc[kKinds] = {kNpcIntellectual, kNpcScientific, kNpcMiscellany, kNpcEnglish};
constexpr const char* kKindSuffix[kKinds] = {"の知的うんちく", "の科学的うんちく", "の雑学的うんちく",
                                             "の英語的うんちく"};

constexpr int32_t kPageWidthLeft = 256, kPageWidthRight = 160;

// A zeroed record means closed, book mode and row 0, but its sprite handles must then be set to
// -1, as 0 counts as a live sprite.
struct Window {
  char title[kKinds][kTitleSize];
  char text[kTextSize];
  float x, y, depth;
  int32_t page[5];  // four paper pieces and the heading rule
  int32_t bookHeading;
  int32_t line[7];
  int32_t legend[5];
  int32_t cursor[3];
  int32_t count[kKinds];
  // For each kind, the zero-based numbers of the collected trivia in rising order. At most
  // kNumbersPerKind (300) are stored, so the 500 places suffice.
  int32_t numbers[kKinds][kListSize];
  int32_t index;  // page index (page mode) or shown number (single mode)
  int32_t mode;
  float cursorX, cursorY, rowStep;
  int32_t rowCount;
  int32_t row;
  int32_t state, closeRequest, busy;
};
Window gWin;
const void* gTriviaFile = nullptr;

const hobiTextColor kInk = {{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}, {189 / 255.0f, 165 / 255.0f, 181 / 255.0f, 1}};

bool Pressed(uint32_t buttons) { return (qujPadState.pressed[0] & buttons) != 0; }

// The shared wait counter: raised each frame until it passes the limit, then reset.
bool WaitPassed(int32_t limit) {
  // Starting from 0, a limit of 4 gives false on four calls and true on the fifth. The counter is
  // shared, so a value left over in it would shorten the wait.
  if (++hobiWinInputWait <= limit) return false;
  hobiWinInputWait = 0;
  return true;
}

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1}, white[4] = {1, 1, 1, 1};
  return hobiNewSprite(pos, size, uv, white, hobiWinTexture[HOBI_TEX_UNCHIKU], depth);
}

// The callback gets a reference, so it can replace the handle itself, as ReleaseAll does. Being a
// plain function pointer, it takes lambdas without captures.
template <size_t N>
void ForSprites(int32_t (&sprites)[N], void (*fn)(int32_t&)) {
  for (int32_t& s : sprites) fn(s);
}

void EachSprite(void (*fn)(int32_t&)) {
  ForSprites(gWin.page, fn);
  fn(gWin.bookHeading);
  ForSprites(gWin.line, fn);
  ForSprites(gWin.legend, fn);
  ForSprites(gWin.cursor, fn);
}

void ShowAll() {
  EachSprite([](int32_t& s) {
    if (s >= 0) Gxo2DSetSpriteDisp(s, 1);
  });
}

// Writing -1 back lets this run again without touching freed sprites.
void ReleaseAll() {
  EachSprite([](int32_t& s) {
    if (s >= 0) {
      Gxo2DSetSpriteDisp(s, 0);
      Gxo2DClearSprite(s);
    }
    s = -1;
  });
}

// Forgets the handles without freeing anything, so it suits a record that holds no live sprites.
void ClearSpriteHandles() {
  EachSprite([](int32_t& s) { s = -1; });
}

void PlaceCursor() {
  // Rows are 24 apart, as in BuildPage and DrawBook. Row 2 puts the bar at 64 + 48 = 112, and its
  // text is printed at 80 + 48 = 128.
  const float y = 64 + 24.0f * float(gWin.row);
  gWin.cursorY = y;
  for (int32_t s : gWin.cursor)
    if (s >= 0) Gxo2DSetSpriteY(s, y);
}

// The page of the current mode, hidden.
void BuildPage() {
  const bool single = gWin.mode == HOBI_UNCHIKU_SINGLE;
  gWin.x = 32;
  gWin.y = single ? 32 : 16;
  gWin.depth = -20;
  // The paper picture is 176 high (v 80 to 256), so a strip repeating its top part extends the
  // page. Single mode reaches from y 32 to 32 + 176 + 32 = 240, the other modes from 16 to 16 +
  // 176 + 64 = 256.
  const float x = gWin.x, y = gWin.y, strip = single ? 32 : 64;
  gWin.page[0] = Sprite(x, y, kPageWidthLeft, 176, 0, 80, 256, 256, -20);
  gWin.page[1] = Sprite(x + kPageWidthLeft, y, kPageWidthRight, 176, 0, 80, 160, 256, -20);
  gWin.page[2] = Sprite(x, y + 176, kPageWidthLeft, strip, 0, 80, 256, 80 + strip, -20);
  gWin.page[3] = Sprite(x + kPageWidthLeft, y + 176, kPageWidthRight, strip, 0, 80, 160, 80 + strip, -20);
  gWin.page[4] = Sprite(x + 8, single ? 40 : 32, 400, 16, 0, 64, 16, 80, -19);
  const int32_t lines = gWin.mode == HOBI_UNCHIKU_BOOK ? 4 : 7;
  // DrawPage's text starts 16 below the first line: 72 against 56 in page mode, 80 against 64 in
  // single mode. These values have to move together.
  const float first = gWin.mode == HOBI_UNCHIKU_PAGE ? 56 : 64;
  for (int32_t i = 0; i < lines; i++)
    gWin.line[i] = Sprite(x + 16, first + 24.0f * float(i), 384, 16, 16, 64, 32, 80, -19);
  if (gWin.mode == HOBI_UNCHIKU_BOOK) {
    gWin.bookHeading = Sprite(192, 32, 96, 16, 0, 48, 96, 64, -18);
    gWin.legend[0] = Sprite(128, 232, 64, 16, 0, 0, 64, 16, -19);
    gWin.legend[1] = Sprite(288, 232, 64, 16, 0, 16, 64, 32, -19);
    gWin.rowStep = 24;
    gWin.rowCount = kKinds;
    gWin.cursorX = 48;
    // The bar is built at the current row, so the book returns with the kind just read still
    // selected.
    const float barY = 64 + 24.0f * float(gWin.row);
    gWin.cursor[0] = Sprite(48, barY, 8, 16, 96, 48, 104, 64, -18);
    gWin.cursor[1] = Sprite(56, barY, 368, 16, 104, 48, 120, 64, -18);
    gWin.cursor[2] = Sprite(424, barY, 8, 16, 120, 48, 128, 64, -18);
    gWin.cursorY = barY;
  } else if (gWin.mode == HOBI_UNCHIKU_PAGE) {
    static const float kLegendUV[5][4] = {
        {0, 32, 64, 48}, {64, 32, 128, 48}, {0, 16, 64, 32}, {64, 16, 128, 32}, {64, 0, 128, 16}};
    for (int32_t i = 0; i < 5; i++) {
      const float* uv = kLegendUV[i];
      gWin.legend[i] = Sprite(48 + 80.0f * float(i), 232, 64, 16, uv[0], uv[1], uv[2], uv[3], -19);
    }
  }
}

void SetTitle(int32_t slot, int32_t npc, int32_t kind) {
  const char* name = kmvoraGetNPCName(npc);
  // A missing name leaves the suffix alone as the title, and a title longer than 39 bytes is cut.
  std::snprintf(gWin.title[slot], kTitleSize, "%s%s", name != nullptr ? name : "", kKindSuffix[kind]);
}

int32_t KindOfNpc(int32_t npc) {
  switch (npc) {
    case kNpcEnglish: return 3;
    case kNpcMiscellany: return 2;
    case kNpcScientific: return 1;
    default: return 0;
  }
}

void CopyText(const char* text) { std::snprintf(gWin.text, kTextSize, "%s", text != nullptr ? text : ""); }

// The text of the kind's i-th collected trivia from the loaded file.
void CopyCollectedText() {
  const int32_t kind = gWin.row;
  // An empty kind has no valid entry in numbers, and without the file there is nothing to look up;
  // both give an empty text.
  if (gWin.count[kind] <= 0 || gTriviaFile == nullptr) {
    CopyText("");
    return;
  }
  CopyText(kmvoraGetUnchikuText(gTriviaFile, kind, gWin.numbers[kind][gWin.index]));
}

void ClearRecord() {
  std::memset(&gWin, 0, sizeof gWin);
  ClearSpriteHandles();
}

// The book's cursor: up and down wrap over the four kinds.
void MoveBookCursor() {
  if (!Pressed(QUJ_PAD_UP | QUJ_PAD_DOWN)) return;
  // Up and down in the same frame cancel out: from row 0, up wraps to 3 and down wraps back to 0.
  if (Pressed(QUJ_PAD_UP)) gWin.row = gWin.row == 0 ? kKinds - 1 : gWin.row - 1;
  if (Pressed(QUJ_PAD_DOWN)) gWin.row = gWin.row == kKinds - 1 ? 0 : gWin.row + 1;
  PlaceCursor();
}

// The page keys; true when cross closed the pages.
bool PageKeys() {
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    GxoPlaySE(4);
    ReleaseAll();
    gWin.index = 0;
    return true;
  }
  const uint32_t keys = QUJ_PAD_LEFT | QUJ_PAD_RIGHT | QUJ_PAD_L | QUJ_PAD_R | QUJ_PAD_UP | QUJ_PAD_DOWN;
  // Masking out the other buttons lets a page key work while, say, circle is pressed too.
  const uint32_t down = qujPadState.pressed[0] & keys;
  if (down == 0) return false;
  const int32_t n = gWin.count[gWin.row];
  int32_t& i = gWin.index;
  switch (down) {
    // With 12 entries, left from index 0 goes to 11 and right from 11 goes to 0.
    case QUJ_PAD_LEFT: i = i == 0 ? n - 1 : i - 1; break;
    case QUJ_PAD_RIGHT: i = i >= n - 1 ? 0 : i + 1; break;
    case QUJ_PAD_L: i = 0; break;
    case QUJ_PAD_R: i = n - 1; break;
    default: break;  // up or down alone, or two or more at once
  }
  // With a count of 0, left and R would give -1, which must not reach the numbers list.
  if (i < 0) i = 0;
  CopyCollectedText();
  return false;
}

void DrawBook() {
  for (int32_t i = 0; i < kKinds; i++) {
    const float y = 80 + 24.0f * float(i);
    hobiPrintfEdge(&kInk.text, &kInk.edge, "%s", 48, y, -17, gWin.title[i]);
    hobiPrintfEdge(&kInk.text, &kInk.edge, "%03d", 408, y, -17, gWin.count[i]);
  }
}

void DrawPage(int32_t titleSlot, int32_t number, float titleY, float textY) {
  hobiPrintfEdge(&kInk.text, &kInk.edge, "%s", 48, titleY, -18, gWin.title[titleSlot]);
  // Trivia numbers are stored from 0 and shown from 1, so 10 prints as 011.
  hobiPrintfEdge(&kInk.text, &kInk.edge, "%03d", 408, titleY, -18, number + 1);
  const hobiPos pos{48, textY, -17};
  hobiDrawTextWrapColor(&pos, 24, &kInk, gWin.text, 8);
}

// Goes through the opening state again, which shows the hidden sprites after its wait and clears
// busy.
void BackToBook() {
  gWin.mode = HOBI_UNCHIKU_BOOK;
  BuildPage();
  PlaceCursor();
  gWin.state = HOBI_UNCHIKU_OPENING;
}

void Step() {
  switch (gWin.state) {
    case HOBI_UNCHIKU_OPENING:
      if (!WaitPassed(4)) break;
      ShowAll();
      gWin.state = HOBI_UNCHIKU_SHOWN;
      gWin.busy = 0;
      hobiWinInputWait = 0;
      break;
    case HOBI_UNCHIKU_SHOWN:
      // The close request is checked ahead of the pad, and this is the one state that acts on it,
      // so a request made while opening waits until the page has been shown.
      if (gWin.closeRequest) {
        ReleaseAll();
        gWin.closeRequest = 0;
        gWin.state = HOBI_UNCHIKU_CLOSED_NEXT;
        break;
      }
      if (gWin.mode != HOBI_UNCHIKU_BOOK) break;
      if (Pressed(QUJ_PAD_CIRCLE)) {
        // An empty kind cannot be entered. Its press plays sound 2 and still lets the cursor move
        // in the same frame.
        if (gWin.count[gWin.row] > 0) {
          GxoPlaySE(0);
          ReleaseAll();
          gWin.busy = 1;
          gWin.state = HOBI_UNCHIKU_KIND_CHOSEN;
          break;
        }
        GxoPlaySE(2);
      }
      MoveBookCursor();
      break;
    case HOBI_UNCHIKU_KIND_CHOSEN:
      if (!WaitPassed(4)) break;
      gTriviaFile = GxoLoadFile(kTriviaPath, GXO_MEM_SECTION, kTriviaSection);
      if (gTriviaFile == nullptr) {
        // Without the trivia file the book comes back and the game goes on.
        GxoPrintf("!!Error!! in hobiLoadUnchikuText() - read %s failed\n", kTriviaPath);
        GxoPlaySE(2);
        BackToBook();
        break;
      }
      gWin.state = HOBI_UNCHIKU_PAGES_OPENING;
      break;
    case HOBI_UNCHIKU_PAGES_OPENING:
      if (!WaitPassed(1)) break;
      GxoPlaySE(3);
      gWin.mode = HOBI_UNCHIKU_PAGE;
      gWin.index = 0;
      BuildPage();
      ShowAll();
      CopyCollectedText();
      gWin.state = HOBI_UNCHIKU_PAGING;
      break;
    case HOBI_UNCHIKU_PAGING:
      if (!PageKeys()) break;
      BackToBook();
      // The loaded file lies in this memory section, so the pointer must be dropped with it. The
      // text on show is a copy in gWin and does not depend on the file.
      GxoResetMemSection(GXO_MEM_SECTION, kTriviaSection);
      gTriviaFile = nullptr;
      break;
    case HOBI_UNCHIKU_CLOSED_NEXT: gWin.state = HOBI_UNCHIKU_CLOSED; break;
    default: break;
  }
}

void Draw() {
  if (gWin.mode == HOBI_UNCHIKU_BOOK && gWin.state == HOBI_UNCHIKU_SHOWN) DrawBook();
  if (gWin.mode == HOBI_UNCHIKU_PAGE && gWin.state == HOBI_UNCHIKU_PAGING)
    DrawPage(gWin.row, gWin.numbers[gWin.row][gWin.index], 48, 72);
  if (gWin.mode == HOBI_UNCHIKU_SINGLE && gWin.state == HOBI_UNCHIKU_SHOWN) DrawPage(0, gWin.index, 56, 80);
}

}  // namespace

void hobiUnchikuWinLoad() {}

void hobiUnchikuWinInit() {
  ClearRecord();
  gTriviaFile = nullptr;
  hobiMaximClear();
}

void hobiUnchikuWinTerm() {}

void hobiUnchikuWinUpdate() {
  // Stepping first lets the text appear in the same frame as its page and vanish in the frame that
  // releases the sprites.
  Step();
  Draw();
  hobiMaximUpdate();
}

void kmhobiOpenUnchiku(int32_t npc, const char* text, int32_t number) {
  if (gWin.state != HOBI_UNCHIKU_CLOSED) return;
  // Clearing the handles loses nothing here, because the closed state is reached after ReleaseAll.
  // The mode has to be set after it and before BuildPage.
  ClearRecord();
  gWin.mode = HOBI_UNCHIKU_SINGLE;
  BuildPage();
  const int32_t kind = KindOfNpc(npc);
  SetTitle(0, npc, kind);
  CopyText(text);
  gWin.index = number;
  gWin.state = HOBI_UNCHIKU_OPENING;
  GxoPlaySE(3);
}

int32_t kmhobiOpenUnchikuBook() {
  if (gWin.state != HOBI_UNCHIKU_CLOSED) return 1;
  ClearRecord();
  gWin.mode = HOBI_UNCHIKU_BOOK;
  BuildPage();
  for (int32_t kind = 0; kind < kKinds; kind++) {
    gWin.count[kind] = kmvoraGetUnchikuNum(kind);
    if (gWin.count[kind] > 0) {
      int32_t n = 0;
      // If numbers 3, 10 and 42 are collected, the list becomes 3, 10, 42 and page index 1 shows
      // 011. Paging relies on the count above, so it has to agree with the flags read here.
      for (int32_t number = 0; number < kNumbersPerKind; number++)
        if (kmvoraGetUnchikuFlag(kind, number) == 1) gWin.numbers[kind][n++] = number;
    }
    SetTitle(kind, kKindNpc[kind], kind);
  }
  gWin.state = HOBI_UNCHIKU_OPENING;
  return 1;
}

void kmhobiCloseUnchiku() {
  // Requests are ignored while a kind is being opened or paged; the player has to return to the
  // book first.
  if (gWin.state != HOBI_UNCHIKU_OPENING && gWin.state != HOBI_UNCHIKU_SHOWN) return;
  GxoPlaySE(4);
  gWin.closeRequest = 1;
}

int32_t kmhobiGetUnchikuStat() {
  // Busy is tested first because the state is also above closed then. It lasts from choosing a
  // kind until the book is shown again.
  if (gWin.busy) return HOBI_UNCHIKU_STAT_BUSY;
  return gWin.state > HOBI_UNCHIKU_CLOSED ? HOBI_UNCHIKU_STAT_OPEN : HOBI_UNCHIKU_STAT_CLOSED;
}

hobiUnchikuView hobiUnchikuGetView() {
  hobiUnchikuView v{};
  v.state = gWin.state;
  v.mode = gWin.mode;
  v.row = gWin.row;
  v.page = gWin.index;
  for (int32_t i = 0; i < kKinds; i++) {
    v.count[i] = gWin.count[i];
    // The view points into gWin, so its strings change with the window and are not a lasting copy.
    v.title[i] = gWin.title[i];
  }
  v.text = gWin.text;
  v.cursorSprite = gWin.cursor[0];
  return v;
}
