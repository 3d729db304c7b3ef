// The cascade (see CssCascade.h): rules filed into the sorted index, selector matching, and the
// declarations that apply to an element.
#include "browser/layout/css/CssCascade.h"

#include "browser/host/base/Wstr.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssValues.h"
#include "browser/loader/dom/DomApi.h"

namespace {

// Names compared with A-Z folded: equal lengths, then unit by unit.
bool css_compareCounted(const uint16_t* a, uint32_t aLength, const uint16_t* b, uint32_t bLength) {
  // Works on counted text, so a slice of a longer string can be compared without a terminator;
  // css_hasClassWord relies on that.
  if (aLength != bLength) return false;
  for (uint32_t i = 0; i < aLength; ++i) {
    if (css_lower(a[i]) != css_lower(b[i])) return false;
  }
  return true;
}

uint32_t Length(const uint16_t* s) { return s ? static_cast<uint32_t>(wstr_len(s)) : 0; }

// Whether a selector's element name fits the element's tag name.
bool NameFits(const uint16_t* name, dom_Node* element) {
  // A null name fits nothing, and a name starting with '*' fits every element. Other names are
  // compared with the tag name regardless of case.
  if (!name) return false;
  if (name[0] == '*') return true;
  dom_String tag = dom_getTagName(element);
  return css_compareCounted(name, Length(name), tag.data, tag.length);
}

// These names have no terminating zero, so they must be passed on with their exact lengths, 5 and
// 2.
uint16_t kClassName[] = {'C', 'L', 'A', 'S', 'S'};
uint16_t kIdName[] = {'I', 'D'};

dom_String Attribute(dom_Node* element, uint16_t* name, uint32_t length) {
  const dom_String n{length, length, name};
  return dom_getAttribute(element, &n);
}

bool IsElement(dom_Node* node) { return node && node->nodeType == DOM_ELEMENT_NODE; }

// The first cell is part of the compound itself, so a null text there means an empty list, which
// sorts before a filled one. Otherwise the first differing name decides, and a list that is the
// beginning of the other comes first: {a} against {a, b} gives -1.
int css_compareLists(const css_NameCell* a, const css_NameCell* b) {
  if (!a->text || !b->text) return (a->text ? 1 : 0) - (b->text ? 1 : 0);
  for (; a && b; a = a->next, b = b->next) {
    if (const int c = wstr_casecmp(a->text, b->text)) return c;
  }
  return (a ? 1 : 0) - (b ? 1 : 0);
}

int CompareOne(const css_Compound* a, const css_Compound* b) {
  if (const int c = wstr_casecmp(a->name, b->name)) return c;
  if (const int c = css_compareLists(&a->classes, &b->classes)) return c;
  if (const int c = css_compareLists(&a->ids, &b->ids)) return c;
  if (const int c = css_compareLists(&a->attributes, &b->attributes)) return c;
  return css_compareLists(&a->pseudos, &b->pseudos);
}

// Merges the declarations of an identical selector filed again into the old compound.
void Merge(css_Compound* old, css_Compound* added) {
  // Each pass takes the first declaration out of the added compound, so the loop ends when that
  // one is empty. The old list is expected in ascending property order, and each insertion keeps
  // it so. For properties 2 and 5, an added 3 goes before the 5, and an added 5 takes the place of
  // the old one unless only the old one is important.
  while (added->first) {
    auto* d = static_cast<css_Declaration*>(added->first);
    // Unlinked first, because the node is about to join another list or be freed.
    css_unlinkNode(d);
    // The first old declaration of the same property, or of a greater one, whichever comes first.
    css_Node* e = old->first;
    while (e && static_cast<css_Declaration*>(e)->property != d->property &&
           static_cast<css_Declaration*>(e)->property < d->property) {
      e = e->next;
    }
    auto* same = static_cast<css_Declaration*>(e);
    if (!e) {
      css_appendChild(old, d);
    } else if (same->property != d->property) {
      css_insertBefore(e, d);
    } else if (same->important && !d->important) {
      css_freeDeclaration(d);
    } else {
      // The new declaration goes in before the old one is freed, since the old one marks the
      // place.
      css_insertBefore(same, d);
      css_freeDeclaration(same);
    }
  }
  css_freeCompound(added);
}

}  // namespace

// Looks for the word as a whole, bounded by spaces or by the ends of the value. In "big red" the
// word "red" is found at 4, because the unit at 3 is a space and 4 + 3 is the length; "re" fails,
// because a 'd' follows it. An empty word is never found.
bool css_hasClassWord(const uint16_t* value, uint32_t length, const uint16_t* word) {
  const uint32_t n = Length(word);
  if (!n || !value) return false;
  // Written as a sum because length - n would wrap round for a word longer than the value.
  for (uint32_t at = 0; at + n <= length; ++at) {
    if ((at == 0 || value[at - 1] == ' ') && (at + n == length || value[at + n] == ' ') &&
        css_compareCounted(value + at, n, word, n)) {
      return true;
    }
  }
  return false;
}

// The bits say which tests apply, and every test that applies must pass. A missing or empty class
// or id attribute fails its test.
bool css_matchCompound(const css_Compound* c, dom_Node* element) {
  if (!IsElement(element) || !NameFits(c->name, element)) return false;
  if (c->bits & CSS_HAS_CLASS) {
    const dom_String v = Attribute(element, kClassName, 5);
    if (!v.length || !css_hasClassWord(v.data, v.length, c->classes.text)) return false;
  }
  if (c->bits & CSS_HAS_ID) {
    const dom_String v = Attribute(element, kIdName, 2);
    if (!v.length || !css_compareCounted(v.data, v.length, c->ids.text, Length(c->ids.text))) return false;
  }
  if (c->bits & CSS_HAS_PSEUDO) {
    // ":link" alone fits every element whatever its link state; every other pseudo-class never does.
    if (c->pseudos.next || css_asciiCaseCmp(c->pseudos.text, "link") != 0) return false;
  }
  return true;
}

// The chain starts at the rightmost compound, which is tested against the element itself, and goes
// left. The combining bit sits on the left compound and says how to get there from the node
// matched last. For "div > p" the p is tested on the element, then div, which carries the child
// bit, on its parent.
bool css_matchSelector(const css_Compound* c, dom_Node* element) {
  dom_Node* current = element;
  for (; c; c = c->left) {
    if (c->bits & CSS_COMBINE_DESCENDANT) {
      dom_Node* a = dom_getParentNode(current);
      while (a && !css_matchCompound(c, a)) a = dom_getParentNode(a);
      if (!a) return false;
      current = a;
    } else if (c->bits & CSS_COMBINE_CHILD) {
      dom_Node* a = dom_getParentNode(current);
      if (!a || !css_matchCompound(c, a)) return false;
      current = a;
    } else if (c->bits & CSS_COMBINE_ADJACENT) {
      // Text, comments and other nodes between two elements are skipped, so only the nearest
      // element before this one counts.
      dom_Node* s = dom_getPreviousSibling(current);
      while (s && !IsElement(s)) s = dom_getPreviousSibling(s);
      if (!s || !css_matchCompound(c, s)) return false;
      current = s;
    } else if (!css_matchCompound(c, current)) {
      return false;
    }
  }
  return true;
}

// Defines the order of compounds within a bucket. The rightmost compounds are compared first, then
// the chains to their left in step; if one chain runs out first, that selector sorts first. Zero
// makes css_insertRule merge the two.
int css_compareCompounds(const css_Compound* a, const css_Compound* b) {
  if (const int c = CompareOne(a, b)) return c;
  const css_Compound* x = a->left;
  const css_Compound* y = b->left;
  for (; x && y; x = x->left, y = y->left) {
    if (const int c = CompareOne(x, y)) return c;
  }
  return (x ? 1 : 0) - (y ? 1 : 0);
}

// Takes over the selector node in every case: it is freed, or becomes a bucket of the index.
// Buckets are kept in ascending wstr_cmp order of their names, so the search can stop at the first
// name that is not smaller.
void css_insertRule(css_RuleIndex* index, css_RuleBucket* selector, const uint16_t* name) {
  auto* added = static_cast<css_Compound*>(selector->first);
  if (!added) {
    css_freeBucket(selector);
    return;
  }
  css_Node* bucket = index->first;
  while (bucket && wstr_cmp(static_cast<css_RuleBucket*>(bucket)->name, name) < 0) bucket = bucket->next;
  if (!bucket || wstr_cmp(static_cast<css_RuleBucket*>(bucket)->name, name) != 0) {
    // A new name: the selector node itself becomes the bucket.
    if (bucket) {
      css_insertBefore(bucket, selector);
    } else {
      css_appendChild(index, selector);
    }
    return;
  }
  // The compound has to leave its node before that node is freed, because it lives on in the
  // existing bucket.
  css_unlinkNode(added);
  css_freeBucket(selector);
  // The bucket's compounds stay sorted: an equal one takes in the new declarations, the first
  // greater one gets the new compound before it, and if neither turns up it goes to the end.
  for (css_Node* n = bucket->first; n; n = n->next) {
    const int c = css_compareCompounds(static_cast<css_Compound*>(n), added);
    if (c == 0) {
      Merge(static_cast<css_Compound*>(n), added);
      return;
    }
    if (c > 0) {
      css_insertBefore(n, added);
      return;
    }
  }
  css_appendChild(bucket, added);
}

// Reports every declaration that applies, in the order sheets, buckets, compounds, declarations.
// It does not weigh them against each other, so importance and overriding are left to the
// callback. Only a rule index directly under the sheet is used, so rules inside a media rule are
// not reported.
void css_forEachDeclaration(css_StyleSheet* sheets, dom_Node* element, css_DeclarationFn fn, void* context) {
  if (!IsElement(element)) return;
  for (css_StyleSheet* sheet = sheets; sheet && sheet->kind == CSS_NODE_SHEET; sheet = sheet->nextSheet) {
    css_Node* index = sheet->first;
    while (index && index->kind != CSS_NODE_RULE_INDEX) index = index->next;
    if (!index) continue;
    for (css_Node* b = index->first; b; b = b->next) {
      if (!NameFits(static_cast<css_RuleBucket*>(b)->name, element)) continue;
      for (css_Node* c = b->first; c; c = c->next) {
        if (!css_matchSelector(static_cast<css_Compound*>(c), element)) continue;
        for (css_Node* d = c->first; d; d = d->next) {
          if (d->kind == CSS_NODE_DECLARATION) fn(context, static_cast<css_Declaration*>(d));
        }
      }
    }
  }
}

// The media-aware variant.

namespace {

bool css_listHasName(const css_NameCell* list, const uint16_t* name) {
  for (; list && list->text; list = list->next) {
    if (wstr_casecmp(list->text, name) == 0) return true;
  }
  return false;
}

// Matches a description instead of a tree node, so a selector with a left part or an attribute
// test never fits. Each of id, class and pseudo must agree both ways: a given name must be in the
// list, and one not given needs an empty list. A description with class "x" therefore does not fit
// a compound without classes.
bool css_matchSimpleRule(const css_Compound* c, const css_ElementDescription* e) {
  if (c->left || (c->bits & CSS_HAS_ATTRIBUTE)) return false;
  const struct {
    const css_NameCell* list;
    const uint16_t* given;
  } kinds[] = {{&c->ids, e->id}, {&c->classes, e->klass}, {&c->pseudos, e->pseudo}};
  for (const auto& k : kinds) {
    if (k.given ? !css_listHasName(k.list, k.given) : k.list->text != nullptr) return false;
  }
  return true;
}

// A mask of 0 passes. Otherwise at least one bit outside 0x01E0 must be set: 0x0020 fails, while
// 0x0021 passes through its lowest bit.
bool ScreenLike(int mask) { return mask == 0 || (mask & 0xFE1F) != 0; }

// Appends copies of the index's fitting declarations after *tail; false on no memory.
bool CollectIndex(css_Node* index, const css_ElementDescription* e, css_Declaration** head, css_Declaration** tail) {
  for (css_Node* b = index->first; b; b = b->next) {
    const uint16_t* name = static_cast<css_RuleBucket*>(b)->name;
    if (name[0] != '*' && wstr_casecmp(name, e->name) != 0) continue;
    for (css_Node* c = b->first; c; c = c->next) {
      if (!css_matchSimpleRule(static_cast<css_Compound*>(c), e)) continue;
      for (css_Node* d = c->first; d; d = d->next) {
        auto* copy = static_cast<css_Declaration*>(css_newNode(CSS_NODE_DECLARATION, sizeof(css_Declaration)));
        if (!copy) return false;
        const auto* from = static_cast<css_Declaration*>(d);
        copy->property = from->property;
        copy->important = from->important;
        // Only the pointers to the values are copied. The copies share them with the sheet and
        // must not outlive it.
        copy->first = from->first;
        copy->last = from->last;
        copy->count = from->count;
        if (*tail) {
          (*tail)->next = copy;
          copy->prev = *tail;
        } else {
          *head = copy;
        }
        *tail = copy;
      }
    }
  }
  return true;
}

}  // namespace

// Gathers from the sheet's own index and from those in fitting media rules, in the order they
// stand in the sheet. The caller frees the list with css_freeCollected. Null means bad arguments,
// an unfitting sheet, no match, or no memory for the first copy.
css_Declaration* css_collectDeclarations(css_StyleSheet* sheet, const css_ElementDescription* e) {
  if (!sheet || !e || !e->name || !ScreenLike(sheet->media)) return nullptr;
  css_Declaration* head = nullptr;
  css_Declaration* tail = nullptr;
  for (css_Node* n = sheet->first; n; n = n->next) {
    css_Node* index = nullptr;
    if (n->kind == CSS_NODE_RULE_INDEX) {
      index = n;
    } else if (n->kind == CSS_NODE_MEDIA_RULE && ScreenLike(static_cast<css_MediaRule*>(n)->media)) {
      for (index = n->first; index && index->kind != CSS_NODE_RULE_INDEX;) index = index->next;
    }
    // When memory runs out, the copies made so far are still returned as a properly linked list.
    if (index && !CollectIndex(index, e, &head, &tail)) break;
  }
  return head;
}

void css_freeCollected(css_Declaration* first) {
  while (first) {
    // The link is read before its node is freed.
    auto* next = static_cast<css_Declaration*>(first->next);
    E_free(nullptr, first);  // the values belong to the sheet
    first = next;
  }
}
