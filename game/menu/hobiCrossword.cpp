// The crossword model and window (see hobiCrossword.h).
#include "game/menu/hobiCrossword.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/hobi/hobiString.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmGameImport.h"

namespace {

// Keeps the daily and the downloaded crossword and runs two views of them: the window in which the
// player fills in kana, and the short view that reveals a cell or words. M holds both puzzles,
// working copies of the answers and the grid derived from the current puzzle; M.second picks the
// pair that the helpers work on. W holds the sprites and the state of both views. The init hook
// loads and builds everything at a field start, the open calls set a state, and the update hook
// advances it. Changed answers reach the game state only through hobiCrossStoreAnswers.
constexpr int32_t kCells = QUJ_CROSS_CELLS;
constexpr int32_t kHintText = 80;
constexpr int32_t kHintBuffer = 70;
constexpr int32_t kFrameSprites = 12;
// Room for the cells and 47 other sprites. The window's list needs 12 for the board frame, 4 for
// headers and guides, 3 for the kana panel and labels and 1 for the badge, which leaves 27 for the
// sprites of the three hobiFrames.
constexpr int32_t kFadeMax = kCells + 47;
// The crossword's picture lives in the island map's section 9 for one field visit: the shared
// pictures' section 2 has no room for it, and section 8 is emptied whenever the jigsaw or the trivia
// window closes.
constexpr int32_t kCrossTextureSection = 9;
// The same character has two meanings: in a solution it marks a blocked square, in the answers a
// square not filled in. Comparisons look at two bytes, so these literals must be two-byte
// Shift-JIS in the built program.
const char kEmpty[] = "０";

// ---- Glyph tables

// The kana panel, row by row: plain keys, blanks (full-width space), the two mark keys and "ー".
const char* const hobiKanaPalette[5][10] = {
    {"ア", "イ", "ウ", "エ", "オ", "ハ", "ヒ", "フ", "ヘ", "ホ"},
    {"カ", "キ", "ク", "ケ", "コ", "マ", "ミ", "ム", "メ", "モ"},
    {"サ", "シ", "ス", "セ", "ソ", "ヤ", "ユ", "ヨ", "　", "　"},
    {"タ", "チ", "ツ", "テ", "ト", "ラ", "リ", "ル", "レ", "ロ"},
    {"ナ", "ニ", "ヌ", "ネ", "ノ", "ワ", "ン", "。", "”", "ー"},
};
// The voiced glyph rows of the texture.
const char* const kVoicedRows[3][10] = {
    {"ガ", "ギ", "グ", "ゲ", "ゴ", "バ", "ビ", "ブ", "ベ", "ボ"},
    {"ザ", "ジ", "ズ", "ゼ", "ゾ", "パ", "ピ", "プ", "ペ", "ポ"},
    {"ダ", "ヂ", "ヅ", "デ", "ド", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Columns and rows of the special keys in the kana panel. The two mark keys share the last row,
// and the blanks are columns 8 and 9 of row 2.
enum hobiKanaKey : int32_t { KEY_SEMI_VOICED_X = 7, KEY_VOICED_X = 8, KEY_MARK_ROW = 4, KEY_BLANK_ROW = 2 };

struct hobiCrossGlyph {
  char ch[3];
  int32_t u, v;
};
// Every kana of the texture, then "０" at (0, 0).
struct GlyphTable {
  // Exactly full: 50 keys less 2 blanks and 2 marks give 46, the voiced rows add 25, and the empty
  // mark is the 72nd. Another glyph needs a larger array.
  hobiCrossGlyph entry[72];
  int32_t count = 0;
  GlyphTable() {
    auto add = [this](const char* s, int32_t col, int32_t row) {
      std::memcpy(entry[count].ch, s, 2);
      entry[count].ch[2] = 0;
      // Glyphs are 16 x 16 and start at (16, 64) in the picture. The key in column 1, row 1 thus
      // lies at (32, 80).
      entry[count].u = 16 + 16 * col;
      entry[count].v = 64 + 16 * row;
      count++;
    };
    for (int32_t row = 0; row < 5; row++)
      for (int32_t col = 0; col < 10; col++) {
        const bool none = (row == KEY_BLANK_ROW && col >= 8) || (row == KEY_MARK_ROW && (col == 7 || col == 8));
        if (!none) add(hobiKanaPalette[row][col], col, row);
      }
    // Voiced glyphs begin at picture row 6. Row 5, at v = 144, holds the two guide strips that
    // BuildSprites cuts out.
    for (int32_t row = 0; row < 3; row++)
      for (int32_t col = 0; col < 10; col++)
        if (kVoicedRows[row][col]) add(kVoicedRows[row][col], col, 6 + row);
    std::memcpy(entry[count].ch, kEmpty, 3);
    entry[count].u = entry[count].v = 0;
    count++;
  }
};
const GlyphTable hobiCrossGlyphTable;

const hobiCrossGlyph* FindGlyph(const char* c) {
  // Stops before the last entry, the empty mark. A lookup of an empty or blocked square therefore
  // gives null, which the callers take as "no glyph".
  for (int32_t i = 0; i < hobiCrossGlyphTable.count - 1; i++)
    if (std::memcmp(hobiCrossGlyphTable.entry[i].ch, c, 2) == 0) return &hobiCrossGlyphTable.entry[i];
  return nullptr;
}

// The voiced row of a key's kana, -1 when it has none.
int32_t hobiKanaVoicedRow(int32_t kx, int32_t ky) {
  // A voiced glyph keeps the column of its plain key, so only the row has to be found. Two key
  // groups can share row 6 because one uses columns 5 to 9 and the other columns 0 to 4.
  if ((ky == 0 && kx >= 5) || (ky == 1 && kx <= 4)) return 6;
  if (ky == 2 && kx <= 4) return 7;
  if (ky == 3 && kx <= 4) return 8;
  return -1;
}

// Conversions of a cell's own character (second Shift-JIS bytes after the lead 0x83).
constexpr uint8_t kVoiceable[20] = {0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x54, 0x56, 0x58, 0x5A, 0x5C,
                                    0x5E, 0x60, 0x63, 0x65, 0x67, 0x6E, 0x71, 0x74, 0x77, 0x7A};
// Column and row lists run parallel to kVoiceable, so an entry added to one must be added to all
// three. Index 15 gives column 5, row 6, which is the glyph at (96, 160).
constexpr uint8_t kVoiceableCol[20] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr uint8_t kVoiceableRow[20] = {6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 6, 6, 6, 6, 6};
// The index found here is also the column offset: entry k belongs to column 5 + k of row 7.
constexpr uint8_t kSemiVoiceable[5] = {0x6E, 0x71, 0x74, 0x77, 0x7A};

int32_t FindSecond(const char* c, const uint8_t* list, int32_t n) {
  // The lists hold second bytes only, so a character with another lead byte must be turned away
  // before comparing.
  if (uint8_t(c[0]) != 0x83) return -1;
  for (int32_t i = 0; i < n; i++)
    if (uint8_t(c[1]) == list[i]) return i;
  return -1;
}

// True for a kana that already carries a mark. EnterMark asks this first, so that a mark is never
// added on top of another.
bool IsMarked(const char* c) {
  if (uint8_t(c[0]) != 0x83) return false;
  for (int32_t row = 0; row < 3; row++)
    for (int32_t col = 0; col < 10; col++)
      if (kVoicedRows[row][col] && std::memcmp(kVoicedRows[row][col], c, 2) == 0) return true;
  return false;
}

// ---- Model

struct hobiCrossHint {
  int32_t x, y;
  char text[kHintText];
};

// Both puzzles stay loaded side by side, but side, cells, blocked, the glyph positions and the
// hints describe the current one only. Cells are packed by the puzzle's own side, not by the
// largest one: with side 10, cell (4, 2) is index 24.
struct Model {
  qujCrossData daily, net;
  hobiCrossAnswer dailyAnswer, netAnswer;
  int32_t side, cells;
  int32_t blocked[kCells];
  // 1 for a cell filled with a plain key since the last init, otherwise -1. EnterMark uses it to
  // decide which cell a mark belongs to.
  int32_t typed[kCells];
  int32_t glyphU[kCells], glyphV[kCells];
  hobiCrossHint across[QUJ_CROSS_CLUES], down[QUJ_CROSS_CLUES];
  int32_t acrossNum, downNum;
  int32_t second;  // the current puzzle is the downloaded one
  int32_t texture = -1;
  void (*refresh)() = nullptr;
};
Model M;

qujCrossData& Puzzle() { return M.second ? M.net : M.daily; }
hobiCrossAnswer& Answer() { return M.second ? M.netAnswer : M.dailyAnswer; }
int32_t CompFlag() { return M.second ? HOBI_FLAG_NET_CROSS_COMP : HOBI_FLAG_CROSS_COMP; }

// Side and cell count of a record; a record the state's check refuses counts as not loaded.
void TakeSide(qujCrossData* data, const char* name) {
  // Side 0 means that nothing was loaded and is no error. A refused record is wiped whole, so the
  // side taken from it below is 0 and no sprites are built for it.
  if (data->side != 0 && !kmqujCheckCrossData(data)) {
    GxoPrintf("/* Warning! - %s refused: side %d */\n", name, data->side);
    std::memset(data, 0, sizeof *data);
  }
  M.side = data->side;
  M.cells = M.side * M.side;
  if (M.cells > kCells) {
    GxoPrintf("/* Warning! - %s size overed the limit! -> %d */\n", name, M.cells);
    M.cells = kCells;
  }
}

void BuildBlocked() {
  const qujCrossData& p = Puzzle();
  // Runs over the full array, so cells beyond a smaller puzzle lose the values left by a larger
  // one.
  for (int32_t i = 0; i < kCells; i++) M.blocked[i] = i < M.cells && std::memcmp(p.answer[i], kEmpty, 2) == 0;
}

// Does not check its arguments. Ask Inside first, or test the edge in the same condition as the
// callers do, or the index may fall into another row or out of the array.
bool Blocked(int32_t x, int32_t y) { return M.blocked[x + y * M.side] != 0; }
bool Inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < M.side && y < M.side; }

void CopyHints(hobiCrossHint* out, int32_t* count, int32_t n, const int32_t* xs, const int32_t* ys,
               const char (*text)[QUJ_CROSS_CLUE_SIZE], const char* name, const char* which) {
  if (n > QUJ_CROSS_CLUES) {
    GxoPrintf("/* Warning! - %s hint%s_num overed the limit! -> %d */\n", name, which, n);
    n = QUJ_CROSS_CLUES;
  }
  // A negative count from the record becomes "no hints" instead of reaching the loop and the
  // searches.
  if (n < 0) n = 0;
  *count = n;
  for (int32_t i = 0; i < n; i++) {
    out[i].x = xs[i];
    out[i].y = ys[i];
    // the clue field is 70 bytes: at most 69 characters and the NUL, never the next clue's bytes
    std::memset(out[i].text, 0, sizeof out[i].text);
    std::memcpy(out[i].text, text[i], QUJ_CROSS_CLUE_SIZE - 1);
  }
}

void RevealCell(int32_t i);

// ---- Window record

struct Window {
  int32_t state;
  // The cursor cell, the direction (1 across, 0 down) and the owner of the pad: with gridMode 1 it
  // moves the grid cursor, with 0 the kana panel takes the keys. panel follows the panel's own
  // steps, and kx, ky is the chosen key.
  int32_t cx, cy, across, gridMode, panel, kx, ky;
  // The key entered last, -1 for none. A mark key that applies to the cell behind the cursor is
  // worked out from it.
  int32_t lastKx, lastKy, lastX, lastY;
  int32_t barsShown;
  int32_t blink, blinkOn;
  int32_t fade[kFadeMax];
  uint8_t fadeFlag[kFadeMax];
  int32_t fadeLen, step;
  char acrossHint[kHintBuffer], downHint[kHintBuffer];
  int32_t piece, pieceBlink, pieceBlinkOn, pieceStep;
  int32_t pieceFade[kFadeMax];
  uint8_t pieceFadeFlag[kFadeMax];
  int32_t pieceFadeLen;
  int32_t completeAtOpen;
  // sprites
  int32_t frame[kFrameSprites];
  int32_t cell[kCells];
  int32_t colHeader, rowHeader, guide[2], cursor;
  int32_t acrossBar[3], downBar[3];
  hobiFrame downFrame, acrossFrame, kanaFrame;
  int32_t downLabel, acrossLabel, kanaPanel, kanaCursor, badge;
};
Window W;

constexpr float kWhite[4] = {1, 1, 1, 1};

// A setter of the 2D layer on a sprite that exists (-1: none was had).
template <typename Setter, typename... Args>
void Set(int32_t s, Setter setter, Args... args) {
  if (s >= 0) setter(s, args...);
}
void Disp(int32_t s, int32_t on) { Set(s, Gxo2DSetSpriteDisp, uint8_t(on)); }
void Alpha(int32_t s, float a) { Set(s, Gxo2DSetSpriteAlpha, a); }
void UV(int32_t s, float u0, float v0, float u1, float v1) { Set(s, Gxo2DSetSpriteUV, u0, v0, u1, v1); }
void Pos(int32_t s, float x, float y) { Set(s, Gxo2DSetSpritePos, x, y); }
void Size(int32_t s, float w, float h) { Set(s, Gxo2DSetSpriteSize, w, h); }

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float alpha, float depth,
               int32_t tex) {
  return hobiNewSpriteAt(x, y, w, h, u0, v0, u1, v1, alpha, tex, depth);
}

// Centres the grid in the 192-pixel square that starts at 56: side 12 begins at 56, and side 5, 80
// pixels wide, at 112, with 56 pixels free on both sides.
float GridX0() { return 56.0f + 8.0f * float(12 - M.side); }
float GridY0() { return 40.0f + 8.0f * float(12 - M.side); }

// Forgets the handles without releasing them, so it fits only where the sprites are already gone
// or were never created.
void ResetSprites() {
  for (int32_t& s : W.frame) s = -1;
  for (int32_t& s : W.cell) s = -1;
  W.colHeader = W.rowHeader = W.guide[0] = W.guide[1] = W.cursor = -1;
  for (int32_t i = 0; i < 3; i++) W.acrossBar[i] = W.downBar[i] = -1;
  for (hobiFrame* f : {&W.downFrame, &W.acrossFrame, &W.kanaFrame})
    for (int32_t& s : f->sprite) s = -1;
  W.downLabel = W.acrossLabel = W.kanaPanel = W.kanaCursor = W.badge = -1;
}

void ResetCursorState() {
  W.cx = W.cy = 0;
  W.across = 1;
  W.kx = W.ky = 0;
  W.lastKx = W.lastKy = W.lastX = W.lastY = -1;
  std::memset(W.acrossHint, 0, sizeof W.acrossHint);
  std::memset(W.downHint, 0, sizeof W.downHint);
}

// The board's fixed frame around the 192 x 192 square, and its four fillers up to the grid.
void BuildBoardFrame() {
  const int32_t tex = M.texture;
  // Thickness of the fillers and width of the grid. For side 10 they are 24 and 160: the top
  // filler runs from y = 32 to 56, where the grid begins.
  const float t = 8.0f * float(12 - M.side) + 8.0f, g = 16.0f * float(M.side);
  const float x0 = GridX0(), y0 = GridY0();
  struct Piece {
    float x, y, w, h, u, v;
  };
  // corners, edges (top, bottom, left, right) and the four fillers
  const Piece pieces[kFrameSprites] = {
      {32, 16, 16, 16, 112, 0},       {256, 16, 16, 16, 128, 0},    {32, 240, 16, 16, 144, 0},
      {256, 240, 16, 16, 160, 0},     {48, 16, 208, 16, 96, 192},   {48, 240, 208, 16, 112, 192},
      {32, 32, 16, 208, 128, 192},    {256, 32, 16, 208, 144, 192}, {48, 32, 208, t, 160, 192},
      {48, y0 + g, 208, t, 160, 192}, {48, y0, t, g, 160, 192},     {x0 + g, y0, t, g, 160, 192},
  };
  for (int32_t i = 0; i < kFrameSprites; i++) {
    const Piece& p = pieces[i];
    W.frame[i] = Sprite(p.x, p.y, p.w, p.h, p.u, p.v, p.u + 16, p.v + 16, 0.8f, -7, tex);
  }
}

void ShowCellGlyph(int32_t i, int32_t u, int32_t v) {
  UV(W.cell[i], float(u), float(v), float(u + 16), float(v + 16));
  // The alpha is more than a look: CellFlag tells a glyph from an empty square by 1.0 against 0.8,
  // and the fade lists are built from that.
  Alpha(W.cell[i], 1.0f);
}
void ShowCellEmpty(int32_t i) {
  UV(W.cell[i], 48, 0, 64, 16);
  Alpha(W.cell[i], 0.8f);
}

void BuildSprites() {
  const int32_t tex = M.texture, n = M.side;
  const float x0 = GridX0(), y0 = GridY0();
  BuildBoardFrame();
  // Every cell gets its sprite here, blocked or not, with index i the same as in the model, so the
  // two can be addressed together.
  for (int32_t i = 0; i < M.cells; i++) {
    const float x = x0 + 16.0f * float(i % n), y = y0 + 16.0f * float(i / n);
    if (M.blocked[i])
      W.cell[i] = Sprite(x, y, 16, 16, 80, 0, 96, 16, 0.8f, -8, tex);
    else
      W.cell[i] = Sprite(x, y, 16, 16, 48, 0, 64, 16, 0.8f, -8, tex);
  }
  // The header strips are cut to the puzzle's side, in the picture as well as on the screen, so a
  // puzzle of side 8 shows eight numbers and not a squeezed row of twelve.
  W.colHeader = Sprite(x0, y0 - 16, 16.0f * n, 16, 0, 48, 16.0f * n, 64, 1.0f, -6, tex);
  W.rowHeader = Sprite(x0 - 16, y0, 16, 16.0f * n, 0, 64, 16, 64.0f + 16.0f * n, 1.0f, -6, tex);
  W.guide[0] = Sprite(56, 232, 72, 16, 16, 144, 88, 160, 1.0f, -6, tex);
  W.guide[1] = Sprite(176, 232, 72, 16, 88, 144, 160, 160, 1.0f, -6, tex);
  W.cursor = Sprite(x0, y0, 16, 16, 64, 0, 80, 16, 0.6f, -7, tex);
  W.acrossBar[0] = Sprite(x0, y0, 8, 16, 48, 16, 56, 32, 1.0f, -5, tex);
  W.acrossBar[1] = Sprite(x0 + 8, y0, 16, 16, 64, 16, 80, 32, 1.0f, -5, tex);
  W.acrossBar[2] = Sprite(x0 + 16, y0, 8, 16, 88, 16, 96, 32, 1.0f, -5, tex);
  W.downBar[0] = Sprite(x0, y0, 16, 8, 96, 0, 112, 8, 1.0f, -4, tex);
  W.downBar[1] = Sprite(x0, y0 + 8, 16, 16, 96, 16, 112, 32, 1.0f, -4, tex);
  W.downBar[2] = Sprite(x0, y0 + 16, 16, 8, 96, 40, 112, 48, 1.0f, -4, tex);
  // the hint panes are frames of type 4 cut from the crossword's own picture; the kana panel's frame
  // is the shared window picture's type 3
  const hobiColor frameColour = {1, 1, 1, 0.8f};
  const hobiBox downBox = {176, 72, 272, 16, -7}, acrossBox = {176, 72, 272, 88, -7}, kanaBox = {176, 96, 272, 160, -8};
  hobiCreateFrame(&W.downFrame, 4, tex, &downBox, &frameColour);
  hobiCreateFrame(&W.acrossFrame, 4, tex, &acrossBox, &frameColour);
  hobiCreateFrame(&W.kanaFrame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &kanaBox, &frameColour);
  W.downLabel = Sprite(272, 16, 64, 16, 112, 16, 176, 32, 1.0f, -6, tex);
  W.acrossLabel = Sprite(272, 88, 64, 16, 112, 32, 176, 48, 1.0f, -6, tex);
  W.kanaPanel = Sprite(280, 168, 160, 80, 16, 64, 176, 144, 1.0f, -7, tex);
  W.kanaCursor = Sprite(280, 168, 16, 16, 64, 0, 80, 16, 0.6f, -6, tex);
}

// Stored answers on the cells: a known kana shows its glyph, anything else the empty look.
void DrawStoredAnswers() {
  const hobiCrossAnswer& a = Answer();
  for (int32_t i = 0; i < M.cells; i++) {
    // Blocked squares hold the empty mark too, so skipping it leaves them with the blocked look
    // that BuildSprites gave them.
    if (std::memcmp(a.entry[i], kEmpty, 2) == 0) continue;
    const hobiCrossGlyph* g = FindGlyph(a.entry[i]);
    if (g)
      ShowCellGlyph(i, g->u, g->v);
    else
      ShowCellEmpty(i);
  }
}

// Every sprite of the window hidden.
void HideAll() {
  // The badge is left alone: it exists only from an open to a close, and the closing code releases
  // it itself.
  for (int32_t s : W.frame) Disp(s, 0);
  for (int32_t i = 0; i < M.cells; i++) Disp(W.cell[i], 0);
  for (int32_t s : {W.colHeader, W.rowHeader, W.guide[0], W.guide[1], W.cursor, W.downLabel, W.acrossLabel, W.kanaPanel,
                    W.kanaCursor})
    Disp(s, 0);
  for (int32_t i = 0; i < 3; i++) {
    Disp(W.acrossBar[i], 0);
    Disp(W.downBar[i], 0);
  }
  for (hobiFrame* f : {&W.downFrame, &W.acrossFrame, &W.kanaFrame})
    for (int32_t s : f->sprite) Disp(s, 0);
  W.barsShown = 0;
}

void HideBars() {
  for (int32_t i = 0; i < 3; i++) {
    Disp(W.acrossBar[i], 0);
    Disp(W.downBar[i], 0);
  }
  // BarsAndHints reads this flag to bring the bar back once the cursor stands in a word again.
  W.barsShown = 0;
}
void ShowBar(const int32_t* bar, const int32_t* other) {
  // The two bars are never shown together; the one for the other direction is hidden in the same
  // step.
  for (int32_t i = 0; i < 3; i++) {
    Disp(other[i], 0);
    Disp(bar[i], 1);
  }
  W.barsShown = 1;
}

// Cell alpha flag of the fade lists: 0 for a glyph shown at 1.0, else 1.
uint8_t CellFlag(int32_t i) { return W.cell[i] >= 0 && Gxo2DGetSpriteAlpha(W.cell[i]) >= 1.0f ? 0 : 1; }

void FadeAdd(int32_t* list, uint8_t* flags, int32_t* len, int32_t sprite, uint8_t flag) {
  // A full list drops the sprite without a message. The badge is added last and would be the first
  // to be lost.
  if (*len >= kFadeMax) return;
  list[*len] = sprite;
  flags[*len] = flag;
  (*len)++;
}

// The order of the entries is relied on elsewhere. The board frame comes first and the cells next,
// so ToCompleted finds cell i at kFrameSprites + i; the badge comes last, so FadeCount leaves it
// out by shortening the length by one. The list is built at each open because entered and revealed
// glyphs change the cells' flags.
void BuildWindowFade() {
  W.fadeLen = 0;
  for (int32_t s : W.frame) FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, s, 1);
  for (int32_t i = 0; i < M.cells; i++) FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, W.cell[i], CellFlag(i));
  for (int32_t s : {W.colHeader, W.rowHeader, W.guide[0], W.guide[1]}) FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, s, 0);
  for (hobiFrame* f : {&W.downFrame, &W.acrossFrame, &W.kanaFrame})
    for (int32_t s : f->sprite) FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, s, 1);
  FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, W.kanaPanel, 0);
  FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, W.downLabel, 1);
  FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, W.acrossLabel, 1);
  // An earlier badge is released first; otherwise its handle would be overwritten and its sprite
  // lost.
  if (W.badge >= 0) Gxo2DClearSprite(W.badge);
  W.badge = hobiCreateBadge(104, 96);
  FadeAdd(W.fade, W.fadeFlag, &W.fadeLen, W.badge, 0);
}

// Holds only what the reveal view shows: no guides, kana panel or badge. It keeps its own list and
// flags so that it never disturbs the window's.
void BuildPieceFade() {
  W.pieceFadeLen = 0;
  for (int32_t s : W.frame) FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, s, 1);
  for (int32_t i = 0; i < M.cells; i++) FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, W.cell[i], CellFlag(i));
  for (int32_t s : {W.colHeader, W.rowHeader}) FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, s, 0);
  for (hobiFrame* f : {&W.downFrame, &W.acrossFrame})
    for (int32_t s : f->sprite) FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, s, 1);
  FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, W.downLabel, 1);
  FadeAdd(W.pieceFade, W.pieceFadeFlag, &W.pieceFadeLen, W.acrossLabel, 1);
}

// The window fade with the badge (its last entry) left out unless the puzzle is complete.
int32_t FadeCount() {
  const bool complete = kmvoraGetEventFlag(CompFlag()) != 0;
  return complete ? W.fadeLen : W.fadeLen - 1;
}

void RestoreFadeAlpha(const int32_t* list, const uint8_t* flags, int32_t len) {
  // Puts every faded sprite back to its resting alpha. Without this the next list would be built
  // from the faded values, and CellFlag would take glyphs for empty squares.
  for (int32_t i = 0; i < len; i++) Alpha(list[i], flags[i] == 1 ? 0.8f : 1.0f);
}

void MoveCursorSprite() {
  const float x = GridX0() + 16.0f * float(W.cx), y = GridY0() + 16.0f * float(W.cy);
  Pos(W.cursor, x, y);
  // Without a puzzle there is no cell to ask about, so only the position is set.
  if (M.side == 0) return;
  // On an open square the cursor has its plain look. On a blocked one it shows the direction
  // instead, since no bar can be drawn there.
  if (!Blocked(W.cx, W.cy))
    UV(W.cursor, 64, 0, 80, 16);
  else if (W.across)
    UV(W.cursor, 64, 32, 80, 48);
  else
    UV(W.cursor, 80, 32, 96, 48);
}

void MoveKanaCursor() { Pos(W.kanaCursor, 280.0f + 16.0f * float(W.kx), 168.0f + 16.0f * float(W.ky)); }

void CopyHint(char* buffer, const char* hint) {
  std::memset(buffer, 0, kHintBuffer);
  if (!hint) return;
  // At most 69 bytes are taken, and the cleared buffer supplies the ending NUL. A null hint leaves
  // an empty text, which DrawHint skips.
  const size_t n = strnlen(hint, kHintBuffer - 1);
  std::memcpy(buffer, hint, n);
}

void DrawHint(const char* text, float x, float y, float depth) {
  if (!text[0]) return;
  const hobiBox box = {16, 16, x, y, depth};
  const hobiTextColor colour = {{1, 1, 1, 1}, {0, 0, 0, 1}};
  const hobiTextLayout layout = {0, 0, 0, 10};
  // The text lasts for one frame only, so this has to be called in each frame the hint is to be
  // seen.
  hobiDrawTextWrapEx(&box, &colour, &layout, text);
}

// Whether the open event flag of the current puzzle says the window may run.
bool WindowBlocked() { return M.second && kmtezGetNetCrossWorldFlag() == 0; }

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

// Changes the working answer and the sprite together. The caller still has to store the answers,
// which KanaMode does after each key.
void PutKana(int32_t i, const char* kana, int32_t u, int32_t v) {
  hobiCrossAnswer& a = Answer();
  std::memcpy(a.entry[i], kana, 2);
  a.entry[i][2] = 0;
  ShowCellGlyph(i, u, v);
}

// The -1 tells KanaMode to leave the cursor where it is.
int32_t Refuse() {
  GxoPlaySE(HOBI_CROSS_SE_REFUSE);
  return -1;
}

// The cell before the cursor in the current direction, -1 when it is outside or blocked.
int32_t PreviousCell() {
  if (W.across) return W.cx == 0 || Blocked(W.cx - 1, W.cy) ? -1 : W.cx - 1 + W.cy * M.side;
  return W.cy == 0 || Blocked(W.cx, W.cy - 1) ? -1 : W.cx + (W.cy - 1) * M.side;
}

void Entered(int32_t kx, int32_t ky) {
  W.lastKx = kx;
  W.lastKy = ky;
  W.lastX = W.cx;
  W.lastY = W.cy;
  GxoPlaySE(HOBI_CROSS_SE_OK);
}

// A mark key (voiced: 1, semi-voiced: 2). 0 advance, -1 stay.
int32_t EnterMark(int32_t i, int32_t add) {
  hobiCrossAnswer& a = Answer();
  const int32_t keyX = add == 1 ? KEY_VOICED_X : KEY_SEMI_VOICED_X;
  if (IsMarked(a.entry[i])) return Refuse();
  // A mark has two possible targets. If the cell under the cursor was typed, or no key is
  // remembered, its own character is converted. Otherwise the cursor has already moved on from the
  // kana just typed, and the mark belongs to the cell before it. At the end of a word Advance does
  // not move, so the first case covers the last cell.
  if (M.typed[i] == 1 || W.lastKx < 0) {
    int32_t col, row;
    if (add == 1) {
      const int32_t k = FindSecond(a.entry[i], kVoiceable, 20);
      if (k < 0) return Refuse();
      col = kVoiceableCol[k];
      row = kVoiceableRow[k];
    } else {
      const int32_t k = FindSecond(a.entry[i], kSemiVoiceable, 5);
      if (k < 0) return Refuse();
      col = 5 + k;
      row = 7;
    }
    // In Shift-JIS the voiced kana follows its plain one directly and the semi-voiced one comes
    // next, so adding 1 or 2 to the second byte gives the marked character.
    char kana[2] = {a.entry[i][0], char(uint8_t(a.entry[i][1]) + add)};
    PutKana(i, kana, 16 + 16 * col, 64 + 16 * row);
    Entered(keyX, KEY_MARK_ROW);
    return 0;
  }
  int32_t row;
  if (add == 1) {
    row = hobiKanaVoicedRow(W.lastKx, W.lastKy);
    if (row < 0) return Refuse();
  } else {
    // Semi-voiced forms exist for the keys in columns 5 to 9 of the top row alone.
    if (W.lastKy != 0 || W.lastKx < 5) return Refuse();
    row = 7;
  }
  // The target is checked before anything is written. At the start of a word, or after a move next
  // to a blocked square, there is none and the mark is refused.
  const int32_t target = PreviousCell();
  if (target < 0) return Refuse();
  const char* key = hobiKanaPalette[W.lastKy][W.lastKx];
  char kana[2] = {key[0], char(uint8_t(key[1]) + add)};
  // With the last key at column 5, row 0 and the semi-voiced mark, the glyph is at (96, 176): 16 +
  // 16 * 5 and 64 + 16 * 7.
  PutKana(target, kana, 16 + 16 * W.lastKx, 64 + 16 * row);
  // The mark key becomes the last key, and it has no marked form itself, so a second mark on the
  // same cell is refused. The -1 afterwards keeps the cursor on the cell it had already reached.
  Entered(keyX, KEY_MARK_ROW);
  return -1;
}

int32_t EnterKey() {
  const int32_t i = W.cx + W.cy * M.side;
  // The blanks and the two marks have to be sorted out first, since the palette holds characters
  // at their places that would otherwise be written into the grid.
  if (W.ky == KEY_BLANK_ROW && W.kx >= 8) return Refuse();
  if (W.ky == KEY_MARK_ROW && W.kx == KEY_SEMI_VOICED_X) return EnterMark(i, 2);
  if (W.ky == KEY_MARK_ROW && W.kx == KEY_VOICED_X) return EnterMark(i, 1);
  PutKana(i, hobiKanaPalette[W.ky][W.kx], 16 + 16 * W.kx, 64 + 16 * W.ky);
  M.typed[i] = 1;
  Entered(W.kx, W.ky);
  return 0;
}

void Advance() {
  if (W.across) {
    // Stays put at the edge and before a blocked square, so typing never leaves the word.
    if (W.cx + 1 < M.side && !Blocked(W.cx + 1, W.cy)) W.cx++;
  } else {
    if (W.cy + 1 < M.side && !Blocked(W.cx, W.cy + 1)) W.cy++;
  }
  MoveCursorSprite();
}

void GridMove() {
  const int32_t n = M.side;
  if (n == 0) return;
  bool moved = false;
  // Adding n - 1 steps back without a negative remainder: from row 0 of 10 it gives row 9. Blocked
  // squares are not skipped; the cursor may stand on them.
  if (Pressed(QUJ_PAD_UP)) W.cy = (W.cy + n - 1) % n, moved = true;
  if (Pressed(QUJ_PAD_DOWN)) W.cy = (W.cy + 1) % n, moved = true;
  if (Pressed(QUJ_PAD_LEFT)) W.cx = (W.cx + n - 1) % n, moved = true;
  if (Pressed(QUJ_PAD_RIGHT)) W.cx = (W.cx + 1) % n, moved = true;
  if (moved) MoveCursorSprite();
}

void DirectionChange() {
  if (Pressed(QUJ_PAD_L)) {
    W.across = 1;
    ShowBar(W.acrossBar, W.downBar);
    MoveCursorSprite();
  } else if (Pressed(QUJ_PAD_R)) {
    W.across = 0;
    ShowBar(W.downBar, W.acrossBar);
    MoveCursorSprite();
  }
}

void PlaceBar(const int32_t* bar, bool across, int32_t start, int32_t len) {
  const float w = 16.0f * float(len);
  const float x0 = GridX0(), y0 = GridY0();
  if (across) {
    const float x = x0 + 16.0f * float(start), y = y0 + 16.0f * float(W.cy);
    Pos(bar[0], x, y);
    Pos(bar[1], x + 8, y);
    // The end pieces are 8 pixels each and only the middle is stretched. A word of 3 cells is 48
    // wide: the middle covers 32 pixels from x + 8, and the end piece begins at x + 40.
    Size(bar[1], w - 16, 16);
    Pos(bar[2], x + w - 8, y);
  } else {
    const float x = x0 + 16.0f * float(W.cx), y = y0 + 16.0f * float(start);
    Pos(bar[0], x, y);
    Pos(bar[1], x, y + 8);
    Size(bar[1], 16, w - 16);
    Pos(bar[2], x, y + w - 8);
  }
}

void BarsAndHints() {
  const int32_t n = M.side, x = W.cx, y = W.cy;
  if (n == 0) return;
  int32_t start = 0;
  const int32_t len = hobiCrossAcrossWord(x, y, &start);
  // A single open square is no word. The bars are hidden only if this is the chosen direction,
  // because otherwise the visible bar belongs to the other one.
  if (Blocked(x, y) || len < 2) {
    if (W.across) HideBars();
  } else {
    if (W.across && !W.barsShown) ShowBar(W.acrossBar, W.downBar);
    // The bar is moved even while hidden, so it stands in the right place when the direction
    // changes.
    PlaceBar(W.acrossBar, true, start, len);
  }
  // Hints are filed under the first cell of their word, so the start found above is looked up, not
  // the cursor's own cell.
  CopyHint(W.acrossHint, Blocked(x, y) ? nullptr : hobiCrossFindHint(1, start, y));
  DrawHint(W.acrossHint, 280, 120, -6);
  const bool above = y > 0 && !Blocked(x, y - 1), below = y < n - 1 && !Blocked(x, y + 1);
  int32_t top = 0;
  const int32_t dlen = hobiCrossDownWord(x, y, &top);
  if (Blocked(x, y) || (!above && !below)) {
    if (!W.across) HideBars();
  } else {
    if (!W.across && !W.barsShown) ShowBar(W.downBar, W.acrossBar);
    PlaceBar(W.downBar, false, top, dlen);
  }
  CopyHint(W.downHint, Blocked(x, y) ? nullptr : hobiCrossFindHint(0, x, top));
  DrawHint(W.downHint, 280, 48, -6);
}

void KanaMode() {
  // Turns the grid cursor on or off every 21 frames while the panel has the pad, as a sign of the
  // cell being filled.
  if (++W.blink > 20) {
    Disp(W.cursor, W.blinkOn);
    W.blink = 0;
    W.blinkOn ^= 1;
  }
  if (Pressed(QUJ_PAD_UP)) W.ky = (W.ky + 4) % 5;
  if (Pressed(QUJ_PAD_DOWN)) W.ky = (W.ky + 1) % 5;
  if (Pressed(QUJ_PAD_LEFT)) W.kx = (W.kx + 9) % 10;
  if (Pressed(QUJ_PAD_RIGHT)) W.kx = (W.kx + 1) % 10;
  MoveKanaCursor();
  const bool circle = Pressed(QUJ_PAD_CIRCLE), cross = Pressed(QUJ_PAD_CROSS);
  // Covers neither button as well as both at once; pressing both together does nothing.
  if (circle == cross) return;
  if (circle) {
    const int32_t r = EnterKey();
    // Stored after each key, also a refused one, so the answers do not depend on the window being
    // closed in the normal way.
    hobiCrossStoreAnswers();
    if (r != -1) Advance();
  } else {
    GxoPlaySE(HOBI_CROSS_SE_REFUSE);
    // The blinking may have left the cursor hidden, so it is shown again before the grid takes
    // over the pad.
    Disp(W.cursor, 1);
    W.blink = W.blinkOn = 0;
    Disp(W.kanaCursor, 0);
    W.panel = HOBI_KANA_OFF;
    W.gridMode = 1;
  }
}

void ToCompleted() {
  Disp(W.cursor, 0);
  HideBars();
  Disp(W.kanaCursor, 0);
  Disp(W.badge, 1);
  // The flags were taken at the open, when some cells were still empty. They now hold glyphs at
  // full alpha, and the old flags would bring them back at 0.8 after the closing fade.
  for (int32_t i = 0; i < M.cells; i++) W.fadeFlag[kFrameSprites + i] = CellFlag(i);
  W.state = HOBI_CROSS_COMPLETED;
}

void EndWindow() {
  ResetCursorState();
  W.gridMode = 0;
  W.panel = HOBI_KANA_OFF;
  W.state = HOBI_CROSS_CLOSED;
  hobiCrossStoreAnswers();
}

void Answering() {
  // Checked before the input, so the last kana entered is found complete one frame later. The
  // debug fill below is caught in the same way.
  if (hobiCrossCheckComplete(1)) {
    ToCompleted();
    return;
  }
  bool skipInput = false;
  if (kmvoraGetDebugMode() == 1 && Pressed(QUJ_PAD_START)) {
    for (int32_t j = 0; j < M.cells; j++)
      if (!M.blocked[j]) RevealCell(j);
    skipInput = true;
  }
  if (!skipInput) {
    if (W.gridMode) {
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(HOBI_CROSS_SE_OK);
        // The sound is played in any case, but the panel opens only on an open square.
        if (M.side > 0 && !Blocked(W.cx, W.cy)) {
          W.gridMode = 0;
          W.kx = W.ky = 0;
          MoveKanaCursor();
          Disp(W.kanaCursor, 1);
          W.panel = HOBI_KANA_OPENED;
          W.blink = 0;
        }
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(HOBI_CROSS_SE_REFUSE);
        HideBars();
        Disp(W.cursor, 0);
        Disp(W.kanaCursor, 0);
        W.panel = HOBI_KANA_OFF;
        W.state = HOBI_CROSS_CLOSING;
        // Leaves before BarsAndHints, which would show the hidden bar again and draw the hints for
        // another frame.
        return;
      } else {
        GridMove();
        DirectionChange();
      }
    }
    if (W.panel == HOBI_KANA_OPENED &&
        !((qujPadState.pressed[0] & QUJ_PAD_CIRCLE) && (qujPadState.held[0] & QUJ_PAD_CIRCLE)))
      W.panel = HOBI_KANA_ACTIVE;  // keys count from the next frame: the opening circle is no key
    else if (W.panel == HOBI_KANA_ACTIVE)
      KanaMode();
  }
  BarsAndHints();
}

void WindowFrame() {
  switch (W.state) {
    case HOBI_CROSS_OPENING:
      if (hobiSpritesFade(0, W.step++, FadeCount(), W.fade, W.fadeFlag) == 1) {
        W.step = 0;
        W.gridMode = 1;
        // A puzzle solved earlier goes straight to the completed state, where only closing is
        // possible; the cursor and bars stay hidden.
        if (kmvoraGetEventFlag(CompFlag())) {
          W.state = HOBI_CROSS_COMPLETED;
        } else {
          ShowBar(W.acrossBar, W.downBar);
          W.across = 1;
          MoveCursorSprite();
          Disp(W.cursor, 1);
          W.state = HOBI_CROSS_ANSWERING;
        }
      }
      break;
    case HOBI_CROSS_ANSWERING: Answering(); break;
    case HOBI_CROSS_COMPLETED:
      if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(HOBI_CROSS_SE_REFUSE);
        HideBars();
        Disp(W.cursor, 0);
        W.state = HOBI_CROSS_CLOSING;
      }
      break;
    case HOBI_CROSS_CLOSING:
      if (hobiSpritesFade(1, W.step++, FadeCount(), W.fade, W.fadeFlag) == 1) {
        W.step = 0;
        Disp(W.badge, 0);
        if (W.badge >= 0) Gxo2DClearSprite(W.badge);
        W.badge = -1;
        // The badge's sprite has just been released, so its entry must go before RestoreFadeAlpha
        // walks the list.
        W.fadeLen--;  // the badge's entry
        // Hidden first and given back their alpha afterwards; the other way round the window would
        // stand at full strength again for a moment.
        HideAll();
        EndWindow();
        RestoreFadeAlpha(W.fade, W.fadeFlag, W.fadeLen);
      }
      break;
    default: break;
  }
}

void PieceFrame() {
  // Runs beside WindowFrame with its own state, but on the same cells, cursor and hint buffers, so
  // the two views are not independent of each other.
  switch (W.piece) {
    case HOBI_PIECE_OPENING:
      if (hobiSpritesFade(0, W.pieceStep++, W.pieceFadeLen, W.pieceFade, W.pieceFadeFlag) == 1) {
        W.pieceStep = 0;
        UV(W.cursor, 64, 0, 80, 16);
        Disp(W.cursor, 1);
        W.piece = HOBI_PIECE_SHOWN;
      }
      break;
    case HOBI_PIECE_SHOWN: {
      if (++W.pieceBlink > 20) {
        Disp(W.cursor, W.pieceBlinkOn);
        W.pieceBlink = 0;
        W.pieceBlinkOn ^= 1;
      }
      const hobiPos down = {280, 48, -3}, across = {280, 120, -3};
      if (W.downHint[0]) hobiDrawTextWrap(&down, 10, W.downHint, 0);
      if (W.acrossHint[0]) hobiDrawTextWrap(&across, 10, W.acrossHint, 0);
      if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(HOBI_CROSS_SE_REFUSE);
        // The reveal changed only the working copy; this hands it to the game state.
        hobiCrossStoreAnswers();
        Disp(W.cursor, 0);
        W.piece = HOBI_PIECE_CLOSING;
      }
      break;
    }
    case HOBI_PIECE_CLOSING:
      if (hobiSpritesFade(1, W.pieceStep++, W.pieceFadeLen, W.pieceFade, W.pieceFadeFlag) == 1) {
        W.pieceStep = 0;
        for (int32_t s : W.frame) Disp(s, 0);
        for (int32_t s : {W.colHeader, W.rowHeader, W.downLabel, W.acrossLabel}) Disp(s, 0);
        for (hobiFrame* f : {&W.downFrame, &W.acrossFrame})
          for (int32_t s : f->sprite) Disp(s, 0);
        for (int32_t i = 0; i < M.cells; i++) Disp(W.cell[i], 0);
        W.cx = W.cy = 0;
        MoveCursorSprite();
        Disp(W.cursor, 0);
        RestoreFadeAlpha(W.pieceFade, W.pieceFadeFlag, W.pieceFadeLen);
        W.piece = HOBI_PIECE_CLOSED;
      }
      break;
    default: break;
  }
}

// Init hook step 3: the crossword of the week, its answers kept or reset.
void LoadDaily() {
  // Answers are kept while the same crossword is current. The year test catches an equal number
  // from another year: December to January is kept, while November to January, or a gap of two
  // years, resets them.
  const int32_t week = kmwemGetCrossMapID();
  bool reset = kmhobiGetCrossAnswerID() != week;
  if (!reset) {
    const wemDateTime* last = kmwemGetLastPlayTime();
    const wemGameTime* now = kmwemGetGameTime();
    const int32_t years = now->year - last->year;
    reset = years >= 2 || (years == 1 && !(last->month == 12 && now->month == 1));
  }
  if (reset) {
    kmhobiClearCrossAnswer();
    kmvoraClearEventFlag(HOBI_FLAG_CROSS_COMP_2);
    kmvoraClearEventFlag(HOBI_FLAG_CROSS_COMP);
  }
  kmhobiGetCrossAnswer(&M.dailyAnswer);
  kmhobiSetCrossAnswerID(week);
  // The number is written after the answers have been cleared and copied, so the working copy and
  // the stored number agree whether or not there was a reset.
  M.dailyAnswer.id = week;
  std::memset(&M.daily, 0, sizeof M.daily);
  kmqujReadCrossData(&M.daily, kmhobiGetCrossAnswerID());
}

void LoadNet() {
  // Only a fresh download resets the answers and the completion flag. The marker is replaced
  // below, so the next field visit keeps what the player has entered.
  if (kmtezGetNetCrossWorldFlag() == 1 && kmhobiGetNetCrossAnswerID() == HOBI_CROSS_ID_NEW_DOWNLOAD) {
    kmhobiClearNetCrossAnswer();
    kmvoraClearEventFlag(HOBI_FLAG_NET_CROSS_COMP);
  }
  kmhobiGetNetCrossAnswer(&M.netAnswer);
  kmhobiSetNetCrossAnswerID(HOBI_CROSS_ID_NONE);
  M.netAnswer.id = HOBI_CROSS_ID_NONE;
  std::memset(&M.net, 0, sizeof M.net);
  kmqujGetNetCrossData(&M.net);
}

}  // namespace

// ---- Hooks

void hobiCrosswordStartUp() {}
void hobiCrosswordSetRefreshObjects(void (*refresh)()) { M.refresh = refresh; }

void hobiCrosswordLoad() {
  kmhobiClearCrossAnswer();
  kmhobiClearNetCrossAnswer();
  for (int32_t& t : M.typed) t = -1;
  M.texture = -1;
}

void hobiCrosswordInit() {
  // sprites of an earlier mode are gone with its 2D layer
  ResetSprites();
  W.state = HOBI_CROSS_CLOSED;
  W.piece = HOBI_PIECE_CLOSED;
  // The states above are set before this test because the update hook may run in any mode and must
  // find both views closed.
  if (GxoGetMode() != KM_MODE_FIELD) return;
  const int32_t map = kmwemGetPlayerMapID();
  if (map == 3 || map == 5) return;
  // The wipe leaves 0 in the sprite fields, which Set would take for a real sprite, so they have
  // to be set to -1 again.
  std::memset(&W, 0, sizeof W);
  ResetSprites();
  ResetCursorState();
  // Registered anew at every field start: a mode change purges the textures nobody keeps and empties
  // the section (a handle kept from the start-up would name another picture, or none).
  M.texture = GxoEntry2DTexture("cw_elmnt", "disc0:/PSP_GAME/USRDIR/data/window/2d/cw_elmnt.gim", GXO_MEM_SECTION,
                                kCrossTextureSection);
  // Must come before everything below: the puzzle, the answers and the completion flag are all
  // chosen by it.
  M.second = qujIsSecondIsland() == 1;
  if (M.second)
    LoadNet();
  else
    LoadDaily();
  const char* name = M.second ? "netcross" : "cross";
  // The side has to be known before the blocked cells, the hints and the sprites are built, since
  // they all depend on it.
  TakeSide(&Puzzle(), name);
  BuildBlocked();
  const qujCrossData& p = Puzzle();
  for (int32_t i = 0; i < kCells; i++) {
    const hobiCrossGlyph* g = i < M.cells ? FindGlyph(p.answer[i]) : nullptr;
    // The solution's glyph positions are looked up once here, so a reveal needs no search. A
    // blocked cell has no glyph and keeps 0.
    M.glyphU[i] = g ? g->u : 0;
    M.glyphV[i] = g ? g->v : 0;
  }
  std::memset(M.across, 0, sizeof M.across);
  std::memset(M.down, 0, sizeof M.down);
  CopyHints(M.across, &M.acrossNum, p.acrossNum, p.acrossX, p.acrossY, p.acrossText, name, "hor");
  CopyHints(M.down, &M.downNum, p.downNum, p.downX, p.downY, p.downText, name, "ver");
  if (M.side > 0) {
    BuildSprites();
    DrawStoredAnswers();
  }
  for (int32_t& t : M.typed) t = -1;
  W.blink = 0;
}

void hobiCrosswordTerm() {}

void hobiCrosswordUpdate() {
  if (WindowBlocked()) return;
  WindowFrame();
  PieceFrame();
}

// ---- Model queries

int32_t kmhobiGetCrosswordSize() {
  int32_t size = 0;
  switch (M.side) {
    case 5: size = 1; break;
    case 8: size = 2; break;
    case 10: size = 3; break;
    case 12: size = 4; break;
    default: break;
  }
  GxoPrintf("kmhobiGetCrosswordSize: %d */\n", size);
  return size;
}

int32_t kmvoraGetCrosswordPos2Idx(int32_t x, int32_t y) {
  // Indexed by the size class: side 10 is class 3, so (4, 2) becomes 4 + 2 * 10 = 24. Without a
  // puzzle the class is 0 and the row length 2.
  static constexpr int32_t kSide[5] = {2, 5, 8, 10, 12};
  return x + y * kSide[kmhobiGetCrosswordSize()];
}

int32_t kmhobiCanPutCrossPiece(int32_t x, int32_t y) {
  const int32_t n = M.side;
  if (x < 0 || y < 0 || x >= n || y >= n || Blocked(x, y)) return -1;
  const bool left = x > 0 && !Blocked(x - 1, y), right = x < n - 1 && !Blocked(x + 1, y);
  const bool up = y > 0 && !Blocked(x, y - 1), down = y < n - 1 && !Blocked(x, y + 1);
  // The square must have an open neighbour both sideways and up or down, so only crossings of two
  // words give 0; every other square gives -1.
  if (!left && !right) return -1;
  if (!up && !down) return -1;
  return 0;
}

const char* kmhobiGetCrossTitle() { return Puzzle().cross; }
const char* kmhobiGetCrossComment() { return Puzzle().crossCome; }

void kmhobiReloadDailyCross() {
  if (qujIsSecondIsland() != 1) {
    std::memset(&M.daily, 0, sizeof M.daily);
    kmqujReadCrossData(&M.daily, kmwemGetCrossMapID());
    // While the downloaded puzzle is current, the daily record is replaced but the grid in use is
    // left as it is.
    if (!M.second) {
      TakeSide(&M.daily, "cross");
      BuildBlocked();
    }
  }
  for (int32_t& t : M.typed) t = -1;
}

void kmhobiGetCrossBlockCells(int32_t* xs, int32_t* ys, int32_t* count) {
  int32_t n = 0;
  while ((n + 1) * (n + 1) <= M.cells) n++;
  *count = 0;
  for (int32_t j = 0; j < M.cells && n > 0; j++) {
    if (!M.blocked[j]) continue;
    // The side is taken back from the cell count, 100 giving 10. The caller's arrays need room for
    // every blocked cell, since no size is passed.
    xs[*count] = j % n;
    ys[*count] = j / n;
    (*count)++;
  }
}

void kmhobiSetNetCrossData_Debug(int32_t id) {
  if (id > 120) {
    GxoPrintf("Warning! - kmhobiSetNetCrossData_Debug( cross_id ), cross_id overed the max number!______________\n");
    id = 120;
  }
  static qujCrossData cross;
  std::memset(&cross, 0, sizeof cross);
  kmqujReadCrossData(&cross, id);
  // Marker and flag together make LoadNet treat the record as a fresh download at the next init,
  // with answers and completion reset.
  kmhobiSetNetCrossAnswerID(HOBI_CROSS_ID_NEW_DOWNLOAD);
  kmqujSetNetCrossData(&cross);
  kmtezSetNetCrossWorldFlag(1);
}

int32_t hobiCrossGetSide() { return M.side; }
const char* hobiCrossGetAnswerCell(int32_t i) { return i >= 0 && i < kCells ? Answer().entry[i] : kEmpty; }
const char* hobiCrossGetSolutionCell(int32_t i) { return i >= 0 && i < kCells ? Puzzle().answer[i] : kEmpty; }
uint8_t hobiCrossGetMark(int32_t i) { return i >= 0 && i < kCells ? Answer().mark[i] : 0; }
int32_t hobiCrossIsBlocked(int32_t i) { return i >= 0 && i < kCells ? M.blocked[i] : 1; }

// Walks left to the first open cell and then counts to the right. In a row of 5 with columns 0 and
// 4 blocked, x = 2 gives start 1 and length 3. Outside the grid or on a blocked cell the result is
// 0 and the start is x itself.
int32_t hobiCrossAcrossWord(int32_t x, int32_t y, int32_t* startX) {
  *startX = x;
  if (!Inside(x, y) || Blocked(x, y)) return 0;
  while (*startX > 0 && !Blocked(*startX - 1, y)) (*startX)--;
  int32_t len = 0;
  while (*startX + len < M.side && !Blocked(*startX + len, y)) len++;
  return len;
}

int32_t hobiCrossDownWord(int32_t x, int32_t y, int32_t* startY) {
  *startY = y;
  // The same walk along a column: an open cell without neighbours gives 1, so a result above 0
  // does not yet mean a real word.
  if (!Inside(x, y) || Blocked(x, y)) return 0;
  while (*startY > 0 && !Blocked(x, *startY - 1)) (*startY)--;
  int32_t len = 0;
  while (*startY + len < M.side && !Blocked(x, *startY + len)) len++;
  return len;
}

const char* hobiCrossFindHint(int32_t across, int32_t x, int32_t y) {
  const hobiCrossHint* list = across ? M.across : M.down;
  const int32_t n = across ? M.acrossNum : M.downNum;
  // Only the exact first cell matches. The pointer leads into the model and holds until the next
  // init rewrites the hints.
  for (int32_t i = 0; i < n; i++)
    if (list[i].x == x && list[i].y == y) return list[i].text;
  return nullptr;
}

namespace {

void RevealCell(int32_t i) {
  if (i < 0 || i >= M.cells) return;
  ShowCellGlyph(i, M.glyphU[i], M.glyphV[i]);
  // Writes the solution into the working copy only and does not set typed; storing is up to the
  // caller.
  std::memcpy(Answer().entry[i], Puzzle().answer[i], 2);
  Answer().entry[i][2] = 0;
}

// Marks (and, with `reveal`, reveals) both words through (x, y).
void Words(int32_t x, int32_t y, bool reveal) {
  int32_t start = 0;
  const int32_t len = hobiCrossAcrossWord(x, y, &start);
  for (int32_t k = 0; k < len; k++) {
    const int32_t i = start + k + y * M.side;
    Answer().mark[i] = 1;
    if (reveal) RevealCell(i);
  }
  const int32_t dlen = hobiCrossDownWord(x, y, &start);
  for (int32_t k = 0; k < dlen; k++) {
    const int32_t i = x + (start + k) * M.side;
    Answer().mark[i] = 1;
    if (reveal) RevealCell(i);
  }
}

}  // namespace

void hobiCrossReveal(int32_t x, int32_t y, int32_t kind) {
  if (!Inside(x, y)) return;
  const int32_t i = x + y * M.side;
  switch (kind) {
    case HOBI_REVEAL_CELL:
      if (Blocked(x, y)) return;
      RevealCell(i);
      Answer().mark[i] = 1;
      break;
    case HOBI_REVEAL_WORDS: Words(x, y, true); break;
    case HOBI_REVEAL_ALL:
      for (int32_t j = 0; j < M.cells; j++)
        if (!M.blocked[j]) RevealCell(j);
      // All cells are revealed, but only the two words through the chosen cell are marked.
      Words(x, y, false);
      break;
    default: break;
  }
}

int32_t hobiCrossCheckComplete(int32_t sound) {
  const int32_t flag = CompFlag();
  // Returns 1 only in the call that completes the puzzle. Once the flag is set the result is 0, so
  // sound, flags and refresh happen once.
  if (kmvoraGetEventFlag(flag)) return 0;
  // Without cells the comparison below would find no difference and report a missing puzzle as
  // solved.
  if (M.cells == 0) return 0;
  const qujCrossData& p = Puzzle();
  const hobiCrossAnswer& a = Answer();
  // Blocked squares are compared as well, so the answers must keep the empty mark there.
  for (int32_t i = 0; i < M.cells; i++)
    if (std::memcmp(a.entry[i], p.answer[i], 2) != 0) return 0;
  if (sound) GxoPlaySE(HOBI_CROSS_SE_COMPLETE);
  kmvoraSetEventFlag(flag);
  if (!M.second) {
    kmvoraSetEventFlag(HOBI_FLAG_CROSS_ONCE + kmhobiGetCrossAnswerID());
    kmwemClearCross(kmwemGetCrossMapID());
  }
  if (M.refresh) M.refresh();
  return 1;
}

void hobiCrossStoreAnswers() {
  if (M.second)
    kmhobiSetNetCrossAnswer(&M.netAnswer);
  else
    kmhobiSetCrossAnswer(&M.dailyAnswer);
}

// ---- Window operations

void kmhobiOpenCrossword() {
  W.across = 1;
  W.blink = W.blinkOn = 0;
  W.pieceBlink = W.pieceBlinkOn = 0;
  W.step = 0;
  W.state = HOBI_CROSS_OPENING;
  // Building the list also creates the badge, still without knowing whether it will be shown.
  BuildWindowFade();
  // Catches a puzzle that reveals have already finished, without the sound. The flag is then set
  // before the first fade step, so the badge fades in with the rest and the window opens as
  // completed.
  hobiCrossCheckComplete(0);
}

int32_t kmhobiGetCrosswordStat() { return W.state; }

void kmhobiCloseCrossword() {
  // Closes at once, without the fade, and does nothing in the states before answering. Ending the
  // window also stores the answers.
  if (W.state < HOBI_CROSS_ANSWERING) return;
  HideAll();
  EndWindow();
  if (W.badge >= 0) Gxo2DClearSprite(W.badge);
  W.badge = -1;
}

void kmhobiOpenCrossPiece(int32_t x, int32_t y, int32_t kind) {
  // A second request is ignored until the running view has faded out.
  if (W.piece != HOBI_PIECE_CLOSED) return;
  W.pieceBlink = W.pieceBlinkOn = 0;
  std::memset(W.acrossHint, 0, sizeof W.acrossHint);
  std::memset(W.downHint, 0, sizeof W.downHint);
  // The reveal comes before BuildPieceFade, so the new glyphs are already at full alpha when their
  // flags are taken.
  hobiCrossReveal(x, y, kind);
  int32_t start = 0;
  if (hobiCrossAcrossWord(x, y, &start) > 0) CopyHint(W.acrossHint, hobiCrossFindHint(1, start, y));
  if (hobiCrossDownWord(x, y, &start) > 0) CopyHint(W.downHint, hobiCrossFindHint(0, x, start));
  // A position outside the grid reveals nothing and puts the cursor on the first cell, which keeps
  // the lookup in MoveCursorSprite within the arrays.
  W.cx = Inside(x, y) ? x : 0;
  W.cy = Inside(x, y) ? y : 0;
  MoveCursorSprite();
  BuildPieceFade();
  W.piece = HOBI_PIECE_OPENING;
  W.pieceStep = 0;
}

int32_t hobiCrossGetPieceState() { return W.piece; }

hobiCrossView hobiCrossGetView() {
  // The numbers are a snapshot of this moment, but the frames are passed by address and show later
  // changes.
  return {W.cx,
          W.cy,
          W.across,
          W.gridMode,
          W.panel,
          W.kx,
          W.ky,
          W.barsShown,
          W.acrossHint,
          W.downHint,
          W.cursor,
          W.kanaCursor,
          W.badge,
          {W.acrossBar[0], W.acrossBar[1], W.acrossBar[2]},
          {W.downBar[0], W.downBar[1], W.downBar[2]},
          &W.downFrame,
          &W.acrossFrame,
          &W.kanaFrame};
}

int32_t hobiCrossGetCellSprite(int32_t i) { return i >= 0 && i < kCells ? W.cell[i] : -1; }
