// Pending: phase hooks of framework modules and game functions that the module set and the callback
// pump call, whose modules have not landed yet. Each owner deletes its lines here (and the empty
// definitions in GxoModuleSetPending.cpp) when its real functions land.
#pragma once

void GxoSaveDataStartUp();
void GxoOskStartUp();
void GxoNetInit();
void GxoWnnStartUp();
