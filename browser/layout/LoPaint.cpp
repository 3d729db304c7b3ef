// The box painter (see LoPaint.h).
#include "browser/layout/LoPaint.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoList.h"
#include "browser/layout/LoPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/OSTask.h"
#include "browser/host/view/Draw.h"
#include "browser/host/view/View.h"
#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoStyle.h"
#include "browser/layout/LoTask.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kHighlightBack = 0x0000FF;
constexpr int kFocusBand = 3;

// Splits a 0x00RRGGBB value into its three channels, so 0x102030 sets 16, 32 and 48. Bits above
// the low 24 are masked off, and the colour stays set on the gc for the fills and text that
// follow.
void setPen(gc_Obj* gc, uint32_t colour) {
  gc_setColor(gc, int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF));
}

// The complement of each channel: 0x0000FF becomes 0xFFFF00. Masking first keeps the subtraction
// from going below zero when the top byte is set.
uint32_t invertColour(uint32_t c) { return 0xFFFFFF - (c & 0xFFFFFF); }

// The box's edges inside its margins (border box), inside its borders too (padding box), or inside its
// paddings as well (content box).
enum class Edge { BORDER, PADDING, CONTENT };

struct Rect {
  int x, y, w, h;
};

// A box's own x, y, width and height include its margins, so the cuts are made from the outside
// in: margin, then border, then padding. With x 10, width 100 and margins 5, borders 2 and
// paddings 3 on both sides, the content box starts at 20 and is 80 wide. Nothing is clamped: sides
// wider than the box give a negative w or h. A box without a style is returned whole.
Rect innerRect(const lo_Box* b, Edge edge) {
  const css_Style* s = b->style;
  Rect r{b->x, b->y, b->width, b->height};
  if (!s) return r;
  auto cut = [&](const int16_t* side) {
    r.x += side[CSS_SIDE_LEFT];
    r.y += side[CSS_SIDE_TOP];
    r.w -= side[CSS_SIDE_LEFT] + side[CSS_SIDE_RIGHT];
    r.h -= side[CSS_SIDE_TOP] + side[CSS_SIDE_BOTTOM];
  };
  cut(s->margin);
  if (edge != Edge::BORDER) cut(s->borderWidth);
  if (edge == Edge::CONTENT) cut(s->padding);
  return r;
}

// An edge walked one pixel at a time from (x0, y0) towards (x1, y1), Bresenham fashion.
struct LineStepper {
  int x, y;
  // The longer and the shorter of the two distances. Each step moves one pixel along the longer
  // axis and at most one along the other.
  int major, minor;
  int stepX, stepY;
  bool xMajor;
  // Collects minor on each step; once it reaches major, the other axis moves one pixel and major
  // is taken off again.
  int error;

  LineStepper(int x0, int y0, int x1, int y1) : x(x0), y(y0) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    xMajor = dx >= dy;
    major = xMajor ? dx : dy;
    minor = xMajor ? dy : dx;
    stepX = x1 < x0 ? -1 : 1;
    stepY = y1 < y0 ? -1 : 1;
    // Starting at half of major spreads the sideways moves evenly round the middle of the edge.
    // From (0, 0) to (4, 2) it starts at 2 and the walk goes (1, 1), (2, 1), (3, 2), (4, 2).
    error = major / 2;
  }
  void step() {
    int& majorCoord = xMajor ? x : y;
    int& minorCoord = xMajor ? y : x;
    majorCoord += xMajor ? stepX : stepY;
    error += minor;
    if (error >= major) {
      error -= major;
      minorCoord += xMajor ? stepY : stepX;
    }
  }
  // Steps until the chosen coordinate has changed (an edge steeper than 45 degrees moves several
  // pixels along the other axis meanwhile). An edge that never moves that way is left as it is.
  void nextColumn() {
    // A vertical edge has minor 0, so x would never change and the loop below would not end. An
    // edge of length 0 is held too, because step() would still move it by a pixel.
    if (major == 0 || (!xMajor && minor == 0)) return;
    const int x0 = x;
    while (x == x0) step();
  }
  void nextRow() {
    // The same guard as in nextColumn(), for a level edge, whose y never changes.
    if (major == 0 || (xMajor && minor == 0)) return;
    const int y0 = y;
    while (y == y0) step();
  }
};

// Makes a small tile, repeats it over the rectangle and releases it again, so nothing is kept
// between calls. An empty rectangle, or no memory for the tile, draws nothing.
void drawPattern(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h, int tileW, int tileH, int partW, int partH) {
  if (w <= 0 || h <= 0) return;
  img_Obj* tile = img_createFilled(colour, tileW, tileH, partW, partH);
  if (!tile) return;
  gc_drawImageTiled(gc, tile, x, y, w, h, 0, 0);
  img_release(tile);
}

// The four borders' widths, named by side.
struct Widths {
  int l, t, r, b;
};

// Each side stops at its neighbours' borders, so the corner squares belong to no dotted or dashed
// side. With X0 0, X1 100 and all widths 4, the top side starts at x 4 and is 92 long. A length
// that comes out at zero or below is dropped by drawPattern().
void drawDottedSide(gc_Obj* gc, int side, int style, uint32_t c, int X0, int Y0, int X1, int Y1, const Widths& w) {
  const int W = X1 - X0, H = Y1 - Y0;
  const bool dashed = style == CSS_BORDER_DASHED;
  switch (side) {
    case CSS_SIDE_LEFT:
    case CSS_SIDE_RIGHT: {
      const int x = side == CSS_SIDE_LEFT ? X0 : X1 - w.r;
      const int t = side == CSS_SIDE_LEFT ? w.l : w.r;
      (dashed ? lo_drawVerticalDashes : lo_drawVerticalDots)(gc, c, x, Y0 + w.t, t, H - w.t - w.b);
      break;
    }
    default: {
      const int y = side == CSS_SIDE_TOP ? Y0 : Y1 - w.b;
      const int t = side == CSS_SIDE_TOP ? w.t : w.b;
      (dashed ? lo_drawDashes : lo_drawDots)(gc, c, X0 + w.l, y, W - w.l - w.r, t);
      break;
    }
  }
}

// Two lines, each a third of the width rounded down, with the rest as the gap: a width of 7 gives
// 2, 3 and 2. The outer line runs the full length of the side. The caller must pass a width of at
// least 3, as a third of less is 0.
void drawDoubleSide(gc_Obj* gc, int side, uint32_t c, int X0, int Y0, int X1, int Y1, const Widths& w) {
  const int W = X1 - X0, H = Y1 - Y0;
  switch (side) {
    case CSS_SIDE_LEFT: {
      const int n = w.l / 3;
      lo_fillRect(gc, c, X0, Y0, n, H);
      // The inner line reaches one pixel past the inner corner at both ends. With the left and top
      // widths at 7 it starts at row 6 and the top side's inner line at column 6, so the two share
      // pixel (6, 6) and the corner closes.
      lo_fillRect(gc, c, X0 + w.l - n, Y0 + w.t - 1, n, H - w.t - w.b + 2);
      break;
    }
    case CSS_SIDE_TOP: {
      const int n = w.t / 3;
      lo_fillRect(gc, c, X0, Y0, W, n);
      lo_fillRect(gc, c, X0 + w.l - 1, Y0 + w.t - n, W - w.l - w.r + 2, n);
      break;
    }
    case CSS_SIDE_RIGHT: {
      const int n = w.r / 3;
      lo_fillRect(gc, c, X1 - w.r, Y0 + w.t - 1, n, H - w.t - w.b + 2);
      lo_fillRect(gc, c, X1 - n, Y0, n, H);
      break;
    }
    default: {
      const int n = w.b / 3;
      lo_fillRect(gc, c, X0 + w.l - 1, Y1 - w.b, W - w.l - w.r + 2, n);
      lo_fillRect(gc, c, X0, Y1 - n, W, n);
      break;
    }
  }
}

void drawTrapezoid(gc_Obj* gc, int side, uint32_t outer, uint32_t inner, int X0, int Y0, int X1, int Y1,
                   const Widths& w) {
  const int W = X1 - X0, H = Y1 - Y0;
  switch (side) {
    case CSS_SIDE_LEFT: lo_drawVerticalBorder(gc, X0, Y0, H, w.l, w.t, w.b, outer, inner); break;
    case CSS_SIDE_TOP: lo_drawHorizontalBorder(gc, X0, Y0, W, w.t, w.l, w.r, outer, inner); break;
    // X1 is one past the last column, so the right side starts at X1 - 1 and its negative width
    // walks left. The bottom side below does the same upwards from Y1 - 1.
    case CSS_SIDE_RIGHT: lo_drawVerticalBorder(gc, X1 - 1, Y0, H, -w.r, w.t, w.b, outer, inner); break;
    default: lo_drawHorizontalBorder(gc, X0, Y1 - 1, W, -w.b, w.l, w.r, outer, inner); break;
  }
}

bool isDocument(const lo_Box* b) { return b->kind == LO_BOX_DOCUMENT; }

// Whether (x, w) and (y, h) reach into the rectangle from its left and top.
bool reachesInto(const lo_Box* b, int m, int rx, int ry) { return ry < b->y + b->height && rx < b->x + m + b->width; }

}  // namespace

int lo_blinkPhase = LO_BLINK_SHOWN;

// For 0xC0C0C0 this gives 0x606060. Black stays black, so an inset black border shows its depth
// only through the light shade.
uint32_t lo_darkColour(uint32_t c) {
  return ((c >> 16 & 0xFF) / 2) << 16 | ((c >> 8 & 0xFF) / 2) << 8 | (c & 0xFF) / 2;
}

// For 0xC0C0C0 each channel is (192 + 255) / 2 = 223, which gives 0xDFDFDF. White stays white.
uint32_t lo_lightColour(uint32_t c) {
  return (((c >> 16 & 0xFF) + 255) / 2) << 16 | (((c >> 8 & 0xFF) + 255) / 2) << 8 | ((c & 0xFF) + 255) / 2;
}

void lo_fillRect(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  setPen(gc, colour);
  gc_fillRect(gc, x, y, w, h);
}

void lo_drawDashes(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  drawPattern(gc, colour, x, y, w, h, 16, 1, 8, 1);
}
void lo_drawVerticalDashes(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  drawPattern(gc, colour, x, y, w, h, 1, 16, 1, 8);
}
void lo_drawDots(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  drawPattern(gc, colour, x, y, w, h, 8, 1, 4, 1);
}
void lo_drawVerticalDots(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  drawPattern(gc, colour, x, y, w, h, 1, 8, 1, 4);
}

// Two steppers follow the slanted ends, and a one-pixel column is filled between them. With width
// 3, length 20 and first and second 3, the columns are 20, 18 and 16 pixels high. A first or
// second of 0 keeps that end square.
void lo_drawVerticalBorder(gc_Obj* gc, int x, int y, int length, int width, int first, int second, uint32_t outer,
                           uint32_t inner) {
  const int columns = std::abs(width);
  LineStepper a(x, y, x + width, y + first);
  LineStepper b(x, y + length - 1, x + width, y + length - second - 1);
  for (int i = 0; i < columns; ++i) {
    // Half is rounded down for the inner colour: a width of 5 has three outer columns and two
    // inner ones.
    setPen(gc, i < columns - columns / 2 ? outer : inner);
    gc_fillRect(gc, a.x, a.y, 1, b.y - a.y + 1);
    a.nextColumn();
    b.nextColumn();
  }
}

// lo_drawVerticalBorder() turned by 90 degrees: first and second are the left and right insets
// here, and the fill goes row by row through nextRow().
void lo_drawHorizontalBorder(gc_Obj* gc, int x, int y, int length, int width, int first, int second, uint32_t outer,
                             uint32_t inner) {
  const int rows = std::abs(width);
  LineStepper a(x, y, x + first, y + width);
  LineStepper b(x + length - 1, y, x + length - second - 1, y + width);
  for (int i = 0; i < rows; ++i) {
    setPen(gc, i < rows - rows / 2 ? outer : inner);
    gc_fillRect(gc, a.x, a.y, b.x - a.x + 1, 1);
    a.nextRow();
    b.nextRow();
  }
}

namespace {

constexpr int kPlaceholderMin = 20;   // smaller image boxes show no mark while they wait
constexpr int kPlaceholderInset = 3;  // the mark's distance from the content box's corner
constexpr int kAltIndent = 20;        // where the ALT text starts beside the mark

// Tiles the picture over (x, y, w, h) with a tile starting at (tx, ty).
void tilePicture(gc_Obj* gc, const img_Obj* image, int x, int y, int w, int h, int tx, int ty) {
  int pw = 0, ph = 0;
  img_getSize(image, &pw, &ph);
  if (pw <= 0 || ph <= 0 || w <= 0 || h <= 0) return;
  // The remainder of a negative number is negative in C++, so the side is added and the remainder
  // taken again. With x 0, the tile's start at 20 and a picture 50 wide, -20 becomes 30: column 30
  // falls on x 0 and column 0 on x 20.
  auto phase = [](int d, int side) { return ((d % side) + side) % side; };
  gc_drawImageTiled(gc, image, x, y, w, h, phase(x - tx, pw), phase(y - ty, ph));
}

// The background picture: a document's is aligned to the document's origin and covers the view,
// any other box's to its padding box.
void drawBackgroundPicture(gc_Obj* gc, const lo_Box* box, const lo_Picture* p, int ox, int oy, const Rect& area) {
  int pw = 0, ph = 0;
  lo_pictureSize(p, &pw, &ph);
  if (!p->image || pw <= 0 || ph <= 0) return;
  const css_Style* s = box->style;
  // For a document, (ox, oy) is its origin in the target. The picture is anchored there, so it
  // moves with the scrolled content while the covered area starts at the target's own corner.
  if (isDocument(box)) {
    switch (s->bgRepeat) {
      case CSS_REPEAT_X: tilePicture(gc, p->image, 0, oy, area.w, std::min(ph, area.h), ox, oy); break;
      case CSS_REPEAT_Y: tilePicture(gc, p->image, ox, 0, std::min(pw, area.w), area.h, ox, oy); break;
      case CSS_NO_REPEAT: tilePicture(gc, p->image, ox, oy, pw, ph, ox, oy); break;
      default: tilePicture(gc, p->image, 0, 0, area.w, area.h, ox, oy); break;
    }
    return;
  }
  int w = area.w, h = area.h;
  // A direction without repetition is cut to the smaller of the picture and the padding box. A
  // picture of 200 x 50 that does not repeat in a padding box of 120 x 80 is drawn 120 x 50.
  if (s->bgRepeat == CSS_REPEAT_X || s->bgRepeat == CSS_NO_REPEAT) h = std::min(ph, area.h);
  if (s->bgRepeat == CSS_REPEAT_Y || s->bgRepeat == CSS_NO_REPEAT) w = std::min(pw, area.w);
  tilePicture(gc, p->image, area.x, area.y, w, h, area.x, area.y);
}

}  // namespace

void lo_drawBackground(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  const css_Style* s = box->style;
  // A colour counts only when bgSet is exactly 1. A picture alone is enough to go on, and then no
  // colour is laid under it.
  if (!s || (s->bgSet != 1 && !s->bgPicture)) return;
  Rect area;
  if (isDocument(box)) {
    int w = 0, h = 0;
    // A document with a widget fills the size of that widget's view; without one, the frame size
    // stored in its data stands in.
    if (box->widget) {
      wgt_getViewSize(static_cast<wgt_Node*>(box->widget), &w, &h);
    } else {
      w = lo_docData(box)->frameWidth;
      h = lo_docData(box)->frameHeight;
    }
    // The document's area starts at (0, 0) of the target and not at (ox, oy), so the colour fills
    // the visible part whatever the scroll position.
    area = Rect{0, 0, w, h};
  } else {
    area = innerRect(box, Edge::PADDING);
    area.x += ox;
    area.y += oy;
  }
  // The colour goes first, so it shows wherever the picture does not reach.
  if (s->bgSet == 1) lo_fillRect(gc, s->bgColor, area.x, area.y, area.w, area.h);
  if (s->bgPicture) drawBackgroundPicture(gc, box, static_cast<const lo_Picture*>(s->bgPicture), ox, oy, area);
}

void lo_drawImage(gc_Obj* gc, int x, int y, int w, int h, const img_Obj* image) {
  if (image && w > 0 && h > 0) gc_drawImage(gc, image, x, y, w, h, 0, 0);
}

void lo_drawImageBox(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  lo_drawDecoratedBox(gc, box, ox, oy);
  const lo_ImageData* d = lo_imageDataOf(box);
  if (!d || !d->picture) return;
  const css_Style* s = box->style;
  const Rect c = innerRect(box, Edge::CONTENT);
  const int x = c.x + ox, y = c.y + oy, w = c.w, h = c.h;
  // LO_BOXF_RESIZED means the picture has brought a new size and the document has not been laid
  // out for it yet. The placeholder stands in until then, since the box's place may still change.
  const bool resized = (box->flags & LO_BOXF_RESIZED) != 0;
  if (d->state == LO_IMAGE_SHOWN && !resized) {
    lo_drawImage(gc, x, y, w, h, d->picture->image);
  } else if (w >= kPlaceholderMin && h >= kPlaceholderMin) {
    // A resized box already points at its real picture, so the placeholder is fetched by number.
    // In the other states d->picture is the mark itself, such as the broken one.
    const lo_Picture* mark = resized ? lo_builtinPicture(LO_PICTURE_PLACEHOLDER) : d->picture;
    if (mark)
      lo_drawImage(gc, x + kPlaceholderInset, y + kPlaceholderInset, LO_PICTURE_BUILTIN_SIDE, LO_PICTURE_BUILTIN_SIDE,
                   mark->image);
    const int n = d->alt ? int(strlen(d->alt)) : 0;
    int fw = 0, fh = 0;
    // Only the height of a line is wanted from measuring "x". Without a style or font fh stays 0
    // and the loop below does not run, so it can use s freely. At a height of 50 and fh 14, 44
    // pixels are left inside the insets, enough for three lines.
    if (s && s->font) fnt_getTextExtent(const_cast<fnt_Obj*>(s->font), "x", 1, &fw, &fh);
    // The ALT text in lines beside the mark, as many as the box holds.
    for (int at = 0, k = 1; n > 0 && fh > 0 && at < n && h - 2 * kPlaceholderInset >= k * fh; ++k) {
      int used = 0;
      const int fit = lo_fitText(s->font, d->alt + at, n - at, w - kAltIndent, 0, &used);
      // Stops when not even a piece of the rest fits the width, as at would not move on.
      if (fit <= 0) break;
      lo_drawText(gc, s->font, s->color, x + kAltIndent, y + kPlaceholderInset + (k - 1) * fh, d->alt + at, fit, 0);
      at += fit;
    }
  }
  // An image focused as a whole shows the frame round it; one with a focused area round that area.
  if (s && s->focusMark && d->focusedArea == 0) lo_drawFocusFrame(gc, s->focusColor, x, y, w, h);
  // The area's position is relative to the content box, so the box's x and y are added. This case
  // does not depend on focusMark.
  if (s && d->focusedArea > 0)
    lo_drawFocusFrame(gc, s->focusColor, x + d->areaX, y + d->areaY, d->areaWidth, d->areaHeight);
}

void lo_drawBullet(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  const auto* b = static_cast<const lo_BulletData*>(box->data);
  const lo_Picture* p = lo_builtinPicture(b->picture == LO_BULLET_CIRCLE   ? LO_PICTURE_CIRCLE
                                          : b->picture == LO_BULLET_SQUARE ? LO_PICTURE_SQUARE
                                                                           : LO_PICTURE_DISC);
  // Until the bullet's state is ready its place stays empty; unlike image boxes, a bullet has no
  // placeholder.
  if (!p || b->state != LO_IMAGE_READY) return;
  const Rect c = innerRect(box, Edge::CONTENT);
  lo_drawImage(gc, c.x + ox, c.y + oy, b->side, b->side, p->image);
}

void lo_drawBorders(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  const css_Style* s = box->style;
  if (!s) return;
  const Rect r = innerRect(box, Edge::BORDER);
  // X1 and Y1 are one past the last pixel of the border box, and the side functions count on that.
  const int X0 = r.x + ox, Y0 = r.y + oy, X1 = X0 + r.w, Y1 = Y0 + r.h;
  // All four widths go to each side, because its ends are slanted or shortened by the widths of
  // its neighbours.
  const Widths w{s->borderWidth[CSS_SIDE_LEFT], s->borderWidth[CSS_SIDE_TOP], s->borderWidth[CSS_SIDE_RIGHT],
                 s->borderWidth[CSS_SIDE_BOTTOM]};
  static const int kOrder[] = {CSS_SIDE_LEFT, CSS_SIDE_TOP, CSS_SIDE_RIGHT, CSS_SIDE_BOTTOM};
  for (int side : kOrder) {
    const int style = s->borderStyle[side];
    const int t = s->borderWidth[side];
    // Styles outside the range from solid to dashed draw nothing, so the order of the style
    // constants matters here.
    if (style < CSS_BORDER_SOLID || style > CSS_BORDER_DASHED || t == 0) continue;
    const uint32_t c = s->borderColor[side];
    const bool leading = side == CSS_SIDE_LEFT || side == CSS_SIDE_TOP;
    const uint32_t dark = lo_darkColour(c), light = lo_lightColour(c);
    switch (style) {
      case CSS_BORDER_DOUBLE:
        // A double line needs 3 pixels, one each for line, gap and line. Thinner ones are drawn
        // solid.
        if (t > 2) {
          drawDoubleSide(gc, side, c, X0, Y0, X1, Y1, w);
        } else {
          drawTrapezoid(gc, side, c, c, X0, Y0, X1, Y1, w);
        }
        break;
      case CSS_BORDER_INSET:
      case CSS_BORDER_OUTSET: {
        // An inset border is dark on the left and top and light on the right and bottom; outset is
        // the reverse. Comparing the two conditions covers all four cases: outset on the right
        // gives false == false, so dark.
        const uint32_t one = (style == CSS_BORDER_INSET) == leading ? dark : light;
        drawTrapezoid(gc, side, one, one, X0, Y0, X1, Y1, w);
        break;
      }
      case CSS_BORDER_GROOVE:
      case CSS_BORDER_RIDGE: {
        // A groove is dark outside and light inside on the left and top, and swapped on the right
        // and bottom; a ridge is the opposite on each side.
        const bool darkOutside = (style == CSS_BORDER_GROOVE) == leading;
        drawTrapezoid(gc, side, darkOutside ? dark : light, darkOutside ? light : dark, X0, Y0, X1, Y1, w);
        break;
      }
      case CSS_BORDER_DOTTED:
      case CSS_BORDER_DASHED: drawDottedSide(gc, side, style, c, X0, Y0, X1, Y1, w); break;
      default: drawTrapezoid(gc, side, c, c, X0, Y0, X1, Y1, w); break;
    }
  }
}

void lo_drawFocusFrame(gc_Obj* gc, uint32_t colour, int x, int y, int w, int h) {
  // A box smaller than the band gets a band as thick as its shorter side: 2 x 20 gives 2. A side
  // of zero or less gives no frame.
  const int b = (w < kFocusBand || h < kFocusBand) ? std::min(w, h) : kFocusBand;
  if (b <= 0) return;
  img_Obj* checker = img_createChecker(kWhite, colour);
  if (!checker) return;
  const Rect bands[] = {{x, y, b, h}, {x + w - b, y, b, h}, {x, y, w, b}, {x, y + h - b, w, b}};
  for (const Rect& band : bands) gc_drawImageTiled(gc, checker, band.x, band.y, band.w, band.h, 0, 0);
  img_release(checker);
}

// The focus frame of a button comes last so that it lies over the borders. It follows the whole
// box, margins included, not the border box.
void lo_drawDecoratedBox(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  lo_drawBackground(gc, box, ox, oy);
  lo_drawBorders(gc, box, ox, oy);
  if (box->kind == LO_BOX_BUTTON && box->style && box->style->focusMark)
    lo_drawFocusFrame(gc, box->style->focusColor, box->x + ox, box->y + oy, box->width, box->height);
}

int lo_drawText(gc_Obj* gc, const fnt_Obj* font, uint32_t colour, int x, int y, const char* text, int length,
                int decoration) {
  if (!text || length <= 0) return 0;
  fnt_Obj* f = const_cast<fnt_Obj*>(font);
  setPen(gc, colour);
  gc_setFont(gc, f);
  int w = 0, h = 0;
  // The width is measured before line ends are trimmed, so the decorations and the returned
  // advance cover the whole run. Callers add the result to x to place the next run.
  fnt_getTextExtent(f, text, length, &w, &h);
  int shown = length;
  while (shown > 0 && (text[shown - 1] == '\r' || text[shown - 1] == '\n')) --shown;
  if (shown > 0) gc_drawText(gc, text, shown, x, y);
  if (decoration & CSS_DECO_OVERLINE) gc_fillRect(gc, x, y, w, 1);
  // The underline sits just below the measured height: with h 14 it is at y + 14, and the line
  // through at y + 7. All three lines use the colour set for the text.
  if (decoration & CSS_DECO_UNDERLINE) gc_fillRect(gc, x, y + h, w, 1);
  if (decoration & CSS_DECO_LINE_THROUGH) gc_fillRect(gc, x, y + h / 2, w, 1);
  return w;
}

void lo_drawTextBox(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  lo_drawDecoratedBox(gc, box, ox, oy);
  const css_Style* s = box->style;
  const lo_TextData* t = static_cast<const lo_TextData*>(box->data);
  if (!s || !t || !t->text) return;
  // This comes after the background and borders, so only the text itself blinks.
  if ((s->textDecoration & CSS_DECO_BLINK) && lo_blinkPhase == LO_BLINK_HIDDEN) return;
  const Rect c = innerRect(box, Edge::CONTENT);
  int x = c.x + ox;
  const int y = c.y + oy;
  const int deco = s->textDecoration;
  const int n = t->length;
  fnt_Obj* font = const_cast<fnt_Obj*>(s->font);
  // The selection is cut to the text: with a length of 10, a range from 4 to 99 becomes 4 to 10.
  // An empty or reversed range means no selection.
  const int start = std::max(0, t->selStart), end = std::min(n, t->selEnd);
  if (start < end) {
    // Three runs are drawn side by side: before, inside and after the selection. A selection at
    // the very start passes length 0, which draws nothing and moves x by 0.
    x += lo_drawText(gc, font, s->color, x, y, t->text, start, deco);
    int w = 0, h = 0;
    fnt_getTextExtent(font, t->text + start, end - start, &w, &h);
    // The highlight is as high as the content box, not as the font, and is filled before its text
    // or it would cover it.
    lo_fillRect(gc, kHighlightBack, x, y, w, c.h);
    x += lo_drawText(gc, font, kWhite, x, y, t->text + start, end - start, deco);
    if (end < n) lo_drawText(gc, font, s->color, x, y, t->text + end, n - end, deco);
    return;
  }
  // Reached only without a selection, so the highlight wins over the focus colours when both
  // apply.
  if (s->focusMark) {
    int w = 0, h = 0;
    fnt_getTextExtent(font, t->text, n, &w, &h);
    lo_fillRect(gc, s->focusColor, x, y, w, c.h);
    lo_drawText(gc, font, invertColour(s->focusColor), x, y, t->text, n, deco);
    return;
  }
  lo_drawText(gc, font, s->color, x, y, t->text, n, deco);
}

void lo_drawBox(gc_Obj* gc, lo_Box* box, int ox, int oy) {
  // Plain inline boxes paint nothing of their own; lo_drawBoxes() still walks into their children.
  if (box->kind == LO_BOX_PLAIN && box->flow == LO_FLOW_INLINE) return;
  // Only this box is left out. The walk goes on to its children, which are judged by their own
  // styles.
  if (box->style && box->style->visibility == CSS_HIDDEN) return;
  if (box->kind == LO_BOX_TEXT) {
    lo_drawTextBox(gc, box, ox, oy);
  } else if (lo_imageDataOf(box)) {
    lo_drawImageBox(gc, box, ox, oy);
  } else if (box->kind == LO_BOX_IMAGE && box->elementId == LO_EL_MARKER && box->data) {
    lo_drawBullet(gc, box, ox, oy);
  } else {
    lo_drawDecoratedBox(gc, box, ox, oy);
  }
}

// Walks the tree in document order without recursion, following child, next and parent links, so a
// parent is painted before its children and they lie on top of it. The walk ends on coming back to
// the root, so the root's siblings are not touched.
void lo_drawBoxes(gc_Obj* gc, int rx, int ry, int rw, int rh, lo_Box* root, int ox, int oy) {
  if (!root) return;
  if (isDocument(root) ||
      (root->x < rx + rw && rx < root->x + root->width && root->y < ry + rh && ry < root->y + root->height))
    lo_drawBox(gc, root, ox, oy);
  // The content offset of the marquee the walk is in (0 outside marquees).
  int m = 0;
  lo_Box* b = root->child;
  while (b && b != root) {
    bool enter = false;
    // A nested document is passed over with all its children; only the root may be one.
    if (!isDocument(b)) {
      // A box that starts below or to the right of the rectangle is skipped with its subtree,
      // except a list item, whose children are still tested. With ry 100 and rh 50, a box at y 160
      // is skipped, while one at y 20 and 30 high is not painted but is still entered, as its
      // children may reach further down.
      const bool beyond = ry + rh < b->y || rx + rw < b->x + m;
      if (b->kind == LO_BOX_LISTITEM || !beyond) {
        if (reachesInto(b, m, rx, ry)) lo_drawBox(gc, b, ox + m, oy);
        enter = b->child != nullptr;
      }
    }
    if (enter) {
      if (b->kind == LO_BOX_MARQUEE) {
        Rect c = innerRect(b, Edge::CONTENT);
        // The clip is the marquee's content box in target coordinates, cut to the target. It
        // leaves out the marquee's offset, which moves the content behind a fixed window.
        int x0 = std::max(0, c.x + ox), y0 = std::max(0, c.y + oy);
        int x1 = std::min(rw, c.x + ox + c.w), y1 = std::min(rh, c.y + oy + c.h);
        if (x1 > x0 && y1 > y0) gc_setClip(gc, x0, y0, x1 - x0, y1 - y0);
        m = lo_marqueeOffset(b);
      }
      b = b->child;
      continue;
    }
    // Next sibling, else up through the parents (leaving marquees resets the clip).
    while (b != root && !b->next) {
      b = b->parent;
      if (b && b->kind == LO_BOX_MARQUEE) {
        // Climbing back to the marquee means its last descendant is done, so its later siblings
        // are painted unclipped and unshifted.
        gc_setClip(gc, 0, 0, rw, rh);
        m = 0;
      }
      if (!b) return;
    }
    if (b == root) return;
    b = b->next;
  }
}

int lo_paintCallback(wgt_Node* frame, gc_Obj* target, void* data, int rx, int ry, int rw, int rh) {
  // The pointer carries the session number itself and is never followed.
  const int session = int(reinterpret_cast<intptr_t>(data));
  if (!lo_task || rw <= 0 || rh <= 0) return LO_PAINT_NONE;
  // The layout changes boxes under the data lock; the view must never wait for it (the layout may be
  // waiting for the view lock this thread holds), so a busy lock leaves the rectangle for a later frame.
  if (lo_task->dataLock && OS_mutex_trylock(lo_task->dataLock) != 0) {
    // The rectangle is marked as needing a redraw again, otherwise this part would stay stale
    // after the skip.
    if (frame) wgt_invalidate(frame, rx, ry, rw, rh);
    return LO_PAINT_SKIPPED;
  }
  int result = LO_PAINT_NONE;
  lo_Box* doc = HST_getNodeBySessionID(session) ? lo_pageBox(session) : nullptr;
  img_Obj* image = doc ? img_create(rw, rh) : nullptr;
  gc_Obj* gc = image ? gc_create(nullptr, image) : nullptr;
  if (gc) {
    lo_fillRect(gc, kWhite, 0, 0, rw, rh);
    // The offsets move document coordinates so that (rx, ry) lands on the image's (0, 0): with ry
    // 500, a box at y 530 is painted at row 30.
    lo_drawBoxes(gc, rx, ry, rw, rh, doc, -rx, -ry);
    gc_release(gc);
    // The finished image goes to the target in one copy, so the single painting steps are not seen
    // on it.
    gc_drawImage(target, image, rx, ry, 0, 0, 0, 0);
    result = LO_PAINT_DONE;
  }
  if (image) img_release(image);
  // Each path after the lock was taken comes through here, also those without a page or memory, so
  // the lock is given back before the result.
  if (lo_task->dataLock) OS_mutex_unlock(lo_task->dataLock);
  return result;
}
