// The style tree written out as text, and the object-model operations that insert, delete and replace
// rules by text (see CssText.h).
#include "browser/layout/css/CssText.h"

#include <cmath>
#include <cstdio>

#include "browser/host/base/Wstr.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssParser.h"

namespace {

// Writing runs from the outside in: Rule picks a form by node kind and reaches Selector, Block,
// Declaration, Values and Primitive, which append to one css_TextBuilder that Build sets up and
// turns into a string. Editing parses the text into a temporary sheet or @media rule, checks the
// first rule found there, unlinks it and places it in the target, then frees the temporary whether
// or not the rule was taken. Positions count direct children, so a rule index takes one position
// however many style rules it holds. Lookups by property name go through css_findDeclaration.
const char* const kMediaNames[9] = {"screen", "tty",     "tv",       "projection", "handheld",
                                    "print",  "braille", "embossed", "aural"};
const char* const kUnitSuffix[18] = {"",   "",   "%",   "em",  "ex",   "px", "cm", "mm", "in",
                                     "pt", "pc", "deg", "rad", "grad", "ms", "s",  "Hz", "kHz"};

// Writes the set bits as a comma-separated list with a leading space, so it can follow "@import
// url(...)" directly. Mask 33 (1 + 32) gives " screen, print"; mask 0 writes nothing.
void Media(css_TextBuilder* b, int mask) {
  if (!mask) return;
  if (mask == CSS_MEDIA_ALL) {
    css_textAscii(b, " all");
    return;
  }
  bool first = true;
  for (int i = 0; i < 9; ++i) {
    // Bit i belongs to kMediaNames[i], so the table must keep the order of the css_Media bits.
    if (!(mask & (1 << i))) continue;
    css_textAscii(b, first ? " " : ", ");
    css_textAscii(b, kMediaNames[i]);
    first = false;
  }
}

void Primitive(css_TextBuilder* b, const css_Primitive* p);

void Wrapped(css_TextBuilder* b, const char* open, const uint16_t* text, const char* close) {
  css_textAscii(b, open);
  css_textWide(b, text);
  css_textAscii(b, close);
}

// Writes the first count parts and the closing parenthesis; open must bring the opening one. A
// null part still gets its comma, so the parts after it keep their positions.
void Parts(css_TextBuilder* b, const char* open, const css_Primitive* p, int count) {
  css_textAscii(b, open);
  for (int i = 0; i < count; ++i) {
    if (i) css_textUnit(b, ',');
    if (p->parts[i]) Primitive(b, p->parts[i]);
  }
  css_textUnit(b, ')');
}

void Primitive(css_TextBuilder* b, const css_Primitive* p) {
  if (!p) return;
  if (css_isNumberType(p->type)) {
    char number[64];
    // Whole numbers are written without exponent or decimals: 12.0 gives "12", while 1.5 takes the
    // other branch. The bound keeps the cast to int in range; 3000000000 is whole but goes to %g
    // and comes out as "3e+09".
    if (p->number == std::trunc(p->number) && std::fabs(p->number) < 2147483648.0) {
      std::snprintf(number, sizeof number, "%d", static_cast<int>(p->number));
    } else {
      std::snprintf(number, sizeof number, "%g", p->number);
    }
    css_textAscii(b, number);
    // The suffix table is indexed by the primitive type itself, so its entries must stay in the
    // order of the CSS_T_ number types. Types without a unit have an empty entry.
    css_textAscii(b, kUnitSuffix[p->type]);
    return;
  }
  switch (p->type) {
    case CSS_T_STRING: Wrapped(b, "\"", p->text, "\""); break;
    case CSS_T_URI: Wrapped(b, "url(", p->text, ")"); break;
    case CSS_T_KEYWORD:
      // The keyword is an index into css_keywordTable; one outside the table writes nothing.
      if (p->keyword >= 0 && p->keyword < CSS_KEYWORD_COUNT) css_textAscii(b, css_keywordTable[p->keyword]);
      break;
    case CSS_T_ATTR: Wrapped(b, "attr(", p->text, ")"); break;
    case CSS_T_COUNTER:
      css_textAscii(b, "counter(");
      css_textWide(b, p->text);
      // listStyle and separator are optional, and each brings its own comma, so a bare counter
      // comes out as "counter(name)".
      if (p->listStyle) {
        css_textUnit(b, ',');
        css_textWide(b, p->listStyle);
      }
      if (p->separator) {
        css_textUnit(b, ',');
        css_textWide(b, p->separator);
      }
      css_textUnit(b, ')');
      break;
    case CSS_T_RECT: Parts(b, "rect(", p, 4); break;
    case CSS_T_RGB: Parts(b, "rgb(", p, 3); break;
    case CSS_T_COLOR_TEXT: css_textWide(b, p->text); break;
    default: break;
  }
}

// Follows the next links from v, so it writes v and the siblings after it, with one space between
// them. A caller that wants a single value's text must pass the last one of a chain.
void Values(css_TextBuilder* b, const css_Value* v) {
  for (bool first = true; v; v = static_cast<const css_Value*>(v->next), first = false) {
    if (!first) css_textUnit(b, ' ');
    switch (v->valueKind) {
      case CSS_V_INHERIT: css_textAscii(b, "inherit"); break;
      case CSS_V_PRIMITIVE: Primitive(b, &v->prim[0]); break;
      case CSS_V_POSITION:
      case CSS_V_LENGTH_PAIR:
        Primitive(b, &v->prim[0]);
        css_textUnit(b, ' ');
        Primitive(b, &v->prim[1]);
        break;
      case CSS_V_COUNTER_INCREMENT:
      case CSS_V_COUNTER_RESET: {
        // 16 units are enough: a space, at most 11 characters for a 32-bit int, and the NUL.
        char amount[16];
        std::snprintf(amount, sizeof amount, " %d", v->amount);
        css_textWide(b, v->text);
        css_textAscii(b, amount);
        break;
      }
      case CSS_V_SHADOW: {
        // Shadow parts may be missing, so a space goes only between parts that are really written;
        // the loop index could not tell that.
        bool any = false;
        for (const css_Primitive* part : v->shadow) {
          if (!part) continue;
          if (any) css_textUnit(b, ' ');
          Primitive(b, part);
          any = true;
        }
        break;
      }
      case CSS_V_TEXT: css_textWide(b, v->text); break;
      default: break;
    }
  }
}

// Writes one compound without its combinator, in a fixed order: name, ids, classes, attributes,
// pseudos. The order in which they stood in the source is not kept across these groups, only
// within each one.
void Compound(css_TextBuilder* b, const css_Compound* c) {
  css_textWide(b, c->name);
  const struct {
    const css_NameCell* list;
    const char* open;
    const char* close;
  } kinds[] = {{&c->ids, "#", ""}, {&c->classes, ".", ""}, {&c->attributes, "[", "]"}, {&c->pseudos, ":", ""}};
  for (const auto& k : kinds) {
    // The first cell is embedded in the compound and exists even for an empty list, so a null text
    // there means no entries. Each cell repeats the prefix: classes a and b give ".a.b".
    for (const css_NameCell* cell = k.list; cell && cell->text; cell = cell->next) {
      css_textAscii(b, k.open);
      css_textWide(b, cell->text);
      css_textAscii(b, k.close);
    }
  }
}

// The tree links compounds from the subject leftwards, but text reads left to right, so the chain
// is collected first and written backwards. For "UL > LI", chain[0] is LI and chain[1] is UL; UL
// is written first, its bits give " > ", then LI ends the text.
void Selector(css_TextBuilder* b, const css_Compound* subject) {
  const css_Compound* chain[64];
  int n = 0;
  // The array bounds the walk: at most 64 compounds, counted from the subject, are written.
  for (const css_Compound* c = subject; c && n < 64; c = c->left) chain[n++] = c;
  while (n--) {
    Compound(b, chain[n]);
    // Index 0 is the subject, which has no combinator to its right.
    if (!n) break;
    // The combinator is read from the compound just written, because the bits sit on its left-hand
    // side. Without the adjacent or child bit it is written as a descendant space.
    const int bits = chain[n]->bits;
    css_textAscii(b, (bits & CSS_COMBINE_ADJACENT) ? " + " : (bits & CSS_COMBINE_CHILD) ? " > " : " ");
  }
}

void Declaration(css_TextBuilder* b, const css_Declaration* d) {
  if (d->property >= 0 && d->property < CSS_PROPERTY_COUNT) css_textAscii(b, css_propertyTable[d->property]);
  css_textAscii(b, " : ");
  Values(b, static_cast<const css_Value*>(d->first));
  if (d->important) css_textAscii(b, " !important");
}

// Writes the declarations held as children of c, one per line, with "; " between them and none
// after the last. Only a subject compound has such children; any other gives an empty block.
void Block(css_TextBuilder* b, const css_Compound* c) {
  css_textAscii(b, "{\n");
  for (const css_Node* d = c->first; d; d = d->next) {
    css_textUnit(b, '\t');
    Declaration(b, static_cast<const css_Declaration*>(d));
    if (d->next) css_textAscii(b, "; ");
    css_textUnit(b, '\n');
  }
  css_textAscii(b, "}\n");
}

void Rule(css_TextBuilder* b, const css_Node* rule) {
  switch (rule->kind) {
    case CSS_NODE_UNKNOWN_RULE:
      css_textWide(b, static_cast<const css_UnknownRule*>(rule)->text);
      css_textUnit(b, '\n');
      break;
    case CSS_NODE_CHARSET_RULE:
      css_textAscii(b, "@charset \"");
      css_textWide(b, static_cast<const css_CharsetRule*>(rule)->encoding);
      css_textAscii(b, "\";\n");
      break;
    case CSS_NODE_IMPORT_RULE: {
      const auto* r = static_cast<const css_ImportRule*>(rule);
      css_textAscii(b, "@import url(");
      css_textWide(b, r->url);
      css_textUnit(b, ')');
      Media(b, r->media);
      css_textAscii(b, ";\n");
      break;
    }
    case CSS_NODE_MEDIA_RULE:
      css_textAscii(b, "@media ");
      Media(b, static_cast<const css_MediaRule*>(rule)->media);
      css_textAscii(b, " {\n");
      for (const css_Node* c = rule->first; c; c = c->next) Rule(b, c);
      css_textAscii(b, "}\n");
      break;
    // Indexes and buckets are grouping nodes with no text of their own, so only the rules inside
    // them appear, bucket by bucket.
    case CSS_NODE_RULE_INDEX:
    case CSS_NODE_BUCKET:
      for (const css_Node* c = rule->first; c; c = c->next) Rule(b, c);
      break;
    case CSS_NODE_COMPOUND:
      Selector(b, static_cast<const css_Compound*>(rule));
      Block(b, static_cast<const css_Compound*>(rule));
      break;
    default: break;
  }
}

// Runs a writer into a fresh builder and hands the text over.
template <typename F>
uint16_t* Build(F write) {
  // Writers need no error checks: a failed allocation is remembered in the builder, and
  // css_textFinish then returns NULL and frees the chunks. It also returns NULL when the writer
  // appended nothing, as for a node kind that Rule does not write.
  css_TextBuilder b;
  css_textInit(&b);
  write(&b);
  return css_textFinish(&b);
}

}  // namespace

uint16_t* css_ruleText(const css_Node* rule) {
  return rule ? Build([&](css_TextBuilder* b) { Rule(b, rule); }) : nullptr;
}
// Mask 0 gives NULL rather than an empty string; other results begin with the space that Media
// writes.
uint16_t* css_mediaText(int mask) {
  return Build([&](css_TextBuilder* b) { Media(b, mask); });
}
uint16_t* css_selectorText(const css_Compound* subject) {
  return subject ? Build([&](css_TextBuilder* b) { Selector(b, subject); }) : nullptr;
}
uint16_t* css_compoundText(const css_Compound* compound) {
  return compound ? Build([&](css_TextBuilder* b) { Compound(b, compound); }) : nullptr;
}
uint16_t* css_blockText(const css_Compound* compound) {
  return compound ? Build([&](css_TextBuilder* b) { Block(b, compound); }) : nullptr;
}
uint16_t* css_declarationText(const css_Declaration* d) {
  return d ? Build([&](css_TextBuilder* b) { Declaration(b, d); }) : nullptr;
}
uint16_t* css_valueText(const css_Value* first) {
  return first ? Build([&](css_TextBuilder* b) { Values(b, first); }) : nullptr;
}
uint16_t* css_primitiveText(const css_Primitive* p) {
  return p ? Build([&](css_TextBuilder* b) { Primitive(b, p); }) : nullptr;
}

// Rules.

int css_ruleType(const css_Node* rule) {
  if (!rule) return 0;
  switch (rule->kind) {
    case CSS_NODE_UNKNOWN_RULE:
    case CSS_NODE_CHARSET_RULE:
    case CSS_NODE_IMPORT_RULE:
    case CSS_NODE_MEDIA_RULE:
    case CSS_NODE_RULE_INDEX: return rule->kind;
    default: return CSS_NODE_UNKNOWN_RULE;
  }
}

namespace {

// True for the kinds whose records derive from css_Rule. Test it before casting: buckets and
// compounds are plain css_Node records with other fields where parentSheet and parentRule would
// be.
bool IsRule(const css_Node* n) {
  return n && (n->kind == CSS_NODE_UNKNOWN_RULE || n->kind == CSS_NODE_CHARSET_RULE ||
               n->kind == CSS_NODE_IMPORT_RULE || n->kind == CSS_NODE_MEDIA_RULE || n->kind == CSS_NODE_RULE_INDEX);
}

// Parses into a sheet of its own, so text that fails to parse leaves the target sheet untouched.
// The caller must free the result with css_freeStyleSheet; NULL means no memory or a parse error.
css_StyleSheet* TemporarySheet(const uint16_t* text) {
  auto* sheet = static_cast<css_StyleSheet*>(css_newNode(CSS_NODE_SHEET, sizeof(css_StyleSheet)));
  if (sheet && css_parseRuleText(sheet, text) != 0) {
    css_freeStyleSheet(sheet);
    sheet = nullptr;
  }
  return sheet;
}

// Moves a rule of a temporary sheet into another sheet (and its nested rules with it).
void Adopt(css_Node* rule, css_StyleSheet* sheet) {
  // Unlinking comes first because the caller frees the temporary sheet afterwards, and that would
  // free the rule with it.
  css_unlinkNode(rule);
  if (IsRule(rule)) static_cast<css_Rule*>(rule)->parentSheet = sheet;
  // One level is enough to reach a rule index inside an @media rule; the buckets below it hold no
  // sheet pointer.
  for (css_Node* c = rule->first; c; c = c->next) {
    if (IsRule(c)) static_cast<css_Rule*>(c)->parentSheet = sheet;
  }
}

// Returns null for a negative index and for one at or past the end.
css_Node* ChildAt(const css_Node* parent, int index) {
  css_Node* n = parent->first;
  for (int i = 0; n && i < index; ++i) n = n->next;
  return index < 0 ? nullptr : n;
}

// Inserts before the child at index, or appends when there is none, and returns the position
// really used. With 3 children, index 1 returns 1, while index 7 appends and returns 3.
int Place(css_Node* parent, css_Node* rule, int index) {
  css_Node* at = ChildAt(parent, index);
  if (at) {
    css_insertBefore(at, rule);
    return index;
  }
  css_appendChild(parent, rule);
  return parent->count - 1;
}

}  // namespace

// The new text must parse to the same kind of rule as the old one, and an @charset or @import must
// have its encoding or url; otherwise the result is -1 and the sheet is unchanged.
int css_setRuleText(css_Rule* rule, const uint16_t* text) {
  if (!IsRule(rule) || !rule->parentSheet || rule->parentSheet->readOnly) return -1;
  css_StyleSheet* sheet = rule->parentSheet;
  css_StyleSheet* temp = TemporarySheet(text);
  if (!temp) return -1;
  int result = -1;
  css_Node* made = temp->first;
  const bool hasText =
      made && (made->kind == CSS_NODE_CHARSET_RULE  ? static_cast<css_CharsetRule*>(made)->encoding != nullptr
               : made->kind == CSS_NODE_IMPORT_RULE ? static_cast<css_ImportRule*>(made)->url != nullptr
                                                    : true);
  if (made && made->kind == rule->kind && hasText) {
    Adopt(made, sheet);
    if (made->kind == CSS_NODE_CHARSET_RULE) {
      // This may free the very rule the caller passed in, so that pointer must not be used after a
      // successful @charset call.
      if (sheet->first && sheet->first->kind == CSS_NODE_CHARSET_RULE) css_freeRule(sheet->first);
      css_prependChild(sheet, made);
    } else {
      css_appendChild(sheet, made);
    }
    result = 0;
  }
  // A refused rule is still in temp and goes with it; an adopted one was unlinked and survives.
  css_freeStyleSheet(temp);
  return result;
}

int css_sheetInsertRule(css_StyleSheet* sheet, const uint16_t* text, int index) {
  if (!sheet || sheet->kind != CSS_NODE_SHEET || sheet->readOnly) return -1;
  css_StyleSheet* temp = TemporarySheet(text);
  if (!temp) return -1;
  int result = -1;
  css_Node* made = temp->first;
  bool accepted = false;
  if (made && made->kind == CSS_NODE_CHARSET_RULE) {
    accepted = index == 0 || !(sheet->first && sheet->first->kind == CSS_NODE_CHARSET_RULE);
  } else if (made && made->kind == CSS_NODE_IMPORT_RULE) {
    accepted = index == 0;
  }
  // The decision is made before anything moves, so a refused rule stays in temp and the sheet
  // keeps its children.
  if (accepted) {
    Adopt(made, sheet);
    result = Place(sheet, made, index);
  }
  css_freeStyleSheet(temp);
  return result;
}

int css_sheetDeleteRule(css_StyleSheet* sheet, int index) {
  if (!sheet || sheet->kind != CSS_NODE_SHEET || sheet->readOnly) return -1;
  css_Node* n = ChildAt(sheet, index);
  if (!n) return -1;
  // Frees the rule with all it owns and closes the gap, so later positions drop by one.
  css_freeRule(n);
  return index;
}

int css_mediaInsertRule(css_MediaRule* media, const uint16_t* text, int index) {
  if (!media || media->kind != CSS_NODE_MEDIA_RULE || !media->parentSheet || media->parentSheet->readOnly) return -1;
  // With no parent rule given, css_newRule appends this temporary rule to the sheet itself, so
  // until it is freed it is the sheet's last child.
  auto* temp =
      static_cast<css_MediaRule*>(css_newRule(CSS_NODE_MEDIA_RULE, sizeof(css_MediaRule), media->parentSheet, nullptr));
  if (!temp) return -1;
  int result = -1;
  if (css_parseMediaItemText(temp, text) == 0 && temp->first) {
    css_Node* made = temp->first;
    css_unlinkNode(made);
    // The moved rule must name media as its parent rule, since temp is freed below. Only these two
    // kinds are handled, and both have css_Rule records.
    if (made->kind == CSS_NODE_RULE_INDEX) static_cast<css_Rule*>(made)->parentRule = media;
    if (made->kind == CSS_NODE_UNKNOWN_RULE) static_cast<css_Rule*>(made)->parentRule = media;
    result = Place(media, made, index);
  }
  // Needed on success too: it takes the temporary rule back out of the sheet and frees whatever
  // else was parsed into it.
  css_freeRule(temp);
  return result;
}

int css_mediaDeleteRule(css_MediaRule* media, int index) {
  // Unlike insertion, deletion also works on an @media rule without a parent sheet, as it needs no
  // temporary rule.
  if (!media || media->kind != CSS_NODE_MEDIA_RULE || (media->parentSheet && media->parentSheet->readOnly)) return -1;
  css_Node* n = ChildAt(media, index);
  if (!n) return -1;
  css_freeRule(n);
  return index;
}

void css_setMediaText(int16_t* mask, const uint16_t* text) {
  if (mask && text) css_parseMediaList(text, mask);
}

int css_importCount(const css_StyleSheet* sheet) {
  int n = 0;
  for (const css_Node* c = sheet ? sheet->first : nullptr; c; c = c->next) n += c->kind == CSS_NODE_IMPORT_RULE;
  return n;
}

css_ImportRule* css_importItem(const css_StyleSheet* sheet, int index) {
  for (css_Node* c = sheet ? sheet->first : nullptr; c; c = c->next) {
    // index is lowered only at @import rules, because the kind test comes first. With children
    // @charset, A, B, where A and B are imports, index 1 drops to 0 at A and matches at B.
    if (c->kind == CSS_NODE_IMPORT_RULE && index-- == 0) return static_cast<css_ImportRule*>(c);
  }
  return nullptr;
}

// Declarations.

css_Declaration* css_findDeclaration(css_Declaration* d, const uint16_t* name) {
  for (; d && name; d = static_cast<css_Declaration*>(d->next)) {
    if (d->property >= 0 && d->property < CSS_PROPERTY_COUNT &&
        css_asciiCaseCmp(name, css_propertyTable[d->property]) == 0) {
      return d;
    }
  }
  return nullptr;
}

// The result is a new string for the caller to free, whereas css_propertyValue returns a node the
// declaration still owns.
uint16_t* css_propertyValueText(css_Declaration* first, const uint16_t* name) {
  css_Declaration* d = css_findDeclaration(first, name);
  return d ? css_valueText(static_cast<css_Value*>(d->first)) : nullptr;
}

css_Value* css_propertyValue(css_Declaration* first, const uint16_t* name) {
  css_Declaration* d = css_findDeclaration(first, name);
  return d ? static_cast<css_Value*>(d->first) : nullptr;
}

uint16_t* css_removeProperty(css_Declaration** first, const uint16_t* name) {
  css_Declaration* d = first ? css_findDeclaration(*first, name) : nullptr;
  if (!d) return nullptr;
  // The text must be built before the declaration and its values are freed. It is NULL if they
  // write nothing or memory runs out, so NULL does not prove that nothing was removed.
  uint16_t* text = css_valueText(static_cast<css_Value*>(d->first));
  // The caller's head pointer moves on before the node goes; it becomes null when the only
  // declaration is removed.
  if (*first == d) *first = static_cast<css_Declaration*>(d->next);
  // A declaration under a compound is unlinked by css_freeDeclaration, which also updates the
  // parent's first, last and count.
  if (!d->parent) {
    // A loose chain: take the declaration out by hand.
    if (d->prev) d->prev->next = d->next;
    if (d->next) d->next->prev = d->prev;
    d->prev = d->next = nullptr;
  }
  css_freeDeclaration(d);
  return text;
}

// Returns a string literal that must not be freed. NULL covers both a missing property and one
// that is not important.
const char* css_propertyPriority(css_Declaration* first, const uint16_t* name) {
  css_Declaration* d = css_findDeclaration(first, name);
  return d && d->important ? "important" : nullptr;
}

int css_declarationCount(const css_Declaration* d) {
  int n = 0;
  for (; d; d = static_cast<const css_Declaration*>(d->next)) ++n;
  return n;
}

const char* css_declarationItem(const css_Declaration* d, int index) {
  for (int i = 0; d && index >= 0; d = static_cast<const css_Declaration*>(d->next), ++i) {
    if (i == index)
      return d->property >= 0 && d->property < CSS_PROPERTY_COUNT ? css_propertyTable[d->property] : nullptr;
  }
  return nullptr;
}

// Primitives.

int css_setPrimitiveNumber(css_Primitive* p, int type, double number) {
  // The type is checked before p is cleared, so a refused call leaves the old value in place.
  if (!p || type < CSS_T_NUMBER || type > CSS_T_KHZ) return -1;
  css_clearPrimitive(p);
  p->type = static_cast<int16_t>(type);
  p->number = number;
  return 0;
}

// No unit conversion takes place: the type asked for must be the stored one. A result of 0 can
// also be a stored zero.
double css_getPrimitiveNumber(const css_Primitive* p, int type) {
  return p && p->type == type && css_isNumberType(type) ? p->number : 0;
}

// Once both pointers are given, the text is used up whatever the result: kept in p or freed here.
// The caller must not touch it afterwards.
int css_setPrimitiveText(css_Primitive* p, int type, uint16_t* text) {
  if (!p || !text) return -1;
  if (type == CSS_T_KEYWORD) {
    for (int k = 0; k < CSS_KEYWORD_COUNT; ++k) {
      // A keyword is stored as its table index, so the text is no longer needed. An unknown name
      // returns -1 with p unchanged.
      if (css_asciiCaseCmp(text, css_keywordTable[k]) == 0) {
        css_clearPrimitive(p);
        p->type = CSS_T_KEYWORD;
        p->keyword = k;
        E_free(nullptr, text);
        return 0;
      }
    }
    E_free(nullptr, text);
    return -1;
  }
  if (type != CSS_T_STRING && type != CSS_T_URI && type != CSS_T_ATTR && type != CSS_T_COLOR_TEXT) {
    E_free(nullptr, text);
    return -1;
  }
  css_clearPrimitive(p);
  p->type = static_cast<int16_t>(type);
  p->text = text;
  return 0;
}
