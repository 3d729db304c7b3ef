// Temporary stand-in for the character registry (see FieldPendingFortune.h): no slot has an object.
#include "game/field/FieldPendingFortune.h"

int32_t qujCharaGetModelId(int32_t slot) {
  (void)slot;
  return -1;
}
