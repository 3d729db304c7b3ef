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
    js_registerClassPool(&js_stringClass, sizeof(js_String), 100, 100);
    js_registerClassPool(&js_objectClass, sizeof(js_Object), 100, 100);
    js_registerClassPool(&js_numberClass, sizeof(js_NumberCell), 100, 100);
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
