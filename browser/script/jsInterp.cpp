// The interpreter, scopes, name resolution and calls.
#include "browser/script/jsInterp.h"

#include <cstddef>

#include "browser/host/os/EMem.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsCompiler.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsError.h"
#include "browser/script/jsNative.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsObject.h"
#include "browser/script/jsRegExp.h"
#include "browser/script/jsString.h"

// ---- the scope class ----

namespace {

void ScopeMark(void* cell) {
  js_objectMark(cell);
  auto* s = static_cast<js_Scope*>(cell);
  if (s->parent) js_markCell(s->parent);
  js_mark(s->thisv);
  js_mark(s->function);
  js_markValueArray(s->args);
  js_markValueArray(s->missing);
  js_markValueArray(s->locals);
}

void ScopeFinalize(void* cell) {
  auto* s = static_cast<js_Scope*>(cell);
  js_objectFinalize(cell);
  js_freeValueArray(s->args);
  js_freeValueArray(s->missing);
  js_freeValueArray(s->locals);
  s->args = s->missing = s->locals = nullptr;
}

int Count(const js_ValueArray* a) { return a ? a->count : 0; }

// The word of a parameter (>= 0) or local (< 0) slot; NULL when it lies outside its array.
__attribute__((always_inline)) inline js_Value* SlotWord(js_Scope* s, int32_t slot) {
  if (slot >= 0) {
    if (slot < Count(s->args)) return js_valueArrayData(s->args) + slot;
    const int m = slot - Count(s->args);
    return m < Count(s->missing) ? js_valueArrayData(s->missing) + m : nullptr;
  }
  const int l = -slot - 1;
  return l < Count(s->locals) ? js_valueArrayData(s->locals) + l : nullptr;
}

js_Script* ScriptOf(js_Scope* s) {
  js_Function* f = s->type == JS_SCOPE_ACTIVATION ? js_functionOf(s->function) : nullptr;
  return f ? f->script : nullptr;
}

void Raise(js_Context* cx, js_Object* error) {
  cx->exception = error ? js_objectValue(error) : js_predefinedAtom(JS_ATOM_OutOfMemory);
}

}  // namespace

const js_Class js_scopeClass = {
    "scope",        JS_CLASS_SCOPE, ScopeMark, ScopeFinalize, js_scopeGetProperty, js_scopeSetProperty,
    js_scopeCanPut, nullptr};

void js_initScopePool() { js_registerClassPool(&js_scopeClass, sizeof(js_Scope), 100, JS_YOUNG_CELLS_FLOOR); }

// An activation is two things: the variables of a call, which name lookup sees (the functions below
// the hooks), and the call's arguments object, which property access sees (the class hooks): its
// arguments by index, "length", "callee" and the properties stored on it. A variable is no property of
// the arguments object, so a local named length hides nothing of arguments.length and arguments.x is
// not the local x.
js_Value js_scopeGetProperty(js_Context*, js_Object* obj, js_Value key) {
  auto* s = reinterpret_cast<js_Scope*>(obj);
  if (s->type != JS_SCOPE_ACTIVATION) return js_getOwnProperty(obj, key);
  js_Value own = js_getOwnProperty(obj, key);
  if (own != JS_NOVALUE) return own;
  if (key == js_predefinedAtom(JS_ATOM_callee)) return s->function;
  if (key == js_predefinedAtom(JS_ATOM_length)) return js_makeInt(Count(s->args));
  if (js_isInt(key) && js_intValue(key) >= 0) {
    js_Value* w = SlotWord(s, js_intValue(key));
    if (w) return *w;
  }
  return JS_NOVALUE;
}

void js_scopeSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  auto* s = reinterpret_cast<js_Scope*>(obj);
  if (s->type == JS_SCOPE_ACTIVATION && js_isInt(key) && js_intValue(key) >= 0) {
    js_Value* w = SlotWord(s, js_intValue(key));
    if (w) {
      *w = value;
      return;
    }
  }
  js_defineOrRaise(cx, obj, key, value, JS_PROP_KEEP);
}

int js_scopeCanPut(js_Context*, js_Object* obj, js_Value key) {
  auto* s = reinterpret_cast<js_Scope*>(obj);
  // the argument count is read-only
  if (s->type == JS_SCOPE_ACTIVATION && key == js_predefinedAtom(JS_ATOM_length) && !js_findOwnEntry(obj, key))
    return 0;
  return js_ownWritable(obj, key);
}

js_Scope* js_newScope(js_Context* cx, int type, js_Value function, js_Value thisv) {
  auto* s = static_cast<js_Scope*>(js_allocCell(cx, JS_CLASS_SCOPE));
  if (!s) return nullptr;
  js_initObject(&s->header, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
  s->type = static_cast<uint8_t>(type);
  s->noVar = 0;
  s->construct = 0;
  s->held = 0;
  s->parent = nullptr;
  s->thisv = thisv;
  s->function = function;
  s->args = s->missing = s->locals = nullptr;
  return s;
}

js_Scope* js_newActivation(js_Context* cx, js_Value callee, js_ValueArray* args, js_Value thisv) {
  js_Function* f = js_functionOf(callee);
  if (!f && !js_nativeFunctionOf(callee)) return nullptr;
  js_RootGuard guard(cx);
  guard.push(callee);
  guard.push(thisv);
  for (int i = 0; i < Count(args); ++i) guard.push(js_valueArrayData(args)[i]);
  js_Scope* s = js_newScope(cx, JS_SCOPE_ACTIVATION, callee, thisv);
  if (!s) return nullptr;
  if (f) {
    s->parent = f->scope;
    const js_Script* script = f->script;
    if (script->localCount > 0) {
      s->locals = js_newValueArray(script->localCount, JS_UNDEFINED);
      if (!s->locals) {
        Raise(cx, nullptr);
        return nullptr;
      }
    }
    if (Count(args) < script->paramCount) {
      s->missing = js_newValueArray(script->paramCount - Count(args), JS_UNDEFINED);
      if (!s->missing) {
        Raise(cx, nullptr);
        return nullptr;
      }
    }
  } else {
    s->parent = cx->scope;
  }
  s->args = args;
  return s;
}

void js_holdChain(js_Scope* chain) {
  for (js_Scope* s = chain; s && !s->held; s = s->parent) s->held = 1;
}

// ---- names ----

namespace {

// What an activation answers for a name on the scope chain: its parameters and locals, the properties
// stored on it (vars of eval code), its function's own name and "arguments" (the activation itself, as
// the arguments object).
js_Value ActivationName(js_Context*, js_Scope* s, js_Value name) {
  js_Script* script = ScriptOf(s);
  const int32_t slot = js_slotOfName(script, name);
  if (slot != JS_NO_SLOT) {
    js_Value* w = SlotWord(s, slot);
    return w ? *w : JS_NULL;
  }
  js_Value own = js_getOwnProperty(&s->header, name);
  if (own != JS_NOVALUE) return own;
  if (script && script->name != JS_UNDEFINED && name == script->name) return s->function;
  if (name == js_predefinedAtom(JS_ATOM_arguments)) {
    js_holdChain(s);
    return js_objectValue(&s->header);
  }
  return JS_NOVALUE;
}

// Stores into a name of the activation (one ActivationName answers): a parameter or local slot, or a
// property stored on it. 0 when the store is refused: the function's own name and a read-only property
// cannot be assigned.
int ActivationAssign(js_Context* cx, js_Scope* s, js_Value name, js_Value value) {
  js_Script* script = ScriptOf(s);
  const int32_t slot = js_slotOfName(script, name);
  if (slot != JS_NO_SLOT) {
    if (js_Value* w = SlotWord(s, slot)) *w = value;
    return 1;
  }
  if (!js_findOwnEntry(&s->header, name) && script && script->name != JS_UNDEFINED && name == script->name) return 0;
  if (!js_ownWritable(&s->header, name)) return 0;
  return js_defineOrRaise(cx, &s->header, name, value, JS_PROP_KEEP);
}

}  // namespace

js_Value js_lookupName(js_Context* cx, js_Scope* chain, js_Value name) {
  for (js_Scope* s = chain; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION) {
      if (s->noVar || !js_functionOf(s->function)) continue;
      js_Value v = ActivationName(cx, s, name);
      if (v != JS_NOVALUE) return v;
    } else if (s->type == JS_SCOPE_WITH) {
      js_Value v = js_getProperty(cx, s->function, name);
      if (v != JS_NOVALUE) return v;
    } else if (s->type == JS_SCOPE_CATCH && s->function == name) {
      return s->thisv;
    }
  }
  return js_getProperty(cx, cx->global, name);
}

js_Value js_lookupBase(js_Context* cx, js_Scope* chain, js_Value name) {
  for (js_Scope* s = chain; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION) {
      if (s->noVar || !js_functionOf(s->function)) continue;
      if (ActivationName(cx, s, name) != JS_NOVALUE) return JS_UNDEFINED;
    } else if (s->type == JS_SCOPE_WITH) {
      if (js_getProperty(cx, s->function, name) != JS_NOVALUE) return s->function;
    } else if (s->type == JS_SCOPE_CATCH && s->function == name) {
      return JS_UNDEFINED;
    }
  }
  return JS_UNDEFINED;
}

void js_assignName(js_Context* cx, js_Scope* chain, js_Value name, js_Value value) {
  for (js_Scope* s = chain; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION) {
      if (s->noVar || !js_functionOf(s->function)) continue;
      if (ActivationName(cx, s, name) == JS_NOVALUE) continue;
      if (ActivationAssign(cx, s, name, value)) return;
    } else if (s->type == JS_SCOPE_WITH) {
      if (js_getProperty(cx, s->function, name) == JS_NOVALUE) continue;
      if (js_putProperty(cx, s->function, name, value)) return;
    } else if (s->type == JS_SCOPE_CATCH && s->function == name) {
      s->thisv = value;
      return;
    }
    if (cx->exception != JS_UNDEFINED) return;
  }
  js_putPropertyFlags(cx, cx->global, name, value, JS_PROP_DONTENUM);
}

void js_declareName(js_Context* cx, js_Scope* chain, js_Value name) {
  if (js_lookupName(cx, chain, name) != JS_NOVALUE) return;
  for (js_Scope* s = chain; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION && !s->noVar && js_functionOf(s->function)) {
      ActivationAssign(cx, s, name, JS_UNDEFINED);
      return;
    }
  }
  if (js_isObject(cx->global)) js_defineOrRaise(cx, js_objectOf(cx->global), name, JS_UNDEFINED, JS_PROP_DONTENUM);
}

js_Value js_deleteName(js_Context* cx, js_Scope* chain, js_Value name) {
  for (js_Scope* s = chain; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION) {
      if (s->noVar || !js_functionOf(s->function)) continue;
      if (js_slotOfName(ScriptOf(s), name) != JS_NO_SLOT) return JS_FALSE;
      js_Property* e = js_findOwnEntry(&s->header, name);
      if (e) {
        if (e->flags & JS_PROP_PERMANENT) return JS_FALSE;
        js_removeProperty(&s->header, name);
        return JS_TRUE;
      }
    } else if (s->type == JS_SCOPE_WITH) {
      if (js_getProperty(cx, s->function, name) != JS_NOVALUE && js_isObject(s->function)) {
        return js_deleteProperty(cx, js_objectOf(s->function), name);
      }
    } else if (s->type == JS_SCOPE_CATCH && s->function == name) {
      return JS_FALSE;
    }
  }
  return js_isObject(cx->global) ? js_deleteProperty(cx, js_objectOf(cx->global), name) : JS_FALSE;
}

// ---- limits ----

void js_setInstructionBudget(js_Context* cx, int64_t count) {
  cx->budgetOn = count >= 0 ? 1 : 0;
  cx->budget = count >= 0 ? count : 0;
}
void js_requestStop(js_Context* cx) { cx->stop.store(1, std::memory_order_relaxed); }
void js_clearStop(js_Context* cx) { cx->stop.store(0, std::memory_order_relaxed); }

int js_countStep(js_Context* cx) { return js_countSteps(cx, 1); }

int js_countSteps(js_Context* cx, int64_t count) {
  if (cx->exception != JS_UNDEFINED) return 0;
  if (!(cx->stop.load(std::memory_order_relaxed) | cx->budgetOn)) return 1;
  const char* text = nullptr;
  if (cx->stop.load(std::memory_order_relaxed)) {
    text = "script stopped";
  } else if ((cx->budget -= count) < 0) {
    cx->budget = 0;
    text = "instruction budget exhausted";
  }
  if (!text) return 1;
  Raise(cx, js_newErrorText(cx, text, JS_ATOM_InternalError));
  return 0;
}

// ---- the instruction loop ----

namespace {

struct js_Handler {
  js_Handler* next;
  js_Scope* chain;
  js_Scope* activation;
  js_Value* sp;
  js_Value* fp;
  int32_t catchOffset;
};

// The state of the running function, refreshed from its activation.
struct Running {
  js_Scope* activation;
  js_Function* function;
  const uint8_t* code;
  int32_t length;
  js_ValueArray* constants;
  js_Value thisv;
  js_Value* locals;  // the activation's local slots (made with it, never replaced)
  int32_t localCount;
};

void Load(Running& r, js_Scope* activation) {
  r.activation = activation;
  r.function = js_functionOf(activation->function);
  r.code = r.function ? r.function->script->code : nullptr;
  r.length = r.function ? r.function->script->length : 0;
  r.constants = r.function ? r.function->script->constants : nullptr;
  r.thisv = activation->thisv;
  r.locals = activation->locals ? js_valueArrayData(activation->locals) : nullptr;
  r.localCount = Count(activation->locals);
}

// The word of a slot of the running function (locals without going through the activation); NULL
// when it lies outside its array.
__attribute__((always_inline)) inline js_Value* RunningSlot(const Running& r, int32_t slot) {
  if (slot < 0) {
    const int32_t l = -slot - 1;
    return l < r.localCount ? r.locals + l : nullptr;
  }
  return SlotWord(r.activation, slot);
}

// The word of a variable the compiler placed in an enclosing function (OP_GET_OUTER, OP_SET_OUTER):
// depth scopes up from the running activation, when the chain is what the compiler saw and nothing
// there answers the name first. NULL otherwise: then the name is looked up the general way, which also
// gives the answer when the activation was entered from native code (lookup passes over it) or one on
// the way has properties of its own (a var from eval, a property set through arguments).
__attribute__((always_inline)) inline js_Value* OuterWord(const Running& r, js_Scope* chain, int32_t a) {
  if (chain != r.activation) return nullptr;
  js_Scope* s = chain;
  for (int depth = js_outerDepth(a); depth > 0; --depth) {
    if (s->header.props) return nullptr;
    s = s->parent;
    if (!s || s->type != JS_SCOPE_ACTIVATION) return nullptr;
  }
  if (s->noVar || !js_functionOf(s->function)) return nullptr;
  return SlotWord(s, js_outerSlot(a));
}

__attribute__((always_inline)) inline js_Value Constant(const Running& r, int32_t i) {
  return i >= 0 && i < Count(r.constants) ? js_valueArrayData(r.constants)[i] : JS_UNDEFINED;
}

// The truth of a condition; the booleans comparisons leave need no call.
__attribute__((always_inline)) inline bool Truth(js_Value v) {
  return v == JS_TRUE || (v != JS_FALSE && js_toBoolean(v) == JS_TRUE);
}

js_Value IncDec(js_Context* cx, js_Value n, bool inc) {
  // a small integer, the loop counter's case, steps without the general addition (it cannot overflow)
  if (js_isInt(n)) return js_newNumberFromInt(cx, js_intValue(n) + (inc ? 1 : -1));
  return inc ? js_numberAdd(cx, n, js_makeInt(1)) : js_numberSub(cx, n, js_makeInt(1));
}

js_Value TypeErrorFor(js_Context* cx, js_Value v) {
  js_throwTypeError(cx, js_isString(v) ? v : JS_UNDEFINED);
  return JS_FALSE;
}

js_Value Instanceof(js_Context* cx, js_Value v, js_Value f) {
  if (!js_isObject(f)) return TypeErrorFor(cx, v);
  if (js_objectOf(f)->kind != JS_ATOM_Function || !js_isObject(v)) return JS_FALSE;
  js_Value proto = js_getProperty(cx, f, js_predefinedAtom(JS_ATOM_prototype));
  if (!js_isObject(proto)) return JS_FALSE;
  for (js_Object* o = js_protoOf(js_objectOf(v)); o; o = js_protoOf(o)) {
    if (o == js_objectOf(proto)) return JS_TRUE;
  }
  return JS_FALSE;
}

// A new function object sharing the template's code, closed over the chain, with a fresh prototype.
js_Value MakeClosure(js_Context* cx, js_Value templ, js_Scope* chain) {
  js_Function* t = js_functionOf(templ);
  if (!t) return templ;
  js_RootGuard guard(cx);
  js_Function* f = js_newFunction(cx, t->script);
  if (!f) return JS_UNDEFINED;
  f->scope = chain;
  js_holdChain(chain);
  const js_Value fv = js_objectValue(&f->header);
  guard.push(fv);
  js_Object* proto = js_newObject(cx, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
  if (!proto) return JS_UNDEFINED;
  guard.push(js_objectValue(proto));
  if (!js_defineOrRaise(cx, proto, js_predefinedAtom(JS_ATOM_constructor), fv, JS_PROP_DONTENUM) ||
      !js_defineOrRaise(cx, &f->header, js_predefinedAtom(JS_ATOM_prototype), js_objectValue(proto), JS_PROP_PERMANENT))
    return JS_UNDEFINED;
  return fv;
}

// The next enumerable key after k along o's chain: o and k replaced, 1; 0 when none is left.
int ForInNext(js_Value* o, js_Value* k) {
  if (!js_isObject(*o)) return 0;
  js_Object* obj = js_objectOf(*o);
  js_Value key = *k;
  while (obj) {
    js_Value next = js_nextEnumKey(obj, key);
    if (next != JS_UNDEFINED) {
      *o = js_objectValue(obj);
      *k = next;
      return 1;
    }
    obj = js_protoOf(obj);
    key = JS_UNDEFINED;
  }
  return 0;
}

js_Value AppendElement(js_Context* cx, js_Value arr, js_Value v) {
  js_Value len = js_getProperty(cx, arr, js_predefinedAtom(JS_ATOM_length));
  const uint32_t n = len == JS_NOVALUE ? 0 : js_toUint32(cx, len);
  if (cx->exception != JS_UNDEFINED) return arr;
  js_Value key = js_toPropertyKey(cx, js_newNumberFromUint(cx, n));
  if (cx->exception != JS_UNDEFINED) return arr;
  js_putProperty(cx, arr, key, v);
  js_Value newLength = js_newNumberFromUint(cx, n + 1);
  if (js_getProperty(cx, arr, js_predefinedAtom(JS_ATOM_length)) != newLength) {
    js_putProperty(cx, arr, js_predefinedAtom(JS_ATOM_length), newLength);
  }
  return arr;
}

// The comparison operators on two operands of one plain type; false for any other operator.
template <class T>
__attribute__((always_inline)) inline bool Compare(int op, T x, T y, js_Value* out) {
  switch (op) {
    case OP_EQ:
    case OP_STRICT_EQ: *out = js_boolean(x == y); return true;
    case OP_NE:
    case OP_STRICT_NE: *out = js_boolean(x != y); return true;
    case OP_GE: *out = js_boolean(x >= y); return true;
    case OP_GT: *out = js_boolean(x > y); return true;
    case OP_LE: *out = js_boolean(x <= y); return true;
    case OP_LT: *out = js_boolean(x < y); return true;
    default: return false;
  }
}

// The binary operators on two small integers, the common case, without the general conversions: the
// same results they give. false for the cases left to them (a product that is not a small nonzero
// integer, a quotient or remainder that is not an exact integer or may be -0).
__attribute__((always_inline)) inline bool IntOperation(js_Context* cx, int op, int32_t x, int32_t y, js_Value* out) {
  const int64_t a = x, b = y;
  switch (op) {
    case OP_ADD: *out = js_newNumberFromInt(cx, static_cast<int32_t>(a + b)); return true;
    case OP_SUB: *out = js_newNumberFromInt(cx, static_cast<int32_t>(a - b)); return true;
    case OP_MUL: {
      const int64_t p = a * b;
      if (p == 0 || !js_intFits(p)) return false;
      *out = js_makeInt(static_cast<int32_t>(p));
      return true;
    }
    case OP_DIV:
      if (b == 0 || a % b != 0 || (a == 0 && b < 0)) return false;
      *out = js_newNumberFromInt(cx, static_cast<int32_t>(a / b));  // the least integer over -1 leaves the range
      return true;
    case OP_MOD:
      if (a < 0 || b <= 0) return false;
      *out = js_makeInt(static_cast<int32_t>(a % b));
      return true;
    case OP_BIT_AND: *out = js_makeInt(x & y); return true;
    case OP_BIT_OR: *out = js_makeInt(x | y); return true;
    case OP_BIT_XOR: *out = js_makeInt(x ^ y); return true;
    case OP_SHL:
      *out = js_newNumberFromInt(cx, static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)));
      return true;
    case OP_SAR: *out = js_makeInt(x >> (y & 31)); return true;
    case OP_SHR: *out = js_newNumberFromUint(cx, static_cast<uint32_t>(x) >> (y & 31)); return true;
    default: return Compare(op, x, y, out);
  }
}

// The finite value of an integer or a boxed number (neither is ever NaN, an infinity or -0).
inline double FiniteOf(js_Value v) { return js_isInt(v) ? js_intValue(v) : js_numberCellOf(v)->d; }
inline bool IsFinite(js_Value v) { return js_isInt(v) || js_isBoxedNumber(v); }

// The 32-bit integer of a finite double where a plain conversion gives it (the double truncated lies
// in the int32 range); false for the larger ones, which wrap round the general way.
inline bool SmallInt32(double d, int32_t* out) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
  *out = static_cast<int32_t>(d);
  return true;
}

// The bitwise operators and shifts on the 32-bit integers of their operands; false for the others.
__attribute__((always_inline)) inline bool Int32Operation(js_Context* cx, int op, int32_t x, int32_t y, js_Value* out) {
  switch (op) {
    case OP_BIT_AND: *out = js_newNumberFromInt(cx, x & y); return true;
    case OP_BIT_OR: *out = js_newNumberFromInt(cx, x | y); return true;
    case OP_BIT_XOR: *out = js_newNumberFromInt(cx, x ^ y); return true;
    case OP_SHL:
      *out = js_newNumberFromInt(cx, static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)));
      return true;
    case OP_SAR: *out = js_newNumberFromInt(cx, x >> (y & 31)); return true;
    case OP_SHR: *out = js_newNumberFromUint(cx, static_cast<uint32_t>(x) >> (y & 31)); return true;
    default: return false;
  }
}

// The arithmetic, bitwise and shift operators and comparisons on two finite numbers (integers or boxed)
// without the general conversions: the same results they give. false for the other operators, where
// the result may be -0 (a zero product or quotient) and for bitwise operands beyond the int32 range,
// which the general way works out.
__attribute__((always_inline)) inline bool FiniteOperation(js_Context* cx, int op, double x, double y, js_Value* out) {
  switch (op) {
    case OP_BIT_AND:
    case OP_BIT_OR:
    case OP_BIT_XOR:
    case OP_SHL:
    case OP_SAR:
    case OP_SHR: {
      int32_t a, b;
      return SmallInt32(x, &a) && SmallInt32(y, &b) && Int32Operation(cx, op, a, b, out);
    }
    case OP_ADD: *out = js_newNumber(cx, x + y); return true;  // -0 only from -0 + -0
    case OP_SUB: *out = js_newNumber(cx, x - y); return true;  // -0 only from -0 - 0
    case OP_MUL:
    case OP_DIV: {
      const double d = op == OP_MUL ? x * y : x / y;
      if (d == 0 || d != d) return false;
      *out = js_newNumber(cx, d);
      return true;
    }
    default: return Compare(op, x, y, out);
  }
}

// A binary operator the general way, for the operands the quick ways leave.
js_Value BinaryGeneric(js_Context* cx, int op, js_Value x, js_Value y) {
  switch (op) {
    case OP_ADD: return js_add(cx, x, y);
    case OP_SUB: return js_subtract(cx, x, y);
    case OP_MUL: return js_multiply(cx, x, y);
    case OP_DIV: return js_divide(cx, x, y);
    case OP_MOD: return js_remainder(cx, x, y);
    case OP_BIT_AND: return js_bitAnd(cx, x, y);
    case OP_BIT_OR: return js_bitOr(cx, x, y);
    case OP_BIT_XOR: return js_bitXor(cx, x, y);
    case OP_SHL: return js_shiftLeft(cx, x, y);
    case OP_SAR: return js_shiftRight(cx, x, y);
    case OP_SHR: return js_shiftRightUnsigned(cx, x, y);
    case OP_EQ: return js_boolean(js_looseEquals(cx, x, y) != 0);
    case OP_NE: return js_boolean(js_looseEquals(cx, x, y) == 0);
    case OP_STRICT_EQ: return js_boolean(js_strictEquals(x, y) != 0);
    case OP_STRICT_NE: return js_boolean(js_strictEquals(x, y) == 0);
    case OP_GE: return js_greaterEqual(cx, x, y);
    case OP_GT: return js_greaterThan(cx, x, y);
    case OP_LE: return js_lessEqual(cx, x, y);
    default: return js_lessThan(cx, x, y);
  }
}

// Stores into an element an array already has in its element store, as the array's put would; false
// (nothing done) for any other store.
bool PutElement(js_Context* cx, js_Object* obj, js_Value key, js_Value value) {
  const js_Property* e = js_arrayElementEntry(obj, key);
  if (!e || (e->flags & JS_PROP_READONLY)) return false;
  if (static_cast<uint32_t>(js_intValue(key)) >= reinterpret_cast<const js_Array*>(obj)->length) return false;
  if (!js_canPut(cx, js_protoOf(obj), key)) return false;
  // a prototype's hook may have changed the array
  js_Property* again = js_arrayElementEntry(obj, key);
  if (!again || (again->flags & JS_PROP_READONLY)) return false;
  again->value = value;
  return true;
}

// Where each opcode's code starts in js_interpret (labels as values, a GNU extension both our
// compilers have); an opcode without a label of its own goes to the switch.
struct JumpTable {
  const void* to[256];
};
struct OpLabel {
  int op;
  const void* label;
};
JumpTable MakeJumpTable(const void* other, const OpLabel* labels, size_t count) {
  JumpTable t;
  for (const void*& to : t.to) to = other;
  for (size_t i = 0; i < count; ++i) t.to[labels[i].op & 0xFF] = labels[i].label;
  return t;
}

}  // namespace

namespace {

// OP_CALL and OP_NEW: the n arguments above the callee (and, for a call, the this word under it). A
// native runs at once and leaves its result; a script function gets a frame record on the value stack
// and becomes the running code (sp, fp, chain, pc and r move to it). Errors are left pending.
__attribute__((always_inline)) inline void CallInstruction(js_Context* cx, bool construct, int32_t a, Running& r,
                                                           js_Value*& sp, js_Value*& fp, js_Scope*& chain,
                                                           int32_t& pc) {
  const int n = a < 0 ? 0 : a;
  js_Value* calleeWord = sp + n;
  js_Value callee = *calleeWord;
  // a call without a base object (a plain f(), a value that is no reference) runs with the
  // global object as this
  js_Value thisv = cx->global;
  if (!construct && calleeWord[1] != JS_UNDEFINED && calleeWord[1] != JS_NULL) thisv = calleeWord[1];
  if (!construct && js_regExpOf(callee)) {
    // calling a RegExp calls its exec with the RegExp as this (kept in the this word)
    js_Value exec = js_getProperty(cx, callee, js_predefinedAtom(JS_ATOM_exec));
    if (cx->exception != JS_UNDEFINED) return;
    calleeWord[1] = callee;
    thisv = callee;
    callee = exec == JS_NOVALUE ? JS_UNDEFINED : exec;
    *calleeWord = callee;
  }
  js_Function* sf = js_functionOf(callee);
  js_NativeFunction* nf = sf ? nullptr : js_nativeFunctionOf(callee);
  if (!sf && !nf) {
    *calleeWord = JS_UNDEFINED;
    js_throwTypeError(cx, JS_UNDEFINED);
    return;
  }
  if (construct) {
    // the new object, with the constructor's own "prototype" (Object.prototype without one)
    js_Value p = js_getOwnProperty(js_objectOf(callee), js_predefinedAtom(JS_ATOM_prototype));
    js_Object* proto = js_isObject(p) ? js_objectOf(p) : js_standardPrototype(JS_ATOM_Object);
    js_Object* self = js_newObject(cx, JS_ATOM_Object, proto);
    if (!self) return;
    thisv = js_objectValue(self);
  }
  if (nf) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      js_Value t = sp[i];
      sp[i] = sp[j];
      sp[j] = t;
    }
    if (construct) {
      sp[-1] = thisv;
      cx->stackTop = sp - 1;
    } else {
      cx->stackTop = sp;
    }
    if (js_checkStack(cx)) {
      Raise(cx, js_newStackError(cx, 1));
      return;
    }
    js_Value v = js_callNative(cx, nf, sp, n, thisv, construct ? 1 : 0);
    cx->scope = chain;
    if (cx->exception != JS_UNDEFINED) return;
    if (construct && !js_isObject(v)) v = thisv;
    sp = construct ? calleeWord : calleeWord + 1;
    *sp = v;
    return;
  }
  js_ValueArray* args = nullptr;
  if (n > 0) {
    args = js_newValueArray(n, JS_UNDEFINED);
    if (!args) {
      Raise(cx, nullptr);
      return;
    }
    for (int i = 0; i < n; ++i) js_valueArrayData(args)[i] = sp[n - 1 - i];
  }
  if (construct) {
    sp[-1] = thisv;  // kept alive below the arguments until the activation holds it
    cx->stackTop = sp - 1;
  }
  js_Scope* act = js_newActivation(cx, callee, args, thisv);
  cx->stackTop = sp;
  if (!act) {
    js_freeValueArray(args);
    if (cx->exception == JS_UNDEFINED) Raise(cx, nullptr);
    return;
  }
  act->construct = construct ? 1 : 0;
  // the frame record over the this word and the callee word (a "new": the callee word and
  // the three words toward the top)
  js_Value* frame = construct ? calleeWord - 3 : calleeWord - 2;
  frame[0] = js_makeInt(static_cast<int32_t>(fp - cx->stack));
  frame[1] = js_objectValue(&chain->header);
  frame[2] = js_objectValue(&r.activation->header);
  frame[3] = js_makeInt(pc);
  fp = frame;
  sp = frame;
  chain = act;
  Load(r, act);
  pc = 0;
}

}  // namespace

js_Value js_interpret(js_Context* cx) {
  js_Scope* start = cx->scope;
  if (!start || start->type != JS_SCOPE_ACTIVATION || !js_functionOf(start->function)) return JS_UNDEFINED;
  cx->exception = JS_UNDEFINED;
  js_Value* const entryTop = cx->stackTop;
  js_Value* sp = entryTop;
  js_Value* fp = entryTop;
  Running r;
  Load(r, start);
  js_Scope* chain = start;
  int32_t pc = 0;
  js_Handler* handlers = nullptr;
  js_Value result = JS_UNDEFINED;

  auto push = [&](js_Value v) { *--sp = v; };
  auto raiseText = [&](const char* text) { Raise(cx, js_newErrorText(cx, text, JS_ATOM_InternalError)); };

  // The common instructions end by decoding the next one and jumping straight to its code (one
  // indirect jump each, which the processor predicts far better than a single shared one); the rest
  // go through the switch below. The quick way is taken only while no limit is on and nothing is
  // raised: a stop request or a budget set while it runs is seen at the next backward jump, call,
  // return or instruction that goes the long way, and from then on every instruction is tested.
  int op = 0;
  int32_t a = 0;
  double number = 0;
  bool limited = false;
  js_Value* const stackLow = cx->stack + 8;
  static const OpLabel labels[] = {
      {OP_PUSH_UNDEFINED, &&L_pushUndefined},
      {OP_PUSH_ZERO, &&L_pushZero},
      {OP_PUSH_ONE, &&L_pushOne},
      {OP_PUSH_NULL, &&L_pushNull},
      {OP_PUSH_TRUE, &&L_pushTrue},
      {OP_PUSH_FALSE, &&L_pushFalse},
      {OP_POP, &&L_pop},
      {OP_NIP2, &&L_nip2},
      {OP_DUP, &&L_dup},
      {OP_DUP2, &&L_dup2},
      {OP_GET_PROP, &&L_getProp},
      {OP_PUT_PROP, &&L_putProp},
      {OP_ROT3, &&L_rot3},
      {OP_PUSH_THIS, &&L_pushThis},
      {OP_TYPEOF, &&L_typeof},
      {OP_ADD, &&L_add},
      {OP_SUB, &&L_sub},
      {OP_MUL, &&L_mul},
      {OP_DIV, &&L_div},
      {OP_MOD, &&L_mod},
      {OP_BIT_AND, &&L_bitAnd},
      {OP_BIT_OR, &&L_bitOr},
      {OP_BIT_XOR, &&L_bitXor},
      {OP_SHL, &&L_shl},
      {OP_SAR, &&L_sar},
      {OP_SHR, &&L_shr},
      {OP_EQ, &&L_eq},
      {OP_NE, &&L_ne},
      {OP_STRICT_EQ, &&L_strictEq},
      {OP_STRICT_NE, &&L_strictNe},
      {OP_GE, &&L_ge},
      {OP_GT, &&L_gt},
      {OP_LE, &&L_le},
      {OP_LT, &&L_lt},
      {OP_INC, &&L_inc},
      {OP_DEC, &&L_dec},
      {OP_NOT, &&L_not},
      {OP_TO_KEY, &&L_toKey},
      {OP_DUP_UNDER, &&L_dupUnder},
      {OP_SWAP, &&L_swap},
      {OP_PUSH_INT, &&L_pushInt},
      {OP_PUSH_DOUBLE, &&L_pushDouble},
      {OP_GET_SLOT, &&L_getSlot},
      {OP_PUSH_CONST, &&L_pushConst},
      {OP_GET_NAME, &&L_getName},
      {OP_GET_NAME_TYPEOF, &&L_getName},
      {OP_GET_OUTER, &&L_getOuter},
      {OP_SET_OUTER, &&L_setOuter},
      {OP_SET_SLOT, &&L_setSlot},
      {OP_PRE_INC_SLOT, &&L_incDecSlot},
      {OP_POST_INC_SLOT, &&L_incDecSlot},
      {OP_PRE_DEC_SLOT, &&L_incDecSlot},
      {OP_POST_DEC_SLOT, &&L_incDecSlot},
      {OP_JUMP, &&L_jump},
      {OP_AND_JUMP, &&L_andJump},
      {OP_OR_JUMP, &&L_orJump},
      {OP_JUMP_IF_FALSE, &&L_condJump},
      {OP_JUMP_IF_TRUE, &&L_condJump},
  };
  static const JumpTable jumps = MakeJumpTable(&&L_switch, labels, sizeof labels / sizeof labels[0]);
  // Ends an instruction: on to the next one the quick way, or the long way round the loop. The stack
  // top is stored for the collector; the scope needs no store, as no instruction with a label of its
  // own changes the chain.
#define NEXT_INSTRUCTION()                        \
  do {                                            \
    if (cx->exception != JS_UNDEFINED) goto tail; \
    NEXT_PURE();                                  \
  } while (0)
  // The same after an instruction that calls nothing that can raise an exception.
#define NEXT_PURE()                                                                            \
  do {                                                                                         \
    if (limited || sp < stackLow || sp > entryTop) goto tail;                                  \
    cx->stackTop = sp;                                                                         \
    if (pc >= r.length) goto tail;                                                             \
    const uint8_t byte = r.code[pc];                                                           \
    if (byte < 0x80) {                                                                         \
      op = byte;                                                                               \
      ++pc;                                                                                    \
    } else if ((byte & 0xE0) == JS_OPERAND_1 && pc + 1 < r.length) {                           \
      op = 0xC0 | (byte & 0x1F);                                                               \
      a = static_cast<int8_t>(r.code[pc + 1]);                                                 \
      pc += 2;                                                                                 \
    } else if ((byte & 0xE0) == JS_OPERAND_2 && pc + 2 < r.length) {                           \
      op = 0xC0 | (byte & 0x1F);                                                               \
      a = static_cast<int16_t>(static_cast<uint16_t>(r.code[pc + 1] | (r.code[pc + 2] << 8))); \
      pc += 3;                                                                                 \
    } else {                                                                                   \
      const js_Instruction wide = js_decode(r.code, pc, r.length);                             \
      if (wide.length == 0) goto tail;                                                         \
      op = wide.op;                                                                            \
      a = wide.operand;                                                                        \
      number = wide.number;                                                                    \
      pc += wide.length;                                                                       \
    }                                                                                          \
    goto* jumps.to[op & 0xFF];                                                                 \
  } while (0)
  // A jump backward (every loop has one) looks at the limits again.
#define JUMP_BY(offset)                                                                         \
  do {                                                                                          \
    pc += (offset);                                                                             \
    if ((offset) < 0) limited = (cx->stop.load(std::memory_order_relaxed) | cx->budgetOn) != 0; \
  } while (0)

  // A binary operator: two small integers, then two finite numbers, without the general conversions
  // when they give the result, else the general way.
#define BINARY_OPERATION(OPCODE)                                                                         \
  do {                                                                                                   \
    const js_Value x = sp[1], y = sp[0];                                                                 \
    js_Value v = JS_UNDEFINED;                                                                           \
    if (!(js_isInt(x) && js_isInt(y) && IntOperation(cx, OPCODE, js_intValue(x), js_intValue(y), &v)) && \
        !(IsFinite(x) && IsFinite(y) && FiniteOperation(cx, OPCODE, FiniteOf(x), FiniteOf(y), &v)))      \
      v = BinaryGeneric(cx, OPCODE, x, y);                                                               \
    sp[1] = v;                                                                                           \
    ++sp;                                                                                                \
    NEXT_INSTRUCTION();                                                                                  \
  } while (0)

  for (;;) {
    cx->stackTop = sp;
    cx->scope = chain;
    bool returning = false;
    // one test for the two limits, which are seldom on
    limited = (cx->stop.load(std::memory_order_relaxed) | cx->budgetOn) != 0;
    if (limited && cx->stop.load(std::memory_order_relaxed)) {
      raiseText("script stopped");
    } else if (limited && cx->budgetOn && --cx->budget < 0) {
      cx->budget = 0;
      raiseText("instruction budget exhausted");
    } else if (pc >= r.length) {
      returning = true;
    } else {
      const js_Instruction in = js_decode(r.code, pc, r.length);
      if (in.length == 0) {
        returning = true;
      } else {
        pc += in.length;
        op = in.op;
        a = in.operand;
        number = in.number;
      L_switch:
        switch (op) {
          case OP_NOP:
          case OP_COPY_UNDER3: break;
          case OP_PUSH_UNDEFINED:
          L_pushUndefined:
            push(JS_UNDEFINED);
            NEXT_PURE();
          case OP_PUSH_ZERO:
          L_pushZero:
            push(js_makeInt(0));
            NEXT_PURE();
          case OP_PUSH_ONE:
          L_pushOne:
            push(js_makeInt(1));
            NEXT_PURE();
          case OP_PUSH_NULL:
          L_pushNull:
            push(JS_NULL);
            NEXT_PURE();
          case OP_PUSH_TRUE:
          L_pushTrue:
            push(JS_TRUE);
            NEXT_PURE();
          case OP_PUSH_FALSE:
          L_pushFalse:
            push(JS_FALSE);
            NEXT_PURE();
          case OP_POP:
          L_pop:
            ++sp;
            NEXT_PURE();
          case OP_NIP2:
          L_nip2:
            sp[2] = sp[0];
            sp += 2;
            NEXT_PURE();
          case OP_DUP:
          L_dup:
            push(sp[0]);
            NEXT_PURE();
          case OP_DUP2:
          L_dup2 : {
            js_Value x = sp[1], y = sp[0];
            push(x);
            push(y);
            NEXT_PURE();
          }
          case OP_PUSH_CALLEE: push(r.activation->function); break;
          case OP_GET_PROP:
          L_getProp : {
            if (js_isObject(sp[1])) {
              if (const js_Property* e = js_arrayElementEntry(js_objectOf(sp[1]), sp[0])) {
                sp[1] = e->value;
                ++sp;
                NEXT_INSTRUCTION();
              }
            }
            js_Value v = js_getProperty(cx, sp[1], sp[0]);
            sp[1] = v == JS_NOVALUE ? JS_UNDEFINED : v;
            ++sp;
            NEXT_INSTRUCTION();
          }
          case OP_PUT_PROP:
          L_putProp:
            if (!js_isObject(sp[2]) || !PutElement(cx, js_objectOf(sp[2]), sp[1], sp[0])) {
              js_putProperty(cx, sp[2], sp[1], sp[0]);
            }
            sp[2] = sp[0];
            sp += 2;
            NEXT_INSTRUCTION();
          case OP_FOR_IN_NEXT: {
            if (!js_isObject(sp[2])) {
              js_Value o = js_toObject(cx, sp[2]);
              if (cx->exception != JS_UNDEFINED) break;
              sp[2] = o;
            }
            js_Value o = sp[2], k = sp[1];
            if (ForInNext(&o, &k)) {
              sp[2] = o;
              sp[1] = k;
              // The loop keeps the key as stored (an integer for an index); the script sees its name.
              const js_Value name = js_isString(k) ? k : js_toString(cx, k);
              if (cx->exception != JS_UNDEFINED) break;
              push(name);
              push(JS_TRUE);
            } else {
              push(JS_FALSE);
            }
            break;
          }
          case OP_ROT3:
          L_rot3 : {
            js_Value x = sp[2];
            sp[2] = sp[1];
            sp[1] = sp[0];
            sp[0] = x;
            NEXT_PURE();
          }
          case OP_MAKE_CLOSURE: sp[0] = MakeClosure(cx, sp[0], chain); break;
          case OP_RETURN: returning = true; break;
          case OP_RET_FINALLY: {
            js_Value to = sp[0];
            ++sp;
            if (!js_isInt(to) || js_intValue(to) < 0 || js_intValue(to) > r.length) {
              raiseText("bad finally return");
              break;
            }
            pc = js_intValue(to);
            break;
          }
          case OP_LEAVE_FINALLY: {
            // a break or continue leaving a finally block: its completion word and return offset go;
            // when it was entered by an exception (its return offset is the OP_THROW raising it
            // again), the exception value below them is dropped too, as the jump discards it
            const js_Value to = sp[1];
            sp += 2;
            if (js_isInt(to) && js_intValue(to) >= 0 && js_intValue(to) < r.length &&
                r.code[js_intValue(to)] == OP_THROW)
              ++sp;
            break;
          }
          case OP_POP_HANDLER:
            if (handlers) {
              js_Handler* h = handlers;
              handlers = h->next;
              js_giveSmall(h, sizeof(js_Handler));
            }
            break;
          case OP_THROW:
            cx->exception = sp[0] == JS_UNDEFINED ? js_predefinedAtom(JS_ATOM_undefined) : sp[0];
            ++sp;
            break;
          case OP_PUSH_THIS:
          L_pushThis:
            push(r.thisv);
            NEXT_PURE();
          case OP_ENTER_WITH: {
            js_Value o = js_toObject(cx, sp[0]);
            if (cx->exception != JS_UNDEFINED) break;
            sp[0] = o;
            js_Scope* s = js_newScope(cx, JS_SCOPE_WITH, o, JS_UNDEFINED);
            if (!s) break;
            s->parent = chain;
            chain = s;
            ++sp;
            break;
          }
          case OP_LEAVE_SCOPE:
            if (chain->type != JS_SCOPE_ACTIVATION && chain->parent) chain = chain->parent;
            break;
          case OP_ARRAY_APPEND:
            AppendElement(cx, sp[1], sp[0]);
            ++sp;
            break;
          case OP_INIT_PROP:
            js_putProperty(cx, sp[2], sp[1], sp[0]);
            sp += 2;
            break;
          case OP_DELETE_PROP: {
            js_Value o = sp[1] == JS_UNDEFINED ? cx->global : sp[1];
            sp[1] = js_isObject(o) ? js_deleteProperty(cx, js_objectOf(o), sp[0]) : JS_TRUE;
            ++sp;
            break;
          }
          case OP_IN: {
            if (!js_isObject(sp[1])) {
              TypeErrorFor(cx, sp[1]);
              break;
            }
            sp[1] = js_boolean(js_getProperty(cx, sp[1], sp[0]) != JS_NOVALUE);
            ++sp;
            break;
          }
          case OP_INSTANCEOF:
            sp[1] = Instanceof(cx, sp[1], sp[0]);
            ++sp;
            break;
          case OP_TYPEOF:
          L_typeof:
            sp[0] = js_predefinedAtom(js_typeofAtomIndex(sp[0]));
            NEXT_PURE();
          case OP_ADD:
          L_add:
            BINARY_OPERATION(OP_ADD);
          case OP_SUB:
          L_sub:
            BINARY_OPERATION(OP_SUB);
          case OP_MUL:
          L_mul:
            BINARY_OPERATION(OP_MUL);
          case OP_DIV:
          L_div:
            BINARY_OPERATION(OP_DIV);
          case OP_MOD:
          L_mod:
            BINARY_OPERATION(OP_MOD);
          case OP_BIT_AND:
          L_bitAnd:
            BINARY_OPERATION(OP_BIT_AND);
          case OP_BIT_OR:
          L_bitOr:
            BINARY_OPERATION(OP_BIT_OR);
          case OP_BIT_XOR:
          L_bitXor:
            BINARY_OPERATION(OP_BIT_XOR);
          case OP_SHL:
          L_shl:
            BINARY_OPERATION(OP_SHL);
          case OP_SAR:
          L_sar:
            BINARY_OPERATION(OP_SAR);
          case OP_SHR:
          L_shr:
            BINARY_OPERATION(OP_SHR);
          case OP_EQ:
          L_eq:
            BINARY_OPERATION(OP_EQ);
          case OP_NE:
          L_ne:
            BINARY_OPERATION(OP_NE);
          case OP_STRICT_EQ:
          L_strictEq:
            BINARY_OPERATION(OP_STRICT_EQ);
          case OP_STRICT_NE:
          L_strictNe:
            BINARY_OPERATION(OP_STRICT_NE);
          case OP_GE:
          L_ge:
            BINARY_OPERATION(OP_GE);
          case OP_GT:
          L_gt:
            BINARY_OPERATION(OP_GT);
          case OP_LE:
          L_le:
            BINARY_OPERATION(OP_LE);
          case OP_LT:
          L_lt:
            BINARY_OPERATION(OP_LT);
          case OP_TO_NUMBER: sp[0] = js_toNumber(cx, sp[0]); break;
          case OP_NEG: sp[0] = js_negate(cx, sp[0]); break;
          case OP_INC:
          L_inc:
            sp[0] = js_isInt(sp[0]) ? IncDec(cx, sp[0], true) : js_increment(cx, sp[0]);
            NEXT_INSTRUCTION();
          case OP_DEC:
          L_dec:
            sp[0] = js_isInt(sp[0]) ? IncDec(cx, sp[0], false) : js_decrement(cx, sp[0]);
            NEXT_INSTRUCTION();
          case OP_BIT_NOT: sp[0] = js_bitNot(cx, sp[0]); break;
          case OP_NOT:
          L_not:
            sp[0] = js_logicalNot(sp[0]);
            NEXT_PURE();
          case OP_TO_KEY:
          L_toKey:
            if (js_isInt(sp[0])) NEXT_PURE();
            sp[0] = js_toPropertyKey(cx, sp[0]);
            NEXT_INSTRUCTION();
          case OP_DUP_UNDER:
          L_dupUnder : {
            js_Value x = sp[1], y = sp[0];
            sp[0] = x;
            push(y);
            NEXT_PURE();
          }
          case OP_SWAP:
          L_swap : {
            js_Value x = sp[0];
            sp[0] = sp[1];
            sp[1] = x;
            NEXT_PURE();
          }
          case OP_PRE_INC_PROP:
          case OP_POST_INC_PROP:
          case OP_PRE_DEC_PROP:
          case OP_POST_DEC_PROP: {
            js_Value v = js_getProperty(cx, sp[1], sp[0]);
            if (v == JS_NOVALUE || cx->exception != JS_UNDEFINED) {
              sp[1] = JS_UNDEFINED;
              ++sp;
              break;
            }
            js_Value n = js_toNumber(cx, v);
            if (cx->exception != JS_UNDEFINED) break;
            push(n);
            js_Value m = IncDec(cx, n, op == OP_PRE_INC_PROP || op == OP_POST_INC_PROP);
            push(m);
            js_putProperty(cx, sp[3], sp[2], m);
            sp[3] = (op == OP_PRE_INC_PROP || op == OP_PRE_DEC_PROP) ? m : n;
            sp += 3;
            break;
          }
          case OP_PUSH_INT:
          L_pushInt:
            push(js_newNumberFromInt(cx, a));
            NEXT_INSTRUCTION();
          case OP_PUSH_DOUBLE:
          L_pushDouble:
            push(js_newNumber(cx, number));
            NEXT_INSTRUCTION();
          case OP_GET_SLOT:
          L_getSlot : {
            js_Value* w = RunningSlot(r, a);
            push(w ? *w : JS_UNDEFINED);
            NEXT_PURE();
          }
          case OP_PUSH_CONST:
          L_pushConst:
            push(Constant(r, a));
            NEXT_PURE();
          case OP_GET_NAME:
          case OP_GET_NAME_TYPEOF:
          L_getName : {
            const js_Value name = Constant(r, a);
            js_Value v = js_lookupName(cx, chain, name);
            if (v == JS_NOVALUE) {
              if (op == OP_GET_NAME && cx->exception == JS_UNDEFINED) {
                Raise(cx, js_newError(cx, name, JS_ATOM_ReferenceError));
                break;
              }
              v = JS_UNDEFINED;
            }
            push(v);
            NEXT_INSTRUCTION();
          }
          case OP_GET_OUTER:
          L_getOuter : {
            const js_Value* w = OuterWord(r, chain, a);
            if (w) {
              if (js_outerCallee(a)) push(JS_UNDEFINED);
              push(*w);
              NEXT_INSTRUCTION();
            }
            const js_Value name = Constant(r, js_outerName(a));
            if (js_outerCallee(a)) push(js_lookupBase(cx, chain, name));
            if (cx->exception != JS_UNDEFINED) break;
            const js_Value v = js_lookupName(cx, chain, name);
            if (v == JS_NOVALUE) {
              if (cx->exception == JS_UNDEFINED) Raise(cx, js_newError(cx, name, JS_ATOM_ReferenceError));
              break;
            }
            push(v);
            NEXT_INSTRUCTION();
          }
          case OP_SET_OUTER:
          L_setOuter : {
            js_Value* w = OuterWord(r, chain, a);
            if (w) {
              *w = sp[0];
              NEXT_INSTRUCTION();
            }
            js_assignName(cx, chain, Constant(r, js_outerName(a)), sp[0]);
            break;
          }
          case OP_GET_BASE: push(js_lookupBase(cx, chain, Constant(r, a))); break;
          case OP_SET_SLOT:
          L_setSlot : {
            js_Value* w = RunningSlot(r, a);
            if (w) *w = sp[0];
            NEXT_PURE();
          }
          case OP_SET_NAME: js_assignName(cx, chain, Constant(r, a), sp[0]); break;
          case OP_DECLARE_VAR: js_declareName(cx, chain, Constant(r, a)); break;
          case OP_DELETE_NAME: push(js_deleteName(cx, chain, Constant(r, a))); break;
          case OP_PRE_INC_SLOT:
          case OP_POST_INC_SLOT:
          case OP_PRE_DEC_SLOT:
          case OP_POST_DEC_SLOT:
          L_incDecSlot : {
            js_Value* w = RunningSlot(r, a);
            js_Value n = js_toNumber(cx, w ? *w : JS_UNDEFINED);
            if (cx->exception != JS_UNDEFINED) break;
            push(n);
            js_Value m = IncDec(cx, n, op == OP_PRE_INC_SLOT || op == OP_POST_INC_SLOT);
            w = RunningSlot(r, a);
            if (w) *w = m;
            sp[0] = (op == OP_PRE_INC_SLOT || op == OP_PRE_DEC_SLOT) ? m : n;
            NEXT_INSTRUCTION();
          }
          case OP_PRE_INC_NAME:
          case OP_POST_INC_NAME:
          case OP_PRE_DEC_NAME:
          case OP_POST_DEC_NAME: {
            const js_Value name = Constant(r, a);
            js_Value v = js_lookupName(cx, chain, name);
            if (v == JS_NOVALUE) {
              if (cx->exception == JS_UNDEFINED) Raise(cx, js_newError(cx, name, JS_ATOM_ReferenceError));
              break;
            }
            js_Value n = js_toNumber(cx, v);
            if (cx->exception != JS_UNDEFINED) break;
            push(n);
            js_Value m = IncDec(cx, n, op == OP_PRE_INC_NAME || op == OP_POST_INC_NAME);
            push(m);
            js_assignName(cx, chain, name, m);
            sp[1] = (op == OP_PRE_INC_NAME || op == OP_PRE_DEC_NAME) ? m : n;
            ++sp;
            break;
          }
          case OP_JUMP:
          L_jump:
            JUMP_BY(a);
            NEXT_PURE();
          case OP_AND_JUMP:
          L_andJump:
            if (!Truth(sp[0])) {
              JUMP_BY(a);
            } else {
              ++sp;
            }
            NEXT_PURE();
          case OP_OR_JUMP:
          L_orJump:
            if (Truth(sp[0])) {
              JUMP_BY(a);
            } else {
              ++sp;
            }
            NEXT_PURE();
          case OP_JUMP_IF_FALSE:
          case OP_JUMP_IF_TRUE:
          L_condJump : {
            const bool truth = Truth(sp[0]);
            ++sp;
            if (truth == (op == OP_JUMP_IF_TRUE)) JUMP_BY(a);
            NEXT_PURE();
          }
          case OP_CASE_JUMP:
            if (js_strictEquals(sp[1], sp[0])) {
              sp += 2;
              pc += a;
            } else {
              ++sp;
            }
            break;
          case OP_CALL_FINALLY:
            push(js_makeInt(pc));
            pc += a;
            break;
          case OP_TRY: {
            auto* h = static_cast<js_Handler*>(js_takeSmall(sizeof(js_Handler)));
            if (!h) {
              Raise(cx, nullptr);
              break;
            }
            *h = js_Handler{handlers, chain, r.activation, sp, fp, pc + a};
            handlers = h;
            break;
          }
          case OP_ENTER_CATCH: {
            js_Scope* s = js_newScope(cx, JS_SCOPE_CATCH, Constant(r, a), sp[0]);
            if (!s) break;
            s->parent = chain;
            chain = s;
            ++sp;
            break;
          }
          case OP_CALL:
          case OP_NEW: CallInstruction(cx, op == OP_NEW, a, r, sp, fp, chain, pc); break;
          default: break;
        }
      }
    }

  tail:
    if (returning) {
      js_Value v = sp < fp ? sp[0] : JS_UNDEFINED;
      if (r.activation->construct && !js_isObject(v)) v = r.activation->thisv;
      // handlers the returning function left behind die with it
      while (handlers && handlers->fp == fp) {
        js_Handler* h = handlers;
        handlers = h->next;
        js_giveSmall(h, sizeof(js_Handler));
      }
      if (fp == entryTop) {
        result = v;
        break;
      }
      js_Value* frame = fp;
      const int32_t link = js_intValue(frame[0]);
      chain = reinterpret_cast<js_Scope*>(js_objectOf(frame[1]));
      js_Scope* callerAct = reinterpret_cast<js_Scope*>(js_objectOf(frame[2]));
      pc = js_intValue(frame[3]);
      sp = frame + 3;
      *sp = v;
      fp = cx->stack + link;
      if (!r.activation->held) js_freeCell(&r.activation->header);
      Load(r, callerAct);
      continue;
    }

    if (cx->exception == JS_UNDEFINED) {
      if (sp - cx->stack < 8) {
        Raise(cx, js_newStackError(cx, 1));
      } else if (sp > entryTop) {
        Raise(cx, js_newStackError(cx, 0));
      }
    }
    if (cx->exception != JS_UNDEFINED) {
      cx->stackTop = sp;
      js_settleOutOfMemory(cx);
      if (!handlers) break;
      js_Handler* h = handlers;
      handlers = h->next;
      chain = h->chain;
      sp = h->sp;
      fp = h->fp;
      Load(r, h->activation);
      pc = h->catchOffset;
      js_giveSmall(h, sizeof(js_Handler));
      push(cx->exception);
      cx->exception = JS_UNDEFINED;
    }
  }
  while (handlers) {
    js_Handler* h = handlers;
    handlers = h->next;
    js_giveSmall(h, sizeof(js_Handler));
  }
  cx->stackTop = entryTop;
  cx->scope = start;
  return cx->exception != JS_UNDEFINED ? JS_UNDEFINED : result;
#undef NEXT_INSTRUCTION
#undef NEXT_PURE
#undef JUMP_BY
#undef BINARY_OPERATION
}

// ---- entry points ----

js_Value js_callerThis(js_Context* cx) {
  for (js_Scope* s = cx->scope; s; s = s->parent) {
    if (s->type == JS_SCOPE_ACTIVATION) return s->thisv;
  }
  return cx->global;
}

js_Value js_evalString(js_Context* cx, js_Value value, js_Value thisv) {
  if (!js_isString(value)) return value;
  const js_String* s = js_stringOf(value);
  js_UnitSource source{js_stringChars(s), js_stringChars(s) + s->length};
  js_Reader* reader = js_newReader(js_readUtf16Unit, &source, JS_ENC_UNITS);
  if (!reader) {
    Raise(cx, nullptr);
    return JS_UNDEFINED;
  }
  js_Function* fn = js_compileText(cx, reader, 0);
  if (!fn) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  const js_Value fv = js_objectValue(&fn->header);
  guard.push(fv);
  fn->scope = cx->scope;
  js_holdChain(cx->scope);
  return js_callFunction(cx, fv, nullptr, thisv, 1);
}

js_Function* js_compileText(js_Context* cx, js_Reader* reader, int asFunction) {
  js_CompileScope scope(cx, reader);
  js_Parser* p = scope.open();
  if (!p) {
    // the reader or the parser could not be had
    scope.close();
    Raise(cx, nullptr);
    js_settleOutOfMemory(cx);
    return nullptr;
  }
  js_Function* fn = nullptr;
  if (js_peekToken(p) != JS_TOK_EOF) {
    js_Node* tree = scope.parse();
    if (p->errors || cx->exception != JS_UNDEFINED) {
      if (cx->exception == JS_UNDEFINED) Raise(cx, js_newError(cx, JS_UNDEFINED, JS_ATOM_SyntaxError));
    } else {
      fn = asFunction ? js_compileFunction(cx, tree, JS_UNDEFINED, nullptr, nullptr) : js_compileProgram(cx, tree);
    }
    // a program that has text ends with its function or with an error, never with neither
    if (!fn && cx->exception == JS_UNDEFINED) Raise(cx, nullptr);
  }
  scope.close();
  js_settleOutOfMemory(cx);
  return cx->exception != JS_UNDEFINED ? nullptr : fn;
}

js_Value js_runScript(js_Context* cx, js_Reader* reader) {
  js_Function* fn = js_compileText(cx, reader, 0);
  if (!fn) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  const js_Value fv = js_objectValue(&fn->header);
  guard.push(fv);
  fn->scope = cx->scope ? cx->scope->parent : nullptr;
  js_holdChain(fn->scope);
  const js_Value thisv = cx->scope ? cx->scope->thisv : cx->global;
  return js_callFunction(cx, fv, nullptr, thisv, 1);
}
