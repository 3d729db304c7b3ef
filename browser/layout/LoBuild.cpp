// Box construction: the dispatch over the element table, the close handlers, the attribute and text
// helpers and the attribute steps shared by the builders.
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoPicture.h"

#include <climits>
#include <cstring>

#include "browser/host/os/EMem.h"
#include "browser/host/view/ColValue.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoElements.h"
#include "browser/layout/LoTask.h"
#include "browser/layout/css/CssStyle.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// Maps DOM nodes to layout boxes: a tag name is looked up in the element table and the builder
// found there makes the box, while a second table supplies the handler that runs when an element
// is left. The attribute steps below read HTML attributes through lo_getAttrText or lo_getAttrInt
// and write the result into the box's style. They belong before lo_cascade, so that CSS can
// override them. This flag is shared by all dispatches: it stays set from lo_setInsideObject until
// lo_clearInsideObject, and meanwhile only PARAM gets through.
bool gInsideObject = false;

constexpr int kNameMax = 85;  // characters of an element or attribute name that are looked at

// Only a to z are folded; every other unit, accented letters included, compares as it stands.
uint16_t foldUnit(uint16_t u) { return u >= 'a' && u <= 'z' ? uint16_t(u - 'a' + 'A') : u; }

// Orders a UTF-16 name against an upper-case ASCII entry name, letters folded.
int compareName(const uint16_t* name, uint32_t length, const char* entry) {
  uint32_t i = 0;
  for (; i < length && entry[i]; ++i) {
    // Both sides are widened to int, so the sign is right for units above 0xFF too. "td" against
    // "TABLE" passes T, then gives 'D' - 'A' = 3: the name sorts later.
    const int d = int(foldUnit(name[i])) - int(uint8_t(entry[i]));
    if (d) return d;
  }
  // One string is a prefix of the other here, and the shorter sorts first: "TABLE" against "TA"
  // gives 1, "TA" against "TABLE" gives -1.
  if (i < length) return 1;
  return entry[i] ? -1 : 0;
}

const lo_ElementEntry* findEntry(const uint16_t* name, uint32_t length) {
  if (!name || length == 0) return nullptr;
  // The binary search relies on lo_elementTable being in ascending byte order with upper-case
  // names. Only the looked-up name is folded, so an entry with a lower-case letter would not be
  // found.
  int low = 0, high = LO_ELEMENT_ENTRIES - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = compareName(name, length, lo_elementTable[middle].name);
    if (order == 0) return &lo_elementTable[middle];
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return nullptr;
}

const lo_ElementEntry* entryOf(dom_Node* node) {
  // Text and other non-element nodes end up without an entry, which the dispatch turns into the
  // text builder.
  if (dom_getNodeType(node) != DOM_ELEMENT_NODE) return nullptr;
  const dom_String name = dom_getTagName(node);
  return findEntry(name.data, name.length);
}

// An attribute name as a DOM string over a caller's buffer (no allocation).
dom_String attrName(const char* name, uint16_t (&buffer)[kNameMax + 1]) {
  // The string returned points into the caller's buffer and is good only as long as that buffer
  // lives. A name beyond 85 characters is cut.
  uint32_t n = 0;
  for (; name[n] && n < kNameMax; ++n) buffer[n] = uint8_t(name[n]);
  buffer[n] = 0;
  return dom_String{n, n, buffer};
}

bool hasAttribute(dom_Node* element, const char* name) {
  uint16_t buffer[kNameMax + 1];
  const dom_String n = attrName(name, buffer);
  return dom_hasAttribute(element, &n) == 1;
}

dom_String attrValue(dom_Node* element, const char* name) {
  uint16_t buffer[kNameMax + 1];
  const dom_String n = attrName(name, buffer);
  return dom_getAttribute(element, &n);
}

bool isSpace(uint16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == '\f' || u == '\v'; }

// Two opposite edges from an integer attribute; a missing one changes nothing.
void edgeStep(dom_Node* element, const char* name, int16_t (&edges)[CSS_SIDE_COUNT], int first, int second) {
  // lo_getAttrInt keeps -1 for a missing value and turns negative numbers into 0, so "-5" sets
  // both edges to 0 rather than being skipped.
  const int v = lo_getAttrInt(element, name);
  if (v < 0) return;
  edges[first] = edges[second] = int16_t(v > INT16_MAX ? INT16_MAX : v);
}

uint32_t attrColour(dom_Node* element, const char* name, bool* found) {
  char* text = lo_getAttrText(element, name);
  *found = text != nullptr;
  // found is what tells a missing attribute from a colour whose value is 0.
  if (!text) return 0;
  const uint32_t colour = uint32_t(col_parse(text));
  E_free(nullptr, text);
  return colour;
}

void colourStep(dom_Node* element, const char* name, uint32_t* field) {
  bool found = false;
  const uint32_t c = attrColour(element, name, &found);
  if (found) *field = c;
}

void sizeStep(dom_Node* element, lo_Box* box, const char* name, int32_t css_Style::*field, uint32_t mask, uint32_t px,
              uint32_t percent) {
  char* text = lo_getAttrText(element, name);
  if (!text) return;
  // The text is needed beside the number because parsing stops at the percent sign: "50%" gives 50
  // here, and strchr below then picks the percent unit.
  const int value = lo_getAttrInt(element, name);
  css_Style* s = box->style;
  s->*field = value < 0 ? 0 : value > LO_MAX_LENGTH ? LO_MAX_LENGTH : value;
  // Width and height share sizeUnits, so only the bits under this dimension's mask are replaced.
  s->sizeUnits = (s->sizeUnits & ~mask) | (std::strchr(text, '%') ? percent : px);
  E_free(nullptr, text);
}

}  // namespace

// ---- Dispatch

lo_Builder lo_findBuilder(const uint16_t* name, uint32_t length) {
  const lo_ElementEntry* e = findEntry(name, length);
  return e ? e->build : lo_buildText;
}

int lo_elementIdOf(dom_Node* node) {
  const lo_ElementEntry* e = entryOf(node);
  return e ? int(e->id) : int(LO_EL_NONE);
}

void lo_clearInsideObject() { gInsideObject = false; }
void lo_setInsideObject() { gInsideObject = true; }

lo_Box* lo_dispatchElement(dom_Node* node, lo_Box* parent, lo_Box* after) {
  const lo_ElementEntry* e = entryOf(node);
  const int id = e ? int(e->id) : int(LO_EL_NONE);
  // Text nodes have the id LO_EL_NONE, so white space between frames is dropped here as well.
  if (parent && parent->elementId == LO_EL_FRAMESET && id != LO_EL_FRAME && id != LO_EL_FRAMESET) return nullptr;
  if (gInsideObject && id != LO_EL_PARAM) return nullptr;
  return (e ? e->build : lo_buildText)(node, parent, after);
}

void lo_closeElement(dom_Node* node, lo_Box* box) {
  if (dom_getNodeType(node) != DOM_ELEMENT_NODE) return;
  const dom_String name = dom_getTagName(node);
  for (const lo_CloseEntry& c : lo_closeTable) {
    // compareName folds the tag name, so the close table must hold upper-case names too. The box
    // is passed on unchecked; handlers such as lo_closeSelect test it for NULL themselves.
    if (std::strlen(c.name) == name.length && compareName(name.data, name.length, c.name) == 0) {
      c.close(node, box);
      return;
    }
  }
}

void lo_cascade(dom_Node* element, lo_Box* box) {
  // Sheets go first so that the element's own STYLE attribute has the later word.
  css_applyStyleSheets(element, box);
  css_applyInlineStyle(element, box);
}

// ---- Attribute and text helpers

char* lo_getAttrText(dom_Node* element, const char* name) {
  if (!element) return nullptr;
  const dom_String v = attrValue(element, name);
  // Missing and empty look the same to the caller; where the difference matters, as for an
  // OPTION's VALUE, lo_hasAttrName is asked as well.
  if (v.length == 0) return nullptr;
  return dom_strToUTF8(&v);
}

int lo_getAttrInt(dom_Node* element, const char* name) {
  if (!element) return -1;
  const dom_String v = attrValue(element, name);
  if (v.length == 0) return -1;
  uint32_t i = 0;
  while (i < v.length && isSpace(v.data[i])) ++i;
  bool negative = false;
  // The sign is consumed whichever it is. " +12px" skips the space and the plus, then stops at p
  // with 12; "abc" has no digits and gives 0.
  if (i < v.length && (v.data[i] == '+' || v.data[i] == '-')) negative = v.data[i++] == '-';
  long long value = 0;
  for (; i < v.length && v.data[i] >= '0' && v.data[i] <= '9'; ++i) {
    value = value * 10 + (v.data[i] - '0');
    // Clamping after every digit keeps value * 10 far inside long long, however many digits
    // follow.
    if (value > INT_MAX) value = INT_MAX;
  }
  // Negative numbers become 0 so that -1 can only mean that there is no value.
  return negative ? 0 : int(value);
}

// Success is 0, not true: callers must compare with 0 instead of testing the result as a boolean.
int lo_hasAttrName(dom_Node* element, const char* name) { return element && hasAttribute(element, name) ? 0 : -1; }

dom_Node* lo_getDocument(dom_Node* node) {
  if (!node) return nullptr;
  // A document node has no owner document in the DOM, so it is answered itself.
  return dom_getNodeType(node) == DOM_DOCUMENT_NODE ? node : dom_getOwnerDocument(node);
}

char* lo_getTextContent(dom_Node* node) {
  char* joined = nullptr;
  size_t size = 0;
  for (dom_Node* n = dom_getFirstChild(node); n; n = dom_nextInTree(n, node)) {
    if (dom_getNodeType(n) != DOM_TEXT_NODE) continue;
    const dom_String data = dom_getData(n);
    char* text = dom_strToUTF8(&data);
    if (!text) break;
    const size_t length = std::strlen(text);
    // size leaves out the terminator, so the next text overwrites it: "ab" then "c" asks for 3
    // bytes, then 4, and copies at offset 2.
    auto* grown = static_cast<char*>(E_realloc(nullptr, joined, size + length + 1));
    // joined is replaced only on success; otherwise the loop ends and the caller gets the text
    // gathered so far.
    if (!grown) {
      E_free(nullptr, text);
      break;
    }
    joined = grown;
    std::memcpy(joined + size, text, length + 1);
    size += length;
    E_free(nullptr, text);
  }
  return joined;
}

char* lo_getCollapsedText(dom_Node* node) {
  char* text = lo_getTextContent(node);
  if (!text) return nullptr;
  // The text is rewritten in place, which works because out never runs ahead of i. "  a \n b "
  // becomes "a b"; text of white space alone becomes an empty string, not NULL.
  size_t out = 0;
  bool blank = true;  // drops leading white space
  for (size_t i = 0; text[i]; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!blank) text[out++] = ' ';
      blank = true;
    } else {
      text[out++] = c;
      blank = false;
    }
  }
  // Runs were already reduced to one space, so at most one can be left at the end.
  if (out > 0 && text[out - 1] == ' ') --out;
  text[out] = 0;
  return text;
}

const char* lo_elementName(dom_Node* node) {
  // A unit takes at most three bytes, so 85 of them plus the terminator fill exactly 256. The next
  // call overwrites the buffer, so a name that must last has to be copied.
  static char buffer[256];
  if (!node || dom_getNodeType(node) != DOM_ELEMENT_NODE) return nullptr;
  const dom_String name = dom_getTagName(node);
  size_t out = 0;
  for (uint32_t i = 0; i < name.length && i < kNameMax; ++i) {
    const uint16_t u = name.data[i];
    if (u < 0x80) {
      buffer[out++] = char(u);
    } else if (u < 0x800) {
      buffer[out++] = char(0xC0 | (u >> 6));
      buffer[out++] = char(0x80 | (u & 0x3F));
    } else {
      buffer[out++] = char(0xE0 | (u >> 12));
      buffer[out++] = char(0x80 | ((u >> 6) & 0x3F));
      buffer[out++] = char(0x80 | (u & 0x3F));
    }
  }
  buffer[out] = 0;
  return buffer;
}

lo_UTF16* lo_newUTF16(const char* bytes, uint32_t length) {
  // Header and units share one block, with room for a terminating unit that calloc leaves at zero.
  auto* t = static_cast<lo_UTF16*>(E_calloc(nullptr, sizeof(lo_UTF16) + 2 * (size_t(length) + 1)));
  if (!t) return nullptr;
  t->units = reinterpret_cast<uint16_t*>(t + 1);
  t->allocated = length + 1;
  t->length = length;
  // The cast stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (uint32_t i = 0; i < length; ++i) t->units[i] = uint8_t(bytes[i]);
  return t;
}

void lo_freeUTF16(lo_UTF16* text) {
  // units points into the same block, so this one call frees everything.
  if (text) E_free(nullptr, text);
}

// ---- Attribute steps

void lo_attrBlockAlign(dom_Node* element, lo_Box* box) {
  char* v = lo_getAttrText(element, "ALIGN");
  if (!v) return;
  // Any other value, JUSTIFY included, counts as left; only a missing or empty ALIGN leaves the
  // alignment alone.
  box->style->textAlign = lo_keyIs(v, "CENTER")  ? CSS_ALIGN_CENTER
                          : lo_keyIs(v, "RIGHT") ? CSS_ALIGN_RIGHT
                                                 : CSS_ALIGN_LEFT;
  E_free(nullptr, v);
}

void lo_attrReplacedAlign(dom_Node* element, lo_Box* box) {
  char* v = lo_getAttrText(element, "ALIGN");
  if (!v) return;
  css_Style* s = box->style;
  if (lo_keyIs(v, "LEFT"))
    s->floatSide = CSS_FLOAT_LEFT;
  else if (lo_keyIs(v, "RIGHT"))
    s->floatSide = CSS_FLOAT_RIGHT;
  else if (lo_keyIs(v, "TOP"))
    s->verticalAlign = CSS_VALIGN_TOP;
  else if (lo_keyIs(v, "MIDDLE") || lo_keyIs(v, "CENTER"))
    s->verticalAlign = CSS_VALIGN_MIDDLE;
  else
    s->verticalAlign = CSS_VALIGN_BOTTOM;
  // The flow has to agree with the float side. The style is tested rather than the attribute, so a
  // box that was already floating is moved to the float flow too.
  if (s->floatSide != CSS_FLOAT_NONE) box->flow = LO_FLOW_FLOAT;
  E_free(nullptr, v);
}

void lo_attrBgColor(dom_Node* element, lo_Box* box) {
  bool found = false;
  const uint32_t c = attrColour(element, "BGCOLOR", &found);
  if (!found) return;
  box->style->bgColor = c;
  // The flag records that a background was given, since a colour of 0 cannot show that by itself.
  box->style->bgSet = 1;
}

void lo_attrBackground(dom_Node* element, lo_Box* box) {
  char* reference = lo_getAttrText(element, "BACKGROUND");
  if (!reference) return;
  lo_requestBackground(box, reference);
  E_free(nullptr, reference);
}

void lo_attrBorder(dom_Node* element, lo_Box* box) {
  const int v = lo_getAttrInt(element, "BORDER");
  if (v < 0) return;
  for (int side = 0; side < CSS_SIDE_COUNT; ++side) {
    box->style->borderWidth[side] = int16_t(v > INT16_MAX ? INT16_MAX : v);
    // BORDER=0 sets the widths to 0 but leaves the border style as it was.
    if (v > 0) box->style->borderStyle[side] = CSS_BORDER_SOLID;
  }
}

void lo_attrWidth(dom_Node* element, lo_Box* box) {
  sizeStep(element, box, "WIDTH", &css_Style::width, CSS_WIDTH_MASK, CSS_WIDTH_PX, CSS_WIDTH_PERCENT);
}

void lo_attrHeight(dom_Node* element, lo_Box* box) {
  sizeStep(element, box, "HEIGHT", &css_Style::height, CSS_HEIGHT_MASK, CSS_HEIGHT_PX, CSS_HEIGHT_PERCENT);
}

void lo_attrHspace(dom_Node* element, lo_Box* box) {
  edgeStep(element, "HSPACE", box->style->margin, CSS_SIDE_LEFT, CSS_SIDE_RIGHT);
}

void lo_attrVspace(dom_Node* element, lo_Box* box) {
  edgeStep(element, "VSPACE", box->style->margin, CSS_SIDE_TOP, CSS_SIDE_BOTTOM);
}

void lo_attrMarginHeight(dom_Node* element, lo_Box* box) {
  // BODY-style margins go into the padding, inside the box, whereas HSPACE and VSPACE go into the
  // margin outside it.
  edgeStep(element, "MARGINHEIGHT", box->style->padding, CSS_SIDE_TOP, CSS_SIDE_BOTTOM);
}

void lo_attrMarginWidth(dom_Node* element, lo_Box* box) {
  edgeStep(element, "MARGINWIDTH", box->style->padding, CSS_SIDE_LEFT, CSS_SIDE_RIGHT);
}

void lo_attrText(dom_Node* element, lo_Box* box) { colourStep(element, "TEXT", &box->style->color); }
void lo_attrLink(dom_Node* element, lo_Box* box) { colourStep(element, "LINK", &box->style->linkColor); }
void lo_attrVlink(dom_Node* element, lo_Box* box) { colourStep(element, "VLINK", &box->style->visitedColor); }

void lo_attrFocusColor(dom_Node* element, lo_Box* box) {
  bool found = false;
  const uint32_t c = attrColour(element, "FOCUSCOLOR", &found);
  if (!found) return;
  box->style->focusColor = c;
  // A parsed value of 0 also raises noFocusColor; other colours leave that flag untouched.
  if (c == 0) box->style->noFocusColor = 1;
}

void lo_applyBodyAttributes(dom_Node* body, lo_Box* document) {
  if (!body || !document || !document->style) return;
  lo_attrMarginWidth(body, document);
  lo_attrMarginHeight(body, document);
  lo_attrBgColor(body, document);
  lo_attrBackground(body, document);
  lo_attrText(body, document);
  lo_attrLink(body, document);
  lo_attrVlink(body, document);
  // The cascade runs last so that style rules for BODY override its attributes.
  lo_cascade(body, document);
}
