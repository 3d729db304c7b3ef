// The HTML parser through the document builder: MB/s of page bytes for a 50 KB Japanese page (the
// Shift_JIS fixture page repeated), at once and in network-sized pieces, and for a pathological page
// whose comment opens at the start and closes only at the end, fed in pieces (each piece resumes the
// search for the comment's end).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/loader/html/HtmlDocument.h"
#include "platform/ConsoleHeap.h"

#include "CallgrindCount.h"

namespace {

bool Pool() {
  static const bool ready = [] {
    constexpr size_t kBytes = 64u << 20;
    void* block = PlatformHeapAlloc(kBytes, 16);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

std::string JapanesePage() {
  std::ifstream in(std::string(QUJ_SOURCE_DIR) + "/tests/browser/loader/html_pages/sjis_meta.html", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string page;
  while (!s.str().empty() && page.size() < 50 * 1024) page += s.str();
  return page;
}

std::string OpenCommentPage() {
  std::string page = "<html><body><p>x<!-- ";
  while (page.size() < 50 * 1024) page += "<b>a comment that goes on</b>";
  return page + " --><p>end</p></body></html>";
}

// One document built from the page in pieces of `piece` bytes (0: at once), then dropped.
void Parse(const std::string& page, size_t piece) {
  HST_init();
  HST_Node* node = HST_newNode();
  HST_setSessionID(node, 1);
  HST_pushNode(node);
  ps_DomBuild r{};
  r.kind = PS_DOM_HTML;
  r.sessionID = 1;
  r.charCode = CHR_CODE_AUTO;
  if (!piece) piece = page.size();
  for (size_t at = 0; at < page.size(); at += piece) {
    r.phase = at ? PS_DOM_MORE_DATA : PS_DOM_FIRST_DATA;
    r.data = page.data() + at;
    r.dataLength = static_cast<int32_t>(std::min(piece, page.size() - at));
    for (int outcome = 1; outcome == 1;) {  // an inline script counts as run at once
      ps_DomBuildResult* result = html_domBuild(&r);
      outcome = result ? result->outcome : 0;
      ps_freeDomResult(result);
      r.phase = PS_DOM_MORE_DATA;
      r.data = nullptr;
      r.dataLength = 0;
    }
  }
  r.phase = PS_DOM_END_DATA;
  ps_freeDomResult(html_domBuild(&r));
  ps_DomBuild end{};
  end.kind = PS_DOM_END;
  ps_freeDomResult(html_domBuild(&end));
  HST_term();
}

void Run(benchmark::State& state, const std::string& page) {
  if (!Pool()) {
    state.SkipWithError("no pool");
    return;
  }
  CallgrindCount count;
  for (auto _ : state) Parse(page, static_cast<size_t>(state.range(0)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_JapanesePage(benchmark::State& state) { Run(state, JapanesePage()); }
void BM_OpenCommentPage(benchmark::State& state) { Run(state, OpenCommentPage()); }

BENCHMARK(BM_JapanesePage)->Arg(0)->Arg(1460)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCommentPage)->Arg(0)->Arg(1460)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
