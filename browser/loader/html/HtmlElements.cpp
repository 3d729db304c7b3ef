// The element table, the open count of each element kind, and the implied-end rules: the whole repair
// strategy for malformed markup. The tree is the stack of open elements, the insertion node its top,
// and closing an element makes its parent the insertion node; a record of the open elements' ids kept
// beside it lets the rules find what they look for without walking up the tree for every tag.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "browser/host/os/EMem.h"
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

// ---- The open-element stack

void CountCloseId(ps_ParserContext* ctx, int16_t id) {
  html_countClose(ctx, id >= 0 ? &html_ElementTable[id] : &html_UnknownElement);
}

void Push(html_OpenStack* s, int16_t id) {
  html_OpenEntry& e = s->entries[s->count];
  e.id = id;
  e.sameBelow = id >= 0 ? s->nearest[id] : -1;
  if (id >= 0) s->nearest[id] = int32_t(s->count);
  ++s->count;
}

void PopTo(html_OpenStack* s, uint32_t count) {
  while (s->count > count) {
    const html_OpenEntry& e = s->entries[--s->count];
    if (e.id >= 0) s->nearest[e.id] = e.sameBelow;
  }
}

bool Reserve(html_OpenStack* s, uint32_t count) {
  if (count <= s->capacity) return true;
  uint32_t capacity = std::max<uint32_t>(64, s->capacity);
  while (capacity < count) capacity *= 2;
  auto* grown = static_cast<html_OpenEntry*>(E_realloc(nullptr, s->entries, sizeof(html_OpenEntry) * capacity));
  if (!grown) return false;
  s->entries = grown;
  s->capacity = capacity;
  return true;
}

// The entries again from the tree: every element from the root element down to the insertion node.
bool Rebuild(ps_ParserContext* ctx) {
  html_OpenStack* s = &ctx->open;
  s->top = nullptr;
  s->count = 0;
  std::fill(std::begin(s->nearest), std::end(s->nearest), -1);
  uint32_t depth = 0;
  for (dom_Node* n = ctx->insertion; IsElement(n); n = Parent(n)) ++depth;
  if (!Reserve(s, depth)) return false;
  s->count = depth;
  uint32_t i = depth;
  for (dom_Node* n = ctx->insertion; IsElement(n); n = Parent(n)) s->entries[--i].id = html_lookupElementOfNode(n)->id;
  for (uint32_t k = 0; k < depth; ++k) {
    html_OpenEntry& e = s->entries[k];
    e.sameBelow = e.id >= 0 ? s->nearest[e.id] : -1;
    if (e.id >= 0) s->nearest[e.id] = int32_t(k);
  }
  s->document = ctx->document;
  s->top = ctx->insertion;
  return true;
}

// Brings the stack in step with the insertion node: one element made below the top, or the top
// closed, moves it by one; anything else rebuilds it. False when there is no memory for it.
bool InStep(ps_ParserContext* ctx) {
  html_OpenStack* s = &ctx->open;
  dom_Node* at = ctx->insertion;
  if (!at) return false;
  if (s->top && s->document == ctx->document) {
    if (s->top == at) return true;
    if (IsElement(at) && Parent(at) == s->top && (s->count > 0 || !IsElement(s->top)) && Reserve(s, s->count + 1)) {
      Push(s, at == ctx->madeNode ? ctx->madeId : html_lookupElementOfNode(at)->id);
      s->top = at;
      return true;
    }
    if (s->count > 0 && Parent(s->top) == at) {
      PopTo(s, s->count - 1);
      s->top = at;
      return true;
    }
  }
  return Rebuild(ctx);
}

// The index of the nearest open element whose id is in the list, as the walk up from the insertion
// node finds it: -1 when the walk passes the HTML element first or finds none.
int32_t NearestOf(const html_OpenStack* s, const int16_t* list) {
  int32_t best = -1;
  for (; *list != HTML_UNKNOWN; ++list) best = std::max(best, s->nearest[*list]);
  return best >= s->nearest[HTML_HTML] ? best : -1;
}

// The element of an entry: the walk up from the insertion node to it.
dom_Node* NodeAt(ps_ParserContext* ctx, uint32_t index) {
  dom_Node* n = ctx->insertion;
  for (uint32_t i = ctx->open.count - 1; i > index && n; --i) n = Parent(n);
  return n;
}

// Closes the element of an entry: its parent becomes the insertion node; the elements above it lose
// one open count each (it too when countTarget is set).
void CloseEntry(ps_ParserContext* ctx, uint32_t index, bool countTarget) {
  html_OpenStack* s = &ctx->open;
  dom_Node* target = NodeAt(ctx, index);
  for (uint32_t i = s->count; i-- > index + 1;) CountCloseId(ctx, s->entries[i].id);
  if (countTarget) CountCloseId(ctx, s->entries[index].id);
  PopTo(s, index);
  ctx->insertion = Parent(target);
  s->top = ctx->insertion;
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
  static constexpr uint16_t kTr[] = {'t', 'r'};
  if (InStep(ctx)) {
    const html_OpenStack* s = &ctx->open;
    const int32_t at = NearestOf(s, kStops);
    if (at < 0) return;
    const int16_t id = s->entries[at].id;
    if (id == HTML_TD || id == HTML_TH) {
      CloseEntry(ctx, uint32_t(at), true);
    } else if (id == HTML_TABLE) {
      // The elements passed lose their counts although they stay open.
      for (uint32_t i = s->count; i-- > uint32_t(at) + 1;) CountCloseId(ctx, s->entries[i].id);
      if (html_createElement(ctx, kTr, 2)) html_countOpen(ctx, &html_ElementTable[HTML_TR]);
    }
    return;
  }
  dom_Node* at = WalkUpTo(ctx, kStops);
  if (!at) return;
  int16_t id = html_lookupElementOfNode(at)->id;
  if (id == HTML_TD || id == HTML_TH) {
    CloseAt(ctx, at, true);
  } else if (id == HTML_TABLE) {
    for (dom_Node* n = ctx->insertion; n && n != at; n = Parent(n)) html_countClose(ctx, html_lookupElementOfNode(n));
    if (html_createElement(ctx, kTr, 2)) html_countOpen(ctx, &html_ElementTable[HTML_TR]);
  }
}

// Any other end tag: closes the nearest element of its own name unless an HTML, TABLE or TD comes
// first. An unknown element's end tag closes nothing.
void html_closeByName(ps_ParserContext* ctx) {
  int16_t own = ctx->current->id;
  if (own < 0) return;
  const int16_t list[] = {HTML_HTML, HTML_TABLE, HTML_TD, own, kEnd};
  if (InStep(ctx)) {
    const int32_t at = NearestOf(&ctx->open, list);
    if (at >= 0 && ctx->open.entries[at].id == own) CloseEntry(ctx, uint32_t(at), false);
    return;
  }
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

// The entries by a hash of their names, made on first use: a tag name is compared with the one or two
// entries of its slot and the next ones up to an empty slot (open addressing, under half full).
constexpr uint32_t kIndexSlots = 256;
static_assert(HTML_ELEMENT_COUNT < kIndexSlots / 2 && HTML_ELEMENT_COUNT <= INT8_MAX, "the index holds every entry");

struct ElementIndex {
  int8_t entries[kIndexSlots];  // an entry of html_ElementTable, -1 for an empty slot
};

// The same hash for a tag name's units and an entry's characters.
template <typename Unit>
uint32_t NameHash(const Unit* name, uint32_t length) {
  uint32_t h = length;
  for (uint32_t i = 0; i < length; ++i) h = h * 31 + static_cast<std::make_unsigned_t<Unit>>(name[i]);
  return h;
}

const ElementIndex& TheElementIndex() {
  static const ElementIndex index = [] {
    ElementIndex x;
    std::fill(std::begin(x.entries), std::end(x.entries), int8_t(-1));
    for (int e = 0; e < HTML_ELEMENT_COUNT; ++e) {
      const char* name = html_ElementTable[e].name;
      uint32_t slot = NameHash(name, static_cast<uint32_t>(std::strlen(name)));
      while (x.entries[slot % kIndexSlots] >= 0) ++slot;
      x.entries[slot % kIndexSlots] = static_cast<int8_t>(e);
    }
    return x;
  }();
  return index;
}

template <size_t N>
const RuleRow* FindRule(const RuleRow (&rows)[N], int16_t id) {
  for (const RuleRow& r : rows)
    if (r.element == id) return &r;
  return nullptr;
}

}  // namespace

const html_Element* html_lookupElement(const uint16_t* name, uint32_t length) {
  if (!name) return &html_UnknownElement;
  const ElementIndex& index = TheElementIndex();
  for (uint32_t slot = NameHash(name, length);; ++slot) {
    const int8_t entry = index.entries[slot % kIndexSlots];
    if (entry < 0) return &html_UnknownElement;
    if (CompareName(html_ElementTable[entry].name, name, length) == 0) return &html_ElementTable[entry];
  }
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
  if (InStep(ctx)) {
    // The walk takes the nearest element that is a target, a stop or the HTML element; a target wins
    // over a stop of the same element.
    const int32_t target = NearestOf(&ctx->open, targets);
    const int32_t stop = std::max(NearestOf(&ctx->open, stops), ctx->open.nearest[HTML_HTML]);
    if (target < 0 || target < stop) return 0;
    CloseEntry(ctx, uint32_t(target), false);
    return 1;
  }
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

void html_freeOpenStack(html_OpenStack* open) {
  if (open->entries) E_free(nullptr, open->entries);
  *open = html_OpenStack{};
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
