// Warp doors and a few map operations. Maps are linked by doors: cells that lead the player to a cell of
// another map (or of the same map). The door table is constant data that the run changes: doors open when
// their keys are given, the statue gates open when all statues stand, and two shops close on one weekday.
// The field entry writes a map's doors into the grid and makes their models; the player looks up the
// door on its cell when it acts there.
#pragma once

#include <cstdint>

enum {
  QUJ_WARP_DOOR_MAPS = 104,
  QUJ_WARP_DOORS_PER_MAP = 8,
};

// Door states and types.
enum {
  QUJ_DOOR_NONE = -1,
  QUJ_DOOR_OPEN = 0,
  QUJ_DOOR_OPENED_BY_KEY = 1,
  QUJ_DOOR_CLOSED = 2,
  QUJ_DOOR_CLOSED_TUESDAY = 3,
  QUJ_DOOR_CLOSED_THURSDAY = 4,
};
enum {
  QUJ_DOOR_TYPE_NO_MODEL = -1,
  QUJ_DOOR_TYPE_DOOR = 0,
  QUJ_DOOR_TYPE_WARP_PAD = 1,
  QUJ_DOOR_TYPE_2 = 2,
  QUJ_DOOR_TYPE_STATUE_GATE = 3,
};

struct QUJWARPDOOR {
  int32_t state;
  int32_t triggerX, triggerZ;  // the cell the player uses the door from
  int32_t objectX, objectZ;    // the cell of the door's model
  int32_t destMap;
  int32_t destX, destZ;
  float rotation;  // degrees: the model's yaw and the player's arrival rotation
  int32_t type;
  int32_t key;  // door number of the key operations, -1 for room exits
};

// The eight door records of a map (state -1: no door); none for a map outside 0-103.
QUJWARPDOOR* qujWarpDoorGetMapDoors(int32_t map);
// The usable door whose trigger cell is (x, z) on the map, none: closed doors (state 2) never, the
// doors of states 3 and 4 not on Tuesdays and Thursdays of the game clock.
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t map, int32_t x, int32_t z);
// On every map, the first door with the key becomes usable (state 1).
void qujWarpDoorOpen(int32_t key);
// The map object on the object cell of the current map's door with the key is shown or hidden.
void qujWarpDoorSetVisible(int32_t key, uint8_t visible);
// Map and object (or trigger) cell of the door with the key; the last map that has one wins; outputs
// untouched when none.
void qujWarpDoorFindByKey(int32_t key, int32_t* map, int32_t* x, int32_t* z);
void qujWarpDoorFindTriggerByKey(int32_t key, int32_t* map, int32_t* x, int32_t* z);
// 1 when all 24 golden statues stand.
int32_t qujAreAllStatuesPlaced();
// Every statue gate (type 3) that is a door gets the state.
void qujSetStatueGateState(int32_t state);

// The room re-entry: the field is entered again on map 99 where the player stands, facing as it faces.
void qujReenterRoom();
// A furniture slot changed to number n (0-9) through a room re-entry.
void qujChangeFurnitureBed(int32_t n);
void qujChangeFurnitureFloor(int32_t n);
void qujChangeFurnitureCloset(int32_t n);
void qujChangeFurnitureStand(int32_t n);
void qujChangeFurnitureDesk(int32_t n);
void qujChangeFurnitureMirror(int32_t n);
void qujChangeFurnitureWall(int32_t n);
void qujChangeFurnitureCurtain(int32_t n);

// 1 when the player stands on the star rock of maps 9, 12, 25, 30, 66, 72 and 79 (y -340 or less).
int32_t qujIsOnStarRock();
// The event's map object of model 1681 at (541, -60, 262), scale 1.5.
void qujPutEventMapObject();
