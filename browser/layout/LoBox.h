// The layout box tree: one box per displayed element (a TABLE gets two), text runs for text nodes, and
// boxes of their own for list markers, frame border bars and the document of every page and frame. A box
// carries its computed style, its geometry after layout (margin box, relative to its document box), a
// record of its kind and the links of the tree. Boxes are built by an incremental walk over the DOM
// while the page is still being parsed (lo_buildBoxes); the element table that picks each element's
// builder is in LoBuild.h. Only the layout task builds, links and frees boxes.
#pragma once

#include <cstdint>

#include "browser/layout/LoStyle.h"

struct HST_Node;
struct dom_Node;
struct lo_FloatArea;

enum lo_BoxKind : int16_t {
  LO_BOX_PLAIN = 0,
  LO_BOX_DOCUMENT = 1,
  LO_BOX_FRAMESET = 2,
  LO_BOX_FRAMEBORDER = 3,
  LO_BOX_TABLE = 4,
  LO_BOX_ROW = 5,
  LO_BOX_CELL = 6,
  LO_BOX_COL = 7,
  LO_BOX_LIST = 8,
  LO_BOX_TEXT = 9,
  LO_BOX_IMAGE = 10,
  LO_BOX_RULE = 11,
  LO_BOX_TEXTFIELD = 13,
  LO_BOX_CHECKBOX = 14,
  LO_BOX_RADIO = 15,
  LO_BOX_INPUTBUTTON = 16,
  LO_BOX_BUTTON = 17,
  LO_BOX_SELECT = 18,
  LO_BOX_MARQUEE = 19,
  LO_BOX_LISTITEM = 21,
};

// The element that built a box, numbered in the alphabetical order of the names. Elements sharing a
// builder share an id (S is STRIKE, XMP is PRE, DIR and MENU are UL); TEXT, MARKER and TABLEWRAP are the
// text runs, list markers and the outer box of a table.
enum lo_ElementId : int16_t {
  LO_EL_NONE = 0,  // frame border bars
  LO_EL_A = 1,
  LO_EL_ABBR = 2,
  LO_EL_ACRONYM = 3,
  LO_EL_ADDRESS = 4,
  LO_EL_APPLET = 5,
  LO_EL_AREA = 6,
  LO_EL_B = 7,
  LO_EL_BASE = 8,
  LO_EL_BASEFONT = 9,
  LO_EL_BDO = 10,
  LO_EL_BIG = 11,
  LO_EL_BLINK = 12,
  LO_EL_BLOCKQUOTE = 13,
  LO_EL_BODY = 14,
  LO_EL_BR = 15,
  LO_EL_BUTTON = 16,
  LO_EL_CAPTION = 17,
  LO_EL_CENTER = 18,
  LO_EL_CITE = 19,
  LO_EL_CODE = 20,
  LO_EL_COL = 21,
  LO_EL_COLGROUP = 22,
  LO_EL_DD = 23,
  LO_EL_DEL = 24,
  LO_EL_DFN = 25,
  LO_EL_DIV = 26,
  LO_EL_DL = 27,
  LO_EL_DT = 28,
  LO_EL_EM = 29,
  LO_EL_FIELDSET = 30,
  LO_EL_FONT = 31,
  LO_EL_FORM = 32,
  LO_EL_FRAME = 33,
  LO_EL_FRAMESET = 34,
  LO_EL_H1 = 35,
  LO_EL_H2 = 36,
  LO_EL_H3 = 37,
  LO_EL_H4 = 38,
  LO_EL_H5 = 39,
  LO_EL_H6 = 40,
  LO_EL_HEAD = 41,
  LO_EL_HR = 42,
  LO_EL_HTML = 43,
  LO_EL_I = 44,
  LO_EL_IFRAME = 45,
  LO_EL_IMG = 46,
  LO_EL_INPUT = 47,
  LO_EL_INS = 48,
  LO_EL_ISINDEX = 49,
  LO_EL_KBD = 50,
  LO_EL_LABEL = 51,
  LO_EL_LEGEND = 52,
  LO_EL_LI = 53,
  LO_EL_LINK = 54,
  LO_EL_MAP = 55,
  LO_EL_MARKER = 56,
  LO_EL_MARQUEE = 57,
  LO_EL_META = 58,
  LO_EL_NOBR = 59,
  LO_EL_NOFRAMES = 60,
  LO_EL_NOSCRIPT = 61,
  LO_EL_OBJECT = 62,
  LO_EL_OL = 63,
  LO_EL_OPTGROUP = 64,
  LO_EL_OPTION = 65,
  LO_EL_P = 66,
  LO_EL_PARAM = 67,
  LO_EL_PRE = 68,
  LO_EL_Q = 69,
  LO_EL_SAMP = 70,
  LO_EL_SCRIPT = 71,
  LO_EL_SELECT = 72,
  LO_EL_SMALL = 73,
  LO_EL_SPAN = 74,
  LO_EL_STRIKE = 75,
  LO_EL_STRONG = 76,
  LO_EL_STYLE = 77,
  LO_EL_SUB = 78,
  LO_EL_SUP = 79,
  LO_EL_TABLE = 80,
  LO_EL_TABLEWRAP = 81,
  LO_EL_TBODY = 82,
  LO_EL_TD = 83,
  LO_EL_TEXT = 84,
  LO_EL_TEXTAREA = 85,
  LO_EL_TFOOT = 86,
  LO_EL_TH = 87,
  LO_EL_THEAD = 88,
  LO_EL_TITLE = 89,
  LO_EL_TR = 90,
  LO_EL_TT = 91,
  LO_EL_U = 92,
  LO_EL_UL = 93,
  LO_EL_VAR = 94,
};

// How a box takes part in the flow of its parent.
enum lo_Flow : int16_t {
  LO_FLOW_BLOCK = 0,
  LO_FLOW_INLINE = 1,
  LO_FLOW_FLOAT = 2,  // an image-like box whose ALIGN made it float
  LO_FLOW_INLINE_BLOCK = 3,
};

// lo_Box.flags.
enum lo_BoxFlag : uint16_t {
  LO_BOXF_DIRTY = 1,       // a table or cell to be measured and laid out again
  LO_BOXF_UNCHANGED = 2,   // the last layout of the box still holds
  LO_BOXF_RESIZED = 4,     // an image box's picture arrived with a new size; on a document: relayout pending
  LO_BOXF_PLACED = 8,      // a LEGEND already moved onto its fieldset's border
  LO_BOXF_PICTURE = 16,    // the box waits on (or shows) an entry of its document's picture list
  LO_BOXF_OPEN = 32,       // the node's box while the build walk is still inside the node: more may come
  LO_BOXF_COLLAPSED = 64,  // an empty block whose margins were collapsed (once)
};

// The largest width or height a page may ask of a box, in pixels. Larger sizes from attributes or
// style sheets are cut to it, so that sums of sizes and positions stay within an int.
constexpr int32_t LO_MAX_LENGTH = 1 << 20;

// The farthest a cursor or a position may reach down (or across) a page, in pixels. Cursors and
// positions stop there, so that a page of very many boxes of the largest size keeps its sums, and
// every box's position plus its size, within an int.
constexpr int32_t LO_MAX_PAGE_LENGTH = 1 << 28;
inline int32_t lo_pageLength(int64_t v) {
  return int32_t(v > LO_MAX_PAGE_LENGTH ? LO_MAX_PAGE_LENGTH : v < -LO_MAX_PAGE_LENGTH ? -LO_MAX_PAGE_LENGTH : v);
}

// a * b / c of lengths and shares, computed in 64 bits and cut to the length limit.
inline int32_t lo_scaleLength(int64_t a, int64_t b, int64_t c) {
  const int64_t v = c == 0 ? 0 : a * b / c;
  return int32_t(v > LO_MAX_LENGTH ? LO_MAX_LENGTH : v < -LO_MAX_LENGTH ? -LO_MAX_LENGTH : v);
}

// A percentage of a length, cut to the same limit.
inline int32_t lo_percentOf(int64_t base, int64_t percent) { return lo_scaleLength(base, percent, 100); }

// States of a document box.
enum lo_DocState : int {
  LO_DOC_NEW = 1,
  LO_DOC_LOADING = 2,
  LO_DOC_DONE = 3,
  LO_DOC_STOPPED = 4,
};

struct lo_Box {
  lo_Box* parent;
  lo_Box* child;
  lo_Box* prev;
  lo_Box* next;
  int32_t x, y;           // margin edge, relative to the document box
  int32_t width, height;  // margins, borders and padding included
  void* data;             // the kind record
  css_Style* style;       // its own (allocated behind the box) or shared with another box
  dom_Node* node;         // NULL for anonymous boxes
  void* widget;
  lo_FloatArea* floats;
  int32_t usedHeight;
  int16_t kind;       // lo_BoxKind
  int16_t elementId;  // lo_ElementId
  int16_t flow;       // lo_Flow
  int16_t disabled;
  uint16_t flags;  // lo_BoxFlag
};

struct lo_BoxEntry {
  lo_BoxEntry* next;
  lo_BoxEntry* prev;
  lo_Box* box;
};

// A list of box pointers; clearing it frees the entries, not the boxes.
struct lo_BoxList {
  lo_BoxEntry* first;
  lo_BoxEntry* last;
  int count;
};
bool lo_boxListAppend(lo_BoxList* list, lo_Box* box);  // false on no memory
void lo_boxListRemove(lo_BoxList* list, lo_Box* box);  // the first entry of the box
void lo_boxListClear(lo_BoxList* list);
void lo_boxListDropLast(lo_BoxList* list);
bool lo_boxListCopy(lo_BoxList* list, const lo_BoxList* other);  // false on no memory (a part copied)
// Cuts the list before the first entry of the box and hands the cut-off entries (the caller's now) out
// as first and last; both null when no entry holds the box.
void lo_boxListCutFrom(lo_BoxList* list, lo_Box* box, lo_BoxEntry** first, lo_BoxEntry** last);

struct lo_DocumentData {
  int frameX, frameY, frameWidth, frameHeight;
  int contentWidth, contentHeight;
  int scrollX, scrollY;
  HST_Node* frameContext;
  int frameIndex;
  char* baseURL;  // owned UTF-8
  char* frameName;
  char* refreshURL;
  char* scrolling;
  int session;
  lo_Box* precedingBorder;
  int state;  // lo_DocState
  int hasFrameset;
  lo_BoxList frameBoxes;
  void* pictures;  // the page's picture list (picture loading)
  int charCode;
  void* focusFirst;
  void* focusLast;
  void* focusCurrent;
  void* mapFirst;
  void* mapLast;
  void* forms;
  void* radioGroups;
  void* restoreCursor;
  int inNoframes;
  int penX;  // where line layout puts the next inline box
  lo_BoxList line;
  lo_BoxList outOfFlow;  // boxes that float or are positioned
  lo_BoxList procImages;
  dom_Node* resumeNode;  // the node the build walk built last
  lo_Box* nextDocument;  // the task's chain of document boxes
};

// Kind record of a text run.
struct lo_TextData {
  char* text;             // owned UTF-8
  int selStart, selEnd;   // byte offsets of the text-search highlight
  int length;             // bytes
  uint8_t sizeIndex;      // the style's size index when the run was made
  uint8_t continuation;   // 1 for a piece that line layout split off a run
  uint8_t strippedBlank;  // 1 when layout removed a leading blank
};

enum lo_MarqueeBehavior : int { LO_MARQUEE_SCROLL = 1, LO_MARQUEE_SLIDE = 2, LO_MARQUEE_ALTERNATE = 3 };
enum lo_MarqueeDirection : int { LO_MARQUEE_LEFTWARDS = 1, LO_MARQUEE_RIGHTWARDS = 2 };

struct lo_MarqueeData {
  int behavior;   // lo_MarqueeBehavior
  int direction;  // lo_MarqueeDirection
  int loop;       // the LOOP value as read; 0 when absent
};

inline lo_DocumentData* lo_docData(lo_Box* box) { return static_cast<lo_DocumentData*>(box->data); }
inline lo_TextData* lo_textData(lo_Box* box) { return static_cast<lo_TextData*>(box->data); }

// ---- Creating, linking and freeing

// A zeroed box, with its own zeroed style when withStyle; recorded in the node and the node in it.
lo_Box* lo_newBox(dom_Node* node, int withStyle);
// A styled box linked by lo_linkBox, flow block, kind plain, width the content width of its containing
// block. The caller initialises the style.
lo_Box* lo_newBlockBox(dom_Node* node, lo_Box* parent, lo_Box* after);
// The same with flow inline; its style is initialised at once.
lo_Box* lo_newInlineBox(dom_Node* node, lo_Box* parent, lo_Box* after);
// A block box of kind list with the element id given and its style initialised (no list record yet).
lo_Box* lo_newListBox(dom_Node* node, lo_Box* parent, lo_Box* after, int elementId);
// Links the box as the parent's last child after `after`; below a table box reached before any cell,
// the box goes before the table's outer box instead (content outside every cell shows before the table).
void lo_linkBox(lo_Box* box, lo_Box* parent, lo_Box* after);
void lo_appendBox(lo_Box* box, lo_Box* parent, lo_Box* after);  // without the table rule
// Inserts the box directly after `after` (as first child when NULL); nothing without a parent.
void lo_insertBox(lo_Box* box, lo_Box* parent, lo_Box* after);
void lo_unlinkBox(lo_Box* box);
inline lo_Box* lo_firstChild(lo_Box* box) { return box->child; }
inline lo_Box* lo_nextSibling(lo_Box* box) { return box->next; }
// Drops what refers to the box from outside before it is freed.
void lo_releaseBox(lo_Box* box);
// Frees the box with its kind record, float area and own style, and clears the node's pointer. A box
// that still has children has its subtree freed first. For a document box, dropSession also drops the
// saved control values and the session memo.
void lo_freeBox(lo_Box* box, int dropSession = 0);
// Releases every box of the subtree (top included) and frees every descendant; top stays.
void lo_freeBoxTree(lo_Box* top, int dropSession);
// Empties a document box (its subtree freed first) and makes it ready for a new layout of its page.
void lo_resetDocumentBox(lo_Box* box, int dropSession = 0);
void lo_detachWidget(lo_Box* box);
void lo_freeAllBoxes();

// ---- Document boxes and the build walk

// The document box of a frame's document, linked under parent after `after`; NULL when the document
// has no BODY or FRAMESET element or on no memory.
lo_Box* lo_newDocumentBox(HST_Node* frame, lo_Box* parent, lo_Box* after);
// The document box of a history session, NULL when none was made.
lo_Box* lo_pageBox(int session);
// The frame's document box, made on first use.
lo_Box* lo_getRootBox(HST_Node* frame);
// Builds the boxes of the frame's document; complete is 1 once the document is parsed to its end.
// Answers the document box (NULL when none could be made).
lo_Box* lo_buildBoxes(HST_Node* frame, int complete);
void lo_buildWalk(dom_Node* document, int complete);
void lo_buildNodeBox(dom_Node* node);
void lo_closeNodeBox(dom_Node* node);

// ---- Queries

lo_Box* lo_documentOf(lo_Box* box);
// The frame position of the box's document box added to those of every document box around it: where
// the document's view starts on the screen.
void lo_frameOrigin(lo_Box* box, int* x, int* y);
lo_Box* lo_framesetOf(lo_Box* box);
lo_Box* lo_tableOf(lo_Box* box);
lo_Box* lo_findRowBox(lo_Box* box);                  // NULL when a table box comes first
lo_Box* lo_findListAncestor(lo_Box* box);            // NULL when a BUTTON comes first
lo_Box* lo_containingBlock(lo_Box* box);             // nearest strict ancestor of flow block or inline-block
lo_Box* lo_findElement(lo_Box* box, int elementId);  // ancestor-or-self
int lo_contentWidth(const lo_Box* box);
int lo_isLive(lo_Box* box);
