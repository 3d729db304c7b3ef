// Regular expressions from page text: the first byte's low three bits pick the flags (g, i, m); the
// rest up to the first NUL is the pattern, the bytes after it the subject (both Latin-1). The pattern
// is compiled and searched over the subject, then used to replace and split it, under the matcher's
// step budget and the context's instruction budget. Whatever the pattern, each operation ends with a
// result or a pending exception and the value stack is back where it started. A search that passes over
// positions where no match can start must find what an attempt at every position finds: the pattern
// with "|(?!)" appended (a branch that never matches, which turns those rules off) is searched too, and
// the two must agree wherever neither ran out of steps.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ScriptFuzzEngine.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsRegExp.h"
#include "browser/script/jsString.h"
#include "browser/script/jsStringBuiltins.h"

namespace {

js_Value Latin1(js_Context* cx, const uint8_t* p, size_t n) {
  uint16_t units[520];
  for (size_t i = 0; i < n; ++i) units[i] = p[i];
  return js_newStringFromChars(cx, units, static_cast<int>(n));
}

// Calls a String.prototype native on the subject with two arguments.
void CallMethod(js_Context* cx, js_Native native, js_Value subject, js_Value a, js_Value b) {
  js_Value argv[2] = {a, b};
  js_CallRecord call{};
  call.args[0] = a;
  call.args[1] = b;
  for (int i = 2; i < JS_NATIVE_MAX_ARGS; ++i) call.args[i] = JS_UNDEFINED;
  call.argc = 2;
  call.argv = argv;
  call.thisv = subject;
  call.callee = JS_UNDEFINED;
  call.construct = 0;
  native(cx, &call);
  cx->exception = JS_UNDEFINED;
}

// The search of the pattern and of the pattern with a branch that never matches must agree.
void CompareWithFullScan(js_Context* cx, const uint8_t* body, size_t patternLength, js_Value re, js_Value subject,
                         js_Value flagText) {
  // the appended bar must not be taken into an escape (a lone backslash or "\\c" at the end)
  size_t end = patternLength;
  if (end > 0 && body[end - 1] == 'c') --end;
  size_t slashes = 0;
  while (slashes < end && body[end - 1 - slashes] == '\\') ++slashes;
  if (slashes % 2 != 0) return;
  uint8_t text[520];
  std::memcpy(text, body, patternLength);
  std::memcpy(text + patternLength, "|(?!)", 5);
  js_Value widePattern = Latin1(cx, text, patternLength + 5);
  if (!js_isString(widePattern) || !js_push(cx, widePattern)) return;
  js_Value wide = js_toRegExp(cx, widePattern, flagText, 1);
  const bool parsed = cx->exception == JS_UNDEFINED;
  cx->exception = JS_UNDEFINED;
  if (parsed && js_regExpOf(wide) && js_push(cx, wide)) {
    const int32_t length = js_stringOf(subject)->length;
    js_Match a;
    js_Match b;
    int32_t atA = -1;
    int32_t atB = -1;
    const int ra = js_regexpSearch(cx, re, subject, 0, length, &a, &atA);
    cx->exception = JS_UNDEFINED;
    const int rb = js_regexpSearch(cx, wide, subject, 0, length, &b, &atB);
    cx->exception = JS_UNDEFINED;
    if (ra >= 0 && rb >= 0 && (ra != rb || (ra > 0 && (atA != atB || a.end != b.end || a.captures != b.captures))))
      std::abort();
    js_pop(cx, 1);
  }
  js_pop(cx, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 513 || !fuzz::ScriptEngineReady()) return 0;
  js_setStackGuard(256 * 1024);
  js_Context* cx = js_newContext(JS_STACK_SLOTS);
  if (!cx) return 0;
  js_setInstructionBudget(cx, 20);
  js_Value* const top = cx->stackTop;
  const uint8_t* body = data + 1;
  const size_t rest = size - 1;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(body, 0, rest));
  const size_t patternLength = nul ? static_cast<size_t>(nul - body) : rest;
  const uint8_t* subjectStart = nul ? nul + 1 : body + rest;
  const size_t subjectLength = static_cast<size_t>(body + rest - subjectStart);
  char flags[4] = {};
  int f = 0;
  if (data[0] & 1) flags[f++] = 'g';
  if (data[0] & 2) flags[f++] = 'i';
  if (data[0] & 4) flags[f++] = 'm';
  int pushed = 0;
  auto keep = [&](js_Value v) { pushed += js_push(cx, v); };
  js_Value pattern = Latin1(cx, body, patternLength);
  keep(pattern);
  js_Value subject = Latin1(cx, subjectStart, subjectLength);
  keep(subject);
  js_Value flagText = js_newStringFromCString(cx, flags, 0);
  keep(flagText);
  js_Value re = js_toRegExp(cx, pattern, flagText, 1);
  cx->exception = JS_UNDEFINED;
  if (js_regExpOf(re) && js_isString(subject)) {
    keep(re);
    js_RegExp* r = js_regExpOf(re);
    for (int n = 0; n < 4; ++n) {
      js_Value m = js_regexpExec(cx, r, subject, 1);
      cx->exception = JS_UNDEFINED;
      if (m == JS_NULL || m == JS_UNDEFINED) break;
    }
    js_Value replacement = js_newStringFromCString(cx, "<$1$&$`$'$$$10>", 0);
    keep(replacement);
    CallMethod(cx, js_stringReplace, subject, re, replacement);
    CallMethod(cx, js_stringSplit, subject, re, JS_UNDEFINED);
    CallMethod(cx, js_stringMatch, subject, re, JS_UNDEFINED);
    CompareWithFullScan(cx, body, patternLength, re, subject, flagText);
  }
  // the operations leave the stack as they found it
  if (cx->stackTop != top - pushed) std::abort();
  js_freeContext(cx);
  return 0;
}
