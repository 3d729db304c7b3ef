// Box construction: the element table that gives every DOM node its builder, the close handlers run
// when the build walk leaves an element, the attribute and text helpers every builder uses, and the
// attribute steps that turn HTML presentation attributes into style values.
#pragma once

#include <cstdint>

struct dom_Node;
struct lo_Box;

// A builder makes the node's box under parent after `after` and answers it; NULL when it makes none
// (the node's children then attach to the parent's box).
using lo_Builder = lo_Box* (*)(dom_Node* node, lo_Box* parent, lo_Box* after);
using lo_CloseHandler = void (*)(dom_Node* node, lo_Box* box);

lo_Box* lo_dispatchElement(dom_Node* node, lo_Box* parent, lo_Box* after);
void lo_closeElement(dom_Node* node, lo_Box* box);
// The builder of an element name (ASCII case ignored), the text-run builder for any other name.
lo_Builder lo_findBuilder(const uint16_t* name, uint32_t length);
// The inside-OBJECT switch of the element table: while set, only PARAM elements are built.
void lo_clearInsideObject();
void lo_setInsideObject();

// The style engine's two steps after a builder's own defaults: the matching rules of the page's style
// sheets, then the element's STYLE attribute.
void lo_cascade(dom_Node* element, lo_Box* box);

// BODY's attributes on the document box (MARGINWIDTH, MARGINHEIGHT, BGCOLOR, BACKGROUND, TEXT, LINK,
// VLINK), then the cascade.
void lo_applyBodyAttributes(dom_Node* body, lo_Box* document);

// ---- Attribute and text helpers

// The attribute's value in UTF-8 (free with E_free); NULL when missing or empty.
char* lo_getAttrText(dom_Node* element, const char* name);
// The value as a decimal integer (leading white space and a sign allowed, a negative number gives 0);
// -1 when missing, empty or out of memory.
int lo_getAttrInt(dom_Node* element, const char* name);
// 0 when the element carries the attribute (with or without a value), else -1.
int lo_hasAttrName(dom_Node* element, const char* name);
dom_Node* lo_getDocument(dom_Node* node);
// The texts of every text node below the node, joined (free with E_free); NULL when there is none.
char* lo_getTextContent(dom_Node* node);
// lo_getTextContent with white space collapsed to single spaces and trimmed.
char* lo_getCollapsedText(dom_Node* node);
// The element's name in UTF-8 (at most 85 characters) in a static buffer; NULL for other nodes.
const char* lo_elementName(dom_Node* node);

struct lo_UTF16 {
  uint32_t allocated;
  uint32_t length;
  uint16_t* units;
};
// Latin-1 bytes as UTF-16 units; NULL on no memory.
lo_UTF16* lo_newUTF16(const char* bytes, uint32_t length);
void lo_freeUTF16(lo_UTF16* text);

// ---- Attribute steps

void lo_attrBlockAlign(dom_Node* element, lo_Box* box);
void lo_attrReplacedAlign(dom_Node* element, lo_Box* box);
void lo_attrBgColor(dom_Node* element, lo_Box* box);
void lo_attrBackground(dom_Node* element, lo_Box* box);
void lo_attrBorder(dom_Node* element, lo_Box* box);
void lo_attrWidth(dom_Node* element, lo_Box* box);
void lo_attrHeight(dom_Node* element, lo_Box* box);
void lo_attrHspace(dom_Node* element, lo_Box* box);
void lo_attrVspace(dom_Node* element, lo_Box* box);
void lo_attrMarginHeight(dom_Node* element, lo_Box* box);
void lo_attrMarginWidth(dom_Node* element, lo_Box* box);
void lo_attrText(dom_Node* element, lo_Box* box);
void lo_attrLink(dom_Node* element, lo_Box* box);
void lo_attrVlink(dom_Node* element, lo_Box* box);
void lo_attrFocusColor(dom_Node* element, lo_Box* box);

// ---- Builders shared with the element table (LoElements.cpp)

lo_Box* lo_buildText(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildNothing(dom_Node* node, lo_Box* parent, lo_Box* after);
lo_Box* lo_buildBody(dom_Node* node, lo_Box* parent, lo_Box* after);
