// The compiler: a syntax tree into byte code wrapped in a script function cell.
//
// Parameters and "var" locals of a function are slots; every other name is looked up along the scope
// chain by atom at run time. Statements keep exactly one completion value on the stack, so a program's
// result is the value of its last expression statement. break, continue and return leave with, catch,
// try and for-in constructs by emitting the code that undoes them. Errors (a misplaced break, continue
// or return; a code buffer out of memory) are left as the context's pending exception and the compile
// gives NULL.
#pragma once

#include <cstdint>

#include "browser/script/jsCode.h"
#include "browser/script/jsParser.h"

// Kinds of the jump-target stack.
enum js_TargetKind : uint8_t {
  JS_TARGET_BREAK = 1,
  JS_TARGET_CONTINUE = 2,
  JS_TARGET_SCOPE = 3,
  JS_TARGET_TRY = 4,
  JS_TARGET_FOR_IN = 5,
  JS_TARGET_FINALLY = 6,  // inside a finally block: its return address and completion word are on the stack,
                          // above the exception when one entered it
};

struct js_JumpTarget {
  uint8_t kind;
  uint8_t used;
  uint8_t handler;            // kind 4: 1 while its try handler is installed
  const js_NameList* labels;  // the statement's labels; the empty-string atom stands for none
  int32_t label;              // the code label; for kind 4 the finally label or -1
};

struct js_Compiler {
  js_Context* cx;
  js_Value name;  // the function's own name, 0 for none
  js_NameList* params;
  js_NameList* locals;
  js_NameList* constants;
  js_CodeBuf* buf;
  js_JumpTarget* targets;
  int32_t targetCount;
  int32_t targetCapacity;
  js_NameList* catchNames;  // names of the enclosing catch clauses
  int32_t withDepth;        // > 0 inside with blocks
  // The compiler of the enclosing function when this one's closures are made right over its activation
  // (not inside a with block or catch clause); NULL for programs, Function() bodies and the rest.
  js_Compiler* outer;
  uint8_t isFunction;  // 0 for a program
  uint8_t failed;      // an allocation of the compiler's own lists failed
};

// A function cell for the body; name, parameter and local names may be NULL. NULL with the pending
// exception set on failure.
js_Function* js_compileFunction(js_Context* cx, js_Node* body, js_Value name, js_ValueArray* params,
                                js_ValueArray* locals);
// A program: no name, parameters or locals; its result is the last expression statement's value.
js_Function* js_compileProgram(js_Context* cx, js_Node* tree);

// The code generators.
int js_compileFunctionLiteral(js_Compiler* c, js_Node* fn);  // the constant index, -1 on failure
void js_compileStatement(js_Compiler* c, js_Node* n, const js_NameList* labels);
void js_compileExpr(js_Compiler* c, js_Node* n, int callee);
void js_compileRef(js_Compiler* c, js_Node* n, int callee);
void js_emitLoad(js_Compiler* c, js_Value name, int callee, int typeofFlag);
void js_emitStore(js_Compiler* c, js_Value name, int callee);
void js_emitIncDec(js_Compiler* c, js_Node* n, int kind);
void js_hoistDeclarations(js_Compiler* c, js_Node* n);
void js_listParams(js_Node* params, js_NameList* out);
void js_listLocals(js_Node* n, js_NameList* out);
int js_findJumpTarget(js_Compiler* c, int kind, js_Value label);
