// Sprite helpers the communication windows share: operations that skip the id -1 of a sprite the full
// 2D layer refused, the list window record cleared to "no sprite", and the text colours of the windows.
#pragma once

#include <cstdint>

#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiString.h"

namespace comm {

// Text RGB (10, 10, 10) with edge RGB (189, 165, 181), and white.
constexpr hobiColor kInk = {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1.0f};
constexpr hobiColor kEdge = {189 / 255.0f, 165 / 255.0f, 181 / 255.0f, 1.0f};
constexpr hobiColor kWhite = {1.0f, 1.0f, 1.0f, 1.0f};

void Show(int32_t id, bool on);
void ShowAll(const int32_t* ids, int32_t n, bool on);
void Release(int32_t& id);
void ReleaseAll(int32_t* ids, int32_t n);
void SetAll(int32_t* ids, int32_t n, int32_t value);
// A white sprite of the texture (texels u0, v0 - u1, v1) at the given alpha; -1 when the layer is full.
int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, int32_t tex, float depth,
               float alpha = 1.0f);
// An untextured sprite of one colour.
int32_t Plain(float x, float y, float w, float h, const hobiColor& colour, float depth);
// Every sprite id of a list window record set to -1 (nothing built).
void ClearGWinC(hobiGWinC* win);
// 1 when the sprite is no longer in use: never built, or reported free by the 2D layer.
bool Freed(int32_t id);
// Cursor and page moves of a list longer than its page of `page` rows: up and down move the entry
// index (the first row shown follows when the bar is on the first or last row), L and R (repeat bits)
// move a page with the cursor row kept, or go to the first or last entry at an end. The list's cursor
// bar itself moves afterwards with hobiMoveGWinC_Cursor. Returns 1 when the first row shown changed.
int32_t ScrollPage(hobiGWinC* win, int32_t page, int32_t count, int32_t* index, int32_t* top);
// The pad's pressed and repeat bits of port 0.
bool Pressed(uint32_t bits);
bool Repeated(uint32_t bits);

}  // namespace comm
