// Sprites, nine-slice frames, list windows, zoom and fade steps and small utilities of the window layer.
// Sprite ids of -1 (a full 2D layer) are skipped by every operation here, so a window built without
// room stays in its record and is simply not drawn.
#include <cstring>
#include <initializer_list>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace hobi2d {

// Makes and alters the 2D sprites that windows are drawn with. Frames and list windows are
// caller-owned records of sprite ids beside the box they were built from; creating one fills the
// record with hidden sprites, the show calls display them, the setters shift single pieces, and
// release frees the ids. Parts are added to a list window after its creation, since they take
// their depth from its box or set flags that creation clears. The zoom and fade steps work on
// plain id arrays and keep no state, so the caller counts the steps.
bool Live(int32_t id) { return id >= 0 && id < kGxo2DSpriteMax; }
void Show(int32_t id, bool on) {
  if (Live(id)) Gxo2DSetSpriteDisp(id, on ? 1 : 0);
}
// The id is taken by reference and set to -1, so a second release of the same record does nothing.
void Release(int32_t& id) {
  if (Live(id)) Gxo2DClearSprite(id);
  id = -1;
}
void Move(int32_t id, float x, float y) {
  if (Live(id)) Gxo2DSetSpritePos(id, x, y);
}
void Size(int32_t id, float w, float h) {
  if (Live(id)) Gxo2DSetSpriteSize(id, w, h);
}
void SetUV(int32_t id, float u0, float v0, float u1, float v1) {
  if (Live(id)) Gxo2DSetSpriteUV(id, u0, v0, u1, v1);
}
void SetRGB(int32_t id, float r, float g, float b) {
  if (Live(id)) Gxo2DSetSpriteRGB(id, r, g, b);
}
void SetAlpha(int32_t id, float a) {
  if (Live(id)) Gxo2DSetSpriteAlpha(id, a);
}
float GetW(int32_t id) { return Live(id) ? Gxo2DGetSpriteW(id) : 0.0f; }
float GetH(int32_t id) { return Live(id) ? Gxo2DGetSpriteH(id) : 0.0f; }

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float* colour,
               int32_t tex, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1};
  return hobiNewSprite(pos, size, uv, colour, tex, depth);
}

}  // namespace hobi2d

using namespace hobi2d;

namespace {

// Cells of the frame types: corner, top edge, left edge, centre (u, v of the top-left texel).
struct FrameCells {
  float corner[2], top[2], left[2], centre[2];
};
// Indexed by frame type 0 to 4; the functions that build frames check the range before they index.
constexpr FrameCells kFrameCells[] = {
    {{96, 0}, {112, 0}, {192, 176}, {128, 0}},  {{144, 0}, {160, 0}, {208, 176}, {176, 0}},
    {{192, 0}, {208, 0}, {224, 176}, {224, 0}}, {{0, 80}, {16, 80}, {224, 112}, {32, 80}},
    {{0, 0}, {16, 0}, {0, 16}, {32, 0}},
};
constexpr FrameCells kOtherFrame = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
constexpr FrameCells kOtherListFrame = {{0, 0}, {16, 0}, {0, 0}, {32, 0}};

// Builds the nine pieces; ids in the order top left, top right, bottom left, bottom right, top,
// bottom, left, right, centre.
void BuildNine(int32_t* ids, const FrameCells& c, int32_t tex, const hobiBox& b, const float* colour) {
  // Corners stay 16x16 and the edges and centre stretch between them, so w and h should be at
  // least 32. With x = 10 and w = 100 the top edge runs from 26 to 94, where the top right corner
  // begins.
  const float x = b.x, y = b.y, w = b.w, h = b.h, d = b.depth;
  const float cu = c.corner[0], cv = c.corner[1], tu = c.top[0], tv = c.top[1], lu = c.left[0], lv = c.left[1];
  ids[0] = Sprite(x, y, 16, 16, cu, cv, cu + 16, cv + 16, colour, tex, d);
  // One corner picture serves all four corners: swapping the left and right texel mirrors it
  // across, swapping top and bottom mirrors it down. For type 0, u runs from 112 to 96 here.
  ids[1] = Sprite(x + w - 16, y, 16, 16, cu + 16, cv, cu, cv + 16, colour, tex, d);
  ids[2] = Sprite(x, y + h - 16, 16, 16, cu, cv + 16, cu + 16, cv, colour, tex, d);
  ids[3] = Sprite(x + w - 16, y + h - 16, 16, 16, cu + 16, cv + 16, cu, cv, colour, tex, d);
  ids[4] = Sprite(x + 16, y, w - 32, 16, tu, tv, tu + 16, tv + 16, colour, tex, d);
  ids[5] = Sprite(x + 16, y + h - 16, w - 32, 16, tu, tv + 16, tu + 16, tv, colour, tex, d);
  ids[6] = Sprite(x, y + 16, 16, h - 32, lu, lv, lu + 16, lv + 16, colour, tex, d);
  ids[7] = Sprite(x + w - 16, y + 16, 16, h - 32, lu + 16, lv, lu, lv + 16, colour, tex, d);
  ids[8] = Sprite(x + 16, y + 16, w - 32, h - 32, c.centre[0], c.centre[1], c.centre[0] + 16, c.centre[1] + 16, colour,
                  tex, d);
}

// Indices into the ids that BuildNine writes; the order here has to stay the same as there.
enum { TL, TR, BL, BR, T, B, L, R, C };

}  // namespace

// ---- Sprites

int32_t hobiNewSprite(const float* pos, const float* size, const float* uv, const float* colour, int32_t tex,
                      float depth) {
  GXO2DSPRITE s;
  std::memset(&s, 0, sizeof s);
  s.x = pos[0], s.y = pos[1];
  s.prio = depth;
  s.w = size[0], s.h = size[1];
  s.rot = 0.0f;
  s.u0 = uv[0], s.v0 = uv[1], s.u1 = uv[2], s.v1 = uv[3];
  s.r = colour[0], s.g = colour[1], s.b = colour[2], s.a = colour[3];
  s.tex = tex;
  s.key = 0;
  // Every sprite starts hidden, so a window can be built completely before a show call displays
  // it.
  s.disp = 0;
  s.center = 0;
  return Gxo2DEntrySprite(tex, &s);
}

int32_t hobiNewSpriteAt(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float alpha,
                        int32_t tex, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u0, v0, u1, v1}, colour[4] = {1, 1, 1, alpha};
  return hobiNewSprite(pos, size, uv, colour, tex, depth);
}

// Rotation and centring are set on the finished sprite, because hobiNewSprite always enters it
// unrotated and uncentred.
int32_t hobiNewSpriteRot(const float* pos, const float* size, const float* uv, const float* colour, int32_t tex,
                         uint8_t centre, float depth, float rotation) {
  const int32_t id = hobiNewSprite(pos, size, uv, colour, tex, depth);
  if (Live(id)) {
    Gxo2DSetSpriteRot(id, rotation);
    Gxo2DSetSpriteCenter(id, centre);
  }
  return id;
}

void hobiGetSpriteRect(int32_t sprite, float* w, float* h, float* x, float* y) {
  const bool live = Live(sprite);
  *w = live ? Gxo2DGetSpriteW(sprite) : 0.0f;
  *h = live ? Gxo2DGetSpriteH(sprite) : 0.0f;
  *x = live ? Gxo2DGetSpriteX(sprite) : 0.0f;
  *y = live ? Gxo2DGetSpriteY(sprite) : 0.0f;
}

// ---- Frames

hobiFrame* hobiCreateFrame(hobiFrame* frame, int32_t type, int32_t tex, const hobiBox* box, const hobiColor* colour) {
  frame->colour = *colour;
  frame->box = *box;
  const FrameCells& cells = type >= 0 && type <= 4 ? kFrameCells[type] : kOtherFrame;
  // The colour goes on as a pointer to four floats, so hobiColor has to keep r, g, b and a next to
  // each other in that order.
  BuildNine(frame->sprite, cells, tex, *box, &colour->r);
  return frame;
}

void hobiShowFrame(hobiFrame* frame, int32_t on) {
  for (int32_t id : frame->sprite) Show(id, on != 0);
}

// The left column keeps its place; the right column moves and the middle pieces stretch. Returns
// the new x of the right column: x = 10 and w = 200 give 194.
float hobiSetFrameW(hobiFrame* f, float w) {
  f->box.w = w;
  const float x = f->box.x, y = f->box.y, h = f->box.h;
  Move(f->sprite[TR], x + w - 16, y);
  Move(f->sprite[BR], x + w - 16, y + h - 16);
  Move(f->sprite[R], x + w - 16, y + 16);
  for (int k : {T, B}) Size(f->sprite[k], w - 32, 16);
  Size(f->sprite[C], w - 32, h - 32);
  return x + w - 16;
}

// The counterpart of hobiSetFrameW: the top row stays, the bottom row moves and the side pieces
// and centre take the new height.
void hobiSetFrameH(hobiFrame* f, float h) {
  f->box.h = h;
  const float x = f->box.x, y = f->box.y, w = f->box.w;
  Move(f->sprite[BL], x, y + h - 16);
  Move(f->sprite[BR], x + w - 16, y + h - 16);
  Move(f->sprite[B], x + 16, y + h - 16);
  for (int k : {L, R}) Size(f->sprite[k], 16, h - 32);
  Size(f->sprite[C], w - 32, h - 32);
}

void hobiSetFrameX(hobiFrame* f, float x) {
  f->box.x = x;
  // Taken from the top edge's present width, not from box.w, so the right column stays joined to
  // the pieces as they are now sized. At the normal width of w - 32 this equals x + w - 16.
  const float right = x + 16 + GetW(f->sprite[T]);
  for (int k : {TL, L, BL}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteX(f->sprite[k], x);
  }
  for (int k : {T, C, B}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteX(f->sprite[k], x + 16);
  }
  for (int k : {TR, R, BR}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteX(f->sprite[k], right);
  }
}

void hobiSetFrameY(hobiFrame* f, float y) {
  f->box.y = y;
  // As in hobiSetFrameX, the bottom row follows the present height of the left edge piece.
  const float bottom = y + 16 + GetH(f->sprite[L]);
  for (int k : {TL, T, TR}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteY(f->sprite[k], y);
  }
  for (int k : {L, C, R}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteY(f->sprite[k], y + 16);
  }
  for (int k : {BL, B, BR}) {
    if (Live(f->sprite[k])) Gxo2DSetSpriteY(f->sprite[k], bottom);
  }
}

void hobiDimFrame(hobiFrame* frame, int32_t on) {
  // Only the value 1 dims; any other brings back full brightness. The grey level replaces the RGB
  // given at creation, while alpha is left alone.
  const float v = on == 1 ? 0.5f : 1.0f;
  for (int32_t id : frame->sprite) SetRGB(id, v, v, v);
}

void hobiReleaseFrame(hobiFrame* frame) {
  for (int32_t& id : frame->sprite) Release(id);
}

// ---- List windows

void hobiCreateGWinCAlpha(hobiGWinC* win, int32_t type, int32_t tex, const hobiBox* box, float alpha) {
  // The record is built in a local copy and written over the caller's at the end. Ids already in
  // that record are overwritten without being freed, so a window in use has to be released first.
  hobiGWinC w;
  std::memset(&w, 0, sizeof w);
  w.colour = {1, 1, 1, alpha};
  w.box = *box;
  const FrameCells& cells = type >= 0 && type <= 4 ? kFrameCells[type] : kOtherListFrame;
  int32_t nine[9];
  // Type -1 gives an untextured window; other types outside 0 to 4 keep the texture and use the
  // fallback cells.
  BuildNine(nine, cells, type == -1 ? -1 : tex, *box, &w.colour.r);
  // row order: top left, top, top right, left, centre, right, bottom left, bottom, bottom right
  const int order[9] = {TL, T, TR, L, C, R, BL, B, BR};
  // Turns BuildNine's order into rows: the top right piece, nine[1], lands in frame[2].
  for (int k = 0; k < 9; k++) w.frame[k] = nine[order[k]];
  // The memset left zeros here, and 0 is a valid sprite id, so the unused places need -1.
  for (int32_t& id : w.scroll) id = -1;
  for (int32_t& id : w.line) id = -1;
  for (int32_t& id : w.cursor) id = -1;
  for (int32_t& id : w.extra) id = -1;
  std::memcpy(win, &w, sizeof w);
}

void hobiCreateGWinC(hobiGWinC* win, int32_t type, int32_t tex, const hobiBox* box) {
  hobiCreateGWinCAlpha(win, type, tex, box, 0.8f);
}

// The bar takes height + 32 pixels in all, as the two arrows lie outside height. With y = 50 and
// height = 100 the track runs from 66 to 166 and the down arrow starts at 166.
void hobiAddGWinC_ScrollBar(hobiGWinC* win, float x, float y, float height, float perRow) {
  win->scrollPresent = 1;
  win->scrollX = x, win->scrollY = y, win->scrollHeight = height, win->scrollPerRow = perRow;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const float d = win->box.depth, white[4] = {1, 1, 1, 1}, grey[4] = {28 / 255.0f, 28 / 255.0f, 28 / 255.0f, 1};
  win->scroll[0] = Sprite(x, y, 16, 16, 0, 16, 16, 32, white, tex, d + 2);
  win->scroll[1] = Sprite(x, y + height + 16, 16, 16, 16, 16, 32, 32, white, tex, d + 2);
  win->scroll[2] = Sprite(x, y, 16, 16, 32, 16, 48, 32, grey, tex, d + 1);
  win->scroll[3] = Sprite(x, y + height + 16, 16, 16, 32, 16, 48, 32, grey, tex, d + 1);
  win->scroll[4] = Sprite(x, y + 16, 16, 16, 0, 0, 16, 16, white, tex, d + 1);
  win->scroll[5] = Sprite(x, y + 32, 16, height - 16, 16, 0, 32, 16, white, tex, d + 1);
  win->scroll[6] = Sprite(x, y + 16, 16, 16, 32, 0, 48, 16, white, tex, d + 2);
}

void hobiAddGWinC_UnderLine(hobiGWinC* win, int32_t count, float x, float y, float width) {
  // Any count outside 1 to 12, zero included, becomes 12, the size of the line array.
  if (count < 1 || count > 12) {
    GxoPrintf("!!Warning!! in hobiAddGWinC_UnderLine() - line_num undered/overed the limit!\n");
    count = 12;
  }
  win->linePresent = 1;
  win->lineCount = uint8_t(count);
  const float colour[4] = {206 / 255.0f, 165 / 255.0f, 189 / 255.0f, 1};
  for (int32_t k = 0; k < count; k++) {
    win->line[k] = Sprite(x, y + 16.0f * k, width, 16, 112, 64, 128, 80, colour, hobiWinTexture[HOBI_TEX_WINDOWS],
                          win->box.depth + 2);
  }
}

void hobiAddGWinC_Cursor(hobiGWinC* win, int32_t rows, const float* box, int32_t tex) {
  // The depth comes from the box and is not relative to the window's. Two 8-pixel ends enclose a
  // middle of w - 16, and the position given is that of row 0.
  const float x = box[0], y = box[1], d = box[2], w = box[3], colour[4] = {1, 1, 1, box[4]};
  win->cursorPresent = 1;
  win->rows = uint8_t(rows);
  win->cursorX = x, win->cursorY = y, win->cursorW = w;
  win->cursor[0] = Sprite(x, y, 8, 16, 200, 64, 208, 80, colour, tex, d);
  win->cursor[1] = Sprite(x + 8, y, w - 16, 16, 208, 64, 224, 80, colour, tex, d);
  win->cursor[2] = Sprite(x + w - 8, y, 8, 16, 224, 64, 232, 80, colour, tex, d);
}

void hobiAddGWinC_Sprite(hobiGWinC* win, const float* pos, const float* size, const float* uv, int32_t tex) {
  // There is room for five extra sprites; a further one is dropped without a message.
  if (win->extraCount >= 5) return;
  const float white[4] = {1, 1, 1, 1};
  win->extra[win->extraCount++] = hobiNewSprite(pos, size, uv, white, tex, win->box.depth + 1);
}

namespace {
// Visits just the parts whose flag or count says they were added. The id is passed by reference so
// that a release can write -1 back into the record, and the limits 12 and 5 keep the counts inside
// their arrays.
template <class F>
void EachGWinCSprite(hobiGWinC* win, F f) {
  for (int32_t& id : win->frame) f(id);
  if (win->scrollPresent) {
    for (int32_t& id : win->scroll) f(id);
  }
  if (win->linePresent) {
    for (int k = 0; k < win->lineCount && k < 12; k++) f(win->line[k]);
  }
  if (win->cursorPresent) {
    for (int32_t& id : win->cursor) f(id);
  }
  for (int k = 0; k < win->extraCount && k < 5; k++) f(win->extra[k]);
}
}  // namespace

void hobiShowGWinC(hobiGWinC* win) {
  EachGWinCSprite(win, [](int32_t& id) { Show(id, true); });
}
void hobiHideGWinC(hobiGWinC* win) {
  EachGWinCSprite(win, [](int32_t& id) { Show(id, false); });
}
// The flags and counts stay as they were, so a later show walks over ids of -1 and draws nothing.
// Only a new create sets extraCount back to 0.
void hobiReleaseGWinC(hobiGWinC* win) {
  EachGWinCSprite(win, [](int32_t& id) { Release(id); });
}

// The row is not limited here; hobiMoveGWinC_Cursor limits it before calling. With cursorY = 40,
// row 3 puts the cursor at 88.
void hobiSetGWinC_Cursor(hobiGWinC* win, int32_t row) {
  win->row = int8_t(row);
  const float y = win->cursorY + 16.0f * row;
  for (int32_t id : win->cursor) {
    if (Live(id)) Gxo2DSetSpriteY(id, y);
  }
}

int32_t hobiGetGWinC_Cursor(const hobiGWinC* win) { return win->row; }

// Returns 1 when neither key was pressed and 0 when one was, even if the cursor already stood at
// the end and did not move. Up wins when both are pressed.
int32_t hobiMoveGWinC_Cursor(hobiGWinC* win) {
  const uint32_t pressed = qujPadState.pressed[0];
  int32_t row = win->row;
  if (pressed & QUJ_PAD_UP) {
    row--;
  } else if (pressed & QUJ_PAD_DOWN) {
    row++;
  } else {
    return 1;
  }
  // The lower limit comes last, so a window with 0 rows ends on row 0 and not on -1.
  if (row > win->rows - 1) row = win->rows - 1;
  if (row < 0) row = 0;
  hobiSetGWinC_Cursor(win, row);
  return 0;
}

void hobiSetGWinC_ScrollBar(hobiGWinC* win, int32_t firstRow, int32_t cursorRow) {
  // The thumb moves perRow pixels for each row of the absolute position. With scrollY = 50, perRow
  // = 8, firstRow = 3 and cursorRow = 2 it stands at 66 + 40 = 106.
  float y = win->scrollY + 16 + float(firstRow + cursorRow) * win->scrollPerRow;
  // At this limit the 16-pixel thumb ends exactly where the down arrow begins.
  if (y > win->scrollY + win->scrollHeight) y = win->scrollY + win->scrollHeight;
  if (y < win->scrollY + 16) y = win->scrollY + 16;
  if (Live(win->scroll[6])) Gxo2DSetSpriteY(win->scroll[6], y);
  const float dark = 28 / 255.0f;
  // The arrow backs are darkened on each call and lit again while the key is held, so the colours
  // follow the pad only if this is called every frame.
  SetRGB(win->scroll[2], dark, dark, dark);
  SetRGB(win->scroll[3], dark, dark, dark);
  const uint32_t held = qujPadState.held[0];
  if (held & QUJ_PAD_UP) SetRGB(win->scroll[2], 1.0f, 252 / 255.0f, 27 / 255.0f);
  if (held & QUJ_PAD_DOWN) SetRGB(win->scroll[3], 1.0f, 252 / 255.0f, 27 / 255.0f);
}

// ---- Animation steps

int32_t hobiSpritesZoom(const uint8_t* sound, int32_t mode, int32_t step, int32_t count, const int32_t* sprites,
                        const float* w, const float* h, const float* x, const float* y) {
  // Divisors of size and of distance from the screen centre. Opening takes 10 steps and ends at 1,
  // the exact resting layout; closing takes 8 and ends at 1/64 with the sprites still shown, so
  // hiding them is left to the caller.
  static const float kOpen[] = {64, 56, 48, 40, 32, 24, 16, 8, 2, 1};
  static const float kClose[] = {1, 2, 8, 16, 24, 32, 40, 64};
  const float* divisors = mode == 0 ? kOpen : kClose;
  const int32_t steps = mode == 0 ? 10 : 8;
  if (step < 0 || step >= steps) return 1;
  if (step == 0) {
    // Opening shows the sprites and shrinks them in the same call, so they are not left at full
    // size. A null sound pointer plays nothing.
    if (mode == 0) {
      for (int32_t i = 0; i < count; i++) Show(sprites[i], true);
      if (sound && sound[0] == 1) GxoPlaySE(3);
    } else if (sound && sound[1] == 1) {
      GxoPlaySE(4);
    }
  }
  const float c = divisors[step];
  for (int32_t i = 0; i < count; i++) {
    // Pulls each point towards (240, 136): with c = 2, x = 40 becomes 140 and x = 300 becomes 270.
    // The arrays must hold the resting values, because each step divides them afresh.
    const float nx = x[i] <= 240 ? 240 - (240 - x[i]) / c : 240 + (x[i] - 240) / c;
    const float ny = y[i] <= 136 ? 136 - (136 - y[i]) / c : 136 + (y[i] - 136) / c;
    Size(sprites[i], w[i] / c, h[i] / c);
    Move(sprites[i], nx, ny);
  }
  return 0;
}

// Runs over steps 0 to 7, and step 0 plays the sound and shows the sprites in both directions.
// Unlike the zoom, it does not turn away a negative step.
int32_t hobiSpritesFade(int32_t out, int32_t step, int32_t count, const int32_t* sprites, const uint8_t* marks) {
  if (step >= 8) return 1;
  if (step == 0) {
    GxoPlaySE(out ? 4 : 3);
    for (int32_t i = 0; i < count; i++) Show(sprites[i], true);
  }
  for (int32_t i = 0; i < count; i++) {
    // Sprites marked 1 peak at 0.8, the others at 1; null marks mean 1 for all. A marked sprite
    // fading in has 0.8 * 0.125 * 4 = 0.4 at step 3. Fading out ends at an eighth of the peak, not
    // at 0.
    const float full = marks && marks[i] == 1 ? 0.8f : 1.0f;
    SetAlpha(sprites[i], out ? full - full * 0.125f * step : full * 0.125f * (step + 1));
  }
  return 0;
}

// ---- Utilities

int32_t hobiIsAsciiPrint(int32_t c) { return c >= 32 && c <= 126 ? 1 : 0; }

int32_t hobiGetLevelEnergy(int32_t level) {
  static int32_t table[50];
  // The table is built on the first call; its last entry is a sum of positive steps, so 0 there
  // means not built yet.
  if (table[49] == 0) {
    for (int32_t i = 1; i < 50; i++) {
      const int32_t lv = i + 1;  // the level entry i reaches
      // Running totals: level 1 is 0, level 10 is 9 * 20 = 180, level 11 is 210 and level 50 is
      // 5610.
      const int32_t step = lv <= 10 ? 20 : lv <= 19 ? 30 : lv <= 30 ? 60 : lv <= 40 ? 150 : 300;
      table[i] = table[i - 1] + step;
    }
  }
  // Levels outside 1 to 50 get the value of the nearest end.
  if (level < 1) level = 1;
  if (level > 50) level = 50;
  return table[level - 1];
}

// Depends on statue flag 6 alone, turned into 1 or 0.
int32_t hobiIsMapOpen() { return kmwemGetStatueFlag(6) ? 1 : 0; }
