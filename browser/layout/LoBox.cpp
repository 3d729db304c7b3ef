// Document boxes: made per history session, chained in the task's state, freed by reset and shutdown.
#include "browser/layout/LoBox.h"

#include <cstring>
#include <initializer_list>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/layout/LoTask.h"

namespace {

void freeDocumentData(lo_DocumentData* d) {
  for (char* text : {d->baseURL, d->frameName, d->refreshURL, d->scrolling})
    if (text) E_free(nullptr, text);
  E_free(nullptr, d);
}

void freeDescendants(lo_Box* box) {
  lo_Box* c = box->child;
  box->child = nullptr;
  while (c) {
    lo_Box* next = c->next;
    freeDescendants(c);
    if (c->data) E_free(nullptr, c->data);
    E_free(nullptr, c);
    c = next;
  }
}

}  // namespace

lo_Box* lo_pageBox(int session) {
  if (session == 0) return nullptr;
  for (lo_Box* b = lo_state.documents; b; b = lo_docData(b)->nextDocument)
    if (lo_docData(b)->session == session) return b;
  return nullptr;
}

lo_Box* lo_buildBoxes(HST_Node* page, int) {
  if (!page) return nullptr;
  const int session = HST_getSessionID(page);
  if (lo_Box* existing = lo_pageBox(session)) return existing;
  auto* box = static_cast<lo_Box*>(E_calloc(nullptr, sizeof(lo_Box)));
  auto* d = static_cast<lo_DocumentData*>(E_calloc(nullptr, sizeof(lo_DocumentData)));
  if (!box || !d) {
    if (box) E_free(nullptr, box);
    if (d) E_free(nullptr, d);
    return nullptr;
  }
  box->kind = LO_BOX_DOCUMENT;
  box->data = d;
  d->frameContext = page;
  d->session = session;
  d->state = LO_DOC_NEW;
  if (const lo_Setup* s = lo_state.setup) {
    d->frameWidth = d->contentWidth = s->viewWidth;
    d->frameHeight = d->contentHeight = s->viewHeight;
  }
  d->baseURL = lo_copyText(HST_getCurURI(page), HST_getCurURILength(page));
  box->width = d->frameWidth;
  box->height = d->frameHeight;
  d->nextDocument = lo_state.documents;
  lo_state.documents = box;
  return box;
}

void lo_layoutDocument(lo_Box* document) {
  if (!document) return;
  lo_DocumentData* d = lo_docData(document);
  if (d->contentWidth < d->frameWidth) d->contentWidth = d->frameWidth;
  if (d->contentHeight < d->frameHeight) d->contentHeight = d->frameHeight;
}

void lo_freeBox(lo_Box* box) {
  if (!box) return;
  for (lo_Box** link = &lo_state.documents; *link; link = &lo_docData(*link)->nextDocument) {
    if (*link == box) {
      *link = lo_docData(box)->nextDocument;
      break;
    }
  }
  freeDescendants(box);
  freeDocumentData(lo_docData(box));
  E_free(nullptr, box);
}

void lo_resetDocumentBox(lo_Box* box) {
  if (!box) return;
  freeDescendants(box);
  lo_DocumentData* d = lo_docData(box);
  d->state = LO_DOC_NEW;
  d->resumePoint = nullptr;
  d->hasFrameset = 0;
}

void lo_freeAllBoxes() {
  while (lo_state.documents) lo_freeBox(lo_state.documents);
}

lo_Box* lo_documentOf(lo_Box* box) {
  while (box && box->kind != LO_BOX_DOCUMENT) box = box->parent;
  return box;
}

int lo_isLive(lo_Box* box) {
  for (lo_Box* b = lo_documentOf(box); b; b = lo_documentOf(b->parent))
    if (lo_docData(b)->state == LO_DOC_STOPPED) return 0;
  return box ? 1 : 0;
}
