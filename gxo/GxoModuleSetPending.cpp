#include "gxo/GxoModuleSetPending.h"

void GxoSfxStartUp() {}
void GxoSfxInit() {}
void GxoSfxExit() {}
void GxoSfxShutDown() {}
void GxoReapMusicThread() {}
void GxoSaveDataStartUp() {}
void GxoOskStartUp() {}
void GxoNetInit() {}
void GxoWnnStartUp() {}
