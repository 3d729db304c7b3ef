// The style text scanner and the parsers of sheets, rules, selectors and declarations (see CssParser.h).
#include "browser/layout/css/CssParser.h"

#include "browser/host/base/Wstr.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssCascade.h"
#include "browser/layout/css/CssValues.h"

namespace {

bool IsQuote(uint16_t u) { return u == '"' || u == '\''; }
bool IsAlnum(uint16_t u) { return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
// Units that can begin a selector. css_parseSelector also uses this after white space to tell that
// another compound follows, which makes the gap a descendant combinator.
bool IsRuleStart(uint16_t u) { return u == '.' || u == ':' || u == '*' || u == '[' || u == '#' || css_isIdentStart(u); }
// The at-keyword at p followed by a white-space unit.
bool AtKeyword(const uint16_t* p, const char* word) {
  int n = 0;
  while (word[n]) ++n;
  // The prefix test runs first, so p[n] is read only when all n units before it are present.
  // Requiring white space there keeps "@mediax" and "@media{" from counting as "@media".
  return css_startsWith(p, word) && css_isSpace(p[n]);
}
int Length(const char* word) {
  int n = 0;
  while (word[n]) ++n;
  return n;
}

// A new string of the units [from, to); NULL on no memory.
uint16_t* Copy(const uint16_t* from, const uint16_t* to) { return wstr_ndup(from, static_cast<int>(to - from)); }

}  // namespace

// Scanning functions.

const uint16_t* css_skipSpace(const uint16_t* p) {
  while (css_isSpace(*p)) ++p;
  return p;
}

// Loops because white space may follow a comment and another comment may follow that. An unclosed
// comment runs to the end of the text, where the next turn returns.
const uint16_t* css_skipSpaceAndComments(const uint16_t* p) {
  for (;;) {
    p = css_skipSpace(p);
    if (p[0] != '/' || p[1] != '*') return p;
    p += 2;
    while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
    if (*p) p += 2;
  }
}

// Treats the HTML comment markers "<!--" and "-->" as blank, so that a sheet wrapped in them still
// parses. Only the markers go; the text between them is read as style.
const uint16_t* css_skipSpaceCommentsAndMarkers(const uint16_t* p) {
  for (;;) {
    p = css_skipSpaceAndComments(p);
    if (p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-') {
      p += 4;
    } else if (p[0] == '-' && p[1] == '-' && p[2] == '>') {
      p += 3;
    } else {
      return p;
    }
  }
}

const uint16_t* css_skipString(const uint16_t* p) {
  const uint16_t quote = *p++;
  while (*p && *p != quote) {
    if (*p == '\\') {
      ++p;
      if (!*p) break;  // a backslash before the end escapes nothing
      // Two letters or digits after a backslash are passed together as one escape, in step with
      // css_readString. Any other escaped unit is passed alone, which is how an escaped quote
      // fails to end the string.
      if (IsAlnum(p[0]) && IsAlnum(p[1])) ++p;
    }
    ++p;
  }
  // An unclosed string ends at the terminator, which is not stepped over.
  return *p ? p + 1 : p;
}

// Returns the position after the "}" that closes the first "{" met, or the end of the text. In
// "{a{b}c}d" the depth goes 1, 2, 1 and the last brace returns at "d". With no "{" met, the first
// "}" ends the skip too, so a caller may start before the block or inside it.
const uint16_t* css_skipBlock(const uint16_t* p) {
  int depth = 0;
  while (*p) {
    if (IsQuote(*p)) {
      // Strings are passed whole so that braces inside them do not change the depth.
      p = css_skipString(p);
      continue;
    }
    if (*p == '{') {
      ++depth;
    } else if (*p == '}') {
      if (depth <= 1) return p + 1;
      --depth;
    }
    ++p;
  }
  return p;
}

// A ";" or "}" inside a quoted string does not end the declaration, since strings are passed
// whole.
const uint16_t* css_skipDeclaration(const uint16_t* p) {
  while (*p && *p != ';' && *p != '}') {
    if (IsQuote(*p)) {
      p = css_skipString(p);
    } else {
      ++p;
    }
  }
  return p;
}

const uint16_t* css_skipIdentUnits(const uint16_t* p) {
  while (css_isIdentUnit(*p) || *p == '%') ++p;
  return p;
}

const uint16_t* css_skipToEqualsOrLine(const uint16_t* p) {
  while (*p && *p != '=' && *p != '\n') ++p;
  return p;
}

const uint16_t* css_readIdent(const uint16_t* p, uint16_t** out) {
  *out = nullptr;
  if (!css_isIdentStart(*p)) return nullptr;
  const uint16_t* q = p + 1;
  while (css_isIdentUnit(*q)) ++q;
  *out = Copy(p, q);
  // The position is returned even when the copy failed for lack of memory, so *out can be NULL
  // after success. NULL as the result means only that there was no identifier. The caller frees
  // *out.
  return q;
}

const uint16_t* css_readString(const uint16_t* p, uint16_t** out) {
  *out = nullptr;
  if (!IsQuote(*p)) return nullptr;
  const uint16_t quote = *p;
  const uint16_t* end = css_skipString(p);
  // The content is shorter than the span from quote to end, so one unit per source unit plus a
  // terminator is enough. If the allocation fails, the loop runs on without writing and the
  // position returned stays the same.
  auto* text = static_cast<uint16_t*>(E_malloc(nullptr, 2 * static_cast<size_t>(end - p) + 2));
  int n = 0;
  const uint16_t* q = p + 1;
  while (*q && *q != quote) {
    if (*q == '\\' && (q[1] == '\r' || q[1] == '\n')) {
      q += (q[1] == '\r' && q[2] == '\n') ? 3 : 2;  // a backslash line break is dropped
      continue;
    }
    // Escapes are not decoded: the backslash is kept together with the one or two units it covers,
    // so an escaped quote is copied and does not end the loop.
    if (*q == '\\') {
      if (text) text[n] = *q;
      ++n, ++q;
      if (!*q) break;
      if (IsAlnum(q[0]) && IsAlnum(q[1])) {
        if (text) text[n] = *q;
        ++n, ++q;
      }
    }
    if (text) text[n] = *q;
    ++n, ++q;
  }
  if (text && n) {
    text[n] = 0;
    *out = text;
  } else {
    E_free(nullptr, text);
  }
  return end;
}

const uint16_t* css_readBareToken(const uint16_t* p, uint16_t** out) {
  *out = nullptr;
  const uint16_t* q = p;
  while (*q && *q != ')' && *q != ';' && *q != '}' && !css_isSpace(*q)) ++q;
  // An empty token is reported as NULL, which leaves the caller at its old position.
  if (q == p) return nullptr;
  *out = Copy(p, q);
  return q;
}

const uint16_t* css_parseMediaList(const uint16_t* p, int16_t* mask) {
  // The place in this table is the bit number: "screen" is bit 0 and "print" bit 5, so "screen,
  // print" gives 1 | 32 = 33. Reordering the names changes the stored masks.
  static const char* const kNames[] = {"screen", "tty",     "tv",       "projection", "handheld",
                                       "print",  "braille", "embossed", "aural"};
  int16_t bits = 0;
  for (;;) {
    p = css_skipSpaceAndComments(p);
    uint16_t* name = nullptr;
    const uint16_t* q = css_readIdent(p, &name);
    if (!q) break;
    for (int i = 0; i < 9; ++i) {
      // An unknown medium sets no bit but does not end the list, so the names after its comma
      // still count.
      if (name && css_asciiCaseCmp(name, kNames[i]) == 0) bits = static_cast<int16_t>(bits | (1 << i));
    }
    E_free(nullptr, name);
    p = css_skipSpaceAndComments(q);
    if (*p != ',') break;
    ++p;
  }
  *mask = bits ? bits : static_cast<int16_t>(CSS_MEDIA_ALL);
  return p;
}

// Declarations.

namespace {

// Parses declarations up to "}" or the end, appending them to the owner or chaining them after *tail.
const uint16_t* ParseDeclarationItems(const uint16_t* p, css_Compound* owner, css_Declaration** head) {
  // Used only when there is no owner. The owner form keeps its declarations as child nodes; the
  // other form links them through next and prev and hands back the first one in *head.
  css_Declaration* tail = nullptr;
  for (;;) {
    p = css_skipSpaceAndComments(p);
    // The closing brace is left for the caller, since a STYLE attribute has no block of its own to
    // close.
    if (!*p || *p == '}') return p;
    uint16_t* name = nullptr;
    const uint16_t* q = css_readIdent(p, &name);
    const int property = name ? css_lookupProperty(name) : -1;
    E_free(nullptr, name);
    css_ValueParser parse = css_valueParser(property);
    if (q) q = css_skipSpaceAndComments(q);
    // An unknown property or a missing ":" drops just this item. Skipping stops at ";" or "}", and
    // the ";" is consumed at the foot of the loop, so even a lone ";" moves the scan on.
    if (!q || !parse || *q != ':') {
      p = css_skipDeclaration(q ? q : p);
    } else {
      q = css_skipSpaceAndComments(q + 1);
      auto* d = static_cast<css_Declaration*>(css_newNode(CSS_NODE_DECLARATION, sizeof(css_Declaration)));
      if (!d) return css_skipBlock(q);
      d->property = static_cast<int16_t>(property);
      // The value parser fills the declaration and returns where it stopped. Text it leaves before
      // the ";" is not skipped here; the next turn reads it as a new item.
      p = css_skipSpaceAndComments(parse(d, q));
      if (*p == '!') {
        p = css_skipSpaceAndComments(p + 1);
        const uint16_t* t = p;
        while (*t && !css_isSpace(*t) && *t != ';' && *t != '}') ++t;
        // The length test makes the word match whole: "!important" has nine units after the mark,
        // while "!importantly" has eleven and is ignored.
        if (t - p == 9 && css_startsWith(p, "important")) d->important = 1;
        p = t;
      }
      // A declaration whose value parser stored nothing is freed, so the ones that are kept have
      // at least one value.
      if (!d->count) {
        css_freeDeclaration(d);
      } else if (owner) {
        css_appendChild(owner, d);
      } else if (tail) {
        tail->next = d;
        d->prev = tail;
        tail = d;
      } else {
        *head = tail = d;
      }
    }
    p = css_skipSpaceAndComments(p);
    if (*p == ';') p = css_skipSpaceAndComments(p + 1);
  }
}

// A declaration block "{ ... }" for the compound.
const uint16_t* css_parseDeclarations(const uint16_t* p, css_Compound* owner) {
  p = css_skipSpaceAndComments(p);
  // Without a block there is nothing to parse, and the owner keeps a count of zero, which
  // css_parseStyleRule takes as a reason to drop the rule.
  if (*p != '{') return css_skipDeclaration(p);
  p = ParseDeclarationItems(p + 1, owner, nullptr);
  p = css_skipSpaceAndComments(p);
  if (*p == '}') p = css_skipSpaceAndComments(p + 1);
  return p;
}

// Reads a selector-list name (identifier) lower-cased into the list.
const uint16_t* ReadListName(const uint16_t* p, css_NameCell* list, bool lower) {
  uint16_t* text = nullptr;
  const uint16_t* q = css_readIdent(p, &text);
  // With no identifier the position after the "#" or "." is returned, so a stray mark is passed
  // over and the compound goes on.
  if (!q) return p;
  if (text) {
    if (lower) {
      for (uint16_t* t = text; *t; ++t) *t = css_lower(*t);
    }
    css_addListText(list, text);
  }
  return q;
}

// Reads an optional name and then a run of "#", ".", ":" and "[" parts with no white space between
// them. Bad text does not make it fail: NULL comes back only when memory runs out.
css_Compound* css_parseCompound(const uint16_t** at) {
  const uint16_t* p = *at;
  auto* c = static_cast<css_Compound*>(css_newNode(CSS_NODE_COMPOUND, sizeof(css_Compound)));
  if (!c) return nullptr;
  if (css_isIdentStart(*p)) {
    p = css_readIdent(p, &c->name);
  } else {
    static const uint16_t kStar[] = {'*', 0};
    // A compound without a name gets "*", so ".a" and "*.a" become the same compound and are filed
    // under the same bucket name.
    c->name = wstr_dup(kStar);
    if (*p == '*') ++p;
  }
  for (;;) {
    if (*p == '#') {
      p = ReadListName(p + 1, &c->ids, true);
    } else if (*p == '.') {
      p = ReadListName(p + 1, &c->classes, true);
    } else if (*p == ':') {
      const uint16_t* start = ++p;
      // In "::name" the first colon finds another colon here and goes round again, so both
      // spellings store the same text.
      if (!css_isIdentStart(*p)) continue;
      while (css_isIdentUnit(*p)) ++p;
      const uint16_t* q = css_skipSpaceAndComments(p);
      // An argument belongs to the pseudo text: ":lang(en)" is stored as "lang(en)". Without a ")"
      // the scan stops at ",", "}" or the end.
      if (*q == '(') {
        while (*q && *q != ')' && *q != ',' && *q != '}') ++q;
        p = *q == ')' ? q + 1 : q;
      }
      if (uint16_t* text = Copy(start, p)) css_addListText(&c->pseudos, text);
    } else if (*p == '[') {
      ++p;
      css_TextBuilder b;
      css_textInit(&b);
      while (*p && *p != ']' && *p != ',' && *p != '{' && *p != '}') {
        // A quoted value is copied whole with its quotes, so a "]" or "," inside it does not end
        // the attribute.
        if (IsQuote(*p)) {
          const uint16_t* q = css_skipString(p);
          while (p < q) css_textUnit(&b, *p++);
        } else if (p[0] == '\\' && (p[1] == '\r' || p[1] == '\n')) {
          p += (p[1] == '\r' && p[2] == '\n') ? 3 : 2;
        } else {
          css_textUnit(&b, *p++);
        }
      }
      if (*p == ']') ++p;
      uint16_t* text = css_textFinish(&b);
      // When the builder returns no text, an empty string takes its place, so that the bracket
      // part is still filed in the list.
      if (!text) text = static_cast<uint16_t*>(E_calloc(nullptr, 2));
      if (text) css_addListText(&c->attributes, text);
    } else {
      break;
    }
  }
  // The bits record which lists have entries. They are set after the loop, when the lists are
  // complete.
  if (c->classes.text) c->bits |= CSS_HAS_CLASS;
  if (c->ids.text) c->bits |= CSS_HAS_ID;
  if (c->pseudos.text) c->bits |= CSS_HAS_PSEUDO;
  if (c->attributes.text) c->bits |= CSS_HAS_ATTRIBUTE;
  *at = p;
  if (!c->name) {
    css_freeCompound(c);
    return nullptr;
  }
  return c;
}

// A selector as a bucket node holding its subject compound; NULL when it is invalid (the text is then
// skipped to the next "," or "{").
css_RuleBucket* css_parseSelector(const uint16_t** at) {
  // Builds the chain from left to right, each compound pointing back through left to the one
  // before it. For "ul > li a" the result is a bucket named "a" whose subject "a" leads to "li"
  // and then to "ul".
  const uint16_t* p = *at;
  css_Compound* subject = nullptr;
  int16_t combinator = 0;
  bool ok = true;
  for (;;) {
    css_Compound* c = css_parseCompound(&p);
    if (!c) {
      ok = false;
      break;
    }
    // The combinator is stored on the left-hand compound, once the one to its right exists. In "ul
    // > li" it is "ul" that carries CSS_COMBINE_CHILD.
    if (subject) subject->bits = static_cast<int16_t>(subject->bits | combinator);
    c->left = subject;
    subject = c;
    p = css_skipSpaceAndComments(p);
    if (*p == '>' || *p == '+') {
      combinator = *p == '>' ? CSS_COMBINE_CHILD : CSS_COMBINE_ADJACENT;
      p = css_skipSpaceAndComments(p + 1);
    } else if (IsRuleStart(*p)) {
      combinator = CSS_COMBINE_DESCENDANT;
    } else {
      break;
    }
  }
  css_RuleBucket* selector = nullptr;
  if (ok && (*p == ',' || *p == '{')) {
    selector = static_cast<css_RuleBucket*>(css_newNode(CSS_NODE_BUCKET, sizeof(css_RuleBucket)));
    // The bucket owns its own copy of the subject's name, the name the rule is later filed under.
    if (selector && !(selector->name = wstr_dup(subject->name))) {
      css_freeNode(selector);
      selector = nullptr;
    }
  }
  if (!selector) {
    css_freeCompound(subject);
    while (*p && *p != ',' && *p != '{') p = IsQuote(*p) ? css_skipString(p) : p + 1;
  } else {
    css_appendChild(selector, subject);
  }
  *at = p;
  return selector;
}

// Finds the index among the owner's children or makes one. The result is NULL when memory runs
// out, which css_parseStyleRule checks before filing.
css_RuleIndex* IndexOf(css_StyleSheet* sheet, css_Node* owner) {
  for (css_Node* n = owner->first; n; n = n->next) {
    if (n->kind == CSS_NODE_RULE_INDEX) return static_cast<css_RuleIndex*>(n);
  }
  return static_cast<css_RuleIndex*>(
      css_newRule(CSS_NODE_RULE_INDEX, sizeof(css_RuleIndex), sheet, owner == sheet ? nullptr : owner));
}

// A style rule of the sheet, or of the @media rule when one is given.
const uint16_t* css_parseStyleRule(css_StyleSheet* sheet, css_MediaRule* media, const uint16_t* p) {
  css_RuleIndex* index = IndexOf(sheet, media ? static_cast<css_Node*>(media) : sheet);
  css_RuleBucket* first = nullptr;
  css_RuleBucket* last = nullptr;
  bool valid = true;
  for (;;) {
    css_RuleBucket* selector = css_parseSelector(&p);
    if (!selector) {
      // One invalid selector discards the whole rule. The loop still reads the rest of the list in
      // order to find where the block begins.
      valid = false;
    } else if (last) {
      last->next = selector;
      last = selector;
    } else {
      first = last = selector;
    }
    p = css_skipSpaceAndComments(p);
    if (*p != ',') break;
    while (*p == ',') p = css_skipSpaceAndComments(p + 1);
    if (*p == '{') break;
  }
  const uint16_t* end = p;
  if (*p == '{') {
    if (!valid) {
      end = css_skipBlock(p);
    } else {
      // The block is parsed anew from the same position for each selector, so each subject
      // compound owns its declarations. "h1, h2 { ... }" therefore reads its block twice and files
      // two separate nodes.
      for (css_RuleBucket* s = first; s; s = static_cast<css_RuleBucket*>(s->next)) {
        end = css_parseDeclarations(p, static_cast<css_Compound*>(s->first));
        if (!s->first->count) valid = false;
      }
    }
  } else {
    valid = false;
  }
  while (first) {
    auto* next = static_cast<css_RuleBucket*>(first->next);
    // Taken out of the temporary list first: css_insertRule may file the node among other buckets
    // or free it, so next is saved and cleared beforehand.
    first->next = nullptr;
    if (valid && index) {
      css_insertRule(index, first, first->name);
    } else {
      css_freeBucket(first);
    }
    first = next;
  }
  return end;
}

// An unknown at-rule: its text from "@" to before ";" or through its block.
const uint16_t* ParseUnknownRule(css_StyleSheet* sheet, css_Node* parentRule, const uint16_t* p) {
  const uint16_t* start = p;
  ++p;
  while (*p && *p != ';' && *p != '{') {
    // Comments are passed whole so that a ";" or "{" inside one does not end the rule.
    if (p[0] == '/' && p[1] == '*') {
      p += 2;
      while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
      if (*p) p += 2;
    } else {
      ++p;
    }
  }
  const uint16_t* end = *p == '{' ? css_skipBlock(p) : p;
  auto* rule =
      static_cast<css_UnknownRule*>(css_newRule(CSS_NODE_UNKNOWN_RULE, sizeof(css_UnknownRule), sheet, parentRule));
  if (rule) rule->text = Copy(start, end);
  return end;
}

// Appends a finished @charset or @import rule (when it could be made) to the sheet and skips one ";".
const uint16_t* FileSheetRule(css_StyleSheet* sheet, css_Rule* rule, const uint16_t* p) {
  // A rule that could not be made still has its ";" consumed, so parsing goes on at the same place
  // with or without memory.
  if (rule) {
    rule->parentSheet = sheet;
    css_appendChild(sheet, rule);
  }
  return *p == ';' ? p + 1 : p;
}

const uint16_t* ParseCharsetRule(css_StyleSheet* sheet, const uint16_t* p) {
  // Made without a sheet or parent; FileSheetRule links it in once it is filled.
  auto* rule =
      static_cast<css_CharsetRule*>(css_newRule(CSS_NODE_CHARSET_RULE, sizeof(css_CharsetRule), nullptr, nullptr));
  p = css_skipSpaceAndComments(p + Length("@charset"));
  uint16_t* encoding = nullptr;
  if (const uint16_t* q = css_readString(p, &encoding)) p = q;
  if (rule) {
    rule->encoding = encoding;
  } else {
    E_free(nullptr, encoding);
  }
  return FileSheetRule(sheet, rule, css_skipSpace(p));
}

const uint16_t* ParseImportRule(css_StyleSheet* sheet, const uint16_t* p) {
  auto* rule =
      static_cast<css_ImportRule*>(css_newRule(CSS_NODE_IMPORT_RULE, sizeof(css_ImportRule), nullptr, nullptr));
  p = css_skipSpaceAndComments(p + Length("@import"));
  // Accepts url(x), url("x") and a plain "x". The closing ")" is passed further down if there is
  // one.
  if (css_startsWith(p, "url")) {
    p = css_skipSpace(p + 3);
    if (*p == '(') ++p;
  }
  uint16_t* url = nullptr;
  const uint16_t* q = css_readString(p, &url);
  // css_readString returns NULL only when there is no quote, so an empty quoted address does not
  // fall back to the bare form.
  if (!q) q = css_readBareToken(p, &url);
  if (q) p = q;
  p = css_skipSpace(p);
  if (*p == ')') ++p;
  p = css_skipSpace(p);
  int16_t mask = 0;
  // The mask stays 0 when ";" follows the address directly. With "screen" before the ";" it
  // becomes 1.
  if (*p != ';') p = css_parseMediaList(p, &mask);
  if (rule) {
    rule->url = url;
    rule->media = mask;
  } else {
    E_free(nullptr, url);
  }
  return FileSheetRule(sheet, rule, p);
}

const uint16_t* ParseMediaRule(css_StyleSheet* sheet, const uint16_t* p) {
  auto* rule = static_cast<css_MediaRule*>(css_newRule(CSS_NODE_MEDIA_RULE, sizeof(css_MediaRule), nullptr, nullptr));
  int16_t mask = 0;
  p = css_parseMediaList(p + Length("@media"), &mask);
  if (!rule) return css_skipBlock(p);
  rule->parentSheet = sheet;
  rule->media = mask;
  while (*p && *p != '{') {
    // Anything between the media list and the block is ignored. Comments are passed whole, so a
    // "{" in one does not open the block.
    if (p[0] == '/' && p[1] == '*') {
      p = css_skipSpaceAndComments(p);
    } else {
      ++p;
    }
  }
  if (*p == '{') ++p;
  for (;;) {
    p = css_skipSpaceAndComments(p);
    if (IsRuleStart(*p)) {
      p = css_parseStyleRule(sheet, rule, p);
    } else if (AtKeyword(p, "@page")) {
      p = css_skipBlock(p);
    } else if (*p == '@') {
      p = ParseUnknownRule(sheet, rule, p);
    } else {
      break;
    }
  }
  while (*p && *p != '}') ++p;
  if (*p == '}') ++p;
  // css_parseStyleRule makes the index before it knows whether the rule is valid, so a block of
  // invalid rules leaves an empty one. Such a media rule is freed, as is one with no children.
  if (rule->count && !(rule->first->kind == CSS_NODE_RULE_INDEX && !rule->first->count)) {
    css_appendChild(sheet, rule);
  } else {
    css_freeRule(rule);
  }
  return p;
}

}  // namespace

void css_parseStyleSheetText(css_StyleSheet* sheet, const uint16_t* p) {
  if (!sheet || !p) return;
  p = css_skipSpaceAndComments(p);
  // @charset counts only as the first thing in the text, even before HTML markers. Met later, it
  // is kept as an unknown rule.
  if (AtKeyword(p, "@charset")) p = ParseCharsetRule(sheet, p);
  p = css_skipSpaceCommentsAndMarkers(p);
  // @import counts only ahead of the other rules. One that follows them falls through to
  // ParseUnknownRule.
  while (AtKeyword(p, "@import")) {
    p = css_skipSpaceCommentsAndMarkers(ParseImportRule(sheet, p));
    if (*p != '@') break;
  }
  for (;;) {
    p = css_skipSpaceCommentsAndMarkers(p);
    if (!*p) return;
    if (IsRuleStart(*p)) {
      p = css_parseStyleRule(sheet, nullptr, p);
    } else if (*p == '@') {
      if (AtKeyword(p, "@media")) {
        p = ParseMediaRule(sheet, p);
      } else if (AtKeyword(p, "@page") || AtKeyword(p, "@font-face")) {
        p = css_skipBlock(p);
      } else {
        p = ParseUnknownRule(sheet, nullptr, p);
      }
    } else {
      // Passes one stray unit, such as the ";" that ParseUnknownRule leaves behind.
      ++p;
    }
  }
}

css_StyleSheet* css_parseStyleSheet(int16_t kind, const uint16_t* text, intptr_t owner, css_StyleSheet* sheet,
                                    intptr_t ruleWord, intptr_t wordA, intptr_t wordB, const uint16_t* mediaText) {
  // Kind, owner, words and media text apply only to a new sheet. With a sheet given they are
  // ignored and the rules are added to it.
  if (!sheet) {
    sheet = static_cast<css_StyleSheet*>(css_newNode(CSS_NODE_SHEET, sizeof(css_StyleSheet)));
    if (!sheet) return nullptr;
    sheet->sheetKind = kind;
    sheet->ownerWord = owner;
    sheet->ruleWord = ruleWord;
    sheet->wordA = wordA;
    sheet->wordB = wordB;
    if (mediaText) css_parseMediaList(mediaText, &sheet->media);
  }
  css_parseStyleSheetText(sheet, text);
  return sheet;
}

css_Declaration* css_parseDeclarationList(const uint16_t* text) {
  css_Declaration* head = nullptr;
  // The end position is dropped, so a stray "}" ends the list and the text after it is not read.
  if (text) ParseDeclarationItems(text, nullptr, &head);
  return head;
}

int css_parseRuleText(css_StyleSheet* sheet, const uint16_t* p) {
  if (!sheet || !p) return -1;
  p = css_skipSpaceAndComments(p);
  // The result tells whether the text began like a supported rule. A style rule that is then
  // dropped as invalid still gives 0.
  if (IsRuleStart(*p)) {
    css_parseStyleRule(sheet, nullptr, p);
  } else if (AtKeyword(p, "@charset")) {
    ParseCharsetRule(sheet, p);
  } else if (AtKeyword(p, "@import")) {
    ParseImportRule(sheet, p);
  } else if (AtKeyword(p, "@media")) {
    ParseMediaRule(sheet, p);
  } else if (AtKeyword(p, "@page") || AtKeyword(p, "@font-face")) {
    // Tested before the general "@" case, which would otherwise keep these as unknown rules.
    return -1;
  } else if (*p == '@') {
    ParseUnknownRule(sheet, nullptr, p);
  } else {
    return -1;
  }
  return 0;
}

int css_parseMediaItemText(css_MediaRule* media, const uint16_t* p) {
  if (!media || !p) return -1;
  p = css_skipSpaceAndComments(p);
  if (IsRuleStart(*p)) {
    css_parseStyleRule(media->parentSheet, media, p);
  } else if (AtKeyword(p, "@page")) {
    return -1;
  } else if (*p == '@') {
    ParseUnknownRule(media->parentSheet, media, p);
  } else {
    return -1;
  }
  return 0;
}

void* css_parseStyleText(void* sheet, const uint16_t* text, uint32_t length) {
  // The text comes with a length while the scanners stop at a zero unit, so they work on a
  // terminated copy. Without memory the sheet is handed back unchanged.
  auto* copy = static_cast<uint16_t*>(E_malloc(nullptr, 2 * static_cast<size_t>(length) + 2));
  if (!copy) return sheet;
  for (uint32_t i = 0; i < length; ++i) copy[i] = text[i];
  copy[length] = 0;
  css_StyleSheet* result =
      css_parseStyleSheet(CSS_SHEET_PAGE, copy, 0, static_cast<css_StyleSheet*>(sheet), 0, 0, 0, nullptr);
  E_free(nullptr, copy);
  return result ? result : sheet;
}

void css_releasePageSheets(void* sheet) {
  auto* s = static_cast<css_StyleSheet*>(sheet);
  while (s && s->kind == CSS_NODE_SHEET) {
    // The link is read before the sheet is freed. The walk ends at the first node that is not a
    // sheet.
    css_StyleSheet* next = s->nextSheet;
    css_freeStyleSheet(s);
    s = next;
  }
}
