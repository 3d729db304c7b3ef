// The island's maps: the map table (104 rows, qujMapID 0-103), the tide table, the water texture
// animations, the floor warps and the per-map object tables; the map predicates used all over the
// game; and the conversions between grid cells and world positions.
//
// World units: a grid cell is 39.2 units wide; cell (i, j) (i the x column, j the z row) has its centre
// at (i x 39.2 + 19.6, 0, j x 39.2 + 19.6). Maps 99-103 are the player's room, the shops and the salon,
// 80-81 caves, 82-92 the second island; map 0 and rows marked invalid are placeholders.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

using qujMapID = int32_t;

enum {
  QUJ_MAP_COUNT = 104,
  QUJ_TIDE_ROWS = 35,
  QUJ_FLOOR_WARP_ROWS = 3,
};

constexpr float kQujGridCellSize = 39.2f;

struct QUJMAPINFO {
  int32_t valid;               // 1 a real map, 0 a placeholder
  const char* name;            // Shift-JIS display name
  int32_t terrain;             // qujModelID of the terrain
  int32_t fineModel;           // overlay shown in fine weather, -1 none
  int32_t rainModel;           // overlay shown in rain, -1 none
  int32_t groundModel;         // object that carries the ground collision, -1 none
  const char* groundFile;      // its collision file, "" none
  int32_t wallModel;           // second collision object, -1 none
  const char* wallFile;        // its collision file, "" none
  int32_t tideModel;           // not read: the tide table holds the tide data
  int32_t tideCollisionModel;  // not read
  const char* tideFile;        // not read
};

struct QUJTIDEVARIANT {
  int32_t waterModel;
  int32_t collisionModel;
  const char* collisionFile;
  float height;       // added to y
  int32_t wallModel;  // replaces the map's wall collision model unless -1
  const char* wallFile;
};

struct QUJTIDEINFO {
  int32_t map;  // -1 ends the table
  QUJTIDEVARIANT variant[2];
};

struct QUJFLOORWARP {
  int32_t map;  // -1 ends the table
  int32_t x, z;
  int32_t walkX, walkZ;
  int32_t destMap;
  int32_t destX, destZ;
  float rotation;  // degrees
};

extern const QUJMAPINFO (&qujMapTable)[QUJ_MAP_COUNT];
extern const QUJTIDEINFO (&qujTideTable)[QUJ_TIDE_ROWS + 1];
// Per map: texture animation sets A, B and C on the tide water (1 = on).
extern const int32_t (&qujWaterAnimTable)[QUJ_MAP_COUNT][3];
extern const QUJFLOORWARP qujFloorWarpTable[QUJ_FLOOR_WARP_ROWS + 1];

// The row of a map, none outside 0-103.
const QUJMAPINFO* qujGetMapInfo(qujMapID map);
// The tide row of a map, none when it has none.
const QUJTIDEINFO* qujGetTideInfo(qujMapID map);
// The variant the game date selects: variant 1 (index 0) while the moon age is 13-16, else variant 2.
const QUJTIDEVARIANT* qujGetTideVariant(qujMapID map);

// Display name (none outside 0-103), the valid column (0 outside), the map file number (id below 82,
// id + 18 for 82-92, else -1).
const char* qujGetMapName(qujMapID map);
int32_t qujIsValidMap(qujMapID map);
int32_t qujGetMapFileNo(qujMapID map);
// Of the player's current map.
int32_t qujIsIndoorMap();
int32_t qujIsSecondIsland();
int32_t qujIsCaveMap();
// The same of a given map.
int32_t qujIsIndoorMapID(qujMapID map);
int32_t qujIsSecondIslandID(qujMapID map);

// Grid geometry.
void qujGridToWorld(K5WVector* out, int32_t i, int32_t j);
void qujWorldToGrid(const K5WVector* position, int32_t* i, int32_t* j);
int32_t qujIsNeighbourCell(int32_t ax, int32_t az, int32_t bx, int32_t bz);
int32_t qujIsSameCell(int32_t ax, int32_t az, int32_t bx, int32_t bz);

// Star sign flowers (models 1433-1444, the flower of sign s is 1433 + s) and signboards (1467-1489).
int32_t qujIsStarSignFlower(int32_t model);
int32_t qujIsSignboardModel(int32_t model);
// The map's own star sign (-1 none).
int32_t qujGetMapStarSign(qujMapID map);
// The extra map objects of a map: count and model ids (at most 10).
int32_t qujGetMapExtraObjects(qujMapID map, const int32_t** models);
