// The tree builder: the tokenizer's events become elements and text nodes under the insertion node,
// with the implied-end rules around them, and what a tag means outside the tree: the page's title and
// base, style text, scripts to run or fetch, style-sheet links, script objects for links, forms and
// their controls, and the frameset notice.
#include <cstring>

#include "browser/host/base/HstHistory.h"
#include "browser/host/base/UrlInfo.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/html/HtmlParser.h"
#include "browser/loader/page/PsTask.h"

html_Imports html_imports = {};

namespace {

uint16_t Upper(uint16_t u) { return u >= 'a' && u <= 'z' ? static_cast<uint16_t>(u - 32) : u; }
uint16_t Lower(uint16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<uint16_t>(u + 32) : u; }
bool IsBlank(uint16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n'; }

dom_String html_newString(const uint16_t* units, uint32_t length) {
  return {length, length, const_cast<uint16_t*>(length ? units : nullptr)};
}

bool NameIs(const uint16_t* name, uint32_t length, const char* upper) {
  uint32_t i = 0;
  for (; i < length; ++i)
    if (!upper[i] || Upper(name[i]) != static_cast<uint8_t>(upper[i])) return false;
  return upper[i] == 0;
}

// Whether the units at i (case folded) spell the lower-case word.
bool WordAt(const uint16_t* u, uint32_t n, uint32_t i, const char* word) {
  for (uint32_t k = 0; word[k]; ++k)
    if (i + k >= n || Lower(u[i + k]) != static_cast<uint8_t>(word[k])) return false;
  return true;
}

// The first place at or after `from` where the word stands, passing over "<!--" ... "-->" regions
// (a region never closed runs to the end); n when there is none.
uint32_t FindOutsideComments(const uint16_t* u, uint32_t from, uint32_t n, const char* word) {
  for (uint32_t i = from; i < n; ++i) {
    if (WordAt(u, n, i, "<!--")) {
      uint32_t j = i + 4;
      while (j + 2 < n && !(u[j] == '-' && u[j + 1] == '-' && u[j + 2] == '>')) ++j;
      if (j + 2 >= n) return n;
      i = j + 2;
      continue;
    }
    if (WordAt(u, n, i, word)) return i;
  }
  return n;
}

uint32_t Find(const uint16_t* u, uint32_t from, uint32_t n, const char* word) {
  for (uint32_t i = from; i < n; ++i)
    if (WordAt(u, n, i, word)) return i;
  return n;
}

bool HasGtAfter(const uint16_t* u, uint32_t from, uint32_t n) {
  for (uint32_t i = from; i < n; ++i)
    if (u[i] == '>') return true;
  return false;
}

void MoveCursor(ps_ParserContext* ctx, uint32_t pos) {
  while (ctx->cursor < pos && !html_advance(ctx)) {
  }
}

void Pause(ps_ParserContext* ctx) { ctx->runState = HTML_RUN_PAUSED; }

HST_Node* PageNode(const ps_ParserContext* ctx) {
  return ctx->sessionId ? HST_getNodeBySessionID(static_cast<int>(ctx->sessionId)) : nullptr;
}

// The units as UTF-8 in a new E_malloc block (NUL-terminated); none when out of memory.
char* ToUtf8(const uint16_t* units, uint32_t n) {
  dom_String s = html_newString(units, n);
  return dom_strToUTF8(&s);
}

char* AttrUtf8(dom_Node* element, const char* upperName) {
  dom_String name = dom_strFromASCII(upperName);
  dom_String v = dom_getAttribute(element, &name);
  dom_freeString(&name);
  return v.length ? dom_strToUTF8(&v) : nullptr;
}

// The attribute's value as text units (pointing into the element), empty when absent.
dom_String AttrValue(dom_Node* element, const char* upperName) {
  dom_String name = dom_strFromASCII(upperName);
  dom_String v = dom_getAttribute(element, &name);
  int has = dom_hasAttribute(element, &name);
  dom_freeString(&name);
  return has ? v : dom_String{0, 0, nullptr};
}

// An element's event attributes, held while the script side compiles them: given back when that is
// done, also when the compile finds no memory and the task's out-of-memory path unwinds the thread.
using HeldEventAttrs = E_HeldBy<html_EventAttr, html_freeEventAttrs>;

void* NewObject(int kind, void* parent, dom_Node* element) {
  if (!html_imports.newObject) return nullptr;
  const HeldEventAttrs events{html_collectEventAttrs(element)};
  void* object = html_imports.newObject(kind, parent, element, events.get());
  if (object && element) element->scriptObject = object;
  return object;
}

// ---- Bindings at the end of a start tag

void html_bindInput(ps_ParserContext* ctx, dom_Node* e) {
  if (ctx->formObject) NewObject(html_inputKind(e), ctx->formObject, e);
}

void html_bindLink(ps_ParserContext* ctx, dom_Node* e) { NewObject(HTML_OBJ_LINK, ctx->windowObject, e); }

void html_bindOption(ps_ParserContext* ctx, dom_Node* e) {
  if (ctx->selectObject) NewObject(HTML_OBJ_OPTION, ctx->selectObject, e);
}

// A SELECT in an open form becomes the open select.
void html_bindSelect(ps_ParserContext* ctx, dom_Node* e) {
  if (!ctx->formObject) return;
  if (void* o = NewObject(HTML_OBJ_SELECT, ctx->formObject, e)) ctx->selectObject = o;
}

void html_bindTextarea(ps_ParserContext* ctx, dom_Node* e) {
  if (ctx->formObject) NewObject(HTML_OBJ_TEXTAREA, ctx->formObject, e);
}

// A form object for the insertion node (also after a refused nested FORM); it becomes the open form.
void html_bindForm(ps_ParserContext* ctx) {
  if (void* o = NewObject(HTML_OBJ_FORM, ctx->windowObject, ctx->insertion)) ctx->formObject = o;
}

// The BODY's event attributes become the window's handlers.
void html_bindBodyEvents(ps_ParserContext* ctx) {
  if (!html_imports.setWindowEvents) return;
  const HeldEventAttrs events{html_collectEventAttrs(dom_getBodyElement(ctx->document))};
  html_imports.setWindowEvents(ctx->windowObject, events.get());
}

void html_bindButton(ps_ParserContext* ctx, dom_Node* e) {
  if (!ctx->formObject) return;
  dom_String type = AttrValue(e, "TYPE");
  int kind = HTML_OBJ_SUBMIT;
  if (type.length && dom_strcaseeqC(&type, "button") == 0) kind = HTML_OBJ_BUTTON;
  if (type.length && dom_strcaseeqC(&type, "reset") == 0) kind = HTML_OBJ_RESET;
  NewObject(kind, ctx->formObject, e);
}

void html_baseElement(ps_ParserContext* ctx, dom_Node* e) {
  HST_Node* page = PageNode(ctx);
  if (!page) return;
  if (char* href = AttrUtf8(e, "HREF")) {
    HST_setBaseURI(page, href, static_cast<int>(std::strlen(href)));
    E_free(nullptr, href);
  }
  if (char* target = AttrUtf8(e, "TARGET")) {
    HST_setBaseTarget(page, target, static_cast<int>(std::strlen(target)));
    E_free(nullptr, target);
  }
}

// The document's base for resolving: the base URI, else the page's own.
const char* DocumentBase(HST_Node* page) {
  const char* base = HST_getBaseURI(page);
  return base && *base ? base : HST_getCurURI(page);
}

// Registers an external resource of the page: a node in its list, and unless the loader navigates
// its history, a placeholder child of the page node in the given load state. True when the access
// rule allowed it.
bool RegisterResource(ps_ParserContext* ctx, const char* reference, bool script) {
  HST_Node* page = PageNode(ctx);
  if (!page || !reference || !*reference) return false;
  const char* pageUri = HST_getCurURI(page);
  char* uri = std::strncmp(reference, "http:", 5) == 0 ? nullptr : url_resolve(DocumentBase(page), reference);
  const char* target = uri ? uri : reference;
  const bool allowed = pageUri && html_mayLoad(pageUri, target);
  if (allowed) {
    for (int copy = 0; copy < (ctx->resourceMode == 1 ? 1 : 2); ++copy) {
      HST_Node* node = HST_newNode();
      if (!node) break;
      HST_setCurURI(node, target, static_cast<int>(std::strlen(target)));
      HST_setReferer(node, pageUri, static_cast<int>(std::strlen(pageUri)));
      if (copy == 0) {
        if ((script ? HST_addExternalJS(page, node) : HST_addExternalCSS(page, node)) != 0) HST_freeNode(node);
      } else {
        HST_setState(node, script ? -2 : -3);
        if (HST_addChildNode(page, node) != 0) HST_freeNode(node);
      }
    }
  }
  if (uri) E_free(nullptr, uri);
  return allowed;
}

// An external script: registered, and an inline script being read becomes a requested one.
void html_loadScript(ps_ParserContext* ctx, const char* source) {
  if (RegisterResource(ctx, source, true) && ctx->scriptState == HTML_SCRIPT_INLINE)
    ctx->scriptState = HTML_SCRIPT_EXTERNAL;
}

void html_linkElement(ps_ParserContext* ctx, dom_Node* e) {
  dom_String type = AttrValue(e, "TYPE");
  dom_String rel = AttrValue(e, "REL");
  bool sheet = (type.length && dom_strcaseeqC(&type, "text/css") == 0) ||
               (rel.length && dom_strcaseeqC(&rel, "stylesheet") == 0);
  if (!sheet) return;
  char* href = AttrUtf8(e, "HREF");
  if (!href) return;
  Pause(ctx);
  ctx->linkState = HTML_LINK_FETCHING;
  RegisterResource(ctx, href, false);
  E_free(nullptr, href);
}

// ---- Element contents the tree builder reads itself

// The content of TITLE and NOSCRIPT is read up to their end tag; until that has arrived, the parser
// waits at the start tag, so that a page cut anywhere reads the same.
bool WaitForEndTag(ps_ParserContext* ctx, const char* endTag) {
  uint32_t end = Find(ctx->units, ctx->cursor, ctx->unitCount, endTag);
  if (end < ctx->unitCount && HasGtAfter(ctx->units, end, ctx->unitCount)) return false;
  Pause(ctx);
  html_rewindToTag(ctx);
  return true;
}

// Runs of blanks of the text become one space; leading and trailing ones go.
void html_collapseTitle(const html_Units* text, html_Units* collapsed) {
  for (uint32_t i = 0; i < text->length; ++i) {
    if (IsBlank(text->data[i])) {
      if (collapsed->length && collapsed->data[collapsed->length - 1] != ' ') html_unitsPush(collapsed, ' ');
    } else {
      html_unitsPush(collapsed, text->data[i]);
    }
  }
  if (collapsed->length && collapsed->data[collapsed->length - 1] == ' ') --collapsed->length;
}

void html_title(ps_ParserContext* ctx) {
  if (WaitForEndTag(ctx, "</title") || html_advance(ctx)) return;
  while (IsBlank(html_peek(ctx, 0)))
    if (html_advance(ctx)) return;
  html_Units text;
  html_newUnitVector(&text);
  for (;;) {
    if (WordAt(ctx->units, ctx->unitCount, ctx->cursor, "</title")) break;
    uint16_t u = html_peek(ctx, 0);
    if (u == '&') {
      if (html_charRef(ctx, 0, &text)) break;
      continue;
    }
    html_unitsPush(&text, u);
    if (html_advance(ctx)) break;
  }
  html_Units collapsed;
  html_newUnitVector(&collapsed);
  html_collapseTitle(&text, &collapsed);
  HST_Node* page = PageNode(ctx);
  if (collapsed.length && page)
    if (char* utf8 = ToUtf8(collapsed.data, collapsed.length)) {
      HST_setTitle(page, utf8, static_cast<int>(std::strlen(utf8)));
      E_free(nullptr, utf8);
    }
  html_unitsFree(&text);
  html_unitsFree(&collapsed);
}

void html_skipNoscript(ps_ParserContext* ctx) {
  if (WaitForEndTag(ctx, "</noscript")) return;
  uint32_t at = Find(ctx->units, ctx->cursor, ctx->unitCount, "</noscript");
  if (at == ctx->unitCount) {
    MoveCursor(ctx, ctx->unitCount);
    return;
  }
  MoveCursor(ctx, at + 10);
  while (IsBlank(html_peek(ctx, 0)))
    if (html_advance(ctx)) return;
}

void html_scriptAttribute(ps_ParserContext* ctx, const html_Token* t) {
  const uint16_t* v = t->value;
  uint32_t n = t->valueLength;
  if (NameIs(t->name, t->nameLength, "CHARSET")) {
    if (html_valueIs("iso-2022-jp", v, n) || html_valueIs("iso-2022-jp-2", v, n))
      ctx->scriptCharset = 1;
    else if (html_valueIs("shift_jis", v, n) || html_valueIs("x-sjis", v, n))
      ctx->scriptCharset = 2;
    else if (html_valueIs("euc-jp", v, n) || html_valueIs("x-euc-jp", v, n))
      ctx->scriptCharset = 3;
    else
      ctx->scriptCharset = 2;
  } else if (NameIs(t->name, t->nameLength, "SRC")) {
    if (ctx->scriptSource || !n) return;
    auto* s = static_cast<char*>(E_malloc(nullptr, n + 1));
    if (!s) return;
    for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(v[i] & 0xFF);
    s[n] = 0;
    ctx->scriptSource = s;
  } else if (NameIs(t->name, t->nameLength, "LANGUAGE")) {
    if (ctx->scriptKind == 0)
      ctx->scriptKind =
          html_valueStartsWith("javascript", v, n, 10) || html_valueStartsWith("jscript", v, n, 7) ? 1 : 2;
  } else if (NameIs(t->name, t->nameLength, "TYPE")) {
    ctx->scriptKind = html_valueIs("text/javascript", v, n) ? 1 : 2;
  }
}

// Where "</script" stands after the cursor, outside comments, with a ">" somewhere after it; the unit
// count when that is not buffered yet.
uint32_t html_scriptEndBuffered(const ps_ParserContext* ctx) {
  const uint32_t n = ctx->unitCount;
  uint32_t end = FindOutsideComments(ctx->units, ctx->cursor, n, "</script");
  return end < n && HasGtAfter(ctx->units, end, n) ? end : n;
}

// Moves the cursor past the end tag that closes this SCRIPT element and the blanks after it: nested
// starts are counted, comments passed over.
void html_skipToEndTag(ps_ParserContext* ctx) {
  const uint16_t* u = ctx->units;
  const uint32_t n = ctx->unitCount;
  uint32_t depth = 1, i = ctx->cursor;
  for (; i < n; ++i) {
    if (WordAt(u, n, i, "<!--")) {
      uint32_t j = Find(u, i + 4, n, "-->");
      i = j == n ? n : j + 2;
      continue;
    }
    if (WordAt(u, n, i, "<script")) ++depth;
    if (WordAt(u, n, i, "</script") && --depth == 0) break;
  }
  uint32_t at = i < n ? i + 8 : n;
  while (at < n && IsBlank(u[at])) ++at;
  MoveCursor(ctx, at);
}

// At the ">" of a SCRIPT start tag.
void html_scriptContent(ps_ParserContext* ctx) {
  if (ctx->scriptSource) {
    if (ctx->scriptKind != 2) html_loadScript(ctx, ctx->scriptSource);
    E_free(nullptr, ctx->scriptSource);
    ctx->scriptSource = nullptr;
  }
  const uint16_t* u = ctx->units;
  const uint32_t n = ctx->unitCount;
  uint32_t end = html_scriptEndBuffered(ctx);
  if (end == n) {
    ctx->waitState = HTML_WAIT_SCRIPT;
    Pause(ctx);
    return;
  }
  if (ctx->scriptKind == 2) {
    html_skipToEndTag(ctx);
    ctx->waitState = HTML_WAIT_NORMAL;
    ctx->scriptState = HTML_SCRIPT_NONE;
    ctx->runState = HTML_RUN_RUNNING;
    return;
  }
  if (html_advance(ctx)) return;
  while (IsBlank(html_peek(ctx, 0)) && ctx->cursor < end)
    if (html_advance(ctx)) return;
  if (ctx->scriptState == HTML_SCRIPT_INLINE) {
    ctx->scriptText.length = 0;
    if (end > ctx->cursor) html_unitsAppend(&ctx->scriptText, u + ctx->cursor, end - ctx->cursor);
  }
  MoveCursor(ctx, end);
}

void html_styleAttribute(ps_ParserContext* ctx, const html_Token* t) {
  ctx->styleKind = NameIs(t->name, t->nameLength, "TYPE") && !html_valueIs("text/css", t->value, t->valueLength)
                       ? HTML_STYLE_OTHER
                       : HTML_STYLE_CSS;
}

// Where "</style" stands after the cursor with a ">" somewhere after it; the unit count when that is
// not buffered yet.
uint32_t html_styleEndBuffered(const ps_ParserContext* ctx) {
  const uint32_t n = ctx->unitCount;
  uint32_t end = Find(ctx->units, ctx->cursor, n, "</style");
  return end < n && HasGtAfter(ctx->units, end, n) ? end : n;
}

// Pauses with the cursor back on the "<style" start tag, so the whole element is read again once
// more input has arrived.
void html_rewindToStyle(ps_ParserContext* ctx) {
  Pause(ctx);
  html_rewindToTag(ctx);
}

void html_styleContent(ps_ParserContext* ctx) {
  const uint16_t* u = ctx->units;
  const uint32_t n = ctx->unitCount;
  uint32_t end = html_styleEndBuffered(ctx);
  if (end == n) {
    html_rewindToStyle(ctx);
    return;
  }
  if (html_advance(ctx)) return;
  while (IsBlank(html_peek(ctx, 0)) && ctx->cursor < end)
    if (html_advance(ctx)) return;
  if (ctx->styleKind == HTML_STYLE_CSS) {
    html_Units text;
    html_newUnitVector(&text);
    for (uint32_t i = ctx->cursor; i < end; ++i) {
      if (WordAt(u, end, i, "<!--")) {
        i += 3;
      } else if (WordAt(u, end, i, "-->")) {
        i += 2;
      } else {
        html_unitsPush(&text, u[i]);
      }
    }
    html_applyStyleText(ctx->sessionId, text.data, text.length);
    html_unitsFree(&text);
  }
  MoveCursor(ctx, end);
}

// The end tag of TEXTAREA: "</textarea" then ">", from `from` within `limit`; limit when none.
uint32_t TextareaEnd(const ps_ParserContext* ctx, uint32_t from, uint32_t limit) {
  for (uint32_t i = from; i < limit; ++i)
    if (WordAt(ctx->units, limit, i, "</textarea") && i + 10 < limit && ctx->units[i + 10] == '>') return i;
  return limit;
}

void html_textareaStart(ps_ParserContext* ctx, const html_Token* t) {
  if (TextareaEnd(ctx, ctx->cursor, ctx->unitCount) == ctx->unitCount) {
    Pause(ctx);
    html_countClose(ctx, ctx->current);
    html_rewindToTag(ctx);
    return;
  }
  html_createElement(ctx, t->name, t->nameLength);
}

void html_textareaText(ps_ParserContext* ctx) {
  if (html_advance(ctx)) return;
  if (html_peek(ctx, 0) == '\r' && html_advance(ctx)) return;
  if (html_peek(ctx, 0) == '\n' && html_advance(ctx)) return;
  // The end tag is looked for in all the input (the start tag waited for it), so a text area that
  // arrived in several blocks still keeps its whole text.
  uint32_t end = TextareaEnd(ctx, ctx->cursor, ctx->unitCount);
  if (end > ctx->cursor) {
    html_createText(ctx, ctx->units + ctx->cursor, end - ctx->cursor);
    MoveCursor(ctx, end);
  }
}

// A FORM start tag inside an open form makes no element: the rest of the tag is skipped.
bool html_formAllowed(ps_ParserContext* ctx) {
  if (html_openCount(ctx, ctx->current) <= 1) return true;
  while (html_peek(ctx, 0) != '>')
    if (html_advance(ctx)) break;
  ctx->openCounts[HTML_FORM] = 1;
  return false;
}

void Binding(ps_ParserContext* ctx, dom_Node* e) {
  switch (ctx->current->id) {
    case HTML_A:
    case HTML_AREA: html_bindLink(ctx, e); break;
    case HTML_BASE: html_baseElement(ctx, e); break;
    case HTML_BUTTON: html_bindButton(ctx, e); break;
    case HTML_IMG: html_bindImage(ctx, e); break;
    case HTML_INPUT: html_bindInput(ctx, e); break;
    case HTML_LINK:
      html_linkElement(ctx, e);
      html_advance(ctx);
      break;
    case HTML_OPTION: html_bindOption(ctx, e); break;
    case HTML_SELECT: html_bindSelect(ctx, e); break;
    default: break;
  }
}

void StartTagEnd(ps_ParserContext* ctx, dom_Node* created) {
  if (!created) return;
  Binding(ctx, created);
  if (ctx->current->endKind == 2 && ctx->insertion == created) ctx->insertion = dom_getParentNode(created);
}

void html_checkNodeLimit(ps_ParserContext* ctx) { ++ctx->nodeCount; }

}  // namespace

int html_inputKind(dom_Node* e) {
  static constexpr struct {
    const char* type;
    int kind;
  } kTypes[] = {{"button", HTML_OBJ_BUTTON},     {"checkbox", HTML_OBJ_CHECKBOX}, {"text", HTML_OBJ_TEXT},
                {"submit", HTML_OBJ_SUBMIT},     {"reset", HTML_OBJ_RESET},       {"radio", HTML_OBJ_RADIO},
                {"password", HTML_OBJ_PASSWORD}, {"hidden", HTML_OBJ_HIDDEN},     {"image", HTML_OBJ_SUBMIT},
                {"file", HTML_OBJ_FILE_UPLOAD}};
  int kind = HTML_OBJ_TEXT;
  dom_String type = AttrValue(e, "TYPE");
  if (type.length)
    for (const auto& t : kTypes)
      if (dom_strcaseeqC(&type, t.type) == 0) {
        kind = t.kind;
        break;
      }
  return kind;
}

dom_Node* html_createElement(ps_ParserContext* ctx, const uint16_t* name, uint32_t length) {
  if (!ctx->insertion || !ctx->document) return nullptr;
  uint16_t upper[HTML_NAME_MAX];
  if (length > HTML_NAME_MAX) length = HTML_NAME_MAX;
  for (uint32_t i = 0; i < length; ++i) upper[i] = Upper(name[i]);
  dom_String s = html_newString(upper, length);
  dom_Node* e = dom_createElement(ctx->document, &s);
  if (!e) return nullptr;
  if (!dom_appendChild(ctx->insertion, e)) return nullptr;  // stays an orphan of the document
  ctx->insertion = e;
  html_checkNodeLimit(ctx);
  return e;
}

dom_Node* html_createText(ps_ParserContext* ctx, const uint16_t* units, uint32_t length) {
  if (!ctx->insertion || !ctx->document) return nullptr;
  dom_String s = html_newString(units, length);
  dom_Node* t = dom_createTextNode(ctx->document, &s);
  if (!t || !dom_appendChild(ctx->insertion, t)) return nullptr;
  html_checkNodeLimit(ctx);
  return t;
}

void html_setAttribute(dom_Node* node, const uint16_t* name, uint32_t nameLength, const uint16_t* value,
                       uint32_t valueLength) {
  if (!node || nameLength > HTML_NAME_MAX) return;
  uint16_t upper[HTML_NAME_MAX];
  for (uint32_t i = 0; i < nameLength; ++i) upper[i] = Upper(name[i]);
  dom_String n = html_newString(upper, nameLength);
  if (dom_hasAttribute(node, &n)) return;  // the first occurrence wins
  dom_String v = html_newString(value, value ? valueLength : 0);
  dom_setAttribute(node, &n, &v);
}

namespace {

// An event attribute: a name of two units or more beginning with "on" in any case.
bool html_isEventAttr(const dom_String& name) {
  return name.length >= 2 && Lower(name.data[0]) == 'o' && Lower(name.data[1]) == 'n';
}

}  // namespace

html_EventAttr* html_collectEventAttrs(dom_Node* element) {
  dom_NamedNodeMap* map = element ? dom_getAttributes(element) : nullptr;
  if (!map) return nullptr;
  auto* list = static_cast<html_EventAttr*>(E_calloc(nullptr, sizeof(html_EventAttr) * (HTML_EVENT_ATTR_MAX + 1)));
  if (!list) return nullptr;
  int k = 0;
  const uint32_t count = dom_mapLength(map);
  for (uint32_t i = 0; i < count && k < HTML_EVENT_ATTR_MAX; ++i) {
    dom_Node* a = dom_mapItem(map, i);
    dom_String name = dom_getAttrName(a);
    if (!html_isEventAttr(name)) continue;
    dom_String value = dom_getAttrValue(a);
    auto* n = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{name.length} + 1) * 2));
    auto* v = static_cast<uint16_t*>(E_malloc(nullptr, (size_t{value.length} + 1) * 2));
    if (!n || !v) {
      if (n) E_free(nullptr, n);
      if (v) E_free(nullptr, v);
      html_freeEventAttrs(list);
      return nullptr;
    }
    if (name.length) std::memcpy(n, name.data, size_t{name.length} * 2);
    if (value.length) std::memcpy(v, value.data, size_t{value.length} * 2);
    n[name.length] = 0;
    v[value.length] = 0;
    list[k++] = {n, v};
  }
  return list;
}

void html_freeEventAttrs(html_EventAttr* list) {
  if (!list) return;
  for (html_EventAttr* p = list; p->name; ++p) {
    E_free(nullptr, p->name);
    E_free(nullptr, p->value);
  }
  E_free(nullptr, list);
}

void html_bindWindow(ps_ParserContext* ctx, void* parentWindow) {
  if (!html_imports.newObject || !ctx->document) return;
  void* w = html_imports.newObject(HTML_OBJ_WINDOW, parentWindow, ctx->document, nullptr);
  ctx->windowObject = w;
  if (w) ctx->document->scriptObject = w;
}

void html_bindImage(ps_ParserContext* ctx, dom_Node* element) { NewObject(HTML_OBJ_IMAGE, ctx->windowObject, element); }

void html_applyStyleText(uint32_t sessionId, const uint16_t* text, uint32_t length) {
  HST_Node* page = sessionId ? HST_getNodeBySessionID(static_cast<int>(sessionId)) : nullptr;
  if (!page || !html_imports.parseStyleText) return;
  // The page-loading task's style mutex: the layout reads the same style sheets.
  OS_mutex_t mutex = ps_mutex;
  if (mutex) OS_mutex_lock(mutex);
  void* sheets = html_imports.parseStyleText(HST_getStyleSheets(page), text, length);
  HST_setStyleSheets(page, sheets);
  if (mutex) OS_mutex_unlock(mutex);
}

int html_scriptEndInBytes(const uint8_t* b, uint32_t n) {
  if (!b) return 0;
  auto word = [&](uint32_t i, const char* w) {
    for (uint32_t k = 0; w[k]; ++k) {
      if (i + k >= n) return false;
      uint8_t c = b[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
      if (c != static_cast<uint8_t>(w[k])) return false;
    }
    return true;
  };
  for (uint32_t i = 0; i < n; ++i) {
    if (word(i, "<!--")) {
      uint32_t j = i + 4;
      while (j + 2 < n && !(b[j] == '-' && b[j + 1] == '-' && b[j + 2] == '>')) ++j;
      if (j + 2 >= n) return 0;
      i = j + 2;
      continue;
    }
    if (word(i, "</script"))
      for (uint32_t j = i + 8; j < n; ++j)
        if (b[j] == '>') return 2;
  }
  return 0;
}

void html_buildPlainText(ps_ParserContext* ctx) {
  static constexpr uint16_t kPre[] = {'P', 'R', 'E'};
  if (!html_createElement(ctx, kPre, 3) || !ctx->unitCount) return;
  html_createText(ctx, ctx->units + ctx->cursor, ctx->unitCount - ctx->cursor);
  MoveCursor(ctx, ctx->unitCount);
}

int html_mayLoad(const char* page, const char* resource) {
  url_Info* p = url_parse(page);
  url_Info* r = url_parse(resource);
  int allowed = p && r;
  if (allowed) {
    bool pageFile = p->scheme && std::strcmp(p->scheme, "file:") == 0;
    bool resourceFile = r->scheme && std::strcmp(r->scheme, "file:") == 0;
    // A page from the memory stick loads only from the memory stick; a page from the network never
    // loads local files.
    if (pageFile && url_getDevice(p) == 1) allowed = resourceFile && url_getDevice(r) == 1;
    if (resourceFile && !pageFile) allowed = 0;
  }
  url_free(p);
  url_free(r);
  return allowed;
}

void html_handleToken(ps_ParserContext* ctx, const html_Token* t) {
  const html_Element* e = ctx->current;
  if (t->kind == HTML_TOKEN_TEXT) {
    html_createText(ctx, t->value, t->valueLength);
    return;
  }
  switch (e->id) {
    case HTML_BODY:
      if (t->kind == HTML_TOKEN_ATTR || t->kind == HTML_TOKEN_ATTR_VALUE) {
        if (ctx->insertion)
          html_setAttribute(dom_getBodyElement(ctx->document), t->name, t->nameLength, t->value, t->valueLength);
      } else if (t->kind == HTML_TOKEN_END) {
        html_bindBodyEvents(ctx);
      }
      return;
    case HTML_HTML:
    case HTML_HEAD:
    case HTML_FRAME:
    case HTML_NOFRAMES: return;
    case HTML_FRAMESET:
      if (t->kind == HTML_TOKEN_START)
        (html_imports.notifyFrameset ? html_imports.notifyFrameset : ps_notifyFrameset)();
      return;
    case HTML_SCRIPT:
      switch (t->kind) {
        case HTML_TOKEN_START:
          ctx->scriptState = HTML_SCRIPT_INLINE;
          ctx->scriptKind = 0;
          break;
        case HTML_TOKEN_START_END: html_scriptContent(ctx); break;
        case HTML_TOKEN_END:
          if (!html_advance(ctx) &&
              (ctx->scriptState == HTML_SCRIPT_INLINE || ctx->scriptState == HTML_SCRIPT_EXTERNAL))
            Pause(ctx);
          break;
        default: html_scriptAttribute(ctx, t); break;
      }
      return;
    case HTML_STYLE:
      switch (t->kind) {
        case HTML_TOKEN_START: ctx->styleKind = HTML_STYLE_CSS; break;
        case HTML_TOKEN_START_END: html_styleContent(ctx); break;
        case HTML_TOKEN_END: html_advance(ctx); break;
        default: html_styleAttribute(ctx, t); break;
      }
      return;
    case HTML_TITLE:
      if (t->kind == HTML_TOKEN_START_END) html_title(ctx);
      return;
    case HTML_NOSCRIPT:
      if (t->kind == HTML_TOKEN_START_END) html_skipNoscript(ctx);
      return;
    case HTML_TEXTAREA:
      switch (t->kind) {
        case HTML_TOKEN_START: html_textareaStart(ctx, t); break;
        case HTML_TOKEN_START_END:
          if (ctx->runState != HTML_RUN_PAUSED && ctx->insertion &&
              html_lookupElementOfNode(ctx->insertion)->id == HTML_TEXTAREA) {
            dom_Node* area = ctx->insertion;
            html_textareaText(ctx);
            html_bindTextarea(ctx, area);
          }
          break;
        case HTML_TOKEN_END: html_endRules(ctx); break;
        default: html_setAttribute(ctx->insertion, t->name, t->nameLength, t->value, t->valueLength); break;
      }
      return;
    case HTML_FORM:
      switch (t->kind) {
        case HTML_TOKEN_START:
          if (html_formAllowed(ctx)) {
            html_startRules(ctx);
            html_createElement(ctx, t->name, t->nameLength);
          }
          break;
        case HTML_TOKEN_START_END: html_bindForm(ctx); break;
        case HTML_TOKEN_END: html_endRules(ctx); break;
        default: html_setAttribute(ctx->insertion, t->name, t->nameLength, t->value, t->valueLength); break;
      }
      return;
    default: break;
  }
  switch (t->kind) {
    case HTML_TOKEN_START:
      html_startRules(ctx);
      ctx->created = html_createElement(ctx, t->name, t->nameLength);
      ctx->madeNode = ctx->created;
      ctx->madeId = e->id;
      break;
    case HTML_TOKEN_START_END:
      StartTagEnd(ctx, ctx->created);
      ctx->created = nullptr;
      break;
    case HTML_TOKEN_END:
      if (e->endKind != 2) html_endRules(ctx);
      break;
    default: html_setAttribute(ctx->insertion, t->name, t->nameLength, t->value, t->valueLength); break;
  }
}

html_ParserList* html_newParserList() {
  return static_cast<html_ParserList*>(E_calloc(nullptr, sizeof(html_ParserList)));
}

int html_addParser(html_ParserList* list, ps_ParserContext* ctx) {
  if (!list || !ctx) return 0;
  if (list->count == list->capacity) {
    uint32_t cap = list->capacity ? list->capacity * 2 : 4;
    void* p = E_realloc(nullptr, list->items, sizeof(ps_ParserContext*) * cap);
    if (!p) return 0;
    list->items = static_cast<ps_ParserContext**>(p);
    list->capacity = cap;
  }
  list->items[list->count++] = ctx;
  return 1;
}

ps_ParserContext* html_findParser(html_ParserList* list, uint32_t sessionId) {
  if (!list) return nullptr;
  for (uint32_t i = list->count; i-- > 0;)
    if (list->items[i]->sessionId == sessionId) return list->items[i];
  return nullptr;
}

void html_freeParserList(html_ParserList* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->count; ++i) html_freeParser(list->items[i]);
  if (list->items) E_free(nullptr, list->items);
  E_free(nullptr, list);
}
