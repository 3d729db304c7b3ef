// Function and Array.
#include "browser/script/jsArray.h"

#include <iterator>
#include <string>
#include <vector>

#include "browser/script/jsCode.h"
#include "browser/script/jsCompiler.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsError.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsLexer.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsParser.h"
#include "browser/script/jsString.h"

namespace {

bool Failed(js_Context* cx) { return cx->exception != JS_UNDEFINED; }

js_Value OutOfMemory(js_Context* cx) {
  if (!Failed(cx)) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return JS_UNDEFINED;
}

// ---- the array class

// A length from a value: a non-negative integer, or a non-negative double that is an exact uint32
// (a Number object unwrapped, -0 as 0). False for anything else.
bool LengthOf(js_Value v, uint32_t* out) {
  if (js_isObject(v) && js_objectOf(v)->kind == JS_ATOM_Number) v = js_objectOf(v)->value;
  if (v == JS_NEGZERO) {
    *out = 0;
    return true;
  }
  if (js_isInt(v)) {
    if (js_intValue(v) < 0) return false;
    *out = static_cast<uint32_t>(js_intValue(v));
    return true;
  }
  if (!js_isBoxedNumber(v)) return false;
  const double d = js_numberToDouble(v);
  if (!(d >= 0 && d <= 4294967295.0) || static_cast<double>(static_cast<uint32_t>(d)) != d) return false;
  *out = static_cast<uint32_t>(d);
  return true;
}

// The index of a key: an immediate integer of 0 or more, or decimal digits without a leading 0 up to
// 4294967294. False for any other key.
bool IndexOf(js_Value key, uint32_t* out) {
  if (js_isInt(key)) {
    if (js_intValue(key) < 0) return false;
    *out = static_cast<uint32_t>(js_intValue(key));
    return true;
  }
  if (!js_isString(key)) return false;
  const js_String* s = js_stringOf(key);
  const uint16_t* u = js_stringChars(s);
  if (s->length == 0 || s->length > 10 || (u[0] == '0' && s->length > 1)) return false;
  uint64_t n = 0;
  for (int i = 0; i < s->length; ++i) {
    if (u[i] < '0' || u[i] > '9') return false;
    n = n * 10 + (u[i] - '0');
  }
  if (n > 4294967294ull) return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

js_Value ArrayGet(js_Context* cx, js_Object* obj, js_Value key) {
  if (key == js_predefinedAtom(JS_ATOM_length)) {
    return js_newNumberFromUint(cx, reinterpret_cast<js_Array*>(obj)->length);
  }
  return js_getOwnProperty(obj, key);
}

// Removes the elements at indices from `from` up: one by one when they are few, else by a walk over
// the own keys (so a huge length costs nothing when the array is sparse).
void RemoveFrom(js_Context* cx, js_Object* obj, uint32_t from, uint32_t to) {
  js_truncateElements(obj, from);
  if (to - from <= 4096) {
    for (uint32_t i = from; i < to; ++i) {
      js_Value key = js_toPropertyKey(cx, js_newNumberFromUint(cx, i));
      if (Failed(cx)) return;
      js_removeProperty(obj, key);
    }
    return;
  }
  std::vector<js_Value> doomed;
  for (js_Value k = js_nextEnumKey(obj, js_Value::fromWord(0)); k != js_Value::fromWord(0);
       k = js_nextEnumKey(obj, k)) {
    uint32_t index = 0;
    if (IndexOf(k, &index) && index >= from) doomed.push_back(k);
  }
  for (js_Value k : doomed) js_removeProperty(obj, k);
}

void ArrayPut(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  js_Array* a = reinterpret_cast<js_Array*>(obj);
  if (key == js_predefinedAtom(JS_ATOM_length)) {
    uint32_t length = 0;
    if (!LengthOf(value, &length)) {
      js_throwTypeError(cx, JS_UNDEFINED);
      return;
    }
    if (length < a->length) RemoveFrom(cx, obj, length, a->length);
    a->length = length;
    return;
  }
  uint32_t index = 0;
  if (!js_defineOrRaise(cx, obj, key, value, JS_PROP_KEEP)) return;
  if (IndexOf(key, &index) && index >= a->length) a->length = index + 1;
}

int ArrayCanPut(js_Context*, js_Object* obj, js_Value key) {
  return key == js_predefinedAtom(JS_ATOM_length) || js_ownWritable(obj, key);
}

// ---- helpers of the generic methods

js_Value IndexKey(js_Context* cx, uint32_t i) {
  if (i <= static_cast<uint32_t>(JS_INT_MAX)) return js_makeInt(static_cast<int32_t>(i));
  return js_toPropertyKey(cx, js_newNumberFromUint(cx, i));
}

// The element at i; JS_NOVALUE when absent.
js_Value GetAt(js_Context* cx, js_Value o, uint32_t i) {
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return JS_NOVALUE;
  js_RootGuard guard(cx);
  guard.push(key);
  return js_getProperty(cx, o, key);
}

void PutAt(js_Context* cx, js_Value o, uint32_t i, js_Value v) {
  js_RootGuard guard(cx);
  guard.push(v);
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return;
  guard.push(key);
  js_putProperty(cx, o, key, v);
}

void DeleteAt(js_Context* cx, js_Value o, uint32_t i) {
  if (!js_isObject(o)) return;
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return;
  js_RootGuard guard(cx);
  guard.push(key);
  js_deleteProperty(cx, js_objectOf(o), key);
}

// Moves element from to to (deleting to when from is absent).
void MoveElement(js_Context* cx, js_Value o, uint32_t from, uint32_t to) {
  js_Value v = GetAt(cx, o, from);
  if (Failed(cx)) return;
  if (v == JS_NOVALUE) {
    DeleteAt(cx, o, to);
  } else {
    PutAt(cx, o, to, v);
  }
}

uint32_t LengthProperty(js_Context* cx, js_Value o) {
  js_Value len = js_getProperty(cx, o, js_predefinedAtom(JS_ATOM_length));
  if (Failed(cx) || len == JS_NOVALUE) return 0;
  js_RootGuard guard(cx);
  guard.push(len);
  return js_toUint32(cx, len);
}

void SetLength(js_Context* cx, js_Value o, double length) {
  js_Value n = js_newNumber(cx, length);
  if (Failed(cx)) return;
  js_RootGuard guard(cx);
  guard.push(n);
  js_putProperty(cx, o, js_predefinedAtom(JS_ATOM_length), n);
}

// this for the methods that change it: objects as they are, primitives wrapped.
js_Value ThisObject(js_Context* cx, const js_CallRecord* call) {
  if (js_isObject(call->thisv)) return call->thisv;
  return js_toObject(cx, call->thisv);
}

// A relative position of slice and splice: negative counts from the end. 0 when the conversion threw
// (the caller sees the exception).
uint32_t Position(js_Context* cx, js_Value v, uint32_t length) {
  const double d = js_valueToDouble(js_toInteger(cx, v));
  if (Failed(cx) || d != d) return 0;
  if (d < 0) return d + length < 0 ? 0 : static_cast<uint32_t>(d + length);
  return d > length ? length : static_cast<uint32_t>(d);
}

js_Value NewArrayValue(js_Context* cx, uint32_t length) {
  js_Object* a = js_newArray(cx, length);
  return a ? js_objectValue(a) : OutOfMemory(cx);
}

// The generic methods' start: this as an object, rooted in guard, and its length. False when either
// threw.
bool ThisAndLength(js_Context* cx, const js_CallRecord* call, js_RootGuard& guard, js_Value* o, uint32_t* length) {
  *o = ThisObject(cx, call);
  if (Failed(cx)) return false;
  guard.push(*o);
  *length = LengthProperty(cx, *o);
  return !Failed(cx);
}

// Appends the elements start..end-1 of source to out, absent ones as holes' values. False when a read
// or the append threw.
bool AppendElements(js_Context* cx, js_Object* out, js_Value source, uint32_t start, uint32_t end) {
  for (uint32_t i = start; i < end; ++i) {
    if (!js_countStep(cx)) return false;
    js_Value e = GetAt(cx, source, i);
    if (Failed(cx)) return false;
    js_RootGuard inner(cx);
    inner.push(e);
    js_arrayAppend(cx, out, e);
    if (Failed(cx)) return false;
  }
  return true;
}

// ---- Array.prototype

js_Value Join(js_Context* cx, js_Value o, js_Value separator, bool locale) {
  js_RootGuard guard(cx);
  js_Value sep = js_predefinedAtom(JS_ATOM_Zero);  // replaced below
  if (separator == JS_UNDEFINED || locale) {
    sep = js_newStringFromCString(cx, ",", 1);
  } else {
    sep = js_toString(cx, separator);
  }
  if (Failed(cx) || !js_isString(sep)) return OutOfMemory(cx);
  guard.push(sep);
  const uint32_t length = LengthProperty(cx, o);
  if (Failed(cx)) return JS_UNDEFINED;
  js_TextBuf* buf = js_newTextBuf();
  if (!buf) return OutOfMemory(cx);
  js_Value result = JS_UNDEFINED;
  uint32_t i = 0;
  for (; i < length; ++i) {
    // each element counts as a step; text that no longer fits ends the join with out of memory
    if (!js_countStep(cx)) break;
    if (buf->failed) {
      OutOfMemory(cx);
      break;
    }
    if (i > 0) js_textBufAppendString(buf, sep);
    js_Value e = GetAt(cx, o, i);
    if (Failed(cx)) break;
    if (e == JS_NOVALUE || e == JS_UNDEFINED || e == JS_NULL) continue;
    js_RootGuard inner(cx);
    inner.push(e);
    js_Value text;
    if (locale) {
      js_Value obj = js_toObject(cx, e);
      if (Failed(cx)) break;
      inner.push(obj);
      js_Value f = js_getProperty(cx, obj, js_predefinedAtom(JS_ATOM_toLocaleString));
      if (Failed(cx)) break;
      if (!js_isFunction(f)) continue;
      inner.push(f);
      text = js_callFunction(cx, f, nullptr, obj, 0);
      if (Failed(cx)) break;
      if (!js_isString(text)) continue;
    } else {
      text = js_toString(cx, e);
      if (Failed(cx)) break;
    }
    js_textBufAppendString(buf, text);
  }
  if (i == length) result = js_newStringFromBuf(cx, buf);
  js_freeTextBuf(buf);
  return result;
}

js_Value ArrayToString(js_Context* cx, const js_CallRecord* call) { return Join(cx, call->thisv, JS_UNDEFINED, false); }
js_Value ArrayToLocaleString(js_Context* cx, const js_CallRecord* call) {
  return Join(cx, call->thisv, JS_UNDEFINED, true);
}
js_Value ArrayJoin(js_Context* cx, const js_CallRecord* call) { return Join(cx, call->thisv, call->args[0], false); }

js_Value ArrayConcat(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value result = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(result);
  js_Object* out = js_objectOf(result);
  for (int k = -1; k < call->argc; ++k) {
    const js_Value item = k < 0 ? call->thisv : call->argv[k];
    if (js_arrayOf(item)) {
      if (!AppendElements(cx, out, item, 0, js_arrayOf(item)->length)) return JS_UNDEFINED;
    } else {
      js_arrayAppend(cx, out, item);
      if (Failed(cx)) return JS_UNDEFINED;
    }
  }
  return result;
}

// pop and shift: the last or the first element taken out (for shift the others move down one).
js_Value TakeElement(js_Context* cx, const js_CallRecord* call, bool first) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  if (length == 0) {
    SetLength(cx, o, 0);
    return JS_UNDEFINED;
  }
  js_Value e = GetAt(cx, o, first ? 0 : length - 1);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(e);
  for (uint32_t i = 1; first && i < length && js_countStep(cx); ++i) MoveElement(cx, o, i, i - 1);
  if (Failed(cx)) return JS_UNDEFINED;
  DeleteAt(cx, o, length - 1);
  if (Failed(cx)) return JS_UNDEFINED;
  SetLength(cx, o, length - 1.0);
  return e == JS_NOVALUE ? JS_UNDEFINED : e;
}

js_Value ArrayPop(js_Context* cx, const js_CallRecord* call) { return TakeElement(cx, call, false); }

js_Value ArrayPush(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t start;
  if (!ThisAndLength(cx, call, guard, &o, &start)) return JS_UNDEFINED;
  double length = start;
  for (int i = 0; i < call->argc; ++i, ++length) {
    js_Value key = js_toPropertyKey(cx, js_newNumber(cx, length));
    if (Failed(cx)) return JS_UNDEFINED;
    js_RootGuard inner(cx);
    inner.push(key);
    js_putProperty(cx, o, key, call->argv[i]);
    if (Failed(cx)) return JS_UNDEFINED;
  }
  SetLength(cx, o, length);
  return Failed(cx) ? JS_UNDEFINED : js_newNumber(cx, length);
}

js_Value ArrayReverse(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  for (uint32_t i = 0; i < length / 2 && js_countStep(cx); ++i) {
    const uint32_t j = length - 1 - i;
    js_RootGuard inner(cx);
    js_Value a = GetAt(cx, o, i);
    inner.push(a);
    js_Value b = GetAt(cx, o, j);
    inner.push(b);
    if (Failed(cx)) break;
    if (b == JS_NOVALUE) {
      DeleteAt(cx, o, i);
    } else {
      PutAt(cx, o, i, b);
    }
    if (a == JS_NOVALUE) {
      DeleteAt(cx, o, j);
    } else {
      PutAt(cx, o, j, a);
    }
  }
  return Failed(cx) ? JS_UNDEFINED : o;
}

js_Value ArrayShift(js_Context* cx, const js_CallRecord* call) { return TakeElement(cx, call, true); }

js_Value ArraySlice(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  const js_Value o = call->thisv;
  const uint32_t length = LengthProperty(cx, o);
  if (Failed(cx)) return JS_UNDEFINED;
  const uint32_t start = Position(cx, call->args[0], length);
  const uint32_t end = call->args[1] == JS_UNDEFINED ? length : Position(cx, call->args[1], length);
  if (Failed(cx)) return JS_UNDEFINED;
  js_Value result = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(result);
  return AppendElements(cx, js_objectOf(result), o, start, end) ? result : JS_UNDEFINED;
}

js_Value ArraySplice(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  const uint32_t start = Position(cx, call->args[0], length);
  double count = call->argc < 2 ? 0 : js_valueToDouble(js_toInteger(cx, call->args[1]));
  if (Failed(cx)) return JS_UNDEFINED;
  if (count < 0) count = 0;
  if (count > length - start) count = length - start;
  const uint32_t removed = static_cast<uint32_t>(count);
  const uint32_t items = call->argc > 2 ? static_cast<uint32_t>(call->argc - 2) : 0;
  js_Value result = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(result);
  if (!AppendElements(cx, js_objectOf(result), o, start, start + removed)) return JS_UNDEFINED;
  if (items < removed) {
    for (uint32_t i = start; i < length - removed && js_countStep(cx); ++i) MoveElement(cx, o, i + removed, i + items);
    for (uint32_t i = length; i > length - removed + items && js_countStep(cx); --i) DeleteAt(cx, o, i - 1);
  } else if (items > removed) {
    for (uint32_t i = length - removed; i > start && js_countStep(cx); --i) {
      MoveElement(cx, o, i + removed - 1, i + items - 1);
    }
  }
  for (uint32_t i = 0; i < items && !Failed(cx); ++i) PutAt(cx, o, start + i, call->argv[2 + i]);
  if (Failed(cx)) return JS_UNDEFINED;
  SetLength(cx, o, static_cast<double>(length) - removed + items);
  return Failed(cx) ? JS_UNDEFINED : result;
}

js_Value ArrayUnshift(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  const uint32_t n = static_cast<uint32_t>(call->argc);
  if (n == 0) return js_newNumberFromUint(cx, length);
  for (uint32_t i = length; i > 0 && js_countStep(cx); --i) MoveElement(cx, o, i - 1, i - 1 + n);
  for (uint32_t i = 0; i < n && !Failed(cx); ++i) PutAt(cx, o, i, call->argv[i]);
  if (Failed(cx)) return JS_UNDEFINED;
  SetLength(cx, o, static_cast<double>(length) + n);
  return Failed(cx) ? JS_UNDEFINED : js_newNumber(cx, static_cast<double>(length) + n);
}

// sort's order of two elements: absent ones last, then undefined, the others by the compare function
// or by their texts unit by unit.
struct SortOrder {
  js_Context* cx;
  js_Value compare;  // undefined: by text
  js_Value self;
  const std::vector<js_Value>* texts;  // the text of each element when there is no compare function

  int operator()(const std::vector<js_Value>& values, uint32_t a, uint32_t b) const {
    const js_Value x = values[a], y = values[b];
    if (x == JS_NOVALUE || y == JS_NOVALUE) return (x == JS_NOVALUE) - (y == JS_NOVALUE);
    if (x == JS_UNDEFINED || y == JS_UNDEFINED) return (x == JS_UNDEFINED) - (y == JS_UNDEFINED);
    if (compare == JS_UNDEFINED) return js_compareStrings(js_stringOf((*texts)[a]), js_stringOf((*texts)[b]));
    js_ValueArray* args = js_newValueArray(2, JS_UNDEFINED);
    if (!args) {
      OutOfMemory(cx);
      return 0;
    }
    js_valueArrayData(args)[0] = x;
    js_valueArrayData(args)[1] = y;
    js_Value r = js_callFunction(cx, compare, args, self, 0);
    if (Failed(cx)) return 0;
    if (js_isInt(r)) return js_intValue(r) > 0 ? 1 : js_intValue(r) < 0 ? -1 : 0;
    if (js_isBoxedNumber(r) || r == JS_POSINF || r == JS_NEGINF) {
      const double d = js_valueToDouble(r);
      return d > 0 ? 1 : d < 0 ? -1 : 0;
    }
    return 0;
  }
};

js_Value ArraySort(js_Context* cx, const js_CallRecord* call) {
  js_Value o = ThisObject(cx, call);
  if (Failed(cx)) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  guard.push(o);
  const js_Value compare = call->args[0];
  if (compare != JS_UNDEFINED && !js_isFunction(compare)) return js_throwTypeError(cx, JS_UNDEFINED);
  const uint32_t length = LengthProperty(cx, o);
  if (Failed(cx)) return JS_UNDEFINED;
  // The values (and their texts) are kept alive in an array of their own while the sort runs.
  js_Value keep = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(keep);
  std::vector<js_Value> values, texts;
  for (uint32_t i = 0; i < length; ++i) {
    if (!js_countStep(cx)) return JS_UNDEFINED;
    js_Value e = GetAt(cx, o, i);
    if (Failed(cx)) return JS_UNDEFINED;
    js_arrayAppend(cx, js_objectOf(keep), e == JS_NOVALUE ? JS_NULL : e);
    values.push_back(e);
    if (compare == JS_UNDEFINED) {
      js_Value t = e == JS_NOVALUE || e == JS_UNDEFINED ? js_emptyString() : js_toString(cx, e);
      if (Failed(cx)) return JS_UNDEFINED;
      js_arrayAppend(cx, js_objectOf(keep), t);
      texts.push_back(t);
    }
    if (Failed(cx)) return JS_UNDEFINED;
  }
  // A bottom-up merge sort over indices.
  const SortOrder order{cx, compare, o, &texts};
  std::vector<uint32_t> idx(length), tmp(length);
  for (uint32_t i = 0; i < length; ++i) idx[i] = i;
  for (uint32_t width = 1; width < length && !Failed(cx); width *= 2) {
    for (uint32_t lo = 0; lo < length && !Failed(cx); lo += 2 * width) {
      const uint32_t mid = lo + width < length ? lo + width : length;
      const uint32_t hi = lo + 2 * width < length && lo + 2 * width > lo ? lo + 2 * width : length;
      uint32_t a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        if (!js_countStep(cx)) return JS_UNDEFINED;
        tmp[k++] = order(values, idx[b], idx[a]) < 0 ? idx[b++] : idx[a++];
        if (Failed(cx)) return JS_UNDEFINED;
      }
      while (a < mid) tmp[k++] = idx[a++];
      while (b < hi) tmp[k++] = idx[b++];
    }
    idx.swap(tmp);
  }
  if (Failed(cx)) return JS_UNDEFINED;
  for (uint32_t i = 0; i < length && js_countStep(cx); ++i) {
    const js_Value v = values[idx[i]];
    if (v == JS_NOVALUE) {
      DeleteAt(cx, o, i);
    } else {
      PutAt(cx, o, i, v);
    }
  }
  return Failed(cx) ? JS_UNDEFINED : o;
}

const js_MethodSpec kArrayMethods[] = {
    {"toString", ArrayToString, 0}, {"toLocaleString", ArrayToLocaleString, 0},
    {"concat", ArrayConcat, 1},     {"join", ArrayJoin, 1},
    {"pop", ArrayPop, 0},           {"push", ArrayPush, 1},
    {"reverse", ArrayReverse, 0},   {"shift", ArrayShift, 0},
    {"slice", ArraySlice, 2},       {"sort", ArraySort, 1},
    {"splice", ArraySplice, 2},     {"unshift", ArrayUnshift, 1},
};

const js_MethodSpec kFunctionMethods[] = {
    {"toString", js_functionToString, 0},
    {"apply", js_functionApply, 2},
    {"call", js_functionCall, 1},
};

// this for apply and call: the global object for undefined and null, else the value as an object.
js_Value CallThis(js_Context* cx, js_Value v) {
  if (v == JS_UNDEFINED || v == JS_NULL) return cx->global;
  return js_toObject(cx, v);
}

// The parameter text of the Function constructor as names: identifiers separated by commas, white
// space and line breaks around them allowed. False when it is anything else.
bool ParameterNames(js_Context* cx, const js_String* s, js_NameList* names) {
  const uint16_t* u = js_stringChars(s);
  const int n = s->length;
  int i = 0;
  auto skip = [&] {
    while (i < n && js_isSpaceOrLineTerminator(u[i])) ++i;
  };
  skip();
  if (i == n) return true;
  for (;;) {
    const int start = i;
    while (i < n && (js_isWordChar(u[i]) || (u[i] >= 0x80 && !js_isSpaceOrLineTerminator(u[i]) && u[i] != ','))) ++i;
    if (i == start || js_decimalDigit(u[start]) >= 0) return false;
    js_Value name = js_atomizeChars(cx, u + start, i - start);
    if (Failed(cx) || !js_isString(name)) return false;
    js_nameListAdd(names, name);
    skip();
    if (i == n) return true;
    if (u[i] != ',') return false;
    ++i;
    skip();
  }
}

}  // namespace

const js_Class js_arrayClass = {"array",  JS_CLASS_ARRAY, js_objectMark, js_objectFinalize,
                                ArrayGet, ArrayPut,       ArrayCanPut,   nullptr};

void js_initArrayPool() { js_registerClassPool(&js_arrayClass, sizeof(js_Array), 32, 32); }

js_Array* js_arrayOf(js_Value v) {
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_arrayClass) return nullptr;
  return reinterpret_cast<js_Array*>(js_objectOf(v));
}

js_Object* js_newArray(js_Context* cx, uint32_t length) {
  auto* a = static_cast<js_Array*>(js_allocCell(cx, JS_CLASS_ARRAY));
  if (!a) return nullptr;
  js_Object* proto = js_standardPrototype(JS_ATOM_Array);
  js_initElementObject(&a->base, JS_ATOM_Array, proto ? proto : js_standardPrototype(JS_ATOM_Object));
  a->length = length;
  return &a->base.header;
}

void js_arrayAppend(js_Context* cx, js_Object* array, js_Value value) {
  if (!array || js_classOf(array) != &js_arrayClass) return;
  js_Array* a = reinterpret_cast<js_Array*>(array);
  if (value != JS_NOVALUE) {
    js_Value key = IndexKey(cx, a->length);
    if (Failed(cx)) return;
    js_RootGuard guard(cx);
    guard.push(value);
    guard.push(key);
    if (!js_defineOrRaise(cx, array, key, value, 0)) return;
  }
  ++a->length;
}

int js_initFunctionClass(js_Context* cx, js_Object* global) {
  return js_initStandardClass(cx, global, JS_ATOM_Function, js_standardPrototype(JS_ATOM_Function),
                              js_functionConstructor, 1, kFunctionMethods,
                              static_cast<int>(std::size(kFunctionMethods))) != nullptr;
}

int js_initArrayClass(js_Context* cx, js_Object* global) {
  auto* proto = static_cast<js_Array*>(js_allocCell(cx, JS_CLASS_ARRAY));
  if (!proto) return 0;
  js_initElementObject(&proto->base, JS_ATOM_Array, js_standardPrototype(JS_ATOM_Object));
  proto->length = 0;
  return js_initStandardClass(cx, global, JS_ATOM_Array, &proto->base.header, js_arrayConstructor, 1, kArrayMethods,
                              static_cast<int>(std::size(kArrayMethods))) != nullptr;
}

js_Value js_arrayConstructor(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  if (call->argc == 1 && js_isNumber(call->args[0])) {
    uint32_t length = 0;
    const js_Value n = call->args[0];
    if (!LengthOf(n, &length)) {
      js_Value text = js_toString(cx, n);
      if (Failed(cx)) return JS_UNDEFINED;
      js_Object* e = js_newError(cx, text, JS_ATOM_RangeError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
      return JS_UNDEFINED;
    }
    return NewArrayValue(cx, length);
  }
  js_Value result = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(result);
  for (int i = 0; i < call->argc && !Failed(cx); ++i) js_arrayAppend(cx, js_objectOf(result), call->argv[i]);
  return Failed(cx) ? JS_UNDEFINED : result;
}

js_Value js_functionConstructor(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_NameList* names = js_newNameList();
  if (!names) return OutOfMemory(cx);
  bool ok = true;
  for (int i = 0; ok && i + 1 < call->argc; ++i) {
    const js_String* s = js_toStringCell(cx, call->argv[i]);
    if (!s) {
      js_freeNameList(names);
      return JS_UNDEFINED;
    }
    ok = ParameterNames(cx, s, names);
  }
  const js_Value bodyText = call->argc > 0 ? js_toString(cx, call->argv[call->argc - 1]) : js_emptyString();
  if (Failed(cx) || !ok || !js_isString(bodyText)) {
    js_freeNameList(names);
    if (!Failed(cx)) {
      js_Object* e = js_newError(cx, JS_UNDEFINED, JS_ATOM_SyntaxError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
    }
    return JS_UNDEFINED;
  }
  guard.push(bodyText);
  js_ValueArray* params = names->count > 0 ? js_newValueArray(names->count, JS_UNDEFINED) : nullptr;
  if (!params && names->count > 0) {
    js_freeNameList(names);
    return OutOfMemory(cx);
  }
  for (int i = 0; params && i < names->count; ++i) js_valueArrayData(params)[i] = names->items[i];
  js_freeNameList(names);

  // The body text is parsed as a program and compiled as the body of a function over the names.
  const js_String* s = js_stringOf(bodyText);
  js_UnitSource source{js_stringChars(s), js_stringChars(s) + s->length};
  js_Reader* reader = js_newReader(js_readUtf16Unit, &source, JS_ENC_UNITS);
  js_Parser* p = reader ? js_newParser(cx, reader) : nullptr;
  if (!p) {
    if (reader) js_freeReader(reader);
    js_freeValueArray(params);
    return OutOfMemory(cx);
  }
  js_ParseRoot* mark = cx->parseRoots;
  js_Function* fn = nullptr;
  js_Node* tree = js_peekToken(p) != JS_TOK_EOF ? js_parseProgram(cx, p, 0) : nullptr;
  if (p->errors || Failed(cx)) {
    if (!Failed(cx)) {
      js_Object* e = js_newError(cx, JS_UNDEFINED, JS_ATOM_SyntaxError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
    }
  } else {
    js_NameList* locals = js_newNameList();
    js_ValueArray* localArray = nullptr;
    if (locals) {
      js_listLocals(tree, locals);
      localArray = locals->count > 0 ? js_newValueArray(locals->count, JS_UNDEFINED) : nullptr;
      for (int i = 0; localArray && i < locals->count; ++i) js_valueArrayData(localArray)[i] = locals->items[i];
    }
    if (!locals || (!localArray && locals->count > 0)) {
      OutOfMemory(cx);
    } else {
      fn = js_compileFunction(cx, tree, JS_UNDEFINED, params, localArray);
    }
    js_freeNameList(locals);
    js_freeValueArray(localArray);
  }
  js_freeNode(tree);
  js_listFreeUntil(cx, mark);
  js_freeParser(p);
  js_freeValueArray(params);
  if (!fn || Failed(cx)) return JS_UNDEFINED;
  const js_Value fv = js_objectValue(&fn->header);
  guard.push(fv);
  fn->scope = cx->scope;
  js_holdChain(cx->scope);
  js_Object* proto = js_newObject(cx, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return OutOfMemory(cx);
  guard.push(js_objectValue(proto));
  if (!js_defineOrRaise(cx, proto, js_predefinedAtom(JS_ATOM_constructor), fv, JS_PROP_DONTENUM) ||
      !js_defineOrRaise(cx, &fn->header, js_predefinedAtom(JS_ATOM_prototype), js_objectValue(proto),
                        JS_PROP_PERMANENT) ||
      !js_defineOrRaise(cx, &fn->header, js_predefinedAtom(JS_ATOM_arguments), JS_NULL, JS_PROP_PERMANENT))
    return JS_UNDEFINED;
  return fv;
}

js_Value js_functionToString(js_Context* cx, const js_CallRecord* call) {
  std::string text = "function";
  js_Value name = JS_UNDEFINED;
  if (js_Function* f = js_functionOf(call->thisv)) {
    name = f->script->name;
    text = js_isString(name) ? "function " : "function";
    js_TextBuf* buf = js_newTextBuf();
    if (!buf) return OutOfMemory(cx);
    js_textBufAppendAscii(buf, text.c_str());
    if (js_isString(name)) js_textBufAppendString(buf, name);
    js_textBufAppendAscii(buf, "(");
    for (int i = 0; i < f->script->paramCount; ++i) {
      if (i) js_textBufAppendAscii(buf, ",");
      js_Value p = js_getOwnProperty(&f->script->slots, js_makeInt(i));
      if (js_isString(p)) {
        js_textBufAppendString(buf, p);
      } else {
        js_textBufAppendAscii(buf, "?");
      }
    }
    js_textBufAppendAscii(buf, "){[byte code]}");
    js_Value s = js_newStringFromBuf(cx, buf);
    js_freeTextBuf(buf);
    return s;
  }
  if (js_NativeFunction* nf = js_nativeFunctionOf(call->thisv)) {
    js_TextBuf* buf = js_newTextBuf();
    if (!buf) return OutOfMemory(cx);
    js_textBufAppendAscii(buf, js_isString(nf->name) && js_stringOf(nf->name)->length ? "function " : "function");
    if (js_isString(nf->name)) js_textBufAppendString(buf, nf->name);
    js_textBufAppendAscii(buf, "(");
    for (int i = 0; i < nf->argCount; ++i) {
      if (i) js_textBufAppendAscii(buf, ",");
      js_textBufAppend(buf, static_cast<uint16_t>('a' + i));
    }
    js_textBufAppendAscii(buf, "){[native]}");
    js_Value s = js_newStringFromBuf(cx, buf);
    js_freeTextBuf(buf);
    return s;
  }
  return js_newStringFromCString(cx, "function(){}", 0);
}

js_Value js_functionApply(js_Context* cx, const js_CallRecord* call) {
  if (!js_isFunction(call->thisv)) return js_throwTypeError(cx, JS_UNDEFINED);
  js_RootGuard guard(cx);
  js_Value self = CallThis(cx, call->args[0]);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(self);
  const js_Value list = call->args[1];
  js_ValueArray* args = nullptr;
  if (list != JS_UNDEFINED && list != JS_NULL) {
    const bool isArguments = js_isObject(list) && js_classOf(js_objectOf(list))->id == JS_CLASS_SCOPE;
    if (!js_arrayOf(list) && !isArguments) return js_throwTypeError(cx, JS_UNDEFINED);
    const uint32_t n = LengthProperty(cx, list);
    if (Failed(cx)) return JS_UNDEFINED;
    if (n > 65536) return js_throwTypeError(cx, JS_UNDEFINED);
    if (n > 0) {
      args = js_newValueArray(static_cast<int>(n), JS_UNDEFINED);
      if (!args) return OutOfMemory(cx);
      for (uint32_t i = 0; i < n; ++i) {
        js_Value e = GetAt(cx, list, i);
        if (Failed(cx)) {
          js_freeValueArray(args);
          return JS_UNDEFINED;
        }
        js_valueArrayData(args)[i] = e == JS_NOVALUE ? JS_UNDEFINED : e;
      }
    }
  }
  js_Value r = js_callFunction(cx, call->thisv, args, self, 0);
  return Failed(cx) || r == JS_NOVALUE ? JS_UNDEFINED : r;
}

js_Value js_functionCall(js_Context* cx, const js_CallRecord* call) {
  if (!js_isFunction(call->thisv)) return js_throwTypeError(cx, JS_UNDEFINED);
  js_RootGuard guard(cx);
  js_Value self = CallThis(cx, call->args[0]);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(self);
  js_ValueArray* args = nullptr;
  if (call->argc > 1) {
    args = js_newValueArray(call->argc - 1, JS_UNDEFINED);
    if (!args) return OutOfMemory(cx);
    for (int i = 1; i < call->argc; ++i) js_valueArrayData(args)[i - 1] = call->argv[i];
  }
  js_Value r = js_callFunction(cx, call->thisv, args, self, 0);
  return Failed(cx) || r == JS_NOVALUE ? JS_UNDEFINED : r;
}
