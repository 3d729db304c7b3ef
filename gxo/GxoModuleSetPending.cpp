/*
 * Empty phase hooks that satisfy their callers and do nothing.
 */
#include "gxo/GxoModuleSetPending.h"

void GxoSaveDataStartUp() {}
void GxoOskStartUp() {}
void GxoNetInit() {}
void GxoWnnStartUp() {}
