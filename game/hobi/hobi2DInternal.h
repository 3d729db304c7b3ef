// Helpers the window layer's own files share: sprite operations that skip the id -1 of a full 2D layer.
#pragma once

#include <cstdint>

namespace hobi2d {

bool Live(int32_t id);
void Show(int32_t id, bool on);
void Release(int32_t& id);
void Move(int32_t id, float x, float y);
void Size(int32_t id, float w, float h);
void SetUV(int32_t id, float u0, float v0, float u1, float v1);
void SetRGB(int32_t id, float r, float g, float b);
void SetAlpha(int32_t id, float a);
float GetW(int32_t id);
float GetH(int32_t id);
int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, const float* colour,
               int32_t tex, float depth);

// The menu window pool and the dialog record, cleared by the window task's Init and Term.
void ClearMenuWins(bool textVisible);
void ClearDialog();

}  // namespace hobi2d
