// The island map window: L on the field shows the island picture of the current development stage
// (how many golden statues stand in order), an area marker that moves over the open areas with the
// area's name on a plate, and on a second L the current crossword's layout over the island with the
// player's position as a dot. On the second island and during co-op play it shows the net map.
#pragma once

#include <cstdint>

enum hobiMapState : int32_t {
  HOBI_MAP_CLOSED = 0,
  HOBI_MAP_FIRST_FRAME = 1,
  HOBI_MAP_MARKER = 2,
  HOBI_MAP_OVERLAY = 3,
  HOBI_MAP_CLOSING = 4,
};

enum hobiMapPlateState : int32_t {
  HOBI_MAP_PLATE_NONE = 0,
  HOBI_MAP_PLATE_OPENING = 1,
  HOBI_MAP_PLATE_SHOWN = 2,
  HOBI_MAP_PLATE_CLOSING = 3,
};

constexpr int32_t kHobiMapColumns = 10, kHobiMapRows = 8, kHobiMapStages = 25;
// Squares the crossword overlay holds: one for every blocked cell of the largest grid.
constexpr int32_t kHobiMapOverlaySquares = 144;

// Window module hooks.
void hobiIslandMapWinLoad();
void hobiIslandMapWinInit();
void hobiIslandMapWinTerm();
void hobiIslandMapWinUpdate();

// The co-op code's close request: a map in state 2 or 3 closes at the next frame, without sound.
void kmhobiCloseRadarMap();

// The development stage: the first statue 0-23 not placed, 24 when all are.
int32_t hobiMapGetStage();
// 1 when area (column, row) is open in stage s.
int32_t hobiMapIsAreaOpen(int32_t stage, int32_t column, int32_t row);
// The area of a map on the island map as row x 10 + column (0 also for a map without one).
int32_t hobiMapGetMapArea(int32_t map);
// Where the crossword overlay's square of blocked cell (x, y) stands (island map, or net map).
void hobiMapGetSquarePos(int32_t net, int32_t x, int32_t y, float* px, float* py);
// Where the player's dot stands for a map and grid cell, on the area at (areaX, areaY).
void hobiMapGetDotPos(int32_t map, int32_t gx, int32_t gz, float areaX, float areaY, float* px, float* py);

// What the window shows (tests): state, net map, the stage whose pictures it opened, marker column and
// row, which sprite blinks (0 marker, 1 dot), the plate's state and text, and the sprites.
struct hobiMapView {
  int32_t state, net, stage, column, row, blinkDot, plate;
  const char* plateText;
  int32_t picture[2], marker, dot, outline, squareCount;
  const int32_t* squares;
};
hobiMapView hobiMapGetView();
