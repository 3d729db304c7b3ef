// Layout boxes: the record every box of the tree has, and the document box of a page or frame with its
// record. Until the box builders come, the document box of a page is its only box: a page lays out as
// an empty box the size of its frame.
#pragma once

#include <cstdint>

struct HST_Node;

enum lo_BoxKind : int16_t {
  LO_BOX_PLAIN = 0,
  LO_BOX_DOCUMENT = 1,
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
  void* style;
  void* node;
  void* widget;
  void* floats;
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
