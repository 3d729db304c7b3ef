// The element table, the open count of each element kind, and the implied-end rules: the whole repair
// strategy for malformed markup. There is no stack of open elements: the tree is the stack, the
// insertion node its top, and closing an element makes its parent the insertion node.
#include <cstring>
#include <iterator>

#include "browser/loader/html/HtmlParser.h"

// clang-format off
const html_Element html_ElementTable[HTML_ELEMENT_COUNT] = {
    {"a", 0, 0, 0, 0, 0, 0, 0},
    {"abbr", 0, 0, 0, 0, 0, 0, 1},
    {"acronym", 0, 0, 0, 0, 0, 0, 2},
    {"address", 0, 0, 0, 0, 1, 0, 3},
    {"applet", 0, 0, 0, 0, 0, 1, 4},
    {"area", 0, 2, 2, 1, 0, 0, 5},
    {"b", 0, 3, 0, 0, 0, 0, 6},
    {"base", 0, 2, 2, 1, 0, 0, 7},
    {"basefont", 0, 1, 1, 1, 0, 1, 8},
    {"bdo", 0, 0, 0, 0, 0, 0, 9},
    {"big", 0, 3, 0, 0, 0, 0, 10},
    {"blockquote", 0, 0, 0, 0, 1, 0, 11},
    {"body", 1, 1, 0, 0, 0, 0, 12},
    {"br", 0, 2, 2, 1, 0, 0, 13},
    {"button", 0, 0, 0, 0, 0, 0, 14},
    {"caption", 0, 0, 0, 0, 0, 0, 15},
    {"center", 0, 3, 0, 0, 1, 1, 16},
    {"cite", 0, 0, 0, 0, 0, 0, 17},
    {"code", 0, 0, 0, 0, 0, 0, 18},
    {"col", 0, 2, 2, 1, 0, 0, 19},
    {"colgroup", 0, 1, 0, 0, 0, 0, 20},
    {"dd", 0, 1, 0, 0, 0, 0, 21},
    {"del", 0, 0, 0, 0, 0, 0, 22},
    {"dfn", 0, 0, 0, 0, 0, 0, 23},
    {"dir", 0, 0, 0, 0, 1, 1, 24},
    {"div", 0, 0, 0, 0, 1, 0, 25},
    {"dl", 0, 0, 0, 0, 1, 0, 26},
    {"dt", 0, 1, 0, 0, 0, 0, 27},
    {"em", 0, 3, 0, 0, 0, 0, 28},
    {"fieldset", 0, 0, 0, 0, 1, 0, 29},
    {"font", 0, 3, 0, 0, 0, 1, 30},
    {"form", 0, 0, 0, 0, 1, 0, 31},
    {"frame", 0, 2, 2, 1, 0, 2, 32},
    {"frameset", 0, 0, 0, 0, 0, 2, 33},
    {"h1", 0, 0, 0, 0, 1, 0, 34},
    {"h2", 0, 0, 0, 0, 1, 0, 35},
    {"h3", 0, 0, 0, 0, 1, 0, 36},
    {"h4", 0, 0, 0, 0, 1, 0, 37},
    {"h5", 0, 0, 0, 0, 1, 0, 38},
    {"h6", 0, 0, 0, 0, 1, 0, 39},
    {"head", 1, 1, 0, 0, 0, 0, 40},
    {"hr", 0, 2, 2, 1, 0, 0, 41},
    {"html", 1, 1, 0, 0, 0, 0, 42},
    {"i", 0, 3, 0, 0, 0, 0, 43},
    {"iframe", 0, 0, 0, 0, 0, 1, 44},
    {"img", 0, 2, 2, 1, 0, 0, 45},
    {"input", 0, 2, 2, 1, 0, 0, 46},
    {"ins", 0, 0, 0, 0, 0, 0, 47},
    {"isindex", 0, 2, 2, 1, 1, 1, 48},
    {"kbd", 0, 0, 0, 0, 0, 0, 49},
    {"label", 0, 0, 0, 0, 0, 0, 50},
    {"legend", 0, 0, 0, 0, 0, 0, 51},
    {"li", 0, 1, 1, 0, 0, 0, 52},
    {"link", 0, 2, 2, 1, 0, 0, 53},
    {"map", 0, 0, 0, 0, 0, 0, 54},
    {"menu", 0, 0, 0, 0, 1, 1, 55},
    {"meta", 0, 2, 2, 1, 0, 0, 56},
    {"noframes", 0, 0, 0, 0, 1, 2, 57},
    {"noscript", 0, 0, 0, 0, 1, 0, 58},
    {"object", 0, 0, 0, 0, 0, 0, 59},
    {"ol", 0, 0, 0, 0, 1, 0, 60},
    {"optgroup", 0, 0, 0, 0, 0, 0, 61},
    {"option", 0, 1, 0, 0, 0, 0, 62},
    {"p", 0, 1, 1, 0, 1, 0, 63},
    {"param", 0, 2, 2, 1, 0, 0, 64},
    {"pre", 0, 0, 0, 0, 1, 0, 65},
    {"q", 0, 0, 0, 0, 0, 0, 66},
    {"s", 0, 3, 0, 0, 0, 1, 67},
    {"samp", 0, 0, 0, 0, 0, 0, 68},
    {"script", 0, 0, 0, 0, 0, 0, 69},
    {"select", 0, 0, 0, 0, 0, 0, 70},
    {"small", 0, 3, 0, 0, 0, 0, 71},
    {"span", 0, 0, 0, 0, 0, 0, 72},
    {"strike", 0, 3, 0, 0, 0, 1, 73},
    {"strong", 0, 3, 0, 0, 0, 0, 74},
    {"style", 0, 0, 0, 0, 0, 0, 75},
    {"sub", 0, 3, 0, 0, 0, 0, 76},
    {"sup", 0, 3, 0, 0, 0, 0, 77},
    {"table", 0, 0, 0, 0, 1, 0, 78},
    {"tbody", 1, 0, 0, 0, 0, 0, 79},
    {"td", 0, 0, 0, 0, 0, 0, 80},
    {"textarea", 0, 0, 0, 0, 0, 0, 81},
    {"tfoot", 0, 1, 0, 0, 0, 0, 82},
    {"th", 0, 1, 0, 0, 0, 0, 83},
    {"thead", 0, 1, 0, 0, 0, 0, 84},
    {"title", 0, 0, 0, 0, 0, 0, 85},
    {"tr", 0, 0, 0, 0, 0, 0, 86},
    {"tt", 0, 3, 0, 0, 0, 0, 87},
    {"u", 0, 3, 0, 0, 0, 1, 88},
    {"ul", 0, 0, 0, 0, 1, 0, 89},
    {"var", 0, 0, 0, 0, 0, 0, 90},
    {"blink", 0, 0, 0, 0, 0, 1, 91},
    {"marquee", 0, 0, 0, 0, 0, 1, 92},
    {"nobr", 0, 0, 0, 0, 0, 0, 93},
    {"spacer", 0, 2, 2, 1, 0, 0, 94},
};
// clang-format on
const html_Element html_UnknownElement = {"", 0, 0, 0, 0, 0, 0, HTML_UNKNOWN};

namespace {

// The first 91 entries are in ASCII order; the last four follow them.
constexpr int kSortedCount = 91;

int CompareName(const char* entry, const uint16_t* name, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    auto c = static_cast<uint8_t>(entry[i]);
    if (c == 0) return -1;  // the entry is a leading part of the name
    if (c != name[i]) return c < name[i] ? -1 : 1;
  }
  return entry[length] ? 1 : 0;
}

uint16_t Lower(uint16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<uint16_t>(u + 32) : u; }

int CountIndex(const html_Element* e) { return e && e->id >= 0 ? e->id : HTML_ELEMENT_COUNT; }

bool InList(int16_t id, const int16_t* list) {
  if (id < 0) return false;
  for (; *list != HTML_UNKNOWN; ++list)
    if (*list == id) return true;
  return false;
}

bool IsElement(const dom_Node* node) { return node && node->nodeType == DOM_ELEMENT_NODE; }

dom_Node* Parent(dom_Node* node) { return node->ops->parentNode(node); }

// Closes `target`: its parent becomes the insertion node; the elements passed on the way up from the
// insertion node (the target excluded) lose one open count each.
void CloseAt(ps_ParserContext* ctx, dom_Node* target, bool countTarget) {
  for (dom_Node* n = ctx->insertion; n && n != target; n = Parent(n)) html_countClose(ctx, html_lookupElementOfNode(n));
  if (countTarget) html_countClose(ctx, html_lookupElementOfNode(target));
  ctx->insertion = Parent(target);
}

// Walks up from the insertion node to the first element whose id is in the list; none when the walk
// leaves the elements or passes the HTML element.
dom_Node* WalkUpTo(ps_ParserContext* ctx, const int16_t* list) {
  for (dom_Node* n = ctx->insertion; IsElement(n); n = Parent(n)) {
    int16_t id = html_lookupElementOfNode(n)->id;
    if (InList(id, list)) return n;
    if (id == HTML_HTML) return nullptr;
  }
  return nullptr;
}

constexpr int16_t kEnd = HTML_UNKNOWN;
constexpr int16_t kCloseP[] = {HTML_P, kEnd};
constexpr int16_t kClosePStops[] = {HTML_HTML, HTML_BODY, HTML_TABLE, HTML_TR, HTML_TD, HTML_TH, kEnd};

void CloseP(ps_ParserContext* ctx) {
  if (ctx->current->closesP && ctx->current->id != HTML_TABLE) html_closeUpTo(ctx, kCloseP, kClosePStops);
}

// A cell: closes an open cell, or makes a row when the cell stands right in a table.
void html_cellStart(ps_ParserContext* ctx) {
  static constexpr int16_t kStops[] = {HTML_HTML, HTML_TH, HTML_TR, HTML_TD, HTML_TABLE, kEnd};
  dom_Node* at = WalkUpTo(ctx, kStops);
  if (!at) return;
  int16_t id = html_lookupElementOfNode(at)->id;
  if (id == HTML_TD || id == HTML_TH) {
    CloseAt(ctx, at, true);
  } else if (id == HTML_TABLE) {
    // The elements passed lose their counts although they stay open.
    for (dom_Node* n = ctx->insertion; n && n != at; n = Parent(n)) html_countClose(ctx, html_lookupElementOfNode(n));
    static constexpr uint16_t kTr[] = {'t', 'r'};
    if (html_createElement(ctx, kTr, 2)) html_countOpen(ctx, &html_ElementTable[HTML_TR]);
  }
}

// Any other end tag: closes the nearest element of its own name unless an HTML, TABLE or TD comes
// first. An unknown element's end tag closes nothing.
void html_closeByName(ps_ParserContext* ctx) {
  int16_t own = ctx->current->id;
  if (own < 0) return;
  const int16_t list[] = {HTML_HTML, HTML_TABLE, HTML_TD, own, kEnd};
  dom_Node* at = WalkUpTo(ctx, list);
  if (at && html_lookupElementOfNode(at)->id == own) CloseAt(ctx, at, false);
}

struct RuleRow {
  int16_t element;
  int16_t targets[4];
  int16_t stops[7];
};

// clang-format off
constexpr RuleRow kStartRules[] = {
    {HTML_DD, {HTML_DT, HTML_DD, kEnd}, {HTML_HTML, HTML_DL, kEnd}},
    {HTML_DT, {HTML_DT, HTML_DD, kEnd}, {HTML_HTML, HTML_DL, kEnd}},
    {HTML_LI, {HTML_LI, kEnd}, {HTML_HTML, HTML_UL, HTML_OL, HTML_DIR, HTML_MENU, kEnd}},
    {HTML_OPTGROUP, {HTML_OPTION, kEnd}, {HTML_HTML, HTML_SELECT, HTML_OPTGROUP, kEnd}},
    {HTML_OPTION, {HTML_OPTION, kEnd}, {HTML_HTML, HTML_SELECT, HTML_OPTGROUP, kEnd}},
    {HTML_TABLE, {HTML_TABLE, kEnd}, {HTML_HTML, HTML_TD, HTML_TH, HTML_CAPTION, kEnd}},
    {HTML_TBODY, {HTML_THEAD, HTML_TBODY, HTML_TFOOT, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_TFOOT, {HTML_THEAD, HTML_TBODY, HTML_TFOOT, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_THEAD, {HTML_THEAD, HTML_TBODY, HTML_TFOOT, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_TR, {HTML_TR, kEnd}, {HTML_TR, HTML_TABLE, HTML_HTML, kEnd}},
};

constexpr RuleRow kEndRules[] = {
    {HTML_DIR, {HTML_DIR, kEnd}, {HTML_HTML, kEnd}},
    {HTML_DL, {HTML_DL, kEnd}, {HTML_HTML, kEnd}},
    {HTML_FORM, {HTML_FORM, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_MENU, {HTML_MENU, kEnd}, {HTML_HTML, kEnd}},
    {HTML_OL, {HTML_OL, kEnd}, {HTML_HTML, kEnd}},
    {HTML_SELECT, {HTML_SELECT, kEnd}, {HTML_HTML, kEnd}},
    {HTML_TABLE, {HTML_TABLE, kEnd}, {HTML_HTML, kEnd}},
    {HTML_TBODY, {HTML_TBODY, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_TD, {HTML_TD, kEnd}, {HTML_TABLE, HTML_HTML, kEnd}},
    {HTML_TH, {HTML_TH, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_TR, {HTML_TR, kEnd}, {HTML_HTML, HTML_TABLE, kEnd}},
    {HTML_UL, {HTML_UL, kEnd}, {HTML_HTML, kEnd}},
};
// clang-format on

template <size_t N>
const RuleRow* FindRule(const RuleRow (&rows)[N], int16_t id) {
  for (const RuleRow& r : rows)
    if (r.element == id) return &r;
  return nullptr;
}

}  // namespace

const html_Element* html_lookupElement(const uint16_t* name, uint32_t length) {
  if (!name) return &html_UnknownElement;
  int lo = 0, hi = kSortedCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareName(html_ElementTable[mid].name, name, length);
    if (c == 0) return &html_ElementTable[mid];
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  for (int i = kSortedCount; i < HTML_ELEMENT_COUNT; ++i)
    if (CompareName(html_ElementTable[i].name, name, length) == 0) return &html_ElementTable[i];
  return &html_UnknownElement;
}

// The node's tag name, lowered, must equal an entry's name whole: an unknown name that happens to be
// the head of a listed one ("T" of "table") stays unknown.
const html_Element* html_lookupElementOfNode(const dom_Node* node) {
  if (!IsElement(node) || !node->name) return &html_UnknownElement;
  const dom_StrView& v = node->name->view;
  uint16_t lowered[12];
  if (v.length == 0 || v.length > std::size(lowered)) return &html_UnknownElement;
  for (uint32_t i = 0; i < v.length; ++i) lowered[i] = Lower(v.data[i]);
  return html_lookupElement(lowered, v.length);
}

void html_countOpen(ps_ParserContext* ctx, const html_Element* e) {
  uint16_t& c = ctx->openCounts[CountIndex(e)];
  if (c != UINT16_MAX) ++c;
}

int html_countClose(ps_ParserContext* ctx, const html_Element* e) {
  uint16_t& c = ctx->openCounts[CountIndex(e)];
  if (c == 0) return 1;
  --c;
  return 0;
}

uint16_t html_openCount(const ps_ParserContext* ctx, const html_Element* e) { return ctx->openCounts[CountIndex(e)]; }

int html_closeUpTo(ps_ParserContext* ctx, const int16_t* targets, const int16_t* stops) {
  for (dom_Node* n = ctx->insertion; IsElement(n); n = Parent(n)) {
    int16_t id = html_lookupElementOfNode(n)->id;
    if (InList(id, targets)) {
      CloseAt(ctx, n, false);
      return 1;
    }
    if (InList(id, stops) || id == HTML_HTML) return 0;
  }
  return 0;
}

void html_startRules(ps_ParserContext* ctx) {
  CloseP(ctx);
  int16_t id = ctx->current->id;
  if (id == HTML_TD || id == HTML_TH) {
    html_cellStart(ctx);
    return;
  }
  if (const RuleRow* r = FindRule(kStartRules, id)) html_closeUpTo(ctx, r->targets, r->stops);
}

void html_endRules(ps_ParserContext* ctx) {
  if (!ctx->insertion || html_lookupElementOfNode(ctx->insertion)->id == HTML_HTML) return;
  CloseP(ctx);
  if (html_countClose(ctx, ctx->current)) return;
  if (const RuleRow* r = FindRule(kEndRules, ctx->current->id))
    html_closeUpTo(ctx, r->targets, r->stops);
  else
    html_closeByName(ctx);
}
