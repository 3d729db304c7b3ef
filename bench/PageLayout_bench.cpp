// Pages from their bytes to laid-out boxes: the document builder, the box builders and the layout pass
// over three pages made here (about 50 KB of Japanese text in paragraphs, a portal page of nested
// tables and links, a page with 200 style rules), with the layout tests' fixed-metric font. The first
// benchmark of each page parses, builds and lays out; the second lays the built page out again, forced
// (every table measured again and every cell laid out anew, not only those marked dirty), which is the
// whole cost of a relayout.
#include <benchmark/benchmark.h>

#include <string>

#include "browser/host/os/EMem.h"
#include "browser/layout/LoLayout.h"
#include "platform/ConsoleHeap.h"
#include "tests/browser/layout/BoxPage.h"
#include "tests/browser/layout/TestFont.h"

namespace {

bool Pool() {
  static const bool ready = [] {
    constexpr size_t kBytes = 48u << 20;
    void* block = PlatformHeapAlloc(kBytes, 16);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

std::string JapaneseText() {
  // 吉吉島の住人は、朝の船で届いた手紙を読みます。 (UTF-8) and a little ASCII.
  const std::string sentence =
      "\xe5\x90\x89\xe5\x90\x89\xe5\xb3\xb6\xe3\x81\xae\xe4\xbd\x8f\xe4\xba\xba\xe3\x81\xaf\xe3\x80\x81\xe6\x9c\x9d"
      "\xe3\x81\xae\xe8\x88\xb9\xe3\x81\xa7\xe5\xb1\x8a\xe3\x81\x84\xe3\x81\x9f\xe6\x89\x8b\xe7\xb4\x99\xe3\x82\x92"
      "\xe8\xaa\xad\xe3\x81\xbf\xe3\x81\xbe\xe3\x81\x99\xe3\x80\x82 mail 2006 ";
  std::string page = "<html><head><title>news</title></head><body>";
  while (page.size() < 50000) {
    page += "<p>";
    for (int i = 0; i < 6; ++i) page += sentence;
    page += "<b>" + sentence + "</b></p>\n";
  }
  return page + "</body></html>";
}

std::string PortalPage() {
  std::string page = "<html><body><table width=100% border=0><tr><td><table>";
  for (int row = 0; row < 60; ++row) {
    page += "<tr>";
    for (int cell = 0; cell < 4; ++cell)
      page += "<td bgcolor=#eeeeff><a href=\"/c/" + std::to_string(row * 4 + cell) + "\">Link " + std::to_string(cell) +
              "</a> <font size=-1>new</font></td>";
    page += "</tr>\n";
  }
  return page + "</table></td><td><img src=a.gif width=120 height=60 align=right>side</td></tr></table></body></html>";
}

std::string StyledPage() {
  std::string page = "<html><head><style>";
  for (int i = 0; i < 200; ++i)
    page += ".c" + std::to_string(i) + " { color: #" + std::to_string(100000 + i) +
            "; margin: " + std::to_string(i % 7) + "px }\n";
  page += "</style></head><body>";
  for (int i = 0; i < 400; ++i)
    page += "<div class=c" + std::to_string(i % 200) + ">block " + std::to_string(i) + "</div>";
  return page + "</body></html>";
}

const std::string& Page(int which) {
  static const std::string pages[] = {JapaneseText(), PortalPage(), StyledPage()};
  return pages[which];
}

void BM_ParseBuildLayout(benchmark::State& state) {
  if (!Pool()) {
    state.SkipWithError("no pool");
    return;
  }
  lo_test::FixedFont font;
  const std::string& html = Page(int(state.range(0)));
  for (auto _ : state) {
    lo_test::BoxPage page;
    if (page.Open()) lo_layoutDocument(page.Build(html));
    page.Close();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}
BENCHMARK(BM_ParseBuildLayout)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Relayout(benchmark::State& state) {
  if (!Pool()) {
    state.SkipWithError("no pool");
    return;
  }
  lo_test::FixedFont font;
  lo_test::BoxPage page;
  lo_Box* root = page.Open() ? page.Build(Page(int(state.range(0)))) : nullptr;
  if (!root) {
    page.Close();
    state.SkipWithError("no page");
    return;
  }
  for (auto _ : state) lo_layoutDocument(root, 1);
  page.Close();
}
BENCHMARK(BM_Relayout)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
