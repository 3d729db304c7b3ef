// The island map window (see hobiIslandMapWin.h).
#include "game/menu/hobiIslandMapWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiString.h"
#include "game/menu/hobiCrossword.h"
#include "game/state/qujCrossword.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"
#include "gxo/kmGameImport.h"
#include "gxo/kmMain.h"

namespace {

// Open areas per stage, rows 0-7 of ten columns each ('#' open).
const char* const kAreas[kHobiMapStages] = {
    ".................... ..#....... .......... .......... .......... .......... ..........",
    ".................... ..#....... ..#....... .......... .......... .......... ..........",
    ".................... ..#....... ..###..... .......... .......... .......... ..........",
    ".................... ..#....... #####..... #####..... .####..... ....#..... ..........",
    ".................... ..#....... #####..... #####..... .####..... ....#..... ..........",
    ".................... ..#....... #####..... #####..... .####..... ....#..... ..........",
    ".##....... .###...... .##....... #####..... #####..... .####..... ....#..... ..........",
    ".##....... .###...... .##....... #####..... #####..... .####..... .####..... ..........",
    ".##....... .###...... .##....... #####..... #####..... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... #####..... #####..... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... #####..... #####..... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... #####..... #####..... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... #####..... #####..... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... ########.. ######.... .####..... .####..... ...##.....",
    ".##....... .###...... .###...... ########.. ########.. .#####.... .#######.. ...##.....",
    ".##....... .###...... .###...... ########.. ########.. .#####.... .#######.. ...##.....",
    ".##....... .###...... .###...... ########.. ########.. .#####.... .######### ...##.....",
    ".##....... .###...##. .###...#.. ########.. ########.. .#####.... .######### ...##.....",
    ".##....... .###...##. .###..###. #########. ########.. .#####.... .######### ...##.....",
    ".##..##... .###.####. .########. #########. ########.. .#####.... .######### ...##.....",
    ".##..##... .###.####. .########. #########. ########.. .#####.... .######### ...###....",
    ".##..##.#. .###.####. .########. #########. ########.. .#####.... .######### ...###....",
    ".##..##.#. .###.####. .########. #########. ########.. .#####.... .######### ...###....",
    ".##..##.#. .###.####. .########. #########. #########. .#####.... .######### ...###....",
    ".##..##.#. .###.####. .########. #########. #########. .######... .######### ...###....",
};

// The 2000-byte flag table built from the rows above (the first two rows of stages 0-5 are written
// together: twenty closed areas).
struct AreaTable {
  // One byte per area, 25 x 8 x 10 in all. The zero initializer means that a column missing from a
  // short row string stays closed.
  uint8_t open[kHobiMapStages][kHobiMapRows][kHobiMapColumns] = {};
  AreaTable() {
    for (int32_t s = 0; s < kHobiMapStages; s++) {
      // k counts areas, not characters, because the spaces between rows are skipped. In stage 0
      // the '#' is the 23rd area, so k is 22 and it lands in row 2, column 2, whether or not the
      // first two rows are written together.
      int32_t k = 0;
      for (const char* p = kAreas[s]; *p && k < kHobiMapRows * kHobiMapColumns; p++) {
        if (*p == ' ') continue;
        open[s][k / kHobiMapColumns][k % kHobiMapColumns] = *p == '#' ? 1 : 0;
        k++;
      }
    }
  }
};
const AreaTable kAreaTable;

// Indexed by map number; the value is row x 10 + column. Map 4 holds 5, which is row 0, column 5,
// and map 79 holds 38, row 3, column 8. A 0 means no area except for map 0, whose area really is
// 0, so readers must test the map number as well.
constexpr uint8_t kMapArea[80] = {
    0,  1,  2,  0,  5,  0,  6,  0,  0,  8,  0,  11, 12, 13, 0,  15, 16, 0,  17, 18, 0,  21, 22, 23, 24, 25, 26,
    27, 28, 0,  30, 31, 32, 33, 34, 35, 36, 37, 0,  0,  40, 41, 42, 43, 44, 0,  45, 46, 47, 48, 0,  51, 52, 53,
    54, 0,  55, 0,  0,  56, 0,  61, 62, 63, 64, 65, 66, 67, 68, 69, 0,  0,  73, 0,  74, 0,  75, 0,  0,  38,
};

// Maps beyond the table that use another map's area, and the fixed dot point on their area.
struct SpecialMap {
  // like is a map number used as an index into kMapArea, not an area: map 101 is like map 56,
  // whose entry is area 55.
  int32_t map, like;
  float dotX, dotY;
};
constexpr SpecialMap kSpecial[6] = {{80, 36, 6, 10},  {99, 22, 12, 12}, {100, 13, 16, 12},
                                    {101, 56, 7, 10}, {102, 74, 20, 5}, {103, 76, 21, 4}};

// Null for an ordinary map, which callers take as the sign to use the general rule.
const SpecialMap* Special(int32_t map) {
  for (const SpecialMap& s : kSpecial)
    if (s.map == map) return &s;
  return nullptr;
}

// Both ends are inclusive. The range decides that the net map opens, while PlayerArea knows a
// place for maps 82 to 92 only.
constexpr int32_t kNetFirst = 82, kNetLast = 98;

// The plate has its own small state machine, stepped by PlateFrame. sprite holds the left cap, the
// stretched middle and the right cap; text has room for 19 bytes and the terminator.
struct Plate {
  int32_t state, close;
  int32_t sprite[3];
  char text[20];
  int32_t width;
};

// Everything the window remembers between frames. Sprite and texture ids count as present from 0
// upward, so "none" has to be -1 and a zeroed record is not an empty one.
struct MapWin {
  uint8_t enabled;
  int32_t state;
  // close is a request that waits here until the marker or overlay state reads it. Opening the
  // window and finishing a close both clear it, so a request made while the map is shut does not
  // close the next one.
  uint8_t net, close;
  int32_t stage;
  // The player's map as read in the first frame; marker, dot and area tests use this value for as
  // long as the window is open.
  int32_t openMap;
  int32_t column, row;
  // blinkDot picks the sprite Blink works on, blink counts frames since the last change, and
  // blinkOn is the visibility the next change will set.
  int32_t blinkDot, blink, blinkOn;
  int32_t picture[2], marker, dot, outline;
  int32_t squares[kHobiMapOverlaySquares], squareCount;
  uint8_t overlay;  // the crossword overlay was created
  Plate plate;
  int32_t texMap1, texMap2, texNet;
};
MapWin G;

// L opens the map only while none of these bits is set in kmStatusFlags.
constexpr uint32_t kBlockingStatus = 0x8F;

bool Pressed(uint32_t b) { return (qujPadState.pressed[0] & b) != 0; }

// Ids below 0 are skipped here and in Release, so a sprite that could not be made needs no test at
// the call.
void Disp(int32_t s, int32_t on) {
  if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
}
// Taken by reference so that the id becomes -1 and a second release does nothing.
void Release(int32_t& s) {
  if (s >= 0) Gxo2DClearSprite(s);
  s = -1;
}
void ReleaseTex(int32_t& t) {
  if (t >= 0) Gxo3DReleaseTexture(t);
  t = -1;
}

// Takes the two texture corners (u0, v0) and (u1, v1) in texels, not a corner and a size.
int32_t Sprite(float x, float y, float w, float h, float u0, float v0, float u1, float v1, float alpha, float depth,
               int32_t tex) {
  // no picture: nothing to show
  return tex < 0 ? -1 : hobiNewSpriteAt(x, y, w, h, u0, v0, u1, v1, alpha, tex, depth);
}

// Empties the record but carries the enabled flag and the three texture ids over the memset.
// Callers that want the texture ids gone must set them to -1 beforehand, as hobiIslandMapWinInit
// does.
void ClearRecord() {
  const uint8_t enabled = G.enabled;
  const int32_t t1 = G.texMap1, t2 = G.texMap2, tn = G.texNet;
  std::memset(&G, 0, sizeof G);
  G.enabled = enabled;
  G.texMap1 = t1;
  G.texMap2 = t2;
  G.texNet = tn;
  // The memset left these ids at 0, which the >= 0 tests would take for a real sprite.
  G.picture[0] = G.picture[1] = G.marker = G.dot = G.outline = -1;
  for (int32_t& s : G.squares) s = -1;
  for (int32_t& s : G.plate.sprite) s = -1;
}

// ---- Name plate

void PlateResize() {
  // The length is in bytes at 8 pixels each, so a two-byte character takes 16. Five bytes make the
  // middle 40 wide and put the right cap at x 48, directly behind the left cap's 8 and the
  // middle's 40.
  const int32_t chars = int32_t(std::strlen(G.plate.text));
  if (G.plate.sprite[1] >= 0) Gxo2DSetSpriteW(G.plate.sprite[1], 8.0f * float(chars));
  if (G.plate.sprite[2] >= 0) Gxo2DSetSpriteX(G.plate.sprite[2], 8.0f * float(chars) + 8.0f);
}

// At most 19 bytes, never half of a two-byte character.
void PlateSetText(const char* name) {
  // Clearing the whole buffer also supplies the terminator, as at most 19 of the 20 bytes are
  // copied below.
  std::memset(G.plate.text, 0, sizeof G.plate.text);
  int32_t n = 0;
  while (name[n]) {
    const uint8_t c = uint8_t(name[n]);
    // These are the lead byte ranges of Shift-JIS. With 18 bytes taken, a two-byte character would
    // make 20 and is left out whole, while a single byte still fits as the 19th.
    const int32_t len = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc) ? 2 : 1;
    if (n + len > 19) break;
    n += len;
  }
  std::memcpy(G.plate.text, name, size_t(n));
}

// Does nothing unless the previous plate is completely gone. A name of 6 bytes gives a width of
// 64: caps at x 0 and 56 with a middle of 48 between them. The sprites are switched on by
// PlateFrame, which runs later in the same update.
void PlateOpen(const char* name) {
  if (G.plate.state != HOBI_MAP_PLATE_NONE) return;
  PlateSetText(name);
  const int32_t chars = int32_t(std::strlen(G.plate.text));
  G.plate.width = 8 * chars + 16;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const float w = float(G.plate.width);
  G.plate.sprite[0] = Sprite(0, 248, 8, 24, 232, 80, 240, 104, 0.8f, -5, tex);
  G.plate.sprite[1] = Sprite(8, 248, w - 16, 24, 240, 80, 248, 104, 0.8f, -5, tex);
  G.plate.sprite[2] = Sprite(w - 8, 248, 8, 24, 248, 80, 256, 104, 0.8f, -5, tex);
  G.plate.close = 0;
  G.plate.state = HOBI_MAP_PLATE_OPENING;
}

// Draws the name again on each frame while the plate is up. A close takes two calls: the first
// releases the sprites and the second returns to the none state, from which PlateOpen works again.
// Both return early, so no text is drawn without its plate.
void PlateFrame() {
  Plate& p = G.plate;
  switch (p.state) {
    case HOBI_MAP_PLATE_OPENING:
      for (int32_t s : p.sprite) Disp(s, 1);
      p.state = HOBI_MAP_PLATE_SHOWN;
      break;
    case HOBI_MAP_PLATE_SHOWN:
      if (p.close) {
        for (int32_t& s : p.sprite) {
          Disp(s, 0);
          Release(s);
        }
        p.state = HOBI_MAP_PLATE_CLOSING;
        return;
      }
      break;
    case HOBI_MAP_PLATE_CLOSING:
      p.state = HOBI_MAP_PLATE_NONE;
      p.close = 0;
      return;
    default: return;
  }
  const hobiColor white = {1, 1, 1, 1};
  hobiDrawStringColor(&white, p.text, 8, 268, -1);
}

// ---- Areas and the marker

float AreaX() { return G.net ? 192.0f + 32.0f * float(G.column) : 82.0f + 32.0f * float(G.column); }
// Areas are 32 pixels apart on both maps and only the origin differs. Column 3, row 2 is at (178,
// 72) on the island and column 2, row 1 at (256, 84) on the net map.
float AreaY() { return G.net ? 52.0f + 32.0f * float(G.row) : 8.0f + 32.0f * float(G.row); }

// Read afresh from the statue flags, whereas G.stage keeps the stage whose pictures were loaded.
int32_t StageNow() { return hobiMapGetStage(); }

// The player's area as (column, row); false when the map has none on this map.
bool PlayerArea(int32_t map, int32_t* c, int32_t* r) {
  // Net maps 82 to 90 fill a 3 x 3 block, so map 86 is column 1, row 1. Maps 91 and 92 hang below
  // its middle column in rows 3 and 4.
  if (G.net) {
    if (map >= 82 && map <= 90) {
      *c = (map - 82) % 3;
      *r = (map - 82) / 3;
    } else {
      *c = 1;
      *r = map == 92 ? 4 : 3;
    }
    // The outputs are filled in even when this is false. PlaceMarkerOnPlayer relies on it: a co-op
    // player on some other map gets the marker at column 1, row 3.
    return map >= kNetFirst && map <= 92;
  }
  const int32_t a = hobiMapGetMapArea(map);
  // Area 0 is also the answer for a map without an area, so it is believed for map 0 alone.
  if (a == 0 && map != 0) return false;
  *c = a % 10;
  *r = a / 10;
  return true;
}

bool OnPlayerArea() {
  const int32_t map = G.openMap;
  int32_t c = 0, r = 0;
  if (!PlayerArea(map, &c, &r)) return false;
  if (c == G.column && r == G.row) return true;
  // These two maps resolve to areas 55 and 75, but the areas to the right of those, 56 and 76, are
  // accepted as the player's place too.
  if (!G.net && (map == 101 || map == 103)) {
    const int32_t a = G.row * 10 + G.column;
    return a == 56 || a == 76;
  }
  return false;
}

void PlaceMarkerOnPlayer() {
  int32_t c = 0, r = 0;
  if (!PlayerArea(G.openMap, &c, &r) && !G.net) {
    // a map without an area: the first open area of the stage
    const int32_t s = StageNow();
    // Scans row by row. In stage 0 this stops at k 22, column 2, row 2. If no area were open the
    // marker would stay at column 0, row 0.
    for (int32_t k = 0; k < kHobiMapRows * kHobiMapColumns; k++)
      if (hobiMapIsAreaOpen(s, k % 10, k / 10)) {
        c = k % 10;
        r = k / 10;
        break;
      }
  }
  G.column = c;
  G.row = r;
  if (G.marker >= 0) Gxo2DSetSpritePos(G.marker, AreaX(), AreaY());
}

// The reverse of PlayerArea: from the marker's place back to a map whose name can be shown.
const char* AreaName() {
  if (G.net) {
    const int32_t map = G.row < 3 ? 82 + 3 * G.row + G.column : G.row == 3 ? 91 : 92;
    return qujGetMapName(qujMapID(map));
  }
  const int32_t a = G.row * 10 + G.column;
  int32_t map = 0;
  // Several maps can hold the same value, so the lowest number wins. For area 0 that is map 0,
  // ahead of all the maps that have 0 for "none". An area that no map holds keeps map 0's name as
  // well.
  for (int32_t m = 0; m < 80; m++)
    if (kMapArea[m] == a) {
      map = m;
      break;
    }
  return qujGetMapName(qujMapID(map));
}

// The dot is placed relative to the marker's area, so the result is right only when the marker
// stands on the player's area; both callers test OnPlayerArea first. On the net map -1 is passed
// to keep the fixed points of the special maps out.
void PlaceDot() {
  int32_t gx = kmwemGetPlayerGridX(), gz = kmwemGetPlayerGridZ();
  float x = 0, y = 0;
  hobiMapGetDotPos(G.net ? -1 : G.openMap, gx, gz, AreaX(), AreaY(), &x, &y);
  if (G.dot >= 0) Gxo2DSetSpritePos(G.dot, x, y);
}

// One step of the island marker: keeps stepping the same way (wrapping) until an open area.
void StepIsland(int32_t dc, int32_t dr) {
  const int32_t s = StageNow();
  // The search below counts on an open starting area, because wrapping round to it is what ends
  // the search when nothing else is open in that direction.
  if (!hobiMapIsAreaOpen(s, G.column, G.row)) {
    GxoPrintf("Warning - RadarMap Marker Move Error_______\n");
    return;
  }
  int32_t c = G.column, r = G.row;
  // In stage 3, left from column 0, row 3 wraps to column 9, passes the closed columns 9 to 5 and
  // stops at column 4.
  for (int32_t k = 0; k < kHobiMapColumns * kHobiMapRows; k++) {
    // Adding the column count keeps the left operand of % from going negative: column 0 going left
    // gives 9, not -1.
    c = (c + dc + kHobiMapColumns) % kHobiMapColumns;
    r = (r + dr + kHobiMapRows) % kHobiMapRows;
    if (hobiMapIsAreaOpen(s, c, r)) break;
  }
  G.column = c;
  G.row = r;
}

// Only column 1 has five rows; the outer columns wrap after three. Sideways steps are ignored in
// rows 3 and 4, since those rows have no neighbours.
void StepNet(int32_t dc, int32_t dr) {
  if (dr != 0) {
    const int32_t rows = G.column == 1 ? 5 : 3;
    G.row = (G.row + dr + rows) % rows;
  } else if (G.row < 3) {
    G.column = (G.column + dc + 3) % 3;
  }
}

void MarkerInput() {
  const uint32_t dirs = qujPadState.pressed[0] & QUJ_PAD_DIRECTIONS;
  if (dirs == 0) return;
  // Two directions pressed in the same frame are ignored, so a step is never diagonal.
  if (dirs != QUJ_PAD_UP && dirs != QUJ_PAD_DOWN && dirs != QUJ_PAD_LEFT && dirs != QUJ_PAD_RIGHT) return;
  const int32_t dc = dirs == QUJ_PAD_LEFT ? -1 : dirs == QUJ_PAD_RIGHT ? 1 : 0;
  const int32_t dr = dirs == QUJ_PAD_UP ? -1 : dirs == QUJ_PAD_DOWN ? 1 : 0;
  if (G.net)
    StepNet(dc, dr);
  else
    StepIsland(dc, dr);
  Disp(G.marker, 1);
  // Restarting the count keeps the sprite visible for a while after each step, so a moving marker
  // does not vanish in the middle of a blink.
  G.blink = 0;
  // In the overlay the dot replaces the marker on the player's own area and the marker returns on
  // any other. blinkDot has to follow, or Blink would switch the hidden sprite back on.
  if (G.state == HOBI_MAP_OVERLAY && OnPlayerArea()) {
    PlaceDot();
    Disp(G.dot, 1);
    Disp(G.marker, 0);
    G.blinkDot = 1;
  } else {
    Disp(G.marker, 1);
    Disp(G.dot, 0);
    G.blinkDot = 0;
  }
  if (G.marker >= 0) Gxo2DSetSpritePos(G.marker, AreaX(), AreaY());
  // The text goes first because PlateResize measures it.
  PlateSetText(AreaName());
  PlateResize();
}

// Changes the chosen sprite on every 16th call. blinkOn is 0 after opening, so the first change
// hides the sprite.
void Blink() {
  if (++G.blink > 15) {
    Disp(G.blinkDot ? G.dot : G.marker, G.blinkOn);
    G.blink = 0;
    G.blinkOn ^= 1;
  }
}

// ---- Sprites

void CreateOverlay() {
  const int32_t tex = G.net ? G.texNet : G.texMap2;
  // In the net texture the outlines and squares lie 8 texels further right than in the island's
  // second texture.
  const float shift = G.net ? 8.0f : 0.0f;
  struct Outline {
    float size, u0, v0, u1, v1;
  };
  static constexpr Outline kOutline[5] = {{24, 184, 184, 208, 208},
                                          {56, 184, 128, 240, 184},
                                          {88, 96, 128, 184, 216},
                                          {106, 96, 0, 202, 106},
                                          {128, 96, 0, 224, 128}};
  const int32_t c = kmhobiGetCrosswordSize();
  // A crossword size outside 0 to 4 falls back to the smallest outline instead of reading past the
  // table.
  const Outline& o = kOutline[c >= 0 && c <= 4 ? c : 0];
  const float x = G.net ? 192.0f : 114.0f, y = G.net ? 52.0f : 104.0f;
  G.outline = Sprite(x, y, o.size, o.size, o.u0 + shift, o.v0, o.u1 + shift, o.v1, 0.8f, -7, tex);
  int32_t xs[QUJ_CROSS_CELLS], ys[QUJ_CROSS_CELLS], count = 0;
  kmhobiGetCrossBlockCells(xs, ys, &count);
  G.squareCount = 0;
  for (int32_t i = 0; i < count && i < kHobiMapOverlaySquares; i++) {
    float px = 0, py = 0;
    hobiMapGetSquarePos(G.net, xs[i], ys[i], &px, &py);
    G.squares[G.squareCount++] = Sprite(px, py, 8, 8, 72 + shift, 40, 80 + shift, 48, 0.8f, -6, tex);
  }
  // ShowOverlay and the release in Frame look at this flag, so without a crossword the overlay
  // steps pass without effect.
  G.overlay = 1;
}

void ShowOverlay(int32_t on) {
  if (!G.overlay) return;
  Disp(G.outline, on);
  for (int32_t i = 0; i < G.squareCount; i++) Disp(G.squares[i], on);
}

void CreateSprites() {
  if (G.net) {
    G.picture[1] = Sprite(188, 48, 104, 168, 0, 56, 104, 224, 0.8f, -9, G.texNet);
    G.marker = Sprite(0, 0, 32, 32, 64, 8, 96, 40, 0.6f, -8, G.texNet);
    G.dot = Sprite(0, 0, 8, 8, 64, 40, 72, 48, 0.6f, -5, G.texNet);
  } else {
    // The island picture is 336 wide and comes from two textures side by side: 272 from x 80, then
    // 64 from x 352. The net map fits in one and uses picture[1], the slot that the closing state
    // waits on.
    G.picture[0] = Sprite(80, 6, 272, 272, 0, 0, 272, 272, 0.8f, -9, G.texMap1);
    G.picture[1] = Sprite(352, 6, 64, 272, 0, 0, 64, 272, 0.8f, -9, G.texMap2);
    G.marker = Sprite(0, 0, 32, 32, 64, 8, 96, 40, 0.6f, -5, G.texMap2);
    G.dot = Sprite(0, 0, 8, 8, 64, 40, 72, 48, 0.6f, -5, G.texMap2);
  }
}

void HideWindow() {
  for (int32_t s : {G.picture[0], G.picture[1], G.marker, G.dot}) Disp(s, 0);
  ShowOverlay(0);
  G.blink = 0;
  G.blinkOn = 0;
}

void Open() {
  kmStatusFlags |= KM_STATUS_MINIGAME;
  qujPlayerPlayMotion(1, 1);
  kmhobiSetFieldInfoEnable(0);
  // Must come before G.net and the texture ids are set, as it would wipe the first and keep stale
  // values of the others.
  ClearRecord();
  const int32_t map = kmwemGetPlayerMapID();
  // The LAN flag brings up the net map on any map number.
  G.net = (map >= kNetFirst && map <= kNetLast) || (kmStatusFlags & KM_STATUS_LAN) ? 1 : 0;
  if (G.net) {
    G.texNet =
        GxoEntry2DTexture("hobi_netmap", "disc0:/PSP_GAME/USRDIR/data/window/2d/map/netmap.gim", GXO_MEM_SECTION, 9);
  } else {
    char path[96];
    const int32_t s = hobiMapGetStage();
    G.stage = s;
    // The stage picks the pictures: stage 7 loads map07a.gim and map07b.gim.
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/map/map%02da.gim", s);
    G.texMap1 = GxoEntry2DTexture("hobi_map1", path, GXO_MEM_SECTION, 9);
    std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/map/map%02db.gim", s);
    G.texMap2 = GxoEntry2DTexture("hobi_map2", path, GXO_MEM_SECTION, 9);
  }
  CreateSprites();
  const bool crossword = G.net ? kmtezGetNetCrossWorldFlag() == 1 : hobiIsMapOpen() == 1;
  if (crossword) CreateOverlay();
  PlateOpen(qujGetMapName(qujMapID(map)));
  G.blink = G.blinkOn = 0;
  G.state = HOBI_MAP_FIRST_FRAME;
}

// Only hides the sprites. Their release is left to the closing state, which waits until the
// renderer has finished with them.
void StartClosing() {
  ShowOverlay(0);
  G.plate.close = 1;
  HideWindow();
  G.state = HOBI_MAP_CLOSING;
}

// One state step per update. The closed state waits for L, the first frame shows the sprites and
// places the marker, and the marker and overlay states take input until a close is asked for.
void Frame() {
  switch (G.state) {
    case HOBI_MAP_CLOSED:
      if (GxoGetMode() == KM_MODE_FIELD && Pressed(QUJ_PAD_L) && (kmStatusFlags & kBlockingStatus) == 0) Open();
      break;
    case HOBI_MAP_FIRST_FRAME:
      GxoPlaySE(0);
      G.openMap = kmwemGetPlayerMapID();
      for (int32_t s : {G.picture[0], G.picture[1], G.marker}) Disp(s, 1);
      PlaceMarkerOnPlayer();
      G.state = HOBI_MAP_MARKER;
      Blink();
      MarkerInput();
      break;
    case HOBI_MAP_MARKER:
    case HOBI_MAP_OVERLAY:
      // Checked before L, so closing wins when both come in the same frame. A request through
      // G.close plays no sound, even if the button is pressed too.
      if (Pressed(QUJ_PAD_CROSS) || G.close) {
        if (!G.close) GxoPlaySE(2);
        StartClosing();
      } else if (Pressed(QUJ_PAD_L) && G.state == HOBI_MAP_MARKER) {
        GxoPlaySE(0);
        ShowOverlay(1);
        if (OnPlayerArea()) {
          PlaceDot();
          G.blinkDot = 1;
          Disp(G.dot, 1);
        }
        G.state = HOBI_MAP_OVERLAY;
        Blink();
        MarkerInput();
      } else if (Pressed(QUJ_PAD_L)) {
        GxoPlaySE(0);
        G.blinkDot ^= 1;
        StartClosing();
      } else {
        Blink();
        MarkerInput();
      }
      break;
    case HOBI_MAP_CLOSING: {
      const int32_t last = G.picture[1];
      // Stays in this state until the renderer lets go of the picture. If the picture was never
      // made, there is nothing to wait for.
      if (last >= 0 && !Gxo2DIsSpriteFree(last)) break;
      G.state = HOBI_MAP_CLOSED;
      for (int32_t& s : G.picture) Release(s);
      Release(G.marker);
      Release(G.dot);
      if (G.overlay) {
        Release(G.outline);
        for (int32_t i = 0; i < G.squareCount; i++) Release(G.squares[i]);
        G.squareCount = 0;
        G.overlay = 0;
      }
      // The textures go after the sprites that draw from them.
      ReleaseTex(G.texMap1);
      ReleaseTex(G.texMap2);
      ReleaseTex(G.texNet);
      kmhobiHideFieldInfo();
      kmhobiSetFieldInfoEnable(1);
      // Set in Open and held through the whole closing state, so the status ends only once
      // everything is released.
      kmStatusFlags &= ~KM_STATUS_MINIGAME;
      G.close = 0;
      break;
    }
    default: break;
  }
}

}  // namespace

void hobiIslandMapWinLoad() { G.enabled = 1; }

void hobiIslandMapWinInit() {
  // the textures of an earlier mode went with it
  G.texMap1 = G.texMap2 = G.texNet = -1;
  // Keeps the texture ids it finds, which is why they are set to -1 just before.
  ClearRecord();
  kmStatusFlags &= ~KM_STATUS_MINIGAME;
}

void hobiIslandMapWinTerm() {}

void hobiIslandMapWinUpdate() {
  if (!G.enabled) return;
  // Frame runs first so that a plate opened or closed by it is handled in the same update.
  Frame();
  PlateFrame();
}

void kmhobiCloseRadarMap() { G.close = 1; }

// Stops at the first gap: with statues 0, 1, 2 and 5 standing the stage is 3, and statue 5 counts
// only once 3 and 4 are there.
int32_t hobiMapGetStage() {
  for (int32_t n = 0; n < 24; n++)
    if (kmwemGetStatueFlag(n) == 0) return n;
  return 24;
}

int32_t hobiMapIsAreaOpen(int32_t stage, int32_t column, int32_t row) {
  // Anything out of range reads as closed, so callers can probe freely.
  if (stage < 0 || stage >= kHobiMapStages || column < 0 || column >= kHobiMapColumns || row < 0 || row >= kHobiMapRows)
    return 0;
  return kAreaTable.open[stage][row][column];
}

int32_t hobiMapGetMapArea(int32_t map) {
  if (map >= 0 && map < 80) return kMapArea[map];
  const SpecialMap* s = Special(map);
  return s ? kMapArea[s->like] : 0;
}

void hobiMapGetSquarePos(int32_t net, int32_t x, int32_t y, float* px, float* py) {
  *px = (net ? 194.0f : 116.0f) + 10.0f * float(x) + 2.0f * float(x / 3);
  *py = (net ? 54.0f : 106.0f) + 10.0f * float(y) + 2.0f * float(y / 3);
}

// Outside the special maps the 24 x 24 grid is cut into 3 x 3 blocks of 8 cells, and the dot takes
// one of nine points 10 pixels apart. gz runs upward on the picture, so a larger gz gives a
// smaller y.
void hobiMapGetDotPos(int32_t map, int32_t gx, int32_t gz, float areaX, float areaY, float* px, float* py) {
  if (const SpecialMap* s = Special(map)) {
    *px = areaX + s->dotX;
    *py = areaY + s->dotY;
    return;
  }
  auto clamp = [](int32_t g) {
    // Cells 8 and 16, the first of a new block, are counted with the block before. gx 8 and gz 17
    // give blocks 0 and 2, so the dot is at areaX + 2, areaY + 2.
    if (g == 8) return 7;
    if (g == 16) return 15;
    if (g > 23) return 23;
    return g < 0 ? 0 : g;
  };
  gx = clamp(gx);
  gz = clamp(gz);
  *px = areaX + 2.0f + 10.0f * float(gx / 8);
  *py = areaY + 22.0f - 10.0f * float(gz / 8);
}

hobiMapView hobiMapGetView() {
  // The plate text and the squares are pointers into the live record and change with it; the other
  // values are copies.
  return {G.state,       G.net,        G.stage,
          G.column,      G.row,        G.blinkDot,
          G.plate.state, G.plate.text, {G.picture[0], G.picture[1]},
          G.marker,      G.dot,        G.outline,
          G.squareCount, G.squares};
}
