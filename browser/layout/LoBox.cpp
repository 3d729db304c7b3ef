// The box tree: creating, linking and freeing boxes, the document box of every page and frame, and the
// incremental build walk over the DOM. Document boxes are also chained in the task's state so that a
// history session finds its box.
#include "browser/layout/LoBox.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoForm.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoPicture.h"

#include <cstring>
#include <initializer_list>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/FindText.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFloat.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoList.h"
#include "browser/layout/LoTable.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/html/HtmlDocument.h"

namespace {

// Answers null for a box without children, which lo_linkBox and lo_appendBox take as "make it the
// first child".
lo_Box* lastChild(lo_Box* box) {
  lo_Box* c = box->child;
  while (c && c->next) c = c->next;
  return c;
}

// The loop holds the address of the pointer that leads to each box, so the head of the chain and a
// later entry come out the same way. A box that is not in the chain changes nothing.
void unchainDocument(lo_Box* box) {
  for (lo_Box** link = &lo_state.documents; *link; link = &lo_docData(*link)->nextDocument) {
    if (*link == box) {
      *link = lo_docData(box)->nextDocument;
      return;
    }
  }
}

// Takes the pointer by reference and nulls it, so a text may be freed twice over: refreshURL goes
// in lo_releaseBox and passes through here again with the document record.
void freeText(char*& text) {
  if (text) E_free(nullptr, text);
  text = nullptr;
}

// Frees what the record owns but not the record itself, which freeOne frees afterwards. The
// session and the chain link are read from the record, so it must still be whole here.
void freeDocumentRecord(lo_Box* box, int dropSession) {
  lo_DocumentData* d = lo_docData(box);
  lo_unbindFrameDocument(box);
  if (dropSession) lo_memoRemove(d->session);
  unchainDocument(box);
  for (char** text : {&d->baseURL, &d->frameName, &d->refreshURL, &d->scrolling}) freeText(*text);
  for (lo_BoxList* list : {&d->frameBoxes, &d->line, &d->outOfFlow, &d->procImages}) lo_boxListClear(list);
  lo_freeImageList(box);
  lo_detachWidget(box);
}

// Frees one box whose children are gone already.
void freeOne(lo_Box* box, int dropSession) {
  // What hangs from the kind record goes first, because the record is freed below and its pointers
  // would be lost with it.
  switch (box->kind) {
    case LO_BOX_DOCUMENT:
      if (box->data) freeDocumentRecord(box, dropSession);
      break;
    case LO_BOX_TEXT:
      // The last match of a text search may have a piece in the box: the search forgets it first.
      find_reset();
      if (box->data) freeText(lo_textData(box)->text);
      break;
    case LO_BOX_LIST:
    case LO_BOX_LISTITEM: lo_freeListRecord(box); break;
    case LO_BOX_TABLE:
    case LO_BOX_ROW:
    case LO_BOX_CELL:
    case LO_BOX_COL: lo_freeTableRecord(box); break;
    case LO_BOX_IMAGE: lo_freeImageRecord(box); break;
    case LO_BOX_FRAMESET:
    case LO_BOX_FRAMEBORDER: lo_freeFrameRecord(box); break;
    default: lo_freeControlRecord(box); break;
  }
  // Both calls come before the record and the box are freed, so the pointer they get still leads
  // to a live box.
  lo_pictureForgetBox(box);
  lo_animRemove(box);
  if (box->data) E_free(nullptr, box->data);
  lo_freeFloatArea(box->floats);
  // A node may have got a later box, since lo_newBox overwrites the node's pointer. Only the box
  // the node still names may clear it, or the later box would lose its node.
  if (box->node && dom_getLayoutBox(box->node) == box) dom_setLayoutBox(box->node, nullptr);
  // A document the loader dropped while this box showed it goes now (its node included): the box's
  // node is not read again.
  if (box->kind == LO_BOX_DOCUMENT) html_releaseLayoutBox(box);
  E_free(nullptr, box);
}

}  // namespace

// ---- Box lists

bool lo_boxListAppend(lo_BoxList* list, lo_Box* box) {
  // The entry comes zeroed, so its next is already null and it can end the list as it is.
  auto* e = static_cast<lo_BoxEntry*>(E_calloc(nullptr, sizeof(lo_BoxEntry)));
  if (!e) return false;
  e->box = box;
  e->prev = list->last;
  if (list->last)
    list->last->next = e;
  else
    list->first = e;
  list->last = e;
  ++list->count;
  return true;
}

// Appending does not look for duplicates, so a box entered twice stays in the list once after this
// call.
void lo_boxListRemove(lo_BoxList* list, lo_Box* box) {
  for (lo_BoxEntry* e = list->first; e; e = e->next) {
    if (e->box != box) continue;
    (e->prev ? e->prev->next : list->first) = e->next;
    (e->next ? e->next->prev : list->last) = e->prev;
    --list->count;
    E_free(nullptr, e);
    return;
  }
}

void lo_boxListClear(lo_BoxList* list) {
  for (lo_BoxEntry* e = list->first; e;) {
    lo_BoxEntry* next = e->next;
    E_free(nullptr, e);
    e = next;
  }
  *list = lo_BoxList{};
}

void lo_boxListDropLast(lo_BoxList* list) {
  lo_BoxEntry* e = list->last;
  if (!e) return;
  (e->prev ? e->prev->next : list->first) = nullptr;
  list->last = e->prev;
  --list->count;
  E_free(nullptr, e);
}

// The target is emptied before the source is read, so the two must be different lists. After a
// failure the target holds the entries copied so far and is still well linked.
bool lo_boxListCopy(lo_BoxList* list, const lo_BoxList* other) {
  lo_boxListClear(list);
  for (const lo_BoxEntry* e = other->first; e; e = e->next)
    if (!lo_boxListAppend(list, e->box)) return false;
  return true;
}

// For a list A, B, C, D cut at C, kept counts A and B, the list becomes A, B with count 2, and
// first and last are C and D.
void lo_boxListCutFrom(lo_BoxList* list, lo_Box* box, lo_BoxEntry** first, lo_BoxEntry** last) {
  *first = *last = nullptr;
  lo_BoxEntry* e = list->first;
  int kept = 0;
  while (e && e->box != box) e = e->next, ++kept;
  if (!e) return;
  *first = e;
  *last = list->last;
  list->last = e->prev;
  (e->prev ? e->prev->next : list->first) = nullptr;
  // Cleared only now, since the two lines above still need it to end the kept part. The cut-off
  // entries then form a chain of their own, null at both ends.
  e->prev = nullptr;
  list->count = kept;
}

// ---- Creating and linking

lo_Box* lo_newBox(dom_Node* node, int withStyle) {
  // The style lies directly behind the box in one allocation. Freeing the box frees it too, so a
  // box's own style must not be freed separately and dies with the box even if another box shares
  // it.
  const size_t size = sizeof(lo_Box) + (withStyle ? sizeof(css_Style) : 0);
  auto* box = static_cast<lo_Box*>(E_calloc(nullptr, size));
  if (!box) return nullptr;
  if (withStyle) box->style = reinterpret_cast<css_Style*>(box + 1);
  if (node) {
    box->node = node;
    dom_setLayoutBox(node, box);
  }
  return box;
}

namespace {

lo_Box* newFlowBox(dom_Node* node, lo_Box* parent, lo_Box* after, int16_t flow) {
  lo_Box* box = lo_newBox(node, 1);
  if (!box) return nullptr;
  // Linked before the width is computed, because lo_containingBlock climbs the parent links.
  // lo_linkBox may also choose another place than the parent given, and the width must fit the
  // real one. Without a containing block the width stays 0.
  lo_linkBox(box, parent, after);
  box->flow = flow;
  box->kind = LO_BOX_PLAIN;
  if (lo_Box* block = lo_containingBlock(box)) box->width = lo_contentWidth(block);
  return box;
}

}  // namespace

lo_Box* lo_newBlockBox(dom_Node* node, lo_Box* parent, lo_Box* after) {
  return newFlowBox(node, parent, after, LO_FLOW_BLOCK);
}

lo_Box* lo_newInlineBox(dom_Node* node, lo_Box* parent, lo_Box* after) {
  lo_Box* box = newFlowBox(node, parent, after, LO_FLOW_INLINE);
  if (box) lo_initStyle(box);
  return box;
}

lo_Box* lo_newListBox(dom_Node* node, lo_Box* parent, lo_Box* after, int elementId) {
  lo_Box* box = newFlowBox(node, parent, after, LO_FLOW_BLOCK);
  if (!box) return nullptr;
  box->kind = LO_BOX_LIST;
  box->elementId = int16_t(elementId);
  lo_initStyle(box);
  return box;
}

// Climbs from the parent until a cell or a table decides. With children P, wrap and a text
// arriving inside a row of the wrapped table, the result is P, text, wrap. A second stray text
// goes after wrap->prev, now the first text, so strays keep their order. A row linked through here
// would be moved out of its table as well; lo_appendBox does not do that.
void lo_linkBox(lo_Box* box, lo_Box* parent, lo_Box* after) {
  for (lo_Box* p = parent; p; p = p->parent) {
    if (p->kind == LO_BOX_CELL) break;
    if (p->kind == LO_BOX_TABLE) {
      lo_Box* wrap = p->parent;
      if (wrap && wrap->parent) {
        lo_insertBox(box, wrap->parent, wrap->prev);
        return;
      }
      break;
    }
  }
  lo_appendBox(box, parent, after);
}

// `after` must be the parent's last child, or null for a parent without children: the box's next
// is set to null, so siblings behind that place would drop out of the tree. lo_insertBox handles
// places in the middle.
void lo_appendBox(lo_Box* box, lo_Box* parent, lo_Box* after) {
  if (!parent) return;
  box->parent = parent;
  box->prev = after;
  box->next = nullptr;
  if (after)
    after->next = box;
  else
    parent->child = box;
}

void lo_insertBox(lo_Box* box, lo_Box* parent, lo_Box* after) {
  if (!parent) return;
  box->parent = parent;
  box->prev = after;
  // Read before the links below are changed, as they overwrite the pointer to the old follower.
  box->next = after ? after->next : parent->child;
  if (box->next) box->next->prev = box;
  if (after)
    after->next = box;
  else
    parent->child = box;
}

// The box keeps its own children, so a whole subtree can be taken out and linked elsewhere. The
// parent's child pointer moves on only if it really names this box.
void lo_unlinkBox(lo_Box* box) {
  if (box->prev)
    box->prev->next = box->next;
  else if (box->parent && box->parent->child == box)
    box->parent->child = box->next;
  if (box->next) box->next->prev = box->prev;
  box->parent = box->prev = box->next = nullptr;
}

// ---- Releasing and freeing

void lo_releaseBox(lo_Box* box) {
  if (box->kind != LO_BOX_DOCUMENT || !box->data) return;
  lo_DocumentData* d = lo_docData(box);
  // The controls' values are kept for the page's return from the history.
  lo_saveControlValues(box);
  lo_freeFocusList(box);
  // The entries are gone, so the pointers to them are nulled; a reset frees the focus list again
  // after this.
  d->focusFirst = d->focusLast = d->focusCurrent = nullptr;
  lo_freeImageMaps(box);
  lo_freeForms(box);
  lo_freeRadioGroups(box);
  if (lo_task && (lo_task->focusSession == d->session || lo_task->focusSession == 0)) lo_task->focusSession = 0;
  // The pointer's boxes and nodes may belong to this document.
  lo_forgetPointer();
  freeText(d->refreshURL);
}

// Nothing here takes the box out of its parent's or siblings' links, so a caller that keeps those
// must unlink it first.
void lo_freeBox(lo_Box* box, int dropSession) {
  if (!box) return;
  if (box->child) lo_freeBoxTree(box, dropSession);
  freeOne(box, dropSession);
}

// Walks without recursion, so deep nesting costs no stack. Boxes are released on the way down and
// freed on the way up: for top with A (A1, A2) and B, it releases top, A and A1, frees A1,
// releases and frees A2, frees A, then releases and frees B.
void lo_freeBoxTree(lo_Box* top, int dropSession) {
  if (!top) return;
  lo_releaseBox(top);
  lo_Box* cur = top->child;
  if (cur) lo_releaseBox(cur);
  while (cur) {
    if (cur->child) {
      cur = cur->child;
      lo_releaseBox(cur);
      continue;
    }
    // A leaf: free it and the ancestors it finishes, up to the next sibling found.
    for (;;) {
      // Both links are read before the box is freed. A parent is freed only after its last child,
      // so its memory is still there while a child goes.
      lo_Box* parent = cur->parent;
      lo_Box* next = cur->next;
      freeOne(cur, dropSession);
      if (next) {
        cur = next;
        lo_releaseBox(cur);
        break;
      }
      // The last child is gone, so the parent is now a leaf and can be freed by the next round.
      // For top it leaves an empty, usable box.
      parent->child = nullptr;
      if (parent == top) return;
      cur = parent;
    }
  }
}

void lo_resetDocumentBox(lo_Box* box, int dropSession) {
  if (!box || box->kind != LO_BOX_DOCUMENT) return;
  if (box->child) lo_freeBoxTree(box, dropSession);
  lo_unbindFrameDocument(box);
  // A frame's earlier document, which the loader kept while the boxes above read its nodes, goes now.
  if (box->elementId == LO_EL_FRAME) html_releaseLayoutBox(box);
  lo_DocumentData* d = lo_docData(box);
  box->width = box->height = 0;
  d->contentWidth = d->frameWidth;
  d->contentHeight = d->frameHeight;
  d->scrollX = d->scrollY = 0;
  // lo_freeBoxTree has released these already if the box had children; a document box without any
  // comes here with them still in place.
  lo_freeFocusList(box);
  d->focusFirst = d->focusLast = d->focusCurrent = nullptr;
  lo_freeImageMaps(box);
  lo_freeForms(box);
  lo_freeRadioGroups(box);
  d->restoreCursor = nullptr;
  // With no node to resume from, the next lo_buildWalk starts at the document node again.
  d->resumeNode = nullptr;
  d->inNoframes = 0;
  d->hasFrameset = 0;
  d->penX = 0;
  d->state = LO_DOC_NEW;
  // A null base makes lo_buildBoxes copy the frame's current address anew.
  freeText(d->baseURL);
  lo_initStyle(box);
  for (int16_t& p : box->style->padding) p = 0;
  for (lo_BoxList* list : {&d->frameBoxes, &d->line, &d->outOfFlow, &d->procImages}) lo_boxListClear(list);
  lo_resetFloatArea(box->floats, d->frameWidth);
  lo_freeImageList(box);
  lo_detachWidget(box);
}

void lo_detachWidget(lo_Box* box) {
  // The kind test matters for the cast below: other kinds use the field differently, a MARQUEE box
  // for its lo_MarqueeState.
  if (box->kind != LO_BOX_DOCUMENT) return;
  // The frame widget goes with every control widget inside it.
  if (box->widget) wgt_destroy(static_cast<wgt_Node*>(box->widget));
  box->widget = nullptr;
}

void lo_freeAllBoxes() {
  // Starts again from the head each time, since freeing one page may take several documents off
  // the chain. The head is always in the tree being freed, so the chain shrinks with every pass.
  while (lo_state.documents) {
    // A frame goes with the page that holds it.
    lo_Box* top = lo_state.documents;
    while (top->parent) top = top->parent;
    lo_freeBox(top, 1);
  }
  // Every SELECT box is gone with them.
  lo_selectRegisterFree();
}

// ---- Document boxes

lo_Box* lo_newDocumentBox(HST_Node* frame, lo_Box* parent, lo_Box* after) {
  auto* document = frame ? static_cast<dom_Node*>(HST_getDocument(frame)) : nullptr;
  if (!document || !dom_getBodyElement(document)) return nullptr;
  auto* d = static_cast<lo_DocumentData*>(E_calloc(nullptr, sizeof(lo_DocumentData)));
  // The data is held until its box has it, and the box is among the documents (freed with them) before
  // anything more is asked for it: neither goes astray should an allocation find no memory and the
  // out-of-memory path end the task.
  E_Held heldData(d);
  // This also records the box in the document node, where lo_buildWalk looks it up and where the
  // search for a holder in lo_buildNodeBox can end.
  lo_Box* box = d ? lo_newBox(document, 1) : nullptr;
  if (!box) return nullptr;
  lo_linkBox(box, parent, after);
  box->kind = LO_BOX_DOCUMENT;
  box->data = heldData.release();
  d->nextDocument = lo_state.documents;
  lo_state.documents = box;
  // Only a top page takes the size of the view. A document box with a parent starts with a frame
  // size of 0.
  if (!parent && lo_state.setup) {
    d->frameWidth = lo_state.setup->viewWidth;
    d->frameHeight = lo_state.setup->viewHeight;
  }
  d->contentWidth = d->frameWidth;
  d->contentHeight = d->frameHeight;
  d->state = LO_DOC_NEW;
  box->flow = LO_FLOW_BLOCK;
  box->elementId = LO_EL_BODY;
  lo_initStyle(box);
  box->width = d->frameWidth;
  // Done after lo_initStyle. lo_contentWidth subtracts padding, so any left here would narrow the
  // blocks linked below.
  for (int16_t& p : box->style->padding) p = 0;
  d->charCode = HST_getCharset(frame);
  box->floats = lo_newFloatArea(box, d->frameWidth);
  return box;
}

lo_Box* lo_pageBox(int session) {
  // A new document box has session 0 until its maker sets one, so searching for 0 could find a box
  // not yet assigned.
  if (session == 0) return nullptr;
  for (lo_Box* b = lo_state.documents; b; b = lo_docData(b)->nextDocument)
    if (lo_docData(b)->session == session) return b;
  return nullptr;
}

lo_Box* lo_getRootBox(HST_Node* frame) {
  if (!frame) return nullptr;
  const int session = HST_getSessionID(frame);
  if (lo_Box* existing = lo_pageBox(session)) return existing;
  // A frame's document goes into the box its FRAME made; a frame no FRAME took gets none.
  if (HST_getParentNode(frame)) {
    lo_Box* box = lo_frameBoxOf(frame);
    if (box) lo_docData(box)->session = session;
    return box;
  }
  lo_Box* box = lo_newDocumentBox(frame, nullptr, nullptr);
  if (!box) return nullptr;
  lo_DocumentData* d = lo_docData(box);
  d->frameContext = frame;
  d->charCode = HST_getCharset(frame);
  d->baseURL = lo_copyText(HST_getCurURI(frame), HST_getCurURILength(frame));
  d->session = session;
  return box;
}

lo_Box* lo_buildBoxes(HST_Node* frame, int complete) {
  lo_Box* box = lo_getRootBox(frame);
  if (!box) return nullptr;
  auto* document = static_cast<dom_Node*>(HST_getDocument(frame));
  // The box may have been made for an earlier document of the same session.
  if (box->elementId == LO_EL_FRAME ? !lo_bindFrameDocument(box, document) : box->node != document) return box;
  lo_DocumentData* d = lo_docData(box);
  // Only filled when empty, so a base set during an earlier call survives the repeated calls of an
  // incremental build.
  if (!d->baseURL) d->baseURL = lo_copyText(HST_getCurURI(frame), HST_getCurURILength(frame));
  lo_applyBodyAttributes(dom_getBodyElement(document), box);
  lo_buildWalk(document, complete);
  return box;
}

// Visits the nodes in document order and can pause. While parsing goes on, stop is the end of the
// last-child chain, a node that may still grow, and it is left unbuilt. With BODY holding P "a"
// and P "b", the walk pauses before "b" with the second P in resumeNode; the next call enters that
// P again, finds its box made, and goes on to its children.
void lo_buildWalk(dom_Node* document, int complete) {
  auto* box = document ? static_cast<lo_Box*>(dom_getLayoutBox(document)) : nullptr;
  if (!box || box->kind != LO_BOX_DOCUMENT) return;
  lo_DocumentData* d = lo_docData(box);
  dom_Node* stop = nullptr;
  if (!complete) {
    stop = document;
    while (dom_Node* last = dom_getLastChild(stop)) stop = last;
  }
  dom_Node* cur = d->resumeNode ? d->resumeNode : document;
  lo_clearInsideObject();
  for (;;) {
    if (!complete && cur == stop) return;
    lo_buildNodeBox(cur);
    d->resumeNode = cur;
    if (dom_Node* first = dom_getFirstChild(cur)) {
      cur = first;
      continue;
    }
    // Climbs until a node has a next sibling, closing each node only once everything below it has
    // been visited.
    while (!dom_getNextSibling(cur)) {
      dom_Node* left = cur;
      cur = dom_getParentNode(cur);
      // The walk has climbed past the document node and is finished; that node itself is not
      // passed to lo_closeNodeBox.
      if (!cur) return;
      lo_closeNodeBox(left);
    }
    lo_closeNodeBox(cur);
    cur = dom_getNextSibling(cur);
  }
}

void lo_buildNodeBox(dom_Node* node) {
  // Makes a resumed walk harmless for nodes that have their box.
  if (dom_getLayoutBox(node)) return;
  // A node whose parent made no box is given to the nearest ancestor that has one.
  dom_Node* holder = dom_getParentNode(node);
  while (holder && !dom_getLayoutBox(holder)) holder = dom_getParentNode(holder);
  if (!holder) return;
  auto* parent = static_cast<lo_Box*>(dom_getLayoutBox(holder));
  lo_Box* document = lo_documentOf(parent);
  if (document && lo_docData(document)->inNoframes) return;
  lo_Box* box = lo_dispatchElement(node, parent, lastChild(parent));
  if (!box) return;
  // Until the walk leaves the node, the parser may still add to it.
  if (auto* own = static_cast<lo_Box*>(dom_getLayoutBox(node))) own->flags |= LO_BOXF_OPEN;
  if (document && box->style && (box->style->floatSide != CSS_FLOAT_NONE || box->style->position >= CSS_POS_ABSOLUTE))
    lo_boxListAppend(&lo_docData(document)->outOfFlow, box);
  // Starts from box->parent rather than parent, since lo_linkBox may have put the box elsewhere.
  // It goes on to the root, so the tables around a nested table are measured again too.
  for (lo_Box* a = box->parent; a; a = a->parent)
    if (a->kind == LO_BOX_TABLE || a->kind == LO_BOX_CELL) a->flags |= LO_BOXF_DIRTY;
}

void lo_closeNodeBox(dom_Node* node) {
  auto* box = static_cast<lo_Box*>(dom_getLayoutBox(node));
  if (!box) return;
  // The complement is computed as an int, so it is cast back to the width of the flags.
  box->flags &= uint16_t(~LO_BOXF_OPEN);
  lo_closeElement(node, box);
}

// ---- Queries

namespace {

// The box itself counts, so a document box is its own document; callers that want the one around
// it pass its parent. Null gives null.
lo_Box* lo_findAncestorKind(lo_Box* box, int kind) {
  while (box && box->kind != kind) box = box->parent;
  return box;
}

}  // namespace

lo_Box* lo_documentOf(lo_Box* box) { return lo_findAncestorKind(box, LO_BOX_DOCUMENT); }
lo_Box* lo_framesetOf(lo_Box* box) { return lo_findAncestorKind(box, LO_BOX_FRAMESET); }

void lo_frameOrigin(lo_Box* box, int* x, int* y) {
  *x = *y = 0;
  // For a page at 0,0 holding a frame at 100,50 with another at 20,10 inside it, a box in the
  // innermost document gets 120,60.
  for (lo_Box* d = lo_documentOf(box); d && d->data; d = lo_documentOf(d->parent)) {
    *x += lo_docData(d)->frameX;
    *y += lo_docData(d)->frameY;
  }
}
lo_Box* lo_tableOf(lo_Box* box) { return lo_findAncestorKind(box, LO_BOX_TABLE); }

lo_Box* lo_findRowBox(lo_Box* box) {
  for (; box; box = box->parent) {
    if (box->kind == LO_BOX_ROW) return box;
    if (box->kind == LO_BOX_TABLE) return nullptr;
  }
  return nullptr;
}

lo_Box* lo_findListAncestor(lo_Box* box) {
  for (; box; box = box->parent) {
    if (box->kind == LO_BOX_LIST) return box;
    if (box->elementId == LO_EL_BUTTON) return nullptr;
  }
  return nullptr;
}

lo_Box* lo_containingBlock(lo_Box* box) {
  for (lo_Box* p = box ? box->parent : nullptr; p; p = p->parent)
    if (p->flow == LO_FLOW_BLOCK || p->flow == LO_FLOW_INLINE_BLOCK) return p;
  return nullptr;
}

lo_Box* lo_findElement(lo_Box* box, int elementId) {
  while (box && box->elementId != elementId) box = box->parent;
  return box;
}

// A width of 600 with margins of 8, borders of 1 and padding of 10 on both sides leaves 600 - 16 -
// 2 - 20 = 562. The result is not cut at 0, so edges wider than the box give a negative width.
int lo_contentWidth(const lo_Box* box) {
  const css_Style* s = box->style;
  if (!s) return box->width;
  return box->width - s->margin[CSS_SIDE_LEFT] - s->margin[CSS_SIDE_RIGHT] - s->borderWidth[CSS_SIDE_LEFT] -
         s->borderWidth[CSS_SIDE_RIGHT] - s->padding[CSS_SIDE_LEFT] - s->padding[CSS_SIDE_RIGHT];
}

// One stopped document makes everything nested in it not live, inner frames included. Null answers
// 0, and a box with no document box above it counts as live.
int lo_isLive(lo_Box* box) {
  for (lo_Box* b = lo_documentOf(box); b; b = lo_documentOf(b->parent))
    if (lo_docData(b)->state == LO_DOC_STOPPED) return 0;
  return box ? 1 : 0;
}
