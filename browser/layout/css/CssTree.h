// The style engine's tree: every parsed style sheet, rule, selector, declaration and value is a node
// of one kind of record with a kind word and parent/child/sibling links. Nodes come zeroed from the
// browser's default pool; every text is a separate UTF-16 string owned by its node.
#pragma once

#include <cstddef>
#include <cstdint>

enum css_NodeKind : int16_t {
  CSS_NODE_SHEET = 0,
  CSS_NODE_UNKNOWN_RULE = 1,
  CSS_NODE_CHARSET_RULE = 2,
  CSS_NODE_IMPORT_RULE = 3,
  CSS_NODE_MEDIA_RULE = 4,
  CSS_NODE_RULE_INDEX = 7,
  CSS_NODE_BUCKET = 8,
  CSS_NODE_COMPOUND = 9,
  CSS_NODE_DECLARATION = 10,
  CSS_NODE_VALUE = 11,
};

// Media types, one bit each; CSS_MEDIA_ALL is every one.
enum css_Media : int16_t {
  CSS_MEDIA_SCREEN = 1,
  CSS_MEDIA_TTY = 2,
  CSS_MEDIA_TV = 4,
  CSS_MEDIA_PROJECTION = 8,
  CSS_MEDIA_HANDHELD = 16,
  CSS_MEDIA_PRINT = 32,
  CSS_MEDIA_BRAILLE = 64,
  CSS_MEDIA_EMBOSSED = 128,
  CSS_MEDIA_AURAL = 256,
  CSS_MEDIA_ALL = 511,
};

// The kind of sheet the page loader makes for a page's style texts.
constexpr int16_t CSS_SHEET_PAGE = 2;

struct css_Node {
  int16_t kind;  // css_NodeKind
  css_Node* parent;
  int32_t count;
  css_Node* first;
  css_Node* last;
  css_Node* prev;
  css_Node* next;
};

struct css_StyleSheet : css_Node {
  int16_t sheetKind;
  css_StyleSheet* nextSheet;
  intptr_t ownerWord;
  int16_t media;
  intptr_t wordA, wordB;
  int16_t flagWord;
  int16_t readOnly;  // rules cannot be inserted, deleted or replaced
  intptr_t ruleWord;
};

struct css_Rule : css_Node {
  css_StyleSheet* parentSheet;
  css_Node* parentRule;
};

struct css_UnknownRule : css_Rule {
  uint16_t* text;  // from "@" to before ";" or through the block
};
struct css_CharsetRule : css_Rule {
  uint16_t* encoding;
};
struct css_ImportRule : css_Rule {
  uint16_t* url;
  int16_t media;
};
struct css_MediaRule : css_Rule {
  int16_t media;
};
// Every style rule of a sheet or @media block; children: buckets.
struct css_RuleIndex : css_Rule {};

// The compounds of one subject element name ("*" when the selector names none). A freshly parsed
// selector is a bucket too, holding its subject compound as its only child.
struct css_RuleBucket : css_Node {
  uint16_t* name;
};

// One entry of a selector list; the first cell lives inside the compound.
struct css_NameCell {
  css_NameCell* next;
  uint16_t* text;
};

enum css_CompoundBits : int16_t {
  CSS_COMBINE_DESCENDANT = 1,
  CSS_COMBINE_CHILD = 2,
  CSS_COMBINE_ADJACENT = 4,
  CSS_COMBINATORS = 7,
  CSS_HAS_CLASS = 16,
  CSS_HAS_ID = 32,
  CSS_HAS_PSEUDO = 64,
  CSS_HAS_ATTRIBUTE = 128,
};

// A compound selector; the subject compound's children are its declarations. The combinator bits sit
// on the compound left of the combinator.
struct css_Compound : css_Node {
  int16_t bits;
  css_Compound* left;
  uint16_t* name;
  css_NameCell classes;
  css_NameCell ids;
  css_NameCell pseudos;
  css_NameCell attributes;
};

struct css_Declaration : css_Node {
  int16_t property;  // css_PropertyId
  int16_t important;
};

// Tree primitives.
css_Node* css_newNode(int16_t kind, size_t size);
void css_appendChild(css_Node* parent, css_Node* node);
void css_prependChild(css_Node* parent, css_Node* node);
// Puts node before sibling, under sibling's parent.
void css_insertBefore(css_Node* sibling, css_Node* node);
void css_unlinkNode(css_Node* node);
void css_freeNode(css_Node* node);  // unlinks and frees the record alone

// A rule of the kind with its parent sheet and parent rule set, appended to the parent rule when there
// is one, else to the sheet (when given).
css_Rule* css_newRule(int16_t kind, size_t size, css_StyleSheet* sheet, css_Node* parentRule);

// Release, each with everything the node owns.
void css_freeStyleSheet(css_StyleSheet* sheet);
void css_freeRule(css_Node* rule);
void css_freeBucket(css_RuleBucket* bucket);
void css_freeCompound(css_Compound* compound);
void css_freeDeclaration(css_Declaration* declaration);
// The loose declarations of a STYLE attribute, chained through their next links.
void css_freeDeclarationChain(css_Declaration* first);

// Appends a text to a selector list (the first cell is the one in the compound); 0, or -1 on no memory
// (the text is then freed).
int css_addListText(css_NameCell* list, uint16_t* text);
void css_freeList(css_NameCell* list);

// Collects UTF-16 units in chunks of 256 and hands them over as one string.
struct css_TextChunk;
struct css_TextBuilder {
  css_TextChunk* first;
  css_TextChunk* last;
  int chunks;
  int failed;
};
void css_textInit(css_TextBuilder* b);
void css_textUnit(css_TextBuilder* b, uint16_t unit);
void css_textAscii(css_TextBuilder* b, const char* text);
void css_textWide(css_TextBuilder* b, const uint16_t* text);
// One new NUL-terminated string of every unit appended (NULL when none was, or memory ran out); the
// builder's chunks are freed.
uint16_t* css_textFinish(css_TextBuilder* b);
