// The least each mini-event stand-in does until its module is built (see EventsPending.h).
#include "game/events/EventsPending.h"
#include "gxo/GxoDebug.h"

#include <cstdlib>

#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"

// The hooks of the modules not built yet.
void bixStartUpGuardAngel() {}
void bixInitGuardAngel() {}
void bixGuardAngelProc() {}
void bixExitGuardAngel() {}
void bixStartUpTree() {}
void bixFieldEnterTree() {}
void bixTreeProc() {}
void bixExitTree() {}
void bixStartUpObake() {}
void bixInitObake() {}
void bixObakeProc() {}
void bixExitObake() {}
void bixStartUpUranaisou() {}
void bixInitUranaisou() {}
void bixUranaisouProc() {}
void bixExitUranaisou() {}
void bixStartUpButterfly() {}
void bixInitButterfly() {}
void bixButterflyProc() {}
void bixExitButterfly() {}
void bixStartUpKingyo() {}
void bixFieldEnterKingyo() {}
void bixKingyoProc() {}
void bixExitKingyo() {}
void bixSagashiStartUp() {}
void bixInitSagashi() {}
void bixSagashiProc() {}
void bixExitSagashi() {}
void bixStarPieceStartUp() {}
void bixInitStarPiece() {}
void bixStarPieceProc() {}
void bixExitStarPiece() {}
void bixMayoiStartUp() {}
void bixInitMayoi() {}
void bixMayoiProc() {}
void bixExitMayoi() {}
void bixStatueStartUp() {}
void bixFieldEnterStatue() {}
void bixStatueProc() {}
void bixExitStatue() {}
void bixRockStartUp() {}
void bixInitRock() {}
void bixRockProc() {}
void bixExitRock() {}

// The mini-event services the island event record calls.
void kmbixResetGuardAngel() {
  kmbixSetGuardAngelKind(kmwemGetPlayerHoroscope());
  kmbixSetGuardAngelLevel(1);
  kmbixSetGuardAngelExp(0);
  kmbixSetGuardAngelMaxHP(8);
  kmbixSetGuardAngelHP(8);
  kmbixSetGuardAngelStayTime(0);
  kmbixSetGuardAngelKindFlag(kmwemGetPlayerHoroscope(), 1);
}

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

int32_t kmbixIsSagashiItem(int32_t item) {
  (void)item;
  return 0;
}

int32_t kmbixIsGuardAngelOut() { return 0; }
int32_t kmbixCallGuardAngel() { return 1; }
void kmbixReturnGuardAngel() {}

int32_t kmbixGetSagashiItemSubID(int32_t level) { return level + 172; }
void kmbixStartSagashi() {}
void kmbixSagashiLevelUp() {}
int32_t kmbixGetPreGAValue() { return 100; }
void kmbixSetGuardAngelRenew() {}
const char* kmbixGetFortuneName(int32_t kind) {
  // 総合運 恋愛運 健康運 仕事運 金銭運 対人運 in Shift-JIS (this library's literals are not converted)
  static const char* const kNames[6] = {"\x91\x8d\x8d\x87\x89\x5e", "\x97\xf6\x88\xa4\x89\x5e",
                                        "\x8c\x92\x8d\x4e\x89\x5e", "\x8e\x64\x8e\x96\x89\x5e",
                                        "\x8b\xe0\x91\x4b\x89\x5e", "\x91\xce\x90\x6c\x89\x5e"};
  return kind >= 0 && kind < 6 ? kNames[kind] : "";
}
int32_t bixGetGuardAngelCharaSlot() { return -1; }
void bixClearGuardAngelCharaSlot() {}
int32_t bixGetGuardAngelKeep() { return 0; }
void bixClearGuardAngelKeep() {}
