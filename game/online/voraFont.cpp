// The browser's glyphs from the game's font pages (see voraFont.h).
#include "game/online/voraFont.h"

#include <unordered_map>
#include <vector>

#include "browser/host/api/PspBrowser.h"
#include "browser/host/base/ChrConvert.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/gxofont/GxoFont.h"
#include "k5w/K5WPicture.h"

namespace {

constexpr int32_t kFullW = VORA_FONT_SIZE, kHalfW = VORA_FONT_SIZE / 2, kCellH = VORA_FONT_SIZE;
// A glyph's bits run on from row to row without padding, so the byte count is rounded up once for
// the whole cell: 12 x 12 = 144 bits take 18 bytes, 6 x 12 = 72 bits take 9.
constexpr int32_t kFullBytes = (kFullW * kCellH + 7) / 8, kHalfBytes = (kHalfW * kCellH + 7) / 8;
constexpr int32_t kSourceH = 16, kSourceFullW = 16, kSourceHalfW = 8;
constexpr uint16_t kNoGlyph = 0xFFFF;

struct CodeRange {
  uint32_t first, last;
};
constexpr CodeRange kHalfRanges[2] = {{0x0020, 0x00FF}, {0xFF62, 0xFF9F}};
constexpr CodeRange kFullRanges[5] = {
    {0x0391, 0x0451}, {0x2010, 0x266F}, {0x3000, 0x30FF}, {0x4E00, 0x9FAF}, {0xFF00, 0xFFEF}};

// The full-width characters that U+FF62 to U+FF9F stand for.
constexpr char16_t kHalfKana[] =
    u"「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリル"
    u"レロワン゛゜";
static_assert(sizeof kHalfKana / sizeof kHalfKana[0] - 1 == 0xFF9F - 0xFF62 + 1, "one character a code");

// The storage behind the registered fonts: `ranges` holds raw pointers into the vectors, so these
// must not change while the browser may draw from them.
struct BrowserGlyphs {
  std::vector<uint8_t> half[2];
  std::vector<uint8_t> full;
  std::vector<uint16_t> index[5];
  pspBrowserFont ranges[VORA_FONT_RANGES];
};
BrowserGlyphs gGlyphs;

// A cell of srcW x 16 texels at (x0, y0) of a page reduced to cellW x kCellH pixels, appended to out:
// a pixel is ink when any texel it covers is.
void Reduce(voraFontInkFunc ink, int32_t page, int32_t x0, int32_t y0, int32_t srcW, int32_t cellW,
            std::vector<uint8_t>* out, int32_t bytes) {
  const size_t base = out->size();
  out->resize(base + size_t(bytes), 0);
  for (int32_t y = 0; y < kCellH; y++) {
    for (int32_t x = 0; x < cellW; x++) {
      bool on = false;
      // Integer division gives each pixel a run of texels, with no gap or overlap between runs.
      // From 16 rows to 12, pixel rows 0, 1 and 2 cover source rows 0, 1 and 2-3; from 16 columns
      // to 6, pixels 0, 1 and 2 cover columns 0-1, 2-4 and 5-7. A source smaller than the target
      // would leave some runs empty.
      for (int32_t sy = y * kSourceH / kCellH; sy < (y + 1) * kSourceH / kCellH && !on; sy++) {
        for (int32_t sx = x * srcW / cellW; sx < (x + 1) * srcW / cellW && !on; sx++) {
          on = ink(page, x0 + sx, y0 + sy);
        }
      }
      const int32_t bit = y * cellW + x;
      // The highest bit is the leftmost pixel. In a 6-pixel cell, pixel 0 of row 1 is bit 6, which
      // sets 0x02 in byte 0.
      if (on) (*out)[base + size_t(bit >> 3)] |= uint8_t(0x80 >> (bit & 7));
    }
  }
}

void ReduceFullCell(voraFontInkFunc ink, int32_t cell, int32_t cellW, std::vector<uint8_t>* out, int32_t bytes) {
  const GxoFontFullCell& c = GxoFontFullTable[cell];
  // The table's y counts down through pages of 512 rows: 1030 is row 6 of page 2.
  Reduce(ink, c.y / 512, c.x, c.y % 512, kSourceFullW, cellW, out, bytes);
}

// The full-width cell of a UCS-2 character (through its Shift-JIS code), -1 when the font has none.
int32_t FullCellOf(const std::unordered_map<uint16_t, int32_t>& cells, uint16_t unit) {
  uint8_t sjis[4] = {};
  if (chr_ucs2ToSjis(sjis, &unit, 1) != 2) return -1;
  const auto it = cells.find(uint16_t(sjis[0] << 8 | sjis[1]));
  return it == cells.end() ? -1 : it->second;
}

// The index in the half-width table, or -1. From 0x80 up the yen sign alone is looked up, which
// sends the other codes to the full-width path of HalfGlyph.
int32_t HalfCellOf(uint32_t code) {
  if (code >= 0x80 && code != 0xA5) return -1;
  for (int32_t i = 0; i < 96; i++) {
    if (GxoFontHalfTable[i].c == code) return i;
  }
  return -1;
}

// One half-width glyph: the half-width page's cell, else the full-width glyph narrowed, else blank.
void HalfGlyph(voraFontInkFunc ink, const std::unordered_map<uint16_t, int32_t>& cells, uint32_t code,
               std::vector<uint8_t>* out) {
  const int32_t half = HalfCellOf(code);
  if (half >= 0) {
    const GxoFontHalfCell& c = GxoFontHalfTable[half];
    Reduce(ink, kGxoFontHalfPage, c.x, c.y - 2, kSourceHalfW, kHalfW, out, kHalfBytes);
    return;
  }
  // U+FF71 gives index 15 of the table, the full-width ア. Codes below 0xA1 that the half-width
  // table lacks skip the lookup and stay blank.
  const uint16_t unit = code >= 0xFF62 ? uint16_t(kHalfKana[code - 0xFF62]) : uint16_t(code);
  const int32_t full = code >= 0xA1 ? FullCellOf(cells, unit) : -1;
  if (full >= 0) {
    ReduceFullCell(ink, full, kHalfW, out, kHalfBytes);
  } else {
    // The blank cell must still be appended: the range has no index table, so a glyph is found by
    // its distance from the first code.
    out->resize(out->size() + size_t(kHalfBytes), 0);
  }
}

}  // namespace

const pspBrowserFont* voraBuildBrowserFonts(voraFontInkFunc ink) {
  BrowserGlyphs& g = gGlyphs;
  std::unordered_map<uint16_t, int32_t> cells;  // Shift-JIS code -> full-width cell
  // Filled from the back, so that of several cells with one code the first is written last and
  // stays, as in the index tables below.
  for (int32_t i = GxoFontFullCount - 1; i >= 0; i--) cells[GxoFontFullTable[i].code] = i;
  for (int32_t r = 0; r < 2; r++) {
    g.half[r].clear();
    for (uint32_t code = kHalfRanges[r].first; code <= kHalfRanges[r].last; code++) {
      HalfGlyph(ink, cells, code, &g.half[r]);
    }
  }
  g.full.clear();
  for (int32_t r = 0; r < 5; r++) g.index[r].assign(kFullRanges[r].last - kFullRanges[r].first + 1, kNoGlyph);
  uint16_t glyphs = 0;
  for (int32_t i = 0; i < GxoFontFullCount; i++) {
    const uint16_t code = GxoFontFullTable[i].code;
    const uint8_t sjis[2] = {uint8_t(code >> 8), uint8_t(code)};
    uint16_t unit = 0;
    if (chr_sjisToUcs2(&unit, sjis, 2) != 1) continue;
    for (int32_t r = 0; r < 5; r++) {
      if (unit < kFullRanges[r].first || unit > kFullRanges[r].last) continue;
      uint16_t& slot = g.index[r][unit - kFullRanges[r].first];
      if (slot != kNoGlyph) break;  // the first cell of a character serves it
      // The glyph number is the cell's place in `full`, so the number and the appended bitmap must
      // advance together: glyph 3 starts at byte 54.
      slot = glyphs++;
      ReduceFullCell(ink, i, kFullW, &g.full, kFullBytes);
      break;
    }
  }
  // The pointers are taken after the last append, since a growing vector may move its bytes. The
  // five full-width ranges share one bitmap block.
  for (int32_t r = 0; r < 2; r++) {
    g.ranges[r] = pspBrowserFont{FNT_RANGE_HALF, kHalfRanges[r].first, kHalfRanges[r].last, g.half[r].data(), nullptr};
  }
  for (int32_t r = 0; r < 5; r++) {
    g.ranges[2 + r] =
        pspBrowserFont{FNT_RANGE_INDEXED, kFullRanges[r].first, kFullRanges[r].last, g.full.data(), g.index[r].data()};
  }
  return g.ranges;
}

bool voraFontPageInk(int32_t page, int32_t x, int32_t y) {
  const GxoTexID id = GxoFontGetTextureID(page);
  const K5WTexture* tex = id >= 0 ? Gxo3DGetTexture(id) : nullptr;
  if (!tex || tex->source != K5W_TEXTURE_PICTURE || !tex->image) return false;
  const K5WPicture* pic = static_cast<const K5WPicture*>(tex->image);
  const K5WImageBlock* im = pic->image;
  const uint8_t* texels = K5WPicture__GetImagePixels(pic, 0, 0);
  if (!im || !texels || x < 0 || y < 0 || x >= im->width || y >= im->height) return false;
  const uint32_t bpp = im->bitsPerPixel, pitch = K5WImageBlock__Pitch(im->width, bpp);
  // The font pages are stored in plain row order (a swizzled page is not read).
  if (im->pixelOrder != 0) return false;
  // With 4 bits a texel, two share a byte: x = 5 lies in byte 2 of the row, in its upper half,
  // since an even x takes the lower one.
  const size_t at = size_t(y) * pitch + uint32_t(x) * bpp / 8;
  uint32_t value = 0;
  for (uint32_t b = 0; b < (bpp + 7) / 8; b++) value |= uint32_t(texels[at + b]) << (8 * b);
  if (bpp == 4) value = (value >> (4 * (x & 1))) & 0xF;
  int format = im->format;
  if (format >= K5W_PIXEL_T4) {
    const K5WImageBlock* pal = pic->palette;
    const uint8_t* entries = K5WPicture__GetPalettePixels(pic, 0, 0);
    if (!pal || !entries || value >= pal->width) return false;
    format = pal->format;
    const uint32_t size = format == K5W_PIXEL_8888 ? 4 : 2;
    uint32_t entry = 0;
    for (uint32_t b = 0; b < size; b++) entry |= uint32_t(entries[value * size + b]) << (8 * b);
    value = entry;
  }
  // Ink means alpha of at least half: 0x80 of 0xFF, 8 of 15, or the single bit set. The remaining
  // formats give no ink.
  switch (format) {
    case K5W_PIXEL_8888: return (value >> 24) >= 0x80;
    case K5W_PIXEL_4444: return (value >> 12) >= 0x8;
    case K5W_PIXEL_5551: return (value >> 15) != 0;
    default: return false;
  }
}

void voraAddBrowserFonts() {
  const pspBrowserFont* ranges = voraBuildBrowserFonts(voraFontPageInk);
  for (int32_t i = 0; i < VORA_FONT_RANGES; i++) pspBrowserAddFont(&ranges[i]);
}
