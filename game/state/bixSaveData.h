// The island event record: the lasting state of the field's mini events (growing trees, fortune grass,
// guardian angel, fishing, treasure search, star signs passed on, butterflies, the maze cave, rocks,
// star pieces) and the hidden items of the day. One static record, saved whole as "bixsavedata".
#pragma once

#include <cstdint>

int32_t kmbixGetTreeKindFlag(int32_t kind);
void kmbixSetTreeKindFlag(int32_t kind, int32_t value);
int32_t kmbixGetTreeEnergy(int32_t slot);
void kmbixSetTreeEnergy(int32_t slot, int32_t value);
int32_t kmbixGetTreeTime(int32_t slot);
void kmbixSetTreeTime(int32_t slot, int32_t value);
int32_t kmbixGetTreeSpare(int32_t slot);
void kmbixSetTreeSpare(int32_t slot, int32_t value);
int32_t kmbixGetUranaisouFlag(int32_t grass);
void kmbixSetUranaisouFlag(int32_t grass, int32_t value);
int32_t kmbixGetUranaisouTextID(int32_t grass);
void kmbixSetUranaisouTextID(int32_t grass, int32_t text);
int32_t kmbixGetUranaisouUsedFlag(int32_t text);
void kmbixSetUranaisouUsedFlag(int32_t text, int32_t value);
int32_t kmbixGetHiddenItemMap(int32_t slot);
void kmbixSetHiddenItemMap(int32_t slot, int32_t map);
int32_t kmbixGetHiddenItemKind(int32_t slot);
void kmbixSetHiddenItemKind(int32_t slot, int32_t kind);
int32_t kmbixGetHiddenItemModel(int32_t slot);
int32_t kmbixGetGuardAngelKind();
void kmbixSetGuardAngelKind(int32_t kind);
int32_t kmbixGetGuardAngelLevel();
void kmbixSetGuardAngelLevel(int32_t level);
int32_t kmbixGetGuardAngelExp();
void kmbixSetGuardAngelExp(int32_t exp);
int32_t kmbixGetGuardAngelHP();
void kmbixSetGuardAngelHP(int32_t hp);
int32_t kmbixGetGuardAngelMaxHP();
void kmbixSetGuardAngelMaxHP(int32_t hp);
int32_t kmbixGetGuardAngelStayTime();
void kmbixSetGuardAngelStayTime(int32_t minutes);
int32_t kmbixGetGuardAngelGeneration();
void kmbixSetGuardAngelGeneration(int32_t generation);
int32_t kmbixGetGuardAngelKindFlag(int32_t kind);
void kmbixSetGuardAngelKindFlag(int32_t kind, int32_t value);
int32_t kmbixGetKingyoCount(int32_t spot);
void kmbixSetKingyoCount(int32_t spot, int32_t count);
int32_t kmbixGetKingyoFlag(int32_t spot);
void kmbixSetKingyoFlag(int32_t spot, int32_t value);
int32_t kmbixGetKingyoTotal();
void kmbixSetKingyoTotal(int32_t total);
int32_t kmbixGetUotsuriNUM();
void kmbixSetUotsuriNUM(int32_t n);
void kmbixDecUotsuriNUM();
int32_t kmbixGetSagashiNextLEVEL();
void kmbixSetSagashiNextLEVEL(int32_t level);
int32_t kmbixGetSagashiLEVEL();
void kmbixSetSagashiLEVEL(int32_t level);
int32_t kmbixGetDempaFlag(int32_t sign);
void kmbixSetDempaFlag(int32_t sign, int32_t value);
int32_t kmbixGetButterflyCount(int32_t area);
void kmbixSetButterflyCount(int32_t area, int32_t count);
int32_t kmbixGetMayoiState();
void kmbixSetMayoiState(int32_t state);
int32_t kmbixGetMayoiClear();
void kmbixSetMayoiClear(int32_t n);
int32_t kmbixGetRockState(int32_t rock);
void kmbixSetRockState(int32_t rock, int32_t state);
int32_t kmbixGetRockCount();
void kmbixSetRockCount(int32_t n);
int32_t kmbixGetStarPieceNum(int32_t colour);
void kmbixSetStarPieceNum(int32_t colour, int32_t n);

// Full reset for a new island, and the daily part.
void kmbixResetIsland();
void kmbixDayReset();
void kmbixInitGame();

// Save block "bixsavedata".
void* kmbixGetSaveData(int32_t* size);
void kmbixSetSaveData(const void* data, int32_t size);
