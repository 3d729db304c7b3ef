// The least each framework stand-in does until its module is built (see GxoPending.h): nothing.
#include "gxo/GxoPending.h"

void GxoSaveDataStartUp() {}
void GxoOskStartUp() {}
void GxoNetInit() {}
void GxoWnnStartUp() {}

void GxoSaveDataFrame() {}
void GxoMsgDialogFrame() {}
void GxoOskFrame() {}
void GxoNetconfFrame() {}

void GxoSetSaveDataTitle(int32_t, const char*) {}
void GxoSetSaveDetail(int32_t, const char*) {}
void GxoSetSaveIcon0(int32_t, const char*) {}
void GxoSetSaveIcon1(int32_t, const char*) {}
