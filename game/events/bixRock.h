// Rocks: a map may carry a rock marker on the cell where the player stands, turned toward a rock two
// cells away. Circle on the marker starts a series of swings; after the number of hits drawn for the
// rock's kind at map entry the rock breaks and may leave a coin, drawn by the work fortune, whose
// value is paid. A broken rock's map is noted among the ten broken-today maps of the island event
// record and shows the rock broken until the day changes. Nothing is set up during co-op play.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int32_t kBixRockMarkerModel = 1476;
constexpr int32_t kBixRockFirstModel = 1428;  // kinds 0-4 are models 1428-1432
constexpr int32_t kBixRockKinds = 5;
constexpr int32_t kBixRockBrokenModel = 1669;
constexpr int32_t kBixRockTodaySlots = 10;

enum BixRockModuleState : int32_t { BIX_ROCK_OFF = 0, BIX_ROCK_ACTIVE = 1, BIX_ROCK_AT_ROCK = 2 };
enum BixRockState : int32_t {
  BIX_ROCK_WAITING = 0,
  BIX_ROCK_SWING = 1,
  BIX_ROCK_SHAKE = 2,
  BIX_ROCK_BREAK = 3,
  BIX_ROCK_REWARD = 4,
};

// The map's one rock (a second marker on a map is ignored).
struct bixRockRecord {
  int32_t rock;              // map object, -1 none
  int32_t markerX, markerZ;  // the cell the player stands on
  int32_t rockX, rockZ;      // the rock's cell
  K5WVector playerPos;       // where the swings are made from
  float playerRotY;
  int32_t kind;   // 0-4
  int32_t state;  // BixRockState
  int32_t hitsLeft, hitsNeeded;
  int32_t broken;  // the broken-rock map object
  int32_t reward;  // coin map object, -1 none
  int32_t money;   // the coin's value
};

struct bixRockModule {
  int32_t state;    // BixRockModuleState
  int32_t count;    // 0 or 1
  int32_t current;  // -1 none
  int32_t timer;
  int32_t preset;  // camera preset 0-3
  bixRockRecord rocks[1];
  K5WVector lookAt, restPos;
};

// Host hooks.
void bixRockStartUp();
void bixInitRock();
void bixRockProc();
void bixExitRock();

// The kind of a rock model (-1 for other models) and the bounds of its hits.
int32_t bixRockKindOf(int32_t model);
void bixRockHitBounds(int32_t kind, int32_t* least, int32_t* most);
// The reward (0 nothing, 1-4 coins of kinds 0-3) of a kind at a fortune level for a draw 0-9; -1 for
// values outside the tables.
int32_t bixRockReward(int32_t kind, int32_t level, int32_t draw);
// The sound after a hit's 105 by the hits left: 106 when one is left, 107 when the rock breaks, else
// none (-1).
int32_t bixRockHitSound(int32_t hitsLeft);
// 1 when the map is among today's broken-rock maps.
int32_t bixRockBrokenToday(int32_t map);
const bixRockModule* bixGetRock();
