// Temporary framework services (see GxoPendingDays.h): nothing is stored yet.
#include "gxo/GxoPendingDays.h"

void GxoSetSaveDataTitle(int32_t, const char*) {}
void GxoSetSaveDetail(int32_t, const char*) {}
void GxoSetSaveIcon0(int32_t, const char*) {}
void GxoSetSaveIcon1(int32_t, const char*) {}
