// Temporary stand-ins for game-state services of modules that are not built yet: the psychology
// record.
// The modules built here call them. Whoever builds a real module implements its functions there
// (with the same meaning), deletes them here and in StatePendingState.cpp, and points the includes at
// the real header.
#pragma once

#include <cstdint>

// The play record, the diary and the day change are built: their headers are included here for the
// modules that still include this file.
#include "game/state/wemGame.h"
#include "game/state/wemPlayData.h"

// Psychology record.
float kmvoraGetPsyTestAnalyzeRatio();
int32_t kmvoraGetPsyKensaResult(int32_t n);
