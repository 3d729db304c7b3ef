// htmldump's pictures: test pages drawn as netquj shows them (the whole browser at 480 x 272 with the
// game's font), the screen and the whole page height compared with stored pictures; a page or a font
// that cannot be read is a one-line error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/TempFiles.h"
#include "platform/PlatformPng.h"

namespace {

const std::string kTool = std::string(QUJ_BINARY_DIR) + "/tools/htmldump/htmldump";
const std::string kSource = QUJ_SOURCE_DIR;

std::vector<uint32_t> ReadPicture(const std::string& path, int* width, int* height) {
  std::vector<uint32_t> pixels;
  std::string error;
  EXPECT_TRUE(PlatformPngRead(path, &pixels, width, height, &error)) << error;
  return pixels;
}

TEST(HtmldumpPictures, TestPagesLookAsStored) {
  struct Case {
    const char* page;  // under the source tree
    const char* name;  // of the stored pictures in tests/tools/golden/
    bool wholePage;
  } cases[] = {
      {"tests/browser/layout/pages/japanese.html", "htmldump-japanese", false},
      {"tests/browser/layout/pages/style.html", "htmldump-style", false},
      {"tests/browser/layout/pages/forms.html", "htmldump-forms", false},
      {"tests/browser/layout/pages/tables.html", "htmldump-tables", true},
      {"tests/tools/pages/island-news.html", "htmldump-island-news", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string screen = quj_test::TempPath(std::string(c.name) + ".png");
    const std::string page = quj_test::TempPath(std::string(c.name) + "-page.png");
    const std::string run = "'" + kTool + "' --png '" + screen + "'" +
                            (c.wholePage ? " --page-png '" + page + "'" : "") + " '" + kSource + "/" + c.page + "'";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    int w = 0, h = 0;
    std::vector<uint32_t> shot = ReadPicture(screen, &w, &h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 272);
    const std::string golden = kSource + "/tests/tools/golden/" + c.name;
    quj_test::ExpectGoldenPicture(shot.data(), 480, golden + ".png", c.name);
    if (!c.wholePage) continue;
    shot = ReadPicture(page, &w, &h);
    ASSERT_EQ(w, 480);
    EXPECT_GT(h, 272);  // the page is taller than the screen
    quj_test::ExpectGoldenPicture(shot.data(), 480, golden + "-page.png", std::string(c.name) + "-page", 480, h);
  }
}

TEST(HtmldumpPictures, WhatCannotBeReadIsAOneLineError) {
  const std::string page = kSource + "/tests/browser/layout/pages/japanese.html";
  const std::string png = quj_test::TempPath("error.png"), err = quj_test::TempPath("error.txt");
  struct Case {
    std::string arguments;
    int status;
    std::string message;  // the beginning of standard error
  } cases[] = {
      {"--png " + png + " /nowhere/page.html", 1, "htmldump: cannot read /nowhere/page.html: "},
      {"--png " + png + " " + kSource + "/tests", 1, "htmldump: cannot read " + kSource + "/tests: it is a folder"},
      {"--png " + png + " --font /nowhere/font.hex " + page, 1, "htmldump: cannot read /nowhere/font.hex: "},
      {"--png " + png + " --font " + page + " " + page, 1, "htmldump: the font is not a .hex font"},
      {"--png " + png + " --charset utf-8 " + page, 2, "usage: htmldump"},  // the tree's options are not the pictures'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const int status = std::system(("'" + kTool + "' " + c.arguments + " 2>'" + err + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    const std::string text = quj_test::ReadText(err);
    EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
    if (c.status == 1) {
      EXPECT_EQ(text.find('\n'), text.size() - 1) << text;  // one line
    }
  }
}

}  // namespace
