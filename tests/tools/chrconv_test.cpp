// chrconv, the command-line converter over the browser's character sets: each set read and written as
// iconv does for a text both have, detection without -f, and its refusals.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <string>

#include "common/TempFiles.h"

namespace {

const std::string kText = "島の広場で今日の運勢を見る。住民は５人、ラッキーカラーは青。\nPlain ASCII line.\n";

std::string Tool() { return std::string(QUJ_BINARY_DIR) + "/tools/chrconv/chrconv"; }

std::string IconvText(const char* to, const std::string& utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
  std::string in = utf8, out(utf8.size() * 4 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1)) << to;
  iconv(cd, nullptr, nullptr, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

int RunTool(const std::string& args) { return std::system((Tool() + " " + args).c_str()); }

struct Set {
  const char* toolName;
  const char* iconvName;
};
const Set kSets[] = {{"Shift_JIS", "CP932"},
                     {"EUC-JP", "EUC-JP-MS"},
                     {"ISO-2022-JP", "ISO-2022-JP"},
                     {"UTF-8", "UTF-8"},
                     {"UTF-16LE", "UTF-16LE"}};

TEST(Chrconv, ReadsAndWritesEverySetAsIconvDoes) {
  const std::string utf8 = quj_test::TempPath("chrconv_utf8.txt");
  quj_test::WriteFile(utf8, kText);
  for (const Set& s : kSets) {
    SCOPED_TRACE(s.toolName);
    const std::string in = quj_test::TempPath("chrconv_in.txt"), out = quj_test::TempPath("chrconv_out.txt");
    quj_test::WriteFile(in, IconvText(s.iconvName, kText));
    ASSERT_EQ(0, RunTool("-f " + std::string(s.toolName) + " -t UTF-8 -o " + out + " " + in));
    EXPECT_EQ(kText, quj_test::ReadText(out));
    ASSERT_EQ(0, RunTool("-t " + std::string(s.toolName) + " -o " + out + " " + utf8));
    EXPECT_EQ(IconvText(s.iconvName, kText), quj_test::ReadText(out));
  }
}

TEST(Chrconv, DetectsTheSourceWhenNoneIsNamed) {
  const std::string in = quj_test::TempPath("chrconv_page.txt"), out = quj_test::TempPath("chrconv_detect.txt");
  for (const Set& s : kSets) {
    if (std::string(s.toolName) == "UTF-16LE") continue;
    SCOPED_TRACE(s.toolName);
    quj_test::WriteFile(in, IconvText(s.iconvName, kText));
    ASSERT_EQ(0, RunTool("--detect " + in + " > " + out));
    EXPECT_EQ(in + ": " + s.toolName + "\n", quj_test::ReadText(out));
    ASSERT_EQ(0, RunTool(in + " > " + out));
    EXPECT_EQ(kText, quj_test::ReadText(out));
  }
}

TEST(Chrconv, RefusesWithOneLineAndAStatus) {
  const std::string err = quj_test::TempPath("chrconv.err");
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {"-f KOI8-R", "chrconv: -f unknown character set\n"},
      {"-t", "chrconv: -t unknown character set\n"},
      {"--bogus", "chrconv: unknown option --bogus (usage: chrconv [-f FROM] [-t TO] [-o OUTPUT] [FILE...])\n"},
      {quj_test::TempPath("missing.txt"),
       "chrconv: cannot read " + quj_test::TempPath("missing.txt") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(0, RunTool(c.args + " < /dev/null 2> " + err)) << c.args;
    EXPECT_EQ(c.message, quj_test::ReadText(err)) << c.args;
  }
}

}  // namespace
