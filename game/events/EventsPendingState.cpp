// Temporary mini-event services (see EventsPendingState.h).
#include "game/events/EventsPendingState.h"

#include <cstdlib>

#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"

// Sets up the saved mini-event data: a first guardian angel from the player's horoscope, and three
// fortune texts for the day.
void kmbixResetGuardAngel() {
  kmbixSetGuardAngelKind(kmwemGetPlayerHoroscope());
  kmbixSetGuardAngelLevel(1);
  kmbixSetGuardAngelExp(0);
  kmbixSetGuardAngelMaxHP(8);
  kmbixSetGuardAngelHP(8);
  kmbixSetGuardAngelStayTime(0);
  kmbixSetGuardAngelKindFlag(kmwemGetPlayerHoroscope(), 1);
}

// Each scan starts at a, wraps at 400 and takes the first unused text; if all are used, a itself
// stands. With step 5, a hit on 399 starts the next scan at 4.
void kmbixUranaisouDayStart() {
  int32_t a = rand() % 400;
  const int32_t step = rand() % 10 + 1;
  for (int32_t grass = 0; grass < 3; grass++) {
    int32_t text = a;
    for (int32_t k = 0; k < 400; k++) {
      const int32_t t = (a + k) % 400;
      if (!kmbixGetUranaisouUsedFlag(t)) {
        text = t;
        break;
      }
    }
    kmbixSetUranaisouFlag(grass, 0);
    kmbixSetUranaisouTextID(grass, text);
    a = (text + step) % 400;
  }
}
