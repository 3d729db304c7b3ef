// The HTML parser's shared ground: the parser context of a document being built, the element table
// with its open counts and implied-end rules, the tokenizer's cursor and events, and the unit buffers
// texts and values are collected in.
//
// Input arrives in blocks of UTF-16 units. The blocks are kept end to end in one buffer (a block is a
// range of it), so the cursor is one index; scans the parser limits to "the current block" stop at the
// end of the block that holds the cursor. The cursor always stands on a unit: the end of the input is
// the last unit, and the loop never moves past it.
#pragma once

#include <cstdint>

#include "browser/loader/dom/DomNode.h"

// An entry of the element table. The end-tag kinds: 0 end tag required, 1 optional, 2 none (void),
// 3 inline formatting.
struct html_Element {
  const char* name;  // lower case
  uint8_t startOptional;
  uint8_t endKind;
  uint8_t saveEnd;
  uint8_t empty;
  uint8_t closesP;
  uint8_t dtd;  // 0 strict, 1 transitional, 2 frameset
  int16_t id;   // position in the table; -1 for an unknown element
};

constexpr int HTML_ELEMENT_COUNT = 95;
extern const html_Element html_ElementTable[HTML_ELEMENT_COUNT];
extern const html_Element html_UnknownElement;

// Ids of the elements the parser names.
enum html_ElementId : int16_t {
  HTML_UNKNOWN = -1,
  HTML_A = 0,
  HTML_AREA = 5,
  HTML_BASE = 7,
  HTML_BODY = 12,
  HTML_BUTTON = 14,
  HTML_CAPTION = 15,
  HTML_DD = 21,
  HTML_DIR = 24,
  HTML_DL = 26,
  HTML_DT = 27,
  HTML_FORM = 31,
  HTML_FRAME = 32,
  HTML_FRAMESET = 33,
  HTML_HEAD = 40,
  HTML_HTML = 42,
  HTML_IMG = 45,
  HTML_INPUT = 46,
  HTML_LI = 52,
  HTML_LINK = 53,
  HTML_MENU = 55,
  HTML_NOFRAMES = 57,
  HTML_NOSCRIPT = 58,
  HTML_OL = 60,
  HTML_OPTGROUP = 61,
  HTML_OPTION = 62,
  HTML_P = 63,
  HTML_SCRIPT = 69,
  HTML_SELECT = 70,
  HTML_STYLE = 75,
  HTML_TABLE = 78,
  HTML_TBODY = 79,
  HTML_TD = 80,
  HTML_TEXTAREA = 81,
  HTML_TFOOT = 82,
  HTML_TH = 83,
  HTML_THEAD = 84,
  HTML_TITLE = 85,
  HTML_TR = 86,
  HTML_UL = 89,
};

// A growable array of UTF-16 units. It doubles when full, so collecting a text of any length costs
// time in proportion to its length. A unit that no longer fits in memory is dropped.
struct html_Units {
  uint16_t* data;
  uint32_t length;
  uint32_t capacity;
};

void html_newUnitVector(html_Units* u);
void html_unitsPush(html_Units* u, uint16_t unit);
void html_unitsAppend(html_Units* u, const uint16_t* units, uint32_t count);
void html_unitsFree(html_Units* u);

// The events the tokenizer sends.
enum html_TokenKind : int {
  HTML_TOKEN_START = 0,       // name: the lower-case tag name
  HTML_TOKEN_START_END = 1,   // the start tag's ">"
  HTML_TOKEN_ATTR_VALUE = 2,  // name: the upper-case attribute name; value: its decoded value
  HTML_TOKEN_ATTR = 3,        // name only
  HTML_TOKEN_END = 4,         // an end tag (the element is the context's current element)
  HTML_TOKEN_TEXT = 5,        // value: character data, references decoded
};

struct html_Token {
  html_TokenKind kind;
  const uint16_t* name;
  uint32_t nameLength;
  const uint16_t* value;
  uint32_t valueLength;
};

struct ps_ParserContext;
using html_TokenSink = void (*)(ps_ParserContext* ctx, const html_Token* token);

constexpr int HTML_RUN_RUNNING = 1;
constexpr int HTML_RUN_PAUSED = 2;
constexpr uint8_t HTML_SCRIPT_NONE = 3;
constexpr uint8_t HTML_SCRIPT_INLINE = 4;
constexpr uint8_t HTML_SCRIPT_EXTERNAL = 11;
constexpr int HTML_WAIT_NORMAL = 10;
constexpr int HTML_WAIT_SCRIPT = 13;
constexpr int HTML_STYLE_CSS = 7;
constexpr int HTML_STYLE_OTHER = 8;
constexpr int HTML_LINK_NONE = 8;
constexpr int HTML_LINK_FETCHING = 12;
constexpr int HTML_LIMIT_NORMAL = 1;
constexpr int HTML_LIMIT_STOPPED = 15;
constexpr uint32_t HTML_NAME_MAX = 1024;  // units kept of a tag or attribute name

// The open elements from the root element down to the insertion node, kept beside the tree so that the
// implied-end rules find the nearest open element of a kind without walking up the tree: per entry its
// element id and the index of the next open element of the same id below it, per id the nearest one.
// It follows the insertion node (an element made or closed moves it by one, anything else rebuilds it
// from the tree); without memory for it the rules walk the tree as before.
struct html_OpenEntry {
  int16_t id;         // HTML_UNKNOWN for an element not in the table
  int32_t sameBelow;  // index of the next entry of the same id towards the root, -1 none
};
struct html_OpenStack {
  html_OpenEntry* entries;
  uint32_t count;
  uint32_t capacity;
  dom_Node* document;                   // the document the entries belong to
  dom_Node* top;                        // the insertion node the entries lead to; none while they are not in step
  int32_t nearest[HTML_ELEMENT_COUNT];  // index of the nearest open element of each id, -1 none
};

// The parsing state of one document.
struct ps_ParserContext {
  int32_t docCode;  // chr_DocCode
  uint32_t sessionId;
  int32_t resourceMode;
  // Input: every appended unit, the end offset of each block, the cursor.
  uint16_t* units;
  uint32_t unitCount;
  uint32_t unitCapacity;
  uint32_t* blockEnds;
  uint32_t blockCount;
  uint32_t blockCapacity;
  uint32_t block;   // the block that holds the cursor
  uint32_t cursor;  // units consumed
  uint8_t* leftover;
  uint32_t leftoverLength;
  const html_Element* current;
  int32_t inStartTag;
  int32_t runState;
  uint16_t openCounts[HTML_ELEMENT_COUNT + 1];  // the last one is shared by every unknown element
  dom_Node* document;
  dom_Node* insertion;
  dom_Node* created;  // the element of the start tag being read, none when it made none
  // The last element a start tag made and its element id, so that the open entries take its id without
  // looking its name up again (nodes of the document being built are not freed while it is built).
  dom_Node* madeNode;
  int16_t madeId;
  uint8_t scriptState;
  html_Units scriptText;
  int32_t scriptCharset;
  char* scriptSource;
  int32_t waitState;
  uint16_t* writtenText;
  uint32_t writtenLength;  // bytes
  int32_t scriptKind;      // 0 unknown, 1 JavaScript, 2 other
  int32_t styleKind;
  int32_t linkState;
  void* windowObject;
  void* formObject;
  void* selectObject;
  uint32_t nodeCount;
  int32_t limitState;
  // Where the events go: the tree builder unless a caller sets another.
  html_TokenSink sink;
  void* sinkData;
  // The open-comment search: the comment's "<" and how far the search for its end has looked, so a
  // comment left open over many blocks is searched once, not once per block.
  uint32_t commentAt;
  uint32_t commentScanned;
  // Buffers the tokenizer collects character data and attribute values in, kept between uses.
  html_Units text;
  html_Units value;
  html_OpenStack open;
};

// The tree builder: the sink of a new context.
void html_handleToken(ps_ParserContext* ctx, const html_Token* token);

ps_ParserContext* html_newParser();
void html_freeParser(ps_ParserContext* ctx);
// Copies count units as a new block; 0 adds nothing. 1 done, 0 when memory ran out (nothing added).
int html_appendBlock(ps_ParserContext* ctx, const uint16_t* units, uint32_t count);
void html_tokenize(ps_ParserContext* ctx);
// Splices the pending written text in at the cursor and clears it.
void html_insertWrittenText(ps_ParserContext* ctx);
// 1 when written text can be parsed now, else 0.
int html_writtenTextComplete(const uint16_t* units, uint32_t count);
// Clears the input of a context (blocks, cursor, leftover).
void html_resetParser(ps_ParserContext* ctx);

// Cursor primitives. advance answers 1, not moving, at the end, or while paused when the move would
// cross into another block.
int html_atEnd(const ps_ParserContext* ctx);
int html_advance(ps_ParserContext* ctx);
int html_skip(ps_ParserContext* ctx, uint32_t n);
void html_rewindToTag(ps_ParserContext* ctx);
void html_skipTag(ps_ParserContext* ctx);
// The unit at an offset from the cursor, 0 beyond the input.
uint16_t html_peek(const ps_ParserContext* ctx, uint32_t offset);
uint32_t html_blockEnd(const ps_ParserContext* ctx);

// A character reference at the cursor (on "&"): the units it stands for go to out and the cursor
// moves past what it consumed. Answers 1 when that reached the end of the input (the cursor then
// stands on the last unit).
int html_charRef(ps_ParserContext* ctx, int inAttribute, html_Units* out);

// Name tests of the tree builder.
int html_valueIs(const char* name, const uint16_t* value, uint32_t length);
int html_valueStartsWith(const char* name, const uint16_t* value, uint32_t length, uint32_t n);

// Copies the tree-building state between contexts (written text is parsed in a context of its own).
void html_copyParserState(ps_ParserContext* to, const ps_ParserContext* from);

// Element table and open counts.
const html_Element* html_lookupElement(const uint16_t* name, uint32_t length);
const html_Element* html_lookupElementOfNode(const dom_Node* node);
void html_countOpen(ps_ParserContext* ctx, const html_Element* e);
// 1, changing nothing, when the count is already 0.
int html_countClose(ps_ParserContext* ctx, const html_Element* e);
uint16_t html_openCount(const ps_ParserContext* ctx, const html_Element* e);
// Frees the open-element stack; it is rebuilt from the tree when next needed.
void html_freeOpenStack(html_OpenStack* open);

// Tree building: an element of the upper-cased name appended to the insertion node, which it becomes,
// and counted; a text node appended to the insertion node and counted. None when memory ran out or
// there is no insertion node.
dom_Node* html_createElement(ps_ParserContext* ctx, const uint16_t* name, uint32_t length);
dom_Node* html_createText(ps_ParserContext* ctx, const uint16_t* units, uint32_t length);

// Implied-end rules: a list of element ids ends with HTML_UNKNOWN.
int html_closeUpTo(ps_ParserContext* ctx, const int16_t* targets, const int16_t* stops);
void html_startRules(ps_ParserContext* ctx);
void html_endRules(ps_ParserContext* ctx);

// ---- Tree building outside the document: the script engine, the style sheets and the user interface
// live in higher layers and hand their entries down in this table; an entry left none does nothing
// (no script object, no style sheet).

// The script objects the tree builder asks for.
enum html_ObjectKind : int {
  HTML_OBJ_WINDOW,
  HTML_OBJ_LINK,
  HTML_OBJ_FORM,
  HTML_OBJ_IMAGE,
  HTML_OBJ_BUTTON,
  HTML_OBJ_CHECKBOX,
  HTML_OBJ_TEXT,
  HTML_OBJ_SUBMIT,
  HTML_OBJ_RESET,
  HTML_OBJ_RADIO,
  HTML_OBJ_PASSWORD,
  HTML_OBJ_HIDDEN,
  HTML_OBJ_FILE_UPLOAD,
  HTML_OBJ_OPTION,
  HTML_OBJ_SELECT,
  HTML_OBJ_TEXTAREA,
};

// An event attribute ("on..."), NUL-terminated name and value; a list ends with a none pair.
struct html_EventAttr {
  uint16_t* name;
  uint16_t* value;
};
constexpr int HTML_EVENT_ATTR_MAX = 15;

struct html_Imports {
  // A new script object of the kind under the parent object, for the element (the document for the
  // window).
  void* (*newObject)(int kind, void* parent, dom_Node* element, const html_EventAttr* events);
  void (*setWindowEvents)(void* window, const html_EventAttr* events);
  // Parses style text into the style-sheet record (none for a new one); the record to keep.
  void* (*parseStyleText)(void* sheets, const uint16_t* text, uint32_t length);
  // A FRAMESET start tag was read (none: the page-loading task tells the user interface).
  void (*notifyFrameset)();
};
extern html_Imports html_imports;

// The event attributes of an element (at most 15), or none; free with html_freeEventAttrs.
html_EventAttr* html_collectEventAttrs(dom_Node* element);
void html_freeEventAttrs(html_EventAttr* list);
// Sets the attribute unless the node is none or has one of that name already (case folded).
void html_setAttribute(dom_Node* node, const uint16_t* name, uint32_t nameLength, const uint16_t* value,
                       uint32_t valueLength);
void html_bindWindow(ps_ParserContext* ctx, void* parentWindow);
// The script object kind (html_ObjectKind) of an INPUT element from its TYPE attribute: text when it
// has none or an unknown one.
int html_inputKind(dom_Node* element);
void html_bindImage(ps_ParserContext* ctx, dom_Node* element);
// Parses style text into the style sheets of the session's page.
void html_applyStyleText(uint32_t sessionId, const uint16_t* text, uint32_t length);
// 2 when the bytes hold "</script" (any case) and a ">" after it, outside comments; else 0.
int html_scriptEndInBytes(const uint8_t* bytes, uint32_t count);
// Everything from the cursor to the end as one text node in a new PRE element.
void html_buildPlainText(ps_ParserContext* ctx);
// Whether a page may load a resource (both as UTF-8 URLs).
int html_mayLoad(const char* page, const char* resource);

// The parser contexts of the page-loading task by history session id.
struct html_ParserList {
  ps_ParserContext** items;
  uint32_t count;
  uint32_t capacity;
};
html_ParserList* html_newParserList();
int html_addParser(html_ParserList* list, ps_ParserContext* ctx);
ps_ParserContext* html_findParser(html_ParserList* list, uint32_t sessionId);  // the last one added
void html_freeParserList(html_ParserList* list);
