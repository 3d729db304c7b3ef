// The document and the objects of its elements that are not form controls: Document (colours, cookie,
// domain, write), Anchor and Image.
#include <cstring>
#include <string>

#include "browser/host/base/HdrInfo.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoBox.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/net/CookieJar.h"
#include "browser/script/jsConvert.h"
#include "browser/script/jsPage.h"
#include "browser/script/jsString.h"

namespace {

// Answers script reads, writes and calls on the document, its anchors and its images from the DOM,
// the frame's history node, the cookie jar and the layout boxes. The class tables near the end tie
// property names to small ids, and the get and set hooks pick their work by those ids. Most values
// are looked up afresh on each read; the script values kept in the private structs must be reached
// by the mark hooks. Written text and new image sources go to the layout task as heap-allocated
// messages, while box fields are read directly under js_DataLock.
constexpr uint8_t R = JS_PROP_READONLY, W = JS_PROP_PERMANENT;

// These ids link js_documentProperties to the switches in documentGet and documentSet. The
// anchors, forms, images and links ids have no case in documentGet, which answers JS_NOVALUE for
// them.
enum js_DocumentId : int {
  JS_D_ALINK_COLOR = 1,
  JS_D_ANCHORS,
  JS_D_BG_COLOR,
  JS_D_COOKIE,
  JS_D_DOMAIN,
  JS_D_FG_COLOR,
  JS_D_FORMS,
  JS_D_HEIGHT,
  JS_D_IMAGES,
  JS_D_LAST_MODIFIED,
  JS_D_LINK_COLOR,
  JS_D_LINKS,
  JS_D_LOCATION,
  JS_D_REFERRER,
  JS_D_TITLE,
  JS_D_URL,
  JS_D_VLINK_COLOR,
  JS_D_WIDTH,
};

// The BODY attribute behind each colour property.
const char* colourAttribute(int id) {
  // A null result means "not a colour"; documentGet and documentSet use it as that test before
  // their own switches.
  switch (id) {
    case JS_D_ALINK_COLOR: return "ALINK";
    case JS_D_BG_COLOR: return "BGCOLOR";
    case JS_D_FG_COLOR: return "TEXT";
    case JS_D_LINK_COLOR: return "LINK";
    case JS_D_VLINK_COLOR: return "VLINK";
    default: return nullptr;
  }
}

// The node is looked up by session id on each call instead of being kept, and the result can be
// null, so callers test it before use.
HST_Node* frameNode(dom_Node* document) { return HST_getNodeBySessionID(js_sessionOf(document)); }

// One side of the document's layout box (0 without one).
int boxSide(dom_Node* document, bool height) {
  // js_getBoxSize fills width at index 0 and height at index 1, and returns 0 on success.
  int size[2] = {0, 0};
  return js_getBoxSize(document, size) == 0 ? size[height ? 1 : 0] : 0;
}

// The cookies the frame's address sends, "name=value" pieces joined by single blanks.
js_Value js_cookieString(js_Context* cx, dom_Node* document) {
  HST_Node* node = frameNode(document);
  // Without a history node the answer is JS_NULL; a node with no address or no cookies gives an
  // empty string instead.
  if (!node) return JS_NULL;
  char* header = HST_getCurURI(node) ? ck_scriptGet(HST_getCurURI(node)) : nullptr;
  std::string out;
  // Splits the header at blanks. "Cookie: $Version=1; a=1; b=2" yields the pieces "Cookie:",
  // "$Version=1;", "a=1;" and "b=2", and the result is "a=1; b=2": each semicolon stays with its
  // piece.
  for (const char* p = header; p && *p;) {
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ' ') ++end;
    const std::string piece(p, size_t(end - p));
    // Drops the header's name and the "$" attributes. The empty test comes first because trailing
    // blanks leave an empty piece, and piece[0] is meant for a real one.
    if (!piece.empty() && piece != "Cookie:" && piece[0] != '$') out += (out.empty() ? "" : " ") + piece;
    p = end;
  }
  // The header buffer belongs to this function once ck_scriptGet returns it; out holds its own
  // copy of the text, so freeing here is early enough.
  if (header) E_free(nullptr, header);
  return js_utf8Value(cx, out.c_str(), int(out.size()));
}

js_Value documentGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* priv = static_cast<js_DocumentPrivate*>(p);
  if (!priv) return JS_NOVALUE;
  dom_Node* document = priv->document;
  // Colours are read straight from the BODY element, so they need no history node and are settled
  // before it is looked up.
  if (const char* attr = colourAttribute(id)) return js_attribute(cx, dom_getBodyElement(document), attr);
  HST_Node* node = frameNode(document);
  switch (id) {
    case JS_D_COOKIE: return js_cookieString(cx, document);
    // This is the value held in the private struct, not a fresh lookup; documentSet replaces it
    // and documentMark keeps it alive.
    case JS_D_DOMAIN: return priv->domain;
    case JS_D_HEIGHT: return js_makeInt(boxSide(document, true));
    case JS_D_WIDTH: return js_makeInt(boxSide(document, false));
    case JS_D_LAST_MODIFIED: {
      const hdr_Info* h = node ? HST_getHeader(node) : nullptr;
      return js_utf8Value(cx, h ? h->lastModified : nullptr);
    }
    case JS_D_LOCATION:
    case JS_D_URL: return js_frameHref(cx, document);
    case JS_D_REFERRER: {
      // The referring page's address only for a page of its own site, as the request carried it.
      const char* referer = node ? HST_getReferer(node) : nullptr;
      const char* page = node ? HST_getCurURI(node) : nullptr;
      // referer is tested first, so without a node url_sameOrigin is never called with the null
      // page. A referring page of another origin reads as JS_NULL.
      return referer && url_sameOrigin(page, referer) ? js_utf8Value(cx, referer) : JS_NULL;
    }
    case JS_D_TITLE: return node && HST_getTitle(node) ? js_utf8Value(cx, HST_getTitle(node)) : js_emptyString();
    default: return JS_NOVALUE;
  }
}

int documentSet(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* priv = static_cast<js_DocumentPrivate*>(p);
  if (!priv) return 0;
  dom_Node* document = priv->document;
  // A colour id returns 1 and marks the colours changed whatever the value's type, but only a
  // string reaches the BODY attribute.
  if (const char* attr = colourAttribute(id)) {
    if (js_isString(v)) js_setAttribute(cx, dom_getBodyElement(document), attr, v);
    js_markColourChanged();
    return 1;
  }
  switch (id) {
    case JS_D_COOKIE: js_setCookie(cx, document, v); return 1;
    case JS_D_DOMAIN:
      // The domain stays the page's own host whatever is assigned.
      priv->domain = js_frameHost(cx, document);
      return 1;
    case JS_D_LOCATION:
      if (!js_isString(v)) return 0;
      js_navigateValue(cx, document, v, 0, 0);
      return 1;
    default: return 0;
  }
}

// The struct is plain heap memory, so the collector learns of the domain string only through this
// hook.
void documentMark(js_Object*, void* p) {
  if (auto* priv = static_cast<js_DocumentPrivate*>(p)) js_mark(priv->domain);
}
// Shared by the Document and Image classes, whose private data are heap structs of their own.
void freePrivate(js_Object*, void* p) {
  if (p) E_free(nullptr, p);
}

dom_Node* documentOf(const js_CallRecord* call) {
  auto* priv = static_cast<js_DocumentPrivate*>(js_getPrivate(call->thisv));
  return priv ? priv->document : nullptr;
}

// write / writeln: the arguments' texts joined, sent to the layout task (which holds writeLock until it
// has laid the text out).
js_Value js_documentWrite(js_Context* cx, const js_CallRecord* call, bool newline) {
  // The message is a 4-byte count of UTF-16 units followed by the units themselves. Nothing is
  // posted until all arguments have been converted, so a failing conversion writes no partial
  // text.
  dom_Node* document = documentOf(call);
  if (!document || call->argc == 0 || !frameNode(document)) return JS_UNDEFINED;
  js_RootGuard guard(cx);
  int total = 0;
  js_Value parts[JS_NATIVE_MAX_ARGS * 8];
  // Arguments beyond the size of parts are ignored.
  const int n = call->argc < int(sizeof parts / sizeof parts[0]) ? call->argc : int(sizeof parts / sizeof parts[0]);
  for (int i = 0; i < n; ++i) {
    parts[i] = js_toString(cx, call->argv[i]);
    if (cx->exception != JS_UNDEFINED || !js_isString(parts[i])) return JS_UNDEFINED;
    // Converting a later argument can allocate and so start a collection; the guard keeps the
    // strings already made alive until they are copied.
    guard.push(parts[i]);
    total += js_stringOf(parts[i])->length;
  }
  if (total == 0) return JS_UNDEFINED;
  const int count = total + (newline ? 1 : 0);
  // For write("ab", "c") count is 3 and the block is 10 bytes; for writeln it is 4 and 12 bytes,
  // the last unit being the newline.
  auto* payload = static_cast<uint8_t*>(E_malloc(nullptr, 4 + 2 * size_t(count)));
  if (!payload) return JS_UNDEFINED;
  memcpy(payload, &count, 4);
  auto* out = reinterpret_cast<uint16_t*>(payload + 4);
  for (int i = 0; i < n; ++i) out = js_copyStringChars(out, js_stringOf(parts[i]));
  if (newline) *out = '\n';
  js_postLayout(LO_JS_WRITE, js_sessionOf(document), 0, 4 + 2 * count, payload);
  return JS_UNDEFINED;
}

js_Value docWrite(js_Context* cx, const js_CallRecord* call) { return js_documentWrite(cx, call, false); }
js_Value docWriteln(js_Context* cx, const js_CallRecord* call) { return js_documentWrite(cx, call, true); }
js_Value docGetSelection(js_Context*, const js_CallRecord*) { return js_emptyString(); }
js_Value docHandleEvent(js_Context* cx, const js_CallRecord* call) {
  return js_handleEvent(cx, call, js_eventBit(4) | js_eventBit(13) | js_eventBit(17));
}

const js_MethodSpec kDocumentMethods[] = {{"getSelection", docGetSelection, 0},
                                          {"handleEvent", docHandleEvent, 1},
                                          {"write", docWrite, 0},
                                          {"writeln", docWriteln, 0},
                                          {nullptr, nullptr, 0}};

// ---- Anchor

js_Value anchorGet(js_Context* cx, js_Object*, void* p, int id) {
  // An anchor's private pointer is the DOM element itself, with no struct between.
  auto* element = static_cast<dom_Node*>(p);
  if (!element) return JS_NOVALUE;
  switch (id) {
    case 1: return js_attribute(cx, element, "NAME");
    case 2: {
      // Only the first child is read: for an anchor holding "one " and then a bold "two", the text
      // is "one ".
      dom_Node* child = dom_getFirstChild(element);
      if (!child) return JS_NOVALUE;
      const dom_String v = dom_getNodeValue(child);
      return js_newStringFromChars(cx, v.data, int(v.length));
    }
    case 3:
    case 4: {
      int xy[2];
      // Id 3 picks xy[0], the x, and id 4 picks xy[1], the y, so these two ids must stay
      // consecutive.
      return js_getBoxPosition(element, xy) == 0 ? js_makeInt(xy[id - 3]) : JS_NOVALUE;
    }
    default: return JS_NOVALUE;
  }
}

const js_HostPropertySpec kAnchorProperties[] = {
    {"name", 1, R}, {"text", 2, R}, {"x", 3, R}, {"y", 4, R}, {nullptr, 0, 0}};

// ---- Image

enum js_ImageId : int {
  // The order must match kImageAttributes, which imageGet indexes with id - 1: JS_I_SRC is 7 and
  // finds "SRC" at index 6.
  JS_I_BORDER = 1,
  JS_I_COMPLETE,
  JS_I_HEIGHT,
  JS_I_HSPACE,
  JS_I_LOWSRC,
  JS_I_NAME,
  JS_I_SRC,
  JS_I_VSPACE,
  JS_I_WIDTH,
};

const js_HostPropertySpec kImageProperties[] = {{"border", JS_I_BORDER, R}, {"complete", JS_I_COMPLETE, R},
                                                {"height", JS_I_HEIGHT, R}, {"hspace", JS_I_HSPACE, R},
                                                {"lowsrc", JS_I_LOWSRC, W}, {"name", JS_I_NAME, R},
                                                {"src", JS_I_SRC, W},       {"vspace", JS_I_VSPACE, R},
                                                {"width", JS_I_WIDTH, R},   {nullptr, 0, 0}};

// The null slot holds the place of "complete", which has no attribute; imageGet answers that id
// before it uses the table.
const char* const kImageAttributes[] = {"BORDER", nullptr, "HEIGHT", "HSPACE", "LOWSRC",
                                        "NAME",   "SRC",   "VSPACE", "WIDTH"};

js_Value imageGet(js_Context* cx, js_Object*, void* p, int id) {
  auto* priv = static_cast<js_ImagePrivate*>(p);
  // The range test also keeps the later index id - 1 inside kImageAttributes.
  if (!priv || id < JS_I_BORDER || id > JS_I_WIDTH) return JS_NOVALUE;
  if (id == JS_I_COMPLETE) {
    bool complete = false;
    if (priv->element) {
      // The lock is held while the box and its data are read. The image counts as complete once
      // the first word of the box's data is non-zero; no element, box or data means false.
      js_DataLock lock;
      auto* box = static_cast<lo_Box*>(dom_getLayoutBox(priv->element));
      complete = box && box->data && *static_cast<const uint32_t*>(box->data) != 0;
    }
    return js_boolean(complete);
  }
  // An image with an element takes its values from the attributes. One made by script has only the
  // values in its private struct, and its other properties give JS_NOVALUE.
  if (priv->element) return js_attribute(cx, priv->element, kImageAttributes[id - 1]);
  if (id == JS_I_LOWSRC) return js_isString(priv->lowsrc) ? priv->lowsrc : JS_NOVALUE;
  if (id == JS_I_SRC) return js_isString(priv->src) ? priv->src : JS_NOVALUE;
  return JS_NOVALUE;
}

int imageSet(js_Context* cx, js_Object*, void* p, int id, js_Value v) {
  auto* priv = static_cast<js_ImagePrivate*>(p);
  if (!priv || !js_isString(v)) return 0;
  if (id == JS_I_LOWSRC) {
    if (!priv->element) return 0;
    js_setAttribute(cx, priv->element, "LOWSRC", v);
    return 1;
  }
  if (id != JS_I_SRC) return 0;
  const js_String* s = js_stringOf(v);
  // The block is four 32-bit words, then the address text as UTF-16 from byte 16. "a.gif" has 5
  // units, so it takes 26 bytes.
  auto* payload = static_cast<uint8_t*>(E_malloc(nullptr, 16 + 2 * size_t(s->length)));
  // The node serves only to find the session for the message: the image's own element, or the
  // frame's document for an image without one.
  dom_Node* document = priv->element;
  if (!document) {
    js_PageFrame* frame = js_frameOf(cx);
    document = frame ? frame->documentNode : nullptr;
  }
  if (payload) {
    // The words are an element flag, the element's address, the text length and the text's
    // address. The last points into this same block, so the block must stay in place until the
    // text has been read.
    const int32_t words[4] = {priv->element ? 1 : 0, int32_t(p32<dom_Node>(priv->element).raw()), s->length,
                              int32_t(p32<uint8_t>(payload + 16).raw())};
    memcpy(payload, words, 16);
    js_copyStringChars(reinterpret_cast<uint16_t*>(payload + 16), s);
    js_postLayout(LO_JS_IMAGE_SOURCE, js_sessionOf(document), 0, 16 + 2 * s->length, payload);
  }
  // The new source is stored even when the payload could not be allocated, so a later read returns
  // it although layout was not told.
  if (priv->element)
    js_setAttribute(cx, priv->element, "SRC", v);
  else
    priv->src = v;
  return 1;
}

void imageMark(js_Object*, void* p) {
  if (auto* priv = static_cast<js_ImagePrivate*>(p)) {
    // For an image without an element, this struct may hold the only reference to the src string,
    // so it must be marked along with the owner.
    js_mark(priv->owner);
    js_mark(priv->lowsrc);
    js_mark(priv->src);
  }
}

js_Value imageHandleEvent(js_Context* cx, const js_CallRecord* call) {
  uint32_t mask = 0;
  for (int type : {1, 2, 4, 7, 8, 12, 13, 14, 15, 16, 17}) mask |= js_eventBit(type);
  return js_handleEvent(cx, call, mask);
}
const js_MethodSpec kImageMethods[] = {{"handleEvent", imageHandleEvent, 1}, {nullptr, nullptr, 0}};

// new Image(): an image of no element, owned by the window.
js_Value imageConstruct(js_Context* cx, const js_CallRecord*) {
  js_PageFrame* frame = js_frameOf(cx);
  if (!frame || !frame->protos[JS_PC_IMAGE]) return JS_UNDEFINED;
  auto* priv = static_cast<js_ImagePrivate*>(E_calloc(nullptr, sizeof(js_ImagePrivate)));
  if (!priv) return JS_UNDEFINED;
  *priv = js_ImagePrivate{frame->window ? js_objectValue(frame->window) : JS_NULL, nullptr, JS_UNDEFINED, JS_UNDEFINED};
  js_Object* image = js_newHostObject(cx, frame->protos[JS_PC_IMAGE]);
  // The struct is not attached to any object yet, so freePrivate cannot release it and it must be
  // freed by hand.
  if (!image) {
    E_free(nullptr, priv);
    return JS_UNDEFINED;
  }
  // From here on the struct belongs to the image object and is released through freePrivate.
  js_setPrivate(js_objectValue(image), priv);
  return js_objectValue(image);
}

}  // namespace

const js_HostPropertySpec js_documentProperties[] = {{"alinkColor", JS_D_ALINK_COLOR, W},
                                                     {"anchors", JS_D_ANCHORS, R},
                                                     {"bgColor", JS_D_BG_COLOR, W},
                                                     {"cookie", JS_D_COOKIE, W},
                                                     {"domain", JS_D_DOMAIN, W},
                                                     {"fgColor", JS_D_FG_COLOR, W},
                                                     {"forms", JS_D_FORMS, W},
                                                     {"height", JS_D_HEIGHT, R},
                                                     {"images", JS_D_IMAGES, R},
                                                     {"lastModified", JS_D_LAST_MODIFIED, R},
                                                     {"linkColor", JS_D_LINK_COLOR, W},
                                                     {"links", JS_D_LINKS, W},
                                                     {"location", JS_D_LOCATION, W},
                                                     {"referrer", JS_D_REFERRER, R},
                                                     {"title", JS_D_TITLE, R},
                                                     {"URL", JS_D_URL, R},
                                                     {"vlinkColor", JS_D_VLINK_COLOR, W},
                                                     {"width", JS_D_WIDTH, R},
                                                     {nullptr, 0, 0}};

// After the name, the slots are properties, methods, constructor, get, set, mark and free. Only
// the Image class fills the constructor slot.
const js_HostClass js_documentClass = {"Document",  js_documentProperties, kDocumentMethods, nullptr,
                                       documentGet, documentSet,           documentMark,     freePrivate};
// The private pointer is a DOM element that this class does not own and that holds no script value
// for it to mark, so both last hooks are null.
const js_HostClass js_anchorClass = {"Anchor",  kAnchorProperties, nullptr, nullptr,
                                     anchorGet, nullptr,           nullptr, nullptr};
const js_HostClass js_imageClass = {"Image",  kImageProperties, kImageMethods, imageConstruct,
                                    imageGet, imageSet,         imageMark,     freePrivate};

// Returns -1 and leaves size untouched when the page has no box, so callers must set their own
// default. The fields are copied under the lock, and no box pointer outlives it.
int js_getBoxSize(dom_Node* document, int* size) {
  js_DataLock lock;
  lo_Box* box = lo_pageBox(js_sessionOf(document));
  if (!box) return -1;
  size[0] = box->width;
  size[1] = box->height;
  return 0;
}

// The UTF-8 copy is freed here on every path. Without a history node or an address the assignment
// has no effect.
void js_setCookie(js_Context* cx, dom_Node* document, js_Value value) {
  char* text = js_utf8Of(cx, value);
  HST_Node* node = frameNode(document);
  if (text && node && HST_getCurURI(node)) ck_scriptSet(HST_getCurURI(node), text);
  if (text) E_free(nullptr, text);
}

// Has the same contract as js_getBoxSize, but for one node's own box: -1 with xy untouched when
// the node has not been given a box.
int js_getBoxPosition(dom_Node* node, int* xy) {
  js_DataLock lock;
  auto* box = static_cast<lo_Box*>(dom_getLayoutBox(node));
  if (!box) return -1;
  xy[0] = box->x;
  xy[1] = box->y;
  return 0;
}
