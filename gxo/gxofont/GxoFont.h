// The font layer: Japanese text as textured glyph quads. Glyphs come from seven full-width pages
// (16 x 16 cells) and one half-width page (8 x 16 cells) registered in the texture table. The text
// code hands over one glyph record at a time; the layer finds the character's cell (through a
// 512-entry first-in first-out cache over the glyph tables), keeps the record in one of two buffers
// of 1024 glyphs (buffer 0 is emptied every frame, buffer 1 by its owner) and draws the glyphs of a
// render stage, each with a one-pixel drop shadow unless the record asks for none.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int kGxoFontPages = 8;
constexpr int kGxoFontHalfPage = 7;
constexpr int kGxoFontBufferGlyphs = 1024;
constexpr int kGxoFontCacheSize = 512;
constexpr int32_t kGxoFontSpaceGlyph = 6878;  // the full-width space: drawn without a lookup

// The 192-byte glyph record (twelve four-component words), filled by the caller from a template.
struct GxoFontGlyph {
  int32_t glyph;  // glyph index (kGxoFontSpaceGlyph: used as it is)
  int32_t unused0[3];
  K5WVector corner[4];  // top-left, top-right, bottom-left, bottom-right (x, y, z, w)
  K5WColor colour[4];   // RGBA 0 to 1 per corner
  int32_t shadow[4];    // r, g, b 0-255, alpha 0-128 (written by the layer)
  int32_t noShadow;     // 0: draw the shadow
  int32_t variant;      // 0 normal, 1 mirrored top to bottom, 2 left to right, 3 empty
  int32_t halfWidth;    // 1: a one-byte character
  int32_t reserved0;
  int32_t stage;  // render stage (written by the layer)
  int32_t reserved1[3];
};
static_assert(sizeof(GxoFontGlyph) == 192, "glyph records are 192 bytes");

// A cell of the full-width table (Shift-JIS code, texel position; page = y / 512) and of the
// half-width table (character, texel position; y carries +2).
struct GxoFontFullCell {
  uint16_t code;
  int32_t x, y;
};
struct GxoFontHalfCell {
  uint8_t c;
  uint8_t pad;
  int16_t x, y;
};
extern const GxoFontFullCell GxoFontFullTable[];
extern const int32_t GxoFontFullCount;
extern const GxoFontHalfCell GxoFontHalfTable[96];

// 1, or 0 when buffer b already holds 1024 glyphs (the glyph is not stored).
int32_t GxoFontPutChar(const char* p, const GxoFontGlyph* tmpl, int32_t b, int32_t stage);
int32_t GxoFontPutCharStage1(const char* p, const GxoFontGlyph* tmpl, int32_t b);
void GxoFontSetColor(int32_t r, int32_t g, int32_t b, int32_t a);
void GxoFontResetColor();
void GxoFontClearBuffer(int32_t b);
void GxoFontCountTextures(int32_t* counts);
void GxoFontRegTextures();
void GxoFontReqRegTextures();
int32_t RegFontTextureS(const char* path, const char* key, int32_t page);

// Phases (AppMain) and the empty start-up hook of the game's start-up list.
void GxoFontStartUp();
void GxoFontStartUpUser();
void GxoFontInit();
void GxoFontFrame();
void GxoFontExit();
void GxoFontDraw(int32_t stage);

// Inspection (tests): a buffer's glyph count and record, the glyph cache, the font texture ids, and
// the texture rectangle (left, top, right, bottom texels) and page of a record's cell.
int32_t GxoFontGetCount(int32_t b);
const GxoFontGlyph* GxoFontGetGlyph(int32_t b, int32_t i);
int32_t GxoFontCacheFind(const char* key);
int32_t GxoFontGetTextureID(int32_t page);
int32_t GxoFontCellRect(const GxoFontGlyph* g, float* rect);
