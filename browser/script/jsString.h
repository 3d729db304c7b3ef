// Script strings, atoms, the predefined names, the chunked text buffer, character classes and case
// mapping.
//
// A string is an immutable array of UTF-16 units in a string cell. An atom is the one value that
// stands for a text as a property key: canonical integer texts ("12", "-7") become integer values,
// every other text one interned string, so keys compare as words. The atom table (113 buckets,
// h = h * 37 ^ unit) is weak: a collection drops entries whose string was not marked.
#pragma once

#include <cstdint>

#include "browser/script/jsGc.h"

// The predefined names, by index; the first 18 are also the object kinds.
enum js_AtomIndex : int {
  JS_ATOM_Array = 0,
  JS_ATOM_Boolean,
  JS_ATOM_Date,
  JS_ATOM_Error,
  JS_ATOM_EvalError,
  JS_ATOM_Function,
  JS_ATOM_InternalError,
  JS_ATOM_Math,
  JS_ATOM_Number,
  JS_ATOM_Object,
  JS_ATOM_RangeError,
  JS_ATOM_ReferenceError,
  JS_ATOM_RegExp,
  JS_ATOM_String,
  JS_ATOM_SyntaxError,
  JS_ATOM_TypeError,
  JS_ATOM_URIError,
  JS_ATOM_global,
  JS_ATOM_E,
  JS_ATOM_Infinity,
  JS_ATOM_LN10,
  JS_ATOM_LN2,
  JS_ATOM_LOG10E,
  JS_ATOM_LOG2E,
  JS_ATOM_MAX_VALUE,
  JS_ATOM_MIN_VALUE,
  JS_ATOM_NEGATIVE_INFINITY,
  JS_ATOM_NaN,
  JS_ATOM_OutOfMemory,
  JS_ATOM_PI,
  JS_ATOM_POSITIVE_INFINITY,
  JS_ATOM_RegExp2,
  JS_ATOM_SQRT1_2,
  JS_ATOM_SQRT2,
  JS_ATOM___proto__,
  JS_ATOM_arguments,
  JS_ATOM_boolean,
  JS_ATOM_break,
  JS_ATOM_callee,
  JS_ATOM_column,
  JS_ATOM_constructor,
  JS_ATOM_continue,
  JS_ATOM_exec,
  JS_ATOM_false,
  JS_ATOM_fromCharCode,
  JS_ATOM_function,
  JS_ATOM_global2,
  JS_ATOM_ignoreCase,
  JS_ATOM_index,
  JS_ATOM_input,
  JS_ATOM_lastIndex,
  JS_ATOM_length,
  JS_ATOM_line,
  JS_ATOM_message,
  JS_ATOM_multiline,
  JS_ATOM_name,
  JS_ATOM_null,
  JS_ATOM_number,
  JS_ATOM_object,
  JS_ATOM_prototype,
  JS_ATOM_return,
  JS_ATOM_source,
  JS_ATOM_string,
  JS_ATOM_toLocaleString,
  JS_ATOM_toString,
  JS_ATOM_true,
  JS_ATOM_undefined,
  JS_ATOM_valueOf,
  JS_ATOM_MinusInfinity,
  JS_ATOM_Zero,
  JS_ATOM_COUNT
};
static_assert(JS_ATOM_COUNT == 70);

constexpr int JS_ATOM_BUCKETS = 113;  // the atom table's first size (it grows with its names)
constexpr int JS_KIND_COUNT = 18;     // the standard prototypes: kinds 0-16, and 17 the shared global

// Strings. Count 0 gives the shared empty string once it exists; 0 when out of memory.
js_Value js_newStringFromChars(js_Context* cx, const uint16_t* units, int count);
// count 0 with text: the text's length up to its NUL. Bytes are Latin-1.
js_Value js_newStringFromCString(js_Context* cx, const char* text, int count);
// Difference of the first differing units, else of the lengths.
int js_compareStrings(const js_String* a, const js_String* b);
int js_equalStrings(const js_String* a, const js_String* b);
js_Value js_emptyString();

// Atoms.
js_Value js_atomize(js_Value str);  // with the canonical integer rule
js_Value js_atomizeName(js_Context* cx, const char* text);
js_Value js_atomizeChars(js_Context* cx, const uint16_t* units, int count);
uint32_t js_hashChars(const uint16_t* units, int count);
void js_addAtom(js_Value atom, uint32_t hash);
void js_initAtoms();  // empties the atom table and the context list
// Interns the predefined names and makes the empty string; 0 when out of memory.
int js_initPredefinedAtoms();
void js_clearPredefinedAtoms();  // the names, the standard prototypes and the empty string
void js_markAtoms();             // the predefined names, the standard prototypes, the empty string
void js_sweepAtoms();
void js_freeAtoms();
int js_atomCount();
// The predefined names by index (inline: the interpreter asks for them on every name lookup).
extern js_Value js_predefinedAtoms[JS_ATOM_COUNT];
inline js_Value js_predefinedAtom(int index) {
  return index >= 0 && index < JS_ATOM_COUNT ? js_predefinedAtoms[index] : JS_UNDEFINED;
}
const char* js_predefinedName(int index);

// The standard prototypes (kinds 0-16) and the shared global object (17).
js_Object* js_standardPrototype(int kind);
void js_setStandardPrototype(int kind, js_Object* obj);
// The InternalError "out of memory" made at start, kept (a root) for when a fresh one cannot be made.
js_Object* js_spareOutOfMemoryError();
void js_setSpareOutOfMemoryError(js_Object* error);

// The string class (registered by js_initEngine).
extern const js_Class js_stringClass;

// The text buffer: 100-unit chunks, never copied as it grows.
constexpr int JS_TEXTBUF_CHUNK = 100;
struct js_TextChunk {
  js_TextChunk* next;
  uint16_t units[JS_TEXTBUF_CHUNK];
};
struct js_TextBuf {
  js_TextChunk* head;
  js_TextChunk* tail;
  js_TextChunk* current;
  int32_t capacity;
  int32_t currentFirst;  // index of the current chunk's first unit
  int32_t length;
  uint8_t failed;   // an append found no memory (the text is incomplete) since the buffer was made or cleared
  uint8_t collect;  // a chunk that finds the pool full collects first (js_takeBlock): a compile's text
};

// collect: the buffer of a compile, whose values are all reachable (a built-in's buffer is not: the
// values it works on may be held nowhere else).
js_TextBuf* js_newTextBuf(bool collect = false);
void js_freeTextBuf(js_TextBuf* b);
void js_textBufClear(js_TextBuf* b);
int js_textBufSeek(js_TextBuf* b, int index);
void js_textBufAppend(js_TextBuf* b, uint16_t unit);
void js_textBufAppendAscii(js_TextBuf* b, const char* text);
void js_textBufAppendString(js_TextBuf* b, js_Value str);
void js_textBufAppendNumber(js_TextBuf* b, uint32_t value, int minDigits, int radix);
uint16_t js_textBufCharAt(js_TextBuf* b, int index);
int js_textBufEqualsString(js_TextBuf* b, js_Value str);
int js_textBufEqualsAscii(js_TextBuf* b, const char* text);
js_Value js_newStringFromBuf(js_Context* cx, js_TextBuf* b);
js_Value js_atomizeBuf(js_Context* cx, js_TextBuf* b);

// Character classes and case.
int js_isSpace(uint16_t c);
int js_isLineTerminator(uint16_t c);
int js_isSpaceOrLineTerminator(uint16_t c);
int js_isAlnum(uint16_t c);
int js_isWordChar(uint16_t c);
int js_decimalDigit(uint16_t c);
int js_octalDigit(uint16_t c);
int js_hexDigit(uint16_t c);
uint16_t js_digitChar(int value);
int js_charInAscii(uint16_t c, const char* text);
uint16_t js_toUpperChar(uint16_t c);
uint16_t js_toLowerChar(uint16_t c);
int js_equalChars(const uint16_t* a, const uint16_t* b, int n);
int js_equalCharsAscii(const uint16_t* units, const char* text, int n);
int js_equalCharsAsciiNoCase(const uint16_t* units, const char* text, int n);
int js_equalCharsCase(const uint16_t* a, const uint16_t* b, int n, int ignoreCase);
uint16_t* js_copyAscii(uint16_t* dst, const char* text);
// Copies count units to dst and answers the place after them: the one copy of a string's units. An
// empty string has no units (its characters are a null pointer): nothing is copied.
uint16_t* js_copyUnits(uint16_t* dst, const uint16_t* units, int count);
uint16_t* js_copyStringChars(uint16_t* dst, const js_String* s);
