// Byte code: the instruction encoding, the opcodes, the code buffer the compiler emits into, the
// compiler's name lists and the script function cell.
//
// A byte below 0x80 is a plain opcode (0-62) without operand. Otherwise the low five bits are an
// operand opcode (0-29) and the top three bits the operand that follows, little-endian: 0x80 one
// signed byte, 0xA0 two, 0xC0 four, 0xE0 an eight-byte double. Jump operands count bytes from the end
// of the jump instruction to its target. The buffer reserves five bytes for each jump and shrinks it
// to two or three when the code is finished.
//
// The code buffer records an allocation failure instead of dropping bytes silently: js_finishCode
// then gives NULL and the compile fails.
#pragma once

#include <cstdint>
#include <cstring>

#include "browser/script/jsGc.h"
#include "browser/script/jsObject.h"

enum js_Op : uint8_t {
  OP_NOP = 0,
  OP_PUSH_UNDEFINED = 1,
  OP_PUSH_ZERO = 2,
  OP_PUSH_ONE = 3,
  OP_PUSH_NULL = 4,
  OP_PUSH_TRUE = 5,
  OP_PUSH_FALSE = 6,
  OP_POP = 7,
  OP_NIP2 = 8,
  OP_DUP = 9,
  OP_DUP2 = 10,
  OP_COPY_UNDER3 = 11,
  OP_PUSH_CALLEE = 12,
  OP_GET_PROP = 13,
  OP_PUT_PROP = 14,
  OP_FOR_IN_NEXT = 15,
  OP_ROT3 = 16,
  OP_MAKE_CLOSURE = 17,
  OP_RETURN = 18,
  OP_RET_FINALLY = 19,
  OP_POP_HANDLER = 20,
  OP_THROW = 21,
  OP_PUSH_THIS = 22,
  OP_ENTER_WITH = 23,
  OP_LEAVE_SCOPE = 24,
  OP_ARRAY_APPEND = 25,
  OP_INIT_PROP = 26,
  OP_DELETE_PROP = 27,
  OP_IN = 28,
  OP_INSTANCEOF = 29,
  OP_TYPEOF = 30,
  OP_ADD = 31,
  OP_SUB = 32,
  OP_MUL = 33,
  OP_DIV = 34,
  OP_MOD = 35,
  OP_TO_NUMBER = 36,
  OP_NEG = 37,
  OP_INC = 38,
  OP_DEC = 39,
  OP_BIT_AND = 40,
  OP_BIT_OR = 41,
  OP_BIT_XOR = 42,
  OP_BIT_NOT = 43,
  OP_SHL = 44,
  OP_SAR = 45,
  OP_SHR = 46,
  OP_EQ = 47,
  OP_NE = 48,
  OP_STRICT_EQ = 49,
  OP_STRICT_NE = 50,
  OP_GE = 51,
  OP_GT = 52,
  OP_LE = 53,
  OP_LT = 54,
  OP_NOT = 55,
  OP_TO_KEY = 56,
  OP_DUP_UNDER = 57,
  OP_SWAP = 58,
  OP_PRE_INC_PROP = 59,
  OP_POST_INC_PROP = 60,
  OP_PRE_DEC_PROP = 61,
  OP_POST_DEC_PROP = 62,
  OP_LEAVE_FINALLY = 63,
  OP_PLAIN_COUNT = 64,

  // Operand opcodes, as the byte of their four-byte form (0xC0 + n).
  OP_PUSH_INT = 0xC0,
  OP_PUSH_DOUBLE = 0xC1,
  OP_GET_SLOT = 0xC2,
  OP_PUSH_CONST = 0xC3,
  OP_GET_NAME = 0xC4,
  OP_GET_NAME_TYPEOF = 0xC5,
  OP_GET_BASE = 0xC6,
  OP_SET_SLOT = 0xC7,
  OP_SET_NAME = 0xC8,
  OP_DECLARE_VAR = 0xC9,
  OP_DELETE_NAME = 0xCA,
  OP_PRE_INC_SLOT = 0xCB,
  OP_POST_INC_SLOT = 0xCC,
  OP_PRE_DEC_SLOT = 0xCD,
  OP_POST_DEC_SLOT = 0xCE,
  OP_PRE_INC_NAME = 0xCF,
  OP_POST_INC_NAME = 0xD0,
  OP_PRE_DEC_NAME = 0xD1,
  OP_POST_DEC_NAME = 0xD2,
  OP_JUMP = 0xD3,
  OP_AND_JUMP = 0xD4,
  OP_JUMP_IF_FALSE = 0xD5,
  OP_OR_JUMP = 0xD6,
  OP_JUMP_IF_TRUE = 0xD7,
  OP_CASE_JUMP = 0xD8,
  OP_CALL = 0xD9,
  OP_NEW = 0xDA,
  OP_CALL_FINALLY = 0xDB,
  OP_TRY = 0xDC,
  OP_ENTER_CATCH = 0xDD,
  // A parameter or local of an enclosing function, placed by the compiler (js_outerOperand): pushes
  // its value (after the this of a call when the operand says so), or stores the top value into it.
  OP_GET_OUTER = 0xDE,
  OP_SET_OUTER = 0xDF,
};
constexpr int JS_OPERAND_OP_COUNT = 32;
constexpr uint8_t JS_OPERAND_1 = 0x80;
constexpr uint8_t JS_OPERAND_2 = 0xA0;
constexpr uint8_t JS_OPERAND_4 = 0xC0;
constexpr uint8_t JS_OPERAND_DOUBLE = 0xE0;

// The operand of OP_GET_OUTER and OP_SET_OUTER: how many scopes up from the running activation the
// variable's activation lies (1 to 16), its slot there (-2048 to 2047), whether a call's this (undefined)
// goes first, and the constant index of its name (below 16384), for when the chain at run time is not
// the one the compiler saw and the name is looked up the general way.
constexpr bool js_outerFits(int depth, int32_t slot, int nameIndex) {
  return depth >= 1 && depth <= 16 && slot >= -2048 && slot <= 2047 && nameIndex >= 0 && nameIndex < 16384;
}
constexpr int32_t js_outerOperand(int depth, int32_t slot, bool callee, int nameIndex) {
  return static_cast<int32_t>(static_cast<uint32_t>(depth - 1) | (static_cast<uint32_t>(slot) & 0xFFFu) << 4 |
                              (callee ? 1u : 0u) << 16 | static_cast<uint32_t>(nameIndex) << 17);
}
constexpr int js_outerDepth(int32_t a) { return (a & 15) + 1; }
constexpr int32_t js_outerSlot(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 16) >> 20; }
constexpr bool js_outerCallee(int32_t a) { return (a >> 16) & 1; }
constexpr int js_outerName(int32_t a) { return a >> 17; }

// One decoded instruction.
struct js_Instruction {
  int op;           // a plain opcode, or 0xC0 + n for an operand opcode
  int32_t operand;  // integer operands
  double number;    // the operand of the double form
  int length;       // bytes taken; 0 when the code ends inside the instruction
};
// Decodes the instruction at code[at] (end: the code's length). Inline: the interpreter decodes every
// instruction it runs.
inline js_Instruction js_decode(const uint8_t* code, int at, int end) {
  js_Instruction in{0, 0, 0, 0};
  if (at < 0 || at >= end) return in;
  const uint8_t b = code[at];
  if (b < 0x80) {
    in.op = b;
    in.length = 1;
    return in;
  }
  in.op = 0xC0 | (b & 0x1F);
  const uint8_t form = b & 0xE0;
  const int size = form == JS_OPERAND_1 ? 1 : form == JS_OPERAND_2 ? 2 : form == JS_OPERAND_4 ? 4 : 8;
  if (end - at - 1 < size) return in;
  const uint8_t* p = code + at + 1;
  switch (size) {
    case 1: in.operand = static_cast<int8_t>(p[0]); break;
    case 2: in.operand = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); break;
    case 4:
      in.operand = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
      break;
    default: {
      uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
      std::memcpy(&in.number, &bits, 8);
      break;
    }
  }
  in.length = 1 + size;
  return in;
}

// ---- the code buffer ----

struct js_Fixup {
  int32_t position;
  int32_t label;
  uint8_t op;    // 0 for a label definition
  uint8_t size;  // operand bytes of a jump: 4 at first, 2 or 1 once shrunk
};

struct js_CodeBuf {
  uint8_t* bytes;  // the bytes, with 5 reserved (unwritten) for each jump
  int32_t length;
  int32_t capacity;
  int32_t labels;  // labels handed out, numbered from 1
  js_Fixup* fixups;
  int32_t fixupCount;
  int32_t fixupCapacity;
  int32_t* labelFixup;  // per label, its definition's index in the fixups (-1 before it is placed)
  int32_t labelCapacity;
  uint8_t reachable;  // 0 after a return, throw, finally return or unconditional jump
  uint8_t failed;     // an allocation failed: the code is incomplete
};

js_CodeBuf* js_newCodeBuf();
void js_freeCodeBuf(js_CodeBuf* buf);
void js_emitOp(js_CodeBuf* buf, int op);
// op is 0xC0 + n; the shortest form that holds the value.
void js_emitOpOperand(js_CodeBuf* buf, int op, int32_t value);
void js_emitOpDouble(js_CodeBuf* buf, double value);
int js_newLabel(js_CodeBuf* buf);
void js_placeLabel(js_CodeBuf* buf, int label);
void js_emitJump(js_CodeBuf* buf, int op, int label);
inline int js_isReachable(const js_CodeBuf* buf) { return buf->reachable; }
// Shrinks the jumps; the final length.
int js_resolveJumps(js_CodeBuf* buf);
// The finished code (*length bytes, E_malloc), or NULL when an allocation failed along the way or a
// jump's label was never placed. The buffer is freed either way.
uint8_t* js_finishCode(js_CodeBuf* buf, int32_t* length);

// ---- name lists (constants and names of the compiler) ----

struct js_NameList {
  js_Value* items;
  int32_t count;
  int32_t capacity;
  uint8_t failed;
};
js_NameList* js_newNameList();
void js_freeNameList(js_NameList* list);
using js_HeldNames = E_HeldBy<js_NameList, js_freeNameList>;
// The new entry's index, or -1 without memory.
int js_nameListAdd(js_NameList* list, js_Value v);
// The index of the word, appended when absent (-1 without memory).
int js_nameListIndex(js_NameList* list, js_Value v);
// Search from the last entry down; -1 when absent.
int js_nameListFind(const js_NameList* list, js_Value v);
// A value array of the entries (NULL for none or without memory).
js_ValueArray* js_nameListToArray(const js_NameList* list);

// ---- script functions ----

// The last answers of js_slotOfName, by name.
struct js_SlotCacheEntry {
  js_Value name;
  int32_t slot;
  uint8_t used;  // 0 for an empty entry (the script is made zeroed)
};
constexpr int JS_SLOT_CACHE_SIZE = 16;

// What the function objects of one compiled function share: the code, the constants and the slot
// names. It lives as long as any function object made from it.
struct js_Script {
  int32_t refs;
  int32_t length;
  uint8_t* code;
  js_ValueArray* constants;  // name atoms, string values and nested function cells
  uint16_t paramCount;
  uint16_t localCount;
  js_Value name;    // 0 for anonymous functions and programs
  js_Object slots;  // a tree only: each slot name (flagged JS_PROP_SLOT) with its slot number, and each
                    // slot number with its name
  js_SlotCacheEntry slotCache[JS_SLOT_CACHE_SIZE];
};

// A script function (class "byte code", kind 5): the shared script and the scope chain it captured.
struct js_Function {
  js_Object header;
  js_Script* script;
  js_Scope* scope;  // NULL until the function expression is evaluated
};

extern const js_Class js_functionClass;
void js_initFunctionPool();

// The script function a value holds; NULL for any other value.
inline js_Function* js_functionOf(js_Value v) {
  if (!js_isObject(v) || js_classOf(js_objectOf(v)) != &js_functionClass) return nullptr;
  return reinterpret_cast<js_Function*>(js_objectOf(v));
}

// A function cell over the script (which it references); NULL when out of memory.
js_Function* js_newFunction(js_Context* cx, js_Script* script);
// The slot of a parameter (>= 0) or local (< 0) name; 0x7FFFFFFF when the name is no slot.
constexpr int32_t JS_NO_SLOT = 0x7FFFFFFF;
int32_t js_slotOfName(const js_Script* script, js_Value name);

js_Value js_functionGetProperty(js_Context* cx, js_Object* obj, js_Value key);
void js_functionMark(void* cell);
void js_functionFinalize(void* cell);
void js_releaseScript(js_Script* script);
