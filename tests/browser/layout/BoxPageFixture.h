// A page of our own through the document builder and the box builders, as the layout task meets it:
// one history page (session kSession), its HTML handed to the builder at once or in two halves with a
// box build after each, and the fixed-metric font. Tests read the box tree or its dump.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/host/base/ChrConvert.h"
#include "browser/host/base/HstHistory.h"
#include "browser/layout/LoBox.h"
#include "browser/loader/html/HtmlDocument.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/layout/BoxDump.h"
#include "tests/browser/layout/TestFont.h"

namespace lo_test {

class BoxPageTest : public quj_test::BrowserPoolTest {
 protected:
  static constexpr int kSession = 7;
  static constexpr const char* kUrl = "http://island.example/dir/page.html";

  void SetUp() override {
    quj_test::BrowserPoolTest::SetUp();
    font_ = new FixedFont;
    NewPage();
  }

  void TearDown() override {
    DropPage();
    delete font_;
  }

  // A fresh history page with no document yet (the previous one dropped with its boxes).
  void Restart() {
    DropPage();
    NewPage();
  }

  void NewPage() {
    ASSERT_EQ(HST_init(), 0);
    page_ = HST_newNode();
    ASSERT_NE(page_, nullptr);
    HST_setCurURI(page_, kUrl, int(std::char_traits<char>::length(kUrl)));
    HST_setSessionID(page_, kSession);
    ASSERT_EQ(HST_pushNode(page_), HST_OK);
  }

  void DropPage() {
    lo_freeAllBoxes();
    ps_DomBuild end{};
    end.kind = PS_DOM_END;
    ps_freeDomResult(html_domBuild(&end));
    HST_term();
  }

  // Hands bytes to the document builder; a script that was read counts as run at once.
  void Feed(const std::string& bytes, int phase) {
    ps_DomBuild r{};
    r.sessionID = kSession;
    r.charCode = CHR_CODE_UTF8;  // the pages are UTF-8, whatever the first piece shows
    r.kind = PS_DOM_HTML;
    r.phase = phase;
    r.data = bytes.empty() ? nullptr : bytes.data();
    r.dataLength = int32_t(bytes.size());
    for (int guard = 0; guard < 100000; ++guard) {
      ps_DomBuildResult* result = html_domBuild(&r);
      const int outcome = result ? result->outcome : 0;
      ps_freeDomResult(result);
      if (outcome != 1 || r.phase == PS_DOM_END_DATA) return;
      r.data = nullptr;
      r.dataLength = 0;
      r.phase = PS_DOM_MORE_DATA;
    }
  }

  // The page parsed and built at once; the document box.
  lo_Box* Build(const std::string& html) {
    Feed(html, PS_DOM_FIRST_DATA);
    Feed("", PS_DOM_END_DATA);
    return lo_buildBoxes(page_, 1);
  }

  // The boxes of one element of a page built at once, in document order.
  std::vector<lo_Box*> BuildAndFind(const std::string& html, int elementId) {
    std::vector<lo_Box*> out;
    if (lo_Box* root = Build(html)) CollectBoxes(root, elementId, out);
    return out;
  }

  // The first `cut` bytes parsed and built as a page still loading, then the rest and the final build.
  lo_Box* BuildInTwo(const std::string& html, size_t cut) {
    Feed(html.substr(0, cut), PS_DOM_FIRST_DATA);
    lo_buildBoxes(page_, 0);
    Feed(html.substr(cut), PS_DOM_MORE_DATA);
    Feed("", PS_DOM_END_DATA);
    return lo_buildBoxes(page_, 1);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Compares a dump with a golden file of tests/browser/layout/pages; QUJ_UPDATE_GOLDEN=1 writes it.
  static void ExpectGolden(const std::string& dump, const std::string& name) {
    const std::string path = std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/pages/" + name;
    if (const char* update = std::getenv("QUJ_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      std::ofstream(path, std::ios::binary) << dump;
      return;
    }
    EXPECT_EQ(dump, ReadFile(path)) << name;
  }

  HST_Node* page_ = nullptr;
  FixedFont* font_ = nullptr;
};

}  // namespace lo_test
