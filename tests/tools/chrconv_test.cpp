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
      {"--bogus", "chrconv: unknown option --bogus (chrconv --help shows the usage)\n"},
      {"-f UTF-8 " + quj_test::TempFolder(), "chrconv: cannot read " + quj_test::TempFolder() + ": it is a folder\n"},
      {quj_test::TempPath("missing.txt"),
       "chrconv: cannot read " + quj_test::TempPath("missing.txt") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(0, RunTool(c.args + " < /dev/null 2> " + err)) << c.args;
    EXPECT_EQ(c.message, quj_test::ReadText(err)) << c.args;
  }
}

// Bytes that are not of the source set stop the conversion at their position, as iconv does, after
// what came before is written; --replace writes them as the browser shows them.
TEST(Chrconv, InvalidInputIsToldWithItsPositionUnlessReplaced) {
  struct Case {
    const char* from;
    std::string bytes;
    long position;         // of the first bad byte; -1: a character cut off by the end
    std::string before;    // the UTF-8 written before it
    std::string replaced;  // the UTF-8 of the whole input with --replace
  };
  const Case cases[] = {
      {"Shift_JIS",
       "ab\x82\xA0"
       "c\x80"
       "d",
       5,
       "ab\xE3\x81\x82"
       "c",
       "ab\xE3\x81\x82"
       "c?d"},
      {"Shift_JIS",
       "a\xF0\x40"
       "b",
       1, "a", "a??b"},
      {"Shift_JIS", "ab\x82", -1, "ab", "ab"},
      {"EUC-JP", "x\xA4\xA2\xFF\xFFy", 3, "x\xE3\x81\x82", "x\xE3\x81\x82?y"},
      {"UTF-8", "ok\xC3\xA9\xFF!", 4, "ok\xC3\xA9", "ok\xC3\xA9 !"},
      {"UTF-8", "\xE0\x80\x80", 0, "", std::string(1, '\0')},
      {"ISO-2022-JP", "a\x1B$B$\"\x1B(Bb\x1B(Zc", 10,
       "a\xE3\x81\x82"
       "b",
       "a\xE3\x81\x82"
       "bZc"},
  };
  const std::string in = quj_test::TempPath("chrconv_bad.txt"), out = quj_test::TempPath("chrconv_bad.out"),
                    err = quj_test::TempPath("chrconv_bad.err");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.bytes);
    quj_test::WriteFile(in, c.bytes);
    EXPECT_NE(0, RunTool("-f " + std::string(c.from) + " -o " + out + " " + in + " 2> " + err));
    const std::string told = c.position >= 0 ? "chrconv: " + in + ": illegal input sequence at position " +
                                                   std::to_string(c.position) + " (not " + c.from + ")\n"
                                             : "chrconv: " + in + ": incomplete character at the end (position " +
                                                   std::to_string(c.bytes.size() - 1) + ")\n";
    EXPECT_EQ(quj_test::ReadText(err), told);
    EXPECT_EQ(quj_test::ReadText(out), c.before);
    EXPECT_EQ(0, RunTool("--replace -f " + std::string(c.from) + " -o " + out + " " + in));
    EXPECT_EQ(quj_test::ReadText(out), c.replaced);
  }
}

// A character the target set has no form for stops the conversion at its position (a character
// beyond U+FFFF has none, as the text goes through UCS-2); --replace writes one replacement for it, as
// the browser writes a character it cannot encode. The full-width cent, pound and not signs of text
// typed on PCs go out as the codes that the decoders read as the cent, pound and not signs.
TEST(Chrconv, CharactersTheTargetLacks) {
  struct Case {
    const char* to;
    std::string text;      // UTF-8
    long position;         // of the character the target lacks, -1 none
    std::string before;    // written before it
    std::string replaced;  // the whole text with --replace
  };
  const std::string emoji = "\xF0\x9F\x98\x80", signs = "\xEF\xBF\xA0\xEF\xBF\xA1\xEF\xBF\xA2";
  const Case cases[] = {
      {"Shift_JIS", "a" + emoji + "b", 1, "a", "a??b"},
      {"EUC-JP", "\xE3\x81\x82" + emoji + emoji, 3, "\xA4\xA2", "\xA4\xA2????"},
      {"ISO-2022-JP", "a" + emoji + "b", 1, "a", "a??b"},
      {"ISO-8859-1", "a" + emoji + "b", 1, "a", "a?b"},
      {"UTF-8", "a" + emoji + "b", 1, "a",
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-16LE", "a" + emoji, 1, std::string("a\0", 2), std::string("a\0\xFD\xFF", 4)},
      {"Shift_JIS", signs + "!", -1, "\x81\x91\x81\x92\x81\xCA!", "\x81\x91\x81\x92\x81\xCA!"},
      {"EUC-JP", signs, -1, "\xA1\xF1\xA1\xF2\xA2\xCC", "\xA1\xF1\xA1\xF2\xA2\xCC"},
      {"ISO-2022-JP", signs, -1, "\x1B$B!q!r\"L", "\x1B$B!q!r\"L"},
  };
  const std::string in = quj_test::TempPath("chrconv_lacks.txt"), out = quj_test::TempPath("chrconv_lacks.out"),
                    err = quj_test::TempPath("chrconv_lacks.err");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " " + c.text);
    quj_test::WriteFile(in, c.text);
    const int status = RunTool("-f UTF-8 -t " + std::string(c.to) + " -o " + out + " " + in + " 2> " + err);
    const std::string to = c.to;
    const std::string told =
        c.position < 0 ? ""
                       : "chrconv: " + in + ": U+1F600 at position " + std::to_string(c.position) + " has no form in " +
                             (to == "UTF-8" || to == "UTF-16LE" ? "UCS-2, which chrconv converts through" : to) + "\n";
    EXPECT_EQ(status != 0, c.position >= 0);
    EXPECT_EQ(quj_test::ReadText(err), told);
    EXPECT_EQ(quj_test::ReadText(out), c.before);
    EXPECT_EQ(0, RunTool("--replace -f UTF-8 -t " + std::string(c.to) + " -o " + out + " " + in));
    EXPECT_EQ(quj_test::ReadText(out), c.replaced);
  }
  // characters beyond U+FFFF cut by the ends of the pieces read (128 KiB each) after 1, 2 and 3 of
  // their bytes are replaced as whole ones
  std::string utf8 = kText, expected = kText;
  for (size_t cut = 1; cut <= 3; ++cut) {
    const std::string filler((cut << 17) - cut - utf8.size(), 'x');
    utf8 += filler + emoji;
    expected += filler + "??";
  }
  quj_test::WriteFile(in, utf8);
  ASSERT_EQ(0, RunTool("--replace -f UTF-8 -t Shift_JIS -o " + out + " " + in));
  EXPECT_TRUE(quj_test::ReadText(out) == IconvText("CP932", expected));
}

// A text of many pieces (characters cut by the pieces' ends included) converts as it does whole, both
// ways.
TEST(Chrconv, ALongTextConvertsAsItDoesWhole) {
  std::string utf8;
  for (int i = 0; utf8.size() < 600 * 1024; ++i) utf8 += i % 3 ? kText : "x" + kText;  // shifts the cuts
  const std::string text = quj_test::TempPath("chrconv_long.txt"), in = quj_test::TempPath("chrconv_long.in"),
                    out = quj_test::TempPath("chrconv_long.out");
  quj_test::WriteFile(text, utf8);
  for (const Set& s : kSets) {
    SCOPED_TRACE(s.toolName);
    const std::string encoded = IconvText(s.iconvName, utf8);
    quj_test::WriteFile(in, encoded);
    ASSERT_EQ(0, RunTool("-f " + std::string(s.toolName) + " -t UTF-8 -o " + out + " " + in));
    EXPECT_TRUE(quj_test::ReadText(out) == utf8);
    ASSERT_EQ(0, RunTool("-t " + std::string(s.toolName) + " -o " + out + " < " + text));
    EXPECT_TRUE(quj_test::ReadText(out) == encoded);
  }
}

}  // namespace
