// A stand-in for the layout's box tree: boxes with links, bounds, edges, text data and a widget, and
// the access tables that the form-control facade and the find code are handed. The frame box keeps a
// scroll position and view size and records the scroll and repaint requests.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "browser/host/view/FindText.h"
#include "browser/host/view/FormControl.h"

struct lo_Box {
  lo_Box* parent = nullptr;
  lo_Box* first = nullptr;
  lo_Box* prev = nullptr;
  lo_Box* next = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  int kind = FIND_BOX_OTHER;
  int16_t edges[12] = {};
  std::string bytes;
  find_TextData text{};
  wgt_Node* widget = nullptr;
  int textArea = 0;
  // Frames: scroll position, view size and what was asked of them.
  int scrollX = 0, scrollY = 0, viewW = 100, viewH = 50;
  std::vector<std::pair<int, int>> scrolls;
  int repaints = 0;
};

namespace quj_test {

class FakeBoxes {
 public:
  FakeBoxes() {
    static const find_BoxOps ops{
        [](lo_Box* b) { return b->parent; },
        [](lo_Box* b) { return b->first; },
        [](lo_Box* b) { return b->prev; },
        [](lo_Box* b) { return b->next; },
        [](lo_Box* b) { return b->kind; },
        [](lo_Box* b, int* x, int* y, int* w, int* h) { *x = b->x, *y = b->y, *w = b->w, *h = b->h; },
        [](lo_Box* b, int16_t out[12]) {
          for (int i = 0; i < 12; ++i) out[i] = b->edges[i];
        },
        [](lo_Box* b) { return b->kind == FIND_BOX_TEXT ? &b->text : static_cast<find_TextData*>(nullptr); },
        [](lo_Box* f, int dx, int dy) {
          f->scrolls.emplace_back(dx, dy);
          f->scrollX += dx;
          f->scrollY += dy;
          return 0;
        },
        [](lo_Box* f, int* x, int* y) { return *x = f->scrollX, *y = f->scrollY, 0; },
        [](lo_Box* f, int* w, int* h) { return *w = f->viewW, *h = f->viewH, 0; },
        [](lo_Box* b) { return ++b->repaints, 0; },
    };
    static const fctl_BoxAccess access{[](const lo_Box* b) { return b->widget; },
                                       [](const lo_Box* b) { return b->textArea; }, nullptr};
    find_setBoxOps(&ops);
    fctl_setBoxAccess(&access);
  }
  ~FakeBoxes() {
    find_reset();
    find_setBoxOps(nullptr);
    fctl_setBoxAccess(nullptr);
  }

  lo_Box* Frame() { return Add(nullptr, FIND_BOX_FRAME); }
  lo_Box* Block(lo_Box* parent) { return Add(parent, FIND_BOX_OTHER); }
  lo_Box* Text(lo_Box* parent, const std::string& bytes, int x = 0, int y = 0, int w = 10, int h = 12) {
    lo_Box* b = Add(parent, FIND_BOX_TEXT);
    b->bytes = bytes;
    b->text = find_TextData{b->bytes.c_str(), 0, 0, int(b->bytes.size())};
    b->x = x, b->y = y, b->w = w, b->h = h;
    return b;
  }
  lo_Box* Control(wgt_Node* widget, int textArea = 0) {
    lo_Box* b = Add(nullptr, FIND_BOX_OTHER);
    b->widget = widget;
    b->textArea = textArea;
    return b;
  }

 private:
  lo_Box* Add(lo_Box* parent, int kind) {
    boxes_.emplace_back();
    lo_Box* b = &boxes_.back();
    b->kind = kind;
    b->parent = parent;
    if (parent) {
      lo_Box** link = &parent->first;
      lo_Box* last = nullptr;
      while (*link) last = *link, link = &(*link)->next;
      *link = b;
      b->prev = last;
    }
    return b;
  }
  std::deque<lo_Box> boxes_;
};

}  // namespace quj_test
