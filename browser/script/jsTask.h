// The script task ("pspBrowser-JavaScript"): the browser thread that owns every script context. The
// layout task starts it and hands it script text, event handlers to call and the stop; timers the
// scripts set come back to it through the timer service. It holds js_mutex for the whole handling of
// each message, so nothing else touches the engine meanwhile.
//
// Until the window and document objects exist no page has a script object: texts are answered without
// being run, and handler calls find no handler.
#pragma once

#include <cstdint>

#include "browser/host/os/OSTask.h"
#include "browser/layout/LoTask.h"

// The messages' codes are the layout task's (lo_Code: LO_JS_*); the task's own report:
constexpr int JS_OUT_ALLOC_ERROR = 0xFFFF;
constexpr int JS_SOURCE = 8;

// Outcomes of a handler call (word 4 of 0x804).
enum js_Outcome : int { JS_HANDLER_FALSE = 0, JS_HANDLER_OTHER = 2, JS_NO_HANDLER = 3 };

// A DOM node's script object in its context.
struct js_Binding {
  void* context;
  uint32_t object;  // js_Value
  js_Binding* next;
};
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
