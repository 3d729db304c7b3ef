// The HTML tree builder on pages of DIVs nested in each other, 1,000 to 100,000 deep, built at once
// through the document builder: in the browser's 4 MB heap (a page deeper than it holds is cut where
// the heap fills) and in a 64 MB heap that holds every element. Counters: the depth the tree reached.
#include <benchmark/benchmark.h>

#include <string>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/html/HtmlDocument.h"
#include "platform/ConsoleHeap.h"

namespace {

constexpr size_t kBrowserHeap = 4u << 20, kLargeHeap = 64u << 20;

void* Block() {
  static void* block = PlatformHeapAlloc(kLargeHeap, 16);
  return block;
}

std::string NestedPage(int depth) {
  std::string page = "<html><body>";
  for (int i = 0; i < depth; ++i) page += "<div>x";
  for (int i = 0; i < depth; ++i) page += "</div>";
  return page + "</body></html>";
}

// The DIVs nested below BODY: each holds its text, then the next DIV.
int DepthOf(dom_Node* document) {
  int depth = 0;
  for (dom_Node* n = document ? dom_getFirstChild(dom_getBodyElement(document)) : nullptr; n; ++depth) {
    dom_Node* text = dom_getFirstChild(n);
    n = text ? dom_getNextSibling(text) : nullptr;
  }
  return depth;
}

// One document built from the page at once; the depth its tree reached, then it is dropped.
int Build(const std::string& page) {
  HST_init();
  HST_Node* node = HST_newNode();
  HST_setSessionID(node, 1);
  HST_pushNode(node);
  ps_DomBuild r{};
  r.kind = PS_DOM_HTML;
  r.sessionID = 1;
  r.charCode = CHR_CODE_AUTO;
  r.phase = PS_DOM_FIRST_DATA;
  r.data = page.data();
  r.dataLength = static_cast<int32_t>(page.size());
  ps_freeDomResult(html_domBuild(&r));
  r.phase = PS_DOM_END_DATA;
  r.data = nullptr;
  r.dataLength = 0;
  ps_freeDomResult(html_domBuild(&r));
  const int depth = DepthOf(static_cast<dom_Node*>(HST_getDocument(node)));
  ps_DomBuild end{};
  end.kind = PS_DOM_END;
  ps_freeDomResult(html_domBuild(&end));
  HST_term();
  return depth;
}

void Run(benchmark::State& state, size_t heap) {
  if (!Block() || E_init(0, Block(), heap) != 0) {
    state.SkipWithError("no pool");
    return;
  }
  const std::string page = NestedPage(static_cast<int>(state.range(0)));
  int depth = 0;
  for (auto _ : state) depth = Build(page);
  state.counters["depth"] = depth;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_NestedDivsBrowserHeap(benchmark::State& state) { Run(state, kBrowserHeap); }
void BM_NestedDivsLargeHeap(benchmark::State& state) { Run(state, kLargeHeap); }

BENCHMARK(BM_NestedDivsBrowserHeap)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedDivsLargeHeap)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
