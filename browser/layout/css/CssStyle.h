// Computed style: the resolvers that write a declaration's values straight into a box's css_Style, the
// fixed conversion of CSS lengths to screen pixels, and the two steps the element box builders run
// after a box is made: the page's style sheets, then the element's STYLE attribute. Only the
// properties with a resolver change boxes; everything else the parser keeps is ignored here.
#pragma once

#include <cstdint>

#include "browser/layout/css/CssValues.h"

struct dom_Node;
struct lo_Box;

// Screen pixels per unit: a constant of the browser, not a setting.
constexpr double CSS_PX_PER_IN = 127.762;
constexpr double CSS_PX_PER_CM = CSS_PX_PER_IN / 2.54;
constexpr double CSS_PX_PER_MM = CSS_PX_PER_CM / 10;
constexpr double CSS_PX_PER_PT = CSS_PX_PER_IN / 72;
constexpr double CSS_PX_PER_PC = CSS_PX_PER_IN / 6;

// A resolver: the element, its box, the declaration's first value and its value count.
typedef void (*css_Resolver)(dom_Node* element, lo_Box* box, const css_Value* first, int count);
// The resolver of a property; NULL for the properties that do not change boxes.
css_Resolver css_resolver(int property);

// Applies the declarations of the page's style-sheet rules that match the element to the box (under
// the page loader's style mutex), then takes off the borders whose style stayed none.
void css_applyStyleSheets(dom_Node* element, lo_Box* box);
// Applies the element's STYLE attribute to the box; the attribute's text is copied, never changed.
void css_applyInlineStyle(dom_Node* element, lo_Box* box);
// For each side whose border style is none: the border width comes off the box's size and becomes 0.
void css_dropNoneBorders(lo_Box* box);
// The largest font size index whose plain font draws "A" no taller than the pixels; 0 when none fits.
int css_fontIndexForHeight(int pixels);
