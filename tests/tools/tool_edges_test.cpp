// Every tool at its edges, as a new user meets them: --help answers with the usage; a folder named
// where a file is wanted, a cut-off picture, an empty script, font or model file, a character the
// target set lacks and a stream of NUL bytes get a one-line message and a non-zero status, never an
// abort or a silent success.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/JpegFiles.h"
#include "common/TempFiles.h"

namespace {

std::string Tool(const std::string& path) { return std::string(QUJ_BINARY_DIR) + "/tools/" + path; }

struct Outcome {
  int code;
  std::string out, err;
};

// Runs a command line (words as given, the shell's redirections allowed) with standard input from
// `input` (a file) or nothing.
Outcome RunCommand(const std::string& command, const std::string& input = "/dev/null") {
  static int count = 0;
  const std::string base = quj_test::TempPath("edge" + std::to_string(++count));
  const int status = std::system((command + " <" + input + " >" + base + ".out 2>" + base + ".err").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, quj_test::ReadText(base + ".out"),
          quj_test::ReadText(base + ".err")};
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

size_t Lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

const std::vector<std::string> kTools = {
    "adhochub/adhochub",     "chrconv/chrconv",           "ctarc/quj_ctarc",     "discbuild/quj_discbuild",
    "fieldmap/quj_fieldmap", "fontpages/quj_fontpages",   "fortune/quj_fortune", "gma/quj_gma",
    "htmldump/htmldump",     "k5wcollision/k5wcollision", "k5wdump/k5wdump",     "k5wmodel/k5wmodel",
    "k5wmotion/k5wmotion",   "kkdic/quj_kkdic",           "picdecode/picdecode", "picwrite/picwrite",
    "scbasm/quj_scbasm",     "scriptshell/scriptshell",   "sound/quj_musicmake", "sound/quj_vagenc",
    "textdata/quj_textdata", "viewpic/viewpic",
};

TEST(ToolEdges, EveryToolAnswersHelpWithItsUsage) {
  for (const std::string& tool : kTools) {
    const Outcome r = RunCommand(Tool(tool) + " --help");
    EXPECT_EQ(r.code, 0) << tool << ": " << r.err;
    EXPECT_EQ(r.out.rfind("usage: ", 0), 0u) << tool << ": " << r.out;
  }
}

// input, exit code, first line of standard error
TEST(ToolEdges, BadInputsGetOneLineAndAStatus) {
  const std::string dir = quj_test::TempFolder();
  const std::string folder = dir.substr(0, dir.size() - 1);  // a folder where a file is wanted
  const std::string empty = quj_test::TempPath("empty.js");
  quj_test::WriteFile(empty, "");
  const std::string script = quj_test::TempPath("hello.js");
  quj_test::WriteFile(script, "print('hello', 1 + 1)");
  // a JPEG cut off in its picture data
  const jpeg_test::Bytes whole = jpeg_test::Encode(jpeg_test::TestPicture(64, 48, 3), 64, 48, {});
  const std::string cut = quj_test::TempPath("cut.jpg");
  quj_test::WriteFile(cut, jpeg_test::Bytes(whole.begin(), whole.begin() + long(whole.size() * 2 / 3)));
  const std::string jpeg = quj_test::TempPath("whole.jpg");
  quj_test::WriteFile(jpeg, whole);
  const std::string bad = quj_test::TempPath("bad.sjis");
  quj_test::WriteFile(bad, std::string("ok\x80no", 5));
  const std::string zeros = quj_test::TempPath("zeros.bin");
  quj_test::WriteFile(zeros, std::string(1 << 20, '\0'));
  const std::string isFolder = "cannot read " + folder + ": it is a folder";
  const std::string emptyFont = quj_test::TempPath("empty.hex");
  quj_test::WriteFile(emptyFont, "");
  // UTF-8 text (detected as such) with a character beyond U+FFFF at byte 21
  const std::string emoji = quj_test::TempPath("emoji.txt");
  quj_test::WriteFile(emoji, "島の広場で今日\xF0\x9F\x98\x80!\n");
  struct Case {
    std::string command, input;
    int code;
    std::string first;  // the first line of standard error ("" for none)
  };
  const Case cases[] = {
      {Tool("picdecode/picdecode") + " " + folder, "", 1, "picdecode: " + isFolder},
      {Tool("picdecode/picdecode") + " -o /dev/null " + cut, "", 1,
       "picdecode: " + cut + ": the JPEG picture is cut off (it ends before its end-of-image marker)"},
      {Tool("picdecode/picdecode") + " -o /dev/null " + jpeg, "", 0, ""},
      {Tool("viewpic/viewpic") + " -o /dev/null " + folder, "", 1, "viewpic: " + isFolder},
      {Tool("scbasm/quj_scbasm") + " asm " + folder + " /dev/null", "", 1, "quj_scbasm: " + isFolder},
      {Tool("scbasm/quj_scbasm") + " dis " + folder, "", 1, "quj_scbasm: " + isFolder},
      {Tool("ctarc/quj_ctarc") + " --kind CTS --out " + dir + "x.cts " + folder, "", 1, "quj_ctarc: " + isFolder},
      {Tool("gma/quj_gma") + " --out " + dir + "x.gma " + folder, "", 1, "quj_gma: " + isFolder},
      {Tool("k5wdump/k5wdump") + " " + folder, "", 1, "k5wdump: " + isFolder},
      {Tool("k5wdump/k5wdump") + " " + empty, "", 1,
       "k5wdump: " + empty + ": too short for a model, motion or collision file (0 bytes)"},
      {Tool("fontpages/quj_fontpages") + " --font " + emptyFont + " --out-dir " + dir, "", 1,
       "quj_fontpages: " + emptyFont + ": the font has none of the 6975 characters the pages draw"},
      {Tool("k5wmodel/k5wmodel") + " " + folder + " " + dir + "x.k5r", "", 1, "k5wmodel: " + folder + ": " + isFolder},
      {Tool("fieldmap/quj_fieldmap") + " " + folder + " " + dir + "a " + dir + "b " + dir + "c", "", 1,
       "quj_fieldmap: " + isFolder},
      {Tool("textdata/quj_textdata") + " trivia --out " + dir + "x.bin " + folder, "", 1, "quj_textdata: " + isFolder},
      {Tool("htmldump/htmldump") + " " + folder, "", 1, "htmldump: " + isFolder},
      {Tool("chrconv/chrconv") + " -f Shift_JIS " + bad, "", 1,
       "chrconv: " + bad + ": illegal input sequence at position 2 (not Shift_JIS)"},
      {Tool("chrconv/chrconv") + " --replace -f Shift_JIS " + bad, "", 0, ""},
      {Tool("chrconv/chrconv") + " -t SHIFT_JIS " + emoji, "", 1,
       "chrconv: " + emoji + ": U+1F600 at position 21 has no form in Shift_JIS"},
      {Tool("chrconv/chrconv") + " --replace -t SHIFT_JIS " + emoji, "", 0, ""},
      {Tool("scriptshell/scriptshell") + " " + folder, "", 2, "scriptshell: " + isFolder},
      {Tool("scriptshell/scriptshell") + " " + empty, "", 2, "scriptshell: " + empty + " holds no script"},
      {Tool("scriptshell/scriptshell"), script, 0, ""},
      {Tool("scriptshell/scriptshell") + " -", script, 0, ""},
      {Tool("adhochub/adhochub"), zeros, 1,
       "adhochub: standard input is not lines of commands (a NUL byte or a line over 255 bytes)"},
  };
  for (const Case& c : cases) {
    const Outcome r = c.input.empty() ? RunCommand(c.command) : RunCommand(c.command, c.input);
    SCOPED_TRACE(c.command);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(FirstLine(r.err), c.first);
    EXPECT_LE(Lines(r.err), 1u) << r.err;
  }
  // the script on standard input ran
  EXPECT_EQ(RunCommand(Tool("scriptshell/scriptshell"), script).out, "hello 2\n");
}

}  // namespace
