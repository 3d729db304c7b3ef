// Frame contexts and the tree builder's entries: the engine's start for the first frame, each frame's
// context with its classes, window and document, the element objects with their collections and names,
// the on-handler attributes, and the helpers the classes share.
#include "browser/script/jsPage.h"

#include <cstring>
#include <utility>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/html/HtmlParser.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsEngine.h"
#include "browser/script/jsGlobal.h"
#include "browser/script/jsInterp.h"
#include "browser/script/jsString.h"

namespace {

// Gives a property that script can read but neither change, enumerate nor delete. Engine code
// still updates such properties by defining them again, as js_refreshWindowMetrics does on each
// call.
constexpr int kFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;

// The position is the event type less one: type 4 reads entry 3, "onclick". Inserting or
// reordering a name therefore moves each later event to another handler. The names must be lower
// case, since startsWithFolded folds just the text it compares, and none may be the beginning of
// another, since the first match is taken.
const char* const kHandlerNames[JS_HANDLER_NAMES] = {
    "onabort",   "onblur",     "onchange", "onclick",  "ondblclick",  "ondragdrop",  "onerror",    "onfocus",
    "onkeydown", "onkeypress", "onkeyup",  "onload",   "onmousedown", "onmousemove", "onmouseout", "onmouseover",
    "onmouseup", "onmove",     "onreset",  "onresize", "onselect",    "onsubmit",    "onunload"};

// Newest frame first. An empty list also tells startEngine that no frame uses the running engine
// and it can be replaced.
js_PageFrame* gFrames = nullptr;
bool gEngineOn = false;

// Keeps the value at the bottom of the context's stack for the context's life.
void pin(js_Context* cx, js_Value v) { js_push(cx, v); }

js_Object* newArray(js_Context* cx) { return js_newArray(cx, 0); }

// While a frame is listed, the engine is left as it is and its state is the answer. With the list
// empty, an engine still on is shut down and everything is built anew, atoms and class pools
// before the engine itself. The frame being made is not in the list yet; it joins in
// js_newFrameContext.
bool startEngine() {
  if (gFrames) return gEngineOn;
  if (gEngineOn) js_shutdownEngine();
  js_initAtoms();
  js_resetClassPools();
  gEngineOn = js_initEngine() == 1;
  return gEngineOn;
}

// The caller frees the result with dom_freeString.
dom_String fromAscii(const char* text) { return dom_strFromASCII(text); }

}  // namespace

// The host of the frame's current address as a string (empty when it has none).
js_Value js_frameHost(js_Context* cx, dom_Node* document) {
  // A missing history node, address or host gives the empty string. The script string is made
  // before url_free, because the host text belongs to the parsed record.
  HST_Node* node = HST_getNodeBySessionID(js_sessionOf(document));
  url_Info* info = node && HST_getCurURI(node) ? url_parse(HST_getCurURI(node)) : nullptr;
  const js_Value host = js_utf8Value(cx, info && info->host ? info->host : "");
  url_free(info);
  return host;
}

namespace {

// The object is kept as a raw word and read back with js_Value::fromWord. NULL when no memory can
// be had, and nothing is added to the table then.
js_Binding* newBinding(js_Context* cx, js_Value object) {
  auto* b = static_cast<js_Binding*>(E_calloc(nullptr, sizeof(js_Binding)));
  if (!b) return nullptr;
  b->context = cx;
  b->object = object.word();
  js_bindingAdd(b);
  return b;
}

// JS_NOVALUE when the class has no prototype in this frame or no object can be made. priv is not
// freed then: it stays the caller's, who must release it if it was allocated.
js_Value newUser(js_Context* cx, js_PageFrame* frame, int cls, void* priv) {
  js_Object* o = frame->protos[cls] ? js_newHostObject(cx, frame->protos[cls]) : nullptr;
  if (!o) return JS_NOVALUE;
  js_setPrivate(js_objectValue(o), priv);
  return js_objectValue(o);
}

// The value on the object's own array property (the collections).
js_Object* ownArray(js_Context* cx, js_Object* obj, const char* name) {
  const js_Value v = js_getNamedProperty(cx, obj, name);
  return js_isObject(v) ? js_objectOf(v) : nullptr;
}

// Anchors, forms, images and links: the object, its place in the document's collection, its names.
js_Value js_addToCollection(js_Context* cx, js_PageFrame* frame, dom_Node* element, int cls,
                            const html_EventAttr* events) {
  // The guard holds the new object and its names while the later steps allocate.
  js_RootGuard guard(cx);
  js_Value obj = JS_NOVALUE;
  const char* collection = "anchors";
  // Set for forms and images, whose names also become properties of the document itself; anchors
  // and links are named in their collection alone.
  int ownerToo = 0;
  if (cls == JS_PC_FORM) {
    obj = js_newFormObject(cx, frame, element, events);
    collection = "forms";
    ownerToo = 1;
  } else if (cls == JS_PC_IMAGE) {
    auto* p = static_cast<js_ImagePrivate*>(E_calloc(nullptr, sizeof(js_ImagePrivate)));
    if (!p) return JS_NOVALUE;
    *p = js_ImagePrivate{js_objectValue(frame->document), element, JS_UNDEFINED, JS_UNDEFINED};
    obj = newUser(cx, frame, JS_PC_IMAGE, p);
    // Without an object nothing else refers to the record, so it is released here.
    if (obj == JS_NOVALUE) E_free(nullptr, p);
    collection = "images";
    ownerToo = 1;
  } else {
    // Anchors and links use the DOM node itself as their private pointer, so a failure leaves
    // nothing to free.
    obj = newUser(cx, frame, cls, element);
    if (cls == JS_PC_LINK) collection = "links";
  }
  if (obj == JS_NOVALUE) return obj;
  guard.push(obj);
  // With no collection array the object is still made and returned, but gets neither a place nor a
  // name.
  js_Object* array = ownArray(cx, frame->document, collection);
  if (array) js_arrayAppend(cx, array, obj);
  // Each of the three attributes can give the element a name; a missing one reads as an empty
  // string, which js_nameElement ignores.
  for (const char* attr : {"NAME", "CLASS", "ID"}) {
    const js_Value name = js_attribute(cx, element, attr);
    guard.push(name);
    if (array) js_nameElement(cx, frame->document, obj, array, name, js_documentProperties, ownerToo);
  }
  // A form has had its events through js_newFormObject, and an anchor takes none here. An A
  // element that is both anchor and link thus carries its handlers on the link object.
  if (cls != JS_PC_ANCHOR && cls != JS_PC_FORM) js_compileHandlerAttributes(cx, js_objectOf(obj), events);
  // An exception from naming or appending does not undo the object and must not stay pending for
  // the next script.
  cx->exception = JS_UNDEFINED;
  return obj;
}

// A window is made from the element, which must be the document node; parent plays no part there.
// For the other kinds parent must be a binding handed out earlier by this same function.
void* treeNewObject(int kind, void* parent, dom_Node* element, const html_EventAttr* events) {
  if (kind == HTML_OBJ_WINDOW) return element ? js_newFrameObjects(element) : nullptr;
  return js_newElementObject(kind, static_cast<js_Binding*>(parent), element, events);
}

// The BODY (or FRAMESET) element's handler attributes go onto the document object.
void js_setWindowEvents(void* window, const html_EventAttr* events) {
  // The binding js_newFrameObjects returned is the document's, not the window's, which is why the
  // handlers land on the document.
  auto* binding = static_cast<js_Binding*>(window);
  if (!js_mutex || !binding) return;
  OS_mutex_lock(js_mutex);
  // The test belongs inside the lock: made earlier, its answer could be out of date by the time
  // the context is used.
  if (js_bindingLive(binding)) {
    auto* cx = static_cast<js_Context*>(binding->context);
    js_compileHandlerAttributes(cx, js_objectOf(js_Value::fromWord(binding->object)), events);
  }
  OS_mutex_unlock(js_mutex);
}

// Folds A to Z in the text alone, so "OnClick" matches "onclick". Text running on past the prefix
// matches too. A shorter text fails at its closing zero, which differs from the next prefix
// character, so nothing beyond it is read.
bool startsWithFolded(const uint16_t* text, const char* prefix) {
  for (int i = 0; prefix[i]; ++i) {
    uint16_t u = text[i];
    if (u >= 'A' && u <= 'Z') u = uint16_t(u + 32);
    if (u != uint8_t(prefix[i])) return false;
  }
  return true;
}

}  // namespace

// ---- Frames

js_PageFrame* js_frameOf(js_Context* cx) {
  // NULL for a context without a page frame; callers then do nothing or return their empty answer.
  for (js_PageFrame* f = gFrames; f; f = f->next)
    if (f->cx == cx) return f;
  return nullptr;
}

// Walks by the address of each link, so the head and a later frame are unlinked the same way. The
// frame record is released before the context. Pass false for freeContext when the context is to
// be left to someone else, as js_engineStop does.
void js_frameDropped(js_Context* cx, bool freeContext) {
  for (js_PageFrame** link = &gFrames; *link; link = &(*link)->next) {
    js_PageFrame* f = *link;
    if (f->cx != cx) continue;
    *link = f->next;
    E_free(nullptr, f);
    break;
  }
  if (freeContext && cx && gEngineOn) js_freeContext(cx);
}

// Each pass removes the head of the list, so the loop ends. The contexts are not freed one by one;
// the engine is shut down as a whole after the frame records are gone.
void js_engineStop() {
  while (gFrames) js_frameDropped(gFrames->cx, false);
  if (gEngineOn) js_shutdownEngine();
  gEngineOn = false;
}

namespace {

// The frame's script context around a new engine context: the page frame joins the list and gets
// the host classes, handler names and timer holder; the window object gets its fixed names ("window",
// "self", "opener", for a top page "parent" and "top", and "event", "screen", "navigator"). NULL when
// the window could not be made (its private record is then freed).
js_Object* js_newFrameContext(js_Context* cx, js_PageFrame* frame, js_WindowPrivate* windowPriv, dom_Node* document,
                              HST_Node* node) {
  // The frame is linked before any object is made, so js_frameOf finds it during the setup below
  // and js_frameDropped can undo a setup that fails halfway.
  frame->cx = cx;
  frame->documentNode = document;
  frame->next = gFrames;
  gFrames = frame;
  // The global object and the window object are two objects. Names that scripts use both bare and
  // through "window" must be defined on each of them.
  js_Object* global = js_objectOf(cx->global);
  // Indexed by the JS_PC_ constants, so the rows must keep their order. The null rows are the form
  // controls, taken from js_controlClasses, whose entry 0 belongs to JS_PC_BUTTON.
  static const js_HostClass* const kClasses[JS_PC_COUNT] = {&js_navigatorClass,
                                                            &js_windowClass,
                                                            &js_documentClass,
                                                            &js_eventClass,
                                                            &js_historyClass,
                                                            &js_locationClass,
                                                            &js_screenClass,
                                                            &js_anchorClass,
                                                            &js_formClass,
                                                            &js_linkClass,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            nullptr,
                                                            &js_optionClass,
                                                            &js_imageClass};
  for (int i = 0; i < JS_PC_COUNT; ++i) {
    const js_HostClass* cls = kClasses[i] ? kClasses[i] : js_controlClasses[i - JS_PC_BUTTON];
    frame->protos[i] = js_initHostClass(cx, cls);
    // The frame keeps bare pointers to the prototypes, so the pin holds them whatever scripts do
    // later. A class that failed stays NULL, and newUser then refuses to make its objects.
    if (frame->protos[i]) pin(cx, js_objectValue(frame->protos[i]));
  }
  for (int i = 0; i < JS_HANDLER_NAMES; ++i) {
    // Made into atoms once per frame, so that dispatching an event is a lookup by a ready key.
    frame->handlerNames[i] = js_atomizeName(cx, kHandlerNames[i]);
    pin(cx, frame->handlerNames[i]);
  }
  // A plain object whose integer keys are timer ids; being pinned, it keeps the saved calls
  // reachable. When it is NULL, js_timerHolderAdd refuses timers.
  frame->timers = js_newObject(cx, JS_ATOM_Object, js_standardPrototype(JS_ATOM_Object));
  if (frame->timers) pin(cx, js_objectValue(frame->timers));
  *windowPriv = js_WindowPrivate{document, JS_UNDEFINED, JS_UNDEFINED};
  js_Object* window = js_newWindowObject(cx, frame, windowPriv);
  frame->window = window;
  // The caller still owns the document's private record at this point and frees it on seeing NULL.
  if (!window) {
    E_free(nullptr, windowPriv);
    return nullptr;
  }
  pin(cx, js_objectValue(window));
  const js_Value w = js_objectValue(window);
  js_defineNamedProperty(cx, window, "window", w, kFixed);
  js_defineNamedProperty(cx, window, "self", w, kFixed);
  // Unlike its neighbours it lacks the read-only flag, so a script may assign to it but not delete
  // it.
  js_defineNamedProperty(cx, window, "opener", JS_NULL, JS_PROP_PERMANENT);
  // A frame inside a frameset leaves its window's parent and top undefined.
  if (!node || !HST_getParentNode(node)) {
    js_defineNamedProperty(cx, window, "parent", w, kFixed);
    js_defineNamedProperty(cx, window, "top", w, kFixed);
  }
  // Defined on the global object alone. js_handleEvent accepts an argument as an event when it is
  // an instance of this class.
  const js_Value event = newUser(cx, frame, JS_PC_EVENT, nullptr);
  if (event != JS_NOVALUE) js_defineNamedProperty(cx, global, "event", event, kFixed);
  // One object serves both names, so window.screen and the bare screen compare equal.
  for (auto [name, cls] : {std::pair{"screen", JS_PC_SCREEN}, std::pair{"navigator", JS_PC_NAVIGATOR}}) {
    const js_Value v = newUser(cx, frame, cls, nullptr);
    if (v == JS_NOVALUE) continue;
    js_defineNamedProperty(cx, window, name, v, kFixed);
    js_defineNamedProperty(cx, global, name, v, kFixed);
  }
  return window;
}

// The document object of a frame whose window is made: its empty collections, the global "document",
// its domain, "history" and "location". JS_NOVALUE when it could not be made (its private record is
// then freed).
js_Value js_newDocumentObject(js_Context* cx, js_PageFrame* frame, js_Object* window, js_WindowPrivate* windowPriv,
                              js_DocumentPrivate* documentPriv, dom_Node* document) {
  js_Object* global = js_objectOf(cx->global);
  *documentPriv = js_DocumentPrivate{document, JS_NULL};
  // The domain starts as null and is filled in once the document exists and is pinned, since
  // making the host string allocates.
  const js_Value documentValue = newUser(cx, frame, JS_PC_DOCUMENT, documentPriv);
  if (documentValue == JS_NOVALUE) {
    E_free(nullptr, documentPriv);
    return JS_NOVALUE;
  }
  pin(cx, documentValue);
  frame->document = js_objectOf(documentValue);
  // Made empty in advance because js_addToCollection finds them by name. The fixed flags stop a
  // script from replacing an array; elements can still be appended to it.
  for (const char* name : {"anchors", "forms", "images", "links"})
    if (js_Object* a = newArray(cx)) js_defineNamedProperty(cx, frame->document, name, js_objectValue(a), kFixed);
  js_defineNamedProperty(cx, global, "document", documentValue, kFixed);
  windowPriv->documentObject = documentValue;
  documentPriv->domain = js_frameHost(cx, document);
  const js_Value history = newUser(cx, frame, JS_PC_HISTORY, nullptr);
  if (history != JS_NOVALUE) {
    js_defineNamedProperty(cx, window, "history", history, kFixed);
    js_defineNamedProperty(cx, global, "history", history, kFixed);
  }
  // The private pointer is the document node, so there is nothing to free on failure. The window
  // reaches the object through its private record, the global object through a named property.
  const js_Value location = newUser(cx, frame, JS_PC_LOCATION, document);
  if (location != JS_NOVALUE) {
    windowPriv->location = location;
    js_defineNamedProperty(cx, global, "location", location, kFixed);
  }
  return documentValue;
}

}  // namespace

// Makes context, window and document, binds the last two and returns the document's binding, which
// the tree builder passes back as the parent of later elements. NULL means the frame runs no
// script, and everything made up to then has been undone.
js_Binding* js_newFrameObjects(dom_Node* document) {
  if (!js_mutex || !document) return nullptr;
  OS_mutex_lock(js_mutex);
  js_Binding* result = nullptr;
  HST_Node* node = HST_getNodeBySessionID(js_sessionOf(document));
  auto* frame = static_cast<js_PageFrame*>(E_calloc(nullptr, sizeof(js_PageFrame)));
  auto* windowPriv = static_cast<js_WindowPrivate*>(E_calloc(nullptr, sizeof(js_WindowPrivate)));
  auto* documentPriv = static_cast<js_DocumentPrivate*>(E_calloc(nullptr, sizeof(js_DocumentPrivate)));
  // Every slot of the binding table taken by other frames: this frame runs no script (its bindings
  // could be freed nowhere).
  js_Context* cx = frame && windowPriv && documentPriv && js_bindingSlotFree() && startEngine()
                       ? js_newContext(JS_STACK_SLOTS)
                       : nullptr;
  // No object has taken the three records yet and the frame is in no list, so they are plain
  // memory to release.
  if (!cx) {
    for (void* p : {static_cast<void*>(frame), static_cast<void*>(windowPriv), static_cast<void*>(documentPriv)})
      if (p) E_free(nullptr, p);
    OS_mutex_unlock(js_mutex);
    return nullptr;
  }
  js_Binding* windowBinding = nullptr;
  js_Object* window = js_newFrameContext(cx, frame, windowPriv, document, node);
  // With no window, js_newDocumentObject is not called and the document's record has no owner.
  // Once it is called, it frees the record itself on failure, so freeing here as well would be a
  // double free.
  if (!window) E_free(nullptr, documentPriv);
  const js_Value documentValue =
      window ? js_newDocumentObject(cx, frame, window, windowPriv, documentPriv, document) : JS_NOVALUE;
  if (documentValue != JS_NOVALUE) {
    // The window is bound first, so a failure of the second binding leaves windowBinding set and
    // result NULL, which the cleanup below tells apart from having no binding at all.
    windowBinding = newBinding(cx, js_objectValue(window));
    result = windowBinding ? newBinding(cx, documentValue) : nullptr;
  }
  cx->exception = JS_UNDEFINED;
  // With the window's binding in the table, the undoing starts from that binding; with none, the
  // frame and its context are dropped directly.
  if (!result && windowBinding)
    js_dropBindings(windowBinding);
  else if (!result)
    js_frameDropped(cx, true);
  OS_mutex_unlock(js_mutex);
  return result;
}

// NULL when scripting is not set up, the parent binding is no longer live, the frame has no
// document, or the kind yields no object to bind.
js_Binding* js_newElementObject(int kind, js_Binding* parent, dom_Node* element, const html_EventAttr* events) {
  if (!js_mutex || !element) return nullptr;
  OS_mutex_lock(js_mutex);
  js_Binding* result = nullptr;
  auto* cx = js_bindingLive(parent) ? static_cast<js_Context*>(parent->context) : nullptr;
  js_PageFrame* frame = cx ? js_frameOf(cx) : nullptr;
  if (frame && frame->document) {
    js_RootGuard guard(cx);
    js_Value obj = JS_NOVALUE;
    switch (kind) {
      case HTML_OBJ_LINK:
        // An A element with a NAME is an anchor; with an HREF a link, which its node keeps.
        if (js_attributeLength(element, "NAME") > 0 && dom_getNodeName(element).length == 1)
          guard.push(js_addToCollection(cx, frame, element, JS_PC_ANCHOR, events));
        // A node name of length 1 picks out A; AREA, with 4 letters, makes no anchor. With both
        // attributes two objects are made, the anchor guarded while the link is built, and the
        // link gets the binding. With NAME alone the anchor sits in its collection, but the result
        // is NULL.
        if (js_attributeLength(element, "HREF") > 0) obj = js_addToCollection(cx, frame, element, JS_PC_LINK, events);
        break;
      case HTML_OBJ_FORM: obj = js_addToCollection(cx, frame, element, JS_PC_FORM, events); break;
      case HTML_OBJ_IMAGE: obj = js_addToCollection(cx, frame, element, JS_PC_IMAGE, events); break;
      case HTML_OBJ_OPTION: obj = js_newOptionObject(cx, parent, element); break;
      default: {
        // Maps the parser's kind to the class index. A kind without a row leaves obj at
        // JS_NOVALUE, so no binding is made.
        static constexpr struct {
          int kind, cls;
        } kControls[] = {{HTML_OBJ_BUTTON, JS_PC_BUTTON},
                         {HTML_OBJ_CHECKBOX, JS_PC_CHECKBOX},
                         {HTML_OBJ_TEXT, JS_PC_TEXT},
                         {HTML_OBJ_SUBMIT, JS_PC_SUBMIT},
                         {HTML_OBJ_RESET, JS_PC_RESET},
                         {HTML_OBJ_RADIO, JS_PC_RADIO},
                         {HTML_OBJ_PASSWORD, JS_PC_PASSWORD},
                         {HTML_OBJ_HIDDEN, JS_PC_HIDDEN},
                         {HTML_OBJ_FILE_UPLOAD, JS_PC_FILEUPLOAD},
                         {HTML_OBJ_SELECT, JS_PC_SELECT},
                         {HTML_OBJ_TEXTAREA, JS_PC_TEXTAREA}};
        for (const auto& c : kControls)
          if (c.kind == kind) obj = js_newControlObject(cx, parent, element, c.cls, events);
        break;
      }
    }
    if (obj != JS_NOVALUE) result = newBinding(cx, obj);
    cx->exception = JS_UNDEFINED;
  }
  OS_mutex_unlock(js_mutex);
  return result;
}

// Once these are set, the parser makes script objects and passes on BODY handlers through the two
// hooks.
void js_installPageObjects() {
  html_imports.newObject = treeNewObject;
  html_imports.setWindowEvents = js_setWindowEvents;
}

// ---- The script task's needs

void js_refreshWindowMetrics(js_Context* cx) {
  // The values are a snapshot, so this must run again before a script is to see a new scroll
  // position or size. If no metrics can be had, the zeros in m are what the script reads. The
  // names follow the order js_getWindowMetrics writes: entry 5, scrollY, becomes pageYOffset.
  js_PageFrame* frame = js_frameOf(cx);
  if (!frame) return;
  int m[8] = {};
  js_getWindowMetrics(frame->documentNode, m);
  static const char* const kNames[8] = {"screenX",     "screenY",     "outerWidth", "outerHeight",
                                        "pageXOffset", "pageYOffset", "innerWidth", "innerHeight"};
  js_Object* global = js_objectOf(cx->global);
  for (int i = 0; i < 8; ++i) js_defineNamedProperty(cx, global, kNames[i], js_makeInt(m[i]), kFixed);
}

// out needs room for 8 ints. Returns 0 when filled; -1 leaves out untouched, when the session has
// no page box with data or layout has no setup. The lock is held until the return, covering each
// read of layout state.
int js_getWindowMetrics(dom_Node* document, int* out) {
  int r = -1;
  js_DataLock lock;
  lo_Box* box = lo_pageBox(js_sessionOf(document));
  if (box && box->data && lo_state.setup) {
    const lo_DocumentData* d = lo_docData(box);
    const int values[8] = {0,
                           0,
                           lo_state.setup->viewWidth,
                           lo_state.setup->viewHeight,
                           d->scrollX,
                           d->scrollY,
                           d->frameWidth,
                           d->frameHeight};
    memcpy(out, values, sizeof values);
    r = 0;
  }
  return r;
}

// type counts from 1. The property is looked up at each call, so a handler that a script assigned
// later is found as well as one from an attribute. An exception raised by the lookup is dropped.
js_Value js_eventHandler(js_Context* cx, const js_Binding* binding, int type) {
  js_PageFrame* frame = js_frameOf(cx);
  const js_Value obj = js_Value::fromWord(binding->object);
  if (!frame || !js_isObject(obj) || type < 1 || type > JS_HANDLER_NAMES) return JS_NOVALUE;
  const js_Value h = js_getStringProperty(cx, js_objectOf(obj), frame->handlerNames[type - 1]);
  cx->exception = JS_UNDEFINED;
  return h;
}

// Saves a timer's call as an array: function, this value, then the extra arguments. From argv {f,
// 500, a, b} it stores {f, this, a, b}: argv[1] is left out, and the extras keep their index.
// Returns 0 without storing when the frame has no holder or an exception is pending.
int js_timerHolderAdd(js_Context* cx, int id, const js_CallRecord* call) {
  js_PageFrame* frame = js_frameOf(cx);
  js_Object* array = frame && frame->timers ? newArray(cx) : nullptr;
  if (!array) return 0;
  js_RootGuard guard(cx);
  guard.push(js_objectValue(array));
  js_arrayAppend(cx, array, call->argv[0]);
  js_arrayAppend(cx, array, call->thisv);
  for (int i = 2; i < call->argc; ++i) js_arrayAppend(cx, array, call->argv[i]);
  if (cx->exception != JS_UNDEFINED) return 0;
  // From here the pinned holder keeps the array reachable, so the guard may end. An entry under
  // the same id is replaced.
  js_defineProperty(frame->timers, js_makeInt(id), js_objectValue(array), 0);
  return 1;
}

// Removing the entry lets the collector take the saved function, this value and arguments.
void js_timerHolderRemove(js_Context* cx, int id) {
  js_PageFrame* frame = js_frameOf(cx);
  if (frame && frame->timers) js_removeProperty(frame->timers, js_makeInt(id));
}

void js_timerHolderCall(js_Context* cx, int id) {
  js_PageFrame* frame = js_frameOf(cx);
  if (!frame || !frame->timers) return;
  const js_Value array = js_getOwnProperty(frame->timers, js_makeInt(id));
  if (!js_isObject(array)) return;
  const js_Value length = js_getNamedProperty(cx, js_objectOf(array), "length");
  const int n = js_isInt(length) ? js_intValue(length) : 0;
  // Fewer than two entries cannot hold the function and its this value.
  if (n < 2) return;
  // The values stay reachable through the holder while the call runs.
  js_Value args[256];
  // With 5 entries, 3 arguments are read from indexes 2 to 4. With 300, the first 256 of the 298
  // are passed and the rest are dropped, as args has no more room.
  const int count = n - 2 > 256 ? 256 : n - 2;
  for (int i = 0; i < count; ++i) args[i] = js_getProperty(cx, array, js_makeInt(i + 2));
  js_runFunction(cx, js_getProperty(cx, array, js_makeInt(0)), count, args, js_getProperty(cx, array, js_makeInt(1)));
}

// ---- Shared helpers

int js_sessionOf(dom_Node* node) {
  // A document node has no owner document in the DOM, so it stands for itself. 0 means no session.
  if (!node) return 0;
  dom_Node* doc = dom_getNodeType(node) == DOM_DOCUMENT_NODE ? node : dom_getOwnerDocument(node);
  return doc ? int(dom_getDocSessionID(doc)) : 0;
}

// A negative length means the text ends in a zero byte. NULL text and lack of memory both give
// null, while an empty text gives the empty string.
js_Value js_utf8Value(js_Context* cx, const char* text, int length) {
  if (!text) return JS_NULL;
  const int n = length < 0 ? int(strlen(text)) : length;
  if (n == 0) return js_emptyString();
  // UTF-8 never decodes to more 16-bit units than it has bytes, so n units suffice, with one to
  // spare.
  auto* units = static_cast<uint16_t*>(E_malloc(nullptr, 2 * size_t(n) + 2));
  if (!units) return JS_NULL;
  const int count = chr_utf8ToUcs2(units, reinterpret_cast<const uint8_t*>(text), n);
  const js_Value v = js_newStringFromChars(cx, units, count < 0 ? 0 : count);
  E_free(nullptr, units);
  return v == JS_UNDEFINED ? JS_NULL : v;
}

// The caller frees the result with E_free. NULL when the conversion to a string fails, leaving its
// exception pending, or when memory runs out.
char* js_utf8Of(js_Context* cx, js_Value v) {
  const js_Value s = js_toString(cx, v);
  if (cx->exception != JS_UNDEFINED || !js_isString(s)) return nullptr;
  const js_String* str = js_stringOf(s);
  // A 16-bit unit takes at most 3 bytes in UTF-8, and one byte more ends the text: 10 units need
  // up to 31.
  auto* out = static_cast<char*>(E_malloc(nullptr, 3 * size_t(str->length) + 1));
  if (!out) return nullptr;
  const int n = chr_ucs2ToUtf8(reinterpret_cast<uint8_t*>(out), js_stringChars(str), str->length);
  out[n < 0 ? 0 : n] = 0;
  return out;
}

// A missing attribute, an empty one and a failed allocation all give the empty string;
// js_hasAttribute tells missing from empty.
js_Value js_attribute(js_Context* cx, dom_Node* element, const char* name) {
  if (!element) return js_emptyString();
  dom_String n = fromAscii(name);
  const dom_String v = dom_getAttribute(element, &n);
  dom_freeString(&n);
  if (!v.length) return js_emptyString();
  const js_Value s = js_newStringFromChars(cx, v.data, int(v.length));
  return s == JS_UNDEFINED ? js_emptyString() : s;
}

// Counted in 16-bit units and without making a script string, so no context is needed. Missing and
// empty both give 0.
int js_attributeLength(dom_Node* element, const char* name) {
  if (!element) return 0;
  dom_String n = fromAscii(name);
  const dom_String v = dom_getAttribute(element, &n);
  dom_freeString(&n);
  return int(v.length);
}

bool js_hasAttribute(dom_Node* element, const char* name) {
  dom_String n = fromAscii(name);
  const bool has = element && dom_hasAttribute(element, &n);
  dom_freeString(&n);
  return has;
}

// The conversion comes first because it can fail; the attribute then keeps its old value and the
// exception stays pending.
void js_setAttribute(js_Context* cx, dom_Node* element, const char* name, js_Value value) {
  const js_Value s = js_toString(cx, value);
  if (!element || cx->exception != JS_UNDEFINED || !js_isString(s)) return;
  const js_String* str = js_stringOf(s);
  dom_String n = fromAscii(name);
  // Borrows the script string's own units, so just the name is freed afterwards.
  const dom_String v{uint32_t(str->length), uint32_t(str->length), const_cast<uint16_t*>(js_stringChars(str))};
  dom_setAttribute(element, &n, &v);
  dom_freeString(&n);
}

void js_removeAttribute(dom_Node* element, const char* name) {
  dom_String n = fromAscii(name);
  if (element) dom_removeAttribute(element, &n);
  dom_freeString(&n);
}

// Takes over payload in either case: it goes with the posted request, or is freed here when the
// post fails. A caller must not touch or free it after the call.
int js_postLayout(int code, int frame, int value, int length, void* payload, int tag) {
  const js_Request request{JS_SOURCE, frame, 0, code, value, tag, length, payload};
  if (js_post(&request, "/tmp/mq_lo") == 0) return 0;
  if (payload) E_free(nullptr, payload);
  return -1;
}

// Answers true on every path, whether or not a handler ran, and ignores what the handler returns.
// The event type is read from the current event record, not from the argument, which is just
// checked for its class. The accepted mask has one bit per type this object handles.
js_Value js_handleEvent(js_Context* cx, const js_CallRecord* call, uint32_t accepted) {
  js_PageFrame* frame = js_frameOf(cx);
  const js_EventRecord* event = js_currentEvent();
  if (!frame || !event || !js_isInstance(call->args[0], frame->protos[JS_PC_EVENT])) return JS_TRUE;
  const int type = event->type;
  if (type < 1 || type > JS_HANDLER_NAMES || !(accepted & js_eventBit(type)) || !js_isObject(call->thisv))
    return JS_TRUE;
  const js_Value h = js_getStringProperty(cx, js_objectOf(call->thisv), frame->handlerNames[type - 1]);
  if (h != JS_NOVALUE && h != JS_UNDEFINED) js_callHandler(cx, h, call->argc, call->argv, call->thisv);
  return JS_TRUE;
}

void js_navigate(js_Context*, dom_Node* node, const uint16_t* units, int count, int mode, int flag) {
  // A reload or replace says its length without the spare word the plain loads count (and carry).
  const int length = int(sizeof(js_NavRequest)) + 2 * count + (mode == 0 ? 4 : 0);
  auto* payload = static_cast<uint8_t*>(E_calloc(nullptr, size_t(length)));
  if (!payload) return;
  const js_NavRequest head{mode, flag, count};
  memcpy(payload, &head, sizeof head);
  js_copyUnits(reinterpret_cast<uint16_t*>(payload + sizeof head), units, count);
  // The navigation is marked once the request is really on its way. On failure js_postLayout has
  // already freed the payload.
  if (js_postLayout(LO_JS_NAVIGATE, js_sessionOf(node), 0, length, payload, js_currentFrameId()) == 0)
    js_markNavigated();
}

// An address that cannot be made a string starts no navigation and leaves its exception pending.
void js_navigateValue(js_Context* cx, dom_Node* node, js_Value url, int mode, int flag) {
  const js_Value s = js_toString(cx, url);
  if (cx->exception != JS_UNDEFINED || !js_isString(s)) return;
  js_navigate(cx, node, js_stringChars(js_stringOf(s)), js_stringOf(s)->length, mode, flag);
}

void js_nameElement(js_Context* cx, js_Object* owner, js_Value element, js_Object* collection, js_Value name,
                    const js_HostPropertySpec* reserved, int ownerToo) {
  if (!js_isString(name) || js_stringOf(name)->length == 0) return;
  const js_String* s = js_stringOf(name);
  // An element must not hide one of the owner's built-in properties, so a name found in the table
  // is dropped. The match is exact, case included, and lengths are compared first, so "form" does
  // not collide with "forms". The table ends at a row without a name; NULL skips the check.
  for (const js_HostPropertySpec* row = reserved; row && row->name; ++row) {
    const int n = int(strlen(row->name));
    if (n != s->length) continue;
    int i = 0;
    while (i < n && js_stringChars(s)[i] == uint8_t(row->name[i])) ++i;
    if (i == n) return;
  }
  js_defineNamedElement(cx, owner, collection, name, element, ownerToo);
}

// With ownerToo, a first form "f" is set on both owner and collection. A second turns the owner's
// "f" into an array of the two and removes it from the collection; a third is appended to that
// array. Without ownerToo the collection alone gets the name, and a later element of that name
// replaces the earlier one.
void js_defineNamedElement(js_Context* cx, js_Object* owner, js_Object* collection, js_Value name, js_Value element,
                           int ownerToo) {
  js_RootGuard guard(cx);
  const js_Value key = js_atomize(name);
  if (key == JS_UNDEFINED) return;
  guard.push(key);
  const js_Value existing = js_getStringProperty(cx, owner, key);
  if (existing == JS_NOVALUE) {
    if (ownerToo) js_setStringProperty(cx, owner, key, element);
    js_setStringProperty(cx, collection, key, element);
    return;
  }
  // The owner already uses this name, so the element goes without it and is reached by its index
  // alone.
  if (!ownerToo) return;
  // A repeated name: the owner gathers every element of that name; the collection gives it up.
  if (js_arrayOf(existing)) {
    js_arrayAppend(cx, js_objectOf(existing), element);
  } else if (js_Object* array = newArray(cx)) {
    guard.push(js_objectValue(array));
    js_arrayAppend(cx, array, existing);
    js_arrayAppend(cx, array, element);
    js_setStringProperty(cx, owner, key, js_objectValue(array));
  }
  js_deleteProperty(cx, collection, key);
}

// Compiles each recognised on-attribute and stores the function on the object. The list ends at an
// entry without a name; attributes with an unknown name or no value are skipped.
void js_compileHandlerAttributes(js_Context* cx, js_Object* object, const html_EventAttr* events) {
  if (!object) return;
  for (const html_EventAttr* e = events; e && e->name; ++e) {
    int which = -1;
    for (int i = 0; i < JS_HANDLER_NAMES && which < 0; ++i)
      if (startsWithFolded(e->name, kHandlerNames[i])) which = i;
    if (which < 0 || !e->value) continue;
    int count = 0;
    while (e->value[count]) ++count;
    // Hands the compiler the text byte by byte, low byte first on a little-endian machine, to suit
    // JS_ENC_UTF16LE: 2 units are 4 reads, then -1. It lives on the stack, so the reader must not
    // be used after this round of the loop.
    struct Range {
      const uint8_t *at, *end;
      static int Read(void* arg) {
        auto* r = static_cast<Range*>(arg);
        return r->at < r->end ? *r->at++ : -1;
      }
    } range{reinterpret_cast<const uint8_t*>(e->value), reinterpret_cast<const uint8_t*>(e->value + count)};
    js_Reader* reader = js_newReader(&Range::Read, &range, JS_ENC_UTF16LE);
    js_Function* f = reader ? js_compileText(cx, reader, 1) : nullptr;
    // A handler that does not compile is dropped without a word, and the remaining attributes
    // still get their turn.
    cx->exception = JS_UNDEFINED;
    // Stored under the table's lower-case spelling, so ONCLICK and onClick both end up where event
    // dispatch looks. With no flags set, scripts may replace or delete it.
    if (f) js_defineNamedProperty(cx, object, kHandlerNames[which], js_objectValue(&f->header), 0);
  }
}
