// The script task ("pspBrowser-JavaScript"): the browser thread that owns every script context. The
// layout task starts it and hands it script text, event handlers to call and the stop; timers the
// scripts set come back to it through the timer service. It holds the page loader's document-tree lock
// and js_mutex (in that order) for the whole handling of each message, so neither the engine nor the
// documents a script reads and changes are touched by the loader meanwhile; every wait on another task
// (an answer, writeLock) gives both up.
//
// Every run (a page's text, a handler, a timer) has an instruction budget: a script that never ends is
// stopped by it with an InternalError and the page goes on. A stop of the browser also ends the running
// script at once and keeps the task from starting others before it reads the stop.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"
#include "browser/layout/LoTask.h"
#include "browser/script/jsNative.h"

// The messages' codes are the layout task's (lo_Code: LO_JS_*); the task's own report:
constexpr int JS_OUT_ALLOC_ERROR = 0xFFFF;
constexpr int JS_SOURCE = 8;

// Outcomes of a handler call (word 4 of 0x804).
enum js_Outcome : int { JS_HANDLER_FALSE = 0, JS_HANDLER_OTHER = 2, JS_NO_HANDLER = 3 };
// Added to the outcome when a script changed a document colour during the call.
constexpr int JS_COLOUR_CHANGED = 4;

// A DOM node's script object in its context.
struct js_Binding {
  void* context;
  uint32_t object;  // js_Value
  js_Binding* next;
};

// Instructions one run of a script may take before it is stopped.
constexpr int64_t JS_RUN_BUDGET = 4000000;
// Bytes of native stack a run may use (the script thread has far more).
constexpr int JS_NATIVE_STACK_GUARD = 0x20000;

// js_runSource modes.
enum js_SourceMode : int { JS_SOURCE_FUNCTION = 0, JS_SOURCE_PROGRAM = 1 };
// Timer kinds (js_cancelTimer: JS_TIMER_ANY matches both).
enum js_TimerKind : int { JS_TIMER_INTERVAL = 1, JS_TIMER_TIMEOUT = 2, JS_TIMER_ANY = 3 };
constexpr int JS_TIMER_LIMIT = 11;
constexpr int JS_BINDING_SLOTS = 10;

// A message a binding sends (js_post).
struct js_Request {
  int source, arg1, arg2, code, arg3, arg4, length;
  void* payload;
};

// Called by the layout task (through its table of script entries).
OS_thread_t js_startTask();
int js_sendStart();
int js_sendToScript(const ps_Body* body);
int js_sendStop(OS_mq_msg* message);
int js_dispatchEvent(ps_Body* body);
// Hands the layout task these entries: once, before the browser starts.
void js_installTask();

void* js_main(void* unused);

// Used by the bindings: 0 sent, -1 not (the payload stays with the caller). Document text (0x809) first
// takes the layout's writeLock, releasing js_mutex while it waits.
int js_post(const js_Request* request, const char* queue);
// Waits for the answer with the code for the frame; a new copy of its words 0-7 (E_free it), NULL when
// the stop or an unbind came first. Other messages go to the reserve queue, handled after the answer.
ps_Body* js_waitReply(int code, int frame);
int js_bindingAdd(js_Binding* binding);
int js_dropBindings(js_Binding* binding);
// Whether a binding is one the table holds (a node may keep a pointer to one already dropped).
bool js_bindingLive(const js_Binding* binding);
// Whether a new context would find a slot in the binding table.
bool js_bindingSlotFree();
// Empties the whole table and shuts the engine down (a top-level page is gone, or the task ends).
void js_dropAllBindings();

// Runs UTF-16 text in the context: a program (its completion value; undefined for empty text or an
// error, which is dropped) or a parameterless function body (the function). JS_NOVALUE when the
// browser is stopping and nothing ran.
js_Value js_runSource(js_Context* cx, const uint16_t* units, int count, int mode);
// Calls a function value as a handler (a string is a function body); the result, undefined when it
// threw.
js_Value js_runFunction(js_Context* cx, js_Value function, int argc, const js_Value* argv, js_Value thisv);

// The per-call cells the bindings read and set.
int js_currentFrameId();
void js_markNavigated();
void js_markColourChanged();
const js_EventRecord* js_currentEvent();

// setTimeout / setInterval over the call's arguments: the timer id, 0 when nothing was scheduled.
js_Value js_addTimer(js_Context* cx, const js_CallRecord* call, int kind);
// mark 1: the timer is removed when it next fires; 0: removed now.
void js_cancelTimer(int id, int kind, int mark);
