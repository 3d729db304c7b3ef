// Sprite helpers of the communication windows (see commSprites.h).
#include "game/comm/commSprites.h"

#include <algorithm>

#include "game/field/qujPad.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace comm {

void Show(int32_t id, bool on) {
  if (id >= 0) Gxo2DSetSpriteDisp(id, on ? 1 : 0);
}
void ShowAll(const int32_t* ids, int32_t n, bool on) {
  for (int32_t i = 0; i < n; i++) Show(ids[i], on);
}
// The id is taken by reference and becomes -1, so a second release of the same variable does
// nothing.
void Release(int32_t& id) {
  if (id >= 0) Gxo2DClearSprite(id);
  id = -1;
}
void ReleaseAll(int32_t* ids, int32_t n) {
  for (int32_t i = 0; i < n; i++) Release(ids[i]);
}
void SetAll(int32_t* ids, int32_t n, int32_t value) {
  for (int32_t i = 0; i < n; i++) ids[i] = value;
}

int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, int32_t tex, float depth,
               float alpha) {
  return hobiNewSpriteAt(x, y, w, h, u0, v0, u1, v1, alpha, tex, depth);
}

int32_t Plain(float x, float y, float w, float h, const hobiColor& colour, float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {0, 0, 0, 0};
  const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
  return hobiNewSprite(pos, size, uv, rgba, -1, depth);
}

// The counts must match the array sizes in hobiGWinC. A record cleared to 0 instead would not do,
// as Show and Release take 0 for a real sprite.
void ClearGWinC(hobiGWinC* win) {
  SetAll(win->frame, 9, -1);
  SetAll(win->scroll, 7, -1);
  SetAll(win->line, 12, -1);
  SetAll(win->cursor, 3, -1);
  SetAll(win->extra, 5, -1);
}

int32_t ScrollPage(hobiGWinC* win, int32_t page, int32_t count, int32_t* index, int32_t* top) {
  // The bar has not moved yet, so row is where it stood before this key. With page 3, count 5, top
  // 0 and the bar on row 2, down takes the index from 2 to 3 and top to 3 - 2 = 1.
  const int32_t topBefore = *top, row = hobiGetGWinC_Cursor(win);
  if (Pressed(QUJ_PAD_UP)) {
    *index = std::max(*index - 1, 0);
    if (row == 0) *top = std::max(*top - 1, 0);
  } else if (Pressed(QUJ_PAD_DOWN)) {
    *index = std::min(*index + 1, count - 1);
    if (row == page - 1) *top = *index - (page - 1);
  }
  if (Repeated(QUJ_PAD_L | QUJ_PAD_R)) {
    GxoPlaySE(0);
    if (Repeated(QUJ_PAD_L)) {
      if (*top == 0) {
        *index = 0;
        hobiSetGWinC_Cursor(win, 0);
      } else {
        // a page back with the cursor row kept, the top page at the most
        *top = std::max(*top - page, 0);
        *index = *top + row;
      }
    } else if (*top + page >= count) {
      *index = count - 1;
      // Reached when the last page already shows. With count 10 and page 4, top 5 first moves to
      // min(9, 6) = 6, and only the next repeat goes to the last entry.
      hobiSetGWinC_Cursor(win, page - 1);
    } else {
      *top = std::min(*top + page, count - page);
      *index = *top + row;
    }
  }
  return *top != topBefore ? 1 : 0;
}

bool Freed(int32_t id) { return id < 0 || Gxo2DIsSpriteFree(id) != 0; }

bool Pressed(uint32_t bits) { return (qujPadState.pressed[0] & bits) != 0; }
bool Repeated(uint32_t bits) { return (qujPadState.repeat[0] & bits) != 0; }

}  // namespace comm
