// Function and Array.
#include "browser/script/jsArray.h"

#include <algorithm>
#include <cstdint>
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

// The whole number a key names: an immediate integer of 0 or more, or decimal digits without a
// leading 0 up to 2^53. False for any other key.
bool NumericKey(js_Value key, uint64_t* out) {
  if (js_isInt(key)) {
    if (js_intValue(key) < 0) return false;
    *out = static_cast<uint64_t>(js_intValue(key));
    return true;
  }
  if (!js_isString(key)) return false;
  const js_String* s = js_stringOf(key);
  const uint16_t* u = js_stringChars(s);
  if (s->length == 0 || s->length > 16 || (u[0] == '0' && s->length > 1)) return false;
  uint64_t n = 0;
  for (int i = 0; i < s->length; ++i) {
    if (u[i] < '0' || u[i] > '9') return false;
    n = n * 10 + (u[i] - '0');
  }
  if (n > (uint64_t{1} << 53)) return false;
  *out = n;
  return true;
}

// The array index a key names: a whole number up to 4294967294. False for any other key.
bool IndexOf(js_Value key, uint32_t* out) {
  uint64_t n = 0;
  if (!NumericKey(key, &n) || n > 4294967294ull) return false;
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
    // any value that converts to a whole number from 0 to 2^32 - 1; a RangeError for the others
    js_RootGuard guard(cx);
    guard.push(value);
    const js_Value n = js_toNumber(cx, value);
    if (Failed(cx)) return;
    const double d = js_valueToDouble(n);
    if (!(d >= 0 && d <= 4294967295.0) || d != static_cast<double>(static_cast<uint32_t>(d))) {
      js_Object* e = js_newErrorText(cx, "invalid array length", JS_ATOM_RangeError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
      return;
    }
    const uint32_t length = static_cast<uint32_t>(d);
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

// The positions of the generic methods reach 2^32 - 1 and, with what unshift, splice and concat add,
// beyond: they are 64-bit, and the key of one past the array indices is the number's text.
js_Value IndexKey(js_Context* cx, uint64_t i) {
  if (i <= static_cast<uint64_t>(JS_INT_MAX)) return js_makeInt(static_cast<int32_t>(i));
  const js_Value n = js_newNumber(cx, static_cast<double>(i));
  if (Failed(cx)) return JS_UNDEFINED;
  return js_toPropertyKey(cx, n);
}

// The element at i; JS_NOVALUE when absent.
js_Value GetAt(js_Context* cx, js_Value o, uint64_t i) {
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return JS_NOVALUE;
  js_RootGuard guard(cx);
  guard.push(key);
  return js_getProperty(cx, o, key);
}

void PutAt(js_Context* cx, js_Value o, uint64_t i, js_Value v) {
  js_RootGuard guard(cx);
  guard.push(v);
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return;
  guard.push(key);
  js_putProperty(cx, o, key, v);
}

void DeleteAt(js_Context* cx, js_Value o, uint64_t i) {
  if (!js_isObject(o)) return;
  js_Value key = IndexKey(cx, i);
  if (Failed(cx)) return;
  js_RootGuard guard(cx);
  guard.push(key);
  js_deleteProperty(cx, js_objectOf(o), key);
}

// Moves element from to to (deleting to when from is absent).
void MoveElement(js_Context* cx, js_Value o, uint64_t from, uint64_t to) {
  js_Value v = GetAt(cx, o, from);
  if (Failed(cx)) return;
  if (v == JS_NOVALUE) {
    DeleteAt(cx, o, to);
  } else {
    PutAt(cx, o, to, v);
  }
}

// What one element's step of a built-in counts against the instruction budget: about its cost beside
// an instruction of the interpreter's, so that a built-in holds the thread no longer than a loop of
// the same budget. Beyond the immediate integers an index's key is made as text and interned, which
// costs far more.
constexpr int64_t kElementSteps = 5;
constexpr int64_t kFarElementSteps = 256;

bool StepAt(js_Context* cx, uint64_t i) {
  return js_countSteps(cx, i > static_cast<uint64_t>(JS_INT_MAX) ? kFarElementSteps : kElementSteps) != 0;
}

// A walk over more indices than this looks at the keys there are instead, when they can be listed: a
// sparse array of a huge length costs what its elements cost, as in the engines of the time.
constexpr uint64_t kSparseWalk = 1024;

// Whether every element o has, own or inherited, is a stored property its keys list: ordinary objects
// and arrays all along the prototype chain. A class that answers reads itself (host objects, the
// arguments object, functions, regular expressions) may answer elements no key lists.
bool ElementsListable(js_Value o) {
  if (!js_isObject(o)) return false;
  for (js_Object* p = js_objectOf(o); p; p = js_protoOf(p)) {
    const js_Class* cls = js_classOf(p);
    if (cls->getProperty && cls != &js_arrayClass) return false;
  }
  return true;
}

// The indices from lo up to hi - 1 at which o or its prototypes (own: o alone) have a property,
// ascending, each once. Each key looked at counts a step. False when the count ended the walk.
bool PresentIndices(js_Context* cx, js_Value o, uint64_t lo, uint64_t hi, bool own, std::vector<uint64_t>* out) {
  out->clear();
  for (js_Object* p = js_objectOf(o); p; p = own ? nullptr : js_protoOf(p)) {
    for (js_Value k = js_nextOwnKey(p, JS_UNDEFINED); k != JS_UNDEFINED; k = js_nextOwnKey(p, k)) {
      if (!js_countStep(cx)) return false;
      uint64_t i = 0;
      if (NumericKey(k, &i) && i >= lo && i < hi) out->push_back(i);
    }
  }
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return true;
}

// Whether a walk over lo..hi - 1 of o goes by the keys there are.
bool WalkByKeys(js_Value o, uint64_t lo, uint64_t hi) {
  return hi > lo && hi - lo > kSparseWalk && ElementsListable(o);
}

// A method's walk over the indices from lo up to hi - 1 (down: from hi - 1 down to lo), each index
// visited counting its step. Over a long range of an object whose elements can be listed it visits
// only the indices i where o or its prototypes have a property at i or at i + delta: a move from i to
// i + delta reads the one and writes or deletes the other, and changes nothing where neither is. The
// moves change no index the walk has still to read, so the indices are found before it starts.
class IndexWalk {
 public:
  IndexWalk(js_Context* cx, js_Value o, uint64_t lo, uint64_t hi, bool down, int64_t delta = 0)
      : cx_(cx), lo_(lo), hi_(hi), down_(down), next_(down ? hi : lo) {
    if (hi <= lo) {
      done_ = true;
      return;
    }
    byKeys_ = WalkByKeys(o, lo, hi);
    if (!byKeys_) return;
    // the walk is a step even over no element
    std::vector<uint64_t> present;
    if (!js_countStep(cx) || !PresentIndices(cx, o, 0, UINT64_MAX, false, &present)) {
      done_ = true;
      return;
    }
    for (const uint64_t k : present) {
      if (k >= lo && k < hi) indices_.push_back(k);
      // the index that moves to k
      if (delta >= 0 ? k >= lo + static_cast<uint64_t>(delta) : true) {
        const uint64_t from = delta >= 0 ? k - static_cast<uint64_t>(delta) : k + static_cast<uint64_t>(-delta);
        if (from >= lo && from < hi) indices_.push_back(from);
      }
    }
    std::sort(indices_.begin(), indices_.end());
    indices_.erase(std::unique(indices_.begin(), indices_.end()), indices_.end());
    if (down) std::reverse(indices_.begin(), indices_.end());
  }

  // The next index; false at the end, or when a step's count or the caller's work raised.
  bool Next(uint64_t* i) {
    if (done_ || Failed(cx_)) return false;
    if (byKeys_) {
      if (at_ == indices_.size()) return false;
      *i = indices_[at_++];
    } else {
      if (next_ == (down_ ? lo_ : hi_)) return false;
      *i = down_ ? --next_ : next_++;
    }
    if (StepAt(cx_, *i)) return true;
    done_ = true;
    return false;
  }

 private:
  js_Context* cx_;
  uint64_t lo_, hi_;
  bool down_;
  uint64_t next_;
  bool byKeys_ = false;
  bool done_ = false;
  std::vector<uint64_t> indices_;
  size_t at_ = 0;
};

// Deletes o's own elements from lo up to hi - 1.
void DeleteRange(js_Context* cx, js_Value o, uint64_t lo, uint64_t hi) {
  if (!WalkByKeys(o, lo, hi)) {
    for (uint64_t i = hi; i > lo && StepAt(cx, i - 1); --i) DeleteAt(cx, o, i - 1);
    return;
  }
  std::vector<uint64_t> own;
  if (!js_countStep(cx) || !PresentIndices(cx, o, lo, hi, true, &own)) return;
  for (size_t k = own.size(); k > 0 && StepAt(cx, own[k - 1]) && !Failed(cx); --k) DeleteAt(cx, o, own[k - 1]);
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

// Copies the elements start..end-1 of source into the new array out from index at on (absent ones stay
// holes); the caller sets out's length. False when a read or a store threw.
bool CopyElements(js_Context* cx, js_Object* out, uint64_t at, js_Value source, uint64_t start, uint64_t end) {
  IndexWalk walk(cx, source, start, end, false);
  for (uint64_t i = 0; walk.Next(&i);) {
    js_Value e = GetAt(cx, source, i);
    if (Failed(cx)) return false;
    if (e == JS_NOVALUE) continue;
    js_RootGuard inner(cx);
    inner.push(e);
    const js_Value key = IndexKey(cx, at + (i - start));
    if (Failed(cx)) return false;
    inner.push(key);
    if (!js_defineOrRaise(cx, out, key, e, 0)) return false;
  }
  return !Failed(cx);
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
  // the text of element i (nothing for undefined, null and an absent one); false when it threw
  auto element = [&](uint64_t i) {
    js_Value e = GetAt(cx, o, i);
    if (Failed(cx)) return false;
    if (e == JS_NOVALUE || e == JS_UNDEFINED || e == JS_NULL) return true;
    js_RootGuard inner(cx);
    inner.push(e);
    js_Value text;
    if (locale) {
      js_Value obj = js_toObject(cx, e);
      if (Failed(cx)) return false;
      inner.push(obj);
      js_Value f = js_getProperty(cx, obj, js_predefinedAtom(JS_ATOM_toLocaleString));
      if (Failed(cx)) return false;
      if (!js_isFunction(f)) return true;
      inner.push(f);
      text = js_callFunction(cx, f, nullptr, obj, 0);
      if (Failed(cx)) return false;
      if (!js_isString(text)) return true;
    } else {
      text = js_toString(cx, e);
      if (Failed(cx)) return false;
    }
    js_textBufAppendString(buf, text);
    return true;
  };
  // separators until count of them are written, one before each index after the first: each counts a
  // step (an empty one none); text that no longer fits ends the join with out of memory
  uint64_t written = 0;
  auto separators = [&](uint64_t count) {
    if (js_stringOf(sep)->length == 0) written = count;
    for (; written < count; ++written) {
      if (!js_countStep(cx)) return false;
      if (buf->failed) {
        OutOfMemory(cx);
        return false;
      }
      js_textBufAppendString(buf, sep);
    }
    return true;
  };
  bool done = true;
  if (WalkByKeys(o, 0, length)) {
    std::vector<uint64_t> present;
    done = js_countStep(cx) && PresentIndices(cx, o, 0, length, false, &present);
    for (size_t k = 0; done && k < present.size(); ++k) {
      done = separators(present[k]) && StepAt(cx, present[k]) && element(present[k]);
    }
    done = done && separators(length - 1);
  } else {
    for (uint32_t i = 0; done && i < length; ++i) done = separators(i) && StepAt(cx, i) && element(i);
  }
  if (done && buf->failed) done = OutOfMemory(cx) != JS_UNDEFINED;
  js_Value result = done ? js_newStringFromBuf(cx, buf) : JS_UNDEFINED;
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
  uint64_t n = 0;
  for (int k = -1; k < call->argc; ++k) {
    const js_Value item = k < 0 ? call->thisv : call->argv[k];
    if (const js_Array* a = js_arrayOf(item)) {
      const uint64_t length = a->length;
      if (!CopyElements(cx, out, n, item, 0, length)) return JS_UNDEFINED;
      n += length;
    } else {
      const js_Value key = IndexKey(cx, n++);
      if (Failed(cx) || !js_defineOrRaise(cx, out, key, item, 0)) return JS_UNDEFINED;
    }
  }
  SetLength(cx, result, static_cast<double>(n));
  return Failed(cx) ? JS_UNDEFINED : result;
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
  if (first) {
    IndexWalk walk(cx, o, 1, length, false, -1);
    for (uint64_t i = 0; walk.Next(&i);) MoveElement(cx, o, i, i - 1);
  }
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
  const uint64_t half = length / 2;
  // swaps element i with its mirror j; one step, counted at the far index
  auto swap = [&](uint64_t i) {
    const uint64_t j = length - 1 - i;
    if (!StepAt(cx, j)) return false;
    js_RootGuard inner(cx);
    js_Value a = GetAt(cx, o, i);
    inner.push(a);
    js_Value b = GetAt(cx, o, j);
    inner.push(b);
    if (Failed(cx)) return false;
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
    return !Failed(cx);
  };
  if (WalkByKeys(o, 0, length)) {
    // only the pairs where an element is, own or inherited
    std::vector<uint64_t> present, pairs;
    if (!js_countStep(cx) || !PresentIndices(cx, o, 0, length, false, &present)) return JS_UNDEFINED;
    for (const uint64_t k : present) {
      const uint64_t i = k < half ? k : length - 1 - k;
      if (i < half) pairs.push_back(i);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (size_t k = 0; k < pairs.size() && swap(pairs[k]); ++k) {
    }
  } else {
    for (uint64_t i = 0; i < half && swap(i); ++i) {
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
  if (!CopyElements(cx, js_objectOf(result), 0, o, start, end)) return JS_UNDEFINED;
  js_arrayOf(result)->length = end > start ? end - start : 0;
  return result;
}

js_Value ArraySplice(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  const uint64_t start = Position(cx, call->args[0], length);
  double count = call->argc < 2 ? 0 : js_valueToDouble(js_toInteger(cx, call->args[1]));
  if (Failed(cx)) return JS_UNDEFINED;
  if (count < 0) count = 0;
  if (count > static_cast<double>(length - start)) count = static_cast<double>(length - start);
  const uint64_t removed = static_cast<uint64_t>(count);
  const uint64_t items = call->argc > 2 ? static_cast<uint64_t>(call->argc - 2) : 0;
  js_Value result = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(result);
  if (!CopyElements(cx, js_objectOf(result), 0, o, start, start + removed)) return JS_UNDEFINED;
  js_arrayOf(result)->length = static_cast<uint32_t>(removed);
  if (items < removed) {
    // the elements after the removed ones move down, the places left at the end are deleted
    const uint64_t d = removed - items;
    IndexWalk walk(cx, o, start + removed, length, false, -static_cast<int64_t>(d));
    for (uint64_t i = 0; walk.Next(&i);) MoveElement(cx, o, i, i - d);
    if (!Failed(cx)) DeleteRange(cx, o, length - d, length);
  } else if (items > removed) {
    // they move up, from the last one down
    const uint64_t d = items - removed;
    IndexWalk walk(cx, o, start + removed, length, true, static_cast<int64_t>(d));
    for (uint64_t i = 0; walk.Next(&i);) MoveElement(cx, o, i, i + d);
  }
  for (uint64_t i = 0; i < items && !Failed(cx); ++i) PutAt(cx, o, start + i, call->argv[2 + i]);
  if (Failed(cx)) return JS_UNDEFINED;
  SetLength(cx, o, static_cast<double>(length) - static_cast<double>(removed) + static_cast<double>(items));
  return Failed(cx) ? JS_UNDEFINED : result;
}

js_Value ArrayUnshift(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_Value o;
  uint32_t length;
  if (!ThisAndLength(cx, call, guard, &o, &length)) return JS_UNDEFINED;
  const uint64_t n = static_cast<uint64_t>(call->argc);
  if (n == 0) return js_newNumberFromUint(cx, length);
  IndexWalk walk(cx, o, 0, length, true, static_cast<int64_t>(n));
  for (uint64_t i = 0; walk.Next(&i);) MoveElement(cx, o, i, i + n);
  for (uint64_t i = 0; i < n && !Failed(cx); ++i) PutAt(cx, o, i, call->argv[i]);
  if (Failed(cx)) return JS_UNDEFINED;
  const double newLength = static_cast<double>(length) + static_cast<double>(n);
  SetLength(cx, o, newLength);
  return Failed(cx) ? JS_UNDEFINED : js_newNumber(cx, newLength);
}

// sort's order of two elements there are: undefined after the others, which go by the compare
// function or by their texts unit by unit.
struct SortOrder {
  js_Context* cx;
  js_Value compare;                    // undefined: by text; a function is called with no this (the global object)
  const std::vector<js_Value>* texts;  // the text of each element when there is no compare function

  int operator()(const std::vector<js_Value>& values, uint32_t a, uint32_t b) const {
    const js_Value x = values[a], y = values[b];
    if (x == JS_UNDEFINED || y == JS_UNDEFINED) return (x == JS_UNDEFINED) - (y == JS_UNDEFINED);
    if (compare == JS_UNDEFINED) return js_compareStrings(js_stringOf((*texts)[a]), js_stringOf((*texts)[b]));
    js_ValueArray* args = js_newValueArray(2, JS_UNDEFINED);
    if (!args) {
      OutOfMemory(cx);
      return 0;
    }
    js_valueArrayData(args)[0] = x;
    js_valueArrayData(args)[1] = y;
    js_Value r = js_callFunction(cx, compare, args, cx->global, 0);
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
  // The elements there are (and their texts) are kept alive in an array of their own while the sort
  // runs; absent ones sort after all, so they are the places from the count of the others up.
  js_Value keep = NewArrayValue(cx, 0);
  if (Failed(cx)) return JS_UNDEFINED;
  guard.push(keep);
  std::vector<js_Value> values, texts;
  auto take = [&](uint64_t i) {
    js_Value e = GetAt(cx, o, i);
    if (Failed(cx)) return false;
    if (e == JS_NOVALUE) return true;
    js_arrayAppend(cx, js_objectOf(keep), e);
    values.push_back(e);
    if (compare == JS_UNDEFINED) {
      js_Value t = e == JS_UNDEFINED ? js_emptyString() : js_toString(cx, e);
      if (Failed(cx)) return false;
      js_arrayAppend(cx, js_objectOf(keep), t);
      texts.push_back(t);
    }
    return !Failed(cx);
  };
  IndexWalk walk(cx, o, 0, length, false);
  for (uint64_t i = 0; walk.Next(&i) && take(i);) {
  }
  if (Failed(cx)) return JS_UNDEFINED;
  // A bottom-up merge sort over indices.
  const uint32_t m = static_cast<uint32_t>(values.size());
  const SortOrder order{cx, compare, &texts};
  std::vector<uint32_t> idx(m), tmp(m);
  for (uint32_t i = 0; i < m; ++i) idx[i] = i;
  for (uint32_t width = 1; width < m && !Failed(cx); width *= 2) {
    for (uint32_t lo = 0; lo < m && !Failed(cx); lo += 2 * width) {
      const uint32_t mid = lo + width < m ? lo + width : m;
      const uint32_t hi = lo + 2 * width < m && lo + 2 * width > lo ? lo + 2 * width : m;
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
  for (uint32_t i = 0; i < m && StepAt(cx, i); ++i) PutAt(cx, o, i, values[idx[i]]);
  if (!Failed(cx)) DeleteRange(cx, o, m, length);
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
// space and line breaks around them allowed. False when it is anything else. Each name is kept on the
// stack through the guard (the collector pauses when the stack is full).
bool ParameterNames(js_Context* cx, const js_String* s, js_NameList* names, js_RootGuard& guard,
                    js_CollectorPause& pause) {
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
    if (!guard.push(name)) pause.Hold();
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

namespace {

// The body text parsed as a program and compiled as the body of a function over the parameter names
// (the names stay reachable on the stack); NULL with the pending exception on failure.
js_Function* CompileFunctionBody(js_Context* cx, const js_String* body, js_ValueArray* params) {
  js_UnitSource source{js_stringChars(body), js_stringChars(body) + body->length};
  js_CompileScope scope(cx, js_newReader(js_readUtf16Unit, &source, JS_ENC_UNITS));
  js_Parser* p = scope.open();
  if (!p) {
    OutOfMemory(cx);
    return nullptr;
  }
  js_Node* tree = js_peekToken(p) != JS_TOK_EOF ? scope.parse() : nullptr;
  if (p->errors || Failed(cx)) {
    if (!Failed(cx)) {
      js_Object* e = js_newError(cx, JS_UNDEFINED, JS_ATOM_SyntaxError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
    }
    return nullptr;
  }
  const js_HeldNames locals(js_newNameList());
  if (!locals.get()) {
    OutOfMemory(cx);
    return nullptr;
  }
  js_listLocals(tree, locals.get());
  const js_HeldValues localArray(locals->count > 0 ? js_newValueArray(locals->count, JS_UNDEFINED) : nullptr);
  if (!localArray.get() && locals->count > 0) {
    OutOfMemory(cx);
    return nullptr;
  }
  for (int i = 0; i < locals->count; ++i) js_valueArrayData(localArray.get())[i] = locals->items[i];
  return js_compileFunction(cx, tree, JS_UNDEFINED, params, localArray.get());
}

}  // namespace

js_Value js_functionConstructor(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  const js_HeldNames names(js_newNameList());
  if (!names.get()) return OutOfMemory(cx);
  // the names are kept on the stack (their atoms would be collected otherwise); while it is full, the
  // collector pauses
  js_CollectorPause pause;
  bool ok = true;
  for (int i = 0; ok && i + 1 < call->argc; ++i) {
    const js_String* s = js_toStringCell(cx, call->argv[i]);
    if (!s) return JS_UNDEFINED;
    if (!guard.push(js_stringValue(s))) pause.Hold();
    ok = ParameterNames(cx, s, names.get(), guard, pause);
  }
  const js_Value bodyText = call->argc > 0 ? js_toString(cx, call->argv[call->argc - 1]) : js_emptyString();
  if (Failed(cx) || !ok || !js_isString(bodyText)) {
    if (!Failed(cx)) {
      js_Object* e = js_newError(cx, JS_UNDEFINED, JS_ATOM_SyntaxError);
      cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
    }
    return JS_UNDEFINED;
  }
  if (!guard.push(bodyText)) pause.Hold();
  const js_HeldValues params(names->count > 0 ? js_newValueArray(names->count, JS_UNDEFINED) : nullptr);
  if (!params.get() && names->count > 0) return OutOfMemory(cx);
  for (int i = 0; i < names->count; ++i) js_valueArrayData(params.get())[i] = names->items[i];
  js_Function* fn = CompileFunctionBody(cx, js_stringOf(bodyText), params.get());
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
