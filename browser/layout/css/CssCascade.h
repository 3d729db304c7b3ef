// The browser's own cascade. Every style rule of a sheet is filed into one sorted index: buckets by
// subject element name, compounds inside a bucket by a fixed order on selectors; applying a sheet walks
// that index and applies every declaration of every matching selector, later ones overwriting earlier
// ones. There is no specificity: the index order alone decides, and !important only counts when two
// identical selectors are merged as they are filed.
#pragma once

#include <cstdint>

#include "browser/layout/css/CssTree.h"

struct dom_Node;

// Files a parsed selector (a bucket node holding its subject compound with its declarations) into
// the index under the name; the selector node becomes a new bucket or is freed.
void css_insertRule(css_RuleIndex* index, css_RuleBucket* selector, const uint16_t* name);
// The order of compounds in a bucket: negative, 0 or positive.
int css_compareCompounds(const css_Compound* a, const css_Compound* b);
// Whether one compound fits one element. Class and id texts are compared with A-Z folded; the
// element's attributes are not changed.
bool css_matchCompound(const css_Compound* compound, dom_Node* element);
// Whether the selector whose subject compound is given fits the element.
bool css_matchSelector(const css_Compound* subject, dom_Node* element);
// Whether a word occurs in a blank-separated class text, A-Z folded.
bool css_hasClassWord(const uint16_t* value, uint32_t length, const uint16_t* word);

// Calls fn for every declaration that applies to the element, in the order of application: sheets in
// chain order, the buckets of each sheet's index that apply, their compounds that match, each one's
// declarations in order. Rules inside @media blocks are not walked.
typedef void (*css_DeclarationFn)(void* context, css_Declaration* declaration);
void css_forEachDeclaration(css_StyleSheet* sheets, dom_Node* element, css_DeclarationFn fn, void* context);

// The media-aware variant over a description of an element: copies of the declarations (sharing their
// values; free with css_freeCollected) of the compounds without a left compound or attribute that fit
// the description, from the sheet's index and the @media rules for screen-like media.
struct css_ElementDescription {
  const uint16_t* name;
  const uint16_t* id;      // may be NULL
  const uint16_t* klass;   // may be NULL
  const uint16_t* pseudo;  // may be NULL
};
css_Declaration* css_collectDeclarations(css_StyleSheet* sheet, const css_ElementDescription* element);
void css_freeCollected(css_Declaration* first);
