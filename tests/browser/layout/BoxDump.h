// The box tree as text, one box a line: depth (also as indentation), kind, element, x, y, width,
// height, flow, flags and, for text runs, the text. Layout tests compare it with golden files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "browser/layout/LoBox.h"

namespace lo_test {

// Turns a box tree into text and gathers boxes by element id. Both jobs walk the tree depth first,
// a box before its children and siblings in list order, so output follows document order. Dumping
// looks up the kind and element names in fixed tables and appends to one string passed down the
// recursion; collecting appends pointers to the tree's own boxes, which stay valid only as long as
// the tree does.
inline const char* KindName(int kind) {
  // The position is the kind's value, so entries 12 and 20 must keep their places: without "12",
  // kind 13 would print as CHECKBOX instead of TEXTFIELD.
  static const char* const kNames[] = {"PLAIN",  "DOCUMENT",  "FRAMESET", "FRAMEBORDER", "TABLE",       "ROW",
                                       "CELL",   "COL",       "LIST",     "TEXT",        "IMAGE",       "RULE",
                                       "12",     "TEXTFIELD", "CHECKBOX", "RADIO",       "INPUTBUTTON", "BUTTON",
                                       "SELECT", "MARQUEE",   "20",       "LISTITEM"};
  return kind >= 0 && kind < int(sizeof kNames / sizeof *kNames) ? kNames[kind] : "?";
}

inline const char* ElementName(int id) {
  static const char* const kNames[] = {
      "-",         "A",        "ABBR",   "ACRONYM",  "ADDRESS",    "APPLET", "AREA",     "B",        "BASE",
      "BASEFONT",  "BDO",      "BIG",    "BLINK",    "BLOCKQUOTE", "BODY",   "BR",       "BUTTON",   "CAPTION",
      "CENTER",    "CITE",     "CODE",   "COL",      "COLGROUP",   "DD",     "DEL",      "DFN",      "DIV",
      "DL",        "DT",       "EM",     "FIELDSET", "FONT",       "FORM",   "FRAME",    "FRAMESET", "H1",
      "H2",        "H3",       "H4",     "H5",       "H6",         "HEAD",   "HR",       "HTML",     "I",
      "IFRAME",    "IMG",      "INPUT",  "INS",      "ISINDEX",    "KBD",    "LABEL",    "LEGEND",   "LI",
      "LINK",      "MAP",      "MARKER", "MARQUEE",  "META",       "NOBR",   "NOFRAMES", "NOSCRIPT", "OBJECT",
      "OL",        "OPTGROUP", "OPTION", "P",        "PARAM",      "PRE",    "Q",        "SAMP",     "SCRIPT",
      "SELECT",    "SMALL",    "SPAN",   "STRIKE",   "STRONG",     "STYLE",  "SUB",      "SUP",      "TABLE",
      "TABLEWRAP", "TBODY",    "TD",     "TEXT",     "TEXTAREA",   "TFOOT",  "TH",       "THEAD",    "TITLE",
      "TR",        "TT",       "U",      "UL",       "VAR"};
  // An id outside the table, negative or too large, gives "?" instead of reading past the array.
  return id >= 0 && id < int(sizeof kNames / sizeof *kNames) ? kNames[id] : "?";
}

inline void DumpBox(std::string& out, lo_Box* box, int depth, bool geometry = true) {
  char line[160];
  // The empty string padded to 2 * depth makes the indentation: depth 3 gives six spaces, then
  // "3". A line longer than the buffer is cut at 159 characters.
  if (geometry)
    std::snprintf(line, sizeof line, "%*s%d %s %s %d %d %d %d %d %d", 2 * depth, "", depth, KindName(box->kind),
                  ElementName(box->elementId), box->x, box->y, box->width, box->height, box->flow, box->flags);
  else
    std::snprintf(line, sizeof line, "%*s%d %s %s %d %d", 2 * depth, "", depth, KindName(box->kind),
                  ElementName(box->elementId), box->flow, box->flags);
  out += line;
  // Appended outside the fixed buffer, so long text is not cut. Quotes and line breaks within it
  // are not escaped.
  if (box->kind == LO_BOX_TEXT && box->data) out += std::string(" \"") + lo_textData(box)->text + "\"";
  out += "\n";
  // Only children are followed, so siblings of the starting box stay out of the dump.
  for (lo_Box* c = box->child; c; c = c->next) DumpBox(out, c, depth + 1, geometry);
}

inline std::string DumpBoxes(lo_Box* root) {
  std::string out;
  if (root) DumpBox(out, root, 0);
  return out;
}

// The boxes of one element below and with the box, in document order.
inline void CollectBoxes(lo_Box* box, int elementId, std::vector<lo_Box*>& out) {
  if (box->elementId == elementId) out.push_back(box);
  for (lo_Box* c = box->child; c; c = c->next) CollectBoxes(c, elementId, out);
}

// The same without the geometry: the tree's shape, kinds, flows, flags and texts.
inline std::vector<lo_Box*> BoxesOf(lo_Box* root, int elementId) {
  std::vector<lo_Box*> out;
  // The root is dereferenced at once, so it must not be null, whereas the dump functions return an
  // empty string for null.
  CollectBoxes(root, elementId, out);
  return out;
}

inline std::string DumpStructure(lo_Box* root) {
  std::string out;
  if (root) DumpBox(out, root, 0, false);
  return out;
}

}  // namespace lo_test
