// The document tree: nodes built per second. Each round makes a document, appends elements that each
// hold one text node (the shape a page's paragraphs take), then destroys the document.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomTree.h"
#include "platform/ConsoleHeap.h"

namespace {

bool Pool() {
  static const bool ready = [] {
    constexpr size_t kBytes = 24u << 20;
    void* block = PlatformHeapAlloc(kBytes, 16);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

void BM_BuildElementsWithText(benchmark::State& state) {
  if (!Pool()) {
    state.SkipWithError("no pool");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  static const uint16_t kName[] = {'P'};
  static const uint16_t kText[] = {'s', 'o', 'm', 'e', ' ', 't', 'e', 'x', 't'};
  for (auto _ : state) {
    auto* doc = static_cast<dom_Document*>(dom_alloc(sizeof(dom_Document)));
    dom_initDocument(doc, nullptr, nullptr, nullptr);
    dom_StrRec* name = &dom_emptyStr;
    dom_strNew(&name, {1, kName});
    for (int i = 0; i < count; ++i) {
      auto* e = static_cast<dom_Element*>(dom_alloc(sizeof(dom_Element)));
      dom_initElement(e, nullptr, doc, &name);
      dom_orphanPush(e);
      auto* t = static_cast<dom_CharData*>(dom_alloc(sizeof(dom_CharData)));
      dom_initCharData(t, nullptr, DOM_TEXT_NODE, doc, nullptr);
      dom_orphanPush(t);
      t->ops->setNodeValue(t, {9, kText});
      dom_Node* out;
      dom_treeAppend(e, t, &out);
      dom_treeAppend(doc, e, &out);
    }
    dom_strRelease(&name);
    dom_destroyNode(doc);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_BuildElementsWithText)->Arg(1000)->Arg(20000);

}  // namespace
