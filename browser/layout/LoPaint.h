// The box painter: backgrounds, the eight border styles, text runs with their decorations, search
// highlight and focus inversion, images with their placeholder and ALT text, list bullets, and focus
// frames. The view calls it through the draw callback of a
// document's frame widget (browser/layout/LoWidget.h) for the part of the frame that must be redrawn;
// it draws the boxes that meet that rectangle into an off-screen image and copies it to the screen.
// The box tree is only read, and only while the layout data lock is held: a repaint that finds the
// lock taken leaves the frame for a later one.
//
// Colours are 0x00RRGGBB. Boxes are painted in document coordinates moved by (ox, oy).
#pragma once
#include <cstdint>

struct gc_Obj;
struct fnt_Obj;
struct lo_Box;
struct wgt_Node;
struct img_Obj;

// The outcome of a repaint.
enum lo_PaintResult : int {
  LO_PAINT_DONE = 0,
  LO_PAINT_SKIPPED = 1,  // the layout held the data lock: nothing drawn this time
  LO_PAINT_NONE = -1,    // no document, no task, an empty rectangle, or no memory
};

// The phase of blinking text: hidden text still shows its background and borders. The animation
// step flips it; until then blinking text stays shown.
enum lo_BlinkPhase : int { LO_BLINK_HIDDEN = 0, LO_BLINK_SHOWN = 1 };
extern int lo_blinkPhase;

// The draw callback of every frame widget: data is the document's session id; (x, y, w, h) the
// rectangle to redraw in document coordinates, the scroll offset already applied to the target.
int lo_paintCallback(wgt_Node* frame, gc_Obj* target, void* data, int x, int y, int w, int h);
// Paints the boxes of the root's subtree that meet the rectangle (rx, ry, rw, rh) with offsets ox, oy.
void lo_drawBoxes(gc_Obj* gc, int rx, int ry, int rw, int rh, lo_Box* root, int ox, int oy);
void lo_drawBox(gc_Obj* gc, lo_Box* box, int ox, int oy);
void lo_drawDecoratedBox(gc_Obj* gc, lo_Box* box, int ox, int oy);
void lo_drawBackground(gc_Obj* gc, lo_Box* box, int ox, int oy);
void lo_drawBorders(gc_Obj* gc, lo_Box* box, int ox, int oy);
// One side as a trapezoid mitred towards the inner corners, drawn a pixel column (row) at a time: the
// outer half of the width (rounded up) in the outer colour, the rest in the inner one. A negative
// width draws towards smaller x (y): the right (bottom) side.
void lo_drawVerticalBorder(gc_Obj* gc, int x, int y, int length, int width, int first, int second, uint32_t outer,
                           uint32_t inner);
void lo_drawHorizontalBorder(gc_Obj* gc, int x, int y, int length, int width, int first, int second, uint32_t outer,
                             uint32_t inner);
void lo_drawTextBox(gc_Obj* gc, lo_Box* box, int ox, int oy);
// An image box: its picture scaled to the content box once ready; until then (or when broken) the
// 14 x 14 mark and the ALT text in boxes of at least 20 x 20; focus frames round the image or its area.
void lo_drawImageBox(gc_Obj* gc, lo_Box* box, int ox, int oy);
// A list item's bullet marker: its built-in bullet picture at the marker's size.
void lo_drawBullet(gc_Obj* gc, lo_Box* box, int ox, int oy);
void lo_drawImage(gc_Obj* gc, int x, int y, int w, int h, const img_Obj* image);
// Draws a run of UTF-8 bytes and its decorations; the run's measured width (trailing CR and LF included).
int lo_drawText(gc_Obj* gc, const fnt_Obj* font, uint32_t colour, int x, int y, const char* text, int length,
                int decoration);
void lo_drawFocusFrame(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
void lo_fillRect(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
// Dashed and dotted side patterns, tiled from the rectangle's top-left corner.
void lo_drawDashes(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
void lo_drawVerticalDashes(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
void lo_drawDots(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
void lo_drawVerticalDots(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h);
// The 3-D border shades of a colour: each channel halved, or halfway to 255.
uint32_t lo_darkColour(uint32_t colour);
uint32_t lo_lightColour(uint32_t colour);
