// Layout tests over a page of our own (BoxPage) with the fixed-metric font: they read the box tree or
// its dump, and compare dumps with golden files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "browser/layout/LoBox.h"
#include "tests/browser/host/BrowserPoolFixture.h"
#include "tests/browser/layout/BoxDump.h"
#include "tests/browser/layout/BoxPage.h"
#include "tests/browser/layout/TestFont.h"

namespace lo_test {

class BoxPageTest : public quj_test::BrowserPoolTest {
 protected:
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

  void NewPage() { ASSERT_TRUE(box_.Open()); }
  void DropPage() { box_.Close(); }
  void Feed(const std::string& bytes, int phase) { box_.Feed(bytes, phase); }
  lo_Box* Build(const std::string& html) { return box_.Build(html); }
  lo_Box* BuildInTwo(const std::string& html, size_t cut) { return box_.BuildInTwo(html, cut); }

  // The boxes of one element of a page built at once, in document order.
  std::vector<lo_Box*> BuildAndFind(const std::string& html, int elementId) {
    std::vector<lo_Box*> out;
    if (lo_Box* root = Build(html)) CollectBoxes(root, elementId, out);
    return out;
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

  static constexpr const char* kUrl = BoxPage::kUrl;
  BoxPage box_;
  FixedFont* font_ = nullptr;
};

}  // namespace lo_test
