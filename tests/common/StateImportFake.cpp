// The modules above the game state for its tests (see StateImportFake.h).
#include "common/StateImportFake.h"

#include <cstdarg>
#include <cstdlib>

#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformLog.h"

voraScriptWork voraScript;

namespace {

StateImportFake gFake;
uint8_t gNPCInitData[352 * 20];  // the resident placement records, saved as "voranpc"

void PlayerSetDead() { gFake.deaths++; }
void PlayerStartLevelUp() { gFake.levelUps++; }
// every id of the 104-entry map table counts as a real map
int32_t IsValidMap(int32_t map) { return map >= 0 && map <= 103 ? 1 : 0; }
void PlayerGetWorldPos(float* pos) { pos[0] = pos[1] = pos[2] = 0.0f; }
void PlayerSetStartWorldPos(float, float) {}
void ChangeField(int32_t, int32_t map, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, uint8_t) {
  gFake.fieldChanges++;
  gFake.lastFieldMap = map;
}
int32_t CharaGetModelId(int32_t) { return gFake.slotModel; }
void GetBirthdayInput(int32_t* year, int32_t* month, int32_t* day) {
  *year = gFake.birthdayInput[0];
  *month = gFake.birthdayInput[1];
  *day = gFake.birthdayInput[2];
}
int32_t GetBloodInput() { return gFake.bloodInput; }

int32_t GetScriptArg(int32_t pc, int32_t n) {
  return pc >= 0 && pc < gFake.commandCount ? gFake.commands[pc].arg[n] : 0;
}
// The layout runs once per calendar date; what it lays out is not the game state's business.
void InitNPCDayStart() {
  const int32_t* last = kmvoraGetNPCLayoutTime();
  const wemGameTime* now = kmwemGetGameTime();
  if (last[0] == now->year && last[1] == now->month && last[2] == now->day) return;
  kmvoraSetNPCLayoutTime(now);
  gFake.layouts++;
}
void* GetNPCInitData() { return gNPCInitData; }
int32_t GetNPCInitDataSize() { return int32_t(sizeof gNPCInitData); }
// Blood types A, B, O, AB with weights 40, 20, 30, 10.
int32_t RandomBloodType() {
  const int32_t r = std::rand() % 100;
  return r < 40 ? 0 : r < 60 ? 1 : r < 90 ? 2 : 3;
}
void DebugPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  PlatformLogV(fmt, ap);
  va_end(ap);
}
// The first guardian angel takes the player's star sign, which records the meeting.
void ResetGuardAngel() {
  gFake.guardAngels++;
  kmbixSetGuardAngelKind(kmwemGetPlayerHoroscope());
}
void UranaisouDayStart() { gFake.grassDays++; }
void ReloadCrossData() { gFake.crossReloads++; }

constexpr KmStateImport kFake = {
    .playerSetDead = PlayerSetDead,
    .playerStartLevelUp = PlayerStartLevelUp,
    .isValidMap = IsValidMap,
    .playerGetWorldPos = PlayerGetWorldPos,
    .playerSetStartWorldPos = PlayerSetStartWorldPos,
    .changeField = ChangeField,
    .charaGetModelId = CharaGetModelId,
    .getBirthdayInput = GetBirthdayInput,
    .getBloodInput = GetBloodInput,
    .scriptWork = &voraScript,
    .getScriptArg = GetScriptArg,
    .initNPCDayStart = InitNPCDayStart,
    .getNPCInitData = GetNPCInitData,
    .getNPCInitDataSize = GetNPCInitDataSize,
    .randomBloodType = RandomBloodType,
    .debugPrintf = DebugPrintf,
    .resetGuardAngel = ResetGuardAngel,
    .uranaisouDayStart = UranaisouDayStart,
    .reloadCrossData = ReloadCrossData,
};

// Installed before main, so that every test of the program finds it.
const bool gInstalled = (kmSetStateImport(&kFake), true);

}  // namespace

StateImportFake& StateFake() { return gFake; }
void ResetStateFake() { gFake = StateImportFake{}; }

void voraSetScriptCommands(const voraScriptCommand* records, int32_t count) {
  gFake.commands = records;
  gFake.commandCount = count;
}
