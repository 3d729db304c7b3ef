// The script shell: print, eval, exit statuses and the error text of an uncaught exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/scriptshell/ScriptShell.h"

namespace {

// Drives the shell in-process: Write puts a script in a temporary file, Run parses an argument
// list and executes it with both output streams captured, and TearDown deletes what Write
// recorded. The process id in each name keeps test processes running at the same time off each
// other's files.
class ScriptShellTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path =
        std::string(::testing::TempDir()) + "scriptshell_" + std::to_string(::getpid()) + "_" + name;
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before Run opens the file.
    std::ofstream(path, std::ios::binary) << text;
    written_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& p : written_) std::remove(p.c_str());
  }
  // Both buffers are emptied first, so a test sees the output of its latest call alone. A parsing
  // error gives -1, which keeps it apart from the shell's own statuses, 0, 1 and 2 in these tests.
  int Run(const std::vector<std::string>& args) {
    scriptshell::Options options;
    out_.str("");
    err_.str("");
    std::string error = scriptshell::ParseArguments(args, &options);
    if (!error.empty()) {
      err_ << error;
      return -1;
    }
    return scriptshell::Run(options, out_, err_);
  }
  std::ostringstream out_, err_;
  std::vector<std::string> written_;
};

TEST_F(ScriptShellTest, RunsFilesInOneContextWithPrint) {
  const std::string a = Write("a.js", "var shared = 'one';\nprint('a', 1 + 1, shared, \"\\u00e9\");");
  // Arguments evaluate left to right, so eval has already declared t in the shared context when
  // typeof t is reached.
  const std::string b = Write("b.js", "print(shared, eval('var t = 2; t * 3'), typeof t);");
  EXPECT_EQ(Run({a, b}), 0);
  EXPECT_EQ(out_.str(), "a 2 one \xc3\xa9\none 6 number\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ScriptShellTest, UncaughtExceptionsEndTheRunWithTheirText) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"print('before'); throw 'boom'; print('after')", "uncaught exception: boom"},
      {"function r(){ r() } r()", "uncaught exception: InternalError: stack overflow"},
      {"missing + 1", "uncaught exception: ReferenceError: missing"},
      {"x = (1;", "uncaught exception: SyntaxError: expect ')' (line 1, column 7)"},
      {"while (true) {}", "uncaught exception: InternalError: instruction budget exhausted"},
  };
  for (const Case& c : cases) {
    const std::string f = Write("e.js", c.text);
    // The budget is what ends the endless loop; the other cases fail before using it up.
    EXPECT_EQ(Run({"-b", "1000000", f}), 1) << c.text;
    EXPECT_EQ(err_.str(), f + ": " + c.error + "\n") << c.text;
    EXPECT_EQ(out_.str().find("after"), std::string::npos);
  }
}

TEST_F(ScriptShellTest, BadArgumentsAndFiles) {
  EXPECT_EQ(Run({"-b"}), -1);
  EXPECT_EQ(Run({"-m", "0", "x.js"}), -1);
  EXPECT_EQ(Run({"-q", "x.js"}), -1);
  // a file that is missing, a folder, or holds no script is refused
  const std::string missing = Write("none", "") + ".missing";
  EXPECT_EQ(Run({missing}), 2);
  // rfind from position 0 is a prefix test; the reason after the colon is left open.
  EXPECT_EQ(err_.str().rfind("scriptshell: cannot read " + missing + ": ", 0), 0u) << err_.str();
  EXPECT_EQ(Run({std::string(::testing::TempDir())}), 2);
  EXPECT_NE(err_.str().find("it is a folder"), std::string::npos) << err_.str();
  const std::string empty = Write("empty.js", " \n");
  EXPECT_EQ(Run({empty}), 2);
  EXPECT_EQ(err_.str(), "scriptshell: " + empty + " holds no script\n");
}

}  // namespace
