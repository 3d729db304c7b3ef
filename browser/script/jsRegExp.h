// Regular expressions: the RegExp constructor and objects, the parser that turns a pattern's source
// into a tree of nodes, and the backtracking matcher that runs the tree over a string.
//
// The matcher never recurses on the native stack: what must match next is a chain of continuation
// records and every choice left open is a frame on an explicit stack, both in memory of the match
// that a failure gives back as it backtracks. Each anchored attempt has a step budget: a pattern that
// backtracks catastrophically ends with an InternalError instead of holding the script thread.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/script/jsHost.h"

struct js_RegProgram;

// A RegExp object (class "regexp", kind 12).
struct js_RegExp {
  js_Object header;
  js_Value source;         // the pattern text
  js_RegProgram* program;  // NULL until compiled
  double lastIndex;
  int32_t captureCount;
  uint8_t global;
  uint8_t ignoreCase;
  uint8_t multiline;
  uint8_t spare;
};

extern const js_Class js_regexpClass;

// Steps one anchored attempt may take before it ends with an InternalError.
constexpr int32_t JS_REGEXP_STEP_LIMIT = 1000000;

// An anchored match: where it ended and each capture's start and end (-1 for a group that did not
// take part).
struct js_Match {
  int32_t end = 0;
  std::vector<int32_t> captures;  // two entries a capture
  int captureCount() const { return static_cast<int>(captures.size() / 2); }
};

void js_initRegExpPools();
// The RegExp constructor on the global object and RegExp.prototype; 0 when out of memory.
int js_initRegExpClass(js_Context* cx, js_Object* global);

// The RegExp object of a value, or NULL.
js_RegExp* js_regExpOf(js_Value v);

// A RegExp with lastIndex 0 and no program. Flags that are a string set "g", "i" and "m"; any other
// unit leaves a SyntaxError pending (the object is still made). NULL when out of memory.
js_RegExp* js_newRegExp(js_Context* cx, js_Value source, js_Value flags);
// Parses the source and stores the program and the capture count; a syntax error leaves a SyntaxError
// pending. 0 when out of memory.
int js_compileRegExp(js_Context* cx, js_RegExp* re);
// The RegExp of a pattern and flags, as the constructor makes it (construct: called by "new"). 0 with
// an exception pending on failure.
js_Value js_toRegExp(js_Context* cx, js_Value pattern, js_Value flags, int construct);
// An anchored match at index. A string pattern matches where the subject holds its text; a RegExp
// runs its program. 1 matched (the match filled), 0 no match, -1 with an exception pending.
int js_regexpMatchAt(js_Context* cx, js_Value pattern, js_Value subject, int32_t index, js_Match* match);
// The first anchored match at a position from from to last (both clamped to the subject): 1 with the
// position in *at and the match filled, 0 when no position matches, -1 with an exception pending. The
// same answer as js_regexpMatchAt at each position in turn, without an attempt where none can match.
int js_regexpSearch(js_Context* cx, js_Value pattern, js_Value subject, int32_t from, int32_t last, js_Match* match,
                    int32_t* at);
// The search of exec and test from lastIndex (global) or 0. With wantArray the match array (index,
// input, the matched text and the captures), else the matched text; null when nothing matches; 0
// with an exception pending on failure. startOut, when given, receives the match position.
js_Value js_regexpExec(js_Context* cx, js_RegExp* re, js_Value subject, int wantArray, js_Match* match = nullptr,
                       int32_t* startOut = nullptr);
// The text of a capture of a match (undefined for one that did not take part); 0 when out of memory.
js_Value js_captureValue(js_Context* cx, js_Value subject, const js_Match& match, int index);
