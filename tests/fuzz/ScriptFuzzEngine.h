// The script engine of the script fuzz targets, set up once over the default browser pool.
#pragma once

#include "BrowserFuzzPool.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsString.h"

namespace fuzz {

inline bool ScriptEngineReady() {
  static const bool ready = [] {
    if (!BrowserPoolReady()) return false;
    js_initAtoms();
    js_resetClassPools();
    return js_initEngine() == 1;
  }();
  return ready;
}

}  // namespace fuzz
