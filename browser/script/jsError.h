// The error values the engine throws: objects of kind "Error" whose prototype tells their error kind
// (TypeError, InternalError ...), with an own "message" when they have one.
#pragma once

#include "browser/script/jsGc.h"

// A new error of the kind (an index of the predefined names: 3 Error, 4 EvalError, 6 InternalError,
// 10 RangeError, 11 ReferenceError, 14 SyntaxError, 15 TypeError, 16 URIError); a message other than
// undefined becomes the own "message" as a string. NULL when out of memory.
js_Object* js_newError(js_Context* cx, js_Value message, int kind);
// A TypeError whose message is the value when it is a string, none otherwise.
js_Object* js_newTypeError(js_Context* cx, js_Value value);
// An InternalError "stack overflow" (overflow set) or "stack underflow".
js_Object* js_newStackError(js_Context* cx, int overflow);
// An error of the kind with a Latin-1 message.
js_Object* js_newErrorText(js_Context* cx, const char* message, int kind);
// The InternalError "out of memory": a new one, or when memory is too short for it the one made when
// the error classes were set up; NULL only before that.
js_Object* js_newOutOfMemoryError(js_Context* cx);
// Where the bare out-of-memory mark (the atom the allocators leave) is the pending exception, the
// out-of-memory error replaces it: what the engine hands a script or the host is always the error.
void js_settleOutOfMemory(js_Context* cx);

struct js_CallRecord;

// Errors of one kind (the message as in js_newError); also the way the constructors of the kinds make
// them.
js_Object* js_newEvalError(js_Context* cx, js_Value message);
js_Object* js_newRangeError(js_Context* cx, js_Value message);
js_Object* js_newReferenceError(js_Context* cx, js_Value message);
js_Object* js_newSyntaxError(js_Context* cx, js_Value message);
js_Object* js_newURIError(js_Context* cx, js_Value message);
js_Object* js_newInternalError(js_Context* cx, js_Value message);
// A SyntaxError with a Latin-1 message and the own integers "line" and "column".
js_Object* js_newSyntaxErrorAt(js_Context* cx, const char* message, int line, int column);

// Error and the seven error kinds on the global object, each prototype with its "name" and an empty
// "message", and Error.prototype.toString; 0 when out of memory.
int js_initErrorClasses(js_Context* cx, js_Object* global);
// "name: message", with " at line N column M" when the error has them.
js_Value js_errorToString(js_Context* cx, const js_CallRecord* call);
