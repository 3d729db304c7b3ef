// The test entry: quj started in the debug start menu (--debug-menu, driven by a pad script) or
// directly on a map through it (--debug-start MAP), and the maps it refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/TempFiles.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Must be called from inside a running test, since the output files take the current test's name.
// A second call in the same test overwrites them, which is harmless because both are read back
// before returning. Each argument is put in single quotes for the shell, so it may hold blanks but
// no single quote.
Outcome RunQuj(const std::vector<std::string>& args) {
  const std::string base = quj_test::TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string cmd = "'" QUJ_PROGRAM "' --headless --trace --start-time '2006-07-15 12:00:00'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >" + base + ".out 2>" + base + ".err";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, quj_test::ReadText(base + ".out"),
          quj_test::ReadText(base + ".err")};
}

// The lines of `text` that are in `wanted`, in their order.
std::vector<std::string> Picked(const std::string& text, const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts: end becomes the text's size, and start then
    // passes it and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    for (const auto& w : wanted)
      if (line == w) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// No expected list below holds "mode enter 0", so a run that passes through that mode fails the
// comparison instead of going unnoticed.
const std::vector<std::string> kModeLines = {"mode enter 0", "mode enter 1", "mode enter 4", "mode enter 16",
                                             "field enter map 22 mode 1"};

TEST(DebugStart, AMapOptionStartsTheRunOnThatMapThroughTheMenu) {
  const Outcome r = RunQuj({"--frames", "20", "--debug-start", "22"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Picked(r.out, kModeLines),
            (std::vector<std::string>{"mode enter 4", "mode enter 16", "field enter map 22 mode 1", "mode enter 1"}));
}

TEST(DebugStart, APadScriptReachesTheMenuAndStartsTheChosenMap) {
  std::string script;
  // Taps fall on frames 2, 4, ... 42, which is 21 taps, so 1 + 21 = 22. The odd frames between
  // them keep the taps separate presses.
  for (int frame = 2; frame <= 43; frame += 2) script += std::to_string(frame) + " tap:right\n";  // map 1 -> 22
  script += "50 tap:start\n";
  const std::string path = quj_test::TempPath("menu.pad");
  quj_test::WriteFile(path, script);
  const Outcome r = RunQuj({"--frames", "70", "--debug-menu", "--pad-script", path});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Picked(r.out, kModeLines),
            (std::vector<std::string>{"mode enter 4", "mode enter 16", "field enter map 22 mode 1", "mode enter 1"}));
}

TEST(DebugStart, MapsThatCannotBeStartedEndTheProgramWithAMessage) {
  struct Case {
    std::string map, message;
  };
  // 0, 3 and 5 are inside the accepted range but refused for their own reasons; 104 is the first
  // number past the range, and x is no number.
  const Case cases[] = {
      {"0", "quj: option '--debug-start': map 0 cannot be started (no such map on the island)"},
      {"3", "quj: option '--debug-start': map 3 cannot be started (it is the continue's scene, not a field)"},
      {"5", "quj: option '--debug-start': map 5 cannot be started (it is the new game's scene, not a field)"},
      {"104", "quj: option '--debug-start' needs a map number from 0 to 103, not '104'"},
      {"x", "quj: option '--debug-start' needs a map number from 0 to 103, not 'x'"},
  };
  for (const Case& c : cases) {
    const Outcome r = RunQuj({"--frames", "5", "--debug-start", c.map});
    EXPECT_EQ(r.code, 2) << c.map;
    // Only the start is compared, so more text may follow the message.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    if (c.message.find("cannot be started") != std::string::npos) {
      // The first newline is also the last character, so nothing follows the message.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
}

}  // namespace
