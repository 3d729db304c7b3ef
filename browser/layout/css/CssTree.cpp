// The style tree's nodes (see CssTree.h): made, linked, unlinked and freed, with the name lists and the
// text builder the text output uses.
#include "browser/layout/css/CssTree.h"

#include "browser/host/os/EMem.h"
#include "browser/layout/css/CssValues.h"

// Builds and takes apart a tree of zeroed records whose parent, sibling and count fields are kept
// in step by the append, prepend, insert and unlink functions. The release functions work from the
// leaves up: each frees a node's children and texts, then calls css_freeNode, which unlinks the
// record before freeing it. Their loops on a parent's first child end only because of that
// unlinking. The text builder at the end is separate: it starts with css_textInit, takes units,
// and gives up its chunks in css_textFinish.
css_Node* css_newNode(int16_t kind, size_t size) {
  auto* n = static_cast<css_Node*>(E_calloc(nullptr, size));
  if (n) n->kind = kind;
  return n;
}

// The node's old links are overwritten, so it must be unlinked from any earlier parent first. An
// empty parent has last null, and then first is set as well.
void css_appendChild(css_Node* parent, css_Node* node) {
  node->parent = parent;
  node->next = nullptr;
  node->prev = parent->last;
  if (parent->last) {
    parent->last->next = node;
  } else {
    parent->first = node;
  }
  parent->last = node;
  parent->count++;
}

void css_prependChild(css_Node* parent, css_Node* node) {
  node->parent = parent;
  node->prev = nullptr;
  node->next = parent->first;
  if (parent->first) {
    parent->first->prev = node;
  } else {
    parent->last = node;
  }
  parent->first = node;
  parent->count++;
}

// Works in a loose chain too: without a parent only the sibling links change. If sibling was the
// first child, the parent's first moves to node.
void css_insertBefore(css_Node* sibling, css_Node* node) {
  css_Node* parent = sibling->parent;
  node->parent = parent;
  node->next = sibling;
  node->prev = sibling->prev;
  if (sibling->prev) {
    sibling->prev->next = node;
  } else if (parent) {
    parent->first = node;
  }
  // Must come after the reads of sibling->prev above, which still need the old neighbour.
  sibling->prev = node;
  if (parent) parent->count++;
}

// Leaves the node's own children attached. Clearing its links makes a second call harmless: there
// is no parent left whose count could drop twice.
void css_unlinkNode(css_Node* node) {
  css_Node* parent = node->parent;
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  if (parent) {
    if (parent->first == node) parent->first = node->next;
    if (parent->last == node) parent->last = node->prev;
    parent->count--;
  }
  node->parent = node->prev = node->next = nullptr;
}

// Children and texts must already be released, because nothing below this record is freed here.
void css_freeNode(css_Node* node) {
  if (!node) return;
  css_unlinkNode(node);
  E_free(nullptr, node);
}

// size must be that of the full record for the kind. The sheet is recorded even when the rule is
// appended to parentRule; with neither given the rule stays loose.
css_Rule* css_newRule(int16_t kind, size_t size, css_StyleSheet* sheet, css_Node* parentRule) {
  auto* r = static_cast<css_Rule*>(css_newNode(kind, size));
  if (!r) return nullptr;
  r->parentSheet = sheet;
  r->parentRule = parentRule;
  if (parentRule) {
    css_appendChild(parentRule, r);
  } else if (sheet) {
    css_appendChild(sheet, r);
  }
  return r;
}

// Takes the text over and keeps the order of arrival. The first text fills the embedded cell
// without an allocation; later ones get a cell of their own at the tail.
int css_addListText(css_NameCell* list, uint16_t* text) {
  if (!list->text) {
    list->text = text;
    return 0;
  }
  auto* cell = static_cast<css_NameCell*>(E_calloc(nullptr, sizeof(css_NameCell)));
  if (!cell) {
    E_free(nullptr, text);
    return -1;
  }
  cell->text = text;
  css_NameCell* tail = list;
  while (tail->next) tail = tail->next;
  tail->next = cell;
  return 0;
}

// The first cell is part of the compound, so only its text is freed and its fields are reset; the
// cells after it are separate allocations.
void css_freeList(css_NameCell* list) {
  E_free(nullptr, list->text);
  css_NameCell* cell = list->next;
  while (cell) {
    css_NameCell* next = cell->next;
    E_free(nullptr, cell->text);
    E_free(nullptr, cell);
    cell = next;
  }
  list->text = nullptr;
  list->next = nullptr;
}

void css_freeDeclaration(css_Declaration* declaration) {
  if (!declaration) return;
  while (declaration->first) {
    auto* v = static_cast<css_Value*>(declaration->first);
    // Unlinking advances declaration->first, which is what ends this loop.
    css_unlinkNode(v);
    css_freeValue(v);
  }
  css_freeNode(declaration);
}

void css_freeDeclarationChain(css_Declaration* first) {
  while (first) {
    auto* next = static_cast<css_Declaration*>(first->next);
    // Both links are cut before freeing, so the unlink inside css_freeNode has no neighbour to
    // touch.
    first->next = nullptr;
    if (next) next->prev = nullptr;
    css_freeDeclaration(first);
    first = next;
  }
}

// Compounds to the left hang on the left link and are not children, so they are released here
// along with the subject. The link is read before its compound is freed.
void css_freeCompound(css_Compound* compound) {
  while (compound) {
    css_Compound* left = compound->left;
    while (compound->first) css_freeDeclaration(static_cast<css_Declaration*>(compound->first));
    E_free(nullptr, compound->name);
    css_freeList(&compound->classes);
    css_freeList(&compound->ids);
    css_freeList(&compound->pseudos);
    css_freeList(&compound->attributes);
    css_freeNode(compound);
    compound = left;
  }
}

void css_freeBucket(css_RuleBucket* bucket) {
  while (bucket->first) css_freeCompound(static_cast<css_Compound*>(bucket->first));
  E_free(nullptr, bucket->name);
  css_freeNode(bucket);
}

// Kinds that return have been freed in full by their own function; those that break still need
// css_freeNode below. A sheet must go to css_freeStyleSheet instead, as its children are not
// released here.
void css_freeRule(css_Node* rule) {
  if (!rule) return;
  switch (rule->kind) {
    case CSS_NODE_UNKNOWN_RULE: E_free(nullptr, static_cast<css_UnknownRule*>(rule)->text); break;
    case CSS_NODE_CHARSET_RULE: E_free(nullptr, static_cast<css_CharsetRule*>(rule)->encoding); break;
    case CSS_NODE_IMPORT_RULE: E_free(nullptr, static_cast<css_ImportRule*>(rule)->url); break;
    case CSS_NODE_MEDIA_RULE:
    case CSS_NODE_RULE_INDEX:
      while (rule->first) {
        css_Node* child = rule->first;
        if (child->kind == CSS_NODE_BUCKET) {
          css_freeBucket(static_cast<css_RuleBucket*>(child));
        } else {
          css_freeRule(child);
        }
      }
      break;
    case CSS_NODE_BUCKET: css_freeBucket(static_cast<css_RuleBucket*>(rule)); return;
    case CSS_NODE_COMPOUND: css_freeCompound(static_cast<css_Compound*>(rule)); return;
    case CSS_NODE_DECLARATION: css_freeDeclaration(static_cast<css_Declaration*>(rule)); return;
    case CSS_NODE_VALUE:
      css_unlinkNode(rule);
      css_freeValue(static_cast<css_Value*>(rule));
      return;
    default: break;
  }
  css_freeNode(rule);
}

void css_freeStyleSheet(css_StyleSheet* sheet) {
  if (!sheet) return;
  while (sheet->first) css_freeRule(sheet->first);
  css_freeNode(sheet);
}

// Text builder.

constexpr int kChunkUnits = 256;

struct css_TextChunk {
  css_TextChunk* next;
  int used;
  uint16_t units[kChunkUnits];
};

void css_textInit(css_TextBuilder* b) { *b = {}; }

void css_textUnit(css_TextBuilder* b, uint16_t unit) {
  // Failure is permanent: later units are dropped, so the result is NULL and not a text with a
  // hole in it.
  if (b->failed) return;
  // A chunk is added only when a unit needs it: the first unit makes one, and unit 257 makes the
  // second. Zeroed memory gives used 0 and next null.
  if (!b->last || b->last->used == kChunkUnits) {
    auto* c = static_cast<css_TextChunk*>(E_calloc(nullptr, sizeof(css_TextChunk)));
    if (!c) {
      b->failed = 1;
      return;
    }
    if (b->last) {
      b->last->next = c;
    } else {
      b->first = c;
    }
    b->last = c;
    b->chunks++;
  }
  b->last->units[b->last->used++] = unit;
}

void css_textAscii(css_TextBuilder* b, const char* text) {
  while (text && *text) css_textUnit(b, static_cast<uint8_t>(*text++));
}

// A null text appends nothing, which lets the writers pass optional fields such as a compound's
// name unchecked.
void css_textWide(css_TextBuilder* b, const uint16_t* text) {
  while (text && *text) css_textUnit(b, *text++);
}

uint16_t* css_textFinish(css_TextBuilder* b) {
  size_t total = 0;
  for (css_TextChunk* c = b->first; c; c = c->next) total += static_cast<size_t>(c->used);
  uint16_t* out = nullptr;
  if (!b->failed && total) {
    // Two bytes per unit plus two for the NUL: 300 units, held as 256 and 44, need 602 bytes.
    out = static_cast<uint16_t*>(E_malloc(nullptr, 2 * total + 2));
    if (out) {
      size_t at = 0;
      for (css_TextChunk* c = b->first; c; c = c->next) {
        for (int i = 0; i < c->used; ++i) out[at++] = c->units[i];
      }
      out[at] = 0;
    }
  }
  // Runs on success and failure alike, so a builder holds no memory after this call.
  for (css_TextChunk* c = b->first; c;) {
    css_TextChunk* next = c->next;
    E_free(nullptr, c);
    c = next;
  }
  *b = {};
  return out;
}
