// The script engine's value word and the records every cell begins with.
//
// A value is one 32-bit word whose low two bits are its tag:
//   1  a 30-bit integer n, stored as n * 4 + 1 (-536870912 to 536870911)
//   3  a string: the word without the tag is the address of a string cell
//   2  a boxed number: the address of a number cell holding a double
//   0  an object-like cell when the word is 33 or more, else one of the constants below
// Cells live in console memory (the browser's pools) and class records in the program image, so their
// addresses fit the word; every pointer put into a word goes through p32, which checked builds verify.
//
// `js_Value` is a strong type: it has no conversion from bool, int or pointers. Booleans are the words
// JS_TRUE (12) and JS_FALSE (8), made with js_boolean.
#pragma once

#include <cstdint>

#include "platform/p32.h"

class js_Value {
 public:
  constexpr js_Value() = default;
  // No implicit conversion: a bool, an int or a pointer never becomes a value by accident.
  template <class T>
  js_Value(T) = delete;

  static constexpr js_Value fromWord(uint32_t w) {
    js_Value v;
    v.w_ = w;
    return v;
  }
  constexpr uint32_t word() const { return w_; }
  constexpr uint32_t tag() const { return w_ & 3u; }

  friend constexpr bool operator==(js_Value a, js_Value b) { return a.w_ == b.w_; }
  friend constexpr bool operator!=(js_Value a, js_Value b) { return a.w_ != b.w_; }

 private:
  uint32_t w_ = 0;
};
static_assert(sizeof(js_Value) == 4);

// The constants (tag 0, words 0 to 32).
inline constexpr js_Value JS_UNDEFINED = js_Value::fromWord(0);
inline constexpr js_Value JS_NULL = js_Value::fromWord(4);
inline constexpr js_Value JS_FALSE = js_Value::fromWord(8);
inline constexpr js_Value JS_TRUE = js_Value::fromWord(12);
inline constexpr js_Value JS_NEGZERO = js_Value::fromWord(16);
inline constexpr js_Value JS_POSINF = js_Value::fromWord(20);
inline constexpr js_Value JS_NEGINF = js_Value::fromWord(24);
inline constexpr js_Value JS_NAN = js_Value::fromWord(28);
// Never reaches scripts: "no such property", "hook declines", "cannot be called".
inline constexpr js_Value JS_NOVALUE = js_Value::fromWord(32);

enum js_Tag : uint32_t {
  JS_TAG_OBJECT = 0,
  JS_TAG_INT = 1,
  JS_TAG_NUMBER = 2,
  JS_TAG_STRING = 3,
};

constexpr int32_t JS_INT_MIN = -536870912;  // -2^29
constexpr int32_t JS_INT_MAX = 536870911;   // 2^29 - 1

constexpr js_Value js_boolean(bool b) { return b ? JS_TRUE : JS_FALSE; }

// Immediate integers.
constexpr bool js_intFits(int64_t n) { return n >= JS_INT_MIN && n <= JS_INT_MAX; }
constexpr bool js_isInt(js_Value v) { return v.tag() == JS_TAG_INT; }
constexpr int32_t js_intValue(js_Value v) { return static_cast<int32_t>(v.word()) >> 2; }
// n must fit (js_intFits); the word of an integer that does not fit would be another integer.
constexpr js_Value js_makeInt(int32_t n) { return js_Value::fromWord(static_cast<uint32_t>(n) * 4u + 1u); }

constexpr bool js_isString(js_Value v) { return v.tag() == JS_TAG_STRING; }
constexpr bool js_isBoxedNumber(js_Value v) { return v.tag() == JS_TAG_NUMBER; }
constexpr bool js_isObject(js_Value v) { return v.tag() == JS_TAG_OBJECT && v.word() > JS_NOVALUE.word(); }
constexpr bool js_isConstant(js_Value v) { return v.tag() == JS_TAG_OBJECT && v.word() <= JS_NOVALUE.word(); }
constexpr bool js_isBoolean(js_Value v) { return v == JS_TRUE || v == JS_FALSE; }
// Integers, boxed numbers, -0, the infinities and NaN.
constexpr bool js_isNumber(js_Value v) {
  return js_isInt(v) || js_isBoxedNumber(v) || (v.word() >= JS_NEGZERO.word() && v.word() <= JS_NAN.word());
}

struct js_Context;
struct js_Object;
struct js_PropNode;

// The class record of every cell (a static record in the program image; the first word of a live
// object or number cell holds its address with the two flag bits).
struct js_Class {
  const char* name;
  int32_t id;  // the index of the class's pool
  // Marks what a cell references (js_mark / js_markCell on each); the cell's own bit is already set.
  void (*mark)(void* cell);
  // Releases what a swept cell owns outside the pools; must not allocate cells.
  void (*finalize)(void* cell);
  // JS_NOVALUE to decline; NULL: the own property tree answers.
  js_Value (*getProperty)(js_Context* cx, js_Object* obj, js_Value key);
  // NULL: the value goes into the own property tree.
  void (*setProperty)(js_Context* cx, js_Object* obj, js_Value key, js_Value value);
  // 0 refuses an assignment; NULL: only a read-only own entry refuses.
  int (*canPut)(js_Context* cx, js_Object* obj, js_Value key);
  // JS_TRUE (deleted) or JS_FALSE; NULL: delete from the own tree.
  js_Value (*deleteProperty)(js_Context* cx, js_Object* obj, js_Value key);
};

// Flag bits of a cell's first word.
constexpr uint32_t JS_CELL_MARK = 1u;
constexpr uint32_t JS_CELL_FREE = 2u;
constexpr uint32_t JS_CELL_FLAGS = 3u;

// Whether an object cell keeps an element store (js_ElementObject) right after its header.
enum js_ObjectShape : uint8_t {
  JS_SHAPE_PLAIN = 0,
  JS_SHAPE_ELEMENTS = 1,
};

// The header of every object-like cell (an "object" class cell is exactly this).
struct js_Object {
  uint32_t classWord;  // js_Class address | mark | free
  uint8_t kind;        // index of the standard constructor's name (0 Array ... 9 Object ... 17 global)
  uint8_t shape;       // js_ObjectShape: whether an element store follows this header
  uint8_t spare[2];
  js_Value proto;      // an object, or 0 (undefined) for none
  js_Value value;      // the primitive of wrapper objects, class data elsewhere
  js_PropNode* props;  // the own property tree; NULL when there are none
};

// A string cell: the units and their count. The chars word is the address of a pool block of UTF-16
// units (0 for the empty string); bit 0 is the mark bit during a collection.
struct js_String {
  uint32_t chars;
  int32_t length;
};
static_assert(sizeof(js_String) == 8);

// A number cell: class word, a spare word that keeps the double 8-byte aligned, the double.
struct js_NumberCell {
  uint32_t classWord;
  uint32_t spare;
  double d;
};
static_assert(sizeof(js_NumberCell) == 16);

// The 32-bit word of a cell or class address (checked in checked builds).
template <class T>
inline uint32_t js_word32(const T* p) {
  return p32<T>(const_cast<T*>(p)).raw();
}
template <class T>
inline T* js_fromWord32(uint32_t w) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(w & ~JS_CELL_FLAGS));
}

inline js_Value js_stringValue(const js_String* s) { return js_Value::fromWord(js_word32(s) | JS_TAG_STRING); }
inline js_Value js_objectValue(const js_Object* o) { return js_Value::fromWord(js_word32(o)); }
inline js_Value js_numberCellValue(const js_NumberCell* n) { return js_Value::fromWord(js_word32(n) | JS_TAG_NUMBER); }

inline js_String* js_stringOf(js_Value v) { return js_fromWord32<js_String>(v.word()); }
inline js_Object* js_objectOf(js_Value v) { return js_fromWord32<js_Object>(v.word()); }
inline js_NumberCell* js_numberCellOf(js_Value v) { return js_fromWord32<js_NumberCell>(v.word()); }

// The units of a string cell (NULL for the empty string).
inline const uint16_t* js_stringChars(const js_String* s) { return js_fromWord32<const uint16_t>(s->chars); }

// The class of an object or number cell.
inline const js_Class* js_cellClass(const void* cell) {
  return js_fromWord32<const js_Class>(*static_cast<const uint32_t*>(cell));
}
inline const js_Class* js_classOf(const js_Object* o) { return js_cellClass(o); }
