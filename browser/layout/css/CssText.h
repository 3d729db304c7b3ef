// The style tree as text, and object-model operations over it in the manner of DOM Level 2 Style:
// rules inserted, deleted and replaced by text, declarations looked up by property name, primitives
// read and written. Texts are new UTF-16 strings (free with E_free(nullptr, ...)); NULL when there is
// nothing to write or memory ran out.
#pragma once

#include <cstdint>

#include "browser/layout/css/CssTree.h"
#include "browser/layout/css/CssValues.h"

uint16_t* css_ruleText(const css_Node* rule);
uint16_t* css_mediaText(int mask);
uint16_t* css_selectorText(const css_Compound* subject);
uint16_t* css_compoundText(const css_Compound* compound);
uint16_t* css_blockText(const css_Compound* compound);
uint16_t* css_declarationText(const css_Declaration* declaration);
uint16_t* css_valueText(const css_Value* first);  // the value and those after it
uint16_t* css_primitiveText(const css_Primitive* primitive);

// Rules.
int css_ruleType(const css_Node* rule);  // the node kind for rules and indexes, otherwise 1
// Replaces the rule's text; 0, or -1 when refused (read-only sheet, text of another kind).
int css_setRuleText(css_Rule* rule, const uint16_t* text);
// Inserts a rule parsed from the text before position index (or at the end); the position used, or
// -1 when refused.
int css_sheetInsertRule(css_StyleSheet* sheet, const uint16_t* text, int index);
int css_sheetDeleteRule(css_StyleSheet* sheet, int index);
int css_mediaInsertRule(css_MediaRule* media, const uint16_t* text, int index);
int css_mediaDeleteRule(css_MediaRule* media, int index);
// Sets the media mask from a media list text.
void css_setMediaText(int16_t* mask, const uint16_t* text);

// A sheet's @import rules.
int css_importCount(const css_StyleSheet* sheet);
css_ImportRule* css_importItem(const css_StyleSheet* sheet, int index);

// A declaration chain (a compound's children or a STYLE attribute's declarations).
css_Declaration* css_findDeclaration(css_Declaration* first, const uint16_t* name);
uint16_t* css_propertyValueText(css_Declaration* first, const uint16_t* name);
css_Value* css_propertyValue(css_Declaration* first, const uint16_t* name);
// Unlinks and frees the property's declaration; its value text, or NULL when there was none.
uint16_t* css_removeProperty(css_Declaration** first, const uint16_t* name);
const char* css_propertyPriority(css_Declaration* first, const uint16_t* name);  // "important" or NULL
int css_declarationCount(const css_Declaration* first);
const char* css_declarationItem(const css_Declaration* first, int index);  // a property name or NULL

// Primitives.
int css_setPrimitiveNumber(css_Primitive* p, int type, double number);  // 0, or -1 for a type above 18
double css_getPrimitiveNumber(const css_Primitive* p, int type);        // 0 when the type differs
// Takes the text over (for a keyword: the keyword of that name, found with A-Z folded, and the text
// is freed); 0 or -1.
int css_setPrimitiveText(css_Primitive* p, int type, uint16_t* text);
