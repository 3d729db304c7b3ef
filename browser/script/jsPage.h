// The page's script objects: one context per frame with its window, document and the objects of the
// elements scripts reach (links, anchors, images, forms and their controls), made while the HTML tree
// builder builds the page, and the host classes behind them.
//
// The tree builder runs on the loader's thread: the entries it calls take js_mutex themselves; every
// hook and method runs on the script task's thread, which holds it already. A frame's long-lived values
// (its window, document, event object, class prototypes, handler names and the timer holder) sit at the
// bottom of its context's value stack, so the collector always sees them.
#pragma once

#include <cstdint>

#include "browser/script/jsHost.h"
#include "browser/script/jsTask.h"

struct dom_Node;
struct HST_Node;
struct html_EventAttr;

// The host classes of a frame, in the order they are set up.
enum js_PageClass : int {
  JS_PC_NAVIGATOR,
  JS_PC_WINDOW,
  JS_PC_DOCUMENT,
  JS_PC_EVENT,
  JS_PC_HISTORY,
  JS_PC_LOCATION,
  JS_PC_SCREEN,
  JS_PC_ANCHOR,
  JS_PC_FORM,
  JS_PC_LINK,
  JS_PC_BUTTON,
  JS_PC_CHECKBOX,
  JS_PC_FILEUPLOAD,
  JS_PC_HIDDEN,
  JS_PC_PASSWORD,
  JS_PC_RADIO,
  JS_PC_RESET,
  JS_PC_SELECT,
  JS_PC_SUBMIT,
  JS_PC_TEXT,
  JS_PC_TEXTAREA,
  JS_PC_OPTION,
  JS_PC_IMAGE,
  JS_PC_COUNT,
};

constexpr int JS_HANDLER_NAMES = 23;  // "onabort" ... "onunload", by event type - 1

struct js_PageFrame {
  js_Context* cx;
  js_Object* protos[JS_PC_COUNT];
  js_Object* window;
  js_Object* document;
  js_Object* timers;  // id -> [function, this, extra arguments...] of function timers
  dom_Node* documentNode;
  js_Value handlerNames[JS_HANDLER_NAMES];
  js_PageFrame* next;
};

// Private records.
struct js_WindowPrivate {
  dom_Node* document;
  js_Value documentObject;
  js_Value location;
};
struct js_DocumentPrivate {
  dom_Node* document;
  js_Value domain;
};
struct js_ImagePrivate {
  js_Value owner;
  dom_Node* element;  // NULL for an image a script made
  js_Value lowsrc;    // what a script set on an unbound image (strings, or undefined)
  js_Value src;
};
// Forms, controls and options: the element and the object that holds it (document, form, select).
struct js_ControlPrivate {
  dom_Node* element;
  js_Value owner;
  int kind;  // js_PageClass
};

// ---- The script task's needs

void js_refreshWindowMetrics(js_Context* cx);
// screen x, screen y, outer width, outer height, page x offset, page y offset, inner width, inner
// height of the document's frame: 0, or -1 (out untouched) when it has no layout box or no view.
int js_getWindowMetrics(dom_Node* document, int* out);
// The handler of the binding's object for the event type (1-23), JS_NOVALUE when none.
js_Value js_eventHandler(js_Context* cx, const js_Binding* binding, int type);
// Function timers: the call's function, this and arguments 3 onwards kept under the timer id.
int js_timerHolderAdd(js_Context* cx, int id, const js_CallRecord* call);
void js_timerHolderRemove(js_Context* cx, int id);
void js_timerHolderCall(js_Context* cx, int id);
// A frame's context is being dropped: its record goes, and the context too unless the whole engine
// is about to be shut down.
void js_frameDropped(js_Context* cx, bool freeContext);
// Shuts the engine down when it runs (the next frame starts it afresh).
void js_engineStop();

// ---- The tree builder's entries (handed down through html_imports by js_installPageObjects)

// The context, window and document of the document's frame; its document's binding. NULL when the
// frame gets no script (no script task, no memory, or every binding slot taken by other frames).
js_Binding* js_newFrameObjects(dom_Node* document);
// The object of an element of the html_ObjectKind under the parent's object; NULL when none is made.
js_Binding* js_newElementObject(int kind, js_Binding* parent, dom_Node* element, const html_EventAttr* events);
void js_installPageObjects();

// ---- Shared by the classes

// The layout data lock around reads and writes of boxes and form records.
using js_DataLock = lo_DataLock;

js_PageFrame* js_frameOf(js_Context* cx);
// The history session of the element's (or document's) document.
int js_sessionOf(dom_Node* node);
// UTF-8 text as a string value (null for NULL).
js_Value js_utf8Value(js_Context* cx, const char* text, int length = -1);
// The value as UTF-8 text (E_free it); NULL when the conversion threw or memory ran out.
char* js_utf8Of(js_Context* cx, js_Value v);
// The element's attribute (the name in capitals) as a string, empty when absent.
js_Value js_attribute(js_Context* cx, dom_Node* element, const char* name);
bool js_hasAttribute(dom_Node* element, const char* name);
// The frame's current address as scripts read it (href), null when it cannot be parsed; its host.
js_Value js_frameHref(js_Context* cx, dom_Node* document);
js_Value js_frameHost(js_Context* cx, dom_Node* document);
// The x and y of the node's layout box: 0, or -1 when it has none.
int js_getBoxPosition(dom_Node* node, int* xy);
// The width and height of the document's layout box: 0, or -1 when it has none.
int js_getBoxSize(dom_Node* document, int* size);
// Hands a "name=value; ..." line assigned to document.cookie to the cookie store for the frame's address.
void js_setCookie(js_Context* cx, dom_Node* document, js_Value value);
int js_attributeLength(dom_Node* element, const char* name);
// Sets the attribute to the value converted to a string; removes it for NULL text.
void js_setAttribute(js_Context* cx, dom_Node* element, const char* name, js_Value value);
void js_removeAttribute(dom_Node* element, const char* name);
// A message for the layout task: 0 sent, -1 not (the payload is then freed).
int js_postLayout(int code, int frame, int value, int length, void* payload, int tag = 0);
// Event types a handleEvent accepts: bits 1 << type.
js_Value js_handleEvent(js_Context* cx, const js_CallRecord* call, uint32_t accepted);
constexpr uint32_t js_eventBit(int type) { return 1u << type; }
// 0x805 loading the URL (mode 0 load, 1 reload, 2 replace) for the frame of the node.
void js_navigate(js_Context* cx, dom_Node* node, const uint16_t* units, int count, int mode, int flag);
void js_navigateValue(js_Context* cx, dom_Node* node, js_Value url, int mode, int flag);
// Names an element: owner[name] and collection[name] (repeats gather in an array on the owner); names
// of the reserved table are left alone.
void js_nameElement(js_Context* cx, js_Object* owner, js_Value element, js_Object* collection, js_Value name,
                    const js_HostPropertySpec* reserved, int ownerToo);
void js_defineNamedElement(js_Context* cx, js_Object* owner, js_Object* collection, js_Value name, js_Value element,
                           int ownerToo);
// The on-handler attributes compiled onto the object.
void js_compileHandlerAttributes(js_Context* cx, js_Object* object, const html_EventAttr* events);

// The classes (jsWindow.cpp, jsDocument.cpp, jsForm.cpp).
extern const js_HostClass js_navigatorClass, js_windowClass, js_documentClass, js_eventClass, js_historyClass,
    js_locationClass, js_screenClass, js_anchorClass, js_formClass, js_linkClass, js_imageClass, js_optionClass;
extern const js_HostClass* const js_controlClasses[];  // JS_PC_BUTTON .. JS_PC_TEXTAREA
extern const js_HostPropertySpec js_documentProperties[], js_formProperties[], js_selectProperties[];
// Window creation: the instance and the global names.
js_Object* js_newWindowObject(js_Context* cx, js_PageFrame* frame, js_WindowPrivate* priv);
// The form controls' objects (kind: js_PageClass).
js_Value js_newControlObject(js_Context* cx, js_Binding* form, dom_Node* element, int kind,
                             const html_EventAttr* events);
js_Value js_newOptionObject(js_Context* cx, js_Binding* select, dom_Node* element);
js_Value js_newFormObject(js_Context* cx, js_PageFrame* frame, dom_Node* element, const html_EventAttr* events);
