// Start and shutdown of the script engine.
#include "browser/script/jsEngine.h"

#include "browser/script/jsArray.h"
#include "browser/script/jsDate.h"
#include "browser/script/jsHost.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsLexer.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsRegExp.h"
#include "browser/script/jsString.h"

const js_Class js_numberClass = {"number", JS_CLASS_NUMBER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int js_initEngine() {
  if (!js_gcEnabled()) {
    // Objects and numbers are made at every turn and most die young: their pools grow to a few thousand
    // cells before the first collection, and never collect below that, so that a collection (which
    // marks the whole heap) comes once per thousands of allocations, not once per block. Strings keep
    // a low threshold: their texts lie outside the cells, and a few thousand long dead texts could
    // fill the memory pool before their cells run out.
    js_registerClassPool(&js_stringClass, sizeof(js_String), 100, 100);
    js_registerClassPool(&js_objectClass, sizeof(js_Object), 100, JS_YOUNG_CELLS_FLOOR);
    js_registerClassPool(&js_numberClass, sizeof(js_NumberCell), 100, 2 * JS_YOUNG_CELLS_FLOOR);
    js_registerClassPool(&js_nativeClass, sizeof(js_NativeFunction), 100, 100);
    js_registerClassPool(&js_userClass, sizeof(js_UserObject), 100, 100);
    js_initFunctionPool();
    js_initScopePool();
    js_initRegExpPools();
    js_initDatePools();
    js_initArrayPool();
  }
  js_initKeywords();
  int ok = js_initPredefinedAtoms();
  js_enableGc(true);
  return ok;
}

void js_shutdownEngine() {
  while (js_firstContext()) js_freeContext(js_firstContext());
  js_clearPredefinedAtoms();
  js_freeAtoms();
  js_freeAllCells();
}
