// The global functions.
#include "browser/script/jsGlobalFunctions.h"

#include <iterator>
#include <string>

#include "browser/script/jsConvert.h"
#include "browser/script/jsError.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsString.h"

namespace {

// Implements the functions of the global object, which js_initGlobalFunctions installs from this
// table. Most of them turn their first argument into a rooted string cell, walk its UTF-16 units,
// collect the result in a local string and hand it to MakeString. The four URI functions are thin
// wrappers that pass a character set to Encode or Decode. Failures leave an exception pending on
// the context, so callers look there and not only at the returned value.
const js_MethodSpec kGlobalFunctions[] = {
    {"eval", js_globalEval, 1},
    {"parseInt", js_parseInt, 2},
    {"parseFloat", js_parseFloat, 1},
    {"isNaN", js_isNaN, 1},
    {"isFinite", js_isFinite, 1},
    {"escape", js_escape, 1},
    {"unescape", js_unescape, 1},
    {"decodeURI", js_decodeURI, 1},
    {"decodeURIComponent", js_decodeURIComponent, 1},
    {"encodeURI", js_encodeURI, 1},
    {"encodeURIComponent", js_encodeURIComponent, 1},
};

const char kHex[] = "0123456789ABCDEF";

// The argument as a string cell, left pushed on the stack (the caller's guard pops it); NULL on failure.
const js_String* ArgText(js_Context* cx, js_Value v) { return js_toStringCell(cx, v); }

// Undefined comes back only with an exception pending, so callers can return the result as it is.
js_Value MakeString(js_Context* cx, const std::u16string& text) {
  js_Value s = js_newStringFromChars(cx, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()));
  if (!js_isString(s) && cx->exception == JS_UNDEFINED) cx->exception = js_predefinedAtom(JS_ATOM_OutOfMemory);
  return js_isString(s) ? s : JS_UNDEFINED;
}

// Writes one byte as three units with upper-case digits: 0x2F becomes "%2F".
void AppendPercent(std::u16string* out, unsigned byte) {
  out->push_back(u'%');
  out->push_back(static_cast<char16_t>(kHex[(byte >> 4) & 15]));
  out->push_back(static_cast<char16_t>(kHex[byte & 15]));
}

// Leaves a URIError whose message is the input pending; the text made so far is the result.
js_Value UriError(js_Context* cx, js_Value input, const std::u16string& made) {
  js_RootGuard guard(cx);
  js_Value partial = MakeString(cx, made);
  // Running out of memory for the partial text takes precedence; the URIError is then not created.
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  // The partial text has no other holder while the error object is being allocated.
  guard.push(partial);
  js_Object* e = js_newURIError(cx, input);
  if (e) cx->exception = js_objectValue(e);
  return partial;
}

// Setting bit 0x20 folds upper case onto lower case, so 'A' (0x41) is tested as 'a' (0x61).
bool IsAsciiAlnum(uint16_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

// Copies ASCII letters, digits and the characters in unescaped, and writes every other code point
// as the percent escapes of its UTF-8 bytes. U+00E9 takes two bytes and becomes "%C3%A9"; U+20AC
// takes three and becomes "%E2%82%AC".
js_Value Encode(js_Context* cx, const js_CallRecord* call, const char* unescaped) {
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  const js_Value input = js_stringValue(s);
  const uint16_t* u = js_stringChars(s);
  std::u16string out;
  for (int i = 0; i < s->length; ++i) {
    uint32_t c = u[i];
    if (c < 0x80 && (IsAsciiAlnum(static_cast<uint16_t>(c)) || js_charInAscii(static_cast<uint16_t>(c), unescaped))) {
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    // A low surrogate is consumed together with its high one below, so meeting one here means it
    // stands alone.
    if (c >= 0xDC00 && c < 0xE000) return UriError(cx, input, out);
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 1 >= s->length || u[i + 1] < 0xDC00 || u[i + 1] >= 0xE000) return UriError(cx, input, out);
      // Joins the pair and steps over its second unit: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600, written as "%F0%9F%98%80".
      c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
    }
    if (c < 0x80) {
      AppendPercent(&out, c);
    } else if (c < 0x800) {
      AppendPercent(&out, 0xC0 | (c >> 6));
      AppendPercent(&out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      AppendPercent(&out, 0xE0 | (c >> 12));
      AppendPercent(&out, 0x80 | ((c >> 6) & 0x3F));
      AppendPercent(&out, 0x80 | (c & 0x3F));
    } else {
      AppendPercent(&out, 0xF0 | (c >> 18));
      AppendPercent(&out, 0x80 | ((c >> 12) & 0x3F));
      AppendPercent(&out, 0x80 | ((c >> 6) & 0x3F));
      AppendPercent(&out, 0x80 | (c & 0x3F));
    }
  }
  return MakeString(cx, out);
}

// The byte of "%XY" at u[i]; -1 when the escape is not there or not hexadecimal.
int EscapedByte(const uint16_t* u, int length, int i) {
  if (i + 2 >= length || u[i] != '%') return -1;
  const int hi = js_hexDigit(u[i + 1]), lo = js_hexDigit(u[i + 2]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Turns runs of percent escapes back into UTF-16. Each run must be one well-formed UTF-8 sequence;
// the first bad one ends the work with a URIError. Characters in reserved stay escaped, so
// decoding does not change how the URI splits into parts.
js_Value Decode(js_Context* cx, const js_CallRecord* call, const char* reserved) {
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  const js_Value input = js_stringValue(s);
  const uint16_t* u = js_stringChars(s);
  const int length = s->length;
  std::u16string out;
  for (int i = 0; i < length; ++i) {
    if (u[i] != '%') {
      out.push_back(static_cast<char16_t>(u[i]));
      continue;
    }
    // Remembered so that the escape can be copied back unchanged if it proves to be a reserved
    // character.
    const int start = i;
    const int lead = EscapedByte(u, length, i);
    if (lead < 0) return UriError(cx, input, out);
    i += 2;
    int count = 0;
    uint32_t c = 0;
    // The high bits of the lead byte tell how many continuation bytes follow and which of its bits
    // belong to the value. A continuation byte in first place (0x80 to 0xBF), or anything from
    // 0xF8 up, is rejected.
    if (lead < 0x80) {
      c = static_cast<uint32_t>(lead);
    } else if ((lead & 0xE0) == 0xC0) {
      count = 1;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      count = 2;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      count = 3;
      c = lead & 0x07;
    } else {
      return UriError(cx, input, out);
    }
    for (int k = 0; k < count; ++k) {
      // i rests on the last digit of the previous escape, so the next must start at i + 1; each
      // one adds six bits and moves i by three units.
      const int b = EscapedByte(u, length, i + 1);
      if (b < 0 || (b & 0xC0) != 0x80) return UriError(cx, input, out);
      c = (c << 6) | static_cast<uint32_t>(b & 0x3F);
      i += 3;
    }
    // Overlong forms, surrogates written as UTF-8 and values past U+10FFFF are not well formed.
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // The least value is indexed by the count of continuation bytes. "%C0%AF" decodes to 0x2F,
    // below the 0x80 needed for two bytes, and is refused.
    if (c < kLeast[count] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return UriError(cx, input, out);
    if (c >= 0x10000) {
      // Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, which gives D83D and DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c < 0x80 && js_charInAscii(static_cast<uint16_t>(c), reserved)) {
      // Copies the source units rather than escaping anew, so "%2f" keeps its lower-case digit.
      out.append(reinterpret_cast<const char16_t*>(u + start), static_cast<size_t>(i + 1 - start));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return MakeString(cx, out);
}

}  // namespace

int js_initGlobalFunctions(js_Context* cx, js_Object* global) {
  if (!global) return 0;
  js_defineMethods(cx, global, kGlobalFunctions, static_cast<int>(std::size(kGlobalFunctions)));
  return cx->exception == JS_UNDEFINED;
}

js_Value js_globalEval(js_Context* cx, const js_CallRecord* call) {
  // The text is evaluated with the this value of the calling code.
  return js_evalString(cx, call->args[0], js_callerThis(cx));
}

// Skips white space and the sign, settles the radix from the argument or a prefix, then reads
// digits up to the first unit that is not one in that radix. The text after that point is ignored,
// so "12px" gives 12.
js_Value js_parseInt(js_Context* cx, const js_CallRecord* call) {
  if (call->args[0] == JS_UNDEFINED) return JS_NAN;
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  // The radix is converted after the text, an order scripts can observe when both arguments are
  // objects with conversion methods.
  const int32_t radixArg = js_toInt32(cx, call->args[1]);
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  const uint16_t* u = js_stringChars(s);
  const int length = s->length;
  int i = 0;
  while (i < length && js_isSpace(u[i])) ++i;
  bool negative = false;
  if (i < length && u[i] == '-') {
    negative = true;
    ++i;
  }
  while (i < length && (u[i] == '+' || u[i] == '-')) ++i;
  int r = radixArg;
  // Zero, which a missing radix also converts to, means that the prefix decides; 1 and 37 give
  // NaN.
  if (r != 0 && (r < 2 || r > 36)) return JS_NAN;
  if ((r == 0 || r == 16) && i + 1 < length && u[i] == '0' && (u[i + 1] | 0x20) == 'x') {
    i += 2;
    r = 16;
  }
  // A leading zero selects octal only if an octal digit follows: "017" gives 15, while "08" falls
  // through to decimal and gives 8.
  if ((r == 0 || r == 8) && i + 1 < length && u[i] == '0' && u[i + 1] >= '0' && u[i + 1] <= '7') {
    i += 1;
    r = 8;
  }
  if (r == 0) r = 10;
  // decimal digits and those of a radix that is a power of two are read into the nearest double; other
  // radixes accumulate digit by digit
  const int bitCount = r == 2 ? 1 : r == 4 ? 2 : r == 8 ? 3 : r == 16 ? 4 : r == 32 ? 5 : 0;
  js_DecimalDigits decimal;
  js_BinaryDigits binary;
  double v = 0;
  bool any = false;
  for (; i < length; ++i) {
    const uint16_t c = u[i];
    // 99 exceeds every radix, so a unit that is neither digit nor letter ends the loop.
    int d = 99;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      d = (c | 0x20) - 'a' + 10;
    }
    if (d >= r) break;
    if (r == 10) {
      js_addDecimalDigit(&decimal, d, false);
    } else if (bitCount > 0) {
      js_addBinaryDigit(&binary, d, bitCount);
    } else {
      // With radix 3, "21" goes from 2 to 2 * 3 + 1 = 7.
      v = v * r + d;
    }
    any = true;
  }
  // Separates text without digits, such as "0x" alone, from text whose value is zero.
  if (!any) return JS_NAN;
  if (r == 10) v = js_decimalValue(&decimal, 0);
  if (bitCount > 0) v = js_binaryValue(&binary);
  // An integer zero carries no sign, so "-0" needs the separate negative zero value.
  if (v == 0) return negative ? JS_NEGZERO : js_makeInt(0);
  return js_newNumber(cx, negative ? -v : v);
}

js_Value js_parseFloat(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  return js_stringToNumber(cx, js_stringValue(s), 1, 0);
}

js_Value js_isNaN(js_Context* cx, const js_CallRecord* call) {
  js_Value n = js_toNumber(cx, call->args[0]);
  // The exception is checked first, since n means nothing after a failed conversion.
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  return js_boolean(n == JS_NAN);
}

js_Value js_isFinite(js_Context* cx, const js_CallRecord* call) {
  js_Value n = js_toNumber(cx, call->args[0]);
  if (cx->exception != JS_UNDEFINED) return JS_UNDEFINED;
  return js_boolean(n != JS_NAN && n != JS_POSINF && n != JS_NEGINF);
}

// Works on single UTF-16 units, not on UTF-8 bytes: U+00E9 becomes "%E9", U+20AC becomes "%u20AC",
// and a surrogate pair becomes two escapes.
js_Value js_escape(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  const uint16_t* u = js_stringChars(s);
  std::u16string out;
  for (int i = 0; i < s->length; ++i) {
    const uint16_t c = u[i];
    if (c < 0x80 && (IsAsciiAlnum(c) || js_charInAscii(c, "@*_+-./"))) {
      out.push_back(static_cast<char16_t>(c));
    } else if (c < 256) {
      AppendPercent(&out, c);
    } else {
      out.push_back(u'%');
      out.push_back(u'u');
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<char16_t>(kHex[(c >> shift) & 15]));
    }
  }
  return MakeString(cx, out);
}

// Reads both forms written by js_escape. An escape with too few hexadecimal digits is no error: in
// "%4G" the percent sign is copied as it is and the scan goes on behind it.
js_Value js_unescape(js_Context* cx, const js_CallRecord* call) {
  js_RootGuard guard(cx);
  const js_String* s = ArgText(cx, call->args[0]);
  if (!s) return JS_UNDEFINED;
  const uint16_t* u = js_stringChars(s);
  const int length = s->length;
  std::u16string out;
  for (int i = 0; i < length; ++i) {
    if (u[i] == '%') {
      const bool wide = i + 1 < length && u[i + 1] == 'u';
      const int first = wide ? i + 2 : i + 1;
      const int want = wide ? 4 : 2;
      int value = 0, got = 0;
      while (got < want && first + got < length && js_hexDigit(u[first + got]) >= 0) {
        value = value * 16 + js_hexDigit(u[first + got]);
        ++got;
      }
      if (got == want) {
        out.push_back(static_cast<char16_t>(value));
        // Leaves i on the last digit, because the loop itself adds one: for "%41" at 0, i becomes
        // 2.
        i = first + got - 1;
        continue;
      }
    }
    out.push_back(static_cast<char16_t>(u[i]));
  }
  return MakeString(cx, out);
}

js_Value js_decodeURI(js_Context* cx, const js_CallRecord* call) { return Decode(cx, call, ";/?:@&=+$,#"); }
js_Value js_decodeURIComponent(js_Context* cx, const js_CallRecord* call) { return Decode(cx, call, ""); }
js_Value js_encodeURI(js_Context* cx, const js_CallRecord* call) { return Encode(cx, call, ";/?:@&=+$,-_.!~*'()#"); }
// This set lacks the URI separators that js_encodeURI keeps, so "/" becomes "%2F" here and stays
// "/" there.
js_Value js_encodeURIComponent(js_Context* cx, const js_CallRecord* call) { return Encode(cx, call, "-_.!~*'()"); }
