// The String constructor, String.fromCharCode and the methods of String.prototype, and the result
// arrays that the pattern methods and RegExp exec build.
//
// Positions and lengths count UTF-16 units. The pattern methods (match, replace, search, split) try
// anchored matches position by position: a RegExp object runs the regular-expression matcher, any
// other pattern is taken as text and compared unit by unit.
#pragma once

#include "browser/script/jsHost.h"

// The String constructor on the global object and String.prototype with its methods; 0 when out of
// memory.
int js_initStringClass(js_Context* cx, js_Object* global);

// A new, empty array object (made by the Array constructor once it exists); NULL when out of memory.
js_Object* js_newResultArray(js_Context* cx);
// Appends the value at the array's length and moves the length on; 0 when out of memory.
int js_resultArrayAppend(js_Context* cx, js_Object* array, js_Value v);

// The natives.
js_Value js_stringConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_stringFromCharCode(js_Context* cx, const js_CallRecord* call);
js_Value js_stringToString(js_Context* cx, const js_CallRecord* call);
js_Value js_stringCharAt(js_Context* cx, const js_CallRecord* call);
js_Value js_stringCharCodeAt(js_Context* cx, const js_CallRecord* call);
js_Value js_stringConcat(js_Context* cx, const js_CallRecord* call);
js_Value js_stringIndexOf(js_Context* cx, const js_CallRecord* call);
js_Value js_stringLastIndexOf(js_Context* cx, const js_CallRecord* call);
js_Value js_stringLocaleCompare(js_Context* cx, const js_CallRecord* call);
js_Value js_stringMatch(js_Context* cx, const js_CallRecord* call);
js_Value js_stringReplace(js_Context* cx, const js_CallRecord* call);
js_Value js_stringSearch(js_Context* cx, const js_CallRecord* call);
js_Value js_stringSlice(js_Context* cx, const js_CallRecord* call);
js_Value js_stringSplit(js_Context* cx, const js_CallRecord* call);
js_Value js_stringSubstring(js_Context* cx, const js_CallRecord* call);
js_Value js_stringSubstr(js_Context* cx, const js_CallRecord* call);
js_Value js_stringToLowerCase(js_Context* cx, const js_CallRecord* call);
js_Value js_stringToUpperCase(js_Context* cx, const js_CallRecord* call);
