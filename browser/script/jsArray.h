// The Function and Array built-ins: the Function constructor and Function.prototype's toString,
// apply and call; the array class, the Array constructor and the methods of Array.prototype.
//
// Array methods work on any object through its "length" and its index keys; the array class only
// keeps "length" one above the highest index stored. sort is a merge sort (n log n comparisons, and
// stable), not a repeated exchange pass, so a page sorting a long list does not stall.
#pragma once

#include <cstdint>

#include "browser/script/jsHost.h"

// An array object (class "array"): the object header with its element store, and the length.
struct js_Array {
  js_ElementObject base;
  uint32_t length;
};

extern const js_Class js_arrayClass;
void js_initArrayPool();

// The element-store entry of an array's element: what the array's own get answers for that key.
// NULL when obj is not an array, the key no immediate integer, or the element not in the store.
inline js_Property* js_arrayElementEntry(js_Object* obj, js_Value key) {
  if (obj->shape != JS_SHAPE_ELEMENTS || !js_isInt(key)) return nullptr;
  const js_Elements& el = reinterpret_cast<js_ElementObject*>(obj)->elements;
  const auto i = static_cast<uint32_t>(js_intValue(key));
  return i < el.count && el.items[i].key == key ? &el.items[i] : nullptr;
}

// A new array of that length without elements; NULL when out of memory.
js_Object* js_newArray(js_Context* cx, uint32_t length);
// Stores the value at index length (no hooks) unless it is JS_NOVALUE, and moves the length on in
// both cases; a NULL array is ignored.
void js_arrayAppend(js_Context* cx, js_Object* array, js_Value value);
// The array of a value, or NULL.
js_Array* js_arrayOf(js_Value v);

// Function.prototype's methods and the Function constructor; Array with Array.prototype. 0 when out
// of memory.
int js_initFunctionClass(js_Context* cx, js_Object* global);
int js_initArrayClass(js_Context* cx, js_Object* global);

js_Value js_functionConstructor(js_Context* cx, const js_CallRecord* call);
js_Value js_functionToString(js_Context* cx, const js_CallRecord* call);
js_Value js_functionApply(js_Context* cx, const js_CallRecord* call);
js_Value js_functionCall(js_Context* cx, const js_CallRecord* call);
js_Value js_arrayConstructor(js_Context* cx, const js_CallRecord* call);
