// The String built-in.
#include "browser/script/jsStringBuiltins.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "browser/script/jsConvert.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsRegExp.h"
#include "browser/script/jsString.h"

namespace {

// Provides the String constructor, String.fromCharCode and the String.prototype natives, plus the
// two helpers that create and extend result arrays. A typical native converts this to a string
// cell, roots it in a js_RootGuard, converts its arguments, and then works on the UTF-16 units
// directly. New text is either cut out of the subject as a range or gathered in a vector of units
// and turned into a string cell at the end. Failure travels as the exception pending in the
// context, so conversions must be followed by a test of it before their result counts. The pattern
// methods leave the matching to the js_regexp functions and keep their own scan positions.
constexpr int kFlagsFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;

using Units = std::vector<uint16_t>;

// The natives that read args[0] or args[1] without testing argc are listed here with a count that
// covers the slot: substr, listed with 2, reads both. indexOf and lastIndexOf are listed with 1
// and test argc before they touch args[1].
const js_MethodSpec kStringMethods[] = {
    {"toString", js_stringToString, 0},
    {"valueOf", js_stringToString, 0},
    {"charAt", js_stringCharAt, 1},
    {"charCodeAt", js_stringCharCodeAt, 1},
    {"concat", js_stringConcat, 1},
    {"indexOf", js_stringIndexOf, 1},
    {"lastIndexOf", js_stringLastIndexOf, 1},
    {"localeCompare", js_stringLocaleCompare, 1},
    {"match", js_stringMatch, 1},
    {"replace", js_stringReplace, 2},
    {"search", js_stringSearch, 1},
    {"slice", js_stringSlice, 2},
    {"split", js_stringSplit, 2},
    {"substring", js_stringSubstring, 2},
    {"substr", js_stringSubstr, 2},
    {"toLowerCase", js_stringToLowerCase, 0},
    {"toLocaleLowerCase", js_stringToLowerCase, 0},
    {"toUpperCase", js_stringToUpperCase, 0},
    {"toLocaleUpperCase", js_stringToUpperCase, 0},
};

// JS_UNDEFINED in cx->exception means that nothing is pending.
bool Failed(js_Context* cx) { return cx->exception != JS_UNDEFINED; }

// An exception already pending is kept, so a caller may use this after any failure without first
// finding out whether it was memory or a thrown value.
void OutOfMemory(js_Context* cx) {
  if (!Failed(cx)) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
}

// this converted to a string and kept on the stack; NULL on failure.
js_String* ThisString(js_Context* cx, const js_CallRecord* call, js_RootGuard& guard) {
  js_Value s = js_toString(cx, call->thisv);
  if (Failed(cx) || !js_isString(s)) return nullptr;
  // The guard belongs to the calling native, so the string stays rooted until that native returns,
  // through later argument conversions and allocations.
  guard.push(s);
  return js_stringOf(s);
}

// The result is a null pointer for an empty string, so callers test the length or the pointer
// before they read units.
const uint16_t* Chars(const js_String* s) { return js_stringChars(s); }

// A new string of units [from, to) of s; undefined with the exception pending when out of memory.
js_Value Substring(js_Context* cx, js_Value str, int32_t from, int32_t to) {
  const js_String* s = js_stringOf(str);
  // The whole range answers the same value, which is fine because strings are immutable. An empty
  // source also ends here or at the next test, so the pointer arithmetic below works on real
  // units. The range is not clamped: callers pass positions within 0..length.
  if (from <= 0 && to >= s->length) return str;
  if (to <= from) return js_emptyString();
  js_Value v = js_newStringFromChars(cx, Chars(s) + from, to - from);
  if (!js_isString(v)) {
    OutOfMemory(cx);
    return JS_UNDEFINED;
  }
  return v;
}

// An empty vector is allowed: count 0 gives the shared empty string.
js_Value FromUnits(js_Context* cx, const Units& u) {
  js_Value v = js_newStringFromChars(cx, u.data(), static_cast<int>(u.size()));
  if (!js_isString(v)) {
    OutOfMemory(cx);
    return JS_UNDEFINED;
  }
  return v;
}

void AppendString(Units& out, const js_String* s) {
  const uint16_t* c = Chars(s);
  // An empty string has no units to point at, so it is skipped.
  if (c) out.insert(out.end(), c, c + s->length);
}

// A number argument as an integer in a double: NaN gives 0, the infinities stay.
double IntegerOf(js_Context* cx, js_Value v) {
  // A failed conversion is not reported here; the caller tests Failed afterwards. Truncation goes
  // towards zero, so 2.9 gives 2 and -1.5 gives -1.
  double d = js_valueToDouble(js_toNumber(cx, v));
  if (std::isnan(d)) return 0;
  return std::trunc(d);
}

int32_t Clamp(double d, int32_t lo, int32_t hi) {
  // Both comparisons are made on the double, so infinities and values beyond int32_t are replaced
  // before the cast, which could not represent them. NaN would pass both tests, so callers remove
  // it first.
  if (d < lo) return lo;
  if (d > hi) return hi;
  return static_cast<int32_t>(d);
}

// Where an argument counted from the end when negative falls: 0..length.
int32_t RelativePosition(double d, int32_t length) {
  // With length 5, -2 gives 3, -9 gives -4 and then 0, and 9 gives 5.
  if (d < 0) return Clamp(length + d, 0, length);
  return Clamp(d, 0, length);
}

js_Value IntResult(js_Context* cx, int32_t n) { return js_newNumberFromInt(cx, n); }

// A pattern argument: a RegExp object as it is, otherwise a RegExp built from its text (match and
// search).
js_Value PatternRegExp(js_Context* cx, const js_CallRecord* call) {
  if (js_regExpOf(call->args[0])) return call->args[0];
  // A missing pattern becomes the empty string, while an undefined that was passed explicitly goes
  // to js_toRegExp as it is.
  js_Value source = call->argc < 1 ? js_emptyString() : call->args[0];
  return js_toRegExp(cx, source, JS_UNDEFINED, 1);
}

// Replacement text for one match of a string replacement.
void ExpandReplacement(const js_String* repl, const js_String* s, int32_t start, const js_Match& m, Units& out) {
  const uint16_t* r = Chars(repl);
  const uint16_t* sc = Chars(s);
  const int32_t n = repl->length;
  const int captures = m.captureCount();
  // Groups are numbered from 1 and stored as start and end pairs, so group 2 is at captures[2] and
  // captures[3]. A number beyond the last group, or a group with a negative start, adds nothing.
  auto capture = [&](int k) {
    if (k < 1 || k > captures) return;
    const int32_t a = m.captures[2 * (k - 1)];
    const int32_t b = m.captures[2 * (k - 1) + 1];
    if (a >= 0 && b >= a) out.insert(out.end(), sc + a, sc + b);
  };
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t c = r[i];
    // A dollar sign that is the last unit has nothing to introduce and is copied as text.
    if (c != '$' || i + 1 >= n) {
      out.push_back(c);
      continue;
    }
    const uint16_t d = r[++i];
    if (d == '&') {
      if (m.end > start) out.insert(out.end(), sc + start, sc + m.end);
    } else if (d == '`') {
      if (start > 0) out.insert(out.end(), sc, sc + start);
    } else if (d == '\'') {
      if (m.end < s->length) out.insert(out.end(), sc + m.end, sc + s->length);
    } else if (d == '$') {
      out.push_back('$');
    } else if (js_decimalDigit(d) >= 0) {
      int k = js_decimalDigit(d);
      // A second digit is taken only when the pattern has more than nine groups. With 12 groups
      // "$12" means group 12; with 3 groups it is group 1 followed by the text "2".
      if (captures > 9 && i + 1 < n && js_decimalDigit(r[i + 1]) >= 0) {
        k = k * 10 + js_decimalDigit(r[i + 1]);
        ++i;
      }
      capture(k);
    } else {
      out.push_back(d);
    }
  }
}

// Calls a replacement function for one match, with no this (so the global object); its result
// converted to a string is appended. 0 on failure.
int CallReplacer(js_Context* cx, js_Value fn, js_Value subject, int32_t start, const js_Match& m, Units& out) {
  js_RootGuard guard(cx);
  const int captures = m.captureCount();
  // The arguments are the matched text, the captures, the match position and the whole subject.
  // With 2 captures that makes 5 slots, the position in slot 3 and the subject in slot 4.
  js_ValueArray* args = js_newValueArray(captures + 3, JS_UNDEFINED);
  if (!args) {
    OutOfMemory(cx);
    return 0;
  }
  js_Value* a = js_valueArrayData(args);
  // each value is rooted on the stack until the call holds the arguments
  a[0] = Substring(cx, subject, start, m.end);
  // Until the call is made this function owns the array, so each failure path frees it.
  // OutOfMemory covers a failed push and leaves an exception from Substring in place.
  if (Failed(cx) || !guard.push(a[0])) {
    js_freeValueArray(args);
    OutOfMemory(cx);
    return 0;
  }
  for (int k = 1; k <= captures; ++k) {
    a[k] = js_captureValue(cx, subject, m, k);
    if (Failed(cx) || !guard.push(a[k])) {
      js_freeValueArray(args);
      OutOfMemory(cx);
      return 0;
    }
  }
  a[captures + 1] = js_newNumberFromInt(cx, start);
  a[captures + 2] = subject;
  // After this call the array is no longer freed here, on success or on failure.
  js_Value r = js_callFunction(cx, fn, args, cx->global, 0);
  if (Failed(cx)) return 0;
  // The internal no-value marker is turned into undefined before the conversion to text.
  if (r == JS_NOVALUE) r = JS_UNDEFINED;
  // The result may be a fresh value held nowhere else, so it is rooted while it is converted.
  guard.push(r);
  js_String* text = js_toStringCell(cx, r);
  if (!text) return 0;
  AppendString(out, text);
  return 1;
}

// match and search: this as a string and the first argument as a RegExp, both rooted in guard. False
// when either threw.
bool ThisAndPattern(js_Context* cx, const js_CallRecord* call, js_RootGuard& guard, js_String** s, js_Value* rv) {
  *s = ThisString(cx, call, guard);
  if (!*s) return false;
  *rv = PatternRegExp(cx, call);
  // The exception is tested before the push, so only a finished pattern is rooted and handed back.
  if (Failed(cx)) return false;
  guard.push(*rv);
  return true;
}

}  // namespace

// The Array constructor is looked up as the own constructor property of the Array prototype and
// called natively on a new object. Before it exists, or when that property is not a native
// function, the plain object gets a length of 0 by hand, which is enough for js_resultArrayAppend.
js_Object* js_newResultArray(js_Context* cx) {
  js_RootGuard guard(cx);
  js_Object* proto = js_standardPrototype(JS_ATOM_Array);
  js_Value ctor = proto ? js_getOwnProperty(proto, js_predefinedAtom(JS_ATOM_constructor)) : JS_NOVALUE;
  js_NativeFunction* nf = js_nativeFunctionOf(ctor);
  js_Object* self = js_newObject(cx, JS_ATOM_Array, proto ? proto : js_standardPrototype(JS_ATOM_Object));
  if (!self) return nullptr;
  guard.push(js_objectValue(self));
  if (nf) {
    guard.push(ctor);
    js_Value made = js_callNative(cx, nf, nullptr, 0, js_objectValue(self), 1);
    if (Failed(cx)) return nullptr;
    // The constructor may answer an object other than the one passed in, and then that one is the
    // array.
    if (js_isObject(made)) return js_objectOf(made);
    return self;
  }
  if (!js_defineOrRaise(cx, self, js_predefinedAtom(JS_ATOM_length), js_makeInt(0),
                        JS_PROP_DONTENUM | JS_PROP_PERMANENT))
    return nullptr;
  return self;
}

// Works through ordinary property reads and writes, so it serves both real arrays and the plain
// fallback object of js_newResultArray. Only the value and the key are rooted here; the caller
// keeps the array itself rooted, as match and split do.
int js_resultArrayAppend(js_Context* cx, js_Object* array, js_Value v) {
  js_RootGuard guard(cx);
  const js_Value arr = js_objectValue(array);
  guard.push(v);
  js_Value len = js_getProperty(cx, arr, js_predefinedAtom(JS_ATOM_length));
  const uint32_t n = len == JS_NOVALUE ? 0 : js_toUint32(cx, len);
  if (Failed(cx)) return 0;
  // The index goes through js_toPropertyKey because keys compare as words and an index must have
  // its canonical form.
  js_Value key = js_toPropertyKey(cx, js_newNumberFromUint(cx, n));
  if (Failed(cx)) return 0;
  guard.push(key);
  js_putProperty(cx, arr, key, v);
  if (Failed(cx)) return 0;
  js_Value newLength = js_newNumberFromUint(cx, n + 1);
  if (Failed(cx)) return 0;
  // Storing the element may already have moved the length. It is written only when it still
  // differs: after an append at length 3 it must read 4.
  if (js_getProperty(cx, arr, js_predefinedAtom(JS_ATOM_length)) != newLength) {
    js_putProperty(cx, arr, js_predefinedAtom(JS_ATOM_length), newLength);
  }
  return !Failed(cx);
}

// Needs the predefined names, the empty string and the Object prototype to be in place, since it
// reads all three.
int js_initStringClass(js_Context* cx, js_Object* global) {
  js_RootGuard guard(cx);
  js_Object* proto = js_newObject(cx, JS_ATOM_String, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return 0;
  guard.push(js_objectValue(proto));
  // The prototype itself holds a string, so toString and valueOf called on it answer the empty
  // string instead of throwing.
  proto->value = js_emptyString();
  js_defineProperty(proto, js_predefinedAtom(JS_ATOM_length), js_makeInt(0), kFlagsFixed);
  js_NativeFunction* ctor = js_initStandardClass(cx, global, JS_ATOM_String, proto, js_stringConstructor, 1,
                                                 kStringMethods, static_cast<int>(std::size(kStringMethods)));
  if (!ctor) return 0;
  // fromCharCode belongs to the constructor and not to the prototype, so it is made apart from the
  // method table and attached to the constructor's own object.
  js_NativeFunction* from =
      js_newNativeFunction(cx, js_predefinedAtom(JS_ATOM_fromCharCode), js_stringFromCharCode, 1, 0);
  if (!from) return 0;
  js_defineProperty(&ctor->header, js_predefinedAtom(JS_ATOM_fromCharCode), js_objectValue(&from->header), 0);
  return !Failed(cx);
}

js_Value js_stringConstructor(js_Context* cx, const js_CallRecord* call) {
  // No argument gives the empty string, whereas an undefined that was passed is converted to its
  // text.
  js_Value s = call->argc < 1 ? js_emptyString() : js_toString(cx, call->args[0]);
  if (Failed(cx) || !js_isString(s)) return JS_UNDEFINED;
  // Called as a plain function, it answers the primitive string and leaves this untouched.
  if (!call->construct || !js_isObject(call->thisv)) return s;
  js_Object* self = js_objectOf(call->thisv);
  // The object made for the construct call is turned into a String object in place: kind, held
  // string, and a fixed length counted in UTF-16 units.
  self->kind = JS_ATOM_String;
  self->value = s;
  if (!js_defineOrRaise(cx, self, js_predefinedAtom(JS_ATOM_length), js_makeInt(js_stringOf(s)->length), kFlagsFixed))
    return JS_UNDEFINED;
  return call->thisv;
}

js_Value js_stringFromCharCode(js_Context* cx, const js_CallRecord* call) {
  Units u;
  for (int i = 0; i < call->argc; ++i) {
    const uint32_t c = js_toUint32(cx, call->argv[i]);
    if (Failed(cx)) return JS_UNDEFINED;
    // Only the low 16 bits count: 0x10041 gives the unit 0x41, "A", and -1 becomes 0xFFFFFFFF and
    // then 0xFFFF.
    u.push_back(static_cast<uint16_t>(c & 0xFFFF));
  }
  return FromUnits(cx, u);
}

// Unlike the other methods this one does not convert this. It accepts a string or an object that
// holds one and throws a TypeError for the rest; a general conversion of a String object would
// itself ask for toString.
js_Value js_stringToString(js_Context* cx, const js_CallRecord* call) {
  const js_Value t = call->thisv;
  if (js_isString(t)) return t;
  if (js_isObject(t) && js_isString(js_objectOf(t)->value)) return js_objectOf(t)->value;
  return js_throwTypeError(cx, JS_UNDEFINED);
}

js_Value js_stringCharAt(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  const double pos = IntegerOf(cx, call->args[0]);
  if (Failed(cx)) return JS_UNDEFINED;
  // The range is tested on the double, so a huge or infinite position is turned away before the
  // cast to int32_t.
  if (pos < 0 || pos >= s->length) return js_emptyString();
  const auto i = static_cast<int32_t>(pos);
  return Substring(cx, js_stringValue(s), i, i + 1);
}

js_Value js_stringCharCodeAt(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  const double pos = IntegerOf(cx, call->args[0]);
  if (Failed(cx)) return JS_UNDEFINED;
  // A position outside the string gives NaN here, where charAt gives the empty string.
  if (pos < 0 || pos >= s->length) return JS_NAN;
  return js_makeInt(Chars(s)[static_cast<int32_t>(pos)]);
}

js_Value js_stringConcat(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  Units u;
  AppendString(u, s);
  // Each argument's units are copied before the next one is converted, so the converted strings
  // need not outlive their turn.
  for (int i = 0; i < call->argc; ++i) {
    js_String* a = js_toStringCell(cx, call->argv[i]);
    if (!a) return JS_UNDEFINED;
    AppendString(u, a);
  }
  return FromUnits(cx, u);
}

js_Value js_stringIndexOf(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  js_String* search = js_toStringCell(cx, call->args[0]);
  if (!search) return JS_UNDEFINED;
  int32_t start = 0;
  if (call->argc >= 2) {
    const double d = IntegerOf(cx, call->args[1]);
    if (Failed(cx)) return JS_UNDEFINED;
    // Clamping to the length lets an empty search text match at the end: looking for "" in "abc"
    // from 9 gives 3.
    start = Clamp(d, 0, s->length);
  }
  const int32_t n = search->length;
  // The bound keeps the compared range inside the string; a search text longer than what remains
  // is not compared at all.
  for (int32_t i = start; i + n <= s->length; ++i) {
    if (n == 0 || js_equalChars(Chars(s) + i, Chars(search), n)) return js_makeInt(i);
  }
  return js_makeInt(-1);
}

js_Value js_stringLastIndexOf(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  js_String* search = js_toStringCell(cx, call->args[0]);
  if (!search) return JS_UNDEFINED;
  // The last position at which the search text still fits, negative when it is longer than the
  // string.
  int32_t n = s->length - search->length;
  if (call->argc >= 2) {
    const double d = js_valueToDouble(js_toNumber(cx, call->args[1]));
    if (Failed(cx)) return JS_UNDEFINED;
    // NaN, as from an undefined position, leaves the search starting at the last fitting place.
    // For "a" in "canal" with position 2, n goes from 4 to 2 and the scan down finds 1. The inner
    // test keeps the upper bound from falling below 0.
    if (!std::isnan(d)) n = Clamp(std::trunc(d), 0, n < 0 ? 0 : n);
  }
  // The clamp above can raise a negative n to 0, so without this test the loop would compare
  // beyond the end of the shorter string.
  if (search->length > s->length) return js_makeInt(-1);
  for (int32_t i = n; i >= 0; --i) {
    if (search->length == 0 || js_equalChars(Chars(s) + i, Chars(search), search->length)) return js_makeInt(i);
  }
  return js_makeInt(-1);
}

js_Value js_stringLocaleCompare(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s || call->argc < 1) return s ? js_makeInt(0) : JS_UNDEFINED;
  js_String* that = js_toStringCell(cx, call->args[0]);
  if (!that) return JS_UNDEFINED;
  // The comparison goes by unit values, not by a locale, and the result is not limited to -1, 0
  // and 1: "a" and "d" differ by 3.
  return IntResult(cx, js_compareStrings(s, that));
}

js_Value js_stringMatch(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = nullptr;
  js_Value rv;
  if (!ThisAndPattern(cx, call, guard, &s, &rv)) return JS_UNDEFINED;
  js_RegExp* re = js_regExpOf(rv);
  if (!re) return JS_NULL;
  const js_Value subject = js_stringValue(s);
  // Without the global flag the answer is that of a single exec; the loop below collects only
  // matched texts.
  if (!re->global) return js_regexpExec(cx, re, subject, 1);
  re->lastIndex = 0;
  js_Object* result = nullptr;
  for (;;) {
    const double before = re->lastIndex;
    js_Value text = js_regexpExec(cx, re, subject, 0);
    if (Failed(cx)) return JS_UNDEFINED;
    if (text == JS_NULL) break;
    // An empty match leaves lastIndex where it was, and the next round would find it again without
    // end. Stepping on by one unit moves the scan forward.
    if (re->lastIndex == before) re->lastIndex += 1;
    // The array is made at the first match, so a subject without matches answers null and not an
    // empty array. The text is rooted first because making the array allocates.
    if (!result) {
      guard.push(text);
      result = js_newResultArray(cx);
      if (!result) return JS_UNDEFINED;
      guard.push(js_objectValue(result));
    }
    if (!js_resultArrayAppend(cx, result, text)) return JS_UNDEFINED;
  }
  return result ? js_objectValue(result) : JS_NULL;
}

js_Value js_stringSearch(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = nullptr;
  js_Value rv;
  if (!ThisAndPattern(cx, call, guard, &s, &rv)) return JS_UNDEFINED;
  js_Match m;
  int32_t at = 0;
  // The search runs from 0 to the length, whatever lastIndex holds, and the upper bound lets an
  // empty pattern match at the very end. A negative result is a failure, 0 no match.
  const int r = js_regexpSearch(cx, rv, js_stringValue(s), 0, s->length, &m, &at);
  if (r < 0) return JS_UNDEFINED;
  return js_makeInt(r > 0 ? at : -1);
}

js_Value js_stringReplace(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  const js_Value subject = js_stringValue(s);
  js_Value pattern = call->args[0];
  js_RegExp* re = js_regExpOf(pattern);
  // A pattern that is not a RegExp stays plain text; no regular expression is built from it, so
  // its special characters have no meaning.
  if (!re) {
    pattern = js_toString(cx, pattern);
    if (Failed(cx)) return JS_UNDEFINED;
    guard.push(pattern);
  }
  js_Value replacement = call->args[1];
  const bool isFunction = js_isFunction(replacement);
  js_String* replText = nullptr;
  // A replacement text is converted once, before the scan; a function is kept as it is and called
  // for each match.
  if (!isFunction) {
    replText = js_toStringCell(cx, replacement);
    if (!replText) return JS_UNDEFINED;
  }
  const bool global = re && re->global;
  Units out;
  js_Match m;
  int32_t i = 0;
  const int32_t length = s->length;
  // The length itself is a valid start, so an empty match after the last unit is also replaced.
  while (i <= length) {
    int32_t start = 0;
    const int r = js_regexpSearch(cx, pattern, subject, i, length, &m, &start);
    if (r < 0) return JS_UNDEFINED;
    if (r == 0) break;
    out.insert(out.end(), Chars(s) + i, Chars(s) + start);
    if (isFunction) {
      if (!CallReplacer(cx, replacement, subject, start, m, out)) return JS_UNDEFINED;
    } else {
      ExpandReplacement(replText, s, start, m, out);
    }
    // Replacing each empty match in "ab" by "-" shows the steps: "-" and "a" at 0, "-" and "b" at
    // 1, then "-" alone at 2, giving "-a-b-". i is then 3 and the loop ends.
    if (m.end == start) {
      // an empty match: the unit after it is copied, and one at the very end ends the scan
      if (start < length) out.push_back(Chars(s)[start]);
      i = start + 1;
    } else {
      i = m.end;
    }
    // A text pattern also leaves here after its first match, which is what makes the use of re on
    // the next line valid.
    if (!global) break;
    re->lastIndex = m.end;
  }
  // After an empty match at the very end i is length + 1, and no tail is left to copy.
  if (i < length) out.insert(out.end(), Chars(s) + i, Chars(s) + length);
  if (global) re->lastIndex = 0;
  return FromUnits(cx, out);
}

js_Value js_stringSlice(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  // For "hello", slice(-3, -1) becomes the range 2 to 4, "ll". A start beyond the end is not
  // swapped as in substring; Substring answers the empty string for it.
  const int32_t start = RelativePosition(IntegerOf(cx, call->args[0]), s->length);
  int32_t end = s->length;
  if (call->args[1] != JS_UNDEFINED) end = RelativePosition(IntegerOf(cx, call->args[1]), s->length);
  if (Failed(cx)) return JS_UNDEFINED;
  return Substring(cx, js_stringValue(s), start, end);
}

js_Value js_stringSubstring(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  int32_t start = Clamp(IntegerOf(cx, call->args[0]), 0, s->length);
  int32_t end = s->length;
  if (call->args[1] != JS_UNDEFINED) end = Clamp(IntegerOf(cx, call->args[1]), 0, s->length);
  if (Failed(cx)) return JS_UNDEFINED;
  // Reversed positions are swapped: substring(3, 1) of "hello" is the range 1 to 3, "el".
  if (start > end) {
    const int32_t t = start;
    start = end;
    end = t;
  }
  return Substring(cx, js_stringValue(s), start, end);
}

js_Value js_stringSubstr(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  const int32_t start = RelativePosition(IntegerOf(cx, call->args[0]), s->length);
  double count = s->length;
  if (call->args[1] != JS_UNDEFINED) count = IntegerOf(cx, call->args[1]);
  if (Failed(cx)) return JS_UNDEFINED;
  if (start >= s->length || count <= 0) return js_emptyString();
  // The count is compared with what remains while still a double, so an infinite or huge count
  // neither reaches the cast nor overflows the sum. For "hello", substr(-3, 2) starts at 2 and
  // ends at 4.
  const int32_t end = count >= s->length - start ? s->length : start + static_cast<int32_t>(count);
  return Substring(cx, js_stringValue(s), start, end);
}

namespace {

// Each unit maps to exactly one unit, so the result has the length of the source. An empty string
// is answered before its null character pointer is used.
js_Value MapCase(js_Context* cx, const js_CallRecord* call, uint16_t (*map)(uint16_t)) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  if (s->length == 0) return js_stringValue(s);
  Units u(Chars(s), Chars(s) + s->length);
  for (uint16_t& c : u) c = map(c);
  return FromUnits(cx, u);
}

}  // namespace

js_Value js_stringToLowerCase(js_Context* cx, const js_CallRecord* call) { return MapCase(cx, call, js_toLowerChar); }

js_Value js_stringToUpperCase(js_Context* cx, const js_CallRecord* call) { return MapCase(cx, call, js_toUpperChar); }

js_Value js_stringSplit(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  js_String* s = ThisString(cx, call, guard);
  if (!s) return JS_UNDEFINED;
  const js_Value subject = js_stringValue(s);
  js_Value sep = call->args[0];
  // An undefined separator is kept apart from the text "undefined", because it later means that
  // the string is not split at all.
  if (sep != JS_UNDEFINED && !js_regExpOf(sep)) {
    sep = js_toString(cx, sep);
    if (Failed(cx)) return JS_UNDEFINED;
    guard.push(sep);
  }
  // The largest uint32_t stands for no limit; a limit of -1 converts to the same value.
  uint32_t limit = 0xFFFFFFFFu;
  if (call->argc >= 2 && call->args[1] != JS_UNDEFINED) {
    limit = js_toUint32(cx, call->args[1]);
    if (Failed(cx)) return JS_UNDEFINED;
  }
  js_Object* result = js_newResultArray(cx);
  if (!result) return JS_UNDEFINED;
  guard.push(js_objectValue(result));
  if (limit == 0) return js_objectValue(result);
  if (sep == JS_UNDEFINED) {
    return js_resultArrayAppend(cx, result, subject) ? js_objectValue(result) : JS_UNDEFINED;
  }
  js_Match m;
  const int32_t length = s->length;
  // The main loop does not run for an empty subject. A separator that matches the empty string
  // gives an empty array, any other gives an array holding one empty string.
  if (length == 0) {
    const int r = js_regexpMatchAt(cx, sep, subject, 0, &m);
    if (r < 0) return JS_UNDEFINED;
    if (r == 0 && !js_resultArrayAppend(cx, result, subject)) return JS_UNDEFINED;
    return js_objectValue(result);
  }
  uint32_t count = 0;
  // g is where the current piece starts and i where the next separator is sought; i may run ahead
  // of g, but never the other way round.
  int32_t g = 0;
  int32_t i = 0;
  auto append = [&](js_Value v) {
    if (!js_resultArrayAppend(cx, result, v)) return false;
    ++count;
    return true;
  };
  while (i < length) {
    // The last start tried is length - 1, so an empty separator does not match after the last unit
    // and add an empty piece. The call moves i to the match.
    const int r = js_regexpSearch(cx, sep, subject, i, length - 1, &m, &i);
    if (r < 0) return JS_UNDEFINED;
    if (r == 0) break;
    // A match that ends no later than the piece starts would cut nothing off. Splitting "ab" by ""
    // skips the match at 0, cuts "a" at 1, skips 1 again and leaves "b" as the rest.
    if (m.end <= g) {
      ++i;
      continue;
    }
    js_Value piece = Substring(cx, subject, g, i);
    if (Failed(cx) || !append(piece)) return JS_UNDEFINED;
    if (count >= limit) return js_objectValue(result);
    g = m.end;
    // Captures follow their piece in the array and count towards the limit: "a1b" split by a
    // captured digit gives "a", "1", "b".
    for (int k = 1; k <= m.captureCount(); ++k) {
      if (count >= limit) return js_objectValue(result);
      js_Value c = js_captureValue(cx, subject, m, k);
      if (Failed(cx) || !append(c)) return JS_UNDEFINED;
    }
    if (count >= limit) return js_objectValue(result);
    i = g;
  }
  // The rest starts at g, not i, which may have moved past it. It is appended even when empty, so
  // "a," split by "," gives "a" and "".
  js_Value rest = Substring(cx, subject, g, length);
  if (Failed(cx) || !append(rest)) return JS_UNDEFINED;
  return js_objectValue(result);
}
