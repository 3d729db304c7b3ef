/*
 * Runs the quj and netquj programs as child processes through the shell and checks their exit
 * codes, standard output and standard error. Start quotes the arguments, sends both streams to
 * files named after the running test and reads them back into an Outcome. With puts the fixed
 * headless options before a test's own, while Lines and Expected turn the trace into lists that
 * are compared whole.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/TempFiles.h"

namespace {

// code is -1 when the wait status is not a normal exit, so a run ended by a signal cannot pass for
// the 0 or 2 the tests look for.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Nothing is special to the shell inside single quotes except the quote itself, which has to be
// closed, escaped and reopened: a'b becomes 'a'\''b'. An empty string becomes '', so it still
// reaches the program as an argument, which the --argv0 case depends on.
std::string Quote(const std::string& a) {
  std::string q = "'";
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Call this only from a running test, because the output files take that test's name. A second
// call in the same test overwrites the files of the first; the texts are therefore read into the
// Outcome before returning.
Outcome Start(const char* program, const std::vector<std::string>& args) {
  const std::string base = quj_test::TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string cmd = Quote(program);
  for (const auto& a : args) {
    cmd += ' ';
    cmd += Quote(a);
  }
  cmd.append(" >").append(base).append(".out 2>").append(base).append(".err");
  int status = std::system(cmd.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, quj_test::ReadText(base + ".out"),
            quj_test::ReadText(base + ".err")};
  return r;
}

// Splits at newlines, so a final newline adds no empty entry, and empty text gives an empty list.
// Blank lines in the middle are kept and count in comparisons.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("day ", 0) != 0) v.push_back(l);  // the fortune of the day has a test of its own
  return v;
}

// The order matters: the list is compared entry by entry with the trace, and the same list serves
// both programs.
const std::vector<std::string> kStartUpHooks = {
    "startup qujCameraStartUp",    "startup qujPlayerStartUp",   "startup qujFieldStartUp",
    "startup qujTitleStartUp",     "startup qujEnvLightStartUp", "startup GxoFontStartUpUser",
    "startup qujSceneStartUp",     "startup qujCharaStartUp",    "startup qujDebugMenuStartUp",
    "startup qujScreenFxStartUp",  "startup qujSaveStartUp",     "startup qujModeChangeStartUp",
    "startup qujLoadingStartUp",   "startup hobi2DLoad",         "startup hobiCrosswordStartUp",
    "startup hobiMainMenuStartUp", "startup qujSampleStartUp",   "startup kmwemStartUpGame",
    "startup kmvoraInitNPCHaifu",  "startup voraScriptStartUp",  "startup bixStartUp",
    "startup qujIniRead",
};

// Builds the complete trace, so an extra, lost or moved line fails the comparison. With the 22
// hooks a run in mode 0 gives 26 lines, and one in mode 6 gives 31 because of its five online
// states.
std::vector<std::string> Expected(const std::string& startLine, int mode, int frames) {
  // The 3D layer reports its work area on standard output before the game's start-up hooks run.
  std::vector<std::string> v{startLine, "[GXO3D] Trash Malloc."};
  v.insert(v.end(), kStartUpHooks.begin(), kStartUpHooks.end());
  v.push_back("mode enter " + std::to_string(mode));
  // The online mode's visit begins by loading the save; without one it asks whether to leave.
  if (mode == 6)
    for (const char* s : {"online state 0", "online state 1", "online state 2", "online state 4", "online state 5"})
      v.push_back(s);
  v.push_back("end after " + std::to_string(frames) + " frames");
  return v;
}

const std::vector<std::string> kHeadless = {"--headless", "--trace", "--start-time", "2005-09-30 12:00:00"};

// The extra arguments go last, so plain words such as "room", and a "--" before them, stay behind
// the options.
std::vector<std::string> With(std::vector<std::string> extra) {
  std::vector<std::string> v = kHeadless;
  v.insert(v.end(), extra.begin(), extra.end());
  return v;
}

TEST(StartUp, BothProgramsRunTheHooksInOrderEnterTheirStartModeAndEndCleanly) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string start;
    int mode;
  };
  // The count is of what remains once the options are taken out: "room" leaves the program name
  // and one word, which makes two and starts quj in mode 14, while "room again" makes three and
  // starts it in mode 0 as if no word was given.
  const std::vector<Case> cases = {
      {QUJ_PROGRAM, {"--frames", "30"}, "start mode 0 launch flag 0 launch argc 0 room 0", 0},
      {NETQUJ_PROGRAM, {"--frames", "30"}, "start mode 6 launch flag 0 launch argc 0 room 0", 6},
      {QUJ_PROGRAM, {"--frames", "30", "room"}, "start mode 14 launch flag 1 launch argc 0 room 1", 14},
      {NETQUJ_PROGRAM, {"--frames", "30", "fromqdnv"}, "start mode 0 launch flag 1 launch argc 2 room 0", 0},
      // only a count of exactly two arguments is honoured
      {QUJ_PROGRAM, {"--frames", "30", "room", "again"}, "start mode 0 launch flag 0 launch argc 0 room 0", 0},
      {NETQUJ_PROGRAM, {"--frames", "30", "lobby"}, "start mode 6 launch flag 0 launch argc 0 room 0", 6},
      // the form load-and-execute uses: an empty argv[0], then "room"
      {QUJ_PROGRAM,
       {"--frames=30", "--argv0", "", "--", "room"},
       "start mode 14 launch flag 1 launch argc 0 room 1",
       14},
  };
  for (const Case& c : cases) {
    Outcome r = Start(c.program, With(c.args));
    SCOPED_TRACE(std::string(c.program) + " " + c.start);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out), Expected(c.start, c.mode, 30));
  }
}

TEST(StartUp, ThePadScriptDrivesTheRun) {
  const std::string script = quj_test::TempPath("drive.pad");
  quj_test::WriteFile(script, "# walk right, then tap circle\n3-5 right\n7 tap:circle stick:0,128\n");
  Outcome r = Start(QUJ_PROGRAM, With({"--frames", "10", "--pad-script", script}));
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<std::string> pad;
  for (const auto& l : Lines(r.out))
    if (l.rfind("pad ", 0) == 0) pad.push_back(l);
  // The trace has a line only for frames where a button changes. Holding right over frames 3-5
  // gives its press at 3 and its release at 6, the first frame without it; the tap is pressed and
  // released within frame 7. The stick setting adds no line.
  EXPECT_EQ(pad, (std::vector<std::string>{"pad frame 3 made 0x20 broken 0x0", "pad frame 6 made 0x0 broken 0x20",
                                           "pad frame 7 made 0x2000 broken 0x2000"}));
  EXPECT_EQ(Lines(r.out).back(), "end after 10 frames");
}

TEST(StartUp, TheSameInputGivesTheSameRun) {
  Outcome a = Start(NETQUJ_PROGRAM, With({"--frames", "50", "--log", "--seed", "7"}));
  Outcome b = Start(NETQUJ_PROGRAM, With({"--frames", "50", "--log", "--seed", "7"}));
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  // These two messages prove that the log was really written, since two empty error streams would
  // also be equal.
  EXPECT_NE(a.err.find("This Mode is BrowserMode."), std::string::npos);
  EXPECT_NE(a.err.find("StartUp User"), std::string::npos);
}

TEST(StartUp, BadOptionsAndPadScriptsEndWithAMessage) {
  const std::string broken = quj_test::TempPath("broken.pad"), missing = quj_test::TempPath("missing.pad");
  quj_test::WriteFile(broken, "1 circle\n2 jump\n");
  const std::string badKeys = quj_test::TempPath("broken.keys"), noKeys = quj_test::TempPath("missing.keys");
  quj_test::WriteFile(badKeys, "circle Z\nfly Q\n");
  const std::string noFolder = quj_test::TempPath("no-such-folder"), aFile = broken;
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "quj: unknown option '--bogus'"},
      {{"--frames", "ten"}, "option '--frames' needs a whole number"},
      {{"--frames=0"}, "not '0'"},
      {{"--save"}, "option '--save' needs a value"},
      {{"--start-time", "2005-13-01 00:00:00"}, "option '--start-time' needs a date and time"},
      {{"--seed", "-1"}, "option '--seed' needs a whole number"},
      {{"--pad-script", missing}, "cannot read pad script '" + missing + "'"},
      {{"--pad-script", broken}, "pad script '" + broken + "' line 2: unknown button 'jump'"},
      {{"--pad-script", "."}, "cannot read pad script '.': it is a folder"},
      // the key map is read in headless runs too; the screenshots' folder must be there
      {{"--keymap", noKeys}, "quj: cannot read the key map '" + noKeys + "'"},
      {{"--keymap", badKeys}, badKeys + ": key map line 2: unknown button 'fly'"},
      {{"--screenshot", "3", "--screenshot-dir", noFolder},
       "quj: cannot use the screenshot folder '" + noFolder + "': No such file or directory"},
      {{"--screenshot-dir", aFile}, "cannot use the screenshot folder '" + aFile + "': not a folder"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // Inserted at the front so that the case's own arguments stay last: "--save" must have nothing
    // after it to take as its value.
    args.insert(args.begin(), {"--frames", "5"});  // a run that should not have started still ends
    Outcome r = Start(QUJ_PROGRAM, With(args));
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    for (const std::string& line : Lines(r.err))  // one line, and for a bad option the hint
      EXPECT_TRUE(line.find(c.message) != std::string::npos || line == "Try 'quj --help'.") << r.err;
    EXPECT_EQ(r.out, "");  // nothing ran
  }
  Outcome help = Start(NETQUJ_PROGRAM, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: netquj [OPTION...]"), std::string::npos);
}

// --help says what each program is: netquj's names the browser, the online service and the variable that
// names the service's host with the build's host; both point to the section of the architecture notes
// that holds the pad scripts' and key maps' formats, which is there.
TEST(StartUp, TheHelpSaysWhatEachProgramIs) {
  struct Case {
    const char* program;
    std::vector<std::string> says, saysNot;
  };
  const std::string section = "Pad scripts and key maps";
  const std::vector<Case> cases = {
      {QUJ_PROGRAM,
       {"Usage: quj [OPTION...]", "The island game: ", section, "--keymap FILE", "QUJ_ADHOC_MAC"},
       {"browser", "QUJ_ONLINE_HOST"}},
      {NETQUJ_PROGRAM,
       {"Usage: netquj [OPTION...]", "web browser", "online service", "QUJ_ONLINE_HOST", "else qdnv-island.example.",
        "tests/online/service_standin.py", section},
       {}},
  };
  for (const Case& c : cases) {
    const Outcome help = Start(c.program, {"--help"});
    EXPECT_EQ(help.code, 0) << c.program;
    EXPECT_EQ(help.err, "") << c.program;
    for (const std::string& s : c.says) EXPECT_NE(help.out.find(s), std::string::npos) << s << "\n" << help.out;
    for (const std::string& s : c.saysNot) EXPECT_EQ(help.out.find(s), std::string::npos) << s << "\n" << help.out;
  }
  const std::string notes = quj_test::ReadText(std::string(QUJ_SOURCE_DIR) + "/docs/ARCHITECTURE.md");
  // The newlines on both sides demand a whole second-level heading, so a mere mention of the
  // section in the text does not count.
  EXPECT_NE(notes.find("\n## " + section + "\n"), std::string::npos);
}

// An option of the other mode is one warning line and the run goes on; the same options in their own
// mode say nothing.
TEST(StartUp, OptionsOfTheOtherModeAreWarnedAbout) {
  const std::string keys = quj_test::TempPath("good.keys"), wav = quj_test::TempPath("warned.wav");
  // The map has to be valid, because a headless run reads it too and ends with code 2 on a bad
  // one.
  quj_test::WriteFile(keys, "circle Z\n");
  Outcome r = Start(QUJ_PROGRAM, With({"--frames", "3", "--scale", "3", "--keymap", keys}));
  EXPECT_EQ(r.code, 0) << r.err;
  // Compared whole, so the order of the two warnings counts and no further line may appear.
  EXPECT_EQ(r.err,
            "quj: warning: option '--scale' is for window runs; this headless run ignores it (there is no window)\n"
            "quj: warning: option '--keymap' is for window runs; this headless run ignores it (the pad script or "
            "nothing presses the pad)\n");
  EXPECT_EQ(Lines(r.out).back(), "end after 3 frames");
  r = Start(QUJ_PROGRAM, With({"--frames", "3", "--wav", wav, "--seed", "1"}));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace

// Every frame's list (the immediate list with its clear and the engine's frame list) passes the
// graphics engine's executor in both programs.
TEST(StartUp, EveryFrameListPassesTheExecutor) {
  for (const char* program : {QUJ_PROGRAM, NETQUJ_PROGRAM}) {
    SCOPED_TRACE(program);
    Outcome r = Start(program, With({"--frames", "12", "--log"}));
    EXPECT_EQ(r.code, 0) << r.err;
    // Finding this line shows that the log is on and reached the font textures; without it, the
    // absence of a refusal below would prove nothing.
    EXPECT_NE(r.err.find("[GxoFont:RegFontTextureS] Load Texture : 7 :"), std::string::npos);
    EXPECT_EQ(r.err.find("[gu] list refused"), std::string::npos) << r.err;
  }
}
