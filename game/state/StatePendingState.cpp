// Temporary game-state services (see StatePendingState.h).
#include "game/state/StatePendingState.h"

float kmvoraGetPsyTestAnalyzeRatio() { return 0.0f; }

int32_t kmvoraGetPsyKensaResult(int32_t n) {
  (void)n;
  return -1;
}

