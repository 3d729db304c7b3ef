// A frameset page made from an input: the first three bytes give the view's width, the number of
// frames and the width of a second layout; the rest, split at line ends, gives the outer frameset's
// COLS, ROWS, BORDER and BORDERCOLOR, a nested frameset's COLS and ROWS, and bar drag distances. The
// page is built (its first frames' documents too), laid out, its bars dragged, laid out at the second
// width and dropped: every frame keeps a size of 0 or more and every block goes back to the pool.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/view/View.h"
#include "browser/layout/LoFrame.h"
#include "browser/layout/LoLayout.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/page/PsMachine.h"
#include "tests/browser/layout/BoxDump.h"
#include "tests/browser/layout/DomElement.h"
#include "tests/fuzz/BoxPageFuzz.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(7);
  size_t at = 0;
  for (std::string& line : out) {
    const size_t end = text.find('\n', at);
    line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

void CheckFrames(lo_Box* top) {
  std::vector<lo_Box*> frames;
  lo_test::CollectBoxes(top, LO_EL_FRAME, frames);
  for (lo_Box* f : frames)
    if (lo_docData(f)->frameWidth < 0 || lo_docData(f)->frameHeight < 0) std::abort();
}

void CollectBars(lo_Box* b, std::vector<lo_Box*>& out) {
  if (b->kind == LO_BOX_FRAMEBORDER) out.push_back(b);
  for (lo_Box* c = b->child; c; c = c->next) CollectBars(c, out);
}

void Attr(dom_Node* e, const char* name, const std::string& value) {
  if (value.empty()) return;
  dom_String n = dom_strFromASCII(name), v = dom_strFromUTF8(value.c_str());
  dom_setAttribute(e, &n, &v);
  dom_freeString(&n);
  dom_freeString(&v);
}

// A started view with its root widget for the whole run, as the browser has: the frames get their
// frame widgets under it when a drag repaints the page.
wgt_Node* gRoot = nullptr;

bool ViewStarted() {
  static const bool started = [] {
    static uint16_t pixels[480 * 272];
    const view_Display d{pixels, 480, 272, 480, 272, VIEW_POINTER, 16};
    if (!fuzz::BrowserPoolReady() || view_init(&d) != 0) return false;
    gRoot = wgt_create(nullptr);
    if (!gRoot || wgt_systemInit(gRoot, [](wgt_Node*, view_Event*) { return 0; }) != 0) return false;
    wgt_setSize(gRoot, 480, 272);
    return true;
  }();
  return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || !ViewStarted()) return 0;
  const int view = 1 + data[0] * 2, frames = data[1] % 24, second = 1 + data[2] * 2;
  return fuzz::OnBoxPage(data + 2, size - 2, [&](lo_test::BoxPage& page, uint8_t, const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    page.Feed("<html><body></body></html>", PS_DOM_FIRST_DATA);
    page.Feed("", PS_DOM_END_DATA);
    auto* document = static_cast<dom_Node*>(HST_getDocument(page.page()));
    dom_Node* body = document ? dom_getBodyElement(document) : nullptr;
    if (!body) return;
    dom_Node* outer = lo_test::NewElement(document, "FRAMESET", {});
    Attr(outer, "COLS", lines[0]);
    Attr(outer, "ROWS", lines[1]);
    Attr(outer, "BORDER", lines[2]);
    Attr(outer, "BORDERCOLOR", lines[3]);
    std::vector<HST_Node*> nodes;
    for (int i = 0; i < frames; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%d", i);
      dom_Node* parent = outer;
      if (i == 1) {
        parent = lo_test::NewElement(document, "FRAMESET", {});
        Attr(parent, "COLS", lines[4]);
        Attr(parent, "ROWS", lines[5]);
        dom_appendChild(outer, parent);
      }
      dom_appendChild(parent, lo_test::NewElement(document, "FRAME", {{"NAME", name}}));
      if (i >= 4) continue;
      HST_Node* n = HST_newNode();
      if (!n) continue;
      HST_setFrameName(n, name, int(std::strlen(name)));
      HST_setSessionID(n, 100 + i);
      HST_setState(n, 0);
      if (HST_addChildNode(page.page(), n) != 0) {
        HST_freeNode(n);
        continue;
      }
      nodes.push_back(n);
    }
    dom_insertBefore(dom_getParentNode(body), outer, body);
    lo_Box* top = lo_buildBoxes(page.page(), 1);
    for (HST_Node* n : nodes) {
      page.Feed("<p>frame text</p>", PS_DOM_FIRST_DATA, HST_getSessionID(n));
      page.Feed("", PS_DOM_END_DATA, HST_getSessionID(n));
      lo_buildBoxes(n, 1);
    }
    if (!top) return;
    const int width = lo_state.setup->viewWidth, height = lo_state.setup->viewHeight;
    lo_state.setup->topWidget = gRoot;
    lo_state.setup->viewWidth = view;
    lo_state.setup->viewHeight = view / 2;
    lo_layoutDocument(top, 1);
    CheckFrames(top);
    std::vector<lo_Box*> bars;
    CollectBars(top, bars);
    for (size_t i = 0; i < lines[6].size() && !bars.empty(); ++i)
      lo_moveFrameBorder(bars[i % bars.size()], int8_t(lines[6][i]) * 37);
    CheckFrames(top);
    lo_state.setup->viewWidth = second;
    lo_layoutDocument(top, 0);
    CheckFrames(top);
    lo_state.setup->viewWidth = width;
    lo_state.setup->viewHeight = height;
    lo_state.setup->topWidget = nullptr;
  });
}
