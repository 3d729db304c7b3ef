// The interpreter: byte code run on the context's value stack, scopes and name resolution, calls,
// "eval" and the entry points with which a host runs script text.
//
// Calls from script to script functions do not recurse on the native stack: a four-word frame record
// (link to the caller's record, the caller's scope chain and activation, the return offset) is
// written into the value stack and the loop switches code. Only native functions, conversions that
// call script methods, "eval" and the host re-enter. Names resolve along a chain of scope cells
// (activations, which double as "arguments" objects, with scopes and catch scopes) ending at the
// context's global object.
//
// Limits: a value stack with fewer than 8 free slots raises InternalError "stack overflow" (so
// unbounded recursion ends there); the context's instruction budget and stop flag end a running script
// with an InternalError that stays raised at every further instruction, so no handler can keep the
// script alive.
#pragma once

#include <cstdint>

#include "browser/script/jsCode.h"
#include "browser/script/jsLexer.h"

enum js_ScopeType : uint8_t {
  JS_SCOPE_ACTIVATION = 1,
  JS_SCOPE_WITH = 2,
  JS_SCOPE_CATCH = 3,
};

// A scope cell (class "scope", kind 9).
struct js_Scope {
  js_Object header;
  uint8_t type;
  uint8_t noVar;           // an activation entered from native code: skipped by lookup and var declaration
  uint8_t construct;       // called by "new"
  uint8_t held;            // reachable from outside its call (closure, eval code, arguments): see js_holdChain
  js_Scope* parent;        // NULL at the end of the chain (the global object is consulted after it)
  js_Value thisv;          // a catch scope's caught value
  js_Value function;       // the callee; a with scope's object; a catch scope's name
  js_ValueArray* args;     // the actual arguments
  js_ValueArray* missing;  // undefined for declared parameters beyond them
  js_ValueArray* locals;
};

extern const js_Class js_scopeClass;
void js_initScopePool();

constexpr int JS_STACK_SLOTS = 16384;  // the value stack of a script context

// Sets or clears (count < 0) the number of instructions the context may still run.
void js_setInstructionBudget(js_Context* cx, int64_t count);
// Asks the running script to stop (any thread); js_clearStop before the next run.
void js_requestStop(js_Context* cx);
void js_clearStop(js_Context* cx);
// One step of a built-in's loop over elements, counted like an instruction: 0 with the InternalError
// "script stopped" or "instruction budget exhausted" pending when a stop was asked or the budget is
// spent (or with the exception already pending), else 1.
int js_countStep(js_Context* cx);
// js_countStep for a piece of work worth count instructions (count >= 1).
int js_countSteps(js_Context* cx, int64_t count);

// Runs the script function whose activation is the current scope; the result, or 0 with the
// exception pending.
js_Value js_interpret(js_Context* cx);
// Runs a string as eval code in the current scope chain with the given this; any other value is the
// result itself.
js_Value js_evalString(js_Context* cx, js_Value value, js_Value thisv);
// The this of the code that calls a native function (eval code runs with it): that of the innermost
// activation on the current scope chain, else the global object.
js_Value js_callerThis(js_Context* cx);

// Marks the chain, up to its first scope already held, as reachable from outside the running calls:
// a function closed over it, eval code run in it or an arguments object taken from it. An activation
// that is not held when its call returns goes straight back to its pool.
void js_holdChain(js_Scope* chain);
js_Scope* js_newScope(js_Context* cx, int type, js_Value function, js_Value thisv);
// NULL when the callee cannot be called (the arguments are then not adopted).
js_Scope* js_newActivation(js_Context* cx, js_Value callee, js_ValueArray* args, js_Value thisv);

js_Value js_lookupName(js_Context* cx, js_Scope* chain, js_Value name);
js_Value js_lookupBase(js_Context* cx, js_Scope* chain, js_Value name);
void js_assignName(js_Context* cx, js_Scope* chain, js_Value name, js_Value value);
void js_declareName(js_Context* cx, js_Scope* chain, js_Value name);
js_Value js_deleteName(js_Context* cx, js_Scope* chain, js_Value name);

js_Value js_scopeGetProperty(js_Context* cx, js_Object* obj, js_Value key);
void js_scopeSetProperty(js_Context* cx, js_Object* obj, js_Value key, js_Value value);
int js_scopeCanPut(js_Context* cx, js_Object* obj, js_Value key);

// Parses and compiles the text of a reader as a program (asFunction 0) or as a function body without
// parameters (1, an event handler); the reader is freed. NULL with the exception pending on an error,
// and NULL with none pending for empty text.
js_Function* js_compileText(js_Context* cx, js_Reader* reader, int asFunction);
// Runs a script block: compiled from the reader (freed), run with the current scope's this or the
// global object. The program's completion value; 0 with the exception left pending on an error.
js_Value js_runScript(js_Context* cx, js_Reader* reader);
