// The jigsaw puzzle window and its picture view.
#include "game/menu/hobiJigsawWin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraJigsawData.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmGameImport.h"
#include "k5w/K5WPicture.h"

namespace {

constexpr int32_t kColumns = VORA_JIGSAW_COLUMNS, kRows = VORA_JIGSAW_ROWS, kPieces = VORA_JIGSAW_PIECES;
// Columns 0 to 4 are the picture itself. Column 5 is the spare column beside it, which takes
// pieces but has no part in the solution.
constexpr int32_t kBoardColumns = 5;
// The bonus record: picture size, identifier, picture, expiry date.
constexpr uint32_t kBonusSizeAt = 0, kBonusIdAt = 80, kBonusPictureAt = 144, kBonusExpiryAt = 71824;
constexpr uint32_t kBonusPictureMax = kBonusExpiryAt - 144 - 0;  // room before the expiry date: 71680

// The window and the plain picture view share this record and its state machine. piece is indexed
// by piece number, not by cell; which cell holds a piece is kept in the saved board and read
// through voraJigsawGetPiece.
struct voraJigsawWin {
  int32_t alphaStep;
  float pulse;
  int32_t column, row;
  int32_t puzzle;
  // active lets voraJigsawProc run and blocks a second opening; view marks the picture view, which
  // has pieces but no frames, cursor or input.
  uint8_t active, view, holding;
  int32_t heldPiece;
  int32_t boardFrame[9], spareFrame[9];
  int32_t cellBack[kRows][kBoardColumns];
  int32_t spareBack[kRows];
  int32_t piece[kPieces];
  int32_t outline[kRows][kColumns];
  int32_t completion, legend1, legend2, cursor;
  int32_t sheetTex, pictureTex, completionTex;
  int32_t state;
  // bLine shows the board outlines and lets the cursor move, bComplete records the completion
  // picture, bEdit allows Circle to lift and drop pieces, and bReset allows Triangle to shuffle.
  uint8_t bLine, bComplete, bEdit, bReset;
};
// The id arrays start at 0, which would pass for a real sprite; both open functions call
// ResetHandles before anything uses them.
voraJigsawWin gJig = {0, 0, 0, 0, 0, 0, 0, 0, -1, {}, {}, {}, {}, {}, {}, -1, -1, -1, -1, -1, -1, -1, VORA_JIGSAW_IDLE,
                      0, 0, 0, 0};
// The residents' manager takes the pieces still hidden on the island off (handed down by the program).
void (*gRemoveHiddenPieces)() = nullptr;

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }

// Fills the table on the first call, so the returned pointer stays good. Puzzle 3 gives
// icon203.gim, and a number out of range gets the last picture.
const char* PicturePath(int32_t p) {
  static char rows[VORA_JIGSAW_COUNT][64];
  if (rows[0][0] == '\0')
    for (int32_t i = 0; i < VORA_JIGSAW_COUNT; i++)
      std::snprintf(rows[i], sizeof rows[i], "data/jigsaw/icon%03d.gim", 200 + i);
  return rows[p >= 0 && p < VORA_JIGSAW_COUNT ? p : VORA_JIGSAW_COUNT - 1];
}

int32_t Register(const char* tag, const char* path) {
  char full[128];
  std::snprintf(full, sizeof full, "disc0:/PSP_GAME/USRDIR/%s", path);
  return GxoEntry2DTexture(tag, full, GXO_MEM_SECTION, 8);
}

// Unlike hobiNewSprite this takes a texture corner and a size, and adds them up to the two
// corners. A negative result is stored as it is, since the helpers below skip it.
int32_t Sprite(int32_t tex, float x, float y, float w, float h, float u, float v, float uw, float vh, float depth,
               float alpha) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u, v, u + uw, v + vh}, white[4] = {1, 1, 1, alpha};
  const int32_t s = hobiNewSprite(pos, size, uv, white, tex, depth);
  if (s < 0) GxoPrintf("voraJigsaw: no sprite left\n");
  return s;
}

void Disp(int32_t s, int32_t on) {
  if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
}
void Alpha(int32_t s, float a) {
  if (s >= 0) Gxo2DSetSpriteAlpha(s, a);
}

// The nine sprites of a frame over (x0, y0)-(x1, y1) from the 16-texel tiles at (u, v).
void voraJigsawCreateFrame(int32_t tex, int32_t* frame, float x0, float y0, float x1, float y1, float u, float v) {
  // (x1, y1) is where the last tile starts, so the frame reaches 16 pixels further. The board
  // frame runs from x 56 to 312: its middle is 240 wide, five cells of 48, and starts at 72, where
  // CellX puts column 0.
  const float xs[3] = {x0, x0 + 16, x1}, ys[3] = {y0, y0 + 16, y1};
  const float ws[3] = {16, x1 - x0 - 16, 16}, hs[3] = {16, y1 - y0 - 16, 16};
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++)
      frame[3 * r + c] =
          Sprite(tex, xs[c], ys[r], ws[c], hs[r], u + 16 * float(c), v + 16 * float(r), 16, 16, -20, 0.8f);
}

// Board cells are 48 apart, so column 4 is at 264; the spare column stands apart at 360.
float CellX(int32_t column) { return column == kBoardColumns ? 360.0f : 72.0f + 48.0f * float(column); }
float CellY(int32_t row) { return 32.0f + 48.0f * float(row); }

void ShowBoardOutlines(int32_t on) {
  // Leaves out the spare column, whose outlines stay on whether the board is solved or not.
  for (auto& row : gJig.outline)
    for (int32_t c = 0; c < kBoardColumns; c++) Disp(row[c], on);
}

// a is the fade from 0 to 1. Frames and cell backgrounds are made at 0.8, so they are scaled to
// stay in proportion: at a 0.5 they get 0.4 and the pieces 0.5.
void voraJigsawSetAlpha(float a) {
  voraJigsawWin& w = gJig;
  for (int32_t s : w.boardFrame) Alpha(s, 0.8f * a);
  for (int32_t s : w.spareFrame) Alpha(s, 0.8f * a);
  for (auto& row : w.cellBack)
    for (int32_t s : row) Alpha(s, 0.8f * a);
  for (int32_t s : w.spareBack) Alpha(s, 0.8f * a);
  for (int32_t s : w.piece) Alpha(s, a);
  for (auto& row : w.outline)
    for (int32_t s : row) Alpha(s, a);
  for (int32_t s : {w.completion, w.legend1, w.legend2, w.cursor}) Alpha(s, a);
}

void voraJigsawViewSetAlpha(float a) {
  for (int32_t s : gJig.piece) Alpha(s, a);
}

// The piece sprites on their tiles, hidden.
void CreatePieces() {
  for (int32_t k = 0; k < kPieces; k++) {
    // A piece's number is also its place in the finished picture: piece 7 is column 2, row 1, cut
    // from (96, 48).
    const float u = 48.0f * float(k % kBoardColumns), v = 48.0f * float(k / kBoardColumns);
    gJig.piece[k] = Sprite(gJig.pictureTex, 0, 0, 48, 48, u, v, 48, 48, -15, 1);
    Disp(gJig.piece[k], 0);
  }
}

// Every piece shown at the cell that holds it.
void PlacePieces() {
  // Hiding all of them first means that a piece found in no cell stays out of sight.
  for (int32_t s : gJig.piece) Disp(s, 0);
  for (int32_t r = 0; r < kRows; r++)
    for (int32_t c = 0; c < kColumns; c++) {
      const int32_t k = voraJigsawGetPiece(gJig.puzzle, c, r);
      // An empty cell holds -1; any other number without a sprite is skipped as well.
      if (k < 0 || k >= kPieces || gJig.piece[k] < 0) continue;
      Gxo2DSetSpritePos(gJig.piece[k], CellX(c), CellY(r));
      // Puts a piece that was being carried at depth -10 back among the others.
      Gxo2DSetSpritePrio(gJig.piece[k], -15);
      Disp(gJig.piece[k], 1);
    }
}

// Opening steps 1-4 and 6-7: the sheet, frames, backgrounds, outlines, cursor, legends and the
// completion picture (hidden).
void BuildFrameParts() {
  voraJigsawWin& w = gJig;
  w.sheetTex = Register("jigsawc", "data/jigsaw/window30.gim");
  voraJigsawCreateFrame(w.sheetTex, w.boardFrame, 56, 16, 312, 244, 0, 0);
  voraJigsawCreateFrame(w.sheetTex, w.spareFrame, 344, 16, 408, 224, 48, 0);
  for (int32_t r = 0; r < kRows; r++) {
    for (int32_t c = 0; c < kBoardColumns; c++)
      w.cellBack[r][c] = Sprite(w.sheetTex, CellX(c), CellY(r), 48, 48, 96, 0, 48, 48, -18, 0.8f);
    w.spareBack[r] = Sprite(w.sheetTex, 360, CellY(r), 48, 48, 96, 0, 48, 48, -18, 0.8f);
    for (int32_t c = 0; c < kColumns; c++)
      w.outline[r][c] = Sprite(w.sheetTex, CellX(c), CellY(r), 48, 48, 144, 0, 48, 48, -12, 1);
  }
  for (int32_t s : w.boardFrame) Disp(s, 1);
  for (int32_t s : w.spareFrame) Disp(s, 1);
  for (auto& row : w.cellBack)
    for (int32_t s : row) Disp(s, 1);
  for (int32_t s : w.spareBack) Disp(s, 1);
  // Reads bLine, so the flags must be settled before this function is called.
  ShowBoardOutlines(w.bLine);
  for (auto& row : w.outline) Disp(row[kBoardColumns], 1);
  const float pos[2] = {96, 56}, size[2] = {48, 48}, uv[4] = {192, 0, 240, 48}, white[4] = {1, 1, 1, 1};
  // The cursor is placed by its centre, unlike the cells: 96, 56 is the middle of the cell at 72,
  // 32. That lets it grow and shrink in place.
  w.cursor = hobiNewSpriteRot(pos, size, uv, white, w.sheetTex, 1, -10, 0);
  Disp(w.cursor, w.bLine);
  w.heldPiece = -1;
  w.holding = 0;
  w.legend1 = Sprite(w.sheetTex, 98, 232, 48, 16, 0, 48, 48, 16, -10, 1);
  w.legend2 = Sprite(w.sheetTex, 224, 232, 48, 16, 48, 48, 48, 16, -10, 1);
  Disp(w.legend1, 1);
  Disp(w.legend2, 1);
  w.column = w.row = 0;
  w.completionTex = Register("window45", "data/jigsaw/window45.gim");
  w.completion = Sprite(w.completionTex, 144, 88, 96, 64, 0, 0, 96, 64, -3, 1);
}

// Has to come after all sprites exist, because the alpha is set on the ids present at that moment.
void StartFadeIn() {
  gJig.alphaStep = 1;
  voraJigsawSetAlpha(1.0f / 8);
  gJig.state = VORA_JIGSAW_FADE_IN;
}

void Build() {
  voraJigsawWin& w = gJig;
  BuildFrameParts();
  w.pictureTex = Register("jigsawp", PicturePath(w.puzzle));
  CreatePieces();
  PlacePieces();
  // A board opened already solved but not yet counted as completed starts with the completion
  // picture and without outlines.
  if (w.bComplete) {
    w.bLine = 0;
    ShowBoardOutlines(0);
    Disp(w.completion, 1);
  }
  StartFadeIn();
}

// Releases nothing; the callers have either not made sprites yet or have closed them before.
void End() {
  gJig.state = VORA_JIGSAW_IDLE;
  gJig.active = 0;
}

int32_t ReadI32(const uint8_t* p) {
  int32_t v;
  // Copied byte by byte because p is a position inside a raw record and need not be aligned for an
  // int32_t.
  std::memcpy(&v, p, 4);
  return v;
}

// Runs after the bonus file has loaded. It checks the expiry date, then the picture, and only then
// touches the saved board, so a refused record leaves the player's progress alone. The work copy
// is freed on each way out.
void BuildBonus() {
  voraJigsawWin& w = gJig;
  uint8_t* record = static_cast<uint8_t*>(GxoMalloc(WEM_BONUS_JIGSAW_SIZE, GXO_MEM_WORK, 0));
  if (record == nullptr) {
    End();
    return;
  }
  kmwemCopyBonusJigsaw(record);
  const wemGameTime* now = kmwemGetGameTime();
  // An expired puzzle goes to the dialog states rather than straight to End, so the player is told
  // why nothing opens.
  if (voraJigsawBonusExpired(record, now->year, now->month, now->day)) {
    GxoFreeWorkMem(record);
    w.state = VORA_JIGSAW_EXPIRED;
    return;
  }
  if (!voraJigsawBonusPictureOk(record, WEM_BONUS_JIGSAW_SIZE)) {
    // A downloaded picture that does not fit its record is refused like a failed load.
    GxoPrintf("voraJigsaw: the bonus picture of %u bytes is refused\n", unsigned(ReadI32(record + kBonusSizeAt)));
    GxoFreeWorkMem(record);
    End();
    return;
  }
  // A different identifier means a new puzzle. The board is first filled with every piece once,
  // because the shuffle only swaps what is already there. Storing the identifier afterwards makes
  // the next opening keep the board as the player left it.
  if (kmvoraIsBonusJigsawID(record + kBonusIdAt) == 0) {
    voraJigsawSetSolved(kVoraJigsawBonus);
    voraJigsawShuffle(kVoraJigsawBonus);
    kmvoraSetBonusJigsawID(record + kBonusIdAt);
    // Replaces the flags voraJigsawOpen worked out from the old board, and must happen before
    // BuildFrameParts reads bLine.
    w.bReset = w.bEdit = w.bLine = 1;
    w.bComplete = 0;
  }
  w.pictureTex = Gxo2DEntryMemTexture("jigsawp", record + kBonusPictureAt, uint32_t(ReadI32(record + kBonusSizeAt)),
                                      GXO_MEM_SECTION, 8);
  GxoFreeWorkMem(record);
  CreatePieces();
  PlacePieces();
  BuildFrameParts();
  StartFadeIn();
}

// Called when a dropped piece solves the board. bLine is left alone, so the cursor can still be
// moved, but with bEdit at 0 it is hidden and Circle has no effect.
void Complete() {
  voraJigsawWin& w = gJig;
  GxoPlaySE(20);
  ShowBoardOutlines(0);
  Disp(w.completion, 1);
  // On the second island there is no completion flag to look at, and the solved board can't be
  // shuffled again until the window is reopened.
  if (qujIsSecondIsland()) {
    kmvoraSetEventFlag(24);
    w.bComplete = 1;
    w.bEdit = 0;
    w.bReset = 0;
    return;
  }
  // The event and the clearing belong to the first completion; solving the same puzzle again skips
  // both.
  if (kmvoraGetJigsawCompFlag(w.puzzle) == 0) {
    kmvoraSetEventFlag(3);
    kmwemClearJigsaw(w.puzzle);
  }
  w.bComplete = 1;
  w.bEdit = 0;
  // Read again after kmwemClearJigsaw, so this follows the flag as it stands now.
  w.bReset = kmvoraGetJigsawCompFlag(w.puzzle) == 1 ? 1 : 0;
}

void PlayInput() {
  voraJigsawWin& w = gJig;
  // In debug mode R solves the puzzle at once.
  if (Pressed(QUJ_PAD_R) && kmvoraGetDebugMode() == 1) {
    voraJigsawSetSolved(w.puzzle);
    // The solved board already includes the piece in hand, so it must not be held any longer.
    w.holding = 0;
    w.heldPiece = -1;
    PlacePieces();
    if (gRemoveHiddenPieces) gRemoveHiddenPieces();
    if (qujIsSecondIsland()) {
      kmvoraSetEventFlag(24);
    } else if (kmvoraGetJigsawCompFlag(w.puzzle) == 0) {
      kmvoraSetEventFlag(3);
      kmwemClearJigsaw(w.puzzle);
    }
  }
  // Works only with bReset set. It also turns on bLine and bEdit, which is how a solved board
  // becomes playable again.
  if (Pressed(QUJ_PAD_TRIANGLE) && w.bReset) {
    GxoPlaySE(0);
    voraJigsawShuffle(w.puzzle);
    w.holding = 0;
    w.heldPiece = -1;
    PlacePieces();
    Disp(w.completion, 0);
    w.bLine = w.bEdit = 1;
    ShowBoardOutlines(1);
  }
  if (w.bLine) {
    // The cursor stops at the edges instead of wrapping. Its last column is the spare one.
    if (Pressed(QUJ_PAD_UP) && w.row > 0) w.row--;
    if (Pressed(QUJ_PAD_DOWN) && w.row < kRows - 1) w.row++;
    if (Pressed(QUJ_PAD_LEFT) && w.column > 0) w.column--;
    if (Pressed(QUJ_PAD_RIGHT) && w.column < kColumns - 1) w.column++;
    if (Pressed(QUJ_PAD_CIRCLE) && w.bEdit) {
      GxoPlaySE(0);
      const int32_t here = voraJigsawGetPiece(w.puzzle, w.column, w.row);
      if (!w.holding && here >= 0 && here < kPieces) {
        w.holding = 1;
        w.heldPiece = here;
        // While a piece is carried it exists only in heldPiece; its cell is empty and can take it
        // back.
        voraJigsawSetPiece(w.puzzle, w.column, w.row, -1);
        Disp(w.completion, 0);
        ShowBoardOutlines(1);
      } else if (w.holding && here == -1) {
        // A piece can be dropped in an empty cell only. On an occupied cell Circle plays its sound
        // and the piece stays in hand.
        w.holding = 0;
        voraJigsawSetPiece(w.puzzle, w.column, w.row, w.heldPiece);
        if (const int32_t s = w.piece[w.heldPiece]; s >= 0) {
          Gxo2DSetSpritePrio(s, -15);
          Gxo2DSetSpritePos(s, CellX(w.column), CellY(w.row));
        }
        w.heldPiece = -1;
        // Lifting a piece leaves a hole, so a drop is the one move by hand that can finish the
        // puzzle.
        if (voraJigsawIsSolved(w.puzzle)) {
          Complete();
        } else {
          ShowBoardOutlines(1);
          Disp(w.completion, 0);
          w.bEdit = 1;
          w.bComplete = 0;
        }
      }
    }
    // The cursor's size swings between 48 and 56 pixels; at 0.3 radians a frame one swing takes
    // about 21 frames.
    w.pulse += 0.3f;
    const float size = 52.0f + 4.0f * std::sin(w.pulse);
    if (w.cursor >= 0) Gxo2DSetSpriteSize(w.cursor, size, size);
    // A carried piece stands in for the cursor. It is drawn 4 pixels up and left of the cell, (68,
    // 28) for the cell at (72, 32), so it looks lifted.
    if (w.holding) {
      Disp(w.cursor, 0);
      if (const int32_t s = w.piece[w.heldPiece]; s >= 0) {
        Gxo2DSetSpritePrio(s, -10);
        Gxo2DSetSpritePos(s, w.column == kBoardColumns ? 356.0f : 68.0f + 48.0f * float(w.column),
                          28.0f + 48.0f * float(w.row));
      }
    } else if (w.bEdit) {
      // 24 more than CellX and CellY, as the cursor is placed by its centre.
      if (w.cursor >= 0)
        Gxo2DSetSpritePos(w.cursor, w.column == kBoardColumns ? 384.0f : 96.0f + 48.0f * float(w.column),
                          56.0f + 48.0f * float(w.row));
      Disp(w.cursor, 1);
    } else {
      Disp(w.cursor, 0);
    }
  } else {
    Disp(w.cursor, 0);
  }
  if (Pressed(QUJ_PAD_CROSS)) {
    // Closing is refused while a piece is carried, because the saved board would be left without
    // it.
    if (w.holding) {
      GxoPlaySE(2);
    } else {
      w.alphaStep = 7;
      voraJigsawSetAlpha(7.0f / 8);
      w.state = VORA_JIGSAW_FADE_OUT;
      GxoPlaySE(4);
    }
  }
}

// Every sprite of the window, in one list.
int32_t AllSprites(int32_t* out) {
  // out needs room for kPieces + 18 + kRows x (6 + kColumns) + 4 ids. A sprite added to the window
  // must be listed here to be hidden and released, and in ForgetSprites and voraJigsawSetAlpha
  // too.
  voraJigsawWin& w = gJig;
  int32_t n = 0;
  for (int32_t s : w.piece) out[n++] = s;
  for (int32_t s : w.boardFrame) out[n++] = s;
  for (int32_t s : w.spareFrame) out[n++] = s;
  for (auto& row : w.cellBack)
    for (int32_t s : row) out[n++] = s;
  for (int32_t s : w.spareBack) out[n++] = s;
  for (auto& row : w.outline)
    for (int32_t s : row) out[n++] = s;
  for (int32_t s : {w.completion, w.legend1, w.legend2, w.cursor}) out[n++] = s;
  return n;
}

// Every sprite id of the window back to none.
void ForgetSprites() {
  voraJigsawWin& w = gJig;
  for (int32_t& s : w.piece) s = -1;
  for (int32_t& s : w.boardFrame) s = -1;
  for (int32_t& s : w.spareFrame) s = -1;
  for (auto& row : w.cellBack)
    for (int32_t& s : row) s = -1;
  for (int32_t& s : w.spareBack) s = -1;
  for (auto& row : w.outline)
    for (int32_t& s : row) s = -1;
  w.completion = w.legend1 = w.legend2 = w.cursor = -1;
}

void GiveBack(int32_t& tex) {
  if (tex >= 0) Gxo3DReleaseTexture(tex);
  tex = -1;
}

// Hides the sprites and, once the renderer is done with all of them, empties the pictures' section and
// releases them: 0, or -1 while a sprite is still in use.
int32_t ReleaseSprites(const int32_t* all, int32_t n) {
  // Hides everything before asking, and gives up at the first sprite still in use without having
  // released any. The caller can therefore repeat the call on later frames until it returns 0.
  for (int32_t i = 0; i < n; i++) Disp(all[i], 0);
  for (int32_t i = 0; i < n; i++)
    if (all[i] >= 0 && !Gxo2DIsSpriteFree(all[i])) return -1;
  // The same section and number that Register and the bonus picture use for their textures.
  GxoResetMemSection(GXO_MEM_SECTION, 8);
  for (int32_t i = 0; i < n; i++)
    if (all[i] >= 0) Gxo2DClearSprite(all[i]);
  // Comes last because the picture view passes gJig.piece itself as the list, and this overwrites
  // it.
  ForgetSprites();
  return 0;
}

// Releases every sprite and texture of the window: 0, or -1 while a sprite is still in use.
int32_t voraJigsawClose() {
  int32_t all[128];
  // AllSprites fills the list while the arguments are worked out, before ReleaseSprites reads it.
  if (ReleaseSprites(all, AllSprites(all)) != 0) return -1;
  voraJigsawWin& w = gJig;
  GiveBack(w.sheetTex);
  GiveBack(w.pictureTex);
  GiveBack(w.completionTex);
  return 0;
}

// Releases the picture view's pieces and its picture: 0, or -1 while a piece is still in use.
int32_t voraJigsawViewClose() {
  if (ReleaseSprites(gJig.piece, kPieces) != 0) return -1;
  GiveBack(gJig.pictureTex);
  return 0;
}

// Forgets the ids without releasing them, so it is meant for the start of an opening, when the
// previous window has been closed.
void ResetHandles() {
  gJig.sheetTex = gJig.pictureTex = gJig.completionTex = -1;
  ForgetSprites();
}

}  // namespace

int32_t voraJigsawGetPiece(int32_t p, int32_t column, int32_t row) {
  // The bonus board is used on the second island, in online mode and for the bonus number; in the
  // first two cases p is ignored.
  if (qujIsSecondIsland() || GxoGetMode() == KM_MODE_ONLINE || p == kVoraJigsawBonus)
    return kmvoraGetBonusJigsawBoard(column, row);
  return kmvoraGetJigsawBoard(p, column, row);
}

void voraJigsawSetPiece(int32_t p, int32_t column, int32_t row, int32_t piece) {
  // The condition must stay the same as in voraJigsawGetPiece, or moves would be read from one
  // board and written to another.
  if (qujIsSecondIsland() || GxoGetMode() == KM_MODE_ONLINE || p == kVoraJigsawBonus)
    kmvoraSetBonusJigsawBoard(column, row, piece);
  else
    kmvoraSetJigsawBoard(p, column, row, piece);
}

void voraJigsawSetSolved(int32_t p) {
  for (int32_t r = 0; r < kRows; r++) {
    // Row 2, column 3 gets piece 13. The spare column is emptied, so each piece is on the board
    // exactly once.
    for (int32_t c = 0; c < kBoardColumns; c++) voraJigsawSetPiece(p, c, r, kBoardColumns * r + c);
    voraJigsawSetPiece(p, kBoardColumns, r, -1);
  }
}

// Thirty swaps of two random cells, spare column included. Swapping keeps every piece and every
// empty cell, and choosing the same cell twice changes nothing.
void voraJigsawShuffle(int32_t p) {
  for (int32_t i = 0; i < 30; i++) {
    const int32_t a = rand(), b = rand(), c = rand(), d = rand();
    const int32_t c1 = a % kColumns, r1 = b % kRows, c2 = c % kColumns, r2 = d % kRows;
    const int32_t first = voraJigsawGetPiece(p, c1, r1);
    voraJigsawSetPiece(p, c1, r1, voraJigsawGetPiece(p, c2, r2));
    voraJigsawSetPiece(p, c2, r2, first);
  }
}

// Looks at the five board columns only. An empty cell holds -1 and so counts as unsolved.
int32_t voraJigsawIsSolved(int32_t p) {
  for (int32_t r = 0; r < kRows; r++)
    for (int32_t c = 0; c < kBoardColumns; c++)
      if (voraJigsawGetPiece(p, c, r) != kBoardColumns * r + c) return 0;
  return 1;
}

// The record must reach at least to the expiry date, so that the largest allowed picture lies
// inside it. The size is read as unsigned: a negative number becomes huge and is refused with the
// rest above 71680. Only then does the GIM check read the picture.
int32_t voraJigsawBonusPictureOk(const uint8_t* record, uint32_t recordSize) {
  if (record == nullptr || recordSize < kBonusExpiryAt) return 0;
  uint32_t size;
  std::memcpy(&size, record + kBonusSizeAt, 4);
  if (size == 0 || size > kBonusPictureMax) return 0;
  return K5WPicture__CheckGim(record + kBonusPictureAt, int(size)) ? 1 : 0;
}

int32_t voraJigsawBonusExpired(const uint8_t* record, int32_t year, int32_t month, int32_t day) {
  const int32_t ey = ReadI32(record + kBonusExpiryAt), em = ReadI32(record + kBonusExpiryAt + 4),
                ed = ReadI32(record + kBonusExpiryAt + 8);
  // Year, month and day are compared in turn, and the first difference decides. The expiry day
  // itself is still valid: with day 10 the puzzle opens on the 10th and is expired on the 11th.
  if (ey != year) return ey < year;
  if (em != month) return em < month;
  return ed < day;
}

// Only picks the flags and the first state; voraJigsawProc does the building. A call while a
// window or view is active is ignored.
void voraJigsawOpen(int32_t p) {
  voraJigsawWin& w = gJig;
  if (w.active) return;
  ResetHandles();
  w.puzzle = p;
  w.view = 0;
  if (qujIsSecondIsland() || p == kVoraJigsawBonus) {
    // The bonus puzzle always comes from the bonus file, wherever it is opened.
    w.puzzle = kVoraJigsawBonus;
    qujLoadBonusJigsaw();
    w.state = VORA_JIGSAW_BONUS_LOADING;
    // Provisional, from the board saved so far; BuildBonus sets the flags again if the file brings
    // a new puzzle.
    w.bLine = voraJigsawIsSolved(kVoraJigsawBonus) ? 0 : 1;
    w.bComplete = 0;
    w.bEdit = w.bReset = 1;
  } else {
    w.state = VORA_JIGSAW_BUILD;
    // Three cases follow. An unsolved board can be edited and shuffled. One solved but not yet
    // flagged shows the completion picture and takes no edits. One solved and flagged has no
    // outlines at first, but Triangle can shuffle it for another go.
    const bool solved = voraJigsawIsSolved(p) == 1, before = kmvoraGetJigsawCompFlag(p) == 1;
    w.bLine = solved ? 0 : 1;
    w.bComplete = solved && !before ? 1 : 0;
    w.bEdit = w.bReset = solved && !before ? 0 : 1;
  }
  w.active = 1;
}

int32_t voraJigsawIsActive() { return gJig.active; }

void voraJigsawViewOpen(int32_t p) {
  voraJigsawWin& w = gJig;
  if (w.active) return;
  ResetHandles();
  w.puzzle = p;
  w.view = 1;
  w.state = VORA_JIGSAW_BUILD_VIEW;
  w.active = 1;
}

void voraJigsawViewStartClose() {
  voraJigsawWin& w = gJig;
  // view goes back to 0 once the view is released, so a late call does nothing.
  if (w.view != 1) return;
  w.alphaStep = 7;
  voraJigsawViewSetAlpha(7.0f / 8);
  w.state = VORA_JIGSAW_VIEW_FADE_OUT;
  GxoPlaySE(4);
}

void voraJigsawSetInactive() { gJig.active = 0; }

// One step per frame. Building leads through the fade in to play, then the fade out and the
// release; a bonus puzzle first waits for its file. w.view chooses between the window's and the
// view's version of the shared steps.
void voraJigsawProc() {
  voraJigsawWin& w = gJig;
  if (!w.active) return;
  switch (w.state) {
    case VORA_JIGSAW_BUILD: Build(); break;
    case VORA_JIGSAW_BUILD_VIEW:
      w.pictureTex = Register("jigsawp", PicturePath(w.puzzle));
      for (int32_t k = 0; k < kPieces; k++) {
        // The picture view puts each piece at its solved place and ignores the saved board. The
        // 240 pixel wide picture starts at x 120.
        const int32_t c = k % kBoardColumns, r = k / kBoardColumns;
        w.piece[k] = Sprite(w.pictureTex, 120.0f + 48.0f * float(c), 24.0f + 48.0f * float(r), 48, 48, 48.0f * float(c),
                            48.0f * float(r), 48, 48, -15, 1);
        Disp(w.piece[k], 1);
      }
      w.alphaStep = 1;
      voraJigsawViewSetAlpha(1.0f / 8);
      w.state = VORA_JIGSAW_FADE_IN;
      GxoPlaySE(3);
      break;
    case VORA_JIGSAW_FADE_IN:
      // Step 1 was set while building, so full alpha at step 8 comes after seven more frames.
      w.alphaStep++;
      if (w.view)
        voraJigsawViewSetAlpha(float(w.alphaStep) / 8);
      else
        voraJigsawSetAlpha(float(w.alphaStep) / 8);
      if (w.alphaStep >= 8) w.state = VORA_JIGSAW_PLAY;
      break;
    case VORA_JIGSAW_PLAY:
      // The picture view takes no input here and stays until voraJigsawViewStartClose is called.
      if (!w.view) PlayInput();
      break;
    case VORA_JIGSAW_BONUS_LOADING:
      if (qujIsBonusJigsawLoading() == 1) break;
      w.state = GxoGetUtilStat() == 1 ? VORA_JIGSAW_BONUS_BUILD : VORA_JIGSAW_BONUS_FAILED;
      break;
    case VORA_JIGSAW_BONUS_BUILD: BuildBonus(); break;
    case VORA_JIGSAW_BONUS_FAILED: End(); break;
    case VORA_JIGSAW_EXPIRED:
      kmhobiOpenDialog1("ボーナスジグソーは<n>有効期限を過ぎています。");
      w.state = VORA_JIGSAW_EXPIRED_WAIT;
      break;
    case VORA_JIGSAW_EXPIRED_WAIT:
      if (kmhobiGetDialog1Stat() == 0) End();
      break;
    case VORA_JIGSAW_VIEW_FADE_OUT:
    case VORA_JIGSAW_FADE_OUT:
      // The fade out starts at step 7. On the frame that reaches 0 the code runs on into the
      // release.
      if (w.alphaStep > 0) w.alphaStep--;
      if (w.view)
        voraJigsawViewSetAlpha(float(w.alphaStep) / 8);
      else
        voraJigsawSetAlpha(float(w.alphaStep) / 8);
      if (w.alphaStep > 0) break;
      [[fallthrough]];
    case VORA_JIGSAW_VIEW_RELEASE:
    case VORA_JIGSAW_RELEASE:
      if ((w.view ? voraJigsawViewClose() : voraJigsawClose()) == 0) {
        End();
        w.view = 0;
      } else {
        // A sprite was still in use, so the release is tried again each frame without going
        // through the fade.
        w.state = w.view ? VORA_JIGSAW_VIEW_RELEASE : VORA_JIGSAW_RELEASE;
      }
      break;
    default: break;
  }
}

voraJigsawView voraJigsawGetView() {
  const voraJigsawWin& w = gJig;
  // Plain copies of the values at this moment; later frames do not change them.
  return {w.state, w.puzzle,    w.column, w.row,    w.holding, w.heldPiece,
          w.bLine, w.bComplete, w.bEdit,  w.bReset, w.view,    w.alphaStep};
}
int32_t voraJigsawGetPieceSprite(int32_t piece) { return piece >= 0 && piece < kPieces ? gJig.piece[piece] : -1; }
int32_t voraJigsawGetCompletionSprite() { return gJig.completion; }

// A null pointer is allowed and turns the call off, as PlayInput tests it first.
void voraJigsawSetRemoveHiddenPieces(void (*remove)()) { gRemoveHiddenPieces = remove; }
