// The window and its companions: Window (dialogs, timers, history moves, focus, scrolling, stop, home),
// Event (the event being handled), Location and Link over one model of an address's parts, History,
// Navigator and Screen. What a method does to the page leaves as a message to the layout task.
#include <cstring>
#include <string>

#include "browser/host/api/CoreConfig.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/script/jsArray.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsNumber.h"
#include "browser/script/jsPage.h"
#include "browser/script/jsString.h"

namespace {

// Goes on the names js_newWindowObject defines on the window and the global object, so that a
// script can neither assign to them, nor delete them, nor find them by enumeration.
constexpr int kFixed = JS_PROP_READONLY | JS_PROP_DONTENUM | JS_PROP_PERMANENT;
// Stands in when the parser reports port 0, whatever the scheme, and is left out again when
// js_urlPartsToString composes an address. An address written with an explicit port 80 therefore
// comes back without it.
constexpr int kPortDefault = 80;

// Sent as the first word of the dialog payload, so the numbers are shared with the layout task.
enum js_DialogKind : int32_t { JS_DIALOG_ALERT = 0, JS_DIALOG_CONFIRM = 1 };
enum js_NavMode : int { JS_NAV_LOAD = 0, JS_NAV_RELOAD = 1, JS_NAV_REPLACE = 2 };
// Sent as the second word of the scroll payload; the numbers are part of the message.
enum js_ScrollMode : int32_t { JS_SCROLL_TO = 0, JS_SCROLL_BY = 1 };
enum js_FocusValue : int { JS_FOCUS = 0, JS_BLUR = 1 };

// A non-NULL node implies a non-NULL priv, because the session that finds the node is read from
// priv->document. The reverse does not hold: priv can be set while the node is gone.
struct Frame {
  js_WindowPrivate* priv;
  int session;
  HST_Node* node;  // NULL when the frame is gone
};

// Follows the context to its page frame, the frame's window object, that object's private record,
// the document's session and the session's history node. A missing step leaves the later fields 0
// or NULL, so callers test the field they need before using it.
Frame js_getWindowFrame(js_Context* cx) {
  js_PageFrame* f = js_frameOf(cx);
  auto* priv = f && f->window ? static_cast<js_WindowPrivate*>(js_getPrivate(js_objectValue(f->window))) : nullptr;
  const int session = priv ? js_sessionOf(priv->document) : 0;
  return Frame{priv, session, session ? HST_getNodeBySessionID(session) : nullptr};
}

// A frame is displayed while its page has a document box.
bool displayed(int session) {
  if (!session || !HST_getNodeBySessionID(session)) return false;
  // The lock covers the layout lookup and ends with the function, so callers get a plain answer
  // and hold nothing when they go on to post messages.
  js_DataLock lock;
  return lo_pageBox(session) != nullptr;
}

// ---- Window

enum js_WindowId : int {
  // Numbering starts at 1; the 0 belongs to the row that ends the property table.
  JS_W_CLOSED = 1,
  JS_W_DOCUMENT,
  JS_W_FRAMES,
  JS_W_HISTORY,
  JS_W_INNER_HEIGHT,
  JS_W_INNER_WIDTH,
  JS_W_LENGTH,
  JS_W_LOCATION,
  JS_W_NAME,
  JS_W_NAVIGATOR,
  JS_W_OPENER,
  JS_W_OUTER_HEIGHT,
  JS_W_OUTER_WIDTH,
  JS_W_PAGE_X_OFFSET,
  JS_W_PAGE_Y_OFFSET,
  JS_W_PARENT,
  JS_W_SCREEN,
  JS_W_SCREEN_X,
  JS_W_SCREEN_Y,
  JS_W_SELF,
  JS_W_TOP,
  JS_W_WINDOW,
};

// Shorthand for the tables below: R refuses assignment, W allows it but refuses deletion.
constexpr uint8_t R = JS_PROP_READONLY, W = JS_PROP_PERMANENT;

// Ties script names to the ids the two hooks below switch on; the row with the NULL name ends it.
// Ids without a case in js_windowGetProperty, such as history or parent, are declined there with
// JS_NOVALUE. A new name needs an id, a row here and a case in the hook that serves it.
const js_HostPropertySpec kWindowProperties[] = {{"closed", JS_W_CLOSED, R},
                                                 {"document", JS_W_DOCUMENT, R},
                                                 {"frames", JS_W_FRAMES, R},
                                                 {"history", JS_W_HISTORY, R},
                                                 {"innerHeight", JS_W_INNER_HEIGHT, R},
                                                 {"innerWidth", JS_W_INNER_WIDTH, R},
                                                 {"length", JS_W_LENGTH, R},
                                                 {"location", JS_W_LOCATION, W},
                                                 {"name", JS_W_NAME, W},
                                                 {"navigator", JS_W_NAVIGATOR, R},
                                                 {"opener", JS_W_OPENER, W},
                                                 {"outerHeight", JS_W_OUTER_HEIGHT, R},
                                                 {"outerWidth", JS_W_OUTER_WIDTH, R},
                                                 {"pageXOffset", JS_W_PAGE_X_OFFSET, R},
                                                 {"pageYOffset", JS_W_PAGE_Y_OFFSET, R},
                                                 {"parent", JS_W_PARENT, R},
                                                 {"screen", JS_W_SCREEN, R},
                                                 {"screenX", JS_W_SCREEN_X, R},
                                                 {"screenY", JS_W_SCREEN_Y, R},
                                                 {"self", JS_W_SELF, R},
                                                 {"top", JS_W_TOP, R},
                                                 {"window", JS_W_WINDOW, R},
                                                 {nullptr, 0, 0}};

// Metrics are looked up in a small table first and everything else in the switch. A window without
// a private record declines every name.
js_Value js_windowGetProperty(js_Context* cx, js_Object* obj, void* p, int id) {
  auto* priv = static_cast<js_WindowPrivate*>(p);
  if (!priv) return JS_NOVALUE;
  const int session = js_sessionOf(priv->document);
  // The metrics' place in js_getWindowMetrics's record.
  static constexpr struct {
    int id, at;
  } kMetrics[] = {{JS_W_SCREEN_X, 0},      {JS_W_SCREEN_Y, 1},      {JS_W_OUTER_WIDTH, 2}, {JS_W_OUTER_HEIGHT, 3},
                  {JS_W_PAGE_X_OFFSET, 4}, {JS_W_PAGE_Y_OFFSET, 5}, {JS_W_INNER_WIDTH, 6}, {JS_W_INNER_HEIGHT, 7}};
  // For innerWidth the matching row holds 6, so the answer is values[6] of the record
  // js_getWindowMetrics fills. The record's order and the numbers in the table must change
  // together.
  for (const auto& m : kMetrics) {
    if (m.id != id) continue;
    int values[8] = {};
    // The display test comes first, so metrics are not asked for a page without a box. A script
    // then reads null, which differs from the JS_NOVALUE of an unknown name.
    if (!displayed(session) || js_getWindowMetrics(priv->document, values) != 0) return JS_NULL;
    return js_makeInt(values[m.at]);
  }
  switch (id) {
    // Computed on every read: the window counts as closed as soon as its session has no history
    // node or its page has no document box.
    case JS_W_CLOSED: return js_boolean(!displayed(session));
    case JS_W_DOCUMENT: return priv->documentObject;
    case JS_W_LENGTH: {
      // The count is that of the array js_newWindowObject stored under "frames"; if that property
      // holds no object the name is declined.
      const js_Value frames = js_getNamedProperty(cx, obj, "frames");
      return js_isObject(frames) ? js_getNamedProperty(cx, js_objectOf(frames), "length") : JS_NOVALUE;
    }
    case JS_W_LOCATION: return priv->location;
    case JS_W_NAME: {
      HST_Node* node = HST_getNodeBySessionID(session);
      const char* name = node ? HST_getFrameName(node) : nullptr;
      // Unnamed frames get names beginning with "__" from the tree builder.
      if (!name || !*name || (name[0] == '_' && name[1] == '_')) return JS_NULL;
      return js_utf8Value(cx, name, HST_getFrameNameLength(node));
    }
    default: return JS_NOVALUE;
  }
}

// Returns 1 when the assignment has been dealt with, even if it had no effect, and 0 to decline
// it.
int js_windowSetProperty(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* priv = static_cast<js_WindowPrivate*>(p);
  if (!priv) return 0;
  switch (id) {
    // Stores the object in the private record, where the getter reads it and windowMark keeps it
    // alive.
    case JS_W_DOCUMENT: priv->documentObject = v; return 1;
    case JS_W_LOCATION:
      // Anything but an object is taken as an address to load. An object fills the slot while it
      // is still undefined, which is how the Location object gets bound; later objects are
      // dropped, so a script cannot replace it.
      if (!js_isObject(v))
        js_navigateValue(cx, priv->document, v, JS_NAV_LOAD, 0);
      else if (priv->location == JS_UNDEFINED)
        priv->location = v;
      return 1;
    case JS_W_NAME: {
      // The converted name is a heap string this case owns. It ends up either in the document data
      // or in the E_free below.
      char* name = js_utf8Of(cx, v);
      HST_Node* node = HST_getNodeBySessionID(js_sessionOf(priv->document));
      if (name && node) {
        HST_setFrameName(node, name, int(strlen(name)));
        // Held until the end of this block, so that the old name is freed and the new one stored
        // without the layout data being read in between under the same lock.
        js_DataLock lock;
        lo_Box* box = lo_pageBox(js_sessionOf(priv->document));
        if (box && box->data) {
          lo_DocumentData* d = lo_docData(box);
          // The document data owns its name, so the previous one must be released before the
          // pointer is overwritten.
          if (d->frameName) E_free(nullptr, d->frameName);
          d->frameName = name;
          // Ownership has passed to the document data; clearing the pointer keeps the E_free below
          // from releasing a string still in use.
          name = nullptr;
        }
      }
      if (name) E_free(nullptr, name);
      return 1;
    }
    default: return 0;
  }
}

// These two values sit in the private record, not in the property tree, so the collector reaches
// them through this hook. A further js_Value field in the record must be marked here too, or its
// cell could be swept while still in use.
void windowMark(js_Object*, void* p) {
  if (auto* priv = static_cast<js_WindowPrivate*>(p)) {
    js_mark(priv->documentObject);
    js_mark(priv->location);
  }
}
// Releases the record alone. The values in it are pool cells and belong to the collector.
void freePrivate(js_Object*, void* p) {
  if (p) E_free(nullptr, p);
}

// alert and confirm: the request, then the wait for the answer (NULL: none came).
ps_Body* js_showDialog(js_Context* cx, int kind, const js_CallRecord* call) {
  const Frame f = js_getWindowFrame(cx);
  // Without a history node there is no page to show the dialog for, so neither a request nor a
  // wait takes place.
  if (!f.node) return nullptr;
  const uint16_t* units = nullptr;
  int m = 0;
  // Called without an argument, the dialog is still shown, with a text of zero units.
  if (call->argc > 0) {
    const js_Value s = js_toString(cx, call->args[0]);
    // If the conversion threw, no dialog appears and the exception stays in the context for the
    // caller's caller to see.
    if (cx->exception != JS_UNDEFINED || !js_isString(s)) return nullptr;
    units = js_stringChars(js_stringOf(s));
    m = js_stringOf(s)->length;
  }
  // Eight bytes of header, the units rounded up to an even count, and four bytes more. With m = 3
  // that is 2 * 4 + 12 = 20: header 8, text 6, zeros 6. With m = 4 it is also 20: header 8, text
  // 8, zeros 4. The total stays a multiple of four and the text is followed by at least two zero
  // units.
  const int length = 2 * (m + (m & 1)) + 12;
  auto* payload = static_cast<uint8_t*>(E_calloc(nullptr, size_t(length)));
  if (!payload) return nullptr;
  // The count sent is the real number of units, without the padding.
  const int32_t head[2] = {kind, m};
  memcpy(payload, head, 8);
  js_copyUnits(reinterpret_cast<uint16_t*>(payload + 8), units, m);
  // A request that was not accepted must return here: waiting for its answer would be waiting for
  // something that cannot come.
  if (js_postLayout(LO_JS_DIALOG, f.session, 0, length, payload) != 0) return nullptr;
  // The caller receives the reply body and has to release it with freeAnswer.
  return js_waitReply(LO_JS_DIALOG_ANSWER, f.session);
}

// The payload goes first because its address is held in the body. NULL is accepted, so callers can
// pass on the result of js_showDialog untested.
void freeAnswer(ps_Body* answer) {
  if (!answer) return;
  if (answer->payload) E_free(nullptr, answer->payload.get());
  E_free(nullptr, answer);
}

// The answer carries nothing for the script, but waiting for it is what holds the script until the
// dialog is dismissed.
js_Value winAlert(js_Context* cx, const js_CallRecord* call) {
  freeAnswer(js_showDialog(cx, JS_DIALOG_ALERT, call));
  return JS_UNDEFINED;
}

js_Value winConfirm(js_Context* cx, const js_CallRecord* call) {
  ps_Body* answer = js_showDialog(cx, JS_DIALOG_CONFIRM, call);
  // An arg3 of 0 is the confirming answer. No answer at all, whether from a gone frame, a failed
  // conversion or a refused message, counts as a refusal.
  const bool yes = answer && answer->arg3 == 0;
  freeAnswer(answer);
  return js_boolean(yes);
}

// The offset is relative, negative for older entries. Moving past either end does nothing, because
// the target entry must exist before a message is sent. The move is marked as a navigation only
// once the message has been accepted.
void js_historyMove(js_Context* cx, int offset) {
  const Frame f = js_getWindowFrame(cx);
  if (!f.node || !HST_getHistoryNode(offset)) return;
  if (js_postLayout(LO_JS_NAVIGATE, f.session, offset, 0, nullptr) == 0) js_markNavigated();
}

js_Value winBack(js_Context* cx, const js_CallRecord*) {
  js_historyMove(cx, -1);
  return JS_UNDEFINED;
}
js_Value winForward(js_Context* cx, const js_CallRecord*) {
  js_historyMove(cx, 1);
  return JS_UNDEFINED;
}

void focusMessage(js_Context* cx, int value) {
  const Frame f = js_getWindowFrame(cx);
  // Testing the node is enough to use priv. The document pointer travels in the payload place with
  // length 0: it identifies the page and is not a buffer.
  if (f.node) js_postLayout(LO_JS_FOCUS, f.session, value, 0, f.priv->document);
}
js_Value winBlur(js_Context* cx, const js_CallRecord*) {
  focusMessage(cx, JS_BLUR);
  return JS_UNDEFINED;
}
js_Value winFocus(js_Context* cx, const js_CallRecord*) {
  focusMessage(cx, JS_FOCUS);
  return JS_UNDEFINED;
}

js_Value winClearInterval(js_Context*, const js_CallRecord* call) {
  // The id has to be an integer value already; the string "5" is ignored and not converted.
  // clearTimeout follows the same rule.
  if (js_isInt(call->args[0])) js_cancelTimer(js_intValue(call->args[0]), JS_TIMER_INTERVAL, 1);
  return JS_UNDEFINED;
}
js_Value winClearTimeout(js_Context*, const js_CallRecord* call) {
  if (js_isInt(call->args[0])) js_cancelTimer(js_intValue(call->args[0]), JS_TIMER_TIMEOUT, 1);
  return JS_UNDEFINED;
}
js_Value winSetInterval(js_Context* cx, const js_CallRecord* call) { return js_addTimer(cx, call, JS_TIMER_INTERVAL); }
js_Value winSetTimeout(js_Context* cx, const js_CallRecord* call) { return js_addTimer(cx, call, JS_TIMER_TIMEOUT); }

js_Value winFind(js_Context*, const js_CallRecord*) { return JS_FALSE; }

// The bits name the event types the window accepts, numbered from 1 as in js_eventGetProperty:
// blur (2), error (7), focus (8), load (12), move (18), resize (20) and unload (23).
js_Value winHandleEvent(js_Context* cx, const js_CallRecord* call) {
  return js_handleEvent(cx, call,
                        js_eventBit(2) | js_eventBit(7) | js_eventBit(8) | js_eventBit(12) | js_eventBit(18) |
                            js_eventBit(20) | js_eventBit(23));
}

// Needs the window's document but not a live history node. With no configured home page the call
// has no effect.
js_Value winHome(js_Context* cx, const js_CallRecord*) {
  const Frame f = js_getWindowFrame(cx);
  const char* home = core_config ? core_config->homePage : nullptr;
  if (!f.priv || !home) return JS_UNDEFINED;
  const js_Value url = js_utf8Value(cx, home);
  // The conversion allocates a string and may not deliver one, so the result is tested before it
  // is used as an address.
  if (js_isString(url)) js_navigateValue(cx, f.priv->document, url, JS_NAV_LOAD, 0);
  return JS_UNDEFINED;
}

// Shared by scroll, scrollTo and scrollBy. Both arguments must be immediate integers; fractions
// and numeric strings make the call do nothing.
void scrollMessage(js_Context* cx, const js_CallRecord* call, int mode) {
  const Frame f = js_getWindowFrame(cx);
  if (!js_isInt(call->args[0]) || !js_isInt(call->args[1]) || !displayed(f.session)) return;
  auto* payload = static_cast<int32_t*>(E_malloc(nullptr, 16));
  if (!payload) return;
  // Four 32-bit words fill the 16 bytes: the document's address, the mode and the two distances.
  // scrollBy(0, 40) sends the document, 1, 0 and 40. The address fits one word because it goes
  // through p32.
  payload[0] = int32_t(p32<dom_Node>(f.priv->document).raw());
  payload[1] = mode;
  payload[2] = js_intValue(call->args[0]);
  payload[3] = js_intValue(call->args[1]);
  js_postLayout(LO_JS_SCROLL, f.session, 0, 16, payload);
}
js_Value winScroll(js_Context* cx, const js_CallRecord* call) {
  scrollMessage(cx, call, JS_SCROLL_TO);
  return JS_UNDEFINED;
}
js_Value winScrollBy(js_Context* cx, const js_CallRecord* call) {
  scrollMessage(cx, call, JS_SCROLL_BY);
  return JS_UNDEFINED;
}

js_Value winStop(js_Context* cx, const js_CallRecord*) {
  const Frame f = js_getWindowFrame(cx);
  if (displayed(f.session)) js_postLayout(LO_JS_WINDOW_STOP, f.session, 0, 0, nullptr);
  return JS_UNDEFINED;
}

// scroll and scrollTo share one function, so both move to an absolute position.
const js_MethodSpec kWindowMethods[] = {{"alert", winAlert, 1},
                                        {"back", winBack, 0},
                                        {"blur", winBlur, 0},
                                        {"clearInterval", winClearInterval, 1},
                                        {"clearTimeout", winClearTimeout, 1},
                                        {"confirm", winConfirm, 1},
                                        {"find", winFind, 3},
                                        {"focus", winFocus, 0},
                                        {"forward", winForward, 0},
                                        {"handleEvent", winHandleEvent, 1},
                                        {"home", winHome, 0},
                                        {"scroll", winScroll, 2},
                                        {"scrollBy", winScrollBy, 2},
                                        {"scrollTo", winScroll, 2},
                                        {"setInterval", winSetInterval, 0},
                                        {"setTimeout", winSetTimeout, 0},
                                        {"stop", winStop, 0},
                                        {nullptr, nullptr, 0}};
// The rows of kWindowMethods without the closing one. js_newWindowObject passes it to
// js_defineMethods, so it must be raised or lowered with the table.
constexpr int kWindowMethodCount = 17;

// ---- Event

const char* const kEventTypes[JS_HANDLER_NAMES] = {
    "abort",   "blur",     "change", "click",  "dblclick",  "dragdrop",  "error",    "focus",
    "keydown", "keypress", "keyup",  "load",   "mousedown", "mousemove", "mouseout", "mouseover",
    "mouseup", "move",     "reset",  "resize", "select",    "submit",    "unload"};

enum js_EventId : int {
  JS_E_HEIGHT = 1,
  JS_E_LAYER_X,
  JS_E_LAYER_Y,
  JS_E_KEY_CODE,
  JS_E_MODIFIERS,
  JS_E_PAGE_X,
  JS_E_PAGE_Y,
  JS_E_SCREEN_X,
  JS_E_SCREEN_Y,
  JS_E_TARGET,
  JS_E_TYPE,
  JS_E_WHICH,
  JS_E_WIDTH,
  JS_E_X,
  JS_E_Y,
};

const js_HostPropertySpec kEventProperties[] = {{"height", JS_E_HEIGHT, R},
                                                {"layerX", JS_E_LAYER_X, R},
                                                {"layerY", JS_E_LAYER_Y, R},
                                                {"keyCode", JS_E_KEY_CODE, R},
                                                {"modifiers", JS_E_MODIFIERS, R},
                                                {"pageX", JS_E_PAGE_X, R},
                                                {"pageY", JS_E_PAGE_Y, R},
                                                {"screenX", JS_E_SCREEN_X, R},
                                                {"screenY", JS_E_SCREEN_Y, R},
                                                {"target", JS_E_TARGET, R},
                                                {"type", JS_E_TYPE, R},
                                                {"which", JS_E_WHICH, R},
                                                {"width", JS_E_WIDTH, R},
                                                {"x", JS_E_X, R},
                                                {"y", JS_E_Y, R},
                                                {nullptr, 0, 0}};

// Nothing is read from the Event object itself: each read asks for the event being handled now. An
// object a script has kept therefore shows a later event's data while that one is handled, and
// declines every name when there is none.
js_Value js_eventGetProperty(js_Context* cx, js_Object*, void*, int id) {
  const js_EventRecord* e = js_currentEvent();
  if (!e || !e->target) return JS_NOVALUE;
  switch (id) {
    case JS_E_HEIGHT: return js_makeInt(e->height);
    case JS_E_LAYER_X:
    case JS_E_X: return js_makeInt(e->x);
    case JS_E_LAYER_Y:
    case JS_E_Y: return js_makeInt(e->y);
    case JS_E_KEY_CODE: return js_makeInt(e->keyCode);
    case JS_E_MODIFIERS: return js_makeInt(e->modifiers);
    case JS_E_PAGE_X: return js_makeInt(e->pageX);
    case JS_E_PAGE_Y: return js_makeInt(e->pageY);
    case JS_E_SCREEN_X: return js_makeInt(e->screenX);
    case JS_E_SCREEN_Y: return js_makeInt(e->screenY);
    case JS_E_WIDTH: return js_makeInt(e->width);
    case JS_E_TARGET: {
      // The target is a DOM node; the script sees the object bound to it. A node whose binding is
      // not live has no object to give, so the name is declined.
      auto* b = static_cast<js_Binding*>(dom_getScriptObject(static_cast<dom_Node*>(e->target.get())));
      return js_bindingLive(b) ? js_Value::fromWord(b->object) : JS_NOVALUE;
    }
    case JS_E_TYPE:
      // Types count from 1 and the name table from 0: type 4 reads kEventTypes[3], "click". The
      // range test keeps 0 and unknown types out of the table.
      return e->type >= 1 && e->type <= JS_HANDLER_NAMES ? js_newStringFromCString(cx, kEventTypes[e->type - 1], 0)
                                                         : JS_NOVALUE;
    case JS_E_WHICH:
      // A negative value means the field is not set. The key code then takes its place, and if
      // that is negative too the name is declined.
      if (e->which >= 0) return js_makeInt(e->which);
      return e->keyCode >= 0 ? js_makeInt(e->keyCode) : JS_NOVALUE;
    default: return JS_NOVALUE;
  }
}

// ---- Addresses: Location and Link

enum js_UrlId : int {
  // The order matters: locationGet and locationSet accept the range from JS_U_HASH to JS_U_SEARCH,
  // and the ids after it serve links. An id for a part both classes share must go inside that
  // range.
  JS_U_HASH = 1,
  JS_U_HOST,
  JS_U_HOSTNAME,
  JS_U_HREF,
  JS_U_PATHNAME,
  JS_U_PORT,
  JS_U_PROTOCOL,
  JS_U_SEARCH,
  JS_U_TARGET,
  JS_U_TEXT,
  JS_U_X,
  JS_U_Y,
};

// The editable form of an address. Setters change one field and js_urlPartsToString joins them all
// again, so a part left alone survives the change.
struct js_UrlParts {
  int port = kPortDefault;
  std::string protocol, host, pathname, hash, search;
};

// Returns false for a NULL or unparsable address and leaves *out as it was. Absent parts become
// empty strings.
bool partsOf(const char* url, js_UrlParts* out) {
  url_Info* info = url ? url_parse(url) : nullptr;
  if (!info) return false;
  out->protocol = info->scheme ? info->scheme : "";
  out->host = info->host ? info->host : "";
  out->port = info->port ? info->port : kPortDefault;
  out->pathname = info->path ? info->path : "";
  out->hash = info->fragment ? info->fragment : "";
  out->search = info->query ? info->query : "";
  // The strings were copied above, so nothing in *out points into the parser's record any more.
  url_free(info);
  return true;
}

// Uses the address of the session's history entry; false when the entry is gone or its address
// does not parse.
bool js_urlPartsOfFrame(dom_Node* document, js_UrlParts* out) {
  HST_Node* node = HST_getNodeBySessionID(js_sessionOf(document));
  return node && partsOf(HST_getCurURI(node), out);
}

bool js_urlPartsOfLink(dom_Node* element, js_UrlParts* out) {
  HST_Node* node = HST_getNodeBySessionID(js_sessionOf(element));
  if (!node) return false;
  dom_String name = dom_strFromASCII("HREF");
  const dom_String href = dom_getAttribute(element, &name);
  dom_freeString(&name);
  // The address is narrowed to 8-bit characters.
  std::string text;
  // Only the low byte of each unit is kept: U+0142 becomes 0x42, the letter B.
  for (uint32_t i = 0; i < href.length; ++i) text += char(href.data[i] & 0xFF);
  // Relative addresses are resolved against the page's base address, or against the page's own
  // when it has none.
  const char* base = HST_getBaseURI(node) ? HST_getBaseURI(node) : HST_getCurURI(node);
  char* resolved = url_resolve(base ? base : "", text.c_str());
  const bool ok = resolved && partsOf(resolved, out);
  if (resolved) E_free(nullptr, resolved);
  return ok;
}

std::string js_urlPartsToString(const js_UrlParts& u) {
  std::string s = u.protocol;
  // Accepts a protocol with or without its colon, so both "http" and "http:" give one colon.
  if (s.empty() || s.back() != ':') s.push_back(':');
  s.append("//").append(u.host);
  // Port 8080 is written as ":8080", port 80 not at all.
  if (u.port != kPortDefault) s.append(":").append(std::to_string(u.port));
  // These parts are joined as they stand. Their leading '/', '?' and '#' must already be present,
  // which js_urlSetProperty ensures with led. The search has to come before the hash.
  s.append(u.pathname).append(u.search).append(u.hash);
  return s;
}

js_Value text(js_Context* cx, const std::string& s) { return js_utf8Value(cx, s.c_str(), int(s.size())); }

// A box position of the element (x or y), or nothing.
js_Value boxPosition(dom_Node* element, bool wantY) {
  int xy[2];
  return js_getBoxPosition(element, xy) == 0 ? js_makeInt(xy[wantY ? 1 : 0]) : JS_NOVALUE;
}

// The name is a counted string, so the length is tested before its one unit, in either case.
// Elements with another name have no text, x or y here.
bool isA(dom_Node* element) {
  const dom_String name = dom_getNodeName(element);
  return name.length == 1 && (name.data[0] == 'A' || name.data[0] == 'a');
}

// Serves Location and Link alike. Most parts come from u; the node is needed for target, text, x
// and y, which only links ask for.
js_Value js_urlGetProperty(js_Context* cx, dom_Node* node, int id, const js_UrlParts& u) {
  switch (id) {
    case JS_U_HASH: return text(cx, u.hash);
    case JS_U_PATHNAME: return text(cx, u.pathname);
    case JS_U_PROTOCOL: return text(cx, u.protocol);
    case JS_U_SEARCH: return text(cx, u.search);
    case JS_U_HOST: return text(cx, u.host);
    // Here hostname carries the port and host does not. Host "h" with port 80 gives "h:80", with
    // the default port spelled out; port 0 gives "h:".
    case JS_U_HOSTNAME: {
      std::string s = u.host;
      s.push_back(':');
      if (u.port) s.append(std::to_string(u.port));
      return text(cx, s);
    }
    case JS_U_HREF: return text(cx, js_urlPartsToString(u));
    case JS_U_PORT: return js_makeInt(u.port);
    case JS_U_TARGET: return js_attribute(cx, node, "TARGET");
    case JS_U_TEXT: {
      if (!isA(node)) return JS_NOVALUE;
      // Looks at the first child alone: an anchor that begins with an image gives the empty string
      // even if text follows.
      dom_Node* child = dom_getFirstChild(node);
      if (!child || dom_getNodeType(child) != DOM_TEXT_NODE) return js_emptyString();
      const dom_String v = dom_getNodeValue(child);
      return js_newStringFromChars(cx, v.data, int(v.length));
    }
    case JS_U_X:
    case JS_U_Y: return isA(node) ? boxPosition(node, id == JS_U_Y) : JS_NOVALUE;
    default: return JS_NOVALUE;
  }
}

// Copies the converted text so that the heap string can be released here. A failed conversion
// gives an empty string.
std::string textOf(js_Context* cx, js_Value v) {
  char* s = js_utf8Of(cx, v);
  std::string out = s ? s : "";
  if (s) E_free(nullptr, s);
  return out;
}

// Puts `lead` in front of a non-empty text that does not begin with it.
std::string led(const std::string& s, char lead) {
  // With '#', "top" becomes "#top" and "#top" stays. Empty text stays empty, so assigning ""
  // removes the part, separator included.
  if (s.empty() || s[0] == lead) return s;
  std::string out(1, lead);
  out.append(s);
  return out;
}

// Changes a part; true when the address is then to be applied (navigation or a new HREF).
bool js_urlSetProperty(js_Context* cx, dom_Node* node, int id, js_Value v, js_UrlParts* u, bool isLocation) {
  switch (id) {
    case JS_U_HASH: u->hash = led(textOf(cx, v), '#'); return true;
    case JS_U_HOST: u->host = textOf(cx, v); return true;
    case JS_U_PATHNAME: u->pathname = led(textOf(cx, v), '/'); return true;
    case JS_U_SEARCH: u->search = led(textOf(cx, v), '?'); return true;
    case JS_U_HOSTNAME: {
      const std::string s = textOf(cx, v);
      const size_t colon = s.find(':');
      // "h:8080" sets host and port. ":81" keeps the host and sets port 81. "h" has no colon, so
      // substr takes it whole and the port returns to 80. An empty text keeps the host and resets
      // the port.
      if (colon != 0 && !s.empty()) u->host = s.substr(0, colon);
      if (colon == std::string::npos) {
        u->port = kPortDefault;
      } else {
        int port = 0;
        // Reads digits up to the first other character. The limit stops the loop once the number
        // reaches 100000, so "1234567" yields 123456 and a long run of digits cannot overflow the
        // int.
        for (size_t i = colon + 1; i < s.size() && s[i] >= '0' && s[i] <= '9' && port < 100000; ++i)
          port = port * 10 + (s[i] - '0');
        u->port = port;
      }
      return true;
    }
    case JS_U_PORT: {
      const js_Value n = js_toInteger(cx, v);
      // A result that is not an immediate integer gives port 0.
      u->port = js_isInt(n) ? js_intValue(n) : 0;
      return true;
    }
    case JS_U_PROTOCOL: {
      std::string s = textOf(cx, v);
      // An empty protocol is refused, and the false keeps the caller from applying an unchanged
      // address.
      if (s.empty()) return false;
      if (s.back() == ':') s.pop_back();
      u->protocol = s;
      return true;
    }
    case JS_U_HREF:
      // The new address is applied right here, so the result is false: true would make the caller
      // apply the old parts on top of it.
      if (isLocation)
        js_navigateValue(cx, node, v, JS_NAV_LOAD, 0);
      else
        js_setAttribute(cx, node, "HREF", v);
      return false;
    case JS_U_TARGET:
      if (!isLocation) js_setAttribute(cx, node, "TARGET", v);
      return false;
    default: return false;
  }
}

const js_HostPropertySpec kLocationProperties[] = {
    {"hash", JS_U_HASH, W},         {"host", JS_U_HOST, W},         {"hostname", JS_U_HOSTNAME, W},
    {"href", JS_U_HREF, W},         {"pathname", JS_U_PATHNAME, W}, {"port", JS_U_PORT, W},
    {"protocol", JS_U_PROTOCOL, W}, {"search", JS_U_SEARCH, W},     {nullptr, 0, 0}};

// Declines for a page that is not displayed or whose address does not parse, before any part is
// looked at.
js_Value locationGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* document = static_cast<dom_Node*>(p);
  js_UrlParts u;
  if (!document || id < JS_U_HASH || id > JS_U_SEARCH || !displayed(js_sessionOf(document)) ||
      !js_urlPartsOfFrame(document, &u))
    return JS_NOVALUE;
  // A jump inside the page shows in the hash.
  HST_Node* node = HST_getNodeBySessionID(js_sessionOf(document));
  // Replacing the hash before the parts are read makes both hash and href show the jump.
  // locationSet, toString and js_frameHref work from the address alone.
  if (HST_Jump* jump = node ? HST_getJump(node, 0) : nullptr; jump && jump->text) u.hash = jump->text;
  return js_urlGetProperty(cx, document, id, u);
}

// Takes the current address apart, changes one part and loads the recomposed address. The current
// entry is not edited: the change becomes visible through the navigation.
int locationSet(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* document = static_cast<dom_Node*>(p);
  js_UrlParts u;
  if (!document || id < JS_U_HASH || id > JS_U_SEARCH || !displayed(js_sessionOf(document)) ||
      !js_urlPartsOfFrame(document, &u))
    return 0;
  if (js_urlSetProperty(cx, document, id, v, &u, true)) {
    const js_Value href = text(cx, js_urlPartsToString(u));
    js_navigateValue(cx, document, href, JS_NAV_LOAD, 0);
  }
  return 1;
}

// A Location object's private pointer is the document node itself, not a record of its own.
dom_Node* locationDocument(const js_CallRecord* call) { return static_cast<dom_Node*>(js_getPrivate(call->thisv)); }

js_Value locToString(js_Context* cx, const js_CallRecord* call) {
  dom_Node* document = locationDocument(call);
  js_UrlParts u;
  if (!document || !displayed(js_sessionOf(document)) || !js_urlPartsOfFrame(document, &u)) return JS_UNDEFINED;
  return text(cx, js_urlPartsToString(u));
}

js_Value locReload(js_Context* cx, const js_CallRecord* call) {
  dom_Node* document = locationDocument(call);
  js_UrlParts u;
  if (!document || !displayed(js_sessionOf(document)) || !js_urlPartsOfFrame(document, &u)) return JS_UNDEFINED;
  // The last argument is 1 for the value true itself; 1 or "true" as arguments are not converted
  // and pass 0.
  js_navigateValue(cx, document, text(cx, js_urlPartsToString(u)), JS_NAV_RELOAD, call->args[0] == JS_TRUE ? 1 : 0);
  return JS_UNDEFINED;
}

js_Value locReplace(js_Context* cx, const js_CallRecord* call) {
  dom_Node* document = locationDocument(call);
  // Takes strings alone: other values are ignored, not converted.
  if (document && js_isString(call->args[0]) && displayed(js_sessionOf(document)))
    js_navigateValue(cx, document, call->args[0], JS_NAV_REPLACE, 0);
  return JS_UNDEFINED;
}

const js_MethodSpec kLocationMethods[] = {
    {"toString", locToString, 0}, {"reload", locReload, 1}, {"replace", locReplace, 1}, {nullptr, nullptr, 0}};

const js_HostPropertySpec kLinkProperties[] = {{"hash", JS_U_HASH, W},
                                               {"host", JS_U_HOST, W},
                                               {"hostname", JS_U_HOSTNAME, W},
                                               {"href", JS_U_HREF, W},
                                               {"pathname", JS_U_PATHNAME, W},
                                               {"port", JS_U_PORT, W},
                                               {"protocol", JS_U_PROTOCOL, W},
                                               {"search", JS_U_SEARCH, W},
                                               {"target", JS_U_TARGET, W},
                                               {"text", JS_U_TEXT, R},
                                               {"x", JS_U_X, R},
                                               {"y", JS_U_Y, R},
                                               {nullptr, 0, 0}};

// The HREF attribute is read and resolved again on every access, so changes to it or to the base
// address show at once. A link whose address does not parse declines all names, target and text
// included.
js_Value linkGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* element = static_cast<dom_Node*>(p);
  js_UrlParts u;
  if (!element || !js_urlPartsOfLink(element, &u)) return JS_NOVALUE;
  return js_urlGetProperty(cx, element, id, u);
}

int linkSet(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* element = static_cast<dom_Node*>(p);
  js_UrlParts u;
  if (!element || !js_urlPartsOfLink(element, &u)) return 0;
  // The whole resolved address is written back. Setting the hash of a relative link therefore
  // turns its HREF into an absolute one.
  if (js_urlSetProperty(cx, element, id, v, &u, false))
    js_setAttribute(cx, element, "HREF", text(cx, js_urlPartsToString(u)));
  return 1;
}

// The accepted types, numbered as for the window: blur (2), click (4), focus (8), mousedown (13),
// mousemove (14), mouseout (15), mouseover (16) and mouseup (17).
js_Value linkHandleEvent(js_Context* cx, const js_CallRecord* call) {
  return js_handleEvent(cx, call,
                        js_eventBit(2) | js_eventBit(4) | js_eventBit(8) | js_eventBit(13) | js_eventBit(14) |
                            js_eventBit(15) | js_eventBit(16) | js_eventBit(17));
}
const js_MethodSpec kLinkMethods[] = {{"handleEvent", linkHandleEvent, 1}, {nullptr, nullptr, 0}};

// ---- History

const js_HostPropertySpec kHistoryProperties[] = {
    {"current", 1, R}, {"length", 2, R}, {"next", 3, R}, {"previous", 4, R}, {nullptr, 0, 0}};
// Must equal the id of "length" in the table above. The other names there are declined by
// historyGet.
constexpr int kHistoryLength = 2;

js_Value historyGet(js_Context*, js_Object*, void*, int id) {
  return id == kHistoryLength ? js_makeInt(HST_getHistoryCount()) : JS_NOVALUE;
}

// Works on the head history entry and its session, where js_historyMove uses the calling window's.
// A nonzero offset needs an existing entry; offset 0 reloads the head entry with the flag that
// locReload passes for true.
void js_historyGo(js_Context* cx, int offset) {
  HST_Node* head = HST_getHeadHistoryNode();
  if (!head) return;
  const int session = HST_getSessionID(head);
  if (offset != 0) {
    if (HST_getHistoryNode(offset) && js_postLayout(LO_JS_NAVIGATE, session, offset, 0, nullptr) == 0)
      js_markNavigated();
    return;
  }
  const js_Value url = js_utf8Value(cx, HST_getCurURI(head));
  if (js_isString(url)) js_navigateValue(cx, static_cast<dom_Node*>(HST_getDocument(head)), url, JS_NAV_RELOAD, 1);
}

js_Value histBack(js_Context* cx, const js_CallRecord*) {
  js_historyGo(cx, -1);
  return JS_UNDEFINED;
}
js_Value histForward(js_Context* cx, const js_CallRecord*) {
  js_historyGo(cx, 1);
  return JS_UNDEFINED;
}

js_Value histGo(js_Context* cx, const js_CallRecord* call) {
  const js_Value where = call->args[0];
  if (js_isInt(where)) {
    js_historyGo(cx, js_intValue(where));
  } else if (js_isString(where)) {
    // The nearest entry, newer before older at each distance, whose address holds the text.
    const js_String* s = js_stringOf(where);
    std::string needle;
    // Entry addresses are 8-bit text, so the search text is narrowed the same way before
    // comparing.
    for (int i = 0; i < s->length; ++i) needle += char(js_stringChars(s)[i] & 0xFF);
    bool newer = true, older = true;
    // Starting at 1 leaves the current entry out. With entries at +1, -1 and -2 the order is +1,
    // -1, +2 (missing, ends the newer side), -2, -3 (missing, ends the older side), and the loop
    // stops.
    for (int d = 1; newer || older; ++d) {
      for (int offset : {d, -d}) {
        // A reference, so that clearing it below closes the right direction for all further
        // distances.
        bool& more = offset > 0 ? newer : older;
        if (!more) continue;
        HST_Node* node = HST_getHistoryNode(offset);
        if (!node) {
          more = false;
          continue;
        }
        const char* uri = HST_getCurURI(node);
        if (uri && std::string(uri).find(needle) != std::string::npos) {
          js_historyGo(cx, offset);
          return JS_UNDEFINED;
        }
      }
    }
  }
  return JS_UNDEFINED;
}

const js_MethodSpec kHistoryMethods[] = {
    {"back", histBack, 0}, {"forward", histForward, 0}, {"go", histGo, 1}, {nullptr, nullptr, 0}};

// ---- Navigator and Screen

const js_HostPropertySpec kNavigatorProperties[] = {{"appCodeName", 1, R}, {"appName", 2, R},  {"appVersion", 3, R},
                                                    {"language", 4, R},    {"platform", 5, R}, {"userAgent", 6, R},
                                                    {nullptr, 0, 0}};

js_Value navigatorGet(js_Context* cx, js_Object*, void*, int id) {
  const lo_Navigator* n = lo_state.navigator;
  // An unknown id is declined, but a known one reads as null while the layout has no navigator
  // record.
  if (id < 1 || id > 6) return JS_NOVALUE;
  if (!n) return JS_NULL;
  // In the order of the ids in kNavigatorProperties: id 4, language, reads values[3]. A new row
  // needs its field at the matching place and a wider range test.
  const char* const values[6] = {n->appCodeName, n->appName, n->appVersion, n->language, n->platform, n->userAgent};
  return js_utf8Value(cx, values[id - 1]);
}

js_Value navJavaEnabled(js_Context*, const js_CallRecord*) { return JS_FALSE; }
const js_MethodSpec kNavigatorMethods[] = {{"javaEnabled", navJavaEnabled, 0}, {nullptr, nullptr, 0}};

const js_HostPropertySpec kScreenProperties[] = {{"availHeight", 1, R}, {"availLeft", 2, R},  {"availTop", 3, R},
                                                 {"availWidth", 4, R},  {"colorDepth", 5, R}, {"height", 6, R},
                                                 {"pixelDepth", 7, R},  {"width", 8, R},      {nullptr, 0, 0}};

js_Value screenGet(js_Context*, js_Object*, void*, int id) {
  const lo_Screen* s = lo_state.screen;
  if (!s || id < 1 || id > 8) return JS_NOVALUE;
  // Again in id order, so width, id 8, reads values[7]. availLeft and availTop come from the
  // record's left and top.
  const int values[8] = {s->availHeight, s->left,   s->top,        s->availWidth,
                         s->colorDepth,  s->height, s->pixelDepth, s->width};
  return js_makeInt(values[id - 1]);
}

}  // namespace

// The one class here with mark and release hooks, since its private record is a heap block holding
// script values.
const js_HostClass js_windowClass = {"Window",   kWindowProperties,    kWindowMethods,
                                     nullptr,    js_windowGetProperty, js_windowSetProperty,
                                     windowMark, freePrivate};
const js_HostClass js_eventClass = {"Event", kEventProperties, nullptr, nullptr, js_eventGetProperty,
                                    nullptr, nullptr,          nullptr};
// No release hook: the private pointer is a document node, which the Location object does not own.
// The same holds for Link and its element.
const js_HostClass js_locationClass = {"Location",  kLocationProperties, kLocationMethods, nullptr,
                                       locationGet, locationSet,         nullptr,          nullptr};
const js_HostClass js_linkClass = {"Link", kLinkProperties, kLinkMethods, nullptr, linkGet, linkSet, nullptr, nullptr};
const js_HostClass js_historyClass = {
    "History", kHistoryProperties, kHistoryMethods, nullptr, historyGet, nullptr, nullptr, nullptr};
const js_HostClass js_navigatorClass = {
    "Navigator", kNavigatorProperties, kNavigatorMethods, nullptr, navigatorGet, nullptr, nullptr, nullptr};
const js_HostClass js_screenClass = {"Screen",  kScreenProperties, nullptr, nullptr,
                                     screenGet, nullptr,           nullptr, nullptr};

// Answers for a page that is not displayed as well, unlike locToString; null when the entry or a
// parsable address is missing.
js_Value js_frameHref(js_Context* cx, dom_Node* document) {
  js_UrlParts u;
  return js_urlPartsOfFrame(document, &u) ? text(cx, js_urlPartsToString(u)) : JS_NULL;
}

// Builds the window object and also puts its names on the global object, so that scripts can use
// them without a prefix. NULL means the prototype was missing or an allocation failed.
js_Object* js_newWindowObject(js_Context* cx, js_PageFrame* frame, js_WindowPrivate* priv) {
  js_Object* window = frame->protos[JS_PC_WINDOW] ? js_newHostObject(cx, frame->protos[JS_PC_WINDOW]) : nullptr;
  if (!window) return nullptr;
  js_RootGuard guard(cx);
  const js_Value w = js_objectValue(window);
  // The new window is not yet reachable from anything, and creating the array below may start a
  // collection, so it is rooted first. The array is rooted for the same reason before properties
  // are defined.
  guard.push(w);
  // From here on the record belongs to the window object, whose release hook frees it.
  js_setPrivate(w, priv);
  js_Object* frames = js_newArray(cx, 0);
  if (!frames) return nullptr;
  guard.push(js_objectValue(frames));
  // js_windowGetProperty reads this property to answer "length".
  js_defineNamedProperty(cx, window, "frames", js_objectValue(frames), kFixed);
  js_Object* global = js_objectOf(cx->global);
  js_defineMethods(cx, global, kWindowMethods, kWindowMethodCount);
  js_defineNamedProperty(cx, global, "frames", js_objectValue(frames), kFixed);
  js_defineNamedProperty(cx, global, "opener", JS_NULL, kFixed);
  // All four names lead to this one window object, so a script reading top or parent finds its own
  // window.
  for (const char* name : {"parent", "self", "top", "window"}) js_defineNamedProperty(cx, global, name, w, kFixed);
  // These three are plain fixed values on the global object. The computed ones come from
  // js_windowGetProperty when the name is read through the window object.
  js_defineNamedProperty(cx, global, "closed", JS_FALSE, kFixed);
  js_defineNamedProperty(cx, global, "length", js_makeInt(0), kFixed);
  js_defineNamedProperty(cx, global, "name", JS_NULL, kFixed);
  return window;
}
