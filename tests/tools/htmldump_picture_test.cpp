// htmldump's pictures: test pages drawn as netquj shows them (the whole browser at 480 x 272 with the
// game's font), the screen and the whole page height compared with stored pictures, taken once every
// picture of the page has arrived; a page or a font that cannot be read, and a page the browser gives up
// on, is a one-line error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/GoldenPicture.h"
#include "common/HttpTestServer.h"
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
      {"--png " + png + " --load-limit 0 " + page, 2, "usage: htmldump"},
      {"--png " + png + " --load-limit soon " + page, 2, "usage: htmldump"},
      {"--png " + png + " " + page + " --load-limit", 2, "usage: htmldump"},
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

// A page whose pictures come over loopback a byte at a time, one more asked for by the page's load
// handler: each run waits for every picture, so that run after run gives the one picture of the page
// with all of them. The runs go side by side: each one's bytes come at other moments of its frames, the
// runs taking the machine's time from one another. Ten runs sharing one core of a loaded machine take
// some 30 s each in the sanitizer build, so each may go on loading for 120 s.
TEST(HtmldumpPictures, APageGivesOnePictureWhateverItsPicturesTake) {
  quj_test::HttpTestServer& server = quj_test::HttpTestServer::Get();
  ASSERT_TRUE(server.ok()) << server.error();
  const uint32_t colours[4] = {0xFF0000FF, 0xFF00A000, 0xFFFF0000, 0xFF00C8C8};  // 0xAABBGGRR
  std::string urls[4];
  for (int i = 0; i < 4; i++) {
    const int w = 60 + 10 * i, h = 40 + 5 * i;
    const std::vector<uint32_t> pixels(size_t(w) * h, colours[i]);
    const std::vector<uint8_t> png = PlatformPngEncode(pixels.data(), w, h, w, false);
    urls[i] = server.Url("/pic" + std::to_string(i) + ".png?drip=" + std::to_string(3 + i) +
                         "&h=Content-Type:image/png&body=" + quj_test::Encoded(std::string(png.begin(), png.end())));
  }
  std::string html = "<html><body onload=\"document.images[0].src='" + urls[3] + "'\"><p>Floats and pictures</p>";
  for (int i = 0; i < 3; i++)
    html += "<img src=\"" + urls[i] + "\" align=" + (i % 2 ? "right" : "left") + ">text beside picture " +
            std::to_string(i) + ". ";
  html += "<p>";
  for (int i = 0; i < 120; i++) html += "words ";
  html += "</p></body></html>";
  const std::string page = quj_test::TempPath("pictures.html");
  std::ofstream(page) << html;

  constexpr int kRuns = 10;
  std::string commands[kRuns];
  int status[kRuns] = {};
  std::vector<std::thread> runs;
  for (int run = 0; run < kRuns; run++) {
    const std::string screen = quj_test::TempPath("pictures-" + std::to_string(run) + ".png");
    commands[run] = "'" + kTool + "' --load-limit 120 --png '" + screen + "' '" + page + "'";
    runs.emplace_back([&, run] { status[run] = std::system(commands[run].c_str()); });
  }
  for (std::thread& t : runs) t.join();
  std::vector<uint32_t> first;
  for (int run = 0; run < kRuns; run++) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_EQ(status[run], 0) << commands[run];
    int w = 0, h = 0;
    const std::vector<uint32_t> shot =
        ReadPicture(quj_test::TempPath("pictures-" + std::to_string(run) + ".png"), &w, &h);
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 272);
    if (run == 0) {
      first = shot;
      quj_test::ExpectGoldenPicture(shot.data(), 480, kSource + "/tests/tools/golden/htmldump-pictures.png",
                                    "htmldump-pictures");
    } else {
      EXPECT_TRUE(shot == first) << "the picture differs from the first run's";
    }
  }
}

// Pages the browser gives up on, as netquj does (out of memory, still loading after its limit), end with
// one line and status 1, and no picture. The page still loading waits for a picture the server never
// answers, so it stays so on a machine of any speed and takes no memory meanwhile: a short limit of its
// own (--load-limit) ends it. The pages out of memory keep the default limit, which a loaded machine
// cannot bring them near; the usage tells that default.
TEST(HtmldumpPictures, APageTheBrowserGivesUpOnIsAOneLineError) {
  quj_test::HttpTestServer& server = quj_test::HttpTestServer::Get();
  ASSERT_TRUE(server.ok()) << server.error();
  std::string divs;
  for (int i = 0; i < 10000; i++) divs += "<div>";
  struct Case {
    const char* name;
    std::string options;
    std::string html;
    std::string message;  // all of standard error
  } cases[] = {
      {"nested", "", "<html><body>" + divs + "deep</body></html>",
       "htmldump: the browser ran out of memory on the page\n"},
      {"attribute", "", "<html><body><p title=\"" + std::string(1 << 20, 'a') + "\">x</p></body></html>",
       "htmldump: the browser ran out of memory on the page\n"},
      {"waiting", "--load-limit 2 ",
       "<html><body><p>x</p><img src=\"" + server.Url("/never.png?stall=1") + "\"></body></html>",
       "htmldump: the page was still loading after 2 s\n"},
  };
  const std::string usage = quj_test::TempPath("give-up-usage.txt");
  ASSERT_EQ(std::system(("'" + kTool + "' --help >'" + usage + "'").c_str()), 0);
  EXPECT_NE(quj_test::ReadText(usage).find("\nA page still loading after SECONDS (default 30) has no picture.\n"),
            std::string::npos)
      << quj_test::ReadText(usage);
  // the pages run side by side: the one still loading takes its whole limit
  constexpr size_t kCases = sizeof cases / sizeof cases[0];
  int status[kCases] = {};
  std::string err[kCases];
  bool written[kCases] = {};
  std::vector<std::thread> runs;
  for (size_t i = 0; i < kCases; i++) {
    runs.emplace_back([&, i] {
      const std::string base = quj_test::TempPath(std::string("give-up-") + cases[i].name);
      std::ofstream(base + ".html") << cases[i].html;
      status[i] = std::system(
          ("'" + kTool + "' " + cases[i].options + "--png '" + base + ".png' '" + base + ".html' 2>'" + base + ".txt'")
              .c_str());
      err[i] = quj_test::ReadText(base + ".txt");
      written[i] = std::ifstream(base + ".png").good();
    });
  }
  for (std::thread& t : runs) t.join();
  for (size_t i = 0; i < kCases; i++) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(WIFEXITED(status[i]));
    EXPECT_EQ(WEXITSTATUS(status[i]), 1);
    EXPECT_EQ(err[i], cases[i].message);
    EXPECT_FALSE(written[i]);
  }
}

}  // namespace
