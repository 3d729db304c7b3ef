// Fishing: eight spots on the island where a line of fishing grass (model 706) may be set in the
// water. A line set today bites after the next day change; the catch is drawn on map entry from the
// work fortune plus the spot's weekday bonus, and pulling the line brings up the fish and its coin,
// whose value is paid. Fishing grass grows on a few grass patches, at most the day's stock.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int32_t kBixKingyoSpots = 8;
constexpr int32_t kBixKingyoGrassModel = 706;
constexpr int32_t kBixKingyoGrassPatches = 7;

enum BixKingyoState : int32_t {
  BIX_KINGYO_OFF = 0,     // no spot on this map
  BIX_KINGYO_PLACE = 1,   // the set lines' floats placed again
  BIX_KINGYO_IDLE = 2,    // waiting for the player at a spot
  BIX_KINGYO_END = 3,     // the exchange ends once the dialog has closed
  BIX_KINGYO_CHOICE = 4,  // pull up or leave it
  BIX_KINGYO_PULL = 5,    // pulling with a fish
  BIX_KINGYO_HANG = 6,    // the fish hangs from the line while the pull ends
  BIX_KINGYO_SHOW = 7,    // the fish shown, the caught message after a while
  BIX_KINGYO_CAUGHT = 8,  // the caught message open
  BIX_KINGYO_DROP = 9,    // the fish drops back into the water, the coin stays
  BIX_KINGYO_PULL_NONE = 10,
  BIX_KINGYO_EMPTY = 11,  // the empty line shown
  BIX_KINGYO_ITEM_OPEN = 15,
  BIX_KINGYO_ITEM_WINDOW = 16,
  BIX_KINGYO_CAST = 17,
  BIX_KINGYO_FLY = 18,
};

struct bixKingyoSpot {
  int32_t fish;       // fish character slot, -1 none
  int32_t asked;      // the spot has been approached on this visit
  int32_t catchKind;  // 0 nothing, 1-4
  int32_t coin;       // coin map object, -1 none
  int32_t line;       // the float (item object of model 706), -1 none
};

struct bixKingyoModule {
  int32_t state;    // BixKingyoState
  int32_t current;  // the spot of the exchange, -1 none
  float timer;
  K5WVector castStart, linePoint;
  bixKingyoSpot spot[kBixKingyoSpots];
};

struct bixKingyoSpotInfo {
  int32_t map;
  float spotX, spotZ;  // where the player stands
  float lineX, lineZ;  // where the line floats
};

struct bixKingyoGrassPatch {
  int32_t map;
  int32_t x0, x1, z0, z1;  // cells, inclusive
};

// Host hooks.
void bixStartUpKingyo();
void bixFieldEnterKingyo();
void bixKingyoProc();
void bixExitKingyo();

// The spot of this map within 20 units of the player, or -1.
int32_t bixKingyoFindSpot();
const bixKingyoSpotInfo& bixKingyoGetSpotInfo(int32_t spot);
const bixKingyoGrassPatch& bixKingyoGetGrassPatch(int32_t patch);
// The spot's bonus on a weekday (0 Sunday .. 6 Saturday); 0 outside the tables.
int32_t bixKingyoWeekdayBonus(int32_t spot, int32_t weekday);
// The fortune the catch is drawn with: work fortune + bonus, at most 100.
int32_t bixKingyoFortune(int32_t work, int32_t bonus);
// The catch (0 nothing, 1-4) at a fortune level 0-4 for a draw 0-9; -1 outside the table.
int32_t bixKingyoCatch(int32_t level, int32_t draw);
// The fish character model and the coin model of a catch 1-4; -1 otherwise.
int32_t bixKingyoFishModel(int32_t catchKind);
int32_t bixKingyoCoinModel(int32_t catchKind);
const bixKingyoModule* bixGetKingyo();
