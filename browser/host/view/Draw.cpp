// Drawing primitives, control patterns, glyph text and graphics contexts (see Draw.h).
#include "browser/host/view/Draw.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/View.h"
#include "browser/host/view/ViewImage.h"

namespace {

// Draws rectangles, lines, images, control marks and bitmap text into 16-bit pixel buffers. The
// drawing works on one global state: a target buffer with its clip rectangle, and an origin that
// most primitives subtract to turn page coordinates into target coordinates. Glyphs and control
// marks are expanded into small pixel blocks and go through drw_image, which does their clipping.
// A graphics context is a record of settings that gc_begin copies into the global state and gc_end
// closes, so calls on different contexts must not overlap. The state has no lock.
struct Target {
  uint16_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

// The buffers are borrowed: nothing here allocates or frees them. The frame origin is kept apart
// from the active one because gc_end zeroes the active one and gc_begin loads it again.
struct DrawState {
  Target t;
  int originX = 0, originY = 0;
  int frameOriginX = 0, frameOriginY = 0;
  Target saved;
  uint16_t* hostPixels = nullptr;
  int hostWidth = 0, hostHeight = 0;
  uint16_t* viewPixels = nullptr;
  int viewWidth = 0, viewHeight = 0;
} gD;

// The cell sizes and glyph ranges that all fonts share. The byte counts follow from the sizes: 12
// x 12 bits are 18 bytes and 6 x 12 bits are 9.
struct Metrics {
  int16_t fullWidth = 12, halfWidth = 6, cellHeight = 12;
  int16_t fullBytes = 18, halfBytes = 9;
  int flags = 0;
  // Ranges are only appended, and published by the count: a task measuring text reads the ranges
  // below the count it sees while the host registers more.
  std::atomic<int> rangeCount{0};
  pspBrowserFont ranges[16]{};
} gM;

std::atomic<fnt_Obj*> gDefaultFont{nullptr};

// Exclusive edge: the first column to the right of the clip.
inline int clipRight() { return gD.t.clipX + gD.t.clipW; }
inline int clipBottom() { return gD.t.clipY + gD.t.clipH; }

// The clip rule: the rectangle intersected with the target; unchanged when it lies wholly outside.
void clipTo(Target& t, int x, int y, int w, int h) {
  if (x > t.width || x + w < 0 || y > t.height || y + h < 0) return;
  t.clipX = std::max(x, 0);
  // On a target 480 wide, x = 400 with w = 100 leaves 80, and x = -10 with w = 100 leaves 90,
  // since the part left of the edge is lost.
  t.clipW = x + w > t.width ? t.width - t.clipX : (x < 0 ? x + w : w);
  t.clipY = std::max(y, 0);
  t.clipH = y + h > t.height ? t.height - t.clipY : (y < 0 ? y + h : h);
}

// ---- Control patterns

// '.' transparent, 'L' white, 'm' grey, 'D' black, 'c' the caller's colour.
constexpr const char* kPatterns12[6][12] = {
    {"DDDDDDDDDDDD", "DmmmmmmmmmmL", "DmccccccccmL", "DmccccccccmL", "DmccccccccmL", "DmccccccccmL", "DmccccccccmL",
     "DmccccccccmL", "DmccccccccmL", "DmccccccccmL", "DmmmmmmmmmmL", "DLLLLLLLLLLL"},
    {"DDDDDDDDDDDD", "DmmmmmmmmmmL", "DmccccccccmL", "DmccccccccmL", "DmccccccDDmL", "DmcccccDDcmL", "DmDcccDDccmL",
     "DmDDcDDcccmL", "DmcDDDccccmL", "DmccDcccccmL", "DmmmmmmmmmmL", "DLLLLLLLLLLL"},
    {"....DDDD....", "..DDmmmmDD..", ".DmmccccmmL.", ".DmccccccmL.", "DmccccccccmL", "DmccccccccmL", "DmccccccccmL",
     "DmccccccccLL", ".DmccccccmL.", ".DmmccccmLL.", "..LLmmmLLL..", "....LLLL...."},
    {"....DDDD....", "..DDmmmmDD..", ".DmmccccmmL.", ".DmcDDDDcmL.", "DmcDDDDDDcmL", "DmcDDDDDDcmL", "DmcDDDDDDcmL",
     "DmcDDDDDDcLL", ".DmcDDDDcmL.", ".DmmccccmLL.", "..LLmmmLLL..", "....LLLL...."},
    {"DDDDDDDDDDDD", "DmLLLLLLLLmD", "DLmmmmmmmmDD", "DLmmmmmmmmDD", "DLmmmDDmmmDD", "DLmmmDDmmmDD", "DLmmDDDDmmDD",
     "DLmDDDDDDmDD", "DLmmmmmmmmDD", "DLmmmmmmmmDD", "DmDDDDDDDDmD", "DDDDDDDDDDDD"},
    {"DDDDDDDDDDDD", "DmLLLLLLLLmD", "DLmmmmmmmmDD", "DLmmmmmmmmDD", "DLmDDDDDDmDD", "DLmmDDDDmmDD", "DLmmmDDmmmDD",
     "DLmmmDDmmmDD", "DLmmmmmmmmDD", "DLmmmmmmmmDD", "DmDDDDDDDDmD", "DDDDDDDDDDDD"},
};

// The largest set's side; the rows of gPatterns have one more byte for the NUL.
constexpr int kMaxPattern = 16;
// Starts zeroed, and drw_pattern takes a zero first character to mean that no set has been built
// yet.
char gPatterns[6][kMaxPattern][kMaxPattern + 1];
int gPatternSize = 12;

// A grey-lined box filled with the caller's colour. The order of the tests settles the corners:
// the top row is black throughout, and the bottom row is black only at its left end.
void buildBox(int p, char (*out)[kMaxPattern + 1]) {
  for (int r = 0; r < p; ++r) {
    for (int c = 0; c < p; ++c) {
      char v = 'c';
      if (r == 0)
        v = 'D';
      else if (r == p - 1)
        v = c == 0 ? 'D' : 'L';
      else if (c == 0)
        v = 'D';
      else if (c == p - 1)
        v = 'L';
      else if (r == 1 || r == p - 2 || c == 1 || c == p - 2)
        v = 'm';
      out[r][c] = v;
    }
    out[r][p] = 0;
  }
}

// The 14- and 16-pixel sets: the 12-pixel design with one-pixel edges, the inner marks (check, disc,
// round outline) sampled from the 12-pixel set and the arrows' triangles of four rows.
void buildPatterns(int p) {
  gPatternSize = p;
  if (p == 12) {
    for (int k = 0; k < 6; ++k) {
      // 13 bytes: the twelve characters and their NUL.
      for (int r = 0; r < 12; ++r) memcpy(gPatterns[k][r], kPatterns12[k][r], 13);
    }
    return;
  }
  buildBox(p, gPatterns[DRW_PAT_BOX]);
  buildBox(p, gPatterns[DRW_PAT_BOX_CHECKED]);
  for (int r = 2; r < p - 2; ++r) {
    for (int c = 2; c < p - 2; ++c) {
      // Only the black marks are copied, and only inside the frame, so the box drawn before keeps
      // its edges and fill. With p = 16, row 8 samples row 8 * 12 / 16 = 6.
      if (kPatterns12[DRW_PAT_BOX_CHECKED][r * 12 / p][c * 12 / p] == 'D') gPatterns[DRW_PAT_BOX_CHECKED][r][c] = 'D';
    }
  }
  for (int k = DRW_PAT_RADIO; k <= DRW_PAT_RADIO_ON; ++k) {
    for (int r = 0; r < p; ++r) {
      for (int c = 0; c < p; ++c) gPatterns[k][r][c] = kPatterns12[k][r * 12 / p][c * 12 / p];
      gPatterns[k][r][p] = 0;
    }
  }
  // Each row of the triangle is two pixels wider than the one before: 2, 4, 6, 8 for the 14-pixel
  // set and 1, 3, 5, 7 for the 16-pixel set.
  const int widest = p == 14 ? 8 : 7;
  for (int k = DRW_PAT_UP; k <= DRW_PAT_DOWN; ++k) {
    for (int r = 0; r < p; ++r) {
      for (int c = 0; c < p; ++c) {
        char v = 'm';
        if (r == 0 || r == p - 1 || c == 0 || c == p - 1)
          v = 'D';
        else if (r == 1)
          v = (c == 1 || c == p - 2) ? 'm' : 'L';
        else if (r == p - 2)
          v = (c == 1 || c == p - 2) ? 'm' : 'D';
        else if (c == 1)
          v = 'L';
        else if (c == p - 2)
          v = 'D';
        gPatterns[k][r][c] = v;
      }
      gPatterns[k][r][p] = 0;
    }
    const int top = (p - 4) / 2;
    for (int i = 0; i < 4; ++i) {
      const int width = widest - 2 * (3 - i);
      // The narrowest row is at the top for the up arrow and at the bottom for the down arrow.
      // With p = 14 the triangle takes rows 5 to 8.
      const int row = k == DRW_PAT_UP ? top + i : top + 3 - i;
      const int left = (p - width) / 2;
      for (int c = left; c < left + width; ++c) gPatterns[k][row][c] = 'D';
    }
  }
}

// ---- Text

const pspBrowserFont* rangeOf(uint32_t code) {
  // Pairs with the release store in fnt_addRange: every range below the count that is seen here is
  // completely written.
  const int count = gM.rangeCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) {
    // Both bounds are inclusive, and where ranges overlap the one registered first wins.
    if (gM.ranges[i].first <= code && code <= gM.ranges[i].last) return &gM.ranges[i];
  }
  return nullptr;
}

bool isFont(const fnt_Obj* f) { return f && f->kind == VIEW_REC_FONT; }
bool isGc(const gc_Obj* g) { return g && g->kind == VIEW_REC_GC; }
bool isImage(const img_Obj* i) { return i && i->kind == VIEW_REC_IMAGE; }

// Only a null font is replaced by the default; a record of another kind gives null, and the text
// calls then draw nothing.
const fnt_Obj* fontOrDefault(const fnt_Obj* font) {
  if (!font) font = gDefaultFont.load();
  return isFont(font) ? font : nullptr;
}

}  // namespace

// ---- Drawing state

void drw_setView(uint16_t* pixels, int width, int height) {
  // Only recorded here; the target changes when drw_resetTarget or gc_begin applies it.
  gD.viewPixels = pixels;
  gD.viewWidth = width;
  gD.viewHeight = height;
}

void drw_resetTarget() {
  gD.t.pixels = gD.viewPixels;
  gD.t.width = gD.viewWidth;
  gD.t.height = gD.viewHeight;
  gD.t.clipX = gD.t.clipY = 0;
  gD.t.clipW = gD.viewWidth;
  gD.t.clipH = gD.viewHeight;
}

void drw_setTarget(uint16_t* pixels, int x, int y, int w, int h, int width, int height) {
  gD.t.pixels = pixels;
  // The width is also the row pitch: pixel (x, y) is found at y * width + x.
  gD.t.width = width;
  gD.t.height = height;
  clipTo(gD.t, x, y, w, h);
}

void drw_setClip(int x, int y, int w, int h) { clipTo(gD.t, x, y, w, h); }
// One level only: a second save overwrites the first. The origin is not part of what is saved.
void drw_saveState() { gD.saved = gD.t; }
void drw_restoreState() { gD.t = gD.saved; }

void drw_setHostTarget(uint16_t* pixels, int width, int height) {
  gD.hostPixels = pixels;
  gD.hostWidth = width;
  gD.hostHeight = height;
  drw_useHostTarget();
}

// The host's area is clipped to its own size as well as the view's, so that text drawn into a
// smaller area stays inside it.
void drw_useHostTarget() {
  // Without a host buffer the current target stays in place.
  if (!gD.hostPixels || gD.hostWidth <= 0 || gD.hostHeight <= 0) return;
  gD.t.pixels = gD.hostPixels;
  gD.t.width = gD.hostWidth;
  gD.t.height = gD.hostHeight;
  gD.t.clipX = gD.t.clipY = 0;
  gD.t.clipW = std::min(gD.viewWidth, gD.hostWidth);
  gD.t.clipH = std::min(gD.viewHeight, gD.hostHeight);
}

void drw_setOrigin(int x, int y) {
  gD.originX = x;
  gD.originY = y;
}
void drw_setFrameOrigin(int x, int y) {
  gD.frameOriginX = x;
  gD.frameOriginY = y;
}
void drw_useFrameOrigin() { drw_setOrigin(gD.frameOriginX, gD.frameOriginY); }

// ---- Primitives

namespace {

void fillTarget(int x, int y, int w, int h, uint16_t colour) {
  if (!gD.t.pixels) return;
  if (x > clipRight() || x + w < gD.t.clipX || y > clipBottom() || y + h < gD.t.clipY) return;
  const int x0 = std::max(x, gD.t.clipX), x1 = std::min(x + w, clipRight());
  const int y0 = std::max(y, gD.t.clipY), y1 = std::min(y + h, clipBottom());
  // The test above lets rectangles through that merely touch the clip. They end here, before a
  // zero or negative width is turned into a size_t.
  if (x0 >= x1 || y0 >= y1) return;
  // The top bit marks a drawn pixel. Black becomes 0x8000 and so differs from 0, which transparent
  // blocks skip.
  const uint16_t c = uint16_t(colour | 0x8000);
  const size_t stride = size_t(gD.t.width), n = size_t(x1 - x0);
  uint16_t* first = gD.t.pixels + size_t(y0) * stride + size_t(x0);
  for (size_t col = 0; col < n; ++col) first[col] = c;
  // every other row is a copy of the first: a page's backgrounds fill most of the screen
  for (int row = y0 + 1; row < y1; ++row) std::memcpy(first + size_t(row - y0) * stride, first, n * sizeof *first);
}

}  // namespace

void drw_fillRect(int x, int y, int w, int h, uint16_t colour) {
  fillTarget(x - gD.originX, y - gD.originY, w, h, colour);
}

// Takes two opposite corners in any order; the right and bottom edges are not filled.
void drw_fillBetween(int x0, int y0, int x1, int y1, uint16_t colour) {
  drw_fillRect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0), colour);
}

// Works in target coordinates, without the origin. The end is inclusive: x = 10 with len = 5
// colours columns 10 to 15, six pixels, if the clip allows.
void drw_hLine(int x, int y, int len, uint16_t colour) {
  if (!gD.t.pixels) return;
  if (x > clipRight() || gD.t.clipX >= x + len || y < gD.t.clipY || y >= clipBottom()) return;
  const int end = std::min(x + len, clipRight() - 1), start = std::max(x, gD.t.clipX);
  uint16_t* p = gD.t.pixels + size_t(y) * size_t(gD.t.width);
  for (int col = start; col <= end; ++col) p[col] = uint16_t(colour | 0x8000);
}

void drw_vLine(int x, int y, int len, uint16_t colour) {
  if (!gD.t.pixels) return;
  if (y > clipBottom() || gD.t.clipY >= y + len || x < gD.t.clipX || x >= clipRight()) return;
  const int end = std::min(y + len, clipBottom() - 1), start = std::max(y, gD.t.clipY);
  for (int row = start; row <= end; ++row)
    gD.t.pixels[size_t(row) * size_t(gD.t.width) + size_t(x)] = uint16_t(colour | 0x8000);
}

// The lines include their end points, so the outline covers w + 1 by h + 1 pixels and its sides
// meet at (x + w, y + h).
void drw_rect(int x, int y, int w, int h, uint16_t colour) {
  x -= gD.originX;
  y -= gD.originY;
  drw_hLine(x, y, w, colour);
  drw_hLine(x, y + h, w, colour);
  drw_vLine(x, y, h, colour);
  drw_vLine(x + w, y, h, colour);
}

// Takes target coordinates, unlike drw_rect. The second colour is drawn last and so wins the top
// right and bottom left corners, which both colours reach.
void drw_bevel(int x, int y, int w, int h, uint16_t c1, uint16_t c2) {
  drw_hLine(x, y, w, c1);
  drw_vLine(x, y, h, c1);
  drw_hLine(x, y + h, w, c2);
  drw_vLine(x + w, y, h, c2);
}

void drw_image(int x, int y, int w, int h, const uint16_t* block, int mode) {
  if (!gD.t.pixels || !block || w <= 0 || h <= 0) return;
  x -= gD.originX;
  y -= gD.originY;
  if (x > clipRight() || x + w < gD.t.clipX || y > clipBottom() || y + h < gD.t.clipY) return;
  const int x0 = std::max(x, gD.t.clipX), x1 = std::min(x + w, clipRight());
  const int y0 = std::max(y, gD.t.clipY), y1 = std::min(y + h, clipBottom());
  for (int row = y0; row < y1; ++row) {
    // The block's rows are w pixels long even when clipped. With x = -3 and the clip at 0, each
    // row starts reading at its fourth pixel.
    const uint16_t* src = block + size_t(row - y) * size_t(w) + size_t(x0 - x);
    uint16_t* dst = gD.t.pixels + size_t(row) * size_t(gD.t.width) + size_t(x0);
    for (int col = x0; col < x1; ++col, ++src, ++dst) {
      if (mode == DRW_BLOCK_OPAQUE || *src) *dst = *src;
    }
  }
}

void drw_imageScaled(int x, int y, int sw, int sh, int dw, int dh, const uint16_t* block, int mode) {
  if (!gD.t.pixels || !block || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  x -= gD.originX;
  y -= gD.originY;
  // The destination pixels cut off at the left and top, which the sampling below has to skip in
  // the source as well.
  int skipX = 0, skipY = 0;
  if (x < gD.t.clipX) {
    skipX = gD.t.clipX - x;
    if (skipX > dw) return;
    x = gD.t.clipX;
  }
  if (y < gD.t.clipY) {
    skipY = gD.t.clipY - y;
    if (skipY > dh) return;
    y = gD.t.clipY;
  }
  // Zero or negative when nothing is left to the right; the loops then do not run.
  const int width = std::min(dw - skipX, clipRight() - x);
  const int height = std::min(dh - skipY, clipBottom() - y);
  for (int i = 0; i < height; ++i) {
    const int sy = int((int64_t(sh) * skipY / dh) + (int64_t(sh) * i / dh));
    if (sy >= sh) break;
    uint16_t* dst = gD.t.pixels + size_t(y + i) * size_t(gD.t.width) + size_t(x);
    for (int j = 0; j < width; ++j) {
      // Nearest-pixel sampling: a source 10 wide drawn 20 wide takes column 10 * 5 / 20 = 2 for j
      // = 5. The products are formed in 64 bits so that large sizes do not overflow.
      const int sx = int((int64_t(sw) * skipX / dw) + (int64_t(sw) * j / dw));
      if (sx >= sw) break;
      const uint16_t v = block[size_t(sy) * size_t(sw) + size_t(sx)];
      if (mode == DRW_BLOCK_OPAQUE || v) dst[j] = v;
    }
  }
}

int ctl_setPatternSize(int fontSize) {
  // Sizes up to 13 use the 12-pixel set, 14 and 15 the 14-pixel set, and anything larger the
  // 16-pixel set.
  buildPatterns(fontSize <= 13 ? 12 : (fontSize <= 15 ? 14 : 16));
  return gPatternSize;
}

int ctl_patternSize() { return gPatternSize; }

void drw_pattern(int x, int y, int pattern, uint16_t colour) {
  if (pattern < DRW_PAT_BOX || pattern > DRW_PAT_DOWN) return;
  // Builds the set on first use, when ctl_setPatternSize has not been called.
  if (gPatterns[0][0][0] == 0) buildPatterns(gPatternSize);
  const int p = gPatternSize;
  uint16_t block[kMaxPattern * kMaxPattern];
  for (int r = 0; r < p; ++r) {
    for (int c = 0; c < p; ++c) {
      uint16_t v = 0;
      switch (gPatterns[pattern][r][c]) {
        case 'L': v = 0xFFFF; break;
        case 'm': v = 0xC210; break;
        case 'D': v = 0x8000; break;
        case 'c': v = uint16_t(colour | 0x8000); break;
        default: break;
      }
      // Packed with a pitch of p, not kMaxPattern, because drw_image takes the block's width as
      // its pitch.
      block[r * p + c] = v;
    }
  }
  drw_image(x, y, p, p, block, DRW_BLOCK_TRANSPARENT);
}

// ---- Text

int drw_utf8Next(const char* text, int pos, int length, uint32_t* code) {
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  // Read before the length is checked, so the caller has to ensure pos < length; the loops in this
  // file do.
  const uint8_t lead = s[pos];
  int n = 0;
  uint32_t v = 0;
  if (lead < 0x80) {
    n = 1;
    v = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2;
    v = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    v = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    v = lead & 0x07;
  } else if ((lead & 0xFC) == 0xF8) {
    n = 5;
    v = lead & 0x03;
  } else if ((lead & 0xFE) == 0xFC) {
    n = 6;
    v = lead & 0x01;
  } else {
    // A continuation byte, 0xFE or 0xFF cannot start a character. Zero leaves *code as it was, and
    // callers stop there, since they could not move on.
    return 0;
  }
  // A sequence cut off by the length ends the text: nothing past the caller's bytes is read.
  if (pos + n > length) return 0;
  // Each further byte adds its low six bits; its top bits are not checked. For E3 81 82, v goes
  // from 3 to 0xC1 and then to 0x3042.
  for (int i = 1; i < n; ++i) v = (v << 6) | (s[pos + i] & 0x3F);
  *code = v;
  return n;
}

void fnt_setMetrics(int flags, int fullWidth, int halfWidth, int height) {
  gM.flags = flags;
  gM.fullWidth = int16_t(fullWidth);
  gM.halfWidth = int16_t(halfWidth);
  gM.cellHeight = int16_t(height);
  // A glyph's bits run on without padding between rows, so only the total is rounded up: 7 x 13 =
  // 91 bits take 12 bytes.
  gM.fullBytes = int16_t((fullWidth * height + 7) / 8);
  gM.halfBytes = int16_t((halfWidth * height + 7) / 8);
  // New sizes drop all ranges, so the metrics have to be set before the ranges are added. Fonts
  // created earlier keep the sizes they copied.
  gM.rangeCount.store(0, std::memory_order_release);
}

int fnt_addRange(const pspBrowserFont* range) {
  // A plain load and a later store, not one atomic step, so ranges may be added by only one thread
  // at a time.
  const int count = gM.rangeCount.load(std::memory_order_relaxed);
  if (!range || count >= 16) return 0;
  // The record is copied but its bitmaps and index are still the caller's memory, which has to
  // outlive the range.
  gM.ranges[count] = *range;
  gM.rangeCount.store(count + 1, std::memory_order_release);
  return 1;
}

int fnt_getRangeCount() { return gM.rangeCount.load(std::memory_order_acquire); }

int fnt_advance(const fnt_Obj* font, uint32_t code) {
  if (!isFont(font)) return 0;
  const pspBrowserFont* r = rangeOf(code);
  // A code in no range takes half a cell; otherwise odd range kinds take one half width and even
  // kinds two.
  return (!r || (r->kind & 1)) ? font->halfWidth : 2 * font->halfWidth;
}

// Returns the advance even when there is no bitmap to draw, so the characters that follow keep
// their places.
int drw_glyph(const fnt_Obj* font, int x, int y, uint32_t code, uint16_t colour) {
  if (!isFont(font)) return 0;
  const pspBrowserFont* r = rangeOf(code);
  if (!r) return font->halfWidth;
  const uint8_t* bits = nullptr;
  int cellWidth = gM.fullWidth, advance = 2 * font->halfWidth;
  switch (r->kind) {
    case FNT_RANGE_HALF:
      if (r->bitmaps) bits = r->bitmaps + size_t(code - r->first) * size_t(gM.halfBytes);
      cellWidth = gM.halfWidth;
      advance = font->halfWidth;
      break;
    case FNT_RANGE_FULL:
      if (r->bitmaps) bits = r->bitmaps + size_t(code - r->first) * size_t(gM.fullBytes);
      break;
    case FNT_RANGE_INDEXED: {
      if (!r->index) return advance;
      const uint16_t n = r->index[code - r->first];
      // 0xFFFF in the index means that the range has no glyph for this code.
      if (n == 0xFFFF) return advance;
      if (r->bitmaps) bits = r->bitmaps + size_t(n) * size_t(gM.fullBytes);
      break;
    }
    default: return font->halfWidth;
  }
  const int h = gM.cellHeight;
  // The block on the stack holds DRW_GLYPH_MAX squared pixels; larger cells are skipped, not cut.
  if (!bits || cellWidth <= 0 || h <= 0 || cellWidth * h > DRW_GLYPH_MAX * DRW_GLYPH_MAX) return advance;
  uint16_t block[DRW_GLYPH_MAX * DRW_GLYPH_MAX];
  const uint16_t ink = uint16_t(colour | 0x8000);
  // Bits are read from the highest down and straight across row ends. In a cell 6 wide, row 1,
  // column 2 is bit 8, the top bit of byte 1.
  for (int i = 0; i < cellWidth * h; ++i) block[i] = (bits[i >> 3] & (0x80 >> (i & 7))) ? ink : 0;
  drw_image(x, y, cellWidth, h, block, DRW_BLOCK_TRANSPARENT);
  return advance;
}

void drw_text(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int length) {
  font = fontOrDefault(font);
  if (!font || !text) return;
  // Text wholly above or below the clip is dropped before any character is decoded.
  if (y - gD.originY > clipBottom() || y - gD.originY + font->height < gD.t.clipY) return;
  uint32_t code = 0;
  for (int pos = 0; pos < length;) {
    const int n = drw_utf8Next(text, pos, length, &code);
    if (!n) break;
    // x stays in page coordinates, because drw_image subtracts the origin itself.
    x += drw_glyph(font, x, y, code, colour);
    pos += n;
  }
}

int drw_textWrapped(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int width, int length,
                    int bottom) {
  font = fontOrDefault(font);
  if (bottom < 1 || !font || !text) return 0;
  // A first pass only counts, so the result covers the whole text even when the drawing pass stops
  // at the bottom.
  int breaks = 0, pos = 0;
  uint32_t code = 0;
  for (int i = 0; i < length;) {
    const int n = drw_utf8Next(text, i, length, &code);
    if (!n) break;
    i += n;
    if (code == 0x0A) {
      pos = 0;
      ++breaks;
    }
    const int adv = fnt_advance(font, code);
    // With width 30 and an advance of 6, five characters fit; the sixth would reach 36, so it
    // opens a new line and the count becomes 1.
    if (pos + adv > width) {
      ++breaks;
      pos = adv;
    } else {
      pos += adv;
    }
  }
  int t = 0, p = 0;
  for (int i = 0; i < length;) {
    const int n = drw_utf8Next(text, i, length, &code);
    if (!n) break;
    i += n;
    if (code == 0x0A) {
      t += font->height;
      p = 0;
      if (y + t >= bottom) break;
    }
    const int adv = fnt_advance(font, code);
    if (p + adv > width) {
      t += font->height;
      p = 0;
      // A new line that would start at or below the bottom is not drawn, and neither is anything
      // after it.
      if (y + t >= bottom) break;
    }
    drw_glyph(font, x + p, y + t, code, colour);
    p += adv;
  }
  return breaks;
}

void drw_password(const fnt_Obj* font, int x, int y, const char* text, uint16_t colour, int length) {
  font = fontOrDefault(font);
  if (!font || !text) return;
  // Counts characters, not bytes, so a three-byte character shows as one asterisk. An invalid
  // sequence leaves nothing drawn.
  int count = 0;
  uint32_t code = 0;
  for (int i = 0; i < length; ++count) {
    const int n = drw_utf8Next(text, i, length, &code);
    if (!n) return;
    i += n;
  }
  for (int i = 0; i < count; ++i) drw_glyph(font, x + i * font->halfWidth, y, '*', colour);
}

int fnt_getTextExtent(const fnt_Obj* font, const char* text, int length, int* w, int* h) {
  // Cleared first, so a caller that ignores the -1 still reads zeros. Either pointer may be null.
  if (w) *w = 0;
  if (h) *h = 0;
  // Unlike drw_text, a null font is not replaced by the default here.
  if (!isFont(font)) return -1;
  int sum = 0;
  uint32_t code = 0;
  // The length is in bytes. The text is measured as a single line, and a null text has width 0
  // with the font's height.
  for (int i = 0; text && i < length;) {
    const int n = drw_utf8Next(text, i, length, &code);
    if (!n) break;
    i += n;
    sum += fnt_advance(font, code);
  }
  if (w) *w = sum;
  if (h) *h = font->height;
  return 0;
}

int fnt_scaleWidth(const fnt_Obj* font, int, int a, int b) {
  if (!isFont(font) || b == 0) return -1;
  // Integer arithmetic that multiplies first: a = 10, b = 4 and a half width of 6 give 15.
  return a * font->halfWidth / b;
}

// The name and size arguments are ignored: every font gets the metrics current at this moment, and
// only the style differs.
fnt_Obj* fnt_create(const char*, int, int style) {
  auto* f = static_cast<fnt_Obj*>(E_hostMalloc(sizeof(fnt_Obj)));
  if (!f) return nullptr;
  *f = fnt_Obj{VIEW_REC_FONT, gM.halfWidth, gM.fullWidth, gM.cellHeight, style};
  return f;
}

fnt_Obj* fnt_newDefault() { return fnt_create(nullptr, 0, 0); }

// Fonts live until the browser stops (view_term frees what the view made).
int fnt_destroy(fnt_Obj* font) { return isFont(font) ? 0 : -1; }

// Contexts take the default when they are created, so a change does not reach those that already
// exist.
void fnt_setDefault(fnt_Obj* font) { gDefaultFont.store(font); }
fnt_Obj* fnt_getDefault() { return gDefaultFont.load(); }
void drw_noop(int, int, int, int, int) {}

// ---- Graphics contexts

namespace {
// One record shared by all window contexts. It holds no pixels: gc_begin recognises the kind and
// uses the view's buffer instead.
img_Obj gWindowImage{VIEW_REC_IMAGE, IMG_PIXELS_WINDOW, 0, 0, nullptr};
}

gc_Obj* gc_createWindow(const wgt_Node* root) {
  if (!root || root->kind != VIEW_REC_WIDGET) return nullptr;
  auto* g = static_cast<gc_Obj*>(E_hostMalloc(sizeof(gc_Obj)));
  if (!g) return nullptr;
  // Refreshed on each call, so earlier window contexts see the new size too, while their own areas
  // keep the old one.
  gWindowImage.width = gD.viewWidth;
  gWindowImage.height = gD.viewHeight;
  *g = gc_Obj{};
  g->kind = VIEW_REC_GC;
  g->image = &gWindowImage;
  g->font = gDefaultFont.load();
  g->areaW = int16_t(gD.viewWidth);
  g->areaH = int16_t(gD.viewHeight);
  g->pen = 0xFFFF;
  return g;
}

gc_Obj* gc_create(void*, img_Obj* image) {
  if (!isImage(image)) return nullptr;
  // A context lent from the cache is handed over as it is, without the set-up below; gc_release
  // gives it back.
  if (gc_Obj* cached = img_lendCachedGc(image)) return cached;
  auto* g = static_cast<gc_Obj*>(E_hostMalloc(sizeof(gc_Obj)));
  if (!g) return nullptr;
  *g = gc_Obj{};
  g->kind = VIEW_REC_GC;
  // The context only points to the image, so the image has to outlive it.
  g->image = image;
  g->font = gDefaultFont.load();
  g->areaW = g->clipW = int16_t(image->width);
  g->areaH = g->clipH = int16_t(image->height);
  return g;
}

int gc_release(gc_Obj* gc) {
  if (!isGc(gc)) return -1;
  // The cache is asked first: a lent context goes back to it and must not be freed here.
  if (img_returnCachedGc(gc)) return 0;
  gc->kind = VIEW_REC_NONE;
  E_hostFree(gc);
  return 0;
}

int gc_setColor(gc_Obj* gc, int r, int g, int b) {
  if (!isGc(gc)) return -1;
  gc->pen = drw_rgb15(r, g, b);
  return 0;
}

int gc_setFont(gc_Obj* gc, fnt_Obj* font) {
  if (!isGc(gc) || !isFont(font)) return -1;
  gc->font = font;
  return 0;
}

// gc_begin uses this rectangle for image contexts only; window contexts are clipped to their area.
int gc_setClip(gc_Obj* gc, int x, int y, int w, int h) {
  if (!isGc(gc)) return -1;
  gc->clipX = int16_t(x);
  gc->clipY = int16_t(y);
  gc->clipW = int16_t(w);
  gc->clipH = int16_t(h);
  return 0;
}

// For an image context gc_begin passes w and h as the target's size, so w is then the row pitch
// and has to match the image's width.
int gc_setArea(gc_Obj* gc, int x, int y, int w, int h) {
  if (!isGc(gc)) return -1;
  gc->areaX = int16_t(x);
  gc->areaY = int16_t(y);
  gc->areaW = int16_t(w);
  gc->areaH = int16_t(h);
  return 0;
}

// Returns 0 for a valid context and -1 otherwise, so it cannot be used as a truth value.
int gc_isValid(const gc_Obj* gc) { return isGc(gc) && isImage(gc->image) ? 0 : -1; }

// A call that returns 0 has to be followed by gc_end, which resets the origin; after -1 nothing
// has been changed.
int gc_begin(gc_Obj* gc) {
  if (gc_isValid(gc) != 0) return -1;
  if (gc->image->pixelKind == IMG_PIXELS_WINDOW) {
    drw_useFrameOrigin();
    // The window context draws on the view's buffer (row pitch: the view's width) inside its area.
    drw_setTarget(gD.viewPixels, gc->areaX, gc->areaY, gc->areaW, gc->areaH, gD.viewWidth, gD.viewHeight);
  } else {
    // No origin is set for images: the zero left by gc_end applies, and coordinates count from the
    // image's corner.
    drw_setTarget(gc->image->pixels, gc->clipX, gc->clipY, gc->clipW, gc->clipH, gc->areaW, gc->areaH);
  }
  return 0;
}

// Only the origin is reset; the target and clip stay as the context left them.
void gc_end() { drw_setOrigin(0, 0); }

int gc_fillRect(gc_Obj* gc, int x, int y, int w, int h) {
  if (gc_begin(gc) != 0) return -1;
  drw_fillRect(x, y, w, h, gc->pen);
  gc_end();
  return 0;
}

int gc_drawText(gc_Obj* gc, const char* text, int length, int x, int y) {
  if (gc_begin(gc) != 0) return -1;
  drw_text(gc->font, x, y, text, gc->pen, length);
  gc_end();
  return 0;
}

namespace {
int blockMode(const img_Obj* image) {
  // Only the opaque kind copies zero pixels; for every other kind they let the background show.
  return image->pixelKind == IMG_PIXELS_OPAQUE ? DRW_BLOCK_OPAQUE : DRW_BLOCK_TRANSPARENT;
}
}  // namespace

int gc_drawImage(gc_Obj* gc, const img_Obj* image, int x, int y, int dw, int dh, int sx, int sy) {
  // gc_begin is tested last, so an unusable image returns before the drawing state has been
  // touched.
  if (!isImage(image) || !image->pixels || gc_begin(gc) != 0) return -1;
  // Zero stands for the image's own size in that direction.
  if (dw == 0) dw = image->width;
  if (dh == 0) dh = image->height;
  if (dw == image->width && dh == image->height) {
    // sx and sy move the whole image left and up; they do not crop it, which is left to the clip.
    drw_image(x - sx, y - sy, image->width, image->height, image->pixels, blockMode(image));
  } else {
    drw_imageScaled(x - sx, y - sy, image->width, image->height, dw, dh, image->pixels, blockMode(image));
  }
  gc_end();
  return 0;
}

int gc_drawImageTiled(gc_Obj* gc, const img_Obj* image, int x, int y, int w, int h, int ox, int oy) {
  // The sizes have to be positive: they are divisors below and the steps of the loops.
  if (!isImage(image) || !image->pixels || image->width <= 0 || image->height <= 0) return -1;
  if (x + w < 0 || y + h < 0) return 0;
  if (gc_begin(gc) != 0) return -1;
  const int tx0 = x - gD.originX, ty0 = y - gD.originY;
  // drw_setClip ignores a rectangle wholly outside the target, so without this return the tiles
  // would fill the old clip.
  if (tx0 > gD.t.width || tx0 + w < 0 || ty0 > gD.t.height || ty0 + h < 0) {
    gc_end();
    return 0;
  }
  drw_setClip(tx0, ty0, w, h);
  int left = x - ox;
  // Skips the tiles that end before x: with x = 100, ox = 25 and tiles 10 wide, left goes from 75
  // to 95, and the tile there covers column 100.
  if (x >= left + image->width) left += (ox / image->width) * image->width;
  int top = y - oy;
  if (y >= top + image->height) top += (oy / image->height) * image->height;
  // Only the tiles that meet the clipped area are drawn: a tall box's border or background can reach
  // far past the screen.
  const int visibleLeft = gD.t.clipX + gD.originX, visibleTop = gD.t.clipY + gD.originY;
  // Moves by whole tiles so that the pattern keeps its phase: from -95 with tiles 10 wide and the
  // visible edge at 0, left becomes -5.
  if (left + image->width <= visibleLeft) left += (visibleLeft - left) / image->width * image->width;
  if (top + image->height <= visibleTop) top += (visibleTop - top) / image->height * image->height;
  const int right = std::min(x + w, clipRight() + gD.originX);
  const int bottom = std::min(y + h, clipBottom() + gD.originY);
  // The ends are inclusive, so a last tile may only touch the edge; drw_image then draws nothing
  // of it.
  for (int ty = top; ty <= bottom; ty += image->height) {
    for (int tx = left; tx <= right; tx += image->width) {
      drw_image(tx, ty, image->width, image->height, image->pixels, blockMode(image));
    }
  }
  gc_end();
  return 0;
}
