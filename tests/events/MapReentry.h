// Entering a map again within a test as a door does: the field change goes through the mode change,
// which releases the map's 3D objects, so that the next map's objects are the only ones on the grid.
#pragma once

#include <gtest/gtest.h>

#include "game/field/qujField.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"

inline void EnterMapByDoor(int32_t map, int32_t x, int32_t z) {
  qujChangeField(KM_MODE_FIELD, map, x, z, -1, -1, -1, -1, 0.0f, 0);
  qujStartFieldChange(KM_MODE_FIELD);
  for (int i = 0; i < 60 && GxoGetMode() == KM_MODE_FIELD; i++) kmFrameLoopOnce();
  for (int i = 0; i < 200 && GxoGetMode() != KM_MODE_FIELD; i++) kmFrameLoopOnce();
  for (int i = 0; i < 60 && (kmStatusFlags & KM_STATUS_FADE); i++) kmFrameLoopOnce();
  ASSERT_EQ(GxoGetMode(), KM_MODE_FIELD);
  ASSERT_FALSE(kmStatusFlags & KM_STATUS_FADE);
}
