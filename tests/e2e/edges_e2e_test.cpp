// The program at its edges, as a new user meets them: no display, a map the disc lacks, ad-hoc settings
// that cannot be used, a save folder that cannot be made, bad bytes in a pad script or key map (shown
// escaped), an unknown key; each gets one line and a non-zero status. Pad scripts and key maps are read
// from pipes as from files, past a byte order mark, with key names that hold a blank. And the log of a
// run on map 22 is UTF-8 throughout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/TempFiles.h"

namespace {

struct Outcome {
  int code;
  std::string out, err;
};

std::string Quote(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs quj with the environment changes `env` ("NAME=VALUE", or "-NAME" to unset) and `args`, its
// standard input a pipe that `feed` (a file) is written into, else nothing.
Outcome RunQuj(const std::vector<std::string>& env, const std::vector<std::string>& args,
               const std::string& feed = "") {
  static int count = 0;
  const std::string base = quj_test::TempPath("edges" + std::to_string(++count));
  std::string cmd = feed.empty() ? "env" : "cat " + Quote(feed) + " | env";
  for (const std::string& e : env) {
    cmd.append(e[0] == '-' ? " -u " : " ");
    cmd.append(Quote(e[0] == '-' ? e.substr(1) : e));
  }
  cmd.append(" ").append(Quote(QUJ_PROGRAM));
  for (const std::string& a : args) cmd.append(" ").append(Quote(a));
  cmd += std::string(feed.empty() ? " </dev/null" : "") + " >" + base + ".out 2>" + base + ".err";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, quj_test::ReadText(base + ".out"),
          quj_test::ReadText(base + ".err")};
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool HasControlBytes(const std::string& text) {
  for (char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

const std::vector<std::string> kNoDisplay = {"-DISPLAY", "-WAYLAND_DISPLAY"};

// input, exit code, first line of standard error (and what a run that goes on shows)
TEST(Edges, EachEdgeGetsOneLineAndAStatus) {
  const std::string pad = quj_test::TempPath("bad-text.pad"), padEsc = quj_test::TempPath("escape.pad"),
                    keys = quj_test::TempPath("unknown.keys"), keysEsc = quj_test::TempPath("escape.keys");
  quj_test::WriteFile(pad, "5 type:ab%FFcd\n");
  quj_test::WriteFile(padEsc, "5 \x1b[31mred\n");
  quj_test::WriteFile(keys, "up Up\ncircle NoSuchKey\n");
  quj_test::WriteFile(keysEsc, "\x1b[2J Up\n");
  // a tap of circle on frame 3, plain and after a byte order mark; key maps with names that hold a blank
  const std::string tap = quj_test::TempPath("tap.pad"), markedTap = quj_test::TempPath("marked.pad"),
                    spaced = quj_test::TempPath("spaced.keys"), quoted = quj_test::TempPath("quoted.keys"),
                    unknownSpaced = quj_test::TempPath("unknown-spaced.keys"),
                    unclosed = quj_test::TempPath("unclosed.keys");
  quj_test::WriteFile(tap, "3 tap:circle\n");
  quj_test::WriteFile(markedTap,
                      "\xEF\xBB\xBF"
                      "3 tap:circle\n");
  quj_test::WriteFile(spaced, "circle Left Shift\n");
  quj_test::WriteFile(quoted,
                      "\xEF\xBB\xBF"
                      "l \"Left Shift\" Q\nr \"Keypad #\" W  # the keypad's hash sign\n");
  quj_test::WriteFile(unknownSpaced, "circle Page Up\n");
  quj_test::WriteFile(unclosed, "circle \"Left Shift\n");
  const std::vector<std::string> headless = {"--headless", "--frames", "5"};
  const std::string tapped = "pad frame 3 made 0x2000 ";  // circle's bit, in the trace
  const std::string ignoredKeys = "quj: warning: option '--keymap' is for window runs";
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> v = headless;
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  };
  struct Case {
    std::vector<std::string> env, args;
    int code;
    std::string first;       // the start of the first line of standard error, "" for none
    std::string feed = "";   // a file piped into standard input
    std::string shows = "";  // on standard output (with --trace)
  };
  const std::vector<Case> cases = {
      // no display: SDL falls back on a driver that shows nothing (its off-screen one), or has none
      {{"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"}, {"--frames", "5", "--mute"}, 1, "quj: no window: "},
      {{"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER", "XDG_RUNTIME_DIR=/nonexistent"},
       {"--frames", "5"},
       1,
       "quj: no window: "},
      // a map the island has but the disc lacks
      {{}, with({"--debug-start", "48"}), 2, "quj: option '--debug-start': map 48 cannot be started (the disc has no "},
      // ad-hoc settings from the environment
      {{"QUJ_ADHOC_HUB=127.0.0.2:9"},
       headless,
       2,
       "quj: QUJ_ADHOC_HUB needs a port (1-65535) or 127.0.0.1:PORT, not '127.0.0.2:9'"},
      {{"QUJ_ADHOC_HUB=port"}, headless, 2, "quj: QUJ_ADHOC_HUB needs a port"},
      {{"QUJ_ADHOC_MAC=02:00:00:00:07"},
       headless,
       2,
       "quj: QUJ_ADHOC_MAC needs a console address such as 02:00:00:00:00:07, not '02:00:00:00:07'"},
      // pad scripts: text that is not UTF-8; an escape sequence is shown, not sent to the terminal
      {{},
       with({"--pad-script", pad}),
       2,
       "quj: pad script '" + pad + "' line 1: text that is not UTF-8 in 'type:ab%FFcd'"},
      {{}, with({"--pad-script", padEsc}), 2, "quj: pad script '" + padEsc + "' line 1: unknown button '\\x1B[31mred'"},
      // key maps: an unknown key stops the program, as an unknown button does
      {{}, with({"--keymap", keys}), 2, "quj: " + keys + ": key map line 2: unknown key 'NoSuchKey'"},
      {{}, with({"--keymap", keysEsc}), 2, "quj: " + keysEsc + ": key map line 1: unknown button '\\x1B[2J'"},
      // a key name that holds a blank: one SDL does not know, a quote left open
      {{},
       with({"--keymap", unknownSpaced}),
       2,
       "quj: " + unknownSpaced + ": key map line 1: unknown key 'Page' (nor is 'Page Up' a key name)"},
      {{}, with({"--keymap", unclosed}), 2, "quj: " + unclosed + ": key map line 1: a quote that is not closed"},
      // a save folder that cannot be made where it is named, found at the start, not at the first save
      {{}, with({"--save", "/proc/nonexist"}), 1, "quj: cannot use the save folder /proc/nonexist: /proc cannot "},
      // read: a pad script after a byte order mark, pad scripts and key maps from a pipe, key names
      // with a blank, whole or quoted
      {{}, with({"--trace", "--pad-script", markedTap}), 0, "", "", tapped},
      {{}, with({"--trace", "--pad-script", "/dev/stdin"}), 0, "", tap, tapped},
      {{}, with({"--trace", "--pad-script", "/dev/stdin"}), 0, "", markedTap, tapped},
      {{}, with({"--trace", "--pad-script", tap, "--keymap", "/dev/stdin"}), 0, ignoredKeys, spaced, tapped},
      {{}, with({"--trace", "--pad-script", tap, "--keymap", quoted}), 0, ignoredKeys, "", tapped},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& s : c.env) what += s + " ";
    for (const auto& s : c.args) what += s + " ";
    if (!c.feed.empty()) what += "< " + c.feed;
    SCOPED_TRACE(what);
    const Outcome r = RunQuj(c.env, c.args, c.feed);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.first.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(FirstLine(r.err).rfind(c.first, 0), 0u) << r.err;
    }
    if (c.code != 0) {  // one line, and for a bad option the hint
      const std::string rest = r.err.substr(r.err.find('\n') + 1);
      EXPECT_TRUE(rest.empty() || rest == "Try 'quj --help'.\n") << r.err;
    }
    EXPECT_FALSE(HasControlBytes(r.err)) << r.err;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out.substr(0, 2000);
  }
}

bool IsUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80                   ? 1
                 : (b >= 0xC2 && b <= 0xDF) ? 2
                 : (b >= 0xE0 && b <= 0xEF) ? 3
                 : (b >= 0xF0 && b <= 0xF4) ? 4
                                            : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

// Every line of the log of a run on map 22 (the day's start, the fortune and the residents' placing
// print the scripts' Japanese texts) is UTF-8, none with a byte shown escaped, and the Japanese texts
// are there; the 3D layer's start-up line is not printed without --trace.
TEST(Edges, TheLogOfARunOnMap22IsUtf8) {
  const Outcome r = RunQuj(
      {}, {"--headless", "--log", "--frames", "300", "--debug-start", "22", "--start-time", "2006-07-15 09:00:00"});
  ASSERT_EQ(r.code, 0) << r.err.substr(0, 2000);
  std::istringstream lines(r.err);
  int japanese = 0, count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(IsUtf8(line)) << "line " << count << ": " << line;
    EXPECT_EQ(line.find("\\x"), std::string::npos) << "line " << count << ": " << line;
    for (unsigned char c : line) japanese += c == 0xE3;  // kana and CJK punctuation
  }
  EXPECT_GT(count, 50);
  EXPECT_GT(japanese, 20) << "no Japanese text in the log";
  EXPECT_EQ(r.out.find("[GXO3D]"), std::string::npos) << r.out;
}

}  // namespace
