// Drawing: one current target (a 16-bit pixel array with a clip rectangle and a drawing origin),
// rectangle fills, lines, outlines, pixel-block copies (plain, transparent, scaled), the six control
// patterns, glyph text from the bitmap glyph ranges the host registers, and graphics contexts through
// which the layout's renderer draws page content.
//
// Pixels are 15-bit colour (red bits 0-4, green 5-9, blue 10-14) with bit 15 meaning opaque; every
// primitive writes its colour with bit 15 set, and 0 in a pixel block is a transparent pixel. Only the
// host's thread draws (the view's redraw and the frames' paint callbacks it calls); the state is single
// and has no lock.
#pragma once

#include <cstdint>

// One glyph range the host registers (pspBrowserAddFont). The bitmaps stay the host's and must live
// while the browser runs.
struct pspBrowserFont {
  uint8_t kind;  // 0 full width in code order, 1 half width in code order, 16 full width by index
  uint32_t first;
  uint32_t last;
  const uint8_t* bitmaps;  // one bit a pixel, rows without padding, most significant bit first
  const uint16_t* index;   // kind 16: glyph number per code point from first; 0xFFFF none
};

enum fnt_RangeKind : uint8_t {
  FNT_RANGE_FULL = 0,
  FNT_RANGE_HALF = 1,
  FNT_RANGE_INDEXED = 16,
};

// The record kinds every view record starts with; freeing a record sets its tag to 0.
enum view_RecordKind : uint8_t {
  VIEW_REC_NONE = 0,
  VIEW_REC_WIDGET = 1,
  VIEW_REC_GC = 2,
  VIEW_REC_IMAGE = 3,
  VIEW_REC_FONT = 4,
  VIEW_REC_ANIMATION = 5,
};

struct fnt_Obj {
  uint8_t kind;  // VIEW_REC_FONT
  int16_t halfWidth;
  int16_t fullWidth;
  int16_t height;
  int style;  // kept for the owner
};

// An image (ViewImage.h makes them): pixel kind 0 is opaque, any other kind treats 0 pixels as
// transparent, and kind 10 is the window image (the view's pixel buffer, no pixels of its own). Pixels
// of kinds 0 and 1 are the image's own, width x height row after row, freed with it.
struct img_Obj {
  uint8_t kind;  // VIEW_REC_IMAGE
  int pixelKind;
  int width;
  int height;
  uint16_t* pixels;
};
constexpr int IMG_PIXELS_OPAQUE = 0;
constexpr int IMG_PIXELS_KEYED = 1;
constexpr int IMG_PIXELS_WINDOW = 10;

struct gc_Obj {
  uint8_t kind;  // VIEW_REC_GC
  img_Obj* image;
  fnt_Obj* font;
  int16_t areaX, areaY, areaW, areaH;
  int16_t clipX, clipY, clipW, clipH;
  uint16_t pen;
};

// The control patterns.
enum drw_Pattern : int {
  DRW_PAT_BOX = 0,
  DRW_PAT_BOX_CHECKED = 1,
  DRW_PAT_RADIO = 2,
  DRW_PAT_RADIO_ON = 3,
  DRW_PAT_UP = 4,
  DRW_PAT_DOWN = 5,
};

// Block copy modes.
enum drw_BlockMode : int {
  DRW_BLOCK_TRANSPARENT = 0,  // 0 pixels leave the target
  DRW_BLOCK_OPAQUE = 1,
};

constexpr int DRW_GLYPH_MAX = 20;  // largest cell side: a full cell is at most 400 pixels

// An RGB triple (0-255 each) as 15-bit colour.
inline uint16_t drw_rgb15(int r, int g, int b) {
  return uint16_t(((r & 0xff) >> 3) | (((g & 0xff) >> 3) << 5) | (((b & 0xff) >> 3) << 10));
}

// Drawing state.
void drw_resetTarget();
void drw_setTarget(uint16_t* pixels, int x, int y, int w, int h, int width, int height);
void drw_setClip(int x, int y, int w, int h);
void drw_saveState();
void drw_restoreState();
void drw_setHostTarget(uint16_t* pixels, int width, int height);
void drw_useHostTarget();
void drw_setOrigin(int x, int y);
void drw_setFrameOrigin(int x, int y);
void drw_useFrameOrigin();
// The view's pixel buffer and size, given at the view's start (the target drw_resetTarget makes).
void drw_setView(uint16_t* pixels, int width, int height);

// Primitives.
void drw_fillRect(int x, int y, int w, int h, uint16_t colour);
void drw_fillBetween(int x0, int y0, int x1, int y1, uint16_t colour);
void drw_hLine(int x, int y, int len, uint16_t colour);
void drw_vLine(int x, int y, int len, uint16_t colour);
void drw_rect(int x, int y, int w, int h, uint16_t colour);
void drw_bevel(int x, int y, int w, int h, uint16_t c1, uint16_t c2);
void drw_image(int x, int y, int w, int h, const uint16_t* block, int mode);
void drw_imageScaled(int x, int y, int sw, int sh, int dw, int dh, const uint16_t* block, int mode);
void drw_pattern(int x, int y, int pattern, uint16_t colour);
int ctl_setPatternSize(int fontSize);  // the pattern size chosen: 12, 14 or 16
int ctl_patternSize();

// Text. A NULL font means the default font for drw_text and drw_textWrapped.
int drw_glyph(const fnt_Obj* font, int x, int y, uint32_t code, uint16_t colour);
int fnt_advance(const fnt_Obj* font, uint32_t code);
void drw_text(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int length);
int drw_textWrapped(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int width, int length,
                    int bottom);
void drw_password(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int length);
int fnt_getTextExtent(const fnt_Obj* font, const char* text, int length, int* w, int* h);
int fnt_scaleWidth(const fnt_Obj* font, int unused, int a, int b);
int fnt_addRange(const pspBrowserFont* range);  // 1, or 0 when 16 are registered
int fnt_getRangeCount();
void fnt_setMetrics(int flags, int fullWidth, int halfWidth, int height);
fnt_Obj* fnt_create(const char* name, int size, int style);
fnt_Obj* fnt_newDefault();
int fnt_destroy(fnt_Obj* font);
void fnt_setDefault(fnt_Obj* font);  // the font drawing uses when none is passed
fnt_Obj* fnt_getDefault();
void drw_noop(int, int, int, int, int);

// One UTF-8 character at text[pos] (the walk of every text routine): its byte count, or 0 when the
// lead byte is invalid or the sequence does not end before length.
int drw_utf8Next(const char* text, int pos, int length, uint32_t* code);

// Graphics contexts.
struct wgt_Node;
gc_Obj* gc_createWindow(const wgt_Node* root);
gc_Obj* gc_create(void* unused, img_Obj* image);
int gc_release(gc_Obj* gc);
int gc_setColor(gc_Obj* gc, int r, int g, int b);
int gc_setFont(gc_Obj* gc, fnt_Obj* font);
int gc_setClip(gc_Obj* gc, int x, int y, int w, int h);
int gc_setArea(gc_Obj* gc, int x, int y, int w, int h);  // a window context's clip on the pixel buffer
int gc_isValid(const gc_Obj* gc);
int gc_fillRect(gc_Obj* gc, int x, int y, int w, int h);
int gc_drawText(gc_Obj* gc, const char* text, int length, int x, int y);
int gc_drawImage(gc_Obj* gc, const img_Obj* image, int x, int y, int dw, int dh, int sx, int sy);
int gc_drawImageTiled(gc_Obj* gc, const img_Obj* image, int x, int y, int w, int h, int ox, int oy);
int gc_begin(gc_Obj* gc);
void gc_end();
