// Statues: forty statues stand on pedestals across the island. Circle on a statue's stand plate with
// the statue in the belongings sets it up in a short ceremony; statues 0-23 then open their paths
// (warp doors, one camera scene each for a door on this map), statues 24-31 are the golden statues
// and the last of them to stand brings a congratulation. Without the statue the plate tells which
// statue belongs there; at a standing statue it shows the statue's description. Only the statues'
// placed bits persist; objects, grid marks and opened doors are rebuilt at every field entry. Nothing
// is set up during co-op play.
#pragma once

#include <cstdint>

#include "k5w/K5WMath.h"

constexpr int32_t kBixStatueRows = 40;
constexpr int32_t kBixStatuesPerMap = 4;
constexpr int32_t kBixStatuePedestalModel = 1668;
constexpr int32_t kBixStatuePlateModel = 1480;

enum BixStatueState : int32_t {
  BIX_STATUE_OFF = 0,       // co-op play or no statue on the map
  BIX_STATUE_WAITING = 1,   // waiting for circle on a plate
  BIX_STATUE_LOOKING = 2,   // looking without the statue
  BIX_STATUE_STEPPING = 3,  // stepping onto the plate
  BIX_STATUE_PLACING = 4,   // taking the statue out and placing it
  BIX_STATUE_RISING = 5,    // the statue rises
  BIX_STATUE_DOORS = 6,     // opening the doors one by one
  BIX_STATUE_CLOSING = 7,   // waiting for the dialog, then free
  BIX_STATUE_CONGRATS = 8,  // the congratulation follows the dialog
};

struct bixStatueRow {
  uint8_t map;
  int16_t model;
  uint8_t pedestalX, pedestalZ, standX, standZ;
};

struct bixStatueOne {
  int32_t plate, pedestal, statue;  // map objects, -1 none
  int32_t item;                     // the carried statue's item object, -1 none
  int32_t row;
};

struct bixStatueModule {
  int32_t state;  // BixStatueState
  int32_t count;  // statues on this map
  int32_t current;
  int32_t statue;  // the statue number at hand
  int32_t timer;
  int32_t door;  // index into the statue's door list
  K5WVector eye, lookAt;
  bixStatueOne one[kBixStatuesPerMap];
  int32_t doorsOpened[8];  // the door keys opened by the last ceremony, in order (tests)
  int32_t doorScenes;      // how many of them had a camera scene
};

// Host hooks.
void bixStatueStartUp();
void bixInitStatue();
void bixStatueProc();
void bixExitStatue();

const bixStatueRow* bixGetStatueRow(int32_t row);
// The statue number of a row (by its model's item), -1 when the model is no statue's.
int32_t bixGetStatueOfRow(int32_t row);
// The door keys a statue opens (none for 24-39): their count, and the keys in out (at most 6).
int32_t bixGetStatueDoors(int32_t statue, int32_t* out);
const bixStatueModule* bixGetStatue();
