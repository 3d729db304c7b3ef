// The style text scanner and parser: turns NUL-terminated UTF-16 style text into the sheet tree. Small
// scanning functions move a position through the text and return where they stopped; errors never stop
// the parse, which resumes at the next point it can, in the CSS manner. The caller's text is never
// written.
#pragma once

#include <cstdint>

#include "browser/layout/css/CssTree.h"

// Scanning functions; each returns the new position.
const uint16_t* css_skipSpace(const uint16_t* p);
const uint16_t* css_skipSpaceAndComments(const uint16_t* p);
const uint16_t* css_skipSpaceCommentsAndMarkers(const uint16_t* p);
const uint16_t* css_skipString(const uint16_t* p);  // p at the opening quote
const uint16_t* css_skipBlock(const uint16_t* p);
const uint16_t* css_skipDeclaration(const uint16_t* p);  // to the next ";" or "}" (not consumed)
const uint16_t* css_skipIdentUnits(const uint16_t* p);   // identifier units, digits, "%" and "-"
const uint16_t* css_skipToEqualsOrLine(const uint16_t* p);
// An identifier (a new string in *out), or NULL when the first unit does not qualify.
const uint16_t* css_readIdent(const uint16_t* p, uint16_t** out);
// A quoted string: the position after it, its content (backslash line breaks removed) in *out, NULL
// in *out when it is empty or memory ran out. Returns NULL when p is not at a quote.
const uint16_t* css_readString(const uint16_t* p, uint16_t** out);
// Units up to ")", ";", "}", white space or the end; NULL when there are none.
const uint16_t* css_readBareToken(const uint16_t* p, uint16_t** out);

// Parses style text into the sheet, making the sheet first when none is given. NULL only when a new
// sheet could not be made.
css_StyleSheet* css_parseStyleSheet(int16_t kind, const uint16_t* text, intptr_t owner, css_StyleSheet* sheet,
                                    intptr_t ruleWord, intptr_t wordA, intptr_t wordB, const uint16_t* mediaText);
void css_parseStyleSheetText(css_StyleSheet* sheet, const uint16_t* text);
// The declarations of a STYLE attribute in source order; NULL when none is valid.
css_Declaration* css_parseDeclarationList(const uint16_t* text);
// One rule appended to the sheet; 0, or -1 when nothing was parsed.
int css_parseRuleText(css_StyleSheet* sheet, const uint16_t* text);
// One rule of an @media block (style rule or unknown rule) appended to the media rule; 0 or -1.
int css_parseMediaItemText(css_MediaRule* media, const uint16_t* text);
// A media list; returns where it ends, the mask (CSS_MEDIA_ALL when no known name was given) in *mask.
const uint16_t* css_parseMediaList(const uint16_t* p, int16_t* mask);

// The entry the page loader calls through its function table: parses a page's style text of the
// given length into the page's sheet (none yet: a new one); the sheet to keep.
void* css_parseStyleText(void* sheet, const uint16_t* text, uint32_t length);
// The release the page history calls for a page's sheet when it frees the page's node.
void css_releasePageSheets(void* sheet);
