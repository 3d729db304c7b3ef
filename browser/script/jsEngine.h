// Start and shutdown of the script engine.
//
// Start: js_initAtoms (empty atom table, no contexts), js_resetClassPools (collector off), js_initEngine
// (the class pools in a fixed order, the predefined names and the empty string, collector on), then a
// context per page. Shutdown frees every context, clears the predefined names, the standard
// prototypes and the empty string, frees the atom entries and then every cell.
#pragma once

#include "browser/script/jsGc.h"

extern const js_Class js_numberClass;

// 1 when the engine is ready; 0 when the predefined names could not be made.
int js_initEngine();
void js_shutdownEngine();
