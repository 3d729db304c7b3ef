// The document tree: nodes built per second. Each round makes a document, appends elements that each
// hold one text node (the shape a page's paragraphs take), then destroys the document. The second
// benchmark builds attribute-heavy elements (the shape of form controls and table cells) through the
// programming interface, as the tree builder does, and reads every attribute back once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/loader/dom/DomApi.h"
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

dom_String Ascii(const char* text, std::u16string* store) {
  store->assign(text, text + std::char_traits<char>::length(text));
  return {static_cast<uint32_t>(store->size()), static_cast<uint32_t>(store->size()),
          reinterpret_cast<uint16_t*>(store->data())};
}

void BM_BuildAttributeHeavyElements(benchmark::State& state) {
  if (!Pool()) {
    state.SkipWithError("no pool");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const int perElement = static_cast<int>(state.range(1));
  // Names in the order a page writes them, not sorted; values of a typical length.
  static const char* const kNames[] = {"TYPE",   "NAME",   "VALUE",   "SIZE",     "MAXLENGTH", "CLASS",
                                       "STYLE",  "ID",     "TITLE",   "TABINDEX", "ALIGN",     "WIDTH",
                                       "HEIGHT", "BORDER", "BGCOLOR", "VALIGN"};
  std::u16string stores[16];
  dom_String names[16];
  for (int i = 0; i < 16; ++i) names[i] = Ascii(kNames[i], &stores[i]);
  std::u16string valueStore;
  std::u16string tagStore;
  const dom_String value = Ascii("some-value-12", &valueStore);
  const dom_String tag = Ascii("INPUT", &tagStore);
  dom_init();
  dom_Implementation* impl = dom_newImplementation();
  int64_t reads = 0;
  for (auto _ : state) {
    dom_Node* doc = dom_createHTMLDocument(impl);
    dom_Node* body = dom_getBodyElement(doc);
    for (int i = 0; i < count; ++i) {
      dom_Node* e = dom_createElement(doc, &tag);
      for (int a = 0; a < perElement; ++a) dom_setAttribute(e, &names[(a * 7 + i) % 16], &value);
      dom_appendChild(body, e);
      for (int a = 0; a < perElement; ++a) reads += dom_getAttribute(e, &names[a]).length;
    }
    dom_destroyNode(doc);
  }
  benchmark::DoNotOptimize(reads);
  dom_freeImplementation(impl);
  dom_term();
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["attributes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count * perElement, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildAttributeHeavyElements)->Args({2000, 4})->Args({2000, 16});

}  // namespace
