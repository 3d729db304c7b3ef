// Layout boxes: the record every box of the tree has, and the document box of a page or frame with its
// record. Until the box builders come, the document box of a page is its only box: a page lays out as
// an empty box the size of its frame.
#pragma once

#include <cstdint>

#include "browser/layout/LoStyle.h"

struct HST_Node;
struct dom_Node;
struct lo_FloatArea;

enum lo_BoxKind : int16_t {
  LO_BOX_PLAIN = 0,
  LO_BOX_DOCUMENT = 1,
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
  int32_t x, y;
  int32_t width, height;
  void* data;
  css_Style* style;
  dom_Node* node;
  void* widget;
  lo_FloatArea* floats;
  int32_t usedHeight;
  int16_t kind;
  int16_t elementId;
  int16_t flow;
  int16_t disabled;
  uint16_t flags;
};

struct lo_DocumentData {
  int frameX, frameY, frameWidth, frameHeight;
  int contentWidth, contentHeight;
  int scrollX, scrollY;
  HST_Node* frameContext;
  int frameIndex;
  char* baseURL;
  char* frameName;
  char* refreshURL;
  char* scrolling;
  int session;
  lo_Box* precedingBorder;
  int state;  // lo_DocState
  int hasFrameset;
  void* resumePoint;     // where the incremental build goes on
  lo_Box* nextDocument;  // the task's chain of document boxes
};

inline lo_DocumentData* lo_docData(lo_Box* box) { return static_cast<lo_DocumentData*>(box->data); }

// The document box of a history session, NULL when none was made.
lo_Box* lo_pageBox(int session);
// The document box of the page's document, made when missing (kept by the task); NULL on no memory.
lo_Box* lo_buildBoxes(HST_Node* page, int resume);
// Lays the document out: its boxes within the frame; the empty document takes the frame's size.
void lo_layoutDocument(lo_Box* document);
// Frees a document box with its descendants and forgets it.
void lo_freeBox(lo_Box* box);
// Frees the descendants and makes the box new again.
void lo_resetDocumentBox(lo_Box* box);
void lo_freeAllBoxes();
lo_Box* lo_documentOf(lo_Box* box);
int lo_isLive(lo_Box* box);
