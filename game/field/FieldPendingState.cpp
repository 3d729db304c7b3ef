// Temporary field services (see FieldPendingState.h): the least each one must do.
#include "game/field/FieldPendingState.h"

void qujPlayerSetDead() {}

void qujPlayerStartLevelUp() {}

int32_t qujIsValidMap(int32_t map) {
  // Until the map table lands every id of 0-103 counts as a real map.
  return map >= 0 && map <= 103 ? 1 : 0;
}

void qujPlayerGetWorldPos(float* pos) { pos[0] = pos[1] = pos[2] = 0.0f; }

void qujPlayerSetStartWorldPos(float x, float z) {
  (void)x;
  (void)z;
}

void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag) {
  (void)mode, (void)map, (void)x, (void)z, (void)head, (void)upper, (void)lower, (void)glasses;
  (void)rotation, (void)glassesFlag;
}
