// The compiler.
#include "browser/script/jsCompiler.h"

#include <cmath>

#include "browser/host/os/EMem.h"
#include "browser/script/jsError.h"
#include "browser/script/jsString.h"

namespace {

bool Pending(js_Compiler* c) { return c->cx->exception != JS_UNDEFINED; }

void SetError(js_Compiler* c, js_Object* error) {
  if (Pending(c)) return;
  c->cx->exception = error ? js_objectValue(error) : js_predefinedAtom(JS_ATOM_OutOfMemory);
}

void SyntaxErrorAtom(js_Compiler* c, int atomIndex) {
  if (Pending(c)) return;
  SetError(c, js_newError(c->cx, js_predefinedAtom(atomIndex), JS_ATOM_SyntaxError));
}

// A construct nested too deeply for the native stack is skipped with "stack overflow".
bool StackOk(js_Compiler* c) {
  if (!js_checkStack(c->cx)) return true;
  if (!Pending(c)) SetError(c, js_newStackError(c->cx, 1));
  return false;
}

int Const(js_Compiler* c, js_Value v) {
  int i = js_nameListIndex(c->constants, v);
  if (i < 0) c->failed = 1;
  return i < 0 ? 0 : i;
}

void Op(js_Compiler* c, int op) { js_emitOp(c->buf, op); }
void OpArg(js_Compiler* c, int op, int32_t v) { js_emitOpOperand(c->buf, op, v); }

// The slot of a parameter or local of the function being compiled, JS_NO_SLOT otherwise (or inside
// with blocks, or for a catch variable's name).
int32_t SlotOf(js_Compiler* c, js_Value name) {
  if (c->withDepth > 0 || js_nameListFind(c->catchNames, name) >= 0) return JS_NO_SLOT;
  int p = js_nameListFind(c->params, name);
  if (p >= 0) return p;
  int l = js_nameListFind(c->locals, name);
  if (l >= 0) return -l - 1;
  return JS_NO_SLOT;
}

// The operand of OP_GET_OUTER / OP_SET_OUTER when the name is a parameter or local of an enclosing
// function, -1 otherwise. The chain from the running code up to that function's activation is then
// activations of the enclosing functions only (no with block or catch clause between), none of which
// has a slot or its own name by that name. What the compiler cannot see (a property an activation got
// from eval or through arguments, an activation entered from native code) the interpreter checks.
int32_t OuterOperand(js_Compiler* c, js_Value name, bool callee) {
  if (c->withDepth > 0 || c->catchNames->count > 0 || name == c->name) return -1;
  // every activation answers these itself
  if (name == js_predefinedAtom(JS_ATOM_arguments) || name == js_predefinedAtom(JS_ATOM_callee) ||
      name == js_predefinedAtom(JS_ATOM_length))
    return -1;
  int depth = 0;
  for (js_Compiler* o = c->outer; o && o->isFunction; o = o->outer) {
    ++depth;
    int32_t slot = js_nameListFind(o->params, name);
    if (slot < 0) {
      const int l = js_nameListFind(o->locals, name);
      slot = l >= 0 ? -l - 1 : JS_NO_SLOT;
    }
    if (slot != JS_NO_SLOT) {
      const int k = Const(c, name);
      return js_outerFits(depth, slot, k) ? js_outerOperand(depth, slot, callee, k) : -1;
    }
    if (name == o->name) return -1;
  }
  return -1;
}

bool IsOwnName(js_Compiler* c, js_Value name) {
  return c->name != JS_UNDEFINED && name == c->name && c->withDepth == 0 && js_nameListFind(c->catchNames, name) < 0;
}

int PushTarget(js_Compiler* c, int kind, const js_NameList* labels, int label) {
  if (c->targetCount == c->targetCapacity) {
    int cap = c->targetCapacity ? c->targetCapacity * 2 : 16;
    auto* grown = static_cast<js_JumpTarget*>(js_growBlock(c->targets, sizeof(js_JumpTarget) * cap));
    if (!grown) {
      c->failed = 1;
      return -1;
    }
    c->targets = grown;
    c->targetCapacity = cap;
  }
  js_JumpTarget& t = c->targets[c->targetCount];
  t.kind = static_cast<uint8_t>(kind);
  t.used = 0;
  t.handler = kind == JS_TARGET_TRY ? 1 : 0;
  t.labels = labels;
  t.label = label;
  return c->targetCount++;
}

void PopTargets(js_Compiler* c, int to) {
  if (to >= 0 && to <= c->targetCount) c->targetCount = to;
}

bool TargetUsed(js_Compiler* c, int index) { return index >= 0 && index < c->targetCount && c->targets[index].used; }

// A label list of the statement's labels and the empty-string atom (for loops and switch).
js_NameList* LoopLabels(js_Compiler* c, const js_NameList* labels) {
  js_HeldNames list(js_newNameList());
  if (!list.get()) {
    c->failed = 1;
    return nullptr;
  }
  for (int i = 0; labels && i < labels->count; ++i) js_nameListAdd(list.get(), labels->items[i]);
  js_nameListAdd(list.get(), js_emptyString());
  if (list->failed) c->failed = 1;
  return list.release();
}

// Emits the code that undoes every try above the bottom of the target stack (a return): handlers
// popped, finally blocks run. Answers 1 when some try has a finally block.
bool EmitReturnUnwind(js_Compiler* c, bool emit) {
  bool anyTry = false;
  for (int i = c->targetCount - 1; i >= 0; --i) {
    const js_JumpTarget& t = c->targets[i];
    if (t.kind != JS_TARGET_TRY) continue;
    anyTry = true;
    if (!emit) continue;
    if (t.handler) Op(c, OP_POP_HANDLER);
    if (t.label >= 0) js_emitJump(c->buf, OP_CALL_FINALLY, t.label);
  }
  return anyTry;
}

int OperatorOp(int kind) {
  switch (kind) {
    case JS_TOK_PLUS:
    case JS_TOK_ADD_ASSIGN: return OP_ADD;
    case JS_TOK_MINUS:
    case JS_TOK_SUB_ASSIGN: return OP_SUB;
    case JS_TOK_STAR:
    case JS_TOK_MUL_ASSIGN: return OP_MUL;
    case JS_TOK_SLASH:
    case JS_TOK_DIV_ASSIGN: return OP_DIV;
    case JS_TOK_PERCENT:
    case JS_TOK_MOD_ASSIGN: return OP_MOD;
    case JS_TOK_SHL:
    case JS_TOK_SHL_ASSIGN: return OP_SHL;
    case JS_TOK_SAR:
    case JS_TOK_SAR_ASSIGN: return OP_SAR;
    case JS_TOK_SHR:
    case JS_TOK_SHR_ASSIGN: return OP_SHR;
    case JS_TOK_AMP:
    case JS_TOK_AND_ASSIGN: return OP_BIT_AND;
    case JS_TOK_BAR:
    case JS_TOK_OR_ASSIGN: return OP_BIT_OR;
    case JS_TOK_CARET:
    case JS_TOK_XOR_ASSIGN: return OP_BIT_XOR;
    case JS_TOK_EQ: return OP_EQ;
    case JS_TOK_NE: return OP_NE;
    case JS_TOK_STRICT_EQ: return OP_STRICT_EQ;
    case JS_TOK_STRICT_NE: return OP_STRICT_NE;
    case JS_TOK_LT: return OP_LT;
    case JS_TOK_GT: return OP_GT;
    case JS_TOK_LE: return OP_LE;
    case JS_TOK_GE: return OP_GE;
    case JS_TOK_INSTANCEOF: return OP_INSTANCEOF;
    default: return -1;
  }
}

js_Value NameOf(const js_Node* n) { return n && n->kind == JS_NODE_IDENT ? n->value : JS_UNDEFINED; }

void CompileNumber(js_Compiler* c, double d) {
  if (d == 0 && !std::signbit(d)) {
    Op(c, OP_PUSH_ZERO);
  } else if (d == 1) {
    Op(c, OP_PUSH_ONE);
  } else if (d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX && !(d == 0)) {
    OpArg(c, OP_PUSH_INT, static_cast<int32_t>(d));
  } else {
    js_emitOpDouble(c->buf, d);
  }
}

// An operand of typeof, !, ~, unary + and -: an undeclared name gives undefined.
void CompileOperand(js_Compiler* c, js_Node* n) {
  if (n && n->kind == JS_NODE_IDENT) {
    js_emitLoad(c, n->value, 0, 1);
  } else {
    js_compileExpr(c, n, 0);
  }
}

void CompileAssign(js_Compiler* c, js_Node* n, int callee) {
  js_Node* target = js_child(n, 0);
  js_Node* value = js_child(n, 1);
  const int op = OperatorOp(n->kind);
  if (target && target->kind == JS_NODE_IDENT) {
    if (n->kind == JS_TOK_ASSIGN) {
      js_compileExpr(c, value, 0);
    } else {
      js_emitLoad(c, target->value, 0, 0);
      js_compileExpr(c, value, 0);
      Op(c, op);
    }
    js_emitStore(c, target->value, callee);
    return;
  }
  js_compileRef(c, target, callee);
  if (n->kind == JS_TOK_ASSIGN) {
    js_compileExpr(c, value, 0);
  } else {
    Op(c, OP_DUP2);
    Op(c, OP_GET_PROP);
    js_compileExpr(c, value, 0);
    Op(c, op);
  }
  Op(c, OP_PUT_PROP);
}

void CompileObjectLiteral(js_Compiler* c, js_Node* n) {
  OpArg(c, OP_GET_NAME, Const(c, js_predefinedAtom(JS_ATOM_Object)));
  OpArg(c, OP_NEW, 0);
  for (int i = 0; i < n->count; ++i) {
    js_Node* prop = n->children[i];
    js_Node* name = js_child(prop, 0);
    if (!prop || !name) continue;
    if (name->kind == JS_NODE_IDENT) {
      OpArg(c, OP_PUSH_CONST, Const(c, name->value));
    } else {
      js_compileExpr(c, name, 0);
      Op(c, OP_TO_KEY);
    }
    js_compileExpr(c, js_child(prop, 1), 0);
    Op(c, OP_INIT_PROP);
  }
}

}  // namespace

// ---- names ----

void js_emitLoad(js_Compiler* c, js_Value name, int callee, int typeofFlag) {
  const int32_t slot = SlotOf(c, name);
  // as a callee, a variable has no base object: undefined goes under it (the call uses the global object)
  if (slot != JS_NO_SLOT) {
    if (callee) Op(c, OP_PUSH_UNDEFINED);
    OpArg(c, OP_GET_SLOT, slot);
    return;
  }
  if (IsOwnName(c, name)) {
    if (callee) Op(c, OP_PUSH_UNDEFINED);
    Op(c, OP_PUSH_CALLEE);
    return;
  }
  const int32_t outer = typeofFlag ? -1 : OuterOperand(c, name, callee != 0);
  if (outer >= 0) {
    OpArg(c, OP_GET_OUTER, outer);
    return;
  }
  const int k = Const(c, name);
  if (callee) OpArg(c, OP_GET_BASE, k);
  OpArg(c, typeofFlag ? OP_GET_NAME_TYPEOF : OP_GET_NAME, k);
}

void js_emitStore(js_Compiler* c, js_Value name, int callee) {
  const int32_t slot = SlotOf(c, name);
  if (slot != JS_NO_SLOT) {
    OpArg(c, OP_SET_SLOT, slot);
    if (callee) {
      Op(c, OP_PUSH_UNDEFINED);
      Op(c, OP_SWAP);
    }
    return;
  }
  const int32_t outer = callee ? -1 : OuterOperand(c, name, false);
  if (outer >= 0) {
    OpArg(c, OP_SET_OUTER, outer);
    return;
  }
  const int k = Const(c, name);
  if (callee) {
    OpArg(c, OP_GET_BASE, k);
    Op(c, OP_SWAP);
  }
  OpArg(c, OP_SET_NAME, k);
}

void js_emitIncDec(js_Compiler* c, js_Node* n, int kind) {
  const bool inc = kind == JS_TOK_INC || kind == JS_NODE_PRE_INC;
  const bool pre = kind == JS_NODE_PRE_INC || kind == JS_NODE_PRE_DEC;
  js_Node* target = js_child(n, 0);
  if (target && target->kind == JS_NODE_IDENT) {
    const int32_t slot = SlotOf(c, target->value);
    const int index = pre ? (inc ? 0 : 2) : (inc ? 1 : 3);
    if (slot != JS_NO_SLOT) {
      OpArg(c, OP_PRE_INC_SLOT + index, slot);
    } else {
      OpArg(c, OP_PRE_INC_NAME + index, Const(c, target->value));
    }
    return;
  }
  js_compileRef(c, target, 0);
  Op(c, pre ? (inc ? OP_PRE_INC_PROP : OP_PRE_DEC_PROP) : (inc ? OP_POST_INC_PROP : OP_POST_DEC_PROP));
}

void js_compileRef(js_Compiler* c, js_Node* n, int callee) {
  if (n && n->kind == JS_NODE_INDEX) {
    js_compileExpr(c, js_child(n, 0), 0);
    if (callee) Op(c, OP_DUP);
    js_compileExpr(c, js_child(n, 1), 0);
    Op(c, OP_TO_KEY);
  } else if (n && n->kind == JS_NODE_MEMBER) {
    js_compileExpr(c, js_child(n, 0), 0);
    if (callee) Op(c, OP_DUP);
    OpArg(c, OP_PUSH_CONST, Const(c, NameOf(js_child(n, 1))));
  } else if (n && n->kind == JS_NODE_IDENT) {
    const int k = Const(c, n->value);
    OpArg(c, OP_GET_BASE, k);
    if (callee) Op(c, OP_DUP);
    OpArg(c, OP_PUSH_CONST, k);
  } else {
    if (callee) Op(c, OP_PUSH_UNDEFINED);
    Op(c, OP_PUSH_UNDEFINED);
    Op(c, OP_PUSH_UNDEFINED);
  }
}

// ---- expressions ----

namespace {

// Literals, function expressions and this; false for any other node.
bool CompileLiteral(js_Compiler* c, js_Node* n) {
  const int kind = n->kind;
  switch (kind) {
    case JS_TOK_THIS: Op(c, OP_PUSH_THIS); return true;
    case JS_NODE_NUMBER: CompileNumber(c, n->number); return true;
    case JS_NODE_STRING: OpArg(c, OP_PUSH_CONST, Const(c, n->value)); return true;
    case JS_TOK_NULL: Op(c, OP_PUSH_NULL); return true;
    case JS_TOK_TRUE: Op(c, OP_PUSH_TRUE); return true;
    case JS_TOK_FALSE: Op(c, OP_PUSH_FALSE); return true;
    case JS_NODE_REGEXP:
      OpArg(c, OP_GET_NAME, Const(c, js_predefinedAtom(JS_ATOM_RegExp)));
      js_compileExpr(c, js_child(n, 0), 0);
      js_compileExpr(c, js_child(n, 1), 0);
      OpArg(c, OP_NEW, 2);
      return true;
    case JS_NODE_ARRAY:
      OpArg(c, OP_GET_NAME, Const(c, js_predefinedAtom(JS_ATOM_Array)));
      OpArg(c, OP_NEW, 0);
      for (int i = 0; i < n->count; ++i) {
        if (n->children[i]) {
          js_compileExpr(c, n->children[i], 0);
        } else {
          Op(c, OP_PUSH_UNDEFINED);
        }
        Op(c, OP_ARRAY_APPEND);
      }
      return true;
    case JS_NODE_OBJECT: CompileObjectLiteral(c, n); return true;
    case JS_NODE_FUNCTION_EXPR:
    case JS_NODE_FUNCTION_DECL: {
      const int k = js_compileFunctionLiteral(c, n);
      OpArg(c, OP_PUSH_CONST, k < 0 ? 0 : k);
      Op(c, OP_MAKE_CLOSURE);
      return true;
    }
    default: return false;
  }
}

// The comma and conditional operators; false for any other node.
bool CompileOperator(js_Compiler* c, js_Node* n) {
  const int kind = n->kind;
  switch (kind) {
    case JS_TOK_COMMA:
      for (int i = 0; i < n->count; ++i) {
        js_compileExpr(c, n->children[i], 0);
        if (i < n->count - 1) Op(c, OP_POP);
      }
      return true;
    case JS_TOK_QUESTION: {
      // a ? b : c ? d : e in one loop, every branch jumping to one end
      const int endLabel = js_newLabel(c->buf);
      for (js_Node* q = n;;) {
        const int elseLabel = js_newLabel(c->buf);
        js_compileExpr(c, js_child(q, 0), 0);
        js_emitJump(c->buf, OP_JUMP_IF_FALSE, elseLabel);
        js_compileExpr(c, js_child(q, 1), 0);
        js_emitJump(c->buf, OP_JUMP, endLabel);
        js_placeLabel(c->buf, elseLabel);
        js_Node* no = js_child(q, 2);
        if (no && no->kind == JS_TOK_QUESTION) {
          q = no;
          continue;
        }
        js_compileExpr(c, no, 0);
        break;
      }
      js_placeLabel(c->buf, endLabel);
      return true;
    }
    default: return false;
  }
}

// Nodes whose first child is compiled first and the rest after it: operators of two operands, member,
// index, call and new. A chain of them (a + b + c, a.b.c, f()(), x && y && z) leans left through first
// children as deep as it is long, so it is compiled in a loop down that spine, never by recursion per
// element; the other children are compiled as usual.
bool IsChainNode(const js_Node* n) {
  switch (n->kind) {
    case JS_NODE_MEMBER:
    case JS_NODE_INDEX:
    case JS_NODE_CALL:
    case JS_TOK_NEW: return n->count >= 1;
    case JS_TOK_AND:
    case JS_TOK_OR:
    case JS_TOK_IN: return n->count == 2;
    default:
      return n->count == 2 && (n->kind < JS_TOK_ASSIGN || n->kind > JS_TOK_DIV_ASSIGN) && OperatorOp(n->kind) >= 0;
  }
}

// A chain node's code after its first child's (callee: the node is a call's callee, so a reference
// leaves its base object under its value).
void ChainSuffix(js_Compiler* c, js_Node* n, int callee) {
  switch (n->kind) {
    case JS_NODE_MEMBER:
      if (callee) Op(c, OP_DUP);
      OpArg(c, OP_PUSH_CONST, Const(c, NameOf(js_child(n, 1))));
      Op(c, OP_GET_PROP);
      return;
    case JS_NODE_INDEX:
      if (callee) Op(c, OP_DUP);
      js_compileExpr(c, js_child(n, 1), 0);
      Op(c, OP_TO_KEY);
      Op(c, OP_GET_PROP);
      return;
    case JS_NODE_CALL:
    case JS_TOK_NEW:
      for (int i = 1; i < n->count; ++i) js_compileExpr(c, n->children[i], 0);
      OpArg(c, n->kind == JS_NODE_CALL ? OP_CALL : OP_NEW, n->count - 1);
      return;
    case JS_TOK_AND:
    case JS_TOK_OR: {
      const int end = js_newLabel(c->buf);
      js_emitJump(c->buf, n->kind == JS_TOK_AND ? OP_AND_JUMP : OP_OR_JUMP, end);
      js_compileExpr(c, js_child(n, 1), 0);
      js_placeLabel(c->buf, end);
      return;
    }
    case JS_TOK_IN:
      js_compileExpr(c, js_child(n, 1), 0);
      Op(c, OP_SWAP);
      Op(c, OP_TO_KEY);
      Op(c, OP_IN);
      return;
    default:
      js_compileExpr(c, js_child(n, 1), 0);
      Op(c, OperatorOp(n->kind));
      return;
  }
}

// A chain from its outermost node: down the first children, the innermost first child, then each
// node's code after it from the innermost node out. As a callee, a value that is no reference gets
// undefined (no base object) under it once it is computed, so that a chain of calls f()()() holds no
// more of the value stack than one call.
void CompileChain(js_Compiler* c, js_Node* n, int callee) {
  struct Link {
    js_Node* node;
    int callee;
  };
  E_Held held;
  Link* spine = nullptr;
  int count = 0, capacity = 0;
  while (n && IsChainNode(n)) {
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 64;
      auto* grown = static_cast<Link*>(js_growBlock(spine, sizeof(Link) * static_cast<size_t>(capacity)));
      if (!grown) {
        c->failed = 1;
        break;
      }
      held.replace(grown);
      spine = grown;
    }
    spine[count++] = Link{n, callee};
    callee = n->kind == JS_NODE_CALL ? 1 : 0;
    n = n->children[0];
  }
  if (!c->failed) {
    js_compileExpr(c, n, callee);
    for (int i = count - 1; i >= 0; --i) {
      const Link& l = spine[i];
      ChainSuffix(c, l.node, l.callee);
      if (l.callee && l.node->kind != JS_NODE_MEMBER && l.node->kind != JS_NODE_INDEX) {
        Op(c, OP_PUSH_UNDEFINED);
        Op(c, OP_SWAP);
      }
    }
  }
}

// The unary operators, increments and decrements; false for any other node.
bool CompileUnary(js_Compiler* c, js_Node* n) {
  const int kind = n->kind;
  switch (kind) {
    case JS_TOK_INC:
    case JS_TOK_DEC:
    case JS_NODE_PRE_INC:
    case JS_NODE_PRE_DEC: js_emitIncDec(c, n, kind); return true;
    case JS_TOK_DELETE: {
      js_Node* target = js_child(n, 0);
      if (target && target->kind == JS_NODE_IDENT) {
        OpArg(c, OP_DELETE_NAME, Const(c, target->value));
      } else if (target && (target->kind == JS_NODE_MEMBER || target->kind == JS_NODE_INDEX)) {
        js_compileRef(c, target, 0);
        Op(c, OP_DELETE_PROP);
      } else {
        // not a reference: the operand still runs, and the result is true
        js_compileExpr(c, target, 0);
        Op(c, OP_POP);
        Op(c, OP_PUSH_TRUE);
      }
      return true;
    }
    case JS_TOK_VOID:
      js_compileExpr(c, js_child(n, 0), 0);
      Op(c, OP_POP);
      Op(c, OP_PUSH_UNDEFINED);
      return true;
    case JS_TOK_TYPEOF:
      CompileOperand(c, js_child(n, 0));
      Op(c, OP_TYPEOF);
      return true;
    case JS_TOK_BANG:
      CompileOperand(c, js_child(n, 0));
      Op(c, OP_NOT);
      return true;
    case JS_TOK_TILDE:
      CompileOperand(c, js_child(n, 0));
      Op(c, OP_BIT_NOT);
      return true;
    case JS_NODE_POS:
      CompileOperand(c, js_child(n, 0));
      Op(c, OP_TO_NUMBER);
      return true;
    case JS_NODE_NEG:
      CompileOperand(c, js_child(n, 0));
      Op(c, OP_NEG);
      return true;
    default: return false;
  }
}

}  // namespace

void js_compileExpr(js_Compiler* c, js_Node* n, int callee) {
  if (!n || !StackOk(c)) {
    if (callee) Op(c, OP_PUSH_UNDEFINED);
    Op(c, OP_PUSH_UNDEFINED);
    return;
  }
  const int kind = n->kind;
  if (kind == JS_NODE_IDENT) {
    js_emitLoad(c, n->value, callee, 0);
    return;
  }
  if (IsChainNode(n)) {
    CompileChain(c, n, callee);
    return;
  }
  // every other node computes a value that is no reference; as a callee it has no base object, so
  // undefined goes under it (the call uses the global object)
  if (callee) Op(c, OP_PUSH_UNDEFINED);
  if (CompileLiteral(c, n) || CompileOperator(c, n) || CompileUnary(c, n)) return;
  if (kind >= JS_TOK_ASSIGN && kind <= JS_TOK_DIV_ASSIGN) {
    CompileAssign(c, n, 0);
    return;
  }
  Op(c, OP_PUSH_UNDEFINED);
}

// ---- statements ----

int js_findJumpTarget(js_Compiler* c, int kind, js_Value label) {
  int found = -1;
  for (int i = c->targetCount - 1; i >= 0; --i) {
    const js_JumpTarget& t = c->targets[i];
    if (t.kind == kind && js_nameListFind(t.labels, label) >= 0) {
      found = i;
      break;
    }
  }
  if (found < 0) return -1;
  for (int i = c->targetCount - 1; i > found; --i) {
    const js_JumpTarget& t = c->targets[i];
    if (t.kind == JS_TARGET_SCOPE) {
      Op(c, OP_LEAVE_SCOPE);
    } else if (t.kind == JS_TARGET_TRY) {
      if (t.handler) Op(c, OP_POP_HANDLER);
      if (t.label >= 0) js_emitJump(c->buf, OP_CALL_FINALLY, t.label);
    } else if (t.kind == JS_TARGET_FOR_IN) {
      Op(c, OP_NIP2);
    } else if (t.kind == JS_TARGET_FINALLY) {
      Op(c, OP_LEAVE_FINALLY);  // completion word, return address, and an exception being carried
    }
  }
  c->targets[found].used = 1;
  return c->targets[found].label;
}

namespace {

// The body of a loop with its break and continue targets; answers whether continue was used.
bool LoopBody(js_Compiler* c, js_Node* body, const js_NameList* labels, int exitLabel, int continueLabel,
              bool* breakUsed) {
  const int mark = c->targetCount;
  const int b = PushTarget(c, JS_TARGET_BREAK, labels, exitLabel);
  const int k = PushTarget(c, JS_TARGET_CONTINUE, labels, continueLabel);
  js_compileStatement(c, body, nullptr);
  const bool continued = TargetUsed(c, k);
  if (breakUsed) *breakUsed = TargetUsed(c, b);
  PopTargets(c, mark);
  return continued;
}

void CompileForIn(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  const int cont = js_newLabel(c->buf);
  const int exit = js_newLabel(c->buf);
  js_compileExpr(c, js_child(n, 1), 0);
  Op(c, OP_PUSH_UNDEFINED);
  Op(c, OP_ROT3);
  js_placeLabel(c->buf, cont);
  Op(c, OP_FOR_IN_NEXT);
  js_emitJump(c->buf, OP_JUMP_IF_FALSE, exit);
  js_Node* var = js_child(n, 0);
  if (var && var->kind == JS_NODE_VAR_LIST) var = js_child(var, 0);
  if (var && var->kind == JS_TOK_VAR) var = js_child(var, 0);
  if (var && var->kind == JS_NODE_IDENT) {
    js_emitStore(c, var->value, 0);
  } else if (var && (var->kind == JS_NODE_MEMBER || var->kind == JS_NODE_INDEX)) {
    js_compileRef(c, var, 0);
    Op(c, OP_ROT3);
    Op(c, OP_PUT_PROP);
  }
  Op(c, OP_POP);
  const int mark = c->targetCount;
  PushTarget(c, JS_TARGET_FOR_IN, nullptr, -1);
  const bool continued = LoopBody(c, js_child(n, 2), labels, exit, cont, nullptr);
  PopTargets(c, mark);
  if (js_isReachable(c->buf) || continued) js_emitJump(c->buf, OP_JUMP, cont);
  js_placeLabel(c->buf, exit);
  Op(c, OP_NIP2);
}

void CompileSwitch(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  js_Node* clauses = js_child(n, 1);
  const int count = clauses ? clauses->count : 0;
  js_compileExpr(c, js_child(n, 0), 0);
  const int exit = js_newLabel(c->buf);
  int defaultLabel = -1;
  const int first = c->buf->labels + 1;
  for (int i = 0; i < count; ++i) js_newLabel(c->buf);
  for (int i = 0; i < count; ++i) {
    js_Node* clause = clauses->children[i];
    if (!clause) continue;
    if (clause->kind == JS_TOK_DEFAULT) {
      defaultLabel = first + i;
      continue;
    }
    js_compileExpr(c, js_child(clause, 0), 0);
    js_emitJump(c->buf, OP_CASE_JUMP, first + i);
  }
  Op(c, OP_POP);
  js_emitJump(c->buf, OP_JUMP, defaultLabel >= 0 ? defaultLabel : exit);
  const int mark = c->targetCount;
  const int b = PushTarget(c, JS_TARGET_BREAK, labels, exit);
  for (int i = 0; i < count; ++i) {
    js_Node* clause = clauses->children[i];
    if (!clause) continue;
    js_placeLabel(c->buf, first + i);
    js_compileStatement(c, js_child(clause, clause->kind == JS_TOK_DEFAULT ? 0 : 1), nullptr);
  }
  const bool used = TargetUsed(c, b);
  PopTargets(c, mark);
  if (used || defaultLabel < 0) js_placeLabel(c->buf, exit);
}

void CompileTry(js_Compiler* c, js_Node* n) {
  js_Node* catchName = js_child(n, 1);
  js_Node* catchBlock = js_child(n, 2);
  js_Node* finallyBlock = js_child(n, 3);
  const bool hasCatch = catchName && catchName->kind == JS_NODE_IDENT;
  const int catchLabel = js_newLabel(c->buf);
  const int endLabel = js_newLabel(c->buf);
  const int finallyLabel = finallyBlock || !hasCatch ? js_newLabel(c->buf) : -1;
  js_emitJump(c->buf, OP_TRY, catchLabel);
  int mark = c->targetCount;
  PushTarget(c, JS_TARGET_TRY, nullptr, finallyLabel);
  js_compileStatement(c, js_child(n, 0), nullptr);
  PopTargets(c, mark);
  if (js_isReachable(c->buf)) {
    Op(c, OP_POP_HANDLER);
    if (finallyLabel >= 0) js_emitJump(c->buf, OP_CALL_FINALLY, finallyLabel);
    js_emitJump(c->buf, OP_JUMP, endLabel);
  }
  js_placeLabel(c->buf, catchLabel);
  if (hasCatch) {
    // with a finally block, an exception escaping the catch block runs it before going on
    const int rethrow = finallyLabel >= 0 ? js_newLabel(c->buf) : -1;
    if (rethrow >= 0) js_emitJump(c->buf, OP_TRY, rethrow);
    OpArg(c, OP_ENTER_CATCH, Const(c, catchName->value));
    mark = c->targetCount;
    if (rethrow >= 0) PushTarget(c, JS_TARGET_TRY, nullptr, finallyLabel);
    PushTarget(c, JS_TARGET_SCOPE, nullptr, -1);
    if (js_nameListAdd(c->catchNames, catchName->value) < 0) c->failed = 1;
    js_compileStatement(c, catchBlock, nullptr);
    if (c->catchNames && c->catchNames->count > 0) --c->catchNames->count;
    PopTargets(c, mark);
    if (js_isReachable(c->buf)) {
      Op(c, OP_LEAVE_SCOPE);
      if (rethrow >= 0) {
        Op(c, OP_POP_HANDLER);
        js_emitJump(c->buf, OP_CALL_FINALLY, finallyLabel);
      }
      js_emitJump(c->buf, OP_JUMP, endLabel);
    }
    if (rethrow >= 0) {
      // the rethrow handler was set while the first exception was still on the stack: drop that word,
      // so that the finally block sees the same stack as from a try without catch
      js_placeLabel(c->buf, rethrow);
      Op(c, OP_SWAP);
      Op(c, OP_POP);
      js_emitJump(c->buf, OP_CALL_FINALLY, finallyLabel);
      Op(c, OP_THROW);
    }
  } else {
    js_emitJump(c->buf, OP_CALL_FINALLY, finallyLabel);
    Op(c, OP_THROW);
  }
  if (finallyLabel >= 0) {
    js_placeLabel(c->buf, finallyLabel);
    Op(c, OP_PUSH_UNDEFINED);
    // a break or continue out of the finally block drops the words below its own (OP_LEAVE_FINALLY)
    const int finallyMark = c->targetCount;
    PushTarget(c, JS_TARGET_FINALLY, nullptr, -1);
    js_compileStatement(c, finallyBlock, nullptr);
    PopTargets(c, finallyMark);
    if (js_isReachable(c->buf)) {
      Op(c, OP_POP);
      Op(c, OP_RET_FINALLY);
    }
  }
  js_placeLabel(c->buf, endLabel);
}

void CompileReturn(js_Compiler* c, js_Node* n) {
  if (!c->isFunction) {
    SyntaxErrorAtom(c, JS_ATOM_return);
    return;
  }
  js_Node* value = js_child(n, 0);
  const bool anyTry = EmitReturnUnwind(c, false);
  if (!value) {
    EmitReturnUnwind(c, true);
    Op(c, OP_POP);
    Op(c, OP_PUSH_UNDEFINED);
  } else if (anyTry) {
    js_compileExpr(c, value, 0);
    Op(c, OP_SWAP);
    EmitReturnUnwind(c, true);
    Op(c, OP_POP);
  } else {
    Op(c, OP_POP);
    js_compileExpr(c, value, 0);
  }
  Op(c, OP_RETURN);
}

// A statement that carries labels but is no loop or switch: a break target around it.
void CompileLabelledPlain(js_Compiler* c, js_Node* n, const js_NameList* labels);

// if: the condition, then the parts that are there. An if ... else if chain is compiled in one loop,
// every branch that goes on jumping to one end.
void CompileIf(js_Compiler* c, js_Node* n) {
  int end = -1;  // the label after the whole chain, made when a branch jumps there
  for (;;) {
    js_Node* yes = js_child(n, 1);
    js_Node* no = js_child(n, 2);
    js_compileExpr(c, js_child(n, 0), 0);
    if (yes) {
      const int l1 = js_newLabel(c->buf);
      js_emitJump(c->buf, OP_JUMP_IF_FALSE, l1);
      js_compileStatement(c, yes, nullptr);
      if (no) {
        if (js_isReachable(c->buf)) {
          if (end < 0) end = js_newLabel(c->buf);
          js_emitJump(c->buf, OP_JUMP, end);
        }
        js_placeLabel(c->buf, l1);
      } else {
        js_placeLabel(c->buf, l1);
      }
    } else if (no) {
      if (end < 0) end = js_newLabel(c->buf);
      js_emitJump(c->buf, OP_JUMP_IF_TRUE, end);
    } else {
      Op(c, OP_POP);
    }
    if (!no) break;
    if (no->kind != JS_TOK_IF) {
      js_compileStatement(c, no, nullptr);
      break;
    }
    n = no;
  }
  if (end >= 0) js_placeLabel(c->buf, end);
}

// while: the condition at the top, the body, a jump back.
void CompileWhile(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  const js_HeldNames own(LoopLabels(c, labels));
  const int top = js_newLabel(c->buf);
  const int exit = js_newLabel(c->buf);
  js_placeLabel(c->buf, top);
  js_compileExpr(c, js_child(n, 0), 0);
  js_emitJump(c->buf, OP_JUMP_IF_FALSE, exit);
  LoopBody(c, js_child(n, 1), own.get(), exit, top, nullptr);
  if (js_isReachable(c->buf)) js_emitJump(c->buf, OP_JUMP, top);
  js_placeLabel(c->buf, exit);
}

// do-while: the body, then the condition (only when the body's end is reached or continued to).
void CompileDo(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  const js_HeldNames own(LoopLabels(c, labels));
  const int top = js_newLabel(c->buf);
  const int cond = js_newLabel(c->buf);
  const int exit = js_newLabel(c->buf);
  js_placeLabel(c->buf, top);
  bool broke = false;
  const bool continued = LoopBody(c, js_child(n, 0), own.get(), exit, cond, &broke);
  if (continued) js_placeLabel(c->buf, cond);
  if (js_isReachable(c->buf)) {
    js_compileExpr(c, js_child(n, 1), 0);
    js_emitJump(c->buf, OP_JUMP_IF_TRUE, top);
  }
  if (broke) js_placeLabel(c->buf, exit);
}

// for (;;): the initialiser, the condition at the top, the body, the update and the jump back.
void CompileFor(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  const js_HeldNames own(LoopLabels(c, labels));
  js_Node* init = js_child(n, 0);
  if (init && (init->kind == JS_TOK_VAR || init->kind == JS_NODE_VAR_LIST)) {
    js_compileStatement(c, init, nullptr);
  } else if (init) {
    js_compileExpr(c, init, 0);
    Op(c, OP_POP);
  }
  const int top = js_newLabel(c->buf);
  const int cont = js_newLabel(c->buf);
  const int exit = js_newLabel(c->buf);
  js_placeLabel(c->buf, top);
  const bool hasCond = js_child(n, 1) != nullptr;
  if (hasCond) {
    js_compileExpr(c, js_child(n, 1), 0);
    js_emitJump(c->buf, OP_JUMP_IF_FALSE, exit);
  }
  bool broke = false;
  const bool continued = LoopBody(c, js_child(n, 3), own.get(), exit, cont, &broke);
  if (js_isReachable(c->buf) || continued) {
    js_placeLabel(c->buf, cont);
    if (js_child(n, 2)) {
      js_compileExpr(c, js_child(n, 2), 0);
      Op(c, OP_POP);
    }
    js_emitJump(c->buf, OP_JUMP, top);
  }
  if (hasCond || broke) js_placeLabel(c->buf, exit);
}

// break and continue: the jump to the target, after what undoes the constructs left on the way.
void CompileBreakOrContinue(js_Compiler* c, js_Node* n) {
  js_Value label = NameOf(js_child(n, 0));
  if (label == JS_UNDEFINED) label = js_emptyString();
  const int target = js_findJumpTarget(c, n->kind == JS_TOK_BREAK ? JS_TARGET_BREAK : JS_TARGET_CONTINUE, label);
  if (target < 0) {
    SyntaxErrorAtom(c, n->kind == JS_TOK_BREAK ? JS_ATOM_break : JS_ATOM_continue);
    return;
  }
  js_emitJump(c->buf, OP_JUMP, target);
}

// Labels: gathered (with those given) and handed to the statement they stand before.
void CompileLabels(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  const js_HeldNames held(js_newNameList());
  js_NameList* all = held.get();
  if (!all) {
    c->failed = 1;
    return;
  }
  for (int i = 0; labels && i < labels->count; ++i) js_nameListAdd(all, labels->items[i]);
  js_Node* inner = n;
  int depth = 0;
  while (inner && inner->kind == JS_NODE_LABEL && depth++ < 100000) {
    js_nameListAdd(all, NameOf(js_child(inner, 0)));
    inner = js_child(inner, 1);
  }
  if (all->failed) c->failed = 1;
  if (inner) js_compileStatement(c, inner, all);
}

void CompileStatementInner(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  switch (n->kind) {
    case JS_NODE_LIST:
      for (int i = 0; i < n->count; ++i) js_compileStatement(c, n->children[i], nullptr);
      return;
    case JS_NODE_EXPR_STMT:
      Op(c, OP_POP);
      js_compileExpr(c, js_child(n, 0), 0);
      return;
    case JS_TOK_VAR:
      if (js_child(n, 1)) {
        js_compileExpr(c, js_child(n, 1), 0);
        js_emitStore(c, NameOf(js_child(n, 0)), 0);
        Op(c, OP_POP);
      }
      return;
    case JS_NODE_VAR_LIST:
      for (int i = 0; i < n->count; ++i) js_compileStatement(c, n->children[i], nullptr);
      return;
    case JS_NODE_FUNCTION_DECL: return;  // bound by hoisting
    case JS_NODE_FUNCTION_EXPR: {
      js_Value name = NameOf(js_child(n, 0));
      if (name == JS_UNDEFINED) return;
      const int k = js_compileFunctionLiteral(c, n);
      OpArg(c, OP_PUSH_CONST, k < 0 ? 0 : k);
      Op(c, OP_MAKE_CLOSURE);
      js_emitStore(c, name, 0);
      Op(c, OP_POP);
      return;
    }
    case JS_TOK_IF: CompileIf(c, n); return;
    case JS_TOK_WHILE: CompileWhile(c, n, labels); return;
    case JS_TOK_DO: CompileDo(c, n, labels); return;
    case JS_TOK_FOR: CompileFor(c, n, labels); return;
    case JS_NODE_FOR_IN: {
      const js_HeldNames own(LoopLabels(c, labels));
      CompileForIn(c, n, own.get());
      return;
    }
    case JS_TOK_SWITCH: {
      const js_HeldNames own(LoopLabels(c, labels));
      CompileSwitch(c, n, own.get());
      return;
    }
    case JS_TOK_BREAK:
    case JS_TOK_CONTINUE: CompileBreakOrContinue(c, n); return;
    case JS_TOK_RETURN: CompileReturn(c, n); return;
    case JS_TOK_THROW:
      Op(c, OP_POP);
      js_compileExpr(c, js_child(n, 0), 0);
      Op(c, OP_THROW);
      return;
    case JS_TOK_WITH:
    case JS_TOK_TRY: CompileLabelledPlain(c, n, labels); return;
    case JS_NODE_LABEL: CompileLabels(c, n, labels); return;
    default: return;
  }
}

void CompileLabelledPlain(js_Compiler* c, js_Node* n, const js_NameList*) {
  if (n->kind == JS_TOK_WITH) {
    js_compileExpr(c, js_child(n, 0), 0);
    Op(c, OP_ENTER_WITH);
    const int mark = c->targetCount;
    PushTarget(c, JS_TARGET_SCOPE, nullptr, -1);
    ++c->withDepth;
    js_compileStatement(c, js_child(n, 1), nullptr);
    --c->withDepth;
    PopTargets(c, mark);
    if (js_isReachable(c->buf)) Op(c, OP_LEAVE_SCOPE);
  } else if (n->kind == JS_TOK_TRY) {
    CompileTry(c, n);
  } else {
    CompileStatementInner(c, n, nullptr);
  }
}

}  // namespace

void js_compileStatement(js_Compiler* c, js_Node* n, const js_NameList* labels) {
  if (!n || !js_isReachable(c->buf) || !StackOk(c)) return;
  const bool loop = n->kind == JS_TOK_WHILE || n->kind == JS_TOK_DO || n->kind == JS_TOK_FOR ||
                    n->kind == JS_NODE_FOR_IN || n->kind == JS_TOK_SWITCH || n->kind == JS_NODE_LABEL;
  if (labels && labels->count > 0 && !loop) {
    // a labelled block, if, with or try: break with the label leaves it
    const int end = js_newLabel(c->buf);
    const int mark = c->targetCount;
    const int b = PushTarget(c, JS_TARGET_BREAK, labels, end);
    if (n->kind == JS_TOK_WITH || n->kind == JS_TOK_TRY) {
      CompileLabelledPlain(c, n, labels);
    } else {
      CompileStatementInner(c, n, nullptr);
    }
    const bool used = TargetUsed(c, b);
    PopTargets(c, mark);
    if (used) js_placeLabel(c->buf, end);
    return;
  }
  CompileStatementInner(c, n, labels);
}

// ---- declarations ----

namespace {

// Walks the statements (not into nested functions) calling visit on var declarations (4) and function
// declarations (150), in source order.
template <class F>
void WalkDeclarations(js_Node* n, F&& visit, int depth = 0) {
  if (!n || depth > 10000) return;
  // an if ... else if chain in a loop: its length is no nesting
  while (n->kind == JS_TOK_IF) {
    WalkDeclarations(js_child(n, 1), visit, depth + 1);
    n = js_child(n, 2);
    if (!n) return;
  }
  switch (n->kind) {
    case JS_TOK_VAR:
    case JS_NODE_FUNCTION_DECL: visit(n); return;
    case JS_NODE_LIST:
    case JS_NODE_VAR_LIST:
      for (int i = 0; i < n->count; ++i) WalkDeclarations(n->children[i], visit, depth + 1);
      return;
    case JS_TOK_DO: WalkDeclarations(js_child(n, 0), visit, depth + 1); return;
    case JS_TOK_WHILE:
    case JS_TOK_WITH:
    case JS_NODE_LABEL: WalkDeclarations(js_child(n, 1), visit, depth + 1); return;
    case JS_TOK_FOR:
      WalkDeclarations(js_child(n, 0), visit, depth + 1);
      WalkDeclarations(js_child(n, 3), visit, depth + 1);
      return;
    case JS_NODE_FOR_IN:
      WalkDeclarations(js_child(n, 0), visit, depth + 1);
      WalkDeclarations(js_child(n, 2), visit, depth + 1);
      return;
    case JS_TOK_SWITCH: {
      js_Node* clauses = js_child(n, 1);
      for (int i = 0; clauses && i < clauses->count; ++i) {
        js_Node* clause = clauses->children[i];
        if (clause) WalkDeclarations(js_child(clause, clause->kind == JS_TOK_DEFAULT ? 0 : 1), visit, depth + 1);
      }
      return;
    }
    case JS_TOK_TRY:
      WalkDeclarations(js_child(n, 0), visit, depth + 1);
      WalkDeclarations(js_child(n, 2), visit, depth + 1);
      WalkDeclarations(js_child(n, 3), visit, depth + 1);
      return;
    default: return;
  }
}

}  // namespace

void js_listParams(js_Node* params, js_NameList* out) {
  for (int i = 0; params && i < params->count; ++i) js_nameListAdd(out, NameOf(params->children[i]));
}

void js_listLocals(js_Node* n, js_NameList* out) {
  WalkDeclarations(n, [&](js_Node* d) { js_nameListAdd(out, NameOf(js_child(d, 0))); });
}

void js_hoistDeclarations(js_Compiler* c, js_Node* n) {
  WalkDeclarations(n, [&](js_Node* d) {
    js_Value name = NameOf(js_child(d, 0));
    if (name == JS_UNDEFINED) return;
    const bool slot = SlotOf(c, name) != JS_NO_SLOT;
    if (d->kind == JS_TOK_VAR) {
      if (!slot) OpArg(c, OP_DECLARE_VAR, Const(c, name));
      return;
    }
    // a function declaration of a program or eval code is declared where its vars are
    if (!slot && !c->isFunction) OpArg(c, OP_DECLARE_VAR, Const(c, name));
    const int k = js_compileFunctionLiteral(c, d);
    OpArg(c, OP_PUSH_CONST, k < 0 ? 0 : k);
    Op(c, OP_MAKE_CLOSURE);
    js_emitStore(c, name, 0);
    Op(c, OP_POP);
  });
}

// ---- functions ----

namespace {

// What a body's compiler holds (its lists, code buffer and jump targets): given back when the body's
// compile ends, also when the thread unwinds from inside an allocation.
struct CompilerHold {
  js_Compiler& c;
  ~CompilerHold() {
    js_freeCodeBuf(c.buf);
    js_freeNameList(c.constants);
    js_freeNameList(c.catchNames);
    if (c.targets) E_free(nullptr, c.targets);
  }
};

// A script record that no function has yet: freed with its code, constants and slot names.
void DropScript(js_Script* script) {
  script->refs = 1;
  js_releaseScript(script);
}
using HeldScript = E_HeldBy<js_Script, DropScript>;

// Compiles a body into a function cell, which is left pushed on the context's stack (its nested
// function cells too, pushed while they are made). NULL on failure.
js_Function* CompileBody(js_Context* cx, js_Node* body, js_Value name, js_NameList* params, js_NameList* locals,
                         bool isFunction, js_Compiler* outer) {
  js_Compiler c{};
  const CompilerHold hold{c};
  c.cx = cx;
  c.outer = outer;
  c.name = name;
  c.params = params;
  c.locals = locals;
  c.constants = js_newNameList();
  c.catchNames = js_newNameList();
  c.buf = js_newCodeBuf();
  c.isFunction = isFunction ? 1 : 0;
  if (!c.constants || !c.catchNames || !c.buf) {
    SetError(&c, js_newOutOfMemoryError(cx));
    return nullptr;
  }
  js_hoistDeclarations(&c, body);
  Op(&c, OP_PUSH_UNDEFINED);
  js_compileStatement(&c, body, nullptr);
  if (isFunction && js_isReachable(c.buf)) Op(&c, OP_POP);
  int32_t length = 0;
  E_Held code(js_finishCode(c.buf, &length));
  c.buf = nullptr;
  if (!code.get() || c.failed || c.constants->failed || params->failed || locals->failed) {
    if (void* b = code.release()) E_free(nullptr, b);
    if (!Pending(&c)) SetError(&c, js_newOutOfMemoryError(cx));
    return nullptr;
  }
  if (Pending(&c)) return nullptr;
  HeldScript script(static_cast<js_Script*>(js_takeBlock(sizeof(js_Script), true)));
  if (!script.get()) {
    if (void* b = code.release()) E_free(nullptr, b);
    SetError(&c, js_newOutOfMemoryError(cx));
    return nullptr;
  }
  script->code = static_cast<uint8_t*>(code.release());
  script->length = length;
  script->constants = js_nameListToArray(c.constants);
  script->paramCount = static_cast<uint16_t>(params->count > 0xFFFF ? 0xFFFF : params->count);
  script->localCount = static_cast<uint16_t>(locals->count > 0xFFFF ? 0xFFFF : locals->count);
  script->name = name;
  bool ok = c.constants->count == 0 || script->constants;
  // locals first, so that a parameter of the same name wins
  // a slot that cannot be noted fails the compile: its name would be looked up elsewhere
  for (int i = 0; ok && i < script->localCount; ++i) {
    ok = js_defineProperty(&script->slots, locals->items[i], js_makeInt(-i - 1), JS_PROP_SLOT) &&
         js_defineProperty(&script->slots, js_makeInt(-i - 1), locals->items[i], 0);
  }
  for (int i = 0; ok && i < script->paramCount; ++i) {
    ok = js_defineProperty(&script->slots, params->items[i], js_makeInt(i), JS_PROP_SLOT) &&
         js_defineProperty(&script->slots, js_makeInt(i), params->items[i], 0);
  }
  js_Function* fn = ok ? js_newFunction(cx, script.get()) : nullptr;
  if (!fn) {
    DropScript(script.release());
    if (!Pending(&c)) SetError(&c, js_newOutOfMemoryError(cx));
    return nullptr;
  }
  script.release();  // the function's now
  if (!js_push(cx, js_objectValue(&fn->header))) {
    if (!Pending(&c)) SetError(&c, js_newStackError(cx, 1));
    return nullptr;
  }
  return Pending(&c) ? nullptr : fn;
}

js_NameList* ListFromArray(js_ValueArray* a) {
  js_HeldNames list(js_newNameList());
  for (int i = 0; list.get() && a && i < a->count; ++i) js_nameListAdd(list.get(), js_valueArrayData(a)[i]);
  return list.release();
}

}  // namespace

int js_compileFunctionLiteral(js_Compiler* c, js_Node* fn) {
  // nested function declarations recurse through here and the hoisting walk, not the statement compiler
  if (Pending(c) || !StackOk(c)) return -1;
  js_Function* f = nullptr;
  {
    const js_HeldNames params(js_newNameList());
    const js_HeldNames locals(js_newNameList());
    if (params.get() && locals.get()) {
      js_listParams(js_child(fn, 1), params.get());
      js_listLocals(js_child(fn, 2), locals.get());
      // the closure is made over the chain at this point: the activation itself outside with and catch
      js_Compiler* outer = c->withDepth == 0 && c->catchNames->count == 0 ? c : nullptr;
      f = CompileBody(c->cx, js_child(fn, 2), NameOf(js_child(fn, 0)), params.get(), locals.get(), true, outer);
    } else {
      SetError(c, js_newOutOfMemoryError(c->cx));
    }
  }
  if (!f) return -1;
  // always a new constant: each function literal is its own cell
  const int k = js_nameListAdd(c->constants, js_objectValue(&f->header));
  if (k < 0) c->failed = 1;
  return k;
}

namespace {

// The body compiled over the parameter and local names; the value stack as it was before.
js_Function* CompileOver(js_Context* cx, js_Node* body, js_Value name, js_NameList* params, js_NameList* locals,
                         bool isFunction) {
  js_Value* top = cx->stackTop;
  js_Function* f = nullptr;
  if (params && locals) {
    f = CompileBody(cx, body, name, params, locals, isFunction, nullptr);
  } else if (cx->exception == JS_UNDEFINED) {
    js_Object* e = js_newOutOfMemoryError(cx);
    cx->exception = e ? js_objectValue(e) : js_predefinedAtom(JS_ATOM_OutOfMemory);
  }
  cx->stackTop = top;
  return f;
}

}  // namespace

js_Function* js_compileFunction(js_Context* cx, js_Node* body, js_Value name, js_ValueArray* params,
                                js_ValueArray* locals) {
  const js_HeldNames p(ListFromArray(params));
  const js_HeldNames l(ListFromArray(locals));
  return CompileOver(cx, body, name, p.get(), l.get(), true);
}

js_Function* js_compileProgram(js_Context* cx, js_Node* tree) {
  const js_HeldNames p(js_newNameList());
  const js_HeldNames l(js_newNameList());
  return CompileOver(cx, tree, JS_UNDEFINED, p.get(), l.get(), false);
}
