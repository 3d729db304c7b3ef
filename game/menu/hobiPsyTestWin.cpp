// The psychology test windows.
#include "game/menu/hobiPsyTestWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiFTDFrame.h"
#include "game/state/voraEventFlag.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// The names run in blocks of five, one block per diagnosis, and kmhobiOpenPsyTraitMenu finds them
// as 5 * diagnosis + row. Row 3 of diagnosis 2 is therefore entry 13. Adding, dropping or
// reordering a name shifts both that menu and the numbers kmhobiGetPsyTraitName accepts.
constexpr int32_t kTraits = 20;
constexpr const char* kTraitNames[kTraits] = {
    "プライド度", "ロマンチスト度", "依存度",       "心の隙度",     "八方美人度",  //
    "リーダー度", "協調性度",       "合理性度",     "出世欲度",     "情熱度",      //
    "せっかち度", "タフ度",         "ナルシスト度", "好奇心度",     "正義感度",    //
    "カリスマ度", "ひょうきん度",   "甘えん坊度",   "見栄っ張り度", "不思議ちゃん度"};
// Eight rows separated by "<n>". kmhobiOpenPsyMenu passes the count 8 itself, and kFarewellRow is
// the last row counted from 0, so a change to the rows must be made in all three places.
constexpr const char* kAnalysisMenu =
    "チワワの恋愛診断<n>チワワの仕事診断<n>チワワの性格診断<n>チワワの対人診断<n>アメショーのタイプ分析<n>"
    "アメショーのあだな分析<n>アメショーの長所分析<n>贈る言葉";
constexpr int32_t kFarewellRow = 7;
constexpr int32_t kFarewellFlag = 27;

// Each sheet holds 5 x 5 cells, so 68 pictures take 25 + 25 + 18 cells and need all three sheets.
constexpr int32_t kPictures = 68;
constexpr int32_t kPictureSheets = 3;
constexpr const char* kSheetTags[kPictureSheets] = {"psytest_pic1", "psytest_pic2", "psytest_pic3"};
constexpr const char* kSheetPaths[kPictureSheets] = {"disc0:/PSP_GAME/USRDIR/data/window/2d/psytest/pic1.gim",
                                                     "disc0:/PSP_GAME/USRDIR/data/window/2d/psytest/pic2.gim",
                                                     "disc0:/PSP_GAME/USRDIR/data/window/2d/psytest/pic3.gim"};

struct Menu {
  // -1 until the first opening. The value is kept after the menu closes, so it means something
  // only while open is 1.
  int32_t slot;
  // Set on opening and dropped by hobiPsyTestUpdate, not by the close call, so that it covers the
  // time the menu window still needs to finish.
  int32_t open;
};
Menu gAnalysisMenu, gTraitMenu, gTestMenu;

struct hobiPsyResult {
  hobiFTDPanelWin win;
  // With two-byte characters the prefix takes 8 bytes; 14 bytes of name and the NUL bring it to
  // exactly 23.
  char title[23];
  char text[400];
  int32_t marks;
  int32_t markSprite[3];
};
hobiPsyResult gResult;

struct hobiPsyKensa {
  hobiFTDPanelWin win;
  char title[23];
  float titleX;
  char text[400];
};
hobiPsyKensa gKensa;

struct hobiPsyAnswer {
  hobiFTDPanelWin win;
  char title[17];
  float titleX;
  char text[321];
};
hobiPsyAnswer gAnswer;

struct hobiPsyPicture {
  // The frame keeps its own sprites, which hobiShowFrame and hobiReleaseFrame handle;
  // EachPictureSprite visits only the pictures and the bar.
  hobiFrame frame;
  char text[70];
  int32_t rows;
  int32_t sheet[3];
  float u[3], v[3];
  int32_t cursor;
  // closeRequest is only a wish: PictureStep acts on it in the shown state and resets it once
  // everything is released.
  int32_t state, closeRequest;
  int32_t picture[3];
  // Left cap, stretched middle and right cap; the three share one y and move together.
  int32_t bar[3];
  int32_t texture[kPictureSheets];
};
hobiPsyPicture gPicture;

const hobiTextColor kPlain = {{1, 1, 1, 1}, {0, 0, 0, 1}};

// Draws a w x h piece of a texture at its own size: the uv rectangle is as large as the sprite, so
// nothing is scaled. Depth comes before the texture here, the reverse of hobiNewSprite's order.
int32_t Own(float x, float y, float w, float h, float u0, float v0, float depth, int32_t tex) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u0 + w, v0 + h}, white[4] = {1, 1, 1, 1};
  return hobiNewSprite(pos, size, uv, white, tex, depth);
}

// Cuts the text to size - 1 bytes and always terminates it; NULL becomes an empty text.
void Copy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); }

// ---- Menus

void OpenMenu(Menu& m, const char* text, int32_t rows) {
  const float box[4] = {32, 40, -6, 112};
  m.slot = hobiCreateMenuWin(0, box, rows, text);
  hobiOpenMenuWin(m.slot);
  m.open = 1;
}

void CloseMenu(Menu& m) { hobiCloseMenuWin(m.slot); }

// ---- Text pages

// A page's title, and its text wrapped from 28 pixels below it.
void DrawPage(float titleX, float titleY, const char* title, const char* text) {
  hobiPrintf("%s", titleX, titleY, -6, title);
  const hobiPos pos{80, titleY + 28, -6};
  hobiDrawTextWrap(&pos, 20, text, 8);
}

void DrawResult() { DrawPage(96, 36, gResult.title, gResult.text); }
void DrawKensa() { DrawPage(gKensa.titleX, 36, gKensa.title, gKensa.text); }
void DrawAnswer() { DrawPage(gAnswer.titleX, 52, gAnswer.title, gAnswer.text); }

// Starts a text page unless its window is still open: the record cleared, the title and text kept.
template <typename Page>
bool StartPage(Page& page, const char* title, const char* text) {
  if (page.win.state != HOBI_FTD_PANEL_CLOSED) return false;
  // The record is wiped before the copies are made, so title and text must not point into the page
  // itself, for instance at a title handed out by hobiPsyGetView. After true the caller still has
  // to open the window.
  std::memset(&page, 0, sizeof page);
  hobiFTDPanelWinClear(&page.win);
  Copy(page.title, sizeof page.title, title);
  Copy(page.text, sizeof page.text, text);
  return true;
}

// Returns 1 whatever state the window is in; the end of the closing has to be read from the page's
// Stat function.
int32_t ClosePage(hobiFTDPanelWin& win) {
  hobiFTDPanelWinClose(&win);
  return 1;
}

// ---- Picture choice

float PictureShift() { return 56.0f * float(gPicture.rows - 2); }

// Forgets the handles without releasing them, so it may run only when the window holds nothing.
// The -1 fills are needed after the memset because 0 passes the "s >= 0" tests as a real handle.
void ClearPicture() {
  std::memset(&gPicture, 0, sizeof gPicture);
  for (int32_t& s : gPicture.frame.sprite) s = -1;
  for (int32_t& s : gPicture.picture) s = -1;
  for (int32_t& s : gPicture.bar) s = -1;
  for (int32_t& t : gPicture.texture) t = -1;
}

void PlaceBar() {
  // A picture's top is at 96 - shift and it is 48 high, so a 16-high bar is centred on it 16
  // lower. With three rows the bar stands at 56, 112 or 168.
  const float y = 112 - PictureShift() + 56.0f * float(gPicture.cursor);
  for (int32_t s : gPicture.bar)
    if (s >= 0) Gxo2DSetSpriteY(s, y);
}

// Hands each handle over by reference so that the closing step can write -1 back. Unused rows hold
// -1, and fn has to skip them.
template <typename F>
void EachPictureSprite(F fn) {
  for (int32_t& s : gPicture.picture) fn(s);
  for (int32_t& s : gPicture.bar) fn(s);
}

void DrawPictureText() {
  const hobiPos pos{304, 128 - PictureShift(), -5};
  hobiPrintfWrapXY(&pos, 10, "%s", 40, gPicture.text);
}

void PictureStep() {
  // One state change at most per call: opened, shown, closing, closed. A close asked for right
  // after opening therefore still lets the window appear for one step.
  switch (gPicture.state) {
    case HOBI_PSY_PICTURE_OPENED:
      hobiShowFrame(&gPicture.frame, 1);
      EachPictureSprite([](int32_t& s) {
        if (s >= 0) Gxo2DSetSpriteDisp(s, 1);
      });
      gPicture.state = HOBI_PSY_PICTURE_SHOWN;
      DrawPictureText();
      break;
    case HOBI_PSY_PICTURE_SHOWN:
      // Tested before the pad, so the cursor the script reads can no longer move once the closing
      // has begun. The text is not drawn in this step either.
      if (gPicture.closeRequest) {
        hobiShowFrame(&gPicture.frame, 0);
        EachPictureSprite([](int32_t& s) {
          if (s >= 0) Gxo2DSetSpriteDisp(s, 0);
        });
        gPicture.state = HOBI_PSY_PICTURE_CLOSING;
        break;
      }
      if (qujPadState.pressed[0] & QUJ_PAD_UP) {
        // Wraps at both ends: with three rows, up from 0 gives 2 and down from 2 gives 0. With a
        // single row the cursor stays on 0.
        gPicture.cursor = gPicture.cursor == 0 ? gPicture.rows - 1 : gPicture.cursor - 1;
        PlaceBar();
      } else if (qujPadState.pressed[0] & QUJ_PAD_DOWN) {
        gPicture.cursor = gPicture.cursor == gPicture.rows - 1 ? 0 : gPicture.cursor + 1;
        PlaceBar();
      }
      DrawPictureText();
      break;
    case HOBI_PSY_PICTURE_CLOSING:
      // Waits, one test a step, until the first picture's sprite is reported free; that sprite
      // stands for all the others. Only then are the frame, the sprites and last the textures they
      // draw from given up.
      if (gPicture.picture[0] >= 0 && !Gxo2DIsSpriteFree(gPicture.picture[0])) break;
      hobiReleaseFrame(&gPicture.frame);
      EachPictureSprite([](int32_t& s) {
        if (s >= 0) Gxo2DClearSprite(s);
        s = -1;
      });
      for (int32_t& t : gPicture.texture) {
        if (t >= 0) Gxo3DReleaseTexture(t);
        t = -1;
      }
      gPicture.closeRequest = 0;
      gPicture.state = HOBI_PSY_PICTURE_CLOSED;
      break;
    default: break;
  }
}

}  // namespace

// ---- Hooks

void hobiPsyTestLoad() {}

void hobiPsyTestInit() {
  // Slot -1 with open 0 keeps hobiPsyTestUpdate from asking about a menu that was never created.
  gAnalysisMenu = gTraitMenu = gTestMenu = Menu{-1, 0};
  std::memset(&gResult, 0, sizeof gResult);
  hobiFTDPanelWinClear(&gResult.win);
  std::memset(&gKensa, 0, sizeof gKensa);
  hobiFTDPanelWinClear(&gKensa.win);
  std::memset(&gAnswer, 0, sizeof gAnswer);
  hobiFTDPanelWinClear(&gAnswer.win);
  ClearPicture();
}

void hobiPsyTestTerm() {}

// Moves every window on by one step and has the page texts drawn through the callbacks. The open
// flag of a menu and the picture window's state only advance here, so a script waiting for a close
// depends on this running.
void hobiPsyTestUpdate() {
  for (Menu* m : {&gAnalysisMenu, &gTraitMenu, &gTestMenu})
    if (m->open && !hobiGetMenuWinStat(m->slot)) m->open = 0;  // the menu window has let its slot go
  hobiFTDPanelWinStep(&gResult.win, DrawResult);
  hobiFTDPanelWinStep(&gKensa.win, DrawKensa);
  PictureStep();
  hobiFTDPanelWinStep(&gAnswer.win, DrawAnswer);
}

// ---- Menus

int32_t kmhobiOpenPsyMenu() {
  OpenMenu(gAnalysisMenu, kAnalysisMenu, 8);
  // The farewell row is greyed out while its event flag is 0. This has to follow OpenMenu, which
  // supplies the slot.
  if (kmvoraGetEventFlag(kFarewellFlag) == 0) hobiDisableMenuWinItem(gAnalysisMenu.slot, kFarewellRow);
  return 1;
}
void kmhobiClosePsyMenu() { CloseMenu(gAnalysisMenu); }
void kmhobiSetPsyMenuCursor(int32_t row) { hobiSetMenuWinCursor(gAnalysisMenu.slot, row); }
int32_t kmhobiGetPsyMenuCursor() { return hobiGetMenuWinCursor(gAnalysisMenu.slot); }
// Still 1 after kmhobiClosePsyMenu, until an update finds that the menu window has finished.
int32_t kmhobiGetPsyMenuOpen() { return gAnalysisMenu.open; }

void kmhobiOpenPsyTraitMenu(int32_t diagnosis) {
  // A diagnosis outside 0..3 shows the first block.
  const int32_t d = diagnosis >= 0 && diagnosis < 4 ? diagnosis : 0;
  char text[128];
  // The longest block is the last: 29 characters and four 3-byte breaks, 70 bytes in Shift-JIS,
  // well inside the buffer.
  std::snprintf(text, sizeof text, "%s<n>%s<n>%s<n>%s<n>%s", kTraitNames[5 * d], kTraitNames[5 * d + 1],
                kTraitNames[5 * d + 2], kTraitNames[5 * d + 3], kTraitNames[5 * d + 4]);
  int32_t rows = 1;
  // Four breaks give five rows; p + 3 steps over the break just found.
  for (const char* p = std::strstr(text, "<n>"); p != nullptr; p = std::strstr(p + 3, "<n>")) rows++;
  // Blocks 0 and 3 contain a 7-character name and take 128; the longest names of blocks 1 and 2
  // have 5 and 6 characters and fit 112.
  const float box[4] = {32, 40, -6, d == 1 || d == 2 ? 112.0f : 128.0f};
  gTraitMenu.slot = hobiCreateMenuWin(0, box, rows, text);
  hobiOpenMenuWin(gTraitMenu.slot);
  gTraitMenu.open = 1;
}
void kmhobiClosePsyTraitMenu() { CloseMenu(gTraitMenu); }
void kmhobiSetPsyTraitMenuCursor(int32_t row) { hobiSetMenuWinCursor(gTraitMenu.slot, row); }
int32_t kmhobiGetPsyTraitMenuCursor() { return hobiGetMenuWinCursor(gTraitMenu.slot); }
int32_t kmhobiGetPsyTraitMenuOpen() { return gTraitMenu.open; }

// Never NULL: a number outside the table gives a full-width space, which can be printed like a
// name.
const char* kmhobiGetPsyTraitName(int32_t trait) { return trait >= 0 && trait < kTraits ? kTraitNames[trait] : "　"; }

void kmhobiOpenPsyTestMenu() {
  const float box[4] = {32, 40, -6, 96};
  gTestMenu.slot = hobiCreateMenuWin(0, box, 2, "心理テスト<n>やめる");
  hobiOpenMenuWin(gTestMenu.slot);
  gTestMenu.open = 1;
}
void kmhobiClosePsyTestMenu() { CloseMenu(gTestMenu); }
int32_t kmhobiGetPsyTestMenuCursor() { return hobiGetMenuWinCursor(gTestMenu.slot); }
int32_t kmhobiGetPsyTestMenuOpen() { return gTestMenu.open; }

// ---- Text pages

void kmhobiOpenPsyResult(const char* name, const char* text, int32_t degree) {
  // The title is passed empty because it is composed below; a call while the page is still open
  // changes nothing.
  if (!StartPage(gResult, "", text)) return;
  // "あなたの" and at most 14 bytes of the name.
  std::snprintf(gResult.title, sizeof gResult.title, "あなたの%.14s", name != nullptr ? name : "");
  // Limits the degree to the three mark places: 5 gives 3 marks, -1 gives none.
  gResult.marks = degree > 3 ? 3 : degree < 0 ? 0 : degree;
  hobiFTDPanelWinOpen(&gResult.win, 8, 56, 8, -7);
  const int32_t ftwin = hobiWinTexture[HOBI_TEX_FTWIN];
  // The 48-wide strip spans the three 16-wide mark places. The marks use depth -5 against its -6;
  // a degree of 2 fills x 336 and 352.
  hobiFTDPanelWinAdd(&gResult.win, Own(336, 20, 48, 16, 0, 240, -6, ftwin));
  // The wiped record holds 0 here, which would look like a real sprite; -1 marks the places
  // without a mark.
  for (int32_t i = 0; i < 3; i++) gResult.markSprite[i] = -1;
  for (int32_t i = 0; i < gResult.marks; i++) {
    gResult.markSprite[i] = Own(336 + 16.0f * float(i), 20, 16, 16, 80, 240, -5, ftwin);
    hobiFTDPanelWinAdd(&gResult.win, gResult.markSprite[i]);
  }
  hobiFTDPanelWinAdd(&gResult.win, hobiFTDLabelSprite(200, 236, 96, 176, -6));
  hobiFTDPanelWinAdd(&gResult.win, hobiFTDLabelSprite(96, 236, 96, 240, -6));
  hobiFTDPanelWinAdd(&gResult.win, hobiFTDLabelSprite(304, 236, 96, 224, -6));
}
int32_t kmhobiClosePsyResult() { return ClosePage(gResult.win); }
int32_t kmhobiGetPsyResultStat() { return hobiFTDPanelWinStat(&gResult.win); }

void kmhobiOpenPsyKensaResult(const char* title, const char* text) {
  if (!StartPage(gKensa, title, text)) return;
  // Centres the title on x 240, the middle of the 480-wide screen, at 8 pixels a byte: 12 bytes
  // start at 192. The stored copy is measured, so a title that was cut is still centred.
  gKensa.titleX = 240.0f - 4.0f * float(std::strlen(gKensa.title));
  hobiFTDPanelWinOpen(&gKensa.win, 8, 56, 8, -7);
  hobiFTDPanelWinAdd(&gKensa.win, hobiFTDLabelSprite(200, 236, 96, 176, -6));
}
int32_t kmhobiClosePsyKensaResult() { return ClosePage(gKensa.win); }
int32_t kmhobiGetPsyKensaResultStat() { return hobiFTDPanelWinStat(&gKensa.win); }

void kmhobiOpenPsyAnswer(const char* title, const char* text) {
  if (!StartPage(gAnswer, title, text)) return;
  // Centres by whole two-byte characters of 16 pixels: 12 bytes are 6 characters and start at 192.
  // An odd last byte is not counted.
  gAnswer.titleX = 240.0f - float(std::strlen(gAnswer.title) / 2) * 8.0f;
  hobiFTDPanelWinOpen(&gAnswer.win, 7, 56, 24, -7);
  const int32_t ftwin = hobiWinTexture[HOBI_TEX_FTWIN];
  hobiFTDPanelWinAdd(&gAnswer.win, Own(112, 220, 96, 32, 0, 176, -6, ftwin));
  hobiFTDPanelWinAdd(&gAnswer.win, Own(272, 220, 96, 32, 0, 208, -6, ftwin));
}
int32_t kmhobiClosePsyAnswer() { return ClosePage(gAnswer.win); }
int32_t kmhobiGetPsyAnswerStat() { return hobiFTDPanelWinStat(&gAnswer.win); }

// ---- Picture choice

hobiPsyPictureCell hobiPsyPictureCellOf(int32_t picture) {
  const int32_t p = picture < 0 ? 0 : picture >= kPictures ? kPictures - 1 : picture;
  const int32_t cell = p % 25;
  return {p / 25, 48.0f * float(cell % 5), 48.0f * float(cell / 5)};
}

void kmhobiOpenPsyPicture(const char* text, int32_t pictureA, int32_t pictureB, int32_t pictureC) {
  if (gPicture.state != HOBI_PSY_PICTURE_CLOSED) return;
  ClearPicture();
  Copy(gPicture.text, sizeof gPicture.text, text);
  // One row, and one more per line break after the first byte; the window holds three pictures.
  int32_t rows = 1;
  // The search starts at the second byte, so a leading break adds no row; the test for an empty
  // text keeps it from starting beyond the terminator. Breaks lost when the text was cut to 69
  // bytes are not counted.
  if (gPicture.text[0] != 0)
    for (const char* p = std::strstr(gPicture.text + 1, "<n>"); p != nullptr; p = std::strstr(p + 3, "<n>")) rows++;
  gPicture.rows = rows > 3 ? 3 : rows;
  // All three sheets are loaded at each opening, whichever pictures are asked for, and released
  // when the window has closed.
  for (int32_t s = 0; s < kPictureSheets; s++)
    gPicture.texture[s] = GxoEntry2DTexture(kSheetTags[s], kSheetPaths[s], GXO_MEM_SECTION, 8);
  const float shift = PictureShift(), y0 = 88 - shift;
  // The height of 120 for two rows is two 48-high pictures with 8 above, between and below; each
  // further row adds 56.
  const hobiBox box{216, 120 + shift, 232, y0, -7};
  const hobiColor white = {1, 1, 1, 0.8f};
  hobiCreateFrame(&gPicture.frame, 0, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &white);
  const int32_t pictures[3] = {pictureA, pictureB, pictureC};
  // Pictures beyond the row count are ignored and keep the handle -1.
  for (int32_t i = 0; i < gPicture.rows; i++) {
    const hobiPsyPictureCell c = hobiPsyPictureCellOf(pictures[i]);
    gPicture.sheet[i] = c.sheet;
    gPicture.u[i] = c.u;
    gPicture.v[i] = c.v;
    gPicture.picture[i] = Own(248, y0 + 8 + 56.0f * float(i), 48, 48, c.u, c.v, -6, gPicture.texture[c.sheet]);
  }
  // The bar's pieces are the keyboard sheet's highlight: its outer edges as caps, its middle stretched.
  const int32_t sheet = hobiWinTexture[HOBI_TEX_KB_ELMNT];
  // The same height PlaceBar gives for cursor 0; the two formulas have to change together.
  const float barY = 112 - shift;
  const float white1[4] = {1, 1, 1, 1};
  // Each piece is x, width, then u0, v0, u1, v1. The widths 8 + 112 + 8 make a bar from 304 to
  // 432, with 16 texels stretched over the middle 112 pixels.
  const float pieces[3][6] = {{304, 8, 0, 0, 8, 16}, {312, 112, 16, 0, 32, 16}, {424, 8, 40, 0, 48, 16}};
  for (int32_t i = 0; i < 3; i++) {
    const float pos[2] = {pieces[i][0], barY}, size[2] = {pieces[i][1], 16};
    const float uv[4] = {pieces[i][2], pieces[i][3], pieces[i][4], pieces[i][5]};
    gPicture.bar[i] = hobiNewSprite(pos, size, uv, white1, sheet, -6);
  }
  gPicture.cursor = 0;
  gPicture.state = HOBI_PSY_PICTURE_OPENED;
}

void kmhobiClosePsyPicture() {
  // Ignored when closed or already closing, so repeated calls do no harm.
  if (gPicture.state == HOBI_PSY_PICTURE_OPENED || gPicture.state == HOBI_PSY_PICTURE_SHOWN) gPicture.closeRequest = 1;
}
// Keeps its value after the window has closed, until the next opening sets it to 0, so the choice
// can still be read then.
int32_t kmhobiGetPsyPictureCursor() { return gPicture.cursor; }
int32_t kmhobiGetPsyPictureState() { return gPicture.state; }

// The titles are pointers into the module's records, not copies: the next opening of that page
// overwrites what they show.
hobiPsyView hobiPsyGetView() {
  hobiPsyView v{};
  v.resultTitle = gResult.title;
  v.resultMarks = gResult.marks;
  for (int32_t i = 0; i < 3; i++) v.markSprite[i] = gResult.markSprite[i];
  v.kensaTitle = gKensa.title;
  v.answerTitleX = gAnswer.titleX;
  v.pictureRows = gPicture.rows;
  v.pictureCursor = gPicture.cursor;
  v.pictureFrameTop = gPicture.frame.sprite[0];
  v.pictureBar = gPicture.bar[0];
  v.menuSlot = gAnalysisMenu.slot;
  return v;
}
