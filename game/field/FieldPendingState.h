// Temporary stand-ins for the field services that the game state calls: the player's collapse and
// level-up effect, the map table's valid column, the player's world position and the field change
// request. Whoever builds the field's map manager and player task implements them there, deletes
// them here and in FieldPendingState.cpp, and points the includes at the real header.
#pragma once

#include <cstdint>

// Starts the player's collapse once (the HP operations call it whenever HP is left at 0).
void qujPlayerSetDead();
// Plays the level-up effect (called once after one or more level-ups).
void qujPlayerStartLevelUp();
// 1 for a real map of the 104-entry map table, 0 for a placeholder or an id outside 0-103.
int32_t qujIsValidMap(int32_t map);
// The world position x, y, z of the player's character.
void qujPlayerGetWorldPos(float* pos);
// The player of the next field starts at this world position instead of a start cell.
void qujPlayerSetStartWorldPos(float x, float z);
// Requests a field change: next mode, map, start cell, outfit (-1 keeps a value), arrival rotation in
// degrees (-1 keeps it) and the glasses flag.
void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag);
