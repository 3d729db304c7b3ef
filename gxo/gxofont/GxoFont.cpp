/*
 * Turns characters into textured glyph quads. GxoFontPutChar looks up the character's cell through
 * the cache, completes the caller's record and appends it to one of two buffers; GxoFontDraw later
 * walks both buffers and emits the records of one stage. All state sits in the single gxofont
 * layer, so a shadow colour set there affects only glyphs stored afterwards. GxoFontStartUp has to
 * run first, because it empties the cache and registers the page textures that drawing binds.
 */
#include "gxo/gxofont/GxoFont.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "k5w/K5WPrim.h"
#include "k5w/K5WRenderStage.h"
#include "k5w/K5WTexture.h"

// The glyph tables written by the font page builder with the pages of the disc.
#define GXO_FONT_FULL_TABLE
const GxoFontFullCell GxoFontFullTable[] = {
#include "gxo/gxofont/GxoFontTables.inc"
};
#undef GXO_FONT_FULL_TABLE
const int32_t GxoFontFullCount = GXO_FONT_FULL_COUNT;
// The entry count comes from the same generated file as the rows, so a table and a count that
// disagree stop the build.
static_assert(sizeof GxoFontFullTable / sizeof GxoFontFullTable[0] == GXO_FONT_FULL_COUNT);
// The space glyph skips the lookup and is used directly as a table index, so the table must reach
// past it.
static_assert(GXO_FONT_FULL_COUNT > kGxoFontSpaceGlyph);

namespace {

// The position in this list is the page number, so the last entry has to be the half-width page
// (7). Each string serves both as texture key and as file name.
constexpr const char* kPageKeys[kGxoFontPages] = {"font1", "font2", "font3", "font4",
                                                  "font5", "font6", "font7", "fontA"};

struct CacheEntry {
  // At most two bytes are filled and the rest stay zero, which lets strncmp compare one-byte and
  // two-byte characters alike.
  char key[4];
  int32_t glyph;  // -1 empty
};

struct Buffer {
  GxoFontGlyph glyphs[kGxoFontBufferGlyphs];
  int32_t count;
  uint8_t used;
};

struct Layer {
  // Texture id per page, -1 while a page has none.
  int32_t textures[kGxoFontPages];
  uint8_t registered;
  CacheEntry cache[kGxoFontCacheSize];
  Buffer buffers[2];
  int32_t colour[4];
  float cellWork[8];  // the cell coordinates of the glyph being drawn
};
Layer gxofont = {{-1, -1, -1, -1, -1, -1, -1, -1}, 0, {}, {}, {10, 10, 10, 128}, {}};

// The static initialiser leaves glyph 0 in every entry, which would count as a hit for an empty
// key; -1 marks the entries as empty.
void ClearCache() {
  for (CacheEntry& e : gxofont.cache) {
    std::memset(e.key, 0, sizeof e.key);
    e.glyph = -1;
  }
}

// Returns the glyph index, not the cache position. A hit does not move the entry, so age alone
// decides what falls out.
int32_t CacheLookup(const char* key) {
  for (const CacheEntry& e : gxofont.cache) {
    if (e.glyph >= 0 && std::strncmp(e.key, key, sizeof e.key) == 0) return e.glyph;
  }
  return -1;
}

// New entries go to the front; every older entry moves back one place and the last falls out.
void CacheAdd(const char* key, int32_t glyph) {
  // Source and destination overlap by all but one entry, hence memmove.
  std::memmove(&gxofont.cache[1], &gxofont.cache[0], sizeof(CacheEntry) * (kGxoFontCacheSize - 1));
  std::memset(gxofont.cache[0].key, 0, sizeof gxofont.cache[0].key);
  std::memcpy(gxofont.cache[0].key, key, 2);
  gxofont.cache[0].glyph = glyph;
}

// An unknown character gives index 0, so it is drawn with the first cell of the table; FindFull
// does the same.
int32_t FindHalf(uint8_t c) {
  for (int32_t i = 0; i < 96; i++) {
    if (GxoFontHalfTable[i].c == c) return i;
  }
  return 0;
}

int32_t FindFull(uint16_t code) {
  for (int32_t i = 0; i < GxoFontFullCount; i++) {
    if (GxoFontFullTable[i].code == code) return i;
  }
  return 0;
}

void ClearBuffers() {
  for (Buffer& b : gxofont.buffers) {
    b.count = 0;
    b.used = 0;
  }
  std::memset(gxofont.cellWork, 0, sizeof gxofont.cellWork);
}

// Corners run top-left, top-right, bottom-left, bottom-right, and the rectangle's left, top,
// right, bottom are spread in that order. The two triangles share the edge from top-right to
// bottom-left. Returns the write position after both.
uint32_t* DrawQuad(uint32_t* p, const K5WVector* corners, float dx, float dy, const K5WColor* colours,
                   const float* rect) {
  K5WVector pos[4], uv[4];
  const float us[4] = {rect[0], rect[2], rect[0], rect[2]}, vs[4] = {rect[1], rect[1], rect[3], rect[3]};
  for (int k = 0; k < 4; k++) {
    pos[k] = {corners[k].x + dx, corners[k].y + dy, corners[k].z, corners[k].w};
    uv[k] = {us[k], vs[k], 0.0f, 0.0f};
  }
  const int tri[2][3] = {{0, 1, 2}, {1, 2, 3}};
  for (const auto& t : tri) {
    K5WVector tp[3] = {pos[t[0]], pos[t[1]], pos[t[2]]};
    K5WVector tu[3] = {uv[t[0]], uv[t[1]], uv[t[2]]};
    K5WColor tc[3] = {colours[t[0]], colours[t[1]], colours[t[2]]};
    p = K5WPrim__DrawTriangle2D(p, tp, tu, tc);
  }
  return p;
}

}  // namespace

#define GXO_FONT_HALF_TABLE
const GxoFontHalfCell GxoFontHalfTable[96] = {
#include "gxo/gxofont/GxoFontTables.inc"
};
#undef GXO_FONT_HALF_TABLE

// Works on a copy of the template, so the caller can reuse it for the next character. The lookup
// comes before the test for a full buffer, so a refused glyph can still enter the cache.
int32_t GxoFontPutChar(const char* p, const GxoFontGlyph* tmpl, int32_t b, int32_t stage) {
  GxoFontGlyph g;
  std::memcpy(&g, tmpl, sizeof g);
  if (g.glyph != kGxoFontSpaceGlyph) {
    char key[4] = {};
    if (g.halfWidth == 1) {
      key[0] = p[0];
    } else {
      key[0] = p[0];
      // A string that ends after the first byte gives a zero second byte instead of a read past
      // its end.
      key[1] = p[0] ? p[1] : 0;
    }
    int32_t index = CacheLookup(key);
    if (index < 0) {
      if (g.halfWidth == 1) {
        index = FindHalf(uint8_t(key[0]));
      } else {
        // The casts keep bytes above 0x7F from being sign-extended: 0x82 and 0xA0 give code
        // 0x82A0.
        index = FindFull(uint16_t(uint8_t(key[0]) << 8 | uint8_t(key[1])));
      }
      CacheAdd(key, index);
    }
    g.glyph = index;
  }
  g.stage = stage;
  g.shadow[0] = gxofont.colour[0];
  g.shadow[1] = gxofont.colour[1];
  g.shadow[2] = gxofont.colour[2];
  // Shadow opacity follows the bottom-right corner: alpha 0.5 is stored as 64 and drawn as 64 /
  // 128 = 0.5.
  g.shadow[3] = int32_t(g.colour[3].a * 128.0f);
  Buffer& buf = gxofont.buffers[b & 1];
  if (buf.count >= kGxoFontBufferGlyphs) return 0;
  buf.glyphs[buf.count++] = g;
  buf.used = 1;
  return 1;
}

int32_t GxoFontPutCharStage1(const char* p, const GxoFontGlyph* tmpl, int32_t b) {
  return GxoFontPutChar(p, tmpl, b, 1);
}

void GxoFontSetColor(int32_t r, int32_t g, int32_t b, int32_t a) {
  gxofont.colour[0] = r, gxofont.colour[1] = g, gxofont.colour[2] = b, gxofont.colour[3] = a;
}
void GxoFontResetColor() { GxoFontSetColor(10, 10, 10, 128); }

void GxoFontClearBuffer(int32_t b) {
  gxofont.buffers[b & 1].count = 0;
  gxofont.buffers[b & 1].used = 0;
}

void GxoFontCountTextures(int32_t* counts) {
  for (int32_t id : gxofont.textures) {
    if (id >= 0 && id < 1024) counts[id]++;
  }
}

// Pages 0 to 4 go to video memory, 5 to 7 to the heap. A failed load returns a negative id, which
// drawing skips.
int32_t RegFontTextureS(const char* path, const char* key, int32_t page) {
  GxoPrintf("[GxoFont:RegFontTextureS] Load Texture : %d : %s\n", page, path);
  int32_t id = Gxo3DLoadTexture(key, path, page <= 4 ? GXO_MEM_VRAM : GXO_MEM_HEAP, 0);
  if (id >= 0) {
    Gxo3DSetTextureMinFilter(id, 0);
    Gxo3DSetTextureMagFilter(id, 0);
  }
  return id;
}

// Does nothing until GxoFontReqRegTextures clears the flag. The flag is set even when a page
// failed, so that page is not tried again at every mode entry.
void GxoFontRegTextures() {
  if (gxofont.registered) return;
  for (int32_t i = 0; i < kGxoFontPages; i++) {
    char path[64];
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/start/%s.gim", kPageKeys[i]);
    gxofont.textures[i] = RegFontTextureS(path, kPageKeys[i], i);
  }
  gxofont.registered = 1;
}

void GxoFontReqRegTextures() { gxofont.registered = 0; }

void GxoFontStartUp() {
  Gxo3DAddTextureKeeper(GxoFontCountTextures);
  ClearCache();
  // a start-up begins with an empty texture table (a test may start the program again in its process)
  gxofont.registered = 0;
  GxoFontRegTextures();
}

void GxoFontStartUpUser() {}

void GxoFontInit() {
  ClearBuffers();
  GxoFontRegTextures();
}

void GxoFontFrame() { GxoFontClearBuffer(0); }

void GxoFontExit() { ClearBuffers(); }

// Full-width rows count through all pages: y = 1040 is page 1040 / 512 = 2, row 16. Half-width
// rows have their extra 2 taken off. An index outside the table falls back to cell 0.
int32_t GxoFontCellRect(const GxoFontGlyph* g, float* rect) {
  float w, h, x, y;
  int32_t page;
  if (g->halfWidth == 1) {
    const GxoFontHalfCell& c = GxoFontHalfTable[g->glyph >= 0 && g->glyph < 96 ? g->glyph : 0];
    page = kGxoFontHalfPage;
    x = c.x, y = float(c.y - 2), w = 8.0f, h = 16.0f;
  } else {
    const GxoFontFullCell& c = GxoFontFullTable[g->glyph >= 0 && g->glyph < GxoFontFullCount ? g->glyph : 0];
    page = c.y / 512;
    x = float(c.x), y = float(c.y % 512), w = 16.0f, h = 16.0f;
  }
  float l = x, t = y, r = x + w, b = y + h;
  switch (g->variant) {
    case 1: std::swap(t, b); break;
    case 2: std::swap(l, r); break;
    // Both sides collapse onto the top-left texel position, leaving a rectangle without area.
    case 3: r = l, b = t; break;
    default: break;
  }
  rect[0] = l, rect[1] = t, rect[2] = r, rect[3] = b;
  return page;
}

void GxoFontDraw(int32_t s) {
  K5WRenderStage* stage = Gxo3DGetStage(s);
  K5WPacketEntry* entry = nullptr;
  if (stage) {
    K5WPacketKey key = {3005.0f, Gxo3DAllTextureIds(), 1024, 0, 0, 0};
    entry = K5WRenderStage__CreatePacketEntry(stage, &key);
  }
  if (!entry) {
    GxoPrintf("!!ERROR!! --- gxo/gxofont/ K5WRenderStage__CreatePacketEntry()\n");
    return;
  }
  K5WRenderStage__SetPacketEntry(stage, entry);
  uint32_t* chunk = K5WRenderStage__BeginPacket(stage, 0.0f);
  uint32_t* p = chunk;
  // Buffer 1 goes first, so the per-frame text of buffer 0 follows it in the packet.
  for (int32_t b : {1, 0}) {
    const Buffer& buf = gxofont.buffers[b];
    if (!buf.used) continue;
    for (int32_t i = 0; i < buf.count; i++) {
      const GxoFontGlyph& g = buf.glyphs[i];
      if (g.stage != s) continue;
      // Room is requested for each glyph because a stage can hold up to 2048 of them; writing must
      // go on from the returned pointer.
      p = Gxo3DPacketRoom(stage, p, &chunk);
      float* rect = gxofont.cellWork;
      int32_t page = GxoFontCellRect(&g, rect);
      // A page that could not be registered has no texture to draw from: its glyphs do not show.
      int32_t tex = gxofont.textures[page];
      if (tex < 0 || tex >= 1024) continue;
      p = K5WPacketEntry__EmitTexture(p, entry, uint32_t(tex));
      if (g.noShadow == 0) {
        K5WColor c = {g.shadow[0] / 255.0f, g.shadow[1] / 255.0f, g.shadow[2] / 255.0f, g.shadow[3] / 128.0f};
        K5WColor shadow[4] = {c, c, c, c};
        // The shadow is emitted before its glyph, one pixel right and down, so the glyph covers
        // it.
        p = DrawQuad(p, g.corner, 1.0f, 1.0f, shadow, rect);
      }
      p = DrawQuad(p, g.corner, 0.0f, 0.0f, g.colour, rect);
    }
  }
  K5WRenderStage__EndPacket(stage, p);
}

int32_t GxoFontGetCount(int32_t b) { return gxofont.buffers[b & 1].count; }
// Points into the buffer itself, so later stores to that buffer show through it.
const GxoFontGlyph* GxoFontGetGlyph(int32_t b, int32_t i) { return &gxofont.buffers[b & 1].glyphs[i]; }
// Gives the position in the cache, 0 being the newest entry, or -1.
int32_t GxoFontCacheFind(const char* key) {
  char k[4] = {};
  std::strncpy(k, key, 2);
  for (int32_t i = 0; i < kGxoFontCacheSize; i++) {
    if (gxofont.cache[i].glyph >= 0 && std::strncmp(gxofont.cache[i].key, k, sizeof k) == 0) return i;
  }
  return -1;
}
int32_t GxoFontGetTextureID(int32_t page) { return page >= 0 && page < kGxoFontPages ? gxofont.textures[page] : -1; }
